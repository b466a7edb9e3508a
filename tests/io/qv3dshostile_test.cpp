// The 3DS importer on files made to break it: truncations, chunk lengths
// that cannot be right, over-long names and chunks, and nesting far deeper
// than a call stack holds. Each import must end with a group whose meshes
// the library can draw or with one error message, and leave nothing behind.
#include "io/qv3dstestfixture.h"
#include "render/qvtextureimage.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvtexturerenderproperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qv3DSBytes;

namespace
{
uint16_t u16At(const std::string& bytes, size_t at)
{
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

uint32_t u32At(const std::string& bytes, size_t at)
{
    return uint32_t(u16At(bytes, at)) | uint32_t(u16At(bytes, at + 2)) << 16;
}

void setU32(std::string& bytes, size_t at, uint32_t value)
{
    bytes.replace(at, 4, u32(value));
}

// Where the chunk headers of a well-formed file stand, with the end of each
// one's parent: the chunks inside the chunks that hold chunks (inside a
// named object after its name, inside a face list after its faces).
struct Header
{
    size_t at;
    size_t parentEnd;
};

std::vector<Header> headersOf(const std::string& bytes)
{
    std::vector<Header> headers;
    struct Span
    {
        size_t begin, end;
    };
    std::vector<Span> spans = {{0, bytes.size()}};
    while (!spans.empty())
    {
        const Span span = spans.back();
        spans.pop_back();
        for (size_t at = span.begin; at + 6 <= span.end;)
        {
            const uint16_t id = u16At(bytes, at);
            const size_t end = at + u32At(bytes, at + 2);
            if (end <= at + 6 || end > span.end)
                break;
            headers.push_back({at, span.end});
            size_t inside = at + 6;
            if (id == 0x4000)
                inside = bytes.find('\0', inside) + 1;
            else if (id == 0x4120)
                inside += 2 + 8 * size_t(u16At(bytes, inside));
            else if (id == 0x4600)
                inside += 12;
            else if (id != 0x4D4D && id != 0x3D3D && id != 0xAFFF && id != 0xA200 && id != 0x4100 && id != 0xA020)
                inside = end;
            if (inside < end)
                spans.push_back({inside, end});
            at = end;
        }
    }
    return headers;
}

// depth chunks of the identifier, each holding the prefix and then the next
// one, the innermost the prefix and inner.
std::string nested(uint16_t id, const std::string& prefix, size_t depth, const std::string& inner)
{
    std::string bytes;
    bytes.reserve(depth * (6 + prefix.size()) + inner.size());
    for (size_t level = 0; level < depth; ++level)
        bytes += chunkWithLength(id, uint32_t((depth - level) * (6 + prefix.size()) + inner.size()), prefix);
    return bytes + inner;
}

std::string readAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class qv3DSHostileTest : public qv3DSTest
{
protected:
    // Imports the bytes and checks what any import must give: a group whose
    // meshes hold only what can be drawn, or one error and null. Answers the
    // group (held by the test) or null.
    qvGroup* importChecked(const std::string& bytes)
    {
        m_messages.clear();
        // A new file each time: rewriting one in place makes the file system
        // write it out to the disk at once.
        std::error_code ignored;
        fs::remove(m_dir.path("hostile.3ds"), ignored);
        const std::string path = m_dir.write("hostile.3ds", bytes);
        qvGroup* pGroup = attachFile(path);
        EXPECT_FALSE(m_loader.isInUse());
        if (!pGroup)
        {
            EXPECT_EQ(1u, messageCount(14));
            return nullptr;
        }
        EXPECT_EQ(0u, messageCount(14));
        for (qvCustomShape* pShape : shapesOf(pGroup))
        {
            const qvVertexContainer* pContainer = containerOf(pShape);
            const unsigned n = pContainer->m_pVertexArray->getNumberOfElements();
            const std::vector<unsigned> indices = indicesOf(pContainer);
            EXPECT_EQ(0u, indices.size() % 3);
            for (unsigned index : indices)
                EXPECT_LT(index, n);
            EXPECT_EQ(n, pContainer->m_pNormalsArray->getNumberOfElements());
            const unsigned uvs = pContainer->m_pTextureCoordinateArray->getNumberOfElements();
            EXPECT_TRUE(uvs == 0 || uvs == n);
            EXPECT_NE(nullptr, pShape->getRenderPropertySet());
        }
        return pGroup;
    }

    static std::string realFile(const std::string& name)
    {
        return readAll(qvTestDataPath("3ds/" + name));
    }
    static bool haveTestData() { return fs::is_regular_file(qvTestDataPath("3ds/test1.3ds")); }
};
}

TEST_F(qv3DSHostileTest, EveryTruncationOfARealFileImportsWhatIsWholeOrFails)
{
    if (!haveTestData())
        GTEST_SKIP() << "no shared 3DS test data";
    // Its textures are not beside the copies: the truncations run fast.
    const std::string bytes = realFile("test1.3ds");
    // Past the editor chunk only key frames are cut: every mesh is whole.
    const size_t editorEnd = 6 + 10 + 9075;
    size_t imported = 0;
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        SCOPED_TRACE(length);
        const qvGroup* pGroup = importChecked(bytes.substr(0, length));
        if (length < 6)
        {
            ASSERT_EQ(nullptr, pGroup);
        }
        if (length >= editorEnd)
        {
            ASSERT_EQ(9u, shapesOf(pGroup).size());
        }
        imported += pGroup != nullptr;
        m_groups.clear();
    }
    EXPECT_GT(imported, bytes.size() - editorEnd);
}

TEST_F(qv3DSHostileTest, ChunkLengthsThatCannotBeRightEndTheirChunkWithinTheFile)
{
    if (!haveTestData())
        GTEST_SKIP() << "no shared 3DS test data";
    const std::string real = realFile("cubes_with_alpha.3DS");
    const std::string built =
        file(material(materialName("M") + diffuse(colorBytes(1, 2, 3)) + textureMap("X.PNG")) +
             meshObject("A", squareVertices(), squareFaces(), "M", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}) +
             lightObject("L", {1, 2, 3}, colorFloats(1, 1, 1) + spot({0, 0, 0}, 10, 20, chunk(0x4656, f32(5)))) +
             meshObject("B", squareVertices(), squareFaces()));
    for (const std::string* pBytes : {&real, &built})
    {
        const std::vector<Header> headers = headersOf(*pBytes);
        ASSERT_GT(headers.size(), 20u);
        for (const Header& header : headers)
        {
            const uint32_t pastParent = uint32_t(header.parentEnd - header.at + 1);
            for (uint32_t length : {0u, 5u, 6u, pastParent, uint32_t(pBytes->size() + 100), 0xFFFFFFFFu})
            {
                SCOPED_TRACE("chunk " + std::to_string(u16At(*pBytes, header.at)) + " at " +
                             std::to_string(header.at) + " of length " + std::to_string(length));
                std::string bytes = *pBytes;
                setU32(bytes, header.at + 2, length);
                importChecked(bytes);
                m_groups.clear();
            }
        }
    }
}

TEST_F(qv3DSHostileTest, HostileFilesImportAsFarAsTheyCan)
{
    const std::string box = meshObject("Box", squareVertices(), squareFaces());
    const std::string longName(300, 'n');
    // Each editor chunk holds its mesh version first, so that the next one
    // is read as a chunk of it.
    const std::string editor50000 = nested(0x3D3D, chunk(0x3D3E, u32(3)), 50000, box);
    const std::string maps100000 = nested(0xA200, "", 100000, chunk(0xA300, cstr("DEEP.PNG")));
    std::string bigVersion = u32(4) + std::string(300 * 1024, '\x7F');

    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> names; // of the imported children
        size_t warnings;
    };
    const Case cases[] = {
        {"a main chunk of length 0", chunkWithLength(0x4D4D, 0, version(3) + editor(box)), {}, 0},
        {"a main chunk of length 5", chunkWithLength(0x4D4D, 5, version(3) + editor(box)), {}, 0},
        // The editor's content is then read at the main chunk's level.
        {"an editor chunk of length 0", chunk(0x4D4D, chunkWithLength(0x3D3D, 0, chunk(0x3D3E, u32(3)) + box)), {"Box"}, 0},
        {"a main chunk longer than the file", chunkWithLength(0x4D4D, 0xFFFFFFFF, editor(box)), {"Box"}, 0},
        {"an object longer than its editor", chunk(0x4D4D, editor(chunkWithLength(0x4000, 100000, cstr("Box") +
                                                                     triangleMesh(vertexList(squareVertices()) + faceList(squareFaces()))))),
         {"Box"}, 0},
        {"a 300-byte object name", file(meshObject(longName, squareVertices(), squareFaces()) + box),
         {std::string(254, 'n'), "Box"}, 0},
        {"an object name without its zero", file(box + chunk(0x4000, longName)), {"Box"}, 0},
        {"a 300 kB version chunk", chunk(0x4D4D, chunk(0x0002, bigVersion) + editor(box)), {"Box"}, 1},
        {"an editor chunk nested 50,000 deep", chunk(0x4D4D, editor50000), {"Box"}, 0},
        {"texture maps nested 100,000 deep",
         file(material(materialName("Deep") + maps100000) + meshObject("Box", squareVertices(), squareFaces(), "Deep")),
         {"Box"}, 0},
        {"a face-material group without its zero", file(namedObject("Box", triangleMesh(vertexList(squareVertices()) +
                                                        faceList(squareFaces(), chunk(0x4130, longName))))),
         {"Box"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qvGroup* pGroup = importChecked(c.bytes);
        ASSERT_NE(nullptr, pGroup);
        EXPECT_EQ(c.names, namesOf(pGroup));
        EXPECT_EQ(c.warnings, messageCount(3));
    }

    // What is kept of over-long names is their first 254 characters, and a
    // material or texture named so is found under it.
    const std::string longMaterial(300, 'm');
    const std::string longFile = std::string(296, 'f') + ".PNG";
    qvGroup* pGroup = importChecked(file(material(materialName(longMaterial) + diffuse(colorBytes(255, 0, 0)) +
                                                  textureMap(longFile)) +
                                         meshObject("Box", squareVertices(), squareFaces(), longMaterial)));
    ASSERT_NE(nullptr, pGroup);
    const qvRenderPropertySet* pSet = shapesOf(pGroup)[0]->getRenderPropertySet();
    EXPECT_EQ(std::string(254, 'm'), pSet->getName());
    auto* pTexture = dynamic_cast<qvTextureRenderProperty*>(pSet->getRenderProperty(QV_TEXTURE_RENDER_PROPERTY));
    ASSERT_NE(nullptr, pTexture);
    EXPECT_EQ(std::string(254, 'f'), pTexture->getTextureImage(0)->getTextureLookUpName());

    // The texture at the bottom of the nested maps is bound.
    pGroup = importChecked(cases[9].bytes);
    ASSERT_NE(nullptr, pGroup);
    pTexture = dynamic_cast<qvTextureRenderProperty*>(
        shapesOf(pGroup)[0]->getRenderPropertySet()->getRenderProperty(QV_TEXTURE_RENDER_PROPERTY));
    ASSERT_NE(nullptr, pTexture);
    EXPECT_EQ("DEEP.PNG", pTexture->getTextureImage(0)->getTextureLookUpName());
}
