/*
 * Tests the XML reading helpers in qvXMLLoaderUtils. They cover typed readers for attributes and
 * element texts, vector and matrix readers, and text parsers for numbers, vector lists and index
 * lists. They also cover the readers that fill positioning and collision properties, and GL enum
 * names, which must round-trip through qvXMLSaverUtils. Most tests build a small document under a
 * top element Object through qvXMLReadTest and read it back. Readers are expected to return false
 * or a default rather than fail, and qvAssert::failureCount before and after shows that only the
 * GL enum lookup reports unknown input.
 */
#include "io/qvxmlloaderutils.h"
#include "io/qvxmlsaverutils.h"

#include "base/qvarray.h"
#include "base/qvassert.h"
#include "physics/qvcollisionproperty.h"
#include "physics/qvpositioningproperty.h"

#include "qvmarkup.h"
#include "qvxmldocument.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

using namespace qvXMLLoaderUtils;

namespace
{
// A document with a top element "Object" to read from.
class qvXMLReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pTop = qvMarkup::setElement(m_doc.getRoot(), "Object");
        ASSERT_NE(nullptr, m_pTop);
    }
    // Each call adds a new child, so calling it twice with one name makes two siblings, which
    // VectorsReadFromFirstChildAndDefaultToZero relies on.
    qvXMLElement* child(const std::string& name) { return qvMarkup::createNode(m_pTop, 1, name); }

    qvXMLDocument m_doc;
    qvXMLElement* m_pTop = nullptr;
};

// Compares each component with EXPECT_FLOAT_EQ, which allows a few units in the last place, and
// tags any failure with what.
void expectVec3(const qvVec3f& expected, const qvVec3f& actual, const std::string& what)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
    EXPECT_FLOAT_EQ(expected.z, actual.z) << what;
}
}

TEST_F(qvXMLReadTest, ReadersRefuseNullAndNonElementNodes)
{
    qvXMLNode* pComment = qvMarkup::setComment(m_doc.getRoot(), "a comment", 0);
    ASSERT_NE(nullptr, pComment);
    // Gives the top element a text child, so that a text node can be used as input.
    m_pTop->setValue("17");
    qvXMLNode* pText = m_pTop->getNode(0);
    ASSERT_NE(nullptr, pText);
    ASSERT_NE(1, static_cast<int>(pText->getElementType()));

    // Each node here is null or not an element: the document root, a comment or a text node. Every
    // reader must return false and leave its output untouched.
    for (qvXMLNode* pNode : {static_cast<qvXMLNode*>(nullptr), pComment, pText, m_doc.getRoot()})
    {
        // Presets that a reader must not overwrite when it fails.
        std::string text = "preset";
        unsigned number = 42;
        EXPECT_FALSE(readAttribute<std::string>(pNode, "A", text));
        EXPECT_FALSE(readChildAttribute<std::string>(pNode, "C", "A", text));
        EXPECT_FALSE(readValue<unsigned>(pNode, number));
        EXPECT_FALSE(readChildValue<unsigned>(pNode, "C", number));
        EXPECT_EQ("preset", text);
        EXPECT_EQ(42u, number);
    }
}

TEST_F(qvXMLReadTest, AbsentChildGivesFalseAbsentAttributeKeepsPreset)
{
    unsigned health = 100;
    EXPECT_FALSE(readChildValue<unsigned>(m_pTop, "Health", health));
    EXPECT_EQ(100u, health);
    float f = 2.5f;
    EXPECT_FALSE(readChildAttribute<float>(m_pTop, "Collision", "Radius", f));
    EXPECT_EQ(2.5f, f);

    bool enabled = true;
    // A missing attribute on a present element gives true and keeps the preset, unlike a missing
    // child, which gives false.
    EXPECT_TRUE(readAttribute<bool>(m_pTop, "EnableCollision", enabled));
    EXPECT_TRUE(enabled);
    child("Empty");
    std::string name = "default";
    // An empty child also counts as read, and the value stays as it was.
    EXPECT_TRUE(readChildValue<std::string>(m_pTop, "Empty", name));
    EXPECT_EQ("default", name);
}

TEST_F(qvXMLReadTest, ReadersConvertAttributesAndTexts)
{
    m_pTop->setAttribute("Name", "ship one");
    m_pTop->setAttribute("Count", "-12");
    m_pTop->setAttribute("Scale", "0.25");
    child("Health")->setValue("75");
    child("Weight")->setValue("1.5");
    qvXMLElement* pCollision = child("Collision");
    pCollision->setAttribute("State", "ACTIVE");
    pCollision->setAttribute("Mass", "2.5");

    std::string name;
    int count = 0;
    double scale = 0;
    unsigned health = 0;
    float weight = 0;
    std::string state;
    double mass = 0;
    // Each reader converts to the type asked for: int -12, double 0.25, unsigned 75 and float 1.5.
    EXPECT_TRUE(readAttribute<std::string>(m_pTop, "Name", name));
    EXPECT_TRUE(readAttribute<int>(m_pTop, "Count", count));
    EXPECT_TRUE(readAttribute<double>(m_pTop, "Scale", scale));
    EXPECT_TRUE(readChildValue<unsigned>(m_pTop, "Health", health));
    EXPECT_TRUE(readValue<float>(m_pTop->getChild("Weight"), weight));
    EXPECT_TRUE(readChildAttribute<std::string>(m_pTop, "Collision", "State", state));
    EXPECT_TRUE(readChildAttribute<double>(m_pTop, "Collision", "Mass", mass));
    EXPECT_EQ("ship one", name);
    EXPECT_EQ(-12, count);
    EXPECT_EQ(0.25, scale);
    EXPECT_EQ(75u, health);
    EXPECT_EQ(1.5f, weight);
    EXPECT_EQ("ACTIVE", state);
    EXPECT_EQ(2.5, mass);
}

TEST_F(qvXMLReadTest, VectorsReadFromFirstChildAndDefaultToZero)
{
    qvXMLElement* pPos = child("Position");
    pPos->setAttribute("X", "1.5");
    pPos->setAttribute("Z", "-3");
    // A second Position element; the readers must keep using the first, so its X of 99 never
    // appears.
    child("Position")->setAttribute("X", "99");
    qvXMLElement* pUv = child("UV");
    pUv->setAttribute("X", "0.5");
    pUv->setAttribute("Y", "0.75");

    // Y is absent and reads as 0.
    expectVec3(qvVec3f(1.5f, 0, -3), readVec3f(m_pTop, "Position"), "first child, Y absent");
    expectVec3(qvVec3f(1.5f, 0, -3), readVec3f(pPos), "element form");
    expectVec3(qvVec3f(0, 0, 0), readVec3f(m_pTop, "Pivot"), "absent element");
    expectVec3(qvVec3f(0, 0, 0), readVec3f(nullptr, "Pivot"), "null parent");
    EXPECT_EQ(qvVec2f(0.5f, 0.75f), readVec2f(m_pTop, "UV"));
    EXPECT_EQ(qvVec2f(0.5f, 0.75f), readVec2f(pUv));
    EXPECT_EQ(qvVec2f(0, 0), readVec2f(m_pTop, "None"));
}

TEST_F(qvXMLReadTest, MatrixTextWithAnySeparator)
{
    // Sixteen values, in an order that puts the translation in elements 12 to 14.
    child("Matrix")->setValue("1;0;0;0;0;1;0;0;0;0;1;0;5;6;7;1");
    qvMatrix4f expected;
    expected.makeIdentity();
    expected.translate(qvVec3f(5, 6, 7));
    EXPECT_EQ(expected, readMatrix4f(m_pTop, "Matrix"));

    // Blanks around numbers, mixed separators and the exponent form 6e1 (= 60) are all accepted.
    child("Spaced")->setValue(" 1 , 0 ,0,0, 0,1,0,0,0,0,1,0,-5.5 ,6e1,7, 1 ");
    expected.translate(qvVec3f(-5.5f, 60, 7));
    EXPECT_EQ(expected, readMatrix4f(m_pTop->getChild("Spaced")));

    // Newlines and spaces alone also separate values.
    child("Blanks")->setValue("2 0 0 0\n0 2 0 0\n0 0 2 0\n0 0 0 1");
    qvMatrix4f twice;
    twice.makeIdentity();
    twice.uniformScale(2);
    EXPECT_EQ(twice, readMatrix4f(m_pTop, "Blanks"));

    // What a file does not give stays as in the identity.
    qvMatrix4f identity;
    identity.makeIdentity();
    EXPECT_EQ(identity, readMatrix4f(m_pTop, "Absent"));
    child("Short")->setValue("3,0,0");
    // Only elements 0 to 2 are given; the other 13 keep their identity values.
    qvMatrix4f shortRead = readMatrix4f(m_pTop, "Short");
    EXPECT_EQ(3.0f, shortRead[0]);
    for (unsigned i = 1; i < 16; ++i)
        EXPECT_EQ(identity[i], shortRead[i]) << i;
}

TEST(qvXMLParse, VectorTexts)
{
    const struct
    {
        const char* text;
        qvVec3f expected;
    } cases[] = {
        {"1,2,3", qvVec3f(1, 2, 3)},
        {"1;2;3", qvVec3f(1, 2, 3)},
        {" 1 , 2 , 3 ", qvVec3f(1, 2, 3)},
        {"1 2 3", qvVec3f(1, 2, 3)},
        {"-1.5e2,+2,.5", qvVec3f(-150, 2, 0.5f)},
        {"1,-2,-3", qvVec3f(1, -2, -3)},
        {"1,2", qvVec3f(1, 2, 0)},
        {"1,,3", qvVec3f(1, 0, 0)},
        {"a,b,c", qvVec3f(0, 0, 0)},
        {"", qvVec3f(0, 0, 0)},
    };
    // An empty field ends the parse, so 1,,3 gives (1,0,0) and drops the 3. Text that is no number
    // gives zeros, and a missing component is 0, as in 1,2 and the single 7 read as a Vec2f.
    for (const auto& c : cases)
        expectVec3(c.expected, parseVec3f(c.text), c.text);
    EXPECT_EQ(qvVec2f(0.25f, -4), parseVec2f("0.25,-4"));
    EXPECT_EQ(qvVec2f(7, 0), parseVec2f("7"));
}

TEST(qvXMLParse, VectorListsOneItemPerBraceGroup)
{
    qvArray3f array;
    // Each brace group becomes one item, and the count passed caps how many are kept.
    parseVec3fList("{1,2,3}{4,5,6}", 3, array);
    ASSERT_EQ(2u, array.getNumberOfElements());
    expectVec3(qvVec3f(1, 2, 3), array.get(0), "item 0");
    expectVec3(qvVec3f(4, 5, 6), array.get(1), "item 1");

    // The array is reused: each call replaces its items, as the empty text leaving zero items
    // below shows. A short group pads with 0, an unreadable one gives zeros, and a last group with
    // no closing brace is still read.
    parseVec3fList("\n  {1,2} , {a,b,c}\n {7,8,9", 10, array);
    ASSERT_EQ(3u, array.getNumberOfElements());
    expectVec3(qvVec3f(1, 2, 0), array.get(0), "short group");
    expectVec3(qvVec3f(0, 0, 0), array.get(1), "unreadable group");
    expectVec3(qvVec3f(7, 8, 9), array.get(2), "unclosed last group");

    parseVec3fList("", 4, array);
    EXPECT_EQ(0u, array.getNumberOfElements());

    // Never more items than the count asked for.
    parseVec3fList("{1,1,1}{2,2,2}{3,3,3}", 2, array);
    EXPECT_EQ(2u, array.getNumberOfElements());

    qvArray2f coords;
    parseVec2fList("{0,1}{0.5,0.25}", 3, coords);
    ASSERT_EQ(2u, coords.getNumberOfElements());
    // Accessed as get(row, column), so row 1 holds the second pair.
    EXPECT_EQ(0.5f, coords.get(1, 0));
    EXPECT_EQ(0.25f, coords.get(1, 1));
}

// A count far beyond what the text holds reserves nothing for it.
TEST(qvXMLParse, VectorListRoomFollowsTheText)
{
    qvArray3f array;
    // A count near the unsigned limit, with one group in the text, gives one item; reserving room
    // for the count up front would ask for billions of vectors.
    parseVec3fList("{1,2,3}", 4000000000u, array);
    EXPECT_EQ(1u, array.getNumberOfElements());
}

TEST(qvXMLParse, IndexListsOneRowPerSizeGroup)
{
    typedef std::vector<std::vector<unsigned>> Rows;
    const struct
    {
        const char* what;
        const char* text;
        unsigned count;
        unsigned limit;
        Rows rows;
    } kCases[] = {
        {"sizes 3 and 2", "{Size: 3;0,1,2}{Size: 2;3,1}", 2, 10, {{0, 1, 2}, {3, 1}}},
        {"size 0 leaves its row empty", "{Size: 0;}{Size: 1;4}", 2, 10, {{}, {4}}},
        {"line breaks and blanks", "{Size: 2;\n 1,\n 2}", 1, 10, {{1, 2}}},
        {"no more rows than the count", "{Size: 1;1}{Size: 1;2}", 1, 10, {{1}}},
        {"no more rows than groups", "{Size: 1;1}", 5, 10, {{1}}},
        {"a row takes at most its size", "{Size: 2;1,2,3,4}", 1, 10, {{1, 2}}},
        {"and at most what it holds", "{Size: 9;1,2}", 1, 10, {{1, 2}}},
        {"indices naming no vertex are left out", "{Size: 4;0,10,99999999999,2}", 1, 10, {{0, 2}}},
        {"no groups", "1,2,3", 3, 10, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // Preset with a stray row, so each case shows that the output is replaced rather than
        // appended to.
        Rows rows{{7}};
        // count caps the rows, each row's Size caps its indices, and limit is the vertex count.
        // For example, with limit 10, {Size: 4;0,10,99999999999,2} drops both 10 and the value too
        // large for unsigned, leaving {0,2}.
        parseIndexVecs(c.text, c.count, c.limit, rows);
        EXPECT_EQ(rows, c.rows);
    }
}

namespace
{
// Records what the reader sets through the virtual setters.
template <class Base> class RecordingPlacementOf : public Base
{
public:
    // Each override records its name and then passes the value on, so the property still holds
    // what the reader set.
    void setPosition(const qvVec3f& v) override
    {
        calls.push_back("position");
        Base::setPosition(v);
    }
    void setPivot(const qvVec3f& v) override
    {
        calls.push_back("pivot");
        Base::setPivot(v);
    }
    std::vector<std::string> calls;
};
typedef RecordingPlacementOf<qvPositioningProperty> RecordingPlacement;

// Also records the collision setters; starts away from every reading
// default: ACTIVE, BOUNDINGBOX, enabled, moved.
class RecordingCollisionObject : public RecordingPlacementOf<qvCollisionProperty>
{
public:
    // The setters below run through this class's overrides, so their log entries are cleared at
    // the end and only the reader's calls remain. The starting values 9, 8 and 7 mean a reading of
    // 0 proves the reader wrote the field.
    RecordingCollisionObject()
    {
        setDetectionType(BOUNDINGBOX);
        setDetectionState(ACTIVE);
        setPosition(qvVec3f(9, 9, 9));
        setLastPosition(qvVec3f(8, 8, 8));
        setPivot(qvVec3f(7, 7, 7));
        calls.clear();
    }
    void setLastPosition(const qvVec3f& v) override
    {
        calls.push_back("last position");
        qvCollisionProperty::setLastPosition(v);
    }
    void setEnableDetection(bool enable) override
    {
        calls.push_back("enable");
        qvCollisionProperty::setEnableDetection(enable);
    }
};

void setXYZ(qvXMLElement* pElement, const char* x, const char* y, const char* z)
{
    pElement->setAttribute("X", x);
    pElement->setAttribute("Y", y);
    pElement->setAttribute("Z", z);
}
}

TEST_F(qvXMLReadTest, PositioningPropertyThroughVirtualSetters)
{
    setXYZ(child("Position"), "1", "2", "3");

    RecordingPlacement placement;
    // A non-zero preset pivot, so reading 0 proves the reader wrote the absent pivot rather than
    // skipping it.
    placement.setPivot(qvVec3f(9, 9, 9));
    placement.calls.clear();
    readPositioningProperty(m_pTop, &placement);
    EXPECT_EQ((std::vector<std::string>{"position", "pivot"}), placement.calls);
    expectVec3(qvVec3f(1, 2, 3), placement.getPosition(), "position");
    expectVec3(qvVec3f(0, 0, 0), placement.getPivot(), "absent pivot");

    // A null property is passed to check that the reader tolerates it.
    readPositioningProperty(m_pTop, nullptr);
}

TEST_F(qvXMLReadTest, CollisionGroupReadsInOrderThroughVirtualSetters)
{
    setXYZ(child("Position"), "1", "2", "3");
    // Pivot Y is an empty attribute and must read as 0.
    setXYZ(child("Pivot"), "0", "", "0.5");
    m_pTop->setAttribute("EnableCollision", "true");
    qvXMLElement* pCollision = child("Collision");
    pCollision->setAttribute("State", "PASSIVE");
    pCollision->setAttribute("Type", "TERRAINCOLLISIONSET");

    RecordingCollisionObject object;
    object.setEnableDetection(false);
    object.calls.clear();
    readCollisionProperty(m_pTop, &object);
    // Only the overridden setters are logged. Last position comes after enable and takes the same
    // value as position.
    EXPECT_EQ((std::vector<std::string>{"position", "pivot", "enable", "last position"}), object.calls);
    expectVec3(qvVec3f(1, 2, 3), object.getPosition(), "position");
    expectVec3(qvVec3f(1, 2, 3), object.getLastPosition(), "last position");
    expectVec3(qvVec3f(0, 0, 0.5f), object.getPivot(), "pivot");
    EXPECT_TRUE(object.isDetectionEnable());
    EXPECT_EQ(PASSIVE, object.getDetectionState());
    EXPECT_EQ(TERRAINCOLLISIONSET, object.getDetectionType());

    readCollisionProperty(m_pTop, nullptr);
}

TEST_F(qvXMLReadTest, CollisionGroupAbsentPartsGiveDefaults)
{
    RecordingCollisionObject object;
    readCollisionProperty(m_pTop, &object);
    // An empty Object: each value differs from the one the constructor set, so every default must
    // have been written.
    EXPECT_FALSE(object.isDetectionEnable());
    EXPECT_EQ(PASSIVE, object.getDetectionState());
    EXPECT_EQ(BOUNDINGSPHERE, object.getDetectionType());
    expectVec3(qvVec3f(0, 0, 0), object.getPosition(), "position");
    expectVec3(qvVec3f(0, 0, 0), object.getLastPosition(), "last position");
    expectVec3(qvVec3f(0, 0, 0), object.getPivot(), "pivot");
}

TEST_F(qvXMLReadTest, CollisionKeywordsAreExactOtherwiseDefault)
{
    const struct
    {
        const char* state; // null: attribute absent
        const char* type;
        ObjectState expectedState;
        CollisionType expectedType;
    } cases[] = {
        {"ACTIVE", "BOUNDINGSPHERE", ACTIVE, BOUNDINGSPHERE},
        {"ACTIVE", "BOUNDINGBOX", ACTIVE, BOUNDINGBOX},
        {"PASSIVE", "BOUNDINGFACESET", PASSIVE, BOUNDINGFACESET},
        {"PASSIVE", "TERRAINCOLLISIONSET", PASSIVE, TERRAINCOLLISIONSET},
        {"active", "boundingbox", PASSIVE, BOUNDINGSPHERE},
        {"ACTIVE ", " BOUNDINGBOX", PASSIVE, BOUNDINGSPHERE},
        {"0", "1", PASSIVE, BOUNDINGSPHERE},
        {"", "", PASSIVE, BOUNDINGSPHERE},
        {nullptr, "BOUNDINGFACESET", PASSIVE, BOUNDINGFACESET},
        {"ACTIVE", nullptr, ACTIVE, BOUNDINGSPHERE},
    };
    const unsigned failuresBefore = qvAssert::failureCount();
    // Keywords must match exactly. Lower case or a surrounding blank falls back to PASSIVE or
    // BOUNDINGSPHERE, and an absent State or Type leaves only that one at its default.
    for (const auto& c : cases)
    {
        // A fresh document and object for each case, so no attribute or state carries over from an
        // earlier case.
        qvXMLDocument doc;
        qvXMLElement* pTop = qvMarkup::setElement(doc.getRoot(), "Object");
        qvXMLElement* pCollision = qvMarkup::createNode(pTop, 1, "Collision");
        if (c.state)
            pCollision->setAttribute("State", c.state);
        if (c.type)
            pCollision->setAttribute("Type", c.type);
        RecordingCollisionObject object;
        readCollisionProperty(pTop, &object);
        const std::string what = std::string(c.state ? c.state : "(none)") + " / " + (c.type ? c.type : "(none)");
        EXPECT_EQ(c.expectedState, object.getDetectionState()) << what;
        EXPECT_EQ(c.expectedType, object.getDetectionType()) << what;
    }
    EXPECT_EQ(failuresBefore, qvAssert::failureCount()) << "readers report nothing";
}

TEST(qvXMLGLEnums, EveryNameReadsAndWritesBack)
{
    const struct
    {
        const char* name;
        GLenum value;
    } table[] = {
        {"GL_ZERO", GL_ZERO},
        {"GL_ONE", GL_ONE},
        {"GL_SRC_COLOR", GL_SRC_COLOR},
        {"GL_DST_COLOR", GL_DST_COLOR},
        {"GL_SRC_ALPHA", GL_SRC_ALPHA},
        {"GL_ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
        {"GL_DST_ALPHA", GL_DST_ALPHA},
        {"GL_ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
        {"GL_SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE},
        {"GL_ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR},
        {"GL_MODULATE", GL_MODULATE},
        {"GL_DECAL", GL_DECAL},
        {"GL_BLEND", GL_BLEND},
        {"GL_REPLACE", GL_REPLACE},
        {"GL_NEAREST", GL_NEAREST},
        {"GL_LINEAR", GL_LINEAR},
        {"GL_LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR},
        {"GL_NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST},
        {"GL_NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR},
        {"GL_LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST},
        {"GL_CLAMP", GL_CLAMP},
        {"GL_REPEAT", GL_REPEAT},
        {"GL_EXP", GL_EXP},
        {"GL_EXP2", GL_EXP2},
    };
    const unsigned failuresBefore = qvAssert::failureCount();
    // Each name must map to its value, and the saver must map that value back to the same name,
    // with no assertion failure either way.
    for (const auto& entry : table)
    {
        EXPECT_EQ(entry.value, stringToGLEnum(entry.name)) << entry.name;
        EXPECT_EQ(entry.name, qvXMLSaverUtils::glEnumToString(entry.value)) << entry.name;
    }
    EXPECT_EQ(failuresBefore, qvAssert::failureCount());
}

TEST(qvXMLGLEnums, UnknownNamesAndValuesAreReportedAndDefaulted)
{
    const struct
    {
        const char* name;
    } unknown[] = {{"GL_ONE_MINUS_SRC_COLOR"}, {"gl_one"}, {"GL_ONE "}, {""}};
    for (const auto& c : unknown)
    {
        const unsigned before = qvAssert::failureCount();
        // Unknown names, including lower case, a trailing blank and the empty string, give 0 and
        // report exactly one failure each.
        EXPECT_EQ(0u, stringToGLEnum(c.name)) << c.name;
        EXPECT_EQ(before + 1, qvAssert::failureCount());
        EXPECT_EQ("Unknown GL enum", qvAssert::lastFailure());
    }
    const unsigned before = qvAssert::failureCount();
    // GL_ONE_MINUS_SRC_COLOR is a real GL constant that is not in the table above, so writing it
    // gives invalid and one report.
    EXPECT_EQ("invalid", qvXMLSaverUtils::glEnumToString(GL_ONE_MINUS_SRC_COLOR));
    EXPECT_EQ(before + 1, qvAssert::failureCount());
    EXPECT_EQ("Unknown GL enum", qvAssert::lastFailure());
}
