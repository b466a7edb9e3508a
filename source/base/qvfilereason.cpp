/*
 * Turns the state of a path into text for error messages. It gives the system's words for an error
 * number, the reason a path is not a readable regular file, or an empty string when the path is
 * one.
 */
#include "base/qvfilereason.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

std::string qvSystemReason(int error)
{
    // A failure the system gave no number for has no words of its own.
    return error != 0 ? std::strerror(error) : "Unknown error";
}

std::string qvFileReason(const std::string& name)
{
    struct stat status;
    // An empty name is reported as missing without asking the system.
    if (name.empty())
        return qvSystemReason(ENOENT);
    if (::stat(name.c_str(), &status) != 0)
        return qvSystemReason(errno);
    if (S_ISDIR(status.st_mode))
        return qvSystemReason(EISDIR);
    return S_ISREG(status.st_mode) ? std::string() : "Not a regular file";
}

std::string qvNotFoundReason(const std::string& name)
{
    const std::string reason = qvFileReason(name);
    return reason.empty() ? std::string("not found") : "not found: " + reason;
}
