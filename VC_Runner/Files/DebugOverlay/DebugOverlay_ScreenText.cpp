/*
 * Switches the renderer to pixel coordinates and back, and draws text there as textured quads sent
 * through the vertex batch. The begin call stores the render states and matrices in g_text, and
 * the end call puts them back from there. The font page is loaded on demand by FontTexture, but
 * only after DebugText_Reset has asked for it and once the device is ready. Glyph sizes come from
 * an embedded table and not from the texture, so measuring text works without a device.
 */
#include "DebugOverlay/DebugOverlay_ScreenText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Graphics/Graphics_Embedded.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"

namespace
{
// Holds the font page with its load request and the state saved by DebugOverlay_BeginScreenDraw.
// There is room for one saved state, so each begin needs its end before the next begin.
struct ScreenTextState
{
    int32_t fontPage = -1;
    bool loadPending = false;
    float lineHeight = 15.0f;
    // The state saved by the begin of screen drawing.
    bool active = false;
    uint32_t zEnable = 0, cull = 0, lighting = 0, fog = 0;
    Matrix view{}, projection{};
};
ScreenTextState g_text;

// The font's page, made at its first use after a graphics start: a page made in the middle of the
// start would upload at once on whatever texture stage is active.
CGLTexture* FontTexture()
{
    if (g_text.fontPage < 0 && g_text.loadPending && GR_IsDeviceReady())
    {
        // Cleared before the load, so there is one attempt per reset; a failed load is not
        // repeated on every draw.
        g_text.loadPending = false;
        // Its upload binds it on the active stage: the stage the font is drawn from.
        Texture_ForceActiveStage(0);
        g_text.fontPage = Embedded_LoadImage(EMBEDDED_DEBUG_FONT_IMAGE);
    }
    return g_text.fontPage >= 0 ? GR_Texture_GetGLTexture(g_text.fontPage) : nullptr;
}

// The table starts at the space character, so c must lie in 32 to 136, which callers check. An
// entry holds the left and top texel of the glyph in the page, then its width and height.
const uint8_t* Glyph(int32_t c)
{
    return Embedded_DebugFontGlyphs()[c - 32];
}
} // namespace

void DebugText_Reset()
{
    // The graphics start cleared the pages: the font's is made again at its next use.
    g_text.fontPage = -1;
    g_text.loadPending = true;
    g_text.lineHeight = static_cast<float>(Glyph('@')[3]) + 2.0f;
}

float DebugText_LineHeight()
{
    return g_text.lineHeight;
}

int32_t DebugText_FontPage()
{
    // Called for its side effect of loading the page when that is due; the page number is then
    // read from g_text.
    FontTexture();
    return g_text.fontPage;
}

void DebugOverlay_BeginScreenDraw()
{
    ScreenTextState& t = g_text;
    RenderStateManager& states = g_RenderStateManager;
    // Pushed before anything changes; the matching PopStates is the last step of
    // DebugOverlay_EndScreenDraw.
    states.PushStates();
    t.active = true;
    t.zEnable = states.GetRenderState(RS_ZTESTENABLE);
    t.cull = states.GetRenderState(RS_CULLMODE);
    t.lighting = states.GetRenderState(RS_LIGHTING);
    t.fog = states.GetRenderState(RS_FOGENABLE);
    GR_Transform_GetMatrix(MATRIX_VIEW, &t.view);
    GR_Transform_GetMatrix(MATRIX_PROJECTION, &t.projection);
    const int32_t w = GR_GetDisplayWidth(), h = GR_GetDisplayHeight();
    // A display size of zero is replaced by 1 because the view offsets divide by it.
    const float fw = static_cast<float>(w > 0 ? w : 1), fh = static_cast<float>(h > 0 ? h : 1);
    Matrix view = Matrix_Identity();
    // Moves the origin from the centre of the display to its top-left corner: at a width of 1920,
    // x is shifted by -960 and a tiny fraction of a pixel. The negated height passed to the
    // projection makes y grow downwards, and 16000 puts the text's z of 0.7 well inside the range
    // from 1 to 32000.
    view[12] = -static_cast<float>(w / 2) - 1.0f / fw;
    view[13] = -static_cast<float>(h / 2) + 1.0f / fh;
    view[14] = 16000.0f;
    Matrix projection;
    Matrix_BuildOrtho(&projection, fw, -fh, 1.0f, 32000.0f);
    const Matrix world = Matrix_Identity();
    GR_Transform_SetMatrices(&world, &view, &projection);
    states.SetRenderState(RS_CULLMODE, 0);
    // Without the depth test, later quads cover earlier ones although all text shares one z, which
    // the outlined text relies on.
    states.SetRenderState(RS_ZTESTENABLE, 0);
    states.SetRenderState(RS_LIGHTING, 0);
    states.SetRenderState(RS_FOGENABLE, 0);
    states.SetRenderState(RS_BLENDENABLE, 1);
    if (GR_IsDeviceReady()) SetTexture(0, FontTexture());
}

void DebugOverlay_EndScreenDraw()
{
    ScreenTextState& t = g_text;
    // An end without a begin does nothing, so stale saved matrices are not applied.
    if (!t.active) return;
    t.active = false;
    RenderStateManager& states = g_RenderStateManager;
    if (GR_IsDeviceReady()) SetTexture(0, nullptr);
    states.SetRenderState(RS_CULLMODE, t.cull);
    states.SetRenderState(RS_ZTESTENABLE, t.zEnable);
    states.SetRenderState(RS_LIGHTING, t.lighting);
    states.SetRenderState(RS_FOGENABLE, t.fog);
    states.SetRenderState(RS_BLENDENABLE, 1);
    GR_Transform_SetMatrices(nullptr, &t.view, &t.projection);
    states.PopStates(0);
}

int32_t DebugText_Draw(uint32_t colour, const char* text, int32_t maxChars, float x, float y, float xScale,
                       float yScale)
{
    if (text == nullptr || maxChars < 1 || text[0] == 0) return 0;
    int32_t length = 0;
    // Stops at maxChars, so the text needs no terminator when it is at least that long.
    while (length < maxChars && text[length] != 0)
        ++length;
    const float spaceAdvance = static_cast<float>(Glyph(32)[2]) * xScale;
    GRVertex24* v = nullptr;
    if (GR_IsDeviceReady())
        v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(4, FontTexture(), 24, 6 * length));
    // The start is cut to whole pixels, which keeps unscaled glyphs aligned with the pixel grid.
    float pen = static_cast<float>(static_cast<int32_t>(x));
    const float top = static_cast<float>(static_cast<int32_t>(y));
    int32_t drawn = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const int32_t c = static_cast<unsigned char>(text[i]);
        if (c == '\t')
        {
            // Tab stops lie at multiples of 64 screen pixels, counted from the display's edge and
            // not from x: a pen at 10 moves to 64, and a pen already at 64 stays there.
            pen = static_cast<float>(static_cast<int32_t>((pen + 63.0f) / 64.0f) * 64);
            continue;
        }
        // Control characters land here too, so a newline only advances by a space and does not
        // start a new line.
        if (c <= 32 || c > 136)
        {
            pen += spaceAdvance;
            continue;
        }
        const uint8_t* g = Glyph(c);
        const float w = static_cast<float>(g[2]) * xScale, h = static_cast<float>(g[3]) * yScale;
        if (v != nullptr)
        {
            // Texels become texture coordinates by the page size of 256 by 128.
            const float u0 = g[0] / 256.0f, v0 = g[1] / 128.0f;
            const float u1 = (g[0] + g[2]) / 256.0f, v1 = (g[1] + g[3]) / 128.0f;
            const GRVertex24 tl{pen, top, 0.7f, colour, u0, v0}, tr{pen + w, top, 0.7f, colour, u1, v0};
            const GRVertex24 br{pen + w, top + h, 0.7f, colour, u1, v1}, bl{pen, top + h, 0.7f, colour, u0, v1};
            // Indexed by drawn and not by i, so the quads are packed and all unused vertices end
            // up at the tail of the reservation.
            GRVertex24* q = v + 6 * drawn;
            q[0] = tl, q[1] = tr, q[2] = br, q[3] = br, q[4] = bl, q[5] = tl;
        }
        ++drawn;
        pen += w;
    }
    // Returns that unused tail: "a b" reserves 18 vertices, fills 12 and gives back 6.
    if (v != nullptr && drawn < length) GR_Batch_ReleaseVerts(6 * (length - drawn));
    return static_cast<int32_t>(pen - x);
}

int32_t DebugText_DrawOutlined(uint32_t outlineColour, uint32_t colour, float x, float y, const char* format, ...)
{
    if (format == nullptr) return 0;
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The four outline copies go first so that the text itself ends up on top. The 2 added to the
    // result covers one pixel of outline on each side.
    DebugText_Draw(outlineColour, text, 2047, x - 1, y - 1, 1, 1);
    DebugText_Draw(outlineColour, text, 2047, x + 1, y - 1, 1, 1);
    DebugText_Draw(outlineColour, text, 2047, x - 1, y + 1, 1, 1);
    DebugText_Draw(outlineColour, text, 2047, x + 1, y + 1, 1, 1);
    return DebugText_Draw(colour, text, 2047, x, y, 1, 1) + 2;
}

int32_t DebugText_Width(const char* text, int32_t maxChars)
{
    if (text == nullptr || maxChars < 1) return 0;
    int32_t width = 0;
    for (int32_t i = 0; i < maxChars && text[i] != 0; ++i)
    {
        const int32_t c = static_cast<unsigned char>(text[i]);
        // Characters outside the table count as a space. That includes the tab, so the result
        // matches the drawn width only for text without tabs.
        width += Glyph(c >= 32 && c <= 136 ? c : 32)[2];
    }
    return width;
}
