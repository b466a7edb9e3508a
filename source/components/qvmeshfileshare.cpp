/*
 * Keeps a process-wide map from content keys to shared mesh data; the map is created by the first
 * add and deleted when remove empties it. fileKey builds a key from a file's canonical path, size
 * and write time, and transformKey appends a matrix's bytes to such a key. Listed data is unlisted
 * from its own destructor through remove. add writes the key into the data only when the insertion
 * succeeded.
 */
#include "qvmeshfileshare.h"

#include "math/qvmatrix4f.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace
{
namespace fs = std::filesystem;

// Made with the first entry and freed with the last.
std::map<std::string, qvSharedMeshData*>* s_pTable = nullptr;
}

qvSharedMeshData::~qvSharedMeshData()
{
    qvMeshFileShare::remove(this);
}

std::string qvMeshFileShare::fileKey(const std::string& file)
{
    std::error_code error;
    // Resolving the path makes two spellings of one file give one key. A file that cannot be
    // resolved gives an empty key, which findData and add both reject.
    const fs::path resolved = fs::canonical(file, error);
    if (error)
        return std::string();
    const fs::file_status status = fs::status(resolved, error);
    if (error || !fs::is_regular_file(status))
        return std::string();
    const std::uintmax_t size = fs::file_size(resolved, error);
    if (error)
        return std::string();
    const fs::file_time_type time = fs::last_write_time(resolved, error);
    if (error)
        return std::string();
    return resolved.string() + '\n' + std::to_string(size) + '\n' +
           std::to_string(static_cast<long long>(time.time_since_epoch().count()));
}

std::string qvMeshFileShare::transformKey(const std::string& key, const qvMatrix4f& m)
{
    if (key.empty())
        return key;
    // The matrix's exact bits: two matrices that differ in any bit give
    // different content.
    static const char kHex[] = "0123456789abcdef";
    std::string out = key + "\ntransform ";
    const unsigned char* p = reinterpret_cast<const unsigned char*>(m.getMatrix());
    // Each of the sixteen floats' bytes becomes two hex digits, e.g. byte 0x3f gives "3f".
    for (size_t i = 0; i < 16 * sizeof(float); ++i)
    {
        out += kHex[p[i] >> 4];
        out += kHex[p[i] & 15];
    }
    return out;
}

qvSharedMeshData* qvMeshFileShare::findData(const std::string& key)
{
    if (!s_pTable || key.empty())
        return nullptr;
    const auto it = s_pTable->find(key);
    return it == s_pTable->end() ? nullptr : it->second;
}

void qvMeshFileShare::add(const std::string& key, qvSharedMeshData* data)
{
    if (key.empty() || !data || !data->m_strKey.empty())
        return;
    if (!s_pTable)
        s_pTable = new std::map<std::string, qvSharedMeshData*>;
    if (s_pTable->emplace(key, data).second)
        data->m_strKey = key;
}

void qvMeshFileShare::remove(qvSharedMeshData* data)
{
    if (!s_pTable || data->m_strKey.empty())
        return;
    const auto it = s_pTable->find(data->m_strKey);
    // Erases only an entry that points at this data.
    if (it != s_pTable->end() && it->second == data)
        s_pTable->erase(it);
    data->m_strKey.clear();
    // The next add makes a new map.
    if (s_pTable->empty())
    {
        delete s_pTable;
        s_pTable = nullptr;
    }
}

unsigned qvMeshFileShare::getNumberOfEntries()
{
    return s_pTable ? unsigned(s_pTable->size()) : 0u;
}
