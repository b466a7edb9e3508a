#include "qvcollisioncelltable.h"

size_t qvCollisionCellTable::indexOf(uint64_t key) const
{
    // Keys that differ in their lowest three bits only start side by side,
    // so that neighbouring cells share cache lines; the rest is spread by
    // Fibonacci hashing.
    const size_t mask = m_Table.size() - 1;
    return size_t(((((key >> 3) * 0x9E3779B97F4A7C15ull) >> m_nShift) << 3) | (key & 7)) & mask;
}

size_t qvCollisionCellTable::positionOf(uint64_t key) const
{
    if (m_Table.empty())
        return kNoPosition;
    const size_t mask = m_Table.size() - 1;
    for (size_t i = indexOf(key);; i = (i + 1) & mask)
    {
        if (m_Table[i].key == key)
            return i;
        if (m_Table[i].key == kEmpty)
            return kNoPosition;
    }
}

const qvCollisionCellTable::Cell* qvCollisionCellTable::find(uint64_t key) const
{
    const size_t i = positionOf(key);
    return i != kNoPosition ? &m_Table[i] : nullptr;
}

void qvCollisionCellTable::add(uint64_t key, uint32_t slot)
{
    // At most half full, so that probes stay short.
    if (2 * (m_nUsed + 1) > m_Table.size())
        grow();
    const size_t mask = m_Table.size() - 1;
    size_t i = indexOf(key);
    while (m_Table[i].key != key && m_Table[i].key != kEmpty)
        i = (i + 1) & mask;
    Cell& cell = m_Table[i];
    if (cell.key == kEmpty)
    {
        cell.key = key;
        ++m_nUsed;
    }
    if (cell.count < kLocal)
        cell.local[cell.count] = slot;
    else
    {
        if (!cell.more)
            cell.more.reset(new std::vector<uint32_t>);
        cell.more->push_back(slot);
    }
    ++cell.count;
}

void qvCollisionCellTable::remove(uint64_t key, uint32_t slot)
{
    const size_t position = positionOf(key);
    if (position == kNoPosition)
        return;
    Cell& cell = m_Table[position];
    for (uint32_t i = 0; i < cell.count; ++i)
    {
        if (cell.at(i) != slot)
            continue;
        const uint32_t last = cell.at(cell.count - 1);
        if (i < kLocal)
            cell.local[i] = last;
        else
            (*cell.more)[i - kLocal] = last;
        if (cell.count > kLocal)
            cell.more->pop_back();
        if (--cell.count == 0)
            erase(position);
        return;
    }
}

void qvCollisionCellTable::erase(size_t position)
{
    // Linear probing's deletion: the cells after it in its run move back
    // where a lookup still finds them, so no marker is left behind.
    const size_t mask = m_Table.size() - 1;
    size_t hole = position;
    for (size_t i = (hole + 1) & mask; m_Table[i].key != kEmpty; i = (i + 1) & mask)
    {
        const size_t home = indexOf(m_Table[i].key);
        // Movable when its home is not in (hole, i], cyclically.
        if (((i - home) & mask) >= ((i - hole) & mask))
        {
            m_Table[hole] = std::move(m_Table[i]);
            hole = i;
        }
    }
    m_Table[hole] = Cell();
    --m_nUsed;
}

void qvCollisionCellTable::grow()
{
    std::vector<Cell> old;
    old.swap(m_Table);
    const size_t capacity = old.empty() ? 1024 : 2 * old.size();
    m_Table.resize(capacity);
    m_nShift = 64;
    for (size_t n = capacity; n > 1; n >>= 1)
        --m_nShift;
    const size_t mask = capacity - 1;
    for (Cell& cell : old)
    {
        if (cell.key == kEmpty)
            continue;
        size_t i = indexOf(cell.key);
        while (m_Table[i].key != kEmpty)
            i = (i + 1) & mask;
        m_Table[i] = std::move(cell);
    }
}

void qvCollisionCellTable::clear()
{
    m_Table.clear();
    m_nUsed = 0;
    m_nShift = 64;
}
