// The struct and variable built-ins: targets, names and slot ids, existence through prototypes,
// reads through built-in getters, writes and their refused names, listing in bucket order,
// removal, the member walk and static structs.
#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "InstanceGame.h"
#include "ScriptTest.h"

#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Code.h"
#include "Code/Code_Compiled.h"
#include "Code/Code_Function.h"
#include "Code/Code_Method.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Function/Function_Misc.h"
#include "Object/JS_Object.h"
#include "Variable/Variable_BuiltIn.h"
#include "Variable/Variable_Exists.h"

namespace
{
// Checks the struct and variable built-ins mostly through Call, and against the engine's own
// tables where order or identity matters. A member name maps to a slot id shared by all structs,
// and each struct keeps its members in a hash over those ids; several tests compare the two views.
// The fixture registers a script callback for the member walk, which reports through file-level
// globals, so SetUp must reset them before each test.
std::vector<std::string> StructItems(const RValue& array)
{
    std::vector<std::string> out;
    for (int32_t i = 0; array.Kind() == VALUE_ARRAY && i < array.pArray->length; ++i)
        out.push_back(TextOf(array.pArray->items[i]));
    return out;
}

// What struct_foreach's callback saw; it may also add and remove members of g_walked.
std::vector<std::string> g_structVisits;
// Borrowed pointer to a local of the running test. SetUp sets it back to null so that a later test
// cannot follow it after that local is gone.
RValue* g_walked = nullptr;
bool g_grow = false;

// Receives the member name in args[0] and its value in args[1] and records them as "name=value".
// When armed, it also changes the struct while the walk is still going on.
void Visit(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    g_structVisits.push_back(TextOf(args[0]) + "=" + TextOf(args[1]));
    if (!g_grow || g_walked == nullptr) return;
    // Disarmed before the changes, so that they happen on the first visit only and not again for
    // each further member.
    g_grow = false;
    for (int i = 0; i < 100; ++i)
        Call("struct_set", {*g_walked, Str(("added" + std::to_string(i)).c_str()), R(i)});
    // One of these may be the very member being visited, and the walk has to cope with that too.
    for (const char* name : {"m_a", "m_b", "m_c"})
        Call("struct_remove", {*g_walked, Str(name)});
}

class Structs : public instancegame::InstanceTest
{
  protected:
    void SetUp() override
    {
        // The base class sets up first and is torn down last, so the function table and caches are
        // handled while its state exists.
        InstanceTest::SetUp();
        Code_Function_Free();
        InitMiscFunctions();
        Code_Function_Add("t_visit", Visit, 2);
        // A function is passed to scripts by its table index. The count less one is the index of
        // the entry just added, so nothing may be registered between the two lines.
        m_visit = R(Code_Function_Count() - 1);
        g_structVisits.clear();
        g_walked = nullptr;
        g_grow = false;
    }
    void TearDown() override
    {
        Code_Function_Free();
        MethodCache_Clear();
        Nursery_Reset();
        InstanceTest::TearDown();
    }
    RValue m_visit;
};

TEST_F(Structs, NamesInBucketOrderAndCounts)
{
    RValue s = NewPlainStruct();
    EXPECT_EQ(Call("struct_names_count", {s}).val, 0);
    // The count tells an empty struct, 0, from a target that does not exist, -1.
    EXPECT_EQ(Call("struct_names_count", {R(123456)}).val, -1);
    EXPECT_EQ(StructItems(Call("struct_get_names", {R(123456)})), (std::vector<std::string>{}));
    std::vector<std::string> names = {"zz_first", "aa_second", "mm_third"};
    for (const std::string& name : names)
        Call("variable_struct_set", {s, Str(name.c_str()), R(1)});
    EXPECT_EQ(Call("variable_struct_names_count", {s}).val, 3);
    // Bucket order: ascending (slot id + 1) & mask.
    std::vector<std::pair<int32_t, std::string>> bySlot;
    // With a mask of 7, for example, slot id 9 goes to bucket (9 + 1) & 7 = 2. Ids depend on which
    // names were used earlier, so the expected order is worked out at run time and not written
    // down.
    for (const std::string& name : names)
        bySlot.emplace_back((Code_Variable_Find(name.c_str()) + 1) & s.pObj->m_members->mask, name);
    std::sort(bySlot.begin(), bySlot.end());
    std::vector<std::string> expected;
    for (const auto& [bucket, name] : bySlot)
        expected.push_back(name);
    EXPECT_EQ(StructItems(Call("struct_get_names", {s})), expected);
    EXPECT_EQ(StructItems(Call("variable_instance_get_names", {s})), expected);
}

// Compiled code's walk of a struct's own names gives the names the built-in lists, in its order,
// also after the member hash grew and lost members, and passes over a slot that has no name.
TEST_F(Structs, TheCompiledNameWalkGivesWhatGetNamesLists)
{
    auto walked = [](const RValue& target)
    {
        std::vector<std::string> names;
        // A value that is not an object is passed on as null, for which the walk must visit
        // nothing; the last check of this test relies on it.
        qfl::ForEachOwnName(target.Kind() == VALUE_OBJECT ? target.pObj : nullptr,
                            [&](int32_t slot, const char* name)
                            {
                                EXPECT_STREQ(Code_Variable_GetName(slot), name);
                                names.emplace_back(name);
                            });
        return names;
    };
    RValue grown = NewPlainStruct();
    for (int i = 0; i < 40; ++i)
        Call("variable_struct_set", {grown, Str(("walk_member" + std::to_string(i)).c_str()), R(i)});
    // Removes members 0, 7, 14, 21, 28 and 35, six in all, which leaves 34 of the 40.
    for (int i = 0; i < 40; i += 7)
        Call("variable_struct_remove", {grown, Str(("walk_member" + std::to_string(i)).c_str())});
    // Adds a member under a slot id far past the named ones. Neither listing may show it, so the
    // size below stays 34 and not 35.
    Call("struct_set_from_hash", {grown, R(VARIABLE_FIRST_USER_SLOT + 999999), R(1)});
    RValue empty = NewPlainStruct();
    for (const RValue* target : {&grown, &empty})
        EXPECT_EQ(walked(*target), StructItems(Call("variable_struct_get_names", {*target})));
    EXPECT_EQ(walked(grown).size(), 34u);
    EXPECT_TRUE(walked(R(3)).empty());
}

TEST_F(Structs, HashesReadsWritesAndRefusedNames)
{
    RValue s = NewPlainStruct();
    EXPECT_EQ(Call("variable_get_hash", {Str("@@Dispose@@")}).val, -1);
    // Looking a name up does not register it, hence -1. The call to variable_get_hash below does,
    // and from then on both give the same id.
    const int32_t before = Code_Variable_Find("never_used_before_name");
    EXPECT_EQ(before, -1);
    const double hash = Call("variable_get_hash", {Str("never_used_before_name")}).val;
    EXPECT_EQ(hash, Code_Variable_Find("never_used_before_name"));
    // Reading a member that was never set gives undefined and raises no error.
    EXPECT_EQ(Call("struct_get_from_hash", {s, R(hash)}).kind, VALUE_UNDEFINED);
    Call("struct_set_from_hash", {s, R(hash), R(5)});
    EXPECT_EQ(Call("struct_get", {s, Str("never_used_before_name")}).val, 5);
    EXPECT_EQ(Call("struct_exists_from_hash", {s, R(hash)}).val, 1);

    // Both sorts of refused name are tried, empty and starting with @@. Only the first row expects
    // its message to begin with the built-in's name.
    const struct
    {
        const char* name;
        const char* member;
        const char* message;
    } refused[] = {
        {"variable_struct_set", "", "variable_struct_set: illegal to use empty names"},
        {"struct_set", "@@inner", "illegal to use internal names (names that start with @@)"},
        {"variable_struct_set_pre", "", "illegal to use empty names"},
        {"variable_struct_set_post", "@@post", "illegal to use internal names (names that start with @@)"},
    };
    for (const auto& r : refused)
    {
        EXPECT_EQ(ErrorOf([&] { Call(r.name, {s, Str(r.member), R(7)}); }), r.message) << r.name;
        // Inside a try the write still happens.
        ErrorQuietScope quiet;
        Call(r.name, {s, Str(r.member), R(7)});
        EXPECT_EQ(Call("struct_get", {s, Str(r.member)}).val, 7) << r.name;
    }
    // The errors raised in the quiet scopes were marked and not thrown; they are cleared so that
    // they do not affect the checks below.
    Error_ClearMarked();

    // set_pre returns the new value, set_post the old one (a new member: its unset cell).
    EXPECT_EQ(Call("variable_struct_set_pre", {s, Str("counter"), R(1)}).val, 1);
    // The counter goes from 1 to 2 here and the old 1 is returned; the read below then finds 2.
    EXPECT_EQ(Call("variable_struct_set_post", {s, Str("counter"), R(2)}).val, 1);
    EXPECT_EQ(Call("variable_struct_set_post", {s, Str("fresh_member"), R(3)}).kind, VALUE_UNSET);
    EXPECT_EQ(Call("struct_get", {s, Str("counter")}).val, 2);

    // The direct-call forms.
    RValue name = Str("direct");
    RValue value = R(9);
    // These forms take pointers to their arguments, so name and value have to be variables and
    // cannot be temporaries.
    QFL_variable_struct_set(nullptr, nullptr, &s, &name, &value);
    EXPECT_EQ(Call("struct_get", {s, name}).val, 9);
    QFL_variable_struct_remove(nullptr, nullptr, &s, &name);
    EXPECT_EQ(Call("struct_exists", {s, name}).val, 0);
}

TEST_F(Structs, StaticStructMembersExistButAreNotRemoved)
{
    RValue base = NewPlainStruct();
    Call("struct_set", {base, Str("shared"), R(4)});
    RValue s = NewPlainStruct();
    Call("static_set", {s, base});
    EXPECT_EQ(Call("static_get", {s}).pObj, base.pObj);
    EXPECT_EQ(Call("variable_struct_exists", {s, Str("shared")}).val, 1);
    // Removal looks only at the struct's own members. "shared" belongs to base, so it still reads
    // as 4 through the prototype.
    Call("struct_remove", {s, Str("shared")});
    EXPECT_EQ(Call("struct_get", {s, Str("shared")}).val, 4);
    EXPECT_EQ(Call("struct_exists", {s, Str("no_such_member_name")}).val, 0);

    // Own members go, and their cells return to the free list.
    Call("struct_set", {s, Str("own"), Str("text")});
    Call("struct_remove", {s, Str("own")});
    EXPECT_EQ(Call("struct_exists", {s, Str("own")}).val, 0);
    // Inherited members do not count: "shared" is still reachable, yet the number of names is 0.
    EXPECT_EQ(Call("struct_names_count", {s}).val, 0);

    // A prototype loop is refused and changes nothing.
    RValue a = NewPlainStruct(), b = NewPlainStruct();
    Call("static_set", {a, b});
    // Remembered so that the check after the refusal holds whatever prototype a new struct starts
    // with.
    QFLObject* before = b.pObj->m_prototype;
    EXPECT_EQ(ErrorOf([&] { Call("static_set", {b, a}); }), "static_set :: infinite loop detected, unable to set");
    EXPECT_EQ(b.pObj->m_prototype, before);
    // The shortest loop, a struct as its own static struct, is refused as well, and a keeps b as
    // its prototype.
    EXPECT_EQ(ErrorOf([&] { Call("static_set", {a, a}); }), "static_set :: infinite loop detected, unable to set");
    EXPECT_EQ(a.pObj->m_prototype, b.pObj);
    EXPECT_EQ(Call("static_get", {R(0)}).kind, VALUE_UNDEFINED);
}

TEST_F(Structs, TheMemberWalk)
{
    // A number is refused with an error, whereas the empty struct below is accepted and simply
    // never calls back.
    EXPECT_EQ(ErrorOf([&] { Call("struct_foreach", {R(1), m_visit}); }),
              "struct_foreach :: argument 0 should be of type struct");
    RValue empty = NewPlainStruct();
    Call("struct_foreach", {empty, m_visit});
    EXPECT_TRUE(g_structVisits.empty());

    RValue s = NewPlainStruct();
    for (const char* name : {"m_a", "m_b", "m_c", "m_d"})
        Call("struct_set", {s, Str(name), R(1)});
    g_walked = &s;
    g_grow = true;
    Call("struct_foreach", {s, m_visit});
    EXPECT_GE(g_structVisits.size(), 1u);
    // How many members are seen depends on where the hash moves them, so only bounds are checked:
    // at least the first visit, at most the 4 original and 100 added ones.
    EXPECT_LE(g_structVisits.size(), 104u);
    // The final content is exact: 4 + 100 - 3 = 101.
    EXPECT_EQ(Call("struct_names_count", {s}).val, 101);
}

TEST_F(Structs, InstanceTargetsAndGlobals)
{
    Variable_BuiltIn_Init();
    Instance* parent = Make(100001, instancegame::kParent, 12, 0);
    Instance* child = Make(100002, instancegame::kChild);
    RValue parentValue = ObjectValue(parent);
    Call("variable_instance_set", {R(100002), Str("score"), R(3)});
    // "score" is set on the child instance only. An object target also covers instances of its
    // child objects and is satisfied by one that has the variable, while the instance id below
    // asks about that instance alone.
    EXPECT_EQ(Call("variable_instance_exists", {R(instancegame::kParent), Str("score")}).val, 1);
    EXPECT_EQ(Call("variable_instance_exists", {R(100001), Str("score")}).val, 0);
    // A dead instance is passed over, so the same question now gives 0. The flag is cleared again
    // afterwards to restore the instance.
    child->m_instanceFlags |= INSTANCE_DEAD;
    EXPECT_EQ(Call("variable_instance_exists", {R(instancegame::kParent), Str("score")}).val, 0);
    child->m_instanceFlags &= ~INSTANCE_DEAD;

    // A built-in variable reads through its getter and is not a member.
    EXPECT_EQ(Call("variable_instance_get", {parentValue, Str("x")}).val, 12);
    EXPECT_EQ(Call("variable_instance_exists", {parentValue, Str("x")}).val, 1);
    EXPECT_TRUE(Variable_Exists(parent, "x"));
    for (const std::string& name : StructItems(Call("variable_instance_get_names", {parentValue})))
        EXPECT_NE(name, "x");

    // Globals: an instance built-in name is no global.
    EXPECT_EQ(Call("variable_global_get", {Str("x")}).kind, VALUE_UNDEFINED);
    // Even after this write, "x" does not exist as a global.
    Call("variable_global_set", {Str("x"), R(5)});
    EXPECT_EQ(Call("variable_global_exists", {Str("x")}).val, 0);
    Variable_BuiltIn_Free();
}
} // namespace
