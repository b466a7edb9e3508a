#ifndef QVDYNAMICVECTOR_H
#define QVDYNAMICVECTOR_H

#include "base/qvassert.h"
#include "container/qvbasetypehandlingpolicy.h"
#include "container/qvclasstypehandlingpolicy.h"
#include "container/qvcontainerdetail.h"

// Growable array of T. The vector owns its element array (made with new[]
// for the whole capacity); the Policy decides how elements are copied and
// compared. Slots above the last element in use hold leftovers. Copies of a
// vector own copies of the elements.
template <class T, class Policy = qvBaseTypeHandlingPolicy>
class qvDynamicVector
{
public:
    qvDynamicVector() : m_pVectorArray(nullptr), m_nVectorSize(0), m_nLastElement(-1) {}

    qvDynamicVector(const qvDynamicVector& other) : m_pVectorArray(nullptr), m_nVectorSize(0), m_nLastElement(-1)
    {
        copyFrom(other);
    }

    virtual ~qvDynamicVector() { clear(); }

    // Releases the storage; a vector without storage stays as it is.
    void clear() { qvContainerDetail::releaseStorage(m_pVectorArray, m_nVectorSize, m_nLastElement); }

    // Sets the capacity to nSize, keeping the elements that fit; with bFull
    // all slots count as in use.
    void resize(unsigned nSize, bool bFull = false)
    {
        if (bFull)
            m_nLastElement = static_cast<int>(nSize) - 1;
        if (nSize != m_nVectorSize)
        {
            T* pArray = nSize ? new T[nSize] : nullptr;
            Policy::copy(m_pVectorArray, pArray, nSize < m_nVectorSize ? nSize : m_nVectorSize);
            delete[] m_pVectorArray;
            m_pVectorArray = pArray;
            m_nVectorSize = nSize;
        }
        // Shrinking below the elements in use drops those that no longer fit.
        if (m_nLastElement >= static_cast<int>(m_nVectorSize))
            m_nLastElement = static_cast<int>(m_nVectorSize) - 1;
    }

    // Fills nSize slots with value. At the current capacity the number of
    // elements in use is kept; otherwise all nSize slots are in use.
    void init(unsigned nSize, const T& value)
    {
        if (nSize == m_nVectorSize)
        {
            for (unsigned i = 0; i < nSize; ++i)
                m_pVectorArray[i] = value;
            return;
        }
        T* pArray = nSize ? new T[nSize] : nullptr;
        for (unsigned i = 0; i < nSize; ++i)
            pArray[i] = value;
        delete[] m_pVectorArray;
        m_pVectorArray = pArray;
        m_nVectorSize = nSize;
        m_nLastElement = static_cast<int>(nSize) - 1;
    }

    // Takes over pArray (made with new[]) of nSize elements, all in use.
    void attach(T* pArray, unsigned nSize)
    {
        if (pArray == m_pVectorArray)
            return;
        clear();
        m_pVectorArray = pArray;
        m_nVectorSize = pArray ? nSize : 0;
        m_nLastElement = static_cast<int>(m_nVectorSize) - 1;
    }

    // Appends value; the storage grows by 4 elements at a time.
    void pushBack(const T& value)
    {
        if (static_cast<unsigned>(m_nLastElement + 1) >= m_nVectorSize || isEmpty())
            resize(m_nVectorSize + 4, false);
        ++m_nLastElement;
        m_pVectorArray[m_nLastElement] = value;
    }

    // The element at nPos. A position outside the storage fails the checks
    // and yields a scratch element instead of memory past the array.
    T& operator[](unsigned nPos) { return slot(nPos); }
    const T& operator[](unsigned nPos) const { return const_cast<qvDynamicVector*>(this)->slot(nPos); }

    T* getArray()
    {
        if (m_pVectorArray == nullptr)
            ::qvAssert::fail("m_pVectorArray != NULL", __FILE__, __LINE__);
        return m_pVectorArray;
    }

    const T* getArray() const
    {
        if (m_pVectorArray == nullptr)
            ::qvAssert::fail("m_pVectorArray != NULL", __FILE__, __LINE__);
        return m_pVectorArray;
    }

    unsigned getNumberOfElements() const { return static_cast<unsigned>(m_nLastElement + 1); }
    unsigned getVectorSize() const { return m_nVectorSize; }
    bool isNull() const { return m_pVectorArray == nullptr || m_nVectorSize == 0; }
    bool isEmpty() const { return m_nLastElement == -1 || isNull(); }

    // Index of the first element in use equal to value; -1 when none.
    int find(const T& value) const { return Policy::find(value, m_pVectorArray, usedCount()); }

    bool operator==(const qvDynamicVector& other) const
    {
        if (this == &other)
            return true;
        return m_nLastElement == other.m_nLastElement
            && Policy::isEqual(m_pVectorArray, other.m_pVectorArray, usedCount());
    }

    bool operator!=(const qvDynamicVector& other) const { return !(*this == other); }

    // Copies the capacity, the elements in use and the leftovers.
    qvDynamicVector& operator=(const qvDynamicVector& other)
    {
        if (this == &other)
            return *this;
        clear();
        copyFrom(other);
        return *this;
    }

protected:
    T* m_pVectorArray;
    unsigned m_nVectorSize;
    int m_nLastElement;

private:
    unsigned usedCount() const
    {
        if (isNull() || m_nLastElement < 0)
            return 0;
        unsigned nCount = static_cast<unsigned>(m_nLastElement) + 1;
        return nCount < m_nVectorSize ? nCount : m_nVectorSize;
    }

    void copyFrom(const qvDynamicVector& other)
    {
        qvContainerDetail::copyStorage<Policy>(other.m_pVectorArray, other.m_nVectorSize, other.m_nLastElement, 1,
                                               m_pVectorArray, m_nVectorSize, m_nLastElement);
    }

    T& slot(unsigned nPos)
    {
        if (!(nPos <= static_cast<unsigned>(m_nLastElement)))
            ::qvAssert::fail("nPos <= m_nLastElement", __FILE__, __LINE__);
        if (!(nPos < m_nVectorSize))
            ::qvAssert::fail("nPos < m_nVectorSize", __FILE__, __LINE__);
        if (m_pVectorArray == nullptr || nPos >= m_nVectorSize)
            return qvContainerDetail::scratchSlot<T>();
        return m_pVectorArray[nPos];
    }
};

#include "container/qvdynamicvector2d.h"

#endif
