// Event maps built on other threads while the main thread runs the map built-ins: every helper
// works under "DsMutex", so the tables and the maps stay consistent (and ThreadSanitizer quiet).
#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "ObjectCleanup.h"
#include "ScriptTest.h"

#include <atomic>
#include <thread>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Data_Structures.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

// Runs two worker threads that each build event maps through two sets of helpers, while the main
// thread creates, fills, reads and destroys its own maps with the script built-ins. Mismatches
// seen during the run go into one atomic flag. Once the workers are joined, the ids they stored
// are looked up again and the size of each map is checked before the tables are emptied.
TEST(DataStructuresThreads, EventMapsBuiltBesideTheMapBuiltins)
{
    Code_Function_Free();
    InitDSFunctions();
    constexpr int kMaps = 200;
    std::atomic<bool> failed{false};
    std::vector<int32_t> built[2];
    std::vector<std::thread> workers;
    // Each worker appends only to built[t], so the vectors need no lock; t is captured by value
    // because the loop goes on changing it.
    for (int t = 0; t < 2; ++t)
        workers.emplace_back([t, &built, &failed] {
            for (int i = 0; i < kMaps; ++i)
            {
                const int32_t triples = DsMap_CreateFromTriples(2, "id", static_cast<double>(i),
                                                                static_cast<const char*>(nullptr), "status", 0.0, "ok");
                if (DsMap_AddRealChecked(triples, "thread", t) != 1) failed = true;
                const int32_t ext = Ext_DsMapCreate();
                Ext_DsMapAddInt(ext, "id", i);
                Ext_DsMapAddReal(ext, "value", 0.5);
                Ext_DsMapAddString(ext, "text", "event");
                const RValue value = RValue::MakeReal(t);
                Ext_DsMapAddValue(ext, "thread", &value);
                if (!DsMap_AddString(ext, "extra", "x")) failed = true;
                built[t].push_back(triples);
                built[t].push_back(ext);
            }
        });
    for (int i = 0; i < kMaps; ++i)
    {
        RValue map = Call("ds_map_create");
        RValue key;
        RValue_SetString(&key, "k");
        Call("ds_map_add", {map, key, RValue::MakeReal(i)});
        if (Call("ds_map_find_value", {map, key}).val != i) failed = true;
        Call("ds_map_destroy", {map});
    }
    // The joins must come before built is read, as nothing else orders the workers' push_backs
    // with this thread.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_FALSE(failed);
    for (const std::vector<int32_t>& maps : built)
        for (size_t i = 0; i < maps.size(); ++i)
        {
            // Held across both the lookup and Size(), since the pointer comes from the shared
            // table.
            DsMutexScope lock;
            const CDsMap* map = DS_GetMap(maps[i]);
            ASSERT_NE(map, nullptr);
            // Ids were pushed in pairs: even positions hold the triples map (id, status, thread:
            // 3), odd ones the other map (id, value, text, thread, extra: 5).
            EXPECT_EQ(map->Size(), i % 2 == 0 ? 3 : 5);
        }
    DS_DestroyAll();
    Code_Function_Free();
}
