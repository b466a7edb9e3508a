#ifndef QVCOLLISIONCELLTABLE_H
#define QVCOLLISIONCELLTABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The collision broad phase's grid: the entries (slots) of each cell by the
// cell's key, in one open-addressed table that holds only the cells with
// entries. A lookup reaches a cell's first entries in the cell itself, since
// most cells hold one or two. Keys are any values but the one all bits set;
// keys that differ in their lowest three bits only (a block of neighbouring
// cells) are kept side by side. The broad phase owns the table.
class qvCollisionCellTable
{
public:
    static constexpr uint32_t kLocal = 3;
    struct Cell
    {
        uint64_t key = kEmpty;
        uint32_t count = 0;
        uint32_t local[kLocal];
        std::unique_ptr<std::vector<uint32_t>> more; // past the first kLocal
        uint32_t at(uint32_t i) const { return i < kLocal ? local[i] : (*more)[i - kLocal]; }
    };

    // Null when no entry is in the cell.
    const Cell* find(uint64_t key) const;
    // Asks for the cell's place in the table ahead of a find.
    void prefetch(uint64_t key) const
    {
        if (!m_Table.empty())
            __builtin_prefetch(&m_Table[indexOf(key)]);
    }
    // A slot is added once per cell; removing one the cell lacks does nothing.
    void add(uint64_t key, uint32_t slot);
    void remove(uint64_t key, uint32_t slot);
    // The cells with entries.
    size_t size() const { return m_nUsed; }
    void clear();

private:
    static constexpr uint64_t kEmpty = ~uint64_t(0);
    static constexpr size_t kNoPosition = ~size_t(0);
    size_t indexOf(uint64_t key) const;
    size_t positionOf(uint64_t key) const;
    void grow();
    void erase(size_t position);

    std::vector<Cell> m_Table;
    size_t m_nUsed = 0;
    int m_nShift = 64;
};

#endif
