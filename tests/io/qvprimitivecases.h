#ifndef QVPRIMITIVECASES_H
#define QVPRIMITIVECASES_H

#include "base/qvboundingboxset.h"
#include "io/qvsavetestsupport.h"
#include "io/qvscenetestframe.h"
#include "support/qvtestimage.h"
#include "scene/qv3dfontshape.h"
#include "scene/qvcube.h"
#include "scene/qvgroup.h"
#include "scene/qvplane.h"
#include "scene/qvpointspritesparticles.h"
#include "scene/qvquadricshape.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsphere.h"
#include "scene/qvterrain.h"
#include "scene/qvtrianglestripset.h"
#include "scene/qvtube.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// The primitives the scene-file tests save and read in every format: a
// default object of each kind, and one with every setting changed together
// with what the object as made and the object read back must both show;
// and the texts, quadrics and particles of one scene.
struct qvPrimitiveCase
{
    const char* what;
    std::function<qvNode*()> make;
    // Null for a default object.
    std::function<void(qvNode*)> check;
};

inline void expectTesselation(const qvPrimitive* pPrimitive, unsigned u, unsigned v)
{
    unsigned storedU = 0, storedV = 0;
    pPrimitive->getTesselation(storedU, storedV);
    EXPECT_EQ(storedU, u);
    EXPECT_EQ(storedV, v);
}

// The cases in their order; the terrain's heights come from the map (see
// qvSaveTest::writeHeightMap).
inline std::vector<qvPrimitiveCase> qvPrimitiveCases(const std::string& map)
{
    using qvSaveTest::vertexCount;
    return {
        {"default cube", [] { return new qvCube; }, nullptr},
        {"cube",
         [] {
             qvCube* p = new qvCube;
             p->setDimension(2, 3.5f, 0.25f);
             p->setPosition(qvVec3f(1, 2, 3));
             return p;
         },
         [](qvNode* n) {
             float x, y, z;
             static_cast<qvCube*>(n)->getDimension(x, y, z);
             EXPECT_EQ(qvVec3f(x, y, z), qvVec3f(2, 3.5f, 0.25f));
             EXPECT_EQ(static_cast<qvCube*>(n)->getCorner(7), qvVec3f(2, 3.75f, 3.125f));
         }},
        {"default sphere", [] { return new qvSphere; }, nullptr},
        {"sphere",
         [] {
             qvSphere* p = new qvSphere;
             p->setTesselation(11, 7);
             p->setRadius(2.5f);
             return p;
         },
         [](qvNode* n) {
             qvSphere* p = static_cast<qvSphere*>(n);
             expectTesselation(p, 12, 8);
             EXPECT_FLOAT_EQ(p->getRadius(), 2.5f);
             EXPECT_EQ(vertexCount(p->getGeometry()), 4u * 13u);
         }},
        {"default plane", [] { return new qvPlane; }, nullptr},
        {"plane",
         [] {
             qvPlane* p = new qvPlane;
             p->setTesselation(3, 2);
             p->setSize(qvVec3f(4, 0, 0), qvVec3f(0, 0, 2));
             p->load();
             return p;
         },
         [](qvNode* n) { EXPECT_EQ(vertexCount(static_cast<qvPlane*>(n)->getGeometry()), 12u); }},
        {"default tube", [] { return new qvTube; }, nullptr},
        {"tube",
         [] {
             qvTube* p = new qvTube;
             p->setTesselation(6, 2);
             p->setRadius(0.5f);
             p->setControlPoints({qvVec3f(0, 0, 0), qvVec3f(3, 1, 0), qvVec3f(6, 0, 2)});
             return p;
         },
         [](qvNode* n) {
             qvTube* p = static_cast<qvTube*>(n);
             expectTesselation(p, 6, 2);
             EXPECT_EQ(p->getNumControlPoints(), 3);
             EXPECT_FLOAT_EQ(p->getRadius(), 0.5f);
             EXPECT_EQ(vertexCount(p->getGeometry()), unsigned(p->getArcLength()) * 2u * 7u);
         }},
        {"tube cut down to one knot",
         [] {
             qvTube* p = new qvTube;
             p->setRadius(0.5f);
             p->setControlPoints({qvVec3f(0, 0, 0), qvVec3f(3, 1, 0), qvVec3f(6, 0, 2)});
             p->deleteKnot(0);
             p->deleteKnot(0);
             return p;
         },
         [](qvNode* n) {
             qvTube* p = static_cast<qvTube*>(n);
             EXPECT_EQ(p->getNumControlPoints(), 1);
             EXPECT_EQ(vertexCount(p->getGeometry()), 0u);
             const qvBoundingBoxSet* pBoxes = p->getBoundingBoxSet();
             EXPECT_TRUE(pBoxes == nullptr || pBoxes->getNumberOfBoxes() == 0u);
         }},
        {"default terrain", [] { return new qvTerrain; }, nullptr},
        {"terrain",
         [map] {
             qvTerrain* p = new qvTerrain;
             p->setTesselation(7, 7);
             p->setSize(10, 6);
             p->setTerrainMap(map);
             p->scaleHeight(-1, 2.5f);
             p->load();
             return p;
         },
         [map](qvNode* n) {
             qvTerrain* p = static_cast<qvTerrain*>(n);
             EXPECT_EQ(p->getTerrainMap(), map);
             EXPECT_EQ(vertexCount(p->getGeometry()), 64u);
             const qvBoundingBox* pBox = p->getBoundingBoxSet()->getAccumulatedBox();
             EXPECT_FLOAT_EQ(pBox->getMinPoint().z, -1.0f);
             EXPECT_FLOAT_EQ(pBox->getMaxPoint().z, 2.5f);
         }},
    };
}

// The font face the text cases are written in.
const char kFace[] = "DejaVu Sans";

// Gives the scene a camera and a world holding, in this order: a text in
// kFace set off its defaults, turned 30 degrees about (0.25, -0.5, 1)
// (answered), a cylinder, a disk, a sphere whose radius a float would not
// keep and a partial disk, each with its own subdivisions, particles with
// every setting changed and a 4 x 4 texture written to the file given, and
// a text, a quadric and particles made and never set (no font, no quadric
// data). Null when the texture cannot be written.
inline qv3DFontShape* fillTextsQuadricsAndParticles(qvSceneRoot* pRoot, const std::string& texture)
{
    if (!qvWriteImage(texture, 4, 4, 4, std::vector<unsigned char>(4 * 4 * 4, 200)))
        return nullptr;
    pRoot->init();
    qvGroup* pWorld = new qvGroup;
    pRoot->setWorldRoot(pWorld);
    qv3DFontShape* pText = new qv3DFontShape;
    pText->setOrientation(30, 0.25f, -0.5f, 1);
    pText->createFont(kFace, 2, 1.5f, 0.3f, 700, true, true);
    pText->setText("Hello, world");
    pText->setPosition(qvVec3f(1, 2, 3));
    pWorld->addChild(pText);
    pWorld->addChild(qvQuadricShape::createCylinder(1.5f, 0.5f, 3, 12, 4, BOUNDINGBOX, ACTIVE));
    pWorld->addChild(qvQuadricShape::createDisk(0.25f, 2, 20, 3));
    // A radius that a float would not keep.
    qvQuadricShape* pSphere = qvQuadricShape::createSphere(1, 16, 8);
    static_cast<qvQuadricShape::SphereData*>(pSphere->getQuadricData())->m_dRadius = 1.2345678901234;
    pWorld->addChild(pSphere);
    pWorld->addChild(qvQuadricShape::createPartialDisk(0.5f, 1, 30, 120, 24, 2));
    qvPointSpritesParticles* pParticles = new qvPointSpritesParticles;
    pParticles->setAirResistence(false);
    pParticles->setColor(qvVec3f(0.25f, 0.5f, 1));
    pParticles->setGravity(qvVec3f(0, 0, -9.5f));
    pParticles->setVelocity(qvVec3f(1, -2, 4.5f));
    pParticles->setWind(qvVec3f(0.5f, 0, 0));
    pParticles->setNumToRelease(7);
    pParticles->setMaxParticles(250);
    pParticles->setReleaseInterval(0.125f);
    pParticles->setSize(12);
    pParticles->setVelocityVar(0.75f);
    pParticles->setLifeCycle(3.5f);
    pParticles->setTexture(texture);
    pWorld->addChild(pParticles);
    pWorld->addChild(new qv3DFontShape);
    pWorld->addChild(new qvQuadricShape);
    pWorld->addChild(new qvPointSpritesParticles);
    return pText;
}

// The text of fillTextsQuadricsAndParticles read back: turned as it was
// made, its text measured with the font read before it and its box placed
// and turned as the made one's.
inline void expectTextReadBack(qv3DFontShape* pRead, qv3DFontShape* pMade)
{
    ASSERT_NE(pRead, nullptr);
    float angle = 0, x = 0, y = 0, z = 0;
    pRead->getOrientation(angle, x, y, z);
    EXPECT_EQ(angle, 30.0f);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, -0.5f);
    EXPECT_EQ(z, 1.0f);
    EXPECT_EQ(pRead->getText(), "Hello, world");
    EXPECT_EQ(pRead->getWidth(), pMade->getWidth());
    EXPECT_GT(pRead->getWidth(), 2.0f);
    EXPECT_NE(pRead->getListBase(), 0u);
    ASSERT_NE(pRead->getBoundingBoxSet(), nullptr);
    const qvBoundingBox* pBox = pRead->getBoundingBoxSet()->getAccumulatedBox();
    const qvBoundingBox* pMadeBox = pMade->getBoundingBoxSet()->getAccumulatedBox();
    EXPECT_EQ(pBox->getMinPoint(), pMadeBox->getMinPoint());
    EXPECT_EQ(pBox->getMaxPoint(), pMadeBox->getMaxPoint());
}

// The quadric's type, subdivisions and values (those of its type, in the
// order its record holds them), and its box built.
inline void expectQuadric(qvQuadricShape* pShape, qvQuadricShape::QuadricType type, int slices, int stacks,
                          std::initializer_list<double> values)
{
    ASSERT_NE(pShape, nullptr);
    ASSERT_NE(pShape->getQuadricData(), nullptr);
    EXPECT_EQ(pShape->getQuadricType(), type);
    EXPECT_EQ(pShape->getQuadricData()->getType(), type);
    EXPECT_EQ(pShape->getQuadricData()->m_nSlices, slices);
    EXPECT_EQ(pShape->getQuadricData()->m_nStacks, stacks);
    std::vector<double> actual;
    switch (type)
    {
    case qvQuadricShape::CYLINDER:
    {
        auto* d = static_cast<qvQuadricShape::CylinderData*>(pShape->getQuadricData());
        actual = {d->m_dBaseRadius, d->m_dTopRadius, d->m_dHeight};
        break;
    }
    case qvQuadricShape::DISK:
    {
        auto* d = static_cast<qvQuadricShape::DiskData*>(pShape->getQuadricData());
        actual = {d->m_dInnerRadius, d->m_dOuterRadius};
        break;
    }
    case qvQuadricShape::SPHERE:
        actual = {static_cast<qvQuadricShape::SphereData*>(pShape->getQuadricData())->m_dRadius};
        break;
    case qvQuadricShape::PARTIAL_DISK:
    {
        auto* d = static_cast<qvQuadricShape::PartialDiskData*>(pShape->getQuadricData());
        actual = {d->m_dInnerRadius, d->m_dOuterRadius, d->m_dStartAngle, d->m_dSweepAngle};
        break;
    }
    }
    EXPECT_EQ(actual, std::vector<double>(values));
    // The box is rebuilt once the data is read.
    ASSERT_NE(pShape->getBoundingBoxSet(), nullptr);
    EXPECT_EQ(pShape->getBoundingBoxSet()->getNumberOfBoxes(), 1u);
}

// The texts of the scenes that test the longest text a file may give, in
// the order the scenes' worlds hold them: one character past the limit,
// the longest, (a quadric sphere of 16 x 16 subdivisions and radius 1
// between,) a short one and a million characters.
inline std::vector<std::string> qvLimitTexts()
{
    const std::size_t limit = qv3DFontShape::kMaxFileTextLength;
    return {std::string(limit + 1, 'x'), std::string(limit, 'x'), "After", std::string(1000000, 'M')};
}

// A scene read from such a file, every text turned: the two past the limit
// are refused with one error each, whose text refusal gives for the length,
// and stay in the world as made (no font, no text, no turn); the rest
// loads and the scene draws.
inline void expectLongTextsRefused(qvSceneRoot* pRoot, const std::vector<qvRecordingInterface::Message>& messages,
                                   const std::function<std::string(std::size_t)>& refusal)
{
    const std::vector<std::string> texts = qvLimitTexts();
    ASSERT_NE(pRoot, nullptr);
    qvGroup* pWorld = pRoot->getWorldRoot();
    ASSERT_NE(pWorld, nullptr);
    ASSERT_EQ(pWorld->getChildCount(), 5u);
    ASSERT_EQ(messages.size(), 2u);
    const std::size_t refusedLengths[] = {texts[0].size(), texts[3].size()};
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i].kind, 14);
        EXPECT_EQ(messages[i].text, refusal(refusedLengths[i]));
    }
    const struct
    {
        unsigned child;
        const char* text; // null for a refused one
    } kTexts[] = {{0, nullptr}, {1, texts[1].c_str()}, {3, "After"}, {4, nullptr}};
    for (const auto& t : kTexts)
    {
        SCOPED_TRACE(t.child);
        qv3DFontShape* pText = dynamic_cast<qv3DFontShape*>(pWorld->getChild(t.child));
        ASSERT_NE(pText, nullptr);
        EXPECT_EQ(pText->getText(), t.text ? t.text : "");
        EXPECT_EQ(pText->getListBase() != 0u, t.text != nullptr);
        float angle = 1, x = 1, y = 1, z = 1;
        pText->getOrientation(angle, x, y, z);
        EXPECT_EQ(angle, t.text ? 90.0f : 0.0f);
    }
    expectQuadric(dynamic_cast<qvQuadricShape*>(pWorld->getChild(2)), qvQuadricShape::SPHERE, 16, 16, {1});
    qvDrawSceneFrame(pRoot, true);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

#endif
