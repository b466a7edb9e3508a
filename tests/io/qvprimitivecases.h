#ifndef QVPRIMITIVECASES_H
#define QVPRIMITIVECASES_H

#include "base/qvboundingboxset.h"
#include "io/qvsavetestsupport.h"
#include "scene/qvcube.h"
#include "scene/qvplane.h"
#include "scene/qvsphere.h"
#include "scene/qvterrain.h"
#include "scene/qvtrianglestripset.h"
#include "scene/qvtube.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The primitives the scene-file tests save and read in every format: a
// default object of each kind, and one with every setting changed together
// with what the object read back must show.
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

#endif
