#include "render/qvtgaloader.h"

#include "support/qvtempdir.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// An 18-byte header with the given fields, then optional ID and pixel bytes.
Bytes tgaFile(unsigned char type, unsigned width, unsigned height, unsigned char depth, const Bytes& pixels,
              const Bytes& id = {}, const Bytes& colourMap = {}, unsigned mapLength = 0, unsigned char mapEntry = 0)
{
    Bytes file = {static_cast<unsigned char>(id.size()),
                  static_cast<unsigned char>(colourMap.empty() ? 0 : 1),
                  type,
                  0, 0,
                  static_cast<unsigned char>(mapLength & 0xFF), static_cast<unsigned char>(mapLength >> 8),
                  mapEntry,
                  0, 0, 0, 0,
                  static_cast<unsigned char>(width & 0xFF), static_cast<unsigned char>(width >> 8),
                  static_cast<unsigned char>(height & 0xFF), static_cast<unsigned char>(height >> 8),
                  depth,
                  0};
    file.insert(file.end(), id.begin(), id.end());
    file.insert(file.end(), colourMap.begin(), colourMap.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

unsigned char* heapCopy(const Bytes& bytes)
{
    unsigned char* p = static_cast<unsigned char*>(std::malloc(bytes.size()));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

class qvTGALoaderTest : public ::testing::Test
{
protected:
    std::string path(const std::string& name) const { return m_dir.path(name); }
    std::string write(const std::string& name, const Bytes& bytes) const
    {
        return m_dir.write(name, bytes.data(), bytes.size());
    }
    Bytes read(const std::string& name) const
    {
        const std::string bytes = m_dir.read(name);
        return Bytes(bytes.begin(), bytes.end());
    }
    // Loads a file, checks the status and, when loaded, the data.
    void expectLoad(const std::string& file, int status, const Bytes& data, const std::string& what)
    {
        qvTGALoader::tgaInfo* info = qvTGALoader::tgaLoad(file.c_str());
        ASSERT_NE(info, nullptr) << what;
        EXPECT_EQ(info->status, status) << what;
        if (status == qvTGALoader::TGA_OK)
        {
            ASSERT_NE(info->data, nullptr) << what;
            EXPECT_EQ(Bytes(info->data, info->data + data.size()), data) << what;
        }
        else
            EXPECT_EQ(info->data, nullptr) << what;
        qvTGALoader::tgaDestroy(info);
    }

    qvTempDir m_dir{"qvtga"};
};
}

TEST_F(qvTGALoaderTest, LoadsTrueColourAndGreyImagesAndRefusesTheRestWithoutData)
{
    const Bytes rgb = {1, 2, 3, 4, 5, 6};
    struct Case
    {
        const char* what;
        Bytes file;
        int status;
        Bytes data;
    };
    Bytes truncatedHeader = tgaFile(2, 2, 1, 24, {});
    truncatedHeader.resize(10);
    const Case cases[] = {
        {"24-bit", tgaFile(2, 2, 1, 24, rgb), 0, {3, 2, 1, 6, 5, 4}},
        {"32-bit", tgaFile(2, 1, 1, 32, {1, 2, 3, 4}), 0, {3, 2, 1, 4}},
        {"8-bit grey", tgaFile(3, 2, 2, 8, {9, 8, 7, 6}), 0, {9, 8, 7, 6}},
        {"image ID skipped", tgaFile(2, 2, 1, 24, rgb, {'I', 'D', '!'}), 0, {3, 2, 1, 6, 5, 4}},
        {"colour map skipped", tgaFile(2, 2, 1, 24, rgb, {}, Bytes(6, 0xAA), 2, 24), 0, {3, 2, 1, 6, 5, 4}},
        {"no pixels", tgaFile(2, 0, 0, 24, {}), 0, {}},
        {"colour-mapped", tgaFile(1, 2, 1, 8, {1, 2}), -3, {}},
        {"run-length", tgaFile(10, 2, 1, 24, rgb), -1, {}},
        // The depth must suit the type.
        {"true colour with 16 bits", tgaFile(2, 3, 1, 16, rgb), 0, rgb},
        {"true colour with 8 bits", tgaFile(2, 6, 1, 8, rgb), -1, {}},
        {"true colour with 12 bits", tgaFile(2, 6, 1, 12, rgb), -1, {}},
        {"true colour with 0 bits", tgaFile(2, 6, 1, 0, rgb), -1, {}},
        {"grey with 16 bits", tgaFile(3, 3, 1, 16, rgb), 0, rgb},
        {"grey with 24 bits", tgaFile(3, 2, 1, 24, rgb), -1, {}},
        {"grey with 32 bits", tgaFile(3, 1, 1, 32, {1, 2, 3, 4}), -1, {}},
        {"type 0", tgaFile(0, 2, 1, 24, rgb), -1, {}},
        {"wider than a short", tgaFile(2, 40000, 1, 24, rgb), -1, {}},
        {"header cut short", truncatedHeader, -4, {}},
        {"pixels cut short", tgaFile(2, 2, 1, 24, {1, 2, 3, 4, 5}), -4, {}},
        {"long image ID", tgaFile(2, 1, 1, 24, {1, 2, 3}, Bytes(255, 1)), 0, {3, 2, 1}},
        {"huge image, few bytes", tgaFile(2, 32767, 32767, 32, rgb), -4, {}},
    };
    for (const Case& c : cases)
        expectLoad(write("image.tga", c.file), c.status, c.data, c.what);

    Bytes idPastEnd = tgaFile(2, 1, 1, 24, {});
    idPastEnd[0] = 50; // the ID field claims more bytes than follow
    expectLoad(write("id.tga", idPastEnd), -4, {}, "ID past the end");

    expectLoad(path("missing.tga"), -5, {}, "missing file");
    qvTGALoader::tgaInfo* info = qvTGALoader::tgaLoad(nullptr);
    EXPECT_EQ(info->status, -5);
    qvTGALoader::tgaDestroy(info);
    qvTGALoader::tgaDestroy(nullptr);
}

TEST_F(qvTGALoaderTest, GreyscaleWeightsTheChannelsAndKeepsGreyPixelsGrey)
{
    Bytes pixels = {50, 200, 100}; // B, G, R on disk: loads as (100, 200, 50)
    for (int v = 0; v < 256; ++v)
        pixels.insert(pixels.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v),
                                     static_cast<unsigned char>(v)});
    for (unsigned char depth : {24, 32})
    {
        Bytes file = pixels;
        if (depth == 32) // add an alpha byte to every pixel
        {
            file.clear();
            for (size_t i = 0; i < pixels.size(); i += 3)
                file.insert(file.end(), {pixels[i], pixels[i + 1], pixels[i + 2], 77});
        }
        qvTGALoader::tgaInfo* info = qvTGALoader::tgaLoad(write("c.tga", tgaFile(2, 257, 1, depth, file)).c_str());
        ASSERT_EQ(info->status, 0);
        qvTGALoader::tgaRGBtoGreyscale(info);
        EXPECT_EQ(info->pixelDepth, 8);
        EXPECT_EQ(info->type, 3);
        EXPECT_EQ(info->data[0], 153); // 30 + 118 + 5.5, truncated
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(info->data[1 + v], v) << "grey " << v << " at depth " << int(depth);
        // Grey already: nothing changes.
        unsigned char* before = info->data;
        qvTGALoader::tgaRGBtoGreyscale(info);
        EXPECT_EQ(info->data, before);
        qvTGALoader::tgaDestroy(info);
    }
    qvTGALoader::tgaInfo* failed = qvTGALoader::tgaLoad(path("missing.tga").c_str());
    qvTGALoader::tgaRGBtoGreyscale(failed);
    EXPECT_EQ(failed->data, nullptr);
    qvTGALoader::tgaDestroy(failed);
    qvTGALoader::tgaRGBtoGreyscale(nullptr);
}

TEST_F(qvTGALoaderTest, SavesHeaderAndSwappedPixelsAndTakesTheBuffer)
{
    struct Case
    {
        unsigned char depth;
        Bytes pixels;
        unsigned char type;
        Bytes written;
    };
    const Case cases[] = {
        {24, {10, 20, 30}, 2, {30, 20, 10}},
        {32, {10, 20, 30, 40}, 2, {30, 20, 10, 40}},
        {8, {10}, 3, {10}},
        {16, {10, 20}, 3, {10, 20}},
    };
    for (const Case& c : cases)
    {
        // The save frees the buffer: a leak or double free shows under the sanitizers.
        ASSERT_EQ(qvTGALoader::tgaSave(path("s.tga").c_str(), 1, 1, c.depth, heapCopy(c.pixels)), 0);
        Bytes expected = {0, 0, c.type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, c.depth, 0};
        expected.insert(expected.end(), c.written.begin(), c.written.end());
        EXPECT_EQ(read("s.tga"), expected) << int(c.depth);
    }

    // A saved image of any depth loads back as it was given, with its type.
    const Bytes image = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (const Case& c : cases)
    {
        const Bytes given(image.begin(), image.begin() + 2 * 2 * (c.depth / 8));
        ASSERT_EQ(qvTGALoader::tgaSave(path("r.tga").c_str(), 2, 2, c.depth, heapCopy(given)), 0);
        expectLoad(path("r.tga"), 0, given, "round trip at depth " + std::to_string(c.depth));
        qvTGALoader::tgaInfo* info = qvTGALoader::tgaLoad(path("r.tga").c_str());
        EXPECT_EQ(info->type, c.type);
        EXPECT_EQ(info->imageType, c.type);
        EXPECT_EQ(info->pixelDepth, c.depth);
        EXPECT_EQ(info->imageData, info->data);
        // Fewer than three bytes a pixel: nothing to weigh, nothing changes.
        if (c.depth == 16)
        {
            unsigned char* before = info->data;
            qvTGALoader::tgaRGBtoGreyscale(info);
            EXPECT_EQ(info->data, before);
            EXPECT_EQ(info->pixelDepth, 16);
        }
        qvTGALoader::tgaDestroy(info);
    }

    // Failures keep the buffer with the caller, unchanged.
    unsigned char* buffer = heapCopy({10, 20, 30});
    EXPECT_EQ(qvTGALoader::tgaSave(path("no/dir/x.tga").c_str(), 1, 1, 24, buffer), -5);
    if (std::filesystem::exists("/dev/full"))
    {
        EXPECT_EQ(qvTGALoader::tgaSave("/dev/full", 1, 1, 24, buffer), -5);
    }
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{10, 20, 30}));
    EXPECT_EQ(qvTGALoader::tgaSave(path("neg.tga").c_str(), -1, 1, 24, buffer), -5);
    std::free(buffer);
    EXPECT_EQ(qvTGALoader::tgaSave(path("null.tga").c_str(), 1, 1, 24, nullptr), -5);
}

TEST_F(qvTGALoaderTest, SeriesAreNumberedByOneCounterAndTakeTheBufferAsASaveDoes)
{
    const int first = qvTGALoader::getSavedImages();
    const std::string shot = path("shot");
    EXPECT_EQ(qvTGALoader::tgaSaveSeries(shot.c_str(), 1, 1, 8, heapCopy({1})), 0);
    EXPECT_EQ(qvTGALoader::tgaSaveSeries(shot.c_str(), 1, 1, 8, heapCopy({2})), 0);
    EXPECT_EQ(qvTGALoader::tgaSaveSeries(path("other").c_str(), 1, 1, 8, heapCopy({3})), 0);
    EXPECT_TRUE(std::filesystem::exists(shot + std::to_string(first) + ".tga"));
    EXPECT_TRUE(std::filesystem::exists(shot + std::to_string(first + 1) + ".tga"));
    EXPECT_TRUE(std::filesystem::exists(path("other") + std::to_string(first + 2) + ".tga"));
    // A failed save still uses its number and leaves the buffer with the
    // caller, unchanged (a double free would show under the sanitizers).
    unsigned char* buffer = heapCopy({4, 5, 6});
    EXPECT_EQ(qvTGALoader::tgaSaveSeries(path("no/dir/shot").c_str(), 1, 1, 24, buffer), -5);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{4, 5, 6}));
    std::free(buffer);
    EXPECT_EQ(qvTGALoader::getSavedImages(), first + 4);
}

TEST_F(qvTGALoaderTest, GrabsTheFrameBufferBottomUpAsA32BitImage)
{
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 2, 1); // the bottom row's first two pixels blue
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // An odd width with the host's alignment at 8 must not overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);

    const int number = qvTGALoader::getSavedImages();
    ASSERT_EQ(qvTGALoader::tgaGrabScreenSeries(path("grab").c_str(), 0, 0, 3, 2), 0);
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    const Bytes blue = {0, 0, 255, 255}, red = {255, 0, 0, 255};
    Bytes expected;
    for (const Bytes* p : {&blue, &blue, &red, &red, &red, &red})
        expected.insert(expected.end(), p->begin(), p->end());
    const std::string file = path("grab") + std::to_string(number) + ".tga";
    qvTGALoader::tgaInfo* info = qvTGALoader::tgaLoad(file.c_str());
    ASSERT_EQ(info->status, 0);
    EXPECT_EQ(info->type, 2);
    EXPECT_EQ(info->pixelDepth, 32);
    EXPECT_EQ(info->width, 3);
    EXPECT_EQ(info->height, 2);
    EXPECT_EQ(Bytes(info->data, info->data + expected.size()), expected);
    qvTGALoader::tgaDestroy(info);

    EXPECT_EQ(qvTGALoader::tgaGrabScreenSeries(path("grab").c_str(), 0, 0, -1, 2), -5);
    EXPECT_EQ(qvTGALoader::getSavedImages(), number + 1);
    // A grab that cannot be saved frees its own buffer and still uses a number.
    EXPECT_EQ(qvTGALoader::tgaGrabScreenSeries(path("no/dir/grab").c_str(), 0, 0, 3, 2), -5);
    EXPECT_EQ(qvTGALoader::getSavedImages(), number + 2);
}

// The two tests below limit the address space, which the sanitizer's own
// reservations exceed: under it they are skipped, and need no helper.
#if !defined(__SANITIZE_ADDRESS__)
namespace
{
// Loads the file with 256 MiB of address space left to the process; exits
// 0 when the load answered with the status and the first pixel expected
// (no data unless the status is TGA_OK).
void loadUnderMemoryLimit(const std::string& file, int status, const Bytes& firstPixel)
{
    unsigned long pages = 0;
    if (std::FILE* pStatm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(pStatm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(pStatm);
    }
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) + (256ul << 20);
    setrlimit(RLIMIT_AS, &limit);
    qvTGALoader::tgaInfo* info = qvTGALoader::tgaLoad(file.c_str());
    bool expected = info && info->status == status;
    if (expected && status == qvTGALoader::TGA_OK)
        expected = info->data && Bytes(info->data, info->data + firstPixel.size()) == firstPixel;
    else if (expected)
        expected = info->data == nullptr;
    std::exit(expected ? 0 : 1);
}
}
#endif

// Whatever follows the pixels is never read: a small image at the head of a
// huge (sparse) file loads at once and within little memory.
TEST_F(qvTGALoaderTest, ReadsOnlyWhatTheHeaderSaysTheImageHolds)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#else
    const std::string file = write("tail.tga", tgaFile(2, 1, 1, 24, {1, 2, 3}, {9, 9}));
    std::filesystem::resize_file(file, 2ull << 30);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(loadUnderMemoryLimit(file, qvTGALoader::TGA_OK, Bytes{3, 2, 1}), ::testing::ExitedWithCode(0), "");
#endif
}

// Memory for a large image that cannot be had is the memory status, with no
// data, never an exception through the host.
TEST_F(qvTGALoaderTest, MemoryThatCannotBeHadGivesTheMemoryStatus)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#else
    const std::string file = write("large.tga", tgaFile(2, 30000, 30000, 32, {}));
    std::filesystem::resize_file(file, 18 + 30000ull * 30000ull * 4);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(loadUnderMemoryLimit(file, qvTGALoader::TGA_ERROR_MEMORY, Bytes()), ::testing::ExitedWithCode(0), "");
#endif
}
