#ifndef QVCOLLISIONBROADPHASE_H
#define QVCOLLISIONBROADPHASE_H

#include "container/qvdclist.h"
#include "physics/qvcollisionstates.h"
#include "qvcollisioncelltable.h"

#include <cstdint>
#include <vector>

class qvCollisionBase;
class qvCollisionProperty;

// The collision manager's index of its registered properties by world-space
// bounds: a uniform grid of cells over the bounds each object can be reached
// in, so that a run of the system's sphere algorithm tests only the objects
// its sphere can reach, in the order of the manager's lists. The bounds are
// those of the tests themselves: a sphere around each path's centre, the
// transformed corners of a box, a terrain's own box; an object without a box
// set is reached by no test, as the tests themselves skip it.
//
// What a run would have done to the objects it skips is done as well: every
// box it would have tested gets the run's blocked flags as they stood at its
// place in the order, and every sphere or box gets its path cursor at the
// end. A box's flags are written when something reads them: before a test
// reads them, before its algorithm object is handed out, before it leaves the
// broad phase or its place in the order, and before a run of all pairs. A box
// whose algorithm object was handed out once has its flags written by every
// run that changes them, since its owner may read them at any time. So a run
// costs what it tests, not the number of boxes, and a frame close to
// linearly.
//
// An object's entry is read again when it runs, when its manager hears of a
// change (setters, paths, registration, enable and type), and for every
// object once per pass (when an object runs a second time). A property
// registered since the last run waits for its entry until a run (or a
// reading of its algorithm object) needs one, and one whose detection is off
// then keeps waiting until it is switched on: no run reaches it, and a load
// of many objects that take no part in collisions pays no entry for them.
// The manager owns the broad phase; the broad phase owns no property.
class qvCollisionBroadPhase
{
public:
    qvCollisionBroadPhase();
    ~qvCollisionBroadPhase();

    qvCollisionBroadPhase(const qvCollisionBroadPhase&) = delete;
    qvCollisionBroadPhase& operator=(const qvCollisionBroadPhase&) = delete;

    // Bit of the keys of active entries: the passive list comes first.
    static constexpr uint64_t kActiveKey = uint64_t(1) << 63;

    // Keys order the entries as the lists do.
    void add(qvCollisionProperty* property, uint64_t key);
    void remove(qvCollisionProperty* property);
    void setKey(qvCollisionProperty* property, uint64_t key);
    // Every property forgets its entry (the manager goes).
    void detachAll();

    // The object's bounds, role or algorithm object may have changed.
    void changed(qvCollisionProperty* property);
    // Outside a run: its path cursor moved, or its algorithm object was
    // handed out (its blocked flags may have been written).
    void cursorMoved(qvCollisionProperty* property);
    void algorithmReached(qvCollisionProperty* property);

    // One run of property's tests against the listed objects, into states.
    // False, with nothing done, for a run it cannot serve: an algorithm other
    // than the sphere, no box set, a position that is not finite.
    bool run(qvCollisionProperty* property, qvCollisionStates& states, qvDCList<qvCollisionProperty*>& passive,
        qvDCList<qvCollisionProperty*>& active);
    // Before a run of all pairs it does not see: every box's flags are put
    // in its algorithm object. After it: whatever the broad phase believed
    // of the flags and cursors is void.
    void prepareAllPairs();
    void ranAllPairs();

private:
    enum Shape : uint8_t
    {
        SHAPE_NONE,
        SHAPE_SPHERE,
        SHAPE_BOX,
        SHAPE_TERRAIN
    };
    enum Place : uint8_t
    {
        PLACE_NONE, // reached by no run
        PLACE_ALWAYS, // tested in every run
        PLACE_GRID,
        PLACE_LARGE // spans too many cells: checked in every run
    };

    struct Entry
    {
        qvCollisionProperty* property = nullptr;
        uint64_t key = 0;
        const void* algorithm = nullptr; // the algorithm object at the last read
        float lo[3] = {0, 0, 0};
        float hi[3] = {0, 0, 0};
        int32_t cellLo[3] = {0, 0, 0};
        int32_t cellHi[3] = {0, 0, 0};
        uint32_t stamp = 0;
        uint32_t listIndex = 0; // in m_Always or m_Large
        Shape shape = SHAPE_NONE;
        Place place = PLACE_NONE;
        bool walked = false; // a sphere run walks its paths
        bool written = false; // a sphere run writes its blocked flags
        bool dirty = false;
        bool pending = false; // listed in m_Pending
        bool pendingFlags = false;
        bool pendingCursor = false;
        bool eager = false; // its algorithm object was handed out
        uint64_t lazyEpoch = 0; // its flags were put in place in this epoch
    };

    // A change of the run's blocked flags at the test of the entry of key.
    struct Change
    {
        uint64_t key;
        uint8_t flags;
    };

    // The regions a sphere run reaches, per shape of the other object.
    struct Query
    {
        qvVec3f position, pivot, last;
        float radius = 0.0f;
        bool writer = false; // a finite sphere: tests spheres and boxes
        float lo[3][3], hi[3][3]; // sphere, box, terrain
    };

    // A registered property without an entry, with its place in the order.
    struct Waiting
    {
        qvCollisionProperty* property;
        uint64_t key;
    };

    Entry* entryOf(const qvCollisionProperty* property);
    // The property's record while it waits for an entry, null otherwise.
    Waiting* waitingOf(const qvCollisionProperty* property);
    void wait(qvCollisionProperty* property, uint64_t key, bool idle);
    void stopWaiting(qvCollisionProperty* property);
    uint32_t makeEntry(qvCollisionProperty* property, uint64_t key);
    // The arrivals get their entries, but those whose detection is off, which
    // wait on among the idle.
    void admitArrivals();
    void markDirty(uint32_t slot);
    void markPending(uint32_t slot, bool flags, bool cursor);
    void processDirty();
    void rebuild();
    static void prefetchProperty(const qvCollisionProperty* property);
    // The entry's bounds fall in the cells it was placed in.
    bool sameCells(const Entry& e) const;

    // Reads the entry's shape and bounds from its property.
    void read(Entry& e);
    void place(uint32_t slot);
    void unplace(uint32_t slot);
    void setWritten(uint32_t slot, bool written);
    // After a read: joins or leaves the written ones, marks what it now owes.
    void settleRole(uint32_t slot, bool wasWalked, const void* oldAlgorithm);

    int32_t cellOf(float x) const;
    static uint64_t cellKey(int32_t x, int32_t y, int32_t z);

    bool makeQuery(qvCollisionProperty* property, Query& q) const;
    static bool sameQuery(const Query& a, const Query& b);
    void gather(const Query& q, uint64_t after);
    bool reaches(const Query& q, const Entry& e) const;

    // A written box whose flags are those of m_Lazy at its key, not yet put
    // in its algorithm object.
    bool isLazy(const Entry& e) const { return m_bLazy && e.written && !e.eager && e.lazyEpoch != m_nLazyEpoch; }
    // Puts a lazy box's flags in place; write is false when its algorithm
    // object was replaced since it was read (the old one may be gone).
    void materialize(Entry& e, bool write = true);
    void materializeAll();

    static uint8_t flagsOf(const qvCollisionStates& states);
    static uint8_t flagsAt(const std::vector<Change>& changes, uint64_t key);
    static void writeFlags(qvCollisionBase* algorithm, uint8_t flags);
    static void endCursor(Entry& e);
    // What the run did to the objects it skipped, up to and including limit.
    void settleSkipped(uint32_t selfSlot, uint64_t limit, bool complete);

    std::vector<Entry> m_Entries;
    std::vector<uint32_t> m_FreeSlots;
    // The properties registered since the last admission, and those found
    // with their detection off there; each knows its place in its list.
    std::vector<Waiting> m_Arrivals;
    std::vector<Waiting> m_Idle;
    std::vector<uint32_t> m_Dirty;
    std::vector<uint32_t> m_Pending;
    std::vector<uint32_t> m_Always;
    std::vector<uint32_t> m_Large;
    qvCollisionCellTable m_Cells;
    // The entries whose blocked flags a sphere run writes, by key, with
    // their algorithm objects at hand.
    struct Written
    {
        uint64_t key;
        uint32_t slot;
        qvCollisionBase* algorithm;
        bool operator<(const Written& o) const { return key < o.key || (key == o.key && slot < o.slot); }
    };
    std::vector<Written> m_Written;
    // Those of them whose algorithm objects were handed out.
    std::vector<Written> m_Eager;
    std::vector<uint32_t> m_Candidates;
    std::vector<Place> m_OldPlaces; // rebuild's scratch
    std::vector<Change> m_Run;
    std::vector<Change> m_LastRun;
    // The last complete run's changes, which give the flags of lazy boxes.
    std::vector<Change> m_Lazy;
    uint64_t m_nLazyEpoch;
    bool m_bLazy;

    float m_fCell;
    float m_fInvCell;
    bool m_bGridBuilt;
    size_t m_nLiveAtBuild;
    size_t m_nLive;
    uint64_t m_nPass;
    uint32_t m_nStamp;
    // Every eager written entry holds the flags m_LastRun gives at its key,
    // but those marked pending.
    bool m_bFlagsKnown;
    // Every walked entry has its cursor at the end, but those marked pending.
    bool m_bCursorsKnown;
};

#endif
