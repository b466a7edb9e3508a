#ifndef QVCUBE_H
#define QVCUBE_H

#include "math/qvvec3f.h"
#include "scene/qvprimitive.h"

// An axis-aligned box centred on its position, drawn face by face in
// immediate mode with a texture coordinate for every active texture unit.
// Its corners follow the position, so every setPosition rebuilds it; its
// collision set is one box of its size. It owns its corners and normals.
class qvCube : public qvPrimitive
{
public:
    // The collision type is always BOUNDINGBOX, whatever is given.
    explicit qvCube(CollisionType type = BOUNDINGBOX, ObjectState state = PASSIVE);

    static qvObjectType getClassType() { return QV_CUBE; }

    void getDimension(float& x, float& y, float& z) const;
    // Stores the edge lengths along x, y and z and rebuilds.
    void setDimension(float x, float y, float z);

    // Stores the position and rebuilds.
    void setPosition(const qvVec3f& v) override;

    // Corners, face normals and the collision box.
    void load() override;
    void updateBoundingBoxSet() override;
    void drawShape(qvRenderAction* action) override;

    // Corner c (0 to 7) and the normal of face f (0 to 5) as last built.
    const qvVec3f& getCorner(unsigned c) const { return m_Corners[c % 8]; }
    const qvVec3f& getFaceNormal(unsigned f) const { return m_FaceNormals[f % 6]; }

    // The four corners (a, b, c, d) of each face; the faces lie at y
    // minimum, y maximum, x minimum, z minimum, x maximum, z maximum.
    static const unsigned kFaces[6][4];

protected:
    ~qvCube() override;

private:
    qvVec3f m_Corners[8];
    qvVec3f m_FaceNormals[6];
    float m_Dimension[3];
};

#endif
