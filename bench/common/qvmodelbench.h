#ifndef QVMODELBENCH_H
#define QVMODELBENCH_H

#include "qvbenchcontext.h"
#include "qvbenchheap.h"
#include "qvbenchirrlicht.h"
#include "scene/qvsginit.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

// What the model load benchmarks share around their runs.

#ifdef QV_BENCH_IRRLICHT
// Irrlicht on its null device while the benchmark runs.
inline irr::IrrlichtDevice*& qvBenchIrrlicht()
{
    static irr::IrrlichtDevice* s_pDevice = nullptr;
    return s_pDevice;
}

// Irrlicht reads the mesh file, then forgets it, so that the next round
// reads the file again; false when it cannot read it.
inline bool qvBenchIrrlichtRead(const std::string& file)
{
    irr::scene::ISceneManager* pScene = qvBenchIrrlicht()->getSceneManager();
    irr::scene::IAnimatedMesh* pMesh = pScene->getMesh(file.c_str());
    if (!pMesh)
        return false;
    pScene->getMeshCache()->removeMesh(pMesh);
    return true;
}
#endif

// The floors' reading: the whole file into bytes, plainly; false when it
// cannot be read whole.
inline bool qvBenchReadFile(const std::string& file, std::vector<uint8_t>& bytes)
{
    std::FILE* pFile = std::fopen(file.c_str(), "rb");
    if (!pFile)
        return false;
    std::fseek(pFile, 0, SEEK_END);
    const long size = std::ftell(pFile);
    std::fseek(pFile, 0, SEEK_SET);
    bytes.assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), pFile);
    std::fclose(pFile);
    return size > 0 && read == size_t(size);
}

// With keepFreedMemory, freed memory stays with the allocator (no trimming of
// the heap's top and no blocks in mappings of their own, so that no side pays
// page faults for the large arrays every round and the others not); without
// it the allocator works as in any host, for figures of the memory a process
// keeps. The skins go to OpenGL, an off-screen context of the library's own;
// the library is started without a host (what the loads report vanishes;
// the loads check their results). With Irrlicht's development files,
// Irrlicht is started on its null device. Answers a new directory of the
// process's own, named with the prefix, for the files the benchmark
// prepares; empty when there is no context (or no Irrlicht).
inline std::string qvModelBenchSetUp(const std::string& prefix, bool keepFreedMemory = true)
{
    if (keepFreedMemory)
        qvBenchKeepFreedMemory();
    if (!qvBenchMakeContext())
        return std::string();
#ifdef QV_BENCH_IRRLICHT
    qvBenchIrrlicht() = qvBenchIrrlichtDevice();
    if (!qvBenchIrrlicht())
        return std::string();
#endif
    initSceneGraph(nullptr);
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    return directory.string() + "/";
}

// Shuts the library (and Irrlicht) down and removes the directory.
inline void qvModelBenchTearDown(const std::string& directory)
{
#ifdef QV_BENCH_IRRLICHT
    qvBenchIrrlicht()->drop();
    qvBenchIrrlicht() = nullptr;
#endif
    finishSceneGraph();
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

#endif
