/*
 * Appends little-endian values to m_data, whose first m_nSize bytes are written and the rest spare
 * room. extend hands out the next count bytes, growing the room when short; append stores unsigned
 * values low byte first, and signed and floating values pass as the unsigned type of their width.
 */
#include "io/qvbytewriter.h"

#include <algorithm>
#include <cstring>
#include <limits>

qvByteWriter::qvByteWriter() = default;

void qvByteWriter::reserve(size_t size)
{
    // Grows the room only; m_nSize, the written size, stays.
    if (size > m_data.size())
        m_data.resize(size);
}

uint8_t* qvByteWriter::extend(size_t count)
{
    // The room grows by half again at the least, so that appending stays
    // linear in the bytes written.
    if (m_data.size() - m_nSize < count)
        m_data.resize(std::max(m_nSize + count, m_data.size() + m_data.size() / 2 + 64));
    // The pointer holds only until the next extend, whose resize may move the buffer.
    uint8_t* pBytes = m_data.data() + m_nSize;
    m_nSize += count;
    return pBytes;
}

template <class Unsigned> void qvByteWriter::append(Unsigned value)
{
    uint8_t* pBytes = extend(sizeof(Unsigned));
    for (size_t i = 0; i < sizeof(Unsigned); ++i)
        pBytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

void qvByteWriter::writeUInt8(uint8_t value)
{
    *extend(1) = value;
}

void qvByteWriter::writeUInt16(uint16_t value)
{
    append(value);
}

void qvByteWriter::writeUInt32(uint32_t value)
{
    append(value);
}

void qvByteWriter::writeInt32(int32_t value)
{
    // -1 is written FF FF FF FF: the conversion keeps the two's complement bits.
    append(static_cast<uint32_t>(value));
}

void qvByteWriter::writeUInt64(uint64_t value)
{
    append(value);
}

void qvByteWriter::writeInt64(int64_t value)
{
    append(static_cast<uint64_t>(value));
}

void qvByteWriter::writeFloat(float value)
{
    static_assert(sizeof(float) == 4, "files hold 32-bit floats");
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    append(bits);
}

void qvByteWriter::writeDouble(double value)
{
    static_assert(sizeof(double) == 8, "files hold 64-bit doubles");
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    append(bits);
}

void qvByteWriter::writeFloats(const float* values, size_t count)
{
    reserve(m_nSize + count * 4);
    for (size_t i = 0; i < count; ++i)
        writeFloat(values[i]);
}

void qvByteWriter::writeUInt32s(const unsigned* values, size_t count)
{
    reserve(m_nSize + count * 4);
    for (size_t i = 0; i < count; ++i)
        append(static_cast<uint32_t>(values[i]));
}

void qvByteWriter::writeBytes(const void* data, size_t size)
{
    // Zero size skips memcpy, so data may then be null.
    if (size > 0)
        std::memcpy(extend(size), data, size);
}

void qvByteWriter::writeZeros(size_t count)
{
    if (count > 0)
        std::memset(extend(count), 0, count);
}

void qvByteWriter::writeSizedString(const std::string& text)
{
    // Longer text is cut so that the length field matches the bytes written.
    const size_t length = std::min<size_t>(text.size(), std::numeric_limits<uint32_t>::max());
    writeUInt32(static_cast<uint32_t>(length));
    writeBytes(text.data(), length);
}

void qvByteWriter::patchUInt64(size_t position, uint64_t value)
{
    // Only a range wholly inside the written bytes changes, else nothing; subtracting keeps
    // position + 8 from overflowing.
    if (position > m_nSize || m_nSize - position < 8)
        return;
    for (size_t i = 0; i < 8; ++i)
        m_data[position + i] = static_cast<uint8_t>(value >> (8 * i));
}
