// Starting and ending the game and its rooms: the start of the main loop (Run_Start), the game's
// preparation (Game_Prepare), StartGame and EndGame, entering and leaving rooms (StartRoom,
// EndRoom) with the running rooms they build from the room templates, and the persistent
// instances that travel from room to room.
#pragma once

#include <cstdint>
#include <memory>

class CRoom;
class Instance;

// "Done ObjectLists" and the rest of the game's start: the running-room table, persistent
// instances of a previous game dropped, the first room of the room order (unless the game already
// ended), and one immediate switch when the start asked for another room.
void StartGame();
// Ends the current room (ending the game), frees every running room, and resets what the game's
// run left behind (collision trees, a full collection).
void EndGame();
// Enters the room: a persistent running copy kept from an earlier visit (its instances back in
// their object lists and the id map), else a new running copy of the template with its instances;
// the travelling persistent instances join; then, in order, PreCreate, Create and creation code of
// each new instance, Game Start (`starting`), the room's creation code and Room Start.
void StartRoom(int32_t index, bool starting);
// Leaves the current room: Room End (and Game End), the persistent instances set aside to travel;
// a persistent room keeps its other instances out of their object lists and the id map, a room
// that is not persistent is freed.
void EndRoom(bool endingGame);

// The draw colour, the game's frame rate from the header's game speed (unset when the header has
// none), score 0, lives -1. True.
bool Game_Prepare();

// Sets the running flag and starts the game once per engine start, resets the frame timing and
// prints "Entering main loop." between two lines of stars (printing log).
void Run_Start();

// The rollback layer's room switch: EndRoom, then StartRoom (index, not starting).
void Run_RollbackRoomSwitch(int32_t index);

// The running copy at an index of the running-room table, or null.
CRoom* Run_GetRunningRoom(int32_t index);
int32_t Run_RunningRoomCount();
// A loaded game's running rooms: the table gets `count` slots (slots beyond it are freed), and a
// slot's room is replaced (the old one freed).
void Run_ResizeRunningRooms(int32_t count);
void Run_SetRunningRoom(int32_t index, std::unique_ptr<CRoom> room);

// The travelling persistent instances, between EndRoom and the next StartRoom.
int32_t Run_PersistentCount();
Instance* Run_PersistentAt(int32_t n);
bool Run_IsPersistentInstanceId(int32_t id);
// Deletes the travelling instances (engine end); with the collector on, an instance it does not
// know is left to it.
void Run_FreePersistent();
// Empties the object-change and layer-change lists.
void Run_ClearChangeLists();

// "Room switch from %s to %s" for the remote debugger, when the game is built for debugging.
void Run_QueueRoomSwitchMessage(int32_t next);
