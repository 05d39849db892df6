#include "DataFile/ByteCodeLoad.h"

#include "Code/Code_Code.h"
#include "Code/Code_Function.h"
#include "Code/Code_Running.h"
#include "Code/Code_Script.h"
#include "Code/Code_Variable.h"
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
    if (g_pGlobal == nullptr)
    {
        RValue global;
        JS_NewObject(&global);
        g_pGlobal = global.pObj;
    }
    return true;
}
bool Succeed()
{
    return true;
}
void IgnoreHeader(const GameHeader&) {}
} // namespace

bool LoadByteCodeGame(const std::vector<uint8_t>& file, void (*registerBuiltins)())
{
    FreeByteCodeGame();
    g_register = registerBuiltins;
    RunnerLoadHooks& h = Runner_LoadHooks();
    h = RunnerLoadHooks{};
    h.registerBuiltins = Register;
    h.beginChunkPass = MakeGlobal;
    h.endChunkPass = Succeed;
    h.applyHeader = IgnoreHeader;
    Runner_InstallCodeChunkReaders();
    Script_InstallChunkReaders();
    g_Running = true;
    return Runner_ReadGameHeader(file.data(), file.size()) && Runner_LoadChunks(file.data(), file.size()) &&
           Script_BindAll();
}

void FreeByteCodeGame()
{
    Script_Free();
    Code_Free();
    Code_Function_Free();
    Code_Variable_Free();
    Runner_ClearGameData();
}
} // namespace datafile
