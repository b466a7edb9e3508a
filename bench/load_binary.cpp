// Loading the 10,000-object scene of the ASCII load benchmark saved in the
// binary format, and the same at 100,000 objects, through the scene storage
// as a user loads one, beside OpenSceneGraph's read of the same scene as its
// users build it (see qvBenchOsgScene) from a .ive file when OSG's
// development files are installed (optional: QV_BENCH_OSG), and beside the
// creation and linking of the same objects in a plain loop (what every load
// pays for the objects themselves); the 10,000-object load beside its ASCII
// load and a plain read of the binary file into memory (the floor); and the
// binary save beside OSG's .ive write of the tree it read and beside writing
// the same bytes from memory to a file, plainly and as durably as the save
// writes them (flushed to the disk, then moved into place), and beside its
// first step alone, the collect walk. Each comparison's sides are timed in
// paired rounds (see qvBenchSide), each figure a median of repetitions; the
// loads by CPU time, the writes by the clock. At the end a table gives the
// figures beside their peers with the targets: the load at most OSG's .ive
// read at both sizes; its cost per object at 100,000 objects at most 1.2
// times that at 10,000; outside object creation at most a fifth of the
// ASCII load; the save at most 3 times the durable write of its bytes and
// at most OSG's .ive write.
#include "qvbenchcontext.h"
#include "io/qvqsaloader.h"
#include "io/qvqsbloader.h"
#include "io/qvqsbsaver.h"
#include "io/qvsavetransaction.h"
#include "io/qvscenestorage.h"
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

#include "qvbenchheap.h"
#include "qvbenchpaired.h"
#include "qvbenchscene.h"
#include "qvbenchsceneside.h"
#include "qvmodelbench.h"

#include <benchmark/benchmark.h>

#ifdef QV_BENCH_OSG
#include "qvbenchosgscene.h"

#include <osgDB/ReadFile>
#include <osgDB/WriteFile>
#endif

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const int kObjects = qvBenchScene::kObjects;
const int kLargeObjects = 100000;

std::string g_directory;
bool g_bOsg = false;

using qvBenchScene::loadSide;
using qvBenchScene::sceneSide;
using qvBenchScene::sizeName;

std::string sceneFile(int objects, const char* ending)
{
    return qvBenchScene::fileIn(g_directory, objects, ending);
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

qvBenchSide createSide(int objects)
{
    return sceneSide("create" + sizeName(objects), objects, [objects] { return buildScene(objects); });
}

qvBenchSide readSide(int objects)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    const std::string file = sceneFile(objects, "qsb");
    return qvBenchSide{"read" + sizeName(objects), objects, [bytes, file] { return qvBenchReadFile(file, *bytes); },
                       [bytes] { std::vector<uint8_t>().swap(*bytes); }};
}

// A side that writes a file, each time a new one; the file goes outside the
// timing.
qvBenchSide writeSide(const std::string& name, const char* ending, std::function<bool(const std::string&)> write)
{
    const std::string file = g_directory + "/written-" + name + "." + ending;
    return qvBenchSide{name, kObjects, [write, file] { return write(file); },
                       [file] { std::remove(file.c_str()); }};
}

#ifdef QV_BENCH_OSG
// OSG's read of the .ive file.
qvBenchSide osgLoadSide(int objects)
{
    return qvBenchScene::osgLoadSide("ive" + sizeName(objects), objects, sceneFile(objects, "ive"));
}
#endif

// Our loads at both sizes beside OSG's, and beside the plain creation of
// the same objects: all in the same rounds, so that the growth of the cost
// per object from 10,000 to 100,000 objects is measured in pairs too.
void BM_BinaryLoad(benchmark::State& state)
{
    std::vector<qvBenchSide> sides{loadSide("qsb10k", kObjects, sceneFile(kObjects, "qsb")),
                                   loadSide("qsb100k", kLargeObjects, sceneFile(kLargeObjects, "qsb")),
                                   createSide(kObjects), createSide(kLargeObjects)};
    std::vector<qvBenchRatio> ratios{{"qsb100k", "qsb10k"}, {"create100k", "create10k"}};
#ifdef QV_BENCH_OSG
    if (g_bOsg)
    {
        sides.push_back(osgLoadSide(kObjects));
        sides.push_back(osgLoadSide(kLargeObjects));
        ratios.insert(ratios.end(), {{"qsb10k", "ive10k"}, {"qsb100k", "ive100k"}, {"ive100k", "ive10k"}});
    }
#endif
    qvTimePairedSides(state, sides, ratios);
}

// The binary load beside the ASCII load of the same scene, the plain
// creation of its objects and the plain read of its file.
void BM_BinaryBesideAscii(benchmark::State& state)
{
    std::map<std::string, double> t = qvTimePairedSides(state,
                                                        {readSide(kObjects), createSide(kObjects),
                                                         loadSide("qsa10k", kObjects, sceneFile(kObjects, "qsa")),
                                                         loadSide("qsb10k", kObjects, sceneFile(kObjects, "qsb"))},
                                                        {{"qsb10k", "read10k"}});
    if (!t.empty() && t["qsa10k"] > t["create10k"])
        state.counters["outside creation qsb/qsa"] = (t["qsb10k"] - t["create10k"]) / (t["qsa10k"] - t["create10k"]);
}

// The save beside the plain writes of the same bytes, its collect walk
// alone and OSG's .ive write of the tree OSG read. The writes are timed by
// the clock: a file flushed to the disk costs waiting more than CPU time.
void BM_BinarySave(benchmark::State& state)
{
    qvSceneRoot* pRoot = qvSgSingletons::getSceneStorage().loadScene(sceneFile(kObjects, "qsb"));
    std::vector<uint8_t> bytes;
    qvBenchReadFile(sceneFile(kObjects, "qsb"), bytes);
    qvObjectCollectTreeWalker walker;
    std::vector<qvBenchSide> sides{
        writeSide("save", "qsb", [&](const std::string& file) { return pRoot && qvQSBSaver().save(pRoot, file); }),
        // The saved file's bytes written from memory, plainly.
        writeSide("write", "qsb",
                  [&](const std::string& file) {
                      std::FILE* pFile = std::fopen(file.c_str(), "wb");
                      if (!pFile)
                          return false;
                      const bool written = std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
                      return std::fclose(pFile) == 0 && written;
                  }),
        // The same bytes written as the save writes its files: beside the
        // file, flushed to the disk and moved into place.
        writeSide("durable", "qsb",
                  [&](const std::string& file) {
                      qvSaveTransaction transaction;
                      const bool written = transaction.writeFile(file, [&](std::FILE* pFile) {
                          return std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
                      });
                      return transaction.commit() && written;
                  }),
        // The save's first step alone: the collect walker gathering the
        // scene's objects into its sets by category, as the save does before
        // it writes a byte (each walk also empties the sets of the one
        // before, as a save's walker is emptied). It is part of the save's
        // time by the walker's design and shows how far the save can come
        // towards a plain write.
        qvBenchSide{"collect", kObjects,
                    [&] {
                        if (!pRoot)
                            return false;
                        walker.walk(pRoot);
                        return !walker.getCollectedObjects().empty();
                    },
                    [] {}}};
    std::vector<qvBenchRatio> ratios{{"save", "write"}, {"save", "durable"}, {"collect", "write"}};
#ifdef QV_BENCH_OSG
    // OSG writes plainly: nothing flushed to the disk, nothing moved into
    // place.
    osg::ref_ptr<osg::Node> tree;
    if (g_bOsg)
    {
        tree = osgDB::readRefNodeFile(sceneFile(kObjects, "ive"));
        sides.push_back(
            writeSide("ivesave", "ive", [&](const std::string& file) { return tree && osgDB::writeNodeFile(*tree, file); }));
        ratios.emplace_back("save", "ivesave");
    }
#endif
    std::map<std::string, double> t = qvTimePairedSides(state, sides, ratios, qvBenchClock::WALL);
    // The save less what the flush and move cost a plain write, beside OSG's
    // plain write: the like-for-like figure.
    if (t.count("ivesave") && t["ivesave"] > 0)
        state.counters["save less flush/ivesave"] = (t["save"] - (t["durable"] - t["write"])) / t["ivesave"];
    if (pRoot)
        qvSgSingletons::getSceneManager().destroyScene(pRoot);
}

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
#endif

void printTable(const qvPairedReporter& reporter)
{
    const qvBenchFigure none;
    const qvBenchFigure ours = reporter.figure("BM_BinaryLoad", "qsb10k");
    if (!ours.known())
        return;
    auto load = [&](const char* counter) { return reporter.figure("BM_BinaryLoad", counter); };
    auto beside = [&](const char* counter) { return reporter.figure("BM_BinaryBesideAscii", counter); };
    auto save = [&](const char* counter) { return reporter.figure("BM_BinarySave", counter); };
    qvPrintFigureHeader(ours.runs);
    qvPrintFigure("binary load, us per object at 10k (peer: OSG .ive read)", ours, load("ive10k"),
                  load("qsb10k/ive10k"), 1.0);
    qvPrintFigure("binary load, us per object at 100k (peer: OSG .ive read)", load("qsb100k"), load("ive100k"),
                  load("qsb100k/ive100k"), 1.0);
    qvPrintFigure("binary load, cost per object at 100k / at 10k (peer: OSG's)", load("qsb100k/qsb10k"),
                  load("ive100k/ive10k"), none, 1.2);
    qvPrintFigure("creation and linking by hand, us per object at 10k", load("create10k"), none, none, 0);
    qvPrintFigure("creation and linking by hand, cost per object at 100k / at 10k", load("create100k/create10k"),
                  none, none, 0);
    qvPrintFigure("binary load outside creation / ASCII load outside creation", beside("outside creation qsb/qsa"),
                  none, none, 0.2);
    qvPrintFigure("binary load, us per object at 10k (peer: plain read of the file)", beside("qsb10k"),
                  beside("read10k"), beside("qsb10k/read10k"), 0);
    qvPrintFigure("binary save, us per object (peer: the bytes written durably)", save("save"), save("durable"),
                  save("save/durable"), 3.0);
    qvPrintFigure("binary save, us per object (peer: OSG .ive write)", save("save"), save("ivesave"),
                  save("save/ivesave"), 1.0);
    qvPrintFigure("binary save less the flush and move OSG does not do / OSG .ive write",
                  save("save less flush/ivesave"), none, none, 1.0);
    qvPrintFigure("the save's collect walk, us per object (peer: plain write)", save("collect"), save("write"),
                  save("collect/write"), 0);
}
}

int main(int argc, char** argv)
{
    qvBenchKeepFreedMemory();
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
    g_bOsg = writeOsgScene(kObjects) && writeOsgScene(kLargeObjects);
#endif

    qvRegisterPaired("BM_BinaryLoad", BM_BinaryLoad);
    qvRegisterPaired("BM_BinaryBesideAscii", BM_BinaryBesideAscii);
    qvRegisterPaired("BM_BinarySave", BM_BinarySave);
    qvPairedReporter reporter;
    qvRunPairedBenchmarks(argc, argv, reporter);
    printTable(reporter);

    finishSceneGraph();
    std::error_code error;
    std::filesystem::remove_all(g_directory, error);
    return 0;
}
