/*
 * Holds the document node, the declaration's version and encoding, the file name and, for a read
 * document, the storage its read tree lives in. The header accepts only version 1.0 and UTF-8.
 * clear and swapContent handle the tree and its storage together, so read nodes stay beside the
 * parse memory they point into.
 */
#include "qvxmldocument.h"

#include "qvxmlelement.h"
#include "qvxmlnode.h"
#include "qvxmlreadnode.h"

#include <cctype>

namespace
{
const char* const kVersion = "1.0";
const char* const kEncoding = "utf-8";

// ASCII comparison that ignores case, using tolower on unsigned char; strings of different lengths
// fail at once.
bool equalsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}

qvXMLDocument::qvXMLDocument()
    : m_version(kVersion), m_encoding(kEncoding), m_pRoot(new qvXMLNode(qvXMLNode::DOCUMENT, std::string()))
{
}

// Delegates first, so the root and the default header are in place before the file name is set.
qvXMLDocument::qvXMLDocument(const std::string& fileName) : qvXMLDocument()
{
    m_fileName = fileName;
}

qvXMLDocument::~qvXMLDocument() = default;

bool qvXMLDocument::setHeader(const std::string& version, const std::string& encoding)
{
    // Only version exactly "1.0" and encoding "utf-8" in any letter case (e.g. "UTF-8") are
    // accepted. Anything else answers false and keeps the current header. An accepted encoding is
    // stored in the caller's letter case.
    if (version != kVersion || !equalsNoCase(encoding, kEncoding))
        return false;
    m_version = version;
    m_encoding = encoding;
    return true;
}

qvXMLElement* qvXMLDocument::getTopLevelElement() const
{
    // The root holds at most one element, so child 0 is the top element, or null when there is
    // none.
    return m_pRoot->getChild(0);
}

void qvXMLDocument::clear()
{
    // Children go before the storage, because the child lists of read nodes take their memory from
    // that storage. The header then returns to its defaults.
    m_pRoot->clearChildren();
    m_pStorage.reset();
    m_version = kVersion;
    m_encoding = kEncoding;
}

void qvXMLDocument::swapContent(qvXMLDocument& other)
{
    m_version.swap(other.m_version);
    m_encoding.swap(other.m_encoding);
    m_pRoot.swap(other.m_pRoot);
    m_pStorage.swap(other.m_pStorage);
}

qvXMLReadStorage& qvXMLReadNode::storageOf(qvXMLDocument& document)
{
    // The storage is created on first request and kept until clear, a swap or the document's end.
    if (!document.m_pStorage)
        document.m_pStorage.reset(new qvXMLReadStorage);
    return *document.m_pStorage;
}
