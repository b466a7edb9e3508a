#ifndef QVSWITCH_H
#define QVSWITCH_H

#include "scene/qvhierarchy.h"

// A hierarchy that draws and animates one, none or all of its children, as
// its visible type selects.
class qvSwitch : public qvHierarchy
{
public:
    // Fixed to int so that any stored value is a valid one (unknown values hide).
    enum VISIBLE_TYPE : int
    {
        QV_SWITCH_ACTIVE = 0, // only the child at the visible index
        QV_SWITCH_HIDE = 1,   // no child (also any unknown value)
        QV_SWITCH_ALL = 2     // every child in list order
    };

    qvSwitch();

    static qvObjectType getClassType() { return QV_SWITCH; }

    void load() override;
    void doRender(qvRenderAction* action) override;
    void animate(float dt) override;

    VISIBLE_TYPE getVisibleType() const { return m_eVisibleType; }
    void setVisibleType(VISIBLE_TYPE type) { m_eVisibleType = type; }
    unsigned getVisibleChildIndex() const { return m_nVisibleChild; }
    void setVisibleChild(unsigned nIndex) { m_nVisibleChild = nIndex; }
    // The child at the visible index, null when there is none.
    qvNode* getVisibleChild() const;

protected:
    ~qvSwitch() override;

private:
    friend class qvHierarchy;
    // The children drawing and animation visit.
    Selection selection() const;

    VISIBLE_TYPE m_eVisibleType;
    unsigned m_nVisibleChild;
};

#endif
