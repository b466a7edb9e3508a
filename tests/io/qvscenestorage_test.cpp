/*
 * Checks how the process-wide scene storage picks a scene loader, scene saver or model loader by
 * file ending. It uses test doubles that log each call into callLog and count how many are created
 * and destroyed. When a call reaches a loader or saver that is already busy in an outer call, the
 * tests expect it to go to a fresh copy from reInstance, which the storage deletes afterwards,
 * even when it throws. Each copy carries a '*' after its name so the log can tell it apart. The
 * fixture unregisters every test ending in TearDown and compares live counts, so each test leaves
 * the shared storage as it found it. Exit-time behaviour is checked in child processes whose
 * stderr EXPECT_EXIT matches.
 */
#include "container/qvdclist.h"
#include "base/qvflagscope.h"
#include "io/qvmodelloader.h"
#include "io/qvqsaloader.h"
#include "io/qvsceneloader.h"
#include "io/qvscenesaver.h"
#include "io/qvscenestorage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// What the test readers and writers did, in order: "<name>:<operation>:<file>".
std::vector<std::string>& callLog()
{
    // Allocated once and never freed, so the log stays valid for anything that runs during static
    // destruction at exit.
    static std::vector<std::string>* pLog = new std::vector<std::string>;
    return *pLog;
}

// Live instances and destructor calls; plain ints so that objects the
// storage still holds at process exit can go without touching freed memory.
int g_liveObjects = 0;
// Indexed by each double's id, so ids must stay within 0..7; a reInstance copy keeps its
// original's id and counts in the same slot.
int g_deletes[8] = {};

// A distinct non-null marker pointer for each name, never dereferenced.
template <class T> T* marker(int n)
{
    // There is one array for each T, and n must index it, so n is limited to 0..7.
    static char bytes[8];
    return reinterpret_cast<T*>(&bytes[n]);
}

// Scene loader double that logs each call as name:operation:file and returns the marker for its
// id. Inside load and attach it runs an optional Action, so a test can start nested storage calls
// or throw while the loader is busy.
class TestSceneLoader : public qvSceneLoader
{
public:
    typedef std::function<void(TestSceneLoader&, const std::string&)> Action;

    TestSceneLoader(const std::string& name, int id, Action action = Action())
        : m_name(name), m_id(id), m_action(action)
    {
        ++g_liveObjects;
    }
    ~TestSceneLoader() override
    {
        --g_liveObjects;
        ++g_deletes[m_id];
    }
    qvSceneRoot* load(const std::string& fileName) override
    {
        // Sets the base class's in-use flag for the length of the call. The tests expect the flag
        // to be cleared again when the scope ends, whether by return or by exception, and expect
        // calls that arrive meanwhile to go to a fresh instance.
        qvFlagScope busy(m_bInUse);
        callLog().push_back(m_name + ":load:" + fileName);
        // The action runs after the log entry, so any nested call it makes is logged after the
        // outer one.
        if (m_action)
            m_action(*this, fileName);
        return marker<qvSceneRoot>(m_id);
    }
    qvNode* attach(const std::string& fileName) override
    {
        qvFlagScope busy(m_bInUse);
        callLog().push_back(m_name + ":attach:" + fileName);
        if (m_action)
            m_action(*this, fileName);
        return marker<qvNode>(m_id);
    }
    bool isReadable(const std::string& fileName) override
    {
        callLog().push_back(m_name + ":readable:" + fileName);
        // Always answers yes, so only the log shows which object was asked.
        return true;
    }
    // The copy shares the action and id, so its deletion lands in the same g_deletes slot, and the
    // added '*' marks its calls in the log.
    qvSceneLoader* reInstance() override { return new TestSceneLoader(m_name + "*", m_id, m_action); }

private:
    std::string m_name;
    int m_id;
    Action m_action;
};

class TestSceneSaver : public qvSceneSaver
{
public:
    TestSceneSaver(const std::string& name, int id, bool nested = false)
        : m_name(name), m_id(id), m_bNested(nested)
    {
        ++g_liveObjects;
    }
    ~TestSceneSaver() override
    {
        --g_liveObjects;
        ++g_deletes[m_id];
    }
    bool save(qvSceneRoot* pScene, const std::string& fileName) override
    {
        qvFlagScope busy(m_bInUse);
        callLog().push_back(m_name + ":save:" + fileName);
        // Writes a second file through the storage while this saver is busy, which the tests
        // expect a fresh saver to serve. For example, dir.d/level.tsv gives the stem dir.d/level
        // and the side file dir.d/level_Side.tsv.
        if (m_bNested)
        {
            // A side file of the same kind, written while this save runs.
            qvSgSingletons::getSceneStorage().saveScene(pScene, qvSceneStorage::getFileStem(fileName) + "_Side.tsv");
        }
        // Succeeds for any non-null scene; marker<qvSceneRoot>(0) is non-null, so saves in these
        // tests return true.
        return pScene != nullptr;
    }
    // The copy is made without the nested flag, so a side-file save starts no further save and the
    // recursion stops after one level.
    qvSceneSaver* reInstance() override { return new TestSceneSaver(m_name + "*", m_id); }

private:
    std::string m_name;
    int m_id;
    bool m_bNested;
};

// Model loader double whose two loadModel overloads log fill (an existing model passed in) or
// create (a new one returned), so a test can tell which form the storage called.
class TestModelLoader : public qvModelLoader
{
public:
    TestModelLoader(const std::string& name, int id)
        : m_name(name), m_id(id)
    {
        ++g_liveObjects;
    }
    ~TestModelLoader() override
    {
        --g_liveObjects;
        ++g_deletes[m_id];
    }
    bool loadModel(qvModel* pModel, const std::string& fileName, const qvDCList<std::string>&) override
    {
        callLog().push_back(m_name + ":fill:" + fileName);
        return pModel != nullptr;
    }
    qvModel* loadModel(const std::string& fileName, const qvDCList<std::string>&) override
    {
        callLog().push_back(m_name + ":create:" + fileName);
        return marker<qvModel>(m_id);
    }
    bool isReadable(const std::string& fileName) override
    {
        callLog().push_back(m_name + ":readable:" + fileName);
        return true;
    }

private:
    std::string m_name;
    int m_id;
};

const qvDCList<std::string>& noSkins()
{
    // Empty skin list shared by all the model-loading calls.
    static qvDCList<std::string> skins;
    return skins;
}

// Registers test objects under endings of their own and removes them again,
// so the process-wide storage is left as the test found it.
class qvSceneStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        callLog().clear();
        for (int& n : g_deletes)
            n = 0;
        // Remembered so that TearDown can check every object the test created was deleted exactly
        // once.
        m_nLiveBefore = g_liveObjects;
    }
    void TearDown() override
    {
        qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
        // Registering null under a key removes and deletes what it held, as
        // RegisteringTheSameObjectAgainKeepsIt expects. The list must cover every ending a test
        // uses. Upper-case registrations such as TSB are covered because keys match in any case.
        for (const char* key : {"tsa", "tsb", "tsv", "tmd", "both"})
        {
            storage.addSceneLoader(key, nullptr);
            storage.addSceneSaver(key, nullptr);
            storage.addModelLoader(key, nullptr);
        }
        EXPECT_EQ(m_nLiveBefore, g_liveObjects) << "test objects leaked or deleted twice";
    }
    qvSceneStorage& storage() { return qvSgSingletons::getSceneStorage(); }

    int m_nLiveBefore = 0;
};
}

// getFileEnding takes all text after the last dot, lower-cased, even across a path separator
// (dir.v2/README gives v2/readme). A name without a dot is its own ending, and a trailing dot
// gives an empty one.
TEST(qvSceneStorageNames, EndingIsTextAfterLastDotLowerCased)
{
    const struct
    {
        const char* file;
        const char* ending;
    } cases[] = {
        {"scene.QSB", "qsb"},
        {"models/ship.low.md3", "md3"},
        {"readme", "readme"},
        {"Level1.QsA", "qsa"},
        {"dir.v2/README", "v2/readme"},
        {"trailing.", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ending, qvSceneStorage::getFileEnding(c.file)) << c.file;
}

// Unlike the ending, the stem only drops a dot-suffix that follows the last / or \, so
// dir.v2/level stays whole while ship.low.qsa loses only .qsa.
TEST(qvSceneStorageNames, StemCutsOnlyTheFileNamesOwnEnding)
{
    const struct
    {
        const char* file;
        const char* stem;
    } cases[] = {
        {"level1.qsa", "level1"},
        {"levels/arena2.qsb", "levels/arena2"},
        {"ship.low.qsa", "ship.low"},
        {"noending", "noending"},
        {"dir.v2/level", "dir.v2/level"},
        {"dir.v2\\level", "dir.v2\\level"},
        {"a.b/c.d.qsa", "a.b/c.d"},
        {"./level", "./level"},
        {"../x.qsa", "../x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.stem, qvSceneStorage::getFileStem(c.file)) << c.file;
}

TEST_F(qvSceneStorageTest, LoadSceneChoosesLoaderByEndingAnyCase)
{
    storage().addSceneLoader("TSB", new TestSceneLoader("B", 1));
    storage().addSceneLoader("tsa", new TestSceneLoader("A", 2));

    EXPECT_EQ(marker<qvSceneRoot>(1), storage().loadScene("level1.TSB"));
    EXPECT_EQ(marker<qvSceneRoot>(2), storage().loadScene("dir.x/level1.tsa"));
    EXPECT_EQ(marker<qvNode>(1), storage().attachScene("shapes.tsb"));
    // An unregistered ending, or a dotless name that is no key, gives null without calling any
    // loader; the log of only three entries shows this.
    EXPECT_EQ(nullptr, storage().loadScene("level1.tsx"));
    EXPECT_EQ(nullptr, storage().attachScene("level1"));
    EXPECT_EQ((std::vector<std::string>{"B:load:level1.TSB", "A:load:dir.x/level1.tsa", "B:attach:shapes.tsb"}),
              callLog());
}

TEST_F(qvSceneStorageTest, NameWithoutDotIsLookedUpWhole)
{
    storage().addSceneLoader("TSV", new TestSceneLoader("V", 1));
    // TsV has no dot, so the whole name becomes the ending tsv, which matches the key registered
    // as TSV.
    EXPECT_EQ(marker<qvSceneRoot>(1), storage().loadScene("TsV"));
}

TEST_F(qvSceneStorageTest, NestedLoadIsServedByFreshInstanceDeletedAfterwards)
{
    qvNode* pNested = nullptr;
    bool bOuterBusyInside = false;
    storage().addSceneLoader("tsb", new TestSceneLoader("B", 1, [&](TestSceneLoader& self, const std::string& file) {
        // Only the outer file starts the nested call. The fresh copy shares this action and would
        // otherwise nest again without end.
        if (file != "level.tsb")
            return;
        bOuterBusyInside = self.isInUse();
        pNested = qvSgSingletons::getSceneStorage().attachScene("level_NetShapes.tsb");
    }));
    // Taken after registration, so the later comparison covers only the fresh instance.
    const int live = g_liveObjects;

    EXPECT_EQ(marker<qvSceneRoot>(1), storage().loadScene("level.tsb"));
    EXPECT_TRUE(bOuterBusyInside);
    EXPECT_EQ(marker<qvNode>(1), pNested);
    EXPECT_EQ((std::vector<std::string>{"B:load:level.tsb", "B*:attach:level_NetShapes.tsb"}), callLog());
    EXPECT_EQ(live, g_liveObjects) << "the fresh instance must be deleted";
    // The fresh copy carries id 1 too. A single delete, with the registered loader still serving
    // the next call, shows it was the copy that went.
    EXPECT_EQ(1, g_deletes[1]);

    // The registered loader is free again and serves the next call itself.
    callLog().clear();
    storage().attachScene("other.tsb");
    EXPECT_EQ((std::vector<std::string>{"B:attach:other.tsb"}), callLog());
}

TEST_F(qvSceneStorageTest, InUseFlagIsClearedWhenAnExceptionPasses)
{
    TestSceneLoader* pLoader = new TestSceneLoader("B", 1, [](TestSceneLoader&, const std::string& file) {
        if (file.find("bad") != std::string::npos)
            throw std::runtime_error("unreadable");
    });
    storage().addSceneLoader("tsb", pLoader);

    EXPECT_THROW(storage().loadScene("bad.tsb"), std::runtime_error);
    // Checked after each of load and attach, since each opens its own flag scope.
    EXPECT_FALSE(pLoader->isInUse());
    EXPECT_THROW(storage().attachScene("bad.tsb"), std::runtime_error);
    EXPECT_FALSE(pLoader->isInUse());

    callLog().clear();
    storage().loadScene("good.tsb");
    EXPECT_EQ((std::vector<std::string>{"B:load:good.tsb"}), callLog()) << "a stale flag would send this to a fresh instance";
}

TEST_F(qvSceneStorageTest, FreshInstanceIsDeletedWhenItsLoadThrows)
{
    storage().addSceneLoader("tsb", new TestSceneLoader("B", 1, [](TestSceneLoader& self, const std::string& file) {
        if (file == "outer.tsb")
        {
            // During the outer load the loader is busy, so this attach goes to a fresh copy whose
            // shared action throws for inner_bad.tsb. The exception is caught here, still inside
            // the outer call.
            EXPECT_THROW(qvSgSingletons::getSceneStorage().attachScene("inner_bad.tsb"), std::runtime_error);
            EXPECT_TRUE(self.isInUse()) << "the nested failure must not clear the outer flag";
        }
        else if (file == "inner_bad.tsb")
            throw std::runtime_error("unreadable");
    }));
    const int live = g_liveObjects;

    storage().loadScene("outer.tsb");
    EXPECT_EQ(live, g_liveObjects);
    // One delete for id 1 means the throwing copy was freed, while the registered loader lives on
    // until TearDown.
    EXPECT_EQ(1, g_deletes[1]);
}

TEST_F(qvSceneStorageTest, RegisteringAgainReplacesAndFreesTheOldObject)
{
    storage().addSceneLoader("tsb", new TestSceneLoader("old", 1));
    storage().addSceneSaver("tsb", new TestSceneSaver("oldSaver", 3));
    storage().addModelLoader("tmd", new TestModelLoader("oldModel", 5));
    // Three old objects are replaced by three new ones, so the live count must come back to this
    // value.
    const int live = g_liveObjects;

    // What a second start-up after a shut-down does.
    storage().addSceneLoader("TSB", new TestSceneLoader("new", 2));
    storage().addSceneSaver("TSB", new TestSceneSaver("newSaver", 4));
    storage().addModelLoader("TMD", new TestModelLoader("newModel", 6));

    EXPECT_EQ(live, g_liveObjects);
    EXPECT_EQ(1, g_deletes[1]);
    EXPECT_EQ(1, g_deletes[3]);
    EXPECT_EQ(1, g_deletes[5]);
    // The calls reach only the new objects, which were registered under upper-case keys yet are
    // found by lower-case endings.
    EXPECT_EQ(marker<qvSceneRoot>(2), storage().loadScene("x.tsb"));
    EXPECT_TRUE(storage().saveScene(marker<qvSceneRoot>(0), "x.tsb"));
    EXPECT_EQ(marker<qvModel>(6), storage().loadModel("x.tmd", noSkins()));
    EXPECT_EQ((std::vector<std::string>{"new:load:x.tsb", "newSaver:save:x.tsb", "newModel:create:x.tmd"}), callLog());
}

TEST_F(qvSceneStorageTest, RegisteringTheSameObjectAgainKeepsIt)
{
    TestSceneLoader* pLoader = new TestSceneLoader("B", 1);
    storage().addSceneLoader("tsb", pLoader);
    // Registering the same pointer again must not free it; g_deletes[1] staying 0 below checks
    // this.
    storage().addSceneLoader("tsb", pLoader);
    // One object under two endings is deleted only with its last key.
    storage().addSceneLoader("tsa", pLoader);
    storage().addSceneLoader("tsb", nullptr);
    EXPECT_EQ(0, g_deletes[1]);
    EXPECT_EQ(marker<qvSceneRoot>(1), storage().loadScene("x.tsa"));
    // Unregistering tsb removed only that key, and the object still serves tsa.
    EXPECT_EQ(nullptr, storage().loadScene("x.tsb"));
    storage().addSceneLoader("tsa", nullptr);
    EXPECT_EQ(1, g_deletes[1]);
}

TEST_F(qvSceneStorageTest, IsReadablePrefersSceneLoaderThenModelLoader)
{
    storage().addModelLoader("tmd", new TestModelLoader("M", 1));
    storage().addModelLoader("both", new TestModelLoader("Mboth", 2));
    storage().addSceneLoader("both", new TestSceneLoader("Sboth", 3));

    EXPECT_TRUE(storage().isReadable("ship.TMD"));
    // x.both has both kinds of loader, and the log shows only the scene loader was asked; x.none
    // asks nobody.
    EXPECT_TRUE(storage().isReadable("x.both"));
    EXPECT_FALSE(storage().isReadable("x.none"));
    EXPECT_EQ((std::vector<std::string>{"M:readable:ship.TMD", "Sboth:readable:x.both"}), callLog());
}

TEST_F(qvSceneStorageTest, LoadModelCallsTheFormAskedFor)
{
    storage().addModelLoader("TMD", new TestModelLoader("M", 1));
    qvModel* pModel = marker<qvModel>(7);

    EXPECT_EQ(marker<qvModel>(1), storage().loadModel("ship.tmd", noSkins()));
    // Passing a model pointer selects the fill overload and a name alone the create overload. An
    // unknown ending gives null or false without any call.
    EXPECT_TRUE(storage().loadModel(pModel, "ship.Tmd", noSkins()));
    EXPECT_EQ(nullptr, storage().loadModel("ship.md9", noSkins()));
    EXPECT_FALSE(storage().loadModel(pModel, "ship.md9", noSkins()));
    EXPECT_EQ((std::vector<std::string>{"M:create:ship.tmd", "M:fill:ship.Tmd"}), callLog());
}

TEST_F(qvSceneStorageTest, NestedSaveOfTheSameKindUsesFreshSaver)
{
    storage().addSceneSaver("tsv", new TestSceneSaver("V", 1, true));
    const int live = g_liveObjects;

    EXPECT_TRUE(storage().saveScene(marker<qvSceneRoot>(0), "dir.d/level.tsv"));
    // V is busy in the outer save, so the side file goes to the fresh copy V*.
    EXPECT_EQ((std::vector<std::string>{"V:save:dir.d/level.tsv", "V*:save:dir.d/level_Side.tsv"}), callLog());
    EXPECT_EQ(live, g_liveObjects);
}

// The fallback to the ASCII key replaces the saver registered under "qsa",
// so it runs in a child process and leaves this process's storage alone.
// The child is a fresh run of the test program: a plain fork of a process that
// already runs Mesa's threads is unsafe.
TEST(qvSceneStorageDeathTest, SaveFallsBackToAsciiSaver)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports its result as fixed text on stderr, because its exit code is always 0.
    // level1.zzz must fail while no QSA saver is present. level1.txt has no saver of its own and
    // must reach the one just registered under QSA. std::_Exit skips static destructors, so the
    // storage holding the test saver is never torn down.
    EXPECT_EXIT(
        {
            qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
            bool ok = true;
            storage.addSceneSaver("QSA", nullptr);
            ok = ok && !storage.saveScene(marker<qvSceneRoot>(0), "level1.zzz");
            storage.addSceneSaver("QSA", new TestSceneSaver("ascii", 1));
            ok = ok && storage.saveScene(marker<qvSceneRoot>(0), "level1.txt");
            ok = ok && callLog() == std::vector<std::string>{"ascii:save:level1.txt"};
            std::fprintf(stderr, ok ? "fallback ok\n" : "fallback failed\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "fallback ok");
}

namespace
{
// Prints slots 1 to 5 and the live count in the form the regular expression below matches.
void reportDeletes()
{
    std::fprintf(stderr, "deletes %d %d %d %d %d live %d\n", g_deletes[1], g_deletes[2], g_deletes[3], g_deletes[4],
                 g_deletes[5], g_liveObjects);
}
}

// Destroying the storage (at exit) deletes each registered object exactly
// once. A fresh process is needed: the storage must be created after the
// report is scheduled, so that the report runs after it is gone.
TEST(qvSceneStorageDeathTest, DestructionDeletesEachObjectOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expected output: ids 1, 2 and 3 once each; the saver shared by tsa and tsb (id 4) once; id 5
    // twice, for V when V2 replaces it and for V2 at exit; and nothing left live. std::exit runs
    // the static destructors and atexit handlers that std::_Exit would skip.
    EXPECT_EXIT(
        {
            for (int& n : g_deletes)
                n = 0;
            g_liveObjects = 0;
            std::atexit(reportDeletes);
            qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
            storage.addModelLoader("tmd", new TestModelLoader("M", 1));
            storage.addSceneLoader("tsa", new TestSceneLoader("A", 2));
            storage.addSceneLoader("tsb", new TestSceneLoader("B", 3));
            TestSceneSaver* pSaver = new TestSceneSaver("S", 4);
            storage.addSceneSaver("tsa", pSaver);
            storage.addSceneSaver("tsb", pSaver);
            storage.addSceneSaver("tsv", new TestSceneSaver("V", 5));
            storage.addSceneSaver("tsv", new TestSceneSaver("V2", 5));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "deletes 1 1 1 1 2 live 0");
}

// The scene loaders keep object factories, whose creators come from Loki's
// small-object allocator. The storage must go before that allocator at
// exit, whichever of the two was made first: here the storage is made first
// and the allocator only when a loader is registered.
TEST(qvSceneStorageDeathTest, ExitAfterRegisteringLoadersWithFactories)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern accepts any output, so the test only checks that the process exits with
    // code 0 and does not crash during exit-time destruction.
    EXPECT_EXIT(
        {
            qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
            storage.addSceneLoader("QSA", new qvQSALoader);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
