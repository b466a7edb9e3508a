#include "io/qvsavetransaction.h"

#include "entitynet/qvenemynode.h"
#include "entitynet/qventitynet.h"
#include "entitynet/qventitynetsaver.h"
#include "io/qvqsasaver.h"
#include "io/qvqsbtestsupport.h"
#include "io/qvsavetestsupport.h"
#include "io/qvsavetransactionfaults.h"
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
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qvSaveTest;
using qvSaveTransactionFaults::Step;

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

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The hidden files of a directory (not below it), by name.
std::vector<std::string> hiddenFiles(const std::string& directory)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string()[0] == '.')
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One step of a commit that fails: on the file whose name ends so, with the
// error.
struct Fault
{
    Step step;
    std::string file;
    int error;
};

// The faults, made while the scope lasts.
class FaultScope
{
public:
    explicit FaultScope(std::vector<Fault> faults)
    {
        qvSaveTransactionFaults::setHook([faults](Step step, const std::string& destination) {
            for (const Fault& fault : faults)
                if (fault.step == step && endsWith(destination, fault.file))
                    return fault.error;
            return 0;
        });
    }
    explicit FaultScope(qvSaveTransactionFaults::Hook hook) { qvSaveTransactionFaults::setHook(std::move(hook)); }
    ~FaultScope() { qvSaveTransactionFaults::setHook(nullptr); }
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;
};

// Sets or clears a file's immutable flag; false when the file system or the
// process may not.
bool setImmutable(const std::string& file, bool immutable)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done)
    {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// A file that no save may replace, for real, while the object lasts: made
// immutable, or covered by another file bind-mounted over it. Where the
// machine does not let the test, nothing happens and made() is false.
class Unreplaceable
{
public:
    enum Kind
    {
        IMMUTABLE,
        MOUNTED,
    };
    Unreplaceable(Kind kind, const std::string& file, const std::string& cover) : m_kind(kind), m_file(file)
    {
        m_bMade = kind == IMMUTABLE ? setImmutable(file, true)
                                     : ::mount(cover.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~Unreplaceable()
    {
        if (!m_bMade)
            return;
        if (m_kind == IMMUTABLE)
            setImmutable(m_file, false);
        else
            ::umount2(m_file.c_str(), MNT_DETACH);
    }
    bool made() const { return m_bMade; }
    Unreplaceable(const Unreplaceable&) = delete;
    Unreplaceable& operator=(const Unreplaceable&) = delete;

private:
    Kind m_kind;
    std::string m_file;
    bool m_bMade;
};

// A child process, killed and reaped when the object goes if it still runs.
class Child
{
public:
    explicit Child(pid_t pid) : m_pid(pid) {}
    ~Child() { kill(); }
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

private:
    pid_t m_pid;
};

// Reads the byte a child sends when it has come where the test wants it;
// false when the child ended first.
bool waitForSignal(int fd)
{
    char byte = 0;
    return ::read(fd, &byte, 1) == 1;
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

    // A scene saved into the subdirectory as level (its scene file, network
    // file and shape file), then changed in what each of the three holds.
    qvSceneRoot* savedThenChanged(const std::string& sub)
    {
        qvSceneRoot* pRoot = sceneWithNetwork(1);
        EXPECT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.file(sub + "/" + named("level"))));
        change(pRoot);
        return pRoot;
    }
    // Changes the scene, its network and its shapes: the next save writes
    // "another", "renamed" and "new body" into them.
    void change(qvSceneRoot* pRoot)
    {
        m_pEnemy->setName("renamed");
        m_pEnemy->getDrawItem()->setName("new body");
        pRoot->getWorldRoot()->addChild(squareShape("another"));
    }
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

// A file takes its place after the files it names: the shape file, then the
// network file, then the scene file, in both formats, whichever saver wrote
// which first.
TEST_P(qvSceneSaveTest, TheSceneFileTakesItsPlaceLast)
{
    std::vector<std::string> moved;
    const FaultScope record([&moved](Step step, const std::string& destination) {
        if (step == qvSaveTransactionFaults::MOVE)
            moved.push_back(fs::path(destination).filename().string());
        return 0;
    });
    const std::vector<std::string> order = {named("level_NetShapes"), "level_Network.script", named("level")};
    qvSceneRoot* pRoot = sceneWithNetwork(1);
    const std::string scene = m_dir.file("order/" + named("level"));
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, scene));
    EXPECT_EQ(order, moved);
    // Over the files it wrote, the same.
    moved.clear();
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, scene));
    EXPECT_EQ(order, moved);
}

// A file of the save that cannot take its place (a file that may not be
// replaced) fails the save after other files have moved: those get their old
// content back, the files new with the save go, nothing hidden is left, the
// scene keeps its names, and the host is told once what happened.
TEST_P(qvSceneSaveTest, AFileThatCannotTakeItsPlaceLeavesEveryFileAsItWas)
{
    const std::string scene = named("level");
    const std::string network = "level_Network.script";
    const std::string shapes = named("level_NetShapes");
    struct Case
    {
        const char* what;
        std::vector<Fault> faults;
        bool filesThere;    // the save replaces files, or makes new ones
        const char* reason; // what the message says of the failed file
        const char* state;  // and of the files
    };
    const Case cases[] = {
        {"the scene file, moved last", {{qvSaveTransactionFaults::MOVE, scene, EPERM}}, true,
         "Operation not permitted", "The files moved before it were put back; the files keep what they held."},
        {"the network file, moved in between", {{qvSaveTransactionFaults::MOVE, network, EBUSY}}, true,
         "Device or resource busy", "The files moved before it were put back; the files keep what they held."},
        {"the shape file, moved first", {{qvSaveTransactionFaults::MOVE, shapes, EROFS}}, true,
         "Read-only file system", "Nothing of this save was written; the files keep what they held."},
        {"the scene file, when the save makes every file anew", {{qvSaveTransactionFaults::MOVE, scene, EPERM}},
         false, "Operation not permitted", "The files moved before it were put back; the files keep what they held."},
        {"the scene file, with the old files copied aside where no link can be made",
         {{qvSaveTransactionFaults::KEEP_OLD, "", EPERM}, {qvSaveTransactionFaults::MOVE, scene, EPERM}}, true,
         "Operation not permitted", "The files moved before it were put back; the files keep what they held."},
        {"an old file that cannot be kept aside", {{qvSaveTransactionFaults::KEEP_OLD, network, EIO}},
         true, "its old content cannot be kept aside while the files move (Input/output error)",
         "Nothing of this save was written; the files keep what they held."},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string sub = "case" + std::to_string(number++);
        qvSceneRoot* pRoot = savedThenChanged(sub);
        if (!c.filesThere)
        {
            fs::remove_all(m_dir.path(sub));
            fs::create_directory(m_dir.path(sub));
        }
        const Names names = namesOf(pRoot);
        const std::map<std::string, std::string> before = filesOf(m_dir, sub);
        m_messages.clear();
        {
            const FaultScope faults(c.faults);
            EXPECT_FALSE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.path(sub + "/" + scene)));
        }
        EXPECT_EQ(before, filesOf(m_dir, sub));
        EXPECT_TRUE(names == namesOf(pRoot));
        ASSERT_EQ(1u, messages().size());
        const std::string& text = messages()[0].text;
        EXPECT_EQ(qvSGInterface::QV_MSG_ERROR, messages()[0].kind);
        const std::string failed = c.faults.back().file;
        EXPECT_NE(std::string::npos, text.find("Could not save " + m_dir.path(sub + "/" + failed) + ": ")) << text;
        EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
        EXPECT_TRUE(endsWith(text, c.state)) << text;
        EXPECT_EQ(std::string::npos, text.find('\n')) << text;
    }
}

// Files that may not be replaced, for real: an immutable file and a file
// with another mounted over it (busy). Each case that the machine does not
// allow is skipped, saying so.
TEST_P(qvSceneSaveTest, AnImmutableOrMountedFileFailsTheSaveAndEveryFileKeepsItsBytes)
{
    struct Case
    {
        const char* what;
        Unreplaceable::Kind kind;
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {"an immutable scene file", Unreplaceable::IMMUTABLE, named("level"), "Operation not permitted"},
        {"an immutable network file", Unreplaceable::IMMUTABLE, "level_Network.script", "Operation not permitted"},
        {"a scene file with another mounted over it", Unreplaceable::MOUNTED, named("level"),
         "Device or resource busy"},
    };
    int number = 0;
    int ran = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string sub = "case" + std::to_string(number++);
        qvSceneRoot* pRoot = savedThenChanged(sub);
        const Names names = namesOf(pRoot);
        const Unreplaceable blocked(c.kind, m_dir.path(sub + "/" + c.file), m_dir.write("cover" + sub, "cover"));
        if (!blocked.made())
        {
            std::printf("Skipped (the machine does not allow it here): %s\n", c.what);
            continue;
        }
        ++ran;
        const std::map<std::string, std::string> before = filesOf(m_dir, sub);
        m_messages.clear();
        EXPECT_FALSE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.path(sub + "/" + named("level"))));
        EXPECT_EQ(before, filesOf(m_dir, sub));
        EXPECT_TRUE(names == namesOf(pRoot));
        ASSERT_EQ(1u, messageCount(qvSGInterface::QV_MSG_ERROR));
        const std::string& text = messages()[0].text;
        EXPECT_NE(std::string::npos, text.find(m_dir.path(sub + "/" + c.file) + ": " + c.reason)) << text;
        EXPECT_TRUE(endsWith(text, "the files keep what they held.")) << text;
    }
    if (ran == 0)
        GTEST_SKIP() << "neither immutable files nor bind mounts are allowed here";
}

// When a file moved before the failure cannot get its old content back, the
// message says which, why, and where its old content is; a file new with the
// save that cannot be removed is named too. The old content kept aside goes
// with the next save that succeeds.
TEST_P(qvSceneSaveTest, AFileThatCannotBePutBackIsNamedWithWhereItsOldContentIs)
{
    const std::string network = "level_Network.script";
    qvSceneRoot* pRoot = savedThenChanged("back");
    const std::string oldNetwork = m_dir.read("back/" + network);
    const std::string oldScene = m_dir.read("back/" + named("level"));
    const std::string oldShapes = m_dir.read("back/" + named("level_NetShapes"));
    m_messages.clear();
    {
        const FaultScope faults({{qvSaveTransactionFaults::MOVE, named("level"), EPERM},
                                 {qvSaveTransactionFaults::PUT_BACK, network, EIO}});
        EXPECT_FALSE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.path("back/" + named("level"))));
    }
    EXPECT_EQ(oldScene, m_dir.read("back/" + named("level")));
    EXPECT_EQ(oldShapes, m_dir.read("back/" + named("level_NetShapes")));
    EXPECT_NE(std::string::npos, m_dir.read("back/" + network).find("renamed"));
    const std::vector<std::string> hidden = hiddenFiles(m_dir.path("back"));
    ASSERT_EQ(1u, hidden.size());
    EXPECT_EQ(0u, hidden[0].find("." + network + ".kept-" + std::to_string(getpid()) + "-")) << hidden[0];
    EXPECT_EQ(oldNetwork, m_dir.read("back/" + hidden[0]));
    ASSERT_EQ(1u, messages().size());
    EXPECT_EQ("Could not save " + m_dir.path("back/" + named("level")) + ": Operation not permitted. " +
                  m_dir.path("back/" + network) +
                  " could not be put back (Input/output error) and holds this save's content, its old content is in " +
                  m_dir.path("back/" + hidden[0]) + "; the other files keep what they held.",
              messages()[0].text);

    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.path("back/" + named("level"))));
    EXPECT_TRUE(hiddenFiles(m_dir.path("back")).empty());

    // Under a new name, the network file is new with the save.
    m_messages.clear();
    {
        const FaultScope faults({{qvSaveTransactionFaults::MOVE, named("fresh"), EPERM},
                                 {qvSaveTransactionFaults::REMOVE_NEW, "fresh_Network.script", EIO}});
        EXPECT_FALSE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.path("back/" + named("fresh"))));
    }
    EXPECT_FALSE(fs::exists(m_dir.path("back/" + named("fresh"))));
    EXPECT_FALSE(fs::exists(m_dir.path("back/" + named("fresh_NetShapes"))));
    EXPECT_TRUE(fs::exists(m_dir.path("back/fresh_Network.script")));
    EXPECT_TRUE(hiddenFiles(m_dir.path("back")).empty());
    ASSERT_EQ(1u, messages().size());
    EXPECT_EQ("Could not save " + m_dir.path("back/" + named("fresh")) + ": Operation not permitted. " +
                  m_dir.path("back/fresh_Network.script") +
                  " did not exist before this save and could not be removed (Input/output error); the other files "
                  "keep what they held.",
              messages()[0].text);
}

// A save killed between two moves leaves the old scene file, which names
// side files at least as new as itself; the next save of the scene removes
// what the killed one left (its temporaries and the old contents it kept
// aside) and writes the whole set.
TEST_P(qvSceneSaveTest, ASaveKilledBetweenTwoMovesLeavesTheOldSceneFile)
{
    struct Case
    {
        const char* what;
        std::string stopAt;         // the file about to move when the save is killed
        bool shapesNew, networkNew; // what has moved by then
    };
    const Case cases[] = {
        {"before the network file moves", "level_Network.script", true, false},
        {"before the scene file moves", named("level"), true, true},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string sub = "case" + std::to_string(number++);
        qvSceneRoot* pRoot = savedThenChanged(sub);
        const std::string scene = m_dir.path(sub + "/" + named("level"));
        const std::string oldScene = m_dir.read(sub + "/" + named("level"));
        int signal[2];
        ASSERT_EQ(0, pipe(signal));
        const pid_t pid = fork();
        ASSERT_NE(-1, pid);
        if (pid == 0)
        {
            const std::string stopAt = c.stopAt;
            const int out = signal[1];
            qvSaveTransactionFaults::setHook([stopAt, out](Step step, const std::string& destination) {
                if (step == qvSaveTransactionFaults::MOVE && endsWith(destination, stopAt))
                {
                    const char byte = 1;
                    if (::write(out, &byte, 1) == 1)
                        for (;;)
                            ::pause();
                }
                return 0;
            });
            qvSgSingletons::getSceneStorage().saveScene(pRoot, scene);
            _exit(0);
        }
        Child child(pid);
        close(signal[1]);
        const bool stopped = waitForSignal(signal[0]);
        close(signal[0]);
        ASSERT_TRUE(stopped);
        child.kill();

        EXPECT_EQ(oldScene, m_dir.read(sub + "/" + named("level")));
        EXPECT_EQ(c.shapesNew, m_dir.read(sub + "/" + named("level_NetShapes")).find("new body") != std::string::npos);
        EXPECT_EQ(c.networkNew, m_dir.read(sub + "/level_Network.script").find("renamed") != std::string::npos);
        EXPECT_FALSE(hiddenFiles(m_dir.path(sub)).empty());

        ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, scene));
        EXPECT_TRUE(hiddenFiles(m_dir.path(sub)).empty());
        EXPECT_NE(std::string::npos, m_dir.read(sub + "/" + named("level")).find("another"));
        EXPECT_NE(std::string::npos, m_dir.read(sub + "/level_Network.script").find("renamed"));
        EXPECT_EQ(3u, filesOf(m_dir, sub).size());
    }
}

// A save of a file removes the temporaries that killed saves of it left,
// whatever process number their names carry (a number a running process has
// taken since included), and nothing else: not a temporary a running save
// of another process is writing, not the files of other destinations, not
// names that only look like ours.
TEST_F(qvSaveTransactionTest, ASaveRemovesTheTemporariesOfKilledSavesOfItsFile)
{
    const std::string a = m_dir.write("tmp/a.txt", "old a");
    // A process that has ended, and one that runs (this one).
    const pid_t ended = fork();
    ASSERT_NE(-1, ended);
    if (ended == 0)
        _exit(0);
    int status = 0;
    ASSERT_EQ(ended, waitpid(ended, &status, 0));
    const std::vector<std::string> leftovers = {
        ".a.txt.save-" + std::to_string(ended) + "-Ab3xYz",
        ".a.txt.save-" + std::to_string(getpid()) + "-Qq0000",
    };
    const std::vector<std::string> others = {
        ".a.txt.AbCdEf",          // no mark
        ".a.txt.save-12-AbCdE",   // five letters
        ".a.txt.save--AbCdEf",    // no process
        ".b.txt.save-12-AbCdEf",  // another file's
        "a.txt.save-12-AbCdEf",   // not hidden
        ".a.txt.save-12-AbCdEf.x" // longer
    };
    for (const std::string& name : leftovers)
        m_dir.write("tmp/" + name, "half a save");
    for (const std::string& name : others)
        m_dir.write("tmp/" + name, "someone else's");

    // Another process writing a save of the same file, held midway.
    int started[2];
    int release[2];
    ASSERT_EQ(0, pipe(started));
    ASSERT_EQ(0, pipe(release));
    const pid_t pid = fork();
    ASSERT_NE(-1, pid);
    if (pid == 0)
    {
        qvSaveTransaction transaction;
        transaction.writeFile(a, [&](std::FILE* f) {
            const char byte = 1;
            char answer = 0;
            return writeText(f, "running") && std::fflush(f) == 0 && ::write(started[1], &byte, 1) == 1 &&
                   ::read(release[0], &answer, 1) == 1;
        });
        _exit(transaction.commit() ? 0 : 1);
    }
    Child writer(pid);
    // Only the child writes and reads these ends: a child that ends early
    // ends the wait.
    close(started[1]);
    close(release[0]);
    ASSERT_TRUE(waitForSignal(started[0]));
    const std::string running = ".a.txt.save-" + std::to_string(pid) + "-";

    {
        qvSaveTransaction transaction;
        EXPECT_TRUE(transaction.writeFile(a, [](std::FILE* f) { return writeText(f, "new a"); }));
        EXPECT_TRUE(transaction.commit());
    }
    EXPECT_EQ("new a", m_dir.read("tmp/a.txt"));
    std::vector<std::string> expected;
    for (const std::string& name : others)
        if (name[0] == '.')
            expected.push_back(name);
    std::vector<std::string> hidden = hiddenFiles(m_dir.path("tmp"));
    ASSERT_EQ(expected.size() + 1, hidden.size());
    const auto found = std::find_if(hidden.begin(), hidden.end(),
                                    [&](const std::string& name) { return name.rfind(running, 0) == 0; });
    ASSERT_NE(hidden.end(), found) << "the running save's temporary is gone";
    EXPECT_EQ("running", m_dir.read("tmp/" + *found));
    hidden.erase(found);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, hidden);

    // Killed, its temporary goes with the next save.
    writer.kill();
    {
        qvSaveTransaction transaction;
        EXPECT_TRUE(transaction.writeFile(a, [](std::FILE* f) { return writeText(f, "newer a"); }));
        EXPECT_TRUE(transaction.commit());
    }
    EXPECT_EQ(expected, hiddenFiles(m_dir.path("tmp")));
    for (const std::string& name : others)
        EXPECT_EQ("someone else's", m_dir.read("tmp/" + name)) << name;
    close(started[0]);
    close(release[1]);
}

// A save through a symbolic link writes the file at the end of the chain
// (links relative to their own directory, a dangling link making the file it
// names), beside which it makes its temporary; the links stay links. A chain
// that loops fails the save and changes nothing.
TEST_P(qvSceneSaveTest, ASaveThroughASymbolicLinkWritesTheFileItNames)
{
    const std::string real = m_dir.path("real/" + named("level"));
    fs::create_directories(m_dir.path("real"));
    fs::create_directories(m_dir.path("links"));
    // links/level -> chain -> ../real/level, which is not there yet.
    fs::create_symlink(named("chain"), m_dir.path("links/" + named("level")));
    fs::create_symlink("../real/" + named("level"), m_dir.path("links/" + named("chain")));
    const std::string link = m_dir.path("links/" + named("level"));

    qvSceneRoot* pRoot = sceneWithNetwork(1);
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, link));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(m_dir.path("links/" + named("chain"))));
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(real)));
    EXPECT_EQ(std::string::npos, m_dir.read("real/" + named("level")).find("another"));

    change(pRoot);
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, link));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(std::string::npos, m_dir.read("real/" + named("level")).find("another"));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(real).permissions());
    // The side files are named after the name the scene was saved under.
    EXPECT_NE(std::string::npos, m_dir.read("links/level_Network.script").find("renamed"));
    EXPECT_TRUE(hiddenFiles(m_dir.path("links")).empty());
    EXPECT_TRUE(hiddenFiles(m_dir.path("real")).empty());
    EXPECT_TRUE(messages().empty());

    fs::create_directories(m_dir.path("loop"));
    fs::create_symlink(named("loop2"), m_dir.path("loop/" + named("loop")));
    fs::create_symlink(named("loop"), m_dir.path("loop/" + named("loop2")));
    EXPECT_FALSE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.path("loop/" + named("loop"))));
    // The two links and nothing else.
    EXPECT_EQ(2, std::distance(fs::directory_iterator(m_dir.path("loop")), fs::directory_iterator()));
    EXPECT_EQ(named("loop2"), fs::read_symlink(m_dir.path("loop/" + named("loop"))).string());
    ASSERT_EQ(1u, messageCount(qvSGInterface::QV_MSG_ERROR));
    EXPECT_NE(std::string::npos, messages()[0].text.find(named("loop") + ": Too many levels of symbolic links"))
        << messages()[0].text;
}

// A file that a save replaces keeps its permission bits, and its owner and
// group where the process may set them (root may); a file the save makes
// anew gets what a file made in place would.
TEST_P(qvSceneSaveTest, AReplacedFileKeepsItsPermissionsOwnerAndGroup)
{
    struct Kept
    {
        std::string file;
        fs::perms perms;
        uid_t owner;
        gid_t group;
    };
    const bool root = geteuid() == 0;
    const std::vector<Kept> kept = {
        {named("level"), fs::perms::owner_read | fs::perms::owner_write, root ? 65534u : geteuid(),
         root ? 65534u : getegid()},
        {"level_Network.script", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, geteuid(),
         root ? 65534u : getegid()},
        {named("level_NetShapes"), fs::perms::owner_all | fs::perms::others_read, geteuid(), getegid()},
    };
    qvSceneRoot* pRoot = savedThenChanged("perms");
    for (const Kept& k : kept)
    {
        const std::string file = m_dir.path("perms/" + k.file);
        ASSERT_EQ(0, chown(file.c_str(), k.owner, k.group)) << k.file;
        fs::permissions(file, k.perms);
    }
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.path("perms/" + named("level"))));
    EXPECT_NE(std::string::npos, m_dir.read("perms/" + named("level")).find("another"));
    for (const Kept& k : kept)
    {
        SCOPED_TRACE(k.file);
        struct stat info;
        ASSERT_EQ(0, stat(m_dir.path("perms/" + k.file).c_str(), &info));
        EXPECT_EQ(k.perms, fs::status(m_dir.path("perms/" + k.file)).permissions());
        EXPECT_EQ(k.owner, info.st_uid);
        EXPECT_EQ(k.group, info.st_gid);
    }

    const mode_t mask = umask(022);
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.path("perms/" + named("anew"))));
    umask(mask);
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
              fs::status(m_dir.path("perms/" + named("anew"))).permissions());
}
