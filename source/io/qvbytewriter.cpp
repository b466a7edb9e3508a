#include "io/qvbytewriter.h"

#include <algorithm>
#include <cstring>
#include <limits>

qvByteWriter::qvByteWriter() = default;

template <class Unsigned> void qvByteWriter::append(Unsigned value)
{
    uint8_t bytes[sizeof(Unsigned)];
    for (size_t i = 0; i < sizeof(Unsigned); ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    m_data.insert(m_data.end(), bytes, bytes + sizeof(Unsigned));
}

void qvByteWriter::writeUInt8(uint8_t value)
{
    m_data.push_back(value);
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
    m_data.reserve(m_data.size() + count * 4);
    for (size_t i = 0; i < count; ++i)
        writeFloat(values[i]);
}

void qvByteWriter::writeUInt32s(const unsigned* values, size_t count)
{
    m_data.reserve(m_data.size() + count * 4);
    for (size_t i = 0; i < count; ++i)
        append(static_cast<uint32_t>(values[i]));
}

void qvByteWriter::writeBytes(const void* data, size_t size)
{
    if (size == 0)
        return;
    const uint8_t* pBytes = static_cast<const uint8_t*>(data);
    m_data.insert(m_data.end(), pBytes, pBytes + size);
}

void qvByteWriter::writeZeros(size_t count)
{
    m_data.insert(m_data.end(), count, 0);
}

void qvByteWriter::writeSizedString(const std::string& text)
{
    const size_t length = std::min<size_t>(text.size(), std::numeric_limits<uint32_t>::max());
    writeUInt32(static_cast<uint32_t>(length));
    writeBytes(text.data(), length);
}

void qvByteWriter::patchUInt64(size_t position, uint64_t value)
{
    if (position > m_data.size() || m_data.size() - position < 8)
        return;
    for (size_t i = 0; i < 8; ++i)
        m_data[position + i] = static_cast<uint8_t>(value >> (8 * i));
}
