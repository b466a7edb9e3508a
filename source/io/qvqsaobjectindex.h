#ifndef QVQSAOBJECTINDEX_H
#define QVQSAOBJECTINDEX_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class qvObject;

// The objects of one ASCII scene read by the "OID" text that named them.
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
    // Forgets every entry; the table keeps its size for the next read.
    void clear();

private:
    struct Slot
    {
        long long key;
        qvObject* pObject; // null marks a free slot
    };
    static bool plainInteger(const char* text, long long& key);
    std::size_t slotOf(long long key) const;
    std::size_t next(std::size_t i) const { return i + 1 == m_Slots.size() ? 0 : i + 1; }
    void grow();

    std::vector<Slot> m_Slots;
    std::size_t m_nUsed = 0;
    std::unordered_map<std::string, qvObject*> m_Texts;
};

#endif
