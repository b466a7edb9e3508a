/*
 * Tests the transform node. It starts as identity with no owners, and setMatrix marks every owning
 * group's cached data invalid while writes through the modifiable matrix reference do not. The
 * tests also cover single registration of owners and the push and pop of the OpenGL modelview
 * stack around its matrix. The fixture creates one transform per test and holds a reference to it
 * until tear-down.
 */
#include "scene/qvgroup.h"
#include "scene/qvtransform.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

namespace
{
class qvTransformTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        transform = new qvTransform;
        // This reference keeps the transform alive through the test; TearDown's unref releases it.
        transform->ref();
    }
    void TearDown() override
    {
        transform->unref();
        qvSceneGraphTest::TearDown();
    }
    qvTransform* transform = nullptr;
};
}

TEST_F(qvTransformTest, StartsAsIdentityWithoutOwners)
{
    EXPECT_EQ(QV_TRANSFORM, transform->getObjectType());
    EXPECT_TRUE(transform->getMatrix() == qvIdentityMatrix4f);
    EXPECT_TRUE(transform->getOwners().empty());
}

TEST_F(qvTransformTest, SetMatrixMarksEveryOwnerStale)
{
    qvGroup* a = new qvGroup;
    qvGroup* b = new qvGroup;
    a->ref();
    b->ref();
    // Both groups share the one transform, so setMatrix must reach both.
    a->setTransform(transform);
    b->setTransform(transform);
    // Validated first, so a later false can only come from setMatrix.
    a->validateCachedData();
    b->validateCachedData();

    // Writing through the modifiable reference tells nobody.
    transform->getMatrix().translateX(4.0f);
    EXPECT_TRUE(a->isCachedDataValid());
    EXPECT_TRUE(b->isCachedDataValid());

    qvMatrix4f m(qvIdentityMatrix4f);
    m.translateY(2.0f);
    transform->setMatrix(m);
    EXPECT_TRUE(transform->getMatrix() == m);
    EXPECT_FALSE(a->isCachedDataValid());
    EXPECT_FALSE(b->isCachedDataValid());

    a->unref();
    b->unref();
}

TEST_F(qvTransformTest, OwnersAreRegisteredOnce)
{
    qvGroup* group = new qvGroup;
    group->ref();
    transform->addOwner(group);
    // A second add of the same group is ignored, and removing an owner that is already gone has no
    // effect.
    transform->addOwner(group);
    EXPECT_EQ(1u, transform->getOwners().size());
    transform->removeOwner(group);
    EXPECT_TRUE(transform->getOwners().empty());
    transform->removeOwner(group);
    EXPECT_TRUE(transform->getOwners().empty());
    group->unref();
}

TEST_F(qvTransformTest, PreAndPostBracketTheModelViewMatrix)
{
    glMatrixMode(GL_MODELVIEW);
    // With identity loaded first, the matrix read inside equals m whether Pre loads the matrix or
    // multiplies by it.
    glLoadIdentity();
    GLint depthBefore = 0, depthInside = 0, depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);

    qvMatrix4f m(qvIdentityMatrix4f);
    m.translate(qvVec3f(5.0f, -1.0f, 2.0f));
    transform->setMatrix(m);
    transform->handleTransformPre();
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthInside);
    float inside[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, inside);
    transform->handleTransformPost();
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);

    EXPECT_EQ(depthBefore + 1, depthInside);
    EXPECT_EQ(depthBefore, depthAfter);
    EXPECT_TRUE(qvMatrix4f(inside) == m);
    float after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_TRUE(qvMatrix4f(after) == qvIdentityMatrix4f);
}
