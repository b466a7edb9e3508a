/*
 * Checks qvRenderPropertySet, which keeps render properties in the order they were added and
 * replaces one of the same kind. Most tests add journal properties that write "apply" and
 * "restore" entries with their label into the fixture's journal, so the order of calls can be
 * compared as labels. The set takes the only reference on each added property, so when the set
 * releases one it is destroyed, which the destroyed flags reveal. Further tests cover the owners
 * set, which holds no references, and real blending, fog and material properties applied through
 * the set.
 */
#include "scene/qvblendingrenderproperty.h"
#include "scene/qvfogrenderproperty.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvjournalproperty.h"
#include "support/qvtestsupport.h"

#include "base/qvassert.h"

#include <GL/gl.h>

#include <string>
#include <vector>

namespace
{
// Takes the fixture's reference on the set. TearDown drops it unless a test already did so and
// cleared the pointer.
template <class T>
T* held(T* object)
{
    object->ref();
    return object;
}

class qvRenderPropertySetTest : public qvSceneGraphTest
{
protected:
    // Each test gets a fresh set, held once by the fixture.
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        set = held(new qvRenderPropertySet);
    }
    void TearDown() override
    {
        // Skipped when a test has destroyed the set itself and set the pointer to null.
        if (set)
            set->unref();
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        qvSceneGraphTest::TearDown();
    }

    // A property of the given type, held by the set only.
    qvJournalProperty* add(qvObjectType type, const std::string& label, bool* destroyed = nullptr)
    {
        // The property is created without a reference, and addRenderProperty takes the set's. The
        // set alone then decides when it is destroyed, and destroyed is set at that moment.
        qvJournalProperty* p = new qvJournalProperty(type, label, &journal, destroyed);
        set->addRenderProperty(p);
        return p;
    }

    // Applies the set and returns the order in which the properties ran. Each entry starts with
    // the six characters "apply ", which substr(6) drops, leaving the label. The journal is
    // cleared before and after, so entries from other calls do not mix in.
    std::vector<std::string> labels()
    {
        std::vector<std::string> out;
        journal.clear();
        set->applyProperties(nullptr);
        for (const std::string& entry : journal)
            out.push_back(entry.substr(6));
        journal.clear();
        return out;
    }

    // Null after a test has destroyed the set itself.
    qvRenderPropertySet* set = nullptr;
    // Entries written by the journal properties, of the form "apply <label>" or "restore <label>".
    std::vector<std::string> journal;
};

using Labels = std::vector<std::string>;
}

TEST_F(qvRenderPropertySetTest, NewSetIsEmptyOfItsOwnType)
{
    EXPECT_EQ(QV_RENDER_PROPERTY_SET, set->getObjectType());
    EXPECT_EQ(0x16, qvRenderPropertySet::getClassType());
    EXPECT_EQ(0u, set->getNumberOfRenderPropertys());
    EXPECT_TRUE(set->getOwners().empty());
    // The unsigned 0u selects lookup by position and the enum selects lookup by type; both give
    // null on an empty set.
    EXPECT_EQ(nullptr, set->getRenderProperty(0u));
    EXPECT_EQ(nullptr, set->getRenderProperty(QV_FOG_RENDER_PROPERTY));
}

TEST_F(qvRenderPropertySetTest, FindsByTypeAndPositionAndHoldsOneReferenceEach)
{
    qvJournalProperty* blend = add(QV_BLENDING_RENDER_PROPERTY, "blend");
    qvJournalProperty* fog = add(QV_FOG_RENDER_PROPERTY, "fog");
    // The one reference is the set's, since add kept none for the test.
    EXPECT_EQ(1u, blend->getRefCount());
    EXPECT_EQ(2u, set->getNumberOfRenderPropertys());
    EXPECT_EQ(blend, set->getRenderProperty(QV_BLENDING_RENDER_PROPERTY));
    EXPECT_EQ(fog, set->getRenderProperty(QV_FOG_RENDER_PROPERTY));
    EXPECT_EQ(nullptr, set->getRenderProperty(QV_MATERIAL_RENDER_PROPERTY));
    // Positions follow the order of adding; position 2 is past the end and gives null.
    EXPECT_EQ(blend, set->getRenderProperty(0u));
    EXPECT_EQ(fog, set->getRenderProperty(1u));
    EXPECT_EQ(nullptr, set->getRenderProperty(2u));
}

TEST_F(qvRenderPropertySetTest, APropertyReplacesTheOneOfItsKindAndGoesLast)
{
    bool oldGone = false;
    add(QV_MATERIAL_RENDER_PROPERTY, "old material", &oldGone);
    add(QV_BLENDING_RENDER_PROPERTY, "blend");
    add(QV_FOG_RENDER_PROPERTY, "fog");
    // Adding a second material releases the first, which had no other reference and is destroyed.
    // The new one goes after blend and fog rather than into the old slot.
    qvJournalProperty* mat = add(QV_MATERIAL_RENDER_PROPERTY, "material");
    EXPECT_TRUE(oldGone);
    EXPECT_EQ(3u, set->getNumberOfRenderPropertys());
    EXPECT_EQ(mat, set->getRenderProperty(QV_MATERIAL_RENDER_PROPERTY));
    EXPECT_EQ((Labels{"blend", "fog", "material"}), labels());

    // The property already held stays held, once, and moves to the end.
    qvJournalProperty* blend = static_cast<qvJournalProperty*>(set->getRenderProperty(0u));
    // Re-adding a property the set already holds takes no second reference; it only moves the
    // property from position 0 to the end.
    set->addRenderProperty(blend);
    EXPECT_EQ(1u, blend->getRefCount());
    EXPECT_EQ((Labels{"fog", "material", "blend"}), labels());
}

TEST_F(qvRenderPropertySetTest, TheTextureSlotTakesAnyPropertyOfThatType)
{
    bool aGone = false;
    add(QV_BLENDING_RENDER_PROPERTY, "blend");
    add(QV_TEXTURE_RENDER_PROPERTY, "texture A", &aGone);
    add(QV_FOG_RENDER_PROPERTY, "fog");
    add(QV_MATERIAL_RENDER_PROPERTY, "material");
    EXPECT_EQ(4u, set->getNumberOfRenderPropertys());
    // The texture kind is replaced like the others: the count stays at 4 and B goes last.
    qvJournalProperty* b = add(QV_TEXTURE_RENDER_PROPERTY, "texture B");
    EXPECT_TRUE(aGone);
    EXPECT_EQ(4u, set->getNumberOfRenderPropertys());
    EXPECT_EQ(b, set->getRenderProperty(QV_TEXTURE_RENDER_PROPERTY));
    EXPECT_EQ((Labels{"blend", "fog", "material", "texture B"}), labels());
}

TEST_F(qvRenderPropertySetTest, AFifthKindIsRefusedAndReleased)
{
    add(QV_BLENDING_RENDER_PROPERTY, "blend");
    add(QV_TEXTURE_RENDER_PROPERTY, "texture");
    add(QV_FOG_RENDER_PROPERTY, "fog");
    add(QV_MATERIAL_RENDER_PROPERTY, "material");
    // The failure count is read before adding, so the +1 below shows that exactly one assertion
    // failed.
    const unsigned failures = qvAssert::failureCount();
    bool gone = false;
    // With blending, texture, fog and material present, a CGFX property is refused. The set
    // releases it, and because that was the only reference, the property is destroyed.
    add(QV_CGFX_RENDER_PROPERTY, "effect", &gone);
    EXPECT_EQ(failures + 1, qvAssert::failureCount());
    EXPECT_TRUE(gone);
    EXPECT_EQ(4u, set->getNumberOfRenderPropertys());
    EXPECT_EQ(nullptr, set->getRenderProperty(QV_CGFX_RENDER_PROPERTY));

    // A null property is ignored and changes nothing.
    set->addRenderProperty(nullptr);
    EXPECT_EQ(4u, set->getNumberOfRenderPropertys());
}

TEST_F(qvRenderPropertySetTest, RemovingByTypeOrPositionReleasesAndMovesTheRestDown)
{
    bool fogGone = false, blendGone = false;
    add(QV_BLENDING_RENDER_PROPERTY, "blend", &blendGone);
    add(QV_FOG_RENDER_PROPERTY, "fog", &fogGone);
    add(QV_MATERIAL_RENDER_PROPERTY, "material");

    // Positions 4 and 3 are past the end of three entries, and no texture is present, so all three
    // removals do nothing.
    set->removeRenderProperty(4u);
    set->removeRenderProperty(3u);
    set->removeRenderProperty(QV_TEXTURE_RENDER_PROPERTY);
    EXPECT_EQ(3u, set->getNumberOfRenderPropertys());
    EXPECT_EQ(nullptr, set->getRenderProperty(4u));

    // Removing fog releases and destroys it, and material moves down from position 2 to 1.
    set->removeRenderProperty(QV_FOG_RENDER_PROPERTY);
    EXPECT_TRUE(fogGone);
    EXPECT_EQ((Labels{"blend", "material"}), labels());
    // Removing a kind that is no longer present does nothing.
    set->removeRenderProperty(QV_FOG_RENDER_PROPERTY);
    EXPECT_EQ(2u, set->getNumberOfRenderPropertys());

    // Position 0 now holds blend.
    set->removeRenderProperty(0u);
    EXPECT_TRUE(blendGone);
    EXPECT_EQ((Labels{"material"}), labels());
}

TEST_F(qvRenderPropertySetTest, ApplyAndRestoreRunInPositionOrder)
{
    add(QV_BLENDING_RENDER_PROPERTY, "blend");
    add(QV_FOG_RENDER_PROPERTY, "fog");
    // Restore runs in the same position order as apply, not reversed, so blend is restored before
    // fog.
    set->applyProperties(nullptr);
    set->restoreProperties(nullptr);
    EXPECT_EQ((Labels{"apply blend", "apply fog", "restore blend", "restore fog"}), journal);
}

TEST_F(qvRenderPropertySetTest, RealPropertiesSetAndClearTheirState)
{
    qvBlendingRenderProperty* blend = new qvBlendingRenderProperty;
    blend->setSourceFactor(GL_ONE);
    blend->setDestinationFactor(GL_ONE);
    qvMaterialRenderProperty* mat = new qvMaterialRenderProperty;
    mat->setDiffuseIntensity(0.25f, 0.5f, 0.75f, 1);
    // These properties are created without a reference and handed to the set, which destroys them
    // when TearDown releases it.
    set->addRenderProperty(blend);
    set->addRenderProperty(new qvFogRenderProperty);
    set->addRenderProperty(mat);

    set->applyProperties(nullptr);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    float diffuse[4] = {};
    // The back face carries the diffuse colour too, so the material is applied to both faces.
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
    EXPECT_EQ(0.75f, diffuse[2]);

    set->restoreProperties(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    // After restore the front diffuse is unchanged: restore turns blending and fog off but leaves
    // the material.
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_EQ(0.75f, diffuse[2]);
}

TEST_F(qvRenderPropertySetTest, OwnersAreASetWithoutReferences)
{
    // These addresses serve only as distinct keys in the owners set.
    qvShape* a = reinterpret_cast<qvShape*>(0x1000);
    qvShape* b = reinterpret_cast<qvShape*>(0x2000);
    set->removeOwner(a);
    EXPECT_TRUE(set->getOwners().empty());
    // Adding a twice keeps one entry. Removing an owner that is absent, before any were added or a
    // second time, does nothing.
    set->addOwner(a);
    set->addOwner(a);
    set->addOwner(b);
    EXPECT_EQ(2u, set->getOwners().size());
    set->removeOwner(b);
    set->removeOwner(b);
    EXPECT_EQ(1u, set->getOwners().size());
    EXPECT_EQ(1u, set->getOwners().count(a));
    // Owners add no reference to the set; its count is still the fixture's one.
    EXPECT_EQ(1u, set->getRefCount());
}

TEST_F(qvRenderPropertySetTest, DestroyingTheSetReleasesItsProperties)
{
    bool blendGone = false, fogGone = false;
    add(QV_BLENDING_RENDER_PROPERTY, "blend", &blendGone);
    qvJournalProperty* fog = add(QV_FOG_RENDER_PROPERTY, "fog", &fogGone);
    // The test's extra reference on fog keeps it alive after the set is gone.
    fog->ref();
    set->unref();
    // Cleared so that TearDown does not release the set a second time.
    set = nullptr;
    EXPECT_TRUE(blendGone);
    EXPECT_FALSE(fogGone);
    EXPECT_EQ(1u, fog->getRefCount());
    fog->unref();
    EXPECT_TRUE(fogGone);
}
