#ifndef QVSHAPETESTFIXTURE_H
#define QVSHAPETESTFIXTURE_H

#include "render/qvrenderaction.h"
#include "scene/qvgroup.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvshapetestscene.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

#include <array>
#include <vector>

// A custom shape that notes, at every drawShape, the OpenGL state it is drawn
// under, then draws its geometry.
class qvProbeShape : public qvCustomShape
{
public:
    struct Sample
    {
        float translationX;
        bool blend;
        bool fog;
        bool culling;
        GLint frontFace;
        std::array<float, 4> emission;
        std::array<float, 4> fogColour;
    };

    void drawShape(qvRenderAction* action) override
    {
        Sample s{};
        GLfloat modelView[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        s.translationX = modelView[12];
        s.blend = glIsEnabled(GL_BLEND);
        s.fog = glIsEnabled(GL_FOG);
        s.culling = glIsEnabled(GL_CULL_FACE);
        glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
        glGetMaterialfv(GL_FRONT, GL_EMISSION, s.emission.data());
        glGetFloatv(GL_FOG_COLOR, s.fogColour.data());
        samples.push_back(s);
        qvCustomShape::drawShape(action);
    }

    std::vector<Sample> samples;
};

// A scene root without a camera, with a world group, drawn by a render
// action into the test context under an orthographic view of
// [-4, 4] x [-4, 4]: world (x, y) lands on pixel ((x + 4) * 16, (y + 4) * 16).
class qvShapeFrameTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        root = qvSgSingletons::getSceneManager().createNewScene();
        world = new qvGroup;
        root->setWorldRoot(world);
        action = new qvRenderAction;
        action->getViewPort().setViewPort(0, 0, qvTestGL::width(), qvTestGL::height());
        action->setScene(root);
        glViewport(0, 0, qvTestGL::width(), qvTestGL::height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-4, 4, -4, 4, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glFrontFace(GL_CCW);
        glColor3f(1, 1, 1);
    }
    void TearDown() override
    {
        delete action;
        qvSgSingletons::getSceneManager().destroyScene(root);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        qvSceneGraphTest::TearDown();
    }

    // Clears to black and draws one frame.
    void frame()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        action->applyPhysics(0.01f);
        action->applyRender();
    }

    // The colour drawn at world point (x, y), RGB.
    std::array<int, 3> at(float x, float y)
    {
        unsigned char rgba[4];
        qvTestGL::readPixel(int((x + 4) * qvTestGL::width() / 8), int((y + 4) * qvTestGL::height() / 8), rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    qvSceneRoot* root = nullptr;
    qvGroup* world = nullptr;
    qvRenderAction* action = nullptr;
};

typedef std::array<int, 3> qvRGB;

#endif
