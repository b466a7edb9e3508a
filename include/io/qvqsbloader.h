#ifndef QVQSBLOADER_H
#define QVQSBLOADER_H

#include "io/qvsceneloader.h"

#include "qvrcptr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class qv3DFontShape;
class qvBlendingRenderProperty;
class qvByteReader;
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
class qvQSAObjectIndex;
class qvQuadricShape;
class qvRenderPropertySet;
class qvSceneObjectFactory;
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

// Reads binary scene files (ending "qsb"). load builds a new scene root
// (registered with the scene manager) with its world, scene camera and
// entity network (a network file that cannot be read is reported to the
// host, and the scene loads without its network); attach returns the
// file's world root group, which nobody holds yet.
//
// The whole file is read before anything is kept: every object is made
// through the loader's own object factory from its chunk's type code and
// filled by the payload reader its kind's row in the kind registry names;
// objects are linked by the identifiers of the file. A file that cannot be
// opened, is no binary scene file or is damaged (a chunk or a field that
// runs past the file or its chunk, a count larger than the bytes left, a
// value its object cannot hold) is reported to the host as an error and
// gives null, and nothing read from it stays alive. Chunks of codes the
// factory does not make, and of kinds without payload, are passed over.
//
// While a file is read the loader holds one reference on every object it
// has made and lets go of them all when the read ends, however it ends. The
// loader owns its factory and its reader; its maps hold plain pointers that
// are valid only during a read.
class qvQSBLoader : public qvSceneLoader
{
    friend class qvKindRegistry;

public:
    qvQSBLoader();
    ~qvQSBLoader() override;

    qvSceneRoot* load(const std::string& sstrFileName) override;
    qvNode* attach(const std::string& sstrFileName) override;
    // True when the file's first four bytes are the format's mark.
    bool isReadable(const std::string& sstrFileName) override;
    qvSceneLoader* reInstance() override;

private:
    qvQSBLoader(const qvQSBLoader&) = delete;
    qvQSBLoader& operator=(const qvQSBLoader&) = delete;

    struct SceneHeader;
    // A hierarchy and the run of child identifiers its chunk listed.
    struct PendingLink
    {
        qvHierarchy* pHierarchy;
        std::size_t first;
        std::size_t count;
    };
    // Lets go of the state of a read on every exit.
    class ReadScope;

    // Reads the file's headers and chunks and links the hierarchies; false,
    // with a message to the host, when the file cannot be read as a scene.
    bool readFile(const std::string& fileName, SceneHeader& header);
    bool readChunks();
    // Makes and fills the object of one chunk whose payload is the reader's
    // open window.
    void readChunk(int32_t type, int64_t objectID);
    // Notes that the file is damaged (the first reason is kept).
    void reject(const std::string& reason);
    // Tells the host that a value of the object is refused, which keeps its
    // default.
    void refuse(const qvObject* pObject, const std::string& what) const;
    void report(const std::string& text) const;
    // The object read under the identifier when it is a T; null otherwise.
    template <class T> T* lookUp(int64_t objectID) const;
    void linkHierarchyChildren();
    void releaseAll();

    // The payload readers of one kind each, run from the most general class
    // of an object to its own (the chains stand in the kind registry); each
    // reads all of its fields before it changes the object.
    void readNode(qvByteReader& in, qvNode* pNode);
    void readCamera(qvByteReader& in, qvCamera* pCamera);
    void readHierarchy(qvByteReader& in, qvHierarchy* pHierarchy);
    void readSwitch(qvByteReader& in, qvSwitch* pSwitch);
    void readDrawItem(qvByteReader& in, qvDrawItem* pDrawItem);
    void readShape(qvByteReader& in, qvShape* pShape);
    void readPrimitive(qvByteReader& in, qvPrimitive* pPrimitive);
    void readCube(qvByteReader& in, qvCube* pCube);
    void readSphere(qvByteReader& in, qvSphere* pSphere);
    void readPlane(qvByteReader& in, qvPlane* pPlane);
    void readTube(qvByteReader& in, qvTube* pTube);
    void readTerrain(qvByteReader& in, qvTerrain* pTerrain);
    void read3DFontShape(qvByteReader& in, qv3DFontShape* pShape);
    void readQuadricShape(qvByteReader& in, qvQuadricShape* pShape);
    void readParticles(qvByteReader& in, qvPointSpritesParticles* pParticles);
    void readCustomShape(qvByteReader& in, qvCustomShape* pShape);
    void readModel(qvByteReader& in, qvModel* pModel);
    void readLight(qvByteReader& in, qvLight* pLight);
    void readPointLight(qvByteReader& in, qvPointLight* pLight);
    void readSpotLight(qvByteReader& in, qvSpotLight* pLight);
    void readDirectionalLight(qvByteReader& in, qvDirectionalLight* pLight);
    void readBlending(qvByteReader& in, qvBlendingRenderProperty* pProperty);
    void readMaterial(qvByteReader& in, qvMaterialRenderProperty* pProperty);
    void readFog(qvByteReader& in, qvFogRenderProperty* pProperty);
    void readTexture(qvByteReader& in, qvTextureRenderProperty* pProperty);
    void readRenderPropertySet(qvByteReader& in, qvRenderPropertySet* pSet);
    void readGeometry(qvByteReader& in, qvGeometry* pGeometry);
    void readVertexContainer(qvByteReader& in, qvVertexContainer* pContainer);
    void readTransform(qvByteReader& in, qvTransform* pTransform);

    qvSceneObjectFactory* m_pObjectFactory;
    std::unique_ptr<qvByteReader> m_pReader;
    // The file being read, against which its file names are found.
    std::string m_strSceneFile;
    // The object read under an identifier of the file, null when none was
    // (identifier 0 names no object).
    qvObject* objectOf(int64_t objectID) const;

    // The objects read, by their identifiers in the file, and one reference
    // on each object made, in the order they were made.
    std::unique_ptr<qvQSAObjectIndex> m_pObjects;
    std::vector<qvRCPtr<qvObject>> m_Held;
    // The child identifiers of the hierarchies, linked after the last chunk.
    std::vector<PendingLink> m_PendingLinks;
    std::vector<int64_t> m_ChildIDs;
    // The switches read, with the visible child index each was given.
    std::vector<std::pair<qvSwitch*, unsigned>> m_Switches;
    // Why the file counts as damaged; empty while it does not.
    std::string m_strDamage;
    // The name and assembly identifier of the chunk being read.
    std::string m_Name;
    std::string m_AssemblyID;
};

#endif
