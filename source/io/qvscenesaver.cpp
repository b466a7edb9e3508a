/*
 * Keeps a scene saver's in-use flag, which starts false and which copying and assignment carry
 * over.
 */
#include "io/qvscenesaver.h"

qvSceneSaver::qvSceneSaver()
    : m_bInUse(false)
{
}

qvSceneSaver::qvSceneSaver(const qvSceneSaver& other)
    : m_bInUse(other.m_bInUse)
{
}

qvSceneSaver& qvSceneSaver::operator=(const qvSceneSaver& other)
{
    m_bInUse = other.m_bInUse;
    return *this;
}

qvSceneSaver::~qvSceneSaver()
{
}
