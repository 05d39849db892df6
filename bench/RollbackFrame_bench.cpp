// The sync-test engine frame of a game with 50 managed instances against the single-player frame
// of the same game, side by side (the aim: at most 2.5 times), and the frame ring's Fletcher-32
// checksum against zlib's adler32 over the same 64 KB state-like blob (the aim: at most 2). Prints
// µs per frame and per blob and the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <zlib.h>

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
#include "Platform/Random.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Event.h"
#include "Sound/Audio_Interface.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Game.h"
#include "Support/Support_FrameRate.h"
#include "TestGame.h"
#include "host/Clock.h"
#include "multiplayer/Rollback_Manager.h"
#include "multiplayer/lib/sync.h"

namespace
{
constexpr int32_t kBlobBytes = 64 * 1024;

const std::vector<uint8_t>& Blob()
{
    static const std::vector<uint8_t> blob = [] {
        std::vector<uint8_t> bytes(kBlobBytes);
        uint32_t x = 12345;
        for (uint8_t& b : bytes)
        {
            x = x * 1103515245u + 12345u;
            b = static_cast<uint8_t>(x >> 16);
        }
        return bytes;
    }();
    return blob;
}

constexpr int32_t kManagedInstances = 50;

// Step: moves and draws a random number into a member; Draw: reads the position.
double g_drawn = 0;
void RollbackBenchStep(QFLObject* self, QFLObject*)
{
    Instance* i = static_cast<Instance*>(self);
    i->x += 0.5f;
    RValue v = RValue::MakeReal(Random_NextReal(100));
    i->SetMemberValue("score", &v, 0);
}
void RollbackBenchDraw(QFLObject* self, QFLObject*)
{
    g_drawn += static_cast<Instance*>(self)->x;
}

CompiledFunctionEntry g_rollbackBenchTable[] = {
    {"qfl_Object_o_rb_Step_0", reinterpret_cast<CompiledFunctionPointer>(RollbackBenchStep), nullptr},
    {"qfl_Object_o_rb_Draw_0", reinterpret_cast<CompiledFunctionPointer>(RollbackBenchDraw), nullptr},
};

// One managed object (Step, Draw) and one room with the layer "Instances" holding 50 of them.
std::vector<uint8_t> StartRollbackBenchGame()
{
    g_CodeLoad = CodeLoadState();
    g_CodeLoad.compiled = true;
    g_CodeLoad.compiledTable = g_rollbackBenchTable;
    g_CodeLoad.compiledCount = 2;
    datafile::GameFile g;
    g.header = datafile::Gen8Header{};
    g.header->roomOrder = {0};
    datafile::ObjectEntry o;
    o.name = "o_rb";
    o.managed = 1;
    o.events.resize(9);
    o.events[EVENT_STEP].push_back(datafile::SingleActionEvent(0, 0));
    o.events[EVENT_DRAW].push_back(datafile::SingleActionEvent(0, 1));
    g.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    datafile::RoomEntry r;
    r.name = "rm_rb";
    datafile::RoomLayer layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.type = 2;
    r.layers.push_back(layer);
    for (int32_t i = 0; i < kManagedInstances; ++i)
    {
        datafile::RoomInstance placed;
        placed.objectIndex = 0;
        placed.id = 100001 + i;
        placed.x = i * 8;
        placed.y = 16;
        r.instances.push_back(placed);
    }
    g.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
    std::vector<uint8_t> file = datafile::Build(g);
    if (!testgame::Load(file, testgame::Objects | testgame::Rooms)) std::abort();
    Room_SetNextInstanceId(100001 + kManagedInstances);
    Code_SetRunning(false);
    Run_SetPendingRoom(ROOM_CODE_NONE);
    g_FrameRate.Init(0);
    Run_Start();
    return file;
}

void StopRollbackBenchGame()
{
    if (Rollback_State().session) Rollback_Reset();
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

// Engine frames of a rollback game: range 0 single player, 1 a one-player sync test.
void RollbackFrames(benchmark::State& state)
{
    const bool syncTest = state.range(0) == 1;
    const std::vector<uint8_t> file = StartRollbackBenchGame();
    Rollback_State().playerObjectIndex = -1;
    if (!Rollback_CreateGame(1, syncTest)) std::abort();
    for (int i = 0; i < 3; ++i)
        Run_Tick();
    int64_t frames = 0;
    for (auto _ : state)
    {
        Run_Tick();
        ++frames;
    }
    benchmark::DoNotOptimize(g_drawn);
    state.SetItemsProcessed(frames);
    StopRollbackBenchGame();
}
BENCHMARK(RollbackFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void Fletcher(benchmark::State& state)
{
    const std::vector<uint8_t>& blob = Blob();
    for (auto _ : state)
        benchmark::DoNotOptimize(Sync_Checksum(blob.data(), static_cast<int32_t>(blob.size())));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Fletcher);

void Adler32(benchmark::State& state)
{
    const std::vector<uint8_t>& blob = Blob();
    for (auto _ : state)
        benchmark::DoNotOptimize(adler32(1L, blob.data(), static_cast<uInt>(blob.size())));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Adler32);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    InstanceIdMap_Init();
    host::Clock_SetTestTime(0);
    Rollback_StaticInit();
    // The game runs without sound: with the audio library left uninitialised every frame would print
    // its warnings, and the frames would time the console rather than the rollback work.
    Audio_SetDisabled(true);
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    const double single = reporter.NsPerItem("RollbackFrames/0") / 1e3;
    const double sync = reporter.NsPerItem("RollbackFrames/1") / 1e3;
    std::printf("engine frame with %d managed instances: single player %.1f us, sync test %.1f us, ratio %.2f "
                "(aim <= 2.5)\n",
                kManagedInstances, single, sync, single > 0 ? sync / single : 0.0);
    const double fletcher = reporter.NsPerItem("Fletcher") / 1e3;
    const double adler = reporter.NsPerItem("Adler32") / 1e3;
    std::printf("checksum of 64 KB: Fletcher-32 %.2f us, adler32 %.2f us, ratio %.2f (aim <= 2)\n", fletcher, adler,
                adler > 0 ? fletcher / adler : 0.0);
    return 0;
}
