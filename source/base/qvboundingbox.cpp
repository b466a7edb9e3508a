/*
 * Keeps an axis-aligned box as a min corner and a max corner, and grows it by points, vertex
 * arrays, index lists or other boxes. A cleared box has inverted corners at ±FLT_MAX, so the first
 * point sets both corners and isEmpty stays true until then. The overloads of update that take
 * indices or a qvArray3f clear the box and rebuild it. Updating with a single point or a point
 * array grows the box that is already there.
 */
#include "base/qvboundingbox.h"

#include "base/qvarray.h"
#include "base/qvassert.h"
#include "math/qvmatrix4f.h"

#include <cfloat>
#include <cmath>

namespace
{
void growBy(qvVec3f& vMin, qvVec3f& vMax, float x, float y, float z)
{
    // Two independent tests per axis: the first point of an empty box sets both.
    if (x < vMin.x) vMin.x = x;
    if (x > vMax.x) vMax.x = x;
    if (y < vMin.y) vMin.y = y;
    if (y > vMax.y) vMax.y = y;
    if (z < vMin.z) vMin.z = z;
    if (z > vMax.z) vMax.z = z;
}

bool between(const qvVec3f& lo, const qvVec3f& p, const qvVec3f& hi)
{
    return lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z && p.z <= hi.z;
}
}

qvBoundingBox::qvBoundingBox()
{
    clear();
}

qvBoundingBox::qvBoundingBox(const qvBoundingBox& other) : m_vMin(other.m_vMin), m_vMax(other.m_vMax)
{
}

qvBoundingBox& qvBoundingBox::operator=(const qvBoundingBox& other)
{
    if (this != &other)
    {
        m_vMin = other.m_vMin;
        m_vMax = other.m_vMax;
    }
    return *this;
}

qvBoundingBox::~qvBoundingBox()
{
}

void qvBoundingBox::clear()
{
    // Min is above max on every axis, so any point lies below the min and above the max. Adding a
    // cleared box with += changes nothing, since FLT_MAX is never below a min.
    m_vMin = qvVec3f(FLT_MAX, FLT_MAX, FLT_MAX);
    m_vMax = qvVec3f(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

bool qvBoundingBox::isEmpty() const
{
    // Written as "not ordered" so that a corner holding NaN counts as empty too.
    return !(m_vMin.x <= m_vMax.x && m_vMin.y <= m_vMax.y && m_vMin.z <= m_vMax.z);
}

qvBoundingBox& qvBoundingBox::operator+=(const qvBoundingBox& b)
{
    if (b.m_vMin.x < m_vMin.x) m_vMin.x = b.m_vMin.x;
    if (b.m_vMin.y < m_vMin.y) m_vMin.y = b.m_vMin.y;
    if (b.m_vMin.z < m_vMin.z) m_vMin.z = b.m_vMin.z;
    if (b.m_vMax.x > m_vMax.x) m_vMax.x = b.m_vMax.x;
    if (b.m_vMax.y > m_vMax.y) m_vMax.y = b.m_vMax.y;
    if (b.m_vMax.z > m_vMax.z) m_vMax.z = b.m_vMax.z;
    return *this;
}

qvVec3f qvBoundingBox::getCenter() const
{
    // The midpoint of the corners; a box from (0,0,0) to (4,2,2) has its centre at (2,1,1).
    return m_vMin + (m_vMax - m_vMin) / 2.0f;
}

float qvBoundingBox::getRadius() const
{
    // The empty box's diagonal overflows the float range: the radius is infinite.
    return std::fabs((m_vMin - m_vMax).length()) / 2.0f;
}

bool qvBoundingBox::isPointInBox(const qvVec3f& p) const
{
    return between(m_vMin, p, m_vMax);
}

bool qvBoundingBox::isPointInBox(const qvVec3f& p, const qvMatrix4f& m) const
{
    // Only the two corners are transformed, and p is tested against the box between their images,
    // taking the first as the low corner and the second as the high one on each axis.
    qvVec3f vMin(m_vMin);
    qvVec3f vMax(m_vMax);
    m.transformPoint(vMin);
    m.transformPoint(vMax);
    return between(vMin, p, vMax);
}

void qvBoundingBox::setBoundingBox(const qvVec3f& c, const float& dx, const float& dy, const float& dz)
{
    // The signs of the extents are dropped: c at the origin with dx of -4 gives x from -2 to 2.
    const qvVec3f half(std::fabs(dx) / 2.0f, std::fabs(dy) / 2.0f, std::fabs(dz) / 2.0f);
    m_vMax = c + half;
    m_vMin = c - half;
}

void qvBoundingBox::setBoundingBox(const qvVec3f& min, const qvVec3f& max)
{
    m_vMin = min;
    m_vMax = max;
}

void qvBoundingBox::update(const qvVec3f& p)
{
    growBy(m_vMin, m_vMax, p.x, p.y, p.z);
}

// Grows the present box without clearing it; a null array leaves the box as it was.
void qvBoundingBox::update(const qvVec3f* points, unsigned count)
{
    if (!points)
        return;
    // Grown in locals: the loop then keeps the corners in registers.
    qvVec3f vMin = m_vMin, vMax = m_vMax;
    for (unsigned i = 0; i < count; ++i)
        growBy(vMin, vMax, points[i].x, points[i].y, points[i].z);
    m_vMin = vMin;
    m_vMax = vMax;
}

void qvBoundingBox::update(const qvVec3f* points, const qvDynamicVector<unsigned>& indices)
{
    // Starts from a cleared box, so the result covers only the indexed points.
    clear();
    if (!points)
        return;
    const int nCount = indices.getNumberOfElements();
    for (int i = 0; i < nCount; ++i)
        update(points[indices[i]]);
}

void qvBoundingBox::update(const qvArray3f* a)
{
    clear();
    if (!a || a->isEmpty())
        return;
    const float* pValues = a->getArray();
    // The array holds three floats per element, so element i is the point at floats 3i to 3i+2.
    const int nCount = a->getNumberOfElements();
    for (int i = 0; i < nCount; ++i)
        growBy(m_vMin, m_vMax, pValues[3 * i], pValues[3 * i + 1], pValues[3 * i + 2]);
}

void qvBoundingBox::update(const qvArray3f* a, const qvDynamicVector<unsigned>& indices)
{
    clear();
    if (!a || a->isEmpty())
        return;
    const float* pValues = a->getArray();
    const unsigned nVertices = unsigned(a->getNumberOfElements());
    const int nCount = indices.getNumberOfElements();
    for (int i = 0; i < nCount; ++i)
    {
        const unsigned nIndex = indices[i];
        // The geometry never draws such an index either, so the box leaves it out.
        QV_ASSERT(nIndex < nVertices);
        if (nIndex < nVertices)
            growBy(m_vMin, m_vMax, pValues[3 * nIndex], pValues[3 * nIndex + 1], pValues[3 * nIndex + 2]);
    }
}
