/*
 * Tests qvVertexContainer through a holder that keeps one reference for the test's length. A new
 * container has four empty arrays and no face sets. initIndexArray reads its count as signed, so
 * counts at or above 2^31 give no rows. The array initialisers either size an array to its count
 * or leave it empty. getFaces yields only the whole triangles of a row's used indices, and answers
 * null with one assertion for a face set that does not exist.
 */
#include "scene/qvvertexcontainer.h"

#include "base/qvassert.h"
#include "math/qvvec3f.h"

#include <gtest/gtest.h>

namespace
{
struct ContainerHolder
{
    // The reference taken here is released by unref in the destructor, so the container stays
    // alive exactly as long as the holder does.
    ContainerHolder() : vc(new qvVertexContainer) { vc->ref(); }
    ~ContainerHolder() { vc->unref(); }
    qvVertexContainer* vc;
};
}

TEST(qvVertexContainer, StartsWithFourEmptyArraysAndNoFaceSets)
{
    ContainerHolder h;
    EXPECT_EQ(qvVertexContainer::getClassType(), QV_VERTEX_CONTAINER);
    EXPECT_EQ(h.vc->getObjectType(), QV_VERTEX_CONTAINER);
    ASSERT_NE(h.vc->m_pVertexArray, nullptr);
    ASSERT_NE(h.vc->m_pNormalsArray, nullptr);
    ASSERT_NE(h.vc->m_pColorArray, nullptr);
    ASSERT_NE(h.vc->m_pTextureCoordinateArray, nullptr);
    EXPECT_TRUE(h.vc->m_pVertexArray->isEmpty());
    EXPECT_TRUE(h.vc->m_pNormalsArray->isEmpty());
    EXPECT_TRUE(h.vc->m_pColorArray->isEmpty());
    EXPECT_TRUE(h.vc->m_pTextureCoordinateArray->isEmpty());
    EXPECT_EQ(h.vc->m_IndexArrays.getNumberOfVectors(), 0u);
}

TEST(qvVertexContainer, IndexArrayCountIsReadAsSigned)
{
    struct Case
    {
        unsigned n;
        unsigned rows;
    } cases[] = {{3, 3}, {1, 1}, {0, 0}, {0u - 1u, 0}, {0x80000000u, 0}};
    ContainerHolder h;
    for (const Case& c : cases)
    {
        // Each case starts from five rows, one of them non-empty, so the check also shows that
        // re-initialising drops the old rows and their contents.
        h.vc->initIndexArray(5);
        h.vc->m_IndexArrays.initVector(4, 2);
        h.vc->initIndexArray(c.n);
        ASSERT_EQ(h.vc->m_IndexArrays.getNumberOfVectors(), c.rows) << c.n;
        for (unsigned r = 0; r < c.rows; ++r)
            EXPECT_TRUE(h.vc->m_IndexArrays[r].isEmpty()) << "row " << r << " of " << c.n;
    }
}

TEST(qvVertexContainer, ArrayInitialisersSizeFullOrEmpty)
{
    ContainerHolder h;
    h.vc->m_pVertexArray->pushBack(qvVec3f(1, 2, 3));
    // With false the array keeps no elements, even the one pushed above; with true it holds count
    // elements.
    h.vc->initVertexArray(4, false);
    h.vc->initNormalsArray(4, true);
    h.vc->initColorArray(2, true);
    h.vc->initTextureCoordinateArray(3, false);
    EXPECT_EQ(h.vc->m_pVertexArray->getNumberOfElements(), 0);
    EXPECT_EQ(h.vc->m_pNormalsArray->getNumberOfElements(), 4);
    EXPECT_EQ(h.vc->m_pColorArray->getNumberOfElements(), 2);
    EXPECT_EQ(h.vc->m_pTextureCoordinateArray->getNumberOfElements(), 0);
    // After an empty initialise, pushBack appends at index 0, giving one element.
    h.vc->m_pVertexArray->pushBack(qvVec3f(1, 2, 3));
    EXPECT_EQ(h.vc->m_pVertexArray->getNumberOfElements(), 1);
}

TEST(qvVertexContainer, FacesAreWholeTrianglesOfARow)
{
    struct Case
    {
        unsigned indices;
        unsigned faces;
    } cases[] = {{7, 2}, {6, 2}, {3, 1}, {2, 0}, {0, 0}};
    ContainerHolder h;
    for (const Case& c : cases)
    {
        h.vc->initIndexArray(1);
        qvDynamicVector<unsigned>& row = h.vc->m_IndexArrays.initVector(0, c.indices);
        for (unsigned i = 0; i < c.indices; ++i)
            row[i] = 10 + i;
        const qvFace* pFaces = nullptr;
        unsigned nFaces = 99;
        h.vc->getFaces(0, pFaces, nFaces);
        EXPECT_EQ(nFaces, c.faces) << c.indices;
        if (c.faces > 1)
        {
            EXPECT_EQ(pFaces[1].m_nIndex[0], 13u);
            EXPECT_EQ(pFaces[1].m_nIndex[2], 15u);
        }
    }

    // Slots grown past the elements in use hold no faces.
    h.vc->initIndexArray(1);
    // Five pushed indices give 5 / 3 = 1 face, whatever capacity the row grew to.
    for (unsigned i = 0; i < 5; ++i)
        h.vc->m_IndexArrays[0].pushBack(i);
    const qvFace* pFaces = nullptr;
    unsigned nFaces = 0;
    h.vc->getFaces(0, pFaces, nFaces);
    EXPECT_EQ(nFaces, 1u);

    // A face set that does not exist has no faces.
    qvAssert::reset();
    h.vc->getFaces(3, pFaces, nFaces);
    EXPECT_EQ(pFaces, nullptr);
    EXPECT_EQ(nFaces, 0u);
    EXPECT_EQ(qvAssert::failureCount(), 1u);
}
