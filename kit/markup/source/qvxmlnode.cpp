#include "qvxmlnode.h"

#include "qvxmlelement.h"

#include <utility>

qvXMLNode::qvXMLNode(TType type, const std::string& name) : m_type(type), m_name(name) {}

qvXMLNode::~qvXMLNode()
{
    clearChildren();
}

void qvXMLNode::clearChildren()
{
    // Deleting level by level keeps the stack flat however deep a read file
    // nests its elements.
    std::vector<std::unique_ptr<qvXMLNode>> pending;
    pending.swap(m_nodes);
    m_elements.clear();
    while (!pending.empty())
    {
        std::unique_ptr<qvXMLNode> pNode = std::move(pending.back());
        pending.pop_back();
        for (auto& pChild : pNode->m_nodes)
            pending.push_back(std::move(pChild));
        pNode->m_nodes.clear();
        pNode->m_elements.clear();
    }
}

std::string qvXMLNode::getValue() const
{
    if (m_type == COMMENT || m_type == TEXT)
        return m_text;
    std::string text;
    if (m_type == ELEMENT)
    {
        for (const auto& pNode : m_nodes)
            if (pNode->m_type == TEXT)
                text += pNode->m_text;
    }
    return text;
}

void qvXMLNode::setValue(const std::string& text)
{
    if (m_type == COMMENT || m_type == TEXT)
    {
        m_text = text;
        return;
    }
    if (m_type != ELEMENT)
        return;
    std::vector<std::unique_ptr<qvXMLNode>> kept;
    kept.reserve(m_nodes.size() + 1);
    for (auto& pNode : m_nodes)
        if (pNode->m_type != TEXT)
            kept.push_back(std::move(pNode));
    // After the swap m_nodes holds the removed text nodes, which are leaves.
    m_nodes.swap(kept);
    if (!text.empty())
    {
        std::unique_ptr<qvXMLNode> pText(new qvXMLNode(TEXT, std::string()));
        pText->m_text = text;
        pText->m_pParent = this;
        m_nodes.insert(m_nodes.begin(), std::move(pText));
    }
    rebuildElementIndex();
}

qvXMLElement* qvXMLNode::getChild(size_t i) const
{
    return i < m_elements.size() ? m_elements[i] : nullptr;
}

qvXMLElement* qvXMLNode::getChild(const std::string& name) const
{
    for (qvXMLElement* pElement : m_elements)
        if (pElement->getName() == name)
            return pElement;
    return nullptr;
}

qvXMLNode* qvXMLNode::getNode(size_t i) const
{
    return i < m_nodes.size() ? m_nodes[i].get() : nullptr;
}

qvXMLNode* qvXMLNode::insertNode(std::unique_ptr<qvXMLNode> pNode, size_t index)
{
    pNode->m_pParent = this;
    qvXMLNode* pResult = pNode.get();
    if (index >= m_nodes.size())
    {
        m_nodes.push_back(std::move(pNode));
        if (pResult->m_type == ELEMENT)
            m_elements.push_back(static_cast<qvXMLElement*>(pResult));
    }
    else
    {
        m_nodes.insert(m_nodes.begin() + static_cast<std::ptrdiff_t>(index), std::move(pNode));
        rebuildElementIndex();
    }
    return pResult;
}

void qvXMLNode::rebuildElementIndex()
{
    m_elements.clear();
    for (const auto& pNode : m_nodes)
        if (pNode->m_type == ELEMENT)
            m_elements.push_back(static_cast<qvXMLElement*>(pNode.get()));
}

qvXMLElement* qvXMLNode::addElement(const std::string& name, size_t index)
{
    if (m_type == COMMENT || m_type == TEXT)
        return nullptr;
    // A well-formed document has exactly one top-level element.
    if (m_type == DOCUMENT && !m_elements.empty())
        return nullptr;
    if (!isValidName(name))
        return nullptr;
    return static_cast<qvXMLElement*>(insertNode(std::unique_ptr<qvXMLNode>(new qvXMLElement(name)), index));
}

qvXMLNode* qvXMLNode::addComment(const std::string& text, size_t index)
{
    if (m_type == COMMENT || m_type == TEXT)
        return nullptr;
    std::unique_ptr<qvXMLNode> pComment(new qvXMLNode(COMMENT, std::string()));
    pComment->m_text = text;
    return insertNode(std::move(pComment), index);
}

qvXMLNode* qvXMLNode::addText(const std::string& text, size_t index)
{
    if (m_type != ELEMENT)
        return nullptr;
    std::unique_ptr<qvXMLNode> pText(new qvXMLNode(TEXT, std::string()));
    pText->m_text = text;
    return insertNode(std::move(pText), index);
}

bool qvXMLNode::removeNode(qvXMLNode* pChild)
{
    for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it)
    {
        if (it->get() != pChild)
            continue;
        std::unique_ptr<qvXMLNode> pRemoved = std::move(*it);
        m_nodes.erase(it);
        rebuildElementIndex();
        pRemoved->clearChildren();
        return true;
    }
    return false;
}

bool qvXMLNode::isValidName(const std::string& name)
{
    if (name.empty())
        return false;
    // Bytes from 0x80 belong to UTF-8 sequences of letters; XML accepts most
    // of them in names, and texts here are plain 8-bit strings.
    auto isStart = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    };
    auto isPart = [&](unsigned char c) {
        return isStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    };
    if (!isStart(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!isPart(static_cast<unsigned char>(c)))
            return false;
    return true;
}
