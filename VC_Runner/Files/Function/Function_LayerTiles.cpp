// The legacy tile built-ins: single rectangles cut from a sprite and placed on a layer.
#include <iterator>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Function/Function_Layer.h"
#include "Function/Function_LayerCommon.h"
#include "Function/Function_LayerFamilies.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Room.h"

namespace
{
// The setters' and getters' count error names the function between double quotes.
bool LayerTilesArgc(int32_t argc, int32_t expected, const char* name)
{
    // The callers have already stored their default result, so on a false return they simply leave
    // and that default stands.
    if (argc == expected) return true;
    KQError("\"%s\"() - wrong number of arguments", name);
    return false;
}

// Argument 0 is the element id. It is looked up in the target room as a tile element, and callers
// test the result for null before they touch a field.
CLayerTileElement* LayerTilesTile(const RValue* args)
{
    return LayerFn_Element<CLayerTileElement>(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_TILE);
}

// The field's own type picks the overload, so the setter macro needs no type parameter. A pointer
// does not convert to another pointer type, so a field that is not float, int32_t or bool fails to
// compile here instead of being written wrongly.
void LayerTilesStore(float* field, const RValue* args)
{
    *field = KQGetFloat(args, 1);
}
void LayerTilesStore(int32_t* field, const RValue* args)
{
    *field = KQGetInt32(args, 1);
}
// Any non-zero value makes the tile visible.
void LayerTilesStore(bool* field, const RValue* args)
{
    *field = KQGetFloat(args, 1) != 0.0f;
}
// Widening from float to double is exact, but a float such as 0.1f shows its float rounding in the
// script's real.
double LayerTilesShown(float v)
{
    return v;
}
// Scripts get visibility as the real 1 or 0, not as a bool value.
double LayerTilesShown(bool v)
{
    return v ? 1 : 0;
}
// Keeps the sign, so a stored sprite index of -1 reads back as -1.
double LayerTilesShownSigned(int32_t v)
{
    return v;
}
// Reads the same 32 bits without a sign, so a stored -1 comes back as 4294967295 and the result is
// not negative.
double LayerTilesShownUnsigned(int32_t v)
{
    return static_cast<uint32_t>(v);
}

// Defines one setter. The result is -1 whether or not a tile was written, so a script cannot tell
// success from it. The value in argument 1 is read only after the count check has passed and the
// tile was found.
#define LAYER_TILE_SETTER(name, field)                                                                       \
    void F_LayerTile_##name(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)              \
    {                                                                                                        \
        LayerFn_Real(result, -1);                                                                            \
        if (!LayerTilesArgc(argc, 2, "layer_tile_" #name)) return;                                           \
        if (CLayerTileElement* t = LayerTilesTile(args)) LayerTilesStore(&t->field, args);                   \
    }
// Defines one getter. The fallback is stored first and stays when the count is wrong or no tile is
// found: 1 for the scales, -1 for the sprite, 0 for the others. The last parameter chooses how the
// field is turned into a real.
#define LAYER_TILE_GETTER(name, field, fallback, shown)                                                      \
    void F_LayerTile_##name(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)              \
    {                                                                                                        \
        LayerFn_Real(result, fallback);                                                                      \
        if (!LayerTilesArgc(argc, 1, "layer_tile_" #name)) return;                                           \
        if (const CLayerTileElement* t = LayerTilesTile(args)) LayerFn_Real(result, shown(t->field));        \
    }
// The first macro argument forms both the C++ name and the name in the error text, while the
// second is the field, so change writes sprite_index.
LAYER_TILE_SETTER(change, sprite_index)
LAYER_TILE_SETTER(xscale, image_xscale)
LAYER_TILE_SETTER(yscale, image_yscale)
LAYER_TILE_SETTER(blend, image_blend)
LAYER_TILE_SETTER(alpha, image_alpha)
LAYER_TILE_SETTER(x, x)
LAYER_TILE_SETTER(y, y)
LAYER_TILE_SETTER(visible, visible)
LAYER_TILE_GETTER(get_sprite, sprite_index, -1, LayerTilesShownSigned)
LAYER_TILE_GETTER(get_xscale, image_xscale, 1, LayerTilesShown)
LAYER_TILE_GETTER(get_yscale, image_yscale, 1, LayerTilesShown)
LAYER_TILE_GETTER(get_blend, image_blend, 0, LayerTilesShownUnsigned)
LAYER_TILE_GETTER(get_alpha, image_alpha, 0, LayerTilesShown)
LAYER_TILE_GETTER(get_x, x, 0, LayerTilesShown)
LAYER_TILE_GETTER(get_y, y, 0, LayerTilesShown)
LAYER_TILE_GETTER(get_visible, visible, 0, LayerTilesShown)
#undef LAYER_TILE_SETTER
#undef LAYER_TILE_GETTER

void F_LayerTile_exists(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // Stored first, so each early return below answers 0.
    LayerFn_Real(result, 0);
    if (argc < 1 || argc > 2)
    {
        KQError("layer_tile_exists() - takes one or two parameters");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    if (argc == 1)
    {
        // With one argument an element of any type counts, as no type is compared here.
        LayerFn_Real(result, Layer_FindElement(room, KQGetInt32(args, 0), nullptr) != nullptr ? 1 : 0);
        return;
    }
    // The two-argument form is stricter: the element must be a tile and must lie on the given
    // layer, not just somewhere in the room.
    const CLayer* layer = LayerFn_FindLayer(room, args, 0);
    if (layer == nullptr) return;
    // Filled by the lookup with the layer that holds the element, then compared by address with
    // the requested layer.
    CLayer* owner = nullptr;
    const CLayerElement* e = Layer_FindElement(room, KQGetInt32(args, 1), &owner);
    LayerFn_Real(result, e != nullptr && owner == layer && e->type == LAYER_ELEMENT_TILE ? 1 : 0);
}

void F_LayerTile_create(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 8, "layer_tile_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerFn_FindLayer(room, args, 0);
    // A missing layer is reported on the console instead of as a script error, and the result
    // stays -1.
    if (layer == nullptr)
    {
        g_ConsoleOutput.Output("layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    // The downcast holds only because LAYER_ELEMENT_TILE is the type asked for, so the two must be
    // changed together.
    auto* t = static_cast<CLayerTileElement*>(Layer_NewElement(LAYER_ELEMENT_TILE));
    // The tile is filled in before it is placed, so it joins the layer with its position, sprite
    // and region set. Fields not written here keep what Layer_NewElement gave them.
    t->x = KQGetFloat(args, 1);
    t->y = KQGetFloat(args, 2);
    t->sprite_index = KQGetInt32(args, 3);
    t->xo = KQGetInt32(args, 4);
    t->yo = KQGetInt32(args, 5);
    t->width = KQGetInt32(args, 6);
    t->height = KQGetInt32(args, 7);
    t->visible = true;
    // What the placement returns replaces the -1 stored at the top.
    LayerFn_Real(result, LayerFn_PlaceNewElement(room, layer, t));
}

void F_LayerTile_destroy(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // The result remains -1 after a removal too.
    LayerFn_Real(result, -1);
    if (LayerFn_Argc(argc, 1, "layer_tile_destroy")) LayerFn_RemoveElement(Layer_GetTargetRoom(), args, 0);
}

void F_LayerTile_region(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 5, "layer_tile_region")) return;
    CLayerTileElement* t = LayerTilesTile(args);
    if (t == nullptr) return;
    // The four region values are stored as given, without comparing them with the size of the
    // sprite.
    t->xo = KQGetInt32(args, 1);
    t->yo = KQGetInt32(args, 2);
    t->width = KQGetInt32(args, 3);
    t->height = KQGetInt32(args, 4);
}

void F_LayerTile_get_region(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // A failed call yields the real -1 and a successful one an array, so a script can tell them
    // apart by type.
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "layer_tile_get_region")) return;
    const CLayerTileElement* t = LayerTilesTile(args);
    if (t == nullptr) return;
    RValue array;
    RValue_SetArray(&array, Array_Create());
    // The order xo, yo, width, height matches arguments 1 to 4 of layer_tile_region and 4 to 7 of
    // layer_tile_create, so a region read here can be passed back unchanged.
    const int32_t region[4] = {t->xo, t->yo, t->width, t->height};
    for (int32_t n = 0; n < 4; ++n)
    {
        const RValue v = RValue::MakeReal(region[n]);
        Array_SetElement(&array, &v, nullptr, n);
    }
    *result = array;
}

// Each row ties a script name to its function and an argument count, such as 2 for a setter (tile
// and value) and 1 for a getter. A new tile built-in needs a row here, because this table is what
// LayerFn_LegacyTileTable hands out.
const LayerBuiltin kLayerTileTable[] = {
    {"layer_tile_exists", F_LayerTile_exists, 2},
    {"layer_tile_create", F_LayerTile_create, 8},
    {"layer_tile_destroy", F_LayerTile_destroy, 1},
    {"layer_tile_change", F_LayerTile_change, 2},
    {"layer_tile_xscale", F_LayerTile_xscale, 2},
    {"layer_tile_yscale", F_LayerTile_yscale, 2},
    {"layer_tile_blend", F_LayerTile_blend, 2},
    {"layer_tile_alpha", F_LayerTile_alpha, 2},
    {"layer_tile_x", F_LayerTile_x, 2},
    {"layer_tile_y", F_LayerTile_y, 2},
    {"layer_tile_region", F_LayerTile_region, 5},
    {"layer_tile_visible", F_LayerTile_visible, 2},
    {"layer_tile_get_sprite", F_LayerTile_get_sprite, 1},
    {"layer_tile_get_xscale", F_LayerTile_get_xscale, 1},
    {"layer_tile_get_yscale", F_LayerTile_get_yscale, 1},
    {"layer_tile_get_blend", F_LayerTile_get_blend, 1},
    {"layer_tile_get_alpha", F_LayerTile_get_alpha, 1},
    {"layer_tile_get_x", F_LayerTile_get_x, 1},
    {"layer_tile_get_y", F_LayerTile_get_y, 1},
    {"layer_tile_get_region", F_LayerTile_get_region, 1},
    {"layer_tile_get_visible", F_LayerTile_get_visible, 1},
};
} // namespace

// The count comes from the array itself, so added rows are included without another edit. The
// table has static storage, so the returned pointer stays valid.
const LayerBuiltin* LayerFn_LegacyTileTable(int32_t* count)
{
    *count = static_cast<int32_t>(std::size(kLayerTileTable));
    return kLayerTileTable;
}
