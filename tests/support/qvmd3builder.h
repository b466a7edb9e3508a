#ifndef QVMD3BUILDER_H
#define QVMD3BUILDER_H

#include "support/qvtestbytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// MD3 files built byte by byte for the tests of the mesh, the model and its
// loader.
namespace qvMD3Bytes
{
using qvTestBytes::getFloat;
using qvTestBytes::getInt32;
using qvTestBytes::putInt32;

// Header fields by byte offset.
enum : size_t
{
    kFrameCount = 76,
    kTagCount = 80,
    kSurfaceCount = 84,
    kTagOffset = 96,
    kSurfaceOffset = 100,
    kHeaderSize = 108,
};

// Surface header fields by byte offset from the surface's start.
enum : size_t
{
    kSurfaceName = 4,
    kSurfaceFrames = 72,
    kSurfaceVertices = 80,
    kSurfaceTriangles = 84,
    kSurfaceTriangleOffset = 88,
    kSurfaceTexCoordOffset = 96,
    kSurfaceVertexOffset = 100,
    kSurfaceEnd = 104,
    kSurfaceHeader = 108,
};

struct Tag
{
    std::string name;
    std::array<float, 3> origin;
    std::array<float, 9> axis; // the three axis vectors one after the other
};

// The identity axis.
inline std::array<float, 9> identityAxis()
{
    return {1, 0, 0, 0, 1, 0, 0, 0, 1};
}

struct Surface
{
    std::string name;
    int32_t frames = 1;
    std::vector<std::array<int32_t, 3>> triangles;
    std::vector<std::array<float, 2>> texCoords; // one per vertex
    // frames x vertices, frame by frame, in 64ths.
    std::vector<std::array<int16_t, 3>> vertices;
};

// Builds MD3 files byte by byte: header, the tags (frames x tags a frame,
// frame by frame), then the surfaces one after the other, each its header,
// triangles, texture coordinates and vertices.
struct Md3Builder
{
    int32_t frames = 1;
    int32_t tagsPerFrame = 0;
    std::vector<Tag> tags;
    std::vector<Surface> surfaces;

    std::vector<uint8_t> bytes() const
    {
        using namespace qvTestBytes;
        std::vector<uint8_t> out;
        out.insert(out.end(), {'I', 'D', 'P', '3'});
        appendInt32(out, 15);
        appendName(out, "built", 64);
        appendInt32(out, 0);
        appendInt32(out, frames);
        appendInt32(out, tagsPerFrame);
        appendInt32(out, int32_t(surfaces.size()));
        appendInt32(out, 0);
        appendInt32(out, int32_t(kHeaderSize)); // frame records: none written
        appendInt32(out, int32_t(kHeaderSize)); // the tags follow the header
        appendInt32(out, 0);                    // surfaces: set below
        appendInt32(out, 0);                    // end: set below
        for (const Tag& tag : tags)
        {
            appendName(out, tag.name, 64);
            for (float value : tag.origin)
                appendFloat(out, value);
            for (float value : tag.axis)
                appendFloat(out, value);
        }
        putInt32(out, kSurfaceOffset, int32_t(out.size()));
        for (const Surface& surface : surfaces)
        {
            const size_t start = out.size();
            const int32_t vertexCount = surface.frames > 0 ? int32_t(surface.vertices.size()) / surface.frames : 0;
            out.insert(out.end(), {'I', 'D', 'P', '3'});
            appendName(out, surface.name, 64);
            appendInt32(out, 0);
            appendInt32(out, surface.frames);
            appendInt32(out, 0);
            appendInt32(out, vertexCount);
            appendInt32(out, int32_t(surface.triangles.size()));
            for (int i = 0; i < 5; ++i)
                appendInt32(out, 0); // offsets, set below
            putInt32(out, start + kSurfaceTriangleOffset, int32_t(out.size() - start));
            for (const auto& triangle : surface.triangles)
                for (int32_t index : triangle)
                    appendInt32(out, index);
            putInt32(out, start + 92, int32_t(out.size() - start)); // no shaders
            putInt32(out, start + kSurfaceTexCoordOffset, int32_t(out.size() - start));
            for (const auto& st : surface.texCoords)
                for (float value : st)
                    appendFloat(out, value);
            putInt32(out, start + kSurfaceVertexOffset, int32_t(out.size() - start));
            for (const auto& v : surface.vertices)
            {
                for (int16_t value : v)
                    appendInt16(out, value);
                appendInt16(out, 0);
            }
            putInt32(out, start + kSurfaceEnd, int32_t(out.size() - start));
        }
        putInt32(out, 104, int32_t(out.size()));
        return out;
    }
};

// Where surface i of built bytes starts.
inline size_t surfaceStart(const std::vector<uint8_t>& bytes, size_t i)
{
    size_t at = size_t(getInt32(bytes, kSurfaceOffset));
    for (size_t s = 0; s < i; ++s)
        at += size_t(getInt32(bytes, at + kSurfaceEnd));
    return at;
}
}

#endif
