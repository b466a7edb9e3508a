#ifndef QVMESHFILESHARE_H
#define QVMESHFILESHARE_H

#include "base/qvfilereason.h"
#include "io/qvbytereader.h"

#include "qvrcdata.h"
#include "qvrcptr.h"

#include <stdexcept>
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
    // The listed content this one was transformed from, kept as long as
    // this one lives: models scale their meshes as they are made ready, and
    // a further model of the file must find the file's content listed, or
    // it reads and decodes the whole file again only to give it back for
    // the scaled content that is listed already.
    qvRCPtr<qvSharedMeshData> m_pSource;
};

// The process-wide table of shared mesh content, by key, and the steps of
// a load and of a transform that go through it, which the MD2 and MD3
// meshes share. The table itself exists only while it lists something, so
// nothing of it is left once the last mesh has gone.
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

    // The content of the file as it is on disk now: the listed content when
    // another mesh read the file already, else what decode(reader, content)
    // makes of the file's bytes in a new T, listed for further loads when
    // the file did not change while it was read. A file that cannot be
    // opened throws std::runtime_error(cannotOpen + file + ": " + the
    // system's reason); the std::runtime_error that decode throws passes on
    // with " in " and the file after its text, so that the host learns
    // which of a model's files is at fault. Nothing is listed then.
    template <class T, class Decode>
    static qvRCPtr<T> load(const char* file, Decode&& decode, const std::string& cannotOpen)
    {
        const std::string key = fileKey(file);
        if (T* pShared = find<T>(key))
            return qvRCPtr<T>(pShared);
        qvByteReader reader;
        if (!reader.loadFile(file))
            throw std::runtime_error(cannotOpen + file + ": " + qvSystemReason(reader.getLoadError()));
        qvRCPtr<T> content(new T);
        try
        {
            decode(reader, *content);
        }
        catch (const std::runtime_error& error)
        {
            throw std::runtime_error(error.what() + std::string(" in ") + file);
        }
        // A file that changed while it was read is not listed under the key
        // taken before.
        if (fileKey(file) == key)
            add(key, content.get());
        return content;
    }

    // The content after m transformed data: the listed content of data's
    // file transformed alike, else the new T that make() returns, listed
    // under that key when data is listed; a listed result keeps data, and
    // so its listing, while it lives.
    template <class T, class Make> static qvRCPtr<T> transformed(T& data, const qvMatrix4f& m, Make&& make)
    {
        const std::string key = transformKey(data.getShareKey(), m);
        if (T* pShared = find<T>(key))
            return qvRCPtr<T>(pShared);
        qvRCPtr<T> result(make());
        add(key, result.get());
        if (!result->getShareKey().empty())
            result->m_pSource.reset(&data);
        return result;
    }

private:
    friend class qvSharedMeshData;
    static qvSharedMeshData* findData(const std::string& key);
    static void remove(qvSharedMeshData* data);
};

#endif
