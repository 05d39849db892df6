/*
 * Paces and runs the frames of the main loop and acts on the room code they leave pending.
 * Run_Tick spends the frame's spare time, then takes the frame lock and lets DoAStep run input,
 * Run_Update, Run_Draw and the collector before SwitchRoom reads Run_PendingRoom. That code is the
 * shared signal: once an event sets it, PhaseEndsStep ends the step, Run_Draw does nothing and the
 * request is resolved after the frame has ended. Instance changes queued by events wait in
 * g_InstanceLists until UpdateActiveLists applies them between phases. Run_ResetFrameTiming has to
 * run before the first tick.
 */
#include "Run/Run_Frame.h"

#include <cmath>

#include "Code/Code_Error.h"
#include "Code/Code_Exception.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_Nursery.h"
#include "Collision/Collision_Events.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Graphics/Graphics_LayerEffect.h"
#include "Graphics/Graphics_TextureGroupLoad.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "IO/IO_Gamepad.h"
#include "IO/IO_Main.h"
#include "IO/IO_Pause.h"
#include "IO/IO_VirtualKey.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Lists.h"
#include "Networking/Networking.h"
#include "Object/QFLObject.h"
#include "Particle/Particle_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/JobManager.h"
#include "Platform/Mutex.h"
#include "Networking/NetworkManager.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Room/Room_Draw.h"
#include "Room/Room_Main.h"
#include "Run/Run_Async.h"
#include "Run/Run_Game.h"
#include "Run/Run_Input.h"
#include "Run/Run_Phases.h"
#include "Run/Run_SaveGame.h"
#include "Run/Run_TimeSource.h"
#include "Runner/Runner_CommandLine.h"
#include "Runner/Runner_Load.h"
#include "Sequence/Sequence_Events.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Playback.h"
#include "Sound/Audio_Interface.h"
#include "Support/Support_FrameRate.h"
#include "Support/Support_Timing.h"

int32_t Run_PendingRoom = ROOM_CODE_NONE;
CRoom* Run_Room = nullptr;
int32_t Run_RoomIndex = -1;
int32_t g_RunTransitionKind = 0;

void Run_SetPendingRoom(int32_t code)
{
    Run_PendingRoom = code;
}

void Run_SetRoom(CRoom* room)
{
    Run_Room = room;
}

int32_t g_Fps = 0;
int64_t g_DeltaTime = 0;
int64_t g_FrameCounter = 0;
RunFrameSettings g_RunFrame;
RunFrameCounters g_RunCounters;

void Run_SetFrameSettings(const RunFrameSettings& settings)
{
    g_RunFrame = settings;
}

namespace
{
// A game-ending error report ends the game at the next frame.
void EndGameOnError()
{
    Run_PendingRoom = ROOM_CODE_ABORT;
}
const bool kFrameErrorHookInstalled = (Error_SetGameEndHook(EndGameOnError), true);

// The frame lock; buffers take it from other threads.
Mutex g_bufferMutex{"g_pBufferMutex"};

// Engine clock readings in microseconds, each with its own use: tickStart advances the real-time
// sources, lastWaitEnd measures the work since the wait, secondStart bounds the fps window and
// lastStepStart gives delta_time.
struct FrameTimes
{
    int64_t tickStart = 0;
    int64_t lastWaitEnd = 0;
    int64_t secondStart = 0;
    int32_t framesThisSecond = 0;
    int64_t lastStepStart = 0;
};
FrameTimes g_frameTimes;

struct FrameHookState
{
    RunFrameHook hook = nullptr;
    alignas(16) unsigned char data[256] = {};
    int64_t rollbackFrame = 0;
    int64_t rollbackConfirmedFrame = 0;
    bool rollbackActive = false;
};
FrameHookState g_frameHook;

// The wait: main-thread jobs first, then releasing pooled script objects, then sleeping out what is
// left of the budget.
void WaitOutFrameBudget(int64_t budget)
{
    if (g_JobManager != nullptr) budget = g_JobManager->RunMainThreadJobs(budget);
    g_RunCounters.lastReleased = 0;
    if (budget <= 0)
    {
        Timing_Sleep(0);
        return;
    }
    const int64_t start = Timing_GetTime();
    g_RunCounters.lastReleased = QFLObject::ReleaseFreeListsWithin(start, budget);
    // The release pass may take less or more than its share, so the remainder is measured again.
    // With start 1000, a budget of 5000 and the clock now at 3000, 3000 microseconds are slept; an
    // overrun gives 0.
    const int64_t left = start + budget - Timing_GetTime();
    Timing_Sleep(left > 0 ? left : 0);
}

// After a phase: the deferred changes are applied, and a pending room change ends the step.
bool PhaseEndsStep()
{
    UpdateActiveLists();
    return Run_PendingRoom != ROOM_CODE_NONE;
}
} // namespace

void Run_ResetFrameTiming()
{
    // Run_Start calls this once the game has started, so the time spent starting counts neither
    // against the first frame's budget nor in its delta_time.
    const int64_t now = Timing_GetTime();
    g_frameTimes.lastWaitEnd = now;
    g_frameTimes.secondStart = now;
    g_Fps = 0;
    g_frameTimes.framesThisSecond = 0;
    g_frameTimes.lastStepStart = now;
    g_frameTimes.tickStart = now;
}

int64_t Run_FrameBudget(double target, int64_t sinceWait)
{
    if (!(target > 0)) return 0;
    // A target above the int range is held there, so the speed stays a positive whole number.
    const double clamped = target < 2147483647.0 ? target : 2147483647.0;
    const int32_t speed = clamped >= 1 ? static_cast<int32_t>(clamped) : 1;
    // At a target of 60 with 4000 microseconds already used this is 16666.67 - 4000, returned as
    // 12666. A target of 0.5 counts as speed 1, a whole second.
    float budget = 1000000.0f / static_cast<float>(speed) - static_cast<float>(sinceWait);
    if (!(budget > 0)) return 0;
    if (budget > 1000000.0f) return 1000000;
    return static_cast<int64_t>(budget);
}

int64_t Run_DisplayCycleBudget(int64_t budget, double target)
{
    if (g_RunFrame.timingMethod != RUN_TIMING_DISPLAY_CYCLE || !g_RunFrame.displayCycleActive || !(target > 0))
        return budget;
    const int32_t speed = target < 2147483647.0 ? static_cast<int32_t>(target) : 2147483647;
    if (speed <= 0) return budget;
    const double ratio = static_cast<double>(g_RunFrame.displayFrequency) / speed;
    const double whole = std::round(ratio);
    // At 60 Hz a target of 30 gives the ratio 2, so the display cycle does the pacing and the wait
    // is 0. A target of 50 gives 1.2, too far from 1, and 10 gives 6, above the limit of 4; both
    // keep their budget.
    return std::fabs(ratio - whole) < 0.1 && whole <= 4 ? 0 : budget;
}

// ---- The frame pieces ----------------------------------------------------------------------------

namespace
{
int64_t g_fixedFrameMicros = 0;
} // namespace

void Run_SetFixedFrameTime(int64_t micros)
{
    g_fixedFrameMicros = micros > 0 ? micros : 0;
}

void Run_FrameBegin()
{
    const int64_t now = Timing_GetTime();
    g_DeltaTime = g_fixedFrameMicros > 0 ? g_fixedFrameMicros : now - g_frameTimes.lastStepStart;
    // Moved on even while a fixed frame time is set, so the first measured delta after switching
    // back covers one frame and not the whole fixed period.
    g_frameTimes.lastStepStart = now;
    g_RenderStateManager.FlushAll();
}

void Run_ProcessIO()
{
    IO_StartStep();
    OS_PauseLatchStep();
}

void Run_UpdateThunk()
{
    Run_Update();
}

void Run_DrawThunk()
{
    Run_Draw();
}

void Run_CollectGarbage()
{
    if (Run_PendingRoom == ROOM_CODE_NONE) GC_Step(-1);
}

bool Run_SwitchRoomThunk()
{
    return SwitchRoom();
}

void DoAStep()
{
    Run_LoadPending();
    // The hook takes over everything below, Run_FrameBegin included: delta_time and the input
    // state move on in such a frame if the hook calls the frame pieces itself.
    if (g_frameHook.hook != nullptr)
    {
        g_frameHook.hook(g_frameHook.data);
        return;
    }
    Run_FrameBegin();
    DebugOverlay_TimingBegin(0xff00ff00u, "IO&Kelquo");
    Run_ProcessIO();
    DebugOverlay_TimingEnd();
    DebugOverlay_TimingBegin(0xff0000ffu, "Update");
    Run_Update();
    DebugOverlay_TimingEnd();
    DebugOverlay_TimingBegin(0xff00ffffu, "Draw");
    Run_Draw();
    DebugOverlay_TimingEnd();
    DebugOverlay_TimingBegin(0xffff0000u, "Garbage Collector");
    Run_CollectGarbage();
    DebugOverlay_TimingEnd();
}

void Run_Update()
{
    CRoom* room = Run_Room;
    if (room == nullptr) return;

    // Both flags are gathered in the loop below, ahead of the Begin Step events. When no instance
    // has a running timeline at this point, one started in Begin Step has to wait for the next
    // step, since Run_Timelines is not called.
    bool anyTimeline = false;
    bool anyPath = false;
    for (Instance* i = room->m_activeInstances.first; i != nullptr;)
    {
        Instance* next = i->nextActive;
        i->xprevious = i->x;
        i->yprevious = i->y;
        if (i->pathState != nullptr)
        {
            i->pathState->path_positionprevious = i->pathState->path_position;
            if (i->pathState->path_index >= 0) anyPath = true;
        }
        if ((i->m_instanceFlags & INSTANCE_TIMELINE_RUNNING) != 0) anyTimeline = true;
        Run_AnimateInstance(i);
        i = next;
    }

    room->PreStep();
    Sequence_CallRoomHooks(room, EVENT_STEP, EVENT_STEP_BEGIN);
    HandleStep(EVENT_STEP_BEGIN);
    if (PhaseEndsStep()) return;
    Network_Update();
    if (PhaseEndsStep()) return;
    if (anyTimeline) Run_Timelines();
    if (PhaseEndsStep()) return;
    Run_TimeSources();
    if (PhaseEndsStep()) return;
    HandleAlarm();
    if (PhaseEndsStep()) return;
    Run_HandleKeyboard();
    if (PhaseEndsStep()) return;
    Run_EmptyStep();
    if (PhaseEndsStep()) return;
    HandleMouse();
    if (PhaseEndsStep()) return;
    EffectsManager::Step(room);
    Sequence_UpdateRoom(room);
    Sequence_CallRoomHooks(room, EVENT_STEP, EVENT_STEP_NORMAL);
    if (PhaseEndsStep()) return;
    HandleStep(EVENT_STEP_NORMAL);
    if (PhaseEndsStep()) return;
    // Sequence messages are dispatched once the Step events are through and cleared at once, so
    // that the next step does not handle them again.
    Sequence_DispatchSpriteMessageEvents();
    Sequence_ClearSpriteMessageEvents();
    // The result decides on the collision phase: when it is true, HandleCollision is left out
    // further down.
    const bool physicsMoved = HandleInstanceMovement(anyPath);
    if (PhaseEndsStep()) return;
    HandleOther();
    if (PhaseEndsStep()) return;
    Run_ProcessAsync();
    if (PhaseEndsStep()) return;
    if (!physicsMoved) HandleCollision();
    if (PhaseEndsStep()) return;
    Sequence_CallRoomHooks(room, EVENT_STEP, EVENT_STEP_END);
    HandleStep(EVENT_STEP_END);
    if (PhaseEndsStep()) return;
    ParticleSystem_UpdateAll();
    // The live-wallpaper link, in that mode only.
    if (g_CommandLine.wallpaper)
        if (NetworkManager* link = NetworkManager_Get()) link->Process();
}

void Run_Draw()
{
    if (Run_PendingRoom != ROOM_CODE_NONE) return;
    if (TextureLoadManager* loader = TextureLoadManager_Get()) loader->Update();
    if (Run_Room != nullptr) Run_Room->RemoveDeadInstances(true);
    if (g_RunFrame.drawEnabled)
    {
        DrawRoom();
        UpdateActiveLists();
    }
    UpdateActiveLists();
    ++g_RunCounters.drawnFrames;
}

void UpdateActiveLists()
{
    ProfilerScope profile(PROFILE_KIND_SECTION, PROFILE_UpdateActiveLists);
    InstanceListState& lists = g_InstanceLists;
    CRoom* room = Run_Room;
    if (lists.activationChanges.count != 0 && room != nullptr) room->UpdateActivation();
    // Emptied even without a room, when there is nothing to apply the changes to; old entries
    // would otherwise be applied to the next room.
    lists.activationChanges.Clear();
    // An object change re-links the instance; the list may not change while it is walked.
    for (int32_t n = 0; n < lists.objectChanges.count; ++n)
        lists.objectChanges.items[n]->ApplyObjectChange();
    lists.objectChanges.Clear();
    if (room != nullptr)
        for (int32_t n = 0; n < lists.layerChanges.count; ++n)
            Layer_UpdateInstanceDepth(room, lists.layerChanges.items[n]);
    lists.layerChanges.Clear();
    ParticleSystem_RelayerQueued();
    Audio_SubTick();
}

bool SwitchRoom()
{
    switch (Run_PendingRoom)
    {
        case ROOM_CODE_END:
        case ROOM_CODE_ABORT:
            g_Running = false;
            return true;
        case ROOM_CODE_NONE:
            return false;
        case ROOM_CODE_LOAD:
            // The file is read and queued now; the load itself runs at the start of the next step.
            Run_PendingRoom = ROOM_CODE_NONE;
            Run_LoadGameFile(Run_GetPendingLoadFile());
            Run_SetPendingLoadFile(nullptr);
            return false;
        case ROOM_CODE_RESTART:
            EndGame();
            Gamepad_AnnounceConnected();
            Run_PendingRoom = ROOM_CODE_NONE;
            StartGame();
            Debug_RestoreBreakpointsAfterRestart();
            return false;
        default:
            if (Run_PendingRoom < 0)
            {
                // No other negative code is ever asked for; treat one like nothing pending.
                Run_PendingRoom = ROOM_CODE_NONE;
                return false;
            }
            {
                // Copied because StartRoom clears Run_PendingRoom. The message comes first since
                // it reads the old room's name through Run_RoomIndex. A request for the current
                // room takes the same path: it is built anew, or resumed if it is persistent.
                const int32_t next = Run_PendingRoom;
                Run_QueueRoomSwitchMessage(next);
                EndRoom(false);
                StartRoom(next, false);
                Debug_RestoreBreakpointsAfterRestart();
            }
            return false;
    }
}

double Run_Tick()
{
    g_Profiler.BeginFrame();
    Nursery_Reset();

    const int64_t now = Timing_GetTime();
    const int64_t previousTickStart = g_frameTimes.tickStart;
    g_frameTimes.tickStart = now;
    if (g_frameTimes.lastWaitEnd > now) g_frameTimes.lastWaitEnd = now;
    TimeSource_AdvanceRealTime(now - previousTickStart);
    g_FrameRate.Tick();

    const double target = g_FrameRate.target.load();
    // The profiler's own time of the previous frame is not part of the frame's work.
    int64_t budget = Run_FrameBudget(target, now - g_frameTimes.lastWaitEnd - static_cast<int64_t>(g_ProfilerLastOverhead));
    // If the previous frame worked 4000 microseconds, 500 of them in the profiler, 3500 count: at
    // 60 frames a second the budget is 13166. The display cycle may then set it to 0.
    budget = Run_DisplayCycleBudget(budget, target);
    g_RunCounters.lastBudget = 0;
    if (g_RunFrame.timingEnabled && g_RunFrame.timingMethod != RUN_TIMING_DISPLAY_CYCLE_NO_WAIT)
    {
        g_RunCounters.lastBudget = budget;
        DebugOverlay_TimingBegin(0xff804040u, "TimingWait");
        Profiler_BeginScope(PROFILE_KIND_SECTION, PROFILE_RoomSpeedSync, "RoomSpeedSync");
        WaitOutFrameBudget(budget);
        Profiler_EndScope();
        DebugOverlay_TimingEnd();
    }
    else if (g_JobManager != nullptr)
    {
        // Without a wait the main-thread jobs still get their turn each frame (one job at the
        // least): asynchronous results would otherwise never arrive.
        g_JobManager->RunMainThreadJobs(0);
    }

    g_frameTimes.lastWaitEnd = Timing_GetTime();
    // Compares whole seconds of the clock: going from 5,999,000 to 6,001,000 passes from 5 to 6
    // and closes the window. The frame now starting is counted in the new one.
    if (g_frameTimes.lastWaitEnd / 1000000 > g_frameTimes.secondStart / 1000000)
    {
        g_Fps = g_frameTimes.framesThisSecond;
        g_frameTimes.framesThisSecond = 0;
        g_frameTimes.secondStart = g_frameTimes.lastWaitEnd;
    }
    ++g_frameTimes.framesThisSecond;

    try
    {
        // Held from the audio tick through the step, the draw and the room switch, so a thread
        // that takes the lock sees the state between frames. Leaving the try block releases it,
        // also before the catch handler runs.
        MutexLock lock(g_bufferMutex);
        Audio_Tick();
        // While the debugger pauses the game, the step, the drawing and the room switch are left
        // out, but audio, virtual keys, the debugger update and the frame counter go on.
        if (!g_RunFrame.debuggerPause)
        {
            // display_reset's countdown: the last step resets the device before the frame starts.
            if (g_DeviceResetCountdown >= 2)
                --g_DeviceResetCountdown;
            else if (g_DeviceResetCountdown == 1)
            {
                // A countdown of 3 goes to 2 and 1 in two frames and resets the device in the
                // third.
                GR_D3D_ResetDevice();
                g_DeviceResetCountdown = 0;
            }
            Start_Frame();
            // Remembered because the profiler may be switched on or off during the step; EndStep
            // runs when it was active at both ends, so it has a matching BeginStep.
            const bool profiledStep = g_ProfilerActive;
            if (profiledStep) g_Profiler.BeginStep();
            DoAStep();
            if (profiledStep && g_ProfilerActive) g_Profiler.EndStep();
            End_Frame(Run_PendingRoom < 0 && g_RunFrame.drawEnabled ? 1 : 0);
            // A game change overrides any other pending code, a room index included, and makes
            // SwitchRoom end the run.
            if (g_PendingGameChange.pending) Run_PendingRoom = ROOM_CODE_ABORT;
            if (SwitchRoom())
            {
                g_Profiler.EndFrame();
                Debug_Update();
                return 60;
            }
        }
        VirtualKey_Draw();
        g_Profiler.EndFrame();
        Debug_Update();
    }
    catch (KQQFLException& e)
    {
        // Other exception types leave Run_Tick. For a script exception the profiler frame is
        // closed first, because the throw may have skipped the EndFrame of the normal path.
        g_Profiler.EndFrame();
        Script_ReportUncaughtException(&e.Value());
    }
    ++g_FrameCounter;
    JobManager_SetFrameCounter(g_FrameCounter);
    return g_FrameRate.Get();
}

// ---- The frame hook and the rollback frame numbers -----------------------------------------------

void Run_SetFrameHook(RunFrameHook hook)
{
    g_frameHook.hook = hook;
}

void* Run_GetFrameHookData()
{
    return g_frameHook.data;
}

void Run_SetRollbackFrame(int64_t frame)
{
    g_frameHook.rollbackFrame = frame;
}

int64_t Run_GetRollbackFrame()
{
    // Outside rollback the plain frame counter stands in; a number set while rollback is inactive
    // is stored and shows once it is active.
    return g_frameHook.rollbackActive ? g_frameHook.rollbackFrame : g_FrameCounter;
}

void Run_SetRollbackConfirmedFrame(int64_t frame)
{
    g_frameHook.rollbackConfirmedFrame = frame;
}

int64_t Run_GetRollbackConfirmedFrame()
{
    return g_frameHook.rollbackActive ? g_frameHook.rollbackConfirmedFrame : g_FrameCounter;
}

void Run_SetRollbackActive(bool active)
{
    g_frameHook.rollbackActive = active;
}

bool Run_GetRollbackActive()
{
    return g_frameHook.rollbackActive;
}
