// The broad phase's cell table against a plain map of sets, through long
// random runs of adds and removes: cells that fill past their local room,
// empty out (and leave the table, moving the cells after them back along
// their probe runs) and come back, on keys crowded into a few home
// positions and on keys spread like the grid's.
#include "physics/qvcollisioncelltable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace
{
std::vector<uint32_t> slotsOf(const qvCollisionCellTable& table, uint64_t key)
{
    std::vector<uint32_t> slots;
    if (const qvCollisionCellTable::Cell* pCell = table.find(key))
        for (uint32_t i = 0; i < pCell->count; ++i)
            slots.push_back(pCell->at(i));
    std::sort(slots.begin(), slots.end());
    return slots;
}
}

TEST(qvCollisionCellTableTest, MatchesAMapOfSetsThroughRandomRuns)
{
    struct Case
    {
        const char* name;
        uint64_t keys; // how many distinct keys
        uint64_t stride; // between keys
        uint32_t slots; // per key at most
    };
    const Case cases[] = {
        {"few keys, crowded cells", 8, 1, 12},
        {"many keys, one or two slots each", 5000, 1, 2},
        {"grid-like keys", 3000, (uint64_t(1) << 21) + 1, 6},
        {"keys with equal low bits", 2000, uint64_t(1) << 40, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        qvCollisionCellTable table;
        std::map<uint64_t, std::vector<uint32_t>> model;
        for (int step = 0; step < 60000; ++step)
        {
            const uint64_t key = (random() % c.keys) * c.stride;
            const uint32_t slot = random() % c.slots;
            std::vector<uint32_t>& slots = model[key];
            const bool has = std::find(slots.begin(), slots.end(), slot) != slots.end();
            // Mostly adds at first, then mostly removes, so the table grows
            // and empties again.
            const bool add = !has && (random() % 100) < (step < 30000 ? 70u : 20u);
            if (add)
            {
                table.add(key, slot);
                slots.push_back(slot);
            }
            else if (has || random() % 2 == 0)
            {
                table.remove(key, slot);
                slots.erase(std::remove(slots.begin(), slots.end(), slot), slots.end());
            }
            if (slots.empty())
                model.erase(key);
            if (step % 997 == 0 || step == 59999)
            {
                size_t cells = 0;
                for (uint64_t k = 0; k < c.keys; ++k)
                {
                    auto it = model.find(k * c.stride);
                    std::vector<uint32_t> expected;
                    if (it != model.end())
                    {
                        expected = it->second;
                        std::sort(expected.begin(), expected.end());
                        ++cells;
                    }
                    ASSERT_EQ(slotsOf(table, k * c.stride), expected) << "key " << k << " at step " << step;
                    EXPECT_EQ(table.find(k * c.stride) != nullptr, it != model.end());
                }
                ASSERT_EQ(table.size(), cells) << "at step " << step;
            }
        }
        table.clear();
        EXPECT_EQ(table.size(), 0u);
        EXPECT_EQ(table.find(0), nullptr);
    }
}
