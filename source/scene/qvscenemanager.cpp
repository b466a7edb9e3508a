/*
 * Keeps the list of scene roots behind a Loki singleton and tracks which root is active.
 * createNewScene appends new roots and destroyScene deletes them. When the active root is
 * destroyed, the active role moves to the last remaining root.
 */
#include "scene/qvscenemanager.h"

#include "scene/qvsceneroot.h"

#include <loki/Singleton.h>

namespace
{
typedef Loki::SingletonHolder<qvSceneManager> SceneManagerHolder;

// A linear walk of the list that compares pointers only.
bool isListed(const qvDCList<qvSceneRoot*>& scenes, const qvSceneRoot* root)
{
    for (const qvDCListNode<qvSceneRoot*>* pNode = scenes.getHead(); pNode; pNode = pNode->getNext())
        if (pNode->m_Value == root)
            return true;
    return false;
}
}

qvSceneManager& qvSgSingletons::getSceneManager()
{
    return SceneManagerHolder::Instance();
}

qvSceneManager::qvSceneManager()
    : m_pActiveScene(nullptr)
{
}

qvSceneManager::~qvSceneManager()
{
    clearScenes();
}

qvSceneRoot* qvSceneManager::createNewScene()
{
    qvSceneRoot* root = new qvSceneRoot;
    m_Scenes.pushBack(root);
    return root;
}

void qvSceneManager::destroyScene(qvSceneRoot* root)
{
    if (!root)
        return;
    // The root is removed before the active check, so getLast cannot hand back the root being
    // destroyed.
    m_Scenes.remove(root);
    if (root == m_pActiveScene)
    {
        m_pActiveScene = nullptr;
        if (!m_Scenes.isEmpty())
            setActiveScene(m_Scenes.getLast());
    }
    delete root;
}

qvSceneRoot* qvSceneManager::getScene(unsigned index) const
{
    if (index >= m_Scenes.getNumberOfElements())
        return nullptr;
    return m_Scenes[index];
}

void qvSceneManager::setActiveScene(qvSceneRoot* root)
{
    if (!root)
        return;
    // Membership is checked only while a scene is active; with none active, any non-null root is
    // accepted, listed or not.
    if (m_pActiveScene && !isListed(m_Scenes, root))
        return;
    m_pActiveScene = root;
}

void qvSceneManager::clearScenes()
{
    // The active pointer is dropped first, so it never refers into a list that has been emptied.
    m_pActiveScene = nullptr;
    m_Scenes.clear();
}
