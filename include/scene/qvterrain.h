#ifndef QVTERRAIN_H
#define QVTERRAIN_H

#include "scene/qvprimitive.h"

#include <memory>
#include <string>

class qvPrimitiveMesh;
class qvTriangleStripSet;

// A regular grid of triangle strips in the horizontal plane (+z up) around
// its position, whose heights come from a grey-scale image, the height map,
// scaled into a height range. The tessellation gives the grid vertices along
// x (u) and along y (v); it stays 0 x 0, and the terrain empty, until
// setTesselation. Every setter only stores: load rebuilds everything and
// reads the map again. Its default collision type is TERRAINCOLLISIONSET:
// the collision code finds the grid through the box set built over it. It
// owns its strip geometry (held by reference).
class qvTerrain : public qvPrimitive
{
public:
    explicit qvTerrain(CollisionType type = TERRAINCOLLISIONSET, ObjectState state = PASSIVE);

    static qvObjectType getClassType() { return QV_TERRAIN; }

    const std::string& getTerrainMap() const { return m_strTerrainMap; }
    void setTerrainMap(const std::string& name) { m_strTerrainMap = name; }

    void getScaledHeight(float& min, float& max) const;
    // The order is corrected (the two swapped) by the next load.
    void scaleHeight(float min, float max);

    // The extent in x and y, returned truncated.
    void getSize(unsigned int& x, unsigned int& y) const;
    void setSize(unsigned int x, unsigned int y);

    // Builds the grid, reads the heights from the map (the image scaled to
    // u x v) and scales them so that the lowest lands on the minimum height
    // and the highest on the maximum; a map that cannot be read, or of one
    // height, leaves the terrain flat at the minimum. A tessellation past
    // kMaxVertices builds nothing.
    void load() override;
    void updateBoundingBoxSet() override;
    void drawShape(qvRenderAction* action) override;

    qvTriangleStripSet* getGeometry() const;

protected:
    ~qvTerrain() override;

private:
    bool buildGrid();
    void readHeights();
    void scaleHeights();
    void calcNormals();

    std::string m_strTerrainMap;
    float m_fMinHeight;
    float m_fMaxHeight;
    float m_fSizeX;
    float m_fSizeY;
    std::unique_ptr<qvPrimitiveMesh> m_pMesh;
};

#endif
