// The array built-ins against the same work on standard containers in the same run: array_sort of
// 1e5 reals without a comparator beside std::sort of the same doubles (and, reported alone, the
// sort with a script comparator), array_push of 1e6 values beside std::vector::push_back of
// 16-byte values, and variable_clone of a 10k-node struct graph with shared nodes. Prints the
// time per item of each and the engine / standard ratio (below 1: the engine is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Function/Function_Math.h"
#include "Function/Function_Misc.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"

namespace
{
// Each engine benchmark looks its built-in up by name once, then calls it by index through the
// same path, with the arguments in a vector. The sort benchmarks draw identical input from a fixed
// seed and refill it outside the timing. Each benchmark reports its item count, from which main
// gets a time per item and divides the engine's by its standard peer's where there is one. The
// functions must be registered before the benchmarks run, since the lookups happen inside them.
constexpr int32_t kSortCount = 100000;
constexpr int32_t kPushCount = 1000000;
constexpr int32_t kCloneNodes = 10000;

// Works for any registered function, the comparator added in main included. The id starts at -1,
// which is not a usable index.
int32_t BuiltinIndex(const char* name)
{
    int32_t id = -1;
    Code_Function_Find(name, &id);
    return id;
}

// The result is cleared first, so nothing from the previous call is carried into the next one. The
// arguments are passed in place, which is how the callers find the sorted or grown array in
// args[0] afterwards.
void CallBuiltin(int32_t id, RValue* result, std::vector<RValue>& args)
{
    result->Clear();
    Code_Function_Call(id, result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
}

// The generator is seeded with a constant and created anew on each call, so every sort benchmark
// gets the same 100,000 doubles in the same order.
std::vector<double> SortInput()
{
    std::mt19937_64 generator(7);
    std::uniform_real_distribution<double> distribution(-1e6, 1e6);
    std::vector<double> values(kSortCount);
    for (double& v : values)
        v = distribution(generator);
    return values;
}

RValue NewArray()
{
    RValue array;
    RValue_SetArray(&array, Array_Create());
    return array;
}

// The resize comes first because the loop writes straight into items and needs that many slots
// there. Overwriting every slot also undoes the order left by an earlier sort.
void FillArray(RValue* array, const std::vector<double>& values)
{
    Array_Resize(array->pArray, static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array->pArray->items[i].SetReal(values[i]);
}

void EngineSortReals(benchmark::State& state)
{
    const std::vector<double> input = SortInput();
    const int32_t id = BuiltinIndex("array_sort");
    std::vector<RValue> args = {NewArray(), gs_constTrue};
    RValue result;
    for (auto _ : state)
    {
        // The sort works in place, so without a refill the second iteration would time the sorting
        // of sorted data. The refill is paused out of the measurement, as is the copy in
        // StdSortReals.
        state.PauseTiming();
        FillArray(&args[0], input);
        state.ResumeTiming();
        CallBuiltin(id, &result, args);
        benchmark::DoNotOptimize(args[0].pArray->items);
    }
    state.SetItemsProcessed(state.iterations() * kSortCount);
}
BENCHMARK(EngineSortReals)->Unit(benchmark::kMillisecond);

void StdSortReals(benchmark::State& state)
{
    const std::vector<double> input = SortInput();
    std::vector<double> values;
    for (auto _ : state)
    {
        state.PauseTiming();
        values = input;
        state.ResumeTiming();
        std::sort(values.begin(), values.end());
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kSortCount);
}
BENCHMARK(StdSortReals)->Unit(benchmark::kMillisecond);

// The sign of the difference gives the order: 3 against 5 yields -2, so 3 goes first. It reads val
// directly and therefore needs both arguments to be reals.
void AscendingComparator(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(args[0].val - args[1].val);
}

void EngineSortWithComparator(benchmark::State& state)
{
    const std::vector<double> input = SortInput();
    const int32_t id = BuiltinIndex("array_sort");
    // The comparator is passed as a real holding its function index, so bench_compare must already
    // be registered when this line runs.
    std::vector<RValue> args = {NewArray(), RValue::MakeReal(BuiltinIndex("bench_compare"))};
    RValue result;
    for (auto _ : state)
    {
        state.PauseTiming();
        FillArray(&args[0], input);
        state.ResumeTiming();
        CallBuiltin(id, &result, args);
        // This runs inside the timed part, so its cost counts towards the sort with a comparator.
        Nursery_Reset();
    }
    state.SetItemsProcessed(state.iterations() * kSortCount);
}
BENCHMARK(EngineSortWithComparator)->Unit(benchmark::kMillisecond);

void EnginePush(benchmark::State& state)
{
    const int32_t id = BuiltinIndex("array_push");
    RValue result;
    for (auto _ : state)
    {
        // A new array for each iteration makes the growth from empty part of the measurement, as
        // the new unreserved vector does in StdPush.
        std::vector<RValue> args = {NewArray(), RValue::MakeReal(1)};
        for (int32_t i = 0; i < kPushCount; ++i)
        {
            // Only the number changes; the value keeps the real kind that MakeReal gave it.
            args[1].val = i;
            CallBuiltin(id, &result, args);
        }
        benchmark::DoNotOptimize(args[0].pArray->items);
        state.PauseTiming();
        // The million elements are dropped while the clock is stopped.
        Array_Resize(args[0].pArray, 0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPushCount);
}
BENCHMARK(EnginePush)->Unit(benchmark::kMillisecond);

struct Value16
{
    double payload;
    uint64_t kind;
};

void StdPush(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<Value16> values;
        for (int32_t i = 0; i < kPushCount; ++i)
            values.push_back({static_cast<double>(i), 0});
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kPushCount);
}
BENCHMARK(StdPush)->Unit(benchmark::kMillisecond);

// A graph of structs: node i holds "next" (node i + 1) and "shared" (node i / 2), so most nodes are
// reached twice.
RValue CloneGraph()
{
    const int32_t next = Code_Variable_FindOrAdd("next");
    const int32_t shared = Code_Variable_FindOrAdd("shared");
    const int32_t value = Code_Variable_FindOrAdd("value");
    // All nodes are created before any is linked, because node i points forward to node i + 1. The
    // vector has its full size from the start, so its elements do not move.
    std::vector<RValue> nodes(kCloneNodes);
    for (RValue& node : nodes)
        Struct_InitPlain(RValue_NewStruct(&node));
    for (int32_t i = 0; i < kCloneNodes; ++i)
    {
        RValue number = RValue::MakeReal(i);
        nodes[i].pObj->SetMemberValueBySlot(value, &number, 0);
        if (i + 1 < kCloneNodes) nodes[i].pObj->SetMemberValueBySlot(next, &nodes[i + 1], 0);
        // Node 7 points back to node 3, which leads to 7 again through next, and node 0 points to
        // itself. The graph therefore has cycles, and a clone that did not remember visited nodes
        // would not end by itself.
        nodes[i].pObj->SetMemberValueBySlot(shared, &nodes[i / 2], 0);
    }
    // Node 0 is enough to hold the graph, since the next links lead from it to every other node
    // after the vector is gone.
    return nodes[0];
}

void EngineClone(benchmark::State& state)
{
    const int32_t id = BuiltinIndex("variable_clone");
    // The second argument is one more than the number of nodes, so it exceeds the longest chain of
    // next links, which passes through all 10,000.
    std::vector<RValue> args = {CloneGraph(), RValue::MakeReal(kCloneNodes + 1)};
    RValue result;
    for (auto _ : state)
    {
        CallBuiltin(id, &result, args);
        benchmark::DoNotOptimize(result.pObj);
    }
    state.SetItemsProcessed(state.iterations() * kCloneNodes);
}
BENCHMARK(EngineClone)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The memory manager comes up first, then the function tables are filled, and only then do the
    // benchmarks run and look names up.
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    InitMathFunctions();
    InitMiscFunctions();
    Code_Function_Add("bench_compare", AscendingComparator, 2);
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;

    std::printf("\nEngine time per item / standard time per item (below 1: the engine is faster):\n");
    // The names must match the registered benchmark functions, as the reporter is asked for
    // results by name. A null peer marks a benchmark that is printed alone.
    const struct
    {
        const char* engine;
        const char* peer;
        const char* aim;
    } pairs[] = {{"EngineSortReals", "StdSortReals", ""},
                 {"EnginePush", "StdPush", " (aim <= 5, the call included)"},
                 {"EngineSortWithComparator", nullptr, ""},
                 {"EngineClone", nullptr, ""}};
    for (const auto& pair : pairs)
    {
        const double engine = reporter.NsPerItem(pair.engine);
        if (pair.peer == nullptr)
        {
            std::printf("  %-26s %8.1f ns/item\n", pair.engine, engine);
            // Skips the peer lookup and the ratio, which have no name to work with here.
            continue;
        }
        const double peer = reporter.NsPerItem(pair.peer);
        std::printf("  %-26s %8.1f ns/item, standard %8.1f ns/item, ratio %.2f%s\n", pair.engine, engine, peer,
                    peer > 0 ? engine / peer : 0.0, pair.aim);
    }
    return 0;
}
