/*
 * Owns one process-wide team of four threads through static members. startup creates it, shutdown
 * destroys it, and getThreadPool hands it out only between the two, throwing at any other time.
 */
#include "scene/qvthreadingsystem.h"

#include "qvthreadteam.h"

#include <stdexcept>

qvThreadTeam* qvThreadingSystem::s_pThreadPool = nullptr;
bool qvThreadingSystem::s_bAlive = false;

void qvThreadingSystem::startup()
{
    // A restart without shut-down replaces the pool instead of leaking it.
    delete s_pThreadPool;
    s_pThreadPool = new qvThreadTeam(4);
    s_bAlive = true;
}

void qvThreadingSystem::shutdown()
{
    s_bAlive = false;
    delete s_pThreadPool;
    s_pThreadPool = nullptr;
}

qvThreadTeam& qvThreadingSystem::getThreadPool()
{
    if (!s_bAlive || !s_pThreadPool)
        throw std::runtime_error("Dead subsystem");
    return *s_pThreadPool;
}

bool qvThreadingSystem::isAlive()
{
    return s_bAlive;
}
