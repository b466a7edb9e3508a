#include "qvxmlnode.h"

#include "qvxmlelement.h"
#include "qvxmlreadnode.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace
{
const std::string kNoName;

pugi::xml_node sourceOf(const void* pSource)
{
    return qvXMLReadNode::sourceOf(pSource);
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
    std::vector<qvXMLNode*> pending(m_nodes.begin(), m_nodes.end());
    // Gives the lists' memory back (to the heap or to the arena).
    NodeList().swap(m_nodes);
    ElementList().swap(m_elements);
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
    if (m_type == COMMENT || m_type == TEXT || m_type == MARKUP)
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
    noteChange();
    if (m_type == COMMENT || m_type == TEXT || m_type == MARKUP)
    {
        m_own = text;
        m_pSource = nullptr;
        return;
    }
    if (m_type != ELEMENT)
        return;
    NodeList kept;
    kept.reserve(m_nodes.size() + 1);
    NodeList removed;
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

qvXMLElement* qvXMLNode::getChild(std::string_view name) const
{
    // Taking a view spares callers that name the child by a literal the
    // making of a string for each look-up.
    for (qvXMLElement* pElement : m_elements)
        if (std::string_view(pElement->getName()) == name)
            return pElement;
    return nullptr;
}

qvXMLNode* qvXMLNode::getNode(size_t i) const
{
    return i < m_nodes.size() ? m_nodes[i] : nullptr;
}

void qvXMLNode::noteChange() const
{
    if (!m_bInArena)
        return;
    const qvXMLNode* pTop = this;
    while (pTop->m_pParent)
        pTop = pTop->m_pParent;
    pTop->m_bReadTreeChanged = true;
}

void qvXMLNode::releaseReadTree()
{
    if (m_bReadTreeChanged)
    {
        clearChildren();
        m_bReadTreeChanged = false;
        return;
    }
    NodeList nodes;
    nodes.swap(m_nodes);
    ElementList().swap(m_elements);
    for (qvXMLNode* pNode : nodes)
    {
        // Comments added to the document node by hand are its own.
        if (!pNode->m_bInArena)
        {
            pNode->clearChildren();
            destroy(pNode);
        }
    }
}

qvXMLNode* qvXMLNode::insertNode(qvXMLNode* pNode, size_t index)
{
    noteChange();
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
    if (m_type == COMMENT || m_type == TEXT || m_type == MARKUP)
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
    if (m_type == COMMENT || m_type == TEXT || m_type == MARKUP)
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

qvXMLNode* qvXMLNode::addMarkup(std::string text, size_t index)
{
    if (m_type != ELEMENT)
        return nullptr;
    qvXMLNode* pMarkup = new qvXMLNode(MARKUP, std::string());
    pMarkup->m_own = std::move(text);
    return insertNode(pMarkup, index);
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

namespace
{
const size_t kBlockSize = 32 * 1024;
// At most this many spare blocks (2 MiB) are kept per thread: enough for a
// scene of some thousand objects read again and again, little when idle.
const size_t kSpareBlocks = 64;

// Blocks of documents gone, kept for the next read on the thread: memory
// handed back to the allocator in one piece is often returned to the system
// and would have to be faulted in again by every read.
// True once the thread's spare list is gone (documents may still die later,
// during the exit of the program).
thread_local bool t_bSpareGone = false;

struct SpareBlocks
{
    ~SpareBlocks() { t_bSpareGone = true; }
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
};

std::vector<std::unique_ptr<unsigned char[]>>* spareBlocks()
{
    if (t_bSpareGone)
        return nullptr;
    thread_local SpareBlocks spare;
    return &spare.blocks;
}
}

void qvXMLDocument::releaseSpareMemory()
{
    if (std::vector<std::unique_ptr<unsigned char[]>>* pSpare = spareBlocks())
        std::vector<std::unique_ptr<unsigned char[]>>().swap(*pSpare);
}

qvXMLReadStorage::~qvXMLReadStorage()
{
    std::vector<std::unique_ptr<unsigned char[]>>* pSpare = spareBlocks();
    for (size_t i = 0; pSpare && i < blocks.size() && i < blockSizes.size() && pSpare->size() < kSpareBlocks; ++i)
    {
        // Only standard blocks fit any request that a new one would serve.
        if (blockSizes[i] == kBlockSize)
            pSpare->push_back(std::move(blocks[i]));
    }
}

void* qvXMLNode::arenaAllocate(qvXMLReadStorage* pStorage, size_t size)
{
    return pStorage->allocate(size);
}

void* qvXMLReadStorage::allocate(size_t size)
{
    const size_t align = alignof(std::max_align_t);
    size = (size + align - 1) / align * align;
    if (blocks.empty() || used + size > blockSize)
    {
        blockSize = std::max<size_t>(size, kBlockSize);
        std::vector<std::unique_ptr<unsigned char[]>>* pSpare = spareBlocks();
        if (blockSize == kBlockSize && pSpare && !pSpare->empty())
        {
            blocks.push_back(std::move(pSpare->back()));
            pSpare->pop_back();
        }
        else
            blocks.emplace_back(new unsigned char[blockSize]);
        blockSizes.push_back(blockSize);
        used = 0;
    }
    void* p = blocks.back().get() + used;
    used += size;
    return p;
}

const std::string* qvXMLReadStorage::internName(const char* name)
{
    // Names are short and differ early or late: their first and last eight
    // bytes and their length make the hash, and settle the comparison of
    // names of up to 16 bytes without a pass over every byte.
    const size_t length = std::strlen(name);
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::memcpy(&head, name, length < 8 ? length : 8);
    if (length > 8)
        std::memcpy(&tail, name + length - 8, 8);
    const std::uint64_t mixed = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ length;
    const size_t hash = static_cast<size_t>(mixed ^ (mixed >> 29));
    if (nameSlots.empty())
        nameSlots.assign(64, NameSlot{0, 0, 0, nullptr});
    size_t mask = nameSlots.size() - 1;
    size_t i = hash & mask;
    for (; nameSlots[i].pName; i = (i + 1) & mask)
    {
        const NameSlot& slot = nameSlots[i];
        if (slot.hash == hash && slot.head == head && slot.tail == tail && slot.pName->size() == length &&
            (length <= 16 || std::memcmp(slot.pName->data() + 8, name + 8, length - 16) == 0))
            return slot.pName;
    }
    names.emplace_back(name, length);
    const std::string* pName = &names.back();
    nameSlots[i] = NameSlot{hash, head, tail, pName};
    // At most half full, so that a miss ends soon.
    if (names.size() * 2 > nameSlots.size())
    {
        std::vector<NameSlot> slots(nameSlots.size() * 2, NameSlot{0, 0, 0, nullptr});
        mask = slots.size() - 1;
        for (const NameSlot& slot : nameSlots)
        {
            if (!slot.pName)
                continue;
            size_t j = slot.hash & mask;
            while (slots[j].pName)
                j = (j + 1) & mask;
            slots[j] = slot;
        }
        nameSlots.swap(slots);
    }
    return pName;
}

qvXMLElement* qvXMLReadNode::makeElement(qvXMLReadStorage& storage, pugi::xml_node source)
{
    void* p = storage.allocate(sizeof(qvXMLElement));
    return new (p) qvXMLElement(storage.internName(source.name()), source.internal_object());
}

qvXMLNode* qvXMLReadNode::makeLeaf(qvXMLReadStorage& storage, qvXMLNode::TType type, pugi::xml_node source)
{
    void* p = storage.allocate(sizeof(qvXMLNode));
    return new (p) qvXMLNode(type, nullptr, source.internal_object());
}

void qvXMLReadNode::reserve(qvXMLReadStorage& storage, qvXMLNode* pParent, size_t nodes, size_t elements)
{
    qvXMLNode::NodeList(qvXMLNode::ChildAllocator<qvXMLNode*>(&storage)).swap(pParent->m_nodes);
    qvXMLNode::ElementList(qvXMLNode::ChildAllocator<qvXMLElement*>(&storage)).swap(pParent->m_elements);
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
