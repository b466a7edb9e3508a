// Feeds arbitrary bytes to the 3DS importer as a .3ds file beside a texture
// image that loads. The import must neither crash, nor read or write out of
// bounds, nor leak, nor take long, nor go deeper than a small call stack;
// what it gives must be a scene whose meshes hold only what can be drawn
// (every index below the vertex count, a normal per vertex, texture
// coordinates one per vertex or none, a property set on every shape), and
// the scene is drawn once as a host would.
#include "io/qv3dsloader.h"
#include "render/qvrenderaction.h"
#include "render/qvtexturestorage.h"
#include "scene/qvcustomshape.h"
#include "scene/qvgroup.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"
#include "scene/qvvertexcontainer.h"

#include "qvfilelocator.h"
#include "qvfuzzcontext.h"
#include "qvfuzzfiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
qv3DSLoader* g_pLoader = nullptr;
std::string g_file;

void check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

// A 1 x 1 uncompressed true-colour TGA file.
void writeTGA(const std::string& file)
{
    const uint8_t bytes[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 0, 0, 255};
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

void checkShape(const qvCustomShape* pShape)
{
    check(pShape->getRenderPropertySet() != nullptr, "every shape has a property set");
    const qvVertexContainer* pContainer =
        pShape->getGeometry() ? pShape->getGeometry()->getVertexContainer() : nullptr;
    check(pContainer != nullptr, "every shape has a vertex container");
    const unsigned n = pContainer->m_pVertexArray->getNumberOfElements();
    check(pContainer->m_pNormalsArray->getNumberOfElements() == n, "one normal per vertex");
    const unsigned uvs = pContainer->m_pTextureCoordinateArray->getNumberOfElements();
    check(uvs == 0 || uvs == n, "texture coordinates one per vertex or none");
    for (unsigned row = 0; row < pContainer->m_IndexArrays.getNumberOfVectors(); ++row)
    {
        const auto& indices = pContainer->m_IndexArrays[row];
        check(indices.getNumberOfElements() % 3 == 0, "whole triangles");
        for (unsigned i = 0; i < indices.getNumberOfElements(); ++i)
            check(indices[i] < n, "every index below the vertex count");
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qvFuzzMakeContext(32);
    initSceneGraph(nullptr);
    g_pLoader = new qv3DSLoader;
    // The seeds name WALL.TGA; it lies beside the file as wall.tga.
    const std::string texture = qvFuzzFiles::path("wall.tga");
    g_file = qvFuzzFiles::path("scene.3ds");
    if (g_file.empty())
        return 1;
    writeTGA(texture);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A new file each time: a file cut to nothing and written again is
    // written out to the disk at once by some file systems, which makes a
    // run wait for the disk.
    std::remove(g_file.c_str());
    if (!qvFuzzFiles::write(g_file, data, size))
        return 0;
    g_pLoader->isReadable(g_file);
    qvSceneManager& manager = qvSgSingletons::getSceneManager();
    qvSceneRoot* pRoot = g_pLoader->load(g_file);
    check(!g_pLoader->isInUse(), "the importer is free again");
    if (!pRoot)
    {
        check(manager.getSceneCount() == 0, "a failed import makes no scene");
        return 0;
    }
    const qvGroup* pWorld = pRoot->getWorldRoot();
    check(pWorld != nullptr && pWorld->getChildCount() >= 2, "the head lights are there");
    for (unsigned i = 0; i < pWorld->getChildCount(); ++i)
        if (const qvCustomShape* pShape = dynamic_cast<const qvCustomShape*>(pWorld->getChild(i)))
            checkShape(pShape);
    {
        qvRenderAction action;
        action.setScene(pRoot);
        action.applyPhysics(0.02f);
        action.applyRender();
    }
    manager.destroyScene(pRoot);
    // Every texture went with the scene.
    check(qvTextureStorage::instance().getNumberOfImages() == 0, "no texture outlives its scene");
    return 0;
}
