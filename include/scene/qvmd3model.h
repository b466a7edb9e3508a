#ifndef QVMD3MODEL_H
#define QVMD3MODEL_H

#include "components/qvmd3geomesh.h"
#include "scene/qvmodel.h"

#include <memory>

class qvBoneLinker;
class qvMD3Animator;
struct qvMD3Animation;

// The placeholder mesh that a three-part MD3 model links at its upper mesh's
// "tag_weapon": drawn there, it asks the model's bone link to draw the item
// linked under it (a weapon), and draws nothing without one. It has no tags
// and no surfaces; the bone link belongs to the model, not to it.
class qvMD3BoneProxy : public qvMD3GeoMesh
{
public:
    explicit qvMD3BoneProxy(qvBoneLinker* boneLinker);
    ~qvMD3BoneProxy() override;

    void render(qvMD3AnimationState& block) override;
    qvBoneLinker* getBoneLinker() const { return m_pBoneLinker; }

private:
    qvBoneLinker* m_pBoneLinker;
};

// The model read from MD3 files: one mesh (kind 1), or a character of three
// meshes (kind 3), lower body, upper body and head, joined at their tags.
// The legs and the torso play animations of their own from the animation
// block that the model keeps; the head follows the torso. A three-part model
// carries another draw item at "tag_weapon": the item is linked under the
// model's bone link and drawn through a placeholder mesh at that tag. The
// model owns its meshes, the placeholder, the animation block, an MD3
// animator and its bone link; its loader fills it and load() makes it ready.
// Models take part in collisions only as objects others are tested against.
class qvMD3Model : public qvModel
{
public:
    // The key-frame time and blend time that every reset sets, in ms.
    static constexpr float kFrameTime = 70.0f;
    static constexpr float kBlendTime = 1000.0f;

    explicit qvMD3Model(CollisionType type = BOUNDINGSPHERE, ObjectState state = PASSIVE);

    static qvObjectType getClassType() { return QV_MD3_MODEL; }

    // Makes a filled model ready: the placeholder at the weapon tag, the
    // animations fitted to the meshes, the meshes scaled so that the model's
    // box has radius 1, skin 0 on, playback reset. Again, it changes nothing
    // a first call made.
    void load() override;
    // Draws the meshes at the model's position, placed by the animator's
    // manipulation; a model without meshes draws nothing.
    void doRender(qvRenderAction* action) override;
    // Advances the legs and the torso by dt seconds; the head stays.
    void animate(float dt) override;
    // Draws the meshes where the current matrix stands: at the tag of the
    // model that carries this one.
    void doRenderAsBone(qvRenderAction* action) override;
    // One mesh: its box of frame 0. Three: the legs' box over their idle
    // animation, the torso's over its stand, the head's of frame 0; legs
    // without their idle stand still, and the boxes are then those of the
    // three parts as they are drawn, each at its start frame and its tag.
    void updateBoundingBoxSet() override;
    // Legs to their idle, torso to its stand, head to frame 0.
    void resetAnimation() override;
    // Every mesh takes the textures of skin i (the last skin for an index
    // past the end); nothing without skins.
    void setSkin(unsigned i) override;
    // Advances one part's state by ms milliseconds within the animation that
    // is current in the animator's slot part.
    virtual void animateBodyPart(qvMD3PartState& state, unsigned part, float ms);

    // Draws the mesh tree with the model's animation block; the animator's
    // renderer calls it.
    void renderMesh(qvRenderAction* action);

    // 0 no meshes, 1 one mesh, 3 lower, upper and head.
    int getKind() const { return m_nKind; }
    // The single mesh, or the lower of three; null without meshes.
    qvMD3GeoMesh* getMeshRoot() const { return m_pMeshes.get(); }
    // Mesh i of the kind's meshes (0 lower, 1 upper, 2 head); null past them.
    qvMD3GeoMesh* getMesh(unsigned i) const;
    // Takes over the kind's meshes, already read and joined at their tags,
    // in place of those held (the placeholder goes with them).
    void setMeshes(std::unique_ptr<qvMD3GeoMesh[]> meshes, int kind);
    qvMD3BoneProxy* getBoneProxy() const { return m_pBoneProxy.get(); }

    qvMD3AnimationState& getAnimationState() { return m_Block; }
    const qvMD3AnimationState& getAnimationState() const { return m_Block; }
    // The animator the model was made with (null only if a caller put
    // another kind in its place).
    qvMD3Animator* getMD3Animator() const;

protected:
    ~qvMD3Model() override;

private:
    qvMD3Model(const qvMD3Model&) = delete;
    qvMD3Model& operator=(const qvMD3Model&) = delete;

    // Unlinks and frees the meshes and the placeholder; kind 0.
    void releaseMeshes();
    // The animation a part starts with at a reset (the legs' idle, the
    // torso's stand); null for the head, or when the animator lacks it.
    const qvMD3Animation* getStartAnimation(unsigned part) const;
    // The animation's box in the mesh, added to the box set when it holds
    // a point; nothing for no animation.
    void addAnimationBox(const qvMD3GeoMesh& mesh, const qvMD3Animation* pRecord);
    // The box of the mesh at its part's start frame and those of the meshes
    // it carries at their tags, placed from placement on as they are drawn.
    void addStandingBoxes(const qvMD3GeoMesh& mesh, const qvMatrix4f& placement);
    void addBox(qvBoundingBox* pBox);

    std::unique_ptr<qvMD3GeoMesh[]> m_pMeshes;
    std::unique_ptr<qvMD3BoneProxy> m_pBoneProxy;
    qvMD3AnimationState m_Block;
    int m_nKind;
};

#endif
