// Sprite element built-ins through the calling layer: one million layer_sprite_x / layer_sprite_get_x
// calls through KQCallBuiltin on one element (the room's one-entry element cache hits) and
// round-robin over 10,000 elements (element-id map lookups), beside two peers in the same run: the
// same built-ins with their element lookups and writes through a std::unordered_map<int32_t,
// CLayerSpriteElement*> (the same calling layer and argument reading), and the bare map lookups and
// writes. Prints ns per call, the ratios (aim: round-robin at most 1.5x the map built-ins) and the
// memory manager's allocations per call (aim: 0).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchRatio.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Layer.h"
#include "Platform/MemoryManager.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"

namespace
{
constexpr int32_t kElements = 10000;
constexpr int64_t kCalls = 1000000;

// The built-in signature has no room for user data, so the peer functions reach the map through
// this shared static. SpriteBench fills it.
std::unordered_map<int32_t, CLayerSpriteElement*>& PeerMap()
{
    static std::unordered_map<int32_t, CLayerSpriteElement*> map;
    return map;
}

// The peer built-ins: layer_sprite_x and layer_sprite_get_x with the element found in the map.
void PeerSpriteX(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // The result is set first, so a wrong argument count or an unknown id still leaves a defined
    // value: -1 here, 0 in the getter.
    result->SetReal(-1);
    if (argc != 2) return;
    // find is used rather than operator[], which would add a null entry for an unknown id.
    auto it = PeerMap().find(KQGetInt32(args, 0));
    if (it != PeerMap().end() && it->second->type == LAYER_ELEMENT_SPRITE)
        it->second->x = KQGetFloat(args, 1);
}
void PeerSpriteGetX(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(0);
    if (argc != 1) return;
    auto it = PeerMap().find(KQGetInt32(args, 0));
    if (it != PeerMap().end() && it->second->type == LAYER_ELEMENT_SPRITE) result->SetReal(it->second->x);
}

// The scene every benchmark works on: one room with one layer of 10,000 sprite elements, reachable
// through the layer functions and through the peer map alike, so both sides touch the same
// objects.
struct SpriteBench
{
    CRoom room;
    std::vector<int32_t> ids;
    std::unordered_map<int32_t, CLayerSpriteElement*>& peer = PeerMap();
    int32_t setX = -1, getX = -1, peerSetX = -1, peerGetX = -1;

    SpriteBench()
    {
        Run_SetRoom(&room);
        // The sprite functions and the two peers are registered before their indices are looked up
        // by name below.
        Layer_AddFunctionFamily(LayerFamily::Sprite);
        Code_Function_Add("bench_map_sprite_x", PeerSpriteX, 2);
        Code_Function_Add("bench_map_sprite_get_x", PeerSpriteGetX, 1);
        Code_Function_Find("layer_sprite_x", &setX);
        Code_Function_Find("layer_sprite_get_x", &getX);
        Code_Function_Find("bench_map_sprite_x", &peerSetX);
        Code_Function_Find("bench_map_sprite_get_x", &peerGetX);
        CLayer* layer = Layer_Create(&room, 0, "bench");
        for (int32_t i = 0; i < kElements; ++i)
        {
            auto* e = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
            ids.push_back(Layer_AddElement(&room, layer, e, true));
            // The map is keyed by the id the element carries once it has been added to the room;
            // `ids` keeps the returned ids in creation order for the round-robin.
            peer[e->id] = e;
        }
    }
};
// Built on the first call rather than as a global, so that main can run MemoryManager_Init before
// any element is created.
SpriteBench& Bench()
{
    static SpriteBench bench;
    return bench;
}
// Entry 0 is for one element, entry 1 for the round-robin; -1 means that case did not run.
double g_allocationsPerCall[2] = {-1, -1};

// Each call pair: set x, then read it back. `spread` 1 keeps to one element.
template <bool Peer> void BM_SpriteBuiltins(benchmark::State& state)
{
    SpriteBench& b = Bench();
    // Only the function indices differ between the two versions, so the loop, the argument set-up
    // and the calling layer cost the same for both.
    const int32_t setX = Peer ? b.peerSetX : b.setX, getX = Peer ? b.peerGetX : b.getX;
    const int32_t spread = static_cast<int32_t>(state.range(0));
    RValue args[2];
    RValue* pointers[2] = {&args[0], &args[1]};
    RValue result;
    int64_t calls = 0, allocations = 0;
    double sum = 0;
    for (auto _ : state)
    {
        // The counter is read just around the inner loop, so only allocations made during the
        // calls are counted.
        const int64_t before = MemoryManager::AllocationCount();
        for (int64_t n = 0; n < kCalls / 2; ++n)
        {
            // A spread of 1 always picks ids[0]. With 10,000, the 500,000 pairs of an iteration
            // visit each element 50 times, and no two neighbouring pairs share one.
            const int32_t id = b.ids[static_cast<size_t>(n % spread)];
            args[0].SetReal(id);
            // Runs through 0 to 1023, whole numbers that a float holds exactly, so the value
            // survives the trip through the element's x.
            args[1].SetReal(static_cast<double>(n & 1023));
            KQCallBuiltin(nullptr, nullptr, &result, 2, setX, pointers);
            KQCallBuiltin(nullptr, nullptr, &result, 1, getX, pointers);
            sum += result.val;
        }
        allocations += MemoryManager::AllocationCount() - before;
        // Each pass of the inner loop makes two calls, so kCalls / 2 passes make kCalls calls.
        calls += kCalls;
    }
    benchmark::DoNotOptimize(sum);
    // Only the library's own built-ins are recorded. If the function runs more than once for a
    // case, the last run's figure stays.
    if (!Peer)
        g_allocationsPerCall[spread == 1 ? 0 : 1] =
            static_cast<double>(allocations) / static_cast<double>(calls);
    // Items are single calls, which lets main print time per item as ns per call.
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_SpriteBuiltins<false>)->Arg(1)->Arg(kElements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteBuiltins<true>)->Arg(1)->Arg(kElements)->Unit(benchmark::kMillisecond);

void BM_UnorderedMap(benchmark::State& state)
{
    SpriteBench& b = Bench();
    const int32_t spread = static_cast<int32_t>(state.range(0));
    int64_t calls = 0;
    double sum = 0;
    for (auto _ : state)
    {
        for (int64_t n = 0; n < kCalls / 2; ++n)
        {
            const int32_t id = b.ids[static_cast<size_t>(n % spread)];
            // Hides the id from the optimiser, here and before the second find, so the two lookups
            // are less likely to be folded into one.
            benchmark::DoNotOptimize(id);
            auto it = b.peer.find(id);
            if (it != b.peer.end()) it->second->x = static_cast<float>(n & 1023);
            benchmark::DoNotOptimize(id);
            auto again = b.peer.find(id);
            if (again != b.peer.end()) sum += again->second->x;
        }
        calls += kCalls;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_UnorderedMap)->Arg(1)->Arg(kElements)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The memory manager comes first, then the scene, so that building it is not part of any timed
    // run.
    MemoryManager_Init();
    Bench();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    std::printf(
        "\nlayer_sprite_x / layer_sprite_get_x through KQCallBuiltin against the same built-ins over a "
        "std::unordered_map, and the bare map lookups and writes, ns per call (aim: round-robin at most "
        "1.5x the map built-ins, no allocation per call):\n");
    const char* labels[2] = {"one element (cache hit)", "round-robin over 10000"};
    const int32_t spreads[2] = {1, kElements};
    for (int k = 0; k < 2; ++k)
    {
        // Rebuilds the names the runs were registered under, such as BM_UnorderedMap/10000;
        // renaming a benchmark or changing its arguments means changing this too.
        const std::string arg = "/" + std::to_string(spreads[k]);
        const double ours = reporter.NsPerItem("BM_SpriteBuiltins<false>" + arg);
        const double peer = reporter.NsPerItem("BM_SpriteBuiltins<true>" + arg);
        const double bare = reporter.NsPerItem("BM_UnorderedMap" + arg);
        // A ratio prints as 0 when the side it is divided by has no time.
        std::printf("  %-26s %.2f ns vs map built-ins %.2f ns, ratio %.2f; bare map %.2f ns, ratio %.2f; "
                    "allocations per call %.4f\n",
                    labels[k], ours, peer, peer > 0 ? ours / peer : 0, bare, bare > 0 ? ours / bare : 0,
                    g_allocationsPerCall[k]);
    }
    // The room lives inside the static scene, which is destroyed after main returns, so it stops
    // being the current room first.
    Run_SetRoom(nullptr);
    return 0;
}
