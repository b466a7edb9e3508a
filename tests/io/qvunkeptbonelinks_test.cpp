// A save tells the host when it drops a bone link: a weapon linked to an MD3
// player in code is left out of both scene formats, while the links the
// entity network makes come back with the network and pass without a word.
#include "entitynet/qventitynet.h"
#include "entitynet/qvplayernode.h"
#include "entitynet/qvweaponnode.h"
#include "io/qvsavetestsupport.h"
#include "io/qvscenestorage.h"
#include "scene/qvgroup.h"
#include "scene/qvmodel.h"
#include "scene/qvsceneroot.h"
#include "support/qvmd3builder.h"
#include "support/qvtempdir.h"
#include "support/qvtestsupport.h"

#include "qvrcptr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Writes small MD3 models to disk, loads them through the scene storage, and collects the warnings
// a save reports under the title Save.
class qvUnkeptBoneLinksTest : public qvSaveTest::qvSaveTestFixture
{
protected:
    // A small MD3 model loaded from its own folder (three parts for the
    // player, one mesh for the weapon), named, held by the test.
    qvModel* model(const std::string& name, bool player)
    {
        using namespace qvMD3Bytes;
        std::vector<Md3Builder> parts;
        std::vector<std::string> files;
        // parts and files pair up by index: a player is three part files, and a weapon is one file
        // named after the model.
        if (player)
        {
            parts = {smallLower(), smallUpper(), smallHead()};
            files = {"lower.md3", "upper.md3", "head.md3"};
        }
        else
        {
            parts = {smallWeapon()};
            files = {name + ".md3"};
        }
        for (size_t i = 0; i < parts.size(); ++i)
        {
            const std::vector<uint8_t> bytes = parts[i].bytes();
            m_dir.write(name + "/" + files[i], std::string(bytes.begin(), bytes.end()));
        }
        m_dir.write(name + "/animation.cfg", smallPlayerAnimations());
        // The last file named is the one loaded: head.md3 for a player, or the model's own .md3
        // for a weapon.
        qvModel* pModel =
            qvSgSingletons::getSceneStorage().loadModel(m_dir.path(name + "/" + files.back()), qvDCList<std::string>());
        EXPECT_NE(nullptr, pModel);
        if (!pModel)
            return nullptr;
        m_models.emplace_back(pModel);
        pModel->setName(name);
        pModel->load();
        return pModel;
    }

    // Only messages titled Save count, so nothing reported while loading the models is included.
    std::vector<qvRecordingInterface::Message> saveWarnings()
    {
        std::vector<qvRecordingInterface::Message> found;
        for (const auto& m : messages())
            if (m.title == "Save")
                found.push_back(m);
        return found;
    }

    qvTempDir m_dir{"qvbonelinks"};
    std::vector<qvRCPtr<qvModel>> m_models;
};
}

TEST_F(qvUnkeptBoneLinksTest, ALinkMadeInCodeIsReportedByBothFormats)
{
    qvModel* pPlayer = model("ranger", true);
    qvModel* pGun = model("gun", false);
    ASSERT_TRUE(pPlayer && pGun);
    qvSceneRoot* pScene = sceneHolding(pPlayer);
    pPlayer->linkAsBone(pGun);
    ASSERT_TRUE(pGun->isLinkedAsBone());
    for (const char* name : {"level.qsa", "level.qsb"})
    {
        SCOPED_TRACE(name);
        // Cleared for each format, so the single expected warning belongs to this save.
        m_messages.clear();
        const std::string file = m_dir.path(name);
        ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pScene, file));
        const std::vector<qvRecordingInterface::Message> warnings = saveWarnings();
        ASSERT_EQ(1u, warnings.size());
        EXPECT_EQ(qvSGInterface::QV_MSG_WARNING, warnings[0].kind);
        // The text names both models and the full path of the saved file.
        EXPECT_EQ("The bone link of ranger to gun is not kept in " + file +
                      ": a scene file keeps only the links of its entity network",
                  warnings[0].text);
    }
    // Unlinked, nothing is dropped.
    pPlayer->removeBoneLink();
    // After removeBoneLink, saving the same scene must give no warning at all.
    m_messages.clear();
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pScene, m_dir.path("again.qsa")));
    EXPECT_TRUE(saveWarnings().empty());
}

TEST_F(qvUnkeptBoneLinksTest, TheNetworksOwnLinksPassWithoutAWord)
{
    qvModel* pPlayerBody = model("ranger", true);
    qvModel* pGunBody = model("gun", false);
    ASSERT_TRUE(pPlayerBody && pGunBody);
    qvSceneRoot* pScene = sceneHolding(new qvGroup);
    qvPlayerNode* pPlayer = new qvPlayerNode(qvEntityNode::QV_MASTER_NODE);
    pPlayer->setDrawItem(pPlayerBody);
    qvWeaponNode* pGun = new qvWeaponNode(qvEntityNode::QV_SLAVE_NODE);
    pPlayer->attach(pGun);
    pGun->setDrawItem(pGunBody);
    pScene->getEntityNet().addEntity(pPlayer);
    // Confirms the network made a real bone link, so the silent save below is not for want of a
    // link.
    ASSERT_TRUE(pGunBody->isLinkedAsBone());
    for (const char* name : {"net.qsa", "net.qsb"})
    {
        SCOPED_TRACE(name);
        m_messages.clear();
        ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pScene, m_dir.path(name)));
        EXPECT_TRUE(saveWarnings().empty());
    }
}
