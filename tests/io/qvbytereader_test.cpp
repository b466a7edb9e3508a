/*
 * Drives qvByteReader over fixed byte buffers and small files. Each read advances a cursor and
 * decodes little-endian values unless a big-endian read is asked for. A read that does not fit
 * fails, leaves the cursor and its output untouched, and sets a failure flag that blocks all reads
 * until clearFailure. Byte sizes that would overflow are refused rather than wrapped. loadFile
 * fills the reader from disk and reports errno values through getLoadError. qvByteWindow narrows
 * the readable end for its lifetime and gives the end back when destroyed, nesting inside other
 * windows.
 */
#include "io/qvbytereader.h"

#include "support/qvtempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

TEST(qvByteReader, ReadsLittleEndianValuesInOrder)
{
    // Traced in order: FE is 254, and 80 as int8 is -128. 34 12 gives 0x1234, FF FF gives -1, and
    // 78 56 34 12 gives 0x12345678. FE FF FF FF gives -2, and 00 00 C0 3F is the IEEE 754 pattern
    // 0x3FC00000, which is 1.5. Then come a four-byte string field, a three-byte one and a
    // two-byte block: 27 bytes in all.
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
    // Text stops at the zero, but the whole field of four is consumed, so the next read starts at
    // 'x'.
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
    // Four bytes are needed and only three are there.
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

    // Each step runs on a fresh reader moved to position 1, with two bytes left. Every step asks
    // for more than those two, and each must fail without moving.
    struct Case
    {
        const char* what;
        bool (*step)(qvByteReader&);
    };
    // The huge uint16 count is SIZE_MAX/2+2. Times two it wraps to exactly 2, which would fit the
    // bytes left if the multiplication were not checked.
    const Case cases[] = {
        {"skip", [](qvByteReader& r) { return r.skip(3); }},
        {"seek", [](qvByteReader& r) { return r.seek(4); }},
        {"bytes", [](qvByteReader& r) { unsigned char b[3]; return r.readBytes(b, 3); }},
        {"string", [](qvByteReader& r) { std::string s; return r.readString(s, 3); }},
        {"huge skip", [](qvByteReader& r) { return r.skip(static_cast<size_t>(-1)); }},
        {"float array", [](qvByteReader& r) { float f[1]; return r.readFloatArray(f, 1); }},
        {"uint16 array", [](qvByteReader& r) { uint16_t u[2]; return r.readUInt16Array(u, 2); }},
        // A count whose byte size overflows must fail, not wrap around.
        {"huge float array", [](qvByteReader& r) { float f[1]; return r.readFloatArray(f, SIZE_MAX / 2); }},
        {"huge uint16 array", [](qvByteReader& r) { uint16_t u[1]; return r.readUInt16Array(u, SIZE_MAX / 2 + 2); }},
        {"unterminated string", [](qvByteReader& r) { std::string s; return r.readZeroTerminated(s, 3); }},
    };
    for (const Case& c : cases)
    {
        qvByteReader fresh(bytes, sizeof bytes);
        fresh.skip(1);
        EXPECT_FALSE(c.step(fresh)) << c.what;
        EXPECT_TRUE(fresh.failed()) << c.what;
        EXPECT_EQ(fresh.tell(), 1u) << c.what;
    }
    // Seeking to exactly the size is allowed and lands at the end.
    qvByteReader movable(bytes, sizeof bytes);
    EXPECT_TRUE(movable.seek(3));
    EXPECT_TRUE(movable.atEnd());
    EXPECT_TRUE(movable.hasRemaining(0));
    EXPECT_FALSE(movable.hasRemaining(1));
}

TEST(qvByteReader, ReadsArraysAndZeroTerminatedStrings)
{
    // 00 00 80 3F is 1.0f, and 00 00 00 C0 is -2.0f. From offset 12 the bytes are "abc", a zero,
    // "xyzwv", a zero, and "q".
    const unsigned char bytes[] = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x34, 0x12, 0xFF, 0xFF,
                                   'a', 'b', 'c', 0, 'x', 'y', 'z', 'w', 'v', 0, 'q'};
    qvByteReader reader(bytes, sizeof bytes);
    float floats[2] = {};
    uint16_t shorts[2] = {};
    ASSERT_TRUE(reader.readFloatArray(floats, 2));
    ASSERT_TRUE(reader.readUInt16Array(shorts, 2));
    EXPECT_EQ(floats[0], 1.0f);
    EXPECT_EQ(floats[1], -2.0f);
    EXPECT_EQ(shorts[0], 0x1234);
    EXPECT_EQ(shorts[1], 0xFFFF);
    // A zero count succeeds even with a null destination.
    EXPECT_TRUE(reader.readFloatArray(nullptr, 0));

    struct Case
    {
        const char* what;
        size_t limit;
        size_t maxKept;
        const char* text;
        size_t consumed;
    };
    // limit is how many bytes may be consumed, and maxKept how many characters are kept. The text
    // is cut to maxKept while the read still consumes through the zero. Without a zero within the
    // limit, exactly the limit is read. A zero limit reads nothing, and the old text is still
    // replaced.
    const Case cases[] = {
        {"through its zero", 10, SIZE_MAX, "abc", 4},
        {"cut to what is kept, consumed whole", 10, 2, "ab", 4},
        {"no zero within the limit: the limit", 3, SIZE_MAX, "abc", 3},
        {"empty field", 0, SIZE_MAX, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qvByteReader strings(bytes + 12, sizeof bytes - 12);
        std::string text = "old";
        ASSERT_TRUE(strings.readZeroTerminated(text, c.limit, c.maxKept));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(strings.tell(), c.consumed);
    }
    // A zero among the bytes left is enough, whatever the limit.
    qvByteReader tail(bytes + 16, sizeof bytes - 16);
    std::string text;
    EXPECT_TRUE(tail.readZeroTerminated(text, 1000));
    EXPECT_EQ(text, "xyzwv");
    EXPECT_EQ(tail.remaining(), 1u);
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
    // Little-endian: 01 02 03 04 reads as 0x04030201, leaving the fifth byte.
    EXPECT_EQ(value, 0x04030201u);
    EXPECT_EQ(reader.remaining(), 1u);
    std::filesystem::remove(file);

    // A failed load empties the reader and sets the failure flag.
    EXPECT_FALSE(reader.loadFile(file));
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.size(), 0u);
    EXPECT_EQ(reader.getLoadError(), ENOENT);
    EXPECT_FALSE(reader.loadFile(""));
    EXPECT_EQ(reader.getLoadError(), ENOENT);
    // assign also clears the failure flag left by the failed load; a null buffer gives an empty
    // reader whatever size is passed.
    reader.assign(nullptr, 10);
    EXPECT_EQ(reader.size(), 0u);
    EXPECT_TRUE(reader.good());
}

// A directory opens for reading on this system, and seeking to its end
// tells a size of exabytes: it is refused as unreadable, whole or in part,
// before any room is taken for it.
TEST(qvByteReader, ADirectoryIsRefusedAsOneThatCannotBeRead)
{
    const qvTempDir dir("qvbytereader");
    // Once with a small limit and once with none.
    for (const size_t limit : {size_t(68), SIZE_MAX})
    {
        SCOPED_TRACE(limit);
        qvByteReader reader;
        EXPECT_FALSE(reader.loadFile(dir.root().string(), limit));
        EXPECT_EQ(reader.getLoadError(), EISDIR);
        EXPECT_EQ(reader.size(), 0u);
        EXPECT_TRUE(reader.failed());
        // A good load afterwards leaves no error behind.
        EXPECT_TRUE(reader.loadFile(dir.write("one.bin", std::string("\x01", 1)), limit));
        EXPECT_EQ(reader.getLoadError(), 0);
    }
}

TEST(qvByteReader, ReadsWideValuesAndSizedStrings)
{
    const unsigned char bytes[] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F, 0x03, 0x00,
                                   0x00, 0x00, 'a', 0x00, 'b', 0x00, 0x00, 0x00, 0x00};
    qvByteReader reader(bytes, sizeof bytes);
    uint64_t u64 = 0;
    int64_t i64 = 0;
    double d = 0;
    std::string text;
    std::string empty = "before";
    EXPECT_TRUE(reader.readUInt64(u64));
    EXPECT_TRUE(reader.readInt64(i64));
    EXPECT_TRUE(reader.readDouble(d));
    EXPECT_TRUE(reader.readSizedString(text));
    EXPECT_TRUE(reader.readSizedString(empty));
    EXPECT_EQ(u64, 0x0102030405060708ull);
    EXPECT_EQ(i64, -2);
    EXPECT_EQ(d, 1.5);
    // A zero byte inside a string belongs to it.
    EXPECT_EQ(text, std::string("a\0b", 3));
    EXPECT_EQ(empty, "");
    EXPECT_TRUE(reader.atEnd());
}

// A length larger than the bytes left, up to the largest, fails before any
// room is taken for the text, and leaves the reader where it was.
TEST(qvByteReader, ASizedStringLongerThanTheBytesLeftFails)
{
    // The buffer holds four bytes after the length. Length 4 fits, 5 is one short, and the two
    // largest lengths would need room far beyond the buffer.
    for (uint32_t length : {4u, 5u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(length);
        unsigned char bytes[8] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                  static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24),
                                  'a', 'b', 'c', 'd'};
        qvByteReader reader(bytes, sizeof bytes);
        std::string text = "kept";
        const bool fits = length <= 4;
        EXPECT_EQ(reader.readSizedString(text), fits);
        EXPECT_EQ(text, fits ? "abcd" : "kept");
        // On failure the length field itself is given back, and the cursor stays at 0.
        EXPECT_EQ(reader.tell(), fits ? 8u : 0u);
    }
}

// A window makes the bytes past it count as not there; a size past the end
// is capped, windows nest, and closing one gives the bytes after it back.
TEST(qvByteReader, AWindowEndsWhatCanBeRead)
{
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    qvByteReader reader(bytes, sizeof bytes);
    // Window offsets: the cursor is at 2, so the window of 6 covers offsets 2 to 7.
    reader.skip(2);
    {
        qvByteWindow chunk(reader, 6);
        EXPECT_EQ(reader.remaining(), 6u);
        // Three items of 2 bytes are 6 bytes and fit, while four items are 8 bytes and do not.
        // UINT64_MAX items of 8 bytes overflow and must be refused, not wrapped.
        EXPECT_TRUE(reader.hasRoomFor(3, 2));
        EXPECT_FALSE(reader.hasRoomFor(4, 2));
        EXPECT_FALSE(reader.hasRoomFor(UINT64_MAX, 8));
        {
            // Covers offsets 2 and 3, bytes 3 and 4, read little-endian as 0x0403.
            qvByteWindow inner(reader, 2);
            uint32_t value = 0;
            EXPECT_FALSE(reader.readUInt32(value));
            reader.clearFailure();
            uint16_t half = 0;
            EXPECT_TRUE(reader.readUInt16(half));
            EXPECT_EQ(half, 0x0403);
            EXPECT_TRUE(reader.atEnd());
        }
        // The inner window has closed; the cursor is at 4, and the outer end at 8 is back.
        EXPECT_EQ(reader.remaining(), 4u);
        // Offset 9 lies inside the buffer but past the window's end.
        EXPECT_FALSE(reader.seek(9));
        reader.clearFailure();
        EXPECT_TRUE(reader.seek(8));
        EXPECT_TRUE(reader.atEnd());
        uint8_t byte = 0;
        EXPECT_FALSE(reader.readUInt8(byte));
    }
    reader.clearFailure();
    EXPECT_EQ(reader.remaining(), 2u);
    // Each size reaches past the two bytes left. For the last two, position plus size would
    // overflow 64 bits; in every case the end is capped at the real end.
    for (uint64_t size : {uint64_t(3), uint64_t(1) << 40, UINT64_MAX - 23, UINT64_MAX})
    {
        SCOPED_TRACE(size);
        qvByteWindow capped(reader, size);
        EXPECT_EQ(reader.remaining(), 2u);
    }
    uint16_t last = 0;
    EXPECT_TRUE(reader.readUInt16(last));
    EXPECT_EQ(last, 0x0A09);
}

TEST(qvByteReader, BigEndianReadsForOtherToolsFormats)
{
    // Big-endian: 12 34 gives 0x1234 and 89 AB CD EF gives 0x89ABCDEF, leaving one byte.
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
