/*
 * Holds an owned copy of bytes, from a caller's buffer or a file, and decodes values at
 * m_position. Each read first calls take, which compares the bytes wanted with those left before
 * m_end and sets the sticky failure flag when they do not fit; the position moves only after a
 * read succeeds. beginWindow lowers m_end and endWindow restores it, so reads, skips and seeks
 * stay inside the innermost open window.
 */
#include "io/qvbytereader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace
{
// Where the host stores numbers as the files do, arrays are copied whole.
const bool kLittleEndianHost = [] {
    // The lowest byte of 1 comes first in memory only on a little-endian host.
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}();
}

qvByteReader::qvByteReader() = default;

qvByteReader::qvByteReader(const void* data, size_t size)
{
    assign(data, size);
}

void qvByteReader::assign(const void* data, size_t size)
{
    const uint8_t* pBytes = static_cast<const uint8_t*>(data);
    // A null buffer gives empty content whatever size says.
    if (pBytes)
        m_data.assign(pBytes, pBytes + size);
    else
        m_data.clear();
    m_position = 0;
    m_end = m_data.size();
    m_failed = false;
}

bool qvByteReader::loadFile(const std::string& fileName, size_t maxBytes)
{
    // Unlike clear, swapping with an empty vector frees the old memory.
    decltype(m_data)().swap(m_data);
    m_position = 0;
    m_end = 0;
    // Failed until the last step: every early return leaves empty content and the flag set.
    m_failed = true;
    m_nLoadError = ENOENT;
    // Cleared so a failure that sets no errno reports ENOENT.
    errno = 0;
    std::FILE* pFile = fileName.empty() ? nullptr : std::fopen(fileName.c_str(), "rb");
    if (!pFile)
    {
        m_nLoadError = errno != 0 ? errno : ENOENT;
        return false;
    }
    // A directory opens for reading but holds no bytes, and the size a
    // seek to its end tells is no size: it cannot be read.
    struct stat status;
    const bool statusKnown = ::fstat(::fileno(pFile), &status) == 0;
    if (statusKnown && S_ISDIR(status.st_mode))
    {
        std::fclose(pFile);
        m_nLoadError = EISDIR;
        return false;
    }
    uint8_t buffer[65536];
    bool readError = false;
    int error = 0;
    try
    {
        // One allocation of what will be read, where the file's size can be
        // told; whatever it holds beyond that (it grew, or is no regular
        // file) is appended up to the limit.
        if (statusKnown && S_ISREG(status.st_mode) && status.st_size > 0)
        {
            // For a 1,000,000-byte file with maxBytes 4096, 4096 bytes are taken; the second
            // resize trims to what fread gave when the file shrank.
            m_data.resize(std::min(static_cast<size_t>(status.st_size), maxBytes));
            m_data.resize(std::fread(m_data.data(), 1, m_data.size(), pFile));
        }
        while (m_data.size() < maxBytes)
        {
            // Each chunk is bounded by the buffer and by what the limit still allows; a count of 0
            // means end of file or an error.
            const size_t count = std::fread(buffer, 1, std::min(sizeof(buffer), maxBytes - m_data.size()), pFile);
            if (count == 0)
                break;
            m_data.insert(m_data.end(), buffer, buffer + count);
        }
        readError = std::ferror(pFile) != 0;
        error = errno;
    }
    catch (...)
    {
        // On a throwing allocation the file is closed and the bytes freed before the exception
        // passes on.
        std::fclose(pFile);
        decltype(m_data)().swap(m_data);
        throw;
    }
    std::fclose(pFile);
    if (readError)
    {
        m_data.clear();
        m_nLoadError = error != 0 ? error : EIO;
        return false;
    }
    m_end = m_data.size();
    m_failed = false;
    m_nLoadError = 0;
    return true;
}

bool qvByteReader::readUInt16BigEndian(uint16_t& out)
{
    if (!take(2))
        return false;
    const uint8_t* p = &m_data[m_position];
    out = static_cast<uint16_t>((p[0] << 8) | p[1]);
    m_position += 2;
    return true;
}

bool qvByteReader::readUInt32BigEndian(uint32_t& out)
{
    if (!take(4))
        return false;
    const uint8_t* p = &m_data[m_position];
    out = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
          (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
    m_position += 4;
    return true;
}

bool qvByteReader::readBytes(void* destination, size_t size)
{
    if (!take(size))
        return false;
    if (size > 0)
        std::memcpy(destination, &m_data[m_position], size);
    m_position += size;
    return true;
}

bool qvByteReader::readString(std::string& out, size_t length)
{
    if (!take(length))
        return false;
    const char* pBegin = reinterpret_cast<const char*>(m_data.data()) + m_position;
    const void* pZero = length > 0 ? std::memchr(pBegin, 0, length) : nullptr;
    // An 8-byte field holding a, b, 0 and five more bytes gives "ab" and moves 8 bytes on.
    out.assign(pBegin, pZero ? static_cast<const char*>(pZero) - pBegin : length);
    m_position += length;
    return true;
}

bool qvByteReader::readSizedString(std::string& out)
{
    const size_t start = m_position;
    uint32_t length;
    if (!readUInt32(length))
        return false;
    if (!take(length))
    {
        // Back before the length field; the failure flag stays set.
        m_position = start;
        return false;
    }
    out.assign(reinterpret_cast<const char*>(m_data.data()) + m_position, length);
    m_position += length;
    return true;
}

bool qvByteReader::readZeroTerminated(std::string& out, size_t limit, size_t maxKept)
{
    if (m_failed)
        return false;
    const size_t searched = std::min(limit, remaining());
    const char* pBegin = reinterpret_cast<const char*>(m_data.data()) + m_position;
    const void* pZero = searched > 0 ? std::memchr(pBegin, 0, searched) : nullptr;
    // Without a zero, length and consumed are limit even when fewer bytes were searched: limit 16
    // with 10 left finds none in the 10 and take(16) fails.
    const size_t length = pZero ? static_cast<size_t>(static_cast<const char*>(pZero) - pBegin) : limit;
    const size_t consumed = pZero ? length + 1 : limit;
    if (!take(consumed))
        return false;
    out.assign(pBegin, std::min(length, maxKept));
    m_position += consumed;
    return true;
}

template <class T> bool qvByteReader::readArray(T* destination, size_t count)
{
    // Bits is the unsigned type of T's width.
    typedef std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t> Bits;
    static_assert(sizeof(T) == sizeof(Bits), "values of 16 or 32 bits");
    // Compared by count, so that count * sizeof(T) cannot overflow.
    if (m_failed || count > remaining() / sizeof(T))
    {
        m_failed = true;
        return false;
    }
    if (count == 0)
        return true;
    const uint8_t* p = &m_data[m_position];
    if (kLittleEndianHost)
        std::memcpy(destination, p, count * sizeof(T));
    else
        for (size_t i = 0; i < count; ++i, p += sizeof(T))
        {
            Bits bits = 0;
            for (size_t b = 0; b < sizeof(T); ++b)
                bits = static_cast<Bits>(bits | (static_cast<Bits>(p[b]) << (8 * b)));
            std::memcpy(destination + i, &bits, sizeof(T));
        }
    m_position += count * sizeof(T);
    return true;
}

bool qvByteReader::readFloatArray(float* destination, size_t count)
{
    static_assert(sizeof(float) == 4, "files hold 32-bit floats");
    return readArray(destination, count);
}

bool qvByteReader::readUInt16Array(uint16_t* destination, size_t count)
{
    return readArray(destination, count);
}

bool qvByteReader::seek(size_t position)
{
    // Any position up to the window's end is allowed, backward too.
    if (m_failed || position > m_end)
    {
        m_failed = true;
        return false;
    }
    m_position = position;
    return true;
}

size_t qvByteReader::beginWindow(uint64_t size)
{
    const size_t previousEnd = m_end;
    // Compared before the cast, so a huge size cannot wrap: position 100 with 50 left and size 20
    // gives end 120; size 80 keeps 150.
    if (size < remaining())
        m_end = m_position + static_cast<size_t>(size);
    return previousEnd;
}

void qvByteReader::endWindow(size_t previousEnd)
{
    // Held to the data's size, so an end answered before the content was replaced cannot reach
    // past the bytes.
    m_end = std::min(previousEnd, m_data.size());
}
