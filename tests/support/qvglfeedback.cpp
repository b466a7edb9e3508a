#include "support/qvglfeedback.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

std::vector<qvFedVertex> qvFeedbackTriangles(const std::function<void()>& draw, std::size_t maxTriangles)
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

    // Per vertex in RGBA mode: x, y, z, four colour and four texture values.
    const int kPerVertex = 11;
    std::vector<GLfloat> buffer(maxTriangles * (2 + 3 * kPerVertex) + 16);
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

    std::vector<qvFedVertex> out;
    EXPECT_GE(count, 0) << "feedback buffer overflow";
    for (GLint i = 0; i < count;)
    {
        EXPECT_EQ(GL_POLYGON_TOKEN, GLint(buffer[i])) << "at " << i;
        if (GLint(buffer[i]) != GL_POLYGON_TOKEN)
            break;
        const int n = int(buffer[i + 1]);
        EXPECT_EQ(3, n);
        i += 2;
        for (int v = 0; v < n; ++v, i += kPerVertex)
        {
            const GLfloat* p = &buffer[i];
            out.push_back({qvVec3f(p[0] - 1, p[1] - 1, p[2] * 2 - 1), p[7], p[8]});
        }
    }
    return out;
}

