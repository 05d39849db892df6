// The sample compiled game (support/SampleGame.cpp) loaded the way the engine loads a game: the
// registration fills the link record, the chunk pass reads SCPT and GLOB from a file made by the
// data-file writer and links the name records, Script_Prepare binds the scripts and runs the
// global initialisation. Then its scripts, methods, constructors, events, `with` loops and
// try/catch run through the calling layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Code.h"
#include "Code/Code_Compiled.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Script.h"
#include "Code/VM_Exec.h"
#include "DataFile/DataFileWriter.h"
#include "Function/Function_Math.h"
#include "Instance/Instance.h"
#include "ObjectCleanup.h"
#include "Run/Run_Frame.h"
#include "Runner/Runner_CommandLine.h"
#include "Runner/Runner_Load.h"
#include "Runner/Runner_Scripts.h"
#include "SampleGame.h"
#include "ScriptTest.h"
#include "Variable/Variable_BuiltIn.h"
#include "host/Log.h"

namespace
{
// What show_debug_message saw: the text and the innermost trace record ("name:line").
std::vector<std::string> g_log;
std::vector<std::string> g_traces;
double g_score = 0;
std::vector<QFLObject*> g_instances;

void ShowDebugMessage(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    g_log.push_back(TextOf(args[0]));
    g_traces.push_back(std::string(g_pStackTrace->name) + ":" + std::to_string(g_pStackTrace->line));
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

void Instances(int32_t target, std::vector<QFLObject*>* out)
{
    if (target == -3) *out = g_instances;
}

QFLObject* NewStruct(const char* name)
{
    RValue v;
    QFLObject* o = RValue_NewStruct(&v);
    Struct_InitPlain(o);
    o->SetMemberString("name", name, 0);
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
        g_pGlobal = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_AddRoot(g_pGlobal);
    }
    return true;
}
void ApplyHeader(const GameHeader&) {}

class SampleGame : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_log.clear();
        g_traces.clear();
        g_instances.clear();
        g_score = 0;
        g_MethodCallOption = true;
        Code_Function_Free();
        Code_Function_Add("show_debug_message", ShowDebugMessage, 1);
        Code_Function_Add("method", F_Method, 2);
        MethodCache_Clear();
        Variable_BuiltIn_Free();
        Variable_BuiltIn_Add(sample::kBuiltinVariable, GetScore, SetScore, true);
        WithIterator_SetInstanceSource(Instances);

        RunnerLoadHooks& hooks = Runner_LoadHooks();
        hooks.beginChunkPass = BeginPass;
        hooks.endChunkPass = CompiledGame_LinkNames;
        hooks.applyHeader = ApplyHeader;
        Script_InstallChunkReaders();
        g_Running = true;
    }
    void TearDown() override
    {
        Script_Free();
        CompiledGame_Free();
        Code_Free();
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("SCPT"), nullptr);
        Runner_LoadHooks() = RunnerLoadHooks{};
        Runner_ClearGameData();
        WithIterator_SetInstanceSource(nullptr);
        Code_Function_Free();
        MethodCache_Clear();
        Variable_BuiltIn_Free();
        g_Running = false;
        g_MethodCallOption = true;
    }

    // Loads the game with these SCPT and GLOB lists; true when the chunk pass and Script_Prepare
    // both succeed.
    bool Load(std::vector<std::optional<datafile::ScriptRecord>> scripts, std::vector<uint32_t> globalInit,
              CompiledGameRegisterFunction registerGame = sample::Register)
    {
        CompiledGame_Register(registerGame);
        datafile::GameFile game;
        game.header = datafile::Gen8Header{};
        game.scripts = std::move(scripts);
        game.globalInit = std::move(globalInit);
        m_file = datafile::Build(game);
        if (!Runner_LoadChunks(m_file.data(), m_file.size())) return false;
        return Script_Prepare();
    }
    bool LoadSample() { return Load(ScriptRecords(sample::Scripts()), sample::GlobalInit()); }

    static std::vector<std::optional<datafile::ScriptRecord>>
    ScriptRecords(const std::vector<std::optional<sample::ScriptSlot>>& slots)
    {
        std::vector<std::optional<datafile::ScriptRecord>> records;
        for (const auto& slot : slots)
        {
            if (slot)
                records.push_back(datafile::ScriptRecord{slot->name, slot->codeIndex});
            else
                records.push_back(std::nullopt);
        }
        return records;
    }

    std::vector<uint8_t> m_file;
};

CompiledFunctionPointer Fn(RValue* (*f)(QFLObject*, QFLObject*, RValue*, int32_t, RValue**))
{
    return reinterpret_cast<CompiledFunctionPointer>(f);
}
} // namespace

TEST_F(SampleGame, LoadingLinksTheNameRecordsBindsTheScriptsAndRunsTheGlobalInitialisation)
{
    ASSERT_TRUE(LoadSample());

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
    EXPECT_EQ(Script_GetRecord(3)->m_compiled, &table[sample::kHurtAll]);
    EXPECT_EQ(Script_GetRecord(3)->GetCode(), nullptr);
    EXPECT_EQ(Script_FindByFunction(Fn(sample::qfl_Script_hurt_all)), Script_GetRecord(3));
    EXPECT_EQ(Script_FindByFunction(Fn(sample::qfl_Script_hurt_all)), Script_GetRecord(3)); // cached
    EXPECT_EQ(Script_FindByCodeIndex(sample::kHurtAll), nullptr); // compiled scripts have no code object

    // Name records: built-in function ids, global and user slots, the built-in variable's index.
    int32_t show = -2;
    ASSERT_TRUE(Code_Function_Find("show_debug_message", &show));
    EXPECT_EQ(sample::fn_show_debug_message.id, show);
    EXPECT_EQ(sample::var_score.slot, Variable_BuiltIn_Find("score"));
    const VariableNameRecord* user[] = {
        &sample::var_events_fired, &sample::var_origin, &sample::var_x, &sample::var_y,
        &sample::var_hp,           &sample::var_name};
    for (const VariableNameRecord* a : user)
    {
        EXPECT_GE(a->slot, 100000) << a->name;
        EXPECT_STREQ(Code_Variable_GetName(a->slot), a->name);
        for (const VariableNameRecord* b : user)
        {
            if (a == b) continue;
            EXPECT_NE(a->slot, b->slot) << a->name << " and " << b->name;
        }
    }
    // Id records of entries that name a script take its id; the others keep theirs.
    EXPECT_EQ(table[sample::kHurtAll].idRecord->id, 100003);
    EXPECT_EQ(table[sample::kVec2LengthSq].idRecord->id, 100000 + sample::kVec2LengthSq);

    // The GLOB script ran with self = the global object.
    EXPECT_EQ(TextOf(qfl::Global(sample::var_events_fired)), "0");
    QFLObject* origin = RValue_ToObject(&qfl::Global(sample::var_origin));
    ASSERT_NE(origin, nullptr);
    EXPECT_STREQ(origin->m_className, "Vec2");
    EXPECT_EQ(MemberText(origin, sample::var_x), "0");
}

TEST_F(SampleGame, ScriptPerformRunsScriptsAndBuiltinsWithTheGivenBlockAndRestoresTheOldOne)
{
    ASSERT_TRUE(LoadSample());
    QFLObject* self = NewStruct("caller");
    RValue previous[1];
    g_pVMArguments = previous;
    g_VMArgumentCount = 1;

    // A script with fewer arguments than it reads: amount is undefined, so 1 is added to score.
    RValue args[2] = {qfl::Text("boom"), qfl::Real(5)};
    RValue result = qfl::Real(-1);
    ASSERT_TRUE(Script_Perform(100000, self, self, 1, &result, args));
    EXPECT_EQ(TextOf(result), "1");
    EXPECT_EQ(g_score, 1);
    ASSERT_TRUE(Script_Perform(100000, self, self, 2, &result, args));
    EXPECT_EQ(TextOf(result), "2");
    EXPECT_EQ(g_score, 6);
    EXPECT_EQ(g_log, (std::vector<std::string>{"boom", "boom"}));
    // The trace record names the running function and the line of the statement.
    EXPECT_EQ(g_traces[0], "qfl_Script_trigger_event:6");
    EXPECT_EQ(TextOf(args[0]), "boom"); // compiled calls leave the arguments to the caller
    EXPECT_EQ(g_pStackTrace, nullptr);

    // Unknown ids and empty slots.
    for (int32_t id : {100000 + Script_GetCount(), 100002, -1, Code_Function_Count(), 99999, 500000})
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
    g_pVMArguments = nullptr;
    g_VMArgumentCount = 0;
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
}

TEST_F(SampleGame, ConstructorsShareOneStaticStructAndMethodValuesCallWithTheRightSelfAndOther)
{
    ASSERT_TRUE(LoadSample());
    QFLObject* caller = NewStruct("caller");
    QFLObject* callerOther = NewStruct("caller_other");

    // new Vec2(3, 4) twice: one static struct holds the methods for both.
    RValue a;
    RValue b;
    qfl::New(&a, caller, sample::Vec2Class(), qfl::Real(3), qfl::Real(4));
    qfl::New(&b, caller, sample::Vec2Class(), qfl::Real(1), qfl::Real(2));
    QFLObject* va = RValue_ToObject(&a);
    QFLObject* vb = RValue_ToObject(&b);
    ASSERT_NE(va, nullptr);
    EXPECT_STREQ(va->m_className, "Vec2");
    EXPECT_EQ(va->m_prototype, vb->m_prototype);
    EXPECT_EQ(va->m_prototype, sample::Vec2Class().Static());
    EXPECT_EQ(qfl::Get(va, sample::var_length_sq).pObj, qfl::Get(vb, sample::var_length_sq).pObj);
    EXPECT_EQ(va->FindOwnSlot(sample::var_length_sq.slot), nullptr); // shared, not copied

    RValue r;
    qfl::CallMember(va, sample::var_length_sq, caller, &r);
    EXPECT_EQ(TextOf(r), "25");
    qfl::CallMember(va, sample::var_add, caller, &r, b);
    QFLObject* sum = RValue_ToObject(&r);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->m_prototype, va->m_prototype);
    EXPECT_EQ(MemberText(sum, sample::var_x) + "," + MemberText(sum, sample::var_y), "4,6");

    // A constructor called without `new` reports it, and `new` keeps working afterwards.
    RValue direct;
    QFLObject* loose = NewStruct("loose");
    EXPECT_EQ(ErrorOf([&] { qfl::CallScript(sample::qfl_Script_Vec2, loose, caller, &direct); }),
              "calling a constructor directly - constructors should only be called using new\n");
    EXPECT_EQ(g_PendingNewCount, 0);
    qfl::New(&direct, caller, sample::Vec2Class(), qfl::Real(0), qfl::Real(1));
    EXPECT_EQ(RValue_ToObject(&direct)->m_prototype, va->m_prototype);
    EXPECT_EQ(g_PendingNewCount, 0);

    // A script number as the callee: that script with the caller's self and other.
    RValue hurtAll = qfl::Real(100003);
    qfl::CallMethod(hurtAll, caller, callerOther, &r);
    EXPECT_EQ(g_log.back(), "caller after, other caller_other");
    // call_twice(100000, "tick") calls trigger_event twice through KQCallMethod: 1 + 2.
    qfl::CallScript(sample::qfl_Script_call_twice, caller, callerOther, &r, qfl::Real(100000),
                    qfl::Text("tick"));
    EXPECT_EQ(TextOf(r), "3");

    // A bound method: self = the bound struct, other = the caller's self (the caller's other with
    // the method-call option off).
    QFLObject* bound = NewStruct("bound");
    RValue methodArgs[2] = {qfl::Object(bound), qfl::Real(100003)};
    RValue method;
    F_Method(&method, caller, callerOther, 2, methodArgs);
    qfl::CallMethod(method, caller, callerOther, &r);
    EXPECT_EQ(g_log.back(), "bound after, other caller");
    g_MethodCallOption = false;
    qfl::CallMethod(method, caller, callerOther, &r);
    EXPECT_EQ(g_log.back(), "bound after, other caller_other");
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
    RValue unbound = qfl::Get(va, sample::var_length_sq);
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

TEST_F(SampleGame, WithVisitsTargetsLastToFirstAndRestoresSelfAndOther)
{
    ASSERT_TRUE(LoadSample());
    QFLObject* caller = NewStruct("caller");
    QFLObject* callerOther = NewStruct("caller_other");
    // Stand-ins for three active instances, each set up by the object's Create event.
    CCode create(sample::kPlayerCreate, 0);
    for (const char* name : {"A", "B", "C"})
    {
        QFLObject* instance = NewStruct(name);
        Code_Execute(instance, instance, &create, nullptr, 0);
        g_instances.push_back(instance);
    }
    EXPECT_EQ(MemberText(g_instances[0], sample::var_hp), "3");

    RValue r;
    qfl::CallScript(sample::qfl_Script_hurt_all, caller, callerOther, &r, qfl::Real(1));
    EXPECT_EQ(TextOf(r), "3");
    EXPECT_EQ(g_log, (std::vector<std::string>{"C from caller", "B from caller", "A from caller",
                                               "caller after, other caller_other"}));
    EXPECT_EQ(g_traces[0], "qfl_Script_hurt_all:35");
    for (QFLObject* instance : g_instances)
        EXPECT_EQ(MemberText(instance, sample::var_hp), "2");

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

TEST_F(SampleGame, AnExceptionInAWithBodyFreesTheListAndTheCatchSeesTheContextStackOfTheTry)
{
    ASSERT_TRUE(LoadSample());
    QFLObject* caller = NewStruct("caller");
    CCode create(sample::kPlayerCreate, 0);
    for (const char* name : {"A", "B", "C"})
    {
        QFLObject* instance = NewStruct(name);
        Code_Execute(instance, instance, &create, nullptr, 0);
        g_instances.push_back(instance);
    }
    // A context is current when the try is entered.
    QFLObject* outer = NewStruct("outer");
    GC_PushContext(outer);
    const int32_t depth = g_GCContextStack.count;
    ASSERT_GE(depth, 1);

    RValue r;
    // 3 -> 1 for everyone; the next round throws at C (visited first), inside the store into hp.
    qfl::CallScript(sample::qfl_Script_hurt_all_checked, caller, caller, &r, qfl::Real(2));
    EXPECT_EQ(TextOf(r), "0");
    qfl::CallScript(sample::qfl_Script_hurt_all_checked, caller, caller, &r, qfl::Real(2));
    EXPECT_EQ(TextOf(r), "-1");
    EXPECT_EQ(g_log, (std::vector<std::string>{"out of health: C"}));
    EXPECT_EQ(g_traces, (std::vector<std::string>{"qfl_Script_hurt_all_checked:62"}));
    EXPECT_EQ(g_GCContextStack.count, depth);
    EXPECT_EQ(GC_CurrentContext(), outer);
    EXPECT_EQ(g_pStackTrace, nullptr);
    EXPECT_EQ(MemberText(g_instances[2], sample::var_hp), "1");
    GC_PopContext(1);

    // The script's own try/catch: the thrown value reaches the handler.
    g_log.clear();
    qfl::CallScript(sample::qfl_Script_safe_divide, caller, caller, &r, qfl::Real(6), qfl::Real(3));
    EXPECT_EQ(TextOf(r), "2");
    qfl::CallScript(sample::qfl_Script_safe_divide, caller, caller, &r, qfl::Real(6), qfl::Real(0));
    EXPECT_EQ(TextOf(r), "0");
    EXPECT_EQ(g_log, (std::vector<std::string>{"division by zero"}));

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

TEST_F(SampleGame, BadCodeIndicesBindNoCodeAndUnresolvedFunctionNamesFailTheLink)
{
    {
        host::LogCollector log;
        auto scripts = ScriptRecords(sample::Scripts());
        scripts.push_back(datafile::ScriptRecord{"qfl_Script_far_away", 500});
        scripts.push_back(datafile::ScriptRecord{"qfl_Script_flagged", 0x80000000u | sample::kTriggerEvent});
        scripts.push_back(datafile::ScriptRecord{"trigger_event", sample::kTriggerEvent});
        ASSERT_TRUE(Load(scripts, {sample::kGlobalInit, 77}));
        EXPECT_TRUE(log.Contains("Error: code index 500 has no compiled function (11 in the table)"))
            << log.Text();
        EXPECT_TRUE(log.Contains("Error: code index 77 has no compiled function (11 in the table)"))
            << log.Text();
        EXPECT_EQ(Script_GetRecord(9)->m_compiled, nullptr);
        // Bit 31 of a code index is not part of it.
        EXPECT_EQ(Script_GetRecord(10)->m_compiled,
                  &g_pCompiledGameInfo->functionTable[sample::kTriggerEvent]);
        // A script bound to no code runs nothing.
        RValue r = qfl::Real(1);
        EXPECT_TRUE(Script_Perform(100009, nullptr, nullptr, 0, &r, nullptr));
        EXPECT_EQ(TextOf(r), "1");
        EXPECT_EQ(TextOf(qfl::Global(sample::var_events_fired)), "0"); // the valid GLOB entry ran
        // Two slots answer to "trigger_event": the higher one wins.
        EXPECT_EQ(Script_FindId("trigger_event"), 100011);
        EXPECT_EQ(Script_FindId("qfl_Script_trigger_event"), 100000);
        EXPECT_EQ(Script_Find("trigger_event"), 11);
    }
    Script_Free();
    CompiledGame_Free();
    Code_Free();

    // A game whose code calls a function that nothing defines.
    static FunctionNameRecord missing = {"no_such_function", 0};
    static FunctionNameRecord* functions[] = {&sample::fn_show_debug_message, &missing, nullptr};
    static VariableNameRecord* variables[] = {nullptr};
    static CompiledFunctionEntry entries[1] = {};
    host::LogCollector log;
    EXPECT_FALSE(Load({}, {},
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
    EXPECT_GE(sample::fn_show_debug_message.id, 0);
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
