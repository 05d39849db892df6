// The sprite, font and texture query built-ins: textures and UVs of sprite frames, fonts and texture
// values, the description structs of sprites and fonts, the distance-field and effect settings of
// fonts, and the size, preloading and global scale of texture pages.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Animation/Runtime/SkelAnimation.h"
#include "Animation/Runtime/SkelSkeletonData.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Font/Font_Main.h"
#include "Function/Function_Graphic.h"
#include "Function/Function_GraphicFamily.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/Image_Decode.h"
#include "Instance/Instance.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Support/Support_UTF8.h"

namespace
{
// Answers script queries about sprites, fonts and texture pages. The built-ins resolve their first
// argument through a small helper or a direct read, look up the sprite, font, item or page it
// names, and write the answer to result. When the lookup fails they raise an error, fall back to
// default values or return with result untouched, depending on the built-in. The description
// structs are built from the inside out: a helper fills a local value, stores it in its parent and
// then drops its own reference. GraphicQuery_Builtins hands the name table at the end to
// registration.
constexpr int32_t kQuerySpriteRef = 0x1000001;
constexpr int32_t kQueryFontRef = 0x1000006;
constexpr const char* kQueryNoSprite = "Trying to get texture from non-existing sprite.";
constexpr const char* kQueryNoFont = "trying to get texture from non-existing font";

// Reads argument 0 only. The texture and UV built-ins raise their own "non-existing sprite" error
// just for an index of 0 or more, so a negative return ends those calls without that message.
int32_t QuerySpriteArg(const RValue* args)
{
    return KQGetRef(args, 0, kQuerySpriteRef, g_NumberOfSprites, reinterpret_cast<void* const*>(g_Sprites),
                    false, false);
}

// Unlike the sprite helper, this passes no data table to KQGetRef and goes on to look up the font
// itself. The result can be null, so callers test it before use.
CFont* QueryFontArg(const RValue* args)
{
    return Font_Data(KQGetRef(args, 0, kQueryFontRef, g_NumberOfFonts, nullptr, false, false));
}

bool QueryIsVector(const CSprite* sprite)
{
    return sprite->type == SPRITE_TYPE_VECTOR || sprite->type == SPRITE_TYPE_SVG;
}

// A subimg argument: the float cut to an integer (0 for what an int cannot hold).
int32_t QuerySubimg(const RValue* args, int32_t i)
{
    // The range test has to come before the cast, because converting a float outside the int range
    // is undefined in C++. 2147483520 is the largest float below 2^31. So 2.9 gives 2, -0.5 gives
    // 0, and NaN or 1e10 gives 0.
    const float f = KQGetFloat(args, i);
    return std::isfinite(f) && std::fabs(f) < 2147483520.0f ? static_cast<int32_t>(f) : 0;
}

// The texture item a texture value names: only an item registered while it lives.
const TPageEntry* QueryItemOfValue(int64_t value)
{
    // Zero and negative values are turned away before the cast to unsigned, which would otherwise
    // turn -1 into a huge number and look that up.
    return value > 0 ? GR_TPE_FromValue(static_cast<uint64_t>(value)) : nullptr;
}

// The page a texture value names: an item's page, else the value itself when it is a page number
// in range; -1 for anything else.
int32_t QueryPageOfValue(int64_t value)
{
    // The item lookup comes first, so a value that matches a registered item is not taken for a
    // page number. With 5 pages and no matching item, 4 gives page 4, while 5 and -1 both give -1.
    if (const TPageEntry* item = QueryItemOfValue(value)) return item->texturePage;
    return value >= 0 && value < GR_Texture_GetCount() ? static_cast<int32_t>(value) : -1;
}
} // namespace

// Fills all eight entries even when it returns false, so a caller may use uvs without testing the
// result. Entries 0 to 3 are left, top, right and bottom as fractions of the page, 4 and 5 the
// target offset, and 6 and 7 the target size as a fraction of the bounding size.
bool Graphic_ItemUVs(const TPageEntry* item, double uvs[8])
{
    const double defaults[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    // The defaults go in before the early return below, so a missing item or page still yields the
    // whole 0 to 1 range with no offset and full size.
    std::memcpy(uvs, defaults, sizeof defaults);
    const CTexturePage* page = item != nullptr ? GR_Texture_Find(item->texturePage) : nullptr;
    // A page whose width or height is 0 counts as missing, which also keeps the divisions below
    // from dividing by zero.
    if (page == nullptr || page->textureWidth == 0 || page->textureHeight == 0) return false;
    const auto w = static_cast<float>(page->textureWidth), h = static_cast<float>(page->textureHeight);
    // A 64 by 32 item at (128, 0) on a 256 by 256 page gives 0.5, 0, 0.75 and 0.125. The divisions
    // run in float and are widened to double when stored.
    uvs[0] = static_cast<float>(item->sourceX) / w;
    uvs[1] = static_cast<float>(item->sourceY) / h;
    uvs[2] = static_cast<float>(item->sourceX + item->sourceWidth) / w;
    uvs[3] = static_cast<float>(item->sourceY + item->sourceHeight) / h;
    uvs[4] = item->targetX;
    uvs[5] = item->targetY;
    // Dividing in double keeps the fraction: a target width of 48 in a bounding width of 64 gives
    // 0.75. A bounding size of 0 gives 1 instead of a division by zero.
    uvs[6] = item->boundingWidth != 0 ? static_cast<double>(item->targetWidth) / item->boundingWidth : 1;
    uvs[7] = item->boundingHeight != 0 ? static_cast<double>(item->targetHeight) / item->boundingHeight : 1;
    return true;
}

// Form of the query for callers that already hold a sprite index and subimage, so no argument
// conversion takes place. Here a negative index with no sprite behind it raises the error too,
// where the built-in below returns silently, and a refused sprite type gives the pointer value -1
// where the built-in gives the real -1.
void QFL_sprite_get_texture(RValue* result, int32_t sprite, int32_t subimg)
{
    const CSprite* record = Sprite_Data(sprite);
    if (record == nullptr)
    {
        KQErrorText(kQueryNoSprite);
        return;
    }
    if (QueryIsVector(record) || record->type == SPRITE_TYPE_SKELETON)
    {
        // The result is set before the error is raised, so it already holds -1 by the time KQError
        // runs.
        result->Clear();
        *result = RValue::MakePtr(reinterpret_cast<void*>(intptr_t{-1}));
        KQError(QueryIsVector(record) ? "sprite_get_texture: not supported for vector sprites"
                                      : "sprite_get_texture: not supported for skeleton based sprites");
        return;
    }
    // The old content of result is cleared before it is overwritten, as in the refusal branch
    // above. The missing-sprite branch leaves it as it was.
    result->Clear();
    *result = RValue::MakePtr(reinterpret_cast<void*>(record->GetTexture(subimg)));
}

namespace
{
GRAPHIC_BUILTIN(F_SpriteGetTexture)
{
    const int32_t index = QuerySpriteArg(args);
    // Both arguments are converted before the sprite is looked up, so argument 1 is read even when
    // the sprite does not exist.
    const int32_t subimg = QuerySubimg(args, 1);
    const CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr)
    {
        // Only an index of 0 or more that has no sprite raises this error; a negative one leaves
        // without it.
        if (index >= 0) KQErrorText(kQueryNoSprite);
        return;
    }
    if (QueryIsVector(sprite) || sprite->type == SPRITE_TYPE_SKELETON)
    {
        *result = RValue::MakeReal(-1);
        KQError(QueryIsVector(sprite) ? "sprite_get_texture: not supported for vector sprites"
                                      : "sprite_get_texture: not supported for skeleton based sprites");
        return;
    }
    *result = RValue::MakePtr(reinterpret_cast<void*>(sprite->GetTexture(subimg)));
}

// Returns the eight values of Graphic_ItemUVs for one frame of a bitmap sprite. A negative
// subimage asks for the current frame of the calling instance, which is how a script can leave the
// choice of frame to image_index.
GRAPHIC_BUILTIN(F_SpriteGetUvs)
{
    const int32_t index = QuerySpriteArg(args);
    int32_t subimg = QuerySubimg(args, 1);
    if (subimg < 0)
    {
        // The kind test must come before the cast: self may be null or an object that is not an
        // instance and so has no image_index to read.
        Instance* instance = self != nullptr && self->m_objectKind == OBJECT_KIND_INSTANCE
                                 ? static_cast<Instance*>(self)
                                 : nullptr;
        // Rounds down, so an image_index of 2.7 means frame 2. Without a calling instance, frame 0
        // is used.
        subimg = instance != nullptr ? Sprite_WholeIndex(std::floor(instance->image_index)) : 0;
    }
    const CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr)
    {
        if (index >= 0) KQErrorText(kQueryNoSprite);
        return;
    }
    // Every type other than bitmap is turned away here, skeleton sprites included, and result is
    // left untouched.
    if (sprite->type != SPRITE_TYPE_BITMAP)
    {
        KQError("sprite_get_uvs: not supported for vector sprites");
        return;
    }
    // The frame wraps into the frame count; a frame past the items (or no items) has the defaults.
    double uvs[8];
    const TPageEntry* item = nullptr;
    const auto items = static_cast<int32_t>(sprite->frameItems.size());
    if (items > 0)
    {
        // A frame count of 0 or less is treated as 1, since the remainder below would otherwise
        // divide by zero.
        const int32_t count = sprite->frameCount > 0 ? sprite->frameCount : 1;
        int32_t frame = subimg % count;
        // The C++ remainder takes the sign of the dividend, so a negative frame needs the count
        // added back. With 4 frames, 9 gives 1, while -1 gives -1 and then 3.
        if (frame < 0) frame += count;
        // The wrap uses frameCount, which may be larger than the item list, so the index is tested
        // again before the access.
        if (frame < items) item = sprite->frameItems[static_cast<size_t>(frame)];
    }
    // The return value can be ignored, because a null item has already been answered with the
    // defaults.
    Graphic_ItemUVs(item, uvs);
    Array_CreateFromRealList(result, 8, uvs);
}

// Works for item values only. A plain page number matches no item and gets the defaults, which
// cover a whole page.
GRAPHIC_BUILTIN(F_TextureGetUvs)
{
    double uvs[8];
    Graphic_ItemUVs(QueryItemOfValue(KQGetPtrOrInt(args, 0)), uvs);
    Array_CreateFromRealList(result, 8, uvs);
}

// For an item value this is the texel width of the page the item lies on, not of the item. A value
// that names no page gives 1, so a script that multiplies or divides by it gets a harmless factor.
GRAPHIC_BUILTIN(F_TextureGetWidth)
{
    const int32_t page = QueryPageOfValue(KQGetPtrOrInt(args, 0));
    *result = RValue::MakeReal(page >= 0 ? GR_Texture_GetTexelWidth(page) : 1.0);
}

GRAPHIC_BUILTIN(F_TextureGetHeight)
{
    const int32_t page = QueryPageOfValue(KQGetPtrOrInt(args, 0));
    *result = RValue::MakeReal(page >= 0 ? GR_Texture_GetTexelHeight(page) : 1.0);
}

// Takes a plain page number, not a texture value as the width, height and priority built-ins do. A
// number with no page behind it is ignored without an error.
GRAPHIC_BUILTIN(F_TexturePreload)
{
    const int32_t page = KQGetInt32(args, 0);
    if (GR_Texture_Find(page) != nullptr) GR_Texture_Preload(page);
}

GRAPHIC_BUILTIN(F_TextureSetPriority)
{
    const int32_t page = QueryPageOfValue(KQGetPtrOrInt(args, 0));
    KQGetInt32(args, 1);
    // A texture value that resolves to no page is ignored without an error.
    if (page >= 0) GR_Texture_SetPriority(page);
}

GRAPHIC_BUILTIN(F_TextureGlobalScale)
{
    const int32_t scale = KQGetInt32(args, 0);
    // A power of two has a single bit set, so clearing the lowest set bit leaves 0: 8 & 7 is 0 and
    // passes, 6 & 5 is 4 and is refused. The sign test must come first, because 0 & -1 is also 0
    // and the smallest int would overflow on the subtraction.
    if (scale <= 0 || (scale & (scale - 1)) != 0)
    {
        KQError("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    Texture_SetGlobalScale(scale);
}

GRAPHIC_BUILTIN(F_FontGetTexture)
{
    const CFont* font = QueryFontArg(args);
    if (font == nullptr)
    {
        KQError(kQueryNoFont);
        return;
    }
    *result = RValue::MakePtr(reinterpret_cast<void*>(font->GetTexture()));
}

// Shares Graphic_ItemUVs with the sprites but returns only the first four of its values. A font
// with no texture item gets 0, 0, 1, 1.
GRAPHIC_BUILTIN(F_FontGetUvs)
{
    const CFont* font = QueryFontArg(args);
    if (font == nullptr)
    {
        KQError(kQueryNoFont);
        return;
    }
    double uvs[8];
    Graphic_ItemUVs(font->textureItem, uvs);
    Array_CreateFromRealList(result, 4, uvs);
}

// Returns a struct with the glyph's x and y on the texture page. When no glyph is found for the
// code, result is left as it was and no error is raised.
GRAPHIC_BUILTIN(F_FontCacheGlyph)
{
    CFont* font = QueryFontArg(args);
    const int32_t code = KQGetInt32(args, 1);
    if (font == nullptr)
    {
        KQError(kQueryNoFont);
        return;
    }
    const FontGlyph* glyph = font->FindGlyph(static_cast<uint32_t>(code), true);
    if (glyph == nullptr) return;
    // Read after FindGlyph, so the position is based on the item the font holds once the lookup is
    // done.
    const TPageEntry* item = font->textureItem;
    QFLObject* position = RValue_NewStruct(result);
    Struct_InitPlain(position);
    // Glyph positions are relative to the font's item, so the item's own position on the page is
    // added: a glyph at 10 in an item at 256 is reported at 266.
    position->SetMemberReal("x", glyph->x + (item != nullptr ? item->sourceX : 0), 0);
    position->SetMemberReal("y", glyph->y + (item != nullptr ? item->sourceY : 0), 0);
}

// Sets `key` of `object` to a copy of `value` and drops the caller's reference.
void QuerySetOwned(QFLObject* object, const char* key, RValue* value)
{
    // Storing comes before Release, so the value is still alive while the object takes it. The
    // caller must not use the value afterwards.
    object->SetMemberValue(key, value, 0);
    value->Release();
}

// Stores the key with an undefined value instead of leaving it out, so that a script finds the
// member and can test it.
void QuerySetUndefined(QFLObject* object, const char* key)
{
    const RValue undefined;
    object->SetMemberValue(key, &undefined, 0);
}

// A new plain struct value.
QFLObject* QueryNewStruct(RValue* value)
{
    // Both steps belong together: the object is created in value, which keeps the reference, and
    // then set up as a plain struct. The returned pointer is only for filling in members.
    QFLObject* object = RValue_NewStruct(value);
    Struct_InitPlain(object);
    return object;
}

// Adds "frames", one struct for each item that is present. Null items are skipped without a gap,
// so positions can shift: items A, null, C give two entries, with C at index 1.
void QueryAddFrames(QFLObject* info, const CSprite* sprite)
{
    RValue frames;
    RValue_SetArray(&frames, Array_Create());
    for (const TPageEntry* item : sprite->frameItems)
    {
        if (item == nullptr) continue;
        RValue frame;
        QFLObject* f = QueryNewStruct(&frame);
        f->SetMemberRealFromInt("x", item->sourceX, 0);
        f->SetMemberRealFromInt("y", item->sourceY, 0);
        f->SetMemberRealFromInt("w", item->sourceWidth, 0);
        f->SetMemberRealFromInt("h", item->sourceHeight, 0);
        // The offset and crop size place the stored part of the image inside the original size,
        // while x, y, w and h above locate it on the page.
        f->SetMemberRealFromInt("x_offset", item->targetX, 0);
        f->SetMemberRealFromInt("y_offset", item->targetY, 0);
        f->SetMemberRealFromInt("crop_width", item->targetWidth, 0);
        f->SetMemberRealFromInt("crop_height", item->targetHeight, 0);
        f->SetMemberRealFromInt("original_width", item->boundingWidth, 0);
        f->SetMemberRealFromInt("original_height", item->boundingHeight, 0);
        // This is the page number, a form that texture_get_width and texture_get_height accept as
        // well.
        f->SetMemberRealFromInt("texture", item->texturePage, 0);
        Array_PushValue(&frames, &frame);
        // The push comes first, as in QuerySetOwned; dropping the local reference leaves the array
        // as the holder of the struct.
        frame.Release();
    }
    QuerySetOwned(info, "frames", &frames);
}

// An array of the texts, in their order.
void QuerySetStrings(QFLObject* object, const char* key, const std::vector<const char*>& texts)
{
    RValue array;
    RValue_SetArray(&array, Array_Create());
    for (const char* text : texts)
    {
        RValue element;
        // A null text becomes an empty string instead of being skipped, so each index still
        // matches the source list.
        RValue_SetString(&element, text != nullptr ? text : "");
        Array_PushValue(&array, &element);
        element.Release();
    }
    QuerySetOwned(object, key, &array);
}

// Sets `key` to the text, or to undefined for none.
void QuerySetStringOrUndefined(QFLObject* object, const char* key, const char* text)
{
    if (text != nullptr)
        object->SetMemberString(key, text, 0);
    else
        QuerySetUndefined(object, key);
}

// The loaded skeleton data of a skeleton sprite: its animation and skin names, its bones' and its
// slots' setup data, each slot with the attachments it can show.
void QueryAddSkeletonData(QFLObject* info, const CSkeletonSprite* skeleton)
{
    // The data pointer is used unchecked here; QueryAddSkeleton calls this function only when it
    // is not null.
    const SkelSkeletonData* data = skeleton->skeletonData;
    // Holds borrowed pointers to names owned by the skeleton data. The list is filled, turned into
    // a script array, and then cleared for the skins.
    std::vector<const char*> names;
    for (const SkelAnimation* animation : data->animations)
        names.push_back(animation->name);
    QuerySetStrings(info, "animation_names", names);
    names.clear();
    for (const SkelSkin* skin : data->skins)
        names.push_back(skin->name);
    QuerySetStrings(info, "skin_names", names);

    RValue bones;
    RValue_SetArray(&bones, Array_Create());
    for (const SkelBoneData* bone : data->bones)
    {
        RValue entry;
        QFLObject* b = QueryNewStruct(&entry);
        // A bone without a parent gets undefined here, so a script can tell a root bone from one
        // whose parent has a name.
        QuerySetStringOrUndefined(b, "parent", bone->parent != nullptr ? bone->parent->name : nullptr);
        b->SetMemberString("name", bone->name != nullptr ? bone->name : "", 0);
        b->SetMemberRealFromInt("index", bone->index, 0);
        b->SetMemberReal("length", bone->length, 0);
        b->SetMemberReal("x", bone->x, 0);
        b->SetMemberReal("y", bone->y, 0);
        b->SetMemberReal("rotation", bone->rotation, 0);
        b->SetMemberReal("scale_x", bone->scaleX, 0);
        b->SetMemberReal("scale_y", bone->scaleY, 0);
        b->SetMemberReal("shear_x", bone->shearX, 0);
        b->SetMemberReal("shear_y", bone->shearY, 0);
        b->SetMemberRealFromInt("transform_mode", bone->transformMode, 0);
        Array_PushValue(&bones, &entry);
        entry.Release();
    }
    QuerySetOwned(info, "bones", &bones);

    RValue slots;
    RValue_SetArray(&slots, Array_Create());
    for (const SkelSlotData* slot : data->slots)
    {
        RValue entry;
        QFLObject* o = QueryNewStruct(&entry);
        o->SetMemberString("name", slot->name != nullptr ? slot->name : "", 0);
        o->SetMemberRealFromInt("index", slot->index, 0);
        // A slot whose bone or bone name is missing shows the text "(none)", where a missing
        // parent or attachment gives undefined.
        o->SetMemberString("bone",
                           slot->boneData != nullptr && slot->boneData->name != nullptr ? slot->boneData->name
                                                                                        : "(none)",
                           0);
        QuerySetStringOrUndefined(o, "attachment", slot->attachmentName);
        o->SetMemberReal("red", slot->color.r, 0);
        o->SetMemberReal("green", slot->color.g, 0);
        o->SetMemberReal("blue", slot->color.b, 0);
        o->SetMemberReal("alpha", slot->color.a, 0);
        o->SetMemberRealFromInt("blend_mode", slot->blendMode, 0);
        // The four dark members exist only for slots that have a dark colour, so a script has to
        // check for them before reading.
        if (slot->hasDarkColor)
        {
            o->SetMemberReal("dark_red", slot->darkColor.r, 0);
            o->SetMemberReal("dark_green", slot->darkColor.g, 0);
            o->SetMemberReal("dark_blue", slot->darkColor.b, 0);
            o->SetMemberReal("dark_alpha", slot->darkColor.a, 0);
        }
        // This vector must outlive texts, which only points into its strings, so it is kept in a
        // named local until the array has been built.
        const std::vector<std::string> attachments = skeleton->GetSlotAttachmentNames(slot->name);
        std::vector<const char*> texts;
        for (const std::string& name : attachments)
            texts.push_back(name.c_str());
        QuerySetStrings(o, "attachments", texts);
        Array_PushValue(&slots, &entry);
        entry.Release();
    }
    QuerySetOwned(info, "slots", &slots);
}

// The atlas members are added even when no skeleton data is loaded; the animations, skins, bones
// and slots follow only when it is.
void QueryAddSkeleton(QFLObject* info, const CSkeletonSprite* skeleton)
{
    const int32_t pages = skeleton->GetAtlasPageCount();
    info->SetMemberRealFromInt("num_atlas", pages, 0);
    RValue textures;
    RValue_SetArray(&textures, Array_Create());
    for (int32_t i = 0; i < pages; ++i)
    {
        // A plain number holds no reference, so it needs no Release after the push, unlike the
        // structs and strings elsewhere.
        const RValue texture = RValue::MakeReal(skeleton->GetAtlasPageTexture(i));
        Array_PushValue(&textures, &texture);
    }
    QuerySetOwned(info, "atlas_textures", &textures);
    info->SetMemberBool("premultiplied", skeleton->IsPremultiplied(), 0);
    if (skeleton->skeletonData != nullptr) QueryAddSkeletonData(info, skeleton);
}

// The sequence part of a sprite's description. The sequence tracks of this build hold no message
// tracks, so "messages" stays undefined; the frame track's keyframes give "frame_info", each key
// showing the frame of its place on the track.
void QueryAddSequence(QFLObject* info, const Sequence* sequence)
{
    QuerySetUndefined(info, "messages");
    SequenceTrack* frameTrack = sequence->firstTrack;
    // Only the first track is looked at, and its type is tested before its keyframes are fetched.
    // A missing track, another type or a missing store all end with "frame_info" undefined.
    const SequenceKeyframeStore* store =
        frameTrack != nullptr && frameTrack->type == SEQUENCE_TRACK_SPRITE_FRAMES
            ? SequenceTrack::GetKeyframeStore(frameTrack)
            : nullptr;
    if (store == nullptr)
    {
        QuerySetUndefined(info, "frame_info");
        return;
    }
    RValue frames;
    RValue_SetArray(&frames, Array_Create());
    for (size_t i = 0; i < store->keyframes.size(); ++i)
    {
        const SequenceKeyframe* key = store->keyframes[i];
        if (key == nullptr) continue;
        RValue entry;
        QFLObject* e = QueryNewStruct(&entry);
        e->SetMemberReal("frame", key->frame, 0);
        e->SetMemberReal("duration", key->length, 0);
        // Null keys are skipped but the count goes on, so image_index remains the place on the
        // track: with the second of three keys null, the two entries show 0 and 2.
        e->SetMemberReal("image_index", static_cast<double>(i), 0);
        Array_PushValue(&frames, &entry);
        entry.Release();
    }
    QuerySetOwned(info, "frame_info", &frames);
}

// Builds the description in one struct, whose members vary with the sprite type: atlas and
// skeleton members for a valid skeleton, "frames" for a bitmap. A missing sprite leaves result
// untouched, with no error raised here.
GRAPHIC_BUILTIN(F_SpriteGetInfo)
{
    const CSprite* sprite = Sprite_Data(QuerySpriteArg(args));
    if (sprite == nullptr) return;
    QFLObject* info = QueryNewStruct(result);
    info->SetMemberRealFromInt("width", sprite->width, 0);
    info->SetMemberRealFromInt("height", sprite->height, 0);
    info->SetMemberRealFromInt("xoffset", sprite->xOrigin, 0);
    info->SetMemberRealFromInt("yoffset", sprite->yOrigin, 0);
    info->SetMemberBool("transparent", sprite->transparent, 0);
    info->SetMemberBool("smooth", sprite->smooth, 0);
    info->SetMemberBool("preload", sprite->preload, 0);
    info->SetMemberRealFromInt("type", sprite->type, 0);
    info->SetMemberReal("bbox_left", sprite->bboxLeft, 0);
    info->SetMemberReal("bbox_top", sprite->bboxTop, 0);
    info->SetMemberReal("bbox_right", sprite->bboxRight, 0);
    info->SetMemberReal("bbox_bottom", sprite->bboxBottom, 0);
    info->SetMemberString("name", sprite->name != nullptr ? sprite->name : "", 0);
    // A bitmap sprite with no first item reports 0 subimages whatever its frameCount says. Other
    // types report frameCount as it is.
    const bool noFirstItem = sprite->type == SPRITE_TYPE_BITMAP &&
                             (sprite->frameItems.empty() || sprite->frameItems.front() == nullptr);
    info->SetMemberRealFromInt("num_subimages", noFirstItem ? 0 : sprite->frameCount, 0);
    const Sequence* sequence = sprite->frameSequence;
    // The sequence's speed takes precedence when the sprite has one; the sprite's own speed is the
    // fallback.
    info->SetMemberReal("frame_speed", sequence != nullptr ? sequence->playbackSpeed : sprite->playbackSpeed,
                        0);
    // A sequence keeps no speed type of its own: the sprite's.
    info->SetMemberRealFromInt("frame_type", sprite->playbackSpeedType, 0);
    // The two flags come from a single value, so at most one of them is true, and both are false
    // for other kinds.
    info->SetMemberBool("use_mask", sprite->collisionKind == 1, 0);
    info->SetMemberBool("rotated_bounds", sprite->collisionKind == 2, 0);
    // Masks made at run time replace the stored count as soon as there is at least one.
    info->SetMemberRealFromInt(
        "num_masks",
        sprite->runtimeMasks.empty() ? sprite->maskCount : static_cast<int32_t>(sprite->runtimeMasks.size()),
        0);
    if (sprite->type == SPRITE_TYPE_SKELETON && sprite->skeleton != nullptr && sprite->skeleton->IsValid())
        QueryAddSkeleton(info, sprite->skeleton);
    if (sprite->type == SPRITE_TYPE_BITMAP) QueryAddFrames(info, sprite);
    if (sprite->m_pNineSlice != nullptr)
        info->SetMemberObject("nineslice", sprite->m_pNineSlice, 0);
    else
        QuerySetUndefined(info, "nineslice");
    // Both branches set "messages" and "frame_info", so the two members exist for every sprite
    // described, if only as undefined.
    if (sequence != nullptr)
        QueryAddSequence(info, sequence);
    else
    {
        QuerySetUndefined(info, "frame_info");
        QuerySetUndefined(info, "messages");
    }
}

// Adds one glyph to the table under its character as text, so a script can look up a glyph by the
// letter itself.
void QueryAddGlyph(QFLObject* glyphs, const CFont* font, const FontGlyph* glyph)
{
    // A UTF-8 character takes at most 4 bytes, so the zeroed buffer of 8 leaves the name
    // terminated. The encoder gets a separate cursor so that name still points at the start.
    char name[8] = {};
    char* cursor = name;
    UTF8_EncodeChar(&cursor, glyph->character);
    RValue entry;
    QFLObject* g = QueryNewStruct(&entry);
    g->SetMemberRealFromInt("char", glyph->character, 0);
    // For a font drawn from a sprite only "char" is given; position, size and kerning belong to
    // fonts with a texture of their own.
    if (font->sprite < 0)
    {
        const TPageEntry* item = font->textureItem;
        g->SetMemberReal("x", glyph->x + (item != nullptr ? item->sourceX : 0), 0);
        g->SetMemberReal("y", glyph->y + (item != nullptr ? item->sourceY : 0), 0);
        g->SetMemberRealFromInt("w", glyph->width, 0);
        g->SetMemberRealFromInt("h", glyph->height, 0);
        g->SetMemberRealFromInt("shift", glyph->shift, 0);
        g->SetMemberRealFromInt("offset", glyph->offset, 0);
        g->SetMemberRealFromInt("yoffset", glyph->yOffset, 0);
        if (glyph->kerningCount > 0)
        {
            // The pairs are laid out flat as character, amount, character, amount, so two pairs
            // give an array of four. Glyphs without kerning have no "kerning" member.
            std::vector<double> pairs;
            for (uint16_t k = 0; k < glyph->kerningCount; ++k)
            {
                pairs.push_back(glyph->Kerning()[k].character);
                pairs.push_back(glyph->Kerning()[k].amount);
            }
            RValue kerning;
            Array_CreateFromRealList(&kerning, static_cast<int32_t>(pairs.size()), pairs.data());
            QuerySetOwned(g, "kerning", &kerning);
        }
    }
    QuerySetOwned(glyphs, name, &entry);
}

GRAPHIC_BUILTIN(F_FontGetInfo)
{
    const CFont* font = QueryFontArg(args);
    if (font == nullptr) return;
    QFLObject* info = QueryNewStruct(result);
    info->SetMemberRealFromInt("ascenderOffset", font->ascenderOffset, 0);
    info->SetMemberRealFromInt("ascender", font->ascender, 0);
    info->SetMemberReal("size", font->size, 0);
    info->SetMemberRealFromInt("spriteIndex", font->sprite, 0);
    // The page of the font's item is preferred, and the font's own texture field is reported only
    // when there is no item.
    info->SetMemberRealFromInt(
        "texture", font->textureItem != nullptr ? font->textureItem->texturePage : font->texture, 0);
    info->SetMemberString("name", font->fontName != nullptr ? font->fontName : "", 0);
    info->SetMemberBool("bold", font->bold, 0);
    info->SetMemberBool("italic", font->italic, 0);
    info->SetMemberBool("freetype", font->IsFreeType(), 0);
    info->SetMemberRealFromInt("sdfSpread", font->sdfSpread, 0);
    info->SetMemberBool("sdfEnabled", font->sdfEnabled, 0);
    info->SetMemberBool("effectsEnabled", font->effects.enabled, 0);
    RValue effects;
    font->GetEffects(&effects);
    QuerySetOwned(info, "effectParams", &effects);
    RValue glyphs;
    QFLObject* table = QueryNewStruct(&glyphs);
    // Lists just the glyphs already in the font's table. Nothing is looked up or cached here, and
    // null entries, or a null table, are skipped.
    for (int32_t i = 0; i < font->glyphCount && font->glyphs != nullptr; ++i)
        if (font->glyphs[i] != nullptr) QueryAddGlyph(table, font, font->glyphs[i]);
    QuerySetOwned(info, "glyphs", &glyphs);
}

GRAPHIC_BUILTIN(F_FontEnableSdf)
{
    CFont* font = QueryFontArg(args);
    const bool enable = KQGetBool(args, 1);
    if (font == nullptr)
    {
        KQError("font_enable_sdf() - font not found");
        return;
    }
    // Only fonts that IsFreeType accepts may be switched. The null test above has to come first,
    // since this one calls into the font.
    if (!font->IsFreeType())
    {
        KQError("font_enable_sdf() - SDF rendering mode can only be dynamically enabled\\disabled for "
                "freetype fonts "
                "added using font_add()");
        return;
    }
    font->SetSDFEnabled(enable);
}

GRAPHIC_BUILTIN(F_FontGetSdfEnabled)
{
    const CFont* font = QueryFontArg(args);
    if (font == nullptr)
    {
        KQError("font_get_sdf_enabled() - font not found");
        return;
    }
    *result = RValue::MakeReal(font->GetSDFEnabled() ? 1 : 0);
}

// Both limits are inclusive: 2 and 32 are accepted, 1 and 33 are not.
constexpr int32_t kQuerySpreadMin = 2;
constexpr int32_t kQuerySpreadMax = 32;

GRAPHIC_BUILTIN(F_FontSdfSpread)
{
    CFont* font = QueryFontArg(args);
    const int32_t spread = KQGetInt32(args, 1);
    if (font == nullptr)
    {
        KQError("font_sdf_spread() - font not found");
        return;
    }
    if (!font->IsFreeType())
    {
        KQError("font_sdf_spread() - SDF spread value can only be changed for freetype fonts added using "
                "font_add()");
        return;
    }
    if (spread < kQuerySpreadMin || spread > kQuerySpreadMax)
    {
        // A spread out of range is only reported on the console, not raised as an error as in the
        // two cases above, and the font keeps its previous spread.
        g_ConsoleOutput.Output(
            "font_sdf_spread() - specified spread value %d out of range (must be between %d and %d)\n",
            spread, kQuerySpreadMin, kQuerySpreadMax);
        return;
    }
    font->SetSDFSpread(spread);
}

GRAPHIC_BUILTIN(F_FontGetSdfSpread)
{
    const CFont* font = QueryFontArg(args);
    if (font == nullptr)
    {
        KQError("font_get_sdf_spread() - font not found");
        return;
    }
    *result = RValue::MakeReal(font->GetSDFSpread());
}

GRAPHIC_BUILTIN(F_FontEnableEffects)
{
    CFont* font = Font_Data(KQGetInt32(args, 0));
    const bool enable = KQGetBool(args, 1);
    if (font == nullptr)
    {
        KQError("font_enable_effects() - font not found");
        return;
    }
    // The flag is set whether or not a settings struct follows, so effects can be switched on or
    // off while the stored parameters stay as they are.
    font->effects.enabled = enable;
    // The count is tested before args[2] is read, because the third argument is optional. Anything
    // but a non-null object that is not an instance is ignored without an error.
    if (argc > 2 && args[2].Kind() == VALUE_OBJECT && args[2].pObj != nullptr &&
        args[2].pObj->m_objectKind != OBJECT_KIND_INSTANCE)
        font->SetEffects(args[2].pObj);
}

// A new built-in in this file needs an entry here to be found by its name. The order of the
// entries does not affect registration, which follows the order fixed in InitGraphicFunctions.
const GraphicBuiltin kQueryBuiltins[] = {
    {"sprite_get_uvs", F_SpriteGetUvs},
    {"font_get_uvs", F_FontGetUvs},
    {"font_get_info", F_FontGetInfo},
    {"font_cache_glyph", F_FontCacheGlyph},
    {"sprite_get_texture", F_SpriteGetTexture},
    {"sprite_get_info", F_SpriteGetInfo},
    {"font_get_texture", F_FontGetTexture},
    {"font_enable_sdf", F_FontEnableSdf},
    {"font_get_sdf_enabled", F_FontGetSdfEnabled},
    {"font_sdf_spread", F_FontSdfSpread},
    {"font_get_sdf_spread", F_FontGetSdfSpread},
    {"font_enable_effects", F_FontEnableEffects},
    {"texture_get_width", F_TextureGetWidth},
    {"texture_get_height", F_TextureGetHeight},
    {"texture_preload", F_TexturePreload},
    {"texture_set_priority", F_TextureSetPriority},
    {"texture_global_scale", F_TextureGlobalScale},
    {"texture_get_uvs", F_TextureGetUvs},
};
} // namespace

GraphicBuiltinList GraphicQuery_Builtins()
{
    // The count is deduced from the array type, so it follows the table when entries are added.
    // The list only points at the table, which is static and so stays valid after the return.
    return GraphicList(kQueryBuiltins);
}
