#ifndef QV3DSTESTFIXTURE_H
#define QV3DSTESTFIXTURE_H

#include "io/qv3dsloader.h"
#include "io/qvscenestorage.h"
#include "physics/qvcollisionobjectmanager.h"
#include "render/qvtexturestorage.h"
#include "scene/qvcustomshape.h"
#include "scene/qvgroup.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvvertexcontainer.h"
#include "support/qv3dsbuilder.h"
#include "support/qvtempdir.h"
#include "support/qvtestsupport.h"

#include "qvfilelocator.h"
#include "qvrcptr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The library started for the 3DS importer's tests, with an importer of the
// test's own; the file locator starts without search locations, so that a
// texture is found only where the test puts it. What a test imports is held
// until the test ends, and nothing an import made may outlive it.
class qv3DSTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        qvBKSingletons::getFileLocator().clearFilePaths();
        m_passive = passiveObjects();
        m_images = qvTextureStorage::instance().getNumberOfImages();
    }
    void TearDown() override
    {
        for (qvSceneRoot* pRoot : m_scenes)
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
        m_scenes.clear();
        m_groups.clear();
        EXPECT_EQ(m_passive, passiveObjects()) << "shapes outlived their import";
        EXPECT_EQ(m_images, qvTextureStorage::instance().getNumberOfImages()) << "textures outlived their import";
        qvBKSingletons::getFileLocator().clearFilePaths();
        qvSceneGraphTest::TearDown();
    }

    static unsigned passiveObjects()
    {
        return qvCollisionObjectManager::instance().getPassiveObjects().getNumberOfElements();
    }

    // The group attach gives for the bytes written as name, held by the test.
    qvGroup* attachBytes(const std::string& bytes, const std::string& name = "scene.3ds")
    {
        return attachFile(m_dir.write(name, bytes));
    }
    qvGroup* attachFile(const std::string& file)
    {
        qvNode* pNode = m_loader.attach(file);
        if (!pNode)
            return nullptr;
        m_groups.emplace_back(pNode);
        return dynamic_cast<qvGroup*>(pNode);
    }
    qvSceneRoot* loadFile(const std::string& file)
    {
        qvSceneRoot* pRoot = m_loader.load(file);
        if (pRoot)
            m_scenes.push_back(pRoot);
        return pRoot;
    }
    // The root, destroyed after the test; null passes.
    qvSceneRoot* keep(qvSceneRoot* pRoot)
    {
        if (pRoot)
            m_scenes.push_back(pRoot);
        return pRoot;
    }

    // The children of the group that are custom shapes, in order.
    static std::vector<qvCustomShape*> shapesOf(const qvGroup* pGroup)
    {
        std::vector<qvCustomShape*> shapes;
        for (unsigned i = 0; pGroup && i < pGroup->getChildCount(); ++i)
            if (qvCustomShape* pShape = dynamic_cast<qvCustomShape*>(pGroup->getChild(i)))
                shapes.push_back(pShape);
        return shapes;
    }
    static qvVertexContainer* containerOf(const qvCustomShape* pShape)
    {
        return pShape && pShape->getGeometry() ? pShape->getGeometry()->getVertexContainer() : nullptr;
    }
    // The indices of the container's first index array.
    static std::vector<unsigned> indicesOf(const qvVertexContainer* pContainer)
    {
        std::vector<unsigned> indices;
        if (!pContainer || pContainer->m_IndexArrays.getNumberOfVectors() == 0)
            return indices;
        const auto& row = pContainer->m_IndexArrays[0];
        for (unsigned i = 0; i < row.getNumberOfElements(); ++i)
            indices.push_back(row[i]);
        return indices;
    }
    // The names of the group's children, in order.
    static std::vector<std::string> namesOf(const qvGroup* pGroup)
    {
        std::vector<std::string> names;
        for (unsigned i = 0; pGroup && i < pGroup->getChildCount(); ++i)
            names.push_back(pGroup->getChild(i)->getName());
        return names;
    }

    qvTempDir m_dir{"qv3ds"};
    qv3DSLoader m_loader;
    std::vector<qvRCPtr<qvNode>> m_groups;
    std::vector<qvSceneRoot*> m_scenes;
    unsigned m_passive = 0;
    unsigned m_images = 0;
};

#endif
