#ifndef QVOBJECTCOLLECTTREEWALKER_H
#define QVOBJECTCOLLECTTREEWALKER_H

#include "base/qvobjecttypes.h"
#include "treewalker/qvtreewalker.h"

#include <map>
#include <set>

// Gathers every object a walk reaches, sorted into categories by object
// type: geometries under QV_GEOMETRY, render properties under
// QV_RENDER_PROPERTY, every draw item (models included) under QV_SHAPE,
// hierarchies under QV_HIERARCHY, lights under QV_LIGHT and anything else
// under its own type; and the images of the texture properties. The binary
// scene saver collects a scene with it before writing. An object reached
// along several paths is collected once. The walker holds no references:
// the collections are valid while the scene is unchanged.
class qvObjectCollectTreeWalker : public qvTreeWalker
{
public:
    typedef std::map<qvObjectType, std::set<qvObject*>> CollectedObjects;

    qvObjectCollectTreeWalker();
    ~qvObjectCollectTreeWalker() override;

    // Both empty the collections first.
    void walk(qvObject* pRoot) override;
    void walk(qvSceneRoot* pRoot) override;
    // Files the object under its category, then walks on.
    void traverse(qvObject* pObject) override;
    void visitTextureImage(qvTextureRenderProperty* pProperty, qvTextureImage* pImage) override;

    // The category of an object, as traverse files it.
    static qvObjectType categoryOf(const qvObject* pObject);

    CollectedObjects& getCollectedObjects() { return m_CollectedObjects; }
    const std::set<qvTextureImage*>& getCollectedImages() const { return m_CollectedImages; }

private:
    CollectedObjects m_CollectedObjects;
    std::set<qvTextureImage*> m_CollectedImages;
};

#endif
