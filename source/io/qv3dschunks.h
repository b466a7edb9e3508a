#ifndef QV3DSCHUNKS_H
#define QV3DSCHUNKS_H

#include <cstddef>
#include <cstdint>

// The chunks of 3D Studio files that the importer reads, and the layouts of
// their records. Every chunk starts with a header of a uint16 identifier and
// a uint32 length that counts the header, the chunk's own data and all its
// sub-chunks; all values are little-endian and read field by field.
namespace qv3DSChunks
{
enum ChunkId : uint16_t
{
    // Colours: three float32 (0 to 1) or three bytes (0 to 255), red, green, blue.
    kColorFloats = 0x0010,
    kColorBytes = 0x0011,
    // int32 version, then whatever the tool wrote.
    kVersion = 0x0002,
    kMain = 0x4D4D,
    kEditor = 0x3D3D,
    // A zero-terminated name, then the object's sub-chunks.
    kNamedObject = 0x4000,
    kTriangleMesh = 0x4100,
    // uint16 n, then n vertex records.
    kVertexList = 0x4110,
    // uint16 n, then n face records; the face-material groups follow inside.
    kFaceList = 0x4120,
    // A zero-terminated material name, then the numbers of its faces.
    kFaceMaterial = 0x4130,
    // uint16 n, then n texture-coordinate records.
    kTexCoords = 0x4140,
    // Three float32: the light's position; then the light's sub-chunks.
    kLight = 0x4600,
    // A spot record; shadow and roll chunks may follow inside.
    kSpotLight = 0x4610,
    // No data: the light is switched off.
    kLightOff = 0x4620,
    kCamera = 0x4700,
    kMaterial = 0xAFFF,
    kMaterialName = 0xA000,
    // A colour chunk first; more colour chunks (gamma-corrected forms) may follow.
    kDiffuse = 0xA020,
    kTextureMap = 0xA200,
    kMapFileName = 0xA300,
    kKeyFrames = 0xB000
};

const size_t kHeaderSize = 6;       // uint16 identifier, uint32 length
const size_t kCountSize = 2;        // uint16 count of a list
const size_t kVertexRecord = 12;    // float32 x, y, z
const size_t kFaceRecord = 8;       // uint16 a, b, c, flags (not read)
const size_t kTexCoordRecord = 8;   // float32 u, v
const size_t kPositionRecord = 12;  // float32 x, y, z
// float32 target x, y, z, then the full cone angles in degrees of the
// hotspot (full light) and the falloff (where the light ends).
const size_t kSpotRecord = 20;
const size_t kColorBytesRecord = 3; // uint8 red, green, blue
const size_t kColorFloatsRecord = 12;
const size_t kVersionRecord = 4;    // int32
// The characters kept of an object, material or file name: the tools'
// 255-byte fields with their terminating zero.
const size_t kNameKept = 254;
// Versions above this one may hold chunks the importer reads wrongly.
const int32_t kNewestVersion = 3;
}

#endif
