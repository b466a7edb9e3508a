#ifndef QVSHAREDARRAY_H
#define QVSHAREDARRAY_H

#include "qvrcdata.h"
#include "qvrcptr.h"

#include <cstddef>
#include <utility>
#include <vector>

// A read-only array of T whose elements are reference counted: copying the
// array shares them, and they go with the last array that holds them. It
// reads as a const std::vector does (size, empty, [], data, begin, end);
// nothing changes the elements once they are held, so a change is made on
// a copy (toVector) that a new array then takes over. Arrays of decoded
// mesh content use it, so that meshes of one file hold one copy.
template <class T> class qvSharedArray
{
public:
    typedef T value_type;
    typedef std::size_t size_type;
    typedef const T& const_reference;
    typedef const T* const_iterator;
    typedef const_iterator iterator;

    qvSharedArray() : m_pItems(nullptr), m_nSize(0) {}
    // Takes the elements over; an empty vector leaves nothing to hold.
    explicit qvSharedArray(std::vector<T>&& items) : m_pItems(nullptr), m_nSize(0)
    {
        if (items.empty())
            return;
        m_pBlock.reset(new Block(std::move(items)));
        m_pItems = m_pBlock->items.data();
        m_nSize = m_pBlock->items.size();
    }
    qvSharedArray(const qvSharedArray& other) = default;
    qvSharedArray& operator=(const qvSharedArray& other) = default;
    // A moved array is left empty, not pointing at elements it lets go of.
    qvSharedArray(qvSharedArray&& other) noexcept
        : m_pBlock(std::move(other.m_pBlock)), m_pItems(other.m_pItems), m_nSize(other.m_nSize)
    {
        other.m_pItems = nullptr;
        other.m_nSize = 0;
    }
    qvSharedArray& operator=(qvSharedArray&& other) noexcept
    {
        qvSharedArray taken(std::move(other));
        swap(taken);
        return *this;
    }

    void swap(qvSharedArray& other) noexcept
    {
        std::swap(m_pBlock, other.m_pBlock);
        std::swap(m_pItems, other.m_pItems);
        std::swap(m_nSize, other.m_nSize);
    }

    size_type size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    // Null while empty; arrays that share their elements answer the same.
    const T* data() const { return m_pItems; }
    const T& operator[](size_type i) const { return m_pItems[i]; }
    const_iterator begin() const { return m_pItems; }
    const_iterator end() const { return m_pItems + m_nSize; }

    // A copy of the elements of one's own, to change.
    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

private:
    class Block : public qvRCData
    {
    public:
        explicit Block(std::vector<T>&& values) : items(std::move(values)) {}
        const std::vector<T> items;
    };

    // The pointer and size are kept beside the block, so that reading an
    // element goes through no more than a vector's would.
    qvRCPtr<Block> m_pBlock;
    const T* m_pItems;
    size_type m_nSize;
};

#endif
