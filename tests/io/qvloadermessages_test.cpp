// What a user meets when a file does not load as it should: whichever loader
// the scene storage picks by the ending, the host is told in one line that
// names the file and the cause, as an error (14) when nothing is loaded and
// as a warning (9) when the scene or model still is. The files are real ones
// of other tools (the shared test data), copied into a folder of the test's
// own and spoilt there.
#include "container/qvdclist.h"
#include "io/qvscenestorage.h"
#include "scene/qvmodel.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "support/qvtempdir.h"
#include "support/qvtestsupport.h"

#include "qvfilelocator.h"
#include "qvrcptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A message expected: its title and kind, and what its text must say.
struct Expected
{
    std::string title;
    int kind;
    std::vector<std::string> says;
};

class qvLoaderMessagesTest : public qvSceneGraphTest
{
protected:
    void TearDown() override
    {
        forget();
        qvSceneGraphTest::TearDown();
    }

    // Destroys the scenes and lets go of the models loaded so far.
    void forget()
    {
        for (qvSceneRoot* pRoot : m_scenes)
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
        m_scenes.clear();
        m_models.clear();
    }

    // Loads the file through the scene storage, as a model (with the skins
    // given) where a model loader takes its ending, else as a scene; true
    // when anything loaded.
    bool load(const std::string& file, const std::string& skin = std::string())
    {
        // Each file is read as its own: nothing is found in the folders of
        // the files read before.
        qvBKSingletons::getFileLocator().clearFilePaths();
        const std::string ending = file.substr(file.rfind('.') + 1);
        qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
        if (ending == "md2" || ending == "md3")
        {
            qvDCList<std::string> skins;
            if (!skin.empty())
                skins.pushBack(skin);
            qvModel* pModel = storage.loadModel(file, skins);
            if (pModel)
                m_models.emplace_back(pModel);
            return pModel != nullptr;
        }
        qvSceneRoot* pRoot = storage.loadScene(file);
        if (pRoot)
            m_scenes.push_back(pRoot);
        return pRoot != nullptr;
    }

    // The sample file copied into the test's folder under the name given;
    // answers its path there.
    std::string copy(const std::string& sample, const std::string& name)
    {
        const std::string to = dir.file(name);
        fs::copy_file(sample, to, fs::copy_options::overwrite_existing);
        return to;
    }

    // Every file of a folder of the shared test data copied into folder.
    std::string copyFolder(const std::string& sample, const std::string& folder)
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(qvTestDataPath(sample)))
            copy(entry.path().string(), folder + "/" + entry.path().filename().string());
        return dir.path(folder) + "/";
    }

    // The sample scene copied into folder with the textures named; answers
    // the folder's path with its '/'.
    std::string sample(const std::string& folder, const std::vector<std::string>& textures)
    {
        for (const std::string& texture : textures)
            copy(qvSourcePath("scenes/textures/" + texture), folder + "/textures/" + texture);
        copy(qvSourcePath("scenes/sample.qsa"), folder + "/sample.qsa");
        return dir.path(folder) + "/";
    }

    // The file without its last bytes.
    void cut(const std::string& file, std::uintmax_t bytes) { fs::resize_file(file, fs::file_size(file) - bytes); }

    // The messages shown are the ones expected, in order, each of one line.
    void expectSaid(const std::vector<Expected>& expected)
    {
        ASSERT_EQ(expected.size(), messages().size()) << (messages().empty() ? "" : messages()[0].text);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const qvRecordingInterface::Message& m = messages()[i];
            SCOPED_TRACE(m.text);
            EXPECT_EQ(expected[i].title, m.title);
            EXPECT_EQ(expected[i].kind, m.kind);
            EXPECT_EQ(std::string::npos, m.text.find('\n'));
            for (const std::string& part : expected[i].says)
                EXPECT_NE(std::string::npos, m.text.find(part)) << "does not say: " << part;
        }
    }

    qvTempDir dir{"qvmessages"};
    std::vector<qvSceneRoot*> m_scenes;
    std::vector<qvRCPtr<qvModel>> m_models;
};
}

// A name misspelt, or a folder where a file should be: nothing loads, and
// every loader names the file and gives the system's reason.
TEST_F(qvLoaderMessagesTest, AFileThatCannotBeOpenedIsNamedWithTheSystemsReason)
{
    const struct
    {
        const char* ending;
        const char* title;
        // The text: before, the file, between, the reason, after.
        const char* before;
        const char* between;
        const char* after;
    } kLoaders[] = {
        {"qsa", "Loader error", "Cannot open the scene file ", ": ", ""},
        {"qsb", "Binary Scene Loader", "Cannot open the scene file ", ": ", ""},
        {"3ds", "3dsLoader", "Could not load file: ", " (cannot be read: ", ")"},
        {"md2", "Loader error", "Load IDP2 mesh : Couldn't open IDP2 file: ", ": ", ""},
        {"md3", "Loader error", "Load IDP3 mesh : Couldn't open IDP3 file: ", ": ", ""},
    };
    for (const auto& loader : kLoaders)
    {
        SCOPED_TRACE(loader.ending);
        const std::string misspelt = dir.path(std::string("levle.") + loader.ending);
        const std::string folder = dir.path(std::string("folders/level.") + loader.ending);
        fs::create_directories(folder);
        const struct
        {
            std::string file;
            const char* reason;
        } kFiles[] = {{misspelt, "No such file or directory"}, {folder, "Is a directory"}};
        for (const auto& f : kFiles)
        {
            SCOPED_TRACE(f.file);
            m_messages.clear();
            EXPECT_FALSE(load(f.file));
            expectMessages({{loader.title, loader.before + f.file + loader.between + f.reason + loader.after, 14}});
        }
    }
    EXPECT_EQ(0u, qvSgSingletons::getSceneManager().getSceneCount());
}

// Real files that load in part: what is missing or cannot be decoded is
// named, with why, and the scene or model loads without it.
TEST_F(qvLoaderMessagesTest, WhatIsMissingOrUndecodedIsNamedAndTheRestLoads)
{
    QV_SKIP_WITHOUT_TESTDATA("3ds/cube_with_diffuse_texture.3DS");
    const std::string cube = qvTestDataPath("3ds/cube_with_diffuse_texture.3DS");
    const std::string jpeg = qvTestDataPath("3ds/CWALL02.jpg");
    const std::string notFound = "not found: No such file or directory";
    const std::string noTGA = "not decoded: its bytes are no TGA image";
    const std::string skin = dir.path("md2/sydney.tga");
    const struct
    {
        const char* what;
        // Lays the files out and answers the one to load.
        std::function<std::string()> setUp;
        // The skin given with a model.
        std::string skin;
        std::vector<Expected> said;
    } kCases[] = {
        {"a 3DS file whose texture is missing", [&] { return copy(cube, "untextured/cube.3ds"); }, "",
         {{"3dsLoader", 9, {"texture image TEST.PNG", dir.path("untextured/cube.3ds"), notFound}}}},
        {"a 3DS file cut short in its key frames",
         [&] {
             copy(qvTestDataPath("3ds/test.png"), "cut/test.png");
             const std::string file = copy(cube, "cut/cube.3ds");
             cut(file, 100);
             return file;
         },
         "", {{"3dsLoader", 9, {dir.path("cut/cube.3ds"), "cut short", "1323 of the 1423 bytes"}}}},
        {"a height map that is a JPEG named .tga",
         [&] {
             for (const std::string texture : {"tiles.tga", "grid.tga", "spark.tga"})
                 copy(qvSourcePath("scenes/textures/" + texture), "sample/textures/" + texture);
             copy(jpeg, "sample/textures/hills.tga");
             return copy(qvSourcePath("scenes/sample.qsa"), "sample/sample.qsa");
         },
         "", {{"Height map", 9, {dir.path("sample/textures/hills.tga"), noTGA}}}},
        {"a scene whose texture image is missing",
         [&] { return sample("notiles", {"grid.tga", "spark.tga", "hills.tga"}) + "sample.qsa"; }, "",
         {{"Scene loader", 9, {"texture image textures/tiles.tga", dir.path("notiles/sample.qsa"), notFound}}}},
        {"a binary scene whose texture image is missing",
         [&] {
             const std::string folder = sample("binary", {"tiles.tga", "grid.tga", "spark.tga", "hills.tga"});
             qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
             qvSceneRoot* pRoot = storage.loadScene(folder + "sample.qsa");
             EXPECT_TRUE(pRoot && storage.saveScene(pRoot, folder + "sample.qsb"));
             qvSgSingletons::getSceneManager().destroyScene(pRoot);
             fs::remove(folder + "textures/tiles.tga");
             return folder + "sample.qsb";
         },
         "", {{"Scene loader", 9, {"texture image textures/tiles.tga", dir.path("binary/sample.qsb"), notFound}}}},
        {"a terrain whose height map is missing",
         [&] { return sample("nohills", {"tiles.tga", "grid.tga", "spark.tga"}) + "sample.qsa"; }, "",
         {{"Height map", 9, {"hills.tga", notFound}}}},
        // The image itself says it cannot be decoded; the loader, that the
        // model is without that skin.
        {"an MD2 skin that is a JPEG named .tga",
         [&] {
             copy(jpeg, "md2/sydney.tga");
             return copy(qvTestDataPath("md2/sydney.md2"), "md2/sydney.md2");
         },
         skin,
         {{"qvTextureImage", 14, {"Could not load file: " + skin, noTGA}}, {"Load IDP2 skin", 14, {skin, noTGA}}}},
        {"an MD3 player whose skin names an image that is not there",
         [&] { return copyFolder("md3/penguin", "penguin") + "head.md3"; }, "",
         {{"Loader warning", 9, {dir.path("penguin/head_default.skin"), dir.path("penguin/skin.jpg"), notFound}}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        const std::string file = c.setUp();
        m_messages.clear();
        EXPECT_TRUE(load(file, c.skin));
        expectSaid(c.said);
        // Images are shared by their names: the next case finds none of
        // this one's.
        forget();
    }
}

// Real files cut short: a model whose part ends early does not load, and the
// message names which of its files; a 3DS file cut inside its meshes does
// not load either, and says it is cut short.
TEST_F(qvLoaderMessagesTest, AFileCutShortIsNamed)
{
    QV_SKIP_WITHOUT_TESTDATA("md3/sarge");
    const struct
    {
        const char* what;
        const char* sample; // a folder or a file of the shared test data
        const char* cutFile;
        const char* load;
        std::uintmax_t bytes;
        const char* title;
        std::vector<std::string> says;
    } kCases[] = {
        {"the lower part of a player", "md3/sarge", "lower.md3", "head.md3", 100, "Loader error",
         {"Load IDP3 mesh : Corrupt IDP3 file: ", " in " + dir.path("lower/lower.md3")}},
        {"the upper part of a player", "md3/sarge", "upper.md3", "lower.md3", 100, "Loader error",
         {"Load IDP3 mesh : Corrupt IDP3 file: ", " in " + dir.path("upper/upper.md3")}},
        {"the head of a player", "md3/sarge", "head.md3", "upper.md3", 100, "Loader error",
         {"Load IDP3 mesh : Corrupt IDP3 file: ", " in " + dir.path("head/head.md3")}},
        // Its face list ends 11774 bytes in.
        {"a 3DS file cut inside its meshes", "3ds/fels.3ds", "fels.3ds", "fels.3ds", 3000, "3dsLoader",
         {"Error, while loading file: " + dir.path("fels/fels.3ds"), "face list",
          "the file is cut short: it holds 10326 of the 13326 bytes"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        const std::string folder = fs::path(c.cutFile).stem().string();
        if (fs::is_directory(qvTestDataPath(c.sample)))
            copyFolder(c.sample, folder);
        else
            copy(qvTestDataPath(c.sample), folder + "/" + c.cutFile);
        cut(dir.path(folder + "/" + c.cutFile), c.bytes);
        m_messages.clear();
        EXPECT_FALSE(load(dir.path(folder + "/" + c.load)));
        expectSaid({{c.title, 14, c.says}});
    }
}
