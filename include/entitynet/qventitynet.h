#ifndef QVENTITYNET_H
#define QVENTITYNET_H

#include "container/qvdclist.h"
#include "entitynet/qventityroot.h"

#include <string>
#include <typeinfo>

class qvEntityNode;
class qvIAController;
class qvRenderAction;

// The entities of one scene (players, enemies, weapons, ammunition) with the
// automatic controllers that run before them each frame and the names of the
// files the network and its draw items were last read from or written to.
// Every scene root creates and owns one, animates it between its scene
// camera and its world and draws it after the world. The network owns every
// entity in its tree; it holds no reference on its automatic controllers,
// which enter and leave its list themselves.
class qvEntityNet
{
public:
    qvEntityNet();
    // Deletes the entities; automatic controllers that outlive the network
    // are told it is gone.
    virtual ~qvEntityNet();

    qvEntityNet(const qvEntityNet&) = delete;
    qvEntityNet& operator=(const qvEntityNet&) = delete;

    const qvEntityRoot& getRoot() const { return m_Root; }

    void doRender(qvRenderAction* action);
    // Every automatic controller, in creation order.
    void processAI(float dt);
    // The automatic controllers first, then every entity.
    void animate(float dt);

    // The entity, with its subtree, becomes the last top-level entity, owned
    // by the network. False for null.
    bool addEntity(qvEntityNode* entity);
    // Deletes every entity, one top-level subtree after the other.
    void removeAllEntities();
    // True when the network holds no entity.
    bool empty() const;

    // Every entity whose dynamic type is exactly type, in walk order.
    qvDCList<qvEntityNode*> getEntitiesByType(const std::type_info& type) const;
    // An entity whose dynamic type is exactly type, or null. A match ends
    // the search of its own sibling level only: a match found later on a
    // level above is the answer.
    qvEntityNode* getFirstEntityByType(const std::type_info& type) const;

    const qvDCList<qvIAController*>& getAIControllers() const { return m_AIControllers; }

    const std::string& getNetFileName() const { return m_strNetFileName; }
    void setNetFileName(const std::string& name) { m_strNetFileName = name; }
    const std::string& getShapeFileName() const { return m_strShapeFileName; }
    void setShapeFileName(const std::string& name) { m_strShapeFileName = name; }

private:
    friend class qvIAController;

    void addAIController(qvIAController* controller);
    void removeAIController(qvIAController* controller);

    qvEntityRoot m_Root;
    qvDCList<qvIAController*> m_AIControllers;
    std::string m_strNetFileName;
    std::string m_strShapeFileName;
};

#endif
