#ifndef QVRESIDENTMEMORY_H
#define QVRESIDENTMEMORY_H

#include <cstdlib>
#include <fstream>
#include <string>

// The process's resident memory as the system tells it, which also counts
// what libraries allocate outside the C++ heap (the image library, the GL
// driver). Tests and benchmarks bound or report the memory a step takes with
// it: reset the peak, note the level, run the step, read the peak.
namespace qvResidentMemory
{
// A figure of the process's status in bytes ("VmRSS:" the resident memory
// now, "VmHWM:" its peak since the last reset); -1 where the system cannot
// tell.
inline long long statusBytes(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atoll(line.c_str() + std::string(key).size()) * 1024;
    return -1;
}

// Starts counting the peak afresh; the level now, or -1.
inline long long resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusBytes("VmRSS:");
}

// The most the resident memory grew above base since the last reset, or -1.
inline long long growth(long long base)
{
    const long long peak = statusBytes("VmHWM:");
    return peak < 0 || base < 0 ? -1 : peak - base;
}
}

#endif
