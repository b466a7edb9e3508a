/*
 * Captures what OpenGL draws by running a callback in feedback mode and turning the fed-back
 * records into object coordinates. feedback saves the viewport, both matrices and the enable bits,
 * sets up the identity and 2 x 2 frame, collects GL_3D_COLOR_TEXTURE records and restores the
 * state. The triangle and point readers walk the polygon or point tokens in that buffer.
 * qvFeedbackNormals runs six lit passes and subtracts red values corner by corner, and
 * qvMovedCorners compares two captured lists position by position.
 */
#include "support/qvglfeedback.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
// Per vertex in RGBA mode: x, y, z, four colour and four texture values.
const int kPerVertex = 11;

// Runs draw in feedback mode under the frame qvFeedbackTriangles describes;
// the buffer holds what OpenGL fed back, and the count of its values is
// answered (negative on overflow).
GLint feedback(const std::function<void()>& draw, std::vector<GLfloat>& buffer)
{
    // The viewport is not covered by the enable-bit push, so it is saved here and restored by hand
    // after drawing.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glViewport(0, 0, 2, 2);

    // The buffer must be registered before the switch to feedback mode; its size in values bounds
    // what OpenGL may write.
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode answers the number of values written, or a negative count when the
    // buffer overflowed.
    const GLint count = glRenderMode(GL_RENDER);

    glPopAttrib();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    EXPECT_GE(count, 0) << "feedback buffer overflow";
    return count;
}

qvFedVertex fedVertex(const GLfloat* p)
{
    // Inverts the 2 x 2 viewport mapping. Window (1.5, 0.5) with depth 0.75 becomes (0.5, -0.5,
    // 0.5). Values 3 to 6 are the colour, so 7 and 8 are s and t.
    return {qvVec3f(p[0] - 1, p[1] - 1, p[2] * 2 - 1), p[7], p[8]};
}
}

std::vector<qvFedVertex> qvFeedbackTriangles(const std::function<void()>& draw, std::size_t maxTriangles)
{
    // A triangle takes a token, a count and three vertices of 11 values, 35 in all; two triangles
    // need 2 * 35 + 16 = 86 values.
    std::vector<GLfloat> buffer(maxTriangles * (2 + 3 * kPerVertex) + 16);
    const GLint count = feedback(draw, buffer);
    std::vector<qvFedVertex> out;
    for (GLint i = 0; i < count;)
    {
        EXPECT_EQ(GL_POLYGON_TOKEN, GLint(buffer[i])) << "at " << i;
        // Any other token means the offsets no longer line up, so parsing stops rather than
        // misreading later values.
        if (GLint(buffer[i]) != GL_POLYGON_TOKEN)
            break;
        const int n = int(buffer[i + 1]);
        EXPECT_EQ(3, n);
        i += 2;
        for (int v = 0; v < n; ++v, i += kPerVertex)
            out.push_back(fedVertex(&buffer[i]));
    }
    return out;
}

std::vector<qvVec3f> qvFeedbackNormals(const std::function<void()>& draw, std::size_t maxTriangles, float extent)
{
    // Scales the object into the cube: extent 10 gives 0.09, so a point at 10 lands at 0.9.
    // GL_NORMALIZE below renormalises the scaled normals, which keeps the lighting results
    // unchanged.
    const float scale = 0.9f / extent;
    // A w of zero makes each entry a directional light along +x, -x, +y, -y, +z or -z.
    static const GLfloat kAxes[6][4] = {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0},
        {0, 0, -1, 0}};
    std::vector<GLfloat> reds[6];
    for (int axis = 0; axis < 6; ++axis)
    {
        std::vector<GLfloat> buffer(maxTriangles * (2 + 3 * kPerVertex) + 16);
        const GLint count = feedback(
            [&] {
                glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
                glEnable(GL_LIGHTING);
                glEnable(GL_NORMALIZE);
                glDisable(GL_COLOR_MATERIAL);
                // Every other light is switched off so that light 0 alone sets the colour.
                for (GLenum light = GL_LIGHT0; light < GL_LIGHT0 + 8; ++light)
                    glDisable(light);
                glEnable(GL_LIGHT0);
                const GLfloat none[4] = {0, 0, 0, 1};
                const GLfloat white[4] = {1, 1, 1, 1};
                glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
                glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
                glLightfv(GL_LIGHT0, GL_AMBIENT, none);
                glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
                glLightfv(GL_LIGHT0, GL_SPECULAR, none);
                glLightfv(GL_LIGHT0, GL_POSITION, kAxes[axis]);
                glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
                glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
                glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
                glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
                glPushMatrix();
                glScalef(scale, scale, scale);
                draw();
                glPopMatrix();
                glPopAttrib();
            },
            buffer);
        for (GLint i = 0; i < count;)
        {
            if (GLint(buffer[i]) != GL_POLYGON_TOKEN)
            {
                ADD_FAILURE() << "not a polygon at " << i;
                break;
            }
            const int n = int(buffer[i + 1]);
            i += 2;
            for (int v = 0; v < n; ++v, i += kPerVertex)
                reds[axis].push_back(buffer[i + 3]);
        }
    }
    std::vector<qvVec3f> out;
    // Corners can only be paired across passes when every pass fed back the same number of them.
    for (int axis = 1; axis < 6; ++axis)
        if (reds[axis].size() != reds[0].size())
        {
            ADD_FAILURE() << "the passes fed back different corners";
            return out;
        }
    for (size_t c = 0; c < reds[0].size(); ++c)
        out.emplace_back(reds[0][c] - reds[1][c], reds[2][c] - reds[3][c], reds[4][c] - reds[5][c]);
    return out;
}

std::vector<qvFedVertex> qvFeedbackPoints(const std::function<void()>& draw, std::size_t maxPoints)
{
    // Each point record is its token followed by one vertex of 11 values.
    std::vector<GLfloat> buffer(maxPoints * (1 + kPerVertex) + 16);
    const GLint count = feedback(draw, buffer);
    std::vector<qvFedVertex> out;
    for (GLint i = 0; i < count; i += 1 + kPerVertex)
    {
        EXPECT_EQ(GL_POINT_TOKEN, GLint(buffer[i])) << "at " << i;
        if (GLint(buffer[i]) != GL_POINT_TOKEN)
            break;
        out.push_back(fedVertex(&buffer[i + 1]));
    }
    return out;
}

std::size_t qvMovedCorners(const std::vector<qvFedVertex>& a, const std::vector<qvFedVertex>& b, std::size_t count)
{
    std::size_t moved = 0;
    for (std::size_t i = 0; i < count; ++i)
        moved += i < a.size() && i < b.size() && a[i].position == b[i].position ? 0 : 1;
    return moved;
}
