// The gachapon machine and the locked-item pickers on llvmpipe: one machine Draw (50 capsules)
// beside the same built-in calls, recorded from one Draw, issued from C++ in the same run (aim: at
// most 1.3); the construction over 1,000 seeds (median and p99 of the capsule re-draws and of the
// time); and the character picker on a new save and with one character left beside the same unlock
// tests and pick written in C++ over the save list (aim: at most 4). The game is the generated
// bundle started in this process, headless on EGL's surfaceless platform and on the test clock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchBuiltinRecording.h"
#include "BenchGame.h"
#include "Code/Code_Function.h"
#include "Game.h"

namespace
{
using GachaGame = BenchDrawGame;
GachaGame* g_gacha = nullptr;

using GachaCall = BenchBuiltinCall;
using GachaRecording = BenchBuiltinRecording;

const std::vector<const char*> kGachaDrawBuiltins = {
    "draw_sprite_ext",    "draw_surface_ext",     "shader_set",       "shader_reset",       "shader_get_uniform",
    "shader_set_uniform_f", "surface_set_target", "surface_reset_target", "draw_clear_alpha", "surface_exists"};

RValue g_gachaMachine;

void BM_GachaponDraw(benchmark::State& state)
{
    if (!g_gacha->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_gacha->Frame();
    for (auto _ : state)
        f.CallMember(g_gachaMachine, game::var::Draw);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GachaponDraw)->Unit(benchmark::kMicrosecond);

// The built-in calls of one Draw, recorded once, issued again from C++.
void BM_GachaponDrawCalls(benchmark::State& state)
{
    BenchReplayDrawCalls(state, *g_gacha, g_gachaMachine, kGachaDrawBuiltins, game::var::Draw);
}
BENCHMARK(BM_GachaponDrawCalls)->Unit(benchmark::kMicrosecond);

// A save list of `n` entries 0 to n - 1, with `missing` left out (-1: none).
RValue GachaList(int n, int missing)
{
    auto& f = g_gacha->Frame();
    const RValue list = f.Call(game::fn::array_create, qfl::Real(0));
    for (int i = 0; i < n; ++i)
        if (i != missing) f.Call(game::fn::array_push, list, qfl::Real(i));
    return list;
}
void GachaSave(const RValue& unlocked)
{
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::unlockedCharacters, unlocked);
}

// state.range(0): 0 a new save (character 0 only), 1 every character but 20.
void BM_GachaponPicker(benchmark::State& state)
{
    if (!g_gacha->Ready()) return state.SkipWithError("the game did not start");
    GachaSave(state.range(0) == 0 ? GachaList(1, -1) : GachaList(44, 20));
    auto& f = g_gacha->Frame();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Call(game::qfl_Script_get_random_locked_character));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GachaponPicker)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// The same unlock tests over the save list and the same pick, in C++: a scan of the list per index,
// the candidates in a vector, one irandom through the built-in table.
void BM_GachaponPickerCpp(benchmark::State& state)
{
    if (!g_gacha->Ready()) return state.SkipWithError("the game did not start");
    GachaSave(state.range(0) == 0 ? GachaList(1, -1) : GachaList(44, 20));
    int32_t irandom = -1;
    Code_Function_Find("irandom", &irandom);
    std::vector<int> candidates;
    for (auto _ : state)
    {
        const RValue list = qfl::Get(qfl::Global(game::glob::saveData), game::var::unlockedCharacters);
        const RValue length = g_gacha->Frame().Call(game::fn::array_length, list);
        const int n = RValue_ToInt32(&length);
        candidates.clear();
        for (int i = 0; i < 44; ++i)
        {
            bool owned = false;
            for (int k = 0; k < n && !owned; ++k)
                owned = qfl::Equal(qfl::At(list, k), qfl::Real(i));
            if (!owned) candidates.push_back(i);
        }
        int got = -1;
        if (!candidates.empty())
        {
            RValue r;
            RValue last = qfl::Real(static_cast<double>(candidates.size() - 1));
            Code_Function_Call(irandom, &r, g_pGlobal, g_pGlobal, 1, &last);
            got = candidates[RValue_ToInt32(&r)];
        }
        benchmark::DoNotOptimize(got);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GachaponPickerCpp)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// irandom_range, counted while machines are built.
BuiltinFunction g_gachaRange = nullptr;
long g_gachaRangeCalls = 0;
void GachaCountedRange(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    ++g_gachaRangeCalls;
    g_gachaRange(result, self, other, argc, args);
}

// Median and p99 of 1,000 constructions: capsule re-draws (3 draws of irandom_range each beyond the
// 4 per capsule) and time.
void GachaConstruction()
{
    auto& f = g_gacha->Frame();
    int32_t id = -1;
    const char* name = nullptr;
    Code_Function_Find("irandom_range", &id);
    Code_Function_GetEntry(id, &name, &g_gachaRange, nullptr);
    Code_Function_Replace(name, GachaCountedRange);
    std::vector<double> redraws, micros;
    for (int seed = 0; seed < 1000; ++seed)
    {
        BenchGame::CallBuiltin("random_set_seed", seed);
        g_gachaRangeCalls = 0;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(f.New(game::cls::GachaponMachine));
        const auto end = std::chrono::steady_clock::now();
        redraws.push_back(static_cast<double>(g_gachaRangeCalls - 50 * 4) / 3);
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    Code_Function_Replace(name, g_gachaRange);
    auto quantile = [](std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v[static_cast<size_t>(q * (v.size() - 1))];
    };
    std::printf("Construction over 1,000 seeds: re-draws median %.0f, p99 %.0f; time median %.1f us, p99 %.1f us\n",
                quantile(redraws, 0.5), quantile(redraws, 0.99), quantile(micros, 0.5), quantile(micros, 0.99));
}
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    int status = 0;
    {
        GachaGame game;
        g_gacha = &game;
        if (game.Ready())
        {
            g_gachaMachine = game.Keep(game.Frame().New(game::cls::GachaponMachine));
            qfl::Set(qfl::ToObject(g_gachaMachine), game::var::x, qfl::Real(90));
            qfl::Set(qfl::ToObject(g_gachaMachine), game::var::y, qfl::Real(160));
        }
        if (!Bench_RunAll(argc, argv, reporter)) status = 1;
        if (game.Ready())
        {
            GachaConstruction();
            game.Frame().CallMember(g_gachaMachine, game::var::Cleanup);
        }
        g_gachaMachine = RValue();
        g_gacha = nullptr;
    }
    if (status != 0) return status;
    const double draw = reporter.NsPerItem("BM_GachaponDraw");
    const double calls = reporter.NsPerItem("BM_GachaponDrawCalls");
    std::printf("\nOne machine Draw %.1f us, its built-in calls from C++ %.1f us, ratio %.2f (aim: at most 1.3)\n",
                draw / 1000, calls / 1000, calls > 0 ? draw / calls : 0);
    for (const char* arg : {"0", "1"})
    {
        const double script = reporter.NsPerItem(std::string("BM_GachaponPicker/") + arg);
        const double cpp = reporter.NsPerItem(std::string("BM_GachaponPickerCpp/") + arg);
        std::printf("Character picker (%s): %.0f ns, in C++ %.0f ns, ratio %.2f (aim: at most 4)\n",
                    arg[0] == '0' ? "new save" : "one left", script, cpp, cpp > 0 ? script / cpp : 0);
    }
    return 0;
}
