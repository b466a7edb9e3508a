/*
 * Converts between XML text and std::string, bool, integer and floating values. Reading trims
 * surrounding blanks for every type but std::string, accepts only text that is consumed whole, and
 * leaves out untouched on any failure. Writing uses to_chars, so neither direction depends on the
 * locale. The std::string overloads forward to the pointer-and-size ones.
 */
#include "qvxmlconverter.h"

#include <charconv>
#include <cctype>
#include <system_error>

namespace
{
// Narrows [begin, end) to the text without the blanks and line breaks around it.
void trim(const char*& begin, const char*& end)
{
    // Each byte is passed to isspace as unsigned char, so bytes above 127 never reach it as
    // negative values.
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
}

// Parses the whole text (blanks around it aside) as a number of type T with
// from_chars, which neither depends on the locale nor throws. A leading '+'
// is accepted for symmetry with the '-' sign.
template <typename T>
bool parseNumber(const char* text, size_t size, T& out)
{
    const char* pBegin = text;
    const char* pEnd = text + size;
    trim(pBegin, pEnd);
    // from_chars takes a '-' but no '+', so one leading '+' is stripped here: "+5" reads as 5. A
    // second sign is refused, because "+-5" would otherwise parse as -5.
    if (pBegin != pEnd && *pBegin == '+')
    {
        ++pBegin;
        if (pBegin != pEnd && (*pBegin == '-' || *pBegin == '+'))
            return false;
    }
    // Empty or all-blank text, or a lone "+", is refused here rather than handed to from_chars.
    if (pBegin == pEnd)
        return false;
    T value{};
    std::from_chars_result result = std::from_chars(pBegin, pEnd, value);
    // Trailing characters, as in "12abc", leave ptr short of the end; a value outside T's range
    // sets ec. Both answer false.
    if (result.ec != std::errc() || result.ptr != pEnd)
        return false;
    out = value;
    return true;
}

// True when the text is the word (lower-case ASCII), in any letter case.
bool sameWordIgnoringCase(const char* begin, const char* end, const char* word)
{
    // Compares the letter-folded text with the lower-case word one character at a time. It fails
    // as soon as the text runs past the end of the word, and succeeds only if both end together:
    // "TRUE" matches "true", but "tru" and "truex" do not.
    for (; begin < end; ++begin, ++word)
    {
        const char c = *begin >= 'A' && *begin <= 'Z' ? static_cast<char>(*begin - 'A' + 'a') : *begin;
        if (*word == '\0' || c != *word)
            return false;
    }
    return *word == '\0';
}

template <typename T>
void formatNumber(T value, std::string& out)
{
    // Shortest round-trip text for floating point; plain decimal for integers.
    char buffer[64];
    // The text ends at result.ptr, since to_chars writes no terminator. With the shortest
    // round-trip form, 0.1 is written as "0.1", which reads back through from_chars to the same
    // double.
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.assign(buffer, result.ptr);
}
}

bool qvXMLConverter::stringToValue(const char* text, size_t size, std::string& out)
{
    // Empty text fails and leaves out unchanged. Any other text is copied exactly, blanks
    // included, unlike the numeric and bool overloads, which trim.
    if (size == 0)
        return false;
    out.assign(text, size);
    return true;
}

// After trimming, accepts "true" or "1" as true and "false" or "0" as false, in any letter case: "
// True " gives true. Other text, such as "yes" or "2", answers false and leaves out untouched.
bool qvXMLConverter::stringToValue(const char* text, size_t size, bool& out)
{
    const char* pBegin = text;
    const char* pEnd = text + size;
    trim(pBegin, pEnd);
    if (sameWordIgnoringCase(pBegin, pEnd, "true") || sameWordIgnoringCase(pBegin, pEnd, "1"))
    {
        out = true;
        return true;
    }
    if (sameWordIgnoringCase(pBegin, pEnd, "false") || sameWordIgnoringCase(pBegin, pEnd, "0"))
    {
        out = false;
        return true;
    }
    return false;
}

// Each overload instantiates parseNumber for its own type, so the range is checked against that
// type. "-1" fails for the unsigned types, since from_chars accepts a minus only for signed ones,
// and "4294967296" fails for a 32-bit unsigned.
bool qvXMLConverter::stringToValue(const char* text, size_t size, int& out) { return parseNumber(text, size, out); }
bool qvXMLConverter::stringToValue(const char* text, size_t size, unsigned& out) { return parseNumber(text, size, out); }
bool qvXMLConverter::stringToValue(const char* text, size_t size, long& out) { return parseNumber(text, size, out); }
bool qvXMLConverter::stringToValue(const char* text, size_t size, unsigned long& out) { return parseNumber(text, size, out); }
bool qvXMLConverter::stringToValue(const char* text, size_t size, long long& out) { return parseNumber(text, size, out); }
bool qvXMLConverter::stringToValue(const char* text, size_t size, unsigned long long& out) { return parseNumber(text, size, out); }
bool qvXMLConverter::stringToValue(const char* text, size_t size, float& out) { return parseNumber(text, size, out); }
bool qvXMLConverter::stringToValue(const char* text, size_t size, double& out) { return parseNumber(text, size, out); }

// These pass data and size, so the text is bounded by the string's size, not by a terminator.
bool qvXMLConverter::stringToValue(const std::string& text, std::string& out) { return stringToValue(text.data(), text.size(), out); }
bool qvXMLConverter::stringToValue(const std::string& text, bool& out) { return stringToValue(text.data(), text.size(), out); }
bool qvXMLConverter::stringToValue(const std::string& text, int& out) { return stringToValue(text.data(), text.size(), out); }
bool qvXMLConverter::stringToValue(const std::string& text, unsigned& out) { return stringToValue(text.data(), text.size(), out); }
bool qvXMLConverter::stringToValue(const std::string& text, long& out) { return stringToValue(text.data(), text.size(), out); }
bool qvXMLConverter::stringToValue(const std::string& text, unsigned long& out) { return stringToValue(text.data(), text.size(), out); }
bool qvXMLConverter::stringToValue(const std::string& text, long long& out) { return stringToValue(text.data(), text.size(), out); }
bool qvXMLConverter::stringToValue(const std::string& text, unsigned long long& out) { return stringToValue(text.data(), text.size(), out); }
bool qvXMLConverter::stringToValue(const std::string& text, float& out) { return stringToValue(text.data(), text.size(), out); }
bool qvXMLConverter::stringToValue(const std::string& text, double& out) { return stringToValue(text.data(), text.size(), out); }

void qvXMLConverter::valueToString(const std::string& value, std::string& out) { out = value; }
// A null pointer gives an empty string instead of being dereferenced.
void qvXMLConverter::valueToString(const char* value, std::string& out) { out = value ? value : ""; }
// Writes "true" or "false", both of which stringToValue reads back.
void qvXMLConverter::valueToString(bool value, std::string& out) { out = value ? "true" : "false"; }
void qvXMLConverter::valueToString(int value, std::string& out) { formatNumber(value, out); }
void qvXMLConverter::valueToString(unsigned value, std::string& out) { formatNumber(value, out); }
void qvXMLConverter::valueToString(long value, std::string& out) { formatNumber(value, out); }
void qvXMLConverter::valueToString(unsigned long value, std::string& out) { formatNumber(value, out); }
void qvXMLConverter::valueToString(long long value, std::string& out) { formatNumber(value, out); }
void qvXMLConverter::valueToString(unsigned long long value, std::string& out) { formatNumber(value, out); }
void qvXMLConverter::valueToString(float value, std::string& out) { formatNumber(value, out); }
void qvXMLConverter::valueToString(double value, std::string& out) { formatNumber(value, out); }
