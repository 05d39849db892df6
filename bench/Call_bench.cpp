// The cost of the calls game code makes, each beside the direct C++ call in the same run:
// - a built-in through KQCallBuiltin (argument bit copies, the current built-in pointer, the result
//   reset) and through the frame (frame.Call of its name record), against calling the
//   implementation directly, for 0, 2 and 6 arguments;
// - a compiled function through the frame (frame.Call), against calling it directly with a pointer
//   array of its arguments;
// - a method value of that function through the frame (frame.CallMethod, KQCallMethod).
// Prints each pair's time ratio (of the medians of five repetitions) at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Compiled.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"

namespace
{
void Sum(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    double total = 0;
    for (int32_t i = 0; i < argc; ++i)
        total += args[i].val;
    result->SetReal(total);
}

int32_t RegisteredSum()
{
    static const int32_t index = []
    {
        Code_Function_Add("bench_sum", Sum, -1);
        return Code_Function_Count() - 1;
    }();
    return index;
}

const qfl::FunctionInfo kCaller{"qfl_Script_bench_caller", 0};
const qfl::FunctionInfo kLeaf{"qfl_Script_bench_add", 1};

// function bench_add(a, b) { return a + b; }
RValue* BenchAdd(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(kLeaf, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Arg(0) + frame.Arg(1));
}
CompiledScriptFunction volatile g_benchAdd = BenchAdd;

void BM_KQCallBuiltin(benchmark::State& state)
{
    const int32_t index = RegisteredSum();
    const int32_t argc = static_cast<int32_t>(state.range(0));
    RValue values[6];
    RValue* pointers[6];
    for (int32_t i = 0; i < 6; ++i)
    {
        values[i] = RValue::MakeReal(i + 1);
        pointers[i] = &values[i];
    }
    RValue result;
    for (auto _ : state)
    {
        KQCallBuiltin(nullptr, nullptr, &result, argc, index, pointers);
        benchmark::DoNotOptimize(result.val);
    }
}
BENCHMARK(BM_KQCallBuiltin)->Arg(0)->Arg(2)->Arg(6);

void BM_DirectCall(benchmark::State& state)
{
    const int32_t argc = static_cast<int32_t>(state.range(0));
    RValue values[6];
    for (int32_t i = 0; i < 6; ++i)
        values[i] = RValue::MakeReal(i + 1);
    // Through a pointer, as the table holds it, so the call is not inlined away.
    BuiltinFunction volatile implementation = Sum;
    RValue result;
    for (auto _ : state)
    {
        result.Clear();
        implementation(&result, nullptr, nullptr, argc, values);
        benchmark::DoNotOptimize(result.val);
    }
}
BENCHMARK(BM_DirectCall)->Arg(0)->Arg(2)->Arg(6);

// frame.Call(fn::bench_sum, a, b)
void BM_FrameBuiltin(benchmark::State& state)
{
    FunctionNameRecord record{"bench_sum", RegisteredSum()};
    QFLObject* self = nullptr;
    QFLObject* other = nullptr;
    RValue callerResult;
    qfl::ScriptFrame frame(kCaller, self, other, &callerResult, 0, nullptr);
    const RValue a = qfl::Real(1);
    const RValue b = qfl::Real(2);
    for (auto _ : state)
    {
        RValue r = frame.Call(record, a, b);
        benchmark::DoNotOptimize(r.val);
    }
}
BENCHMARK(BM_FrameBuiltin);

void BM_DirectBuiltin(benchmark::State& state)
{
    RValue values[2] = {qfl::Real(1), qfl::Real(2)};
    BuiltinFunction volatile implementation = Sum;
    for (auto _ : state)
    {
        RValue r;
        implementation(&r, nullptr, nullptr, 2, values);
        benchmark::DoNotOptimize(r.val);
    }
}
BENCHMARK(BM_DirectBuiltin);

// frame.Call(qfl_Script_bench_add, a, b)
void BM_FrameCompiled(benchmark::State& state)
{
    QFLObject* self = nullptr;
    QFLObject* other = nullptr;
    RValue callerResult;
    qfl::ScriptFrame frame(kCaller, self, other, &callerResult, 0, nullptr);
    const RValue a = qfl::Real(1);
    const RValue b = qfl::Real(2);
    for (auto _ : state)
    {
        RValue r = frame.Call(g_benchAdd, a, b);
        benchmark::DoNotOptimize(r.val);
    }
}
BENCHMARK(BM_FrameCompiled);

void BM_DirectCompiled(benchmark::State& state)
{
    RValue a = qfl::Real(1);
    RValue b = qfl::Real(2);
    RValue* args[2] = {&a, &b};
    for (auto _ : state)
    {
        RValue r;
        g_benchAdd(nullptr, nullptr, &r, 2, args);
        benchmark::DoNotOptimize(r.val);
    }
}
BENCHMARK(BM_DirectCompiled);

// frame.CallMethod(method(undefined, bench_add), a, b)
void BM_FrameMethod(benchmark::State& state)
{
    QFLObject* self = nullptr;
    QFLObject* other = nullptr;
    RValue callerResult;
    qfl::ScriptFrame frame(kCaller, self, other, &callerResult, 0, nullptr);
    RValue method;
    qfl::MakeMethod(&method, BenchAdd, nullptr);
    const RValue a = qfl::Real(1);
    const RValue b = qfl::Real(2);
    for (auto _ : state)
    {
        RValue r = frame.CallMethod(method, a, b);
        benchmark::DoNotOptimize(r.val);
    }
}
BENCHMARK(BM_FrameMethod);

// Keeps each benchmark's time per iteration for the summary: the median of its repetitions.
class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    std::map<std::string, double> nanoseconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                nanoseconds[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && nanoseconds.count(run.run_name.str()) == 0)
                nanoseconds[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    if (!Code_Variable_MapExists()) Code_Variable_Init(0, 0, 0);
    // Single runs are noisy next to a nanosecond call: repeat each and compare the medians, unless
    // the command line says otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        repetitionsGiven = repetitionsGiven || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    if (!repetitionsGiven)
    {
        arguments.push_back(repetitions);
        arguments.push_back(aggregatesOnly);
    }
    argc = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    struct Pair
    {
        const char* what;
        const char* call;
        const char* direct;
    };
    const Pair pairs[] = {
        {"KQCallBuiltin, 2 arguments", "BM_KQCallBuiltin/2", "BM_DirectCall/2"},
        {"built-in through the frame", "BM_FrameBuiltin", "BM_DirectBuiltin"},
        {"compiled function through the frame", "BM_FrameCompiled", "BM_DirectCompiled"},
        {"method value through the frame", "BM_FrameMethod", "BM_DirectCompiled"},
    };
    std::printf("\nCall time / direct C++ call time:\n");
    for (const Pair& pair : pairs)
    {
        auto call = reporter.nanoseconds.find(pair.call);
        auto direct = reporter.nanoseconds.find(pair.direct);
        if (call == reporter.nanoseconds.end() || direct == reporter.nanoseconds.end() || direct->second <= 0)
            continue;
        std::printf("  %-40s %7.2f ns, direct %7.2f ns, ratio %.2f\n", pair.what, call->second,
                    direct->second, call->second / direct->second);
    }
    return 0;
}
