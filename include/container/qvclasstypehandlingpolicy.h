#ifndef QVCLASSTYPEHANDLINGPOLICY_H
#define QVCLASSTYPEHANDLINGPOLICY_H

// Element policy of the array containers for class types (strings, any-
// containers, nested vectors): elements are copied one by one with their
// assignment and compared with their equality operator.
class qvClassTypeHandlingPolicy
{
public:
    // Assigns nCount elements of pSource to pDestination, in order.
    template <class T>
    static void copy(const T* pSource, T* pDestination, unsigned nCount)
    {
        if (pSource == nullptr || pDestination == nullptr || pSource == pDestination)
            return;
        for (unsigned i = 0; i < nCount; ++i)
            pDestination[i] = pSource[i];
    }

    // True when the first nCount elements of both arrays are equal.
    template <class T>
    static bool isEqual(const T* pFirst, const T* pSecond, unsigned nCount)
    {
        if (nCount == 0 || pFirst == pSecond)
            return true;
        if (pFirst == nullptr || pSecond == nullptr)
            return false;
        for (unsigned i = 0; i < nCount; ++i)
            if (!(pFirst[i] == pSecond[i]))
                return false;
        return true;
    }

    // Index of the first of nCount elements equal to value; -1 when none.
    template <class T>
    static int find(const T& value, const T* pArray, unsigned nCount)
    {
        if (pArray == nullptr)
            return -1;
        for (unsigned i = 0; i < nCount; ++i)
            if (pArray[i] == value)
                return static_cast<int>(i);
        return -1;
    }

    // True when one of the nCount elements equals value.
    template <class T>
    static bool contains(const T& value, const T* pArray, unsigned nCount)
    {
        return find(value, pArray, nCount) >= 0;
    }
};

#endif
