// json_stringify and json_parse of a struct shaped like the game's save record, and of 10x and 100x
// that, against json-c alone on the same text in the same run (json_object_to_json_string_ext of the
// text's tree, its numbers made anew; json_tokener_parse of the text). Reading a 1,000-key INI text is reported beside.
// Prints the ratios (the aim: the built-ins at or below 1.5x of json-c alone).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <json-c/json.h>
#include <string>

#include "BenchRatio.h"
#include "Code/Code_Function.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Function/Function_JSON.h"
#include "IO/IniFile.h"
#include "JsonFreshNumbers.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "SaveDataStruct.h"

namespace
{
// Multiples of the save record. The benchmark argument is an index into this array and
// g_JsonBench, so argument 2 means 100x.
constexpr int32_t kSizes[] = {1, 10, 100};

// One size's inputs: `value` for json_stringify, and the same JSON twice, as a C++ string for
// json-c and as a script value for json_parse.
struct JsonBenchData
{
    RValue value;
    std::string text;
    RValue textValue;
};
JsonBenchData g_JsonBench[3];
// main looks both ids up before the runs, so the timed loops call by id and do no search by name.
int32_t g_StringifyId = -1;
int32_t g_ParseId = -1;

void Stringify(benchmark::State& state)
{
    JsonBenchData& data = g_JsonBench[state.range(0)];
    for (auto _ : state)
    {
        // Declared inside the loop, so the result's lifetime ends within the iteration and giving
        // it up is part of the measured time.
        RValue result;
        Code_Function_Call(g_StringifyId, &result, nullptr, nullptr, 1, &data.value);
        benchmark::DoNotOptimize(result.pString);
    }
    state.SetItemsProcessed(state.iterations());
}

// json-c prints the parsed tree with its numbers made anew (JsonFreshNumbers).
void JsonCPrint(benchmark::State& state)
{
    JsonBenchData& data = g_JsonBench[state.range(0)];
    json_object* parsed = json_tokener_parse(data.text.c_str());
    // The copy may share nodes that are not numbers or containers, such as strings, with the
    // parsed tree. It holds its own reference to them, so putting `parsed` next leaves them valid.
    json_object* tree = JsonFreshNumbers(parsed);
    json_object_put(parsed);
    for (auto _ : state)
        // json-c prints the tree anew on each call (into the node's reused buffer).
        benchmark::DoNotOptimize(json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN));
    json_object_put(tree);
    state.SetItemsProcessed(state.iterations());
}

void Parse(benchmark::State& state)
{
    JsonBenchData& data = g_JsonBench[state.range(0)];
    for (auto _ : state)
    {
        RValue result;
        Code_Function_Call(g_ParseId, &result, nullptr, nullptr, 1, &data.textValue);
        benchmark::DoNotOptimize(result.pObj);
        // The clock stops while the parsed struct is let go. `result` is emptied before
        // Nursery_Reset, so it no longer refers to the struct when the reset happens.
        state.PauseTiming();
        result = RValue();
        Nursery_Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

void JsonCParse(benchmark::State& state)
{
    JsonBenchData& data = g_JsonBench[state.range(0)];
    for (auto _ : state)
    {
        json_object* tree = json_tokener_parse(data.text.c_str());
        benchmark::DoNotOptimize(tree);
        // Each tree is put within its iteration, with the clock running, so memory does not pile
        // up over the run.
        json_object_put(tree);
    }
    state.SetItemsProcessed(state.iterations());
}

std::string g_IniText;
// Each iteration loads the whole text into a new IniFile and then asks for one key, the last in
// the text, whose value is "value 999".
void IniRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        IniFile ini;
        ini.LoadFromString(g_IniText.c_str());
        benchmark::DoNotOptimize(ini.GetKey("section9", "key99"));
    }
    state.SetItemsProcessed(state.iterations());
}

// DenseRange(0, 2) yields the names Stringify/0 to Stringify/2, which main rebuilds to find the
// results.
BENCHMARK(Stringify)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(JsonCPrint)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Parse)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(JsonCParse)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(IniRead)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    // Comes before the lookups below, which search for the JSON built-ins by name.
    InitJSONFunctions();
    Code_Function_Find("json_stringify", &g_StringifyId);
    Code_Function_Find("json_parse", &g_ParseId);
    for (int32_t i = 0; i < 3; ++i)
    {
        g_JsonBench[i].value = savedata::Struct(kSizes[i]);
        RValue text;
        // The text comes from json_stringify itself, so the ids must be found by now, and both
        // parsers then read the same bytes.
        Code_Function_Call(g_StringifyId, &text, nullptr, nullptr, 1, &g_JsonBench[i].value);
        g_JsonBench[i].text = RValue_StringText(&text);
        g_JsonBench[i].textValue = text;
        std::printf("save record x%d: %zu bytes of JSON\n", kSizes[i], g_JsonBench[i].text.size());
    }
    // Ten sections of 100 keys. Values run on across sections, so s = 3 and k = 7 write
    // key7="value 307".
    for (int32_t s = 0; s < 10; ++s)
    {
        g_IniText += "[section" + std::to_string(s) + "]\r\n";
        for (int32_t k = 0; k < 100; ++k)
            g_IniText += "key" + std::to_string(k) + "=\"value " + std::to_string(s * 100 + k) + "\"\r\n";
    }
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    std::printf("\n");
    for (int32_t i = 0; i < 3; ++i)
    {
        const std::string arg = "/" + std::to_string(i);
        const double stringify = reporter.NsPerItem("Stringify" + arg) / 1e3;
        const double print = reporter.NsPerItem("JsonCPrint" + arg) / 1e3;
        const double parse = reporter.NsPerItem("Parse" + arg) / 1e3;
        const double tokener = reporter.NsPerItem("JsonCParse" + arg) / 1e3;
        // Both json-c times are divisors, so a size is printed only when both were measured.
        if (print > 0 && tokener > 0)
            std::printf("x%-3d json_stringify %.1f us, json-c print %.1f us, ratio %.2f; json_parse %.1f us, "
                        "json-c parse %.1f us, ratio %.2f (aim <= 1.5)\n",
                        kSizes[i], stringify, print, stringify / print, parse, tokener, parse / tokener);
    }
    const double ini = reporter.NsPerItem("IniRead") / 1e3;
    if (ini > 0) std::printf("INI read of 1,000 keys: %.1f us\n", ini);
    return 0;
}
