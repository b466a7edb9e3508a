#ifndef QVQSBBUILDER_H
#define QVQSBBUILDER_H

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

// Binary scene files built byte by byte for the tests, with the layouts
// spelled out here rather than taken from the library: little-endian fields
// of the widths the file gives them. Every append answers the builder, so
// that a file reads as its fields:
//   qvQSBBuilder().fileHeader().sceneHeader("", "", 0, 7, "")
//       .chunk(0x1002, 7, qvQSBBuilder().node("world").u64(0).i64(0)).bytes
class qvQSBBuilder
{
public:
    std::string bytes;

    qvQSBBuilder& u8(uint8_t value) { return raw(&value, 1); }
    qvQSBBuilder& u16(uint16_t value) { return little(value, 2); }
    qvQSBBuilder& u32(uint32_t value) { return little(value, 4); }
    qvQSBBuilder& i32(int32_t value) { return little(static_cast<uint32_t>(value), 4); }
    qvQSBBuilder& u64(uint64_t value) { return little(value, 8); }
    qvQSBBuilder& i64(int64_t value) { return little(static_cast<uint64_t>(value), 8); }
    qvQSBBuilder& f32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return u32(bits);
    }
    qvQSBBuilder& f64(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return u64(bits);
    }
    qvQSBBuilder& flag(bool value) { return u8(value ? 1 : 0); }
    qvQSBBuilder& zeros(size_t count) { return raw(std::string(count, '\0').data(), count); }
    qvQSBBuilder& str(const std::string& text)
    {
        u32(static_cast<uint32_t>(text.size()));
        return raw(text.data(), text.size());
    }
    qvQSBBuilder& vec3(float x, float y, float z) { return f32(x).f32(y).f32(z); }
    qvQSBBuilder& color(float r, float g, float b, float a) { return f32(r).f32(g).f32(b).f32(a); }
    qvQSBBuilder& append(const qvQSBBuilder& other) { return raw(other.bytes.data(), other.bytes.size()); }
    qvQSBBuilder& raw(const void* data, size_t size)
    {
        bytes.append(static_cast<const char*>(data), size);
        return *this;
    }

    // The file header: magic, version 1, revision 0, reserved.
    qvQSBBuilder& fileHeader(uint32_t magic = 0x01D9348C) { return u32(magic).u16(1).u16(0).u32(0); }
    qvQSBBuilder& sceneHeader(const std::string& name, const std::string& assemblyID, int64_t cameraID,
                              int64_t worldID, const std::string& network)
    {
        return str(name).str(assemblyID).i64(cameraID).i64(worldID).str(network);
    }
    // A chunk header giving the payload's own size, then the payload.
    qvQSBBuilder& chunk(int32_t type, int64_t objectID, const qvQSBBuilder& payload)
    {
        return chunkHeader(type, objectID, payload.bytes.size()).append(payload);
    }
    // A chunk header with the size given (padding bytes zero).
    qvQSBBuilder& chunkHeader(int32_t type, int64_t objectID, uint64_t size)
    {
        return i32(type).zeros(4).i64(objectID).u64(size);
    }

    // The records payloads start with.
    qvQSBBuilder& object(const std::string& name, const std::string& assemblyID = "")
    {
        return str(name).str(assemblyID);
    }
    qvQSBBuilder& node(const std::string& name, bool enabled = true, const std::string& assemblyID = "")
    {
        return object(name, assemblyID).flag(enabled);
    }
    // Node record, then the collision record of a draw item at the origin:
    // passive bounding sphere, detection on.
    qvQSBBuilder& drawItem(const std::string& name, const std::string& assemblyID = "")
    {
        return node(name, true, assemblyID).vec3(0, 0, 0).vec3(0, 0, 0).u16(0).u16(1).flag(true);
    }
    // A group: node record, children, transform, the child identifiers.
    qvQSBBuilder& group(const std::string& name, int64_t transformID, std::initializer_list<int64_t> children)
    {
        node(name).u64(children.size()).i64(transformID);
        for (int64_t child : children)
            i64(child);
        return *this;
    }

    // The chunks of one triangle: container 1, triangles 2, custom shape 3.
    qvQSBBuilder& triangleShape()
    {
        chunk(0x0012, 1,
              qvQSBBuilder().object("triangle", "{triangle}").u64(1).u64(9).u64(0).u64(0).u64(0).u64(3).u32(0).u32(1).u32(2)
                  .vec3(0, 0, 0).vec3(1, 0, 0).vec3(0, 1, 0));
        chunk(0x0101, 2, qvQSBBuilder().object("", "{triangles}").i64(1));
        return chunk(0x2202, 3,
                     qvQSBBuilder().drawItem("shape", "{shape}").flag(false).flag(false).i64(0).i64(2));
    }

private:
    qvQSBBuilder& little(uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        return *this;
    }
};

#endif
