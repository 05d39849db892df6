#include "Room/Layer_Draw.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "Code/Code_Error.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Particle/Particle_Main.h"
#include "Room/Layer.h"
#include "Room/Layer_Tilemap.h"
#include "Room/Room.h"
#include "Room/Room_Draw.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"

namespace
{
constexpr uint32_t kLayerDrawInstanceMask = INSTANCE_DEAD | INSTANCE_DEACTIVATED | INSTANCE_VISIBLE | INSTANCE_DEFERRED_DESTROY;
constexpr uint32_t kLayerDrawSequenceMask = INSTANCE_SEQUENCE_CREATED | INSTANCE_DRAWN_BY_SEQUENCE;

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
    const float x2 = x + xscale * width, y2 = y + yscale * height;
    if (std::min(x, x2) > rect.right || std::min(y, y2) > rect.bottom || std::max(x, x2) < rect.left ||
        std::max(y, y2) < rect.top)
        return;
    CSprite* s = Sprite_Data(sprite);
    if (s == nullptr) return;
    s->DrawPart(blend, 0, sourceX, sourceY, width, height, x + layer->xoffset, y + layer->yoffset, xscale, yscale,
                alpha);
}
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
TextClipState g_TextClip;

void TextClipSet(TextClipSlot slot, uint32_t value)
{
    g_RenderStateManager.SetRenderState(kTextClipStates[slot], value);
}

// The frame (0, 0) .. (width + 1, height + 1) drawn untextured into the stencil buffer.
void TextClipFrame(int32_t width, int32_t height)
{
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
    return g_TextClip.saved.values[kClipAlphaTest] == 0;
}

void TextClipOpen(int32_t width, int32_t height)
{
    TextClipState& c = g_TextClip;
    if (c.levels.empty())
    {
        for (int32_t i = 0; i < TEXT_CLIP_STATES; ++i)
            c.saved.values[i] = g_RenderStateManager.GetRenderState(kTextClipStates[i]);
        TextClipSet(kClipStencilEnable, 1);
    }
    TextClipRecord level;
    level.values[kClipStencilRef] = static_cast<uint32_t>(c.levels.size()) + 1;
    level.values[kClipStencilFunc] = 5;
    level.values[kClipStencilPass] = 3;
    level.values[kClipColourWrite] = 0;
    level.values[kClipDepthWrite] = 0;
    c.levels.push_back(level);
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
    if (c.levels.empty()) TextClip_ApplyStates(c.saved);
}
} // namespace

void TextClip_ApplyStates(const TextClipRecord& record)
{
    for (int32_t i = 0; i < TEXT_CLIP_STATES; ++i)
        if (record.values[i] != TEXT_CLIP_KEEP) g_RenderStateManager.SetRenderState(kTextClipStates[i], record.values[i]);
}

int32_t TextClip_Depth()
{
    return static_cast<int32_t>(g_TextClip.levels.size());
}

void Layer_DrawTextItem(const char* text, int32_t font, uint32_t colour, uint32_t alignment, bool wrap,
                        const FontEffectParams* effects, bool effectFlag, float alpha, int32_t frameWidth,
                        int32_t frameHeight, float characterSpacing, float lineSpacing, float paragraphSpacing)
{
    const int32_t savedFont = GR_Text_GetFont();
    const uint32_t savedColour = GR_GetColour();
    const double savedAlpha = GR_GetAlpha();
    GR_Text_SetFont(font);
    GR_Text_SelectFont();
    GR_SetColour(colour);
    GR_SetAlpha(std::clamp(alpha, 0.0f, 1.0f));
    TStringList lines;
    float width = 0, height = 0;
    const auto spacing = static_cast<int32_t>(characterSpacing);
    GR_Text_LayoutElement(text, &lines, static_cast<float>(frameWidth), static_cast<float>(frameHeight), alignment,
                          wrap, &width, &height, spacing, lineSpacing, paragraphSpacing);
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
        xscale = static_cast<float>(Run_Room->m_width) / static_cast<float>(sprite->width);
        yscale = static_cast<float>(Run_Room->m_height) / static_cast<float>(sprite->height);
    }
    // Checked before the origin is moved, so that a caught error leaves the sprite as it was.
    if (sprite->NineSliceEnabled())
    {
        KQError("Background can't draw sprites that have nine-slice drawing enabled\n");
        return;
    }
    const int32_t xOrigin = sprite->xOrigin, yOrigin = sprite->yOrigin;
    sprite->xOrigin = sprite->yOrigin = 0;
    sprite->DrawTiled(b->htiled, b->vtiled, static_cast<uint32_t>(b->blendColour),
                      static_cast<float>(static_cast<int32_t>(b->image_index)), layer->xoffset, layer->yoffset, xscale,
                      yscale, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, b->blendAlpha);
    sprite->xOrigin = xOrigin, sprite->yOrigin = yOrigin;
}

bool Layer_DrawInstance(CLayerInstanceElement* element)
{
    Instance* instance = element->instance;
    if (instance == nullptr) return false;
    const uint32_t flags = instance->m_instanceFlags;
    if ((flags & kLayerDrawInstanceMask) != INSTANCE_VISIBLE) return (flags & INSTANCE_DEACTIVATED) != 0;
    if ((flags & kLayerDrawSequenceMask) == kLayerDrawSequenceMask) return false;
    if (instance->objectRecord != nullptr && instance->objectRecord->HasEvent(EVENT_DRAW, DRAW_EVENT_NORMAL))
    {
        Instance* saved = g_DrawingInstance;
        g_DrawingInstance = instance;
        PerformEventOnInstance(instance, instance, EVENT_DRAW, DRAW_EVENT_NORMAL);
        g_DrawingInstance = saved;
        return false;
    }
    if (CSprite* sprite = Sprite_Data(instance->sprite_index))
    {
        if ((flags & INSTANCE_UNTRANSFORMED) != 0)
            sprite->DrawInstanceSimple(instance);
        else
            sprite->DrawInstance(instance);
    }
    return false;
}

void Layer_DrawTileBlock(const GRCullRect& rect, const CLayer* layer, const CLayerDataElement* element)
{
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
    LayerDrawTilePart(rect, layer, element->sprite_index, element->x, element->y, static_cast<float>(element->width),
                      static_cast<float>(element->height), element->image_xscale, element->image_yscale,
                      static_cast<float>(element->xo), static_cast<float>(element->yo),
                      static_cast<uint32_t>(element->image_blend), element->image_alpha);
}

void Layer_DrawParticleSystem(const CLayerParticleElement* element)
{
    const ParticleSystem* system = ParticleSystem_Get(element->systemID);
    if (system == nullptr || !system->automaticDraw) return;
    Matrix rotation;
    Matrix_BuildRotationZ(&rotation, element->angle + system->angle);
    Matrix world = Matrix_Multiply(LayerDrawTranslation(-system->x, -system->y),
                                   LayerDrawScale(element->xscale, element->yscale));
    world = Matrix_Multiply(world, rotation);
    world = Matrix_Multiply(world, LayerDrawTranslation(system->x + element->x, system->y + element->y));
    Matrix saved;
    GR_Transform_GetMatrix(MATRIX_WORLD, &saved);
    GR_Transform_SetMatrix(MATRIX_WORLD, world);
    GR_View_SetChanged();
    ParticleSystem_SetMatrix(element->systemID, world.m);
    ParticleSystem_Draw(element->systemID, static_cast<uint32_t>(element->blend), element->alpha);
    GR_Transform_SetMatrix(MATRIX_WORLD, saved);
}

void Layer_DrawText(const CLayerTextElement* element)
{
    if (element->text == nullptr) return;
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
        GR_Transform_SetMatrix(MATRIX_WORLD, Matrix_Multiply(product, saved));
    }
    Layer_DrawTextItem(element->text, element->font_index, static_cast<uint32_t>(element->blend),
                       static_cast<uint32_t>(element->alignment), element->wrap, nullptr, false, element->alpha,
                       static_cast<int32_t>(element->frame_width), static_cast<int32_t>(element->frame_height),
                       element->char_spacing, element->line_spacing, 0);
    if (transformed) GR_Transform_SetMatrix(MATRIX_WORLD, saved);
}

void Layer_DrawElements(const GRCullRect& rect, CLayer* layer)
{
    for (CLayerElement* e = layer->firstElement; e != nullptr;)
    {
        CLayerElement* next = e->next;
        switch (e->type)
        {
            case LAYER_ELEMENT_BACKGROUND:
                Layer_DrawBackground(rect, layer, static_cast<CLayerBackgroundElement*>(e));
                break;
            case LAYER_ELEMENT_INSTANCE:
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
            default:
                break;
        }
        e = next;
    }
}
