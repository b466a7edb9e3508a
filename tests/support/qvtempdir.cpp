/*
 * Gives a test its own directory under the system temporary directory, made by mkdtemp and removed
 * with all its contents when the object is destroyed. Every path is taken relative to that root.
 * write creates any missing parent directories. rewrite also moves the file's modification time
 * two seconds past its old one.
 */
#include "support/qvtempdir.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

qvTempDir::qvTempDir(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    // mkdtemp replaces the six X's in place, which is why it takes the string's own buffer; on
    // failure errno's text goes into the exception.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory " + pattern + ": " + std::strerror(errno));
    m_root = pattern;
}

qvTempDir::~qvTempDir()
{
    // The error_code overload keeps the destructor from throwing; a failed removal leaves the
    // directory behind.
    std::error_code error;
    std::filesystem::remove_all(m_root, error);
}

std::string qvTempDir::path(const std::string& relative) const
{
    return (m_root / relative).string();
}

std::string qvTempDir::file(const std::string& relative) const
{
    const std::filesystem::path full = m_root / relative;
    std::error_code error;
    // A failure to create directories is ignored here, and the file itself is not created.
    std::filesystem::create_directories(full.parent_path(), error);
    return full.string();
}

std::string qvTempDir::write(const std::string& relative, const std::string& bytes) const
{
    return write(relative, bytes.data(), bytes.size());
}

std::string qvTempDir::write(const std::string& relative, const void* data, size_t size) const
{
    const std::filesystem::path file = m_root / relative;
    // Unlike file, this overload throws when the directories cannot be made.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file.string();
}

std::string qvTempDir::rewrite(const std::string& relative, const void* data, size_t size) const
{
    // The file must already exist, or last_write_time throws.
    const std::filesystem::file_time_type before = std::filesystem::last_write_time(m_root / relative);
    const std::string file = write(relative, data, size);
    // Modification time t becomes t + 2 s, whatever the clock says now.
    std::filesystem::last_write_time(file, before + std::chrono::seconds(2));
    return file;
}

std::string qvTempDir::read(const std::string& relative) const
{
    std::ifstream in(m_root / relative, std::ios::binary);
    // A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
