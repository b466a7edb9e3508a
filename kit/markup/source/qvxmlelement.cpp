/*
 * Stores an element's attributes in one of two modes. Elements made by hand keep name-value pairs
 * in m_attributes. Read elements answer look-ups straight from their parsed node until something
 * needs pairs, such as listing by index or a change. ownAttributes then copies the attributes
 * once, flips m_bOwnAttributes and calls noteChange, so the document knows the read tree was
 * altered. Each reader checks the flag first to pick a mode.
 */
#include "qvxmlelement.h"

#include "qvxmlreadnode.h"

#include <pugixml.hpp>

#include <cstring>

namespace
{
// A name the parse can be asked for: one without zero bytes, which no
// parsed name holds.
bool askable(const std::string& name)
{
    // The parse is asked through c_str(), so a zero byte would cut the name short: "id\0x" would
    // match "id".
    return name.find('\0') == std::string::npos;
}
}

qvXMLElement::qvXMLElement(const std::string& name) : qvXMLNode(ELEMENT, name) {}

// Starts with m_bOwnAttributes false, so every look-up goes to the parse until the attributes are
// copied.
qvXMLElement::qvXMLElement(const std::string* pName, const void* pSource)
    : qvXMLNode(ELEMENT, pName, pSource), m_bOwnAttributes(false)
{
}

qvXMLElement::~qvXMLElement() = default;

void qvXMLElement::ownAttributes() const
{
    // Already owned: later calls cost nothing, and noteChange runs only once per element.
    if (m_bOwnAttributes)
        return;
    noteChange();
    std::vector<std::pair<std::string, std::string>> attributes;
    const pugi::xml_node source = qvXMLReadNode::sourceOf(m_pSource);
    // Copies in the parse's order, so attributes keep their document order when listed or written.
    for (pugi::xml_attribute attribute = source.first_attribute(); attribute; attribute = attribute.next_attribute())
        attributes.emplace_back(attribute.name(), attribute.value());
    m_attributes.swap(attributes);
    m_bOwnAttributes = true;
}

const char* qvXMLElement::parsedAttribute(const char* name) const
{
    const pugi::xml_attribute attribute = qvXMLReadNode::sourceOf(m_pSource).attribute(name);
    return attribute.empty() ? nullptr : attribute.value();
}

const char* qvXMLElement::findAttribute(const char* name) const
{
    // In parsed mode, the pointer points into the parse's text. In owned mode, it points into a
    // pair's string, which setAttribute or removeAttribute may move.
    if (!m_bOwnAttributes)
        return parsedAttribute(name);
    for (const auto& attribute : m_attributes)
        if (attribute.first == name)
            return attribute.second.c_str();
    return nullptr;
}

bool qvXMLElement::getAttribute(const std::string& name, std::string& out) const
{
    if (!m_bOwnAttributes)
    {
        // A name holding a zero byte answers false without asking the parse.
        const char* value = askable(name) ? parsedAttribute(name.c_str()) : nullptr;
        if (!value)
            return false;
        out = value;
        return true;
    }
    for (const auto& attribute : m_attributes)
    {
        if (attribute.first == name)
        {
            out = attribute.second;
            return true;
        }
    }
    return false;
}

bool qvXMLElement::hasAttribute(const std::string& name) const
{
    if (!m_bOwnAttributes)
        return askable(name) && parsedAttribute(name.c_str()) != nullptr;
    for (const auto& attribute : m_attributes)
        if (attribute.first == name)
            return true;
    return false;
}

size_t qvXMLElement::getAttributeCount() const
{
    if (m_bOwnAttributes)
        return m_attributes.size();
    // Counts by walking the parsed attributes, so counting never copies them.
    size_t count = 0;
    const pugi::xml_node source = qvXMLReadNode::sourceOf(m_pSource);
    for (pugi::xml_attribute attribute = source.first_attribute(); attribute; attribute = attribute.next_attribute())
        ++count;
    return count;
}

bool qvXMLElement::setAttribute(const std::string& name, const std::string& value)
{
    // Invalid names are refused before ownAttributes, so a refused call leaves a read element
    // uncopied and unmarked. A name already present keeps its position; a new one is appended.
    if (!isValidName(name))
        return false;
    ownAttributes();
    for (auto& attribute : m_attributes)
    {
        if (attribute.first == name)
        {
            attribute.second = value;
            return true;
        }
    }
    // Most elements carry a few attributes: room for them at once.
    if (m_attributes.capacity() == 0)
        m_attributes.reserve(4);
    m_attributes.emplace_back(name, value);
    return true;
}

bool qvXMLElement::removeAttribute(const std::string& name)
{
    // A read element is copied, and its change noted, even when the name turns out to be absent.
    ownAttributes();
    for (auto it = m_attributes.begin(); it != m_attributes.end(); ++it)
    {
        if (it->first == name)
        {
            // erase shifts the later pairs down, so the remaining attributes keep their order.
            m_attributes.erase(it);
            return true;
        }
    }
    return false;
}

const std::pair<std::string, std::string>* qvXMLElement::getAttributeAt(size_t i) const
{
    // Listing by index needs stored pairs, so a read element is copied on its first call here.
    ownAttributes();
    return i < m_attributes.size() ? &m_attributes[i] : nullptr;
}
