/*
 * Saves a scene as one binary file. It collects every object in the scene and writes a file header
 * and a scene header. It then writes one chunk per object, category by category in kChunkOrder,
 * sorted by object identifier within each category. Each chunk is a header whose payload size is
 * filled in afterwards, followed by the name, the assembly ID and the fields that the kind's
 * registered writer appends. The writers below append their fields in a fixed order and refer to
 * other objects by identifier. The scene file and, when there is an entity network, the network
 * files are written through one qvSaveTransaction; if the save fails, the scene's earlier file
 * names are put back.
 */
#include "io/qvqsbsaver.h"

#include "base/qvassert.h"
#include "entitynet/qventitynet.h"
#include "entitynet/qventitynetnames.h"
#include "entitynet/qventitynetsaver.h"
#include "io/qvbytewriter.h"
#include "io/qvqsbformat.h"
#include "io/qvsavetransaction.h"
#include "io/qvscenefilenames.h"
#include "io/qvscenestorage.h"
#include "io/qvunkeptbonelinks.h"
#include "io/qvxmlsaverutils.h"
#include "physics/qvcollisionproperty.h"
#include "render/qvrenderstate.h"
#include "render/qvtextureimage.h"
#include "scene/qv3dfontshape.h"
#include "scene/qvblendingrenderproperty.h"
#include "scene/qvcamera.h"
#include "scene/qvcube.h"
#include "scene/qvcustomshape.h"
#include "scene/qvdirectionallight.h"
#include "scene/qvdrawitem.h"
#include "scene/qvfogrenderproperty.h"
#include "scene/qvgeometry.h"
#include "scene/qvgroup.h"
#include "scene/qvhierarchy.h"
#include "scene/qvkindregistry.h"
#include "scene/qvlight.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvmodel.h"
#include "scene/qvplane.h"
#include "scene/qvpointlight.h"
#include "scene/qvpointspritesparticles.h"
#include "scene/qvprimitive.h"
#include "scene/qvquadricshape.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvsceneroot.h"
#include "scene/qvshape.h"
#include "scene/qvsphere.h"
#include "scene/qvspotlight.h"
#include "scene/qvswitch.h"
#include "scene/qvterrain.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtransform.h"
#include "scene/qvtube.h"
#include "scene/qvvertexcontainer.h"
#include "treewalker/qvobjectcollecttreewalker.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

using namespace qvQSBFormat;

namespace
{
// A draw item's collision property as its record holds it.
Collision collisionOf(const qvCollisionProperty* pProperty)
{
    Collision record;
    record.positioning.position = pProperty->getPosition();
    record.positioning.pivot = pProperty->getPivot();
    // Detection type and state are stored as 16-bit codes cast from their enums, so the reader
    // must cast them back to the same enums.
    record.type = static_cast<uint16_t>(pProperty->getDetectionType());
    record.state = static_cast<uint16_t>(pProperty->getDetectionState());
    record.enabled = pProperty->isDetectionEnable();
    return record;
}

// Copies the same position and pivot that collisionOf copies. The camera and light writers pass
// themselves here as positioning properties.
Positioning positioningOf(const qvPositioningProperty* pProperty)
{
    Positioning record;
    record.position = pProperty->getPosition();
    record.pivot = pProperty->getPivot();
    return record;
}

// The names and network of a scene as they were before a save, put back
// when the save fails.
struct SavedNames
{
    // The copies must be taken before save renames the scene, which is why save builds this object
    // before it changes the file name.
    explicit SavedNames(qvSceneRoot* pScene)
        : sceneFile(pScene->getFileName()),
          networkFile(pScene->getEntityNet().getNetFileName()),
          shapeFile(pScene->getEntityNet().getShapeFileName())
    {
    }
    // All three names are put back together, even if only some of them changed, so the scene and
    // its network stay paired under the old names.
    void restore(qvSceneRoot* pScene) const
    {
        pScene->setFileName(sceneFile);
        pScene->getEntityNet().setNetFileName(networkFile);
        pScene->getEntityNet().setShapeFileName(shapeFile);
    }

    std::string sceneFile;
    std::string networkFile;
    std::string shapeFile;
};
}

// The flag is set again on every save, so its value only describes the most recent save.
qvQSBSaver::qvQSBSaver() : m_bFileNameChanged(false)
{
}

qvQSBSaver::~qvQSBSaver()
{
}

// Returns a freshly allocated saver with its own flag state; the caller owns the pointer.
qvSceneSaver* qvQSBSaver::reInstance()
{
    return new qvQSBSaver;
}

bool qvQSBSaver::save(qvSceneRoot* pScene, const std::string& sstrFileName)
{
    QV_ASSERT(pScene != NULL);
    // The assertion only fires in checked builds. Otherwise a null scene or an empty file name
    // simply fails the save before anything is written or renamed.
    if (!pScene || sstrFileName.empty())
        return false;
    const qvUnkeptBoneLinkCheck boneLinks(pScene, sstrFileName);

    // Walked before the scene changes its name: nothing below depends on it.
    qvObjectCollectTreeWalker walker;
    walker.walk(pScene);

    const SavedNames saved(pScene);
    // The side files that the network saver writes join this save: all of
    // its files take their places together, or none does.
    qvSaveTransaction transaction;
    // Records whether this save goes to a different file. That decides whether the network's side
    // files are renamed after the new scene file.
    m_bFileNameChanged = pScene->getFileName() != sstrFileName;
    if (m_bFileNameChanged)
        pScene->setFileName(sstrFileName);

    SceneHeader header;
    header.name = pScene->getName();
    header.assemblyID = pScene->getAssemblyID();
    header.cameraID = objectIDOf(pScene->getSceneCamera());
    header.worldID = objectIDOf(pScene->getWorldRoot());

    qvEntityNet& net = pScene->getEntityNet();
    std::string netFile;
    std::string shapeFile;
    // A scene with an empty network writes no side files, and its header keeps the default network
    // file field.
    if (!net.empty())
    {
        netFile = net.getNetFileName();
        shapeFile = net.getShapeFileName();
        // When the scene is saved under a new name, or the network has never had a file, both side
        // files take the new scene file's stem. Otherwise the names the network already holds are
        // reused.
        if (m_bFileNameChanged || netFile.empty())
        {
            // Named after the scene file, never after a directory.
            const std::string stem = qvSceneStorage::getFileStem(pScene->getFileName());
            netFile = stem + qvEntityNetNames::kNetworkFileEnding;
            shapeFile = stem + qvEntityNetNames::kBinaryShapeFileEnding;
        }
        // The header stores the network file relative to the scene file, so the reader resolves it
        // from the scene's location.
        header.networkFile = qvXMLSaverUtils::relativePath(pScene->getFileName(), netFile);
    }

    qvByteWriter out;
    const qvObjectCollectTreeWalker::CollectedObjects& collected = walker.getCollectedObjects();
    size_t objects = 0;
    for (const auto& category : collected)
        objects += category.second.size();
    // Reserves 256 bytes for the headers plus 128 per object as a first guess; for example, 10
    // objects reserve 1536 bytes.
    out.reserve(256 + objects * 128);
    write(out, FileHeader());
    write(out, header);
    // Each object's identifier is read once: a sort that asked the objects
    // would wait on memory at every comparison.
    std::vector<std::pair<int32_t, const qvObject*>> ordered;
    // Categories are written in kChunkOrder. A category with no collected objects is skipped, and
    // objects in a category that kChunkOrder does not list are not written.
    for (qvObjectType category : kChunkOrder)
    {
        const auto found = collected.find(category);
        if (found == collected.end())
            continue;
        // The vector is cleared rather than recreated, so the capacity built up for one category
        // is reused for the next.
        ordered.clear();
        for (const qvObject* pObject : found->second)
            ordered.emplace_back(pObject->getObjectID(), pObject);
        // Pairs sort by identifier first. Two objects with the same identifier are ordered by
        // pointer value, so they are both still written.
        std::sort(ordered.begin(), ordered.end());
        for (const auto& entry : ordered)
            writeChunk(entry.second, out, sstrFileName);
    }

    // The scene bytes are handed to the transaction first. The network is only saved if that step
    // succeeded.
    bool complete = writeFile(transaction, sstrFileName, out);
    if (complete && !net.empty())
    {
        // Written on every save, also under the name the scene had: the
        // entities may have changed since the network file was written.
        net.setShapeFileName(shapeFile);
        try
        {
            // The network saver can fail by returning false or by throwing. Both are reported to
            // the transaction under the network file's name, so that file does not take its place.
            complete = qvEntityNetSaver().save(net, netFile);
        }
        catch (const std::exception& error)
        {
            transaction.fail(netFile, error.what());
            complete = false;
        }
        if (!complete)
            transaction.fail(netFile, "the entity network could not be saved");
    }
    // commit() is placed first so that it runs even when the save has already failed; the
    // transaction therefore always settles. The result is true only if both the commit and every
    // earlier step succeeded.
    complete = transaction.commit() && complete;
    // A save that fails leaves the scene under the names it had, so that
    // the next save under the new name writes the side files again.
    if (!complete)
        saved.restore(pScene);
    return complete;
}

bool qvQSBSaver::writeFile(qvSaveTransaction& transaction, const std::string& fileName, const qvByteWriter& bytes)
{
    // Succeeds only when every byte in the buffer reaches the file. An empty buffer writes nothing
    // and counts as success.
    return transaction.writeFile(fileName, [&bytes](std::FILE* pFile) {
        return std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
    });
}

void qvQSBSaver::writeChunk(const qvObject* pObject, qvByteWriter& out, const std::string& sceneFile)
{
    // The header is written with a payload size that is patched at the end of this method, once
    // the payload length is known.
    ChunkHeader header;
    header.type = pObject->getObjectType();
    header.objectID = objectIDOf(pObject);
    write(out, header);
    // start is the offset just past the chunk header, where the payload begins.
    const size_t start = out.size();
    // A kind without payload is its header alone.
    const qvObjectKind* pKind = qvKindRegistry::find(pObject->getObjectType());
    if (pKind && pKind->writeBinary)
    {
        out.writeSizedString(pObject->getName());
        out.writeSizedString(pObject->getAssemblyID());
        pKind->writeBinary(pObject, out, sceneFile);
    }
    // start minus the header size is where the header begins, and adding kPayloadSizeOffset
    // reaches its size field. For example, a header ending at offset 140 with the payload ending
    // at 200 gets a size of 60. A kind without a writer gets a size of 0.
    out.patchUInt64(start - kChunkHeaderSize + kPayloadSizeOffset, out.size() - start);
}

void qvQSBSaver::writeNode(const qvNode* pNode, qvByteWriter& out, const std::string&)
{
    // A node's payload is only its enabled flag.
    writeFlag(out, pNode->isEnabled());
}

void qvQSBSaver::writeCamera(const qvCamera* pCamera, qvByteWriter& out, const std::string&)
{
    // The position and pivot come first, then field of view, clipping distances, yaw and pitch,
    // and the rotation mode as a 16-bit code.
    write(out, positioningOf(pCamera));
    CameraValues values;
    pCamera->getFieldOfView(values.fieldOfView);
    pCamera->getClippingPlane(values.nearDistance, values.farDistance);
    pCamera->getOrientation(values.yaw, values.pitch);
    values.rotationMode = static_cast<uint16_t>(pCamera->getRotationMode());
    write(out, values);
}

void qvQSBSaver::writeHierarchy(const qvHierarchy* pHierarchy, qvByteWriter& out, const std::string&)
{
    const qvDCList<qvNode*>& children = pHierarchy->getChildren();
    // The child count comes first so the reader knows how many child identifiers follow the
    // transform's identifier.
    out.writeUInt64(children.getNumberOfElements());
    writeObjectID(out, pHierarchy->getTransform());
    for (const auto* pEntry = children.getHead(); pEntry; pEntry = pEntry->getNext())
        writeObjectID(out, pEntry->m_Value);
}

void qvQSBSaver::writeSwitch(const qvSwitch* pSwitch, qvByteWriter& out, const std::string&)
{
    // The visible type is stored as a 16-bit code and the chosen child index as a 64-bit value.
    out.writeUInt16(static_cast<uint16_t>(pSwitch->getVisibleType()));
    out.writeUInt64(pSwitch->getVisibleChildIndex());
}

void qvQSBSaver::writeDrawItem(const qvDrawItem* pDrawItem, qvByteWriter& out, const std::string&)
{
    // A draw item's payload is its collision record: positioning, detection type and state, and
    // the enabled flag.
    write(out, collisionOf(pDrawItem));
}

void qvQSBSaver::writeShape(const qvShape* pShape, qvByteWriter& out, const std::string&)
{
    const qvRenderState& state = pShape->getRenderState();
    // A list asked for is written as one: the loader asks for it again.
    writeFlag(out, state.isCompiled() || state.isCompileRequested());
    writeFlag(out, state.isCulled());
    // The render property set is stored by identifier; its own chunk carries the contents.
    writeObjectID(out, pShape->getRenderPropertySet());
}

void qvQSBSaver::writePrimitive(const qvPrimitive* pPrimitive, qvByteWriter& out, const std::string&)
{
    unsigned s = 0;
    unsigned t = 0;
    // If the getter leaves them untouched, both tessellation counts are written as 0.
    pPrimitive->getTesselation(s, t);
    out.writeUInt32(s);
    out.writeUInt32(t);
}

void qvQSBSaver::writeCube(const qvCube* pCube, qvByteWriter& out, const std::string&)
{
    float width = 0;
    float height = 0;
    float depth = 0;
    // Writes width, height and depth, in that order, as three floats.
    pCube->getDimension(width, height, depth);
    out.writeFloat(width);
    out.writeFloat(height);
    out.writeFloat(depth);
}

void qvQSBSaver::writeSphere(const qvSphere* pSphere, qvByteWriter& out, const std::string&)
{
    out.writeFloat(pSphere->getRadius());
}

void qvQSBSaver::writePlane(const qvPlane* pPlane, qvByteWriter& out, const std::string&)
{
    qvVec3f s;
    qvVec3f t;
    pPlane->getSize(s, t);
    // Both size vectors are written one after the other, s before t.
    writeVec3(out, s);
    writeVec3(out, t);
}

void qvQSBSaver::writeTube(const qvTube* pTube, qvByteWriter& out, const std::string&)
{
    out.writeFloat(pTube->getRadius());
    const std::vector<qvVec3f>& points = pTube->getControlPoints();
    // The point count comes before the points, so a tube without control points writes its radius
    // and a count of 0.
    out.writeUInt64(points.size());
    for (const qvVec3f& point : points)
        writeVec3(out, point);
}

void qvQSBSaver::writeTerrain(const qvTerrain* pTerrain, qvByteWriter& out, const std::string&)
{
    float minimum = 0;
    float maximum = 0;
    unsigned s = 0;
    unsigned t = 0;
    pTerrain->getScaledHeight(minimum, maximum);
    pTerrain->getSize(s, t);
    out.writeFloat(minimum);
    out.writeFloat(maximum);
    out.writeUInt32(s);
    out.writeUInt32(t);
    // As the terrain holds it: not made relative to the scene file.
    out.writeSizedString(pTerrain->getTerrainMap());
}

void qvQSBSaver::write3DFontShape(const qv3DFontShape* pShape, qvByteWriter& out, const std::string&)
{
    float orientation[4];
    // All four orientation values are written together as one run of floats.
    pShape->getOrientation(orientation[0], orientation[1], orientation[2], orientation[3]);
    out.writeFloats(orientation, 4);
    std::string name;
    float width = 0;
    float height = 0;
    float depth = 0;
    int weight = 0;
    bool italic = false;
    bool underlined = false;
    // The font is written as its name, its three sizes, its weight as a 32-bit integer, then
    // italic and underline as flags, with the text last.
    pShape->getFont(name, width, height, depth, weight, italic, underlined);
    out.writeSizedString(name);
    out.writeFloat(width);
    out.writeFloat(height);
    out.writeFloat(depth);
    out.writeInt32(weight);
    writeFlag(out, italic);
    writeFlag(out, underlined);
    out.writeSizedString(pShape->getText());
}

void qvQSBSaver::writeQuadricShape(const qvQuadricShape* pShape, qvByteWriter& out, const std::string&)
{
    const qvQuadricShape::QuadricType type = pShape->getQuadricType();
    const uint16_t code = static_cast<uint16_t>(type);
    out.writeUInt16(code);
    // A quadric type that quadricDoubles gives no values for is written as its code alone.
    if (quadricDoubles(code) == 0)
        return;
    // The values of the shape's data when it is of the type, else the
    // type's defaults; data of another type keeps its subdivisions.
    const qvQuadricShape::QuadricData* pData = pShape->getQuadricData();
    std::unique_ptr<qvQuadricShape::QuadricData> pDefaults;
    const qvQuadricShape::QuadricData* pValues = pData;
    // When the shape has no data, or its data belongs to another type, a default record of the
    // current type supplies the values. pDefaults owns that record until the method returns.
    if (!pData || pData->getType() != type)
    {
        switch (type)
        {
        case qvQuadricShape::CYLINDER:
            pDefaults.reset(new qvQuadricShape::CylinderData);
            break;
        case qvQuadricShape::DISK:
            pDefaults.reset(new qvQuadricShape::DiskData);
            break;
        case qvQuadricShape::SPHERE:
            pDefaults.reset(new qvQuadricShape::SphereData);
            break;
        default:
            pDefaults.reset(new qvQuadricShape::PartialDiskData);
            break;
        }
        pValues = pDefaults.get();
    }
    QuadricValues record;
    // Slices and stacks come from the shape's own data whenever it exists, even if that data is of
    // another type, and only otherwise from the defaults.
    record.slices = (pData ? pData : pValues)->m_nSlices;
    record.stacks = (pData ? pData : pValues)->m_nStacks;
    double* v = record.values;
    switch (type)
    {
    case qvQuadricShape::CYLINDER:
    {
        // The static casts are valid because pValues is always either data whose type matches or
        // defaults built for that same type.
        const auto* p = static_cast<const qvQuadricShape::CylinderData*>(pValues);
        v[0] = p->m_dBaseRadius;
        v[1] = p->m_dTopRadius;
        v[2] = p->m_dHeight;
        break;
    }
    case qvQuadricShape::DISK:
    {
        const auto* p = static_cast<const qvQuadricShape::DiskData*>(pValues);
        v[0] = p->m_dInnerRadius;
        v[1] = p->m_dOuterRadius;
        break;
    }
    case qvQuadricShape::SPHERE:
        v[0] = static_cast<const qvQuadricShape::SphereData*>(pValues)->m_dRadius;
        break;
    // The default branch reads partial-disk values, matching the partial-disk defaults chosen
    // above for any type not named earlier.
    default:
    {
        const auto* p = static_cast<const qvQuadricShape::PartialDiskData*>(pValues);
        v[0] = p->m_dInnerRadius;
        v[1] = p->m_dOuterRadius;
        v[2] = p->m_dStartAngle;
        v[3] = p->m_dSweepAngle;
        break;
    }
    }
    // The code is passed along with the record so that the number of values written follows the
    // type, for example three for a cylinder and two for a disk.
    write(out, code, record);
}

void qvQSBSaver::writeParticles(const qvPointSpritesParticles* pParticles, qvByteWriter& out, const std::string&)
{
    // Both particle counts are narrowed to 32-bit values.
    out.writeUInt32(static_cast<uint32_t>(pParticles->getMaxParticles()));
    out.writeUInt32(static_cast<uint32_t>(pParticles->getNumToRelease()));
    out.writeFloat(pParticles->getReleaseInterval());
    out.writeFloat(pParticles->getLifeCycle());
    out.writeFloat(pParticles->getSize());
    writeVec3(out, pParticles->getColor());
    writeVec3(out, pParticles->getVelocity());
    writeVec3(out, pParticles->getGravity());
    writeVec3(out, pParticles->getWind());
    writeFlag(out, pParticles->getAirResistence());
    out.writeFloat(pParticles->getVelocityVar());
    out.writeSizedString(pParticles->getTexture());
}

void qvQSBSaver::writeCustomShape(const qvCustomShape* pShape, qvByteWriter& out, const std::string&)
{
    writeObjectID(out, pShape->getGeometry());
}

void qvQSBSaver::writeModel(const qvModel* pModel, qvByteWriter& out, const std::string& sceneFile)
{
    // Only the first mesh file: a model of several parts finds the others
    // beside it when it loads.
    const auto* pMesh = pModel->getMeshFileNames().getHead();
    // A model without mesh files writes an empty string. Otherwise the first mesh's file name is
    // written relative to the scene file.
    out.writeSizedString(pMesh ? qvSceneFileNames::relativeToScene(sceneFile, pMesh->m_Value.m_Second) : "");
    // The skin count comes first, then each skin's name relative to the scene file.
    out.writeUInt32(pModel->getNumberOfSkins());
    for (const qvDCListNode<qvMeshSkin>* pNode = pModel->getSkins().getHead(); pNode; pNode = pNode->getNext())
        out.writeSizedString(qvSceneFileNames::relativeToScene(sceneFile, pNode->m_Value.getName()));
}

void qvQSBSaver::writeLight(const qvLight* pLight, qvByteWriter& out, const std::string&)
{
    write(out, positioningOf(pLight));
    LightValues values;
    values.shapeEnabled = pLight->getEnableShape();
    float* a = values.ambient;
    float* d = values.diffuse;
    float* s = values.specular;
    // Ambient, diffuse and specular are each four floats, filled in place through the pointers
    // into the record.
    pLight->getAmbientIntensity(a[0], a[1], a[2], a[3]);
    pLight->getDiffuseIntensity(d[0], d[1], d[2], d[3]);
    pLight->getSpecularIntensity(s[0], s[1], s[2], s[3]);
    write(out, values);
}

void qvQSBSaver::writePointLight(const qvPointLight* pLight, qvByteWriter& out, const std::string&)
{
    AttenuationValues values;
    // The kind starts as NONE, so it is written as NONE if the getter does not set it.
    qvLight::qvLightAttenuation kind = qvLight::NONE;
    pLight->getLightAttenuation(values.attenuation, kind);
    values.kind = static_cast<uint16_t>(kind);
    write(out, values);
}

void qvQSBSaver::writeSpotLight(const qvSpotLight* pLight, qvByteWriter& out, const std::string&)
{
    SpotValues values;
    qvLight::qvLightAttenuation kind = qvLight::NONE;
    // Direction, cut-off angle, exponent and attenuation are gathered into one record and written
    // together.
    pLight->getDirection(values.direction[0], values.direction[1], values.direction[2]);
    values.cutOff = pLight->getCutOffAngle();
    values.exponent = pLight->getExponent();
    pLight->getLightAttenuation(values.attenuation, kind);
    values.attenuationKind = static_cast<uint16_t>(kind);
    write(out, values);
}

void qvQSBSaver::writeDirectionalLight(const qvDirectionalLight* pLight, qvByteWriter& out, const std::string&)
{
    // A directional light's payload is just its direction vector.
    writeVec3(out, pLight->getDirection());
}

void qvQSBSaver::writeBlending(const qvBlendingRenderProperty* pBlending, qvByteWriter& out, const std::string&)
{
    // The source factor is written before the destination factor, each as a 32-bit value.
    out.writeUInt32(pBlending->getSourceFactor());
    out.writeUInt32(pBlending->getDestinationFactor());
}

void qvQSBSaver::writeMaterial(const qvMaterialRenderProperty* pMaterial, qvByteWriter& out, const std::string&)
{
    float colors[5][4];
    pMaterial->getAmbientIntensity(colors[0][0], colors[0][1], colors[0][2], colors[0][3]);
    pMaterial->getDiffuseIntensity(colors[1][0], colors[1][1], colors[1][2], colors[1][3]);
    pMaterial->getSpecularIntensity(colors[2][0], colors[2][1], colors[2][2], colors[2][3]);
    pMaterial->getShininessIntensity(colors[3][0], colors[3][1], colors[3][2], colors[3][3]);
    pMaterial->getEmissionIntensity(colors[4][0], colors[4][1], colors[4][2], colors[4][3]);
    // The five colours are written in the order they were read: ambient, diffuse, specular,
    // shininess and emission.
    for (const float* color : colors)
        writeColor(out, color);
}

void qvQSBSaver::writeFog(const qvFogRenderProperty* pFog, qvByteWriter& out, const std::string&)
{
    float color[4];
    float start = 0;
    float end = 0;
    pFog->getFogColor(color[0], color[1], color[2], color[3]);
    pFog->getFogRange(start, end);
    // The fog is written as its colour, then range start and end, density, and the mode as a
    // 32-bit value.
    writeColor(out, color);
    out.writeFloat(start);
    out.writeFloat(end);
    out.writeFloat(pFog->getFogDensity());
    out.writeUInt32(pFog->getFogMode());
}

void qvQSBSaver::writeTexture(const qvTextureRenderProperty* pTexture, qvByteWriter& out,
                              const std::string& sceneFile)
{
    // The repeat factors start at 1, so 1 is written if the getter leaves them untouched.
    float s = 1;
    float t = 1;
    pTexture->getTexRepeatFactor(s, t);
    out.writeFloat(s);
    out.writeFloat(t);
    const qvFixedVector<unsigned>& units = pTexture->getActiveTextureUnits();
    // The unit count comes first. Each unit then writes its number, image file, lookup name,
    // magnify and minify filters, wrap mode and environment mode.
    out.writeUInt32(units.getNumberOfElements());
    for (unsigned i = 0; i < units.getNumberOfElements(); ++i)
    {
        const unsigned unit = units[i];
        out.writeUInt32(unit);
        // A unit without image writes an empty image part, which the loader
        // reads back as a unit without image.
        const qvTextureImage* pImage = pTexture->getTextureImage(unit);
        unsigned mag = 0;
        unsigned min = 0;
        if (pImage)
            pImage->getFilterMode(mag, min);
        // The image file is written relative to the scene file. The lookup name is written as the
        // image holds it.
        out.writeSizedString(pImage ? qvSceneFileNames::relativeToScene(sceneFile, pImage->getTextureFileName()) : "");
        out.writeSizedString(pImage ? pImage->getTextureLookUpName() : "");
        out.writeUInt32(mag);
        out.writeUInt32(min);
        out.writeUInt32(pImage ? pImage->getWrapMode() : 0);
        out.writeUInt32(pImage ? pImage->getTexEnvironmentMode() : 0);
    }
}

void qvQSBSaver::writeRenderPropertySet(const qvRenderPropertySet* pSet, qvByteWriter& out, const std::string&)
{
    std::vector<const qvRenderProperty*> properties;
    // Null slots are skipped before the count is taken, so the count always matches the
    // identifiers that follow. For example, three slots with one null write 2 and two identifiers.
    for (unsigned i = 0; i < pSet->getNumberOfRenderPropertys(); ++i)
        if (const qvRenderProperty* pProperty = pSet->getRenderProperty(i))
            properties.push_back(pProperty);
    out.writeUInt32(static_cast<uint32_t>(properties.size()));
    for (const qvRenderProperty* pProperty : properties)
        writeObjectID(out, pProperty);
}

void qvQSBSaver::writeGeometry(const qvGeometry* pGeometry, qvByteWriter& out, const std::string&)
{
    writeObjectID(out, pGeometry->getVertexContainer());
}

void qvQSBSaver::writeVertexContainer(const qvVertexContainer* pContainer, qvByteWriter& out, const std::string&)
{
    const qvDynamicVector2D<unsigned>& rows = pContainer->m_IndexArrays;
    // The arrays are read through their pointers, so a container must have all four arrays
    // allocated before it is saved.
    const qvArray3f& vertices = *pContainer->m_pVertexArray;
    const qvArray3f& normals = *pContainer->m_pNormalsArray;
    const qvArray3f& colors = *pContainer->m_pColorArray;
    const qvArray2f& texCoords = *pContainer->m_pTextureCoordinateArray;
    const unsigned rowCount = rows.getNumberOfVectors();
    out.writeUInt64(rowCount);
    // The counts are of floats, not of elements. For example, 4 vertices give 12, and 4 texture
    // coordinates give 8.
    out.writeUInt64(uint64_t(vertices.getNumberOfElements()) * 3);
    out.writeUInt64(uint64_t(normals.getNumberOfElements()) * 3);
    out.writeUInt64(uint64_t(colors.getNumberOfElements()) * 3);
    out.writeUInt64(uint64_t(texCoords.getNumberOfElements()) * 2);
    // Each index row writes its length, then its indices. An empty row writes only its length of
    // 0.
    for (unsigned r = 0; r < rowCount; ++r)
    {
        const qvDynamicVector2D<unsigned>::Row& row = rows[r];
        const unsigned n = row.getNumberOfElements();
        out.writeUInt64(n);
        if (n > 0)
            out.writeUInt32s(row.getArray(), n);
    }
    // The four float arrays follow all the index rows, in the same order as their counts above.
    out.writeFloats(vertices.getArray(), size_t(vertices.getNumberOfElements()) * 3);
    out.writeFloats(normals.getArray(), size_t(normals.getNumberOfElements()) * 3);
    out.writeFloats(colors.getArray(), size_t(colors.getNumberOfElements()) * 3);
    out.writeFloats(texCoords.getArray(), size_t(texCoords.getNumberOfElements()) * 2);
}

void qvQSBSaver::writeTransform(const qvTransform* pTransform, qvByteWriter& out, const std::string&)
{
    // The transform's matrix is written as its 16 floats in the order the matrix holds them.
    out.writeFloats(pTransform->getMatrix().getMatrix(), 16);
}
