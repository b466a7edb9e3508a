#ifndef QVENTITYTESTOBJECTS_H
#define QVENTITYTESTOBJECTS_H

#include "animator/qvanimator.h"
#include "animator/qvanimationmanipulation.h"
#include "base/qvboundingboxset.h"
#include "entitynet/qventitynode.h"
#include "physics/qvcollisionobjectmanager.h"
#include "scene/qvbonelinker.h"
#include "scene/qvdrawitem.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

#include <string>
#include <vector>

// The entity tests' own objects: entities that log their walks, and a draw
// item drawn, as the models are, through its animator and the manipulation
// its entity hands that animator.
namespace qvEntityTest
{
inline void expectVec(const qvVec3f& expected, const qvVec3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The library started, with the collision manager off so that no pair test
// moves an entity; an entity's collision step still runs its handlers'
// pre-steps.
class qvEntityFixture : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        qvCollisionObjectManager::instance().setEnable(false);
    }
    void TearDown() override
    {
        qvCollisionObjectManager::instance().setEnable(true);
        qvSceneGraphTest::TearDown();
    }
};

// An entity that logs "animate <name>", "draw <name>" and "delete <name>".
class qvJournalEntity : public qvEntityNode
{
public:
    qvJournalEntity(const std::string& name, std::vector<std::string>* journal,
        qvEntityNodeState state = QV_MASTER_NODE)
        : qvEntityNode(state), m_pJournal(journal)
    {
        setName(name);
    }
    ~qvJournalEntity() override
    {
        if (m_pJournal)
            m_pJournal->push_back("delete " + getName());
    }
    void doRender(qvRenderAction* action) override
    {
        if (m_pJournal)
            m_pJournal->push_back("draw " + getName());
        qvEntityNode::doRender(action);
    }
    void animate(float dt) override
    {
        if (m_pJournal)
            m_pJournal->push_back("animate " + getName());
        qvEntityNode::animate(dt);
    }

private:
    std::vector<std::string>* m_pJournal;
};

// An animator whose renderer applies the manipulation around an upright
// square of its colour (centred on the origin, in the x-z plane, facing -y)
// and whose switcher notes every switch.
class qvSquareAnimator : public qvAnimator
{
public:
    qvSquareAnimator()
    {
        setAnimatorRenderer(static_cast<Renderer>(&qvSquareAnimator::render));
        setAnimatorSwitcher(static_cast<Switcher>(&qvSquareAnimator::onSwitch));
        // One animation per action, id 100 + action.
        for (unsigned action = 0; action < QV_CONTROL_ACTION_COUNT; ++action)
        {
            qvAnyAssign(addAnimation(100 + action), new unsigned(action));
            connectControlActionToAnimatorState(static_cast<qvControlAction>(action), 100 + action);
        }
    }

    void setDrawItem(qvDrawItem* item) override { m_pItem = item; }
    void resetAnimation() override {}
    void loadAnimation(const std::string&) override {}

    qvDrawItem* item() const { return m_pItem; }
    // The action of every switch, in order.
    std::vector<unsigned> switches;
    float colour[3] = {1.0f, 1.0f, 1.0f};
    float halfSide = 0.25f;

private:
    void render(qvRenderAction*, qvAnimationManipulation* manipulation)
    {
        if (manipulation)
            manipulation->handleManipulationPre();
        glColor3fv(colour);
        glBegin(GL_QUADS);
        glVertex3f(-halfSide, 0, -halfSide);
        glVertex3f(halfSide, 0, -halfSide);
        glVertex3f(halfSide, 0, halfSide);
        glVertex3f(-halfSide, 0, halfSide);
        glEnd();
        if (manipulation)
            manipulation->handleManipulationPost();
    }
    bool onSwitch(qvAnyContainer& animation, bool)
    {
        unsigned* pAction = nullptr;
        qvAnyCast(animation, pAction);
        if (pAction)
            switches.push_back(*pAction);
        return true;
    }

    qvDrawItem* m_pItem = nullptr;
};

// A draw item with a box of the test's choosing (by default of radius 5), drawn through its animator
// when it has one; it counts its frame steps and drawings. Made with one
// reference, the test's own.
class qvBoxItem : public qvDrawItem
{
public:
    enum BoxKind
    {
        NO_SET, // no box set at all
        EMPTY_BOX, // a set without boxes: the cleared, infinite box
        BOX // the box between the given corners
    };

    explicit qvBoxItem(BoxKind kind = NO_SET, const qvVec3f& min = qvVec3f(-3, -4, 0),
        const qvVec3f& max = qvVec3f(3, 4, 0), bool boneBased = false)
    {
        if (kind != NO_SET)
        {
            m_pBoundingBoxSet = new qvBoundingBoxSet;
            if (kind == BOX)
            {
                qvBoundingBox* pBox = new qvBoundingBox;
                pBox->setBoundingBox(min, max);
                m_pBoundingBoxSet->addBox(pBox);
            }
        }
        if (boneBased)
            m_pBoneLinker = new qvBoneLinker(this);
        ref();
    }

    void load() override {}
    void doRender(qvRenderAction* action) override
    {
        ++draws;
        if (m_pAnimator)
            m_pAnimator->doAnimate(action);
    }
    void animate(float dt) override
    {
        ++steps;
        qvDrawItem::animate(dt);
    }
    void updateBoundingBoxSet() override {}

    qvSquareAnimator* squareAnimator() const { return static_cast<qvSquareAnimator*>(m_pAnimator); }

    int draws = 0;
    int steps = 0;
};
}

#endif
