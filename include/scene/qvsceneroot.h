#ifndef QVSCENEROOT_H
#define QVSCENEROOT_H

#include "base/qvobject.h"

#include "qvrcptr.h"

#include <string>

class qvCamera;
class qvEntityNet;
class qvGroup;
class qvPlayerNode;
class qvRenderAction;
class qvSceneManager;

// One scene: the world under one root group, the scene's own camera, the
// camera currently viewing it, the scene's entity network and the file it
// came from. It is no node but the object a render action points at, and it
// fixes the order in which a frame animates and draws those parts.
// Only the scene manager makes and deletes roots. A root holds its world root
// and scene camera by one reference each, owns its entity network, and points
// at the active camera (the scene camera or a player's) without a reference.
// A player whose camera is active tells the root when it dies; the root then
// views through its scene camera (a new one when it has none).
class qvSceneRoot : public qvObject
{
    friend class qvSceneManager;

public:
    static qvObjectType getClassType() { return QV_SCENE_ROOT; }

    // Draws a frame: light numbers reset, active camera, world, entities.
    virtual void doRender(qvRenderAction* action);
    // Advances a frame: scene camera, entities, world.
    virtual void animate(float dt);

    // Gives a root without a scene camera a new one and makes it active.
    void init();

    qvCamera* getSceneCamera() const { return m_pSceneCamera.get(); }
    // The camera the frame is drawn through, or null.
    qvCamera* getActiveCamera() const { return m_pActiveCamera; }
    qvGroup* getWorldRoot() const { return m_pWorldRoot.get(); }
    qvEntityNet& getEntityNet() const { return *m_pEntityNet; }

    // The camera already held changes nothing; null leaves none. When the
    // camera being replaced is the active one, the new one (or none) becomes
    // active in its place, so the root never points at a released camera.
    void setSceneCamera(qvCamera* camera);
    // Holds the group and names it "WorldRoot"; null leaves no world.
    void setWorldRoot(qvGroup* group);

    const std::string& getFileName() const { return m_strFileName; }
    void setFileName(const std::string& name) { m_strFileName = name; }

    // The collision switch of every scene, not only of this one.
    void setEnableCollision(bool enable);

    // True when the entity network holds a player.
    bool existsPlayerEntity() const;
    // Hands the player, if any, back to its controller (not interactive) and
    // views through the scene camera, enabled. Without a scene camera: none
    // is active when there is no player either; with a player a default
    // scene camera is made, so that a camera stays in use. Always true.
    bool useSceneCamera();
    // Views through the player's camera and makes the player interactive;
    // without a player it falls back to useSceneCamera and answers false.
    bool usePlayerEntityCamera();
    bool isPlayerEntityUsed() const;
    bool isSceneCameraUsed() const;
    // The choice a loader makes once the scene camera, the entity network
    // and the world are read: with neither camera nor player, init(); the
    // scene camera when it is in use or there is no player; the player's
    // camera when the player is interactive; otherwise the scene camera, so
    // that the root never ends without an active camera while one exists.
    void chooseCameraAfterLoading();

private:
    friend class qvPlayerNode;

    qvSceneRoot();
    ~qvSceneRoot() override;

    qvSceneRoot(const qvSceneRoot&) = delete;
    qvSceneRoot& operator=(const qvSceneRoot&) = delete;

    qvRCPtr<qvCamera> m_pSceneCamera;
    qvCamera* m_pActiveCamera;
    qvEntityNet* m_pEntityNet;
    qvRCPtr<qvGroup> m_pWorldRoot;
    std::string m_strFileName;
    // The player whose camera is active, linked both ways, or null.
    qvPlayerNode* m_pCameraPlayer;

    qvPlayerNode* findPlayer() const;
    // Links the player whose camera becomes active; null unlinks.
    void linkCameraPlayer(qvPlayerNode* player);
    // Called by a dying player whose camera is active: the scene camera
    // takes over without any look at the network, where that player still
    // stands.
    void playerCameraGone(qvPlayerNode* player);
};

#endif
