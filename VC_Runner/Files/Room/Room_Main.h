// The room tables: the room templates by index with their names, read from the ROOM chunk, and the
// room order from the game header.
#pragma once

#include <cstdint>

class CRoom;
struct DataChunk;
struct DataList;

// The ROOM chunk: a list of room entries, position i is room index i, an offset of 0 leaves the
// slot empty. Each entry's name, caption, size, speed, persistence, colours, creation code, flags
// and views are read; the legacy background and tile lists must be empty ("Background found",
// "Room tiles found"), the physics words are read from header version 6 on. The room's instance
// list is checked and kept; its layer and sequence lists must be empty, since layers and sequences
// are not part of this build. False, with the reason as the file's error, for a malformed entry.
bool ROOM_Load(const DataChunk& chunk);
// Installs ROOM_Load into the chunk pass.
bool Room_InstallChunkReader();

// The room order from the header's list of room indices (copied; the list points into the game
// data). A count of 0 empties the order.
void Room_SetOrder(const DataList& order);
int32_t Room_OrderCount();
// The first room of the order; -1 when the order is empty.
int32_t Room_First();

// The next instance id and the next tile id that the header hands over.
void Room_SetNextInstanceId(uint32_t id);
uint32_t Room_GetNextInstanceId();
// Installs the instance group's reference check: an id passes when it is not above the instance id
// counter (the last id given out; new instances take the counter plus one).
void Room_InstallRefValidator();
void Room_SetNextTileId(uint32_t id);

int32_t Room_GetCount();
bool Room_Exists(int32_t index);
// The template at the index, or null.
CRoom* Room_Data(int32_t index);
// The name, "<undefined>" outside the table or for an empty slot.
const char* Room_GetName(int32_t index);
// The first existing room whose name equals `name` exactly; -1 when none.
int32_t Room_Find(const char* name);

// The preparation step of PrepareGame; there is nothing to do. True.
bool Room_Prepare();

// Empties the template table, the names and the order (engine end, restart, and before a chunk
// pass reads a new file).
void Room_Shutdown();
