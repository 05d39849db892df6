// Flex panels: script-built trees of flexbox nodes over the Yoga layout library. The node table and
// handles (reference type "flexpanel"), the per-node record (name, data struct, name hash, id and the
// styles this Yoga lacks), the tree operations, the layout with its read-back, the style setters and
// getters, and the import and export of whole node trees as structs or JSON text.
//
// Yoga 1.9.3 has no gaps, no static position type and no space-evenly line alignment. The record
// keeps them as the script set them (get, set, import and export round-trip); the layout applies
// them around Yoga's own pass:
// - gaps become extra leading margins of every in-flow item after the first on its line (main axis)
//   and of every item on a line after the first (cross axis); the script's margins are restored
//   after the layout. Wrapping containers are laid out again once their lines are known, until the
//   lines stop changing (at most four passes). A leading margin given in percent or auto takes no
//   gap, and a gap adds to the items' layout margins as the layout reads them back.
// - position static lays out as relative with its insets not passed;
// - align-content space-evenly spaces the lines of a wrapping container evenly (the free cross space
//   shared in equal parts before, between and after the lines; none when the lines overflow) by
//   leading cross margins, as the gaps are.
#pragma once

#include <cstdint>
#include <string>

// The reference type of flex panel nodes.
constexpr int32_t FLEXPANEL_REF_TYPE = 0x08000007;
// How deep an import may nest "nodes" arrays (and JSON text its values).
constexpr int32_t FLEXPANEL_MAX_IMPORT_DEPTH = 128;

// Registers the 66 flexpanel_* built-ins.
void InitFlexPanelFunctions();
// Frees every node and record and forgets the key slots (game end, tests); ids start at 0 again.
void FlexPanel_FreeAll();
// Live nodes in the table (tests and diagnostics).
int32_t FlexPanel_LiveCount();

// ---- Entry points for engine code (the overlay's flex-panel window): node trees by table id.
struct RValue;
struct FlexPanelBox
{
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f; // relative to the parent
};
// Counts FlexPanel_FreeAll calls: an id kept across one names no node of its tree any more.
uint32_t FlexPanel_Epoch();
// A new tree built from a struct the way flexpanel_create_node applies it; its root's id, or -1
// with the import's error text in *error (the partly built tree is freed then). Raises nothing.
int32_t FlexPanel_BuildTree(const RValue* description, std::string* error);
// Frees the tree below and with the node (nothing for an id without a node).
void FlexPanel_FreeTree(int32_t id);
// Lays the tree out left to right within width x height; false for an id without a node.
bool FlexPanel_LayoutTree(int32_t id, float width, float height);
// The node's laid-out box; false for an id without a node.
bool FlexPanel_GetBox(int32_t id, FlexPanelBox* out);
// Its children's count and the id of child i (-1 outside them).
int32_t FlexPanel_ChildCount(int32_t id);
int32_t FlexPanel_ChildAt(int32_t id, int32_t index);
