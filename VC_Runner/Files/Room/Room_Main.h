// The room tables: the room templates by index with their names, read from the ROOM chunk, and the
// room order from the game header.
#pragma once

#include <cstdint>
#include <vector>

class CRoom;
struct DataChunk;
struct DataList;

// The ROOM chunk: a list of room entries, position i is room index i, an offset of 0 leaves the
// slot empty. Each entry's name, caption, size, speed, persistence, colours, creation code, flags
// and views are read (each view gets a camera); the legacy background and tile lists must be empty
// ("Background found", "Room tiles found"); the physics words are read from header version 6 on
// and a room with the world flag gets its physics world. The instance records stay where they are
// in the game data, their code words replaced by code-table indices; an empty instance list has
// its list word set to 0. The layer list (flags 0x20000 on) becomes the room's layers, the
// sequence list (0x30000 on) its sequence elements. False, with the reason as the file's error,
// for a malformed entry.
bool ROOM_Load(const DataChunk& chunk);
// Installs ROOM_Load into the chunk pass.
bool Room_InstallChunkReader();

// The room order from the header's list of room indices (copied; the list points into the game
// data). A count of 0 empties the order.
void Room_SetOrder(const DataList& order);
int32_t Room_OrderCount();
// The reference type of room values.
constexpr int32_t ROOM_REF_TYPE = 0x1000003;

// The first and the last room of the order; -1 when the order is empty.
int32_t Room_First();
int32_t Room_Last();
// The room before / after `room` in the order; -1 for the first / last room, a room not in the
// order, or an order of fewer than two rooms.
int32_t Room_Previous(int32_t room);
int32_t Room_Next(int32_t room);

// The next instance id and the next tile id that the header hands over.
void Room_SetNextInstanceId(uint32_t id);
uint32_t Room_GetNextInstanceId();
// Installs the instance group's reference check: an id passes when it is not above the instance id
// counter (the last id given out; new instances take the counter plus one).
void Room_InstallRefValidator();
void Room_SetNextTileId(uint32_t id);
uint32_t Room_GetNextTileId();

int32_t Room_GetCount();
// The number of slots that hold a room.
int32_t Room_CountExisting();
// Appends the index of every existing room, ascending.
void Room_ListIndices(std::vector<int32_t>* indices);
// A new empty room at the end of the table, named "__newroom<index>"; returns its index.
int32_t Room_Add();
// room_duplicate's core: a new room "__newroom<index>" at the end of the table, a run-time copy of
// the template (its own copies of the instance entries, no instances); -1 for a missing room.
int32_t Room_Duplicate(int32_t index);
// room_assign's core: a new room replaces the template at `index`, built as a copy of the template
// at `source` with its instances created in it. 1, or 0 when either index is negative, out of range
// or empty.
int32_t Room_Assign(int32_t index, int32_t source);
bool Room_Exists(int32_t index);
// The template at the index, or null.
CRoom* Room_Data(int32_t index);
// The name, "<undefined>" outside the table or for an empty slot.
const char* Room_GetName(int32_t index);
// The first existing room whose name equals `name` exactly; -1 when none.
int32_t Room_Find(const char* name);

// The preparation step of PrepareGame; there is nothing to do. True.
bool Room_Prepare();

// The default camera: made first when a chunk pass begins, so the room-view cameras follow it.
int32_t Room_CreateDefaultCamera();
int32_t Room_DefaultCamera();

// Before a chunk pass reads a new file: no rooms, an empty order, fresh layer and element ids.
void Room_ResetForLoad();
// Empties the template table, the names and the order, and frees their storage (engine end).
void Room_Shutdown();

// True when the pointer lies inside the loaded game data (such blocks are never freed), and the
// end of that data (null when none is loaded).
bool WAD_Contains(const void* pointer);
const uint8_t* WAD_End();
