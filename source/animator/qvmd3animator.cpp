/*
 * Drives an MD3 model's two animated parts from a text table of animations. loadAnimation parses
 * the table into heap records stored under ids 0 upward, tags each with its part and renumbers the
 * legs' frames. The constructor maps each control action to a legs id and a torso id.
 * switchAnimation writes a chosen record's start frames into the model's state for its part, and
 * render draws the mesh. setDrawItem must be given a qvMD3Model first, or render draws no mesh and
 * resetAnimation and switchAnimation do nothing.
 */
#include "animator/qvmd3animator.h"

#include "animator/qvanimationmanipulation.h"
#include "base/qvassert.h"
#include "base/qvtextlines.h"
#include "base/qvtextnumbers.h"
#include "components/qvkeyframes.h"
#include "scene/qvmd3model.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace
{
// Every error message thrown while loading starts with this text.
const char* const kLoadPrefix = "Load IDP3 animation : ";
// Lines of the file that name no animation.
const char* const kSkippedLines[] = {"//", "sex", "footsteps", "headoffset", "fixedlegs", "fixedtorso"};

// The ids of the file's table: 0 to 5 both parts, 6 to 12 the torso, 13 to
// 24 the legs.
const unsigned kLastBoth = 5;
const unsigned kFirstTorso = 6;
const unsigned kLastTorso = 12;
const unsigned kFirstLegs = 13;

// The action table, [legs, torso] per action, as the constructor connects it.
struct Connection
{
    qvControlAction action;
    unsigned id;
};
// Each action appears twice, and the second call keeps the slot the first one filled. So QV_IDLE
// gets legs 22 and torso 11, while QV_DIE with id 1 fills both slots with the same id.
const Connection kConnections[] = {
    {QV_IDLE, 22},       {QV_IDLE, 11},       {QV_RUN_FORWARD, 11}, {QV_RUN_FORWARD, 15},
    {QV_RUN_BACKWARD, 11}, {QV_RUN_BACKWARD, 15}, {QV_STRAFE_LEFT, 12}, {QV_STRAFE_LEFT, 15},
    {QV_STRAFE_RIGHT, 12}, {QV_STRAFE_RIGHT, 15}, {QV_JUMP, 18},       {QV_JUMP, 10},
    {QV_CROUCH, 23},     {QV_CROUCH, 9},      {QV_FIRE, 7},         {QV_FIRE, 14},
    {QV_DIE, 1},         {QV_DIE, 1},
};

// Matched by prefix only, so a line such as "// note" or "footstepsx" is skipped as well.
bool skipped(const std::string& line)
{
    for (const char* prefix : kSkippedLines)
        if (qvStartsWith(line, prefix))
            return true;
    return false;
}

// "first count looping fps": four numbers, whatever follows them.
bool parseAnimation(const std::string& line, qvMD3Animation& record)
{
    // Each read takes its number from at in turn, and any failed read rejects the whole line. A
    // line "0 30 25 20" gives 1000 / 20 = 50 ms per frame.
    const char* at = line.c_str();
    float framesPerSecond = 0;
    if (!qvReadTextInt(at, record.m_nFirstFrame) || !qvReadTextInt(at, record.m_nFrameCount) ||
        !qvReadTextInt(at, record.m_nLoopingFrames) || !qvReadTextFloat(at, framesPerSecond))
        return false;
    record.m_fMsPerFrame = 1000.0f / framesPerSecond;
    return true;
}

// The part an animation of the file's table belongs to (see qvMD3Animation).
int partOf(unsigned id)
{
    // Ids 6 to 12 give 1; every other id gives 0, the both-parts ids 0 to 5 included.
    return id >= kFirstTorso && id <= kLastTorso ? 1 : 0;
}

// first - offset, held to the range of an int.
int shifted(int first, int64_t offset)
{
    // Worked in 64 bits, so the difference of two ints cannot overflow before the clamp.
    const int64_t value = int64_t(first) - offset;
    return int(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}
}

qvMD3Animator::qvMD3Animator() : m_pModel(nullptr)
{
    // Hands the base its drawing and switching hooks as member pointers of the base's own types.
    setAnimatorRenderer(static_cast<Renderer>(&qvMD3Animator::render));
    setAnimatorSwitcher(static_cast<Switcher>(&qvMD3Animator::switchAnimation));
    // Called qualified, so this class's version runs even where a subclass overrides it.
    for (const Connection& connection : kConnections)
        qvMD3Animator::connectControlActionToAnimatorState(connection.action, connection.id);
}

qvMD3Animator::~qvMD3Animator()
{
}

void qvMD3Animator::connectControlActionToAnimatorState(qvControlAction action, unsigned id)
{
    // An action with no row is ignored.
    IdVector* pRow = actionRow(action);
    if (!pRow)
        return;
    // Slots the row did not have yet hold no animation.
    unsigned slots[2] = {INVALID_ANIMATION_ID, INVALID_ANIMATION_ID};
    // At most two existing slots are carried over, so a longer row is cut back to two.
    for (unsigned i = 0; i < 2 && i < pRow->getNumberOfElements(); ++i)
        slots[i] = (*pRow)[i];
    if (id <= kLastBoth)
        slots[0] = slots[1] = id;
    else if (id <= kLastTorso)
        slots[1] = id;
    else if (id < kAnimationCount)
        slots[0] = id;
    else
        QV_ASSERT(!"Wrong animation id!");
    // The row always ends with exactly two entries, legs first and torso second. An id past the
    // table leaves both slots as they were.
    pRow->clear();
    pRow->pushBack(slots[0]);
    pRow->pushBack(slots[1]);
}

void qvMD3Animator::setDrawItem(qvDrawItem* item)
{
    // Null for any item that is not a qvMD3Model.
    m_pModel = dynamic_cast<qvMD3Model*>(item);
}

void qvMD3Animator::resetAnimation()
{
    if (m_pModel)
        m_pModel->resetAnimation();
}

qvMD3Animation* qvMD3Animator::getRecord(const qvAnyContainer& animation)
{
    // Starts null so callers can test the result for a missing record.
    qvMD3Animation* pRecord = nullptr;
    qvAnyCast(animation, pRecord);
    return pRecord;
}

qvMD3Animation* qvMD3Animator::getRecord(unsigned id) const
{
    return getRecord(getAnimation(id));
}

void qvMD3Animator::loadAnimation(const std::string& file)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error(std::string(kLoadPrefix) + "Couldn't open animation file: " + file);
    loadAnimation(in, file);
}

void qvMD3Animator::loadAnimation(std::istream& in, const std::string& file)
{
    // The records this call adds: the offset and the parts go to them
    // alone, never again to those of an earlier file.
    std::vector<qvMD3Animation*> added;
    std::string line;
    // Reading stops once kAnimationCount records are in, and any later lines are never read.
    while (added.size() < kAnimationCount && qvReadTextLine(in, line))
    {
        if (skipped(line))
            continue;
        qvMD3Animation record;
        if (!parseAnimation(line, record))
            throw std::runtime_error(std::string(kLoadPrefix) + "Error while reading animation file " + file);
        // The id is the number of records so far, so the first line that is not skipped becomes id
        // 0.
        const unsigned id = unsigned(added.size());
        record.m_nPart = partOf(id);
        qvMD3Animation* pRecord = new qvMD3Animation(record);
        qvAnyAssign(addAnimation(id), pRecord);
        added.push_back(pRecord);
    }
    if (added.size() < kAnimationCount)
        throw std::runtime_error(std::string(kLoadPrefix) + "Missing animations in file: " + file);

    // The legs' frames follow the torso's in the file's numbering, the legs'
    // mesh numbers them from where the torso's begin.
    const int64_t offset = int64_t(added[kFirstLegs]->m_nFirstFrame) - added[kFirstTorso]->m_nFirstFrame;
    for (unsigned id = kFirstLegs; id < kAnimationCount; ++id)
        added[id]->m_nFirstFrame = shifted(added[id]->m_nFirstFrame, offset);
}

void qvMD3Animator::clampAnimations(int legsFrames, int torsoFrames)
{
    for (const qvDCListNode<Animation>* pNode = getAnimations().getHead(); pNode; pNode = pNode->getNext())
    {
        qvMD3Animation* pRecord = getRecord(pNode->m_Value.m_Second);
        if (!pRecord)
            continue;
        // Ids up to kLastBoth play on both meshes, so they are held to the shorter one; with 120
        // legs frames and 90 torso frames that is 90.
        const bool both = pNode->m_Value.m_First <= kLastBoth;
        const int frames = both ? std::min(legsFrames, torsoFrames) : (pRecord->m_nPart == 1 ? torsoFrames : legsFrames);
        qvKeyFrames::clampRun(pRecord->m_nFirstFrame, pRecord->m_nFrameCount, frames);
    }
}

int qvMD3Animator::nextFrameAfter(const qvMD3Animation& animation)
{
    // A run of one frame or none stays on its first frame. Otherwise the next frame is first + 1,
    // added unsigned so that INT_MAX wraps around.
    return animation.m_nFrameCount <= 1 ? animation.m_nFirstFrame : int(unsigned(animation.m_nFirstFrame) + 1u);
}

void qvMD3Animator::render(qvRenderAction* action, qvAnimationManipulation* manipulation)
{
    // The pre step runs before the rotation, so the manipulation's matrix wraps both the turn and
    // the mesh. For a manipulation that pushes and pops, as qvTransformManipulation does, the post
    // step's pop also takes the rotation away.
    if (manipulation)
        manipulation->handleManipulationPre();
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    if (m_pModel)
        m_pModel->renderMesh(action);
    if (manipulation)
        manipulation->handleManipulationPost();
}

bool qvMD3Animator::switchAnimation(qvAnyContainer& animation, bool)
{
    if (!m_pModel)
        return false;
    const qvMD3Animation* pRecord = getRecord(animation);
    // The second argument is unused. The call returns false when there is no record, or when the
    // record's part is neither QV_MD3_LOWER nor QV_MD3_UPPER.
    if (!pRecord || (pRecord->m_nPart != QV_MD3_LOWER && pRecord->m_nPart != QV_MD3_UPPER))
        return false;
    // Only the state of the record's own part changes; the other part keeps playing what it had.
    qvMD3PartState& s = m_pModel->getAnimationState().part(unsigned(pRecord->m_nPart));
    s.m_nCurrentAnimation = getAnimationID(animation);
    s.m_nCurrentFrame = pRecord->m_nFirstFrame;
    s.m_nNextFrame = nextFrameAfter(*pRecord);
    return true;
}
