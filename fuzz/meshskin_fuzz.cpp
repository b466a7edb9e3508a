// Feeds arbitrary bytes to the mesh skin reader as a .skin file beside a
// few images (two that load, one that does not). A load that fails must
// leave the skin as it was; surfaces that name one image share one texture,
// held once for each of them, which goes when the skin gives it back.
// Nothing may crash, read or write out of bounds, or leak.
#include "components/qvmeshskin.h"
#include "render/qvtextureimage.h"
#include "render/qvtexturestorage.h"

#include "qvfuzzcontext.h"
#include "qvfuzzfiles.h"

#include <GL/gl.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
std::string g_directory;

void check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

// A 1 x 1 uncompressed true-colour TGA file.
void writeTGA(const std::string& file, uint8_t r, uint8_t g, uint8_t b)
{
    const uint8_t bytes[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, b, g, r};
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qvFuzzMakeContext(16);
    // Starts the image library.
    qvTextureStorage::instance();
    // The skin names its images beside itself: they and the skin file live
    // in the process's own directory.
    for (const char* name : {"red.tga", "blue.tga", "bad.tga", "models.skin"})
        qvFuzzFiles::path(name);
    g_directory = qvFuzzFiles::directory().path;
    if (g_directory.empty())
        return 1;
    g_directory += "/";
    writeTGA(g_directory + "red.tga", 255, 0, 0);
    writeTGA(g_directory + "blue.tga", 0, 0, 255);
    std::ofstream(g_directory + "bad.tga") << "no image";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvMeshSkin skin("fuzz");
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        skin.load(in, g_directory + "models.skin");
    }
    catch (const std::runtime_error&)
    {
        check(skin.getNumberOfTextures() == 0, "a failed load gives back what it took");
    }
    std::vector<std::string> files;
    std::map<const qvTextureImage*, unsigned> surfaces;
    for (const qvDCListNode<qvMeshSkin::SurfaceTexture>* pNode = skin.getTextures().getHead(); pNode;
         pNode = pNode->getNext())
        ++surfaces[pNode->m_Value.m_First];
    for (const qvDCListNode<qvMeshSkin::SurfaceTexture>* pNode = skin.getTextures().getHead(); pNode;
         pNode = pNode->getNext())
    {
        const qvTextureImage* pImage = pNode->m_Value.m_First;
        check(pImage->getRefCount() == surfaces[pImage], "a skin holds each texture once for each surface");
        check(pImage->getTexture() != 0, "a skin holds only textures that loaded");
        check(skin.getTextureID(pNode->m_Value.m_Second) != 0, "every surface finds a texture");
        files.push_back(pImage->getTextureFileName());
    }
    {
        // Copies share without holding.
        qvMeshSkin copy(skin);
    }
    skin.releaseTextures();
    for (const std::string& file : files)
        check(qvTextureStorage::instance().find(file) == nullptr, "given-back textures leave the storage");
    return 0;
}
