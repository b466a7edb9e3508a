#include "treewalker/qvobjectcollecttreewalker.h"
#include "treewalker/qvtreewalker.h"

#include "entitynet/qvenemynode.h"
#include "entitynet/qventitynet.h"
#include "io/qvsavetestsupport.h"
#include "io/qvscenestorage.h"
#include "render/qvrenderstate.h"
#include "render/qvtextureimage.h"
#include "scene/qvcamera.h"
#include "scene/qvcube.h"
#include "scene/qvcustomshape.h"
#include "scene/qvgroup.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvpointlight.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvsceneroot.h"
#include "scene/qvswitch.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtransform.h"
#include "scene/qvtriangles.h"
#include "scene/qvvertexcontainer.h"
#include "support/qvhostilescenes.h"
#include "support/qvsmallstack.h"
#include "support/qvtempdir.h"

#include "qvrcptr.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qvSaveTest;

namespace
{
// Writes down every call it gets, with the object's name, and passes it on
// to the base walker.
class JournalWalker : public qvTreeWalker
{
public:
    std::vector<std::string> calls;

    void traverse(qvObject* p) override { note("traverse", p), qvTreeWalker::traverse(p); }
    void visitSceneRoot(qvSceneRoot* p) override { note("sceneRoot", p), qvTreeWalker::visitSceneRoot(p); }
    void visitNode(qvNode* p) override { note("node", p), qvTreeWalker::visitNode(p); }
    void visitCamera(qvCamera* p) override { note("camera", p), qvTreeWalker::visitCamera(p); }
    void visitHierarchy(qvHierarchy* p) override { note("hierarchy", p), qvTreeWalker::visitHierarchy(p); }
    void visitGroup(qvGroup* p) override { note("group", p), qvTreeWalker::visitGroup(p); }
    void visitSwitch(qvSwitch* p) override { note("switch", p), qvTreeWalker::visitSwitch(p); }
    void visitDrawItem(qvDrawItem* p) override { note("drawItem", p), qvTreeWalker::visitDrawItem(p); }
    void visitShape(qvShape* p) override { note("shape", p), qvTreeWalker::visitShape(p); }
    void visitCustomShape(qvCustomShape* p) override { note("customShape", p), qvTreeWalker::visitCustomShape(p); }
    void visitRenderPropertySet(qvRenderPropertySet* p) override
    {
        note("set", p), qvTreeWalker::visitRenderPropertySet(p);
    }
    void visitRenderProperty(qvRenderProperty* p) override { note("property", p), qvTreeWalker::visitRenderProperty(p); }
    void visitMaterialRenderProperty(qvMaterialRenderProperty* p) override
    {
        note("material", p), qvTreeWalker::visitMaterialRenderProperty(p);
    }
    void visitTextureRenderProperty(qvTextureRenderProperty* p) override
    {
        note("texture", p), qvTreeWalker::visitTextureRenderProperty(p);
    }
    void visitTextureImage(qvTextureRenderProperty* p, qvTextureImage* pImage) override
    {
        calls.push_back("image " + pImage->getTextureLookUpName() + " of " + p->getName());
    }
    void visitRenderState(qvRenderState* p) override { note("renderState", p), qvTreeWalker::visitRenderState(p); }
    void visitGeometry(qvGeometry* p) override { note("geometry", p), qvTreeWalker::visitGeometry(p); }
    void visitTriangles(qvTriangles* p) override { note("triangles", p), qvTreeWalker::visitTriangles(p); }
    void visitTransform(qvTransform* p) override { note("transform", p), qvTreeWalker::visitTransform(p); }
    void visitVertexContainer(qvVertexContainer* p) override
    {
        note("container", p), qvTreeWalker::visitVertexContainer(p);
    }
    void visitLight(qvLight* p) override { note("light", p), qvTreeWalker::visitLight(p); }
    void visitPointLight(qvPointLight* p) override { note("pointLight", p), qvTreeWalker::visitPointLight(p); }

private:
    template <class T> void note(const char* what, const T* p) { calls.push_back(std::string(what) + " " + p->getName()); }
};

// Counts the visits of every object.
class CountingWalker : public qvTreeWalker
{
public:
    std::map<const qvObject*, unsigned> visits;
    size_t total = 0;

    void traverse(qvObject* p) override
    {
        ++visits[p];
        ++total;
        qvTreeWalker::traverse(p);
    }
};

// Counts the hierarchies it is inside around the base visitHierarchy or
// the base traverse, as a host's walker that pushes and pops a matrix
// would, and writes down each node with that depth, each group's own visit
// and the end of each hierarchy's subtree. A hook may act at any node.
class DepthWalker : public qvTreeWalker
{
public:
    explicit DepthWalker(bool aroundTraverse = false) : m_bAroundTraverse(aroundTraverse) {}

    std::vector<std::string> calls;
    bool journal = true;
    unsigned depth = 0;
    unsigned deepest = 0;
    size_t groups = 0;
    std::function<void(qvNode*)> atNode;

    void traverse(qvObject* p) override
    {
        if (qvNode* pNode = dynamic_cast<qvNode*>(p))
        {
            if (journal)
                calls.push_back(pNode->getName() + " at " + std::to_string(depth));
            if (atNode)
                atNode(pNode);
        }
        qvHierarchy* pHierarchy = m_bAroundTraverse ? dynamic_cast<qvHierarchy*>(p) : nullptr;
        if (pHierarchy)
            enter();
        qvTreeWalker::traverse(p);
        if (pHierarchy)
            leave(pHierarchy);
    }
    void visitHierarchy(qvHierarchy* p) override
    {
        if (!m_bAroundTraverse)
            enter();
        qvTreeWalker::visitHierarchy(p);
        if (!m_bAroundTraverse)
            leave(p);
    }
    void visitGroup(qvGroup* p) override
    {
        ++groups;
        if (journal)
            calls.push_back("group " + p->getName());
    }

private:
    void enter()
    {
        if (++depth > deepest)
            deepest = depth;
    }
    void leave(qvHierarchy* p)
    {
        --depth;
        if (journal)
            calls.push_back("end " + p->getName());
    }

    bool m_bAroundTraverse;
};

class qvTreeWalkerTest : public qvSaveTestFixture
{
protected:
    // A camera; a world with a transform holding a textured, lit triangle
    // shape and a switch that holds a point light and the shape again.
    void SetUp() override
    {
        qvSaveTestFixture::SetUp();
        m_pRoot = newScene();
        m_pRoot->setName("root");
        m_pCamera = new qvCamera;
        m_pCamera->setName("eye");
        m_pRoot->setSceneCamera(m_pCamera);

        m_pImage.reset(new qvTextureImage);
        m_pImage->createImage(qvSourcePath("scenes/textures/grid.tga"), "walker grid", QV_TEXTURE_2D);
        m_pTexture = new qvTextureRenderProperty;
        m_pTexture->setName("texture");
        m_pTexture->setTextureImage(m_pImage.get(), 1);
        m_pMaterial = new qvMaterialRenderProperty;
        m_pMaterial->setName("material");
        m_pSet = new qvRenderPropertySet;
        m_pSet->setName("set");
        m_pSet->addRenderProperty(m_pTexture);
        m_pSet->addRenderProperty(m_pMaterial);

        m_pContainer = new qvVertexContainer;
        m_pContainer->setName("container");
        fillContainer(m_pContainer, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {}, {{0, 1, 2}});
        m_pGeometry = new qvTriangles;
        m_pGeometry->setName("triangles");
        m_pGeometry->setVertexContainer(m_pContainer);
        m_pShape = new qvCustomShape;
        m_pShape->setName("shape");
        m_pShape->setGeometry(m_pGeometry);
        m_pShape->setRenderPropertySet(m_pSet);
        m_pShape->getRenderState().setName("state");

        m_pLight = new qvPointLight;
        m_pLight->setName("light");
        m_pSwitch = new qvSwitch;
        m_pSwitch->setName("switch");
        m_pSwitch->addChild(m_pLight);
        m_pSwitch->addChild(m_pShape);

        m_pTransform = new qvTransform;
        m_pTransform->setName("placement");
        m_pWorld = new qvGroup;
        m_pWorld->setTransform(m_pTransform);
        m_pWorld->addChild(m_pShape);
        m_pWorld->addChild(m_pSwitch);
        m_pRoot->setWorldRoot(m_pWorld);
        m_pWorld->setName("world");
    }

    // A scene of 100,000 groups one under the other below the world, the
    // shape under the last.
    qvSceneRoot* loadChain()
    {
        return keep(qvSgSingletons::getSceneStorage().loadScene(
            m_Dir.write("chain.qsa", qvHostileScenes::chain(100000, true))));
    }

    // A new scene's world holding a cube, A > Inner > Shared and B > Shared,
    // with a lamp under Shared.
    qvGroup* layeredWorld()
    {
        auto group = [](const char* name) {
            qvGroup* p = new qvGroup;
            p->setName(name);
            return p;
        };
        qvGroup* pShared = group("Shared");
        qvPointLight* pLamp = new qvPointLight;
        pLamp->setName("lamp");
        pShared->addChild(pLamp);
        qvGroup* pInner = group("Inner");
        pInner->addChild(pShared);
        qvGroup* pA = group("A");
        pA->addChild(pInner);
        qvGroup* pB = group("B");
        pB->addChild(pShared);
        qvCube* pCube = new qvCube;
        pCube->setName("cube");
        qvGroup* pWorld = new qvGroup;
        newScene()->setWorldRoot(pWorld);
        pWorld->setName("world");
        pWorld->addChild(pCube);
        pWorld->addChild(pA);
        pWorld->addChild(pB);
        return pWorld;
    }

    // What a DepthWalker writes down for B's subtree, B at depth d.
    static std::vector<std::string> walkOfB(unsigned d)
    {
        return {"B at " + std::to_string(d), "Shared at " + std::to_string(d + 1), "lamp at " + std::to_string(d + 2),
                "group Shared", "end Shared", "group B", "end B"};
    }

    // What it writes down for the layered world.
    static std::vector<std::string> walkOfLayeredWorld()
    {
        std::vector<std::string> calls = {"world at 0", "cube at 1",     "A at 1",       "Inner at 2",
                                          "Shared at 3", "lamp at 4",    "group Shared", "end Shared",
                                          "group Inner", "end Inner",    "group A",      "end A"};
        const std::vector<std::string> b = walkOfB(1);
        calls.insert(calls.end(), b.begin(), b.end());
        calls.push_back("group world");
        calls.push_back("end world");
        return calls;
    }

    qvTempDir m_Dir{"qvwalker"};
    qvSceneRoot* m_pRoot = nullptr;
    qvCamera* m_pCamera = nullptr;
    qvRCPtr<qvTextureImage> m_pImage;
    qvTextureRenderProperty* m_pTexture = nullptr;
    qvMaterialRenderProperty* m_pMaterial = nullptr;
    qvRenderPropertySet* m_pSet = nullptr;
    qvVertexContainer* m_pContainer = nullptr;
    qvTriangles* m_pGeometry = nullptr;
    qvCustomShape* m_pShape = nullptr;
    qvPointLight* m_pLight = nullptr;
    qvSwitch* m_pSwitch = nullptr;
    qvTransform* m_pTransform = nullptr;
    qvGroup* m_pWorld = nullptr;
};
}

// Every object reached goes through traverse, each class's visit follows
// from the most general, and a hierarchy's own visit comes after its
// children and its transform, as a walk that recursed would make them.
TEST_F(qvTreeWalkerTest, VisitsEveryObjectInDepthFirstOrder)
{
    const std::vector<std::string> shape = {
        "traverse shape", "node shape", "drawItem shape", "shape shape", "traverse set", "set set",
        "traverse texture", "property texture", "texture texture", "image walker grid of texture",
        "traverse material", "property material", "material material", "traverse state", "renderState state",
        "customShape shape", "traverse triangles", "geometry triangles", "traverse container",
        "container container", "triangles triangles"};
    std::vector<std::string> expected = {"traverse root", "sceneRoot root", "traverse eye", "node eye", "camera eye",
                                         "traverse world", "node world", "hierarchy world"};
    expected.insert(expected.end(), shape.begin(), shape.end());
    for (const char* call : {"traverse switch", "node switch", "hierarchy switch", "traverse light", "node light",
                             "light light", "pointLight light"})
        expected.push_back(call);
    expected.insert(expected.end(), shape.begin(), shape.end());
    for (const char* call : {"switch switch", "traverse placement", "transform placement", "group world"})
        expected.push_back(call);

    JournalWalker walker;
    walker.walk(m_pRoot);
    EXPECT_EQ(walker.calls, expected);

    // A walk from any object covers what hangs below it.
    walker.calls.clear();
    walker.walk(static_cast<qvObject*>(m_pGeometry));
    EXPECT_EQ(walker.calls, std::vector<std::string>(shape.end() - 5, shape.end()));
}

// The categories an object is collected under, each object once, with the
// images of the texture properties; the entity network is not walked.
TEST_F(qvTreeWalkerTest, CollectsEveryObjectOnceByCategory)
{
    qvEnemyNode* pEnemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
    qvCustomShape* pBody = new qvCustomShape;
    pEnemy->setDrawItem(pBody);
    m_pRoot->getEntityNet().addEntity(pEnemy);

    qvObjectCollectTreeWalker walker;
    walker.walk(m_pRoot);
    const std::map<qvObjectType, std::set<qvObject*>> expected = {
        {QV_SCENE_ROOT, {m_pRoot}},
        {QV_CAMERA, {m_pCamera}},
        {QV_HIERARCHY, {m_pWorld, m_pSwitch}},
        {QV_TRANSFORM, {m_pTransform}},
        {QV_SHAPE, {m_pShape}},
        {QV_RENDER_STATE, {&m_pShape->getRenderState()}},
        {QV_RENDER_PROPERTY_SET, {m_pSet}},
        {QV_RENDER_PROPERTY, {m_pTexture, m_pMaterial}},
        {QV_GEOMETRY, {m_pGeometry}},
        {QV_VERTEX_CONTAINER, {m_pContainer}},
        {QV_LIGHT, {m_pLight}},
    };
    EXPECT_EQ(walker.getCollectedObjects(), expected);
    EXPECT_EQ(walker.getCollectedImages(), std::set<qvTextureImage*>{m_pImage.get()});

    // A second walk starts from empty collections.
    walker.walk(static_cast<qvObject*>(m_pTransform));
    EXPECT_EQ(walker.getCollectedObjects(),
              (std::map<qvObjectType, std::set<qvObject*>>{{QV_TRANSFORM, {m_pTransform}}}));
    EXPECT_TRUE(walker.getCollectedImages().empty());
}

// A node held in several places is visited once for every path to it, and
// the hierarchies' bound on the paths of a node bounds the walk: a ladder
// whose every level doubles the paths stops doubling at the bound.
TEST_F(qvTreeWalkerTest, SharedSubtreesAreVisitedOncePerPath)
{
    CountingWalker shared;
    shared.walk(m_pRoot);
    EXPECT_EQ(shared.visits[m_pShape], 2u);
    EXPECT_EQ(shared.visits[m_pContainer], 2u);
    EXPECT_EQ(shared.visits[m_pLight], 1u);

    qvTempDir dir("qvwalker");
    const struct
    {
        unsigned levels;
        unsigned paths;
    } cases[] = {{4, 16}, {12, 4096}, {16, 4096}, {24, 4096}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.levels);
        m_messages.clear();
        qvSceneRoot* pLadder =
            keep(qvSgSingletons::getSceneStorage().loadScene(dir.write("ladder.qsa", qvHostileScenes::ladder(c.levels))));
        ASSERT_NE(pLadder, nullptr);
        CountingWalker walker;
        walker.walk(pLadder);
        qvCustomShape* pLeaf = nullptr;
        for (const auto& visit : walker.visits)
            if (qvCustomShape* p = dynamic_cast<qvCustomShape*>(const_cast<qvObject*>(visit.first)))
                pLeaf = p;
        ASSERT_NE(pLeaf, nullptr);
        EXPECT_EQ(walker.visits[pLeaf], c.paths);
        EXPECT_EQ(pLeaf->getCollisionPaths().getNumberOfPaths(), c.paths);
        // Each path of the shape passes its geometry, container, render
        // state and the groups above: the walk stays within a small
        // multiple of the bound for every level.
        EXPECT_LE(walker.total, size_t(c.paths) * 5 + size_t(c.levels) * 2 * 4096 * 2);
    }
}

// A chain of 100,000 groups walks on a stack of 256 KiB, also with a
// walker whose visits come after the children.
TEST_F(qvTreeWalkerTest, ADeepChainWalksOnASmallStack)
{
    qvSceneRoot* pChain = loadChain();
    ASSERT_NE(pChain, nullptr);

    struct LastGroups : public qvObjectCollectTreeWalker
    {
        std::vector<const qvGroup*> order;
        unsigned depth = 0;
        unsigned shapeDepth = 0;
        void visitHierarchy(qvHierarchy* p) override
        {
            ++depth;
            qvObjectCollectTreeWalker::visitHierarchy(p);
            --depth;
        }
        void visitCustomShape(qvCustomShape* p) override
        {
            shapeDepth = depth;
            qvObjectCollectTreeWalker::visitCustomShape(p);
        }
        void visitGroup(qvGroup* p) override { order.push_back(p); }
    } walker;
    ASSERT_TRUE(runOnSmallStack([&] { walker.walk(pChain); }));
    // Counted around the base visitHierarchy, the depth is the shape's own
    // at the bottom and none at the end.
    EXPECT_EQ(walker.shapeDepth, 100001u);
    EXPECT_EQ(walker.depth, 0u);
    EXPECT_EQ(walker.getCollectedObjects()[QV_HIERARCHY].size(), 100001u);
    EXPECT_EQ(walker.getCollectedObjects()[QV_SHAPE].size(), 1u);
    // The deepest group's visit comes first, the world's last.
    ASSERT_EQ(walker.order.size(), 100001u);
    EXPECT_EQ(walker.order.back(), pChain->getWorldRoot());
    EXPECT_EQ(walker.order.front()->getChildCount(), 1u);
    EXPECT_NE(dynamic_cast<const qvCustomShape*>(walker.order.front()->getChild(0)), nullptr);
}

// Work a walker does around the base visitHierarchy or traverse brackets the
// hierarchy's subtree: a depth counted there is the node's own, also for a
// node held at two depths, and a group's own visit comes inside.
TEST_F(qvTreeWalkerTest, WorkAroundTheBaseCallsBracketsTheSubtree)
{
    qvGroup* pWorld = layeredWorld();
    for (bool aroundTraverse : {false, true})
    {
        SCOPED_TRACE(aroundTraverse ? "around traverse" : "around visitHierarchy");
        DepthWalker walker(aroundTraverse);
        walker.walk(pWorld);
        EXPECT_EQ(walker.calls, walkOfLayeredWorld());
        EXPECT_EQ(walker.deepest, 4u);
        EXPECT_EQ(walker.depth, 0u);
    }
}

// A visit may start another walk, with another walker or with the walker
// itself: that walk runs to its end, and the outer one goes on where it was.
TEST_F(qvTreeWalkerTest, ANestedWalkLetsTheOuterOneFinish)
{
    qvGroup* pWorld = layeredWorld();
    qvNode* pB = pWorld->getChild(2);
    for (bool sameWalker : {false, true})
    {
        SCOPED_TRACE(sameWalker ? "the walker itself" : "another walker");
        DepthWalker outer;
        DepthWalker other;
        DepthWalker& inner = sameWalker ? outer : other;
        bool started = false;
        outer.atNode = [&](qvNode* p) {
            if (p->getName() == "Inner" && !started)
            {
                started = true;
                inner.walk(pB);
            }
        };
        outer.walk(pWorld);

        std::vector<std::string> expected = walkOfLayeredWorld();
        if (sameWalker)
        {
            // Inside A, at Inner's depth, before Inner's subtree.
            const std::vector<std::string> b = walkOfB(2);
            expected.insert(expected.begin() + 4, b.begin(), b.end());
        }
        else
            EXPECT_EQ(other.calls, walkOfB(0));
        EXPECT_EQ(outer.calls, expected);
        EXPECT_EQ(outer.depth, 0u);
    }
}

// A walk goes as deep as the scene on a thread's small stack and on a
// host's own fiber, whose room the walker cannot know; a walk started at the
// bottom of the chain goes all the way down again, and both finish.
TEST_F(qvTreeWalkerTest, AWalkStartedAtTheBottomOfADeepChainGoesDownAgain)
{
    qvSceneRoot* pChain = loadChain();
    ASSERT_NE(pChain, nullptr);
    const struct
    {
        const char* name;
        std::function<bool(const std::function<void()>&)> run;
    } stacks[] = {
        {"a thread of 256 KiB", [](const std::function<void()>& work) { return runOnSmallStack(work); }},
        {"a fiber of 256 KiB", [](const std::function<void()>& work) { return runOnFiber(work); }},
    };
    for (const auto& stack : stacks)
    {
        SCOPED_TRACE(stack.name);
        DepthWalker outer;
        DepthWalker inner;
        outer.journal = inner.journal = false;
        unsigned startedAt = 0;
        outer.atNode = [&](qvNode* p) {
            if (dynamic_cast<qvCustomShape*>(p))
            {
                startedAt = outer.depth;
                inner.walk(pChain);
            }
        };
        ASSERT_TRUE(stack.run([&] { outer.walk(pChain); }));
        EXPECT_EQ(startedAt, 100001u);
        for (const DepthWalker* pWalker : {&outer, &inner})
        {
            EXPECT_EQ(pWalker->deepest, 100001u);
            EXPECT_EQ(pWalker->groups, 100001u);
            EXPECT_EQ(pWalker->depth, 0u);
        }
    }
}

// An exception a visit throws ends the walk and reaches the caller of walk,
// from the thread's own stack and from the bottom of a deep chain on a small
// one, through the many segments that a walker with a large frame at every
// level needs; the walker then walks the whole scene again.
TEST_F(qvTreeWalkerTest, AThrowingVisitEndsTheWalkAndTheWalkerWalksAgain)
{
    qvSceneRoot* pChain = loadChain();
    ASSERT_NE(pChain, nullptr);
    const struct
    {
        const char* name;
        qvSceneRoot* pRoot;
        bool smallStack;
        unsigned shapeDepth;
        unsigned deepest;
        size_t groups;
    } cases[] = {
        // The fixture's shape is also under the switch.
        {"the shape under the world", m_pRoot, false, 1, 2, 1},
        {"the shape at the bottom of the chain", pChain, true, 100001, 100001, 100001},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        struct LargeFrameWalker : public DepthWalker
        {
            void visitHierarchy(qvHierarchy* p) override
            {
                volatile char room[256];
                room[0] = 0;
                DepthWalker::visitHierarchy(p);
                room[1] = room[0];
            }
        } walker;
        walker.journal = false;
        bool armed = true;
        walker.atNode = [&](qvNode* p) {
            if (armed && dynamic_cast<qvCustomShape*>(p))
                throw std::runtime_error("stopped at depth " + std::to_string(walker.depth));
        };
        std::string caught;
        auto work = [&] {
            try
            {
                walker.walk(c.pRoot);
            }
            catch (const std::runtime_error& error)
            {
                caught = error.what();
            }
            armed = false;
            walker.depth = walker.deepest = 0;
            walker.groups = 0;
            walker.walk(c.pRoot);
        };
        if (c.smallStack)
            ASSERT_TRUE(runOnSmallStack(work));
        else
            work();
        EXPECT_EQ(caught, "stopped at depth " + std::to_string(c.shapeDepth));
        EXPECT_EQ(walker.deepest, c.deepest);
        EXPECT_EQ(walker.groups, c.groups);
        EXPECT_EQ(walker.depth, 0u);
    }
}
