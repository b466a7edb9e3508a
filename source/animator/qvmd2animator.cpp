/*
 * Keeps the animation clips of an MD2 model and starts them on the model when a control action
 * asks for them. The clips come from a text file with one "first count fps name" line each, or
 * from a built-in set when the file cannot be opened. Each clip is stored on the heap in a
 * container under an id numbered in load order, and connectActions then links each control action
 * to a clip found by its name. The constructor installs render and switchAnimation as the base
 * class's renderer and switcher; switchAnimation writes the chosen clip's frames into the
 * animation state of the model that setDrawItem attached.
 */
#include "animator/qvmd2animator.h"

#include "animator/qvanimationmanipulation.h"
#include "base/qvtextlines.h"
#include "base/qvtextnumbers.h"
#include "scene/qvmd2model.h"

#include <GL/gl.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace
{
// Starts the message of the exception that a bad line raises.
const char* const kLoadPrefix = "Load IDP2 animation : ";
// One byte less than the array, so that a zero always ends the name.
const std::size_t kMaxNameLength = sizeof(qvMD2Animation::m_szName) - 1;

struct DefaultAnimation
{
    const char* name;
    int first;
    int count;
};
// Used when a model has no animation file, all at 25 frames per second.
const DefaultAnimation kDefaults[] = {
    {"idle", 0, 39}, {"run", 40, 6}, {"crouch", 136, 18}, {"fire", 47, 13}, {"jump", 67, 6}};
// 1000 / 25 gives 40 ms per frame.
const float kDefaultMsPerFrame = 1000.0f / 25.0f;

// The names by which an action finds its animation.
struct ActionNames
{
    // Room for up to four actions; actionCount says how many are used.
    qvControlAction actions[4];
    unsigned actionCount;
    std::vector<std::string> names;
};
const std::vector<ActionNames>& actionNames()
{
    // Built once, on first use.
    static const std::vector<ActionNames> s_names = {
        {{QV_IDLE}, 1, {"idle", "stand"}},
        {{QV_RUN_FORWARD, QV_RUN_BACKWARD, QV_STRAFE_LEFT, QV_STRAFE_RIGHT}, 4, {"run", "walk"}},
        {{QV_JUMP}, 1, {"jump"}},
        {{QV_CROUCH}, 1, {"walkc", "crouch"}},
        {{QV_FIRE}, 1, {"fire", "attack"}},
        {{QV_DIE}, 1, {"die", "death", "dead"}},
    };
    return s_names;
}

// "first count fps name": the three numbers, then the first word after them
// (empty when there is none), cut to the record's 51 characters.
bool parseAnimation(const std::string& line, qvMD2Animation& record)
{
    const char* at = line.c_str();
    float framesPerSecond = 0;
    if (!qvReadTextInt(at, record.m_nFirstFrame) || !qvReadTextInt(at, record.m_nFrameCount) ||
        !qvReadTextFloat(at, framesPerSecond))
        return false;
    // For example, 25 frames per second gives 40 ms.
    record.m_fMsPerFrame = 1000.0f / framesPerSecond;
    while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\v' || *at == '\f')
        ++at;
    std::size_t length = 0;
    while (at[length] && length < kMaxNameLength && !std::strchr(" \t\r\v\f", at[length]))
        ++length;
    // The array is cleared first, so a copied name of any length up to kMaxNameLength ends with a
    // zero.
    std::memset(record.m_szName, 0, sizeof(record.m_szName));
    std::memcpy(record.m_szName, at, length);
    return true;
}
}

qvMD2Animator::qvMD2Animator() : m_pModel(nullptr)
{
    // The base class calls these through member pointers; the casts turn them into its Renderer
    // and Switcher types.
    setAnimatorRenderer(static_cast<Renderer>(&qvMD2Animator::render));
    setAnimatorSwitcher(static_cast<Switcher>(&qvMD2Animator::switchAnimation));
}

qvMD2Animator::~qvMD2Animator()
{
}

void qvMD2Animator::setDrawItem(qvDrawItem* item)
{
    // Null when the item is not an MD2 model; render then draws nothing and every switch fails.
    m_pModel = dynamic_cast<qvMD2Model*>(item);
}

void qvMD2Animator::resetAnimation()
{
    // Switches to id 0, the first clip loaded.
    switchState(0u);
    if (m_pModel)
        m_pModel->resetAnimation();
}

qvMD2Animation* qvMD2Animator::getRecord(const qvAnyContainer& animation)
{
    qvMD2Animation* pRecord = nullptr;
    qvAnyCast(animation, pRecord);
    return pRecord;
}

qvMD2Animation* qvMD2Animator::getRecord(unsigned id) const
{
    return getRecord(getAnimation(id));
}

void qvMD2Animator::loadAnimation(const std::string& file)
{
    std::ifstream in(file);
    if (!in)
    {
        // When the file cannot be opened, the built-in clips are used and no error is raised.
        removeAllAnimations();
        addDefaultAnimations();
        connectActions();
        return;
    }
    loadAnimation(in);
}

void qvMD2Animator::loadAnimation(std::istream& in)
{
    removeAllAnimations();
    std::string line;
    unsigned id = 0;
    while (qvReadTextLine(in, line))
    {
        // Comment lines take no id and are not counted in the record number of an error.
        if (qvStartsWith(line, "//"))
            continue;
        qvMD2Animation record;
        if (!parseAnimation(line, record))
            throw std::runtime_error(std::string(kLoadPrefix) + "Error while reading animation " +
                                     std::to_string(id + 1) + " in config file.");
        // Ids follow the order of the file, starting at 0.
        qvAnyAssign(addAnimation(id++), new qvMD2Animation(record));
    }
    connectActions();
}

void qvMD2Animator::addDefaultAnimations()
{
    unsigned id = 0;
    for (const DefaultAnimation& animation : kDefaults)
    {
        qvMD2Animation* pRecord = new qvMD2Animation();
        pRecord->m_nFirstFrame = animation.first;
        pRecord->m_nFrameCount = animation.count;
        pRecord->m_fMsPerFrame = kDefaultMsPerFrame;
        std::strncpy(pRecord->m_szName, animation.name, kMaxNameLength);
        qvAnyAssign(addAnimation(id++), pRecord);
    }
}

void qvMD2Animator::connectActions()
{
    for (const ActionNames& entry : actionNames())
    {
        // A clip is left unlinked when none of its names matches, and the actions keep whatever
        // they had before.
        const unsigned id = findAnimationByNames(entry.names);
        if (id == INVALID_ANIMATION_ID)
            continue;
        // All four movement actions share the same run clip.
        for (unsigned i = 0; i < entry.actionCount; ++i)
            connectControlActionToAnimatorState(entry.actions[i], id);
    }
}

unsigned qvMD2Animator::findAnimation(const std::string& name) const
{
    for (const qvDCListNode<Animation>* pNode = getAnimations().getHead(); pNode; pNode = pNode->getNext())
    {
        const qvMD2Animation* pRecord = getRecord(pNode->m_Value.m_Second);
        if (pRecord && name == pRecord->m_szName)
            return pNode->m_Value.m_First;
    }
    return INVALID_ANIMATION_ID;
}

unsigned qvMD2Animator::findAnimationByNames(const std::vector<std::string>& names) const
{
    unsigned found = INVALID_ANIMATION_ID;
    // The whole list is searched, so the last clip in list order whose name matches any entry
    // wins.
    for (const qvDCListNode<Animation>* pNode = getAnimations().getHead(); pNode; pNode = pNode->getNext())
    {
        const qvMD2Animation* pRecord = getRecord(pNode->m_Value.m_Second);
        if (!pRecord)
            continue;
        for (const std::string& name : names)
            if (name == pRecord->m_szName)
            {
                found = pNode->m_Value.m_First;
                break;
            }
    }
    return found;
}

void qvMD2Animator::clampAnimations(int frameCount)
{
    for (const qvDCListNode<Animation>* pNode = getAnimations().getHead(); pNode; pNode = pNode->getNext())
    {
        qvMD2Animation* pRecord = getRecord(pNode->m_Value.m_Second);
        if (!pRecord)
            continue;
        if (frameCount <= 0)
        {
            pRecord->m_nFirstFrame = 0;
            pRecord->m_nFrameCount = 0;
            continue;
        }
        int& first = pRecord->m_nFirstFrame;
        int& count = pRecord->m_nFrameCount;
        // With 198 frames, a first frame of 200 becomes 197, leaving 1 frame, so a count of 6
        // becomes 1; a first frame of -3 becomes 0.
        first = first < 0 ? 0 : (first >= frameCount ? frameCount - 1 : first);
        const int left = frameCount - first;
        count = count < 1 ? 1 : (count > left ? left : count);
    }
}

int qvMD2Animator::nextFrameAfter(int first, int frameCount) const
{
    const bool oneFrameMesh = m_pModel && m_pModel->getMesh().getNumberOfFrames() == 1;
    // A one-frame clip or mesh stays on its first frame; the addition is done unsigned.
    return frameCount <= 1 || oneFrameMesh ? first : int(unsigned(first) + 1u);
}

void qvMD2Animator::render(qvRenderAction* action, qvAnimationManipulation* manipulation)
{
    if (manipulation)
        manipulation->handleManipulationPre();
    // Two fixed rotations are applied to the current matrix, 180° about z and then 90° about x,
    // before the mesh is drawn.
    glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    if (m_pModel)
        m_pModel->renderMesh(action);
    if (manipulation)
        manipulation->handleManipulationPost();
}

bool qvMD2Animator::switchAnimation(qvAnyContainer& animation, bool blend)
{
    if (!m_pModel)
        return false;
    qvMD2AnimationState& s = m_pModel->getAnimationState();
    // A blended switch is refused while a blend is already under way; a switch without blending
    // always goes through.
    if (s.m_bBlending && blend)
        return false;
    const qvMD2Animation* pRecord = getRecord(animation);
    if (!pRecord)
        return false;
    const unsigned id = getAnimationID(animation);
    const int next = nextFrameAfter(pRecord->m_nFirstFrame, pRecord->m_nFrameCount);
    s.m_bBlending = blend;
    if (blend)
    {
        const unsigned count = getNumberOfAnimation();
        // Keeps the target inside the clip count; with ids 0 to count-1 the id stays as it is.
        s.m_nTargetAnimation = count ? id % count : 0;
        s.m_fBlendElapsed = 0;
        s.m_fTargetElapsed = 0;
        // The blend heads for the start of the new animation.
        s.m_nTargetFrame = pRecord->m_nFirstFrame;
        s.m_nTargetNextFrame = next;
    }
    s.m_nCurrentAnimation = id;
    s.m_nCurrentFrame = pRecord->m_nFirstFrame;
    s.m_nNextFrame = next;
    return true;
}
