/*
 * Tests collision properties and the shared qvCollisionObjectManager singleton: registration in
 * the passive and active lists, collision ids, the order of one processCollision run, handler
 * ownership and the algorithm objects the factory makes. Each fixture test runs with the factory's
 * creators swapped for the recording ones. Pair tests and handlers then write into the shared
 * journal, and the expected traces compare against it. The manager's lists outlive every test, so
 * counts are taken relative to what the lists held on entry. TearDown puts back the sphere creator
 * and re-enables the manager.
 */
#include "physics/qvcollisiontestobjects.h"

#include <loki/Singleton.h>

#include <memory>
#include <typeinfo>

using namespace qvCollisionTest;

namespace
{
// Matches the element type of journal(), so EXPECT_EQ compares a whole trace at once, order
// included.
typedef std::vector<std::string> Journal;

// Adds nothing; SetUp and TearDown come from qvCollisionFixture, which installs the recording
// creators and clears the journal.
class qvCollisionPropertyTest : public qvCollisionFixture
{
};

TEST_F(qvCollisionPropertyTest, DefaultsAndRegistration)
{
    const qvCollisionObjectManager& manager = qvCollisionObjectManager::instance();
    // The one manager is the Loki singleton holder's.
    EXPECT_EQ(&manager, &Loki::SingletonHolder<qvCollisionObjectManager>::Instance());
    // Other objects may still be registered, so only the change in each list's size is checked.
    const unsigned passiveBefore = manager.getPassiveObjects().getNumberOfElements();
    const unsigned activeBefore = manager.getActiveObjects().getNumberOfElements();
    {
        // Construction alone registers the property: it lands at the end of the passive list with
        // sphere detection, enabled.
        qvCollisionProperty property;
        EXPECT_EQ(BOUNDINGSPHERE, property.getDetectionType());
        EXPECT_EQ(PASSIVE, property.getDetectionState());
        EXPECT_TRUE(property.isDetectionEnable());
        EXPECT_EQ(nullptr, property.getBoundingBoxSet());
        EXPECT_EQ(qvVec3f(0, 0, 0), property.getEnvironmentForces());
        EXPECT_EQ(qvVec3f(0, 0, 0), property.getPosition());
        EXPECT_TRUE(property.getCollisionPaths().endOfPaths());
        EXPECT_EQ(0u, property.getCollisionHandlers().getNumberOfElements());
        // The factory is asked for an algorithm object at construction; under the fixture that is
        // a recording one.
        ASSERT_NE(nullptr, property.getCollisionData());
        EXPECT_EQ(passiveBefore + 1, manager.getPassiveObjects().getNumberOfElements());
        EXPECT_EQ(&property, manager.getPassiveObjects().getLast());

        // Changing the state moves the entry: out of the passive list, onto the end of the active
        // list.
        property.setDetectionState(ACTIVE);
        EXPECT_EQ(passiveBefore, manager.getPassiveObjects().getNumberOfElements());
        EXPECT_EQ(&property, manager.getActiveObjects().getLast());
    }
    // A destroyed property stays in no list.
    EXPECT_EQ(passiveBefore, manager.getPassiveObjects().getNumberOfElements());
    EXPECT_EQ(activeBefore, manager.getActiveObjects().getNumberOfElements());
}

TEST_F(qvCollisionPropertyTest, IdsFollowEachOther)
{
    // Ids come from one counter: the three in declaration order get n, n + 1 and n + 2, and n is
    // never 0.
    qvCollisionProperty a, b, c;
    EXPECT_GE(a.getCollisionId(), 1u);
    EXPECT_EQ(a.getCollisionId() + 1, b.getCollisionId());
    EXPECT_EQ(b.getCollisionId() + 1, c.getCollisionId());
}

// Pre-steps, then the passive objects and the other active ones in
// registration order (disabled ones skipped, never itself), then post-steps
// that see the run's accumulated states.
TEST_F(qvCollisionPropertyTest, RunOrder)
{
    // Registration order is passive1, passive2, passiveOff, activeOther, then self; the pair tests
    // follow this order.
    qvTestCollisionObject passive1(PASSIVE), passive2(PASSIVE), passiveOff(PASSIVE), activeOther(ACTIVE);
    qvTestCollisionObject self(ACTIVE);
    for (qvTestCollisionObject* p : {&passive1, &passive2, &passiveOff, &activeOther, &self})
        p->withBox(qvTestCollisionObject::UNIT_BOX);
    // A disabled object is skipped as the other side of a pair, so passiveOff appears in no "test"
    // entry.
    passiveOff.setEnableDetection(false);
    // Handlers run in the order added, A before B, for both pre- and post-steps.
    self.addCollisionHandler(new qvRecordingHandler("A"));
    self.addCollisionHandler(new qvOtherHandler("B"));
    const std::string s = idText(&self);

    // The recording algorithm sets collidedX on its first pair. Every later pair then shows "
    // blocked", and so one states object is shared by all pairs of a run, and the post-steps see
    // it as " x".
    self.processCollision(0.5f);
    const Journal expected = {
        "pre A " + s + " 0.500000",
        "pre B " + s + " 0.500000",
        "test " + s + " " + idText(&passive1),
        "test " + s + " " + idText(&passive2) + " blocked",
        "test " + s + " " + idText(&activeOther) + " blocked",
        "post A " + s + " 0.500000 x",
        "post B " + s + " 0.500000 x",
    };
    EXPECT_EQ(expected, journal());

    // The states start cleared on every run.
    journal().clear();
    // Entry 2, the first pair, has no " blocked" again, so collidedX was reset before the run.
    // Entry 5 is post A with the new dt, 0.25.
    self.processCollision(0.25f);
    ASSERT_EQ(7u, journal().size());
    EXPECT_EQ("test " + s + " " + idText(&passive1), journal()[2]);
    EXPECT_EQ("post A " + s + " 0.250000 x", journal()[5]);
}

TEST_F(qvCollisionPropertyTest, ChangedRoleIsTestedAfterEarlierPassives)
{
    // All three passives precede self, so they are tested first, second and third.
    qvTestCollisionObject first(PASSIVE), moved(PASSIVE), last(PASSIVE), self(ACTIVE);
    for (qvTestCollisionObject* p : {&first, &moved, &last, &self})
        p->withBox(qvTestCollisionObject::UNIT_BOX);
    const std::string s = "test " + idText(&self) + " ";

    self.processCollision(0.1f);
    EXPECT_EQ(Journal({s + idText(&first), s + idText(&moved) + " blocked", s + idText(&last) + " blocked"}),
        journal());

    // Back to passive through active: re-registered at the end of the list.
    journal().clear();
    // Going to ACTIVE removes moved from the passive list. Going back appends it at the end, so
    // the pairs become first, last, moved.
    moved.setDetectionState(ACTIVE);
    moved.setDetectionState(PASSIVE);
    self.processCollision(0.1f);
    EXPECT_EQ(Journal({s + idText(&first), s + idText(&last) + " blocked", s + idText(&moved) + " blocked"}),
        journal());
    EXPECT_EQ(&moved, qvCollisionObjectManager::instance().getPassiveObjects().getLast());
}

// A passive object's processCollision runs no handler, not even its pre-step, and tests no pair.
TEST_F(qvCollisionPropertyTest, PassiveObjectDoesNothing)
{
    qvTestCollisionObject other(PASSIVE), self(PASSIVE);
    other.withBox(qvTestCollisionObject::UNIT_BOX);
    self.withBox(qvTestCollisionObject::UNIT_BOX);
    self.addCollisionHandler(new qvRecordingHandler("A"));
    self.processCollision(0.1f);
    EXPECT_TRUE(journal().empty());
}

// With collisions switched off, globally or for the object, the pre-steps
// still run every frame; no test and no post-step does.
TEST_F(qvCollisionPropertyTest, SwitchedOffRunsOnlyPreSteps)
{
    // The three combinations with at least one switch off; the all-on case is covered by RunOrder.
    struct Case
    {
        bool managerEnabled;
        bool selfEnabled;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}, Case{false, false}})
    {
        journal().clear();
        qvTestCollisionObject other(PASSIVE), self(ACTIVE);
        other.withBox(qvTestCollisionObject::UNIT_BOX);
        self.withBox(qvTestCollisionObject::UNIT_BOX);
        self.addCollisionHandler(new qvRecordingHandler("A"));
        qvCollisionObjectManager::instance().setEnable(c.managerEnabled);
        self.setEnableDetection(c.selfEnabled);
        // Two runs show the pre-step repeats each frame while nothing else runs.
        self.processCollision(0.1f);
        self.processCollision(0.1f);
        const Journal expected(2, "pre A " + idText(&self) + " 0.100000");
        EXPECT_EQ(expected, journal()) << c.managerEnabled << c.selfEnabled;
        // Restored inside the loop so the next case starts from an enabled manager, not only at
        // TearDown.
        qvCollisionObjectManager::instance().setEnable(true);
    }
}

// The sphere algorithm, the one the factory makes, tests no pair in which an
// object has no box set, and no sphere or box pair while a box is empty (its
// radius infinite would reach everything).
TEST_F(qvCollisionPropertyTest, ObjectsWithoutAFiniteBoxAreNotTested)
{
    // canTest is static on qvSphereCollision, so the recording creators do not affect these cases.
    typedef qvTestCollisionObject T;
    struct Case
    {
        T::BoxKind self;
        T::BoxKind other;
        CollisionType otherType;
        bool tested;
    };
    // Examples: UNIT_BOX with NO_SET fails either way round. EMPTY_BOX against a sphere or box
    // fails either way round. An EMPTY_BOX self against a TERRAINCOLLISIONSET other with a unit
    // box passes.
    const Case cases[] = {
        {T::UNIT_BOX, T::UNIT_BOX, BOUNDINGSPHERE, true},
        {T::UNIT_BOX, T::UNIT_BOX, BOUNDINGBOX, true},
        {T::UNIT_BOX, T::NO_SET, BOUNDINGSPHERE, false},
        {T::NO_SET, T::UNIT_BOX, BOUNDINGSPHERE, false},
        {T::UNIT_BOX, T::EMPTY_BOX, BOUNDINGSPHERE, false},
        {T::EMPTY_BOX, T::UNIT_BOX, BOUNDINGSPHERE, false},
        {T::UNIT_BOX, T::EMPTY_BOX, BOUNDINGBOX, false},
        {T::EMPTY_BOX, T::UNIT_BOX, BOUNDINGBOX, false},
        {T::EMPTY_BOX, T::UNIT_BOX, TERRAINCOLLISIONSET, true},
        {T::NO_SET, T::UNIT_BOX, TERRAINCOLLISIONSET, false},
        {T::UNIT_BOX, T::NO_SET, TERRAINCOLLISIONSET, false},
        {T::UNIT_BOX, T::NO_SET, BOUNDINGFACESET, false},
    };
    for (const Case& c : cases)
    {
        // The other's type is set at construction; self stays BOUNDINGSPHERE.
        T other(PASSIVE, c.otherType), self(ACTIVE);
        other.withBox(c.other);
        self.withBox(c.self);
        EXPECT_EQ(c.tested, qvSphereCollision::canTest(&self, &other))
            << "self " << c.self << " other " << c.other << " type " << c.otherType;
    }
    qvTestCollisionObject unit(PASSIVE);
    unit.withBox(qvTestCollisionObject::UNIT_BOX);
    // A null object on either side is refused rather than dereferenced.
    EXPECT_FALSE(qvSphereCollision::canTest(nullptr, &unit));
    EXPECT_FALSE(qvSphereCollision::canTest(&unit, nullptr));
}

// The run hands every enabled pair to the running object's algorithm,
// whether or not the objects have built box sets: what a pair needs is the
// algorithm's business.
TEST_F(qvCollisionPropertyTest, RunHandsEveryPairToTheAlgorithm)
{
    // Plain properties with no box set built (getBoundingBoxSet is null by default) still reach
    // the recording algorithm for every pair.
    qvCollisionProperty passive1, passive2(BOUNDINGBOX, PASSIVE), active(BOUNDINGSPHERE, ACTIVE);
    qvCollisionProperty self(BOUNDINGSPHERE, ACTIVE);
    const std::string s = "test " + idText(&self) + " ";
    self.processCollision(0.1f);
    EXPECT_EQ(Journal({s + idText(&passive1), s + idText(&passive2) + " blocked", s + idText(&active) + " blocked"}),
        journal());
}

// Unregistering takes out the first entry equal to the property, so that the
// order of what stays is kept; null is ignored either way.
TEST_F(qvCollisionPropertyTest, UnregisterTakesTheFirstEntry)
{
    qvCollisionObjectManager& manager = qvCollisionObjectManager::instance();
    const qvDCList<qvCollisionProperty*>& passive = manager.getPassiveObjects();
    const unsigned before = passive.getNumberOfElements();
    qvCollisionProperty a, b, c;
    // Registering an object again adds a second entry, while null adds none: three constructors
    // plus one gives before + 4.
    manager.registerObject(&a); // a twice: ... a b c a
    manager.registerObject(nullptr);
    ASSERT_EQ(before + 4, passive.getNumberOfElements());

    // Only the first entry of a is removed; the later one stays after b and c.
    manager.unregisterObject(&a);
    manager.unregisterObject(nullptr);
    std::vector<qvCollisionProperty*> order;
    // Walks the list from its head through each node's next pointer.
    for (const qvDCListNode<qvCollisionProperty*>* pNode = passive.getHead(); pNode; pNode = pNode->getNext())
        order.push_back(pNode->m_Value);
    ASSERT_EQ(before + 3, order.size());
    EXPECT_EQ(std::vector<qvCollisionProperty*>({&b, &c, &a}),
        std::vector<qvCollisionProperty*>(order.end() - 3, order.end()));
    manager.unregisterObject(&a); // the destructor takes out none then
}

TEST_F(qvCollisionPropertyTest, HandlersOnePerClass)
{
    // Each flag is set by the handler's destructor and shows whether the property freed it.
    bool firstDeleted = false, otherDeleted = false, secondDeleted = false, removedDeleted = false;
    {
        qvCollisionProperty property;
        qvRecordingHandler* pFirst = new qvRecordingHandler("1", &firstDeleted);
        qvOtherHandler* pOther = new qvOtherHandler("other", &otherDeleted);
        property.addCollisionHandler(pFirst);
        property.addCollisionHandler(pOther);

        // The handler already held changes nothing (and is not freed).
        property.addCollisionHandler(pFirst);
        EXPECT_FALSE(firstDeleted);
        EXPECT_EQ(2u, property.getCollisionHandlers().getNumberOfElements());

        // Same class: the old one goes, the new one takes its place.
        qvRecordingHandler* pSecond = new qvRecordingHandler("2", &secondDeleted);
        // A different object of the same exact class replaces the old one in its slot, first in
        // the list, and the old one is deleted.
        property.addCollisionHandler(pSecond);
        EXPECT_TRUE(firstDeleted);
        ASSERT_EQ(2u, property.getCollisionHandlers().getNumberOfElements());
        EXPECT_EQ(pSecond, property.getCollisionHandlers().getFirst());
        EXPECT_EQ(pOther, property.getCollisionHandlers().getLast());

        // Exact class, not a base class.
        EXPECT_EQ(pSecond, property.getCollisionHandler(typeid(qvRecordingHandler)));
        EXPECT_EQ(pOther, property.getCollisionHandler(typeid(qvOtherHandler)));
        EXPECT_EQ(nullptr, property.getCollisionHandler(typeid(qvCollisionHandler)));

        // Removal matches the exact class as well, so the base class id removes nothing.
        property.removeCollisionHandler(typeid(qvCollisionHandler));
        EXPECT_EQ(2u, property.getCollisionHandlers().getNumberOfElements());
        property.removeCollisionHandler(typeid(qvOtherHandler));
        EXPECT_TRUE(otherDeleted);
        EXPECT_EQ(nullptr, property.getCollisionHandler(typeid(qvOtherHandler)));
        EXPECT_EQ(1u, property.getCollisionHandlers().getNumberOfElements());

        // A null handler is ignored and the count stays at 1.
        property.addCollisionHandler(nullptr);
        EXPECT_EQ(1u, property.getCollisionHandlers().getNumberOfElements());
        // Never removed, so only the property's destructor can delete it.
        property.addCollisionHandler(new qvOtherHandler("removed later", &removedDeleted));
    }
    // The property deletes the handlers it holds.
    EXPECT_TRUE(secondDeleted);
    EXPECT_TRUE(removedDeleted);
}

TEST_F(qvCollisionPropertyTest, NewAlgorithmObjectIsMadeBeforeTheOldGoes)
{
    // One recording object exists, made by the fixture's creator at construction.
    qvTestCollisionObject property(PASSIVE, BOUNDINGSPHERE);
    const qvCollisionBase* pOld = property.getCollisionData();
    ASSERT_EQ(1, qvRecordingCollision::live());

    // liveAtLastCreation is 1, so the old object still existed when the new one was made. live is
    // 1 afterwards, so the old one was then deleted.
    property.setDetectionType(BOUNDINGBOX);
    EXPECT_EQ(1, qvRecordingCollision::liveAtLastCreation());
    EXPECT_EQ(1, qvRecordingCollision::live());
    EXPECT_EQ(BOUNDINGBOX, property.getDetectionType());
    EXPECT_NE(pOld, property.getCollisionData());

    // A type the factory does not know leaves type and object as they were.
    const qvCollisionBase* pCurrent = property.getCollisionData();
    try
    {
        // 7 is outside the types registered with the factory, so creation throws before anything
        // is replaced.
        property.setDetectionType(static_cast<CollisionType>(7));
        ADD_FAILURE() << "an unknown type was accepted";
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ("Unknown Type", e.what());
    }
    EXPECT_EQ(BOUNDINGBOX, property.getDetectionType());
    EXPECT_EQ(pCurrent, property.getCollisionData());
    EXPECT_EQ(1, qvRecordingCollision::live());
}

TEST_F(qvCollisionPropertyTest, UnknownTypeAtConstructionLeavesNoRegistration)
{
    const qvCollisionObjectManager& manager = qvCollisionObjectManager::instance();
    const unsigned active = manager.getActiveObjects().getNumberOfElements();
    // The throw leaves the active list as it was, so no registration stays behind.
    EXPECT_THROW(qvCollisionProperty(static_cast<CollisionType>(4), ACTIVE), qvCollisionFactory::UnknownType);
    EXPECT_EQ(active, manager.getActiveObjects().getNumberOfElements());
}

TEST_F(qvCollisionPropertyTest, UpdateNeededBeyondAThousandth)
{
    struct Case
    {
        qvVec3f offset;
        bool needed;
    };
    // An offset of 0.0005 on every axis, either sign, needs no update; 0.002 on any single axis
    // does.
    const Case cases[] = {
        {qvVec3f(0.0005f, 0.0005f, 0.0005f), false},
        {qvVec3f(-0.0005f, -0.0005f, -0.0005f), false},
        {qvVec3f(0.002f, 0, 0), true},
        {qvVec3f(0, -0.002f, 0), true},
        {qvVec3f(0, 0, 0.002f), true},
    };
    qvCollisionProperty property;
    for (const Case& c : cases)
    {
        // Reset on each case, so each offset is measured from the same position.
        property.setPosition(qvVec3f(10, 20, 30));
        property.setLastPosition(qvVec3f(10, 20, 30) + c.offset);
        EXPECT_EQ(c.needed, property.isUpdateNeeded()) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
    }
}

// The factory the system ships, without the tests' creators.
TEST(qvCollisionFactory, EveryTypeGetsTheSphereAlgorithm)
{
    EXPECT_EQ("QV_ABSTRACT_COLLISION", qvCollisionBase::getClassType());
    qvCollisionFactory factory;
    // All four detection types yield the sphere algorithm, with no axis blocked at creation.
    for (CollisionType type : {BOUNDINGSPHERE, BOUNDINGBOX, BOUNDINGFACESET, TERRAINCOLLISIONSET})
    {
        std::unique_ptr<qvCollisionBase> pObject(factory.CreateObject(type));
        ASSERT_NE(nullptr, pObject);
        EXPECT_EQ("QV_SPHERE_COLLISION", pObject->getType());
        EXPECT_FALSE(pObject->blockedX || pObject->blockedY || pObject->blockedZ);
    }
    EXPECT_THROW(factory.CreateObject(static_cast<CollisionType>(4)), qvCollisionFactory::UnknownType);

    // Outside the fixture the manager's factory holds the sphere creator, which the fixture's
    // TearDown always puts back.
    qvCollisionProperty property(TERRAINCOLLISIONSET, PASSIVE);
    EXPECT_EQ(qvSphereCollision::getClassType(), property.getCollisionData()->getType());
}
}
