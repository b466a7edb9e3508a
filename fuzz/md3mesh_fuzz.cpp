// Feeds arbitrary bytes to the MD3 mesh reader. A file it takes must hold
// what it says (frames x tags records, triangles naming vertices they have)
// and then bound its frames, transform, copy, carry a copy of itself at its
// tags and draw at any playback state without reading outside the mesh; a
// file it refuses must leave the mesh empty. Nothing may crash, read or
// write out of bounds, leak or allocate beyond the input's size.
#include "base/qvboundingbox.h"
#include "components/qvmd3geomesh.h"
#include "math/qvmatrix4f.h"

#include "qvfuzzcontext.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace
{
void check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

// A part state taken from header fields the reader does not read (version,
// model name, skin count), so that frames and times outside the mesh are
// tried as well as inside it, independently of the mesh itself.
qvMD3PartState stateFrom(const uint8_t* data, size_t size, size_t at)
{
    auto byte = [&](size_t i) { return i < size ? data[i] : uint8_t(0); };
    qvMD3PartState s;
    s.m_nCurrentFrame = int8_t(byte(at));
    s.m_nNextFrame = int8_t(byte(at + 1));
    s.m_fFrameTime = float(int8_t(byte(at + 2))) * 10;
    s.m_fElapsed = float(int8_t(byte(at + 3))) * 10;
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
    qvMD3GeoMesh mesh(QV_MD3_LOWER);
    try
    {
        mesh.parse(data, unsigned(size));
    }
    catch (const std::runtime_error&)
    {
        check(mesh.getNumberOfFrames() == 0 && mesh.getNumberOfSurfaces() == 0 && mesh.getTags().empty() &&
                  mesh.getSurfaces().empty() && mesh.getLink(0) == nullptr,
              "a refused file leaves the mesh empty");
        return 0;
    }

    check(int64_t(mesh.getNumberOfTagRecords()) == int64_t(mesh.getNumberOfFrames()) * mesh.getNumberOfTags(),
          "a record for every tag of every frame");
    check(uint64_t(mesh.getNumberOfTags()) * 112 <= size, "the tags fit in the file");
    for (const qvMD3Surface& surface : mesh.getSurfaces())
    {
        check(surface.m_Vertices.size() == size_t(surface.m_nFrameCount) * size_t(surface.m_nVertexCount),
              "a vertex for every frame");
        check(surface.m_TexCoords.size() == size_t(surface.m_nVertexCount), "a texture coordinate per vertex");
        for (const qvMD3Triangle& triangle : surface.m_Triangles)
            for (int32_t v : triangle.m_nVertex)
                check(v >= 0 && v < surface.m_nVertexCount, "triangles name their surface's vertices");
        check(surface.m_strName.size() <= 64, "names end within their field");
    }

    const unsigned frames = unsigned(mesh.getNumberOfFrames());
    delete mesh.getBoundingBox(0, frames);
    delete mesh.getBoundingBox(frames > 0 ? frames - 1 : 0, frames + 1);

    // A copy carried at the first tag, the mesh itself refused as its own.
    qvMD3GeoMesh carried(mesh);
    carried.setPart(QV_MD3_UPPER);
    if (!mesh.getTags().empty())
    {
        const std::string name = mesh.getTags()[0].m_strName;
        mesh.linkTag(name.c_str(), &mesh);
        check(mesh.getLink(mesh.findTag(name.c_str())) == nullptr, "a mesh never carries itself");
        mesh.linkTag(name.c_str(), &carried);
    }
    qvMatrix4f scale = qvIdentityMatrix4f;
    scale.uniformScale(0.5f);
    carried.transform(scale);

    qvMD3AnimationState block;
    block.part(QV_MD3_LOWER) = stateFrom(data, size, 8);
    block.part(QV_MD3_UPPER) = stateFrom(data, size, 12);
    qvFuzzCompile([&] { mesh.render(block); });
    return 0;
}
