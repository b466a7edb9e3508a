/*
 * A scene camera with a position, yaw and pitch, moved by a damped velocity in animate and turned
 * into a perspective projection and look-at view in doRender, both using the cached sines and
 * cosines of the angles. The pivot sets where the eye sits relative to the position and is chosen
 * by the rotation mode. One bitmap font serves every camera: the first constructor creates it and
 * releaseCameraFont deletes it. It labels an optional axis cross drawn in a small square at the
 * view port's corner.
 */
#include "scene/qvcamera.h"

#include "math/qvmath.h"
#include "qvglbitmapfont.h"
#include "render/qvviewport.h"
#include "scene/qvsginterface.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "render/qvrenderaction.h"

namespace
{
// Returns the action's view port, or a static one left unset, whose aspect ratio is -1 / -1 = 1.
const qvViewPort& viewPortOf(qvRenderAction* pAction)
{
    // A camera drawn without an action (tests, tools) uses an unset view port.
    static const qvViewPort unset;
    if (pAction)
        return pAction->getViewPort();
    return unset;
}

// Shared by every camera; created by the first constructor, deleted only by releaseCameraFont.
qvGLBitmapFont* g_pCameraFont = nullptr;

// Pitch limit in degrees, applied by animate in both directions.
const float kMaxPitch = 80.0f;
// Largest distance per axis one animate call may move the camera, whatever dt or velocity.
const float kMaxStep = 5.0f;

// E.g. 7.2 becomes 5 and -6 becomes -5.
float clampStep(float step)
{
    if (step > kMaxStep)
        return kMaxStep;
    if (step < -kMaxStep)
        return -kMaxStep;
    return step;
}
}

// After this the next camera constructed creates a new font, since the constructor checks for
// null.
void releaseCameraFont()
{
    delete g_pCameraFont;
    g_pCameraFont = nullptr;
}

qvGLBitmapFont* qvCamera::getCameraFont()
{
    return g_pCameraFont;
}

qvCamera::qvCamera()
    : m_eRotationMode(QV_STD_MODE),
      m_lookAt(0.0f, 0.0f, 0.0f),
      m_fYaw(0.0f),
      m_fPitch(0.0f),
      m_fCosYaw(0.0f),
      m_fSinYaw(0.0f),
      m_fSinPitch(0.0f),
      m_dFieldOfView(60.0),
      m_dNear(double(0.01f)),
      m_dFar(300.0),
      m_viewRotation(qvIdentityMatrix4f)
{
    setObjectType(QV_CAMERA);
    // At yaw 0 the forward direction is +y, so this starts half a unit ahead of the origin.
    qvPositioningProperty::setPosition(qvVec3f(0.0f, 0.5f, 0.0f));
    // A pivot of (1,1,1) puts the eye one unit behind and one above the position; see doRender.
    qvPositioningProperty::setPivot(qvVec3f(1.0f, 1.0f, 1.0f));
    // With the cache at zero the first frame before an animate() would put
    // eye and target on one point and load a degenerate view.
    updateTrigonometry();

    // Only the first camera creates the font; later ones share it.
    if (!g_pCameraFont)
    {
        g_pCameraFont = new qvGLBitmapFont;
        g_pCameraFont->createFont("Arial", 14, 400, false, false);
    }
}

qvCamera::~qvCamera() = default;

void qvCamera::load()
{
}

void qvCamera::updateTrigonometry()
{
    // animate and doRender read these cached values; setRotation can overwrite them until the next
    // animate.
    m_fCosYaw = std::cos(qvMath::deg2Rad(m_fYaw));
    m_fSinYaw = std::sin(qvMath::deg2Rad(m_fYaw));
    m_fSinPitch = std::sin(qvMath::deg2Rad(m_fPitch));
}

void qvCamera::setRotationMode(qvCameraRotationMode mode)
{
    m_eRotationMode = mode;
    // Each mode sets the eye offset doRender applies: zero puts the eye at the position, first
    // person slightly ahead and one unit up, third person one unit behind and one up.
    switch (mode)
    {
    case QV_STD_MODE:
        setPivot(qvVec3f(0.0f, 0.0f, 0.0f));
        break;
    case QV_FIRST_PERSON_MODE:
        setPivot(qvVec3f(-0.15f, -0.15f, 1.0f));
        break;
    case QV_THIRD_PERSON_MODE:
        setPivot(qvVec3f(1.0f, 1.0f, 1.0f));
        break;
    }
}

void qvCamera::setFieldOfView(double fov)
{
    // Angles outside the open range 0 to 180 are ignored, as gluPerspective needs one inside it.
    if (fov > 0.0 && fov < 180.0)
        m_dFieldOfView = fov;
}

void qvCamera::getClippingPlane(double& nearDist, double& farDist) const
{
    nearDist = m_dNear;
    farDist = m_dFar;
}

void qvCamera::setClippingPlane(double nearDist, double farDist)
{
    // A pair with a negative near or a non-positive far is ignored as a whole.
    if (nearDist >= 0.0 && farDist > 0.0)
    {
        m_dNear = nearDist;
        m_dFar = farDist;
    }
}

void qvCamera::setHeight(float h)
{
    qvVec3f position = getPosition();
    // Adds to the current z instead of setting it: e.g. h 10 raises the camera by 0.5 on each
    // call.
    position.z += h / 20.0f;
    qvPositioningProperty::setPosition(position);
}

void qvCamera::setOrientation(float yaw, float pitch)
{
    // The cached trigonometry is not refreshed here; the next animate recomputes it.
    m_fYaw = yaw;
    m_fPitch = pitch;
}

void qvCamera::getOrientation(float& yaw, float& pitch) const
{
    // Yaw comes back negated: a yaw of 30 given to setOrientation reads back as -30.
    yaw = -m_fYaw;
    pitch = m_fPitch;
}

void qvCamera::setRotation(float cosYaw, float sinYaw, float sinPitch)
{
    // These stand only until animate recomputes them from yaw and pitch.
    m_fCosYaw = cosYaw;
    m_fSinYaw = sinYaw;
    m_fSinPitch = sinPitch;
}

void qvCamera::getLookAt(qvVec3f& position, qvVec3f& lookAt) const
{
    position = getPosition();
    lookAt = m_lookAt;
}

void qvCamera::animate(float dt)
{
    if (!isEnabled())
        return;
    qvNode::animate(dt);

    // Yaw resets to 0 once it reaches a full turn, so 370 becomes 0, not 10.
    if (m_fYaw >= 360.0f || m_fYaw <= -360.0f)
        m_fYaw = 0.0f;
    if (m_fPitch > kMaxPitch)
        m_fPitch = kMaxPitch;
    if (m_fPitch < -kMaxPitch)
        m_fPitch = -kMaxPitch;
    updateTrigonometry();

    // Velocity x moves the camera sideways and y forwards, each step clamped to kMaxStep.
    const qvVec3f velocity = getVelocity();
    const float side = clampStep(dt * velocity.x);
    const float forward = clampStep(dt * velocity.y);

    // The damping follows the velocity; a camera at rest must not keep the
    // braking of its last move, or it would start to drift backwards.
    m_vAcceleration = velocity * -4.0f;
    // One explicit step of the damping: with dt 0.1 the velocity keeps 60% per call, e.g. 10
    // becomes 6.
    m_vVelocity = velocity + m_vAcceleration * dt;

    qvVec3f position = getPosition();
    // Sideways is the forward direction (sin yaw, cos yaw) turned 90 degrees in yaw within the xy
    // plane.
    const float sideAngle = qvMath::deg2Rad(m_fYaw + 90.0f);
    position.x += std::sin(sideAngle) * side;
    position.y += std::cos(sideAngle) * side;
    position.x += forward * m_fSinYaw;
    position.y += forward * m_fCosYaw;
    qvPositioningProperty::setPosition(position);
}

void qvCamera::doRender(qvRenderAction* pAction)
{
    if (!isEnabled())
        return;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const qvViewPort& viewPort = viewPortOf(pAction);
    gluPerspective(m_dFieldOfView, viewPort.getAspectRatio(), m_dNear, m_dFar);
    glMatrixMode(GL_MODELVIEW);

    const qvVec3f& position = getPosition();
    const qvVec3f& pivot = getPivot();
    // Direction (sin yaw, cos yaw, sin pitch): pitch only tilts it, its horizontal length stays 1.
    m_lookAt = position + qvVec3f(m_fSinYaw, m_fCosYaw, m_fSinPitch);
    // Each pivot component scales its own axis: at yaw 0 a pivot of (1,1,1) puts the eye at
    // position + (0, -1, 1).
    const qvVec3f eye(position.x - pivot.x * m_fSinYaw, position.y - pivot.y * m_fCosYaw, position.z + pivot.z);
    // The target is raised by the same pivot.z as the eye, so the eye's height alone does not tilt
    // the view.
    const qvVec3f target = m_lookAt + qvVec3f(0.0f, 0.0f, pivot.z);
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0.0, 0.0, 1.0);

    m_viewRotation.useModelViewMatrix();
    m_viewRotation.translate(qvVec3f(0.0f, 0.0f, 0.0f));

    // After shut-down no host interface is installed, and without one there
    // is nobody who asked for the cross.
    if (qvSGInterface::hasInterface() && qvSGInterface::getInterface().isAxisCrossShown())
        drawAxisCross(viewPort);
}

// The pointer form draws nothing for a null view port.
void qvCamera::drawAxisCross(const qvViewPort* viewPort)
{
    if (viewPort)
        drawAxisCross(*viewPort);
}

void qvCamera::drawAxisCross(const qvViewPort& viewPort)
{
    // Every attribute is pushed, so the cross's viewport, blending, depth and lighting settings
    // end with it.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    int x = 0, y = 0, width = 0, height = 0;
    viewPort.getViewPort(x, y, width, height);
    // A 50 by 50 pixel square, 5 right of and 10 above the view port's corner.
    glViewport(x + 5, y + 10, 50, 50);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // A half width of 1.3 around the unit-length axes leaves room for the labels at 1.2 and 1.3.
    glOrtho(-1.3f, 1.3f, -1.3f, 1.3f, 0.01f, 10.0);
    glTranslatef(0.0f, 0.0f, -1.31f);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The cross is drawn in m_viewRotation's frame instead of the current model view.
    glLoadMatrixf(m_viewRotation.getMatrix());

    glLineWidth(2.0f);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);

    // Each axis is a shaft from the origin plus two strokes forming an arrow head at its tip: x
    // red, y green, z light blue.
    glBegin(GL_LINES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f); glVertex3f(1.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f); glVertex3f(0.8f, 0.2f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f); glVertex3f(0.8f, -0.2f, 0.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f); glVertex3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.0f, 1.0f, 0.0f); glVertex3f(0.2f, 0.8f, 0.0f);
    glVertex3f(0.0f, 1.0f, 0.0f); glVertex3f(-0.2f, 0.8f, 0.0f);
    glColor3f(0.5f, 0.5f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f); glVertex3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 1.0f); glVertex3f(0.0f, 0.2f, 0.8f);
    glVertex3f(0.0f, 0.0f, 1.0f); glVertex3f(0.0f, -0.2f, 0.8f);
    glEnd();

    // Labels are skipped once releaseCameraFont has run.
    if (g_pCameraFont)
    {
        g_pCameraFont->printString("X", 1.3f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, true);
        g_pCameraFont->printString("Y", 0.0f, 1.2f, 0.0f, 1.0f, 1.0f, 1.0f, true);
        g_pCameraFont->printString("Z", 0.0f, 0.0f, 1.2f, 1.0f, 1.0f, 1.0f, true);
    }

    // Matrices pop in reverse order of their pushes; popping the attributes last restores the
    // matrix mode and viewport.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}
