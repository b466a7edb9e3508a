/*
 * Tests qvRCPtr's reference counting over qvRCData objects. Each holder adds one reference, a move
 * hands its reference over without adding one, and the object dies when its last holder lets go.
 * Counted writes its name into a journal from its destructor, so each test can see exactly when,
 * and in what order, objects are destroyed.
 */
#include "qvrcdata.h"
#include "qvrcptr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Notes its death in a journal.
class Counted : public qvRCData
{
public:
    Counted(const char* name, std::vector<std::string>& journal) : m_name(name), m_journal(journal) {}

private:
    // The destructor is private, so no outside code can delete a Counted directly; the override
    // shows that qvRCData's destructor is virtual.
    ~Counted() override { m_journal.push_back(m_name); }
    std::string m_name;
    // The journal is held by reference, so it must outlive the object; each test declares its
    // vector before any Counted.
    std::vector<std::string>& m_journal;
};
}

TEST(qvRCPtrTest, HoldsOneReferenceForItsLife)
{
    std::vector<std::string> died;
    Counted* p = new Counted("a", died);
    {
        qvRCPtr<Counted> first(p);
        EXPECT_EQ(p->getRefCount(), 1u);
        qvRCPtr<Counted> copy(first);
        EXPECT_EQ(p->getRefCount(), 2u);
        qvRCPtr<Counted> moved(std::move(copy));
        // The move takes over copy's reference, so the count stays 2 and copy is left empty.
        EXPECT_EQ(p->getRefCount(), 2u);
        EXPECT_FALSE(copy);
        EXPECT_TRUE(moved == p);
    }
    EXPECT_EQ(died, std::vector<std::string>{"a"});
}

// Handing a holder the object it holds, also through a copy of itself, must
// not free it on the way.
TEST(qvRCPtrTest, TakingTheHeldObjectAgainKeepsIt)
{
    std::vector<std::string> died;
    qvRCPtr<Counted> held(new Counted("a", died));
    // Resetting to the pointer already held must not drop the count to 0 on the way.
    held.reset(held.get());
    held = held;
    held = qvRCPtr<Counted>(held);
    EXPECT_TRUE(died.empty());
    EXPECT_EQ(held->getRefCount(), 1u);
}

TEST(qvRCPtrTest, ReplacingReleasesTheOldOneAfterTakingTheNew)
{
    std::vector<std::string> died;
    qvRCPtr<Counted> held(new Counted("a", died));
    Counted* b = new Counted("b", died);
    held.reset(b);
    // The reset has taken b and released "a", the only holder of which was this pointer.
    EXPECT_EQ(died, std::vector<std::string>{"a"});
    EXPECT_EQ(b->getRefCount(), 1u);
    held.reset();
    EXPECT_EQ(died, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(held);
}
