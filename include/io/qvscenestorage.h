#ifndef QVSCENESTORAGE_H
#define QVSCENESTORAGE_H

#include <map>
#include <string>

class qvModel;
class qvModelLoader;
class qvNode;
class qvSceneLoader;
class qvSceneRoot;
class qvSceneSaver;
template <class T> class qvDCList;
namespace Loki
{
template <class T> struct CreateUsingNew;
}

// The one place through which scene and model files are read and written.
// It keeps model loaders, scene loaders and scene savers keyed by the
// lower-cased file ending and picks one by the text after the last '.' of a
// file name. The storage owns every object registered with it and deletes it
// when it is replaced or when the storage goes (at library unload). Each
// load of a scene or model is one scope of the file locator's directory
// listings: names that do not match their files' case (missing ones among
// them) read each directory once a load. The only instance is reached
// through qvSgSingletons::getSceneStorage.
class qvSceneStorage
{
public:
    // Register an object under the lower-cased ending, taking ownership. An
    // object already registered under that ending is replaced and deleted.
    void addModelLoader(const std::string& ending, qvModelLoader* pLoader);
    void addSceneLoader(const std::string& ending, qvSceneLoader* pLoader);
    void addSceneSaver(const std::string& ending, qvSceneSaver* pSaver);

    // The scene loader for the ending answers, else the model loader; false
    // when neither is registered.
    bool isReadable(const std::string& fileName);
    // A new scene, or null when no loader is registered for the ending.
    qvSceneRoot* loadScene(const std::string& fileName);
    // The file's world content as a group, or null without a loader.
    qvNode* attachScene(const std::string& fileName);
    // A new model read by the model loader of the ending; null without one.
    qvModel* loadModel(const std::string& fileName, const qvDCList<std::string>& skins);
    // Fills the given model; false without a loader for the ending.
    bool loadModel(qvModel* pModel, const std::string& fileName, const qvDCList<std::string>& skins);
    // Saves with the saver of the ending, else with the ASCII scene saver
    // (key "qsa"); false when neither is registered.
    bool saveScene(qvSceneRoot* pScene, const std::string& fileName);

    // The text after the last '.' of the whole name (the whole name when it
    // has none), lower-cased: the key a file is looked up under.
    static std::string getFileEnding(const std::string& fileName);
    // The name without its ending, from which the side files of a scene
    // (entity network, network shapes) are named: cut at the last '.' of the
    // file name itself, never at one in a directory; the whole name when the
    // file name has no '.'.
    static std::string getFileStem(const std::string& fileName);
    // ASCII letters lower-cased, other bytes kept.
    static std::string toLowerCase(const std::string& text);

    qvSceneStorage(const qvSceneStorage&) = delete;
    qvSceneStorage& operator=(const qvSceneStorage&) = delete;

private:
    friend struct Loki::CreateUsingNew<qvSceneStorage>;

    qvSceneStorage();
    virtual ~qvSceneStorage();

    // True while the object is still registered under some key of any map.
    bool isRegistered(const void* pObject) const;
    template <class T> void replaceEntry(std::map<std::string, T*>& registry, const std::string& ending, T* pObject);
    template <class T> void emptyRegistry(std::map<std::string, T*>& registry);

    std::map<std::string, qvModelLoader*> m_modelLoaders;
    std::map<std::string, qvSceneLoader*> m_sceneLoaders;
    std::map<std::string, qvSceneSaver*> m_sceneSavers;
};

namespace qvSgSingletons
{
// The scene storage, created on the first call (start-up makes it) and
// destroyed at library unload in reverse order of creation with the other
// singletons.
qvSceneStorage& getSceneStorage();
}

#endif
