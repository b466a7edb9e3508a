#ifndef QVMARKUP_H
#define QVMARKUP_H

#include "qvxmlelement.h"
#include "qvxmlnode.h"

#include <list>
#include <string>

// Finding, creating and filling elements and comments of a document tree.
// Every function accepts a null parent or one that takes no children and
// then answers null (or an empty list) without doing anything. Indexes count
// all child nodes (comments and texts too); npos appends.
namespace qvMarkup
{
// The first child element of that name, null when none.
qvXMLElement* getElementAsFirst(const qvXMLNode* pParent, const std::string& name);
// Every child element of that name, in document order.
std::list<qvXMLElement*> getElements(const qvXMLNode* pParent, const std::string& name);
// With createNew false the first child element of that name, or else a new
// one inserted at index; with createNew true always a new one at index.
qvXMLElement* setElement(qvXMLNode* pParent, const std::string& name, bool createNew = false,
                         size_t index = qvXMLNode::npos);
// A new child node at index. Only elements (type qvXMLNode::ELEMENT, 1) are
// made this way; any other type answers null and makes nothing.
qvXMLElement* createNode(qvXMLNode* pParent, int type, const std::string& name, size_t index = qvXMLNode::npos);
// The first child element of that name, or else a new one at index (only for
// the element type, as createNode).
qvXMLElement* getSaveChild(qvXMLNode* pParent, int type, const std::string& name, size_t index = qvXMLNode::npos);
// A comment with that text at index (0: the first child). When the node
// already at index is a comment its text is replaced, so a document written
// twice keeps one comment.
qvXMLNode* setComment(qvXMLNode* pParent, const std::string& text, size_t index = 0);
}

#endif
