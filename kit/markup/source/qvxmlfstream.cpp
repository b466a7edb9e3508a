#include "qvxmlfstream.h"

#include "qvxmldocument.h"
#include "qvxmlelement.h"
#include "qvxmlexception.h"
#include "qvxmlnode.h"
#include "qvxmlreadnode.h"

#include <pugixml.hpp>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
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

[[noreturn]] void throwReadError(const std::string& fileName, const std::string& cause, int systemError = 0)
{
    throw qvXMLException("XML document " + describe(fileName) + " cannot be read: " + cause, systemError);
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
// read their names, texts and attributes from it until changed. The parse
// is walked by pugixml's own walker, in document order and without
// recursion (deeply nested files must not exhaust the stack), which costs
// half of a walk through its node accessors. A node is made as the walk
// meets it; the children of an element are gathered until the walk leaves
// it and are then made into lists of their exact size.
class TreeImport : public pugi::xml_tree_walker
{
public:
    TreeImport(qvXMLReadStorage& storage, qvXMLDocument& target) : m_storage(storage), m_target(target) {}

    // The fault that stopped the walk; empty when none.
    const std::string& fault() const { return m_fault; }

    bool for_each(pugi::xml_node& node) override
    {
        const int level = depth();
        while (!m_open.empty() && m_open.back().depth >= level)
            close();
        const pugi::xml_node_type type = node.type();
        if (level == 0)
            return topLevel(node, type);
        qvXMLNode::TType kind;
        switch (type)
        {
        case pugi::node_element:
            kind = qvXMLNode::ELEMENT;
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            kind = qvXMLNode::TEXT;
            break;
        case pugi::node_comment:
            kind = qvXMLNode::COMMENT;
            break;
        default:
            return true;
        }
        // Below the top level every node stands in an element: the walk has
        // met its parent and left everything deeper than the parent since.
        if (m_open.empty())
            return true;
        if (kind == qvXMLNode::ELEMENT)
        {
            qvXMLElement* pElement = qvXMLReadNode::makeElement(m_storage, node);
            m_kids.push_back(pElement);
            ++m_open.back().elements;
            m_open.emplace_back(pElement, level, m_kids.size());
        }
        else
            m_kids.push_back(qvXMLReadNode::makeLeaf(m_storage, kind, node));
        return true;
    }

    bool end(pugi::xml_node&) override
    {
        while (!m_open.empty())
            close();
        return true;
    }

private:
    // An element the walk is inside of, with where its gathered children
    // start in m_kids and how many of them are elements.
    struct Open
    {
        Open(qvXMLElement* pOpened, int level, size_t kids) : pElement(pOpened), depth(level), firstKid(kids) {}

        qvXMLElement* pElement;
        int depth;
        size_t firstKid;
        size_t elements = 0;
    };

    bool topLevel(pugi::xml_node& node, pugi::xml_node_type type)
    {
        qvXMLNode* pRoot = m_target.getRoot();
        switch (type)
        {
        case pugi::node_declaration:
            // Files in other encodings have been converted to UTF-8 on reading;
            // a refused version leaves the document's own header.
            m_target.setHeader(node.attribute("version").value(), "utf-8");
            break;
        case pugi::node_comment:
            qvXMLReadNode::append(pRoot, qvXMLReadNode::makeLeaf(m_storage, qvXMLNode::COMMENT, node));
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            for (const char* p = node.value(); *p; ++p)
            {
                if (!std::isspace(static_cast<unsigned char>(*p)))
                {
                    m_fault = "text outside the top-level element";
                    return false;
                }
            }
            break;
        case pugi::node_element:
        {
            if (pRoot->getChildCount() > 0)
            {
                m_fault = "more than one top-level element";
                return false;
            }
            qvXMLElement* pElement = qvXMLReadNode::makeElement(m_storage, node);
            qvXMLReadNode::append(pRoot, pElement);
            m_open.emplace_back(pElement, 0, m_kids.size());
            break;
        }
        default:
            break;
        }
        return true;
    }

    // The walk has left the innermost open element: its children are all
    // gathered.
    void close()
    {
        const Open open = m_open.back();
        m_open.pop_back();
        const size_t count = m_kids.size() - open.firstKid;
        if (count == 0)
            return;
        qvXMLReadNode::reserve(m_storage, open.pElement, count, open.elements);
        for (size_t i = open.firstKid; i < m_kids.size(); ++i)
            qvXMLReadNode::append(open.pElement, m_kids[i]);
        m_kids.resize(open.firstKid);
    }

    qvXMLReadStorage& m_storage;
    qvXMLDocument& m_target;
    std::vector<Open> m_open;
    std::vector<qvXMLNode*> m_kids;
    std::string m_fault;
};

void importTree(qvXMLReadStorage& storage, qvXMLDocument& target, const std::string& fileName)
{
    TreeImport import(storage, target);
    // The walk stops at a fault instead of throwing through the parser.
    storage.parsed.traverse(import);
    if (!import.fault().empty())
        throwReadError(fileName, import.fault());
}

// Parses the text of that size, which the document keeps (the parse is
// made in place in it), into the document. original() gives the text as it
// was before the parse, for the line of a fault.
template <class Original>
void parseInto(qvXMLDocument& document, std::unique_ptr<char[]> text, size_t size, const std::string& fileName,
               Original original)
{
    // Build aside and swap, so that a failed read leaves the document as it was.
    qvXMLDocument fresh;
    qvXMLReadStorage& storage = qvXMLReadNode::storageOf(fresh);
    storage.text = std::move(text);
    pugi::xml_parse_result result = storage.parsed.load_buffer_inplace(storage.text.get(), size, kParseOptions);
    // A document without any element is accepted: it has no top element.
    if (!result && result.status != pugi::status_no_document_element)
        throwParseError(fileName, result, original());
    importTree(storage, fresh, fileName);
    document.swapContent(fresh);
}

// The whole content of a file, in one read of the size it has (and more,
// should it have grown meanwhile), into memory that nothing fills first.
std::unique_ptr<char[]> readFile(const std::string& fileName, size_t& size)
{
    errno = 0;
    std::FILE* pFile = fileName.empty() ? nullptr : std::fopen(fileName.c_str(), "rb");
    if (!pFile)
    {
        const int error = errno != 0 ? errno : ENOENT;
        throw qvXMLException("XML document " + describe(fileName) + " cannot be opened: " + std::strerror(error),
                             error);
    }
    // The size from the file's status: seeking a stream to its end and back
    // costs it a read of its buffer.
    size_t capacity = 0;
    struct stat status;
    if (::fstat(::fileno(pFile), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        capacity = static_cast<size_t>(status.st_size);
    // One byte more than expected, so that a file that has not grown is
    // known to have ended without a further read.
    capacity += 1;
    std::unique_ptr<char[]> bytes(new char[capacity]);
    size = 0;
    size_t count;
    while ((count = std::fread(bytes.get() + size, 1, capacity - size, pFile)) > 0)
    {
        size += count;
        if (size == capacity)
        {
            capacity *= 2;
            std::unique_ptr<char[]> larger(new char[capacity]);
            std::memcpy(larger.get(), bytes.get(), size);
            bytes.swap(larger);
        }
    }
    const bool failed = std::ferror(pFile) != 0;
    // Taken before the file is closed, which may set it anew.
    const int error = errno != 0 ? errno : EIO;
    std::fclose(pFile);
    if (failed)
        throwReadError(fileName, std::strerror(error), error);
    return bytes;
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
    size_t size = 0;
    std::unique_ptr<char[]> text = readFile(fileName, size);
    parseInto(document, std::move(text), size, fileName, [&] {
        // The parse has changed the text it read: the fault's line is
        // counted in the file as it stands.
        try
        {
            size_t originalSize = 0;
            const std::unique_ptr<char[]> original = readFile(fileName, originalSize);
            return std::string(original.get(), originalSize);
        }
        catch (const qvXMLException&)
        {
            return std::string();
        }
    });
}

std::unique_ptr<char[]> qvXMLFStream::readText(const std::string& fileName, size_t& size)
{
    return readFile(fileName, size);
}

void qvXMLFStream::readDocument(qvXMLDocument* pDocument)
{
    if (!pDocument)
        throw qvXMLException("No XML document given to read into");
    readDocument(*pDocument);
}

void qvXMLFStream::readDocumentFromString(qvXMLDocument& document, const std::string& text)
{
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.data(), text.size());
    parseInto(document, std::move(copy), text.size(), std::string(), [&]() -> const std::string& { return text; });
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
