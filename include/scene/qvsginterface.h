#ifndef QVSGINTERFACE_H
#define QVSGINTERFACE_H

#include <string>

// The host interface: the host implements showMessage and installs its
// interface through initSceneGraph, which takes ownership of it. The library
// reports errors (kind 14) and warnings (kinds 9 and 3) through it.
class qvSGInterface
{
public:
    enum MessageKind
    {
        QV_MSG_VERSION_WARNING = 3,
        QV_MSG_WARNING = 9,
        QV_MSG_ERROR = 14
    };

    qvSGInterface();
    virtual ~qvSGInterface();

    virtual void showAxisCross(bool show);
    virtual int showMessage(const std::string& title, const std::string& text, int kind) = 0;

    bool isAxisCrossShown() const { return m_bShowAxisCross; }

    // The installed interface; null before initSceneGraph and after finishSceneGraph.
    static void setInterface(qvSGInterface* pInterface);
    static qvSGInterface& getInterface();
    static qvSGInterface* getInterfacePtr();
    static bool hasInterface();
    static void deleteInterface();

private:
    bool m_bShowAxisCross;
    static qvSGInterface* s_pInterface;
};

// Installed when the host gives no interface: every message vanishes.
class qvNullSGInterface : public qvSGInterface
{
public:
    int showMessage(const std::string& title, const std::string& text, int kind) override;
};

#endif
