/*
 * Builds MD2 model files in memory for tests, with no dependence on the loader's own structures.
 * Md2Builder::bytes writes a 68-byte header of magic "IDP2" and version 8, then the texture
 * coordinates, triangles and frames in that order. Each section's offset is recorded as it is
 * reached, and the file's total size goes last. The offsets in the enum let a test read or patch
 * header fields of built bytes through the getInt32 and putInt32 brought in below.
 */
#ifndef QVMD2BUILDER_H
#define QVMD2BUILDER_H

#include "support/qvtestbytes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// MD2 files built byte by byte for the tests of the mesh, the model and its
// loader.
namespace qvMD2Bytes
{
// Header fields by byte offset.
enum : size_t
{
    // Byte positions within the 68-byte header, not within the whole file.
    kSkinWidth = 8,
    kSkinHeight = 12,
    kFrameSize = 16,
    kVertexCount = 24,
    kTexCoordCount = 28,
    kTriangleCount = 32,
    kFrameCount = 40,
    kTexCoordOffset = 48,
    kTriangleOffset = 52,
    kFrameOffset = 56,
};

using qvTestBytes::getFloat;
using qvTestBytes::getInt32;
using qvTestBytes::putInt32;

// Builds MD2 files byte by byte: header, texture coordinates, triangles and
// frames in that order, each frame 40 + 4 x vertices bytes.
struct Md2Builder
{
    struct Frame
    {
        float scale[3];
        float translate[3];
        std::string name; // up to 16 bytes, zero-padded
        std::vector<std::array<uint8_t, 3>> vertices;
    };

    int32_t skinWidth = 256;
    int32_t skinHeight = 256;
    std::vector<std::array<int16_t, 2>> texCoords;
    std::vector<std::array<uint16_t, 6>> triangles; // vertex[3], texCoord[3]
    std::vector<Frame> frames;
    // Any value of 0 or more goes into both the vertex count and the frame size, while each frame
    // still writes all its own vertices, so the header can disagree with the frames.
    int32_t vertexCount = -1; // -1: the first frame's count

    std::vector<uint8_t> bytes() const
    {
        // With no frames and no override, the count is 0 and the frame size 40.
        const int32_t vertices = vertexCount >= 0 ? vertexCount : (frames.empty() ? 0 : int32_t(frames[0].vertices.size()));
        // Header fields this builder never sets, such as offsets 20, 36, 44 and 60, stay zero.
        std::vector<uint8_t> out(68, 0);
        std::memcpy(out.data(), "IDP2", 4);
        putInt32(out, 4, 8);
        putInt32(out, kSkinWidth, skinWidth);
        putInt32(out, kSkinHeight, skinHeight);
        // Three vertices a frame give 40 + 4 x 3 = 52 bytes.
        putInt32(out, kFrameSize, 40 + 4 * vertices);
        putInt32(out, kVertexCount, vertices);
        putInt32(out, kTexCoordCount, int32_t(texCoords.size()));
        putInt32(out, kTriangleCount, int32_t(triangles.size()));
        putInt32(out, kFrameCount, int32_t(frames.size()));
        // Each offset is the size just before its section is appended, so an empty section shares
        // its offset with the next one.
        putInt32(out, kTexCoordOffset, int32_t(out.size()));
        for (const auto& st : texCoords)
            for (int16_t value : st)
            {
                // Going through uint16_t keeps the two's complement bits, low byte first, so -1 is
                // written as FF FF.
                out.push_back(uint8_t(uint16_t(value)));
                out.push_back(uint8_t(uint16_t(value) >> 8));
            }
        putInt32(out, kTriangleOffset, int32_t(out.size()));
        for (const auto& triangle : triangles)
            for (uint16_t value : triangle)
            {
                out.push_back(uint8_t(value));
                out.push_back(uint8_t(value >> 8));
            }
        putInt32(out, kFrameOffset, int32_t(out.size()));
        for (const Frame& frame : frames)
        {
            // Scale first, then translate, each float's bits written low byte first.
            for (const float* values : {frame.scale, frame.translate})
                for (int i = 0; i < 3; ++i)
                {
                    uint32_t u;
                    std::memcpy(&u, &values[i], 4);
                    for (int b = 0; b < 4; ++b)
                        out.push_back(uint8_t(u >> (8 * b)));
                }
            char name[16] = {};
            // A name of 16 bytes or more is cut to 16 with no terminating zero; a shorter one is
            // zero-padded.
            std::memcpy(name, frame.name.data(), std::min<size_t>(16, frame.name.size()));
            out.insert(out.end(), name, name + 16);
            for (const auto& v : frame.vertices)
                out.insert(out.end(), {v[0], v[1], v[2], 0});
        }
        // Offset 64 receives the end of the file, which is its total length.
        putInt32(out, 64, int32_t(out.size()));
        return out;
    }
};

}

#endif
