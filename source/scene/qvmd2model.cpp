/*
 * Draws an MD2 keyframe model. load fits the animator's animations to the mesh's frame count,
 * resets the animation state, scales the mesh to unit size by its bounding radius and rebuilds the
 * bounding box. animate advances m_State towards the target animation on each step. doRender
 * translates to the node's position and hands drawing to the animator. renderMesh binds the chosen
 * skin's texture and draws the frame pair held in m_State.
 */
#include "scene/qvmd2model.h"

#include "animator/qvmd2animator.h"
#include "base/qvboundingbox.h"
#include "base/qvboundingboxset.h"
#include "components/qvkeyframes.h"
#include "math/qvmatrix4f.h"

#include <GL/gl.h>

qvMD2Model::qvMD2Model() : qvModel(BOUNDINGSPHERE, PASSIVE), m_nTexture(0)
{
    setObjectType(QV_MD2_MODEL);
    // The model owns an animator from the start. getMD2Animator returns null if an animator of
    // another kind is set later, and every caller checks for that.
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
    // This first box is over the unscaled mesh, and getUnitScale reads its radius. The rebuild
    // after the transform then measures the scaled mesh.
    updateBoundingBoxSet();

    qvMatrix4f scale;
    if (getUnitScale(scale))
        m_Mesh.transform(scale);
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
    // An empty box is freed rather than added, so the set only receives boxes with extent.
    if (pBox->isEmpty())
        delete pBox;
    else
        m_pBoundingBoxSet->addBox(pBox);
}

void qvMD2Model::resetAnimation()
{
    qvMD2AnimationState& s = m_State;
    qvKeyFrames::restart(s, kFrameTime, kBlendTime);
    s.m_nCurrentAnimation = 0;
    s.m_nTargetAnimation = 0;
    s.m_nCurrentFrame = 0;
    qvMD2Animator* pAnimator = getMD2Animator();
    const qvMD2Animation* pFirst = pAnimator ? pAnimator->getRecord(0u) : nullptr;
    // With a single-frame mesh, or a first animation of at most one frame, the next frame stays 0
    // so the blend never reaches past the end. Otherwise blending starts towards frame 1.
    const bool oneFrame = m_Mesh.getNumberOfFrames() <= 1 || (pFirst && pFirst->m_nFrameCount <= 1);
    s.m_nNextFrame = oneFrame ? 0 : 1;
    if (m_pAnimator)
        m_pAnimator->switchState(0u);
}

void qvMD2Model::animate(float dt)
{
    qvNode::animate(dt);
    // A step is at most a second.
    float ms = qvKeyFrames::milliseconds(dt);
    // Example: a stall giving 2500 ms is cut to 1000, so one step never skips more than a second's
    // worth of frames.
    if (ms > 1000.0f)
        ms = 1000.0f;
    // The current pair follows the animator's first current animation.
    const qvMD2Animator* pAnimator = getMD2Animator();
    // The target index is copied into the lambda by value, so it is the index held when this step
    // began.
    const unsigned target = m_State.m_nTargetAnimation;
    qvKeyFrames::advance(
        m_State, ms,
        [pAnimator, target]() -> const qvMD2Animation* { return pAnimator ? pAnimator->getRecord(target) : nullptr; },
        pAnimator ? qvMD2Animator::getRecord(pAnimator->getFirstCurrentAnimation()) : nullptr);
}

void qvMD2Model::doRender(qvRenderAction* action)
{
    // Declared before the matrix push, the scope is destroyed after glPopMatrix, and then rebinds
    // the earlier texture and restores the texture enable.
    const RenderScope scope(*this, action);
    glPushMatrix();
    const qvVec3f& position = getPosition();
    glTranslatef(position.x, position.y, position.z);
    if (m_pAnimator)
        m_pAnimator->doAnimate(action);
    glPopMatrix();
}

void qvMD2Model::renderMesh(qvRenderAction*)
{
    glBindTexture(GL_TEXTURE_2D, m_nTexture);
    m_Mesh.drawFrame(m_State);
}

void qvMD2Model::setSkin(unsigned i)
{
    // With no skins the texture becomes 0, which unbinds it. Otherwise i indexes the skin list.
    m_nTexture = m_Skins.isEmpty() ? 0u : m_Skins[i].getFirstTextureID();
}
