// The game's tables, made from its lists, and its registration with the engine: linking the game
// library into a program makes it the compiled game of the data files that carry its game id.
#include "Game.h"

#include "Quillfire.h"

namespace game
{
#include "Code/Code_CompiledList_Define.h"
} // namespace game

namespace
{
const bool g_gameRegistered = (Quillfire_AddCompiledGame(game::kGameId, game::Register), true);
} // namespace
