#include "qvfilelocator.h"

#include "support/qvtempdir.h"
#include "support/qvtestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A tree of files in a fresh temporary directory, removed afterwards.
class qvFileLocatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* file : {"scene/scene.qsa", "scene/textures/test.png", "scene/Models/Head.MD3",
                                 "other/wall.png", "skins/head_default.skin", "skins/upper_default.SKIN",
                                 "skins/lower.md3", "skins/.hidden.skin"})
            touch(file);
        fs::create_directories(m_dir.root() / "skins/sub.skin");
    }

    void touch(const std::string& relative) { m_dir.write(relative, "x"); }
    std::string path(const std::string& relative) const { return m_dir.path(relative); }

    qvTempDir m_dir{"qvfilelocator"};
};

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// A list type that only offers pushBack, as the system's own lists do.
struct PushBackList
{
    bool pushBack(const std::string& value)
    {
        values.push_back(value);
        return true;
    }
    std::vector<std::string> values;
};
}

TEST_F(qvFileLocatorTest, LocatesAsNamedThenInSearchLocations)
{
    qvFileLocator locator;
    locator.addFilePath(path("scene/scene.qsa")); // a file name adds its directory
    locator.addFilePath(path("other"));           // an existing directory is added as such

    struct Case
    {
        const char* name;     // relative to the tree when it starts with '@'
        const char* expected; // empty: not found
    } cases[] = {
        {"@scene/textures/test.png", "scene/textures/test.png"}, // exact
        {"textures/test.png", "scene/textures/test.png"},        // in a search location
        {"textures\\test.png", "scene/textures/test.png"},       // backslashes
        {"TEXTURES\\TEST.PNG", "scene/textures/test.png"},       // case differs in every component
        {"models/head.md3", "scene/Models/Head.MD3"},
        {"@SCENE/Textures/Test.png", "scene/textures/test.png"}, // absolute, case differs
        {"wall.png", "other/wall.png"},
        {"C:\\art\\Wall.PNG", "other/wall.png"},                 // foreign directory: bare name
        {"missing.png", ""},
        {"textures", ""},                                        // a directory is no file
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string name = c.name[0] == '@' ? path(c.name + 1) : std::string(c.name);
        std::string fullName = "unchanged";
        const bool found = locator.locateFile(name, fullName);
        if (c.expected[0] == '\0')
        {
            EXPECT_FALSE(found);
            EXPECT_EQ("unchanged", fullName);
        }
        else
        {
            EXPECT_TRUE(found);
            EXPECT_TRUE(sameFile(path(c.expected), fullName)) << fullName;
            // The name found keeps the case of the file on disk.
            EXPECT_EQ(fs::path(c.expected).filename(), fs::path(fullName).filename());
        }
    }
}

TEST_F(qvFileLocatorTest, NameAndResultMayBeOneString)
{
    qvFileLocator locator;
    locator.addFilePath(path("scene") + "/");
    std::string name = "Textures\\Test.PNG";
    ASSERT_TRUE(locator.locateFile(name, name));
    EXPECT_TRUE(sameFile(path("scene/textures/test.png"), name));
}

TEST_F(qvFileLocatorTest, NewestLocationWinsAndLocationsAreNotRepeated)
{
    touch("first/same.txt");
    touch("second/same.txt");
    qvFileLocator locator;
    locator.addFilePath(path("first/a.qsa"));
    locator.addFilePath(path("second/b.qsa"));
    std::string fullName;
    ASSERT_TRUE(locator.locateFile("same.txt", fullName));
    EXPECT_TRUE(sameFile(path("second/same.txt"), fullName));

    // The same location given again, in other spellings, moves to the front.
    std::string first = path("first");
    std::replace(first.begin(), first.end(), '/', '\\');
    locator.addFilePath(first + "\\");
    locator.addFilePath(path("FIRST/b.qsa"));
    locator.addFilePath(path("first/./x/../a.qsa"));
    ASSERT_EQ(2u, locator.getFilePaths().size());
    ASSERT_TRUE(locator.locateFile("same.txt", fullName));
    EXPECT_TRUE(sameFile(path("first/same.txt"), fullName));
    for (const std::string& dir : locator.getFilePaths())
        EXPECT_EQ('/', dir.back());
}

TEST(qvFileLocatorPathTest, GetPathKeepsTheDirectoryWithItsSeparator)
{
    struct Case
    {
        const char* file;
        const char* path;
    } cases[] = {
        {"models/penguin/head.md3", "models/penguin/"},
        {"models\\penguin\\head.md3", "models\\penguin\\"},
        {"/head.md3", "/"},
        {"head.md3", ""},
        {"models/", "models/"},
    };
    for (const Case& c : cases)
    {
        std::string path = "old";
        qvFileLocator::getPath(c.file, path);
        EXPECT_EQ(c.path, path) << c.file;
        std::string same = c.file;
        qvFileLocator::getPath(same, same);
        EXPECT_EQ(c.path, same) << c.file;
    }
}

TEST(qvFileLocatorPathTest, RelativePathToTheBaseFilesDirectory)
{
    struct Case
    {
        const char* base;
        const char* file;
        const char* relative;
    } cases[] = {
        {"/data/scene/level.qsa", "/data/scene/textures/wall.png", "textures/wall.png"},
        {"/data/scene/level.qsa", "/data/scene/wall.png", "wall.png"},
        {"/data/scene/level.qsa", "/data/models/head.md3", "../models/head.md3"},
        {"\\data\\scene\\level.qsa", "\\data\\scene\\tex\\a.png", "tex/a.png"},
        {"/data/scene/level.qsa", "/data/scene/./tex/../a.png", "a.png"},
        {"/data/scene/level.qsa", "", ""},
    };
    for (const Case& c : cases)
    {
        std::string file = c.file;
        qvFileLocator::getRelativePath(c.base, file);
        EXPECT_EQ(c.relative, file) << c.base << " " << c.file;
    }

    // Relative names count from the working directory.
    std::string file = "scene/tex/a.png";
    qvFileLocator::getRelativePath("scene/level.qsa", file);
    EXPECT_EQ("tex/a.png", file);
}

// Within a listing scope a directory is listed once for every case-blind
// match in it: a file added meanwhile is found under its name as written
// only, and by any case once the outermost scope has ended.
TEST_F(qvFileLocatorTest, ListingsLastForTheOutermostScope)
{
    qvFileLocator locator;
    std::string found;
    {
        qvFileLocator::ListingScope load;
        EXPECT_EQ(qvFileLocator::resolveCase(path("scene/TEXTURES/TEST.PNG")), path("scene/textures/test.png"));
        EXPECT_FALSE(locator.locateFile(path("scene/textures/Late.png"), found));
        touch("scene/textures/late.png");
        {
            qvFileLocator::ListingScope nested;
            EXPECT_TRUE(locator.locateFile(path("scene/textures/late.png"), found));
            EXPECT_FALSE(locator.locateFile(path("scene/textures/Late.png"), found));
        }
        EXPECT_FALSE(locator.locateFile(path("scene/textures/LATE.PNG"), found));
    }
    EXPECT_TRUE(locator.locateFile(path("scene/textures/LATE.PNG"), found));
    EXPECT_TRUE(sameFile(found, path("scene/textures/late.png")));

    // Without a scope every match reads the directory as it is.
    fs::remove(path("scene/textures/late.png"));
    EXPECT_FALSE(locator.locateFile(path("scene/textures/LATE.PNG"), found));
    touch("scene/textures/late.png");
    EXPECT_TRUE(locator.locateFile(path("scene/textures/Late.Png"), found));
}

TEST_F(qvFileLocatorTest, FindsFilesByExtensionAndKind)
{
    struct Case
    {
        std::string path;
        const char* extension;
        unsigned mask;
        std::vector<std::string> names;
    } cases[] = {
        {path("skins"), "skin", 32, {"head_default.skin", "upper_default.SKIN"}},
        {path("skins") + "/", ".SKIN", qvFileLocator::QV_FM_ARCHIVE, {"head_default.skin", "upper_default.SKIN"}},
        {path("SKINS"), "skin", qvFileLocator::QV_FM_ARCHIVE | qvFileLocator::QV_FM_HIDDEN,
         {".hidden.skin", "head_default.skin", "upper_default.SKIN"}},
        {path("skins"), "skin", qvFileLocator::QV_FM_DIRECTORY, {"sub.skin"}},
        {path("skins"), "", 32, {"head_default.skin", "lower.md3", "upper_default.SKIN"}},
        {path("skins"), "tga", 32, {}},
        {path("nothing"), "skin", 32, {}},
        {path("skins/lower.md3"), "skin", 32, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path + " " + c.extension);
        std::vector<std::string> names = {"kept"};
        qvFileLocator::findFilesInPath(c.path, c.extension, c.mask, names);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.names.begin(), c.names.end());
        EXPECT_EQ(expected, names);

        PushBackList list;
        qvFileLocator::findFilesInPath(c.path, c.extension, c.mask, list);
        EXPECT_EQ(c.names, list.values);
    }
}

// The MD3 loader takes the first skin of this listing as the model's skin 0:
// it must not depend on the order in which a file system keeps its entries.
TEST(qvFileLocatorListTest, ListsInNameOrderWhateverOrderTheDirectoryKeeps)
{
    qvTempDir dir("qvlisting");
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("head_" + std::string(1, char('a' + (i * 7) % 26)) + std::to_string((i * 13) % 40) + ".skin");
    for (const std::string& name : names)
        dir.write(name, std::string("h_head,skin.tga\n"));
    std::vector<std::string> listed;
    qvFileLocator::findFilesInPath(dir.path(""), "skin", 32, listed);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, listed);
}

TEST(qvFileLocatorDataTest, FindsTheTexturesAndSkinsOfRealAssets)
{
    QV_SKIP_WITHOUT_TESTDATA("3ds");
    // The 3DS files name their texture "TEST.PNG"; the file is test.png.
    qvFileLocator locator;
    locator.addFilePath(qvTestDataPath("3ds/test1.3ds"));
    std::string fullName;
    ASSERT_TRUE(locator.locateFile("TEST.PNG", fullName));
    EXPECT_EQ("test.png", fs::path(fullName).filename());

    std::vector<std::string> skins;
    std::string dir;
    qvFileLocator::getPath(qvTestDataPath("md3/penguin/head.md3"), dir);
    qvFileLocator::findFilesInPath(dir, "skin", 32, skins);
    EXPECT_NE(skins.end(), std::find(skins.begin(), skins.end(), "head_default.skin"));
    for (const std::string& skin : skins)
        EXPECT_EQ(".skin", fs::path(skin).extension());
}

TEST(qvFileLocatorDataTest, OneProcessWideLocator)
{
    EXPECT_EQ(&qvBKSingletons::getFileLocator(), &qvBKSingletons::getFileLocator());
}
