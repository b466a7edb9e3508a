/*
 * Encodes and decodes fixed binary records (file, scene and chunk headers, and positioning,
 * collision, light, camera, spot, attenuation and quadric values) through paired write and read
 * overloads on qvByteWriter and qvByteReader. Each read returns false at the first field that
 * cannot be read. Each reader fills a local record and assigns it to the output only after every
 * field succeeds. Field order and zero padding in each writer must match the reads and skips in
 * its reader, so the two must change together. Object references are stored as 64-bit IDs, with
 * null stored as 0.
 */
#include "io/qvqsbformat.h"

#include "base/qvobject.h"
#include "io/qvbytereader.h"
#include "io/qvbytewriter.h"

namespace qvQSBFormat
{
void writeFlag(qvByteWriter& out, bool value)
{
    out.writeUInt8(value ? 1 : 0);
}

bool readFlag(qvByteReader& in, bool& value)
{
    uint8_t byte = 0;
    if (!in.readUInt8(byte))
        return false;
    // Any nonzero byte counts as true, so a stored 2 reads back as true even though writeFlag only
    // emits 0 or 1.
    value = byte != 0;
    return true;
}

void writeVec3(qvByteWriter& out, const qvVec3f& value)
{
    out.writeFloat(value.x);
    out.writeFloat(value.y);
    out.writeFloat(value.z);
}

bool readVec3(qvByteReader& in, qvVec3f& value)
{
    // Reads into a scratch array so that value keeps its old contents if any of the three floats
    // is missing.
    float xyz[3] = {0, 0, 0};
    if (!in.readFloat(xyz[0]) || !in.readFloat(xyz[1]) || !in.readFloat(xyz[2]))
        return false;
    value = qvVec3f(xyz[0], xyz[1], xyz[2]);
    return true;
}

void writeColor(qvByteWriter& out, const float color[4])
{
    out.writeFloats(color, 4);
}

bool readColor(qvByteReader& in, float color[4])
{
    float rgba[4];
    for (float& component : rgba)
        if (!in.readFloat(component))
            return false;
    // Copying into color happens only after all four reads succeed, so a short stream leaves the
    // caller's array unchanged.
    for (int i = 0; i < 4; ++i)
        color[i] = rgba[i];
    return true;
}

int64_t objectIDOf(const qvObject* pObject)
{
    // The 32-bit identifier, sign-extended.
    return pObject ? static_cast<int64_t>(pObject->getObjectID()) : 0;
}

void writeObjectID(qvByteWriter& out, const qvObject* pObject)
{
    // A null pointer is written as 0 through objectIDOf.
    out.writeInt64(objectIDOf(pObject));
}

void write(qvByteWriter& out, const FileHeader& header)
{
    out.writeUInt32(header.magic);
    out.writeUInt16(header.version);
    out.writeUInt16(header.revision);
    out.writeUInt32(header.reserved);
}

bool read(qvByteReader& in, FileHeader& header)
{
    // All fields go into a local copy first, so on failure header is left as it was.
    FileHeader read;
    if (!in.readUInt32(read.magic) || !in.readUInt16(read.version) || !in.readUInt16(read.revision) ||
        !in.readUInt32(read.reserved))
        return false;
    header = read;
    return true;
}

void write(qvByteWriter& out, const SceneHeader& header)
{
    out.writeSizedString(header.name);
    out.writeSizedString(header.assemblyID);
    out.writeInt64(header.cameraID);
    out.writeInt64(header.worldID);
    out.writeSizedString(header.networkFile);
}

bool read(qvByteReader& in, SceneHeader& header)
{
    SceneHeader read;
    if (!in.readSizedString(read.name) || !in.readSizedString(read.assemblyID) || !in.readInt64(read.cameraID) ||
        !in.readInt64(read.worldID) || !in.readSizedString(read.networkFile))
        return false;
    // Moved rather than copied, since the local strings are not used again.
    header = std::move(read);
    return true;
}

void write(qvByteWriter& out, const ChunkHeader& header)
{
    out.writeInt32(header.type);
    // Padding, never read.
    out.writeZeros(4);
    // Together with the 32-bit type and the 4 skipped bytes, this puts objectID at byte 8 and
    // payloadSize at byte 16 of the chunk header.
    out.writeInt64(header.objectID);
    out.writeUInt64(header.payloadSize);
}

bool read(qvByteReader& in, ChunkHeader& header)
{
    ChunkHeader read;
    if (!in.readInt32(read.type) || !in.skip(4) || !in.readInt64(read.objectID) || !in.readUInt64(read.payloadSize))
        return false;
    header = read;
    return true;
}

void write(qvByteWriter& out, const Positioning& record)
{
    writeVec3(out, record.position);
    writeVec3(out, record.pivot);
}

bool read(qvByteReader& in, Positioning& record)
{
    Positioning read;
    if (!readVec3(in, read.position) || !readVec3(in, read.pivot))
        return false;
    record = read;
    return true;
}

void write(qvByteWriter& out, const Collision& record)
{
    // The nested Positioning is written first, matching the order in which read() consumes it.
    write(out, record.positioning);
    out.writeUInt16(record.type);
    out.writeUInt16(record.state);
    writeFlag(out, record.enabled);
}

bool read(qvByteReader& in, Collision& record)
{
    Collision read;
    if (!qvQSBFormat::read(in, read.positioning) || !in.readUInt16(read.type) || !in.readUInt16(read.state) ||
        !readFlag(in, read.enabled))
        return false;
    record = read;
    return true;
}

void write(qvByteWriter& out, const LightValues& record)
{
    writeFlag(out, record.shapeEnabled);
    // Three zero bytes pad the one-byte flag to four, and read() skips exactly three, so the two
    // counts must stay equal.
    out.writeZeros(3);
    writeColor(out, record.ambient);
    writeColor(out, record.diffuse);
    writeColor(out, record.specular);
}

bool read(qvByteReader& in, LightValues& record)
{
    LightValues read;
    if (!readFlag(in, read.shapeEnabled) || !in.skip(3) || !readColor(in, read.ambient) ||
        !readColor(in, read.diffuse) || !readColor(in, read.specular))
        return false;
    record = read;
    return true;
}

void write(qvByteWriter& out, const CameraValues& record)
{
    // Three doubles, two floats, a 16-bit mode and 6 zero bytes make 24 + 8 + 2 + 6 = 40 bytes.
    out.writeDouble(record.fieldOfView);
    out.writeDouble(record.nearDistance);
    out.writeDouble(record.farDistance);
    out.writeFloat(record.yaw);
    out.writeFloat(record.pitch);
    out.writeUInt16(record.rotationMode);
    out.writeZeros(6);
}

bool read(qvByteReader& in, CameraValues& record)
{
    CameraValues read;
    if (!in.readDouble(read.fieldOfView) || !in.readDouble(read.nearDistance) || !in.readDouble(read.farDistance) ||
        !in.readFloat(read.yaw) || !in.readFloat(read.pitch) || !in.readUInt16(read.rotationMode) || !in.skip(6))
        return false;
    record = read;
    return true;
}

void write(qvByteWriter& out, const SpotValues& record)
{
    // Only the first three direction entries are stored; 6 floats, the 16-bit kind and 2 padding
    // bytes make 28 bytes.
    out.writeFloats(record.direction, 3);
    out.writeFloat(record.cutOff);
    out.writeFloat(record.exponent);
    out.writeFloat(record.attenuation);
    out.writeUInt16(record.attenuationKind);
    out.writeZeros(2);
}

bool read(qvByteReader& in, SpotValues& record)
{
    SpotValues read;
    if (!in.readFloat(read.direction[0]) || !in.readFloat(read.direction[1]) || !in.readFloat(read.direction[2]) ||
        !in.readFloat(read.cutOff) || !in.readFloat(read.exponent) || !in.readFloat(read.attenuation) ||
        !in.readUInt16(read.attenuationKind) || !in.skip(2))
        return false;
    record = read;
    return true;
}

void write(qvByteWriter& out, const AttenuationValues& record)
{
    // A float, a 16-bit kind and 2 padding bytes make 8 bytes, which read() consumes with a
    // matching skip(2).
    out.writeFloat(record.attenuation);
    out.writeUInt16(record.kind);
    out.writeZeros(2);
}

bool read(qvByteReader& in, AttenuationValues& record)
{
    AttenuationValues read;
    if (!in.readFloat(read.attenuation) || !in.readUInt16(read.kind) || !in.skip(2))
        return false;
    record = read;
    return true;
}

size_t quadricDoubles(uint16_t type)
{
    // Maps each quadric type to the number of doubles in its payload; any type of 4 or above maps
    // to 0, meaning no payload.
    static const size_t kDoubles[] = {3, 2, 1, 4};
    return type < 4 ? kDoubles[type] : 0;
}

void write(qvByteWriter& out, uint16_t quadricType, const QuadricValues& record)
{
    const size_t doubles = quadricDoubles(quadricType);
    // An unknown type writes nothing, not even slices and stacks. For type 1, for example, the
    // output is slices, stacks, then values[0] and values[1].
    if (doubles == 0)
        return;
    out.writeInt32(record.slices);
    out.writeInt32(record.stacks);
    for (size_t i = 0; i < doubles; ++i)
        out.writeDouble(record.values[i]);
}

bool read(qvByteReader& in, uint16_t quadricType, QuadricValues& record)
{
    const size_t doubles = quadricDoubles(quadricType);
    QuadricValues read;
    // Mirrors the writer: an unknown type consumes no bytes, returns true and leaves record
    // unchanged.
    if (doubles == 0)
        return true;
    if (!in.readInt32(read.slices) || !in.readInt32(read.stacks))
        return false;
    // Reads exactly as many doubles as the writer stored for this type, so the caller must pass
    // the same quadricType that was used when writing.
    for (size_t i = 0; i < doubles; ++i)
        if (!in.readDouble(read.values[i]))
            return false;
    record = read;
    return true;
}
}
