#include "Run/Run_Frame.h"

#include <cmath>

#include "Code/Code_Error.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_Nursery.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/JobManager.h"
#include "Platform/Mutex.h"
#include "Run/Run_Game.h"
#include "Runner/Runner_CommandLine.h"
#include "Support/Support_FrameRate.h"
#include "Support/Support_Timing.h"

int32_t Run_PendingRoom = ROOM_CODE_NONE;
CRoom* Run_Room = nullptr;
int32_t Run_RoomIndex = -1;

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

int64_t g_tickStart = 0;
int64_t g_lastWaitEnd = 0;
int64_t g_secondStart = 0;
int32_t g_framesThisSecond = 0;
int64_t g_lastStepStart = 0;
} // namespace

void Run_ResetFrameTiming()
{
    const int64_t now = Timing_GetTime();
    g_lastWaitEnd = now;
    g_secondStart = now;
    g_Fps = 0;
    g_framesThisSecond = 0;
    g_lastStepStart = now;
}

int64_t Run_FrameBudget(double target, int64_t sinceWait)
{
    if (!(target > 0)) return 0;
    // A target above the int range is held there, so the speed stays a positive whole number.
    const double clamped = target < 2147483647.0 ? target : 2147483647.0;
    const int32_t speed = clamped >= 1 ? static_cast<int32_t>(clamped) : 1;
    float budget = 1000000.0f / static_cast<float>(speed) - static_cast<float>(sinceWait);
    if (!(budget > 0)) return 0;
    if (budget > 1000000.0f) return 1000000;
    return static_cast<int64_t>(budget);
}

void DoAStep()
{
    const int64_t now = Timing_GetTime();
    g_DeltaTime = now - g_lastStepStart;
    g_lastStepStart = now;
    g_RenderStateManager.FlushAll();
    if (Run_PendingRoom == ROOM_CODE_NONE) GC_Step(-1);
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
            g_ConsoleOutput.Output("SwitchRoom: loading a saved game is not part of this build\n");
            Run_PendingRoom = ROOM_CODE_NONE;
            return false;
        case ROOM_CODE_RESTART:
            EndGame();
            Run_PendingRoom = ROOM_CODE_NONE;
            StartGame();
            return false;
        default:
            if (Run_PendingRoom < 0)
            {
                // No other negative code is ever asked for; treat one like nothing pending.
                Run_PendingRoom = ROOM_CODE_NONE;
                return false;
            }
            {
                const int32_t next = Run_PendingRoom;
                EndRoom(false);
                StartRoom(next, false);
            }
            return false;
    }
}

double Run_Tick()
{
    Nursery_Reset();

    const int64_t now = Timing_GetTime();
    g_tickStart = now;
    if (g_lastWaitEnd > now) g_lastWaitEnd = now;
    g_FrameRate.Tick();

    int64_t budget = Run_FrameBudget(g_FrameRate.target.load(), now - g_lastWaitEnd);
    if (g_JobManager != nullptr) budget = g_JobManager->RunMainThreadJobs(budget);
    if (budget > 0)
    {
        const int64_t start = Timing_GetTime();
        const int64_t left = start + budget - Timing_GetTime();
        Timing_Sleep(left > 0 ? left : 0);
    }
    else
        Timing_Sleep(0);

    g_lastWaitEnd = Timing_GetTime();
    if (g_lastWaitEnd / 1000000 > g_secondStart / 1000000)
    {
        g_Fps = g_framesThisSecond;
        g_framesThisSecond = 0;
        g_secondStart = g_lastWaitEnd;
    }
    ++g_framesThisSecond;

    {
        MutexLock lock(g_bufferMutex);
        // display_reset's countdown: the last step resets the device before the frame starts.
        if (g_DeviceResetCountdown >= 2)
            --g_DeviceResetCountdown;
        else if (g_DeviceResetCountdown == 1)
        {
            GR_D3D_ResetDevice();
            g_DeviceResetCountdown = 0;
        }
        Start_Frame();
        DoAStep();
        End_Frame(Run_PendingRoom < 0 ? 1 : 0);
        if (g_PendingGameChange.pending) Run_PendingRoom = ROOM_CODE_ABORT;
        if (SwitchRoom()) return 60;
    }
    ++g_FrameCounter;
    JobManager_SetFrameCounter(g_FrameCounter);
    return g_FrameRate.Get();
}
