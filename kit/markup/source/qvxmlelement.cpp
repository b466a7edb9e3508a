#include "qvxmlelement.h"

qvXMLElement::qvXMLElement(const std::string& name) : qvXMLNode(ELEMENT, name) {}

qvXMLElement::~qvXMLElement() = default;

bool qvXMLElement::getAttribute(const std::string& name, std::string& out) const
{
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
    for (const auto& attribute : m_attributes)
        if (attribute.first == name)
            return true;
    return false;
}

bool qvXMLElement::setAttribute(const std::string& name, const std::string& value)
{
    if (!isValidName(name))
        return false;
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
    return i < m_attributes.size() ? &m_attributes[i] : nullptr;
}
