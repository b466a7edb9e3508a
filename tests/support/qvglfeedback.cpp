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

    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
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
    return {qvVec3f(p[0] - 1, p[1] - 1, p[2] * 2 - 1), p[7], p[8]};
}
}

std::vector<qvFedVertex> qvFeedbackTriangles(const std::function<void()>& draw, std::size_t maxTriangles)
{
    std::vector<GLfloat> buffer(maxTriangles * (2 + 3 * kPerVertex) + 16);
    const GLint count = feedback(draw, buffer);
    std::vector<qvFedVertex> out;
    for (GLint i = 0; i < count;)
    {
        EXPECT_EQ(GL_POLYGON_TOKEN, GLint(buffer[i])) << "at " << i;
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

std::vector<qvFedVertex> qvFeedbackPoints(const std::function<void()>& draw, std::size_t maxPoints)
{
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
