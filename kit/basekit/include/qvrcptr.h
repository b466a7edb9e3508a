#ifndef QVRCPTR_H
#define QVRCPTR_H

#include <utility>

// Holds one reference on a reference-counted object (anything with ref()
// and unref(), such as qvRCData) for as long as it holds the pointer: for a
// scope, or for the life of the member it is. Taking a new object refs it
// before the old one is released, so handing a holder the object it already
// holds never frees it. Null is allowed everywhere.
template <class T> class qvRCPtr
{
public:
    qvRCPtr() : m_p(nullptr) {}
    explicit qvRCPtr(T* p) : m_p(p)
    {
        if (m_p)
            m_p->ref();
    }
    qvRCPtr(const qvRCPtr& other) : qvRCPtr(other.m_p) {}
    qvRCPtr(qvRCPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ~qvRCPtr()
    {
        if (m_p)
            m_p->unref();
    }

    qvRCPtr& operator=(const qvRCPtr& other)
    {
        reset(other.m_p);
        return *this;
    }
    qvRCPtr& operator=(qvRCPtr&& other) noexcept
    {
        qvRCPtr taken(std::move(other));
        std::swap(m_p, taken.m_p);
        return *this;
    }

    // Holds p instead: p gains its reference before the old object loses
    // its own, and the holder points at p before that release runs, so code
    // that the release triggers already sees the new object.
    void reset(T* p = nullptr)
    {
        if (p)
            p->ref();
        T* pOld = m_p;
        m_p = p;
        if (pOld)
            pOld->unref();
    }

    // Gives the pointer up without releasing its reference: the caller
    // takes the reference over (or knows the object is going already).
    T* release()
    {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    friend bool operator==(const qvRCPtr& a, const T* b) { return a.m_p == b; }
    friend bool operator!=(const qvRCPtr& a, const T* b) { return a.m_p != b; }
    friend bool operator==(const T* a, const qvRCPtr& b) { return a == b.m_p; }
    friend bool operator!=(const T* a, const qvRCPtr& b) { return a != b.m_p; }

private:
    T* m_p;
};

#endif
