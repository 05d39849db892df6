// The game's compiled script code, declared by its two lists: the names its code uses
// (GameNames.inc) and its functions (GameFunctions.inc). Each script unit, object and room has its
// own source file under scripts/, objects/ and rooms/; the assets they name come from the asset
// lists (content/Assets.h).
#pragma once

#include <cstdint>

#include "Code/Code_CompiledList.h"
#include "content/Assets.h"

namespace game
{
// The game id that the game's data file carries in its header: the main program runs the game's
// compiled code for files of this id.
constexpr uint32_t kGameId = 0x51464731;

#define QF_GAME_NAMES "GameNames.inc"
#define QF_GAME_FUNCTIONS "GameFunctions.inc"
#include "Code/Code_CompiledList_Declare.h"
} // namespace game
