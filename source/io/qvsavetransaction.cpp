#include "io/qvsavetransaction.h"

#include "io/qvsavetransactionfaults.h"
#include "scene/qvhostmessage.h"
#include "scene/qvsginterface.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <set>

namespace
{
// The transaction that the saves running on this thread join, and how many
// transactions are open on the thread (the depth of the next one).
thread_local qvSaveTransaction* t_pActive = nullptr;
thread_local int t_nOpen = 0;

const char kTitle[] = "Save";
const char kNothingMoved[] = "Nothing of this save was written; the files keep what they held.";
// The marks of a save's hidden files: a new content being written, an old
// content kept aside while the files move.
const char kWritingMark[] = "save";
const char kKeptMark[] = "kept";
// The random part of a hidden file's name, as mkstemp makes it.
const char kRandomLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const size_t kRandomLength = 6;
// Links followed from a destination before giving up, as the system does.
const int kMaxLinks = 40;

using qvSaveTransactionFaults::Step;

qvSaveTransactionFaults::Hook& faultHook()
{
    static qvSaveTransactionFaults::Hook hook;
    return hook;
}

// The error a test wants the step to fail with, or 0.
int injectedFault(Step step, const std::string& destination)
{
    const qvSaveTransactionFaults::Hook& hook = faultHook();
    return hook ? hook(step, destination) : 0;
}

std::string directoryOf(const std::string& file)
{
    const std::string::size_type slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// The path of the file of that name in file's directory.
std::string beside(const std::string& file, const std::string& name)
{
    const std::string::size_type slash = file.rfind('/');
    return slash == std::string::npos ? name : file.substr(0, slash + 1) + name;
}

std::string systemReason(int error)
{
    return error != 0 ? std::strerror(error) : "the file could not be written";
}

// The start of the names of the target's hidden files of the mark:
// ".level.qsb.save-".
std::string hiddenPrefix(const std::string& target, const char* mark)
{
    const std::string::size_type slash = target.rfind('/');
    return "." + target.substr(slash == std::string::npos ? 0 : slash + 1) + "." + mark + "-";
}

// The prefix followed by this process's number and a dash.
std::string ownHiddenStart(const std::string& target, const char* mark)
{
    return beside(target, hiddenPrefix(target, mark) + std::to_string(::getpid()) + "-");
}

// Whether the name is the prefix, a process number, a dash and the random
// letters: one of ours, and nothing a person named.
bool isHiddenName(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    size_t at = prefix.size();
    while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])))
        ++at;
    if (at == prefix.size() || at == name.size() || name[at] != '-' || name.size() - at - 1 != kRandomLength)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(at + 1), name.end(),
                       [](char c) { return std::strchr(kRandomLetters, c) != nullptr && c != '\0'; });
}

std::string randomLetters()
{
    // Fresh from the system each time, so that a forked process does not
    // repeat its parent's names; without it, the time and a count (a name
    // already taken only makes the caller try another).
    unsigned char bytes[kRandomLength];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes))
    {
        static std::atomic<uint64_t> s_count{0};
        uint64_t mixed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (static_cast<uint64_t>(::getpid()) << 40) ^ (s_count++ * 0x9E3779B97F4A7C15ull);
        for (unsigned char& byte : bytes)
        {
            byte = static_cast<unsigned char>(mixed);
            mixed = mixed >> 8 | mixed << 56;
        }
    }
    std::string letters(kRandomLength, 'X');
    for (size_t i = 0; i < kRandomLength; ++i)
        letters[i] = kRandomLetters[bytes[i] % (sizeof kRandomLetters - 1)];
    return letters;
}

// Whether the name still names the open file.
bool namesFile(const std::string& name, int fd)
{
    struct stat named;
    struct stat open;
    return ::lstat(name.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

// Takes the lock that marks a hidden file as a running save's, and answers
// whether the name still is that file: a save cleaning up may have found it
// unlocked, just made, and removed it. Only a save cleaning up holds the
// lock of a file so new, for as long as it takes to remove it; but an old
// content linked aside is the old destination, on which another program may
// hold a lock of its own, and the save then goes on without one.
bool lockHidden(int fd, const std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
            break;
        ::usleep(1000);
    }
    return namesFile(name, fd);
}

// Makes a new hidden file of the mark beside the target, open for writing
// and locked; -1, with errno set, when it cannot.
int makeHidden(const std::string& target, const char* mark, std::string& name)
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        name = ownHiddenStart(target, mark) + "XXXXXX";
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (lockHidden(fd, name))
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// Removes the hidden files of the mark that saves of the target left and no
// running save holds (the lock is free once its process has ended, whatever
// number a later process takes). A file whose lock cannot be tried (another
// user's, or on a file system without locks) stays.
void removeLeftovers(const std::string& target, const char* mark)
{
    const std::string prefix = hiddenPrefix(target, mark);
    DIR* pDirectory = ::opendir(directoryOf(target).c_str());
    if (!pDirectory)
        return;
    std::vector<std::string> names;
    while (const dirent* pEntry = ::readdir(pDirectory))
        if (isHiddenName(pEntry->d_name, prefix))
            names.push_back(beside(target, pEntry->d_name));
    ::closedir(pDirectory);
    for (const std::string& name : names)
    {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info;
        // Removed while locked, so that a save making the same name just now
        // finds it gone.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            namesFile(name, fd))
            ::unlink(name.c_str());
        ::close(fd);
    }
}

// The file a save of the destination replaces: the end of the chain of
// symbolic links that starts there (for a dangling link, the file it names);
// 0 or the error.
int followLinks(const std::string& destination, std::string& target)
{
    target = destination;
    for (int links = 0;; ++links)
    {
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return 0;
        if (links == kMaxLinks)
            return ELOOP;
        std::string named(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), &named[0], named.size());
        if (length < 0)
            return errno;
        named.resize(static_cast<size_t>(length));
        // A relative link names a file from the link's own directory.
        target = !named.empty() && named[0] == '/' ? named : beside(target, named);
    }
}

// Gives a new file the permission bits of the file it replaces and, where
// the process may set them, its owner and group; a file with nothing to
// replace gets what a file made in place would get.
void takeOverAttributes(int fd, const std::string& target)
{
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    {
        // Only what differs is changed: each change is one more piece of
        // the file's metadata for the flush to write.
        struct stat own;
        const bool known = ::fstat(fd, &own) == 0;
        // Before the bits: a change of owner clears the set-id bits.
        if ((!known || own.st_uid != old.st_uid || own.st_gid != old.st_gid) &&
            ::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
        {
            // The file becomes the process's own, in its own group.
        }
        ::fchmod(fd, old.st_mode & 07777);
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

// Whether a hard link failed because the file system (or its protection of
// other users' files) allows none here, so that a copy must do.
bool noLinkHere(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == EXDEV || error == ENOSYS;
}

// Copies the content of the file into the open one; 0 or the error.
int copyInto(const std::string& file, int to)
{
    const int from = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return errno;
    std::vector<char> buffer(1 << 16);
    int error = 0;
    while (error == 0)
    {
        const ssize_t length = ::read(from, buffer.data(), buffer.size());
        if (length == 0)
            break;
        if (length < 0)
        {
            error = errno == EINTR ? 0 : errno;
            continue;
        }
        for (ssize_t done = 0; done < length && error == 0;)
        {
            const ssize_t written = ::write(to, buffer.data() + done, static_cast<size_t>(length - done));
            if (written < 0)
                error = errno == EINTR ? 0 : errno;
            else
                done += written;
        }
    }
    ::close(from);
    return error;
}

// Keeps the target's old content under a hidden name beside it, locked as
// the save's own: a second link to it, or a copy where no link can be made.
// 0 or the error.
int keepAside(const std::string& destination, const std::string& target, std::string& kept, int& lock)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        kept = ownHiddenStart(target, kKeptMark) + randomLetters();
        int error = injectedFault(qvSaveTransactionFaults::KEEP_OLD, destination);
        if (error == 0 && ::link(target.c_str(), kept.c_str()) != 0)
            error = errno;
        if (error != 0)
        {
            if (error == EEXIST)
                continue;
            if (!noLinkHere(error))
                return error;
            lock = makeHidden(target, kKeptMark, kept);
            const int copied = lock < 0 ? errno : copyInto(target, lock);
            if (copied != 0)
            {
                if (lock >= 0)
                {
                    ::unlink(kept.c_str());
                    ::close(lock);
                }
                lock = -1;
                kept.clear();
            }
            return copied;
        }
        lock = ::open(kept.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        // A link the process may not open holds the old content all the
        // same, only unlocked.
        if (lock < 0 || lockHidden(lock, kept))
            return 0;
        // A save cleaning up took it away before the lock: link again.
        ::close(lock);
        lock = -1;
    }
    kept.clear();
    return EEXIST;
}

void showFailure(const std::string& text)
{
    qvShowHostMessage(kTitle, text, qvSGInterface::QV_MSG_ERROR);
}

// Flushes a directory's entries (the names just moved) to the disk; a file
// system that cannot is no failure of the save.
void syncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
}

void qvSaveTransactionFaults::setHook(Hook hook)
{
    faultHook() = std::move(hook);
}

qvSaveTransaction::qvSaveTransaction()
    : m_pOuter(t_pActive), m_nDepth(t_nOpen++), m_bFailed(false), m_bDone(false)
{
    if (!m_pOuter)
        t_pActive = this;
}

qvSaveTransaction::~qvSaveTransaction()
{
    --t_nOpen;
    if (m_pOuter)
        return;
    if (!m_bDone)
        discard();
    t_pActive = nullptr;
}

bool qvSaveTransaction::failed() const
{
    return m_pOuter ? m_pOuter->failed() : m_bFailed;
}

void qvSaveTransaction::fail(const std::string& destination, const std::string& reason)
{
    if (m_pOuter)
    {
        m_pOuter->fail(destination, reason);
        return;
    }
    if (m_bFailed)
        return;
    m_bFailed = true;
    showFailure("Could not save " + destination + ": " + reason + ". " + kNothingMoved);
}

bool qvSaveTransaction::writeFile(const std::string& destination, const std::function<bool(std::FILE*)>& write)
{
    if (m_pOuter)
        return m_pOuter->writeFileAt(destination, write, m_nDepth);
    return writeFileAt(destination, write, m_nDepth);
}

bool qvSaveTransaction::writeFileAt(const std::string& destination, const std::function<bool(std::FILE*)>& write,
                                    int depth)
{
    if (m_bFailed)
        return false;
    if (destination.empty())
    {
        fail(destination, "no file name");
        return false;
    }
    std::string target;
    const int linkError = followLinks(destination, target);
    if (linkError != 0)
    {
        fail(destination, systemReason(linkError));
        return false;
    }
    // What saves of this file that were killed left.
    removeLeftovers(target, kWritingMark);

    // Beside the target, so that moving it over is a rename within one file
    // system; hidden, so that nobody takes a half-written file for one.
    std::string temporary;
    const int lock = makeHidden(target, kWritingMark, temporary);
    if (lock < 0)
    {
        const int error = errno;
        fail(destination, "no file can be made in " + directoryOf(target) + " (" + systemReason(error) + ")");
        return false;
    }
    takeOverAttributes(lock, target);
    m_Files.push_back(File{destination, target, temporary, lock, depth, false, std::string(), -1});

    // A second descriptor to write through: closing it leaves the lock held.
    const int fd = ::fcntl(lock, F_DUPFD_CLOEXEC, 0);
    std::FILE* pFile = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (!pFile)
    {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        fail(destination, systemReason(error));
        return false;
    }
    int error = 0;
    bool written = false;
    errno = 0;
    try
    {
        written = write(pFile);
        error = errno;
    }
    catch (const std::exception& exception)
    {
        error = errno;
        if (error == 0)
        {
            std::fclose(pFile);
            fail(destination, exception.what());
            return false;
        }
    }
    if (written && (std::fflush(pFile) != 0 || ::fsync(::fileno(pFile)) != 0))
    {
        error = errno;
        written = false;
    }
    if (std::fclose(pFile) != 0 && written)
    {
        error = errno;
        written = false;
    }
    if (!written)
        fail(destination, systemReason(error));
    return written;
}

bool qvSaveTransaction::commit()
{
    if (m_pOuter)
        return !m_pOuter->failed();
    m_bDone = true;
    // The files of joined saves first, each save's in the order written: a
    // file takes its place only after the files it names.
    std::stable_sort(m_Files.begin(), m_Files.end(), [](const File& a, const File& b) { return a.depth > b.depth; });
    if (!m_bFailed)
    {
        // A destination that no file can replace (a directory) fails the
        // save before any file is moved.
        for (const File& file : m_Files)
        {
            struct stat info;
            if (::stat(file.target.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            {
                fail(file.destination, std::strerror(EISDIR));
                break;
            }
        }
    }
    // The last file needs no old content kept: when it cannot move, it has
    // not moved.
    for (size_t i = 0; !m_bFailed && i + 1 < m_Files.size(); ++i)
        keepOld(m_Files[i]);
    if (m_bFailed)
    {
        discard();
        return false;
    }

    std::set<std::string> directories;
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        File& file = m_Files[i];
        int error = injectedFault(qvSaveTransactionFaults::MOVE, file.destination);
        if (error == 0 && ::rename(file.temporary.c_str(), file.target.c_str()) != 0)
            error = errno;
        if (error != 0)
        {
            m_bFailed = true;
            putBack(i, error);
            discard();
            return false;
        }
        file.temporary.clear();
        directories.insert(directoryOf(file.target));
    }
    for (const std::string& directory : directories)
        syncDirectory(directory);
    std::set<std::string> targets;
    for (const File& file : m_Files)
        targets.insert(file.target);
    // Every file holds its new content: the old ones kept aside go.
    discard();
    for (const std::string& target : targets)
        removeLeftovers(target, kKeptMark);
    return true;
}

bool qvSaveTransaction::keepOld(File& file)
{
    struct stat info;
    int error = 0;
    if (::lstat(file.target.c_str(), &info) != 0)
    {
        error = errno;
        if (error == ENOENT)
            return true;
    }
    else
    {
        file.existed = true;
        error = keepAside(file.destination, file.target, file.kept, file.keptLock);
    }
    if (error == 0)
        return true;
    fail(file.destination, "its old content cannot be kept aside while the files move (" + systemReason(error) + ")");
    return false;
}

void qvSaveTransaction::putBack(size_t failed, int error)
{
    // Latest first, so that no file ever names one older than itself.
    std::string problems;
    std::set<std::string> directories;
    for (size_t i = failed; i-- > 0;)
    {
        File& file = m_Files[i];
        directories.insert(directoryOf(file.target));
        if (file.existed)
        {
            int fault = injectedFault(qvSaveTransactionFaults::PUT_BACK, file.destination);
            if (fault == 0 && ::rename(file.kept.c_str(), file.target.c_str()) != 0)
                fault = errno;
            if (fault != 0)
            {
                struct stat info;
                problems += "; " + file.destination + " could not be put back (" + systemReason(fault) +
                            ") and holds this save's content, " +
                            (::lstat(file.kept.c_str(), &info) == 0 ? "its old content is in " + file.kept
                                                                    : std::string("its old content is lost"));
            }
            // Moved back, or the only copy of the old content now: either
            // way no longer the save's to remove.
            file.kept.clear();
        }
        else
        {
            int fault = injectedFault(qvSaveTransactionFaults::REMOVE_NEW, file.destination);
            if (fault == 0 && ::unlink(file.target.c_str()) != 0 && errno != ENOENT)
                fault = errno;
            if (fault != 0)
                problems += "; " + file.destination + " did not exist before this save and could not be removed (" +
                            systemReason(fault) + ")";
        }
    }
    for (const std::string& directory : directories)
        syncDirectory(directory);

    std::string text = "Could not save " + m_Files[failed].destination + ": " + systemReason(error) + ". ";
    if (failed == 0)
        text += kNothingMoved;
    else if (problems.empty())
        text += "The files moved before it were put back; the files keep what they held.";
    else
        text += problems.substr(2) + "; the other files keep what they held.";
    showFailure(text);
}

void qvSaveTransaction::discard()
{
    for (const File& file : m_Files)
    {
        if (!file.temporary.empty())
            ::unlink(file.temporary.c_str());
        if (!file.kept.empty())
            ::unlink(file.kept.c_str());
        if (file.lock >= 0)
            ::close(file.lock);
        if (file.keptLock >= 0)
            ::close(file.keptLock);
    }
    m_Files.clear();
}
