#include "io/qvsavetransaction.h"

#include "scene/qvhostmessage.h"
#include "scene/qvsginterface.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <set>

namespace
{
// The transaction that the saves running on this thread join.
thread_local qvSaveTransaction* t_pActive = nullptr;

const char kTitle[] = "Save";

std::string directoryOf(const std::string& file)
{
    const std::string::size_type slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

std::string systemReason(int error)
{
    return error != 0 ? std::strerror(error) : "the file could not be written";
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

qvSaveTransaction::qvSaveTransaction() : m_pOuter(t_pActive), m_bFailed(false), m_bDone(false)
{
    if (!m_pOuter)
        t_pActive = this;
}

qvSaveTransaction::~qvSaveTransaction()
{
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
    qvShowHostMessage(kTitle, "Could not save " + destination + ": " + reason +
                                  ". Nothing of this save was written; the files keep what they held.",
                      qvSGInterface::QV_MSG_ERROR);
}

bool qvSaveTransaction::writeFile(const std::string& destination, const std::function<bool(std::FILE*)>& write)
{
    if (m_pOuter)
        return m_pOuter->writeFile(destination, write);
    if (m_bFailed)
        return false;
    if (destination.empty())
    {
        fail(destination, "no file name");
        return false;
    }

    // Beside the destination, so that moving it over is a rename within one
    // file system; hidden, so that nobody takes a half-written file for one.
    const std::string directory = directoryOf(destination);
    const std::string::size_type slash = destination.rfind('/');
    std::string temporary = (directory == "." && slash == std::string::npos ? std::string() : directory + "/") + "." +
                            destination.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
    {
        fail(destination, "no file can be made in " + directory + " (" + systemReason(errno) + ")");
        return false;
    }
    // A new file gets the permissions a file created in place would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    m_Files.push_back(File{temporary, destination});

    std::FILE* pFile = ::fdopen(fd, "wb");
    if (!pFile)
    {
        const int error = errno;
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
    if (!m_bFailed)
    {
        // A destination that no file can replace (a directory) fails the
        // save before any file is moved.
        for (const File& file : m_Files)
        {
            struct stat info;
            if (::stat(file.destination.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            {
                fail(file.destination, std::strerror(EISDIR));
                break;
            }
        }
    }
    if (m_bFailed)
    {
        discard();
        return false;
    }
    std::set<std::string> directories;
    for (File& file : m_Files)
    {
        if (::rename(file.temporary.c_str(), file.destination.c_str()) != 0)
        {
            fail(file.destination, systemReason(errno));
            discard();
            return false;
        }
        file.temporary.clear();
        directories.insert(directoryOf(file.destination));
    }
    for (const std::string& directory : directories)
        syncDirectory(directory);
    m_Files.clear();
    return true;
}

void qvSaveTransaction::discard()
{
    for (const File& file : m_Files)
        if (!file.temporary.empty())
            ::unlink(file.temporary.c_str());
    m_Files.clear();
}
