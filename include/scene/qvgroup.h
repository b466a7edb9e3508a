#ifndef QVGROUP_H
#define QVGROUP_H

#include "scene/qvhierarchy.h"

// A hierarchy that draws and animates all its children in list order under
// its transform. The world of a scene root is a group.
class qvGroup : public qvHierarchy
{
public:
    qvGroup();

    static qvObjectType getClassType() { return QV_GROUP; }

    void load() override;
    void doRender(qvRenderAction* action) override;
    void animate(float dt) override;

protected:
    ~qvGroup() override;
};

#endif
