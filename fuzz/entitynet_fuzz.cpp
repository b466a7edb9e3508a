// Feeds arbitrary bytes to the entity-network loader as a network file,
// beside a shape file of three shapes ({A}, {B}, {C}). What the loader takes
// must then animate a frame, and save and read back as the same number of
// entities. The loader's own exceptions (an unknown entity type, a document
// the XML library refuses) are expected; nothing may crash, read or write
// out of bounds or leak, and the loader must read on after any of them.
#include "entitynet/qventitynet.h"
#include "entitynet/qventitynetloader.h"
#include "entitynet/qventitynetsaver.h"
#include "entitynet/qvnetworknode.h"
#include "io/qvscenestorage.h"
#include "scene/qvcustomshape.h"
#include "scene/qvgroup.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"
#include "scene/qvtriangles.h"
#include "scene/qvvertexcontainer.h"

#include "qvfuzzcontext.h"
#include "qvfuzzfiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace
{
qvEntityNetLoader* g_pLoader = nullptr;
std::string g_shapes;
std::string g_net;
std::string g_saved;
std::string g_savedShapes;

// The shape file the seeds name: three squares with known assembly
// identifiers.
bool writeShapes()
{
    qvSceneRoot* pScene = qvSgSingletons::getSceneManager().createNewScene();
    qvGroup* pWorld = new qvGroup;
    for (const char* id : {"{A}", "{B}", "{C}"})
    {
        qvVertexContainer* pContainer = new qvVertexContainer;
        pContainer->initVertexArray(4, false);
        pContainer->m_pVertexArray->pushBack(qvVec3f(0, 0, 0));
        pContainer->m_pVertexArray->pushBack(qvVec3f(1, 0, 0));
        pContainer->m_pVertexArray->pushBack(qvVec3f(1, 1, 0));
        pContainer->m_pVertexArray->pushBack(qvVec3f(0, 1, 0));
        qvTriangles* pTriangles = new qvTriangles;
        pTriangles->setVertexContainer(pContainer);
        qvCustomShape* pShape = new qvCustomShape;
        pShape->setGeometry(pTriangles);
        pShape->setAssemblyID(id);
        pWorld->addChild(pShape);
    }
    pScene->setWorldRoot(pWorld);
    const bool saved = qvSgSingletons::getSceneStorage().saveScene(pScene, g_shapes);
    qvSgSingletons::getSceneManager().destroyScene(pScene);
    return saved;
}

unsigned countEntities(const qvEntityNet& net)
{
    unsigned count = 0;
    std::vector<const qvNetworkNode*> pending;
    if (net.getRoot().hasChild())
        pending.push_back(net.getRoot().firstChild());
    while (!pending.empty())
    {
        const qvNetworkNode* pNode = pending.back();
        pending.pop_back();
        ++count;
        if (pNode->hasParent() && !pNode->isLastChild())
            pending.push_back(pNode->getNextSibling());
        if (pNode->hasChild())
            pending.push_back(pNode->firstChild());
    }
    return count;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qvFuzzMakeContext(16);
    initSceneGraph(nullptr);
    // Each input writes and reads several files.
    g_shapes = qvFuzzFiles::path("shapes.qsa");
    g_net = qvFuzzFiles::path("net.script");
    g_saved = qvFuzzFiles::path("saved.script");
    g_savedShapes = qvFuzzFiles::path("savedshapes.qsa");
    if (g_shapes.empty())
        std::abort();
    if (!writeShapes())
        std::abort();
    g_pLoader = new qvEntityNetLoader;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& file = g_net;
    if (!qvFuzzFiles::write(file, data, size))
        return 0;

    g_pLoader->isReadable(file);
    qvEntityNet net;
    try
    {
        g_pLoader->load(file, net);
    }
    catch (const std::exception&)
    {
        // What was read before the failure stays and must work as well.
    }
    net.animate(0.02f);
    if (net.empty())
        return 0;

    // Saved and read back, the network has as many entities.
    const std::string& saved = g_saved;
    net.setShapeFileName(g_savedShapes);
    if (!qvEntityNetSaver().save(net, saved))
        std::abort();
    qvEntityNet again;
    g_pLoader->load(saved, again);
    if (countEntities(again) != countEntities(net))
        std::abort();
    return 0;
}
