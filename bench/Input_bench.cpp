// The mouse phase over a game with 10,000 instances of an object with Mouse 0 (left held) and the
// enter and leave events, the pointer moving each frame, beside a plain loop doing the same
// point-in-box tests over the same boxes; and a gesture update with 10 touches down. Prints µs per
// frame, the ratio to the plain loop (aim: at or below 2x) and the allocations per frame in steady
// state (aim: none).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "App/Device_Input.h"
#include "BenchRatio.h"
#include "Code/Code_Code.h"
#include "Code/Code_CompiledGame.h"
#include "DataFile/DataFileWriter.h"
#include "Graphics/Graphics_Window.h"
#include "IO/IO_Main.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Game.h"
#include "Run/Run_Gesture.h"
#include "Run/Run_Input.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_FrameRate.h"
#include "TestGame.h"
#include "host/Clock.h"

namespace
{
constexpr int32_t kInputBenchInstances = 10000;

// Counters raised by the event handlers and by the plain loop alike, so both sides end in the same
// work per hit.
struct InputBenchWork
{
    int64_t held = 0, enters = 0, leaves = 0;
};
InputBenchWork g_inputWork;

// The handlers only count, which leaves the cost of finding and dispatching events as what is
// measured.
void InputBenchHeld(QFLObject*, QFLObject*)
{
    ++g_inputWork.held;
}
void InputBenchEnter(QFLObject*, QFLObject*)
{
    ++g_inputWork.enters;
}
void InputBenchLeave(QFLObject*, QFLObject*)
{
    ++g_inputWork.leaves;
}
void InputBenchTap(QFLObject*, QFLObject*) {}

// The events built in StartInputBenchGame refer to these rows by position (0 to 2 for the mouse, 3
// for the tap), so the order here, those indices and compiledCount must change together.
CompiledFunctionEntry g_inputBenchTable[] = {
    {"qfl_Object_o_bench_Mouse_0", reinterpret_cast<CompiledFunctionPointer>(InputBenchHeld), nullptr},
    {"qfl_Object_o_bench_Mouse_10", reinterpret_cast<CompiledFunctionPointer>(InputBenchEnter), nullptr},
    {"qfl_Object_o_bench_Mouse_11", reinterpret_cast<CompiledFunctionPointer>(InputBenchLeave), nullptr},
    {"qfl_Object_o_bench_Gesture_64", reinterpret_cast<CompiledFunctionPointer>(InputBenchTap), nullptr},
};

// Holds the bytes of the built game file. Each benchmark declares it before the start and keeps it
// until after the stop, so the bytes outlive the loaded game.
struct InputBenchGame
{
    std::vector<uint8_t> file;
};

// One object (16 x 16 sprite; Mouse 0, 10 and 11, or the global tap alone) and one 640 x 480 room
// holding n of its instances on a grid.
void StartInputBenchGame(InputBenchGame* game, int32_t n, bool gestures)
{
    g_CodeLoad = CodeLoadState();
    g_CodeLoad.compiled = true;
    g_CodeLoad.compiledTable = g_inputBenchTable;
    g_CodeLoad.compiledCount = 4;
    CSprite s;
    s.width = s.height = 16;
    // The box edges are inclusive, 0 to 15, which matches the plain loop's exclusive edge at x +
    // 16.
    s.bboxRight = s.bboxBottom = 15;
    s.frameCount = 1;
    // Added directly, because only objects and rooms are loaded from the file. The object's sprite
    // index 0 relies on this being the first sprite in the table.
    Sprite_Add(s);
    datafile::GameFile g;
    g.header = datafile::Gen8Header{};
    g.header->roomOrder = {0};
    datafile::ObjectEntry o;
    o.name = "o_bench";
    o.sprite = 0;
    // One list per event type; the size must exceed both EVENT_MOUSE and EVENT_GESTURE, which
    // index it below.
    o.events.resize(14);
    if (gestures)
    {
        o.events[EVENT_GESTURE].push_back(datafile::SingleActionEvent(64, 3));
    }
    else
    {
        o.events[EVENT_MOUSE].push_back(datafile::SingleActionEvent(0, 0));
        o.events[EVENT_MOUSE].push_back(datafile::SingleActionEvent(10, 1));
        o.events[EVENT_MOUSE].push_back(datafile::SingleActionEvent(11, 2));
    }
    g.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    datafile::RoomEntry r;
    r.name = "rm_bench";
    r.width = 640;
    r.height = 480;
    for (int32_t i = 0; i < n; ++i)
    {
        datafile::RoomInstance placed;
        placed.objectIndex = 0;
        placed.id = 100001 + i;
        // 624 is 640 - 16 and 464 is 480 - 16, so each sprite lies wholly inside the room.
        // Instance 100 lands at x = 700 % 624 = 76 and y = 1300 / 7 = 185.
        placed.x = (i * 7) % 624;
        placed.y = (i * 13 / 7) % 464;
        r.instances.push_back(placed);
    }
    g.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
    game->file = datafile::Build(g);
    if (!testgame::Load(game->file, testgame::Objects | testgame::Rooms)) std::abort();
    // The first id after the placed ones, 110001 for 10,000 instances, so an instance created
    // later can't repeat one of theirs.
    Room_SetNextInstanceId(100001 + n);
    Code_SetRunning(false);
    Run_SetPendingRoom(ROOM_CODE_NONE);
    g_FrameRate.Init(0);
    Run_Start();
    // The same size as the room.
    GR_Window_SetDrawableSize(640, 480);
    Device_InstallPointerSource();
}

// Undoes StartInputBenchGame. The library may call a benchmark function several times while it
// settles on an iteration count, so each call must leave empty tables for the next, where the
// sprite gets index 0 again. The game ends first, while its instances and room still exist.
void StopInputBenchGame()
{
    EndGame();
    Instances_FreeAll();
    InstanceLists_Free();
    Room_Shutdown();
    ObjectLists_Free();
    Object_FreeAll();
    Sprite_FreeAll();
    testgame::Remove();
    g_CodeLoad = CodeLoadState();
    Code_SetRunning(false);
    IO_Init();
}

// The pointer's path: across the room and back, a few pixels each frame.
void InputBenchPointer(int64_t frame)
{
    // Both coordinates wrap on their own: at frame 128 x is back at 0 while y is 384.
    const int32_t x = static_cast<int32_t>((frame * 5) % 640);
    const int32_t y = static_cast<int32_t>((frame * 3) % 480);
    Device_SetRawPosition(0, x, y);
    // The button word is set again in each frame, so the button stays held and the Mouse 0 event
    // applies wherever the pointer is over an instance.
    IO_SetDeviceButtonWord(0, 1);
}

// Filled by the benchmarks and printed by main; -1 shows that the benchmark did not run.
double g_mouseAllocations = -1, g_gestureAllocations = -1;

void BM_MousePhase(benchmark::State& state)
{
    InputBenchGame game;
    StartInputBenchGame(&game, kInputBenchInstances, false);
    int64_t frame = 0;
    // Three untimed frames let first-use allocations happen before counting starts. The frame
    // number runs on into the timed loop, so the pointer doesn't jump.
    for (int i = 0; i < 3; ++i)
    {
        InputBenchPointer(frame++);
        IO_StartStep();
        HandleMouse();
    }
    int64_t frames = 0, allocations = 0;
    for (auto _ : state)
    {
        InputBenchPointer(frame++);
        // Only the step start and the mouse phase are counted for allocations; placing the pointer
        // is timed but not counted.
        const int64_t before = MemoryManager::AllocationCount();
        IO_StartStep();
        HandleMouse();
        allocations += MemoryManager::AllocationCount() - before;
        ++frames;
    }
    g_mouseAllocations = frames > 0 ? static_cast<double>(allocations) / frames : 0;
    // One item is one frame, so the reporter's time per item is the time per frame.
    state.SetItemsProcessed(frames);
    StopInputBenchGame();
}
BENCHMARK(BM_MousePhase)->Unit(benchmark::kMicrosecond);

// The same point-in-box tests over the same boxes: held under the pointer, and the enter/leave
// state, twice (the enter and the leave lists), with no dispatch.
void BM_PlainBoxes(benchmark::State& state)
{
    InputBenchGame game;
    // Starts the same game as the mouse phase, so the boxes are copied from the same instances in
    // the order of the active list.
    StartInputBenchGame(&game, kInputBenchInstances, false);
    struct Box
    {
        float left, top, right, bottom;
        // Bits 0 and 1 hold the state, 1 for inside and 2 for outside; bits 2 and 3 hold which of
        // them changed in the last frame. Boxes start at 2, outside with no change.
        int32_t hover;
    };
    std::vector<Box> boxes;
    for (Instance* i = Run_Room->m_activeInstances.first; i != nullptr; i = i->nextActive)
        boxes.push_back({i->x, i->y, i->x + 16, i->y + 16, 2});
    int64_t frame = 0, frames = 0;
    for (auto _ : state)
    {
        const float x = static_cast<float>((frame * 5) % 640), y = static_cast<float>((frame * 3) % 480);
        ++frame;
        auto inside = [x, y](const Box& b) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; };
        for (Box& b : boxes)
            if (inside(b)) InputBenchHeld(nullptr, nullptr);
        for (Box& b : boxes)
        {
            const int32_t f = inside(b) ? 1 : 2;
            // Entering from 2 gives ((2 ^ 1) << 2) | 1 = 13, and staying inside then gives 1.
            // Leaving from 1 gives ((1 ^ 2) << 2) | 2 = 14, and staying outside gives 2.
            b.hover = (((b.hover & 3) ^ f) << 2) | f;
        }
        for (Box& b : boxes)
            if ((b.hover & 5) == 5) InputBenchEnter(nullptr, nullptr);
        for (Box& b : boxes)
            if ((b.hover & 10) == 10) InputBenchLeave(nullptr, nullptr);
        // Keeps the compiler from dropping the loops, whose only result is these counters.
        benchmark::DoNotOptimize(g_inputWork);
        ++frames;
    }
    state.SetItemsProcessed(frames);
    StopInputBenchGame();
}
BENCHMARK(BM_PlainBoxes)->Unit(benchmark::kMicrosecond);

// Ten fingers held down (steady state: their drags have started and post nothing while still).
void BM_GestureUpdate(benchmark::State& state)
{
    InputBenchGame game;
    StartInputBenchGame(&game, 1, true);
    auto fingers = [] {
        for (int32_t d = 0; d < 10; ++d)
        {
            // The ten fingers stand at x = 40 to 580, 60 apart, and return to the same spots in
            // each call, so none of them moves.
            Device_SetRawPosition(d, 40 + d * 60, 200);
            IO_SetDeviceButtonWord(d, 1);
        }
        // The test clock moves only when told to, so time-based gesture steps would never come due
        // without this.
        host::Clock_AdvanceTestTime(16667);
        IO_StartStep();
    };
    // These 30 untimed frames carry the touches past their start, so the loop below measures
    // fingers that are simply held.
    for (int i = 0; i < 30; ++i)
    {
        fingers();
        Run_UpdateGestures();
    }
    int64_t frames = 0, allocations = 0;
    for (auto _ : state)
    {
        fingers();
        // Taken after fingers(), so allocations made while setting up the touches are left out,
        // though their time is part of the measurement.
        const int64_t before = MemoryManager::AllocationCount();
        Run_UpdateGestures();
        allocations += MemoryManager::AllocationCount() - before;
        ++frames;
    }
    g_gestureAllocations = frames > 0 ? static_cast<double>(allocations) / frames : 0;
    state.SetItemsProcessed(frames);
    StopInputBenchGame();
}
BENCHMARK(BM_GestureUpdate)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    InstanceIdMap_Init();
    // Puts the clock under the control of the benchmarks before any of them starts a game.
    host::Clock_SetTestTime(0);
    IO_Init();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    const double mouse = reporter.NsPerItem("BM_MousePhase") / 1000;
    const double plain = reporter.NsPerItem("BM_PlainBoxes") / 1000;
    const double gestures = reporter.NsPerItem("BM_GestureUpdate") / 1000;
    std::printf("\nMouse phase, %d instances with Mouse 0 and enter/leave, pointer moving (aim: at or below 2x):\n",
                kInputBenchInstances);
    std::printf("  mouse phase %.1f us per frame; plain box loop %.1f us; ratio %.2f; allocations per frame %.1f\n",
                mouse, plain, plain > 0 ? mouse / plain : 0, g_mouseAllocations);
    std::printf("Gesture update, 10 touches down: %.2f us per frame; allocations per frame %.1f\n", gestures,
                g_gestureAllocations);
    return 0;
}
