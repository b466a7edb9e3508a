#ifndef QVENTITYNETLOADER_H
#define QVENTITYNETLOADER_H

#include "qvrcptr.h"

#include <map>
#include <string>

class qvDrawItem;
class qvEntityFactory;
class qvEntityNet;
class qvEntityNode;
class qvXMLElement;

// Reads an entity-network file (the XML document the entity-network saver
// writes) into an entity network, together with the shape scene that holds
// the entities' draw items, which it reads through the scene storage. Made
// for one use by its caller (a scene loader); not registered with the
// storage. The loader owns its entity factory; while a file is read it holds
// one reference on every draw item of the shape scene and lets go of them
// all when the read ends, however it ends.
//
// Failures of the files are reported to the host. An entity element whose
// name is no entity type raises the entity factory's exception ("Unknown
// Type"), and a document the XML library cannot read raises that library's;
// both pass to the caller. The entities added to the network before stay
// there, an entity being read is deleted, and the loader can read again.
class qvEntityNetLoader
{
public:
    qvEntityNetLoader();
    virtual ~qvEntityNetLoader();

    qvEntityNetLoader(const qvEntityNetLoader&) = delete;
    qvEntityNetLoader& operator=(const qvEntityNetLoader&) = delete;

    // Appends the file's entities to what the network holds, each with the
    // draw item of its assembly identifier, and records the file names in
    // the network.
    virtual void load(const std::string& file, qvEntityNet& net);
    // True when the file type mark stands within the file's first 1024 bytes.
    virtual bool isReadable(const std::string& file);

    // Reads the network of a scene that a scene loader is building into the
    // new root's network, empty until then, with a loader made for the
    // call. A file that cannot be read (no XML, an element of no entity
    // type) costs the scene its network, not the scene: the host is told
    // the file and the cause (kind 14), the network is left empty and
    // without file names, as if the scene named none, and nothing is thrown.
    static void loadSceneNetwork(const std::string& file, qvEntityNet& net);

private:
    class ReadScope;

    // The draw items of the shape scene, by assembly identifier.
    void readShapes(const qvXMLElement* pTop, qvEntityNet& net);
    // The entity of one element and its whole subtree, not yet in the
    // network; the walk keeps its own stack.
    qvEntityNode* readEntityTree(const qvXMLElement* pElement, qvEntityNet& net);
    // One entity of the element without its children. pParent is the entity
    // it will hang under (not attached yet), or null at the top level.
    qvEntityNode* readEntity(const qvXMLElement* pElement, qvEntityNode* pParent, qvEntityNet& net);

    qvEntityFactory* m_pFactory;
    std::map<std::string, qvRCPtr<qvDrawItem>> m_ShapeMap;
};

#endif
