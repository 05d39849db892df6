#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <string>

#include "Code/Code_Arguments.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/VM_Exec.h"
#include "Extension/Extension.h"
#include "Extension/Extension_Package.h"
#include "Function/Function_Math.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "ObjectCleanup.h"
#include "EngineReset.h"

namespace
{

void Nothing(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}
void Other(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}
void FortyTwo(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(42);
}

// Every test starts with empty function, script and extension tables.
class Functions : public ::testing::Test
{
  protected:
    void TearDown() override { Nursery_Reset(); }
    EngineReset m_reset;
};
} // namespace

TEST_F(Functions, TheTableGrowsBy500AndKeepsDuplicateNames)
{
    EXPECT_EQ(g_BuiltinFunctions, nullptr);
    EXPECT_EQ(g_BuiltinFunctionCapacity, 0);
    static char names[1001][8];
    for (int32_t i = 0; i < 1001; ++i)
    {
        std::snprintf(names[i], sizeof(names[i]), "f%d", i);
        Code_Function_Add(names[i], Nothing, i % 3);
        int32_t expected = i < 500 ? 500 : (i < 1000 ? 1000 : 1500);
        if (i == 0 || i == 499 || i == 500 || i == 999 || i == 1000)
        {
            EXPECT_EQ(g_BuiltinFunctionCapacity, expected) << "after registration " << i + 1;
        }
    }
    EXPECT_EQ(Code_Function_Count(), 1001);

    // A second registration of a name adds an entry; lookups and Replace find the first.
    Code_Function_Add("f7", Other, 5);
    EXPECT_EQ(Code_Function_Count(), 1002);
    int32_t id = 0;
    EXPECT_TRUE(Code_Function_Find("f7", &id));
    EXPECT_EQ(id, 7);
    Code_Function_Replace("f7", FortyTwo);
    Code_Function_Replace("no such function", FortyTwo);
    const char* name = "untouched";
    BuiltinFunction implementation = nullptr;
    int32_t argc = 99;
    Code_Function_GetEntry(7, &name, &implementation, &argc);
    EXPECT_STREQ(name, "f7");
    EXPECT_EQ(implementation, FortyTwo);
    EXPECT_EQ(argc, 1); // argc stays
    Code_Function_GetEntry(1001, &name, &implementation, &argc);
    EXPECT_EQ(implementation, Other);
    EXPECT_EQ(argc, 5);
    EXPECT_EQ(name, g_BuiltinFunctions[1001].name); // the caller's pointer, not a copy
    for (int32_t outside : {-1, 1002})
    {
        name = "untouched";
        argc = 99;
        Code_Function_GetEntry(outside, &name, &implementation, &argc);
        EXPECT_STREQ(name, "untouched");
        EXPECT_EQ(argc, 99);
    }
    EXPECT_STREQ(Code_Function_GetName(&g_BuiltinFunctions[3]), "f3");
    EXPECT_STREQ(Code_Function_GetName(nullptr), "Unknown Function");

    Code_Function_Free();
    EXPECT_EQ(g_BuiltinFunctions, nullptr);
    EXPECT_EQ(Code_Function_Count(), 0);
    EXPECT_EQ(g_BuiltinFunctionCapacity, 0);
}

TEST_F(Functions, FindLooksInScriptsThenExtensionsThenBuiltins)
{
    for (const char* name : {"alpha", "beta", "gamma", "delta"})
        Code_Function_Add(name, Nothing, 0);
    ExtensionPackage package;
    package.files.resize(1);
    for (const auto& [name, id] : std::initializer_list<std::pair<const char*, int32_t>>{
             {"beta", 7},
             {"gamma", 3},
             {"delta", -1}, // a record without a slot: passed over
             {"epsilon", 4},
             {"epsilon", 9}}) // the first of a name decides
    {
        ExtensionFunction f;
        f.name = name;
        f.id = id;
        package.files[0].functions.push_back(f);
    }
    Extension_AddPackage(package);
    Script_Add(new CScript("zeta"));
    Script_Add(nullptr); // an empty slot
    Script_Add(new CScript("gamma"));
    Script_Add(new CScript("zeta")); // searched from the last slot down
    struct Case
    {
        const char* name;
        bool found;
        int32_t id;
    } cases[] = {
        {"alpha", true, 0},        {"beta", true, 500007}, {"gamma", true, 100002}, {"delta", true, 3},
        {"epsilon", true, 500004}, {"zeta", true, 100003}, {"Alpha", false, -1},    {"", false, -1},
        {nullptr, false, -1},      {"alph", false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        int32_t id = 12345;
        EXPECT_EQ(Code_Function_Find(c.name, &id), c.found);
        EXPECT_EQ(id, c.id);
    }
}

// Names are looked up through indexes made on the first look-up: every change of the tables after
// one is seen by the next.
TEST_F(Functions, LookUpsFollowTheTablesAsTheyChange)
{
    auto found = [](const char* name) {
        int32_t id = FUNCTION_ID_NONE;
        return Code_Function_Find(name, &id) ? id : FUNCTION_ID_NONE;
    };
    Code_Function_Add("first", Nothing, 0);
    EXPECT_EQ(found("first"), 0);
    EXPECT_EQ(found("second"), FUNCTION_ID_NONE);
    Code_Function_Add("second", Nothing, 0);
    Code_Function_Add("first", Other, 0); // a later entry of a name: the first still decides
    EXPECT_EQ(found("second"), 1);
    EXPECT_EQ(found("first"), 0);
    Code_Function_Free();
    EXPECT_EQ(found("first"), FUNCTION_ID_NONE);
    Code_Function_Add("third", Nothing, 0);
    Code_Function_Add("first", Nothing, 0);
    EXPECT_EQ(found("first"), 1);

    EXPECT_EQ(Script_Add(new CScript("walk")), 0);
    EXPECT_EQ(Script_Find("walk"), 0);
    EXPECT_EQ(Script_Find("run"), -1);
    EXPECT_EQ(Script_Add(new CScript("run")), 1);
    EXPECT_EQ(Script_Add(new CScript("walk")), 2); // a later slot of a name decides
    EXPECT_EQ(Script_Find("run"), 1);
    EXPECT_EQ(Script_Find("walk"), 2);
    EXPECT_EQ(found("first"), 1); // a script of another name changes nothing for a built-in
    Script_SetSlot(2, new CScript("jump"));
    EXPECT_EQ(Script_Find("walk"), 0);
    EXPECT_EQ(Script_Find("jump"), 2);
    Script_SetSlot(0, nullptr);
    EXPECT_EQ(Script_Find("walk"), -1);
    ASSERT_TRUE(Script_ResizeTable(2));
    EXPECT_EQ(Script_Find("jump"), -1);
    EXPECT_EQ(Script_Find("run"), 1);
    EXPECT_EQ(Script_Add(new CScript("first")), 2);
    EXPECT_EQ(found("first"), FUNCTION_ID_SCRIPT + 2); // scripts come before built-ins
}

namespace
{
struct Seen
{
    int32_t argc;
    const RValue* args;
    uint32_t kinds[20];
    std::string name;
    bool boolPastCount;
    std::string errorPastCount;
};
Seen g_seen;

void RecordCall(int32_t n, int32_t argc, RValue* args)
{
    g_seen.argc = argc;
    g_seen.args = args;
    for (int32_t k = 0; k < n; ++k)
        g_seen.kinds[k] = args[k].kind; // the registered count is always readable
    g_seen.name = Code_Function_GetName(g_pCurrentBuiltin);
}

void TakesThree(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    RecordCall(3, argc, args);
    // Past the registered count the getters read undefined instead of memory after the block.
    g_seen.boolPastCount = KQGetBool(args, 3);
    g_seen.errorPastCount = ErrorOf([&] { KQGetInt32(args, 5); });
    result->SetReal(argc > 0 ? KQGetInt32(args, 0) : -1);
}

void TakesTwenty(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    RecordCall(20, argc, args);
}

void Thrower(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    KQError("boom");
}

std::string g_insideAfterCatch;
void Outer(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue*)
{
    RValue result;
    std::string error = ErrorOf([&] { Code_Function_Call(3, &result, self, other, 0, nullptr); });
    g_insideAfterCatch = error + " / " + Code_Function_GetName(g_pCurrentBuiltin);
}

void NeedsInstance(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    Code_RequireInstanceContext(self);
}
} // namespace

TEST_F(Functions, CallsPadTheBlockToTheRegisteredCountAndNameTheCurrentBuiltin)
{
    Code_Function_Add("takes_three", TakesThree, 3);       // 0
    Code_Function_Add("takes_twenty", TakesTwenty, 20);    // 1
    Code_Function_Add("outer", Outer, 0);                  // 2
    Code_Function_Add("thrower", Thrower, 0);              // 3
    Code_Function_Add("needs_instance", NeedsInstance, 0); // 4

    // One argument of three: the built-in reads an undefined second and third (AddressSanitizer
    // would report a read past the one-value array otherwise).
    RValue one[1] = {RValue::MakeReal(7)};
    RValue result = Str("released first");
    Code_Function_Call(0, &result, nullptr, nullptr, 1, one);
    EXPECT_EQ(result.val, 7);
    EXPECT_EQ(g_seen.argc, 1);
    EXPECT_NE(g_seen.args, one);
    EXPECT_EQ(g_seen.kinds[0], VALUE_REAL);
    EXPECT_EQ(g_seen.kinds[1], VALUE_UNDEFINED);
    EXPECT_EQ(g_seen.kinds[2], VALUE_UNDEFINED);
    EXPECT_EQ(g_seen.name, "takes_three");
    EXPECT_FALSE(g_seen.boolPastCount);
    EXPECT_EQ(g_seen.errorPastCount,
              "takes_three argument 6 incorrect type (undefined) expecting a Number (KQGI32)");
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);

    // Enough arguments: the caller's block itself.
    RValue four[4] = {RValue::MakeReal(1), RValue::MakeReal(2), RValue::MakeReal(3), RValue::MakeReal(4)};
    Code_Function_Call(0, &result, nullptr, nullptr, 4, four);
    EXPECT_EQ(g_seen.args, four);
    EXPECT_TRUE(g_seen.boolPastCount); // argument 4 (real 4) is read as given
    EXPECT_EQ(g_seen.errorPastCount,
              "takes_three argument 6 incorrect type (undefined) expecting a Number (KQGI32)");

    // No arguments for twenty: a padded block beyond the stack buffer.
    Code_Function_Call(1, &result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(g_seen.argc, 0);
    for (int32_t k = 0; k < 20; ++k)
        EXPECT_EQ(g_seen.kinds[k], VALUE_UNDEFINED) << k;

    // A nested call that throws restores the outer built-in; the outer call restores null.
    Code_Function_Call(2, &result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(g_insideAfterCatch, "boom / outer");
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);
    EXPECT_EQ(g_BuiltinCallArguments.args, nullptr);

    // Instance context.
    RValue structValue, instanceValue;
    RValue_NewStruct(&structValue);
    RValue_NewStruct(&instanceValue)->m_objectKind = OBJECT_KIND_INSTANCE;
    EXPECT_EQ(ErrorOf([&] { Code_Function_Call(4, &result, structValue.pObj, nullptr, 0, nullptr); }),
              "needs_instance() must be called in an instance context");
    EXPECT_EQ(ErrorOf([&] { Code_Function_Call(4, &result, nullptr, nullptr, 0, nullptr); }),
              "needs_instance() must be called in an instance context");
    EXPECT_EQ(ErrorOf([&] { Code_Function_Call(4, &result, instanceValue.pObj, nullptr, 0, nullptr); }), "");
    EXPECT_EQ(ErrorOf([&] { Code_Function_Call(5, &result, nullptr, nullptr, 0, nullptr); }),
              "call of unknown built-in function 5");

    // The memory functions.
    void* p = KQAlloc(24);
    ASSERT_NE(p, nullptr);
    p = KQRealloc(p, 4000);
    ASSERT_NE(p, nullptr);
    KQFree(p);
}

namespace
{
// A pointer form that serves a first argument of 1 (answering 99) and hands the rest on.
int32_t g_formCalls = 0;
RValue* ServesOne(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, int32_t index, RValue** args)
{
    ++g_formCalls;
    if (argc >= 1 && args[0]->val == 1)
    {
        // As a form must: the result released first.
        result->Release();
        result->SetReal(99);
        return result;
    }
    return KQCallBuiltinCopied(self, other, result, argc, index, args);
}
} // namespace

// KQCallBuiltin hands a built-in with a pointer form the call as it is; what the form does not
// serve, and every call once the implementation is replaced or the table freed, reaches the
// implementation as before.
TEST_F(Functions, PointerFormsTakeTheirCallsUntilReplacedOrFreed)
{
    Code_Function_Add("forty_two", FortyTwo, 1); // 0
    Code_Function_Add("other", Other, 0);        // 1
    Code_Function_SetPointerForm("no such function", ServesOne);
    EXPECT_EQ(g_BuiltinPointerFormCount, 0);
    Code_Function_SetPointerForm("forty_two", ServesOne);
    Code_Function_Add("nothing", Nothing, 0); // 2: past the forms' table
    EXPECT_EQ(g_BuiltinPointerFormCount, 2);

    RValue one = RValue::MakeReal(1);
    RValue two = RValue::MakeReal(2);
    RValue* args[] = {&one};
    RValue* others[] = {&two};
    RValue result;
    g_formCalls = 0;
    struct Case
    {
        int32_t index;
        RValue** args;
        double answer;
        int32_t formCalls; // so far
    };
    const Case cases[] = {
        {0, args, 99, 1},   // served by the form
        {0, others, 42, 2}, // handed on to the implementation
        {2, args, -1, 2},   // no form: the implementation (which leaves the result undefined)
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        result = Str("released first");
        KQCallBuiltin(nullptr, nullptr, &result, 1, c.index, c.args);
        if (c.answer < 0)
            EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
        else
            EXPECT_EQ(result.val, c.answer);
        EXPECT_EQ(g_formCalls, c.formCalls);
        EXPECT_EQ(g_pCurrentBuiltin, nullptr);
    }

    // A replaced implementation gets every call; the form can be given again.
    Code_Function_Replace("forty_two", FortyTwo);
    KQCallBuiltin(nullptr, nullptr, &result, 1, 0, args);
    EXPECT_EQ(result.val, 42);
    EXPECT_EQ(g_formCalls, 2);
    Code_Function_SetPointerForm("forty_two", ServesOne);
    KQCallBuiltin(nullptr, nullptr, &result, 1, 0, args);
    EXPECT_EQ(result.val, 99);

    Code_Function_Free();
    EXPECT_EQ(g_BuiltinPointerForms, nullptr);
    EXPECT_EQ(g_BuiltinPointerFormCount, 0);
    Code_Function_Add("forty_two", FortyTwo, 1);
    KQCallBuiltin(nullptr, nullptr, &result, 1, 0, args);
    EXPECT_EQ(result.val, 42);
    EXPECT_EQ(g_formCalls, 3);
}

// An entry inside the forms' table without a form (never given one, or given one and then none) is
// called through the table like one with a form: the call reaches its implementation, the result
// released first.
TEST_F(Functions, EntriesWithoutAFormInsideTheFormsTableReachTheirImplementation)
{
    Code_Function_Add("forty_two", FortyTwo, 1); // 0: never given a form
    Code_Function_Add("served", FortyTwo, 1);    // 1: given a form, then none
    Code_Function_Add("with form", FortyTwo, 1); // 2
    Code_Function_SetPointerForm("with form", ServesOne);
    Code_Function_SetPointerForm("served", ServesOne);
    Code_Function_SetPointerForm("served", nullptr);
    ASSERT_EQ(g_BuiltinPointerFormCount, 3);

    RValue one = RValue::MakeReal(1);
    RValue* args[] = {&one};
    struct Case
    {
        int32_t index;
        double answer;
        int32_t formCalls; // so far
    };
    const Case cases[] = {{0, 42, 0}, {1, 42, 0}, {2, 99, 1}};
    g_formCalls = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        RValue result = Str("released first");
        KQCallBuiltin(nullptr, nullptr, &result, 1, c.index, args);
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.val, c.answer);
        EXPECT_EQ(g_formCalls, c.formCalls);
    }
}

namespace
{
struct ExtensionSeen
{
    int32_t index = -1;
    int32_t argc = -1;
    double first = 0;
};
ExtensionSeen g_extensionSeen;

// Serves every extension function but 9, recording the call and answering 7.
bool ServeExtension(QFLObject*, QFLObject*, int32_t index, int32_t argc, RValue* args, RValue* result)
{
    if (index == 9) return false;
    g_extensionSeen = {index, argc, argc > 0 ? RValue_ToReal(&args[0]) : 0};
    result->SetReal(7);
    return true;
}
} // namespace

// Compiled game code calls an extension function through its name record's id, 500000 + slot.
TEST_F(Functions, AnExtensionIdIsServedByTheExtensionCallerOrReportedAsMissing)
{
    VM_SetExtensionCaller(ServeExtension);
    RValue result;
    RValue arg = RValue::MakeReal(2.5);
    Code_Function_Call(500003, &result, nullptr, nullptr, 1, &arg);
    EXPECT_EQ(g_extensionSeen.index, 3);
    EXPECT_EQ(g_extensionSeen.argc, 1);
    EXPECT_EQ(g_extensionSeen.first, 2.5);
    EXPECT_EQ(RValue_ToReal(&result), 7);
    EXPECT_EQ(ErrorOf([&] { Code_Function_Call(500009, &result, nullptr, nullptr, 0, nullptr); }),
              "extension function 9 is not part of this build");
    EXPECT_TRUE((result.kind & KIND_MASK) == VALUE_UNDEFINED);
    VM_SetExtensionCaller(nullptr);
    EXPECT_EQ(ErrorOf([&] { Code_Function_Call(500003, &result, nullptr, nullptr, 1, &arg); }),
              "extension function 3 is not part of this build");
    VM_SetExtensionCaller(Extension_CallFunction);
}

TEST_F(Functions, GetMethodMakesTheSharedUnboundMethodOfAFunctionIndex)
{
    Code_Function_Add("zero", Nothing, 1);
    Code_Function_Add("answer", FortyTwo, 3);
    CScript* script = new CScript("scr");
    Script_Add(script);
    RValue methodValue;
    QFLObject* methodObject = RValue_NewMethodObject(&methodValue);
    RValue structValue;
    RValue_NewStruct(&structValue);

    // KQIsCallable: method objects, built-in indices and existing script ids.
    struct Callable
    {
        RValue value;
        bool callable;
    } callables[] = {
        {RValue::MakeReal(0), true},
        {RValue::MakeReal(1.9), true},
        {RValue::MakeReal(2), false},
        {RValue::MakeReal(-1), false},
        {RValue::MakeInt32(1), true},
        {RValue::MakeInt64(0), true},
        {gs_constTrue, true},
        {RValue::MakeRef(kRefScript, 1), true},
        {RValue::MakeRef(kRefDsMap, 1), false},
        {RValue::MakeReal(100000), true},
        {RValue::MakeReal(100001), false},
        {Str("0"), false},
        {RValue(), false},
        {methodValue, true},
        {structValue, false},
    };
    for (const Callable& c : callables)
    {
        SCOPED_TRACE(TextOf(c.value));
        EXPECT_EQ(KQIsCallable(&c.value), c.callable);
    }

    const BuiltinFunctionEntry caller{"array_sort", nullptr, 2};
    Code_Function_SetCurrent(&caller);
    // A function index: a native function object for that built-in, cached and a root.
    RValue args[2] = {RValue::MakeReal(5), RValue::MakeReal(1)};
    RValue* method = KQGetMethod(args, 1, nullptr, nullptr);
    ASSERT_NE(method, nullptr);
    ASSERT_EQ(method->kind, VALUE_OBJECT);
    QFLObject* native = method->pObj;
    ASSERT_EQ(native->m_objectKind, OBJECT_KIND_METHOD);
    EXPECT_EQ(static_cast<QFLMethod*>(native)->m_native, FortyTwo);
    EXPECT_STREQ(native->m_className, "Function");
    EXPECT_EQ(native->m_prototype, Method_GetPrototype());
    EXPECT_EQ(native->FindMember("length")->val, 3);
    EXPECT_TRUE(GC_IsRoot(native));
    EXPECT_EQ(KQGetMethod(args, 1, nullptr, nullptr)->pObj, native);
    RValue called;
    JS_CallMethod(nullptr, &called, method, 0, nullptr);
    EXPECT_EQ(called.val, 42);

    // A script reference: a method for the script record, cached the same way.
    args[1] = RValue::MakeRef(kRefScript, 100000);
    RValue* scriptMethod = KQGetMethod(args, 1, nullptr, nullptr);
    ASSERT_NE(scriptMethod, nullptr);
    ASSERT_EQ(scriptMethod->kind, VALUE_OBJECT);
    EXPECT_EQ(static_cast<QFLMethod*>(scriptMethod->pObj)->m_script, script);
    EXPECT_STREQ(scriptMethod->pObj->m_className, "method");
    EXPECT_EQ(KQGetMethod(args, 1, nullptr, nullptr)->pObj, scriptMethod->pObj);

    // A method object is handed out as the argument itself.
    args[1] = methodValue;
    EXPECT_EQ(KQGetMethod(args, 1, nullptr, nullptr), &args[1]);
    EXPECT_EQ(args[1].pObj, methodObject);

    // Anything else: the message (zero-based index) and null.
    args[1] = Str("answer");
    EXPECT_EQ(ErrorOf([&] { KQGetMethod(args, 1, nullptr, nullptr); }),
              "array_sort :: argument 1 is neither a method or a function");
    {
        ErrorQuietScope quiet;
        EXPECT_EQ(KQGetMethod(args, 1, nullptr, nullptr), nullptr);
    }
    Error_ClearMarked();

    // `method` itself: a bound method is new each time; the keyword -16 gives the unbound one; an
    // id that names nothing reports.
    RValue bindArgs[2] = {structValue, RValue::MakeReal(1)};
    RValue bound1, bound2;
    F_Method(&bound1, nullptr, nullptr, 2, bindArgs);
    F_Method(&bound2, nullptr, nullptr, 2, bindArgs);
    ASSERT_EQ(bound1.kind, VALUE_OBJECT);
    EXPECT_NE(bound1.pObj, bound2.pObj);
    EXPECT_NE(bound1.pObj, native);
    EXPECT_EQ(static_cast<QFLMethod*>(bound1.pObj)->m_boundSelf.pObj, structValue.pObj);
    RValue keyword[2] = {RValue::MakeReal(-16), RValue::MakeReal(1)};
    RValue unbound;
    F_Method(&unbound, nullptr, nullptr, 2, keyword);
    EXPECT_EQ(unbound.pObj, native);
    RValue nobody[2] = {RValue::MakeReal(3), RValue::MakeReal(1)};
    RValue none;
    EXPECT_EQ(ErrorOf([&] { F_Method(&none, nullptr, nullptr, 2, nobody); }),
              "Unable to find instance for id 3");
    EXPECT_EQ(none.kind, VALUE_UNDEFINED);
    Code_Function_SetCurrent(nullptr);
}
