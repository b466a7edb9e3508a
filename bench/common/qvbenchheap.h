#ifndef QVBENCHHEAP_H
#define QVBENCHHEAP_H

#include <malloc.h>

// Freed memory stays with the allocator (no trimming of the heap's top, no
// blocks in mappings of their own, unmapped when freed), so that no side of a
// comparison pays page faults for memory that another side's drop gave back.
// Left to itself, the allocator hands memory back or not depending on where
// the freed blocks lie. Called first thing in main, before any side runs.
inline void qvBenchKeepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, -1);
    mallopt(M_MMAP_MAX, 0);
}

#endif
