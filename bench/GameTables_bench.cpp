// The content tables' random picks: 10,000 rotodisc_get_random_unlocked with all 47 types unlocked
// (the "everything" spawner makes one per disc) and 10,000 character_get_random_unlocked with all
// 46 characters unlocked, each beside 10,000 bare irandom calls through the same call path, with the
// mean number of irandom draws per pick (expected n / (n − 1): a draw that repeats the previous
// pick is drawn again). The game is the generated bundle started in this process, headless on
// EGL's surfaceless platform and on the test clock. Prints ns per call and the ratios (aim: a pick
// under 50 irandom calls).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchGame.h"
#include "Code/Code_Function.h"
#include "Game.h"

namespace
{
constexpr int kTablesPicks = 10000;

class TablesGame : public BenchGame
{
  public:
    TablesGame() : BenchGame(5) {}
    bool Ready() const { return Started(); }
    qfl::EventFrame& Frame() { return *m_frame; }
};

TablesGame* g_tables = nullptr;

// irandom, counted: its table entry is swapped for this shim while a pick benchmark runs.
BuiltinFunction g_tablesIrandom = nullptr;
long g_tablesDraws = 0;
void TablesCountedIrandom(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    ++g_tablesDraws;
    g_tablesIrandom(result, self, other, argc, args);
}

// A save with every entry of both tables unlocked and nothing excluded.
void TablesUnlockAll()
{
    auto& f = g_tables->Frame();
    QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
    const std::pair<const qfl::MemberName*, int> lists[] = {{&game::var::unlockedCharacters, 44},
                                                            {&game::var::unlockedRotodiscs, 47}};
    for (const auto& [field, n] : lists)
    {
        const RValue list = f.Call(game::fn::array_create, qfl::Real(n));
        for (int i = 0; i < n; ++i)
            f.Call(game::fn::array_set, list, qfl::Real(i), qfl::Real(i));
        qfl::Set(save, *field, list);
    }
    for (const qfl::MemberName* field : {&game::var::excludedCharacters, &game::var::excludedPremiumCharacters,
                                         &game::var::excludedRotodiscs, &game::var::excludedPremiumRotodiscs})
        qfl::Set(save, *field, g_tables->Frame().Call(game::fn::array_create, qfl::Real(0)));
}

template <CompiledScriptFunction Pick> void BM_TablesPick(benchmark::State& state)
{
    if (!g_tables->Ready()) return state.SkipWithError("the game did not start");
    TablesUnlockAll();
    auto& f = g_tables->Frame();
    const char* name = nullptr;
    int32_t id = -1;
    Code_Function_Find("irandom", &id);
    Code_Function_GetEntry(id, &name, &g_tablesIrandom, nullptr);
    Code_Function_Replace(name, TablesCountedIrandom);
    g_tablesDraws = 0;
    for (auto _ : state)
        for (int i = 0; i < kTablesPicks; ++i)
            benchmark::DoNotOptimize(f.Call(Pick));
    Code_Function_Replace(name, g_tablesIrandom);
    state.counters["draws_per_pick"] =
        static_cast<double>(g_tablesDraws) / static_cast<double>(state.iterations() * kTablesPicks);
    state.SetItemsProcessed(state.iterations() * kTablesPicks);
}
void BM_RotodiscPick(benchmark::State& state)
{
    BM_TablesPick<game::qfl_Script_rotodisc_get_random_unlocked>(state);
}
void BM_CharacterPick(benchmark::State& state)
{
    BM_TablesPick<game::qfl_Script_character_get_random_unlocked>(state);
}
BENCHMARK(BM_RotodiscPick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CharacterPick)->Unit(benchmark::kMicrosecond);

// The bare draw, called from compiled code as the picks call it.
void BM_Irandom(benchmark::State& state)
{
    if (!g_tables->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_tables->Frame();
    const RValue last = qfl::Real(46);
    for (auto _ : state)
        for (int i = 0; i < kTablesPicks; ++i)
            benchmark::DoNotOptimize(f.Call(game::fn::irandom, last));
    state.SetItemsProcessed(state.iterations() * kTablesPicks);
}
BENCHMARK(BM_Irandom)->Unit(benchmark::kMicrosecond);

double g_rotodiscDraws = 0, g_characterDraws = 0;
class TablesReporter : public ItemsPerSecondReporter
{
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            auto draws = run.counters.find("draws_per_pick");
            if (draws == run.counters.end()) continue;
            if (run.benchmark_name() == "BM_RotodiscPick") g_rotodiscDraws = draws->second;
            if (run.benchmark_name() == "BM_CharacterPick") g_characterDraws = draws->second;
        }
        ItemsPerSecondReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv)
{
    TablesReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_tables); status != 0) return status;
    const double irandom = reporter.NsPerItem("BM_Irandom");
    std::printf("\nRandom picks with everything unlocked, against a bare irandom (aim: ratio under 50):\n");
    const struct
    {
        const char* name;
        const char* what;
        double n, draws;
    } picks[] = {{"BM_RotodiscPick", "rotodisc_get_random_unlocked (47 types)", 47, g_rotodiscDraws},
                 {"BM_CharacterPick", "character_get_random_unlocked (46 characters)", 46, g_characterDraws}};
    for (const auto& pick : picks)
    {
        const double ns = reporter.NsPerItem(pick.name);
        std::printf("  %s: %.1f ns, irandom %.1f ns, ratio %.1f; draws per pick %.4f (expected %.4f)\n", pick.what,
                    ns, irandom, irandom > 0 ? ns / irandom : 0, pick.draws, pick.n / (pick.n - 1));
    }
    return 0;
}
