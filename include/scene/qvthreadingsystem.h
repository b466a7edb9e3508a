#ifndef QVTHREADINGSYSTEM_H
#define QVTHREADINGSYSTEM_H

class qvThreadTeam;

// The thread pool the library keeps for its host between start-up and
// shut-down. Nothing inside the library gives it work.
class qvThreadingSystem
{
public:
    static void startup();
    static void shutdown();
    // Throws std::runtime_error("Dead subsystem") while there is no pool.
    static qvThreadTeam& getThreadPool();
    static bool isAlive();

private:
    static qvThreadTeam* s_pThreadPool;
    static bool s_bAlive;
};

#endif
