/*
 * Checks that qvByteWriter lays out each value in little-endian order at its fixed width, one
 * after another, and that a value already written can be overwritten in place later. The first
 * test compares the writer's whole buffer with a hand-built byte list. The second test reads a
 * patched field back through qvByteReader.
 */
#include "io/qvbytewriter.h"

#include "io/qvbytereader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Copies the writer's buffer, from data() for size() bytes, so EXPECT_EQ can compare it as a
// whole.
std::vector<uint8_t> bytesOf(const qvByteWriter& writer)
{
    return std::vector<uint8_t>(writer.data(), writer.data() + writer.size());
}
}

// Every value with the width and byte order the files give it.
TEST(qvByteWriter, WritesLittleEndianFieldsInOrder)
{
    qvByteWriter writer;
    writer.writeUInt8(0xFE);
    writer.writeUInt16(0x1234);
    writer.writeUInt32(0x12345678);
    writer.writeInt32(-2);
    writer.writeUInt64(0x0102030405060708ull);
    writer.writeInt64(-2);
    writer.writeFloat(1.5f);
    writer.writeDouble(1.5);
    writer.writeZeros(2);
    // The string is built with an explicit length of 3 so the embedded NUL is kept, showing the
    // sized form writes every byte and does not stop at a terminator.
    writer.writeSizedString(std::string("a\0b", 3));
    writer.writeSizedString("");
    const float floats[] = {-2.0f, 0.25f};
    writer.writeFloats(floats, 2);
    const unsigned indices[] = {1, 0x01020304};
    writer.writeUInt32s(indices, 2);
    const std::vector<uint8_t> expected = {
        0xFE, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03,
        0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0xF8, 0x3F, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 'a',  0x00, 'b',  0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x80, 0x3E, 0x01, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(bytesOf(writer), expected);
}

// A size written before what it counts is filled in afterwards; a position
// without eight bytes after it changes nothing.
TEST(qvByteWriter, PatchesAValueWrittenBefore)
{
    qvByteWriter writer;
    writer.writeUInt32(7);
    writer.writeUInt64(0);
    writer.writeUInt16(0xFFFF);
    // The buffer is 4 + 8 + 2 = 14 bytes, and offset 4 is where the zero UInt64 starts, so 4 + 8 =
    // 12 fits; at offset 7, 7 + 8 = 15 overruns and at 100 nothing fits, so both later patches
    // must leave the bytes as they were.
    writer.patchUInt64(4, 0x1122334455667788ull);
    const std::vector<uint8_t> before = bytesOf(writer);
    writer.patchUInt64(7, 1);
    writer.patchUInt64(100, 1);
    EXPECT_EQ(bytesOf(writer), before);

    qvByteReader reader(writer.data(), writer.size());
    uint32_t head = 0;
    uint64_t patched = 0;
    // The head is read only to step the reader past the first four bytes to the patched field.
    reader.readUInt32(head);
    reader.readUInt64(patched);
    EXPECT_EQ(patched, 0x1122334455667788ull);
}
