#ifndef QVQSASCENESTRUCTURE_H
#define QVQSASCENESTRUCTURE_H

#include <string>

class qvXMLNode;

// The elements of one ASCII scene document: the top element and its
// sections, as the ASCII scene loader finds them and the saver makes them.
// A plain record that owns nothing: the pointers belong to the document and
// are valid only while it lives. The file name is set by the saver.
struct qvQSASceneStructure
{
    qvQSASceneStructure();

    // Every element pointer back to null.
    void clear();

    std::string m_strFileName;
    qvXMLNode* m_pTopElement;
    qvXMLNode* m_pRoot;
    qvXMLNode* m_pHeader;
    qvXMLNode* m_pRenderProperties;
    qvXMLNode* m_pTransforms;
    qvXMLNode* m_pRenderPropertySets;
    qvXMLNode* m_pVertexContainers;
    qvXMLNode* m_pGeometries;
    qvXMLNode* m_pShapes;
    qvXMLNode* m_pHierarchy;
    qvXMLNode* m_pLights;
};

#endif
