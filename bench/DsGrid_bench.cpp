// The grid accessors of compiled code against the plain vector of the same cells, in the same run:
// QFL_ds_grid_set and QFL_ds_grid_get with the grid-check switch off on a 1000 x 1000 grid against
// indexing a std::vector<RValue> of 10^6 values, with the checked and unchecked ds_grid_set and
// ds_grid_get built-ins through KQCallBuiltin beside them. Prints each form's time per cell and its
// ratio to the vector (the aim for the direct-call forms: at most 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"

namespace
{
constexpr int32_t kSide = 1000;
constexpr int64_t kCells = int64_t{kSide} * kSide;

int32_t g_grid = -1;

int32_t BuiltinId(const char* name)
{
    int32_t id = -1;
    Code_Function_Find(name, &id);
    return id;
}

void VectorSet(benchmark::State& state)
{
    std::vector<RValue> cells(static_cast<size_t>(kCells));
    for (auto _ : state)
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
            {
                const RValue v = RValue::MakeReal(x);
                cells[static_cast<size_t>(x + static_cast<int64_t>(y) * kSide)] = v;
            }
    benchmark::DoNotOptimize(cells.data());
    state.SetItemsProcessed(state.iterations() * kCells);
}

void VectorGet(benchmark::State& state)
{
    std::vector<RValue> cells(static_cast<size_t>(kCells), RValue::MakeReal(1));
    double sum = 0;
    for (auto _ : state)
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
            {
                RValue out;
                out = cells[static_cast<size_t>(x + static_cast<int64_t>(y) * kSide)];
                sum += out.val;
            }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kCells);
}

void DirectSet(benchmark::State& state)
{
    Quillfire_SetFastVertexFunctions(true);
    for (auto _ : state)
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
            {
                const RValue v = RValue::MakeReal(x);
                QFL_ds_grid_set(g_grid, x, y, &v);
            }
    Quillfire_SetFastVertexFunctions(false);
    state.SetItemsProcessed(state.iterations() * kCells);
}

void DirectGet(benchmark::State& state)
{
    Quillfire_SetFastVertexFunctions(true);
    double sum = 0;
    for (auto _ : state)
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
            {
                RValue out;
                sum += QFL_ds_grid_get(&out, g_grid, x, y)->val;
            }
    Quillfire_SetFastVertexFunctions(false);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kCells);
}

// A built-in that takes four arguments and does nothing but leave its result undefined, given a
// pointer form as ds_grid_set has: the calling layer's own cost of one call of the loop below.
RValue* NothingPointerForm(QFLObject*, QFLObject*, RValue* result, int32_t, int32_t, RValue**)
{
    result->SetUndefined();
    return result;
}
void Nothing(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetUndefined();
}

// Every cell of the grid set through the calling layer by built-in `name`, called as ds_grid_set
// is: the grid, the position and the value x, each cell's position made into values first.
void SetEveryCellThrough(benchmark::State& state, const char* name)
{
    const int32_t id = BuiltinId(name);
    RValue grid = RValue::MakeReal(g_grid);
    for (auto _ : state)
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
            {
                RValue rx = RValue::MakeReal(x);
                RValue ry = RValue::MakeReal(y);
                RValue* args[4] = {&grid, &rx, &ry, &rx};
                RValue result;
                KQCallBuiltin(nullptr, nullptr, &result, 4, id, args);
            }
    state.SetItemsProcessed(state.iterations() * kCells);
}

// ds_grid_set and ds_grid_get through the calling layer, checked (0) or, in release mode, unchecked.
void BuiltinSet(benchmark::State& state)
{
    Quillfire_SetFastVertexFunctions(state.range(0) != 0);
    SetEveryCellThrough(state, "ds_grid_set");
    Quillfire_SetFastVertexFunctions(false);
}

// The loop of BuiltinSet calling the built-in that does nothing: the floor of a built-in's cell.
void BuiltinNothing(benchmark::State& state)
{
    SetEveryCellThrough(state, "bench_grid_nothing");
}

void BuiltinGet(benchmark::State& state)
{
    Quillfire_SetFastVertexFunctions(state.range(0) != 0);
    const int32_t id = BuiltinId("ds_grid_get");
    RValue grid = RValue::MakeReal(g_grid);
    double sum = 0;
    for (auto _ : state)
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
            {
                RValue rx = RValue::MakeReal(x);
                RValue ry = RValue::MakeReal(y);
                RValue* args[3] = {&grid, &rx, &ry};
                RValue result;
                sum += KQCallBuiltin(nullptr, nullptr, &result, 3, id, args)->val;
            }
    Quillfire_SetFastVertexFunctions(false);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kCells);
}

BENCHMARK(VectorSet)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BuiltinSet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BuiltinNothing)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorGet)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectGet)->Unit(benchmark::kMillisecond);
BENCHMARK(BuiltinGet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    InitDSFunctions();
    Code_Function_Add("bench_grid_nothing", Nothing, 4);
    Code_Function_SetPointerForm("bench_grid_nothing", NothingPointerForm);
    RValue grid;
    DsGrid_Create(&grid, kSide, kSide);
    g_grid = static_cast<int32_t>(grid.v64);
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;

    std::printf("\nGrid access time per cell / std::vector<RValue> time per cell:\n");
    const char* rows[][2] = {
        {"DirectSet", "VectorSet"},       {"BuiltinSet/0", "VectorSet"}, {"BuiltinSet/1", "VectorSet"},
        {"BuiltinNothing", "VectorSet"},
        {"DirectGet", "VectorGet"},       {"BuiltinGet/0", "VectorGet"}, {"BuiltinGet/1", "VectorGet"},
    };
    for (const auto& row : rows)
    {
        auto form = reporter.itemsPerSecond.find(row[0]);
        auto peer = reporter.itemsPerSecond.find(row[1]);
        if (form == reporter.itemsPerSecond.end() || peer == reporter.itemsPerSecond.end()) continue;
        const std::string name = row[0];
        const bool direct = name.rfind("Direct", 0) == 0;
        std::printf("  %-14s %7.2f ns/cell, vector %7.2f ns/cell, ratio %.2f %s\n", row[0], 1e9 / form->second,
                    1e9 / peer->second, peer->second / form->second,
                    name == "BuiltinNothing" ? "(the floor: the same call to a built-in that does nothing)"
                    : direct                 ? "(aim <= 1.5)"
                                             : "(aim <= 4)");
    }
    return 0;
}
