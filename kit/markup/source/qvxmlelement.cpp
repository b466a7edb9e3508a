#include "qvxmlelement.h"

#include <cstring>

namespace
{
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

qvXMLElement::qvXMLElement(const std::string* pName, const void* pSource, const char* const* pAttributes,
                           size_t count)
    : qvXMLNode(ELEMENT, pName, pSource), m_bOwnAttributes(false), m_pParsedAttributes(pAttributes),
      m_nParsedAttributes(count)
{
}

qvXMLElement::~qvXMLElement() = default;

void qvXMLElement::ownAttributes() const
{
    if (m_bOwnAttributes)
        return;
    noteChange();
    std::vector<std::pair<std::string, std::string>> attributes;
    attributes.reserve(m_nParsedAttributes);
    for (size_t i = 0; i < m_nParsedAttributes; ++i)
        attributes.emplace_back(m_pParsedAttributes[2 * i], m_pParsedAttributes[2 * i + 1]);
    m_attributes.swap(attributes);
    m_bOwnAttributes = true;
}

const char* qvXMLElement::findAttribute(const char* name) const
{
    if (!m_bOwnAttributes)
    {
        for (size_t i = 0; i < m_nParsedAttributes; ++i)
        {
            // Names are a few letters long: comparing in place beats a call,
            // and the first letters settle most misses.
            const char* parsed = m_pParsedAttributes[2 * i];
            const char* wanted = name;
            while (*parsed == *wanted && *wanted != '\0')
            {
                ++parsed;
                ++wanted;
            }
            if (*parsed == *wanted)
                return m_pParsedAttributes[2 * i + 1];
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
        for (size_t i = 0; i < m_nParsedAttributes; ++i)
        {
            if (sameName(m_pParsedAttributes[2 * i], name))
            {
                out = m_pParsedAttributes[2 * i + 1];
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
        for (size_t i = 0; i < m_nParsedAttributes; ++i)
            if (sameName(m_pParsedAttributes[2 * i], name))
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
    return m_bOwnAttributes ? m_attributes.size() : m_nParsedAttributes;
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
    // Most elements carry a few attributes: room for them at once.
    if (m_attributes.capacity() == 0)
        m_attributes.reserve(4);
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
