// Importing 3DS files. A generated file without textures (20 meshes of
// 10,000 vertices with their texture coordinates, about 20,000 faces each in
// two material groups, about 8 MB) is imported as a host imports it,
// through the scene storage (the group with its shapes, normals and property
// sets, freed outside the timing), beside the floor: a plain chunk walk that
// reads the file into memory and copies its vertex, texture-coordinate and
// face arrays, without any check, its copies freed outside the timing too.
// When their development files were found, the importers of assimp (a new
// importer each load, as its hosts write it, no post-processing), lib3ds and
// Irrlicht (its scene manager on its null device) read the same file in the
// same run, each side's result freed outside the timing. Every importer
// makes the normals a lit drawing needs: ours one a vertex, assimp's and
// Irrlicht's loaders theirs on their own, and the lib3ds side asks lib3ds
// for them after the load (three a face, by the smoothing groups), as its
// hosts do; the floor makes none. Then the shared files made by other
// tools, copied with their images into the bench's directory: the whole
// import, the same without its textures (a copy without them beside it) and
// the textures alone (decoded and uploaded with their mipmaps), so that the
// texture decoding is reported apart. Every side is warmed up by untimed
// rounds and repeated, the repetitions of all sides interleaved in a random
// order; prints each figure's median and range beside its peer at the end.
#include "qvbenchcontext.h"
#include "qvbenchheap.h"
#include "qvbenchirrlicht.h"
#include "qvbenchruns.h"
#include "qvbenchsides.h"
#include "support/qv3dsbuilder.h"

#include "io/qvscenestorage.h"
#include "render/qvtextureimage.h"
#include "scene/qvgroup.h"
#include "scene/qvsginit.h"

#include "qvfilelocator.h"
#include "qvrcptr.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef QV_BENCH_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif
#ifdef QV_BENCH_LIB3DS
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#endif

namespace
{
namespace fs = std::filesystem;
using namespace qv3DSBytes;

const unsigned kMeshes = 20;
const unsigned kSide = 100; // vertices along each side of a mesh's grid

// The generated file and the shared files without their images; the shared
// files with them in g_textured.
std::string g_directory;
std::string g_textured;
std::string g_generated;

// A wavy grid of kSide x kSide vertices, two faces per cell, half of them
// in each of two materials.
std::string gridObject(unsigned number)
{
    std::vector<Vec> vertices;
    std::vector<std::pair<float, float>> uvs;
    for (unsigned y = 0; y < kSide; ++y)
        for (unsigned x = 0; x < kSide; ++x)
        {
            vertices.push_back({float(x), float(y), float((x * 7 + y * 3 + number) % 11) * 0.1f});
            uvs.push_back({float(x) / kSide, float(y) / kSide});
        }
    std::vector<Face> faces;
    for (unsigned y = 0; y + 1 < kSide; ++y)
        for (unsigned x = 0; x + 1 < kSide; ++x)
        {
            const uint16_t v = uint16_t(y * kSide + x);
            faces.push_back({v, uint16_t(v + 1), uint16_t(v + kSide + 1)});
            faces.push_back({v, uint16_t(v + kSide + 1), uint16_t(v + kSide)});
        }
    std::vector<uint16_t> first, second;
    for (size_t i = 0; i < faces.size(); ++i)
        (i < faces.size() / 2 ? first : second).push_back(uint16_t(i));
    return namedObject("Grid" + std::to_string(number),
                       triangleMesh(vertexList(vertices) + texCoords(uvs) +
                                    faceList(faces, faceMaterial("Stone", first) + faceMaterial("Moss", second))));
}

std::string generatedFile()
{
    std::string content = material(materialName("Stone") + diffuse(colorBytes(128, 128, 120))) +
                          material(materialName("Moss") + diffuse(colorFloats(0.2f, 0.5f, 0.1f)));
    for (unsigned i = 0; i < kMeshes; ++i)
        content += gridObject(i);
    return file(content);
}

uint16_t u16At(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t u32At(const uint8_t* p)
{
    return uint32_t(u16At(p)) | uint32_t(u16At(p + 2)) << 16;
}

// The floor: the file into memory, then its chunks walked and every
// vertex, texture-coordinate and face array copied out; no buffer is zeroed
// before it is written.
struct Copy
{
    std::unique_ptr<uint8_t[]> bytes;
    size_t size;
};

// What the floor made, kept until the drop as the other sides' results are.
struct FloorMade
{
    std::unique_ptr<uint8_t[]> bytes;
    std::vector<Copy> vertices, texCoords, faces;
};

Copy copyOf(const uint8_t* p, size_t size)
{
    Copy copy{std::unique_ptr<uint8_t[]>(new uint8_t[size]), size};
    std::memcpy(copy.bytes.get(), p, size);
    return copy;
}

size_t walkFloor(const std::string& name, FloorMade& made)
{
    std::FILE* pFile = std::fopen(name.c_str(), "rb");
    if (!pFile)
        return 0;
    std::fseek(pFile, 0, SEEK_END);
    const long size = std::ftell(pFile);
    std::fseek(pFile, 0, SEEK_SET);
    std::unique_ptr<uint8_t[]>& bytes = made.bytes;
    bytes.reset(new uint8_t[size_t(size)]);
    const size_t read = std::fread(bytes.get(), 1, size_t(size), pFile);
    std::fclose(pFile);
    if (read != size_t(size))
        return 0;

    std::vector<Copy>& vertices = made.vertices;
    std::vector<Copy>& texCoords = made.texCoords;
    std::vector<Copy>& faces = made.faces;
    std::vector<std::pair<size_t, size_t>> spans = {{0, size_t(size)}};
    const uint8_t* p = bytes.get();
    while (!spans.empty())
    {
        const auto span = spans.back();
        spans.pop_back();
        for (size_t at = span.first; at + 6 <= span.second;)
        {
            const uint16_t id = u16At(p + at);
            const size_t end = at + u32At(p + at + 2);
            const uint8_t* data = p + at + 6;
            switch (id)
            {
            case 0x4D4D:
            case 0x3D3D:
            case 0x4100:
                spans.push_back({at + 6, end});
                break;
            case 0x4000:
                spans.push_back({at + 6 + std::strlen(reinterpret_cast<const char*>(data)) + 1, end});
                break;
            case 0x4110:
                vertices.push_back(copyOf(data + 2, size_t(u16At(data)) * 12));
                break;
            case 0x4140:
                texCoords.push_back(copyOf(data + 2, size_t(u16At(data)) * 8));
                break;
            case 0x4120:
                faces.push_back(copyOf(data + 2, size_t(u16At(data)) * 8));
                break;
            }
            at = end;
        }
    }
    benchmark::DoNotOptimize(faces.data());
    return vertices.size();
}

void BM_Floor(benchmark::State& state)
{
    FloorMade made;
    timeSide(
        state, [&] { return walkFloor(g_generated, made) == kMeshes; }, [&] { made = FloorMade(); },
        "the floor cannot read the file");
    state.counters["MB"] = double(fs::file_size(g_generated)) / 1e6;
}

// Times the import of the file through the scene storage; the group goes
// outside the timing. With textures false the file locator forgets the
// places where the textures are, so only the copy's own directory is
// searched.
void importSide(benchmark::State& state, const std::string& file, size_t children, bool textures)
{
    qvRCPtr<qvNode> group;
    timeSide(
        state,
        [&] {
            if (!textures)
                qvBKSingletons::getFileLocator().clearFilePaths();
            group.reset(qvSgSingletons::getSceneStorage().attachScene(file));
            return group && static_cast<qvGroup*>(group.get())->getChildCount() == children;
        },
        [&] { group.reset(); }, "the importer cannot read the file");
}

void BM_Import(benchmark::State& state)
{
    // The file names no texture: nothing is looked for, and the paths the
    // locator knows need not be forgotten.
    importSide(state, g_generated, kMeshes, true);
}

#ifdef QV_BENCH_ASSIMP
void BM_Assimp(benchmark::State& state)
{
    std::unique_ptr<Assimp::Importer> importer;
    timeSide(
        state,
        [&] {
            importer.reset(new Assimp::Importer);
            const aiScene* pScene = importer->ReadFile(g_generated, 0);
            return pScene && pScene->mNumMeshes >= kMeshes;
        },
        // The scene goes with its importer.
        [&] { importer.reset(); }, "assimp cannot read the file");
}
#endif

#ifdef QV_BENCH_LIB3DS
void BM_Lib3ds(benchmark::State& state)
{
    Lib3dsFile* pFile = nullptr;
    std::vector<std::unique_ptr<Lib3dsVector[]>> normals;
    timeSide(
        state,
        [&] {
            pFile = lib3ds_file_load(g_generated.c_str());
            if (!pFile || !pFile->meshes)
                return false;
            // lib3ds reads no normals and makes none a vertex: a host that
            // lights the meshes has lib3ds compute them into its own buffer.
            for (Lib3dsMesh* pMesh = pFile->meshes; pMesh; pMesh = pMesh->next)
            {
                normals.emplace_back(new Lib3dsVector[3 * size_t(pMesh->faces)]);
                lib3ds_mesh_calculate_normals(pMesh, normals.back().get());
            }
            return true;
        },
        [&] {
            lib3ds_file_free(pFile);
            pFile = nullptr;
            normals.clear();
        },
        "lib3ds cannot read the file");
}
#endif

#ifdef QV_BENCH_IRRLICHT
irr::IrrlichtDevice* g_pDevice = nullptr;

void BM_Irrlicht(benchmark::State& state)
{
    irr::scene::ISceneManager* pScene = g_pDevice->getSceneManager();
    irr::scene::IAnimatedMesh* pMesh = nullptr;
    timeSide(
        state, [&] { return (pMesh = pScene->getMesh(g_generated.c_str())) != nullptr; },
        // Out of the cache, so that the next round reads the file again.
        [&] { pScene->getMeshCache()->removeMesh(pMesh); }, "Irrlicht cannot read the file");
}
#endif

// The shared files: name, children of the imported group, textures named.
struct SharedFile
{
    const char* name;
    size_t children;
    std::vector<std::string> textures;
};
const SharedFile kShared[] = {
    {"test1.3ds", 9, {"IMAGE1.JPG", "CWALL02.JPG", "IMAGE2.JPG"}},
    {"cube_with_diffuse_texture.3DS", 1, {"TEST.PNG"}},
    {"fels.3ds", 1, {}},
    {"cubes_with_alpha.3DS", 5, {}},
};

std::string sharedPath(const char* name)
{
    return std::string(QV_TESTDATA_DIR) + "/3ds/" + name;
}

void BM_Shared(benchmark::State& state, const SharedFile* pFile)
{
    importSide(state, g_textured + pFile->name, pFile->children, true);
}

void BM_SharedWithoutTextures(benchmark::State& state, const SharedFile* pFile)
{
    importSide(state, g_directory + pFile->name, pFile->children, false);
}

// The file's textures alone, decoded and uploaded with their mipmaps.
void BM_SharedTextures(benchmark::State& state, const SharedFile* pFile)
{
    std::vector<qvRCPtr<qvTextureImage>> images;
    timeSide(
        state,
        [&] {
            bool loaded = true;
            for (const std::string& texture : pFile->textures)
            {
                images.emplace_back(new qvTextureImage);
                loaded = images.back()->createImage(g_textured + texture, texture, QV_TEXTURE_MIPMAPPED) && loaded;
            }
            return loaded;
        },
        [&] { images.clear(); }, "a texture does not load");
}


// A row of the table: the CPU time of benchmark a beside b's.
void printRow(const qvRunsReporter& reporter, const std::string& figure, const std::string& a,
              const std::string& b, const char* format, const qvBenchTarget& target = qvBenchTarget())
{
    qvPrintRow(figure, reporter.time(a), reporter.time(b), format, target);
}
}

int main(int argc, char** argv)
{
    qvBenchKeepFreedMemory();
    // Textures go to OpenGL: an off-screen context of the library's own.
    if (!qvBenchMakeContext())
        return 1;
    // What the imports report vanishes; the imports check their results.
    initSceneGraph(nullptr);
    g_directory = (fs::temp_directory_path() / ("qvbench_3ds_" + std::to_string(::getpid()))).string() + "/";
    fs::create_directories(g_directory);
    g_generated = g_directory + "generated.3ds";
    {
        const std::string bytes = generatedFile();
        std::ofstream(g_generated, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
#ifdef QV_BENCH_IRRLICHT
    g_pDevice = qvBenchIrrlichtDevice();
    if (!g_pDevice)
        return 1;
#endif

    benchmark::RegisterBenchmark("BM_Floor", BM_Floor)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Import", BM_Import)->Unit(benchmark::kMillisecond);
#ifdef QV_BENCH_ASSIMP
    benchmark::RegisterBenchmark("BM_Assimp", BM_Assimp)->Unit(benchmark::kMillisecond);
#endif
#ifdef QV_BENCH_LIB3DS
    benchmark::RegisterBenchmark("BM_Lib3ds", BM_Lib3ds)->Unit(benchmark::kMillisecond);
#endif
#ifdef QV_BENCH_IRRLICHT
    benchmark::RegisterBenchmark("BM_Irrlicht", BM_Irrlicht)->Unit(benchmark::kMillisecond);
#endif
    // The whole imports and the textures alone read the copies beside their
    // images, as the imports without them read theirs: no ratio compares
    // reads of two file systems.
    const bool shared = fs::is_directory(std::string(QV_TESTDATA_DIR) + "/3ds");
    g_textured = g_directory + "textured/";
    if (shared)
    {
        fs::create_directories(g_textured);
        for (const fs::directory_entry& entry : fs::directory_iterator(std::string(QV_TESTDATA_DIR) + "/3ds"))
            fs::copy_file(entry.path(), g_textured + entry.path().filename().string(),
                          fs::copy_options::overwrite_existing);
    }
    for (const SharedFile& file : kShared)
    {
        if (!shared)
            break;
        fs::copy_file(sharedPath(file.name), g_directory + file.name, fs::copy_options::overwrite_existing);
        benchmark::RegisterBenchmark((std::string("BM_Shared/") + file.name).c_str(), BM_Shared, &file)
            ->Unit(benchmark::kMicrosecond);
        if (file.textures.empty())
            continue;
        benchmark::RegisterBenchmark((std::string("BM_SharedWithoutTextures/") + file.name).c_str(),
                                     BM_SharedWithoutTextures, &file)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_SharedTextures/") + file.name).c_str(), BM_SharedTextures,
                                     &file)
            ->Unit(benchmark::kMicrosecond);
    }

    // The first rounds of each side (assimp's first load takes five times
    // its later ones) are warm-up; then each side is repeated, in turns.
    std::vector<char*> arguments = qvBenchArguments(argc, argv, 9, 0.5);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    qvRunsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU time per import (ms for the generated file, us for the shared files), the median (range) "
                "of the repetitions\n");
    qvPrintRowHeading("this", "peer");
    printRow(reporter, "generated file: import / floor", "BM_Import", "BM_Floor", "%.2f", qvRatioAtMost(3));
    printRow(reporter, "generated file: import / assimp", "BM_Import", "BM_Assimp", "%.2f", qvRatioBelow(1));
    printRow(reporter, "generated file: import / lib3ds", "BM_Import", "BM_Lib3ds", "%.2f", qvRatioBelow(1));
    printRow(reporter, "generated file: import / Irrlicht", "BM_Import", "BM_Irrlicht", "%.2f", qvRatioBelow(1));
    for (const SharedFile& file : kShared)
    {
        const std::string name = file.name;
        printRow(reporter, name + ": whole import", "BM_Shared/" + name, "", "%.0f");
        printRow(reporter, name + ": without textures / whole", "BM_SharedWithoutTextures/" + name,
                 "BM_Shared/" + name, "%.0f");
        printRow(reporter, name + ": textures alone / whole", "BM_SharedTextures/" + name,
                 "BM_Shared/" + name, "%.0f");
    }
#ifdef QV_BENCH_IRRLICHT
    g_pDevice->drop();
#endif
    finishSceneGraph();
    std::error_code ignored;
    fs::remove_all(g_directory, ignored);
    return 0;
}
