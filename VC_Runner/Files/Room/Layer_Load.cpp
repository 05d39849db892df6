// A room template's layers from the ROOM chunk, and the running room's copies of them.
#include "Room/Layer_Load.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Code/Code_StrDup.h"
#include "Graphics/Graphics_LayerEffect.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Room/Layer.h"
#include "Room/Layer_Wrapper.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Runner/Runner_Container.h"

namespace
{
// Record sizes in bytes, each ending just after the last field read from it: a layer entry's last
// field is at 44, so it takes 48. The bounds checks use these sizes, so reading a further field
// means raising the matching one.
constexpr uint32_t kLayerEntry = 48;
constexpr uint32_t kParamRow = 12;
constexpr uint32_t kBackgroundBlock = 40;
constexpr uint32_t kAssetsBlock = 20;
constexpr uint32_t kTilemapBlock = 12;
constexpr uint32_t kTileRecord = 48;
constexpr uint32_t kSpriteRecord = 44;
constexpr uint32_t kSequenceRecord = 44;
constexpr uint32_t kParticleRecord = 32;
constexpr uint32_t kTextRecord = 68;
// The largest tilemap a running room may own (words).
constexpr int64_t kMaxTilemapCells = int64_t{1} << 28;

// Reads of one record whose bounds the caller has checked.
struct RecordReader
{
    const DataFile& file;
    // File offset of the record's first byte; the offsets passed to the readers are relative to
    // it.
    uint32_t at;
    // A failed read gives 0 and is not reported, which is why the range must be checked before a
    // reader is used.
    int32_t I32(uint32_t offset) const
    {
        int32_t v = 0;
        file.ReadI32(at + offset, &v);
        return v;
    }
    uint32_t U32(uint32_t offset) const
    {
        uint32_t v = 0;
        file.ReadU32(at + offset, &v);
        return v;
    }
    float F32(uint32_t offset) const
    {
        float v = 0;
        file.ReadF32(at + offset, &v);
        return v;
    }
    bool Flag(uint32_t offset) const { return I32(offset) != 0; }
    // The string at the reference stored at `offset`; false when it does not resolve.
    bool String(uint32_t offset, const char** text) const { return file.ReadStringAt(at + offset, text); }
};

// The fields that sprite, sequence and particle records share: name, asset index, position,
// scales and colour.
struct AssetPlacement
{
    const char* name = nullptr;
    int32_t index;
    float x, y, xscale, yscale;
    int32_t blend;
    float alpha;
};

int32_t BlendOf(uint32_t colour);
float AlphaOf(uint32_t colour);

// Reads offsets 0 to 27, laid out alike in the three record kinds; callers read what follows from
// 28 on. The name's result is dropped because LoadAssets has resolved these strings beforehand.
AssetPlacement ReadPlacement(const RecordReader& r)
{
    AssetPlacement p;
    r.String(0, &p.name);
    p.index = r.I32(4);
    // Positions are stored as integers, whereas the scales are stored as floats.
    p.x = static_cast<float>(r.I32(8));
    p.y = static_cast<float>(r.I32(12));
    p.xscale = r.F32(16);
    p.yscale = r.F32(20);
    p.blend = BlendOf(r.U32(24));
    p.alpha = AlphaOf(r.U32(24));
    return p;
}

// Opacity is the top byte: 0x80FFFFFF gives 128 / 255, about 0.502.
float AlphaOf(uint32_t colour)
{
    return static_cast<float>(colour >> 24) / 255.0f;
}

// Drops the opacity byte and keeps the low 24 bits: 0x80123456 gives 0x123456.
int32_t BlendOf(uint32_t colour)
{
    return static_cast<int32_t>(colour & 0xFFFFFF);
}

// Matches anywhere in the name. A null name counts as an ordinary room layer.
int32_t PassMaskOf(const char* name)
{
    if (name == nullptr) return LAYER_PASS_ROOM;
    // Tested first because "gui_gui_layer" also contains "gui_layer" and would otherwise match the
    // next line.
    if (std::strstr(name, "gui_gui_layer") != nullptr) return LAYER_PASS_GUI_GUI;
    if (std::strstr(name, "gui_layer") != nullptr) return LAYER_PASS_GUI;
    return LAYER_PASS_ROOM;
}

// One effect parameter row with a value.
struct EffectRow
{
    // 0 is a single real, 1 a colour that becomes four floats, and 2 a sampler string.
    int32_t kind;
    // Both strings point into the file's data; BuildEffectInfo copies what it keeps.
    const char* name;
    const char* value;
};

// Grows the array by exactly `count` values and copies them behind the old ones. With 4 floats
// present and 4 more added, the block becomes 32 bytes and the copy starts at byte 16. Every
// append to one parameter must use the same `size`, or the offset would be wrong.
void AppendValues(CLayerEffectParam* param, const void* values, int32_t count, size_t size)
{
    param->values = MemoryManager::Reallocate(param->values, size * static_cast<size_t>(param->count + count),
                                              __FILE__, __LINE__);
    std::memcpy(static_cast<uint8_t*>(param->values) + size * static_cast<size_t>(param->count), values,
                size * static_cast<size_t>(count));
    param->count += count;
}

// Two null names are equal, and a null name differs from any text.
bool SameName(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

// The effect description from the rows that carry a value (samplers naming image files are left
// out); rows of one name in a row make one parameter.
CLayerEffectInfo* BuildEffectInfo(const char* type, const EffectRow* rows, uint32_t rowCount)
{
    auto* info = new CLayerEffectInfo();
    info->name = VM_StrDup(type);
    // The default; LoadLayer clears it for layers of type 6.
    info->singleLayerOnly = true;
    // One slot per row is the upper bound, as rows can merge: rows a, a, b use two of three slots
    // and `paramCount` ends at 2. The zeroed memory gives AppendValues a null array and a count of
    // 0 to start from.
    if (rowCount > 0)
        info->effectParams =
            static_cast<CLayerEffectParam*>(MEM_ALLOC_ZERO(sizeof(CLayerEffectParam) * static_cast<size_t>(rowCount)));
    CLayerEffectParam* current = nullptr;
    for (uint32_t i = 0; i < rowCount; ++i)
    {
        const EffectRow& row = rows[i];
        const int32_t type = row.kind == 2 ? LAYER_EFFECT_SAMPLER : LAYER_EFFECT_FLOAT;
        // A row of another value type starts a parameter of its own, so no value array mixes floats
        // and strings.
        if (current == nullptr || !SameName(current->name, row.name) || current->type != type)
        {
            current = &info->effectParams[info->paramCount++];
            current->name = VM_StrDup(row.name);
            current->type = type;
        }
        if (row.kind == 0)
        {
            // Text that does not start with a number gives 0.
            const float v = std::strtof(row.value, nullptr);
            AppendValues(current, &v, 1, sizeof(float));
        }
        else if (row.kind == 1)
        {
            // A colour without a leading '#' stays at four zeros, yet still adds four values so
            // the parameter keeps its stride.
            float v[4] = {0, 0, 0, 0};
            if (row.value[0] == '#')
            {
                char hex[16];
                std::snprintf(hex, sizeof(hex), "0x%s", row.value + 1);
                const uint32_t n = static_cast<uint32_t>(std::strtoull(hex, nullptr, 16));
                // Lowest byte first: "#FF204080" gives 0x80, 0x40, 0x20 and 0xFF, so about 0.502,
                // 0.251, 0.125 and 1.
                for (int k = 0; k < 4; ++k)
                    v[k] = static_cast<float>((n >> (8 * k)) & 0xFF) / 255.0f;
            }
            AppendValues(current, v, 4, sizeof(float));
        }
        else
        {
            char* copy = VM_StrDup(row.value);
            // The array stores the pointer, not the characters, so the duplicated string now
            // belongs to the parameter.
            AppendValues(current, &copy, 1, sizeof(char*));
        }
    }
    return info;
}

void AddLoadedElement(CRoom* room, CLayer* layer, CLayerElement* element)
{
    // The file carries no element ids, so they are handed out at load; CopyElement later keeps
    // them in the running room.
    element->id = Layer_NextElementId();
    Layer_InsertElement(room, layer, element, false);
}

// The list whose file offset is at `field` (0: none) with every record of `size` bytes checked.
bool ReadAssetList(const DataFile& file, uint32_t field, uint32_t size, DataList* list)
{
    uint32_t at;
    if (!file.ReadU32(field, &at)) return false;
    *list = DataList{};
    // An offset of 0 means an absent list, which is valid and leaves `list` empty.
    if (at == 0) return true;
    if (!file.ReadListAt(at, file.Size(), list)) return false;
    // Checking all records here lets RecordOf and RecordReader ignore failures later.
    for (uint32_t i = 0; i < list->count; ++i)
    {
        uint32_t record;
        if (!list->RecordAt(i, size, &record)) return false;
    }
    return true;
}

// For lists that ReadAssetList has accepted; the 0 returned for a failed lookup is not told apart
// from an offset.
uint32_t RecordOf(const DataList& list, uint32_t i, uint32_t size)
{
    uint32_t at = 0;
    list.RecordAt(i, size, &at);
    return at;
}

// Checks the five lists and their strings before creating anything, then adds elements kind by
// kind: tiles, sprites, sequences, particles, texts. Within a kind the file's order is kept.
bool LoadAssets(CRoom* room, CLayer* layer, const DataFile& file, uint32_t block)
{
    DataList tiles, sprites, sequences, particles, texts;
    if (!ReadAssetList(file, block + 0, kTileRecord, &tiles) || !ReadAssetList(file, block + 4, kSpriteRecord, &sprites) ||
        !ReadAssetList(file, block + 8, kSequenceRecord, &sequences) ||
        !ReadAssetList(file, block + 12, kParticleRecord, &particles) ||
        !ReadAssetList(file, block + 16, kTextRecord, &texts))
        return false;
    // Strings first, so a bad one fails before any element exists.
    for (const DataList* list : {&sprites, &sequences, &particles})
        for (uint32_t i = 0; i < list->count; ++i)
        {
            const char* text;
            // A size of 4 is enough here, as only the name reference at the record's start is
            // needed and the whole record was checked above.
            if (!file.ReadStringAt(RecordOf(*list, i, 4), &text)) return false;
        }
    for (uint32_t i = 0; i < texts.count; ++i)
    {
        const char* text;
        const uint32_t at = RecordOf(texts, i, kTextRecord);
        // Text records have two strings, the name at 0 and the text itself at 40.
        if (!file.ReadStringAt(at, &text) || !file.ReadStringAt(at + 40, &text)) return false;
    }

    for (uint32_t i = 0; i < tiles.count; ++i)
    {
        const RecordReader r{file, RecordOf(tiles, i, kTileRecord)};
        auto* e = static_cast<CLayerTileElement*>(Layer_NewElement(LAYER_ELEMENT_TILE));
        e->visible = true;
        e->x = static_cast<float>(r.I32(0));
        e->y = static_cast<float>(r.I32(4));
        e->sprite_index = r.I32(8);
        e->xo = r.I32(12);
        e->yo = r.I32(16);
        e->width = r.I32(20);
        e->height = r.I32(24);
        // The words at 28 and 32 are not read, so the scales start at 36.
        e->image_xscale = r.F32(36);
        e->image_yscale = r.F32(40);
        e->image_blend = BlendOf(r.U32(44));
        e->image_alpha = AlphaOf(r.U32(44));
        // Tile records have no angle, unlike the other four kinds.
        e->image_angle = 0;
        AddLoadedElement(room, layer, e);
    }
    for (uint32_t i = 0; i < sprites.count; ++i)
    {
        const RecordReader r{file, RecordOf(sprites, i, kSpriteRecord)};
        const AssetPlacement p = ReadPlacement(r);
        auto* e = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
        e->name = p.name;
        e->sprite_index = p.index;
        e->x = p.x;
        e->y = p.y;
        e->image_xscale = p.xscale;
        e->image_yscale = p.yscale;
        e->image_blend = p.blend;
        e->image_alpha = p.alpha;
        e->image_speed = r.F32(28);
        e->speed_type = r.I32(32);
        e->image_index = r.F32(36);
        // Playback starts from the stored image index, the same rule CopyElement applies again to
        // the running room's copy.
        e->headPosition = e->image_index;
        e->image_angle = r.F32(40);
        AddLoadedElement(room, layer, e);
    }
    for (uint32_t i = 0; i < sequences.count; ++i)
    {
        const RecordReader r{file, RecordOf(sequences, i, kSequenceRecord)};
        const AssetPlacement p = ReadPlacement(r);
        auto* e = static_cast<CLayerSequenceElement*>(Layer_NewElement(LAYER_ELEMENT_SEQUENCE));
        e->name = p.name;
        e->seq_id = p.index;
        e->x = p.x;
        e->y = p.y;
        e->image_xscale = p.xscale;
        e->image_yscale = p.yscale;
        e->image_blend = p.blend;
        e->image_alpha = p.alpha;
        e->image_speed = r.F32(28);
        e->speedType = r.I32(32);
        e->head_position = r.F32(36);
        e->image_angle = r.F32(40);
        AddLoadedElement(room, layer, e);
    }
    for (uint32_t i = 0; i < particles.count; ++i)
    {
        const RecordReader r{file, RecordOf(particles, i, kParticleRecord)};
        const AssetPlacement p = ReadPlacement(r);
        auto* e = static_cast<CLayerParticleElement*>(Layer_NewElement(LAYER_ELEMENT_PARTICLE));
        e->name = p.name;
        e->ps = p.index;
        e->x = p.x;
        e->y = p.y;
        e->xscale = p.xscale;
        e->yscale = p.yscale;
        e->blend = p.blend;
        e->alpha = p.alpha;
        e->angle = r.F32(28);
        AddLoadedElement(room, layer, e);
    }
    for (uint32_t i = 0; i < texts.count; ++i)
    {
        const RecordReader r{file, RecordOf(texts, i, kTextRecord)};
        auto* e = static_cast<CLayerTextElement*>(Layer_NewElement(LAYER_ELEMENT_TEXT));
        // The result is ignored because both strings of this record were resolved at the top.
        r.String(0, &e->name);
        e->x = static_cast<float>(r.I32(4));
        e->y = static_cast<float>(r.I32(8));
        e->font_index = r.I32(12);
        e->xscale = r.F32(16);
        e->yscale = r.F32(20);
        e->angle = r.F32(24);
        e->blend = BlendOf(r.U32(28));
        e->alpha = AlphaOf(r.U32(28));
        e->xorigin = r.F32(32);
        e->yorigin = r.F32(36);
        r.String(40, &e->text);
        e->alignment = r.I32(44);
        e->char_spacing = r.F32(48);
        e->line_spacing = r.F32(52);
        e->frame_width = r.F32(56);
        e->frame_height = r.F32(60);
        e->wrap = r.Flag(64);
        AddLoadedElement(room, layer, e);
    }
    return true;
}

// Loads one layer entry into `layer` (not yet in the room). False with the file's error set.
bool LoadLayer(CRoom* room, CLayer* layer, const DataFile& file, uint32_t entry, int32_t roomIndex, uint32_t index)
{
    if (!file.ResolveRecord(entry, kLayerEntry))
        return file.Fail("room %d: layer %u at %u does not fit in the file", roomIndex, index, entry);
    const RecordReader r{file, entry};
    const char* name;
    const char* effectType;
    if (!r.String(0, &name) || !r.String(40, &effectType)) return false;
    const uint32_t paramCount = r.U32(44);
    // Computed in 64 bits, since a large count times 12 would wrap in 32 bits and slip past the
    // check below. For an entry at 1000 with 3 rows, the rows start at 1048 and end at 1084.
    const uint64_t rowsEnd = uint64_t{entry} + kLayerEntry + uint64_t{kParamRow} * paramCount;
    if (!file.Contains(uint64_t{entry} + kLayerEntry, rowsEnd - entry - kLayerEntry))
        return file.Fail("room %d: layer %u has %u effect parameters, more than the file holds", roomIndex, index,
                         paramCount);
    const int32_t type = r.I32(8);
    // The block specific to the layer's type follows straight after the parameter rows. Narrowing
    // is done after the range check.
    const uint32_t block = static_cast<uint32_t>(rowsEnd);

    // Points into the file's data and is not owned by the layer, so it must never be freed through
    // it.
    layer->name = const_cast<char*>(name);
    layer->passMask = PassMaskOf(name);
    layer->id = r.I32(4);
    layer->depth = r.I32(12);
    layer->xoffset = r.F32(16);
    layer->yoffset = r.F32(20);
    layer->hspeed = r.F32(24);
    layer->vspeed = r.F32(28);
    layer->visible = r.Flag(32);
    layer->effectEnabled = layer->effectToBeEnabled = r.Flag(36);

    // Without an effect type the rows are skipped, though their count still determines where the
    // type's block begins.
    if (effectType != nullptr)
    {
        // Room for at least one row, so a layer with no parameters does not ask for zero bytes.
        EffectRow* rows = static_cast<EffectRow*>(MEM_ALLOC(sizeof(EffectRow) * (paramCount > 0 ? paramCount : 1)));
        uint32_t kept = 0;
        bool ok = true;
        for (uint32_t p = 0; p < paramCount && ok; ++p)
        {
            const RecordReader row{file, entry + kLayerEntry + kParamRow * p};
            EffectRow e{row.I32(0), nullptr, nullptr};
            ok = row.String(4, &e.name) && row.String(8, &e.value);
            // Rows of a kind other than real, colour and sampler carry nothing this system reads.
            if (!ok || e.value == nullptr || e.kind < 0 || e.kind > 2 || std::strstr(e.value, ".png") != nullptr ||
                std::strstr(e.value, ".jpg") != nullptr)
                continue;
            rows[kept++] = e;
        }
        if (ok) layer->effectInfo = BuildEffectInfo(effectType, rows, kept);
        VM_Free(rows);
        if (!ok) return false;
    }

    // 1 is a background, 2 instances, 3 assets, 4 a tilemap and 6 an effect layer. Another type is
    // accepted and loads as a layer without elements.
    switch (type)
    {
        case 1:
        {
            if (!file.ResolveRecord(block, kBackgroundBlock))
                return file.Fail("room %d: layer %u: background block does not fit in the file", roomIndex, index);
            const RecordReader b{file, block};
            auto* e = static_cast<CLayerBackgroundElement*>(Layer_NewElement(LAYER_ELEMENT_BACKGROUND));
            e->background = new CBackgroundBlock();
            CBackgroundBlock& bg = *e->background;
            bg.visible = b.Flag(0);
            bg.foreground = b.Flag(4);
            bg.sprite_index = b.I32(8);
            bg.htiled = b.Flag(12);
            bg.vtiled = b.Flag(16);
            bg.stretch = b.Flag(20);
            bg.blendColour = BlendOf(b.U32(24));
            bg.blendAlpha = AlphaOf(b.U32(24));
            bg.image_index = b.F32(28);
            bg.image_speed = b.F32(32);
            bg.speed_type = b.I32(36);
            // Shares the layer's name pointer, which is file data as well.
            e->name = layer->name;
            AddLoadedElement(room, layer, e);
            break;
        }
        case 2:
        {
            uint32_t count;
            if (!file.ReadU32(block, &count)) return false;
            // The ids follow the count, 4 bytes each; the product is taken in 64 bits so a huge
            // count cannot wrap.
            if (!file.Contains(uint64_t{block} + 4, uint64_t{count} * 4))
                return file.Fail("room %d: layer %u lists %u instances, more than the file holds", roomIndex, index,
                                 count);
            for (uint32_t i = 0; i < count; ++i)
            {
                auto* e = static_cast<CLayerInstanceElement*>(Layer_NewElement(LAYER_ELEMENT_INSTANCE));
                // The element holds just the id for now. Its `instance` is filled in later, when
                // the running room's copy is bound or Layer_AddInstance reuses it.
                file.ReadI32(uint64_t{block} + 4 + 4 * uint64_t{i}, &e->inst_id);
                AddLoadedElement(room, layer, e);
            }
            break;
        }
        case 3:
            if (!file.ResolveRecord(block, kAssetsBlock))
                return file.Fail("room %d: layer %u: assets block does not fit in the file", roomIndex, index);
            if (!LoadAssets(room, layer, file, block)) return false;
            break;
        case 4:
        {
            if (!file.ResolveRecord(block, kTilemapBlock))
                return file.Fail("room %d: layer %u: tilemap block does not fit in the file", roomIndex, index);
            const RecordReader t{file, block};
            const int32_t tileset = t.I32(0), width = t.I32(4), height = t.I32(8);
            // A negative tileset index means there is no tilemap: the layer loads without an
            // element and its size is not checked.
            if (tileset < 0) break;
            // In 64 bits, as 65536 x 65536 would overflow an int32_t.
            const int64_t cells = int64_t{width} * height;
            // A group of 5 bytes describes at most 128 words.
            const int64_t bytes = int64_t{file.Size()} - (int64_t{block} + kTilemapBlock);
            // Rejects sizes the remaining data could not describe even if fully made of the
            // longest runs. With 12 bytes left, (12 + 4) / 5 gives 3 groups, so at most 384 cells
            // pass.
            if (width < 0 || height < 0 || cells > kMaxTilemapCells || cells > (bytes + 4) / 5 * 128)
                return file.Fail("room %d: layer %u: a tilemap of %d x %d cells does not fit in the file", roomIndex,
                                 index, width, height);
            auto* e = static_cast<CLayerTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_TILEMAP));
            e->tileset_index = tileset;
            e->width = width;
            e->height = height;
            // Still the packed form inside the file, not one word per cell. CopyElement or
            // Tilemap_UnpackTiles decodes it, and both recognise it by WAD_Contains.
            e->tiles = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(file.Base()) + block + kTilemapBlock);
            e->name = layer->name;
            AddLoadedElement(room, layer, e);
            break;
        }
        case 6:
            if (layer->effectInfo != nullptr) layer->effectInfo->singleLayerOnly = false;
            break;
        default:
            break;
    }
    return true;
}

// A copy of a template element for a running room, or null when there is nothing to copy.
CLayerElement* CopyElement(const CLayerElement* from)
{
    CLayerElement* to = Layer_NewElement(from->type);
    if (to == nullptr) return nullptr;
    const int32_t id = from->id;
    const char* name = from->name;
    switch (from->type)
    {
        case LAYER_ELEMENT_BACKGROUND:
        {
            const auto* f = static_cast<const CLayerBackgroundElement*>(from);
            if (f->background == nullptr) break;
            // A block of its own, so changes in the running room do not reach the template.
            static_cast<CLayerBackgroundElement*>(to)->background = new CBackgroundBlock(*f->background);
            to->id = id;
            to->name = name;
            return to;
        }
        case LAYER_ELEMENT_INSTANCE:
            // The instance pointer is deliberately not copied, since binding to a live instance
            // happens per room.
            static_cast<CLayerInstanceElement*>(to)->inst_id = static_cast<const CLayerInstanceElement*>(from)->inst_id;
            to->id = id;
            to->name = name;
            return to;
        case LAYER_ELEMENT_TILE_BLOCK:
        {
            const auto* f = static_cast<const CLayerDataElement*>(from);
            if (f->source == nullptr) break;
            auto* t = static_cast<CLayerDataElement*>(to);
            t->source = new CLayerTileSource();
            t->source->count = f->source->count;
            t->source->entries = new const uint8_t*[static_cast<size_t>(f->source->count)];
            // The array is new, but the entries it points to are shared with the template.
            for (int32_t i = 0; i < f->source->count; ++i)
                t->source->entries[i] = f->source->entries[i];
            to->id = id;
            to->name = name;
            return to;
        }
        case LAYER_ELEMENT_SPRITE:
        {
            auto* t = static_cast<CLayerSpriteElement*>(to);
            *t = *static_cast<const CLayerSpriteElement*>(from);
            // The copy restarts at its image index, playing forwards, whatever state the
            // template's element was in.
            t->headPosition = t->image_index;
            t->headDirection = 1;
            break;
        }
        case LAYER_ELEMENT_TILEMAP:
        {
            const auto* f = static_cast<const CLayerTilemapElement*>(from);
            auto* t = static_cast<CLayerTilemapElement*>(to);
            t->tileset_index = f->tileset_index;
            t->x = f->x;
            t->y = f->y;
            t->width = f->width;
            t->height = f->height;
            t->frame = f->frame;
            // Null when the size is refused; the copy then keeps its dimensions but has no cells.
            t->tiles = Tilemap_AllocateCells(f->width, f->height);
            const int64_t cells = int64_t{f->width} * f->height;
            if (t->tiles != nullptr && f->tiles != nullptr)
            {
                // Cells inside the file are packed and must be decoded; cells elsewhere are
                // already one word each and can be copied as they are.
                if (WAD_Contains(f->tiles))
                {
                    const uint8_t* data = reinterpret_cast<const uint8_t*>(f->tiles);
                    // The packed data has no stored length, so the decoder is given everything up
                    // to the file's end and stops by the cell count.
                    Tilemap_DecodeTiles(data, static_cast<size_t>(WAD_End() - data), t->tiles, cells);
                }
                else
                    std::memcpy(t->tiles, f->tiles, static_cast<size_t>(cells) * 4);
            }
            break;
        }
        case LAYER_ELEMENT_PARTICLE:
            *static_cast<CLayerParticleElement*>(to) = *static_cast<const CLayerParticleElement*>(from);
            break;
        case LAYER_ELEMENT_TILE:
            *static_cast<CLayerTileElement*>(to) = *static_cast<const CLayerTileElement*>(from);
            break;
        case LAYER_ELEMENT_SEQUENCE:
            *static_cast<CLayerSequenceElement*>(to) = *static_cast<const CLayerSequenceElement*>(from);
            // Overrides set on the source element must not carry over to the copy.
            static_cast<CLayerSequenceElement*>(to)->overrideMask = 0;
            break;
        case LAYER_ELEMENT_TEXT:
        {
            auto* t = static_cast<CLayerTextElement*>(to);
            *t = *static_cast<const CLayerTextElement*>(from);
            // Text outside the file's data is duplicated, so the copy does not share a string with
            // its source.
            if (t->text != nullptr && !WAD_Contains(t->text)) t->text = VM_StrDup(t->text);
            break;
        }
        default:
            break;
    }
    // Reached for these two kinds only by the breaks above, when the source had no block or tile
    // source.
    if (to->type == LAYER_ELEMENT_BACKGROUND || to->type == LAYER_ELEMENT_TILE_BLOCK)
    {
        Layer_ReleaseElement(to);
        return nullptr;
    }
    // The whole-record copies above also copied the header: the copy is not linked or set up yet.
    to->type = from->type;
    to->id = id;
    to->name = name;
    to->setUp = false;
    to->layer = nullptr;
    to->next = to->prev = nullptr;
    return to;
}
} // namespace

// Each layer is read completely before it joins the room. On failure the layer in progress is
// discarded and false returned, while layers added earlier stay in the room.
bool Layer_LoadRoomLayers(CRoom* room, const DataFile& file, const DataList& layers, int32_t roomIndex)
{
    if (room == nullptr) return true;
    if (!Layer_PoolsFilled()) Layer_InitPools();
    for (uint32_t i = 0; i < layers.count; ++i)
    {
        CLayer* layer = Layer_NewLayer();
        if (!LoadLayer(room, layer, file, layers.At(i), roomIndex, i))
        {
            // The layer itself is not in the room yet, but its elements were inserted with the
            // room given, so they are freed one by one through it.
            while (layer->firstElement != nullptr)
                Layer_FreeElement(room, layer, layer->firstElement, false);
            // Cleared before the release because the name belongs to the file's data, not to the
            // layer.
            layer->name = nullptr;
            Layer_ReleaseOwnedData(layer);
            Layer_ReleaseLayer(layer);
            return false;
        }
        Layer_InsertLayer(room, layer);
        Layer_NoteLoadedLayerId(layer->id);
    }
    return true;
}

// Replaces the room's layers with copies of the source's, keeping layer and element ids. Elements
// other than tile blocks are left for Layer_SetupRoomElements to set up.
void Layer_BuildRoomLayers(CRoom* room, const CRoom* source)
{
    if (room == nullptr || source == nullptr) return;
    room->ClearLayers();
    room->m_effectLayers.clear();
    for (const CLayer* from = source->m_firstLayer; from != nullptr; from = from->next)
    {
        CLayer* layer = Layer_NewLayer();
        layer->id = from->id;
        layer->depth = from->depth;
        layer->passMask = from->passMask;
        layer->xoffset = from->xoffset;
        layer->yoffset = from->yoffset;
        layer->hspeed = from->hspeed;
        layer->vspeed = from->vspeed;
        layer->visible = from->visible;
        layer->dynamic = from->dynamic;
        Layer_SetBeginScript(layer, &from->beginScript);
        Layer_SetEndScript(layer, &from->endScript);
        layer->effectEnabled = from->effectEnabled;
        layer->effectToBeEnabled = from->effectToBeEnabled;
        FX_SetLayerEffect(layer, &from->effect);
        // The room keeps a separate list of layers with effects, emptied above and refilled here
        // by layer id.
        if (FX_IsEffect(&layer->effect)) room->AddEffectLayer(layer->id);
        layer->shaderID = from->shaderID;
        if (from->effectInfo != nullptr)
        {
            layer->effectInfo = new CLayerEffectInfo();
            Layer_CopyEffectDesc(layer->effectInfo, from->effectInfo);
        }
        // The script host is created once, by the first layer whose begin or end script needs it.
        if ((Layer_ScriptNeedsHost(&layer->beginScript) || Layer_ScriptNeedsHost(&layer->endScript)) &&
            Layer_ScriptHost() == nullptr)
            Layer_EnsureScriptHost();
        // Names in the file's data can be shared; a name from elsewhere is duplicated, so that
        // each layer has its own.
        if (from->name != nullptr) layer->name = WAD_Contains(from->name) ? from->name : VM_StrDup(from->name);

        for (const CLayerElement* e = from->firstElement; e != nullptr; e = e->next)
        {
            CLayerElement* copy = CopyElement(e);
            if (copy == nullptr) continue;
            Layer_InsertElement(room, layer, copy, false);
            if (copy->type == LAYER_ELEMENT_TILE_BLOCK) Layer_SetupElement(room, layer, copy);
        }
        // Appended at the tail instead of sorted in by depth, so the copies keep the source's
        // order exactly.
        layer->prev = room->m_lastLayer;
        if (room->m_lastLayer != nullptr)
            room->m_lastLayer->next = layer;
        else
            room->m_firstLayer = layer;
        room->m_lastLayer = layer;
        ++room->m_layerCount;
        room->m_layerMap.Insert(layer->id, layer);
    }
}

// ---- Packed tile words ---------------------------------------------------------------------------

int64_t Tilemap_DecodeTiles(const uint8_t* data, size_t size, uint32_t* out, int64_t cells)
{
    size_t at = 0;
    int64_t produced = 0;
    auto word = [&](uint32_t* w)
    {
        // `at` never passes `size`, so the unsigned subtraction cannot wrap.
        if (size - at < 4) return false;
        // Words follow single control bytes and are often unaligned, hence memcpy and not a
        // pointer cast.
        std::memcpy(w, data + at, 4);
        at += 4;
        return true;
    };
    while (produced < cells && at < size)
    {
        const int8_t c = static_cast<int8_t>(data[at++]);
        if (c >= 0)
        {
            for (int32_t k = 0; k < c; ++k)
            {
                uint32_t w;
                // Data ending inside a group stops the decoding with what was produced so far. The
                // cells not reached keep their old content, which is zero for the callers here.
                if (!word(&w)) return produced;
                // Writes stop at `cells` while the count goes on, so a group overrunning the map
                // is consumed in full and shows in the result.
                if (produced < cells) out[produced] = w;
                ++produced;
            }
        }
        else
        {
            uint32_t w;
            if (!word(&w)) break;
            const int32_t n = (c & 0x7F) + 1;
            for (int32_t k = 0; k < n; ++k, ++produced)
                if (produced < cells) out[produced] = w;
        }
    }
    // With 10 cells, 8 words done and a run of 4 next, this prints got 12 expected 10 - sz=-2.
    if (produced > cells)
        g_ConsoleOutput.Output("size mismatch got %d expected %d - sz=%d\n", static_cast<int32_t>(produced),
                               static_cast<int32_t>(cells), static_cast<int32_t>(cells - produced));
    return produced;
}

// Null means a negative or too large size. An empty map still gets one zeroed word, so its pointer
// is not mistaken for a refusal.
uint32_t* Tilemap_AllocateCells(int32_t width, int32_t height)
{
    const int64_t cells = int64_t{width} * height;
    if (width < 0 || height < 0 || cells > kMaxTilemapCells) return nullptr;
    return static_cast<uint32_t*>(MEM_ALLOC_ZERO(static_cast<size_t>(cells > 0 ? cells : 1) * 4));
}

// Turns an element's packed file data into cells of its own. Calling it again is harmless, because
// cells outside the file, or none, return true at once. False leaves the element still pointing at
// the packed data.
bool Tilemap_UnpackTiles(CLayerTilemapElement* element)
{
    if (element->tiles == nullptr || !WAD_Contains(element->tiles)) return true;
    uint32_t* cells = Tilemap_AllocateCells(element->width, element->height);
    if (cells == nullptr) return false;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(element->tiles);
    Tilemap_DecodeTiles(data, static_cast<size_t>(WAD_End() - data), cells, int64_t{element->width} * element->height);
    element->tiles = cells;
    return true;
}
