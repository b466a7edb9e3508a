// Loading the 10,000-object scene of the ASCII load benchmark saved in the
// binary format, beside the ASCII load of the same scene, a plain read of
// the binary file into memory (the floor) and the creation and linking of
// the same objects in a plain loop (what every load pays for the objects
// themselves); the same load at 100,000 objects; and the binary save beside
// writing the same bytes from memory to a file, plainly and as durably as
// the save writes them (flushed to the disk, then moved into place), and
// beside its first step alone, the collect walk.
// Reports the CPU time per object of each load side and the clock time per
// object of each write side and, at the end, the ratios the targets name: outside object creation the binary load costs at
// most a fifth of the ASCII load; its cost per object at 100,000 objects at
// most 1.2 times that at 10,000; the save at most 3 times the write of its
// bytes. When OpenSceneGraph's development files are installed (optional:
// QV_BENCH_OSG), the same scene built in OSG is read and written as a .ive
// file in the same run, and our load and save are to be no slower.
#include "qvbenchcontext.h"
#include "io/qvqsaloader.h"
#include "io/qvqsbloader.h"
#include "io/qvqsbsaver.h"
#include "io/qvsavetransaction.h"
#include "render/qvrenderstate.h"
#include "scene/qvcamera.h"
#include "scene/qvcustomshape.h"
#include "scene/qvgroup.h"
#include "scene/qvlinkbatch.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"
#include "scene/qvtransform.h"
#include "scene/qvtriangles.h"
#include "scene/qvvertexcontainer.h"
#include "treewalker/qvobjectcollecttreewalker.h"

#include "qvbenchscene.h"
#include "qvbenchsides.h"

#include <benchmark/benchmark.h>

#ifdef QV_BENCH_OSG
#include "qvbenchosgscene.h"

#include <osgDB/ReadFile>
#include <osgDB/WriteFile>
#endif

#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <map>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const int kObjects = qvBenchScene::kObjects;
const int kLargeObjects = 100000;

std::string g_directory;

std::string sceneFile(int objects, const char* ending)
{
    return g_directory + "/scene" + std::to_string(objects) + "." + ending;
}

// The scene of that many objects as an ASCII file and, loaded and saved
// again, as a binary file; false when either could not be made.
bool writeScenes(int objects)
{
    qvBenchScene::writeScene(sceneFile(objects, "qsa"), objects);
    qvSceneRoot* pRoot = qvQSALoader().load(sceneFile(objects, "qsa"));
    if (!pRoot)
        return false;
    const bool saved = qvQSBSaver().save(pRoot, sceneFile(objects, "qsb"));
    qvSgSingletons::getSceneManager().destroyScene(pRoot);
    return saved;
}

// The file's bytes in one read of its size.
std::vector<char> readFile(const std::string& file)
{
    std::vector<char> bytes;
    std::FILE* pFile = std::fopen(file.c_str(), "rb");
    if (!pFile)
        return bytes;
    if (std::fseek(pFile, 0, SEEK_END) == 0)
    {
        bytes.resize(static_cast<size_t>(std::max(0L, std::ftell(pFile))));
        std::rewind(pFile);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), pFile));
    }
    std::fclose(pFile);
    return bytes;
}

// The objects of the file, made, set and linked as a loader does it, by
// hand: what any load pays for the objects themselves.
qvSceneRoot* buildScene(int objects)
{
    const int shapes = qvBenchScene::shapeCount(objects);
    const int groups = qvBenchScene::groupCount(objects);
    qvLinkBatch batch;
    qvMaterialRenderProperty* pMaterial = new qvMaterialRenderProperty;
    pMaterial->setAmbientIntensity(0.2f, 0.2f, 0.2f, 1);
    pMaterial->setDiffuseIntensity(0.8f, 0.1f, 0.1f, 1);
    qvRenderPropertySet* pSet = new qvRenderPropertySet;
    pSet->addRenderProperty(pMaterial);
    qvVertexContainer* pContainer = new qvVertexContainer;
    pContainer->initVertexArray(4, false);
    pContainer->initNormalsArray(4, false);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const float* corner : corners)
    {
        pContainer->m_pVertexArray->pushBack(corner[0], corner[1], 0.0f);
        pContainer->m_pNormalsArray->pushBack(0.0f, 0.0f, 1.0f);
    }
    pContainer->initIndexArray(1);
    auto& row = pContainer->m_IndexArrays.initVector(0, 6);
    const unsigned indices[] = {0, 1, 2, 0, 2, 3};
    for (unsigned i = 0; i < 6; ++i)
        row[i] = indices[i];
    qvTriangles* pGeometry = new qvTriangles;
    pGeometry->setVertexContainer(pContainer);

    std::vector<qvCustomShape*> made;
    made.reserve(shapes);
    for (int i = 0; i < shapes; ++i)
    {
        qvCustomShape* pShape = new qvCustomShape(BOUNDINGSPHERE, PASSIVE);
        pShape->setName("Shape" + std::to_string(i));
        pShape->setAssemblyID("{0000" + std::to_string(i) + "}");
        pShape->setEnable(true);
        pShape->setPosition(qvVec3f());
        pShape->setLastPosition(qvVec3f());
        pShape->setPivot(qvVec3f());
        pShape->setDetectionType(BOUNDINGSPHERE);
        pShape->setDetectionState(PASSIVE);
        pShape->setEnableDetection(false);
        pShape->getRenderState().setEnableCulling(true);
        pShape->setRenderPropertySet(pSet);
        pShape->setGeometry(pGeometry);
        pShape->updateBoundingBoxSet();
        pShape->load();
        made.push_back(pShape);
    }
    qvGroup* pWorld = new qvGroup;
    for (int i = 0; i < groups; ++i)
    {
        qvTransform* pTransform = new qvTransform;
        qvMatrix4f matrix;
        matrix.makeIdentity();
        matrix[12] = float(i % 50);
        matrix[13] = float(i / 50);
        pTransform->setMatrix(matrix);
        qvGroup* pGroup = new qvGroup;
        pGroup->setName("Group" + std::to_string(i));
        pGroup->setEnable(true);
        pGroup->setTransform(pTransform);
        for (int s = i * 2; s < qvBenchScene::groupShapesEnd(i, objects); ++s)
            pGroup->addChild(made[s]);
        pGroup->load();
        pWorld->addChild(pGroup);
    }
    qvCamera* pCamera = new qvCamera;
    pCamera->load();
    qvSceneRoot* pRoot = qvSgSingletons::getSceneManager().createNewScene();
    pRoot->setSceneCamera(pCamera);
    pRoot->setWorldRoot(pWorld);
    pRoot->chooseCameraAfterLoading();
    return pRoot;
}

// Times one side that makes a scene (a load, or the loop above); the scene
// is destroyed outside the timing.
template <class Make> void sceneSide(benchmark::State& state, int objects, Make make)
{
    qvSceneRoot* pRoot = nullptr;
    timeSide(
        state, [&] { return (pRoot = make()) != nullptr; },
        [&] {
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
            pRoot = nullptr;
        },
        "no scene was made");
    state.counters["time/obj"] =
        benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadFile(benchmark::State& state)
{
    std::vector<char> bytes;
    timeSide(
        state, [&] { return !(bytes = readFile(sceneFile(kObjects, "qsb"))).empty(); },
        [&] { std::vector<char>().swap(bytes); }, "the file was not read");
    state.counters["time/obj"] =
        benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

void BM_CreateAndLink(benchmark::State& state)
{
    sceneSide(state, kObjects, [] { return buildScene(kObjects); });
}
BENCHMARK(BM_CreateAndLink)->Unit(benchmark::kMillisecond);

void BM_QSALoad(benchmark::State& state)
{
    qvQSALoader loader;
    sceneSide(state, kObjects, [&] { return loader.load(sceneFile(kObjects, "qsa")); });
}
BENCHMARK(BM_QSALoad)->Unit(benchmark::kMillisecond);

void BM_QSBLoad(benchmark::State& state)
{
    qvQSBLoader loader;
    sceneSide(state, kObjects, [&] { return loader.load(sceneFile(kObjects, "qsb")); });
}
BENCHMARK(BM_QSBLoad)->Unit(benchmark::kMillisecond);

void BM_CreateAndLink100k(benchmark::State& state)
{
    sceneSide(state, kLargeObjects, [] { return buildScene(kLargeObjects); });
}
BENCHMARK(BM_CreateAndLink100k)->Unit(benchmark::kMillisecond);

void BM_QSBLoad100k(benchmark::State& state)
{
    qvQSBLoader loader;
    sceneSide(state, kLargeObjects, [&] { return loader.load(sceneFile(kLargeObjects, "qsb")); });
}
BENCHMARK(BM_QSBLoad100k)->Unit(benchmark::kMillisecond);

// Times one side that writes a file, each time a new one; the file goes
// outside the timing. The writes are timed by the clock (the benchmarks run
// with UseRealTime): a file flushed to the disk costs waiting more than CPU
// time.
template <class Write> void fileSide(benchmark::State& state, Write write, const char* ending = "qsb")
{
    const std::string file = g_directory + "/written." + ending;
    timeSide(
        state, [&] { return write(file); }, [&] { std::remove(file.c_str()); }, "the file was not written");
    state.counters["time/obj"] =
        benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_QSBSave(benchmark::State& state)
{
    qvSceneRoot* pRoot = qvQSBLoader().load(sceneFile(kObjects, "qsb"));
    qvQSBSaver saver;
    fileSide(state, [&](const std::string& file) { return pRoot && saver.save(pRoot, file); });
    if (pRoot)
        qvSgSingletons::getSceneManager().destroyScene(pRoot);
}
BENCHMARK(BM_QSBSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save's first step alone: the collect walker gathering the scene's
// objects into its sets by category, as the save does before it writes a
// byte (each walk also empties the sets of the one before, as a save's
// walker is emptied). It is part of the save's time by the walker's design
// and shows how far the save can come towards a plain write.
void BM_CollectWalk(benchmark::State& state)
{
    qvSceneRoot* pRoot = qvQSBLoader().load(sceneFile(kObjects, "qsb"));
    qvObjectCollectTreeWalker walker;
    timeSide(
        state,
        [&] {
            if (!pRoot)
                return false;
            walker.walk(pRoot);
            return !walker.getCollectedObjects().empty();
        },
        [] {}, "no scene was collected");
    state.counters["time/obj"] =
        benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (pRoot)
        qvSgSingletons::getSceneManager().destroyScene(pRoot);
}
BENCHMARK(BM_CollectWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The saved file's bytes written from memory, plainly.
void BM_WriteBytes(benchmark::State& state)
{
    const std::vector<char> bytes = readFile(sceneFile(kObjects, "qsb"));
    fileSide(state, [&](const std::string& file) {
        std::FILE* pFile = std::fopen(file.c_str(), "wb");
        if (!pFile)
            return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
        return std::fclose(pFile) == 0 && written;
    });
}
BENCHMARK(BM_WriteBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes written as the save writes its files: beside the file,
// flushed to the disk and moved into place.
void BM_WriteBytesDurably(benchmark::State& state)
{
    const std::vector<char> bytes = readFile(sceneFile(kObjects, "qsb"));
    fileSide(state, [&](const std::string& file) {
        qvSaveTransaction transaction;
        const bool written = transaction.writeFile(file, [&](std::FILE* pFile) {
            return std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
        });
        return transaction.commit() && written;
    });
}
BENCHMARK(BM_WriteBytesDurably)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef QV_BENCH_OSG
// Writes the OSG scene of that many objects (see qvBenchOsgScene) as a .ive
// file beside our files; false, saying why, when that cannot be done.
bool writeOsgScene(int objects)
{
    if (!qvBenchOsgScene::writeScene(objects, sceneFile(objects, "ive")))
        return false;
    std::printf("(%ld bytes as .qsb)\n", static_cast<long>(std::filesystem::file_size(sceneFile(objects, "qsb"))));
    return true;
}

// Reading the .ive file into a tree, as our load does; the tree is let go
// outside the timing, as our scenes are destroyed.
void osgLoadSide(benchmark::State& state, int objects)
{
    const std::string file = sceneFile(objects, "ive");
    osg::ref_ptr<osg::Node> read;
    timeSide(
        state, [&] { return (read = osgDB::readRefNodeFile(file)) != nullptr; }, [&] { read = nullptr; },
        "OpenSceneGraph read no tree");
    state.counters["time/obj"] =
        benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OSGIveLoad(benchmark::State& state)
{
    osgLoadSide(state, kObjects);
}

void BM_OSGIveLoad100k(benchmark::State& state)
{
    osgLoadSide(state, kLargeObjects);
}

// Writing the tree read from the .ive file, as our save writes the scene
// loaded from ours. OSG writes plainly: nothing flushed to the disk, nothing
// moved into place.
void BM_OSGIveSave(benchmark::State& state)
{
    const osg::ref_ptr<osg::Node> tree = osgDB::readRefNodeFile(sceneFile(kObjects, "ive"));
    fileSide(
        state, [&](const std::string& file) { return tree && osgDB::writeNodeFile(*tree, file); }, "ive");
}

// Registered only when the .ive files could be made, after our sides.
void registerOsgSides()
{
    benchmark::RegisterBenchmark("BM_OSGIveLoad", BM_OSGIveLoad)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OSGIveLoad100k", BM_OSGIveLoad100k)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OSGIveSave", BM_OSGIveSave)->Unit(benchmark::kMillisecond)->UseRealTime();
}
#endif
}

int main(int argc, char** argv)
{
    // Freed memory stays with the allocator, so that no side pays page
    // faults that another side does not (see the ASCII load benchmark).
    mallopt(M_TRIM_THRESHOLD, -1);
    mallopt(M_MMAP_MAX, 0);
    if (!qvBenchMakeContext())
        return 1;
    char pattern[] = "/tmp/qvloadbinaryXXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    g_directory = pattern;
    initSceneGraph(nullptr);
    if (!writeScenes(kObjects) || !writeScenes(kLargeObjects))
    {
        std::fprintf(stderr, "the scenes could not be written\n");
        return 1;
    }

#ifdef QV_BENCH_OSG
    if (writeOsgScene(kObjects) && writeOsgScene(kLargeObjects))
        registerOsgSides();
#endif

    benchmark::Initialize(&argc, argv);
    qvRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::map<std::string, double>& t = reporter.times;
    const double read = t["BM_ReadFile"];
    const double create = t["BM_CreateAndLink"];
    const double ascii = t["BM_QSALoad"];
    const double binary = t["BM_QSBLoad"];
    const double create100k = t["BM_CreateAndLink100k"];
    const double binary100k = t["BM_QSBLoad100k"];
    const double save = t["BM_QSBSave"];
    const double write = t["BM_WriteBytes"];
    const double durable = t["BM_WriteBytesDurably"];
    const double collect = t["BM_CollectWalk"];
    if (read > 0 && create > 0 && ascii > 0 && binary > 0)
    {
        std::printf("CPU time per object: read %.3f us, create and link %.3f us, ASCII load %.3f us, binary load "
                    "%.3f us\n",
                    read * 1e6, create * 1e6, ascii * 1e6, binary * 1e6);
        std::printf("outside creation: ASCII %.3f us, binary %.3f us; binary / ASCII %.3f (target at most 0.2); "
                    "binary load / read %.1f\n",
                    (ascii - create) * 1e6, (binary - create) * 1e6, (binary - create) / (ascii - create),
                    binary / read);
    }
    if (binary > 0 && binary100k > 0 && create100k > 0)
        std::printf("per object at 100,000 / at 10,000: load %.2f (target at most 1.2), outside creation %.2f, "
                    "creation %.2f\n",
                    binary100k / binary, (binary100k - create100k) / (binary - create), create100k / create);
    if (save > 0 && write > 0 && durable > 0)
        std::printf("save %.3f us per object: / plain write %.2f, / write flushed and moved as the save does %.2f "
                    "(target at most 3)\n",
                    save * 1e6, save / write, save / durable);
    if (collect > 0 && write > 0)
        std::printf("the save's collect walk alone %.3f us per object: / plain write %.2f\n", collect * 1e6,
                    collect / write);
#ifdef QV_BENCH_OSG
    const double osgLoad = t["BM_OSGIveLoad"];
    const double osgLoad100k = t["BM_OSGIveLoad100k"];
    const double osgSave = t["BM_OSGIveSave"];
    if (binary > 0 && osgLoad > 0)
        std::printf("OSG .ive load %.3f us per object: our binary load / OSG .ive load %.2f (target at most 1)\n",
                    osgLoad * 1e6, binary / osgLoad);
    if (binary100k > 0 && osgLoad100k > 0)
        std::printf("at 100,000 objects: OSG .ive load %.3f us per object, our binary load / OSG .ive load %.2f "
                    "(target at most 1)\n",
                    osgLoad100k * 1e6, binary100k / osgLoad100k);
    // OSG neither flushes nor moves its file: the save less what that costs
    // a plain write is the like-for-like figure.
    if (save > 0 && osgSave > 0 && write > 0 && durable > 0)
        std::printf("OSG .ive save %.3f us per object: our save / OSG .ive save %.2f (target at most 1); without "
                    "the flush and move that OSG does not do %.2f\n",
                    osgSave * 1e6, save / osgSave, (save - (durable - write)) / osgSave);
#endif

    finishSceneGraph();
    std::error_code error;
    std::filesystem::remove_all(g_directory, error);
    return 0;
}
