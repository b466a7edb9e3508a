#ifndef QVXMLSCANNER_H
#define QVXMLSCANNER_H

#include <cstddef>
#include <string>
#include <string_view>

// Walks the elements of an XML text in document order without building a
// tree of them, for documents too large to hold as nodes: a reader notes
// where the elements it wants stand, and reads those pieces as small
// documents of their own. The scan checks the structure as a full read does:
// tags close in order and under the names they opened with, attributes are
// well formed, comments, CDATA sections, processing instructions and the
// document type are closed, and only white space, comments and processing
// instructions stand beside the one top element. A fault is thrown as a
// qvXMLException. The scanner keeps nothing of the text.
class qvXMLScanner
{
public:
    // One element of the text. Offsets count bytes from the start of the
    // text; content is what lies between the start and the end tag (nothing
    // for an empty element).
    struct Element
    {
        std::string_view name;
        // The top element has depth 0, its children 1, and so on.
        size_t depth;
        // The '<' of the start tag.
        size_t begin;
        // Just past the start tag.
        size_t contentBegin;
        // The '<' of the end tag, or contentBegin for an empty element;
        // known at the end of the element.
        size_t contentEnd;
        // Just past the end tag (or the empty tag); known at the end.
        size_t end;
    };

    // Told of every element as the scan meets its start and its end.
    class Handler
    {
    public:
        virtual ~Handler() = default;
        virtual void startElement(const Element& element) = 0;
        virtual void endElement(const Element& element) = 0;
    };

    // Scans the whole text; false when it holds no element at all. The name
    // of the source goes into the texts of the faults.
    static bool scan(std::string_view text, Handler& handler, const std::string& sourceName = std::string());

    // The value of the attribute of that name in a start tag (the text from
    // an element's begin to its contentBegin), with the character references
    // and line breaks resolved as a full read resolves them; false, value
    // untouched, when the tag has no such attribute.
    static bool attribute(std::string_view startTag, std::string_view name, std::string& value);
};

#endif
