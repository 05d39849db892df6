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
