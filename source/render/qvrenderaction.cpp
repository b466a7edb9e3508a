/*
 * Drives one scene root through animation and fixed-function OpenGL rendering. The setters only
 * record a value and mark the settings changed. applyRender applies any pending settings at the
 * start of the next frame, after the scene-graph states have begun it. The frame then sets the
 * polygon mode, lets the scene render itself with this action, restores the last render property
 * set and ends the frame. The scene-graph states are shared with the nodes through updateSGStates,
 * which hands a vertex container's arrays to them.
 */
#include "render/qvrenderaction.h"

#include "render/qvtraversehierarchy.h"
#include "scene/qvgroup.h"
#include "scene/qvshape.h"
#include "scene/qvsceneroot.h"

#include "scene/qvvertexcontainer.h"

// Starts with no scene, lighting and depth test off, and render properties on. Every hint starts
// at 0, which applySettings reads as "not set", so OpenGL keeps its own default. The settings are
// not marked changed, so nothing is applied until a setter runs.
qvRenderAction::qvRenderAction()
    : m_pScene(nullptr), m_bSettingsChanged(false), m_bLighting(false), m_bDepthTest(false),
      m_bRenderProperties(true), m_nPerspectiveHint(0), m_nLineSmoothHint(0), m_nPointSmoothHint(0),
      m_nPolygonSmoothHint(0), m_eFrontFace(QV_CCW), m_ePolygonMode(QV_FILL), m_eShadingMode(QV_SMOOTH)
{
}

qvRenderAction::~qvRenderAction() = default;

void qvRenderAction::setScene(qvSceneRoot* root)
{
    // The client arrays, textures, property set and matrix stack recorded for the previous scene
    // are cleared before the new root is used.
    m_SGStates.reset();
    m_pScene = root;
}

void qvRenderAction::applyPhysics(float dt)
{
    if (m_pScene)
        m_pScene->animate(dt);
}

void qvRenderAction::applyRender()
{
    // Returning before beginFrame keeps beginFrame and endFrame paired when there is no scene.
    if (!m_pScene)
        return;
    // Saves the host's texture state and switches texturing off before settings or drawing can
    // touch it; endFrame restores it after everything else.
    m_SGStates.beginFrame();
    if (m_bSettingsChanged)
        applySettings();
    // Set every frame rather than only in applySettings, so a mode changed between frames is
    // overridden before drawing.
    glPolygonMode(GL_FRONT_AND_BACK, m_ePolygonMode);
    m_pScene->doRender(this);
    m_SGStates.restoreRenderPropertySet(this);
    m_SGStates.endFrame();
}

void qvRenderAction::applySettings()
{
    // Cleared first, so a setter called while the scene renders marks the next frame again.
    m_bSettingsChanged = false;

    // The world may be null: then no lights are traversed and the rebuild receives null.
    qvGroup* world = m_pScene->getWorldRoot();
    if (m_bLighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    if (world)
    {
        qvEnableLights enableLights(m_bLighting);
        traverseHierarchy(world, enableLights);
    }

    if (m_bDepthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);

    if (m_bRenderProperties)
    {
        // Restored before reset, because reset clears the pointer to the current set.
        m_SGStates.restoreRenderPropertySet(this);
        m_SGStates.reset();
        // The lists were recorded under the old settings. They are dropped
        // here and recorded again by the frame's own traversal, so no shape
        // is drawn outside it (before the camera, or without its groups'
        // transforms).
        rebuildCompiledShapes<qvShape>(world);
    }

    // Written on every settings change, so any material set since then is overwritten.
    const GLfloat ambient[4] = {0.7f, 0.5f, 0.7f, 0.0f};
    const GLfloat diffuse[4] = {0.9f, 0.9f, 0.9f, 0.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);

    // Only hints set to a non-zero value are issued. For example, after
    // setHintMode(QV_LINE_SMOOTH_HINT, v) only the line hint is sent.
    if (m_nPerspectiveHint)
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, m_nPerspectiveHint);
    if (m_nLineSmoothHint)
        glHint(GL_LINE_SMOOTH_HINT, m_nLineSmoothHint);
    if (m_nPointSmoothHint)
        glHint(GL_POINT_SMOOTH_HINT, m_nPointSmoothHint);
    if (m_nPolygonSmoothHint)
        glHint(GL_POLYGON_SMOOTH_HINT, m_nPolygonSmoothHint);

    glFrontFace(m_eFrontFace);
    glShadeModel(m_eShadingMode);
}

void qvRenderAction::setEnableLighting(bool enable)
{
    m_bLighting = enable;
    m_bSettingsChanged = true;
}

void qvRenderAction::setEnableDepthTest(bool enable)
{
    m_bDepthTest = enable;
    m_bSettingsChanged = true;
}

void qvRenderAction::setEnableRenderProperties(bool enable)
{
    m_bRenderProperties = enable;
    m_bSettingsChanged = true;
}

void qvRenderAction::setShadingMode(ShadingMode mode)
{
    m_eShadingMode = mode;
    m_bSettingsChanged = true;
}

void qvRenderAction::setFrontFaceMode(FrontFaceMode mode)
{
    m_eFrontFace = mode;
    m_bSettingsChanged = true;
}

// A single switch serves both the setter and the getter; a target outside it gives null.
unsigned* qvRenderAction::hintField(HintType target)
{
    switch (target)
    {
    case QV_PERSPECTIVE_CORRECTION_HINT:
        return &m_nPerspectiveHint;
    case QV_LINE_SMOOTH_HINT:
        return &m_nLineSmoothHint;
    case QV_POINT_SMOOTH_HINT:
        return &m_nPointSmoothHint;
    case QV_POLYGON_SMOOTH_HINT:
        return &m_nPolygonSmoothHint;
    }
    return nullptr;
}

void qvRenderAction::setHintMode(HintType target, HintValue value)
{
    if (unsigned* field = hintField(target))
        *field = value;
    // Marked changed even for an unknown target, which only re-applies the other settings.
    m_bSettingsChanged = true;
}

unsigned qvRenderAction::getHintMode(HintType target) const
{
    // hintField only returns an address and writes nothing, so the const getter reuses it and only
    // reads through it; an unknown target reads as 0.
    const unsigned* field = const_cast<qvRenderAction*>(this)->hintField(target);
    return field ? *field : 0;
}

void qvRenderAction::updateSGStates(qvVertexContainer* container)
{
    // A null container leaves the array state as the last container left it.
    if (container)
        m_SGStates.update(container->m_pVertexArray, container->m_pNormalsArray, container->m_pColorArray,
            container->m_pTextureCoordinateArray);
}
