// The sprite drawing built-ins (draw_self and the draw_sprite family) and their direct-call forms.
// Each reads the frame first, then checks the sprite reference, the sprite and its kind, and only
// then reads the rest of its arguments and hands the drawing to the sprite.
#include <cstdint>

#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Function/Function_Graphic.h"
#include "Function/Function_GraphicFamily.h"
#include "Graphics/Graphics_Primitives.h"
#include "Instance/Instance.h"
#include "Object/QFLObject.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// Turns script calls into sprite draws. Built-ins that take a sprite argument pass through
// SpriteBegin, which fills a SpriteCall with the frame, index and sprite or stops the draw; the
// form then reads its other arguments by fixed position and calls one CSprite method. draw_self
// skips that path and takes its values from the instance, while the direct-call forms receive
// typed values and use the shorter SpriteDirect. Some forms also set g_DrawingInstance, which has
// to be in place before the sprite draws. The table near the end ties script names to functions.
constexpr int32_t kSpriteRefType = 0x1000001;
// Passed by the stretched, part and tiled forms that take no colour argument. It has all 24 low
// bits set, the largest value SpriteColour can give.
constexpr uint32_t kSpriteWhite = 0xFFFFFF;

// The kind tag is tested before the downcast, since static_cast checks nothing at run time and
// another kind of object would be read as an Instance. A null self or any other kind gives null,
// which callers treat as having no instance.
Instance* SpriteSelfInstance(QFLObject* self)
{
    return self != nullptr && self->m_objectKind == OBJECT_KIND_INSTANCE ? static_cast<Instance*>(self)
                                                                         : nullptr;
}

// Stands in for a missing alpha argument: the current draw alpha, read again at each call and
// narrowed to float for the draw methods.
float SpriteAlpha()
{
    return static_cast<float>(GR_GetAlpha());
}

// What a form refuses besides a missing sprite.
enum SpriteRefusal : uint32_t
{
    // The values are separate bits, so a form can combine them: vector and skeleton together give
    // 3. That sum is not an enumerator, which is why SpriteBegin takes the mask as a plain
    // uint32_t.
    SPRITE_REFUSE_NONE = 0,
    SPRITE_REFUSE_VECTOR = 1,
    SPRITE_REFUSE_SKELETON = 2,
};

// How a form reports a sprite reference whose slot holds no sprite.
enum class SpriteMissing
{
    UnableToRender, // "Unable to render sprite %d\n"
    NonExisting,    // "Trying to draw non-existing sprite."
    Quiet,          // draws nothing
};

// What SpriteBegin hands to a form. The fields are filled step by step, so use the sprite only
// after SpriteBegin has returned true; after false it may still be null.
struct SpriteCall
{
    // Borrowed from Sprite_Data for the length of one draw; the forms do not free it.
    CSprite* sprite = nullptr;
    // Kept beside the pointer because SpriteDrawingInstanceScope compares sprite indexes, not
    // records.
    int32_t index = -1;
    float subimg = 0;
};

// The frame (argument 1; an instance's own frame when negative), the checked sprite reference
// (argument 0), the sprite and the kind refusals of `name`. False when the form draws nothing.
bool SpriteBegin(const char* name, QFLObject* self, const RValue* args, SpriteMissing missing,
                 uint32_t refuse, SpriteCall* call)
{
    call->subimg = KQGetFloat(args, 1);
    Instance* instance = SpriteSelfInstance(self);
    // Only a negative frame is replaced: -1 on an instance at frame 2.5 becomes 2.5, while 0 stays
    // 0. With no instance the negative value goes on to the sprite unchanged, whereas SpriteDirect
    // turns it into 0.
    if (instance != nullptr && call->subimg < 0) call->subimg = instance->GetImageIndex();
    call->index = KQGetRef(args, 0, kSpriteRefType, g_NumberOfSprites,
                           reinterpret_cast<void* const*>(g_Sprites), false, false);
    // A negative index ends the draw without a message from here. The missing policy applies only
    // to an index that passed the reference check but has no record.
    if (call->index < 0) return false;
    call->sprite = Sprite_Data(call->index);
    // Quiet matches neither test below, so it falls through to the same return. All three policies
    // give false, which keeps a null sprite from reaching the kind tests or a form.
    if (call->sprite == nullptr)
    {
        if (missing == SpriteMissing::UnableToRender)
            KQError("Unable to render sprite %d\n", call->index);
        else if (missing == SpriteMissing::NonExisting)
            KQErrorText("Trying to draw non-existing sprite.");
        return false;
    }
    const int32_t type = call->sprite->type;
    // One bit covers both vector and SVG sprites. When a form passes only the skeleton bit, this
    // mask test is zero and a vector sprite goes on to the draw.
    if ((refuse & SPRITE_REFUSE_VECTOR) != 0 && (type == SPRITE_TYPE_VECTOR || type == SPRITE_TYPE_SVG))
    {
        KQError("%s: not supported for vector sprites", name);
        return false;
    }
    if ((refuse & SPRITE_REFUSE_SKELETON) != 0 && type == SPRITE_TYPE_SKELETON)
    {
        KQError("%s: not supported for skeleton based sprites", name);
        return false;
    }
    return true;
}

float SpriteF(const RValue* args, int32_t i)
{
    return KQGetFloat(args, i);
}

// The cast to unsigned comes before the mask, so the top byte is dropped whatever the sign: -1
// becomes 0xFFFFFFFF and then 0xFFFFFF. Alpha travels as a separate value.
uint32_t SpriteColour(const RValue* args, int32_t i)
{
    return static_cast<uint32_t>(KQGetInt32(args, i)) & 0xFFFFFFu;
}

// The drawing-instance slot for a draw of `index`: self when self is an instance showing that
// sprite, else null; the previous value comes back when the scope ends.
class SpriteDrawingInstanceScope
{
  public:
    // The old value is saved in the initialiser, before the body overwrites the slot. An instance
    // whose sprite_index is 4 that draws index 7 gets null here, because the sprite drawn is not
    // its own.
    SpriteDrawingInstanceScope(QFLObject* self, int32_t index) : m_saved(g_DrawingInstance)
    {
        Instance* instance = SpriteSelfInstance(self);
        g_DrawingInstance = instance != nullptr && instance->sprite_index == index ? instance : nullptr;
    }
    // Restoring in the destructor covers each way out of the block, so a draw nested inside
    // another gives the outer one its instance back.
    ~SpriteDrawingInstanceScope() { g_DrawingInstance = m_saved; }
    // A copy would restore the saved value a second time when it died, so copying is ruled out.
    SpriteDrawingInstanceScope(const SpriteDrawingInstanceScope&) = delete;
    SpriteDrawingInstanceScope& operator=(const SpriteDrawingInstanceScope&) = delete;

  private:
    Instance* m_saved;
};

// Draws from the instance's own fields and reads no arguments. A self that is not an instance, or
// a sprite index without a record, draws nothing and reports nothing.
GRAPHIC_BUILTIN(F_DrawSelf)
{
    Instance* instance = SpriteSelfInstance(self);
    if (instance == nullptr) return;
    CSprite* sprite = Sprite_Data(instance->sprite_index);
    if (sprite == nullptr) return;
    // The pending advance goes into this one draw and is then cleared, so it is not applied twice:
    // frame 2 with 0.5 pending draws 2.5, and the next call adds 0 unless it was set again. The
    // early returns above leave it pending.
    const float subimg = instance->GetImageIndex() + instance->pendingFrameAdvance;
    instance->pendingFrameAdvance = 0;
    // The index comparison made by SpriteDrawingInstanceScope is not needed here, since the sprite
    // was looked up from this instance's own sprite_index.
    g_DrawingInstance = instance;
    sprite->Draw(instance->image_blend, subimg, instance->x, instance->y, instance->image_xscale,
                 instance->image_yscale, instance->image_angle, instance->image_alpha);
    g_DrawingInstance = nullptr;
}

// The plain form passes only frame and position, and leaves the drawing-instance slot as it finds
// it.
GRAPHIC_BUILTIN(F_DrawSprite)
{
    SpriteCall call;
    if (!SpriteBegin("draw_sprite", self, args, SpriteMissing::UnableToRender, SPRITE_REFUSE_NONE, &call))
        return;
    const float x = SpriteF(args, 2), y = SpriteF(args, 3);
    call.sprite->DrawSimple(call.subimg, x, y);
}

GRAPHIC_BUILTIN(F_DrawSpriteExt)
{
    SpriteCall call;
    if (!SpriteBegin("draw_sprite_ext", self, args, SpriteMissing::UnableToRender, SPRITE_REFUSE_NONE, &call))
        return;
    // Created only once SpriteBegin has accepted the sprite, so a refused draw does not touch the
    // slot. It lives to the end of the function and so covers the draw call.
    SpriteDrawingInstanceScope slot(self, call.index);
    const float x = SpriteF(args, 2), y = SpriteF(args, 3), xscale = SpriteF(args, 4),
                yscale = SpriteF(args, 5);
    const float rot = SpriteF(args, 6);
    const uint32_t colour = SpriteColour(args, 7);
    const float alpha = SpriteF(args, 8);
    call.sprite->Draw(colour, call.subimg, x, y, xscale, yscale, rot, alpha);
}

GRAPHIC_BUILTIN(F_DrawSpritePos)
{
    SpriteCall call;
    if (!SpriteBegin("draw_sprite_pos", self, args, SpriteMissing::NonExisting,
                     SPRITE_REFUSE_VECTOR | SPRITE_REFUSE_SKELETON, &call))
        return;
    // Four corners as x, y pairs from arguments 2 to 9: the last pass, i = 7, reads argument 9.
    // That puts alpha at 10.
    float corner[8];
    for (int32_t i = 0; i < 8; ++i)
        corner[i] = SpriteF(args, 2 + i);
    const float alpha = SpriteF(args, 10);
    call.sprite->DrawPos(0xFFFFFFFFu, call.subimg, corner[0], corner[1], corner[2], corner[3], corner[4],
                         corner[5], corner[6], corner[7], alpha);
}

// Takes a width and height to fill rather than scales. Only skeleton sprites are refused.
GRAPHIC_BUILTIN(F_DrawSpriteStretched)
{
    SpriteCall call;
    if (!SpriteBegin("draw_sprite_stretched", self, args, SpriteMissing::UnableToRender,
                     SPRITE_REFUSE_SKELETON, &call))
        return;
    const float x = SpriteF(args, 2), y = SpriteF(args, 3), w = SpriteF(args, 4), h = SpriteF(args, 5);
    call.sprite->DrawStretched(kSpriteWhite, call.subimg, x, y, w, h, SpriteAlpha());
}

GRAPHIC_BUILTIN(F_DrawSpriteStretchedExt)
{
    SpriteCall call;
    if (!SpriteBegin("draw_sprite_stretched_ext", self, args, SpriteMissing::UnableToRender,
                     SPRITE_REFUSE_SKELETON, &call))
        return;
    const float x = SpriteF(args, 2), y = SpriteF(args, 3), w = SpriteF(args, 4), h = SpriteF(args, 5);
    // Colour and alpha follow the size here, replacing the white and the current draw alpha of the
    // shorter form.
    const uint32_t colour = SpriteColour(args, 6);
    const float alpha = SpriteF(args, 7);
    call.sprite->DrawStretched(colour, call.subimg, x, y, w, h, alpha);
}

GRAPHIC_BUILTIN(F_DrawSpritePart)
{
    SpriteCall call;
    if (!SpriteBegin("draw_sprite_part", self, args, SpriteMissing::Quiet,
                     SPRITE_REFUSE_VECTOR | SPRITE_REFUSE_SKELETON, &call))
        return;
    const float left = SpriteF(args, 2), top = SpriteF(args, 3), w = SpriteF(args, 4), h = SpriteF(args, 5);
    const float x = SpriteF(args, 6), y = SpriteF(args, 7);
    // The two 1s are the scales, which draw_sprite_part_ext reads from arguments 8 and 9.
    call.sprite->DrawPart(kSpriteWhite, call.subimg, left, top, w, h, x, y, 1, 1, SpriteAlpha());
}

GRAPHIC_BUILTIN(F_DrawSpritePartExt)
{
    SpriteCall call;
    if (!SpriteBegin("draw_sprite_part_ext", self, args, SpriteMissing::Quiet,
                     SPRITE_REFUSE_VECTOR | SPRITE_REFUSE_SKELETON, &call))
        return;
    const float left = SpriteF(args, 2), top = SpriteF(args, 3), w = SpriteF(args, 4), h = SpriteF(args, 5);
    const float x = SpriteF(args, 6), y = SpriteF(args, 7), xscale = SpriteF(args, 8),
                yscale = SpriteF(args, 9);
    const uint32_t colour = SpriteColour(args, 10);
    const float alpha = SpriteF(args, 11);
    call.sprite->DrawPart(colour, call.subimg, left, top, w, h, x, y, xscale, yscale, alpha);
}

GRAPHIC_BUILTIN(F_DrawSpriteGeneral)
{
    SpriteCall call;
    if (!SpriteBegin("draw_sprite_general", self, args, SpriteMissing::Quiet,
                     SPRITE_REFUSE_VECTOR | SPRITE_REFUSE_SKELETON, &call))
        return;
    const float left = SpriteF(args, 2), top = SpriteF(args, 3), w = SpriteF(args, 4), h = SpriteF(args, 5);
    const float x = SpriteF(args, 6), y = SpriteF(args, 7), xscale = SpriteF(args, 8),
                yscale = SpriteF(args, 9);
    const float rot = SpriteF(args, 10);
    // Each of the four colours is masked on its own, while a single alpha serves them all.
    const uint32_t c1 = SpriteColour(args, 11), c2 = SpriteColour(args, 12), c3 = SpriteColour(args, 13),
                   c4 = SpriteColour(args, 14);
    const float alpha = SpriteF(args, 15);
    call.sprite->DrawGeneral(c1, c2, c3, c4, call.subimg, left, top, w, h, x, y, xscale, yscale, rot, alpha);
}

GRAPHIC_BUILTIN(F_DrawSpriteTiled)
{
    // The room's size bounds the tiling, so there is no area to fill without a room. This comes
    // before any argument is read, so a bad sprite is not reported in that case.
    if (Run_Room == nullptr) return;
    SpriteCall call;
    if (!SpriteBegin("draw_sprite_tiled", self, args, SpriteMissing::UnableToRender, SPRITE_REFUSE_SKELETON,
                     &call))
        return;
    const float x = SpriteF(args, 2), y = SpriteF(args, 3);
    // The area passed runs from 0, 0 to the room's width and height whatever x and y are, and the
    // scale is fixed at 1.
    call.sprite->DrawTiled(true, true, kSpriteWhite, call.subimg, x, y, 1, 1, 0, 0,
                           static_cast<float>(Run_Room->m_width), static_cast<float>(Run_Room->m_height),
                           SpriteAlpha());
}

GRAPHIC_BUILTIN(F_DrawSpriteTiledExt)
{
    if (Run_Room == nullptr) return;
    SpriteCall call;
    if (!SpriteBegin("draw_sprite_tiled_ext", self, args, SpriteMissing::UnableToRender,
                     SPRITE_REFUSE_SKELETON, &call))
        return;
    const float x = SpriteF(args, 2), y = SpriteF(args, 3), xscale = SpriteF(args, 4),
                yscale = SpriteF(args, 5);
    const uint32_t colour = SpriteColour(args, 6);
    const float alpha = SpriteF(args, 7);
    call.sprite->DrawTiled(true, true, colour, call.subimg, x, y, xscale, yscale, 0, 0,
                           static_cast<float>(Run_Room->m_width), static_cast<float>(Run_Room->m_height),
                           alpha);
}

// GraphicSprite_Builtins hands out this table, so a new form needs a row here. Most names are
// repeated in the form's SpriteBegin call for error text; change both together.
const GraphicBuiltin kGraphicSpriteBuiltins[] = {
    {"draw_self", F_DrawSelf},
    {"draw_sprite", F_DrawSprite},
    {"draw_sprite_ext", F_DrawSpriteExt},
    {"draw_sprite_pos", F_DrawSpritePos},
    {"draw_sprite_stretched", F_DrawSpriteStretched},
    {"draw_sprite_stretched_ext", F_DrawSpriteStretchedExt},
    {"draw_sprite_part", F_DrawSpritePart},
    {"draw_sprite_part_ext", F_DrawSpritePartExt},
    {"draw_sprite_general", F_DrawSpriteGeneral},
    {"draw_sprite_tiled", F_DrawSpriteTiled},
    {"draw_sprite_tiled_ext", F_DrawSpriteTiledExt},
};

// The direct-call forms' frame and sprite: no reference check, a missing sprite raises.
CSprite* SpriteDirect(QFLObject* self, int32_t sprite, float* subimg)
{
    // The frame is rewritten through the pointer: -1 becomes the instance's frame, or 0 when self
    // is not an instance.
    if (*subimg < 0)
    {
        Instance* instance = SpriteSelfInstance(self);
        *subimg = instance != nullptr ? instance->GetImageIndex() : 0;
    }
    CSprite* record = Sprite_Data(sprite);
    // Null is still returned after the error, so callers test the result before they draw.
    if (record == nullptr) KQError("Unable to render sprite %d\n", sprite);
    return record;
}
} // namespace

GraphicBuiltinList GraphicSprite_Builtins()
{
    return GraphicList(kGraphicSpriteBuiltins);
}

// subimg is passed by value, so SpriteDirect can rewrite it without touching the caller's
// variable.
void QFL_draw_sprite(QFLObject* self, int32_t sprite, float subimg, float x, float y)
{
    CSprite* record = SpriteDirect(self, sprite, &subimg);
    if (record != nullptr) record->DrawSimple(subimg, x, y);
}

void QFL_draw_sprite_ext(QFLObject* self, int32_t sprite, float subimg, float x, float y, float xscale,
                         float yscale, float angle, int32_t colour, float alpha)
{
    CSprite* record = SpriteDirect(self, sprite, &subimg);
    if (record == nullptr) return;
    // The same slot rule as in draw_sprite_ext, set after the null test so that a missing sprite
    // leaves the slot alone.
    SpriteDrawingInstanceScope slot(self, sprite);
    record->Draw(static_cast<uint32_t>(colour) & 0xFFFFFFu, subimg, x, y, xscale, yscale, angle, alpha);
}

// A missing sprite is reported here, whereas the draw_sprite_part built-in stays quiet about it.
void QFL_draw_sprite_part(QFLObject* self, int32_t sprite, float subimg, float left, float top, float width,
                          float height, float x, float y)
{
    CSprite* record = SpriteDirect(self, sprite, &subimg);
    if (record != nullptr)
        record->DrawPart(kSpriteWhite, subimg, left, top, width, height, x, y, 1, 1, SpriteAlpha());
}
