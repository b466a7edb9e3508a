#ifndef QVSCLIST_H
#define QVSCLIST_H

#include "container/qvcontainerdetail.h"

template <class T> class qvSCList;

// One node of a qvSCList: holds a copy of one value, read by callers straight
// from m_Value. The list owns its nodes.
template <class T>
class qvSCListNode
{
public:
    explicit qvSCListNode(const T& value) : m_pNext(nullptr), m_Value(value) {}
    qvSCListNode(const qvSCListNode&) = delete;
    qvSCListNode& operator=(const qvSCListNode&) = delete;

    qvSCListNode* getNext() { return m_pNext; }
    const qvSCListNode* getNext() const { return m_pNext; }

private:
    friend class qvSCList<T>;
    qvSCListNode* m_pNext;

public:
    T m_Value;
};

// Singly linked list of values with a head only, for short lists (the boxes
// of one geometry, one controller's entities, found file names, collision
// paths): appending and removing at the back walk the list. The list owns its
// nodes and the copies of the values, never what a stored pointer points to.
template <class T>
class qvSCList
{
public:
    qvSCList() : m_nNumberOfElements(0), m_pHead(nullptr) {}

    qvSCList(const qvSCList& other) : m_nNumberOfElements(0), m_pHead(nullptr) { append(other); }

    // Copies the values; a list never shares its nodes with another.
    qvSCList& operator=(const qvSCList& other)
    {
        if (this == &other)
            return *this;
        clear();
        append(other);
        return *this;
    }

    virtual ~qvSCList() { clear(); }

    qvSCListNode<T>* getHead() { return m_pHead; }
    const qvSCListNode<T>* getHead() const { return m_pHead; }
    unsigned getNumberOfElements() const { return m_nNumberOfElements; }
    bool isEmpty() const { return m_nNumberOfElements == 0; }

    // The head's value. The list must not be empty; an empty list yields a
    // scratch value rather than touching a missing node.
    T& getFirst() { return m_pHead ? m_pHead->m_Value : qvContainerDetail::scratchSlot<T>(); }
    const T& getFirst() const { return m_pHead ? m_pHead->m_Value : qvContainerDetail::scratchSlot<T>(); }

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

    void popFront()
    {
        if (m_pHead == nullptr)
            return;
        qvSCListNode<T>* pNode = m_pHead;
        m_pHead = pNode->m_pNext;
        --m_nNumberOfElements;
        delete pNode;
    }

    void popBack()
    {
        if (m_pHead == nullptr)
            return;
        qvSCListNode<T>* pPrev = nullptr;
        qvSCListNode<T>* pNode = m_pHead;
        while (pNode->m_pNext != nullptr)
        {
            pPrev = pNode;
            pNode = pNode->m_pNext;
        }
        if (pPrev != nullptr)
            pPrev->m_pNext = nullptr;
        else
            m_pHead = nullptr;
        --m_nNumberOfElements;
        delete pNode;
    }

    // Values are destroyed from the last to the head. The links are turned
    // around first, so that each node is reached once rather than walked to
    // from the head.
    void clear()
    {
        qvSCListNode<T>* pReversed = nullptr;
        while (m_pHead != nullptr)
        {
            qvSCListNode<T>* pNode = m_pHead;
            m_pHead = pNode->m_pNext;
            pNode->m_pNext = pReversed;
            pReversed = pNode;
        }
        while (pReversed != nullptr)
        {
            qvSCListNode<T>* pNode = pReversed;
            pReversed = pNode->m_pNext;
            --m_nNumberOfElements;
            delete pNode;
        }
    }

    // Removes a node of this list; null, or a node not found in it, does
    // nothing.
    void removeNode(qvSCListNode<T>* pNode)
    {
        if (pNode == nullptr || m_pHead == nullptr)
            return;
        if (pNode == m_pHead)
        {
            popFront();
            return;
        }
        qvSCListNode<T>* pPrev = m_pHead;
        while (pPrev->m_pNext != nullptr && pPrev->m_pNext != pNode)
            pPrev = pPrev->m_pNext;
        if (pPrev->m_pNext != pNode)
            return;
        pPrev->m_pNext = pNode->m_pNext;
        --m_nNumberOfElements;
        delete pNode;
    }

private:
    void append(const qvSCList& other)
    {
        for (const qvSCListNode<T>* pNode = other.m_pHead; pNode != nullptr; pNode = pNode->m_pNext)
            pushBack(pNode->m_Value);
    }

    // Links a new node in at an end: into an empty list, at 0 or at the
    // count. Any other position is refused.
    bool insertAt(const T& value, unsigned nPos)
    {
        if (m_nNumberOfElements == 0)
        {
            m_pHead = new qvSCListNode<T>(value);
        }
        else if (nPos == 0)
        {
            qvSCListNode<T>* pNode = new qvSCListNode<T>(value);
            pNode->m_pNext = m_pHead;
            m_pHead = pNode;
        }
        else if (nPos == m_nNumberOfElements)
        {
            qvSCListNode<T>* pLast = m_pHead;
            while (pLast->m_pNext != nullptr)
                pLast = pLast->m_pNext;
            pLast->m_pNext = new qvSCListNode<T>(value);
        }
        else
        {
            return false;
        }
        ++m_nNumberOfElements;
        return true;
    }

    unsigned m_nNumberOfElements;
    qvSCListNode<T>* m_pHead;
};

#endif
