// Headless frames of generated games with 1,000 and 10,000 instances whose objects have compiled
// Step, Alarm (re-armed every frame) and Draw events, beside a loop that calls the same compiled
// event functions over the same instances without dispatch. Prints µs per frame and per
// instance-event, the ratio to the direct loop, and the memory manager's allocations per frame in
// steady state (aim: under 0.5 µs per instance-event, no allocation per frame).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "Code/Code_Code.h"
#include "Code/Code_CompiledGame.h"
#include "DataFile/DataFileWriter.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Game.h"
#include "Support/Support_FrameRate.h"
#include "TestGame.h"
#include "Variable/Variable_Access.h"
#include "host/Clock.h"

namespace
{
// The three events: a counter in a field the event writes, so the work cannot be skipped.
struct FrameBenchWork
{
    int64_t steps = 0, alarms = 0, draws = 0;
};
FrameBenchWork g_work;

void FrameBenchStep(QFLObject* self, QFLObject*)
{
    Instance* i = static_cast<Instance*>(self);
    i->x += 0.5f;
    ++g_work.steps;
}
void FrameBenchAlarm(QFLObject* self, QFLObject*)
{
    static_cast<Instance*>(self)->alarm[0] = 1;
    ++g_work.alarms;
}
void FrameBenchDraw(QFLObject* self, QFLObject*)
{
    g_work.draws += static_cast<Instance*>(self)->m_id & 1;
}

CompiledFunctionEntry g_frameBenchTable[] = {
    {"qfl_Object_o_bench_Step_0", reinterpret_cast<CompiledFunctionPointer>(FrameBenchStep), nullptr},
    {"qfl_Object_o_bench_Alarm_0", reinterpret_cast<CompiledFunctionPointer>(FrameBenchAlarm), nullptr},
    {"qfl_Object_o_bench_Draw_0", reinterpret_cast<CompiledFunctionPointer>(FrameBenchDraw), nullptr},
};

struct LoadedBenchGame
{
    std::vector<uint8_t> file;
};

// A game of one object (Step, Alarm 0, Draw) and one room holding n of its instances.
void StartBenchGame(LoadedBenchGame* game, int32_t n)
{
    g_CodeLoad = CodeLoadState();
    g_CodeLoad.compiled = true;
    g_CodeLoad.compiledTable = g_frameBenchTable;
    g_CodeLoad.compiledCount = 3;
    datafile::GameFile g;
    g.header = datafile::Gen8Header{};
    g.header->roomOrder = {0};
    datafile::ObjectEntry o;
    o.name = "o_bench";
    o.events.resize(9);
    o.events[EVENT_STEP].push_back(datafile::SingleActionEvent(0, 0));
    o.events[EVENT_ALARM].push_back(datafile::SingleActionEvent(0, 1));
    o.events[EVENT_DRAW].push_back(datafile::SingleActionEvent(0, 2));
    g.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    datafile::RoomEntry r;
    r.name = "rm_bench";
    for (int32_t i = 0; i < n; ++i)
    {
        datafile::RoomInstance placed;
        placed.objectIndex = 0;
        placed.id = 100001 + i;
        placed.x = i % 600;
        placed.y = (i / 600) % 400;
        r.instances.push_back(placed);
    }
    g.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
    game->file = datafile::Build(g);
    if (!testgame::Load(game->file, testgame::Objects | testgame::Rooms)) std::abort();
    Room_SetNextInstanceId(100001 + n);
    Code_SetRunning(false);
    Run_SetPendingRoom(ROOM_CODE_NONE);
    g_FrameRate.Init(0); // no target: frames run back to back
    Run_Start();
    for (Instance* i = Run_Room->m_activeInstances.first; i != nullptr; i = i->nextActive)
        i->alarm[0] = 1;
}

void StopBenchGame()
{
    EndGame();
    Instances_FreeAll();
    InstanceLists_Free();
    Room_Shutdown();
    ObjectLists_Free();
    Object_FreeAll();
    testgame::Remove();
    g_CodeLoad = CodeLoadState();
    Code_SetRunning(false);
}

double g_allocationsPerFrame[2] = {-1, -1};

void BM_Frames(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    LoadedBenchGame game;
    StartBenchGame(&game, n);
    for (int i = 0; i < 3; ++i)
        Run_Tick();
    int64_t frames = 0, allocations = 0;
    for (auto _ : state)
    {
        const int64_t before = MemoryManager::AllocationCount();
        Run_Tick();
        allocations += MemoryManager::AllocationCount() - before;
        ++frames;
    }
    g_allocationsPerFrame[n == 1000 ? 0 : 1] = frames > 0 ? static_cast<double>(allocations) / frames : 0;
    // Three events per instance and frame.
    state.SetItemsProcessed(frames * n * 3);
    StopBenchGame();
}
BENCHMARK(BM_Frames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same event functions called over the same instances with no dispatch.
void BM_DirectCalls(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    LoadedBenchGame game;
    StartBenchGame(&game, n);
    std::vector<Instance*> instances;
    for (Instance* i = Run_Room->m_activeInstances.first; i != nullptr; i = i->nextActive)
        instances.push_back(i);
    int64_t frames = 0;
    for (auto _ : state)
    {
        for (Instance* i : instances)
            FrameBenchStep(i, i);
        for (Instance* i : instances)
            if (--i->alarm[0] == 0) FrameBenchAlarm(i, i);
        for (Instance* i : instances)
            FrameBenchDraw(i, i);
        benchmark::DoNotOptimize(g_work);
        ++frames;
    }
    state.SetItemsProcessed(frames * n * 3);
    StopBenchGame();
}
BENCHMARK(BM_DirectCalls)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    InstanceIdMap_Init();
    host::Clock_SetTestTime(0);
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    std::printf("\nFrames against direct calls of the same event functions (aim: under 0.5 us per "
                "instance-event, no allocation per frame):\n");
    for (int n : {1000, 10000})
    {
        const std::string suffix = "/" + std::to_string(n);
        const double frame = reporter.NsPerItem("BM_Frames" + suffix);
        const double direct = reporter.NsPerItem("BM_DirectCalls" + suffix);
        std::printf("  %5d instances: %.1f us per frame, %.3f us per instance-event; direct %.3f us; ratio %.1f; "
                    "allocations per frame %.1f\n",
                    n, frame * n * 3 / 1000, frame / 1000, direct / 1000, direct > 0 ? frame / direct : 0,
                    g_allocationsPerFrame[n == 1000 ? 0 : 1]);
    }
    return 0;
}
