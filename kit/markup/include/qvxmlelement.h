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
    // Sets the attribute, replacing an earlier value in place. False (and
    // nothing set) for a name that is no valid XML name.
    bool setAttribute(const std::string& name, const std::string& value);
    bool removeAttribute(const std::string& name);
    size_t getAttributeCount() const { return m_attributes.size(); }
    // Name and value of the i-th attribute; null when out of range.
    const std::pair<std::string, std::string>* getAttributeAt(size_t i) const;

private:
    explicit qvXMLElement(const std::string& name);

    std::vector<std::pair<std::string, std::string>> m_attributes;

    friend class qvXMLNode;
};

#endif
