#ifndef QVXMLCONVERTER_H
#define QVXMLCONVERTER_H

#include <cstddef>
#include <string>

// Turns attribute and element texts into values and back. Every value reads
// back exactly as written: integers in decimal, bool as "true"/"false",
// float and double in the shortest text that gives back the same bits
// ("inf", "-inf" and "nan" included).
//
// stringToValue leaves out unchanged and answers false for an empty text
// (an absent attribute, so the caller's preset default stands) and for a text
// that is no value of the type: a number must fill the whole text, blanks
// around it aside; an integer out of range and a float or double beyond the
// type's range count as no value. Bool takes "true"/"false" in any letter
// case and "1"/"0". Strings are taken as they are (but an empty text, again,
// changes nothing). Nothing throws.
class qvXMLConverter
{
public:
    static bool stringToValue(const std::string& text, std::string& out);
    static bool stringToValue(const std::string& text, bool& out);
    static bool stringToValue(const std::string& text, int& out);
    static bool stringToValue(const std::string& text, unsigned& out);
    static bool stringToValue(const std::string& text, long& out);
    static bool stringToValue(const std::string& text, unsigned long& out);
    static bool stringToValue(const std::string& text, long long& out);
    static bool stringToValue(const std::string& text, unsigned long long& out);
    static bool stringToValue(const std::string& text, float& out);
    static bool stringToValue(const std::string& text, double& out);

    // The same for the size bytes at text (which need not end in a null), so
    // that parsed attribute texts are converted without a copy.
    static bool stringToValue(const char* text, size_t size, std::string& out);
    static bool stringToValue(const char* text, size_t size, bool& out);
    static bool stringToValue(const char* text, size_t size, int& out);
    static bool stringToValue(const char* text, size_t size, unsigned& out);
    static bool stringToValue(const char* text, size_t size, long& out);
    static bool stringToValue(const char* text, size_t size, unsigned long& out);
    static bool stringToValue(const char* text, size_t size, long long& out);
    static bool stringToValue(const char* text, size_t size, unsigned long long& out);
    static bool stringToValue(const char* text, size_t size, float& out);
    static bool stringToValue(const char* text, size_t size, double& out);

    static void valueToString(const std::string& value, std::string& out);
    // Without this a string literal would pick the bool form.
    static void valueToString(const char* value, std::string& out);
    static void valueToString(bool value, std::string& out);
    static void valueToString(int value, std::string& out);
    static void valueToString(unsigned value, std::string& out);
    static void valueToString(long value, std::string& out);
    static void valueToString(unsigned long value, std::string& out);
    static void valueToString(long long value, std::string& out);
    static void valueToString(unsigned long long value, std::string& out);
    static void valueToString(float value, std::string& out);
    static void valueToString(double value, std::string& out);
};

#endif
