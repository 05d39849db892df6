// The sample game that the main program plays until the game's own data file exists: two rooms
// (rm_field, and rm_keep, which is persistent), a persistent director that switches between them,
// spawners that create movers on an alarm, and movers that bounce on an alarm and are destroyed
// when they leave the room. Its compiled event code is declared by its two lists, its data file is
// made by the data-file writer (SampleData).
#pragma once

#include <cstdint>
#include <vector>

#include "Code/Code_CompiledList.h"

namespace sample
{
#define QF_GAME_NAMES "SampleNames.inc"
#define QF_GAME_FUNCTIONS "SampleFunctions.inc"
#include "Code/Code_CompiledList_Declare.h"

// The sample's game id in its header: the program plays the sample's code for a file with it.
constexpr uint32_t kGameId = 0x51465331;
// The object indices.
constexpr int32_t kDirector = 0;
constexpr int32_t kMover = 1;
constexpr int32_t kSpawner = 2;
// Frames the director spends in a room before it moves on.
constexpr int32_t kFramesPerRoom = 150;

// The sample's data file: objects, rooms, room order and the code of the lists.
std::vector<uint8_t> DataFile();
} // namespace sample
