#ifndef QVMESHFILESHARE_H
#define QVMESHFILESHARE_H

#include "qvrcdata.h"

#include <string>

class qvMatrix4f;

// The decoded, read-only content of one mesh file (or of one file after a
// transformation), held by every mesh that read that file. It is reference
// counted: each mesh holds one reference, and the content goes with the
// last. While it is listed in the share table, a further load of the same
// file (the same resolved path, size and modification time) takes it
// instead of reading the file again; it leaves the table as it goes, so the
// table holds only what some mesh still holds. Nothing in it may change
// once it is listed or held by more than one mesh.
class qvSharedMeshData : public qvRCData
{
public:
    qvSharedMeshData() = default;
    qvSharedMeshData(const qvSharedMeshData& other) : qvRCData(other) {}
    qvSharedMeshData& operator=(const qvSharedMeshData&) = delete;

    // The key it is listed under; empty while it is not listed.
    const std::string& getShareKey() const { return m_strKey; }
    // True when a change must go to a copy: some other mesh holds it too,
    // or a later load may take it from the table.
    bool isShared() const { return getRefCount() > 1 || !m_strKey.empty(); }

protected:
    ~qvSharedMeshData() override;

private:
    friend class qvMeshFileShare;
    std::string m_strKey;
};

// The process-wide table of shared mesh content, by key. The table itself
// exists only while it lists something, so nothing of it is left once the
// last mesh has gone.
class qvMeshFileShare
{
public:
    // The key of a file's content as it is on disk now: its resolved path,
    // size and modification time. Empty when the file cannot be examined
    // (it is then read and not shared).
    static std::string fileKey(const std::string& file);
    // The key of the content listed under key after m transformed it.
    static std::string transformKey(const std::string& key, const qvMatrix4f& m);

    // The content listed under key, or null; a kind that differs from T
    // (another reader's key, which cannot happen with the readers' own
    // prefixes) answers null too.
    template <class T> static T* find(const std::string& key) { return dynamic_cast<T*>(findData(key)); }
    // Lists data under key, unless key is empty, data is already listed or
    // another content holds the key.
    static void add(const std::string& key, qvSharedMeshData* data);
    // The number of listed contents.
    static unsigned getNumberOfEntries();

private:
    friend class qvSharedMeshData;
    static qvSharedMeshData* findData(const std::string& key);
    static void remove(qvSharedMeshData* data);
};

#endif
