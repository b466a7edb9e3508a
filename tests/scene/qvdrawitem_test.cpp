/*
 * Tests for draw items: their defaults, per-step collision processing, collision paths that follow
 * their parents, ownership of the animator, and bone links between items. qvTestDrawItem reports
 * its destruction through a flag and counts renders as a bone; qvTestAnimator records the item it
 * is bound to and flags its deletion. Each item starts with one reference taken in its
 * constructor, so each test ends with unref, which frees the item once nothing else holds it. The
 * link tests check that linking, relinking and destroying either end never leave a link pointing
 * at an item it no longer joins.
 */
#include "animator/qvanimator.h"
#include "physics/qvcollisiontestobjects.h"
#include "scene/qvbonelinker.h"
#include "scene/qvdrawitem.h"
#include "scene/qvgroup.h"

#include <gtest/gtest.h>

using namespace qvCollisionTest;

namespace
{
// A draw item of the tests' own; with a bone link when asked, as the models
// that carry attachment tags have.
class qvTestDrawItem : public qvDrawItem
{
public:
    // The constructor takes one reference itself, so the creator must unref; only a bone-based
    // item gets a linker, and the tests expect no link unless both ends have one.
    explicit qvTestDrawItem(bool boneBased = false, bool* destroyed = nullptr,
        CollisionType type = BOUNDINGSPHERE, ObjectState state = PASSIVE)
        : qvDrawItem(type, state), m_pDestroyed(destroyed)
    {
        if (boneBased)
            m_pBoneLinker = new qvBoneLinker(this);
        ref();
    }

    void load() override {}
    void doRender(qvRenderAction*) override {}
    // Counted so that a linker's render of its child can be observed.
    void doRenderAsBone(qvRenderAction*) override { ++boneRenders; }
    void updateBoundingBoxSet() override {}

    int boneRenders = 0;

protected:
    // Protected, so the item ends only through unref; the flag shows when that happens.
    ~qvTestDrawItem() override
    {
        if (m_pDestroyed)
            *m_pDestroyed = true;
    }

private:
    bool* m_pDestroyed;
};

class qvTestAnimator : public qvAnimator
{
public:
    explicit qvTestAnimator(bool* deleted) : m_pDeleted(deleted) {}
    ~qvTestAnimator() override { *m_pDeleted = true; }
    void setDrawItem(qvDrawItem* item) override { boundTo = item; }
    void resetAnimation() override {}
    void loadAnimation(const std::string&) override {}

    qvDrawItem* boundTo = nullptr;

private:
    bool* m_pDeleted;
};

// The collision fixture supplies journal() and idText() used by the recording handlers.
class qvDrawItemTest : public qvCollisionFixture
{
};

TEST_F(qvDrawItemTest, Defaults)
{
    qvTestDrawItem* pItem = new qvTestDrawItem;
    EXPECT_EQ(QV_DRAW_ITEM, pItem->getObjectType());
    EXPECT_EQ(0x2051, static_cast<int>(qvDrawItem::getClassType()));
    EXPECT_EQ(BOUNDINGSPHERE, pItem->getDetectionType());
    EXPECT_EQ(PASSIVE, pItem->getDetectionState());
    EXPECT_EQ(nullptr, pItem->getAnimator());
    EXPECT_EQ(nullptr, pItem->getBoneLinker());
    EXPECT_FALSE(pItem->isBoneBased());
    EXPECT_FALSE(pItem->isLinkedAsBone());
    pItem->unref();
}

// Each step logs a pre and a post line per handler, naming the handler, the item and the step
// printed with six decimals.
TEST_F(qvDrawItemTest, AnimateProcessesCollisionsWhileEnabled)
{
    qvTestDrawItem* pItem = new qvTestDrawItem(false, nullptr, BOUNDINGSPHERE, ACTIVE);
    pItem->addCollisionHandler(new qvRecordingHandler("A"));
    const std::string id = idText(pItem);

    pItem->animate(0.25f);
    EXPECT_FLOAT_EQ(0.25f, pItem->getLastTimeStep());
    // No box set yet: the run tests nothing but the post-step still sees it.
    EXPECT_EQ(std::vector<std::string>({"pre A " + id + " 0.250000", "post A " + id + " 0.250000"}), journal());

    journal().clear();
    // A disabled item neither runs its handlers nor records the step, so the last step stays 0.25.
    pItem->setEnable(false);
    pItem->animate(0.5f);
    EXPECT_FLOAT_EQ(0.25f, pItem->getLastTimeStep());
    EXPECT_TRUE(journal().empty());
    pItem->unref();
}

TEST_F(qvDrawItemTest, ValidatingRebuildsCollisionPaths)
{
    qvGroup* pA = new qvGroup;
    qvGroup* pB = new qvGroup;
    pA->ref();
    pB->ref();
    qvTestDrawItem* pItem = new qvTestDrawItem;

    // Each parent adds one collision path; validating the cached data keeps both.
    pA->addChild(pItem);
    EXPECT_EQ(1u, pItem->getCollisionPaths().getNumberOfPaths());
    pB->addChild(pItem);
    EXPECT_EQ(2u, pItem->getCollisionPaths().getNumberOfPaths());
    pItem->validateCachedData();
    EXPECT_EQ(2u, pItem->getCollisionPaths().getNumberOfPaths());
    EXPECT_FALSE(pItem->isCachedDataValid());

    // Leaving one parent drops just its path.
    pA->removeChild(pItem);
    EXPECT_EQ(1u, pItem->getCollisionPaths().getNumberOfPaths());
    pA->unref();
    pB->unref();
    pItem->unref();
}

// Setting an animator binds it to the item; replacing it deletes the old one, unless the same one
// is set again.
TEST_F(qvDrawItemTest, OwnsItsAnimator)
{
    bool firstDeleted = false, secondDeleted = false;
    qvTestDrawItem* pItem = new qvTestDrawItem;
    qvTestAnimator* pFirst = new qvTestAnimator(&firstDeleted);
    pItem->setAnimator(pFirst);
    EXPECT_EQ(pFirst, pItem->getAnimator());
    EXPECT_EQ(pItem, pFirst->boundTo);

    // Setting the animator already held keeps it.
    pItem->setAnimator(pFirst);
    EXPECT_FALSE(firstDeleted);

    qvTestAnimator* pSecond = new qvTestAnimator(&secondDeleted);
    pItem->setAnimator(pSecond);
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(pSecond, pItem->getAnimator());

    // The item's destruction deletes the animator it still holds.
    pItem->unref();
    EXPECT_TRUE(secondDeleted);

    bool thirdDeleted = false;
    pItem = new qvTestDrawItem;
    pItem->setAnimator(new qvTestAnimator(&thirdDeleted));
    // Setting null deletes the current animator and leaves none.
    pItem->setAnimator(nullptr);
    EXPECT_TRUE(thirdDeleted);
    EXPECT_EQ(nullptr, pItem->getAnimator());
    pItem->unref();
}

// Linking needs a linker on both sides; the parent never counts as linked itself.
TEST_F(qvDrawItemTest, LinkAsBone)
{
    struct Case
    {
        const char* name;
        bool parentHasLink;
        bool childHasLink;
        bool linked;
    };
    const Case cases[] = {
        {"both bone based", true, true, true},
        {"parent without link", false, true, false},
        {"child without link", true, false, false},
    };
    for (const Case& c : cases)
    {
        qvTestDrawItem* pParent = new qvTestDrawItem(c.parentHasLink);
        qvTestDrawItem* pChild = new qvTestDrawItem(c.childHasLink);
        pParent->linkAsBone(pChild);
        EXPECT_EQ(c.linked, pChild->isLinkedAsBone()) << c.name;
        EXPECT_FALSE(pParent->isLinkedAsBone()) << c.name;

        // Guarded because an item made without bone support has no linker.
        if (pParent->getBoneLinker() != nullptr)
            pParent->getBoneLinker()->renderLinkedItem(nullptr);
        EXPECT_EQ(c.linked ? 1 : 0, pChild->boneRenders) << c.name;

        pParent->removeBoneLink();
        EXPECT_FALSE(pChild->isLinkedAsBone()) << c.name;
        // A second call runs with no link left.
        pParent->removeBoneLink();
        pParent->unref();
        pChild->unref();
    }
}

TEST_F(qvDrawItemTest, NoLinkToItselfOrInACircle)
{
    qvTestDrawItem* pA = new qvTestDrawItem(true);
    qvTestDrawItem* pB = new qvTestDrawItem(true);
    // An item cannot be its own child.
    pA->linkAsBone(pA);
    EXPECT_FALSE(pA->isLinkedAsBone());
    EXPECT_EQ(nullptr, pA->getBoneLinker()->getChild());

    pA->linkAsBone(pB);
    // With B already A's child, making A B's child would close a circle, so B keeps no child and A
    // stays unlinked.
    pB->linkAsBone(pA);
    EXPECT_TRUE(pB->isLinkedAsBone());
    EXPECT_FALSE(pA->isLinkedAsBone());
    EXPECT_EQ(nullptr, pB->getBoneLinker()->getChild());
    pA->unref();
    pB->unref();
}

// A link moved to a new parent leaves the old one, and a parent given a new
// child lets the old child go: no link keeps pointing where it is not
// linked.
TEST_F(qvDrawItemTest, RelinkingLeavesNoStaleLinks)
{
    qvTestDrawItem* pFirst = new qvTestDrawItem(true);
    qvTestDrawItem* pSecond = new qvTestDrawItem(true);
    qvTestDrawItem* pChild = new qvTestDrawItem(true);
    qvTestDrawItem* pOtherChild = new qvTestDrawItem(true);

    pFirst->linkAsBone(pChild);
    // Moving the child to a second parent clears the first parent's child.
    pSecond->linkAsBone(pChild);
    EXPECT_EQ(nullptr, pFirst->getBoneLinker()->getChild());
    EXPECT_EQ(pSecond->getBoneLinker(), pChild->getBoneLinker()->getParent());

    // Giving the second parent a new child unlinks the old one.
    pSecond->linkAsBone(pOtherChild);
    EXPECT_FALSE(pChild->isLinkedAsBone());
    EXPECT_TRUE(pOtherChild->isLinkedAsBone());

    // Freeing the old child must not reach the second parent's link.
    pChild->unref();
    EXPECT_EQ(pOtherChild->getBoneLinker(), pSecond->getBoneLinker()->getChild());
    pFirst->unref();
    pSecond->unref();
    pOtherChild->unref();
}

TEST_F(qvDrawItemTest, DestroyingAnItemUnlinksIt)
{
    // A destroyed child leaves its parent's link without a child.
    bool childDestroyed = false;
    qvTestDrawItem* pParent = new qvTestDrawItem(true);
    // The flag proves the child is really freed before its parent's link is checked.
    qvTestDrawItem* pChild = new qvTestDrawItem(true, &childDestroyed);
    pParent->linkAsBone(pChild);
    pChild->unref();
    ASSERT_TRUE(childDestroyed);
    EXPECT_EQ(nullptr, pParent->getBoneLinker()->getChild());
    pParent->getBoneLinker()->renderLinkedItem(nullptr); // draws nothing, touches nothing freed

    // A destroyed parent leaves its child unlinked.
    qvTestDrawItem* pMiddle = new qvTestDrawItem(true);
    qvTestDrawItem* pLeaf = new qvTestDrawItem(true);
    pParent->linkAsBone(pMiddle);
    pMiddle->linkAsBone(pLeaf);
    // Freeing the middle item clears both of its links: upward to the parent and downward to the
    // leaf.
    pMiddle->unref();
    EXPECT_EQ(nullptr, pParent->getBoneLinker()->getChild());
    EXPECT_FALSE(pLeaf->isLinkedAsBone());
    pParent->unref();
    pLeaf->unref();
}
}
