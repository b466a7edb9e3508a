#ifndef QVXMLREADNODE_H
#define QVXMLREADNODE_H

#include "qvxmldocument.h"
#include "qvxmlelement.h"
#include "qvxmlnode.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a read document keeps beside its tree: the text and pugixml's parse
// of it (which the read nodes point into), the distinct element names and
// the arena the read nodes live in. Private to the markup library.
struct qvXMLReadStorage
{
    qvXMLReadStorage() = default;
    qvXMLReadStorage(const qvXMLReadStorage&) = delete;
    qvXMLReadStorage& operator=(const qvXMLReadStorage&) = delete;
    ~qvXMLReadStorage();

    // Raw memory for one node; released with the storage, never singly.
    void* allocate(size_t size);
    const std::string* internName(const char* name);

    // The text the parse was made in place in (it holds the parsed names
    // and values), unless the parse converted it into a buffer of its own.
    std::unique_ptr<char[]> text;
    pugi::xml_document parsed;
    std::deque<std::string> names;
    // The names by their hash, in an open table of a power-of-two size
    // (null: a free slot). A slot keeps the first and the last eight bytes
    // of its name, which settle the comparison of a name of up to 16 bytes.
    struct NameSlot
    {
        size_t hash;
        std::uint64_t head;
        std::uint64_t tail;
        const std::string* pName;
    };
    std::vector<NameSlot> nameSlots;
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    std::vector<size_t> blockSizes;
    size_t used = 0;
    size_t blockSize = 0;
};

// Builds read nodes: the only code besides the node classes that touches
// their insides.
struct qvXMLReadNode
{
    // The parsed node a read node reads from.
    static pugi::xml_node sourceOf(const void* pSource)
    {
        return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(pSource)));
    }
    // The document's storage, made on first request.
    static qvXMLReadStorage& storageOf(qvXMLDocument& document);
    static qvXMLElement* makeElement(qvXMLReadStorage& storage, pugi::xml_node source);
    static qvXMLNode* makeLeaf(qvXMLReadStorage& storage, qvXMLNode::TType type, pugi::xml_node source);
    // Gives the parent's empty child lists room for that many, taken from
    // the arena.
    static void reserve(qvXMLReadStorage& storage, qvXMLNode* pParent, size_t nodes, size_t elements);
    // Appends without the checks of the public add functions: the parser
    // has checked the names already.
    static void append(qvXMLNode* pParent, qvXMLNode* pChild);
};

#endif
