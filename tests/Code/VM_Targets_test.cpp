// The byte-code machine's variable targets over instances, the stack and array operations, calls
// of callable values and `with` blocks.
#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <cstring>
#include <string>
#include <vector>

#include "ByteCodeInstances.h"
#include "DataFile/ByteCodeLoad.h"
#include "Code/Code_Call.h"
#include "Code/Code_Code.h"
#include "Code/Code_Method.h"
#include "Code/Code_ObjectValue.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Internal.h"
#include "Extension/Extension.h"
#include "Extension/ExternalFunction.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_BuiltIn.h"

using bytecodegame::ByteCodeInstances;
using bytecodegame::TestArgs;
using bytecodegame::TestCalls;

namespace
{
// Turns a member name into the slot id the variable functions take, adding the name when no script
// has used it yet, so a test can reach a member that the loaded byte code never mentions.
int32_t Slot(const char* name)
{
    return Code_Variable_FindOrAdd(name);
}
// ARRAY_INDEX_NONE addresses the variable as a whole and not one element of it. Going through
// Variable_SetValue with a slot id lets the same helper fill instances of any object and the
// fixture's self.
void SetMember(QFLObject* o, const char* name, double v)
{
    RValue value = RValue::MakeReal(v);
    Variable_SetValue(o, Slot(name), ARRAY_INDEX_NONE, &value);
}
// Returns -1000 for a value that is not a number, and the status of the read itself is dropped.
// Expected numbers in the tables must therefore stay clear of -1000 unless "not a number" is what
// a row means.
double Member(QFLObject* o, const char* name)
{
    RValue out;
    Variable_GetValue(o, Slot(name), ARRAY_INDEX_NONE, &out);
    return out.IsNumber() ? RValue_ToReal(&out) : -1000;
}
// A struct as a literal makes it: member hp with attributes 7.
RValue Struct(double hp)
{
    // JS_NewObject puts the new object into v, and v is then returned, so the caller's RValue is
    // what refers to the struct from here on.
    RValue v;
    JS_NewObject(&v);
    v.pObj->SetMemberReal("hp", hp, 7);
    return v;
}
// Pushes TestArgs()[n].
std::string Arg(int n)
{
    // Yields three instructions: for n = 2, push 2, convert it to a value, call test_arg with one
    // argument. The call's result stays on the stack as the operand of whatever text follows.
    // TestArgs() is read when the script runs, so it can be filled after the game is loaded.
    return "push.i.e " + std::to_string(n) + "\nconv.i.v\ncall.i test_arg #1\n";
}
// The try prologue: @@try_hook@@(catch, no finally).
std::string TryTo(const std::string& label)
{
    // Arguments are pushed last to first: -1 (no finally) goes down before the address of the
    // label, which makes the label argument 0. The final popz.v drops the result of the hook call,
    // so the stack is level again when the guarded code starts.
    return "push.i -1\nconv.i.v\npush.i " + label + "\nconv.i.v\ncall.i @@try_hook@@ #2\npopz.v\n";
}
// Goes straight after the catch label, where the caught value is already on the stack. Both calls
// leave a result that popz.v drops, so ret.v returns the caught value itself and the test can
// inspect it.
const char* const kCaught = "call.i @@finish_catch@@ #0\npopz.v\ncall.i @@try_unhook@@ #0\npopz.v\nret.v\n";

bool StartsWith(const std::string& s, const std::string& prefix)
{
    // A string shorter than the prefix compares unequal and does not throw, because position 0 is
    // valid even in an empty string. An empty error text therefore fails the check like any wrong
    // text.
    return s.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

// Fixture with four instances that differ in one respect each: a usable parent, a usable child, a
// dead one and a deactivated one. Their hp values differ, so the number a script returns tells
// which instance was reached.
class VMTargets : public ByteCodeInstances
{
  protected:
    // The tests call this after Load. The hp values are 1, 2, 3 and 4 for the four instances and 9
    // for the fixture's self, so a read that falls back to self gives 9 and cannot be mistaken for
    // a read of an instance.
    void MakeRoom()
    {
        m_a = Make(100001, kParent);
        m_b = Make(100002, kChild);
        m_dead = Make(100003, kParent);
        m_off = Make(100004, kParent);
        SetMember(m_a, "hp", 1);
        SetMember(m_b, "hp", 2);
        SetMember(m_dead, "hp", 3);
        SetMember(m_off, "hp", 4);
        // Death and deactivation are set directly on instances that were made like the others. A
        // lookup by id or by object has to look at this state to pass over them; an instance
        // merely being found is not enough.
        m_dead->m_instanceFlags |= INSTANCE_DEAD;
        m_off->SetDeactivated(true);
        SetMember(m_self, "hp", 9);
    }
    // Null until MakeRoom has run, so a test that needs them as self or for a check must call it
    // first.
    Instance* m_a = nullptr;
    Instance* m_b = nullptr;
    Instance* m_dead = nullptr;
    Instance* m_off = nullptr;
};

// Every target of a read and a write, with the messages of the failures.
TEST_F(VMTargets, ReadsAndWritesByTarget)
{
    // One row is one script. A row with an error has only the start of its message compared and
    // its value is ignored; a row without one must run with no error and return the value, with
    // -1000 standing for a result that is not a number.
    struct Case
    {
        const char* what;
        std::string text;
        double value;      // the number returned when no error
        const char* error; // the start of the error text, or null
    };
    // Objects 0, 1 and 2 are the parent, the child and one without instances here. Reading through
    // object 0 gives 1 from the first usable instance, and through object 1 gives 2. Order
    // matters: the rows that write to instance 100002 and to the struct in TestArgs()[0] come
    // after those that expect the starting values 2 and 5.
    const Case cases[] = {
        {"instance id", "push.i 100002\npush.v $hp$\nret.v\n", 2, nullptr},
        {"dead id", "push.i 100003\npush.v $hp$\nret.v\n", 0,
         "Unable to find any instance for object index '100003' name '<undefined>'"},
        {"deactivated id", "push.i 100004\npush.v $hp$\nret.v\n", 0,
         "Unable to find any instance for object index '100004'"},
        {"object index", "push.i 1\npush.v $hp$\nret.v\n", 2, nullptr},
        {"parent object's first usable", "push.i 0\npush.v $hp$\nret.v\n", 1, nullptr},
        {"object without instances", "push.i 2\npush.v $hp$\nret.v\n", 0,
         "Unable to find any instance for object index '2' name 'o_other'"},
        {"all", "push.v #-3 $hp$\nret.v\n", 1, nullptr},
        {"noone", "push.v #-4 $hp$\nret.v\n", 0, "Push :: Execution Error - Variable Get -4.hp("},
        {"global", "push.d 7.0\nconv.d.v\npop.v.v #-5 $hp$\npush.v #-5 $hp$\nret.v\n", 7, nullptr},
        {"built-in target, user slot", "push.v #-6 $hp$\nret.v\n", 9, nullptr},
        {"local or self without locals", "push.v #-8 $hp$\nret.v\n", 9, nullptr},
        {"unset local", "push.v #-7 $hp$\nret.v\n", 0, "local variable hp("},
        {"unset global", "push.v #-5 $never$\nret.v\n", 0, "global variable name 'never' index ("},
        {"-9 number", "push.i 100002\nconv.i.v\npush.v #-9 $hp$\nret.v\n", 2, nullptr},
        {"-9 struct", Arg(0) + "push.v #-9 $hp$\nret.v\n", 5, nullptr},
        {"-9 undefined", Arg(1) + "push.v #-9 $hp$\nret.v\n", 0, "Variable undefined.hp("},
        {"-9 array", Arg(2) + "push.v #-9 $hp$\nret.v\n", 0, "Unable to get object for index -2147483648"},
        {"-10 struct key", "push.s \"hp\"\nconv.s.v\n" + Arg(0) + "pushv.v #-10\nret.v\n", 5, nullptr},
        {"-10 array", "push.i 1\nconv.i.v\n" + Arg(2) + "pushv.v #-10\nret.v\n", 20, nullptr},
        {"-10 struct, number key as text", "push.i 1\nconv.i.v\n" + Arg(0) + "pushv.v #-10\nret.v\n", 11,
         nullptr},
        {"-10 number names an instance",
         "push.s \"hp\"\nconv.s.v\npush.i 100002\nconv.i.v\npushv.v #-10\nret.v\n", 2, nullptr},
        {"-10 undefined container", "push.s \"hp\"\nconv.s.v\n" + Arg(1) + "pushv.v #-10\nret.v\n", 0,
         "Variable undefined.hp(-1, "},
        {"-13 own argument beyond the count", "push.v #-13 $@3$\nret.v\n", -1000, nullptr},
        {"-13 write beyond the count ignored",
         "push.d 4.0\nconv.d.v\npop.v.v #-13 $@3$\npush.v #-13 $@3$\nret.v\n", -1000, nullptr},
        {"-16 static", "push.d 3.0\nconv.d.v\npop.v.v #-16 $hp$\npush.v #-16 $hp$\nret.v\n", 3, nullptr},
        {"write instance id",
         "push.d 8.0\nconv.d.v\npush.i 100002\npop.v.v $hp$\npush.i 100002\npush.v $hp$\nret.v\n", 8,
         nullptr},
        {"write all", "push.d 8.0\nconv.d.v\npop.v.v #-3 $hp$\n", 0,
         "Pop :: Execution Error - Variable references invalid object (-3).hp"},
        {"write noone", "push.d 8.0\nconv.d.v\npop.v.v #-4 $hp$\n", 0,
         "Pop :: Execution Error - Variable references invalid object (-4).hp"},
        {"write -10 struct",
         "push.d 6.0\nconv.d.v\npush.s \"hp\"\nconv.s.v\n" + Arg(0) +
             "popv.v.v #-10\npush.s \"hp\"\nconv.s.v\n" + Arg(0) + "pushv.v #-10\nret.v\n",
         6, nullptr},
        {"write -9 number",
         "push.d 4.0\nconv.d.v\npush.i 100002\nconv.i.v\npop.v.v #-9 $hp$\npush.i 100002\n"
         "push.v $hp$\nret.v\n",
         4, nullptr},
    };
    datafile::AssembledGame game;
    // Row i becomes script "t" + i with one local. The loop after this one takes the local away
    // from rows 9 and 10 by position, so a row inserted before them means changing those two
    // numbers as well; otherwise the -8 row would run with locals and test something else.
    for (size_t i = 0; i < std::size(cases); ++i)
        game.functions.push_back({"qfl_Script_t" + std::to_string(i), cases[i].text, 1});
    // The target cases that need no locals.
    for (size_t i : {9, 10})
        game.functions[i].localCount = 0;
    // Run later with m_a as self. A read of a never-set variable on self has to fail with a
    // message that carries the object's name, o_parent, which shows that the name comes from the
    // self of that run.
    game.functions.push_back({"qfl_Script_unset_self", "push.v #-1 $never$\nret.v\n"});
    // The in-place reads of an own argument (an unset one reads unset, without a report) and of a
    // local holding a struct.
    game.functions.push_back(
        {"qfl_Script_arg_real", "push.d 4.0\nconv.d.v\npop.v.v #-13 $@0$\npush.v #-13 $@0$\nret.v\n", 0, 1});
    game.functions.push_back({"qfl_Script_arg_unset", "pop.v.u #-13 $@0$\npush.v #-13 $@0$\nret.v\n", 0, 1});
    game.functions.push_back(
        {"qfl_Script_local_struct", Arg(0) + "pop.v.v #-7 $hp$\npush.l.v $hp$\npush.v #-9 $hp$\nret.v\n", 1});
    // The scripts are loaded before the instances are made, and the same instances are used again
    // after the second Load further down, so they must outlive a change of game.
    ASSERT_TRUE(Load(game));
    MakeRoom();
    RValue array;
    RValue_SetArray(&array, Array_Create());
    RValue ten = RValue::MakeReal(10), twenty = RValue::MakeReal(20);
    Array_SetOrAssign(&array, &ten, nullptr, 0);
    Array_SetOrAssign(&array, &twenty, nullptr, 1);
    // Indexes used by Arg(n) in the table: 0 is a struct with hp 5, 1 is undefined and 2 is the
    // array [10, 20]. Element 1 of that array is the 20 expected by the "-10 array" row.
    TestArgs() = {Struct(5), RValue(), array};
    // A member whose name is the text "1". The script pushes the number 1 as the key, so it gets
    // 11 only if a numeric key on a struct is turned into text before the lookup.
    TestArgs()[0].pObj->SetMemberReal("1", 11, 7);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        RValue result;
        // Gives the error text of the run, empty when there was none, and stores the script's
        // return value in result. A failing row therefore does not end the loop.
        const std::string error = ErrorOfRun("t" + std::to_string(i), &result);
        if (c.error != nullptr)
            EXPECT_TRUE(StartsWith(error, c.error)) << c.what << ": " << error;
        else
        {
            EXPECT_EQ(error, "") << c.what;
            EXPECT_EQ(result.IsNumber() ? RValue_ToReal(&result) : -1000, c.value) << c.what;
        }
    }
    // The not-set message names self's object.
    EXPECT_TRUE(StartsWith(ErrorOfRun("unset_self", nullptr, m_a), "Variable o_parent.never("))
        << ErrorOfRun("unset_self", nullptr, m_a);

    // The expected number for local_struct is read from the struct and not written as 5, because
    // the table has already run: its "write -10 struct" row stored 6 in that same object.
    const struct
    {
        const char* script;
        double value; // the number returned, -1000 for a value that is not a number
    } reads[] = {{"arg_real", 4}, {"arg_unset", -1000}, {"local_struct", Member(TestArgs()[0].pObj, "hp")}};
    for (const auto& c : reads)
    {
        RValue result;
        EXPECT_EQ(ErrorOfRun(c.script, &result), "") << c.script;
        EXPECT_EQ(result.IsNumber() ? RValue_ToReal(&result) : -1000, c.value) << c.script;
        // The -1000 check would accept undefined too, so the kind is compared as well: the value
        // must come back as unset, exactly as the script stored it.
        if (std::string(c.script) == "arg_unset") { EXPECT_EQ(result.kind & KIND_MASK, VALUE_UNSET); }
    }

    // An object-index write reaches every usable instance of the object and its children.
    datafile::AssembledGame writes;
    // Object 0 as the target of a store. Both m_a and the child m_b must become 6, while the dead
    // instance keeps 3 and the deactivated one keeps 4. A read through the same target, in
    // contrast, takes the first usable instance alone.
    writes.functions = {{"qfl_Script_w", "push.d 6.0\nconv.d.v\npush.i 0\npop.v.v $hp$\n"}};
    ASSERT_TRUE(Load(writes));
    EXPECT_EQ(ErrorOfRun("w"), "");
    EXPECT_EQ(Member(m_a, "hp"), 6);
    EXPECT_EQ(Member(m_b, "hp"), 6);
    EXPECT_EQ(Member(m_dead, "hp"), 3);
    EXPECT_EQ(Member(m_off, "hp"), 4);
}

TEST_F(VMTargets, BadReferencesDeletesAndReadOnlyBuiltIns)
{
    // A built-in with a getter and no setter. The returned id is spliced into the script text as
    // $@id$, which addresses the variable by number, so it has to be registered before the text is
    // put together.
    const int32_t readOnly = Variable_BuiltIn_Add(
        "test_readonly",
        [](QFLObject*, int32_t, RValue* out)
        {
            out->SetReal(1);
            return true;
        },
        nullptr, false);
    datafile::AssembledGame game;
    // The delete form pops the container from the top and the key from beneath it, as the -10
    // reads do. delete_unset aims it at TestArgs()[3], an unset value, inside a try; if no error
    // were raised it would return the number 0, and the check for an object below would fail.
    game.functions = {
        {"qfl_Script_member_of_undefined", Arg(1) + "push.v #-9 $hp$\nret.v\n"},
        {"qfl_Script_delete_member", "push.s \"hp\"\nconv.s.v\n" + Arg(0) + "popv.v.~ #-10\n"},
        {"qfl_Script_delete_unset", TryTo("caught") + "push.s \"hp\"\nconv.s.v\n" + Arg(3) +
                                        "popv.v.~ #-10\npush.i.e 0\nconv.i.v\nret.v\ncaught:\n" + kCaught},
        {"qfl_Script_set_read_only",
         "push.d 1.0\nconv.d.v\npop.v.v #-6 $@" + std::to_string(readOnly) + "$\n"},
    };
    ASSERT_TRUE(Load(game));
    MakeRoom();
    TestArgs() = {Struct(5), RValue(), RValue(), RValue::MakeUnset()};
    // With this on, reading a member of undefined gives undefined where the same read in the test
    // above is an error. The setting outlives the run, so it is switched off again before the
    // scripts that rely on errors.
    VM_SetIgnoreBadRefs(true);
    RValue r;
    EXPECT_EQ(ErrorOfRun("member_of_undefined", &r), "");
    EXPECT_EQ(r.kind & KIND_MASK, VALUE_UNDEFINED);
    VM_SetIgnoreBadRefs(false);

    EXPECT_EQ(ErrorOfRun("delete_member"), "");
    EXPECT_FALSE(TestArgs()[0].pObj->HasMember("hp"));

    // The script returns the value its catch received, so the error can be examined as a struct
    // with name and message members. ASSERT is used for the kind and the lookup because the lines
    // after them go through the pointers.
    r = Run("delete_unset");
    ASSERT_EQ(r.kind & KIND_MASK, VALUE_OBJECT);
    ASSERT_NE(r.pObj->FindMember("name"), nullptr);
    EXPECT_STREQ(RValue_StringText(r.pObj->FindMember("name")), "ReferenceError");
    EXPECT_STREQ(RValue_StringText(r.pObj->FindMember("message")), "Cannot find variable to delete");

    // Compared in full, trailing newline included, as this message is built without a slot id.
    EXPECT_EQ(ErrorOfRun("set_read_only"), "unable to set built in variable test_readonly\n");
}

TEST_F(VMTargets, SelfBuiltInsKeepTheirSettersAndTheWriteCheck)
{
    // x := 5 on self (an instance), read back; id is read-only. An installed write check sees the
    // name and refuses the store. The built-in variables exist for this test only.
    struct BuiltInsScope
    {
        // Tying init and free to an object's lifetime frees the built-ins even when an ASSERT
        // leaves the test early. It is declared before the game, so the names exist when the
        // script texts that use x and id are loaded.
        BuiltInsScope() { Variable_BuiltIn_Init(); }
        ~BuiltInsScope() { Variable_BuiltIn_Free(); }
    } builtIns;
    datafile::AssembledGame game;
    game.functions = {
        {"qfl_Script_set_x", "push.d 5.0\nconv.d.v\npop.v.v #-1 $x$\npush.v #-1 $x$\nret.v\n"},
        {"qfl_Script_set_id", "push.d 5.0\nconv.d.v\npop.v.v #-1 $id$\n"},
    };
    ASSERT_TRUE(Load(game));
    Instance* a = Make(100001, kParent);
    RValue r;
    // The value is checked twice: as the script's read and as the C++ field. If the store had made
    // an ordinary member called x, the script would still read back 5 but a->x would not have
    // changed.
    EXPECT_EQ(ErrorOfRun("set_x", &r, a), "");
    EXPECT_EQ(r.val, 5);
    EXPECT_EQ(a->x, 5);
    EXPECT_EQ(ErrorOfRun("set_id", nullptr, a), "unable to set built in variable id\n");

    // Static because the check is a lambda without captures, passed as a plain function, and so
    // cannot reach locals of the test. It is cleared first so that a value from an earlier run in
    // the same process cannot satisfy the comparison.
    static std::string s_checked;
    s_checked.clear();
    Variable_SetWriteCheck(
        [](QFLObject*, const char* name)
        {
            s_checked = name;
            return true;
        });
    // Set to 1 so that a store that slipped past the check would show: the script writes 5. The
    // check is removed right after the run, before the comparisons, so it does not stay installed
    // for later tests.
    a->x = 1;
    const std::string error = ErrorOfRun("set_x", nullptr, a);
    Variable_SetWriteCheck(nullptr);
    EXPECT_EQ(error, "Pop :: Execution Error - Variable set failed x - read only variable?");
    EXPECT_EQ(s_checked, "x");
    EXPECT_EQ(a->x, 1);
}

TEST_F(VMTargets, SelfVariableUpdatesByAConstantRunAsTheirThreeSteps)
{
    // v := v OP k on self, read back: run as one step (the push, the constant's operation and the
    // store of the same variable in a row) and split by a branch after the push. Both give the same
    // value, the same error and the same instance, for built-in reals, a built-in that is no real, a
    // read-only one, the write check and a struct's own member.
    struct BuiltInsScope
    {
        BuiltInsScope() { Variable_BuiltIn_Init(); }
        ~BuiltInsScope() { Variable_BuiltIn_Free(); }
    } builtIns;
    struct Case
    {
        const char* what;
        const char* variable;
        const char* operation;
        int constant;
        bool onStruct;
        bool writeCheck;
        const char* error; // null: none, and the variable holds `expected` after the run
        double expected;
    };
    // Both x and y start at 2, which gives 2 + 1 = 3, 2 - 3 = -1, 2 * -4 = -8, 2 / 4 = 0.5 and 2 +
    // 5 = 7. The 0.5 shows that dividing by an integer constant still yields a real.
    const Case cases[] = {
        {"x + 1", "x", "add", 1, false, false, nullptr, 3},
        {"x - 3", "x", "sub", 3, false, false, nullptr, -1},
        {"x * -4", "x", "mul", -4, false, false, nullptr, -8},
        {"x / 4", "x", "div", 4, false, false, nullptr, 0.5},
        {"y + 5", "y", "add", 5, false, false, nullptr, 7},
        {"id, not a real", "id", "add", 1, false, false, "DoAdd :2: Malformed variable", 0},
        {"the read-only image_number", "image_number", "add", 1, false, false,
         "unable to set built in variable image_number\n", 0},
        {"x under the write check", "x", "add", 1, false, true,
         "Pop :: Execution Error - Variable set failed x - read only variable?", 0},
        {"a struct's own x", "x", "add", 1, true, false, nullptr, 3},
    };
    // Raised before each Make, so the 18 runs use ids 100002 to 100019 and none meets an instance
    // of an earlier run.
    int32_t id = 100001;
    for (const Case& c : cases)
        for (const bool split : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (split ? " (split)" : ""));
            const std::string v = c.variable;
            datafile::AssembledGame game;
            // For "x - 3" the text is: push x, push.i.e 3, sub.i.v, store x, push x, return. The
            // split form puts a branch to the very next instruction after the first push. It
            // changes nothing in the result but keeps the push, the operation and the store from
            // standing in a row.
            game.functions = {
                {"qfl_Script_update", "push.v #-1 $" + v + "$\n" + (split ? "b at\nat:\n" : "") +
                                          "push.i.e " + std::to_string(c.constant) + "\n" + c.operation +
                                          ".i.v\npop.v.v #-1 $" + v + "$\npush.v #-1 $" + v + "$\nret.v\n"}};
            ASSERT_TRUE(Load(game));
            Instance* a = Make(++id, kParent);
            // Both fields get the same start value so that the one a case does not name can be
            // checked for staying at 2, which would expose a store to the wrong built-in.
            a->x = 2;
            a->y = 2;
            RValue structSelf;
            JS_NewObject(&structSelf);
            structSelf.pObj->SetMemberReal("x", 2, 7);
            // Installed after loading and just for this run. ErrorOfRun hands back the error as
            // text, so the line that removes the check is reached on failure too; if it stayed,
            // the next case's store would be refused.
            if (c.writeCheck) Variable_SetWriteCheck([](QFLObject*, const char*) { return true; });
            RValue r;
            const std::string error = ErrorOfRun("update", &r, c.onStruct ? structSelf.pObj : a);
            Variable_SetWriteCheck(nullptr);
            EXPECT_EQ(error, c.error != nullptr ? c.error : "");
            if (c.error == nullptr)
            {
                EXPECT_EQ(r.val, c.expected);
            }
            if (c.onStruct)
            {
                EXPECT_EQ(RValue_ToReal(structSelf.pObj->FindMember("x")), c.expected);
            }
            else
            {
                // After a failed update the instance must be as before. For the id case this
                // compares the real id, and for the image_number and write-check cases x and y
                // must still be 2.
                EXPECT_EQ(a->m_id, id);
                EXPECT_EQ(a->x, v == "x" && c.error == nullptr ? c.expected : 2);
                EXPECT_EQ(a->y, v == "y" ? c.expected : 2);
            }
        }
}

// ---- Stack and array operations ------------------------------------------------------------------

using VMStack = ByteCodeInstances;

// Each row is a small script that leaves one value on the stack for ret.v, or stops with an error.
// Unlike the target table, the error texts here are compared whole.
TEST_F(VMStack, IndexChecksArraysDupAndReferences)
{
    struct Case
    {
        const char* what;
        std::string text;
        double value;
        const char* error;
    };
    // The index limits are tested on both sides: 31999 passes, 32000 and -1 fail. In the two
    // rotation rows the expected 51 is (2 + 3) * 10 + 1; with the stack left as pushed the same
    // arithmetic would give (1 + 2) * 10 + 3 = 33, so a rotation that did nothing is noticed.
    const Case cases[] = {
        {"chkindex 31999", "push.i 31999\nchkindex\nconv.i.v\nret.v\n", 31999, nullptr},
        {"chkindex 32000", "push.i 32000\nchkindex\nconv.i.v\nret.v\n", 0, "Array index must be < 32000"},
        {"chkindex -1", "push.i -1\nchkindex\nconv.i.v\nret.v\n", 0, "Array index must be positive"},
        // a[0] = 5; a[0][1] = 7 through pushac and popaf; read back a[0][1].
        {"pushac over a number",
         "push.d 5.0\nconv.d.v\npush.i 0\npop.v.v #-7 $a$[]\n"
         "push.d 7.0\nconv.d.v\npush.v #-7 $a$\npush.i 0\npushac\npush.i 1\npopaf\n"
         "push.v #-7 $a$\npush.i 0\npushaf\npush.i 1\npushaf\nret.v\n",
         7, nullptr},
        // A, B, C = 1, 2, 3 (A on top) become B, C, A: (B + C) * 10 + A.
        {"dup swap",
         "push.i 3\npush.i 2\npush.i 1\ndup.i #0x9001\nadd.i.i\npush.i "
         "10\nmul.i.i\nadd.i.i\nconv.i.v\nret.v\n",
         51, nullptr},
        {"isnullish undefined", Arg(0) + "isnullish\nconv.i.v\nret.v\n", 1, nullptr},
        {"isnullish null pointer", Arg(1) + "isnullish\nconv.i.v\nret.v\n", 1, nullptr},
        {"isnullish number", Arg(2) + "isnullish\nconv.i.v\nret.v\n", 0, nullptr},
        {"isstaticok before", "isstaticok\nconv.i.v\nret.v\n", 0, nullptr},
        {"setstatic then isstaticok", "setstatic\nisstaticok\nconv.i.v\nret.v\n", 1, nullptr},
        {"pop.e rotates",
         "push.i 3\npush.i 2\npush.i 1\npop.e.i #0x0002\nadd.i.i\npush.i 10\nmul.i.i\nadd.i.i\n"
         "conv.i.v\nret.v\n",
         51, nullptr},
    };
    datafile::AssembledGame game;
    for (size_t i = 0; i < std::size(cases); ++i)
        game.functions.push_back({"qfl_Script_s" + std::to_string(i), cases[i].text, 1});
    game.functions.push_back({"qfl_Script_instance_ref", "pushref.i 0x0E000005\nret.v\n"});
    game.functions.push_back({"qfl_Script_asset_ref", "pushref.i 0x01000003\nret.v\n"});
    ASSERT_TRUE(Load(game));
    // Operands for the three isnullish rows: undefined and a null pointer count as nullish, the
    // number 2 does not.
    TestArgs() = {RValue(), RValue::MakePtr(nullptr), RValue::MakeReal(2)};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        RValue result;
        const std::string error = ErrorOfRun("s" + std::to_string(i), &result);
        if (c.error != nullptr)
            EXPECT_EQ(error, c.error) << c.what;
        else
        {
            EXPECT_EQ(error, "") << c.what;
            EXPECT_EQ(result.IsNumber() ? RValue_ToReal(&result) : -1000, c.value) << c.what;
        }
    }
    // The low part of the operand, 5 or 3, ends up in the low half of v64. The operand's top byte
    // decides the high half: 0x0E gives 0x4000001 and 0x01 gives 0x1000001. The whole 64 bits are
    // compared, so a wrong half shows.
    RValue ref = Run("instance_ref");
    EXPECT_EQ(ref.kind & KIND_MASK, VALUE_REF);
    EXPECT_EQ(ref.v64, (int64_t{0x4000001} << 32) | 5);
    ref = Run("asset_ref");
    EXPECT_EQ(ref.v64, (int64_t{0x1000001} << 32) | 3);
}

// Two strings, each with a single reference, are popped: one whose text is a static buffer and one
// that owns its text. The tracked memory total must return to its start value, which fails if a
// record or the owned text is left behind.
TEST_F(VMStack, PopzOfAStringFreesTheRecordAndOnlyOwnedText)
{
    static char fixed[] = "fixed";
    const int64_t before = MemoryManager::TotalTracked();
    // The record comes from the tracked allocator because popz will free it there. Its text does
    // not, and the QFLSTRING_CONSTANT bit in length says so; without that bit popz would try to
    // free a static array.
    auto* record = static_cast<QFLString*>(MEM_ALLOC(sizeof(QFLString)));
    record->text = fixed;
    record->refCount = 1;
    record->length = 5 | QFLSTRING_CONSTANT;
    RValue owned;
    RValue_SetString(&owned, "owned");
    for (QFLString* r : {record, owned.pString})
    {
        // A one-slot stack holding just the string pointer. The stack grows downwards, so popping
        // eight bytes returns the address just past the slot.
        alignas(8) uint8_t stack[8];
        std::memcpy(stack, &r, sizeof(r));
        EXPECT_EQ(VM_DoPopz(0x9E060000u, stack, nullptr, nullptr), stack + 8);
    }
    // The pop has already given up the only reference, so pString points to freed memory. Marking
    // the value undefined keeps anything from releasing it a second time.
    owned.kind = VALUE_UNDEFINED;
    EXPECT_EQ(MemoryManager::TotalTracked(), before);
    EXPECT_STREQ(fixed, "fixed");
}

// Reads and writes arguments through the built-in names (argument, argument0, argument1) and
// through the -13 form, with two arguments, 3 and 4.
TEST_F(VMStack, ArgumentTargets)
{
    // The script texts address the names by id, counting from argument_relative: +1 is argument,
    // +2 argument0, +3 argument1. When the names are missing they are added in exactly this order,
    // and the ASSERT below stops the test if the ids are not consecutive.
    int32_t base = Variable_BuiltIn_Find("argument_relative");
    if (base < 0)
    {
        base = Variable_BuiltIn_Add("argument_relative", nullptr, nullptr, false);
        for (const char* name : {"argument", "argument0", "argument1"})
            Variable_BuiltIn_Add(name, nullptr, nullptr, false);
    }
    ASSERT_EQ(Variable_BuiltIn_Find("argument1"), base + 3);
    const std::string array = "$@" + std::to_string(base + 1) + "$";
    const std::string arg0 = "$@" + std::to_string(base + 2) + "$",
                      arg1 = "$@" + std::to_string(base + 3) + "$";
    datafile::AssembledGame game;
    // With the arguments 3 and 4, second, by_index and scoped all reach argument 1 and give 4. In
    // beyond, index 5 is past the count of 2: the store is dropped without an error and the read
    // gives undefined.
    game.functions = {
        {"qfl_Script_second", "push.v #-15 " + arg1 + "\nret.v\n", 0, 2},
        {"qfl_Script_by_index", "push.i 1\npush.v #-15 " + array + "[]\nret.v\n", 0, 2},
        {"qfl_Script_write_first",
         "push.d 9.0\nconv.d.v\npop.v.v #-15 " + arg0 + "\npush.v #-15 " + arg0 + "\nret.v\n", 0, 2},
        {"qfl_Script_beyond",
         "push.d 9.0\nconv.d.v\npush.i 5\npop.v.v #-15 " + array +
             "[]\npush.i 5\n"
             "push.v #-15 " +
             array + "[]\nret.v\n",
         0, 2},
        {"qfl_Script_scoped", "push.v #-13 $@1$\nret.v\n", 0, 2},
    };
    ASSERT_TRUE(Load(game));
    auto run = [&](const char* name)
    {
        // The engine's script call takes the arguments: fresh ones each time.
        RValue args[] = {RValue::MakeReal(3), RValue::MakeReal(4)};
        RValue result;
        Script_Perform(Script_FindId(name), m_self, m_self, 2, &result, args);
        return result;
    };
    EXPECT_EQ(run("second").val, 4);
    EXPECT_EQ(run("by_index").val, 4);
    EXPECT_EQ(run("write_first").val, 9);
    EXPECT_EQ(run("beyond").kind & KIND_MASK, VALUE_UNDEFINED);
    EXPECT_EQ(run("scoped").val, 4);
}

namespace
{
// A method of "inner" whose closure scope is the running call's locals, kept for a later call.
RValue& Closure()
{
    // A static inside a function is constructed on first use. It keeps the method alive between
    // the native function that creates it and the test body that calls it again.
    static RValue closure;
    return closure;
}
// Runs as a native call from the outer script, so VM_CurrentFrame is still that script's frame and
// its locals become the scope of the method. The method is called at once with no arguments of its
// own, and its result is passed straight back as this function's result.
void TestClosure(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue*)
{
    auto* method = static_cast<QFLMethod*>(RValue_NewMethodObject(&Closure()));
    method->m_script = Script_GetRecord(Script_Find("inner"));
    RValue_SetObjectOrUndefined(&method->m_closureScope, VM_CurrentFrame->locals);
    KQCallMethod(self, other, result, 0, &Closure(), nullptr);
}
// Handed to the loader as a callback, so that test_closure is known along with the usual test
// functions when the script text that calls it is loaded.
void RegisterClosureBuiltins()
{
    bytecodegame::RegisterTestBuiltins();
    Code_Function_Add("test_closure", TestClosure, 0);
}
} // namespace

// A function called with an enclosing call's locals as its scope reads that call's arguments while
// the call runs; once it has returned the read is an error that says so.
TEST_F(VMStack, EnclosingScopeArgumentsAreReadWhileTheCallIsLive)
{
    datafile::AssembledGame game;
    // outer needs a local so that it has a locals object to serve as the scope, and it takes two
    // arguments. inner takes none: its $@257$ reads argument 1 of the enclosing call, which is 4,
    // where $@1$ would address an argument of its own.
    game.functions = {
        {"qfl_Script_outer", "call.i test_closure #0\nret.v\n", 1, 2},
        {"qfl_Script_inner", "push.v #-13 $@257$\nret.v\n", 1},
    };
    const std::vector<uint8_t> file = game.Build(); // the loaded game reads from it
    ASSERT_TRUE(datafile::LoadByteCodeGame(file, RegisterClosureBuiltins));
    RValue args[] = {RValue::MakeReal(3), RValue::MakeReal(4)};
    RValue result;
    Script_Perform(Script_FindId("outer"), m_self, m_self, 2, &result, args);
    EXPECT_EQ(result.val, 4);

    // A scope that outlived its call (the collector keeps a closure's scope) belongs to no live call.
    QFLObject* kept = Locals_Create(1);
    auto* method = static_cast<QFLMethod*>(Closure().pObj);
    RValue_SetObjectOrUndefined(&method->m_closureScope, kept);
    std::string error;
    // The method is called directly and not through ErrorOfRun, so the exception has to be caught
    // here. If nothing is thrown, error stays empty and the search below fails.
    try
    {
        RValue again;
        KQCallMethod(m_self, m_self, &again, 0, &Closure(), nullptr);
    }
    catch (const KQQFLException& e)
    {
        error = e.Message();
    }
    EXPECT_NE(error.find("Unable to read argument scope '1': its function has returned"), std::string::npos)
        << error;
    // The order matters: the script and the scope are detached first, then the method is released
    // and the static value emptied, and the locals are freed last, when nothing refers to them.
    // The static outlives this game, so it must not keep a pointer to the game's script record.
    method->m_script = nullptr;
    method->m_closureScope.SetUndefined();
    Closure().Release();
    Closure().SetUndefined();
    Locals_Free(kept);
}

TEST_F(VMStack, CopyStaticGivesTheParentsStaticStructAsPrototype)
{
    datafile::AssembledGame game;
    // The child passes 100000, the id of the first script in the list, so parent must stay first.
    // @@CopyStatic@@ takes that id, and @@SetStatic@@ then works on the child's own static struct.
    game.functions = {{"qfl_Script_parent", "setstatic\n"},
                      {"qfl_Script_child", "push.i 100000\nconv.i.v\ncall.i @@CopyStatic@@ #1\npopz.v\n"
                                           "call.i @@SetStatic@@ #0\npopz.v\n"}};
    ASSERT_TRUE(Load(game));
    // The parent runs first so that its static struct exists when the child links to it.
    Run("parent");
    Run("child");
    CCode* parent = Script_GetRecord(Script_Find("parent"))->m_code;
    CCode* child = Script_GetRecord(Script_Find("child"))->m_code;
    ASSERT_NE(parent->m_pStaticStruct, nullptr);
    ASSERT_NE(child->m_pStaticStruct, nullptr);
    // The same pointer is expected, so the child's static struct refers to the parent's and does
    // not hold a copy. The script record and the code object must also agree on one static struct.
    EXPECT_EQ(child->m_pStaticStruct->m_prototype, parent->m_pStaticStruct);
    EXPECT_STREQ(child->m_pStaticStruct->m_className, "qfl_Script_child");
    EXPECT_EQ(Script_GetRecord(Script_Find("child"))->m_staticStruct, child->m_pStaticStruct);
    // @@SetStatic@@ made it self's prototype.
    EXPECT_EQ(m_self->m_prototype, child->m_pStaticStruct);
}

// ---- Calls ---------------------------------------------------------------------------------------

namespace
{
// Filled by RecordSelf, a plain function that has no other way to tell the test which self and
// other it was given.
QFLObject* g_nativeSelf = nullptr;
QFLObject* g_nativeOther = nullptr;
void RecordSelf(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue*)
{
    g_nativeSelf = self;
    g_nativeOther = other;
    result->SetReal(77);
}
// Doubles its first argument, so the result shows that the argument arrived: 4 gives 8, while a
// call without arguments gives -1.
void ExtensionNative(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(argc > 0 ? RValue_ToReal(&args[0]) * 2 : -1);
}

// Looks the script up by name, so the game that holds it must be loaded first, and a method made
// for one game must not be used after another is loaded. With a null bound the method keeps no
// self of its own and takes it from the call.
RValue MethodOf(const char* script, QFLObject* bound)
{
    RValue value;
    auto* method = static_cast<QFLMethod*>(RValue_NewMethodObject(&value));
    method->m_script = Script_GetRecord(Script_Find(script));
    if (bound != nullptr) method->m_boundSelf = ObjectValue(bound);
    return value;
}
} // namespace

using VMCalls = ByteCodeInstances;

TEST_F(VMCalls, CallableValues)
{
    // call.v: the arguments, then the self value, then the callee on top.
    const std::string callArg1 = Arg(1) + Arg(0) + "call.v #0\nret.v\n"; // self value arg 1, callee arg 0
    datafile::AssembledGame game;
    // by_number calls 100000, the first script, so answer must stay at the head of the list to
    // give 42. balanced lays a 5 under the call's operands, drops the call's result with popz.v
    // and returns what is left: any other number of values left by the call would disturb the 5.
    game.functions = {
        {"qfl_Script_answer", "push.d 42.0\nconv.d.v\nret.v\n"},
        {"qfl_Script_who_self", "call.i @@This@@ #0\nret.v\n"},
        {"qfl_Script_who_other", "call.i @@Other@@ #0\nret.v\n"},
        {"qfl_Script_kinds", "call.i test_argkinds #0\nret.v\n"},
        {"qfl_Script_first", "push.i.e 0\nconv.i.v\ncall.i test_myarg #1\nret.v\n"},
        {"qfl_Script_ctor", "push.d 1.0\nconv.d.v\nret.v\n"},
        {"qfl_Script_by_number", "push.i -1\nconv.i.v\npush.i 100000\nconv.i.v\ncall.v #0\nret.v\n"},
        {"qfl_Script_value", callArg1},
        {"qfl_Script_with_one", "push.s \"x\"\nconv.s.v\n" + Arg(1) + Arg(0) + "call.v #1\nret.v\n"},
        {"qfl_Script_balanced",
         "push.d 5.0\nconv.d.v\npush.d 1.0\nconv.d.v\n" + Arg(1) + Arg(0) + "call.v #1\npopz.v\nret.v\n"},
        {"qfl_Script_calls_ctor", "call.i ctor #0\nret.v\n"},
        {"qfl_Script_missing", "call.i 100077 #0\nret.v\n"},
        {"qfl_Script_extension", "push.d 4.0\nconv.d.v\ncall.i 500003 #1\nret.v\n"},
    };
    ASSERT_TRUE(Load(game));
    RValue other;
    JS_NewObject(&other);
    RValue bound;
    JS_NewObject(&bound);
    RValue selfStruct;
    JS_NewObject(&selfStruct);

    // A number naming a script.
    EXPECT_EQ(Run("by_number").val, 42);

    // Unset and other non-methods: the errors, and one value left in place of the call.
    TestArgs() = {RValue::MakeUnset(), RValue::MakeReal(-1)};
    // The callee is TestArgs()[0]: first an unset value, then a text. In the relaxed mode that
    // follows, the text as callee raises no error, and the call must still take its operands and
    // leave one value.
    EXPECT_NE(ErrorOfRun("value").find("Invalid callv target"), std::string::npos);
    TestArgs() = {Str("no"), RValue::MakeReal(-1)};
    EXPECT_EQ(ErrorOfRun("value"), "Invalid callv target #2");
    VM_SetIgnoreBadRefs(true);
    EXPECT_EQ(Run("balanced").val, 5);
    VM_SetIgnoreBadRefs(false);

    // Self and other of byte-code bodies: bound or not, the kind of self value, the option bit.
    struct SelfCase
    {
        const char* what;
        bool bound;
        bool objectSelfValue;
        bool optionClear;
        QFLObject* self;
        QFLObject* other;
    };
    // Self is the bound object if there is one, else the self value's object, else the caller's
    // self. Other is the caller's other when the option is set. When clear, it is the object a
    // binding displaced from self (selfStruct in the fourth row), and otherwise the caller's self.
    const SelfCase cases[] = {
        {"unbound, object, clear", false, true, true, selfStruct.pObj, m_self},
        {"unbound, object, set", false, true, false, selfStruct.pObj, other.pObj},
        {"unbound, number, clear", false, false, true, m_self, m_self},
        {"bound, object, clear", true, true, true, bound.pObj, selfStruct.pObj},
        {"bound, object, set", true, true, false, bound.pObj, other.pObj},
        {"bound, number, clear", true, false, true, bound.pObj, m_self},
        {"unbound, number, set", false, false, false, m_self, other.pObj},
        {"bound, number, set", true, false, false, bound.pObj, other.pObj},
    };
    for (const SelfCase& c : cases)
    {
        Code_SetMethodCallOption(c.optionClear);
        // The number 3 stands for a self value that carries no object, so the call has to fall
        // back on the caller's self.
        const RValue selfValue = c.objectSelfValue ? selfStruct : RValue::MakeReal(3);
        for (const char* which : {"who_self", "who_other"})
            // A method with no members is entered by the fast loop once its code's entry is known,
            // one holding a "length" of 0 (nothing to pad) by the general value call: both run the
            // body on the same self and other.
            for (const bool withLength : {false, true})
            {
                SCOPED_TRACE(std::string(c.what) + " " + which + (withLength ? " with a length" : ""));
                RValue method = MethodOf(which, c.bound ? bound.pObj : nullptr);
                if (withLength) *method.pObj->GetMemberByName("length") = RValue::MakeReal(0);
                TestArgs() = {method, selfValue};
                RValue r;
                // Script_Perform is called directly so that the caller has a self and an other
                // that differ. With the same object in both places, a mix-up of the two would go
                // unseen.
                Script_Perform(Script_FindId("value"), m_self, other.pObj, 0, &r, nullptr);
                ASSERT_EQ(r.kind & KIND_MASK, VALUE_OBJECT);
                EXPECT_EQ(r.pObj, std::string(which) == "who_self" ? c.self : c.other);
            }
    }
    // Puts back the value the rest of the test runs with; the last row of the table left the
    // option at false.
    Code_SetMethodCallOption(true);

    // Bound arguments come first.
    RValue boundArgs;
    // Bound 10 and 20 plus the passed "x" make three arguments. kinds lists their kinds in order
    // as "0,0,1", two numbers and then a string, and first returns argument 0, which must be the
    // bound 10 and not the "x".
    RValue_SetArray(&boundArgs, Array_Create());
    RValue ten = RValue::MakeReal(10), twenty = RValue::MakeReal(20);
    Array_SetOrAssign(&boundArgs, &ten, nullptr, 0);
    Array_SetOrAssign(&boundArgs, &twenty, nullptr, 1);
    for (const char* which : {"kinds", "first"})
    {
        RValue method = MethodOf(which, nullptr);
        *method.pObj->GetMemberByName("[[BoundArgs]]") = boundArgs;
        TestArgs() = {method, RValue::MakeReal(-1)};
        RValue r = Run("with_one");
        if (std::string(which) == "kinds")
            EXPECT_STREQ(RValue_StringText(&r), "0,0,1");
        else
            EXPECT_EQ(r.val, 10);
    }

    // A native body: self is the self value's object, other the caller's self.
    RValue native;
    static_cast<QFLMethod*>(RValue_NewMethodObject(&native))->m_native = RecordSelf;
    TestArgs() = {native, selfStruct};
    EXPECT_EQ(Run("value").val, 77);
    EXPECT_EQ(g_nativeSelf, selfStruct.pObj);
    EXPECT_EQ(g_nativeOther, m_self);

    // A constructor without new; a script that does not exist.
    Script_GetRecord(Script_Find("ctor"))->m_code->m_flags |= static_cast<int32_t>(0x80000000u);
    // The line above sets the flag that marks the code as a constructor, so an ordinary call of it
    // is refused. The id 100077 lies beyond the scripts of this game, which start at 100000.
    EXPECT_EQ(ErrorOfRun("calls_ctor"),
              "calling a constructor directly - constructors should only be called using new");
    EXPECT_EQ(ErrorOfRun("missing"), "call to non-existent script\n");

    // An extension function through the call table.
    Extension_SetCall(3, 0, 0);
    // The call id 500003 goes to entry 3 of the extension table, which the line before points at
    // native function 0; this line fills that function in. The argument 4 comes back as 8. The
    // functions are cleared afterwards so that later tests start without them.
    Extension_SetNativeFunction(0, ExtensionNative);
    EXPECT_EQ(Run("extension").val, 8);
    Extension_ClearFunctions();
}

TEST_F(VMCalls, BoundArgumentsAreFoundAfterTheNamesAreMadeAgain)
{
    // A value call finds "[[BoundArgs]]" under the slot id of the names loaded last: the second
    // game's extra variable moves every slot id made after it.
    for (const bool extraName : {false, true})
    {
        SCOPED_TRACE(extraName ? "with an extra name" : "first game");
        // The second round adds a store to a new local, moved, ahead of the rest. That introduces
        // one more name, and the script then needs one local where the first round needs none.
        const std::string first = std::string(extraName ? "push.i.e 1\nconv.i.v\npop.v.v #-7 $moved$\n" : "") +
                                  "push.i.e 0\nconv.i.v\ncall.i test_myarg #1\nret.v\n";
        datafile::AssembledGame game;
        game.functions = {{"qfl_Script_first", first, extraName ? 1u : 0u},
                          {"qfl_Script_with_one", "push.s \"x\"\nconv.s.v\n" + Arg(1) + Arg(0) + "call.v #1\nret.v\n"}};
        ASSERT_TRUE(Load(game));
        // The bound arguments and the method are built again in each round: the method refers to a
        // script record of the game just loaded, and the member has to be stored under that game's
        // slot id.
        RValue boundArgs;
        RValue_SetArray(&boundArgs, Array_Create());
        RValue ten = RValue::MakeReal(10);
        Array_SetOrAssign(&boundArgs, &ten, nullptr, 0);
        RValue method = MethodOf("first", nullptr);
        *method.pObj->GetMemberByName("[[BoundArgs]]") = boundArgs;
        TestArgs() = {method, RValue::MakeReal(-1)};
        // If the call looked under the slot id of the first game, the second round would find no
        // bound arguments and argument 0 would be the "x" that with_one passes, not 10.
        EXPECT_EQ(Run("with_one").val, 10);
    }
}

// ---- with ----------------------------------------------------------------------------------------

namespace
{
// r = r * 10 + self.hp for each visit, over `target` pushed by `push`; returns r.
std::string WithOver(const std::string& push, const std::string& extra = "")
{
    // Visits with hp 3, 2, 1 turn r into 3, 32, 321, so the digits give both the set and the
    // order. pushenv jumps to end when there is nothing to visit, leaving 0, and popenv goes back
    // to start for the next target. As r is a local, it survives the changes of self, and the
    // script needs a local count of 1.
    return "push.d 0.0\nconv.d.v\npop.v.v #-7 $r$\n" + push + "pushenv end" + extra +
           "\nstart:\n"
           "push.v #-7 $r$\npush.d 10.0\nmul.d.v\npush.v #-1 $hp$\nadd.v.v\npop.v.v #-7 $r$\n"
           "end:\npopenv start\npush.v #-7 $r$\nret.v\n";
}
} // namespace

using VMWith = ByteCodeInstances;

TEST_F(VMWith, VisitsTargetsInOrderAndRestores)
{
    datafile::AssembledGame game;
    // A value as target is given in two ways: on top of the stack with the extra pushenv operand,
    // as in struct, or under a -9, as in undefined_value. leave_early quits through the popenv
    // with an operand and then branches past the normal popenv, which would otherwise run with no
    // block of its own.
    game.functions = {
        {"qfl_Script_parents", WithOver("push.i 0\n"), 1},
        {"qfl_Script_noone", WithOver("push.i -4\n"), 1},
        {"qfl_Script_empty_object", WithOver("push.i 2\n"), 1},
        {"qfl_Script_global", WithOver("push.i -5\n"), 1},
        {"qfl_Script_local", WithOver("push.i -7\n"), 1},
        {"qfl_Script_struct", WithOver(Arg(0), " #0x800000"), 1},
        {"qfl_Script_undefined_value",
         "push.d 0.0\nconv.d.v\npop.v.v #-7 $r$\n" + Arg(1) +
             "push.i -9\npushenv end\nstart:\ncall.i test_count #0\npopz.v\n"
             "end:\npopenv start\npush.v #-7 $r$\nret.v\n",
         1},
        {"qfl_Script_stray_popenv", "start:\npush.i 0\npush.i 0\npopenv start\nret.i\n"},
        {"qfl_Script_self_after",
         "push.i 0\npushenv end\nstart:\nend:\npopenv start\ncall.i @@This@@ #0\nret.v\n"},
        {"qfl_Script_leave_early",
         "push.i 0\npushenv end\nstart:\ncall.i test_count #0\npopz.v\n"
         "popenv #0xF00000\nb after\nend:\npopenv start\nafter:\ncall.i @@This@@ #0\nret.v\n"},
    };
    ASSERT_TRUE(Load(game));
    Instance* a = Make(100001, kParent);
    Instance* b = Make(100002, kParent);
    SetMember(a, "hp", 1);
    SetMember(b, "hp", 2);
    // Two instances: the first, then the second.
    EXPECT_EQ(Run("parents").val, 12);
    // Three: the last collected first.
    Instance* c = Make(100003, kChild);
    SetMember(c, "hp", 3);
    EXPECT_EQ(Run("parents").val, 321);
    EXPECT_EQ(Run("noone").val, 0);
    EXPECT_EQ(Run("empty_object").val, 0);
    EXPECT_EQ(ErrorOfRun("global"), "Cannot use global in with statement");
    EXPECT_EQ(ErrorOfRun("local"), "Cannot use local in with statement");
    TestArgs() = {Struct(5)};
    EXPECT_EQ(Run("struct").val, 5);

    // An undefined value (-9) skips the block; a popenv with no block of its own is refused.
    TestArgs() = {Struct(5), RValue()};
    // test_count raises this counter in the block's body, so 0 after the run proves that the body
    // was skipped; the returned 0 alone could also come from a body that leaves r untouched.
    TestCalls() = 0;
    EXPECT_EQ(Run("undefined_value").val, 0);
    EXPECT_EQ(TestCalls(), 0);
    EXPECT_EQ(ErrorOfRun("stray_popenv"), "popenv without a matching pushenv");

    RValue r = Run("self_after");
    EXPECT_EQ(r.pObj, m_self);
    // Leaving early frees the list and restores self.
    Run("leave_early"); // the caches are made
    TestCalls() = 0;
    // Taken after a first run, since that one allocates caches that stay. The second run must
    // leave the total unchanged, and the count of 1 shows that the block was left on the first of
    // three instances.
    const int64_t before = MemoryManager::TotalTracked();
    r = Run("leave_early");
    EXPECT_EQ(TestCalls(), 1);
    EXPECT_EQ(r.pObj, m_self);
    EXPECT_EQ(MemoryManager::TotalTracked(), before);
}

TEST_F(VMWith, VisitsWhatTheInstanceCollectionGivesLastFirst)
{
    // with (target) r = r * 10 + hp over instances 1..6 (hp = their number) of o_parent, o_child,
    // o_parent, o_child, o_other and o_child, before the pending lists are applied: 6 parked and being
    // activated again, 5 changing into o_child, or both. The visits are the collection's, last first.
    enum class Start
    {
        Plain,
        Activating,
        Changing,
        Both,
    };
    // The digits of visits are instance numbers in visiting order. A plain loop over o_parent
    // gives 64321: number 5 is an o_other and is left out. While 5 is changing object it is
    // reached both by its old object and by its new one, where it comes first: 564321. An instance
    // still being activated is reached through its object but not through -3.
    struct Case
    {
        const char* what;
        Start start;
        int32_t target;
        double visits;
    } cases[] = {
        {"an object and its descendants", Start::Plain, kParent, 64321},
        {"a child object", Start::Plain, kChild, 642},
        {"all", Start::Plain, -3, 654321},
        {"an object of one", Start::Plain, kOther, 5},
        {"one being activated", Start::Activating, kParent, 64321},
        {"one being activated, all", Start::Activating, -3, 54321},
        {"one changing object", Start::Changing, kParent, 564321},
        {"one changing, its new object", Start::Changing, kChild, 5642},
        {"one changing, its old object", Start::Changing, kOther, 5},
        {"one changing and one being activated", Start::Both, kParent, 654321},
    };
    datafile::AssembledGame game;
    // The script names use target + 3, because a minus sign would get in the way in a name: -3
    // becomes with0 and the object indexes follow from with3.
    for (const int32_t target : {int32_t{kParent}, int32_t{kChild}, int32_t{kOther}, int32_t{-3}})
        game.functions.push_back({"qfl_Script_with" + std::to_string(target + 3),
                                  WithOver("push.i " + std::to_string(target) + "\n"), 1});
    ASSERT_TRUE(Load(game));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case starts from nothing, so the ids from 100001 can be used again and no pending
        // activation or object change from the case before affects the visits.
        Instances_FreeAll();
        InstanceLists_Free();
        std::vector<Instance*> made;
        for (const int32_t object : {kParent, kChild, kParent, kChild, kOther, kChild})
        {
            // The size is read before the push for the id and after it for hp, so the first
            // instance has id 100001 and hp 1, and the sixth has id 100006 and hp 6.
            made.push_back(Make(100001 + static_cast<int32_t>(made.size()), object));
            SetMember(made.back(), "hp", static_cast<double>(made.size()));
        }
        if (c.start == Start::Activating || c.start == Start::Both)
        {
            // The deactivation is applied in full by UpdateActivation and its list emptied; the
            // Activate that follows then leaves a fresh entry waiting. The ASSERT makes sure that
            // the change is still pending, which is what these rows are about.
            made[5]->Deactivate();
            m_room.UpdateActivation();
            g_InstanceLists.activationChanges.Clear();
            made[5]->Activate();
            ASSERT_GT(g_InstanceLists.activationChanges.count, 0);
        }
        if (c.start == Start::Changing || c.start == Start::Both)
        {
            // made[4] is instance number 5, the one o_other. Its change to o_child stays in the
            // list of pending object changes when the script runs.
            made[4]->ChangeObject(kChild);
            ASSERT_GT(g_InstanceLists.objectChanges.count, 0);
        }
        std::vector<QFLObject*> collected;
        // The hook returns the instances in collection order and the loop reads them backwards,
        // building the same decimal number as the script. The table is thus checked against the
        // collection first, and the byte code's with block against the table after that.
        g_VariableInstanceHooks.collectActive(c.target, &collected);
        double expected = 0;
        for (auto it = collected.rbegin(); it != collected.rend(); ++it)
            expected = expected * 10 + Member(*it, "hp");
        EXPECT_EQ(expected, c.visits);
        EXPECT_EQ(Run("with" + std::to_string(c.target + 3)).val, c.visits);
    }
}
