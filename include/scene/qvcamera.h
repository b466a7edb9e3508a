#ifndef QVCAMERA_H
#define QVCAMERA_H

#include "math/qvmatrix4f.h"
#include "physics/qvpositioningproperty.h"
#include "math/qvvec3f.h"
#include "scene/qvnode.h"

class qvGLBitmapFont;
class qvRenderAction;
class qvViewPort;

// The viewer of a scene. The active camera sets the projection and the view
// once per frame before the world is drawn; animate() moves it by its damped
// velocity. The world has +Z up: yaw 0 looks along +Y, yaw 90 along +X.
// A scene root holds its camera by reference, a player entity owns its own.
// All cameras share one bitmap font for the labels of their axis cross; the
// first camera creates it and releaseCameraFont() (at shut-down) deletes it.
class qvCamera : public qvNode, public qvPositioningProperty
{
public:
    // Scene files may carry any number; one outside the table keeps the pivot.
    enum qvCameraRotationMode : int
    {
        QV_STD_MODE = 0, // "QV_STD_MODE": the eye is the position
        QV_FIRST_PERSON_MODE = 1, // "QV_FIRST_PERSON_MODE"
        QV_THIRD_PERSON_MODE = 2 // "QV_THIRD_PERSON_MODE"
    };

    qvCamera();

    static qvObjectType getClassType() { return QV_CAMERA; }

    void load() override;
    void doRender(qvRenderAction* pAction) override;
    void animate(float dt) override;

    qvCameraRotationMode getRotationMode() const { return m_eRotationMode; }
    // Stores the mode and replaces the pivot with the mode's eye offset.
    void setRotationMode(qvCameraRotationMode mode);
    bool is1stPersonMode() const { return m_eRotationMode == QV_FIRST_PERSON_MODE; }
    bool is3rdPersonMode() const { return m_eRotationMode == QV_THIRD_PERSON_MODE; }

    void getFieldOfView(double& fov) const { fov = m_dFieldOfView; }
    // Vertical field of view in degrees; kept only within (0, 180).
    void setFieldOfView(double fov);
    void getClippingPlane(double& nearDist, double& farDist) const;
    // Kept only when near >= 0 and far > 0.
    void setClippingPlane(double nearDist, double farDist);

    // Raises the position by h / 20.
    void setHeight(float h);

    // Yaw and pitch in degrees; the cached trigonometry follows at the next animate().
    void setOrientation(float yaw, float pitch);
    // Answers the negated yaw and the pitch (what the scene files store).
    void getOrientation(float& yaw, float& pitch) const;
    // Overrides the cached cos yaw, sin yaw and sin pitch until the next animate().
    void setRotation(float cosYaw, float sinYaw, float sinPitch);

    // The position and the look-at point of the last doRender().
    void getLookAt(qvVec3f& position, qvVec3f& lookAt) const;
    // The modelview matrix after the last view set-up, without translation.
    const qvMatrix4f& getViewRotation() const { return m_viewRotation; }

    // Draws the axis cross into the 50 by 50 pixels at the view port's corner;
    // leaves the OpenGL state as it found it.
    void drawAxisCross(const qvViewPort& viewPort);
    // The same for a view port held by pointer; null draws nothing.
    void drawAxisCross(const qvViewPort* viewPort);

    // The font shared by all cameras; null before the first camera and after shut-down.
    static qvGLBitmapFont* getCameraFont();

protected:
    ~qvCamera() override;

private:
    void updateTrigonometry();

    qvCameraRotationMode m_eRotationMode;
    qvVec3f m_lookAt;
    float m_fYaw;
    float m_fPitch;
    float m_fCosYaw;
    float m_fSinYaw;
    float m_fSinPitch;
    double m_dFieldOfView;
    double m_dNear;
    double m_dFar;
    qvMatrix4f m_viewRotation;
};

// Deletes the cameras' shared font (called by finishSceneGraph); a camera
// created afterwards makes a new one.
void releaseCameraFont();

#endif
