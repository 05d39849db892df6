// The game's tables, made from its lists, and its registration with the engine: linking the game
// library into a program makes it the program's compiled game.
#include "Game.h"

#include "Quillfire.h"

namespace game
{
#include "Code/Code_CompiledList_Define.h"
} // namespace game

namespace
{
const bool g_gameRegistered = (Quillfire_SetCompiledGame(game::Register), true);
} // namespace
