/*
 * Tests qvBoundingBoxSet, which holds one box per index array of a vertex container together with
 * the union of its boxes. updateFromGeometry rebuilds the boxes from a container and remembers
 * that container. isPointInBoxSet searches the boxes in order and records the first hit.
 * foundInGeometryAt then reports that hit as the container and index array, or as two nulls after
 * a miss. Copies and assignments take their own boxes and the recorded hit.
 */
#include "base/qvboundingboxset.h"

#include "scene/qvvertexcontainer.h"
#include "scene/qvvertexcontainertestutil.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A container with the vertices 0..n-1 at (i, i, i) and the given rows.
qvVertexContainer* makeContainer(unsigned nVertices, const qvIndexRows& rows)
{
    qvVertexContainer* vc = new qvVertexContainer;
    // One reference is taken here, and each test that makes a container drops it with unref.
    vc->ref();
    std::vector<qvVec3f> vertices;
    for (unsigned i = 0; i < nVertices; ++i)
        vertices.push_back(qvVec3f(float(i), float(i), float(i)));
    qvFillContainer(vc, vertices, rows);
    return vc;
}

qvBoundingBox* makeBox(float lo, float hi)
{
    qvBoundingBox* b = new qvBoundingBox;
    // The box is handed to addBox and never deleted by the test.
    b->setBoundingBox(qvVec3f(lo, lo, lo), qvVec3f(hi, hi, hi));
    return b;
}
}

TEST(qvBoundingBoxSet, NewSetHoldsNothing)
{
    qvBoundingBoxSet set;
    EXPECT_EQ(set.getNumberOfBoxes(), 0u);
    EXPECT_EQ(set.getVertexContainer(), nullptr);
    // Even a new set has a union box, which starts out empty.
    ASSERT_NE(set.getAccumulatedBox(), nullptr);
    EXPECT_TRUE(set.getAccumulatedBox()->isEmpty());
    EXPECT_FALSE(set.isPointInBoxSet(qvVec3f(0, 0, 0)));
}

TEST(qvBoundingBoxSet, OneBoxPerIndexArrayAndTheirUnion)
{
    qvVertexContainer* vc = makeContainer(6, {{0, 1, 2}, {2, 3, 4}});
    qvBoundingBoxSet set;
    set.updateFromGeometry(vc);
    EXPECT_EQ(set.getNumberOfBoxes(), 2u);
    EXPECT_EQ(set.getVertexContainer(), vc);
    EXPECT_TRUE(set.getAccumulatedBox()->getMinPoint() == qvVec3f(0, 0, 0));
    EXPECT_TRUE(set.getAccumulatedBox()->getMaxPoint() == qvVec3f(4, 4, 4));

    // (2, 2, 2) lies in both boxes: the first one is reported.
    struct Case
    {
        float at;
        bool found;
        unsigned row;
    } cases[] = {{2, true, 0}, {1, true, 0}, {3.5f, true, 1}, {5, false, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(set.isPointInBoxSet(qvVec3f(c.at, c.at, c.at)), c.found) << c.at;
        // Both outputs start non-null, so a miss can be seen overwriting them with null.
        const qvVertexContainer* pFound = vc;
        qvDynamicVector<unsigned>* pIndices = &vc->m_IndexArrays[0];
        set.foundInGeometryAt(pFound, pIndices);
        if (c.found)
        {
            EXPECT_EQ(pFound, vc);
            EXPECT_EQ(pIndices, &vc->m_IndexArrays[c.row]) << c.at;
        }
        else
        {
            EXPECT_EQ(pFound, nullptr);
            EXPECT_EQ(pIndices, nullptr);
        }
    }
    set.clear();
    vc->unref();
}

TEST(qvBoundingBoxSet, ContainerWithoutFaceSetsGivesAnEmptySet)
{
    qvVertexContainer* vc = makeContainer(3, {});
    qvBoundingBoxSet set;
    set.addBox(makeBox(0, 1));
    // Rebuilding from a container with no index arrays drops the box added before and leaves the
    // union empty.
    set.updateFromGeometry(vc);
    EXPECT_EQ(set.getNumberOfBoxes(), 0u);
    EXPECT_TRUE(set.getAccumulatedBox()->isEmpty());
    vc->unref();
}

TEST(qvBoundingBoxSet, ClearKeepsTheUnionUntilTheNextBox)
{
    qvBoundingBoxSet set;
    set.addBox(makeBox(0, 1));
    set.addBox(makeBox(-2, 0));
    EXPECT_TRUE(set.getAccumulatedBox()->getMinPoint() == qvVec3f(-2, -2, -2));
    EXPECT_TRUE(set.getAccumulatedBox()->getMaxPoint() == qvVec3f(1, 1, 1));
    EXPECT_TRUE(set.isPointInBoxSet(qvVec3f(0.5f, 0.5f, 0.5f)));

    set.clear();
    EXPECT_EQ(set.getNumberOfBoxes(), 0u);
    EXPECT_FALSE(set.isPointInBoxSet(qvVec3f(0.5f, 0.5f, 0.5f)));
    // clear removes the boxes but leaves the union as it was.
    EXPECT_TRUE(set.getAccumulatedBox()->getMinPoint() == qvVec3f(-2, -2, -2));

    set.addBox(makeBox(5, 6));
    // The next box starts the union afresh instead of joining the stale one.
    EXPECT_TRUE(set.getAccumulatedBox()->getMinPoint() == qvVec3f(5, 5, 5));
    EXPECT_TRUE(set.getAccumulatedBox()->getMaxPoint() == qvVec3f(6, 6, 6));
}

TEST(qvBoundingBoxSet, CopiesOwnTheirBoxes)
{
    qvVertexContainer* vc = makeContainer(4, {{0, 1}, {2, 3}});
    qvBoundingBoxSet* pSource = new qvBoundingBoxSet;
    pSource->updateFromGeometry(vc);
    // The point (3, 3, 3) lies only in the second box, which spans 2 to 3, and this hit is
    // recorded before copying.
    pSource->isPointInBoxSet(qvVec3f(3, 3, 3));

    qvBoundingBoxSet copy(*pSource);
    qvBoundingBoxSet assigned;
    assigned.addBox(makeBox(100, 200));
    // Assignment replaces the box from 100 to 200 with the source's two boxes.
    assigned = *pSource;
    // The source is deleted before either copy is used.
    delete pSource;

    for (qvBoundingBoxSet* pSet : {&copy, &assigned})
    {
        EXPECT_EQ(pSet->getNumberOfBoxes(), 2u);
        EXPECT_EQ(pSet->getVertexContainer(), vc);
        EXPECT_TRUE(pSet->getAccumulatedBox()->getMaxPoint() == qvVec3f(3, 3, 3));
        // The found record was copied along with the boxes.
        const qvVertexContainer* pFound = nullptr;
        qvDynamicVector<unsigned>* pIndices = nullptr;
        pSet->foundInGeometryAt(pFound, pIndices);
        EXPECT_EQ(pIndices, &vc->m_IndexArrays[1]);
        // The boxes outlive the source set and keep the same index arrays.
        EXPECT_TRUE(pSet->isPointInBoxSet(qvVec3f(0.5f, 0.5f, 0.5f)));
        pSet->foundInGeometryAt(pFound, pIndices);
        EXPECT_EQ(pIndices, &vc->m_IndexArrays[0]);
        EXPECT_FALSE(pSet->isPointInBoxSet(qvVec3f(150, 150, 150)));
    }
    qvBoundingBoxSet& same = assigned;
    // Self-assignment keeps both boxes.
    assigned = same;
    EXPECT_EQ(assigned.getNumberOfBoxes(), 2u);
    vc->unref();
}
