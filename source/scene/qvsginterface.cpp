/*
 * Keeps the host's interface object in a single static pointer, through which qvShowHostMessage
 * routes messages. The null interface discards them.
 */
#include "scene/qvsginterface.h"

#include "scene/qvhostmessage.h"

qvSGInterface* qvSGInterface::s_pInterface = nullptr;

qvSGInterface::qvSGInterface() : m_bShowAxisCross(false) {}
qvSGInterface::~qvSGInterface() = default;

void qvSGInterface::showAxisCross(bool show)
{
    m_bShowAxisCross = show;
}

void qvSGInterface::setInterface(qvSGInterface* pInterface)
{
    s_pInterface = pInterface;
}

qvSGInterface& qvSGInterface::getInterface()
{
    // This dereferences without a check, so callers test hasInterface first, as qvShowHostMessage
    // does.
    return *s_pInterface;
}

qvSGInterface* qvSGInterface::getInterfacePtr()
{
    return s_pInterface;
}

bool qvSGInterface::hasInterface()
{
    return s_pInterface != nullptr;
}

void qvSGInterface::deleteInterface()
{
    delete s_pInterface;
    // Resetting to null makes hasInterface report false and keeps a second call from deleting
    // twice.
    s_pInterface = nullptr;
}

int qvNullSGInterface::showMessage(const std::string&, const std::string&, int)
{
    // Discards the message and reports 0.
    return 0;
}

void qvShowHostMessage(const std::string& title, const std::string& text, int kind)
{
    if (qvSGInterface::hasInterface())
        qvSGInterface::getInterface().showMessage(title, text, kind);
}
