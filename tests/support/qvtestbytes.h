/*
 * Reads and writes 32-bit little-endian integers and floats at given offsets of a byte vector, and
 * appends 16-bit, 32-bit, float and fixed-width text fields to its end.
 */
#ifndef QVTESTBYTES_H
#define QVTESTBYTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Little-endian fields of the binary files that tests build byte by byte.
namespace qvTestBytes
{
// The vector must already hold at + 4 bytes; nothing is grown or checked here.
inline void putInt32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    const uint32_t u = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(u >> (8 * i));
}

inline int32_t getInt32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(bytes[at + i]) << (8 * i);
    return int32_t(u);
}

inline float getFloat(const std::vector<uint8_t>& bytes, size_t at)
{
    const uint32_t u = uint32_t(getInt32(bytes, at));
    // memcpy reinterprets the bits unchanged, so a float read back has the bits that appendFloat
    // wrote.
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

inline void appendInt32(std::vector<uint8_t>& bytes, int32_t value)
{
    bytes.resize(bytes.size() + 4);
    putInt32(bytes, bytes.size() - 4, value);
}

inline void appendInt16(std::vector<uint8_t>& bytes, int16_t value)
{
    bytes.push_back(uint8_t(uint16_t(value)));
    bytes.push_back(uint8_t(uint16_t(value) >> 8));
}

inline void appendFloat(std::vector<uint8_t>& bytes, float value)
{
    uint32_t u;
    std::memcpy(&u, &value, 4);
    appendInt32(bytes, int32_t(u));
}

// A fixed-length text field, zero-padded (cut when the text is longer).
inline void appendName(std::vector<uint8_t>& bytes, const std::string& name, size_t length)
{
    // Example: name "ab" with length 4 appends a, b, 0, 0; name "abcdef" with length 4 appends a,
    // b, c, d.
    const size_t at = bytes.size();
    bytes.resize(at + length, 0);
    std::memcpy(&bytes[at], name.data(), name.size() < length ? name.size() : length);
}
}

#endif
