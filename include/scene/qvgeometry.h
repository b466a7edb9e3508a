#ifndef QVGEOMETRY_H
#define QVGEOMETRY_H

#include "base/qvobject.h"

#include "qvrcptr.h"

class qvRenderAction;
class qvVertexContainer;

// A mesh drawn from a vertex container: each index array (face set) of the
// container is drawn with one indexed draw call in the primitive mode of the
// kind (triangles, triangle strips, triangle fan, quads, quad strips). The
// geometry holds its container by reference; shapes hold the geometry.
class qvGeometry : public qvObject
{
public:
    qvGeometry();

    static qvObjectType getClassType() { return QV_GEOMETRY; }

    // Takes a reference on c before it releases the old container; null
    // releases the old one and keeps none.
    void setVertexContainer(qvVertexContainer* c);
    qvVertexContainer* getVertexContainer() const { return m_pContainer.get(); }

    virtual void drawGeometry(qvRenderAction* action) = 0;

protected:
    ~qvGeometry() override;

    // Draws every index array of the container in the given OpenGL mode.
    // OpenGL reads only what the container holds: indices at or past the
    // vertex count are left out (for triangles and quads the whole primitive
    // that holds one), and a client array that lacks an entry for an index
    // drawn, or that points at data other than this container's, is off
    // during the draw. Nothing is drawn without a container.
    void drawIndexArrays(qvRenderAction* action, unsigned mode);

private:
    qvGeometry(const qvGeometry&) = delete;
    qvGeometry& operator=(const qvGeometry&) = delete;

    qvRCPtr<qvVertexContainer> m_pContainer;
};

#endif
