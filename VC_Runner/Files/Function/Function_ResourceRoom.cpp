// The room built-ins of the resource family. A room argument is read at one of three strictness
// levels: lenient for room_exists (a value of the wrong kind is simply no room), unchecked range for
// room_get_name, strict (kind and index within the room slots) for the rest; an empty slot is no
// room, and then nothing is changed and the default result stays. A view index must be 0..7.
#include "Function/Function_ResourceRoom.h"

#include <cstring>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Method.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_StrDup.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Function/Function_Graphic.h"
#include "Graphics/Graphics_Camera.h"
#include "Instance/Instance.h"
#include "Object/Object_Main.h"
#include "Object/QFLObject.h"
#include "Room/Layer.h"
#include "Room/Layer_Load.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Variable/Variable_Access.h"

namespace
{
// OR-ed with an AssetType to form the type part of an asset reference, so the type values must
// stay clear of this bit: a type of 5 would give 0x1000005.
constexpr int32_t kRoomAssetRefGroup = 0x1000000;
// A complete reference type, used as it is for the "ps" member of particle elements and not
// combined with the asset group above.
constexpr int32_t kRoomParticleSystemRef = 0x4000004;
// A code object's function index is its code index from here on, as a script's is.
constexpr int32_t kRoomCodeFunctionBase = 100000;

// Wraps an asset index for the info structs, so a script receives a typed reference and not a bare
// number. The index goes in as given; nothing here checks that such an asset exists.
RValue RoomAssetRef(AssetType type, int32_t index)
{
    return RValue::MakeRef(kRoomAssetRefGroup | type, index);
}

// Stores a numeric result, clearing the previous content of the result first. The value is stored
// as a real even when the caller has an integer or a flag, so room_exists yields 1.0 or 0.0 and
// room_add yields its index as a double.
void RoomReal(RValue* result, double value)
{
    result->Clear();
    *result = RValue::MakeReal(value);
}

// Reads the reference raw, without handing over the number of room slots, so no range is applied
// here. The index must therefore go to a call that tests it itself, as F_RoomExists does with
// Room_Exists.
int32_t RoomLenient(const RValue* args, int32_t i)
{
    return static_cast<int32_t>(KQGetRefRaw(args, i, ROOM_REF_TYPE, true));
}

// Differs from RoomStrict in the first of the two closing flags, and returns the bare index
// without looking up the slot. The caller must not use it as an index into the rooms without a
// test of its own.
int32_t RoomUnchecked(const RValue* args, int32_t i)
{
    return KQGetRef(args, i, ROOM_REF_TYPE, Room_GetCount(), nullptr, true, false);
}

// Reads the index strictly and then looks up the slot. The result can still be null, because an
// index within the slot count may name an empty slot, so each caller tests it before touching a
// member.
CRoom* RoomStrict(const RValue* args, int32_t i)
{
    return Room_Data(KQGetRef(args, i, ROOM_REF_TYPE, Room_GetCount(), nullptr, false, false));
}

// The view of argument i of a room; null for no room or an index outside 0..7.
CRoomView* RoomViewArg(CRoom* room, const RValue* args, int32_t i)
{
    // Tested first, so the view argument is not even read when there is no room.
    if (room == nullptr) return nullptr;
    const int32_t view = KQGetInt32(args, i);
    // Points into the room's own array, so writes through it change the room directly and the
    // pointer is good only as long as the room is. View 7 gives the last element; 8 and -1 give
    // null.
    return view >= 0 && view < ROOM_VIEW_COUNT ? &room->m_views[view] : nullptr;
}

// ---- room_get_info -------------------------------------------------------------------------------

// A new plain struct held by `holder`.
QFLObject* RoomInfoStruct(RValue* holder)
{
    // The holder is given the new struct before any member is set, and the returned pointer is
    // only for filling it in. Keep the holder alive while using the pointer.
    QFLObject* object = RValue_NewStruct(holder);
    Struct_InitPlain(object);
    return object;
}

// Returns an empty array already wrapped in a value. The info builders attach it even when nothing
// was pushed, so a script finds an array of length 0 and not a missing member.
RValue RoomInfoArray()
{
    RValue array;
    RValue_SetArray(&array, Array_Create());
    return array;
}

// A code object's function index (its code index + 100000), -1 for none.
int32_t RoomCodeIndex(int32_t tableIndex)
{
    // The lookup goes by table index, but the number reported comes from the m_index of the code
    // object found. An object whose m_index is 12 is reported as 100012, whatever table slot it
    // was found through.
    const CCode* code = Code_GetObject(tableIndex);
    return code != nullptr ? code->m_index + kRoomCodeFunctionBase : -1;
}

// A layer script as a function index: a method's (Method_GetIndex), or the script or function index
// the layer holds as a number or reference; -1 when it is not callable.
int32_t RoomLayerScriptIndex(const RValue& script)
{
    if (script.Kind() == VALUE_OBJECT) return Method_GetIndex(&script);
    // The low 32 bits of a reference hold the index and the upper half its type, so the mask drops
    // the type: 0x0100000500000007 gives 7. Low bits of 0xFFFFFFFF become -1 after the cast, the
    // same answer as for no script.
    if (script.Kind() == VALUE_REF)
        return static_cast<int32_t>(static_cast<uint64_t>(script.v64) & 0xFFFFFFFFu);
    // Comes after the object and reference cases, so only plain numbers get here; anything left
    // over falls through to -1.
    if (script.IsNumber()) return KQGetInt32(&script, 0);
    return -1;
}

// Attaches a value that has no typed setter of its own, such as a reference, an array or a nested
// struct. The plain numbers, flags and strings use the SetMember calls directly.
void RoomInfoSet(QFLObject* info, const char* name, const RValue& value)
{
    info->SetMemberValue(name, &value, 0);
}

// Adds one struct for each view slot, visible or not, in slot order, so the array index is the
// view number that the viewport and camera built-ins take.
void RoomInfoViews(QFLObject* info, const CRoom& room)
{
    RValue views = RoomInfoArray();
    for (const CRoomView& v : room.m_views)
    {
        RValue item;
        QFLObject* view = RoomInfoStruct(&item);
        view->SetMemberBool("visible", v.visible, 0);
        view->SetMemberReal("xview", v.xview, 0);
        view->SetMemberReal("yview", v.yview, 0);
        view->SetMemberReal("wview", v.wview, 0);
        view->SetMemberReal("hview", v.hview, 0);
        view->SetMemberRealFromInt("xport", v.xport, 0);
        view->SetMemberRealFromInt("yport", v.yport, 0);
        view->SetMemberRealFromInt("wport", v.wport, 0);
        view->SetMemberRealFromInt("hport", v.hport, 0);
        view->SetMemberRealFromInt("hborder", v.hborder, 0);
        view->SetMemberRealFromInt("vborder", v.vborder, 0);
        view->SetMemberRealFromInt("hspeed", v.hspeed, 0);
        view->SetMemberRealFromInt("vspeed", v.vspeed, 0);
        // One field holds either an instance id or an object index, told apart by size: values
        // from VARIABLE_TARGET_FIRST_INSTANCE_ID up become instance references, and everything
        // below, negative values included, becomes an object asset reference.
        RoomInfoSet(view, "object",
                    v.object >= VARIABLE_TARGET_FIRST_INSTANCE_ID
                        ? RValue::MakeRef(INSTANCE_REF_TYPE, v.object)
                        : RoomAssetRef(eAsset_Object, v.object));
        view->SetMemberRealFromInt("cameraID", v.cameraID, 0);
        Array_PushValue(&views, &item);
    }
    RoomInfoSet(info, "views", views);
}

// Builds the nested struct for a layer's effect: its name, the single layer flag and an array of
// parameters, each with its own array of values. The caller passes an effect only when the layer
// has one, so "effectInfo" is absent on other layers.
void RoomInfoEffect(QFLObject* layerInfo, const CLayerEffectInfo& effect)
{
    RValue item;
    QFLObject* info = RoomInfoStruct(&item);
    info->SetMemberString("name", effect.name != nullptr ? effect.name : "", 0);
    info->SetMemberBool("singleLayerOnly", effect.singleLayerOnly, 0);
    RValue params = RoomInfoArray();
    for (int32_t p = 0; p < effect.paramCount; ++p)
    {
        const CLayerEffectParam& param = effect.effectParams[p];
        RValue paramItem;
        QFLObject* paramInfo = RoomInfoStruct(&paramItem);
        paramInfo->SetMemberString("name", param.name != nullptr ? param.name : "", 0);
        RValue values = RoomInfoArray();
        // The null test is part of the loop condition, so a parameter without data still appears,
        // with its name and an empty "values" array.
        for (int32_t k = 0; k < param.count && param.values != nullptr; ++k)
        {
            RValue value;
            // The data is an untyped block and the type decides the element size used to step
            // through it: 4 bytes for a float or an int32, 1 byte for a bool, one pointer for a
            // sampler. With the wrong type, index k would read the wrong bytes.
            switch (param.type)
            {
                case LAYER_EFFECT_FLOAT:
                    value = RValue::MakeReal(static_cast<const float*>(param.values)[k]);
                    break;
                case LAYER_EFFECT_INT:
                    value = RValue::MakeInt32(static_cast<const int32_t*>(param.values)[k]);
                    break;
                case LAYER_EFFECT_BOOL:
                    value = RValue::MakeBool(static_cast<const uint8_t*>(param.values)[k] != 0);
                    break;
                case LAYER_EFFECT_SAMPLER:
                {
                    // Sampler values are strings. A null entry becomes an empty string, so the
                    // later entries keep their positions.
                    const char* text = static_cast<char* const*>(param.values)[k];
                    RValue_SetString(&value, text != nullptr ? text : "");
                    break;
                }
                // An unknown type leaves the value as it was constructed, and it is still pushed
                // below, so the array length stays equal to the parameter's count.
                default:
                    break;
            }
            Array_PushValue(&values, &value);
        }
        RoomInfoSet(paramInfo, "values", values);
        Array_PushValue(&params, &paramItem);
    }
    RoomInfoSet(info, "effectParams", params);
    RoomInfoSet(layerInfo, "effectInfo", item);
}

// The tilemap's width x height words as Int64 values. The words inside the game data are packed and
// expanded with the room builder's decoder, which keeps every run within the cells and the data;
// cells the data does not describe stay 0.
void RoomInfoTiles(QFLObject* info, const CLayerTilemapElement& e)
{
    // Starts empty and stays so when the width or height is zero or negative, or when no cell
    // buffer could be had; "tiles" is still attached at the end.
    RValue tiles = RoomInfoArray();
    // One operand is widened first so that the multiplication itself is done in 64 bits. A map of
    // 20 x 15 has 300 cells.
    const int64_t cells = int64_t{e.width} * e.height;
    uint32_t* words = e.width > 0 && e.height > 0 ? Tilemap_AllocateCells(e.width, e.height) : nullptr;
    if (words != nullptr)
    {
        if (e.tiles != nullptr)
        {
            // Where the pointer lies decides the format. Data inside the game file is packed and
            // goes through the decoder; any other pointer is taken to hold plain 32-bit words, one
            // for each cell, and is copied whole.
            if (WAD_Contains(e.tiles))
            {
                const uint8_t* data = reinterpret_cast<const uint8_t*>(e.tiles);
                // The packed size is not stored with the element, so the decoder is given all
                // bytes from here to the end of the game data as its upper limit, together with
                // the number of cells to fill.
                Tilemap_DecodeTiles(data, static_cast<size_t>(WAD_End() - data), words, cells);
            }
            else
                std::memcpy(words, e.tiles, static_cast<size_t>(cells) * sizeof(uint32_t));
        }
        // Full length first (the last element), then every element.
        const RValue zero = RValue::MakeInt64(0);
        // Setting the last index makes the array long enough for the direct element access below.
        // The index cannot be negative, since a buffer exists only when both sides are above zero.
        // With 300 cells, element 299 is set here and then 0 to 299 are written.
        Array_SetElement(&tiles, &zero, nullptr, static_cast<int32_t>(cells - 1));
        // The words are unsigned, so widening them keeps the top bit as a value and not as a sign:
        // 0x80000000 becomes 2147483648.
        for (int64_t i = 0; i < cells; ++i)
            *tiles.pArray->GetElement(static_cast<int32_t>(i)) = RValue::MakeInt64(words[i]);
        // The buffer is only a working copy owned by this function; the array now has the values.
        // The element's own tile data is left as it was.
        VM_Free(words);
    }
    RoomInfoSet(info, "tiles", tiles);
}

// Fills one struct for a layer element: the id and type, then the members that belong to its kind.
// The type tag picks the static_cast, which is not checked at run time, so the tag must agree with
// the real class of the element.
void RoomInfoElement(RValue* item, const CLayerElement* element, bool withTiles)
{
    QFLObject* info = RoomInfoStruct(item);
    // An element without a name gets no "name" member at all, unlike a layer, which gets an empty
    // string.
    if (element->name != nullptr) info->SetMemberString("name", element->name, 0);
    info->SetMemberRealFromInt("id", element->id, 0);
    info->SetMemberRealFromInt("type", element->type, 0);
    switch (element->type)
    {
        case LAYER_ELEMENT_BACKGROUND:
        {
            const CBackgroundBlock* b = static_cast<const CLayerBackgroundElement*>(element)->background;
            // A background element may have no block attached; it then reports only the common
            // members set above.
            if (b == nullptr) break;
            info->SetMemberBool("visible", b->visible, 0);
            RoomInfoSet(info, "sprite_index", RoomAssetRef(eAsset_Sprite, b->sprite_index));
            info->SetMemberBool("htiled", b->htiled, 0);
            info->SetMemberBool("vtiled", b->vtiled, 0);
            info->SetMemberReal("xscale", b->xscale, 0);
            info->SetMemberReal("yscale", b->yscale, 0);
            info->SetMemberBool("stretch", b->stretch, 0);
            info->SetMemberRealFromInt("blendColour", b->blendColour, 0);
            info->SetMemberReal("blendAlpha", b->blendAlpha, 0);
            info->SetMemberReal("image_index", b->image_index, 0);
            info->SetMemberReal("image_speed", b->image_speed, 0);
            info->SetMemberRealFromInt("speed_type", b->speed_type, 0);
            break;
        }
        case LAYER_ELEMENT_INSTANCE:
            // Only the id is given here. Position, scale and the other placement values are in the
            // room's "instances" array, where "id" uses the same reference type.
            RoomInfoSet(info, "inst_id",
                        RValue::MakeRef(INSTANCE_REF_TYPE,
                                        static_cast<const CLayerInstanceElement*>(element)->inst_id));
            break;
        case LAYER_ELEMENT_SPRITE:
        {
            const auto* e = static_cast<const CLayerSpriteElement*>(element);
            RoomInfoSet(info, "sprite_index", RoomAssetRef(eAsset_Sprite, e->sprite_index));
            info->SetMemberReal("image_index", e->image_index, 0);
            info->SetMemberReal("image_speed", e->image_speed, 0);
            info->SetMemberRealFromInt("speed_type", e->speed_type, 0);
            info->SetMemberReal("image_xscale", e->image_xscale, 0);
            info->SetMemberReal("image_yscale", e->image_yscale, 0);
            info->SetMemberReal("image_angle", e->image_angle, 0);
            info->SetMemberRealFromInt("image_blend", e->image_blend, 0);
            info->SetMemberReal("image_alpha", e->image_alpha, 0);
            info->SetMemberReal("x", e->x, 0);
            info->SetMemberReal("y", e->y, 0);
            break;
        }
        case LAYER_ELEMENT_TILEMAP:
        {
            const auto* e = static_cast<const CLayerTilemapElement*>(element);
            info->SetMemberReal("x", e->x, 0);
            info->SetMemberReal("y", e->y, 0);
            info->SetMemberRealFromInt("width", e->width, 0);
            info->SetMemberRealFromInt("height", e->height, 0);
            // Goes through a signed 32-bit integer before becoming a real, so a mask with the top
            // bit set is reported as negative: 0x80000000 gives -2147483648. The tile words above
            // are not treated this way.
            info->SetMemberReal("data_mask", static_cast<double>(static_cast<int32_t>(e->data_mask)), 0);
            RoomInfoSet(info, "tileset_index", RoomAssetRef(eAsset_Tileset, e->tileset_index));
            // The cell data can be by far the largest part of the result, one value per cell, so
            // it has its own flag; the width and height are reported either way.
            if (withTiles) RoomInfoTiles(info, *e);
            break;
        }
        case LAYER_ELEMENT_PARTICLE:
        {
            const auto* e = static_cast<const CLayerParticleElement*>(element);
            info->SetMemberReal("x", e->x, 0);
            info->SetMemberReal("y", e->y, 0);
            RoomInfoSet(info, "ps", RValue::MakeRef(kRoomParticleSystemRef, e->ps));
            info->SetMemberReal("xscale", e->xscale, 0);
            info->SetMemberReal("yscale", e->yscale, 0);
            info->SetMemberReal("angle", e->angle, 0);
            info->SetMemberRealFromInt("blend", e->blend, 0);
            info->SetMemberReal("alpha", e->alpha, 0);
            break;
        }
        case LAYER_ELEMENT_TILE:
        {
            const auto* e = static_cast<const CLayerTileElement*>(element);
            info->SetMemberBool("visible", e->visible, 0);
            RoomInfoSet(info, "sprite_index", RoomAssetRef(eAsset_Sprite, e->sprite_index));
            info->SetMemberReal("x", e->x, 0);
            info->SetMemberReal("y", e->y, 0);
            info->SetMemberRealFromInt("width", e->width, 0);
            info->SetMemberRealFromInt("height", e->height, 0);
            info->SetMemberReal("image_xscale", e->image_xscale, 0);
            info->SetMemberReal("image_yscale", e->image_yscale, 0);
            info->SetMemberReal("image_angle", e->image_angle, 0);
            info->SetMemberRealFromInt("image_blend", e->image_blend, 0);
            info->SetMemberReal("image_alpha", e->image_alpha, 0);
            info->SetMemberRealFromInt("xo", e->xo, 0);
            info->SetMemberRealFromInt("yo", e->yo, 0);
            break;
        }
        case LAYER_ELEMENT_SEQUENCE:
        {
            const auto* e = static_cast<const CLayerSequenceElement*>(element);
            RoomInfoSet(info, "seq_id", RoomAssetRef(eAsset_Sequence, e->seq_id));
            info->SetMemberReal("image_speed", e->image_speed, 0);
            info->SetMemberRealFromInt("speedType", e->speedType, 0);
            info->SetMemberReal("image_xscale", e->image_xscale, 0);
            info->SetMemberReal("image_yscale", e->image_yscale, 0);
            info->SetMemberReal("image_angle", e->image_angle, 0);
            info->SetMemberRealFromInt("image_blend", e->image_blend, 0);
            info->SetMemberReal("image_alpha", e->image_alpha, 0);
            info->SetMemberReal("x", e->x, 0);
            info->SetMemberReal("y", e->y, 0);
            info->SetMemberReal("head_position", e->head_position, 0);
            break;
        }
        case LAYER_ELEMENT_TEXT:
        {
            const auto* e = static_cast<const CLayerTextElement*>(element);
            info->SetMemberReal("x", e->x, 0);
            info->SetMemberReal("y", e->y, 0);
            RoomInfoSet(info, "font_index", RoomAssetRef(eAsset_Font, e->font_index));
            info->SetMemberReal("xscale", e->xscale, 0);
            info->SetMemberReal("yscale", e->yscale, 0);
            info->SetMemberReal("angle", e->angle, 0);
            info->SetMemberRealFromInt("blend", e->blend, 0);
            info->SetMemberReal("alpha", e->alpha, 0);
            info->SetMemberReal("xorigin", e->xorigin, 0);
            info->SetMemberReal("yorigin", e->yorigin, 0);
            info->SetMemberString("text", e->text != nullptr ? e->text : "", 0);
            // Both alignments share one integer, horizontal in the low byte and vertical in the
            // next. A value of 0x0201 gives h_align 1 and v_align 2.
            info->SetMemberRealFromInt("h_align", e->alignment & 0xFF, 0);
            info->SetMemberRealFromInt("v_align", (e->alignment >> 8) & 0xFF, 0);
            info->SetMemberReal("char_spacing", e->char_spacing, 0);
            info->SetMemberReal("line_spacing", e->line_spacing, 0);
            info->SetMemberReal("frame_width", e->frame_width, 0);
            info->SetMemberReal("frame_height", e->frame_height, 0);
            info->SetMemberBool("wrap", e->wrap, 0);
            break;
        }
        default: // a data block has nothing more
            break;
    }
}

// Walks the room's linked list of layers and, inside it, each layer's list of elements, so both
// arrays keep the list order. The two flags only matter from the outside in: without elements, the
// tile flag has no effect.
void RoomInfoLayers(QFLObject* info, const CRoom& room, bool withElements, bool withTiles)
{
    RValue layers = RoomInfoArray();
    for (const CLayer* layer = room.m_firstLayer; layer != nullptr; layer = layer->next)
    {
        RValue item;
        QFLObject* l = RoomInfoStruct(&item);
        l->SetMemberRealFromInt("id", layer->id, 0);
        l->SetMemberString("name", layer->name != nullptr ? layer->name : "", 0);
        l->SetMemberRealFromInt("depth", layer->depth, 0);
        l->SetMemberReal("xoffset", layer->xoffset, 0);
        l->SetMemberReal("yoffset", layer->yoffset, 0);
        l->SetMemberReal("hspeed", layer->hspeed, 0);
        l->SetMemberReal("vspeed", layer->vspeed, 0);
        l->SetMemberBool("visible", layer->visible, 0);
        // Scripts are reported as plain function indices, with -1 for a layer that has no callable
        // script, so a reader must test for -1 before using the number.
        l->SetMemberRealFromInt("beginScript", RoomLayerScriptIndex(layer->beginScript), 0);
        l->SetMemberRealFromInt("endScript", RoomLayerScriptIndex(layer->endScript), 0);
        l->SetMemberRealFromInt("effect", Method_GetIndex(&layer->effect), 0);
        l->SetMemberBool("effectEnabled", layer->effectEnabled, 0);
        l->SetMemberBool("effectToBeEnabled", layer->effectToBeEnabled, 0);
        RoomInfoSet(l, "shaderID", RoomAssetRef(eAsset_Shader, layer->shaderID));
        if (layer->effectInfo != nullptr) RoomInfoEffect(l, *layer->effectInfo);
        // When elements are not wanted the member is left out altogether; an empty array means
        // that the layer really has none.
        if (withElements)
        {
            RValue elements = RoomInfoArray();
            for (const CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
            {
                RValue element;
                RoomInfoElement(&element, e, withTiles);
                Array_PushValue(&elements, &element);
            }
            RoomInfoSet(l, "elements", elements);
        }
        Array_PushValue(&layers, &item);
    }
    RoomInfoSet(info, "layers", layers);
}

// Reports the instances placed in the room asset, read from its stored entries and not from
// instances that are running.
void RoomInfoInstances(QFLObject* info, const CRoom& room)
{
    RValue instances = RoomInfoArray();
    for (const uint8_t* record : room.m_instanceEntries)
    {
        // Null entries are skipped without leaving a gap, so an array position need not match the
        // entry's slot: entries A, null, B give A at 0 and B at 1.
        if (record == nullptr) continue;
        // The stored entry is a raw byte record, so it is unpacked into a struct first and its
        // fields are never read through the record pointer here.
        const RoomInstanceEntry e = Room_ReadInstanceEntry(record);
        RValue item;
        QFLObject* i = RoomInfoStruct(&item);
        i->SetMemberRealFromInt("x", e.x, 0);
        i->SetMemberRealFromInt("y", e.y, 0);
        // Despite the member's name this is the object's name as a string, not an index or a
        // reference.
        i->SetMemberString("object_index", Object_GetName(e.objectIndex), 0);
        i->SetMemberRealFromInt("creation_code", RoomCodeIndex(e.creationCode), 0);
        i->SetMemberRealFromInt("pre_creation_code", RoomCodeIndex(e.preCreationCode), 0);
        i->SetMemberReal("xscale", e.xscale, 0);
        i->SetMemberReal("yscale", e.yscale, 0);
        i->SetMemberReal("image_speed", e.imageSpeed, 0);
        i->SetMemberRealFromInt("image_index", e.imageIndex, 0);
        // The signed cast makes a colour with the top bit set negative: 0xFFFFFFFF is reported as
        // -1.
        i->SetMemberRealFromInt("colour", static_cast<int32_t>(e.colour), 0);
        i->SetMemberReal("angle", e.angle, 0);
        RoomInfoSet(i, "id", RValue::MakeRef(INSTANCE_REF_TYPE, e.id));
        Array_PushValue(&instances, &item);
    }
    RoomInfoSet(info, "instances", instances);
}

// Builds the room_get_info struct from the room's stored settings, then adds the optional arrays
// according to the flags. The struct is held by the result from the start, so the helpers only
// need the pointer to it.
void F_RoomGetInfo(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const CRoom* room = RoomStrict(args, 0);
    // The flags are read only when given: views, instances, layers, layer elements, tilemap data.
    bool flags[5] = {true, true, true, true, true};
    // Argument i + 1 sets flag i, and a flag that is not given stays true. With three arguments in
    // all, only the views and instances flags are read, and layers, elements and tile data are
    // included.
    for (int32_t i = 0; i < 5 && i + 1 < argc; ++i)
        flags[i] = KQGetBool(args, i + 1);
    // Comes before the result is cleared, so that an empty slot leaves the default result in
    // place.
    if (room == nullptr) return;
    result->Clear();
    QFLObject* info = RoomInfoStruct(result);
    info->SetMemberRealFromInt("width", room->m_width, 0);
    info->SetMemberRealFromInt("height", room->m_height, 0);
    info->SetMemberBool("persistent", room->m_persistent, 0);
    info->SetMemberRealFromInt("colour", static_cast<int32_t>(room->m_colour), 0);
    info->SetMemberRealFromInt("creationCode", RoomCodeIndex(room->m_codeTableIndex), 0);
    info->SetMemberBool("physicsWorld", room->m_physicsWorldFlag, 0);
    info->SetMemberRealFromInt("physicsGravityX", room->m_physicsGravityX, 0);
    info->SetMemberRealFromInt("physicsGravityY", room->m_physicsGravityY, 0);
    info->SetMemberReal("physicsPixToMeters", room->m_physicsPixToMeters, 0);
    info->SetMemberBool("enableViews", room->m_enableViews, 0);
    info->SetMemberBool("clearDisplayBuffer", room->m_clearDisplayBuffer, 0);
    info->SetMemberBool("clearViewportBackground", room->m_clearViewportBackground, 0);
    if (flags[0]) RoomInfoViews(info, *room);
    // Uses flag 2 ahead of flag 1: the order in which the members are added differs from the order
    // of the arguments, so the indices must not be renumbered to match the calls.
    if (flags[2]) RoomInfoLayers(info, *room, flags[3], flags[4]);
    if (flags[1]) RoomInfoInstances(info, *room);
}

// ---- the others ----------------------------------------------------------------------------------

void F_RoomExists(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    RoomReal(result, Room_Exists(RoomLenient(args, 0)) ? 1 : 0);
}

void F_RoomGetName(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The index is passed on without a range check here, so Room_GetName decides what an index
    // without a room gives.
    const int32_t index = RoomUnchecked(args, 0);
    result->Clear();
    RValue_SetString(result, Room_GetName(index));
}

void F_RoomSetWidth(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    CRoom* room = RoomStrict(args, 0);
    // The value is read before the room is tested, so the argument is converted even when the slot
    // is empty. The height, persistence, view and camera setters work in the same order.
    const int32_t width = KQGetInt32(args, 1);
    if (room != nullptr) room->m_width = width;
}

void F_RoomSetHeight(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    CRoom* room = RoomStrict(args, 0);
    const int32_t height = KQGetInt32(args, 1);
    if (room != nullptr) room->m_height = height;
}

void F_RoomSetPersistent(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    CRoom* room = RoomStrict(args, 0);
    const bool persistent = KQGetBool(args, 1);
    if (room != nullptr) room->m_persistent = persistent;
}

void F_RoomSetBackgroundColour(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    CRoom* room = RoomStrict(args, 0);
    const int32_t colour = KQGetInt32(args, 1);
    const bool show = KQGetBool(args, 2);
    // Colour and show flag are stored together or not at all. Only the colour itself is reported
    // by room_get_info.
    if (room == nullptr) return;
    room->m_colour = static_cast<uint32_t>(colour);
    room->m_showColour = show;
}

void F_RoomSetViewEnabled(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    CRoom* room = RoomStrict(args, 0);
    const bool enabled = KQGetBool(args, 1);
    if (room != nullptr) room->m_enableViews = enabled;
}

void F_RoomSetViewport(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    CRoomView* view = RoomViewArg(RoomStrict(args, 0), args, 1);
    // Leaves before arguments 2 to 6 are read, so without a view they are neither converted nor
    // stored.
    if (view == nullptr) return;
    view->visible = KQGetBool(args, 2);
    view->xport = KQGetInt32(args, 3);
    view->yport = KQGetInt32(args, 4);
    view->wport = KQGetInt32(args, 5);
    view->hport = KQGetInt32(args, 6);
}

void F_RoomGetViewport(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const CRoomView* view = RoomViewArg(RoomStrict(args, 0), args, 1);
    if (view == nullptr)
    {
        // Without a view the script still gets an array of five, all zero, so code that indexes
        // the result keeps working.
        Array_CreateFromReals(result, 5, 0.0, 0.0, 0.0, 0.0, 0.0);
        return;
    }
    // The order is that of arguments 2 to 6 of room_set_viewport: visible as 1 or 0, then x, y,
    // width and height. The result can be passed back element by element.
    Array_CreateFromReals(result, 5, view->visible ? 1.0 : 0.0, static_cast<double>(view->xport),
                          static_cast<double>(view->yport), static_cast<double>(view->wport),
                          static_cast<double>(view->hport));
}

void F_RoomGetCamera(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const CRoomView* view = RoomViewArg(RoomStrict(args, 0), args, 1);
    // Gives -1 when the room or view does not exist, the same value that F_RoomDuplicate treats as
    // a view without a camera.
    RoomReal(result, view != nullptr ? view->cameraID : -1);
}

void F_RoomSetCamera(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    CRoomView* view = RoomViewArg(RoomStrict(args, 0), args, 1);
    // The camera id is stored as given; no lookup is made here to see whether such a camera
    // exists.
    const int32_t camera = KQGetInt32(args, 2);
    if (view != nullptr) view->cameraID = camera;
}

void F_RoomAdd(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    RoomReal(result, Room_Add());
}

void F_RoomDuplicate(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Set first so that the early return for an empty source slot answers -1.
    RoomReal(result, -1);
    // Read here and not through RoomStrict because Room_Duplicate needs the index, while
    // RoomStrict would give only the pointer.
    const int32_t source = KQGetRef(args, 0, ROOM_REF_TYPE, Room_GetCount(), nullptr, false, false);
    if (Room_Data(source) == nullptr) return;
    const int32_t copy = Room_Duplicate(source);
    if (const CRoom* room = Room_Data(copy))
        // The copy's cameras belong to the room asset now, not to a room that is running.
        for (const CRoomView& view : room->m_views)
            if (view.cameraID != -1)
                if (CCamera* camera = CCameraManager::GetCamera(view.cameraID)) camera->madeForRoom = false;
    RoomReal(result, copy);
}

void F_RoomAssign(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t destination = KQGetRef(args, 0, ROOM_REF_TYPE, Room_GetCount(), nullptr, false, false);
    const int32_t source = KQGetRef(args, 1, ROOM_REF_TYPE, Room_GetCount(), nullptr, false, false);
    // Empty slots are not tested here; Room_Assign reports failure by returning 0. Failure then
    // raises an error, where most other built-ins here quietly do nothing.
    if (Room_Assign(destination, source) == 0) KQError("Error assigning a room.");
}

void F_RoomInstanceAdd(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    CRoom* room = RoomStrict(args, 0);
    const float x = KQGetFloat(args, 1), y = KQGetFloat(args, 2);
    const int32_t object = KQGetInt32(args, 3);
    // An instance reference is returned in both cases; without a room it holds -1, so a script
    // must compare the id and not the kind of value.
    result->Clear();
    *result = RValue::MakeRef(INSTANCE_REF_TYPE, room != nullptr ? room->AddInstanceEntry(object, x, y) : -1);
}

void F_RoomInstanceClear(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Drops the room's whole list of placed instances; an empty slot is passed over silently.
    if (CRoom* room = RoomStrict(args, 0)) room->FreeInstanceEntries();
}

// Maps script names to functions. Both spellings of the background colour call share one function,
// so a change there affects both names.
const ResourceBuiltin kResourceRoomBuiltins[] = {
    {"room_exists", F_RoomExists},
    {"room_get_name", F_RoomGetName},
    {"room_get_info", F_RoomGetInfo},
    {"room_set_width", F_RoomSetWidth},
    {"room_set_height", F_RoomSetHeight},
    {"room_set_persistent", F_RoomSetPersistent},
    {"room_set_background_color", F_RoomSetBackgroundColour},
    {"room_set_background_colour", F_RoomSetBackgroundColour},
    {"room_set_viewport", F_RoomSetViewport},
    {"room_get_viewport", F_RoomGetViewport},
    {"room_set_view_enabled", F_RoomSetViewEnabled},
    {"room_add", F_RoomAdd},
    {"room_duplicate", F_RoomDuplicate},
    {"room_assign", F_RoomAssign},
    {"room_instance_add", F_RoomInstanceAdd},
    {"room_instance_clear", F_RoomInstanceClear},
    {"room_get_camera", F_RoomGetCamera},
    {"room_set_camera", F_RoomSetCamera},
};
} // namespace

ResourceBuiltinList ResourceRoom_Builtins()
{
    // The count is worked out from the table, so a new row needs no other change. The pointer
    // stays valid for the whole run because the table has static storage.
    return {kResourceRoomBuiltins, sizeof kResourceRoomBuiltins / sizeof kResourceRoomBuiltins[0]};
}
