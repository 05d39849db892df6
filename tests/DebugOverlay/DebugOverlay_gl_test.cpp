// The overlay's drawing back end and screen text on a real device (EGL): the scale between window
// pixels and the library's units, the clip rectangles, the states put back after a render, input
// as state, the menu bar's colour, the window protocol's bits, and the debug font's glyphs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <imgui.h>
#include <imgui_internal.h>

#include "Debug/Debug_Overlay.h"
#include "Code/Code_Function.h"
#include "DebugOverlay/DebugOverlay_Log.h"
#include "DebugOverlay/DebugOverlay_ScreenText.h"
#include "DebugOverlay/DebugOverlay_View.h"
#include "DebugOverlay/DebugOverlay_Plot.h"
#include "DebugOverlay/DebugOverlay_Window.h"
#include "DebugOverlay/imgui_impl_QF.h"
#include "GLTest.h"
#include "Graphics/Graphics_Embedded.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "IO/IO_Main.h"
#include "Run/Run_Frame.h"

namespace
{
// Flags, views and windows of the overlay are globals that outlive a test, so they are reset both
// before and after each one. A test starts hidden or shown only by what it writes to g_DebugFlags
// itself.
class DebugOverlayGL : public GLTest
{
  protected:
    void SetUp() override
    {
        StartDevice(1024, 768);
        DebugOverlay_ResetSwitches();
        DbgView_DeleteAll();
        IO_Init();
        g_DeltaTime = 16666;
    }
    void TearDown() override
    {
        // A failed ASSERT returns from the test in mid-frame; the frame is closed here before the
        // device is torn down.
        if (GR_IsInFrame()) End_Frame(0);
        DbgView_DeleteAll();
        DebugOverlay_ResetSwitches();
        IO_Clear();
        GLTest::TearDown();
        GR_Texture_FreeAll();
    }
    // One rendered frame over a black clear.
    static void Frame()
    {
        // A failed ASSERT leaves only this helper, not the test that called it: the failure is
        // recorded and the test runs on.
        ASSERT_TRUE(Start_Frame());
        GR_Draw_Clear(0xff000000u);
        End_Frame(0);
    }
};

// Compared byte by byte, so matrices must come back bit for bit; a value recomputed with a
// rounding difference counts as changed.
struct StateSnapshot
{
    uint32_t render[RENDERSTATE_COUNT];
    uint32_t sampler[RENDERSTATE_STAGE_COUNT][RENDERSTATE_SAMPLER_COUNT];
    Matrix view, projection;
    int32_t depth;
    bool operator==(const StateSnapshot& o) const
    {
        return std::memcmp(render, o.render, sizeof render) == 0 && std::memcmp(sampler, o.sampler, sizeof sampler) == 0 &&
               std::memcmp(&view, &o.view, sizeof view) == 0 &&
               std::memcmp(&projection, &o.projection, sizeof projection) == 0 && depth == o.depth;
    }
};

StateSnapshot Snapshot()
{
    // Zeroed because the loop below starts at 1: render[0] is never read and must still compare
    // equal between two snapshots.
    StateSnapshot s{};
    for (uint32_t i = 1; i < RENDERSTATE_COUNT; ++i)
        s.render[i] = g_RenderStateManager.GetRenderState(i);
    for (uint32_t st = 0; st < RENDERSTATE_STAGE_COUNT; ++st)
        for (uint32_t k = 0; k < RENDERSTATE_SAMPLER_COUNT; ++k)
            s.sampler[st][k] = g_RenderStateManager.GetSamplerState(st, k);
    GR_Transform_GetMatrix(MATRIX_VIEW, &s.view);
    GR_Transform_GetMatrix(MATRIX_PROJECTION, &s.projection);
    // The depth catches a push without its pop, even where all the values match.
    s.depth = g_RenderStateManager.StackDepth();
    return s;
}

// A draw list of one filled rectangle in the library's units, as draw data at a scale.
struct OneRect
{
    // Needs a live library context for the shared data and the font texture. The draw data points
    // at this object's own members (data to lists, lists to list), so a copy would still refer to
    // the original; use it in place.
    explicit OneRect(float scale, ImVec4 clip = ImVec4(0, 0, 4096, 4096))
        : list(ImGui::GetDrawListSharedData())
    {
        // Comes before the pushes: it gives the list its first draw command, which they and the
        // rectangle then fill in.
        list._ResetForNewFrame();
        list.PushClipRect(ImVec2(0, 0), ImVec2(4096, 4096));
        list.PushTextureID(ImGui::GetIO().Fonts->TexID);
        list.AddRectFilled(ImVec2(10, 10), ImVec2(20, 20), IM_COL32(255, 0, 0, 255));
        // The clip is written into the finished command instead of being pushed. PushClipRect
        // raises the far corner to at least the near one, so an inverted rectangle would reach the
        // renderer as a merely empty one. The vertices are present either way, and rejecting the
        // command is left to the renderer.
        list.CmdBuffer.back().ClipRect = clip;
        lists[0] = &list;
        data.Valid = true;
        data.CmdLists = lists;
        data.CmdListsCount = 1;
        data.TotalVtxCount = list.VtxBuffer.Size;
        data.TotalIdxCount = list.IdxBuffer.Size;
        data.DisplayPos = ImVec2(0, 0);
        // Display size is in the library's units and the framebuffer scale turns it into pixels:
        // at scale 2 it is 512 x 384 units for the 1024 x 768 window.
        data.DisplaySize = ImVec2(1024 / scale, 768 / scale);
        data.FramebufferScale = ImVec2(scale, scale);
    }
    ImDrawList list;
    ImDrawList* lists[1];
    ImDrawData data;
};

TEST_F(DebugOverlayGL, TheBackEndScalesRestoresAndClips)
{
    // The library frame opened at the device's start stays open while the overlay is hidden: a
    // shown frame ends it, and the next takes the new scale.
    g_DebugFlags = DEBUG_OVERLAY_SHOWN;
    Frame();
    g_DebugFlags = 0;
    DebugOverlayScale = 2.0f;
    ASSERT_TRUE(Start_Frame());
    ASSERT_TRUE(ImGui_ImplQF_IsInitialised());
    EXPECT_STREQ(ImGui::GetIO().BackendPlatformName, "imgui_impl_QF");
    EXPECT_STREQ(ImGui::GetIO().BackendRendererName, "imgui_impl_qf_gfx");
    EXPECT_EQ(ImGui::GetIO().DisplaySize.x, 512.0f);
    EXPECT_EQ(ImGui::GetIO().DisplaySize.y, 384.0f);
    GR_Draw_Clear(0xff000000u);
    GR_Batch_Flush();
    // These differ from the zeros written back further down, so a back end that reset states to
    // fixed values, instead of restoring what it found, would fail the comparison.
    g_RenderStateManager.SetRenderState(RS_CULLMODE, 2);
    g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 1);
    g_RenderStateManager.SetRenderState(RS_FOGENABLE, 1);
    g_RenderStateManager.SetSamplerState(0, SS_MAGFILTER, 0);
    GR_GL_SetScissor(5, 5, 10, 10);
    const StateSnapshot before = Snapshot();
    {
        OneRect rect(2.0f);
        ImGui_ImplQF_RenderDrawData(&rect.data);
    }
    EXPECT_TRUE(Snapshot() == before) << "render and sampler states, view, projection and stack depth";
    // The world matrix and the scissor are not part of the snapshot: after a render the world is
    // the identity, and the small 5, 5, 10, 10 scissor set above has become the whole window. Code
    // that draws after the overlay must set its own.
    Matrix world;
    GR_Transform_GetMatrix(MATRIX_WORLD, &world);
    EXPECT_EQ(std::memcmp(&world, Matrix_Identity().m, sizeof world), 0);
    int32_t sx, sy, sw, sh;
    GR_GL_GetScissor(&sx, &sy, &sw, &sh);
    EXPECT_EQ((std::vector<int32_t>{sx, sy, sw, sh}), (std::vector<int32_t>{0, 0, 1024, 768}));
    g_RenderStateManager.SetRenderState(RS_CULLMODE, 0);
    g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 0);
    g_RenderStateManager.SetRenderState(RS_FOGENABLE, 0);
    // Queued drawing has to reach the framebuffer before the pixels are read.
    GR_Batch_Flush();
    host::FrameImage frame = GLTest_ReadBack();
    // The rectangle (10, 10)-(20, 20) in the library's units lands on (20, 20)-(40, 40).
    EXPECT_TRUE(GLTest_RegionIs(frame, 21, 21, 18, 18, 0xff0000ffu));
    // The probes keep a pixel away from the edges: columns 21 to 38 inside the rectangle, 10 to 18
    // before it and 41 to 50 after it.
    EXPECT_TRUE(GLTest_RegionIs(frame, 10, 10, 9, 9, 0xff000000u));
    EXPECT_TRUE(GLTest_RegionIs(frame, 41, 41, 10, 10, 0xff000000u));

    // An empty or inverted clip rectangle draws nothing and leaves the scissor alone.
    for (ImVec4 clip : {ImVec4(0, 0, 0, 100), ImVec4(50, 50, 40, 60), ImVec4(0, 30, 100, 30)})
    {
        GR_Draw_Clear(0xff000000u);
        GR_Batch_Flush();
        // Taken after the flush, so that a draw which lights no pixel would still show as a change
        // in the count.
        const int32_t batches = GR_Batch_GetStats().batches;
        // The three clips have no width (0 to 0), a right edge left of the left one (50 to 40) and
        // no height (30 to 30).
        OneRect rect(2.0f, clip);
        ImGui_ImplQF_RenderDrawData(&rect.data);
        EXPECT_EQ(GR_Batch_GetStats().batches, batches);
        frame = GLTest_ReadBack();
        EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, 64, 64, 0xff000000u));
    }
    End_Frame(0);
}

TEST_F(DebugOverlayGL, InputIsWrittenAsStateEachFrame)
{
    g_DeltaTime = 0;
    g_DebugFlags = DEBUG_OVERLAY_SHOWN;
    Frame();
    // The left Ctrl key: the generic code 17 is held while either side is.
    IO_QueueKeyEvent(0, 162, 0);
    // The first argument is 0 for a press and 1 for a release, the second the key code, the third
    // a typed character.
    IO_QueueKeyEvent(0, 'C', 0);
    // Queued events change the key state only here, so this runs before the Start_Frame that hands
    // the state to the library.
    IO_ProcessEvents();
    ASSERT_TRUE(IO_KeyDown(17) && IO_KeyDown('C'));
    ASSERT_TRUE(Start_Frame()) << "a frame of no time runs";
    const ImGuiIO& io = ImGui::GetIO();
    EXPECT_TRUE(io.KeyCtrl);
    EXPECT_FALSE(io.KeyShift);
    EXPECT_TRUE(io.KeysDown['C']);
    EXPECT_EQ(io.KeyMap[ImGuiKey_C], 'C');
    // The library asserts on a zero frame time after its first frame, so the back end must pass a
    // positive one even with g_DeltaTime at 0.
    EXPECT_GT(io.DeltaTime, 0.0f);
    End_Frame(0);
    IO_QueueKeyEvent(1, 'C', 0);
    IO_ProcessEvents();
    Frame();
    ASSERT_TRUE(Start_Frame());
    // Ctrl has had no event since its press frames ago; it still reads as down because the held
    // state is written anew, while the released C reads as up.
    EXPECT_TRUE(io.KeyCtrl);
    EXPECT_FALSE(io.KeysDown['C']);
    End_Frame(0);
}

TEST_F(DebugOverlayGL, TheMenuBarHasTheStylesColour)
{
    g_DebugFlags = DEBUG_OVERLAY_SHOWN;
    Frame();
    Frame();
    const host::FrameImage frame = GLTest_ReadBack();
    GLTest_WritePng(frame);
    const ImVec4 c = ImGui::GetStyle().Colors[ImGuiCol_MenuBarBg];
    // A point on the bar that has to stay clear of menu text; its red is in the low byte.
    const uint32_t pixel = frame.Pixel(560, 4);
    const int32_t got[3] = {static_cast<int32_t>(pixel & 0xff), static_cast<int32_t>((pixel >> 8) & 0xff),
                            static_cast<int32_t>((pixel >> 16) & 0xff)};
    // The bar is blended over black, so each channel is the style's colour times its alpha: 0.5 at
    // alpha 0.8 gives 102.
    const float want[3] = {c.x * c.w * 255.0f, c.y * c.w * 255.0f, c.z * c.w * 255.0f};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 2.0) << "channel " << i;
    // Below the bar the frame is untouched.
    EXPECT_EQ(frame.Pixel(560, 400), 0xff000000u);
}

TEST_F(DebugOverlayGL, WindowsFollowTheFlagWordsAndViewsHideWithTheirWindow)
{
    // "-debug": the frame-time window open and collapsed.
    g_DebugFlags = g_DebugCollapsedFlags = 0x40000002u;
    // The frame-time window can skip frames before it shows: with framesToSkip at 5 it first
    // appears in the sixth.
    for (int i = 0; i < 6; ++i)
        Frame();
    // The library takes the window's id from "###" onwards, so this finds it whatever figures its
    // title shows in front.
    ImGuiWindow* fps = ImGui::FindWindowByName("###FPS");
    ASSERT_NE(fps, nullptr);
    EXPECT_TRUE(fps->Collapsed);
    EXPECT_EQ(g_DebugCollapsedFlags, 0x40000002u) << "the window kept its collapsed bit";
    g_DebugCollapsedFlags = 0;

    g_DebugFlags = DEBUG_OVERLAY_SHOWN | DEBUG_OVERLAY_AUDIO;
    Frame();
    ImGuiWindow* audio = ImGui::FindWindowByName("Audio");
    ASSERT_NE(audio, nullptr);
    // A new library frame moves Active into WasActive and clears Active, so which one is set
    // depends on whether the next frame is already open.
    EXPECT_TRUE(audio->WasActive || audio->Active);
    // Closing the window (its open flag cleared while drawn) clears its bit; bit 30 stays.
    QFDebugWindow* w = DebugOverlay_GetWindows();
    // The windows form a list linked by next and ended by null.
    while (w != nullptr && std::strcmp(w->name, "Audio") != 0)
        w = w->next;
    ASSERT_NE(w, nullptr);
    w->open = 0;
    // StoreOpen carries the window's own open field into the shared flag word.
    w->StoreOpen();
    EXPECT_EQ(g_DebugFlags, DEBUG_OVERLAY_SHOWN);

    DbgView* view = DbgView_Create("v", true, 30, 40, 200, 100);
    DbgSection_Create("s", true);
    // Creating the view and its section raised the DebugView bit without the test setting it.
    EXPECT_EQ(g_DebugFlags, DEBUG_OVERLAY_SHOWN | DEBUG_OVERLAY_DEBUGVIEW);
    Frame();
    char title[256];
    // Must match the overlay's own title format, or the lookup finds nothing. The address after
    // "##" keeps views of the same name apart, and cutting the name at 200 characters leaves room
    // for it in the buffer.
    std::snprintf(title, sizeof title, "%.200s##%p", "v", static_cast<void*>(view));
    ImGuiWindow* shown = ImGui::FindWindowByName(title);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Pos.x, 30.0f);
    EXPECT_EQ(shown->Pos.y, 40.0f);
    // The "DebugView" window closed (as its menu item does): no view is drawn, none loses its flag.
    g_DebugFlags &= ~DEBUG_OVERLAY_DEBUGVIEW;
    // Two frames: Active drops in the first one without the window, WasActive only in the one
    // after.
    Frame();
    Frame();
    EXPECT_FALSE(shown->Active || shown->WasActive);
    EXPECT_EQ(view->visible, 1);
}

TEST_F(DebugOverlayGL, ScreenTextDrawsTheFontsTexels)
{
    ASSERT_TRUE(Start_Frame());
    GR_Draw_Clear(0xff000000u);
    GR_Batch_Flush();
    // Without filtering, a pixel drawn at scale 1 takes exactly one texel, which the comparison
    // below relies on.
    GR_Texture_SetInterpolation(0);
    DebugOverlay_BeginScreenDraw();
    const int32_t pending = GR_Batch_GetPendingCount();
    // The result is the distance the pen moved, not its new position.
    EXPECT_EQ(DebugText_Draw(0xffffffffu, "\t", 1, 0, 0, 1, 1), 0) << "a tab at pen 0 stays";
    EXPECT_EQ(DebugText_Draw(0xffffffffu, "\t", 1, 1, 0, 1, 1), 63) << "at pen 1 it goes to 64";
    GR_Batch_Flush();
    // Rows are indexed by character code less 32, so 'A' (65) is row 33. As used below, a row
    // holds the glyph's x and y in the font image, then its width and height.
    const uint8_t (*g)[4] = Embedded_DebugFontGlyphs();
    // The count of 3 limits the drawing to "ABC" of the ten characters.
    const int32_t w = DebugText_Draw(0xffffffffu, "ABCDEFGHIJ", 3, 300, 300, 1, 1);
    // Six vertices for each of the three glyphs; the flush above emptied the queue, so nothing
    // else is counted.
    EXPECT_EQ(GR_Batch_GetPendingCount(), 18);
    EXPECT_EQ(w, g['A' - 32][2] + g['B' - 32][2] + g['C' - 32][2]);
    // The outline adds 2 to the whole string's width, not to each glyph's.
    EXPECT_EQ(DebugText_DrawOutlined(0xff000000u, 0xffffffffu, 300, 330, "%s", "AB"),
              g['A' - 32][2] + g['B' - 32][2] + 2);
    (void)pending;
    GR_Batch_Flush();
    GR_Draw_Clear(0xff000000u);
    GR_Batch_Flush();
    DebugText_Draw(0xffffffffu, "A", 1, 10, 10, 1, 1);
    DebugOverlay_EndScreenDraw();
    GR_Batch_Flush();
    const host::FrameImage frame = GLTest_ReadBack();
    GLTest_WritePng(frame);
    int32_t iw = 0, ih = 0;
    const uint8_t* alpha = Embedded_ImageAlpha(EMBEDDED_DEBUG_FONT_IMAGE, &iw, &ih);
    ASSERT_NE(alpha, nullptr);
    const uint8_t* a = g['A' - 32];
    int32_t lit = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
        {
            const uint32_t red = frame.Pixel(x, y) & 0xff;
            const bool inCell = x >= 10 && x < 10 + a[2] && y >= 10 && y < 10 + a[3];
            // Screen (10, 10) maps to the glyph's corner in the image, and iw is the length of an
            // image row: pixel (12, 11) reads column a[0] + 2 of row a[1] + 1.
            const uint8_t texel = inCell ? alpha[(a[1] + y - 10) * iw + a[0] + x - 10] : 0;
            // White text over black: each pixel shows its texel's coverage, nothing outside the cell.
            EXPECT_NEAR(static_cast<double>(red), static_cast<double>(texel), 3.0) << x << "," << y;
            lit += texel > 128 ? 1 : 0;
        }
    // Guards against an empty glyph, for which a black frame would pass every comparison above.
    EXPECT_GT(lit, 5);
    End_Frame(0);
    GR_Texture_SetInterpolation(1);
}
} // namespace

namespace
{
// Completion needs only registered names, so the body does nothing.
void NoBuiltin(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}

// Drives the console through the engine's input queue, so a keystroke takes the whole way: queue,
// key state, overlay frame, command line.
class OverlayConsoleKeys : public DebugOverlayGL
{
  protected:
    void SetUp() override
    {
        DebugOverlayGL::SetUp();
        // Empties the function table first, so that the four names added next are the only ones
        // completion can offer.
        Code_Function_Free();
        for (const char* name : {"my_draw_sprite", "draw_sprite_ext", "draw_sprite", "draw_spz"})
            Code_Function_Add(name, &NoBuiltin, 0);
        g_DebugFlags = DEBUG_OVERLAY_SHOWN | DEBUG_OVERLAY_LOG;
        Frame();
        // The console lives for the process: each case starts it afresh.
        m_console = static_cast<QFLogWindow*>(DebugOverlay_GetWindows()->next);
        // While a text field is active the library edits its own copy of the text and writes it
        // back, which could undo the emptying done by Reset.
        ImGui::ClearActiveID();
        m_console->Reset();
        Frame();
        Frame();
    }
    void TearDown() override
    {
        Code_Function_Free();
        DebugOverlayGL::TearDown();
    }
    // Characters typed through the input queue, then one frame.
    static void Type(const char* text)
    {
        // The command line takes the focus back a frame after a command ran.
        Frame();
        // Key code 0 with a character: text arrives without any key being held. The cast keeps
        // characters above 127 from turning negative.
        for (const char* c = text; *c != 0; ++c)
            IO_QueueKeyEvent(0, 0, static_cast<unsigned char>(*c));
        IO_ProcessEvents();
        Frame();
    }
    // A key pressed for a frame and released for the next.
    static void Key(int32_t code)
    {
        // Keys reach the library as state, once a frame. A press and release processed together
        // would leave the key up before any frame saw it down.
        IO_QueueKeyEvent(0, code, 0);
        IO_ProcessEvents();
        Frame();
        IO_QueueKeyEvent(1, code, 0);
        IO_ProcessEvents();
        Frame();
    }
    std::string Line() const { return m_console->inputBuffer; }
    QFLogWindow* m_console = nullptr;
};

TEST_F(OverlayConsoleKeys, CompletionOpensOnAWordAndAppliesTheChoiceNextFrame)
{
    // Confirms the unchecked cast in SetUp, which takes the second window of the list for the
    // console.
    ASSERT_STREQ(m_console->name, "Log");
    Type("d");
    EXPECT_EQ(Line(), "d") << "typed characters reach the command line";
    // Key 9 is Tab; below, 40 is Down and 13 Enter.
    Key(9);
    EXPECT_FALSE(m_console->popupOpen) << "one character opens nothing";
    Type("raw_sp");
    Key(9);
    ASSERT_TRUE(m_console->popupOpen);
    std::vector<std::string> names(m_console->candidates.begin(), m_console->candidates.end());
    // The word "draw_sp" matches anywhere in a name, but my_draw_sprite, which has it inside,
    // comes last. The order is not alphabetical, as draw_spz stands before draw_sprite.
    EXPECT_EQ(names, (std::vector<std::string>{"draw_spz", "draw_sprite", "draw_sprite_ext", "my_draw_sprite"}));
    EXPECT_EQ(m_console->highlightedCandidate, 0);
    Key(40);
    EXPECT_EQ(m_console->highlightedCandidate, 1);
    Key(13);
    Frame();
    EXPECT_FALSE(m_console->popupOpen);
    // The choice replaces the typed "draw_sp" and is not added after it.
    EXPECT_EQ(Line(), "draw_sprite");
}

TEST_F(OverlayConsoleKeys, HistoryWrapsAndEscapeEmptiesTheLine)
{
    Key(38);
    EXPECT_EQ(Line(), "") << "Up with no history does nothing";
    Type("   ");
    Key(13);
    EXPECT_EQ(m_console->historyTail, nullptr) << "a blank line adds no history";
    for (const char* command : {"c1", "c2", "c3"})
    {
        Type(command);
        Key(13);
        EXPECT_EQ(Line(), "");
    }
    // Running a command leaves no history entry selected, so the first Up lands on the newest.
    Key(38);
    EXPECT_EQ(Line(), "c3");
    Key(38);
    EXPECT_EQ(Line(), "c2");
    Key(40);
    EXPECT_EQ(Line(), "c3");
    Key(40);
    EXPECT_EQ(Line(), "c1") << "Down from the newest wraps to the oldest";
    {
        // The mutex guards the log text; the block releases it before Type runs more frames.
        MutexLock lock(g_ImGuiTextMutex);
        EXPECT_NE(std::string(g_ImGuiLog.begin(), g_ImGuiLog.end()).find(">c2\nERROR : unknown command \"c2\"\n"),
                  std::string::npos);
    }
    // The line still holds "c1" from the history, so Escape has to clear more than what is typed
    // here.
    Type("abc");
    Key(27);
    EXPECT_EQ(Line(), "");
}
} // namespace

namespace
{
TEST_F(DebugOverlayGL, TheFrameTimeWindowWaitsFiveFramesThenPlotsEachMarker)
{
    // Creates the windows ahead of the first shown frame, so the settings below are in place when
    // the skipping starts.
    DebugOverlay_CreateWindows();
    QFFPSWindow* fps = static_cast<QFFPSWindow*>(DebugOverlay_GetWindows());
    ASSERT_STREQ(fps->name, "FPS");
    fps->framesToSkip = 5;
    fps->stacked = false;
    g_DebugFlags = DEBUG_OVERLAY_SHOWN | DEBUG_OVERLAY_MAIN;
    // A frame with two markers of its own inside the overlay frame.
    int32_t written = 0;
    const auto frame = [&written]
    {
        ASSERT_TRUE(Start_Frame());
        // Each begin is closed by its own end before the next begins, so the two markers lie side
        // by side and not nested.
        DebugOverlay_TimingBegin(0xff00ff00u, "Work");
        DebugOverlay_TimingEnd();
        DebugOverlay_TimingBegin(0xffff0000u, "More");
        DebugOverlay_TimingEnd();
        GR_Draw_Clear(0xff000000u);
        End_Frame(0);
        GLTest_WritePng(GLTest_ReadBack(), "frame" + std::to_string(written++));
    };
    for (int i = 0; i < 5; ++i)
    {
        frame();
        // The lookup may give null, or a window left by an earlier test that is not active; both
        // mean it was not shown.
        ImGuiWindow* w = ImGui::FindWindowByName("###FPS");
        EXPECT_TRUE(w == nullptr || !w->Active) << "frame " << i;
    }
    frame();
    ImGuiWindow* w = ImGui::FindWindowByName("###FPS");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Active);
    EXPECT_NE(std::strstr(w->Name, "FPS - tswaps="), nullptr) << w->Name;
    EXPECT_NE(std::strstr(w->Name, "fps###FPS"), nullptr) << w->Name;
    // A window the UI library has not shown before sizes itself in its first frame and draws
    // nothing then; from the next frame it plots.
    frame();
    EXPECT_EQ(DebugPlot::LastPlotGeometry().lineCount, 1) << "FrameTime only";

    fps->stacked = true;
    frame();
    // "Work" and "More" plus marker 0, which gets no line of its own. With 3 markers the lines are
    // 1, 2 and "FrameTime", so the line count equals the marker count.
    ASSERT_GE(fps->markerCount, 3);
    // One line per marker from 1 on, then "FrameTime".
    EXPECT_EQ(DebugPlot::LastPlotGeometry().lineCount, fps->markerCount);
    EXPECT_EQ(fps->buffers.size(), static_cast<size_t>(fps->markerCount));
    // The window object outlives the test, so the setting is put back.
    fps->stacked = false;
}
} // namespace
