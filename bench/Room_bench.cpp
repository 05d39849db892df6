// Room id maps and element churn. RoomIdMap insert, lookup and remove of 1,000 and 100,000 keys
// beside std::unordered_map<int32_t, void*> with the same keys; and creating and freeing 10,000
// sprite elements per round through the layer pools beside new/delete of the same records, with the
// memory manager's allocations per round once the pools are warm. Prints ns per operation and the
// ratios (aim: lookups at most 1.0x the standard map, churn without allocations).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchRatio.h"
#include "Platform/MemoryManager.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Room/Room_IdMap.h"

namespace
{
// Element ids as a room hands them out: ascending, with gaps where elements were freed.
const std::vector<int32_t>& Keys(int64_t n)
{
    // The cache keeps one key vector per size, so a benchmark that is called again, or its peer on
    // the other map, gets the same keys in the same order. The reference returned stays valid when
    // another size is added, because unordered_map never moves its elements on a rehash.
    static std::unordered_map<int64_t, std::vector<int32_t>> cache;
    std::vector<int32_t>& keys = cache[n];
    if (keys.empty())
    {
        // The fixed seed makes the key set repeat from run to run, so times can be compared.
        std::mt19937 random(15);
        int32_t id = 0;
        for (int64_t i = 0; i < n; ++i)
        {
            // Each step adds 1, 2 or 3, so ids are positive and never repeat. With 100,000 keys
            // the last id is at most 300,000, well inside int32_t.
            id += 1 + static_cast<int32_t>(random() % 3);
            keys.push_back(id);
        }
        // Without the shuffle the maps would be filled, searched and emptied in ascending order,
        // which is kinder to caches than mixed use.
        std::shuffle(keys.begin(), keys.end(), random);
    }
    return keys;
}

void* Value(int32_t key)
{
    // The pointer is only a number made from the key and is never dereferenced: key 5 becomes
    // address 40. Widening before the multiplication keeps it in pointer width. Since keys start
    // at 1 or more, no stored value is null, and null can stand for a miss.
    return reinterpret_cast<void*>(static_cast<intptr_t>(key) * 8);
}

// The primary template has no body, so a third map type needs its own specialisation before the
// benchmarks below will link.
template <typename Map> void Fill(Map& map, const std::vector<int32_t>& keys);
template <> void Fill(RoomIdMap& map, const std::vector<int32_t>& keys)
{
    for (int32_t k : keys)
        map.Insert(k, Value(k));
}
template <> void Fill(std::unordered_map<int32_t, void*>& map, const std::vector<int32_t>& keys)
{
    for (int32_t k : keys)
        map[k] = Value(k);
}

void* Lookup(const RoomIdMap& map, int32_t key)
{
    return map.Find(key);
}
void* Lookup(const std::unordered_map<int32_t, void*>& map, int32_t key)
{
    auto it = map.find(key);
    return it != map.end() ? it->second : nullptr;
}

template <typename Map> void BM_Insert(benchmark::State& state)
{
    const std::vector<int32_t>& keys = Keys(state.range(0));
    for (auto _ : state)
    {
        // The map starts empty and dies inside the timed loop, so the figure includes its growth
        // and its destructor as well as the inserts.
        Map map;
        Fill(map, keys);
        benchmark::DoNotOptimize(&map);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename Map> void BM_Lookup(benchmark::State& state)
{
    const std::vector<int32_t>& keys = Keys(state.range(0));
    // Filled once, before timing starts. Every key looked up is present, so this measures hits and
    // no misses.
    Map map;
    Fill(map, keys);
    for (auto _ : state)
        for (int32_t k : keys)
            benchmark::DoNotOptimize(Lookup(map, k));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename Map> void BM_Remove(benchmark::State& state)
{
    const std::vector<int32_t>& keys = Keys(state.range(0));
    for (auto _ : state)
    {
        // Each round needs a full map again, and the pause keeps that refill out of the time. The
        // destructor at the end of the round is timed, but by then all keys are gone.
        state.PauseTiming();
        Map map;
        Fill(map, keys);
        state.ResumeTiming();
        for (int32_t k : keys)
        {
            // The two maps name the operation differently. The branch not taken must be discarded
            // at compile time, since it would not compile for the other type.
            if constexpr (std::is_same_v<Map, RoomIdMap>)
                map.Remove(k);
            else
                map.erase(k);
        }
        benchmark::DoNotOptimize(&map);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

using StdMap = std::unordered_map<int32_t, void*>;
// The names registered here, such as "BM_Insert<RoomIdMap>/1000", are put together again as
// strings in main. Change a name, a type alias or an argument in both places.
BENCHMARK(BM_Insert<RoomIdMap>)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Insert<StdMap>)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Lookup<RoomIdMap>)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Lookup<StdMap>)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Remove<RoomIdMap>)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Remove<StdMap>)->Arg(1000)->Arg(100000);

constexpr int kChurn = 10000;
// Stays at -1 when BM_PoolChurn does not run, for instance when a filter leaves it out, which
// tells that case from a measured 0.
double g_poolAllocationsPerRound = -1;

void BM_PoolChurn(benchmark::State& state)
{
    // The library may call this function several times with different iteration counts. The room
    // is shared by those calls, while the layer is made and destroyed in each.
    static CRoom room;
    CLayer* layer = Layer_Create(&room, 0, "churn");
    std::vector<int32_t> ids(kChurn);
    int64_t allocations = 0;
    int64_t rounds = 0;
    for (auto _ : state)
    {
        // Read before the creating loop and compared after the removing loop, so the difference
        // covers both halves of a round. The ids vector is allocated earlier and does not count.
        const int64_t before = MemoryManager::AllocationCount();
        for (int i = 0; i < kChurn; ++i)
            ids[i] = Layer_AddElement(&room, layer, Layer_NewElement(LAYER_ELEMENT_SPRITE), true);
        for (int i = 0; i < kChurn; ++i)
            Layer_RemoveElement(&room, ids[i], false, false);
        // The first round fills the pools; steady state is every round after it.
        if (rounds++ > 0) allocations += MemoryManager::AllocationCount() - before;
    }
    // The first round is left out of both the sum and the divisor: 5 rounds divide by 4. A single
    // round has no steady state and reports 0. The last call of this function decides the printed
    // value.
    g_poolAllocationsPerRound = rounds > 1 ? static_cast<double>(allocations) / static_cast<double>(rounds - 1) : 0;
    Layer_Destroy(&room, layer->id);
    state.SetItemsProcessed(state.iterations() * kChurn);
}
BENCHMARK(BM_PoolChurn);

void BM_NewDeleteChurn(benchmark::State& state)
{
    std::vector<CLayerSpriteElement*> records(kChurn);
    for (auto _ : state)
    {
        for (int i = 0; i < kChurn; ++i)
            records[i] = new CLayerSpriteElement();
        // Letting the pointers escape stops the compiler from dropping the matching new and delete
        // pairs, which it is allowed to do.
        benchmark::DoNotOptimize(records.data());
        for (int i = 0; i < kChurn; ++i)
            delete records[i];
    }
    state.SetItemsProcessed(state.iterations() * kChurn);
}
BENCHMARK(BM_NewDeleteChurn);
} // namespace

int main(int argc, char** argv)
{
    // Comes before the benchmarks, since the pool churn reads the manager's allocation count.
    MemoryManager_Init();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;

    auto ns = [&](const std::string& name) { return reporter.NsPerItem(name); };
    std::printf("\nRoomIdMap against std::unordered_map<int32_t, void*>, ns per operation (aim: lookup at "
                "most 1.0x):\n");
    for (const char* op : {"Insert", "Lookup", "Remove"})
        for (int n : {1000, 100000})
        {
            const std::string suffix = "/" + std::to_string(n);
            const double ours = ns(std::string("BM_") + op + "<RoomIdMap>" + suffix);
            const double peer = ns(std::string("BM_") + op + "<StdMap>" + suffix);
            // A ratio below 1 means RoomIdMap is faster: 3 ns against 4 ns prints 0.75. A peer
            // without a time prints 0 and avoids the division.
            std::printf("  %-6s %6d keys: %.2f ns vs %.2f ns, ratio %.2f\n", op, n, ours, peer,
                        peer > 0 ? ours / peer : 0);
        }
    const double pool = ns("BM_PoolChurn"), heap = ns("BM_NewDeleteChurn");
    std::printf("Sprite element churn: pools %.2f ns, new/delete %.2f ns per element, ratio %.2f; "
                "allocations per round in steady state: %.1f (aim: 0)\n",
                pool, heap, heap > 0 ? pool / heap : 0, g_poolAllocationsPerRound);
    return 0;
}
