#ifndef QVCONTAINERSLOT_H
#define QVCONTAINERSLOT_H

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
}

#endif
