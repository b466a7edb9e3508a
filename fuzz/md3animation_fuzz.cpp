// Feeds arbitrary bytes to the MD3 animator as the animation file of a
// three-part model of four frames a part, then makes the model ready, plays
// every action and draws it. Whatever the file names, every animation must
// end up with a part and inside the frames of the meshes that play it, the
// parts' frames inside their meshes and their times bounded; nothing may
// crash, read or write out of bounds, or leak.
#include "animator/qvmd3animator.h"
#include "components/qvmd3geomesh.h"
#include "scene/qvmd3model.h"

#include "qvrcptr.h"

#include "qvfuzzcontext.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
const int kFrames = 4;
qvMD3GeoMesh g_parts[3];

void check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

void put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

void putFloat(std::vector<uint8_t>& bytes, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    put32(bytes, bits);
}

void putName(std::vector<uint8_t>& bytes, const char* name)
{
    const size_t at = bytes.size();
    bytes.resize(at + 64, 0);
    std::memcpy(&bytes[at], name, std::strlen(name));
}

// A part of frames frames with the named tags (identity axes, rising with
// the frame) and one triangle that grows along x from frame to frame.
std::vector<uint8_t> partFile(int frames, const std::vector<const char*>& tags)
{
    std::vector<uint8_t> b;
    b.insert(b.end(), {'I', 'D', 'P', '3'});
    put32(b, 15);
    putName(b, "fuzz");
    const uint32_t tagBytes = uint32_t(frames * tags.size() * 112);
    for (uint32_t value : {0u, uint32_t(frames), uint32_t(tags.size()), 1u, 0u, 108u, 108u, 108u + tagBytes, 0u})
        put32(b, value);
    for (int f = 0; f < frames; ++f)
        for (const char* tag : tags)
        {
            putName(b, tag);
            for (float value : {0.0f, 0.0f, 0.25f + 0.0625f * float(f), 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f})
                putFloat(b, value);
        }
    const uint32_t vertexBytes = uint32_t(frames) * 3 * 8;
    b.insert(b.end(), {'I', 'D', 'P', '3'});
    putName(b, "surface");
    for (uint32_t value : {0u, uint32_t(frames), 0u, 3u, 1u, 108u, 120u, 120u, 144u, 144u + vertexBytes})
        put32(b, value);
    for (uint32_t index : {0u, 1u, 2u})
        put32(b, index);
    for (float value : {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f})
        putFloat(b, value);
    for (int f = 0; f < frames; ++f)
        for (int16_t xyz : {int16_t(16 + 4 * f), int16_t(0), int16_t(0), int16_t(0), int16_t(0), int16_t(16), int16_t(0),
                            int16_t(0), int16_t(0), int16_t(0), int16_t(16), int16_t(0)})
        {
            b.push_back(uint8_t(uint16_t(xyz)));
            b.push_back(uint8_t(uint16_t(xyz) >> 8));
        }
    return b;
}

bool inside(int frame)
{
    return frame >= 0 && frame < kFrames;
}

void checkParts(const qvMD3Model& model)
{
    for (unsigned part = QV_MD3_LOWER; part <= QV_MD3_UPPER; ++part)
    {
        const qvMD3PartState& s = model.getAnimationState().part(part);
        check(inside(s.m_nCurrentFrame) && inside(s.m_nNextFrame), "the parts' frames lie in their meshes");
        check(s.m_fElapsed >= 0 && s.m_fElapsed < s.m_fFrameTime, "a part's time stays within a key frame");
    }
    check(model.getAnimationState().part(QV_MD3_HEAD).m_nCurrentFrame == 0, "the head stays");
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qvFuzzMakeContext(16);
    const std::vector<uint8_t> files[3] = {partFile(kFrames, {"tag_torso"}), partFile(kFrames, {"tag_head", "tag_weapon"}),
                                           partFile(1, {})};
    for (int i = 0; i < 3; ++i)
    {
        g_parts[i].setPart(unsigned(i));
        g_parts[i].parse(files[i].data(), unsigned(files[i].size()));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvRCPtr<qvMD3Model> model(new qvMD3Model);
    std::unique_ptr<qvMD3GeoMesh[]> meshes(new qvMD3GeoMesh[3]);
    for (int i = 0; i < 3; ++i)
        meshes[i] = g_parts[i];
    meshes[0].linkTag("tag_torso", &meshes[1]);
    meshes[1].linkTag("tag_head", &meshes[2]);
    model->setMeshes(std::move(meshes), 3);

    qvMD3Animator& animator = *model->getMD3Animator();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        animator.loadAnimation(in, "fuzz.cfg");
    }
    catch (const std::runtime_error&)
    {
        // The animations before the fault stay.
    }
    check(animator.getNumberOfAnimation() <= qvMD3Animator::kAnimationCount, "at most the file's 25 animations");

    model->load();
    for (const qvDCListNode<qvAnimator::Animation>* pNode = animator.getAnimations().getHead(); pNode;
         pNode = pNode->getNext())
    {
        const qvMD3Animation& a = *qvMD3Animator::getRecord(pNode->m_Value.m_Second);
        check(a.m_nPart == 0 || a.m_nPart == 1, "every animation has a part");
        check(inside(a.m_nFirstFrame) && a.m_nFrameCount >= 1 && a.m_nFirstFrame + a.m_nFrameCount <= kFrames,
              "animations are fitted to the meshes");
    }
    checkParts(*model);

    // Every action in turn, with steps of every size the input's bytes give.
    for (unsigned action = 0; action < QV_CONTROL_ACTION_COUNT; ++action)
    {
        animator.switchControllerAction(qvControlAction(action));
        const float dt = size ? float(data[action % size]) / 64.0f : 0.1f;
        model->animate(dt);
        checkParts(*model);
        animator.switchState(action * 3);
        model->animate(dt / 3);
        checkParts(*model);
    }
    qvFuzzCompile([&] { model->renderMesh(nullptr); });
    return 0;
}
