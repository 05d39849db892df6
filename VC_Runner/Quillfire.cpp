#include "Quillfire.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Animation/SkeletonAnimation_Class.h"
#include "App/Device_Input.h"
#include "App/OS_Device.h"
#include "Code/Code_GCPass.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Debug/Debug_Profiler.h"
#include "App/ES2Renderer.h"
#include "App/OS_Functions.h"
#include "App/OS_Paths.h"
#include "App/RunnerViewController.h"
#include "App/VideoPlayback.h"
#include "Background/Background_Main.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/VM_Exec.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Object/QFLObject.h"
#include "Instance/Instance.h"
#include "Object/JS_Object.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Running.h"
#include "Code/Code_GCThread.h"
#include "Code/Code_GC.h"
#include "Code/Code_Exception.h"
#include "Extensions/Extensions.h"
#include "Extension/Extension_Class.h"
#include "Extension/Extension_Package.h"
#include "Function/Function_Camera.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_File.h"
#include "Function/Function_Resource.h"
#include "Function/Function_VertexBuffer.h"
#include "Networking/NetworkManager.h"
#include "Networking/Networking.h"
#include "Graphics/Graphics_LayerEffect.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TextureGroupLoad.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Language/Language.h"
#include "Motion/Motion_Grid.h"
#include "Networking/HTTPRequestHandler.h"
#include "Networking/Networking_Sockets.h"
#include "Networking/ReliableUDP.h"
#include "Object/Object_Main.h"
#include "Option/Option.h"
#include "Particle/Particle_Main.h"
#include "Path/Path_Main.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Joint.h"
#include "Platform/CRC32.h"
#include "Platform/JobManager.h"
#include "Room/Room.h"
#include "Graphics/Graphics_Camera.h"
#include "Room/Room_Main.h"
#include "Run/Run_Async.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Game.h"
#include "Run/Run_Score.h"
#include "Run/Run_State.h"
#include "Run/Run_TimeSource.h"
#include "Runner/Runner_Builtins.h"
#include "Runner/Runner_Code.h"
#include "Runner/Runner_GameFile.h"
#include "Runner/Runner_Load.h"
#include "Runner/Runner_Scripts.h"
#include "Sound/Audio_Interface.h"
#include "Support/DS_Grid.h"
#include "Support/DS_Tables.h"
#include "Support/Support_Directory.h"
#include "Support/Support_Timing.h"
#include "TimeLine/TimeLine.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_Load.h"
#include "Sequence/Sequence_Manager.h"
#include "Sprite/Sprite_Load.h"
#include "Sprite/Sprite_Main.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_BuiltIn.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Runner/Runner_CommandLine.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/Buffer_Vertex.h"
#include "Code/Code_CompiledGame.h"
#include "Code/Code_Function.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Text.h"
#include "Tags/TagManager.h"
#include "Sprite/Sprite_Main.h"
#include "Function/Function_Rollback.h"
#include "Function/Function_Network.h"
#include "multiplayer/Rollback_Manager.h"

namespace
{
bool g_firstStart = true;
std::vector<std::string> g_hostArguments;
int32_t g_stepGuard = 0;
std::time_t g_startTime = 0;
} // namespace

bool Quillfire_IsFirstStart()
{
    return g_firstStart;
}

namespace
{
// The options read the first-start flag to know whether the orientations apply at once.
const bool kQuillfireFirstStartInstalled = (Option_SetFirstStartQuery(Quillfire_IsFirstStart), true);
} // namespace

const char* Quillfire_GetBundlePath()
{
    return OS_GetBundlePath();
}
const char* Quillfire_GetSavePath()
{
    return OS_GetSavePath();
}

void Quillfire_SetHostArguments(const std::vector<std::string>& arguments)
{
    g_hostArguments = arguments;
}

int Quillfire_InitEntry()
{
    g_ConsoleOutput.Output(
        "\n***************************************\n*     Kelquo Games iPad Runner V0.1      "
        "*\n***************************************\t \n");
    // The game path travels as a token of its own, so a path with blanks or quotes arrives whole.
    if (g_firstStart)
    {
        CommandLine line = CommandLine_ForGame(std::string(Quillfire_GetBundlePath()) + "games/game.ios");
        for (const std::string& argument : g_hostArguments)
        {
            line.tokens.push_back(argument);
            line.text += " " + argument;
        }
        CommandLine_Current() = line;
    }
    g_ConsoleOutput.Output("CommandLine: %s\n", CommandLine_Current().text.c_str());
    g_ConsoleOutput.Output("MemoryManager allocated: %d\n", static_cast<int>(MemoryManager::TotalTracked()));
    CommandLine_ParseTokens(CommandLine_Current().tokens);

    if (!Quillfire_Setup()) return 1;
    return InitGame();
}

bool Quillfire_Setup()
{
    try
    {
        // The embedded resource block and the paths belong to subsystems that are not part of this
        // build; their set-up is left out here.
        Timing_Init();
        Score_ClearHighscores();
        CRC32_InitTable();
        GR_InitCircleTable();
        Particle_Reset();
        Support_InitTempDirectory();
        // Character types in UTF-8 (the host's name for it when it does not know ".UTF8"), numbers
        // in the C form, times as the environment has them.
        if (std::setlocale(LC_CTYPE, ".UTF8") == nullptr) std::setlocale(LC_CTYPE, "C.UTF-8");
        std::setlocale(LC_NUMERIC, "C");
        std::setlocale(LC_TIME, "");
        Variable_BuiltIn_Init();
        Variable_BuiltIn_InitOS();
        // The rollback variables follow the OS ones.
        Rollback_RegisterVariables();
        Wallpaper_RegisterVariables();
        Run_InitState();
        Rollback_StaticInit();
        Code_Init();
        GR_View_Init();
        GR_Surface_InstallBufferAccess();
        Device_InstallPointerSource();
        OS_InstallDisplayPlatform();
        IO_Init();
        Run_ClearChangeLists();
        InitCameraFunctions();
        Extensions_RegisterClasses();
        Extension_SetSettingLookup(Info_GetSetting);
        HTTPRequestHandler::Install();
        return true;
    }
    catch (const KQQFLException& e)
    {
        Script_ReportUncaughtException(&e.Value());
    }
}

namespace
{
// The compiled games linked into the program, each with the game id of the data files it is made
// for.
std::vector<std::pair<uint32_t, CompiledGameRegisterFunction>>& CompiledGamesById()
{
    static std::vector<std::pair<uint32_t, CompiledGameRegisterFunction>> games;
    return games;
}

// The game id of a loaded image's GEN8 chunk (word 5 of its body); false when it has none.
bool ImageGameId(const uint8_t* image, size_t size, uint32_t* id)
{
    for (size_t at = 8; image != nullptr && at + 8 <= size;)
    {
        uint32_t chunkSize = 0;
        std::memcpy(&chunkSize, image + at + 4, 4);
        if (std::memcmp(image + at, "GEN8", 4) == 0)
        {
            if (chunkSize < 24 || at + 8 + 24 > size) return false;
            std::memcpy(id, image + at + 8 + 20, 4);
            return true;
        }
        if (chunkSize > size - at - 8) return false;
        at += 8 + static_cast<size_t>(chunkSize);
    }
    return false;
}

// A compiled game serves only the files made for it: a file whose header carries no linked game's
// id runs the byte code of its CODE chunk.
void ReadCompiledGameInfo()
{
    CompiledGameRegisterFunction chosen = nullptr;
    uint32_t id = 0;
    if (ImageGameId(Runner_GameImage(), Runner_GameImageSize(), &id))
        for (const auto& [gameId, registerGame] : CompiledGamesById())
            if (gameId == id) chosen = registerGame;
    if (chosen == nullptr || !CompiledGame_Register(chosen)) return;
    g_ConsoleOutput.Output("Compiled game: %d functions\n", g_pCompiledGameInfo->functionCount);
}

// The chunk pass's global object, made once: the compiled game's global variables get their slots,
// then the global object with the root prototype and its object container. Its variables all live
// in its member hash (slot ids of 100000 and up never index a fixed array). It is a collector root,
// and the collector thread starts with it.
bool CreateGlobalObject()
{
    if (g_pGlobal != nullptr) return true;
    CompiledGame_LinkGlobals();
    RValue global;
    JS_NewObject(&global);
    JS_SetGlobal(global.pObj);
    RValue container;
    QFLObject* objectContainer = RValue_NewStruct(&container);
    Struct_InitPlain(objectContainer);
    g_pGlobal->SetMemberObject("@@ObjectContainer@@", objectContainer, 0);
    if (g_GCEnabled)
    {
        GC_AddRoot(g_pGlobal);
        GC_StartThread();
    }
    return true;
}

// Chunk pass, before the walk: the tables of the modules this build has, then the global object.
bool BeginChunkPass()
{
    Object_Init();
    Room_ResetForLoad();
    TextureGroup_Clear();
    CCameraManager::FreeAll();
    Room_CreateDefaultCamera();
    Option_Init();
    Script_Init();
    TimeLine_Init();
    Sprite_Init();
    Background_Reset();
    Font_Init();
    return CreateGlobalObject();
}

// Chunk pass, after the walk: the distance-field shaders of the fonts, then the compiled game's
// names.
bool EndChunkPass()
{
    Font_InitSDFShaders();
    return CompiledGame_LinkNames();
}

// GEN8_Load's hand-over to the room module.
void ApplyHeader(const GameHeader& header)
{
    Room_SetNextInstanceId(header.firstInstanceId);
    Room_SetOrder(header.roomOrder);
}

// The current room's size for the graphics' view set-up.
bool CurrentRoomSize(int32_t* width, int32_t* height)
{
    if (Run_Room == nullptr) return false;
    *width = Run_Room->m_width;
    *height = Run_Room->m_height;
    return true;
}
} // namespace

bool Runner_InitGraphics()
{
    g_NullOutput.Output("GR_D3D_Init()\n");
    GR_View_SetRoomSizeSource(CurrentRoomSize);
    GR_SetClearByQuad(g_CommandLine.intel);
    if (!GR_D3D_Init(nullptr, static_cast<int32_t>(std::min<uint32_t>(g_GameHeader.windowWidth, INT32_MAX)),
                     static_cast<int32_t>(std::min<uint32_t>(g_GameHeader.windowHeight, INT32_MAX)),
                     g_GameHeader.optionFlags))
        return false;
    Sprite_InitTextures();
    g_NullOutput.Output("Tileset_InitTextures()\n");
    Tileset_InitTextures();
    return true;
}

void Quillfire_InstallGameLoaders()
{
    Runner_InstallCodeChunkReaders();
    Extension_InstallChunkReader();
    Runner_InstallBuiltinRegistration();
    Option_InstallChunkReader();
    Language_InstallChunkReader();
    Object_InstallChunkReader();
    Room_InstallChunkReader();
    GR_Texture_InstallChunkReader();
    GR_TextureGroup_InstallChunkReaders();
    Shader_InstallChunkReader();
    FX_InstallChunkReader();
    Audio_InstallChunkReaders();
    Room_InstallRefValidator();
    Asset_InstallRefValidator();
    Buffer_InstallRefValidator();
    VertexBuffer_InstallRefValidators();
    GR_Surface_InstallRefValidator();
    TimeSource_InstallRefValidator();
    Particle_InstallRefValidators();
    Event_InstallNameHooks();
    TimeLine_InstallChunkReader();
    TimeLine_InstallNameHook();
    Sprite_InstallChunkReader();
    Background_InstallChunkReader();
    Font_InstallChunkReader();
    TagManager_InstallChunkReader();
    Particle_InstallChunkReaders();
    Path_InstallChunkReader();
    AnimCurve_InstallChunkReader();
    Sequence_InstallChunkReader();
    RunnerLoadHooks& hooks = Runner_LoadHooks();
    hooks.beginChunkPass = BeginChunkPass;
    hooks.applyHeader = ApplyHeader;
    hooks.endChunkPass = EndChunkPass;
    hooks.variableGlobalInit = Variable_Global_Init;
    hooks.prepareGame = PrepareGame;
    hooks.runStart = Run_Start;
    ProfilerHost profilerHost = Profiler::Host();
    profilerHost.platform = OS_GetPlatform();
    Profiler::SetHost(profilerHost);
    Script_InstallChunkReaders();
    hooks.readCompiledGameInfo = ReadCompiledGameInfo;
    hooks.scriptPrepare = Script_Prepare;
}

void Quillfire_AddCompiledGame(uint32_t gameId, CompiledGameRegisterFunction registerGame)
{
    CompiledGamesById().emplace_back(gameId, registerGame);
}

std::string Quillfire_RunSummary()
{
    int32_t live = 0;
    uint32_t checksum = 0x811C9DC5u;
    auto mix = [&checksum](const void* bytes, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            checksum = (checksum ^ static_cast<const uint8_t*>(bytes)[i]) * 0x01000193u;
    };
    if (Run_Room != nullptr)
        for (const Instance* i = Run_Room->m_activeInstances.first; i != nullptr; i = i->nextActive)
        {
            if ((i->m_instanceFlags & INSTANCE_DEAD) != 0) continue;
            ++live;
            mix(&i->m_id, sizeof(i->m_id));
            mix(&i->x, sizeof(i->x));
            mix(&i->y, sizeof(i->y));
        }
    char line[256];
    std::snprintf(line, sizeof(line), "summary: frames %lld, room %s, instances %d, checksum %08x",
                  static_cast<long long>(g_FrameCounter),
                  Run_Room != nullptr ? Room_GetName(Run_RoomIndex) : "none", live, checksum);
    return line;
}

std::string Quillfire_MemoryFigures()
{
    int64_t bytes = 0, blocks = 0;
    MemoryManager::LiveFigures(&bytes, &blocks);
    int32_t instances = 0;
    if (Run_Room != nullptr)
        for (const Instance* i = Run_Room->m_activeInstances.first; i != nullptr; i = i->nextActive)
            if ((i->m_instanceFlags & INSTANCE_DEAD) == 0) ++instances;
    // Lists, maps, queues, grids, priority queues and stacks.
    int32_t kinds[6] = {};
    int32_t structures = 0;
    {
        DsMutexScope lock;
        int32_t highest = 0, size = 0;
        int32_t (*const stats[])(int32_t*, int32_t*) = {DS_ListStats, DS_MapStats,      DS_QueueStats,
                                                        DS_GridStats, DS_PriorityStats, DS_StackStats};
        for (int32_t kind = 0; kind < 6; ++kind)
            structures += kinds[kind] = stats[kind](&highest, &size);
    }
    int32_t textures = 0;
    for (int32_t page = 0; page < GR_Texture_GetCount(); ++page)
        if (GR_Texture_Find(page) != nullptr) ++textures;
    // Voices are the ids above the assets'; without a running audio engine nothing plays.
    int32_t playing = 0;
    if (g_AudioInitialised && !g_AudioDisabled)
    {
        std::vector<int32_t> ids;
        Audio_SoundList(ids);
        for (const int32_t id : ids)
            if (id > 400000 && Audio_SoundIsPlaying(id)) ++playing;
    }
    char line[320];
    std::snprintf(line, sizeof(line),
                  "memory: frame %lld, live bytes %lld, blocks %lld, instances %d, data structures %d, surfaces %d, "
                  "textures %d, sounds playing %d (lists %d, maps %d, queues %d, grids %d, priority queues %d, "
                  "stacks %d)",
                  static_cast<long long>(g_FrameCounter), static_cast<long long>(bytes),
                  static_cast<long long>(blocks), instances, structures, GR_Surface_Count(), textures, playing,
                  kinds[0], kinds[1], kinds[2], kinds[3], kinds[4], kinds[5]);
    return line;
}

void Quillfire_ClearFirstStart()
{
    g_firstStart = false;
}

void Quillfire_ResetFirstStart()
{
    g_firstStart = true;
}

namespace
{
// Closes what the run's input and profiling left open: the input state (input recording is not
// part of this build) and the profiler's last report.
void Quillfire_ShutdownIO()
{
    IO_End();
    g_Profiler.FinalDump();
}

// Frees every table of the run, the ones that refer to others first, so the next start begins
// from a fresh engine.
void Quillfire_FreeAll()
{
    Score_SaveHighscores();
    File_CloseAll();
    // The run's temporary folder goes with the run; the next start makes a new one.
    Support_DeleteTempDirectory();
    // HTTP transfers in flight are cancelled; nothing they report is applied any more.
    HTTPRequestHandler::getInstance().Shutdown();
    // Events still waiting for the asynchronous phase (HTTP replies, posted maps) go with this run,
    // and their maps and buffers with them, before the data structures are freed: delivered in the
    // next game they would name that game's maps.
    Http_FreeAll();
    // The audio library stops its threads and frees its sounds before the buffers they play go.
    Audio_Quit();
    Debug_FreeRemoteInterface();
    g_Profiler.Free();
    Code_Function_Free();
    Instances_FreeAll();
    Room_Shutdown();
    Run_SetRoom(nullptr);
    Run_SetPendingRoom(ROOM_CODE_NONE);
    Run_FreePersistent();
    // The rooms' physics worlds went with the rooms; what records of joints and fixtures are left
    // (fixtures not bound, joints of no world) go now.
    PhysicsJoint::FreeAll();
    PhysicsFixture::FreeAll();
    Object_FreeAll();
    // The sequences, their instances and the curves (the game instances the sequence instances
    // bound went with the instances above, their particle systems go with the particles below).
    Sequence_FreeAll();
    // The particles' shape textures go before the texture table.
    Particle_FreeAll();
    Sprite_FreeAll();
    VertexBuffer_FreeAll();
    Background_Free();
    // The fonts' textures go before the texture table.
    GR_Text_Free();
    Font_Free();
    Font_ForgetSDFShaders();
    VertexFormat_FreeAll();
    GR_D3D_ReleaseResources();
    GR_Texture_FreeAll();
    TextureGroup_Clear();
    Script_Free();
    CompiledGame_Free();
    Code_Free();
    Variable_BuiltIn_Free();
    TagManager_Free();
    TimeLine_FreeAll();
    TimeSource_FreeAll();
    MPGrid_FreeAll();
    Path_FreeAll();
    Language_Free();
    // The sockets, and the reliable-UDP packets and peers of their ids: a later game's socket that
    // takes an id must not resend the last game's packets.
    Socket_FreeAll();
    ReliableUDP_FreeAll();
    Runner_FreeGameData();
    Runner_ClearGameData();
    Runner_ClearLoadSetUp();
    // The render-state manager's pushed states.
    g_RenderStateManager.ClearStack();
    Buffer_FreeAll();
    // Calls queued for the next asynchronous phase belong to this run.
    Run_ClearMethodCalls();
    // The collector forgets the global object and the prototypes, every data structure goes with
    // the values it holds, and a full collection frees what nothing reaches any more.
    GC_Shutdown();
    DS_DestroyAll();
    GC_CollectFull();
    GC_Reset();
}
} // namespace

void Quillfire_EndGame()
{
    EndGame();
    // The game is over however it ended: a game that is ended while it runs (not by its own
    // game_end) must not leave the next start believing it is still running, which would skip that
    // start's first room.
    Code_SetRunning(false);
    // A video still open goes without its end event, with its frame surface, so that the next
    // game's player starts closed and no event or surface of this game reaches it.
    Video_Free();
    OS_FunctionsFree();
    Quillfire_ShutdownIO();
    Quillfire_FreeAll();
    GR_D3D_Shutdown();
    // The threads end before the next start makes them again (or the process ends): the collector
    // thread and the job workers.
    GC_StopThread();
    if (g_JobManager != nullptr) g_JobManager->Shutdown();
    Quillfire_BuildNextCommandLine();
    Run_ResetGlobals();
}

void Quillfire_SetInterrupted(bool suspend)
{
    Audio_SoundPauseAll();
    if (suspend) Audio_Suspend();
}

void Quillfire_Resume()
{
    Audio_Unsuspend();
    Audio_SoundResumeAll();
}

void Quillfire_SetFastVertexFunctions(bool release)
{
    g_DSGridCheck = !release;
    DS_SetGridAccessors(!release);
    Vertex_SetCheckedFunctions(!release);
}

int InitGame()
{
    try
    {
        Quillfire_MarkMainThread();
        g_NullOutput.Output("Create Error Form\n");
        JobManager_Start();
        TextureLoadManager_Create();
        g_NullOutput.Output(
            "\n***************************************\n*     Kelquo Games Runner v%d.%d(%d)[r%d]    "
            "*\n***************************************\t \n",
            2024, 0, 0, 32908);
        MemoryManager_CreateGlobalMutex();

        Quillfire_InstallGameLoaders();
        if (!RunnerLoadGame()) return 1;
        g_startTime = std::time(nullptr);

        g_NullOutput.Output("Get Resolution\n");
        if (!Runner_ReadGameHeader(Runner_GameImage(), Runner_GameImageSize())) return 1;
        g_NullOutput.Output("Create Window\n");
        {
            // The header's words are unsigned: a size beyond a signed count is clamped like any
            // other size the device cannot hold.
            const int32_t width =
                static_cast<int32_t>(std::min<uint32_t>(g_GameHeader.windowWidth, INT32_MAX));
            const int32_t height =
                static_cast<int32_t>(std::min<uint32_t>(g_GameHeader.windowHeight, INT32_MAX));
            std::string error;
            if (!ES2Renderer_CreateSurface(width, height, &error))
            {
                g_ConsoleOutput.Output("Create Window: %s\n", error.c_str());
                return 1;
            }
            // The window is the drawable the device could make.
            GR_Window_Create(GR_GetDisplayWidth(), GR_GetDisplayHeight());
            GR_Window_ChooseMode(g_GameHeader.configName, GR_GetDisplayWidth(), GR_GetDisplayHeight());
        }
        g_NullOutput.Output("Init Graphics\n");
        if (!Runner_InitGraphics())
        {
            g_ConsoleOutput.Output("Init Graphics: the graphics device did not start\n");
            return 1;
        }
        // Input and the splash frames belong to subsystems that are not part of this build.
        if (g_CommandLine.wallpaper)
        {
            g_ConsoleOutput.Output("Wallpaper Network\n");
            NetworkManager_Create();
        }
        g_NullOutput.Output("Part Create Textures\n");
        Particle_CreateTextures();
        g_ConsoleOutput.Output("Debug Init Remote Interface\n");
        {
            DebugLinkSettings link;
            link.port = g_CommandLine.debugPort;
            link.address = g_CommandLine.debugAddress;
            link.announce = g_CommandLine.debugAnnounce;
            link.waitForDebugger = g_CommandLine.debugWait;
            link.platformCode = OS_GetPlatform();
            Debug_InitRemoteInterface(link);
        }
        g_NullOutput.Output("Process Messages\n");
        g_NullOutput.Output("Start Frame\n");
        Start_Frame();
        g_NullOutput.Output("VM Init\n");
        VM_Init();
        g_NullOutput.Output("Create Load Form\n");
        g_NullOutput.Output("Do The Work\n");
        if (!LoadGame()) return 1;
        if (SkeletonAnimation_GetLoadErrorCount() > 0)
            KQError("Spine Errors Detected: %d errors found - last error:\n%s\n see console output for "
                    "further errors",
                    SkeletonAnimation_GetLoadErrorCount(), SkeletonAnimation_GetLastLoadError());
        return -1;
    }
    catch (const KQQFLException& e)
    {
        Script_ReportUncaughtException(&e.Value());
    }
}

double Quillfire_Step()
{
    if (g_stepGuard != 0) return 0;
    ++g_stepGuard;
    double rate = 0;
    try
    {
        rate = Run_Tick();
        Extensions_Tick();
    }
    catch (const KQQFLException& e)
    {
        Script_ReportUncaughtException(&e.Value());
    }
    --g_stepGuard;
    return rate;
}

bool Quillfire_IsRunning()
{
    return g_Running;
}
