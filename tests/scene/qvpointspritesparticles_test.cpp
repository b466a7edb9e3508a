#include "scene/qvpointspritesparticles.h"

#include "scene/qvshapetestfixture.h"
#include "support/qvglfeedback.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"

#include "qvgl.h"
#include "qvrcptr.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
class qvPointSpritesParticlesTest : public qvShapeFrameTest
{
protected:
    // A system that releases one particle per step at the emitter, with
    // neither random velocity, gravity nor air.
    static qvRCPtr<qvPointSpritesParticles> quiet(unsigned long maxParticles = 1)
    {
        qvRCPtr<qvPointSpritesParticles> system(new qvPointSpritesParticles);
        system->setMaxParticles(maxParticles);
        system->setReleaseInterval(0);
        system->setVelocityVar(0);
        system->setAirResistence(false);
        return system;
    }

    // An 8 x 8 white texture file.
    std::string whiteTexture()
    {
        const std::string file = m_dir.file("white.tga");
        EXPECT_TRUE(qvWriteImage(file, 8, 8, 4, std::vector<unsigned char>(8 * 8 * 4, 255)));
        return file;
    }

    qvTempDir m_dir{"qvparticles"};
};

std::vector<const qvPointSpritesParticles::Particle*> live(const qvPointSpritesParticles& system)
{
    std::vector<const qvPointSpritesParticles::Particle*> out;
    for (const auto* p = system.getLiveParticles(); p; p = p->m_pNext)
        out.push_back(p);
    return out;
}

std::size_t freeCount(const qvPointSpritesParticles& system)
{
    std::size_t n = 0;
    for (const auto* p = system.getFreeParticles(); p; p = p->m_pNext)
        ++n;
    return n;
}

void expectVec(const qvVec3f& actual, const qvVec3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
}

TEST_F(qvPointSpritesParticlesTest, ANewSystemHasItsDefaults)
{
    GLfloat largest = 0;
    glGetFloatv(GL_POINT_SIZE_MAX_ARB, &largest);
    qvRCPtr<qvPointSpritesParticles> system(new qvPointSpritesParticles);
    EXPECT_EQ(system->getMaxPointSize(), largest);
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, largest);
    glPointSize(1);

    EXPECT_EQ(system->getMaxParticles(), 1ul);
    EXPECT_EQ(system->getNumToRelease(), 1ul);
    EXPECT_EQ(system->getReleaseInterval(), 1.0f);
    EXPECT_EQ(system->getLifeCycle(), 1.0f);
    EXPECT_EQ(system->getSize(), 1.0f);
    EXPECT_EQ(system->getColor(), qvVec3f(1, 0, 1));
    EXPECT_EQ(system->getGravity(), qvVec3f(0, 0, 0));
    EXPECT_EQ(system->getWind(), qvVec3f(0, 0, 0));
    EXPECT_TRUE(system->getAirResistence());
    EXPECT_EQ(system->getVelocityVar(), 1.0f);
    EXPECT_EQ(system->getTexture(), "");
    EXPECT_EQ(system->getLiveCount(), 0u);
    EXPECT_EQ(system->getLiveParticles(), nullptr);
    EXPECT_EQ(system->getTime(), 0.0f);
    EXPECT_EQ(system->getDetectionType(), BOUNDINGSPHERE);
    EXPECT_EQ(system->getDetectionState(), PASSIVE);
}

// A release happens at the first step where the time since the last one
// exceeds the interval; a particle lives while its age is below the life
// cycle and then waits in the free list, from which the next release takes
// it again.
TEST_F(qvPointSpritesParticlesTest, ParticlesAreReleasedAgedAndReused)
{
    qvRCPtr<qvPointSpritesParticles> system(new qvPointSpritesParticles);
    system->setVelocityVar(0);
    system->setPosition(qvVec3f(1, 2, 3));
    system->setVelocity(qvVec3f(0.5f, 0, 0));
    const struct
    {
        float time;
        unsigned live;
        std::size_t free;
    } kSteps[] = {
        {0.5f, 0, 0}, {1.0f, 0, 0}, {1.5f, 1, 0}, // released: 1.5 - 0 > 1
        {2.0f, 1, 0}, {2.5f, 0, 1},               // age 1 reached; 2.5 - 1.5 is no more than 1
        {3.0f, 1, 0},                             // released again, from the free list
    };
    const qvPointSpritesParticles::Particle* pFirst = nullptr;
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.time);
        system->animate(0.5f);
        EXPECT_EQ(system->getTime(), step.time);
        EXPECT_EQ(system->getLiveCount(), step.live);
        EXPECT_EQ(live(*system).size(), step.live);
        EXPECT_EQ(freeCount(*system), step.free);
        if (step.live && !pFirst)
        {
            pFirst = system->getLiveParticles();
            EXPECT_EQ(pFirst->m_fBirthTime, 1.5f);
            EXPECT_EQ(pFirst->m_vPosition, qvVec3f(1, 2, 3));
            EXPECT_EQ(pFirst->m_vVelocity, qvVec3f(0.5f, 0, 0));
        }
    }
    EXPECT_EQ(system->getLiveParticles(), pFirst);
    EXPECT_EQ(pFirst->m_fBirthTime, 3.0f);
}

TEST_F(qvPointSpritesParticlesTest, AReleaseStopsAtTheLimit)
{
    qvRCPtr<qvPointSpritesParticles> system = quiet(5);
    system->setNumToRelease(5);
    system->animate(0.1f);
    EXPECT_EQ(system->getLiveCount(), 5u);
    system->restartParticleSystem();
    EXPECT_EQ(system->getLiveCount(), 0u);
    EXPECT_EQ(freeCount(*system), 5u);

    system->setMaxParticles(2);
    system->animate(0.1f);
    EXPECT_EQ(system->getLiveCount(), 2u);
    EXPECT_EQ(freeCount(*system), 3u);
    system->animate(0.1f);
    EXPECT_EQ(system->getLiveCount(), 2u);

    // Nothing is ever released with a limit or a release number of 0.
    for (bool limit : {true, false})
    {
        SCOPED_TRACE(limit ? "limit 0" : "release 0");
        qvRCPtr<qvPointSpritesParticles> none = quiet(limit ? 0 : 3);
        none->setNumToRelease(limit ? 3 : 0);
        none->animate(0.1f);
        none->animate(0.1f);
        EXPECT_EQ(none->getLiveCount(), 0u);
        EXPECT_EQ(freeCount(*none), 0u);
    }
}

// Each step adds gravity, pulls the velocity towards the wind when the air
// resists, and then moves the particle.
TEST_F(qvPointSpritesParticlesTest, ParticlesFallAndDrift)
{
    const struct
    {
        const char* what;
        bool air;
        qvVec3f velocity;
    } kCases[] = {
        // (1, 0, 0) + (0, 0, -10) 0.1
        {"in a vacuum", false, qvVec3f(1, 0, -1)},
        // that, plus ((0, 2, 0) - that) 0.1
        {"against the air", true, qvVec3f(0.9f, 0.2f, -0.9f)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        qvRCPtr<qvPointSpritesParticles> system = quiet();
        system->setPosition(qvVec3f(0, 0, 5));
        system->setVelocity(qvVec3f(1, 0, 0));
        system->setGravity(qvVec3f(0, 0, -10));
        system->setWind(qvVec3f(0, 2, 0));
        system->setAirResistence(c.air);
        system->animate(0.1f); // released, not yet moved
        system->animate(0.1f);
        ASSERT_EQ(system->getLiveCount(), 1u);
        expectVec(system->getLiveParticles()->m_vVelocity, c.velocity);
        expectVec(system->getLiveParticles()->m_vPosition, qvVec3f(0, 0, 5) + c.velocity * 0.1f);
    }
}

// A particle that passes behind a plane through the origin facing +z.
TEST_F(qvPointSpritesParticlesTest, PlanesBounceStopOrRecycleParticles)
{
    const struct
    {
        const char* what;
        int result;
        qvVec3f position;
        qvVec3f velocity;
        unsigned live;
    } kCases[] = {
        {"bounce, half as fast", qvPointSpritesParticles::QV_BOUNCE, qvVec3f(0, 0, 0.1f), qvVec3f(0, 0, 1), 1},
        {"stick", qvPointSpritesParticles::QV_STICK, qvVec3f(0, 0, 0.1f), qvVec3f(0, 0, 0), 1},
        {"recycle at the next step", qvPointSpritesParticles::QV_RECYCLE, qvVec3f(0, 0, -0.1f),
         qvVec3f(0, 0, -2), 0},
        {"an unknown result does nothing", 7, qvVec3f(0, 0, -0.1f), qvVec3f(0, 0, -2), 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        qvRCPtr<qvPointSpritesParticles> system = quiet();
        system->setPosition(qvVec3f(0, 0, 0.1f));
        system->setVelocity(qvVec3f(0, 0, -2));
        system->setCollisionPlane(qvVec3f(0, 0, 1), qvVec3f(0, 0, 0), 0.5f, c.result);
        system->animate(0.1f);
        system->setReleaseInterval(100);
        system->animate(0.1f); // to z = -0.1, behind the plane
        ASSERT_EQ(system->getLiveCount(), 1u);
        expectVec(system->getLiveParticles()->m_vPosition, c.position);
        expectVec(system->getLiveParticles()->m_vVelocity, c.velocity);
        system->setVelocity(qvVec3f(0, 0, 0));
        system->animate(0.01f);
        EXPECT_EQ(system->getLiveCount(), c.live);
    }

    // The newest plane is tested first, every plane with the position the
    // ones before left: the floor sends the particle back, so the plane
    // below it is never crossed.
    qvRCPtr<qvPointSpritesParticles> system = quiet();
    system->setPosition(qvVec3f(0, 0, 0.1f));
    system->setVelocity(qvVec3f(0, 0, -3));
    system->setCollisionPlane(qvVec3f(0, 0, 1), qvVec3f(0, 0, -0.1f), 0, qvPointSpritesParticles::QV_RECYCLE);
    system->setCollisionPlane(qvVec3f(0, 0, 1), qvVec3f(0, 0, 0), 0, qvPointSpritesParticles::QV_STICK);
    ASSERT_NE(system->getCollisionPlanes(), nullptr);
    EXPECT_EQ(system->getCollisionPlanes()->m_nCollisionResult, qvPointSpritesParticles::QV_STICK);
    system->animate(0.1f);
    system->setReleaseInterval(100);
    system->animate(0.1f);
    system->animate(0.01f);
    ASSERT_EQ(system->getLiveCount(), 1u);
    expectVec(system->getLiveParticles()->m_vPosition, qvVec3f(0, 0, 0.1f));
}

TEST_F(qvPointSpritesParticlesTest, PointsAreClassifiedAgainstAPlane)
{
    qvRCPtr<qvPointSpritesParticles> system(new qvPointSpritesParticles);
    const qvPointSpritesParticles::Plane plane{qvVec3f(0, 0, 1), qvVec3f(0, 0, 1), 0, 0, nullptr};
    const struct
    {
        float z;
        int side;
    } kCases[] = {{2, 0}, {1.002f, 0}, {1.0005f, 2}, {1, 2}, {0.9995f, 2}, {0.998f, 1}, {-5, 1}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.z);
        const qvVec3f p(3, -4, c.z);
        EXPECT_EQ(system->classifyPoint(&p, &plane), c.side);
    }
}

// The random values span the whole range asked for, whatever the largest
// value of the C library's generator.
TEST_F(qvPointSpritesParticlesTest, RandomValuesStayInTheirRange)
{
    qvRCPtr<qvPointSpritesParticles> system(new qvPointSpritesParticles);
    std::srand(7);
    float low = 1, high = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const float r = system->getRandomMinMax(0, 1);
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_LT(low, 0.05f);
    EXPECT_GT(high, 0.95f);
    for (int i = 0; i < 100; ++i)
    {
        const qvVec3f v = system->getRandomVector();
        EXPECT_NEAR(v.length(), 1.0f, 1e-5);
        EXPECT_EQ(system->getLastRandomVector(), v);
    }

    // A released particle's velocity varies by at most the variation.
    qvRCPtr<qvPointSpritesParticles> varied = quiet(50);
    varied->setNumToRelease(50);
    varied->setVelocityVar(2);
    varied->setVelocity(qvVec3f(1, 0, 0));
    varied->animate(0.1f);
    for (const auto* p : live(*varied))
        EXPECT_NEAR((p->m_vVelocity - qvVec3f(1, 0, 0)).length(), 2.0f, 1e-4);
}

// Restarting empties the living list into the free one; the clock goes on
// and the next release comes as it would have.
TEST_F(qvPointSpritesParticlesTest, RestartingLeavesNothingDrawn)
{
    qvRCPtr<qvPointSpritesParticles> system = quiet(3);
    system->setNumToRelease(3);
    system->setTexture(whiteTexture());
    system->animate(0.1f);
    ASSERT_EQ(system->getLiveCount(), 3u);
    EXPECT_EQ(qvFeedbackPoints([&] { system->doRender(action); }, 10).size(), 3u);
    system->restartParticleSystem();
    EXPECT_EQ(system->getLiveCount(), 0u);
    EXPECT_EQ(freeCount(*system), 3u);
    EXPECT_EQ(system->getTime(), 0.1f);
    EXPECT_TRUE(qvFeedbackPoints([&] { system->doRender(action); }, 10).empty());
    system->animate(0.1f);
    EXPECT_EQ(system->getLiveCount(), 3u);
}

// The living particles are drawn as points at their positions, under the
// emitter's transform; without a texture nothing is drawn.
TEST_F(qvPointSpritesParticlesTest, LivingParticlesAreDrawnAsPoints)
{
    qvRCPtr<qvPointSpritesParticles> system = quiet(2);
    system->setNumToRelease(2);
    system->setPosition(qvVec3f(0.25f, -0.5f, 0.1f));
    system->animate(0.1f);
    ASSERT_EQ(system->getLiveCount(), 2u);
    EXPECT_TRUE(qvFeedbackPoints([&] { system->doRender(action); }, 10).empty());

    system->setTexture(whiteTexture());
    EXPECT_EQ(system->getTexture(), m_dir.path("white.tga"));
    const std::vector<qvFedVertex> points = qvFeedbackPoints(
        [&] {
            glTranslatef(0.5f, 0, 0);
            system->doRender(action);
        },
        10);
    ASSERT_EQ(points.size(), 2u);
    for (const qvFedVertex& p : points)
        expectVec(p.position, qvVec3f(0.75f, -0.5f, 0.1f), 1e-4f);

    // An empty name drops the texture.
    system->setTexture("");
    EXPECT_EQ(system->getTexture(), "");
    EXPECT_TRUE(qvFeedbackPoints([&] { system->doRender(action); }, 10).empty());
}

// What the draw sets (blending, its function, texturing, the texture
// binding, point sprites, point size and parameters, lighting) is as it was
// afterwards, for whatever is drawn next.
TEST_F(qvPointSpritesParticlesTest, TheDrawGivesBackTheStateItChanged)
{
    qvRCPtr<qvPointSpritesParticles> system = quiet();
    system->setTexture(whiteTexture());
    system->setSize(9);
    system->animate(0.1f);

    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPointSize(3);
    qvGL::glPointParameterfARB(GL_POINT_SIZE_MIN, 2);
    glEnable(GL_LIGHTING);

    struct State
    {
        GLint blendSrc, blendDst, binding;
        GLfloat pointSize, pointMin;
        GLboolean blend, texture2D, sprite, lighting;
        bool operator==(const State& o) const
        {
            return blendSrc == o.blendSrc && blendDst == o.blendDst && binding == o.binding &&
                   pointSize == o.pointSize && pointMin == o.pointMin && blend == o.blend &&
                   texture2D == o.texture2D && sprite == o.sprite && lighting == o.lighting;
        }
    };
    auto read = [] {
        State s{};
        glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
        glGetIntegerv(GL_BLEND_DST, &s.blendDst);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.binding);
        glGetFloatv(GL_POINT_SIZE, &s.pointSize);
        glGetFloatv(GL_POINT_SIZE_MIN, &s.pointMin);
        s.blend = glIsEnabled(GL_BLEND);
        s.texture2D = glIsEnabled(GL_TEXTURE_2D);
        s.sprite = glIsEnabled(GL_POINT_SPRITE_ARB);
        s.lighting = glIsEnabled(GL_LIGHTING);
        return s;
    };
    const State before = read();
    // Inside the draw every one of them is set otherwise.
    system->doRender(action);
    const State after = read();
    EXPECT_TRUE(after == before);
    EXPECT_EQ(after.blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(after.binding, GLint(other));
    EXPECT_EQ(after.pointSize, 3.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    glDisable(GL_LIGHTING);
    glPointSize(1);
    qvGL::glPointParameterfARB(GL_POINT_SIZE_MIN, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &other);
}

// In a frame, a sprite of its size and colour covers its particle.
TEST_F(qvPointSpritesParticlesTest, SpritesAreDrawnInTheFrame)
{
    qvRCPtr<qvPointSpritesParticles> system = quiet();
    system->setTexture(whiteTexture());
    system->setSize(16);
    system->setColor(qvVec3f(1, 0, 1));
    system->setReleaseInterval(100);
    system->setLifeCycle(100);
    system->setPosition(qvVec3f(1, 1, 0));
    system->animate(200);
    world->addChild(system.get());
    frame();
    EXPECT_EQ(at(1, 1), (qvRGB{255, 0, 255}));
    EXPECT_EQ(at(1.4f, 1), (qvRGB{255, 0, 255}));
    EXPECT_EQ(at(1.7f, 1), (qvRGB{0, 0, 0}));
    EXPECT_EQ(at(-1, -1), (qvRGB{0, 0, 0}));
}
