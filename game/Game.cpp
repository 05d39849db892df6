// The game's tables, made from its lists, and its registration with the engine: linking the game
// library into a program makes it the program's compiled game, bound to data files whose header
// carries the game's id.
#include "Game.h"

#include "Quillfire.h"

namespace game
{
#include "Code/Code_CompiledList_Define.h"
} // namespace game

namespace
{
const bool g_gameRegistered = (Quillfire_SetCompiledGame(game::Register),
                               Quillfire_AddCompiledGame(game::kGameId, game::Register), true);
} // namespace
