/*
 * Maps the identifier texts of one scene file to their objects in two stores. plainInteger sends
 * each text either to an open-addressed table of integer keys with linear probing, or to a string
 * map for every other text. Both insert paths keep the first object given for an identifier. The
 * integer table is kept at most half full, so every probe meets a free slot and ends. grow moves
 * it to the next size in a list of primes and sets the inverse that slotOf uses to reduce keys.
 */
#include "io/qvqsaobjectindex.h"

#include <algorithm>

bool qvQSAObjectIndex::plainInteger(const char* text, long long& key)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // "0" alone; "-0" and leading zeros are other texts than any number's.
    if (*p == '0')
    {
        key = 0;
        return !negative && p[1] == '\0';
    }
    long long value = 0;
    int digits = 0;
    for (; *p; ++p, ++digits)
    {
        // Eighteen digits at most, so value * 10 + digit stays below 10^18 and cannot overflow a
        // long long. An empty text, a lone "-" or any text with a non-digit returns false and goes
        // to the text map.
        if (*p < '0' || *p > '9' || digits == 18)
            return false;
        value = value * 10 + (*p - '0');
    }
    if (digits == 0)
        return false;
    key = negative ? -value : value;
    return true;
}

qvObject* qvQSAObjectIndex::find(const char* oid) const
{
    long long key = 0;
    if (!plainInteger(oid, key))
    {
        const auto it = m_Texts.find(std::string(oid));
        return it == m_Texts.end() ? nullptr : it->second;
    }
    return find(key);
}

qvObject* qvQSAObjectIndex::find(long long key) const
{
    if (m_Slots.empty())
        return nullptr;
    // Linear probing from the key's home slot; the first free slot proves the key absent.
    for (std::size_t i = slotOf(key);; i = next(i))
    {
        const Slot& slot = m_Slots[i];
        if (!slot.pObject)
            return nullptr;
        if (slot.key == key)
            return slot.pObject;
    }
}

void qvQSAObjectIndex::insert(const char* oid, qvObject* pObject)
{
    long long key = 0;
    if (!plainInteger(oid, key))
    {
        m_Texts.emplace(oid, pObject);
        return;
    }
    insert(key, pObject);
}

void qvQSAObjectIndex::insert(long long key, qvObject* pObject)
{
    // Grows before the entry that would fill more than half the slots. The first insert makes 1021
    // slots; 510 entries fit in them, and the 511th grows the table.
    if ((m_nUsed + 1) * 2 > m_Slots.size())
        grow();
    for (std::size_t i = slotOf(key);; i = next(i))
    {
        Slot& slot = m_Slots[i];
        if (!slot.pObject)
        {
            slot.key = key;
            slot.pObject = pObject;
            ++m_nUsed;
            return;
        }
        // A key already present keeps its first object.
        if (slot.key == key)
            return;
    }
}

void qvQSAObjectIndex::grow()
{
    // Files number their objects mostly in runs: the remainder by a prime
    // keeps a run in neighbouring slots, so that reading a section walks
    // the table in order rather than missing the cache at every object.
    // Primes near the powers of two, below 2^32.
    static const std::size_t kSizes[] = {1021u, 2039u, 4093u, 8191u, 16381u, 32749u, 65521u, 131071u,
                                         262139u, 524287u, 1048573u, 2097143u, 4194301u, 8388593u,
                                         16777213u, 33554393u, 67108859u, 134217689u, 268435399u,
                                         536870909u, 1073741789u, 2147483647u};
    // The first prime above the current size, so 0 slots become 1021 and 1021 become 2039.
    // Doubling serves only past the last prime.
    std::size_t size = m_Slots.size() * 2;
    for (std::size_t candidate : kSizes)
    {
        if (candidate > m_Slots.size())
        {
            size = candidate;
            break;
        }
    }
    std::vector<Slot> old(size, Slot{0, nullptr});
    old.swap(m_Slots);
    // ceil(2^64 / size) for these sizes, none a power of two. slotOf multiplies by it to get the
    // folded key modulo the size: for example, key 1022 in 1021 slots lands in slot 1.
    m_nInverse = UINT64_MAX / size + 1;
    for (const Slot& slot : old)
    {
        if (!slot.pObject)
            continue;
        std::size_t i = slotOf(slot.key);
        while (m_Slots[i].pObject)
            i = next(i);
        m_Slots[i] = slot;
    }
}

void qvQSAObjectIndex::clear()
{
    // Swapping with empty containers gives their memory back, which clear() on them would keep.
    std::vector<Slot>().swap(m_Slots);
    m_nUsed = 0;
    std::unordered_map<std::string, qvObject*>().swap(m_Texts);
}
