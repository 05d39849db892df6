// The game's pools: Spawn from object pools of 50 and 1,000 title rotodiscs whose only free
// instance is the last (handed out, then parked again), beside a C++ loop that scans the same
// instances' deactivated flags and makes the same activation, Start and deactivation calls; and
// 1,000 StructPool.Get plus a Reset per round, beside a std::vector of the same structs read by an
// index that is then rewound. The game is the generated bundle started in this process, headless
// on EGL's surfaceless platform and on the test clock. Prints ns per call and the ratios (aim: at
// most 3).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "Game.h"
#include "Instance/Instance.h"

namespace
{
constexpr int kStructs = 1000;

// The game, started through the game view's ticks.
class PoolGame : public BenchGame
{
  public:
    PoolGame() : BenchGame(5) {}

    bool Ready() const { return Started(); }
    qfl::EventFrame& Frame() { return *m_frame; }
    RValue Keep(const RValue& value)
    {
        RValue copy = value;
        if (QFLObject* object = RValue_ToObject(&copy)) BenchGame::Keep(object);
        return value;
    }

    // A pool of `size` title rotodiscs, all handed out but the last; its instances in *instances.
    RValue PoolWithTheLastFree(int size, std::vector<Instance*>* instances)
    {
        const RValue pool =
            Keep(m_frame->New(game::cls::ObjectPool, game::obj::o_TitleRoto.Ref(), qfl::Real(size)));
        RValue last;
        for (int i = 0; i < size; ++i)
        {
            last = m_frame->CallMember(pool, game::var::Spawn);
            instances->push_back(static_cast<Instance*>(qfl::ToObject(last)));
        }
        m_frame->Call(game::fn::instance_deactivate_object, last);
        return pool;
    }
};

PoolGame* g_game = nullptr;

// Spawn from the pool, then park the instance again.
void BM_Spawn(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    std::vector<Instance*> instances;
    const RValue pool = g_game->PoolWithTheLastFree(static_cast<int>(state.range(0)), &instances);
    auto& f = g_game->Frame();
    for (auto _ : state)
    {
        const RValue got = f.CallMember(pool, game::var::Spawn);
        f.Call(game::fn::instance_deactivate_object, got);
    }
    const RValue size = qfl::Get(pool, game::var::mPoolSize);
    if (RValue_ToInt32(&size) != state.range(0))
        state.SkipWithError("the pool grew: an instance was not free");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Spawn)->Arg(50)->Arg(1000)->Unit(benchmark::kNanosecond);

// The same scan in C++ over the instances' deactivated flags, with the same three calls.
void BM_SpawnLoop(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    std::vector<Instance*> instances;
    g_game->PoolWithTheLastFree(static_cast<int>(state.range(0)), &instances);
    auto& f = g_game->Frame();
    for (auto _ : state)
    {
        Instance* found = nullptr;
        for (Instance* instance : instances)
            if ((instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0)
            {
                found = instance;
                break;
            }
        const RValue id = qfl::Real(found != nullptr ? found->m_id : -4);
        f.Call(game::fn::instance_activate_object, id);
        f.CallMember(found, game::var::Start);
        f.Call(game::fn::instance_deactivate_object, id);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpawnLoop)->Arg(50)->Arg(1000)->Unit(benchmark::kNanosecond);

// 1,000 Get and a Reset per round.
void BM_StructPoolGet(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_game->Frame();
    const RValue type = qfl::Real(game::IdOf(game::code::qfl_Script_Message));
    const RValue pool = g_game->Keep(f.Call(game::qfl_Script_make_struct_pool, type, qfl::Real(kStructs)));
    for (auto _ : state)
    {
        for (int i = 0; i < kStructs; ++i)
            benchmark::DoNotOptimize(f.CallMember(pool, game::var::Get));
        f.CallMember(pool, game::var::Reset);
    }
    const RValue size = qfl::Get(pool, game::var::size);
    if (RValue_ToInt32(&size) != kStructs) state.SkipWithError("the pool grew");
    state.SetItemsProcessed(state.iterations() * kStructs);
}
BENCHMARK(BM_StructPoolGet)->Unit(benchmark::kNanosecond);

// The same structs in a std::vector, read by an index that is rewound after each round.
void BM_StructVector(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_game->Frame();
    std::vector<RValue> structs;
    for (int i = 0; i < kStructs; ++i)
        structs.push_back(g_game->Keep(f.New(game::cls::Message)));
    size_t index = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kStructs; ++i)
        {
            RValue got = structs[index++];
            benchmark::DoNotOptimize(got);
        }
        index = 0;
    }
    state.SetItemsProcessed(state.iterations() * kStructs);
}
BENCHMARK(BM_StructVector)->Unit(benchmark::kNanosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_game); status != 0) return status;
    std::printf("\nObject pools whose only free instance is last, against a C++ scan of the same flags (aim: "
                "ratio at most 3):\n");
    for (const char* size : {"50", "1000"})
    {
        const double spawn = reporter.NsPerItem(std::string("BM_Spawn/") + size);
        const double loop = reporter.NsPerItem(std::string("BM_SpawnLoop/") + size);
        std::printf("  pool of %s: Spawn %.1f ns, loop %.1f ns, ratio %.2f\n", size, spawn, loop,
                    loop > 0 ? spawn / loop : 0);
    }
    const double get = reporter.NsPerItem("BM_StructPoolGet");
    const double vec = reporter.NsPerItem("BM_StructVector");
    std::printf("StructPool.Get (1,000 and a Reset per frame) %.1f ns, std::vector %.1f ns, ratio %.2f\n",
                get, vec, vec > 0 ? get / vec : 0);
    return 0;
}
