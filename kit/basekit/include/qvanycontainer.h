#ifndef QVANYCONTAINER_H
#define QVANYCONTAINER_H

#include "qvkitassert.h"
#include "qvrcdata.h"

#include <string>
#include <typeinfo>

// A value of any type. Copies of a container share one stored value, which is
// owned by the containers together: the deleter given with it runs when the
// last container that refers to it lets go. The animators keep their
// animation records in containers (qvAnyAssign to store, qvAnyCast to read).
class qvAnyContainer
{
public:
    // Destroys a stored value; given the untyped pointer that was stored.
    typedef void (*Deleter)(const void*);

    // The shared holder of one value with its type name and deleter.
    class AnyImpl : public qvRCData
    {
    public:
        AnyImpl();

        void* m_pValue;
        std::string m_typeName;
        Deleter m_pDeleter;

    protected:
        ~AnyImpl() override;
    };

    qvAnyContainer() : m_pImpl(nullptr) {}
    qvAnyContainer(const qvAnyContainer& other);
    qvAnyContainer& operator=(const qvAnyContainer& other);
    ~qvAnyContainer();

    // Equal when both refer to the same stored value (or both are empty).
    bool operator==(const qvAnyContainer& other) const { return m_pImpl == other.m_pImpl; }
    bool operator!=(const qvAnyContainer& other) const { return m_pImpl != other.m_pImpl; }

    bool isEmpty() const { return m_pImpl == nullptr; }
    // Lets go of the stored value; the container is empty afterwards.
    void clear();

    // Stores pValue, owned from now on, with the deleter that destroys it.
    // The previous value is let go first.
    template <class T>
    void set(T* pValue, Deleter pDeleter)
    {
        clear();
        m_pImpl = new AnyImpl;
        m_pImpl->ref();
        m_pImpl->m_pValue = const_cast<void*>(static_cast<const void*>(pValue));
        m_pImpl->m_pDeleter = pDeleter;
        m_pImpl->m_typeName = typeid(T).name();
    }

    // The stored value when it was stored as a T; otherwise null.
    template <class T>
    void get(T*& pValue) const
    {
        if (m_pImpl && m_pImpl->m_typeName == typeid(T).name())
            pValue = static_cast<T*>(m_pImpl->m_pValue);
        else
            pValue = nullptr;
    }

    // The deleter of a T.
    template <class T>
    static void deleteValue(const void* pValue)
    {
        const T* pCastedValue = static_cast<const T*>(pValue);
        QV_KIT_ASSERT(pCastedValue != NULL);
        delete pCastedValue;
    }

private:
    AnyImpl* m_pImpl;
};

// Stores pValue in the container, which owns it from now on.
template <class T>
void qvAnyAssign(qvAnyContainer& container, T* pValue)
{
    container.set<T>(pValue, &qvAnyContainer::deleteValue<T>);
}

// The container's value when it holds a T; otherwise null.
template <class T>
void qvAnyCast(const qvAnyContainer& container, T*& pValue)
{
    container.get<T>(pValue);
}

#endif
