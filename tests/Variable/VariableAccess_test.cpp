/*
 * Checks how script variables are read and written: through the built-in table's getters and
 * setters, as ordinary members, along the prototype chain, by target id, in the global object and
 * through a saved game. The fixture registers a fresh set of slots before each test, and small
 * accessors record what reached them in file-level variables. A test therefore tells a built-in
 * access from a member access by looking both at those records and at the object's own slots.
 * Tables, id map and global object are process-wide, so set-up and tear-down have to leave them
 * empty for the next test.
 */
#include <gtest/gtest.h>

#include "Code/Code_CompiledValues.h"
#include "ScriptTest.h"

#include <cstdio>
#include <map>
#include <string>

#include "Code/Code_Serialise.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "ObjectCleanup.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_BuiltIn.h"
#include "host/Log.h"

namespace
{
// The test's instance variables: `x` (settable, per object) and `id` (read-only); then one global
// built-in, `room_speed`.
std::map<QFLObject*, double> g_x;
// Tells a read through the getter from a read of a member holding the same value. SetUp zeroes it,
// and a test that counts a second phase zeroes it again itself.
int g_xReads = 0;

// The lookup with [] inserts a 0 for an object that was never written, so a read also creates an
// entry. Tests that want to know whether the setter ran use count() instead, and before any getter
// read of that object.
bool GetX(QFLObject* self, int32_t, RValue* out)
{
    ++g_xReads;
    out->val = g_x[self];
    out->flags = 0;
    out->kind = VALUE_REAL;
    return true;
}
bool SetX(QFLObject* self, int32_t, const RValue* value)
{
    g_x[self] = value->val;
    return true;
}
// Ignores the object: it answers 100123 even for instances made with ids such as 100006, so it
// says nothing about the id map.
bool GetId(QFLObject*, int32_t, RValue* out)
{
    out->val = 100123;
    out->flags = 0;
    out->kind = VALUE_REAL;
    return true;
}
double g_roomSpeed = 60;
bool GetRoomSpeed(QFLObject*, int32_t, RValue* out)
{
    out->val = g_roomSpeed;
    out->flags = 0;
    out->kind = VALUE_REAL;
    return true;
}
bool SetRoomSpeed(QFLObject*, int32_t, const RValue* value)
{
    g_roomSpeed = value->val;
    return true;
}

using qfl::Real;

// The first argument is the number of fixed members. With 0 there are none, and what a test sets
// is found through FindOwnSlot.
QFLObject* NewObject(int32_t kind)
{
    return QFLObject::AllocPooled(0, VALUE_UNSET, kind, false);
}

// Serves as a recognisable address: the globals test compares a method's native function with it.
void NoopBuiltin(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}

class VariableAccess : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Freed before registering as well as in TearDown, so that slots start from 0 whatever ran
        // earlier in the process. One test relies on `x` being slot 0.
        Variable_BuiltIn_Free();
        Code_Function_Free();
        xSlot = Variable_BuiltIn_Add("x", GetX, SetX, false);
        idSlot = Variable_BuiltIn_Add("id", GetId, nullptr, true);
        // Draws the line between instance built-ins and global ones. `x` and `id` come before it;
        // `room_speed` comes after, which is why an instance stores `room_speed` as a member and
        // leaves g_roomSpeed alone.
        Variable_BuiltIn_EndInstance();
        roomSpeedSlot = Variable_BuiltIn_Add("room_speed", GetRoomSpeed, SetRoomSpeed, false);
        Code_Variable_Init(0, 0, 0);
        score = Code_Variable_FindOrAdd("score");
        lives = Code_Variable_FindOrAdd("lives");
        g_x.clear();
        g_xReads = 0;
        g_roomSpeed = 60;
        // The index error is global state and can stay pending after a read fails, so it is
        // dropped before a test looks at it.
        Array_ClearIndexError();
    }
    void TearDown() override
    {
        // Later tests expect to start without a global object: reads of the global target must
        // fail there until a test sets one.
        JS_SetGlobal(nullptr);
        InstanceIdMap_Clear();
        Variable_BuiltIn_Free();
        Code_Function_Free();
    }

    int32_t xSlot = -1, idSlot = -1, roomSpeedSlot = -1, score = -1, lives = -1;
};
} // namespace

TEST_F(VariableAccess, BuiltInTableRegistersAtMost500AndMatchesNamesByText)
{
    // Settable comes from the setter, never from the flag.
    EXPECT_FALSE(Variable_BuiltIn_Entry(idSlot)->settable);
    // `x` was registered with false as its last argument and `id` with true, yet `x` is the
    // settable one, because only `x` has a setter.
    EXPECT_TRUE(Variable_BuiltIn_Entry(xSlot)->settable);
    EXPECT_EQ(Variable_BuiltIn_Find("room_speed"), roomSpeedSlot);
    // -1 and the count are the nearest indices on either side of the valid range 0 to count - 1.
    EXPECT_STREQ(Variable_BuiltIn_GetName(-1), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_BuiltIn_GetName(Variable_BuiltIn_Count()), "<unknown built-in variable>");

    // Two names whose stored 31-bit hashes are equal are still two variables.
    ASSERT_EQ(Hash_String("var_120") & 0x7FFFFFFFu, Hash_String("var_22307") & 0x7FFFFFFFu);
    // The lookup between the two registrations is the sharp one: the hash of the second name
    // already matches the first entry, so a search by hash alone would return `a` instead of -1.
    const int32_t a = Variable_BuiltIn_Add("var_120", GetX, nullptr, false);
    EXPECT_EQ(Variable_BuiltIn_Find("var_22307"), -1);
    const int32_t b = Variable_BuiltIn_Add("var_22307", GetId, nullptr, false);
    EXPECT_NE(a, b);
    EXPECT_EQ(Variable_BuiltIn_Find("var_120"), a);
    EXPECT_EQ(Variable_BuiltIn_Find("var_22307"), b);

    // Fill the table; the 501st registration is shown and skipped.
    char name[32];
    while (Variable_BuiltIn_Count() < BUILTIN_VARIABLE_MAX)
    {
        // The running count makes the names distinct. Five entries exist by now (three from SetUp,
        // two above), so the first is "filler_5".
        std::snprintf(name, sizeof(name), "filler_%d", Variable_BuiltIn_Count());
        // The assertion must be fatal. A refused registration does not raise the count, so
        // carrying on after a failure would loop for ever.
        ASSERT_GE(Variable_BuiltIn_Add(name, GetX, nullptr, false), 0);
    }
    host::LogCollector log;
    EXPECT_EQ(Variable_BuiltIn_Add("one_too_many", GetX, SetX, false), -1);
    EXPECT_TRUE(log.Contains("Quillfire: INTERNAL ERROR: Adding too many variables"));
    EXPECT_EQ(Variable_BuiltIn_Count(), BUILTIN_VARIABLE_MAX);
    EXPECT_EQ(Variable_BuiltIn_Find("one_too_many"), -1);

    // Get and Set by index: beyond the table or without a setter nothing happens.
    RValue out = Real(1);
    // With the table full, valid indices end one below this one. `out` starts as a real 1, so
    // finding it unset proves that a failed read overwrites the result instead of leaving the old
    // value.
    EXPECT_FALSE(Variable_BuiltIn_Get(nullptr, BUILTIN_VARIABLE_MAX, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.kind, VALUE_UNSET);
    RValue v = Real(3);
    EXPECT_FALSE(Variable_BuiltIn_Set(nullptr, idSlot, ARRAY_INDEX_NONE, &v));
    // A null object is fine here because SetRoomSpeed does not look at it.
    EXPECT_TRUE(Variable_BuiltIn_Set(nullptr, roomSpeedSlot, ARRAY_INDEX_NONE, &v));
    EXPECT_EQ(g_roomSpeed, 3);

    // Freeing also resets the instance count, which decides what is routed to getters. TearDown
    // frees again, so freeing an empty table has to work.
    Variable_BuiltIn_Free();
    EXPECT_EQ(Variable_BuiltIn_Count(), 0);
    EXPECT_EQ(g_InstanceVariableCount, 0);
    EXPECT_EQ(Variable_BuiltIn_Find("x"), -1);
}

TEST_F(VariableAccess, InstanceBuiltInsGoToGettersAndSettersOtherObjectsKeepOrdinaryMembers)
{
    QFLObject* instance = new Instance(100006, -1);
    QFLObject* plain = NewObject(OBJECT_KIND_STRUCT);
    RValue five = Real(5);
    RValue out;

    // On an instance `x` is the getter's and the setter's.
    EXPECT_TRUE(Variable_SetValue(instance, xSlot, ARRAY_INDEX_NONE, &five));
    EXPECT_EQ(g_x[instance], 5);
    // The value went to the setter and left no member behind that could later hide the built-in.
    EXPECT_EQ(instance->FindOwnSlot(xSlot), nullptr);
    EXPECT_TRUE(Variable_GetValue(instance, xSlot, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(g_xReads, 1);
    EXPECT_EQ(out.val, 5);

    // On a struct it is an ordinary member with slot id 0; the getter is never called.
    g_xReads = 0;
    RValue seven = Real(7);
    EXPECT_TRUE(Variable_SetValue(plain, xSlot, ARRAY_INDEX_NONE, &seven));
    ASSERT_NE(plain->FindOwnSlot(0), nullptr);
    EXPECT_EQ(plain->FindOwnSlot(0)->val, 7);
    EXPECT_TRUE(Variable_GetValue(plain, xSlot, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.val, 7);
    EXPECT_EQ(g_xReads, 0);
    // count() is used because g_x[plain] would itself create the entry being ruled out.
    EXPECT_EQ(g_x.count(plain), 0u);

    // A read-only instance built-in refuses the write; a struct takes `id` as a member.
    EXPECT_EQ(ErrorOf([&] { Variable_SetValue(instance, idSlot, ARRAY_INDEX_NONE, &five); }),
              "unable to set built in variable id\n");
    {
        ErrorQuietScope quiet;
        // The same write again, this time for its return value; the call above checks the message.
        EXPECT_FALSE(Variable_SetValue(instance, idSlot, ARRAY_INDEX_NONE, &five));
    }
    EXPECT_TRUE(Variable_SetValue(plain, idSlot, ARRAY_INDEX_NONE, &five));
    EXPECT_EQ(plain->FindOwnSlot(idSlot)->val, 5);

    // Global built-ins are no instance built-ins: an instance keeps them as members.
    EXPECT_TRUE(Variable_SetValue(instance, roomSpeedSlot, ARRAY_INDEX_NONE, &seven));
    EXPECT_EQ(g_roomSpeed, 60);
    EXPECT_EQ(instance->FindOwnSlot(roomSpeedSlot)->val, 7);

    // A negative slot is never taken for a built-in.
    EXPECT_TRUE(Variable_SetValue(instance, -1, ARRAY_INDEX_NONE, &seven));
    EXPECT_EQ(instance->FindOwnSlot(-1)->val, 7);
}

TEST_F(VariableAccess, ReadsWalkThePrototypeChainAndMissingVariablesAreUnsetOrCreated)
{
    QFLObject* base = NewObject(OBJECT_KIND_STRUCT);
    QFLObject* derived = NewObject(OBJECT_KIND_STRUCT);
    derived->m_prototype = base;
    RValue three = Real(3);
    Variable_SetValue(base, score, ARRAY_INDEX_NONE, &three);

    RValue out = Real(-1);
    EXPECT_TRUE(Variable_GetValue(derived, score, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.val, 3);
    // Finding the value on the prototype must not copy it down; otherwise later changes to `base`
    // would no longer show through `derived`.
    EXPECT_EQ(derived->FindOwnSlot(score), nullptr);

    // `out` still holds 3 from the read above, so the unset kind shows that a miss clears it.
    EXPECT_FALSE(Variable_GetValue(derived, lives, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.kind, VALUE_UNSET);
    EXPECT_EQ(derived->FindOwnSlot(lives), nullptr);

    // With the create flag the missing variable becomes an own empty array; element 2 of it is out of
    // range.
    EXPECT_FALSE(Variable_GetValue(derived, lives, 2, &out, true));
    ASSERT_NE(derived->FindOwnSlot(lives), nullptr);
    EXPECT_EQ(derived->FindOwnSlot(lives)->kind, VALUE_ARRAY);
    EXPECT_TRUE(g_ArrayIndexError.pending);

    // Element writes and reads.
    EXPECT_TRUE(Variable_SetValue(derived, lives, 1, &three));
    EXPECT_TRUE(Variable_GetValue(derived, lives, 1, &out));
    EXPECT_EQ(out.val, 3);
}

namespace
{
double g_propertyStored = 0;
QFLObject* g_propertySelf = nullptr;
QFLObject* g_readOwnerSeen = nullptr;
// The new value arrives as the first argument. Nothing is returned, since a write has no result.
RValue* PropertySet(QFLObject* self, QFLObject*, RValue*, int32_t, RValue** args)
{
    g_propertySelf = self;
    g_propertyStored = args[0]->val;
    return nullptr;
}
// The read owner has to be noted while the getter runs, because it is back to null once the read
// is over.
RValue* PropertyGet(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue**)
{
    g_propertySelf = self;
    g_readOwnerSeen = g_VariableReadOwner;
    *result = Real(11);
    return result;
}
} // namespace

TEST_F(VariableAccess, ThePrototypesPropertyAccessorServesObjectsWithoutAnOwnMember)
{
    QFLObject* proto = NewObject(OBJECT_KIND_PROTOTYPE);
    QFLObject* object = NewObject(OBJECT_KIND_STRUCT);
    object->m_prototype = proto;
    RValue accessor = ObjectValue(Property_Create(nullptr, PropertyGet, PropertySet));
    // GetOwnSlot is needed rather than FindOwnSlot: the prototype has no `score` yet, and the
    // latter answers null for a missing member.
    proto->GetOwnSlot(score)->AssignStatic(accessor);

    // The read runs on the object, with the prototype as the current read owner meanwhile.
    RValue out;
    EXPECT_TRUE(Variable_GetValue(object, score, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.val, 11);
    EXPECT_EQ(g_propertySelf, object);
    EXPECT_EQ(g_readOwnerSeen, proto);
    EXPECT_EQ(g_VariableReadOwner, nullptr);

    RValue nine = Real(9);
    EXPECT_TRUE(Variable_SetValue(object, score, ARRAY_INDEX_NONE, &nine));
    EXPECT_EQ(g_propertyStored, 9);
    EXPECT_EQ(g_propertySelf, object);
    // The write ended in the accessor. Had it created an own member, that member would hide the
    // accessor from the next read.
    EXPECT_EQ(object->FindOwnSlot(score), nullptr);
}

TEST_F(VariableAccess, TargetsResolveThroughTheInstanceIdMap)
{
    // Constructing the instance is enough to make its id resolvable; nothing below registers it.
    QFLObject* instance = new Instance(100007, -1);
    RValue four = Real(4);

    // Writes by id: the direct store skips built-in setters, the checked write uses them.
    const RValue realId = Real(100007);
    EXPECT_TRUE(KQSetVariable(&realId, score, ARRAY_INDEX_NONE, &four));
    EXPECT_EQ(instance->FindOwnSlot(score)->val, 4);
    EXPECT_TRUE(Variable_SetOfId(100007, xSlot, ARRAY_INDEX_NONE, &four));
    EXPECT_EQ(instance->FindOwnSlot(xSlot)->val, 4);
    // Checked before the write through the setter, while an absent entry still proves that the
    // direct store bypassed it.
    EXPECT_EQ(g_x.count(instance), 0u);
    RValue id = RValue::MakeInt32(100007);
    EXPECT_TRUE(KQSetVariableOfTarget(&id, xSlot, ARRAY_INDEX_NONE, &four));
    EXPECT_EQ(g_x[instance], 4);

    RValue out;
    EXPECT_TRUE(KQGetVariable(&id, score, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.val, 4);
    // By now the own member and g_x both hold 4, so the value could not show which one was read.
    // The getter's count can.
    EXPECT_TRUE(Variable_GetOfTargetChecked(100007, xSlot, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(g_xReads, 1);
    EXPECT_EQ(Instance_FindFirst(100007), instance);
    EXPECT_STREQ(Variable_GetTargetName(100007, nullptr, nullptr), "<unknown_object>");

    // Reads of targets that name nothing (no objects or rooms exist: object indices and "all" find
    // no instance).
    struct Case
    {
        int32_t target;
        // Compared only in rows that report nothing.
        bool ok;
        // Whether the result keeps the 77 put there beforehand. Of the rows where it is false,
        // only the "noone" target has its result checked: it must be undefined.
        bool untouched;
        bool reported; // "Variable Get <target> (<slot>, <index>)"
    };
    const Case cases[] = {
        {150000, true, true, false},
        {7, true, true, false},
        {VARIABLE_TARGET_ALL, false, true, false},
        {VARIABLE_TARGET_NOONE, true, false, false},
        {VARIABLE_TARGET_SELF, false, true, true},
        {-9, false, true, true},
        {VARIABLE_TARGET_GLOBAL, false, false, true}, // no global object
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        RValue result = Real(77);
        bool ok = false;
        // -2147483648 is ARRAY_INDEX_NONE as it appears in the text. Target -9, for instance,
        // gives "Variable Get -9 (<slot>, -2147483648)".
        const std::string message = c.reported ? "Variable Get " + std::to_string(c.target) + " (" +
                                                     std::to_string(score) + ", -2147483648)"
                                               : "";
        EXPECT_EQ(ErrorOf([&] { ok = Variable_GetOfId(c.target, score, ARRAY_INDEX_NONE, &result); }),
                  message);
        if (!c.reported)
        {
            EXPECT_EQ(ok, c.ok);
        }
        if (c.untouched)
        {
            EXPECT_EQ(result.val, 77);
        }
        else if (c.target == VARIABLE_TARGET_NOONE)
        {
            EXPECT_EQ(result.kind, VALUE_UNDEFINED);
        }
    }

    // The checked forms report what they could not find.
    RValue result;
    EXPECT_EQ(ErrorOf([&] { Variable_GetOfTargetChecked(150000, score, ARRAY_INDEX_NONE, &result); }),
              "Unable to find any instance for object index '150000' name '(null)'");
    EXPECT_EQ(ErrorOf([&] { Variable_SetOfIdChecked(150000, score, ARRAY_INDEX_NONE, &four); }),
              "Unable to find any instance for object index '150000'");
    // For an object index such as 7 the message also carries a name, unlike the one for the
    // instance id 150000 just above.
    EXPECT_EQ(ErrorOf([&] { Variable_SetOfIdChecked(7, score, ARRAY_INDEX_NONE, &four); }),
              "Unable to find any instance for object index '7' name '(null)'");
    EXPECT_EQ(ErrorOf([&] { Instance_FindFirst(-2); }),
              "Unable to find any instance for object index '-2' name '(null)'");
    EXPECT_FALSE(Variable_SetOfIdChecked(VARIABLE_TARGET_ALL, score, ARRAY_INDEX_NONE, &four));
    // The unchecked write accepts object index 7 without any instance and without a message; the
    // checked write above reports the same target.
    EXPECT_TRUE(Variable_SetOfId(7, score, ARRAY_INDEX_NONE, &four));
    EXPECT_FALSE(Variable_SetOfId(VARIABLE_TARGET_NOONE, score, ARRAY_INDEX_NONE, &four));
    RValue text;
    // A value that was never assigned names no target, so the write is refused.
    EXPECT_FALSE(KQSetVariableOfTarget(&text, score, ARRAY_INDEX_NONE, &four));
}

TEST_F(VariableAccess, ReadsThroughValuesReportTheirFailuresWithoutStaleFlags)
{
    QFLObject* plain = NewObject(OBJECT_KIND_STRUCT);
    RValue value = ObjectValue(plain);
    RValue two = Real(2);
    // Writing element 1 of a missing variable creates the array [0, 2]. That gives the length 2 in
    // the range message below and the 0 read from element 0 further down.
    Variable_SetValue(plain, score, 1, &two); // score is an array of length 2

    RValue out;
    EXPECT_TRUE(KQGetVariable(&value, score, 1, &out));
    EXPECT_EQ(out.val, 2);
    const std::string s = std::to_string(score);
    EXPECT_EQ(ErrorOf([&] { KQGetVariable(&value, score, 5, &out); }),
              "Variable Index [5] out of range [2] - -1." + s + "(" + s + ",5)");
    // The index error of that read does not stand in for the next failure.
    char expected[96];
    // The message contains the object's address, so the expected text has to be built at run time.
    std::snprintf(expected, sizeof(expected), "Unable to get variable lives from object %p\n",
                  static_cast<void*>(plain));
    EXPECT_EQ(ErrorOf([&] { KQGetVariable(&value, lives, ARRAY_INDEX_NONE, &out); }), expected);
    EXPECT_EQ(ErrorOf([&] { Variable_GetOfId(VARIABLE_TARGET_SELF, lives, 0, &out); }),
              "Variable Get -1 (" + std::to_string(lives) + ", 0)");

    // Self and other of compiled code are the objects themselves.
    RValue self = Real(VARIABLE_TARGET_SELF);
    RValue other = RValue::MakeInt32(VARIABLE_TARGET_OTHER);
    // `plain` is a struct without an instance id, so this can succeed only if the object passed as
    // self is used directly.
    EXPECT_TRUE(KQGetVariableOfTarget(&self, score, 1, &out, plain, nullptr));
    EXPECT_EQ(out.val, 2);
    EXPECT_EQ(ErrorOf([&] { KQGetVariableOfTarget(&self, lives, 0, &out, plain, nullptr); }),
              "Variable Get -1 (" + std::to_string(lives) + ", 0)");
    // Here the object passed as other is null, and the failure is reported under the target number
    // -2.
    EXPECT_EQ(ErrorOf([&] { KQGetVariableOfTarget(&other, score, 1, &out, plain, nullptr); }),
              "Unable to find any instance for object index '-2' name '(null)'");
    // A value that holds an object is its own target, so self and other may both be null.
    EXPECT_TRUE(KQGetVariableOfTarget(&value, score, 0, &out, nullptr, nullptr));
    EXPECT_EQ(out.val, 0);
    RValue text;
    EXPECT_FALSE(KQGetVariableOfTarget(&text, score, 0, &out, plain, plain));

    // Target names.
    QFLObject* method = nullptr;
    {
        RValue m;
        method = RValue_NewMethodObject(&m);
    }
    // The script prefix is cut from the class name, leaving "Enemy"; a numbered anonymous struct
    // name becomes plain "struct".
    plain->m_className = "qfl_Script_Enemy";
    EXPECT_STREQ(Variable_GetTargetName(VARIABLE_TARGET_SELF, plain, method), "Enemy");
    EXPECT_STREQ(Variable_GetTargetName(VARIABLE_TARGET_OTHER, plain, method), "function");
    plain->m_className = "___struct___12";
    EXPECT_STREQ(Variable_GetTargetName(VARIABLE_TARGET_SELF, plain, method), "struct");
    // Cleared so that the flag checked at the end can only come from the lookup in between, which
    // finds no global object.
    Variable_ClearLookupFlags();
    EXPECT_STREQ(Variable_GetTargetName(VARIABLE_TARGET_GLOBAL, plain, method), "<unknown_object>");
    EXPECT_TRUE(g_VariableMissingInstance);
}

TEST_F(VariableAccess, GlobalVariablesLiveInTheMemberHashWhateverTheFixedCount)
{
    Code_Function_Add("show_debug_message", NoopBuiltin, 1);
    // Gives the function's name a variable slot but no value; the reads in the loop depend on it
    // staying unset.
    const int32_t builtinName = Code_Variable_FindOrAdd("show_debug_message");
    RValue out;
    RValue one = Real(1);
    // Without a global object neither reading nor writing has anywhere to go, and both answer
    // false.
    EXPECT_FALSE(Variable_Global_Get(score, ARRAY_INDEX_NONE, &out));
    EXPECT_FALSE(Variable_Global_Set(score, ARRAY_INDEX_NONE, &one));

    // Global objects with 4 fixed members and with none.
    for (int32_t fixed : {4, 0})
    {
        SCOPED_TRACE(fixed);
        // A new global object for each pass: the previous pass leaves `score` as an array and its
        // flags changed.
        JS_SetGlobal(QFLObject::AllocPooled(fixed, VALUE_UNSET, OBJECT_KIND_STRUCT, true));
        RValue seven = Real(7);
        EXPECT_TRUE(Variable_Global_Set(score, ARRAY_INDEX_NONE, &seven));
        ASSERT_NE(g_pGlobal->FindOwnMember(score), nullptr);
        EXPECT_EQ(g_pGlobal->FindOwnMember(score), g_pGlobal->FindOwnSlot(score));
        // 7 is what a newly created global member gets. The test then changes it to 1 to show that
        // a later write replaces the value and not the flags.
        EXPECT_EQ(g_pGlobal->FindOwnMember(score)->flags, 7u);
        for (int32_t i = 0; i < fixed; ++i)
            EXPECT_EQ(g_pGlobal->m_fixed[i].kind, VALUE_UNSET);

        // Existing members keep their flags.
        g_pGlobal->FindOwnMember(score)->flags = 1;
        RValue eight = Real(8);
        Variable_Global_Set(score, ARRAY_INDEX_NONE, &eight);
        EXPECT_EQ(g_pGlobal->FindOwnMember(score)->flags, 1u);
        EXPECT_TRUE(Variable_Global_Get(score, ARRAY_INDEX_NONE, &out));
        EXPECT_EQ(out.val, 8);
        // The target -5 reads the same storage.
        EXPECT_TRUE(Variable_GetOfId(VARIABLE_TARGET_GLOBAL, score, ARRAY_INDEX_NONE, &out));
        EXPECT_EQ(out.val, 8);

        // With the create flag a member that is no array becomes one.
        EXPECT_FALSE(Variable_Global_Get(score, 0, &out, true));
        EXPECT_EQ(g_pGlobal->FindOwnMember(score)->kind, VALUE_ARRAY);

        // An unset global named like a built-in function reads as a method calling it.
        EXPECT_TRUE(Variable_Global_Get(builtinName, ARRAY_INDEX_NONE, &out));
        ASSERT_EQ(out.kind, VALUE_OBJECT);
        ASSERT_EQ(out.pObj->m_objectKind, OBJECT_KIND_METHOD);
        EXPECT_EQ(static_cast<QFLMethod*>(out.pObj)->m_native, NoopBuiltin);
        // An unset global whose name is no built-in function is still a successful read; only the
        // kind shows that there is no value.
        EXPECT_TRUE(Variable_Global_Get(lives, ARRAY_INDEX_NONE, &out));
        EXPECT_EQ(out.kind, VALUE_UNSET);
    }

    // Declared-global flags.
    EXPECT_EQ(Variable_Global_FlagCount(), 0);
    Variable_Global_Init();
    EXPECT_EQ(Variable_Global_FlagCount(), VARIABLE_GLOBAL_FLAG_COUNT);
    EXPECT_FALSE(Variable_IsDeclaredGlobal(score));
    EXPECT_FALSE(Variable_IsDeclaredGlobal(xSlot));
    // Flag i belongs to slot VARIABLE_FIRST_USER_SLOT + i, so this is the first slot past the
    // flags. It has to be answered without reading beyond them.
    EXPECT_FALSE(Variable_IsDeclaredGlobal(VARIABLE_FIRST_USER_SLOT + VARIABLE_GLOBAL_FLAG_COUNT));
    // Freeing the built-in table drops the flags too, so TearDown needs no separate call for them.
    Variable_BuiltIn_Free();
    EXPECT_EQ(Variable_Global_FlagCount(), 0);
}

namespace
{
void PutS32(IBuffer& buffer, int32_t n)
{
    // The number travels as a real, which holds any int32 exactly, including the extreme counts
    // used below.
    RValue v = RValue::MakeReal(n);
    buffer.Write(eBuffer_S32, &v);
}
void PutValue(IBuffer& buffer, const RValue& v)
{
    RValue_Serialise(&v, &buffer);
}
} // namespace

TEST_F(VariableAccess, SavedGlobalsRoundTripAndAnotherFormatIsRefused)
{
    JS_SetGlobal(QFLObject::AllocPooled(2, VALUE_UNSET, OBJECT_KIND_STRUCT, true));
    g_pGlobal->m_fixed[1] = Real(5);
    RValue seven = Real(7);
    RValue text;
    RValue_SetString(&text, "three");
    Variable_Global_Set(score, ARRAY_INDEX_NONE, &seven);
    Variable_Global_Set(lives, 2, &text); // an array [0, 0, "three"]
    Variable_Global_Init();

    IBuffer saved;
    ASSERT_TRUE(Variable_Global_Save(&saved));
    // After saving, `score`, fixed member 1 and the flags are all changed or dropped, so the 7,
    // the 5 and the flag count checked below can only come from the load.
    RValue one = Real(1);
    Variable_Global_Set(score, ARRAY_INDEX_NONE, &one);
    g_pGlobal->m_fixed[1] = one;
    Variable_Global_FreeFlags();

    // Writing left the position at the end of the data; loading reads from the current position.
    saved.Seek(0, 0);
    EXPECT_TRUE(Variable_Global_Load(&saved));
    RValue out;
    EXPECT_EQ(g_pGlobal->m_fixed[1].val, 5);
    Variable_Global_Get(score, ARRAY_INDEX_NONE, &out);
    EXPECT_EQ(out.val, 7);
    Variable_Global_Get(lives, 2, &out);
    EXPECT_EQ(TextOf(out), "three");
    EXPECT_EQ(Variable_Global_FlagCount(), VARIABLE_GLOBAL_FLAG_COUNT);

    // A save made with three declared globals is refused at once.
    IBuffer other;
    // The current global object has two fixed members, so a leading count of 3 does not match.
    PutS32(other, 3);
    PutValue(other, one);
    EXPECT_EQ(ErrorOf([&] { Variable_Global_Load(&other); }), "Save game format has changed");
    {
        ErrorQuietScope quiet;
        other.Seek(0, 0);
        EXPECT_FALSE(Variable_Global_Load(&other));
        // Only the 4-byte count has been read: the refusal comes before any value is taken from
        // the data or stored.
        EXPECT_EQ(other.m_position, 4);
    }

    // The flags as saved, and a member count other than the current one: reported, but loaded.
    IBuffer flags;
    // Written by hand in the order of a save: the fixed member count and that many values, the
    // flag count and the flags, then the member count and its pairs of slot and value. The single
    // pair here differs from the two members, `score` and `lives`, that the global object holds.
    PutS32(flags, 2);
    PutValue(flags, one);
    PutValue(flags, one);
    PutS32(flags, 3);
    for (int32_t f : {0, 1, 0})
        PutS32(flags, f);
    PutS32(flags, 1);
    PutS32(flags, score);
    PutValue(flags, Real(12));
    {
        ErrorQuietScope quiet;
        // Earlier refusals may have left the mark set, so it is cleared to make sure that this
        // load sets it.
        Error_ClearMarked();
        flags.Seek(0, 0);
        EXPECT_TRUE(Variable_Global_Load(&flags));
        EXPECT_TRUE(Error_IsMarked());
    }
    // The saved count replaces the current one, so there are now 3 flags. With 0, 1, 0 saved, only
    // the middle slot of the three is declared.
    EXPECT_EQ(Variable_Global_FlagCount(), 3);
    EXPECT_TRUE(Variable_IsDeclaredGlobal(VARIABLE_FIRST_USER_SLOT + 1));
    EXPECT_FALSE(Variable_IsDeclaredGlobal(VARIABLE_FIRST_USER_SLOT + 2));
    Variable_Global_Get(score, ARRAY_INDEX_NONE, &out);
    EXPECT_EQ(out.val, 12);

    // Counts that the data cannot hold, and a record cut short.
    struct Case
    {
        int32_t flagCount;
        int32_t memberCount;
        bool cut;
    };
    // In order: a negative flag count, one of 2147483632 that this short data cannot hold, a
    // negative member count, and two members promised with one present. The load must check the
    // counts against the remaining data before relying on them.
    for (const Case& c :
         {Case{-1, 0, false}, Case{0x7FFFFFF0, 0, false}, Case{0, -5, false}, Case{0, 2, true}})
    {
        SCOPED_TRACE(c.flagCount);
        IBuffer bad;
        PutS32(bad, 2);
        PutValue(bad, one);
        PutValue(bad, one);
        PutS32(bad, c.flagCount);
        PutS32(bad, c.memberCount);
        if (c.cut)
        {
            // One complete pair of slot and value, so the load gets through the first member and
            // runs out of data at the second.
            PutS32(bad, score);
            PutValue(bad, one); // and no second pair
        }
        // Exactly the bytes written, as a saved game read from a file.
        IBuffer exact(bad.m_data, bad.m_usedSize, buffer_fixed, 1, false);
        ErrorQuietScope quiet;
        Error_ClearMarked();
        EXPECT_FALSE(Variable_Global_Load(&exact));
        EXPECT_TRUE(Error_IsMarked());
    }
}
