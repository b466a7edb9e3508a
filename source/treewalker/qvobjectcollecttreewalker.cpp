#include "treewalker/qvobjectcollecttreewalker.h"

#include "base/qvassert.h"
#include "scene/qvdrawitem.h"
#include "scene/qvgeometry.h"
#include "scene/qvhierarchy.h"
#include "scene/qvkindregistry.h"
#include "scene/qvlight.h"
#include "scene/qvrenderproperty.h"

namespace
{
// Files the object under its category. Out of line, so that traverse keeps
// no frame of its own below the walk that goes on from it: a chain of groups
// costs the stack a frame less per level.
__attribute__((noinline)) void collect(qvObjectCollectTreeWalker::CollectedObjects& objects, qvObject* pObject)
{
    objects[qvObjectCollectTreeWalker::categoryOf(pObject)].insert(pObject);
}
}

qvObjectCollectTreeWalker::qvObjectCollectTreeWalker()
{
}

qvObjectCollectTreeWalker::~qvObjectCollectTreeWalker()
{
}

void qvObjectCollectTreeWalker::walk(qvObject* pRoot)
{
    QV_ASSERT(pRoot != NULL);
    m_CollectedObjects.clear();
    m_CollectedImages.clear();
    qvTreeWalker::walk(pRoot);
}

void qvObjectCollectTreeWalker::walk(qvSceneRoot* pRoot)
{
    QV_ASSERT(pRoot != NULL);
    m_CollectedObjects.clear();
    m_CollectedImages.clear();
    qvTreeWalker::walk(pRoot);
}

qvObjectType qvObjectCollectTreeWalker::categoryOf(const qvObject* pObject)
{
    const qvObjectKind* pKind = qvKindRegistry::find(pObject->getObjectType());
    if (qvKindRegistry::is<qvGeometry>(pObject, pKind))
        return QV_GEOMETRY;
    if (qvKindRegistry::is<qvRenderProperty>(pObject, pKind))
        return QV_RENDER_PROPERTY;
    if (qvKindRegistry::is<qvDrawItem>(pObject, pKind))
        return QV_SHAPE;
    if (qvKindRegistry::is<qvHierarchy>(pObject, pKind))
        return QV_HIERARCHY;
    if (qvKindRegistry::is<qvLight>(pObject, pKind))
        return QV_LIGHT;
    return pObject->getObjectType();
}

void qvObjectCollectTreeWalker::traverse(qvObject* pObject)
{
    QV_ASSERT(pObject != NULL);
    if (!pObject)
        return;
    collect(m_CollectedObjects, pObject);
    qvTreeWalker::traverse(pObject);
}

void qvObjectCollectTreeWalker::visitTextureImage(qvTextureRenderProperty*, qvTextureImage* pImage)
{
    m_CollectedImages.insert(pImage);
}
