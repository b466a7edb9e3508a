#ifndef QVBENCHSCENESIDE_H
#define QVBENCHSCENESIDE_H

// The sides of the scene load benchmarks that make a scene (see
// qvBenchSide): ours through the scene storage and, with OSG's development
// files (QV_BENCH_OSG), OpenSceneGraph's read of the same scene. Each side
// holds its own product, so that the sides can be handed around freely.

#include "io/qvscenestorage.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"

#include "qvbenchpaired.h"

#ifdef QV_BENCH_OSG
#include <osg/Node>
#include <osg/ref_ptr>
#include <osgDB/ReadFile>
#endif

#include <functional>
#include <memory>
#include <string>

namespace qvBenchScene
{
// "10k" for 10,000 objects: the ending of the sides' names.
inline std::string sizeName(int objects)
{
    return std::to_string(objects / 1000) + "k";
}

// The scene file of that many objects in the directory, in the format the
// ending names.
inline std::string fileIn(const std::string& directory, int objects, const char* ending)
{
    return directory + "/scene" + std::to_string(objects) + "." + ending;
}

// A side that makes a scene, destroyed outside the timing.
inline qvBenchSide sceneSide(const std::string& name, int objects, std::function<qvSceneRoot*()> make)
{
    auto pRoot = std::make_shared<qvSceneRoot*>(nullptr);
    return qvBenchSide{name, objects, [make, pRoot] { return (*pRoot = make()) != nullptr; },
                       [pRoot] {
                           qvSgSingletons::getSceneManager().destroyScene(*pRoot);
                           *pRoot = nullptr;
                       }};
}

// A load of the file as a user makes it: through the scene storage, which
// picks the loader by the file's ending.
inline qvBenchSide loadSide(const std::string& name, int objects, const std::string& file)
{
    return sceneSide(name, objects, [file] { return qvSgSingletons::getSceneStorage().loadScene(file); });
}

#ifdef QV_BENCH_OSG
// OSG's read of the file into a tree, as its users read one; the tree is let
// go outside the timing, as our scenes are destroyed.
inline qvBenchSide osgLoadSide(const std::string& name, int objects, const std::string& file)
{
    auto read = std::make_shared<osg::ref_ptr<osg::Node>>();
    return qvBenchSide{name, objects, [read, file] { return (*read = osgDB::readRefNodeFile(file)) != nullptr; },
                       [read] { *read = nullptr; }};
}
#endif
}

#endif
