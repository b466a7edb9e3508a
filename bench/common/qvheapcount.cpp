/*
 * Counts the bytes of heap blocks taken and given back while a qvHeapCount is alive. It does this
 * by routing every global operator new and delete, and the counted allocate and release, through
 * one malloc-based path. Each allocation adds the block's size to g_Held and may raise g_Peak, and
 * each release subtracts the size before freeing. The three atomics are shared by all threads: the
 * constructor zeroes the figures and turns counting on, and the destructor turns it off.
 */
#include "qvheapcount.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace
{
// Read on every allocation and release; while it is false the hooks skip the size lookup and the
// atomics.
std::atomic<bool> g_Counting{false};
std::atomic<long long> g_Held{0};
std::atomic<long long> g_Peak{0};

// What a block takes from the heap: its usable size and the allocator's
// size word ahead of it.
long long blockBytes(void* pBlock)
{
    // A block with 24 usable bytes counts as 32 where size_t takes 8 bytes.
    return static_cast<long long>(malloc_usable_size(pBlock) + sizeof(std::size_t));
}

void noteAllocated(void* pBlock)
{
    if (!pBlock || !g_Counting.load(std::memory_order_relaxed))
        return;
    const long long size = blockBytes(pBlock);
    const long long now = g_Held.fetch_add(size, std::memory_order_relaxed) + size;
    long long peak = g_Peak.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads peak, so the loop ends once this total is stored or
    // another thread has stored a higher one. The weak form may fail spuriously, hence the loop.
    while (now > peak && !g_Peak.compare_exchange_weak(peak, now, std::memory_order_relaxed))
    {
    }
}

void noteReleased(void* pBlock)
{
    // The same flag gates release, so a block counted when allocated but freed after the counter
    // is gone is never subtracted.
    if (pBlock && g_Counting.load(std::memory_order_relaxed))
        g_Held.fetch_sub(blockBytes(pBlock), std::memory_order_relaxed);
}

void* tryAllocate(std::size_t bytes, std::size_t alignment)
{
    void* pBlock = nullptr;
    // Alignment 0, as plain new and allocate pass, and alignments up to max_align_t use malloc,
    // which already aligns that far; larger ones need posix_memalign. A request for zero bytes
    // asks for one, so it still gets a distinct non-null block.
    if (alignment <= alignof(std::max_align_t))
        pBlock = std::malloc(bytes ? bytes : 1);
    else if (posix_memalign(&pBlock, alignment, bytes ? bytes : 1) != 0)
        pBlock = nullptr;
    noteAllocated(pBlock);
    return pBlock;
}

// What operator new promises: retry through the new handler, throw without one.
void* allocateOrThrow(std::size_t bytes, std::size_t alignment)
{
    // Each failure calls the installed new handler, which may free memory, and then tries again;
    // with no handler, bad_alloc is thrown.
    for (;;)
    {
        if (void* pBlock = tryAllocate(bytes, alignment))
            return pBlock;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* allocateOrNull(std::size_t bytes, std::size_t alignment) noexcept
{
    // The nothrow forms turn bad_alloc, or anything the new handler throws, into null.
    try
    {
        return allocateOrThrow(bytes, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
}

qvHeapCount::qvHeapCount()
{
    g_Held.store(0, std::memory_order_relaxed);
    g_Peak.store(0, std::memory_order_relaxed);
    g_Counting.store(true, std::memory_order_seq_cst);
}

qvHeapCount::~qvHeapCount()
{
    g_Counting.store(false, std::memory_order_seq_cst);
}

long long qvHeapCount::held() const
{
    return g_Held.load(std::memory_order_relaxed);
}

long long qvHeapCount::peak() const
{
    return g_Peak.load(std::memory_order_relaxed);
}

void* qvHeapCount::allocate(std::size_t bytes)
{
    return tryAllocate(bytes, 0);
}

void qvHeapCount::release(void* pBlock)
{
    // The release is noted before free because blockBytes reads the block's usable size, which
    // cannot be read once the block is freed.
    noteReleased(pBlock);
    std::free(pBlock);
}

// Every replaceable form, so that none reaches the standard library's own
// allocation uncounted.
void* operator new(std::size_t bytes)
{
    return allocateOrThrow(bytes, 0);
}
void* operator new[](std::size_t bytes)
{
    return allocateOrThrow(bytes, 0);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return allocateOrNull(bytes, 0);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return allocateOrNull(bytes, 0);
}
void* operator new(std::size_t bytes, std::align_val_t alignment)
{
    return allocateOrThrow(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment)
{
    return allocateOrThrow(bytes, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateOrNull(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateOrNull(bytes, static_cast<std::size_t>(alignment));
}

void operator delete(void* pBlock) noexcept
{
    // Every delete form ends here and frees with free, whether malloc or posix_memalign made the
    // block. The size and alignment arguments go unused, since the size comes from
    // malloc_usable_size.
    qvHeapCount::release(pBlock);
}
void operator delete[](void* pBlock) noexcept
{
    qvHeapCount::release(pBlock);
}
void operator delete(void* pBlock, std::size_t) noexcept
{
    qvHeapCount::release(pBlock);
}
void operator delete[](void* pBlock, std::size_t) noexcept
{
    qvHeapCount::release(pBlock);
}
void operator delete(void* pBlock, const std::nothrow_t&) noexcept
{
    qvHeapCount::release(pBlock);
}
void operator delete[](void* pBlock, const std::nothrow_t&) noexcept
{
    qvHeapCount::release(pBlock);
}
void operator delete(void* pBlock, std::align_val_t) noexcept
{
    qvHeapCount::release(pBlock);
}
void operator delete[](void* pBlock, std::align_val_t) noexcept
{
    qvHeapCount::release(pBlock);
}
void operator delete(void* pBlock, std::size_t, std::align_val_t) noexcept
{
    qvHeapCount::release(pBlock);
}
void operator delete[](void* pBlock, std::size_t, std::align_val_t) noexcept
{
    qvHeapCount::release(pBlock);
}
void operator delete(void* pBlock, std::align_val_t, const std::nothrow_t&) noexcept
{
    qvHeapCount::release(pBlock);
}
void operator delete[](void* pBlock, std::align_val_t, const std::nothrow_t&) noexcept
{
    qvHeapCount::release(pBlock);
}
