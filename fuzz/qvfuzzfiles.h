#ifndef QVFUZZFILES_H
#define QVFUZZFILES_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Files a fuzz target hands its inputs to readers through: they live in a
// directory of the process's own under TMPDIR (a memory file system there
// makes the runs faster), so that two fuzzers never share one, and are
// removed with the directory when the process ends.
namespace qvFuzzFiles
{
struct Directory
{
    std::string path;
    std::vector<std::string> files;
};

inline Directory& directory()
{
    static Directory* pDirectory = [] {
        Directory* p = new Directory;
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qvfuzzXXXXXX";
        if (mkdtemp(pattern.data()))
            p->path = pattern;
        std::atexit([] {
            for (const std::string& file : directory().files)
                std::remove(file.c_str());
            std::remove(directory().path.c_str());
        });
        return p;
    }();
    return *pDirectory;
}

// The path of a file of that name in the directory; empty when the
// directory could not be made.
inline std::string path(const std::string& name)
{
    Directory& d = directory();
    if (d.path.empty())
        return std::string();
    d.files.push_back(d.path + "/" + name);
    return d.files.back();
}

// Writes the bytes to the file; false when it cannot be written.
inline bool write(const std::string& file, const void* data, size_t size)
{
    std::FILE* pFile = std::fopen(file.c_str(), "wb");
    if (!pFile)
        return false;
    const bool ok = std::fwrite(data, 1, size, pFile) == size;
    return std::fclose(pFile) == 0 && ok;
}
}

#endif
