#ifndef QVSCENEMANAGER_H
#define QVSCENEMANAGER_H

#include "container/qvdclist.h"

class qvSceneRoot;

namespace Loki
{
template <class T> struct CreateUsingNew;
}

// The process-wide list of scenes with one active scene, which only the host
// reads. The manager is the only maker of scene roots and owns those it lists:
// destroyScene deletes a root outright. Reached through
// qvSgSingletons::getSceneManager; it lives until the library is unloaded.
class qvSceneManager
{
public:
    // Appends a new root in creation order without making it active.
    qvSceneRoot* createNewScene();
    // Unlists and deletes root (listed or not); when it was active, the last
    // root left becomes active, or none. Null is ignored.
    void destroyScene(qvSceneRoot* root);

    unsigned getSceneCount() const { return m_Scenes.getNumberOfElements(); }
    // The root at index, or null when the index is not below the count.
    qvSceneRoot* getScene(unsigned index) const;

    qvSceneRoot* getActiveScene() const { return m_pActiveScene; }
    // While a scene is active only a listed root can replace it; while none
    // is, any root becomes active. Null is ignored.
    void setActiveScene(qvSceneRoot* root);

    // Leaves no scene active and forgets every root without deleting it.
    void clearScenes();

private:
    // Only the singleton holder makes and destroys the manager.
    friend struct Loki::CreateUsingNew<qvSceneManager>;

    qvSceneManager();
    virtual ~qvSceneManager();

    qvSceneManager(const qvSceneManager&) = delete;
    qvSceneManager& operator=(const qvSceneManager&) = delete;

    qvSceneRoot* m_pActiveScene;
    qvDCList<qvSceneRoot*> m_Scenes;
};

namespace qvSgSingletons
{
// The scene manager, created on first use.
qvSceneManager& getSceneManager();
}

#endif
