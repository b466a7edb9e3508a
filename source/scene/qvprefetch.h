#ifndef QVPREFETCH_H
#define QVPREFETCH_H

#include "container/qvdclist.h"
#include "scene/qvnode.h"

// A cache hint: starts loading the memory at the address; a compiler without
// one gets nothing, and the code stays correct, only slower on huge scenes.
#if defined(__GNUC__) || defined(__clang__)
#define QV_PREFETCH(address) __builtin_prefetch(address)
#else
#define QV_PREFETCH(address) ((void)(address))
#endif

// A hint for walks over many children (thousands of groups under one world):
// starts loading the entry after the next one and the node that the next
// entry holds, so that each step of the walk finds them in the cache rather
// than waiting on memory. Reads only the next entry.
inline void qvPrefetchAhead(const qvDCListNode<qvNode*>* p)
{
    const qvDCListNode<qvNode*>* pNext = p->getNext();
    if (pNext == nullptr)
        return;
    QV_PREFETCH(pNext->getNext());
    // A node's hot fields lie in its first few cache lines: the virtual table
    // pointer first, the enabled flag and the children behind the object
    // header.
    const char* pObject = reinterpret_cast<const char*>(pNext->m_Value);
    QV_PREFETCH(pObject);
    QV_PREFETCH(pObject + 64);
    QV_PREFETCH(pObject + 128);
    QV_PREFETCH(pObject + 192);
}

#endif
