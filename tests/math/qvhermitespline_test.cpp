#include "math/qvhermitespline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
void expectNear(const qvVec3f& actual, const qvVec3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
}

TEST(qvHermiteSplineTest, StraightLineThroughThreePoints)
{
    std::vector<qvVec3f> points = {qvVec3f(0, 0, 0), qvVec3f(1, 0, 0), qvVec3f(2, 0, 0)};
    qvHermiteSpline spline(&points);
    spline.createHermiteSpline();

    ASSERT_EQ(spline.getKnots().size(), 3u);
    EXPECT_FLOAT_EQ(spline.getKnots()[0], 0.0f);
    EXPECT_FLOAT_EQ(spline.getKnots()[1], 0.5f);
    EXPECT_FLOAT_EQ(spline.getKnots()[2], 1.0f);
    for (int i = 0; i < 3; ++i)
        expectNear(spline.getTangens3D(i), qvVec3f(1, 0, 0));
    expectNear(spline.getPoint3D(0.25f), qvVec3f(0.5f, 0, 0));
    EXPECT_NEAR(spline.getSpeedAt(0.25f), 1.0f, 1e-5f);
    expectNear(spline.getOrientation3D(0.7f), qvVec3f(1, 0, 0));
    // Outside the knots: the end points, and the end tangents as directions.
    expectNear(spline.getPoint3D(-1.0f), points.front());
    expectNear(spline.getPoint3D(2.0f), points.back());
    expectNear(spline.getOrientation3D(-1.0f), qvVec3f(1, 0, 0));
    // A knot belongs to the segment before it; past the end, the last.
    EXPECT_EQ(spline.getKnotsPos(0.5f), 0);
    EXPECT_EQ(spline.getKnotsPos(7.0f), 1);
    EXPECT_FLOAT_EQ(spline.getLengthParam(5, 0, 0, 10), 0.25f);
    EXPECT_FLOAT_EQ(spline.getLengthParam(5, 2, 0, 10), 0.0f);
    // Each segment of this line moves at speed 1 in its own parameter.
    EXPECT_NEAR(spline.getSegmentsArcLength(0), 1.0f, 1e-5f);
    EXPECT_NEAR(spline.getSegmentsArcLength(1), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(spline.getSegmentsArcLength(2), 0.0f);
    // A straight line does not bend.
    EXPECT_NEAR(spline.calcMaxSecondDeriv(), 0.0f, 1e-4f);
    expectNear(spline.getDerivative3D(0.3f, 3), qvVec3f(0, 0, 0));
}

// Along a straight segment the speed is a quadratic of the segment's
// parameter, which the rule measures exactly, whatever the segment's
// direction and whether it stands alone or between others.
TEST(qvHermiteSplineTest, StraightSegmentsMeasureTheirLength)
{
    const struct
    {
        const char* what;
        std::vector<qvVec3f> points;
    } kCases[] = {
        {"a unit along x", {qvVec3f(0, 0, 0), qvVec3f(1, 0, 0)}},
        {"ten units along x", {qvVec3f(0, 0, 0), qvVec3f(10, 0, 0)}},
        {"half a unit", {qvVec3f(0, 0, 0), qvVec3f(0, 0.5f, 0)}},
        {"2.5 units, off the origin", {qvVec3f(1, 2, 3), qvVec3f(1, 2, 5.5f)}},
        {"a diagonal of 7", {qvVec3f(0, 0, 0), qvVec3f(2, 3, 6)}},
        {"a hundred units back along y", {qvVec3f(0, 50, 0), qvVec3f(0, -50, 0)}},
        {"four steps of 3 along a diagonal",
         {qvVec3f(0, 0, 0), qvVec3f(1, 2, 2), qvVec3f(2, 4, 4), qvVec3f(3, 6, 6), qvVec3f(4, 8, 8)}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        std::vector<qvVec3f> points = c.points;
        qvHermiteSpline spline(&points);
        spline.createHermiteSpline();
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
        {
            SCOPED_TRACE(i);
            const float length = (points[i + 1] - points[i]).length();
            EXPECT_NEAR(spline.getSegmentsArcLength(int(i)), length, 1e-5f * std::max(1.0f, length));
        }
    }
}

TEST(qvHermiteSplineTest, CurvePassesThroughItsPointsWithSharedTangentLengths)
{
    std::vector<qvVec3f> points = {qvVec3f(0, 0, 0), qvVec3f(1, 2, 0), qvVec3f(3, 2, 1), qvVec3f(4, 0, 1)};
    qvHermiteSpline spline(&points);
    spline.createHermiteSpline();
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        expectNear(spline.getPoint3D(spline.getKnots()[i]), points[i]);
    }
    // At an inner knot the two segments meet with the same first
    // derivative (the same tangent, scaled alike on both sides).
    const float k1 = spline.getKnots()[1];
    expectNear(spline.getDerivative3D(k1, 1), spline.getDerivative3D(k1 + 1e-6f, 1), 1e-3f);
    EXPECT_GT(spline.calcMaxSecondDeriv(), 0.0f);
    // The arc is at least the chord and not much more for this gentle curve.
    const float chord = (points[1] - points[0]).length();
    EXPECT_GE(spline.getSegmentsArcLength(0), chord - 1e-4f);
    EXPECT_LT(spline.getSegmentsArcLength(0), chord * 1.5f);
}

TEST(qvHermiteSplineTest, DegeneratePointLists)
{
    std::vector<qvVec3f> points;
    qvHermiteSpline spline(&points);
    spline.createHermiteSpline();
    expectNear(spline.getPoint3D(0.5f), qvVec3f(0, 0, 0));
    expectNear(spline.getOrientation3D(0.5f), qvVec3f(0, 0, 1));
    EXPECT_EQ(spline.getKnotsPos(0.5f), 0);
    EXPECT_FLOAT_EQ(spline.calcMaxSecondDeriv(), 0.0f);

    // One point answers itself everywhere.
    points.push_back(qvVec3f(3, 4, 5));
    spline.createHermiteSpline();
    expectNear(spline.getPoint3D(0.5f), qvVec3f(3, 4, 5));
    EXPECT_FLOAT_EQ(spline.getSegmentsArcLength(0), 0.0f);

    // An inner point whose neighbours coincide takes the forward difference.
    points = {qvVec3f(0, 0, 0), qvVec3f(0, 3, 0), qvVec3f(0, 0, 0)};
    spline.createHermiteSpline();
    expectNear(spline.getTangens3D(1), qvVec3f(0, -1, 0));

    // Two equal points leave no direction: the arc length is not finite.
    points = {qvVec3f(1, 1, 1), qvVec3f(1, 1, 1)};
    spline.createHermiteSpline();
    EXPECT_FALSE(std::isfinite(spline.getSegmentsArcLength(0)));
}

TEST(qvHermiteSplineTest, EditedTangentChangesTheCurveButNotTheEnds)
{
    std::vector<qvVec3f> points = {qvVec3f(0, 0, 0), qvVec3f(1, 0, 0)};
    qvHermiteSpline spline(&points);
    spline.createHermiteSpline();
    const qvVec3f before = spline.getPoint3D(0.5f);
    spline.editTangens3D(0, qvVec3f(0, 1, 0));
    expectNear(spline.getTangens3D(0), qvVec3f(0, 1, 0));
    EXPECT_GT((spline.getPoint3D(0.5f) - before).length(), 0.1f);
    expectNear(spline.getPoint3D(0.0f), points[0]);
    expectNear(spline.getPoint3D(1.0f), points[1]);
    // Indices outside the tangents change and answer nothing.
    spline.editTangens3D(5, qvVec3f(1, 1, 1));
    expectNear(spline.getTangens3D(-1), qvVec3f(0, 0, 0));
}
