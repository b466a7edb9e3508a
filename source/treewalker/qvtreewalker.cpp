/*
 * Walks a scene graph depth first, dispatching each object through the kind registry. traverseKind
 * picks the most general class (node, render property, geometry or a kind of its own), and the
 * visit methods narrow the class step by step until visitKind calls the visit function stored in
 * the object's registry row. Structural visits recurse through traverse into children, transforms,
 * property sets, render states and vertex containers; the leaf visits are empty hooks for
 * subclasses. traverse also watches the qvStackSegments it runs on and hands the rest of a walk to
 * a new run when the stack grows low.
 */
#include "treewalker/qvtreewalker.h"

#include "base/qvassert.h"
#include "base/qvstacksegments.h"
#include "render/qvrenderstate.h"
#include "scene/qvcamera.h"
#include "scene/qvcustomshape.h"
#include "scene/qvgeometry.h"
#include "scene/qvgroup.h"
#include "scene/qvhierarchy.h"
#include "scene/qvkindregistry.h"
#include "scene/qvlight.h"
#include "scene/qvmodel.h"
#include "scene/qvprefetch.h"
#include "scene/qvprimitive.h"
#include "scene/qvrenderproperty.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvsceneroot.h"
#include "scene/qvshape.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtransform.h"
#include "scene/qvvertexcontainer.h"

namespace
{
// Whether the object is a T, by the row of its kind.
template <class T, class From> bool is(From* pObject)
{
    // The kind is looked up afresh on each call, and a missing row is passed on to
    // qvKindRegistry::is as it stands.
    return qvKindRegistry::is<T>(pObject, qvKindRegistry::find(pObject->getObjectType()));
}

// The visit of the object's own kind, which its row names.
void visitKind(qvTreeWalker& walker, qvObject* pObject)
{
    const qvObjectKind* pKind = qvKindRegistry::find(pObject->getObjectType());
    // An unregistered type, or a row without a visit function, asserts in debug builds and is
    // otherwise skipped.
    if (!pKind || !pKind->visit)
    {
        QV_ASSERT(!"Unknown traverse object type");
        return;
    }
    pKind->visit(walker, pObject);
}

// The visit of the object's most general class.
void traverseKind(qvTreeWalker& walker, qvObject* pObject)
{
    const qvObjectKind* pKind = qvKindRegistry::find(pObject->getObjectType());
    // A scene root is no kind of the registry.
    if (!pKind)
    {
        // Only objects whose type has no registry row reach the dynamic_cast.
        if (qvSceneRoot* pSceneRoot = dynamic_cast<qvSceneRoot*>(pObject))
        {
            walker.visitSceneRoot(pSceneRoot);
            return;
        }
    }
    // The first test that matches decides the visit, so a kind that passes more than one goes to
    // the earliest.
    if (qvKindRegistry::is<qvNode>(pObject, pKind))
        walker.visitNode(static_cast<qvNode*>(pObject));
    else if (qvKindRegistry::is<qvRenderProperty>(pObject, pKind))
        walker.visitRenderProperty(static_cast<qvRenderProperty*>(pObject));
    else if (qvKindRegistry::is<qvGeometry>(pObject, pKind))
        walker.visitGeometry(static_cast<qvGeometry*>(pObject));
    else
        // Render states, render-property sets, transforms and vertex
        // containers: each a kind of its own.
        visitKind(walker, pObject);
}

// Points the walker at the hold on the stack of its first traverse, and
// away again on every way out of it.
class StackScope
{
public:
    StackScope(qvStackSegments*& rpStack, qvStackSegments& stack) : m_rpStack(rpStack) { m_rpStack = &stack; }
    ~StackScope() { m_rpStack = nullptr; }

    StackScope(const StackScope&) = delete;
    StackScope& operator=(const StackScope&) = delete;

private:
    // A reference to the walker's own pointer, so the destructor clears the walker and not a copy.
    qvStackSegments*& m_rpStack;
};
}

// A null stack means no walk is in progress.
qvTreeWalker::qvTreeWalker() : m_pStack(nullptr)
{
}

qvTreeWalker::~qvTreeWalker()
{
}

void qvTreeWalker::walk(qvObject* pRoot)
{
    QV_ASSERT(pRoot != NULL);
    if (!pRoot)
        return;
    traverse(pRoot);
}

void qvTreeWalker::walk(qvSceneRoot* pRoot)
{
    QV_ASSERT(pRoot != NULL);
    if (!pRoot)
        return;
    traverse(pRoot);
}

void qvTreeWalker::traverse(qvObject* pObject)
{
    QV_ASSERT(pObject != NULL);
    if (!pObject)
        return;
    if (!m_pStack)
    {
        // The first traverse of a walk, or a host's own call: it knows the
        // stack it runs on, whether the thread's own or a segment that an
        // outer walk runs on.
        qvStackSegments stack;
        // Until the scope ends, nested traverse calls see a set m_pStack and take the branches
        // below.
        StackScope scope(m_pStack, stack);
        traverseKind(*this, pObject);
        return;
    }
    // A low stack hands the rest of this object's walk to run instead of nesting deeper on it.
    if (m_pStack->isLow())
    {
        auto rest = [this, pObject] { traverseKind(*this, pObject); };
        m_pStack->run(rest);
        return;
    }
    traverseKind(*this, pObject);
}

void qvTreeWalker::visitSceneRoot(qvSceneRoot* pSceneRoot)
{
    QV_ASSERT(pSceneRoot != NULL);
    if (!pSceneRoot)
        return;
    // The camera is walked before the world, and either may be absent.
    if (qvCamera* pCamera = pSceneRoot->getSceneCamera())
        traverse(pCamera);
    if (qvGroup* pWorld = pSceneRoot->getWorldRoot())
        traverse(pWorld);
}

void qvTreeWalker::visitNode(qvNode* pNode)
{
    QV_ASSERT(pNode != NULL);
    if (!pNode)
        return;
    // Hierarchies are tested first, then draw items, then lights; any other node goes straight to
    // its row's visit.
    if (is<qvHierarchy>(pNode))
        visitHierarchy(static_cast<qvHierarchy*>(pNode));
    else if (is<qvDrawItem>(pNode))
        visitDrawItem(static_cast<qvDrawItem*>(pNode));
    else if (is<qvLight>(pNode))
        visitLight(static_cast<qvLight*>(pNode));
    else
        visitKind(*this, pNode);
}

void qvTreeWalker::visitCamera(qvCamera*)
{
}

void qvTreeWalker::visitHierarchy(qvHierarchy* pHierachy)
{
    QV_ASSERT(pHierachy != NULL);
    if (!pHierachy)
        return;
    for (const qvDCListNode<qvNode*>* pEntry = pHierachy->getChildren().getHead(); pEntry;)
    {
        // A world of thousands of groups would wait on memory at every
        // child otherwise.
        qvPrefetchAhead(pEntry);
        qvNode* pChild = pEntry->m_Value;
        // The next entry is taken before the child is walked, and null children are skipped
        // without ending the loop.
        pEntry = pEntry->getNext();
        if (pChild)
            traverse(pChild);
    }
    // Children come first, then the hierarchy's transform, then the visit its own row names.
    if (qvTransform* pTransform = pHierachy->getTransform())
        traverse(pTransform);
    visitKind(*this, pHierachy);
}

void qvTreeWalker::visitGroup(qvGroup*)
{
}

void qvTreeWalker::visitSwitch(qvSwitch*)
{
}

void qvTreeWalker::visitDrawItem(qvDrawItem* pDrawItem)
{
    QV_ASSERT(pDrawItem != NULL);
    if (!pDrawItem)
        return;
    // A draw item that is neither shape nor model asserts and is not visited.
    if (is<qvShape>(pDrawItem))
        visitShape(static_cast<qvShape*>(pDrawItem));
    else if (is<qvModel>(pDrawItem))
        visitModel(static_cast<qvModel*>(pDrawItem));
    else
        QV_ASSERT(!"Unknown traverse object type");
}

void qvTreeWalker::visitShape(qvShape* pShape)
{
    QV_ASSERT(pShape != NULL);
    if (!pShape)
        return;
    // Each shape has a render state of its own, somewhere else in memory.
    QV_PREFETCH(&pShape->getRenderState());
    // The property set is walked before the render state, and both before the shape's own visit.
    if (qvRenderPropertySet* pSet = pShape->getRenderPropertySet())
        traverse(pSet);
    traverse(&pShape->getRenderState());
    if (is<qvPrimitive>(pShape))
        visitPrimitive(static_cast<qvPrimitive*>(pShape));
    else
        // Custom shapes, quadrics and particles.
        visitKind(*this, pShape);
}

void qvTreeWalker::visitCustomShape(qvCustomShape* pShape)
{
    // A null shape or geometry just returns, without the assert the other visits make.
    if (!pShape)
        return;
    if (qvGeometry* pGeometry = pShape->getGeometry())
        traverse(pGeometry);
}

void qvTreeWalker::visitPrimitive(qvPrimitive* pPrimitive)
{
    QV_ASSERT(pPrimitive != NULL);
    if (!pPrimitive)
        return;
    visitKind(*this, pPrimitive);
}

void qvTreeWalker::visitCube(qvCube*)
{
}

void qvTreeWalker::visitSphere(qvSphere*)
{
}

void qvTreeWalker::visitTube(qvTube*)
{
}

void qvTreeWalker::visitPlane(qvPlane*)
{
}

void qvTreeWalker::visitTerrain(qvTerrain*)
{
}

void qvTreeWalker::visit3DFontShape(qv3DFontShape*)
{
}

void qvTreeWalker::visitQuadricShape(qvQuadricShape*)
{
}

void qvTreeWalker::visitModel(qvModel* pModel)
{
    QV_ASSERT(pModel != NULL);
    if (!pModel)
        return;
    visitKind(*this, pModel);
}

void qvTreeWalker::visitMD2Model(qvMD2Model*)
{
}

void qvTreeWalker::visitMD3Model(qvMD3Model*)
{
}

void qvTreeWalker::visitPointSpritesParticles(qvPointSpritesParticles*)
{
}

void qvTreeWalker::visitRenderPropertySet(qvRenderPropertySet* pSet)
{
    if (!pSet)
        return;
    // The count is read on each pass, and empty slots are skipped.
    for (unsigned i = 0; i < pSet->getNumberOfRenderPropertys(); ++i)
    {
        if (qvRenderProperty* pProperty = pSet->getRenderProperty(i))
            traverse(pProperty);
    }
}

void qvTreeWalker::visitRenderProperty(qvRenderProperty* pRenderProperty)
{
    QV_ASSERT(pRenderProperty != NULL);
    if (!pRenderProperty)
        return;
    visitKind(*this, pRenderProperty);
}

void qvTreeWalker::visitFogRenderProperty(qvFogRenderProperty*)
{
}

void qvTreeWalker::visitBlendingRenderProperty(qvBlendingRenderProperty*)
{
}

void qvTreeWalker::visitMaterialRenderProperty(qvMaterialRenderProperty*)
{
}

void qvTreeWalker::visitTextureRenderProperty(qvTextureRenderProperty* pTextureRenderProperty)
{
    QV_ASSERT(pTextureRenderProperty != NULL);
    if (!pTextureRenderProperty)
        return;
    // Only active units are visited, in list order, and a unit with no image gives no call.
    const qvFixedVector<unsigned>& units = pTextureRenderProperty->getActiveTextureUnits();
    for (unsigned i = 0; i < units.getNumberOfElements(); ++i)
    {
        if (qvTextureImage* pImage = pTextureRenderProperty->getTextureImage(units[i]))
            visitTextureImage(pTextureRenderProperty, pImage);
    }
}

void qvTreeWalker::visitRenderState(qvRenderState*)
{
}

void qvTreeWalker::visitGeometry(qvGeometry* pGeometry)
{
    QV_ASSERT(pGeometry != NULL);
    if (!pGeometry)
        return;
    // The vertex container is walked before the geometry's own visit.
    if (qvVertexContainer* pContainer = pGeometry->getVertexContainer())
        traverse(pContainer);
    visitKind(*this, pGeometry);
}

void qvTreeWalker::visitTriangles(qvTriangles*)
{
}

void qvTreeWalker::visitTriangleFan(qvTriangleFan*)
{
}

void qvTreeWalker::visitTriangleStripSet(qvTriangleStripSet*)
{
}

void qvTreeWalker::visitQuads(qvQuads*)
{
}

void qvTreeWalker::visitQuadStripSet(qvQuadStripSet*)
{
}

void qvTreeWalker::visitTransform(qvTransform*)
{
}

void qvTreeWalker::visitVertexContainer(qvVertexContainer*)
{
}

void qvTreeWalker::visitLight(qvLight* pLight)
{
    QV_ASSERT(pLight != NULL);
    if (!pLight)
        return;
    visitKind(*this, pLight);
}

void qvTreeWalker::visitPointLight(qvPointLight*)
{
}

void qvTreeWalker::visitSpotLight(qvSpotLight*)
{
}

void qvTreeWalker::visitDirectionalLight(qvDirectionalLight*)
{
}

// visitTextureRenderProperty reaches this hook for each image on an active unit; a subclass
// overrides it to gather images.
void qvTreeWalker::visitTextureImage(qvTextureRenderProperty*, qvTextureImage*)
{
}
