/*
 * Checks qvCollisionPaths, which collects one matrix for each chain of ancestors above a node and
 * walks them with a cursor: startPaths, endOfPaths and nextTransform, with getCurrentMatrix and
 * transformPoint reading the path under the cursor. qvGraph builds small scene graphs and holds a
 * reference on each object until the case ends. imagesOf sends a probe point through every path,
 * and the parameterized cases compare those images with expected points. Further tests fix the
 * product order, the cursor's behaviour off the paths, the identity path made without a node, and
 * clear.
 */
#include "physics/qvcollisionpaths.h"
#include "scene/qvgroup.h"
#include "scene/qvtestnode.h"
#include "scene/qvtransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Holds one reference on every object a case creates and drops them all at
// the end.
class qvGraph
{
public:
    // Drops the reference keep took on each object, whether node, group or transform.
    ~qvGraph()
    {
        for (qvObject* pObject : m_Objects)
            pObject->unref();
    }

    qvTestNode* node()
    {
        return keep(new qvTestNode);
    }

    // A group with a transform of its own when matrix is given.
    qvGroup* group(const qvMatrix4f* matrix = nullptr)
    {
        qvGroup* pGroup = keep(new qvGroup);
        if (matrix != nullptr)
        {
            // The transform goes through keep as well, so the graph holds its own reference to it
            // until the case ends.
            qvTransform* pTransform = keep(new qvTransform);
            pTransform->setMatrix(*matrix);
            pGroup->setTransform(pTransform);
        }
        return pGroup;
    }

    qvGroup* translated(float x, float y, float z)
    {
        qvMatrix4f m(qvIdentityMatrix4f);
        m.translate(qvVec3f(x, y, z));
        return group(&m);
    }

private:
    // Takes a reference and returns the pointer with its own type, so callers need no casts; T
    // must convert to qvObject* to be stored.
    template <class T>
    T* keep(T* pObject)
    {
        pObject->ref();
        m_Objects.push_back(pObject);
        return pObject;
    }

    std::vector<qvObject*> m_Objects;
};

// Every path's image of a probe point, sorted so that the order of the paths
// does not matter.
std::vector<qvVec3f> imagesOf(qvCollisionPaths& paths, const qvVec3f& probe)
{
    std::vector<qvVec3f> images;
    // startPaths rewinds the cursor, so the images do not depend on where an earlier walk left it;
    // each path gets a fresh copy of the probe.
    for (paths.startPaths(); !paths.endOfPaths(); paths.nextTransform())
    {
        qvVec3f p = probe;
        paths.transformPoint(p);
        images.push_back(p);
    }
    // Orders by x, then y, then z with exact comparisons; the expected lists in kPathCases must
    // follow this order, as (1,0,7) before (1,5,0) does.
    std::sort(images.begin(), images.end(), [](const qvVec3f& a, const qvVec3f& b) {
        if (a.x != b.x)
            return a.x < b.x;
        if (a.y != b.y)
            return a.y < b.y;
        return a.z < b.z;
    });
    return images;
}

struct PathCase
{
    const char* name;
    // Builds the graph and returns the node whose paths are made.
    std::function<qvNode*(qvGraph&)> build;
    qvVec3f probe;
    std::vector<qvVec3f> expected;
};

// Failures and listings name the case, not its bytes.
void PrintTo(const PathCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

const PathCase kPathCases[] = {
    {"two translated groups under a root without transform",
        [](qvGraph& g) {
            qvGroup* pRoot = g.group();
            qvGroup* pUpper = g.translated(0, 2, 0);
            // The root has no transform and adds nothing; the two translations add up to (1,2,0).
            qvGroup* pLower = g.translated(1, 0, 0);
            qvNode* pNode = g.node();
            pRoot->addChild(pUpper);
            pUpper->addChild(pLower);
            pLower->addChild(pNode);
            return pNode;
        },
        qvVec3f(0, 0, 0), {qvVec3f(1, 2, 0)}},
    {"held by two groups, one without transform",
        [](qvGraph& g) {
            qvGroup* pMoved = g.translated(1, 0, 0);
            // A parent without a transform still makes a path, whose image of the origin is the
            // origin itself.
            qvGroup* pPlain = g.group();
            qvNode* pNode = g.node();
            pMoved->addChild(pNode);
            pPlain->addChild(pNode);
            return pNode;
        },
        qvVec3f(0, 0, 0), {qvVec3f(0, 0, 0), qvVec3f(1, 0, 0)}},
    {"chain of four translated groups",
        [](qvGraph& g) {
            qvNode* pNode = g.node();
            qvNode* pChild = pNode;
            for (int i = 0; i < 4; ++i)
            {
                // Each level adds one unit in x, so the single path maps the origin to (4,0,0).
                qvGroup* pGroup = g.translated(1, 0, 0);
                pGroup->addChild(pChild);
                pChild = pGroup;
            }
            return pNode;
        },
        qvVec3f(0, 0, 0), {qvVec3f(4, 0, 0)}},
    {"group shared under two parents",
        [](qvGraph& g) {
            qvGroup* pLeft = g.translated(0, 5, 0);
            qvGroup* pRight = g.translated(0, 0, 7);
            qvGroup* pShared = g.translated(1, 0, 0);
            qvNode* pNode = g.node();
            // Both paths pass through pShared's (1,0,0), one adding (0,5,0), the other (0,0,7).
            pLeft->addChild(pShared);
            pRight->addChild(pShared);
            pShared->addChild(pNode);
            return pNode;
        },
        qvVec3f(0, 0, 0), {qvVec3f(1, 0, 7), qvVec3f(1, 5, 0)}},
    {"diamond: two parents under one translated root",
        [](qvGraph& g) {
            qvGroup* pRoot = g.translated(0, 0, 1);
            qvGroup* pA = g.translated(1, 0, 0);
            qvGroup* pB = g.translated(0, 2, 0);
            qvNode* pNode = g.node();
            // The root's (0,0,1) appears on both paths: (1,0,1) through pA and (0,2,1) through pB.
            pRoot->addChild(pA);
            pRoot->addChild(pB);
            pA->addChild(pNode);
            pB->addChild(pNode);
            return pNode;
        },
        qvVec3f(0, 0, 0), {qvVec3f(0, 2, 1), qvVec3f(1, 0, 1)}},
    {"listed twice by one group: one parent, one path",
        [](qvGraph& g) {
            qvGroup* pGroup = g.translated(3, 0, 0);
            qvNode* pNode = g.node();
            pGroup->addChild(pNode);
            // Adding the same child twice must not make a second path.
            pGroup->addChild(pNode);
            return pNode;
        },
        qvVec3f(0, 0, 0), {qvVec3f(3, 0, 0)}},
    // The nearest ancestor stands leftmost: the parent's rotation acts after
    // the grand-parent's translation (drawing would do it the other way).
    {"nearest ancestor first in the product",
        [](qvGraph& g) {
            qvMatrix4f rotation(qvIdentityMatrix4f);
            // Traced: the outer group moves the origin to (1,0,0), then the 90 degree turn about Z
            // takes it to (0,1,0); applied the other way round, the point would end at (1,0,0).
            rotation.rotateZ(90.0f);
            qvGroup* pOuter = g.translated(1, 0, 0);
            qvGroup* pInner = g.group(&rotation);
            qvNode* pNode = g.node();
            pOuter->addChild(pInner);
            pInner->addChild(pNode);
            return pNode;
        },
        qvVec3f(0, 0, 0), {qvVec3f(0, 1, 0)}},
    {"no parents: no path",
        [](qvGraph& g) { return static_cast<qvNode*>(g.node()); }, qvVec3f(0, 0, 0), {}},
};

// The parameterized fixture adds nothing; each PathCase arrives through GetParam.
class qvCollisionPathsCase : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(qvCollisionPathsCase, OnePathPerChainOfAncestors)
{
    const PathCase& c = GetParam();
    // graph is declared before paths, so paths is destroyed first and the graph drops its
    // references last.
    qvGraph graph;
    qvNode* pNode = c.build(graph);
    qvCollisionPaths paths;
    paths.reCreateCollisionPaths(pNode);

    const std::vector<qvVec3f> images = imagesOf(paths, c.probe);
    // ASSERT stops the case before the loop reads past the shorter list.
    ASSERT_EQ(c.expected.size(), images.size());
    // The count reported must match the number of paths the walk visited.
    EXPECT_EQ(c.expected.size(), paths.getNumberOfPaths());
    for (size_t i = 0; i < images.size(); ++i)
    {
        EXPECT_NEAR(c.expected[i].x, images[i].x, 1e-5f) << i;
        EXPECT_NEAR(c.expected[i].y, images[i].y, 1e-5f) << i;
        EXPECT_NEAR(c.expected[i].z, images[i].z, 1e-5f) << i;
    }
}

// Instances are named by index, because the case names hold spaces, which test names cannot.
INSTANTIATE_TEST_SUITE_P(Graphs, qvCollisionPathsCase, ::testing::ValuesIn(kPathCases),
    [](const ::testing::TestParamInfo<PathCase>& info) { return "Case" + std::to_string(info.index); });

TEST(qvCollisionPaths, ProductIsParentTimesGrandParent)
{
    qvGraph graph;
    qvMatrix4f rotation(qvIdentityMatrix4f);
    rotation.rotateZ(30.0f);
    qvMatrix4f translation(qvIdentityMatrix4f);
    translation.translate(qvVec3f(2, -1, 4));
    qvGroup* pOuter = graph.group(&translation);
    qvGroup* pInner = graph.group(&rotation);
    qvNode* pNode = graph.node();
    pOuter->addChild(pInner);
    pInner->addChild(pNode);

    qvCollisionPaths paths;
    paths.reCreateCollisionPaths(pNode);
    paths.startPaths();
    ASSERT_FALSE(paths.endOfPaths());
    // There is exactly one path, whose matrix is the parent's rotation times the grand-parent's
    // translation, in that order.
    EXPECT_TRUE(paths.getCurrentMatrix() == rotation * translation);
    paths.nextTransform();
    EXPECT_TRUE(paths.endOfPaths());
}

TEST(qvCollisionPaths, NoCursorGivesTheIdentity)
{
    qvGraph graph;
    qvGroup* pGroup = graph.translated(1, 2, 3);
    qvNode* pNode = graph.node();
    pGroup->addChild(pNode);

    qvCollisionPaths paths;
    // A fresh object has no paths, and its cursor is already at the end.
    EXPECT_TRUE(paths.endOfPaths());
    paths.reCreateCollisionPaths(pNode);
    // Before the walk starts and after it has passed the last path.
    for (int pass = 0; pass < 2; ++pass)
    {
        // reCreateCollisionPaths does not start the cursor, so the first pass sees it off the
        // paths, where transformPoint leaves the point unchanged.
        EXPECT_TRUE(paths.endOfPaths());
        EXPECT_TRUE(paths.getCurrentMatrix() == qvIdentityMatrix4f);
        qvVec3f p(5, 6, 7);
        paths.transformPoint(p);
        EXPECT_EQ(qvVec3f(5, 6, 7), p);
        paths.startPaths();
        ASSERT_FALSE(paths.endOfPaths());
        paths.nextTransform();
        paths.nextTransform(); // past the end stays past the end
    }
}

TEST(qvCollisionPaths, IdentityPathAndClear)
{
    qvGraph graph;
    qvGroup* pA = graph.translated(1, 0, 0);
    qvGroup* pB = graph.translated(2, 0, 0);
    qvNode* pNode = graph.node();
    pA->addChild(pNode);
    pB->addChild(pNode);

    qvCollisionPaths paths;
    paths.reCreateCollisionPaths(pNode);
    EXPECT_EQ(2u, paths.getNumberOfPaths());

    // Replaces whatever was there with exactly one identity path.
    paths.reCreateCollisionPaths();
    EXPECT_EQ(1u, paths.getNumberOfPaths());
    paths.startPaths();
    EXPECT_TRUE(paths.getCurrentMatrix() == qvIdentityMatrix4f);

    paths.clear();
    EXPECT_EQ(0u, paths.getNumberOfPaths());
    EXPECT_TRUE(paths.endOfPaths());
    // On an empty set, startPaths finds no first path, so the cursor is at the end at once.
    paths.startPaths();
    EXPECT_TRUE(paths.endOfPaths());
}
}
