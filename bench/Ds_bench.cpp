// The data-structure containers against the standard containers on the same keys and values, in
// the same run: CDsMap Add and Find of 10^3 to 10^6 string and numeric keys against
// std::unordered_map, and CDsList Add, GetItem and FindIndex against std::vector. Also the text
// round trips (write, then read) of a 10^5-element list and a 1000 x 1000 grid. Prints the time
// ratio of each pair (container / standard; below 1 the container is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchRatio.h"
#include "Code/Code_Value.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"

namespace
{
// Makes n distinct keys: "key0", "key7919", "key15838" and so on. The product is computed in 64
// bits, since at 10^6 keys it nears 7.9 * 10^9, beyond a 32-bit integer.
std::vector<RValue> StringKeys(int64_t n)
{
    std::vector<RValue> keys(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        RValue_SetString(&keys[static_cast<size_t>(i)], ("key" + std::to_string(i * 7919)).c_str());
    return keys;
}

// Makes n distinct numbers, 0, 1.5, 3, 4.5 and so on, half of them with a fraction. Multiples of
// 1.5 in this range are exact in a double, so no two keys fall together by rounding.
std::vector<RValue> RealKeys(int64_t n)
{
    std::vector<RValue> keys(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        keys[static_cast<size_t>(i)] = RValue::MakeReal(static_cast<double>(i) * 1.5);
    return keys;
}

// Reads pString without looking at the value's kind, so it may only be given the result of
// StringKeys. The callers convert before their timed loops, so the copying is not measured.
std::vector<std::string> StdStrings(const std::vector<RValue>& keys)
{
    std::vector<std::string> out;
    for (const RValue& k : keys)
        out.emplace_back(k.pString->text);
    return out;
}

// Times filling an empty map. Each iteration builds and destroys its own map, so growth and
// freeing are part of the time; the keys are made once, outside it. The item count is iterations
// times keys, which makes the reported rate a rate per key.
template <bool Strings> void DsMapAdd(benchmark::State& state)
{
    const std::vector<RValue> keys = Strings ? StringKeys(state.range(0)) : RealKeys(state.range(0));
    const RValue value = RValue::MakeReal(1);
    for (auto _ : state)
    {
        CDsMap map;
        for (const RValue& k : keys)
            map.Add(&k, &value);
        benchmark::DoNotOptimize(map.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The peer of DsMapAdd over the same keys in the same order, with the map's lifetime inside the
// timed loop as well. It stores plain doubles as values, not RValues.
template <bool Strings> void StdMapAdd(benchmark::State& state)
{
    const std::vector<RValue> keys = Strings ? StringKeys(state.range(0)) : RealKeys(state.range(0));
    // The two branches use maps of different key types, and only the one chosen by the template
    // argument is compiled into each instance.
    if constexpr (Strings)
    {
        const std::vector<std::string> strings = StdStrings(keys);
        for (auto _ : state)
        {
            std::unordered_map<std::string, double> map;
            // The map makes its own copy of each string key, and that copy is part of the time per
            // item.
            for (const std::string& k : strings)
                map.emplace(k, 1.0);
            benchmark::DoNotOptimize(map.size());
        }
    }
    else
        for (auto _ : state)
        {
            std::unordered_map<double, double> map;
            for (const RValue& k : keys)
                map.emplace(k.val, 1.0);
            benchmark::DoNotOptimize(map.size());
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The map is filled once before timing, so only look-ups are measured. Every key looked up is
// present and they come in the order of insertion; misses are not covered.
template <bool Strings> void DsMapFind(benchmark::State& state)
{
    const std::vector<RValue> keys = Strings ? StringKeys(state.range(0)) : RealKeys(state.range(0));
    const RValue value = RValue::MakeReal(1);
    CDsMap map;
    for (const RValue& k : keys)
        map.Add(&k, &value);
    for (auto _ : state)
        for (const RValue& k : keys)
            benchmark::DoNotOptimize(map.Find(&k));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Mirrors DsMapFind: filled before the timed loop, then asked for each present key in insertion
// order, by std::string or by double.
template <bool Strings> void StdMapFind(benchmark::State& state)
{
    const std::vector<RValue> keys = Strings ? StringKeys(state.range(0)) : RealKeys(state.range(0));
    if constexpr (Strings)
    {
        const std::vector<std::string> strings = StdStrings(keys);
        std::unordered_map<std::string, double> map;
        for (const std::string& k : strings)
            map.emplace(k, 1.0);
        for (auto _ : state)
            for (const std::string& k : strings)
                benchmark::DoNotOptimize(map.find(k));
    }
    else
    {
        std::unordered_map<double, double> map;
        for (const RValue& k : keys)
            map.emplace(k.val, 1.0);
        for (auto _ : state)
            for (const RValue& k : keys)
                benchmark::DoNotOptimize(map.find(k.val));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// These wrappers give each instance a plain name for the registration below. main pairs the
// results by name, so what follows "Ds" and "Std" must be spelt alike in both of a pair.
void DsMapAddString(benchmark::State& s) { DsMapAdd<true>(s); }
void StdMapAddString(benchmark::State& s) { StdMapAdd<true>(s); }
void DsMapAddReal(benchmark::State& s) { DsMapAdd<false>(s); }
void StdMapAddReal(benchmark::State& s) { StdMapAdd<false>(s); }
void DsMapFindString(benchmark::State& s) { DsMapFind<true>(s); }
void StdMapFindString(benchmark::State& s) { StdMapFind<true>(s); }
void DsMapFindReal(benchmark::State& s) { DsMapFind<false>(s); }
void StdMapFindReal(benchmark::State& s) { StdMapFind<false>(s); }
// Gives the sizes 1000, 10,000, 100,000 and 1,000,000. The size is part of the reported name, so
// both of a pair need the same range or main finds no partner for some sizes.
BENCHMARK(DsMapAddString)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMapAddString)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(DsMapAddReal)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMapAddReal)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(DsMapFindString)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMapFindString)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(DsMapFindReal)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMapFindReal)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// Begins with an empty list in each iteration, so the cost of growing it is spread over the items
// added.
void DsListAdd(benchmark::State& state)
{
    const RValue value = RValue::MakeReal(2);
    for (auto _ : state)
    {
        CDsList list;
        for (int64_t i = 0; i < state.range(0); ++i)
            list.Add(&value);
        benchmark::DoNotOptimize(list.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Has no reserve call, so the vector also pays for its reallocations as it grows.
void StdListAdd(benchmark::State& state)
{
    const RValue value = RValue::MakeReal(2);
    for (auto _ : state)
    {
        std::vector<RValue> list;
        for (int64_t i = 0; i < state.range(0); ++i)
            list.push_back(value);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The sum is handed to DoNotOptimize so that the compiler cannot drop the reads. The result of
// GetItem is used without a null test, which holds because the index stays below Size().
void DsListGetItem(benchmark::State& state)
{
    CDsList list;
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        RValue v = RValue::MakeReal(static_cast<double>(i));
        list.Add(&v);
    }
    for (auto _ : state)
    {
        double sum = 0;
        for (int32_t i = 0; i < list.Size(); ++i)
            sum += list.GetItem(i)->val;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdListGetItem(benchmark::State& state)
{
    std::vector<RValue> list;
    for (int64_t i = 0; i < state.range(0); ++i)
        list.push_back(RValue::MakeReal(static_cast<double>(i)));
    for (auto _ : state)
    {
        double sum = 0;
        // at() tests the index on each read and throws when it is out of range, so this is not the
        // cost of bare indexing.
        for (size_t i = 0; i < list.size(); ++i)
            sum += list.at(i).val;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Finds of the last element: a full walk with the container comparison per element.
void DsListFindIndex(benchmark::State& state)
{
    CDsList list;
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        RValue v = RValue::MakeReal(static_cast<double>(i));
        list.Add(&v);
    }
    // The values equal their positions, so this one is found at the very end: 999 in a list of
    // 1000.
    const RValue last = RValue::MakeReal(static_cast<double>(state.range(0) - 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(list.FindIndex(&last));
    // One search counts as as many items as the list has elements, so the printed figure is the
    // time per element compared, not per search.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdListFindIndex(benchmark::State& state)
{
    std::vector<RValue> list;
    for (int64_t i = 0; i < state.range(0); ++i)
        list.push_back(RValue::MakeReal(static_cast<double>(i)));
    const RValue last = RValue::MakeReal(static_cast<double>(state.range(0) - 1));
    // Compares through RValue_Compare with g_DSPrecision and not with ==, so the peer pays for a
    // full value comparison at each element too.
    for (auto _ : state)
        benchmark::DoNotOptimize(std::find_if(list.begin(), list.end(), [&](const RValue& v) {
            return RValue_Compare(&v, &last, 0, g_DSPrecision) == 0;
        }));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DsListAdd)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(StdListAdd)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(DsListGetItem)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(StdListGetItem)->RangeMultiplier(10)->Range(1000, 1000000);
// Stops at 100,000 elements, a tenth of the other lists' largest size, since each search walks the
// whole list.
BENCHMARK(DsListFindIndex)->RangeMultiplier(10)->Range(1000, 100000);
BENCHMARK(StdListFindIndex)->RangeMultiplier(10)->Range(1000, 100000);

// Times writing the list to text and reading it into a new list, with both the text and that list
// released in each iteration. It has no Std peer, so main prints its time without a ratio.
void DsListRoundTrip(benchmark::State& state)
{
    CDsList list;
    for (int i = 0; i < 100000; ++i)
    {
        RValue v = RValue::MakeReal(i);
        list.Add(&v);
    }
    for (auto _ : state)
    {
        char* text = nullptr;
        list.Write(&text);
        CDsList back;
        benchmark::DoNotOptimize(back.Read(text, false));
        // The text that Write hands back is the caller's to release, and only after Read is done
        // with it.
        MEM_FREE(text);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(DsListRoundTrip)->Unit(benchmark::kMillisecond);

void DsGridRoundTrip(benchmark::State& state)
{
    CDsGrid grid(1000, 1000);
    RValue v = RValue::MakeReal(3);
    // The region is given by its first and last cells, so 999 and not 1000, to fill the grid with
    // the value 3.
    grid.RegionOp(eDsGridOp_Set, 0, 0, 999, 999, &v);
    for (auto _ : state)
    {
        char* text = nullptr;
        grid.Write(&text);
        // Starts with no cells, so whatever it holds afterwards comes from the text.
        CDsGrid back(0, 0);
        benchmark::DoNotOptimize(back.Read(text, false));
        MEM_FREE(text);
    }
    // One item is one cell: 1000 x 1000 per round trip.
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(DsGridRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;

    std::printf("\nContainer time per item / standard container time per item (below 1: faster):\n");
    for (const auto& [name, dsRate] : reporter.itemsPerSecond)
    {
        // Only the container's own results lead a row; the Std ones are reached through them, so
        // each pair is printed once.
        if (name.rfind("Ds", 0) != 0) continue;
        // Swaps the prefix and keeps the rest, size included: "DsMapFindReal/1000" looks for
        // "StdMapFindReal/1000".
        auto it = reporter.itemsPerSecond.find("Std" + name.substr(2));
        // Reached by the round trips, and by a result whose peer was not run; it then gets its
        // time alone.
        if (it == reporter.itemsPerSecond.end())
        {
            std::printf("  %-28s %8.1f ns/item\n", name.c_str(), 1e9 / dsRate);
            continue;
        }
        // rfind with position 0 can only match at the start, so it serves as a prefix test.
        // Results with no stated aim get an empty text.
        const char* aim = name.rfind("DsMapFind", 0) == 0 ? " (aim <= 1.5)"
                          : name.rfind("DsListAdd", 0) == 0 ? " (aim <= 2)"
                                                             : "";
        // The rates are items per second, so the time ratio is the standard rate over the
        // container's: 10^8 against 5 * 10^7 items per second is 10 ns against 20 ns, a ratio of
        // 2.00.
        std::printf("  %-28s %8.1f ns/item, standard %8.1f ns/item, ratio %.2f%s\n", name.c_str(), 1e9 / dsRate,
                    1e9 / it->second, it->second / dsRate, aim);
    }
    return 0;
}
