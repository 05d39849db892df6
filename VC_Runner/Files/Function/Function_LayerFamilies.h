// The tables of the layer families, one per family file.
#pragma once

#include <cstdint>

// A forward declaration suffices because the tables are only passed by pointer here; code that
// walks one needs the full definition, and the count to know its end.
struct LayerBuiltin;

const LayerBuiltin* LayerFn_GeneralTable(int32_t* count);
const LayerBuiltin* LayerFn_ActivationTable(int32_t* count);
const LayerBuiltin* LayerFn_BackgroundTable(int32_t* count);
const LayerBuiltin* LayerFn_SpriteTable(int32_t* count);
const LayerBuiltin* LayerFn_TilemapTable(int32_t* count);
const LayerBuiltin* LayerFn_LegacyTileTable(int32_t* count);
const LayerBuiltin* LayerFn_SequenceTable(int32_t* count);
const LayerBuiltin* LayerFn_TextTable(int32_t* count);
