#include "math/qvhermitespline.h"

#include <algorithm>
#include <cmath>
#include <limits>

qvHermiteSpline::qvHermiteSpline(std::vector<qvVec3f>* points) : m_pPoints(points)
{
}

qvHermiteSpline::~qvHermiteSpline()
{
}

void qvHermiteSpline::createHermiteSpline()
{
    clearTangents();
    const std::size_t n = m_pPoints ? m_pPoints->size() : 0;
    if (m_Knots.size() != n)
    {
        m_Knots.resize(n);
        // One point has no interval to spread over: its knot is not finite.
        for (std::size_t i = 0; i < n; ++i)
            m_Knots[i] = n > 1 ? float(i) / float(n - 1) : std::numeric_limits<float>::quiet_NaN();
    }
    if (n > 1)
    {
        calcTangents();
        calcScaleFactors();
    }
}

bool qvHermiteSpline::hasSegments() const
{
    const std::size_t n = m_pPoints ? m_pPoints->size() : 0;
    return n > 1 && m_Knots.size() == n && m_Tangents.size() == n && m_StartScales.size() == n - 1
        && m_EndScales.size() == n - 1;
}

void qvHermiteSpline::clearTangents()
{
    m_Tangents.clear();
    m_StartScales.clear();
    m_EndScales.clear();
}

void qvHermiteSpline::calcTangents()
{
    const std::vector<qvVec3f>& P = *m_pPoints;
    const std::size_t n = P.size();
    m_Tangents.resize(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        qvVec3f d;
        if (i == 0)
            d = P[1] - P[0];
        else if (i == n - 1)
            d = P[n - 1] - P[n - 2];
        else
            d = P[i + 1] - P[i - 1];
        if (d.length() == 0.0f)
            d = i + 1 < n ? P[i + 1] - P[i] : P[n - 1] - P[n - 2];
        // A difference that stays zero gives a tangent that is not finite;
        // the tube refuses such a spline by its arc length.
        m_Tangents[i] = d / d.length();
    }
}

void qvHermiteSpline::setSegment(int i)
{
    const std::vector<qvVec3f>& P = *m_pPoints;
    m_P0 = P[i];
    m_P1 = P[i + 1];
    m_P1P0 = m_P1 - m_P0;
    m_T0 = m_Tangents[i];
    m_T1 = m_Tangents[i + 1];
}

float qvHermiteSpline::calcStartScale(int i)
{
    setSegment(i);
    const qvVec3f d = m_P1 - m_P0;
    const float c = m_T0 % m_T1;
    return std::fabs((6.0f * (d % m_T0) - 3.0f * c * (d % m_T1)) / (4.0f - c * c));
}

float qvHermiteSpline::calcEndScale(int i)
{
    setSegment(i);
    const qvVec3f d = m_P1 - m_P0;
    const float c = m_T0 % m_T1;
    return std::fabs((6.0f * (d % m_T1) - 3.0f * c * (d % m_T0)) / (4.0f - c * c));
}

void qvHermiteSpline::calcScaleFactors()
{
    const int n = static_cast<int>(m_pPoints->size());
    m_StartScales.assign(1, 1.0f);
    m_EndScales.assign(1, 1.0f);
    m_StartScales.reserve(n - 1);
    m_EndScales.reserve(n - 1);
    // The two segments that meet at an inner point share its tangent length.
    for (int i = 1; i <= n - 2; ++i)
    {
        const float m = (calcStartScale(i) + calcEndScale(i - 1)) / 2.0f;
        m_StartScales.push_back(m);
        m_EndScales.insert(m_EndScales.begin() + (i - 1), m);
    }
}

int qvHermiteSpline::getKnotsPos(float u) const
{
    const int n = static_cast<int>(m_Knots.size());
    if (n < 2)
        return 0;
    // The knots ascend: the first knot from k(1) on that is not below u
    // ends the segment (a search, as the tube asks for every ring and
    // every sample of its arc lengths).
    const auto first = m_Knots.begin() + 1;
    const auto end = m_Knots.end();
    const auto it = std::lower_bound(first, end, u);
    if (std::isnan(u) || it == end)
        return n - 2;
    return static_cast<int>(it - first);
}

float qvHermiteSpline::getSegmentParam(float u) const
{
    if (m_Knots.size() < 2)
        return 0.0f;
    const int i = getKnotsPos(u);
    return (u - m_Knots[i]) / (m_Knots[i + 1] - m_Knots[i]);
}

qvVec3f qvHermiteSpline::getPoint3D(float u)
{
    if (!m_pPoints || m_pPoints->empty())
        return qvVec3f(0.0f, 0.0f, 0.0f);
    const std::vector<qvVec3f>& P = *m_pPoints;
    if (m_Knots.size() == P.size() && u > m_Knots.back())
        return P.back();
    if (P.size() == 1 || !hasSegments() || u < m_Knots.front())
        return P.front();

    const int i = getKnotsPos(u);
    const float s = getSegmentParam(u);
    setSegment(i);
    const float s0 = m_StartScales[i];
    const float s1 = m_EndScales[i];
    const float h00 = (1.0f - s) * (1.0f - s) * (1.0f + 2.0f * s);
    const float h10 = s * (1.0f - s) * (1.0f - s);
    const float h01 = s * s * (3.0f - 2.0f * s);
    const float h11 = -s * s * (1.0f - s);
    return m_P0 * h00 + m_T0 * (h10 * s0) + m_P1 * h01 + m_T1 * (h11 * s1);
}

qvVec3f qvHermiteSpline::getDerivative3D(float u, int order)
{
    if ((order != 1 && order != 2) || !hasSegments())
        return qvVec3f(0.0f, 0.0f, 0.0f);
    const int i = getKnotsPos(u);
    const float s = getSegmentParam(u);
    setSegment(i);
    const qvVec3f a = m_T0 * m_StartScales[i];
    const qvVec3f b = m_T1 * m_EndScales[i];
    if (order == 1)
        return m_P0 * (6.0f * s * (s - 1.0f)) + a * (3.0f * s * s - 4.0f * s + 1.0f) + b * (3.0f * s * s - 2.0f * s)
            + m_P1 * (6.0f * s * (1.0f - s));
    return m_P0 * (12.0f * s - 6.0f) + a * (6.0f * s - 4.0f) + b * (6.0f * s - 2.0f) + m_P1 * (-12.0f * s + 6.0f);
}

qvVec3f qvHermiteSpline::getOrientation3D(float u)
{
    if (!hasSegments())
        return qvVec3f(0.0f, 0.0f, 1.0f);
    if (u < m_Knots.front())
        return m_Tangents.front();
    if (u > m_Knots.back())
        return m_Tangents.back();
    qvVec3f d = getDerivative3D(u, 1);
    return d.normalize();
}

float qvHermiteSpline::getSpeedAt(float u)
{
    return getDerivative3D(u, 1).length();
}

float qvHermiteSpline::getCurvatureAt(int i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_Knots.size())
        return 0.0f;
    return getDerivative3D(m_Knots[i], 2).length();
}

float qvHermiteSpline::calcMaxSecondDeriv()
{
    const int n = static_cast<int>(m_Knots.size());
    float result = 0.0f;
    for (int i = 0; i + 1 < n; ++i)
    {
        const float a = getCurvatureAt(i);
        const float b = getCurvatureAt(i + 1);
        const float larger = a > b ? a : b;
        if (larger > result)
            result = larger;
    }
    return result;
}

float qvHermiteSpline::getSegmentsArcLength(int i)
{
    if (i < 0 || static_cast<std::size_t>(i) + 1 >= m_Knots.size() || !hasSegments())
        return 0.0f;
    // Simpson's rule over the 19 equal intervals of the segment's parameter
    // (the factor h / 3 = 1 / 57) needs an even count: the first 16
    // intervals take Simpson's weights 1, 4, 2, ..., 4, 1 and the last three
    // the three-eighths rule's 9/8, 27/8, 27/8, 9/8 in the same units, so
    // that the weights sum to 57 and a quadratic speed, such as a straight
    // segment's, is measured exactly.
    static const double kWeights[20] = {1, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4,
                                        1 + 9.0 / 8, 27.0 / 8, 27.0 / 8, 9.0 / 8};
    setSegment(i);
    // The first derivative along the segment is the quadratic
    // c2 s^2 + c1 s + c0 in its own parameter s; summed in double, so that
    // a segment of whole units measures a whole number and gives its rings.
    const qvVec3f ta = m_T0 * m_StartScales[i];
    const qvVec3f tb = m_T1 * m_EndScales[i];
    const double p0[3] = {m_P0.x, m_P0.y, m_P0.z};
    const double p1[3] = {m_P1.x, m_P1.y, m_P1.z};
    const double a[3] = {ta.x, ta.y, ta.z};
    const double b[3] = {tb.x, tb.y, tb.z};
    double c2[3];
    double c1[3];
    double c0[3];
    for (int k = 0; k < 3; ++k)
    {
        c2[k] = 6.0 * (p0[k] - p1[k]) + 3.0 * (a[k] + b[k]);
        c1[k] = 6.0 * (p1[k] - p0[k]) - 4.0 * a[k] - 2.0 * b[k];
        c0[k] = a[k];
    }
    double sum = 0.0;
    for (int j = 0; j < 20; ++j)
    {
        const double s = j / 19.0;
        double squared = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            const double d = (c2[k] * s + c1[k]) * s + c0[k];
            squared += d * d;
        }
        sum += kWeights[j] * std::sqrt(squared);
    }
    return static_cast<float>(sum / 57.0);
}

float qvHermiteSpline::getLengthParam(float len, int i, float lenStart, float lenEnd) const
{
    if (i < 0 || static_cast<std::size_t>(i) + 1 >= m_Knots.size())
        return 0.0f;
    return m_Knots[i] + (m_Knots[i + 1] - m_Knots[i]) * (len - lenStart) / (lenEnd - lenStart);
}

qvVec3f qvHermiteSpline::getTangens3D(int i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_Tangents.size())
        return qvVec3f(0.0f, 0.0f, 0.0f);
    return m_Tangents[i];
}

void qvHermiteSpline::editTangens3D(int i, qvVec3f t)
{
    if (i >= 0 && static_cast<std::size_t>(i) < m_Tangents.size())
        m_Tangents[i] = t;
}
