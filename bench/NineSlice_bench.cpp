// Nine-slice panels through the vertex batch: a frame of stretched panels drawn by the nine-slice
// draw (54 vertices in one allocation, nothing built) beside the same grids drawn as nine item-part
// quads by the texture-page draw; and a frame of tiled panels drawn from the cached mesh beside the
// same panels with the mesh rebuilt on every draw. The panels lie left of the display, so the frame
// costs the vertices and their draw calls, not the fill; both sides flush and finish the GL work of
// the frame. Prints microseconds per panel and the ratios nine-slice / item parts and cached /
// rebuilt.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "App/ES2Renderer.h"
#include "BenchGL.h"
#include "Code/Code_GC.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_NineSlice.h"
#include "host/GLTable.h"

namespace
{
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;
constexpr int32_t kPanels = 5000;

CSprite g_sprite;
TPageEntry g_item{};
CNineSliceData* g_nine = nullptr;

// Left of the display: clipped before any pixel is filled.
constexpr float kPanelX = -4000;

float PanelSize(int32_t i)
{
    return static_cast<float>(40 + (i * 13) % 200);
}

void Finish()
{
    GR_Batch_Flush();
    host::g_GL.Finish();
}

void NineSliceFrame()
{
    for (int32_t i = 0; i < kPanels; ++i)
        CNineSliceData::Draw(g_nine, 0xFFFFFF, 0, &g_sprite, false, kPanelX + static_cast<float>(i % 100),
                             static_cast<float>(i % 60), PanelSize(i), PanelSize(i + 7), 0, 1);
    Finish();
}

// The same grid as nine item parts: corners at their size, edges and centre scaled.
void ItemPartFrame()
{
    for (int32_t i = 0; i < kPanels; ++i)
    {
        const float x = kPanelX + static_cast<float>(i % 100), y = static_cast<float>(i % 60);
        const float w = PanelSize(i), h = PanelSize(i + 7);
        const float cols[3] = {8, w - 16, 8}, rows[3] = {8, h - 16, 8};
        const float src[3] = {0, 8, 24}, size[3] = {8, 16, 8};
        float py = y;
        for (int32_t r = 0; r < 3; ++r)
        {
            float px = x;
            for (int32_t c = 0; c < 3; ++c)
            {
                GR_Texture_DrawItemPart(&g_item, 0xFFFFFF, src[c], src[r], size[c], size[r], px, py,
                                        cols[c] / size[c], rows[r] / size[r], 0, 1);
                px += cols[c];
            }
            py += rows[r];
        }
    }
    Finish();
}

void TiledFrame(bool rebuild)
{
    for (int32_t i = 0; i < kPanels; ++i)
    {
        if (rebuild) g_nine->geometryChanged = true;
        CNineSliceData::Draw(g_nine, 0xFFFFFF, 0, &g_sprite, false, kPanelX + static_cast<float>(i % 100),
                             static_cast<float>(i % 60), 120, 72, 0, 1);
    }
    Finish();
}

template <typename F> double SecondsPerFrame(F frame, int32_t frames)
{
    frame(); // warm: buffers grown, mesh built
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < frames; ++i)
        frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

// The best of five interleaved runs of each side (the machine is shared).
void Compare(const char* what, const char* mine, const char* peer, void (*a)(), void (*b)())
{
    double secondsA = 1e9, secondsB = 1e9;
    for (int32_t run = 0; run < 5; ++run)
    {
        secondsA = std::min(secondsA, SecondsPerFrame(a, 4));
        secondsB = std::min(secondsB, SecondsPerFrame(b, 4));
    }
    std::printf("%s, %d panels a frame\n", what, kPanels);
    std::printf("  %-12s %.3f us per panel\n", mine, secondsA * 1e6 / kPanels);
    std::printf("  %-12s %.3f us per panel\n", peer, secondsB * 1e6 / kPanels);
    std::printf("  ratio %s / %s: %.2f\n", mine, peer, secondsA / secondsB);
}
} // namespace

int main()
{
    if (!Bench_StartGL("bench_NineSlice", kWidth, kHeight)) return 1;
    std::vector<uint8_t> pixels(32 * 32 * 4, 0xFF);
    const int32_t page = GR_Texture_Create(32, 32, pixels.data(), static_cast<uint32_t>(pixels.size()), 6, 0);
    if (page < 0) return 1;
    g_item = {0, 0, 32, 32, 0, 0, 32, 32, 32, 32, static_cast<int16_t>(page)};
    g_sprite.width = g_sprite.height = 32;
    g_sprite.frameCount = 1;
    g_sprite.frameItems = {&g_item};
    g_nine = new CNineSliceData();
    g_nine->left = g_nine->top = g_nine->right = g_nine->bottom = 8;
    g_nine->enabled = true;
    g_sprite.SetNineSlice(g_nine);

    Compare("stretched panels", "nine-slice", "item parts", NineSliceFrame, ItemPartFrame);
    for (int32_t& mode : g_nine->tileModes)
        mode = NINESLICE_REPEAT;
    Compare(
        "tiled panels (120 x 72)", "cached", "rebuilt", [] { TiledFrame(false); }, [] { TiledFrame(true); });
    g_sprite.SetNineSlice(nullptr);
    return 0;
}
