/*
 * Checks qvSceneGraphStates, a cache of OpenGL client state used while rendering. Each instance is
 * in a global registry for its lifetime and starts with one identity matrix on its stack. update
 * points OpenGL at the non-empty vertex, normal, colour and texture-coordinate arrays, and
 * switches a client array only when its presence differs from the cache. reset and destruction
 * switch the arrays off. The current texture property decides which texture units get coordinates,
 * and replacing it moves the old one into the previous slot.
 */
#include "render/qvscenegraphstates.h"

#include "base/qvarray.h"
#include "math/qvvec3f.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtexturetestgl.h"
#include "support/qvtestsupport.h"

#include "qvrcptr.h"

#include <GL/gl.h>

namespace
{
bool enabled(GLenum array)
{
    return glIsEnabled(array) == GL_TRUE;
}

bool registered(const qvSceneGraphStates* states)
{
    // Walks the registry's linked list from its head, comparing each node's stored pointer with
    // the given states.
    for (const qvDCListNode<qvSceneGraphStates*>* p = qvSceneGraphStates::getRegistry().getHead(); p;
         p = p->getNext())
        if (p->m_Value == states)
            return true;
    return false;
}

class qvSceneGraphStatesTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        // Three vertices along the x axis with normals along +z. The empty none and noTexCoords
        // are passed wherever an array is absent.
        for (int i = 0; i < 3; ++i)
        {
            triangle.pushBack(qvVec3f(float(i), 0.0f, 0.0f));
            normals.pushBack(qvVec3f(0.0f, 0.0f, 1.0f));
        }
    }

    qvArray3f triangle;
    qvArray3f normals;
    qvArray3f none;
    qvArray2f noTexCoords;
};
}

TEST_F(qvSceneGraphStatesTest, NewStatesAreRegisteredWithOneIdentityMatrix)
{
    const unsigned before = qvSceneGraphStates::getRegistry().getNumberOfElements();
    {
        qvSceneGraphStates states;
        EXPECT_TRUE(registered(&states));
        EXPECT_EQ(before + 1, qvSceneGraphStates::getRegistry().getNumberOfElements());
        ASSERT_EQ(1u, states.getMatrixStack().getNumberOfElements());
        EXPECT_TRUE(states.getMatrixStack().getFirst() == qvIdentityMatrix4f);
        EXPECT_FALSE(states.isVertexArrayOn() || states.isNormalArrayOn() || states.isColourArrayOn());
        EXPECT_FALSE(states.hasTexCoords());
        EXPECT_EQ(nullptr, states.getCurrentRenderPropertySet());
        EXPECT_EQ(nullptr, states.getCurrentTextureProperty());
        EXPECT_EQ(nullptr, states.getPreviousTextureProperty());
    }
    // Destroying the states at the end of the scope must take them out of the registry again.
    EXPECT_EQ(before, qvSceneGraphStates::getRegistry().getNumberOfElements());
}

TEST_F(qvSceneGraphStatesTest, ClientArraysSwitchOnlyWhenTheirPresenceChanges)
{
    qvSceneGraphStates states;
    states.update(&triangle, &normals, &none, &noTexCoords);
    EXPECT_TRUE(enabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(enabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(enabled(GL_COLOR_ARRAY));
    // OpenGL reports the arrays' own storage as its pointers, so the arrays must stay alive while
    // anything draws from them.
    GLvoid* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(triangle.getArray(), pointer);
    glGetPointerv(GL_NORMAL_ARRAY_POINTER, &pointer);
    EXPECT_EQ(normals.getArray(), pointer);

    // An empty normal array counts as absent, so the cached on state turns into a disable.
    states.update(&triangle, &none, &none, &noTexCoords);
    EXPECT_FALSE(enabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(states.isNormalArrayOn());

    // The cache knows the normal array is off and does not touch it again:
    // a switch made behind its back survives the next container.
    glEnableClientState(GL_NORMAL_ARRAY);
    states.update(&triangle, &none, &none, &noTexCoords);
    EXPECT_TRUE(enabled(GL_NORMAL_ARRAY));

    states.update(&triangle, &none, &triangle, &noTexCoords);
    EXPECT_TRUE(enabled(GL_COLOR_ARRAY));
    EXPECT_TRUE(states.isColourArrayOn());

    // Reset switches off every array, including the normal array that was enabled behind the
    // cache's back above, so it does not go by the cache alone.
    states.reset();
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
        EXPECT_FALSE(enabled(array)) << array;
    EXPECT_FALSE(states.isVertexArrayOn() || states.isNormalArrayOn() || states.isColourArrayOn());
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(qvSceneGraphStatesTest, ResetLeavesOneMatrix)
{
    qvMatrix4f moved(qvIdentityMatrix4f);
    moved.translate(qvVec3f(1.0f, 2.0f, 3.0f));

    qvSceneGraphStates states;
    states.getMatrixStack().getFirst() = moved;
    // With a single matrix on the stack, reset keeps it as it is. With three, as below, reset
    // drops the stack to a single identity matrix.
    states.reset();
    ASSERT_EQ(1u, states.getMatrixStack().getNumberOfElements());
    EXPECT_TRUE(states.getMatrixStack().getFirst() == moved) << "a single matrix is kept";

    states.getMatrixStack().pushFront(moved);
    states.getMatrixStack().pushFront(moved);
    states.reset();
    ASSERT_EQ(1u, states.getMatrixStack().getNumberOfElements());
    EXPECT_TRUE(states.getMatrixStack().getFirst() == qvIdentityMatrix4f);
}

TEST_F(qvSceneGraphStatesTest, TexturePropertiesMoveFromCurrentToPrevious)
{
    // Stand-ins compared by address only; the states never draw with them here.
    int a = 0, b = 0;
    qvTextureRenderProperty* first = reinterpret_cast<qvTextureRenderProperty*>(&a);
    qvTextureRenderProperty* second = reinterpret_cast<qvTextureRenderProperty*>(&b);

    qvSceneGraphStates states;
    // The first setting has no earlier current property, so previous stays null. Each later
    // setting, null included, shifts the current property into previous.
    states.setCurrentTextureProperty(first);
    EXPECT_EQ(first, states.getCurrentTextureProperty());
    EXPECT_EQ(nullptr, states.getPreviousTextureProperty());
    states.setCurrentTextureProperty(second);
    EXPECT_EQ(second, states.getCurrentTextureProperty());
    EXPECT_EQ(first, states.getPreviousTextureProperty());
    states.setCurrentTextureProperty(nullptr);
    EXPECT_EQ(nullptr, states.getCurrentTextureProperty());
    EXPECT_EQ(second, states.getPreviousTextureProperty());

    states.reset();
    EXPECT_EQ(nullptr, states.getPreviousTextureProperty());
}

TEST_F(qvSceneGraphStatesTest, RestoringWithoutACurrentSetDoesNothing)
{
    qvSceneGraphStates states;
    // With no current set, restoring does nothing: no property set appears and OpenGL reports no
    // error.
    states.restoreRenderPropertySet(nullptr);
    EXPECT_EQ(nullptr, states.getCurrentRenderPropertySet());
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(qvSceneGraphStatesTest, TextureCoordinatesFeedTheUnitsOfTheCurrentProperty)
{
    using namespace qvTextureTestGL;
    if (units() < 3)
        GTEST_SKIP() << "needs three texture units";
    clear();
    qvArray2f texCoords;
    for (int i = 0; i < 3; ++i)
        texCoords.pushBack(float(i), 0.0f);
    qvRCPtr<qvTextureRenderProperty> property(new qvTextureRenderProperty);
    // Images on units 2 and 0 only, so unit 1 is a gap that must get no coordinates.
    property->setTextureImage(nullptr, 2);
    property->setTextureImage(nullptr, 0);

    {
        qvSceneGraphStates states;
        states.setCurrentTextureProperty(property.get());
        states.update(&triangle, &none, &none, &texCoords);
        for (unsigned unit : {0u, 2u})
        {
            SCOPED_TRACE(unit);
            EXPECT_TRUE(unitState(unit).texCoordArray);
            // The coordinate pointer query answers for the client-active unit, so each unit is
            // selected before its pointer is read.
            glClientActiveTexture(GL_TEXTURE0 + unit);
            GLvoid* pointer = nullptr;
            glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
            EXPECT_EQ(pointer, texCoords.getArray());
        }
        EXPECT_FALSE(unitState(1).texCoordArray);
        EXPECT_TRUE(states.hasTexCoords());

        // A container without coordinates after the property went: its units
        // are switched off.
        states.setCurrentTextureProperty(nullptr);
        states.update(&triangle, &none, &none, &noTexCoords);
        EXPECT_FALSE(unitState(0).texCoordArray);
        EXPECT_FALSE(unitState(2).texCoordArray);

        // Reset switches off every unit that was fed, whichever is selected.
        states.setCurrentTextureProperty(property.get());
        states.update(&triangle, &none, &none, &texCoords);
        // Selecting unit 1 shows that reset does not depend on which client unit is active.
        glClientActiveTexture(GL_TEXTURE1);
        states.reset();
        for (unsigned unit : {0u, 1u, 2u})
            EXPECT_FALSE(unitState(unit).texCoordArray) << unit;
        EXPECT_EQ(nullptr, states.getCurrentTextureProperty());

        // And so does the end of the states.
        states.setCurrentTextureProperty(property.get());
        // Fed again so that the destructor at the closing brace has units to switch off.
        states.update(&triangle, &none, &none, &texCoords);
    }
    for (unsigned unit : {0u, 1u, 2u})
        EXPECT_FALSE(unitState(unit).texCoordArray) << unit;
    clear();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
