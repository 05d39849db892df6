/*
 * Exercises the built-ins that stand behind language syntax, such as struct and array literals,
 * new, typeof, instanceof, self and other, by calling them through the function table. The fixture
 * registers them and puts an empty struct in place of the global object, so a test can add members
 * there without leaving them behind. Constructors are method objects whose hooks the tests set by
 * hand; the recording ones write what they were given to g_seen, which is read right after the
 * call. Failures are mostly checked as tables of arguments and the exact error text.
 */
#include <gtest/gtest.h>

#include "BuiltinCall.h"

#include "ScriptTest.h"

#include <iterator>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Function/Function_Internal.h"
#include "Function/Function_Math.h"
#include "Instance/Instance_IdMap.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "ObjectCleanup.h"
#include "host/Log.h"
#include "EngineReset.h"

namespace
{
// Setting the kind is enough, as the tests read nothing else from a null value.
RValue Null()
{
    RValue v;
    v.kind = VALUE_NULL;
    return v;
}

// The local value ends here while callers go on using the object, so this relies on a value not
// freeing its object when it is destroyed.
QFLObject* NewStruct()
{
    RValue v;
    QFLObject* object = RValue_NewStruct(&v);
    Struct_InitPlain(object);
    return object;
}

// The method comes back without hooks. A test sets the ones it needs, and a method left as it is
// serves as the hookless case. The caller's value is filled too, ready to be passed as an
// argument.
QFLMethod* NewMethod(RValue* value)
{
    return static_cast<QFLMethod*>(RValue_NewMethodObject(value));
}

// What the test constructors saw.
struct Construction
{
    QFLObject* self = nullptr;
    QFLObject* other = nullptr;
    // Starts at -1 so that "not called" differs from a call without arguments, which stores 0.
    int32_t argc = -1;
    int32_t firstRefCount = 0; // the first argument's string references during the call
    // Kept for comparing addresses; after a native call the copy it pointed to has been released,
    // so it must not be read through.
    const RValue* firstArgument = nullptr;
};
// Global because the constructors are plain function pointers with no way to reach the fixture.
// Each recording call replaces the whole record, so it describes the latest one.
Construction g_seen;

// A native constructor: self.x := its first argument.
void NativeConstructor(RValue*, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    g_seen = Construction{self, other, argc, 0, argc > 0 ? &args[0] : nullptr};
    // Sampled before SetMemberValue below, which gives the member a reference of its own and would
    // raise the count.
    if (argc > 0 && args[0].kind == VALUE_STRING) g_seen.firstRefCount = args[0].pString->refCount;
    if (argc > 0) self->SetMemberValue("x", &args[0], 7);
}

// A compiled constructor: self.x := its first argument.
RValue* CompiledConstructor(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    // Here args is an array of pointers, where the native form gets an array of values, so the
    // stored address is that of the caller's own argument.
    g_seen = Construction{self, other, argc, 0, argc > 0 ? args[0] : nullptr};
    if (argc > 0) self->SetMemberValue("x", args[0], 7);
    return result;
}

// A compiled constructor of the game's form: its prologue consumes the pending `new`.
RValue* CompiledGameConstructor(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue**)
{
    Code_ConstructorPrologue(self, nullptr);
    const RValue made = RValue::MakeReal(1);
    self->SetMemberValue("made", &made, 7);
    return result;
}

// A construct hook receives nothing but the place for its result, so arguments given to @@new@@
// can't reach it.
void MakeThing(RValue* out)
{
    QFLObject* thing = RValue_NewStruct(out);
    thing->m_className = "Thing";
}

// Has-instance answers: real 1 is an instance, real 0 is not, anything else is not an object.
int32_t HasInstance(QFLObject*, const RValue* value)
{
    if (value->kind != VALUE_REAL) return 2;
    return value->val == 1.0 ? 1 : 0;
}

// EngineReset is a member, so it is built before SetUp and destroyed after TearDown, around
// everything a test does.
class Internal : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        JS_RegisterInternalFunctions();
        // The old global has to be saved before the next line replaces it, since TearDown puts it
        // back.
        m_savedGlobal = g_pGlobal;
        JS_SetGlobal(NewStruct());
        g_seen = Construction{};
    }
    void TearDown() override
    {
        // The old global returns before the nursery is reset, so g_pGlobal doesn't point at this
        // test's struct while that happens.
        JS_SetGlobal(m_savedGlobal);
        Nursery_Reset();
    }
    EngineReset m_reset;
    QFLObject* m_savedGlobal = nullptr;
};
} // namespace

TEST_F(Internal, TheEntriesAreRegisteredInOrder)
{
    // The order matters because an entry's position is its index in g_BuiltinFunctions. An argc of
    // 0 also stands for entries that take a varying number: @@NewQFLArray@@ is called with three
    // values further down.
    struct Entry
    {
        const char* name;
        int32_t argc;
    } entries[] = {
        {"@@NewQFLObject@@", 0},
        {"@@NewQFLArray@@", 0},
        {"@@This@@", 0},
        {"@@Global@@", 0},
        {"@@try_hook@@", 2},
        {"@@try_unhook@@", 0},
        {"@@throw@@", 1},
        {"@@finish_catch@@", 0},
        {"@@finish_finally@@", 0},
        {"$PRINT", 1},
        {"$FAIL", 1},
        {"$ERROR", 1},
        {"ERROR", 1},
        {"testFailed", 1},
        {"@@typeof@@", 1},
        {"@@new@@", 1},
        {"@@delete@@", 1},
        {"exception_unhandled_handler", 1},
        {"@@instanceof@@", 2},
        {"@@Null@@", 0},
        {"@@NullObject@@", 0},
        {"@@Other@@", 0},
        {"@@GetInstance@@", 1},
        {"@@GlobalScope@@", 0},
        {"@@NewObject@@", 0},
        {"@@NewProperty@@", 0},
        {"@@CopyStatic@@", 1},
        {"@@SetStatic@@", 1},
    };
    // Has to stop the test on a mismatch, because the loop runs to the table's count and would
    // otherwise read past the end of entries.
    ASSERT_EQ(Code_Function_Count(), static_cast<int32_t>(std::size(entries)));
    for (int32_t i = 0; i < Code_Function_Count(); ++i)
    {
        EXPECT_STREQ(g_BuiltinFunctions[i].name, entries[i].name);
        EXPECT_EQ(g_BuiltinFunctions[i].argc, entries[i].argc) << entries[i].name;
        EXPECT_NE(g_BuiltinFunctions[i].implementation, nullptr) << entries[i].name;
    }

    // The exception layer's entries are its own built-ins; the try hooks and the static-struct
    // entries do nothing outside the byte-code machine.
    EXPECT_EQ(ErrorOfCall("exception_unhandled_handler", {Str("f")}), "argument needs to be callable");
    // With no handler in place the thrown value becomes part of the error text, here the number 5
    // as "5".
    EXPECT_EQ(ErrorOfCall("@@throw@@", {RValue::MakeReal(5)}), "Unable to find a handler for exception 5\n");
    EXPECT_EQ(ErrorOfCall("@@finish_catch@@", {}), "");
    EXPECT_EQ(ErrorOfCall("@@finish_finally@@", {}), "");
    EXPECT_EQ(ErrorOfCall("@@try_hook@@", {RValue::MakeReal(8), RValue::MakeReal(-1)}), "");
    EXPECT_EQ(ErrorOfCall("@@try_unhook@@", {}), "");
    for (const char* name : {"@@CopyStatic@@", "@@SetStatic@@"})
        EXPECT_EQ(ErrorOfCall(name, {RValue::MakeReal(100000)}), "") << name;
}

TEST_F(Internal, StructLiteralsTakeNameValuePairs)
{
    RValue text = Str("two");
    // The third name is the number 7, which becomes the member "7"; its value true reads as "1" in
    // the table below.
    RValue made = Call("@@NewObject@@",
                       {Str("a"), RValue::MakeReal(1), Str("b"), text, RValue::MakeReal(7), gs_constTrue});
    ASSERT_EQ(made.kind, VALUE_OBJECT);
    QFLObject* object = made.pObj;
    EXPECT_EQ(object->m_prototype, g_pObjectPrototype);
    EXPECT_STREQ(object->m_className, "Object");
    EXPECT_TRUE(object->IsExtensible());
    struct Member
    {
        const char* name;
        const char* text;
    } members[] = {{"a", "1"}, {"b", "two"}, {"7", "1"}};
    // Looks members up by text, so the number used as a name has to be stored in its text form to
    // be found.
    for (const Member& m : members)
    {
        RValue* cell = object->FindMember(m.name);
        ASSERT_NE(cell, nullptr) << m.name;
        EXPECT_EQ(TextOf(*cell), m.text) << m.name;
        EXPECT_EQ(cell->flags, 7u) << m.name;
    }
    // The member shares the caller's string instead of copying it. The count of 2 is the local
    // value plus the member, so the references taken for the call have been given back.
    EXPECT_EQ(object->FindMember("b")->pString, text.pString);
    EXPECT_EQ(text.pString->refCount, 2);

    // An odd count: the last name gets undefined, nothing past the arguments is read.
    RValue odd = Call("@@NewObject@@", {Str("a"), RValue::MakeReal(1), Str("c")});
    RValue* c = odd.pObj->FindMember("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, VALUE_UNDEFINED);
    EXPECT_EQ(c->flags, 7u);
    // The smallest odd count: one name and no value at all still makes the member.
    RValue single = Call("@@NewObject@@", {Str("only")});
    ASSERT_NE(single.pObj->FindMember("only"), nullptr);
    EXPECT_EQ(single.pObj->FindMember("only")->kind, VALUE_UNDEFINED);

    RValue empty = Call("@@NewObject@@", {});
    ASSERT_EQ(empty.kind, VALUE_OBJECT);
    // No members (a struct taken from the free pool may keep its emptied hash).
    EXPECT_TRUE(empty.pObj->m_members == nullptr || empty.pObj->m_members->count == 0);
}

TEST_F(Internal, ArrayLiteralsHoldTheirArgumentsInOrder)
{
    // A made-up address that serves as a marker; the test compares it and doesn't read through it.
    void* owner = reinterpret_cast<void*>(0x1234);
    Array_SetOwner(owner);
    RValue text = Str("x");
    QFLObject* object = NewStruct();
    RValue array = Call("@@NewQFLArray@@", {RValue::MakeReal(1), text, ObjectValue(object)});
    // Building the literal must leave the current array owner as it was, since the code around the
    // literal may still be writing under it.
    EXPECT_EQ(g_pArrayOwner, owner);
    // Cleared at once, so the marker doesn't stay behind as the owner for later array work.
    Array_SetOwner(nullptr);
    ASSERT_EQ(array.kind, VALUE_ARRAY);
    ASSERT_EQ(array.pArray->length, 3);
    EXPECT_EQ(array.pArray->items[0].val, 1.0);
    // Strings and objects are stored by reference: the array holds the same pointers as the
    // arguments.
    EXPECT_EQ(array.pArray->items[1].pString, text.pString);
    EXPECT_EQ(array.pArray->items[2].pObj, object);
    // The result's own reference is counted when arrays are copied on write; without that mode the
    // count stays 0.
    EXPECT_EQ(array.pArray->refCount, g_ArrayCopyOnWrite ? 1 : 0);

    RValue none = Call("@@NewQFLArray@@", {});
    ASSERT_EQ(none.kind, VALUE_ARRAY);
    EXPECT_EQ(none.pArray->length, 0);
}

TEST_F(Internal, NewRunsAConstructorOnANewStruct)
{
    QFLObject* caller = NewStruct();
    QFLObject* prototype = NewStruct();
    // The method keeps a pointer to this local script, which therefore has to live until the last
    // call below that uses the constructor.
    CScript script("qfl_Script_Point");
    RValue constructorValue;
    QFLMethod* constructor = NewMethod(&constructorValue);
    constructor->m_native = NativeConstructor;
    // The flag is what new checks; with a hook but no flag the call fails with "target function
    // for 'new' must be a constructor".
    constructor->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    constructor->m_constructPrototype = prototype;
    constructor->m_script = &script;

    RValue text = Str("five");
    // The first value is the constructor and the rest go to it, so three values here arrive as
    // argc 2.
    RValue args[3] = {constructorValue, text, RValue::MakeReal(6)};
    // Taken after args was filled, so it includes the reference held there, and the later checks
    // count just what the call adds.
    const int32_t references = text.pString->refCount;
    int32_t id = -1;
    // Looked up and called by index instead of through Call, so that the test owns the argument
    // array and can compare addresses with it further down.
    ASSERT_TRUE(Code_Function_Find("@@NewQFLObject@@", &id));
    RValue made;
    Code_Function_Call(id, &made, caller, nullptr, 3, args);
    ASSERT_EQ(made.kind, VALUE_OBJECT);
    EXPECT_EQ(g_seen.self, made.pObj);
    EXPECT_EQ(g_seen.other, caller);
    EXPECT_EQ(g_seen.argc, 2);
    // The native constructor runs on copies with references of their own, released afterwards.
    EXPECT_EQ(g_seen.firstRefCount, references + 1);
    EXPECT_EQ(text.pString->refCount, references + 1); // and the member "x" keeps one
    EXPECT_EQ(TextOf(*made.pObj->FindMember("x")), "five");
    // The new struct takes its prototype from m_constructPrototype, and the script's name is
    // written both to the struct and to that prototype.
    EXPECT_EQ(made.pObj->m_prototype, prototype);
    EXPECT_STREQ(made.pObj->m_className, "qfl_Script_Point");
    EXPECT_STREQ(prototype->m_className, "qfl_Script_Point");

    // A bound constructor runs with its bound object as other.
    QFLObject* bound = NewStruct();
    constructor->m_boundSelf = ObjectValue(bound);
    Call("@@NewQFLObject@@", {constructorValue}, caller);
    // The caller was passed as self here as well, so the bound object replaces it as other.
    EXPECT_EQ(g_seen.other, bound);
    EXPECT_EQ(g_seen.argc, 0);

    // A compiled constructor gets pointers to the argument values themselves.
    RValue compiledValue;
    QFLMethod* compiled = NewMethod(&compiledValue);
    compiled->m_compiled = CompiledConstructor;
    compiled->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    RValue compiledArgs[2] = {compiledValue, RValue::MakeReal(8)};
    RValue result;
    Code_Function_Call(id, &result, caller, nullptr, 2, compiledArgs);
    // The address is the one in the array above: no copy is made for a compiled constructor,
    // unlike for the native one.
    EXPECT_EQ(g_seen.firstArgument, &compiledArgs[1]);
    EXPECT_EQ(g_seen.other, caller);
    EXPECT_EQ(TextOf(*result.pObj->FindMember("x")), "8");
    // This method was given no m_constructPrototype, so the struct ends up without a prototype.
    EXPECT_EQ(result.pObj->m_prototype, nullptr);
    EXPECT_EQ(g_PendingNewCount, 0) << "the pending new it did not consume is dropped";

    // A compiled constructor with the prologue is called through new: no "called directly" error.
    RValue gameValue;
    QFLMethod* game = NewMethod(&gameValue);
    game->m_compiled = CompiledGameConstructor;
    game->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    RValue gameArgs[1] = {gameValue};
    // The prologue raises an error when no new is pending, so an empty text shows that the pending
    // mark was set before the constructor ran.
    EXPECT_EQ(ErrorOf([&] { Code_Function_Call(id, &result, caller, nullptr, 1, gameArgs); }), "");
    EXPECT_EQ(TextOf(*result.pObj->FindMember("made")), "1");
    EXPECT_EQ(g_PendingNewCount, 0);
}

TEST_F(Internal, NewOfAScriptIdFindsTheConstructorInTheGlobalObject)
{
    CScript* point = new CScript("qfl_Script_Point");
    CScript* other = new CScript("qfl_Script_Other");
    other->m_flags = static_cast<int32_t>(0x80000000u); // a constructor script
    // Script ids start at 100000 in the order of adding: this one becomes 100000 and the next
    // 100001, as the calls below expect. That depends on the script table being empty when the
    // test starts.
    Script_Add(point);
    Script_Add(other);

    // The global member named after the script (without "qfl_Script_") is the constructor.
    RValue constructorValue;
    QFLMethod* constructor = NewMethod(&constructorValue);
    constructor->m_native = NativeConstructor;
    constructor->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    g_pGlobal->SetMemberValue("Point", &constructorValue, 0);
    // The id is a real here and a 32-bit integer further down; both kinds are accepted.
    RValue made = Call("@@NewQFLObject@@", {RValue::MakeReal(100000), RValue::MakeReal(3)});
    EXPECT_EQ(g_seen.self, made.pObj);
    EXPECT_EQ(TextOf(*made.pObj->FindMember("x")), "3");

    // Missing: `method` makes it, and the global object keeps it (attributes 0).
    RValue second = Call("@@NewQFLObject@@", {RValue::MakeInt32(100001)});
    RValue* kept = g_pGlobal->FindMember("Other");
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->kind, VALUE_OBJECT);
    EXPECT_EQ(kept->flags, 0u);
    EXPECT_EQ(static_cast<QFLMethod*>(kept->pObj)->m_script, other);
    EXPECT_STREQ(second.pObj->m_className, "qfl_Script_Other");
    // The second call must find this same method again. Making another one per call would give the
    // constructor a new identity each time.
    QFLObject* first = kept->pObj;
    Call("@@NewQFLObject@@", {RValue::MakeInt32(100001)});
    EXPECT_EQ(g_pGlobal->FindMember("Other")->pObj, first);

    QFLObject* plain = NewStruct();
    RValue notConstructorValue;
    // Has a native hook but lacks the constructor flag, so it reaches the last check and fails
    // there.
    NewMethod(&notConstructorValue)->m_native = NativeConstructor;
    // 3 is below the script ids and 100002 is one past the last script added. An unset value has
    // its own message, and a string fails earlier, in the conversion to a number.
    struct Case
    {
        std::vector<RValue> args;
        const char* error;
    } cases[] = {
        {{}, "Trying to construct something that isn't a function"},
        {{RValue::MakeReal(3)}, "Trying to construct something that isn't a function"},
        {{RValue::MakeReal(100002)}, "Trying to construct something that isn't a function"},
        {{ObjectValue(plain)}, "Trying to construct something that isn't a function"},
        {{ObjectValue(nullptr)}, "Trying to construct something that isn't a function"},
        {{RValue::MakeUnset()}, "Trying to find a constructor which does not exist"},
        {{notConstructorValue}, "target function for 'new' must be a constructor"},
        {{Str("abc")}, "@@NewQFLObject@@ argument 1 incorrect type (string) expecting a Number (KQGI32)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOfCall("@@NewQFLObject@@", c.args), c.error);
}

TEST_F(Internal, NewOfANativeFunctionUsesItsConstructHook)
{
    RValue functionValue;
    // The construct hook alone is enough for @@new@@; the constructor flag isn't set here,
    // although @@NewQFLObject@@ requires it.
    NewMethod(&functionValue)->m_construct = MakeThing;
    RValue made = Call("@@new@@", {functionValue, RValue::MakeReal(1)});
    ASSERT_EQ(made.kind, VALUE_OBJECT);
    EXPECT_STREQ(made.pObj->m_className, "Thing");

    RValue hooklessValue;
    NewMethod(&hooklessValue);
    // The rows follow the value one step further each time: missing, not an object, an object but
    // not a function, and a function without the hook. A null object pointer counts as a
    // non-function and isn't followed.
    struct Case
    {
        std::vector<RValue> args;
        const char* error;
    } cases[] = {
        {{}, "Trying to find a constructor which does not exist"},
        {{RValue::MakeUnset()}, "Trying to find a constructor which does not exist"},
        {{RValue::MakeReal(1)}, "Trying to construct something which isn't an object"},
        {{ObjectValue(NewStruct())}, "Trying to construct something that isn't a function"},
        {{ObjectValue(nullptr)}, "Trying to construct something that isn't a function"},
        {{hooklessValue}, "Trying to construct something that does not have a constructor"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOfCall("@@new@@", c.args), c.error);
}

TEST_F(Internal, TypeofAndInstanceof)
{
    RValue method;
    NewMethod(&method);
    RValue array;
    RValue_SetArray(&array, Array_Create());
    // Numbers of whatever width, and references too, are "number", while a boolean is told apart.
    // Null and a null object pointer are both "object". Arrays and raw pointers have no name of
    // their own and give "[[unknown]]".
    struct Type
    {
        RValue value;
        const char* name;
    } types[] = {
        {RValue::MakeReal(1), "number"},
        {RValue::MakeInt32(1), "number"},
        {RValue::MakeInt64(1), "number"},
        {RValue::MakeRef(0x1000005, 1), "number"},
        {Str("s"), "string"},
        {RValue(), "undefined"},
        {RValue::MakeUnset(), "undefined"},
        {ObjectValue(NewStruct()), "object"},
        {method, "function"},
        {ObjectValue(nullptr), "object"},
        {Null(), "object"},
        {gs_constFalse, "boolean"},
        {array, "[[unknown]]"},
        {RValue::MakePtr(&array), "[[unknown]]"},
    };
    for (const Type& t : types)
        EXPECT_EQ(TextOf(Call("@@typeof@@", {t.value})), t.name) << t.name;

    RValue constructor;
    NewMethod(&constructor)->m_hasInstance = HasInstance;
    RValue hookless;
    NewMethod(&hookless);
    // The constructor, the right-hand side in a script, is the first argument. With both sides
    // unset the message is about the left one, so that side is checked first. A null object as
    // constructor answers 0 instead of raising an error, and the hook's answer 2 becomes the "not
    // an object" error.
    struct Case
    {
        RValue constructor;
        RValue value;
        const char* result; // the text of the result, or the error
    } cases[] = {
        {constructor, RValue::MakeReal(1), "1"},
        {constructor, RValue::MakeReal(0), "0"},
        {ObjectValue(nullptr), RValue::MakeReal(1), "0"},
        {constructor, Str("x"), "Left-hand side of instanceof is not an object"},
        {constructor, RValue::MakeUnset(), "lhs of instanceof does not exist"},
        {RValue::MakeUnset(), RValue::MakeUnset(), "lhs of instanceof does not exist"},
        {RValue::MakeUnset(), RValue::MakeReal(1), "rhs of instanceof does not exist"},
        {RValue::MakeReal(2), RValue::MakeReal(1),
         "Trying to look for instances of something which isn't an object"},
        {ObjectValue(NewStruct()), RValue::MakeReal(1),
         "Trying to find instances of something which isn't a function (2)"},
        {hookless, RValue::MakeReal(1), "Trying to find instances of something which isn't a function (1)"},
    };
    for (const Case& c : cases)
    {
        // Stays empty when the call fails, and the comparison below then uses the error, so one
        // column can hold both results and messages.
        std::string text;
        std::string error = ErrorOf(
            [&]
            {
                RValue r = Call("@@instanceof@@", {c.constructor, c.value});
                // The answer must be a real boolean, which its text "1" or "0" wouldn't show.
                EXPECT_EQ(r.kind, VALUE_BOOL);
                text = TextOf(r);
            });
        EXPECT_EQ(error.empty() ? text : error, c.result);
    }
}

TEST_F(Internal, SelfOtherGlobalNullAndInstances)
{
    QFLObject* self = NewStruct();
    QFLObject* other = NewStruct();
    QFLObject* instance = NewStruct();
    // The map accepts a plain struct under an instance id, so the lookup can be tested without a
    // room or a real instance.
    InstanceIdMap_Add(100123, instance);
    // For @@GetInstance@@ the numbers -1, -2 and -5 mean self, other and global, and 100123 is
    // found through the id map. An unknown id such as 100124, as well as -4 and 0, gives an object
    // value with a null pointer and no error.
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        uint32_t kind;
        QFLObject* object;
    } cases[] = {
        {"@@This@@", {}, VALUE_OBJECT, self},
        {"@@Other@@", {}, VALUE_OBJECT, other},
        {"@@Global@@", {}, VALUE_OBJECT, g_pGlobal},
        {"@@GlobalScope@@", {}, VALUE_OBJECT, g_pGlobal},
        {"@@NullObject@@", {}, VALUE_OBJECT, nullptr},
        {"@@Null@@", {}, VALUE_NULL, nullptr},
        {"@@GetInstance@@", {RValue::MakeReal(-1)}, VALUE_OBJECT, self},
        {"@@GetInstance@@", {RValue::MakeReal(-2)}, VALUE_OBJECT, other},
        {"@@GetInstance@@", {RValue::MakeReal(-5)}, VALUE_OBJECT, g_pGlobal},
        {"@@GetInstance@@", {RValue::MakeInt32(100123)}, VALUE_OBJECT, instance},
        {"@@GetInstance@@", {RValue::MakeReal(100124)}, VALUE_OBJECT, nullptr},
        {"@@GetInstance@@", {RValue::MakeReal(-4)}, VALUE_OBJECT, nullptr},
        {"@@GetInstance@@", {RValue::MakeReal(0)}, VALUE_OBJECT, nullptr},
        {"@@delete@@", {Str("kept")}, VALUE_UNDEFINED, nullptr},
    };
    for (const Case& c : cases)
    {
        RValue r = Call(c.name, c.args, self, other);
        EXPECT_EQ(r.kind, c.kind) << c.name;
        // The pointer is compared for object results alone, because null and undefined carry no
        // object.
        if (c.kind == VALUE_OBJECT)
        {
            EXPECT_EQ(r.pObj, c.object) << c.name;
        }
    }
    // The id map isn't part of the fixture's own cleanup, so the entry is removed here instead of
    // leaving the id pointing at this test's struct.
    InstanceIdMap_Remove(100123);

    // "@@delete@@" leaves the argument to its owner.
    RValue kept = Str("kept");
    Call("@@delete@@", {kept});
    // A count of 1 is the local value alone: the call has returned the reference it was passed and
    // freed nothing.
    EXPECT_EQ(kept.pString->refCount, 1);
    EXPECT_STREQ(kept.pString->text, "kept");
}

TEST_F(Internal, NewPropertyMakesAnAccessorPair)
{
    RValue setter, getter;
    NewMethod(&setter);
    NewMethod(&getter);
    // The setter is passed first but stored second: slot 0 holds the getter and slot 1 the setter,
    // as the checks below show.
    RValue pair = Call("@@NewProperty@@", {setter, getter});
    ASSERT_EQ(pair.kind, VALUE_OBJECT);
    QFLObject* accessor = pair.pObj;
    EXPECT_EQ(accessor->m_objectKind, OBJECT_KIND_ACCESSOR);
    ASSERT_EQ(accessor->m_fixedCount, 2);
    EXPECT_EQ(accessor->m_fixed[0].kind, VALUE_ACCESSOR);
    EXPECT_EQ(accessor->m_fixed[0].pObj, getter.pObj);
    EXPECT_EQ(accessor->m_fixed[1].kind, VALUE_ACCESSOR);
    EXPECT_EQ(accessor->m_fixed[1].pObj, setter.pObj);

    // Only function objects are taken: anything else leaves that half without a function.
    RValue halves = Call("@@NewProperty@@", {RValue::MakeReal(12345), RValue()});
    EXPECT_EQ(halves.pObj->m_fixed[0].kind, VALUE_UNSET);
    EXPECT_EQ(halves.pObj->m_fixed[1].kind, VALUE_UNSET);
    RValue getterOnly = Call("@@NewProperty@@", {RValue(), getter});
    EXPECT_EQ(getterOnly.pObj->m_fixed[0].pObj, getter.pObj);
    EXPECT_EQ(getterOnly.pObj->m_fixed[1].kind, VALUE_UNSET);
}

TEST_F(Internal, PrintAndFailureReports)
{
    // Has to exist before the first $PRINT, since it gathers the lines logged while it is alive.
    host::LogCollector log;
    // The percent signs show that the text is logged as data: used as a format string, the %s
    // would ask for an argument that isn't there.
    Call("$PRINT", {Str("50% %s done")});
    Call("$PRINT", {RValue::MakeReal(3)});
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "50% %s done");
    EXPECT_EQ(log.Lines()[1], "3");

    // The four names behave alike: the argument's text becomes the error message unchanged, with
    // %d left as it stands, and a number such as 2 is turned into "2".
    for (const char* name : {"$FAIL", "$ERROR", "ERROR", "testFailed"})
    {
        EXPECT_EQ(ErrorOfCall(name, {Str("assertion %d failed")}), "assertion %d failed") << name;
        EXPECT_EQ(ErrorOfCall(name, {RValue::MakeReal(2)}), "2") << name;
    }
}
