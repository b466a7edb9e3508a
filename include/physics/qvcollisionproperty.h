#ifndef QVCOLLISIONPROPERTY_H
#define QVCOLLISIONPROPERTY_H

#include "container/qvdclist.h"
#include "physics/qvcollisionpaths.h"
#include "physics/qvcollisionstates.h"
#include "physics/qvcollisiontypes.h"
#include "physics/qvpositioningproperty.h"

#include <cstdint>
#include <typeinfo>

class qvBoundingBoxSet;
class qvCollisionBase;
class qvCollisionHandler;

// The collision participation that every draw item and entity node inherits:
// a detection type (how others see it), a role (active or passive), an enable
// flag and a unique id, with the environment forces of the current step, its
// collision paths and its handlers. It is registered with the collision object
// manager from construction to destruction, always in the list of its current
// role. It owns its box set (made by the deriving object), its algorithm
// object (made by the manager's factory for the detection type) and its
// handlers. Not copyable: a copy would be unregistered and share what it owns.
class qvCollisionProperty : public qvPositioningProperty
{
public:
    qvCollisionProperty();
    // A type the factory does not know raises the factory's exception; the
    // property is then not registered.
    qvCollisionProperty(CollisionType type, ObjectState state);
    ~qvCollisionProperty() override;

    qvCollisionProperty(const qvCollisionProperty&) = delete;
    qvCollisionProperty& operator=(const qvCollisionProperty&) = delete;

    // One frame of collision handling; only an active object does anything:
    // every handler's pre-step, then a run of tests through the manager.
    void processCollision(float dt);

    CollisionType getDetectionType() const { return m_eDetectionType; }
    // Builds the algorithm object for the new type first; when the factory
    // raises its exception, type and algorithm object stay as they were.
    void setDetectionType(CollisionType type);
    ObjectState getDetectionState() const { return m_eDetectionState; }
    // Moves the property to the end of the manager's list of the new role.
    void setDetectionState(ObjectState state);

    bool isDetectionEnable() const { return m_bDetectionEnabled; }
    virtual void setEnableDetection(bool enable);

    uint64_t getCollisionId() const { return m_nCollisionId; }
    // The algorithm object, by reference: a caller may put another one in
    // its place (and then owns the one it took out).
    qvCollisionBase*& getCollisionData();
    qvCollisionBase* const& getCollisionData() const;
    qvCollisionPaths& getCollisionPaths() { return m_CollisionPaths; }
    const qvCollisionPaths& getCollisionPaths() const { return m_CollisionPaths; }

    const qvVec3f& getEnvironmentForces() const { return m_vEnvironmentForces; }
    void setEnvironmentForces(const qvVec3f& forces) { m_vEnvironmentForces = forces; }

    // Also tell the collision manager that the object may have moved.
    void setPosition(const qvVec3f& v) override;
    void setPivot(const qvVec3f& v) override;

    // The box set or null while the deriving object has built none.
    virtual qvBoundingBoxSet* getBoundingBoxSet();

    // Takes ownership. A handler of exactly the same class is deleted and
    // replaced in its place; a handler already held changes nothing.
    void addCollisionHandler(qvCollisionHandler* handler);
    // The first handler whose class is exactly type, or null.
    qvCollisionHandler* getCollisionHandler(const std::type_info& type) const;
    // Deletes the first handler whose class is exactly type.
    void removeCollisionHandler(const std::type_info& type);
    const qvDCList<qvCollisionHandler*>& getCollisionHandlers() const { return m_Handlers; }

    // True when the position moved more than 0.001 from the last position on
    // some axis.
    bool isUpdateNeeded() const;

    // Steps of one run, called by the collision object manager.
    // Tests this object against other with this object's algorithm.
    void detectCollisionWith(qvCollisionProperty* other, qvCollisionStates& states);
    void callHandlersPre(float dt);
    void callHandlersPost(qvCollisionStates& states);

protected:
    // Owned; made by the deriving object when it first builds its box.
    qvBoundingBoxSet* m_pBoundingBoxSet;

private:
    CollisionType m_eDetectionType;
    ObjectState m_eDetectionState;
    bool m_bDetectionEnabled;
    uint64_t m_nCollisionId;
    qvVec3f m_vEnvironmentForces;
    qvCollisionBase* m_pCollisionData;
    qvCollisionPaths m_CollisionPaths;
    qvDCList<qvCollisionHandler*> m_Handlers;

    // Kept by the collision manager: how often the property stands in its
    // lists, and its list entry while that is exactly once, so that leaving
    // the list costs no search.
    unsigned m_nRegistrations = 0;
    qvDCListNode<qvCollisionProperty*>* m_pRegistration = nullptr;
    // Kept by the broad phase: the object's entry while it is registered,
    // and the pass in which it last ran.
    unsigned m_nBroadPhaseSlot = ~0u;
    uint64_t m_nBroadPhasePass = 0;

    friend class qvCollisionObjectManager;
    friend class qvCollisionBroadPhase;
};

#endif
