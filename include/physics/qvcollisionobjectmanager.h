#ifndef QVCOLLISIONOBJECTMANAGER_H
#define QVCOLLISIONOBJECTMANAGER_H

#include "container/qvdclist.h"
#include "physics/qvcollisionstates.h"

#include <cstdint>

class qvCollisionBroadPhase;
class qvCollisionFactory;
class qvCollisionPaths;
class qvCollisionProperty;

// Process-wide registry of the collision properties, held by the Loki
// singleton holder and created at start-up. It keeps the properties (not
// owned) in an active and a passive list in registration order, hands out
// collision ids, owns the collision factory and runs one object's tests
// against all the others. It must outlive every property. A run tests only
// the pairs whose bounds can touch, found through the broad phase it owns,
// in the order of the lists; the skipped pairs would have found nothing.
class qvCollisionObjectManager
{
public:
    qvCollisionObjectManager();
    virtual ~qvCollisionObjectManager();

    // The process-wide manager, created on first request.
    static qvCollisionObjectManager& instance();

    // Appends to the list of the property's current role; null is ignored.
    void registerObject(qvCollisionProperty* property);
    // Removes it from the list of its current role; null is ignored.
    void unregisterObject(qvCollisionProperty* property);

    // The first id handed out is 1.
    uint64_t getNextCollisionId();
    qvCollisionFactory* getCollisionFactory() const { return m_pFactory; }

    // The global collision switch.
    void setEnable(bool enable) { m_bEnabled = enable; }
    bool isEnabled() const { return m_bEnabled; }

    // One run of property: its tests against every enabled passive object,
    // then every other enabled active object, then its handlers' post-steps.
    // Nothing when the manager or the property's detection is disabled.
    void processCollisions(qvCollisionProperty* property, float dt);

    const qvDCList<qvCollisionProperty*>& getActiveObjects() const { return m_ActiveObjects; }
    const qvDCList<qvCollisionProperty*>& getPassiveObjects() const { return m_PassiveObjects; }

private:
    qvCollisionObjectManager(const qvCollisionObjectManager&) = delete;
    qvCollisionObjectManager& operator=(const qvCollisionObjectManager&) = delete;

    // The list that holds objects of the property's state; null for a state
    // without a list.
    qvDCList<qvCollisionProperty*>* listFor(const qvCollisionProperty* property);

    // Gives every listed property its place in the order anew, once no
    // property is listed twice.
    void reKey();
    // Every pair in list order, for the runs the broad phase cannot serve.
    void runAllPairs(qvCollisionProperty* property);

    // Notes from the properties and their paths: what the broad phase knows
    // of the object may be out of date.
    friend class qvCollisionPaths;
    friend class qvCollisionProperty;
    void noteChanged(qvCollisionProperty* property);
    void noteCursorMoved(qvCollisionProperty* property);
    void noteAlgorithmReached(const qvCollisionProperty* property);

    bool m_bEnabled;
    uint64_t m_nIdCounter;
    qvDCList<qvCollisionProperty*> m_ActiveObjects;
    qvDCList<qvCollisionProperty*> m_PassiveObjects;
    qvCollisionFactory* m_pFactory;
    qvCollisionStates m_States;
    qvCollisionBroadPhase* m_pBroadPhase;
    // The entries beyond the first of properties listed more than once;
    // while there is any, every run tests all pairs.
    unsigned m_nExtraRegistrations;
    // Order of registration, the broad phase's sort key within a list.
    uint64_t m_nRegistrationCounter;
    // A run in progress: notes from inside it are the run's own doing.
    bool m_bInRun;
};

#endif
