/*
 * Checks the XML tree and its reading and writing. A qvXMLDocument holds a root node whose nodes
 * are comments and a single top-level element. The qvMarkup helpers and the nodes' own add and set
 * methods build the tree, and qvXMLFStream writes it to a file or string and parses it back. The
 * tests cover the order and lookup of children, attributes, text and markup nodes, and round trips
 * of awkward text. They also cover errors that name the file, the line and the system error.
 * Finally they cover limits: very deep nesting, pointers kept while the tree grows, and spare
 * memory kept after read documents are gone. XMLFiles gives each file test its own temporary
 * directory.
 */
#include "qvmarkup.h"
#include "qvxmldocument.h"
#include "qvxmlelement.h"
#include "qvxmlexception.h"
#include "qvxmlfstream.h"
#include "qvxmlnode.h"

#include "support/qvtempdir.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// A fresh directory for the files of one test, removed afterwards.
class XMLFiles : public ::testing::Test
{
protected:
    std::string path(const std::string& name) const { return m_dir.path(name); }
    void writeFile(const std::string& name, const std::string& text) const { m_dir.write(name, text); }
    std::string readFile(const std::string& name) const { return m_dir.read(name); }

    qvTempDir m_dir{"qvxml"};
};

// Builds the frame every writer of the system makes: header, top comment,
// top element.
qvXMLElement* buildFrame(qvXMLDocument& document, const std::string& comment, const std::string& top)
{
    document.setHeader("1.0", "utf-8");
    // Index 0 puts the comment before the top element, which npos then appends after it.
    qvMarkup::setComment(document.getRoot(), comment, 0);
    return qvMarkup::setElement(document.getRoot(), top, false, qvXMLNode::npos);
}

// Only child elements are listed, because getChild and getChildCount skip comment and text nodes.
std::vector<std::string> childNames(const qvXMLNode* pNode)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < pNode->getChildCount(); ++i)
        names.push_back(pNode->getChild(i)->getName());
    return names;
}
}

TEST(qvXMLTree, ChildrenAreFoundCreatedAndOrderedByTheMarkupFunctions)
{
    qvXMLDocument document;
    qvXMLElement* pTop = buildFrame(document, "made by a test", "qvSceneRoot");
    ASSERT_NE(pTop, nullptr);
    EXPECT_EQ(document.getTopLevelElement(), pTop);
    EXPECT_EQ(pTop->getElementType(), 1);
    EXPECT_EQ(document.getRoot()->getElementType(), qvXMLNode::DOCUMENT);

    // Trace of the order: A is appended, giving [A]. The second call with false returns the
    // existing A, and the call with true adds a second A. B is inserted at 0, giving [B,A,A], and
    // C is appended. The second getSaveChild for C returns the existing one instead of inserting.
    // D, asked for at 99, is appended at index 4.
    qvXMLElement* pA = qvMarkup::setElement(pTop, "A");
    EXPECT_EQ(qvMarkup::setElement(pTop, "A", false), pA);
    qvXMLElement* pA2 = qvMarkup::setElement(pTop, "A", true);
    EXPECT_NE(pA2, pA);
    qvXMLElement* pB = qvMarkup::createNode(pTop, qvXMLNode::ELEMENT, "B", 0);
    qvXMLElement* pC = qvMarkup::getSaveChild(pTop, 1, "C", qvXMLNode::npos);
    EXPECT_EQ(qvMarkup::getSaveChild(pTop, 1, "C", 0), pC);
    qvXMLElement* pD = qvMarkup::createNode(pTop, 1, "D", 99); // past the end appends
    EXPECT_EQ(pTop->getChild(4), pD);

    EXPECT_EQ(childNames(pTop), (std::vector<std::string>{"B", "A", "A", "C", "D"}));
    EXPECT_EQ(pTop->getChild("A"), pA);
    EXPECT_EQ(qvMarkup::getElementAsFirst(pTop, "A"), pA);
    // getElements returns every child of that name, in document order.
    EXPECT_EQ(qvMarkup::getElements(pTop, "A"), (std::list<qvXMLElement*>{pA, pA2}));
    EXPECT_EQ(pTop->getChild(5), nullptr);
    EXPECT_EQ(pTop->getChild("a"), nullptr); // names are case-sensitive
    // Whole names only, however the name is passed.
    EXPECT_EQ(pTop->getChild(std::string("C")), pC);
    // Only the view's length counts, so the one-byte view of "DX" matches "D".
    EXPECT_EQ(pTop->getChild(std::string_view("DX", 1)), pD);
    EXPECT_EQ(pTop->getChild("AA"), nullptr);
    EXPECT_EQ(pTop->getChild(""), nullptr);
    EXPECT_EQ(pB->getParent(), pTop);

    // Nothing is made for a null parent, a non-element type, a bad name or a
    // second top-level element.
    EXPECT_EQ(qvMarkup::setElement(nullptr, "X"), nullptr);
    EXPECT_EQ(qvMarkup::getElementAsFirst(nullptr, "X"), nullptr);
    EXPECT_TRUE(qvMarkup::getElements(nullptr, "X").empty());
    EXPECT_EQ(qvMarkup::createNode(pTop, qvXMLNode::COMMENT, "X"), nullptr);
    // A name starting with a digit and an empty name are both refused.
    EXPECT_EQ(qvMarkup::createNode(pTop, 1, "1st"), nullptr);
    EXPECT_EQ(qvMarkup::createNode(pTop, 1, ""), nullptr);
    EXPECT_EQ(qvMarkup::setElement(document.getRoot(), "Second", true), nullptr);
    // None of the refused calls added anything; the five children from above remain.
    EXPECT_EQ(pTop->getChildCount(), 5u);
}

// Callers pass "at the end" by reference too (gtest's comparisons, the
// default arguments of the writers): the constant needs a definition every
// unit links against, in any build type.
TEST(qvXMLTree, EndIndexIsOneConstantSharedByNodesAndElements)
{
    const size_t& fromNode = qvXMLNode::npos;
    const size_t& fromElement = qvXMLElement::npos;
    // Equal addresses show that the element's npos is the node's own constant, not a second copy.
    EXPECT_EQ(&fromNode, &fromElement);
    EXPECT_EQ(qvXMLElement::npos, static_cast<size_t>(-1));

    qvXMLDocument document;
    qvXMLElement* pTop = buildFrame(document, "c", "Top");
    // Each writer is given the end index, so the children end up in the order of the calls.
    qvMarkup::createNode(pTop, 1, "First", qvXMLElement::npos);
    qvMarkup::setElement(pTop, "Second", true, fromElement);
    qvMarkup::getSaveChild(pTop, 1, "Third", fromNode);
    EXPECT_EQ(childNames(pTop), (std::vector<std::string>{"First", "Second", "Third"}));
}

TEST(qvXMLTree, CommentsAndTextsAreNodesButNotChildElements)
{
    qvXMLDocument document;
    qvXMLElement* pTop = buildFrame(document, "first", "Top");
    // buildFrame placed the comment at index 0 of the root.
    qvXMLNode* pComment = document.getRoot()->getNode(0);
    ASSERT_NE(pComment, nullptr);
    EXPECT_EQ(pComment->getElementType(), qvXMLNode::COMMENT);
    EXPECT_EQ(pComment->getValue(), "first");
    // Setting the comment again replaces it instead of stacking a second one.
    EXPECT_EQ(qvMarkup::setComment(document.getRoot(), "second", 0), pComment);
    // The root holds the comment and the top element as nodes, but only the element counts as a
    // child.
    EXPECT_EQ(document.getRoot()->getNodeCount(), 2u);
    EXPECT_EQ(pComment->getValue(), "second");
    EXPECT_EQ(document.getRoot()->getChildCount(), 1u);

    qvMarkup::setComment(pTop, "inside", 0);
    qvMarkup::setElement(pTop, "Child");
    // The value becomes a text node at index 0, ahead of the comment and the child, which makes
    // three nodes.
    pTop->setValue("text");
    EXPECT_EQ(pTop->getValue(), "text");
    EXPECT_EQ(pTop->getNodeCount(), 3u);
    EXPECT_EQ(pTop->getNode(0)->getElementType(), qvXMLNode::TEXT);
    EXPECT_EQ(pTop->getChildCount(), 1u);
    // A second value replaces the text node in place instead of adding another.
    pTop->setValue("other");
    EXPECT_EQ(pTop->getValue(), "other");
    EXPECT_EQ(pTop->getNodeCount(), 3u);
    // An empty value removes the text node altogether.
    pTop->setValue("");
    EXPECT_EQ(pTop->getNodeCount(), 2u);
    EXPECT_EQ(pTop->getChild(0)->getName(), "Child");
    // Comments and texts take no children.
    EXPECT_EQ(qvMarkup::setElement(pComment, "X"), nullptr);
    EXPECT_EQ(qvMarkup::setComment(pComment, "X"), nullptr);
}

TEST(qvXMLTree, AttributesAreReplacedInPlaceAndAbsentOnesLeaveTheOutputAlone)
{
    qvXMLDocument document;
    qvXMLElement* pTop = buildFrame(document, "c", "Top");
    EXPECT_TRUE(pTop->setAttribute("X", "1"));
    EXPECT_TRUE(pTop->setAttribute("Y", "2"));
    // Setting X again replaces its value in place: X stays at index 0 and the count stays at 2.
    EXPECT_TRUE(pTop->setAttribute("X", "3"));
    // A name containing a blank is not a valid XML name and is refused.
    EXPECT_FALSE(pTop->setAttribute("bad name", "4"));
    ASSERT_EQ(pTop->getAttributeCount(), 2u);
    EXPECT_EQ(pTop->getAttributeAt(0)->first, "X");
    EXPECT_EQ(pTop->getAttributeAt(0)->second, "3");
    std::string out = "preset";
    // A missing attribute returns false and leaves the output string as it was.
    EXPECT_FALSE(pTop->getAttribute("Z", out));
    EXPECT_EQ(out, "preset");
    EXPECT_TRUE(pTop->getAttribute("Y", out));
    EXPECT_EQ(out, "2");
    EXPECT_TRUE(pTop->removeAttribute("X"));
    EXPECT_FALSE(pTop->hasAttribute("X"));
}

TEST(qvXMLTree, ElementPointersStayValidWhileTheTreeGrows)
{
    qvXMLDocument document;
    qvXMLElement* pTop = buildFrame(document, "c", "Top");
    qvXMLElement* pFirst = qvMarkup::setElement(pTop, "First");
    pFirst->setAttribute("Kept", "yes");
    std::vector<qvXMLElement*> elements;
    for (int i = 0; i < 2000; ++i)
        elements.push_back(qvMarkup::createNode(pTop, 1, "E", i % 2 ? 0 : qvXMLNode::npos));
    std::string out;
    // pFirst and its attribute are used after 2000 insertions, which would fail if elements moved
    // as the child list grew.
    EXPECT_TRUE(pFirst->getAttribute("Kept", out));
    EXPECT_EQ(pFirst->getParent(), pTop);
    EXPECT_EQ(pTop->getChildCount(), 2001u);
    EXPECT_EQ(pTop->getChild(1000), pFirst);
    // elements[1] was inserted at the front, so removing it shifts First down to 999.
    EXPECT_TRUE(pTop->removeNode(elements[1])); // one inserted in front
    EXPECT_EQ(pTop->getChild(999), pFirst);
}

TEST_F(XMLFiles, WrittenDocumentStartsWithTheDeclarationThenTheCommentAndReadsBackTheSame)
{
    // Holds all five XML special characters, a tab, a CR, a LF and trailing blanks, for use both
    // as an attribute value and as element text.
    const std::string awkward = "a & b < c > d \"q\" 'a'\n\tline\r2  ";
    {
        qvXMLDocument document(path("scene.qsa"));
        qvXMLElement* pTop = buildFrame(document, " a comment ", "qvSceneRoot");
        qvXMLElement* pHeader = qvMarkup::setElement(pTop, "Header");
        qvMarkup::setElement(pHeader, "Version")->setValue("###mark###1.0b");
        qvXMLElement* pData = qvMarkup::setElement(pTop, "Data");
        pData->setAttribute("Text", awkward);
        pData->setAttribute("Empty", "");
        // A value made only of blanks must not be trimmed on writing or reading.
        qvMarkup::setElement(pData, "Blank")->setValue("   ");
        qvMarkup::setElement(pData, "Lines")->setValue("{1,2,3}{4,5,6}\n{7,8,9}");
        qvMarkup::setElement(pData, "Special")->setValue(awkward);
        qvMarkup::setElement(pData, "Empty");
        qvMarkup::setComment(pData, "inner comment", qvXMLNode::npos);
        // The block scope ends the document after the write and before the file is read.
        qvXMLFStream().writeDocument(document);
    }
    const std::string text = readFile("scene.qsa");
    // rfind with position 0 is a prefix test: the declaration, the comment and the top element
    // come first, each on its own line.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- a comment -->\n<qvSceneRoot>", 0), 0u)
        << text;

    qvXMLDocument document;
    document.setFileName(path("scene.qsa"));
    qvXMLFStream().readDocument(document);
    EXPECT_EQ(document.getFileName(), path("scene.qsa"));
    EXPECT_EQ(document.getVersion(), "1.0");
    EXPECT_EQ(document.getEncoding(), "utf-8");
    ASSERT_EQ(document.getRoot()->getNodeCount(), 2u);
    EXPECT_EQ(document.getRoot()->getNode(0)->getValue(), " a comment ");
    qvXMLElement* pTop = document.getTopLevelElement();
    ASSERT_NE(pTop, nullptr);
    EXPECT_EQ(pTop->getName(), "qvSceneRoot");
    EXPECT_EQ(childNames(pTop), (std::vector<std::string>{"Header", "Data"}));
    EXPECT_EQ(pTop->getChild("Header")->getChild("Version")->getValue(), "###mark###1.0b");
    qvXMLElement* pData = pTop->getChild("Data");
    std::string out;
    EXPECT_TRUE(pData->getAttribute("Text", out));
    // The parser turns raw tabs and line breaks in attributes into blanks (see "ws" below), so the
    // writer must escape them for the value to come back unchanged.
    EXPECT_EQ(out, awkward);
    EXPECT_TRUE(pData->getAttribute("Empty", out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(pData->getChild("Blank")->getValue(), "   ");
    EXPECT_EQ(pData->getChild("Lines")->getValue(), "{1,2,3}{4,5,6}\n{7,8,9}");
    EXPECT_EQ(pData->getChild("Special")->getValue(), awkward);
    EXPECT_EQ(pData->getChild("Empty")->getValue(), "");
    EXPECT_EQ(pData->getChild("Empty")->getNodeCount(), 0u);
    EXPECT_EQ(pData->getNode(pData->getNodeCount() - 1)->getValue(), "inner comment");
}

TEST_F(XMLFiles, MixedContentAndForeignFilesAreRead)
{
    // A file from another writer: the declaration has no encoding, there are two comments, text on
    // both sides of a child, and a CDATA section.
    writeFile("mixed.xml", "<?xml version=\"1.0\"?>\n<!--c1--><!--c2-->\n<Top a=\"1\">before<X/>after<![CDATA[<raw>]]></Top>");
    qvXMLDocument document(path("mixed.xml"));
    qvXMLFStream().readDocument(document);
    // A declaration without an encoding reads as utf-8.
    EXPECT_EQ(document.getEncoding(), "utf-8");
    EXPECT_EQ(document.getRoot()->getNodeCount(), 3u);
    qvXMLElement* pTop = document.getTopLevelElement();
    // The value joins all text and CDATA pieces of the element, unescaped. The child element's
    // content is not part of it.
    EXPECT_EQ(pTop->getValue(), "beforeafter<raw>");
    EXPECT_EQ(pTop->getChildCount(), 1u);

    // The mixed content survives a write and a read.
    document.setFileName(path("mixed2.xml"));
    qvXMLFStream().writeDocument(document);
    qvXMLDocument again(path("mixed2.xml"));
    // readDocument also takes the document by pointer.
    qvXMLFStream().readDocument(&again);
    EXPECT_EQ(again.getTopLevelElement()->getValue(), "beforeafter<raw>");
    EXPECT_EQ(again.getTopLevelElement()->getChildCount(), 1u);
}

// A read document keeps its lists and attributes in storage of its own
// until they change; changing them must behave as on a built document.
TEST_F(XMLFiles, ReadDocumentsChangeLikeBuiltOnes)
{
    writeFile("read.xml", "<Top><A x=\"1\" y=\"2\"/>text<B/><C/></Top>");
    qvXMLDocument document(path("read.xml"));
    qvXMLFStream().readDocument(document);
    qvXMLElement* pTop = document.getTopLevelElement();
    qvXMLElement* pA = pTop->getChild(0);
    ASSERT_EQ(pA->getAttributeCount(), 2u);
    // findAttribute returns a pointer to the value as a C string, or null when the attribute is
    // absent.
    EXPECT_STREQ(pA->findAttribute("y"), "2");
    EXPECT_EQ(pA->findAttribute("z"), nullptr);
    // Replacing x keeps it at index 0, and the new z goes to the end at index 2.
    EXPECT_TRUE(pA->setAttribute("x", "3"));
    EXPECT_TRUE(pA->setAttribute("z", "4"));
    ASSERT_EQ(pA->getAttributeCount(), 3u);
    EXPECT_EQ(pA->getAttributeAt(0)->second, "3");
    EXPECT_EQ(pA->getAttributeAt(2)->first, "z");

    // Growing the read lists well past what was read, in front and behind.
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(pTop->addElement("N" + std::to_string(i), i % 2 ? qvXMLNode::npos : 0), nullptr);
    EXPECT_EQ(pTop->getChildCount(), 103u);
    // 103 elements plus the text node make 104 nodes.
    EXPECT_EQ(pTop->getNodeCount(), 104u);
    EXPECT_EQ(pTop->getChild(0)->getName(), "N98");
    EXPECT_EQ(pTop->getChild(50)->getName(), "A");
    EXPECT_EQ(pTop->getChild(53)->getName(), "N1");
    EXPECT_TRUE(pTop->removeNode(pTop->getChild("B")));
    EXPECT_EQ(pTop->getChild("B"), nullptr);
    EXPECT_EQ(pTop->getValue(), "text");
    pTop->setValue("new");
    EXPECT_EQ(pTop->getValue(), "new");
    EXPECT_EQ(pTop->getChildCount(), 102u);
    // N99 was the last of the appended odd names.
    EXPECT_EQ(pTop->getChild(pTop->getChildCount() - 1)->getName(), "N99");

    document.setFileName(path("changed.xml"));
    qvXMLFStream().writeDocument(document);
    qvXMLDocument again(path("changed.xml"));
    qvXMLFStream().readDocument(again);
    const qvXMLElement* pAgain = again.getTopLevelElement();
    // The changed tree writes and reads back with the same children, attributes and value.
    EXPECT_EQ(childNames(pAgain), childNames(pTop));
    EXPECT_STREQ(pAgain->getChild("A")->findAttribute("z"), "4");
    EXPECT_EQ(pAgain->getValue(), "new");

    // One change deep down, or a comment beside the read tree, is all that
    // is made by hand; both go with the document (checked by leak checkers).
    for (int change = 0; change < 3; ++change)
    {
        qvXMLDocument other(path("read.xml"));
        qvXMLFStream().readDocument(other);
        qvXMLElement* pOtherA = other.getTopLevelElement()->getChild(0);
        // Each pass makes one kind of change: a longer attribute, a text, or a comment beside the
        // top element. The document is destroyed at the end of each pass.
        if (change == 0)
            pOtherA->setAttribute("long", std::string(100, 'v'));
        else if (change == 1)
            pOtherA->addText(std::string(100, 't'));
        else
            ASSERT_NE(other.getRoot()->addComment(std::string(100, 'c'), 0), nullptr);
    }

    // Clearing a read document and reading into it again.
    document.clear();
    EXPECT_EQ(document.getTopLevelElement(), nullptr);
    document.setFileName(path("read.xml"));
    qvXMLFStream().readDocument(document);
    EXPECT_EQ(childNames(document.getTopLevelElement()), (std::vector<std::string>{"A", "B", "C"}));
}

// A read element answers for its attributes from the parse until they are
// listed or changed: both ways must give the same answers, a present empty
// attribute included, and a name no parse can hold (a zero byte) names none.
TEST_F(XMLFiles, ReadAttributesAnswerAsBeforeAndAfterTheyAreOwned)
{
    writeFile("attributes.xml",
              "<Top><E a=\"1\" empty=\"\" esc=\"&lt;&amp;&#65;\" ws=\"x\ty\r\nz\" last=\"L\"/></Top>");
    qvXMLDocument document(path("attributes.xml"));
    qvXMLFStream().readDocument(document);
    const qvXMLElement* pE = document.getTopLevelElement()->getChild(0);
    const struct
    {
        std::string name;
        const char* value; // null: absent
    } cases[] = {{"a", "1"}, {"empty", ""}, {"esc", "<&A"}, {"ws", "x y z"}, {"last", "L"},
                 {"absent", nullptr}, {"", nullptr}, {std::string("a\0b", 3), nullptr}, {"A", nullptr}};
    // Pass 0 asks while the attributes are still answered from the parse. Pass 1 first calls
    // getAttributeAt, after which they are listed.
    for (int owned = 0; owned < 2; ++owned)
    {
        if (owned)
        {
            ASSERT_NE(pE->getAttributeAt(0), nullptr);
        }
        EXPECT_EQ(pE->getAttributeCount(), 5u);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(owned ? "owned " : "parsed ") + c.name);
            std::string out = "preset";
            EXPECT_EQ(pE->getAttribute(c.name, out), c.value != nullptr);
            EXPECT_EQ(out, c.value ? c.value : "preset");
            EXPECT_EQ(pE->hasAttribute(c.name), c.value != nullptr);
            // findAttribute takes a C string, so the name with a zero byte would be cut to "a" and
            // found; that case is skipped here.
            if (c.name.find('\0') == std::string::npos)
            {
                const char* found = pE->findAttribute(c.name.c_str());
                EXPECT_EQ(found != nullptr, c.value != nullptr);
                if (found && c.value)
                {
                    EXPECT_STREQ(found, c.value);
                }
            }
        }
    }
    // Listing the attributes keeps their order from the file.
    EXPECT_EQ(pE->getAttributeAt(4)->first, "last");
}

// Element names of a read document: names that share their first and last
// eight bytes, or differ in length only, stay apart, however many there are.
TEST(qvXMLTree, ReadElementNamesStayApart)
{
    // These names share their first and last eight bytes, or differ only in length.
    std::vector<std::string> names = {"a", "ab", "abcdefgh", "abcdefghi", "abcdefghabcdefgh", "abcdefghXabcdefgh",
                                      "abcdefghYabcdefgh", "abcdefghXXabcdefgh", "abcdefghabcdefghabcdefgh"};
    // 300 more names, with suffixes from 0 to 19 bytes long.
    for (int i = 0; i < 300; ++i)
        names.push_back("Name" + std::to_string(i) + "_" + std::string(static_cast<size_t>(i % 20), 'x'));
    std::string text = "<Top>";
    for (int round = 0; round < 2; ++round)
        for (const std::string& name : names)
            text += "<" + name + "/>";
    text += "</Top>";
    qvXMLDocument document;
    qvXMLFStream().readDocumentFromString(document, text);
    const qvXMLElement* pTop = document.getTopLevelElement();
    ASSERT_EQ(pTop->getChildCount(), names.size() * 2);
    for (size_t i = 0; i < pTop->getChildCount(); ++i)
        ASSERT_EQ(pTop->getChild(i)->getName(), names[i % names.size()]) << i;
    EXPECT_EQ(pTop->getChild("abcdefghYabcdefgh"), pTop->getChild(6));
}

// The parse is made in the text it reads: the line of a fault is still the
// line of the text as it was, from a file as from a string.
TEST_F(XMLFiles, FaultsNameTheLineOfTheTextAsItWas)
{
    const std::string text = "<?xml version=\"1.0\"?>\r\n<Top\r\n  a=\"x&amp;\r\ny\"\n  b=\"2\">\r\n<X\n/>text&lt;\r\n"
                             "\r\n<Y></Z>\n</Top>\n";
    writeFile("lines.xml", text);
    qvXMLDocument fromFile(path("lines.xml"));
    qvXMLDocument fromString;
    for (int source = 0; source < 2; ++source)
    {
        SCOPED_TRACE(source ? "string" : "file");
        try
        {
            if (source)
                qvXMLFStream().readDocumentFromString(fromString, text);
            else
                qvXMLFStream().readDocument(fromFile);
            ADD_FAILURE() << "no exception";
        }
        catch (const qvXMLException& error)
        {
            EXPECT_NE(std::string(error.what()).find("(line 9)"), std::string::npos) << error.what();
        }
    }
}

TEST_F(XMLFiles, DocumentsWithoutElementReadWithoutTopElement)
{
    // An empty file, a declaration alone and a lone comment all read without error and give no top
    // element.
    for (const char* text : {"", "<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<!-- only a comment -->"})
    {
        writeFile("empty.xml", text);
        qvXMLDocument document(path("empty.xml"));
        EXPECT_NO_THROW(qvXMLFStream().readDocument(document)) << text;
        EXPECT_EQ(document.getTopLevelElement(), nullptr) << text;
    }
}

TEST_F(XMLFiles, ReadFailuresThrowStandardExceptionsAndLeaveTheDocumentAlone)
{
    // Cases: an unclosed tag, a wrong closing tag, an unquoted attribute value, two top elements,
    // a cut-off tag, and no markup at all.
    const char* malformed[] = {
        "<Top>",
        "<Top></Bottom>",
        "<Top a=\"1\" a2=1/>",
        "<A/><B/>",
        "<Top><",
        "garbage",
    };
    for (const char* text : malformed)
    {
        writeFile("bad.xml", text);
        qvXMLDocument document(path("bad.xml"));
        // This tree is built before the read; it must still be there after the failed read.
        qvXMLElement* pKept = buildFrame(document, "kept", "Kept");
        try
        {
            qvXMLFStream().readDocument(document);
            ADD_FAILURE() << "no exception for " << text;
        }
        catch (const std::exception& error)
        {
            // The message must name the file that failed.
            EXPECT_NE(std::string(error.what()).find("bad.xml"), std::string::npos) << error.what();
        }
        EXPECT_EQ(document.getTopLevelElement(), pKept) << text;
    }

    // A file that cannot be opened or read gives the system's reason and its number.
    const struct
    {
        std::string file;
        int error;
    } kUnreadable[] = {{path("missing.xml"), ENOENT}, {m_dir.root().string(), EISDIR}};
    for (const auto& u : kUnreadable)
    {
        SCOPED_TRACE(u.file);
        qvXMLDocument document(u.file);
        try
        {
            qvXMLFStream().readDocument(document);
            ADD_FAILURE() << "no exception";
        }
        catch (const qvXMLException& error)
        {
            // getSystemError gives the errno of the failed open or read.
            EXPECT_EQ(u.error, error.getSystemError());
            EXPECT_NE(std::string(error.what()).find(u.file), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(std::strerror(u.error)), std::string::npos) << error.what();
        }
    }
    // A document without a file name throws qvXMLException, and a null document throws some
    // std::exception.
    qvXMLDocument unnamed;
    EXPECT_THROW(qvXMLFStream().readDocument(unnamed), qvXMLException);
    EXPECT_THROW(qvXMLFStream().readDocument(static_cast<qvXMLDocument*>(nullptr)), std::exception);
}

TEST_F(XMLFiles, WriteFailuresThrowStandardExceptions)
{
    qvXMLDocument document;
    buildFrame(document, "c", "Top");
    // The cases are a missing directory, a path that is a directory, and an empty name.
    for (const std::string& name : {path("no/such/dir/file.xml"), m_dir.root().string(), std::string()})
    {
        document.setFileName(name);
        EXPECT_THROW(qvXMLFStream().writeDocument(document), std::exception) << name;
    }
    // A file that opens but cannot take the bytes.
    if (std::filesystem::exists("/dev/full"))
    {
        document.setFileName("/dev/full");
        EXPECT_THROW(qvXMLFStream().writeDocument(document), qvXMLException);
    }
}

// Elements written one by one with appendNode and handed to their parent as
// markup give the text the whole tree gives; markup is no element text.
TEST(qvXMLTree, MarkupMadeElsewhereIsWrittenAsItStands)
{
    // Each Item gets an attribute to escape, a child whose attribute is "<", a text with a line
    // break, and an empty element.
    const auto fill = [](qvXMLNode* pParent, int i) {
        qvXMLElement* pItem = qvMarkup::setElement(pParent, "Item", true);
        pItem->setAttribute("N", std::to_string(i) + " & \"" + std::to_string(i) + "\"");
        qvMarkup::setElement(pItem, "Child")->setAttribute("A", "<");
        qvMarkup::setElement(pItem, "Text")->setValue("{1,2}\n{3,4}");
        qvMarkup::setElement(pItem, "Empty");
    };
    qvXMLFStream stream;
    qvXMLDocument whole;
    qvXMLElement* pSection = qvMarkup::setElement(buildFrame(whole, "c", "Top"), "Section");
    qvMarkup::setElement(whole.getTopLevelElement(), "After");
    for (int i = 0; i < 3; ++i)
        fill(pSection, i);

    qvXMLDocument pieces;
    qvXMLElement* pTarget = qvMarkup::setElement(buildFrame(pieces, "c", "Top"), "Section");
    qvMarkup::setElement(pieces.getTopLevelElement(), "After");
    std::string text;
    qvXMLDocument scratch;
    for (int i = 0; i < 3; ++i)
    {
        fill(scratch.getRoot(), i);
        stream.appendNode(*scratch.getTopLevelElement(), 2, text);
        // Emptying the root lets the next fill make a new top element; a second top element would
        // be refused.
        scratch.getRoot()->clearChildren();
    }
    // The whole text becomes one MARKUP node. It is not parsed into child elements and does not
    // count as the element's value.
    qvXMLNode* pMarkup = pTarget->addMarkup(text);
    ASSERT_NE(pMarkup, nullptr);
    EXPECT_EQ(pMarkup->getElementType(), qvXMLNode::MARKUP);
    EXPECT_EQ(pTarget->getChildCount(), 0u);
    EXPECT_EQ(pTarget->getValue(), "");
    // The markup must be written byte for byte where the built Items would be.
    EXPECT_EQ(stream.writeDocumentToString(pieces), stream.writeDocumentToString(whole));

    // Only elements take markup.
    EXPECT_EQ(pieces.getRoot()->addMarkup("<x/>"), nullptr);
    EXPECT_EQ(pieces.getRoot()->getNode(0)->addMarkup("<x/>"), nullptr);
    EXPECT_EQ(pMarkup->addMarkup("<x/>"), nullptr);
    EXPECT_EQ(pMarkup->addElement("x"), nullptr);

    // A node without parent gives its children.
    std::string children;
    // The root has no parent, so only its children are written: the comment and the top element.
    // Adding the declaration line gives the full document text.
    stream.appendNode(*whole.getRoot(), 0, children);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + children, stream.writeDocumentToString(whole));
}

TEST(qvXMLTree, HeaderAcceptsOnlyXML10InUTF8)
{
    qvXMLDocument document;
    // The encoding keeps the case it was given ("UTF-8").
    EXPECT_TRUE(document.setHeader("1.0", "UTF-8"));
    EXPECT_FALSE(document.setHeader("1.1", "utf-8"));
    EXPECT_FALSE(document.setHeader("1.0", "latin1"));
    // The refused calls left the header as it was.
    EXPECT_EQ(document.getVersion(), "1.0");
    EXPECT_EQ(document.getEncoding(), "UTF-8");
    document.clear();
    // clear resets the encoding to "utf-8" and removes every node of the root.
    EXPECT_EQ(document.getEncoding(), "utf-8");
    EXPECT_EQ(document.getRoot()->getNodeCount(), 0u);
}

TEST(qvXMLTree, DeeplyNestedDocumentsAreReadWrittenAndFreedWithoutRecursion)
{
    // At 200000 levels, walking the tree recursively would risk exhausting the stack.
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<e>";
    for (int i = 0; i < depth; ++i)
        text += "</e>";
    qvXMLFStream stream;
    qvXMLDocument document;
    stream.readDocumentFromString(document, text);
    const qvXMLNode* pNode = document.getTopLevelElement();
    int levels = 0;
    while (pNode)
    {
        ++levels;
        pNode = pNode->getChild(0);
    }
    EXPECT_EQ(levels, depth);

    // Indentation stops growing: the text grows with the depth, not its square.
    const std::string written = stream.writeDocumentToString(document);
    // If the indentation kept growing, about depth squared over two blanks would be written, far
    // more than 96 bytes per level.
    EXPECT_LT(written.size(), size_t(depth) * 96);
    qvXMLDocument again;
    stream.readDocumentFromString(again, written);
    levels = 0;
    for (pNode = again.getTopLevelElement(); pNode; pNode = pNode->getChild(0))
        ++levels;
    EXPECT_EQ(levels, depth);

    qvXMLDocument shallow;
    qvXMLNode* pParent = shallow.getRoot();
    // A 3000-level tree built by hand, not parsed, must also write and read back.
    for (int i = 0; i < 3000; ++i)
        pParent = qvMarkup::setElement(pParent, "e");
    qvXMLDocument back;
    stream.readDocumentFromString(back, stream.writeDocumentToString(shallow));
    EXPECT_EQ(back.getTopLevelElement()->getName(), "e");
}

// The blocks of read documents that are gone stay with the thread for the
// next read, but only a little of them, and all go back on request.
TEST_F(XMLFiles, SpareMemoryOfReadDocumentsIsBoundedAndGivenBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no malloc statistics";
#else
    std::string text = "<Top>";
    for (int i = 0; i < 100000; ++i)
        text += "<Item Name=\"n" + std::to_string(i) + "\" Value=\"" + std::to_string(i * 7) + "\"/>";
    text += "</Top>";
    writeFile("large.xml", text);

    // Releasing first means that spare blocks from earlier tests do not count in the baseline.
    qvXMLDocument::releaseSpareMemory();
    // uordblks is the number of bytes the allocator has in use.
    const size_t before = mallinfo2().uordblks;
    {
        qvXMLDocument document(path("large.xml"));
        qvXMLFStream().readDocument(document);
        ASSERT_NE(document.getTopLevelElement(), nullptr);
        // The tree takes far more than what may be kept.
        EXPECT_GT(mallinfo2().uordblks, before + 8u * 1024 * 1024);
    }
    const size_t kept = mallinfo2().uordblks - before;
    // After the document is destroyed, at most 2 MiB, plus 256 KiB of slack, may still be held.
    EXPECT_LE(kept, 2u * 1024 * 1024 + 256 * 1024);
    qvXMLDocument::releaseSpareMemory();
    // After the release, use must be back within 256 KiB of the baseline.
    EXPECT_LE(mallinfo2().uordblks, before + 256 * 1024);
#endif
}
