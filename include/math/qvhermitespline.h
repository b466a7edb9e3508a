#ifndef QVHERMITESPLINE_H
#define QVHERMITESPLINE_H

#include "math/qvvec3f.h"

#include <vector>

// A cubic Hermite curve through a list of control points that belongs to the
// caller (the tube sweeps its cross-section along one). The spline keeps a
// pointer to the caller's vector and reads it afresh at every call; it owns
// only what it derives from the points: one knot and one unit tangent per
// point, and per segment the lengths by which the tangents at its two ends
// are scaled. Call createHermiteSpline after the points change.
// Segment i runs from point i to point i + 1 over the knots k(i) to k(i + 1);
// derivatives are taken with respect to the segment's local parameter.
class qvHermiteSpline
{
public:
    explicit qvHermiteSpline(std::vector<qvVec3f>* points);
    virtual ~qvHermiteSpline();

    // Rebuilds knots (evenly spaced from 0 to 1 when their number differs
    // from the points'), tangents and scales.
    void createHermiteSpline();

    // The segment of u: the first i with u <= k(i + 1), at most n - 2; 0
    // with fewer than two knots.
    int getKnotsPos(float u) const;
    // The local parameter of u in its segment, 0 to 1 inside it.
    float getSegmentParam(float u) const;

    // The point at u; the first point below the first knot (or with one
    // point), the last beyond the last knot, (0, 0, 0) without points.
    qvVec3f getPoint3D(float u);
    // The unit first derivative at u; (0, 0, 1) without a segment. Outside
    // the knots it answers the first or last tangent.
    qvVec3f getOrientation3D(float u);
    // The first (order 1) or second (order 2) derivative at u; any other
    // order, or a spline without a segment, gives (0, 0, 0).
    qvVec3f getDerivative3D(float u, int order);
    // The length of the first derivative at u.
    float getSpeedAt(float u);

    // The largest second-derivative length over the knots (0 with fewer
    // than two).
    float calcMaxSecondDeriv();
    // The second-derivative length at knot i.
    float getCurvatureAt(int i);
    // The arc length of segment i by Simpson's rule over 19 intervals (the
    // last three by the three-eighths rule): a segment that runs straight
    // ahead measures its length. 0 for an index outside the segments.
    float getSegmentsArcLength(int i);
    // The parameter at which the arc length len is reached inside segment
    // i, whose ends lie at the lengths lenStart and lenEnd; 0 for an index
    // outside the segments.
    float getLengthParam(float len, int i, float lenStart, float lenEnd) const;

    // Tangent i (0 <= i < n); (0, 0, 0) outside.
    qvVec3f getTangens3D(int i) const;
    // Replaces tangent i; the scales are not recomputed. Ignored outside.
    void editTangens3D(int i, qvVec3f t);

    const std::vector<float>& getKnots() const { return m_Knots; }

private:
    qvHermiteSpline(const qvHermiteSpline&) = delete;
    qvHermiteSpline& operator=(const qvHermiteSpline&) = delete;

    // Whether knots, tangents and scales match the points (at least two).
    bool hasSegments() const;
    void clearTangents();
    void calcTangents();
    void calcScaleFactors();
    float calcStartScale(int i);
    float calcEndScale(int i);
    void setSegment(int i);

    std::vector<qvVec3f>* m_pPoints;
    std::vector<qvVec3f> m_Tangents;
    std::vector<float> m_Knots;
    std::vector<float> m_StartScales;
    std::vector<float> m_EndScales;
    // The segment in use: its end points, their difference and tangents.
    qvVec3f m_P0;
    qvVec3f m_P1;
    qvVec3f m_P1P0;
    qvVec3f m_T0;
    qvVec3f m_T1;
};

#endif
