#include <gtest/gtest.h>

#include "ObjectCleanup.h"
#include "ScriptTest.h"

#include <string>
#include <thread>
#include <vector>

#include "Code/Code_Value.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

// Threads that build maps and register them under "DsMutex" (as event maps are) get distinct slots,
// and a map shared under the lock loses no entry, from the first use of the lock on.
TEST(DsMutex, GuardsTheMapTableAcrossThreads)
{
    const int32_t slotsBefore = g_DsMapTable.count;
    CDsMap shared;
    std::vector<int32_t> slots[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &shared, &slots] {
            for (int i = 0; i < 50; ++i)
            {
                auto* map = new CDsMap;
                map->AddKeyValue("i", nullptr, i);
                {
                    DsMutexScope lock;
                    const int32_t slot = DS_AllocMapSlot();
                    g_DsMapTable.items[slot] = map;
                    slots[t].push_back(slot);
                    shared.AddKeyValue((std::to_string(t) + ":" + std::to_string(i)).c_str(), nullptr, i);
                }
            }
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(shared.Size(), 200);
    std::vector<bool> seen(static_cast<size_t>(g_DsMapTable.count), false);
    for (const std::vector<int32_t>& list : slots)
        for (int32_t slot : list)
        {
            ASSERT_GE(slot, slotsBefore);
            EXPECT_FALSE(seen[static_cast<size_t>(slot)]);
            seen[static_cast<size_t>(slot)] = true;
        }
    for (int32_t i = 0; i < g_DsMapTable.count; ++i)
    {
        delete g_DsMapTable.items[i];
        DsTable_Free(&g_DsMapTable, i);
    }
}
