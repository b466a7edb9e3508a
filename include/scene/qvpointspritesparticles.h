#ifndef QVPOINTSPRITESPARTICLES_H
#define QVPOINTSPRITESPARTICLES_H

#include "math/qvvec3f.h"
#include "render/qvtextureimage.h"
#include "scene/qvshape.h"

#include "qvrcptr.h"

#include <string>

// A particle emitter drawn as textured point sprites. Each animation step
// ages, accelerates and moves the particles, lets them bounce on, stick to
// or vanish at collision planes, and releases new ones at the emitter's
// position at a fixed interval; doRender draws the living particles as one
// batch of points, leaving the OpenGL state as it found it. The system does
// its own drawing: it neither switches render-property sets nor uses its
// render state. It owns its particles (living and kept for reuse) and its
// planes, and holds its sprite texture by reference.
class qvPointSpritesParticles : public qvShape
{
public:
    struct Particle
    {
        qvVec3f m_vPosition;
        qvVec3f m_vVelocity;
        // In the system's running time.
        float m_fBirthTime;
        Particle* m_pNext;
    };

    // What a particle that crosses a plane does.
    enum CollisionResult
    {
        QV_BOUNCE = 0,
        QV_STICK = 1,
        QV_RECYCLE = 2
    };

    struct Plane
    {
        qvVec3f m_vNormal;
        // A point of the plane.
        qvVec3f m_vPoint;
        float m_fBounceFactor;
        int m_nCollisionResult;
        Plane* m_pNext;
    };

    // The most particles, and the most released at once, that a scene file
    // may ask for; the loaders refuse more.
    static constexpr unsigned long kMaxParticleCount = 1000000;

    qvPointSpritesParticles();

    static qvObjectType getClassType() { return QV_POINT_SPRITES_PARTICLES; }

    void setMaxParticles(unsigned long n) { m_nMaxParticles = n; }
    unsigned long getMaxParticles() const { return m_nMaxParticles; }
    void setNumToRelease(unsigned long n) { m_nNumToRelease = n; }
    unsigned long getNumToRelease() const { return m_nNumToRelease; }
    // Seconds between two releases.
    void setReleaseInterval(float seconds) { m_fReleaseInterval = seconds; }
    float getReleaseInterval() const { return m_fReleaseInterval; }
    // Seconds a particle lives.
    void setLifeCycle(float seconds) { m_fLifeCycle = seconds; }
    float getLifeCycle() const { return m_fLifeCycle; }
    // The point size in pixels.
    void setSize(float size) { m_fSize = size; }
    float getSize() const { return m_fSize; }
    void setColor(const qvVec3f& color) { m_vColor = color; }
    const qvVec3f& getColor() const { return m_vColor; }
    void setGravity(const qvVec3f& gravity) { m_vGravity = gravity; }
    const qvVec3f& getGravity() const { return m_vGravity; }
    void setWind(const qvVec3f& wind) { m_vWind = wind; }
    const qvVec3f& getWind() const { return m_vWind; }
    // With air resistance the particles' velocity tends to the wind's.
    void setAirResistence(bool on) { m_bAirResistence = on; }
    bool getAirResistence() const { return m_bAirResistence; }
    // The length of the random part of a new particle's velocity.
    void setVelocityVar(float variation) { m_fVelocityVar = variation; }
    float getVelocityVar() const { return m_fVelocityVar; }
    // The largest point size of the OpenGL context, read by the constructor
    // (or by the first draw, when no context was current then).
    float getMaxPointSize() const { return m_fMaxPointSize; }

    // Replaces the sprite texture with a new single-level texture of the
    // file, or with none for an empty name. A file that cannot be loaded
    // leaves an image without OpenGL texture (the image reports why).
    void setTexture(const std::string& file);
    // The texture's file as located, empty without texture.
    std::string getTexture() const;

    // Adds a plane, tested before those added earlier.
    void setCollisionPlane(const qvVec3f& normal, const qvVec3f& point, float bounceFactor, int result);
    // Moves every living particle to the free list; time goes on.
    void restartParticleSystem();

    // min + (max - min) r with r uniform in [0, 1], from the C library's rand.
    float getRandomMinMax(float min, float max);
    // A random unit vector; it is also kept as the last random vector.
    qvVec3f getRandomVector();
    // The last vector getRandomVector gave, (0, 0, 1) before the first.
    const qvVec3f& getLastRandomVector() const { return m_vLastRandom; }
    // 0 when p lies on the side the normal points to, 1 behind the plane,
    // 2 within 0.001 of it.
    int classifyPoint(const qvVec3f* p, const Plane* plane) const;

    unsigned getLiveCount() const { return m_nLiveCount; }
    const Particle* getLiveParticles() const { return m_pLive; }
    const Particle* getFreeParticles() const { return m_pFree; }
    const Plane* getCollisionPlanes() const { return m_pPlanes; }
    // The system's running time, in seconds.
    float getTime() const { return m_fTime; }

    void load() override;
    void updateBoundingBoxSet() override;
    void drawShape(qvRenderAction* action) override;
    // Draws the living particles; nothing without a texture.
    void doRender(qvRenderAction* action) override;
    // The emitter's own collision step, then the particles' step and a
    // release when the interval has passed.
    void animate(float dt) override;

protected:
    ~qvPointSpritesParticles() override;

private:
    static void deleteParticles(Particle* pParticle);

    Particle* m_pLive;
    Particle* m_pFree;
    Plane* m_pPlanes;
    unsigned m_nLiveCount;
    float m_fTime;
    float m_fLastRelease;
    float m_fMaxPointSize;
    unsigned long m_nMaxParticles;
    unsigned long m_nNumToRelease;
    float m_fReleaseInterval;
    float m_fLifeCycle;
    float m_fSize;
    qvVec3f m_vColor;
    qvVec3f m_vGravity;
    qvVec3f m_vWind;
    bool m_bAirResistence;
    float m_fVelocityVar;
    qvVec3f m_vLastRandom;
    qvRCPtr<qvTextureImage> m_pTexture;
};

#endif
