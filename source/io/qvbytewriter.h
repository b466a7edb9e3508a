#ifndef QVBYTEWRITER_H
#define QVBYTEWRITER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Field-by-field writing of little-endian binary data into memory, the
// counterpart of qvByteReader: every value is appended with the width the
// file gives it, whatever the host's types are, so that no struct and no
// pointer ever reaches a file. The writer owns the bytes; whoever writes
// them to a file takes them from data and size.
class qvByteWriter
{
public:
    qvByteWriter();

    void writeUInt8(uint8_t value);
    void writeUInt16(uint16_t value);
    void writeUInt32(uint32_t value);
    void writeInt32(int32_t value);
    void writeUInt64(uint64_t value);
    void writeInt64(int64_t value);
    // IEEE-754 single precision.
    void writeFloat(float value);
    // IEEE-754 double precision.
    void writeDouble(double value);
    // count values one after the other.
    void writeFloats(const float* values, size_t count);
    void writeUInt32s(const unsigned* values, size_t count);
    void writeBytes(const void* data, size_t size);
    // count bytes of value zero (padding).
    void writeZeros(size_t count);
    // The string's uint32 length and its bytes, zero bytes included. A
    // string longer than a uint32 can count is cut to what it counts.
    void writeSizedString(const std::string& text);

    // Overwrites the eight bytes at position (already written) with value.
    void patchUInt64(size_t position, uint64_t value);

    size_t size() const { return m_nSize; }
    const uint8_t* data() const { return m_data.data(); }
    void reserve(size_t size);
    // Forgets the bytes, keeping the room they took.
    void clear() { m_nSize = 0; }

private:
    template <class Unsigned> void append(Unsigned value);
    // Room for count more bytes; answers where they go.
    uint8_t* extend(size_t count);

    // The room, of which the first m_nSize bytes are written.
    std::vector<uint8_t> m_data;
    size_t m_nSize = 0;
};

#endif
