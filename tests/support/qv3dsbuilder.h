#ifndef QV3DSBUILDER_H
#define QV3DSBUILDER_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Builds 3DS files byte by byte for the importer's tests and benchmark:
// little-endian values and chunks whose length counts their header and
// content, as the format has them. Every function answers the bytes as a
// string, so that chunks nest by concatenation.
namespace qv3DSBytes
{
inline std::string u8(uint8_t value)
{
    return std::string(1, char(value));
}

inline std::string u16(uint16_t value)
{
    return std::string{char(value & 0xFF), char(value >> 8)};
}

inline std::string u32(uint32_t value)
{
    return u16(uint16_t(value & 0xFFFF)) + u16(uint16_t(value >> 16));
}

inline std::string f32(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return u32(bits);
}

// The text with its terminating zero.
inline std::string cstr(const std::string& text)
{
    return text + '\0';
}

// A chunk whose header states the given length, whatever the content holds.
inline std::string chunkWithLength(uint16_t id, uint32_t length, const std::string& content)
{
    return u16(id) + u32(length) + content;
}

inline std::string chunk(uint16_t id, const std::string& content = std::string())
{
    return chunkWithLength(id, uint32_t(6 + content.size()), content);
}

struct Vec
{
    float x, y, z;
};

struct Face
{
    uint16_t a, b, c;
};

inline std::string vertexList(const std::vector<Vec>& vertices)
{
    std::string s = u16(uint16_t(vertices.size()));
    for (const Vec& v : vertices)
        s += f32(v.x) + f32(v.y) + f32(v.z);
    return chunk(0x4110, s);
}

// The face list; inside holds what follows the faces in the chunk (the
// face-material groups).
inline std::string faceList(const std::vector<Face>& faces, const std::string& inside = std::string())
{
    std::string s = u16(uint16_t(faces.size()));
    for (const Face& f : faces)
        s += u16(f.a) + u16(f.b) + u16(f.c) + u16(7);
    return chunk(0x4120, s + inside);
}

// A face-material group naming the material for the listed faces.
inline std::string faceMaterial(const std::string& material, const std::vector<uint16_t>& faces = {0})
{
    std::string s = cstr(material) + u16(uint16_t(faces.size()));
    for (uint16_t f : faces)
        s += u16(f);
    return chunk(0x4130, s);
}

inline std::string texCoords(const std::vector<std::pair<float, float>>& uvs)
{
    std::string s = u16(uint16_t(uvs.size()));
    for (const auto& uv : uvs)
        s += f32(uv.first) + f32(uv.second);
    return chunk(0x4140, s);
}

inline std::string triangleMesh(const std::string& content)
{
    return chunk(0x4100, content);
}

inline std::string namedObject(const std::string& name, const std::string& content)
{
    return chunk(0x4000, cstr(name) + content);
}

// A whole mesh object: its vertices, its faces with the material group (none
// when material is empty) and, when given, its texture coordinates.
inline std::string meshObject(const std::string& name, const std::vector<Vec>& vertices,
                              const std::vector<Face>& faces, const std::string& material = std::string(),
                              const std::vector<std::pair<float, float>>& uvs = {})
{
    std::vector<uint16_t> all;
    for (size_t i = 0; i < faces.size(); ++i)
        all.push_back(uint16_t(i));
    std::string content = vertexList(vertices);
    if (!uvs.empty())
        content += texCoords(uvs);
    content += faceList(faces, material.empty() ? std::string() : faceMaterial(material, all));
    return namedObject(name, triangleMesh(content));
}

inline std::string colorBytes(uint8_t r, uint8_t g, uint8_t b)
{
    return chunk(0x0011, u8(r) + u8(g) + u8(b));
}

inline std::string colorFloats(float r, float g, float b)
{
    return chunk(0x0010, f32(r) + f32(g) + f32(b));
}

// A light at the position; inside follows the position (colour, spot).
inline std::string lightObject(const std::string& name, Vec position, const std::string& inside)
{
    return namedObject(name, chunk(0x4600, f32(position.x) + f32(position.y) + f32(position.z) + inside));
}

// The spot chunk: the target the light aims at and the full cone angles in
// degrees of the hotspot and the falloff; inside follows the spot record
// (shadow, roll chunks).
inline std::string spot(Vec target, float hotspot, float falloff, const std::string& inside = std::string())
{
    return chunk(0x4610, f32(target.x) + f32(target.y) + f32(target.z) + f32(hotspot) + f32(falloff) + inside);
}

// The chunk that switches a light off.
inline std::string lightOff()
{
    return chunk(0x4620);
}

inline std::string materialName(const std::string& name)
{
    return chunk(0xA000, cstr(name));
}

// A diffuse colour chunk holding the given colour chunks.
inline std::string diffuse(const std::string& colors)
{
    return chunk(0xA020, colors);
}

inline std::string textureMap(const std::string& file)
{
    return chunk(0xA200, chunk(0xA300, cstr(file)));
}

inline std::string material(const std::string& content)
{
    return chunk(0xAFFF, content);
}

inline std::string version(int32_t value)
{
    return chunk(0x0002, u32(uint32_t(value)));
}

// The editor chunk with its mesh-version chunk first.
inline std::string editor(const std::string& content)
{
    return chunk(0x3D3D, chunk(0x3D3E, u32(3)) + content);
}

// A whole file: version 3, then the editor chunk with the content.
inline std::string file(const std::string& editorContent, const std::string& after = std::string())
{
    return chunk(0x4D4D, version(3) + editor(editorContent) + after);
}

// A unit square in the z = 0 plane, two faces wound counter-clockwise seen
// from +z.
inline std::vector<Vec> squareVertices()
{
    return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
}

inline std::vector<Face> squareFaces()
{
    return {{0, 1, 2}, {0, 2, 3}};
}
}

#endif
