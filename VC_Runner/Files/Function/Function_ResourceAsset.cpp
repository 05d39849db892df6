// The asset lookup built-ins of the resource family (asset_get_index, asset_get_type,
// asset_get_ids) and those that rest on the texture machinery: sprite prefetch and flush, sprite
// playback speed, nine-slice access, texture readiness, texture-group queries and loading, and the
// texture debug level. Missing sprites, groups and pages are told on the console; only wrong
// argument counts and the argument getters raise.
#include <cstdint>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Debug/Debug_Overlay.h"
#include "Function/Function_Graphic.h"
#include "Function/Function_Resource.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TextureGroupLoad.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_NineSlice.h"

namespace
{
// The bit that marks a reference as an asset reference. It is combined with an AssetType by OR, so
// a script reference has the type 0x1000000 | 5 = 0x1000005.
constexpr int32_t kAssetRefGroup = 0x1000000;
// The group bit with eAsset_Sprite (1), the type expected where a built-in takes a sprite.
constexpr int32_t kAssetSpriteRefType = 0x1000001;
// The debug overlay's texture-group view.
constexpr uint32_t kAssetOverlayTextureGroups = 0x80u;

// Gives the built-ins below the one signature that the registration expects. The parameters are
// marked maybe_unused because many of the functions need just a few of them.
#define ASSET_BUILTIN(name)                                                                                  \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] QFLObject* self,                             \
              [[maybe_unused]] QFLObject* other, [[maybe_unused]] int32_t argc,                              \
              [[maybe_unused]] RValue* args)

// The result slot may hold an earlier value, often the -1 set at the start of a built-in, so it is
// cleared before the new number goes in.
void AssetSetReal(RValue* result, double value)
{
    result->Clear();
    *result = RValue::MakeReal(value);
}

// Drops the top byte of the kind, so that a value with extra bits there still compares equal to
// the plain VALUE_ constants.
uint32_t AssetKindOf(const RValue& value)
{
    return value.kind & 0x00FFFFFFu;
}

// Turns argument i into a sprite index. Callers still pass the index to Sprite_Data and test for
// null, and that test is where a missing sprite is handled.
int32_t AssetSpriteArg(const RValue* args, int32_t i)
{
    return KQGetRef(args, i, kAssetSpriteRefType, g_NumberOfSprites,
                    reinterpret_cast<void* const*>(g_Sprites), false, false);
}

// Both kinds are turned away by the prefetch and flush walk, so they are tested together.
bool AssetSpriteIsVector(const CSprite* sprite)
{
    return sprite->type == SPRITE_TYPE_VECTOR || sprite->type == SPRITE_TYPE_SVG;
}

// A new empty array in the result.
void AssetNewArray(RValue* result)
{
    // Clearing first drops what the slot held; the pushes that follow need the array to be there
    // already.
    result->Clear();
    RValue_SetArray(result, Array_Create());
}

// The target must already hold an array, as it does after AssetNewArray.
void AssetPushReal(RValue* array, double value)
{
    const RValue v = RValue::MakeReal(value);
    Array_PushValue(array, &v);
}

// ---- asset lookup --------------------------------------------------------------------------------

ASSET_BUILTIN(F_AssetGetIndex)
{
    // The name is read before the result is touched, since it comes from the arguments.
    const char* name = KQGetString(args, 0);
    int32_t type = -1;
    const int32_t index = Asset_FindByName(name, &type);
    // A hit becomes a typed reference: sprite 7 gives type 0x1000001 with index 7. A miss gives
    // the plain number -1, not a reference, so scripts can compare it with -1.
    result->Clear();
    *result = index >= 0 ? RValue::MakeRef(kAssetRefGroup | type, index) : RValue::MakeReal(-1);
}

// Accepts either a reference, whose type is read straight from its bits, or a name, which is
// searched in the directory. Whatever yields no type keeps the -1 set at the start.
ASSET_BUILTIN(F_AssetGetType)
{
    AssetSetReal(result, -1);
    if (argc >= 1 && AssetKindOf(args[0]) == VALUE_REF)
    {
        // The reference type sits in the upper 32 bits and the index in the lower. Going through
        // an unsigned 64-bit value keeps the shift from copying a sign bit downwards.
        const auto group = static_cast<uint32_t>(static_cast<uint64_t>(args[0].v64) >> 32);
        // For 0x1000001 the group bit is set and the low byte gives 1, a sprite. A reference from
        // a group without that bit leaves the result at -1.
        if ((group & static_cast<uint32_t>(kAssetRefGroup)) != 0) AssetSetReal(result, group & 0xFFu);
        // A reference is finished here in either case, so it does not reach the string getter
        // below.
        return;
    }
    int32_t type = -1;
    if (Asset_FindByName(KQGetString(args, 0), &type) >= 0) AssetSetReal(result, type);
}

ASSET_BUILTIN(F_AssetGetIds)
{
    const int32_t type = KQGetInt32(args, 0);
    std::vector<int32_t> ids;
    // The type is not checked beforehand: a number that is no type adds no ids, so the script gets
    // an empty array and the loop below never combines a stray number with the group bit.
    Asset_ListIds(type, &ids);
    AssetNewArray(result);
    for (const int32_t id : ids)
    {
        // Each element carries the kind as well as the index. Script ids stay in their 100000 +
        // index form.
        const RValue ref = RValue::MakeRef(kAssetRefGroup | type, id);
        Array_PushValue(result, &ref);
    }
}

// ---- sprite prefetch and flush -------------------------------------------------------------------

enum class SpriteTextureWalk
{
    Missing,  // no sprite: reported and skipped
    Vector,   // not supported: reported, the walk stops
    Skeleton, // its atlas pages handled, the walk stops
    Bitmap,   // its frames handled
};

// Uploads one page's texture. The group's status can be refreshed at once through updateGroup, or
// the group handed back through lastGroup so that a loop over many frames refreshes it a single
// time at the end.
void AssetPrefetchPage(int32_t id, bool updateGroup, int32_t* lastGroup)
{
    CTexturePage* page = GR_Texture_GetPage(id, 1, 1, 0, 0);
    // A page that is missing or marked as a substitute is left alone, and its group is neither
    // refreshed nor reported.
    if (page == nullptr || page->substitute) return;
    if (page->texture != nullptr) PrefetchTexture(page->texture);
    if (updateGroup) GR_TextureGroup_UpdateStatus(page->group);
    // A page without a texture leaves the earlier value in place. With frames in group 2, group 2
    // and on a page without a texture, the caller ends up with 2.
    if (lastGroup != nullptr && page->texture != nullptr) *lastGroup = page->group;
}

// Releases the texture of one page. An unknown id, a substitute page and a page without a texture
// are passed over in silence, so callers need not check ids first.
void AssetFlushPage(int32_t id)
{
    CTexturePage* page = GR_Texture_Find(id);
    if (page != nullptr && !page->substitute && page->texture != nullptr) ReleaseTextureGL(page->texture);
}

// The texture page of frame i of a bitmap sprite: its item's page, or the page id itself.
int32_t AssetFramePage(const CSprite* sprite, int32_t i)
{
    // Frame items take precedence: once a sprite has any, framePages is not consulted, even for a
    // frame whose item is null.
    if (!sprite->frameItems.empty())
    {
        const TPageEntry* item =
            static_cast<size_t>(i) < sprite->frameItems.size() ? sprite->frameItems[i] : nullptr;
        // -1 stands for a frame with no page. Callers hand it to the page lookup like any other id
        // and skip the frame when that gives null.
        return item != nullptr ? item->texturePage : -1;
    }
    return static_cast<size_t>(i) < sprite->framePages.size() ? sprite->framePages[i] : -1;
}

// Uploads (or releases, with `flush`) the textures of one sprite, the messages prefixed by the
// built-in's name.
SpriteTextureWalk AssetSpriteTextures(int32_t index, const char* prefix, bool flush)
{
    // The tests below run from the cases with nothing to do towards the frame loop; the value
    // returned tells the two callers whether to report success and whether to go on.
    const CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr)
    {
        g_ConsoleOutput.Output("%s: Sprite id %d not found\n", prefix, index);
        return SpriteTextureWalk::Missing;
    }
    if (AssetSpriteIsVector(sprite))
    {
        g_ConsoleOutput.Output("%s: not supported for vector sprites (sprite id %d)\n", prefix, index);
        return SpriteTextureWalk::Vector;
    }
    if (sprite->type == SPRITE_TYPE_SKELETON)
    {
        // The return value is Skeleton here too, so a sprite without its skeleton data stops an
        // array walk just as a complete one does.
        if (sprite->skeleton == nullptr)
        {
            g_ConsoleOutput.Output("%s: spine sprite does not have skeleton (sprite id %d)\n", prefix, index);
            return SpriteTextureWalk::Skeleton;
        }
        // The textures of a skeleton sprite are its atlas pages, so these are walked instead of
        // the frames.
        const int32_t pages = sprite->skeleton->GetAtlasPageCount();
        for (int32_t n = 0; n < pages; ++n)
        {
            const int32_t id = sprite->skeleton->GetAtlasPageTexture(n);
            if (id == -1)
            {
                g_ConsoleOutput.Output("%s: spine sprite atlas texture not valid (sprite id %d)\n", prefix,
                                       index);
                // One bad atlas page does not end the loop: with three pages and an invalid middle
                // one, pages 0 and 2 are still handled.
                continue;
            }
            if (flush)
                AssetFlushPage(id);
            else
                AssetPrefetchPage(id, true, nullptr);
        }
        return SpriteTextureWalk::Skeleton;
    }
    // Stays -1 when no frame has a page with a texture.
    int32_t lastGroup = -1;
    for (int32_t i = 0; i < sprite->frameCount; ++i)
    {
        const int32_t id = AssetFramePage(sprite, i);
        if (flush)
            AssetFlushPage(id);
        else
            AssetPrefetchPage(id, false, &lastGroup);
    }
    // One refresh after all frames, for the group that the last usable frame reported, rather than
    // one for each frame.
    if (!flush) GR_TextureGroup_UpdateStatus(lastGroup);
    return SpriteTextureWalk::Bitmap;
}

// Shared body of sprite_prefetch and sprite_flush, which differ in the flag and in the name put
// before messages.
void AssetSpriteSingle(RValue* result, const RValue* args, const char* prefix, bool flush)
{
    AssetSetReal(result, -1);
    const int32_t index = AssetSpriteArg(args, 0);
    // Drawing that is still batched may use these textures, so it is submitted before they are
    // released. Prefetching releases nothing and skips this.
    if (flush) GR_Batch_Flush();
    const SpriteTextureWalk walk = AssetSpriteTextures(index, prefix, flush);
    // A missing sprite counts as done and gives 0, as a bitmap sprite does. Vector and skeleton
    // sprites keep the -1, so -1 does not mean that no texture was touched.
    if (walk == SpriteTextureWalk::Missing || walk == SpriteTextureWalk::Bitmap) AssetSetReal(result, 0);
}

// Runs the single-sprite walk over an array. Sprites are handled in array order, and work done
// before an early stop is not undone.
void AssetSpriteMulti(RValue* result, const RValue* args, int32_t argc, const char* prefix, bool flush)
{
    AssetSetReal(result, -1);
    // The order of the tests matters: args[0] may be read only once argc shows that it exists, and
    // pArray only once the kind is an array.
    if (argc < 1 || AssetKindOf(args[0]) != VALUE_ARRAY || args[0].pArray == nullptr)
    {
        g_ConsoleOutput.Output("%s: parameter should be array of sprite indices\n", prefix);
        return;
    }
    const QFLArray* array = args[0].pArray;
    // An empty array is a success with nothing to do. It is tested before the item pointer, so an
    // empty array without storage does not draw the error message.
    if (array->length <= 0)
    {
        AssetSetReal(result, 0);
        return;
    }
    if (array->items == nullptr)
    {
        g_ConsoleOutput.Output("%s: array parameter invalid\n", prefix);
        return;
    }
    if (flush) GR_Batch_Flush();
    for (int32_t i = 0; i < array->length; ++i)
    {
        // The array's storage is read as if it were an argument list, so element i is converted
        // under the same rules as a sprite passed directly.
        const int32_t index = AssetSpriteArg(array->items, i);
        const SpriteTextureWalk walk = AssetSpriteTextures(index, prefix, flush);
        // The result is still -1 at this point. For a bitmap, a skeleton and another bitmap, the
        // first two are handled, the third is not reached and the script gets -1; a missing sprite
        // in the middle would merely be skipped.
        if (walk == SpriteTextureWalk::Vector || walk == SpriteTextureWalk::Skeleton) return;
    }
    AssetSetReal(result, 0);
}

ASSET_BUILTIN(F_SpritePrefetch)
{
    AssetSpriteSingle(result, args, "sprite_prefetch", false);
}

ASSET_BUILTIN(F_SpritePrefetchMulti)
{
    AssetSpriteMulti(result, args, argc, "sprite_prefetch_multi", false);
}

ASSET_BUILTIN(F_SpriteFlush)
{
    AssetSpriteSingle(result, args, "sprite_flush", true);
}

ASSET_BUILTIN(F_SpriteFlushMulti)
{
    AssetSpriteMulti(result, args, argc, "sprite_flush_multi", true);
}

// ---- sprite speed and nine-slice -----------------------------------------------------------------

ASSET_BUILTIN(F_SpriteSetSpeed)
{
    // All three arguments are converted before the sprite is looked up, so a wrong argument is
    // raised even when the sprite does not exist.
    const int32_t index = AssetSpriteArg(args, 0);
    const float speed = KQGetFloat(args, 1);
    const int32_t type = KQGetInt32(args, 2);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr)
    {
        g_ConsoleOutput.Output("Sprite id %d not found\n", index);
        return;
    }
    sprite->playbackSpeed = speed;
    sprite->playbackSpeedType = type;
    // The getters prefer the sequence's values over the sprite's, so both copies must change
    // together or the new speed would not be seen.
    if (sprite->frameSequence != nullptr)
    {
        sprite->frameSequence->playbackSpeed = speed;
        sprite->frameSequence->playbackSpeedType = type;
    }
}

// Holds the lookup and the missing-sprite answer for the two speed getters; field is a callable
// that picks the number out of a sprite known to be non-null.
template <typename Field> void AssetSpeedQuery(RValue* result, const RValue* args, Field field)
{
    const int32_t index = AssetSpriteArg(args, 0);
    const CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr)
    {
        AssetSetReal(result, -1);
        g_ConsoleOutput.Output("Sprite id %d not found\n", index);
        return;
    }
    AssetSetReal(result, field(sprite));
}

ASSET_BUILTIN(F_SpriteGetSpeed)
{
    AssetSpeedQuery(result, args,
                    [](const CSprite* s)
                    {
                        // The sequence, where there is one, is the authority; the sprite's own
                        // field is the fallback.
                        return static_cast<double>(
                            s->frameSequence != nullptr ? s->frameSequence->playbackSpeed : s->playbackSpeed);
                    });
}

ASSET_BUILTIN(F_SpriteGetSpeedType)
{
    AssetSpeedQuery(result, args,
                    [](const CSprite* s)
                    {
                        return static_cast<double>(s->frameSequence != nullptr
                                                       ? s->frameSequence->playbackSpeedType
                                                       : s->playbackSpeedType);
                    });
}

// Puts an object into the result by hand. The slot is cleared before the pointer and kind are
// written, so the old contents are not mistaken for an object.
void AssetObjectResult(RValue* result, QFLObject* object)
{
    result->Clear();
    result->pObj = object;
    result->kind = VALUE_OBJECT;
}

ASSET_BUILTIN(F_SpriteGetNineslice)
{
    if (argc != 1)
    {
        KQError("Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
        return;
    }
    const int32_t index = AssetSpriteArg(args, 0);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr)
    {
        AssetSetReal(result, -1);
        g_ConsoleOutput.Output("Sprite id %d not found\n", index);
        return;
    }
    // Reading creates the data on first use, so a sprite that had none has a nine-slice attached
    // after this call. The script receives the sprite's own object, not a copy, and changes made
    // through it reach the sprite.
    if (sprite->m_pNineSlice == nullptr) sprite->SetNineSlice(new CNineSliceData());
    AssetObjectResult(result, sprite->m_pNineSlice);
}

ASSET_BUILTIN(F_SpriteSetNineslice)
{
    // The count is checked before args[1] is touched.
    if (argc != 2)
    {
        KQError("Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
        AssetSetReal(result, -1);
        return;
    }
    const int32_t index = AssetSpriteArg(args, 0);
    // Set once for the paths below: -1 is the answer on success as well, so scripts cannot tell
    // the outcome from it.
    AssetSetReal(result, -1);
    CSprite* sprite = Sprite_Data(index);
    const bool isObject = AssetKindOf(args[1]) == VALUE_OBJECT;
    // The cast below is valid only for a nine-slice object, so the null test and the object kind
    // test must both come before it.
    if (isObject && args[1].pObj != nullptr && args[1].pObj->m_objectKind == OBJECT_KIND_NINESLICE)
    {
        if (sprite != nullptr) sprite->SetNineSlice(static_cast<CNineSliceData*>(args[1].pObj));
        return;
    }
    // Objects are kept away from the integer getter. The number -1 removes the sprite's
    // nine-slice; other numbers, and objects of another kind, fall through to the message.
    if (!isObject && KQGetInt32(args, 1) == -1)
    {
        if (sprite != nullptr) sprite->SetNineSlice(nullptr);
        return;
    }
    g_ConsoleOutput.Output(
        "Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n");
}

ASSET_BUILTIN(F_SpriteNinesliceCreate)
{
    // The new object belongs to no sprite until a script passes it to sprite_set_nineslice.
    AssetObjectResult(result, new CNineSliceData());
}

// ---- textures and texture groups -----------------------------------------------------------------

bool AssetPageReady(int32_t id)
{
    // Ready means a real page, not a substitute, whose texture exists and carries the uploaded
    // flag; failing any one of these makes the page not ready.
    const CTexturePage* page = GR_Texture_Find(id);
    return page != nullptr && !page->substitute && page->texture != nullptr &&
           (page->texture->flags & TEXTURE_FLAG_UPLOADED) != 0;
}

// The group a string argument names, with the built-in's message when there is none.
TextureGroup* AssetGroupArg(const RValue* args, const char* message, int32_t* index)
{
    // The message serves as a format string and is given the name as its one argument, so it must
    // contain exactly one %s.
    const char* name = KQGetString(args, 0);
    TextureGroup* group = GR_TextureGroup_Find(name, index);
    if (group == nullptr) g_ConsoleOutput.Output(message, name);
    return group;
}

// A string asks about a whole group, any other value about one page id.
ASSET_BUILTIN(F_TextureIsReady)
{
    AssetSetReal(result, 0);
    if (argc >= 1 && AssetKindOf(args[0]) == VALUE_STRING)
    {
        int32_t index = -1;
        const TextureGroup* group =
            AssetGroupArg(args, "texture_is_ready(): Texture group %s not found\n", &index);
        if (group == nullptr) return;
        // Starts out true, so a group without pages counts as ready. One page that is not uploaded
        // is enough to make the answer 0.
        bool ready = true;
        for (const int32_t id : group->pages)
            if (!AssetPageReady(id)) ready = false;
        AssetSetReal(result, ready ? 1 : 0);
        return;
    }
    AssetSetReal(result, AssetPageReady(KQGetInt32(args, 0)) ? 1 : 0);
}

ASSET_BUILTIN(F_TexturePrefetch)
{
    // No path below replaces this, so -1 comes back after a successful prefetch too.
    AssetSetReal(result, -1);
    if (argc >= 1 && AssetKindOf(args[0]) == VALUE_STRING)
    {
        int32_t index = -1;
        const TextureGroup* group =
            AssetGroupArg(args, "texture_prefetch(): Texture group %s not found\n", &index);
        if (group == nullptr) return;
        for (const int32_t id : group->pages)
        {
            CTexturePage* page = GR_Texture_GetPage(id, 1, 1, 0, 0);
            if (page != nullptr && !page->substitute && page->texture != nullptr)
                PrefetchTexture(page->texture);
        }
        // The group's status is refreshed once, after all its pages, with the index that the name
        // lookup filled in.
        GR_TextureGroup_UpdateStatus(index);
        return;
    }
    // A single page has no loop around it, so its group is refreshed inside the call.
    AssetPrefetchPage(KQGetInt32(args, 0), true, nullptr);
}

ASSET_BUILTIN(F_TextureFlush)
{
    AssetSetReal(result, -1);
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (argc >= 1 && AssetKindOf(args[0]) == VALUE_STRING)
    {
        int32_t index = -1;
        const TextureGroup* group =
            AssetGroupArg(args, "texture_flush(): Texture group %s not found\n", &index);
        if (group == nullptr) return;
        // Load requests are cancelled before the pages are released; one still waiting could
        // otherwise bring a texture back after the flush.
        if (manager != nullptr) manager->CancelGroupRequests(index, true);
        for (const int32_t id : group->pages)
            AssetFlushPage(id);
        return;
    }
    const int32_t id = KQGetInt32(args, 0);
    // The same order for a single page: cancel first, then release.
    if (manager != nullptr) manager->CancelPageRequests(id, true);
    AssetFlushPage(id);
}

// The four group lists: an array of the group's values, empty for a name that is no group.
template <typename Fill>
void AssetGroupList(RValue* result, const RValue* args, int32_t argc, const char* message, Fill fill)
{
    // Shared by the four list built-ins. A wrong count raises the text passed in and gives -1
    // instead of an array.
    if (argc != 1)
    {
        KQErrorText(message);
        AssetSetReal(result, -1);
        return;
    }
    int32_t index = -1;
    // Looks the group up directly instead of through AssetGroupArg, so an unknown name prints
    // nothing.
    const TextureGroup* group = GR_TextureGroup_Find(KQGetString(args, 0), &index);
    // Made before the group is tested, which is why an unknown name gives an empty array. The fill
    // callback can then push without creating anything.
    AssetNewArray(result);
    if (group != nullptr) fill(result, *group);
}

// The lists are held as raw bytes, so each value is read through TextureGroup_ListValue by its
// position; count is the number of values, and the bytes must not be indexed directly.
void AssetPushListed(RValue* array, const uint8_t* list, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        AssetPushReal(array, TextureGroup_ListValue(list, i));
}

ASSET_BUILTIN(F_TexturegroupGetTextures)
{
    AssetGroupList(result, args, argc, "texturegroup_get_textures() - needs the name of the texture group",
                   [](RValue* array, const TextureGroup& group)
                   {
                       // Pages are a container of ids and can be walked directly, unlike the three
                       // byte lists below.
                       for (const int32_t id : group.pages)
                           AssetPushReal(array, id);
                   });
}

ASSET_BUILTIN(F_TexturegroupGetSprites)
{
    AssetGroupList(result, args, argc, "texturegroup_get_sprites() - needs the name of the texture group",
                   [](RValue* array, const TextureGroup& group)
                   { AssetPushListed(array, group.sprites, group.spriteCount); });
}

ASSET_BUILTIN(F_TexturegroupGetFonts)
{
    AssetGroupList(result, args, argc, "texturegroup_get_fonts() - needs the name of the texture group",
                   [](RValue* array, const TextureGroup& group)
                   { AssetPushListed(array, group.fonts, group.fontCount); });
}

ASSET_BUILTIN(F_TexturegroupGetTilesets)
{
    AssetGroupList(result, args, argc, "texturegroup_get_tilesets() - needs the name of the texture group",
                   [](RValue* array, const TextureGroup& group)
                   { AssetPushListed(array, group.tilesets, group.tilesetCount); });
}

ASSET_BUILTIN(F_TexturegroupGetNames)
{
    const int32_t count = TextureGroup_Count();
    // Without groups the result is left as it came in; no empty array is made.
    if (count <= 0) return;
    AssetNewArray(result);
    // From the last group down, so that element i is group i's name.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        // A null group still fills its element, so array positions keep matching group indices.
        const TextureGroup* group = TextureGroup_Get(i);
        RValue name;
        RValue_SetString(&name, group != nullptr ? group->name : nullptr);
        Array_SetElement(result, &name, nullptr, i);
    }
}

// The group a string first argument names; null (no message) for another kind of value.
TextureGroup* AssetLoadGroupArg(const RValue* args, int32_t argc, const char* message, int32_t* index)
{
    // argc is tested first because texturegroup_load is registered without a fixed count and may
    // be called with no argument.
    if (argc < 1 || AssetKindOf(args[0]) != VALUE_STRING) return nullptr;
    return AssetGroupArg(args, message, index);
}

ASSET_BUILTIN(F_TexturegroupLoad)
{
    AssetSetReal(result, -1);
    int32_t index = -1;
    if (AssetLoadGroupArg(args, argc, "texturegroup_load(): Texture group \"%s\" not found\n", &index) ==
        nullptr)
        return;
    // Loading uploads too unless told otherwise: a call with just the name prefetches, a second
    // argument of false does not. argc is at least 1 here, since the group lookup above has
    // succeeded.
    const bool prefetch = argc == 1 ? true : KQGetBool(args, 1);
    TextureLoadManager* manager = TextureLoadManager_Get();
    // 0 means that the manager accepted the load. Without a manager, or when it declines, the -1
    // stays.
    if (manager != nullptr && manager->LoadGroup(index, prefetch, manager->asynchronous))
        AssetSetReal(result, 0);
}

ASSET_BUILTIN(F_TexturegroupUnload)
{
    AssetSetReal(result, -1);
    int32_t index = -1;
    if (AssetLoadGroupArg(args, argc, "texturegroup_unload(): Texture group \"%s\" not found\n", &index) ==
        nullptr)
        return;
    TextureLoadManager* manager = TextureLoadManager_Get();
    // As with loading, 0 is given just when the manager reports success.
    if (manager != nullptr && manager->UnloadGroup(index)) AssetSetReal(result, 0);
}

ASSET_BUILTIN(F_TexturegroupGetStatus)
{
    AssetSetReal(result, -1);
    int32_t index = -1;
    if (AssetLoadGroupArg(args, argc, "texturegroup_get_status(): Texture group \"%s\" not found\n",
                          &index) == nullptr)
        return;
    const int32_t status = GR_TextureGroup_GetStatus(index);
    // A status that cannot be determined is told on the console and returned as -1, so the
    // internal constant does not reach scripts.
    if (status == TEXTURE_GROUP_STATUS_BAD)
    {
        g_ConsoleOutput.Output(
            "texturegroup_get_status(): Unable to determine status of texture group \"%s\"\n",
            KQGetString(args, 0));
        return;
    }
    AssetSetReal(result, status);
}

// The three settings are optional from the right, and each is changed only when its argument is
// passed: a call with one argument leaves the debug mode and the default sprite as they were. The
// result is -1 in every case.
ASSET_BUILTIN(F_TexturegroupSetMode)
{
    AssetSetReal(result, -1);
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (argc >= 1)
    {
        // The script states the opposite of what is stored: true asks for explicit loading and so
        // turns implicitLoading off. The argument is read even without a manager, so a wrong type
        // is still raised.
        const bool explicitMode = KQGetBool(args, 0);
        if (manager != nullptr) manager->implicitLoading = !explicitMode;
    }
    if (argc >= 2)
    {
        const bool debug = KQGetBool(args, 1);
        if (manager != nullptr) manager->debugMode = debug;
        // The overlay flags are global and change even without a manager. Switching on also makes
        // the overlay visible; switching off clears the texture-group view alone, so other views
        // stay up.
        if (debug)
            g_DebugFlags |= kAssetOverlayTextureGroups | DEBUG_OVERLAY_SHOWN;
        else
            g_DebugFlags &= ~kAssetOverlayTextureGroups;
    }
    if (argc >= 3)
    {
        int32_t sprite = KQGetInt32(args, 2);
        // A sprite that does not exist is replaced by -1, which stands for the default, so a bad
        // index is not stored. Passing -1 on purpose takes the same path if no such sprite exists,
        // message included.
        if (!Sprite_Exists(sprite))
        {
            g_ConsoleOutput.Output(
                "texturegroup_mode: Specified sprite %d does not exist, switching back to default\n", sprite);
            sprite = -1;
        }
        if (manager != nullptr) manager->defaultSprite = sprite;
    }
}

ASSET_BUILTIN(F_TextureDebugMessages)
{
    // The full level is kept because the log tells 1 from 2: at 1 pages in a group are logged,
    // from 2 on those without a group as well. The load manager is told just on or off.
    g_TextureDebugMessages = KQGetInt32(args, 0);
    TextureLoadManager_SetDebugMessages(g_TextureDebugMessages != 0);
    AssetSetReal(result, -1);
}

#undef ASSET_BUILTIN

// Names must match the rows of the registration table letter for letter. A misspelt one still
// compiles, but its row is then registered with the function for built-ins that are not in this
// build. The order here is free, and argument counts belong in that table.
const ResourceBuiltin kResourceAssetBuiltins[] = {
    {"sprite_prefetch", F_SpritePrefetch},
    {"sprite_prefetch_multi", F_SpritePrefetchMulti},
    {"sprite_flush", F_SpriteFlush},
    {"sprite_flush_multi", F_SpriteFlushMulti},
    {"sprite_set_speed", F_SpriteSetSpeed},
    {"sprite_get_speed_type", F_SpriteGetSpeedType},
    {"sprite_get_speed", F_SpriteGetSpeed},
    {"sprite_get_nineslice", F_SpriteGetNineslice},
    {"sprite_set_nineslice", F_SpriteSetNineslice},
    {"sprite_nineslice_create", F_SpriteNinesliceCreate},
    {"texture_is_ready", F_TextureIsReady},
    {"texture_prefetch", F_TexturePrefetch},
    {"texture_flush", F_TextureFlush},
    {"texturegroup_get_textures", F_TexturegroupGetTextures},
    {"texturegroup_get_sprites", F_TexturegroupGetSprites},
    {"texturegroup_get_fonts", F_TexturegroupGetFonts},
    {"texturegroup_get_tilesets", F_TexturegroupGetTilesets},
    {"texturegroup_get_names", F_TexturegroupGetNames},
    {"texturegroup_load", F_TexturegroupLoad},
    {"texturegroup_unload", F_TexturegroupUnload},
    {"texturegroup_get_status", F_TexturegroupGetStatus},
    {"texturegroup_set_mode", F_TexturegroupSetMode},
    {"texture_debug_messages", F_TextureDebugMessages},
    {"asset_get_index", F_AssetGetIndex},
    {"asset_get_type", F_AssetGetType},
    {"asset_get_ids", F_AssetGetIds},
};
} // namespace

// Hands out a view of the table above, which has static storage, so the names and functions stay
// valid after the call.
ResourceBuiltinList ResourceAsset_Builtins()
{
    return ResourceList(kResourceAssetBuiltins);
}
