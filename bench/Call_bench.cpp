// The cost of calling a built-in from compiled code through KQCallBuiltin (argument bit copies,
// the current built-in pointer, the result reset) against calling the same implementation
// directly from C++, for 0, 2 and 6 arguments.
#include <benchmark/benchmark.h>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"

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
} // namespace

BENCHMARK_MAIN();
