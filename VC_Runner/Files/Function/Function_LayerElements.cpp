// The background and sprite element built-ins: create, find, test, destroy, and each field's setter
// and getter.
#include <iterator>

#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Function/Function_Layer.h"
#include "Function/Function_LayerCommon.h"
#include "Function/Function_LayerFamilies.h"
#include "Room/Room.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// Argument reading by the field's type: truth for bools, float, int32.
void LayerElementsStore(bool* field, const RValue* args)
{
    *field = KQGetBool(args, 1);
}
// The setter macros pass the address of a field and the compiler picks the overload from its type,
// so changing a field's type in the element also changes how the script argument is converted.
void LayerElementsStore(float* field, const RValue* args)
{
    *field = KQGetFloat(args, 1);
}
void LayerElementsStore(int32_t* field, const RValue* args)
{
    *field = KQGetInt32(args, 1);
}
// The three overloads let one getter macro serve bool, float and int32 fields. Script results here
// are reals, so a bool becomes 1 or 0.
double LayerElementsShown(bool v)
{
    return v ? 1 : 0;
}
double LayerElementsShown(float v)
{
    return v;
}
double LayerElementsShown(int32_t v)
{
    return v;
}
// Colour words read back unsigned.
double LayerElementsColour(int32_t v)
{
    // Going through uint32 keeps a colour with its top bit set positive: a stored -1 (0xFFFFFFFF)
    // reads as 4294967295. A double holds each 32-bit value exactly.
    return static_cast<uint32_t>(v);
}

// The drawable fields live in a separate block that the element points to. Null covers three cases
// alike: no such element, an element of another kind, or a background element without a block.
CBackgroundBlock* LayerElementsBackground(const RValue* args)
{
    auto* e =
        LayerFn_Element<CLayerBackgroundElement>(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_BACKGROUND);
    return e != nullptr ? e->background : nullptr;
}

// Unlike backgrounds, sprite elements hold their fields directly, so the element itself is
// returned.
CLayerSpriteElement* LayerElementsSprite(const RValue* args)
{
    return LayerFn_Element<CLayerSpriteElement>(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_SPRITE);
}

// Defines one setter. The name is also pasted into the text of the count error, so it must be the
// script name without its prefix. The result is -1 on success as well as on failure, and an
// element that is not found is skipped without an error.
#define LAYER_BACKGROUND_SETTER(name, field)                                                                 \
    void F_LayerBackground_##name(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)        \
    {                                                                                                        \
        LayerFn_Real(result, -1);                                                                            \
        if (!LayerFn_Argc(argc, 2, "layer_background_" #name)) return;                                       \
        if (CBackgroundBlock* b = LayerElementsBackground(args)) LayerElementsStore(&b->field, args);        \
    }
// Defines one getter. The fallback is stored first and remains for a wrong count or a missing
// element, so a script cannot tell a missing element from one that really holds that value.
// `shown` turns the field into a real.
#define LAYER_BACKGROUND_GETTER(name, field, fallback, shown)                                                \
    void F_LayerBackground_##name(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)        \
    {                                                                                                        \
        LayerFn_Real(result, fallback);                                                                      \
        if (!LayerFn_Argc(argc, 1, "layer_background_" #name)) return;                                       \
        if (const CBackgroundBlock* b = LayerElementsBackground(args))                                       \
            LayerFn_Real(result, shown(b->field));                                                           \
    }
// The sprite counterpart of the background setter, writing straight to the element. Only the named
// field changes; nothing else on the element is recomputed.
#define LAYER_SPRITE_SETTER(name, field)                                                                     \
    void F_LayerSprite_##name(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)            \
    {                                                                                                        \
        LayerFn_Real(result, -1);                                                                            \
        if (!LayerFn_Argc(argc, 2, "layer_sprite_" #name)) return;                                           \
        if (CLayerSpriteElement* e = LayerElementsSprite(args)) LayerElementsStore(&e->field, args);         \
    }
// The sprite counterpart of the background getter, with the same rule for the fallback.
#define LAYER_SPRITE_GETTER(name, field, fallback, shown)                                                    \
    void F_LayerSprite_##name(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)            \
    {                                                                                                        \
        LayerFn_Real(result, fallback);                                                                      \
        if (!LayerFn_Argc(argc, 1, "layer_sprite_" #name)) return;                                           \
        if (const CLayerSpriteElement* e = LayerElementsSprite(args)) LayerFn_Real(result, shown(e->field)); \
    }

// The first argument is the script name, the second the field, and they often differ: `blend`
// writes blendColour and `change` writes sprite_index. The fallbacks are what a script sees for a
// missing element, such as 1 for a scale and -1 for a sprite. Setting `index` is absent from these
// lists because it must wrap its value, and is written out below for both kinds.
LAYER_BACKGROUND_SETTER(visible, visible)
LAYER_BACKGROUND_SETTER(htiled, htiled)
LAYER_BACKGROUND_SETTER(vtiled, vtiled)
LAYER_BACKGROUND_SETTER(xscale, xscale)
LAYER_BACKGROUND_SETTER(yscale, yscale)
LAYER_BACKGROUND_SETTER(stretch, stretch)
LAYER_BACKGROUND_SETTER(blend, blendColour)
LAYER_BACKGROUND_SETTER(alpha, blendAlpha)
LAYER_BACKGROUND_SETTER(speed, image_speed)
LAYER_BACKGROUND_SETTER(sprite, sprite_index)
LAYER_BACKGROUND_GETTER(get_visible, visible, 1, LayerElementsShown)
LAYER_BACKGROUND_GETTER(get_sprite, sprite_index, -1, LayerElementsShown)
LAYER_BACKGROUND_GETTER(get_htiled, htiled, 0, LayerElementsShown)
LAYER_BACKGROUND_GETTER(get_vtiled, vtiled, 0, LayerElementsShown)
LAYER_BACKGROUND_GETTER(get_xscale, xscale, 1, LayerElementsShown)
LAYER_BACKGROUND_GETTER(get_yscale, yscale, 1, LayerElementsShown)
LAYER_BACKGROUND_GETTER(get_stretch, stretch, 0, LayerElementsShown)
LAYER_BACKGROUND_GETTER(get_blend, blendColour, 0, LayerElementsColour)
LAYER_BACKGROUND_GETTER(get_alpha, blendAlpha, 0, LayerElementsShown)
LAYER_BACKGROUND_GETTER(get_index, image_index, -1, LayerElementsShown)
LAYER_BACKGROUND_GETTER(get_speed, image_speed, 0, LayerElementsShown)

LAYER_SPRITE_SETTER(change, sprite_index)
LAYER_SPRITE_SETTER(speed, image_speed)
LAYER_SPRITE_SETTER(xscale, image_xscale)
LAYER_SPRITE_SETTER(yscale, image_yscale)
LAYER_SPRITE_SETTER(angle, image_angle)
LAYER_SPRITE_SETTER(blend, image_blend)
LAYER_SPRITE_SETTER(alpha, image_alpha)
LAYER_SPRITE_SETTER(x, x)
LAYER_SPRITE_SETTER(y, y)
LAYER_SPRITE_GETTER(get_sprite, sprite_index, -1, LayerElementsShown)
LAYER_SPRITE_GETTER(get_index, image_index, -1, LayerElementsShown)
LAYER_SPRITE_GETTER(get_speed, image_speed, 0, LayerElementsShown)
LAYER_SPRITE_GETTER(get_xscale, image_xscale, 1, LayerElementsShown)
LAYER_SPRITE_GETTER(get_yscale, image_yscale, 1, LayerElementsShown)
LAYER_SPRITE_GETTER(get_angle, image_angle, 0, LayerElementsShown)
LAYER_SPRITE_GETTER(get_blend, image_blend, 0, LayerElementsColour)
LAYER_SPRITE_GETTER(get_alpha, image_alpha, 0, LayerElementsShown)
LAYER_SPRITE_GETTER(get_x, x, 0, LayerElementsShown)
LAYER_SPRITE_GETTER(get_y, y, 0, LayerElementsShown)
#undef LAYER_BACKGROUND_SETTER
#undef LAYER_BACKGROUND_GETTER
#undef LAYER_SPRITE_SETTER
#undef LAYER_SPRITE_GETTER

void F_LayerBackground_index(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // Stores a frame index after wrapping it, with the result -1 in either case.
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "layer_background_index")) return;
    CBackgroundBlock* b = LayerElementsBackground(args);
    if (b == nullptr) return;
    // The wrap uses the frame count of the sprite the block has now. Giving the block another
    // sprite later leaves image_index as it was, so a script changing both should set the sprite
    // first.
    b->image_index =
        WrapFloat(KQGetFloat(args, 1), static_cast<float>(Sprite_LayerFrameCount(b->sprite_index)));
}

void F_LayerSprite_index(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // This setter returns 0, where the sprite setters made by the macro return -1.
    LayerFn_Real(result, 0);
    if (!LayerFn_Argc(argc, 2, "layer_sprite_index")) return;
    CLayerSpriteElement* e = LayerElementsSprite(args);
    if (e == nullptr) return;
    float index = KQGetFloat(args, 1);
    // Each link from sprite to frame sequence to first track may be missing, so each is tested
    // before the next is followed. Only a first track of the sprite-frames type counts; in the
    // other cases keys is 0 and the index is stored just as given.
    const CSprite* sprite = Sprite_Data(e->sprite_index);
    const Sequence* frames = sprite != nullptr ? sprite->frameSequence : nullptr;
    SequenceTrack* track = frames != nullptr ? frames->firstTrack : nullptr;
    const int32_t keys = track != nullptr && track->type == SEQUENCE_TRACK_SPRITE_FRAMES
                             ? SequenceTrack::GetKeyframeCount(track)
                             : 0;
    if (keys > 0)
    {
        // With keyframes present, the index is wrapped by their number and its whole part picks
        // the keyframe.
        index = WrapFloat(index, static_cast<float>(keys));
        int32_t k = static_cast<int32_t>(index);
        // Keeps the subscript within the keyframes even if the wrapped float reaches keys itself.
        if (k >= keys) k = keys - 1;
        const SequenceKeyframe* key =
            SequenceTrack::GetKeyframeStore(track)->keyframes[static_cast<size_t>(k)];
        // Turns the index into a playback position on the sequence, where keyframes may have
        // different lengths. For an index of 2.5 and a keyframe 2 that starts at frame 6 with
        // length 3, the head goes to 6 + 0.5 * 3 = 7.5.
        if (key != nullptr) e->headPosition = key->frame + (index - static_cast<float>(k)) * key->length;
    }
    // Stored last so that it is the wrapped value, in line with headPosition. With no keyframes
    // only image_index changes.
    e->image_index = index;
}

// Arguments are the layer and the sprite index. Returns the id of the new element, or -1 after an
// error.
void F_LayerBackground_create(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "layer_background_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerFn_FindLayer(room, args, 0);
    // Tested before anything is allocated, so the error path has nothing to free.
    if (layer == nullptr)
    {
        KQError("layer_background_create() - could not find specified layer in current room");
        return;
    }
    // The element and its block are allocated separately, and the element holds the only pointer
    // to the block once this function returns.
    auto* e = static_cast<CLayerBackgroundElement*>(Layer_NewElement(LAYER_ELEMENT_BACKGROUND));
    auto* b = new CBackgroundBlock();
    b->visible = true;
    b->sprite_index = KQGetInt32(args, 1);
    // All bits set is the starting blend colour, which layer_background_get_blend reports as
    // 4294967295.
    b->blendColour = static_cast<int32_t>(0xFFFFFFFFu);
    e->background = b;
    // Placing comes last because it can set the element up in the current room, and that must find
    // the block and its sprite already filled in.
    LayerFn_Real(result, LayerFn_PlaceNewElement(room, layer, e));
}

// Arguments are the layer, x, y and the sprite index, in that order. Returns the new element's id,
// or -1 after an error.
void F_LayerSprite_create(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 4, "layer_sprite_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerFn_FindLayer(room, args, 0);
    if (layer == nullptr)
    {
        KQError("layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    auto* e = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
    // The fields are filled before the element is placed, for the same reason as with backgrounds.
    // Fields not written here keep what Layer_NewElement gave them.
    e->sprite_index = KQGetInt32(args, 3);
    e->x = KQGetFloat(args, 1);
    e->y = KQGetFloat(args, 2);
    LayerFn_Real(result, LayerFn_PlaceNewElement(room, layer, e));
}

// The first element named `name` on the layer of argument 0 when it is of `kind`: its id, else -1.
double LayerElementsIdByName(const RValue* args, const char* name, int32_t kind)
{
    // A null name stands for the layer's own name, which is how the background lookup manages with
    // just a layer argument. Only the first element of that name is considered: if it is of
    // another kind the answer is -1, even when a later element of the same name would fit.
    const CLayer* layer = LayerFn_FindLayer(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return -1;
    const CLayerElement* e = LayerFn_FirstElementNamed(layer, name != nullptr ? name : (layer->name));
    return e != nullptr && e->type == kind ? e->id : -1;
}

// Passing no name looks for the element named like its layer.
void F_LayerBackground_get_id(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "layer_background_get_id")) return;
    LayerFn_Real(result, LayerElementsIdByName(args, nullptr, LAYER_ELEMENT_BACKGROUND));
}

// Here the script gives the element name as a second argument, so elements named differently from
// their layer can be found.
void F_LayerSprite_get_id(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "layer_sprite_get_id")) return;
    LayerFn_Real(result, LayerElementsIdByName(args, KQGetString(args, 1), LAYER_ELEMENT_SPRITE));
}

// 1 when the first element of the layer of argument 0 with the id of argument 1 is of `kind`.
double LayerElementsExists(const RValue* args, int32_t kind)
{
    // The search is confined to one layer: an element that exists on another layer of the room
    // gives 0.
    const CLayer* layer = LayerFn_FindLayer(Layer_GetTargetRoom(), args, 0);
    const CLayerElement* e = LayerFn_FirstElementWithId(layer, KQGetInt32(args, 1));
    return e != nullptr && e->type == kind ? 1 : 0;
}

// Defaults to 0 so that a wrong argument count reads as "does not exist".
void F_LayerBackground_exists(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, 0);
    if (!LayerFn_Argc(argc, 2, "layer_background_exists")) return;
    LayerFn_Real(result, LayerElementsExists(args, LAYER_ELEMENT_BACKGROUND));
}

void F_LayerSprite_exists(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, 0);
    if (!LayerFn_Argc(argc, 2, "layer_sprite_exists")) return;
    LayerFn_Real(result, LayerElementsExists(args, LAYER_ELEMENT_SPRITE));
}

// The kind is not checked here, so the id of another kind of element is passed on for removal too.
// The result is -1 whatever happens.
void F_LayerBackground_destroy(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (LayerFn_Argc(argc, 1, "layer_background_destroy"))
        LayerFn_RemoveElement(Layer_GetTargetRoom(), args, 0);
}

// Does the same as the background version; only the name in the count error differs.
void F_LayerSprite_destroy(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (LayerFn_Argc(argc, 1, "layer_sprite_destroy")) LayerFn_RemoveElement(Layer_GetTargetRoom(), args, 0);
}

// The last column is the argument count and must agree with the count the function itself checks.
// layer_background_change is a second name for layer_background_sprite and runs the same function.
const LayerBuiltin kLayerBackgroundTable[] = {
    {"layer_background_get_id", F_LayerBackground_get_id, 1},
    {"layer_background_exists", F_LayerBackground_exists, 2},
    {"layer_background_create", F_LayerBackground_create, 2},
    {"layer_background_destroy", F_LayerBackground_destroy, 1},
    {"layer_background_visible", F_LayerBackground_visible, 2},
    {"layer_background_htiled", F_LayerBackground_htiled, 2},
    {"layer_background_vtiled", F_LayerBackground_vtiled, 2},
    {"layer_background_xscale", F_LayerBackground_xscale, 2},
    {"layer_background_yscale", F_LayerBackground_yscale, 2},
    {"layer_background_stretch", F_LayerBackground_stretch, 2},
    {"layer_background_blend", F_LayerBackground_blend, 2},
    {"layer_background_alpha", F_LayerBackground_alpha, 2},
    {"layer_background_index", F_LayerBackground_index, 2},
    {"layer_background_speed", F_LayerBackground_speed, 2},
    {"layer_background_sprite", F_LayerBackground_sprite, 2},
    {"layer_background_change", F_LayerBackground_sprite, 2},
    {"layer_background_get_visible", F_LayerBackground_get_visible, 1},
    {"layer_background_get_sprite", F_LayerBackground_get_sprite, 1},
    {"layer_background_get_htiled", F_LayerBackground_get_htiled, 1},
    {"layer_background_get_vtiled", F_LayerBackground_get_vtiled, 1},
    {"layer_background_get_xscale", F_LayerBackground_get_xscale, 1},
    {"layer_background_get_yscale", F_LayerBackground_get_yscale, 1},
    {"layer_background_get_stretch", F_LayerBackground_get_stretch, 1},
    {"layer_background_get_blend", F_LayerBackground_get_blend, 1},
    {"layer_background_get_alpha", F_LayerBackground_get_alpha, 1},
    {"layer_background_get_index", F_LayerBackground_get_index, 1},
    {"layer_background_get_speed", F_LayerBackground_get_speed, 1},
};

// Same layout as the background table. Note that layer_sprite_get_id takes 2 arguments where
// layer_background_get_id takes 1.
const LayerBuiltin kLayerSpriteTable[] = {
    {"layer_sprite_get_id", F_LayerSprite_get_id, 2},
    {"layer_sprite_exists", F_LayerSprite_exists, 2},
    {"layer_sprite_create", F_LayerSprite_create, 4},
    {"layer_sprite_destroy", F_LayerSprite_destroy, 1},
    {"layer_sprite_change", F_LayerSprite_change, 2},
    {"layer_sprite_index", F_LayerSprite_index, 2},
    {"layer_sprite_speed", F_LayerSprite_speed, 2},
    {"layer_sprite_xscale", F_LayerSprite_xscale, 2},
    {"layer_sprite_yscale", F_LayerSprite_yscale, 2},
    {"layer_sprite_angle", F_LayerSprite_angle, 2},
    {"layer_sprite_blend", F_LayerSprite_blend, 2},
    {"layer_sprite_alpha", F_LayerSprite_alpha, 2},
    {"layer_sprite_x", F_LayerSprite_x, 2},
    {"layer_sprite_y", F_LayerSprite_y, 2},
    {"layer_sprite_get_sprite", F_LayerSprite_get_sprite, 1},
    {"layer_sprite_get_index", F_LayerSprite_get_index, 1},
    {"layer_sprite_get_speed", F_LayerSprite_get_speed, 1},
    {"layer_sprite_get_xscale", F_LayerSprite_get_xscale, 1},
    {"layer_sprite_get_yscale", F_LayerSprite_get_yscale, 1},
    {"layer_sprite_get_angle", F_LayerSprite_get_angle, 1},
    {"layer_sprite_get_blend", F_LayerSprite_get_blend, 1},
    {"layer_sprite_get_alpha", F_LayerSprite_get_alpha, 1},
    {"layer_sprite_get_x", F_LayerSprite_get_x, 1},
    {"layer_sprite_get_y", F_LayerSprite_get_y, 1},
};
} // namespace

// Hands out a pointer to the static table, which the caller must not free, and its length. `count`
// is written unconditionally, so it may not be null.
const LayerBuiltin* LayerFn_BackgroundTable(int32_t* count)
{
    *count = static_cast<int32_t>(std::size(kLayerBackgroundTable));
    return kLayerBackgroundTable;
}

// Same contract as the background table above.
const LayerBuiltin* LayerFn_SpriteTable(int32_t* count)
{
    *count = static_cast<int32_t>(std::size(kLayerSpriteTable));
    return kLayerSpriteTable;
}
