#ifndef QVSCENESAVER_H
#define QVSCENESAVER_H

#include <string>

class qvSceneRoot;

// Interface of the writers of whole scene files, registered with the scene
// storage by file ending. A saver that may be re-entered marks itself in use
// while `save` runs (with a qvFlagScope on m_bInUse); the storage then
// serves a nested request with a fresh instance from `reInstance`.
class qvSceneSaver
{
public:
    qvSceneSaver();
    qvSceneSaver(const qvSceneSaver& other);
    qvSceneSaver& operator=(const qvSceneSaver& other);
    virtual ~qvSceneSaver();

    virtual bool save(qvSceneRoot* pScene, const std::string& fileName) = 0;
    // A freshly constructed saver of the same class, owned by the caller.
    virtual qvSceneSaver* reInstance() = 0;

    bool isInUse() const { return m_bInUse; }

protected:
    bool m_bInUse;
};

#endif
