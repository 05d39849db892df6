// The frame loop's state.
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

// The room switch request that SwitchRoom reads after the frame.
extern int32_t Run_PendingRoom;
void Run_SetPendingRoom(int32_t code);

// The current room (null outside a room) and its index.
extern CRoom* Run_Room;
void Run_SetRoom(CRoom* room);
extern int32_t Run_RoomIndex;

// Frame timing (microseconds of the engine clock).
extern int32_t g_Fps;          // frames in the last whole second
extern int64_t g_DeltaTime;    // delta_time: between the starts of the last two steps
extern int64_t g_FrameCounter; // frames run

// The end of the last wait and the start of the one-second window become now, fps and the frame
// count of the window 0, and the previous step start now (Run_Start).
void Run_ResetFrameTiming();

// One frame: the temporary-string nursery is reset, what is left of the frame budget (from the
// game's frame-rate target) goes to the main-thread jobs and then to sleeping, then under the frame
// lock the step (DoAStep) and the pending room change (SwitchRoom). Returns the frame rate for the
// next tick, or 60 when the game ended in this frame.
double Run_Tick();
// The step of one frame: delta_time and, when no room change is pending, a collection step. The
// event phases and drawing have no instances to work on in this build.
void DoAStep();
// Acts on the pending room code: -100 and -400 clear the running flag and return true; -200
// restarts the game; a room index switches rooms; -1 does nothing.
bool SwitchRoom();

// The frame budget in microseconds for a frame-rate target (0 or less: none) when `sinceWait`
// microseconds passed since the end of the previous wait: 1,000,000 / speed minus that, computed
// in single precision, held in 0..1,000,000. No target gives 0.
int64_t Run_FrameBudget(double target, int64_t sinceWait);
