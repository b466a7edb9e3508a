/*
 * Draws GLU quadrics (cylinder, disk, sphere and partial disk) translated to the shape's position,
 * and keeps one bounding box around each. A shape holds a GLU quadric object, made in the
 * constructor with texture coordinates on, plus one QuadricData subclass whose type tag decides
 * the GLU call and the box formula. The create functions fill a data object and pass it through
 * makeShape to setQuadricData, which takes ownership and rebuilds the box. drawShape and
 * updateBoundingBoxSet only use the data when its tag matches the stored type.
 */
#include "scene/qvquadricshape.h"

#include "base/qvassert.h"
#include "base/qvboundingboxset.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace
{
// Slices and stacks that every data object starts with, until a create function overwrites them.
const int kDefaultSubdivisions = 16;
// The thickness of the box around a flat disk.
const float kDiskThickness = 0.02f;
}

qvQuadricShape::QuadricData::QuadricData(QuadricType type)
    : m_nSlices(kDefaultSubdivisions), m_nStacks(kDefaultSubdivisions), m_eType(type)
{
}

qvQuadricShape::QuadricData::~QuadricData()
{
}

qvQuadricShape::CylinderData::CylinderData()
    : QuadricData(CYLINDER), m_dBaseRadius(1.0), m_dTopRadius(1.0), m_dHeight(1.0)
{
}

qvQuadricShape::DiskData::DiskData() : QuadricData(DISK), m_dInnerRadius(0.0), m_dOuterRadius(1.0)
{
}

qvQuadricShape::SphereData::SphereData() : QuadricData(SPHERE), m_dRadius(1.0)
{
}

// A sweep of 360 covers the full circle; GLU takes these angles in degrees.
qvQuadricShape::PartialDiskData::PartialDiskData()
    : QuadricData(PARTIAL_DISK), m_dInnerRadius(0.0), m_dOuterRadius(1.0), m_dStartAngle(0.0),
      m_dSweepAngle(360.0)
{
}

// gluNewQuadric can return null, so every GLU use below checks m_pQuadric first.
qvQuadricShape::qvQuadricShape(CollisionType type, ObjectState state)
    : qvShape(type, state), m_pQuadric(gluNewQuadric()), m_eQuadricType(CYLINDER), m_pQuadricData(nullptr)
{
    setObjectType(QV_QUADRIC_SHAPE);
    if (m_pQuadric)
        gluQuadricTexture(m_pQuadric, GL_TRUE);
}

qvQuadricShape::~qvQuadricShape()
{
    if (m_pQuadric)
        gluDeleteQuadric(m_pQuadric);
    // The shape owns its data object; setQuadricData deletes any data that it replaces.
    delete m_pQuadricData;
}

namespace
{
// A new shape holding data, with its subdivisions.
qvQuadricShape* makeShape(qvQuadricShape::QuadricData* pData, int slices, int stacks, CollisionType type,
                          ObjectState state)
{
    // pData must not be null, and its ownership passes to the new shape.
    pData->m_nSlices = slices;
    pData->m_nStacks = stacks;
    qvQuadricShape* pShape = new qvQuadricShape(type, state);
    pShape->setQuadricData(pData);
    return pShape;
}
}

// Radii and height are stored as given; a top radius of 0 gives a cone.
qvQuadricShape* qvQuadricShape::createCylinder(float baseRadius, float topRadius, float height, int slices,
                                               int stacks, CollisionType type, ObjectState state)
{
    CylinderData* pData = new CylinderData;
    pData->m_dBaseRadius = baseRadius;
    pData->m_dTopRadius = topRadius;
    pData->m_dHeight = height;
    return makeShape(pData, slices, stacks, type, state);
}

qvQuadricShape* qvQuadricShape::createSphere(float radius, int slices, int stacks, CollisionType type,
                                             ObjectState state)
{
    SphereData* pData = new SphereData;
    pData->m_dRadius = radius;
    return makeShape(pData, slices, stacks, type, state);
}

// loops go into the stacks field, which drawShape passes to gluDisk as its ring count.
qvQuadricShape* qvQuadricShape::createDisk(float innerRadius, float outerRadius, int slices, int loops,
                                           CollisionType type, ObjectState state)
{
    DiskData* pData = new DiskData;
    pData->m_dInnerRadius = innerRadius;
    pData->m_dOuterRadius = outerRadius;
    return makeShape(pData, slices, loops, type, state);
}

qvQuadricShape* qvQuadricShape::createPartialDisk(float innerRadius, float outerRadius, float startAngle,
                                                  float sweepAngle, int slices, int loops, CollisionType type,
                                                  ObjectState state)
{
    PartialDiskData* pData = new PartialDiskData;
    pData->m_dInnerRadius = innerRadius;
    pData->m_dOuterRadius = outerRadius;
    pData->m_dStartAngle = startAngle;
    pData->m_dSweepAngle = sweepAngle;
    return makeShape(pData, slices, loops, type, state);
}

void qvQuadricShape::setQuadricData(QuadricData* pQuadricData)
{
    QV_ASSERT(pQuadricData != NULL);
    // A null pointer changes nothing wherever the assertion does not stop.
    if (!pQuadricData)
        return;
    m_eQuadricType = pQuadricData->getType();
    // Passing the held data again keeps it, instead of deleting it and then holding a dangling
    // pointer.
    if (pQuadricData != m_pQuadricData)
    {
        delete m_pQuadricData;
        m_pQuadricData = pQuadricData;
    }
    // The box is rebuilt every time, so data edited in place and passed again is picked up.
    updateBoundingBoxSet();
}

// style goes straight to gluQuadricDrawStyle, for example GLU_FILL or GLU_LINE.
void qvQuadricShape::setDrawStyle(unsigned style)
{
    if (m_pQuadric)
        gluQuadricDrawStyle(m_pQuadric, style);
}

void qvQuadricShape::setShadingStyle(unsigned style)
{
    if (m_pQuadric)
        gluQuadricNormals(m_pQuadric, style);
}

void qvQuadricShape::load()
{
    // Only the box depends on the data; drawing reads the data afresh on each call.
    updateBoundingBoxSet();
}

void qvQuadricShape::drawShape(qvRenderAction*)
{
    // A missing quadric, missing data or mismatched tag draws nothing rather than casting to the
    // wrong data type.
    if (!m_pQuadric || !m_pQuadricData || m_pQuadricData->getType() != m_eQuadricType)
        return;
    const qvVec3f& p = getPosition();
    const int slices = m_pQuadricData->m_nSlices;
    const int stacks = m_pQuadricData->m_nStacks;
    // Push and pop keep this translation from reaching shapes drawn afterwards.
    glPushMatrix();
    glTranslatef(p.x, p.y, p.z);
    // No default case: an unknown type draws nothing but still pops the matrix.
    switch (m_eQuadricType)
    {
    case CYLINDER:
    {
        const CylinderData* d = static_cast<const CylinderData*>(m_pQuadricData);
        gluCylinder(m_pQuadric, d->m_dBaseRadius, d->m_dTopRadius, d->m_dHeight, slices, stacks);
        break;
    }
    case DISK:
    {
        const DiskData* d = static_cast<const DiskData*>(m_pQuadricData);
        gluDisk(m_pQuadric, d->m_dInnerRadius, d->m_dOuterRadius, slices, stacks);
        break;
    }
    case SPHERE:
        gluSphere(m_pQuadric, static_cast<const SphereData*>(m_pQuadricData)->m_dRadius, slices, stacks);
        break;
    case PARTIAL_DISK:
    {
        const PartialDiskData* d = static_cast<const PartialDiskData*>(m_pQuadricData);
        gluPartialDisk(m_pQuadric, d->m_dInnerRadius, d->m_dOuterRadius, slices, stacks, d->m_dStartAngle,
                       d->m_dSweepAngle);
        break;
    }
    }
    glPopMatrix();
}

void qvQuadricShape::updateBoundingBoxSet()
{
    if (!m_pBoundingBoxSet)
        m_pBoundingBoxSet = new qvBoundingBoxSet;
    // The set is cleared first, so unusable data leaves an empty set instead of a stale box.
    m_pBoundingBoxSet->clear();
    if (!m_pQuadricData || m_pQuadricData->getType() != m_eQuadricType)
        return;

    qvVec3f centre = getPosition() + getPivot();
    float dx = 0, dy = 0, dz = 0;
    switch (m_eQuadricType)
    {
    case SPHERE:
        // These are edge lengths, not half-extents: radius 1 gives a 2 by 2 by 2 box.
        dx = dy = dz = float(2 * static_cast<const SphereData*>(m_pQuadricData)->m_dRadius);
        break;
    case DISK:
        dx = dy = float(2 * static_cast<const DiskData*>(m_pQuadricData)->m_dOuterRadius);
        dz = kDiskThickness;
        break;
    case PARTIAL_DISK:
        // A partial disk gets the whole disk's box, whatever its sweep.
        dx = dy = float(2 * static_cast<const PartialDiskData*>(m_pQuadricData)->m_dOuterRadius);
        dz = kDiskThickness;
        break;
    case CYLINDER:
    {
        // From the base at the centre up to the height, as wide as the wider
        // of its two ends.
        const CylinderData* d = static_cast<const CylinderData*>(m_pQuadricData);
        // fabs keeps a negative radius from shrinking the box; base 1 and top -3 give a width of
        // 6.
        dx = dy = float(2 * std::max(std::fabs(d->m_dBaseRadius), std::fabs(d->m_dTopRadius)));
        dz = float(d->m_dHeight);
        // Worked example: height 4 moves the box centre up by 2.
        centre.z += dz / 2;
        break;
    }
    }
    // A fresh box is allocated on each rebuild and added to the just-cleared set.
    qvBoundingBox* pBox = new qvBoundingBox;
    pBox->setBoundingBox(centre, dx, dy, dz);
    m_pBoundingBoxSet->addBox(pBox);
}
