#ifndef QVBENCHCLOCK_H
#define QVBENCHCLOCK_H

#include <ctime>

// This thread's CPU time in seconds, for benchmarks that time two sides in
// turn within one iteration.
inline double qvThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

#endif
