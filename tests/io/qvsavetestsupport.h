#ifndef QVSAVETESTSUPPORT_H
#define QVSAVETESTSUPPORT_H

#include "math/qvmatrix4f.h"
#include "math/qvvec2f.h"
#include "math/qvvec3f.h"
#include "render/qvrenderstate.h"
#include "render/qvtextureimage.h"
#include "scene/qvblendingrenderproperty.h"
#include "scene/qvcamera.h"
#include "scene/qvcustomshape.h"
#include "scene/qvdirectionallight.h"
#include "scene/qvfogrenderproperty.h"
#include "scene/qvgroup.h"
#include "scene/qvkindregistry.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvpointlight.h"
#include "scene/qvquads.h"
#include "scene/qvquadstripset.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvspotlight.h"
#include "scene/qvswitch.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtransform.h"
#include "scene/qvtrianglefan.h"
#include "scene/qvtriangles.h"
#include "scene/qvtrianglestripset.h"
#include "scene/qvvertexcontainer.h"
#include "support/qvtestimage.h"
#include "support/qvtestsupport.h"

#include "qvrcptr.h"

#include <GL/gl.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Helpers of the tests that save scenes and networks and compare what they
// wrote.
namespace qvSaveTest
{
// The text with every identifier renamed by its first appearance: the
// values of "OID" become #1, #2, ... and those of "AssemblyID" and
// "ShapeAssemblyID" @1, @2, ..., one numbering for both. Two saves of the
// same scene, whose objects carry other identifiers, then read alike.
inline std::string numberIdentifiers(const std::string& text)
{
    std::map<std::string, int> objects;
    std::map<std::string, int> assemblies;
    std::string result;
    result.reserve(text.size());
    size_t last = 0;
    for (size_t at = text.find("ID=\"", 0); at != std::string::npos; at = text.find("ID=\"", at + 4))
    {
        const size_t nameStart = text.find_last_of(" \t\n<", at) + 1;
        const std::string name = text.substr(nameStart, at + 2 - nameStart);
        const bool object = name == "OID";
        if (!object && name != "AssemblyID" && name != "ShapeAssemblyID")
            continue;
        const size_t valueStart = at + 4;
        const size_t valueEnd = text.find('"', valueStart);
        if (valueEnd == std::string::npos)
            break;
        std::map<std::string, int>& numbers = object ? objects : assemblies;
        const auto inserted = numbers.emplace(text.substr(valueStart, valueEnd - valueStart), int(numbers.size()) + 1);
        result.append(text, last, valueStart - last);
        result += (object ? "#" : "@") + std::to_string(inserted.first->second);
        last = valueEnd;
        at = valueEnd - 3;
    }
    result.append(text, last, std::string::npos);
    return result;
}

// How often needle occurs in text.
inline size_t countOf(const std::string& text, const std::string& needle)
{
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

// The identity scaled along x, moved by (x, y, z).
inline qvMatrix4f placement(float x, float y, float z, float scale = 1)
{
    qvMatrix4f matrix;
    matrix.makeIdentity();
    matrix[0] = scale;
    matrix[12] = x;
    matrix[13] = y;
    matrix[14] = z;
    return matrix;
}

// The library started; the scenes the test makes or loads are destroyed
// after it.
class qvSaveTestFixture : public qvSceneGraphTest
{
protected:
    void TearDown() override
    {
        for (qvSceneRoot* pRoot : m_scenes)
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
        qvSceneGraphTest::TearDown();
    }

    qvSceneRoot* newScene() { return keep(qvSgSingletons::getSceneManager().createNewScene()); }
    // A new scene with a camera (as every loaded scene has) whose world
    // holds the node.
    qvSceneRoot* sceneHolding(qvNode* pNode)
    {
        qvSceneRoot* pRoot = newScene();
        pRoot->setSceneCamera(new qvCamera);
        qvGroup* pWorld = new qvGroup;
        pRoot->setWorldRoot(pWorld);
        pWorld->addChild(pNode);
        return pRoot;
    }
    // The root, destroyed after the test; null passes.
    qvSceneRoot* keep(qvSceneRoot* pRoot)
    {
        if (pRoot)
            m_scenes.push_back(pRoot);
        return pRoot;
    }

    std::vector<qvSceneRoot*> m_scenes;
};

// Fills the container: its vertices, the other arrays (each empty or one
// per vertex) and its index rows.
inline void fillContainer(qvVertexContainer* pContainer, const std::vector<qvVec3f>& vertices,
    const std::vector<qvVec3f>& normals, const std::vector<qvVec3f>& colors, const std::vector<qvVec2f>& texCoords,
    std::initializer_list<std::vector<unsigned>> rows)
{
    pContainer->initVertexArray(unsigned(vertices.size()), false);
    for (const qvVec3f& v : vertices)
        pContainer->m_pVertexArray->pushBack(v);
    pContainer->initNormalsArray(unsigned(normals.size()), false);
    for (const qvVec3f& v : normals)
        pContainer->m_pNormalsArray->pushBack(v);
    pContainer->initColorArray(unsigned(colors.size()), false);
    for (const qvVec3f& v : colors)
        pContainer->m_pColorArray->pushBack(v);
    pContainer->initTextureCoordinateArray(unsigned(texCoords.size()), false);
    for (const qvVec2f& v : texCoords)
        pContainer->m_pTextureCoordinateArray->pushBack(v);
    pContainer->initIndexArray(unsigned(rows.size()));
    unsigned i = 0;
    for (const std::vector<unsigned>& row : rows)
    {
        if (!row.empty())
        {
            auto& target = pContainer->m_IndexArrays.initVector(i, unsigned(row.size()));
            for (unsigned j = 0; j < row.size(); ++j)
                target[j] = row[j];
        }
        ++i;
    }
}

// A custom shape over a new geometry of type G over the container.
template <class G> qvCustomShape* meshShape(const std::string& name, qvVertexContainer* pContainer)
{
    qvCustomShape* pShape = new qvCustomShape;
    pShape->setName(name);
    G* pGeometry = new G;
    pGeometry->setVertexContainer(pContainer);
    pShape->setGeometry(pGeometry);
    return pShape;
}

inline qvVertexContainer* quadContainer()
{
    qvVertexContainer* pContainer = new qvVertexContainer;
    fillContainer(pContainer, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2, 0, 2, 3}});
    return pContainer;
}

// Fills the scene root with one object of every kind of the library's own
// (models aside), set off its defaults: a camera, render properties of
// every kind shared by several shapes (the texture with the repository's
// grid, a unit without image and an image whose file is nowhere), every
// geometry kind over shared containers, every light, a switch, groups and a
// shared transform, and a shape held in two places.
inline void fillEveryKind(qvSceneRoot* pRoot)
{
    qvCamera* pCamera = new qvCamera;
    pCamera->setRotationMode(qvCamera::QV_THIRD_PERSON_MODE);
    pCamera->setPivot(qvVec3f(0.5f, -1.25f, 3));
    pCamera->setPosition(qvVec3f(4, 5, 6));
    pCamera->setOrientation(45, 12.5f);
    pCamera->setFieldOfView(50);
    pCamera->setClippingPlane(0.5, 750);
    pRoot->setSceneCamera(pCamera);

    qvBlendingRenderProperty* pBlending = new qvBlendingRenderProperty;
    pBlending->setSourceFactor(GL_DST_COLOR);
    pBlending->setDestinationFactor(GL_ONE_MINUS_DST_COLOR);
    qvFogRenderProperty* pFog = new qvFogRenderProperty;
    pFog->setFogColor(0.25f, 0.5f, 0.75f, 1);
    pFog->setFogRange(2, 90);
    pFog->setFogDensity(0.125f);
    pFog->setFogMode(GL_EXP2);
    qvMaterialRenderProperty* pMaterial = new qvMaterialRenderProperty;
    pMaterial->setAmbientIntensity(0.1f, 0.2f, 0.3f, 1);
    pMaterial->setEmissionIntensity(0.5f, 0, 0, 0.5f);
    qvTextureRenderProperty* pTexture = new qvTextureRenderProperty;
    ASSERT_GE(pTexture->getNumberOfTextureUnits(), 3u);
    pTexture->setTexture(qvSourcePath("scenes/textures/grid.tga"), "saver grid", QV_TEXTURE_MIPMAPPED, 0);
    pTexture->setTextureImage(nullptr, 1);
    qvRCPtr<qvTextureImage> missing(new qvTextureImage);
    missing->createImage("textures/nowhere.tga", "saver nowhere", GL_NEAREST, GL_LINEAR, GL_CLAMP, GL_DECAL);
    pTexture->setTextureImage(missing.get(), 2);
    pTexture->setTexRepeatFactor(2, 0.5f);
    qvRenderPropertySet* pShared = new qvRenderPropertySet;
    pShared->addRenderProperty(pMaterial);
    pShared->addRenderProperty(pTexture);
    pShared->addRenderProperty(pFog);
    qvRenderPropertySet* pBlended = new qvRenderPropertySet;
    pBlended->addRenderProperty(pBlending);

    qvVertexContainer* pQuad = quadContainer();
    qvVertexContainer* pColored = new qvVertexContainer;
    fillContainer(pColored, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {}, {{0, 1, 2}, {}, {2, 1, 0}});
    qvCustomShape* pTriangles = meshShape<qvTriangles>("triangles", pColored);
    pTriangles->setRenderPropertySet(pShared);
    pTriangles->getRenderState().compileShape();
    pTriangles->setDetectionType(BOUNDINGBOX);
    pTriangles->setDetectionState(ACTIVE);
    pTriangles->setPosition(qvVec3f(1, 2, 3));
    pTriangles->setPivot(qvVec3f(0, 0, 0.5f));
    qvCustomShape* pStrips = meshShape<qvTriangleStripSet>("strips", pQuad);
    pStrips->setRenderPropertySet(pShared);
    pStrips->getRenderState().setEnableCulling(true);
    pStrips->setEnableDetection(false);
    qvCustomShape* pFan = meshShape<qvTriangleFan>("fan", pQuad);
    pFan->setRenderPropertySet(pBlended);
    pFan->setEnable(false);
    qvCustomShape* pQuads = meshShape<qvQuads>("quads", pQuad);
    pQuads->setRenderPropertySet(pShared);
    qvCustomShape* pQuadStrips = meshShape<qvQuadStripSet>("quad strips", pQuad);
    pQuadStrips->setDetectionType(TERRAINCOLLISIONSET);

    qvPointLight* pPoint = new qvPointLight;
    pPoint->setPosition(qvVec3f(0, 0, 5));
    pPoint->setLightAttenuation(0.5f, qvLight::QUADRATIC);
    pPoint->setAmbientIntensity(0.25f, 0.25f, 0.25f, 1);
    pPoint->setEnableShape(true);
    qvSpotLight* pSpot = new qvSpotLight;
    pSpot->setPosition(qvVec3f(3, 3, 3));
    pSpot->setDirection(qvVec3f(0, 0, -1));
    pSpot->setExponent(2);
    pSpot->setCutOffAngle(30);
    pSpot->setLightAttenuation(0.75f, qvLight::LINEAR);
    pSpot->setSpecularIntensity(1, 0.5f, 0.25f, 1);
    qvDirectionalLight* pSun = new qvDirectionalLight;
    pSun->setDirection(qvVec3f(1, 1, 1));
    pSun->setDiffuseIntensity(0.5f, 0.5f, 0.4f, 1);

    qvSwitch* pSwitch = new qvSwitch;
    pSwitch->setName("variants");
    pSwitch->addChild(pTriangles);
    pSwitch->addChild(pStrips);
    pSwitch->addChild(pFan);
    pSwitch->setVisibleType(qvSwitch::QV_SWITCH_ACTIVE);
    pSwitch->setVisibleChild(1);
    qvTransform* pMove = new qvTransform;
    pMove->setMatrix(placement(-3, 0.25f, 0, 0.5f));
    pSwitch->setTransform(pMove);
    qvGroup* pInner = new qvGroup;
    pInner->setTransform(pMove);
    pInner->addChild(pQuads);
    pInner->addChild(pQuadStrips);
    pInner->addChild(pTriangles);
    qvGroup* pWorld = new qvGroup;
    pWorld->addChild(pSwitch);
    pWorld->addChild(pInner);
    pWorld->addChild(pPoint);
    pWorld->addChild(pSpot);
    pWorld->addChild(pSun);
    pRoot->setWorldRoot(pWorld);
}

// A scene (with a camera, as every loaded scene has) holding one new object
// of the kind, made as the factory makes it and named "the " followed by
// the kind's name, reached the way a file reaches it: a camera as the scene
// camera, a node in the world, what only something else refers to on a
// carrier shape. Null for a kind that has no place in a scene.
inline qvSceneRoot* sceneOfKind(qvSceneRoot* pRoot, const qvObjectKind& kind)
{
    pRoot->init();
    qvGroup* pWorld = new qvGroup;
    pRoot->setWorldRoot(pWorld);
    qvObject* pObject = kind.create();
    pObject->setName("the " + qvKindRegistry::nameOf(kind));
    // A directional light's position is its direction once a file has set
    // it; a new one starts at the origin, lit along +Z.
    if (qvDirectionalLight* pLight = dynamic_cast<qvDirectionalLight*>(pObject))
        pLight->setDirection(pLight->getDirection());
    const auto has = [&kind](qvObjectKind::ClassMask bit) { return (kind.classes & bit) != 0; };
    qvCustomShape* pCarrier = meshShape<qvTriangles>("carrier", quadContainer());
    pWorld->addChild(pCarrier);
    if (has(qvKindRegistry::classBit<qvCamera>()))
        pRoot->setSceneCamera(static_cast<qvCamera*>(pObject));
    else if (has(qvKindRegistry::classBit<qvNode>()))
        pWorld->insertChild(static_cast<qvNode*>(pObject), 0);
    else if (has(qvKindRegistry::classBit<qvRenderProperty>()))
    {
        qvRenderPropertySet* pSet = new qvRenderPropertySet;
        pSet->addRenderProperty(static_cast<qvRenderProperty*>(pObject));
        pCarrier->setRenderPropertySet(pSet);
    }
    else if (has(qvKindRegistry::classBit<qvRenderPropertySet>()))
        pCarrier->setRenderPropertySet(static_cast<qvRenderPropertySet*>(pObject));
    else if (has(qvKindRegistry::classBit<qvGeometry>()))
    {
        qvGeometry* pGeometry = static_cast<qvGeometry*>(pObject);
        pGeometry->setVertexContainer(quadContainer());
        pCarrier->setGeometry(pGeometry);
    }
    else if (has(qvKindRegistry::classBit<qvVertexContainer>()))
        pCarrier->getGeometry()->setVertexContainer(static_cast<qvVertexContainer*>(pObject));
    else if (has(qvKindRegistry::classBit<qvTransform>()))
    {
        qvGroup* pGroup = new qvGroup;
        pGroup->setTransform(static_cast<qvTransform*>(pObject));
        pWorld->insertChild(pGroup, 0);
    }
    else
    {
        qvRCPtr<qvObject> unused(pObject);
        return nullptr;
    }
    return pRoot;
}

// A triangle shape over a unit square, with its box built: the half
// diagonal of the square is its radius.
inline qvCustomShape* squareShape(const std::string& name)
{
    qvVertexContainer* pContainer = new qvVertexContainer;
    fillContainer(pContainer, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}, {}, {}, {{0, 1, 2, 0, 2, 3}});
    qvTriangles* pTriangles = new qvTriangles;
    pTriangles->setVertexContainer(pContainer);
    qvCustomShape* pShape = new qvCustomShape;
    pShape->setName(name);
    pShape->setGeometry(pTriangles);
    pShape->updateBoundingBoxSet();
    return pShape;
}

// The vertices a primitive's geometry holds.
inline unsigned vertexCount(qvTriangleStripSet* pGeometry)
{
    return pGeometry->getVertexContainer()->m_pVertexArray->getNumberOfElements();
}

// An 8 x 8 grey height map rising from 0 to 252 along its pixels, written
// to the file; false when it cannot be.
inline bool writeHeightMap(const std::string& file)
{
    std::vector<unsigned char> grey;
    for (unsigned i = 0; i < 64; ++i)
        grey.push_back(static_cast<unsigned char>(i * 4));
    return qvWriteImage(file, 8, 8, 1, grey);
}
}

#endif
