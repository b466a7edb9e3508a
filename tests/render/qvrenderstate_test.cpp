#include "render/qvrenderstate.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

namespace
{
// A quad over the whole view port in one colour, wound counter-clockwise or
// clockwise as seen by the viewer.
void drawQuad(bool clockwise, unsigned char red, unsigned char green)
{
    glColor3ub(red, green, 0);
    glBegin(GL_QUADS);
    if (clockwise)
    {
        // With identity matrices these corners run left-bottom, left-top, right-top, right-bottom,
        // which is clockwise on screen, so under the default GL_CCW this quad is a back face.
        glVertex2f(-1, -1); glVertex2f(-1, 1); glVertex2f(1, 1); glVertex2f(1, -1);
    }
    else
    {
        glVertex2f(-1, -1); glVertex2f(1, -1); glVertex2f(1, 1); glVertex2f(-1, 1);
    }
    glEnd();
}

class qvRenderStateTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        // Identity matrices make the corners at ±1 cover the whole view port. With culling, depth
        // test and lighting off, the plain colour reaches the centre pixel unchanged.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glFrontFace(GL_CCW);
        state = new qvRenderState;
        // The test holds one reference, and TearDown drops it unless a test has already released
        // the state and set it to null.
        state->ref();
    }
    void TearDown() override
    {
        if (state)
            state->unref();
        // Culling and winding are OpenGL state that outlives the test, so they go back to what the
        // next SetUp assumes.
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        qvSceneGraphTest::TearDown();
    }

    void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    unsigned char centreRed()
    {
        unsigned char rgba[4];
        // The quad fills the view, so the centre reads 255 when it was drawn and 0 after clear()
        // when it was culled or not drawn.
        qvTestGL::readPixel(qvTestGL::width() / 2, qvTestGL::height() / 2, rgba);
        return rgba[0];
    }
    // Renders the state with a red counter-clockwise quad; counts the direct draws.
    void renderQuad()
    {
        // Counting the lambda's runs tells direct draws and list recordings apart from calls of
        // the stored list, which run no lambda.
        state->render(nullptr, [this] {
            ++draws;
            drawQuad(false, 255, 0);
        });
    }
    static GLint frontFace()
    {
        GLint face = 0;
        glGetIntegerv(GL_FRONT_FACE, &face);
        return face;
    }

    qvRenderState* state = nullptr;
    int draws = 0;
};
}

TEST_F(qvRenderStateTest, StartsUncompiledUnculledCounterClockwise)
{
    EXPECT_EQ(QV_RENDER_STATE, state->getObjectType());
    EXPECT_FALSE(state->isCompiled());
    EXPECT_FALSE(state->isCulled());
    EXPECT_EQ(unsigned(GL_CCW), state->getFrontFace());
    EXPECT_EQ(nullptr, state->getRenderNode());
    EXPECT_EQ(0u, state->getDisplayList());
}

TEST_F(qvRenderStateTest, CompiledShapeIsDrawnThroughItsList)
{
    state->compileShape();
    EXPECT_FALSE(state->isCompiled()) << "a request touches no OpenGL";
    clear();
    renderQuad();
    EXPECT_EQ(2, draws) << "drawn once directly and once into the list";
    ASSERT_TRUE(state->isCompiled());
    const unsigned list = state->getDisplayList();
    EXPECT_TRUE(glIsList(list));
    EXPECT_EQ(255, centreRed());

    clear();
    renderQuad();
    EXPECT_EQ(2, draws) << "the second frame only calls the list";
    EXPECT_EQ(255, centreRed());

    // Releasing the only reference destroys the state, so glIsList on the saved name shows whether
    // the list went with it.
    state->unref();
    state = nullptr;
    EXPECT_FALSE(glIsList(list)) << "the list dies with the render state";
}

TEST_F(qvRenderStateTest, DroppedListIsDrawnOnceMoreOnlyWhereTheStateWasSwitchedOn)
{
    struct Case
    {
        bool wantsCulling;
        bool glCulling;
        int drawsWhenDropped;
    };
    const Case cases[] = {
        {true, false, 1},  // culling switched on for the shape: list called, then drawn again
        {false, true, 0},  // culling switched off: list called and dropped only
        {false, false, 1}, // state already matches: drawn again
    };
    for (const Case& c : cases)
    {
        state->setEnableCulling(c.wantsCulling);
        state->compileShape();
        renderQuad();
        const unsigned list = state->getDisplayList();
        // Counting restarts after the compile frame, so only the frame after the drop is measured.
        draws = 0;
        state->deCompileShape();
        if (c.glCulling)
            glEnable(GL_CULL_FACE);
        clear();
        renderQuad();
        glDisable(GL_CULL_FACE);
        EXPECT_EQ(c.drawsWhenDropped, draws) << c.wantsCulling << c.glCulling;
        EXPECT_FALSE(state->isCompiled());
        EXPECT_FALSE(glIsList(list));
        // The counter-clockwise quad is front-facing, so it reaches the centre in every case,
        // culling or not.
        EXPECT_EQ(255, centreRed());
        draws = 0;
    }
}

TEST_F(qvRenderStateTest, CompileRequestCancelsAnEarlierDropOfNoList)
{
    // A drop asked for with no list only draws directly. The later compile request must override
    // it, so that a leftover drop does not delete the new list on its next render.
    state->deCompileShape();
    renderQuad();
    EXPECT_EQ(1, draws);
    EXPECT_FALSE(state->isCompiled());

    state->compileShape();
    renderQuad();
    ASSERT_TRUE(state->isCompiled());
    const unsigned list = state->getDisplayList();

    draws = 0;
    renderQuad();
    EXPECT_TRUE(state->isCompiled()) << "a new list is not dropped at once";
    EXPECT_TRUE(glIsList(list));
    EXPECT_EQ(0, draws);

    // A drop asked for while the list exists still takes effect.
    state->deCompileShape();
    renderQuad();
    EXPECT_FALSE(state->isCompiled());
    EXPECT_FALSE(glIsList(list));
}

TEST_F(qvRenderStateTest, CullingIsSwitchedForTheShapeAndRestoredAfter)
{
    struct Case
    {
        bool wantsCulling;
        bool glCulling;
        GLint faceInside;
    };
    const Case cases[] = {
        {true, false, GL_CW},
        {false, true, GL_CCW},
        {true, true, GL_CCW}, // matching state: the front face is left alone
        {false, false, GL_CCW},
    };
    // First case traced: the state wants culling with GL_CW while OpenGL has culling off, so
    // inside the draw culling is on and the front face is GL_CW, and afterwards culling is off and
    // the face is GL_CCW again. When OpenGL already culls, as in the third case, the front face is
    // left alone and the shape sees GL_CCW.
    for (const Case& c : cases)
    {
        state->setEnableCulling(c.wantsCulling);
        state->setFrontFace(GL_CW);
        if (c.glCulling)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        GLboolean cullInside = GL_FALSE;
        GLint faceInside = 0;
        state->render(nullptr, [&] {
            cullInside = glIsEnabled(GL_CULL_FACE);
            faceInside = frontFace();
        });
        EXPECT_EQ(c.wantsCulling, cullInside == GL_TRUE) << c.wantsCulling << c.glCulling;
        EXPECT_EQ(c.faceInside, faceInside) << c.wantsCulling << c.glCulling;
        // Whatever happened inside, the caller's cull switch and the counter-clockwise front face
        // are back once render returns.
        EXPECT_EQ(c.glCulling, glIsEnabled(GL_CULL_FACE) == GL_TRUE);
        EXPECT_EQ(GL_CCW, frontFace());
    }
}

TEST_F(qvRenderStateTest, ClockwiseShapeLeavesLaterShapesCounterClockwise)
{
    // A clockwise quad culled as the shape asks...
    state->setEnableCulling(true);
    state->setFrontFace(GL_CW);
    clear();
    state->render(nullptr, [] { drawQuad(true, 255, 0); });
    EXPECT_EQ(255, centreRed()) << "its clockwise faces are front faces";

    // ...and then, with culling on for the frame, an ordinary quad.
    glEnable(GL_CULL_FACE);
    clear();
    // Drawn outside render, this quad shows only if the front face went back to GL_CCW, since
    // under a leftover GL_CW it would be culled.
    drawQuad(false, 255, 0);
    EXPECT_EQ(255, centreRed()) << "the frame's counter-clockwise winding came back";
    EXPECT_EQ(GL_CCW, frontFace());
}
