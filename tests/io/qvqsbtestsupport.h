#ifndef QVQSBTESTSUPPORT_H
#define QVQSBTESTSUPPORT_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Helpers of the tests that save and load binary scene files.
namespace qvQSBTest
{
// One chunk of a file as it stands: header fields and payload bytes.
struct Chunk
{
    int32_t type;
    int64_t id;
    std::string payload;
};

template <class T> T valueAt(const std::string& bytes, size_t at)
{
    T value = 0;
    for (size_t i = 0; i < sizeof(T) && at + i < bytes.size(); ++i)
        value = T(value | (T(uint8_t(bytes[at + i])) << (8 * i)));
    return value;
}

// The offset after the scene header of a file (or the size, when the file
// ends before it does).
inline size_t sceneHeaderEnd(const std::string& file)
{
    size_t at = 12;
    for (int field = 0; field < 5 && at <= file.size(); ++field)
        at += field == 2 || field == 3 ? 8 : 4 + valueAt<uint32_t>(file, at);
    return std::min(at, file.size());
}

// The chunks of a file, each header read as it stands; a chunk whose size
// runs past the file ends the list.
inline std::vector<Chunk> chunksOf(const std::string& file)
{
    std::vector<Chunk> chunks;
    for (size_t at = sceneHeaderEnd(file); at + 24 <= file.size();)
    {
        const uint64_t size = valueAt<uint64_t>(file, at + 16);
        if (size > file.size() - at - 24)
            break;
        chunks.push_back(Chunk{valueAt<int32_t>(file, at), valueAt<int64_t>(file, at + 8),
                               file.substr(at + 24, static_cast<size_t>(size))});
        at += 24 + static_cast<size_t>(size);
    }
    return chunks;
}

// The file with the identifier of every chunk, wherever its eight bytes
// stand (headers and references), renamed by the chunk's place: 1, 2, ...
// Two saves of the same scene, whose objects carry other identifiers, then
// read alike.
inline std::string renumberIdentifiers(const std::string& file)
{
    std::map<int64_t, int64_t> numbers;
    for (const Chunk& chunk : chunksOf(file))
        numbers.emplace(chunk.id, int64_t(numbers.size()) + 1);
    std::string result = file;
    for (const auto& number : numbers)
    {
        char from[8];
        char to[8];
        for (int i = 0; i < 8; ++i)
        {
            from[i] = char((uint64_t(number.first) >> (8 * i)) & 0xFF);
            to[i] = char((uint64_t(number.second) >> (8 * i)) & 0xFF);
        }
        for (size_t at = result.find(std::string(from, 8)); at != std::string::npos;
             at = result.find(std::string(from, 8), at + 8))
            std::memcpy(&result[at], to, 8);
    }
    return result;
}

// How many chunks of the type the file holds.
inline size_t chunkCount(const std::string& file, int32_t type)
{
    size_t n = 0;
    for (const Chunk& chunk : chunksOf(file))
        n += chunk.type == type;
    return n;
}

}

#endif
