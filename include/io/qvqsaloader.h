#ifndef QVQSALOADER_H
#define QVQSALOADER_H

#include "io/qvsceneloader.h"

#include "qvrcptr.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class qv3DFontShape;
class qvBlendingRenderProperty;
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
class qvMD2Model;
class qvMD3Model;
class qvModel;
class qvNode;
class qvObject;
class qvPlane;
class qvPointLight;
class qvPointSpritesParticles;
class qvPrimitive;
class qvQSAObjectIndex;
class qvQuadricShape;
class qvQSAOutline;
struct qvQSASceneStructure;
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
class qvXMLDocument;
class qvXMLElement;
class qvXMLNode;

// Reads ASCII scene files (XML, ending "qsa"). load builds a new scene root
// (registered with the scene manager) with its world, scene camera and
// entity network (a network file that cannot be read is reported to the
// host, and the scene loads without its network); attach returns the
// file's world content as one new group that nobody holds yet. Every object
// is created through the loader's own object factory from its element name,
// filled through its setters and linked to the objects it names by the
// identifiers of the file.
// While a file is read the loader holds one reference on every object it has
// created and lets go of them all when the read ends, so what the scene does
// not hold dies then, and nothing a failed read made stays alive. The loader
// owns its structure record and its factory; its object map holds plain
// pointers that are valid only during a read.
// Which readers fill an object of a kind is the kind's row in the kind
// registry, which therefore may name them.
class qvQSALoader : public qvSceneLoader
{
    friend class qvKindRegistry;

public:
    // The most control points the reader gives one tube.
    static const std::size_t kMaxControlPoints = 1000000;

    qvQSALoader();
    ~qvQSALoader() override;

    qvSceneRoot* load(const std::string& sstrFileName) override;
    qvNode* attach(const std::string& sstrFileName) override;
    // True when the format mark occurs within the first 1024 bytes.
    bool isReadable(const std::string& sstrFileName) override;
    qvSceneLoader* reInstance() override;

    // Where a file name read from the scene file sceneFileName is found: the
    // name beside the scene file first, then through the file locator; the
    // name as written when neither finds it.
    static std::string locateSceneFile(const std::string& sceneFileName, const std::string& name);

private:
    qvQSALoader(const qvQSALoader&) = delete;
    qvQSALoader& operator=(const qvQSALoader&) = delete;

    // A hierarchy and the run of the outline's identifiers that its
    // "Child" elements name (those with a non-empty "OID").
    struct PendingLink
    {
        qvHierarchy* pHierarchy;
        std::size_t first;
        std::size_t count;
    };

    // Releases the references the loader holds, and forgets the document.
    class ReadScope;

    // Reads the file's text and its outline, then the sections object by
    // object (Part of a file at a time: the document is never held as one
    // tree) and links the hierarchies.
    void readDocument(const std::string& fileName);
    // The objects of one section of the outline (a qvQSAOutline::Section).
    void readSection(int section);
    qvObject* readObject(const qvXMLElement* pElement);
    // The object the map holds under the "OID" of the element; an element
    // without one names nothing.
    qvObject* lookUp(const qvXMLElement* pReference) const;
    void hold(qvObject* pObject);
    void release(qvObject* pObject);
    void releaseAll();

    // The readers of one kind each, run from the most general class of an
    // object to its own (the chains stand in the kind registry).
    void readNode(const qvXMLElement* pElement, qvNode* pNode);
    void readCamera(const qvXMLElement* pElement, qvCamera* pCamera);
    void readHierarchy(const qvXMLElement* pElement, qvHierarchy* pHierarchy);
    void readSwitch(const qvXMLElement* pElement, qvSwitch* pSwitch);
    void readDrawItem(const qvXMLElement* pElement, qvDrawItem* pDrawItem);
    void readShape(const qvXMLElement* pElement, qvShape* pShape);
    void readPrimitive(const qvXMLElement* pElement, qvPrimitive* pPrimitive);
    void readCube(const qvXMLElement* pElement, qvCube* pCube);
    void readSphere(const qvXMLElement* pElement, qvSphere* pSphere);
    void readPlane(const qvXMLElement* pElement, qvPlane* pPlane);
    void readTube(const qvXMLElement* pElement, qvTube* pTube);
    void readTerrain(const qvXMLElement* pElement, qvTerrain* pTerrain);
    void readCustomShape(const qvXMLElement* pElement, qvCustomShape* pShape);
    void read3DFontShape(const qvXMLElement* pElement, qv3DFontShape* pShape);
    void readQuadricShape(const qvXMLElement* pElement, qvQuadricShape* pShape);
    void readParticles(const qvXMLElement* pElement, qvPointSpritesParticles* pParticles);
    void readModel(const qvXMLElement* pElement, qvModel* pModel);
    void readMD2Model(const qvXMLElement* pElement, qvMD2Model* pModel);
    void readMD3Model(const qvXMLElement* pElement, qvMD3Model* pModel);
    void readLight(const qvXMLElement* pElement, qvLight* pLight);
    void readPointLight(const qvXMLElement* pElement, qvPointLight* pLight);
    void readSpotLight(const qvXMLElement* pElement, qvSpotLight* pLight);
    void readDirectionalLight(const qvXMLElement* pElement, qvDirectionalLight* pLight);
    void readBlending(const qvXMLElement* pElement, qvBlendingRenderProperty* pProperty);
    void readMaterial(const qvXMLElement* pElement, qvMaterialRenderProperty* pProperty);
    void readFog(const qvXMLElement* pElement, qvFogRenderProperty* pProperty);
    void readTexture(const qvXMLElement* pElement, qvTextureRenderProperty* pProperty);
    void readRenderPropertySet(const qvXMLElement* pElement, qvRenderPropertySet* pSet);
    void readGeometry(const qvXMLElement* pElement, qvGeometry* pGeometry);
    void readVertexContainer(const qvXMLElement* pElement, qvVertexContainer* pContainer);
    void readTransform(const qvXMLElement* pElement, qvTransform* pTransform);

    // Reports a size of the file past its limit (kind 14) for the object of
    // the element, which is left as it is.
    void refuse(const qvXMLElement* pElement, const std::string& what);

    void linkHierarchyChildren();
    // The objects of the "Camera" element of "Root", in document order.
    void readCameras();
    void readRoot(qvSceneRoot* pRoot);
    void attachWorld(qvGroup* pGroup);

    // The file being read, against which its file names are found.
    std::string m_strSceneFile;
    qvQSASceneStructure* m_pSceneStructure;
    qvSceneObjectFactory* m_pObjectFactory;
    std::unique_ptr<qvQSAObjectIndex> m_pObjects;
    std::vector<PendingLink> m_PendingLinks;
    // The text of the document being read (its only copy, held until the
    // objects of the sections are read), where its parts stand, and the root
    // element read as a document of its own.
    std::unique_ptr<char[]> m_pText;
    std::string_view m_Text;
    std::string m_Declaration;
    std::unique_ptr<qvQSAOutline> m_pOutline;
    std::unique_ptr<qvXMLDocument> m_pRootDocument;
    // The "Children" of the object being read, when the outline took them
    // out of its text.
    bool m_bChildrenTaken = false;
    std::size_t m_nTakenFirst = 0;
    std::size_t m_nTakenCount = 0;
    // One reference on each object created in the current read.
    std::vector<qvRCPtr<qvObject>> m_Held;
    // What the "Camera" elements gave, null for an element that is no camera.
    std::vector<qvCamera*> m_Cameras;
};

#endif
