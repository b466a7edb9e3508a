#include "scene/qvmd3model.h"

#include "animator/qvmd3animator.h"
#include "base/qvboundingbox.h"
#include "base/qvboundingboxset.h"
#include "components/qvkeyframes.h"
#include "math/qvmatrix4f.h"
#include "scene/qvbonelinker.h"

#include <GL/gl.h>

namespace
{
const char* const kWeaponTag = "tag_weapon";
// The animations a reset starts and the boxes stand on: the legs' idle and
// the torso's stand.
const unsigned kLegsIdle = 22;
const unsigned kTorsoStand = 11;
// The animation of the legs or the torso at a reset.
const unsigned kStartAnimations[2] = {kLegsIdle, kTorsoStand};
// Positions closer to the origin than this are not moved to.
const float kEpsilon = 1.1920929e-7f;

// A new box over frame f of every surface of the mesh, each surface keeping
// to its own frames as it is drawn, with the vertices placed by m.
qvBoundingBox* placedFrameBox(const qvMD3GeoMesh& mesh, int frame, const qvMatrix4f& m)
{
    qvBoundingBox* pBox = new qvBoundingBox;
    for (const qvMD3Surface& surface : mesh.getSurfaces())
    {
        const qvVec3f* v = surface.getFrame(qvKeyFrames::clampFrame(frame, surface.m_nFrameCount));
        for (int i = 0; v && i < surface.m_nVertexCount; ++i)
        {
            qvVec3f p = v[i];
            m.transformPoint(p);
            pBox->update(p);
        }
    }
    return pBox;
}
}

qvMD3BoneProxy::qvMD3BoneProxy(qvBoneLinker* boneLinker) : qvMD3GeoMesh(QV_MD3_HEAD), m_pBoneLinker(boneLinker)
{
}

qvMD3BoneProxy::~qvMD3BoneProxy()
{
    m_pBoneLinker = nullptr;
}

void qvMD3BoneProxy::render(qvMD3AnimationState& block)
{
    if (m_pBoneLinker)
        m_pBoneLinker->renderLinkedItem(block.m_pRenderAction);
}

qvMD3Model::qvMD3Model(CollisionType type, ObjectState state) : qvModel(type, state), m_nKind(0)
{
    setObjectType(QV_MD3_MODEL);
    setAnimator(new qvMD3Animator);
    m_pBoneLinker = new qvBoneLinker(this);
}

qvMD3Model::~qvMD3Model()
{
    releaseMeshes();
    // The link unlinks itself from its parent and child as it goes.
    delete m_pBoneLinker;
    m_pBoneLinker = nullptr;
}

qvMD3Animator* qvMD3Model::getMD3Animator() const
{
    return dynamic_cast<qvMD3Animator*>(m_pAnimator);
}

qvMD3GeoMesh* qvMD3Model::getMesh(unsigned i) const
{
    return m_pMeshes && i < unsigned(m_nKind) ? &m_pMeshes[i] : nullptr;
}

void qvMD3Model::releaseMeshes()
{
    if (qvMD3GeoMesh* pUpper = m_nKind == 3 ? getMesh(QV_MD3_UPPER) : nullptr)
        pUpper->unlinkTag(kWeaponTag);
    m_pMeshes.reset();
    m_pBoneProxy.reset();
    m_nKind = 0;
}

void qvMD3Model::setMeshes(std::unique_ptr<qvMD3GeoMesh[]> meshes, int kind)
{
    releaseMeshes();
    if (!meshes || (kind != 1 && kind != 3))
        return;
    m_pMeshes = std::move(meshes);
    m_nKind = kind;
}

void qvMD3Model::load()
{
    if (m_nKind == 3)
    {
        // One placeholder, however often the model is made ready.
        if (!m_pBoneProxy)
            m_pBoneProxy.reset(new qvMD3BoneProxy(m_pBoneLinker));
        getMesh(QV_MD3_UPPER)->linkTag(kWeaponTag, m_pBoneProxy.get());
    }
    m_Block.m_nLoaded = 0;
    m_Block.m_mTagRotation = qvIdentityMatrix4f;

    // Animation files may name any frames: each animation is fitted to the
    // meshes that play it before anything plays or is bounded.
    if (qvMD3Animator* pAnimator = getMD3Animator())
    {
        if (m_nKind == 3)
            pAnimator->clampAnimations(getMesh(QV_MD3_LOWER)->getNumberOfFrames(),
                                       getMesh(QV_MD3_UPPER)->getNumberOfFrames());
        else if (m_nKind == 1)
            pAnimator->clampAnimations(m_pMeshes[0].getNumberOfFrames(), m_pMeshes[0].getNumberOfFrames());
    }
    updateBoundingBoxSet();
    qvMatrix4f scale;
    if (getUnitScale(scale))
        for (int i = 0; i < m_nKind; ++i)
            m_pMeshes[size_t(i)].transform(scale);
    setSkin(0);
    updateBoundingBoxSet();
    resetAnimation();
}

void qvMD3Model::addBox(qvBoundingBox* pBox)
{
    if (pBox->isEmpty())
        delete pBox;
    else
        m_pBoundingBoxSet->addBox(pBox);
}

const qvMD3Animation* qvMD3Model::getStartAnimation(unsigned part) const
{
    const qvMD3Animator* pAnimator = getMD3Animator();
    if (!pAnimator || part > QV_MD3_UPPER)
        return nullptr;
    return pAnimator->getRecord(kStartAnimations[part]);
}

void qvMD3Model::addAnimationBox(const qvMD3GeoMesh& mesh, const qvMD3Animation* pRecord)
{
    if (!pRecord || pRecord->m_nFirstFrame < 0 || pRecord->m_nFrameCount <= 0)
        return;
    // Every frame of the animation, its last one included.
    const unsigned first = unsigned(pRecord->m_nFirstFrame);
    addBox(mesh.getBoundingBox(first, first + unsigned(pRecord->m_nFrameCount)));
}

void qvMD3Model::addStandingBoxes(const qvMD3GeoMesh& mesh, const qvMatrix4f& placement)
{
    const qvMD3Animation* pStart = getStartAnimation(mesh.getPart());
    const int frame = pStart ? pStart->m_nFirstFrame : 0;
    addBox(placedFrameBox(mesh, frame, placement));
    for (int tag = 0; tag < mesh.getNumberOfTags(); ++tag)
    {
        const qvMD3GeoMesh* pCarried = mesh.getLink(tag);
        if (!pCarried)
            continue;
        qvVec3f origin;
        qvMatrix4f at;
        if (!mesh.getTagPlacement(tag, frame, frame, 0.0f, origin, at))
        {
            addStandingBoxes(*pCarried, placement);
            continue;
        }
        at.translate(origin);
        addStandingBoxes(*pCarried, placement * at);
    }
}

void qvMD3Model::updateBoundingBoxSet()
{
    if (!m_pBoundingBoxSet)
        m_pBoundingBoxSet = new qvBoundingBoxSet;
    // Rebuilt from nothing: the accumulated box too.
    m_pBoundingBoxSet->updateFromGeometry(nullptr);
    if (m_nKind == 1)
        addBox(m_pMeshes[0].getBoundingBox(0, 1));
    else if (m_nKind == 3)
    {
        if (const qvMD3Animation* pIdle = getStartAnimation(QV_MD3_LOWER))
        {
            addAnimationBox(*getMesh(QV_MD3_LOWER), pIdle);
            addAnimationBox(*getMesh(QV_MD3_UPPER), getStartAnimation(QV_MD3_UPPER));
            addBox(getMesh(QV_MD3_HEAD)->getBoundingBox(0, 1));
        }
        else
        {
            // Legs without their idle (no animation file) stand still, and
            // everything they carry with them: the boxes are of the parts as
            // they are then drawn, each at its tag, so that the model is
            // scaled to the size its box reports and stands on its feet.
            addStandingBoxes(*getMesh(QV_MD3_LOWER), qvIdentityMatrix4f);
        }
    }
}

void qvMD3Model::resetAnimation()
{
    for (unsigned part = QV_MD3_LOWER; part <= QV_MD3_UPPER; ++part)
    {
        qvMD3PartState& s = m_Block.part(part);
        qvKeyFrames::restart(s, kFrameTime, kBlendTime);
        s.m_bMoving = true;
        s.m_bStopped = false;
        s.m_nCurrentAnimation = kStartAnimations[part];
        const qvMD3Animation* pStart = getStartAnimation(part);
        s.m_nCurrentFrame = pStart ? pStart->m_nFirstFrame : 0;
        s.m_nNextFrame = pStart ? qvMD3Animator::nextFrameAfter(*pStart) : 0;
    }
    qvMD3PartState& head = m_Block.part(QV_MD3_HEAD);
    head.m_bMoving = false;
    head.m_bStopped = false;
    head.m_bBlending = false;
    head.m_bReset = true;
    head.m_fFrameTime = kFrameTime;
    head.m_fElapsed = 0;
    head.m_nCurrentAnimation = 0;
    head.m_nCurrentFrame = 0;
    head.m_nNextFrame = 0;
    if (m_pAnimator)
    {
        qvAnimator::IdVector ids;
        ids.pushBack(kLegsIdle);
        ids.pushBack(kTorsoStand);
        m_pAnimator->switchState(ids);
    }
}

void qvMD3Model::animate(float dt)
{
    qvNode::animate(dt);
    const float ms = qvKeyFrames::milliseconds(dt);
    animateBodyPart(m_Block.part(QV_MD3_LOWER), QV_MD3_LOWER, ms);
    animateBodyPart(m_Block.part(QV_MD3_UPPER), QV_MD3_UPPER, ms);
}

void qvMD3Model::animateBodyPart(qvMD3PartState& state, unsigned part, float ms)
{
    const qvMD3Animator* pAnimator = getMD3Animator();
    const qvMD3Animation* pCurrent = nullptr;
    if (pAnimator && part < pAnimator->getCurrentAnimations().getNumberOfElements())
        pCurrent = qvMD3Animator::getRecord(pAnimator->getCurrentAnimations()[part]);
    const unsigned target = state.m_nTargetAnimation;
    qvKeyFrames::advance(
        state, ms,
        [pAnimator, target]() -> const qvMD3Animation* { return pAnimator ? pAnimator->getRecord(target) : nullptr; },
        pCurrent);
}

void qvMD3Model::doRender(qvRenderAction* action)
{
    if (!m_pMeshes)
        return;
    const RenderScope scope(*this, action);
    m_Block.m_pRenderAction = action;
    glPushMatrix();
    const qvVec3f& position = getPosition();
    if (position.length() > kEpsilon)
        glTranslatef(position.x, position.y, position.z);
    if (m_pAnimator)
        m_pAnimator->doAnimate(action);
    glPopMatrix();
}

void qvMD3Model::doRenderAsBone(qvRenderAction* action)
{
    // What this model carries in turn is drawn with the frame's action too.
    m_Block.m_pRenderAction = action;
    renderMesh(action);
}

void qvMD3Model::renderMesh(qvRenderAction*)
{
    if (m_pMeshes)
        m_pMeshes[0].render(m_Block);
}

void qvMD3Model::setSkin(unsigned i)
{
    if (m_Skins.isEmpty())
        return;
    const qvMeshSkin& skin = m_Skins[i];
    for (int mesh = 0; mesh < m_nKind; ++mesh)
        m_pMeshes[size_t(mesh)].setSkin(skin);
}
