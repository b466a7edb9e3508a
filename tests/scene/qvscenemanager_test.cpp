/*
 * Drives the scene-graph singleton's scene manager through scripted steps and checks its list of
 * scene roots and its active scene after each one. A table of cases lists the operations together
 * with the expected active root and scene count. The test keeps the roots it creates in a vector
 * by index and destroys any left over, so each case starts with an empty manager. Further tests
 * cover lookup by position, that destroyScene deletes a root's world whether or not the root is
 * listed, and that shutting the scene graph down empties the list without deleting roots.
 */
#include "scene/qvscenemanager.h"

#include "scene/qvgroup.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"
#include "scene/qvtestnode.h"
#include "support/qvtestsupport.h"

#include <set>
#include <vector>

namespace
{
// Operations a step can perform; index picks a root by its order of creation within the current
// case.
enum Op
{
    NEW,         // createNewScene; the root gets the next index
    ACTIVATE,    // setActiveScene(root[index])
    DESTROY,     // destroyScene(root[index])
    CLEAR,       // clearScenes
    // Both null operations ignore index.
    ACTIVATE_NULL,
    DESTROY_NULL
};

// Marks that no root is expected to be active.
const int NONE = -1;

// One scripted operation and the state the manager must report right after it.
struct Step
{
    Op op;
    int index;
    int expectedActive; // index of the active root, or NONE
    unsigned expectedCount;
};

struct ManagerCase
{
    const char* name;
    std::vector<Step> steps;
};

// In the middle-scene case, roots 0, 1 and 2 are created and 1 is activated; destroying 1 leaves
// two scenes with root 2 active. In the unlisted case, root 0 is cleared from the list but still
// exists. Activating it works while nothing is active, then root 1 takes over, and a second try
// with root 0 is ignored.
const ManagerCase kCases[] = {
    {"new scenes are listed in order and not active",
        {{NEW, 0, NONE, 1}, {NEW, 1, NONE, 2}}},
    {"destroying the active first makes the second active, then none",
        {{NEW, 0, NONE, 1}, {NEW, 1, NONE, 2}, {ACTIVATE, 0, 0, 2}, {DESTROY, 0, 1, 1}, {DESTROY, 1, NONE, 0}}},
    {"destroying an active middle scene activates the last one",
        {{NEW, 0, NONE, 1}, {NEW, 1, NONE, 2}, {NEW, 2, NONE, 3}, {ACTIVATE, 1, 1, 3}, {DESTROY, 1, 2, 2}}},
    {"destroying a scene that is not active keeps the active one",
        {{NEW, 0, NONE, 1}, {NEW, 1, NONE, 2}, {ACTIVATE, 1, 1, 2}, {DESTROY, 0, 1, 1}}},
    {"destroying with none active leaves none active",
        {{NEW, 0, NONE, 1}, {NEW, 1, NONE, 2}, {DESTROY, 1, NONE, 1}}},
    {"an unlisted root becomes active only while none is",
        {{NEW, 0, NONE, 1}, {CLEAR, 0, NONE, 0}, {NEW, 1, NONE, 1}, {ACTIVATE, 0, 0, 1}, {ACTIVATE, 1, 1, 1},
            {ACTIVATE, 0, 1, 1}}},
    {"destroying an unlisted root leaves list and active scene alone",
        {{NEW, 0, NONE, 1}, {CLEAR, 0, NONE, 0}, {NEW, 1, NONE, 1}, {ACTIVATE, 1, 1, 1}, {DESTROY, 0, 1, 1}}},
    {"null is ignored",
        {{NEW, 0, NONE, 1}, {ACTIVATE, 0, 0, 1}, {ACTIVATE_NULL, 0, 0, 1}, {DESTROY_NULL, 0, 0, 1}}},
    {"clearing forgets every root and the active one",
        {{NEW, 0, NONE, 1}, {NEW, 1, NONE, 2}, {ACTIVATE, 1, 1, 2}, {CLEAR, 0, NONE, 0}}},
};

class qvSceneManagerTest : public qvSceneGraphTest
{
};
}

TEST_F(qvSceneManagerTest, ScenesAndTheActiveSceneFollowTheTable)
{
    qvSceneManager& manager = qvSgSingletons::getSceneManager();
    for (const ManagerCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Each case must leave the manager empty; otherwise the next case's positions and counts
        // would be off.
        ASSERT_EQ(0u, manager.getSceneCount());
        std::vector<qvSceneRoot*> roots;
        std::set<qvSceneRoot*> destroyed;
        int stepNumber = 0;
        for (const Step& step : c.steps)
        {
            SCOPED_TRACE(stepNumber++);
            switch (step.op)
            {
            case NEW:
                // Checks that the new root is appended at the last position of the list.
                roots.push_back(manager.createNewScene());
                ASSERT_EQ(size_t(step.index) + 1, roots.size());
                EXPECT_EQ(roots.back(), manager.getScene(manager.getSceneCount() - 1));
                break;
            case ACTIVATE:
                manager.setActiveScene(roots[step.index]);
                break;
            case DESTROY:
                manager.destroyScene(roots[step.index]);
                // Remembered so the cleanup below does not destroy the same root twice.
                destroyed.insert(roots[step.index]);
                break;
            case CLEAR:
                manager.clearScenes();
                break;
            case ACTIVATE_NULL:
                manager.setActiveScene(nullptr);
                break;
            case DESTROY_NULL:
                manager.destroyScene(nullptr);
                break;
            }
            EXPECT_EQ(step.expectedCount, manager.getSceneCount());
            EXPECT_EQ(step.expectedActive == NONE ? nullptr : roots[step.expectedActive], manager.getActiveScene());
        }
        // Roots that were cleared from the list stay the test's to delete.
        manager.clearScenes();
        // destroyScene also deletes roots that are no longer listed, so every surviving root is
        // freed here.
        for (qvSceneRoot* root : roots)
            if (!destroyed.count(root))
                manager.destroyScene(root);
    }
}

TEST_F(qvSceneManagerTest, GetSceneAnswersByCreationOrderAndNullPastTheEnd)
{
    qvSceneManager& manager = qvSgSingletons::getSceneManager();
    qvSceneRoot* a = manager.createNewScene();
    qvSceneRoot* b = manager.createNewScene();
    EXPECT_EQ(a, manager.getScene(0));
    EXPECT_EQ(b, manager.getScene(1));
    EXPECT_EQ(nullptr, manager.getScene(2));
    // The largest unsigned position also gives null.
    EXPECT_EQ(nullptr, manager.getScene(~0u));
    manager.destroyScene(a);
    // Destroying the first root moves b down to position 0.
    EXPECT_EQ(b, manager.getScene(0));
    manager.destroyScene(b);
}

TEST_F(qvSceneManagerTest, DestroySceneDeletesTheRootWithItsWorld)
{
    qvSceneManager& manager = qvSgSingletons::getSceneManager();
    // Runs once with the root still listed and once after clearScenes has unlisted it;
    // destroyScene deletes the world in both runs and leaves the list empty.
    for (bool listed : {true, false})
    {
        SCOPED_TRACE(listed ? "listed" : "unlisted");
        bool leafGone = false;
        qvSceneRoot* root = manager.createNewScene();
        qvGroup* world = new qvGroup;
        world->addChild(new qvTestNode("leaf", nullptr, &leafGone));
        root->setWorldRoot(world);
        if (!listed)
            manager.clearScenes();
        manager.destroyScene(root);
        EXPECT_TRUE(leafGone);
        EXPECT_EQ(0u, manager.getSceneCount());
    }
}

TEST_F(qvSceneManagerTest, ShutDownForgetsTheScenesWithoutDeletingThem)
{
    qvSceneManager& manager = qvSgSingletons::getSceneManager();
    bool leafGone = false;
    qvSceneRoot* root = manager.createNewScene();
    qvGroup* world = new qvGroup;
    world->addChild(new qvTestNode("leaf", nullptr, &leafGone));
    root->setWorldRoot(world);
    manager.setActiveScene(root);
    // finishSceneGraph empties the list and clears the active scene but keeps the root and its
    // world alive, so the test still has to destroy the root itself.
    finishSceneGraph();
    EXPECT_EQ(0u, manager.getSceneCount());
    EXPECT_EQ(nullptr, manager.getActiveScene());
    EXPECT_FALSE(leafGone);
    manager.destroyScene(root);
    EXPECT_TRUE(leafGone);
}
