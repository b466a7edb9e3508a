#ifndef QVXMLFSTREAM_H
#define QVXMLFSTREAM_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

class qvXMLDocument;
class qvXMLNode;

// Reads XML files into documents and writes documents to files, under the
// file name the document carries. Failures are thrown as qvXMLException
// (derived from std::exception); nothing is returned. A failed read leaves
// the document as it was; a successful one replaces its whole content.
class qvXMLFStream
{
public:
    qvXMLFStream();
    virtual ~qvXMLFStream();

    // Throws when the file cannot be opened or read or holds malformed XML
    // (more than one top-level element counts as malformed). A document
    // without any element reads as one without top element.
    void readDocument(qvXMLDocument& document);
    void readDocument(qvXMLDocument* pDocument);
    // Writes the declaration, then the document node's children in order,
    // indented with tabs. Throws when the file cannot be created or written.
    void writeDocument(const qvXMLDocument& document);
    void writeDocument(const qvXMLDocument* pDocument);
    // The same into a file the caller opened and closes (flushed, not
    // closed); throws when a write fails, with errno as the failing call
    // left it.
    void writeDocument(const qvXMLDocument& document, std::FILE* pFile);

    // The whole text of a file, for readers that take a document piece by
    // piece: its size bytes, read into memory that nothing filled first (the
    // text's only copy); throws as readDocument does when it cannot be read.
    std::unique_ptr<char[]> readText(const std::string& fileName, size_t& size);

    // The same reading and writing on a text in memory.
    void readDocumentFromString(qvXMLDocument& document, const std::string& text);
    std::string writeDocumentToString(const qvXMLDocument& document);
    // Appends the node as writeDocument writes it where its children stand
    // at the given depth of a document: an element (with its subtree) that
    // is one line or several, each line indented and ended; the document
    // node gives its children. A writer that makes a large document piece
    // by piece keeps the text and hands it to an element as markup.
    void appendNode(const qvXMLNode& node, size_t depth, std::string& text);
};

#endif
