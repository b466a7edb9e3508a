#include "io/qvsavetransaction.h"

#include "entitynet/qvenemynode.h"
#include "entitynet/qventitynet.h"
#include "entitynet/qventitynetsaver.h"
#include "io/qvqsasaver.h"
#include "io/qvqsbtestsupport.h"
#include "io/qvsavetestsupport.h"
#include "io/qvscenestorage.h"
#include "scene/qvcustomshape.h"
#include "scene/qvgroup.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvtriangles.h"
#include "scene/qvvertexcontainer.h"
#include "support/qvtempdir.h"
#include "support/qvtestsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qvSaveTest;

namespace
{
bool writeText(std::FILE* pFile, const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), pFile) == text.size();
}

// The files of a directory (and below it) with their bytes.
std::map<std::string, std::string> filesOf(const qvTempDir& dir, const std::string& relative)
{
    std::map<std::string, std::string> files;
    const fs::path root = dir.path(relative);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = dir.read(relative + "/" +
                                                                        fs::relative(entry.path(), root).string());
    return files;
}

class qvSaveTransactionTest : public qvSaveTestFixture
{
protected:
    // A scene with an enemy whose body is a square, and a floor of n
    // squares in the world.
    qvSceneRoot* sceneWithNetwork(unsigned n)
    {
        qvSceneRoot* pRoot = newScene();
        pRoot->init();
        qvGroup* pWorld = new qvGroup;
        for (unsigned i = 0; i < n; ++i)
            pWorld->addChild(squareShape("floor " + std::to_string(i)));
        pRoot->setWorldRoot(pWorld);
        m_pEnemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
        m_pEnemy->setName("orc");
        m_pEnemy->setDrawItem(squareShape("body"));
        pRoot->getEntityNet().addEntity(m_pEnemy);
        return pRoot;
    }

    // The names a save must leave alone when it fails.
    struct Names
    {
        std::string scene, network, shapes;
        bool operator==(const Names& o) const
        {
            return scene == o.scene && network == o.network && shapes == o.shapes;
        }
    };
    static Names namesOf(qvSceneRoot* pRoot)
    {
        return {pRoot->getFileName(), pRoot->getEntityNet().getNetFileName(),
                pRoot->getEntityNet().getShapeFileName()};
    }

    qvTempDir m_dir{"qvsavetx"};
    qvEnemyNode* m_pEnemy = nullptr;
};

// A scene format whose saves the transaction holds together: its ending,
// and how two saves of one scene are made to read alike.
struct SceneFormat
{
    const char* ending;
    std::string (*numberIdentifiers)(const std::string&);
};

// The scene saves, in each format.
class qvSceneSaveTest : public qvSaveTransactionTest, public ::testing::WithParamInterface<SceneFormat>
{
protected:
    // The name of a file of the format.
    static std::string named(const std::string& stem) { return stem + "." + GetParam().ending; }
};
}

INSTANTIATE_TEST_SUITE_P(Formats, qvSceneSaveTest,
                         ::testing::Values(SceneFormat{"qsa", numberIdentifiers},
                                           SceneFormat{"qsb", qvQSBTest::renumberIdentifiers}),
                         [](const ::testing::TestParamInfo<SceneFormat>& info) { return std::string(info.param.ending); });

// Files take their places only when the outermost transaction commits; a
// joined transaction's files go with it.
TEST_F(qvSaveTransactionTest, FilesTakeTheirPlacesTogetherAtTheOutermostCommit)
{
    const std::string a = m_dir.write("a.txt", "old a");
    const std::string b = m_dir.path("b.txt");
    {
        qvSaveTransaction outer;
        EXPECT_TRUE(outer.writeFile(a, [](std::FILE* f) { return writeText(f, "new a"); }));
        {
            qvSaveTransaction inner;
            EXPECT_TRUE(inner.writeFile(b, [](std::FILE* f) { return writeText(f, "new b"); }));
            EXPECT_TRUE(inner.commit());
        }
        // Nothing has moved yet: the old file stands, the new one is not there.
        EXPECT_EQ("old a", m_dir.read("a.txt"));
        EXPECT_FALSE(fs::exists(b));
        EXPECT_TRUE(outer.commit());
    }
    EXPECT_EQ("new a", m_dir.read("a.txt"));
    EXPECT_EQ("new b", m_dir.read("b.txt"));
    // Only the two files: no temporary is left.
    EXPECT_EQ(2u, filesOf(m_dir, ".").size());
    EXPECT_TRUE(messages().empty());
}

// Any failure leaves every destination as it was and every temporary gone,
// and tells the host once, naming the file and the reason.
TEST_F(qvSaveTransactionTest, AFailureLeavesEveryFileAsItWas)
{
    struct Case
    {
        const char* what;
        std::function<void(qvSaveTransaction&, const std::string& a, const std::string& b)> run;
        const char* named; // the file the message names
        const char* reason;
    };
    const Case cases[] = {
        {"a writer that answers false",
         [](qvSaveTransaction& t, const std::string& a, const std::string& b) {
             t.writeFile(a, [](std::FILE* f) { return writeText(f, "new a"); });
             t.writeFile(b, [](std::FILE*) { return false; });
         },
         "b.txt", "could not be written"},
        {"a writer that throws",
         [](qvSaveTransaction& t, const std::string& a, const std::string& b) {
             t.writeFile(a, [](std::FILE* f) { return writeText(f, "new a"); });
             t.writeFile(b, [](std::FILE*) -> bool { throw std::runtime_error("no document"); });
         },
         "b.txt", "no document"},
        {"a joined save that fails",
         [](qvSaveTransaction& t, const std::string& a, const std::string& b) {
             t.writeFile(a, [](std::FILE* f) { return writeText(f, "new a"); });
             qvSaveTransaction inner;
             inner.fail(b, "the shapes could not be saved");
             EXPECT_FALSE(inner.commit());
         },
         "b.txt", "the shapes could not be saved"},
        {"a destination whose directory is not there",
         [](qvSaveTransaction& t, const std::string& a, const std::string&) {
             t.writeFile(a, [](std::FILE* f) { return writeText(f, "new a"); });
             t.writeFile(fs::path(a).parent_path().string() + "/no/such/dir/c.txt",
                         [](std::FILE* f) { return writeText(f, "c"); });
         },
         "no/such/dir/c.txt", "No such file or directory"},
        {"a directory in the place of a destination",
         [](qvSaveTransaction& t, const std::string& a, const std::string& b) {
             t.writeFile(a, [](std::FILE* f) { return writeText(f, "new a"); });
             fs::remove(b);
             fs::create_directory(b);
             t.writeFile(b, [](std::FILE* f) { return writeText(f, "new b"); });
         },
         "b.txt", "Is a directory"},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        const std::string sub = "case" + std::to_string(number++);
        const std::string a = m_dir.write(sub + "/a.txt", "old a");
        const std::string b = m_dir.write(sub + "/b.txt", "old b");
        const std::map<std::string, std::string> before = filesOf(m_dir, sub);
        {
            qvSaveTransaction transaction;
            c.run(transaction, a, b);
            EXPECT_FALSE(transaction.commit());
            EXPECT_TRUE(transaction.failed());
        }
        std::map<std::string, std::string> after = filesOf(m_dir, sub);
        if (fs::is_directory(b))
            after["b.txt"] = "old b"; // the directory the case put there
        EXPECT_EQ(before, after);
        ASSERT_EQ(1u, messages().size());
        EXPECT_EQ(qvSGInterface::QV_MSG_ERROR, messages()[0].kind);
        EXPECT_NE(std::string::npos, messages()[0].text.find(c.named)) << messages()[0].text;
        EXPECT_NE(std::string::npos, messages()[0].text.find(c.reason)) << messages()[0].text;
    }
}

// A transaction that goes without a commit (an exception on the way)
// leaves nothing behind.
TEST_F(qvSaveTransactionTest, AnUncommittedTransactionIsDiscarded)
{
    const std::string a = m_dir.write("a.txt", "old a");
    {
        qvSaveTransaction transaction;
        EXPECT_TRUE(transaction.writeFile(a, [](std::FILE* f) { return writeText(f, "new a"); }));
    }
    EXPECT_EQ("old a", m_dir.read("a.txt"));
    EXPECT_EQ(1u, filesOf(m_dir, ".").size());
    // The next save on the thread starts a transaction of its own.
    qvSaveTransaction next;
    EXPECT_TRUE(next.writeFile(a, [](std::FILE* f) { return writeText(f, "newer a"); }));
    EXPECT_TRUE(next.commit());
    EXPECT_EQ("newer a", m_dir.read("a.txt"));
}

// A scene saved over its own files, with one fault in the way: the save
// answers false, the host is told (kind 14) which file failed and why, every
// old file keeps its bytes, no temporary is left, and the scene and its
// network keep their names.
TEST_P(qvSceneSaveTest, AFailedSceneSaveKeepsEveryOldFile)
{
    struct Case
    {
        const char* what;
        std::string blocked; // the file whose place a directory takes
        const char* reason;
    };
    const Case cases[] = {
        {"the scene file's place is a directory", named("level"), "Is a directory"},
        {"the network file's place is a directory", "level_Network.script", "Is a directory"},
        {"the shape file's place is a directory", named("level_NetShapes"), "Is a directory"},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string sub = "case" + std::to_string(number++);
        qvSceneRoot* pRoot = sceneWithNetwork(2);
        const std::string scene = m_dir.file(sub + "/" + named("level"));
        ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, scene));
        const Names names = namesOf(pRoot);
        fs::remove(m_dir.path(sub + "/" + c.blocked));
        fs::create_directory(m_dir.path(sub + "/" + c.blocked));
        const std::map<std::string, std::string> before = filesOf(m_dir, sub);

        // What the save would write differs from what is there.
        m_pEnemy->setName("renamed");
        pRoot->getWorldRoot()->addChild(squareShape("another"));
        m_messages.clear();
        EXPECT_FALSE(qvSgSingletons::getSceneStorage().saveScene(pRoot, scene));
        EXPECT_EQ(before, filesOf(m_dir, sub));
        EXPECT_TRUE(names == namesOf(pRoot));
        ASSERT_EQ(1u, messageCount(qvSGInterface::QV_MSG_ERROR));
        const std::string& text = messages().back().text;
        EXPECT_NE(std::string::npos, text.find(c.blocked)) << text;
        EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
    }
}

// Under a file-size limit (a full disk fails the same way) the save fails
// in a child process with the system's reason, and the old files stand.
TEST_P(qvSceneSaveTest, AFileSizeLimitFailsTheSaveAndKeepsTheOldFiles)
{
    qvSceneRoot* pRoot = sceneWithNetwork(1);
    const std::string scene = m_dir.file("limit/" + named("level"));
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, scene));
    const std::map<std::string, std::string> before = filesOf(m_dir, "limit");
    const Names names = namesOf(pRoot);
    size_t largest = 0;
    for (const auto& file : before)
        largest = std::max(largest, file.second.size());
    for (int i = 0; i < 200; ++i)
        pRoot->getWorldRoot()->addChild(squareShape("more " + std::to_string(i)));

    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = largest + 1;
        setrlimit(RLIMIT_FSIZE, &limit);
        m_messages.clear();
        const bool saved = qvSgSingletons::getSceneStorage().saveScene(pRoot, scene);
        const bool told = messageCount(qvSGInterface::QV_MSG_ERROR) == 1 &&
                          messages()[0].text.find("File too large") != std::string::npos &&
                          messages()[0].text.find(named("level")) != std::string::npos;
        const bool named = names == namesOf(pRoot);
        _exit(saved ? 1 : !told ? 2 : !named ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: saved, 2: not told why, 3: names changed";
    EXPECT_EQ(before, filesOf(m_dir, "limit"));
}

// A save killed at any moment leaves the scene file either as it was or
// whole and new, never in part.
TEST_P(qvSceneSaveTest, ASaveKilledMidwayLeavesTheOldOrTheWholeNewFile)
{
    qvSceneRoot* pRoot = sceneWithNetwork(1);
    const std::string scene = m_dir.file("killed/" + named("level"));
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, scene));
    const std::string old = m_dir.read("killed/" + named("level"));
    // About 3 MB of scene (1 MB of a binary one): long enough to be caught
    // writing.
    for (int i = 0; i < 6000; ++i)
        pRoot->getWorldRoot()->addChild(squareShape("more " + std::to_string(i)));
    const std::string reference = m_dir.file("reference/" + named("level"));
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, reference));
    const std::string whole = GetParam().numberIdentifiers(m_dir.read("reference/" + named("level")));

    for (int delayMs : {0, 2, 10, 40, 160})
    {
        SCOPED_TRACE(delayMs);
        const pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0)
        {
            qvSgSingletons::getSceneStorage().saveScene(pRoot, scene);
            _exit(0);
        }
        usleep(useconds_t(delayMs) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        const std::string now = m_dir.read("killed/" + named("level"));
        EXPECT_TRUE(now == old || GetParam().numberIdentifiers(now) == whole)
            << "a scene file of " << now.size() << " bytes";
    }
}

// A save under a new name that fails leaves the scene and its network under
// the names they had: saved again under its own name, the scene writes its
// own network file with what the network holds now.
TEST_P(qvSceneSaveTest, AFailedSaveUnderANewNameKeepsTheOldNames)
{
    qvSceneRoot* pRoot = sceneWithNetwork(1);
    const std::string first = m_dir.file("names/" + named("first"));
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, first));
    const Names names = namesOf(pRoot);
    EXPECT_EQ(m_dir.path("names/first_Network.script"), names.network);

    fs::create_directories(m_dir.path("names/second_Network.script"));
    EXPECT_FALSE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.path("names/" + named("second"))));
    EXPECT_TRUE(names == namesOf(pRoot));
    EXPECT_FALSE(fs::exists(m_dir.path("names/" + named("second"))));
    EXPECT_FALSE(fs::exists(m_dir.path("names/" + named("second_NetShapes"))));

    m_pEnemy->setName("after the failure");
    EXPECT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, first));
    EXPECT_TRUE(names == namesOf(pRoot));
    EXPECT_NE(std::string::npos, m_dir.read("names/first_Network.script").find("after the failure"));
    EXPECT_NE(std::string::npos, m_dir.read("names/" + named("first")).find("first_Network.script"));
}

// The network saver on its own follows the same rule: its network file and
// its shape file take their places together.
TEST_F(qvSaveTransactionTest, TheNetworkSaverWritesBothFilesOrNeither)
{
    qvSceneRoot* pRoot = sceneWithNetwork(0);
    qvEntityNet& net = pRoot->getEntityNet();
    const std::string file = m_dir.file("net/alone.script");
    net.setShapeFileName(m_dir.path("net/alone_shapes.qsa"));
    fs::create_directories(m_dir.path("net/alone_shapes.qsa"));
    EXPECT_FALSE(qvEntityNetSaver().save(net, file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ("", net.getNetFileName());
    EXPECT_EQ(1u, messageCount(qvSGInterface::QV_MSG_ERROR));

    fs::remove(m_dir.path("net/alone_shapes.qsa"));
    EXPECT_TRUE(qvEntityNetSaver().save(net, file));
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(fs::is_regular_file(m_dir.path("net/alone_shapes.qsa")));
}

// A directory the process may not write into: no temporary file can be made
// there, so the save fails and tells why, even where the old files
// themselves are writable (writing into them in place would have worked).
TEST_F(qvSaveTransactionTest, ADirectoryThatTakesNoNewFileFailsTheSave)
{
    qvSceneRoot* pRoot = sceneWithNetwork(1);
    const std::string scene = m_dir.file("closed/level.qsa");
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, scene));
    const std::map<std::string, std::string> before = filesOf(m_dir, "closed");
    for (const auto& file : before)
        fs::permissions(m_dir.path("closed/" + file.first), fs::perms::all, fs::perm_options::add);
    m_pEnemy->setName("renamed");
    // Others may reach the files but not make new ones beside them.
    const fs::perms closed = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(m_dir.root(), closed);
    fs::permissions(m_dir.path("closed"), closed);
    const bool root = geteuid() == 0;
    if (!root)
        fs::permissions(m_dir.path("closed"), fs::perms::owner_write, fs::perm_options::remove);

    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0)
    {
        try
        {
            // Root makes files anywhere: the child saves as nobody.
            if (root && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(4);
            m_messages.clear();
            const bool saved = qvSgSingletons::getSceneStorage().saveScene(pRoot, scene);
            const bool told = messageCount(qvSGInterface::QV_MSG_ERROR) == 1 &&
                              messages()[0].text.find("Permission denied") != std::string::npos;
            _exit(saved ? 1 : !told ? 2 : 0);
        }
        catch (...)
        {
            _exit(5);
        }
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    fs::permissions(m_dir.path("closed"), fs::perms::owner_all, fs::perm_options::add);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: saved, 2: not told why, 4: could not give up root, 5: threw";
    EXPECT_EQ(before, filesOf(m_dir, "closed"));
}
