#include "base/qvstacksegments.h"

#include "support/qvsmallstack.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
// A kind of exception of the test's own, carried by value.
struct Refusal
{
    int code;
};

// Where the caller's frame is.
__attribute__((noinline)) uintptr_t frameHere()
{
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}
}

// A call made through run() runs on a segment with room, away from the
// caller's stack, may go on to a segment after that, and comes back to the
// caller's stack as it left it.
TEST(qvStackSegmentsTest, RunCallsTheWorkOnASegmentOfItsOwnAndComesBack)
{
    qvStackSegments stack;
    const bool lowBefore = stack.isLow();
    const uintptr_t caller = frameHere();
    uintptr_t first = 0;
    uintptr_t second = 0;
    bool roomOnFirst = false;
    auto inner = [&] { second = frameHere(); };
    auto outer = [&] {
        first = frameHere();
        roomOnFirst = !stack.isLow();
        stack.run(inner);
    };
    stack.run(outer);

    EXPECT_TRUE(roomOnFirst);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    // Each on a stack of its own, far from the other two.
    const auto apart = [](uintptr_t a, uintptr_t b) { return (a > b ? a - b : b - a) > qvStackSegments::kReserve; };
    EXPECT_TRUE(apart(caller, first));
    EXPECT_TRUE(apart(caller, second));
    EXPECT_TRUE(apart(first, second));
    EXPECT_EQ(stack.isLow(), lowBefore);
    EXPECT_EQ(frameHere(), caller);
}

// Whatever the work throws reaches the caller of run() as it was thrown,
// also through two segments, and the hold serves the next call.
TEST(qvStackSegmentsTest, RunPassesTheWorksExceptionOn)
{
    qvStackSegments stack;
    const bool lowBefore = stack.isLow();
    for (bool throughTwo : {false, true})
    {
        SCOPED_TRACE(throughTwo ? "thrown on the second segment" : "thrown on the first segment");
        auto throwMessage = [] { throw std::runtime_error("out of paint"); };
        auto throwValue = [] { throw Refusal{7}; };
        auto twice = [&] { stack.run(throwMessage); };
        try
        {
            if (throughTwo)
                stack.run(twice);
            else
                stack.run(throwMessage);
            ADD_FAILURE() << "nothing was thrown";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), "out of paint");
        }
        try
        {
            stack.run(throwValue);
            ADD_FAILURE() << "nothing was thrown";
        }
        catch (const Refusal& refusal)
        {
            EXPECT_EQ(refusal.code, 7);
        }
        EXPECT_EQ(stack.isLow(), lowBefore);
        bool ran = false;
        auto work = [&] { ran = true; };
        stack.run(work);
        EXPECT_TRUE(ran);
    }
}

// The thread's own stack has room at its start; a stack the thread does not
// know (a host's fiber) is always low, so that a recursion leaves it at
// once for a segment, where a new hold finds room.
TEST(qvStackSegmentsTest, OnlyAStackOfKnownRoomHasRoom)
{
    bool lowOnThread = true;
    ASSERT_TRUE(runOnSmallStack([&] {
        qvStackSegments stack;
        lowOnThread = stack.isLow();
    }));
    EXPECT_FALSE(lowOnThread);

    bool lowOnFiber = false;
    bool lowOnSegment = true;
    ASSERT_TRUE(runOnFiber([&] {
        qvStackSegments stack;
        lowOnFiber = stack.isLow();
        auto work = [&] {
            qvStackSegments nested;
            lowOnSegment = nested.isLow();
        };
        stack.run(work);
    }));
    EXPECT_TRUE(lowOnFiber);
    EXPECT_FALSE(lowOnSegment);
}
