#ifndef QVSAVETESTSUPPORT_H
#define QVSAVETESTSUPPORT_H

#include "math/qvmatrix4f.h"
#include "math/qvvec2f.h"
#include "math/qvvec3f.h"
#include "scene/qvcustomshape.h"
#include "scene/qvscenemanager.h"
#include "scene/qvtriangles.h"
#include "scene/qvvertexcontainer.h"
#include "support/qvtestsupport.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Helpers of the tests that save scenes and networks and compare what they
// wrote.
namespace qvSaveTest
{
// The text with every identifier renamed by its first appearance: the
// values of "OID" become #1, #2, ... and those of "AssemblyID" and
// "ShapeAssemblyID" @1, @2, ..., one numbering for both. Two saves of the
// same scene, whose objects carry other identifiers, then read alike.
inline std::string numberIdentifiers(const std::string& text)
{
    std::map<std::string, int> objects;
    std::map<std::string, int> assemblies;
    std::string result;
    result.reserve(text.size());
    size_t last = 0;
    for (size_t at = text.find("ID=\"", 0); at != std::string::npos; at = text.find("ID=\"", at + 4))
    {
        const size_t nameStart = text.find_last_of(" \t\n<", at) + 1;
        const std::string name = text.substr(nameStart, at + 2 - nameStart);
        const bool object = name == "OID";
        if (!object && name != "AssemblyID" && name != "ShapeAssemblyID")
            continue;
        const size_t valueStart = at + 4;
        const size_t valueEnd = text.find('"', valueStart);
        if (valueEnd == std::string::npos)
            break;
        std::map<std::string, int>& numbers = object ? objects : assemblies;
        const auto inserted = numbers.emplace(text.substr(valueStart, valueEnd - valueStart), int(numbers.size()) + 1);
        result.append(text, last, valueStart - last);
        result += (object ? "#" : "@") + std::to_string(inserted.first->second);
        last = valueEnd;
        at = valueEnd - 3;
    }
    result.append(text, last, std::string::npos);
    return result;
}

// How often needle occurs in text.
inline size_t countOf(const std::string& text, const std::string& needle)
{
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

// The identity scaled along x, moved by (x, y, z).
inline qvMatrix4f placement(float x, float y, float z, float scale = 1)
{
    qvMatrix4f matrix;
    matrix.makeIdentity();
    matrix[0] = scale;
    matrix[12] = x;
    matrix[13] = y;
    matrix[14] = z;
    return matrix;
}

// The library started; the scenes the test makes or loads are destroyed
// after it.
class qvSaveTestFixture : public qvSceneGraphTest
{
protected:
    void TearDown() override
    {
        for (qvSceneRoot* pRoot : m_scenes)
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
        qvSceneGraphTest::TearDown();
    }

    qvSceneRoot* newScene() { return keep(qvSgSingletons::getSceneManager().createNewScene()); }
    // The root, destroyed after the test; null passes.
    qvSceneRoot* keep(qvSceneRoot* pRoot)
    {
        if (pRoot)
            m_scenes.push_back(pRoot);
        return pRoot;
    }

    std::vector<qvSceneRoot*> m_scenes;
};

// Fills the container: its vertices, the other arrays (each empty or one
// per vertex) and its index rows.
inline void fillContainer(qvVertexContainer* pContainer, const std::vector<qvVec3f>& vertices,
    const std::vector<qvVec3f>& normals, const std::vector<qvVec3f>& colors, const std::vector<qvVec2f>& texCoords,
    std::initializer_list<std::vector<unsigned>> rows)
{
    pContainer->initVertexArray(unsigned(vertices.size()), false);
    for (const qvVec3f& v : vertices)
        pContainer->m_pVertexArray->pushBack(v);
    pContainer->initNormalsArray(unsigned(normals.size()), false);
    for (const qvVec3f& v : normals)
        pContainer->m_pNormalsArray->pushBack(v);
    pContainer->initColorArray(unsigned(colors.size()), false);
    for (const qvVec3f& v : colors)
        pContainer->m_pColorArray->pushBack(v);
    pContainer->initTextureCoordinateArray(unsigned(texCoords.size()), false);
    for (const qvVec2f& v : texCoords)
        pContainer->m_pTextureCoordinateArray->pushBack(v);
    pContainer->initIndexArray(unsigned(rows.size()));
    unsigned i = 0;
    for (const std::vector<unsigned>& row : rows)
    {
        if (!row.empty())
        {
            auto& target = pContainer->m_IndexArrays.initVector(i, unsigned(row.size()));
            for (unsigned j = 0; j < row.size(); ++j)
                target[j] = row[j];
        }
        ++i;
    }
}

// A triangle shape over a unit square, with its box built: the half
// diagonal of the square is its radius.
inline qvCustomShape* squareShape(const std::string& name)
{
    qvVertexContainer* pContainer = new qvVertexContainer;
    fillContainer(pContainer, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}, {}, {}, {{0, 1, 2, 0, 2, 3}});
    qvTriangles* pTriangles = new qvTriangles;
    pTriangles->setVertexContainer(pContainer);
    qvCustomShape* pShape = new qvCustomShape;
    pShape->setName(name);
    pShape->setGeometry(pTriangles);
    pShape->updateBoundingBoxSet();
    return pShape;
}
}

#endif
