/*
 * Draws the elements of a room layer in list order and, for a sequence element, walks the
 * sequence's track tree. Layer_DrawElements picks the drawing function by element kind;
 * Layer_DrawSequence evaluates the sequence first, then Sequence_DrawTracks steps through tracks
 * and evaluated nodes side by side, recursing into child tracks, nested sequences and clip masks.
 * Placement goes through the world matrix, which is saved and put back around an item. The shared
 * state is two stencil clip mechanisms, one for text larger than its frame and one for clip-mask
 * tracks, and the path of sequences being drawn, which stops endless nesting. Pushes and pops of
 * that state must stay paired, or they affect whatever is drawn next.
 */
#include "Room/Layer_Draw.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <vector>

#include "Code/Code_Error.h"
#include "Font/Font_Class.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Object/Object_Class.h"
#include "Particle/Particle_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Layer.h"
#include "Room/Layer_Tilemap.h"
#include "Room/Room.h"
#include "Room/Room_Draw.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Instance.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Playback.h"
#include "Sequence/Sequence_Track.h"
#include "Sequence/Sequence_TrackKinds.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_FrameRate.h"

namespace
{
// Compared as a whole against INSTANCE_VISIBLE alone: the visible bit must be set and the dead,
// deactivated and deferred-destroy bits must be clear.
constexpr uint32_t kLayerDrawInstanceMask = INSTANCE_DEAD | INSTANCE_DEACTIVATED | INSTANCE_VISIBLE | INSTANCE_DEFERRED_DESTROY;
// Both bits together mean that a sequence made the instance and draws it; one of them alone does
// not keep the layer from drawing it.
constexpr uint32_t kLayerDrawSequenceMask = INSTANCE_SEQUENCE_CREATED | INSTANCE_DRAWN_BY_SEQUENCE;

// The offsets sit in elements 12 and 13, so points multiply from the left: in Matrix_Multiply(a,
// b), a is applied first. The matrix chains below depend on that order.
Matrix LayerDrawTranslation(float x, float y)
{
    Matrix m = Matrix_Identity();
    m[12] = x, m[13] = y;
    return m;
}

Matrix LayerDrawScale(float x, float y)
{
    Matrix m = Matrix_Identity();
    m[0] = x, m[5] = y;
    return m;
}

// A quad over the whole clip space with identity matrices: textured on the white texture while a
// shader is set, so that the shader receives coordinates.
void LayerDrawColourQuad(uint32_t colour)
{
    // All three matrices are saved because the corners are given directly in clip space, from -1
    // to 1, and must not be moved by the current view.
    Matrix world, view, projection;
    GR_Transform_GetMatrix(MATRIX_WORLD, &world);
    GR_Transform_GetMatrix(MATRIX_VIEW, &view);
    GR_Transform_GetMatrix(MATRIX_PROJECTION, &projection);
    const Matrix identity = Matrix_Identity();
    GR_Transform_SetMatrices(&identity, &identity, &identity);
    g_RenderStateManager.PushStates();
    g_RenderStateManager.SetRenderState(RS_CULLMODE, 0);
    g_RenderStateManager.SetRenderState(RS_FOGENABLE, 0);
    static const float kCorners[4][4] = {{-1, -1, 0, 0}, {-1, 1, 0, 1}, {1, -1, 1, 0}, {1, 1, 1, 1}};
    CGLTexture* white = GR_GetWhitePageTexture();
    if (Shader_GetPending() != nullptr && white != nullptr)
    {
        // The vertex layout must match the size passed: 24 bytes with texture coordinates here, 16
        // without them in the other branch. A null result skips the vertices, but the states and
        // matrices are still put back.
        auto* v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(5, white, 24, 4));
        if (v != nullptr)
            for (int32_t i = 0; i < 4; ++i)
                v[i] = GRVertex24{kCorners[i][0], kCorners[i][1], 1.0f, colour, kCorners[i][2], kCorners[i][3]};
    }
    else
    {
        auto* v = static_cast<GRVertex16*>(GR_Batch_AllocVerts(5, nullptr, 16, 4));
        if (v != nullptr)
            for (int32_t i = 0; i < 4; ++i)
                v[i] = GRVertex16{kCorners[i][0], kCorners[i][1], 1.0f, colour};
    }
    // Flushed while the identity matrices and the changed states are still in force; a quad left
    // in the batch past this point could be drawn with the caller's transform.
    GR_Batch_Flush();
    GR_Transform_SetMatrices(&world, &view, &projection);
    g_RenderStateManager.PopStates(0);
}

// The part of a sprite a tile shows, unless its rectangle (either way round) misses the cull
// rectangle.
void LayerDrawTilePart(const GRCullRect& rect, const CLayer* layer, int32_t sprite, float x, float y, float width,
                       float height, float xscale, float yscale, float sourceX, float sourceY, uint32_t blend,
                       float alpha)
{
    // A negative scale puts the far corner on the other side: x 100, width 16 and xscale -1 give
    // x2 = 84. Hence the min and max below. The comparisons are strict, so a tile that just
    // touches the edge is still drawn.
    const float x2 = x + xscale * width, y2 = y + yscale * height;
    if (std::min(x, x2) > rect.right || std::min(y, y2) > rect.bottom || std::max(x, x2) < rect.left ||
        std::max(y, y2) < rect.top)
        return;
    CSprite* s = Sprite_Data(sprite);
    if (s == nullptr) return;
    s->DrawPart(blend, 0, sourceX, sourceY, width, height, x + layer->xoffset, y + layer->yoffset, xscale, yscale,
                alpha);
}
// The order must match TextClipSlot, since a slot number indexes both this table and the values of
// a TextClipRecord. A new state needs an entry in both, at the same place.
constexpr uint32_t kTextClipStates[TEXT_CLIP_STATES] = {RS_STENCILREF,        RS_STENCILENABLE, RS_STENCILFUNC,
                                                         RS_STENCILPASS,       RS_COLORWRITEENABLE, RS_ZWRITEENABLE,
                                                         RS_ALPHATESTENABLE, RS_ALPHATESTREF,  RS_ALPHATESTFUNC};
enum TextClipSlot
{
    kClipStencilRef,
    kClipStencilEnable,
    kClipStencilFunc,
    kClipStencilPass,
    kClipColourWrite,
    kClipDepthWrite,
    kClipAlphaTest,
    kClipAlphaRef,
    kClipAlphaFunc,
};

// The open clip levels and the states saved when the first one opened; made once and reused.
struct TextClipState
{
    std::deque<TextClipRecord> levels;
    TextClipRecord saved;
};
// One state for the whole program, shared by all text drawing. The saved values are written when
// the first level opens and mean nothing before that.
TextClipState g_TextClip;

void TextClipSet(TextClipSlot slot, uint32_t value)
{
    g_RenderStateManager.SetRenderState(kTextClipStates[slot], value);
}

// The frame (0, 0) .. (width + 1, height + 1) drawn untextured into the stencil buffer.
void TextClipFrame(int32_t width, int32_t height)
{
    // The vertices are opaque white because only their coverage matters: both callers turn colour
    // and depth writing off first. The flush at the end draws the frame before the caller changes
    // the stencil states again.
    auto* v = static_cast<GRVertex16*>(GR_Batch_AllocVerts(5, nullptr, 16, 4));
    if (v != nullptr)
    {
        const float z = GR_GetDepth();
        const auto w = static_cast<float>(width + 1), h = static_cast<float>(height + 1);
        v[0] = GRVertex16{0, 0, z, 0xFFFFFFFFu};
        v[1] = GRVertex16{0, h, z, 0xFFFFFFFFu};
        v[2] = GRVertex16{w, 0, z, 0xFFFFFFFFu};
        v[3] = GRVertex16{w, h, z, 0xFFFFFFFFu};
    }
    GR_Batch_Flush();
}

bool TextClipSavedAlphaTestOff()
{
    // Asks about the alpha test as it was before the first level opened, not as it is now. When it
    // was already on, the caller's reference and function are left alone by both opening and
    // closing.
    return g_TextClip.saved.values[kClipAlphaTest] == 0;
}

void TextClipOpen(int32_t width, int32_t height)
{
    TextClipState& c = g_TextClip;
    // The states are saved only for the outermost level. Saving again for an inner level would
    // record the clip's own states, and the last close would then restore those instead of the
    // caller's.
    if (c.levels.empty())
    {
        for (int32_t i = 0; i < TEXT_CLIP_STATES; ++i)
            c.saved.values[i] = g_RenderStateManager.GetRenderState(kTextClipStates[i]);
        TextClipSet(kClipStencilEnable, 1);
    }
    TextClipRecord level;
    // The reference is the number of levels already open plus one: 1 for the first level, 2 for
    // one opened inside it.
    level.values[kClipStencilRef] = static_cast<uint32_t>(c.levels.size()) + 1;
    level.values[kClipStencilFunc] = 5;
    level.values[kClipStencilPass] = 3;
    level.values[kClipColourWrite] = 0;
    level.values[kClipDepthWrite] = 0;
    c.levels.push_back(level);
    // Applied before the frame is drawn, so that the frame reaches the stencil buffer only. The
    // states set after TextClipFrame are those the text itself is drawn with.
    TextClip_ApplyStates(level);
    if (TextClipSavedAlphaTestOff())
    {
        TextClipSet(kClipAlphaTest, 1);
        TextClipSet(kClipAlphaRef, 0);
        TextClipSet(kClipAlphaFunc, 5);
    }
    TextClipFrame(width, height);
    const bool first = c.levels.size() == 1;
    TextClipSet(kClipStencilPass, 7);
    TextClipSet(kClipStencilFunc, first ? 4 : 3);
    TextClipSet(kClipColourWrite, first ? c.saved.values[kClipColourWrite] : 0);
    TextClipSet(kClipDepthWrite, first ? c.saved.values[kClipDepthWrite] : 0);
    if (TextClipSavedAlphaTestOff())
    {
        TextClipSet(kClipAlphaTest, 0);
        TextClipSet(kClipAlphaRef, c.saved.values[kClipAlphaRef]);
        TextClipSet(kClipAlphaFunc, c.saved.values[kClipAlphaFunc]);
    }
}

// Expects the same width and height as the matching TextClipOpen, because the same frame area is
// drawn again to undo the level in the stencil buffer.
void TextClipClose(int32_t width, int32_t height)
{
    TextClipState& c = g_TextClip;
    if (TextClipSavedAlphaTestOff())
    {
        TextClipSet(kClipAlphaTest, 1);
        TextClipSet(kClipAlphaRef, 0);
        TextClipSet(kClipAlphaFunc, 5);
    }
    TextClipSet(kClipStencilPass, 2);
    TextClipSet(kClipStencilFunc, 3);
    TextClipSet(kClipColourWrite, 0);
    TextClipSet(kClipDepthWrite, 0);
    TextClipFrame(width, height);
    if (c.levels.empty()) return;
    const TextClipRecord first = c.levels.front();
    c.levels.pop_front();
    TextClip_ApplyStates(first);
    // Once no level is open, the saved record puts the nine states back to what they were before
    // the first open, including the stencil switch that TextClipOpen turned on.
    if (c.levels.empty()) TextClip_ApplyStates(c.saved);
}
} // namespace

// A slot holding TEXT_CLIP_KEEP is skipped, so a record can change some states and leave the
// others as they are. The writes go in table order.
void TextClip_ApplyStates(const TextClipRecord& record)
{
    for (int32_t i = 0; i < TEXT_CLIP_STATES; ++i)
        if (record.values[i] != TEXT_CLIP_KEEP) g_RenderStateManager.SetRenderState(kTextClipStates[i], record.values[i]);
}

int32_t TextClip_Depth()
{
    return static_cast<int32_t>(g_TextClip.levels.size());
}

// Draws one block of text at (0, 0) of the current world matrix; position, scale and rotation must
// be in that matrix already. Layer text elements and sequence text tracks both end here. The
// global font, colour and alpha are changed for the call and put back at the end, so nothing may
// return in between.
void Layer_DrawTextItem(const char* text, int32_t font, uint32_t colour, uint32_t alignment, bool wrap,
                        const FontEffectParams* effects, bool effectFlag, float alpha, int32_t frameWidth,
                        int32_t frameHeight, float characterSpacing, float lineSpacing, float paragraphSpacing)
{
    const int32_t savedFont = GR_Text_GetFont();
    const uint32_t savedColour = GR_GetColour();
    const double savedAlpha = GR_GetAlpha();
    GR_Text_SetFont(font);
    // Setting the font only records the choice as far as this call is concerned; selecting follows
    // it here and again at the end, and the two are kept together so that layout and drawing use
    // the same font.
    GR_Text_SelectFont();
    GR_SetColour(colour);
    GR_SetAlpha(std::clamp(alpha, 0.0f, 1.0f));
    TStringList lines;
    float width = 0, height = 0;
    // The fraction is dropped, so 2.7 becomes 2. Layout and drawing get the same whole number,
    // which keeps the measured width in line with the drawn one.
    const auto spacing = static_cast<int32_t>(characterSpacing);
    GR_Text_LayoutElement(text, &lines, static_cast<float>(frameWidth), static_cast<float>(frameHeight), alignment,
                          wrap, &width, &height, spacing, lineSpacing, paragraphSpacing);
    // Two pixels of overflow are tolerated: in a frame 100 wide, a laid-out width of 102 is drawn
    // unclipped and 103 is clipped. Unwrapped text is not clipped at all. The result is kept in a
    // variable so that open and close are called as a pair.
    const bool clip = wrap && (width > static_cast<float>(frameWidth) + 2 || height > static_cast<float>(frameHeight) + 2);
    if (clip) TextClipOpen(frameWidth, frameHeight);
    GR_Text_DrawElement(&lines, effects, effectFlag, 0, 0, spacing);
    if (clip) TextClipClose(frameWidth, frameHeight);
    GR_Text_SetFont(savedFont);
    GR_Text_SelectFont();
    GR_SetColour(savedColour);
    GR_SetAlpha(savedAlpha);
}

void Layer_DrawBackground(const GRCullRect& rect, const CLayer* layer, CLayerBackgroundElement* element)
{
    const CBackgroundBlock* b = element->background;
    if (b == nullptr || !b->visible) return;
    CSprite* sprite = Sprite_Data(b->sprite_index);
    if (sprite == nullptr)
    {
        // Without a sprite the background is a plain colour over the whole target. Alpha becomes
        // the top byte: 0.5 gives floor(127.5) = 127, or 0x7F. The clamp keeps an alpha outside
        // 0..1 from spilling into the colour bytes.
        const auto a = static_cast<int32_t>(std::floor(b->blendAlpha * 255.0f));
        const uint32_t colour = (static_cast<uint32_t>(std::clamp(a, 0, 255)) << 24) |
                                (static_cast<uint32_t>(b->blendColour) & 0xFFFFFFu);
        LayerDrawColourQuad(colour);
        return;
    }
    float xscale = b->xscale, yscale = b->yscale;
    // A sprite without width or height is drawn unstretched rather than at an infinite scale.
    if (b->stretch && Run_Room != nullptr && sprite->width > 0 && sprite->height > 0)
    {
        // Stretching replaces the element's own scale: a sprite 64 wide in a room 640 wide gets
        // xscale 10. The casts to float matter, since an integer division would lose the fraction.
        xscale = static_cast<float>(Run_Room->m_width) / static_cast<float>(sprite->width);
        yscale = static_cast<float>(Run_Room->m_height) / static_cast<float>(sprite->height);
    }
    // Checked before the origin is moved, so that a caught error leaves the sprite as it was.
    if (sprite->NineSliceEnabled())
    {
        KQError("Background can't draw sprites that have nine-slice drawing enabled\n");
        return;
    }
    // The sprite record is shared with everything else that draws it, so its origin is zeroed only
    // for this call and restored right after. With a zero origin the tiling starts at the layer's
    // offset.
    const int32_t xOrigin = sprite->xOrigin, yOrigin = sprite->yOrigin;
    sprite->xOrigin = sprite->yOrigin = 0;
    // The image index is cut to a whole frame, so 2.9 draws frame 2. The cull rectangle is passed
    // on as position and size rather than as two corners.
    sprite->DrawTiled(b->htiled, b->vtiled, static_cast<uint32_t>(b->blendColour),
                      static_cast<float>(static_cast<int32_t>(b->image_index)), layer->xoffset, layer->yoffset, xscale,
                      yscale, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, b->blendAlpha);
    sprite->xOrigin = xOrigin, sprite->yOrigin = yOrigin;
}

namespace
{
// An instance's own drawing: its Draw event with it as the drawing instance, else its sprite.
void LayerDrawInstanceItself(Instance* instance)
{
    // An object with a Draw event draws itself entirely: its sprite is not drawn here as well,
    // even when the event draws nothing.
    if (instance->objectRecord != nullptr && instance->objectRecord->HasEvent(EVENT_DRAW, DRAW_EVENT_NORMAL))
    {
        Instance* saved = g_DrawingInstance;
        // The previous drawing instance is put back afterwards rather than cleared, so an event
        // that leads to the drawing of another instance still finds the right one when that is
        // done.
        g_DrawingInstance = instance;
        PerformEventOnInstance(instance, instance, EVENT_DRAW, DRAW_EVENT_NORMAL);
        g_DrawingInstance = saved;
        return;
    }
    if (CSprite* sprite = Sprite_Data(instance->sprite_index))
    {
        if ((instance->m_instanceFlags & INSTANCE_UNTRANSFORMED) != 0)
            sprite->DrawInstanceSimple(instance);
        else
            sprite->DrawInstance(instance);
    }
}
} // namespace

// Returns true only for a deactivated instance, which tells Layer_DrawElements to stop walking the
// layer. Other instances that are not drawn (missing, dead, invisible or about to be destroyed)
// return false, and the walk goes on.
bool Layer_DrawInstance(CLayerInstanceElement* element)
{
    Instance* instance = element->instance;
    if (instance == nullptr) return false;
    const uint32_t flags = instance->m_instanceFlags;
    if ((flags & kLayerDrawInstanceMask) != INSTANCE_VISIBLE) return (flags & INSTANCE_DEACTIVATED) != 0;
    // Sequence_DrawInstanceTrack draws these at their place in the track order; drawing them here
    // too would show them twice.
    if ((flags & kLayerDrawSequenceMask) == kLayerDrawSequenceMask) return false;
    LayerDrawInstanceItself(instance);
    return false;
}

void Layer_DrawTileBlock(const GRCullRect& rect, const CLayer* layer, const CLayerDataElement* element)
{
    // The count is checked against the array size as well, so a chunk is never read past its 32
    // tiles. Tiles are drawn in stored order, the first chunk first, so later tiles cover earlier
    // ones.
    for (const CLayerTileChunk* chunk = element->firstChunk; chunk != nullptr; chunk = chunk->next)
        for (int32_t i = 0; i < chunk->count && i < LAYER_TILE_CHUNK_TILES; ++i)
        {
            const CLayerTile& t = chunk->tiles[i];
            if (!t.visible) continue;
            LayerDrawTilePart(rect, layer, t.tileset, t.x, t.y, static_cast<float>(t.width),
                              static_cast<float>(t.height), t.xscale, t.yscale, static_cast<float>(t.sourceX),
                              static_cast<float>(t.sourceY), static_cast<uint32_t>(t.blend), t.alpha);
        }
}

void Layer_DrawTile(const GRCullRect& rect, const CLayer* layer, const CLayerTileElement* element)
{
    if (!element->visible) return;
    // The element's xo and yo are the top-left corner of the part taken from the sprite, while
    // width and height are its unscaled size.
    LayerDrawTilePart(rect, layer, element->sprite_index, element->x, element->y, static_cast<float>(element->width),
                      static_cast<float>(element->height), element->image_xscale, element->image_yscale,
                      static_cast<float>(element->xo), static_cast<float>(element->yo),
                      static_cast<uint32_t>(element->image_blend), element->image_alpha);
}

void Layer_DrawParticleSystem(const CLayerParticleElement* element)
{
    // The id can name a system that no longer exists, so the lookup is repeated at each draw. A
    // system whose automatic drawing is off is left alone here.
    const ParticleSystem* system = ParticleSystem_Get(element->systemID);
    if (system == nullptr || !system->automaticDraw) return;
    Matrix rotation;
    Matrix_BuildRotationZ(&rotation, element->angle + system->angle);
    // The element scales and turns the system about the system's own position, then shifts it by
    // the element's position. With the system at (100, 50), the element at (10, 0), xscale 2 and
    // no angle, a particle at (110, 50) goes to (10, 0), then (20, 0), then (130, 50).
    Matrix world = Matrix_Multiply(LayerDrawTranslation(-system->x, -system->y),
                                   LayerDrawScale(element->xscale, element->yscale));
    world = Matrix_Multiply(world, rotation);
    world = Matrix_Multiply(world, LayerDrawTranslation(system->x + element->x, system->y + element->y));
    Matrix saved;
    GR_Transform_GetMatrix(MATRIX_WORLD, &saved);
    // The matrix replaces the current world matrix instead of being multiplied with it. The same
    // matrix is handed to the particle system just before it draws.
    GR_Transform_SetMatrix(MATRIX_WORLD, world);
    GR_View_SetChanged();
    ParticleSystem_SetMatrix(element->systemID, world.m);
    ParticleSystem_Draw(element->systemID, static_cast<uint32_t>(element->blend), element->alpha);
    GR_Transform_SetMatrix(MATRIX_WORLD, saved);
}

void Layer_DrawText(const CLayerTextElement* element)
{
    if (element->text == nullptr) return;
    // Built in the order origin, scale, rotation, position, leaving out steps that would change
    // nothing. With xorigin 10, xscale 2 and x 100, text at 10 lands on 100 and text at 15 on 110.
    // Scaling before moving the origin would shift the text.
    Matrix product = Matrix_Identity();
    bool transformed = false;
    auto then = [&](const Matrix& m)
    {
        product = Matrix_Multiply(product, m);
        transformed = true;
    };
    if (element->xorigin != 0 || element->yorigin != 0) then(LayerDrawTranslation(-element->xorigin, -element->yorigin));
    if (element->xscale != 1 || element->yscale != 1) then(LayerDrawScale(element->xscale, element->yscale));
    if (element->angle != 0)
    {
        Matrix rotation;
        Matrix_BuildRotationZ(&rotation, element->angle);
        then(rotation);
    }
    if (element->x != 0 || element->y != 0) then(LayerDrawTranslation(element->x, element->y));
    Matrix saved;
    if (transformed)
    {
        GR_Transform_GetMatrix(MATRIX_WORLD, &saved);
        // The element's transform comes first and the current world matrix second, so the text
        // still follows any transform already in force. The saved matrix is read back under the
        // same flag, as it is filled only in this case.
        GR_Transform_SetMatrix(MATRIX_WORLD, Matrix_Multiply(product, saved));
    }
    Layer_DrawTextItem(element->text, element->font_index, static_cast<uint32_t>(element->blend),
                       static_cast<uint32_t>(element->alignment), element->wrap, nullptr, false, element->alpha,
                       static_cast<int32_t>(element->frame_width), static_cast<int32_t>(element->frame_height),
                       element->char_spacing, element->line_spacing, 0);
    if (transformed) GR_Transform_SetMatrix(MATRIX_WORLD, saved);
}

// The order of the list is the drawing order, and it carries a rule: elements of deactivated
// instances stand at the end of the layer. The walk relies on this to stop early, so code that
// links elements must keep it.
void Layer_DrawElements(const GRCullRect& rect, CLayer* layer)
{
    for (CLayerElement* e = layer->firstElement; e != nullptr;)
    {
        // Read before drawing, because a Draw event runs game code that could remove the element;
        // a released record is reset to its pool values and its link is lost.
        CLayerElement* next = e->next;
        switch (e->type)
        {
            case LAYER_ELEMENT_BACKGROUND:
                Layer_DrawBackground(rect, layer, static_cast<CLayerBackgroundElement*>(e));
                break;
            case LAYER_ELEMENT_INSTANCE:
                // The first deactivated instance ends the walk, since by the list's order only
                // further deactivated ones follow. An active element placed behind it would not be
                // drawn.
                if (Layer_DrawInstance(static_cast<CLayerInstanceElement*>(e))) return;
                break;
            case LAYER_ELEMENT_TILE_BLOCK:
                Layer_DrawTileBlock(rect, layer, static_cast<CLayerDataElement*>(e));
                break;
            case LAYER_ELEMENT_SPRITE:
            {
                const auto* s = static_cast<CLayerSpriteElement*>(e);
                if (CSprite* sprite = Sprite_Data(s->sprite_index))
                    sprite->Draw(static_cast<uint32_t>(s->image_blend), s->image_index, s->x + layer->xoffset,
                                 s->y + layer->yoffset, s->image_xscale, s->image_yscale, s->image_angle,
                                 s->image_alpha);
                break;
            }
            case LAYER_ELEMENT_TILEMAP:
                Tilemap_Draw(rect, layer, static_cast<CLayerTilemapElement*>(e), 0, 0, GR_GetDepth());
                break;
            case LAYER_ELEMENT_PARTICLE:
                Layer_DrawParticleSystem(static_cast<CLayerParticleElement*>(e));
                break;
            case LAYER_ELEMENT_TILE:
                Layer_DrawTile(rect, layer, static_cast<CLayerTileElement*>(e));
                break;
            case LAYER_ELEMENT_TEXT:
                Layer_DrawText(static_cast<CLayerTextElement*>(e));
                break;
            case LAYER_ELEMENT_SEQUENCE:
                Layer_DrawSequence(rect, layer, static_cast<CLayerSequenceElement*>(e));
                break;
            default:
                break;
        }
        e = next;
    }
}

// ---- Sequence elements ---------------------------------------------------------------------------

namespace
{
// How many clip-mask levels enclose what is being drawn, 0 outside any. It is also the stencil
// value of the area where drawing is currently allowed, so it must return to its old value after
// each level.
int32_t g_SequenceClipDepth = 0;
// The sequences being drawn, outermost first: a nested sequence track leading back into one of
// them, or deeper than SEQUENCE_MAX_NESTING, draws nothing.
std::vector<const Sequence*> g_SequenceDrawPath;

// Tracks that carry values rather than something to draw. The walks over tracks skip them without
// moving on in the node list, so a track type missing here would shift the nodes of the tracks
// after it.
bool SeqDrawIsValueTrack(int32_t type)
{
    return type == SEQUENCE_TRACK_REAL || type == SEQUENCE_TRACK_COLOUR || type == SEQUENCE_TRACK_BOOL ||
           type == SEQUENCE_TRACK_STRING || type == SEQUENCE_TRACK_AUDIO_EFFECT;
}

// The keyframe of `track` active at `head` with its index; none for a track without keyframes.
SequenceKeyframe* SeqDrawActiveKeyframe(SequenceTrack* track, float head, float sequenceLength, int32_t* index)
{
    // The index is written only on success, so a caller must check the returned keyframe before
    // using it. SeqDrawKeyframeLength needs exactly such a checked index.
    SequenceKeyframeStore* store = SequenceTrack::GetKeyframeStore(track);
    if (store == nullptr) return nullptr;
    const int32_t at = store->FindKeyframeAt(head, sequenceLength);
    if (at < 0 || at >= store->GetCount()) return nullptr;
    if (index != nullptr) *index = at;
    return store->keyframes[static_cast<size_t>(at)];
}

// A keyframe's length; a stretched one lasts up to the next keyframe (the sequence's end for the last).
float SeqDrawKeyframeLength(SequenceTrack* track, int32_t index, float sequenceLength)
{
    SequenceKeyframeStore* store = SequenceTrack::GetKeyframeStore(track);
    const SequenceKeyframe* key = store->keyframes[static_cast<size_t>(index)];
    if (!key->stretch) return key->length;
    // A stretched keyframe at frame 10 followed by one at 25 lasts 15 frames; as the last one in a
    // sequence of 60 frames it lasts 50. A null next entry counts as no next keyframe.
    if (index + 1 < store->GetCount() && store->keyframes[static_cast<size_t>(index) + 1] != nullptr)
        return store->keyframes[static_cast<size_t>(index) + 1]->frame - key->frame;
    return sequenceLength - key->frame;
}

// Accepts null, so callers can pass the result of the keyframe search straight in and test once.
// They still check the data's kind before casting it.
SequenceKeyframeData* SeqDrawFirstChannel(const SequenceKeyframe* key)
{
    if (key == nullptr || key->channels == nullptr || key->ChannelCount() == 0) return nullptr;
    return key->ChannelAt(0);
}

// The node's two colour multipliers added, times the element's blend colour and alpha.
void SeqDrawColour(const SequenceEvalNode* node, const CLayerSequenceElement* element, uint32_t* colour, float* alpha)
{
    const uint32_t blend = static_cast<uint32_t>(element->image_blend) & 0xFFFFFFu;
    uint32_t out = 0;
    for (int32_t c = 0; c < 3; ++c)
    {
        const float byte = static_cast<float>((blend >> (8 * c)) & 0xFFu);
        // With a multiplier of 0.5, an added 0.25 and a blend byte of 200 the result is 150. The
        // sum can be negative or above 1, and the clamp keeps the channel within its own byte
        // before it is shifted into place.
        const float v = std::clamp((node->colormultiply[c] + node->coloradd[c]) * byte, 0.0f, 255.0f);
        out |= static_cast<uint32_t>(v) << (8 * c);
    }
    *colour = out;
    *alpha = std::clamp((node->colormultiply[3] + node->coloradd[3]) * element->image_alpha, 0.0f, 1.0f);
}

// Turns a speed per second into one per frame of the outer sequence: 15 images per second in a
// sequence running at 60 gives 0.25 images per frame. An outer speed of 0 returns the speed
// unchanged instead of dividing by it.
float SeqDrawRate(float speed, const Sequence* outer)
{
    if (outer->playbackSpeed == 0) return speed;
    return speed / outer->playbackSpeed;
}

// Draws the sprite of the active keyframe. The image comes from the time since the keyframe began,
// unless the node sets an image index. The position is already in the world matrix, so only the
// sprite's origin and the layer offset are added here.
void Sequence_DrawGraphicTrack(CLayer* layer, CLayerSequenceElement* element, SequenceEvalNode* node,
                               SequenceTrack* track, Sequence* sequence, float head, float lastHead)
{
    int32_t index = -1;
    SequenceKeyframe* key = SeqDrawActiveKeyframe(track, head, sequence->length, &index);
    SequenceKeyframeData* data = SeqDrawFirstChannel(key);
    // The kind is checked before the cast below, since the keyframe's data class depends on it.
    if (data == nullptr || data->KeyframeKind() != SEQUENCE_TRACK_GRAPHIC) return;
    CSprite* sprite = Sprite_Data(static_cast<SequenceGraphicKeyframeData*>(data)->spriteIndex);
    if (sprite == nullptr) return;
    float image = 0;
    if (sprite->frameCount > 1)
    {
        const float length = SeqDrawKeyframeLength(track, index, sequence->length);
        // The head is held inside the keyframe. A stretched keyframe at frame 10 with length 15
        // stops at 24, one frame before the next one begins; an unstretched one may reach 25.
        const float limit = key->stretch ? key->frame + length - 1 : key->frame + length;
        const float t = std::min(std::max(head, key->frame), limit);
        const Sequence* own = sprite->frameSequence;
        float speed;
        if (own != nullptr)
        {
            speed = SeqDrawRate(own->playbackSpeed, sequence);
            // For speed type 1 the game's frame rate is multiplied in: a speed of 0.5 in a
            // sequence at 30, with the game at 60, gives 0.5 / 30 * 60 = 1 image per sequence
            // frame.
            if (own->playbackSpeedType == 1) speed *= static_cast<float>(g_FrameRate.Get());
        }
        else
        {
            // A speed of 0 counts as 1 for a sprite without its own frame sequence. Type 1 is used
            // as it is, without conversion to the outer sequence's speed.
            speed = sprite->playbackSpeed == 0 ? 1.0f : sprite->playbackSpeed;
            if (sprite->playbackSpeedType != 1) speed = SeqDrawRate(speed, sequence);
        }
        float position = speed * (t - key->frame);
        // A negative image speed on the node is ignored, and the position keeps the sprite's own
        // speed.
        if ((node->explicitFlags & SEQUENCE_NODE_EXPLICIT_IMAGE_SPEED) != 0 && node->imagespeed >= 0)
            position *= node->imagespeed;
        const int32_t frames = sprite->frameCount;
        // An explicit index wins over the computed position and is held to the existing frames:
        // for 4 frames, -2 gives 0 and 9 gives 3.
        if ((node->explicitFlags & SEQUENCE_NODE_EXPLICIT_IMAGE_INDEX) != 0)
            image = node->imageindex < 0 ? 0.0f : std::min(node->imageindex, static_cast<float>(frames - 1));
        else if (own != nullptr)
        {
            float direction = lastHead > head ? -1.0f : 1.0f;
            // The sprite's own sequence decides how the position wraps. The direction is taken
            // from the last two head positions, so playing backwards is passed on. Without a
            // frames track or its keyframes the first image is shown.
            Sequence_WrapHeadPosition(own, &position, &direction, nullptr, nullptr);
            SequenceTrack* framesTrack = Sequence_SpriteFramesTrack(own);
            image = framesTrack != nullptr && SequenceTrack::GetKeyframeStore(framesTrack) != nullptr
                        ? SequenceTrack::GetSpriteImageAt(framesTrack, position)
                        : 0.0f;
        }
        else
        {
            int32_t whole = static_cast<int32_t>(position) % frames;
            // In C++ the remainder keeps the sign of the dividend: with 4 frames, position -1
            // gives -1 and is corrected to 3, while 9.7 gives 1.
            if (whole < 0) whole += frames;
            image = static_cast<float>(whole);
        }
    }
    uint32_t colour = 0;
    float alpha = 1;
    SeqDrawColour(node, element, &colour, &alpha);
    const float layerX = layer != nullptr ? layer->xoffset : 0.0f;
    const float layerY = layer != nullptr ? layer->yoffset : 0.0f;
    if (sprite->NineSliceEnabled())
    {
        Matrix world;
        GR_Transform_GetMatrix(MATRIX_WORLD, &world);
        // The lengths of the first two matrix rows are the horizontal and vertical scale, whatever
        // the rotation.
        const float sx = std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]);
        const float sy = std::sqrt(world[4] * world[4] + world[5] * world[5] + world[6] * world[6]);
        // The scale is taken out of the matrix and given to the sprite instead, so that nine-slice
        // drawing can resize the middle and keep the borders. For a scale of 2, the row is divided
        // by 2, the sprite is drawn at xscale 2 and an origin of 8 is placed at 16. The test above
        // zero guards the division.
        if ((std::fabs(sx - 1) > 0.001f || std::fabs(sy - 1) > 0.001f) && sx > 0 && sy > 0)
        {
            for (int32_t i = 0; i < 4; ++i)
            {
                world[i] /= sx;
                world[4 + i] /= sy;
            }
            GR_Transform_SetMatrix(MATRIX_WORLD, world);
            sprite->Draw(colour, image, static_cast<float>(sprite->xOrigin) * sx + layerX,
                         static_cast<float>(sprite->yOrigin) * sy + layerY, sx, sy, 0, alpha);
            return;
        }
    }
    // Drawing at the sprite's own origin puts its top-left corner at (0, 0) of the track's space,
    // so the node's matrix alone decides where the sprite stands.
    sprite->Draw(colour, image, static_cast<float>(sprite->xOrigin) + layerX,
                 static_cast<float>(sprite->yOrigin) + layerY, 1, 1, 0, alpha);
}

// Draws a sequence inside a sequence: the outer head is turned into a head position of the nested
// one, then Sequence_DrawTracks runs on the nested tracks with the nodes below this one.
void Sequence_DrawSequenceTrack(const GRCullRect& rect, CLayer* layer, CLayerSequenceElement* element,
                                SequenceEvalNode* node, SequenceTrack* track, Sequence* sequence, float head,
                                float lastHead)
{
    int32_t index = -1;
    SequenceKeyframe* key = SeqDrawActiveKeyframe(track, head, sequence->length, &index);
    SequenceKeyframeData* data = SeqDrawFirstChannel(key);
    if (data == nullptr || data->KeyframeKind() != SEQUENCE_TRACK_SEQUENCE) return;
    Sequence* nested = SequenceManager::GetSequence(static_cast<SequenceSequenceKeyframeData*>(data)->sequence);
    if (nested == nullptr) return;
    const bool looping = std::find(g_SequenceDrawPath.begin(), g_SequenceDrawPath.end(), nested) !=
                         g_SequenceDrawPath.end();
    // Checked before anything is pushed. The list already holds the outermost sequence, so that
    // one counts towards the limit too. The refusal is reported with the element's id and its
    // reason.
    if (looping || static_cast<int32_t>(g_SequenceDrawPath.size()) >= SEQUENCE_MAX_NESTING)
    {
        Sequence_ReportRefusedNesting(element->id, looping);
        return;
    }
    const float length = SeqDrawKeyframeLength(track, index, sequence->length);
    const float whole = std::trunc(head);
    // Compared by whole frames: a keyframe at 10 with length 5 covers heads from 10 up to, but not
    // including, 15.
    if (whole < key->frame || whole >= key->frame + length) return;
    const float last = key->frame + length - 1;
    // Held to the last whole frame of the keyframe: with frame 10 and length 5, a head of 14.6
    // becomes 14 and the local time 4. For a length below 1 the last frame would lie before the
    // first; the max keeps the bounds in order, as std::clamp requires.
    const float local = std::clamp(head, key->frame, std::max(key->frame, last)) - key->frame;
    const float previous = std::clamp(lastHead, key->frame, std::max(key->frame, last)) - key->frame;
    float rate = 1;
    if (sequence->playbackSpeed != 0)
    {
        // A nested sequence at 30 inside one at 60 advances 0.5 frames per outer frame, so local
        // time 4 becomes position 2. With outer speed type 1 the nested speed is used undivided,
        // and with an outer speed of 0 the rate stays 1.
        rate = nested->playbackSpeed;
        if (sequence->playbackSpeedType != 1) rate /= sequence->playbackSpeed;
    }
    if ((node->explicitFlags & SEQUENCE_NODE_EXPLICIT_IMAGE_SPEED) != 0) rate *= node->imagespeed;
    float direction = lastHead > head ? -1.0f : 1.0f;
    float position = local * rate;
    Sequence_WrapHeadPosition(nested, &position, &direction, nullptr, nullptr);
    // Pushed before the recursion so that a track inside can recognise this sequence. The path
    // levels below end with the scope, but this entry needs the explicit pop, so no return may
    // come in between.
    g_SequenceDrawPath.push_back(nested);
    SequencePathLevel keyLevel(key);
    SequencePathLevel dataLevel(data);
    SequencePathLevel sequenceLevel(nested);
    Sequence_DrawTracks(rect, layer, element, node->activeTracks, nested->firstTrack, nested, position,
                        previous * rate, direction);
    g_SequenceDrawPath.pop_back();
}

void Sequence_DrawTextTrack(CLayerSequenceElement* element, SequenceEvalNode* node, SequenceTrack* track,
                            Sequence* sequence, float head)
{
    SequenceKeyframeData* data = SeqDrawFirstChannel(SeqDrawActiveKeyframe(track, head, sequence->length, nullptr));
    if (data == nullptr || data->KeyframeKind() != SEQUENCE_TRACK_TEXT) return;
    const auto* text = static_cast<SequenceTextKeyframeData*>(data);
    if (text->text == nullptr) return;
    // One bit per parameter code, shifted as a 64-bit value so that codes of 32 and above work. A
    // parameter whose bit is clear gets a default: -1 for the frame size, 0 for the spacings.
    const auto set = [node](int32_t code) { return (node->setMask & (uint64_t{1} << code)) != 0; };
    const bool framed = set(SEQUENCE_PARAM_FRAME_SIZE);
    const int32_t frameWidth = framed ? static_cast<int32_t>(node->frameSizeX) : -1;
    const int32_t frameHeight = framed ? static_cast<int32_t>(node->frameSizeY) : -1;
    const float characterSpacing = set(SEQUENCE_PARAM_CHARACTER_SPACING) ? node->characterSpacing : 0.0f;
    const float lineSpacing = set(SEQUENCE_PARAM_LINE_SPACING) ? node->lineSpacing : 0.0f;
    const float paragraphSpacing = set(SEQUENCE_PARAM_PARAGRAPH_SPACING) ? node->paragraphSpacing : 0.0f;
    FontEffectParams effects;
    bool effectFlag = false;
    // The node's effects are copied field by field into the form the font code takes. Without
    // effects on the node a null pointer is passed on, not an empty set.
    if (const SequenceTextEffects* e = node->textEffects)
    {
        effectFlag = e->effectsEnabled;
        effects.enabled = e->effectsEnabled;
        effects.thickness = e->thickness;
        effects.coreColour = e->coreColour;
        effects.coreAlpha = e->coreAlpha;
        effects.glowEnable = e->glowEnabled;
        effects.glowStart = e->glowStart;
        effects.glowEnd = e->glowEnd;
        effects.glowColour = e->glowColour;
        effects.glowAlpha = e->glowAlpha;
        effects.outlineEnable = e->outlineEnabled;
        effects.outlineDistance = e->outlineDistance;
        effects.outlineColour = e->outlineColour;
        effects.outlineAlpha = e->outlineAlpha;
        effects.dropShadowEnable = e->dropShadowEnabled;
        effects.dropShadowSoftness = e->shadowSoftness;
        effects.dropShadowOffsetX = e->shadowOffsetX;
        effects.dropShadowOffsetY = e->shadowOffsetY;
        effects.dropShadowColour = e->shadowColour;
        effects.dropShadowAlpha = e->shadowAlpha;
    }
    uint32_t colour = 0;
    float alpha = 1;
    SeqDrawColour(node, element, &colour, &alpha);
    Layer_DrawTextItem(text->text, text->fontIndex, colour, static_cast<uint32_t>(text->alignment), text->wrap,
                       node->textEffects != nullptr ? &effects : nullptr, effectFlag, alpha, frameWidth, frameHeight,
                       characterSpacing, lineSpacing, paragraphSpacing);
}

// The instances the active keyframe's channels bound, drawn in room space (the evaluation moved
// them) when they are visible, drawn by their sequence and alive.
void Sequence_DrawInstanceTrack(CLayerSequenceElement* element, SequenceTrack* track, Sequence* sequence, float head)
{
    // The bindings belong to the playing instance, not to the sequence, so two elements showing
    // the same sequence each find their own objects.
    SequenceInstance* instance = SequenceManager::GetInstance(element->instanceIndex);
    SequenceKeyframe* key = SeqDrawActiveKeyframe(track, head, sequence->length, nullptr);
    if (instance == nullptr || key == nullptr || key->channels == nullptr) return;
    constexpr uint32_t kDrawn = INSTANCE_VISIBLE | INSTANCE_DRAWN_BY_SEQUENCE;
    constexpr uint32_t kTested =
        INSTANCE_DEAD | INSTANCE_DEACTIVATED | INSTANCE_VISIBLE | INSTANCE_DEFERRED_DESTROY | INSTANCE_DRAWN_BY_SEQUENCE;
    SequencePathLevel keyLevel(key);
    Matrix saved;
    GR_Transform_GetMatrix(MATRIX_WORLD, &saved);
    // Bound instances already hold room positions, so the track's matrix must not be applied to
    // them a second time.
    GR_Transform_SetMatrix(MATRIX_WORLD, Matrix_Identity());
    const int32_t channels = key->ChannelCount();
    for (int32_t c = 0; c < channels; ++c)
    {
        SequenceKeyframeData* data = key->ChannelAt(c);
        if (data == nullptr) continue;
        SequencePathLevel dataLevel(data);
        // The current path is the key of the binding. It is made of the levels pushed on the way
        // here, including the keyframe and the channel's data; leaving one out or changing the
        // order would make the search miss.
        const SequenceInstanceBinding* binding = instance->instanceBindings.Find(SequencePath_Current());
        Instance* bound = binding != nullptr && binding->instanceID >= 0
                              ? Instance_From(InstanceIdMap_Find(binding->instanceID))
                              : nullptr;
        // Visible and drawn-by-sequence must both be set and the three other tested bits clear.
        // The id is looked up again at each draw, so an instance that has gone is skipped.
        if (bound != nullptr && (bound->m_instanceFlags & kTested) == kDrawn) LayerDrawInstanceItself(bound);
    }
    GR_Transform_SetMatrix(MATRIX_WORLD, saved);
}

// The particle system of the active keyframe (made when the keyframe is new to the track), tinted
// by the node's colour and drawn under its matrix.
void Sequence_DrawParticleTrack(CLayerSequenceElement* element, SequenceEvalNode* node, SequenceTrack* track,
                                Sequence* sequence, float head)
{
    SequenceInstance* instance = SequenceManager::GetInstance(element->instanceIndex);
    if (instance == nullptr) return;
    // A result of -1 means there is no system to draw at this head position.
    const int32_t system = instance->BindParticleSystem(track, head, sequence->length);
    if (system == -1) return;
    uint32_t colour = 0;
    float alpha = 1;
    SeqDrawColour(node, element, &colour, &alpha);
    ParticleSystem_Draw(system, colour, alpha);
}

// The states a clip level changes, read on entry and put back where the level needs them.
struct SeqClipStates
{
    // The order matters: Write takes a count, and the first five states can be put back while the
    // four stencil states after them stay set.
    static constexpr uint32_t kStates[] = {RS_COLORWRITEENABLE, RS_ZWRITEENABLE, RS_ALPHATESTENABLE,
                                           RS_ALPHATESTREF,     RS_ALPHATESTFUNC, RS_STENCILENABLE,
                                           RS_STENCILFUNC,      RS_STENCILREF,    RS_STENCILPASS};
    uint32_t values[std::size(kStates)] = {};

    void Read()
    {
        for (size_t i = 0; i < std::size(kStates); ++i)
            values[i] = g_RenderStateManager.GetRenderState(kStates[i]);
    }
    // The first `count` states (colour write, depth write and the three alpha-test states are the
    // first five).
    void Write(size_t count) const
    {
        for (size_t i = 0; i < count && i < std::size(kStates); ++i)
            g_RenderStateManager.SetRenderState(kStates[i], values[i]);
    }
};

// Prepares the drawing of a mask with colour and depth writing off, so that its shape reaches the
// stencil only. `depth` is the stencil reference; `stencilPass` decides whether the pass raises or
// lowers the level.
void SeqClipMaskPass(uint32_t stencilPass, int32_t depth)
{
    RenderStateManager& rs = g_RenderStateManager;
    rs.SetRenderState(RS_ALPHATESTENABLE, 1);
    rs.SetRenderState(RS_ALPHATESTREF, 0);
    rs.SetRenderState(RS_ALPHATESTFUNC, 5);
    rs.SetRenderState(RS_STENCILENABLE, 1);
    rs.SetRenderState(RS_STENCILFUNC, 3);
    rs.SetRenderState(RS_COLORWRITEENABLE, 0);
    rs.SetRenderState(RS_ZWRITEENABLE, 0);
    rs.SetRenderState(RS_STENCILREF, static_cast<uint32_t>(depth));
    rs.SetRenderState(RS_STENCILPASS, stencilPass);
}

// Works in three passes: the mask into the stencil, the subject where the mask was, and the mask
// again to undo the first pass. At depth 0 the mask raises 0 to 1; a clip mask within the subject
// raises 1 to 2 and lowers it again; the last pass brings 1 back to 0.
void Sequence_DrawClipMaskTrack(const GRCullRect& rect, CLayer* layer, CLayerSequenceElement* element,
                                SequenceEvalNode* node, SequenceTrack* track, Sequence* sequence, float head,
                                float lastHead, float direction)
{
    SequenceTrack* mask = nullptr;
    SequenceTrack* subject = nullptr;
    SequenceEvalNode* maskNode = nullptr;
    SequenceEvalNode* subjectNode = nullptr;
    SequenceEvalNode* cursor = node->activeTracks;
    for (SequenceTrack* t = track->firstChild; t != nullptr && cursor != nullptr; t = t->next)
    {
        // The same skip rule as in Sequence_DrawTracks, so that the node cursor stays with its
        // track. The first enabled mask and the first enabled subject are used; further ones are
        // passed over but still use up a node.
        if (SeqDrawIsValueTrack(t->type) || !t->IsEnabled()) continue;
        if (t->type == SEQUENCE_TRACK_CLIP_MASK_MASK && mask == nullptr) mask = t, maskNode = cursor;
        if (t->type == SEQUENCE_TRACK_CLIP_MASK_SUBJECT && subject == nullptr) subject = t, subjectNode = cursor;
        cursor = cursor->next;
    }
    // Without both parts nothing is drawn, not even a subject alone. The return comes before any
    // state is changed.
    if (mask == nullptr || subject == nullptr) return;
    const int32_t depth = g_SequenceClipDepth;
    RenderStateManager& rs = g_RenderStateManager;
    SeqClipStates entry;
    // Read before the mask pass changes the states. The outermost level restores itself through
    // the state stack; an inner level writes these values back, because its enclosing subject is
    // still being drawn.
    entry.Read();
    if (depth == 0) rs.PushStates();

    // The mask raises the stencil from `depth` to depth + 1 where its alpha is above 0.
    SeqClipMaskPass(7, depth);
    g_SequenceClipDepth = depth + 1;
    {
        // Sequence_DrawTracks skips the mask and subject tracks themselves, so their path level is
        // pushed here and only their children are drawn.
        SequencePathLevel maskLevel(mask);
        Sequence_DrawTracks(rect, layer, element, maskNode->activeTracks, mask->firstChild, sequence, head, lastHead,
                            direction);
    }
    g_SequenceClipDepth = depth;

    // The subject shows only where the stencil reached depth + 1. The colour, depth and alpha-test
    // states come back at every level, so that an inner subject draws too, and the subject is drawn
    // at level depth + 1, so that a clip mask inside it masks within this one.
    entry.Write(5);
    rs.SetRenderState(RS_STENCILREF, static_cast<uint32_t>(depth + 1));
    rs.SetRenderState(RS_STENCILPASS, 1);
    g_SequenceClipDepth = depth + 1;
    {
        SequencePathLevel subjectLevel(subject);
        Sequence_DrawTracks(rect, layer, element, subjectNode->activeTracks, subject->firstChild, sequence, head,
                            lastHead, direction);
    }
    g_SequenceClipDepth = depth;

    // The mask again lowers the stencil back to `depth`.
    SeqClipMaskPass(8, depth + 1);
    g_SequenceClipDepth = depth + 1;
    {
        SequencePathLevel maskLevel(mask);
        Sequence_DrawTracks(rect, layer, element, maskNode->activeTracks, mask->firstChild, sequence, head, lastHead,
                            direction);
    }
    g_SequenceClipDepth = depth;
    if (depth == 0)
        rs.PopStates(0);
    else
        entry.Write(std::size(SeqClipStates::kStates)); // the enclosing level's subject continues
}
} // namespace

int32_t Sequence_ClipDepth()
{
    return g_SequenceClipDepth;
}

// Walks a list of sibling tracks and their evaluated nodes together. Value tracks and disabled
// tracks have no node to consume: with the tracks real, graphic, text and the nodes n1, n2, the
// graphic takes n1 and the text n2.
void Sequence_DrawTracks(const GRCullRect& rect, CLayer* layer, CLayerSequenceElement* element,
                         SequenceEvalNode* node, SequenceTrack* tracks, Sequence* sequence, float head,
                         float lastHead, float direction)
{
    for (SequenceTrack* track = tracks; track != nullptr; track = track->next)
    {
        if (SeqDrawIsValueTrack(track->type) || !track->IsEnabled()) continue;
        SequenceEvalNode* current = node;
        // The node list moves on before the visibility test, because an invisible track has a node
        // too. Testing first would give its node to the next track.
        if (node != nullptr) node = node->next;
        if (!track->IsVisible() || current == nullptr) continue;
        if (track->type == SEQUENCE_TRACK_CLIP_MASK_MASK || track->type == SEQUENCE_TRACK_CLIP_MASK_SUBJECT)
            continue;
        SequencePathLevel level(track);
        Matrix saved, local;
        GR_Transform_GetMatrix(MATRIX_WORLD, &saved);
        for (int32_t i = 0; i < 16; ++i)
            local[i] = current->matrix[i];
        // The node's matrix is applied first and the parent's second, so a child is placed in the
        // space of its parent track. The saved matrix returns at the end of the pass, so siblings
        // do not affect each other.
        GR_Transform_SetMatrix(MATRIX_WORLD, Matrix_Multiply(local, saved));
        switch (track->type)
        {
            case SEQUENCE_TRACK_GRAPHIC:
                Sequence_DrawGraphicTrack(layer, element, current, track, sequence, head, lastHead);
                break;
            case SEQUENCE_TRACK_SEQUENCE:
                Sequence_DrawSequenceTrack(rect, layer, element, current, track, sequence, head, lastHead);
                break;
            case SEQUENCE_TRACK_TEXT:
                Sequence_DrawTextTrack(element, current, track, sequence, head);
                break;
            case SEQUENCE_TRACK_INSTANCE:
                Sequence_DrawInstanceTrack(element, track, sequence, head);
                break;
            case SEQUENCE_TRACK_PARTICLE:
                Sequence_DrawParticleTrack(element, current, track, sequence, head);
                break;
            case SEQUENCE_TRACK_CLIP_MASK:
                Sequence_DrawClipMaskTrack(rect, layer, element, current, track, sequence, head, lastHead,
                                           direction);
                break;
            default:
                break;
        }
        // A clip-mask track draws its own sub-tracks; a sequence track's children are the nodes of
        // its nested sequence.
        if (track->firstChild != nullptr && track->type != SEQUENCE_TRACK_CLIP_MASK &&
            track->type != SEQUENCE_TRACK_SEQUENCE)
            Sequence_DrawTracks(rect, layer, element, current->activeTracks, track->firstChild, sequence, head,
                                lastHead, direction);
        GR_Transform_SetMatrix(MATRIX_WORLD, saved);
    }
}

void Sequence_DrawWithOrigin(const GRCullRect& rect, CLayer* layer, CLayerSequenceElement* element,
                             SequenceEvalNode* node, Sequence* sequence, bool ignoreOrigin, float head,
                             float lastHead, float direction)
{
    const bool shifted = !ignoreOrigin && (sequence->xorigin != 0 || sequence->yorigin != 0);
    Matrix saved;
    if (shifted)
    {
        GR_Transform_GetMatrix(MATRIX_WORLD, &saved);
        // The shift is applied before the transform already in force, so the sequence is scaled
        // and turned about its origin: with an origin of (32, 32), that point lands on the
        // element's position.
        GR_Transform_SetMatrix(MATRIX_WORLD,
                               Matrix_Multiply(LayerDrawTranslation(-sequence->xorigin, -sequence->yorigin), saved));
    }
    Sequence_DrawTracks(rect, layer, element, node, sequence->firstTrack, sequence, head, lastHead, direction);
    if (shifted) GR_Transform_SetMatrix(MATRIX_WORLD, saved);
}

void Layer_DrawSequence(const GRCullRect& rect, CLayer* layer, CLayerSequenceElement* element)
{
    if (element == nullptr) return;
    // Comes first because the nodes drawn below are read from the instance after it. A sequence
    // that yields no instance or no nodes draws nothing.
    Sequence_Evaluate(element, SEQUENCE_EVALUATE_ONLY);
    SequenceInstance* instance = SequenceManager::GetInstance(element->instanceIndex);
    if (instance == nullptr || instance->activeTracks == nullptr) return;
    Sequence* sequence = SequenceManager::GetSequence(instance->sequence);
    if (sequence == nullptr) return;
    const bool transformed = element->x != 0 || element->y != 0 || element->image_angle != 0 ||
                             element->image_xscale != 1 || element->image_yscale != 1;
    Matrix saved;
    if (transformed)
    {
        GR_Transform_GetMatrix(MATRIX_WORLD, &saved);
        Matrix rotation;
        Matrix_BuildRotationZ(&rotation, element->image_angle);
        Matrix placed = Matrix_Multiply(LayerDrawScale(element->image_xscale, element->image_yscale), rotation);
        // The position can be written straight into the matrix, since scale and rotation leave
        // these two elements at 0. It is therefore neither scaled nor turned: the element's x and
        // y stay as given.
        placed[12] = element->x, placed[13] = element->y;
        GR_Transform_SetMatrix(MATRIX_WORLD, Matrix_Multiply(placed, saved));
    }
    // The outermost entry of the path, so that a nested track leading back to this sequence is
    // refused. It is removed again after drawing, before the world matrix is put back.
    g_SequenceDrawPath.push_back(sequence);
    SequencePathLevel level(sequence);
    Sequence_DrawWithOrigin(rect, layer, element, instance->activeTracks, sequence, false, instance->headPosition,
                            instance->lastHeadPosition, instance->headDirection);
    g_SequenceDrawPath.pop_back();
    if (transformed) GR_Transform_SetMatrix(MATRIX_WORLD, saved);
}
