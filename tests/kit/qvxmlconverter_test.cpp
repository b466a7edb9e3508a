/*
 * Checks the conversions between values and their text. valueToString writes a value;
 * stringToValue reads one back, from a std::string or from a pointer with a byte count, and
 * returns whether it succeeded. The helpers wrap a write followed by a read, a plain write, and a
 * read that must fail. Floating values are compared by their bytes, so the sign of a zero and the
 * exact bits of tiny and huge values count. The sized reads must agree with reading a string built
 * from the same bytes.
 */
#include "qvxmlconverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>
#include <limits>
#include <string>

namespace
{
template <typename T>
T roundTrip(T value)
{
    // The result is value-initialized before the read. A failed read is reported with its text and
    // still returns zero, so the caller's comparison fails as well.
    std::string text;
    qvXMLConverter::valueToString(value, text);
    T back{};
    EXPECT_TRUE(qvXMLConverter::stringToValue(text, back)) << text;
    return back;
}

template <typename T>
std::string toText(T value)
{
    std::string text;
    qvXMLConverter::valueToString(value, text);
    return text;
}

// Empty and unparsable texts must leave the preset value as it is.
template <typename T>
void expectUnchanged(const std::string& text, T preset)
{
    T out = preset;
    EXPECT_FALSE(qvXMLConverter::stringToValue(text, out)) << "\"" << text << "\"";
    // A byte comparison is used here because EXPECT_EQ treats -0.0 as equal to 0.0 and never
    // matches a NaN with itself.
    if constexpr (std::is_floating_point_v<T>)
        EXPECT_EQ(std::memcmp(&out, &preset, sizeof(T)), 0) << "\"" << text << "\"";
    else
        EXPECT_EQ(out, preset) << "\"" << text << "\"";
}
}

TEST(qvXMLConverter, EveryValueReadsBackAsWritten)
{
    // 1e-45f is a denormal. The literal 16777217.0f rounds to 16777216.0f at compile time, so the
    // float that is checked is the rounded one.
    for (float value : {0.0f, -0.0f, 0.1f, 1.0f / 3.0f, -123.456f, 1e-45f, std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::min(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), 16777217.0f})
    {
        float back = roundTrip(value);
        // A byte comparison, so a -0.0f that came back as 0.0f would fail.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << toText(value);
    }
    for (double value : {0.0, -0.0, 0.1, 1.0 / 3.0, 5e-324, std::numeric_limits<double>::max(), 123456789.125,
                         -std::numeric_limits<double>::infinity()})
    {
        double back = roundTrip(value);
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << toText(value);
    }
    // Only NaN-ness is checked here; the sign and payload bits of the NaN are not compared.
    EXPECT_TRUE(std::isnan(roundTrip(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(roundTrip(std::numeric_limits<double>::quiet_NaN())));
    for (int value : {0, -1, 42, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_EQ(roundTrip(value), value);
    for (unsigned value : {0u, 7u, std::numeric_limits<unsigned>::max()})
        EXPECT_EQ(roundTrip(value), value);
    for (long value : {0L, std::numeric_limits<long>::min(), std::numeric_limits<long>::max()})
        EXPECT_EQ(roundTrip(value), value);
    EXPECT_EQ(roundTrip(true), true);
    EXPECT_EQ(roundTrip(false), false);
    // Blanks at both ends, XML special characters and non-ASCII bytes must come back untouched, so
    // the converter neither trims nor escapes strings.
    for (const std::string value : {"x", " padded ", "a & <b>", "\xC3\xA9t\xC3\xA9"})
        EXPECT_EQ(roundTrip(value), value);
}

TEST(qvXMLConverter, NumbersAreWrittenInTheirShortestForm)
{
    // Shortest form means "0.1", not the "0.100000001" that printing nine significant digits gives
    // for this float.
    EXPECT_EQ(toText(0.1f), "0.1");
    EXPECT_EQ(toText(1.0f), "1");
    EXPECT_EQ(toText(-2.5), "-2.5");
    EXPECT_EQ(toText(1e30f), "1e+30");
    EXPECT_EQ(toText(-17), "-17");
    EXPECT_EQ(toText(true), "true");
    EXPECT_EQ(toText(false), "false");
    EXPECT_EQ(toText("literal"), "literal");
}

TEST(qvXMLConverter, ReadingAcceptsBlanksSignsAndBoolWords)
{
    struct BoolCase
    {
        const char* text;
        bool value;
    };
    // Bool words are matched without regard to case, blanks around the text are skipped, and 1 and
    // 0 are accepted too.
    for (BoolCase c : {BoolCase{"true", true}, {"TRUE", true}, {" 1 ", true}, {"False", false}, {"0", false}})
    {
        // The preset is the opposite of the expected value, so a read that reports success without
        // writing is caught.
        bool out = !c.value;
        EXPECT_TRUE(qvXMLConverter::stringToValue(c.text, out)) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    int i = 0;
    EXPECT_TRUE(qvXMLConverter::stringToValue(" +12\n", i));
    EXPECT_EQ(i, 12);
    float f = 0.0f;
    EXPECT_TRUE(qvXMLConverter::stringToValue("\t-1.5e2 ", f));
    EXPECT_EQ(f, -150.0f);
    double d = 0.0;
    EXPECT_TRUE(qvXMLConverter::stringToValue("3", d));
    EXPECT_EQ(d, 3.0);
}

TEST(qvXMLConverter, EmptyAndUnparsableTextsLeaveTheOutputUnchanged)
{
    // "1.5" and "12abc" show that a read never stops at a valid prefix. "99999999999" is beyond a
    // 32-bit int, and hexadecimal is not accepted.
    for (const char* text : {"", " ", "abc", "12abc", "1.5", "+-1", "--1", "99999999999", "0x10"})
        expectUnchanged<int>(text, 77);
    // "-1" is refused instead of wrapping, and 4294967296 is one past the largest 32-bit unsigned.
    for (const char* text : {"", "-1", "4294967296", "1e3"})
        expectUnchanged<unsigned>(text, 5u);
    for (const char* text : {"", "99999999999999999999", "x"})
        expectUnchanged<long>(text, -3L);
    // "1e999" overflows a float and is refused instead of becoming infinity. "1,5" shows that a
    // decimal comma is not read.
    for (const char* text : {"", "1.5.2", "one", "1e999", "1,5"})
        expectUnchanged<float>(text, 2.5f);
    for (const char* text : {"", "1e999", "nanx"})
        expectUnchanged<double>(text, -0.25);
    for (const char* text : {"", "yes", "2", "truex"})
        expectUnchanged<bool>(text, true);
    // For std::string, only the empty text is refused.
    expectUnchanged<std::string>("", std::string("default"));
}

TEST(qvXMLConverter, SizedTextsReadOnlyTheirBytes)
{
    // Each case reads the first size bytes of a longer text; the rest must
    // not count, and the result must be that of the same bytes as a string.
    struct Case
    {
        const char* text;
        size_t size;
        bool readsInt;
        int intValue;
        bool readsBool;
        bool boolValue;
    };
    // Worked cases: for "0.5" with size 1 only "0" is seen, which reads as int 0 and bool false.
    // For "true" with size 3 only "tru" is seen, which is neither. "12 34" with size 2 is "12".
    const Case cases[] = {
        {"12 34", 2, true, 12, false, false},
        {" -7 x", 4, true, -7, false, false},
        {"1x", 1, true, 1, true, true},
        {"0.5", 1, true, 0, true, false},
        {"TRUEfalse", 4, false, 0, true, true},
        {" False\n!", 7, false, 0, true, false},
        {"tr", 2, false, 0, false, false},
        {"true", 3, false, 0, false, false},
        {"", 0, false, 0, false, false},
    };
    for (const Case& c : cases)
    {
        const std::string same(c.text, c.size);
        int i = 99;
        int iFromString = 99;
        EXPECT_EQ(qvXMLConverter::stringToValue(c.text, c.size, i), c.readsInt) << same;
        qvXMLConverter::stringToValue(same, iFromString);
        EXPECT_EQ(i, c.readsInt ? c.intValue : 99) << same;
        EXPECT_EQ(i, iFromString) << same;

        bool b = !c.boolValue;
        EXPECT_EQ(qvXMLConverter::stringToValue(c.text, c.size, b), c.readsBool) << same;
        EXPECT_EQ(b, c.readsBool ? c.boolValue : !c.boolValue) << same;

        std::string s = "preset";
        // A string read succeeds for any nonzero size and takes the bytes exactly, blanks and
        // newlines included.
        EXPECT_EQ(qvXMLConverter::stringToValue(c.text, c.size, s), c.size != 0) << same;
        EXPECT_EQ(s, c.size != 0 ? same : std::string("preset"));
    }
    float f = 0.0f;
    // Only "2.5e1" is read, giving 25. If the remaining "000" were counted, the exponent 1000
    // would overflow and the read would fail.
    EXPECT_TRUE(qvXMLConverter::stringToValue("2.5e1000", 5, f));
    EXPECT_EQ(f, 2.5e1f);
}
