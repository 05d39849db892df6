#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Script.h"
#include "Code/VM_Buffer.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "ObjectCleanup.h"
#include "Run/Run_Frame.h"
#include "host/Log.h"

namespace
{
// What the compiled functions below were called with.
struct Call
{
    int scriptCalls = 0;
    int eventCalls = 0;
    QFLObject* self = nullptr;
    QFLObject* other = nullptr;
    RValue* result = nullptr;
    int32_t argc = -1;
    RValue** args = nullptr;
} g_call;

RValue* ScriptFunction(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    ++g_call.scriptCalls;
    g_call.self = self;
    g_call.other = other;
    g_call.result = result;
    g_call.argc = argc;
    g_call.args = args;
    *result = RValue::MakeReal(5);
    return result;
}

void EventFunction(QFLObject* self, QFLObject* other)
{
    ++g_call.eventCalls;
    g_call.self = self;
    g_call.other = other;
}

CompiledFunctionPointer AsEntry(CompiledScriptFunction f)
{
    return reinterpret_cast<CompiledFunctionPointer>(f);
}
CompiledFunctionPointer AsEntry(CompiledEventFunction f)
{
    return reinterpret_cast<CompiledFunctionPointer>(f);
}

CompiledFunctionEntry g_table[] = {
    {"qfl_GlobalScript_AchievementTracker", AsEntry(ScriptFunction), nullptr},
    {"qfl_Script_trigger_event", AsEntry(ScriptFunction), nullptr},
    {"qfl_Object_o_Player_Create_0", AsEntry(EventFunction), nullptr},
    {"qfl_RoomCC_rm_title_Create", AsEntry(EventFunction), nullptr},
    {"qfl_Scrip_lookalike", AsEntry(EventFunction), nullptr},
    {"qfl_Script_missing", nullptr, nullptr},
};
constexpr int32_t kTableCount = sizeof(g_table) / sizeof(g_table[0]);

// A data file image built in memory: CODE entries, their names and byte code.
struct CodeChunkImage
{
    std::vector<uint8_t> bytes = std::vector<uint8_t>(16, 0xEE); // offset 0 is "no string"
    std::vector<uint8_t> offsets;

    uint32_t Put32(uint32_t v)
    {
        uint32_t at = static_cast<uint32_t>(bytes.size());
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return at;
    }
    void Set32(uint32_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
    uint32_t PutString(const char* text)
    {
        Put32(static_cast<uint32_t>(std::strlen(text)));
        uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return at;
    }
    void AddEntry(uint32_t at)
    {
        for (int i = 0; i < 4; ++i)
            offsets.push_back(static_cast<uint8_t>(at >> (8 * i)));
    }
    // A newer-format entry: name, length, locals | argument word << 16, distance to the code from
    // entry + 12, entry offset; the code follows the entry.
    uint32_t AddNewEntry(uint32_t name, uint32_t length, uint32_t locals, uint32_t argumentWord,
                         uint32_t entryOffset)
    {
        uint32_t at = Put32(name);
        Put32(length);
        Put32(locals | (argumentWord << 16));
        Put32(8); // the code starts 8 bytes after entry + 12, right after this entry
        Put32(entryOffset);
        for (uint32_t i = 0; i < length; ++i)
            bytes.push_back(static_cast<uint8_t>(i));
        AddEntry(at);
        return at;
    }
    void Install(bool newFormat)
    {
        Code_SetCodeChunk(bytes.data(), bytes.size(), newFormat, offsets.data(),
                          static_cast<int32_t>(offsets.size() / 4));
    }
};

class CodeTableTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Code_ClearLoad();
        Code_SetRunning(true);
        g_call = {};
    }
    void TearDown() override
    {
        Code_Free();
        Code_SetRunning(false);
    }
    void Compiled()
    {
        Code_SetCompiledTable(g_table, kTableCount);
        Code_SetEntryCount(kTableCount);
    }
    QFLObject* m_self = reinterpret_cast<QFLObject*>(0x1000);
    QFLObject* m_other = reinterpret_cast<QFLObject*>(0x2000);
};
} // namespace

// Compiled code objects bind the entry of their index; names with the script prefixes are called
// with the script shape (self, other, result, 0 arguments, null), the others with (self, other).
TEST_F(CodeTableTest, CompiledEntriesRunWithTheirShape)
{
    Compiled();
    struct Case
    {
        int32_t index;
        bool script;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(g_table[c.index].name);
        g_call = {};
        CCode code(c.index, 0);
        EXPECT_EQ(code.m_pCompiled, &g_table[c.index]);
        EXPECT_STREQ(code.m_pName, g_table[c.index].name);
        EXPECT_STREQ(code.m_pText, "");
        EXPECT_EQ(code.m_pCode, nullptr);
        EXPECT_EQ(code.m_kind, CODE_KIND_CODE);
        EXPECT_EQ(code.m_scriptFlag, c.script ? 1 : 0);
        RValue result;
        EXPECT_TRUE(Code_Execute(m_self, m_other, &code, &result, 0));
        EXPECT_EQ(g_call.scriptCalls, c.script ? 1 : 0);
        EXPECT_EQ(g_call.eventCalls, c.script ? 0 : 1);
        EXPECT_EQ(g_call.self, m_self);
        EXPECT_EQ(g_call.other, m_other);
        if (c.script)
        {
            EXPECT_EQ(g_call.result, &result);
            EXPECT_EQ(g_call.argc, 0);
            EXPECT_EQ(g_call.args, nullptr);
            EXPECT_EQ(result.val, 5.0);
        }
    }

    // Bit 31 of the index argument goes to the flags; the second form gives kind 2, run the same way.
    CCode flagged(static_cast<int32_t>(CODE_INDEX_FLAG | 1u), 1);
    EXPECT_EQ(flagged.m_index, 1);
    EXPECT_EQ(static_cast<uint32_t>(flagged.m_flags), CODE_INDEX_FLAG);
    EXPECT_EQ(flagged.m_kind, CODE_KIND_CODE_FORM2);
    g_call = {};
    EXPECT_TRUE(Code_ExecuteWrapper(m_self, m_other, &flagged, nullptr, 0)); // no result: a scratch one
    EXPECT_EQ(g_call.scriptCalls, 1);
    EXPECT_NE(g_call.result, nullptr);

    // Nothing runs while the engine is not running.
    Code_SetRunning(false);
    g_call = {};
    EXPECT_TRUE(Code_Execute(m_self, m_other, &flagged, nullptr, 0));
    EXPECT_EQ(g_call.scriptCalls, 0);
}

// A code index from the data file that the compiled table does not hold (or holds without a
// function) is reported and gives a code object without code, which runs nothing.
TEST_F(CodeTableTest, CompiledIndexOutsideTheTableIsNoCode)
{
    Compiled();
    struct Case
    {
        int32_t index;
        const char* logged;
    } cases[] = {
        {kTableCount, "Error: code index 6 has no compiled function (6 in the table)"},
        {0x7FFFFFFF, "Error: code index 2147483647 has no compiled function (6 in the table)"},
        {5, "Error: code index 5 has no compiled function (6 in the table)"},
    };
    for (const Case& c : cases)
    {
        host::LogCollector log;
        CCode code(c.index, 0);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_EQ(code.m_pCompiled, nullptr);
        EXPECT_EQ(code.m_pName, nullptr);
        EXPECT_STREQ(code.m_pText, "");
        g_call = {};
        EXPECT_TRUE(Code_Execute(m_self, m_other, &code, nullptr, 0));
        EXPECT_EQ(g_call.scriptCalls + g_call.eventCalls, 0);
    }
}

// Byte-code objects take name, counts and flags from their CODE entry; running one runs the machine
// from the entry offset (these bytes are no program, which it reports), an empty block nothing.
TEST_F(CodeTableTest, ByteCodeEntriesAreReadAndRefusedToRun)
{
    CodeChunkImage file;
    uint32_t name = file.PutString("gml_Script_jump");
    uint32_t first = file.AddNewEntry(name, 12, 3, 2u | (5u << 13), 8);
    file.AddNewEntry(name, 0, 0, 0, 0);
    file.AddNewEntry(0, 4, 0, 0, 0);
    uint32_t broken = file.AddNewEntry(name, 4, 0, 0, 0);
    file.Set32(broken + 4, 1u << 20);                            // a length past the end of the file
    file.AddEntry(static_cast<uint32_t>(file.bytes.size()) - 6); // an entry cut by the end of the file
    file.Install(true);
    const char* texts[] = {"jump()", nullptr};
    Code_SetSourceTexts(texts, 2);
    uint8_t lineTable[4 + 16] = {2};
    const uint8_t* debugBlocks[] = {lineTable};
    Code_SetDebugBlocks(debugBlocks, 1);

    CCode code(0, 0);
    ASSERT_NE(code.m_pCode, nullptr);
    EXPECT_STREQ(code.m_pName, "gml_Script_jump");
    EXPECT_STREQ(code.m_pText, "jump()");
    EXPECT_EQ(code.m_pTextCopy, code.m_pText);
    EXPECT_EQ(code.m_pCompiled, nullptr);
    EXPECT_EQ(code.m_pCode->m_length, 12);
    EXPECT_EQ(code.m_pCode->m_code, file.bytes.data() + first + 20);
    EXPECT_EQ(code.m_pCode->m_localCount, 3);
    EXPECT_EQ(code.m_localCount, 3);
    EXPECT_EQ(code.m_argCount, 2);
    EXPECT_EQ(code.m_flags, 5);
    EXPECT_EQ(code.m_scriptFlag, 8);
    ASSERT_NE(code.m_pDebugInfo, nullptr);
    EXPECT_EQ(code.m_pDebugInfo->m_length, 8);
    EXPECT_EQ(code.m_pDebugInfo->m_code, lineTable + 4);

    EXPECT_EQ(ErrorOf([&] { Code_Execute(m_self, m_other, &code, nullptr, 0); }),
              "DoMod :: Execution Error");
    {
        ErrorQuietScope quiet;
        EXPECT_TRUE(Code_Execute(m_self, m_other, &code, nullptr, 0));
        EXPECT_TRUE(Error_IsMarked());
    }

    CCode empty(1, 0);
    ASSERT_NE(empty.m_pCode, nullptr);
    EXPECT_EQ(empty.m_pCode->m_length, 0);
    EXPECT_EQ(empty.m_pText, nullptr);
    EXPECT_EQ(ErrorOf([&] { EXPECT_TRUE(Code_Execute(m_self, m_other, &empty, nullptr, 0)); }), "");

    CCode unnamed(2, 0);
    EXPECT_EQ(unnamed.m_pName, nullptr);
    EXPECT_EQ(ErrorOf([&] { Code_Execute(m_self, m_other, &unnamed, nullptr, 0); }),
              "DoPushBuiltin :: Instruction malformed");

    // Entries that do not fit in the file are reported and have no code.
    for (int32_t index : {3, 4})
    {
        host::LogCollector log;
        CCode bad(index, 0);
        EXPECT_TRUE(
            log.Contains("Error: code entry " + std::to_string(index) + " lies outside the data file"))
            << log.Text();
        EXPECT_EQ(bad.m_pCode, nullptr);
        EXPECT_EQ(bad.m_pName, nullptr);
        EXPECT_EQ(ErrorOf([&] { Code_Execute(m_self, m_other, &bad, nullptr, 0); }), "");
    }

    // Beyond the CODE entries: no code at all.
    CCode beyond(5, 0);
    EXPECT_EQ(beyond.m_pCode, nullptr);
    EXPECT_STREQ(beyond.m_pText, "");
}

// The older CODE format has its byte code right after the name and length, and no counts.
TEST_F(CodeTableTest, OlderFormatEntries)
{
    CodeChunkImage file;
    uint32_t name = file.PutString("gml_Object_o_Ball_Step_0");
    uint32_t at = file.Put32(name);
    file.Put32(8);
    file.Put32(0xAAAAAAAA);
    file.Put32(0xBBBBBBBB);
    file.AddEntry(at);
    file.Install(false);
    CCode code(static_cast<int32_t>(CODE_INDEX_FLAG), 0);
    ASSERT_NE(code.m_pCode, nullptr);
    EXPECT_STREQ(code.m_pName, "gml_Object_o_Ball_Step_0");
    EXPECT_EQ(code.m_pCode->m_code, file.bytes.data() + at + 8);
    EXPECT_EQ(code.m_pCode->m_length, 8);
    EXPECT_EQ(code.m_scriptFlag, 0);
    EXPECT_EQ(code.m_argCount, 0);
    EXPECT_EQ(static_cast<uint32_t>(code.m_flags), CODE_INDEX_FLAG);
}

// A constant code object assigns its value to the result.
TEST_F(CodeTableTest, ConstantCodeYieldsItsValue)
{
    CCode code(0, 0);
    code.m_kind = CODE_KIND_CONSTANT;
    RValue_SetString(&code.m_constant, "seven");
    RValue result = RValue::MakeReal(1);
    EXPECT_TRUE(Code_Execute(m_self, m_other, &code, &result, 0));
    EXPECT_EQ(TextOf(result), "seven");
    EXPECT_EQ(result.pString, code.m_constant.pString);
    EXPECT_EQ(result.pString->refCount, 2);
    EXPECT_TRUE(Code_Execute(m_self, m_other, &code, nullptr, 0));
}

// The code table grows from the CODE entry count by half its size; a -1 index (or a game without
// code) stores a null slot and still takes a position; Code_Free empties it.
TEST_F(CodeTableTest, TableSlotsAndGrowth)
{
    Compiled();
    Code_SetEntryCount(2);
    const int32_t liveBefore = g_CodeListCount;
    struct Case
    {
        int32_t index;
        bool object;
        int32_t capacity;
    } cases[] = {{-1, false, 2}, {1, true, 2}, {2, true, 3}, {0, true, 5}, {-1, false, 5}, {3, true, 8}};
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i)
    {
        EXPECT_EQ(Code_AddObject(cases[i].index, 0), i);
        EXPECT_EQ(g_CodeTable.capacity, cases[i].capacity);
        CCode* code = Code_GetObject(i);
        EXPECT_EQ(code != nullptr, cases[i].object);
        if (code != nullptr)
        {
            EXPECT_EQ(code->m_index, cases[i].index);
        }
    }
    EXPECT_EQ(Code_GetObject(6), nullptr);
    EXPECT_EQ(Code_GetObject(-1), nullptr);
    EXPECT_EQ(g_CodeListCount, liveBefore + 4);
    EXPECT_EQ(g_pCodeList, Code_GetObject(5)); // the newest heads the list

    Code_Free();
    EXPECT_EQ(g_CodeTable.count, 0);
    EXPECT_EQ(Code_GetObject(0), nullptr);
    EXPECT_EQ(g_CodeListCount, liveBefore);

    // Without a CODE chunk or compiled code the slot is null; with no entry count the table still
    // makes room.
    EXPECT_EQ(Code_AddObject(4, 0), 0);
    EXPECT_EQ(Code_GetObject(0), nullptr);
    EXPECT_EQ(g_CodeTable.capacity, 1);
    EXPECT_EQ(Code_AddObject(4, 0), 1);
    EXPECT_EQ(g_CodeTable.capacity, 2);
}

// Method objects are rooted, extensible and under the root "Object" prototype; locals objects are
// plain structs named "Locals".
TEST_F(CodeTableTest, MethodAndLocalsObjects)
{
    QFLObject* method = Method_CreateObject();
    EXPECT_EQ(method->m_objectKind, OBJECT_KIND_METHOD);
    EXPECT_STREQ(method->m_className, "[[Method]]");
    ASSERT_NE(g_pObjectPrototype, nullptr);
    EXPECT_EQ(method->m_prototype, g_pObjectPrototype);
    EXPECT_TRUE(method->IsExtensible());
    EXPECT_TRUE(GC_IsRoot(method));
    GC_RemoveRoot(method);

    EXPECT_EQ(Locals_Create(0), nullptr);
    EXPECT_EQ(Locals_Create(-3), nullptr);
    QFLObject* locals = Locals_Create(4);
    ASSERT_NE(locals, nullptr);
    EXPECT_STREQ(locals->m_className, "Locals");
    EXPECT_EQ(locals->m_objectKind, OBJECT_KIND_STRUCT);
    EXPECT_EQ(locals->m_fixed, nullptr);
}
