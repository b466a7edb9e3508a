#ifndef QVENTITYROOT_H
#define QVENTITYROOT_H

#include "entitynet/qvnetworknode.h"

class qvRenderAction;

// The root of one entity network's tree; its children are the top-level
// entities. The network holds it by value and, through it, owns every entity.
class qvEntityRoot : public qvNetworkNode
{
public:
    qvEntityRoot();
    ~qvEntityRoot() override;

    // Draws the first top-level entity, whose walk reaches every other one.
    virtual void doRender(qvRenderAction* action);
    // Steps the first top-level entity, whose walk reaches every other one.
    virtual void animate(float dt);
};

#endif
