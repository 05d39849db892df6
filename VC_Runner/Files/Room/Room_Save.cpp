// A running room's record in a saved game: the room fields, the eight views, the layers with their
// backgrounds, tilemaps, sprites and legacy tiles, and the instances of both lists. The record has no
// header or length of its own; CheckSerialised walks it without building anything, so that a load
// refuses a damaged record before the running game changes.
#include <string>
#include <unordered_set>

#include "Buffer/Buffer_Record.h"
#include "Code/Code_Error.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_Serialise.h"
#include "Code/Code_StrDup.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance.h"
#include "Object/Object_Main.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "Room/Layer.h"
#include "Room/Layer_Load.h"
#include "Room/Room.h"

namespace
{
// Bytes of the fixed parts of the records (every value is 4 bytes; a string at least its zero).
constexpr int64_t kViewRecordBytes = 17 * 4;
// Twelve values, the name and the four element counts.
constexpr int64_t kLayerRecordMinBytes = 12 * 4 + 1 + 4 * 4;
// A background is thirteen values with no string and no tail, so this is its exact size as well as
// its minimum. WriteBackground, ReadBackground and this count have to change together.
constexpr int64_t kBackgroundRecordBytes = 13 * 4;
// Seven values and the name's closing zero. The cells are left out because their number is known
// only once the width and height have been read, so a tilemap needs a second size check of its
// own.
constexpr int64_t kTilemapRecordMinBytes = 7 * 4 + 1;
constexpr int64_t kSpriteRecordBytes = 10 * 4;
constexpr int64_t kLegacyTileRecordBytes = 13 * 4;
// An instance record is at least its fixed fields, the path flag, the layer and the variable count.
constexpr int64_t kInstanceRecordMinBytes = 47 * 4;
// Values an instance record holds after its object index and before the path flag, and the path
// and timeline state's values.
constexpr int32_t kInstanceFixedWords = 41;
// These words follow only when the path flag is not 0, which is why the instance minimum above
// leaves them out.
constexpr int32_t kInstancePathWords = 13;
// The slot number takes four bytes and the value after it is taken as at least four more.
constexpr int32_t kSavedVariableMinBytes = 8;

// The text a missing string was written as.
constexpr char kMissingStringText[] = "\x04";

// Element names restored from saves live as long as the process, as names from room data do.
const char* RoomSaveElementName(const std::string& name)
{
    // The set holds its strings in nodes that do not move when it grows, so a pointer given out
    // earlier stays valid. A repeated name returns the same pointer and adds no storage.
    static std::unordered_set<std::string> names;
    return names.insert(name).first->c_str();
}

// A script or effect value as the record holds it: -1 for a struct or method (and for values that
// name nothing), else the number.
int32_t RoomSaveScriptWord(const RValue& value, bool undefinedIsNone)
{
    // A reference is reduced to its low 32 bits, so one to index 7 is stored as 7 and its type is
    // dropped. The kind tests come before the number test, so that objects and references never
    // reach the conversion to a real.
    const uint32_t kind = value.Kind();
    if (kind == VALUE_OBJECT || (undefinedIsNone && kind == VALUE_UNDEFINED)) return -1;
    if (kind == VALUE_REF) return static_cast<int32_t>(value.v64 & 0xFFFFFFFF);
    if (!value.IsNumber()) return -1;
    return static_cast<int32_t>(RValue_ToReal(&value));
}

// The view's position and size are floats in the room but whole numbers in the record: the cast
// cuts towards zero, so 12.75 is saved as 12 and -0.5 as 0. The angle keeps its fraction.
void WriteRoomView(BufferRecordWriter& w, const CRoomView& v)
{
    w.Bool(v.visible);
    for (float f : {v.xview, v.yview, v.wview, v.hview})
        w.S32(static_cast<int32_t>(f));
    for (int32_t i : {v.xport, v.yport, v.wport, v.hport})
        w.S32(i);
    w.F32(v.angle);
    for (int32_t i : {v.hborder, v.vborder, v.hspeed, v.vspeed, v.object, v.surfaceId, v.cameraID})
        w.S32(i);
}

// Takes the seventeen values in the order WriteRoomView put them. The record carries no field
// names, so a changed order on one side alone would shift every later value.
void ReadRoomView(BufferRecordReader& r, CRoomView* v)
{
    v->visible = r.Bool();
    for (float* f : {&v->xview, &v->yview, &v->wview, &v->hview})
        *f = static_cast<float>(r.S32());
    for (int32_t* i : {&v->xport, &v->yport, &v->wport, &v->hport})
        *i = r.S32();
    v->angle = r.F32();
    for (int32_t* i :
         {&v->hborder, &v->vborder, &v->hspeed, &v->vspeed, &v->object, &v->surfaceId, &v->cameraID})
        *i = r.S32();
}

// A layer keeps elements of all kinds in one list, while the record wants the number of one kind
// ahead of its elements. The count therefore takes a walk of its own.
int32_t CountRoomElements(const CLayer* layer, int32_t kind)
{
    int32_t n = 0;
    for (const CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        n += e->type == kind ? 1 : 0;
    return n;
}

void WriteBackground(BufferRecordWriter& w, const CLayerBackgroundElement& e)
{
    // An element without a block is written with a default block's values, so the record keeps its
    // fixed length and the reader needs no flag for a missing one.
    const CBackgroundBlock block = e.background != nullptr ? *e.background : CBackgroundBlock{};
    w.Bool(block.visible);
    w.Bool(block.foreground);
    w.S32(block.sprite_index);
    w.Bool(block.htiled);
    w.Bool(block.vtiled);
    w.F32(block.xscale);
    w.F32(block.yscale);
    w.Bool(block.stretch);
    w.S32(block.blendColour);
    w.F32(block.blendAlpha);
    w.F32(block.image_index);
    w.F32(block.image_speed);
    w.S32(block.speed_type);
}

// Fills a block the caller has already allocated; the order is that of WriteBackground.
void ReadBackground(BufferRecordReader& r, CBackgroundBlock* b)
{
    b->visible = r.Bool();
    b->foreground = r.Bool();
    b->sprite_index = r.S32();
    b->htiled = r.Bool();
    b->vtiled = r.Bool();
    b->xscale = r.F32();
    b->yscale = r.F32();
    b->stretch = r.Bool();
    b->blendColour = r.S32();
    b->blendAlpha = r.F32();
    b->image_index = r.F32();
    b->image_speed = r.F32();
    b->speed_type = r.S32();
}

void WriteTilemap(BufferRecordWriter& w, const CLayerTilemapElement& e)
{
    w.S32(e.tileset_index);
    w.String(e.name);
    w.F32(e.x);
    w.F32(e.y);
    // A map without cells, or with a size of 0 or less, is written as 0 by 0. The size in the
    // record thus always matches the number of cells that follow it.
    const bool hasTiles = e.tiles != nullptr && e.width > 0 && e.height > 0;
    w.S32(hasTiles ? e.width : 0);
    w.S32(hasTiles ? e.height : 0);
    w.F32(e.frame);
    // The product is taken in 64 bits because two 32-bit sizes can exceed a 32-bit result: 65536
    // by 65536 is 4294967296 cells.
    if (hasTiles)
        for (int64_t n = 0; n < int64_t{e.width} * e.height; ++n)
            w.U32(e.tiles[n]);
    // The mask comes after the cells, so a reader has to pass exactly width times height cells to
    // find it.
    w.U32(e.data_mask);
}

void WriteSprite(BufferRecordWriter& w, const CLayerSpriteElement& e)
{
    w.S32(e.sprite_index);
    w.F32(e.image_speed);
    w.S32(e.speed_type);
    w.F32(e.image_xscale);
    w.F32(e.image_yscale);
    w.F32(e.image_angle);
    // The blend is stored by its bit pattern; ReadSprite casts it back, so a value with the top
    // bit set survives the trip.
    w.U32(static_cast<uint32_t>(e.image_blend));
    w.F32(e.image_alpha);
    w.F32(e.x);
    w.F32(e.y);
}

void ReadSprite(BufferRecordReader& r, CLayerSpriteElement* e)
{
    e->sprite_index = r.S32();
    e->image_speed = r.F32();
    e->speed_type = r.S32();
    e->image_xscale = r.F32();
    e->image_yscale = r.F32();
    e->image_angle = r.F32();
    e->image_blend = static_cast<int32_t>(r.U32());
    e->image_alpha = r.F32();
    e->x = r.F32();
    e->y = r.F32();
    // The frame position is not part of the record, so a restored sprite element starts at frame
    // 0.
    e->image_index = 0;
}

void WriteLegacyTile(BufferRecordWriter& w, const CLayerTileElement& e)
{
    w.Bool(e.visible);
    w.S32(e.sprite_index);
    w.F32(e.x);
    w.F32(e.y);
    w.S32(e.width);
    w.S32(e.height);
    w.F32(e.image_xscale);
    w.F32(e.image_yscale);
    w.F32(e.image_angle);
    w.U32(static_cast<uint32_t>(e.image_blend));
    w.F32(e.image_alpha);
    w.S32(e.xo);
    w.S32(e.yo);
}

// Mirrors WriteLegacyTile value for value; the drawing offsets xo and yo come last.
void ReadLegacyTile(BufferRecordReader& r, CLayerTileElement* e)
{
    e->visible = r.Bool();
    e->sprite_index = r.S32();
    e->x = r.F32();
    e->y = r.F32();
    e->width = r.S32();
    e->height = r.S32();
    e->image_xscale = r.F32();
    e->image_yscale = r.F32();
    e->image_angle = r.F32();
    e->image_blend = static_cast<int32_t>(r.U32());
    e->image_alpha = r.F32();
    e->xo = r.S32();
    e->yo = r.S32();
}

// The order of the kinds within each layer's record, shared by Serialise, CheckSerialised and
// Deserialise; reordering it makes existing records unreadable. Elements of other kinds are not
// written. Instance elements are made again when the instances are placed on their layers.
constexpr int32_t kSavedElementKinds[] = {LAYER_ELEMENT_BACKGROUND, LAYER_ELEMENT_TILEMAP,
                                          LAYER_ELEMENT_SPRITE, LAYER_ELEMENT_TILE};

// The size passed to Fits before a list of elements is walked. For all kinds but the tilemap it is
// also the exact length, which CheckSavedElement divides by four to get the words to skip.
int64_t SavedElementMinBytes(int32_t kind)
{
    switch (kind)
    {
        case LAYER_ELEMENT_BACKGROUND:
            return kBackgroundRecordBytes;
        case LAYER_ELEMENT_TILEMAP:
            return kTilemapRecordMinBytes;
        case LAYER_ELEMENT_SPRITE:
            return kSpriteRecordBytes;
        default:
            return kLegacyTileRecordBytes;
    }
}

// Reads past `words` 4-byte values.
void SkipRoomWords(BufferRecordReader& r, int32_t words)
{
    // Stops at the first failed read, so a large count on a damaged record does not keep looping.
    for (int32_t n = 0; n < words && r.ok; ++n)
        r.U32();
}

// Walks one element record of a kind; a tilemap's cells are counted against the bytes left first.
bool CheckSavedElement(BufferRecordReader& r, int32_t kind)
{
    if (kind != LAYER_ELEMENT_TILEMAP)
    {
        SkipRoomWords(r, static_cast<int32_t>(SavedElementMinBytes(kind) / 4));
        return r.ok;
    }
    // Tileset index, name, x and y, then the size and the frame, as WriteTilemap lays them out.
    r.S32();
    std::string name;
    r.String(&name);
    r.F32();
    r.F32();
    const int32_t width = r.S32();
    const int32_t height = r.S32();
    r.F32();
    if (!r.ok || width < 0 || height < 0) return r.Fail();
    const int64_t cells = int64_t{width} * height;
    // The extra one is the mask word behind the cells. A 3 by 2 map has 6 cells, so 28 bytes must
    // be left; the seek then passes 24 and the last read takes the mask.
    if (!r.Fits(cells + 1, 4)) return r.Fail();
    r.buffer()->Seek(1, static_cast<int32_t>(cells * 4));
    r.U32();
    return r.ok;
}

// Walks one instance record: its object must exist, its variable count must fit and each slot be a
// user slot, as Instance::Deserialise requires.
bool CheckSavedInstance(BufferRecordReader& r)
{
    // Two words stand before the object index; this walk has no use for their values.
    r.S32();
    r.U32();
    const int32_t objectIndex = r.S32();
    if (!r.ok || !Object_Exists(objectIndex)) return r.Fail();
    SkipRoomWords(r, kInstanceFixedWords);
    // The flag decides the length of the record: the thirteen path and timeline words are there
    // only when it is not 0. The word read next is the layer.
    if (r.S32() != 0) SkipRoomWords(r, kInstancePathWords);
    r.S32();
    const int32_t count = r.S32();
    if (!r.Fits(count, kSavedVariableMinBytes)) return r.Fail();
    for (int32_t n = 0; n < count; ++n)
    {
        const int32_t slot = r.S32();
        if (!r.ok || !Code_Variable_IsUserSlot(slot)) return r.Fail();
        RValue value;
        // A value that does not read back is refused here only when the buffer is used up; with
        // bytes left the walk goes on to the next slot. The value itself is dropped.
        if (!RValue_Deserialise(&value, r.buffer()) && r.Remaining() <= 0) return r.Fail();
    }
    return r.ok;
}

// Checks the count against the bytes left before walking, so a damaged count is refused at once.
// CheckSerialised calls it twice, for the active and the inactive list.
bool CheckSavedInstanceList(BufferRecordReader& r)
{
    const int32_t count = r.S32();
    if (!r.Fits(count, kInstanceRecordMinBytes)) return r.Fail();
    for (int32_t n = 0; n < count; ++n)
        if (!CheckSavedInstance(r)) return false;
    return true;
}
} // namespace

// Writes the record in one pass. Every value added, removed or moved here needs the same change in
// CheckSerialised, in Deserialise and in the size constants above.
void CRoom::Serialise(IBuffer* buffer)
{
    // Tested ahead of the writer, before any value goes into the buffer.
    if (m_physicsWorld != nullptr) KQError("ERROR: game_save unavailable for rooms using physics");
    BufferRecordWriter w(buffer);
    w.String(m_caption.c_str());
    w.S32(m_width);
    w.S32(m_height);
    w.S32(m_speed);
    w.Bool(m_persistent);
    w.U32(m_colour);
    w.Bool(m_showColour);
    // The creation code is the room asset's; the record keeps no text of it.
    w.String(nullptr);
    w.Bool(m_enableViews);
    for (const CRoomView& view : m_views)
        WriteRoomView(w, view);

    // The readers go by this number and not by an end mark, so it has to equal the length of the
    // layer list walked below.
    w.S32(m_layerCount);
    for (const CLayer* layer = m_firstLayer; layer != nullptr; layer = layer->next)
    {
        w.S32(layer->id);
        w.String(layer->name);
        w.S32(layer->depth);
        for (float f : {layer->xoffset, layer->yoffset, layer->hspeed, layer->vspeed})
            w.F32(f);
        w.Bool(layer->visible);
        w.Bool(layer->dynamic);
        // Only a script that can be named by a number is kept; a struct or method is saved as -1,
        // which the loader takes as no script.
        w.S32(RoomSaveScriptWord(layer->beginScript, false));
        w.S32(RoomSaveScriptWord(layer->endScript, false));
        w.S32(RoomSaveScriptWord(layer->effect, true));
        w.S32(layer->shaderID);
        // The list is walked again for each kind, so elements are grouped by kind in the record. A
        // layer holding sprite, background, sprite is saved as background, sprite, sprite.
        for (int32_t kind : kSavedElementKinds)
        {
            w.S32(CountRoomElements(layer, kind));
            for (const CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
            {
                if (e->type != kind) continue;
                switch (kind)
                {
                    case LAYER_ELEMENT_BACKGROUND:
                        WriteBackground(w, *static_cast<const CLayerBackgroundElement*>(e));
                        break;
                    case LAYER_ELEMENT_TILEMAP:
                        WriteTilemap(w, *static_cast<const CLayerTilemapElement*>(e));
                        break;
                    case LAYER_ELEMENT_SPRITE:
                        WriteSprite(w, *static_cast<const CLayerSpriteElement*>(e));
                        break;
                    default:
                        WriteLegacyTile(w, *static_cast<const CLayerTileElement*>(e));
                        break;
                }
            }
        }
    }
    // Active instances first, then inactive ones; nothing in the record marks which list is which,
    // so the readers depend on this order. Each instance writes to the same buffer directly, right
    // behind the count.
    for (const InstanceList* list : {&m_activeInstances, &m_inactiveInstances})
    {
        w.S32(list->count);
        for (Instance* i = list->first; i != nullptr; i = i->nextActive)
            i->Serialise(buffer);
    }
}

// Follows the layout of Serialise without touching the room, so it can run while the present game
// is still intact. It moves the buffer's position to the end of the record, or to wherever it gave
// up.
bool CRoom::CheckSerialised(IBuffer* buffer)
{
    BufferRecordReader r(buffer);
    std::string text;
    r.String(&text);
    // Width, height, speed, persistence, colour and the show-colour flag. The string after them is
    // the empty place of the creation code, and the single word the views flag.
    SkipRoomWords(r, 6);
    r.String(&text);
    r.S32();
    if (!r.Fits(ROOM_VIEW_COUNT, kViewRecordBytes)) return false;
    SkipRoomWords(r, ROOM_VIEW_COUNT * 17);
    const int32_t layers = r.S32();
    if (!r.Fits(layers, kLayerRecordMinBytes)) return false;
    for (int32_t n = 0; n < layers && r.ok; ++n)
    {
        r.S32();
        r.String(&text);
        // Eleven of the layer's twelve values; the id was read ahead of the name.
        SkipRoomWords(r, 11);
        for (int32_t kind : kSavedElementKinds)
        {
            const int32_t count = r.S32();
            if (!r.Fits(count, SavedElementMinBytes(kind))) return false;
            for (int32_t k = 0; k < count; ++k)
                if (!CheckSavedElement(r, kind)) return false;
        }
    }
    // The lists are checked in the order they were written, and the second is not walked when the
    // first fails.
    return r.ok && CheckSavedInstanceList(r) && CheckSavedInstanceList(r);
}

// Fields go into the room as they are read, so a false result leaves it partly filled;
// CheckSerialised is the means to refuse a record beforehand. With isCurrentRoom the elements are
// set up and the instances registered at once, otherwise the room is only stored.
bool CRoom::Deserialise(IBuffer* buffer, bool isCurrentRoom)
{
    BufferRecordReader r(buffer);
    r.String(&m_caption);
    m_width = r.S32();
    m_height = r.S32();
    m_speed = r.S32();
    m_persistent = r.Bool();
    m_colour = r.U32();
    m_showColour = r.Bool();
    // Read only to move past it; the room's creation code is not changed by a load.
    std::string creationCode;
    r.String(&creationCode);
    m_enableViews = r.Bool();
    for (CRoomView& view : m_views)
        ReadRoomView(r, &view);

    const int32_t layers = r.S32();
    if (!r.Fits(layers, kLayerRecordMinBytes)) return false;
    for (int32_t n = 0; n < layers && r.ok; ++n)
    {
        CLayer* layer = Layer_NewLayer();
        layer->id = r.S32();
        std::string name;
        r.String(&name);
        // The mark for a missing string becomes null again, so a layer without a name differs from
        // one with an empty name. Other names are copied, since the local string ends with this
        // pass of the loop.
        layer->name = name == kMissingStringText ? nullptr : VM_StrDup(name.c_str());
        layer->depth = r.S32();
        for (float* f : {&layer->xoffset, &layer->yoffset, &layer->hspeed, &layer->vspeed})
            *f = r.F32();
        layer->visible = r.Bool();
        layer->dynamic = r.Bool();
        const RValue begin = RValue::MakeReal(r.S32());
        const RValue end = RValue::MakeReal(r.S32());
        const int32_t effect = r.S32();
        layer->shaderID = r.S32();
        Layer_SetBeginScript(layer, &begin);
        Layer_SetEndScript(layer, &end);
        layer->effect.Clear();
        // -1 stands for no effect and leaves the value cleared; any other number is restored as a
        // 32-bit integer.
        if (effect != -1) layer->effect = RValue::MakeInt32(effect);
        if (Layer_ScriptNeedsHost(&begin) || Layer_ScriptNeedsHost(&end)) Layer_EnsureScriptHost();
        // The layer keeps the id it was saved with. Its elements do not: the record has no element
        // ids, and each restored element takes a new one below.
        Layer_NoteLoadedLayerId(layer->id);
        Layer_InsertLayer(this, layer);

        for (int32_t kind : kSavedElementKinds)
        {
            const int32_t count = r.S32();
            if (!r.Fits(count, SavedElementMinBytes(kind))) return false;
            for (int32_t k = 0; k < count && r.ok; ++k)
            {
                CLayerElement* element = Layer_NewElement(kind);
                switch (kind)
                {
                    case LAYER_ELEMENT_BACKGROUND:
                    {
                        auto* e = static_cast<CLayerBackgroundElement*>(element);
                        e->background = new CBackgroundBlock();
                        ReadBackground(r, e->background);
                        break;
                    }
                    case LAYER_ELEMENT_TILEMAP:
                    {
                        auto* e = static_cast<CLayerTilemapElement*>(element);
                        e->tileset_index = r.S32();
                        std::string elementName;
                        r.String(&elementName);
                        e->name =
                            elementName == kMissingStringText ? nullptr : RoomSaveElementName(elementName);
                        e->x = r.F32();
                        e->y = r.F32();
                        const int32_t width = r.S32();
                        const int32_t height = r.S32();
                        e->frame = r.F32();
                        const int64_t cells = int64_t{width} * height;
                        if (width < 0 || height < 0 || !r.Fits(cells + 1, 4))
                        {
                            // The break leaves only the switch. The element is still given an id
                            // and inserted, so the layer holds it; the failed reader then skips
                            // its setup, ends the loops and makes the load return false.
                            r.Fail();
                            break;
                        }
                        e->width = width;
                        e->height = height;
                        // A map of no cells keeps a null pointer, the state WriteTilemap saves as
                        // 0 by 0. A failed allocation ends the load in the same way as a damaged
                        // record.
                        e->tiles = cells > 0 ? Tilemap_AllocateCells(width, height) : nullptr;
                        if (cells > 0 && e->tiles == nullptr)
                        {
                            r.Fail();
                            break;
                        }
                        for (int64_t c = 0; c < cells; ++c)
                            e->tiles[c] = r.U32();
                        e->data_mask = r.U32();
                        break;
                    }
                    case LAYER_ELEMENT_SPRITE:
                        ReadSprite(r, static_cast<CLayerSpriteElement*>(element));
                        break;
                    default:
                        ReadLegacyTile(r, static_cast<CLayerTileElement*>(element));
                        break;
                }
                element->id = Layer_NextElementId();
                // Appended, so that the elements keep the order they were saved in.
                Layer_InsertElement(this, layer, element, true);
                // Only for the room being entered, and only when the element was read in full.
                if (isCurrentRoom && r.ok) Layer_SetupElement(this, layer, element);
            }
        }
    }
    // Stops before any instance is created from a record whose layers did not read properly.
    if (!r.ok) return false;

    // The same order as in Serialise: active, then inactive. The layers already exist at this
    // point, which placing an instance on its layer needs.
    for (const bool inactive : {false, true})
    {
        const int32_t count = r.S32();
        if (!r.Fits(count, kInstanceRecordMinBytes)) return false;
        for (int32_t n = 0; n < count; ++n)
        {
            // Built with a placeholder id and object and taken out of the id map at once, so that
            // it cannot be found under id 0 while its real fields are being read.
            auto* instance = new Instance(0, Object_InternalIndex);
            instance->LeaveIdMap();
            // Reads from the shared buffer where the count ended, and the next count is read where
            // the last instance stopped. On failure the instance is in no list yet, so it has to
            // be deleted here; those restored before it stay in the room.
            if (!instance->Deserialise(buffer, isCurrentRoom))
            {
                delete instance;
                return false;
            }
            if (inactive)
            {
                // The flag has to agree with the list that holds the instance, so both are set
                // together.
                instance->m_instanceFlags |= INSTANCE_IN_INACTIVE_LIST;
                if (g_GCEnabled) GC_AddRoot(instance);
                m_inactiveInstances.Append(instance);
            }
            else
                AddInstance(instance);
            if (isCurrentRoom)
            {
                // Entered only now that the record has been read, and before the layer gets its
                // element for the instance.
                instance->EnterIdMap();
                Layer_PlaceInstance(this, instance);
            }
        }
    }
    // A room that is not entered keeps its instances out of the id map and their object lists
    // until StartRoom resumes it.
    m_layersStored = !isCurrentRoom;
    // Reached only when the layers and both instance lists were read.
    return true;
}

// Takes the first instance each time until the list is empty; removing it is what moves the loop
// on. The instance leaves its layer and its other links before the list, and nothing is deleted
// here.
void CRoom::ClearActiveForLoad()
{
    while (Instance* i = m_activeInstances.first)
    {
        Layer_RemoveInstance(this, i);
        i->Unlink();
        m_activeInstances.Remove(i);
    }
}

// The same for the inactive list, kept apart so that a caller can empty either list alone.
void CRoom::ClearInactiveForLoad()
{
    while (Instance* i = m_inactiveInstances.first)
    {
        Layer_RemoveInstance(this, i);
        i->Unlink();
        m_inactiveInstances.Remove(i);
    }
}
