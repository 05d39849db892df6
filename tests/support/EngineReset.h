// One reset of the engine's modules for tests. Every module a test may leave state in is freed or
// cleared through its own call, in one order (what refers to others goes first: instances before
// the objects and rooms, scripts before the code they bind), when the scope starts and again when
// it ends, so that a test starts from the state of a fresh engine and leaves nothing behind. The
// variable name map stays: the test program makes it once (TestMain.cpp).
#pragma once

#include "Background/Background_Main.h"
#include "Buffer/Buffer_Async.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/Buffer_Vertex.h"
#include "Code/Code_Call.h"
#include "Code/Code_Code.h"
#include "Code/Code_CompiledGame.h"
#include "Code/Code_Function.h"
#include "Code/Code_Method.h"
#include "Code/Code_Running.h"
#include "Code/Code_Script.h"
#include "Code/GC_Bookkeeping.h"
#include "App/InputQuery.h"
#include "App/OS_Functions.h"
#include "App/VideoPlayback.h"
#include "IO/IO_Pause.h"
#include "Debug/Debug_Overlay.h"
#include "Extension/Extension.h"
#include "Extension/Extension_Class.h"
#include "Extension/Extension_Package.h"
#include "Function/Function_Date.h"
#include "Function/Function_Game.h"
#include "Instance/Instance_Snapshot.h"
#include "multiplayer/Rollback_State.h"
#include "Function/Function_File.h"
#include "Function/Function_FlexPanel.h"
#include "Function/Function_Gif.h"
#include "Instance/Instance.h"
#include "Language/Language.h"
#include "Motion/Motion_Grid.h"
#include "Motion/Motion_Planning.h"
#include "Networking/Networking_HTTP.h"
#include "Object/JS_Object.h"
#include "Object/Object_Main.h"
#include "Particle/Particle_Main.h"
#include "Path/Path_Main.h"
#include "Graphics/Graphics_LayerEffect.h"
#include "Room/Layer.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Run/Run_SaveGame.h"
#include "Run/Run_State.h"
#include "Run/Run_TimeSource.h"
#include "Runner/Runner_Load.h"
#include "Sequence/Sequence_Manager.h"
#include "Sound/Audio_Interface.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Text.h"
#include "Tags/TagManager.h"
#include "TimeLine/TimeLine.h"
#include "Variable/Variable_BuiltIn.h"
#include "IO/IO_Gamepad.h"
#include "IO/IO_GamepadMapping.h"
#include "Quillfire.h"

inline void ResetEngineModules()
{
    // The next engine start is a first start again, with its command line built from the bundle
    // path of the test that makes it (an ended run leaves the flag clear).
    Quillfire_ResetFirstStart();
    // The layer module's run-wide state (its script host is an instance), the sequences, the fonts,
    // the tilesets and the particles.
    Layer_DropScriptHost();
    Layer_ResetTargetRoom();
    Layer_SetForcedDepth(false, 0);
    SequenceManager::FreeAll();
    GR_Text_Free();
    Font_Free();
    Font_ForgetSDFShaders();
    TagManager_Free();
    Background_Free();
    Particle_FreeAll();
    // The layer effects (the rooms' effect values, the pool, the constructor instance) and the
    // definitions, which otherwise live for the whole process.
    EffectsManager::Shutdown();
    FX_FreeDefinitions();
    // The frame: the instances, the rooms, the run state, the object table.
    Instances_FreeAll();
    Room_Shutdown();
    Run_SetRoom(nullptr);
    Run_SetPendingRoom(ROOM_CODE_NONE);
    Run_ClearQueuedLoad();
    Run_ResetGlobals();
    // The request list and the HTTP settings, the asynchronous buffer group (before the buffers).
    Http_FreeAll();
    Http_ResetSettings();
    Buffer_SetAsyncGroupActive(false);
    Buffer_FreeAll();
    VertexBuffer_FreeAll();
    File_CloseAll();
    Code_SetRunning(false);
    Object_FreeAll();
    TimeLine_FreeAll();
    TimeSource_FreeAll();
    MPGrid_FreeAll();
    Path_FreeAll();
    Motion_ResetPotentialSettings();
    FlexPanel_FreeAll();
    Gif_FreeAll();
    Language_Free();
    Extension_ClearFunctions();
    Extension_ClearPackages();
    Extension_FreeObjects();
    // The game and interaction families' state: the activation snapshots, the exit code, the dialog
    // queue, the overlay switches, the date mode and the managed read-only guard.
    Instance_FreeSnapshots();
    Game_ResetExitCode();
    InputQuery_Free();
    // The platform layer: the video player, video_draw's surface and the pause latch.
    Video_Free();
    OS_FunctionsFree();
    OS_ClearPause();
    DebugOverlay_ResetSwitches();
    Date_SetTimezoneLocal(true);
    Rollback_ResetManagedReadOnly();
    // The runtime: the scripts, the global object, the compiled game's link, the code table, the built-in functions
    // and variables, the method cache and the method-call option.
    Script_Free();
    // The global object and its variables: the next load makes a fresh one.
    GC_RemoveRoot(g_pGlobal);
    JS_SetGlobal(nullptr);
    CompiledGame_Free();
    Code_Free();
    Code_Function_Free();
    MethodCache_Clear();
    Variable_BuiltIn_Free();
    Code_SetMethodCallOption(true);
    // The loader: the installed chunk readers and hooks, the game data.
    Runner_ClearLoadSetUp();
    Runner_ClearGameData();
    // The audio library, when a game start started it.
    if (g_AudioInitialised) Audio_Quit();
    Buffer_FreeAll();
    VertexBuffer_FreeAll();
    // The gamepad slots, their source and the mapping list.
    Gamepad_Quit();
    Gamepad_SetSource(nullptr);
    ControllerMapping_FreeList();
}

// Resets the engine's modules when it is made and when it goes (a test fixture's member, or a block
// of a test).
class EngineReset
{
  public:
    EngineReset() { ResetEngineModules(); }
    ~EngineReset() { ResetEngineModules(); }
    EngineReset(const EngineReset&) = delete;
    EngineReset& operator=(const EngineReset&) = delete;
};
