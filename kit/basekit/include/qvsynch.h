#ifndef QVSYNCH_H
#define QVSYNCH_H

#include <mutex>

namespace qvSynch
{
// A light-weight lock. The scene graph only constructs and destroys it around
// its render walks; lock() and unlock() are there for hosts that share data.
class LWLock
{
public:
    LWLock() = default;
    LWLock(const LWLock&) = delete;
    LWLock& operator=(const LWLock&) = delete;
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};
}

#endif
