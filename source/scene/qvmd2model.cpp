#include "scene/qvmd2model.h"

#include "animator/qvmd2animator.h"
#include "base/qvboundingbox.h"
#include "base/qvboundingboxset.h"
#include "math/qvmatrix4f.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>

namespace
{
// Moves a frame pair on by the whole key frames that elapsed holds, within
// the animation's frames: elapsed keeps the rest. The frame arithmetic is
// unsigned 32-bit, so any frames a state holds wrap into the animation.
void advancePair(float& elapsed, float frameTime, int& frame, int& next, const qvMD2Animation& animation)
{
    if (!(frameTime > 0) || !(elapsed >= frameTime))
        return;
    const float steps = elapsed / frameTime;
    const uint32_t n = steps >= 4294967295.0f ? 4294967295u : uint32_t(steps);
    elapsed -= float(n) * frameTime;
    // Only a time beyond any frame count leaves no sensible rest.
    if (!(elapsed >= 0 && elapsed < frameTime))
        elapsed = 0;
    if (animation.m_nFrameCount == 0)
        return;
    const uint32_t first = uint32_t(animation.m_nFirstFrame);
    const uint32_t count = uint32_t(animation.m_nFrameCount);
    const uint32_t current = first + (uint32_t(frame) + n - first) % count;
    frame = int(current);
    next = int(first + (current + 1u - first) % count);
}
}

qvMD2Model::qvMD2Model() : qvModel(BOUNDINGSPHERE, PASSIVE), m_nTexture(0)
{
    setObjectType(QV_MD2_MODEL);
    setAnimator(new qvMD2Animator);
}

qvMD2Model::~qvMD2Model()
{
    m_Mesh.clear();
}

qvMD2Animator* qvMD2Model::getMD2Animator() const
{
    return dynamic_cast<qvMD2Animator*>(m_pAnimator);
}

void qvMD2Model::load()
{
    m_State.m_nLoaded = 0;
    m_State.m_bLoaded = true;
    // Animation files may name any frames: each animation is fitted to the
    // mesh before anything plays or is bounded.
    if (qvMD2Animator* pAnimator = getMD2Animator())
        pAnimator->clampAnimations(m_Mesh.getNumberOfFrames());
    resetAnimation();
    updateBoundingBoxSet();

    // Scaled to radius 1 only by a box that has a size: an empty, flat-point
    // or non-finite box would send every vertex to the origin or to infinity.
    const qvBoundingBox* pBox = m_pBoundingBoxSet->getAccumulatedBox();
    const float radius = pBox && !pBox->isEmpty() ? pBox->getRadius() : 0.0f;
    if (std::isfinite(radius) && radius > 0 && std::isfinite(1.0f / radius))
    {
        qvMatrix4f scale = qvIdentityMatrix4f;
        scale.uniformScale(1.0f / radius);
        m_Mesh.transform(scale);
    }
    updateBoundingBoxSet();
}

void qvMD2Model::updateBoundingBoxSet()
{
    if (!m_pBoundingBoxSet)
        m_pBoundingBoxSet = new qvBoundingBoxSet;
    // Rebuilt from nothing: the accumulated box too.
    m_pBoundingBoxSet->updateFromGeometry(nullptr);
    qvMD2Animator* pAnimator = getMD2Animator();
    if (!pAnimator)
        return;
    const qvMD2Animation* pIdle = pAnimator->getRecord(pAnimator->findAnimationByNames({"idle", "stand"}));
    if (!pIdle || pIdle->m_nFirstFrame < 0 || pIdle->m_nFrameCount <= 0)
        return;
    // Every frame of the animation, its last one included.
    const unsigned first = unsigned(pIdle->m_nFirstFrame);
    qvBoundingBox* pBox = m_Mesh.getBoundingBox(first, first + unsigned(pIdle->m_nFrameCount));
    if (pBox->isEmpty())
        delete pBox;
    else
        m_pBoundingBoxSet->addBox(pBox);
}

void qvMD2Model::resetAnimation()
{
    qvMD2AnimationState& s = m_State;
    s.m_bBlending = false;
    s.m_bReset = true;
    s.m_fFrameTime = kFrameTime;
    s.m_fBlendTime = kBlendTime;
    s.m_fElapsed = 0;
    s.m_fTargetElapsed = 0;
    s.m_fBlendElapsed = 0;
    s.m_nCurrentAnimation = 0;
    s.m_nTargetAnimation = 0;
    s.m_nCurrentFrame = 0;
    qvMD2Animator* pAnimator = getMD2Animator();
    const qvMD2Animation* pFirst = pAnimator ? pAnimator->getRecord(0u) : nullptr;
    const bool oneFrame = m_Mesh.getNumberOfFrames() <= 1 || (pFirst && pFirst->m_nFrameCount <= 1);
    s.m_nNextFrame = oneFrame ? 0 : 1;
    if (m_pAnimator)
        m_pAnimator->switchState(0u);
}

void qvMD2Model::animate(float dt)
{
    qvNode::animate(dt);
    float ms = dt * 1000.0f;
    // A step is at most a second; one that is no time at all (negative, not
    // a number) moves nothing.
    if (!(ms > 0))
        ms = 0;
    if (ms > 1000.0f)
        ms = 1000.0f;

    qvMD2AnimationState& s = m_State;
    qvMD2Animator* pAnimator = getMD2Animator();
    if (s.m_bBlending)
    {
        s.m_fBlendElapsed += ms;
        s.m_fTargetElapsed += ms;
        if (s.m_fBlendElapsed >= s.m_fBlendTime)
        {
            s.m_bBlending = false;
            s.m_nCurrentAnimation = s.m_nTargetAnimation;
            s.m_fElapsed = s.m_fTargetElapsed;
            s.m_nCurrentFrame = s.m_nTargetFrame;
            s.m_nNextFrame = s.m_nTargetNextFrame;
        }
        else if (s.m_fTargetElapsed >= s.m_fFrameTime && pAnimator)
        {
            if (const qvMD2Animation* pTarget = pAnimator->getRecord(s.m_nTargetAnimation))
                advancePair(s.m_fTargetElapsed, s.m_fFrameTime, s.m_nTargetFrame, s.m_nTargetNextFrame, *pTarget);
        }
    }
    // The current pair follows the animator's first current animation; with
    // none there is nothing to time, and the time does not pile up.
    const qvMD2Animation* pCurrent = pAnimator ? qvMD2Animator::getRecord(pAnimator->getFirstCurrentAnimation()) : nullptr;
    if (!pCurrent)
        return;
    s.m_fElapsed += ms;
    advancePair(s.m_fElapsed, s.m_fFrameTime, s.m_nCurrentFrame, s.m_nNextFrame, *pCurrent);
}

void qvMD2Model::doRender(qvRenderAction* action)
{
    const bool textured = prepareRender(action);
    // The skin is bound only while the model draws: what is drawn after it
    // with texturing on (the image library switches it on when it starts)
    // must not take the skin's texels.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glPushMatrix();
    const qvVec3f& position = getPosition();
    glTranslatef(position.x, position.y, position.z);
    if (m_pAnimator)
        m_pAnimator->doAnimate(action);
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    if (!textured)
        glDisable(GL_TEXTURE_2D);
}

void qvMD2Model::renderMesh(qvRenderAction*)
{
    glBindTexture(GL_TEXTURE_2D, m_nTexture);
    m_Mesh.drawFrame(m_State);
}

void qvMD2Model::setSkin(unsigned i)
{
    m_nTexture = m_Skins.isEmpty() ? 0u : m_Skins[i].getFirstTextureID();
}
