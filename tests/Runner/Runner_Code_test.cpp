// The code, variable and function chunks and the registration of the built-in families, over
// files made by the data-file writer and read by the two passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Function.h"
#include "Code/Code_Script.h"
#include "Code/Code_Variable.h"
#include "DataFile/DataFileWriter.h"
#include "DataFile/GameLoad.h"
#include "EngineReset.h"
#include "Platform/ConsoleOutput.h"
#include "Quillfire.h"
#include "Runner/Runner_Builtins.h"
#include "Runner/Runner_Code.h"
#include "Runner/Runner_Header.h"
#include "Runner/Runner_CommandLine.h"
#include "Runner/Runner_Load.h"
#include "host/Log.h"

using datafile::CodeEntry;
using datafile::FunctionRecord;
using datafile::Gen8Header;
using datafile::Label;
using datafile::Site;
using datafile::VariableChunk;
using datafile::VariableRecord;
using datafile::Writer;

namespace
{
// An instruction word: opcode byte, first type, immediate.
uint32_t Instr(uint8_t opcode, uint32_t type, uint16_t immediate = 0)
{
    return uint32_t{opcode} << 24 | (type & 0xF) << 16 | immediate;
}
// Instructions with an operand word after them (bit 30 of the word set).
constexpr uint8_t kPushVariable = 0xC0; // type 5 operand: a variable reference
constexpr uint8_t kCall = 0xD9;         // type 2 operand: a function id

std::vector<uint8_t> Bytes(const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> b(words.size() * 4);
    std::memcpy(b.data(), words.data(), b.size());
    return b;
}

uint32_t WordAt(const std::vector<uint8_t>& file, uint32_t at)
{
    uint32_t v;
    std::memcpy(&v, file.data() + at, 4);
    return v;
}

CodeEntry Entry(const std::vector<uint32_t>& words, Label at = Label{})
{
    CodeEntry e;
    e.name = "qfl_Object_o_Step_0";
    e.bytecode = Bytes(words);
    e.at = at;
    return e;
}
VariableRecord Variable(const char* name, std::vector<Site> sites, int32_t id = 0)
{
    VariableRecord r;
    r.name = name;
    r.variableId = id;
    r.sites = std::move(sites);
    return r;
}
FunctionRecord Function(const char* name, std::vector<Site> sites)
{
    FunctionRecord r;
    r.name = name;
    r.sites = std::move(sites);
    return r;
}

// A script reader standing in for the script module: every record becomes a script of its name.
bool ReadScripts(const DataChunk& chunk)
{
    DataList list;
    if (!chunk.ReadList(0, &list)) return false;
    for (uint32_t i = 0; i < list.count; ++i)
    {
        uint32_t record;
        const char* name;
        if (!list.RecordAt(i, 8, &record) || !chunk.file->ReadStringAt(record, &name)) return false;
        Script_Add(new CScript(name));
    }
    return true;
}

void TestBuiltin(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}

class CodeChunks : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Quillfire_MarkMainThread();
        Reset();
        datafile::InstallLoadHooks(datafile::LoadHooks{});
        Runner_InstallCodeChunkReaders();
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("SCPT"), ReadScripts);
        Code_Function_Add("test_builtin", TestBuiltin, 1);
    }
    void TearDown() override
    {
        ResetEngineModules();
        Reset();
        g_NullOutput.SetPrinting(false);
        // The tests after these take the name map for granted.
        Code_Variable_Init(0, 0, 0);
    }
    static void Reset()
    {
        Runner_ClearGameData();
        Code_Free();
        Code_Function_Free();
        Code_Variable_Free();
        Script_Free();
        Runner_ClearVariableChunkCounts();
        CommandLine_Clear();
    }

    bool Header(std::vector<uint8_t>& f) { return Runner_ReadGameHeader(f.data(), f.size()); }
    bool Chunks(std::vector<uint8_t>& f) { return Runner_LoadChunks(f.data(), f.size()); }
    bool Both(std::vector<uint8_t>& f) { return Header(f) && Chunks(f); }

    host::LogCollector log;
};

// One code entry with variable and function sites: words 0/1 and 4/5 read `alpha`, 2/3 `beta`;
// 6/7 and 8/9 call `test_builtin` (the second with the function-reference immediate), 10/11 call
// the script `later_script`.
struct SitesFile
{
    std::vector<uint8_t> bytes;
    uint32_t code = 0; // file offset of the byte code
};
SitesFile MakeSitesFile(uint8_t version, bool variablesFirst = false)
{
    Writer w(version);
    Label at = w.NewLabel();
    const uint32_t kind = 0xA0000000u; // reference-kind bits of the operand words
    CodeEntry e =
        Entry({Instr(kPushVariable, 5, 0xFFFF), kind, Instr(kPushVariable, 5), kind, Instr(kPushVariable, 5),
               0x40000000u, Instr(kCall, 2, 1), 0, Instr(kCall, 2, 0xFFF5), 0, Instr(kCall, 2), 0},
              at);
    VariableChunk vars;
    vars.globalCount = 1;
    vars.localCount = 3;
    vars.records = {Variable("alpha", {{at, 0}, {at, 16}}), Variable("beta", {{at, 8}}, -6)};
    std::vector<FunctionRecord> funcs = {Function("test_builtin", {{at, 24}, {at, 32}}),
                                         Function("later_script", {{at, 40}})};
    Gen8Header h;
    if (variablesFirst)
    {
        w.VARI(vars);
        w.GEN8(h);
    }
    else
        w.GEN8(h);
    w.CODE({e});
    if (!variablesFirst) w.VARI(vars);
    // FUNC before SCPT: its names are resolved once every chunk was read.
    w.FUNC(funcs);
    w.SCPT({datafile::ScriptRecord{"later_script", 0}});
    SitesFile f;
    f.bytes = w.Finish();
    return f;
}

uint32_t CodeStart()
{
    // The byte code of the only entry, as the code objects see it.
    uint32_t entry;
    std::memcpy(&entry, g_CodeLoad.entryOffsets, 4);
    if (!g_CodeLoad.newFormat) return entry + 8;
    int32_t distance;
    std::memcpy(&distance, g_CodeLoad.data + entry + 12, 4);
    return static_cast<uint32_t>(entry + 12 + distance);
}
} // namespace

TEST_F(CodeChunks, SitesGetSlotsAndFunctionIdsInBothFormats)
{
    struct Case
    {
        uint8_t version;
        bool variablesFirst;
    } cases[] = {{17, false}, {17, true}, {14, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "version " << int{c.version} << " vari first " << c.variablesFirst);
        Reset();
        Code_Function_Add("test_builtin", TestBuiltin, 1);
        SitesFile f = MakeSitesFile(c.version, c.variablesFirst);
        ASSERT_TRUE(Both(f.bytes)) << log.Text();
        const bool newFormat = c.version > 14;
        EXPECT_EQ(g_CodeLoad.hasCodeChunk, true);
        EXPECT_EQ(g_CodeLoad.newFormat, newFormat);
        ASSERT_EQ(g_CodeLoad.entryCount, 1);
        const uint32_t code = CodeStart();

        // Old-format names live in the legacy list.
        const int32_t alpha =
            newFormat ? Code_Variable_Find("alpha") : Code_Variable_FindOrAddLegacy("alpha");
        const int32_t beta = newFormat ? Code_Variable_Find("beta") : Code_Variable_FindOrAddLegacy("beta");
        ASSERT_GE(alpha, VARIABLE_FIRST_USER_SLOT);
        ASSERT_GE(beta, VARIABLE_FIRST_USER_SLOT);
        EXPECT_NE(alpha, beta);
        // The reference kind stays in the top 5 bits, the slot below it.
        EXPECT_EQ(WordAt(f.bytes, code + 4), 0xA0000000u | static_cast<uint32_t>(alpha));
        EXPECT_EQ(WordAt(f.bytes, code + 20), 0x40000000u | static_cast<uint32_t>(alpha));
        EXPECT_EQ(WordAt(f.bytes, code + 12), 0xA0000000u | static_cast<uint32_t>(beta));

        int32_t builtin, script;
        ASSERT_TRUE(Code_Function_Find("test_builtin", &builtin));
        ASSERT_TRUE(Code_Function_Find("later_script", &script));
        EXPECT_EQ(script, FUNCTION_ID_SCRIPT);
        EXPECT_EQ(WordAt(f.bytes, code + 28), static_cast<uint32_t>(builtin));
        // Only the new format marks a site whose immediate is 0xFFF5 as a function reference.
        EXPECT_EQ(WordAt(f.bytes, code + 36), static_cast<uint32_t>(builtin) | (newFormat ? 0x5000000u : 0u));
        EXPECT_EQ(WordAt(f.bytes, code + 44), static_cast<uint32_t>(script));

        if (newFormat)
        {
            EXPECT_EQ(g_VariableChunkCounts.globalCount, 1);
            EXPECT_EQ(g_VariableChunkCounts.instanceCount, 2); // 0 in the file
            EXPECT_EQ(g_VariableChunkCounts.localCount, 3);
        }
        else
            EXPECT_EQ(g_VariableChunkCounts.globalCount, 0);
    }
}

TEST_F(CodeChunks, ShortVariableChunksDefineNoNames)
{
    // 31 bytes: empty tables, no counts. 32 bytes whose first record has name 0: the counts, no names.
    for (uint32_t size : {31u, 32u})
    {
        SCOPED_TRACE(size);
        Reset();
        Writer w(17);
        w.GEN8(Gen8Header{});
        w.BeginChunk("VARI");
        w.U32(1);
        w.U32(5);
        w.U32(6);
        w.Zeros(size - 12);
        w.EndChunk();
        std::vector<uint8_t> f = w.Finish();
        ASSERT_TRUE(Header(f)) << log.Text();
        EXPECT_TRUE(Code_Variable_MapExists());
        EXPECT_EQ(Code_Variable_MapCount(), 0);
        EXPECT_EQ(g_VariableChunkCounts.globalCount, size == 32 ? 1 : 0);
        EXPECT_EQ(g_VariableChunkCounts.instanceCount, size == 32 ? 5 : 0);
        EXPECT_EQ(g_VariableChunkCounts.localCount, size == 32 ? 6 : 0);
    }
}

TEST_F(CodeChunks, OldOpcodesAreRenumbered)
{
    struct Case
    {
        uint32_t oldWord;
        uint32_t newWord;
    } cases[] = {
        {Instr(0x00, 0), Instr(0x00, 0)},
        {Instr(0x01, 2, 7), Instr(0x05, 2, 7)},
        {Instr(0x10, 0), Instr(0x14, 0)},
        {Instr(0x11, 0), Instr(0x15, 0) | 1u << 8},
        {Instr(0x13, 0x2), Instr(0x15, 0x2) | 3u << 8}, // compare kind 3
        {Instr(0x16, 0), Instr(0x15, 0) | 6u << 8},
        {Instr(0x17, 0), Instr(0x16, 0)},
        {Instr(0x1E, 0), Instr(0x1D, 0)},
        {Instr(0x1F, 0), Instr(0x1F, 0)},
        {Instr(0xA5, 0), Instr(0xA9, 0)}, // the opcode's top 3 bits stay
    };
    std::vector<uint32_t> words;
    for (const Case& c : cases)
        words.push_back(c.oldWord);
    // An instruction with an 8-byte operand (bit 30, type 0): the operand words look like opcodes
    // but are stepped over.
    words.push_back(Instr(0x41, 0));
    words.push_back(Instr(0x01, 0));
    words.push_back(Instr(0x01, 0));
    words.push_back(Instr(0x02, 0));

    for (uint8_t version : {14, 17})
    {
        SCOPED_TRACE(int{version});
        Reset();
        Writer w(version);
        w.GEN8(Gen8Header{});
        w.CODE({Entry(words)});
        std::vector<uint8_t> f = w.Finish();
        std::vector<uint8_t> before = f;
        ASSERT_TRUE(Both(f)) << log.Text();
        const uint32_t code = CodeStart();
        if (version > 14)
        {
            EXPECT_EQ(f, before); // new byte code is walked, not changed
            continue;
        }
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(WordAt(f, code + 4 * i), cases[i].newWord) << i;
        const uint32_t tail = code + 4 * std::size(cases);
        EXPECT_EQ(WordAt(f, tail), Instr(0x45, 0));
        EXPECT_EQ(WordAt(f, tail + 4), Instr(0x01, 0));
        EXPECT_EQ(WordAt(f, tail + 8), Instr(0x01, 0));
        EXPECT_EQ(WordAt(f, tail + 12), Instr(0x06, 0));
    }
}

TEST_F(CodeChunks, MalformedChainsAndCountsFailTheLoad)
{
    struct Case
    {
        const char* what;
        bool variables; // the fault is in VARI (header pass), else in FUNC (chunk pass)
        uint32_t siteCount;
        int32_t patchFuncCount; // >= 0: the FUNC record count written instead
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a variable chain past the code", true, 2, -1, "lies outside the code"},
        {"a misaligned variable site", true, 1, -1, "lies outside the code"},
        {"more variable sites than words", true, 100000, -1, "more than the code chunk holds"},
        {"a function chain past the code", false, 2, -1, "lies outside the code"},
        {"a FUNC count past its body", false, 1, 7, "the chunk holds only 1 records"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        Reset();
        Code_Function_Add("test_builtin", TestBuiltin, 1);
        log.Clear();
        Writer w(17);
        Label at = w.NewLabel();
        w.GEN8(Gen8Header{});
        // The operand words link 0x100000 bytes on: far past the code.
        w.CODE({Entry({Instr(kPushVariable, 5), 0x00100000u, Instr(kCall, 2, 1), 0x00100000u}, at)});
        const int64_t misalign = (i == 1) ? 2 : 0;
        if (c.variables)
        {
            VariableChunk vars;
            vars.records = {Variable("alpha", {})};
            vars.records[0].siteCount = c.siteCount;
            vars.records[0].firstSite = datafile::Ref::To(at, misalign);
            w.VARI(vars);
        }
        else
        {
            FunctionRecord r = Function("test_builtin", {});
            r.siteCount = c.siteCount;
            r.firstSite = datafile::Ref::To(at, 12);
            datafile::ChunkInfo func = w.FUNC({r});
            if (c.patchFuncCount >= 0) w.PatchU32(func.bodyOffset, static_cast<uint32_t>(c.patchFuncCount));
        }
        std::vector<uint8_t> f = w.Finish();
        if (c.variables)
            EXPECT_FALSE(Header(f));
        else
        {
            ASSERT_TRUE(Header(f)) << log.Text();
            EXPECT_FALSE(Chunks(f));
        }
        EXPECT_TRUE(log.Contains("Error in game data file:")) << log.Text();
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    }
}

using CodeChunksDeathTest = CodeChunks;

TEST_F(CodeChunksDeathTest, AnUnknownFunctionNameEndsTheStartUpWithStatusOne)
{
    Writer w(17);
    w.GEN8(Gen8Header{});
    w.FUNC({Function("no_such_function", {})});
    std::vector<uint8_t> f = w.Finish();
    ASSERT_TRUE(Header(f));
    // The message goes to the log, which the child writes to stderr.
    EXPECT_EXIT((host::Log_SetCapture({}), Chunks(f)), ::testing::ExitedWithCode(1),
                "Error on load\nUnable to find function no_such_function");
}

TEST_F(CodeChunks, TheHeaderRegistersTheFamiliesUnderTheirLabelsInOrder)
{
    Code_Function_Free();
    Runner_InstallBuiltinRegistration();
    g_NullOutput.SetPrinting(true);
    Writer w(17);
    w.GEN8(Gen8Header{});
    std::vector<uint8_t> f = w.Finish();
    ASSERT_TRUE(Header(f)) << log.Text();

    std::vector<std::string> lines = log.Lines();
    auto from = std::find(lines.begin(), lines.end(), "InitQFLFunctions");
    ASSERT_NE(from, lines.end()) << log.Text();
    auto to = std::find(from, lines.end(), "Fini");
    ASSERT_NE(to, lines.end()) << log.Text();
    std::vector<std::string> labels(from + 1, to + 1);
    EXPECT_EQ(labels,
              (std::vector<std::string>{
                  "HighScore..",   "Game..",        "Math..",     "Graphic..", "File..",       "Resource..",
                  "Interaction..", "3D..",          "Particle..", "Misc..",    "Time..",       "DS..",
                  "Sound..",       "Physics..",     "Gamepad..",  "Buffers..", "Networking..", "Shaders..",
                  "Kelquo..",      "Multiplayer..", "Fini"}));
    // The families this build has register through their group: "Game.." first (its 19 collision
    // queries, the 38 rows of motion, then instance management, rooms and the shape tests), then the
    // type tests of "Math..".
    int32_t firstGame, firstMotion, firstInstance, lastGame, id;
    ASSERT_TRUE(Code_Function_Find("place_empty", &firstGame));
    ASSERT_TRUE(Code_Function_Find("move_random", &firstMotion));
    ASSERT_TRUE(Code_Function_Find("instance_find", &firstInstance));
    ASSERT_TRUE(Code_Function_Find("rectangle_in_circle", &lastGame));
    ASSERT_TRUE(Code_Function_Find("is_bool", &id));
    EXPECT_EQ(firstGame, 0);
    EXPECT_EQ(firstMotion, 19);
    EXPECT_EQ(firstInstance, firstMotion + 38);
    EXPECT_EQ(lastGame, 98);
    EXPECT_EQ(id, lastGame + 1);
    int32_t lastString, firstMisc, firstStruct, lastMisc, firstTime, firstDs;
    ASSERT_TRUE(Code_Function_Find("string_foreach", &lastString));
    ASSERT_TRUE(Code_Function_Find("event_inherited", &firstMisc));
    ASSERT_TRUE(Code_Function_Find("variable_global_exists", &firstStruct));
    ASSERT_TRUE(Code_Function_Find("clipboard_set_text", &lastMisc));
    ASSERT_TRUE(Code_Function_Find("time_source_create", &firstTime));
    ASSERT_TRUE(Code_Function_Find("ds_list_create", &firstDs));
    EXPECT_LT(firstMisc, firstStruct);
    EXPECT_LT(firstStruct, lastMisc);
    EXPECT_EQ(firstTime, lastMisc + 1) << "\"Time..\" follows \"Misc..\"";
    EXPECT_LT(firstTime, firstDs);
    // "File.." (all 70 of it), "Interaction.." (46 rows, then the 22 gesture settings) and "3D.." come
    // between "Graphic.." and "Misc.." (127 rows of "3D.."), "Shaders.." after the data structures.
    int32_t firstFile, lastFile, firstInteraction, firstGesture, lastGesture, firstMatrix, firstShader;
    ASSERT_TRUE(Code_Function_Find("file_bin_open", &firstFile));
    ASSERT_TRUE(Code_Function_Find("load_csv", &lastFile));
    ASSERT_TRUE(Code_Function_Find("show_message_async", &firstInteraction));
    ASSERT_TRUE(Code_Function_Find("gesture_drag_time", &firstGesture));
    ASSERT_TRUE(Code_Function_Find("gesture_get_tap_count", &lastGesture));
    ASSERT_TRUE(Code_Function_Find("matrix_get", &firstMatrix));
    ASSERT_TRUE(Code_Function_Find("shader_set", &firstShader));
    // "Graphic.." (all 313 of it) comes between the strings and "File..".
    int32_t firstGraphic, lastGraphic;
    ASSERT_TRUE(Code_Function_Find("display_get_width", &firstGraphic));
    ASSERT_TRUE(Code_Function_Find("is_keyboard_used_debug_overlay", &lastGraphic));
    EXPECT_EQ(firstGraphic, lastString + 1);
    EXPECT_EQ(lastGraphic, firstGraphic + 312);
    EXPECT_EQ(firstFile, lastGraphic + 1);
    EXPECT_EQ(lastFile, firstFile + 69);
    // "Resource.." (all 192 of it) follows "File..".
    int32_t firstResource, lastResource;
    ASSERT_TRUE(Code_Function_Find("sprite_exists", &firstResource));
    ASSERT_TRUE(Code_Function_Find("asset_clear_tags", &lastResource));
    EXPECT_EQ(firstResource, lastFile + 1);
    EXPECT_EQ(lastResource, firstResource + 191);
    EXPECT_EQ(firstInteraction, lastResource + 1);
    EXPECT_EQ(firstGesture, firstInteraction + 46);
    EXPECT_EQ(lastGesture, firstGesture + 21);
    EXPECT_EQ(firstMatrix, lastGesture + 1);
    // The 78 rows of "Particle.." follow "3D..", and "Misc.." opens with the 66 flex panel rows.
    int32_t firstFlex, firstParticle;
    ASSERT_TRUE(Code_Function_Find("flexpanel_create_node", &firstFlex));
    ASSERT_TRUE(Code_Function_Find("part_type_create", &firstParticle));
    EXPECT_EQ(firstParticle, firstMatrix + 127);
    EXPECT_EQ(firstFlex, firstParticle + 78);
    EXPECT_EQ(firstMisc, firstFlex + 66);
    EXPECT_EQ(lastMisc, firstFlex + 114 + 66 - 1) << "\"Misc..\" holds 114 rows after the flex panels";
    EXPECT_GT(firstShader, firstDs);
    // "Sound.." (all 117 of it) after the data structures and before the buffers.
    int32_t firstSound, lastSound, firstBuffer;
    ASSERT_TRUE(Code_Function_Find("audio_listener_position", &firstSound));
    ASSERT_TRUE(Code_Function_Find("db_to_lin", &lastSound));
    ASSERT_TRUE(Code_Function_Find("buffer_create", &firstBuffer));
    EXPECT_GT(firstSound, firstDs);
    EXPECT_EQ(lastSound, firstSound + 116);
    EXPECT_LT(lastSound, firstBuffer);
    // "Kelquo.." ends with the 54 other-platform stubs, after its own family.
    int32_t firstStub, lastStub, kelquo;
    ASSERT_TRUE(Code_Function_Find("win8_livetile_tile_notification", &firstStub));
    ASSERT_TRUE(Code_Function_Find("uwp_device_touchscreen_available", &lastStub));
    ASSERT_TRUE(Code_Function_Find("@@NewObject@@", &kelquo));
    EXPECT_EQ(lastStub, firstStub + 53);
    EXPECT_GT(firstStub, kelquo);
    // The platform family registers the internal built-ins last.
    int32_t internal;
    ASSERT_TRUE(Code_Function_Find("@@NewObject@@", &internal));
    EXPECT_GT(internal, id);
}

// The core families as a whole: each holds its rows in one run of the table, the aliases share one
// implementation, no name of them is registered twice, and the sandboxed mode leaves the native
// function calls out.
TEST_F(CodeChunks, TheCoreFamiliesHoldTheirRowsAliasesShareOneImplementationAndNoNameRepeats)
{
    const auto registerWith = [&](uint32_t optionFlags)
    {
        ResetEngineModules();
        Reset();
        Code_Variable_Init(0, 0, 0);
        CommandLine_Clear();
        Runner_InstallBuiltinRegistration();
        Writer w(17);
        Gen8Header header;
        header.optionFlags = optionFlags;
        w.GEN8(header);
        std::vector<uint8_t> f = w.Finish();
        return Header(f);
    };
    ASSERT_TRUE(registerWith(2)) << log.Text();
    const auto idOf = [](const char* name)
    {
        int32_t id = -1;
        Code_Function_Find(name, &id);
        return id;
    };

    struct Family
    {
        const char* label;
        const char* first;
        const char* last;
        int32_t rows;
    };
    const Family families[] = {
        {"Game..", "place_empty", "rectangle_in_circle", 99},
        {"Math..", "is_bool", "string_foreach", 178},
        {"Interaction..", "show_message_async", "gesture_get_tap_count", 46 + 22},
        {"Misc..", "flexpanel_create_node", "clipboard_set_text", 66 + 114},
        {"Time..", "time_source_create", "call_cancel", 21},
        {"Resource..", "sprite_exists", "asset_clear_tags", 192},
        {"Kelquo.. stubs", "win8_livetile_tile_notification", "uwp_device_touchscreen_available", 54},
    };
    EXPECT_EQ(idOf("place_empty"), 0) << "\"Game..\" is the first family that registers rows";
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (const Family& family : families)
    {
        const int32_t first = idOf(family.first), last = idOf(family.last);
        ASSERT_GE(first, 0) << family.label;
        ASSERT_GE(last, 0) << family.label;
        EXPECT_EQ(last - first + 1, family.rows) << family.label;
        ranges.emplace_back(first, last);
    }
    EXPECT_EQ(ranges[1].first, ranges[0].second + 1) << "\"Math..\" follows \"Game..\"";
    EXPECT_EQ(ranges[4].first, ranges[3].second + 1) << "\"Time..\" follows \"Misc..\"";

    // No name of these families appears twice anywhere in the table.
    std::map<std::string, int32_t> uses;
    for (int32_t n = 0; n < g_BuiltinFunctionCount; ++n)
    {
        const char* name = nullptr;
        Code_Function_GetEntry(n, &name, nullptr, nullptr);
        ++uses[name];
    }
    for (const auto& [first, last] : ranges)
        for (int32_t n = first; n <= last; ++n)
        {
            const char* name = nullptr;
            Code_Function_GetEntry(n, &name, nullptr, nullptr);
            EXPECT_EQ(uses[name], 1) << name;
        }

    const std::vector<std::vector<const char*>> aliases = {
        {"randomize", "randomise"},
        {"dot_product_normalised", "dot_product_normalized"},
        {"dot_product_3d_normalised", "dot_product_3d_normalized"},
        {"array_length", "array_length_1d"},
        {"struct_exists", "variable_instance_exists", "variable_struct_exists"},
        {"struct_get", "variable_instance_get", "variable_struct_get"},
        {"struct_set", "variable_instance_set", "variable_struct_set"},
        {"struct_remove", "variable_struct_remove"},
        {"struct_names_count", "variable_instance_names_count", "variable_struct_names_count"},
        {"struct_get_names", "variable_instance_get_names", "variable_struct_get_names"},
        {"room_set_background_color", "room_set_background_colour"},
    };
    for (const std::vector<const char*>& names : aliases)
    {
        BuiltinFunction shared = nullptr;
        Code_Function_GetEntry(idOf(names[0]), nullptr, &shared, nullptr);
        ASSERT_NE(shared, nullptr) << names[0];
        for (const char* name : names)
        {
            BuiltinFunction implementation = nullptr;
            Code_Function_GetEntry(idOf(name), nullptr, &implementation, nullptr);
            EXPECT_EQ(implementation, shared) << name << " and " << names[0];
        }
    }

    // "Resource.." row by row: name and argument count (-1: variadic), in registration order.
    const char* const resourceRows =
        "sprite_exists 1, sprite_get_name 1, sprite_get_number 1, sprite_get_width 1, "
        "sprite_get_height 1, sprite_get_xoffset 1, sprite_get_yoffset 1, sprite_get_bbox_mode 1, "
        "sprite_get_bbox_left 1, sprite_get_bbox_right 1, sprite_get_bbox_top 1, "
        "sprite_get_bbox_bottom 1, sprite_collision_mask 9, sprite_set_cache_size 2, "
        "sprite_set_cache_size_ext 3, font_set_cache_size 2, sprite_get_tpe 2, sprite_set_offset 3, "
        "sprite_set_bbox_mode 2, sprite_set_bbox 5, sprite_set_alpha_from_sprite 2, sprite_add 6, "
        "sprite_add_ext 5, sprite_create_from_surface 9, sprite_add_from_surface 8, sprite_replace 7, "
        "sprite_save_strip 2, sprite_delete 1, sprite_duplicate 1, sprite_assign 2, sprite_merge 2, "
        "sprite_save 3, sprite_prefetch 1, sprite_prefetch_multi 1, sprite_flush 1, sprite_flush_multi 1, "
        "sprite_set_speed 3, sprite_get_speed_type 1, sprite_get_speed 1, sprite_get_nineslice 1, "
        "sprite_set_nineslice 2, sprite_nineslice_create 0, texture_is_ready 1, texture_prefetch 1, "
        "texture_flush 1, texturegroup_get_textures 1, texturegroup_get_sprites 1, "
        "texturegroup_get_fonts 1, texturegroup_get_tilesets 1, texturegroup_get_names 0, "
        "texturegroup_load -1, texturegroup_unload 1, texturegroup_get_status 1, "
        "texturegroup_set_mode -1, texture_debug_messages 1, font_exists 1, font_get_name 1, "
        "font_get_fontname 1, font_get_size 1, font_get_bold 1, font_get_italic 1, font_get_first 1, "
        "font_get_last 1, font_add_enable_aa 1, font_add_get_enable_aa 0, font_add 6, font_add_sprite 4, "
        "font_add_sprite_ext 4, font_replace_sprite 5, font_replace_sprite_ext 5, font_delete 1, "
        "script_exists 1, script_get_name 1, script_execute -1, script_execute_ext -1, path_exists 1, "
        "path_get_name 1, path_get_length 1, path_get_kind 1, path_get_closed 1, path_get_precision 1, "
        "path_get_number 1, path_get_point_x 2, path_get_point_y 2, path_get_point_speed 2, path_get_x 2, "
        "path_get_y 2, path_get_speed 2, path_set_kind 2, path_set_closed 2, path_set_precision 2, "
        "path_add 0, path_duplicate 1, path_assign 2, path_append 2, path_delete 1, path_add_point 4, "
        "path_insert_point 5, path_change_point 5, path_delete_point 2, path_clear_points 1, "
        "path_reverse 1, path_mirror 1, path_flip 1, path_rotate 2, path_rescale 3, path_shift 3, "
        "timeline_exists 1, timeline_get_name 1, timeline_add 0, timeline_delete 1, "
        "timeline_moment_clear 2, timeline_clear 1, timeline_moment_add_script 3, timeline_size 1, "
        "timeline_max_moment 1, object_exists 1, object_get_name 1, object_get_sprite 1, "
        "object_get_solid 1, object_get_visible 1, object_get_persistent 1, object_get_mask 1, "
        "object_get_parent 1, object_get_physics 1, object_is_ancestor 2, object_set_sprite 2, "
        "object_set_solid 2, object_set_visible 2, object_set_persistent 2, object_set_mask 2, "
        "room_exists 1, room_get_name 1, room_get_info 1, room_set_width 2, room_set_height 2, "
        "room_set_persistent 2, room_set_background_color 3, room_set_background_colour 3, "
        "room_set_viewport 7, room_get_viewport 2, room_set_view_enabled 2, room_add 0, room_duplicate 1, "
        "room_assign 2, room_instance_add 4, room_instance_clear 1, room_get_camera 2, room_set_camera 3, "
        "asset_get_index 1, asset_get_type 1, asset_get_ids 1, animcurve_get 1, animcurve_get_channel 2, "
        "animcurve_get_channel_index 2, animcurve_channel_evaluate 2, sequence_create 0, "
        "sequence_destroy 1, sequence_get 1, sequence_exists 1, animcurve_create 0, animcurve_destroy 1, "
        "animcurve_exists 1, animcurve_channel_new 0, animcurve_point_new 0, sequence_keyframe_new 1, "
        "sequence_keyframedata_new 1, sequence_track_new 1, sequence_get_objects 1, "
        "sequence_instance_override_object 3, fx_create 1, fx_get_name 1, fx_get_parameter_names 1, "
        "fx_get_parameter 2, fx_get_parameters 1, fx_get_single_layer 1, fx_set_parameter -1, "
        "fx_set_parameters 2, fx_set_single_layer 2, layer_set_fx 2, layer_get_fx 1, layer_clear_fx 1, "
        "layer_enable_fx 2, layer_fx_is_enabled 1, tag_get_asset_ids 2, tag_get_assets 1, "
        "asset_get_tags 1, asset_add_tags 2, asset_remove_tags 2, asset_has_tags 2, asset_has_any_tag 2, "
        "asset_clear_tags 1";
    int32_t row = idOf("sprite_exists");
    for (const char* at = resourceRows; *at != 0; ++row)
    {
        const char* comma = std::strchr(at, ',');
        const std::string item(at, comma != nullptr ? comma : at + std::strlen(at));
        at = comma != nullptr ? comma + 2 : at + item.size();
        const size_t space = item.rfind(' ');
        const char* name = nullptr;
        int32_t argc = 0;
        Code_Function_GetEntry(row, &name, nullptr, &argc);
        EXPECT_EQ(std::string(name), item.substr(0, space)) << "row " << row;
        EXPECT_EQ(argc, std::stoi(item.substr(space + 1))) << name;
    }
    EXPECT_EQ(row, idOf("asset_clear_tags") + 1);

    // Native functions exist unless the header asks for the sandboxed mode.
    EXPECT_GE(idOf("external_define"), 0);
    ASSERT_TRUE(registerWith(2 | GAMEHEADER_OPTION_STEAM)) << log.Text();
    for (const char* name : {"external_define", "external_call", "external_free"})
        EXPECT_EQ(idOf(name), -1) << name;
    EXPECT_GE(idOf("show_debug_message"), 0);
}
