// The frame loop's state.
#pragma once

#include <cstdint>

class CRoom;

// Set by Run_Start once the game has started.
extern bool g_RunGameStarted;
// The running flag: set when the main loop starts, cleared when the game ends (room codes -100 and
// -400). Code runs only while it is set.
extern bool g_Running;

// Pending room codes: nothing pending, a room index, or one of the codes below.
constexpr int32_t ROOM_CODE_NONE = -1;
constexpr int32_t ROOM_CODE_END = -100;     // game_end
constexpr int32_t ROOM_CODE_RESTART = -200; // game_restart
constexpr int32_t ROOM_CODE_LOAD = -300;    // load the queued saved game
// End after a failed room request, a game change or a game-ending error report.
constexpr int32_t ROOM_CODE_ABORT = -400;

// The room switch request that SwitchRoom reads after the frame.
extern int32_t Run_PendingRoom;

// The current room (null outside a room) and its index.
extern CRoom* Run_Room;
extern int32_t Run_RoomIndex;
