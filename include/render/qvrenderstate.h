#ifndef QVRENDERSTATE_H
#define QVRENDERSTATE_H

#include "base/qvobject.h"

#include <functional>

class qvShape;
class qvRenderAction;

// How one shape reaches OpenGL: with face culling switched to the shape's
// wish, and directly or through a display list that it compiles and drops on
// request. The shape owns its render state (by reference); the render state
// points back to the shape without one.
class qvRenderState : public qvObject
{
public:
    qvRenderState();
    explicit qvRenderState(qvShape* renderNode);

    static qvObjectType getClassType() { return QV_RENDER_STATE; }

    bool isCompiled() const { return m_bCompiled; }
    bool isCulled() const { return m_bCulling; }
    // A compile asked for that the next render has not made yet.
    bool isCompileRequested() const { return m_bCompileRequested; }

    // Requests only: the next render acts on them. A compile request also
    // cancels a drop requested while no list existed, so the new list is kept.
    void compileShape();
    void deCompileShape();
    // Deletes the display list now, without drawing through it, and cancels a
    // drop request; the shape is drawn directly until compiled again. Needs a
    // current OpenGL context.
    void dropDisplayList();

    void setEnableCulling(bool enable) { m_bCulling = enable; }
    void setFrontFace(unsigned frontFace) { m_nFrontFace = frontFace; }
    unsigned getFrontFace() const { return m_nFrontFace; }
    void setRenderNode(qvShape* renderNode) { m_pRenderNode = renderNode; }
    qvShape* getRenderNode() const { return m_pRenderNode; }
    // The OpenGL list name, 0 while not compiled.
    unsigned getDisplayList() const { return m_nDisplayList; }

    // Draws the render node (its drawShape) under this state.
    void render(qvRenderAction* action);
    // The same with the given drawing step in place of the render node's.
    void render(qvRenderAction* action, const std::function<void()>& draw);

protected:
    ~qvRenderState() override;

private:
    template <class Draw>
    void renderWith(const Draw& draw);
    // Draws through the list or directly, compiling or dropping as requested;
    // true when it dropped the list.
    template <class Draw>
    bool renderBody(const Draw& draw);

    bool m_bCompileRequested;
    bool m_bDropRequested;
    bool m_bCompiled;
    bool m_bCulling;
    unsigned m_nDisplayList;
    unsigned m_nFrontFace;
    qvShape* m_pRenderNode;
};

#endif
