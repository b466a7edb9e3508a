#ifndef QVTREEWALKER_H
#define QVTREEWALKER_H

class qv3DFontShape;
class qvBlendingRenderProperty;
class qvCamera;
class qvCube;
class qvCustomShape;
class qvDirectionalLight;
class qvDrawItem;
class qvFogRenderProperty;
class qvGeometry;
class qvGroup;
class qvHierarchy;
class qvLight;
class qvMaterialRenderProperty;
class qvMD2Model;
class qvMD3Model;
class qvModel;
class qvNode;
class qvObject;
class qvPlane;
class qvPointLight;
class qvPointSpritesParticles;
class qvPrimitive;
class qvQuadricShape;
class qvQuads;
class qvQuadStripSet;
class qvRenderProperty;
class qvRenderPropertySet;
class qvRenderState;
class qvSceneRoot;
class qvShape;
class qvSphere;
class qvStackSegments;
class qvSpotLight;
class qvSwitch;
class qvTerrain;
class qvTextureImage;
class qvTextureRenderProperty;
class qvTransform;
class qvTriangleFan;
class qvTriangles;
class qvTriangleStripSet;
class qvTube;
class qvVertexContainer;

// A visitor over everything a scene consists of. From a root object it
// follows every reference: a scene root to its camera and world (not to its
// entity network), hierarchies to their children and transform, shapes to
// their render-property set and render state, custom shapes to their
// geometry, geometries to their vertex container, render-property sets to
// their properties and texture properties to their images; it calls one
// visit per class, from the most general to the object's own. The base
// visits nothing itself: a subclass overrides the visits it needs.
//
// Every object reached goes through traverse, so a subclass that overrides
// it sees every object, in depth-first order; the walk does not remember
// what it visited, so a node held in several places is visited once for
// every path to it (the hierarchies' bound on the paths of a node keeps
// that finite). The walk is a plain recursion: the base visitHierarchy
// returns after the hierarchy's children, its transform and its own visit
// (visitGroup, visitSwitch), and the base traverse after all the object
// leads to, so a subclass may do work around either call (count a depth,
// push and pop a matrix) and find the subtree visited in between. A visit
// may start another walk, with this walker or another; the outer walk goes
// on where it was when the inner one returns.
//
// The depth of a scene never exhausts the thread's stack: when the stack in
// use runs low, the walk goes on on a stack segment that it maps for itself
// and switches back from when the call made there returns; when the walk
// ends the segments are unmapped but one, which the thread keeps for its
// next deep walk until it ends. An exception a visit throws ends the walk
// and passes on to the caller of walk, and the walker can walk again.
//
// The walker holds no references and owns nothing while no walk runs.
class qvTreeWalker
{
public:
    qvTreeWalker();
    virtual ~qvTreeWalker();

    // traverse(pRoot).
    virtual void walk(qvObject* pRoot);
    // The same for a scene root.
    virtual void walk(qvSceneRoot* pRoot);
    // Dispatches the object to the visit of its most general class.
    virtual void traverse(qvObject* pObject);

    // The scene camera, then the world root.
    virtual void visitSceneRoot(qvSceneRoot* pSceneRoot);
    virtual void visitNode(qvNode* pNode);
    virtual void visitCamera(qvCamera* pCamera);
    // Every child in order, then the transform, then the group or switch.
    virtual void visitHierarchy(qvHierarchy* pHierachy);
    virtual void visitGroup(qvGroup* pGroup);
    virtual void visitSwitch(qvSwitch* pSwitch);
    virtual void visitDrawItem(qvDrawItem* pDrawItem);
    // The render-property set, then the render state, then the shape's kind.
    virtual void visitShape(qvShape* pShape);
    // The geometry.
    virtual void visitCustomShape(qvCustomShape* pShape);
    virtual void visitPrimitive(qvPrimitive* pPrimitive);
    virtual void visitCube(qvCube* pCube);
    virtual void visitSphere(qvSphere* pSphere);
    virtual void visitTube(qvTube* pTube);
    virtual void visitPlane(qvPlane* pPlane);
    virtual void visitTerrain(qvTerrain* pTerrain);
    virtual void visit3DFontShape(qv3DFontShape* pShape);
    virtual void visitQuadricShape(qvQuadricShape* pShape);
    virtual void visitModel(qvModel* pModel);
    virtual void visitMD2Model(qvMD2Model* pModel);
    virtual void visitMD3Model(qvMD3Model* pModel);
    virtual void visitPointSpritesParticles(qvPointSpritesParticles* pParticles);
    // Each property in set order.
    virtual void visitRenderPropertySet(qvRenderPropertySet* pSet);
    virtual void visitRenderProperty(qvRenderProperty* pRenderProperty);
    virtual void visitFogRenderProperty(qvFogRenderProperty* pProperty);
    virtual void visitBlendingRenderProperty(qvBlendingRenderProperty* pProperty);
    virtual void visitMaterialRenderProperty(qvMaterialRenderProperty* pProperty);
    // visitTextureImage for the image of each active unit, in unit order.
    virtual void visitTextureRenderProperty(qvTextureRenderProperty* pTextureRenderProperty);
    virtual void visitRenderState(qvRenderState* pRenderState);
    // The vertex container, then the geometry's kind.
    virtual void visitGeometry(qvGeometry* pGeometry);
    virtual void visitTriangles(qvTriangles* pGeometry);
    virtual void visitTriangleFan(qvTriangleFan* pGeometry);
    virtual void visitTriangleStripSet(qvTriangleStripSet* pGeometry);
    virtual void visitQuads(qvQuads* pGeometry);
    virtual void visitQuadStripSet(qvQuadStripSet* pGeometry);
    virtual void visitTransform(qvTransform* pTransform);
    virtual void visitVertexContainer(qvVertexContainer* pContainer);
    virtual void visitLight(qvLight* pLight);
    virtual void visitPointLight(qvPointLight* pLight);
    virtual void visitSpotLight(qvSpotLight* pLight);
    virtual void visitDirectionalLight(qvDirectionalLight* pLight);
    virtual void visitTextureImage(qvTextureRenderProperty* pProperty, qvTextureImage* pImage);

private:
    qvTreeWalker(const qvTreeWalker&) = delete;
    qvTreeWalker& operator=(const qvTreeWalker&) = delete;

    // The stack the running walk holds, null while none runs.
    qvStackSegments* m_pStack;
};

#endif
