#ifndef QVSMALLSTACK_H
#define QVSMALLSTACK_H

#include <pthread.h>
#include <ucontext.h>

#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_ASAN 1
#endif
#endif
#ifdef QV_TEST_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

// Runs work on a thread with a stack of 256 KiB and waits for it; false
// when no such thread could be started. Work that recursed with the depth
// of a scene or an entity tree overflows that stack.
template <class Work>
bool runOnSmallStack(Work work)
{
    struct Call
    {
        static void* run(void* pWork)
        {
            (*static_cast<Work*>(pWork))();
            return nullptr;
        }
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, &Call::run, &work) == 0;
    pthread_attr_destroy(&attributes);
    if (started)
        pthread_join(thread, nullptr);
    return started;
}

// Runs work on a stack of 256 KiB from the heap, as a host's fiber would,
// on the calling thread, and switches back when it returns; false when the
// switch failed. The thread does not know that stack: code that asks the
// thread where its stack ends learns nothing about this one. Work must not
// throw.
template <class Work>
bool runOnFiber(Work work)
{
    struct Fiber
    {
        Work* pWork;
        ucontext_t caller;
        ucontext_t own;
        const void* pCallerBottom = nullptr;
        size_t callerSize = 0;

        static void enter(unsigned high, unsigned low)
        {
            Fiber& fiber = *reinterpret_cast<Fiber*>((uintptr_t(high) << 32) | uintptr_t(low));
#ifdef QV_TEST_ASAN
            __sanitizer_finish_switch_fiber(nullptr, &fiber.pCallerBottom, &fiber.callerSize);
#endif
            (*fiber.pWork)();
#ifdef QV_TEST_ASAN
            __sanitizer_start_switch_fiber(nullptr, fiber.pCallerBottom, fiber.callerSize);
#endif
            setcontext(&fiber.caller);
        }
    };
    std::vector<char> stack(256 * 1024);
    Fiber fiber{};
    fiber.pWork = &work;
    if (getcontext(&fiber.own) != 0)
        return false;
    fiber.own.uc_stack.ss_sp = stack.data();
    fiber.own.uc_stack.ss_size = stack.size();
    const uintptr_t address = reinterpret_cast<uintptr_t>(&fiber);
    makecontext(&fiber.own, reinterpret_cast<void (*)()>(&Fiber::enter), 2, unsigned(address >> 32), unsigned(address));
#ifdef QV_TEST_ASAN
    void* pFakeStack = nullptr;
    __sanitizer_start_switch_fiber(&pFakeStack, stack.data(), stack.size());
#endif
    const bool switched = swapcontext(&fiber.caller, &fiber.own) == 0;
#ifdef QV_TEST_ASAN
    __sanitizer_finish_switch_fiber(pFakeStack, nullptr, nullptr);
#endif
    return switched;
}

#endif
