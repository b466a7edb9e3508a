#ifndef QVXMLDOCUMENT_H
#define QVXMLDOCUMENT_H

#include <memory>
#include <string>

class qvXMLNode;
class qvXMLElement;
struct qvXMLReadStorage;
struct qvXMLReadNode;

// An XML document in memory: the file it is read from or written to, the
// declaration header and the tree under the document node. The document owns
// the whole tree; its nodes live until the document is cleared, read anew or
// destroyed. Read and written by qvXMLFStream.
class qvXMLDocument
{
public:
    qvXMLDocument();
    explicit qvXMLDocument(const std::string& fileName);
    virtual ~qvXMLDocument();

    qvXMLDocument(const qvXMLDocument&) = delete;
    qvXMLDocument& operator=(const qvXMLDocument&) = delete;

    void setFileName(const std::string& fileName) { m_fileName = fileName; }
    const std::string& getFileName() const { return m_fileName; }

    // The declaration written ahead of everything else. Only XML "1.0" in
    // "utf-8" (any letter case) is written; other values are refused with
    // false and leave the header as it was. A new document already has this
    // header; a read takes the file's declaration.
    bool setHeader(const std::string& version, const std::string& encoding);
    const std::string& getVersion() const { return m_version; }
    const std::string& getEncoding() const { return m_encoding; }

    // The document node: parent of the top comments and the top element.
    qvXMLNode* getRoot() const { return m_pRoot.get(); }
    // The top element, null when the document has none.
    qvXMLElement* getTopLevelElement() const;

    // Deletes every node and resets the header; the file name stays.
    void clear();
    // Exchanges header and tree (not the file names) with another document.
    // Nodes stay valid and now belong to the other document.
    void swapContent(qvXMLDocument& other);

    // Read documents take their memory in blocks, and the blocks of a
    // document that goes are kept (up to 2 MiB per thread) for the next read
    // on the same thread. This gives back what the calling thread keeps.
    static void releaseSpareMemory();

private:
    std::string m_fileName;
    std::string m_version;
    std::string m_encoding;
    // The parsed text a read tree reads from; declared ahead of the root so
    // that the tree goes first.
    std::unique_ptr<qvXMLReadStorage> m_pStorage;
    std::unique_ptr<qvXMLNode> m_pRoot;

    friend struct qvXMLReadNode;
};

#endif
