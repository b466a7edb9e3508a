#include "io/qvscenestorage.h"

#include "io/qvmodelloader.h"
#include "io/qvsceneloader.h"
#include "io/qvscenesaver.h"

#include "qvfilelocator.h"
#include "qvglstatescope.h"

#include <loki/Singleton.h>
#include <loki/SmallObj.h>

#include <memory>

namespace
{
typedef Loki::SingletonHolder<qvSceneStorage> SceneStorageHolder;

const char* const kAsciiSceneKey = "qsa";

// The registered loader, or a fresh instance of it while it is busy further
// up the call stack; the fresh one is owned by `fresh` and goes with it, on
// every exit.
template <class T> T* pickInstance(T* pRegistered, std::unique_ptr<T>& fresh)
{
    if (!pRegistered->isInUse())
        return pRegistered;
    fresh.reset(pRegistered->reInstance());
    return fresh.get();
}

// The same object registered through different interfaces compares equal
// only by the address of its most derived part.
template <class T> const void* identity(const T* p) { return dynamic_cast<const void*>(p); }
}

namespace qvSgSingletons
{
qvSceneStorage& getSceneStorage()
{
    return SceneStorageHolder::Instance();
}
}

qvSceneStorage::qvSceneStorage()
{
    // The loaders' object factories keep their creators in Loki's
    // small-object allocator, itself a singleton. Singletons go at exit in
    // the reverse order of their creation, so the allocator is made first
    // whenever the storage comes before any factory, lest it go before the
    // loaders that still hold creators in it.
    Loki::SmallValueObject<>::ObjAllocatorSingleton::Instance();
}

qvSceneStorage::~qvSceneStorage()
{
    emptyRegistry(m_modelLoaders);
    emptyRegistry(m_sceneLoaders);
    emptyRegistry(m_sceneSavers);
}

std::string qvSceneStorage::toLowerCase(const std::string& text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

std::string qvSceneStorage::getFileEnding(const std::string& fileName)
{
    const std::string::size_type dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return toLowerCase(fileName);
    return toLowerCase(fileName.substr(dot + 1));
}

std::string qvSceneStorage::getFileStem(const std::string& fileName)
{
    const std::string::size_type dot = fileName.rfind('.');
    const std::string::size_type slash = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return fileName;
    return fileName.substr(0, dot);
}

bool qvSceneStorage::isRegistered(const void* pObject) const
{
    for (const auto& entry : m_modelLoaders)
        if (identity(entry.second) == pObject)
            return true;
    for (const auto& entry : m_sceneLoaders)
        if (identity(entry.second) == pObject)
            return true;
    for (const auto& entry : m_sceneSavers)
        if (identity(entry.second) == pObject)
            return true;
    return false;
}

template <class T>
void qvSceneStorage::replaceEntry(std::map<std::string, T*>& registry, const std::string& ending, T* pObject)
{
    T*& slot = registry[toLowerCase(ending)];
    T* pOld = slot;
    slot = pObject;
    // Start-up after a shut-down registers every reader again: the one it
    // replaces is ours and must go, unless it is still registered elsewhere.
    if (pOld && pOld != pObject && !isRegistered(identity(pOld)))
        delete pOld;
}

template <class T> void qvSceneStorage::emptyRegistry(std::map<std::string, T*>& registry)
{
    while (!registry.empty())
    {
        auto first = registry.begin();
        T* pObject = first->second;
        registry.erase(first);
        // An object registered under several keys is deleted with its last key.
        if (pObject && !isRegistered(identity(pObject)))
            delete pObject;
    }
}

void qvSceneStorage::addModelLoader(const std::string& ending, qvModelLoader* pLoader)
{
    replaceEntry(m_modelLoaders, ending, pLoader);
}

void qvSceneStorage::addSceneLoader(const std::string& ending, qvSceneLoader* pLoader)
{
    replaceEntry(m_sceneLoaders, ending, pLoader);
}

void qvSceneStorage::addSceneSaver(const std::string& ending, qvSceneSaver* pSaver)
{
    replaceEntry(m_sceneSavers, ending, pSaver);
}

bool qvSceneStorage::isReadable(const std::string& fileName)
{
    const std::string ending = getFileEnding(fileName);
    auto scene = m_sceneLoaders.find(ending);
    if (scene != m_sceneLoaders.end() && scene->second)
        return scene->second->isReadable(fileName);
    auto model = m_modelLoaders.find(ending);
    if (model != m_modelLoaders.end() && model->second)
        return model->second->isReadable(fileName);
    return false;
}

qvSceneRoot* qvSceneStorage::loadScene(const std::string& fileName)
{
    auto found = m_sceneLoaders.find(getFileEnding(fileName));
    if (found == m_sceneLoaders.end() || !found->second)
        return nullptr;
    std::unique_ptr<qvSceneLoader> fresh;
    qvSceneLoader* pLoader = pickInstance(found->second, fresh);
    qvFileLocator::ListingScope listings;
    // Readers upload textures and bind them to texture properties: the
    // host's context is left as it was found, whatever they did to it.
    const qvGL::StateScope glState;
    return pLoader ? pLoader->load(fileName) : nullptr;
}

qvNode* qvSceneStorage::attachScene(const std::string& fileName)
{
    auto found = m_sceneLoaders.find(getFileEnding(fileName));
    if (found == m_sceneLoaders.end() || !found->second)
        return nullptr;
    std::unique_ptr<qvSceneLoader> fresh;
    qvSceneLoader* pLoader = pickInstance(found->second, fresh);
    qvFileLocator::ListingScope listings;
    const qvGL::StateScope glState;
    return pLoader ? pLoader->attach(fileName) : nullptr;
}

qvModel* qvSceneStorage::loadModel(const std::string& fileName, const qvDCList<std::string>& skins)
{
    auto found = m_modelLoaders.find(getFileEnding(fileName));
    if (found == m_modelLoaders.end() || !found->second)
        return nullptr;
    qvFileLocator::ListingScope listings;
    const qvGL::StateScope glState;
    return found->second->loadModel(fileName, skins);
}

bool qvSceneStorage::loadModel(qvModel* pModel, const std::string& fileName, const qvDCList<std::string>& skins)
{
    auto found = m_modelLoaders.find(getFileEnding(fileName));
    if (found == m_modelLoaders.end() || !found->second)
        return false;
    qvFileLocator::ListingScope listings;
    const qvGL::StateScope glState;
    return found->second->loadModel(pModel, fileName, skins);
}

bool qvSceneStorage::saveScene(qvSceneRoot* pScene, const std::string& fileName)
{
    auto found = m_sceneSavers.find(getFileEnding(fileName));
    if (found == m_sceneSavers.end() || !found->second)
        found = m_sceneSavers.find(kAsciiSceneKey);
    if (found == m_sceneSavers.end() || !found->second)
        return false;
    std::unique_ptr<qvSceneSaver> fresh;
    qvSceneSaver* pSaver = pickInstance(found->second, fresh);
    if (!pSaver)
        return false;
    const qvGL::StateScope glState;
    return pSaver->save(pScene, fileName);
}
