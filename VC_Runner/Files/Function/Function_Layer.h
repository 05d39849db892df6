// The layer built-in families: whole layers, background and sprite elements, instance activation by
// layer, legacy tiles and element queries, instance and sequence elements, and text elements. Each
// family is a table of {name, implementation, registered argument count} in registration order;
// the layer registration adds them in its order, the tilemap family between the activation and the
// legacy-tile families.
#pragma once

#include <cstdint>

#include "Code/Code_Function.h"

struct LayerBuiltin
{
    const char* name;
    BuiltinFunction implementation;
    int32_t argc;
};

enum class LayerFamily : int32_t
{
    General,    // 38: layer_get_id .. layer_get_forced_depth
    Background, // 27: layer_background_get_id .. layer_background_get_speed
    Sprite,     // 24: layer_sprite_get_id .. layer_sprite_get_y
    Activation, // 2: instance_activate_layer, instance_deactivate_layer
    Tilemap,    // 44: layer_tilemap_get_id .. tile_get_rotate, the four tileset queries among them
    LegacyTile, // 21: layer_tile_exists .. layer_tile_get_visible
    Sequence,   // 28: layer_instance_get_instance .. sequence_instance_exists
    Text,       // 40: layer_text_get_id .. layer_text_get_wrap
};

// The family's table; its length in *count.
const LayerBuiltin* Layer_FunctionFamily(LayerFamily family, int32_t* count);
// Adds the family's built-ins to the built-in table in their order (Code_Function_Add).
void Layer_AddFunctionFamily(LayerFamily family);
// Every family in registration order: whole layers, backgrounds, sprites, activation, tilemaps,
// legacy tiles, instance and sequence elements, text elements (224 built-ins).
void Layer_RegisterFunctions();
