/*
 * Checks qvPositioningProperty: every vector it holds starts as the zero vector, setVelocity
 * clamps each component into [-5, 5] while the other setters store their argument as given,
 * updateDirection stores the normalised move from its first point to its second, and setPosition
 * is dispatched virtually so subclasses can observe moves.
 */
#include "physics/qvpositioningproperty.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(qvPositioningPropertyTest, StartsAtOrigin)
{
    const qvPositioningProperty p;
    const qvVec3f origin;
    EXPECT_EQ(origin, p.getPosition());
    EXPECT_EQ(origin, p.getLastPosition());
    EXPECT_EQ(origin, p.getPivot());
    EXPECT_EQ(origin, p.getVelocity());
    EXPECT_EQ(origin, p.getAcceleration());
    EXPECT_EQ(origin, p.getDirection());
}

TEST(qvPositioningPropertyTest, VelocityIsClampedPerComponent)
{
    struct Case
    {
        qvVec3f given;
        qvVec3f stored;
    };
    // Bounds are inclusive: 7 becomes 5 and -9 becomes -5, values of exactly 5 and -5 stay, 1e6
    // becomes 5, and -4.99 lies inside the range so it is kept.
    const Case cases[] = {
        {qvVec3f(7, -9, 3), qvVec3f(5, -5, 3)},
        {qvVec3f(5, -5, 0), qvVec3f(5, -5, 0)},
        {qvVec3f(-5.5f, 1e6f, -4.99f), qvVec3f(-5, 5, -4.99f)},
    };
    for (const Case& c : cases)
    {
        qvPositioningProperty p;
        p.setVelocity(c.given);
        EXPECT_EQ(c.stored, p.getVelocity());
    }
}

TEST(qvPositioningPropertyTest, OtherSettersStoreUnchanged)
{
    const qvVec3f v(100, -200, 3.5f);
    qvPositioningProperty p;
    p.setAcceleration(v);
    p.setPosition(v * 2.0f);
    p.setLastPosition(v * 3.0f);
    p.setPivot(v * 4.0f);
    p.setDirection(qvVec3f(3, 4, 0));
    EXPECT_EQ(v, p.getAcceleration());
    EXPECT_EQ(v * 2.0f, p.getPosition());
    EXPECT_EQ(v * 3.0f, p.getLastPosition());
    EXPECT_EQ(v * 4.0f, p.getPivot());
    EXPECT_EQ(qvVec3f(3, 4, 0), p.getDirection());

    qvVec3f copy = p.getLastPosition();
    copy.x = -1.0f;
    EXPECT_NE(copy, p.getLastPosition());
    EXPECT_EQ(v * 3.0f, p.getLastPosition());
}

TEST(qvPositioningPropertyTest, UpdateDirectionIsTheUnitMove)
{
    qvPositioningProperty p;
    // The move (3, 4, 0) has length 5, so its unit vector is (0.6, 0.8, 0); the next move, (0, 0,
    // -10), gives (0, 0, -1).
    p.updateDirection(qvVec3f(0, 0, 0), qvVec3f(3, 4, 0));
    EXPECT_EQ(qvVec3f(0.6f, 0.8f, 0), p.getDirection());
    p.updateDirection(qvVec3f(1, 1, 1), qvVec3f(1, 1, -9));
    EXPECT_EQ(qvVec3f(0, 0, -1), p.getDirection());
    // Identical points give a zero-length move; the test requires only that x is non-finite, not
    // any particular value.
    p.updateDirection(qvVec3f(2, 2, 2), qvVec3f(2, 2, 2));
    EXPECT_FALSE(std::isfinite(p.getDirection().x));
}

// Objects whose state follows the position override the virtual setters.
class qvCountingPlacement : public qvPositioningProperty
{
public:
    void setPosition(const qvVec3f& v) override
    {
        // Delegating to the base keeps the stored position; the override only adds the count.
        qvPositioningProperty::setPosition(v);
        ++moves;
    }
    int moves = 0;
};

TEST(qvPositioningPropertyTest, SettersDispatchThroughTheBase)
{
    qvCountingPlacement placement;
    qvPositioningProperty& base = placement;
    base.setPosition(qvVec3f(1, 2, 3));
    EXPECT_EQ(1, placement.moves);
    EXPECT_EQ(qvVec3f(1, 2, 3), base.getPosition());
}
}
