#ifndef QVBYTEREADER_H
#define QVBYTEREADER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Bounded reading of little-endian binary data held in memory: a copy of a
// caller's buffer or a whole file loaded at once. Every read checks the bytes
// left first; a read that does not fit reads nothing, leaves its output
// unchanged and sets the failure flag, which stays set (and makes every later
// read fail) until clearFailure or a new load. A window narrows what can be
// read to a part of the bytes (a chunk of a file): while it is open, the
// bytes past it count as not there. The reader owns its copy of the bytes.
class qvByteReader
{
public:
    qvByteReader();
    // Copies size bytes from data (none when data is null).
    qvByteReader(const void* data, size_t size);

    // Replaces the content with a copy of the buffer and rewinds.
    void assign(const void* data, size_t size);
    // Replaces the content with the file, or with its first maxBytes bytes
    // when it is longer, and rewinds; false (content empty, failure flag
    // set, getLoadError telling why) when the file cannot be opened or read;
    // a directory is refused as one that cannot be read. The room taken is
    // what the file holds, never more; std::bad_alloc passes when even that
    // cannot be had.
    bool loadFile(const std::string& fileName, size_t maxBytes = SIZE_MAX);
    // The system's error number (errno) of the last loadFile that failed,
    // for the message that says why; 0 after one that succeeded.
    int getLoadError() const { return m_nLoadError; }

    bool readUInt8(uint8_t& out);
    bool readInt8(int8_t& out);
    bool readUInt16(uint16_t& out);
    bool readInt16(int16_t& out);
    bool readUInt32(uint32_t& out);
    bool readInt32(int32_t& out);
    bool readUInt64(uint64_t& out);
    bool readInt64(int64_t& out);
    // Big-endian, as the formats of other tools store them (PNG, JPEG).
    bool readUInt16BigEndian(uint16_t& out);
    bool readUInt32BigEndian(uint32_t& out);
    // IEEE-754 single precision, little-endian.
    bool readFloat(float& out);
    // IEEE-754 double precision, little-endian.
    bool readDouble(double& out);
    // Copies size bytes into destination.
    bool readBytes(void* destination, size_t size);
    // Reads a fixed-length field of length bytes; the string ends at the
    // first zero byte inside the field (the whole field is consumed).
    bool readString(std::string& out, size_t length);
    // A string stored as its uint32 length and that many bytes, zero bytes
    // included; the length is held against the bytes left before any room
    // is taken for the text.
    bool readSizedString(std::string& out);
    // Reads a zero-terminated string from the next limit bytes at most:
    // through its zero byte, or all limit bytes when none of them is zero.
    // out gets the text before the zero, cut to maxKept characters; the
    // bytes past them are consumed all the same. Fails when the bytes it
    // would consume are not all there.
    bool readZeroTerminated(std::string& out, size_t limit, size_t maxKept = SIZE_MAX);
    // Arrays of count little-endian values, decoded in one pass.
    bool readFloatArray(float* destination, size_t count);
    bool readUInt16Array(uint16_t* destination, size_t count);
    // Moves forward over size bytes.
    bool skip(size_t size);
    // Moves to an absolute position (at most the end of the open window).
    bool seek(size_t position);

    // Narrows reading to the next size bytes, or to what is left when fewer
    // are (a size is never trusted past the end); answers the end the reader
    // had, which endWindow takes back. Windows nest.
    size_t beginWindow(uint64_t size);
    // Restores the end beginWindow answered; the position stays where it is
    // (at the restored end at most).
    void endWindow(size_t previousEnd);

    size_t size() const { return m_data.size(); }
    size_t tell() const { return m_position; }
    // The bytes left before the end of the open window (of the data when
    // none is open).
    size_t remaining() const { return m_end - m_position; }
    bool hasRemaining(size_t count) const { return remaining() >= count; }
    // Whether count values of elementSize bytes each are left, without the
    // product overflowing.
    bool hasRoomFor(uint64_t count, size_t elementSize) const
    {
        return elementSize == 0 || count <= remaining() / elementSize;
    }
    bool atEnd() const { return m_position == m_end; }
    // The bytes themselves (null when empty).
    const uint8_t* data() const { return m_data.empty() ? nullptr : m_data.data(); }

    // True once any read, skip, seek or load has failed.
    bool failed() const { return m_failed; }
    bool good() const { return !m_failed; }
    void clearFailure() { m_failed = false; }

private:
    // Checks that count bytes can be taken; sets the failure flag if not.
    bool take(size_t count);
    // count little-endian values of T's width.
    template <class T> bool readArray(T* destination, size_t count);
    template <class T> bool readLittleEndian(T& out);
    template <class T, class Bits> bool readBitsAs(bool (qvByteReader::*read)(Bits&), T& out);

    // Bytes a file is read into are not zeroed first: every one of them is
    // written by the read or cut off after it.
    template <class T> struct Uninitialized : std::allocator<T>
    {
        template <class U> struct rebind
        {
            typedef Uninitialized<U> other;
        };
        Uninitialized() = default;
        template <class U> Uninitialized(const Uninitialized<U>&) noexcept {}
        template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <class U, class... Args> void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    std::vector<uint8_t, Uninitialized<uint8_t>> m_data;
    size_t m_position = 0;
    // The end of the open window, the data's size when none is open.
    size_t m_end = 0;
    bool m_failed = false;
    int m_nLoadError = 0;
};

// The reads of single values are defined here, so that a reader decoding a
// record field by field pays no call for each.

inline bool qvByteReader::take(size_t count)
{
    if (m_failed || count > remaining())
    {
        m_failed = true;
        return false;
    }
    return true;
}

inline bool qvByteReader::readUInt8(uint8_t& out)
{
    if (!take(1))
        return false;
    out = m_data[m_position++];
    return true;
}

// The unsigned values, assembled byte by byte (on a little-endian host the
// compiler makes one load of it).
template <class T> inline bool qvByteReader::readLittleEndian(T& out)
{
    if (!take(sizeof(T)))
        return false;
    const uint8_t* p = &m_data[m_position];
    T value = 0;
    for (size_t i = sizeof(T); i-- > 0;)
        value = static_cast<T>((value << 8) | p[i]);
    out = value;
    m_position += sizeof(T);
    return true;
}

inline bool qvByteReader::readUInt16(uint16_t& out)
{
    return readLittleEndian(out);
}

inline bool qvByteReader::readUInt32(uint32_t& out)
{
    return readLittleEndian(out);
}

inline bool qvByteReader::readUInt64(uint64_t& out)
{
    return readLittleEndian(out);
}

// Signed and floating-point values: the unsigned value of the same width,
// its bits taken as they are (two's complement, IEEE-754).
template <class T, class Bits> inline bool qvByteReader::readBitsAs(bool (qvByteReader::*read)(Bits&), T& out)
{
    static_assert(sizeof(T) == sizeof(Bits), "a value of the width read");
    Bits bits;
    if (!(this->*read)(bits))
        return false;
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

inline bool qvByteReader::readInt8(int8_t& out)
{
    return readBitsAs(&qvByteReader::readUInt8, out);
}

inline bool qvByteReader::readInt16(int16_t& out)
{
    return readBitsAs(&qvByteReader::readUInt16, out);
}

inline bool qvByteReader::readInt32(int32_t& out)
{
    return readBitsAs(&qvByteReader::readUInt32, out);
}

inline bool qvByteReader::readInt64(int64_t& out)
{
    return readBitsAs(&qvByteReader::readUInt64, out);
}

inline bool qvByteReader::readFloat(float& out)
{
    return readBitsAs(&qvByteReader::readUInt32, out);
}

inline bool qvByteReader::readDouble(double& out)
{
    return readBitsAs(&qvByteReader::readUInt64, out);
}

inline bool qvByteReader::skip(size_t size)
{
    if (!take(size))
        return false;
    m_position += size;
    return true;
}

// A window of a byte reader for the life of a scope: opened on construction,
// closed on every exit.
class qvByteWindow
{
public:
    qvByteWindow(qvByteReader& reader, uint64_t size) : m_reader(reader), m_previousEnd(reader.beginWindow(size)) {}
    ~qvByteWindow() { m_reader.endWindow(m_previousEnd); }

    qvByteWindow(const qvByteWindow&) = delete;
    qvByteWindow& operator=(const qvByteWindow&) = delete;

private:
    qvByteReader& m_reader;
    size_t m_previousEnd;
};

// Little-endian values at p, for decoding in place a block that a reader has
// checked is there as a whole.
namespace qvLittleEndian
{
inline uint16_t uint16At(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

inline int16_t int16At(const uint8_t* p)
{
    return int16_t(uint16At(p));
}

inline int32_t int32At(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

inline float floatAt(const uint8_t* p)
{
    const uint32_t bits = uint32_t(int32At(p));
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
}

#endif
