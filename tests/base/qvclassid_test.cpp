#include "base/qvclassid.h"
#include "base/qvclassidgenerator.h"
#include "base/qvobject.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>

namespace
{
// A plain object released through its reference count, as every holder does.
struct ObjectHandle
{
    qvObject* p;
    ObjectHandle() : p(new qvObject) { p->ref(); }
    ~ObjectHandle() { p->unref(); }
};
}

TEST(qvClassID, IdentifiersRiseByOneFromTheStartTime)
{
    qvClassID first;
    qvClassID second;
    EXPECT_EQ(second.getObjectID(), first.getObjectID() + 1);
    // The counter started at the time of the first request, so identifiers
    // are not far below the current time, and above it by no more than the
    // objects made since (the whole suite in one process makes millions).
    EXPECT_LE(first.getObjectID(), static_cast<int32_t>(std::time(nullptr)) + 100000000);
    EXPECT_GT(first.getObjectID(), static_cast<int32_t>(std::time(nullptr)) - 100000);
}

TEST(qvClassID, FreshIdentityHasTypeZeroAndAWellFormedAssemblyID)
{
    qvClassID id;
    EXPECT_EQ(id.getObjectType(), QV_INVALID_OBJECT);
    EXPECT_EQ(qvClassID::getClassType(), QV_INVALID_OBJECT);
    const std::string& guid = id.getAssemblyID();
    ASSERT_EQ(guid.size(), 38u);
    // Upper-case hex everywhere but the third group, which is lower case.
    EXPECT_TRUE(std::regex_match(guid, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})"))) << guid;
    qvClassID other;
    EXPECT_NE(other.getAssemblyID(), guid);
}

TEST(qvClassID, CopiesKeepTheIdentity)
{
    ObjectHandle source;
    source.p->setObjectID(int32_t(42));
    qvClassID copy(*source.p);
    EXPECT_EQ(copy.getObjectType(), QV_OBJECT);
    EXPECT_EQ(copy.getObjectID(), 42);
    EXPECT_EQ(copy.getAssemblyID(), source.p->getAssemblyID());

    qvClassID assigned;
    assigned = copy;
    EXPECT_EQ(assigned.getObjectType(), QV_OBJECT);
    EXPECT_EQ(assigned.getObjectID(), 42);
    EXPECT_EQ(assigned.getAssemblyID(), source.p->getAssemblyID());
}

TEST(qvClassID, SetObjectIDFromText)
{
    struct Case
    {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        {"", 7},       // empty text changes nothing
        {"12x", 12},   // leading digits
        {"x", 0},      // no digits
        {"-35", -35},
        {"  8", 8},
        {"2147483647", 2147483647},
    };
    for (const Case& c : cases)
    {
        qvClassID id;
        id.setObjectID(int32_t(7));
        id.setObjectID(std::string(c.text));
        EXPECT_EQ(id.getObjectID(), c.expected) << "text '" << c.text << "'";
    }
}

TEST(qvClassID, ObjectIDAsText)
{
    qvClassID id;
    const struct
    {
        int32_t value;
        const char* text;
    } cases[] = {{0, "0"}, {1234567, "1234567"}, {-42, "-42"}, {INT32_MIN, "-2147483648"}};
    for (const auto& c : cases)
    {
        id.setObjectID(c.value);
        EXPECT_EQ(id.getObjectIDAsString(), c.text);
    }
}

TEST(qvClassID, AssemblyIDSetter)
{
    qvClassID id;
    const std::string original = id.getAssemblyID();
    id.setAssemblyID("");
    EXPECT_EQ(id.getAssemblyID(), original);
    id.setAssemblyID("not a uuid at all");
    EXPECT_EQ(id.getAssemblyID(), "not a uuid at all");
}

TEST(qvClassID, AssemblyIDIsMadeOnlyWhenNoneWasGiven)
{
    const std::regex uuid(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
    // A text given before anyone asked stands; an empty one does not count.
    qvClassID given;
    given.setAssemblyID("");
    given.setAssemblyID("{file}");
    EXPECT_EQ(given.getAssemblyID(), "{file}");
    qvClassID emptyGiven;
    emptyGiven.setAssemblyID("");
    EXPECT_TRUE(std::regex_match(emptyGiven.getAssemblyID(), uuid)) << emptyGiven.getAssemblyID();

    // Copies made before anyone asked share one identity, and it stays.
    qvClassID fresh;
    qvClassID copy(fresh);
    qvClassID assigned;
    assigned = fresh;
    EXPECT_TRUE(std::regex_match(copy.getAssemblyID(), uuid)) << copy.getAssemblyID();
    EXPECT_EQ(fresh.getAssemblyID(), copy.getAssemblyID());
    EXPECT_EQ(assigned.getAssemblyID(), copy.getAssemblyID());
    EXPECT_EQ(fresh.getAssemblyID(), fresh.getAssemblyID());
    // Replacing the source's text later does not reach the copies.
    fresh.setAssemblyID("{other}");
    EXPECT_EQ(fresh.getAssemblyID(), "{other}");
    EXPECT_NE(copy.getAssemblyID(), "{other}");
    qvClassID self;
    const std::string before = self.getAssemblyID();
    self = *&self;
    EXPECT_EQ(self.getAssemblyID(), before);
}

TEST(qvClassIDGenerator, GUIDStringKeepsOldTextOnlyOnFailure)
{
    std::string guid = "unchanged";
    qvClassIDGenerator::instance().getGUIDString(guid);
    EXPECT_EQ(guid.size(), 38u);
    int32_t a = 0, b = 0;
    qvClassIDGenerator::instance().getNextID(a);
    qvClassIDGenerator::instance().getNextID(b);
    EXPECT_EQ(b, a + 1);
    // Callers keeping identifiers in a long draw from the same counter.
    long c = 0;
    qvClassIDGenerator::instance().getNextID(c);
    EXPECT_EQ(c, long(b) + 1);
    qvClassID next;
    EXPECT_EQ(next.getObjectID(), c + 1);
}

TEST(qvObject, FreshObject)
{
    qvObject* object = new qvObject;
    EXPECT_EQ(object->getObjectType(), QV_OBJECT);
    EXPECT_EQ(qvObject::getClassType(), QV_OBJECT);
    EXPECT_TRUE(object->getName().empty());
    EXPECT_EQ(object->getRefCount(), 0u);
    object->setName("");
    object->setName("box");
    EXPECT_EQ(object->getName(), "box");
    EXPECT_TRUE(object->isKindOf<qvObject>());
    EXPECT_TRUE(object->isKindOf<qvClassID>());
    object->ref();
    object->unref();
}

TEST(qvObject, ValueLayoutIsThirtyTwoBitIdentity)
{
    static_assert(sizeof(qvObjectType) == 4, "object type is 32 bits");
    qvClassID id;
    static_assert(sizeof(id.getObjectID()) == 4, "object identifier is 32 bits");
    SUCCEED();
}
