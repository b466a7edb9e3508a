/*
 * Exercises the MD3 animator that an MD3 model owns: its default table of control actions, putting
 * ids into per-part slots, reading the animation text format into per-part records, reporting
 * faulty or missing files, appending a second file, and switching what each part plays. The
 * helpers turn animator state into plain arrays. rowOf gives the two slots of an action, and
 * recordsOf gives the part, first frame and frame count of each listed animation. readText feeds
 * text through a stream and returns the thrown message, or an empty string on success. The fixture
 * builds a fresh model for each test and reaches the animator and part states through it.
 */
#include "animator/qvmd3animator.h"

#include "animator/qvmd2animator.h"
#include "base/qvassert.h"
#include "scene/qvmd3model.h"
#include "support/qvmd3builder.h"
#include "support/qvtempdir.h"
#include "support/qvtestsupport.h"

#include "qvrcptr.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
const unsigned kNone = qvAnimator::INVALID_ANIMATION_ID;
typedef std::array<unsigned, 2> Row;

Row rowOf(const qvAnimator& animator, qvControlAction action)
{
    // An action's row is either empty or holds exactly two ids, one slot per part; an empty row
    // comes back as two kNone values so rows compare as plain arrays.
    const qvAnimator::IdVector& row = animator.getControlActionState(action);
    EXPECT_EQ(row.isEmpty() ? 0u : 2u, row.getNumberOfElements());
    return row.isEmpty() ? Row{kNone, kNone} : Row{row[0], row[1]};
}

// Part, first frame and frame count of every animation, in list order.
std::vector<std::array<int, 3>> recordsOf(const qvMD3Animator& animator)
{
    std::vector<std::array<int, 3>> out;
    for (const qvDCListNode<qvAnimator::Animation>* pNode = animator.getAnimations().getHead(); pNode;
         pNode = pNode->getNext())
    {
        // getRecord yields null for an animation that is not an MD3 record, shown as -1 in every
        // field.
        const qvMD3Animation* pRecord = qvMD3Animator::getRecord(pNode->m_Value.m_Second);
        out.push_back(pRecord ? std::array<int, 3>{pRecord->m_nPart, pRecord->m_nFirstFrame, pRecord->m_nFrameCount}
                              : std::array<int, 3>{-1, -1, -1});
    }
    return out;
}

std::string readText(qvMD3Animator& animator, const std::string& text, const std::string& name = "test.cfg")
{
    std::istringstream in(text);
    try
    {
        // Only std::runtime_error is caught; any other exception leaves the test.
        animator.loadAnimation(in, name);
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return std::string();
}

// Twenty-five lines: animation i starts at 10 i and lasts i + 1 frames.
std::vector<std::array<int, 4>> countingLines(size_t count = 25)
{
    std::vector<std::array<int, 4>> lines;
    for (int i = 0; i < int(count); ++i)
        lines.push_back({10 * i, i + 1, 0, 20});
    return lines;
}

class qvMD3AnimatorTest : public qvSceneGraphTest
{
protected:
    qvMD3Animator& animator() { return *model->getMD3Animator(); }
    qvMD3PartState& part(unsigned p) { return model->getAnimationState().part(p); }

    // Each test gets its own model, and the animator under test is the one this model returns.
    qvRCPtr<qvMD3Model> model{new qvMD3Model};
};
}

TEST_F(qvMD3AnimatorTest, ANewAnimatorConnectsEveryActionToItsLegsAndTorso)
{
    const qvMD3Animator& a = animator();
    EXPECT_EQ(model.get(), a.getModel());
    EXPECT_EQ(0u, a.getNumberOfAnimation());
    ASSERT_EQ(1u, a.getCurrentAnimationIDs().getNumberOfElements());
    EXPECT_EQ(kNone, a.getCurrentAnimationIDs()[0]);
    // One row per control action: the first slot is played by part 0 and the second by part 1, a
    // pair of equal ids fills both, and the last two actions have nothing connected.
    const Row expected[] = {{22, 11}, {15, 11}, {15, 11}, {15, 12}, {15, 12}, {18, 10},
                            {23, 9},  {14, 7},  {1, 1},   {kNone, kNone}, {kNone, kNone}};
    for (unsigned action = 0; action < QV_CONTROL_ACTION_COUNT; ++action)
    {
        SCOPED_TRACE("action " + std::to_string(action));
        EXPECT_EQ(expected[action], rowOf(a, qvControlAction(action)));
    }
    // An animator of no MD3 model has none.
    qvMD3Animator alone;
    EXPECT_EQ(nullptr, alone.getModel());
    // With no model attached, resetAnimation is only required to return.
    alone.resetAnimation();
}

TEST_F(qvMD3AnimatorTest, ConnectingPutsAnIdIntoTheSlotsOfItsParts)
{
    struct Case
    {
        qvControlAction action;
        unsigned id;
        Row row;
        bool reported;
    };
    // The slot is chosen from the id even though no file has been read: 4 fills both slots, 20 and
    // 13 the first, and 7 and 12 the second; ids 25 and 99 raise one assertion and leave the row
    // as it was. Cases run in order on one animator, so each row starts from the previous case's
    // result.
    const Case cases[] = {
        {QV_STRAFE_LEFT, 4, {4, 4}, false},
        {QV_STRAFE_LEFT, 20, {20, 4}, false},
        {QV_STRAFE_LEFT, 7, {20, 7}, false},
        {QV_STRAFE_LEFT, 25, {20, 7}, true},
        {QV_CHANGE_WEAPON, 13, {13, kNone}, false},
        {QV_CHANGE_WEAPON, 12, {13, 12}, false},
        {QV_PICK_ITEM, 99, {kNone, kNone}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("action " + std::to_string(c.action) + " id " + std::to_string(c.id));
        // Counting failures before and after the call isolates the single report that a bad id
        // must add.
        const unsigned failures = qvAssert::failureCount();
        animator().connectControlActionToAnimatorState(c.action, c.id);
        EXPECT_EQ(c.row, rowOf(animator(), c.action));
        EXPECT_EQ(c.reported ? failures + 1 : failures, qvAssert::failureCount());
        if (c.reported)
        {
            EXPECT_EQ("!\"Wrong animation id!\"", qvAssert::lastFailure());
        }
    }
}

TEST_F(qvMD3AnimatorTest, ReadsTheTwentyFiveAnimationsOfAPlayersFile)
{
    EXPECT_EQ("", readText(animator(), qvMD3Bytes::playerAnimations()));
    const std::vector<std::array<int, 3>> records = recordsOf(animator());
    ASSERT_EQ(25u, records.size());
    // Both parts, the torso's, then the legs' shifted by 153 - 90.
    const std::array<int, 3> expected[] = {
        {0, 0, 30},   {0, 29, 1},   {0, 30, 30},  {0, 59, 1},   {0, 60, 30},  {0, 89, 1},   {1, 90, 40},
        {1, 130, 6},  {1, 136, 6},  {1, 142, 5},  {1, 147, 4},  {1, 151, 1},  {1, 152, 1},  {0, 90, 8},
        {0, 98, 12},  {0, 110, 9},  {0, 119, 10}, {0, 122, 10}, {0, 139, 8},  {0, 148, 8},  {0, 156, 9},
        {0, 165, 6},  {0, 171, 10}, {0, 181, 10}, {0, 191, 7}};
    for (unsigned id = 0; id < 25; ++id)
    {
        SCOPED_TRACE("animation " + std::to_string(id));
        EXPECT_EQ(expected[id], records[id]);
        // The id of each list entry equals its position, so list order follows file order.
        EXPECT_EQ(id, animator().getAnimations()[id].m_First);
    }
    const qvMD3Animation& run = *animator().getRecord(15u);
    EXPECT_EQ(9, run.m_nLoopingFrames);
    // Frames per second are kept as milliseconds per frame: 15 fps gives 1000 / 15.
    EXPECT_FLOAT_EQ(1000.0f / 15, run.m_fMsPerFrame);

    // Other side lines are passed over as well, however long; reading stops
    // after the twenty-fifth animation.
    qvMD3Animator other;
    // Lines starting with these keywords, a whitespace-only line and a long comment line are all
    // skipped; of the 26 animation lines, only 25 are read.
    std::string text = "footsteps boot\nheadoffset 0 0 0\nfixedlegs\nfixedtorso\n  \t\n// " + std::string(5000, 'x') +
                       "\n" + qvMD3Bytes::animationFile(countingLines(26));
    EXPECT_EQ("", readText(other, text));
    EXPECT_EQ(25u, other.getNumberOfAnimation());
    // The legs' frames are offset by the first legs' frame less the first
    // torso frame, 130 - 60.
    EXPECT_EQ(180 - 70, other.getRecord(18u)->m_nFirstFrame);
    // Records of the second part keep their frames as written: animation 6 starts at 60.
    EXPECT_EQ(60, other.getRecord(6u)->m_nFirstFrame);
}

TEST_F(qvMD3AnimatorTest, AFaultyFileKeepsTheAnimationsReadBeforeIt)
{
    qvTempDir dir("qvmd3anim");
    const std::string lines24 = qvMD3Bytes::animationFile(countingLines(24));
    // The third line has only three numbers. The reader does not take the fourth number from the
    // next line, so reading fails there with two animations kept.
    std::string badThird = qvMD3Bytes::animationFile(countingLines(2)) + "20 3 0\n" + lines24;
    struct Case
    {
        const char* what;
        std::string text;
        std::string error;
        unsigned kept;
    };
    const Case cases[] = {
        {"24 animations", lines24, "Load IDP3 animation : Missing animations in file: f.cfg", 24},
        {"a line of three numbers", badThird, "Load IDP3 animation : Error while reading animation file f.cfg", 2},
        {"a word for a number", "0 1 0 20\nzero 1 0 20\n", "Load IDP3 animation : Error while reading animation file f.cfg",
         1},
        {"nothing", "", "Load IDP3 animation : Missing animations in file: f.cfg", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qvMD3Animator a;
        EXPECT_EQ(c.error, readText(a, c.text, "f.cfg"));
        EXPECT_EQ(c.kept, a.getNumberOfAnimation());
        // Without all 25 the legs are not shifted, but every part is set.
        for (unsigned id = 0; id < c.kept; ++id)
        {
            // Frames stay as written, 10 times the id, because the shift needs all 25 lines.
            EXPECT_EQ(int(10 * id), a.getRecord(id)->m_nFirstFrame);
            EXPECT_EQ(id >= 6 && id <= 12 ? 1 : 0, a.getRecord(id)->m_nPart);
        }
    }
    const std::string missing = dir.path("animation.cfg");
    try
    {
        animator().loadAnimation(missing);
        ADD_FAILURE() << "no failure";
    }
    catch (const std::runtime_error& error)
    {
        // A path that cannot be opened gives the same prefix followed by the full path.
        EXPECT_EQ("Load IDP3 animation : Couldn't open animation file: " + missing, std::string(error.what()));
    }
    // The file is read from disk like from a stream.
    dir.write("animation.cfg", qvMD3Bytes::playerAnimations());
    animator().loadAnimation(missing);
    EXPECT_EQ(25u, animator().getNumberOfAnimation());
}

// A second file appends its animations; the offset and the parts go to
// them alone, and look-ups by id still find the first file's.
TEST_F(qvMD3AnimatorTest, ReadingAgainShiftsOnlyTheAnimationsJustRead)
{
    EXPECT_EQ("", readText(animator(), qvMD3Bytes::playerAnimations()));
    EXPECT_EQ("", readText(animator(), qvMD3Bytes::animationFile(countingLines())));
    const std::vector<std::array<int, 3>> records = recordsOf(animator());
    ASSERT_EQ(50u, records.size());
    EXPECT_EQ((std::array<int, 3>{0, 110, 9}), records[15]);
    EXPECT_EQ((std::array<int, 3>{0, 90, 8}), records[13]);
    // Animation 15 of the second file starts at 150 and lasts 16 frames. The offset, 130 - 60 =
    // 70, comes from that file's own animations 13 and 6, which gives 80.
    EXPECT_EQ((std::array<int, 3>{0, 150 - 70, 16}), records[25 + 15]);
    EXPECT_EQ((std::array<int, 3>{1, 60, 7}), records[25 + 6]);
    // Looking up id 15 still returns the first file's animation, not the appended one.
    EXPECT_EQ(110, animator().getRecord(15u)->m_nFirstFrame);
}

TEST_F(qvMD3AnimatorTest, SwitchesMoveThePartOfTheAnimation)
{
    ASSERT_EQ("", readText(animator(), qvMD3Bytes::playerAnimations()));
    // An animation of another kind, and one of no part.
    qvMD2Animation* pForeign = new qvMD2Animation();
    pForeign->m_nFirstFrame = 5;
    pForeign->m_nFrameCount = 3;
    qvAnyAssign(animator().addAnimation(30), pForeign);
    // The MD2 animation and the hand-built MD3 record take ids 30 and 31, past the file's 25.
    qvAnyAssign(animator().addAnimation(31), new qvMD3Animation{7, 3, 3, 0, 50});

    struct Case
    {
        const char* what;
        std::vector<unsigned> ids;
        std::array<int, 3> legs;  // current animation, current frame, next frame
        std::array<int, 3> torso;
    };
    const Case cases[] = {
        {"run", {15, 11}, {15, 110, 111}, {11, 151, 151}},
        {"a torso animation of several frames", {15, 7}, {15, 110, 111}, {7, 130, 131}},
        {"another legs animation beside a torso one of one frame", {21, 12}, {21, 165, 166}, {12, 152, 152}},
        {"animations no part plays", {30, 31}, {21, 165, 166}, {12, 152, 152}},
        {"dying: the legs at once", {1, 1}, {1, 29, 29}, {12, 152, 152}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qvAnimator::IdVector ids;
        for (unsigned id : c.ids)
            ids.pushBack(id);
        animator().switchState(ids);
        EXPECT_EQ(c.legs, (std::array<int, 3>{int(part(0).m_nCurrentAnimation), part(0).m_nCurrentFrame,
                                               part(0).m_nNextFrame}));
        EXPECT_EQ(c.torso, (std::array<int, 3>{int(part(1).m_nCurrentAnimation), part(1).m_nCurrentFrame,
                                                part(1).m_nNextFrame}));
        // Part 2 stays at frame 0 through every switch.
        EXPECT_EQ(0, part(2).m_nCurrentFrame);
    }
    // The torso plays the dying animation too: within its next key frame
    // it stands in the same pose.
    part(1).m_fFrameTime = 70;
    part(1).m_fElapsed = 0;
    // With a frame time of 70 and no elapsed time, animating by 0.07 brings the torso onto the
    // dying animation, whose single frame 29 is then both current and next.
    model->animate(0.07f);
    EXPECT_EQ(29, part(1).m_nCurrentFrame);
    EXPECT_EQ(29, part(1).m_nNextFrame);
}
