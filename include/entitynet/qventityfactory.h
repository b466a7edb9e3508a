#ifndef QVENTITYFACTORY_H
#define QVENTITYFACTORY_H

#include "base/qvobjecttypes.h"
#include "entitynet/qventitynode.h"
#include "entitynet/qvparametricfactory.h"

#include <loki/Factory.h>

// Creates entities by object type and node state, for the entity-network
// loader: the constructor registers the player, the enemy, the weapon and
// the ammunition. Any other type raises the factory's exception, whose text
// is "Unknown Type". The caller owns the new entity.
class qvEntityFactory
    : public qvParametricFactory<qvEntityNode, qvEntityNode::qvEntityNodeState, qvObjectType,
                                 qvEntityNode* (*)(const qvEntityNode::qvEntityNodeState&), Loki::DefaultFactoryError>
{
public:
    typedef qvEntityNode* (*Creator)(const qvEntityNode::qvEntityNodeState&);
    // The exception raised for an unregistered type.
    typedef Loki::DefaultFactoryError<qvObjectType, qvEntityNode>::Exception UnknownType;

    qvEntityFactory();
    ~qvEntityFactory() override;
};

#endif
