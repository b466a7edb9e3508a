#ifndef QVFIXEDVECTOR_H
#define QVFIXEDVECTOR_H

#include "base/qvassert.h"
#include "container/qvbasetypehandlingpolicy.h"
#include "container/qvclasstypehandlingpolicy.h"
#include "container/qvcontainerdetail.h"

// Array of T whose capacity is set once by init and never grows (a render-
// property set's four properties, the active texture units). The vector owns
// its element array; the Policy decides how elements are copied and
// compared. Copies of a vector own copies of the elements.
template <class T, class Policy = qvBaseTypeHandlingPolicy>
class qvFixedVector
{
public:
    qvFixedVector() : m_pVectorArray(nullptr), m_nVectorSize(0), m_nLastElement(-1) {}

    qvFixedVector(const qvFixedVector& other) : m_pVectorArray(nullptr), m_nVectorSize(0), m_nLastElement(-1)
    {
        copyFrom(other);
    }

    qvFixedVector& operator=(const qvFixedVector& other)
    {
        if (this == &other)
            return *this;
        clear();
        copyFrom(other);
        return *this;
    }

    virtual ~qvFixedVector() { clear(); }

    // Releases the storage; a vector without storage stays as it is.
    void clear() { qvContainerDetail::releaseStorage(m_pVectorArray, m_nVectorSize, m_nLastElement); }

    // Discards the contents and makes room for nSize elements; with bFull
    // all of them count as in use.
    void init(unsigned nSize, bool bFull = false)
    {
        clear();
        m_pVectorArray = nSize ? new T[nSize] : nullptr;
        m_nVectorSize = nSize;
        m_nLastElement = bFull ? static_cast<int>(nSize) - 1 : -1;
    }

    // Appends value; false when the vector is full or has no storage.
    bool pushBack(const T& value)
    {
        if (isFull())
            return false;
        ++m_nLastElement;
        m_pVectorArray[m_nLastElement] = value;
        return true;
    }

    // Inserts value at nIndex, moving the later elements up; a position past
    // the last element appends. False when the position lies outside the
    // capacity or the vector is full.
    bool insert(const T& value, unsigned nIndex)
    {
        if (nIndex >= m_nVectorSize)
        {
            QV_ASSERT(!"Index out of range");
            return false;
        }
        if (nIndex > static_cast<unsigned>(m_nLastElement) || isEmpty())
            return pushBack(value);
        if (isFull())
            return false;
        for (int i = m_nLastElement; i >= static_cast<int>(nIndex); --i)
            m_pVectorArray[i + 1] = m_pVectorArray[i];
        m_pVectorArray[nIndex] = value;
        ++m_nLastElement;
        return true;
    }

    // Removes the element at nPos, moving the later ones down; a position
    // past the last element drops the last element.
    void removeAt(unsigned nPos)
    {
        if (isEmpty())
            return;
        for (unsigned i = nPos; i < static_cast<unsigned>(m_nLastElement); ++i)
            m_pVectorArray[i] = m_pVectorArray[i + 1];
        --m_nLastElement;
    }

    // The element at nPos; an out-of-range position yields the last element,
    // and a vector with no element to yield gives a scratch element.
    T& operator[](unsigned nPos) { return slot(nPos); }
    const T& operator[](unsigned nPos) const { return const_cast<qvFixedVector*>(this)->slot(nPos); }

    bool contains(const T& value) const
    {
        if (isEmpty())
            return false;
        return Policy::contains(value, m_pVectorArray, getNumberOfElements());
    }

    // Index of the first element in use equal to value; -1 when none.
    int find(const T& value) const
    {
        if (isEmpty())
            return -1;
        return Policy::find(value, m_pVectorArray, getNumberOfElements());
    }

    T* getArray() { return m_pVectorArray; }
    const T* getArray() const { return m_pVectorArray; }
    unsigned getNumberOfElements() const { return static_cast<unsigned>(m_nLastElement + 1); }
    unsigned getVectorSize() const { return m_nVectorSize; }
    bool isNull() const { return m_pVectorArray == nullptr || m_nVectorSize == 0; }
    bool isEmpty() const { return m_nLastElement == -1 || isNull(); }

protected:
    T* m_pVectorArray;
    unsigned m_nVectorSize;
    int m_nLastElement;

private:
    bool isFull() const { return isNull() || static_cast<unsigned>(m_nLastElement + 1) >= m_nVectorSize; }

    void copyFrom(const qvFixedVector& other)
    {
        qvContainerDetail::copyStorage<Policy>(other.m_pVectorArray, other.m_nVectorSize, other.m_nLastElement, 1,
                                               m_pVectorArray, m_nVectorSize, m_nLastElement);
    }

    T& slot(unsigned nPos)
    {
        if (nPos < m_nVectorSize && nPos <= static_cast<unsigned>(m_nLastElement))
            return m_pVectorArray[nPos];
        if (isEmpty())
            return qvContainerDetail::scratchSlot<T>();
        return m_pVectorArray[m_nLastElement];
    }
};

#endif
