#ifndef QVTRAVERSEHIERARCHY_H
#define QVTRAVERSEHIERARCHY_H

#include "container/qvdclist.h"
#include "render/qvrenderstate.h"
#include "scene/qvhierarchy.h"

#include "qvsynch.h"

#include <set>
#include <utility>
#include <vector>

// The maintenance walks that the render action runs over a world when its
// settings change. Unlike the drawing traversal, which draws a node once per
// parent, these walks visit a node held in several places only once.

// Remembers the shared nodes a walk has visited. A node held by one
// reference only is always visited.
class qvTraverseGuard
{
public:
    qvTraverseGuard() = default;
    qvTraverseGuard(const qvTraverseGuard&) = delete;
    qvTraverseGuard& operator=(const qvTraverseGuard&) = delete;

    // True for a node held once; for a shared node only the first time.
    bool shouldVisit(qvNode* node);

private:
    // Walks run on the host's thread; the lock is there for hosts that walk
    // from elsewhere, and the library never takes it.
    qvSynch::LWLock m_Lock;
    std::set<qvNode*> m_Visited;
};

// The functor is taken as it is given, a named one or a temporary. The walk
// keeps its own stack, so a deep scene does not reach the call stack.
template <class Functor>
void traverseHierarchy(qvNode* node, qvHierarchy* parent, qvTraverseGuard& guard, Functor&& functor)
{
    std::vector<std::pair<qvHierarchy*, const qvDCListNode<qvNode*>*>> stack;
    auto visit = [&](qvNode* pNode, qvHierarchy* pParent) {
        functor.apply(pNode, pParent);
        if (qvHierarchy* pHierarchy = dynamic_cast<qvHierarchy*>(pNode))
            stack.emplace_back(pHierarchy, pHierarchy->getChildren().getHead());
    };
    visit(node, parent);
    while (!stack.empty())
    {
        auto& top = stack.back();
        if (!top.second)
        {
            stack.pop_back();
            continue;
        }
        qvNode* pChild = top.second->m_Value;
        qvHierarchy* pParent = top.first;
        top.second = top.second->getNext();
        if (guard.shouldVisit(pChild))
            visit(pChild, pParent);
    }
}

// Calls functor.apply(node, parent) on root (parent null) and every node
// below it in list order, shared nodes once. The functor's answer is ignored.
template <class Functor>
void traverseHierarchy(qvNode* root, Functor&& functor)
{
    if (!root)
        return;
    qvTraverseGuard guard;
    traverseHierarchy(root, nullptr, guard, functor);
}

// Switches every light node on or off.
class qvEnableLights
{
public:
    explicit qvEnableLights(bool enable) : m_bEnable(enable) {}
    bool apply(qvNode* node, qvHierarchy* parent);

private:
    bool m_bEnable;
};

// Lists every shape (of type ShapeT: a node with getRenderState()) drawn
// through a display list and requests the list's drop.
template <class ShapeT>
class qvCollectCompiledShapesOf
{
public:
    explicit qvCollectCompiledShapesOf(qvDCList<ShapeT*>& shapes) : m_Shapes(shapes) {}
    bool apply(qvNode* node, qvHierarchy*)
    {
        ShapeT* shape = dynamic_cast<ShapeT*>(node);
        if (!shape || !shape->getRenderState().isCompiled())
            return false;
        m_Shapes.pushBack(shape);
        shape->getRenderState().deCompileShape();
        return false;
    }

private:
    qvDCList<ShapeT*>& m_Shapes;
};

// Rebuilds the display lists below world under the current settings: each
// list is dropped at once and its shape marked to be compiled again when the
// frame's traversal next draws it, under its camera and transforms. Nothing
// is drawn here. The OpenGL context must be current.
template <class ShapeT>
void rebuildCompiledShapes(qvNode* world)
{
    if (!world)
        return;
    qvDCList<ShapeT*> shapes;
    qvCollectCompiledShapesOf<ShapeT> collect(shapes);
    traverseHierarchy(world, collect);
    for (qvDCListNode<ShapeT*>* entry = shapes.getHead(); entry; entry = entry->getNext())
    {
        qvRenderState& state = entry->m_Value->getRenderState();
        state.dropDisplayList();
        state.compileShape();
    }
}

#endif
