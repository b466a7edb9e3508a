/*
 * Keeps a scene loader's in-use flag, which starts false and which copying and assignment carry
 * over.
 */
#include "io/qvsceneloader.h"

qvSceneLoader::qvSceneLoader()
    : m_bInUse(false)
{
}

qvSceneLoader::qvSceneLoader(const qvSceneLoader& other)
    : m_bInUse(other.m_bInUse)
{
}

qvSceneLoader& qvSceneLoader::operator=(const qvSceneLoader& other)
{
    m_bInUse = other.m_bInUse;
    return *this;
}

qvSceneLoader::~qvSceneLoader()
{
}
