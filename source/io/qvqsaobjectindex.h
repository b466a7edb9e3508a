#ifndef QVQSAOBJECTINDEX_H
#define QVQSAOBJECTINDEX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class qvObject;

// The objects of one scene file read by the identifiers that named them:
// the "OID" texts of an ASCII scene, the 64-bit identifiers of a binary one.
// Texts that are plain decimal integers (no sign but '-', no leading zero)
// are keyed by their value in an open table, which costs neither an
// allocation nor a string hash; every other text by the text itself. Two
// texts find the same object exactly when they are equal. The index holds
// plain pointers and no references.
class qvQSAObjectIndex
{
public:
    // Null when no object has that text.
    qvObject* find(const char* oid) const;
    // Keeps the first object of a text, as a map's emplace does.
    void insert(const char* oid, qvObject* pObject);
    // The same by an integer identifier.
    qvObject* find(long long key) const;
    void insert(long long key, qvObject* pObject);
    // Forgets every entry and gives its memory back: an index lives as long
    // as its loader, which is idle between reads.
    void clear();

private:
    struct Slot
    {
        long long key;
        qvObject* pObject; // null marks a free slot
    };
    static bool plainInteger(const char* text, long long& key);
    std::size_t slotOf(long long key) const
    {
        // The remainder of the key folded to 32 bits (runs of keys stay
        // runs) by the table's size, through a multiplication by the
        // size's inverse rather than a division: a load looks up several
        // identifiers per object.
        const uint64_t bits = static_cast<uint64_t>(key);
        const uint32_t folded = static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32);
        const uint64_t fraction = m_nInverse * folded;
        return static_cast<std::size_t>((static_cast<unsigned __int128>(fraction) * m_Slots.size()) >> 64);
    }
    std::size_t next(std::size_t i) const { return i + 1 == m_Slots.size() ? 0 : i + 1; }
    void grow();

    std::vector<Slot> m_Slots;
    // 2^64 / the number of slots, rounded up.
    uint64_t m_nInverse = 0;
    std::size_t m_nUsed = 0;
    std::unordered_map<std::string, qvObject*> m_Texts;
};

#endif
