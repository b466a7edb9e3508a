/*
 * Holds a list of boxes, each optionally tied to one index row of a vertex container, plus one box
 * accumulated over them all. updateFromGeometry builds one box per index row. isPointInBoxSet
 * finds the first box that holds a point and remembers its row, which foundInGeometryAt then hands
 * out. The set owns and deletes its boxes, but only points to the container and its rows.
 */
#include "base/qvboundingboxset.h"

#include "scene/qvvertexcontainer.h"

qvBoundingBoxSet::qvBoundingBoxSet()
    : m_pContainer(nullptr), m_bFound(false), m_pFoundIndices(nullptr), m_pAccumulatedBox(new qvBoundingBox)
{
}

qvBoundingBoxSet::qvBoundingBoxSet(const qvBoundingBoxSet& other)
    : m_pContainer(nullptr), m_bFound(false), m_pFoundIndices(nullptr), m_pAccumulatedBox(new qvBoundingBox)
{
    // The members are set before copyFrom runs, so it starts from an empty set.
    copyFrom(other);
}

qvBoundingBoxSet& qvBoundingBoxSet::operator=(const qvBoundingBoxSet& other)
{
    if (this != &other)
    {
        clear();
        copyFrom(other);
    }
    return *this;
}

qvBoundingBoxSet::~qvBoundingBoxSet()
{
    clear();
    delete m_pAccumulatedBox;
}

void qvBoundingBoxSet::copyFrom(const qvBoundingBoxSet& other)
{
    // Each box is copied, while the row pointers and the container pointer are shared with the
    // other set.
    for (const qvSCListNode<BoxEntry>* pNode = other.m_Boxes.getHead(); pNode; pNode = pNode->getNext())
        m_Boxes.pushBack(BoxEntry(new qvBoundingBox(*pNode->m_Value.m_First), pNode->m_Value.m_Second));
    m_pContainer = other.m_pContainer;
    m_bFound = other.m_bFound;
    m_pFoundIndices = other.m_pFoundIndices;
    *m_pAccumulatedBox = *other.m_pAccumulatedBox;
}

void qvBoundingBoxSet::addBox(qvBoundingBox* b)
{
    // A box added here becomes the set's to delete and carries no row, so a hit on it reports a
    // null row.
    if (!b)
        return;
    m_Boxes.pushBack(BoxEntry(b, nullptr));
    updateAccumulatedBox();
}

void qvBoundingBoxSet::clear()
{
    for (qvSCListNode<BoxEntry>* pNode = m_Boxes.getHead(); pNode; pNode = pNode->getNext())
        delete pNode->m_Value.m_First;
    m_Boxes.clear();
    m_pContainer = nullptr;
    m_bFound = false;
    m_pFoundIndices = nullptr;
}

unsigned qvBoundingBoxSet::getNumberOfBoxes() const
{
    return m_Boxes.getNumberOfElements();
}

bool qvBoundingBoxSet::isPointInBoxSet(const qvVec3f& p)
{
    // The previous query's result is dropped first, so after a miss foundInGeometryAt gives nulls.
    m_bFound = false;
    m_pFoundIndices = nullptr;
    for (const qvSCListNode<BoxEntry>* pNode = m_Boxes.getHead(); pNode; pNode = pNode->getNext())
    {
        if (pNode->m_Value.m_First->isPointInBox(p))
        {
            m_bFound = true;
            m_pFoundIndices = pNode->m_Value.m_Second;
            // The first box in list order wins where boxes overlap.
            break;
        }
    }
    return m_bFound;
}

void qvBoundingBoxSet::foundInGeometryAt(const qvVertexContainer*& c, qvDynamicVector<unsigned>*& indices) const
{
    if (m_bFound)
    {
        c = m_pContainer;
        indices = m_pFoundIndices;
    }
    else
    {
        c = nullptr;
        indices = nullptr;
    }
}

void qvBoundingBoxSet::updateFromGeometry(const qvVertexContainer* vc)
{
    clear();
    m_pContainer = vc;
    if (vc)
    {
        // The set keeps pointers to the container's rows: it must be rebuilt
        // whenever the container's index arrays are re-initialised.
        qvDynamicVector2D<unsigned>& rows = const_cast<qvVertexContainer*>(vc)->m_IndexArrays;
        // Filled from the last row to the first at the list's head: adding
        // at its tail walks the whole list, which a tube or a terrain of
        // many rows turns into minutes.
        for (unsigned i = rows.getNumberOfVectors(); i-- > 0;)
        {
            qvBoundingBox* pBox = new qvBoundingBox;
            pBox->update(vc->m_pVertexArray, rows[i]);
            m_Boxes.pushFront(BoxEntry(pBox, &rows[i]));
        }
    }
    updateAccumulatedBox();
}

void qvBoundingBoxSet::updateAccumulatedBox()
{
    // Rebuilt from scratch: a cleared box grown by each box in turn.
    m_pAccumulatedBox->clear();
    for (const qvSCListNode<BoxEntry>* pNode = m_Boxes.getHead(); pNode; pNode = pNode->getNext())
        *m_pAccumulatedBox += *pNode->m_Value.m_First;
}
