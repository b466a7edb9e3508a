// Feeds arbitrary bytes to the MD2 mesh reader. A file it takes must then
// bound its frames and draw at any playback state without reading
// outside the mesh; a file it refuses must leave the mesh empty. Nothing may
// crash, read or write out of bounds, leak or allocate beyond the input's
// size.
#include "base/qvboundingbox.h"
#include "components/qvmd2mesh.h"

#include "qvfuzzcontext.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace
{
// A playback state taken from the header fields the mesh does not read
// (version, skin and GL-command counts and offsets), so that frame indices
// and times outside the mesh are tried as well as inside it, independently
// of the mesh itself.
qvMD2AnimationState stateFrom(const uint8_t* data, size_t size)
{
    auto byte = [&](size_t i) { return i < size ? data[i] : uint8_t(0); };
    auto time = [&](size_t i) { return float(int8_t(byte(i))) * 10; };
    qvMD2AnimationState s;
    s.m_bBlending = byte(4) & 1;
    s.m_nCurrentFrame = int8_t(byte(20));
    s.m_nNextFrame = int8_t(byte(21));
    s.m_nTargetFrame = int8_t(byte(22));
    s.m_nTargetNextFrame = int8_t(byte(23));
    s.m_fFrameTime = time(36);
    s.m_fElapsed = time(37);
    s.m_fTargetElapsed = time(38);
    s.m_fBlendTime = time(44);
    s.m_fBlendElapsed = time(45);
    return s;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qvFuzzMakeContext(16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvMD2Mesh mesh;
    try
    {
        mesh.parse(data, unsigned(size));
    }
    catch (const std::runtime_error&)
    {
        if (mesh.getNumberOfFrames() != 0 || mesh.getNumberOfTriangles() != 0 || mesh.getTexCoords() != nullptr)
            std::abort();
        return 0;
    }

    const unsigned frames = unsigned(mesh.getNumberOfFrames());
    delete mesh.getBoundingBox(0, frames);
    delete mesh.getBoundingBox(frames > 0 ? frames - 1 : 0, frames + 1);

    mesh.drawFrame(stateFrom(data, size));
    return 0;
}
