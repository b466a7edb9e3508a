#ifndef QVSCENELOADER_H
#define QVSCENELOADER_H

#include <string>

class qvSceneRoot;
class qvNode;

// Interface of the readers of whole scene files, registered with the scene
// storage by file ending. A loader marks itself in use while `load` or
// `attach` runs (with a qvFlagScope on m_bInUse); the storage then serves a
// nested request with a fresh instance from `reInstance`.
class qvSceneLoader
{
public:
    qvSceneLoader();
    qvSceneLoader(const qvSceneLoader& other);
    qvSceneLoader& operator=(const qvSceneLoader& other);
    virtual ~qvSceneLoader();

    // A new scene read from the file; the caller owns it. Null on failure.
    virtual qvSceneRoot* load(const std::string& fileName) = 0;
    // The file's world content as a group, without a scene root.
    virtual qvNode* attach(const std::string& fileName) = 0;
    virtual bool isReadable(const std::string& fileName) = 0;
    // A freshly constructed loader of the same class, owned by the caller.
    virtual qvSceneLoader* reInstance() = 0;

    bool isInUse() const { return m_bInUse; }

protected:
    bool m_bInUse;
};

#endif
