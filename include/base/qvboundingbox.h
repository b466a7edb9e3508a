#ifndef QVBOUNDINGBOX_H
#define QVBOUNDINGBOX_H

#include "container/qvdynamicvector.h"
#include "math/qvvec3f.h"

class qvArray3f;
class qvMatrix4f;

// Axis-aligned box given by its minimum and maximum corners, grown point by
// point over vertex data. The empty box holds no point: its minimum is the
// largest float and its maximum the negative of that, so that the first point
// it is grown by becomes both corners.
class qvBoundingBox
{
public:
    qvBoundingBox();
    qvBoundingBox(const qvBoundingBox& other);
    qvBoundingBox& operator=(const qvBoundingBox& other);
    virtual ~qvBoundingBox();

    // Makes this the empty box.
    void clear();
    // True when the box holds no point at all: on some axis the minimum lies
    // above the maximum (the cleared box, whose radius is infinite).
    bool isEmpty() const;

    // Union: per axis the smaller minimum and the larger maximum.
    qvBoundingBox& operator+=(const qvBoundingBox& b);

    const qvVec3f& getMinPoint() const { return m_vMin; }
    const qvVec3f& getMaxPoint() const { return m_vMax; }
    qvVec3f getCenter() const;
    // Half the diagonal; infinite for the empty box.
    float getRadius() const;

    // min <= p <= max on all three axes, bounds included.
    bool isPointInBox(const qvVec3f& p) const;
    // The same against both corners transformed by m as points; the
    // transformed corners are used as they come out, not re-ordered.
    bool isPointInBox(const qvVec3f& p, const qvMatrix4f& m) const;

    // Box centred on c with the extents |dx|, |dy|, |dz|.
    void setBoundingBox(const qvVec3f& c, const float& dx, const float& dy, const float& dz);
    // Stores both corners as given (no order check).
    void setBoundingBox(const qvVec3f& min, const qvVec3f& max);

    // Grows the box to hold p.
    void update(const qvVec3f& p);
    // Grows the box by the first count points, without clearing first: the one
    // form that accumulates over several calls.
    void update(const qvVec3f* points, unsigned count);
    // The forms below start from the empty box.
    void update(const qvVec3f* points, const qvDynamicVector<unsigned>& indices);
    void update(const qvArray3f* a);
    void update(const qvArray3f* a, const qvDynamicVector<unsigned>& indices);

private:
    qvVec3f m_vMin;
    qvVec3f m_vMax;
};

#endif
