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
    if (!getPartFiles(fileName, parts))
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
    // The part files lie beside the file where the locator finds it (a
    // scene names its models relative to itself); a file it does not find
    // keeps the name it was given, so that a scene saved again names it.
    std::string file = fileName;
    qvBKSingletons::getFileLocator().locateFile(fileName, file);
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
    if (pModel->getKind() == 3)
        loadPartSkins(skins, file, pModel);
    else
        loadMeshSkins(skins, file, pModel);
    if (pModel->getNumberOfSkins() == 0)
        throw std::runtime_error(std::string(kSkinPrefix) + "no skin was added");
}

void qvMD3Loader::loadMeshSkins(const qvDCList<std::string>& skins, const std::string& file, qvMD3Model* pModel)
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
            // Nothing is decoded for a skin that lacks an image.
            if (!qvMeshSkin::hasAllImages({located}))
                throw std::runtime_error(std::string(kSkinPrefix) + "skin images not accessible : " + located);
            qvMeshSkin skin;
            skin.load(located);
            skin.setName(located);
            pModel->addSkin(skin);
        }
    }
    catch (const std::exception&)
    {
        // The author gets a template of the surfaces to fill in.
        const std::string dump = stem + ".dump";
        if (const qvMD3GeoMesh* pMesh = pModel->getMeshRoot())
            pMesh->dumpSurfaceNames(dump.c_str());
        qvShowHostMessage("Load skin",
                          "Couldn't open .skin file for item " + pModel->getName() + ",\nDumping mesh info in " + dump,
                          qvSGInterface::QV_MSG_ERROR);
    }
}

void qvMD3Loader::loadPartSkins(const qvDCList<std::string>& skins, const std::string& file, qvMD3Model* pModel)
{
    const std::string directory = directoryOf(file);
    const bool searched = skins.isEmpty();
    qvDCList<std::string> candidates;
    if (searched)
        qvFileLocator::findFilesInPath(directory, "skin", qvFileLocator::QV_FM_ARCHIVE, candidates);
    for (const qvDCListNode<std::string>* pNode = skins.getHead(); pNode; pNode = pNode->getNext())
        candidates.pushBack(pNode->m_Value);
    if (candidates.isEmpty())
        throw std::runtime_error("Couldn't load .skin files in the specified path: \n" + file);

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
        // A candidate that lacks a file or an image is dropped before any of
        // its images is decoded, or every further model of the player would
        // decode, upload and give back the images it has.
        if (!qvMeshSkin::hasAllImages(partSkins))
            continue;
        qvMeshSkin skin(stem);
        try
        {
            for (const std::string& partSkin : partSkins)
                skin.load(partSkin);
        }
        catch (const std::exception&)
        {
            skin.releaseTextures();
            continue;
        }
        pModel->addSkin(skin);
    }
}
