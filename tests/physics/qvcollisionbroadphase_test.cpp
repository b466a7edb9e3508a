// The manager's runs, which test only the pairs whose bounds can touch,
// against every pair in list order (the step as the lists define it, run
// here through the properties' own steps): on random scenes of every
// detection type, moved, retyped, enabled, disabled, added and removed
// between and during frames, the states, positions, forces, blocked flags,
// path cursors and failed checks must be the same after every run. The
// blocked flags are read after every frame, or of a few objects only until
// the last frame (flags nobody reads are put in place when read).
#include "base/qvassert.h"
#include "physics/qvcollisiontestobjects.h"
#include "physics/qvdefaultcollisionhandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace qvCollisionTest;

namespace
{
std::string bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    std::ostringstream out;
    out << std::hex << u;
    return out.str();
}

std::string bits(const qvVec3f& v)
{
    return bits(v.x) + "," + bits(v.y) + "," + bits(v.z);
}

// Writes what each post-step sees into the log, after the default handler
// has moved the object.
class qvLogHandler : public qvCollisionHandler
{
public:
    qvLogHandler(std::vector<std::string>& log, int tag) : m_rLog(log), m_nTag(tag) {}
    void handleCollisionPre(qvCollisionProperty*, float) override {}
    void handleCollisionPost(qvCollisionProperty* property, qvCollisionStates& states) override
    {
        m_rLog.push_back("post " + std::to_string(m_nTag) + " " + bits(states.contact) + " " +
            std::to_string(states.collidedX) + std::to_string(states.collidedY) + std::to_string(states.collidedZ) +
            " at " + bits(property->getPosition()) + " last " + bits(property->getLastPosition()) + " forces " +
            bits(property->getEnvironmentForces()));
    }

private:
    std::vector<std::string>& m_rLog;
    int m_nTag;
};

struct Object
{
    std::unique_ptr<qvTestCollisionObject> property;
    int tag;
    qvVec3f velocity;
};

// One world built from a seed and driven frame by frame; allPairs chooses
// how each active object's run is made.
class World
{
public:
    // madeOff: a third of the objects are made with their detection off, as
    // a loader makes scenery that takes no part in collisions (the changes
    // between frames switch them on and off).
    World(unsigned seed, bool allPairs, bool readAllFlags, const qvVertexContainer* terrain, bool madeOff = false)
        : m_Random(seed), m_bAllPairs(allPairs), m_bReadAllFlags(readAllFlags), m_pTerrain(terrain),
          m_bMadeOff(madeOff)
    {
        for (int i = 0; i < 60; ++i)
            addObject();
    }

    std::vector<std::string> run(int frames)
    {
        for (int f = 0; f < frames; ++f)
        {
            betweenFrames();
            frame();
            logWorld("frame " + std::to_string(f), f + 1 == frames);
        }
        return m_Log;
    }

private:
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Random); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Random); }

    // A place in the area; one in four on a whole or half unit, where cells
    // part.
    qvVec3f somewhere()
    {
        qvVec3f p(uniform(-8, 8), uniform(-8, 8), uniform(-1, 3));
        if (pick(4) == 0)
            p = qvVec3f(float(pick(33)) * 0.5f - 8.0f, float(pick(33)) * 0.5f - 8.0f, float(pick(5)) * 0.5f);
        return p;
    }

    void addObject()
    {
        static const CollisionType kTypes[] = {BOUNDINGSPHERE, BOUNDINGBOX, BOUNDINGFACESET, TERRAINCOLLISIONSET};
        const bool active = pick(3) == 0;
        CollisionType type = kTypes[pick(4)];
        if (active && type == TERRAINCOLLISIONSET)
            type = BOUNDINGSPHERE;
        Object o;
        o.tag = m_nNextTag++;
        o.property.reset(new qvTestCollisionObject(active ? ACTIVE : PASSIVE, type));
        qvTestCollisionObject& p = *o.property;
        const qvVec3f at = somewhere();
        const int shape = pick(20);
        if (type == TERRAINCOLLISIONSET)
        {
            p.withGeometry(m_pTerrain);
        }
        else if (shape == 0)
        {
            p.withBox(qvTestCollisionObject::NO_SET);
        }
        else if (shape == 1)
        {
            p.withBox(qvTestCollisionObject::EMPTY_BOX);
        }
        else if (shape == 2)
        {
            // Huge: over many cells.
            p.withBox(at - qvVec3f(40, 40, 1), at + qvVec3f(40, 3, 2));
        }
        else if (type == BOUNDINGBOX)
        {
            const qvVec3f half(uniform(0.2f, 1.5f), uniform(0.2f, 1.5f), uniform(0.2f, 1.5f));
            p.withBox(at - half, at + half);
        }
        else
        {
            p.withRadius(uniform(0.2f, 0.8f));
        }
        if (pick(10) != 0)
            p.placed();
        p.at(at, at - qvVec3f(uniform(-0.2f, 0.2f), uniform(-0.2f, 0.2f), 0));
        if (m_bMadeOff && pick(3) == 0)
            p.setEnableDetection(false);
        if (active)
        {
            p.addCollisionHandler(new qvDefaultCollisionHandler);
            p.addCollisionHandler(new qvLogHandler(m_Log, o.tag));
        }
        o.velocity = qvVec3f(uniform(-0.3f, 0.3f), uniform(-0.3f, 0.3f), 0);
        m_Objects.push_back(std::move(o));
    }

    Object& any() { return m_Objects[size_t(pick(int(m_Objects.size())))]; }

    // What a host may do to the scene between frames.
    void betweenFrames()
    {
        for (int change = pick(6); change > 0; --change)
        {
            Object& o = any();
            qvTestCollisionObject& p = *o.property;
            switch (pick(8))
            {
            case 0:
                p.setEnableDetection(!p.isDetectionEnable());
                break;
            case 1:
                p.setPosition(somewhere());
                break;
            case 2:
                p.setDetectionType(CollisionType(pick(3)));
                break;
            case 3:
                m_Objects.erase(m_Objects.begin() + (&o - m_Objects.data()));
                break;
            case 4:
                addObject();
                break;
            case 5:
                p.setDetectionState(p.getDetectionState() == ACTIVE ? PASSIVE : ACTIVE);
                break;
            case 6:
            {
                qvCollisionBase* D = p.getCollisionData();
                D->blockedX = pick(2) == 0;
                D->blockedY = pick(2) == 0;
                break;
            }
            default:
                p.getCollisionPaths().startPaths();
                break;
            }
        }
    }

    // Each active object steps forward, then runs; now and then a host
    // moves something between two runs.
    void frame()
    {
        for (size_t i = 0; i < m_Objects.size(); ++i)
        {
            qvTestCollisionObject& p = *m_Objects[i].property;
            if (p.getDetectionState() != ACTIVE)
                continue;
            p.setPosition(p.getPosition() + m_Objects[i].velocity);
            step(p);
            m_Log.push_back("checks " + std::to_string(qvAssert::failureCount()));
            if (pick(25) == 0)
                any().property->setPosition(somewhere());
            if (m_bMadeOff && pick(25) == 0)
            {
                qvTestCollisionObject& q = *any().property;
                q.setEnableDetection(!q.isDetectionEnable());
            }
        }
    }

    void step(qvTestCollisionObject& p)
    {
        const float dt = 0.05f;
        if (!m_bAllPairs)
        {
            p.processCollision(dt);
            return;
        }
        p.callHandlersPre(dt);
        qvCollisionObjectManager& manager = qvCollisionObjectManager::instance();
        if (!manager.isEnabled() || !p.isDetectionEnable())
            return;
        qvCollisionStates states;
        states.dt = dt;
        for (const qvDCListNode<qvCollisionProperty*>* pNode = manager.getPassiveObjects().getHead(); pNode != nullptr;
             pNode = pNode->getNext())
            if (pNode->m_Value->isDetectionEnable())
                p.detectCollisionWith(pNode->m_Value, states);
        for (const qvDCListNode<qvCollisionProperty*>* pNode = manager.getActiveObjects().getHead(); pNode != nullptr;
             pNode = pNode->getNext())
            if (pNode->m_Value->isDetectionEnable() && pNode->m_Value->getCollisionId() != p.getCollisionId())
                p.detectCollisionWith(pNode->m_Value, states);
        p.callHandlersPost(states);
    }

    void logWorld(const std::string& title, bool last)
    {
        m_Log.push_back(title);
        for (const Object& o : m_Objects)
        {
            const qvTestCollisionObject& p = *o.property;
            std::string blocked = "---";
            if (m_bReadAllFlags || last || o.tag % 8 == 0)
            {
                const qvCollisionBase* D = p.getCollisionData();
                blocked = std::to_string(D->blockedX) + std::to_string(D->blockedY) + std::to_string(D->blockedZ);
            }
            m_Log.push_back(std::to_string(o.tag) + " blocked " + blocked + " cursor " +
                std::to_string(p.getCollisionPaths().endOfPaths()) + " at " + bits(p.getPosition()) + " forces " +
                bits(p.getEnvironmentForces()));
        }
    }

    std::mt19937 m_Random;
    bool m_bAllPairs;
    bool m_bReadAllFlags;
    const qvVertexContainer* m_pTerrain;
    bool m_bMadeOff;
    std::vector<Object> m_Objects;
    std::vector<std::string> m_Log;
    int m_nNextTag = 0;
};

class qvCollisionBroadPhaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        terrain = hillGrid();
        terrain->ref();
    }
    void TearDown() override { terrain->unref(); }

    std::vector<std::string> runWorld(unsigned seed, bool allPairs, bool readAllFlags, int frames,
                                      bool madeOff = false)
    {
        qvAssert::reset();
        World world(seed, allPairs, readAllFlags, terrain, madeOff);
        return world.run(frames);
    }

    qvVertexContainer* terrain = nullptr;
};
}

TEST_F(qvCollisionBroadPhaseTest, RunsAsAllPairsOnRandomScenes)
{
    for (bool readAllFlags : {true, false})
    {
        for (unsigned seed : {1u, 2u, 3u, 17u, 99u, 2024u})
        {
            SCOPED_TRACE(std::string(readAllFlags ? "flags read every frame" : "flags read rarely") + ", seed " +
                std::to_string(seed));
            const std::vector<std::string> expected = runWorld(seed, true, readAllFlags, 40);
            const std::vector<std::string> actual = runWorld(seed, false, readAllFlags, 40);
            ASSERT_EQ(expected.size(), actual.size());
            size_t posts = 0, contacts = 0;
            for (size_t i = 0; i < expected.size(); ++i)
            {
                ASSERT_EQ(expected[i], actual[i]) << "entry " << i;
                if (expected[i].compare(0, 5, "post ") == 0)
                {
                    ++posts;
                    if (expected[i].find(" 000 ") == std::string::npos)
                        ++contacts;
                }
            }
            // The scenes are dense enough that the runs find something.
            EXPECT_GT(posts, 200u);
            EXPECT_GT(contacts, 10u);
        }
    }
}

// Objects made with their detection off wait for their broad-phase entry
// until they are switched on: the runs find the same as all pairs, also
// when the switch comes between two runs of a frame.
TEST_F(qvCollisionBroadPhaseTest, RunsAsAllPairsWithObjectsMadeWithoutDetection)
{
    for (unsigned seed : {5u, 7u, 11u, 42u, 404u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<std::string> expected = runWorld(seed, true, false, 40, true);
        const std::vector<std::string> actual = runWorld(seed, false, false, 40, true);
        ASSERT_EQ(expected.size(), actual.size());
        size_t contacts = 0;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            ASSERT_EQ(expected[i], actual[i]) << "entry " << i;
            if (expected[i].compare(0, 5, "post ") == 0 && expected[i].find(" 000 ") == std::string::npos)
                ++contacts;
        }
        EXPECT_GT(contacts, 10u);
    }
}
