#ifndef QVUNKEPTBONELINKS_H
#define QVUNKEPTBONELINKS_H

#include <string>

class qvSceneRoot;

// Neither scene format keeps a bone link made in code (a weapon given to an
// MD3 model with linkAsBone): the linked item is reached through the link
// only, so a save leaves both the item and the link out. The links that the
// entity network makes (a slave entity's item at its carrier's tag) come
// back with the network. Both scene savers hold one of these while they
// save: the outermost tells the host, in one warning line each (kind 9), of
// every link in the scene's world and network that the save to file drops,
// naming the model, the item and the file. A save nested in it (the
// network's shapes, saved without their network) says nothing: only the
// outer save can tell which links the network keeps.
class qvUnkeptBoneLinkCheck
{
public:
    qvUnkeptBoneLinkCheck(const qvSceneRoot* scene, const std::string& file);
    ~qvUnkeptBoneLinkCheck();

    qvUnkeptBoneLinkCheck(const qvUnkeptBoneLinkCheck&) = delete;
    qvUnkeptBoneLinkCheck& operator=(const qvUnkeptBoneLinkCheck&) = delete;
};

#endif
