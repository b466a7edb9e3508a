/*
 * Checks the streaming scanner against the full document reader. A handler records each element's
 * start and end as the scanner reports them, and the tests compare that record with offsets found
 * in the source text. Two wrappers turn each reader's qvXMLException into a yes/no answer, so one
 * table of inputs can require both readers to agree. Attribute lookup is compared with the value
 * the full reader gives for the same tag, and a very deep document checks the depth the scanner
 * reports.
 */
#include "qvxmlscanner.h"

#include "qvxmldocument.h"
#include "qvxmlelement.h"
#include "qvxmlexception.h"
#include "qvxmlfstream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Notes every element as "name@depth[begin,contentBegin,contentEnd,end]".
class Journal : public qvXMLScanner::Handler
{
public:
    void startElement(const qvXMLScanner::Element& e) override
    {
        starts.push_back(std::string(e.name) + "@" + std::to_string(e.depth));
    }
    void endElement(const qvXMLScanner::Element& e) override
    {
        // The offsets index the scanned text. The test below expects end to be one past the
        // closing '>', and for an empty-element tag it expects contentBegin, contentEnd and end
        // all to sit just after '/>'.
        ends.push_back(std::string(e.name) + "@" + std::to_string(e.depth) + "[" + std::to_string(e.begin) + "," +
                       std::to_string(e.contentBegin) + "," + std::to_string(e.contentEnd) + "," +
                       std::to_string(e.end) + "]");
    }
    std::vector<std::string> starts;
    // Entries are added as elements close, so a child is listed before its parent.
    std::vector<std::string> ends;
};

// Returns true when the full reader builds a document without throwing qvXMLException; any other
// exception passes to the caller.
bool fullReadAccepts(const std::string& text)
{
    qvXMLDocument document;
    try
    {
        qvXMLFStream().readDocumentFromString(document, text);
        return true;
    }
    catch (const qvXMLException&)
    {
        return false;
    }
}

// Accepting means only that scan did not throw. The bool that scan returns is ignored here.
bool scanAccepts(const std::string& text)
{
    Journal journal;
    try
    {
        qvXMLScanner::scan(text, journal);
        return true;
    }
    catch (const qvXMLException&)
    {
        return false;
    }
}
}

TEST(qvXMLScannerTest, ReportsEveryElementWithItsDepthAndPlace)
{
    const std::string text = "<?xml version=\"1.0\"?>\n<!-- c --><a x=\"1\"><b/><c>t<d></d></c></a>\n";
    Journal journal;
    EXPECT_TRUE(qvXMLScanner::scan(text, journal));
    EXPECT_EQ(journal.starts, (std::vector<std::string>{"a@0", "b@1", "c@1", "d@2"}));
    const size_t a = text.find("<a");
    const size_t b = text.find("<b");
    const size_t c = text.find("<c");
    const size_t d = text.find("<d");
    auto place = [](size_t begin, size_t contentBegin, size_t contentEnd, size_t end) {
        return "[" + std::to_string(begin) + "," + std::to_string(contentBegin) + "," + std::to_string(contentEnd) +
               "," + std::to_string(end) + "]";
    };
    // Ends come in closing order. Worked for c: '<c>' is 3 long, so its content begins at c + 3.
    // The content runs to '</c>', which starts right after '</d>' at d + 7, and '</c>' ends 4
    // characters later at d + 11.
    EXPECT_EQ(journal.ends,
              (std::vector<std::string>{"b@1" + place(b, b + 4, b + 4, b + 4),
                                        "d@2" + place(d, d + 3, d + 3, d + 7),
                                        "c@1" + place(c, c + 3, d + 7, d + 11),
                                        "a@0" + place(a, a + 9, text.find("</a>"), text.find("</a>") + 4)}));

    Journal none;
    // A text that holds no element makes scan answer false instead of throwing, and the handler
    // never hears a start.
    EXPECT_FALSE(qvXMLScanner::scan("<?xml version=\"1.0\"?><!-- only a comment -->\n", none));
    EXPECT_TRUE(none.starts.empty());
}

// The scan stands in for a full read of the structure: whatever one refuses
// the other refuses too.
TEST(qvXMLScannerTest, RefusesWhatAFullReadRefuses)
{
    // Covers content that contains tag-like text, both quote styles, stray spacing, mismatched or
    // unclosed tags, text or a second element beside the root, malformed attributes and an empty
    // text. Only agreement between the two readers is checked, not which answer they give.
    const char* const kTexts[] = {
        "<a/>",
        "<a></a>",
        "\xEF\xBB\xBF<a/>",
        "  \n<a/>\n\t ",
        "<a><![CDATA[<b>]]></a>",
        "<a><!-- <b> --></a>",
        "<a><?pi <b> ?></a>",
        "<!DOCTYPE a [<!ELEMENT a (#PCDATA)> <!-- ] > -->]><a/>",
        "<a x='1' y=\"2\"/>",
        "<a x = \"1\"\n y='>'/>",
        "<a >text &amp; more &bogus; </a >",
        "<a></b>",
        "<a><b></a></b>",
        "<a>",
        "<a/><b/>",
        "text<a/>",
        "<a/>text",
        "<a/><![CDATA[x]]>",
        "<a x=\"1\"y=\"2\"/>",
        "<a x=1/>",
        "<a x=\"1/>",
        "<a x/>",
        "<a / >",
        "<1a/>",
        "< a/>",
        "<a><!-- open </a>",
        "<a><![CDATA[ open </a>",
        "<a><? open </a>",
        "<a><!bogus></a>",
        "<a><!DOCTYPE b></a>",
        "</a>",
        "<a></a></a>",
        "",
        "<a></a >",
        "<a:b.c-d_e/>",
    };
    for (const char* text : kTexts)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(scanAccepts(text), fullReadAccepts(text));
    }
}

TEST(qvXMLScannerTest, AttributeValuesReadAsAFullReadGivesThem)
{
    const char* const kTags[] = {
        "<a OID=\"12\" Name='x'/>",
        "<a Name=\"&lt;&gt;&amp;&apos;&quot;\"/>",
        "<a Name=\"&#65;&#x42;&#x20AC;&#128512;\"/>",
        "<a Name=\"&bogus; &#; &#x; &#65\"/>",
        "<a Name=\"one\r\ntwo\rthree\nfour\tfive\"/>",
        "<a Other=\"Name='x'\" Name=\"y\"/>",
    };
    for (const char* text : kTags)
    {
        SCOPED_TRACE(text);
        qvXMLDocument document;
        qvXMLFStream().readDocumentFromString(document, text);
        std::string expected;
        const bool has = document.getTopLevelElement()->getAttribute("Name", expected);
        // The sentinel must survive when the name is absent, showing that attribute leaves value
        // alone on a miss.
        std::string value = "untouched";
        const std::string tag(text);
        // Every tag in the table ends in '/>', so dropping the last two characters passes
        // attribute only the open start tag.
        EXPECT_EQ(qvXMLScanner::attribute(tag.substr(0, tag.size() - 2), "Name", value), has);
        EXPECT_EQ(value, has ? expected : "untouched");
    }
    std::string value;
    // A tag lacking the asked name, or one with no attributes at all, answers false.
    EXPECT_FALSE(qvXMLScanner::attribute("<a OID=\"1\"", "Name", value));
    EXPECT_FALSE(qvXMLScanner::attribute("<a", "OID", value));
}

TEST(qvXMLScannerTest, DeepNestingIsScannedWithoutRecursion)
{
    // With the root at depth 0, the innermost of 200000 nested elements sits at depth 199999.
    const int kDepth = 200000;
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += "<e>";
    for (int i = 0; i < kDepth; ++i)
        text += "</e>";
    struct Deepest : qvXMLScanner::Handler
    {
        void startElement(const qvXMLScanner::Element& e) override { depth = std::max(depth, e.depth); }
        void endElement(const qvXMLScanner::Element&) override {}
        size_t depth = 0;
    } deepest;
    EXPECT_TRUE(qvXMLScanner::scan(text, deepest));
    EXPECT_EQ(deepest.depth, size_t(kDepth - 1));
}
