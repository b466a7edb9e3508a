#ifndef QVTEXTNUMBERS_H
#define QVTEXTNUMBERS_H

#include <climits>
#include <cstdlib>

// The numbers of the small text tables that models come with, read as the C
// library's "%d" and "%f" read them: leading white space, a sign, the digits.
// Each answers false when no number starts at text, and otherwise leaves at
// just after it.

// A whole number, held to the range of an int.
inline bool qvReadTextInt(const char*& at, int& value)
{
    char* stop = nullptr;
    const long read = std::strtol(at, &stop, 10);
    if (stop == at)
        return false;
    value = read > INT_MAX ? INT_MAX : (read < INT_MIN ? INT_MIN : int(read));
    at = stop;
    return true;
}

inline bool qvReadTextFloat(const char*& at, float& value)
{
    char* stop = nullptr;
    value = std::strtof(at, &stop);
    if (stop == at)
        return false;
    at = stop;
    return true;
}

#endif
