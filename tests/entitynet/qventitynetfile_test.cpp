/*
 * Tests writing an entity network to an XML file, together with a shape scene file for its draw
 * items, and reading it back. qvEntityNetSaver writes the files and qvEntityNetLoader fills a
 * qvEntityNet from them. The fixture builds a five-entity network and compares two networks entity
 * by entity in the preorder that entitiesOf gives. It counts collision objects before and after
 * loads to show that nothing read is left behind, and writes hand-made network and shape files
 * into a temporary directory. Recorded host messages are checked through messages(), and scenes
 * made with newScene or keep are listed in m_scenes for the fixture.
 */
#include "entitynet/qventitynetloader.h"
#include "entitynet/qventitynetsaver.h"

#include "animator/qvtransformmanipulation.h"
#include "base/qvassert.h"
#include "base/qvboundingboxset.h"
#include "entitynet/qvammonode.h"
#include "entitynet/qvenemynode.h"
#include "entitynet/qventityfactory.h"
#include "entitynet/qventitynet.h"
#include "entitynet/qviacontroller.h"
#include "entitynet/qvmanualinputcontroller.h"
#include "entitynet/qvplayernode.h"
#include "entitynet/qvweaponnode.h"
#include "io/qvqsaloader.h"
#include "io/qvsavetestsupport.h"
#include "io/qvsceneloader.h"
#include "io/qvscenestorage.h"
#include "physics/qvcollisionobjectmanager.h"
#include "physics/qvdefaultcollisionhandler.h"
#include "scene/qvcamera.h"
#include "scene/qvcustomshape.h"
#include "scene/qvgroup.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvtriangles.h"
#include "scene/qvvertexcontainer.h"
#include "support/qvsmallstack.h"
#include "support/qvtempdir.h"
#include "support/qvtestsupport.h"

#include "qvrcptr.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

namespace fs = std::filesystem;
using namespace qvSaveTest;

namespace
{
// Reads "shape files" of the ending "qvboxes": one square shape with the
// assembly identifier {BOX}, its box built, as a model's would be.
class BoxShapeLoader : public qvSceneLoader
{
public:
    // Only attach supplies content for shape files; load yields no scene.
    qvSceneRoot* load(const std::string&) override { return nullptr; }
    // Each call builds a fresh group holding one square shape with the assembly ID {BOX}, so an
    // entity naming {BOX} gets that shape as its draw item.
    qvNode* attach(const std::string&) override
    {
        qvGroup* pGroup = new qvGroup;
        qvCustomShape* pShape = squareShape("box");
        pShape->setAssemblyID("{BOX}");
        pGroup->addChild(pShape);
        return pGroup;
    }
    // Accepts any file name, so the empty "shapes.qvboxes" file is enough.
    bool isReadable(const std::string&) override { return true; }
    // Returns a new loader of the same kind.
    qvSceneLoader* reInstance() override { return new BoxShapeLoader; }
};

// The entities of a network in walk order.
std::vector<qvEntityNode*> entitiesOf(const qvEntityNet& net)
{
    // This is an iterative preorder that uses an explicit stack instead of recursion, so a
    // 20000-deep chain does not grow the call stack. Each level is pushed from last child back to
    // first, so the first child is popped first. Example: for a root with children A{A1} and B,
    // the pushes are B then A; popping A pushes A1; the result is A, A1, B. A non-entity node
    // yields null through dynamic_cast.
    std::vector<qvEntityNode*> found;
    std::vector<qvNetworkNode*> pending;
    for (qvNetworkNode* pNode = net.getRoot().lastChild(); pNode; pNode = pNode->isFirstChild() ? nullptr : pNode->getPrevSibling())
        pending.push_back(pNode);
    while (!pending.empty())
    {
        qvNetworkNode* pNode = pending.back();
        pending.pop_back();
        found.push_back(dynamic_cast<qvEntityNode*>(pNode));
        for (qvNetworkNode* pChild = pNode->lastChild(); pChild;
             pChild = pChild->isFirstChild() ? nullptr : pChild->getPrevSibling())
            pending.push_back(pChild);
    }
    return found;
}

unsigned handlerCount(const qvEntityNode* pEntity)
{
    return pEntity->getCollisionHandlers().getNumberOfElements();
}

class qvEntityNetFileTest : public qvSaveTestFixture
{
protected:
    // The network the loader would make of its own file: a player with the
    // weapon it carries, an enemy with its ammunition, a spare weapon.
    void buildNetwork(qvEntityNet& net, bool interactivePlayer)
    {
        // The hero has a position, draw item, pivot, matrix, controller, handler, health, view
        // mode and interactivity, each of which expectSameNetworks compares.
        qvPlayerNode* pPlayer = new qvPlayerNode(qvEntityNode::QV_MASTER_NODE);
        pPlayer->setName("hero");
        pPlayer->setPosition(qvVec3f(1, 2, 0));
        pPlayer->setDrawItem(squareShape("hero body"));
        pPlayer->setPivot(qvVec3f(0.5f, 0.25f, 3));
        pPlayer->getTransformManipulation()->getMatrix() = placement(1, 2, 0, 0.75f);
        // A single manual controller is held by qvRCPtr and given to both the player and its gun,
        // so a round trip can check that a child still shares its carrier's controller.
        qvRCPtr<qvManualInputController> manual(new qvManualInputController);
        pPlayer->setController(manual.get());
        manual->setOrientation(30, 10);
        pPlayer->addCollisionHandler(new qvDefaultCollisionHandler);
        pPlayer->setHealth(77);
        pPlayer->set3rdPersonMode();
        // Lets tests save the player either interactive or not.
        pPlayer->setEnableInteractive(interactivePlayer);

        qvWeaponNode* pGun = new qvWeaponNode(qvEntityNode::QV_SLAVE_NODE);
        pGun->setName("gun");
        pGun->setDrawItem(squareShape("gun body"));
        pGun->setController(manual.get());
        pGun->addCollisionHandler(new qvDefaultCollisionHandler);
        pPlayer->attach(pGun);
        net.addEntity(pPlayer);

        // The enemy uses bounding-box passive detection, unlike the defaults "ACTIVE" and
        // "BOUNDINGSPHERE" seen in the exact file.
        qvEnemyNode* pEnemy = new qvEnemyNode(qvEntityNode::QV_MASTER_NODE);
        pEnemy->setName("orc");
        pEnemy->setHealth(40);
        pEnemy->setDrawItem(squareShape("orc body"));
        pEnemy->setDetectionType(BOUNDINGBOX);
        pEnemy->setDetectionState(PASSIVE);
        pEnemy->setPosition(qvVec3f(-4, 8, 0.5f));
        pEnemy->getTransformManipulation()->getMatrix() = placement(-4, 8, 0.5f, 0.25f);
        // The enemy and the bolt each get an automatic controller built on this network, so a
        // loaded copy should report two AI controllers.
        qvRCPtr<qvIAController> ai(new qvIAController(net));
        pEnemy->setController(ai.get());
        pEnemy->addCollisionHandler(new qvDefaultCollisionHandler);
        qvAmmoNode* pBolt = new qvAmmoNode(qvEntityNode::QV_MASTER_NODE);
        pBolt->setName("bolt");
        qvRCPtr<qvIAController> boltAI(new qvIAController(net));
        pBolt->setController(boltAI.get());
        pEnemy->attach(pBolt);
        net.addEntity(pEnemy);

        // The spare weapon is unnamed and top-level, has detection off and no controller, which
        // covers the absent-attribute paths on save.
        qvWeaponNode* pSpare = new qvWeaponNode(qvEntityNode::QV_MASTER_NODE);
        pSpare->setEnableDetection(false);
        pSpare->addCollisionHandler(new qvDefaultCollisionHandler);
        net.addEntity(pSpare);
    }

    // What the file keeps of two networks agrees, entity by entity.
    static void expectSameNetworks(const qvEntityNet& expected, const qvEntityNet& actual)
    {
        const std::vector<qvEntityNode*> a = entitiesOf(expected);
        const std::vector<qvEntityNode*> b = entitiesOf(actual);
        // ASSERT stops the test before the indexed loop could read past the shorter vector.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
        {
            SCOPED_TRACE("entity " + std::to_string(i) + " " + a[i]->getName());
            // typeid of a dereferenced pointer gives the dynamic type, so a player loaded as a
            // plain entity would fail here.
            EXPECT_TRUE(typeid(*a[i]) == typeid(*b[i]));
            EXPECT_EQ(a[i]->getName(), b[i]->getName());
            EXPECT_EQ(a[i]->getNodeState(), b[i]->getNodeState());
            EXPECT_EQ(a[i]->isInteractive(), b[i]->isInteractive());
            EXPECT_EQ(a[i]->getTransformManipulation()->getMatrix(), b[i]->getTransformManipulation()->getMatrix());
            EXPECT_EQ(a[i]->getPosition(), b[i]->getPosition());
            EXPECT_EQ(a[i]->getPivot(), b[i]->getPivot());
            EXPECT_EQ(a[i]->isDetectionEnable(), b[i]->isDetectionEnable());
            EXPECT_EQ(a[i]->getDetectionState(), b[i]->getDetectionState());
            EXPECT_EQ(a[i]->getDetectionType(), b[i]->getDetectionType());
            EXPECT_EQ(handlerCount(a[i]), handlerCount(b[i]));
            // The presence of a draw item is asserted first, so getAssemblyID is called only when
            // both sides have one.
            ASSERT_EQ(a[i]->getDrawItem() != nullptr, b[i]->getDrawItem() != nullptr);
            if (a[i]->getDrawItem())
            {
                EXPECT_EQ(a[i]->getDrawItem()->getAssemblyID(), b[i]->getDrawItem()->getAssemblyID());
            }
            EXPECT_EQ(a[i]->getParentEntity() != nullptr, b[i]->getParentEntity() != nullptr);
            // The controller a weapon shares with its carrier.
            if (a[i]->getParentEntity())
            {
                // Compares whether sharing holds on each side, not controller identity, since the
                // loaded network has its own controller objects.
                EXPECT_EQ(a[i]->getController() == a[i]->getParentEntity()->getController(),
                    b[i]->getController() == b[i]->getParentEntity()->getController());
            }
            ASSERT_EQ(a[i]->getController() != nullptr, b[i]->getController() != nullptr);
            if (a[i]->getController())
            {
                EXPECT_TRUE(typeid(*a[i]->getController()) == typeid(*b[i]->getController()));
            }
            if (const qvPlayerNode* pA = dynamic_cast<const qvPlayerNode*>(a[i]))
            {
                // Relies on the types matching, as checked above.
                const qvPlayerNode* pB = static_cast<const qvPlayerNode*>(b[i]);
                EXPECT_EQ(pA->getHealth(), pB->getHealth());
                EXPECT_EQ(pA->is3rdPersonMode(), pB->is3rdPersonMode());
                // Orientation is read through the controller, the object to which setOrientation
                // was applied.
                float yawA = 0, pitchA = 0, yawB = 0, pitchB = 0;
                pA->getController()->getOrientation(yawA, pitchA);
                pB->getController()->getOrientation(yawB, pitchB);
                EXPECT_EQ(yawA, yawB);
                EXPECT_EQ(pitchA, pitchB);
            }
            if (const qvEnemyNode* pA = dynamic_cast<const qvEnemyNode*>(a[i]))
            {
                EXPECT_EQ(pA->getHealth(), static_cast<const qvEnemyNode*>(b[i])->getHealth());
            }
        }
    }

    // The entities and draw items alive.
    unsigned collisionObjects() const
    {
        // Sums the active and passive lists of the singleton manager, so tests can compare counts
        // before and after a load.
        const qvCollisionObjectManager& manager = qvCollisionObjectManager::instance();
        return manager.getActiveObjects().getNumberOfElements() + manager.getPassiveObjects().getNumberOfElements();
    }

    // A network file of the given entities naming the shape file.
    static std::string networkFile(const std::string& entities, const std::string& shapes = "shapes.qsa")
    {
        // Wraps the given entity elements in the minimal document the loader needs: the header
        // with the FileType mark, the Entities element and the EntityShapes element naming the
        // shape file. The default "shapes.qsa" sits beside the network file in the test directory.
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><EntityNet><Header FileType=\"QV_ENTITY_NETWORK_ASSEMBLY\"/>"
               "<Entities>" + entities + "</Entities><EntityShapes FileName=\"" + shapes + "\"/></EntityNet>";
    }

    // A shape file with the shapes A, B and C (assembly identifiers {A},
    // {B}, {C}).
    void writeShapes()
    {
        // Each square shape carries its own identifier as both name and assembly ID, so network
        // files can pick shapes by {A}, {B} or {C}.
        qvSceneRoot* pShapes = newScene();
        qvGroup* pWorld = new qvGroup;
        for (const char* id : {"{A}", "{B}", "{C}"})
        {
            qvCustomShape* pShape = squareShape(id);
            pShape->setAssemblyID(id);
            pWorld->addChild(pShape);
        }
        pShapes->setWorldRoot(pWorld);
        ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pShapes, m_dir.path("shapes.qsa")));
        qvSgSingletons::getSceneManager().destroyScene(pShapes);
        // The scene is destroyed by hand, so it is also dropped from m_scenes.
        m_scenes.pop_back();
    }

    // Temporary directory for every file a test writes; path and file give locations inside it.
    qvTempDir m_dir{"qvnetfile"};
};

// A network saved and loaded again: kinds, names, states, health, view
// modes, orientations, matrices, places, controllers, handlers and draw
// items; saved again, the file reads the same.
TEST_F(qvEntityNetFileTest, ANetworkSavedAndLoadedIsTheSame)
{
    qvEntityNet original;
    buildNetwork(original, true);
    const std::string file = m_dir.path("level_Network.script");
    // Saving builds a scene for the shapes; the count check shows the save destroys it again.
    const unsigned scenes = qvSgSingletons::getSceneManager().getSceneCount();
    ASSERT_TRUE(qvEntityNetSaver().save(original, file));
    EXPECT_EQ(qvSgSingletons::getSceneManager().getSceneCount(), scenes);
    // The save records the file name in the network. With no shape file set, it derives one as
    // file + "_NetShapes.qsa".
    EXPECT_EQ(original.getNetFileName(), file);
    EXPECT_EQ(original.getShapeFileName(), file + "_NetShapes.qsa");
    EXPECT_TRUE(qvEntityNetLoader().isReadable(file));

    qvEntityNet loaded;
    qvEntityNetLoader().load(file, loaded);
    EXPECT_TRUE(messages().empty());
    expectSameNetworks(original, loaded);
    EXPECT_EQ(loaded.getNetFileName(), file);
    EXPECT_EQ(loaded.getShapeFileName(), file + "_NetShapes.qsa");
    // The saved pivot stands, though the draw item's box gave one too.
    const qvEntityNode* pHero = entitiesOf(loaded)[0];
    EXPECT_EQ(pHero->getPivot(), qvVec3f(0.5f, 0.25f, 3));
    // Every enemy and ammunition has an automatic controller of the network.
    EXPECT_EQ(loaded.getAIControllers().getNumberOfElements(), 2u);

    const std::string again = m_dir.path("again_Network.script");
    // A different shape file name makes the second save write new files instead of overwriting the
    // first pair.
    loaded.setShapeFileName(m_dir.path("again_NetShapes.qsa"));
    ASSERT_TRUE(qvEntityNetSaver().save(loaded, again));
    // numberIdentifiers renumbers generated identifiers (such as the "@1" in the exact file), so
    // the texts of two saves compare.
    std::string first = numberIdentifiers(m_dir.read("level_Network.script"));
    std::string second = numberIdentifiers(m_dir.read("again_Network.script"));
    // 19 is the length of "again_NetShapes.qsa". It is swapped for the first save's shape file
    // name, the only place where the two network texts may differ.
    EXPECT_EQ(second.replace(second.find("again_NetShapes.qsa"), 19, "level_Network.script_NetShapes.qsa"), first);
    EXPECT_EQ(numberIdentifiers(m_dir.read("again_NetShapes.qsa")),
        numberIdentifiers(m_dir.read("level_Network.script_NetShapes.qsa")));
}

// The parts of an entity element in their order, exactly.
TEST_F(qvEntityNetFileTest, TheNetworkFileIsWrittenExactly)
{
    qvEntityNet net;
    qvPlayerNode* pPlayer = new qvPlayerNode(qvEntityNode::QV_MASTER_NODE);
    pPlayer->setName("hero");
    pPlayer->setDrawItem(squareShape("body"));
    pPlayer->setPivot(qvVec3f(0, 0, 1.5f));
    pPlayer->setHealth(90);
    qvWeaponNode* pGun = new qvWeaponNode(qvEntityNode::QV_SLAVE_NODE);
    pPlayer->attach(pGun);
    net.addEntity(pPlayer);
    // The network goes to net/ and the shapes to shapes/, so the file must name the shape file
    // relatively, as "../shapes/net.qsa".
    net.setShapeFileName(m_dir.file("shapes/net.qsa"));
    ASSERT_TRUE(qvEntityNetSaver().save(net, m_dir.file("net/level.script")));

    // Attributes are written only when they apply: the unnamed weapon has no Name, and only the
    // player has ShapeAssemblyID, Orientation and Health. A childless entity ends with
    // "<Children/>".
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<!--Entity network assembly: the entity tree of a scene, its draw items in the shape file-->\n"
        "<EntityNet>\n"
        "\t<Header FileType=\"QV_ENTITY_NETWORK_ASSEMBLY\"/>\n"
        "\t<Entities>\n"
        "\t\t<qvPlayerNode Interactive=\"false\" Name=\"hero\" EnableCollision=\"true\" ShapeAssemblyID=\"@1\" "
        "EntityState=\"QV_MASTER_NODE\" ViewMode=\"QV_FIRST_PERSON_MODE\">\n"
        "\t\t\t<Position X=\"0\" Y=\"0\" Z=\"0\"/>\n"
        "\t\t\t<Pivot X=\"0\" Y=\"0\" Z=\"1.5\"/>\n"
        "\t\t\t<Collision State=\"ACTIVE\" Type=\"BOUNDINGSPHERE\"/>\n"
        "\t\t\t<TransformManipulation>1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1</TransformManipulation>\n"
        "\t\t\t<Orientation Yaw=\"0\" Pitch=\"0\"/>\n"
        "\t\t\t<Health>90</Health>\n"
        "\t\t\t<Children>\n"
        "\t\t\t\t<qvWeaponNode Interactive=\"false\" EnableCollision=\"false\" EntityState=\"QV_SLAVE_NODE\">\n"
        "\t\t\t\t\t<Position X=\"0\" Y=\"0\" Z=\"0\"/>\n"
        "\t\t\t\t\t<Pivot X=\"0\" Y=\"0\" Z=\"0\"/>\n"
        "\t\t\t\t\t<Collision State=\"ACTIVE\" Type=\"BOUNDINGSPHERE\"/>\n"
        "\t\t\t\t\t<TransformManipulation>1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1</TransformManipulation>\n"
        "\t\t\t\t\t<Children/>\n"
        "\t\t\t\t</qvWeaponNode>\n"
        "\t\t\t</Children>\n"
        "\t\t</qvPlayerNode>\n"
        "\t</Entities>\n"
        "\t<EntityShapes FileName=\"../shapes/net.qsa\"/>\n"
        "</EntityNet>\n";
    EXPECT_EQ(numberIdentifiers(m_dir.read("net/level.script")), expected);
    // The saver also writes the shape file at the path set on the network.
    EXPECT_TRUE(fs::exists(m_dir.path("shapes/net.qsa")));
}

// The messages of the loader, and what it reads anyway.
TEST_F(qvEntityNetFileTest, FaultyFilesAreReported)
{
    writeShapes();
    const std::string player = "<qvPlayerNode ShapeAssemblyID=\"{A}\"><Children/></qvPlayerNode>";
    // The same player element is written three ways: with a good shape file, with a missing one,
    // and without a header.
    m_dir.write("good.script", networkFile(player));
    m_dir.write("noshapes.script", networkFile(player, "nowhere.qsa"));
    m_dir.write("wrong.script", "<?xml version=\"1.0\"?><EntityNet><Header FileType=\"SOMETHING_ELSE\"/></EntityNet>");
    m_dir.write("noheader.script", "<?xml version=\"1.0\"?><EntityNet><Entities>" + player + "</Entities></EntityNet>");
    m_dir.write("empty.script", "<?xml version=\"1.0\"?>");
    const struct
    {
        const char* what;
        std::string file;
        std::string message;
        unsigned entities;
        bool drawItem;
    } cases[] = {
        {"a good file", m_dir.path("good.script"), "", 1, true},
        {"an empty name", "", "Invalid network assembly", 0, false},
        {"a missing file", m_dir.path("missing.script"), "Network assembly not found: " + m_dir.path("missing.script"),
            0, false},
        {"a directory", m_dir.path(""), "Network assembly not found: " + m_dir.path(""), 0, false},
        {"another type", m_dir.path("wrong.script"), "Wrong network assembly type.", 0, false},
        {"no header", m_dir.path("noheader.script"), "Wrong network assembly type.", 0, false},
        {"no element", m_dir.path("empty.script"), "Wrong network assembly type.", 0, false},
        {"no shape file", m_dir.path("noshapes.script"), "Network shape assembly not found: nowhere.qsa", 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts with no recorded messages, so exactly its own message is counted.
        m_messages.clear();
        qvEntityNet net;
        qvEntityNetLoader().load(c.file, net);
        if (c.message.empty())
            EXPECT_TRUE(messages().empty());
        else
        {
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0].title, "EntityNet Loader");
            EXPECT_EQ(messages()[0].text, c.message);
            // All loader messages carry this same kind.
            EXPECT_EQ(messages()[0].kind, 14);
        }
        const std::vector<qvEntityNode*> entities = entitiesOf(net);
        // A missing shape file still loads the entity, only without a draw item. Every other
        // failure leaves the network empty.
        ASSERT_EQ(entities.size(), c.entities);
        if (c.entities)
        {
            EXPECT_EQ(entities[0]->getDrawItem() != nullptr, c.drawItem);
        }
    }
}

// An element that names no entity type raises the factory's exception. The
// entities read before stay, the one being read goes with its subtree, every
// draw item of the shape file that no entity took is released, and the
// loader reads the next file.
TEST_F(qvEntityNetFileTest, AnUnknownTypePassesAndLeavesNothingBehind)
{
    writeShapes();
    // Entities read without "Collision" are passive, like the draw items.
    const unsigned objects = collisionObjects();
    // The unknown element is nested two levels down inside the second top-level entity, after the
    // player, and before a third entity that is never reached.
    m_dir.write("bad.script",
        networkFile("<qvPlayerNode ShapeAssemblyID=\"{A}\"/>"
                    "<qvEnemyNode ShapeAssemblyID=\"{B}\"><Children><qvAmmoNode/>"
                    "<qvWeaponNode><Children><qvBogusNode/></Children></qvWeaponNode></Children></qvEnemyNode>"
                    "<qvEnemyNode ShapeAssemblyID=\"{C}\"/>"));
    m_dir.write("good.script", networkFile("<qvEnemyNode ShapeAssemblyID=\"{C}\"/>"));

    qvEntityNet net;
    qvEntityNetLoader loader;
    // Only the player survives, so the whole enemy subtree is dropped, the ammunition and weapon
    // included, and the third enemy is never read.
    EXPECT_THROW(loader.load(m_dir.path("bad.script"), net), qvEntityFactory::UnknownType);
    const std::vector<qvEntityNode*> entities = entitiesOf(net);
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_NE(dynamic_cast<qvPlayerNode*>(entities[0]), nullptr);
    // The player and its draw item.
    EXPECT_EQ(collisionObjects(), objects + 2);
    // The dropped ammunition's and enemy's automatic controllers are not left registered.
    EXPECT_EQ(net.getAIControllers().getNumberOfElements(), 0u);

    // The same loader object reads again after the exception.
    loader.load(m_dir.path("good.script"), net);
    EXPECT_EQ(entitiesOf(net).size(), 2u);
    // The +4 adds the new enemy and its {C} draw item to the earlier two.
    EXPECT_EQ(collisionObjects(), objects + 4);
    EXPECT_EQ(net.getAIControllers().getNumberOfElements(), 1u);
    net.removeAllEntities();
    // Removing the entities releases their draw items too, returning to the baseline.
    EXPECT_EQ(collisionObjects(), objects);
}

// A scene of either format whose network file cannot be read (no XML, an
// element of no entity type after entities already read) loads without its
// network: the host is told the file and the cause, nothing is thrown, the
// network holds nothing of the file, nothing read is left alive once the
// scene goes, and the next load reads the network again.
TEST_F(qvEntityNetFileTest, ASceneWhoseNetworkFileCannotBeReadLoadsWithoutIt)
{
    qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
    // Each format is saved into its own folder, so the two network files do not overwrite each
    // other.
    for (const char* scene : {"level.qsa", "level.qsb"})
    {
        qvSceneRoot* pRoot = sceneHolding(squareShape("floor"));
        buildNetwork(pRoot->getEntityNet(), true);
        ASSERT_TRUE(storage.saveScene(pRoot, m_dir.file(std::string(scene) + "/" + scene)));
        qvSgSingletons::getSceneManager().destroyScene(pRoot);
        m_scenes.pop_back();
    }
    struct Case
    {
        const char* what;
        std::string damage; // of the saved network file
        std::string cause;
    };
    // The whole file is replaced when the damage has no "</Entities>". Otherwise the damage
    // replaces the closing tag, so a bogus element follows the entities already read.
    const Case cases[] = {
        {"no XML", "level, version 2\n", "cannot be read"},
        {"an element of no entity type", "<qvBogusNode/></Entities>", "Unknown Type"},
    };
    for (const char* scene : {"level.qsa", "level.qsb"})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(scene) + ", " + c.what);
            const std::string folder = std::string(scene) + "/";
            const std::string network = m_dir.path(folder + "level_Network.script");
            const std::string good = m_dir.read(folder + "level_Network.script");
            std::string bad = c.damage;
            if (bad.find("</Entities>") != std::string::npos)
                bad = std::string(good).replace(good.find("</Entities>"), 11, c.damage);
            m_dir.write(folder + "level_Network.script", bad);
            const unsigned scenes = qvSgSingletons::getSceneManager().getSceneCount();
            const unsigned objects = collisionObjects();
            m_messages.clear();

            qvSceneRoot* pRoot = nullptr;
            // loadScene must catch the network's failure itself.
            EXPECT_NO_THROW(pRoot = storage.loadScene(m_dir.path(folder + scene)));
            ASSERT_NE(pRoot, nullptr);
            keep(pRoot);
            ASSERT_NE(pRoot->getWorldRoot(), nullptr);
            // The world keeps its one floor shape: only the network is dropped.
            EXPECT_EQ(pRoot->getWorldRoot()->getChildCount(), 1u);
            EXPECT_TRUE(pRoot->getEntityNet().empty());
            EXPECT_EQ(pRoot->getEntityNet().getNetFileName(), "");
            EXPECT_EQ(pRoot->getEntityNet().getShapeFileName(), "");
            EXPECT_EQ(pRoot->getEntityNet().getAIControllers().getNumberOfElements(), 0u);
            EXPECT_EQ(pRoot->getActiveCamera(), pRoot->getSceneCamera());
            ASSERT_EQ(messages().size(), 1u);
            const qvRecordingInterface::Message& m = messages()[0];
            EXPECT_EQ(m.title, "EntityNet Loader");
            EXPECT_EQ(m.kind, 14);
            // rfind with position 0 succeeds only at index 0, so this checks that the text starts
            // with the file name and its cause.
            EXPECT_EQ(m.text.rfind("Network assembly cannot be read: " + network + ": ", 0), 0u) << m.text;
            EXPECT_NE(m.text.find(c.cause), std::string::npos) << m.text;
            EXPECT_EQ(m.text.find('\n'), std::string::npos) << m.text;

            // Destroying the scene must return the scene and collision-object counts to their
            // values before the load.
            qvSgSingletons::getSceneManager().destroyScene(pRoot);
            m_scenes.pop_back();
            EXPECT_EQ(qvSgSingletons::getSceneManager().getSceneCount(), scenes);
            EXPECT_EQ(collisionObjects(), objects);

            // Mended, the network loads again with its scene.
            m_dir.write(folder + "level_Network.script", good);
            m_messages.clear();
            qvSceneRoot* pAgain = keep(storage.loadScene(m_dir.path(folder + scene)));
            ASSERT_NE(pAgain, nullptr);
            // Five entities: hero, gun, orc, bolt and the spare weapon.
            EXPECT_EQ(entitiesOf(pAgain->getEntityNet()).size(), 5u);
            EXPECT_EQ(pAgain->getEntityNet().getNetFileName(), network);
            EXPECT_TRUE(messages().empty());
            qvSgSingletons::getSceneManager().destroyScene(pAgain);
            m_scenes.pop_back();
        }
}

// What the reader takes when parts are absent or unknown.
TEST_F(qvEntityNetFileTest, AbsentPartsGiveTheirDefaults)
{
    writeShapes();
    m_dir.write("net.script",
        networkFile("<qvPlayerNode ViewMode=\"QV_STD_MODE\" ShapeAssemblyID=\"{Z}\"/>"
                    "<qvWeaponNode ShapeAssemblyID=\"{B}\"/>"
                    "<qvEnemyNode EntityState=\"SOMETHING\"><Children><qvWeaponNode EntityState=\"QV_SLAVE_NODE\"/>"
                    "</Children></qvEnemyNode><qvAmmoNode/>"));
    qvEntityNet net;
    // This pre-existing slave enemy shows that load appends to the network and does not clear it.
    net.addEntity(new qvEnemyNode(qvEntityNode::QV_SLAVE_NODE));
    qvEntityNetLoader().load(m_dir.path("net.script"), net);
    const std::vector<qvEntityNode*> entities = entitiesOf(net);
    // Six entities: the pre-existing enemy, player, top-level weapon, enemy, its child weapon and
    // the ammunition.
    ASSERT_EQ(entities.size(), 6u);

    // Appended after what the network held.
    EXPECT_EQ(entities[0]->getNodeState(), qvEntityNode::QV_SLAVE_NODE);
    // An identifier the shape file lacks: no draw item; an unknown view
    // mode: first person; absent health: 100.
    qvPlayerNode* pPlayer = dynamic_cast<qvPlayerNode*>(entities[1]);
    ASSERT_NE(pPlayer, nullptr);
    EXPECT_EQ(pPlayer->getDrawItem(), nullptr);
    EXPECT_TRUE(pPlayer->is1stPersonMode());
    EXPECT_EQ(pPlayer->getHealth(), 100u);
    EXPECT_FALSE(pPlayer->isInteractive());
    EXPECT_EQ(handlerCount(pPlayer), 1u);
    // A weapon at the top: no controller, a default handler.
    EXPECT_EQ(entities[2]->getController(), nullptr);
    EXPECT_EQ(handlerCount(entities[2]), 1u);
    ASSERT_NE(entities[2]->getDrawItem(), nullptr);
    EXPECT_EQ(entities[2]->getDrawItem()->getAssemblyID(), "{B}");
    // An unknown state: master; the weapon under the enemy shares its controller.
    EXPECT_EQ(entities[3]->getNodeState(), qvEntityNode::QV_MASTER_NODE);
    ASSERT_NE(entities[3]->getController(), nullptr);
    EXPECT_EQ(entities[4]->getController(), entities[3]->getController());
    EXPECT_EQ(entities[4]->getNodeState(), qvEntityNode::QV_SLAVE_NODE);
    // A weapon without an EnableCollision attribute loads with detection off.
    EXPECT_FALSE(entities[4]->isDetectionEnable());
    // Ammunition: an automatic controller, no handler.
    EXPECT_NE(dynamic_cast<qvIAController*>(entities[5]->getController()), nullptr);
    EXPECT_EQ(handlerCount(entities[5]), 0u);
}

// A saved pivot stands after the draw item is set; without one the item's
// box gives the pivot its height.
TEST_F(qvEntityNetFileTest, ASavedPivotSurvivesTheDrawItem)
{
    qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
    // Shape files ending in "qvboxes" now go through BoxShapeLoader. The file can be empty because
    // that loader ignores its contents.
    storage.addSceneLoader("qvboxes", new BoxShapeLoader);
    m_dir.write("shapes.qvboxes", "");
    m_dir.write("net.script",
        networkFile("<qvEnemyNode ShapeAssemblyID=\"{BOX}\"><Pivot X=\"1\" Y=\"2\" Z=\"0.25\"/></qvEnemyNode>"
                    "<qvEnemyNode ShapeAssemblyID=\"{BOX}\"/>",
            "shapes.qvboxes"));
    qvEntityNet net;
    qvEntityNetLoader().load(m_dir.path("net.script"), net);
    const std::vector<qvEntityNode*> entities = entitiesOf(net);
    ASSERT_EQ(entities.size(), 2u);
    ASSERT_NE(entities[0]->getDrawItem(), nullptr);
    EXPECT_EQ(entities[0]->getPivot(), qvVec3f(1, 2, 0.25f));
    // r is about 0.7071, so the expected z is 0.8 × r, about 0.5657.
    const float r = std::sqrt(2.0f) / 2;
    EXPECT_NEAR(entities[1]->getPivot().z, r - r / 5, 1e-5f);
}

// The saver's refusals and its default shape file.
TEST_F(qvEntityNetFileTest, TheSaverRefusesEmptyNetworksAndNames)
{
    qvEntityNet net;
    // An empty network is refused; an empty file name is refused too, giving the two messages
    // checked next.
    EXPECT_FALSE(qvEntityNetSaver().save(net, m_dir.path("level_Network.script")));
    net.addEntity(new qvAmmoNode(qvEntityNode::QV_MASTER_NODE));
    EXPECT_FALSE(qvEntityNetSaver().save(net, ""));
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].title, "EntityNet Saver");
    EXPECT_EQ(messages()[0].text, "Empty network assembly. ");
    EXPECT_EQ(messages()[0].kind, 14);
    EXPECT_EQ(messages()[1].title, "EntityNet Saver");
    EXPECT_EQ(messages()[1].text, "Invalid filename for saving network assembly: ");
    EXPECT_FALSE(fs::exists(m_dir.path("level_Network.script")));

    // Without a shape file the network names one after its own file.
    const unsigned scenes = qvSgSingletons::getSceneManager().getSceneCount();
    // The same one-ammunition network saves once a name is given, deriving the shape file from
    // that name.
    ASSERT_TRUE(qvEntityNetSaver().save(net, m_dir.path("level_Network.script")));
    EXPECT_EQ(net.getShapeFileName(), m_dir.path("level_Network.script_NetShapes.qsa"));
    EXPECT_TRUE(fs::exists(m_dir.path("level_Network.script_NetShapes.qsa")));
    const std::string text = m_dir.read("level_Network.script");
    // The network file names its shape file relative to itself.
    EXPECT_EQ(countOf(text, "<EntityShapes FileName=\"level_Network.script_NetShapes.qsa\"/>"), 1u);
    EXPECT_EQ(countOf(text, "<Children/>"), 1u);
    // The ammunition has no draw item, so no ShapeAssemblyID is written.
    EXPECT_EQ(countOf(text, "ShapeAssemblyID"), 0u);

    // Files that cannot be written fail the save, and the scene made for the
    // shapes goes all the same.
    fs::create_directories(m_dir.path("blocked.script"));
    EXPECT_FALSE(qvEntityNetSaver().save(net, m_dir.path("blocked.script")));
    net.setShapeFileName(m_dir.path("no/dir/shapes.qsa"));
    // A shape file under directories that do not exist fails the save as well.
    EXPECT_FALSE(qvEntityNetSaver().save(net, m_dir.path("other.script")));
    // The scene made for the shapes is destroyed on these failures too.
    EXPECT_EQ(qvSgSingletons::getSceneManager().getSceneCount(), scenes);
}

TEST_F(qvEntityNetFileTest, TheMarkMustStandWithinTheFirst1024Bytes)
{
    // The mark is 26 characters long, so at byte 998 it ends exactly at byte 1024 and is found,
    // while at byte 1100 it lies beyond the first 1024 bytes. Zero bytes before the mark do not
    // end the search.
    const std::string mark = "QV_ENTITY_NETWORK_ASSEMBLY";
    const struct
    {
        const char* what;
        std::string file;
        bool readable;
    } cases[] = {
        {"the mark at byte 900", m_dir.write("early.script", std::string(900, ' ') + mark), true},
        {"the mark at byte 998", m_dir.write("edge.script", std::string(998, ' ') + mark), true},
        {"the mark at byte 1100", m_dir.write("late.script", std::string(1100, ' ') + mark), false},
        {"a zero byte before it", m_dir.write("zero.script", std::string(10, '\0') + mark), true},
        {"a missing file", m_dir.path("missing.script"), false},
        {"an empty name", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(qvEntityNetLoader().isReadable(c.file), c.readable);
    }
}

// A scene with a network: the scene file and the network's files read back
// as they were written.
TEST_F(qvEntityNetFileTest, ASceneWithANetworkSavesLoadsAndSavesToTheSameText)
{
    qvSceneRoot* pRoot = newScene();
    pRoot->init();
    qvGroup* pWorld = new qvGroup;
    pWorld->addChild(squareShape("floor"));
    pRoot->setWorldRoot(pWorld);
    // Saving a scene also writes level_Network.script and level_NetShapes.qsa beside it, the pairs
    // compared below.
    buildNetwork(pRoot->getEntityNet(), false);
    qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
    ASSERT_TRUE(storage.saveScene(pRoot, m_dir.path("level.qsa")));

    // keep lists the loaded scene for the fixture.
    qvSceneRoot* pLoaded = keep(qvQSALoader().load(m_dir.path("level.qsa")));
    ASSERT_NE(pLoaded, nullptr);
    expectSameNetworks(pRoot->getEntityNet(), pLoaded->getEntityNet());
    ASSERT_TRUE(storage.saveScene(pLoaded, m_dir.path("level2.qsa")));

    const std::string names[][2] = {{"level.qsa", "level2.qsa"}, {"level_Network.script", "level2_Network.script"},
        {"level_NetShapes.qsa", "level2_NetShapes.qsa"}};
    for (const auto& pair : names)
    {
        SCOPED_TRACE(pair[0]);
        std::string second = numberIdentifiers(m_dir.read(pair[1]));
        // Each "level2_" (7 characters) becomes "level_", so file names inside the second save
        // match the first.
        for (size_t at = second.find("level2_"); at != std::string::npos; at = second.find("level2_"))
            second.replace(at, 7, "level_");
        EXPECT_EQ(second, numberIdentifiers(m_dir.read(pair[0])));
    }
    EXPECT_TRUE(messages().empty());
}

// Loaded shapes are bounded: an interactive player runs its collision tests
// against the entities' bodies and the world's floor without meeting an
// object that has no box set (each would be reported as a broken
// precondition).
TEST_F(qvEntityNetFileTest, ALoadedSceneRunsItsCollisionsWithoutDiagnostics)
{
    qvSceneRoot* pRoot = newScene();
    pRoot->init();
    qvGroup* pWorld = new qvGroup;
    pWorld->addChild(squareShape("floor"));
    pRoot->setWorldRoot(pWorld);
    buildNetwork(pRoot->getEntityNet(), true);
    ASSERT_TRUE(qvSgSingletons::getSceneStorage().saveScene(pRoot, m_dir.path("bounded.qsa")));

    // The assert-failure count is taken before the load, so only failures during loading and
    // animation are counted.
    const unsigned failures = qvAssert::failureCount();
    qvSceneRoot* pLoaded = keep(qvQSALoader().load(m_dir.path("bounded.qsa")));
    ASSERT_NE(pLoaded, nullptr);
    // The world root's first child is the saved floor shape, which must come back with one
    // bounding box.
    qvCustomShape* pShape = dynamic_cast<qvCustomShape*>(pLoaded->getWorldRoot()->getChildren().getHead()->m_Value);
    ASSERT_NE(pShape, nullptr);
    ASSERT_NE(pShape->getBoundingBoxSet(), nullptr);
    EXPECT_EQ(1u, pShape->getBoundingBoxSet()->getNumberOfBoxes());
    for (qvEntityNode* pEntity : entitiesOf(pLoaded->getEntityNet()))
        if (qvDrawItem* pItem = pEntity->getDrawItem())
        {
            ASSERT_NE(pItem->getBoundingBoxSet(), nullptr);
        }
    // Ten frames of 0.02 run the interactive player's collision tests against the entity bodies
    // and the floor.
    for (int frame = 0; frame < 10; ++frame)
        pLoaded->animate(0.02f);
    // On a mismatch, the last failure's text is printed.
    EXPECT_EQ(failures, qvAssert::failureCount()) << qvAssert::lastFailure();
    EXPECT_TRUE(messages().empty());
}

// A scene file with a network chooses its camera as it was saved: the
// player's when the player was in use, else the scene camera.
TEST_F(qvEntityNetFileTest, ASceneWithAPlayerLoadsWithTheCameraItWasSavedWith)
{
    const struct
    {
        const char* name;
        bool sceneCamera;
        bool playerUsed;
    } cases[] = {
        {"player in use, no scene camera", false, true},
        {"player in use beside a scene camera", true, true},
        {"scene camera in use", true, false},
    };
    qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        qvSceneRoot* pRoot = newScene();
        // Only some cases give the scene its own camera, so loading must pick a camera without
        // one.
        if (c.sceneCamera)
            pRoot->setSceneCamera(new qvCamera);
        qvGroup* pWorld = new qvGroup;
        pWorld->addChild(squareShape("floor"));
        pRoot->setWorldRoot(pWorld);
        buildNetwork(pRoot->getEntityNet(), c.playerUsed);
        // The camera choice is made before saving, since that is the state the file should keep.
        if (c.playerUsed)
            ASSERT_TRUE(pRoot->usePlayerEntityCamera());
        else
            pRoot->useSceneCamera();
        // The file name encodes the case, so the three saves do not overwrite each other.
        const std::string file = m_dir.path(std::string(c.sceneCamera ? "camera" : "none") +
                                            (c.playerUsed ? "_player.qsa" : "_scene.qsa"));
        ASSERT_TRUE(storage.saveScene(pRoot, file));

        qvSceneRoot* pLoaded = keep(qvQSALoader().load(file));
        ASSERT_NE(pLoaded, nullptr);
        ASSERT_TRUE(pLoaded->existsPlayerEntity());
        EXPECT_EQ(pLoaded->isPlayerEntityUsed(), c.playerUsed);
        EXPECT_EQ(pLoaded->isSceneCameraUsed(), !c.playerUsed);
        ASSERT_NE(pLoaded->getActiveCamera(), nullptr);
        if (c.playerUsed)
            EXPECT_NE(pLoaded->getActiveCamera(), pLoaded->getSceneCamera());
        else
            EXPECT_EQ(pLoaded->getActiveCamera(), pLoaded->getSceneCamera());
    }
    EXPECT_TRUE(messages().empty());
}

// A chain of 20,000 entities is written and read back without the depth
// reaching the call stack.
TEST_F(qvEntityNetFileTest, ADeepChainOfEntitiesSavesAndLoadsOnASmallStack)
{
    const unsigned kDepth = 20000;
    qvEntityNet net;
    // Only the top weapon is a master; the 19999 below it are slaves, each attached to the
    // previous one.
    qvEntityNode* pLast = new qvWeaponNode(qvEntityNode::QV_MASTER_NODE);
    net.addEntity(pLast);
    for (unsigned i = 1; i < kDepth; ++i)
    {
        qvEntityNode* pNext = new qvWeaponNode(qvEntityNode::QV_SLAVE_NODE);
        pLast->attach(pNext);
        pLast = pNext;
    }
    pLast->setName("last");
    const std::string file = m_dir.path("deep.script");
    bool saved = false;
    qvEntityNet loaded;
    // The save and the load both run on the small stack, so neither may recurse per level.
    ASSERT_TRUE(runOnSmallStack([&] {
        saved = qvEntityNetSaver().save(net, file);
        qvEntityNetLoader().load(file, loaded);
    }));
    ASSERT_TRUE(saved);
    // Linear in size: indentation stops growing.
    EXPECT_LT(fs::file_size(file), kDepth * 1024u);
    unsigned depth = 0;
    const qvNetworkNode* pNode = loaded.getRoot().firstChild();
    // Counts the steps down the first-child chain until it reaches a leaf, so the step count plus
    // one equals the number of entities.
    for (; pNode && pNode->hasChild(); pNode = pNode->firstChild())
        ++depth;
    EXPECT_EQ(depth + 1, kDepth);
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(static_cast<const qvEntityNode*>(pNode)->getName(), "last");
}
}
