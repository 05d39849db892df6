// Starting and ending the game and its rooms: the start of the main loop (Run_Start), the game's
// preparation (Game_Prepare), StartGame and EndGame, and entering and leaving rooms (StartRoom,
// EndRoom) with the running rooms they build from the room templates.
//
// Rooms hold no instances in this build: a room whose template lists instance entries, or that has
// creation code, cannot be entered as the room editor made it. StartRoom then reports what it cannot
// do and ends the game (pending room -400) instead of running a room without its content.
#pragma once

#include <cstdint>

class CRoom;

// "Done ObjectLists" and the rest of the game's start: the running-room table, the first room of
// the room order (unless the game already ended), and an immediate switch when the start asked for
// another room.
void StartGame();
// Frees the current room (ending the game) and every running room.
void EndGame();
// Enters the room: a persistent running copy kept from an earlier visit, else a new running copy of
// the template. `starting`: the first room of the game.
void StartRoom(int32_t index, bool starting);
// Leaves the current room; a room that is not persistent is freed.
void EndRoom(bool endingGame);

// The draw colour, the game's frame rate from the header's game speed (unset when the header has
// none). True.
bool Game_Prepare();

// Sets the running flag and starts the game once per engine start, resets the frame timing and
// prints "Entering main loop." between two lines of stars (printing log).
void Run_Start();

// The running copy at an index of the running-room table, or null.
CRoom* Run_GetRunningRoom(int32_t index);
int32_t Run_RunningRoomCount();
