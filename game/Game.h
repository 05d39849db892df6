// The game's compiled script code, declared by its two lists: the names its code uses
// (GameNames.inc) and its functions (GameFunctions.inc). Each script unit and object has its own
// source file under scripts/ and objects/.
#pragma once

#include "Code/Code_CompiledList.h"

namespace game
{
#define QF_GAME_NAMES "GameNames.inc"
#define QF_GAME_FUNCTIONS "GameFunctions.inc"
#include "Code/Code_CompiledList_Declare.h"
} // namespace game
