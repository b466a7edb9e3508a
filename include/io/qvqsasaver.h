#ifndef QVQSASAVER_H
#define QVQSASAVER_H

#include "io/qvscenesaver.h"

#include <memory>
#include <string>
#include <cstddef>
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
struct qvObjectKind;
class qvPlane;
class qvPointLight;
class qvPointSpritesParticles;
class qvPrimitive;
struct qvQSASceneStructure;
class qvQuadricShape;
class qvRenderProperty;
class qvRenderPropertySet;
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

// Writes a scene root into an ASCII scene file (XML, ending "qsa"), the
// format the ASCII scene loader reads. Starting from the scene camera and
// the world root's children it writes every object it reaches once, into
// the section of its kind, and every reference as the identifier of the
// object referred to; the walk keeps its own stack, so no depth of scene
// reaches the call stack. When the scene's entity network is not empty and
// has no file yet, or the scene is saved under a new name, the network is
// written into its side files beside the scene file.
// Which writers fill the element of an object is the kind's row in the kind
// registry, which therefore may name them. The saver owns nothing between
// saves; the document and its record live for one save.
class qvQSASaver : public qvSceneSaver
{
    friend class qvKindRegistry;

public:
    qvQSASaver();
    ~qvQSASaver() override;

    // Writes the scene file. False when the file cannot be written (nothing
    // is thrown) or the entity network's side files could not be written
    // (the scene file is written all the same).
    bool save(qvSceneRoot* pScene, const std::string& sstrFileName) override;
    qvSceneSaver* reInstance() override;

    // Builds into document the scene file that save writes under fileName,
    // without writing it; the entity network's side files are written as
    // save writes them, and the scene takes the name. False as save answers
    // false for the side files, and when no document could be made.
    bool buildDocument(qvSceneRoot* pScene, const std::string& fileName, qvXMLDocument& document);

private:
    qvQSASaver(const qvQSASaver&) = delete;
    qvQSASaver& operator=(const qvQSASaver&) = delete;

    // The sections of the document; objects go into the first eight, the
    // cameras into "Camera" and the world's entries into "World" of "Root".
    enum Section
    {
        RENDER_PROPERTIES,
        RENDER_PROPERTY_SETS,
        TRANSFORMS,
        VERTEX_CONTAINERS,
        GEOMETRIES,
        LIGHTS,
        SHAPES,
        HIERARCHY,
        CAMERAS,
        WORLD,
        SECTION_COUNT
    };

    class BuildScope;

    // The frame of the document with its sections; null when the top
    // element cannot be made.
    std::unique_ptr<qvQSASceneStructure> writeStructure(qvSceneRoot* pScene, qvXMLDocument& document);
    // The scene camera, the entity network's file and the world. False when
    // the network's side files could not be written.
    bool writeContents(qvSceneRoot* pScene, const qvQSASceneStructure&);
    // The section element of an object (of the kind of the row, when it
    // has one); null for an object of no kind that has one.
    qvXMLNode* getSectionElement(const qvObject* pObject, const qvObjectKind* pKind) const;
    // Writes the object and, depth first, every object it refers to that
    // is not written yet.
    void saveObject(const qvObject* pObject, const qvQSASceneStructure&);
    // One object's element, filled by its kind's writers and added to its
    // section's text; the objects it refers to are left on the walk's stack.
    void writeObject(const qvObject* pObject, const qvQSASceneStructure&);
    // The element made in the scratch document, appended to the section's
    // text and dropped.
    void flushScratch(int section);
    // Whether the object has been written in the current save, and its entry.
    bool isWritten(const qvObject* pObject) const;
    void markWritten(const qvObject* pObject);
    // A reference element of that name under pParent, naming pObject, and
    // pObject to be written after the object being written.
    void refer(qvXMLNode* pParent, const char* name, const qvObject* pObject, bool createNew);
    // The name of a texture's (or a model's) file as the scene file gives
    // it: relative to the scene file.
    static std::string relativeToScene(const qvQSASceneStructure& structure, const std::string& file);

    // The writers of one kind each, run from the most general class of an
    // object to its own (the chains stand in the kind registry).
    void writeNode(const qvNode* pNode, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeCamera(const qvCamera* pCamera, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeHierarchy(const qvHierarchy* pHierarchy, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeGroup(const qvGroup* pGroup, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeSwitch(const qvSwitch* pSwitch, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeDrawItem(const qvDrawItem* pDrawItem, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeShape(const qvShape* pShape, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeCustomShape(const qvCustomShape* pShape, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writePrimitive(const qvPrimitive* pPrimitive, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeCube(const qvCube* pCube, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeSphere(const qvSphere* pSphere, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writePlane(const qvPlane* pPlane, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeTube(const qvTube* pTube, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeTerrain(const qvTerrain* pTerrain, qvXMLElement* pElement, const qvQSASceneStructure&);
    void write3DFontShape(const qv3DFontShape* pShape, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeQuadricShape(const qvQuadricShape* pShape, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeParticles(const qvPointSpritesParticles* pParticles, qvXMLElement* pElement,
                        const qvQSASceneStructure&);
    void writeModel(const qvModel* pModel, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeMD2Model(const qvMD2Model* pModel, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeMD3Model(const qvMD3Model* pModel, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeLight(const qvLight* pLight, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writePointLight(const qvPointLight* pLight, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeSpotLight(const qvSpotLight* pLight, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeDirectionalLight(const qvDirectionalLight* pLight, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeRenderProperty(const qvRenderProperty* pProperty, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeBlending(const qvBlendingRenderProperty* pProperty, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeMaterial(const qvMaterialRenderProperty* pProperty, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeFog(const qvFogRenderProperty* pProperty, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeTexture(const qvTextureRenderProperty* pProperty, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeRenderPropertySet(const qvRenderPropertySet* pSet, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeGeometry(const qvGeometry* pGeometry, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeVertexContainer(const qvVertexContainer* pContainer, qvXMLElement* pElement, const qvQSASceneStructure&);
    void writeTransform(const qvTransform* pTransform, qvXMLElement* pElement, const qvQSASceneStructure&);

    // The objects written in the current save: an open-addressed table
    // (null for a free slot) at least twice as large as their number.
    std::vector<const qvObject*> m_Written;
    std::size_t m_nWritten;
    // Whether the scene's file name differed from the one given.
    bool m_bFileNameChanged;
    // The section elements of that document, and the text of their objects,
    // which they take as markup when the walk is done.
    qvXMLNode* m_pSections[SECTION_COUNT];
    std::string m_SectionTexts[SECTION_COUNT];
    // Where each object's element is made; null between saves.
    qvXMLDocument* m_pScratch;
    // Objects still to be written, the next one last.
    std::vector<const qvObject*> m_Pending;
};

#endif
