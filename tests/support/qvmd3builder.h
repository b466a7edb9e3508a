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

// The animation file of the sample players, as their tools write it: CRLF
// lines, tabs, comments and a "sex" line; the torso's animations start at
// 90 and the legs' at 153, so the legs' frames are offset by 63.
inline std::string playerAnimations()
{
    return "// animation config file\r\n\r\nsex\tm\r\n\r\n"
           "// first frame, num frames, looping frames, frames per second\r\n\r\n"
           "0\t30\t0\t25\t\t// BOTH_DEATH1\r\n29\t1\t0\t25\t\t// BOTH_DEAD1\r\n"
           "30\t30\t0\t25\t\t// BOTH_DEATH2\r\n59\t1\t0\t25\t\t// BOTH_DEAD2\r\n"
           "60\t30\t0\t25\t\t// BOTH_DEATH3\r\n89\t1\t0\t25\t\t// BOTH_DEAD3\r\n\r\n"
           "90\t40\t0\t13\t\t// TORSO_GESTURE\r\n\r\n130\t6\t0\t15\t\t// TORSO_ATTACK\r\n"
           "136\t6\t0\t15\t\t// TORSO_ATTACK2\r\n\r\n142\t5\t0\t20\t\t// TORSO_DROP\r\n"
           "147\t4\t0\t20\t\t// TORSO_RAISE\r\n\r\n151\t1\t0\t15\t\t// TORSO_STAND\r\n"
           "152\t1\t0\t15\t\t// TORSO_STAND2\r\n\r\n153\t8\t8\t20\t\t// LEGS_WALKCR\r\n"
           "161\t12\t12\t20\t\t// LEGS_WALK\r\n173\t9\t9\t15\t\t// LEGS_RUN\r\n"
           "182\t10\t10\t18\t\t// LEGS_BACK\r\n185\t10\t10\t15\t\t// LEGS_SWIM\r\n\r\n"
           "202\t8\t0\t15\t\t// LEGS_JUMP\r\n211\t8\t0\t20\t\t// LEGS_LAND\r\n\r\n"
           "219\t9\t0\t15\t\t// LEGS_JUMPB\r\n228\t6\t0\t20\t\t// LEGS_LANDB\r\n\r\n"
           "234\t10\t10\t10\t\t// LEGS_IDLE\r\n244\t10\t10\t10\t\t// LEGS_IDLECR\r\n\r\n"
           "254\t7\t7\t18\t\t// LEGS_TURN\r\n";
}

// An animation file of the given lines "first count looping fps", one a
// line.
inline std::string animationFile(const std::vector<std::array<int, 4>>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += std::to_string(line[0]) + " " + std::to_string(line[1]) + " " + std::to_string(line[2]) + " " +
                std::to_string(line[3]) + "\n";
    return text;
}

// One triangle at (x, 0, 0), (0, y, 0), (0, 0, z) in 64ths, in every frame
// (x grows by 4 a frame).
inline Surface triangleSurface(const std::string& name, int frames, int16_t x, int16_t y, int16_t z)
{
    Surface s;
    s.name = name;
    s.frames = frames;
    s.triangles = {{0, 1, 2}};
    s.texCoords = {{0, 0}, {1, 0}, {0, 1}};
    for (int f = 0; f < frames; ++f)
        s.vertices.insert(s.vertices.end(), {{int16_t(x + 4 * f), 0, 0}, {0, y, 0}, {0, 0, z}});
    return s;
}

// A small player of four frames: the legs carry the torso at "tag_torso",
// rising a sixteenth a frame; the torso carries the head at "tag_head" and
// its weapon at "tag_weapon", a quarter ahead in x; the head has one frame.
inline Md3Builder smallLower()
{
    Md3Builder b;
    b.frames = 4;
    b.tagsPerFrame = 1;
    for (int f = 0; f < 4; ++f)
        b.tags.push_back({"tag_torso", {0, 0, 0.25f + 0.0625f * f}, identityAxis()});
    b.surfaces.push_back(triangleSurface("l_legs", 4, 16, 16, 16));
    return b;
}

inline Md3Builder smallUpper()
{
    Md3Builder b;
    b.frames = 4;
    b.tagsPerFrame = 2;
    for (int f = 0; f < 4; ++f)
    {
        b.tags.push_back({"tag_head", {0, 0, 0.25f}, identityAxis()});
        b.tags.push_back({"tag_weapon", {0.25f, 0, 0.0625f * f}, identityAxis()});
    }
    b.surfaces.push_back(triangleSurface("u_torso", 4, 8, 8, 8));
    return b;
}

inline Md3Builder smallHead()
{
    Md3Builder b;
    b.surfaces.push_back(triangleSurface("h_head", 1, 4, 4, 4));
    return b;
}

inline Md3Builder smallWeapon()
{
    Md3Builder b;
    b.tagsPerFrame = 1;
    b.tags.push_back({"tag_barrel", {1, 0, 0}, identityAxis()});
    b.surfaces.push_back(triangleSurface("gun", 1, 8, 8, 8));
    return b;
}

// The animation file of the small player: both parts' animations frame 0;
// the torso's stand frame 3 alone; the legs' idle frames 1 to 3, their run
// all four.
inline std::string smallPlayerAnimations()
{
    std::vector<std::array<int, 4>> lines(25, {0, 4, 0, 10});
    for (int id = 0; id < 6; ++id)
        lines[size_t(id)] = {0, 1, 0, 10};
    lines[11] = {3, 1, 0, 10};
    lines[12] = {2, 1, 0, 10};
    lines[22] = {1, 3, 0, 10};
    return animationFile(lines);
}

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
