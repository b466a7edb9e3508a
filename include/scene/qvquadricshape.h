#ifndef QVQUADRICSHAPE_H
#define QVQUADRICSHAPE_H

#include "scene/qvshape.h"

struct GLUquadric;

// A shape that draws one of the four GLU quadrics (cylinder, disk, sphere,
// partial disk) at its position; GLU makes the vertices, normals and
// texture coordinates every time it is drawn. What to draw is a parameter
// object of the quadric's kind, which the shape owns once it is set; the
// shape owns its GLU quadric object too. It can be made empty (for a
// loader to fill) or in one call by one of the static create functions.
class qvQuadricShape : public qvShape
{
public:
    // The kind of quadric, by the names the scene files carry.
    enum QuadricType
    {
        CYLINDER = 0,
        DISK = 1,
        SPHERE = 2,
        PARTIAL_DISK = 3
    };

    // The parameters of one quadric, filled directly by callers. The
    // subdivisions around (slices) and along (stacks, or loops for the
    // disks) start at 16 each; each kind's own values start as its
    // constructor says.
    class QuadricData
    {
    public:
        virtual ~QuadricData();
        virtual QuadricType getType() const = 0;

        int m_nSlices;
        int m_nStacks;

    protected:
        explicit QuadricData(QuadricType type);
        QuadricType m_eType;
    };

    // A cylinder (or cone) along +z; radii and height start at 1.
    class CylinderData : public QuadricData
    {
    public:
        CylinderData();
        QuadricType getType() const override { return m_eType; }
        double m_dBaseRadius;
        double m_dTopRadius;
        double m_dHeight;
    };

    // A disk (or ring) in the plane z = 0; radii start at 0 and 1.
    class DiskData : public QuadricData
    {
    public:
        DiskData();
        QuadricType getType() const override { return m_eType; }
        double m_dInnerRadius;
        double m_dOuterRadius;
    };

    // A sphere around the position; the radius starts at 1.
    class SphereData : public QuadricData
    {
    public:
        SphereData();
        QuadricType getType() const override { return m_eType; }
        double m_dRadius;
    };

    // A sector of a disk, its angles in degrees as GLU takes them (0 along
    // +y, 90 along +x); radii start at 0 and 1, the angles at 0 and 360.
    class PartialDiskData : public QuadricData
    {
    public:
        PartialDiskData();
        QuadricType getType() const override { return m_eType; }
        double m_dInnerRadius;
        double m_dOuterRadius;
        double m_dStartAngle;
        double m_dSweepAngle;
    };

    // The most subdivisions a scene file may give a quadric in either
    // direction; the loaders refuse more.
    static constexpr int kMaxSubdivisions = 1024;

    explicit qvQuadricShape(CollisionType type = BOUNDINGSPHERE, ObjectState state = PASSIVE);

    static qvObjectType getClassType() { return QV_QUADRIC_SHAPE; }

    // The new shapes below hold no reference yet: the caller takes the first.
    static qvQuadricShape* createCylinder(float baseRadius, float topRadius, float height, int slices, int stacks,
                                          CollisionType type = BOUNDINGSPHERE, ObjectState state = PASSIVE);
    static qvQuadricShape* createSphere(float radius, int slices, int stacks, CollisionType type = BOUNDINGSPHERE,
                                        ObjectState state = PASSIVE);
    static qvQuadricShape* createDisk(float innerRadius, float outerRadius, int slices, int loops,
                                      CollisionType type = BOUNDINGSPHERE, ObjectState state = PASSIVE);
    static qvQuadricShape* createPartialDisk(float innerRadius, float outerRadius, float startAngle,
                                             float sweepAngle, int slices, int loops,
                                             CollisionType type = BOUNDINGSPHERE, ObjectState state = PASSIVE);

    // Takes ownership of the data (deleting the one held before, unless it
    // is the same), takes its kind and rebuilds the box. Null is refused.
    void setQuadricData(QuadricData* pQuadricData);
    QuadricData* getQuadricData() const { return m_pQuadricData; }
    // Stores the kind only; the data is not changed. Nothing is drawn while
    // the kind and the data's kind differ.
    void setQuadricType(QuadricType type) { m_eQuadricType = type; }
    QuadricType getQuadricType() const { return m_eQuadricType; }

    // gluQuadricDrawStyle (GLU_FILL, GLU_LINE, GLU_SILHOUETTE, GLU_POINT)
    // and gluQuadricNormals (GLU_NONE, GLU_FLAT, GLU_SMOOTH) of the shape's
    // quadric; neither is stored anywhere else nor saved.
    void setDrawStyle(unsigned style);
    void setShadingStyle(unsigned style);

    // Rebuilds the box.
    void load() override;
    void drawShape(qvRenderAction* action) override;
    // One box around what is drawn, centred on position plus pivot (the
    // cylinder's box reaches from there up to its height); none without data
    // of the shape's kind.
    void updateBoundingBoxSet() override;

protected:
    ~qvQuadricShape() override;

private:
    GLUquadric* m_pQuadric;
    QuadricType m_eQuadricType;
    QuadricData* m_pQuadricData;
};

#endif
