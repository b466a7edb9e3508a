#ifndef QVBOUNDINGBOXSET_H
#define QVBOUNDINGBOXSET_H

#include "base/qvboundingbox.h"
#include "container/qvdynamicvector.h"
#include "container/qvsclist.h"
#include "container/qvtuple.h"

class qvVertexContainer;

// The boxes over the face sets (index arrays) of a geometry, one per face set,
// with their union, the accumulated box. The set owns its boxes and the
// accumulated box; the index arrays and the vertex container belong to the
// container's owner. A collision property owns one set.
class qvBoundingBoxSet
{
public:
    typedef qvTuple<qvBoundingBox*, qvDynamicVector<unsigned>*> BoxEntry;

    qvBoundingBoxSet();
    qvBoundingBoxSet(const qvBoundingBoxSet& other);
    qvBoundingBoxSet& operator=(const qvBoundingBoxSet& other);
    virtual ~qvBoundingBoxSet();

    // Takes ownership of b and appends it without an index array.
    void addBox(qvBoundingBox* b);
    // Deletes every box and forgets the container and the found record; the
    // accumulated box keeps its value until it is next recomputed.
    void clear();
    unsigned getNumberOfBoxes() const;

    // Looks for the first box, in insertion order, that holds p and records it.
    bool isPointInBoxSet(const qvVec3f& p);
    // After a hit: the container and the index array of the box hit; both
    // null otherwise.
    void foundInGeometryAt(const qvVertexContainer*& c, qvDynamicVector<unsigned>*& indices) const;

    const qvBoundingBox* getAccumulatedBox() const { return m_pAccumulatedBox; }
    const qvVertexContainer* getVertexContainer() const { return m_pContainer; }

    // Rebuilds the set from a container: one box per index array, in order.
    void updateFromGeometry(const qvVertexContainer* vc);

private:
    void updateAccumulatedBox();
    void copyFrom(const qvBoundingBoxSet& other);

    qvSCList<BoxEntry> m_Boxes;
    const qvVertexContainer* m_pContainer;
    bool m_bFound;
    qvDynamicVector<unsigned>* m_pFoundIndices;
    qvBoundingBox* m_pAccumulatedBox;
};

#endif
