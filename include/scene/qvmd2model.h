#ifndef QVMD2MODEL_H
#define QVMD2MODEL_H

#include "components/qvmd2mesh.h"
#include "scene/qvmodel.h"

class qvMD2Animator;

// The model read from one MD2 file: its mesh, the playback state that the
// animator switches and the model advances once per frame, and the texture
// of the selected skin. It owns an MD2 animator from construction. load()
// makes a filled model ready: the animations fitted to the mesh, playback
// reset and the mesh scaled so that its idle animation's box has radius 1.
// Models take part in collisions only as objects others are tested against.
class qvMD2Model : public qvModel
{
public:
    // The key-frame time and blend time that every reset sets, in ms.
    static constexpr float kFrameTime = 150.0f;
    static constexpr float kBlendTime = 1000.0f;

    qvMD2Model();

    static qvObjectType getClassType() { return QV_MD2_MODEL; }

    void load() override;
    // Draws the animated mesh at the model's position, placed by the
    // animator's manipulation.
    void doRender(qvRenderAction* action) override;
    // Advances the playback state by dt seconds (at most one second a step).
    void animate(float dt) override;
    // The box over the frames of the animation named "idle" or "stand";
    // none without one.
    void updateBoundingBoxSet() override;
    void resetAnimation() override;
    void setSkin(unsigned i) override;

    // Binds the selected skin's texture and draws the current pose; the
    // animator's renderer calls it.
    void renderMesh(qvRenderAction* action);

    qvMD2Mesh& getMesh() { return m_Mesh; }
    const qvMD2Mesh& getMesh() const { return m_Mesh; }
    qvMD2AnimationState& getAnimationState() { return m_State; }
    const qvMD2AnimationState& getAnimationState() const { return m_State; }
    // The OpenGL texture of the selected skin, 0 for none.
    unsigned getTexture() const { return m_nTexture; }
    // The animator the model was made with (null only if a caller put
    // another kind in its place).
    qvMD2Animator* getMD2Animator() const;

protected:
    ~qvMD2Model() override;

private:
    qvMD2Model(const qvMD2Model&) = delete;
    qvMD2Model& operator=(const qvMD2Model&) = delete;

    qvMD2Mesh m_Mesh;
    qvMD2AnimationState m_State;
    unsigned m_nTexture;
};

#endif
