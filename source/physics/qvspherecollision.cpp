#include "physics/qvspherecollision.h"

#include "base/qvassert.h"
#include "base/qvboundingboxset.h"
#include "math/qvmath.h"
#include "physics/qvcollisionproperty.h"
#include "scene/qvvertexcontainer.h"

#include <cmath>
#include <cstdint>

namespace
{
bool hasFiniteBox(qvBoundingBoxSet* pSet)
{
    const qvBoundingBox* pBox = pSet->getAccumulatedBox();
    return pBox != nullptr && !pBox->isEmpty() && std::isfinite(pBox->getRadius());
}

bool isFinite(const qvVec3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The sphere and box cases need both box sets. An object without one takes
// no part in them: particle systems never have one, a custom shape has one
// only once its owner builds it, a text once its text is set. That is a
// valid scene, not a broken precondition, so it is not reported.
bool haveBoxSets(qvCollisionProperty* self, qvCollisionProperty* other)
{
    qvBoundingBoxSet* pThisBoundingBoxSet = self->getBoundingBoxSet();
    qvBoundingBoxSet* pBoundingBoxSetToTest = other->getBoundingBoxSet();
    if (pThisBoundingBoxSet == nullptr || pBoundingBoxSetToTest == nullptr)
        return false;
    const qvBoundingBox* pThisAccumulatedBox = pThisBoundingBoxSet->getAccumulatedBox();
    const qvBoundingBox* pTestAccumulatedBox = pBoundingBoxSetToTest->getAccumulatedBox();
    QV_ASSERT(pThisAccumulatedBox != NULL);
    QV_ASSERT(pTestAccumulatedBox != NULL);
    return pThisAccumulatedBox != nullptr && pTestAccumulatedBox != nullptr;
}

float radiusOf(qvCollisionProperty* p)
{
    return p->getBoundingBoxSet()->getAccumulatedBox()->getRadius();
}

// Distance of two points seen from above (z ignored).
float flatDistance(const qvVec3f& a, const qvVec3f& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Index of the first grid line (coordinate of V[first + k * stride], k < count)
// whose distance to p is below the spacing of the line after it; the last line
// keeps the spacing before it. count when none is near enough.
template <class Coordinate>
unsigned findGridLine(const qvArray3f& V, unsigned first, unsigned stride, unsigned count, float p, Coordinate coord)
{
    float step = 0.0f;
    for (unsigned k = 0; k < count; ++k)
    {
        const float here = coord(V.get(first + k * stride));
        if (k + 1 < count)
            step = std::fabs(here - coord(V.get(first + (k + 1) * stride)));
        if (std::fabs(p - here) < step)
            return k;
    }
    return count;
}
}

qvSphereCollision::qvSphereCollision()
    : qvCollisionBase(getClassType())
{
}

qvSphereCollision::~qvSphereCollision()
{
}

bool qvSphereCollision::canTest(qvCollisionProperty* self, qvCollisionProperty* other)
{
    if (self == nullptr || other == nullptr)
        return false;
    qvBoundingBoxSet* pThisSet = self->getBoundingBoxSet();
    qvBoundingBoxSet* pOtherSet = other->getBoundingBoxSet();
    if (pThisSet == nullptr || pOtherSet == nullptr)
        return false;
    const CollisionType otherType = other->getDetectionType();
    if (otherType == BOUNDINGSPHERE || otherType == BOUNDINGBOX)
        return hasFiniteBox(pThisSet) && hasFiniteBox(pOtherSet);
    return true;
}

void qvSphereCollision::detectCollision(qvCollisionProperty* self, qvCollisionProperty* other,
    qvCollisionStates& states)
{
    if (self == nullptr || other == nullptr)
        return;
    switch (other->getDetectionType())
    {
    case BOUNDINGSPHERE:
        if (haveBoxSets(self, other) && canTest(self, other))
            testSphere(self, other, states);
        break;
    case BOUNDINGBOX:
        if (haveBoxSets(self, other) && canTest(self, other))
            testBox(self, other, states);
        break;
    case TERRAINCOLLISIONSET:
        if (canTest(self, other))
            testTerrain(self, other, states);
        break;
    case BOUNDINGFACESET:
    default:
        // A face set blocks nothing.
        break;
    }
}

void qvSphereCollision::testSphere(qvCollisionProperty* self, qvCollisionProperty* other, qvCollisionStates& states)
{
    const float r1 = radiusOf(self);
    const float r2 = radiusOf(other);
    const qvVec3f c1 = self->getPosition() + self->getPivot();
    const qvVec3f& dir = self->getDirection();
    qvCollisionPaths& paths = other->getCollisionPaths();
    for (paths.startPaths(); !paths.endOfPaths(); paths.nextTransform())
    {
        qvVec3f c2 = other->getPosition() + other->getPivot();
        paths.transformPoint(c2);
        const qvVec3f d = c2 - c1;
        const float dist = d.length();
        if (!(r1 + r2 > dist))
            continue;
        self->setEnvironmentForces(qvVec3f(0.0f, 0.0f, 0.0f));
        // Centres that coincide give no direction to head for.
        if (dist == 0.0f)
            continue;
        const float a = qvMath::rad2Deg(std::atan(dist / r2));
        // angle() clamps the cosine, so rounding beyond +-1 gives no NaN.
        const float b = qvMath::rad2Deg(dir.angle(d / dist));
        if (-a < b && b < a)
        {
            // Held where it is: without this the contact height would be
            // whatever the run left there (0 at the start), and a handler
            // that sets the object onto the contact would drop it.
            if (!states.collidedZ)
                states.contact.z = self->getPosition().z;
            states.collidedX = true;
            states.collidedY = true;
            states.collidedZ = true;
        }
    }
}

void qvSphereCollision::testBox(qvCollisionProperty* self, qvCollisionProperty* other, qvCollisionStates& states)
{
    qvCollisionBase* D = other->getCollisionData();
    const float r = radiusOf(self);
    const qvBoundingBox* pBox = other->getBoundingBoxSet()->getAccumulatedBox();
    qvCollisionPaths& paths = other->getCollisionPaths();
    for (paths.startPaths(); !paths.endOfPaths(); paths.nextTransform())
    {
        qvVec3f bmin = pBox->getMinPoint();
        qvVec3f bmax = pBox->getMaxPoint();
        qvVec3f p = other->getPosition();
        paths.transformPoint(bmin);
        paths.transformPoint(bmax);
        paths.transformPoint(p);

        const qvVec3f position = self->getPosition();
        const qvVec3f last = self->getLastPosition();
        const qvVec3f L = last + self->getPivot();
        const qvVec3f C = position + self->getPivot() + (position - last);

        const bool reached = C.x + r >= bmin.x && C.x - r <= bmax.x && C.y + r >= bmin.y && C.y - r <= bmax.y
            && C.z + r >= bmin.z && C.z - r <= bmax.z;
        if (!reached)
            continue;

        const bool insideX = bmin.x <= C.x && C.x <= bmax.x;
        const bool insideY = bmin.y <= C.y && C.y <= bmax.y;
        const bool insideZ = bmin.z <= C.z && C.z <= bmax.z;
        const int insideCount = int(insideX) + int(insideY) + int(insideZ);
        const bool blocked = D != nullptr && (D->blockedX || D->blockedY || D->blockedZ);
        if (insideCount <= 1 && !blocked)
        {
            // Off a corner or edge: pushed away from the box's position by the
            // length of the step ahead. A candidate on that position has no
            // direction away from it and is not moved.
            const qvVec3f away = C - p;
            const float awayLength = away.length();
            if (awayLength > 0.0f)
            {
                qvVec3f push = away / awayLength * (C - L).length();
                if (std::fabs(C.x - L.x) < 0.00001f)
                    push.x = 0.0f;
                else if (std::fabs(C.y - L.y) < 0.00001f)
                    push.y = 0.0f;
                else if (std::fabs(C.z - L.z) < 0.00001f)
                    push.z = 0.0f;
                if (isFinite(push))
                    self->setPosition(position + push);
            }
        }

        // The faces crossed by the sweep from L to C, max face first.
        struct Axis
        {
            float qvVec3f::*coord;
            bool qvCollisionStates::*collided;
        };
        static const Axis kAxes[] = {
            {&qvVec3f::x, &qvCollisionStates::collidedX},
            {&qvVec3f::y, &qvCollisionStates::collidedY},
            {&qvVec3f::z, &qvCollisionStates::collidedZ},
        };
        for (const Axis& axis : kAxes)
        {
            const float c = C.*axis.coord, l = L.*axis.coord;
            const float hi = bmax.*axis.coord, lo = bmin.*axis.coord;
            if (!(states.*axis.collided) && c - r < hi && l - r >= hi)
            {
                states.contact.*axis.coord = hi;
                states.*axis.collided = true;
            }
            if (!(states.*axis.collided) && c + r > lo && l + r <= lo)
            {
                states.contact.*axis.coord = lo;
                states.*axis.collided = true;
            }
        }

        if (D != nullptr && !states.collidedX && !states.collidedY && !states.collidedZ)
            D->blockedX = D->blockedY = D->blockedZ = false;
    }
    if (D != nullptr)
    {
        D->blockedX = states.collidedX;
        D->blockedY = states.collidedY;
        D->blockedZ = states.collidedZ;
    }
}

void qvSphereCollision::testTerrain(qvCollisionProperty* self, qvCollisionProperty* other, qvCollisionStates& states)
{
    const qvVec3f P = self->getPosition();
    const qvBoundingBoxSet* pSet = other->getBoundingBoxSet();
    if (!pSet->getAccumulatedBox()->isPointInBox(P))
        return;

    // The grid: row length n from the second strip (two indices per column),
    // m = strips + 1 rows; vertex (row j, column i) is V[j * n + i]. A
    // container that cannot be such a grid records nothing.
    const qvVertexContainer* pContainer = pSet->getVertexContainer();
    if (pContainer == nullptr || pContainer->m_pVertexArray == nullptr)
        return;
    const unsigned nStrips = pContainer->m_IndexArrays.getNumberOfVectors();
    if (nStrips < 2)
        return;
    const unsigned n = pContainer->m_IndexArrays[1].getNumberOfElements() / 2;
    const unsigned m = nStrips + 1;
    const qvArray3f& V = *pContainer->m_pVertexArray;
    if (n < 2 || uint64_t(m) * n > V.getNumberOfElements())
        return;

    // Column from row 0, then row along that column; the cell needs its
    // right and upper neighbours.
    const unsigned i = findGridLine(V, 0, 1, n, P.x, [](const qvVec3f& v) { return v.x; });
    if (i + 1 >= n)
        return;
    const unsigned j = findGridLine(V, i, n, m, P.y, [](const qvVec3f& v) { return v.y; });
    if (j + 1 >= m)
        return;

    const qvVec3f A = V.get(j * n + i);
    const qvVec3f B = V.get((j + 1) * n + i);
    const qvVec3f C = V.get(j * n + i + 1);
    const qvVec3f E = V.get((j + 1) * n + i + 1);

    // The half of the cell that holds P, judged from above.
    const float l1 = flatDistance(A, B);
    const float l2 = flatDistance(E, B);
    const float l3 = flatDistance(E, A);
    const float h = std::sqrt((l1 * l1 / l3) * (l2 * l2 / l3));
    const float s = flatDistance(A, P) + flatDistance(B, P) + flatDistance(E, P);
    qvVec3f base, N;
    if (h + l3 >= s)
    {
        base = B;
        N = (A - B) ^ (E - B);
    }
    else
    {
        base = C;
        N = (A - C) ^ (E - C);
    }

    // The plane's point on the vertical through P; a cell that has no such
    // point (no extent from above) records nothing.
    const qvVec3f down(0.0f, 0.0f, -1.0f);
    const float along = N % down;
    if (along == 0.0f)
        return;
    const float t = (N % base - N % P) / along;
    const qvVec3f hit = P + down * t;
    if (!isFinite(hit))
        return;

    if (P.z <= hit.z)
    {
        if (!states.collidedZ)
        {
            states.contact = hit;
            states.collidedZ = true;
        }
    }
    else if (states.contact.z <= hit.z)
    {
        states.contact = hit;
    }
}

qvCollisionBase* createSphereCollision()
{
    return new qvSphereCollision;
}
