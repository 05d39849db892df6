#include "Function/Function_Misc.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "App/OS_Clipboard.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_GCThread.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/GC_ObjectTable.h"
#include "Code/VM_Exec.h"
#include "Buffer/Buffer_Table.h"
#include "Debug/Debug_Export.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/Debug_Remote.h"
#include "Extension/ExternalFunction.h"
#include "Extension/Extension_Package.h"
#include "Font/Font_Main.h"
#include "Function/Function_Date.h"
#include "Function/Function_FlexPanel.h"
#include "Function/Function_Gif.h"
#include "Function/Function_Math.h"
#include "Graphics/Graphics_Surface.h"
#include "Instance/Instance.h"
#include "Motion/Motion_Grid.h"
#include "Networking/Networking.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Object/QFLObject.h"
#include "Particle/Particle_Main.h"
#include "Path/Path_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Sound/Audio_Interface.h"
#include "Platform/MemoryManager.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Run/Run_TimeSource.h"
#include "Runner/Runner_CommandLine.h"
#include "Runner/Runner_Load.h"
#include "Sprite/Sprite_Main.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Support/Support_FrameRate.h"
#include "TimeLine/TimeLine.h"

namespace
{
constexpr int32_t kMiscUserEventBase = 10;
constexpr int32_t kMiscExternalMaxArguments = 16;
constexpr int32_t kMiscConsoleLine = 1023;

// A new plain struct value.
QFLObject* MiscNewStruct(RValue* result)
{
    RValue made;
    QFLObject* object = RValue_NewStruct(&made);
    Struct_InitPlain(object);
    *result = made;
    return object;
}

bool MiscDebugMessagesOn()
{
    return g_GameHeader.noDebug == 0;
}

// ---- Event dispatch ------------------------------------------------------------------------------

int32_t MiscObjectOf(QFLObject* self)
{
    const Instance* instance = Instance_From(self);
    return instance != nullptr ? instance->m_objectIndex : -1;
}

void MiscEventInherited(QFLObject* self, QFLObject* other)
{
    const CObject* running = Object_Get(g_RunningEvent.object);
    if (running == nullptr)
    {
        KQError("Attempt to dispatch event on non-instance object");
        return;
    }
    PerformEventForObject(self, other, running->m_parentIndex, g_RunningEvent.type, g_RunningEvent.number);
}

void F_EventInherited(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue*)
{
    MiscEventInherited(self, other);
}

void F_EventPerform(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    const int32_t type = KQGetInt32(args, 0);
    const int32_t number = KQGetInt32(args, 1);
    PerformEventForObject(self, other, MiscObjectOf(self), type, number);
}

void F_EventPerformObject(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    const int32_t object = KQGetInt32(args, 0);
    const int32_t type = KQGetInt32(args, 1);
    const int32_t number = KQGetInt32(args, 2);
    PerformEventForObject(self, other, object, type, number);
}

void F_EventUser(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    QFL_event_user(self, other, KQGetInt32(args, 0));
}

void F_EventPerformAsync(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t kind = KQGetInt32(args, 0);
    const int32_t source = KQGetInt32(args, 1);
    // The event gets a copy: the asynchronous phase destroys the map it delivers, and the script
    // still owns (and may destroy or post again) the one it passed.
    int32_t copy = -1;
    {
        DsMutexScope lock;
        const CDsMap* map = DS_GetMap(source);
        if (map == nullptr) return;
        copy = DS_AllocMapSlot();
        if (copy < 0) return;
        auto* made = new CDsMap;
        made->Assign(map);
        g_DsMapTable.items[copy] = made;
    }
    AsyncEvent_PostMap(copy, kind);
}

// ---- External functions --------------------------------------------------------------------------

void F_ExternalDefine(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1.0);
    const int32_t n = argc >= 5 ? KQGetInt32(args, 4) : -1;
    if (argc < 5 || argc != n + 5)
    {
        KQError("Wrong number of arguments to external_define()");
        return;
    }
    if (n > kMiscExternalMaxArguments)
    {
        KQError("DLL functions can have at most 16 arguments");
        return;
    }
    std::vector<int32_t> kinds(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t type = KQGetInt32(args, 5 + i);
        if (n > 4 && type != 0)
        {
            KQError("DLL functions with more than 4 arguments cannot have string arguments");
            return;
        }
        kinds[static_cast<size_t>(i)] = type == 1 ? 1 : 0;
    }
    const std::string library = KQGetString(args, 0);
    const std::string name = KQGetString(args, 1);
    const int32_t callType = KQGetInt32(args, 2);
    const bool returnsString = KQGetInt32(args, 3) == 1;
    const int32_t id =
        ExternalFunction_Define(library.c_str(), name.c_str(), callType, n, kinds.data(), returnsString);
    if (id < 0)
    {
        KQError("Error defining an external function.");
        return;
    }
    result->SetReal(id);
}

// (id, arguments...): a negative id gives -1; otherwise the native function of that id with the
// remaining arguments.
void F_ExternalCall(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    const int32_t id = argc > 0 ? KQGetInt32(args, 0) : -1;
    if (id < 0)
    {
        result->SetReal(-1.0);
        return;
    }
    Extension_CallNativeFunction(self, other, id, argc - 1, args + 1, result);
}

void F_ExternalFree(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    ExternalFunction_FreeLibrary(KQGetString(args, 0));
}

// ---- Debug output and the overlay ----------------------------------------------------------------

// Prints the text whole when the console's 1,024-byte line holds it, else in 1,023-byte pieces with
// the line break after the last; the remote debugger gets it too.
void MiscPrintDebugText(const std::string& text)
{
    if (text.size() <= static_cast<size_t>(kMiscConsoleLine) + 1)
        g_ConsoleOutput.Output("%s\n", text.c_str());
    else
    {
        size_t at = 0;
        while (text.size() - at > static_cast<size_t>(kMiscConsoleLine))
        {
            const std::string piece = text.substr(at, kMiscConsoleLine);
            g_ConsoleOutput.Output("%s", piece.c_str());
            at += kMiscConsoleLine;
        }
        g_ConsoleOutput.Output("%s\n", text.c_str() + at);
    }
    if (MiscDebugMessagesOn()) Debug_AddMessage(DEBUG_MESSAGE_SCRIPT, "%s", text.c_str());
}

void F_ShowDebugMessage(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    MiscPrintDebugText(String_FormatArguments(argc, args));
}

void F_ShowDebugMessageExt(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    if (args[0].Kind() != VALUE_STRING)
    {
        KQError("show_debug_message_ext :: argument 0 is not a string");
        return;
    }
    if (args[1].Kind() != VALUE_ARRAY)
    {
        KQError("show_debug_message_ext :: argument 1 is not an array");
        return;
    }
    MiscPrintDebugText(String_FormatArray(RValue_StringText(&args[0]), args[1].pArray));
}

void F_IsDebugOverlayOpen(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = RValue::MakeBool((g_DebugFlags & DEBUG_OVERLAY_SHOWN) != 0);
}

bool MiscGiven(int32_t argc, const RValue* args, int32_t i)
{
    return argc > i && args[i].Kind() != VALUE_UNDEFINED;
}

void F_ShowDebugOverlay(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (MiscGiven(argc, args, 0))
    {
        if (KQGetBool(args, 0))
        {
            g_DebugFlags |= DEBUG_OVERLAY_SHOWN | DEBUG_OVERLAY_MAIN;
            g_DebugCollapsedFlags |= DEBUG_OVERLAY_SHOWN | DEBUG_OVERLAY_MAIN;
        }
        else
            g_DebugFlags &= ~DEBUG_OVERLAY_SHOWN;
    }
    if (MiscGiven(argc, args, 1))
    {
        if (KQGetBool(args, 1))
            g_DebugCollapsedFlags |= DEBUG_OVERLAY_SHOWN | DEBUG_OVERLAY_MAIN;
        else
            g_DebugCollapsedFlags &= ~DEBUG_OVERLAY_MAIN;
    }
    if (MiscGiven(argc, args, 2))
    {
        const double scale = KQGetReal(args, 2);
        DebugOverlayScale = scale >= 4.0 ? 4.0f : scale > 0.5 ? static_cast<float>(scale) : 0.5f;
    }
    if (MiscGiven(argc, args, 3))
    {
        const double alpha = KQGetReal(args, 3);
        DebugOverlayAlpha = alpha >= 1.0 ? 1.0f : alpha > 0.0 ? static_cast<float>(alpha) : 0.0f;
    }
}

void F_ShowDebugLog(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    if (KQGetBool(args, 0))
        g_DebugFlags |= DEBUG_OVERLAY_SHOWN | DEBUG_OVERLAY_LOG;
    else
        g_DebugFlags &= ~(DEBUG_OVERLAY_SHOWN | DEBUG_OVERLAY_LOG);
}

void F_Undefined(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetUndefined();
}

// ---- Alarms and game speed -----------------------------------------------------------------------

void F_AlarmSet(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const int32_t n = KQGetInt32(args, 0);
    const int32_t steps = KQGetInt32(args, 1);
    if (Instance* instance = Instance_From(self)) instance->SetAlarm(n, steps);
}

void F_AlarmGet(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const int32_t n = KQGetInt32(args, 0);
    const Instance* instance = Instance_From(self);
    result->SetReal(instance != nullptr ? instance->GetAlarm(n) : -1);
}

void F_GameSetSpeed(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const double speed = KQGetReal(args, 0);
    const int32_t type = KQGetInt32(args, 1);
    if (speed < 0)
    {
        KQError("game_set_speed() - game time can't run backwards");
        return;
    }
    if (speed == 0)
        g_FrameRate.Init(0.0);
    else if (type == 1)
        g_FrameRate.Init(1000000.0 / speed);
    else if (type == 0)
        g_FrameRate.Init(speed);
}

void F_GameGetSpeed(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t type = KQGetInt32(args, 0);
    const double target = g_FrameRate.target.load();
    if (target <= 0)
        result->SetReal(0.0);
    else
        result->SetReal(type == 0 ? g_FrameRate.Get() : 1000000.0 / target);
}

// ---- Extension queries ---------------------------------------------------------------------------

// The package named by the first argument, after the count check; -2 when the check failed.
int32_t MiscExtensionArg(const char* name, int32_t argc, int32_t expected, RValue* args)
{
    if (argc != expected)
    {
        KQError("%s() - requires %s to be passed in", name, expected == 1 ? "one argument" : "two arguments");
        return -2;
    }
    return Extension_FindIndex(KQGetString(args, 0));
}

void F_ExtensionExists(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const int32_t index = MiscExtensionArg("extension_exists", argc, 1, args);
    if (index != -2) result->SetReal(index >= 0 ? 1.0 : 0.0);
}

void F_ExtensionGetVersion(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const int32_t index = MiscExtensionArg("extension_get_version", argc, 1, args);
    if (index != -2) Extension_GetVersion(index, result);
}

void F_ExtensionGetOptions(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const int32_t index = MiscExtensionArg("extension_get_options", argc, 1, args);
    if (index != -2) Extension_GetOptions(index, result);
}

void F_ExtensionGetOptionCount(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const int32_t index = MiscExtensionArg("extension_get_option_count", argc, 1, args);
    if (index != -2) Extension_GetOptionCount(index, result);
}

void F_ExtensionGetOptionNames(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const int32_t index = MiscExtensionArg("extension_get_option_names", argc, 1, args);
    if (index != -2) Extension_GetOptionNames(index, result);
}

void F_ExtensionGetOptionValue(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const int32_t index = MiscExtensionArg("extension_get_option_value", argc, 2, args);
    if (index != -2) Extension_GetOptionValue(index, KQGetString(args, 1), result);
}

// ---- debug_event and the collector ---------------------------------------------------------------

struct MiscMemoryDump
{
    QFLObject* target;
};

void MiscAddMemoryFigure(void* user, const char* name, int64_t value)
{
    static_cast<MiscMemoryDump*>(user)->target->SetMemberInt64(name, value, 0);
}

// Count, highest index and table size of one resource kind.
struct MiscResourceRow
{
    const char* count;
    const char* maxIndex;
    const char* allocated;
    const char* line;
    int32_t n, highest, size;
};

void MiscCountMPGrids(int32_t* n, int32_t* highest, int32_t* size)
{
    *n = 0;
    *highest = -1;
    *size = g_MPGrids.count;
    for (int32_t i = 0; i < g_MPGrids.count; ++i)
        if (g_MPGrids.items != nullptr && g_MPGrids.items[i] != nullptr) ++*n, *highest = i;
}

void MiscResourceCounts(QFLObject* s, bool quiet)
{
    if (!quiet) g_ConsoleOutput.Output("Resource Counts\n");
    std::vector<MiscResourceRow> rows = {
        {"listCount", "listMaxIndex", "listArrayAllocatedSize",
         "DS Lists: %d (Max Index %d Allocated Size %d)\n", 0, 0, 0},
        {"mapCount", "mapMaxIndex", "mapArrayAllocatedSize", "DS Maps: %d (Max Index %d Allocated Size %d)\n",
         0, 0, 0},
        {"queueCount", "queueMaxIndex", "queueArrayAllocatedSize",
         "DS Queues: %d (Max Index %d Allocated Size %d)\n", 0, 0, 0},
        {"gridCount", "gridMaxIndex", "gridArrayAllocatedSize",
         "DS Grids: %d (Max Index %d Allocated Size %d)\n", 0, 0, 0},
        {"priorityCount", "priorityMaxIndex", "priorityArrayAllocatedSize",
         "DS Priority: %d (Max Index %d Allocated Size %d)\n", 0, 0, 0},
        {"stackCount", "stackMaxIndex", "stackArrayAllocatedSize",
         "DS Stacks: %d (Max Index %d Allocated Size %d)\n", 0, 0, 0},
        {"mpGridCount", "mpGridMaxIndex", "mpGridArrayAllocatedSize",
         "MPGrids : %d (Max Index %d Allocated Size %d)\n", 0, 0, 0},
        {"bufferCount", "bufferMaxIndex", "bufferArrayAllocatedSize",
         "Buffers : %d (Max Index %d Allocated Size %d)\n", 0, 0, 0},
    };
    {
        DsMutexScope lock;
        int32_t (*const ds[])(int32_t*, int32_t*) = {DS_ListStats, DS_MapStats,      DS_QueueStats,
                                                     DS_GridStats, DS_PriorityStats, DS_StackStats};
        for (size_t i = 0; i < 6; ++i)
            rows[i].n = ds[i](&rows[i].highest, &rows[i].size);
    }
    MiscCountMPGrids(&rows[6].n, &rows[6].highest, &rows[6].size);
    rows[7].n = Buffer_Count(&rows[7].highest, &rows[7].size);
    auto emit = [&](const MiscResourceRow& r)
    {
        s->SetMemberReal(r.count, r.n, 0);
        s->SetMemberReal(r.maxIndex, r.highest, 0);
        s->SetMemberReal(r.allocated, r.size, 0);
        if (!quiet) g_ConsoleOutput.Output(r.line, r.n, r.highest, r.size);
    };
    for (const MiscResourceRow& r : rows)
        emit(r);
    const int32_t surfaces = GR_Surface_Count();
    s->SetMemberReal("surfaceCount", surfaces, 0);
    MiscResourceRow emitters{"audioEmitterCount", "audioEmitterMaxIndex", "audioEmitterArrayAllocatedSize",
                             "Audio Emitters : %d (Max Index %d Allocated Size %d)\n", 0, -1, 0};
    // Without a running audio engine there are no emitters (and no warning for asking).
    if (g_AudioInitialised && !g_AudioDisabled)
        emitters.n = Audio_EngineGetNumEmitters(&emitters.highest, &emitters.size);
    emit(emitters);
    MiscResourceRow systems{"partSystemCount", "partSystemMaxIndex", "partSystemArrayAllocatedSize",
                            "Particle Systems : %d (Max Index %d Allocated Size %d)\n", 0, -1, 0};
    systems.n = ParticleSystem_Stats(&systems.highest, &systems.size);
    emit(systems);
    const int32_t particleEmitters = ParticleEmitter_Count();
    s->SetMemberReal("partEmitterCount", particleEmitters, 0);
    MiscResourceRow types{"partTypeCount", "partTypeMaxIndex", "partTypeArrayAllocatedSize",
                          "Particle Types : %d (Max Index %d Allocated Size %d)\n", 0, -1, 0};
    types.n = ParticleType_Stats(&types.highest, &types.size);
    emit(types);
    const struct
    {
        const char* member;
        const char* line;
        int32_t n;
    } later[] = {
        {"surfaceCount", "Surfaces: %d\n", surfaces},
        {"partEmitterCount", "Particle Emitters: %d\n", particleEmitters},
        {"timeSourceCount", "Time Sources: %d\n", TimeSource_Count()},
        {"spriteCount", "Sprites: %d\n", Sprite_CountLoaded()},
        {"pathCount", "Paths: %d\n", Path_Count()},
        {"fontCount", "Fonts: %d\n", Font_CountValid()},
        {"roomCount", "Rooms: %d\n", Room_GetCount()},
        {"timelineCount", "Timelines: %d\n", TimeLine_Count()},
    };
    for (const auto& l : later)
        s->SetMemberReal(l.member, l.n, 0);
    if (!quiet)
        for (const auto& l : later)
            g_ConsoleOutput.Output(l.line, l.n);
    if (Run_Room != nullptr)
    {
        s->SetMemberReal("instanceCount", Run_Room->m_activeInstances.count, 0);
        if (!quiet) g_ConsoleOutput.Output("Instances: %d\n", Run_Room->m_activeInstances.count);
    }
}

void MiscDumpInstances()
{
    if (Run_Room == nullptr) return;
    int32_t i = 0;
    for (const Instance* instance = Run_Room->m_activeInstances.first; instance != nullptr;
         instance = instance->nextActive, ++i)
    {
        const CObject* object = Object_Get(instance->m_objectIndex);
        if (object != nullptr)
            g_ConsoleOutput.Output("Instance %d of type %s\n", i,
                                   object->m_pName != nullptr ? object->m_pName : "");
        else
            g_ConsoleOutput.Output("Instance %d of unknown type \n", i);
    }
}

void F_DebugEvent(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const std::string command = KQGetString(args, 0);
    QFLObject* s = MiscNewStruct(result);
    const bool quiet = argc == 2 && KQGetBool(args, 1);
    const auto is = [&](const char* name, size_t n) { return std::strncmp(command.c_str(), name, n) == 0; };
    if (is("DumpMemory", 6))
    {
        MiscMemoryDump dump{s};
        MemoryManager::DumpStats(MiscAddMemoryFigure, &dump, quiet ? 1 : 0);
    }
    else if (is("CheckGLError", 12) || is("gg_callback", 11) || is("glDebug", 7) || is("VMTraceOn", 9) ||
             is("VMTraceOff", 10))
    {
    }
    else if (is("VMBadRefsIgnore", 15))
        VM_SetIgnoreBadRefs(true);
    else if (is("VMBadRefsCrash", 14))
        VM_SetIgnoreBadRefs(false);
    else if (is("MultithreadGCOn", 15))
        GC_SetThreadedFree(true);
    else if (is("MultithreadGCOff", 15))
        GC_SetThreadedFree(false);
    else if (is("OutputDebugOn", 13) || is("OutputDebugOff", 14) || is("BreakOnError", 12))
    {
    }
    else if (is("ResourceCounts", 14))
        MiscResourceCounts(s, quiet);
    else if (is("DumpInstances", 10))
        MiscDumpInstances();
    else if (is("GetUsedMem", 10))
        s->SetMemberReal("usedMem", -1, 0);
    if (MiscDebugMessagesOn()) Debug_AddMessage(DEBUG_MESSAGE_SCRIPT, "%s", command.c_str());
}

void F_GcCollect(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    GC_RequestCollection();
}

void F_GcEnable(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    GC_SetAutomatic(KQGetBool(args, 0));
}

void F_GcIsEnabled(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(g_GCState.automatic ? 1.0 : 0.0);
}

void F_GcGetStats(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    int32_t counts[GC_GENERATION_COUNT] = {};
    for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i)
    {
        const QFLObject* o = g_GCObjectTable.slots != nullptr ? g_GCObjectTable.slots[i] : nullptr;
        if (o != nullptr && o->m_generation >= 0 && o->m_generation < GC_GENERATION_COUNT)
            ++counts[o->m_generation];
    }
    QFLObject* s = MiscNewStruct(result);
    const int32_t level = g_GCState.lastLevel;
    const bool ran = g_GCState.collectedThisFrame && level >= 0 && level < GC_GENERATION_COUNT;
    s->SetMemberReal("objects_touched", ran ? g_GCGenerations[level].markedCount : 0, 0);
    s->SetMemberReal("objects_collected", ran ? g_GCGenerations[level].freedCount : 0, 0);
    s->SetMemberReal("traversal_time", ran ? static_cast<double>(g_GCGenerations[level].passTime) : 0, 0);
    s->SetMemberReal("collection_time", static_cast<double>(GC_ThreadFreeTime()), 0);
    s->SetMemberReal("gc_frame", g_GCState.stepCount, 0);
    s->SetMemberReal("generation_collected", level, 0);
    s->SetMemberReal("num_generations", GC_GENERATION_COUNT, 0);
    RValue array;
    RValue_SetArray(&array, Array_Create());
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g)
    {
        RValue n;
        n.SetReal(counts[g]);
        Array_SetElement(&array, &n, nullptr, g);
    }
    s->SetMemberValue("num_objects_in_generation", &array, 0);
}

void F_GcTargetFrameTime(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    GC_SetMarkBudget(KQGetInt64(args, 0));
}

void F_GcGetTargetFrameTime(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = RValue::MakeInt64(g_GCState.markBudget);
}
} // namespace

void QFL_event_inherited(QFLObject* self, QFLObject* other)
{
    MiscEventInherited(self, other);
}

void QFL_event_user(QFLObject* self, QFLObject* other, int32_t n)
{
    PerformEventForObject(self, other, MiscObjectOf(self), EVENT_OTHER, n + kMiscUserEventBase);
}

void InitMiscFunctions()
{
    InitFlexPanelFunctions();
    Code_Function_Add("event_inherited", F_EventInherited, 0);
    Code_Function_Add("event_perform", F_EventPerform, 2);
    Code_Function_Add("event_perform_object", F_EventPerformObject, 3);
    Code_Function_Add("event_user", F_EventUser, 1);
    Code_Function_Add("event_perform_async", F_EventPerformAsync, 2);
    // Sandboxed games have no native functions at all.
    if (!g_CommandLine.steam)
    {
        Code_Function_Add("external_define", F_ExternalDefine, -1);
        Code_Function_Add("external_call", F_ExternalCall, -1);
        Code_Function_Add("external_free", F_ExternalFree, 1);
    }
    Code_Function_Add("show_debug_message", F_ShowDebugMessage, -1);
    Code_Function_Add("show_debug_message_ext", F_ShowDebugMessageExt, 2);
    Code_Function_Add("is_debug_overlay_open", F_IsDebugOverlayOpen, 0);
    Code_Function_Add("show_debug_overlay", F_ShowDebugOverlay, -1);
    Code_Function_Add("show_debug_log", F_ShowDebugLog, 1);
    Code_Function_Add("window_handle", F_Undefined, 0);
    Code_Function_Add("window_device", F_Undefined, 0);
    Code_Function_Add("alarm_set", F_AlarmSet, 2);
    Code_Function_Add("alarm_get", F_AlarmGet, 1);
    Code_Function_Add("game_set_speed", F_GameSetSpeed, 2);
    Code_Function_Add("game_get_speed", F_GameGetSpeed, 2);
    Code_Function_Add("extension_exists", F_ExtensionExists, 1);
    Code_Function_Add("extension_get_version", F_ExtensionGetVersion, 1);
    Code_Function_Add("extension_get_options", F_ExtensionGetOptions, 1);
    Code_Function_Add("extension_get_option_count", F_ExtensionGetOptionCount, 1);
    Code_Function_Add("extension_get_option_names", F_ExtensionGetOptionNames, 1);
    Code_Function_Add("extension_get_option_value", F_ExtensionGetOptionValue, 2);
    Code_Function_Add("debug_event", F_DebugEvent, -1);
    Code_Function_Add("gc_collect", F_GcCollect, 0);
    Code_Function_Add("gc_enable", F_GcEnable, 1);
    Code_Function_Add("gc_is_enabled", F_GcIsEnabled, 0);
    Code_Function_Add("gc_get_stats", F_GcGetStats, 0);
    Code_Function_Add("gc_target_frame_time", F_GcTargetFrameTime, 1);
    Code_Function_Add("gc_get_target_frame_time", F_GcGetTargetFrameTime, 1);
    InitStructFunctions();
    InitCloneFunctions();
    Code_Function_Add("gif_open", F_GifOpen, -1);
    Code_Function_Add("gif_add_surface", F_GifAddSurface, 3);
    Code_Function_Add("gif_save", F_GifSave, 2);
    Code_Function_Add("gif_save_buffer", F_GifSaveBuffer, 1);
    InitDateFunctions();
    Code_Function_Add("debug_get_callstack", F_DebugGetCallstack, -1);
    Code_Function_Add("clipboard_has_text", F_ClipboardHasText, 0);
    Code_Function_Add("clipboard_get_text", F_ClipboardGetText, 0);
    Code_Function_Add("clipboard_set_text", F_ClipboardSetText, 1);
}
