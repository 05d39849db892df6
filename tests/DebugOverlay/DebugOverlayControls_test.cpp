// The overlay's script controls without a graphics device: references made by ref_create (names,
// reads and writes through instances, members, elements and index references), the weak hold on
// their targets, the built-ins' errors that make nothing (also in quiet mode), the drop-down
// specifications and value lists, the hidden callback globals, and Copy and Paste of a section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <json-c/json.h>

#include "BuiltinCall.h"
#include "Code/Code_Error.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_RefValid.h"
#include "Code/Code_Variable.h"
#include "Debug/Debug_Overlay.h"
#include "DebugOverlay/DebugOverlay_Controls.h"
#include "DebugOverlay/DebugOverlay_View.h"
#include "DebugOverlay/DebugOverlay_Window.h"
#include "Code/Code_Method.h"
#include "Code/Code_Convert.h"
#include "DebugOverlay/imgui_impl_QF.h"
#include "Function/Function_Graphic.h"
#include "Instance/Instance_Destroy.h"
#include "InstanceGame.h"
#include "Object/JS_Object.h"
#include "Object/WeakRef.h"
#include "Variable/Variable_Access.h"

namespace
{
// SetUp makes the fixture's instance under this id, and the tests hand the same number to
// ref_create as the target, so the two must agree.
constexpr int32_t kId = 100001;

bool Truth(const RValue& v)
{
    return RValue_ToBool(&v);
}

// Packs a type and a record index into one reference value: DBGREF_TYPE goes in the upper 32 bits
// and the index in the lower 32, the layout IndexOf takes apart again.
RValue DbgRefValue(int32_t index)
{
    return RValue::MakeRef(DBGREF_TYPE, index);
}

// Inverse of DbgRefValue. The checks are non-fatal, so an index comes back even from a value that
// is no dbgref; the test is then marked failed but runs on with a meaningless index.
int32_t IndexOf(const RValue& ref)
{
    EXPECT_EQ(ref.Kind(), static_cast<uint32_t>(VALUE_REF));
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint64_t>(ref.v64) >> 32), DBGREF_TYPE);
    return static_cast<int32_t>(ref.v64 & 0xFFFFFFFF);
}

// The controls of the last section, in order.
std::vector<DbgNode*> Controls()
{
    std::vector<DbgNode*> out;
    // Before any view exists there is no last view, and the result is an empty list rather than a
    // failure, so tests can count controls before and after a call that should make none.
    DbgView* view = DebugOverlay_GetViewWindow() != nullptr ? DebugOverlay_GetViewWindow()->lastView : nullptr;
    if (view == nullptr || view->lastSection == nullptr) return out;
    // The list borrows the nodes from the section; the pointers are good only until the views are
    // deleted, as TearDown does.
    for (DbgNode* c = view->lastSection->firstControl; c != nullptr; c = c->next)
        out.push_back(c);
    return out;
}

class DbgControls : public instancegame::InstanceTest
{
  protected:
    // Gives each test an empty function table, a global object of its own, no views and one
    // instance. Reference records are not reset here, so tests compare g_DbgRefTable counts with
    // an earlier reading and never with a fixed number.
    void SetUp() override
    {
        InstanceTest::SetUp();
        DebugOverlay_ResetSwitches();
        Code_Function_Free();
        InitGraphicFunctions();
        // Must be saved before JS_SetGlobal replaces it, since TearDown puts this pointer back.
        m_savedGlobal = g_pGlobal;
        JS_SetGlobal(QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
        // The new global object is rooted by hand so that the full collections some tests run do
        // not free it.
        GC_AddRoot(g_pGlobal);
        DbgView_DeleteAll();
        m_instance = Make(kId, instancegame::kParent);
        Set("hp", R(40));
        // The instance's pos and the struct's pos hold different numbers, so a read through the
        // wrong one shows: element 2 is 30 here and 3 inside body.
        Set("pos", Arr({R(10), R(20), R(30)}));
        Set("which", R(1));
        RValue body = NewPlainStruct();
        RValue inner = Arr({R(1), R(2), R(3)});
        body.pObj->SetMemberValue("pos", &inner, 7);
        Set("body", body);
    }
    // Views go first, while the global object that holds the buttons' functions is still in place.
    // The root must be removed before JS_SetGlobal, because g_pGlobal names the test's own object
    // only until then.
    void TearDown() override
    {
        DbgView_DeleteAll();
        DebugOverlay_ResetSwitches();
        Error_SetQuiet(false);
        Error_ClearMarked();
        GC_RemoveRoot(g_pGlobal);
        JS_SetGlobal(m_savedGlobal);
        Code_Function_Free();
        Nursery_Reset();
        InstanceTest::TearDown();
    }
    // ASSERT_TRUE leaves only this helper, not the test that called it, so a failed assignment is
    // recorded and the test goes on with the old value.
    void Set(const char* name, const RValue& value)
    {
        ASSERT_TRUE(Variable_SetValue(m_instance, Code_Variable_FindOrAdd(name), ARRAY_INDEX_NONE, &value));
    }
    // Uses EXPECT because gtest's ASSERT macros cannot return from a function with a result; on
    // failure the caller gets whatever v then holds.
    RValue Get(const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue v;
        EXPECT_TRUE(Variable_GetValue(m_instance, Code_Variable_FindOrAdd(name), index, &v));
        return v;
    }
    // Turns a failed read into a marker text, so one string comparison covers both the value and
    // the failure.
    static std::string Read(int32_t ref)
    {
        RValue v;
        if (!DbgRef_Read(DbgRef_Get(ref), &v)) return "<unreadable>";
        return TextOf(v);
    }
    static std::string Name(int32_t ref) { return DbgRef_Get(ref)->name; }

    Instance* m_instance = nullptr;
    QFLObject* m_savedGlobal = nullptr;
};

TEST_F(DbgControls, ReferencesNameReadAndWriteTheirVariables)
{
    const int32_t hp = IndexOf(Call("ref_create", {R(kId), Str("hp")}));
    EXPECT_EQ(Name(hp), "hp");
    EXPECT_EQ(Read(hp), "40");
    // The write goes through the reference and the check reads the instance variable directly, so
    // a reference that merely cached the value would fail.
    const RValue written = R(55);
    ASSERT_TRUE(DbgRef_Write(DbgRef_Get(hp), &written));
    EXPECT_EQ(Get("hp").val, 55) << "the write reaches inst.hp";
    EXPECT_EQ(Name(IndexOf(Call("ref_create", {ObjectValue(m_instance), Str("hp")}))), "hp") << "an instance value";

    // A root reference to one element, and children of a reference: an element by number, a member
    // of a struct value, an element chosen by another reference.
    const int32_t second = IndexOf(Call("ref_create", {R(kId), Str("pos"), R(1)}));
    EXPECT_EQ(Name(second), "pos@1");
    EXPECT_EQ(Read(second), "20");
    const int32_t pos = IndexOf(Call("ref_create", {R(kId), Str("pos")}));
    const int32_t which = IndexOf(Call("ref_create", {R(kId), Str("which")}));
    // A child takes its parent's name plus "@" and the index. Indices count from zero, so 2
    // selects the third element, 30.
    const int32_t element = IndexOf(Call("ref_create", {DbgRefValue(pos), R(2)}));
    EXPECT_EQ(Name(element), "pos@2");
    EXPECT_EQ(Read(element), "30");
    // Here the index is itself a reference: which holds 1, so the child reads pos[1], 20, and its
    // name shows the index reference's name instead of a number.
    const int32_t chosen = IndexOf(Call("ref_create", {DbgRefValue(pos), DbgRefValue(which)}));
    EXPECT_EQ(Name(chosen), "pos@which");
    EXPECT_EQ(Read(chosen), "20");
    Set("which", R(0));
    EXPECT_EQ(Read(chosen), "10") << "the index is read on every evaluation";
    // which is 0 by now, so the write through chosen lands in pos[0] while element still means
    // pos[2]; only the middle 20 survives.
    const RValue seven = R(7);
    ASSERT_TRUE(DbgRef_Write(DbgRef_Get(chosen), &seven));
    ASSERT_TRUE(DbgRef_Write(DbgRef_Get(element), &seven));
    EXPECT_EQ(TextOf(Get("pos")), "[ 7,20,7 ]");
    const int32_t whole = IndexOf(Call("ref_create", {DbgRefValue(pos)}));
    EXPECT_EQ(Name(whole), "pos");
    EXPECT_EQ(Read(whole), "[ 7,20,7 ]");
    // The same index reference given straight to a root reference, without a parent. which is
    // still 0, so it reads the 7 just written to pos[0].
    const int32_t byIndexRef = IndexOf(Call("ref_create", {R(kId), Str("pos"), DbgRefValue(which)}));
    EXPECT_EQ(Name(byIndexRef), "pos@which");
    EXPECT_EQ(Read(byIndexRef), "7");

    // A member of a struct value: named after the parent, with "@" and the index when there is one.
    RValue point = NewPlainStruct();
    RValue x = R(3);
    point.pObj->SetMemberValue("x", &x, 7);
    // The variable and the local point share one struct object, which lets the test check a write
    // made through the reference by looking into point later on.
    Set("point", point);
    const int32_t pointRef = IndexOf(Call("ref_create", {R(kId), Str("point")}));
    const int32_t member = IndexOf(Call("ref_create", {DbgRefValue(pointRef), Str("x")}));
    EXPECT_EQ(Name(member), "point");
    EXPECT_EQ(Read(member), "3");
    // With a member name and an index: named after the parent with "@" and the index.
    const int32_t body = IndexOf(Call("ref_create", {R(kId), Str("body")}));
    // The name is built from the parent and the index alone: the member name pos does not appear
    // in it, so references to element 2 of two different members of body would share the name
    // body@2.
    const int32_t bodyPos = IndexOf(Call("ref_create", {DbgRefValue(body), Str("pos"), R(2)}));
    EXPECT_EQ(Name(bodyPos), "body@2");
    EXPECT_EQ(Read(bodyPos), "3");
    ASSERT_TRUE(DbgRef_Write(DbgRef_Get(member), &seven));
    EXPECT_EQ(point.pObj->GetMemberForRead(Code_Variable_FindOrAdd("x"))->val, 7);
    // A member of a value that is neither a struct nor an instance cannot be evaluated or written.
    const int32_t hpMember = IndexOf(Call("ref_create", {DbgRefValue(hp), Str("x")}));
    // Creating the reference succeeded, as IndexOf checked; the number 40 or 55 behind hp only
    // matters once the member is evaluated.
    EXPECT_EQ(Read(hpMember), "<unreadable>");
    EXPECT_FALSE(DbgRef_Write(DbgRef_Get(hpMember), &seven));
    // Still the 55 written at the start of the test, so the refused write did not replace the
    // parent's value either.
    EXPECT_EQ(Get("hp").val, 55);
}

// Runs each bad call twice, with errors reported and in quiet mode, and compares the number of
// reference records and of controls around it. A built-in that made its record before checking all
// its arguments would fail here.
TEST_F(DbgControls, ErrorsMakeNothingAlsoInQuietMode)
{
    const int32_t hp = IndexOf(Call("ref_create", {R(kId), Str("hp")}));
    // Two references of other types; the expected messages call them sprite and ds_list.
    const RValue sprite = RValue::MakeRef(0x1000001, 0);
    const RValue list = RValue::MakeRef(0x2000001, 0);
    const struct
    {
        const char* builtin;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"ref_create", {sprite, Str("hp")}, "argument 0 invalid handle, expecting dbgref got sprite"},
        {"ref_create", {DbgRefValue(hp), list}, "argument 1 invalid handle, expecting dbgref got ds_list"},
        {"ref_create", {R(-4), Str("hp")}, "Unable to create a ref"},
        {"ref_create", {R(kId), Str("hp"), sprite}, "argument 1 invalid handle, expecting dbgref got sprite"},
        {"dbg_drop_down", {DbgRefValue(hp), Str("a,b"), Arr({Str("x")})},
         "dbg_drop_down :: when value array is not provided, label array is not supported."},
        {"dbg_button", {Str("b"), R(-7)}, "argument 1 needs to be function"},
        {"dbg_sprite_button", {R(-7), DbgRefValue(hp), DbgRefValue(hp)}, "argument 0 needs to be function"},
    };
    for (const bool quiet : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.builtin) + (quiet ? " quiet" : ""));
            // Taken anew for each call, because hp above and earlier tests have already left
            // records in the table.
            const int32_t refs = g_DbgRefTable.count;
            const size_t controls = Controls().size();
            Error_SetQuiet(quiet);
            const std::string message = ErrorOfCall(c.builtin, c.args);
            // The mark has to be read before Error_ClearMarked below wipes it. Clearing it after
            // every call keeps one case's error from satisfying the next one's check.
            const bool marked = Error_IsMarked();
            Error_SetQuiet(false);
            Error_ClearMarked();
            // Quiet mode is judged by the mark alone, the normal mode by the message text.
            if (quiet)
                EXPECT_TRUE(marked);
            else
                EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_EQ(g_DbgRefTable.count, refs);
            EXPECT_EQ(Controls().size(), controls);
        }

    // Indices the getter accepts (below the capacity) but that name no record make nothing and
    // report nothing; the getter's own range check reports the rest.
    if (g_DbgRefTable.capacity == g_DbgRefTable.count) Call("ref_create", {R(kId), Str("hp")});
    // The next checks need a slot that is allocated but unused. When the table is full, the extra
    // ref_create above makes it grow: with 15 of 15 used it becomes 16 of 22.
    ASSERT_GT(g_DbgRefTable.capacity, g_DbgRefTable.count);
    const RValue unused = DbgRefValue(g_DbgRefTable.count);
    // The validity check goes by capacity, not by count: the first unused index passes, the index
    // equal to the capacity does not.
    EXPECT_TRUE(Ref_IsValid(DBGREF_TYPE, g_DbgRefTable.count));
    EXPECT_FALSE(Ref_IsValid(DBGREF_TYPE, g_DbgRefTable.capacity));
    const int32_t refs = g_DbgRefTable.count;
    EXPECT_EQ(ErrorOfCall("ref_create", {unused, Str("hp")}), "");
    EXPECT_EQ(ErrorOfCall("dbg_watch", {unused}), "");
    // An array makes a slider for each element that names a record. The unused one is skipped
    // without stopping the rest, and hp's existing record is used, so the table does not grow.
    EXPECT_EQ(ErrorOfCall("dbg_slider", {Arr({unused, DbgRefValue(hp)})}), "");
    EXPECT_EQ(g_DbgRefTable.count, refs);
    ASSERT_EQ(Controls().size(), 1u) << "only the array's readable element made a slider";
    EXPECT_NE(ErrorOfCall("dbg_watch", {DbgRefValue(g_DbgRefTable.capacity)}).find("invalid reference to (dbgref)"),
              std::string::npos);
    // A string as a button's function makes no button and reports nothing.
    EXPECT_EQ(ErrorOfCall("dbg_button", {Str("b"), Str("not a function")}), "");
    EXPECT_EQ(Controls().size(), 1u);
}

// Creates references one by one and checks the capacity each time it changes. The 40 calls reach a
// growth only while fewer than 40 slots are free at the start, so the count has to be raised if
// the tests before it ever leave a much larger table.
TEST_F(DbgControls, TheTableGrowsTo15ThenByHalfTheUsedCount)
{
    // Records are never removed: grow the table from wherever earlier cases left it.
    int32_t capacity = g_DbgRefTable.capacity;
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 40; ++i)
    {
        // Read before the call, since the growth happens inside the call that finds the table
        // full.
        const int32_t used = g_DbgRefTable.count;
        IndexOf(Call("ref_create", {R(kId), Str("hp")}));
        if (g_DbgRefTable.capacity != capacity)
        {
            EXPECT_EQ(used, capacity) << "grows only when full";
            // Half again the used count, rounded down, but never below 15: 10 used gives 15, 11
            // gives 16, 15 gives 22, and 22 gives 33.
            EXPECT_EQ(g_DbgRefTable.capacity, used < 11 ? 15 : static_cast<int32_t>(used * 1.5));
            capacity = g_DbgRefTable.capacity;
            seen.push_back(capacity);
        }
    }
    EXPECT_FALSE(seen.empty());
}

TEST_F(DbgControls, AReferenceNeverKeepsItsTargetAndFailsQuietlyOnceItIsCollected)
{
    const int32_t hp = IndexOf(Call("ref_create", {R(kId), Str("hp")}));
    const int32_t pos = IndexOf(Call("ref_create", {R(kId), Str("pos")}));
    const int32_t element = IndexOf(Call("ref_create", {DbgRefValue(pos), R(0)}));
    DbgRef* ref = DbgRef_Get(hp);
    ASSERT_NE(ref->target, nullptr);
    // Rooting keeps the WeakRef object itself alive, so its m_target can still be inspected after
    // the collection; it does not keep the instance alive.
    EXPECT_TRUE(GC_IsRoot(ref->target)) << "the weak reference is a collector root";
    EXPECT_EQ(ref->target->m_target, m_instance);
    // A control on the same reference must not hold the instance either.
    Call("dbg_watch", {DbgRefValue(hp)});

    // The instance is destroyed, then taken out of the room, then collected; only after all three
    // is its memory expected to be gone. From here on m_instance dangles, so the rest of the test
    // goes through references only and must not call Set or Get.
    Instance_Destroy(m_instance, false, true);
    m_room.RemoveDeadInstances();
    GC_CollectFull();
    EXPECT_EQ(ref->target->m_target, nullptr) << "the destroyed instance was freed; the reference did not hold it";
    const RValue v = R(1);
    // Includes the child reference, which reaches the instance through its parent pos and has to
    // fail along with it.
    for (int32_t r : {hp, pos, element})
    {
        EXPECT_EQ(Read(r), "<unreadable>");
        EXPECT_FALSE(DbgRef_Write(DbgRef_Get(r), &v));
    }
    // A struct that only a reference names is collected too.
    {
        RValue s = NewPlainStruct();
        const int32_t onStruct = IndexOf(Call("ref_create", {s, Str("x")}));
        // Fetched while the struct is alive, to be checked once it is gone.
        WeakRef* weak = DbgRef_Get(onStruct)->target;
        // The local value is the test's own hold on the struct. It is cleared and the nursery
        // reset before collecting, so that only the reference is left naming it.
        s.Clear();
        Nursery_Reset();
        GC_CollectFull();
        EXPECT_EQ(weak->m_target, nullptr);
    }
}

// In a specification a label without a number takes the previous value plus one, starting at 0:
// "a:5,b,c:2,d" gives 5, 6, 2, 3. An empty label still takes a value, and only the first number
// after a label counts, so "x:7:8,,y" gives 7, 8, 9. A number too large for 32 bits is held at
// 2147483647.
TEST_F(DbgControls, DropDownSpecificationsAndValueLists)
{
    const int32_t hp = IndexOf(Call("ref_create", {R(kId), Str("hp")}));
    const struct
    {
        const char* spec;
        std::vector<std::string> labels;
        // 64 bits wide because counting on from the held maximum goes past the 32-bit range: the
        // label after it gets 2147483648.
        std::vector<int64_t> values;
    } cases[] = {
        {"low,mid,high", {"low", "mid", "high"}, {0, 1, 2}},
        {"off:0,slow:5,fast", {"off", "slow", "fast"}, {0, 5, 6}},
        {"a:5,b,c:2,d", {"a", "b", "c", "d"}, {5, 6, 2, 3}},
        {"one", {"one"}, {0}},
        {"x:7:8,,y", {"x", "", "y"}, {7, 8, 9}},
        {"big:99999999999,next,neg:-3", {"big", "next", "neg"}, {2147483647, 2147483648LL, -3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.spec);
        Call("dbg_drop_down", {DbgRefValue(hp), Str(c.spec), Str("Speed")});
        // Every pass adds another drop-down to the same section, so the one just made is the last.
        auto* d = static_cast<DbgDropDown*>(Controls().back());
        EXPECT_STREQ(d->label, "Speed");
        ASSERT_EQ(d->count, static_cast<int32_t>(c.labels.size()));
        // A specification fills intValues and leaves values null; a values array does the reverse,
        // as checked further down. Code that uses a drop-down has to look at which of the two is
        // set.
        EXPECT_EQ(d->values, nullptr);
        for (int32_t i = 0; i < d->count; ++i)
        {
            EXPECT_EQ(d->labels[i], c.labels[i]);
            EXPECT_EQ(d->intValues[i], c.values[i]);
        }
    }
    // A values array: labels are the values' texts, or those of a label array (then the fourth
    // argument is the label).
    Call("dbg_drop_down", {DbgRefValue(hp), Arr({Str("x"), Str("y")})});
    auto* d = static_cast<DbgDropDown*>(Controls().back());
    // Without a label argument the control takes the reference's name.
    EXPECT_STREQ(d->label, "hp");
    ASSERT_EQ(d->count, 2);
    EXPECT_STREQ(d->labels[0], "x");
    EXPECT_STREQ(d->labels[1], "y");
    EXPECT_EQ(TextOf(d->values[1]), "y");
    EXPECT_EQ(d->intValues, nullptr);
    Call("dbg_drop_down", {DbgRefValue(hp), Arr({R(1), R(2), R(3)}), Arr({Str("one"), Str("two")}), Str("L")});
    d = static_cast<DbgDropDown*>(Controls().back());
    EXPECT_STREQ(d->label, "L");
    // The count follows the values, not the labels, so code that reads labels must expect null
    // entries.
    ASSERT_EQ(d->count, 3);
    EXPECT_STREQ(d->labels[1], "two");
    EXPECT_EQ(d->labels[2], nullptr) << "a value beyond the labels has none";
}

// A callback that does nothing; the tests only compare which function object is stored and never
// press a button.
RValue* NoCall(QFLObject*, QFLObject*, RValue* result, int32_t, RValue**)
{
    return result;
}

TEST_F(DbgControls, ButtonsKeepTheirFunctionsInHiddenGlobalsFromOneCounter)
{
    RValue first, second;
    // Both methods wrap the same native function but are separate objects, so comparing pObj tells
    // them apart and would reveal a swap or an overwritten global.
    RValue_NewMethod(&first, NoCall, nullptr);
    RValue_NewMethod(&second, NoCall, nullptr);
    const int32_t hp = IndexOf(Call("ref_create", {R(kId), Str("hp")}));
    Call("dbg_button", {Str("First"), first});
    Call("dbg_sprite_button", {second, DbgRefValue(hp), DbgRefValue(hp)});
    const std::vector<DbgNode*> controls = Controls();
    ASSERT_EQ(controls.size(), 2u);
    auto* button = static_cast<DbgButton*>(controls[0]);
    auto* spriteButton = static_cast<DbgSprite*>(controls[1]);
    EXPECT_STREQ(button->label, "First");
    EXPECT_EQ(button->width, 150);
    EXPECT_EQ(button->height, 25);
    EXPECT_EQ(button->fullRow, 1);
    // Image and button share the DbgSprite type; this flag tells them apart.
    ASSERT_TRUE(spriteButton->isButton);
    EXPECT_EQ(spriteButton->background, 0xff000000u);
    EXPECT_EQ(spriteButton->tint, 0xffffffffu);
    // The call passes no label, so this one was made by the control itself.
    EXPECT_EQ(spriteButton->label[0], '#');
    // The two hidden globals come from one counter and hold each its own function.
    const std::string a = button->ref->name, b = spriteButton->callback->name;
    // With position 0, rfind matches only at the start of the name. The prefix is eight characters
    // long, hence substr(8) below to reach the number.
    ASSERT_EQ(a.rfind("@@DbgRef", 0), 0u);
    ASSERT_EQ(b.rfind("@@DbgRef", 0), 0u);
    const int32_t na = std::stoi(a.substr(8)), nb = std::stoi(b.substr(8));
    // Consecutive numbers are compared rather than fixed ones, because the counter may already
    // have been advanced by earlier tests.
    EXPECT_EQ(nb, na + 1);
    RValue va, vb;
    ASSERT_TRUE(Variable_Global_Get(Code_Variable_FindOrAdd(a.c_str()), ARRAY_INDEX_NONE, &va));
    ASSERT_TRUE(Variable_Global_Get(Code_Variable_FindOrAdd(b.c_str()), ARRAY_INDEX_NONE, &vb));
    EXPECT_EQ(va.pObj, first.pObj);
    EXPECT_EQ(vb.pObj, second.pObj);
    // A reference of another type than dbgref is refused by the reference getter.
    EXPECT_NE(ErrorOfCall("dbg_button", {Str("b"), RValue::MakeRef(0x2000001, 0)}).find("expecting a dbgref"),
              std::string::npos);
    EXPECT_EQ(Controls().size(), 2u);
}

// Stands in for the system clipboard for as long as it lives and puts the earlier hooks back when
// destroyed, even if an assertion leaves the test early. The hooks capture nothing, so the text is
// static and outlives each object: a new one starts with whatever the last one left.
class FakeClipboard
{
  public:
    FakeClipboard() : m_saved(DebugOverlay_GetClipboard())
    {
        DebugOverlayClipboard c;
        c.hasText = [] { return !Text().empty(); };
        // The pointer is good only until the text is next set.
        c.getText = [] { return Text().c_str(); };
        c.setText = [](const char* t) { Text() = t; };
        DebugOverlay_SetClipboard(c);
    }
    ~FakeClipboard() { DebugOverlay_SetClipboard(m_saved); }
    static std::string& Text()
    {
        static std::string text;
        return text;
    }

  private:
    DebugOverlayClipboard m_saved;
};

TEST_F(DbgControls, CopyAndPasteOfASectionGoByTheReferencesNames)
{
    FakeClipboard clipboard;
    Set("flag", RValue::MakeBool(true));
    const int32_t hp = IndexOf(Call("ref_create", {R(kId), Str("hp")}));
    const int32_t flag = IndexOf(Call("ref_create", {R(kId), Str("flag")}));
    const int32_t pos = IndexOf(Call("ref_create", {R(kId), Str("pos")}));
    const int32_t body = IndexOf(Call("ref_create", {R(kId), Str("body")}));
    // A child reference among root ones, to show that its built name, body@2, serves as the key.
    const int32_t pos2 = IndexOf(Call("ref_create", {DbgRefValue(body), Str("pos"), R(2)}));
    // Made before the controls, because they go into the latest section.
    RValue section = Call("dbg_section", {Str("S")});
    Call("dbg_slider", {DbgRefValue(hp), R(0), R(100)});
    Call("dbg_checkbox", {DbgRefValue(flag), Str("Flag")});
    Call("dbg_watch", {DbgRefValue(pos)});
    Call("dbg_text_input", {DbgRefValue(pos2)});
    auto* s = static_cast<DbgSection*>(section.ptr);
    s->CopyToClipboard();
    json_object* copied = json_tokener_parse(FakeClipboard::Text().c_str());
    ASSERT_NE(copied, nullptr) << FakeClipboard::Text();
    json_object* value = nullptr;
    // The value handed out is borrowed from the parsed tree; only copied is released, once, after
    // the last check.
    ASSERT_TRUE(json_object_object_get_ex(copied, "hp", &value));
    EXPECT_EQ(json_object_get_double(value), 40);
    ASSERT_TRUE(json_object_object_get_ex(copied, "flag", &value));
    EXPECT_TRUE(json_object_get_boolean(value));
    EXPECT_FALSE(json_object_object_get_ex(copied, "pos", nullptr)) << "a watch takes no part";
    ASSERT_TRUE(json_object_object_get_ex(copied, "body@2", &value)) << "a child is copied under its own name";
    EXPECT_EQ(json_object_get_double(value), 3);
    // Four controls but three keys: the slider, the checkbox and the text input.
    EXPECT_EQ(json_object_object_length(copied), 3);
    json_object_put(copied);

    const std::string text = FakeClipboard::Text();
    // Both variables are moved away from the copied values, so finding 40 and true again can only
    // come from the paste.
    Set("hp", R(1));
    Set("flag", RValue::MakeBool(false));
    s->PasteFromClipboard();
    EXPECT_EQ(Get("hp").val, 40);
    EXPECT_TRUE(Truth(Get("flag")));
    // A key that differs in case is not the reference's name.
    FakeClipboard::Text() = "{\"HP\": 3, \"flag\": false}";
    s->PasteFromClipboard();
    // Still 40 from the first paste. The key that matches nothing is passed over, and flag in the
    // same text is applied all the same.
    EXPECT_EQ(Get("hp").val, 40);
    EXPECT_FALSE(Truth(Get("flag")));
}
} // namespace

namespace
{
TEST_F(DbgControls, ViewsAndSectionsAsPointerValues)
{
    const RValue view = Call("dbg_view", {Str("V"), qfl::Bool(true), R(10), R(20)});
    ASSERT_EQ(view.Kind(), static_cast<uint32_t>(VALUE_PTR));
    auto* v = static_cast<DbgView*>(view.ptr);
    // Position comes from the arguments; width and height were not given, so 500 by 400 are the
    // defaults.
    EXPECT_EQ((std::vector<int32_t>{v->x, v->y, v->width, v->height}), (std::vector<int32_t>{10, 20, 500, 400}));
    const RValue section = Call("dbg_section", {Str("S"), qfl::Bool(false)});
    ASSERT_EQ(section.Kind(), static_cast<uint32_t>(VALUE_PTR));
    EXPECT_EQ(static_cast<DbgSection*>(section.ptr)->open, 0);
    EXPECT_EQ(Call("dbg_view_exists", {view}).val, 1);
    EXPECT_EQ(Call("dbg_section_exists", {section}).val, 1);
    EXPECT_EQ(Call("dbg_view_exists", {R(0)}).Kind(), static_cast<uint32_t>(VALUE_BOOL));
    EXPECT_EQ(Call("dbg_view_exists", {R(0)}).val, 0) << "not a pointer";
    Call("dbg_section_delete", {section});
    // The value still carries the deleted section's address, so the lookup has to cope with stale
    // pointers.
    EXPECT_EQ(Call("dbg_section_exists", {section}).val, 0);
    Call("dbg_view_delete", {R(1)});
    EXPECT_EQ(Call("dbg_view_exists", {view}).val, 1) << "a number deletes nothing";
    Call("dbg_view_delete", {view});
    EXPECT_EQ(Call("dbg_view_exists", {view}).val, 0);
    // A control made with no view goes to a new "Default" view and section, and shows the overlay.
    g_DebugFlags = 0;
    // The flags were cleared just before, so the shown bit checked below can only have been set by
    // this call.
    Call("dbg_same_line");
    ASSERT_NE(DebugOverlay_GetViewWindow()->lastView, nullptr);
    EXPECT_STREQ(DebugOverlay_GetViewWindow()->lastView->name, "Default");
    EXPECT_NE(g_DebugFlags & DEBUG_OVERLAY_SHOWN, 0u);
    // Only the kind of the answer is checked here, not whether it is true or false.
    EXPECT_EQ(Call("is_mouse_over_debug_overlay").Kind(), static_cast<uint32_t>(VALUE_BOOL));
    EXPECT_EQ(Call("is_keyboard_used_debug_overlay").Kind(), static_cast<uint32_t>(VALUE_BOOL));
}
} // namespace
