/*
 * Checks that a text is well-formed XML and reports each element to a handler, without building a
 * tree or copying text. The scan finds each '<' with memchr, lets markup() pick the construct from
 * its first bytes, and keeps a stack of the elements that are open so that every end tag can be
 * matched with its start tag. The text is only checked for white space outside the top element;
 * inside elements it is skipped. Any fault throws qvXMLException with the line on which it was
 * found. attribute() later reads one value out of the text of a start tag that has already been
 * checked, resolving references as it goes.
 */
#include "qvxmlscanner.h"

#include "qvxmlexception.h"

#include <cstring>
#include <vector>

namespace
{
// What each byte is to the scan, looked up once per byte rather than
// tested against each kind in turn.
enum : unsigned char
{
    // Bit flags, so that one byte of the table can carry several kinds at once; every byte with
    // kNameStart also has kNamePart.
    kSpace = 1,
    // The characters a full read accepts in names: letters, '_' and ':'
    // first (bytes from 0x80 belong to UTF-8 letters), then also digits,
    // '-' and '.'.
    kNameStart = 2,
    kNamePart = 4
};

struct CharTable
{
    // constexpr, so the whole table is filled in when compiling and costs nothing at run time.
    constexpr CharTable()
    {
        for (int c = 0; c < 256; ++c)
        {
            // Bytes from 0x80 count as name characters one by one, so a multi-byte UTF-8 letter
            // passes byte by byte without being decoded.
            const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
            const bool part = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
            const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
            kinds[c] = static_cast<unsigned char>((space ? kSpace : 0) | (start ? kNameStart : 0) |
                                                  (part ? kNamePart : 0));
        }
    }
    unsigned char kinds[256] = {};
};

constexpr CharTable kChars;

inline bool isKind(char c, unsigned char kind)
{
    return (kChars.kinds[static_cast<unsigned char>(c)] & kind) != 0;
}

inline bool isSpace(char c)
{
    return isKind(c, kSpace);
}

inline bool isNameStart(char c)
{
    return isKind(c, kNameStart);
}

inline bool isNamePart(char c)
{
    return isKind(c, kNamePart);
}

inline bool startsWith(std::string_view text, size_t pos, std::string_view prefix)
{
    // The size is compared first, so memcmp never reads past the end of the text.
    return text.size() - pos >= prefix.size() && std::memcmp(text.data() + pos, prefix.data(), prefix.size()) == 0;
}

class Scan
{
public:
    Scan(std::string_view text, qvXMLScanner::Handler& handler, const std::string& sourceName)
        : m_text(text), m_handler(handler), m_sourceName(sourceName)
    {
    }

    bool run()
    {
        // A fixed three-byte prefix, when it is present, is skipped before the scan starts.
        size_t pos = startsWith(m_text, 0, "\xEF\xBB\xBF") ? 3 : 0;
        while (pos < m_text.size())
        {
            const void* pFound = std::memchr(m_text.data() + pos, '<', m_text.size() - pos);
            const size_t open = pFound ? static_cast<size_t>(static_cast<const char*>(pFound) - m_text.data())
                                       : m_text.size();
            // Text between tags is only checked at the top level; inside an element, character
            // data is not looked at.
            if (m_open.empty())
                requireSpace(pos, open);
            if (open == m_text.size())
                break;
            pos = markup(open);
        }
        if (!m_open.empty())
            fail("the element \"" + std::string(m_open.back().name) + "\" is not closed", m_text.size());
        // False for a text that holds no element at all, such as one made only of white space,
        // comments or processing instructions.
        return m_bTopSeen;
    }

private:
    [[noreturn]] void fail(const std::string& cause, size_t offset) const
    {
        size_t line = 1;
        for (size_t i = 0; i < offset && i < m_text.size(); ++i)
            line += m_text[i] == '\n';
        // Names the source in quotes, or "<memory>" when no name was given.
        const std::string source = m_sourceName.empty() ? std::string("<memory>") : "\"" + m_sourceName + "\"";
        throw qvXMLException("XML document " + source + " cannot be read: " + cause + " (line " +
                             std::to_string(line) + ")");
    }

    // Only white space may stand beside the top element.
    void requireSpace(size_t from, size_t to) const
    {
        for (size_t i = from; i < to; ++i)
            if (!isSpace(m_text[i]))
                fail("text outside the top-level element", i);
    }

    // The end of what follows, or a fault when the text ends first.
    size_t find(std::string_view what, size_t from, const char* construct) const
    {
        const size_t at = m_text.find(what, from);
        if (at == std::string_view::npos)
            fail(std::string(construct) + " is not closed", from);
        // Returns the offset just past the terminator, where the scan goes on.
        return at + what.size();
    }

    size_t name(size_t pos) const
    {
        // The first byte must be able to start a name; after it, digits, '-' and '.' are also
        // accepted.
        if (pos >= m_text.size() || !isNameStart(m_text[pos]))
            fail("a name is malformed", pos);
        while (pos < m_text.size() && isNamePart(m_text[pos]))
            ++pos;
        return pos;
    }

    size_t skipSpace(size_t pos) const
    {
        while (pos < m_text.size() && isSpace(m_text[pos]))
            ++pos;
        return pos;
    }

    // The markup at the '<' at pos; returns where the text goes on.
    size_t markup(size_t pos)
    {
        // Tags are most of the markup: they are told by their second byte.
        if (pos + 1 < m_text.size() && isNameStart(m_text[pos + 1]))
            return startTag(pos);
        if (startsWith(m_text, pos, "<!--"))
            return find("-->", pos + 4, "a comment");
        if (startsWith(m_text, pos, "<![CDATA["))
        {
            const size_t end = find("]]>", pos + 9, "a CDATA section");
            // CDATA at the top level is held to the same white-space-only rule as plain text.
            if (m_open.empty())
                requireSpace(pos + 9, end - 3);
            return end;
        }
        if (startsWith(m_text, pos, "<?"))
            return find("?>", pos + 2, "a processing instruction");
        if (startsWith(m_text, pos, "<!DOCTYPE"))
        {
            // A document type is accepted only before the first element.
            if (!m_open.empty() || m_bTopSeen)
                fail("a document type stands inside the document", pos);
            return doctype(pos + 9);
        }
        if (startsWith(m_text, pos, "<!"))
            fail("unknown markup", pos);
        if (startsWith(m_text, pos, "</"))
            return endTag(pos);
        // Any other byte after '<' goes to startTag, whose name check then fails with "a name is
        // malformed".
        return startTag(pos);
    }

    // Called with pos just after "<!DOCTYPE"; returns the offset after the '>' that closes the
    // declaration.
    size_t doctype(size_t pos) const
    {
        // The internal subset may hold declarations with '>' of their own,
        // quoted texts and comments.
        int brackets = 0;
        while (pos < m_text.size())
        {
            const char c = m_text[pos];
            if (c == '"' || c == '\'')
            {
                const size_t close = m_text.find(c, pos + 1);
                // A quote that is never closed ends the loop, which leads to the failure below.
                if (close == std::string_view::npos)
                    break;
                pos = close + 1;
                continue;
            }
            if (startsWith(m_text, pos, "<!--"))
            {
                pos = find("-->", pos + 4, "a comment");
                continue;
            }
            if (c == '[')
                ++brackets;
            else if (c == ']')
                --brackets;
            else if (c == '>' && brackets <= 0)
                return pos + 1;
            ++pos;
        }
        fail("the document type is not closed", pos);
    }

    size_t startTag(size_t begin)
    {
        const size_t nameEnd = name(begin + 1);
        // The element records its name, the number of elements open around it and the offset of
        // its '<'; the content and end offsets are filled in once they are known.
        qvXMLScanner::Element element{m_text.substr(begin + 1, nameEnd - begin - 1), m_open.size(), begin, 0, 0, 0};
        size_t pos = nameEnd;
        for (;;)
        {
            const size_t afterSpace = skipSpace(pos);
            if (afterSpace >= m_text.size())
                fail("a start tag is not closed", begin);
            const char c = m_text[afterSpace];
            if (c == '>' || c == '/')
            {
                pos = afterSpace;
                break;
            }
            // Attributes stand apart from the name and from each other.
            if (afterSpace == pos)
                fail("an attribute is malformed", pos);
            pos = skipSpace(name(afterSpace));
            if (pos >= m_text.size() || m_text[pos] != '=')
                fail("an attribute is malformed", pos);
            pos = skipSpace(pos + 1);
            if (pos >= m_text.size() || (m_text[pos] != '"' && m_text[pos] != '\''))
                fail("an attribute value is not quoted", pos);
            // The value ends at the next copy of its own quote, so the other quote may appear
            // inside it.
            const size_t close = m_text.find(m_text[pos], pos + 1);
            if (close == std::string_view::npos)
                fail("an attribute value is not closed", pos);
            pos = close + 1;
        }
        // Checked only after the whole tag has been read, so a fault inside the tag is reported
        // before a second top element is.
        if (m_open.empty())
        {
            if (m_bTopSeen)
                fail("more than one top-level element", begin);
            m_bTopSeen = true;
        }
        const bool empty = m_text[pos] == '/';
        // A '/' must be followed directly by '>'.
        if (empty && (pos + 1 >= m_text.size() || m_text[pos + 1] != '>'))
            fail("a start tag is malformed", pos);
        // contentBegin is just past '>' or "/>"; it is also returned, so the scan goes on from
        // there.
        element.contentBegin = pos + (empty ? 2 : 1);
        m_handler.startElement(element);
        // An empty element is reported as start and end at once with an empty content range, and
        // is never put on the stack.
        if (empty)
        {
            element.contentEnd = element.contentBegin;
            element.end = element.contentBegin;
            m_handler.endElement(element);
        }
        else
            m_open.push_back(element);
        return element.contentBegin;
    }

    size_t endTag(size_t begin)
    {
        const size_t nameEnd = name(begin + 2);
        // White space is allowed between the name and '>', as in "</a >".
        const size_t close = skipSpace(nameEnd);
        if (close >= m_text.size() || m_text[close] != '>')
            fail("an end tag is malformed", begin);
        // Only the innermost open element can be closed, and its name must match byte for byte.
        if (m_open.empty() || m_open.back().name != m_text.substr(begin + 2, nameEnd - begin - 2))
            fail("an end tag does not match its start tag", begin);
        qvXMLScanner::Element element = m_open.back();
        m_open.pop_back();
        // The content runs from just after the start tag up to "</"; end is just past '>'.
        element.contentEnd = begin;
        element.end = close + 1;
        m_handler.endElement(element);
        return element.end;
    }

    std::string_view m_text;
    qvXMLScanner::Handler& m_handler;
    // Held by reference, so it has to outlive the scan; scan() keeps that true by using a
    // temporary Scan.
    const std::string& m_sourceName;
    // The elements open at the current place, outermost first.
    std::vector<qvXMLScanner::Element> m_open;
    // Set by the first top-level start tag; any further top-level start tag fails.
    bool m_bTopSeen = false;
};

void appendUtf8(std::string& out, unsigned long code)
{
    // Standard UTF-8: code 0xE9 takes the two-byte branch, 0xC0|(0xE9>>6) = 0xC3 and
    // 0x80|(0xE9&0x3F) = 0xA9.
    if (code < 0x80)
        out += static_cast<char>(code);
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The reference at text[pos] ('&') resolved into out; the length it takes,
// or 0 when it is none that a full read resolves (the '&' then stays).
size_t resolveReference(std::string_view text, size_t pos, std::string& out)
{
    static const struct
    {
        std::string_view name;
        char c;
    } kNamed[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    for (const auto& named : kNamed)
    {
        if (startsWith(text, pos, named.name))
        {
            out += named.c;
            return named.name.size();
        }
    }
    if (!startsWith(text, pos, "&#"))
        return 0;
    size_t i = pos + 2;
    // Only a lower-case 'x' marks a hexadecimal reference.
    const bool hex = i < text.size() && text[i] == 'x';
    if (hex)
        ++i;
    unsigned long code = 0;
    const size_t digits = i;
    for (; i < text.size() && text[i] != ';'; ++i)
    {
        const char c = text[i];
        unsigned value;
        if (c >= '0' && c <= '9')
            value = unsigned(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            value = unsigned(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            value = unsigned(c - 'A' + 10);
        else
            return 0;
        code = code * (hex ? 16 : 10) + value;
        // Stops as soon as the value goes above the Unicode range, which also keeps the sum from
        // overflowing as digits are added.
        if (code > 0x10FFFF)
            return 0;
    }
    // Fails when no ';' follows, or when there are no digits, as in "&#;".
    if (i >= text.size() || i == digits)
        return 0;
    appendUtf8(out, code);
    // For "&#x41;", code is 0x41, i stops at the ';' five bytes after the '&', and 6 bytes are
    // taken.
    return i + 1 - pos;
}
}

bool qvXMLScanner::scan(std::string_view text, Handler& handler, const std::string& sourceName)
{
    // Throws qvXMLException on the first fault; otherwise returns whether a top element was found.
    return Scan(text, handler, sourceName).run();
}

// tag starts with '<'; the first loop skips the element name. The value is written only when an
// attribute with that exact name is found.
bool qvXMLScanner::attribute(std::string_view tag, std::string_view name, std::string& value)
{
    // The tag is well formed (the scan checked it): names, '=', a quoted value.
    size_t pos = 1;
    while (pos < tag.size() && isNamePart(tag[pos]))
        ++pos;
    for (;;)
    {
        while (pos < tag.size() && isSpace(tag[pos]))
            ++pos;
        if (pos >= tag.size() || !isNameStart(tag[pos]))
            return false;
        const size_t nameBegin = pos;
        while (pos < tag.size() && isNamePart(tag[pos]))
            ++pos;
        const std::string_view attributeName = tag.substr(nameBegin, pos - nameBegin);
        // Goes straight to the opening quote, so any white space and the '=' between them are
        // passed over.
        pos = tag.find_first_of("\"'", pos);
        if (pos == std::string_view::npos)
            return false;
        const size_t close = tag.find(tag[pos], pos + 1);
        if (close == std::string_view::npos)
            return false;
        if (attributeName == name)
        {
            // References resolved; line breaks and tabs become blanks (a
            // "\r\n" pair one blank), as a full read gives them.
            std::string resolved;
            for (size_t i = pos + 1; i < close;)
            {
                const char c = tag[i];
                if (c == '&')
                {
                    // The text is cut at the closing quote, so a reference cannot run past the end
                    // of the value.
                    if (const size_t taken = resolveReference(tag.substr(0, close), i, resolved))
                    {
                        i += taken;
                        continue;
                    }
                    // An '&' that does not start a known reference is kept as it stands, together
                    // with the bytes after it.
                    resolved += '&';
                }
                else if (c == '\r')
                {
                    resolved += ' ';
                    if (i + 1 < close && tag[i + 1] == '\n')
                        ++i;
                }
                else if (c == '\n' || c == '\t')
                    resolved += ' ';
                else
                    resolved += c;
                ++i;
            }
            value.swap(resolved);
            return true;
        }
        // Names that do not match are skipped along with their values.
        pos = close + 1;
    }
}
