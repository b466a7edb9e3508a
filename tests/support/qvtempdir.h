#ifndef QVTEMPDIR_H
#define QVTEMPDIR_H

#include <cstddef>
#include <filesystem>
#include <string>

// A directory of its own for the files of one test: made with a unique name
// under the system's temporary directory when constructed, and removed with
// everything in it when destroyed. Two runs on one machine never share a file.
class qvTempDir
{
public:
    // The directory's name starts with the prefix; throws std::runtime_error
    // when it cannot be made.
    explicit qvTempDir(const std::string& prefix = "qvtest");
    ~qvTempDir();
    qvTempDir(const qvTempDir&) = delete;
    qvTempDir& operator=(const qvTempDir&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    // The path of a file or directory inside (it may name subdirectories);
    // creates nothing.
    std::string path(const std::string& relative) const;
    // The same path, with the directories it names made, for a file that
    // something else writes.
    std::string file(const std::string& relative) const;
    // Writes the bytes to the file inside, creating its directories, and
    // answers its path.
    std::string write(const std::string& relative, const std::string& bytes) const;
    std::string write(const std::string& relative, const void* data, size_t size) const;
    // Writes the file again and moves its modification time two seconds on,
    // so that a reader sees another version of it whatever the clock
    // resolution of the file system; answers its path.
    std::string rewrite(const std::string& relative, const void* data, size_t size) const;
    // The whole content of a file inside; empty when it cannot be read.
    std::string read(const std::string& relative) const;

private:
    std::filesystem::path m_root;
};

#endif
