/*
 * Tests the XML writer helpers by writing into an in-memory document under a top "Object" element,
 * then reading the results back with the loader helpers or through a temporary file. The fixture
 * gives each test a fresh document. The free helpers round-trip one value, save and reload a
 * document through a file, and look up an attribute while tolerating a null element. The tests
 * cover refusal of null or non-element nodes, reuse versus appending of children, and the number
 * text of matrices. They also cover the positioning and collision groups, including how values
 * with no name are reported through the assertion counter.
 */
#include "io/qvxmlloaderutils.h"
#include "io/qvxmlsaverutils.h"

#include "base/qvassert.h"
#include "physics/qvcollisionfactory.h"
#include "physics/qvcollisionobjectmanager.h"
#include "physics/qvcollisionproperty.h"
#include "physics/qvpositioningproperty.h"
#include "physics/qvspherecollision.h"

#include "qvmarkup.h"
#include "qvxmldocument.h"
#include "qvxmlfstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

using namespace qvXMLSaverUtils;

namespace
{
class qvXMLWriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Creates the top element that every fixture test writes under; ASSERT_NE ends the test
        // early if creation gave null.
        m_pTop = qvMarkup::setElement(m_doc.getRoot(), "Object");
        ASSERT_NE(nullptr, m_pTop);
    }
    // Counts direct children of the top element with this name, which lets tests tell a reused
    // child from an appended one.
    size_t childCount(const std::string& name) const { return qvMarkup::getElements(m_pTop, name).size(); }

    qvXMLDocument m_doc;
    qvXMLElement* m_pTop = nullptr;
};

// Writes a value as attribute and as child text and reads both back.
template <class T> void expectRoundTrip(qvXMLElement* pTop, const T& value, const T& preset, const std::string& what)
{
    EXPECT_TRUE(writeAttribute<T>(pTop, "A", value)) << what;
    EXPECT_TRUE(writeChildValue<T>(pTop, "V", value)) << what;
    // Readers start from a preset that differs from the value, so a read that returns true without
    // storing anything still fails the equality checks.
    T fromAttribute = preset;
    T fromValue = preset;
    EXPECT_TRUE(qvXMLLoaderUtils::readAttribute<T>(pTop, "A", fromAttribute)) << what;
    EXPECT_TRUE(qvXMLLoaderUtils::readChildValue<T>(pTop, "V", fromValue)) << what;
    EXPECT_EQ(value, fromAttribute) << what;
    EXPECT_EQ(value, fromValue) << what;
}
}

TEST_F(qvXMLWriteTest, WritersRefuseNullAndNonElementNodes)
{
    qvXMLNode* pComment = qvMarkup::setComment(m_doc.getRoot(), "a comment", 0);
    // The document node is in the list with null and the comment: it is a node, yet the writers
    // are expected to refuse it too.
    for (qvXMLNode* pNode : {static_cast<qvXMLNode*>(nullptr), pComment, m_doc.getRoot()})
    {
        EXPECT_FALSE(writeAttribute<int>(pNode, "A", 1));
        EXPECT_FALSE(writeChildAttribute<int>(pNode, "C", "A", 1));
        EXPECT_FALSE(writeValue<float>(pNode, 1.0f));
        EXPECT_FALSE(writeChildValue<float>(pNode, "C", 1.0f));
    }
    EXPECT_EQ(0u, m_pTop->getChildCount());
    EXPECT_EQ(1u, m_doc.getRoot()->getChildCount()) << "nothing may be added under the document node";
}

TEST_F(qvXMLWriteTest, ValuesReadBackAsWritten)
{
    // The string holds markup characters and quotes, so escaping on write and unescaping on read
    // are both exercised.
    expectRoundTrip<std::string>(m_pTop, "name with <&> \"quotes\"", "preset", "string");
    expectRoundTrip<bool>(m_pTop, true, false, "bool true");
    expectRoundTrip<bool>(m_pTop, false, true, "bool false");
    // This is the smallest 32-bit int, spelled as a subtraction because the literal 2147483648
    // does not fit in int before negation.
    expectRoundTrip<int>(m_pTop, -2147483647 - 1, 0, "int");
    expectRoundTrip<unsigned>(m_pTop, 4294967295u, 0u, "unsigned");
    expectRoundTrip<long>(m_pTop, -123456789L, 0L, "long");
    expectRoundTrip<float>(m_pTop, 0.1f, 0.0f, "float");
    // This is the most negative finite float, so the text must carry enough digits to rebuild it
    // exactly.
    expectRoundTrip<float>(m_pTop, -3.4028235e38f, 0.0f, "float max");
    expectRoundTrip<double>(m_pTop, 1.0 / 3.0, 0.0, "double");
    // All nine round trips write "V" under the same top element, so a count of one means each
    // write replaced the text of the existing child.
    EXPECT_EQ(1u, childCount("V")) << "writeChildValue without createNew reuses its child";
}

TEST_F(qvXMLWriteTest, ChildAttributesShareOneChild)
{
    EXPECT_TRUE(writeChildAttribute<std::string>(m_pTop, "Collision", "State", "ACTIVE"));
    EXPECT_TRUE(writeChildAttribute<std::string>(m_pTop, "Collision", "Type", "BOUNDINGBOX"));
    // Rewriting State on the same child replaces that attribute without adding a second Collision
    // element, and the Type written before must survive.
    EXPECT_TRUE(writeChildAttribute<std::string>(m_pTop, "Collision", "State", "PASSIVE"));
    ASSERT_EQ(1u, childCount("Collision"));
    std::string state, type;
    m_pTop->getChild("Collision")->getAttribute("State", state);
    m_pTop->getChild("Collision")->getAttribute("Type", type);
    EXPECT_EQ("PASSIVE", state);
    EXPECT_EQ("BOUNDINGBOX", type);
}

TEST_F(qvXMLWriteTest, ChildValueWithCreateNewAppendsEachTime)
{
    EXPECT_TRUE(writeChildValue<unsigned>(m_pTop, "Point", 1u, true));
    EXPECT_TRUE(writeChildValue<unsigned>(m_pTop, "Point", 2u, true));
    auto points = qvMarkup::getElements(m_pTop, "Point");
    ASSERT_EQ(2u, points.size());
    EXPECT_EQ("1", points.front()->getValue());
    EXPECT_EQ("2", points.back()->getValue());
    // At an index: in front of the others.
    EXPECT_TRUE(writeChildValue<unsigned>(m_pTop, "Point", 0u, true, 0));
    // The size_t cast selects the by-index getChild, since a by-name overload also exists.
    EXPECT_EQ("0", m_pTop->getChild(size_t(0))->getValue());
}

TEST_F(qvXMLWriteTest, VectorsWriteAttributesAndReadBack)
{
    // The first vector is overwritten by the next call, so only the second one's values must be
    // found.
    writeVec3f(qvVec3f(1.5f, -2, 1e-8f), "Position", m_pTop);
    writeVec3f(qvVec3f(4, 5, 6), "Position", m_pTop);
    ASSERT_EQ(1u, childCount("Position")) << "without createNew the element is reused";
    writeVec3f(qvVec3f(7, 8, 9), "Point", m_pTop, true);
    writeVec3f(qvVec3f(10, 11, 12), "Point", m_pTop, true);
    EXPECT_EQ(2u, childCount("Point"));
    writeVec2f(qvVec2f(0.5f, 0.25f), "UV", m_pTop);

    std::string x;
    m_pTop->getChild("Position")->getAttribute("X", x);
    // Whole numbers are expected as bare digits, with no fractional part or padding.
    EXPECT_EQ("4", x);
    EXPECT_EQ(qvVec3f(4, 5, 6), qvXMLLoaderUtils::readVec3f(m_pTop, "Position"));
    EXPECT_EQ(qvVec3f(10, 11, 12), qvXMLLoaderUtils::readVec3f(qvMarkup::getElements(m_pTop, "Point").back()));
    EXPECT_EQ(qvVec2f(0.5f, 0.25f), qvXMLLoaderUtils::readVec2f(m_pTop, "UV"));
    // A 2D vector is written with X and Y only.
    EXPECT_FALSE(m_pTop->getChild("UV")->hasAttribute("Z"));
}

TEST_F(qvXMLWriteTest, MatrixTextHasEightSignificantDigits)
{
    qvMatrix4f matrix;
    matrix.makeIdentity();
    matrix.translate(qvVec3f(5, 6, 7));
    // The translation appears as the 13th to 15th numbers, with no spaces after the commas.
    EXPECT_EQ("1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1", matrixToString(matrix));
    writeMatrix4f(matrix, "Matrix", m_pTop);
    EXPECT_EQ("1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1", m_pTop->getChild("Matrix")->getValue());

    // These values need all eight significant digits, an exponent, or a sign on zero, so
    // fixed-width or shorter formats would fail.
    const float values[16] = {1.0f / 3.0f, -2.5e-7f, 123456789.0f, 0.1f, 1e20f, -0.0f, 2.0f / 3.0f, 42.125f,
                              1, 2, 3, 4, 5.5f, -6.25f, 7.75f, 1};
    qvMatrix4f odd(values);
    // Each number is at most 31 characters, and 16 of them fit in 512 bytes.
    char expected[512] = "";
    for (int i = 0; i < 16; ++i)
    {
        char number[32];
        // The expected text is built with the same "%.8g" format, with no comma before the first
        // number; for example, 1/3 becomes 0.33333334.
        std::snprintf(number, sizeof(number), i ? ",%.8g" : "%.8g", double(values[i]));
        std::strcat(expected, number);
    }
    EXPECT_EQ(expected, matrixToString(odd));

    writeMatrix4f(odd, "Matrix", m_pTop);
    ASSERT_EQ(1u, childCount("Matrix"));
    const qvMatrix4f back = qvXMLLoaderUtils::readMatrix4f(m_pTop, "Matrix");
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_NEAR(values[i], back[i], std::fabs(values[i]) * 1e-7f) << i;
}

namespace
{
// Writes the document to a file and reads it into readBack.
void throughFile(qvXMLDocument& doc, qvXMLDocument& readBack, const std::string& name)
{
    const std::string file = ::testing::TempDir() + name;
    doc.setFileName(file);
    qvXMLFStream stream;
    stream.writeDocument(doc);
    readBack.setFileName(file);
    stream.readDocument(readBack);
    // The file is removed after reading because the collision test reuses the same name on every
    // loop pass.
    std::remove(file.c_str());
}

// Returns an empty string when the element is null or lacks the attribute, so callers can compare
// directly against an empty expected name.
std::string attribute(const qvXMLElement* pElement, const std::string& name)
{
    std::string text;
    if (pElement)
        pElement->getAttribute(name, text);
    return text;
}
}

TEST_F(qvXMLWriteTest, PositioningGroupRoundTripsThroughAFile)
{
    qvPositioningProperty placement;
    placement.setPosition(qvVec3f(1, 2, 3));
    placement.setPivot(qvVec3f(0, 0, 0.5f));
    writePositioningProperty(&placement, m_pTop);
    // A count of two after both calls means the null call adds no children.
    writePositioningProperty(nullptr, m_pTop);
    EXPECT_EQ(2u, m_pTop->getChildCount());

    qvXMLDocument readBack;
    throughFile(m_doc, readBack, "qvxmlsaverutils_placement.xml");

    qvPositioningProperty loaded;
    // Reading from the reloaded document checks the file format, not just the in-memory tree.
    qvXMLLoaderUtils::readPositioningProperty(readBack.getTopLevelElement(), &loaded);
    EXPECT_EQ(qvVec3f(1, 2, 3), loaded.getPosition());
    EXPECT_EQ(qvVec3f(0, 0, 0.5f), loaded.getPivot());
}

TEST(qvXMLCollisionGroup, EveryTypeAndStateRoundTripsThroughAFile)
{
    const struct
    {
        CollisionType type;
        ObjectState state;
        bool enabled;
        const char* typeName;
        const char* stateName;
    } cases[] = {
        {BOUNDINGSPHERE, ACTIVE, true, "BOUNDINGSPHERE", "ACTIVE"},
        {BOUNDINGBOX, PASSIVE, false, "BOUNDINGBOX", "PASSIVE"},
        {BOUNDINGFACESET, ACTIVE, false, "BOUNDINGFACESET", "ACTIVE"},
        {TERRAINCOLLISIONSET, PASSIVE, true, "TERRAINCOLLISIONSET", "PASSIVE"},
    };
    // Failures are counted before the loop, so the check after it proves that no named type or
    // state was reported.
    const unsigned failuresBefore = qvAssert::failureCount();
    for (const auto& c : cases)
    {
        qvCollisionProperty written(c.type, c.state);
        written.setEnableDetection(c.enabled);
        written.setPosition(qvVec3f(1.5f, -2, 3));
        // This is set far from the position so the checks after loading can show it was not kept:
        // the loaded last position equals the position instead.
        written.setLastPosition(qvVec3f(100, 100, 100));
        written.setPivot(qvVec3f(0, 0.25f, 0));

        qvXMLDocument doc;
        qvXMLElement* pTop = qvMarkup::setElement(doc.getRoot(), "qvCube");
        writeCollisionProperty(&written, pTop);
        // The null call must add nothing, which is why exactly three children are expected below.
        writeCollisionProperty(nullptr, pTop);
        qvXMLDocument readBack;
        throughFile(doc, readBack, "qvxmlsaverutils_collision.xml");

        const qvXMLElement* pRead = dynamic_cast<const qvXMLElement*>(readBack.getTopLevelElement());
        ASSERT_NE(nullptr, pRead);
        ASSERT_EQ(3u, pRead->getChildCount()) << c.typeName << ": Position, Pivot and one Collision";
        EXPECT_EQ("Position", pRead->getChild(size_t(0))->getName());
        EXPECT_EQ("Pivot", pRead->getChild(size_t(1))->getName());
        EXPECT_EQ(c.stateName, attribute(pRead->getChild("Collision"), "State"));
        EXPECT_EQ(c.typeName, attribute(pRead->getChild("Collision"), "Type"));

        // Read into an object preset with other values.
        qvCollisionProperty loaded(c.type == BOUNDINGBOX ? BOUNDINGSPHERE : BOUNDINGBOX,
                                   c.state == ACTIVE ? PASSIVE : ACTIVE);
        loaded.setEnableDetection(!c.enabled);
        qvXMLLoaderUtils::readCollisionProperty(pRead, &loaded);
        EXPECT_EQ(c.type, loaded.getDetectionType()) << c.typeName;
        EXPECT_EQ(c.state, loaded.getDetectionState()) << c.typeName;
        EXPECT_EQ(c.enabled, loaded.isDetectionEnable()) << c.typeName;
        EXPECT_EQ(qvVec3f(1.5f, -2, 3), loaded.getPosition());
        EXPECT_EQ(qvVec3f(1.5f, -2, 3), loaded.getLastPosition()) << "the last position is the position";
        EXPECT_EQ(qvVec3f(0, 0.25f, 0), loaded.getPivot());
    }
    EXPECT_EQ(failuresBefore, qvAssert::failureCount());
}

// Values outside the two enumerations have no name: each is reported and its
// attribute left out, the rest of the group is still written.
TEST(qvXMLCollisionGroup, UnknownStateAndTypeAreReportedAndLeftOut)
{
    // This cast value has no name in the enumeration. It is registered with the sphere creator for
    // this test and unregistered at the end.
    const CollisionType strangeType = static_cast<CollisionType>(9);
    qvCollisionFactory* pFactory = qvCollisionObjectManager::instance().getCollisionFactory();
    ASSERT_NE(nullptr, pFactory);
    pFactory->Register(strangeType, createSphereCollision);

    const struct
    {
        bool strangeState;
        bool strangeType;
        const char* expectedState; // empty: left out
        const char* expectedType;
        const char* failure;
    } cases[] = {
        {true, false, "", "BOUNDINGBOX", "Unknown detection state!"},
        {false, true, "ACTIVE", "", "Unknown detection type!"},
        {true, true, "", "", "Unknown detection type!"},
    };
    for (const auto& c : cases)
    {
        qvCollisionProperty property(BOUNDINGBOX, ACTIVE);
        if (c.strangeState)
            property.setDetectionState(static_cast<ObjectState>(5));
        if (c.strangeType)
            property.setDetectionType(strangeType);

        qvXMLDocument doc;
        qvXMLElement* pTop = qvMarkup::setElement(doc.getRoot(), "qvCube");
        const unsigned before = qvAssert::failureCount();
        writeCollisionProperty(&property, pTop);
        // One failure is reported for each unknown value, so the case with both unknown adds two.
        EXPECT_EQ(before + (c.strangeState ? 1u : 0u) + (c.strangeType ? 1u : 0u), qvAssert::failureCount());
        // When both values are unknown, the last message is the type's, which means the state is
        // reported first.
        EXPECT_EQ(c.failure, qvAssert::lastFailure());

        const qvXMLElement* pCollision = pTop->getChild("Collision");
        // The Collision child exists only when at least one of its attributes was written; with
        // both unknown it is absent.
        EXPECT_EQ(*c.expectedState || *c.expectedType, pCollision != nullptr);
        if (pCollision)
        {
            EXPECT_EQ(*c.expectedState != 0, pCollision->hasAttribute("State"));
            EXPECT_EQ(*c.expectedType != 0, pCollision->hasAttribute("Type"));
        }
        EXPECT_EQ(c.expectedState, attribute(pCollision, "State"));
        EXPECT_EQ(c.expectedType, attribute(pCollision, "Type"));
        EXPECT_TRUE(pTop->hasAttribute("EnableCollision"));
        EXPECT_NE(nullptr, pTop->getChild("Position"));
        EXPECT_NE(nullptr, pTop->getChild("Pivot"));

        property.setDetectionState(ACTIVE);
    }
    // Unregistering keeps the extra type out of the shared factory for tests that run later.
    pFactory->Unregister(strangeType);
}
