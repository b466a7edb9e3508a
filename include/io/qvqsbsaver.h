#ifndef QVQSBSAVER_H
#define QVQSBSAVER_H

#include "io/qvscenesaver.h"

#include <string>

class qv3DFontShape;
class qvBlendingRenderProperty;
class qvByteWriter;
class qvCamera;
class qvCube;
class qvCustomShape;
class qvDirectionalLight;
class qvDrawItem;
class qvFogRenderProperty;
class qvGeometry;
class qvGroup;
class qvHierarchy;
class qvKindRegistry;
class qvLight;
class qvMaterialRenderProperty;
class qvModel;
class qvNode;
class qvObject;
class qvPlane;
class qvPointLight;
class qvPointSpritesParticles;
class qvPrimitive;
class qvQuadricShape;
class qvRenderProperty;
class qvRenderPropertySet;
class qvSaveTransaction;
class qvSceneRoot;
class qvShape;
class qvSphere;
class qvSpotLight;
class qvSwitch;
class qvTerrain;
class qvTextureRenderProperty;
class qvTransform;
class qvTube;
class qvVertexContainer;

// Writes a scene root and everything reachable from it into a binary scene
// file (ending "qsb"), the format the binary scene loader reads: the file
// header, the scene header and one chunk per object, each object written
// once, gathered by an object-collecting tree walker and written by
// category (vertex containers, render properties, render-property sets,
// geometries, transforms, draw items, lights, cameras, hierarchies), within
// a category in the order of the objects' identifiers, so that equal scenes
// give equal files. A chunk's payload is written by the writers its kind's
// row in the kind registry names. The scene's entity network, when it is
// not empty, is written into its side files named after the scene file.
//
// Every save has its own walker and bytes, so the save of the network's
// shape scene, which reaches this saver again through the scene storage,
// runs beside the outer one. The saver owns nothing between saves.
class qvQSBSaver : public qvSceneSaver
{
    friend class qvKindRegistry;

public:
    qvQSBSaver();
    ~qvQSBSaver() override;

    // Writes the scene file and the entity network's side files, all of them
    // or none (see qvSaveTransaction). False, with a message to the host,
    // when a file cannot be created or written whole or the network cannot
    // be saved; the scene and its network then keep the names they had and
    // every file what it held.
    bool save(qvSceneRoot* pScene, const std::string& sstrFileName) override;
    qvSceneSaver* reInstance() override;

private:
    qvQSBSaver(const qvQSBSaver&) = delete;
    qvQSBSaver& operator=(const qvQSBSaver&) = delete;

    // The whole file in one go, into the save's transaction: false when it
    // cannot be created or written whole (a full disk included).
    static bool writeFile(qvSaveTransaction& transaction, const std::string& fileName, const qvByteWriter& bytes);
    // One object's chunk: its header and the payload of its kind, whose
    // size is filled in once written.
    static void writeChunk(const qvObject* pObject, qvByteWriter& out, const std::string& sceneFile);

    // The payload writers of one kind each, run from the most general class
    // of an object to its own (the chains stand in the kind registry); the
    // scene file is the base of relative file names.
    static void writeNode(const qvNode* pNode, qvByteWriter& out, const std::string& sceneFile);
    static void writeCamera(const qvCamera* pCamera, qvByteWriter& out, const std::string& sceneFile);
    static void writeHierarchy(const qvHierarchy* pHierarchy, qvByteWriter& out, const std::string& sceneFile);
    static void writeSwitch(const qvSwitch* pSwitch, qvByteWriter& out, const std::string& sceneFile);
    static void writeDrawItem(const qvDrawItem* pDrawItem, qvByteWriter& out, const std::string& sceneFile);
    static void writeShape(const qvShape* pShape, qvByteWriter& out, const std::string& sceneFile);
    static void writePrimitive(const qvPrimitive* pPrimitive, qvByteWriter& out, const std::string& sceneFile);
    static void writeCube(const qvCube* pCube, qvByteWriter& out, const std::string& sceneFile);
    static void writeSphere(const qvSphere* pSphere, qvByteWriter& out, const std::string& sceneFile);
    static void writePlane(const qvPlane* pPlane, qvByteWriter& out, const std::string& sceneFile);
    static void writeTube(const qvTube* pTube, qvByteWriter& out, const std::string& sceneFile);
    static void writeTerrain(const qvTerrain* pTerrain, qvByteWriter& out, const std::string& sceneFile);
    static void write3DFontShape(const qv3DFontShape* pShape, qvByteWriter& out, const std::string& sceneFile);
    // A quadric without parameters, or with parameters of another type,
    // writes the defaults of its type.
    static void writeQuadricShape(const qvQuadricShape* pShape, qvByteWriter& out, const std::string& sceneFile);
    static void writeParticles(const qvPointSpritesParticles* pParticles, qvByteWriter& out,
                               const std::string& sceneFile);
    static void writeCustomShape(const qvCustomShape* pShape, qvByteWriter& out, const std::string& sceneFile);
    static void writeModel(const qvModel* pModel, qvByteWriter& out, const std::string& sceneFile);
    static void writeLight(const qvLight* pLight, qvByteWriter& out, const std::string& sceneFile);
    static void writePointLight(const qvPointLight* pLight, qvByteWriter& out, const std::string& sceneFile);
    static void writeSpotLight(const qvSpotLight* pLight, qvByteWriter& out, const std::string& sceneFile);
    static void writeDirectionalLight(const qvDirectionalLight* pLight, qvByteWriter& out,
                                      const std::string& sceneFile);
    static void writeBlending(const qvBlendingRenderProperty* pProperty, qvByteWriter& out,
                              const std::string& sceneFile);
    static void writeMaterial(const qvMaterialRenderProperty* pProperty, qvByteWriter& out,
                              const std::string& sceneFile);
    static void writeFog(const qvFogRenderProperty* pProperty, qvByteWriter& out, const std::string& sceneFile);
    static void writeTexture(const qvTextureRenderProperty* pProperty, qvByteWriter& out,
                             const std::string& sceneFile);
    static void writeRenderPropertySet(const qvRenderPropertySet* pSet, qvByteWriter& out,
                                       const std::string& sceneFile);
    static void writeGeometry(const qvGeometry* pGeometry, qvByteWriter& out, const std::string& sceneFile);
    static void writeVertexContainer(const qvVertexContainer* pContainer, qvByteWriter& out,
                                     const std::string& sceneFile);
    static void writeTransform(const qvTransform* pTransform, qvByteWriter& out, const std::string& sceneFile);

    // Whether the scene's file name differed from the one given, set at the
    // start of every save and read while its scene header is written.
    bool m_bFileNameChanged;
};

#endif
