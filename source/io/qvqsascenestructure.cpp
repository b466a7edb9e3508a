/*
 * Holds a set of element pointers that construction and clear() reset to nullptr, so any section
 * not yet assigned reads as null.
 */
#include "io/qvqsascenestructure.h"

qvQSASceneStructure::qvQSASceneStructure()
{
    clear();
}

void qvQSASceneStructure::clear()
{
    m_pTopElement = nullptr;
    m_pRoot = nullptr;
    m_pHeader = nullptr;
    m_pRenderProperties = nullptr;
    m_pTransforms = nullptr;
    m_pRenderPropertySets = nullptr;
    m_pVertexContainers = nullptr;
    m_pGeometries = nullptr;
    m_pShapes = nullptr;
    m_pHierarchy = nullptr;
    m_pLights = nullptr;
}
