// Flex panels: node handles and the tree, layout read-back, styles and the struct and JSON import and
// export, and the styles the layout library lacks (gaps, space-evenly lines, position static).
#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "ScriptTest.h"

#include <cmath>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/GC_Bookkeeping.h"
#include "DebugOverlay/DebugOverlay_FlexPanel.h"
#include "Function/Function_FlexPanel.h"
#include "Object/QFLObject.h"

namespace
{
// Every test runs against a function table that holds what InitFlexPanelFunctions registers,
// because SetUp empties the table before filling it. The built-ins are then called by name through
// Call, so a test sees what a script would see.
class FlexPanel : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Code_Function_Free();
        InitFlexPanelFunctions();
    }
    void TearDown() override
    {
        // Nodes go first, while the engine state they refer to is still there: a node keeps its
        // data struct as a garbage collector root. The function table and the nursery are cleared
        // after that.
        FlexPanel_FreeAll();
        Code_Function_Free();
        Nursery_Reset();
    }
    // As a fixture member this is constructed before SetUp and destroyed after TearDown, so it
    // brackets everything the test does.
    EngineReset m_reset;
};

// An undefined source gives a node with default styles, a string is parsed as JSON and a struct is
// read member by member. Errors from the import come out of this call, so tests that expect one
// wrap it in ErrorOf.
RValue NewNode(RValue from = RValue())
{
    return Call("flexpanel_create_node", {from});
}

// A new node of the given width and height in points.
RValue Box(double w, double h)
{
    RValue n = NewNode();
    // The last argument is the unit: 1 is points and 2 is percent, the same numbers the getters
    // answer in "unit".
    Call("flexpanel_node_style_set_width", {n, R(w), R(1)});
    Call("flexpanel_node_style_set_height", {n, R(h), R(1)});
    return n;
}

void Insert(const RValue& parent, const RValue& child, int index)
{
    Call("flexpanel_node_insert_child", {parent, child, R(index)});
}

int NumChildren(const RValue& n)
{
    return static_cast<int>(Call("flexpanel_node_get_num_children", {n}).val);
}

// A value that is not a struct and a struct without the member both give null. The pointer is for
// use while the struct is alive.
RValue* MemberOf(const RValue& s, const char* name)
{
    return s.Kind() == VALUE_OBJECT ? s.pObj->FindMember(name) : nullptr;
}

// A missing member gives NaN, which equals nothing, so an EXPECT_EQ on it fails. A test that
// expects NaN can't tell a missing member from a stored NaN and needs another check, such as the
// unit.
double Num(const RValue& s, const char* name)
{
    RValue* v = MemberOf(s, name);
    return v != nullptr ? v->val : NAN;
}

// The marker text keeps a missing member apart from one that holds an empty string; the export
// test relies on that difference.
std::string Text(const RValue& s, const char* name)
{
    RValue* v = MemberOf(s, name);
    return v != nullptr ? TextOf(*v) : "<none>";
}

// Relative offsets count from the parent, the others add up the ancestors' offsets too. The
// numbers come from the last calculated layout, so LayoutRoot must run first and again after a
// style change.
RValue Layout(const RValue& n, bool relative = true)
{
    return Call("flexpanel_node_layout_get_position", {n, RValue::MakeBool(relative)});
}

// Width and height are the space offered to the root; undefined means sized from the content. The
// final 1 is the direction, which the layout struct reports back as "direction".
void LayoutRoot(const RValue& n, RValue w = RValue(), RValue h = RValue())
{
    Call("flexpanel_calculate_layout", {n, w, h, R(1)});
}

// A handle packs the reference type in the upper 32 bits and the node id in the lower 32, so the
// mask leaves the id.
int Id(const RValue& handle)
{
    return static_cast<int>(handle.v64 & 0xFFFFFFFF);
}

TEST_F(FlexPanel, HandlesAreNeverReusedAndDeletedHandlesAreRefused)
{
    RValue a = NewNode();
    EXPECT_EQ(a.Kind(), VALUE_REF);
    EXPECT_EQ(a.v64 >> 32, FLEXPANEL_REF_TYPE);
    EXPECT_EQ(Id(a), 0);
    EXPECT_EQ(TextOf(a), "ref flexpanel 0");
    Call("flexpanel_delete_node", {a});
    RValue b = NewNode();
    // Node 0 is gone, yet the new node gets id 1. A stale handle therefore can't come to mean a
    // different node.
    EXPECT_EQ(Id(b), 1);
    // Deleting twice has its own message; the other built-ins report a deleted node as an invalid
    // reference in the numbered argument.
    EXPECT_EQ(ErrorOfCall("flexpanel_delete_node", {a}), "Flexpanel node has already been deleted");
    // The "max" is 2 although one node is live: it counts the ids given out so far, 0 and 1, not
    // the nodes that remain.
    EXPECT_EQ(ErrorOfCall("flexpanel_node_get_name", {a}),
              "flexpanel_node_get_name argument 1 invalid reference to (flexpanel) - requested 0 max is 2");
    // rfind with position 0 can match only at the start, so this is a prefix test. It fixes which
    // argument is blamed and leaves the rest of the wording open.
    EXPECT_EQ(ErrorOfCall("flexpanel_node_get_name", {Str("x")}).rfind("flexpanel_node_get_name argument 1", 0), 0u);
    // In a try the getter only marks the error and the built-in does nothing further.
    Error_SetQuiet(true);
    RValue r = Call("flexpanel_node_get_num_children", {a});
    Error_SetQuiet(false);
    EXPECT_TRUE(Error_IsMarked());
    // The mark outlasts the call and the quiet mode, so it is cleared here before it can affect
    // later checks.
    Error_ClearMarked();
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
}

TEST_F(FlexPanel, InsertChecksLeaveBothTreesUnchanged)
{
    RValue p = NewNode(), q = NewNode(), c = NewNode(), d = NewNode();
    Insert(p, c, 0);
    // Index 0 is valid in q, so the existing parent p is the sole reason to refuse.
    EXPECT_EQ(ErrorOfCall("flexpanel_node_insert_child", {q, c, R(0)}),
              "cannot insert child that is already added to another flexpanel node");
    // With one child the valid insert positions are 0 and 1; 2 would leave a hole.
    EXPECT_EQ(ErrorOfCall("flexpanel_node_insert_child", {p, d, R(2)}),
              "cannot insert child at index 2, only 1 children in this node");
    EXPECT_EQ(ErrorOfCall("flexpanel_node_insert_child", {p, d, R(-1)}),
              "cannot insert child at index -1, only 1 children in this node");
    EXPECT_EQ(NumChildren(p), 1);
    EXPECT_EQ(NumChildren(q), 0);
    // The refused insert into q must not have changed c's parent link either, and d must not have
    // gained one.
    EXPECT_EQ(Id(Call("flexpanel_node_get_parent", {c})), Id(p));
    EXPECT_EQ(Call("flexpanel_node_get_parent", {d}).Kind(), VALUE_UNDEFINED);
    // Index = count appends.
    Insert(p, d, 1);
    EXPECT_EQ(Id(Call("flexpanel_node_get_child", {p, R(1)})), Id(d));
    // The bounds differ by one: index 2 with two children is valid for inserting but names no
    // child, and reading it gives undefined instead of an error.
    EXPECT_EQ(Call("flexpanel_node_get_child", {p, R(2)}).Kind(), VALUE_UNDEFINED);
    // A node into itself, or a root into its own descendant, would make a cycle.
    EXPECT_NE(ErrorOfCall("flexpanel_node_insert_child", {q, q, R(0)}), "");
    // p has no parent, so the "already added" check would let it through. Refusing it means
    // looking at the ancestors of c, where p is found. ErrorOfCall gives an empty string when
    // nothing is raised, so any message passes here.
    EXPECT_NE(ErrorOfCall("flexpanel_node_insert_child", {c, p, R(0)}), "");
    EXPECT_EQ(NumChildren(c), 0);
    EXPECT_EQ(NumChildren(q), 0);
    Call("flexpanel_node_remove_child", {p, c});
    EXPECT_EQ(NumChildren(p), 1);
    Call("flexpanel_node_remove_all_children", {p});
    EXPECT_EQ(NumChildren(p), 0);
    // Removing a child only detaches it. All four nodes are still live and their handles still
    // work.
    EXPECT_EQ(FlexPanel_LiveCount(), 4);
}

TEST_F(FlexPanel, DeleteFreesTheNodeOrTheSubtreeAndAlwaysLeavesTheTree)
{
    RValue root = NewNode(), mid = NewNode(), leaf = NewNode();
    Insert(root, mid, 0);
    Insert(mid, leaf, 0);
    // Without the recursive flag only mid is freed. Its child leaf survives as a root of its own,
    // which is why its parent reads as undefined.
    Call("flexpanel_delete_node", {mid, RValue::MakeBool(false)});
    EXPECT_EQ(NumChildren(root), 0);
    EXPECT_EQ(Call("flexpanel_node_get_parent", {leaf}).Kind(), VALUE_UNDEFINED);
    // Three arguments: taken as the two-argument form, so the node leaves its tree.
    RValue other = NewNode();
    Insert(root, other, 0);
    Call("flexpanel_delete_node", {other, RValue::MakeBool(false), R(1)});
    EXPECT_EQ(NumChildren(root), 0);
    // A node without children exports no "nodes" member at all, not an empty array.
    EXPECT_EQ(Call("flexpanel_node_get_struct", {root}).pObj->FindMember("nodes"), nullptr);
    // Recursive: every descendant's handle goes too.
    Insert(root, leaf, 0);
    Call("flexpanel_delete_node", {root, RValue::MakeBool(true)});
    EXPECT_EQ(ErrorOfCall("flexpanel_delete_node", {leaf}), "Flexpanel node has already been deleted");
    // Four nodes were made: mid and other went one by one, root and leaf in the recursive delete.
    EXPECT_EQ(FlexPanel_LiveCount(), 0);
}

TEST_F(FlexPanel, NamesHashesAndData)
{
    RValue root = NewNode(), named = NewNode(), plain = NewNode();
    Call("flexpanel_node_set_name", {root, Str("root")});
    Call("flexpanel_node_set_name", {named, Str("panel")});
    Insert(root, named, 0);
    Insert(root, plain, 1);
    // The search by name starts with the node itself, so a root can find itself.
    EXPECT_EQ(Id(Call("flexpanel_node_get_child", {root, Str("root")})), Id(root));
    EXPECT_EQ(Id(Call("flexpanel_node_get_child", {root, Str("panel")})), Id(named));
    EXPECT_EQ(Call("flexpanel_node_get_child", {root, Str("none")}).Kind(), VALUE_UNDEFINED);
    // Hash 0 stands for "no name". The root and the first child are both named, so the search
    // passes them and stops at the unnamed one.
    EXPECT_EQ(Id(Call("flexpanel_node_get_child_hash", {root, R(0)})), Id(plain));
    // The hash of a name is its variable id, so Code_Variable_Find gives the number to search for.
    EXPECT_EQ(Id(Call("flexpanel_node_get_child_hash", {root, R(Code_Variable_Find("panel"))})), Id(named));
    EXPECT_EQ(TextOf(Call("flexpanel_node_get_name", {named})), "panel");
    EXPECT_EQ(Call("flexpanel_node_get_name", {plain}).Kind(), VALUE_UNDEFINED);

    // The data struct is made on the first request. The second request must return the same
    // object, or members a script stored in it would be lost.
    RValue first = Call("flexpanel_node_get_data", {plain});
    ASSERT_EQ(first.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Call("flexpanel_node_get_data", {plain}).pObj, first.pObj);
    // The node is what keeps its data alive, by registering it as a root. Each replacement or
    // delete has to drop the old root, otherwise the struct would never be collected.
    EXPECT_TRUE(GC_IsRoot(first.pObj));
    RValue replacement = NewPlainStruct();
    Call("flexpanel_node_set_data", {plain, replacement});
    EXPECT_FALSE(GC_IsRoot(first.pObj));
    EXPECT_TRUE(GC_IsRoot(replacement.pObj));
    // A value that is not a struct is ignored without an error, and the earlier struct stays in
    // place.
    Call("flexpanel_node_set_data", {plain, R(3)});
    EXPECT_EQ(Call("flexpanel_node_get_data", {plain}).pObj, replacement.pObj);
    Call("flexpanel_delete_node", {plain});
    EXPECT_FALSE(GC_IsRoot(replacement.pObj));
}

TEST_F(FlexPanel, LayoutReadBack)
{
    RValue root = NewNode(), mid = NewNode(), leaf = Box(10, 10);
    // Edge 8 means all edges, so this one call also sets the left padding that is read back below
    // as "paddingLeft".
    Call("flexpanel_node_style_set_padding", {root, R(8), R(7)});
    Call("flexpanel_node_style_set_padding", {mid, R(8), R(3)});
    Insert(root, mid, 0);
    Insert(mid, leaf, 0);
    // Undefined width and height: sized from the content.
    LayoutRoot(root);
    RValue r = Layout(root);
    // The 10-point leaf gets 3 on both sides from mid and 7 on both sides from root: 10 + 6 + 14 =
    // 30.
    EXPECT_EQ(Num(r, "width"), 10 + 2 * (7 + 3));
    EXPECT_EQ(Num(r, "height"), 10 + 2 * (7 + 3));
    EXPECT_EQ(Num(r, "paddingLeft"), 7);
    // The kind is checked as well as the value, because a plain number 0 would pass the comparison
    // alone.
    EXPECT_EQ(MemberOf(r, "hadOverflow")->Kind(), VALUE_BOOL);
    EXPECT_EQ(MemberOf(r, "hadOverflow")->val, 0);
    EXPECT_EQ(Num(r, "direction"), 1);
    RValue rel = Layout(leaf);
    RValue abs = Layout(leaf, false);
    EXPECT_EQ(Num(rel, "left"), 3);
    // The leaf sits 3 inside mid and mid sits 7 inside root, so the absolute offset is 10.
    EXPECT_EQ(Num(abs, "left"), 10);
    EXPECT_EQ(Num(abs, "top"), 10);
    // Right and bottom grow by the ancestors' offsets (the middle node's 7), as left and top do.
    EXPECT_EQ(Num(abs, "right"), Num(rel, "right") + 7);
    EXPECT_EQ(Num(abs, "bottom"), Num(rel, "bottom") + 7);
}

// One row of the import table: a JSON description with a single style, the getter that reads it
// back and the expected answer. The two -1 markers choose how the getter is called and how its
// answer is compared.
struct FlexStyleCase
{
    const char* json;
    const char* getter;
    int edge; // -1: the getter takes only the node
    // NAN here means the getter must answer NaN; the loop handles it apart because NaN never
    // compares equal.
    double value;
    int unit; // -1: the getter answers a number
};

TEST_F(FlexPanel, ImportedStylesReadBack)
{
    // Several rows pin special cases. "auto" is a unit of its own for width (NaN, unit 3), but for
    // minWidth it reads as 0 points. "10px" is read as 10 points. "marginInline" sets edges 0 and
    // 2 and leaves edge 1 unset, which reads as NaN with unit 0.
    const FlexStyleCase cases[] = {
        {R"({"width":"50%"})", "flexpanel_node_style_get_width", -1, 50, 2},
        {R"({"width":"auto"})", "flexpanel_node_style_get_width", -1, NAN, 3},
        {R"({"width":120})", "flexpanel_node_style_get_width", -1, 120, 1},
        {R"({"width":"12.5%"})", "flexpanel_node_style_get_width", -1, 12.5, 2},
        {R"({"width":"10px"})", "flexpanel_node_style_get_width", -1, 10, 1},
        {R"({"minWidth":"auto"})", "flexpanel_node_style_get_min_width", -1, 0, 1},
        {R"({"flexBasis":"auto"})", "flexpanel_node_style_get_flex_basis", -1, NAN, 3},
        {R"({"alignItems":"initial"})", "flexpanel_node_style_get_align_items", -1, 4, -1},
        {R"({"alignItems":"center"})", "flexpanel_node_style_get_align_items", -1, 2, -1},
        {R"({"alignSelf":"baseline"})", "flexpanel_node_style_get_align_self", -1, 0, -1},
        {R"({"flexWrap":"initial"})", "flexpanel_node_style_get_flex_wrap", -1, 0, -1},
        {R"({"flexDirection":"row-reverse"})", "flexpanel_node_style_get_flex_direction", -1, 3, -1},
        {R"({"marginInline":10})", "flexpanel_node_style_get_margin", 0, 10, 1},
        {R"({"marginInline":10})", "flexpanel_node_style_get_margin", 2, 10, 1},
        {R"({"marginInline":10})", "flexpanel_node_style_get_margin", 1, NAN, 0},
        {R"({"paddingEnd":"25%"})", "flexpanel_node_style_get_padding", 5, 25, 2},
        {R"({"top":4})", "flexpanel_node_style_get_position", 1, 4, 1},
        {R"({"borderWidth":2})", "flexpanel_node_style_get_border", 8, 2, -1},
        {R"({"rowGap":6})", "flexpanel_node_style_get_gap", 1, 6, -1},
        {R"({"position":"absolute"})", "flexpanel_node_style_get_position_type", -1, 2, -1},
        {R"({"alignContent":"space-evenly"})", "flexpanel_node_style_get_align_content", -1, 8, -1},
    };
    for (const FlexStyleCase& c : cases)
    {
        SCOPED_TRACE(c.json);
        // A fresh node for each row keeps one row's style from satisfying the next row's check.
        RValue n = NewNode(Str(c.json));
        RValue got = c.edge < 0 ? Call(c.getter, {n}) : Call(c.getter, {n, R(c.edge)});
        // These getters answer a bare number, so there is no "value" or "unit" member to read.
        if (c.unit < 0)
        {
            EXPECT_EQ(got.val, c.value);
            continue;
        }
        const double value = Num(got, "value");
        EXPECT_TRUE(std::isnan(c.value) ? std::isnan(value) : value == c.value) << value;
        EXPECT_EQ(Num(got, "unit"), c.unit);
    }
}

TEST_F(FlexPanel, ImportErrors)
{
    {
        ConsoleCapture console;
        RValue n;
        // The error interrupts the call, so n can't be relied on to hold the new handle; the check
        // below rebuilds the handle from the node's id.
        const std::string error = ErrorOf([&] { n = NewNode(Str(R"({"hadOverflow":true,"width":30})")); });
        EXPECT_EQ(error, "unknown flexpanel style key hadOverflow");
        EXPECT_TRUE(console.Contains("unknown flexpanel style key hadOverflow\n"));
        // The node was made and keeps the valid key.
        RValue last = RValue::MakeRef(FLEXPANEL_REF_TYPE, FlexPanel_LiveCount() - 1);
        // This finds the node because nothing was deleted in this test: with one live node,
        // LiveCount() - 1 is 0, the id just given out. A delete earlier in the test would break
        // that sum.
        EXPECT_EQ(Num(Call("flexpanel_node_style_get_width", {last}), "value"), 30);
    }
    // Only the prefix is compared, since the rest of the message is the parser's own text.
    EXPECT_EQ(ErrorOf([] { NewNode(Str("{\"width\":")); }).rfind("json parsing error - ", 0), 0u);
    RValue s = NewPlainStruct();
    s.pObj->SetMemberReal("data", 5, 7);
    s.pObj->SetMemberReal("width", 40, 7);
    EXPECT_EQ(ErrorOf([&] { NewNode(s); }), "flexpanel data must be a struct");
    // "nodes" nested past the limit is refused with a clear error instead of recursing on.
    RValue leaf = NewPlainStruct();
    for (int i = 0; i < FLEXPANEL_MAX_IMPORT_DEPTH + 2; ++i)
    {
        RValue outer = NewPlainStruct();
        RValue list = Arr({leaf});
        outer.pObj->SetMemberValue("nodes", &list, 7);
        // The chain grows outwards, so after the loop leaf names the outermost struct. With a
        // limit of 128 that makes 130 wrappers around the innermost one, enough to cross it.
        leaf = outer;
    }
    EXPECT_EQ(ErrorOf([&] { NewNode(leaf); }), "flexpanel import nests \"nodes\" more than 128 levels deep");
}

TEST_F(FlexPanel, NodesArrayAndExportRoundTrip)
{
    RValue n = NewNode(Str(R"({"name":"top","width":"50%","flexDirection":"row","gap":4,"margin":3,
        "alignContent":"space-evenly","positionType":"static","left":7,"paddingTop":"10%","borderLeft":1,
        "nodes":[{"name":"a","height":5},{"name":"b","flexGrow":2}]})"));
    ASSERT_EQ(NumChildren(n), 2);
    RValue a = Call("flexpanel_node_get_child", {n, R(0)});
    RValue b = Call("flexpanel_node_get_child", {n, R(1)});
    EXPECT_EQ(TextOf(Call("flexpanel_node_get_name", {a})), "a");
    EXPECT_EQ(TextOf(Call("flexpanel_node_get_name", {b})), "b");
    // Ids are given out parent first, then to the children in array order.
    EXPECT_EQ(Id(a), Id(n) + 1);
    EXPECT_EQ(Id(b), Id(n) + 2);

    RValue exported = Call("flexpanel_node_get_struct", {n});
    EXPECT_EQ(Text(exported, "width"), "50%");
    EXPECT_EQ(Text(exported, "paddingTop"), "10%");
    EXPECT_EQ(Text(exported, "alignContent"), "space-evenly");
    EXPECT_EQ(Text(exported, "positionType"), "static");
    // Lengths in points come out as numbers, percentages as text with a percent sign.
    EXPECT_EQ(Num(exported, "gap"), 4);
    EXPECT_EQ(Num(exported, "left"), 7);
    // A style that was never set is left out of the export, so a re-import leaves it at its
    // default.
    EXPECT_EQ(Text(exported, "height"), "<none>");
    RValue copy = NewNode(exported);
    // Comparing the whole text covers the nested nodes too, not just the members checked above.
    EXPECT_EQ(TextOf(Call("flexpanel_node_get_struct", {copy})), TextOf(exported));
    EXPECT_EQ(NumChildren(copy), 2);
    // The import builds nodes of its own; the copy shares none with the source tree.
    EXPECT_NE(Id(Call("flexpanel_node_get_child", {copy, R(0)})), Id(a));

    // Defaults export nothing; "position" (all edges) and baseline do not come back.
    EXPECT_EQ(TextOf(Call("flexpanel_node_get_struct", {NewNode()})), "{  }");
    RValue odd = NewNode();
    Call("flexpanel_node_style_set_position", {odd, R(8), R(5), R(1)});
    Call("flexpanel_node_style_set_align_self", {odd, R(5)});
    RValue oddExport = Call("flexpanel_node_get_struct", {odd});
    // The inset for all edges exports under "position", the key that import reads as the position
    // type, as in "absolute". The number 5 is no such type, so the inset is lost on the way back.
    EXPECT_EQ(Num(oddExport, "position"), 5);
    EXPECT_EQ(Text(oddExport, "alignSelf"), "");
    RValue back = Call("flexpanel_node_get_struct", {NewNode(oddExport)});
    EXPECT_EQ(TextOf(back), "{  }");
}

TEST_F(FlexPanel, SetterUnits)
{
    RValue n = NewNode();
    Call("flexpanel_node_style_set_min_width", {n, R(20), R(1)});
    Call("flexpanel_node_style_set_width", {n, R(20), R(1)});
    // Both widths start at 20 points so that the effect of unit 0 shows: width turns to auto (unit
    // 3), while the minimum width ignores the call and stays at 20 points.
    Call("flexpanel_node_style_set_width", {n, R(20), R(0)});
    Call("flexpanel_node_style_set_min_width", {n, R(50), R(0)});
    EXPECT_EQ(Num(Call("flexpanel_node_style_get_width", {n}), "unit"), 3);
    RValue min = Call("flexpanel_node_style_get_min_width", {n});
    EXPECT_EQ(Num(min, "value"), 20);
    EXPECT_EQ(Num(min, "unit"), 1);
    Call("flexpanel_node_style_set_width", {n, R(50), R(2)});
    RValue w = Call("flexpanel_node_style_get_width", {n});
    EXPECT_EQ(Num(w, "value"), 50);
    EXPECT_EQ(Num(w, "unit"), 2);
    // Edges and gutters outside the tables are ignored rather than passed on.
    Call("flexpanel_node_style_set_margin", {n, R(40), R(1)});
    Call("flexpanel_node_style_set_gap", {n, R(9), R(1)});
    // The two getters answer an unknown index differently: the margin getter gives undefined, the
    // gap getter a NaN number.
    EXPECT_EQ(Call("flexpanel_node_style_get_margin", {n, R(40)}).Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(std::isnan(Call("flexpanel_node_style_get_gap", {n, R(9)}).val));
}

// A row container of the given width holding `count` 10 x 10 boxes.
RValue RowOfBoxes(int count, RValue width, bool wrap)
{
    RValue row = NewNode();
    Call("flexpanel_node_style_set_flex_direction", {row, R(2)});
    // With no width set, the row takes its width from its boxes, which lets a test see the gaps in
    // the total.
    if (width.Kind() != VALUE_UNDEFINED) Call("flexpanel_node_style_set_width", {row, width, R(1)});
    if (wrap) Call("flexpanel_node_style_set_flex_wrap", {row, R(1)});
    for (int i = 0; i < count; ++i)
        Insert(row, Box(10, 10), i);
    return row;
}

// Positions are relative to the parent, and the tree must have been laid out first.
RValue ChildLayout(const RValue& parent, int i)
{
    return Layout(Call("flexpanel_node_get_child", {parent, R(i)}));
}

TEST_F(FlexPanel, GapsLayOutAsFlexboxDoes)
{
    RValue row = RowOfBoxes(2, RValue(), false);
    // Gutter 0 is the space between columns: the second box starts at 10 + 5 = 15, and the row is
    // 10 + 5 + 10 = 25 wide, with no gap after the last box.
    Call("flexpanel_node_style_set_gap", {row, R(0), R(5)});
    LayoutRoot(row);
    EXPECT_EQ(Num(ChildLayout(row, 0), "left"), 0);
    EXPECT_EQ(Num(ChildLayout(row, 1), "left"), 15);
    EXPECT_EQ(Num(Layout(row), "width"), 25);
    // The script's margins are kept apart from the gap.
    EXPECT_TRUE(std::isnan(Num(Call("flexpanel_node_style_get_margin",
                                    {Call("flexpanel_node_get_child", {row, R(1)}), R(0)}),
                               "value")));

    // Wrapping: three boxes in 25 points, column gap 5 and row gap 7: the third starts the second
    // line at the left edge, one row gap below the first line.
    RValue wrap = RowOfBoxes(3, R(25), true);
    Call("flexpanel_node_style_set_gap", {wrap, R(0), R(5)});
    Call("flexpanel_node_style_set_gap", {wrap, R(1), R(7)});
    LayoutRoot(wrap);
    // Two boxes and one gap fill the 25 points exactly and must still share a line.
    EXPECT_EQ(Num(ChildLayout(wrap, 1), "left"), 15);
    EXPECT_EQ(Num(ChildLayout(wrap, 2), "left"), 0);
    EXPECT_EQ(Num(ChildLayout(wrap, 2), "top"), 17);
    // Two lines and one row gap: 10 + 7 + 10 = 27.
    EXPECT_EQ(Num(Layout(wrap), "height"), 27);
    // The gap of all gutters applies where a gutter has none of its own.
    RValue all = RowOfBoxes(3, R(25), true);
    Call("flexpanel_node_style_set_gap", {all, R(2), R(4)});
    LayoutRoot(all);
    // Two boxes with a gap of 4 need 24 of the 25 points, so the third wraps. The same 4 separates
    // the boxes and the lines, hence 14 both times.
    EXPECT_EQ(Num(ChildLayout(all, 1), "left"), 14);
    EXPECT_EQ(Num(ChildLayout(all, 2), "top"), 14);
}

TEST_F(FlexPanel, SpaceEvenlyAndStaticLayOutAsFlexboxDoes)
{
    // Two 10-point lines in 100 points: the 80 free points in three equal parts.
    RValue wrap = RowOfBoxes(2, R(15), true);
    // A width of 15 fits one 10-point box per line, so the two boxes make two lines.
    Call("flexpanel_node_style_set_height", {wrap, R(100), R(1)});
    Call("flexpanel_node_style_set_align_content", {wrap, R(8)});
    LayoutRoot(wrap);
    // The first line starts after one share, about 26.67, the second after two shares and the
    // first line, about 63.33. The tolerance admits positions rounded to whole points.
    EXPECT_NEAR(Num(ChildLayout(wrap, 0), "top"), 80.0 / 3, 0.5);
    EXPECT_NEAR(Num(ChildLayout(wrap, 1), "top"), 2 * 80.0 / 3 + 10, 0.5);
    // The getter must answer what the script set, although the layout library has no such value.
    EXPECT_EQ(Call("flexpanel_node_style_get_align_content", {wrap}).val, 8);

    // Static: the insets are kept but not applied; relative applies them.
    RValue root = NewNode();
    RValue s = Box(10, 10);
    Insert(root, s, 0);
    Call("flexpanel_node_style_set_position", {s, R(0), R(30), R(1)});
    Call("flexpanel_node_style_set_position_type", {s, R(0)});
    LayoutRoot(root, R(100), R(100));
    EXPECT_EQ(Num(Layout(s), "left"), 0);
    EXPECT_EQ(Call("flexpanel_node_style_get_position_type", {s}).val, 0);
    EXPECT_EQ(Num(Call("flexpanel_node_style_get_position", {s, R(0)}), "value"), 30);
    Call("flexpanel_node_style_set_position_type", {s, R(1)});
    // The inset was never set again, so this offset of 30 shows that static kept it. The new type
    // shows only after another layout.
    LayoutRoot(root, R(100), R(100));
    EXPECT_EQ(Num(Layout(s), "left"), 30);
}
} // namespace

namespace
{
// The entry points engine code uses (the overlay's preview): a tree from a struct with the error
// text handed back instead of raised, its layout, boxes and children by id; a failed build leaves
// no nodes behind, and emptying the table changes the epoch.
TEST_F(FlexPanel, EngineEntryPointsBuildLayOutAndReadTreesWithoutRaising)
{
    // Counts below are compared with this starting number, so only the nodes this test adds
    // matter.
    const int32_t live = FlexPanel_LiveCount();
    RValue wide = NewPlainStruct();
    // The flexible child takes what the fixed one leaves: 200 - 50 = 150 points.
    wide.pObj->SetMemberReal("flex", 1, 7);
    RValue narrow = NewPlainStruct();
    narrow.pObj->SetMemberReal("width", 50, 7);
    RValue root = NewPlainStruct();
    root.pObj->SetMemberReal("width", 200, 7);
    root.pObj->SetMemberReal("height", 100, 7);
    RValue row = Str("row");
    root.pObj->SetMemberValue("flexDirection", &row, 7);
    RValue nodes = Arr({wide, narrow});
    root.pObj->SetMemberValue("nodes", &nodes, 7);

    // The placeholder shows that a successful build clears the text instead of leaving it alone.
    std::string error = "unset";
    int32_t id = -1;
    EXPECT_EQ(ErrorOf([&] { id = FlexPanel_BuildTree(&root, &error); }), "");
    ASSERT_GE(id, 0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(FlexPanel_LiveCount(), live + 3);
    // The offered 1920 x 1080 doesn't stretch the root, which has its own 200 x 100.
    ASSERT_TRUE(FlexPanel_LayoutTree(id, 1920, 1080));
    ASSERT_EQ(FlexPanel_ChildCount(id), 2);
    // Neither child has a height, so both are stretched to the root's 100.
    struct Want
    {
        int32_t node;
        float left, top, width, height;
    } wants[] = {{id, 0, 0, 200, 100}, {FlexPanel_ChildAt(id, 0), 0, 0, 150, 100}, {FlexPanel_ChildAt(id, 1), 150, 0, 50, 100}};
    for (const Want& w : wants)
    {
        FlexPanelBox box;
        ASSERT_TRUE(FlexPanel_GetBox(w.node, &box)) << w.node;
        EXPECT_EQ(box.left, w.left);
        EXPECT_EQ(box.top, w.top);
        EXPECT_EQ(box.width, w.width);
        EXPECT_EQ(box.height, w.height);
    }
    // These functions answer a bad index or id with -1, 0 or false, where the script built-ins may
    // raise an error.
    EXPECT_EQ(FlexPanel_ChildAt(id, 2), -1);
    EXPECT_EQ(FlexPanel_ChildCount(-1), 0);
    FlexPanelBox none;
    EXPECT_FALSE(FlexPanel_GetBox(-1, &none));
    EXPECT_FALSE(FlexPanel_LayoutTree(9999, 10, 10));

    // Refused descriptions: the text comes back, nothing is raised and no node stays.
    RValue bad = NewPlainStruct();
    // The fault sits in a child, so the build fails below the top level and must also give up the
    // nodes made on the way.
    bad.pObj->SetMemberReal("data", 5, 7);
    RValue badNodes = Arr({bad});
    RValue outer = NewPlainStruct();
    outer.pObj->SetMemberValue("nodes", &badNodes, 7);
    RValue number = R(3);
    const std::pair<const RValue*, const char*> refused[] = {{&outer, "flexpanel data must be a struct"},
                                                              {&number, "flexpanel description is not a struct"}};
    for (const auto& [value, message] : refused)
    {
        // The inner check tests the returned id, the outer one that nothing was raised. The text
        // is handed back through the same string each time.
        EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(FlexPanel_BuildTree(value, &error), -1); }), "");
        EXPECT_EQ(error, message);
        EXPECT_EQ(FlexPanel_LiveCount(), live + 3);
    }

    // Freeing by the root's id takes both children along.
    FlexPanel_FreeTree(id);
    EXPECT_EQ(FlexPanel_LiveCount(), live);

    // Registering the functions (at start) made the overlay's flex-panel window this preview.
    const DebugWindowMaker maker = DebugOverlay_GetFlexPanelWindowMaker();
    ASSERT_NE(maker, nullptr);
    QFDebugWindow* window = maker();
    EXPECT_NE(dynamic_cast<QFFlexPanelWindow*>(window), nullptr);
    EXPECT_STREQ(window->name, "FlexPanel");
    EXPECT_EQ(window->bit, 4096);
    // The maker hands over a new window that the caller owns.
    delete window;
    // The id was freed above; a stale id counts as having no children.
    EXPECT_EQ(FlexPanel_ChildCount(id), 0);
    // Code that holds plain ids can compare epochs to notice that the table was emptied under it.
    const uint32_t epoch = FlexPanel_Epoch();
    FlexPanel_FreeAll();
    EXPECT_EQ(FlexPanel_Epoch(), epoch + 1);
}
} // namespace
