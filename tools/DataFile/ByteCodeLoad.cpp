/*
 * Loads a data file held in memory and binds its scripts, after clearing what an earlier load
 * left. The load hooks are plain function pointers, so the caller's registration function reaches
 * them through a file-level variable that is set before loading starts.
 */
#include "DataFile/ByteCodeLoad.h"

#include "DataFile/GameLoad.h"

#include "Code/Code_Code.h"
#include "Code/Code_Function.h"
#include "Code/Code_Running.h"
#include "Code/Code_Script.h"
#include "Code/Code_Variable.h"
#include "Debug/Debug_GameData.h"
#include "Function/Function_Internal.h"
#include "Object/JS_Object.h"
#include "Runner/Runner_Code.h"
#include "Runner/Runner_Load.h"
#include "Runner/Runner_Scripts.h"

namespace datafile
{
namespace
{
void (*g_register)() = nullptr;

void Register()
{
    if (g_register != nullptr) g_register();
    JS_RegisterInternalFunctions();
}
bool MakeGlobal()
{
    // Creates the global object once; a later load keeps one that already exists.
    if (g_pGlobal == nullptr)
    {
        RValue global;
        JS_NewObject(&global);
        JS_SetGlobal(global.pObj);
    }
    return true;
}
} // namespace

bool LoadByteCodeGame(const std::vector<uint8_t>& file, void (*registerBuiltins)(),
                      const std::vector<uint8_t>* debugSymbols)
{
    // Has to come before the debug symbols are loaded, because it frees those as well.
    FreeByteCodeGame();
    if (debugSymbols != nullptr)
        DebugSymbols_Load(debugSymbols->data(), static_cast<int32_t>(debugSymbols->size()));
    g_register = registerBuiltins;
    LoadHooks hooks;
    hooks.registerBuiltins = Register;
    hooks.beginChunkPass = MakeGlobal;
    InstallLoadHooks(hooks);
    Runner_InstallCodeChunkReaders();
    Script_InstallChunkReaders();
    Code_SetRunning(true);
    // Scripts are bound only if the file loaded.
    return LoadGameFile(file) && Script_BindAll();
}

void FreeByteCodeGame()
{
    Script_Free();
    Code_Free();
    DebugSymbols_Free();
    Code_Function_Free();
    Code_Variable_Free();
    Runner_ClearGameData();
}
} // namespace datafile
