// The sprite and font asset built-ins of the resource family: queries, bounding boxes and masks,
// run-time sprites from files and surfaces, copies, merges and saves, and run-time fonts. Asset
// arguments are read at one of three strictness levels: lenient (a value of the wrong kind is
// simply no asset), unchecked range (the kind is checked, the index is passed on) and strict (kind
// and index both checked).
#include <cstdint>
#include <memory>

#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Font/Font_Main.h"
#include "Function/Function_Resource.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_WritePng.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/TBitmap.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// Type tags that mark a script reference as a sprite, a font or a surface. The sprite and font
// tags are also stamped on results, while the surface tag is used for reading arguments.
constexpr int32_t kAssetSpriteRef = 0x1000001;
constexpr int32_t kAssetFontRef = 0x1000006;
constexpr int32_t kAssetSurfaceRef = 0x8000004;
// The largest strip sprite_save_strip writes: its width must fit a PNG row count and its pixels
// 1 GiB.
constexpr int64_t kStripMaxBytes = int64_t{1} << 30;

// Spells out the signature that the tables of built-ins require. The parameters are marked
// maybe_unused because many built-ins leave some of them alone; several setters, for instance,
// never touch result. The macro is undefined again after the last built-in.
#define RESOURCE_BUILTIN(name)                                                                               \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] QFLObject* self,                             \
              [[maybe_unused]] QFLObject* other, [[maybe_unused]] int32_t argc,                              \
              [[maybe_unused]] RValue* args)

// Views the sprite table as plain pointers, the form in which KQGetRef takes a table. The font
// readers pass null in its place.
void* const* AssetSpriteTable()
{
    return reinterpret_cast<void* const*>(g_Sprites);
}

// Reads a sprite for sprite_exists, which must answer for a bad value and not raise an error.
int32_t SpriteLenient(const RValue* args, int32_t i)
{
    return static_cast<int32_t>(KQGetRefRaw(args, i, kAssetSpriteRef, true));
}

// Passing true as the sixth argument lets an out-of-range index through. Callers hand the index to
// a lookup and deal with a missing sprite themselves.
int32_t SpriteUnchecked(const RValue* args, int32_t i)
{
    return KQGetRef(args, i, kAssetSpriteRef, g_NumberOfSprites, AssetSpriteTable(), true, false);
}

// The usual reader for built-ins that change a sprite. Even after this check the callers test
// Sprite_Data for null.
int32_t SpriteStrict(const RValue* args, int32_t i)
{
    return KQGetRef(args, i, kAssetSpriteRef, g_NumberOfSprites, AssetSpriteTable(), false, false);
}

// The font counterpart of SpriteLenient, used by font_exists.
int32_t FontLenient(const RValue* args, int32_t i)
{
    return static_cast<int32_t>(KQGetRefRaw(args, i, kAssetFontRef, true));
}

// Checks that the value is a font reference but not that its index is in range; font_get_name uses
// it.
int32_t FontUnchecked(const RValue* args, int32_t i)
{
    return KQGetRef(args, i, kAssetFontRef, g_NumberOfFonts, nullptr, true, false);
}

// Checks kind and range against the number of fonts. Callers still have to ask whether the font
// exists.
int32_t FontStrict(const RValue* args, int32_t i)
{
    return KQGetRef(args, i, kAssetFontRef, g_NumberOfFonts, nullptr, false, false);
}

// Groups the two vector types. Skeleton sprites are not among them, so callers that refuse those
// as well need a separate test. The sprite must not be null.
bool AssetIsVector(const CSprite* sprite)
{
    return sprite->type == SPRITE_TYPE_VECTOR || sprite->type == SPRITE_TYPE_SVG;
}

// Writes a real as the result, releasing the value it held before.
void AssetReal(RValue* result, double value)
{
    result->Clear();
    *result = RValue::MakeReal(value);
}

// Writes a typed sprite reference. An index of -1 stands for no sprite and still goes out as a
// reference, not as the real -1 that the queries give.
void AssetSpriteRef(RValue* result, int32_t index)
{
    result->Clear();
    *result = RValue::MakeRef(kAssetSpriteRef, index);
}

// Writes a typed font reference, passing on whatever index the font module returned.
void AssetFontRef(RValue* result, int32_t index)
{
    result->Clear();
    *result = RValue::MakeRef(kAssetFontRef, index);
}

// ---- queries -------------------------------------------------------------------------------------

RESOURCE_BUILTIN(F_SpriteExists)
{
    // The answer is converted to a real 1 or 0.
    AssetReal(result, Sprite_Exists(SpriteLenient(args, 0)) ? 1 : 0);
}

RESOURCE_BUILTIN(F_SpriteGetName)
{
    // The index goes on without a range check, so choosing the text for a missing sprite is left
    // to Sprite_GetName.
    RValue_SetString(result, Sprite_GetName(SpriteUnchecked(args, 0)));
}

RESOURCE_BUILTIN(F_SpriteGetNumber)
{
    // Null covers an index without a sprite. It gives -1, which can't be mistaken for an empty
    // sprite's count of 0.
    const CSprite* sprite = Sprite_Data(SpriteUnchecked(args, 0));
    AssetReal(result, sprite != nullptr ? sprite->frameCount : -1);
}

RESOURCE_BUILTIN(F_SpriteGetWidth)
{
    // Uses the unchecked reader, whereas sprite_get_height uses the strict one. For an
    // out-of-range index the two can differ: -1 from this one, a script error from the other.
    const CSprite* sprite = Sprite_Data(SpriteUnchecked(args, 0));
    AssetReal(result, sprite != nullptr ? sprite->width : -1);
}

// The strict queries: one field of the sprite, -1 for no sprite.
template <typename Field> void AssetStrictQuery(RValue* result, const RValue* args, Field field)
{
    // The callback runs for an existing sprite alone, so the small lambdas below can read their
    // field without a null test. The cast to double lets one template serve fields of different
    // number types.
    const CSprite* sprite = Sprite_Data(SpriteStrict(args, 0));
    AssetReal(result, sprite != nullptr ? static_cast<double>(field(sprite)) : -1.0);
}

RESOURCE_BUILTIN(F_SpriteGetHeight)
{
    AssetStrictQuery(result, args, [](const CSprite* s) { return s->height; });
}

RESOURCE_BUILTIN(F_SpriteGetXoffset)
{
    // An origin may itself be -1, since sprite_set_offset accepts any integer. A result of -1 is
    // therefore no proof that the sprite is missing.
    AssetStrictQuery(result, args, [](const CSprite* s) { return s->xOrigin; });
}

RESOURCE_BUILTIN(F_SpriteGetYoffset)
{
    // The same holds for the vertical origin: -1 can be a real value.
    AssetStrictQuery(result, args, [](const CSprite* s) { return s->yOrigin; });
}

RESOURCE_BUILTIN(F_SpriteGetBboxMode)
{
    AssetStrictQuery(result, args, [](const CSprite* s) { return s->bboxMode; });
}

RESOURCE_BUILTIN(F_SpriteGetBboxLeft)
{
    AssetStrictQuery(result, args, [](const CSprite* s) { return s->bboxLeft; });
}

RESOURCE_BUILTIN(F_SpriteGetBboxRight)
{
    AssetStrictQuery(result, args, [](const CSprite* s) { return s->bboxRight; });
}

RESOURCE_BUILTIN(F_SpriteGetBboxTop)
{
    AssetStrictQuery(result, args, [](const CSprite* s) { return s->bboxTop; });
}

RESOURCE_BUILTIN(F_SpriteGetBboxBottom)
{
    AssetStrictQuery(result, args, [](const CSprite* s) { return s->bboxBottom; });
}

// ---- origin, bounding box and masks --------------------------------------------------------------

RESOURCE_BUILTIN(F_SpriteSetOffset)
{
    // The index is kept next to the pointer because the invalidation at the end works by index.
    const int32_t index = SpriteStrict(args, 0);
    const int32_t x = KQGetInt32(args, 1), y = KQGetInt32(args, 2);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return;
    sprite->xOrigin = x;
    sprite->yOrigin = y;
    // Runs after both origin fields are set, since the radius is computed anew for the new origin.
    // Calling it earlier would leave a radius for the old one.
    sprite->ComputeBoundingRadius();
    // Instances that use this sprite hold bounding boxes worked out with the old origin; without
    // this call they would keep them.
    Sprite_InvalidateInstanceBBoxes(index);
}

RESOURCE_BUILTIN(F_SpriteSetBboxMode)
{
    const int32_t index = SpriteStrict(args, 0);
    const int32_t mode = KQGetInt32(args, 1);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return;
    // Mode 0 is the automatic mode, as the message says. The check stands before the change, so a
    // refused call leaves the sprite as it was.
    if (sprite->type == SPRITE_TYPE_SKELETON && mode == 0)
    {
        KQError(
            "sprite_set_bbox_mode: bboxmode_automatic cannot be set on Spine sprites (except via the IDE)");
        return;
    }
    sprite->SetBoundingBoxMode(mode);
    // Follows the change of mode, so that boxes computed afterwards use the new one.
    Sprite_InvalidateInstanceBBoxes(index);
}

RESOURCE_BUILTIN(F_SpriteSetBbox)
{
    const int32_t index = SpriteStrict(args, 0);
    // All four edges are read before the sprite is looked up, so a bad argument is reported even
    // when the sprite doesn't exist.
    const SpriteRect box{KQGetFloat(args, 1), KQGetFloat(args, 2), KQGetFloat(args, 3), KQGetFloat(args, 4)};
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return;
    sprite->SetBoundingBox(box);
    // Without this, instances would go on with boxes taken from the sprite's former bounding box.
    Sprite_InvalidateInstanceBBoxes(index);
}

// The two mask kinds accepted for skeleton sprites. The error texts below call them rectangular
// and spine.
constexpr int32_t kMaskRectangle = 1;
constexpr int32_t kMaskSkeleton = 4;

// Reads all nine arguments, puts the box in order and then branches by sprite type. Skeleton
// sprites take a restricted set of modes and kinds, and vector sprites are refused.
RESOURCE_BUILTIN(F_SpriteCollisionMask)
{
    const int32_t index = SpriteStrict(args, 0);
    // Any positive number switches separate masks on; zero and negative numbers leave them off.
    const bool separate = KQGetInt32(args, 1) > 0;
    const int32_t mode = KQGetInt32(args, 2);
    SpriteRect box{KQGetFloat(args, 3), KQGetFloat(args, 4), KQGetFloat(args, 5), KQGetFloat(args, 6)};
    const int32_t kind = KQGetInt32(args, 7);
    const int32_t tolerance = KQGetInt32(args, 8);
    // The script may give opposite edges in either order. A top of 30 with a bottom of 10 becomes
    // 10 and 30, so the mask code receives a box that is not inverted.
    if (box.top > box.bottom) std::swap(box.top, box.bottom);
    if (box.left > box.right) std::swap(box.left, box.right);
    CSprite* sprite = Sprite_Data(index);
    // A sprite without frames has nothing to build a mask from, so the call ends without an error.
    if (sprite == nullptr || sprite->frameCount < 1) return;
    // Keeps the low 8 bits of the tolerance and moves them into the top byte, where a 32-bit pixel
    // holds its alpha. A tolerance of 128 gives 0x80000000. Values past 255 wrap: 300 becomes 44,
    // or 0x2C000000.
    const uint32_t alphaThreshold = (static_cast<uint32_t>(tolerance) & 0xFFu) << 24;
    if (sprite->type == SPRITE_TYPE_SKELETON)
    {
        // Modes 1 and 2 are the full-image and manual modes named in the message. Mode 0 is
        // refused for skeletons here just as in sprite_set_bbox_mode.
        if (mode != 1 && mode != 2)
        {
            KQError("sprite_collision_mask: bboxmode must be bboxmode_fullimage or bboxmode_manual for Spine "
                    "sprites");
            return;
        }
        if (kind != kMaskRectangle && kind != kMaskSkeleton)
        {
            KQError("sprite_collision_mask: kind must be bboxkind_rectangular or bboxkind_spine for Spine "
                    "sprites");
            return;
        }
        // Both checks have passed by now, so a refused mode or kind leaves the existing mask
        // untouched.
        sprite->GenerateCollisionMask(separate, mode, box, kind, alphaThreshold);
        Sprite_InvalidateInstanceBBoxes(index);
        return;
    }
    // Tested after the skeleton branch has returned, so what gets past this point is neither a
    // skeleton nor a vector sprite.
    if (AssetIsVector(sprite))
    {
        KQError("sprite_collision_mask: not supported for this sprite type");
        return;
    }
    if (kind == kMaskSkeleton)
        KQError("sprite_collision_mask: kind cannot be bboxkind_spine for bitmap sprites");
    sprite->GenerateCollisionMask(separate, mode, box, kind, alphaThreshold);
}

RESOURCE_BUILTIN(F_SpriteSetAlphaFromSprite)
{
    CSprite* destination = Sprite_Data(SpriteStrict(args, 0));
    const CSprite* source = Sprite_Data(SpriteStrict(args, 1));
    // A missing sprite on either side ends the call quietly; an unsuitable type raises an error.
    if (destination == nullptr || source == nullptr) return;
    // The test asks for the bitmap type, so skeleton sprites are turned away here along with
    // vector ones.
    if (destination->type != SPRITE_TYPE_BITMAP)
    {
        KQError(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector "
            "sprite");
        return;
    }
    if (source->type != SPRITE_TYPE_BITMAP)
    {
        KQError(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency "
            "from is a vector sprite");
        return;
    }
    // Both sprites are known to be bitmaps at this point. The source is const, so just the
    // destination changes.
    destination->SetAlphaFromSprite(source);
}

// ---- run-time sprites ----------------------------------------------------------------------------

RESOURCE_BUILTIN(F_SpriteCreateFromSurface)
{
    // The size is read and tested before a sprite is created, so a zero or negative size uses up
    // no slot and returns the reference -1.
    const int32_t width = KQGetInt32(args, 3), height = KQGetInt32(args, 4);
    if (width <= 0 || height <= 0)
    {
        AssetSpriteRef(result, -1);
        return;
    }
    const int32_t index = Sprite_CreateNew();
    // The reference is written before the surface is captured. If the capture yields no bitmap,
    // the script still receives the new sprite's index.
    AssetSpriteRef(result, index);
    const auto surface = static_cast<int32_t>(KQGetRefRaw(args, 0, kAssetSurfaceRef, false));
    const int32_t x = KQGetInt32(args, 1), y = KQGetInt32(args, 2);
    const int32_t removeBack = KQGetInt32(args, 5), smooth = KQGetInt32(args, 6);
    const int32_t xOrigin = KQGetInt32(args, 7), yOrigin = KQGetInt32(args, 8);
    // The captured bitmap belongs to this function and is freed on return. LoadFromBitmap merely
    // borrows it through get(), so the sprite must not keep the pointer.
    std::unique_ptr<TBitmap> bitmap(GR_Surface_Screenshot_Part(surface, x, y, width, height));
    CSprite* sprite = Sprite_Data(index);
    if (bitmap == nullptr || sprite == nullptr) return;
    // The tests removeBack > 0 and removeBack < 1 are opposites, so exactly one of those two flags
    // is set: 1 gives true and false, 0 gives false and true.
    sprite->LoadFromBitmap(bitmap.get(), SPRITE_COLLISION_PRECISE, removeBack > 0, smooth > 0, false, xOrigin,
                           yOrigin, removeBack < 1);
}

RESOURCE_BUILTIN(F_SpriteAddFromSurface)
{
    CSprite* sprite = Sprite_Data(SpriteStrict(args, 0));
    if (sprite == nullptr) return;
    if (sprite->type != SPRITE_TYPE_BITMAP)
    {
        KQError("sprite_add_from_surface: not supported with vector sprites");
        return;
    }
    // Frames are added just to sprites that hold bitmaps of their own. As the message tells the
    // script, sprite_duplicate is the way to get such a sprite.
    if (!sprite->HasOwnBitmaps())
    {
        KQError("sprite_add_from_surface() requires the destination sprite to have been duplicated");
        return;
    }
    // The surface is read after the checks on the sprite, so a refused sprite costs no capture.
    const auto surface = static_cast<int32_t>(KQGetRefRaw(args, 1, kAssetSurfaceRef, false));
    const int32_t x = KQGetInt32(args, 2), y = KQGetInt32(args, 3);
    const int32_t width = KQGetInt32(args, 4), height = KQGetInt32(args, 5);
    const int32_t removeBack = KQGetInt32(args, 6), smooth = KQGetInt32(args, 7);
    std::unique_ptr<TBitmap> bitmap(GR_Surface_Screenshot_Part(surface, x, y, width, height));
    // With no bitmap captured, the sprite keeps its frames as they are and no error is raised. The
    // flags pair up as in sprite_create_from_surface.
    if (bitmap != nullptr)
        sprite->AddFrameFromBitmap(bitmap.get(), removeBack > 0, smooth > 0, removeBack < 1);
}

RESOURCE_BUILTIN(F_SpriteAdd)
{
    const char* name = KQGetString(args, 0);
    const int32_t frames = KQGetInt32(args, 1);
    const int32_t removeBack = KQGetInt32(args, 2), smooth = KQGetInt32(args, 3);
    const int32_t xOrigin = KQGetInt32(args, 4), yOrigin = KQGetInt32(args, 5);
    // The new index, or whatever Sprite_Add returns on failure, goes out as a sprite reference.
    AssetSpriteRef(result,
                   Sprite_Add(name, frames, true, removeBack > 0, smooth > 0, xOrigin, yOrigin, false));
}

// Takes a different argument order from sprite_add: the origin follows the frame count directly,
// and a prefetch flag takes the place of the background and smoothing switches.
RESOURCE_BUILTIN(F_SpriteAddExt)
{
    const char* name = KQGetString(args, 0);
    const int32_t frames = KQGetInt32(args, 1);
    const int32_t xOrigin = KQGetInt32(args, 2), yOrigin = KQGetInt32(args, 3);
    const bool prefetch = KQGetBool(args, 4);
    AssetSpriteRef(result, Sprite_AddExt(name, frames, xOrigin, yOrigin, prefetch));
}

// The success of the reload as a real 1 or 0 (a sprite reference naming sprite 1 or 0 would read
// as another sprite); the real -1 for no sprite.
RESOURCE_BUILTIN(F_SpriteReplace)
{
    const int32_t index = SpriteStrict(args, 0);
    const char* name = KQGetString(args, 1);
    const int32_t frames = KQGetInt32(args, 2);
    const int32_t removeBack = KQGetInt32(args, 3), smooth = KQGetInt32(args, 4);
    const int32_t xOrigin = KQGetInt32(args, 5), yOrigin = KQGetInt32(args, 6);
    // Tested after all arguments are read and before the reload, so Sprite_Replace is called just
    // for an index that holds a sprite.
    if (Sprite_Data(index) == nullptr)
    {
        AssetReal(result, -1);
        return;
    }
    AssetReal(result,
              Sprite_Replace(index, name, frames, true, removeBack > 0, smooth > 0, true, xOrigin, yOrigin));
}

RESOURCE_BUILTIN(F_SpriteDelete)
{
    const int32_t index = SpriteStrict(args, 0);
    // Three outcomes: 1 when the sprite was deleted, 0 when Sprite_Delete refused, and -1 when
    // there was no sprite.
    AssetReal(result, Sprite_Data(index) != nullptr ? (Sprite_Delete(index) ? 1 : 0) : -1);
}

RESOURCE_BUILTIN(F_SpriteDuplicate)
{
    const int32_t index = SpriteStrict(args, 0);
    const CSprite* sprite = Sprite_Data(index);
    // A missing sprite is answered with the reference -1 and no error, whereas the sprite types
    // that can't be copied raise one.
    if (sprite == nullptr)
    {
        AssetSpriteRef(result, -1);
        return;
    }
    if (AssetIsVector(sprite))
    {
        KQError("sprite_duplicate: not supported for vector sprites");
        return;
    }
    if (sprite->type == SPRITE_TYPE_SKELETON)
    {
        KQError("sprite_duplicate: not supported for skeleton based sprites");
        return;
    }
    // Copies by index and returns the reference of the new sprite. Such a copy is what
    // sprite_add_from_surface asks for as its destination.
    AssetSpriteRef(result, Sprite_Duplicate(index));
}

// The checks sprite_assign and sprite_merge share, in order; false after the first refusal.
bool AssetPairAccepted(const char* verb, const CSprite* destination, const CSprite* source)
{
    // Comes first because the checks after it read the type of both sprites.
    if (destination == nullptr || source == nullptr)
    {
        KQError("Cannot %s to or from non-existing sprite", verb);
        return false;
    }
    // The verb does two jobs: it completes the message above, and its first letter picks the name
    // of the built-in for the messages below. A new verb beginning with "a" would be reported as
    // sprite_assign.
    const char* name = verb[0] == 'a' ? "sprite_assign" : "sprite_merge";
    if (AssetIsVector(destination))
    {
        KQError("%s: not supported for vector sprites - destination sprite is a vector sprite", name);
        return false;
    }
    if (AssetIsVector(source))
    {
        KQError("%s: not supported for vector sprites - source sprite is a vector sprite", name);
        return false;
    }
    // Skeletons need their own test because AssetIsVector does not count them. The destination is
    // tested before the source, so when both are skeletons the message names the destination.
    if (destination->type == SPRITE_TYPE_SKELETON)
    {
        KQError("%s: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
                name);
        return false;
    }
    if (source->type == SPRITE_TYPE_SKELETON)
    {
        KQError("%s: not supported for skeleton based sprites - source sprite is a skeleton sprite", name);
        return false;
    }
    return true;
}

RESOURCE_BUILTIN(F_SpriteAssign)
{
    // Keeps the indices because Sprite_Assign works on them; the pointers are looked up just for
    // the checks.
    const int32_t destination = SpriteStrict(args, 0), source = SpriteStrict(args, 1);
    if (!AssetPairAccepted("assign", Sprite_Data(destination), Sprite_Data(source))) return;
    // The pair was acceptable but the copy itself failed, which is reported as a script error.
    if (!Sprite_Assign(destination, source)) KQError("Error assigning a sprite.");
}

RESOURCE_BUILTIN(F_SpriteMerge)
{
    CSprite* destination = Sprite_Data(SpriteStrict(args, 0));
    const CSprite* source = Sprite_Data(SpriteStrict(args, 1));
    if (!AssetPairAccepted("merge", destination, source)) return;
    // Works on the pointers directly. The source is const and keeps its own frames.
    destination->AddFromSprite(source);
}

RESOURCE_BUILTIN(F_SpriteSave)
{
    const CSprite* sprite = Sprite_Data(SpriteStrict(args, 0));
    const int32_t frame = KQGetInt32(args, 1);
    const char* name = KQGetString(args, 2);
    // All arguments have been read by now, so a bad frame number or name is reported even for a
    // missing sprite.
    if (sprite == nullptr) return;
    if (sprite->type != SPRITE_TYPE_BITMAP)
    {
        KQError("sprite_save: not supported for vector sprites");
        return;
    }
    // GetFrameBitmap hands over a bitmap that the caller has to free; the unique_ptr does so on
    // each way out.
    std::unique_ptr<CBitmap32> bitmap(sprite->GetFrameBitmap(frame));
    if (bitmap == nullptr)
    {
        // A frame without data is noted on the console and raises no script error, so the game
        // goes on without the file.
        g_ConsoleOutput.Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    // The pixels belong to the bitmap, which therefore has to outlive the write below.
    const uint32_t* pixels = bitmap->GetPixelBuffer();
    if (pixels != nullptr)
        write_png_file(name, reinterpret_cast<const uint8_t*>(pixels), bitmap->GetWidth(),
                       bitmap->GetHeight());
}

// Lays the frames side by side in one bitmap and writes it as a PNG. The file is written after the
// last frame is copied, so a missing frame leaves no partial strip behind.
RESOURCE_BUILTIN(F_SpriteSaveStrip)
{
    const CSprite* sprite = Sprite_Data(SpriteStrict(args, 0));
    const char* name = KQGetString(args, 1);
    if (sprite == nullptr || name == nullptr) return;
    if (sprite->type != SPRITE_TYPE_BITMAP)
    {
        KQError("sprite_save_strip: not supported for vector sprites");
        return;
    }
    // Without frames the strip would have no width, so nothing is written and nothing is reported.
    if (sprite->frameCount <= 0) return;
    // The strip's size in 64 bits, held to what a bitmap may hold.
    const int64_t width = int64_t{sprite->frameCount} * sprite->width;
    const int64_t height = sprite->height;
    // Eight frames of 64 x 32 make a strip of 512 x 32 pixels, or 65536 bytes, which passes. The
    // limit on the width also makes the casts to int32_t below lossless.
    if (width <= 0 || height <= 0 || width > INT32_MAX || width * height * 4 > kStripMaxBytes)
    {
        g_ConsoleOutput.Output("sprite_save_strip() failed - strip of %lld x %lld pixels is too large\n",
                               static_cast<long long>(width), static_cast<long long>(height));
        return;
    }
    // A local object, so its pixel buffer is released on the early return in the loop as well.
    CBitmap32 strip(static_cast<int32_t>(width), static_cast<int32_t>(height), 0);
    uint32_t* out = strip.GetPixelBuffer();
    for (int32_t i = 0; i < sprite->frameCount; ++i)
    {
        // Each frame's bitmap is freed at the end of its round, so just one is held next to the
        // strip at a time.
        std::unique_ptr<CBitmap32> frame(sprite->GetFrameBitmap(i));
        const uint32_t* in = frame != nullptr ? frame->GetPixelBuffer() : nullptr;
        // One missing frame gives up the whole strip; it is not left as a gap.
        if (in == nullptr || out == nullptr)
        {
            g_ConsoleOutput.Output("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
        // A frame's bitmap may differ in size from the sprite. Taking the smaller height and width
        // keeps the copy inside both buffers and stops a wide frame from running into its
        // neighbour.
        const int64_t rows = std::min<int64_t>(height, frame->GetHeight());
        const int64_t columns = std::min<int64_t>(sprite->width, frame->GetWidth());
        // Source and target have different row lengths: the frame's own width and the strip's. In
        // a strip 512 pixels wide with 64-pixel frames, row 1 of frame 2 starts at 1 * 512 + 2 *
        // 64 = 640.
        for (int64_t row = 0; row < rows; ++row)
            std::copy(in + row * frame->GetWidth(), in + row * frame->GetWidth() + columns,
                      out + row * width + int64_t{i} * sprite->width);
    }
    write_png_file(name, reinterpret_cast<const uint8_t*>(out), static_cast<int32_t>(width),
                   static_cast<int32_t>(height));
}

// ---- fonts ---------------------------------------------------------------------------------------

RESOURCE_BUILTIN(F_FontExists)
{
    // Like sprite_exists, answers 1 or 0 and reads its argument leniently.
    AssetReal(result, Font_Exists(FontLenient(args, 0)) ? 1 : 0);
}

RESOURCE_BUILTIN(F_FontGetName)
{
    RValue_SetString(result, Font_GetName(FontUnchecked(args, 0)));
}

RESOURCE_BUILTIN(F_FontGetFontname)
{
    const CFont* font = Font_Data(FontStrict(args, 0));
    // A missing font and a font without a name both give the empty string, so the script receives
    // a string in either case.
    RValue_SetString(result, font != nullptr && font->GetFontName() != nullptr ? font->GetFontName() : "");
}

// The font form of AssetStrictQuery. The caller chooses the answer for a missing font, because the
// queries differ there: size, bold and italic give 0, first and last give -1.
template <typename Field> void FontStrictQuery(RValue* result, const RValue* args, double none, Field field)
{
    const CFont* font = Font_Data(FontStrict(args, 0));
    AssetReal(result, font != nullptr ? static_cast<double>(field(font)) : none);
}

RESOURCE_BUILTIN(F_FontGetSize)
{
    FontStrictQuery(result, args, 0, [](const CFont* f) { return f->GetSize(); });
}

RESOURCE_BUILTIN(F_FontGetBold)
{
    // A missing font and a font that isn't bold both read as 0; font_exists is the way to tell
    // them apart.
    FontStrictQuery(result, args, 0, [](const CFont* f) { return f->GetBold() ? 1 : 0; });
}

RESOURCE_BUILTIN(F_FontGetItalic)
{
    FontStrictQuery(result, args, 0, [](const CFont* f) { return f->GetItalic() ? 1 : 0; });
}

RESOURCE_BUILTIN(F_FontGetFirst)
{
    // Here -1 marks a missing font, since 0 could be taken for a character code.
    FontStrictQuery(result, args, -1, [](const CFont* f) { return f->GetFirst(); });
}

RESOURCE_BUILTIN(F_FontGetLast)
{
    FontStrictQuery(result, args, -1, [](const CFont* f) { return f->GetLast(); });
}

RESOURCE_BUILTIN(F_FontAddEnableAa)
{
    // Changes a setting kept by the font module and not tied to one font. font_add_get_enable_aa
    // reads it back.
    Font_SetAddAntiAlias(KQGetBool(args, 0));
}

RESOURCE_BUILTIN(F_FontAddGetEnableAa)
{
    AssetReal(result, Font_GetAddAntiAlias() ? 1 : 0);
}

RESOURCE_BUILTIN(F_FontAdd)
{
    const char* name = KQGetString(args, 0);
    const float size = KQGetFloat(args, 1);
    const bool bold = KQGetBool(args, 2), italic = KQGetBool(args, 3);
    const int32_t first = KQGetInt32(args, 4), last = KQGetInt32(args, 5);
    // The script gives the size second, but Font_AddFreeType takes it last, so the arguments are
    // not passed on in the order they were read.
    AssetFontRef(result, Font_AddFreeType(name, bold, italic, first, last, size));
}

RESOURCE_BUILTIN(F_FontAddSprite)
{
    // The sprite is read as a plain integer and not through the sprite readers above, so the
    // existence test below is what validates it.
    const int32_t sprite = KQGetInt32(args, 0), first = KQGetInt32(args, 1);
    const bool proportional = KQGetBool(args, 2);
    const int32_t separation = KQGetInt32(args, 3);
    // Checked after all arguments are read and before a font is created, so a refused sprite takes
    // up no font slot.
    if (!Sprite_Exists(sprite))
    {
        KQError("Trying to create font from non-existing sprite.");
        return;
    }
    AssetFontRef(result, Font_AddSprite(sprite, first, proportional, separation));
}

RESOURCE_BUILTIN(F_FontAddSpriteExt)
{
    const int32_t sprite = KQGetInt32(args, 0);
    // Where font_add_sprite takes a first character, this form takes a string map that goes to
    // Font_AddSpriteExt unchanged.
    const char* map = KQGetString(args, 1);
    const bool proportional = KQGetBool(args, 2);
    const int32_t separation = KQGetInt32(args, 3);
    if (!Sprite_Exists(sprite))
    {
        KQError("Trying to create font from non-existing sprite.");
        return;
    }
    AssetFontRef(result, Font_AddSpriteExt(sprite, map, proportional, separation));
}

// font_replace_sprite and its _ext form: `replace` rebuilds the slot from the sprite.
template <typename Replace> void FontReplace(RValue* result, const RValue* args, Replace replace)
{
    // Holds the steps both forms share: reading font and sprite, checking them, and turning the
    // outcome into 1 or 0. The callback adds the arguments in which the forms differ.
    const int32_t font = FontStrict(args, 0);
    const int32_t sprite = KQGetInt32(args, 1);
    if (!Font_Exists(font)) KQError("Trying to replace non-existing font.");
    // A missing sprite sets the result to 0 and returns, so the callback does not run and the font
    // stays as it was.
    if (!Sprite_Exists(sprite))
    {
        KQError("Trying to replace font from non-existing sprite.");
        AssetReal(result, 0);
        return;
    }
    // The replacement's return value counts as success when it is above zero; 0 and negative
    // values become 0.
    AssetReal(result, replace(font, sprite) > 0 ? 1 : 0);
}

RESOURCE_BUILTIN(F_FontReplaceSprite)
{
    FontReplace(result, args,
                [args](int32_t font, int32_t sprite)
                {
                    // Arguments 2 to 4 are read inside the callback, hence after the checks on
                    // font and sprite. Capturing args by value copies just the pointer, which is
                    // enough because FontReplace runs the callback before it returns.
                    const int32_t first = KQGetInt32(args, 2);
                    const bool proportional = KQGetBool(args, 3);
                    return Font_ReplaceSprite(font, sprite, first, proportional, KQGetInt32(args, 4));
                });
}

RESOURCE_BUILTIN(F_FontReplaceSpriteExt)
{
    FontReplace(result, args,
                [args](int32_t font, int32_t sprite)
                {
                    // The string map takes the place of the first character; the two arguments
                    // after it are the same in both forms.
                    const char* map = KQGetString(args, 2);
                    const bool proportional = KQGetBool(args, 3);
                    return Font_ReplaceSpriteExt(font, sprite, map, proportional, KQGetInt32(args, 4));
                });
}

RESOURCE_BUILTIN(F_FontDelete)
{
    const int32_t font = FontStrict(args, 0);
    // An index can be in range and still name no font, so the strict reader alone does not settle
    // this.
    if (!Font_Exists(font))
    {
        KQError("Trying to delete non-existing font.");
        AssetReal(result, 0);
        return;
    }
    // Passes on the value of Font_Delete as it is, without reducing it to 1 or 0 as sprite_delete
    // does.
    AssetReal(result, Font_Delete(font));
}

#undef RESOURCE_BUILTIN

// Ties the script names to the functions above. A new built-in needs a row here to become part of
// the list handed out below.
const ResourceBuiltin kResourceSpriteBuiltins[] = {
    {"sprite_exists", F_SpriteExists},
    {"sprite_get_name", F_SpriteGetName},
    {"sprite_get_number", F_SpriteGetNumber},
    {"sprite_get_width", F_SpriteGetWidth},
    {"sprite_get_height", F_SpriteGetHeight},
    {"sprite_get_xoffset", F_SpriteGetXoffset},
    {"sprite_get_yoffset", F_SpriteGetYoffset},
    {"sprite_get_bbox_mode", F_SpriteGetBboxMode},
    {"sprite_get_bbox_left", F_SpriteGetBboxLeft},
    {"sprite_get_bbox_right", F_SpriteGetBboxRight},
    {"sprite_get_bbox_top", F_SpriteGetBboxTop},
    {"sprite_get_bbox_bottom", F_SpriteGetBboxBottom},
    {"sprite_collision_mask", F_SpriteCollisionMask},
    {"sprite_set_offset", F_SpriteSetOffset},
    {"sprite_set_bbox_mode", F_SpriteSetBboxMode},
    {"sprite_set_bbox", F_SpriteSetBbox},
    {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite},
    {"sprite_add", F_SpriteAdd},
    {"sprite_add_ext", F_SpriteAddExt},
    {"sprite_create_from_surface", F_SpriteCreateFromSurface},
    {"sprite_add_from_surface", F_SpriteAddFromSurface},
    {"sprite_replace", F_SpriteReplace},
    {"sprite_save_strip", F_SpriteSaveStrip},
    {"sprite_delete", F_SpriteDelete},
    {"sprite_duplicate", F_SpriteDuplicate},
    {"sprite_assign", F_SpriteAssign},
    {"sprite_merge", F_SpriteMerge},
    {"sprite_save", F_SpriteSave},
    {"font_exists", F_FontExists},
    {"font_get_name", F_FontGetName},
    {"font_get_fontname", F_FontGetFontname},
    {"font_get_size", F_FontGetSize},
    {"font_get_bold", F_FontGetBold},
    {"font_get_italic", F_FontGetItalic},
    {"font_get_first", F_FontGetFirst},
    {"font_get_last", F_FontGetLast},
    {"font_add_enable_aa", F_FontAddEnableAa},
    {"font_add_get_enable_aa", F_FontAddGetEnableAa},
    {"font_add", F_FontAdd},
    {"font_add_sprite", F_FontAddSprite},
    {"font_add_sprite_ext", F_FontAddSpriteExt},
    {"font_replace_sprite", F_FontReplaceSprite},
    {"font_replace_sprite_ext", F_FontReplaceSpriteExt},
    {"font_delete", F_FontDelete},
};
} // namespace

ResourceBuiltinList ResourceSprite_Builtins()
{
    // The count is worked out from the array itself, so adding or removing a row needs no change
    // here. The table has static storage, so the pointer stays valid after the return.
    return {kResourceSpriteBuiltins, sizeof kResourceSpriteBuiltins / sizeof kResourceSpriteBuiltins[0]};
}
