// The CPU cost of one frame (applyPhysics) of a scene whose entity network
// holds N interactive enemies with collision detection on, each with a cube
// as its item and the default collision handler, walking under a few wandering
// controllers among M passive boxes placed by transforms over the ground; the
// area grows with N + M so that the density stays the same. The cost per
// entity is the frame time over N, and its growth from 1,000 to 10,000
// entities measured in paired rounds. Also the cost of building such a network
// under a single controller, and of tearing it down.
#include "entitynet/qvenemynode.h"
#include "entitynet/qventitynet.h"
#include "entitynet/qviacontroller.h"
#include "physics/qvdefaultcollisionhandler.h"
#include "render/qvrenderaction.h"
#include "scene/qvcustomshape.h"
#include "scene/qvgroup.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"
#include "scene/qvtransform.h"
#include "scene/qvtriangles.h"
#include "scene/qvvertexcontainer.h"

#include "qvbenchclock.h"
#include "qvbenchcontext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
const float kDt = 1.0f / 60.0f;
// Ground per object (entity or box), in square units.
const float kAreaPerObject = 16.0f;
const unsigned kControllers = 8;

void ensureLibrary()
{
    static const bool s_bReady = [] {
        if (!qvBenchMakeContext())
            std::abort();
        initSceneGraph(nullptr);
        return true;
    }();
    (void)s_bReady;
}

// A custom shape over a cube of half-size h around its origin, with its box
// set built.
qvCustomShape* cube(float h, CollisionType type, ObjectState state)
{
    qvVertexContainer* vc = new qvVertexContainer;
    vc->initVertexArray(8, false);
    for (int i = 0; i < 8; ++i)
        vc->m_pVertexArray->pushBack(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
    static const unsigned kFaces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4,
        2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    vc->initIndexArray(1);
    qvDynamicVector<unsigned>& row = vc->m_IndexArrays.initVector(0, 36);
    for (unsigned i = 0; i < 36; ++i)
        row[i] = kFaces[i];
    qvTriangles* triangles = new qvTriangles;
    triangles->setVertexContainer(vc);
    qvCustomShape* shape = new qvCustomShape(type, state);
    shape->setGeometry(triangles);
    shape->updateBoundingBoxSet();
    return shape;
}

// Pushes its entities forward every frame while their heading turns slowly.
class qvWanderController : public qvIAController
{
public:
    qvWanderController(qvEntityNet& net, float yaw, float turn) : qvIAController(net), m_fYaw(yaw), m_fTurn(turn) {}
    void processAI(float) override
    {
        m_fYaw += m_fTurn;
        if (m_fYaw >= 180.0f)
            m_fYaw -= 360.0f;
        setOrientation(m_fYaw, 0.0f);
        setMovingState(0.0f, 0.5f, 0.0f);
    }

private:
    float m_fYaw;
    float m_fTurn;
};

struct CollisionScene
{
    CollisionScene(unsigned nEntities, unsigned nBoxes)
    {
        ensureLibrary();
        std::mt19937 random(1234);
        const float side = std::sqrt(kAreaPerObject * float(nEntities + nBoxes));
        std::uniform_real_distribution<float> across(0.0f, side);
        std::uniform_real_distribution<float> size(0.3f, 1.0f);

        root = qvSgSingletons::getSceneManager().createNewScene();
        qvGroup* world = new qvGroup;
        root->setWorldRoot(world);
        for (unsigned i = 0; i < nBoxes; ++i)
        {
            const float h = size(random);
            qvTransform* transform = new qvTransform;
            qvMatrix4f m = qvIdentityMatrix4f;
            m.translate(qvVec3f(across(random), across(random), h));
            transform->setMatrix(m);
            qvGroup* group = new qvGroup;
            group->setTransform(transform);
            group->addChild(cube(h, BOUNDINGBOX, PASSIVE));
            world->addChild(group);
        }

        qvEntityNet& net = root->getEntityNet();
        std::vector<qvWanderController*> controllers;
        for (unsigned c = 0; c < kControllers; ++c)
            controllers.push_back(new qvWanderController(net, 45.0f * float(c), c % 2 ? 1.5f : -1.0f));
        for (unsigned i = 0; i < nEntities; ++i)
        {
            qvEnemyNode* enemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
            // The item is drawn and placed by its entity: it takes part in
            // no test of its own.
            qvCustomShape* item = cube(0.25f, BOUNDINGFACESET, PASSIVE);
            item->setEnableDetection(false);
            enemy->setDrawItem(item);
            enemy->setController(controllers[i % kControllers]);
            const qvVec3f at(across(random), across(random), 0.0f);
            enemy->setPosition(at);
            enemy->setLastPosition(at);
            enemy->addCollisionHandler(new qvDefaultCollisionHandler);
            net.addEntity(enemy);
        }
        for (qvWanderController* controller : controllers)
            controller->setEnable(true);
        action.setScene(root);
        // Under way before the timing starts.
        for (int i = 0; i < 2; ++i)
            action.applyPhysics(kDt);
    }
    ~CollisionScene()
    {
        action.setScene(nullptr);
        qvSgSingletons::getSceneManager().destroyScene(root);
    }
    qvSceneRoot* root;
    qvRenderAction action;
};

// N entities among as many boxes.
void BM_CollisionFrame(benchmark::State& state)
{
    const unsigned n = unsigned(state.range(0));
    CollisionScene scene(n, n);
    for (auto _ : state)
        scene.action.applyPhysics(kDt);
    state.counters["entities"] = n;
    state.counters["per_entity"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CollisionFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// This thread's CPU time per entity and frame over a few frames of a fresh
// scene of n entities among n boxes, after as many frames untimed.
double perEntity(unsigned n, int frames)
{
    CollisionScene scene(n, n);
    for (int i = 0; i < frames; ++i)
        scene.action.applyPhysics(kDt);
    const double t0 = qvThreadSeconds();
    for (int i = 0; i < frames; ++i)
        scene.action.applyPhysics(kDt);
    return (qvThreadSeconds() - t0) / double(frames) / double(n);
}

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The growth of the cost per entity from 1,000 to 10,000 entities, measured
// in rounds that time both sizes one after the other, so that each pair sees
// the same machine: on a shared machine the speed drifts by more than the
// figure's margin between runs a few seconds apart. The collision manager is
// one for the process, so the scenes cannot both be alive: each round builds
// them in turn.
void BM_CollisionGrowth(benchmark::State& state)
{
    const int rounds = 9;
    std::vector<double> small, large, ratios;
    for (auto _ : state)
    {
        for (int r = 0; r < rounds; ++r)
        {
            const double s = perEntity(1000, 200);
            const double l = perEntity(10000, 20);
            small.push_back(s);
            large.push_back(l);
            ratios.push_back(l / s);
        }
    }
    state.counters["per_entity_1000_us"] = median(small) * 1e6;
    state.counters["per_entity_10000_us"] = median(large) * 1e6;
    state.counters["ratio_median"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}
BENCHMARK(BM_CollisionGrowth)->Iterations(1)->Unit(benchmark::kSecond);

// Building N entities under one controller into a network, then deleting it.
void BM_BuildNetwork(benchmark::State& state)
{
    ensureLibrary();
    const unsigned n = unsigned(state.range(0));
    for (auto _ : state)
    {
        qvEntityNet net;
        qvWanderController* controller = new qvWanderController(net, 0.0f, 1.0f);
        for (unsigned i = 0; i < n; ++i)
        {
            qvEnemyNode* enemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
            enemy->setController(controller);
            net.addEntity(enemy);
        }
        net.removeAllEntities();
    }
    state.counters["per_entity"] = benchmark::Counter(double(n),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildNetwork)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
