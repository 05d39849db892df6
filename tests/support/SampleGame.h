// A small game in the shape of compiled script code (SampleGame.cpp), declared by its two lists:
// the names its code uses (SampleGameNames.inc) and its functions (SampleGameFunctions.inc). It
// calls the built-ins "show_debug_message" and "method" and uses the built-in variable "score".
#pragma once

#include "Code/Code_CompiledList.h"

namespace sample
{
#define QF_GAME_NAMES "SampleGameNames.inc"
#define QF_GAME_FUNCTIONS "SampleGameFunctions.inc"
#include "Code/Code_CompiledList_Declare.h"
} // namespace sample
