#ifndef QVSCENEROOT_H
#define QVSCENEROOT_H

#include "base/qvobject.h"

#include "qvrcptr.h"

#include <string>

class qvCamera;
class qvEntityNet;
class qvGroup;
class qvRenderAction;
class qvSceneManager;

// One scene: the world under one root group, the scene's own camera, the
// camera currently viewing it, the scene's entity network and the file it
// came from. It is no node but the object a render action points at, and it
// fixes the order in which a frame animates and draws those parts.
// Only the scene manager makes and deletes roots. A root holds its world root
// and scene camera by one reference each, owns its entity network, and points
// at the active camera (the scene camera or a player's) without a reference.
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

    bool existsPlayerEntity() const;
    // Views through the scene camera (none when the root has none) and hands
    // the player entity, if any, back to its controller. Always true.
    bool useSceneCamera();
    // Views through the player's camera; without a player it falls back to
    // the scene camera and answers false.
    bool usePlayerEntityCamera();
    bool isPlayerEntityUsed() const;
    bool isSceneCameraUsed() const;

private:
    qvSceneRoot();
    ~qvSceneRoot() override;

    qvSceneRoot(const qvSceneRoot&) = delete;
    qvSceneRoot& operator=(const qvSceneRoot&) = delete;

    qvRCPtr<qvCamera> m_pSceneCamera;
    qvCamera* m_pActiveCamera;
    qvEntityNet* m_pEntityNet;
    qvRCPtr<qvGroup> m_pWorldRoot;
    std::string m_strFileName;
};

#endif
