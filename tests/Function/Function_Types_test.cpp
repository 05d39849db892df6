// The type tests, typeof and instanceof, the method built-ins (method, its cache, the index, the
// bound self, method_call) and the weak references.
#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "InstanceGame.h"
#include "ScriptTest.h"

#include <cmath>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Code.h"
#include "Code/Code_Function.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_Method.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Function/Function_Math.h"
#include "Object/JS_Object.h"
#include "Object/WeakRef.h"

namespace
{
// Reference tags: a VALUE_REF holds such a tag in the upper 32 bits of v64 and the index or
// instance id in the lower 32.
constexpr int32_t kRefScript = 0x01000005;
constexpr int32_t kRefInstance = 0x04000001;

// Global because a native callback is a plain function without user data. One entry is added for
// each call; SetUp and each MethodCall case empty it.
std::vector<std::string> g_arguments;

// Records its arguments as "a,b,c".
void RecordArguments(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    std::string text;
    for (int32_t i = 0; i < argc; ++i)
        text += (i > 0 ? "," : "") + TextOf(args[i]);
    // A call without arguments records "", so it can still be told from no call at all.
    g_arguments.push_back(text);
    result->SetReal(argc);
}

RValue* CompiledScript(QFLObject*, QFLObject*, RValue* result, int32_t argc, RValue**)
{
    // Adding 100 makes the result differ from a plain argument count: zero arguments give 100.
    result->SetReal(100 + argc);
    return result;
}

class Types : public instancegame::InstanceTest
{
  protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        // The function table and the method cache outlast a test, so both are emptied before
        // t_record is added; a cached method could otherwise stand for an index of an earlier
        // table.
        Code_Function_Free();
        MethodCache_Clear();
        InitMathFunctions();
        // The -1 sets no fixed argument count: MethodCall has this function called with none up to
        // three. It is the newest entry, so its index is the count less one.
        Code_Function_Add("t_record", RecordArguments, -1);
        m_record = R(Code_Function_Count() - 1);
        g_arguments.clear();
    }
    void TearDown() override
    {
        // The record of script 2 points at m_code, so the scripts go before the code object.
        // m_code stays null in tests that add no scripts, and deleting null does nothing.
        Script_Free();
        delete m_code;
        Code_Function_Free();
        MethodCache_Clear();
        Nursery_Reset();
        InstanceTest::TearDown();
    }
    // Five scripts (ids 100000 .. 100004); the last one compiled, the third with code index 4000 (past
    // the built-in functions).
    void AddScripts()
    {
        // Static because the script keeps a pointer to the entry after AddScripts has returned.
        static CompiledFunctionEntry entry{"qfl_Script_compiled", reinterpret_cast<CompiledFunctionPointer>(CompiledScript),
                                           nullptr};
        for (const char* name : {"qfl_Script_a", "qfl_Script_b", "qfl_Script_coded", "qfl_Script_d"})
            Script_Add(new CScript(name));
        // Overwrites m_code: before a second call the scripts must be freed and the old code
        // object deleted, as MethodValues does.
        m_code = new CCode(0, 0);
        m_code->m_index = 4000;
        // Record 2 is the script with id 100002, since ids start at 100000.
        Script_GetRecord(2)->m_code = m_code;
        CScript* compiled = new CScript("qfl_Script_compiled");
        compiled->m_compiled = &entry;
        Script_Add(compiled);
    }

    RValue m_record;
    CCode* m_code = nullptr;
};

TEST_F(Types, TypeTestsTypeofAndInstanceof)
{
    RValue literal;
    Struct_InitPlain(RValue_NewStruct(&literal));
    QFLObject* staticStruct = Method_CreateObject();
    // The class name is stored with its "qfl_Script_" prefix; instanceof reports what follows it,
    // here "Point".
    staticStruct->m_className = "qfl_Script_Point";
    RValue constructed;
    // No constructor is run: setting the prototype is all that makes this struct one of class
    // "Point".
    RValue_NewStruct(&constructed)->m_prototype = staticStruct;
    RValue method = Call("method", {RValue(), m_record});
    RValue weak = Call("weak_ref_create", {literal});
    Instance* instance = Make(100001, instancegame::kParent);
    RValue inst = ObjectValue(instance);
    RValue array = Arr({});

    struct Case
    {
        const char* label;
        RValue value;
        const char* typeName;
        const char* className; // null: undefined
        std::vector<const char*> trueTests;
    };
    const Case cases[] = {
        // 1 names the built-in at index 1: callable.
        {"real", R(1), "number", nullptr, {"is_real", "is_numeric", "is_callable"}},
        {"bool", gs_constTrue, "bool", nullptr, {"is_bool", "is_numeric", "is_callable"}},
        {"int32", RValue::MakeInt32(1), "int32", nullptr, {"is_int32", "is_numeric", "is_callable"}},
        {"int64", RValue::MakeInt64(1), "int64", nullptr, {"is_int64", "is_numeric", "is_callable"}},
        {"ref", RValue::MakeRef(kRefInstance, 5), "ref", nullptr, {"is_numeric", "is_handle"}},
        {"string", Str("12"), "string", nullptr, {"is_string"}},
        {"array", array, "array", nullptr, {"is_array", "is_nan"}},
        {"undefined", RValue(), "undefined", nullptr, {"is_undefined", "is_nan"}},
        {"ptr", RValue::MakePtr(nullptr), "ptr", nullptr, {"is_ptr"}},
        {"literal", literal, "struct", "struct", {"is_struct", "is_nan"}},
        {"constructed", constructed, "struct", "Point", {"is_struct", "is_nan"}},
        {"method", method, "method", "function", {"is_struct", "is_method", "is_callable", "is_nan"}},
        {"weak reference", weak, "struct", "weakref", {"is_struct", "is_nan"}},
        {"instance", inst, "struct", "instance", {"is_nan"}},
    };
    const char* tests[] = {"is_bool", "is_real",  "is_numeric",  "is_string", "is_array", "is_undefined",
                           "is_int32", "is_int64", "is_ptr",     "is_struct", "is_handle", "is_method",
                           "is_callable", "is_nan"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TextOf(Call("typeof", {c.value})), c.typeName);
        RValue className = Call("instanceof", {c.value});
        if (c.className == nullptr)
            EXPECT_EQ(className.kind, VALUE_UNDEFINED);
        else
            EXPECT_EQ(TextOf(className), c.className);
        for (const char* test : tests)
        {
            // Each value goes through all 14 tests, and one that is not named in its row must give
            // 0, so a test that accepts too much fails here too.
            bool expected = std::find_if(c.trueTests.begin(), c.trueTests.end(), [&](const char* t)
                                         { return std::string(t) == test; }) != c.trueTests.end();
            EXPECT_EQ(Call(test, {c.value}).val, expected ? 1.0 : 0.0) << test;
        }
    }
    EXPECT_EQ(ErrorOf([&] { Call("typeof", {qfl::Unset()}); }), "typeof : argument is unset");
    EXPECT_EQ(ErrorOf([&] { Call("instanceof", {R(1), R(2)}); }), "too many arguments to instanceof");

    // is_nan and is_infinity of numbers and texts.
    const struct
    {
        // Texts are parsed as numbers: "12.5" and the hexadecimal "0x1F" pass as numbers, while
        // "abc" does not and so is nan.
        RValue value;
        bool nan, infinite;
    } numbers[] = {
        {Str("abc"), true, false},   {Str("12.5"), false, false},       {Str("0x1F"), false, false},
        {R(std::nan("")), true, false}, {R(1), false, false},          {R(INFINITY), false, true},
    };
    for (const auto& n : numbers)
    {
        EXPECT_EQ(Call("is_nan", {n.value}).val, n.nan ? 1.0 : 0.0) << TextOf(n.value);
        EXPECT_EQ(Call("is_infinity", {n.value}).val, n.infinite ? 1.0 : 0.0) << TextOf(n.value);
    }
    // The conversion errors are suppressed, and the try mode and the error mark stay as they were.
    EXPECT_EQ(ErrorOf([&] { Call("is_infinity", {Str("abc")}); }), "");
    EXPECT_FALSE(Error_IsQuiet());
    EXPECT_FALSE(Error_IsMarked());

    // is_instanceof: the prototype chain by class name, instances by their object's name.
    AddScripts();
    // Renaming the static struct is enough, because the name is read at each call: constructed now
    // matches script 100000 ("qfl_Script_a") and not 100001 ("qfl_Script_b").
    staticStruct->m_className = "qfl_Script_a";
    EXPECT_EQ(Call("is_instanceof", {constructed, R(100000)}).val, 1);
    EXPECT_EQ(Call("is_instanceof", {constructed, R(100001)}).val, 0);
    EXPECT_EQ(Call("is_instanceof", {method, R(static_cast<double>(m_record.val))}).val, 0);
    Instance* child = Make(100002, instancegame::kChild);
    // The five scripts hold ids 100000 to 100004, so this one gets 100005.
    Script_Add(new CScript("o_child"));
    EXPECT_EQ(Call("is_instanceof", {ObjectValue(child), R(100005)}).val, 1);
}

TEST_F(Types, MethodValues)
{
    AddScripts();
    RValue s;
    Struct_InitPlain(RValue_NewStruct(&s));

    // Unbound methods of one index are one cached object; bound ones are new and bound.
    RValue u1 = Call("method", {RValue(), R(100001)});
    RValue u2 = Call("method", {RValue(), R(100001)});
    ASSERT_EQ(u1.kind, VALUE_OBJECT);
    EXPECT_EQ(u1.pObj, u2.pObj);
    EXPECT_EQ(MethodCache_Find(100001), u1.pObj);
    RValue b1 = Call("method", {s, R(100001)});
    RValue b2 = Call("method", {s, R(100001)});
    EXPECT_NE(b1.pObj, b2.pObj);
    EXPECT_NE(b1.pObj, u1.pObj);
    EXPECT_EQ(Call("method_get_self", {b1}).pObj, s.pObj);
    EXPECT_EQ(Call("method_get_self", {u1}).kind, VALUE_UNDEFINED);

    EXPECT_EQ(ErrorOf([&] { Call("method", {R(12345678), R(100001)}); }), "Unable to find instance for id 12345678");
    // The self -16 gives an unbound method, so the cached object of index 100001 comes back
    // instead of a new one.
    RValue free = Call("method", {R(-16), R(100001)});
    EXPECT_EQ(free.pObj, u1.pObj);

    // A code index below 100000 names the script whose code object has it.
    RValue coded = Call("method", {RValue(), R(4000)});
    ASSERT_EQ(coded.kind, VALUE_OBJECT);
    EXPECT_EQ(static_cast<QFLMethod*>(coded.pObj)->m_script, Script_GetRecord(2));
    // No code object has index 4001, so there is no script to make a method for and the result is
    // undefined.
    EXPECT_EQ(Call("method", {RValue(), R(4001)}).kind, VALUE_UNDEFINED);
    // is_instanceof names a code index's script the same way.
    QFLObject* codedStatic = Method_CreateObject();
    codedStatic->m_className = "qfl_Script_coded";
    RValue made;
    RValue_NewStruct(&made)->m_prototype = codedStatic;
    EXPECT_EQ(Call("is_instanceof", {made, R(4000)}).val, 1);
    EXPECT_EQ(Call("is_instanceof", {made, R(4001)}).val, 0);

    // The index behind a method: a script reference.
    RValue compiled = Call("method", {RValue(), R(100004)});
    RValue index = Call("method_get_index", {compiled});
    EXPECT_EQ(index.kind, VALUE_REF);
    // The tag 0x01000005 above 100004 (0x186A4) gives 0x01000005000186A4. The cast to 64 bits
    // comes first because shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ(index.v64, static_cast<int64_t>((static_cast<uint64_t>(kRefScript) << 32) | 100004u));
    // A method made from a built-in function gives back that function's own index in v32.
    EXPECT_EQ(Call("method_get_index", {Call("method", {RValue(), m_record})}).v32, static_cast<int32_t>(m_record.val));
    EXPECT_EQ(Call("method_get_index", {R(3)}).kind, VALUE_UNDEFINED);
    // A method for a compiled script calls its entry through every caller.
    RValue called;
    // No arguments are passed, so CompiledScript's 100 + argc gives 100.
    JS_CallMethodValue(nullptr, nullptr, &called, &compiled, 0, nullptr);
    EXPECT_EQ(called.val, 100);

    // Bound to an instance: the bound self is an instance reference.
    Instance* instance = Make(100123, instancegame::kParent);
    RValue onInstance = Call("method", {ObjectValue(instance), R(100001)});
    RValue self = Call("method_get_self", {onInstance});
    EXPECT_EQ(self.kind, VALUE_REF);
    // 100123 is 0x1871B, so the expected value is 0x040000010001871B: the instance's id under the
    // instance tag, not a pointer to it.
    EXPECT_EQ(self.v64, static_cast<int64_t>((static_cast<uint64_t>(kRefInstance) << 32) | 100123u));

    // The scripts freed and a new table made (the next game of the same process): the unbound
    // method of an index is made anew for the new table's script, not the one cached for the old.
    Script_Free();
    delete m_code;
    AddScripts();
    RValue again = Call("method", {RValue(), R(100001)});
    ASSERT_EQ(again.kind, VALUE_OBJECT);
    EXPECT_NE(again.pObj, u1.pObj);
    // Id 100001 is record 1. The method has to point at the new table's script, because the old
    // one was deleted with its table.
    EXPECT_EQ(static_cast<QFLMethod*>(again.pObj)->m_script, Script_GetRecord(1));
}

TEST_F(Types, MethodCall)
{
    RValue a = Arr({R(1), R(2), R(3)});
    // A negative start counts from the end: -1 is index 2. The sign of the count gives the
    // direction: from index 2, -2 takes 2 and 1, "3,2", and -5 stops at the front with "3,2,1". A
    // start before the front is not moved up to it: -4 is index -1, and a count of 3 covers -1, 0
    // and 1, which leaves "1,2"; -10 with 2 covers -7 and -6, which leaves nothing.
    struct Case
    {
        std::vector<RValue> rest;
        // The rows with a start past the end treat it as 3, one after the last index: 5 with -2
        // covers 3 and 2 and gives "3", while 3 with -1 covers only 3 and gives "". A count of 10
        // from 0 ends at the last item.
        const char* arguments;
    } cases[] = {
        {{}, ""},
        {{a}, "1,2,3"},
        {{a, R(1)}, "2,3"},
        {{a, R(-1), R(-2)}, "3,2"},
        {{a, R(2), R(-5)}, "3,2,1"},
        {{a, R(-10), R(2)}, ""},
        {{a, R(-4), R(3)}, "1,2"},
        {{a, R(3), R(-1)}, ""},
        {{a, R(5), R(-2)}, "3"},
        {{a, R(0), R(10)}, "1,2,3"},
    };
    for (const Case& c : cases)
    {
        g_arguments.clear();
        // The callee is passed as a plain function index, not as a method value.
        std::vector<RValue> args{m_record};
        args.insert(args.end(), c.rest.begin(), c.rest.end());
        Call("method_call", args);
        ASSERT_EQ(g_arguments.size(), 1u);
        EXPECT_EQ(g_arguments[0], c.arguments) << c.rest.size();
    }
    EXPECT_EQ(ErrorOf([&] { Call("method_call", {}); }), "method_call : wrong number of arguments");
    EXPECT_EQ(ErrorOf([&] { Call("method_call", {m_record, R(1)}); }), "method_call : argument 1 must be an array");
}

TEST_F(Types, AWeakReferenceSeesItsTargetCollected)
{
    RValue s;
    Struct_InitPlain(RValue_NewStruct(&s));
    RValue w1 = Call("weak_ref_create", {s});
    EXPECT_EQ(Call("weak_ref_alive", {w1}).val, 1);
    // The weak reference is kept as a root; nothing else holds the struct.
    QFLObject* weak = w1.pObj;
    GC_AddRoot(weak);
    s.Clear();
    w1.Clear();
    GC_CollectFull();
    RValue held = ObjectValue(weak);
    EXPECT_EQ(Call("weak_ref_alive", {held}).val, 0);
    // The root goes only after the last use of the object.
    GC_RemoveRoot(weak);
}

TEST_F(Types, WeakReferences)
{
    RValue s;
    Struct_InitPlain(RValue_NewStruct(&s));
    RValue w1 = Call("weak_ref_create", {s});
    RValue w2 = Call("weak_ref_create", {s});
    // Weak references are not cached as unbound methods are: two for one struct are separate
    // objects.
    EXPECT_NE(w1.pObj, w2.pObj);
    EXPECT_EQ(Call("weak_ref_alive", {w1}).val, 1);
    EXPECT_EQ(Call("weak_ref_alive", {R(3)}).kind, VALUE_UNDEFINED);
    // One item that is no weak reference makes the answer undefined, although w1 in front of it is
    // alive.
    EXPECT_EQ(Call("weak_ref_any_alive", {Arr({w1, R(5)})}).kind, VALUE_UNDEFINED);
    // The second argument is the index to start at, so this call begins with w2. In the one-item
    // array below, index 1 is past the end and the answer is undefined.
    EXPECT_EQ(Call("weak_ref_any_alive", {Arr({w1, w2}), R(1)}).val, 1);
    EXPECT_EQ(Call("weak_ref_any_alive", {Arr({w1}), R(1)}).kind, VALUE_UNDEFINED);

    Instance* instance = Make(100077, instancegame::kParent);
    // A number is looked up as an instance id, and the target is the instance itself. The 123456
    // in the table below names no instance and is refused.
    RValue onInstance = Call("weak_ref_create", {R(100077)});
    EXPECT_EQ(static_cast<WeakRef*>(onInstance.pObj)->m_target, instance);

    const struct
    {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } errors[] = {
        {"weak_ref_create", {}, "incorrect number of arguments to weak_ref_create"},
        {"weak_ref_create", {R(123456)}, "invalid argument passed to weak_ref_create"},
        {"weak_ref_alive", {w1, w2}, "incorrect number of arguments to weak_ref_alive"},
        {"weak_ref_any_alive", {}, "incorrect number of arguments to weak_ref_any_alive"},
        {"weak_ref_any_alive", {w1}, "first argument to weak_ref_any_alive is not an array"},
        {"weak_ref_any_alive", {Arr({})}, "array passed to weak_ref_any_alive is invalid"},
    };
    for (const auto& e : errors)
        EXPECT_EQ(ErrorOf([&] { Call(e.name, e.args); }), e.message) << e.name;

}
} // namespace
