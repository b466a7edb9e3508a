#ifndef QVENTITYNETNAMES_H
#define QVENTITYNETNAMES_H

#include "entitynet/qventitynode.h"
#include "io/qvnametable.h"

// The names of the entity-network file that its loader and its saver share,
// and the endings of the side files the scene savers name after a scene.
namespace qvEntityNetNames
{
using qvNameTable::Entry;
using qvNameTable::toName;
using qvNameTable::toValue;

// "FileType" of the file's "Header".
const char kFileType[] = "QV_ENTITY_NETWORK_ASSEMBLY";

// The side files of a scene: its stem followed by these.
const char kNetworkFileEnding[] = "_Network.script";
const char kShapeFileEnding[] = "_NetShapes.qsa";
// The shape file of a scene saved in the binary format.
const char kBinaryShapeFileEnding[] = "_NetShapes.qsb";

// "EntityState"; any other name reads as a master node.
const Entry<qvEntityNode::qvEntityNodeState> kEntityStates[] = {
    {"QV_MASTER_NODE", qvEntityNode::QV_MASTER_NODE},
    {"QV_SLAVE_NODE", qvEntityNode::QV_SLAVE_NODE},
};

// A player's "ViewMode": whether it sees in the third person; any other
// name reads as the first person.
const Entry<bool> kViewModes[] = {
    {"QV_FIRST_PERSON_MODE", false},
    {"QV_THIRD_PERSON_MODE", true},
};
}

#endif
