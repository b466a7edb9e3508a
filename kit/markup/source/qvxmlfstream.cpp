#include "qvxmlfstream.h"

#include "qvxmldocument.h"
#include "qvxmlelement.h"
#include "qvxmlexception.h"
#include "qvxmlnode.h"
#include "qvxmlreadnode.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace
{
// Whitespace between elements is layout, but an element whose only content
// is whitespace keeps it as its text. Parsing as a fragment shows the text
// outside the top element, which a document may not have.
const unsigned int kParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_declaration | pugi::parse_ws_pcdata_single |
    pugi::parse_fragment;

std::string describe(const std::string& fileName)
{
    return fileName.empty() ? std::string("<memory>") : "\"" + fileName + "\"";
}

[[noreturn]] void throwReadError(const std::string& fileName, const std::string& cause)
{
    throw qvXMLException("XML document " + describe(fileName) + " cannot be read: " + cause);
}

void throwParseError(const std::string& fileName, const pugi::xml_parse_result& result, const std::string& text)
{
    std::ostringstream cause;
    cause << result.description();
    if (result.offset >= 0)
    {
        long line = 1;
        for (size_t i = 0; i < text.size() && static_cast<ptrdiff_t>(i) < result.offset; ++i)
            if (text[i] == '\n')
                ++line;
        cause << " (line " << line << ")";
    }
    throwReadError(fileName, cause.str());
}

// Builds the document's tree over a parse that the document keeps: nodes
// read their names, texts and attributes from it until changed.
void importTree(qvXMLReadStorage& storage, qvXMLDocument& target, const std::string& fileName)
{
    const pugi::xml_document& source = storage.parsed;
    qvXMLNode* pRoot = target.getRoot();
    std::vector<std::pair<pugi::xml_node, qvXMLElement*>> pending;
    for (pugi::xml_node child = source.first_child(); child; child = child.next_sibling())
    {
        switch (child.type())
        {
        case pugi::node_declaration:
            // Files in other encodings have been converted to UTF-8 on reading;
            // a refused version leaves the document's own header.
            target.setHeader(child.attribute("version").value(), "utf-8");
            break;
        case pugi::node_comment:
            qvXMLReadNode::append(pRoot, qvXMLReadNode::makeLeaf(storage, qvXMLNode::COMMENT, child));
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            for (const char* p = child.value(); *p; ++p)
                if (!std::isspace(static_cast<unsigned char>(*p)))
                    throwReadError(fileName, "text outside the top-level element");
            break;
        case pugi::node_element:
        {
            if (pRoot->getChildCount() > 0)
                throwReadError(fileName, "more than one top-level element");
            qvXMLElement* pElement = qvXMLReadNode::makeElement(storage, child);
            qvXMLReadNode::append(pRoot, pElement);
            pending.emplace_back(child, pElement);
            break;
        }
        default:
            break;
        }
    }
    // Depth first without recursion: deeply nested files must not exhaust the stack.
    // Each element's children are walked once, into kids, and then made
    // into lists of their exact size.
    std::vector<std::pair<pugi::xml_node, qvXMLNode::TType>> kids;
    while (!pending.empty())
    {
        pugi::xml_node element = pending.back().first;
        qvXMLElement* pTarget = pending.back().second;
        pending.pop_back();
        kids.clear();
        size_t elements = 0;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        {
            switch (child.type())
            {
            case pugi::node_element:
                ++elements;
                kids.emplace_back(child, qvXMLNode::ELEMENT);
                break;
            case pugi::node_pcdata:
            case pugi::node_cdata:
                kids.emplace_back(child, qvXMLNode::TEXT);
                break;
            case pugi::node_comment:
                kids.emplace_back(child, qvXMLNode::COMMENT);
                break;
            default:
                break;
            }
        }
        if (kids.empty())
            continue;
        qvXMLReadNode::reserve(storage, pTarget, kids.size(), elements);
        const size_t firstPending = pending.size();
        for (const auto& kid : kids)
        {
            if (kid.second == qvXMLNode::ELEMENT)
            {
                qvXMLElement* pElement = qvXMLReadNode::makeElement(storage, kid.first);
                qvXMLReadNode::append(pTarget, pElement);
                pending.emplace_back(kid.first, pElement);
            }
            else
                qvXMLReadNode::append(pTarget, qvXMLReadNode::makeLeaf(storage, kid.second, kid.first));
        }
        // The first child is taken next: the walk then meets the parsed
        // nodes in document order, the order the parse laid them out in
        // memory, instead of jumping back through it.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstPending), pending.end());
    }
}

// Parses the text, which the document keeps (the parse is made in place in
// it), into the document. original() gives the text as it was before the
// parse, for the line of a fault.
template <class Original>
void parseInto(qvXMLDocument& document, std::string text, const std::string& fileName, Original original)
{
    // Build aside and swap, so that a failed read leaves the document as it was.
    qvXMLDocument fresh;
    qvXMLReadStorage& storage = qvXMLReadNode::storageOf(fresh);
    storage.text = std::move(text);
    pugi::xml_parse_result result =
        storage.parsed.load_buffer_inplace(&storage.text[0], storage.text.size(), kParseOptions);
    // A document without any element is accepted: it has no top element.
    if (!result && result.status != pugi::status_no_document_element)
        throwParseError(fileName, result, original());
    importTree(storage, fresh, fileName);
    document.swapContent(fresh);
}

// What a character becomes in an attribute value (first) and in element
// text (second): 0 as it stands, 1 a reference to its code, or an entity.
struct EscapeTable
{
    EscapeTable()
    {
        for (int c = 0; c < 0x20; ++c)
        {
            // A reader normalises whitespace in attributes and every carriage
            // return; character references keep them as they are.
            attribute[c] = kReference;
            text[c] = c == '\n' || c == '\t' ? nullptr : kReference;
        }
        attribute[unsigned('&')] = text[unsigned('&')] = "&amp;";
        attribute[unsigned('<')] = text[unsigned('<')] = "&lt;";
        attribute[unsigned('>')] = text[unsigned('>')] = "&gt;";
        attribute[unsigned('"')] = "&quot;";
    }
    static constexpr const char* kReference = "";
    const char* attribute[256] = {};
    const char* text[256] = {};
};

void escapeInto(std::string& out, const std::string& text, bool attribute)
{
    static const EscapeTable kTable;
    const char* const* escapes = attribute ? kTable.attribute : kTable.text;
    // Runs of plain characters are appended whole.
    const char* run = text.data();
    const char* const end = run + text.size();
    for (const char* p = run; p < end; ++p)
    {
        const unsigned char u = static_cast<unsigned char>(*p);
        const char* escaped = escapes[u];
        if (!escaped)
            continue;
        out.append(run, p);
        if (*escaped)
            out += escaped;
        else
        {
            out += "&#";
            out += std::to_string(u);
            out += ';';
        }
        run = p + 1;
    }
    out.append(run, end);
}

void commentInto(std::string& out, const std::string& text)
{
    // "--" and a final '-' are not allowed in a comment: a blank splits them.
    out += "<!--";
    for (size_t i = 0; i < text.size(); ++i)
    {
        out += text[i];
        if (text[i] == '-' && (i + 1 == text.size() || text[i + 1] == '-'))
            out += ' ';
    }
    out += "-->";
}

bool hasText(const qvXMLNode* pNode)
{
    for (size_t i = 0; i < pNode->getNodeCount(); ++i)
        if (pNode->getNode(i)->getElementType() == qvXMLNode::TEXT)
            return true;
    return false;
}

// Indentation stops growing at this depth, so that a deeply nested document
// (an entity tree thousands of levels deep) is written in a size that grows
// with its nodes, not with the square of its depth.
const size_t kMaxIndent = 32;

void indent(std::string& out, size_t depth)
{
    out.append(depth < kMaxIndent ? depth : kMaxIndent, '\t');
}

// Where serialise puts the text: a string that takes it all, or a file that
// takes it in pieces, so that a large document is never held as one text
// (whose growth would copy it again and again into fresh memory).
class Output
{
public:
    static const size_t kPiece = 64 * 1024;

    explicit Output(std::FILE* pFile = nullptr) : m_pFile(pFile) {}

    // After each node: a full piece goes to the file.
    void pieceDone()
    {
        if (m_pFile && text.size() >= kPiece)
            flush();
    }
    void flush()
    {
        if (m_pFile && !text.empty())
        {
            m_bFailed = m_bFailed || std::fwrite(text.data(), 1, text.size(), m_pFile) != text.size();
            text.clear();
        }
    }
    // Text that goes on as it stands: straight to the file, unless the output
    // is a string.
    void write(const std::string& more)
    {
        if (!m_pFile)
            text += more;
        else if (!more.empty())
            m_bFailed = m_bFailed || std::fwrite(more.data(), 1, more.size(), m_pFile) != more.size();
    }
    bool failed() const { return m_bFailed; }

    std::string text;

private:
    std::FILE* m_pFile;
    bool m_bFailed = false;
};

// Writes the children first to end - 1 of pParent, whose own children stand
// at the given depth, as indented XML: an element whose content holds text
// is written on one line without added blanks, so that its text reads back
// as it was; the others get one child per line, indented by tabs. Markup is
// put in as it stands. Iterative, so that depth costs no stack.
void serialiseChildren(const qvXMLNode* pParent, size_t first, size_t end, size_t depth, Output& output)
{
    std::string& out = output.text;
    struct Frame
    {
        const qvXMLNode* pNode;
        size_t next;
        size_t end;
        bool inlineContent;
    };
    std::vector<Frame> stack;
    stack.reserve(16);
    stack.push_back({pParent, first, end, false});
    while (!stack.empty())
    {
        output.pieceDone();
        // The indentation of the frame's children.
        const size_t level = depth + stack.size() - 1;
        Frame& frame = stack.back();
        if (frame.next == frame.end)
        {
            const qvXMLNode* pDone = frame.pNode;
            const bool wasInline = frame.inlineContent;
            stack.pop_back();
            // The frame of pParent closes nothing.
            if (stack.empty())
                break;
            if (!wasInline)
                indent(out, level - 1);
            out += "</";
            out += pDone->getName();
            out += '>';
            if (!stack.back().inlineContent)
                out += '\n';
            continue;
        }
        const qvXMLNode* pChild = frame.pNode->getNode(frame.next++);
        const bool inlineHere = frame.inlineContent;
        const qvXMLNode::TType type = pChild->getElementType();
        if (!inlineHere && type != qvXMLNode::TEXT && type != qvXMLNode::MARKUP)
            indent(out, level);
        switch (type)
        {
        case qvXMLNode::COMMENT:
            commentInto(out, pChild->getValue());
            if (!inlineHere)
                out += '\n';
            break;
        case qvXMLNode::TEXT:
            escapeInto(out, pChild->getValue(), false);
            break;
        case qvXMLNode::MARKUP:
            output.flush();
            output.write(pChild->getValue());
            break;
        case qvXMLNode::ELEMENT:
        {
            const qvXMLElement* pElement = static_cast<const qvXMLElement*>(pChild);
            out += '<';
            out += pElement->getName();
            const size_t attributes = pElement->getAttributeCount();
            for (size_t a = 0; a < attributes; ++a)
            {
                const auto* pAttribute = pElement->getAttributeAt(a);
                out += ' ';
                out += pAttribute->first;
                out += "=\"";
                escapeInto(out, pAttribute->second, true);
                out += '"';
            }
            const size_t children = pElement->getNodeCount();
            if (children == 0)
            {
                out += "/>";
                if (!inlineHere)
                    out += '\n';
                break;
            }
            out += '>';
            const bool childInline = inlineHere || hasText(pElement);
            if (!childInline)
                out += '\n';
            stack.push_back({pElement, 0, children, childInline});
            break;
        }
        default:
            break;
        }
    }
}

// The document, declaration first.
void serialise(const qvXMLDocument& document, Output& output)
{
    std::string& out = output.text;
    out += "<?xml version=\"";
    out += document.getVersion();
    out += "\" encoding=\"";
    out += document.getEncoding();
    out += "\"?>\n";
    const qvXMLNode* pRoot = document.getRoot();
    serialiseChildren(pRoot, 0, pRoot->getNodeCount(), 0, output);
    output.flush();
}
}

qvXMLFStream::qvXMLFStream() = default;
qvXMLFStream::~qvXMLFStream() = default;

void qvXMLFStream::readDocument(qvXMLDocument& document)
{
    const std::string fileName = document.getFileName();
    parseInto(document, readText(fileName), fileName, [&] {
        // The parse has changed the text it read: the fault's line is
        // counted in the file as it stands.
        try
        {
            return readText(fileName);
        }
        catch (const qvXMLException&)
        {
            return std::string();
        }
    });
}

std::string qvXMLFStream::readText(const std::string& fileName)
{
    std::FILE* pFile = fileName.empty() ? nullptr : std::fopen(fileName.c_str(), "rb");
    if (!pFile)
        throw qvXMLException("XML document " + describe(fileName) + " cannot be opened");
    std::string text;
    // The whole file read straight into the text, in one read of the size
    // it has (and more, should it have grown meanwhile).
    // The size from the file's status: seeking a stream to its end and back
    // costs it a read of its buffer.
    size_t expected = 0;
    struct stat status;
    if (::fstat(::fileno(pFile), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        expected = static_cast<size_t>(status.st_size);
    text.resize(expected);
    text.resize(expected > 0 ? std::fread(&text[0], 1, expected, pFile) : 0);
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), pFile)) > 0)
        text.append(buffer, count);
    const bool failed = std::ferror(pFile) != 0;
    std::fclose(pFile);
    if (failed)
        throwReadError(fileName, "read error");
    return text;
}

void qvXMLFStream::readDocument(qvXMLDocument* pDocument)
{
    if (!pDocument)
        throw qvXMLException("No XML document given to read into");
    readDocument(*pDocument);
}

void qvXMLFStream::readDocumentFromString(qvXMLDocument& document, const std::string& text)
{
    parseInto(document, text, std::string(), [&]() -> const std::string& { return text; });
}

void qvXMLFStream::writeDocument(const qvXMLDocument& document)
{
    const std::string fileName = document.getFileName();
    std::FILE* pFile = fileName.empty() ? nullptr : std::fopen(fileName.c_str(), "wb");
    if (!pFile)
        throw qvXMLException("XML document " + describe(fileName) + " cannot be created");
    try
    {
        writeDocument(document, pFile);
    }
    catch (...)
    {
        std::fclose(pFile);
        throw;
    }
    if (std::fclose(pFile) != 0)
        throw qvXMLException("XML document " + describe(fileName) + " cannot be written");
}

void qvXMLFStream::writeDocument(const qvXMLDocument& document, std::FILE* pFile)
{
    if (!pFile)
        throw qvXMLException("No file given to write the XML document " + describe(document.getFileName()) + " to");
    Output output(pFile);
    serialise(document, output);
    if (output.failed() || std::fflush(pFile) != 0)
        throw qvXMLException("XML document " + describe(document.getFileName()) + " cannot be written");
}

void qvXMLFStream::writeDocument(const qvXMLDocument* pDocument)
{
    if (!pDocument)
        throw qvXMLException("No XML document given to write");
    writeDocument(*pDocument);
}

std::string qvXMLFStream::writeDocumentToString(const qvXMLDocument& document)
{
    Output output;
    serialise(document, output);
    return std::move(output.text);
}

void qvXMLFStream::appendNode(const qvXMLNode& node, size_t depth, std::string& text)
{
    const qvXMLNode* pParent = node.getParent();
    Output output;
    output.text.swap(text);
    if (!pParent)
        serialiseChildren(&node, 0, node.getNodeCount(), depth, output);
    else
    {
        size_t index = 0;
        while (pParent->getNode(index) != &node)
            ++index;
        serialiseChildren(pParent, index, index + 1, depth, output);
    }
    output.text.swap(text);
}
