#include "io/qvbytereader.h"

#include "support/qvtempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

TEST(qvByteReader, ReadsLittleEndianValuesInOrder)
{
    const unsigned char bytes[] = {0xFE, 0x80, 0x34, 0x12, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF,
                                   0x00, 0x00, 0xC0, 0x3F, 'a', 'b', 0, 'z', 'x', 'y', 'z', 1, 2};
    qvByteReader reader(bytes, sizeof bytes);
    uint8_t u8 = 0;
    int8_t i8 = 0;
    uint16_t u16 = 0;
    int16_t i16 = 0;
    uint32_t u32 = 0;
    int32_t i32 = 0;
    float f = 0;
    std::string s1, s2;
    unsigned char block[2] = {};
    EXPECT_TRUE(reader.readUInt8(u8));
    EXPECT_TRUE(reader.readInt8(i8));
    EXPECT_TRUE(reader.readUInt16(u16));
    EXPECT_TRUE(reader.readInt16(i16));
    EXPECT_TRUE(reader.readUInt32(u32));
    EXPECT_TRUE(reader.readInt32(i32));
    EXPECT_TRUE(reader.readFloat(f));
    EXPECT_TRUE(reader.readString(s1, 4)); // zero-padded field
    EXPECT_TRUE(reader.readString(s2, 3)); // field without zero
    EXPECT_TRUE(reader.readBytes(block, 2));
    EXPECT_EQ(u8, 0xFE);
    EXPECT_EQ(i8, -128);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i16, -1);
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(s1, "ab");
    EXPECT_EQ(s2, "xyz");
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], 2);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_TRUE(reader.good());
}

TEST(qvByteReader, AShortReadFailsWithoutMovingAndTheFailureSticks)
{
    const unsigned char bytes[] = {1, 2, 3};
    qvByteReader reader(bytes, sizeof bytes);
    uint32_t value = 99;
    EXPECT_FALSE(reader.readUInt32(value));
    EXPECT_EQ(value, 99u);
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.tell(), 0u);
    EXPECT_EQ(reader.remaining(), 3u);
    // Even a read that would fit fails until the flag is cleared.
    uint8_t byte = 0;
    EXPECT_FALSE(reader.readUInt8(byte));
    reader.clearFailure();
    EXPECT_TRUE(reader.readUInt8(byte));
    EXPECT_EQ(byte, 1);

    struct Case
    {
        const char* what;
        bool (*step)(qvByteReader&);
    };
    const Case cases[] = {
        {"skip", [](qvByteReader& r) { return r.skip(3); }},
        {"seek", [](qvByteReader& r) { return r.seek(4); }},
        {"bytes", [](qvByteReader& r) { unsigned char b[3]; return r.readBytes(b, 3); }},
        {"string", [](qvByteReader& r) { std::string s; return r.readString(s, 3); }},
        {"huge skip", [](qvByteReader& r) { return r.skip(static_cast<size_t>(-1)); }},
    };
    for (const Case& c : cases)
    {
        qvByteReader fresh(bytes, sizeof bytes);
        fresh.skip(1);
        EXPECT_FALSE(c.step(fresh)) << c.what;
        EXPECT_TRUE(fresh.failed()) << c.what;
        EXPECT_EQ(fresh.tell(), 1u) << c.what;
    }
    qvByteReader movable(bytes, sizeof bytes);
    EXPECT_TRUE(movable.seek(3));
    EXPECT_TRUE(movable.atEnd());
    EXPECT_TRUE(movable.hasRemaining(0));
    EXPECT_FALSE(movable.hasRemaining(1));
}

TEST(qvByteReader, LoadsAWholeFile)
{
    const qvTempDir dir("qvbytereader");
    const std::string file = dir.write("five.bin", std::string("\x01\x02\x03\x04\x05", 5));
    qvByteReader reader;
    ASSERT_TRUE(reader.loadFile(file));
    EXPECT_EQ(reader.size(), 5u);
    uint32_t value = 0;
    EXPECT_TRUE(reader.readUInt32(value));
    EXPECT_EQ(value, 0x04030201u);
    EXPECT_EQ(reader.remaining(), 1u);
    std::filesystem::remove(file);

    EXPECT_FALSE(reader.loadFile(file));
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.size(), 0u);
    EXPECT_FALSE(reader.loadFile(""));
    reader.assign(nullptr, 10);
    EXPECT_EQ(reader.size(), 0u);
    EXPECT_TRUE(reader.good());
}

TEST(qvByteReader, BigEndianReadsForOtherToolsFormats)
{
    const unsigned char bytes[] = {0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 0x01};
    qvByteReader reader(bytes, sizeof bytes);
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    EXPECT_TRUE(reader.readUInt16BigEndian(u16));
    EXPECT_TRUE(reader.readUInt32BigEndian(u32));
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0x89ABCDEFu);
    // One byte left: a short read fails and changes nothing.
    EXPECT_FALSE(reader.readUInt16BigEndian(u16));
    EXPECT_EQ(u16, 0x1234);
    EXPECT_TRUE(reader.failed());
}
