#include "physics/qvboxcollision.h"
#include "physics/qvcollisiontestobjects.h"
#include "physics/qvfacesetcollision.h"
#include "physics/qvterraincollision.h"
#include "scene/qvcube.h"
#include "scene/qvcustomshape.h"
#include "scene/qvpointspritesparticles.h"
#include "qvrcptr.h"

#include <initializer_list>
#include <memory>

using namespace qvCollisionTest;

namespace
{
typedef qvTestCollisionObject T;

bool isFinite(const qvVec3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void expectNear(const qvVec3f& expected, const qvVec3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

// The pair tests of the algorithm every property gets, run directly on one
// pair with the real sphere algorithm.
class qvSphereCollisionTest : public ::testing::Test
{
protected:
    void SetUp() override { m_nFailures = qvAssert::failureCount(); }
    unsigned newAssertions() const { return qvAssert::failureCount() - m_nFailures; }

private:
    unsigned m_nFailures = 0;
};

struct SphereCase
{
    const char* name;
    qvVec3f self;
    qvVec3f selfPivot;
    qvVec3f other;
    qvVec3f direction;
    bool touches;
    bool blocks;
};

// Both radii 1: a = atan(dist / 1), 56.3 degrees at 1.5 apart.
const float kNaN = std::nanf("");
const SphereCase kSphereCases[] = {
    {"2.5 apart", qvVec3f(0, 0, 3), qvVec3f(), qvVec3f(2.5f, 0, 3), qvVec3f(1, 0, 0), false, false},
    {"1.5 apart, moving away", qvVec3f(0, 0, 3), qvVec3f(), qvVec3f(1.5f, 0, 3), qvVec3f(-1, 0, 0), true, false},
    {"1.5 apart, heading at it", qvVec3f(0, 0, 3), qvVec3f(), qvVec3f(1.5f, 0, 3), qvVec3f(1, 0, 0), true, true},
    {"heading 45 degrees off", qvVec3f(0, 0, 3), qvVec3f(), qvVec3f(1.5f, 0, 3),
        qvVec3f(0.70710678f, 0.70710678f, 0), true, true},
    {"heading 70 degrees off", qvVec3f(0, 0, 3), qvVec3f(), qvVec3f(1.5f, 0, 3),
        qvVec3f(0.34202014f, 0.93969262f, 0), true, false},
    {"never moved", qvVec3f(0, 0, 3), qvVec3f(), qvVec3f(1.5f, 0, 3), qvVec3f(0, 0, 0), true, false},
    // A cosine rounded beyond 1 is still straight ahead.
    {"heading at it, cosine beyond 1", qvVec3f(0, 0, 3), qvVec3f(), qvVec3f(1.5f, 0, 3),
        qvVec3f(1.000001f, 0, 0), true, true},
    {"heading away, cosine beyond -1", qvVec3f(0, 0, 3), qvVec3f(), qvVec3f(1.5f, 0, 3),
        qvVec3f(-1.000001f, 0, 0), true, false},
    {"direction not finite", qvVec3f(0, 0, 3), qvVec3f(), qvVec3f(1.5f, 0, 3), qvVec3f(kNaN, kNaN, kNaN), true,
        false},
    {"centres coincide", qvVec3f(1, 1, 3), qvVec3f(), qvVec3f(1, 1, 3), qvVec3f(1, 0, 0), true, false},
    // The centre is position plus pivot: 1.5 below the other's centre.
    {"pivot lifts the centre", qvVec3f(0, 0, 0), qvVec3f(0, 0, 1.5f), qvVec3f(0, 0, 3), qvVec3f(0, 0, 1), true,
        true},
    {"pivot lifts the centre out of reach", qvVec3f(0, 0, 0), qvVec3f(0, 0, 3.5f), qvVec3f(0, 0, 9),
        qvVec3f(0, 0, 1), false, false},
};

TEST_F(qvSphereCollisionTest, SphereAgainstSphere)
{
    const qvVec3f forces(0, 0, -1);
    for (const SphereCase& c : kSphereCases)
    {
        SCOPED_TRACE(c.name);
        T self(ACTIVE), other(PASSIVE, BOUNDINGSPHERE);
        self.withRadius(1).at(c.self, c.self);
        self.setPivot(c.selfPivot);
        self.setDirection(c.direction);
        self.setEnvironmentForces(forces);
        other.withRadius(1).placed().setPosition(c.other);

        qvCollisionStates states;
        self.detectCollisionWith(&other, states);
        EXPECT_EQ(c.touches ? qvVec3f(0, 0, 0) : forces, self.getEnvironmentForces());
        EXPECT_EQ(c.blocks, states.collidedX);
        EXPECT_EQ(c.blocks, states.collidedY);
        EXPECT_EQ(c.blocks, states.collidedZ);
        // Held at its own height, not at the 0 the run starts with.
        EXPECT_FLOAT_EQ(c.blocks ? c.self.z : 0.0f, states.contact.z);
        EXPECT_FLOAT_EQ(0.0f, states.contact.x);
        EXPECT_EQ(c.self, self.getPosition());
        EXPECT_EQ(0u, newAssertions());
    }
}

// A contact height an earlier test of the run recorded with its z block is
// kept; a free contact height is replaced.
TEST_F(qvSphereCollisionTest, SphereKeepsAnEarlierHeldHeight)
{
    T self(ACTIVE), other(PASSIVE, BOUNDINGSPHERE);
    self.withRadius(1).at(qvVec3f(0, 0, 3), qvVec3f(0, 0, 3));
    self.setDirection(qvVec3f(1, 0, 0));
    other.withRadius(1).placed().setPosition(qvVec3f(1.5f, 0, 3));

    qvCollisionStates held;
    held.collidedZ = true;
    held.contact = qvVec3f(0, 0, 7);
    self.detectCollisionWith(&other, held);
    EXPECT_FLOAT_EQ(7.0f, held.contact.z);
    EXPECT_TRUE(held.collidedX && held.collidedY && held.collidedZ);

    qvCollisionStates free;
    free.contact = qvVec3f(0, 0, 7);
    self.detectCollisionWith(&other, free);
    EXPECT_FLOAT_EQ(3.0f, free.contact.z);
}

// Without paths the other object stands nowhere; face sets block nothing; an
// object without a box set takes no part in any test, without a word: a
// valid scene has such objects (particle systems, custom shapes whose box
// was never built).
TEST_F(qvSphereCollisionTest, PairsThatAreNotTested)
{
    struct Case
    {
        const char* name;
        CollisionType type;
        bool otherPlaced;
        bool selfSet;
        bool otherSet;
        const char* assertion;
    };
    const Case cases[] = {
        {"sphere without paths", BOUNDINGSPHERE, false, true, true, nullptr},
        {"box without paths", BOUNDINGBOX, false, true, true, nullptr},
        {"face set", BOUNDINGFACESET, true, true, true, nullptr},
        {"sphere, own set missing", BOUNDINGSPHERE, true, false, true, nullptr},
        {"sphere, other's set missing", BOUNDINGSPHERE, true, true, false, nullptr},
        {"box, own set missing", BOUNDINGBOX, true, false, true, nullptr},
        {"box, other's set missing", BOUNDINGBOX, true, true, false, nullptr},
        {"terrain, own set missing", TERRAINCOLLISIONSET, true, false, true, nullptr},
        {"face set, other's set missing", BOUNDINGFACESET, true, true, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const unsigned before = qvAssert::failureCount();
        T self(ACTIVE), other(PASSIVE, c.type);
        if (c.selfSet)
            self.withRadius(1);
        if (c.otherSet)
            other.withBox(qvVec3f(-1, -1, -1), qvVec3f(1, 1, 1));
        if (c.otherPlaced)
            other.placed();
        // Heading straight into the other, overlapping it.
        self.at(qvVec3f(-0.5f, 0, 0), qvVec3f(-1.5f, 0, 0));
        self.setDirection(qvVec3f(1, 0, 0));
        self.setEnvironmentForces(qvVec3f(0, 0, -1));

        qvCollisionStates states;
        self.detectCollisionWith(&other, states);
        EXPECT_FALSE(states.collidedX || states.collidedY || states.collidedZ);
        EXPECT_EQ(qvVec3f(0, 0, 0), states.contact);
        EXPECT_EQ(qvVec3f(0, 0, -1), self.getEnvironmentForces());
        EXPECT_EQ(qvVec3f(-0.5f, 0, 0), self.getPosition());
        if (c.assertion)
        {
            EXPECT_LT(before, qvAssert::failureCount());
            EXPECT_EQ(c.assertion, qvAssert::lastFailure());
        }
        else
        {
            EXPECT_EQ(before, qvAssert::failureCount());
        }
    }
}

struct BoxCase
{
    const char* name;
    qvVec3f last;
    qvVec3f position;
    // Where the sweep leaves the object (moved only by a slide).
    qvVec3f after;
    bool x, y, z;
    qvVec3f contact;
    // The box's position, the point a slide pushes away from.
    qvVec3f boxPosition;
    // Blocked by an earlier run against the same box.
    bool boxBlocked;
};

// The running sphere has radius 0.5; the box spans [-1, 1] on every axis.
// The sweep goes from the last position to one step ahead of the position.
const BoxCase kBoxCases[] = {
    {"from the low-x side", qvVec3f(-2, 0, 0), qvVec3f(-1.6f, 0, 0), qvVec3f(-1.6f, 0, 0), true, false, false,
        qvVec3f(-1, 0, 0), qvVec3f(), false},
    {"from the high-x side", qvVec3f(2, 0, 0), qvVec3f(1.6f, 0, 0), qvVec3f(1.6f, 0, 0), true, false, false,
        qvVec3f(1, 0, 0), qvVec3f(), false},
    {"from the low-y side", qvVec3f(0, -2, 0.5f), qvVec3f(0, -1.6f, 0.5f), qvVec3f(0, -1.6f, 0.5f), false, true,
        false, qvVec3f(0, -1, 0), qvVec3f(), false},
    {"falling onto the top", qvVec3f(0, 0, 2), qvVec3f(0, 0, 1.6f), qvVec3f(0, 0, 1.6f), false, false, true,
        qvVec3f(0, 0, 1), qvVec3f(), false},
    {"rising against the bottom", qvVec3f(0, 0, -2), qvVec3f(0, 0, -1.6f), qvVec3f(0, 0, -1.6f), false, false,
        true, qvVec3f(0, 0, -1), qvVec3f(), false},
    {"out of reach", qvVec3f(-4, 0, 0), qvVec3f(-3.6f, 0, 0), qvVec3f(-3.6f, 0, 0), false, false, false,
        qvVec3f(), qvVec3f(), false},
    {"passing beside", qvVec3f(-2, 3, 0), qvVec3f(-1.6f, 3, 0), qvVec3f(-1.6f, 3, 0), false, false, false,
        qvVec3f(), qvVec3f(), false},
    {"already inside", qvVec3f(0, 0, 0), qvVec3f(0.1f, 0, 0), qvVec3f(0.1f, 0, 0), false, false, false,
        qvVec3f(), qvVec3f(), false},
    {"stopping short of the face", qvVec3f(-2.2f, 0, 0), qvVec3f(-2, 0, 0), qvVec3f(-2, 0, 0), false, false, false,
        qvVec3f(), qvVec3f(), false},
    // Off a corner: pushed from the box's position by the step ahead's
    // length, 0.8 * sqrt(2), without z (the first still axis).
    {"towards a corner", qvVec3f(-2.2f, -2.2f, 0), qvVec3f(-1.8f, -1.8f, 0), qvVec3f(-2.6f, -2.6f, 0), true, true,
        false, qvVec3f(-1, -1, 0), qvVec3f(), false},
    // Only the first still axis loses its push: x, while z keeps its 0.
    {"towards a corner along y", qvVec3f(-1.4f, -2.2f, 0), qvVec3f(-1.4f, -1.8f, 0),
        qvVec3f(-1.4f, -1.8f - 0.56568542f, 0), false, true, false, qvVec3f(0, -1, 0), qvVec3f(), false},
    {"towards a corner of a blocked box", qvVec3f(-2.2f, -2.2f, 0), qvVec3f(-1.8f, -1.8f, 0),
        qvVec3f(-1.8f, -1.8f, 0), true, true, false, qvVec3f(-1, -1, 0), qvVec3f(), true},
    // The step ahead lands on the point a slide pushes from: no direction
    // to push in, so no slide (and no NaN written into the object).
    {"step ahead on the box's position", qvVec3f(-1.5f, -1.5f, 0), qvVec3f(-1.375f, -1.375f, 0),
        qvVec3f(-1.375f, -1.375f, 0), true, true, false, qvVec3f(-1, -1, 0), qvVec3f(-1.25f, -1.25f, 0), false},
};

TEST_F(qvSphereCollisionTest, SphereSweptAgainstBox)
{
    for (const BoxCase& c : kBoxCases)
    {
        SCOPED_TRACE(c.name);
        T self(ACTIVE), box(PASSIVE, BOUNDINGBOX);
        self.withRadius(0.5f).at(c.position, c.last);
        box.withBox(qvVec3f(-1, -1, -1), qvVec3f(1, 1, 1)).placed().setPosition(c.boxPosition);
        qvCollisionBase* D = box.getCollisionData();
        D->blockedX = D->blockedY = D->blockedZ = c.boxBlocked;

        qvCollisionStates states;
        self.detectCollisionWith(&box, states);
        ASSERT_TRUE(isFinite(self.getPosition()));
        expectNear(c.after, self.getPosition());
        EXPECT_EQ(c.last, self.getLastPosition());
        EXPECT_EQ(c.x, states.collidedX);
        EXPECT_EQ(c.y, states.collidedY);
        EXPECT_EQ(c.z, states.collidedZ);
        expectNear(c.contact, states.contact);
        // The box keeps what this run found for the runs that follow.
        EXPECT_EQ(c.x, D->blockedX);
        EXPECT_EQ(c.y, D->blockedY);
        EXPECT_EQ(c.z, D->blockedZ);
        EXPECT_EQ(0u, newAssertions());
    }
}

// A box blocked by one run lets nobody slide off it until a run without
// contact clears it; a face an earlier test of the run set is not recorded
// again.
TEST_F(qvSphereCollisionTest, BoxBlockedFlagsCarryOver)
{
    T self(ACTIVE), box(PASSIVE, BOUNDINGBOX);
    self.withRadius(0.5f);
    box.withBox(qvVec3f(-1, -1, -1), qvVec3f(1, 1, 1)).placed();
    const qvCollisionBase* D = box.getCollisionData();

    qvCollisionStates first;
    self.at(qvVec3f(-1.6f, 0, 0), qvVec3f(-2, 0, 0));
    self.detectCollisionWith(&box, first);
    EXPECT_TRUE(D->blockedX);

    // Next frame, towards a corner: no slide while the box is blocked.
    qvCollisionStates second;
    self.at(qvVec3f(-1.8f, -1.8f, 0), qvVec3f(-2.2f, -2.2f, 0));
    self.detectCollisionWith(&box, second);
    EXPECT_EQ(qvVec3f(-1.8f, -1.8f, 0), self.getPosition());

    // A run in reach without contact clears the flags.
    qvCollisionStates third;
    self.at(qvVec3f(0.1f, 0, 0), qvVec3f(0, 0, 0));
    self.detectCollisionWith(&box, third);
    EXPECT_FALSE(D->blockedX || D->blockedY || D->blockedZ);

    // The x face was already recorded by an earlier test of the run.
    qvCollisionStates earlier;
    earlier.collidedX = true;
    earlier.contact = qvVec3f(5, 0, 0);
    self.at(qvVec3f(-1.6f, 0, 0), qvVec3f(-2, 0, 0));
    self.detectCollisionWith(&box, earlier);
    EXPECT_FLOAT_EQ(5.0f, earlier.contact.x);
}

struct TerrainCase
{
    const char* name;
    qvVec3f position;
    // States an earlier test of the run left.
    qvVec3f contactBefore;
    bool collidedBefore;
    qvVec3f contact;
    bool collided;
};

// Over the tests' hill grid (heights 0 to 4, mostly 2).
const TerrainCase kTerrainCases[] = {
    {"below the surface", qvVec3f(1.5f, 1.5f, 1.5f), qvVec3f(), false, qvVec3f(1.5f, 1.5f, 2), true},
    {"on the surface", qvVec3f(1.5f, 1.5f, 2), qvVec3f(), false, qvVec3f(1.5f, 1.5f, 2), true},
    {"above the surface", qvVec3f(1.5f, 1.5f, 3), qvVec3f(), false, qvVec3f(1.5f, 1.5f, 2), false},
    {"above the box", qvVec3f(1.5f, 1.5f, 4.5f), qvVec3f(), false, qvVec3f(), false},
    {"beside the box in x", qvVec3f(-0.5f, 1.5f, 1), qvVec3f(), false, qvVec3f(), false},
    {"beside the box in y", qvVec3f(1.5f, 3.5f, 1), qvVec3f(), false, qvVec3f(), false},
    // The plane of triangle A C E of the corner cell rises as 2x.
    {"on the slope of the low corner", qvVec3f(0.7f, 0.3f, 1), qvVec3f(), false, qvVec3f(0.7f, 0.3f, 1.4f), true},
    {"above a higher contact", qvVec3f(1.5f, 1.5f, 3.5f), qvVec3f(0, 0, 3), false, qvVec3f(0, 0, 3), false},
    {"below, z already blocked", qvVec3f(1.5f, 1.5f, 1), qvVec3f(0, 0, 1), true, qvVec3f(0, 0, 1), true},
    // The last column and row have no cell beyond them.
    {"on the far edge in x", qvVec3f(3, 1.5f, 1), qvVec3f(), false, qvVec3f(), false},
    {"on the far edge in y", qvVec3f(1.5f, 3, 1), qvVec3f(), false, qvVec3f(), false},
    {"on the far corner", qvVec3f(3, 3, 1), qvVec3f(), false, qvVec3f(), false},
};

TEST_F(qvSphereCollisionTest, SphereOverTerrain)
{
    const qvRCPtr<qvVertexContainer> grid(hillGrid());
    for (const TerrainCase& c : kTerrainCases)
    {
        SCOPED_TRACE(c.name);
        T self(ACTIVE), terrain(PASSIVE, TERRAINCOLLISIONSET);
        // The terrain case needs no paths and a set of any box for self.
        self.withBox(T::EMPTY_BOX).at(c.position, c.position);
        terrain.withGeometry(grid.get());

        qvCollisionStates states;
        states.contact = c.contactBefore;
        states.collidedZ = c.collidedBefore;
        self.detectCollisionWith(&terrain, states);
        expectNear(c.contact, states.contact);
        EXPECT_EQ(c.collided, states.collidedZ);
        EXPECT_FALSE(states.collidedX || states.collidedY);
        EXPECT_EQ(c.position, self.getPosition());
        EXPECT_EQ(0u, newAssertions());
    }
}

// The cell's two triangles: A B E (z = 0.5x + 0.5y) towards its row's upper
// neighbour, A C E (z = y) towards its column's.
TEST_F(qvSphereCollisionTest, TerrainPicksTheTriangleUnderTheObject)
{
    const float heights[3][2] = {{0, 0}, {0.5f, 1}, {1, 1}};
    const qvRCPtr<qvVertexContainer> grid(terrainGrid(2, 3, [&](unsigned e, unsigned f) { return heights[e][f]; }));
    struct Case
    {
        qvVec3f position;
        float surface;
    };
    for (const Case& c : {Case{qvVec3f(0.2f, 0.6f, 0.1f), 0.4f}, Case{qvVec3f(0.6f, 0.2f, 0.1f), 0.2f}})
    {
        SCOPED_TRACE(c.position.x);
        T self(ACTIVE), terrain(PASSIVE, TERRAINCOLLISIONSET);
        self.withBox(T::EMPTY_BOX).setPosition(c.position);
        terrain.withGeometry(grid.get());
        qvCollisionStates states;
        self.detectCollisionWith(&terrain, states);
        EXPECT_TRUE(states.collidedZ);
        expectNear(qvVec3f(c.position.x, c.position.y, c.surface), states.contact);
    }
}

// Containers that are no grid the test can read record nothing and read no
// vertex outside the array (the arrays report such reads).
TEST_F(qvSphereCollisionTest, DegenerateTerrainsRecordNothing)
{
    struct Case
    {
        const char* name;
        std::function<qvVertexContainer*()> build;
    };
    const std::function<float(unsigned, unsigned)> flat2 = [](unsigned e, unsigned f) {
        return e + f == 0 ? 0.0f : 2.0f;
    };
    const Case cases[] = {
        {"one strip", [&] { return terrainGrid(4, 2, flat2); }},
        {"one column", [&] { return terrainGrid(1, 4, flat2); }},
        {"fewer vertices than rows times columns",
            [&] {
                qvVertexContainer* vc = terrainGrid(4, 4, flat2);
                // Rows claim 4 x 4 vertices; only 12 stay (the indices still
                // name vertices that exist).
                vc->m_pVertexArray->resize(12);
                for (unsigned r = 0; r < 3; ++r)
                    for (unsigned k = 0; k < 8; ++k)
                        vc->m_IndexArrays[r][k] %= 12;
                return vc;
            }},
        {"every vertex on one spot",
            [&] {
                qvVertexContainer* vc = terrainGrid(4, 4, flat2);
                for (unsigned k = 0; k < 16; ++k)
                    vc->m_pVertexArray->set(qvVec3f(1, 1, vc->m_pVertexArray->get(k).z), k);
                return vc;
            }},
        // The cell's far corner stands above its near one: its triangle is
        // vertical and has no point under the object.
        {"vertical cell",
            [&] {
                qvVertexContainer* vc = terrainGrid(2, 3, flat2);
                vc->m_pVertexArray->set(qvVec3f(0, 0, 3), 3);
                return vc;
            }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const qvRCPtr<qvVertexContainer> grid(c.build());
        T self(ACTIVE), terrain(PASSIVE, TERRAINCOLLISIONSET);
        terrain.withGeometry(grid.get());
        const qvBoundingBox* pBox = terrain.getBoundingBoxSet()->getAccumulatedBox();
        ASSERT_FALSE(pBox->isEmpty());
        // A point inside the box, over the first cell.
        self.withBox(T::EMPTY_BOX);
        self.setPosition(pBox->getMinPoint() + (pBox->getMaxPoint() - pBox->getMinPoint()) * 0.25f);
        const unsigned before = qvAssert::failureCount();

        qvCollisionStates states;
        self.detectCollisionWith(&terrain, states);
        EXPECT_FALSE(states.collidedX || states.collidedY || states.collidedZ);
        EXPECT_EQ(qvVec3f(0, 0, 0), states.contact);
        EXPECT_EQ(before, qvAssert::failureCount());
    }

    // A set made of loose boxes has no container at all.
    T self(ACTIVE), terrain(PASSIVE, TERRAINCOLLISIONSET);
    terrain.withBox(qvVec3f(-1, -1, -1), qvVec3f(1, 1, 1));
    self.withBox(T::EMPTY_BOX);
    qvCollisionStates states;
    self.detectCollisionWith(&terrain, states);
    EXPECT_FALSE(states.collidedZ);
    EXPECT_EQ(qvVec3f(0, 0, 0), states.contact);
}

// The three algorithm classes the factory does not make: each keeps its
// type text and records nothing.
TEST(qvCollisionAlgorithms, UnregisteredClassesTestNothing)
{
    struct Case
    {
        std::string classType;
        qvCollisionBase* (*create)();
    };
    const Case cases[] = {
        {qvBoxCollision::getClassType(), createBoxCollision},
        {qvFaceSetCollision::getClassType(), createFaceSetCollision},
        {qvTerrainCollision::getClassType(), createTerrainCollision},
    };
    EXPECT_EQ("QV_BOX_COLLISION", qvBoxCollision::getClassType());
    EXPECT_EQ("QV_FACESET_COLLISION", qvFaceSetCollision::getClassType());
    EXPECT_EQ("QV_TERRAINFACESET_COLLISION", qvTerrainCollision::getClassType());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classType);
        std::unique_ptr<qvCollisionBase> pAlgorithm(c.create());
        EXPECT_EQ(c.classType, pAlgorithm->getType());
        EXPECT_FALSE(pAlgorithm->blockedX || pAlgorithm->blockedY || pAlgorithm->blockedZ);

        // Self overlapping the other and heading into it.
        T self(ACTIVE), other(PASSIVE, BOUNDINGSPHERE);
        self.withRadius(1).at(qvVec3f(0, 0, 0), qvVec3f(-1, 0, 0));
        self.setDirection(qvVec3f(1, 0, 0));
        self.setEnvironmentForces(qvVec3f(0, 0, -1));
        other.withRadius(1).placed().setPosition(qvVec3f(0.5f, 0, 0));
        qvCollisionStates states;
        pAlgorithm->detectCollision(&self, &other, states);
        EXPECT_FALSE(states.collidedX || states.collidedY || states.collidedZ);
        EXPECT_EQ(qvVec3f(0, 0, -1), self.getEnvironmentForces());
    }
}
}

// A frame of an active item among items that have no box set (a particle
// system never has one; a custom shape has none until its owner builds it)
// and a cube it runs into: the cube blocks it, the others take no part, and
// nothing is reported.
TEST_F(qvSphereCollisionTest, ItemsWithoutBoxSetsTakeNoPartWithoutAWord)
{
    qvRCPtr<qvCube> mover(new qvCube(BOUNDINGSPHERE, ACTIVE));
    qvRCPtr<qvCube> wall(new qvCube(BOUNDINGBOX, PASSIVE));
    qvRCPtr<qvPointSpritesParticles> particles(new qvPointSpritesParticles);
    qvRCPtr<qvCustomShape> shape(new qvCustomShape);
    for (qvDrawItem* item : std::initializer_list<qvDrawItem*>{mover.get(), wall.get(), particles.get(), shape.get()})
    {
        item->load();
        item->getCollisionPaths().reCreateCollisionPaths();
    }
    EXPECT_EQ(nullptr, particles->getBoundingBoxSet());
    EXPECT_EQ(nullptr, shape->getBoundingBoxSet());
    wall->setPosition(qvVec3f(2, 0, 0));
    wall->load();
    qvRecordingHandler* handler = new qvRecordingHandler("mover");
    mover->addCollisionHandler(handler);
    journal().clear();
    // One step ahead of x = 0.7 reaches the wall's face at x = 1.5.
    mover->setLastPosition(qvVec3f(0, 0, 0));
    mover->setPosition(qvVec3f(0.7f, 0, 0));
    for (int frame = 0; frame < 3; ++frame)
        mover->processCollision(0.1f);
    EXPECT_EQ(0u, newAssertions());
    ASSERT_FALSE(journal().empty());
    EXPECT_NE(std::string::npos, journal().back().find(" x"));
}
