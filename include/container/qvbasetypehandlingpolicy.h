#ifndef QVBASETYPEHANDLINGPOLICY_H
#define QVBASETYPEHANDLINGPOLICY_H

#include "container/qvclasstypehandlingpolicy.h"

#include <cstring>
#include <type_traits>

// Element policy of the array containers for plain types (numbers, pointers,
// float tuples): elements are copied and compared byte-wise. Types that
// cannot be copied as bytes are handled through their own assignment and
// equality instead, so a misplaced policy never corrupts class elements.
class qvBaseTypeHandlingPolicy
{
public:
    // Copies nCount elements from pSource to pDestination.
    template <class T>
    static void copy(const T* pSource, T* pDestination, unsigned nCount)
    {
        if (pSource == nullptr || pDestination == nullptr || nCount == 0 || pSource == pDestination)
            return;
        if constexpr (std::is_trivially_copyable_v<T>)
            std::memmove(static_cast<void*>(pDestination), static_cast<const void*>(pSource), sizeof(T) * nCount);
        else
            qvClassTypeHandlingPolicy::copy(pSource, pDestination, nCount);
    }

    // True when the first nCount elements of both arrays are equal.
    template <class T>
    static bool isEqual(const T* pFirst, const T* pSecond, unsigned nCount)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (nCount == 0 || pFirst == pSecond)
                return true;
            if (pFirst == nullptr || pSecond == nullptr)
                return false;
            return std::memcmp(pFirst, pSecond, sizeof(T) * nCount) == 0;
        }
        else
        {
            return qvClassTypeHandlingPolicy::isEqual(pFirst, pSecond, nCount);
        }
    }

    // Index of the first of nCount elements equal to value; -1 when none.
    template <class T>
    static int find(const T& value, const T* pArray, unsigned nCount)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (pArray == nullptr)
                return -1;
            for (unsigned i = 0; i < nCount; ++i)
                if (std::memcmp(&value, pArray + i, sizeof(T)) == 0)
                    return static_cast<int>(i);
            return -1;
        }
        else
        {
            return qvClassTypeHandlingPolicy::find(value, pArray, nCount);
        }
    }

    // True when one of the nCount elements equals value.
    template <class T>
    static bool contains(const T& value, const T* pArray, unsigned nCount)
    {
        return find(value, pArray, nCount) >= 0;
    }
};

#endif
