/*
 * Helpers that find or make child elements and comments under a parent node, each answering null
 * (or an empty list) for a null parent instead of dereferencing it. They rest on qvXMLNode's
 * getChild by name or index and its addElement and addComment, so the limits of those calls pass
 * through unchanged: an invalid name, or a second element under a document node that already has
 * its top element, gives null.
 */
#include "qvmarkup.h"

namespace qvMarkup
{
qvXMLElement* getElementAsFirst(const qvXMLNode* pParent, const std::string& name)
{
    return pParent ? pParent->getChild(name) : nullptr;
}

// Walks the child elements by index, so comments and texts are never met, and keeps every one
// whose name matches exactly, in document order.
std::list<qvXMLElement*> getElements(const qvXMLNode* pParent, const std::string& name)
{
    std::list<qvXMLElement*> elements;
    if (!pParent)
        return elements;
    for (size_t i = 0; i < pParent->getChildCount(); ++i)
    {
        qvXMLElement* pElement = pParent->getChild(i);
        if (pElement->getName() == name)
            elements.push_back(pElement);
    }
    return elements;
}

// With createNew false, the first existing child of that name is returned and index is ignored.
// Otherwise a new element is inserted before the child node at index.
qvXMLElement* setElement(qvXMLNode* pParent, const std::string& name, bool createNew, size_t index)
{
    if (!pParent)
        return nullptr;
    if (!createNew)
    {
        if (qvXMLElement* pExisting = pParent->getChild(name))
            return pExisting;
    }
    return pParent->addElement(name, index);
}

// Only the ELEMENT kind can be made; any other type value answers null.
qvXMLElement* createNode(qvXMLNode* pParent, int type, const std::string& name, size_t index)
{
    if (!pParent || type != qvXMLNode::ELEMENT)
        return nullptr;
    return pParent->addElement(name, index);
}

qvXMLElement* getSaveChild(qvXMLNode* pParent, int type, const std::string& name, size_t index)
{
    if (!pParent || type != qvXMLNode::ELEMENT)
        return nullptr;
    if (qvXMLElement* pExisting = pParent->getChild(name))
        return pExisting;
    return pParent->addElement(name, index);
}

// If the child node at index is already a comment, its text is replaced in place, so repeated
// calls with one index update a single comment. Otherwise a new comment is inserted before that
// node.
qvXMLNode* setComment(qvXMLNode* pParent, const std::string& text, size_t index)
{
    if (!pParent)
        return nullptr;
    qvXMLNode* pAtIndex = pParent->getNode(index);
    if (pAtIndex && pAtIndex->getElementType() == qvXMLNode::COMMENT)
    {
        pAtIndex->setValue(text);
        return pAtIndex;
    }
    return pParent->addComment(text, index);
}
}
