// The texture view: one texture page at the largest power-of-two width that fits, over a
// checkerboard, optionally as its alpha in grey levels, with a magnifying tooltip. The draw-list
// callbacks switch the filters and the blend around the image and put them back.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <imgui.h>

#include "DebugOverlay/DebugOverlay_Window.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"

namespace
{
// setDrawAlphaBlend combines these so that the image's colour is dropped and the ground is
// multiplied by the image's alpha.
constexpr uint32_t kTextureBlendZero = 1;
constexpr uint32_t kTextureBlendOne = 2;
constexpr uint32_t kTextureBlendSourceAlpha = 5;

// Gives null both for a missing command and for one that carries no view, so each callback needs a
// single test.
QFTextureView* TextureViewOf(const ImDrawCmd* cmd)
{
    return cmd != nullptr ? static_cast<QFTextureView*>(cmd->UserCallbackData) : nullptr;
}

// The largest power of two below `width` (at least 1).
float TextureImageWidthFor(float width)
{
    // The comparison is strict: 500 gives 256, and exactly 512 also gives 256. Any width of 2 or
    // less, negative ones included, gives 1, so the caller never divides by zero.
    float b = 1.0f;
    while (b * 2.0f < width) b *= 2.0f;
    return b;
}

// The colour itself is opaque, but the library still multiplies it by the current style's alpha.
ImU32 TextureColour(const float c[3])
{
    return ImGui::GetColorU32(ImVec4(c[0], c[1], c[2], 1.0f));
}

// Fills p0 to p1 row by row. Squares at the right and bottom edges are cut at p1, so the pattern
// never spills past the image.
void TextureCheckerboard(ImDrawList* draw, ImVec2 p0, ImVec2 p1, float square, ImU32 light, ImU32 dark)
{
    int32_t row = 0;
    for (float y = p0.y; y < p1.y; y += square, ++row)
    {
        // Starting at the row number shifts the parity by one per row: row 0 begins light, row 1
        // begins dark.
        int32_t column = row;
        for (float x = p0.x; x < p1.x; x += square, ++column)
            draw->AddRectFilled(ImVec2(x, y), ImVec2(std::min(x + square, p1.x), std::min(y + square, p1.y)),
                                (column & 1) != 0 ? dark : light);
    }
}

// The image between the callbacks: filters to point sampling, blend saved, the checkerboard, the
// alpha view's white ground and blend, the texture, then the blend and the filters put back.
void DrawTexturePage(QFTextureView* view, ImDrawList* draw, CGLTexture* texture, ImVec2 p0, ImVec2 p1, ImVec2 uv0, ImVec2 uv1,
               float square)
{
    // These calls merely record commands. The callbacks run later, when the draw list is rendered,
    // so the recorded order is what wraps the state changes around the image, and the view must
    // still exist then.
    draw->AddCallback(&QFTextureView::setNoTexFilter, view);
    draw->AddCallback(&QFTextureView::storeDrawAlphaBlend, view);
    if (view->grid) TextureCheckerboard(draw, p0, p1, square, TextureColour(view->light), TextureColour(view->dark));
    if (view->drawAlpha)
    {
        // The white ground hides the checkerboard and gives the alpha something to scale: white
        // times alpha is a grey of that level. It has to be drawn before the blend changes.
        draw->AddRectFilled(p0, p1, IM_COL32(255, 255, 255, 255));
        draw->AddCallback(&QFTextureView::setDrawAlphaBlend, view);
    }
    draw->AddImage(static_cast<ImTextureID>(texture), p0, p1, uv0, uv1, IM_COL32(255, 255, 255, 255));
    // Recorded in the plain view too, where it writes back the values that were just stored.
    draw->AddCallback(&QFTextureView::restoreDrawAlphaBlend, view);
    draw->AddCallback(&QFTextureView::restoreTexFilter, view);
}
} // namespace

// Flushes first, so that geometry already batched is not drawn with the new filters. The old
// values go into one slot on the view, so each use must be restored before the next begins; the
// page image and the tooltip run one after the other and can share it.
void QFTextureView::setNoTexFilter(const ImDrawList*, const ImDrawCmd* cmd)
{
    QFTextureView* view = TextureViewOf(cmd);
    if (view == nullptr) return;
    GR_Batch_Flush();
    RenderStateManager& s = g_RenderStateManager;
    view->savedFilter[0] = s.GetSamplerState(0, SS_MAGFILTER);
    view->savedFilter[1] = s.GetSamplerState(0, SS_MINFILTER);
    view->filterSaved = true;
    s.SetSamplerState(0, SS_MAGFILTER, 0);
    s.SetSamplerState(0, SS_MINFILTER, 0);
}

// Does nothing unless a save came before it, and clears the mark so that one save is restored
// once.
void QFTextureView::restoreTexFilter(const ImDrawList*, const ImDrawCmd* cmd)
{
    QFTextureView* view = TextureViewOf(cmd);
    if (view == nullptr || !view->filterSaved) return;
    GR_Batch_Flush();
    g_RenderStateManager.SetSamplerState(0, SS_MAGFILTER, view->savedFilter[0]);
    g_RenderStateManager.SetSamplerState(0, SS_MINFILTER, view->savedFilter[1]);
    view->filterSaved = false;
}

// Needs no flush because it reads the state without changing it. The index order here must match
// restoreDrawAlphaBlend.
void QFTextureView::storeDrawAlphaBlend(const ImDrawList*, const ImDrawCmd* cmd)
{
    QFTextureView* view = TextureViewOf(cmd);
    if (view == nullptr) return;
    const RenderStateManager& s = g_RenderStateManager;
    view->savedBlend[0] = s.GetRenderState(RS_SRCBLEND);
    view->savedBlend[1] = s.GetRenderState(RS_SRCBLENDALPHA);
    view->savedBlend[2] = s.GetRenderState(RS_DESTBLEND);
    view->savedBlend[3] = s.GetRenderState(RS_DESTBLENDALPHA);
    view->blendSaved = true;
}

// The colour becomes source * 0 + ground * source alpha. Over white, a texel with alpha 128 gives
// 255 * 128 / 255 = 128, a middle grey. The alpha factors, zero and one, leave the target's own
// alpha as it was.
void QFTextureView::setDrawAlphaBlend(const ImDrawList*, const ImDrawCmd* cmd)
{
    QFTextureView* view = TextureViewOf(cmd);
    if (view == nullptr) return;
    GR_Batch_Flush();
    RenderStateManager& s = g_RenderStateManager;
    s.SetRenderState(RS_SRCBLEND, kTextureBlendZero);
    s.SetRenderState(RS_SRCBLENDALPHA, kTextureBlendZero);
    s.SetRenderState(RS_DESTBLEND, kTextureBlendSourceAlpha);
    s.SetRenderState(RS_DESTBLENDALPHA, kTextureBlendOne);
}

// The flush draws the image while the alpha blend is still set; after it the four saved factors go
// back and the mark is cleared.
void QFTextureView::restoreDrawAlphaBlend(const ImDrawList*, const ImDrawCmd* cmd)
{
    QFTextureView* view = TextureViewOf(cmd);
    if (view == nullptr || !view->blendSaved) return;
    GR_Batch_Flush();
    RenderStateManager& s = g_RenderStateManager;
    s.SetRenderState(RS_SRCBLEND, view->savedBlend[0]);
    s.SetRenderState(RS_SRCBLENDALPHA, view->savedBlend[1]);
    s.SetRenderState(RS_DESTBLEND, view->savedBlend[2]);
    s.SetRenderState(RS_DESTBLENDALPHA, view->savedBlend[3]);
    view->blendSaved = false;
}

// Draws the page picker, the page's facts, the options and the image. Begin and End are paired
// even when the window is collapsed or just closed, as the library requires.
void QFTextureView::Draw()
{
    ImGui::SetNextWindowSize(ImVec2(500.0f, 400.0f), ImGuiCond_Once);
    bool keep = open != 0;
    const bool visible = ImGui::Begin("Textures", &keep);
    if (!keep) open = 0;
    // Cleared on each draw, so a size of zero means that no image or no tooltip was drawn this
    // time.
    imageWidth = imageHeight = 0.0f;
    tooltipSize = tooltipTexels = 0.0f;
    if (visible)
    {
        // The slider's range stays inside what the UI library accepts, also without pages.
        const int32_t last = std::clamp(GR_Texture_GetCount() - 1, 0, INT32_MAX / 2);
        // The page count may have shrunk since the last draw. With 10 pages the range is 0 to 9;
        // with none it is 0 to 0, and the page lookup below is skipped.
        page = std::clamp(page, 0, last);
        ImGui::Columns(2, "##textures", false);
        ImGui::TextUnformatted("Texture Index");
        ImGui::NextColumn();
        ImGui::SliderInt("##1", &page, 0, last);
        ImGui::NextColumn();
        CTexturePage* record = GR_Texture_GetCount() > 0 ? GR_Texture_GetPage(page, 1, 1, 0, 0) : nullptr;
        // The size test also protects the divisions by width and height further down.
        if (record == nullptr || record->texture == nullptr || record->width <= 0 || record->height <= 0)
        {
            // Ends the two-column layout begun above, so the message spans the window.
            ImGui::Columns(1);
            ImGui::TextUnformatted("texture is NULL");
        }
        else
        {
            const TextureGroup* group = record->group >= 0 ? TextureGroup_Get(record->group) : nullptr;
            // Stays -1 when the page has no group or the group doesn't list it.
            int32_t indexInGroup = -1;
            if (group != nullptr)
            {
                const auto at = std::find(group->pages.begin(), group->pages.end(), page);
                if (at != group->pages.end()) indexInGroup = static_cast<int32_t>(at - group->pages.begin());
            }
            // Writes a label and its value, then moves on to the left column again. It relies on
            // the two-column layout still being open.
            const auto row = [](const char* label, const char* format, auto value)
            {
                ImGui::TextUnformatted(label);
                ImGui::NextColumn();
                ImGui::Text(format, value);
                ImGui::NextColumn();
            };
            row("width", "%d", static_cast<int32_t>(record->width));
            row("height", "%d", static_cast<int32_t>(record->height));
            row("group", "%s", group != nullptr && group->name != nullptr ? group->name : "<unknown>");
            row("index in group", "%d", indexInGroup);
            row("num mips", "%d", record->mipCount);
            ImGui::Columns(1);

            ImGui::Checkbox("Grid Enable", &grid);
            ImGui::SameLine();
            const ImGuiColorEditFlags colourFlags = ImGuiColorEditFlags_NoInputs;
            ImGui::ColorEdit3("dark", dark, colourFlags);
            ImGui::SameLine();
            ImGui::ColorEdit3("light", light, colourFlags);
            ImGui::SameLine();
            ImGui::Checkbox("Draw Alpha Enable", &drawAlpha);
            ImGui::SameLine();
            ImGui::Checkbox("Tooltip Zoom Enable", &tooltipZoom);
            ImGui::SameLine();
            ImGui::TextUnformatted("zoom");
            ImGui::SameLine();
            // Clamped before the slider, so a value set from elsewhere cannot reach the power of
            // two below out of range.
            zoom = std::clamp(zoom, 1, 5);
            ImGui::SliderInt("##2", &zoom, 1, 5);

            const float width = TextureImageWidthFor(ImGui::GetContentRegionAvail().x);
            // Keeps the page's proportions: a 1024 x 512 page shown 256 wide is 128 high.
            const float height = width * static_cast<float>(record->height) / static_cast<float>(record->width);
            const ImVec2 p0 = ImGui::GetCursorScreenPos();
            const ImVec2 p1(p0.x + width, p0.y + height);
            ImDrawList* draw = ImGui::GetWindowDrawList();
            DrawTexturePage(this, draw, record->texture, p0, p1, ImVec2(0, 0), ImVec2(1, 1), 32.0f);
            // Draw-list calls take no layout space. The dummy item reserves the area and is also
            // what the hover test below refers to.
            ImGui::Dummy(ImVec2(width, height));
            imageX = p0.x;
            imageY = p0.y;
            imageWidth = width;
            imageHeight = height;

            if (tooltipZoom && ImGui::IsItemHovered())
            {
                // Zoom 1 gives scale 2: 64 texels across 128 pixels, twice the size. Zoom 3 gives
                // scale 8: 16 texels across 256 pixels, since the size is capped there, so 16
                // times.
                const float scale = std::exp2(static_cast<float>(zoom));
                const float size = std::min(scale * 64.0f, 256.0f);
                // The region of 128 / 2^zoom image pixels around the mouse, kept inside the image.
                const float texels = 128.0f / scale;
                const ImVec2 mouse = ImGui::GetIO().MousePos;
                const float pw = static_cast<float>(record->width), ph = static_cast<float>(record->height);
                // Turns the mouse position into texels and steps back half a region to its left
                // edge. On a 1024-wide page shown 256 wide, a mouse 64 pixels in is at texel 256;
                // at zoom 1 the region starts at 224.
                float cx = (mouse.x - p0.x) / width * pw - texels * 0.5f;
                float cy = (mouse.y - p0.y) / height * ph - texels * 0.5f;
                // The upper bound is held at 0 or more because clamp needs its bounds in order,
                // even for a page smaller than the region.
                cx = std::clamp(cx, 0.0f, std::max(pw - texels, 0.0f));
                cy = std::clamp(cy, 0.0f, std::max(ph - texels, 0.0f));
                ImGui::BeginTooltip();
                const ImVec2 t0 = ImGui::GetCursorScreenPos();
                const ImVec2 t1(t0.x + size, t0.y + size);
                // The tooltip is a window with its own draw list, so it records its own set of
                // callbacks.
                DrawTexturePage(this, ImGui::GetWindowDrawList(), record->texture, t0, t1, ImVec2(cx / pw, cy / ph),
                          ImVec2((cx + texels) / pw, (cy + texels) / ph), 16.0f);
                ImGui::Dummy(ImVec2(size, size));
                ImGui::EndTooltip();
                tooltipSize = size;
                tooltipTexels = texels;
            }
        }
    }
    // Reads the current window's state, so it has to come before End.
    StoreCollapsed();
    ImGui::End();
}
