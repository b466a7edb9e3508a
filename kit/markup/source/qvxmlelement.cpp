#include "qvxmlelement.h"

#include <pugixml.hpp>

#include <cstring>

namespace
{
pugi::xml_node sourceOf(const void* pSource)
{
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(pSource)));
}

// Compares a parsed attribute name with a name that may hold any byte.
bool sameName(const char* parsed, const std::string& name)
{
    for (size_t i = 0; i < name.size(); ++i)
        if (parsed[i] == '\0' || parsed[i] != name[i])
            return false;
    return parsed[name.size()] == '\0';
}
}

qvXMLElement::qvXMLElement(const std::string& name) : qvXMLNode(ELEMENT, name) {}

qvXMLElement::qvXMLElement(const std::string* pName, const void* pSource)
    : qvXMLNode(ELEMENT, pName, pSource), m_bOwnAttributes(false)
{
}

qvXMLElement::~qvXMLElement() = default;

void qvXMLElement::ownAttributes() const
{
    if (m_bOwnAttributes)
        return;
    std::vector<std::pair<std::string, std::string>> attributes;
    for (pugi::xml_attribute attribute = sourceOf(m_pSource).first_attribute(); attribute;
         attribute = attribute.next_attribute())
        attributes.emplace_back(attribute.name(), attribute.value());
    m_attributes.swap(attributes);
    m_bOwnAttributes = true;
}

const char* qvXMLElement::findAttribute(const char* name) const
{
    if (!m_bOwnAttributes)
    {
        for (pugi::xml_attribute attribute = sourceOf(m_pSource).first_attribute(); attribute;
             attribute = attribute.next_attribute())
        {
            // The first letter settles most misses without a call.
            const char* parsed = attribute.name();
            if (parsed[0] == name[0] && std::strcmp(parsed, name) == 0)
                return attribute.value();
        }
        return nullptr;
    }
    for (const auto& attribute : m_attributes)
        if (attribute.first == name)
            return attribute.second.c_str();
    return nullptr;
}

bool qvXMLElement::getAttribute(const std::string& name, std::string& out) const
{
    if (!m_bOwnAttributes)
    {
        for (pugi::xml_attribute attribute = sourceOf(m_pSource).first_attribute(); attribute;
             attribute = attribute.next_attribute())
        {
            if (sameName(attribute.name(), name))
            {
                out = attribute.value();
                return true;
            }
        }
        return false;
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
    {
        for (pugi::xml_attribute attribute = sourceOf(m_pSource).first_attribute(); attribute;
             attribute = attribute.next_attribute())
            if (sameName(attribute.name(), name))
                return true;
        return false;
    }
    for (const auto& attribute : m_attributes)
        if (attribute.first == name)
            return true;
    return false;
}

size_t qvXMLElement::getAttributeCount() const
{
    if (m_bOwnAttributes)
        return m_attributes.size();
    size_t count = 0;
    for (pugi::xml_attribute attribute = sourceOf(m_pSource).first_attribute(); attribute;
         attribute = attribute.next_attribute())
        ++count;
    return count;
}

bool qvXMLElement::setAttribute(const std::string& name, const std::string& value)
{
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
    m_attributes.emplace_back(name, value);
    return true;
}

bool qvXMLElement::removeAttribute(const std::string& name)
{
    ownAttributes();
    for (auto it = m_attributes.begin(); it != m_attributes.end(); ++it)
    {
        if (it->first == name)
        {
            m_attributes.erase(it);
            return true;
        }
    }
    return false;
}

const std::pair<std::string, std::string>* qvXMLElement::getAttributeAt(size_t i) const
{
    ownAttributes();
    return i < m_attributes.size() ? &m_attributes[i] : nullptr;
}
