/*
 * Gives scripts and engine code trees of Yoga nodes to style, lay out, read back and export. Each
 * node made here enters the g_FlexPanel table, where its index is the handle id, and carries a
 * FlexNodeRecord on its context pointer. Built-ins resolve a handle to its node and then set or
 * read styles; structs and JSON text go through one shared import. Layout goes straight to Yoga
 * unless a record uses gaps, static positioning or space-evenly lines; then margins and positions
 * are changed for a few passes and restored. Boxes read back come from the latest layout.
 */
#include "Function/Function_FlexPanel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <json-c/json.h>
#include <yoga/Yoga.h>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/GC_Bookkeeping.h"
#include "DebugOverlay/DebugOverlay_FlexPanel.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_JSON.h"

namespace
{
// ---- keys ----------------------------------------------------------------------------------------

// Every member name the import reads or the export and the layout read-back write.
#define FLEX_KEYS(X)                                                                                                   \
    X(alignContent) X(alignItems) X(alignSelf) X(justifyContent) X(flexDirection) X(flexWrap) X(display) X(direction)  \
    X(position) X(positionType) X(aspectRatio) X(flex) X(flexGrow) X(flexShrink) X(flexBasis) X(width) X(height)       \
    X(minWidth) X(maxWidth) X(minHeight) X(maxHeight) X(gapColumn) X(gapRow) X(rowGap) X(gap) X(marginLeft)            \
    X(marginTop) X(marginRight) X(marginBottom) X(marginStart) X(marginEnd) X(marginHorizontal) X(marginVertical)      \
    X(margin) X(marginInline) X(paddingLeft) X(paddingTop) X(paddingRight) X(paddingBottom) X(paddingStart)            \
    X(paddingEnd) X(paddingHorizontal) X(paddingVertical) X(padding) X(borderLeft) X(borderTop) X(borderRight)         \
    X(borderBottom) X(borderStart) X(borderEnd) X(borderHorizontal) X(borderVertical) X(border) X(borderWidth) X(left) \
    X(top) X(right) X(bottom) X(start) X(end) X(horizontal) X(vertical) X(name) X(data) X(nodes) X(hadOverflow)        \
    X(value) X(unit)

// The order carries meaning. The edge groups follow YGEdge (left, top, right, bottom, start, end,
// horizontal, vertical, all), so a key minus the first key of its group is the edge:
// FK_marginBottom - FK_marginLeft is 3, YGEdgeBottom. FK_hadOverflow, FK_value and FK_unit stand
// last because the import stops its search at FK_hadOverflow. A new key must keep both rules.
enum FlexKey : int32_t
{
#define FLEX_KEY_ENUM(k) FK_##k,
    FLEX_KEYS(FLEX_KEY_ENUM)
#undef FLEX_KEY_ENUM
        FK_Count
};

// Built from the same list as FlexKey, so entry k is the text of key k in the spelling scripts
// use.
const char* const kFlexKeyNames[FK_Count] = {
#define FLEX_KEY_NAME(k) #k,
    FLEX_KEYS(FLEX_KEY_NAME)
#undef FLEX_KEY_NAME
};

// Name tables of the enumerated styles, searched in order.
struct FlexName
{
    const char* name;
    int32_t value;
};
// The values are Yoga's YGAlign numbers, plus 8 for space-evenly, which is never handed to Yoga.
// Going from number to name takes the first match, so 4 exports as "stretch" while "initial" is
// accepted on import only.
const FlexName kFlexAlignNames[] = {{"auto", 0},          {"stretch", 4},       {"center", 2},
                                    {"flex-start", 1},    {"flex-end", 3},      {"space-between", 6},
                                    {"space-around", 7},  {"space-evenly", 8},  {"initial", 4}};
// Two names share 0, but the export skips a node that does not wrap, so neither of them is
// written.
const FlexName kFlexWrapNames[] = {{"initial", 0}, {"no-wrap", 0}, {"wrap", 1}, {"wrap-reverse", 2}};
const FlexName kFlexDisplayNames[] = {{"flex", 0}, {"none", 1}};
const FlexName kFlexDirectionNames[] = {{"row", 2}, {"row-reverse", 3}, {"column", 0}, {"column-reverse", 1}};
const FlexName kFlexJustifyNames[] = {{"flex-start", 0},    {"flex-end", 2},     {"center", 1},
                                      {"space-between", 3}, {"space-around", 4}, {"space-evenly", 5}};
const FlexName kFlexLayoutDirectionNames[] = {{"ltr", 1}, {"rtl", 2}, {"inherit", 0}};
// These are the adapter's own numbers, not YGPositionType's: Yoga 1.9.3 has no static and starts
// with relative at 0. FlexSetPositionType translates between the two.
const FlexName kFlexPositionTypeNames[] = {{"static", 0}, {"relative", 1}, {"absolute", 2}};

// The length is deduced from the array type at compile time, so a plain pointer does not compile
// here.
template <size_t N> constexpr int32_t FlexCount(const FlexName (&)[N])
{
    return static_cast<int32_t>(N);
}

// ---- records and the table -----------------------------------------------------------------------

constexpr int32_t kFlexAlignSpaceEvenly = 8;
constexpr int32_t kFlexPositionStatic = 0;
constexpr int32_t kFlexPositionRelative = 1;
constexpr int32_t kFlexPositionAbsolute = 2;

// The record behind each node's context pointer.
struct FlexNodeRecord
{
    // Own copy, made with KQAlloc and freed with KQFree; null until a name is set.
    char* name = nullptr;
    // Held as a GC root while it is stored here, see FlexNode_SetData.
    QFLObject* data = nullptr;
    // The slot Code_Variable_FindOrAdd gives for the name, which is what a search by hash
    // compares; 0 without a name.
    int32_t nameHash = 0;
    // Index in g_FlexPanel.nodes, fixed for the life of the node.
    int32_t id = 0;
    // The styles Yoga 1.9.3 lacks, as the script set them.
    int32_t positionType = kFlexPositionRelative;
    // May hold 8 (space-evenly) while the Yoga node holds flex-start.
    int32_t alignContent = YGAlignFlexStart;
    float gaps[3] = {NAN, NAN, NAN}; // column, row, all
    bool special = false;            // any of the three differs from what Yoga does alone
};

struct FlexPanelState
{
    // Indexed by handle id. A deleted node leaves null behind and its slot is not used again, so
    // an old handle cannot reach a newer node until FlexPanel_FreeAll resets the table.
    YGNodeRef* nodes = nullptr;
    // Slots handed out so far, deleted ones included, and therefore also the next id. `live`
    // counts only the slots still in use.
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t live = 0;
    int32_t specialCount = 0; // records whose layout needs the adapter's passes
    bool keysReady = false;
    // Variable slot of each key, filled by FlexPanel_InitKeys; all zero until keysReady is set.
    int32_t slots[FK_Count] = {};
    // The import's failure: the last message, and whether one was kept.
    char* lastMessage = nullptr;
};
FlexPanelState g_FlexPanel;
// Goes up with each FlexPanel_FreeAll. Ids start again at 0 after that, so an id kept from an
// earlier epoch may name a different node.
uint32_t g_flexEpoch = 0;

// Gives null once FlexNode_Forget has cleared the context. The style setters use the result
// unchecked, so they must be given a node that is still in the table.
FlexNodeRecord* FlexRecordOf(YGNodeRef node)
{
    return static_cast<FlexNodeRecord*>(YGNodeGetContext(node));
}

void FlexPanel_InitKeys()
{
    for (int32_t k = 0; k < FK_Count; ++k)
        g_FlexPanel.slots[k] = Code_Variable_FindOrAdd(kFlexKeyNames[k]);
    g_FlexPanel.keysReady = true;
}

// A node must have been made first, since the first FlexPanel_NewNode fills the slots.
int32_t FlexSlot(FlexKey key)
{
    return g_FlexPanel.slots[key];
}

// Recounts whether the record needs the adapter's layout passes.
void FlexRecord_Refresh(FlexNodeRecord* record)
{
    const bool special = record->positionType == kFlexPositionStatic ||
                         record->alignContent == kFlexAlignSpaceEvenly || !std::isnan(record->gaps[0]) ||
                         !std::isnan(record->gaps[1]) || !std::isnan(record->gaps[2]);
    // Only a change of state moves the counter, so setting the same styles again does not count
    // the record twice. FlexPanel_Layout relies on the exact number: if it were 0 by mistake, gaps
    // would silently disappear from the layout.
    if (special != record->special) g_FlexPanel.specialCount += special ? 1 : -1;
    record->special = special;
}

// Makes a Yoga node together with its record and table slot. The id is the current count, so ids
// rise by one and holes left by deletions are not filled.
YGNodeRef FlexPanel_NewNode()
{
    if (!g_FlexPanel.keysReady) FlexPanel_InitKeys();
    YGNodeRef node = YGNodeNew();
    if (node == nullptr) return nullptr;
    FlexPanelState& s = g_FlexPanel;
    if (s.count >= s.capacity)
    {
        // Grows by half with a floor of 10, so the capacity goes 0, 10, 15, 22, 33. The new slots
        // are cleared because null is the mark of a slot without a node.
        int32_t grown = s.capacity * 3 / 2;
        if (grown <= 10) grown = 10;
        s.nodes = static_cast<YGNodeRef*>(KQRealloc(s.nodes, sizeof(YGNodeRef) * static_cast<size_t>(grown)));
        for (int32_t i = s.capacity; i < grown; ++i)
            s.nodes[i] = nullptr;
        s.capacity = grown;
    }
    auto* record = new FlexNodeRecord();
    record->id = s.count;
    YGNodeSetContext(node, record);
    s.nodes[s.count++] = node;
    ++s.live;
    return node;
}

// Replaces name and hash together; null text clears both. The old name is freed before `text` is
// read, so `text` must not point into this record's own name.
void FlexNode_SetName(FlexNodeRecord* record, const char* text)
{
    KQFree(record->name);
    record->name = nullptr;
    record->nameHash = 0;
    if (text == nullptr) return;
    const size_t n = std::strlen(text);
    record->name = static_cast<char*>(KQAlloc(n + 1));
    std::memcpy(record->name, text, n + 1);
    record->nameHash = Code_Variable_FindOrAdd(text);
}

// The record holds one GC root for the object it stores. Setting the same object again returns
// early, so the record does not root it twice; null only drops the root.
void FlexNode_SetData(FlexNodeRecord* record, QFLObject* data)
{
    if (record->data == data) return;
    // The new object is rooted before the old one is let go, so an object reachable only through
    // the old data stays protected during the switch.
    if (data != nullptr) GC_AddRoot(data);
    if (record->data != nullptr) GC_RemoveRoot(record->data);
    record->data = data;
}

// Frees the record of the node and clears its table slot; the Yoga node stays.
void FlexNode_Forget(YGNodeRef node)
{
    FlexNodeRecord* record = FlexRecordOf(node);
    if (record == nullptr) return;
    FlexNode_SetData(record, nullptr);
    KQFree(record->name);
    if (record->special) --g_FlexPanel.specialCount;
    // The slot is cleared, and `live` lowered, only if it still holds this very node.
    if (record->id >= 0 && record->id < g_FlexPanel.count && g_FlexPanel.nodes[record->id] == node)
    {
        g_FlexPanel.nodes[record->id] = nullptr;
        --g_FlexPanel.live;
    }
    // With the context cleared, a second call for the same node returns at once and a name search
    // passes over the node.
    YGNodeSetContext(node, nullptr);
    delete record;
}

// Frees the records of the whole subtree (the node included).
void FlexNode_ForgetSubtree(YGNodeRef node)
{
    // Has to run before Yoga frees the tree, because it walks Yoga's own child links. Children go
    // first and the node last.
    const uint32_t n = YGNodeGetChildCount(node);
    for (uint32_t i = 0; i < n; ++i)
        FlexNode_ForgetSubtree(YGNodeGetChild(node, i));
    FlexNode_Forget(node);
}

RValue FlexHandle(YGNodeRef node)
{
    // A handle is only the table index with the flex-panel type. It keeps nothing alive, so a
    // script may still hold one after the node is deleted; FlexArgNode then finds an empty slot.
    return RValue::MakeRef(FLEXPANEL_REF_TYPE, FlexRecordOf(node)->id);
}

// The node of argument i, or null after the getter's report and "invalid flexpanel node at argument %d".
YGNodeRef FlexArgNode(const RValue* args, int32_t i)
{
    FlexPanelState& s = g_FlexPanel;
    const int32_t id =
        KQGetRef(args, i, FLEXPANEL_REF_TYPE, s.count, reinterpret_cast<void* const*>(s.nodes), false, false);
    // The range test alone is not enough: the id of a deleted node is still below count, and only
    // its null slot gives it away.
    if (id < 0 || id >= s.count || s.nodes[id] == nullptr)
    {
        KQError("invalid flexpanel node at argument %d", i);
        return nullptr;
    }
    return s.nodes[id];
}

// Whether the node is `ancestor` or lies below it.
bool FlexNode_IsWithin(YGNodeRef node, YGNodeRef ancestor)
{
    // Climbs the parent links. F_FlexInsertChild uses this to refuse a cycle, on which the
    // recursive walks over children would not end.
    for (YGNodeRef n = node; n != nullptr; n = YGNodeGetParent(n))
        if (n == ancestor) return true;
    return false;
}

// Depth-first search in child order that begins with the node itself, so a node whose own name
// matches is returned before its descendants. With `name` given the hash is ignored; with `name`
// null only the hash is compared. Among duplicate names the first one in this order wins.
YGNodeRef FlexNode_FindByName(YGNodeRef node, const char* name, int32_t hash)
{
    const FlexNodeRecord* record = FlexRecordOf(node);
    if (record != nullptr)
    {
        if (name != nullptr ? (record->name != nullptr && std::strcmp(record->name, name) == 0)
                            : record->nameHash == hash)
            return node;
    }
    const uint32_t n = YGNodeGetChildCount(node);
    for (uint32_t i = 0; i < n; ++i)
        if (YGNodeRef found = FlexNode_FindByName(YGNodeGetChild(node, i), name, hash)) return found;
    return nullptr;
}

// ---- the styles Yoga lacks -----------------------------------------------------------------------

bool FlexEdgeOk(int32_t edge)
{
    // Accepts 0 (left) to 8 (all edges). Numbers from scripts are tested here before they are cast
    // to YGEdge.
    return edge >= 0 && edge < YGEdgeCount;
}

// Values outside 0 to 8 change nothing. For space-evenly Yoga is given flex-start, which packs the
// lines at the start; the margins added by FlexPass_Prepare then push them apart.
void FlexSetAlignContent(YGNodeRef node, int32_t value)
{
    if (value < 0 || value > kFlexAlignSpaceEvenly) return;
    FlexNodeRecord* record = FlexRecordOf(node);
    record->alignContent = value;
    YGNodeStyleSetAlignContent(node, value == kFlexAlignSpaceEvenly ? YGAlignFlexStart : static_cast<YGAlign>(value));
    FlexRecord_Refresh(record);
}

// Yoga is given relative for static, and only the record knows the difference. FlexPass_Prepare
// blanks the offsets of such a node during layout, so a left of 20 on a static node moves nothing.
void FlexSetPositionType(YGNodeRef node, int32_t value)
{
    if (value < kFlexPositionStatic || value > kFlexPositionAbsolute) return;
    FlexNodeRecord* record = FlexRecordOf(node);
    record->positionType = value;
    YGNodeStyleSetPositionType(node,
                               value == kFlexPositionAbsolute ? YGPositionTypeAbsolute : YGPositionTypeRelative);
    FlexRecord_Refresh(record);
}

// Gutter 0 lies between columns, 1 between rows, and 2 stands for both. A NaN value unsets the gap
// again.
void FlexSetGap(YGNodeRef node, int32_t gutter, float value)
{
    if (gutter < 0 || gutter > 2) return;
    FlexNodeRecord* record = FlexRecordOf(node);
    record->gaps[gutter] = value;
    FlexRecord_Refresh(record);
    // Yoga never sees the gap, so it cannot tell that a cached layout is out of date; the nodes
    // have to be marked dirty by hand.
    YGNodeMarkDirtyAndPropogateToDescendants(node);
}

float FlexGetGap(YGNodeRef node, int32_t gutter)
{
    if (gutter < 0 || gutter > 2) return NAN;
    return FlexRecordOf(node)->gaps[gutter];
}

// The gap that applies to a gutter: its own, else the all-gutters one, else 0.
float FlexResolvedGap(const FlexNodeRecord* record, int32_t gutter)
{
    // A gap of 0 counts as set. With gaps {NaN, 4, 10} gutter 0 resolves to 10 and gutter 1 to 4;
    // with {0, NaN, 10} gutter 0 stays 0.
    if (!std::isnan(record->gaps[gutter])) return record->gaps[gutter];
    if (!std::isnan(record->gaps[2])) return record->gaps[2];
    return 0.0f;
}

template <typename Setter> bool FlexSetEnum(YGNodeRef node, int32_t value, int32_t count, Setter setter)
{
    if (value < 0 || value >= count) return false;
    setter(node, value);
    return true;
}

// ---- the layout ----------------------------------------------------------------------------------

// A style edge changed for one layout and put back after it.
struct FlexStyleUndo
{
    YGNodeRef node;
    bool position; // else margin
    YGEdge edge;
    // What the edge itself held, which may be undefined. Putting undefined back lets the wider
    // edges (horizontal, vertical, all) apply again.
    YGValue value;
};

// One wrapping container's lines as a pass found them.
struct FlexLines
{
    // Three children of which the last one wrapped give 0, 0, 1.
    std::vector<int32_t> line; // per in-flow child
    float spacing = 0.0f;      // align-content space-evenly
};

// State of one FlexPanel_Layout call. `undo` and `crossAdded` belong to a single pass and are
// emptied by FlexPass_Restore, while `lines` lives on, since each pass is prepared with the lines
// found after the one before it.
struct FlexLayoutPass
{
    std::vector<FlexStyleUndo> undo;
    std::unordered_map<YGNodeRef, FlexLines> lines;
    // Cross-axis margin really added to each child, 0 where its margin took nothing.
    // FlexPass_FindLines subtracts it when it measures the lines.
    std::unordered_map<YGNodeRef, float> crossAdded;
    // Set when a wrapping container needs spacing: its line breaks are known only after a layout,
    // so one pass is not enough.
    bool needLines = false;
};

// Writes an edge back in the unit it was read with. An undefined value clears the edge; auto
// exists for margins only and is ignored for a position.
void FlexSetStyleEdge(YGNodeRef node, bool position, YGEdge edge, YGValue value)
{
    switch (value.unit)
    {
    case YGUnitPoint:
        position ? YGNodeStyleSetPosition(node, edge, value.value) : YGNodeStyleSetMargin(node, edge, value.value);
        break;
    case YGUnitPercent:
        position ? YGNodeStyleSetPositionPercent(node, edge, value.value)
                 : YGNodeStyleSetMarginPercent(node, edge, value.value);
        break;
    case YGUnitAuto:
        if (!position) YGNodeStyleSetMarginAuto(node, edge);
        break;
    default:
        position ? YGNodeStyleSetPosition(node, edge, YGUndefined) : YGNodeStyleSetMargin(node, edge, YGUndefined);
        break;
    }
}

// Runs backwards so that an edge changed more than once ends with its oldest value. `crossAdded`
// is emptied as well, so FlexPass_FindLines has to read it before this call.
void FlexPass_Restore(FlexLayoutPass& pass)
{
    for (auto it = pass.undo.rbegin(); it != pass.undo.rend(); ++it)
        FlexSetStyleEdge(it->node, it->position, it->edge, it->value);
    pass.undo.clear();
    pass.crossAdded.clear();
}

bool FlexIsRow(YGFlexDirection axis)
{
    return axis == YGFlexDirectionRow || axis == YGFlexDirectionRowReverse;
}

// Indexed by YGFlexDirection: column, column-reverse, row, row-reverse. The leading edge is where
// the axis begins, so row-reverse leads at the right.
const YGEdge kFlexLeading[4] = {YGEdgeTop, YGEdgeBottom, YGEdgeLeft, YGEdgeRight};
const YGEdge kFlexTrailing[4] = {YGEdgeBottom, YGEdgeTop, YGEdgeRight, YGEdgeLeft};

// The margin Yoga reads for a physical edge when that edge's own value is not set.
YGValue FlexComputedMargin(YGNodeRef node, YGEdge edge)
{
    // Falls back from the edge to its group and then to all edges. With vertical 8 and all 3, an
    // unset top reads 8 and an unset left reads 3. With nothing set the result is 0 points rather
    // than undefined, so that a gap can still be added to it.
    YGValue v = YGNodeStyleGetMargin(node, edge);
    if (v.unit != YGUnitUndefined) return v;
    const YGEdge group = (edge == YGEdgeTop || edge == YGEdgeBottom) ? YGEdgeVertical : YGEdgeHorizontal;
    v = YGNodeStyleGetMargin(node, group);
    if (v.unit != YGUnitUndefined) return v;
    v = YGNodeStyleGetMargin(node, YGEdgeAll);
    if (v.unit != YGUnitUndefined) return v;
    return YGValue{0.0f, YGUnitPoint};
}

// Adds `amount` to the margin Yoga reads on the leading (or trailing) side of the axis, as it reads
// it (start and end win on a row axis when set). A percent or auto margin there takes nothing.
float FlexAddMargin(FlexLayoutPass& pass, YGNodeRef node, YGFlexDirection axis, bool leading, float amount)
{
    if (amount == 0.0f) return 0.0f;
    const YGEdge physical = leading ? kFlexLeading[axis] : kFlexTrailing[axis];
    const YGEdge relative = leading ? YGEdgeStart : YGEdgeEnd;
    YGEdge slot = physical;
    YGValue base;
    if (FlexIsRow(axis) && YGNodeStyleGetMargin(node, relative).unit != YGUnitUndefined)
    {
        slot = relative;
        base = YGNodeStyleGetMargin(node, relative);
    }
    else
        base = FlexComputedMargin(node, physical);
    if (base.unit != YGUnitPoint) return 0.0f;
    // The undo entry keeps the edge's own value, not the base it was computed from. With all edges
    // at 5 and a gap of 10, left is set to 15 for the pass and goes back to undefined afterwards,
    // so the 5 applies again.
    pass.undo.push_back({node, false, slot, YGNodeStyleGetMargin(node, slot)});
    YGNodeStyleSetMargin(node, slot, base.value + amount);
    return amount;
}

// Right-to-left layout swaps the two row axes; columns are not affected.
YGFlexDirection FlexResolveAxis(YGFlexDirection axis, YGDirection direction)
{
    if (direction == YGDirectionRTL)
    {
        if (axis == YGFlexDirectionRow) return YGFlexDirectionRowReverse;
        if (axis == YGFlexDirectionRowReverse) return YGFlexDirectionRow;
    }
    return axis;
}

// Lines of a row stack downwards, and lines of a column stack in reading direction. Wrap-reverse
// is not looked at here; FlexPass_Prepare handles it by choosing the trailing edge.
YGFlexDirection FlexCrossAxis(YGFlexDirection main, YGDirection direction)
{
    if (FlexIsRow(main)) return YGFlexDirectionColumn;
    return direction == YGDirectionRTL ? YGFlexDirectionRowReverse : YGFlexDirectionRow;
}

// Hidden and absolute children take no room on a line, so they get neither a gap nor a line
// number. Static children count, because Yoga holds them as relative.
bool FlexInFlow(YGNodeRef child)
{
    return YGNodeStyleGetDisplay(child) != YGDisplayNone && YGNodeStyleGetPositionType(child) != YGPositionTypeAbsolute;
}

// Keeps the child order. FlexLines::line is indexed by position in this list, so
// FlexPass_FindLines and FlexPass_Prepare must both build it with this function.
std::vector<YGNodeRef> FlexInFlowChildren(YGNodeRef node)
{
    std::vector<YGNodeRef> out;
    const uint32_t n = YGNodeGetChildCount(node);
    for (uint32_t i = 0; i < n; ++i)
        if (FlexInFlow(YGNodeGetChild(node, i))) out.push_back(YGNodeGetChild(node, i));
    return out;
}

// Whether the cross size of the container is fixed by its style (space-evenly needs free space
// that its own margins cannot create).
bool FlexDefiniteCross(YGNodeRef node, YGFlexDirection cross)
{
    // Only the container's own width or height style counts. A size that comes from stretching or
    // growing is treated as not fixed.
    const YGValue v = FlexIsRow(cross) ? YGNodeStyleGetWidth(node) : YGNodeStyleGetHeight(node);
    return v.unit == YGUnitPoint || v.unit == YGUnitPercent;
}

// Sets the adapter's styles of the subtree for one layout pass.
void FlexPass_Prepare(FlexLayoutPass& pass, YGNodeRef node, YGDirection inherited)
{
    // Works from the top down and hands the resolved direction to the children, because on the
    // first pass there is no layout result to read it from. Each style changed on the way is put
    // on the undo list.
    const FlexNodeRecord* record = FlexRecordOf(node);
    YGDirection direction = YGNodeStyleGetDirection(node);
    if (direction == YGDirectionInherit) direction = inherited;
    // A static node ignores its offsets, so every position edge that is set gets blanked for this
    // pass.
    if (record != nullptr && record->positionType == kFlexPositionStatic)
        for (int32_t e = 0; e < YGEdgeCount; ++e)
        {
            const YGValue v = YGNodeStyleGetPosition(node, static_cast<YGEdge>(e));
            if (v.unit == YGUnitUndefined) continue;
            pass.undo.push_back({node, true, static_cast<YGEdge>(e), v});
            YGNodeStyleSetPosition(node, static_cast<YGEdge>(e), YGUndefined);
        }
    if (record != nullptr && YGNodeGetChildCount(node) > 0)
    {
        const YGFlexDirection main = FlexResolveAxis(YGNodeStyleGetFlexDirection(node), direction);
        const YGFlexDirection cross = FlexCrossAxis(main, direction);
        const bool wraps = YGNodeStyleGetFlexWrap(node) != YGWrapNoWrap;
        // Items along a row are kept apart by the column gap, items along a column by the row gap.
        // Lines stack across that axis, so they take the other gutter, and only when the container
        // wraps.
        const float mainGap = FlexResolvedGap(record, FlexIsRow(main) ? 0 : 1);
        const float crossGap = wraps ? FlexResolvedGap(record, FlexIsRow(main) ? 1 : 0) : 0.0f;
        const bool evenly = wraps && record->alignContent == kFlexAlignSpaceEvenly && FlexDefiniteCross(node, cross);
        if (mainGap != 0.0f || crossGap != 0.0f || evenly)
        {
            const std::vector<YGNodeRef> children = FlexInFlowChildren(node);
            auto known = pass.lines.find(node);
            // Lines from an earlier pass are used only if they cover the same number of children.
            // On the first pass there are none.
            const bool haveLines = known != pass.lines.end() && known->second.line.size() == children.size();
            if (wraps) pass.needLines = true;
            for (size_t k = 0; k < children.size(); ++k)
            {
                const bool lineStart = k == 0 || (haveLines && known->second.line[k] != known->second.line[k - 1]);
                if (!lineStart) FlexAddMargin(pass, children[k], main, true, mainGap);
                if (!haveLines) continue;
                const int32_t line = known->second.line[k];
                const float add = known->second.spacing + (line > 0 ? crossGap : 0.0f);
                // Wrap-reverse stacks the lines from the far side, so there the space belongs on
                // the trailing edge.
                const bool leading = YGNodeStyleGetFlexWrap(node) != YGWrapWrapReverse;
                pass.crossAdded[children[k]] = FlexAddMargin(pass, children[k], cross, leading, add);
            }
        }
    }
    const uint32_t n = YGNodeGetChildCount(node);
    for (uint32_t i = 0; i < n; ++i)
        FlexPass_Prepare(pass, YGNodeGetChild(node, i), direction);
}

float FlexLayoutStart(YGNodeRef node, bool row)
{
    return row ? YGNodeLayoutGetLeft(node) : YGNodeLayoutGetTop(node);
}

float FlexLayoutSize(YGNodeRef node, bool row)
{
    return row ? YGNodeLayoutGetWidth(node) : YGNodeLayoutGetHeight(node);
}

// Finds the lines of every wrapping container that the adapter spaces; true when any differ from
// those the pass was prepared with.
bool FlexPass_FindLines(FlexLayoutPass& pass, YGNodeRef node)
{
    // Reads the lines from the finished layout, so it must run after YGNodeCalculateLayout and
    // before FlexPass_Restore drops what the pass added.
    bool changed = false;
    const FlexNodeRecord* record = FlexRecordOf(node);
    if (record != nullptr && YGNodeGetChildCount(node) > 0 && YGNodeStyleGetFlexWrap(node) != YGWrapNoWrap)
    {
        // The layout result already has inheritance resolved, so no direction needs to be handed
        // down as in FlexPass_Prepare.
        const YGDirection direction = YGNodeLayoutGetDirection(node);
        const YGFlexDirection main = FlexResolveAxis(YGNodeStyleGetFlexDirection(node), direction);
        const YGFlexDirection cross = FlexCrossAxis(main, direction);
        const float crossGap = FlexResolvedGap(record, FlexIsRow(main) ? 1 : 0);
        const bool evenly = record->alignContent == kFlexAlignSpaceEvenly && FlexDefiniteCross(node, cross);
        // The same condition under which FlexPass_Prepare adds space; other containers need no
        // entry in `lines`.
        if (FlexResolvedGap(record, FlexIsRow(main) ? 0 : 1) != 0.0f || crossGap != 0.0f || evenly)
        {
            const std::vector<YGNodeRef> children = FlexInFlowChildren(node);
            const bool row = FlexIsRow(main);
            const bool forward = main == YGFlexDirectionRow || main == YGFlexDirectionColumn;
            // Leaves room for rounding in the computed positions, so that two children that merely
            // touch are not taken for an overlap.
            constexpr float kEps = 0.001f;
            FlexLines found;
            std::vector<float> lineSizes;
            for (size_t k = 0; k < children.size(); ++k)
            {
                const float start = FlexLayoutStart(children[k], row);
                const float size = FlexLayoutSize(children[k], row);
                bool newLine = false;
                if (k > 0)
                {
                    const float prevStart = FlexLayoutStart(children[k - 1], row);
                    const float prevSize = FlexLayoutSize(children[k - 1], row);
                    newLine = forward ? start < prevStart + prevSize - kEps : start + size > prevStart + kEps;
                }
                if (k == 0 || newLine) lineSizes.push_back(0.0f);
                found.line.push_back(static_cast<int32_t>(lineSizes.size()) - 1);
                const bool crossRow = FlexIsRow(cross);
                const float extent = FlexLayoutSize(children[k], crossRow) +
                                     YGNodeLayoutGetMargin(children[k], kFlexLeading[cross]) +
                                     YGNodeLayoutGetMargin(children[k], kFlexTrailing[cross]);
                auto added = pass.crossAdded.find(children[k]);
                // The margin this pass added is taken off, so a line keeps its natural size, that
                // of its largest child. Otherwise the spacing found in one pass would count as
                // used space in the next, and the result would shift from pass to pass.
                const float own = extent - (added != pass.crossAdded.end() ? added->second : 0.0f);
                if (own > lineSizes.back()) lineSizes.back() = own;
            }
            if (evenly && !lineSizes.empty())
            {
                const bool crossRow = FlexIsRow(cross);
                float inner = FlexLayoutSize(node, crossRow);
                for (YGEdge e : {kFlexLeading[cross], kFlexTrailing[cross]})
                    inner -= YGNodeLayoutGetPadding(node, e) + YGNodeLayoutGetBorder(node, e);
                // The free space is shared among one more space than there are lines. An inner
                // size of 110 with two lines of 20 and a gap of 10 uses 50 and leaves 60, which
                // over three spaces gives 20. Lines that do not fit get 0, never a negative
                // margin.
                float used = crossGap * static_cast<float>(lineSizes.size() - 1);
                for (float s : lineSizes)
                    used += s;
                const float free = inner - used;
                found.spacing = free > 0.0f ? free / static_cast<float>(lineSizes.size() + 1) : 0.0f;
            }
            auto it = pass.lines.find(node);
            // The first result for a container always counts as a change. Later ones count only if
            // a line break moved or the spacing differs noticeably, which lets the passes in
            // FlexPanel_Layout come to an end.
            if (it == pass.lines.end() || it->second.line != found.line ||
                std::fabs(it->second.spacing - found.spacing) > 0.001f)
            {
                changed = true;
                pass.lines[node] = std::move(found);
            }
        }
    }
    const uint32_t n = YGNodeGetChildCount(node);
    // The recursive call stands before the ||, so every child is visited even when a change has
    // already been found.
    for (uint32_t i = 0; i < n; ++i)
        changed = FlexPass_FindLines(pass, YGNodeGetChild(node, i)) || changed;
    return changed;
}

void FlexPanel_Layout(YGNodeRef root, float width, float height, YGDirection direction)
{
    // The count covers all nodes in the table, not only this tree. At 0 there is nothing that Yoga
    // cannot lay out by itself.
    if (g_FlexPanel.specialCount == 0)
    {
        YGNodeCalculateLayout(root, width, height, direction);
        return;
    }
    constexpr int32_t kMaxPasses = 4;
    FlexLayoutPass pass;
    // Yoga treats inherit at the root as left to right, so the preparation has to assume the same.
    const YGDirection rootDirection = direction == YGDirectionInherit ? YGDirectionLTR : direction;
    FlexPass_Prepare(pass, root, rootDirection);
    YGNodeCalculateLayout(root, width, height, direction);
    // One pass has run, and up to three more may follow. Without a spaced wrapping container
    // needLines stays false and the loop is skipped; otherwise it ends when the lines come out as
    // they were prepared. The limit matters for layouts whose line breaks keep flipping, because
    // adding or removing a margin can itself move a child to another line.
    for (int32_t p = 1; p < kMaxPasses && pass.needLines; ++p)
    {
        if (!FlexPass_FindLines(pass, root)) break;
        // The script's own styles must be back before FlexPass_Prepare reads them again, or each
        // pass would add the gap on top of the last one.
        FlexPass_Restore(pass);
        pass.needLines = false;
        FlexPass_Prepare(pass, root, rootDirection);
        YGNodeCalculateLayout(root, width, height, direction);
    }
    // The margins are taken out once more, so style getters and exports show only what the script
    // set. The computed boxes remain for reading.
    FlexPass_Restore(pass);
}

// ---- value conversions ---------------------------------------------------------------------------

void FlexSetResultReal(RValue* result, double value)
{
    result->SetReal(value);
}

// Hands out the new struct in two forms: the returned value, which refers to it, and a plain
// pointer for filling in members. The caller holds on to the value until the struct is stored
// somewhere.
RValue FlexNewStruct(QFLObject** object)
{
    RValue value;
    *object = RValue_NewStruct(&value);
    Struct_InitPlain(*object);
    return value;
}

// Scripts receive a length as a struct with `value` and `unit`. The unit is Yoga's number, 1 for
// points and 2 for percent, the same numbers the length setters take.
RValue FlexValueStruct(YGValue v)
{
    QFLObject* object = nullptr;
    RValue value = FlexNewStruct(&object);
    object->SetMemberRealBySlot(FlexSlot(FK_value), v.value, VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE);
    object->SetMemberRealBySlot(FlexSlot(FK_unit), static_cast<double>(v.unit),
                                VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE);
    return value;
}

constexpr uint32_t kFlexMemberFlags = VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

double FlexNumber(const RValue* value)
{
    if (value->Kind() == VALUE_REAL) return value->val;
    return RValue_ToReal(value);
}

// The text of a value: a string's own text, otherwise its text form kept in `holder`.
const char* FlexText(const RValue* value, std::vector<char>& holder)
{
    // The returned pointer belongs either to the value or to `holder`, so both must outlive its
    // use.
    if (value->Kind() == VALUE_STRING) return KQGetString(value, 0);
    int32_t capacity = 32;
    size_t length = 0;
    char* text = RValue_ToNewText(value, &capacity, &length);
    if (text == nullptr)
        holder.assign(1, '\0');
    else
        holder.assign(text, text + length + 1);
    MEM_FREE(text);
    return holder.data();
}

// The match is exact and case-sensitive, and -1 means no match. The import skips a negative
// result, so an unknown style name leaves the style as it was and raises no error.
int32_t FlexPanel_LookupName(const FlexName* table, int32_t count, const RValue* value)
{
    std::vector<char> holder;
    const char* text = FlexText(value, holder);
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, text) == 0) return table[i].value;
    return -1;
}

// Where two names share a value the earlier entry wins; a value not in the table gives empty text.
const char* FlexNameOf(const FlexName* table, int32_t count, int32_t value)
{
    for (int32_t i = 0; i < count; ++i)
        if (table[i].value == value) return table[i].name;
    return "";
}

using FlexPointSetter = void (*)(YGNodeRef, float);
using FlexAutoSetter = void (*)(YGNodeRef);
using FlexEdgeSetter = void (*)(YGNodeRef, YGEdge, float);

// A plain number means points. Text is read by strtod, and the character directly after the number
// picks the unit: "50%" is 50 percent, "12" and "12px" are 12 points. Text without a leading
// number sets 0 points.
void FlexPanel_SetLength(YGNodeRef node, const RValue* value, FlexPointSetter points, FlexPointSetter percent,
                         FlexAutoSetter autoSetter)
{
    if (value->Kind() == VALUE_STRING)
    {
        const char* text = KQGetString(value, 0);
        // Only the first four characters are compared. Sizes without an auto form pass a null
        // setter and skip this test.
        if (autoSetter != nullptr && std::strncmp(text, "auto", 4) == 0)
        {
            autoSetter(node);
            return;
        }
        char* end = nullptr;
        const double number = std::strtod(text, &end);
        if (end == text) return points(node, 0.0f);
        if (*end == '%') return percent(node, static_cast<float>(number));
        return points(node, static_cast<float>(number));
    }
    points(node, static_cast<float>(FlexNumber(value)));
}

// The same reading of numbers and text as FlexPanel_SetLength, for one edge and without an auto
// form.
void FlexPanel_SetEdgeLength(YGNodeRef node, const RValue* value, YGEdge edge, FlexEdgeSetter points,
                             FlexEdgeSetter percent)
{
    if (value->Kind() == VALUE_STRING)
    {
        const char* text = KQGetString(value, 0);
        char* end = nullptr;
        const double number = std::strtod(text, &end);
        if (end == text) return points(node, edge, 0.0f);
        if (*end == '%') return percent(node, edge, static_cast<float>(number));
        return points(node, edge, static_cast<float>(number));
    }
    points(node, edge, static_cast<float>(FlexNumber(value)));
}

// ---- import --------------------------------------------------------------------------------------

struct FlexImport
{
    // Passed by reference through the whole import. A failure does not stop the walk, and a later
    // one replaces the message, so the caller sees the last.
    bool failed = false;
    std::string message;
};

void FlexImport_Fail(FlexImport& import, const std::string& message)
{
    import.failed = true;
    import.message = message;
}

// Declared ahead because the import is mutually recursive: FlexPanel_ApplyStruct calls
// FlexImport_Member, which calls FlexImport_Nodes, which calls FlexPanel_ApplyStruct for each
// child.
bool FlexPanel_ApplyStruct(YGNodeRef node, const RValue* value, FlexImport& import, int32_t depth);

void FlexImport_Nodes(YGNodeRef node, const RValue* value, FlexImport& import, int32_t depth)
{
    // A value that is not an array is ignored without an error, and the children stay as they are.
    if (value->Kind() != VALUE_ARRAY || value->pArray == nullptr) return;
    // The outermost node has depth 0 and each level of children adds 1. The limit bounds the
    // recursion, so a struct that contains itself ends with this message instead of using up the
    // stack.
    if (depth >= FLEXPANEL_MAX_IMPORT_DEPTH)
    {
        FlexImport_Fail(import, "flexpanel import nests \"nodes\" more than 128 levels deep");
        return;
    }
    // The list replaces the children instead of adding to them. Children the node had before are
    // detached but not freed, and their handles stay valid.
    YGNodeRemoveAllChildren(node);
    QFLArray* array = value->pArray;
    for (int32_t j = 0; j < array->length; ++j)
    {
        YGNodeRef child = FlexPanel_NewNode();
        if (child == nullptr) return;
        // Attached before it is filled, so that after a failed import FlexPanel_BuildTree can free
        // everything from the root, this child included.
        YGNodeInsertChild(node, child, YGNodeGetChildCount(node));
        RValue element = array->items[j];
        FlexPanel_ApplyStruct(child, &element, import, depth + 1);
    }
}

void FlexImport_Member(YGNodeRef node, int32_t slot, const RValue* v, FlexImport& import, int32_t depth)
{
    // Turns the variable slot back into a key by a linear search. A slot that matches nothing,
    // like the keys from FK_hadOverflow on, leaves `key` at FK_hadOverflow and so ends in the
    // default case.
    int32_t key = 0;
    while (key < FK_hadOverflow && FlexSlot(static_cast<FlexKey>(key)) != slot)
        ++key;
    auto enumKey = [&](const FlexName* table, int32_t count, auto set) {
        const int32_t value = FlexPanel_LookupName(table, count, v);
        if (value >= 0) set(value);
    };
    // All four differences are computed up front, but only the one for the matched group means
    // anything. For FK_padding the padding difference is 8, YGEdgeAll.
    const int32_t edgeOfMargin = key - FK_marginLeft;
    const int32_t edgeOfPadding = key - FK_paddingLeft;
    const int32_t edgeOfBorder = key - FK_borderLeft;
    const int32_t edgeOfPosition = key - FK_left;
    switch (key)
    {
    case FK_alignContent:
        return enumKey(kFlexAlignNames, FlexCount(kFlexAlignNames), [&](int32_t x) { FlexSetAlignContent(node, x); });
    case FK_alignItems:
        return enumKey(kFlexAlignNames, FlexCount(kFlexAlignNames), [&](int32_t x) {
            // The shared name table also knows space-evenly (8), which lies beyond Yoga's range
            // and is dropped for align-items and align-self.
            if (x < YGAlignCount) YGNodeStyleSetAlignItems(node, static_cast<YGAlign>(x));
        });
    case FK_alignSelf:
        return enumKey(kFlexAlignNames, FlexCount(kFlexAlignNames), [&](int32_t x) {
            if (x < YGAlignCount) YGNodeStyleSetAlignSelf(node, static_cast<YGAlign>(x));
        });
    case FK_justifyContent:
        return enumKey(kFlexJustifyNames, FlexCount(kFlexJustifyNames),
                       [&](int32_t x) { YGNodeStyleSetJustifyContent(node, static_cast<YGJustify>(x)); });
    case FK_flexDirection:
        return enumKey(kFlexDirectionNames, FlexCount(kFlexDirectionNames),
                       [&](int32_t x) { YGNodeStyleSetFlexDirection(node, static_cast<YGFlexDirection>(x)); });
    case FK_flexWrap:
        return enumKey(kFlexWrapNames, FlexCount(kFlexWrapNames),
                       [&](int32_t x) { YGNodeStyleSetFlexWrap(node, static_cast<YGWrap>(x)); });
    case FK_display:
        return enumKey(kFlexDisplayNames, FlexCount(kFlexDisplayNames),
                       [&](int32_t x) { YGNodeStyleSetDisplay(node, static_cast<YGDisplay>(x)); });
    case FK_direction:
        return enumKey(kFlexLayoutDirectionNames, FlexCount(kFlexLayoutDirectionNames),
                       [&](int32_t x) { YGNodeStyleSetDirection(node, static_cast<YGDirection>(x)); });
    case FK_position:
    case FK_positionType:
        return enumKey(kFlexPositionTypeNames, FlexCount(kFlexPositionTypeNames),
                       [&](int32_t x) { FlexSetPositionType(node, x); });
    case FK_aspectRatio: return YGNodeStyleSetAspectRatio(node, static_cast<float>(FlexNumber(v)));
    case FK_flex: return YGNodeStyleSetFlex(node, static_cast<float>(FlexNumber(v)));
    case FK_flexGrow: return YGNodeStyleSetFlexGrow(node, static_cast<float>(FlexNumber(v)));
    case FK_flexShrink: return YGNodeStyleSetFlexShrink(node, static_cast<float>(FlexNumber(v)));
    case FK_flexBasis:
        return FlexPanel_SetLength(node, v, YGNodeStyleSetFlexBasis, YGNodeStyleSetFlexBasisPercent,
                                   YGNodeStyleSetFlexBasisAuto);
    case FK_width:
        return FlexPanel_SetLength(node, v, YGNodeStyleSetWidth, YGNodeStyleSetWidthPercent, YGNodeStyleSetWidthAuto);
    case FK_height:
        return FlexPanel_SetLength(node, v, YGNodeStyleSetHeight, YGNodeStyleSetHeightPercent,
                                   YGNodeStyleSetHeightAuto);
    case FK_minWidth:
        return FlexPanel_SetLength(node, v, YGNodeStyleSetMinWidth, YGNodeStyleSetMinWidthPercent, nullptr);
    case FK_maxWidth:
        return FlexPanel_SetLength(node, v, YGNodeStyleSetMaxWidth, YGNodeStyleSetMaxWidthPercent, nullptr);
    case FK_minHeight:
        return FlexPanel_SetLength(node, v, YGNodeStyleSetMinHeight, YGNodeStyleSetMinHeightPercent, nullptr);
    case FK_maxHeight:
        return FlexPanel_SetLength(node, v, YGNodeStyleSetMaxHeight, YGNodeStyleSetMaxHeightPercent, nullptr);
    case FK_gapColumn: return FlexSetGap(node, 0, static_cast<float>(FlexNumber(v)));
    case FK_gapRow:
    case FK_rowGap: return FlexSetGap(node, 1, static_cast<float>(FlexNumber(v)));
    case FK_gap: return FlexSetGap(node, 2, static_cast<float>(FlexNumber(v)));
    case FK_marginLeft:
    case FK_marginTop:
    case FK_marginRight:
    case FK_marginBottom:
    case FK_marginStart:
    case FK_marginEnd:
    case FK_marginHorizontal:
    case FK_marginVertical:
    case FK_margin:
        return FlexPanel_SetEdgeLength(node, v, static_cast<YGEdge>(edgeOfMargin), YGNodeStyleSetMargin,
                                       YGNodeStyleSetMarginPercent);
    // Written to the left and right edges themselves, so it takes precedence over a horizontal or
    // all-edges margin.
    case FK_marginInline:
        FlexPanel_SetEdgeLength(node, v, YGEdgeLeft, YGNodeStyleSetMargin, YGNodeStyleSetMarginPercent);
        return FlexPanel_SetEdgeLength(node, v, YGEdgeRight, YGNodeStyleSetMargin, YGNodeStyleSetMarginPercent);
    case FK_paddingLeft:
    case FK_paddingTop:
    case FK_paddingRight:
    case FK_paddingBottom:
    case FK_paddingStart:
    case FK_paddingEnd:
    case FK_paddingHorizontal:
    case FK_paddingVertical:
    case FK_padding:
        return FlexPanel_SetEdgeLength(node, v, static_cast<YGEdge>(edgeOfPadding), YGNodeStyleSetPadding,
                                       YGNodeStyleSetPaddingPercent);
    case FK_borderLeft:
    case FK_borderTop:
    case FK_borderRight:
    case FK_borderBottom:
    case FK_borderStart:
    case FK_borderEnd:
    case FK_borderHorizontal:
    case FK_borderVertical:
        return YGNodeStyleSetBorder(node, static_cast<YGEdge>(edgeOfBorder), static_cast<float>(FlexNumber(v)));
    case FK_border:
    case FK_borderWidth: return YGNodeStyleSetBorder(node, YGEdgeAll, static_cast<float>(FlexNumber(v)));
    case FK_left:
    case FK_top:
    case FK_right:
    case FK_bottom:
    case FK_start:
    case FK_end:
    case FK_horizontal:
    case FK_vertical:
        return FlexPanel_SetEdgeLength(node, v, static_cast<YGEdge>(edgeOfPosition), YGNodeStyleSetPosition,
                                       YGNodeStyleSetPositionPercent);
    case FK_name:
    {
        std::vector<char> holder;
        // Any kind of value is accepted as a name through its text form. `holder` keeps that text
        // alive until FlexNode_SetName has copied it.
        return FlexNode_SetName(FlexRecordOf(node), FlexText(v, holder));
    }
    case FK_data:
        if (v->Kind() == VALUE_OBJECT && v->pObj != nullptr) return FlexNode_SetData(FlexRecordOf(node), v->pObj);
        return FlexImport_Fail(import, "flexpanel data must be a struct");
    case FK_nodes: return FlexImport_Nodes(node, v, import, depth);
    default:
    {
        // Printed at once and also kept as the import's failure; the walk then goes on with the
        // remaining members.
        std::string line = std::string("unknown flexpanel style key ") + Code_Variable_GetName(slot);
        g_ConsoleOutput.Output("%s\n", line.c_str());
        FlexImport_Fail(import, line);
        return;
    }
    }
}

bool FlexPanel_ApplyStruct(YGNodeRef node, const RValue* value, FlexImport& import, int32_t depth)
{
    // A value that is not a struct, or a struct without members, sets nothing. The return value
    // speaks for the whole import so far, not just for this node.
    if (value->Kind() != VALUE_OBJECT || value->pObj == nullptr || value->pObj->m_members == nullptr)
        return !import.failed;
    QFLObject* object = value->pObj;
    // The member table does not change during the walk (the import writes only to nodes), but a
    // reference keeps the struct alive whatever the members' setters do.
    RValue keep = *value;
    // Members come in table order, not in the order the script wrote them. If a struct has both
    // gapRow and rowGap, the one met later in the table wins.
    for (int32_t b = 0; object->m_members != nullptr && b < object->m_members->capacity; ++b)
    {
        const QFLMemberEntry entry = object->m_members->entries[b];
        if (entry.hash == 0 || entry.cell == nullptr) continue;
        RValue member = *entry.cell;
        FlexImport_Member(node, static_cast<int32_t>(entry.slot), &member, import, depth);
    }
    return !import.failed;
}

// Accepts a struct directly and reads any other value as JSON text. A failed import is reported
// only after the walk, and what was already applied to the node stays.
void FlexPanel_Apply(YGNodeRef node, const RValue* value)
{
    FlexImport import;
    if (value->Kind() == VALUE_OBJECT)
        FlexPanel_ApplyStruct(node, value, import, 0);
    else
    {
        std::vector<char> holder;
        const char* text = FlexText(value, holder);
        // The tokener counts nested objects and arrays alike, and each level of `nodes` uses one
        // of each. JSON text therefore reaches this limit before the depth test in
        // FlexImport_Nodes does.
        json_tokener* tokener = json_tokener_new_ex(FLEXPANEL_MAX_IMPORT_DEPTH);
        // The length includes the closing zero, which tells the tokener that the text ends there.
        // Without it a bare number would be left waiting for more digits.
        json_object* parsed = json_tokener_parse_ex(tokener, text, static_cast<int>(std::strlen(text)) + 1);
        const json_tokener_error error = json_tokener_get_error(tokener);
        json_tokener_free(tokener);
        if (parsed == nullptr || error != json_tokener_success)
        {
            if (parsed != nullptr) json_object_put(parsed);
            KQError("json parsing error - %s", json_tokener_error_desc(error));
            return;
        }
        RValue converted;
        // The JSON becomes a script value first, so both kinds of description pass through the
        // same import code.
        JSON_ToRValue(&converted, nullptr, parsed);
        json_object_put(parsed);
        FlexPanel_ApplyStruct(node, &converted, import, 0);
    }
    if (import.failed) KQError("%s", import.message.c_str());
}

// ---- export --------------------------------------------------------------------------------------

void FlexExport_Length(QFLObject* out, FlexKey key, YGValue v)
{
    // An unset length has NaN as its value and is left out. Percentages are written as text with a
    // trailing '%', the form FlexPanel_SetLength takes for them, and other lengths as plain
    // numbers.
    if (std::isnan(v.value)) return;
    if (v.unit == YGUnitPercent)
    {
        RValue number = RValue::MakeReal(v.value);
        std::vector<char> holder;
        std::string text = FlexText(&number, holder);
        text += '%';
        RValue s;
        RValue_SetString(&s, text.c_str());
        out->SetMemberValueBySlot(FlexSlot(key), &s, kFlexMemberFlags);
        return;
    }
    out->SetMemberRealBySlot(FlexSlot(key), v.value, kFlexMemberFlags);
}

void FlexExport_Name(QFLObject* out, FlexKey key, const char* name)
{
    RValue s;
    RValue_SetString(&s, name);
    out->SetMemberValueBySlot(FlexSlot(key), &s, kFlexMemberFlags);
}

void FlexExport_RealIfSet(QFLObject* out, FlexKey key, float v)
{
    if (!std::isnan(v)) out->SetMemberRealBySlot(FlexSlot(key), v, kFlexMemberFlags);
}

// The order the export writes edges in: left, right, bottom, top, start, end, horizontal,
// vertical, all.
const YGEdge kFlexExportEdges[9] = {YGEdgeLeft,  YGEdgeRight,      YGEdgeBottom,   YGEdgeTop, YGEdgeStart,
                                    YGEdgeEnd,   YGEdgeHorizontal, YGEdgeVertical, YGEdgeAll};
// The key of edge e in a group whose first key (edge 0, left) is `first`; the all-edges key last.
FlexKey FlexEdgeKey(FlexKey first, YGEdge edge)
{
    return static_cast<FlexKey>(first + static_cast<int32_t>(edge));
}

// Writes the node and, by recursion, its whole subtree. Styles still at their starting value are
// left out to keep the struct small. The script data goes in as a reference to the same object,
// not as a copy.
void FlexNode_Export(YGNodeRef node, RValue* out)
{
    QFLObject* o = nullptr;
    RValue value = FlexNewStruct(&o);
    const FlexNodeRecord* r = FlexRecordOf(node);
    if (r->name != nullptr) FlexExport_Name(o, FK_name, r->name);
    if (r->data != nullptr) o->SetMemberObjectBySlot(FlexSlot(FK_data), r->data, kFlexMemberFlags);
    auto alignName = [](int32_t v) { return FlexNameOf(kFlexAlignNames, FlexCount(kFlexAlignNames), v); };
    // Taken from the record, because for space-evenly the Yoga node holds flex-start.
    if (r->alignContent != YGAlignFlexStart) FlexExport_Name(o, FK_alignContent, alignName(r->alignContent));
    if (YGNodeStyleGetAlignItems(node) != YGAlignStretch)
        FlexExport_Name(o, FK_alignItems, alignName(YGNodeStyleGetAlignItems(node)));
    if (YGNodeStyleGetAlignSelf(node) != YGAlignAuto)
        FlexExport_Name(o, FK_alignSelf, alignName(YGNodeStyleGetAlignSelf(node)));
    FlexExport_RealIfSet(o, FK_aspectRatio, YGNodeStyleGetAspectRatio(node));
    if (YGNodeStyleGetDisplay(node) != YGDisplayFlex)
        FlexExport_Name(o, FK_display,
                        FlexNameOf(kFlexDisplayNames, FlexCount(kFlexDisplayNames), YGNodeStyleGetDisplay(node)));
    FlexExport_RealIfSet(o, FK_flex, YGNodeStyleGetFlex(node));
    if (YGNodeStyleGetFlexGrow(node) != 0.0f)
        o->SetMemberRealBySlot(FlexSlot(FK_flexGrow), YGNodeStyleGetFlexGrow(node), kFlexMemberFlags);
    if (YGNodeStyleGetFlexShrink(node) != 0.0f)
        o->SetMemberRealBySlot(FlexSlot(FK_flexShrink), YGNodeStyleGetFlexShrink(node), kFlexMemberFlags);
    FlexExport_Length(o, FK_flexBasis, YGNodeStyleGetFlexBasis(node));
    if (YGNodeStyleGetFlexDirection(node) != YGFlexDirectionColumn)
        FlexExport_Name(o, FK_flexDirection, FlexNameOf(kFlexDirectionNames, FlexCount(kFlexDirectionNames),
                                                        YGNodeStyleGetFlexDirection(node)));
    if (YGNodeStyleGetFlexWrap(node) != YGWrapNoWrap)
        FlexExport_Name(o, FK_flexWrap,
                        FlexNameOf(kFlexWrapNames, FlexCount(kFlexWrapNames), YGNodeStyleGetFlexWrap(node)));
    FlexExport_RealIfSet(o, FK_gapColumn, r->gaps[0]);
    FlexExport_RealIfSet(o, FK_gapRow, r->gaps[1]);
    FlexExport_RealIfSet(o, FK_gap, r->gaps[2]);
    if (YGNodeStyleGetJustifyContent(node) != YGJustifyFlexStart)
        FlexExport_Name(o, FK_justifyContent, FlexNameOf(kFlexJustifyNames, FlexCount(kFlexJustifyNames),
                                                         YGNodeStyleGetJustifyContent(node)));
    if (YGNodeStyleGetDirection(node) != YGDirectionInherit)
        FlexExport_Name(o, FK_direction, FlexNameOf(kFlexLayoutDirectionNames, FlexCount(kFlexLayoutDirectionNames),
                                                    YGNodeStyleGetDirection(node)));
    for (YGEdge e : kFlexExportEdges)
        FlexExport_Length(o, FlexEdgeKey(FK_marginLeft, e), YGNodeStyleGetMargin(node, e));
    for (YGEdge e : kFlexExportEdges)
        FlexExport_Length(o, FlexEdgeKey(FK_paddingLeft, e), YGNodeStyleGetPadding(node, e));
    // The position keys end at vertical: FK_left + 8 would be FK_name, so the all-edges value
    // needs its key spelled out.
    for (YGEdge e : kFlexExportEdges)
        FlexExport_Length(o, e == YGEdgeAll ? FK_position : FlexEdgeKey(FK_left, e), YGNodeStyleGetPosition(node, e));
    for (YGEdge e : kFlexExportEdges)
        FlexExport_RealIfSet(o, e == YGEdgeAll ? FK_border : FlexEdgeKey(FK_borderLeft, e),
                             YGNodeStyleGetBorder(node, e));
    if (r->positionType != kFlexPositionRelative)
        FlexExport_Name(o, FK_positionType,
                        FlexNameOf(kFlexPositionTypeNames, FlexCount(kFlexPositionTypeNames), r->positionType));
    FlexExport_Length(o, FK_minWidth, YGNodeStyleGetMinWidth(node));
    FlexExport_Length(o, FK_maxWidth, YGNodeStyleGetMaxWidth(node));
    FlexExport_Length(o, FK_minHeight, YGNodeStyleGetMinHeight(node));
    FlexExport_Length(o, FK_maxHeight, YGNodeStyleGetMaxHeight(node));
    FlexExport_Length(o, FK_width, YGNodeStyleGetWidth(node));
    FlexExport_Length(o, FK_height, YGNodeStyleGetHeight(node));
    const uint32_t n = YGNodeGetChildCount(node);
    // A node without children gets no `nodes` member at all, rather than an empty array.
    if (n > 0)
    {
        RValue children;
        RValue_SetArray(&children, Array_Create());
        for (uint32_t i = 0; i < n; ++i)
        {
            RValue child;
            FlexNode_Export(YGNodeGetChild(node, i), &child);
            Array_SetElement(&children, &child, nullptr, static_cast<int32_t>(i));
        }
        o->SetMemberValueBySlot(FlexSlot(FK_nodes), &children, kFlexMemberFlags);
    }
    *out = value;
}

// ---- built-ins: nodes and layout -----------------------------------------------------------------

void F_FlexCreateNode(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    YGNodeRef node = FlexPanel_NewNode();
    if (node == nullptr) return;
    *result = FlexHandle(node);
    // The handle is already in the result at this point, so it names the node even if the
    // description is rejected.
    if (argc > 0 && args[0].Kind() != VALUE_UNDEFINED) FlexPanel_Apply(node, &args[0]);
}

void F_FlexDeleteNode(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    FlexPanelState& s = g_FlexPanel;
    const int32_t id = KQGetRef(args, 0, FLEXPANEL_REF_TYPE, s.count, nullptr, true, true);
    // Catches an id outside the table as well as one whose slot an earlier delete emptied.
    if (id < 0 || id >= s.count || s.nodes[id] == nullptr)
    {
        KQError("Flexpanel node has already been deleted");
        return;
    }
    YGNodeRef node = s.nodes[id];
    // Any second argument that reads true frees the subtree; further arguments change nothing (the
    // node always leaves its tree, so no search or export can reach a freed record).
    const bool recursive = argc >= 2 && KQGetBool(args, 1);
    if (recursive)
    {
        FlexNode_ForgetSubtree(node);
        YGNodeFreeRecursive(node);
    }
    else
    {
        // The children are not deleted. YGNodeFree detaches them, so each becomes the root of its
        // own tree and keeps its handle.
        FlexNode_Forget(node);
        YGNodeFree(node);
    }
}

void F_FlexInsertChild(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef parent = FlexArgNode(args, 0);
    if (parent == nullptr) return;
    YGNodeRef child = FlexArgNode(args, 1);
    if (child == nullptr) return;
    const int32_t index = KQGetInt32(args, 2);
    // A node has at most one parent, so a script has to remove it from the old one before
    // inserting it elsewhere.
    if (YGNodeGetParent(child) != nullptr)
    {
        KQError("cannot insert child that is already added to another flexpanel node");
        return;
    }
    const int32_t count = static_cast<int32_t>(YGNodeGetChildCount(parent));
    // An index equal to the count is allowed and appends: with 3 children, 0 to 3 are valid.
    if (index < 0 || index > count)
    {
        KQError("cannot insert child at index %d, only %d children in this node", index, count);
        return;
    }
    // The child has no parent here, so this applies when it is the parent itself or the root of
    // the tree the parent lies in.
    if (FlexNode_IsWithin(parent, child))
    {
        KQError("cannot insert a flexpanel node into itself or one of its descendants");
        return;
    }
    YGNodeInsertChild(parent, child, static_cast<uint32_t>(index));
}

void F_FlexRemoveChild(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef parent = FlexArgNode(args, 0);
    if (parent == nullptr) return;
    YGNodeRef child = FlexArgNode(args, 1);
    if (child == nullptr) return;
    // Only the link is cut. The child keeps its record and handle and can be inserted again.
    YGNodeRemoveChild(parent, child);
}

void F_FlexRemoveAllChildren(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    if (YGNodeRef node = FlexArgNode(args, 0)) YGNodeRemoveAllChildren(node);
}

void F_FlexGetNumChildren(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    if (YGNodeRef node = FlexArgNode(args, 0)) FlexSetResultReal(result, YGNodeGetChildCount(node));
}

void F_FlexGetChild(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    YGNodeRef found = nullptr;
    // Text searches the whole subtree, the node itself included, while a number picks a direct
    // child only. If nothing is found the result is left as it came.
    if (args[1].Kind() == VALUE_STRING)
        found = FlexNode_FindByName(node, KQGetString(args, 1), 0);
    else
    {
        const int32_t index = KQGetInt32(args, 1);
        if (index >= 0 && static_cast<uint32_t>(index) < YGNodeGetChildCount(node))
            found = YGNodeGetChild(node, static_cast<uint32_t>(index));
    }
    if (found != nullptr) *result = FlexHandle(found);
}

void F_FlexGetChildHash(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    // A number is taken as a name hash here, not as an index as in F_FlexGetChild; text is still
    // compared as a name.
    YGNodeRef found = args[1].Kind() == VALUE_STRING ? FlexNode_FindByName(node, KQGetString(args, 1), 0)
                                                     : FlexNode_FindByName(node, nullptr, KQGetInt32(args, 1));
    if (found != nullptr) *result = FlexHandle(found);
}

void F_FlexGetParent(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    if (YGNodeRef parent = YGNodeGetParent(node)) *result = FlexHandle(parent);
}

void F_FlexGetName(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    if (const char* name = FlexRecordOf(node)->name) RValue_SetString(result, name);
}

void F_FlexSetName(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    const char* text = KQGetString(args, 1);
    // FlexNode_SetName frees the old name before it reads the new one, so it is given a separate
    // copy. Null text becomes an empty name, not an absent one.
    std::string copy = text != nullptr ? text : "";
    FlexNode_SetName(FlexRecordOf(node), copy.c_str());
}

void F_FlexGetData(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    FlexNodeRecord* record = FlexRecordOf(node);
    // The first read makes an empty struct and stores it, so later reads return the same object
    // and changes to it last. From then on the export includes a `data` member.
    if (record->data == nullptr)
    {
        QFLObject* object = nullptr;
        RValue made = FlexNewStruct(&object);
        // `made` still refers to the struct here, until this call has registered it as a GC root.
        FlexNode_SetData(record, object);
    }
    RValue value;
    value.pObj = record->data;
    value.kind = VALUE_OBJECT;
    *result = value;
}

void F_FlexSetData(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    // Other kinds of value are ignored, so data can be replaced this way but not removed.
    if (args[1].Kind() == VALUE_OBJECT && args[1].pObj != nullptr) FlexNode_SetData(FlexRecordOf(node), args[1].pObj);
}

void F_FlexCalculateLayout(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    // An undefined width or height leaves that size open, for Yoga to work out from the styles and
    // children.
    const float width = args[1].Kind() == VALUE_UNDEFINED ? YGUndefined : KQGetFloat(args, 1);
    const float height = args[2].Kind() == VALUE_UNDEFINED ? YGUndefined : KQGetFloat(args, 2);
    const int32_t direction = KQGetInt32(args, 3);
    // A direction outside Yoga's range becomes inherit, which at the root means left to right.
    FlexPanel_Layout(node, width, height,
                     direction >= 0 && direction < YGDirectionCount ? static_cast<YGDirection>(direction)
                                                                    : YGDirectionInherit);
}

void F_FlexLayoutGetPosition(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    // Relative to the parent unless the second argument is given and reads false.
    const bool relative = argc < 2 || args[1].Kind() == VALUE_UNDEFINED || KQGetBool(args, 1);
    double left = 0.0, top = 0.0;
    if (!relative)
        for (YGNodeRef up = YGNodeGetParent(node); up != nullptr; up = YGNodeGetParent(up))
        {
            // Each offset is measured from the node's own parent, so adding those of all ancestors
            // gives the position in the whole tree. A node at 5 inside a root placed at 20 gives 5
            // when relative and 25 when not.
            left += YGNodeLayoutGetLeft(up);
            top += YGNodeLayoutGetTop(up);
        }
    QFLObject* o = nullptr;
    RValue value = FlexNewStruct(&o);
    o->SetMemberRealBySlot(FlexSlot(FK_left), left + YGNodeLayoutGetLeft(node), kFlexMemberFlags);
    o->SetMemberRealBySlot(FlexSlot(FK_top), top + YGNodeLayoutGetTop(node), kFlexMemberFlags);
    o->SetMemberRealBySlot(FlexSlot(FK_width), YGNodeLayoutGetWidth(node), kFlexMemberFlags);
    o->SetMemberRealBySlot(FlexSlot(FK_height), YGNodeLayoutGetHeight(node), kFlexMemberFlags);
    o->SetMemberRealBySlot(FlexSlot(FK_bottom), top + YGNodeLayoutGetBottom(node), kFlexMemberFlags);
    o->SetMemberRealBySlot(FlexSlot(FK_right), left + YGNodeLayoutGetRight(node), kFlexMemberFlags);
    o->SetMemberBoolBySlot(FlexSlot(FK_hadOverflow), YGNodeLayoutGetHadOverflow(node), kFlexMemberFlags);
    o->SetMemberRealBySlot(FlexSlot(FK_direction), YGNodeLayoutGetDirection(node), kFlexMemberFlags);
    // Paired by index with the two key arrays below, so the three must keep the same order.
    const YGEdge edges[4] = {YGEdgeLeft, YGEdgeRight, YGEdgeTop, YGEdgeBottom};
    const FlexKey padding[4] = {FK_paddingLeft, FK_paddingRight, FK_paddingTop, FK_paddingBottom};
    const FlexKey margin[4] = {FK_marginLeft, FK_marginRight, FK_marginTop, FK_marginBottom};
    for (int32_t i = 0; i < 4; ++i)
        o->SetMemberRealBySlot(FlexSlot(padding[i]), YGNodeLayoutGetPadding(node, edges[i]), kFlexMemberFlags);
    for (int32_t i = 0; i < 4; ++i)
        o->SetMemberRealBySlot(FlexSlot(margin[i]), YGNodeLayoutGetMargin(node, edges[i]), kFlexMemberFlags);
    *result = value;
}

void F_FlexGetStruct(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    if (YGNodeRef node = FlexArgNode(args, 0)) FlexNode_Export(node, result);
}

// ---- built-ins: styles ---------------------------------------------------------------------------

// Setters of a length with a unit: 1 points, 2 percent, else the auto form (or nothing).
template <FlexPointSetter Points, FlexPointSetter Percent, FlexAutoSetter Auto>
void F_FlexSetLength(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    const float value = KQGetFloat(args, 1);
    const int32_t unit = KQGetInt32(args, 2);
    if (unit == YGUnitPoint)
        Points(node, value);
    else if (unit == YGUnitPercent)
        Percent(node, value);
    else if (Auto != nullptr)
        Auto(node);
}

// Each unit has to match exactly and others change nothing, whereas F_FlexSetLength takes any unit
// that is not points or percent as auto.
void F_FlexSetFlexBasis(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    const float value = KQGetFloat(args, 1);
    const int32_t unit = KQGetInt32(args, 2);
    if (unit == YGUnitPoint) YGNodeStyleSetFlexBasis(node, value);
    if (unit == YGUnitPercent) YGNodeStyleSetFlexBasisPercent(node, value);
    if (unit == YGUnitAuto) YGNodeStyleSetFlexBasisAuto(node);
}

void F_FlexSetPosition(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    const int32_t edge = KQGetInt32(args, 1);
    const float value = KQGetFloat(args, 2);
    const int32_t unit = KQGetInt32(args, 3);
    // The arguments are read first and a bad edge is then dropped without an error. Units other
    // than points and percent are ignored too.
    if (!FlexEdgeOk(edge)) return;
    if (unit == YGUnitPoint) YGNodeStyleSetPosition(node, static_cast<YGEdge>(edge), value);
    if (unit == YGUnitPercent) YGNodeStyleSetPositionPercent(node, static_cast<YGEdge>(edge), value);
}

// For setters that take plain points and have no unit argument. An edge outside 0 to 8 changes
// nothing.
template <FlexEdgeSetter Setter> void F_FlexSetEdge(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    const int32_t edge = KQGetInt32(args, 1);
    const float value = KQGetFloat(args, 2);
    if (FlexEdgeOk(edge)) Setter(node, static_cast<YGEdge>(edge), value);
}

void F_FlexSetGap(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    const int32_t gutter = KQGetInt32(args, 1);
    FlexSetGap(node, gutter, KQGetFloat(args, 2));
}

template <FlexPointSetter Setter> void F_FlexSetNumber(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    Setter(node, KQGetFloat(args, 1));
}

using FlexEnumSetter = void (*)(YGNodeRef, int32_t);
// The raw number goes to the setter, which does the range check itself, so a setter used here must
// ignore values it does not know.
template <FlexEnumSetter Setter> void F_FlexSetEnum(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    Setter(node, KQGetInt32(args, 1));
}

// Enumerated styles Yoga knows: values outside its range are ignored (Yoga would index past its
// tables with them).
#define FLEX_ENUM_SETTER(Name, Type, Count)                                                                            \
    void FlexSet##Name(YGNodeRef node, int32_t value)                                                                  \
    {                                                                                                                  \
        if (value >= 0 && value < (Count)) YGNodeStyleSet##Name(node, static_cast<Type>(value));                      \
    }
// These match FlexEnumSetter, so they can be template arguments of F_FlexSetEnum beside
// FlexSetAlignContent and FlexSetPositionType, which are written by hand because they also update
// the record.
FLEX_ENUM_SETTER(AlignItems, YGAlign, YGAlignCount)
FLEX_ENUM_SETTER(AlignSelf, YGAlign, YGAlignCount)
FLEX_ENUM_SETTER(JustifyContent, YGJustify, YGJustifyCount)
FLEX_ENUM_SETTER(FlexDirection, YGFlexDirection, YGFlexDirectionCount)
FLEX_ENUM_SETTER(FlexWrap, YGWrap, YGWrapCount)
FLEX_ENUM_SETTER(Display, YGDisplay, YGDisplayCount)
FLEX_ENUM_SETTER(Direction, YGDirection, YGDirectionCount)
#undef FLEX_ENUM_SETTER

using FlexEnumGetter = int32_t (*)(YGNodeRef);
template <FlexEnumGetter Getter> void F_FlexGetEnum(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    if (YGNodeRef node = FlexArgNode(args, 0)) FlexSetResultReal(result, Getter(node));
}
#define FLEX_ENUM_GETTER(Name)                                                                                         \
    int32_t FlexGet##Name(YGNodeRef node)                                                                              \
    {                                                                                                                  \
        return static_cast<int32_t>(YGNodeStyleGet##Name(node));                                                       \
    }
// Scripts get Yoga's own enum numbers. Align-content and position type are read from the record
// instead, since Yoga never learns of space-evenly or static.
FLEX_ENUM_GETTER(AlignItems)
FLEX_ENUM_GETTER(AlignSelf)
FLEX_ENUM_GETTER(JustifyContent)
FLEX_ENUM_GETTER(FlexDirection)
FLEX_ENUM_GETTER(FlexWrap)
FLEX_ENUM_GETTER(Display)
FLEX_ENUM_GETTER(Direction)
#undef FLEX_ENUM_GETTER
int32_t FlexGetAlignContent(YGNodeRef node)
{
    return FlexRecordOf(node)->alignContent;
}
int32_t FlexGetPositionType(YGNodeRef node)
{
    return FlexRecordOf(node)->positionType;
}

using FlexFloatGetter = float (*)(YGNodeRef);
template <FlexFloatGetter Getter> void F_FlexGetNumber(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    if (YGNodeRef node = FlexArgNode(args, 0)) FlexSetResultReal(result, Getter(node));
}

void F_FlexGetGap(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    // The script gets NaN for a gap that is not set and also for a gutter outside 0 to 2. The
    // all-gutters gap is not filled in for an unset column or row gap.
    FlexSetResultReal(result, FlexGetGap(node, KQGetInt32(args, 1)));
}

void F_FlexGetBorder(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    const int32_t edge = KQGetInt32(args, 1);
    // A bad edge gives NaN.
    FlexSetResultReal(result, FlexEdgeOk(edge) ? YGNodeStyleGetBorder(node, static_cast<YGEdge>(edge)) : NAN);
}

using FlexValueGetter = YGValue (*)(YGNodeRef);
template <FlexValueGetter Getter> void F_FlexGetLength(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    if (YGNodeRef node = FlexArgNode(args, 0)) *result = FlexValueStruct(Getter(node));
}

using FlexEdgeValueGetter = YGValue (*)(YGNodeRef, YGEdge);
template <FlexEdgeValueGetter Getter>
void F_FlexGetEdgeLength(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    YGNodeRef node = FlexArgNode(args, 0);
    if (node == nullptr) return;
    const int32_t edge = KQGetInt32(args, 1);
    // A bad edge leaves the result as it came, with no struct made.
    if (FlexEdgeOk(edge)) *result = FlexValueStruct(Getter(node, static_cast<YGEdge>(edge)));
}
} // namespace

void InitFlexPanelFunctions()
{
    // The overlay's preview window comes with the flex-panel functions.
    DebugOverlay_InstallFlexPanelWindow();
    // The count -1 goes with the built-ins that look at argc for optional arguments: create,
    // delete and the layout position. The others are registered with a fixed count and read their
    // arguments without testing argc.
    Code_Function_Add("flexpanel_create_node", F_FlexCreateNode, -1);
    Code_Function_Add("flexpanel_delete_node", F_FlexDeleteNode, -1);
    Code_Function_Add("flexpanel_node_insert_child", F_FlexInsertChild, 3);
    Code_Function_Add("flexpanel_node_remove_child", F_FlexRemoveChild, 2);
    Code_Function_Add("flexpanel_node_remove_all_children", F_FlexRemoveAllChildren, 1);
    Code_Function_Add("flexpanel_node_get_num_children", F_FlexGetNumChildren, 1);
    Code_Function_Add("flexpanel_node_get_child", F_FlexGetChild, 2);
    Code_Function_Add("flexpanel_node_get_child_hash", F_FlexGetChildHash, 2);
    Code_Function_Add("flexpanel_node_get_parent", F_FlexGetParent, 1);
    Code_Function_Add("flexpanel_node_get_name", F_FlexGetName, 1);
    Code_Function_Add("flexpanel_node_set_name", F_FlexSetName, 2);
    Code_Function_Add("flexpanel_node_get_data", F_FlexGetData, 1);
    Code_Function_Add("flexpanel_node_set_data", F_FlexSetData, 2);
    Code_Function_Add("flexpanel_calculate_layout", F_FlexCalculateLayout, 4);
    Code_Function_Add("flexpanel_node_layout_get_position", F_FlexLayoutGetPosition, -1);
    Code_Function_Add("flexpanel_node_get_struct", F_FlexGetStruct, 1);

    Code_Function_Add("flexpanel_node_style_set_width",
                      F_FlexSetLength<YGNodeStyleSetWidth, YGNodeStyleSetWidthPercent, YGNodeStyleSetWidthAuto>, 3);
    Code_Function_Add("flexpanel_node_style_set_height",
                      F_FlexSetLength<YGNodeStyleSetHeight, YGNodeStyleSetHeightPercent, YGNodeStyleSetHeightAuto>, 3);
    // Minimum and maximum sizes have no auto form, so with null here any unit other than points or
    // percent does nothing.
    Code_Function_Add("flexpanel_node_style_set_min_width",
                      F_FlexSetLength<YGNodeStyleSetMinWidth, YGNodeStyleSetMinWidthPercent, nullptr>, 3);
    Code_Function_Add("flexpanel_node_style_set_min_height",
                      F_FlexSetLength<YGNodeStyleSetMinHeight, YGNodeStyleSetMinHeightPercent, nullptr>, 3);
    Code_Function_Add("flexpanel_node_style_set_max_width",
                      F_FlexSetLength<YGNodeStyleSetMaxWidth, YGNodeStyleSetMaxWidthPercent, nullptr>, 3);
    Code_Function_Add("flexpanel_node_style_set_max_height",
                      F_FlexSetLength<YGNodeStyleSetMaxHeight, YGNodeStyleSetMaxHeightPercent, nullptr>, 3);
    Code_Function_Add("flexpanel_node_style_set_flex_basis", F_FlexSetFlexBasis, 3);
    Code_Function_Add("flexpanel_node_style_set_position", F_FlexSetPosition, 4);
    Code_Function_Add("flexpanel_node_style_set_margin", F_FlexSetEdge<YGNodeStyleSetMargin>, 3);
    Code_Function_Add("flexpanel_node_style_set_padding", F_FlexSetEdge<YGNodeStyleSetPadding>, 3);
    Code_Function_Add("flexpanel_node_style_set_border", F_FlexSetEdge<YGNodeStyleSetBorder>, 3);
    Code_Function_Add("flexpanel_node_style_set_gap", F_FlexSetGap, 3);
    Code_Function_Add("flexpanel_node_style_set_flex", F_FlexSetNumber<YGNodeStyleSetFlex>, 2);
    Code_Function_Add("flexpanel_node_style_set_flex_grow", F_FlexSetNumber<YGNodeStyleSetFlexGrow>, 2);
    Code_Function_Add("flexpanel_node_style_set_flex_shrink", F_FlexSetNumber<YGNodeStyleSetFlexShrink>, 2);
    Code_Function_Add("flexpanel_node_style_set_aspect_ratio", F_FlexSetNumber<YGNodeStyleSetAspectRatio>, 2);
    Code_Function_Add("flexpanel_node_style_set_align_content", F_FlexSetEnum<FlexSetAlignContent>, 2);
    Code_Function_Add("flexpanel_node_style_set_align_items", F_FlexSetEnum<FlexSetAlignItems>, 2);
    Code_Function_Add("flexpanel_node_style_set_align_self", F_FlexSetEnum<FlexSetAlignSelf>, 2);
    Code_Function_Add("flexpanel_node_style_set_justify_content", F_FlexSetEnum<FlexSetJustifyContent>, 2);
    Code_Function_Add("flexpanel_node_style_set_flex_direction", F_FlexSetEnum<FlexSetFlexDirection>, 2);
    Code_Function_Add("flexpanel_node_style_set_flex_wrap", F_FlexSetEnum<FlexSetFlexWrap>, 2);
    Code_Function_Add("flexpanel_node_style_set_display", F_FlexSetEnum<FlexSetDisplay>, 2);
    Code_Function_Add("flexpanel_node_style_set_position_type", F_FlexSetEnum<FlexSetPositionType>, 2);
    Code_Function_Add("flexpanel_node_style_set_direction", F_FlexSetEnum<FlexSetDirection>, 2);

    Code_Function_Add("flexpanel_node_style_get_align_content", F_FlexGetEnum<FlexGetAlignContent>, 1);
    Code_Function_Add("flexpanel_node_style_get_align_items", F_FlexGetEnum<FlexGetAlignItems>, 1);
    Code_Function_Add("flexpanel_node_style_get_align_self", F_FlexGetEnum<FlexGetAlignSelf>, 1);
    Code_Function_Add("flexpanel_node_style_get_justify_content", F_FlexGetEnum<FlexGetJustifyContent>, 1);
    Code_Function_Add("flexpanel_node_style_get_flex_direction", F_FlexGetEnum<FlexGetFlexDirection>, 1);
    Code_Function_Add("flexpanel_node_style_get_flex_wrap", F_FlexGetEnum<FlexGetFlexWrap>, 1);
    Code_Function_Add("flexpanel_node_style_get_display", F_FlexGetEnum<FlexGetDisplay>, 1);
    Code_Function_Add("flexpanel_node_style_get_position_type", F_FlexGetEnum<FlexGetPositionType>, 1);
    Code_Function_Add("flexpanel_node_style_get_direction", F_FlexGetEnum<FlexGetDirection>, 1);
    Code_Function_Add("flexpanel_node_style_get_flex", F_FlexGetNumber<YGNodeStyleGetFlex>, 1);
    Code_Function_Add("flexpanel_node_style_get_flex_grow", F_FlexGetNumber<YGNodeStyleGetFlexGrow>, 1);
    Code_Function_Add("flexpanel_node_style_get_flex_shrink", F_FlexGetNumber<YGNodeStyleGetFlexShrink>, 1);
    Code_Function_Add("flexpanel_node_style_get_aspect_ratio", F_FlexGetNumber<YGNodeStyleGetAspectRatio>, 1);
    Code_Function_Add("flexpanel_node_style_get_gap", F_FlexGetGap, 2);
    Code_Function_Add("flexpanel_node_style_get_border", F_FlexGetBorder, 2);
    // Lengths come back as structs of value and unit, while flex factors, aspect ratio, gap and
    // border are plain numbers.
    Code_Function_Add("flexpanel_node_style_get_width", F_FlexGetLength<YGNodeStyleGetWidth>, 1);
    Code_Function_Add("flexpanel_node_style_get_height", F_FlexGetLength<YGNodeStyleGetHeight>, 1);
    Code_Function_Add("flexpanel_node_style_get_min_width", F_FlexGetLength<YGNodeStyleGetMinWidth>, 1);
    Code_Function_Add("flexpanel_node_style_get_max_width", F_FlexGetLength<YGNodeStyleGetMaxWidth>, 1);
    Code_Function_Add("flexpanel_node_style_get_min_height", F_FlexGetLength<YGNodeStyleGetMinHeight>, 1);
    Code_Function_Add("flexpanel_node_style_get_max_height", F_FlexGetLength<YGNodeStyleGetMaxHeight>, 1);
    Code_Function_Add("flexpanel_node_style_get_flex_basis", F_FlexGetLength<YGNodeStyleGetFlexBasis>, 1);
    Code_Function_Add("flexpanel_node_style_get_margin", F_FlexGetEdgeLength<YGNodeStyleGetMargin>, 2);
    Code_Function_Add("flexpanel_node_style_get_padding", F_FlexGetEdgeLength<YGNodeStyleGetPadding>, 2);
    Code_Function_Add("flexpanel_node_style_get_position", F_FlexGetEdgeLength<YGNodeStyleGetPosition>, 2);
}

void FlexPanel_FreeAll()
{
    FlexPanelState& s = g_FlexPanel;
    // Records first (each clears its slot), then the Yoga nodes: freeing a node detaches it from its
    // owner and its children, so any order frees each node once.
    std::vector<YGNodeRef> nodes;
    for (int32_t i = 0; i < s.count; ++i)
        if (s.nodes[i] != nullptr) nodes.push_back(s.nodes[i]);
    for (YGNodeRef node : nodes)
        FlexNode_Forget(node);
    for (YGNodeRef node : nodes)
        YGNodeFree(node);
    KQFree(s.nodes);
    // Everything returns to its starting state: count is 0, so ids begin again at 0, and keysReady
    // is false, so the next node looks up the key slots afresh.
    s = FlexPanelState();
    ++g_flexEpoch;
}

int32_t FlexPanel_LiveCount()
{
    // Deleted nodes are not included, unlike in `count`, so 0 means that every node has been
    // freed.
    return g_FlexPanel.live;
}

// ---- entry points for engine code ----------------------------------------------------------------

namespace
{
// Lookup for engine code. An unknown or deleted id gives null without raising a script error,
// unlike FlexArgNode.
YGNodeRef FlexNodeById(int32_t id)
{
    const FlexPanelState& s = g_FlexPanel;
    return id >= 0 && id < s.count ? s.nodes[id] : nullptr;
}

// Gives -1 for a null node or one without a record. FlexNodeById answers null to -1, so the value
// can be passed on as an id that names nothing.
int32_t FlexIdOf(YGNodeRef node)
{
    const FlexNodeRecord* record = node != nullptr ? FlexRecordOf(node) : nullptr;
    return record != nullptr ? record->id : -1;
}
} // namespace

// An id is good only within the epoch it was made in. Comparing a stored epoch with this one shows
// whether FlexPanel_FreeAll has run since.
uint32_t FlexPanel_Epoch()
{
    return g_flexEpoch;
}

// All or nothing: any import failure, such as an unknown key, frees the whole tree and returns -1,
// where flexpanel_create_node keeps the partly filled node. `error` may be null and is cleared at
// the start. The returned root id stays in use until the tree is freed, for example by
// FlexPanel_FreeTree.
int32_t FlexPanel_BuildTree(const RValue* description, std::string* error)
{
    if (error != nullptr) error->clear();
    if (description == nullptr || description->Kind() != VALUE_OBJECT || description->pObj == nullptr)
    {
        if (error != nullptr) *error = "flexpanel description is not a struct";
        return -1;
    }
    YGNodeRef root = FlexPanel_NewNode();
    if (root == nullptr)
    {
        if (error != nullptr) *error = "flexpanel node could not be made";
        return -1;
    }
    FlexImport import;
    FlexPanel_ApplyStruct(root, description, import, 0);
    if (import.failed)
    {
        if (error != nullptr) *error = import.message;
        // Records first, while the child links still exist, then the Yoga nodes. The ids the
        // failed tree used are not handed out again.
        FlexNode_ForgetSubtree(root);
        YGNodeFreeRecursive(root);
        return -1;
    }
    return FlexIdOf(root);
}

void FlexPanel_FreeTree(int32_t id)
{
    YGNodeRef node = FlexNodeById(id);
    if (node == nullptr) return;
    // Taken out of its owner first, so that the owner's child list is not left with a pointer to a
    // freed node.
    if (YGNodeRef owner = YGNodeGetParent(node); owner != nullptr) YGNodeRemoveChild(owner, node);
    FlexNode_ForgetSubtree(node);
    YGNodeFreeRecursive(node);
}

bool FlexPanel_LayoutTree(int32_t id, float width, float height)
{
    YGNodeRef node = FlexNodeById(id);
    if (node == nullptr) return false;
    // Left to right is what the root inherits; nodes with a direction style of their own still
    // follow that.
    FlexPanel_Layout(node, width, height, YGDirectionLTR);
    return true;
}

// Left and top are measured from the parent node, not from the root. The numbers are those of the
// last layout, so FlexPanel_LayoutTree has to run before them. On false `out` is not written.
bool FlexPanel_GetBox(int32_t id, FlexPanelBox* out)
{
    YGNodeRef node = FlexNodeById(id);
    if (node == nullptr || out == nullptr) return false;
    out->left = YGNodeLayoutGetLeft(node);
    out->top = YGNodeLayoutGetTop(node);
    out->width = YGNodeLayoutGetWidth(node);
    out->height = YGNodeLayoutGetHeight(node);
    return true;
}

int32_t FlexPanel_ChildCount(int32_t id)
{
    YGNodeRef node = FlexNodeById(id);
    // An unknown id counts as having no children, so a loop over them simply does not run.
    return node != nullptr ? static_cast<int32_t>(YGNodeGetChildCount(node)) : 0;
}

// A bad id and a bad index both give -1, which the other entry points in turn treat as an unknown
// id. The returned child id can be passed back in to walk the tree.
int32_t FlexPanel_ChildAt(int32_t id, int32_t index)
{
    YGNodeRef node = FlexNodeById(id);
    if (node == nullptr || index < 0 || index >= static_cast<int32_t>(YGNodeGetChildCount(node))) return -1;
    return FlexIdOf(YGNodeGetChild(node, static_cast<uint32_t>(index)));
}
