// The overlay's statistics and viewer windows on a real device (EGL), driven by synthetic input
// with every frame written as a PNG: the texture view's sizes, tooltip, alpha view and the states
// it puts back; the memory window's histories and its collector buttons; the audio window's bus
// lines and voice rows; the flex-panel preview and its error handling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <json-c/json.h>

#include "Code/Code_GC.h"
#include "Code/Code_GCPass.h"
#include "Debug/Debug_Overlay.h"
#include "DebugOverlay/DebugOverlay_Audio.h"
#include "DebugOverlay/DebugOverlay_FlexPanel.h"
#include "DebugOverlay/DebugOverlay_Plot.h"
#include "DebugOverlay/DebugOverlay_Window.h"
#include "GLTest.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "IO/IO_Main.h"
#include "KQAL/src/KQAL.h"
#include "Run/Run_Frame.h"

namespace
{
class OverlayWindowsGL : public GLTest
{
  protected:
    void SetUp() override
    {
        StartDevice(1024, 768);
        DebugOverlay_ResetSwitches();
        DebugOverlayAlpha = 1.0f;
        IO_Init();
        g_DeltaTime = 16666;
        g_DebugFlags = DEBUG_OVERLAY_SHOWN;
    }
    void TearDown() override
    {
        if (GR_IsInFrame()) End_Frame(0);
        DebugOverlay_ResetSwitches();
        IO_Clear();
        GLTest::TearDown();
        GR_Texture_FreeAll();
    }
    // One rendered frame over a black clear with the window drawn at (20, 40); `inside` runs in the
    // library's frame before the window is drawn. Written as a PNG unless `png` is false.
    host::FrameImage Frame(QFDebugWindow& window, const std::function<void()>& inside = {}, bool png = true)
    {
        host::FrameImage image;
        if (!Start_Frame())
        {
            ADD_FAILURE() << "no frame";
            return image;
        }
        GR_Draw_Clear(0xff000000u);
        if (inside) inside();
        ImGui::SetNextWindowPos(ImVec2(20.0f, 40.0f), ImGuiCond_Always);
        window.BeforeDraw();
        window.Draw();
        End_Frame(0);
        if (!png) return image;
        image = GLTest_ReadBack();
        GLTest_WritePng(image, "frame" + std::to_string(m_written++));
        return image;
    }
    // The pointer at a window position, the left button held or not, taken by the next frame.
    static void Pointer(float x, float y, bool down)
    {
        Device_SetRawPosition(0, static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)));
        IO_SetDeviceButtonWord(0, down ? 1u : 0u);
        IO_ProcessEvents();
    }
    // A click at a window position: over it, pressed, released (three frames).
    void Click(QFDebugWindow& window, const float at[2])
    {
        const float x = at[0], y = at[1];
        Pointer(x, y, false);
        Frame(window);
        Pointer(x, y, true);
        Frame(window);
        Pointer(x, y, false);
        Frame(window);
    }
    static int32_t Channel(uint32_t pixel, int32_t c) { return static_cast<int32_t>((pixel >> (8 * c)) & 0xff); }

    int32_t m_written = 0;
};

// A page of one colour (RGBA bytes).
int32_t SolidPage(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = a;
    }
    return GR_Texture_Create(w, h, pixels.data(), static_cast<uint32_t>(pixels.size()), 6, 0);
}

struct BlendAndFilter
{
    uint32_t v[6];
    bool operator==(const BlendAndFilter& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};
BlendAndFilter ReadBlendAndFilter()
{
    const RenderStateManager& s = g_RenderStateManager;
    return BlendAndFilter{{s.GetRenderState(RS_SRCBLEND), s.GetRenderState(RS_SRCBLENDALPHA),
                           s.GetRenderState(RS_DESTBLEND), s.GetRenderState(RS_DESTBLENDALPHA),
                           s.GetSamplerState(0, SS_MAGFILTER), s.GetSamplerState(0, SS_MINFILTER)}};
}

TEST_F(OverlayWindowsGL, TheTextureViewSizesMagnifiesShowsAlphaAndPutsTheStatesBack)
{
    const int32_t red = SolidPage(256, 128, 255, 0, 0, 255);
    const int32_t half = SolidPage(64, 64, 255, 0, 0, 128);
    ASSERT_GE(red, 0);
    ASSERT_GE(half, 0);
    QFTextureView view;
    view.page = red;
    Frame(view); // the window's first frame sizes it

    // The image is the largest power of two below the available width, the page's aspect kept.
    struct SizeCase
    {
        float windowWidth;
        float imageWidth;
    };
    for (const SizeCase& c : {SizeCase{600.0f, 512.0f}, SizeCase{512.0f, 256.0f}})
    {
        SCOPED_TRACE(c.windowWidth);
        const auto size = [&c] { ImGui::SetWindowSize("Textures", ImVec2(c.windowWidth, 600.0f)); };
        Frame(view, size);
        const host::FrameImage frame = Frame(view, size);
        EXPECT_EQ(view.imageWidth, c.imageWidth);
        EXPECT_EQ(view.imageHeight, c.imageWidth / 2.0f);
        const int32_t x = static_cast<int32_t>(view.imageX), y = static_cast<int32_t>(view.imageY);
        const int32_t w = static_cast<int32_t>(c.imageWidth);
        EXPECT_EQ(frame.Pixel(x + 2, y + 2), 0xff0000ffu);
        EXPECT_EQ(frame.Pixel(x + w - 2, y + w / 2 - 2), 0xff0000ffu);
        EXPECT_NE(frame.Pixel(x + w + 2, y + 2), 0xff0000ffu) << "nothing red past the image";
    }

    // The zoom tooltip: 2^zoom x 64 pixels, at most 256, over 128 / 2^zoom image pixels.
    struct ZoomCase
    {
        int32_t zoom;
        float size;
        float texels;
    };
    for (const ZoomCase& c : {ZoomCase{1, 128.0f, 64.0f}, ZoomCase{5, 256.0f, 4.0f}})
    {
        SCOPED_TRACE(c.zoom);
        view.zoom = c.zoom;
        Pointer(view.imageX + 100.0f, view.imageY + 50.0f, false);
        Frame(view);
        Frame(view);
        EXPECT_EQ(view.tooltipSize, c.size);
        EXPECT_EQ(view.tooltipTexels, c.texels);
    }
    Pointer(1000.0f, 760.0f, false);

    // The alpha view: a texel of alpha 0.5 as grey near 0.5 over white; the blend and filters are
    // back as they were after the frame, the tooltip's callbacks included.
    view.page = half;
    view.drawAlpha = true;
    view.grid = true;
    Frame(view);
    const BlendAndFilter before = ReadBlendAndFilter();
    Pointer(view.imageX + 10.0f, view.imageY + 10.0f, false);
    host::FrameImage frame = Frame(view);
    EXPECT_EQ(ReadBlendAndFilter(), before);
    EXPECT_GT(view.tooltipSize, 0.0f) << "the tooltip's callbacks ran too";
    const uint32_t grey = frame.Pixel(static_cast<int32_t>(view.imageX) + 200, static_cast<int32_t>(view.imageY) + 200);
    for (int32_t ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(Channel(grey, ch), 128, 3) << "channel " << ch << " of " << std::hex << grey;
    Pointer(1000.0f, 760.0f, false);

    // An index without a page, and one past the pages (the slider keeps to the pages).
    // (After the first frames: the screen text's font takes a free slot then.)
    const int32_t gone = SolidPage(8, 8, 0, 0, 0, 255);
    ASSERT_GE(gone, 0);
    GR_Texture_Free(gone);
    view.page = gone;
    Frame(view);
    EXPECT_EQ(view.page, gone);
    EXPECT_EQ(view.imageWidth, 0.0f) << "only \"texture is NULL\"";
    view.page = 1000;
    Frame(view);
    EXPECT_EQ(view.page, GR_Texture_GetCount() - 1);
}

TEST_F(OverlayWindowsGL, TheMemoryWindowKeepsItsHistoriesAndDrivesTheCollector)
{
    QFMemoryWindow memory;
    const bool automatic = GC_IsAutomaticEnabled();
    // Tall enough for both plots (a plot below the window's edge is clipped and not drawn); every
    // 100th frame is written.
    const auto tall = [] { ImGui::SetWindowSize("Memory", ImVec2(500.0f, 740.0f)); };
    for (int32_t i = 0; i < 1000; ++i)
        Frame(memory, tall, i % 100 == 99);
    EXPECT_EQ(memory.framesDrawn, 1000);
    EXPECT_EQ(memory.allocatedMB.Size(), 999);
    EXPECT_EQ(memory.freeMB.Size(), 999);
    EXPECT_EQ(memory.touched.Size(), 999);
    EXPECT_EQ(memory.collected.Size(), 999);
    EXPECT_GE(DebugPlot::LastPlotGeometry().xMin, 1.0) << "the x axis starts at frame 1 or later";
    EXPECT_STREQ(DebugPlot::LastPlotLineLabel(0), "touched");
    EXPECT_STREQ(DebugPlot::LastPlotLineLabel(1), "collected");
    int32_t points = 0;
    const ImVec2* line = DebugPlot::LastPlotLinePoints(0, &points);
    ASSERT_EQ(points, 999);
    EXPECT_EQ(line[0].x, 1.0f);
    EXPECT_EQ(line[998].x, 999.0f);

    // "Toggle GC" twice leaves the switch as it was.
    Click(memory, memory.toggleButton);
    EXPECT_EQ(GC_IsAutomaticEnabled(), !automatic);
    Click(memory, memory.toggleButton);
    EXPECT_EQ(GC_IsAutomaticEnabled(), automatic);

    // "Force Collection": the next step collects generation 3.
    Click(memory, memory.forceButton);
    GC_Statistics gc;
    GC_GetStatistics(&gc);
    EXPECT_TRUE(gc.forceRequested);
    EXPECT_EQ(gc.forceGeneration, 3);
    GC_Step(-1);
    GC_GetStatistics(&gc);
    EXPECT_FALSE(gc.forceRequested);
    EXPECT_TRUE(gc.valid);
    EXPECT_EQ(gc.generationCollected, 3);
    Pointer(1000.0f, 760.0f, false);
    Frame(memory);
    EXPECT_EQ(memory.touched.Data()[memory.touched.Size() - 1], gc.generations[3].touched);
    GC_SetAutomaticEnabled(automatic);

    // The allocator's figures, read every few frames, follow a new block within that many frames.
    const double before = memory.allocatedMB.Data()[memory.allocatedMB.Size() - 1];
    std::vector<char> block(size_t{16} << 20, 1);
    for (int32_t i = 0; i < QFMemoryWindow::MEMORY_WINDOW_QUERY_FRAMES; ++i)
        Frame(memory);
    EXPECT_GE(memory.allocatedMB.Data()[memory.allocatedMB.Size() - 1], before + 15.0);
}

// The audio engine's records, made by the test.
std::vector<KQAL_BusDebugInfo> g_buses;
std::vector<KQAL_DebugInfo> g_voices;
bool g_haveBuses = false;
bool FakeBuses(std::vector<KQAL_BusDebugInfo>* out)
{
    *out = g_buses;
    return g_haveBuses;
}
KQAL_DebugInfo* FakeVoices(int32_t* count)
{
    *count = static_cast<int32_t>(g_voices.size());
    if (g_voices.empty()) return nullptr;
    auto* records = new KQAL_DebugInfo[g_voices.size()];
    std::copy(g_voices.begin(), g_voices.end(), records);
    return records;
}

TEST_F(OverlayWindowsGL, TheAudioWindowPlotsEachChannelAndListsVoicesInTheirColours)
{
    const DebugAudioSources fake{FakeBuses, FakeVoices};
    DebugOverlay_SetAudioSources(&fake);
    DebugOverlay_ResetAudioPlotRange();
    // A bus of 2 channels of 2-byte samples, 6 frames: channel 0 rises, channel 1 falls.
    KQAL_BusDebugInfo bus;
    bus.exists = true;
    bus.channels = 2;
    bus.bytesPerSample = 2;
    bus.samples = 12;
    const int16_t samples[12] = {0, 0, 8192, -8192, 16384, -16384, 24576, -24576, 32767, -32768, 4096, -4096};
    bus.buffer.assign(reinterpret_cast<const uint8_t*>(samples), reinterpret_cast<const uint8_t*>(samples) + 24);
    KQAL_BusDebugInfo absent;
    g_buses = {absent, bus};
    g_haveBuses = true;
    g_voices.clear();
    for (int32_t state = 0; state <= 6; ++state)
        g_voices.push_back(KQAL_DebugInfo{100 + state, 7, "snd", -1, 1, 65535, 0x1234, 0.5f, state});

    QFAudioWindow audio;
    Frame(audio);
    Frame(audio);
    EXPECT_EQ(audio.channelsPlotted, 2) << "the absent bus has no section";
    ASSERT_STREQ(DebugPlot::LastPlotLineLabel(0), "ch0");
    ASSERT_STREQ(DebugPlot::LastPlotLineLabel(1), "ch1");
    for (int32_t c = 0; c < 2; ++c)
    {
        int32_t points = 0;
        const ImVec2* line = DebugPlot::LastPlotLinePoints(c, &points);
        ASSERT_EQ(points, 6);
        for (int32_t k = 0; k < 6; ++k)
        {
            EXPECT_EQ(line[k].x, static_cast<float>(k));
            EXPECT_FLOAT_EQ(line[k].y, static_cast<float>(samples[k * 2 + c]) / 32768.0f) << c << "," << k;
        }
    }
    float lo = 0, hi = 0;
    DebugOverlay_AudioPlotRange(&lo, &hi);
    EXPECT_FLOAT_EQ(lo, -1.0f);
    EXPECT_FLOAT_EQ(hi, 32767.0f / 32768.0f);
    EXPECT_EQ(DebugPlot::LastPlotGeometry().yMin, lo);

    // Voices in states 1..5 in magenta, white, yellow, cyan and red; others not listed.
    EXPECT_EQ(audio.rowsListed, 5);
    EXPECT_EQ(audio.rowColours, (std::vector<uint32_t>{IM_COL32(255, 0, 255, 255), IM_COL32(255, 255, 255, 255),
                                                        IM_COL32(255, 255, 0, 255), IM_COL32(0, 255, 255, 255),
                                                        IM_COL32(255, 0, 0, 255)}));
    // None reported: no rows; no buses: no lines.
    g_voices.clear();
    g_haveBuses = false;
    Frame(audio);
    EXPECT_EQ(audio.rowsListed, 0);
    EXPECT_EQ(audio.channelsPlotted, 0);
    DebugOverlay_SetAudioSources(nullptr);
}

TEST_F(OverlayWindowsGL, TheFlexPanelPreviewDrawsItsLayoutAndKeepsItOnErrors)
{
    QFFlexPanelWindow flex;
    ASSERT_EQ(std::strcmp(flex.source, DebugOverlay_FlexPanelDefaultSource()), 0);
    EXPECT_NE(std::strstr(flex.source, "\"justifyContent\": \"space-around\",\r\n"), nullptr);
    Frame(flex);
    host::FrameImage frame = Frame(flex);
    ASSERT_TRUE(flex.error.empty()) << flex.error;
    // Root, its child, the three rows, the bar and its four nodes.
    EXPECT_EQ(flex.nodesDrawn, 10);
    ASSERT_GT(flex.scale, 0.0f);
    ASSERT_LE(flex.scale, 1.0f);
    const auto at = [&flex](float x, float y)
    {
        return std::pair<int32_t, int32_t>(static_cast<int32_t>(std::floor(flex.originX + x * flex.scale)),
                                           static_cast<int32_t>(std::floor(flex.originY + y * flex.scale)));
    };
    const auto pixel = [&frame, &at](float x, float y)
    {
        const auto [px, py] = at(x, y);
        return frame.Pixel(px, py) | 0xff000000u;
    };
    // Palette colours in drawing order (0xAABBGGRR is the frame's word order too); outlines black.
    EXPECT_EQ(pixel(5.0f, 5.0f), DebugOverlay_FlexPanelColour(0)) << "the root inside its padding";
    EXPECT_EQ(pixel(120.0f, 10.0f + 65.0f), DebugOverlay_FlexPanelColour(1)) << "the child in the row gap";
    EXPECT_EQ(pixel(120.0f, 10.0f + 30.0f), DebugOverlay_FlexPanelColour(2)) << "the 60-high row";
    EXPECT_EQ(pixel(0.0f, 100.0f), 0xff000000u) << "the root's outline";

    // An edit into invalid JSON (the whole text selected and replaced by "x"): json-c's message, the
    // previous preview stays.
    const auto edit = [this, &flex](const char* text)
    {
        EXPECT_NE(flex.sourceCentre[0], 0.0f) << "the source's field is shown";
        const float at[2] = {flex.sourceCentre[0], flex.sourceCentre[1]};
        Click(flex, at);
        IO_QueueKeyEvent(0, 162, 0);
        IO_QueueKeyEvent(0, 'A', 0);
        IO_ProcessEvents();
        Frame(flex);
        IO_QueueKeyEvent(1, 'A', 0);
        IO_QueueKeyEvent(1, 162, 0);
        IO_ProcessEvents();
        Frame(flex);
        for (const char* c = text; *c != 0; ++c)
            IO_QueueKeyEvent(0, 0, static_cast<unsigned char>(*c));
        IO_ProcessEvents();
        return Frame(flex);
    };
    json_tokener* tokener = json_tokener_new();
    json_object* parsed = json_tokener_parse_ex(tokener, "x", 1);
    json_tokener_error why = json_tokener_get_error(tokener);
    if (why == json_tokener_continue) why = json_tokener_error_parse_eof;
    json_tokener_free(tokener);
    ASSERT_EQ(parsed, nullptr);
    frame = edit("x");
    EXPECT_STREQ(flex.source, "x");
    EXPECT_EQ(flex.error, json_tokener_error_desc(why));
    EXPECT_EQ(flex.nodesDrawn, 10);
    EXPECT_EQ(pixel(5.0f, 5.0f), DebugOverlay_FlexPanelColour(0));
    Pointer(1000.0f, 760.0f, false);
    Frame(flex);

    // A description the layer refuses keeps it too.
    std::strcpy(flex.source, "{ \"width\": 100, \"nodes\": [ { \"flex\": 1, \"data\": 5 } ] }");
    flex.dirty = true;
    Frame(flex);
    EXPECT_EQ(flex.error, "flexpanel data must be a struct");
    EXPECT_EQ(flex.nodesDrawn, 10);

    // Fixed by typing a new description: "ok" and the new layout.
    Frame(flex);
    edit("{ \"width\": 100, \"height\": 50, \"nodes\": [ { \"flex\": 1, \"margin\": 10 } ] }");
    Pointer(1000.0f, 760.0f, false);
    frame = Frame(flex);
    EXPECT_TRUE(flex.error.empty()) << flex.error;
    EXPECT_EQ(flex.nodesDrawn, 2);
    EXPECT_EQ(pixel(5.0f, 5.0f), DebugOverlay_FlexPanelColour(0));
    EXPECT_EQ(pixel(50.0f, 25.0f), DebugOverlay_FlexPanelColour(1));
}
} // namespace
