#ifndef QVRENDERACTION_H
#define QVRENDERACTION_H

#include "render/qvscenegraphstates.h"
#include "render/qvviewport.h"

#include <GL/gl.h>

class qvSceneRoot;
class qvVertexContainer;

// The per-frame driver that the host owns. Pointed at a scene root, it
// advances the scene (applyPhysics) and draws it into the current OpenGL
// context (applyRender). It carries the global render settings and sends them
// to OpenGL only after one of them changed; every doRender of the frame gets
// the action as its context, with the frame's state cache and view port.
// The action neither owns nor references its scene root.
class qvRenderAction
{
public:
    enum PolygonMode : int
    {
        QV_POINT = GL_POINT,
        QV_LINE = GL_LINE,
        QV_FILL = GL_FILL
    };
    enum ShadingMode : int
    {
        QV_FLAT = GL_FLAT,
        QV_SMOOTH = GL_SMOOTH
    };
    enum FrontFaceMode : int
    {
        QV_CW = GL_CW,
        QV_CCW = GL_CCW
    };
    enum HintType : int
    {
        QV_PERSPECTIVE_CORRECTION_HINT = GL_PERSPECTIVE_CORRECTION_HINT,
        QV_POINT_SMOOTH_HINT = GL_POINT_SMOOTH_HINT,
        QV_LINE_SMOOTH_HINT = GL_LINE_SMOOTH_HINT,
        QV_POLYGON_SMOOTH_HINT = GL_POLYGON_SMOOTH_HINT
    };
    // 0 leaves the hint as OpenGL has it.
    enum HintValue : int
    {
        QV_HINT_UNSET = 0,
        QV_DONT_CARE = GL_DONT_CARE,
        QV_FASTEST = GL_FASTEST,
        QV_NICEST = GL_NICEST
    };

    qvRenderAction();
    // Resets the state cache, which issues OpenGL calls: destroy the action
    // while its context is current.
    virtual ~qvRenderAction();

    qvRenderAction(const qvRenderAction&) = delete;
    qvRenderAction& operator=(const qvRenderAction&) = delete;

    // Resets the state cache (OpenGL calls) and points the action at root.
    // Point it elsewhere before that root is destroyed.
    void setScene(qvSceneRoot* root);
    qvSceneRoot* getScene() const { return m_pScene; }

    // Advances the scene by dt seconds.
    void applyPhysics(float dt);
    // Draws one frame of the scene; without a scene it does nothing.
    void applyRender();

    void setEnableLighting(bool enable);
    bool getEnableLighting() const { return m_bLighting; }
    void setEnableDepthTest(bool enable);
    bool getEnableDepthTest() const { return m_bDepthTest; }
    // Whether shapes apply their render-property sets.
    void setEnableRenderProperties(bool enable);
    bool getEnableRenderProperties() const { return m_bRenderProperties; }
    void setShadingMode(ShadingMode mode);
    ShadingMode getShadingMode() const { return m_eShadingMode; }
    void setFrontFaceMode(FrontFaceMode mode);
    FrontFaceMode getFrontFaceMode() const { return m_eFrontFace; }
    // Any other target stores nothing (but still counts as a change).
    void setHintMode(HintType target, HintValue value);
    // The stored value; 0 for an unset hint or any other target.
    unsigned getHintMode(HintType target) const;
    // Sent on every frame, so changing it re-sends nothing else.
    void setPolygonMode(PolygonMode mode) { m_ePolygonMode = mode; }
    PolygonMode getPolygonMode() const { return m_ePolygonMode; }

    // The same setters with the OpenGL constants as hosts write them
    // (setHintMode(GL_POLYGON_SMOOTH_HINT, GL_NICEST)): a plain OpenGL
    // constant does not convert to the enumerations by itself.
    void setShadingMode(GLenum mode) { setShadingMode(static_cast<ShadingMode>(mode)); }
    void setFrontFaceMode(GLenum mode) { setFrontFaceMode(static_cast<FrontFaceMode>(mode)); }
    void setPolygonMode(GLenum mode) { setPolygonMode(static_cast<PolygonMode>(mode)); }
    void setHintMode(GLenum target, GLenum value)
    {
        setHintMode(static_cast<HintType>(target), static_cast<HintValue>(value));
    }
    unsigned getHintMode(GLenum target) const { return getHintMode(static_cast<HintType>(target)); }

    qvViewPort& getViewPort() { return m_ViewPort; }
    const qvViewPort& getViewPort() const { return m_ViewPort; }
    qvSceneGraphStates& getSceneGraphStates() { return m_SGStates; }

    // Sets up the client arrays for drawing one vertex container.
    void updateSGStates(qvVertexContainer* container);

private:
    // Sends the global state after a setting changed.
    void applySettings();
    // The field of a hint target, null for any other target.
    unsigned* hintField(HintType target);

    qvSceneGraphStates m_SGStates;
    qvViewPort m_ViewPort;
    qvSceneRoot* m_pScene;
    bool m_bSettingsChanged;
    bool m_bLighting;
    bool m_bDepthTest;
    bool m_bRenderProperties;
    unsigned m_nPerspectiveHint;
    unsigned m_nLineSmoothHint;
    unsigned m_nPointSmoothHint;
    unsigned m_nPolygonSmoothHint;
    FrontFaceMode m_eFrontFace;
    PolygonMode m_ePolygonMode;
    ShadingMode m_eShadingMode;
};

#endif
