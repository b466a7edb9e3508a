#ifndef QVSTACKSEGMENTS_H
#define QVSTACKSEGMENTS_H

#include <cstddef>
#include <cstdint>

// Lets a plain recursion go as deep as the data it follows (a chain of
// 100,000 groups) on the host's thread, whatever that thread's stack. The
// recursion takes a hold at its entry and asks at each level whether the
// stack in use is running low; when it is, it makes its next call through
// run(), which continues on a stack segment of its own: mapped on demand,
// committed by the system page by page as the recursion touches it, and
// switched back from when the call returns. To the recursion the call is an
// ordinary one: it returns when its work has, and an exception the work
// throws passes on to the caller of run().
//
// A hold lives on the stack of the code that takes it and belongs to its
// thread. Holds nest: a walk started inside another's visit, on whatever
// stack that visit runs, takes a hold of its own that knows that stack.
// While any hold is alive on a thread, the segments that come free are kept
// for the next switch; when the last hold ends, the thread keeps one of
// them, with the pages it touched, for its next deep walk and unmaps the
// others, and it unmaps the one it kept when it ends.
class qvStackSegments
{
public:
    // The stack left below a check that answers "not low": room for the
    // deepest visit a walk makes between two checks and for what it calls.
    static constexpr size_t kReserve = 128 * 1024;
    // The room of one segment; only what a recursion touches is committed.
    static constexpr size_t kSegmentSize = 4 * 1024 * 1024;

    qvStackSegments();
    ~qvStackSegments();

    qvStackSegments(const qvStackSegments&) = delete;
    qvStackSegments& operator=(const qvStackSegments&) = delete;

    // Whether less than the reserve is left below the caller on the stack
    // in use. A stack that is neither the thread's own nor a segment (a
    // host's own fiber) has no known room: it is always low.
    bool isLow() const { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < m_LowMark; }

    // Calls work() on a fresh segment and returns when it has; rethrows
    // what work() threw. Throws std::bad_alloc when no segment can be
    // mapped.
    template <class Work> void run(Work& work) { runOnSegment(&call<Work>, &work); }

private:
    template <class Work> static void call(void* pWork) { (*static_cast<Work*>(pWork))(); }
    void runOnSegment(void (*pCall)(void*), void* pWork);

    // Below this address the stack in use counts as low.
    uintptr_t m_LowMark;
};

#endif
