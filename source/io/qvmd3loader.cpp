#include "io/qvmd3loader.h"

#include "base/qvtextlines.h"
#include "components/qvmd3geomesh.h"
#include "components/qvmeshskin.h"
#include "io/qvbytereader.h"
#include "io/qvscenestorage.h"
#include "scene/qvhostmessage.h"
#include "scene/qvmd3model.h"
#include "scene/qvsginterface.h"

#include "qvfilelocator.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace
{
const char* const kSkinPrefix = "Load skin : ";
// The files of a three-part model, in part order.
const char* const kPartFiles[] = {"lower.md3", "upper.md3", "head.md3"};
const char* const kPartSkinPrefixes[] = {"lower_", "upper_", "head_"};
const char* const kAnimationFile = "animation.cfg";

// The name after its last '\' or '/'; a ',' belongs to the name, as it does
// in a skin file's own.
std::string baseName(const std::string& name)
{
    const std::size_t at = name.find_last_of("\\/");
    return at == std::string::npos ? name : name.substr(at + 1);
}

std::string directoryOf(const std::string& file)
{
    std::string directory;
    qvFileLocator::getPath(file, directory);
    return directory;
}

// Where the file locator finds the file (a scene names its models relative
// to itself); a name it does not find stays as given, so that a scene saved
// again names it.
std::string locatedFile(const std::string& name)
{
    std::string file = name;
    qvBKSingletons::getFileLocator().locateFile(name, file);
    return file;
}

// The existing plain file a name denotes, matched without regard to case
// where it is not found as written; empty for none.
std::string existingFile(const std::string& name)
{
    const std::string found = qvFileLocator::resolveCase(name);
    std::error_code error;
    return !found.empty() && std::filesystem::is_regular_file(found, error) ? found : std::string();
}
}

qvMD3Loader::qvMD3Loader()
{
}

qvMD3Loader::~qvMD3Loader()
{
}

bool qvMD3Loader::getPartFiles(const std::string& fileName, std::vector<std::string>& parts)
{
    parts.clear();
    if (fileName.empty())
        return false;
    const std::string directory = directoryOf(fileName);
    qvBKSingletons::getFileLocator().addFilePath(directory);
    for (const char* part : kPartFiles)
    {
        const std::string file = existingFile(directory + part);
        if (file.empty())
            break;
        parts.push_back(file);
    }
    if (parts.size() != sizeof(kPartFiles) / sizeof(kPartFiles[0]))
        parts.assign(1, fileName);
    return true;
}

bool qvMD3Loader::isReadable(const std::string& fileName)
{
    std::vector<std::string> parts;
    if (!getPartFiles(locatedFile(fileName), parts))
        return false;
    const unsigned headerSize = qvMD3GeoMesh::getHeaderSize();
    for (const std::string& part : parts)
    {
        qvByteReader header;
        if (!header.loadFile(part, headerSize) || !qvMD3GeoMesh::checkHeader(header.data(), unsigned(header.size())))
            return false;
    }
    return true;
}

bool qvMD3Loader::loadModel(qvModel* pModel, const std::string& fileName, const qvDCList<std::string>& skins)
{
    qvMD3Model* pMD3Model = dynamic_cast<qvMD3Model*>(pModel);
    if (!pMD3Model)
        return false;
    // The part files lie beside the file where the locator finds it.
    const std::string file = locatedFile(fileName);
    std::vector<std::string> parts;
    if (!getPartFiles(file, parts))
        return false;
    const int kind = int(parts.size());
    for (int i = 0; i < kind; ++i)
        pMD3Model->addMeshFileName(kind == 1 ? unsigned(QV_MD3_HEAD) : unsigned(i), parts[size_t(i)]);

    // Read aside: the model takes the meshes only when all of them are read.
    std::unique_ptr<qvMD3GeoMesh[]> meshes(new qvMD3GeoMesh[size_t(kind)]);
    try
    {
        for (int i = 0; i < kind; ++i)
        {
            meshes[size_t(i)].setPart(kind == 1 ? unsigned(QV_MD3_HEAD) : unsigned(i));
            meshes[size_t(i)].load(parts[size_t(i)].c_str());
        }
    }
    catch (const std::exception& error)
    {
        qvShowHostMessage("Loader error", error.what(), qvSGInterface::QV_MSG_ERROR);
        return false;
    }
    if (kind == 3)
    {
        meshes[QV_MD3_LOWER].linkTag("tag_torso", &meshes[QV_MD3_UPPER]);
        meshes[QV_MD3_UPPER].linkTag("tag_head", &meshes[QV_MD3_HEAD]);
    }
    pMD3Model->setMeshes(std::move(meshes), kind);

    std::string warning;
    gatherWarning(warning, [&] { loadSkins(skins, file, pMD3Model); });
    gatherWarning(warning, [&] { loadAnimation(pMD3Model, directoryOf(file) + kAnimationFile); });
    showWarning(warning);
    return true;
}

qvModel* qvMD3Loader::loadModel(const std::string& fileName, const qvDCList<std::string>& skins)
{
    return fillNewModel(new qvMD3Model(BOUNDINGSPHERE, PASSIVE), fileName, skins);
}

void qvMD3Loader::loadSkins(const qvDCList<std::string>& skins, const std::string& file, qvMD3Model* pModel)
{
    if (!pModel)
        throw std::runtime_error(std::string(kSkinPrefix) + "invalid model pointer");
    std::vector<std::string> failures;
    if (pModel->getKind() == 3)
        loadPartSkins(skins, file, pModel, failures);
    else
        loadMeshSkins(skins, file, pModel, failures);
    if (pModel->getNumberOfSkins() == 0)
        failures.push_back(std::string(kSkinPrefix) + "no skin was added");
    std::string warning;
    for (const std::string& failure : failures)
        addWarning(warning, failure);
    if (!warning.empty())
        throw std::runtime_error(warning);
}

void qvMD3Loader::loadMeshSkins(const qvDCList<std::string>& skins, const std::string& file, qvMD3Model* pModel,
                                std::vector<std::string>& failures)
{
    // Side files are named after the mesh file itself, whatever dots its
    // directories hold.
    const std::string stem = qvSceneStorage::getFileStem(file);
    qvDCList<std::string> names;
    if (skins.isEmpty())
        names.pushBack(stem + ".skin");
    for (const qvDCListNode<std::string>* pNode = skins.getHead(); pNode; pNode = pNode->getNext())
        names.pushBack(pNode->m_Value);
    try
    {
        for (const qvDCListNode<std::string>* pNode = names.getHead(); pNode; pNode = pNode->getNext())
        {
            std::string located;
            if (!qvBKSingletons::getFileLocator().locateFile(pNode->m_Value, located))
                throw std::runtime_error(std::string(kSkinPrefix) + "skin file not accessables : " + pNode->m_Value);
            qvMeshSkin skin;
            skin.load(located, failures);
            skin.setName(located);
            pModel->addSkin(skin);
        }
    }
    catch (const std::exception& error)
    {
        // The author gets a template of the mesh's surfaces where the skin
        // file belongs, to fill in as that file. A model read by the loader
        // has no name of its own yet: its file names the item.
        const std::string dump = stem + ".dump";
        const std::string item = pModel->getName().empty() ? file : pModel->getName();
        const std::string cannotOpen =
            "Couldn't open .skin file for item " + item + " (" + error.what() + "), ";
        try
        {
            if (const qvMD3GeoMesh* pMesh = pModel->getMeshRoot())
                pMesh->dumpSurfaceNames(dump.c_str());
        }
        catch (const std::exception& dumpError)
        {
            // A folder that cannot be written to (an installed asset) costs
            // the template only: the host is warned with the rest.
            failures.push_back(cannotOpen + "no mesh info dumped (" + dumpError.what() + ")");
            return;
        }
        qvShowHostMessage("Load skin", cannotOpen + "Dumping mesh info in " + dump, qvSGInterface::QV_MSG_ERROR);
    }
}

void qvMD3Loader::loadPartSkins(const qvDCList<std::string>& skins, const std::string& file, qvMD3Model* pModel,
                                std::vector<std::string>& failures)
{
    const std::string directory = directoryOf(file);
    const bool searched = skins.isEmpty();
    qvDCList<std::string> candidates;
    if (searched)
        qvFileLocator::findFilesInPath(directory, "skin", qvFileLocator::QV_FM_ARCHIVE, candidates);
    for (const qvDCListNode<std::string>* pNode = skins.getHead(); pNode; pNode = pNode->getNext())
        candidates.pushBack(pNode->m_Value);
    if (candidates.isEmpty())
        throw std::runtime_error("Couldn't load .skin files in the specified path: " + file);

    const std::string head = kPartSkinPrefixes[QV_MD3_HEAD];
    for (const qvDCListNode<std::string>* pNode = candidates.getHead(); pNode; pNode = pNode->getNext())
    {
        // A given name is looked up; one found beside the mesh is there
        // already (looking it up would search the working directory first).
        std::string located = directory + pNode->m_Value;
        if (!searched)
            qvBKSingletons::getFileLocator().locateFile(pNode->m_Value, located);
        // The name the three files share: what follows "head_" in a file
        // found beside the mesh, a given name as it stands. It names the
        // skin, so that a scene saved with it finds the three files again.
        std::string stem = baseName(located);
        if (searched)
        {
            if (!qvStartsWith(stem, head.c_str()))
                continue;
            stem.erase(0, head.size());
        }
        std::vector<std::string> partSkins;
        for (const char* prefix : kPartSkinPrefixes)
            partSkins.push_back(directory + prefix + stem);
        // A candidate that lacks one of its files is dropped before any of
        // its images is decoded, or every further model of the player would
        // decode, upload and give back the images it has. A skin whose three
        // files are read keeps every surface whose image loads; the images
        // that do not are named in the warning.
        if (!qvMeshSkin::canBeRead(partSkins))
            continue;
        qvMeshSkin skin(stem);
        std::vector<std::string> missing;
        try
        {
            for (const std::string& partSkin : partSkins)
                skin.load(partSkin, missing);
        }
        catch (const std::exception&)
        {
            skin.releaseTextures();
            continue;
        }
        failures.insert(failures.end(), missing.begin(), missing.end());
        pModel->addSkin(skin);
    }
}
