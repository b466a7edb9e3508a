/*
 * Point-sprite particle system. animate moves live particles under gravity and wind, tests them
 * against a list of collision planes, retires those older than the life cycle, and releases new
 * ones at intervals. doRender draws each live particle as a textured point sprite. Particles move
 * between two singly linked lists, m_pLive and m_pFree, so retired ones are reused before anything
 * new is allocated. The destructor frees both lists and every plane.
 */
#include "scene/qvpointspritesparticles.h"

#include "qvgl.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
// The float value of pi the random directions are drawn with.
const float kPi = 3.1415927f;
// Sprites shrink with distance d by 1 / sqrt(1 + 0.6 d^2).
const float kDistanceAttenuation[3] = {1.0f, 0.0f, 0.6f};
const float kFadeThreshold = 60.0f;
const float kMinPointSize = 1.0f;
// Points closer to a plane than this lie on it.
const float kPlaneTolerance = 0.001f;

// Reads the largest point size the current context allows, so it needs a context.
float readMaxPointSize()
{
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE_MAX_ARB, &size);
    return size;
}
}

qvPointSpritesParticles::qvPointSpritesParticles()
    : qvShape(BOUNDINGSPHERE, PASSIVE), m_pLive(nullptr), m_pFree(nullptr), m_pPlanes(nullptr), m_nLiveCount(0),
      m_fTime(0), m_fLastRelease(0), m_fMaxPointSize(0), m_nMaxParticles(1), m_nNumToRelease(1),
      m_fReleaseInterval(1.0f), m_fLifeCycle(1.0f), m_fSize(1.0f), m_vColor(1, 0, 1), m_vGravity(0, 0, 0),
      m_vWind(0, 0, 0), m_bAirResistence(true), m_fVelocityVar(1.0f), m_vLastRandom(0, 0, 1)
{
    setObjectType(QV_POINT_SPRITES_PARTICLES);
    // A system may be made (by a loader, say) before any context exists.
    if (qvGL::hasGLContext())
    {
        // Without a context this stays 0, and doRender reads it at the first draw.
        m_fMaxPointSize = readMaxPointSize();
        glPointSize(m_fMaxPointSize);
    }
}

qvPointSpritesParticles::~qvPointSpritesParticles()
{
    while (Plane* pPlane = m_pPlanes)
    {
        m_pPlanes = pPlane->m_pNext;
        delete pPlane;
    }
    deleteParticles(m_pLive);
    deleteParticles(m_pFree);
}

void qvPointSpritesParticles::deleteParticles(Particle* pParticle)
{
    while (pParticle)
    {
        Particle* pNext = pParticle->m_pNext;
        delete pParticle;
        pParticle = pNext;
    }
}

void qvPointSpritesParticles::setTexture(const std::string& file)
{
    // Any earlier texture is dropped first, so an empty name leaves the system with none, and
    // doRender then draws nothing.
    m_pTexture.reset();
    if (file.empty())
        return;
    qvRCPtr<qvTextureImage> pImage(new qvTextureImage);
    pImage->createImage(file, file, QV_TEXTURE_2D);
    m_pTexture = pImage;
}

std::string qvPointSpritesParticles::getTexture() const
{
    return m_pTexture ? m_pTexture->getTextureFileName() : std::string();
}

void qvPointSpritesParticles::setCollisionPlane(const qvVec3f& normal, const qvVec3f& point, float bounceFactor,
                                                int result)
{
    // Each new plane goes on the front of the list, so later planes are tested first.
    m_pPlanes = new Plane{normal, point, bounceFactor, result, m_pPlanes};
}

void qvPointSpritesParticles::restartParticleSystem()
{
    // Moves every live particle onto the free list without freeing any memory.
    while (Particle* pParticle = m_pLive)
    {
        m_pLive = pParticle->m_pNext;
        pParticle->m_pNext = m_pFree;
        m_pFree = pParticle;
    }
    m_nLiveCount = 0;
}

float qvPointSpritesParticles::getRandomMinMax(float min, float max)
{
    // rand reaches RAND_MAX, which is far above 32767 on some platforms.
    const float r = float(std::rand()) / float(RAND_MAX);
    // Example: min -1, max 1 and r 0.5 give 0. Both ends can be returned.
    return min + (max - min) * r;
}

qvVec3f qvPointSpritesParticles::getRandomVector()
{
    // z is uniform in [-1, 1] and the angle goes around the z axis. Scaling that circle by sqrt(1
    // - z^2) puts the point on the unit sphere, spread evenly over it. The result is also kept in
    // m_vLastRandom.
    const float z = getRandomMinMax(-1.0f, 1.0f);
    const float a = getRandomMinMax(-kPi, kPi);
    const float r = std::sqrt(1.0f - z * z);
    m_vLastRandom = qvVec3f(std::cos(a) * r, std::sin(a) * r, z);
    return m_vLastRandom;
}

int qvPointSpritesParticles::classifyPoint(const qvVec3f* p, const Plane* plane) const
{
    // d is the dot product of (plane point - p) with the normal. Above the tolerance, p lies on
    // the side the normal points away from (result 1). Below minus the tolerance, it lies on the
    // normal's side (0). Within 0.001 of the plane it counts as on it (2).
    const float d = (plane->m_vPoint - *p) % plane->m_vNormal;
    if (d < -kPlaneTolerance)
        return 0;
    if (d > kPlaneTolerance)
        return 1;
    return 2;
}

void qvPointSpritesParticles::load()
{
}

void qvPointSpritesParticles::updateBoundingBoxSet()
{
}

void qvPointSpritesParticles::drawShape(qvRenderAction*)
{
}

void qvPointSpritesParticles::animate(float dt)
{
    qvDrawItem::animate(dt);
    m_fTime += dt;

    // ppLink points at the link that holds the current particle, so a retired particle is unlinked
    // in place. The continue leaves ppLink on the same link to examine the successor.
    Particle** ppLink = &m_pLive;
    while (Particle* p = *ppLink)
    {
        if (m_fTime - p->m_fBirthTime >= m_fLifeCycle)
        {
            *ppLink = p->m_pNext;
            p->m_pNext = m_pFree;
            m_pFree = p;
            --m_nLiveCount;
            continue;
        }
        // Gravity adds g times dt. With air resistance the velocity then closes the fraction dt of
        // its gap to the wind: for example, dt 0.1 with speed 10 and no wind leaves 9.
        p->m_vVelocity += m_vGravity * dt;
        if (m_bAirResistence)
            p->m_vVelocity += (m_vWind - p->m_vVelocity) * dt;
        // The old position lets bounce and stick undo a step that crossed a plane.
        const qvVec3f old = p->m_vPosition;
        p->m_vPosition += p->m_vVelocity * dt;

        for (const Plane* pPlane = m_pPlanes; pPlane; pPlane = pPlane->m_pNext)
        {
            // Only a particle on the far side of a plane reacts. Every plane is checked, so one
            // particle can react to several planes in one step.
            if (classifyPoint(&p->m_vPosition, pPlane) != 1)
                continue;
            switch (pPlane->m_nCollisionResult)
            {
            case QV_BOUNCE:
            {
                const qvVec3f& n = pPlane->m_vNormal;
                const float along = n % p->m_vVelocity;
                p->m_vPosition = old;
                // The part of the velocity along the normal is replaced by its reverse times the
                // bounce factor. Example with a unit normal: factor 0.5 turns a normal speed of -4
                // into 2.
                p->m_vVelocity = (p->m_vVelocity - n * along) - n * (pPlane->m_fBounceFactor * along);
                break;
            }
            case QV_RECYCLE:
                // Moving the birth time back one whole life cycle makes the particle old enough to
                // be retired at the next step.
                p->m_fBirthTime -= m_fLifeCycle;
                break;
            case QV_STICK:
                p->m_vPosition = old;
                p->m_vVelocity = qvVec3f(0, 0, 0);
                break;
            default:
                break;
            }
        }
        ppLink = &p->m_pNext;
    }

    // Strictly more than one interval must pass since the last release. Each release adds up to
    // m_nNumToRelease particles while the live count is below m_nMaxParticles.
    if (m_fTime - m_fLastRelease > m_fReleaseInterval)
    {
        m_fLastRelease = m_fTime;
        for (unsigned long i = 0; i < m_nNumToRelease && m_nLiveCount < m_nMaxParticles; ++i)
        {
            // A free particle is reused before a new one is allocated. A failed allocation ends
            // this release without throwing.
            Particle* p = m_pFree;
            if (p)
                m_pFree = p->m_pNext;
            else if (!(p = new (std::nothrow) Particle()))
                break;
            p->m_pNext = m_pLive;
            m_pLive = p;
            p->m_vVelocity = getVelocity();
            // A zero variation keeps every particle on the base velocity and draws no random
            // numbers.
            if (m_fVelocityVar != 0)
                p->m_vVelocity += getRandomVector() * m_fVelocityVar;
            p->m_fBirthTime = m_fTime;
            p->m_vPosition = getPosition();
            ++m_nLiveCount;
        }
    }
}

void qvPointSpritesParticles::doRender(qvRenderAction*)
{
    // Without a texture nothing is drawn, but animate still moves the particles.
    if (!m_pTexture)
        return;
    if (m_fMaxPointSize == 0)
        m_fMaxPointSize = readMaxPointSize();

    // The blend function, the texture binding and the point settings go
    // back with the enables, so that what is drawn next does not inherit
    // them.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_POINT_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_pTexture->getTexture());

    qvGL::glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, kDistanceAttenuation);
    qvGL::glPointParameterfARB(GL_POINT_FADE_THRESHOLD_SIZE_ARB, kFadeThreshold);
    qvGL::glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, kMinPointSize);
    qvGL::glPointParameterfARB(GL_POINT_SIZE_MAX_ARB, m_fMaxPointSize);

    // Coordinate replacement spreads the whole texture over each point, so every particle shows
    // the full image.
    glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
    glEnable(GL_POINT_SPRITE_ARB);
    // The size is attenuated with distance by the parameters above and clamped between
    // kMinPointSize and m_fMaxPointSize.
    glPointSize(m_fSize);
    glDisable(GL_LIGHTING);

    glBegin(GL_POINTS);
    // One colour is set before the vertices and holds for every particle.
    glColor3f(m_vColor.x, m_vColor.y, m_vColor.z);
    for (const Particle* p = m_pLive; p; p = p->m_pNext)
        glVertex3f(p->m_vPosition.x, p->m_vPosition.y, p->m_vPosition.z);
    glEnd();

    glPopAttrib();
}
