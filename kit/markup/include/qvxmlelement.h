#ifndef QVXMLELEMENT_H
#define QVXMLELEMENT_H

#include "qvxmlnode.h"

#include <string>
#include <utility>
#include <vector>

// An XML element: a named node with attributes (kept in the order they were
// first set), text and child nodes. Elements are made by their parent node
// (qvXMLNode::addElement or the qvMarkup functions) and owned by it.
class qvXMLElement : public qvXMLNode
{
public:
    ~qvXMLElement() override;

    // Copies the attribute's text into out and answers true; answers false
    // and leaves out unchanged when the element has no such attribute.
    bool getAttribute(const std::string& name, std::string& out) const;
    bool hasAttribute(const std::string& name) const;
    // The attribute's text without a copy, null when absent; valid until the
    // element's attributes are next changed.
    const char* findAttribute(const char* name) const;
    // Sets the attribute, replacing an earlier value in place. False (and
    // nothing set) for a name that is no valid XML name.
    bool setAttribute(const std::string& name, const std::string& value);
    bool removeAttribute(const std::string& name);
    size_t getAttributeCount() const;
    // Name and value of the i-th attribute; null when out of range.
    const std::pair<std::string, std::string>* getAttributeAt(size_t i) const;

private:
    explicit qvXMLElement(const std::string& name);
    // An element of a read document, whose attributes stay in the parse
    // (pSource) that the document keeps.
    qvXMLElement(const std::string* pName, const void* pSource);

    // Copies the attributes of a read element out of the parsed text, so
    // that they can be listed by pair or changed.
    void ownAttributes() const;
    // The text of the read element's attribute of that name in the parse,
    // null when absent.
    const char* parsedAttribute(const char* name) const;

    // Filled for elements made by hand, or once a read element's attributes
    // are listed or changed; until then each look-up asks the parse, so that
    // reading a document costs nothing per attribute.
    mutable std::vector<std::pair<std::string, std::string>> m_attributes;
    mutable bool m_bOwnAttributes = true;

    friend class qvXMLNode;
    friend struct qvXMLReadNode;
};

#endif
