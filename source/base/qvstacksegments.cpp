#include "base/qvstacksegments.h"

#include <cerrno>
#include <cstdint>
#include <exception>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <system_error>
#include <ucontext.h>

// AddressSanitizer keeps its own record of the stack in use: every switch
// is announced to it, or it takes the segment's frames for overflows and
// an exception thrown on a segment for a stack gone astray.
#if defined(__SANITIZE_ADDRESS__)
#define QV_STACK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_STACK_ASAN 1
#endif
#endif

#ifdef QV_STACK_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define QV_START_SWITCH(save, bottom, size) __sanitizer_start_switch_fiber(save, bottom, size)
#define QV_FINISH_SWITCH(save, bottom, size) __sanitizer_finish_switch_fiber(save, bottom, size)
#define QV_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define QV_START_SWITCH(save, bottom, size) ((void)(save), (void)(bottom), (void)(size))
#define QV_FINISH_SWITCH(save, bottom, size) ((void)(save), (void)(bottom), (void)(size))
#define QV_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace
{
// Unmapped room below each segment: a frame that ran past the segment
// faults there rather than writing into whatever lies below.
constexpr size_t kGuard = 64 * 1024;
constexpr size_t kMapping = kGuard + qvStackSegments::kSegmentSize;
// The mark of a stack without known room: every frame lies below it.
constexpr uintptr_t kAlwaysLow = ~uintptr_t(0);
// The segments a thread keeps between walks.
constexpr unsigned kKeptSegments = 1;

// One mapping: the guard, the stack above it, and this record at the very
// top, where the first frames would go.
struct Segment
{
    char* pMapping;
    // The next spare segment of the thread.
    Segment* pNext;

    char* low() const { return pMapping + kGuard; }
    char* high() { return reinterpret_cast<char*>(this); }
};

// What a thread knows of its stacks. The segments it keeps go with it when
// it ends.
struct ThreadStacks
{
    // The thread's own stack, looked up at its first hold.
    uintptr_t ownLow = 0;
    uintptr_t ownHigh = 0;
    bool bOwnLookedUp = false;
    // The segment the thread runs on now; both zero on its own stack.
    uintptr_t segmentLow = 0;
    uintptr_t segmentHigh = 0;
    unsigned holds = 0;
    Segment* pSpares = nullptr;

    ~ThreadStacks() { unmapSpares(0); }

    // When the last hold ends: one segment stays mapped, with the pages
    // its frames touched, for the thread's next deep walk, as a thread's own
    // stack keeps the pages it once touched; a walk that found them would
    // otherwise take a page fault for every page, and handing the pages back
    // to the system costs as much. The others are unmapped.
    void releaseSpares() { unmapSpares(kKeptSegments); }

    // Unmaps the spares after the first kept.
    void unmapSpares(unsigned kept)
    {
        Segment** ppNext = &pSpares;
        for (unsigned i = 0; *ppNext && i < kept; ++i)
            ppNext = &(*ppNext)->pNext;
        while (Segment* pSpare = *ppNext)
        {
            *ppNext = pSpare->pNext;
            char* pMapping = pSpare->pMapping;
            // The frames that ran there left their poison behind; memory
            // mapped here later must not inherit it.
            QV_UNPOISON(pSpare->low(), qvStackSegments::kSegmentSize);
            munmap(pMapping, kMapping);
        }
    }
};

thread_local ThreadStacks t_Stacks;

void lookUpOwnStack(ThreadStacks& stacks)
{
    stacks.bOwnLookedUp = true;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* pLow = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &pLow, &size) == 0 && pLow)
    {
        stacks.ownLow = reinterpret_cast<uintptr_t>(pLow);
        stacks.ownHigh = stacks.ownLow + size;
    }
    pthread_attr_destroy(&attributes);
}

// The mark of the stack that holds the frame at here.
uintptr_t lowMarkAt(ThreadStacks& stacks, uintptr_t here)
{
    if (here > stacks.segmentLow && here <= stacks.segmentHigh)
        return stacks.segmentLow + qvStackSegments::kReserve;
    if (!stacks.bOwnLookedUp)
        lookUpOwnStack(stacks);
    if (here > stacks.ownLow && here <= stacks.ownHigh)
        return stacks.ownLow + qvStackSegments::kReserve;
    return kAlwaysLow;
}

Segment* takeSegment(ThreadStacks& stacks)
{
    if (Segment* pSpare = stacks.pSpares)
    {
        stacks.pSpares = pSpare->pNext;
        pSpare->pNext = nullptr;
        return pSpare;
    }
    // Reserved, not committed: a segment costs the pages its frames touch.
    void* pMapping = mmap(nullptr, kMapping, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (pMapping == MAP_FAILED)
        throw std::bad_alloc();
    if (mprotect(pMapping, kGuard, PROT_NONE) != 0)
    {
        munmap(pMapping, kMapping);
        throw std::bad_alloc();
    }
    char* pTop = static_cast<char*>(pMapping) + kMapping;
    return new (pTop - sizeof(Segment)) Segment{static_cast<char*>(pMapping), nullptr};
}

// One call made on a segment. It lives in the frame of the caller, which
// waits for it.
struct Switch
{
    void (*pCall)(void*);
    void* pWork;
    std::exception_ptr error;
    ucontext_t caller;
    ucontext_t segment;
    // The stack the caller waits on, as the sanitizer reports it.
    const void* pCallerBottom;
    size_t callerSize;
};

// The first frame on a segment. It never returns: it switches back to the
// caller, which frees or keeps the segment.
void enter(unsigned high, unsigned low)
{
    Switch& call = *reinterpret_cast<Switch*>((uintptr_t(high) << 32) | uintptr_t(low));
    QV_FINISH_SWITCH(nullptr, &call.pCallerBottom, &call.callerSize);
    // An exception cannot unwind past this frame, there is no caller on
    // this stack: it is carried over and thrown again there.
    try
    {
        call.pCall(call.pWork);
    }
    catch (...)
    {
        call.error = std::current_exception();
    }
    // Leaving for good: the sanitizer drops what it kept for this stack.
    QV_START_SWITCH(nullptr, call.pCallerBottom, call.callerSize);
    setcontext(&call.caller);
}

// Readies the segment's context to start at enter with the call. Kept out
// of line: the compiler takes getcontext for a function that may return
// twice, which would cost the caller its registers.
__attribute__((noinline)) bool makeEntry(Switch& call, char* pLow, size_t size)
{
    if (getcontext(&call.segment) != 0)
        return false;
    call.segment.uc_stack.ss_sp = pLow;
    call.segment.uc_stack.ss_size = size;
    call.segment.uc_link = nullptr;
    const uintptr_t address = reinterpret_cast<uintptr_t>(&call);
    makecontext(&call.segment, reinterpret_cast<void (*)()>(&enter), 2, unsigned(address >> 32), unsigned(address));
    return true;
}
}

qvStackSegments::qvStackSegments()
{
    ThreadStacks& stacks = t_Stacks;
    ++stacks.holds;
    m_LowMark = lowMarkAt(stacks, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
}

qvStackSegments::~qvStackSegments()
{
    ThreadStacks& stacks = t_Stacks;
    if (--stacks.holds == 0)
        stacks.releaseSpares();
}

void qvStackSegments::runOnSegment(void (*pCall)(void*), void* pWork)
{
    ThreadStacks& stacks = t_Stacks;
    Segment* pSegment = takeSegment(stacks);
    char* pLow = pSegment->low();
    const size_t size = static_cast<size_t>(pSegment->high() - pLow);

    // Zeroed: the sanitizer reads the stack of the context switched to, and
    // the caller's context has none of its own.
    Switch call{};
    call.pCall = pCall;
    call.pWork = pWork;

    // What this call changes, put back on every way out.
    struct Restore
    {
        ThreadStacks& stacks;
        Segment* pSegment;
        uintptr_t& lowMark;
        const uintptr_t segmentLow = stacks.segmentLow;
        const uintptr_t segmentHigh = stacks.segmentHigh;
        const uintptr_t mark = lowMark;
        ~Restore()
        {
            stacks.segmentLow = segmentLow;
            stacks.segmentHigh = segmentHigh;
            lowMark = mark;
            pSegment->pNext = stacks.pSpares;
            stacks.pSpares = pSegment;
        }
    } restore{stacks, pSegment, m_LowMark};

    if (!makeEntry(call, pLow, size))
        throw std::system_error(errno, std::generic_category(), "getcontext");

    stacks.segmentLow = reinterpret_cast<uintptr_t>(pLow);
    stacks.segmentHigh = reinterpret_cast<uintptr_t>(pSegment->high());
    m_LowMark = stacks.segmentLow + kReserve;

    void* pFakeStack = nullptr;
    QV_START_SWITCH(&pFakeStack, pLow, size);
    const int switched = swapcontext(&call.caller, &call.segment);
    QV_FINISH_SWITCH(pFakeStack, nullptr, nullptr);
    if (switched != 0)
        throw std::system_error(errno, std::generic_category(), "swapcontext");
    if (call.error)
        std::rethrow_exception(call.error);
}
