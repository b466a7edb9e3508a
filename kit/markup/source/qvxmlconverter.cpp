#include "qvxmlconverter.h"

#include <charconv>
#include <cctype>
#include <system_error>

namespace
{
// The text without the blanks and line breaks around it.
std::string trimmed(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// Parses the whole text (blanks around it aside) as a number of type T with
// from_chars, which neither depends on the locale nor throws. A leading '+'
// is accepted for symmetry with the '-' sign.
template <typename T>
bool parseNumber(const std::string& text, T& out)
{
    std::string number = trimmed(text);
    const char* pBegin = number.data();
    const char* pEnd = pBegin + number.size();
    if (pBegin != pEnd && *pBegin == '+')
    {
        ++pBegin;
        if (pBegin != pEnd && (*pBegin == '-' || *pBegin == '+'))
            return false;
    }
    if (pBegin == pEnd)
        return false;
    T value{};
    std::from_chars_result result = std::from_chars(pBegin, pEnd, value);
    if (result.ec != std::errc() || result.ptr != pEnd)
        return false;
    out = value;
    return true;
}

template <typename T>
void formatNumber(T value, std::string& out)
{
    // Shortest round-trip text for floating point; plain decimal for integers.
    char buffer[64];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.assign(buffer, result.ptr);
}
}

bool qvXMLConverter::stringToValue(const std::string& text, std::string& out)
{
    if (text.empty())
        return false;
    out = text;
    return true;
}

bool qvXMLConverter::stringToValue(const std::string& text, bool& out)
{
    std::string word = trimmed(text);
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "true" || word == "1")
    {
        out = true;
        return true;
    }
    if (word == "false" || word == "0")
    {
        out = false;
        return true;
    }
    return false;
}

bool qvXMLConverter::stringToValue(const std::string& text, int& out) { return parseNumber(text, out); }
bool qvXMLConverter::stringToValue(const std::string& text, unsigned& out) { return parseNumber(text, out); }
bool qvXMLConverter::stringToValue(const std::string& text, long& out) { return parseNumber(text, out); }
bool qvXMLConverter::stringToValue(const std::string& text, unsigned long& out) { return parseNumber(text, out); }
bool qvXMLConverter::stringToValue(const std::string& text, long long& out) { return parseNumber(text, out); }
bool qvXMLConverter::stringToValue(const std::string& text, unsigned long long& out) { return parseNumber(text, out); }
bool qvXMLConverter::stringToValue(const std::string& text, float& out) { return parseNumber(text, out); }
bool qvXMLConverter::stringToValue(const std::string& text, double& out) { return parseNumber(text, out); }

void qvXMLConverter::valueToString(const std::string& value, std::string& out) { out = value; }
void qvXMLConverter::valueToString(const char* value, std::string& out) { out = value ? value : ""; }
void qvXMLConverter::valueToString(bool value, std::string& out) { out = value ? "true" : "false"; }
void qvXMLConverter::valueToString(int value, std::string& out) { formatNumber(value, out); }
void qvXMLConverter::valueToString(unsigned value, std::string& out) { formatNumber(value, out); }
void qvXMLConverter::valueToString(long value, std::string& out) { formatNumber(value, out); }
void qvXMLConverter::valueToString(unsigned long value, std::string& out) { formatNumber(value, out); }
void qvXMLConverter::valueToString(long long value, std::string& out) { formatNumber(value, out); }
void qvXMLConverter::valueToString(unsigned long long value, std::string& out) { formatNumber(value, out); }
void qvXMLConverter::valueToString(float value, std::string& out) { formatNumber(value, out); }
void qvXMLConverter::valueToString(double value, std::string& out) { formatNumber(value, out); }
