// The global built-in variables read and written through the built-in table, under the slot ids a
// compiled game's link records get for their names, in a game of one room with two instances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/VM_Exec.h"
#include "ConsoleCapture.h"
#include "FrameGame.h"
#include "Graphics/Graphics_Transform.h"
#include "IO/IO_Main.h"
#include "Run/Run_State.h"
#include "ScriptTest.h"
#include "Variable/Variable_BuiltIn.h"

namespace
{
const char* const kGlobalNames[] = {
    "argument",
    "argument0",
    "argument1",
    "argument_count",
    "debug_mode",
    "NaN",
    "infinity",
    "room",
    "transition_kind",
    "score",
    "lives",
    "health",
    "game_display_name",
    "working_directory",
    "game_save_id",
    "program_directory",
    "instance_count",
    "instance_id",
    "room_width",
    "room_caption",
    "room_speed",
    "view_xview",
    "view_xport",
    "mouse_button",
    "keyboard_key",
    "keyboard_lastkey",
    "keyboard_lastchar",
    "keyboard_string",
    "caption_score",
    "error_occurred",
    "error_last",
    "show_score",
    "application_surface",
    "font_texture_page_size",
    "audio_bus_main",
    "view_current",
    "room_persistent",
    "current_month",
};
constexpr int32_t kGlobalNameCount = sizeof(kGlobalNames) / sizeof(kGlobalNames[0]);

VariableNameRecord g_globalRecords[kGlobalNameCount];
VariableNameRecord* g_globalRecordList[kGlobalNameCount + 1];
FunctionNameRecord* g_globalNoFunctions[] = {nullptr};

bool RegisterGlobalNames(CompiledGameInfo* info)
{
    for (int32_t i = 0; i < kGlobalNameCount; ++i)
    {
        g_globalRecords[i] = {kGlobalNames[i], -1};
        g_globalRecordList[i] = &g_globalRecords[i];
    }
    g_globalRecordList[kGlobalNameCount] = nullptr;
    info->variables = g_globalRecordList;
    info->functions = g_globalNoFunctions;
    info->functionTable = framegame::CodeTable();
    info->functionCount = framegame::kCodeSlots;
    info->stackTrace = &g_pStackTrace;
    return false;
}

uint64_t GlobalBitsOf(double d)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

class GlobalBuiltIn : public framegame::FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Variable_BuiltIn_Init();
        Run_InitState();
        IO_Clear();
        CompiledGame_Register(RegisterGlobalNames);
        ASSERT_TRUE(CompiledGame_LinkNames());
        for (const VariableNameRecord& r : g_globalRecords)
            m_slots[r.name] = r.slot;
    }
    void TearDown() override
    {
        VM_SetArguments(nullptr, 0);
        Run_ResetGlobals();
        CompiledGame_Free();
        Variable_BuiltIn_Free();
        FrameTest::TearDown();
    }

    // A game of one room holding two instances of an object that logs No More Lives and Health.
    void StartTwoInstanceGame()
    {
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{
            framegame::Object("o_player", {{EVENT_OTHER, EVENT_OTHER_NO_MORE_LIVES, "no more lives"},
                                           {EVENT_OTHER, EVENT_OTHER_NO_MORE_HEALTH, "no more health"}})};
        datafile::RoomEntry room = RoomOf(
            "rm_one", {framegame::Placed(0, framegame::kFirst), framegame::Placed(0, framegame::kFirst + 1)});
        room.caption = "The caption";
        room.width = 320;
        Rooms({room, RoomOf("rm_two", {})});
        ASSERT_TRUE(Start());
        TakeLog();
    }

    int32_t Slot(const char* name) const { return m_slots.at(name); }
    RValue Get(const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue out;
        EXPECT_TRUE(Variable_BuiltIn_Get(nullptr, Slot(name), index, &out)) << name;
        return out;
    }
    double Real(const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue v = Get(name, index);
        return RValue_ToReal(&v);
    }
    std::string Text(const char* name)
    {
        RValue v = Get(name);
        EXPECT_EQ(v.Kind(), VALUE_STRING) << name;
        return RValue_StringText(&v);
    }
    bool Set(const char* name, const RValue& value, int32_t index = ARRAY_INDEX_NONE)
    {
        return Variable_BuiltIn_Set(nullptr, Slot(name), index, &value);
    }
    bool Set(const char* name, double value, int32_t index = ARRAY_INDEX_NONE)
    {
        return Set(name, RValue::MakeReal(value), index);
    }

    std::map<std::string, int32_t> m_slots;
};

TEST_F(GlobalBuiltIn, TheGlobalsFollowTheInstanceVariablesInTheirOrder)
{
    EXPECT_EQ(Variable_BuiltIn_Find("argument_relative"), g_InstanceVariableCount);
    EXPECT_EQ(Slot("argument"), g_InstanceVariableCount + 1);
    EXPECT_EQ(Slot("argument0"), g_InstanceVariableCount + 2);
    EXPECT_EQ(Variable_BuiltIn_Find("argument15"), g_InstanceVariableCount + 17);
    EXPECT_EQ(Variable_BuiltIn_Find("audio_bus_main"), Variable_BuiltIn_Count() - 1);
}

TEST_F(GlobalBuiltIn, ArgumentsOutsideTheCallAreUndefinedOrRaise)
{
    RValue args[1] = {RValue::MakeReal(7)};
    VM_SetArguments(args, 1);
    EXPECT_EQ(Real("argument0"), 7);
    EXPECT_EQ(Real("argument", 0), 7);
    EXPECT_EQ(Real("argument_count"), 1);
    EXPECT_EQ(Get("argument1").Kind(), VALUE_UNDEFINED);

    const std::string missing = "illegal access of argument, argument is not provided to script";
    EXPECT_EQ(ErrorOf(
                  [&]
                  {
                      RValue out;
                      Variable_BuiltIn_Get(nullptr, Slot("argument"), 1, &out);
                  }),
              missing);
    // A write at an argument the call was not given would land past the argument block.
    EXPECT_EQ(ErrorOf([&] { Set("argument", 5.0, 1); }), missing);
    EXPECT_EQ(ErrorOf([&] { Set("argument1", 5.0); }), missing);
    EXPECT_TRUE(Set("argument", 9.0, 0));
    EXPECT_EQ(RValue_ToReal(&args[0]), 9);
}

TEST_F(GlobalBuiltIn, ConstantsHaveTheirBitPatterns)
{
    EXPECT_EQ(GlobalBitsOf(Real("NaN")), 0x7FF8000000000000ull);
    EXPECT_EQ(GlobalBitsOf(Real("infinity")), 0x7FF0000000000000ull);
}

TEST_F(GlobalBuiltIn, AHeaderWithoutDebuggingOrNameGivesDebugModeZeroAndTheEngineName)
{
    m_game.header->noDebug = 1;
    StartTwoInstanceGame();
    EXPECT_EQ(Real("debug_mode"), 0);
    EXPECT_EQ(Text("game_display_name"), "Made with Quillfire");
}

TEST_F(GlobalBuiltIn, BeforeAnyRoomTheRoomVariablesReadTheirNoRoomValues)
{
    EXPECT_EQ(Real("room_width"), -1);
    EXPECT_EQ(Real("instance_count"), -1);
    EXPECT_EQ(Real("room_persistent"), -1);
    EXPECT_EQ(Real("view_current"), -1);
    EXPECT_EQ(Real("view_xview"), -1);
    EXPECT_EQ(Real("instance_id", 0), VARIABLE_TARGET_NOONE);
    EXPECT_EQ(Text("room_caption"), "");
    EXPECT_TRUE(Set("room_width", 50.0));
}

TEST_F(GlobalBuiltIn, TheRoomVariablesReadAndWriteTheCurrentRoom)
{
    m_game.header->displayName = "Space Game";
    StartTwoInstanceGame();
    EXPECT_EQ(Real("debug_mode"), 1);
    EXPECT_EQ(Text("game_display_name"), "Space Game");
    EXPECT_EQ(Real("instance_count"), 2);
    EXPECT_EQ(Real("instance_id", 0), framegame::kFirst);
    EXPECT_EQ(Real("instance_id", 2), VARIABLE_TARGET_NOONE);
    EXPECT_EQ(Real("instance_id", -1), VARIABLE_TARGET_NOONE);
    EXPECT_EQ(Real("room_width"), 320);
    EXPECT_EQ(Text("room_caption"), "The caption");
    EXPECT_TRUE(Set("room_caption", Str("Other")));
    EXPECT_EQ(Run_Room->m_caption, "Other");

    RValue room = Get("room");
    EXPECT_EQ(room.Kind(), VALUE_REF);
    EXPECT_EQ(room.v64, (int64_t{0x1000003} << 32) | 0);
    EXPECT_TRUE(Set("room", 1.0));
    EXPECT_EQ(Run_PendingRoom, 1);
}

TEST_F(GlobalBuiltIn, ViewIndicesOutsideTheEightViewsMeanViewZero)
{
    StartTwoInstanceGame();
    Run_Room->m_views[0].xview = 12;
    EXPECT_EQ(Real("view_xview", 9), 12);
    EXPECT_TRUE(Set("view_xview", 40.5, 9));
    EXPECT_EQ(Run_Room->m_views[0].xview, 40.5f);
    EXPECT_TRUE(GR_View_GetChanged());
    EXPECT_TRUE(Set("view_xport", 2.5, 3));
    EXPECT_EQ(Run_Room->m_views[3].xport, 2);
}

TEST_F(GlobalBuiltIn, LivesAndHealthRunTheirEventsWhenTheyRunOut)
{
    StartTwoInstanceGame();
    struct Case
    {
        const char* name;
        double from, to;
        std::vector<std::string> log;
    };
    const std::string kFirst = std::to_string(framegame::kFirst);
    const std::string kSecond = std::to_string(framegame::kFirst + 1);
    const Case cases[] = {
        {"lives", 1, 0, {"no more lives " + kFirst, "no more lives " + kSecond}},
        {"lives", 0, -1, {}},
        {"lives", 3, 2, {}},
        {"health", 0.5, 0, {"no more health " + kFirst, "no more health " + kSecond}},
        {"health", 0, -5, {}},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Set(c.name, c.from));
        TakeLog();
        ASSERT_TRUE(Set(c.name, c.to));
        EXPECT_EQ(TakeLog(), c.log) << c.name << " " << c.from << " -> " << c.to;
        EXPECT_EQ(Real(c.name), c.to);
    }
}

TEST_F(GlobalBuiltIn, WritesAreRoundedCheckedOrIgnoredAsEachVariableSays)
{
    ConsoleCapture console;
    EXPECT_TRUE(Set("transition_kind", 3.0));
    EXPECT_NE(console.Text().find("BUG: Room transitions don't function well - setting to 0"),
              std::string::npos);
    EXPECT_EQ(Real("transition_kind"), 0);

    EXPECT_EQ(ErrorOf([&] { Set("room_speed", 0.4); }), "Trying to set the room speed to a value <= 0.");
    EXPECT_TRUE(Set("room_speed", 0.6));
    EXPECT_DOUBLE_EQ(Real("room_speed"), 0.6);

    EXPECT_TRUE(Set("mouse_button", 2.0));
    EXPECT_TRUE(Set("mouse_button", 0.0));
    EXPECT_EQ(Real("mouse_button"), 2);
    EXPECT_TRUE(Set("keyboard_key", 300.0));
    EXPECT_EQ(Real("keyboard_key"), 0);
    EXPECT_TRUE(Set("keyboard_lastkey", 300.0));
    EXPECT_EQ(Real("keyboard_lastkey"), 300);
    EXPECT_TRUE(Set("score", 2.5));
    EXPECT_EQ(Real("score"), 2);
}

TEST_F(GlobalBuiltIn, KeyboardTextIsUtf8)
{
    EXPECT_TRUE(Set("keyboard_lastchar", Str("zebra")));
    EXPECT_EQ(Text("keyboard_lastchar"), "z");
    EXPECT_TRUE(Set("keyboard_lastchar", 5.0));
    EXPECT_EQ(Text("keyboard_lastchar"), "z");
    EXPECT_TRUE(Set("keyboard_string", Str("h\xC3\xA9llo")));
    EXPECT_EQ(Text("keyboard_string"), "h\xC3\xA9llo");
    EXPECT_EQ(Text("keyboard_string").size(), 6u);
    std::string longText(1100, 'a');
    EXPECT_TRUE(Set("keyboard_string", Str(longText.c_str())));
    EXPECT_EQ(Text("keyboard_string").size(), static_cast<size_t>(IO_KEYBOARD_STRING_MAX));
}

TEST_F(GlobalBuiltIn, CaptionScoreSharesTheWrittenRecord)
{
    RValue caption = Str("Points: ");
    QFLString* record = caption.pString;
    const int32_t before = record->refCount;
    EXPECT_TRUE(Set("caption_score", caption));
    EXPECT_EQ(record->refCount, before + 1);
    EXPECT_EQ(g_RunState.captionScore.pString, record);
    EXPECT_EQ(Text("caption_score"), "Points: ");
    EXPECT_TRUE(Set("caption_score", 4.0));
    EXPECT_EQ(record->refCount, before);
    EXPECT_EQ(Text("caption_score"), "");

    EXPECT_FALSE(g_RunState.scoreCaptionMark);
    EXPECT_TRUE(Set("show_score", 0.0));
    EXPECT_TRUE(g_RunState.scoreCaptionMark);
    EXPECT_EQ(Real("show_score"), 0);
}

TEST_F(GlobalBuiltIn, ErrorVariablesFollowTheErrorReport)
{
    Error_SetDisplayEnabled(false);
    Error_Show("the report text", false);
    Error_SetDisplayEnabled(true);
    EXPECT_EQ(Real("error_occurred"), 1);
    EXPECT_NE(Text("error_last").find("the report text"), std::string::npos);
    EXPECT_TRUE(Set("error_occurred", 0.4));
    EXPECT_EQ(Real("error_occurred"), 0);
    EXPECT_TRUE(Set("error_last", Str("mine")));
    EXPECT_EQ(Text("error_last"), "mine");
    Error_SetOccurred(false);
    const RValue none;
    Error_SetLastValue(&none);
}

TEST_F(GlobalBuiltIn, DirectoriesEndInASlash)
{
    Variable_GetWorkingDirectory("games/level/game.ios");
    Variable_GetWorkingDirectory("other/place.ios");
    EXPECT_EQ(Text("working_directory"), "games/level/");
    for (const char* name : {"working_directory", "game_save_id", "program_directory"})
    {
        const std::string text = Text(name);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(text.back(), '/') << name;
    }
    Variable_FreeWorkingDirectory();
    Variable_GetWorkingDirectory("game.ios");
    EXPECT_EQ(Text("working_directory"), "/");
}

TEST_F(GlobalBuiltIn, HandlesReadTheirEngineState)
{
    RValue surface = Get("application_surface");
    EXPECT_EQ(surface.Kind(), VALUE_REF);
    EXPECT_EQ(static_cast<uint32_t>(surface.v64), 0xFEEEDEADu);
    RValue page = Get("font_texture_page_size");
    EXPECT_EQ(page.Kind(), VALUE_INT64);
    EXPECT_EQ(page.v64, 1024);
    EXPECT_TRUE(Set("font_texture_page_size", 2048.0));
    EXPECT_EQ(Get("font_texture_page_size").v64, 2048);
    Set("font_texture_page_size", 1024.0);
    EXPECT_EQ(Get("audio_bus_main").Kind(), VALUE_UNDEFINED);
    const double month = Real("current_month");
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
}
} // namespace
