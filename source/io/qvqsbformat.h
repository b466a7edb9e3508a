#ifndef QVQSBFORMAT_H
#define QVQSBFORMAT_H

#include "base/qvobjecttypes.h"
#include "math/qvvec3f.h"

#include <cstddef>
#include <cstdint>
#include <string>

class qvByteReader;
class qvByteWriter;
class qvObject;

// The binary scene file (ending "qsb"), in one place for its loader and its
// saver: the numbers that mark it, the order of its chunks and the fixed
// records its payloads are built from, each written and read field by field,
// little-endian, with the widths the file gives them.
//
// A file is the file header, the scene header and one chunk per object up to
// the end of the file: a chunk header (type code, object identifier, payload
// size) and the payload of the object's kind, which the kind's row in the
// kind registry writes and reads. Objects name one another by their
// identifiers, 0 naming none; strings are a uint32 length and that many
// bytes; flags a byte, 1 for true.
namespace qvQSBFormat
{
const uint32_t kMagic = 0x01D9348C;
const uint16_t kVersion = 1;
const uint16_t kRevision = 0;

const size_t kFileHeaderSize = 12;
const size_t kChunkHeaderSize = 24;
// Where the payload size stands in a chunk header.
const size_t kPayloadSizeOffset = 16;

// The categories of the object collector, in the order their chunks are
// written: every object a payload names comes before it, except the
// children of hierarchies.
const qvObjectType kChunkOrder[] = {QV_VERTEX_CONTAINER, QV_RENDER_PROPERTY, QV_RENDER_PROPERTY_SET,
                                    QV_GEOMETRY,         QV_TRANSFORM,       QV_SHAPE,
                                    QV_LIGHT,            QV_CAMERA,          QV_HIERARCHY};

struct FileHeader
{
    uint32_t magic = kMagic;
    uint16_t version = kVersion;
    uint16_t revision = kRevision;
    uint32_t reserved = 0;
};

// The scene root: its name and assembly identifier, its scene camera and
// world root by identifier, and its entity-network file relative to the
// scene file (empty for an empty network).
struct SceneHeader
{
    std::string name;
    std::string assemblyID;
    int64_t cameraID = 0;
    int64_t worldID = 0;
    std::string networkFile;
};

struct ChunkHeader
{
    int32_t type = 0;
    int64_t objectID = 0;
    uint64_t payloadSize = 0;
};

struct Positioning
{
    qvVec3f position;
    qvVec3f pivot;
};

// A collision property: its positioning, its detection type and state (of
// CollisionType and ObjectState) and whether its detection is on.
struct Collision
{
    Positioning positioning;
    uint16_t type = 0;
    uint16_t state = 0;
    bool enabled = false;
};

// A light's values, 52 bytes.
struct LightValues
{
    bool shapeEnabled = false;
    float ambient[4] = {};
    float diffuse[4] = {};
    float specular[4] = {};
};
const size_t kLightValuesSize = 52;

// A camera's values, 40 bytes; the yaw as getOrientation answers it.
struct CameraValues
{
    double fieldOfView = 0;
    double nearDistance = 0;
    double farDistance = 0;
    float yaw = 0;
    float pitch = 0;
    uint16_t rotationMode = 0;
};
const size_t kCameraValuesSize = 40;

// A spot light's values, 28 bytes.
struct SpotValues
{
    float direction[3] = {};
    float cutOff = 0;
    float exponent = 0;
    float attenuation = 0;
    uint16_t attenuationKind = 0;
};
const size_t kSpotValuesSize = 28;

// A point light's attenuation, 8 bytes.
struct AttenuationValues
{
    float attenuation = 0;
    uint16_t kind = 0;
};
const size_t kAttenuationValuesSize = 8;

// A quadric's parameter record: the integers first, then the doubles of its
// type (cylinder: base radius, top radius, height; disk: inner and outer
// radius; sphere: radius; partial disk: inner and outer radius, start and
// sweep angle).
struct QuadricValues
{
    int32_t slices = 0;
    int32_t stacks = 0;
    double values[4] = {};
};
// The doubles a quadric type's record holds; 0 for a type without record.
size_t quadricDoubles(uint16_t type);

// The writers append the record; the readers fill it and answer false,
// leaving the reader failed, when the bytes are not all there.
void write(qvByteWriter& out, const FileHeader& header);
bool read(qvByteReader& in, FileHeader& header);
void write(qvByteWriter& out, const SceneHeader& header);
bool read(qvByteReader& in, SceneHeader& header);
void write(qvByteWriter& out, const ChunkHeader& header);
bool read(qvByteReader& in, ChunkHeader& header);
void write(qvByteWriter& out, const Positioning& record);
bool read(qvByteReader& in, Positioning& record);
void write(qvByteWriter& out, const Collision& record);
bool read(qvByteReader& in, Collision& record);
void write(qvByteWriter& out, const LightValues& record);
bool read(qvByteReader& in, LightValues& record);
void write(qvByteWriter& out, const CameraValues& record);
bool read(qvByteReader& in, CameraValues& record);
void write(qvByteWriter& out, const SpotValues& record);
bool read(qvByteReader& in, SpotValues& record);
void write(qvByteWriter& out, const AttenuationValues& record);
bool read(qvByteReader& in, AttenuationValues& record);

// The record of the quadric type (nothing for a type without record).
void write(qvByteWriter& out, uint16_t quadricType, const QuadricValues& record);
bool read(qvByteReader& in, uint16_t quadricType, QuadricValues& record);

void writeFlag(qvByteWriter& out, bool value);
bool readFlag(qvByteReader& in, bool& value);
void writeVec3(qvByteWriter& out, const qvVec3f& value);
bool readVec3(qvByteReader& in, qvVec3f& value);
void writeColor(qvByteWriter& out, const float color[4]);
bool readColor(qvByteReader& in, float color[4]);
// The identifier of the object, 0 for none.
void writeObjectID(qvByteWriter& out, const qvObject* pObject);
int64_t objectIDOf(const qvObject* pObject);
}

#endif
