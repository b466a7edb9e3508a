#include "render/qvrenderstate.h"

#include "scene/qvshape.h"

#include <GL/gl.h>

qvRenderState::qvRenderState()
    : qvRenderState(nullptr)
{
}

qvRenderState::qvRenderState(qvShape* renderNode)
    : m_bCompileRequested(false), m_bDropRequested(false), m_bCompiled(false), m_bCulling(false),
      m_nDisplayList(0), m_nFrontFace(GL_CCW), m_pRenderNode(renderNode)
{
    setObjectType(QV_RENDER_STATE);
}

qvRenderState::~qvRenderState()
{
    if (m_bCompiled)
        glDeleteLists(m_nDisplayList, 1);
}

void qvRenderState::compileShape()
{
    m_bCompileRequested = true;
    // A drop asked for while no list existed must not hit the list this
    // request builds.
    if (!m_bCompiled)
        m_bDropRequested = false;
}

void qvRenderState::deCompileShape()
{
    m_bDropRequested = true;
}

void qvRenderState::dropDisplayList()
{
    if (m_bCompiled)
        glDeleteLists(m_nDisplayList, 1);
    m_nDisplayList = 0;
    m_bCompiled = false;
    m_bDropRequested = false;
}

// The drawing of one render: the body (through the list or directly,
// compiling or dropping as requested) under the culling the shape wants.
// A template over the drawing step, so that the shape's own draw, done once
// per shape and frame, is a direct call rather than one through a
// std::function.
template <class Draw>
void qvRenderState::renderWith(const Draw& draw)
{
    // glIsEnabled reads the same flag as glGetBooleanv without the generic
    // state look-up: this runs once per shape and frame.
    const GLboolean cullingOn = glIsEnabled(GL_CULL_FACE);
    if (!m_bCulling && cullingOn)
    {
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_CULL_FACE);
        renderBody(draw);
        glPopAttrib();
    }
    else if (m_bCulling && !cullingOn)
    {
        // The enable bits do not hold the winding: keep the caller's front
        // face, or this shape's would stay for every later shape and frame.
        GLint frontFace = GL_CCW;
        glGetIntegerv(GL_FRONT_FACE, &frontFace);
        glPushAttrib(GL_ENABLE_BIT);
        glEnable(GL_CULL_FACE);
        glFrontFace(m_nFrontFace);
        if (renderBody(draw))
            draw();
        glPopAttrib();
        glFrontFace(static_cast<GLenum>(frontFace));
    }
    else
    {
        if (renderBody(draw))
            draw();
    }
}

template <class Draw>
bool qvRenderState::renderBody(const Draw& draw)
{
    if (m_bCompiled)
    {
        glCallList(m_nDisplayList);
        if (m_bDropRequested)
        {
            glDeleteLists(m_nDisplayList, 1);
            m_nDisplayList = 0;
            m_bCompiled = false;
            m_bDropRequested = false;
            return true;
        }
        return false;
    }
    draw();
    if (m_bCompileRequested)
    {
        m_nDisplayList = glGenLists(1);
        glNewList(m_nDisplayList, GL_COMPILE);
        draw();
        glEndList();
        m_bCompiled = true;
        m_bCompileRequested = false;
    }
    return false;
}

void qvRenderState::render(qvRenderAction* action)
{
    qvShape* pShape = m_pRenderNode;
    renderWith([pShape, action] {
        if (pShape)
            pShape->drawShape(action);
    });
}

void qvRenderState::render(qvRenderAction* /*action*/, const std::function<void()>& draw)
{
    renderWith(draw);
}
