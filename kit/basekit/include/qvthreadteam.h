#ifndef QVTHREADTEAM_H
#define QVTHREADTEAM_H

// A team of worker threads of a set size. The scene graph creates one at
// start-up for the host and gives it no work; it starts no threads itself.
class qvThreadTeam
{
public:
    explicit qvThreadTeam(unsigned threadCount) : m_nThreadCount(threadCount) {}
    ~qvThreadTeam() = default;
    qvThreadTeam(const qvThreadTeam&) = delete;
    qvThreadTeam& operator=(const qvThreadTeam&) = delete;

    unsigned getThreadCount() const { return m_nThreadCount; }

private:
    unsigned m_nThreadCount;
};

#endif
