#ifndef QVCONTAINERDETAIL_H
#define QVCONTAINERDETAIL_H

#include <cstddef>
#include <type_traits>

namespace qvContainerDetail
{
// A scratch element handed out, freshly default-valued, where a container is
// asked for an element it does not have (an empty list, a position outside
// the storage). Reads then see a default value and writes land here instead
// of outside the container's storage. One per element type and process; the
// library runs on one thread. Element types without a default constructor
// cannot have one; for them the caller's precondition stands unguarded.
template <class T>
T& scratchSlot()
{
    if constexpr (std::is_default_constructible_v<T>)
    {
        static T s_slot{};
        if constexpr (std::is_copy_assignable_v<T>)
            s_slot = T();
        return s_slot;
    }
    else
    {
        return *static_cast<T*>(nullptr);
    }
}

// Releases an array container's storage (made with new[]) and marks it as
// having none. A release that throws is swallowed and leaves the fields as
// they were.
template <class T>
void releaseStorage(T*& pArray, unsigned& nCapacity, int& nLastElement)
{
    if (pArray == nullptr && nCapacity == 0)
        return;
    try
    {
        delete[] pArray;
    }
    catch (...)
    {
        return;
    }
    pArray = nullptr;
    nCapacity = 0;
    nLastElement = -1;
}

// Gives a container without storage its own copy of another's storage:
// the capacity (in slots of nWidth values), the last element in use and
// every slot, leftovers too, copied with the Policy.
template <class Policy, class T>
void copyStorage(const T* pSource, unsigned nSourceCapacity, int nSourceLast, unsigned nWidth,
                 T*& pArray, unsigned& nCapacity, int& nLastElement)
{
    nCapacity = pSource ? nSourceCapacity : 0;
    nLastElement = nCapacity ? nSourceLast : -1;
    const std::size_t nValues = static_cast<std::size_t>(nWidth) * nCapacity;
    pArray = nValues ? new T[nValues] : nullptr;
    Policy::copy(pSource, pArray, static_cast<unsigned>(nValues));
}
}

#endif
