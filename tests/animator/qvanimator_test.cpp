#include "animator/qvanimator.h"

#include "animator/qvtransformmanipulation.h"
#include "base/qvassert.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

#include <string>
#include <vector>

namespace
{
// An animation record of the tests' own.
struct Clip
{
    std::string name;
};

// An animator whose renderer and switcher log what they are given.
class LoggingAnimator : public qvAnimator
{
public:
    explicit LoggingAnimator(bool install = true)
    {
        if (install)
        {
            setAnimatorRenderer(static_cast<Renderer>(&LoggingAnimator::render));
            setAnimatorSwitcher(static_cast<Switcher>(&LoggingAnimator::onSwitch));
        }
    }
    void setDrawItem(qvDrawItem*) override {}
    void resetAnimation() override {}
    void loadAnimation(const std::string&) override {}

    // Adds an animation whose record is a clip of that name.
    void add(unsigned id, const std::string& name) { qvAnyAssign(addAnimation(id), new Clip{name}); }

    std::vector<unsigned> currentIDs() const
    {
        std::vector<unsigned> ids;
        for (unsigned i = 0; i < getCurrentAnimationIDs().getNumberOfElements(); ++i)
            ids.push_back(getCurrentAnimationIDs()[i]);
        return ids;
    }

    // "<clip> blend" or "<clip> now" for every switch.
    std::vector<std::string> switches;
    std::vector<qvAnimationManipulation*> renders;

private:
    void render(qvRenderAction*, qvAnimationManipulation* manipulation) { renders.push_back(manipulation); }
    bool onSwitch(qvAnyContainer& animation, bool blend)
    {
        Clip* clip = nullptr;
        qvAnyCast(animation, clip);
        switches.push_back((clip ? clip->name : std::string("?")) + (blend ? " blend" : " now"));
        return true;
    }
};

// Connects an action as a two-part model does: low ids in both slots,
// torso ids in slot 1, leg ids in slot 0.
class TwoPartAnimator : public LoggingAnimator
{
public:
    TwoPartAnimator()
    {
        const unsigned calls[][2] = {{0, 22}, {0, 11}, {1, 11}, {1, 15}, {2, 11}, {2, 15}, {3, 12}, {3, 15},
            {4, 12}, {4, 15}, {5, 18}, {5, 10}, {6, 23}, {6, 9}, {7, 7}, {7, 14}, {8, 1}, {8, 1}};
        for (const auto& call : calls)
            connectControlActionToAnimatorState(static_cast<qvControlAction>(call[0]), call[1]);
    }
    void connectControlActionToAnimatorState(qvControlAction action, unsigned id) override
    {
        IdVector* pRow = actionRow(action);
        if (!pRow)
            return;
        if (pRow->getNumberOfElements() < 2)
        {
            IdVector row;
            for (unsigned i = 0; i < 2; ++i)
                row.pushBack(i < pRow->getNumberOfElements() ? (*pRow)[i] : qvAnimator::INVALID_ANIMATION_ID);
            *pRow = row;
        }
        if (id <= 5 || id <= 12)
            (*pRow)[1] = id;
        if (id <= 5 || id > 12)
            (*pRow)[0] = id;
    }
};

qvAnimator::IdVector ids(std::initializer_list<unsigned> values)
{
    qvAnimator::IdVector v;
    for (unsigned value : values)
        v.pushBack(value);
    return v;
}

const unsigned kNone = qvAnimator::INVALID_ANIMATION_ID;

// A manipulation that notes when it dies.
class WatchedManipulation : public qvTransformManipulation
{
public:
    explicit WatchedManipulation(bool* gone) : m_pGone(gone) {}

protected:
    ~WatchedManipulation() override { *m_pGone = true; }

private:
    bool* m_pGone;
};
}

TEST(qvAnimatorTest, FreshAnimatorHasOneEmptySlotAndEmptyRows)
{
    LoggingAnimator animator;
    EXPECT_EQ(0u, animator.getNumberOfAnimation());
    EXPECT_TRUE(animator.getFirstCurrentAnimation().isEmpty());
    ASSERT_EQ(1u, animator.getCurrentAnimations().getNumberOfElements());
    EXPECT_TRUE(animator.getCurrentAnimations()[0].isEmpty());
    EXPECT_EQ(std::vector<unsigned>{kNone}, animator.currentIDs());
    EXPECT_EQ(nullptr, animator.getManipulationObject());

    // Every row is still empty: a switch to any action empties both vectors
    // and runs no switcher.
    animator.switchControllerAction(QV_RUN_FORWARD);
    EXPECT_TRUE(animator.currentIDs().empty());
    EXPECT_EQ(0u, animator.getCurrentAnimations().getNumberOfElements());
    EXPECT_TRUE(animator.getFirstCurrentAnimation().isEmpty());
    EXPECT_TRUE(animator.switches.empty());
}

TEST(qvAnimatorTest, LookUpsTakeTheFirstEntryOfAnId)
{
    LoggingAnimator animator;
    animator.add(3, "first");
    animator.add(3, "second");
    animator.add(4, "other");
    EXPECT_EQ(3u, animator.getNumberOfAnimation());

    Clip* clip = nullptr;
    qvAnyCast(animator.getAnimation(3), clip);
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ("first", clip->name);
    EXPECT_EQ(4u, animator.getAnimationID(animator.getAnimation(4)));
    EXPECT_TRUE(animator.getAnimation(99).isEmpty());
    EXPECT_EQ(kNone, animator.getAnimationID(qvAnyContainer()));

    animator.removeAnimation(3);
    EXPECT_EQ(2u, animator.getNumberOfAnimation());
    qvAnyCast(animator.getAnimation(3), clip);
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ("second", clip->name);

    // A caller that writes into the shared empty animation spoils it for
    // nobody else.
    qvAnyAssign(animator.getAnimation(99), new Clip{"scribbled"});
    EXPECT_TRUE(animator.getAnimation(98).isEmpty());
    EXPECT_TRUE(qvAnimator::emptyAnimation().isEmpty());
}

TEST(qvAnimatorTest, EveryActionSwitchesToItsRow)
{
    // A two-part animator connects its actions as the MD3 animator does;
    // its rows are the table of actions to [legs, torso].
    TwoPartAnimator animator;
    const std::pair<unsigned, const char*> clips[] = {{22, "legs idle"}, {11, "torso stand"}, {15, "legs run"},
        {12, "torso stand2"}, {18, "legs jump"}, {10, "torso gesture"}, {23, "legs crouch"}, {9, "torso drop"},
        {14, "legs back"}, {7, "torso attack"}, {1, "both die"}};
    for (const auto& clip : clips)
        animator.add(clip.first, clip.second);

    struct Case
    {
        qvControlAction action;
        std::vector<unsigned> row;
        std::vector<std::string> switches; // on a switch from idle
    };
    const Case cases[] = {
        {QV_IDLE, {22, 11}, {}},
        {QV_RUN_FORWARD, {15, 11}, {"legs run now", "torso stand now"}},
        {QV_RUN_BACKWARD, {15, 11}, {"legs run now", "torso stand now"}},
        {QV_STRAFE_LEFT, {15, 12}, {"legs run now", "torso stand2 now"}},
        {QV_STRAFE_RIGHT, {15, 12}, {"legs run now", "torso stand2 now"}},
        {QV_JUMP, {18, 10}, {"legs jump now", "torso gesture now"}},
        {QV_CROUCH, {23, 9}, {"legs crouch now", "torso drop now"}},
        {QV_FIRE, {14, 7}, {"legs back now", "torso attack now"}},
        {QV_DIE, {1, 1}, {"both die now", "both die now"}},
        {QV_CHANGE_WEAPON, {}, {}},
        {QV_PICK_ITEM, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.action));
        animator.switchControllerAction(QV_IDLE);
        EXPECT_EQ((std::vector<unsigned>{22, 11}), animator.currentIDs());
        animator.switches.clear();

        animator.switchControllerAction(c.action);
        EXPECT_EQ(c.row, animator.currentIDs());
        EXPECT_EQ(c.switches, animator.switches);
        ASSERT_EQ(c.row.size(), size_t(animator.getCurrentAnimations().getNumberOfElements()));
        for (unsigned i = 0; i < c.row.size(); ++i)
        {
            EXPECT_TRUE(animator.getCurrentAnimations()[i] == animator.getAnimation(c.row[i]));
        }
    }
}

TEST(qvAnimatorTest, ConnectedActionsSwitchThroughTheController)
{
    LoggingAnimator animator;
    animator.add(1, "run");
    animator.add(2, "jump");
    animator.connectControlActionToAnimatorState(QV_RUN_FORWARD, 1);
    animator.connectControlActionToAnimatorState(QV_RUN_BACKWARD, 1);
    animator.connectControlActionToAnimatorState(QV_JUMP, 2);
    EXPECT_EQ(ids({1}), animator.getControlActionState(QV_RUN_BACKWARD));

    // A controller's action every frame: only a change of row switches.
    const qvControlAction frames[] = {QV_RUN_FORWARD, QV_RUN_FORWARD, QV_RUN_BACKWARD, QV_JUMP, QV_JUMP};
    for (qvControlAction action : frames)
        animator.switchControllerAction(action);
    EXPECT_EQ((std::vector<std::string>{"run now", "jump now"}), animator.switches);
    EXPECT_EQ(std::vector<unsigned>{2}, animator.currentIDs());

    // An action outside the table is reported and changes nothing.
    const unsigned failures = qvAssert::failureCount();
    animator.switchControllerAction(static_cast<qvControlAction>(11));
    animator.connectControlActionToAnimatorState(static_cast<qvControlAction>(12), 1);
    EXPECT_LT(failures, qvAssert::failureCount());
    EXPECT_EQ(std::vector<unsigned>{2}, animator.currentIDs());
    EXPECT_EQ(2u, animator.switches.size());
}

TEST(qvAnimatorTest, BlendedSwitchOfTheFirstSlot)
{
    LoggingAnimator animator;
    animator.add(7, "walk");
    animator.add(8, "run");

    animator.switchState(7u);
    EXPECT_EQ(std::vector<unsigned>{7}, animator.currentIDs());
    EXPECT_EQ(std::vector<std::string>{"walk blend"}, animator.switches);
    EXPECT_TRUE(animator.getFirstCurrentAnimation() == animator.getAnimation(7));

    // The current id: nothing, even though other slots differ.
    animator.switchState(ids({7, 8}));
    animator.switches.clear();
    animator.switchState(7u);
    EXPECT_TRUE(animator.switches.empty());

    // An id without an animation changes nothing.
    animator.switchState(5u);
    EXPECT_EQ((std::vector<unsigned>{7, 8}), animator.currentIDs());
    EXPECT_TRUE(animator.switches.empty());

    // After an action without animations both vectors are empty; a blended
    // switch then gives the first slot back before writing it.
    animator.switchControllerAction(QV_PICK_ITEM);
    EXPECT_TRUE(animator.currentIDs().empty());
    animator.switchState(8u);
    EXPECT_EQ(std::vector<unsigned>{8}, animator.currentIDs());
    ASSERT_EQ(1u, animator.getCurrentAnimations().getNumberOfElements());
    EXPECT_TRUE(animator.getFirstCurrentAnimation() == animator.getAnimation(8));
    EXPECT_EQ(std::vector<std::string>{"run blend"}, animator.switches);

    // Without a switcher no switch happens at all.
    LoggingAnimator bare(false);
    bare.add(7, "walk");
    bare.switchState(7u);
    bare.switchState(ids({7}));
    EXPECT_EQ(std::vector<unsigned>{kNone}, bare.currentIDs());
}

TEST(qvAnimatorTest, ImmediateSwitchFillsWhatItFinds)
{
    LoggingAnimator animator;
    animator.add(4, "torso");

    // Only 4 has an animation: slot 1 becomes 4, slot 0 keeps what it had
    // and the switcher runs once.
    animator.switchState(ids({3, 4}));
    EXPECT_EQ((std::vector<unsigned>{kNone, 4}), animator.currentIDs());
    EXPECT_EQ(std::vector<std::string>{"torso now"}, animator.switches);

    // A slot the switch adds without an animation holds no id, never one a
    // later request could take for its own: after [4, 9] (no 9), a request
    // for [4, 0] differs and plays animation 0. Every id found is switched
    // again, changed or not.
    animator.add(0, "zero");
    animator.switches.clear();
    animator.switchState(ids({4}));
    animator.switchState(ids({4, 9}));
    EXPECT_EQ((std::vector<unsigned>{4, kNone}), animator.currentIDs());
    EXPECT_TRUE(animator.getCurrentAnimations()[1].isEmpty());
    EXPECT_EQ((std::vector<std::string>{"torso now", "torso now"}), animator.switches);
    animator.switches.clear();
    animator.switchState(ids({4, 0}));
    EXPECT_EQ((std::vector<unsigned>{4, 0}), animator.currentIDs());
    EXPECT_EQ((std::vector<std::string>{"torso now", "zero now"}), animator.switches);

    // Fewer slots drop the rest.
    animator.switchState(ids({4}));
    EXPECT_EQ(std::vector<unsigned>{4}, animator.currentIDs());
    EXPECT_EQ(1u, animator.getCurrentAnimations().getNumberOfElements());
}

TEST(qvAnimatorTest, RemovingAnAnimationResetsTheLastRowHoldingIt)
{
    LoggingAnimator animator;
    animator.add(5, "five");
    animator.connectControlActionToAnimatorState(QV_RUN_FORWARD, 5);
    animator.connectControlActionToAnimatorState(QV_FIRE, 5);
    animator.switchState(5u);

    animator.removeAnimation(5);
    EXPECT_EQ(0u, animator.getNumberOfAnimation());
    EXPECT_EQ(ids({5}), animator.getControlActionState(QV_RUN_FORWARD));
    EXPECT_EQ(ids({0}), animator.getControlActionState(QV_FIRE));
    // The current animation stays until the next switch.
    EXPECT_EQ(std::vector<unsigned>{5}, animator.currentIDs());

    animator.removeAnimation(42); // held by no row, in no list
    EXPECT_EQ(ids({5}), animator.getControlActionState(QV_RUN_FORWARD));

    animator.removeAllAnimations();
    for (unsigned action = 0; action < QV_CONTROL_ACTION_COUNT; ++action)
        EXPECT_EQ(0u, animator.getControlActionState(static_cast<qvControlAction>(action)).getNumberOfElements());
    EXPECT_EQ(std::vector<unsigned>{5}, animator.currentIDs());
}

TEST(qvAnimatorTest, ManipulationIsHeldOnceAndHandedToTheRenderer)
{
    bool gone = false;
    WatchedManipulation* manipulation = new WatchedManipulation(&gone);
    manipulation->ref(); // the test's own
    {
        LoggingAnimator animator;
        animator.doAnimate(nullptr);
        animator.setManipulationObject(manipulation);
        animator.setManipulationObject(manipulation);
        EXPECT_EQ(2u, manipulation->getRefCount());
        animator.doAnimate(nullptr);
        EXPECT_EQ((std::vector<qvAnimationManipulation*>{nullptr, manipulation}), animator.renders);

        animator.setManipulationObject(nullptr);
        EXPECT_EQ(1u, manipulation->getRefCount());
        animator.setManipulationObject(manipulation);
    }
    // The animator's destructor let its reference go.
    EXPECT_EQ(1u, manipulation->getRefCount());
    EXPECT_FALSE(gone);
    manipulation->unref();
    EXPECT_TRUE(gone);

    LoggingAnimator bare(false);
    bare.doAnimate(nullptr); // no renderer: nothing
    EXPECT_TRUE(bare.renders.empty());
}

TEST(qvAnimatorTest, TransformManipulationWrapsTheDrawingInItsMatrix)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    GLfloat before[16], during[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);

    qvTransformManipulation* manipulation = new qvTransformManipulation;
    manipulation->ref();
    EXPECT_TRUE(manipulation->getMatrix() == qvIdentityMatrix4f);
    struct Case
    {
        const char* name;
        qvVec3f translation;
        float expected[3]; // the modelview translation while drawing
    };
    const Case cases[] = {
        {"identity", qvVec3f(0, 0, 0), {1, 2, 3}},
        {"moved", qvVec3f(10, 0, -1), {11, 2, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manipulation->getMatrix().translate(c.translation);
        manipulation->handleManipulationPre();
        glGetFloatv(GL_MODELVIEW_MATRIX, during);
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(2, depth);
        manipulation->handleManipulationPost();
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(c.expected[i], during[12 + i]);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(before[i], after[i]);
    }
    manipulation->unref();
    glLoadIdentity();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
