// Saved games: the whole running game written into a buffer (the run state, the global variables,
// the cameras, every running room with its instances, the input state), and the load that replaces
// the running game with one at the start of the next step. A load checks the whole saved game
// before it changes anything, so a damaged one leaves the running game as it was. Main thread.
#pragma once

#include <cstdint>

class IBuffer;

// The saved game's format marker.
constexpr int32_t RUN_SAVE_MARKER = 853;

// Writes the saved game into the buffer of that index at its position; false when there is no such
// buffer.
bool Run_SaveGame(int32_t bufferIndex);
// Saves into a new buffer and writes its used bytes to the save-area file of that name; false when
// the name is null or the file could not be written.
bool Run_SaveGameFile(const char* name);
// Queues the buffer of that index for the next step's load; false (with a warning) while a file
// load is queued or when there is no such buffer. A second buffer queued replaces the first.
bool Run_QueueLoadGame(int32_t bufferIndex);
// Reads the file (the save area's, else the bundle's) into a temporary buffer and queues it; false
// with a warning for a null name, a missing file or a file load already queued.
bool Run_LoadGameFile(const char* name);
// Runs a queued load (the start of each step): nothing while none is queued. The temporary buffer of
// a file load is deleted afterwards in every case.
void Run_LoadPending();
// Reads the header rows (marker to draw-enabled flag) into the run state; false, with nothing
// changed, when the marker is not 853 or the rows are cut short.
bool Run_ReadSaveHeader(IBuffer* buffer);

// game_load's request: the file name the pending room code -300 loads (copied; null forgets it).
void Run_SetPendingLoadFile(const char* name);
const char* Run_GetPendingLoadFile();
// Forgets a queued load and the pending file name, deleting the temporary buffer.
void Run_ClearQueuedLoad();
