#include "qvcollisionbroadphase.h"

#include "base/qvboundingboxset.h"
#include "physics/qvcollisionbase.h"
#include "physics/qvcollisionproperty.h"
#include "physics/qvspherecollision.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace
{
const uint32_t kNoSlot = ~0u;
// A waiting property's slot holds one of these with its index in its list.
const uint32_t kArrivalTag = 0x80000000u;
const uint32_t kIdleTag = 0x40000000u;
const uint32_t kWaitingIndex = 0x3FFFFFFFu;
const uint64_t kNoLimit = ~uint64_t(0);
// An object over more cells than this is checked in every run; a query over
// more scans every entry.
const uint64_t kMaxCells = 64;
const uint64_t kMaxQueryCells = 512;
const int32_t kCellLimit = (1 << 20) - 1;
// Widening of the bounds against the rounding of the tests' own arithmetic.
const float kRelativePad = 1e-5f;
const float kAbsolutePad = 1e-30f;

bool isFinite(const qvVec3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float coord(const qvVec3f& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The box a sphere's tests take it for: a box set with a finite accumulated
// box that holds points.
bool hasFiniteBox(const qvBoundingBox* pBox)
{
    return pBox != nullptr && !pBox->isEmpty() && std::isfinite(pBox->getRadius());
}

void widen(float lo[3], float hi[3])
{
    for (int a = 0; a < 3; ++a)
    {
        const float pad = std::max(std::fabs(lo[a]), std::fabs(hi[a])) * kRelativePad + kAbsolutePad;
        lo[a] -= pad;
        hi[a] += pad;
    }
}

bool finiteBounds(const float lo[3], const float hi[3])
{
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(lo[a]) || !std::isfinite(hi[a]))
            return false;
    return true;
}

bool overlaps(const float lo[3], const float hi[3], const float qlo[3], const float qhi[3])
{
    return lo[0] <= qhi[0] && qlo[0] <= hi[0] && lo[1] <= qhi[1] && qlo[1] <= hi[1] && lo[2] <= qhi[2] &&
        qlo[2] <= hi[2];
}

void grow(float lo[3], float hi[3], const qvVec3f& a, const qvVec3f& b)
{
    for (int k = 0; k < 3; ++k)
    {
        lo[k] = std::min(lo[k], std::min(coord(a, k), coord(b, k)));
        hi[k] = std::max(hi[k], std::max(coord(a, k), coord(b, k)));
    }
}
}

qvCollisionBroadPhase::qvCollisionBroadPhase()
    : m_nLazyEpoch(1), m_bLazy(false), m_fCell(1.0f), m_fInvCell(1.0f), m_bGridBuilt(false), m_nLiveAtBuild(0),
      m_nLive(0), m_nPass(1), m_nStamp(0), m_bFlagsKnown(false), m_bCursorsKnown(true)
{
}

qvCollisionBroadPhase::~qvCollisionBroadPhase()
{
    detachAll();
}

void qvCollisionBroadPhase::detachAll()
{
    materializeAll();
    for (Entry& e : m_Entries)
        if (e.property != nullptr)
            e.property->m_nBroadPhaseSlot = kNoSlot;
    for (const std::vector<Waiting>* pList : {&m_Arrivals, &m_Idle})
        for (const Waiting& w : *pList)
            w.property->m_nBroadPhaseSlot = kNoSlot;
    m_Arrivals.clear();
    m_Idle.clear();
    m_Entries.clear();
    m_FreeSlots.clear();
    m_Dirty.clear();
    m_Pending.clear();
    m_Always.clear();
    m_Large.clear();
    m_Cells.clear();
    m_Written.clear();
    m_Eager.clear();
    m_nLive = 0;
}

qvCollisionBroadPhase::Entry* qvCollisionBroadPhase::entryOf(const qvCollisionProperty* property)
{
    const uint32_t slot = property != nullptr ? property->m_nBroadPhaseSlot : kNoSlot;
    return slot < m_Entries.size() && m_Entries[slot].property == property ? &m_Entries[slot] : nullptr;
}

qvCollisionBroadPhase::Waiting* qvCollisionBroadPhase::waitingOf(const qvCollisionProperty* property)
{
    const uint32_t slot = property != nullptr ? property->m_nBroadPhaseSlot : kNoSlot;
    if (slot == kNoSlot || (slot & (kArrivalTag | kIdleTag)) == 0)
        return nullptr;
    std::vector<Waiting>& list = (slot & kArrivalTag) != 0 ? m_Arrivals : m_Idle;
    const uint32_t index = slot & kWaitingIndex;
    return index < list.size() && list[index].property == property ? &list[index] : nullptr;
}

void qvCollisionBroadPhase::wait(qvCollisionProperty* property, uint64_t key, bool idle)
{
    std::vector<Waiting>& list = idle ? m_Idle : m_Arrivals;
    property->m_nBroadPhaseSlot = uint32_t(list.size()) | (idle ? kIdleTag : kArrivalTag);
    list.push_back(Waiting{property, key});
}

void qvCollisionBroadPhase::stopWaiting(qvCollisionProperty* property)
{
    const uint32_t slot = property->m_nBroadPhaseSlot;
    std::vector<Waiting>& list = (slot & kArrivalTag) != 0 ? m_Arrivals : m_Idle;
    const uint32_t index = slot & kWaitingIndex;
    // The last record takes its place: the order of the waiting does not
    // matter, their keys keep it.
    list[index] = list.back();
    list[index].property->m_nBroadPhaseSlot = index | (slot & (kArrivalTag | kIdleTag));
    list.pop_back();
    property->m_nBroadPhaseSlot = kNoSlot;
}

void qvCollisionBroadPhase::add(qvCollisionProperty* property, uint64_t key)
{
    if (property == nullptr || entryOf(property) != nullptr || waitingOf(property) != nullptr)
        return;
    wait(property, key, false);
}

uint32_t qvCollisionBroadPhase::makeEntry(qvCollisionProperty* property, uint64_t key)
{
    uint32_t slot;
    if (!m_FreeSlots.empty())
    {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
        m_Entries[slot] = Entry();
    }
    else
    {
        slot = uint32_t(m_Entries.size());
        m_Entries.emplace_back();
    }
    Entry& e = m_Entries[slot];
    e.property = property;
    e.key = key;
    property->m_nBroadPhaseSlot = slot;
    ++m_nLive;
    // Read at the next run, when the object is whole.
    markDirty(slot);
    return slot;
}

void qvCollisionBroadPhase::admitArrivals()
{
    if (m_Arrivals.empty())
        return;
    std::vector<Waiting> arrivals;
    arrivals.swap(m_Arrivals);
    for (const Waiting& w : arrivals)
    {
        if (w.property->isDetectionEnable())
            makeEntry(w.property, w.key);
        else
            wait(w.property, w.key, true);
    }
    // The list keeps its room for the next arrivals.
    arrivals.clear();
    arrivals.swap(m_Arrivals);
}

void qvCollisionBroadPhase::remove(qvCollisionProperty* property)
{
    if (waitingOf(property) != nullptr)
    {
        stopWaiting(property);
        return;
    }
    Entry* pEntry = entryOf(property);
    if (pEntry == nullptr)
        return;
    const uint32_t slot = property->m_nBroadPhaseSlot;
    materialize(*pEntry);
    unplace(slot);
    setWritten(slot, false);
    *pEntry = Entry();
    property->m_nBroadPhaseSlot = kNoSlot;
    m_FreeSlots.push_back(slot);
    --m_nLive;
}

void qvCollisionBroadPhase::setKey(qvCollisionProperty* property, uint64_t key)
{
    if (Waiting* pWaiting = waitingOf(property))
    {
        pWaiting->key = key;
        return;
    }
    Entry* pEntry = entryOf(property);
    if (pEntry == nullptr || pEntry->key == key)
        return;
    const uint32_t slot = property->m_nBroadPhaseSlot;
    materialize(*pEntry);
    const bool written = pEntry->written;
    setWritten(slot, false);
    pEntry->key = key;
    setWritten(slot, written);
    // The last run's changes were keyed by the old order.
    m_bFlagsKnown = false;
}

void qvCollisionBroadPhase::markDirty(uint32_t slot)
{
    Entry& e = m_Entries[slot];
    if (e.dirty)
        return;
    e.dirty = true;
    m_Dirty.push_back(slot);
    // Entries that go while marked leave their slots behind until a run
    // reads the list: without runs (collision never on), the list is kept
    // to the entries that are marked, each once, in the order they were.
    if (m_Dirty.size() >= 2 * m_Entries.size() + 64)
    {
        size_t kept = 0;
        for (const uint32_t marked : m_Dirty)
        {
            Entry& entry = m_Entries[marked];
            if (entry.property != nullptr && entry.dirty)
            {
                entry.dirty = false;
                m_Dirty[kept++] = marked;
            }
        }
        m_Dirty.resize(kept);
        for (const uint32_t marked : m_Dirty)
            m_Entries[marked].dirty = true;
    }
}

void qvCollisionBroadPhase::markPending(uint32_t slot, bool flags, bool cursor)
{
    Entry& e = m_Entries[slot];
    e.pendingFlags = e.pendingFlags || flags;
    e.pendingCursor = e.pendingCursor || cursor;
    if (e.pending)
        return;
    e.pending = true;
    m_Pending.push_back(slot);
}

void qvCollisionBroadPhase::changed(qvCollisionProperty* property)
{
    if (entryOf(property) != nullptr)
    {
        markDirty(property->m_nBroadPhaseSlot);
        return;
    }
    // An idle one may have been switched on: it is looked at again.
    if (Waiting* pWaiting = waitingOf(property))
    {
        if ((property->m_nBroadPhaseSlot & kIdleTag) == 0)
            return;
        const uint64_t key = pWaiting->key;
        stopWaiting(property);
        wait(property, key, false);
    }
}

void qvCollisionBroadPhase::cursorMoved(qvCollisionProperty* property)
{
    if (entryOf(property) != nullptr)
        markPending(property->m_nBroadPhaseSlot, false, true);
}

void qvCollisionBroadPhase::algorithmReached(qvCollisionProperty* property)
{
    // Another algorithm object may be put in its place: read it again. One
    // that waits gets its entry now, to keep what the handing out means.
    if (Waiting* pWaiting = waitingOf(property))
    {
        const uint64_t key = pWaiting->key;
        stopWaiting(property);
        makeEntry(property, key);
    }
    Entry* pEntry = entryOf(property);
    if (pEntry == nullptr)
        return;
    const uint32_t slot = property->m_nBroadPhaseSlot;
    // Its owner may read the flags from now on, whenever it likes.
    materialize(*pEntry);
    if (!pEntry->eager)
    {
        const bool written = pEntry->written;
        setWritten(slot, false);
        pEntry->eager = true;
        setWritten(slot, written);
    }
    markPending(slot, true, true);
    markDirty(slot);
}

void qvCollisionBroadPhase::materialize(Entry& e, bool write)
{
    if (!isLazy(e))
        return;
    if (write && e.property->m_pCollisionData == e.algorithm)
        writeFlags(e.property->m_pCollisionData, flagsAt(m_Lazy, e.key));
    e.lazyEpoch = m_nLazyEpoch;
}

void qvCollisionBroadPhase::materializeAll()
{
    if (!m_bLazy)
        return;
    for (const Written& w : m_Written)
        materialize(m_Entries[w.slot]);
    m_bLazy = false;
}

void qvCollisionBroadPhase::prepareAllPairs()
{
    materializeAll();
}

void qvCollisionBroadPhase::ranAllPairs()
{
    m_bFlagsKnown = false;
    m_bCursorsKnown = false;
}

void qvCollisionBroadPhase::read(Entry& e)
{
    qvCollisionProperty* p = e.property;
    e.shape = SHAPE_NONE;
    e.place = PLACE_NONE;
    e.walked = false;
    e.algorithm = p->m_pCollisionData;
    if (!p->isDetectionEnable())
        return;
    const CollisionType type = p->getDetectionType();
    qvBoundingBoxSet* pSet = p->getBoundingBoxSet();
    const qvBoundingBox* pBox = pSet != nullptr ? pSet->getAccumulatedBox() : nullptr;

    if (type == TERRAINCOLLISIONSET)
    {
        // The terrain test takes the accumulated box as it stands (no
        // paths) and asks whether the running object's position lies in it.
        if (pSet == nullptr)
            return;
        e.shape = SHAPE_TERRAIN;
        if (pBox == nullptr)
        {
            e.place = PLACE_ALWAYS;
            return;
        }
        if (pBox->isEmpty())
            return;
        for (int a = 0; a < 3; ++a)
        {
            e.lo[a] = coord(pBox->getMinPoint(), a);
            e.hi[a] = coord(pBox->getMaxPoint(), a);
        }
        e.place = finiteBounds(e.lo, e.hi) ? PLACE_GRID : PLACE_ALWAYS;
        return;
    }
    if (type != BOUNDINGSPHERE && type != BOUNDINGBOX)
        return; // a face set blocks nothing
    e.shape = type == BOUNDINGSPHERE ? SHAPE_SPHERE : SHAPE_BOX;
    // Without a box set, or with an empty box, no test reaches it.
    if (pSet == nullptr || pBox == nullptr || !hasFiniteBox(pBox))
        return;
    e.walked = true;

    for (int a = 0; a < 3; ++a)
    {
        e.lo[a] = INFINITY;
        e.hi[a] = -INFINITY;
    }
    bool any = false;
    const float r = pBox->getRadius();
    // The tests' own arithmetic, path by path (a null matrix leaves a point
    // as it is).
    for (const qvSCListNode<qvMatrix4f*>* pNode = p->getCollisionPaths().m_Paths.getHead(); pNode != nullptr;
         pNode = pNode->getNext())
    {
        any = true;
        if (e.shape == SHAPE_SPHERE)
        {
            qvVec3f c = p->getPosition() + p->getPivot();
            if (pNode->m_Value != nullptr)
                pNode->m_Value->transformPoint(c);
            grow(e.lo, e.hi, c - qvVec3f(r, r, r), c + qvVec3f(r, r, r));
        }
        else
        {
            qvVec3f bmin = pBox->getMinPoint();
            qvVec3f bmax = pBox->getMaxPoint();
            if (pNode->m_Value != nullptr)
            {
                pNode->m_Value->transformPoint(bmin);
                pNode->m_Value->transformPoint(bmax);
            }
            grow(e.lo, e.hi, bmin, bmax);
        }
    }
    if (!any)
        return; // no path: reached by no test
    if (!finiteBounds(e.lo, e.hi))
    {
        e.place = PLACE_ALWAYS;
        return;
    }
    widen(e.lo, e.hi);
    e.place = PLACE_GRID;
}

int32_t qvCollisionBroadPhase::cellOf(float x) const
{
    const float c = std::floor(x * m_fInvCell);
    if (!(c > float(-kCellLimit)))
        return -kCellLimit;
    if (!(c < float(kCellLimit)))
        return kCellLimit;
    return int32_t(c);
}

uint64_t qvCollisionBroadPhase::cellKey(int32_t x, int32_t y, int32_t z)
{
    // The block of two by two by two cells above the lowest three bits, the
    // cell in its block in them: the table keeps a block's cells together.
    const uint64_t ux = uint64_t(x + kCellLimit), uy = uint64_t(y + kCellLimit), uz = uint64_t(z + kCellLimit);
    return ((ux >> 1) << 43) | ((uy >> 1) << 23) | ((uz >> 1) << 3) | ((ux & 1) << 2) | ((uy & 1) << 1) | (uz & 1);
}

void qvCollisionBroadPhase::place(uint32_t slot)
{
    Entry& e = m_Entries[slot];
    if (e.place == PLACE_ALWAYS)
    {
        e.listIndex = uint32_t(m_Always.size());
        m_Always.push_back(slot);
        return;
    }
    if (e.place != PLACE_GRID && e.place != PLACE_LARGE)
        return;
    uint64_t cells = 1;
    for (int a = 0; a < 3; ++a)
    {
        e.cellLo[a] = cellOf(e.lo[a]);
        e.cellHi[a] = cellOf(e.hi[a]);
        cells *= uint64_t(e.cellHi[a] - e.cellLo[a]) + 1;
    }
    if (cells > kMaxCells)
    {
        e.place = PLACE_LARGE;
        e.listIndex = uint32_t(m_Large.size());
        m_Large.push_back(slot);
        return;
    }
    e.place = PLACE_GRID;
    for (int32_t x = e.cellLo[0]; x <= e.cellHi[0]; ++x)
        for (int32_t y = e.cellLo[1]; y <= e.cellHi[1]; ++y)
            for (int32_t z = e.cellLo[2]; z <= e.cellHi[2]; ++z)
                m_Cells.add(cellKey(x, y, z), slot);
}

void qvCollisionBroadPhase::unplace(uint32_t slot)
{
    Entry& e = m_Entries[slot];
    auto dropFrom = [this, slot](std::vector<uint32_t>& list, uint32_t index) {
        if (index >= list.size() || list[index] != slot)
            return;
        list[index] = list.back();
        m_Entries[list[index]].listIndex = index;
        list.pop_back();
    };
    if (e.place == PLACE_ALWAYS)
        dropFrom(m_Always, e.listIndex);
    else if (e.place == PLACE_LARGE)
        dropFrom(m_Large, e.listIndex);
    else if (e.place == PLACE_GRID)
    {
        for (int32_t x = e.cellLo[0]; x <= e.cellHi[0]; ++x)
            for (int32_t y = e.cellLo[1]; y <= e.cellHi[1]; ++y)
                for (int32_t z = e.cellLo[2]; z <= e.cellHi[2]; ++z)
                    m_Cells.remove(cellKey(x, y, z), slot);
    }
    e.place = PLACE_NONE;
}

void qvCollisionBroadPhase::setWritten(uint32_t slot, bool written)
{
    Entry& e = m_Entries[slot];
    if (e.written == written)
        return;
    const Written item{e.key, slot, e.property->m_pCollisionData};
    auto update = [&item, written](std::vector<Written>& list) {
        auto at = std::lower_bound(list.begin(), list.end(), item);
        if (written)
            list.insert(at, item);
        else if (at != list.end() && at->key == item.key && at->slot == item.slot)
            list.erase(at);
    };
    update(m_Written);
    if (e.eager)
        update(m_Eager);
    e.written = written;
    // A box that joins holds flags of its own until a run writes them.
    if (written)
        e.lazyEpoch = m_nLazyEpoch;
}

void qvCollisionBroadPhase::processDirty()
{
    admitArrivals();
    for (size_t i = 0; i < m_Dirty.size(); ++i)
    {
        const uint32_t slot = m_Dirty[i];
        Entry& e = m_Entries[slot];
        if (e.property == nullptr || !e.dirty)
            continue;
        e.dirty = false;
        const Place oldPlace = e.place;
        const void* oldAlgorithm = e.algorithm;
        Entry fresh = e;
        read(fresh);
        const bool stays = oldPlace == PLACE_GRID && fresh.place == PLACE_GRID && sameCells(fresh);
        if (!stays)
            unplace(slot);
        const Place newPlace = fresh.place;
        std::copy(fresh.lo, fresh.lo + 3, e.lo);
        std::copy(fresh.hi, fresh.hi + 3, e.hi);
        const bool wasWalked = e.walked;
        e.shape = fresh.shape;
        e.walked = fresh.walked;
        e.algorithm = fresh.algorithm;
        e.place = newPlace;
        if (!stays)
            place(slot);
        settleRole(slot, wasWalked, oldAlgorithm);
    }
    m_Dirty.clear();
}

void qvCollisionBroadPhase::settleRole(uint32_t slot, bool wasWalked, const void* oldAlgorithm)
{
    Entry& e = m_Entries[slot];
    const bool written = e.walked && e.shape == SHAPE_BOX;
    // A lazy box that leaves the written ones keeps its flags; one whose
    // algorithm object was replaced keeps the new object's own.
    if (!written || e.algorithm != oldAlgorithm)
        materialize(e, e.algorithm == oldAlgorithm);
    // An object that joins the tested ones, or holds another algorithm
    // object, has flags and a cursor of its own until a run sets them.
    const bool flags = written && (!e.written || e.algorithm != oldAlgorithm);
    const bool cursor = e.walked && !wasWalked;
    if (flags || cursor)
        markPending(slot, flags, cursor);
    if (e.algorithm != oldAlgorithm)
        setWritten(slot, false);
    setWritten(slot, written);
}

void qvCollisionBroadPhase::rebuild()
{
    // The idle stay as they are: detection is switched on only through a
    // setter, which the manager hears of.
    admitArrivals();
    std::vector<float> extents;
    m_OldPlaces.assign(m_Entries.size(), PLACE_NONE);
    for (uint32_t slot = 0; slot < m_Entries.size(); ++slot)
    {
        Entry& e = m_Entries[slot];
        if (e.property == nullptr)
            continue;
        m_OldPlaces[slot] = e.place;
        e.dirty = true;
    }
    // Read everything first, so the cell fits the objects as they are.
    const uint32_t count = uint32_t(m_Entries.size());
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        // Each object read sits on the heap apart from the others: they are
        // asked for a few entries ahead, each level once the one before it
        // has had time to arrive.
        if (slot + 16 < count)
            prefetchProperty(m_Entries[slot + 16].property);
        if (slot + 8 < count && m_Entries[slot + 8].property != nullptr)
            __builtin_prefetch(m_Entries[slot + 8].property->m_pBoundingBoxSet);
        if (slot + 4 < count && m_Entries[slot + 4].property != nullptr)
        {
            const qvBoundingBoxSet* pSet = m_Entries[slot + 4].property->m_pBoundingBoxSet;
            if (pSet != nullptr)
                __builtin_prefetch(pSet->getAccumulatedBox());
        }
        Entry& e = m_Entries[slot];
        if (e.property == nullptr)
            continue;
        const void* oldAlgorithm = e.algorithm;
        const bool wasWalked = e.walked;
        read(e);
        settleRole(slot, wasWalked, oldAlgorithm);
        e.dirty = false;
        if (e.place == PLACE_GRID && e.shape != SHAPE_TERRAIN)
            extents.push_back(std::max(e.hi[0] - e.lo[0], std::max(e.hi[1] - e.lo[1], e.hi[2] - e.lo[2])));
    }
    m_Dirty.clear();
    float cell = 1.0f;
    if (!extents.empty())
    {
        std::nth_element(extents.begin(), extents.begin() + extents.size() / 2, extents.end());
        const float median = extents[extents.size() / 2];
        if (std::isfinite(median) && median > 1e-6f)
            cell = 2.0f * median;
    }
    // The cells are kept while their size still fits, as it does from one
    // frame to the next; then only the objects that left their cells move,
    // and most objects stay where they are.
    const bool keep = m_bGridBuilt && cell >= 0.5f * m_fCell && cell <= 2.0f * m_fCell;
    if (keep)
    {
        for (uint32_t slot = 0; slot < m_Entries.size(); ++slot)
        {
            Entry& e = m_Entries[slot];
            if (e.property == nullptr)
                continue;
            const Place newPlace = e.place;
            e.place = m_OldPlaces[slot];
            if (newPlace == PLACE_ALWAYS && e.place == PLACE_ALWAYS)
                continue;
            if (newPlace == PLACE_GRID && (e.place == PLACE_GRID || e.place == PLACE_LARGE) && sameCells(e))
                continue;
            unplace(slot);
            e.place = newPlace;
            place(slot);
        }
    }
    else
    {
        m_Always.clear();
        m_Large.clear();
        m_Cells.clear();
        m_fCell = cell;
        m_fInvCell = 1.0f / cell;
        for (uint32_t slot = 0; slot < m_Entries.size(); ++slot)
            if (m_Entries[slot].property != nullptr)
                place(slot);
    }
    m_bGridBuilt = true;
    m_nLiveAtBuild = m_nLive;
}

void qvCollisionBroadPhase::prefetchProperty(const qvCollisionProperty* property)
{
    if (property == nullptr)
        return;
    const char* p = reinterpret_cast<const char*>(property);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 128);
}

bool qvCollisionBroadPhase::sameCells(const Entry& e) const
{
    for (int a = 0; a < 3; ++a)
        if (cellOf(e.lo[a]) != e.cellLo[a] || cellOf(e.hi[a]) != e.cellHi[a])
            return false;
    return true;
}

bool qvCollisionBroadPhase::makeQuery(qvCollisionProperty* property, Query& q) const
{
    const qvBoundingBoxSet* pSet = property->getBoundingBoxSet();
    const qvBoundingBox* pBox = pSet != nullptr ? pSet->getAccumulatedBox() : nullptr;
    if (pBox == nullptr)
        return false;
    q.position = property->getPosition();
    q.pivot = property->getPivot();
    q.last = property->getLastPosition();
    q.radius = pBox->getRadius();
    q.writer = hasFiniteBox(pBox);
    // As the tests compute them: the sphere's centre, the centre one step
    // ahead for boxes, the position itself for terrains.
    const qvVec3f centre = q.position + q.pivot;
    const qvVec3f ahead = q.position + q.pivot + (q.position - q.last);
    const qvVec3f at[3] = {centre, ahead, q.position};
    const float r = q.writer ? q.radius : 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        if (!isFinite(at[k]))
            return false;
        const float reach = k < 2 ? r : 0.0f;
        for (int a = 0; a < 3; ++a)
        {
            q.lo[k][a] = coord(at[k], a) - reach;
            q.hi[k][a] = coord(at[k], a) + reach;
        }
        if (!finiteBounds(q.lo[k], q.hi[k]))
            return false;
        if (k < 2)
            widen(q.lo[k], q.hi[k]);
    }
    return true;
}

bool qvCollisionBroadPhase::sameQuery(const Query& a, const Query& b)
{
    return a.position == b.position && a.pivot == b.pivot && a.last == b.last && a.radius == b.radius &&
        a.writer == b.writer;
}

bool qvCollisionBroadPhase::reaches(const Query& q, const Entry& e) const
{
    switch (e.shape)
    {
    case SHAPE_SPHERE:
        return q.writer && overlaps(e.lo, e.hi, q.lo[0], q.hi[0]);
    case SHAPE_BOX:
        return q.writer && overlaps(e.lo, e.hi, q.lo[1], q.hi[1]);
    case SHAPE_TERRAIN:
        return overlaps(e.lo, e.hi, q.lo[2], q.hi[2]);
    default:
        return false;
    }
}

void qvCollisionBroadPhase::gather(const Query& q, uint64_t after)
{
    m_Candidates.clear();
    if (++m_nStamp == 0)
    {
        for (Entry& e : m_Entries)
            e.stamp = 0;
        m_nStamp = 1;
    }
    auto take = [this, after](uint32_t slot) {
        Entry& e = m_Entries[slot];
        if (e.stamp == m_nStamp || (after != kNoLimit && e.key <= after))
            return;
        e.stamp = m_nStamp;
        m_Candidates.push_back(slot);
    };
    for (uint32_t slot : m_Always)
        take(slot);
    for (uint32_t slot : m_Large)
        if (reaches(q, m_Entries[slot]))
            take(slot);
    // The regions overlap (the sphere, one step ahead of it, its position):
    // their cells are walked once, as one block, when that costs no more
    // than walking them apart; each entry is checked against its own region.
    int32_t lo[3][3], hi[3][3];
    uint64_t cells[3];
    int32_t ulo[3] = {kCellLimit, kCellLimit, kCellLimit};
    int32_t uhi[3] = {-kCellLimit, -kCellLimit, -kCellLimit};
    uint64_t apart = 0;
    const int first = q.writer ? 0 : 2;
    for (int k = first; k < 3; ++k)
    {
        cells[k] = 1;
        for (int a = 0; a < 3; ++a)
        {
            lo[k][a] = cellOf(q.lo[k][a]);
            hi[k][a] = cellOf(q.hi[k][a]);
            cells[k] *= uint64_t(hi[k][a] - lo[k][a]) + 1;
            ulo[a] = std::min(ulo[a], lo[k][a]);
            uhi[a] = std::max(uhi[a], hi[k][a]);
        }
        apart += cells[k];
    }
    uint64_t together = 1;
    for (int a = 0; a < 3; ++a)
        together *= uint64_t(uhi[a] - ulo[a]) + 1;
    auto walk = [&](const int32_t blo[3], const int32_t bhi[3], uint64_t count) {
        if (count > kMaxQueryCells)
        {
            for (uint32_t slot = 0; slot < m_Entries.size(); ++slot)
            {
                const Entry& e = m_Entries[slot];
                if (e.property != nullptr && e.place == PLACE_GRID && e.stamp != m_nStamp && reaches(q, e))
                    take(slot);
            }
            return;
        }
        // The cells are asked for at once, then read.
        for (int32_t x = blo[0]; x <= bhi[0]; ++x)
            for (int32_t y = blo[1]; y <= bhi[1]; ++y)
                for (int32_t z = blo[2]; z <= bhi[2]; ++z)
                    m_Cells.prefetch(cellKey(x, y, z));
        for (int32_t x = blo[0]; x <= bhi[0]; ++x)
            for (int32_t y = blo[1]; y <= bhi[1]; ++y)
                for (int32_t z = blo[2]; z <= bhi[2]; ++z)
                {
                    const qvCollisionCellTable::Cell* pCell = m_Cells.find(cellKey(x, y, z));
                    if (pCell == nullptr)
                        continue;
                    for (uint32_t i = 0; i < pCell->count; ++i)
                    {
                        const uint32_t slot = pCell->at(i);
                        if (m_Entries[slot].stamp != m_nStamp && reaches(q, m_Entries[slot]))
                            take(slot);
                    }
                }
    };
    if (together <= apart)
        walk(ulo, uhi, together);
    else
        for (int k = first; k < 3; ++k)
            walk(lo[k], hi[k], cells[k]);
    std::sort(m_Candidates.begin(), m_Candidates.end(),
        [this](uint32_t a, uint32_t b) { return m_Entries[a].key < m_Entries[b].key; });
}

uint8_t qvCollisionBroadPhase::flagsOf(const qvCollisionStates& states)
{
    return uint8_t((states.collidedX ? 1 : 0) | (states.collidedY ? 2 : 0) | (states.collidedZ ? 4 : 0));
}

uint8_t qvCollisionBroadPhase::flagsAt(const std::vector<Change>& changes, uint64_t key)
{
    uint8_t flags = 0;
    for (const Change& c : changes)
        if (c.key <= key)
            flags = c.flags;
    return flags;
}

void qvCollisionBroadPhase::writeFlags(qvCollisionBase* D, uint8_t flags)
{
    if (D == nullptr)
        return;
    D->blockedX = (flags & 1) != 0;
    D->blockedY = (flags & 2) != 0;
    D->blockedZ = (flags & 4) != 0;
}

void qvCollisionBroadPhase::endCursor(Entry& e)
{
    e.property->getCollisionPaths().m_pCursor = nullptr;
}

void qvCollisionBroadPhase::settleSkipped(uint32_t selfSlot, uint64_t limit, bool complete)
{
    // Every box the run would have tested ends with the run's flags as they
    // stood after its test. After a complete run the lazy boxes take them
    // from its changes when they are read, and of the eager ones only those
    // whose flags differ from what the last run left are written; a run cut
    // short (every box holds its flags then) writes each box up to the
    // limit. Self is tested by its own run only from the passive list.
    const bool selfActive = selfSlot != kNoSlot && (m_Entries[selfSlot].key & kActiveKey) != 0;
    auto isSelf = [selfActive, selfSlot](uint32_t slot) { return selfActive && slot == selfSlot; };
    auto writeRange = [&](const std::vector<Written>& list, uint64_t from, uint64_t to) {
        // [from, to), where the run's flags stand still
        auto it = std::lower_bound(list.begin(), list.end(), Written{from, 0, nullptr});
        const uint8_t flags = flagsAt(m_Run, from);
        for (; it != list.end() && it->key < to && it->key <= limit; ++it)
            if (!isSelf(it->slot))
                writeFlags(it->algorithm, flags);
    };
    auto writeAll = [&](const std::vector<Written>& list) {
        // Range by range between the run's changes.
        uint64_t from = 0;
        for (const Change& c : m_Run)
        {
            writeRange(list, from, c.key);
            from = c.key;
        }
        writeRange(list, from, kNoLimit);
    };
    if (!complete)
    {
        writeAll(m_Written);
    }
    else if (!m_bFlagsKnown)
    {
        writeAll(m_Eager);
    }
    else
    {
        std::vector<uint64_t> breaks;
        for (const Change& c : m_Run)
            breaks.push_back(c.key);
        for (const Change& c : m_LastRun)
            breaks.push_back(c.key);
        std::sort(breaks.begin(), breaks.end());
        breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
        for (size_t i = 0; i < breaks.size(); ++i)
        {
            const uint64_t to = i + 1 < breaks.size() ? breaks[i + 1] : kNoLimit;
            if (flagsAt(m_Run, breaks[i]) != flagsAt(m_LastRun, breaks[i]))
                writeRange(m_Eager, breaks[i], to);
        }
    }
    if (!m_bCursorsKnown)
        for (uint32_t slot = 0; slot < m_Entries.size(); ++slot)
        {
            Entry& e = m_Entries[slot];
            if (e.property != nullptr && e.walked && e.key <= limit && !isSelf(slot))
                endCursor(e);
        }

    // What was changed from outside since. An object no run tests keeps
    // what it was given; it is marked again when it joins the tested ones.
    size_t kept = 0;
    for (size_t i = 0; i < m_Pending.size(); ++i)
    {
        const uint32_t slot = m_Pending[i];
        Entry& e = m_Entries[slot];
        if (e.property == nullptr || !e.pending)
            continue;
        e.pendingFlags = e.pendingFlags && e.written;
        e.pendingCursor = e.pendingCursor && e.walked;
        if (e.key <= limit && !isSelf(slot))
        {
            if (e.pendingFlags)
                writeFlags(e.property->m_pCollisionData, flagsAt(m_Run, e.key));
            if (e.pendingCursor)
                endCursor(e);
            e.pendingFlags = e.pendingCursor = false;
        }
        e.pending = e.pendingFlags || e.pendingCursor;
        if (e.pending)
            m_Pending[kept++] = slot;
    }
    m_Pending.resize(kept);

    m_LastRun = m_Run;
    m_bFlagsKnown = complete;
    m_bCursorsKnown = complete;
    if (complete)
    {
        // Every lazy box now reads the run's flags.
        m_Lazy = m_Run;
        ++m_nLazyEpoch;
        m_bLazy = true;
    }
    // Its own flags stay what they were (put in place when the run began),
    // not what this run left elsewhere.
    if (selfActive && m_Entries[selfSlot].written)
    {
        m_Entries[selfSlot].lazyEpoch = m_nLazyEpoch;
        markPending(selfSlot, true, false);
    }
}

bool qvCollisionBroadPhase::run(qvCollisionProperty* property, qvCollisionStates& states,
    qvDCList<qvCollisionProperty*>& passive, qvDCList<qvCollisionProperty*>& active)
{
    // Only the system's own algorithm is known well enough to skip a pair.
    const qvCollisionBase* pAlgorithm = property->m_pCollisionData;
    if (pAlgorithm == nullptr || typeid(*pAlgorithm) != typeid(qvSphereCollision))
        return false;
    const qvBoundingBoxSet* pSet = property->getBoundingBoxSet();
    if (pSet == nullptr || pSet->getAccumulatedBox() == nullptr)
        return false;

    admitArrivals();
    // A second run of the same object starts a new pass: everything is read
    // again, whatever changed it.
    if (!m_bGridBuilt || property->m_nBroadPhasePass == m_nPass || m_nLive > 2 * m_nLiveAtBuild + 64)
    {
        ++m_nPass;
        rebuild();
    }
    property->m_nBroadPhasePass = m_nPass;
    changed(property);
    processDirty();

    Query q;
    if (!makeQuery(property, q))
        return false;
    const uint32_t selfSlot = entryOf(property) != nullptr ? property->m_nBroadPhaseSlot : kNoSlot;
    if (selfSlot != kNoSlot)
        materialize(m_Entries[selfSlot]);
    const uint64_t selfId = property->getCollisionId();
    m_Run.clear();
    gather(q, kNoLimit);

    for (size_t i = 0; i < m_Candidates.size(); ++i)
    {
        const uint32_t slot = m_Candidates[i];
        qvCollisionProperty* pOther = m_Entries[slot].property;
        const uint64_t key = m_Entries[slot].key;
        if (pOther == nullptr || !pOther->isDetectionEnable())
            continue;
        if ((key & kActiveKey) != 0 && pOther->getCollisionId() == selfId)
            continue;
        // The test reads the box's flags.
        materialize(m_Entries[slot]);
        const uint8_t before = flagsOf(states);
        property->detectCollisionWith(pOther, states);
        const uint8_t after = flagsOf(states);
        if (after != before)
            m_Run.push_back(Change{key, after});

        const bool onlySelf =
            m_Arrivals.empty() && (m_Dirty.empty() || (m_Dirty.size() == 1 && m_Dirty[0] == selfSlot));
        Query now;
        const bool finite = makeQuery(property, now);
        if (onlySelf && finite && sameQuery(q, now))
            continue;
        if (onlySelf && finite && now.writer == q.writer && now.radius == q.radius)
        {
            // The test moved the object itself: the rest of the order is
            // looked up again from where it stands now.
            processDirty();
            q = now;
            gather(q, key);
            i = size_t(-1);
            continue;
        }
        // Something else changed under the run: what was skipped so far
        // is settled, and the rest is tested pair by pair as the lists
        // stand.
        materializeAll();
        if (q.writer)
            settleSkipped(selfSlot, key, false);
        processDirty();
        auto rest = [&](qvDCList<qvCollisionProperty*>& list, bool isActive) {
            for (qvDCListNode<qvCollisionProperty*>* pNode = list.getHead(); pNode != nullptr; pNode = pNode->getNext())
            {
                qvCollisionProperty* pRest = pNode->m_Value;
                const Entry* pEntry = entryOf(pRest);
                if (pEntry != nullptr && pEntry->key <= key)
                    continue;
                if (!pRest->isDetectionEnable() || (isActive && pRest->getCollisionId() == selfId))
                    continue;
                property->detectCollisionWith(pRest, states);
            }
        };
        rest(passive, false);
        rest(active, true);
        m_bFlagsKnown = false;
        m_bCursorsKnown = false;
        return true;
    }
    if (q.writer)
        settleSkipped(selfSlot, kNoLimit, true);
    return true;
}
