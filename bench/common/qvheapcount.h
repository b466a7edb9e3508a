#ifndef QVHEAPCOUNT_H
#define QVHEAPCOUNT_H

#include <cstddef>

// Counts the heap a benchmark's operation takes. Linking qvheapcount.cpp into
// a program replaces its global operator new and delete (the shared libraries
// it loads allocate through them too); a C allocator with hooks, such as the
// XML parser's, is pointed at allocate() and release(). A block counts by what
// it takes from the heap, its usable size (malloc_usable_size) and the
// allocator's size word, while a counter is alive. The figures are the growth
// over the level at the counter's construction: a block from before that is
// freed meanwhile counts negatively. Counting costs nothing but a flag test
// while no counter is alive; one counter at a time.
class qvHeapCount
{
public:
    qvHeapCount();
    ~qvHeapCount();

    qvHeapCount(const qvHeapCount&) = delete;
    qvHeapCount& operator=(const qvHeapCount&) = delete;

    // Bytes held now, and the most held at any moment, above the level at
    // construction.
    long long held() const;
    long long peak() const;

    // malloc and free that are counted; allocate returns null on failure.
    static void* allocate(std::size_t bytes);
    static void release(void* pBlock);
};

#endif
