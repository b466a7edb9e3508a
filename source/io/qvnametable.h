#ifndef QVNAMETABLE_H
#define QVNAMETABLE_H

#include <cstddef>
#include <string>

// Tables of the names under which the files carry enumerated values. A
// format's reader and writer share one table per value, so a value always
// reads back as the name it was written with.
namespace qvNameTable
{
template <class T> struct Entry
{
    const char* name;
    T value;
};

// The value of an exactly matching name, fallback for any other text.
template <class T, std::size_t N> T toValue(const Entry<T> (&table)[N], const std::string& name, T fallback)
{
    for (const Entry<T>& entry : table)
        if (name == entry.name)
            return entry.value;
    return fallback;
}

// The value of an exactly matching name; false, value untouched, for any
// other text.
template <class T, std::size_t N> bool findValue(const Entry<T> (&table)[N], const std::string& name, T& value)
{
    for (const Entry<T>& entry : table)
        if (name == entry.name)
        {
            value = entry.value;
            return true;
        }
    return false;
}

// The name of a value; false, name untouched, for a value not in the table.
template <class T, std::size_t N> bool toName(const Entry<T> (&table)[N], T value, std::string& name)
{
    for (const Entry<T>& entry : table)
        if (value == entry.value)
        {
            name = entry.name;
            return true;
        }
    return false;
}

// The name of a value, or the fallback name for a value not in the table.
template <class T, std::size_t N> const char* toName(const Entry<T> (&table)[N], T value, const char* fallback)
{
    for (const Entry<T>& entry : table)
        if (value == entry.value)
            return entry.name;
    return fallback;
}
}

#endif
