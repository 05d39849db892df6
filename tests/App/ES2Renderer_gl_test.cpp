// The game view and its renderer on the test's GL context: the splash video flow with a fake
// player on the stepped clock, the splash video path per screen, the tick source following the game
// speed and the timing method, and the framebuffer's set-up and presentation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "App/EAGLView.h"
#include "App/ES2Renderer.h"
#include "App/iPad_RunnerAppDelegate.h"
#include "ConsoleCapture.h"
#include "FrameGame.h"
#include "GLTest.h"
#include "Debug/Debug_Overlay.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "LaunchBundle.h"
#include "Run/Run_Frame.h"
#include "Support/Support_FrameRate.h"
#include "TempDir.h"
#include "host/Clock.h"
#include "host/Folders.h"
#include "host/GLRecorder.h"
#include "host/Input.h"

namespace
{
// Ticks a real EAGLView on a GL context and checks the scene it moves to, the frames that reach a
// capture sink, the console text and the recorded GL calls. Time comes from a stepped clock, so a
// fade can be read at exact moments. A fake player stands in for the splash video; its state lives
// in function statics, because a plain function makes the player and hands over its ownership.
// Scene, frame settings and player factory are global, so the first fixture puts them back after
// each test. A second fixture runs a started game to show when a tick presents nothing.
bool& FakePlayerPaused()
{
    static bool paused = false;
    return paused;
}
std::string& FakePlayerPath()
{
    static std::string path;
    return path;
}
class FakeSplashPlayer : public SplashVideoPlayer
{
  public:
    // The view learns that the video has ended from this: the "video finished" case only sets the
    // flag to true and ticks.
    bool IsPaused() const override { return FakePlayerPaused(); }
};
std::unique_ptr<SplashVideoPlayer> MakeFakeSplashPlayer(const std::string& path)
{
    // Keeps the path it was asked for, so a test can compare it with the one the renderer
    // computes.
    FakePlayerPath() = path;
    return std::make_unique<FakeSplashPlayer>();
}

// A game view over a bundle of the test's own, ticked through its draw callback.
class GameViewTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Files are looked up in the test's temporary folder, so a test decides which images and
        // videos exist.
        host::Folders_Set(host::Folder::Bundle, m_root.File("bundle"));
        InfoList_Reset();
        FakePlayerPaused() = false;
        FakePlayerPath().clear();
        std::string error;
        m_view = EAGLView::Create(60, &error);
        ASSERT_NE(m_view, nullptr) << error;
        EAGLView_Set(m_view.get());
        m_view->AddSink(&m_capture);
        // The timing test changes the global settings; TearDown restores this copy.
        m_settings = g_RunFrame;
    }
    void TearDown() override
    {
        // The global pointer is cleared before the view it points to is destroyed.
        EAGLView_Set(nullptr);
        // m_capture is declared after m_view and would be destroyed first, while the view still
        // held its address as a sink. Ending the view here avoids that.
        m_view.reset();
        ES2Renderer_ResetScene();
        ES2Renderer_SetVideoPlayerFactory(nullptr);
        Run_SetFrameSettings(m_settings);
        g_FrameRate.Init(0);
        host::Folders_Set(host::Folder::Bundle, "");
        InfoList_Reset();
    }
    // The red channel at the frame's centre.
    int32_t CentreRed() const
    {
        const host::FrameImage& f = m_capture.Last();
        // Red is the lowest byte of a pixel, so an image written as 0xFF0000FF is opaque red and
        // reads 255 here.
        return static_cast<int32_t>(f.Pixel(f.width / 2, f.height / 2) & 0xFF);
    }

    TempDir m_root;
    host::TestClock m_clock;
    host::InputTestScope m_input;
    ConsoleCapture m_console;
    std::unique_ptr<EAGLView> m_view;
    host::FrameCapture m_capture;
    RunFrameSettings m_settings;
};
} // namespace

TEST_F(GameViewTest, TheSplashVideoEndsOnATouchOrItsEndThenThePostVideoImageFadesInAndIsHeld)
{
    ES2Renderer_SetVideoPlayerFactory(MakeFakeSplashPlayer);
    const std::string video = m_view->Renderer()->GetSplashVideoPath();
    // The fake player decodes nothing, so any content will do as long as the file exists.
    LaunchBundle_WriteText(video, "not decoded");
    // With a white image the red channel shows the fade directly: it is the alpha times 255.
    LaunchBundle_WriteImage(m_root.File("bundle/games/postvideosplash/kqgpostvideo_launchscreen-landscape.png"), 4, 4,
                            0xFFFFFFFFu);
    struct Case
    {
        const char* how;
        bool touch;
        bool paused;
    };
    for (const Case& c : {Case{"touch on device 0", true, false}, Case{"video finished", false, true}})
    {
        SCOPED_TRACE(c.how);
        // The scene is global and the first case leaves it at SCENE_INIT_RUNNER, so the second has
        // to go back to the start.
        ES2Renderer_ResetScene();
        FakePlayerPaused() = false;
        m_view->DrawRect();
        EXPECT_EQ(ES2Renderer_GetSceneState(), SCENE_SPLASH_VIDEO);
        EXPECT_EQ(FakePlayerPath(), video);
        EXPECT_NE(m_console.Text().find("Found video splash directory - enabling flow"), std::string::npos);
        m_view->DrawRect();
        EXPECT_EQ(ES2Renderer_GetSceneState(), SCENE_SPLASH_VIDEO) << "the video plays on";

        if (c.touch)
        {
            host::Input_InjectFinger(host::HostInputType::FingerDown, 1, 2, 2);
            m_view->DispatchHostEvents();
        }
        // Set after the touch was dispatched, so the tick below sees exactly one of the two
        // reasons to end the video.
        FakePlayerPaused() = c.paused;
        m_view->DrawRect();
        if (c.touch)
        {
            // The finger is lifted again so that the next case does not begin with a touch that
            // would end its video.
            host::Input_InjectFinger(host::HostInputType::FingerUp, 1, 2, 2);
            m_view->DispatchHostEvents();
        }
        host::Input_Reset();
        ASSERT_EQ(ES2Renderer_GetSceneState(), SCENE_POST_VIDEO_IMAGE);
        EXPECT_EQ(CentreRed(), 255) << "drawn once at full alpha";

        // From the next tick on the alpha is elapsed / 2.33 s, capped at 1, until 2,350,001 us.
        struct Step
        {
            // Microseconds added to the clock before the tick; the other two fields are what is
            // expected after it.
            int64_t advance;
            float alpha;
            int32_t state;
        };
        // The times add up: 0 gives alpha 0, 1,165,000 gives 0.5, 1,747,500 gives 0.75, and
        // 2,350,000 lies past the 2,330,000 of the fade but still holds the image. One microsecond
        // more changes the state, and that tick still shows the image at full alpha.
        for (const Step& s : {Step{0, 0.0f, SCENE_POST_VIDEO_IMAGE}, Step{1'165'000, 0.5f, SCENE_POST_VIDEO_IMAGE},
                              Step{582'500, 0.75f, SCENE_POST_VIDEO_IMAGE},
                              Step{602'500, 1.0f, SCENE_POST_VIDEO_IMAGE}, Step{1, 1.0f, SCENE_INIT_RUNNER}})
        {
            m_clock.Advance(s.advance);
            m_view->DrawRect();
            // Half alpha is 127.5, which may round either way, hence the tolerance of 1.
            EXPECT_NEAR(CentreRed(), std::lround(s.alpha * 255.0f), 1) << "after +" << s.advance;
            EXPECT_EQ(ES2Renderer_GetSceneState(), s.state) << "after +" << s.advance;
        }
        GLTest_WritePng(m_capture.Last(), c.touch ? "touch" : "finished");
    }
}

TEST_F(GameViewTest, WithoutAPlayerTheLaunchImageIsShownEvenWhenAVideoFileExists)
{
    // The file exists but no player factory is set, and that alone must send the flow to the
    // launch image.
    LaunchBundle_WriteText(m_view->Renderer()->GetSplashVideoPath(), "not decoded");
    LaunchBundle_WriteImage(m_root.File("bundle/launchscreen-landscape.png"), 4, 4, 0xFF0000FFu);
    m_view->DrawRect();
    EXPECT_EQ(ES2Renderer_GetSceneState(), SCENE_LAUNCH_IMAGE);
    EXPECT_EQ(CentreRed(), 255);
    m_view->DrawRect();
    EXPECT_EQ(ES2Renderer_GetSceneState(), SCENE_INIT_RUNNER);
    // Both ticks presented a frame, including the one that moved on to SCENE_INIT_RUNNER.
    EXPECT_EQ(m_capture.Count(), 2);
}

TEST_F(GameViewTest, TheSplashVideoPathFollowsTheScreensAspectAndLongSide)
{
    struct Case
    {
        int32_t width, height;
        const char* tail;
    };
    // The aspect ratio picks the folder, 2388 / 1668 = 1.43 being 4.3x3, and the larger side
    // decides between landscape and portrait. For 16x9 and 16x10 the long side also picks a size
    // group, whose largest size names the file: 2208 falls into 2560_2208 and uses the 2560 file.
    // The other ratios have no size groups.
    const Case cases[] = {
        {2732, 2048, "games/h265/4x3/4x3_landscape.mp4"},
        {2048, 2732, "games/h265/4x3/4x3_portrait.mp4"},
        {2388, 1668, "games/h265/4.3x3/4.3x3_landscape.mp4"},
        {2778, 1284, "games/h265/19.5x9/19.5x9_landscape.mp4"},
        {1920, 1080, "games/h265/16x9/1920_1366_1334_1136/16x9_landscape_1920.mp4"},
        {2560, 1440, "games/h265/16x9/2560_2208/16x9_landscape_2560.mp4"},
        {1242, 2208, "games/h265/16x9/2560_2208/16x9_portrait_2560.mp4"},
        {3840, 2160, "games/h265/16x9/4096_3840/16x9_landscape_4096.mp4"},
        {5120, 2880, "games/h265/16x9/5120_and_higher/16x9_landscape_5120.mp4"},
        {1280, 800, "games/h265/16x10/1440_1280/16x10_landscape_1440.mp4"},
        {2560, 1600, "games/h265/16x10/2880_2560_2304/16x10_landscape_2880.mp4"},
    };
    const std::string bundle = host::Folders_Get(host::Folder::Bundle);
    for (const Case& c : cases)
    {
        GR_SetWindowSize(c.width, c.height);
        // The folder is joined without a separator, so it has to end in one. The path is asked for
        // again after each size change and must not be remembered from the last.
        EXPECT_EQ(m_view->Renderer()->GetSplashVideoPath(), bundle + c.tail) << c.width << "x" << c.height;
    }
}

TEST_F(GameViewTest, TheTickSourceFollowsTheGameSpeedAndTheTimingMethodAtTheNextTick)
{
    ES2Renderer_SetSceneState(SCENE_UNUSED); // the ticks run no scene
    // Sets the game speed only. The view picks it up when it ticks, which the pair of checks
    // around the change to 50 shows.
    g_FrameRate.Init(30);
    m_view->DrawView();
    EXPECT_EQ(m_view->PreferredFramesPerSecond(), 30);
    EXPECT_FALSE(m_view->AnimationTimerRunning());

    g_FrameRate.Init(50);
    EXPECT_EQ(m_view->PreferredFramesPerSecond(), 30) << "not before the next tick";
    m_view->DrawView();
    EXPECT_EQ(m_view->PreferredFramesPerSecond(), 50);
    // 1,000,000 / 50 = 20,000 microseconds, the same interval that the timer later logs as
    // 0.020000 seconds.
    EXPECT_EQ(m_view->TickIntervalMicros(), 20'000);

    // A copy of the current settings with one field changed, so the rest stays as the running view
    // has it.
    RunFrameSettings timer = g_RunFrame;
    timer.timingMethod = RUN_TIMING_TIMER;
    Run_SetFrameSettings(timer);
    // Emptied so that the search below finds only what this tick wrote.
    m_console.Text().clear();
    m_view->DrawView();
    EXPECT_TRUE(m_view->AnimationTimerRunning());
    EXPECT_FALSE(g_RunFrame.displayCycleActive);
    EXPECT_NE(m_console.Text().find("AnimationTimer being setup with interval 0.020000"), std::string::npos)
        << m_console.Text();
    g_FrameRate.Init(25);
    m_view->DrawView();
    EXPECT_EQ(m_view->TickIntervalMicros(), 40'000);

    RunFrameSettings cycle = g_RunFrame;
    cycle.timingMethod = RUN_TIMING_DISPLAY_CYCLE_NO_WAIT;
    Run_SetFrameSettings(cycle);
    m_view->DrawView();
    EXPECT_FALSE(m_view->AnimationTimerRunning());
    EXPECT_TRUE(g_RunFrame.displayCycleActive);
    // The speed was changed while the timer was running, and the display cycle takes it over.
    EXPECT_EQ(m_view->PreferredFramesPerSecond(), 25);
}

TEST_F(GameViewTest, TheFramebufferSetUpRecordsTheWindowSizeAndReportsAnIncompleteAttachment)
{
    BasicMetalRenderer* presenter = m_view->MetalRenderer();
    presenter->InitInteropTexture(200, 100);
    m_console.Text().clear();
    EXPECT_TRUE(m_view->Renderer()->SetupFBOtexture(presenter->GetInteropGLTex(), 200, 100));
    EXPECT_EQ(m_console.Text().find("Failed to make complete framebuffer object"), std::string::npos);
    EXPECT_EQ(g_WindowWidth[0], 200);
    EXPECT_EQ(g_WindowHeight[0], 100);
    EXPECT_EQ(g_WindowWidth[1], 200);
    EXPECT_EQ(g_WindowHeight[1], 100);

    // A texture the framebuffer cannot draw into.
    GLuint alphaOnly = 0;
    host::g_GL.GenTextures(1, &alphaOnly);
    host::g_GL.BindTexture(GL_TEXTURE_2D, alphaOnly);
    // A luminance texture cannot be a colour attachment in OpenGL ES 2, so the framebuffer check
    // has to fail.
    host::g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 8, 8, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, nullptr);
    // The result is true here as well; the failure shows only in the console. The search text
    // stops at "8cd" because the incomplete statuses begin with those digits and drivers differ in
    // the one they give.
    EXPECT_TRUE(m_view->Renderer()->SetupFBOtexture(alphaOnly, 8, 8));
    EXPECT_NE(m_console.Text().find("Failed to make complete framebuffer object 8cd"), std::string::npos)
        << m_console.Text();
    host::g_GL.DeleteTextures(1, &alphaOnly);
}

TEST_F(GameViewTest, AnEarlierDrawableSizeReusesItsInteropTexture)
{
    BasicMetalRenderer* presenter = m_view->MetalRenderer();
    host::GLRecorder recorder;
    presenter->InitInteropTexture(64, 32);
    const uint32_t first = presenter->GetInteropGLTex();
    presenter->InitInteropTexture(32, 32);
    EXPECT_NE(presenter->GetInteropGLTex(), first);
    // Back to the first size: the texture made for it is found again. That is why three calls
    // create only two textures, as the recorder counts below.
    presenter->InitInteropTexture(64, 32);
    EXPECT_EQ(presenter->GetInteropGLTex(), first);
    int32_t width = 0, height = 0;
    presenter->GetInteropTexSize(&width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(recorder.Count("GenTextures"), 2u);
}

TEST_F(GameViewTest, TheRendererBindsItsFramebufferAsTheEnginesDefaultEveryTick)
{
    ES2Renderer_SetSceneState(SCENE_UNUSED);
    host::GLRecorder recorder;
    m_view->DrawView();
    const uint32_t framebuffer = m_view->Renderer()->Framebuffer();
    EXPECT_EQ(GR_GetDefaultFramebuffer(), framebuffer);
    // GLCalls_Find gives the position of the match, so 0 is a hit as well and only a negative
    // value means that nothing was found.
    EXPECT_GE(host::GLCalls_Find(recorder.Calls(), {{"BindFramebuffer", {GL_FRAMEBUFFER, double(framebuffer)}}}), 0);
}

TEST_F(GameViewTest, ATickEndsWithTheFrameTimeMarkClearedAndThePresentedFrameDiscarded)
{
    ES2Renderer_SetSceneState(SCENE_UNUSED);
    // Read before a recorder can replace the string, so this is the device's own list.
    const char* own = reinterpret_cast<const char*>(host::g_GL.GetString(GL_EXTENSIONS));
    // Needs both the function and the listed name; the cases that allow a discard expect one only
    // where the device can do it.
    const bool deviceCanDiscard =
        host::g_GL.DiscardFramebufferEXT != nullptr && GR_ExtensionListed(own, "GL_EXT_discard_framebuffer");
    struct Case
    {
        const char* extensions; // null: the device's own list
        bool discards;
    };
    // The name must match as a whole word in the list. An empty list differs from null: it
    // replaces the device's list with one that has no extensions.
    const Case cases[] = {
        {nullptr, deviceCanDiscard},
        {"GL_OES_depth24 GL_EXT_discard_framebuffer", deviceCanDiscard},
        // Only a longer name: the device does not have the extension, and the frame is kept.
        {"GL_OES_depth24 GL_EXT_discard_framebuffer_more", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.extensions != nullptr ? c.extensions : "(own list)");
        host::GLRecorder recorder;
        if (c.extensions != nullptr) recorder.SetString(GL_EXTENSIONS, std::string(c.extensions));
        // Any value other than zero would do; the tick has to bring it back to 0.
        g_OverlayFrameTimeMark = 12345;
        const size_t presented = m_capture.Count();
        m_view->DrawRect();
        EXPECT_EQ(g_OverlayFrameTimeMark, 0u);
        EXPECT_EQ(m_capture.Count(), presented + 1);
        const std::vector<host::GLCall> discards = recorder.CallsOf("DiscardFramebufferEXT");
        ASSERT_EQ(discards.size(), c.discards ? 1u : 0u);
        // Without a discard there is no call whose order could be checked.
        if (!c.discards) continue;
        EXPECT_EQ(discards[0].args[0], GL_FRAMEBUFFER);
        // The second argument is the number of attachments given up.
        EXPECT_EQ(discards[0].args[1], 3);
        // After the presentation's read-back, with the renderer's framebuffer bound.
        const std::vector<host::GLCall>& calls = recorder.Calls();
        // Positions in the recorded call list, with -1 for not seen.
        long readBack = -1, bound = -1, discarded = -1;
        for (size_t i = 0; i < calls.size(); ++i)
        {
            if (calls[i].name == "ReadPixels") readBack = static_cast<long>(i);
            // Follows the binding up to the discard. Binding another framebuffer sets the position
            // back to -1, so a value of 0 or more means that the renderer's own was bound last;
            // bindings after the discard do not count.
            if (calls[i].name == "BindFramebuffer" && discarded < 0)
                bound = calls[i].args[1] == m_view->Renderer()->Framebuffer() ? static_cast<long>(i) : -1;
            if (calls[i].name == "DiscardFramebufferEXT") discarded = static_cast<long>(i);
        }
        EXPECT_GE(readBack, 0);
        // Discarded contents are undefined, so the frame has to be read back before they are given
        // up.
        EXPECT_LT(readBack, discarded);
        EXPECT_LT(bound, discarded);
        EXPECT_GE(bound, 0);
    }
}

// A running game whose frame is not finished: the graphics device is not started, so nothing ends
// the frame.
class RunningViewTest : public framegame::FrameTest
{
};

TEST_F(RunningViewTest, ARunningTickWhoseFrameDidNotFinishIsNotPresented)
{
    Rooms({RoomOf("rm_a", {})});
    ASSERT_TRUE(Start());
    std::string error;
    std::unique_ptr<EAGLView> view = EAGLView::Create(60, &error);
    ASSERT_NE(view, nullptr) << error;
    host::FrameCapture capture;
    view->AddSink(&capture);
    // Goes straight to the running scene, past the splash and launch images.
    ES2Renderer_SetSceneState(SCENE_RUNNING);
    ConsoleCapture console;
    view->DrawRect();
    EXPECT_EQ(ES2Renderer_GetSceneState(), SCENE_RUNNING);
    // The engine did run its frame; only the presentation was left out.
    EXPECT_EQ(view->Renderer()->EngineFrames(), 1);
    EXPECT_NE(console.Text().find("Process state called with no flip so not presenting"), std::string::npos)
        << console.Text();
    EXPECT_EQ(capture.Count(), 0);
    // capture is declared after view and would be destroyed before it, so the view, which holds
    // its address, has to go first.
    view.reset();
    ES2Renderer_ResetScene();
}
