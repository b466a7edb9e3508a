#include "io/qvscenestorage.h"
#include "physics/qvcollisionobjectmanager.h"
#include "physics/qvcollisionpaths.h"
#include "scene/qvcustomshape.h"
#include "scene/qvgroup.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"

#include "io/qvscenetestframe.h"
#include "support/qvhostilescenes.h"
#include "support/qvtempdir.h"
#include "support/qvtestsupport.h"

#include <string>

namespace
{
class qvHostileScenesTest : public qvSceneGraphTest
{
protected:
    unsigned passiveObjects() const
    {
        return qvCollisionObjectManager::instance().getPassiveObjects().getNumberOfElements();
    }

    // The shape a scene of qvHostileScenes holds, found down the first
    // children; null when the way down ends elsewhere.
    static qvCustomShape* shapeOf(qvSceneRoot* pRoot, unsigned& depth)
    {
        depth = 0;
        qvNode* pNode = pRoot ? pRoot->getWorldRoot() : nullptr;
        while (qvHierarchy* pHierarchy = dynamic_cast<qvHierarchy*>(pNode))
        {
            pNode = pHierarchy->getChild(0);
            ++depth;
        }
        return dynamic_cast<qvCustomShape*>(pNode);
    }

    size_t refusedLinks() const
    {
        size_t refused = 0;
        for (const auto& message : messages())
            refused += message.kind == 14 && message.text.find("the link is refused") != std::string::npos;
        return refused;
    }

    qvTempDir m_dir{"qvhostile"};
};
}

// Each scene, in either format, loads, draws a frame and goes again with
// everything it made; the links that would give the shape more paths than a
// node may keep are refused, each with a message, and the rest of the scene
// stands.
TEST_F(qvHostileScenesTest, StrainingScenesLoadDrawAndGo)
{
    const struct
    {
        const char* what;
        const char* file;
        std::string text;
        // Groups from the world root down to the shape, the world included.
        unsigned depth;
        unsigned paths;
        size_t refused;
    } kCases[] = {
        {"ladder of 16 levels", "hostile.qsa", qvHostileScenes::ladder(16), 17, qvCollisionPaths::kMaxPaths,
         2 * (16 - 13) + 1},
        {"ladder of 24 levels", "hostile.qsa", qvHostileScenes::ladder(24), 25, qvCollisionPaths::kMaxPaths,
         2 * (24 - 13) + 1},
        {"chain of 100,000 groups from the top", "hostile.qsa", qvHostileScenes::chain(100000, true), 100001, 1, 0},
        {"chain of 100,000 groups from the bottom", "hostile.qsa", qvHostileScenes::chain(100000, false), 100001, 1,
         0},
        {"a child listed a million times", "hostile.qsa", qvHostileScenes::repeatedChild(1000000), 2, 1, 0},
        {"binary ladder of 16 levels", "hostile.qsb", qvHostileScenes::ladderBinary(16), 17,
         qvCollisionPaths::kMaxPaths, 2 * (16 - 13) + 1},
        {"binary ladder of 24 levels", "hostile.qsb", qvHostileScenes::ladderBinary(24), 25,
         qvCollisionPaths::kMaxPaths, 2 * (24 - 13) + 1},
        {"binary chain of 100,000 groups from the top", "hostile.qsb", qvHostileScenes::chainBinary(100000, true),
         100001, 1, 0},
        {"binary chain of 100,000 groups from the bottom", "hostile.qsb",
         qvHostileScenes::chainBinary(100000, false), 100001, 1, 0},
        {"a binary child listed a million times", "hostile.qsb", qvHostileScenes::repeatedChildBinary(1000000), 2, 1,
         0},
    };
    const unsigned passiveBefore = passiveObjects();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        qvSceneRoot* pRoot = qvSgSingletons::getSceneStorage().loadScene(m_dir.write(c.file, c.text));
        ASSERT_NE(pRoot, nullptr);
        unsigned depth = 0;
        qvCustomShape* pShape = shapeOf(pRoot, depth);
        ASSERT_NE(pShape, nullptr);
        EXPECT_EQ(depth, c.depth);
        EXPECT_EQ(pShape->getCollisionPaths().getNumberOfPaths(), c.paths);
        EXPECT_EQ(refusedLinks(), c.refused);
        EXPECT_EQ(passiveObjects(), passiveBefore + 1);

        qvDrawSceneFrame(pRoot, false);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        qvSgSingletons::getSceneManager().destroyScene(pRoot);
        EXPECT_EQ(passiveObjects(), passiveBefore);
    }
}
