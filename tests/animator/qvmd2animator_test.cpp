/*
 * Tests the MD2 animator: reading animation text into named frame-range records, connecting
 * control actions to those records by name, and driving a model's playback state through switches
 * and time steps. Helpers build small meshes with Md2Builder, feed animation text through a string
 * stream, and flatten the animator's list and action rows into plain vectors for comparison. Model
 * tests go through modelWith, which parses the mesh bytes before reading the animations. The tests
 * then call load, which fits the ranges to the mesh and resets playback, so frame-pair checks must
 * come after it.
 */
#include "animator/qvmd2animator.h"

#include "animator/qvtransformmanipulation.h"
#include "scene/qvmd2model.h"
#include "support/qvglfeedback.h"
#include "support/qvmd2builder.h"
#include "support/qvtempdir.h"
#include "support/qvtestsupport.h"

#include "qvrcptr.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qvMD2Bytes;

namespace
{
// Marks an empty action row or an id with no animation in the expected vectors.
const unsigned kNone = qvAnimator::INVALID_ANIMATION_ID;

// What one list entry should hold: name, first frame and frame count, compared field by field.
struct Expected
{
    std::string name;
    int first;
    int count;
};

// Walks the animator's list from head to tail, so the result keeps list order.
std::vector<Expected> animationsOf(const qvMD2Animator& animator)
{
    std::vector<Expected> out;
    for (const qvDCListNode<qvAnimator::Animation>* pNode = animator.getAnimations().getHead(); pNode;
         pNode = pNode->getNext())
    {
        const qvMD2Animation* pRecord = qvMD2Animator::getRecord(pNode->m_Value.m_Second);
        // An entry whose container yields no MD2 record becomes "?", -1, -1, so the mismatch shows
        // up in the comparison instead of dereferencing null.
        out.push_back(pRecord ? Expected{pRecord->m_szName, pRecord->m_nFirstFrame, pRecord->m_nFrameCount}
                              : Expected{"?", -1, -1});
    }
    return out;
}

void expectAnimations(const std::vector<Expected>& expected, const qvMD2Animator& animator)
{
    const std::vector<Expected> actual = animationsOf(animator);
    // ASSERT rather than EXPECT, so the loop below never indexes past the shorter vector.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE("animation " + std::to_string(i));
        EXPECT_EQ(expected[i].name, actual[i].name);
        EXPECT_EQ(expected[i].first, actual[i].first);
        EXPECT_EQ(expected[i].count, actual[i].count);
        // The reader numbers records from zero in file order, so list position i must carry id i.
        EXPECT_EQ(unsigned(i), animator.getAnimations()[unsigned(i)].m_First);
    }
}

// The row of every action, kNone for an empty row.
std::vector<unsigned> actionRows(const qvMD2Animator& animator)
{
    // The MD2 animator fills each row with a single id; the check below makes a second id fail the
    // test instead of being ignored.
    std::vector<unsigned> rows;
    for (unsigned action = 0; action < QV_CONTROL_ACTION_COUNT; ++action)
    {
        const qvAnimator::IdVector& row = animator.getControlActionState(qvControlAction(action));
        EXPECT_LE(row.getNumberOfElements(), 1u);
        rows.push_back(row.isEmpty() ? kNone : row[0]);
    }
    return rows;
}

// Exercises the stream overload of loadAnimation, so no file is needed.
void readText(qvMD2Animator& animator, const std::string& text)
{
    std::istringstream in(text);
    animator.loadAnimation(in);
}

// A mesh of frameCount frames of one triangle whose vertices move by one
// unit a frame, so that each frame is told from the others by its place.
Md2Builder movingTriangle(int frameCount)
{
    Md2Builder b;
    b.texCoords = {{0, 0}, {256, 0}, {0, 256}};
    // A mesh of zero frames gets no triangle either, since a triangle would index vertices that no
    // frame has.
    if (frameCount > 0)
        b.triangles = {{0, 1, 2, 0, 1, 2}};
    for (int f = 0; f < frameCount; ++f)
    {
        // Frame f puts every vertex at x = f with scale 1 and origin 0, so a frame's position
        // names it; a byte holds this only up to 256 frames.
        const uint8_t x = uint8_t(f);
        b.frames.push_back({{1, 1, 1}, {0, 0, 0}, "f" + std::to_string(f), {{x, 0, 0}, {x, 10, 0}, {x, 0, 10}}});
    }
    return b;
}

// An MD2 model over a built mesh with the animations of the text.
qvRCPtr<qvMD2Model> modelWith(const Md2Builder& mesh, const std::string& animations)
{
    // Parsing the mesh first lets a later load fit the ranges to its frame count; load is left to
    // each test, so the ranges stay as written until then.
    qvRCPtr<qvMD2Model> model(new qvMD2Model);
    const std::vector<uint8_t> bytes = mesh.bytes();
    model->getMesh().parse(bytes.data(), unsigned(bytes.size()));
    readText(*model->getMD2Animator(), animations);
    return model;
}

struct Pair
{
    int current, next;
};

Pair currentPair(const qvMD2Model& model)
{
    return {model.getAnimationState().m_nCurrentFrame, model.getAnimationState().m_nNextFrame};
}

Pair targetPair(const qvMD2Model& model)
{
    return {model.getAnimationState().m_nTargetFrame, model.getAnimationState().m_nTargetNextFrame};
}

bool operator==(const Pair& a, const Pair& b)
{
    return a.current == b.current && a.next == b.next;
}

std::ostream& operator<<(std::ostream& out, const Pair& p)
{
    return out << "(" << p.current << ", " << p.next << ")";
}
}

// Each case also checks replacement, because the animator has already read two other records
// before the case's text.
TEST(qvMD2AnimatorFileTest, ReadsNamedFrameRangesAndConnectsActionsByName)
{
    const std::string longName(60, 'n');
    const std::string line255 = "1 2 3 " + std::string(249, 'w');
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<Expected> animations;
        std::vector<unsigned> rows; // actions 0 to 10
    };
    const unsigned N = kNone;
    // Row positions are actions 0 to 10 and values are record ids. Names match exactly: in the
    // "names are compared exactly" case, crouch, fire and death fill actions 6, 7 and 8, while
    // Idle and runner fill nothing. A name is cut to 51 characters. Numbers beyond an int clamp to
    // INT_MAX and INT_MIN, and the rate 1e40 is still accepted.
    const Case cases[] = {
        {"a comment and two animations", "// first count fps name\n0 39 9 stand\n40 6 10 run\n",
         {{"stand", 0, 39}, {"run", 40, 6}}, {0, 1, 1, 1, 1, N, N, N, N, N, N}},
        {"white space and blank lines before lines", "\n\n   \t0 1 2 idle\n\n\n   // x\n  5 6 7   jump   extra\n",
         {{"idle", 0, 1}, {"jump", 5, 6}}, {0, N, N, N, N, 1, N, N, N, N, N}},
        {"the last of two animations of a name wins", "0 1 1 run\n1 1 1 run\n2 1 1 walk\n",
         {{"run", 0, 1}, {"run", 1, 1}, {"walk", 2, 1}}, {N, 2, 2, 2, 2, N, N, N, N, N, N}},
        {"every name of every action", "0 1 1 stand\n1 1 1 walk\n2 1 1 jump\n3 1 1 walkc\n4 1 1 attack\n5 1 1 dead\n",
         {{"stand", 0, 1}, {"walk", 1, 1}, {"jump", 2, 1}, {"walkc", 3, 1}, {"attack", 4, 1}, {"dead", 5, 1}},
         {0, 1, 1, 1, 1, 2, 3, 4, 5, N, N}},
        {"names are compared exactly", "0 1 1 Idle\n1 1 1 runner\n2 1 1 death\n3 1 1 crouch\n4 1 1 fire\n",
         {{"Idle", 0, 1}, {"runner", 1, 1}, {"death", 2, 1}, {"crouch", 3, 1}, {"fire", 4, 1}},
         {N, N, N, N, N, N, 3, 4, 2, N, N}},
        {"CRLF lines", "// c\r\n0 40 9 stand\r\n40 6 10 run\r\n", {{"stand", 0, 40}, {"run", 40, 6}},
         {0, 1, 1, 1, 1, N, N, N, N, N, N}},
        {"a line without a name", "0 39 9\n", {{"", 0, 39}}, {N, N, N, N, N, N, N, N, N, N, N}},
        {"a name longer than 51 characters is cut", "0 1 1 " + longName + "\n", {{longName.substr(0, 51), 0, 1}},
         {N, N, N, N, N, N, N, N, N, N, N}},
        {"a line of 255 characters is read", line255 + "\n0 1 1 die\n",
         {{std::string(51, 'w'), 1, 2}, {"die", 0, 1}}, {N, N, N, N, N, N, N, N, 1, N, N}},
        {"a longer line is read whole, and the records after it", "0 1 1 run\n" + line255 + "x\n0 1 1 die\n",
         {{"run", 0, 1}, {std::string(51, 'w'), 1, 2}, {"die", 0, 1}}, {N, 0, 0, 0, 0, N, N, N, 2, N, N}},
        {"a comment of 100,000 characters keeps the records after it",
         "0 1 1 run\n//" + std::string(100000, 'c') + "\n0 1 1 die\n", {{"run", 0, 1}, {"die", 0, 1}},
         {N, 0, 0, 0, 0, N, N, N, 1, N, N}},
        {"numbers beyond an int are held to its range", "99999999999 -99999999999 1e40 big\n",
         {{"big", INT_MAX, INT_MIN}}, {N, N, N, N, N, N, N, N, N, N, N}},
        {"an empty file", "", {}, {N, N, N, N, N, N, N, N, N, N, N}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qvMD2Animator animator;
        // What was read before is replaced.
        readText(animator, "7 7 7 stand\n7 7 7 jump\n");
        // None of these texts is an error, including a line with no name or a 100,000-character
        // comment.
        EXPECT_NO_THROW(readText(animator, c.text));
        expectAnimations(c.animations, animator);
        EXPECT_EQ(c.rows, actionRows(animator));
    }
}

TEST(qvMD2AnimatorFileTest, StoresMillisecondsPerFrame)
{
    qvMD2Animator animator;
    // The rate is stored as milliseconds per frame, 1000 divided by the rate: 9 gives about 111.1
    // ms, and 0.5 gives 2000 ms.
    readText(animator, "0 39 9 stand\n40 6 0.5 run\n");
    EXPECT_FLOAT_EQ(1000.0f / 9.0f, animator.getRecord(0u)->m_fMsPerFrame);
    EXPECT_FLOAT_EQ(2000.0f, animator.getRecord(1u)->m_fMsPerFrame);
    // The record's name field is always terminated.
    EXPECT_EQ('\0', animator.getRecord(0u)->m_szName[51]);
}

TEST(qvMD2AnimatorFileTest, AMalformedLineKeepsTheAnimationsBeforeItUnconnected)
{
    // line is the number the error message should carry, and kept lists the records that survive
    // the failure.
    struct Case
    {
        const char* what;
        const char* text;
        unsigned line;
        std::vector<Expected> kept;
    };
    // Lines are counted among records only: in "comments are not counted", the bad "2 3" is the
    // second record, although it is the fifth line.
    const Case cases[] = {
        {"a word for a number", "// comment\n0 39 9 stand\n40 six 10 run\n50 1 1 jump\n", 2, {{"stand", 0, 39}}},
        {"comments are not counted", "// a\n0 1 1 run\n// b\n// c\n2 3\n", 2, {{"run", 0, 1}}},
        {"a first line of text", "stand 0 39 9\n", 1, {}},
        {"a missing rate", "0 39 9 stand\n1 2 3 walk\n4 5\n", 3, {{"stand", 0, 39}, {"walk", 1, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qvMD2Animator animator;
        try
        {
            // Reading throws std::runtime_error at the first bad record. Records before it stay in
            // the list, but no action is connected, as the row check below shows.
            readText(animator, c.text);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ("Load IDP2 animation : Error while reading animation " + std::to_string(c.line) +
                          " in config file.",
                      std::string(error.what()));
        }
        expectAnimations(c.kept, animator);
        EXPECT_EQ(std::vector<unsigned>(QV_CONTROL_ACTION_COUNT, kNone), actionRows(animator));
    }
}

TEST(qvMD2AnimatorFileTest, AMissingFileGivesTheDefaultAnimations)
{
    // The directory gives a path that surely names no file, so the missing-file branch runs.
    qvTempDir dir("qvmd2anim");
    qvMD2Animator animator;
    readText(animator, "0 1 1 walk\n");
    animator.loadAnimation(dir.path("none.cfg"));
    // The missing file replaces the earlier walk record with five defaults at 40 ms per frame.
    // Jump (id 4) fills action 5, crouch (id 2) action 6 and fire (id 3) action 7.
    expectAnimations({{"idle", 0, 39}, {"run", 40, 6}, {"crouch", 136, 18}, {"fire", 47, 13}, {"jump", 67, 6}},
                     animator);
    EXPECT_EQ((std::vector<unsigned>{0, 1, 1, 1, 1, 4, 2, 3, kNone, kNone, kNone}), actionRows(animator));
    for (unsigned id = 0; id < 5; ++id)
        EXPECT_FLOAT_EQ(40.0f, animator.getRecord(id)->m_fMsPerFrame);

    // A file that opens is read, not the defaults.
    animator.loadAnimation(dir.write("model.cfg", std::string("0 39 9 stand\n")));
    expectAnimations({{"stand", 0, 39}}, animator);
}

TEST(qvMD2AnimatorFileTest, FindsAnimationsByName)
{
    qvMD2Animator animator;
    // run appears twice, at ids 0 and 2.
    readText(animator, "0 1 1 run\n1 1 1 stand\n2 1 1 run\n3 1 1 idle\n");
    // A single-name search gives the first match, 0.
    EXPECT_EQ(0u, animator.findAnimation("run"));
    EXPECT_EQ(kNone, animator.findAnimation("walk"));
    // The name-list search gives the later matches instead: 2 for run, and 3 for idle over stand
    // at 1.
    EXPECT_EQ(2u, animator.findAnimationByNames({"run", "walk"}));
    EXPECT_EQ(3u, animator.findAnimationByNames({"stand", "idle"}));
    EXPECT_EQ(kNone, animator.findAnimationByNames({}));
    // An invalid id yields no record.
    EXPECT_EQ(nullptr, animator.getRecord(kNone));
}

TEST(qvMD2AnimatorTest, ANewAnimatorOfANewModel)
{
    // The model creates its own animator and makes itself that animator's model.
    qvRCPtr<qvMD2Model> model(new qvMD2Model);
    qvMD2Animator* pAnimator = model->getMD2Animator();
    ASSERT_NE(nullptr, pAnimator);
    EXPECT_EQ(model.get(), pAnimator->getModel());
    EXPECT_EQ(0u, pAnimator->getNumberOfAnimation());
    EXPECT_TRUE(pAnimator->getFirstCurrentAnimation().isEmpty());
    EXPECT_EQ(kNone, pAnimator->getAnimationID(qvAnyContainer()));
    // Every row is empty: the switch empties the current vectors and
    // switches nothing.
    pAnimator->switchControllerAction(QV_RUN_FORWARD);
    EXPECT_EQ(0u, pAnimator->getCurrentAnimations().getNumberOfElements());
    EXPECT_EQ(0, model->getAnimationState().m_nCurrentFrame);

    // An item that is no MD2 model leaves the animator without one.
    pAnimator->setDrawItem(nullptr);
    EXPECT_EQ(nullptr, pAnimator->getModel());
    qvAnyAssign(pAnimator->addAnimation(0), new qvMD2Animation{0, 2, 40, "a"});
    pAnimator->switchState(0u);
    EXPECT_FALSE(model->getAnimationState().m_bBlending);
}

TEST(qvMD2AnimatorTest, SwitchesWriteThePlaybackState)
{
    // Twenty frames hold ids 0 to 3: stand, run, jump and fire.
    qvRCPtr<qvMD2Model> model = modelWith(movingTriangle(20), "0 5 10 stand\n5 4 10 run\n9 1 10 jump\n12 3 10 fire\n");
    qvMD2Animator& animator = *model->getMD2Animator();
    qvMD2AnimationState& s = model->getAnimationState();

    // The blended switch: the current and the target pair start at the new
    // animation's first frame.
    animator.switchState(1u);
    EXPECT_TRUE(s.m_bBlending);
    EXPECT_EQ(1u, s.m_nCurrentAnimation);
    EXPECT_EQ(1u, s.m_nTargetAnimation);
    EXPECT_EQ((Pair{5, 6}), currentPair(*model));
    EXPECT_EQ((Pair{5, 6}), targetPair(*model));
    EXPECT_EQ(0.0f, s.m_fBlendElapsed);

    // A blended switch during a blend is refused; the animator's current
    // id moves on all the same.
    s.m_fBlendElapsed = 300;
    animator.switchState(3u);
    EXPECT_EQ(1u, s.m_nCurrentAnimation);
    EXPECT_EQ(300.0f, s.m_fBlendElapsed);
    EXPECT_EQ(3u, animator.getCurrentAnimationIDs()[0]);

    // An immediate switch ends the blend and takes effect at once.
    animator.switchControllerAction(QV_IDLE);
    EXPECT_FALSE(s.m_bBlending);
    EXPECT_EQ(0u, s.m_nCurrentAnimation);
    EXPECT_EQ((Pair{0, 1}), currentPair(*model));
    animator.switchControllerAction(QV_FIRE);
    EXPECT_EQ(3u, s.m_nCurrentAnimation);
    EXPECT_EQ((Pair{12, 13}), currentPair(*model));

    // An animation of one frame: the next frame is the first, in the
    // immediate and in the blended switch.
    animator.switchControllerAction(QV_JUMP);
    EXPECT_EQ((Pair{9, 9}), currentPair(*model));
    animator.switchState(1u);
    // Blending is turned off by hand so the next blended switch is not refused.
    s.m_bBlending = false;
    animator.switchState(2u);
    EXPECT_TRUE(s.m_bBlending);
    EXPECT_EQ((Pair{9, 9}), currentPair(*model));
    EXPECT_EQ((Pair{9, 9}), targetPair(*model));

    // A record of another kind is refused.
    qvAnyAssign(animator.addAnimation(7), new int(3));
    s.m_bBlending = false;
    animator.switchState(7u);
    EXPECT_EQ(2u, s.m_nCurrentAnimation);
    EXPECT_EQ((Pair{9, 9}), currentPair(*model));
}

TEST(qvMD2AnimatorTest, AMeshOfOneFramePairsTheFrameWithItself)
{
    // On one frame, load fits both stand and run to first frame 0, count 1.
    qvRCPtr<qvMD2Model> model = modelWith(movingTriangle(1), "0 1 10 stand\n0 5 10 run\n");
    model->load();
    EXPECT_EQ((Pair{0, 0}), currentPair(*model));
    EXPECT_EQ((Pair{0, 0}), targetPair(*model));
    model->getMD2Animator()->switchControllerAction(QV_RUN_FORWARD);
    EXPECT_EQ((Pair{0, 0}), currentPair(*model));
    // A full second of steps still wraps the one-frame run back onto frame 0.
    for (int i = 0; i < 10; ++i)
        model->animate(0.1f);
    EXPECT_EQ((Pair{0, 0}), currentPair(*model));
}

TEST(qvMD2AnimatorTest, LoadFitsTheAnimationsToTheMesh)
{
    struct Case
    {
        const char* what;
        int frames;
        std::string text;
        std::vector<Expected> fitted;
    };
    // Fitting clamps the first frame into 0 to frames-1 and the count to between 1 and the frames
    // left. For example, "8 6" on 10 frames leaves 2 frames, and "2 -4" gives count 1. With no
    // frames at all, both become 0.
    const Case cases[] = {
        {"ranges inside stay", 20, "0 5 1 stand\n5 15 1 run\n", {{"stand", 0, 5}, {"run", 5, 15}}},
        {"a range that runs past the end is cut", 10, "0 40 1 stand\n8 6 1 run\n", {{"stand", 0, 10}, {"run", 8, 2}}},
        {"a first frame past the end is the last frame", 10, "12 3 1 run\n", {{"run", 9, 1}}},
        {"negative numbers", 10, "-5 3 1 run\n2 -4 1 jump\n2 0 1 fire\n",
         {{"run", 0, 3}, {"jump", 2, 1}, {"fire", 2, 1}}},
        {"the largest numbers", 10, "2147483647 2147483647 1 run\n", {{"run", 9, 1}}},
        {"no frames at all", 0, "3 4 1 stand\n", {{"stand", 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qvRCPtr<qvMD2Model> model = modelWith(movingTriangle(c.frames), c.text);
        model->load();
        expectAnimations(c.fitted, *model->getMD2Animator());
    }

    // The defaults run to frame 153: on a mesh of 50 frames they end there.
    qvTempDir dir("qvmd2anim");
    qvRCPtr<qvMD2Model> model = modelWith(movingTriangle(50), "");
    model->getMD2Animator()->loadAnimation(dir.path("none.cfg"));
    model->load();
    // Of the defaults on 50 frames, crouch (136) and jump (67) start past the end and become frame
    // 49, count 1. Fire 47 + 13 is cut to 3 frames.
    expectAnimations({{"idle", 0, 39}, {"run", 40, 6}, {"crouch", 49, 1}, {"fire", 47, 3}, {"jump", 49, 1}},
                     *model->getMD2Animator());
}

TEST(qvMD2AnimatorTest, FramesAdvanceOneKeyFrameEvery150Milliseconds)
{
    // The rate of 1 fps does not set the key-frame time: playback uses a fixed 150 ms frame.
    qvRCPtr<qvMD2Model> model = modelWith(movingTriangle(60), "0 10 1 stand\n40 6 1 run\n");
    model->load();
    qvMD2AnimationState& s = model->getAnimationState();
    qvMD2Animator& animator = *model->getMD2Animator();
    animator.switchControllerAction(QV_RUN_FORWARD);
    ASSERT_FALSE(s.m_bBlending);
    ASSERT_EQ((Pair{40, 41}), currentPair(*model));

    // 2.5 s count as one: 6 key frames, 100 ms left.
    model->animate(2.5f);
    EXPECT_EQ((Pair{40, 41}), currentPair(*model)); // six frames of six: round once
    EXPECT_FLOAT_EQ(100.0f, s.m_fElapsed);
    EXPECT_FLOAT_EQ(2.5f, model->getLastTimeStep());

    // 100 + 31.25 = 131.25 ms, still short of 150; the next step reaches 162.5 ms, one frame with
    // 12.5 ms left.
    model->animate(0.03125f);
    EXPECT_EQ((Pair{40, 41}), currentPair(*model));
    model->animate(0.03125f);
    EXPECT_EQ((Pair{41, 42}), currentPair(*model));
    EXPECT_FLOAT_EQ(12.5f, s.m_fElapsed);

    // From 45 two key frames wrap to 41.
    s.m_nCurrentFrame = 45;
    s.m_fElapsed = 0;
    // 312.5 ms is 2 frames with 12.5 ms left; 45 steps to the run's end and wraps to 40, then 41.
    model->animate(0.3125f);
    EXPECT_EQ((Pair{41, 42}), currentPair(*model));
    EXPECT_FLOAT_EQ(12.5f, s.m_fElapsed);

    // Steps that are no time at all move nothing.
    for (float dt : {-1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f})
        model->animate(dt);
    EXPECT_EQ((Pair{41, 42}), currentPair(*model));
    EXPECT_FLOAT_EQ(12.5f, s.m_fElapsed);
}

TEST(qvMD2AnimatorTest, WithoutACurrentAnimationTheTimeDoesNotPileUp)
{
    qvRCPtr<qvMD2Model> model = modelWith(movingTriangle(10), "0 10 1 stand\n");
    model->load();
    // A one-second step ends the one-second blend that load's reset started.
    model->animate(1.0f); // the blend of the reset ends
    // Action 9 has no animation: the current vectors empty.
    model->getMD2Animator()->switchControllerAction(QV_CHANGE_WEAPON);
    // With no current animation, further steps must neither add to the elapsed time nor move the
    // pair.
    const float elapsed = model->getAnimationState().m_fElapsed;
    const Pair pair = currentPair(*model);
    for (int i = 0; i < 100; ++i)
        model->animate(1.0f);
    EXPECT_EQ(elapsed, model->getAnimationState().m_fElapsed);
    EXPECT_EQ(pair, currentPair(*model));
}

TEST(qvMD2AnimatorTest, TheResetBlendsIntoTheFirstAnimationForASecond)
{
    qvRCPtr<qvMD2Model> model = modelWith(movingTriangle(30), "0 20 1 stand\n20 5 1 run\n");
    // Load resets into stand, the first animation, blending from frame 0 for 1000 ms with 150 ms
    // key frames.
    model->load();
    const qvMD2AnimationState& s = model->getAnimationState();
    EXPECT_TRUE(s.m_bBlending);
    EXPECT_TRUE(s.m_bReset);
    EXPECT_TRUE(s.m_bLoaded);
    EXPECT_EQ(150.0f, s.m_fFrameTime);
    EXPECT_EQ(1000.0f, s.m_fBlendTime);
    EXPECT_EQ((Pair{0, 1}), currentPair(*model));
    EXPECT_EQ((Pair{0, 1}), targetPair(*model));

    // Steps of 125 ms: both pairs move on, the target one by the target time.
    model->animate(0.125f);
    EXPECT_EQ((Pair{0, 1}), currentPair(*model));
    // Two steps make 250 ms: one frame with 100 ms left, on both pairs.
    model->animate(0.125f);
    EXPECT_EQ((Pair{1, 2}), currentPair(*model));
    EXPECT_EQ((Pair{1, 2}), targetPair(*model));
    // After seven steps (875 ms), the target pair has moved 5 frames with 125 ms left.
    for (int i = 0; i < 5; ++i)
        model->animate(0.125f);
    EXPECT_TRUE(s.m_bBlending);
    EXPECT_EQ((Pair{5, 6}), targetPair(*model));
    EXPECT_FLOAT_EQ(125.0f, s.m_fTargetElapsed);

    // The eighth step ends the blend: the target pair, with its time, becomes
    // the current pair, and the step's time is counted on it.
    model->animate(0.125f);
    EXPECT_FALSE(s.m_bBlending);
    EXPECT_EQ((Pair{7, 8}), currentPair(*model));
    EXPECT_FLOAT_EQ(75.0f, s.m_fElapsed);

    // A second reset: animation 0 is current already, so no blend starts.
    model->resetAnimation();
    EXPECT_FALSE(s.m_bBlending);
    EXPECT_EQ((Pair{0, 1}), currentPair(*model));
}

TEST(qvMD2AnimatorTest, TheRendererPlacesTheModelInTheSystemsAxes)
{
    // One frame, one triangle: file vertices (10, 0, 0), (0, 10, 0), (0, 0, 10).
    Md2Builder b;
    // Frame scale 0.01 makes each file vertex one tenth of a unit from the origin.
    b.texCoords = {{0, 0}};
    b.triangles = {{0, 1, 2, 0, 0, 0}};
    b.frames.push_back({{0.01f, 0.01f, 0.01f}, {0, 0, 0}, "one", {{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}});
    qvRCPtr<qvMD2Model> model = modelWith(b, "0 1 1 stand\n");

    qvRCPtr<qvTransformManipulation> manipulation(new qvTransformManipulation);
    manipulation->getMatrix().translate(qvVec3f(0.5f, 0, 0));
    // The renderer receives this manipulation, which wraps the drawing in its translation.
    model->getAnimator()->setManipulationObject(manipulation.get());

    GLfloat modelview[16];
    // The file's (10, 0, 0) lies ahead, so it comes out at (0.5, 0.1, 0) after the 0.5 shift; it
    // is the first corner drawn and the last of the expected vectors.
    const std::vector<qvFedVertex> fed = qvFeedbackTriangles(
        [&] {
            model->getAnimator()->doAnimate(nullptr);
            glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        },
        1);

    // The file's x (ahead) becomes +Y, its y (left) -X, its z (up) +Z, and
    // the manipulation moves the whole by 0.5 along X; corners come last
    // first.
    ASSERT_EQ(3u, fed.size());
    const qvVec3f expected[3] = {qvVec3f(0.5f, 0, 0.1f), qvVec3f(0.4f, 0, 0), qvVec3f(0.5f, 0.1f, 0)};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(0.0f, (expected[i] - fed[size_t(i)].position).length(), 1e-5f);
    }
    // The manipulation's post-step takes the rotations off with its placement.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, modelview[i]);
}
