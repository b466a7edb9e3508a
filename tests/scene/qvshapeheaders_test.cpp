// Host code that includes only the custom-shape header reaches everything a
// shape hands out: its render state, its render-property set with the
// properties in it, and its geometry. Nothing else is included on purpose.
#include "scene/qvcustomshape.h"
#include "support/qvtestsupport.h"

namespace
{
// A geometry that counts its draws instead of drawing.
class qvCountingGeometry : public qvGeometry
{
public:
    explicit qvCountingGeometry(bool* destroyed) : m_pDestroyed(destroyed) {}
    void drawGeometry(qvRenderAction*) override { ++draws; }
    int draws = 0;

protected:
    ~qvCountingGeometry() override { *m_pDestroyed = true; }

private:
    bool* m_pDestroyed;
};

// A property that only tells when it dies.
class qvMarkerProperty : public qvRenderProperty
{
public:
    explicit qvMarkerProperty(bool* destroyed) : m_pDestroyed(destroyed) { setObjectType(QV_FOG_RENDER_PROPERTY); }
    void apply(qvRenderAction*) override {}
    void restore(qvRenderAction*) override {}

protected:
    ~qvMarkerProperty() override { *m_pDestroyed = true; }

private:
    bool* m_pDestroyed;
};

class qvShapeHeadersTest : public qvSceneGraphTest
{
};
}

TEST_F(qvShapeHeadersTest, TheShapeHeaderReachesStateSetPropertiesAndGeometry)
{
    bool geometryGone = false, propertyGone = false;
    qvCustomShape* shape = new qvCustomShape(BOUNDINGBOX, ACTIVE);
    shape->ref();
    EXPECT_EQ(BOUNDINGBOX, shape->getDetectionType());
    EXPECT_EQ(ACTIVE, shape->getDetectionState());

    qvRenderPropertySet* set = new qvRenderPropertySet;
    set->addRenderProperty(new qvMarkerProperty(&propertyGone));
    shape->setRenderPropertySet(set);
    qvCountingGeometry* geometry = new qvCountingGeometry(&geometryGone);
    shape->setGeometry(geometry);

    EXPECT_EQ(shape, shape->getRenderState().getRenderNode());
    EXPECT_FALSE(shape->getRenderState().isCompiled());
    EXPECT_EQ(1u, shape->getRenderPropertySet()->getNumberOfRenderPropertys());
    EXPECT_EQ(QV_FOG_RENDER_PROPERTY, shape->getRenderPropertySet()->getRenderProperty(0u)->getObjectType());
    EXPECT_EQ(nullptr, shape->getGeometry()->getVertexContainer());
    shape->drawShape(nullptr);
    EXPECT_EQ(1, geometry->draws);

    // The shape held the last references: set, property and geometry go
    // with it.
    shape->unref();
    EXPECT_TRUE(geometryGone);
    EXPECT_TRUE(propertyGone);
}
