// The frame loop: its state (the pending room code, the current room, timing, the frame hook and
// the rollback frame numbers), one frame (Run_Tick: the wait, then under the frame lock the step,
// the draw and the room switch), the event phases of the step in their fixed order (Run_Update),
// the draw half (Run_Draw) and the application of deferred instance changes (UpdateActiveLists).
#pragma once

#include <cstdint>

#include "Code/Code_Running.h"

class CRoom;

// Pending room codes: nothing pending, a room index, or one of the codes below.
constexpr int32_t ROOM_CODE_NONE = -1;
constexpr int32_t ROOM_CODE_END = -100;     // game_end
constexpr int32_t ROOM_CODE_RESTART = -200; // game_restart
constexpr int32_t ROOM_CODE_LOAD = -300;    // load the queued saved game
// End after a failed room request, a game change or a game-ending error report.
constexpr int32_t ROOM_CODE_ABORT = -400;

// Timing methods (display_set_timing_method).
constexpr int32_t RUN_TIMING_TIMER = 0;
constexpr int32_t RUN_TIMING_DISPLAY_CYCLE = 1;
constexpr int32_t RUN_TIMING_DISPLAY_CYCLE_NO_WAIT = 2;

// The room switch request that SwitchRoom reads after the frame.
extern int32_t Run_PendingRoom;
void Run_SetPendingRoom(int32_t code);

// The current room (null outside a room) and its index.
extern CRoom* Run_Room;
void Run_SetRoom(CRoom* room);
extern int32_t Run_RoomIndex;
// transition_kind: 0 whenever a room change is asked for.
extern int32_t g_RunTransitionKind;

// Frame timing (microseconds of the engine clock).
extern int32_t g_Fps;          // frames in the last whole second
extern int64_t g_DeltaTime;    // delta_time: between the starts of the last two steps
extern int64_t g_FrameCounter; // frames run

// What paces and shows the frames: the wait, the display cycle and the draw events.
struct RunFrameSettings
{
    bool timingEnabled = true;
    int32_t timingMethod = RUN_TIMING_DISPLAY_CYCLE;
    float displayFrequency = 60.0f;
    bool displayCycleActive = false;
    bool drawEnabled = true;
    bool debuggerPause = false;
};
extern RunFrameSettings g_RunFrame;
void Run_SetFrameSettings(const RunFrameSettings& settings);

// Counters of what the frame did, for the summary of a run and for tests.
struct RunFrameCounters
{
    int64_t drawnFrames = 0;
    int64_t lastBudget = 0;    // the budget of the last wait, microseconds
    int64_t lastReleased = 0;  // pooled objects released in the last wait
};
extern RunFrameCounters g_RunCounters;

// The end of the last wait and the start of the one-second window become now, fps and the frame
// count of the window 0, and the previous step start now (Run_Start).
void Run_ResetFrameTiming();

// One frame: the temporary-string nursery is reset, what is left of the frame budget goes to the
// main-thread jobs, to releasing pooled script objects and then to sleeping; then under the frame
// lock the audio tick, the display reset, the step (DoAStep) and the pending room change
// (SwitchRoom). Returns the frame rate for the next tick, or 60 when the game ended in this frame.
// An exception out of the frame is reported as uncaught.
double Run_Tick();
// The step of one frame: a queued saved game is loaded first; then the frame hook when one is installed, else delta_time, the render-state
// flush, the input update and the pause latch, Run_Update, Run_Draw and, when no room change is
// pending, a collection step.
void DoAStep();
// Every event phase in order, applying the deferred instance changes after each from Begin Step on
// and returning as soon as a room change is pending.
void Run_Update();
// Nothing while a room change is pending; else the dead instances go and the room's draw events
// run (DrawRoom) when drawing is enabled.
void Run_Draw();
// Applies the deferred instance changes: activation (the room's lists rebuilt), object changes,
// layer changes; the lists are emptied; then the audio sub-tick.
void UpdateActiveLists();
// Acts on the pending room code: -100 and -400 clear the running flag and return true; -200
// restarts the game; -300 reads and queues the pending saved-game file; a room index switches
// rooms; -1 does nothing.
bool SwitchRoom();

// The frame budget in microseconds for a frame-rate target (0 or less: none) when `sinceWait`
// microseconds passed since the end of the previous wait: 1,000,000 / speed minus that, computed
// in single precision, held in 0..1,000,000. No target gives 0.
int64_t Run_FrameBudget(double target, int64_t sinceWait);
// The budget after the display cycle: 0 when the timing method is the display cycle, the cycle is
// active and the display frequency over the speed is within 0.1 of a whole number up to 4.
int64_t Run_DisplayCycleBudget(int64_t budget, double target);

// The frame pieces an external frame driver (the frame hook) calls in place of DoAStep's body.
void Run_FrameBegin();
// A fixed frame time: while `micros` is above 0, every frame's start gives delta_time that many
// microseconds instead of the time measured since the previous frame's start (the main program's
// virtual clock, on which other threads' waits move the clock on too); 0 measures again.
void Run_SetFixedFrameTime(int64_t micros);
void Run_ProcessIO();
void Run_UpdateThunk();
void Run_DrawThunk();
void Run_CollectGarbage();
bool Run_SwitchRoomThunk();

// The frame hook: replaces the body of DoAStep (null: none); it gets the data area.
using RunFrameHook = void (*)(void* data);
void Run_SetFrameHook(RunFrameHook hook);
void* Run_GetFrameHookData();
void Run_SetRollbackFrame(int64_t frame);
int64_t Run_GetRollbackFrame();
void Run_SetRollbackConfirmedFrame(int64_t frame);
int64_t Run_GetRollbackConfirmedFrame();
void Run_SetRollbackActive(bool active);
bool Run_GetRollbackActive();
