#include "qvxmlnode.h"

#include "qvxmlelement.h"
#include "qvxmlreadnode.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace
{
const std::string kNoName;

pugi::xml_node sourceOf(const void* pSource)
{
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(pSource)));
}
}

qvXMLNode::qvXMLNode(TType type, const std::string& name) : m_type(type), m_pName(&kNoName)
{
    if (type == ELEMENT)
    {
        m_own = name;
        m_pName = &m_own;
    }
}

qvXMLNode::qvXMLNode(TType type, const std::string* pName, const void* pSource)
    : m_pSource(pSource), m_type(type), m_pName(pName ? pName : &kNoName), m_bInArena(true)
{
}

qvXMLNode::~qvXMLNode()
{
    clearChildren();
}

void qvXMLNode::destroy(qvXMLNode* pNode)
{
    if (pNode->m_bInArena)
        pNode->~qvXMLNode(); // the arena keeps the memory until the document goes
    else
        delete pNode;
}

void qvXMLNode::clearChildren()
{
    // Deleting level by level keeps the stack flat however deep a read file
    // nests its elements.
    std::vector<qvXMLNode*> pending;
    pending.swap(m_nodes);
    m_elements.clear();
    while (!pending.empty())
    {
        qvXMLNode* pNode = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), pNode->m_nodes.begin(), pNode->m_nodes.end());
        pNode->m_nodes.clear();
        pNode->m_elements.clear();
        destroy(pNode);
    }
}

std::string qvXMLNode::getValue() const
{
    if (m_type == COMMENT || m_type == TEXT)
        return m_pSource ? std::string(sourceOf(m_pSource).value()) : m_own;
    std::string text;
    if (m_type == ELEMENT)
    {
        for (const qvXMLNode* pNode : m_nodes)
        {
            if (pNode->m_type != TEXT)
                continue;
            if (pNode->m_pSource)
                text += sourceOf(pNode->m_pSource).value();
            else
                text += pNode->m_own;
        }
    }
    return text;
}

void qvXMLNode::setValue(const std::string& text)
{
    if (m_type == COMMENT || m_type == TEXT)
    {
        m_own = text;
        m_pSource = nullptr;
        return;
    }
    if (m_type != ELEMENT)
        return;
    std::vector<qvXMLNode*> kept;
    kept.reserve(m_nodes.size() + 1);
    std::vector<qvXMLNode*> removed;
    for (qvXMLNode* pNode : m_nodes)
        (pNode->m_type != TEXT ? kept : removed).push_back(pNode);
    m_nodes.swap(kept);
    // Text nodes are leaves.
    for (qvXMLNode* pNode : removed)
        destroy(pNode);
    if (!text.empty())
    {
        qvXMLNode* pText = new qvXMLNode(TEXT, std::string());
        pText->m_own = text;
        pText->m_pParent = this;
        m_nodes.insert(m_nodes.begin(), pText);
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
    return i < m_nodes.size() ? m_nodes[i] : nullptr;
}

qvXMLNode* qvXMLNode::insertNode(qvXMLNode* pNode, size_t index)
{
    pNode->m_pParent = this;
    try
    {
        if (index >= m_nodes.size())
        {
            m_nodes.push_back(pNode);
            if (pNode->m_type == ELEMENT)
            {
                try
                {
                    m_elements.push_back(static_cast<qvXMLElement*>(pNode));
                }
                catch (...)
                {
                    m_nodes.pop_back();
                    throw;
                }
            }
        }
        else
        {
            m_nodes.insert(m_nodes.begin() + static_cast<std::ptrdiff_t>(index), pNode);
            rebuildElementIndex();
        }
    }
    catch (...)
    {
        destroy(pNode);
        throw;
    }
    return pNode;
}

void qvXMLNode::rebuildElementIndex()
{
    m_elements.clear();
    for (qvXMLNode* pNode : m_nodes)
        if (pNode->m_type == ELEMENT)
            m_elements.push_back(static_cast<qvXMLElement*>(pNode));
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
    return static_cast<qvXMLElement*>(insertNode(new qvXMLElement(name), index));
}

qvXMLNode* qvXMLNode::addComment(const std::string& text, size_t index)
{
    if (m_type == COMMENT || m_type == TEXT)
        return nullptr;
    qvXMLNode* pComment = new qvXMLNode(COMMENT, std::string());
    pComment->m_own = text;
    return insertNode(pComment, index);
}

qvXMLNode* qvXMLNode::addText(const std::string& text, size_t index)
{
    if (m_type != ELEMENT)
        return nullptr;
    qvXMLNode* pText = new qvXMLNode(TEXT, std::string());
    pText->m_own = text;
    return insertNode(pText, index);
}

bool qvXMLNode::removeNode(qvXMLNode* pChild)
{
    auto it = std::find(m_nodes.begin(), m_nodes.end(), pChild);
    if (it == m_nodes.end())
        return false;
    m_nodes.erase(it);
    rebuildElementIndex();
    pChild->clearChildren();
    destroy(pChild);
    return true;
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

// Read nodes ------------------------------------------------------------

qvXMLReadStorage::~qvXMLReadStorage() = default;

void* qvXMLReadStorage::allocate(size_t size)
{
    const size_t align = alignof(std::max_align_t);
    size = (size + align - 1) / align * align;
    if (blocks.empty() || used + size > blockSize)
    {
        // Blocks below the allocator's mapping threshold are reused from
        // one read to the next instead of being mapped afresh.
        blockSize = std::max<size_t>(size, 32 * 1024);
        blocks.emplace_back(new unsigned char[blockSize]);
        used = 0;
    }
    void* p = blocks.back().get() + used;
    used += size;
    return p;
}

const std::string* qvXMLReadStorage::internName(const char* name)
{
    const std::string_view key(name);
    auto it = nameIndex.find(key);
    if (it != nameIndex.end())
        return it->second;
    names.emplace_back(key);
    const std::string* pName = &names.back();
    nameIndex.emplace(std::string_view(*pName), pName);
    return pName;
}

qvXMLElement* qvXMLReadNode::makeElement(qvXMLReadStorage& storage, pugi::xml_node source)
{
    const std::string* pName = storage.internName(source.name());
    void* p = storage.allocate(sizeof(qvXMLElement));
    return new (p) qvXMLElement(pName, source.internal_object());
}

qvXMLNode* qvXMLReadNode::makeLeaf(qvXMLReadStorage& storage, qvXMLNode::TType type, pugi::xml_node source)
{
    void* p = storage.allocate(sizeof(qvXMLNode));
    return new (p) qvXMLNode(type, nullptr, source.internal_object());
}

void qvXMLReadNode::reserve(qvXMLNode* pParent, size_t nodes, size_t elements)
{
    pParent->m_nodes.reserve(nodes);
    pParent->m_elements.reserve(elements);
}

void qvXMLReadNode::append(qvXMLNode* pParent, qvXMLNode* pChild)
{
    pChild->m_pParent = pParent;
    pParent->m_nodes.push_back(pChild);
    if (pChild->m_type == qvXMLNode::ELEMENT)
        pParent->m_elements.push_back(static_cast<qvXMLElement*>(pChild));
}
