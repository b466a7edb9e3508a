#ifndef QVDCLIST_H
#define QVDCLIST_H

#include "container/qvcontainerdetail.h"

#include <type_traits>

template <class T> class qvDCList;

// One node of a qvDCList: holds a copy of one value. Callers walk a list with
// getHead/getNext and read m_Value straight from the node; the list owns its
// nodes.
template <class T>
class qvDCListNode
{
public:
    explicit qvDCListNode(const T& value) : m_pNext(nullptr), m_pPrev(nullptr), m_Value(value) {}
    qvDCListNode(const qvDCListNode&) = delete;
    qvDCListNode& operator=(const qvDCListNode&) = delete;

    qvDCListNode* getNext() { return m_pNext; }
    const qvDCListNode* getNext() const { return m_pNext; }
    qvDCListNode* getPrev() { return m_pPrev; }
    const qvDCListNode* getPrev() const { return m_pPrev; }

private:
    friend class qvDCList<T>;
    qvDCListNode* m_pNext;
    qvDCListNode* m_pPrev;

public:
    T m_Value;
};

// Doubly linked list of values with a head and a tail. The list owns its
// nodes and the copies of the values in them, never what a stored pointer
// points to. Copies of a list hold copies of the values. A list may be asked
// to keep some removed nodes for reuse (setSpareNodeLimit): a list used as a
// stack then stops allocating once it has reached its depth.
template <class T>
class qvDCList
{
public:
    qvDCList() : m_nNumberOfElements(0), m_nSpareRoom(0), m_pHead(nullptr), m_pTail(nullptr), m_pSpare(nullptr) {}

    // The copy keeps no spare nodes, whatever the original does.
    qvDCList(const qvDCList& other)
        : m_nNumberOfElements(0), m_nSpareRoom(0), m_pHead(nullptr), m_pTail(nullptr), m_pSpare(nullptr)
    {
        for (const qvDCListNode<T>* pNode = other.m_pHead; pNode != nullptr; pNode = pNode->m_pNext)
            pushBack(pNode->m_Value);
    }

    qvDCList& operator=(const qvDCList& other)
    {
        if (this == &other)
            return *this;
        clear();
        for (const qvDCListNode<T>* pNode = other.m_pHead; pNode != nullptr; pNode = pNode->m_pNext)
            pushBack(pNode->m_Value);
        return *this;
    }

    virtual ~qvDCList()
    {
        clear();
        setSpareNodeLimit(0);
    }

    // Keeps up to nNodes removed nodes for later insertions instead of
    // freeing them; 0 frees the nodes kept. Only values that are copied and
    // destroyed trivially (numbers, pointers, matrices) are kept this way: a
    // kept node still holds its old value, which must own nothing.
    void setSpareNodeLimit(unsigned nNodes)
    {
        unsigned nKept = 0;
        for (const qvDCListNode<T>* pNode = m_pSpare; pNode != nullptr; pNode = pNode->m_pNext)
            ++nKept;
        while (m_pSpare != nullptr && nKept > nNodes)
        {
            qvDCListNode<T>* pNode = m_pSpare;
            m_pSpare = pNode->m_pNext;
            --nKept;
            delete pNode;
        }
        m_nSpareRoom = kRecyclable && nNodes > nKept ? nNodes - nKept : 0;
    }

    qvDCListNode<T>* getHead() { return m_pHead; }
    const qvDCListNode<T>* getHead() const { return m_pHead; }
    qvDCListNode<T>* getTail() { return m_pTail; }
    const qvDCListNode<T>* getTail() const { return m_pTail; }

    unsigned getNumberOfElements() const { return m_nNumberOfElements; }
    bool isEmpty() const { return m_nNumberOfElements == 0; }

    // The head's / tail's value. The list must not be empty; an empty list
    // yields a scratch value rather than touching a missing node.
    T& getFirst() { return m_pHead ? m_pHead->m_Value : qvContainerDetail::scratchSlot<T>(); }
    const T& getFirst() const { return m_pHead ? m_pHead->m_Value : qvContainerDetail::scratchSlot<T>(); }
    T& getLast() { return m_pTail ? m_pTail->m_Value : qvContainerDetail::scratchSlot<T>(); }
    const T& getLast() const { return m_pTail ? m_pTail->m_Value : qvContainerDetail::scratchSlot<T>(); }

    bool pushBack(const T& value)
    {
        insertAt(value, m_nNumberOfElements);
        return true;
    }

    bool pushFront(const T& value)
    {
        insertAt(value, 0);
        return true;
    }

    // Inserts value so that it lands at nPos; a position past the end appends.
    void insert(const T& value, unsigned nPos)
    {
        if (nPos > m_nNumberOfElements)
        {
            pushBack(value);
            return;
        }
        if (insertAt(value, nPos))
            return;
        qvDCListNode<T>* pAt = nodeAt(nPos);
        qvDCListNode<T>* pNode = makeNode(value);
        pNode->m_pPrev = pAt->m_pPrev;
        pNode->m_pNext = pAt;
        pAt->m_pPrev->m_pNext = pNode;
        pAt->m_pPrev = pNode;
        ++m_nNumberOfElements;
    }

    void popFront()
    {
        if (m_pHead == nullptr)
            return;
        qvDCListNode<T>* pNode = m_pHead;
        m_pHead = pNode->m_pNext;
        if (m_pHead != nullptr)
            m_pHead->m_pPrev = nullptr;
        else
            m_pTail = nullptr;
        --m_nNumberOfElements;
        releaseNode(pNode);
    }

    void popBack()
    {
        if (m_pTail == nullptr)
            return;
        qvDCListNode<T>* pNode = m_pTail;
        m_pTail = pNode->m_pPrev;
        if (m_pTail != nullptr)
            m_pTail->m_pNext = nullptr;
        else
            m_pHead = nullptr;
        --m_nNumberOfElements;
        releaseNode(pNode);
    }

    // Values are destroyed from the tail to the head.
    void clear()
    {
        while (!isEmpty())
            popBack();
    }

    // Removes a node of this list. Returns the new head when the head was
    // removed, the new tail when the tail was, else the node that followed.
    qvDCListNode<T>* removeNode(qvDCListNode<T>* pNode)
    {
        if (pNode == nullptr)
            return nullptr;
        if (pNode == m_pHead)
        {
            popFront();
            return m_pHead;
        }
        if (pNode == m_pTail)
        {
            popBack();
            return m_pTail;
        }
        return unlink(pNode);
    }

    // Removes one node equal to value: the head, else the tail, else the
    // first from the head. Null when no value is equal.
    qvDCListNode<T>* remove(const T& value)
    {
        if (isEmpty())
            return nullptr;
        if (m_pHead->m_Value == value)
            return removeNode(m_pHead);
        if (m_pTail->m_Value == value)
            return removeNode(m_pTail);
        for (qvDCListNode<T>* pNode = m_pHead; pNode != nullptr; pNode = pNode->m_pNext)
            if (pNode->m_Value == value)
                return removeNode(pNode);
        return nullptr;
    }

    // Removes the node at nPos; a position at or past the count removes
    // nothing and gives null. The result follows removeNode.
    qvDCListNode<T>* removeAt(unsigned nPos)
    {
        if (nPos >= m_nNumberOfElements)
            return nullptr;
        if (nPos == 0)
        {
            popFront();
            return m_pHead;
        }
        if (nPos == m_nNumberOfElements - 1)
        {
            popBack();
            return m_pTail;
        }
        return unlink(nodeAt(nPos));
    }

    // The value at nPos; a position past the end yields the tail's value.
    // The list must not be empty; an empty list yields a scratch value.
    T& operator[](const unsigned& nPos)
    {
        qvDCListNode<T>* pNode = nodeAt(nPos);
        return pNode ? pNode->m_Value : qvContainerDetail::scratchSlot<T>();
    }

    const T& operator[](const unsigned& nPos) const
    {
        const qvDCListNode<T>* pNode = const_cast<qvDCList*>(this)->nodeAt(nPos);
        return pNode ? pNode->m_Value : qvContainerDetail::scratchSlot<T>();
    }

private:
    static constexpr bool kRecyclable = std::is_trivially_copy_assignable_v<T> && std::is_trivially_destructible_v<T>;

    qvDCListNode<T>* makeNode(const T& value)
    {
        if constexpr (kRecyclable)
        {
            if (m_pSpare != nullptr)
            {
                qvDCListNode<T>* pNode = m_pSpare;
                m_pSpare = pNode->m_pNext;
                ++m_nSpareRoom;
                pNode->m_pNext = nullptr;
                pNode->m_pPrev = nullptr;
                pNode->m_Value = value;
                return pNode;
            }
        }
        return new qvDCListNode<T>(value);
    }

    void releaseNode(qvDCListNode<T>* pNode)
    {
        if constexpr (kRecyclable)
        {
            if (m_nSpareRoom != 0)
            {
                pNode->m_pNext = m_pSpare;
                m_pSpare = pNode;
                --m_nSpareRoom;
                return;
            }
        }
        delete pNode;
    }

    // Links a new node in at an end: into an empty list, at 0 or at the
    // count. Any other position is refused.
    bool insertAt(const T& value, unsigned nPos)
    {
        if (m_nNumberOfElements == 0)
        {
            qvDCListNode<T>* pNode = makeNode(value);
            m_pHead = m_pTail = pNode;
        }
        else if (nPos == 0)
        {
            qvDCListNode<T>* pNode = makeNode(value);
            pNode->m_pNext = m_pHead;
            m_pHead->m_pPrev = pNode;
            m_pHead = pNode;
        }
        else if (nPos == m_nNumberOfElements)
        {
            qvDCListNode<T>* pNode = makeNode(value);
            pNode->m_pPrev = m_pTail;
            m_pTail->m_pNext = pNode;
            m_pTail = pNode;
        }
        else
        {
            return false;
        }
        ++m_nNumberOfElements;
        return true;
    }

    // The node at nPos, reached from the nearer end; past the end it is the
    // tail. Null on an empty list.
    qvDCListNode<T>* nodeAt(unsigned nPos)
    {
        if (m_nNumberOfElements == 0)
            return nullptr;
        if (nPos > m_nNumberOfElements / 2)
        {
            qvDCListNode<T>* pNode = m_pTail;
            for (unsigned nIndex = m_nNumberOfElements - 1; nIndex > nPos; --nIndex)
                pNode = pNode->m_pPrev;
            return pNode;
        }
        qvDCListNode<T>* pNode = m_pHead;
        for (unsigned nIndex = 0; nIndex < nPos; ++nIndex)
            pNode = pNode->m_pNext;
        return pNode;
    }

    // Unlinks and deletes an inner node; returns the node that followed it.
    qvDCListNode<T>* unlink(qvDCListNode<T>* pNode)
    {
        qvDCListNode<T>* pNext = pNode->m_pNext;
        pNode->m_pPrev->m_pNext = pNext;
        pNext->m_pPrev = pNode->m_pPrev;
        --m_nNumberOfElements;
        releaseNode(pNode);
        return pNext;
    }

    unsigned m_nNumberOfElements;
    // How many more removed nodes may be kept in the spare chain.
    unsigned m_nSpareRoom;
    qvDCListNode<T>* m_pHead;
    qvDCListNode<T>* m_pTail;
    // Removed nodes kept for reuse, chained through m_pNext.
    qvDCListNode<T>* m_pSpare;
};

#endif
