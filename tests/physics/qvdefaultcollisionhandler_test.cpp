#include "physics/qvcollisiontestobjects.h"
#include "physics/qvdefaultcollisionhandler.h"
#include "scene/qvshapetestfixture.h"
#include "scene/qvtrianglestripset.h"

using namespace qvCollisionTest;

namespace
{
// Counts the writes that go through the virtual position setters.
class qvCountingObject : public qvTestCollisionObject
{
public:
    qvCountingObject() : qvTestCollisionObject(ACTIVE) {}
    void setPosition(const qvVec3f& v) override
    {
        ++positionWrites;
        qvTestCollisionObject::setPosition(v);
    }
    void setLastPosition(const qvVec3f& v) override
    {
        ++lastPositionWrites;
        qvTestCollisionObject::setLastPosition(v);
    }
    int positionWrites = 0;
    int lastPositionWrites = 0;
};

struct HandlerCase
{
    const char* name;
    qvVec3f position;
    qvVec3f last;
    bool collidedX, collidedY, collidedZ;
    qvVec3f contact;
    bool gravity;
    qvVec3f expectedPosition;
    qvVec3f expectedLast;
};

// One step of dt = 0.1: the fall is 0.981.
const HandlerCase kHandlerCases[] = {
    {"free fall", qvVec3f(1, 2, 5), qvVec3f(0, 0, 6), false, false, false, qvVec3f(), true, qvVec3f(1, 2, 4.019f),
        qvVec3f(1, 2, 5)},
    {"lands on the ground", qvVec3f(0, 0, 0.5f), qvVec3f(0, 0, 0.5f), false, false, false, qvVec3f(), true,
        qvVec3f(0, 0, 0), qvVec3f(0, 0, 0.5f)},
    {"comes to rest on a higher contact", qvVec3f(0, 0, 5), qvVec3f(0, 0, 5), false, false, false,
        qvVec3f(9, 9, 4.5f), true, qvVec3f(0, 0, 4.5f), qvVec3f(0, 0, 5)},
    {"without gravity", qvVec3f(0, 0, 5), qvVec3f(0, 0, 6), false, false, false, qvVec3f(), false,
        qvVec3f(0, 0, 5), qvVec3f(0, 0, 5)},
    {"x blocked", qvVec3f(1, 2, 5), qvVec3f(0.5f, 1, 5), true, false, false, qvVec3f(7, 0, 0), true,
        qvVec3f(0.5f, 2, 4.019f), qvVec3f(0.5f, 2, 5)},
    {"y blocked", qvVec3f(1, 2, 5), qvVec3f(0.5f, 1, 5), false, true, false, qvVec3f(0, 7, 0), true,
        qvVec3f(1, 1, 4.019f), qvVec3f(1, 1, 5)},
    {"z blocked on a contact at 2", qvVec3f(1, 1, 5), qvVec3f(0, 0, 7), false, false, true, qvVec3f(0, 0, 2), true,
        qvVec3f(1, 1, 2), qvVec3f(1, 1, 7)},
    {"all blocked", qvVec3f(1, 1, 5), qvVec3f(0, 0, 7), true, true, true, qvVec3f(0, 0, 5), true,
        qvVec3f(0, 0, 5), qvVec3f(0, 0, 7)},
};

TEST(qvDefaultCollisionHandler, OneStep)
{
    for (const HandlerCase& c : kHandlerCases)
    {
        SCOPED_TRACE(c.name);
        qvCountingObject object;
        object.at(c.position, c.last);
        object.positionWrites = object.lastPositionWrites = 0;
        qvDefaultCollisionHandler handler;
        EXPECT_TRUE(handler.getPerformGravity());
        handler.setPerformGravity(c.gravity);

        handler.handleCollisionPre(&object, 0.1f);
        EXPECT_EQ(qvVec3f(0, 0, -9.81f * 0.1f), object.getEnvironmentForces());
        qvCollisionStates states;
        states.collidedX = c.collidedX;
        states.collidedY = c.collidedY;
        states.collidedZ = c.collidedZ;
        states.contact = c.contact;
        handler.handleCollisionPost(&object, states);
        EXPECT_NEAR(c.expectedPosition.x, object.getPosition().x, 1e-5f);
        EXPECT_NEAR(c.expectedPosition.y, object.getPosition().y, 1e-5f);
        EXPECT_NEAR(c.expectedPosition.z, object.getPosition().z, 1e-5f);
        EXPECT_EQ(c.expectedLast, object.getLastPosition());
        EXPECT_FLOAT_EQ(c.expectedPosition.z, handler.getHeight());
        EXPECT_EQ(1, object.positionWrites);
        EXPECT_EQ(1, object.lastPositionWrites);
    }
}

TEST(qvDefaultCollisionHandler, DisabledChangesNothing)
{
    qvTestCollisionObject object(ACTIVE);
    object.at(qvVec3f(1, 2, 5), qvVec3f(0, 0, 6));
    object.setEnvironmentForces(qvVec3f(1, 1, 1));
    qvDefaultCollisionHandler handler;
    handler.setEnable(false);
    handler.handleCollisionPre(&object, 0.1f);
    qvCollisionStates states;
    states.collidedX = true;
    handler.handleCollisionPost(&object, states);
    EXPECT_EQ(qvVec3f(1, 1, 1), object.getEnvironmentForces());
    EXPECT_EQ(qvVec3f(1, 2, 5), object.getPosition());
    EXPECT_EQ(qvVec3f(0, 0, 6), object.getLastPosition());
}

TEST(qvDefaultCollisionHandler, OnePerProperty)
{
    qvTestCollisionObject object(ACTIVE);
    qvDefaultCollisionHandler* pFirst = new qvDefaultCollisionHandler;
    qvDefaultCollisionHandler* pSecond = new qvDefaultCollisionHandler;
    object.addCollisionHandler(pFirst);
    object.addCollisionHandler(pSecond);
    EXPECT_EQ(1u, object.getCollisionHandlers().getNumberOfElements());
    EXPECT_EQ(pSecond, object.getCollisionHandler(typeid(qvDefaultCollisionHandler)));
}

// A custom shape over a cube of half-size h around its origin, drawn as
// triangles, with its box set built; placed at position (not yet referenced).
qvCustomShape* cubeShape(float h, CollisionType type, ObjectState state, const qvVec3f& position)
{
    std::vector<qvVec3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(qvVec3f(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h));
    const qvIndexRows faces = {{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4,
        6, 1, 3, 5, 3, 7, 5}};
    qvVertexContainer* vc = new qvVertexContainer;
    qvFillContainer(vc, corners, faces);
    qvTriangles* triangles = new qvTriangles;
    triangles->setVertexContainer(vc);
    qvCustomShape* shape = new qvCustomShape(type, state);
    shape->setGeometry(triangles);
    shape->updateBoundingBoxSet();
    shape->setPosition(position);
    shape->setLastPosition(position);
    return shape;
}

// Frames through the render action: the scene root animates the world, whose
// draw items process their collisions, then the frame is drawn.
class qvCollisionFrameTest : public qvShapeFrameTest
{
protected:
    void TearDown() override
    {
        root->setEnableCollision(true);
        qvShapeFrameTest::TearDown();
    }

    // An active cube of half-size 0.25 (radius 0.433) with a default handler.
    qvCustomShape* mover(const qvVec3f& position)
    {
        qvCustomShape* shape = cubeShape(0.25f, BOUNDINGSPHERE, ACTIVE, position);
        shape->addCollisionHandler(new qvDefaultCollisionHandler);
        world->addChild(shape);
        return shape;
    }

    void step(float dt = 0.1f)
    {
        action->applyPhysics(dt);
        action->applyRender();
    }
};

TEST_F(qvCollisionFrameTest, FallingObject)
{
    // Far away from everything it could touch.
    world->addChild(cubeShape(0.5f, BOUNDINGSPHERE, PASSIVE, qvVec3f(30, 0, 0)));
    qvCustomShape* object = mover(qvVec3f(1, 2, 5));

    step();
    EXPECT_FLOAT_EQ(4.019f, object->getPosition().z);
    EXPECT_FLOAT_EQ(5.0f, object->getLastPosition().z);
    EXPECT_EQ(qvVec3f(0, 0, -0.981f), object->getEnvironmentForces());

    // Constant 9.81 per second, at rest on the ground at 0.
    step();
    EXPECT_NEAR(3.038f, object->getPosition().z, 1e-5f);
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_FLOAT_EQ(0.0f, object->getPosition().z);
    EXPECT_EQ(1.0f, object->getPosition().x);
    EXPECT_EQ(2.0f, object->getPosition().y);

    // With collisions switched off nothing falls.
    object->setPosition(qvVec3f(1, 2, 5));
    root->setEnableCollision(false);
    step();
    EXPECT_FLOAT_EQ(5.0f, object->getPosition().z);
}

// A cube moved by 0.25 along x every frame towards a box whose low-x face
// stands at x = 1 (a box of [-0.5, 0.5] placed at 1.5 by its group). The
// sweep looks one step ahead, so the cube stops at 0.25, where the next
// step would carry its sphere (radius 0.433) across the face.
TEST_F(qvCollisionFrameTest, SphereStoppedAtABoxFace)
{
    qvGroup* placement = qvShapeTestScene::translated(1.5f, 0, 0);
    qvCustomShape* box = cubeShape(0.5f, BOUNDINGBOX, PASSIVE, qvVec3f(0, 0, 0));
    placement->addChild(box);
    world->addChild(placement);
    qvCustomShape* object = mover(qvVec3f(-2, 0, 0));

    std::vector<float> xs;
    for (int i = 0; i < 16; ++i)
    {
        object->setPosition(object->getPosition() + qvVec3f(0.25f, 0, 0));
        step();
        xs.push_back(object->getPosition().x);
    }
    EXPECT_EQ(0.0f, xs[7]);
    EXPECT_EQ(0.25f, xs[8]);
    for (size_t i = 8; i < xs.size(); ++i)
        EXPECT_EQ(0.25f, xs[i]) << "frame " << i;
    EXPECT_EQ(0.25f, object->getLastPosition().x);
    EXPECT_EQ(0.0f, object->getPosition().z);
    EXPECT_TRUE(box->getCollisionData()->blockedX);

    // Backing away is free and clears the box's block.
    object->setPosition(object->getPosition() - qvVec3f(0.25f, 0, 0));
    step();
    EXPECT_EQ(0.0f, object->getPosition().x);
    EXPECT_FALSE(box->getCollisionData()->blockedX);
}

// Dropped over the hill grid, a cube falls onto the surface under it and
// stays there; over the grid's far edge no cell is found and it falls through
// to the ground.
TEST_F(qvCollisionFrameTest, ObjectRestsOnTerrain)
{
    qvTriangleStripSet* strips = new qvTriangleStripSet;
    strips->setVertexContainer(hillGrid());
    qvCustomShape* terrain = new qvCustomShape(TERRAINCOLLISIONSET, PASSIVE);
    terrain->setGeometry(strips);
    terrain->updateBoundingBoxSet();
    world->addChild(terrain);

    struct Case
    {
        const char* name;
        qvVec3f start;
        float rest;
    };
    const Case cases[] = {
        {"over the plateau", qvVec3f(1.5f, 1.5f, 3.5f), 2.0f},
        {"over the slope", qvVec3f(0.7f, 0.3f, 3.5f), 1.4f},
        {"over the far edge", qvVec3f(3, 1.5f, 3.5f), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qvCustomShape* object = mover(c.start);
        step();
        EXPECT_NEAR(c.start.z - 0.981f > c.rest ? c.start.z - 0.981f : c.rest, object->getPosition().z, 1e-5f);
        for (int i = 0; i < 6; ++i)
            step();
        EXPECT_NEAR(c.rest, object->getPosition().z, 1e-5f);
        // Resting, not sinking: further frames keep it there.
        step();
        EXPECT_NEAR(c.rest, object->getPosition().z, 1e-5f);
        EXPECT_EQ(c.start.x, object->getPosition().x);
        EXPECT_EQ(c.start.y, object->getPosition().y);
        world->removeChild(object);
    }
}

// Touching another sphere stops the fall for that frame; heading into it
// blocks every axis, and the object is held at its own height, not set
// onto the 0 the run starts with. Coinciding centres touch without blocking.
TEST_F(qvCollisionFrameTest, SphereTouchHoldsTheObject)
{
    struct Case
    {
        const char* name;
        qvVec3f other;
        qvVec3f direction;
    };
    const Case cases[] = {
        {"heading into it", qvVec3f(0.5f, 0, 3), qvVec3f(1, 0, 0)},
        {"moving away", qvVec3f(0.5f, 0, 3), qvVec3f(-1, 0, 0)},
        {"centres coincide", qvVec3f(0, 0, 3), qvVec3f(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qvCustomShape* other = cubeShape(0.25f, BOUNDINGSPHERE, PASSIVE, c.other);
        world->addChild(other);
        qvCustomShape* object = mover(qvVec3f(0, 0, 3));
        object->setDirection(c.direction);
        step();
        EXPECT_EQ(qvVec3f(0, 0, 3), object->getPosition());
        EXPECT_EQ(qvVec3f(0, 0, 0), object->getEnvironmentForces());
        world->removeChild(object);
        world->removeChild(other);
    }
}
}
