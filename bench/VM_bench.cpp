// The byte-code machine against Lua 5.4 on six programs run in the same process: a 10-million
// iteration counting loop with an addition, recursive fib(27), a 100,000-character string built by
// concatenation, filling then summing a 1-million-element array, 1 million calls of a bound method
// value with two arguments (a method call on a Lua table), and a `with` loop over 1,000 instances,
// 1,000 times, reading and writing x (a loop over a Lua array of 1,000 tables). The byte code is assembled and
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

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/VM_Exec.h"
#include "DataFile/ByteCodeAssembler.h"
#include "DataFile/ByteCodeLoad.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Object/JS_Object.h"
#include "Object/Object_Main.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_BuiltIn.h"

namespace
{
RValue& BenchMethod()
{
    static RValue method;
    return method;
}
// bench_method(): the bound method value the call program calls.
void BenchMethodValue(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = BenchMethod();
}
void RegisterBench()
{
    Code_Function_Add("bench_method", BenchMethodValue, 0);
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
// fib(n): its argument read through the argument target into the local n.
const char* const kFib = "push.v #-13 $@0$\npop.v.v #-7 $n$\n"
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
// add2(a, b) = a + b, reading its arguments through the argument target.
const char* const kAdd2 = "push.v #-13 $@0$\npush.v #-13 $@1$\nadd.v.v\nret.v\n";
// s += m(i, 1) for a bound method value m, 1,000,000 times.
const char* const kCalls = "call.i bench_method #0\npop.v.v #-7 $m$\n"
                           "push.i 0\nconv.i.v\npop.v.v #-7 $s$\n"
                           "push.i 0\nconv.i.v\npop.v.v #-7 $i$\n"
                           "loop:\n"
                           "push.l.v $i$\npush.i 1000000\nset.i.v #lt\nbf end\n"
                           "push.l.v $s$\n"
                           "push.i 1\nconv.i.v\npush.l.v $i$\npush.i -1\nconv.i.v\npush.l.v $m$\ncall.v #2\n"
                           "add.v.v\npop.v.v #-7 $s$\n"
                           "push.l.v $i$\npush.i.e 1\nadd.i.v\npop.v.v #-7 $i$\n"
                           "b loop\n"
                           "end:\n"
                           "push.l.v $s$\nret.v\n";
// with (object 0) x = x + 1, 1,000 times over its 1,000 instances; returns the last instance's x.
const char* const kWith = "push.i 0\nconv.i.v\npop.v.v #-7 $i$\n"
                          "loop:\n"
                          "push.l.v $i$\npush.i 1000\nset.i.v #lt\nbf end\n"
                          "push.i 0\npushenv done\nstart:\n"
                          "push.v #-1 $x$\npush.i.e 1\nadd.i.v\npop.v.v #-1 $x$\n"
                          "done:\npopenv start\n"
                          "push.l.v $i$\npush.i.e 1\nadd.i.v\npop.v.v #-7 $i$\n"
                          "b loop\n"
                          "end:\n"
                          "push.i 100001\npush.v $x$\nret.v\n";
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
                      {"qfl_Script_array", kArray, 3},   {"qfl_Script_small", kSmall},
                      {"qfl_Script_add2", kAdd2, 0, 2},  {"qfl_Script_calls", kCalls, 3},
                      {"qfl_Script_with", kWith, 1}};
    GameFile() = game.Build();
    if (!datafile::LoadByteCodeGame(GameFile(), RegisterBench)) return false;
    // The bound method: add2 bound to a struct.
    RValue bound;
    JS_NewObject(&bound);
    auto* method = static_cast<QFLMethod*>(RValue_NewMethodObject(&BenchMethod()));
    method->m_script = Script_GetRecord(Script_Find("add2"));
    method->m_boundSelf = bound;
    return true;
}

// One object and a current room with 1,000 of its instances, ids 100001 on.
void MakeInstances()
{
    Object_Init();
    const int32_t object = Object_AddInternalObject();
    Object_LinkAll();
    InstanceIdMap_Init();
    static CRoom room;
    Run_SetRoom(&room);
    for (int32_t i = 0; i < 1000; ++i)
    {
        auto* instance = new Instance(100001 + i, object, true, 0, 0);
        instance->m_instanceFlags |= INSTANCE_CREATED;
        room.AddInstance(instance);
    }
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
const char* const kLuaCalls = "local o = {} function o:add(a, b) return a + b end "
                              "local s = 0 local i = 0 while i < 1000000 do s = s + o:add(i, 1) i = i + 1 end return s";
const char* const kLuaWith = "local list = {} for k = 1, 1000 do list[k] = {x = 0} end "
                             "for i = 1, 1000 do for k = 1, #list do local t = list[k] t.x = t.x + 1 end end "
                             "return list[1].x";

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
    double before; // the ratio of the machine that called a handler for every instruction
};
const Program kPrograms[] = {{"Loop", "loop", kLuaLoop, 20.7},       {"Fib27", "fib27", kLuaFib, 13.4},
                             {"Concat", "concat", kLuaConcat, 0.17}, {"Array", "array", kLuaArray, 1.9},
                             {"Calls", "calls", kLuaCalls, 7.6},     {"With", "with", kLuaWith, 3.8}};
constexpr int kProgramCount = static_cast<int>(sizeof(kPrograms) / sizeof(kPrograms[0]));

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
BENCHMARK(BM_VM)->DenseRange(0, kProgramCount - 1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Lua)->DenseRange(0, kProgramCount - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    std::map<std::string, double> milliseconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
            {
                // With --benchmark_repetitions the fastest run of each side counts (a shared machine
                // only ever adds time).
                double& best = milliseconds[run.run_name.function_name + "/" + run.run_name.args];
                const double time = run.GetAdjustedRealTime();
                if (best == 0 || time < best) best = time;
            }
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    Variable_BuiltIn_Init();
    MakeInstances();
    if (!LoadGame())
    {
        std::fprintf(stderr, "VM bench: the byte-code game did not load\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf(
        "\nbyte code / Lua 5.4 (aim: at or below 2.0x on Loop, Fib27, Calls and With, no case above its "
        "ratio before the fast loop)\n");
    std::printf("  %-7s %13s  %13s  %7s  %7s\n", "case", "byte code", "Lua 5.4", "ratio", "before");
    for (int i = 0; i < kProgramCount; ++i)
    {
        const std::string suffix = "/" + std::to_string(i);
        const double ours = reporter.milliseconds["BM_VM" + suffix];
        const double lua = reporter.milliseconds["BM_Lua" + suffix];
        if (ours > 0 && lua > 0)
            std::printf("  %-7s %10.2f ms  %10.2f ms  %6.2fx  %6.2fx\n", kPrograms[i].name, ours, lua,
                        ours / lua, kPrograms[i].before);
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
