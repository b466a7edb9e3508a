#ifndef QVPLAYERNODE_H
#define QVPLAYERNODE_H

#include "entitynet/qventitynode.h"

#include "qvrcptr.h"

class qvCamera;
class qvSceneRoot;

// The entity the host plays: it carries its own camera, through which a
// scene root can show the world from the player's eyes, and its health.
// While the player is interactive its camera follows its place and heading
// every frame. The player holds one reference on its camera. A scene root
// that views through that camera is told when the player dies, so that it
// never keeps a pointer to a released camera.
class qvPlayerNode : public qvEntityNode
{
public:
    explicit qvPlayerNode(qvEntityNodeState state);
    ~qvPlayerNode() override;

    static qvObjectType getClassType() { return QV_PLAYER_NODE; }

    void doRender(qvRenderAction* action) override;
    // The entity's step, then the camera takes the heading and the place.
    void animate(float dt) override;
    // The interactive flag, and the camera is enabled.
    bool isInteractive() const override;
    // Also enables or disables the camera.
    void setEnableInteractive(bool enable) override;
    // Places the entity and its camera.
    void setPosition(const qvVec3f& v) override;

    qvCamera* getCamera() const { return m_pCamera.get(); }

    bool is1stPersonMode() const;
    bool is3rdPersonMode() const;
    // The camera's first-person view; with a finite, non-empty box of
    // radius r the eye offset grows to (-0.15, -0.15, 1) x 2r.
    void set1stPersonMode();
    // The camera's third-person view; with such a box the offset becomes
    // (1, 1, 1) x 1.7r.
    void set3rdPersonMode();

    unsigned getHealth() const { return m_nHealth; }
    void setHealth(unsigned health) { m_nHealth = health; }

private:
    friend class qvSceneRoot;

    qvRCPtr<qvCamera> m_pCamera;
    unsigned m_nHealth;
    // The scene root whose active camera is this player's, or null; kept by
    // that root.
    qvSceneRoot* m_pViewingScene;
};

#endif
