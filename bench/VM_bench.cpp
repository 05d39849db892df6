// The byte-code machine against Lua 5.4 on four programs run in the same process: a 10-million
// iteration counting loop with an addition, recursive fib(27), a 100,000-character string built by
// concatenation, and filling then summing a 1-million-element array. The byte code is assembled and
// loaded through the data file (CODE, VARI, FUNC); the Lua programs are the same algorithms as
// source text. Prints each time and the ratio ours / Lua, and the allocations per call of a small
// script in steady state (the stack blocks are pooled).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

extern "C"
{
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/VM_Exec.h"
#include "DataFile/ByteCodeAssembler.h"
#include "DataFile/ByteCodeLoad.h"
#include "Object/JS_Object.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"

namespace
{
// arg(n): argument n of the running byte-code function.
void BenchArg(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const int32_t n = argc > 0 ? static_cast<int32_t>(args[0].val) : 0;
    if (n >= 0 && n < g_VMArgumentCount) *result = g_pVMArguments[n];
}
void RegisterBench()
{
    Code_Function_Add("arg", BenchArg, 1);
}

const char* const kLoop = "push.i 0\nconv.i.v\npop.v.v #-7 $i$\n"
                          "push.i 0\nconv.i.v\npop.v.v #-7 $s$\n"
                          "loop:\n"
                          "push.l.v $i$\npush.i 10000000\nset.i.v #lt\nbf end\n"
                          "push.l.v $s$\npush.l.v $i$\nadd.v.v\npop.v.v #-7 $s$\n"
                          "push.l.v $i$\npush.i.e 1\nadd.i.v\npop.v.v #-7 $i$\n"
                          "b loop\n"
                          "end:\n"
                          "push.l.v $s$\nret.v\n";
const char* const kFib = "push.i.e 0\nconv.i.v\ncall.i arg #1\npop.v.v #-7 $n$\n"
                         "push.l.v $n$\npush.i.e 2\nset.i.v #lt\nbf recurse\n"
                         "push.l.v $n$\nret.v\n"
                         "recurse:\n"
                         "push.l.v $n$\npush.i.e 1\nsub.i.v\ncall.i fib #1\n"
                         "push.l.v $n$\npush.i.e 2\nsub.i.v\ncall.i fib #1\n"
                         "add.v.v\nret.v\n";
const char* const kFib27 = "push.i 27\nconv.i.v\ncall.i fib #1\nret.v\n";
const char* const kConcat = "push.s \"\"\nconv.s.v\npop.v.v #-7 $s$\n"
                            "push.i 0\nconv.i.v\npop.v.v #-7 $i$\n"
                            "loop:\n"
                            "push.l.v $i$\npush.i 100000\nset.i.v #lt\nbf end\n"
                            "push.l.v $s$\npush.s \"a\"\nadd.s.v\npop.v.v #-7 $s$\n"
                            "push.l.v $i$\npush.i.e 1\nadd.i.v\npop.v.v #-7 $i$\n"
                            "b loop\n"
                            "end:\n"
                            "push.l.v $s$\nret.v\n";
// Filled from the last index down: the array layer grows an array to exactly the index written, so
// the first write sizes it once.
const char* const kArray = "push.i 999999\nconv.i.v\npop.v.v #-7 $i$\n"
                           "fill:\n"
                           "push.l.v $i$\npush.i 0\nset.i.v #ge\nbf sum\n"
                           "push.l.v $i$\npush.l.v $i$\nconv.v.i\npop.v.v #-7 $a$[]\n"
                           "push.l.v $i$\npush.i.e 1\nsub.i.v\npop.v.v #-7 $i$\n"
                           "b fill\n"
                           "sum:\n"
                           "push.i 0\nconv.i.v\npop.v.v #-7 $s$\n"
                           "push.i 0\nconv.i.v\npop.v.v #-7 $i$\n"
                           "next:\n"
                           "push.l.v $i$\npush.i 1000000\nset.i.v #lt\nbf end\n"
                           "push.l.v $s$\npush.l.v $i$\nconv.v.i\npush.v #-7 $a$[]\nadd.v.v\npop.v.v #-7 $s$\n"
                           "push.l.v $i$\npush.i.e 1\nadd.i.v\npop.v.v #-7 $i$\n"
                           "b next\n"
                           "end:\n"
                           "push.l.v $s$\nret.v\n";
const char* const kSmall = "push.d 1.0\nconv.d.v\npush.d 2.0\nconv.d.v\nadd.v.v\nret.v\n";

std::vector<uint8_t>& GameFile()
{
    static std::vector<uint8_t> file;
    return file;
}

bool LoadGame()
{
    datafile::AssembledGame game;
    game.functions = {{"qfl_Script_loop", kLoop, 2},     {"qfl_Script_fib", kFib, 1, 1},
                      {"qfl_Script_fib27", kFib27},      {"qfl_Script_concat", kConcat, 2},
                      {"qfl_Script_array", kArray, 3},   {"qfl_Script_small", kSmall}};
    GameFile() = game.Build();
    return datafile::LoadByteCodeGame(GameFile(), RegisterBench);
}

RValue RunScript(const char* name)
{
    static std::map<std::string, int32_t> ids;
    auto it = ids.find(name);
    if (it == ids.end()) it = ids.emplace(name, Script_FindId(name)).first;
    RValue result;
    Script_Perform(it->second, g_pGlobal, g_pGlobal, 0, &result, nullptr);
    return result;
}

const char* const kLuaLoop = "local s = 0 local i = 0 while i < 10000000 do s = s + i i = i + 1 end return s";
const char* const kLuaFib = "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
                            "return fib(27)";
const char* const kLuaConcat = "local s = '' local i = 0 while i < 100000 do s = s .. 'a' i = i + 1 end return #s";
const char* const kLuaArray = "local a = {} local i = 0 while i < 1000000 do a[i] = i i = i + 1 end "
                              "local s = 0 i = 0 while i < 1000000 do s = s + a[i] i = i + 1 end return s";

lua_State* Lua()
{
    static lua_State* L = [] {
        lua_State* s = luaL_newstate();
        luaL_openlibs(s);
        return s;
    }();
    return L;
}

double RunLua(const char* source)
{
    lua_State* L = Lua();
    if (luaL_dostring(L, source) != LUA_OK)
    {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
        return 0;
    }
    const double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

struct Program
{
    const char* name;
    const char* script;
    const char* lua;
};
const Program kPrograms[] = {{"Loop", "loop", kLuaLoop},
                             {"Fib27", "fib27", kLuaFib},
                             {"Concat", "concat", kLuaConcat},
                             {"Array", "array", kLuaArray}};

void BM_VM(benchmark::State& state)
{
    const Program& p = kPrograms[state.range(0)];
    double value = 0;
    for (auto _ : state)
    {
        RValue r = RunScript(p.script);
        value = (r.kind & KIND_MASK) == VALUE_STRING ? static_cast<double>(r.pString->Length()) : r.val;
        benchmark::DoNotOptimize(value);
    }
    state.SetLabel(std::string(p.name) + " = " + std::to_string(value));
}
void BM_Lua(benchmark::State& state)
{
    const Program& p = kPrograms[state.range(0)];
    double value = 0;
    for (auto _ : state)
    {
        value = RunLua(p.lua);
        benchmark::DoNotOptimize(value);
    }
    state.SetLabel(std::string(p.name) + " = " + std::to_string(value));
}
BENCHMARK(BM_VM)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Lua)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    std::map<std::string, double> milliseconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                milliseconds[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    if (!LoadGame())
    {
        std::fprintf(stderr, "VM bench: the byte-code game did not load\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nbyte code / Lua 5.4 (aim: at or below 1.0x)\n");
    for (int i = 0; i < 4; ++i)
    {
        const std::string suffix = "/" + std::to_string(i);
        const double ours = reporter.milliseconds["BM_VM" + suffix];
        const double lua = reporter.milliseconds["BM_Lua" + suffix];
        if (ours > 0 && lua > 0)
            std::printf("  %-7s %10.2f ms  %10.2f ms  %6.2fx\n", kPrograms[i].name, ours, lua, ours / lua);
    }

    // Allocations per call of a small script once the stack pool is warm.
    for (int i = 0; i < 100; ++i)
        RunScript("small");
    const int64_t before = MemoryManager::AllocationCount();
    const int calls = 100000;
    for (int i = 0; i < calls; ++i)
        RunScript("small");
    const double perCall = static_cast<double>(MemoryManager::AllocationCount() - before) / calls;
    std::printf("allocations per call in steady state: %.3f (aim: 0)\n", perCall);
    return 0;
}
