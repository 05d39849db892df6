// The "Misc.." family's dispatch, output, debug and speed built-ins: user events and posted maps,
// debug text in console-sized pieces and with placeholders, the overlay switches, native functions
// that never load, debug_event commands, the collector's controls and statistics, alarms, the game
// speed in both units and extension options.
#include "FrameGame.h"

#include <gtest/gtest.h>

#include "Particle/Particle_Main.h"

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "Code/Code_GCPass.h"
#include "Code/GC_Bookkeeping.h"
#include "Debug/Debug_Overlay.h"
#include "Extension/Extension_Package.h"
#include "Function/Function_Misc.h"
#include "Runner/Runner_CommandLine.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

using namespace framegame;

namespace
{
// Each formatted console text, one per output call.
std::vector<std::string>& MiscConsolePieces()
{
    static std::vector<std::string> pieces;
    return pieces;
}

// What event 7/70 found in its map, as "key=value" texts.
std::vector<std::string>& MiscPostedEntries()
{
    static std::vector<std::string> entries;
    return entries;
}

void RecordPostedMap(Instance*, Instance*)
{
    DsMutexScope lock;
    if (const CDsMap* map = DS_GetMap(g_EventMaps.asyncLoad))
        for (const DsMapEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->key))
            MiscPostedEntries().push_back(TextOf(e->key) + "=" + TextOf(e->value));
}

class MiscFunctions : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{
            Object("o_events", {{EVENT_OTHER, 25, "user15"}, {EVENT_OTHER, 70, "posted", RecordPostedMap}})};
        Rooms({RoomOf("rm", {Placed(0, kFirst)})});
        ASSERT_TRUE(Start());
        Code_Function_Free();
        InitMiscFunctions();
        MiscPostedEntries().clear();
        Log().clear();
    }
    void TearDown() override
    {
        Code_Function_Free();
        DebugOverlay_ResetSwitches();
        Extension_ClearPackages();
        GC_SetAutomatic(true);
        GC_SetMarkBudget(100);
        FrameTest::TearDown();
    }
    // The console texts of one call, piece by piece.
    static std::vector<std::string> Pieces(const char* name, std::vector<RValue> args)
    {
        MiscConsolePieces().clear();
        ConsoleOutput_SetCaptureSink([](const char* text) { MiscConsolePieces().push_back(text); });
        Call(name, std::move(args));
        ConsoleOutput_SetCaptureSink(nullptr);
        return MiscConsolePieces();
    }
    static RValue Member(const RValue& s, const char* name) { return Call("struct_get", {s, Str(name)}); }
};

TEST_F(MiscFunctions, UserEventsAndPostedMapsThatTheScriptDestroys)
{
    Call("event_user", {R(15)}, Find(kFirst));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"user15 " + std::to_string(kFirst)}));

    const int32_t map = DsMap_CreateFromTriples(1, "k", 0.0, "v");
    Call("event_perform_async", {R(70), R(map)});
    Call("event_perform_async", {R(70), R(map)});
    DsMap_Destroy(map);
    Frames(1);
    EXPECT_EQ(MiscPostedEntries(), (std::vector<std::string>{"k=v", "k=v"}))
        << "each event has its own copy, whatever the script does with the map";
}

TEST_F(MiscFunctions, DebugTextInConsoleSizedPiecesAndWithPlaceholders)
{
    const std::vector<std::string> pieces = Pieces("show_debug_message", {Str(std::string(3000, 'a').c_str())});
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 1023u);
    EXPECT_EQ(pieces[1].size(), 1023u);
    EXPECT_EQ(pieces[2], std::string(954, 'a') + "\n");
    EXPECT_EQ(Pieces("show_debug_message", {Str("{0} is {1}"), Str("x"), R(3)}), (std::vector<std::string>{"x is 3\n"}));
    EXPECT_EQ(Pieces("show_debug_message_ext", {Str("{1}{0}"), Arr({R(1), Str("b")})}),
              (std::vector<std::string>{"b1\n"}));
    EXPECT_EQ(ErrorOfCall("show_debug_message_ext", {R(1), Arr({})}),
              "show_debug_message_ext :: argument 0 is not a string");
}

TEST_F(MiscFunctions, OverlaySwitchesAndTheirClamps)
{
    Call("show_debug_overlay", {R(1)});
    EXPECT_NE(g_DebugCollapsedFlags & DEBUG_OVERLAY_MAIN, 0u) << "opens with its main window collapsed";
    EXPECT_TRUE(Call("is_debug_overlay_open").val);
    Call("show_debug_overlay", {R(1), R(0), R(10), R(-1)});
    EXPECT_EQ(g_DebugCollapsedFlags & DEBUG_OVERLAY_MAIN, 0u);
    EXPECT_EQ(DebugOverlayScale, 4.0f);
    EXPECT_EQ(DebugOverlayAlpha, 0.0f);
    Call("show_debug_overlay", {RValue(), RValue(), R(0.2), R(0.5)});
    EXPECT_EQ(DebugOverlayScale, 0.5f);
    EXPECT_EQ(DebugOverlayAlpha, 0.5f);
    Call("show_debug_log", {R(0)});
    EXPECT_FALSE(Call("is_debug_overlay_open").val);
}

TEST_F(MiscFunctions, NativeFunctionsAreCheckedAndNeverLoad)
{
    EXPECT_EQ(ErrorOfCall("external_define", {Str("lib.so"), Str("fn"), R(0), R(0)}),
              "Wrong number of arguments to external_define()");
    EXPECT_EQ(ErrorOfCall("external_define", {Str("lib.so"), Str("fn"), R(0), R(0), R(5), R(0), R(0), R(0), R(0), R(1)}),
              "DLL functions with more than 4 arguments cannot have string arguments");
    {
        ConsoleCapture console;
        EXPECT_EQ(ErrorOfCall("external_define", {Str("lib.so"), Str("fn"), R(0), R(0), R(2), R(1), R(0)}),
                  "Error defining an external function.");
        EXPECT_EQ(console.Output(), "") << "no library opens, so no symbol is looked for";
    }
    {
        ErrorQuietScope quiet;
        EXPECT_EQ(Call("external_define", {Str("lib.so"), Str("fn"), R(0), R(0), R(0)}).val, -1);
        Error_ClearMarked();
    }
    EXPECT_EQ(Call("external_call", {R(-1), R(1)}).val, -1);
    EXPECT_EQ(Call("external_call", {R(0), R(1)}).val, 0) << "no function was defined";

    // Sandboxed, the three names do not exist.
    CommandLine_Parse("-steam");
    Code_Function_Free();
    InitMiscFunctions();
    int32_t id = 0;
    EXPECT_FALSE(Code_Function_Find("external_define", &id));
    EXPECT_TRUE(Code_Function_Find("show_debug_message", &id));
    CommandLine_Clear();
}

TEST_F(MiscFunctions, DebugEventCommands)
{
    {
        ConsoleCapture console;
        RValue s = Call("debug_event", {Str("DumpMe")});
        EXPECT_TRUE(console.Contains("Total memory used = ")) << "any text that begins with six letters of DumpMemory";
        EXPECT_GT(Member(s, "totalUsed").v64, 0);
    }
    {
        ConsoleCapture console;
        RValue s = Call("debug_event", {Str("ResourceCounts"), R(1)});
        EXPECT_EQ(console.Output(), "") << "quiet";
        EXPECT_EQ(Member(s, "roomCount").val, 1);
        EXPECT_EQ(Member(s, "instanceCount").val, 1);
        Call("debug_event", {Str("ResourceCounts"), R(0)});
        EXPECT_TRUE(console.Contains("Resource Counts\nDS Lists: ")) << console.Output();
        EXPECT_TRUE(console.Contains("Rooms: 1\nTimelines: 0\nInstances: 1\n")) << console.Output();
    }
    {
        // The particle tables report their slots: types 0 and 1, system 0 with two emitters.
        Particle_FreeAll();
        ParticleType_Create();
        ParticleType_Create();
        const int32_t system = ParticleSystem_Create(-1, true, nullptr);
        ParticleEmitter_Create(system);
        ParticleEmitter_Create(system);
        ConsoleCapture console;
        RValue s = Call("debug_event", {Str("ResourceCounts"), R(1)});
        EXPECT_EQ(Member(s, "partTypeCount").val, 2);
        EXPECT_EQ(Member(s, "partTypeMaxIndex").val, 1);
        EXPECT_GE(Member(s, "partTypeArrayAllocatedSize").val, 2);
        EXPECT_EQ(Member(s, "partSystemCount").val, 1);
        EXPECT_EQ(Member(s, "partSystemMaxIndex").val, system);
        EXPECT_EQ(Member(s, "partEmitterCount").val, 2);
        Call("debug_event", {Str("ResourceCounts"), R(0)});
        EXPECT_TRUE(console.Contains("Particle Systems : 1 (Max Index 0 Allocated Size ")) << console.Output();
        EXPECT_TRUE(console.Contains("Particle Emitters: 2\n")) << console.Output();
        Particle_FreeAll();
    }
    EXPECT_EQ(Member(Call("debug_event", {Str("GetUsedMem")}), "usedMem").val, -1);
    EXPECT_EQ(Call("struct_names_count", {Call("debug_event", {Str("no such command")})}).val, 0);
}

TEST_F(MiscFunctions, CollectorControlsAndStatistics)
{
    // Earlier tests free their instances by hand, which leaves them in the remembered sets.
    GC_ResetGenerations();
    GC_Clear();
    {
        // (The values are gone before the frame collects: locals are no roots.)
        RValue stats = Call("gc_get_stats");
        EXPECT_EQ(Member(stats, "num_generations").val, 5);
        EXPECT_EQ(Member(stats, "objects_touched").val, 0);
        EXPECT_EQ(Member(stats, "gc_frame").val, 0);
        RValue counts = Member(stats, "num_objects_in_generation");
        ASSERT_EQ(counts.Kind(), static_cast<uint32_t>(VALUE_ARRAY));
        EXPECT_EQ(counts.pArray->length, 5);
    }

    Call("gc_target_frame_time", {R(-5)});
    RValue budget = Call("gc_get_target_frame_time", {R(0)});
    EXPECT_EQ(budget.Kind(), static_cast<uint32_t>(VALUE_INT64));
    EXPECT_EQ(budget.v64, 0);

    Call("gc_enable", {R(0)});
    Call("gc_collect");
    Frames(1);
    EXPECT_FALSE(g_GCState.requested) << "the requested collection ran at the frame's end";
    EXPECT_EQ(Call("gc_is_enabled").val, 0);
}

TEST_F(MiscFunctions, AlarmsAndTheGameSpeedInBothUnits)
{
    Instance* self = Find(kFirst);
    Call("alarm_set", {R(12), R(5)}, self);
    EXPECT_EQ(Call("alarm_get", {R(12)}, self).val, -1);
    Call("alarm_set", {R(3), R(5)}, self);
    EXPECT_EQ(Call("alarm_get", {R(3)}, self).val, 5);

    const struct
    {
        double speed, type, readType, expected;
    } cases[] = {
        {30, 0, 1, 1000000.0 / 30}, {20000, 1, 0, 50}, {0, 0, 0, 0}, {0, 1, 1, 0},
    };
    for (const auto& c : cases)
    {
        Call("game_set_speed", {R(c.speed), R(c.type)});
        EXPECT_DOUBLE_EQ(Call("game_get_speed", {R(c.readType)}).val, c.expected) << c.speed << " type " << c.type;
    }
    Call("game_set_speed", {R(30), R(0)});
    Call("game_set_speed", {R(99), R(2)});
    EXPECT_EQ(Call("game_get_speed", {R(0)}).val, 30) << "type 2 changes nothing";
    EXPECT_EQ(ErrorOfCall("game_set_speed", {R(-1), R(0)}), "game_set_speed() - game time can't run backwards");
}

TEST_F(MiscFunctions, ExtensionOptionsByTypeAndTheCountCheck)
{
    // Values are base64 of "true", "True", "0.1" and "hi".
    ExtensionPackage package;
    package.name = "ext";
    package.version = "1.2";
    package.options = {{"lower", "dHJ1ZQ==", EXTENSION_OPTION_BOOL},
                       {"upper", "VHJ1ZQ==", EXTENSION_OPTION_BOOL},
                       {"number", "MC4x", EXTENSION_OPTION_REAL},
                       {"text", "aGk=", EXTENSION_OPTION_STRING}};
    Extension_AddPackage(package);
    const auto option = [](const char* name) { return Call("extension_get_option_value", {Str("ext"), Str(name)}); };
    EXPECT_EQ(option("lower").val, 0) << "only \"True\" is true";
    EXPECT_EQ(option("upper").val, 1);
    EXPECT_EQ(option("number").val, static_cast<double>(0.1f));
    EXPECT_EQ(TextOf(option("text")), "hi");
    EXPECT_EQ(option("missing").Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(TextOf(Call("extension_get_version", {Str("ext")})), "1.2");
    EXPECT_EQ(Call("extension_get_option_count", {Str("ext")}).val, 4);
    EXPECT_EQ(Call("extension_exists", {Str("Ext")}).val, 0) << "names are case-sensitive";
    EXPECT_EQ(Call("extension_get_version", {Str("none")}).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(ErrorOfCall("extension_exists", {Str("ext"), Str("ext")}),
              "extension_exists() - requires one argument to be passed in");
    EXPECT_EQ(ErrorOfCall("extension_get_option_value", {Str("ext")}),
              "extension_get_option_value() - requires two arguments to be passed in");
}
} // namespace
