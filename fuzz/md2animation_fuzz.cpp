// Feeds arbitrary bytes to the MD2 animator as an animation file of a model
// of twelve frames, then makes the model ready, plays every action and
// draws it. Whatever the file names, the model's animations must end up
// inside its frames, its frame pairs inside the mesh and its times bounded;
// nothing may crash, read or write out of bounds, or leak.
#include "animator/qvmd2animator.h"
#include "components/qvmd2mesh.h"
#include "scene/qvmd2model.h"

#include "qvrcptr.h"

#include "qvfuzzcontext.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
const int kFrames = 12;
qvMD2Mesh g_mesh;

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// Twelve frames of one triangle that moves along x from frame to frame.
std::vector<uint8_t> meshFile()
{
    const uint32_t frameSize = 40 + 3 * 4;
    std::vector<uint8_t> bytes(68 + 12 + 12 + kFrames * frameSize, 0);
    std::memcpy(bytes.data(), "IDP2", 4);
    const uint32_t fields[][2] = {{8, 64}, {12, 64}, {16, frameSize}, {24, 3}, {28, 3}, {32, 1}, {40, kFrames},
                                  {48, 68}, {52, 80}, {56, 92}};
    for (const auto& field : fields)
        put32(bytes, field[0], field[1]);
    const uint8_t texCoords[12] = {0, 0, 0, 0, 64, 0, 0, 0, 0, 0, 64, 0};
    std::memcpy(&bytes[68], texCoords, 12);
    const uint8_t triangle[12] = {0, 0, 1, 0, 2, 0, 0, 0, 1, 0, 2, 0};
    std::memcpy(&bytes[80], triangle, 12);
    for (int f = 0; f < kFrames; ++f)
    {
        uint8_t* frame = &bytes[92 + size_t(f) * frameSize];
        const float scale = 0.01f;
        for (int i = 0; i < 3; ++i)
            std::memcpy(frame + 4 * i, &scale, 4);
        const uint8_t vertices[12] = {uint8_t(f * 4), 0, 0, 0, uint8_t(f * 4), 50, 0, 0, uint8_t(f * 4), 0, 50, 0};
        std::memcpy(frame + 40, vertices, 12);
    }
    return bytes;
}

bool inside(int frame)
{
    return frame >= 0 && frame < kFrames;
}

void check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

void checkState(const qvMD2Model& model)
{
    const qvMD2AnimationState& s = model.getAnimationState();
    check(inside(s.m_nCurrentFrame) && inside(s.m_nNextFrame), "the current pair lies in the mesh");
    check(inside(s.m_nTargetFrame) && inside(s.m_nTargetNextFrame), "the target pair lies in the mesh");
    // A pair that plays stays within one key frame; one that does not
    // keeps the time it was handed, which no step adds to.
    const bool playing = qvMD2Animator::getRecord(model.getAnimator()->getFirstCurrentAnimation()) != nullptr;
    check(s.m_fElapsed >= 0 && s.m_fElapsed < (playing ? s.m_fFrameTime : s.m_fBlendTime + 1000 + s.m_fFrameTime),
          "the elapsed time stays bounded");
    check(s.m_fTargetElapsed >= 0 && s.m_fTargetElapsed < s.m_fBlendTime + 1000 + s.m_fFrameTime,
          "the target time stays bounded");
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qvFuzzMakeContext(16);
    const std::vector<uint8_t> bytes = meshFile();
    g_mesh.parse(bytes.data(), unsigned(bytes.size()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvRCPtr<qvMD2Model> model(new qvMD2Model);
    model->getMesh() = g_mesh;
    qvMD2Animator& animator = *model->getMD2Animator();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        animator.loadAnimation(in);
    }
    catch (const std::runtime_error&)
    {
        // The animations before the bad line stay.
    }
    for (const qvDCListNode<qvAnimator::Animation>* pNode = animator.getAnimations().getHead(); pNode;
         pNode = pNode->getNext())
        check(std::strlen(qvMD2Animator::getRecord(pNode->m_Value.m_Second)->m_szName) <= 51, "names fit");

    model->load();
    for (const qvDCListNode<qvAnimator::Animation>* pNode = animator.getAnimations().getHead(); pNode;
         pNode = pNode->getNext())
    {
        const qvMD2Animation& a = *qvMD2Animator::getRecord(pNode->m_Value.m_Second);
        check(inside(a.m_nFirstFrame) && a.m_nFrameCount >= 1 && a.m_nFirstFrame + a.m_nFrameCount <= kFrames,
              "animations are fitted to the mesh");
    }
    checkState(*model);

    // Every action in turn, with steps of every size the input's bytes give.
    for (unsigned action = 0; action < QV_CONTROL_ACTION_COUNT; ++action)
    {
        animator.switchControllerAction(qvControlAction(action));
        const float dt = size ? float(data[action % size]) / 64.0f : 0.1f;
        model->animate(dt);
        checkState(*model);
        animator.switchState(action);
        model->animate(dt / 3);
        checkState(*model);
    }
    model->renderMesh(nullptr);
    return 0;
}
