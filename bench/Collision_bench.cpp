// Collision costs. The collision phase (HandleCollision) with 1,000 and 10,000 moving instances of
// an object with a collision event against itself, on the tree path and on the linear path (the
// object pair walk that rollback play uses), with the memory manager's allocation count per phase
// in steady state. Then the tree alone beside Box2D's dynamic tree on the same boxes: each frame
// every box moves a little and is then used as a rectangle query. Prints µs per phase, the
// tree/linear ratio, both tree times and their ratio.
#include <benchmark/benchmark.h>

#include <box2d/b2_dynamic_tree.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "Collision/Collision_Events.h"
#include "Collision/Collision_Tree.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"
#include "multiplayer/Rollback_State.h"

namespace
{
// Times the engine's collision phase over a scene of randomly scattered instances, then replays
// precomputed box movements through the engine's tree and through Box2D's. The phase benchmark
// builds its objects once, fills a fresh scene per run and picks the path by choosing the managed
// or the plain object. Both tree benchmarks read the same shared boxes, so their times differ only
// by the tree used. Averages that the reporter does not carry go into globals, which main prints
// after the runs.
struct CollisionBenchObjects
{
    int32_t plain, managed;
};

// Two objects with a collision event against themselves (no code: the phase's cost is the search
// and the pair handling) and a 16 x 16 sprite.
CollisionBenchObjects SetUpCollisionBench()
{
    // The static initialiser runs on the first benchmark call only. Later calls get the same two
    // object indices, so the tables are not filled twice.
    static CollisionBenchObjects objects = []
    {
        Quillfire_MarkMainThread();
        Object_Init();
        CollisionBenchObjects o;
        o.plain = Object_AddInternalObject();
        o.managed = Object_AddInternalObject();
        Object_LinkAll();
        for (int32_t index : {o.plain, o.managed})
        {
            CObject* object = Object_Get(index);
            object->m_events.Insert(Event_Key(EVENT_COLLISION, index), new CEvent{nullptr, index});
            // Index 0 relies on the sprite added below being the first in the sprite table.
            object->m_spriteIndex = 0;
        }
        Object_Get(o.managed)->m_flags |= OBJECT_MANAGED;
        g_ObjectAnyManaged = true;
        CreateColPairs();
        CSprite s;
        s.width = s.height = 16;
        // The box edges are inclusive pixels: 0 to 15 covers the 16 pixel width.
        s.bboxRight = s.bboxBottom = 15;
        s.frameCount = 1;
        Sprite_Add(s);
        InstanceIdMap_Init();
        // Static because Run_Room keeps pointing at it after this initialiser returns.
        static CRoom room;
        Run_Room = &room;
        g_Running = true;
        return o;
    }();
    return objects;
}

struct CollisionBenchScene
{
    std::vector<Instance*> instances;
    // The fixed seed gives each scene of the same size the same start positions and moves, so the
    // tree and linear runs work on equal layouts.
    std::mt19937 rng{17};
    float side = 0;

    CollisionBenchScene(int32_t object, int32_t n)
    {
        // The area grows with n, so density stays the same: 2304 square units per instance, a side
        // of about 1518 for 1,000 and 4800 for 10,000. Two 16-unit boxes overlap when their
        // corners are under 16 apart on both axes, a 32 x 32 window, so an instance meets about
        // 0.44 others at either size.
        side = std::sqrt(static_cast<float>(n)) * 48;
        std::uniform_real_distribution<float> pos(0, side);
        for (int32_t i = 0; i < n; ++i)
        {
            auto* instance = new Instance(100001 + i, object, true, pos(rng), pos(rng));
            Run_Room->AddInstance(instance);
            Instance_UpdateBBoxNow(instance);
            instances.push_back(instance);
        }
    }
    // The vector holds plain pointers and deletes nothing; the instances are released here through
    // the engine's list. Resetting the id map and the tree lets the next scene start again from id
    // 100001 with no entries left behind.
    ~CollisionBenchScene()
    {
        Instances_FreeAll();
        InstanceIdMap_Init();
        CollisionTree_Reset();
    }
    // Steps each instance by up to 2 units per axis and wraps it at the edges, which keeps the
    // density steady however long the run. Adding side before fmod keeps the operand positive: at
    // x = 1 with a step of -2 and side 4800, the result is 4799 instead of -1.
    void Move()
    {
        std::uniform_real_distribution<float> step(-2, 2);
        for (Instance* i : instances)
        {
            i->xprevious = i->x;
            i->yprevious = i->y;
            i->SetPosition(std::fmod(i->x + step(rng) + side, side), std::fmod(i->y + step(rng) + side, side));
        }
    }
};

// First index: 0 for 1,000 instances, 1 for 10,000. Second index: 0 for the tree path, 1 for the
// linear path. A repeated run overwrites its slot.
double g_allocationsPerPhase[2][2];
double g_pairsPerPhase[2][2];

void BM_CollisionPhase(benchmark::State& state)
{
    const CollisionBenchObjects objects = SetUpCollisionBench();
    const int32_t n = static_cast<int32_t>(state.range(0));
    const bool linear = state.range(1) != 0;
    if (linear)
    {
        // Rollback mode is switched on before the scene exists and off after the inner block has
        // destroyed it, so all instances live under one mode.
        Rollback_SetGameOn(true);
        Run_EnableRollbackCollisions();
    }
    {
        CollisionBenchScene scene(linear ? objects.managed : objects.plain, n);
        // Untimed phases first, so that storage growing during the first few does not count as
        // steady-state allocation.
        for (int32_t warm = 0; warm < 3; ++warm)
        {
            scene.Move();
            HandleCollision();
        }
        int64_t allocations = 0, phases = 0, pairs = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            scene.Move();
            // Read after Move, so only what HandleCollision allocates is counted.
            const int64_t before = MemoryManager::AllocationCount();
            state.ResumeTiming();
            HandleCollision();
            state.PauseTiming();
            allocations += MemoryManager::AllocationCount() - before;
            pairs += Collision_PairCount();
            ++phases;
            state.ResumeTiming();
        }
        const int slot = n >= 10000 ? 1 : 0;
        g_allocationsPerPhase[slot][linear ? 1 : 0] = static_cast<double>(allocations) / static_cast<double>(phases);
        g_pairsPerPhase[slot][linear ? 1 : 0] = static_cast<double>(pairs) / static_cast<double>(phases);
        state.SetItemsProcessed(state.iterations());
    }
    if (linear)
    {
        Rollback_SetGameOn(false);
        Run_DisableRollbackCollisions();
    }
}
// These argument names become part of the run names, such as BM_CollisionPhase/n:1000/linear:0,
// which main looks up as text. Change both together.
BENCHMARK(BM_CollisionPhase)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"n", "linear"})
    ->Unit(benchmark::kMicrosecond);

// The same boxes, moves and queries for both trees.
struct TreeBenchBoxes
{
    std::vector<CollisionRect> boxes;
    std::vector<std::vector<CollisionRect>> frames;

    explicit TreeBenchBoxes(int32_t n)
    {
        std::mt19937 rng(5);
        const float side = std::sqrt(static_cast<float>(n)) * 48;
        std::uniform_real_distribution<float> pos(0, side), step(-2, 2);
        for (int32_t i = 0; i < n; ++i)
        {
            const float x = pos(rng), y = pos(rng);
            boxes.push_back({x, y, x + 16, y + 16});
        }
        std::vector<CollisionRect> current = boxes;
        // Steps accumulate in current, while boxes keeps the start positions. When a run cycles
        // from the last frame back to the first, a box jumps by 15 steps at once, up to 30 units
        // per axis.
        for (int32_t f = 0; f < 16; ++f)
        {
            for (CollisionRect& r : current)
            {
                const float dx = step(rng), dy = step(rng);
                r = {r.minX + dx, r.minY + dy, r.maxX + dx, r.maxY + dy};
            }
            frames.push_back(current);
        }
    }
};

// Both sets are built on the first call, which the benchmarks make before their timed loops.
const TreeBenchBoxes& TreeBoxes(int32_t n)
{
    static TreeBenchBoxes small(1000), large(10000);
    return n >= 10000 ? large : small;
}

// Gives each box a distinct address to serve as its tree entry. No Instance lives there, so the
// pointer may be compared but not dereferenced, and i must stay below 10000.
Instance* TreeBenchEntry(size_t i)
{
    static std::vector<unsigned char> storage(16 * 10000);
    return reinterpret_cast<Instance*>(storage.data() + 16 * i);
}

int64_t g_treeHits = 0, g_peerHits = 0;

void BM_TreeMovesAndQueries(benchmark::State& state)
{
    const TreeBenchBoxes& data = TreeBoxes(static_cast<int32_t>(state.range(0)));
    CollisionTree tree;
    // Holds the rectangle each entry is currently stored under, because removal is given that old
    // rectangle. It must be updated with every insert.
    std::vector<CollisionRect> at = data.boxes;
    for (size_t i = 0; i < at.size(); ++i)
        CollisionTree_Insert(&tree, at[i], TreeBenchEntry(i));
    size_t frame = 0;
    int64_t hits = 0;
    for (auto _ : state)
    {
        const std::vector<CollisionRect>& next = data.frames[frame++ % data.frames.size()];
        for (size_t i = 0; i < next.size(); ++i)
        {
            CollisionTree_RemoveRect(&tree, at[i], TreeBenchEntry(i));
            CollisionTree_Insert(&tree, next[i], TreeBenchEntry(i));
            at[i] = next[i];
        }
        // Queries start only after all boxes have moved, so each one sees the completed frame.
        for (const CollisionRect& q : next)
        {
            int32_t counter = 0;
            RTree_Search(&tree, tree.root, q, &counter, nullptr, nullptr);
            hits += counter;
        }
    }
    g_treeHits = hits / static_cast<int64_t>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
// The 10,000 run comes last, so g_treeHits ends with its count, which main prints as the figure
// for 10,000. The peer registration below depends on the same order.
BENCHMARK(BM_TreeMovesAndQueries)->Arg(1000)->Arg(10000)->ArgName("n")->Unit(benchmark::kMicrosecond);

struct PeerQueryCounter
{
    int32_t hits = 0;
    // Returning true lets Box2D continue the query; false would end it at the first hit.
    bool QueryCallback(int32_t) { return ++hits, true; }
};

b2AABB PeerBox(const CollisionRect& r)
{
    b2AABB box;
    box.lowerBound.Set(r.minX, r.minY);
    box.upperBound.Set(r.maxX, r.maxY);
    return box;
}

void BM_PeerMovesAndQueries(benchmark::State& state)
{
    const TreeBenchBoxes& data = TreeBoxes(static_cast<int32_t>(state.range(0)));
    b2DynamicTree tree;
    std::vector<int32_t> proxies;
    std::vector<CollisionRect> at = data.boxes;
    for (size_t i = 0; i < at.size(); ++i)
        proxies.push_back(tree.CreateProxy(PeerBox(at[i]), TreeBenchEntry(i)));
    size_t frame = 0;
    int64_t hits = 0;
    for (auto _ : state)
    {
        const std::vector<CollisionRect>& next = data.frames[frame++ % data.frames.size()];
        for (size_t i = 0; i < next.size(); ++i)
        {
            // Box2D uses the displacement to stretch the stored box along the motion, so small
            // later moves can often skip reinsertion.
            const b2Vec2 displacement(next[i].minX - at[i].minX, next[i].minY - at[i].minY);
            tree.MoveProxy(proxies[i], PeerBox(next[i]), displacement);
            at[i] = next[i];
        }
        for (const CollisionRect& q : next)
        {
            PeerQueryCounter counter;
            tree.Query(&counter, PeerBox(q));
            hits += counter.hits;
        }
    }
    g_peerHits = hits / static_cast<int64_t>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerMovesAndQueries)->Arg(1000)->Arg(10000)->ArgName("n")->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;

    std::printf("\nCollision phase, µs per phase (aim: the tree path at least 10x faster than linear at 10,000; "
                "no allocation per phase in steady state):\n");
    for (int32_t n : {1000, 10000})
    {
        const int slot = n >= 10000 ? 1 : 0;
        const double tree = reporter.NsPerItem("BM_CollisionPhase/n:" + std::to_string(n) + "/linear:0") / 1000;
        const double linear = reporter.NsPerItem("BM_CollisionPhase/n:" + std::to_string(n) + "/linear:1") / 1000;
        // A missing tree time of zero prints a ratio of 0 instead of dividing by it. Here a higher
        // ratio is better, whereas the table below divides tree by peer, so lower is better.
        std::printf("  %5d instances: tree %.1f µs, linear %.1f µs, linear/tree %.1fx; pairs collected per tree phase "
                    "%.0f; allocations per phase tree %.2f, linear %.2f\n",
                    n, tree, linear, tree > 0 ? linear / tree : 0, g_pairsPerPhase[slot][0],
                    g_allocationsPerPhase[slot][0], g_allocationsPerPhase[slot][1]);
    }
    std::printf("\nTree moves + rectangle queries per frame against b2DynamicTree, µs (aim: at most 3x):\n");
    for (int32_t n : {1000, 10000})
    {
        const double tree = reporter.NsPerItem("BM_TreeMovesAndQueries/n:" + std::to_string(n)) / 1000;
        const double peer = reporter.NsPerItem("BM_PeerMovesAndQueries/n:" + std::to_string(n)) / 1000;
        std::printf("  %5d boxes: tree %.1f µs, b2DynamicTree %.1f µs, ratio %.2f\n", n, tree, peer,
                    peer > 0 ? tree / peer : 0);
    }
    std::printf("  (hits per frame at 10,000: tree %lld, peer %lld; the peer's fattened boxes may count more)\n",
                static_cast<long long>(g_treeHits), static_cast<long long>(g_peerHits));
    return 0;
}
