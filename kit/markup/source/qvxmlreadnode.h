#ifndef QVXMLREADNODE_H
#define QVXMLREADNODE_H

#include "qvxmldocument.h"
#include "qvxmlelement.h"
#include "qvxmlnode.h"

#include <pugixml.hpp>

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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

    std::string text;
    pugi::xml_document parsed;
    std::deque<std::string> names;
    std::unordered_map<std::string_view, const std::string*> nameIndex;
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    size_t used = 0;
    size_t blockSize = 0;
};

// Builds read nodes: the only code besides the node classes that touches
// their insides.
struct qvXMLReadNode
{
    // The document's storage, made on first request.
    static qvXMLReadStorage& storageOf(qvXMLDocument& document);
    static qvXMLElement* makeElement(qvXMLReadStorage& storage, pugi::xml_node source);
    static qvXMLNode* makeLeaf(qvXMLReadStorage& storage, qvXMLNode::TType type, pugi::xml_node source);
    static void reserve(qvXMLNode* pParent, size_t nodes, size_t elements);
    // Appends without the checks of the public add functions: the parser
    // has checked the names already.
    static void append(qvXMLNode* pParent, qvXMLNode* pChild);
};

#endif
