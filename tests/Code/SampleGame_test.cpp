// The sample compiled game (support/SampleGame.cpp) loaded the way the engine loads a game: the
// registration fills the link record from the game's lists, the chunk pass reads the SCPT, GLOB
// and CODE lists that the data-file writer made from the same lists and links the name records,
// Script_Prepare binds the scripts and runs the global initialisation. Then its scripts, methods,
// constructors, events, `with` loops and try blocks run through the calling layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Code.h"
#include "Code/Code_Compiled.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/VM_Exec.h"
#include "DataFile/CompiledGameLists.h"
#include "DataFile/DataFileWriter.h"
#include "EngineReset.h"
#include "Function/Function_Math.h"
#include "Instance/Instance.h"
#include "Object/JS_Object.h"
#include "ObjectCleanup.h"
#include "Platform/MemoryManager.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Runner/Runner_Code.h"
#include "Runner/Runner_Builtins.h"
#include "Runner/Runner_CommandLine.h"
#include "Runner/Runner_Load.h"
#include "Runner/Runner_Scripts.h"
#include "SampleGame.h"
#include "ScriptTest.h"
#include "Variable/Variable_BuiltIn.h"
#include "host/Log.h"

namespace
{
// What show_debug_message saw: the text and the innermost trace record's name.
std::vector<std::string> g_log;
std::vector<std::string> g_traceNames;
double g_score = 0;
std::vector<QFLObject*> g_instances;

void ShowDebugMessage(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    g_log.push_back(TextOf(args[0]));
    g_traceNames.emplace_back(g_pStackTrace->name);
}

bool GetScore(QFLObject*, int32_t, RValue* out)
{
    *out = RValue::MakeReal(g_score);
    return true;
}
bool SetScore(QFLObject*, int32_t, const RValue* value)
{
    g_score = RValue_ToReal(value);
    return true;
}

CRoom g_room;

// An active instance of an object without a record in the current room, named like the structs.
QFLObject* NewInstance(const char* name)
{
    Instance* instance = new Instance(100800 + static_cast<int32_t>(g_instances.size()), 0);
    instance->m_instanceFlags |= INSTANCE_CREATED;
    instance->SetMemberString("name", name, 0);
    g_room.AddInstance(instance);
    return instance;
}

QFLObject* NewStruct(const char* name)
{
    RValue v;
    QFLObject* o = RValue_NewStruct(&v);
    Struct_InitPlain(o);
    if (name != nullptr) o->SetMemberString("name", name, 0);
    return o;
}

std::string MemberText(QFLObject* o, const VariableNameRecord& var)
{
    return TextOf(qfl::Get(o, var));
}

bool BeginPass()
{
    Script_Init();
    CompiledGame_LinkGlobals();
    if (g_pGlobal == nullptr)
    {
        JS_SetGlobal(QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
        GC_AddRoot(g_pGlobal);
    }
    return true;
}
void ApplyHeader(const GameHeader&) {}

// The source line of the sample holding `text` (1-based), 0 when none does.
int32_t SampleLineOf(const std::string& text)
{
    const std::filesystem::path path =
        std::filesystem::path(QF_SOURCE_DIR) / "tests" / "support" / "SampleGame.cpp";
    std::ifstream in(path);
    std::string line;
    for (int32_t n = 1; std::getline(in, line); ++n)
        if (line.find(text) != std::string::npos) return n;
    return 0;
}

class SampleGame : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_log.clear();
        g_traceNames.clear();
        g_instances.clear();
        g_score = 0;
        SetUpEngine();
    }
    // The sample's built-ins, its fake room, the load hooks and the readers of its chunks, on an
    // engine just reset.
    static void SetUpEngine()
    {
        Code_Function_Add("show_debug_message", ShowDebugMessage, 1);
        Code_Function_Add("method", F_Method, 2);
        Variable_BuiltIn_Add("score", GetScore, SetScore, true);
        Run_SetRoom(&g_room);

        RunnerLoadHooks& hooks = Runner_LoadHooks();
        hooks.beginChunkPass = BeginPass;
        hooks.endChunkPass = CompiledGame_LinkNames;
        hooks.applyHeader = ApplyHeader;
        Script_InstallChunkReaders();
        Runner_InstallCodeChunkReaders();
        Code_SetRunning(true);
    }

    // Loads a game file; true when the chunk pass and Script_Prepare both succeed.
    bool Load(const datafile::GameFile& game, CompiledGameRegisterFunction registerGame = sample::Register)
    {
        CompiledGame_Register(registerGame);
        m_file = datafile::Build(game);
        if (!Runner_LoadChunks(m_file.data(), m_file.size())) return false;
        return Script_Prepare();
    }
    // The sample's own file: its SCPT, GLOB and CODE lists made from its function list.
    static datafile::GameFile SampleFile()
    {
        datafile::GameFile game;
        game.header = datafile::Gen8Header{};
        datafile::AddCompiledGame(&game, sample::kFunctionList);
        return game;
    }
    bool LoadSample() { return Load(SampleFile()); }

    // Three active instances in the current room, each set up by the object's Create event.
    void MakePlayers()
    {
        CCode create(sample::code::qfl_Object_o_Player_Create_0, 0);
        for (const char* name : {"A", "B", "C"})
        {
            QFLObject* instance = NewInstance(name);
            Code_Execute(instance, instance, &create, nullptr, 0);
            g_instances.push_back(instance);
        }
        g_log.clear();
        g_traceNames.clear();
    }

    std::vector<uint8_t> m_file;
    // After the file: the reset at the end runs while the image is still there.
    EngineReset m_reset;
};

CompiledFunctionPointer Fn(CompiledScriptFunction f)
{
    return reinterpret_cast<CompiledFunctionPointer>(f);
}
} // namespace

TEST_F(SampleGame, TheListsMakeTheLinkRecordTheTablesAndTheDataFileLists)
{
    // Globals first, their count derived; then members and built-in variables.
    CompiledGameInfo info{};
    EXPECT_FALSE(sample::Register(&info));
    EXPECT_EQ(info.globalCount, 3);
    EXPECT_EQ(info.instanceNameCount, 3);
    std::vector<std::string> variables;
    for (VariableNameRecord** at = info.variables; *at != nullptr; ++at)
        variables.emplace_back((*at)->name);
    EXPECT_EQ(variables, (std::vector<std::string>{"events_fired", "origin", "checks", "x", "y", "hp", "name",
                                                   "length_sq", "add", "score"}));
    std::vector<std::string> functions;
    for (FunctionNameRecord** at = info.functions; *at != nullptr; ++at)
        functions.emplace_back((*at)->name);
    EXPECT_EQ(functions, (std::vector<std::string>{"show_debug_message", "method"}));
    EXPECT_EQ(info.stackTrace, &g_pStackTrace);
    EXPECT_EQ(info.embeddedData, nullptr);

    // The compiled function table: code index i is entry i, with its "@" name, its function and its
    // id record (the "_40_" name, 100000 + i).
    ASSERT_EQ(info.functionCount, 11);
    struct Entry
    {
        uint32_t index;
        const char* name;
        const char* mangled;
        CompiledFunctionPointer function;
    };
    const Entry entries[] = {
        {sample::code::qfl_Script_trigger_event, "qfl_Script_trigger_event", "qfl_Script_trigger_event",
         Fn(sample::qfl_Script_trigger_event)},
        {sample::code::qfl_Script_length_sq_40_anon_40_160_40_Vec2_40_Vec2,
         "qfl_Script_length_sq@anon@160@Vec2@Vec2", "qfl_Script_length_sq_40_anon_40_160_40_Vec2_40_Vec2",
         Fn(sample::qfl_Script_length_sq_40_anon_40_160_40_Vec2_40_Vec2)},
        {sample::code::qfl_Object_o_Player_Create_0, "qfl_Object_o_Player_Create_0",
         "qfl_Object_o_Player_Create_0",
         reinterpret_cast<CompiledFunctionPointer>(sample::qfl_Object_o_Player_Create_0)},
        {sample::code::qfl_GlobalScript_Init, "qfl_GlobalScript_Init", "qfl_GlobalScript_Init",
         Fn(sample::qfl_GlobalScript_Init)},
        {sample::code::qfl_Script_lose_health, "qfl_Script_lose_health", "qfl_Script_lose_health",
         Fn(sample::qfl_Script_lose_health)},
    };
    for (const Entry& e : entries)
    {
        const CompiledFunctionEntry& entry = info.functionTable[e.index];
        EXPECT_STREQ(entry.name, e.name);
        EXPECT_EQ(entry.function, e.function) << e.name;
        EXPECT_STREQ(entry.idRecord->name, e.mangled);
        EXPECT_EQ(entry.idRecord->id, 100000 + static_cast<int32_t>(e.index)) << e.name;
        EXPECT_STREQ(sample::kFunctionList[e.index].name, e.name);
        EXPECT_STREQ(sample::kFunctionList[e.index].mangled, e.mangled);
    }
    EXPECT_EQ(sample::code::qfl_Script_lose_health, 10u);

    // The data-file lists: every function but the event has a script slot, in list order; the
    // global script runs at start; every function is a code entry.
    const auto scripts = datafile::CompiledScripts(sample::kFunctionList);
    ASSERT_EQ(scripts.size(), 10u);
    EXPECT_EQ(*scripts[2]->name, "qfl_Script_length_sq@anon@160@Vec2@Vec2");
    EXPECT_EQ(scripts[2]->codeIndex, 2u);
    EXPECT_EQ(*scripts[4]->name, "qfl_GlobalScript_Init");
    EXPECT_EQ(scripts[4]->codeIndex, sample::code::qfl_GlobalScript_Init);
    EXPECT_EQ(datafile::CompiledGlobalInit(sample::kFunctionList),
              (std::vector<uint32_t>{sample::code::qfl_GlobalScript_Init}));
    const auto code = datafile::CompiledCode(sample::kFunctionList);
    ASSERT_EQ(code.size(), 11u);
    EXPECT_EQ(code[4].name, "qfl_Object_o_Player_Create_0");
}

TEST_F(SampleGame, LoadingLinksTheNameRecordsBindsTheScriptsAndRunsTheGlobalInitialisation)
{
    host::LogCollector log;
    ASSERT_TRUE(LoadSample()) << log.Text();
    EXPECT_FALSE(log.Contains("Unable to find function")) << log.Text();
    EXPECT_FALSE(log.Contains("has no compiled function")) << log.Text();

    // The script table and its lookups.
    EXPECT_EQ(Script_GetCount(), 10);
    EXPECT_EQ(Script_FindId("trigger_event"), 100000);
    EXPECT_EQ(Script_FindId("hurt_all"), 100005);
    EXPECT_STREQ(Script_GetName(100002), "length_sq@anon@160@Vec2@Vec2");
    EXPECT_STREQ(Script_GetName(4), "qfl_GlobalScript_Init"); // no "qfl_Script_" prefix to strip

    // Every script is bound to the compiled entry of its code index.
    const CompiledFunctionEntry* table = g_pCompiledGameInfo->functionTable;
    EXPECT_EQ(Script_GetRecord(5)->m_compiled, &table[sample::code::qfl_Script_hurt_all]);
    EXPECT_EQ(Script_FindByFunction(Fn(sample::qfl_Script_hurt_all)), Script_GetRecord(5));

    // Name records: built-in function ids, global and user slots, the built-in variable's index.
    int32_t show = -2;
    ASSERT_TRUE(Code_Function_Find("show_debug_message", &show));
    EXPECT_EQ(sample::fn::show_debug_message.id, show);
    EXPECT_EQ(sample::builtin::score.slot, Variable_BuiltIn_Find("score"));
    const VariableNameRecord* user[] = {&sample::glob::events_fired,
                                        &sample::glob::origin,
                                        &sample::var::x,
                                        &sample::var::y,
                                        &sample::var::hp,
                                        &sample::var::name};
    for (const VariableNameRecord* a : user)
    {
        EXPECT_GE(a->slot, 100000) << a->name;
        EXPECT_STREQ(Code_Variable_GetName(a->slot), a->name);
        for (const VariableNameRecord* b : user)
        {
            if (a != b)
            {
                EXPECT_NE(a->slot, b->slot) << a->name << " and " << b->name;
            }
        }
    }
    // Id records take the id of the script slot that names their entry; the event's keeps its own.
    EXPECT_EQ(sample::IdOf(sample::code::qfl_Script_hurt_all), 100005);
    EXPECT_EQ(sample::IdOf(sample::code::qfl_Script_lose_health), 100009);
    EXPECT_EQ(sample::IdOf(sample::code::qfl_Object_o_Player_Create_0),
              100000 + static_cast<int32_t>(sample::code::qfl_Object_o_Player_Create_0));

    // The GLOB script ran with self = the global object.
    EXPECT_EQ(TextOf(qfl::Global(sample::glob::events_fired)), "0");
    QFLObject* origin = RValue_ToObject(&qfl::Global(sample::glob::origin));
    ASSERT_NE(origin, nullptr);
    EXPECT_STREQ(origin->m_className, "Vec2");
    EXPECT_EQ(MemberText(origin, sample::var::x), "0");
}

TEST_F(SampleGame, ScriptPerformRunsScriptsWithTheGivenBlockAndMissingArgumentsAreUndefined)
{
    ASSERT_TRUE(LoadSample());
    QFLObject* self = NewStruct("caller");
    RValue previous[1];
    VM_SetArguments(previous, 1);

    // Fewer arguments than the script reads: amount is undefined, so 1 is added to score.
    RValue args[2] = {qfl::Text("boom"), qfl::Real(5)};
    RValue result = qfl::Real(-1);
    ASSERT_TRUE(Script_Perform(100000, self, self, 1, &result, args));
    EXPECT_EQ(TextOf(result), "1");
    EXPECT_EQ(g_score, 1);
    ASSERT_TRUE(Script_Perform(100000, self, self, 2, &result, args));
    EXPECT_EQ(TextOf(result), "2");
    EXPECT_EQ(g_score, 6);
    EXPECT_EQ(g_log, (std::vector<std::string>{"boom", "boom"}));
    EXPECT_EQ(g_traceNames[0], "qfl_Script_trigger_event");
    EXPECT_EQ(TextOf(args[0]), "boom"); // compiled calls leave the arguments to the caller
    EXPECT_EQ(g_pStackTrace, nullptr);
    EXPECT_EQ(g_pVMArguments, previous);

    // Unknown ids.
    for (int32_t id : {100000 + Script_GetCount(), -1, 99999, 500000})
    {
        EXPECT_FALSE(Script_Perform(id, self, self, 2, &result, args)) << id;
        EXPECT_EQ(g_pVMArguments, previous) << id;
    }
    VM_SetArguments(nullptr, 0);
}

TEST_F(SampleGame, ConstructorsShareOneStaticStructAndMethodValuesCallWithTheRightSelfAndOther)
{
    ASSERT_TRUE(LoadSample());
    QFLObject* caller = NewStruct("caller");
    QFLObject* callerOther = NewStruct("caller_other");
    qfl::EventFrame frame(sample::info::qfl_Object_o_Player_Create_0, caller, callerOther);

    // new Vec2(3, 4) twice: one static struct holds the methods the list gives Vec2, for both.
    RValue a = frame.New(sample::cls::Vec2, qfl::Real(3), qfl::Real(4));
    RValue b = frame.New(sample::cls::Vec2, qfl::Real(1), qfl::Real(2));
    QFLObject* va = RValue_ToObject(&a);
    QFLObject* vb = RValue_ToObject(&b);
    ASSERT_NE(va, nullptr);
    EXPECT_STREQ(va->m_className, "Vec2");
    EXPECT_EQ(va->m_prototype, vb->m_prototype);
    EXPECT_EQ(va->m_prototype, sample::cls::Vec2.Static());
    EXPECT_EQ(qfl::Get(va, sample::var::length_sq).pObj, qfl::Get(vb, sample::var::length_sq).pObj);
    EXPECT_EQ(va->FindOwnSlot(sample::var::length_sq.slot), nullptr); // shared, not copied

    EXPECT_EQ(TextOf(frame.CallMember(va, sample::var::length_sq)), "25");
    RValue sum = frame.CallMember(a, sample::var::add, b);
    QFLObject* vs = RValue_ToObject(&sum);
    ASSERT_NE(vs, nullptr);
    EXPECT_EQ(vs->m_prototype, va->m_prototype);
    EXPECT_EQ(MemberText(vs, sample::var::x) + "," + MemberText(vs, sample::var::y), "4,6");

    // A constructor called without `new` reports it, and `new` keeps working afterwards.
    QFLObject* loose = NewStruct("loose");
    RValue direct;
    EXPECT_EQ(ErrorOf([&] { qfl::CallScript(sample::qfl_Script_Vec2, loose, caller, &direct); }),
              "calling a constructor directly - constructors should only be called using new\n");
    EXPECT_EQ(g_PendingNewCount, 0);
    RValue again = frame.New(sample::cls::Vec2, qfl::Real(0), qfl::Real(1));
    EXPECT_EQ(RValue_ToObject(&again)->m_prototype, va->m_prototype);

    // A script's id as the callee: that script with the caller's self and other.
    frame.CallMethod(qfl::Real(sample::IdOf(sample::code::qfl_Script_hurt_all)));
    EXPECT_EQ(g_log.back(), "caller after, other caller_other");
    // call_twice(trigger_event, "tick") calls trigger_event twice through KQCallMethod: 1 + 2.
    EXPECT_EQ(TextOf(frame.Call(sample::qfl_Script_call_twice,
                                qfl::Real(sample::IdOf(sample::code::qfl_Script_trigger_event)),
                                qfl::Text("tick"))),
              "3");

    // A bound method: self = the bound struct, other = the caller's self (the caller's other with
    // the method-call option off).
    QFLObject* bound = NewStruct("bound");
    RValue method = frame.Call(sample::fn::method, qfl::Object(bound),
                               qfl::Real(sample::IdOf(sample::code::qfl_Script_hurt_all)));
    frame.CallMethod(method);
    EXPECT_EQ(g_log.back(), "bound after, other caller");
    Code_SetMethodCallOption(false);
    frame.CallMethod(method);
    EXPECT_EQ(g_log.back(), "bound after, other caller_other");

    // A member call on a value that designates no object.
    EXPECT_EQ(ErrorOf([&] { frame.CallMember(qfl::Text("nothing"), sample::var::add); }),
              "Unable to find instance for string");
}

// A member name's cache of inherited reads, observed in its entries: it is filled from the first
// prototype, and checked at each use against an own member added later, a changed prototype, a new
// value stored in the prototype's cell, and a member removed from the prototype whose cell is then
// reused by another member.
TEST_F(SampleGame, InheritedReadsThroughTheNameCacheFollowOwnMembersPrototypesAndRemovals)
{
    ASSERT_TRUE(LoadSample());
    QFLObject* caller = NewStruct("caller");
    qfl::EventFrame frame(sample::info::qfl_Object_o_Player_Create_0, caller, caller);
    const qfl::MemberName& name = sample::var::length_sq;
    auto uncached = [&](QFLObject* o) { return qfl::Get(o, static_cast<const VariableNameRecord&>(name)); };
    auto cachedFor = [&](const QFLObject* prototype)
    {
        for (const auto& entry : name.inherited)
            if (entry.prototype == prototype && entry.epoch == QFLObject::CellEpoch()) return entry.cell;
        return static_cast<RValue*>(nullptr);
    };

    RValue a = frame.New(sample::cls::Vec2, qfl::Real(3), qfl::Real(4));
    RValue b = frame.New(sample::cls::Vec2, qfl::Real(1), qfl::Real(2));
    QFLObject* va = RValue_ToObject(&a);
    QFLObject* vb = RValue_ToObject(&b);
    QFLObject* prototype = va->m_prototype;
    ASSERT_NE(prototype, nullptr);
    const RValue* method = &qfl::Get(va, name);
    EXPECT_EQ(method, prototype->FindOwnSlot(name.slot));
    EXPECT_EQ(cachedFor(prototype), method);
    EXPECT_EQ(TextOf(frame.CallMember(va, name)), "25");

    // An own member stored later wins over the cached entry; the other struct still inherits.
    qfl::Set(va, name, qfl::Real(7));
    EXPECT_EQ(TextOf(qfl::Get(va, name)), "7");
    EXPECT_EQ(&qfl::Get(vb, name), method);

    // A struct given another prototype reads that prototype's member.
    QFLObject* other = NewStruct("other");
    qfl::Set(other, name, qfl::Real(11));
    vb->m_prototype = other;
    EXPECT_EQ(TextOf(qfl::Get(vb, name)), "11");
    vb->m_prototype = prototype;
    EXPECT_EQ(&qfl::Get(vb, name), method);

    // A new value in the prototype's member is read through the same cell.
    RValue c = frame.New(sample::cls::Vec2, qfl::Real(0), qfl::Real(0));
    QFLObject* third = RValue_ToObject(&c);
    qfl::Set(prototype, name, qfl::Real(9));
    EXPECT_EQ(TextOf(qfl::Get(third, name)), "9");

    // The prototype's member removed (as variable_struct_remove removes it) and its cell reused by a
    // member of another struct: the entry no longer holds, and the read is the uncached one.
    QFLObject* reuser = NewStruct("reuser");
    RValue* cell = prototype->FindOwnMember(name.slot);
    ASSERT_NE(cell, nullptr);
    cell->Clear();
    ASSERT_TRUE(QFLObject::RemoveMemberEntry(prototype->m_members, name.slot));
    GC_LinkFreeValue(cell);
    EXPECT_EQ(cachedFor(prototype), nullptr);
    qfl::Set(reuser, sample::var::x, qfl::Real(123));
    ASSERT_EQ(reuser->FindOwnSlot(sample::var::x.slot), cell);
    const RValue read = qfl::Get(third, name);
    EXPECT_EQ(read.Kind(), uncached(third).Kind());
    EXPECT_NE(read.Kind(), VALUE_REAL); // not the reused cell's 123
}

// A method call skips the own lookup of an object the name's cache saw miss. Every way an object
// may then come to hold an own member of that name (a store, variable_struct_set, an element store
// growing its fixed members, and a new struct in the freed object's place: pooled reuse, a struct
// literal, a copy, a parsed struct), and a changed prototype, must end the skip: what the cache
// gives is what the full lookup gives.
TEST_F(SampleGame, MethodCallsSkipTheOwnLookupOnlyWhileTheObjectGainsNoMember)
{
    ASSERT_TRUE(LoadSample());
    InitQFLFunctions(); // the built-in families, for the built-ins that give a struct members
    QFLObject* caller = NewStruct("caller");
    qfl::EventFrame frame(sample::info::qfl_Object_o_Player_Create_0, caller, caller);
    const qfl::MemberName& name = sample::var::length_sq;
    RValue model = frame.New(sample::cls::Vec2, qfl::Real(3), qfl::Real(4));
    QFLObject* prototype = RValue_ToObject(&model)->m_prototype;
    ASSERT_NE(prototype, nullptr);
    const RValue* method = prototype->FindOwnSlot(name.slot);
    ASSERT_NE(method, nullptr);
    auto builtin = [&](const char* function, std::vector<RValue> args)
    {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(function, &id)) << function;
        RValue result;
        Code_Function_Call(id, &result, caller, caller, static_cast<int32_t>(args.size()), args.data());
        return result;
    };
    // A Vec2-like struct of its own: x and y, the class's prototype, no own length_sq.
    auto vector = [&]()
    {
        QFLObject* o = NewStruct(nullptr);
        qfl::Set(o, sample::var::x, qfl::Real(3));
        qfl::Set(o, sample::var::y, qfl::Real(4));
        o->m_prototype = prototype;
        return o;
    };
    // In the freed object's place: `make` gives a struct holding its own length_sq of 7.
    auto replaced = [&](QFLObject* o, auto make)
    {
        QFLObject::Free(o, false);
        QFLObject* made = make();
        made->m_prototype = prototype;
        return made;
    };
    QFLObject* other = NewStruct("other");
    qfl::Set(other, name, qfl::Real(11));
    // Made by a built-in: the result's object.
    std::vector<RValue> kept;
    kept.reserve(4);
    auto made = [&](const RValue& value) { return RValue_ToObject(&kept.emplace_back(value)); };

    struct Case
    {
        const char* name;
        std::function<QFLObject*(QFLObject*)> gain; // the object to read afterwards
    };
    const Case cases[] = {
        {"a store", [&](QFLObject* o) { qfl::Set(o, name, qfl::Real(7)); return o; }},
        {"variable_struct_set",
         [&](QFLObject* o)
         {
             builtin("variable_struct_set", {qfl::Object(o), qfl::Text("length_sq"), qfl::Real(7)});
             return o;
         }},
        {"an element store growing the fixed members",
         [&](QFLObject* o)
         {
             const RValue seven = qfl::Real(7);
             JS_ElementStoreSet(o, name.slot, &seven);
             return o;
         }},
        {"pooled reuse",
         [&](QFLObject* o)
         {
             return replaced(o,
                             [&]
                             {
                                 QFLObject* again = NewStruct(nullptr);
                                 qfl::Set(again, name, qfl::Real(7));
                                 return again;
                             });
         }},
        {"a struct literal",
         [&](QFLObject* o)
         {
             return replaced(o,
                             [&]
                             {
                                 RValue value;
                                 QFLObject* literal = RValue_NewStruct(&value);
                                 qfl::Set(literal, sample::var::x, qfl::Real(1));
                                 qfl::Set(literal, name, qfl::Real(7));
                                 return literal;
                             });
         }},
        {"a copy",
         [&](QFLObject* o)
         {
             QFLObject* source = vector();
             qfl::Set(source, name, qfl::Real(7));
             return replaced(o, [&] { return made(builtin("variable_clone", {qfl::Object(source)})); });
         }},
        {"a parsed struct",
         [&](QFLObject* o)
         {
             return replaced(o,
                             [&] { return made(builtin("json_parse", {qfl::Text("{\"length_sq\":7}")})); });
         }},
        {"another prototype",
         [&](QFLObject* o)
         {
             o->m_prototype = other;
             return o;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QFLObject* o = vector();
        // Twice: the first call fills the entry, the second takes it.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(TextOf(frame.CallMember(o, name)), "25");
        EXPECT_EQ(name.KnownInherited(o), method);
        QFLObject* after = c.gain(o);
        const RValue* full = after->ReadMember(name.slot);
        ASSERT_NE(full, method);
        const RValue* known = name.KnownInherited(after);
        EXPECT_TRUE(known == nullptr || known == full);
        EXPECT_EQ(TextOf(qfl::Get(after, name)), c.name == std::string("another prototype") ? "11" : "7");
    }
}

// A member call on a name the cache knows is made directly (no frame of the call's own) only for a
// method with compiled code inherited from the object's first prototype, the one the cache saw
// there (a method put in its place is called in full), while nothing hides it, the
// write barrier has no container to note, and the result holds nothing to release (a frame's new
// result never does); every other call takes the full call. Both give the method the same self and
// other (a bound method's self, and other by the method-call option) and leave its result.
TEST_F(SampleGame, AMemberCallIsMadeDirectlyOnlyForAKnownCompiledClassMethodAndSeesWhatTheFullCallSees)
{
    ASSERT_TRUE(LoadSample());
    QFLObject* caller = NewStruct("caller");
    QFLObject* callerOther = NewStruct("caller_other");
    qfl::EventFrame frame(sample::info::qfl_Object_o_Player_Create_0, caller, callerOther);
    const qfl::MemberName& name = sample::var::length_sq;
    const RValue script = qfl::Real(sample::IdOf(sample::code::qfl_Script_hurt_all));
    QFLObject* bound = NewStruct("bound");
    QFLObject* container = NewStruct("container");
    // Each case's object inherits `name` from a prototype of its own, which holds hurt_all as a
    // method (bound to `bound` or not); `arrange` runs after a first call has filled the cache.
    struct Case
    {
        const char* name;
        bool boundMethod;
        std::function<void(QFLObject* object)> arrange;
        bool fresh;         // through a frame (a new result) rather than qfl::CallMember
        RValue result;      // what the result holds before a qfl::CallMember call
        bool direct;        // made directly
        bool optionOff;     // the method-call option off
        const char* logged; // what hurt_all shows: its self's name and its other's
    };
    const Case cases[] = {
        {"a class method the cache knows", false, nullptr, true, RValue(), true, false,
         "o after, other caller"},
        {"the same through qfl::CallMember over a number", false, nullptr, false, qfl::Real(4), true, false,
         "o after, other caller"},
        {"a bound method", true, nullptr, true, RValue(), true, false, "bound after, other o"},
        {"a bound method with the option off", true, nullptr, true, RValue(), true, true,
         "bound after, other caller"},
        {"a result that holds a text", false, nullptr, false, qfl::Text("before"), false, false,
         "o after, other caller"},
        {"an own member hiding the class's", false,
         [&](QFLObject* object)
         { qfl::Set(object, name, frame.Call(sample::fn::method, qfl::Undefined(), script)); },
         true, RValue(), false, false, "o after, other caller"},
        {"a container being written", false, [&](QFLObject*) { GC_PushContext(container); }, true, RValue(),
         false, false, "o after, other caller"},
        {"a prototype holding a text", false,
         [&](QFLObject* object) { qfl::Set(object->m_prototype, name, qfl::Text("none")); }, true, RValue(),
         false, false, nullptr},
        {"the class's method replaced by another", false,
         [&](QFLObject* object)
         { qfl::Set(object->m_prototype, name, frame.Call(sample::fn::method, qfl::Object(bound), script)); },
         true, RValue(), false, false, "bound after, other o"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QFLObject* prototype = NewStruct("prototype");
        qfl::Set(
            prototype, name,
            frame.Call(sample::fn::method, c.boundMethod ? qfl::Object(bound) : qfl::Undefined(), script));
        QFLObject* object = NewStruct("o");
        object->m_prototype = prototype;
        EXPECT_EQ(qfl::detail::DirectMethod<true>(object, name, nullptr), nullptr); // not known yet
        frame.CallMember(object, name);
        const int32_t contexts = g_GCContextStack.count;
        if (c.arrange) c.arrange(object);
        Code_SetMethodCallOption(!c.optionOff);
        RValue result = c.result;
        EXPECT_EQ(c.fresh ? qfl::detail::DirectMethod<true>(object, name, nullptr) != nullptr
                          : qfl::detail::DirectMethod<false>(object, name, &result) != nullptr,
                  c.direct);
        g_log.clear();
        const std::string error = ErrorOf(
            [&]
            {
                if (c.fresh)
                    result = frame.CallMember(object, name);
                else
                    qfl::CallMember(object, name, caller, &result);
            });
        Code_SetMethodCallOption(true);
        GC_PopContext(g_GCContextStack.count - contexts);
        if (c.logged == nullptr)
        {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(g_log, std::vector<std::string>{c.logged});
        EXPECT_EQ(TextOf(result), "0"); // hurt_all's count of the instances it visited
    }
}

// The structs of one class called in turn (a pool's): a struct the name's cache does not know has
// its own lookup made, and when it misses, the class's method is called directly and the cache
// names the struct; a struct that holds a member of the name calls its own, one that gains any
// other member still calls the class's, and a method put in the class's place is called in full.
TEST_F(SampleGame, MemberCallsOnStructsOfOneClassInTurnCallTheClassMethodUnlessTheStructHidesIt)
{
    ASSERT_TRUE(LoadSample());
    QFLObject* caller = NewStruct("caller");
    qfl::EventFrame frame(sample::info::qfl_Object_o_Player_Create_0, caller, caller);
    const qfl::MemberName& name = sample::var::length_sq;
    const RValue script = qfl::Real(sample::IdOf(sample::code::qfl_Script_hurt_all));
    QFLObject* bound = NewStruct("bound");
    QFLObject* prototype = NewStruct("prototype");
    qfl::Set(prototype, name, frame.Call(sample::fn::method, qfl::Undefined(), script));
    const RValue* classMethod = prototype->FindOwnSlot(name.slot);
    QFLObject* a = NewStruct("a");
    QFLObject* b = NewStruct("b");
    QFLObject* c = NewStruct("c");
    for (QFLObject* o : {a, b, c})
        o->m_prototype = prototype;
    // A method of the object's own, bound to `bound`.
    const auto hide = [&](QFLObject* o)
    { qfl::Set(o, name, frame.Call(sample::fn::method, qfl::Object(bound), script)); };
    frame.CallMember(a, name); // the class's method seen once, on `a`
    struct Step
    {
        const char* name;
        std::function<void()> arrange;
        QFLObject* object;
        bool pastOwn;       // MethodPastOwn gives the class's method
        const char* logged; // what the call shows
    };
    const Step steps[] = {
        {"another struct of the class", nullptr, b, true, "b after, other caller"},
        {"the first again", nullptr, a, true, "a after, other caller"},
        {"a struct holding its own method", [&] { hide(c); }, c, false, "bound after, other c"},
        {"a struct without one after it", nullptr, b, true, "b after, other caller"},
        {"a struct that gained another member", [&] { qfl::Set(b, sample::var::x, qfl::Real(1)); }, b, true,
         "b after, other caller"},
        {"a struct that gained its own method", [&] { hide(a); }, a, false, "bound after, other a"},
        {"the class's method replaced", [&] { hide(prototype); }, b, false, "bound after, other b"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        if (step.arrange) step.arrange();
        const QFLObject* pastOwn = name.MethodPastOwn(step.object);
        EXPECT_EQ(pastOwn != nullptr, step.pastOwn);
        if (pastOwn != nullptr)
        {
            EXPECT_EQ(pastOwn, classMethod->pObj);
        }
        // Known from then on (KnownMethod) only where the class's method is the call's.
        EXPECT_EQ(name.KnownMethod(step.object) != nullptr, step.pastOwn);
        for (QFLObject* other : {a, b, c})
            if (other != step.object) name.MethodPastOwn(other); // the cache names another struct
        g_log.clear();
        EXPECT_EQ(ErrorOf([&] { frame.CallMember(step.object, name); }), "");
        EXPECT_EQ(g_log, std::vector<std::string>{step.logged});
    }
}

// A view of a member is the stored value read in place: a struct's or instance's own cell, or the
// cell its class holds, with no reference taken on a string. A value that holds no struct (an
// instance's id, a string, undefined) reads through the full read, as a copy does: the same value
// or the same error, and what the read took is given back when the reading expression ends.
TEST_F(SampleGame, AViewOfAMemberReadsTheStoredCellInPlaceAndOtherValuesAsACopyDoes)
{
    ASSERT_TRUE(LoadSample());
    MakePlayers();
    QFLObject* caller = NewStruct("caller");
    qfl::EventFrame frame(sample::info::qfl_Object_o_Player_Create_0, caller, caller);
    RValue model = frame.New(sample::cls::Vec2, qfl::Real(3), qfl::Real(4));
    QFLObject* vector = RValue_ToObject(&model);
    QFLObject* player = g_instances[1];
    const RValue* playerName = player->FindOwnSlot(sample::var::name.slot);
    ASSERT_NE(playerName, nullptr);
    ASSERT_EQ(playerName->Kind(), VALUE_STRING);

    struct Case
    {
        const char* name;
        RValue value;
        const qfl::MemberName& member;
        const RValue* cell; // the cell the view is, null where the read makes the value
        const char* text;   // what the read gives (null: what a copy gives)
        bool raises;        // the read raises, as a copy's does
        bool own;           // OwnCell finds the cell (an own plain member) without the read
    };
    const Case cases[] = {
        {"a struct's own member", qfl::Object(vector), sample::var::x,
         vector->FindOwnSlot(sample::var::x.slot), "3", false, true},
        {"a method of the struct's class", qfl::Object(vector), sample::var::length_sq,
         vector->m_prototype->FindOwnSlot(sample::var::length_sq.slot), nullptr, false, false},
        {"an instance's string member", qfl::Object(player), sample::var::name, playerName, "B", false, true},
        {"an instance by its id", qfl::Real(static_cast<Instance*>(player)->m_id), sample::var::name, nullptr,
         "B", false, false},
        {"a string", qfl::Text("nothing"), sample::var::x, nullptr,
         "unable to convert string \"nothing\" to integer", true, false},
        {"undefined", RValue(), sample::var::x, nullptr, nullptr, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qfl::OwnCell(c.value, c.member), c.own ? c.cell : nullptr);
        // Where OwnCell has just found the cell, the guess at the name's bucket finds it too; a guess
        // at another bucket finds no cell or the same one (a fixed slot), and OwnCell still finds it.
        EXPECT_EQ(qfl::OwnCellAtBucket(c.value, c.member), c.own ? c.cell : nullptr);
        const uint32_t bucket = c.member.bucket;
        c.member.bucket = bucket + 1;
        const RValue* moved = qfl::OwnCellAtBucket(c.value, c.member);
        EXPECT_TRUE(moved == nullptr || (c.own && moved == c.cell));
        EXPECT_EQ(qfl::OwnCell(c.value, c.member), c.own ? c.cell : nullptr);
        c.member.bucket = bucket;
        if (c.raises)
        {
            const std::string error = ErrorOf([&] { (void)qfl::View(c.value, c.member); });
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error, ErrorOf([&] { (void)qfl::Get(c.value, c.member); }));
            if (c.text != nullptr)
            {
                EXPECT_EQ(error, c.text);
            }
            continue;
        }
        const int32_t count = playerName->pString->refCount;
        const RValue* seen = nullptr;
        std::string text;
        int32_t countDuring = 0;
        [&](const RValue& view)
        {
            seen = &view;
            text = TextOf(view);
            countDuring = playerName->pString->refCount;
        }(qfl::View(c.value, c.member));
        if (c.cell != nullptr)
        {
            EXPECT_EQ(seen, c.cell);
        }
        else
        {
            EXPECT_NE(seen, nullptr);
        }
        if (c.text != nullptr)
        {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(text, TextOf(qfl::Get(c.value, c.member)));
        // In place, no reference is taken; a read through the id holds one until the expression ends.
        EXPECT_EQ(countDuring,
                  count + (c.cell == nullptr && c.member.slot == sample::var::name.slot ? 1 : 0));
        EXPECT_EQ(playerName->pString->refCount, count);
    }
}

TEST_F(SampleGame, WithVisitsTargetsLastToFirstAndRestoresSelfAndOther)
{
    ASSERT_TRUE(LoadSample());
    MakePlayers();
    QFLObject* caller = NewStruct("caller");
    QFLObject* callerOther = NewStruct("caller_other");
    EXPECT_EQ(MemberText(g_instances[0], sample::var::hp), "3");

    qfl::EventFrame frame(sample::info::qfl_Object_o_Player_Create_0, caller, callerOther);
    EXPECT_EQ(TextOf(frame.Call(sample::qfl_Script_hurt_all, qfl::Real(1))), "3");
    EXPECT_EQ(g_log, (std::vector<std::string>{"C from caller", "B from caller", "A from caller",
                                               "caller after, other caller_other"}));
    EXPECT_EQ(g_traceNames[0], "qfl_Script_hurt_all");
    for (QFLObject* instance : g_instances)
        EXPECT_EQ(MemberText(instance, sample::var::hp), "2");
    EXPECT_EQ(frame.Self(), caller);
    EXPECT_EQ(frame.Other(), callerOther);

    // The named targets through the frame's own with: what self and other are inside.
    struct Case
    {
        qfl::NamedTarget target;
        int32_t visits;
        QFLObject* self;
        QFLObject* other;
    };
    const Case cases[] = {
        {qfl::target::self, 1, caller, caller},        {qfl::target::other, 1, callerOther, caller},
        {qfl::target::all, 3, g_instances[2], caller}, {qfl::target::noone, 0, nullptr, nullptr},
        {qfl::target::global, 0, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        int32_t visits = 0;
        for (qfl::With with(frame, c.target); with.Next();)
        {
            if (visits++ == 0)
            {
                EXPECT_EQ(frame.Self(), c.self) << c.target.number;
                EXPECT_EQ(frame.Other(), c.other) << c.target.number;
            }
        }
        EXPECT_EQ(visits, c.visits) << c.target.number;
        EXPECT_EQ(frame.Self(), caller) << c.target.number;
        EXPECT_EQ(frame.Other(), callerOther) << c.target.number;
    }
}

TEST_F(SampleGame, NestedWithsKeepTheirOwnListsAndReuseThemWithoutAllocating)
{
    ASSERT_TRUE(LoadSample());
    MakePlayers();
    QFLObject* caller = NewStruct("caller");
    QFLObject* callerOther = NewStruct("caller_other");
    qfl::EventFrame frame(sample::info::qfl_Object_o_Player_Create_0, caller, callerOther);
    // The visits of a `with (all)` inside a `with (all)`, outer and inner by index.
    auto nested = [&]()
    {
        std::vector<std::pair<int, int>> visits;
        auto index = [&](QFLObject* o) {
            return static_cast<int>(std::find(g_instances.begin(), g_instances.end(), o) -
                                    g_instances.begin());
        };
        for (qfl::With outer(frame, qfl::target::all); outer.Next();)
        {
            QFLObject* at = frame.Self();
            for (qfl::With inner(frame, qfl::target::all); inner.Next();)
                visits.emplace_back(index(at), index(frame.Self()));
            EXPECT_EQ(frame.Self(), at) << "the inner with gives the outer one's self back";
        }
        return visits;
    };
    const std::vector<std::pair<int, int>> expected = {{2, 2}, {2, 1}, {2, 0}, {1, 2}, {1, 1},
                                                       {1, 0}, {0, 2}, {0, 1}, {0, 0}};
    EXPECT_EQ(nested(), expected);
    // A body left by an exception gives its list back too: the next statements walk as before.
    qfl::TryCatch(
        [&]
        {
            for (qfl::With with(frame, qfl::target::all); with.Next();)
                qfl::Throw(qfl::Text("out"));
        },
        [](const RValue&) {});
    EXPECT_EQ(frame.Self(), caller);
    EXPECT_EQ(nested(), expected);
    // Once the kept lists have grown, the statements allocate nothing.
    const int64_t before = MemoryManager::AllocationCount();
    int32_t visits = 0;
    for (int round = 0; round < 50; ++round)
        for (qfl::With outer(frame, qfl::target::all); outer.Next();)
            for (qfl::With inner(frame, qfl::target::all); inner.Next();)
                ++visits;
    EXPECT_EQ(MemoryManager::AllocationCount() - before, 0);
    EXPECT_EQ(visits, 50 * 3 * 3);
}

TEST_F(SampleGame, TryBlocksReturnFromTheFunctionRunFinallyOnEveryPathAndKeepTheContextStack)
{
    ASSERT_TRUE(LoadSample());
    MakePlayers();
    QFLObject* caller = NewStruct("caller");
    qfl::EventFrame frame(sample::info::qfl_Object_o_Player_Create_0, caller, caller);
    // A context is current when the try is entered.
    QFLObject* outer = NewStruct("outer");
    GC_PushContext(outer);
    const int32_t depth = g_GCContextStack.count;

    // A return inside the try body returns its value; finally runs first.
    EXPECT_EQ(TextOf(frame.Call(sample::qfl_Script_safe_divide, qfl::Real(6), qfl::Real(3))), "2");
    EXPECT_EQ(g_log, (std::vector<std::string>{"divided"}));
    EXPECT_EQ(g_GCContextStack.count, depth);
    // An error nothing catches: finally runs, then the error goes on to the caller.
    g_log.clear();
    EXPECT_EQ(ErrorOf([&] { frame.Call(sample::qfl_Script_safe_divide, qfl::Real(6), qfl::Real(0)); }),
              "division by zero");
    EXPECT_EQ(g_log, (std::vector<std::string>{"divided"}));
    EXPECT_EQ(g_GCContextStack.count, depth);
    EXPECT_STREQ(g_pStackTrace->name, "qfl_Object_o_Player_Create_0");

    // 3 -> 1 for everyone; the next round throws at C (visited first), inside the store into hp:
    // the handler returns -1 and finally counts both rounds.
    g_log.clear();
    g_traceNames.clear();
    EXPECT_EQ(TextOf(frame.Call(sample::qfl_Script_hurt_all_checked, qfl::Real(2))), "0");
    EXPECT_EQ(TextOf(frame.Call(sample::qfl_Script_hurt_all_checked, qfl::Real(2))), "-1");
    EXPECT_EQ(g_log, (std::vector<std::string>{"out of health: C"}));
    EXPECT_EQ(g_traceNames, (std::vector<std::string>{"qfl_Script_hurt_all_checked"}));
    EXPECT_EQ(TextOf(qfl::Global(sample::glob::checks)), "2");
    EXPECT_EQ(g_GCContextStack.count, depth);
    EXPECT_EQ(GC_CurrentContext(), outer);
    EXPECT_EQ(MemberText(g_instances[2], sample::var::hp), "1");
    EXPECT_EQ(frame.Self(), caller); // the with inside the try gave self back
    GC_PopContext(1);
}

TEST_F(SampleGame, AnUncaughtErrorInAnEventNamesTheSampleSourceFileAndLine)
{
    ASSERT_TRUE(LoadSample());
    QFLObject* nameless = NewStruct(nullptr);
    CCode create(sample::code::qfl_Object_o_Player_Create_0, 0);
    std::vector<std::string> trace;
    try
    {
        Code_Execute(nameless, nameless, &create, nullptr, 0);
        FAIL() << "undefined + string raised nothing";
    }
    catch (const KQQFLException& e)
    {
        const RValue* lines = e.Value().pObj->FindMember("stacktrace");
        ASSERT_NE(lines, nullptr);
        ASSERT_EQ(lines->Kind(), VALUE_ARRAY);
        for (int32_t i = 0; i < lines->pArray->length; ++i)
            trace.push_back(TextOf(*lines->pArray->GetElement(i)));
    }
    const int32_t line = SampleLineOf("\" is ready\"));");
    ASSERT_GT(line, 0);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace[0], "qfl_Object_o_Player_Create_0 (SampleGame.cpp:" + std::to_string(line) + ")");
    EXPECT_EQ(g_pStackTrace, nullptr);
}

TEST_F(SampleGame, BadCodeIndicesBindNoCodeAndUnresolvedFunctionNamesFailTheLink)
{
    {
        host::LogCollector log;
        datafile::GameFile game = SampleFile();
        game.scripts->push_back(std::nullopt);
        game.scripts->push_back(datafile::ScriptRecord{"qfl_Script_far_away", 500});
        game.scripts->push_back(datafile::ScriptRecord{"qfl_Script_flagged",
                                                       0x80000000u | sample::code::qfl_Script_trigger_event});
        game.globalInit->push_back(77);
        ASSERT_TRUE(Load(game));
        EXPECT_TRUE(log.Contains("Error: code index 500 has no compiled function (11 in the table)"))
            << log.Text();
        EXPECT_TRUE(log.Contains("Error: code index 77 has no compiled function (11 in the table)"))
            << log.Text();
        EXPECT_FALSE(Script_Exists(100010));
        EXPECT_EQ(Script_GetRecord(11)->m_compiled, nullptr);
        // Bit 31 of a code index is not part of it.
        EXPECT_EQ(Script_GetRecord(12)->m_compiled,
                  &g_pCompiledGameInfo->functionTable[sample::code::qfl_Script_trigger_event]);
        // A script bound to no code runs nothing.
        RValue r = qfl::Real(1);
        EXPECT_TRUE(Script_Perform(100011, nullptr, nullptr, 0, &r, nullptr));
        EXPECT_EQ(TextOf(r), "1");
        EXPECT_EQ(TextOf(qfl::Global(sample::glob::events_fired)), "0"); // the valid GLOB entry ran
    }
    ResetEngineModules();
    SetUpEngine();

    // A game whose code calls a function that nothing defines.
    static FunctionNameRecord missing = {"no_such_function", 0};
    static FunctionNameRecord* functions[] = {&sample::fn::show_debug_message, &missing, nullptr};
    static VariableNameRecord* variables[] = {nullptr};
    static CompiledFunctionEntry entries[1] = {};
    host::LogCollector log;
    datafile::GameFile empty;
    empty.header = datafile::Gen8Header{};
    EXPECT_FALSE(Load(empty,
                      [](CompiledGameInfo* info)
                      {
                          info->functionCount = 0;
                          info->functions = functions;
                          info->variables = variables;
                          info->functionTable = entries;
                          info->stackTrace = &g_pStackTrace;
                          return false;
                      }));
    EXPECT_TRUE(log.Contains("Unable to find function no_such_function")) << log.Text();
    EXPECT_EQ(missing.id, -1);
    EXPECT_GE(sample::fn::show_debug_message.id, 0);
}

// The old slot layout: an empty slot 2, and the global script last.
std::vector<std::optional<datafile::ScriptRecord>> GappedScripts()
{
    using namespace sample::code;
    const uint32_t order[] = {qfl_Script_trigger_event, qfl_Script_Vec2,        0,
                              qfl_Script_hurt_all,      qfl_Script_safe_divide, qfl_Script_hurt_all_checked,
                              qfl_Script_call_twice,    qfl_Script_lose_health, qfl_GlobalScript_Init};
    std::vector<std::optional<datafile::ScriptRecord>> scripts;
    for (size_t slot = 0; slot < std::size(order); ++slot)
    {
        if (slot == 2)
            scripts.push_back(std::nullopt);
        else
            scripts.push_back(datafile::ScriptRecord{sample::kFunctionList[order[slot]].name, order[slot]});
    }
    return scripts;
}

TEST_F(SampleGame, TheScriptTableAnswersLookupsWithAnEmptySlot)
{
    datafile::GameFile game = SampleFile();
    game.scripts = GappedScripts();
    ASSERT_TRUE(Load(game));

    // The script table and its lookups.
    EXPECT_EQ(Script_GetCount(), 9);
    EXPECT_EQ(Script_FindId("trigger_event"), 100000);
    EXPECT_EQ(Script_FindId("qfl_Script_trigger_event"), 100000);
    EXPECT_EQ(Script_FindId("trigger"), -1);
    EXPECT_STREQ(Script_GetName(100003), "hurt_all");
    EXPECT_STREQ(Script_GetName(3), "hurt_all");
    EXPECT_STREQ(Script_GetName(8), "qfl_GlobalScript_Init"); // no "qfl_Script_" prefix to strip
    EXPECT_STREQ(Script_GetName(2), "<undefined>");
    EXPECT_STREQ(Script_GetName(100009), "<undefined>");
    EXPECT_FALSE(Script_Exists(100002));
    EXPECT_TRUE(Script_Exists(100001));
    std::vector<int32_t> ids;
    Script_ListIds(&ids);
    EXPECT_EQ(ids,
              (std::vector<int32_t>{100000, 100001, 100002, 100003, 100004, 100005, 100006, 100007, 100008}));

    // Every script is bound to the compiled entry of its code index.
    const CompiledFunctionEntry* table = g_pCompiledGameInfo->functionTable;
    EXPECT_EQ(Script_GetRecord(3)->m_compiled, &table[sample::code::qfl_Script_hurt_all]);
    EXPECT_EQ(Script_GetRecord(3)->GetCode(), nullptr);
    EXPECT_EQ(Script_FindByFunction(Fn(sample::qfl_Script_hurt_all)), Script_GetRecord(3));
    EXPECT_EQ(Script_FindByFunction(Fn(sample::qfl_Script_hurt_all)), Script_GetRecord(3)); // cached
    EXPECT_EQ(Script_FindByCodeIndex(sample::code::qfl_Script_hurt_all),
              nullptr); // compiled scripts have no code object
}

TEST_F(SampleGame, ScriptPerformRunsABuiltinByIdWithExactlyTheGivenBlock)
{
    datafile::GameFile game = SampleFile();
    game.scripts = GappedScripts();
    ASSERT_TRUE(Load(game));
    QFLObject* self = NewStruct("caller");
    RValue previous[1];
    VM_SetArguments(previous, 1);
    RValue args[2] = {qfl::Text("boom"), qfl::Real(5)};
    RValue result = qfl::Real(-1);
    for (int32_t id : {100002, Code_Function_Count()})
    {
        EXPECT_FALSE(Script_Perform(id, self, self, 2, &result, args)) << id;
        EXPECT_EQ(g_pVMArguments, previous) << id;
        EXPECT_EQ(g_VMArgumentCount, 1) << id;
    }

    // A built-in run by id: exactly the given block, and a trace record naming it with line -1.
    static const RValue* seenArgs;
    static int32_t seenArgc;
    static std::string seenTrace;
    static const RValue* seenBlock;
    const int32_t traced = Code_Function_Count();
    Code_Function_Add(
        "sample_trace",
        [](RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)
        {
            seenArgs = a;
            seenArgc = argc;
            seenBlock = g_pVMArguments;
            seenTrace = std::string(g_pStackTrace->name) + ":" + std::to_string(g_pStackTrace->line);
            *r = qfl::Real(42);
        },
        2);
    ASSERT_TRUE(Script_Perform(traced, self, self, 2, &result, args));
    EXPECT_EQ(seenArgs, args);
    EXPECT_EQ(seenArgc, 2);
    EXPECT_EQ(seenBlock, args);
    EXPECT_EQ(seenTrace, "sample_trace:-1");
    EXPECT_EQ(TextOf(result), "42");
    EXPECT_EQ(g_pStackTrace, nullptr);
    EXPECT_EQ(g_pVMArguments, previous);
    VM_SetArguments(nullptr, 0);
}

TEST_F(SampleGame, KQCallBuiltinPassesBitCopiesAndPadsToTheRegisteredCount)
{
    ASSERT_TRUE(LoadSample());
    static std::vector<std::string> seen;
    static int32_t seenArgc;
    static RValue* seenArgs;
    seen.clear();
    const int32_t index = Code_Function_Count();
    Code_Function_Add(
        "sample_three",
        [](RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)
        {
            seenArgc = argc;
            seenArgs = a;
            seen.clear();
            for (int32_t i = 0; i < 3; ++i)
                seen.push_back(TextOf(a[i]));
            seen.push_back(TextOf(*r));
        },
        3);

    RValue text = qfl::Text("kept");
    RValue* one[] = {&text};
    RValue result = qfl::Text("old result");
    KQCallBuiltin(nullptr, nullptr, &result, 1, index, one);
    EXPECT_EQ(seenArgc, 1);
    EXPECT_NE(seenArgs, &text); // a copy on the native stack
    EXPECT_EQ(seen, (std::vector<std::string>{"kept", "undefined", "undefined", "undefined"}));
    EXPECT_EQ(TextOf(text), "kept");

    KQCallBuiltin(nullptr, nullptr, &result, 0, index, nullptr);
    EXPECT_EQ(seenArgc, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"undefined", "undefined", "undefined", "undefined"}));
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);

    // The frame's call of the same built-in by its name record does the same.
    FunctionNameRecord three{"sample_three", index};
    QFLObject* self = nullptr;
    QFLObject* other = nullptr;
    qfl::EventFrame frame(sample::info::qfl_Object_o_Player_Create_0, self, other);
    frame.Call(three, text);
    EXPECT_EQ(seenArgc, 1);
    EXPECT_NE(seenArgs, &text);
    EXPECT_EQ(seen, (std::vector<std::string>{"kept", "undefined", "undefined", "undefined"}));
    frame.Call(three);
    EXPECT_EQ(seenArgc, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"undefined", "undefined", "undefined", "undefined"}));
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);
    EXPECT_EQ(TextOf(text), "kept");
}

TEST_F(SampleGame, MethodValuesNameTheirScriptAndBadCalleesReportAndCallNothing)
{
    datafile::GameFile game = SampleFile();
    game.scripts = GappedScripts();
    ASSERT_TRUE(Load(game));
    QFLObject* caller = NewStruct("caller");
    QFLObject* callerOther = NewStruct("caller_other");
    RValue a;
    qfl::New(&a, caller, sample::cls::Vec2, qfl::Real(3), qfl::Real(4));
    QFLObject* va = RValue_ToObject(&a);
    RValue r;
    RValue methodArgs[2] = {qfl::Object(NewStruct("bound")), qfl::Real(100003)};
    RValue method;
    F_Method(&method, caller, callerOther, 2, methodArgs);
    // The method prototype's "toString" names the script.
    EXPECT_EQ(RValue_ToObject(&method)->m_prototype, Method_GetPrototype());
    ASSERT_NE(Method_GetPrototype()->FindMember("toString"), nullptr);
    const RValue toString = *Method_GetPrototype()->FindMember("toString");
    ASSERT_EQ(toString.Kind(), VALUE_OBJECT);
    qfl::CallMethod(toString, RValue_ToObject(&method), caller, &r);
    EXPECT_EQ(TextOf(r), "function hurt_all");
    qfl::CallMethod(toString, toString.pObj, caller, &r);
    EXPECT_EQ(TextOf(r), "function");
    // Unbound method values keep the caller's self and other either way.
    RValue unbound = qfl::Get(va, sample::var::length_sq);
    qfl::CallMethod(unbound, va, callerOther, &r);
    EXPECT_EQ(TextOf(r), "25");

    // Numbers that name no function, and callees that are not methods.
    struct Case
    {
        RValue callee;
        std::string message;
    };
    const int32_t beyond = Code_Function_Count() + 5;
    Case cases[] = {
        {qfl::Real(-1), "attempting to call invalid function with script index -1"},
        {qfl::Real(beyond),
         "attempting to call invalid function with script index " + std::to_string(beyond)},
        {qfl::Real(99999), "attempting to call invalid function with script index 99999"},
        {qfl::Real(100002), "attempting to call invalid function with script index 100002"}, // empty slot
        {qfl::Text("100000"), "argument is not a method, unable to call"},
        {qfl::Object(va), "argument is not a method, unable to call"},
    };
    for (const Case& c : cases)
    {
        g_log.clear();
        RValue out = qfl::Real(7);
        EXPECT_EQ(ErrorOf([&] { KQCallMethod(caller, callerOther, &out, 0, &c.callee, nullptr); }),
                  c.message);
        // Recording errors only: both reports are marked, nothing is called, the result stays.
        ErrorQuietScope quiet;
        Error_ClearMarked();
        KQCallMethod(caller, callerOther, &out, 0, &c.callee, nullptr);
        EXPECT_TRUE(Error_IsMarked()) << c.message;
        EXPECT_EQ(TextOf(out), "7") << c.message;
        EXPECT_TRUE(g_log.empty()) << c.message;
    }
}

TEST_F(SampleGame, WithIteratorTargetFormsSetSelfAndOtherAndRestoreThem)
{
    ASSERT_TRUE(LoadSample());
    MakePlayers();
    QFLObject* caller = NewStruct("caller");
    QFLObject* callerOther = NewStruct("caller_other");
    // The target forms one by one: count, self and other inside, self and other after End.
    QFLObject* target = NewStruct("target");
    Instance* live = new Instance(100700, 0);
    live->m_instanceFlags = INSTANCE_CREATED | INSTANCE_VISIBLE;
    Instance* dead = new Instance(100701, 0);
    dead->m_instanceFlags = INSTANCE_CREATED | INSTANCE_DEAD;
    RValue array;
    Array_SetOrAssign(&array, &g_undefinedRV, nullptr, 0);
    struct Case
    {
        const char* what;
        RValue value;
        int32_t count;
        QFLObject* self; // inside the loop
        QFLObject* other;
        const char* message;
    };
    Case cases[] = {
        {"undefined", RValue(), -1, caller, callerOther, ""},
        {"self", qfl::Real(-1), 1, caller, caller, ""},
        {"self (-6)", qfl::Real(-6), 1, caller, caller, ""},
        {"other", qfl::Real(-2), 1, callerOther, caller, ""},
        {"all", qfl::Real(-3), 3, g_instances[2], caller, ""},
        {"noone", qfl::Real(-4), -1, caller, callerOther, ""},
        {"global", qfl::Real(-5), -1, caller, callerOther, ""},
        {"local", qfl::Real(-7), -1, caller, callerOther, ""},
        {"another negative", qfl::Real(-8), 0, caller, callerOther, ""},
        {"object without instances", qfl::Real(4), 0, caller, callerOther, ""},
        {"instance id without instance", qfl::Real(100500), 0, caller, callerOther, ""},
        {"active instance", qfl::Real(100700), 1, live, caller, ""},
        {"dead instance", qfl::Real(100701), 0, caller, callerOther, ""},
        {"struct", qfl::Object(target), 1, target, caller, ""},
        {"array", array, 0, caller, callerOther, "invalid with reference"},
        {"unset", qfl::Unset(), 0, caller, callerOther, "invalid with reference"},
    };
    for (const Case& c : cases)
    {
        QFLObject* self = caller;
        QFLObject* other = callerOther;
        WithIterator it;
        int32_t count = 0;
        EXPECT_EQ(ErrorOf([&] { count = it.Begin(&self, &other, &c.value); }), c.message) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(self, c.self) << c.what;
        EXPECT_EQ(other, c.other) << c.what;
        int32_t visits = count > 0 ? 1 : 0;
        while (count > 0 && it.Next(&self))
            ++visits;
        EXPECT_EQ(visits, c.count > 0 ? c.count : 0) << c.what;
        EXPECT_FALSE(it.Next(&self)) << c.what; // stays done
        it.End(&self, &other);
        EXPECT_EQ(self, caller) << c.what;
        EXPECT_EQ(other, callerOther) << c.what;
    }
}

TEST_F(SampleGame, TheTryContextCopyRestoresEntriesAndCountPastItsCapacity)
{
    QFLObject* caller = NewStruct("caller");
    QFLObject* outer = NewStruct("outer");
    const int32_t depth = g_GCContextStack.count + 1;
    // The copy itself: entries and count come back, also when the stack grew past its capacity.
    GC_PushContext(outer);
    {
        TryContextCopy copy;
        for (int i = 0; i < 40; ++i)
            GC_PushContext(caller);
        copy.Restore();
    }
    EXPECT_EQ(g_GCContextStack.count, depth);
    EXPECT_EQ(GC_CurrentContext(), outer);
    GC_PopContext(1);
}

TEST_F(SampleGame, AMalformedScriptListFailsTheChunkPass)
{
    CompiledGame_Register(sample::Register);
    struct Case
    {
        const char* what;
        std::vector<uint32_t> words;
    };
    const Case cases[] = {
        {"record outside the file", {1, 0x7FFFFFF0u}},
        {"count beyond the chunk", {3, 0}},
    };
    for (const Case& c : cases)
    {
        datafile::Writer w;
        w.GEN8(datafile::Gen8Header{});
        std::vector<uint8_t> body;
        for (uint32_t word : c.words)
            for (int i = 0; i < 4; ++i)
                body.push_back(static_cast<uint8_t>(word >> (8 * i)));
        w.RawChunk("SCPT", body);
        m_file = w.Finish();
        host::LogCollector log;
        EXPECT_FALSE(Runner_LoadChunks(m_file.data(), m_file.size())) << c.what;
        EXPECT_TRUE(log.Contains("Error in game data file")) << c.what << log.Text();
    }
}
