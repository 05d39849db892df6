// The ads drawn over the finished frame: a banner as a filled rectangle at its place on the game
// view (gone when hidden or removed), a shown full-screen ad over the whole frame.
#include "AdsFixture.h"
#include "App/ES2Renderer.h"
#include "App/iPad_RunnerAppDelegate.h"
#include "ConsoleCapture.h"
#include "Extensions/Extensions.h"
#include "GLTest.h"
#include "Graphics/Graphics_TexturePage.h"
#include "host/GLTable.h"

namespace
{
class LocalAdsOverlay : public GLTest
{
  protected:
    static constexpr int32_t kW = 800;
    static constexpr int32_t kH = 400;
    void SetUp() override
    {
        StartDevice(kW, kH);
        LocalServices_ClearOverrides();
        EAGLView_SetContentScale(2); // 400 x 200 points
        m_ads = std::make_unique<GoogleMobileAdsQF>();
        m_ads->AdMob_Initialize();
        AdsTest_Frame();
    }
    void TearDown() override
    {
        m_ads.reset();
        AdsTest_Drain();
        EAGLView_SetContentScale(1);
        GR_Texture_FreeAll();
        GLTest::TearDown();
    }
    // The frame cleared to black, the ads drawn over it, read back.
    host::FrameImage DrawFrame()
    {
        host::g_GL.ClearColor(0, 0, 0, 1);
        host::g_GL.Clear(GL_COLOR_BUFFER_BIT);
        GLint bound = 0;
        host::g_GL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        LocalAds_DrawOverlay(static_cast<uint32_t>(bound), kW, kH);
        return GLTest_ReadBack();
    }

    EngineReset m_reset;
    SaveArea m_save;
    PostedEvents m_posted;
    std::unique_ptr<GoogleMobileAdsQF> m_ads;
};

constexpr uint32_t kAdsOverlayBlack = 0xFF000000u;
} // namespace

TEST_F(LocalAdsOverlay, BannerAtItsPlaceThenFullScreenAd)
{
    // 300 x 100 points at the bottom, trailing edge: pixels 200..799 across, 200..399 down.
    m_ads->AdMob_Banner_Set_AdUnit("banner");
    m_ads->AdMob_Banner_Create_Ext(1, 1, 2);
    host::FrameImage frame = DrawFrame();
    GLTest_WritePng(frame, "banner");
    EXPECT_TRUE(GLTest_RegionIs(frame, 160, 200, 640, 200, LOCAL_ADS_BANNER_COLOUR));
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, kW, 200, kAdsOverlayBlack));
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 200, 160, 200, kAdsOverlayBlack));

    // Moved to the top: the old place is free.
    m_ads->AdMob_Banner_Move(0);
    frame = DrawFrame();
    EXPECT_TRUE(GLTest_RegionIs(frame, 160, 0, 640, 200, LOCAL_ADS_BANNER_COLOUR));
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 200, kW, 200, kAdsOverlayBlack));

    m_ads->AdMob_Banner_Hide();
    EXPECT_TRUE(GLTest_RegionIs(DrawFrame(), 0, 0, kW, kH, kAdsOverlayBlack));
    m_ads->AdMob_Banner_Show();
    m_ads->AdMob_Banner_Remove();
    EXPECT_TRUE(GLTest_RegionIs(DrawFrame(), 160, 0, 640, 200, LOCAL_ADS_BANNER_COLOUR)) << "until detached";
    AdsTest_Drain();
    EXPECT_TRUE(GLTest_RegionIs(DrawFrame(), 0, 0, kW, kH, kAdsOverlayBlack));

    // A full-screen ad covers the frame from its presentation to its dismissal.
    m_ads->AdMob_Interstitial_Set_AdUnit("inter");
    m_ads->AdMob_Interstitial_Load();
    AdsTest_Frame();
    m_ads->AdMob_Interstitial_Show();
    EXPECT_TRUE(GLTest_RegionIs(DrawFrame(), 0, 0, kW, kH, kAdsOverlayBlack))
        << "presented at the next frame";
    AdsTest_Drain();
    frame = DrawFrame();
    GLTest_WritePng(frame, "interstitial");
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, kW, kH, LOCAL_ADS_FULLSCREEN_COLOUR));
    AdsTest_Frame();
    EXPECT_TRUE(GLTest_RegionIs(DrawFrame(), 0, 0, kW, kH, kAdsOverlayBlack));
}

// Through the game view: the platform's set-up installs the ads' drawing, and the frame the view
// shows carries the banner at its place.
TEST(LocalAdsGameView, TheShownFrameCarriesTheBanner)
{
    EngineReset reset;
    SaveArea save;
    host::TestClock clock;
    host::FrameCapture capture;
    ConsoleCapture console;
    InfoList_Reset();
    LocalServices_ClearOverrides();
    std::string error;
    std::unique_ptr<EAGLView> view = EAGLView::Create(60, &error);
    ASSERT_NE(view, nullptr) << error;
    EAGLView_Set(view.get());
    view->AddSink(&capture);
    Extensions_RegisterClasses();
    {
        GoogleMobileAdsQF ads;
        ads.AdMob_Initialize();
        AdsTest_Frame();
        ads.AdMob_Banner_Set_AdUnit("banner");
        ASSERT_EQ(ads.AdMob_Banner_Create(0, 0), 0); // 320 x 50 at the top, centred
        view->DrawRect();
        ASSERT_GE(capture.Count(), 1);
        const host::FrameImage& frame = capture.Last();
        GLTest_WritePng(frame);
        // The view's window: the engine window's size in points (content scale 1).
        const int32_t left = (GR_Window_GetWidth() - 320) / 2;
        EXPECT_TRUE(GLTest_RegionIs(frame, left, 0, 320, 50, LOCAL_ADS_BANNER_COLOUR));
        EXPECT_NE(frame.Pixel(left - 1, 10), LOCAL_ADS_BANNER_COLOUR);
        EXPECT_NE(frame.Pixel(left, 50), LOCAL_ADS_BANNER_COLOUR);
    }
    AdsTest_Drain();
    EAGLView_SetSubviewDrawer(nullptr);
    ExtensionClassRegistry::Clear();
    EAGLView_Set(nullptr);
    view.reset();
    ES2Renderer_ResetScene();
    InfoList_Reset();
}
