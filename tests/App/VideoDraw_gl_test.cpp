// video_draw over a fake back end: nothing before the player is ready, then the frame in a surface
// of the video's size, and no surface once the video ended.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "App/OS_Functions.h"
#include "App/VideoPlayback.h"
#include "BuiltinCall.h"
#include "EngineReset.h"
#include "GLTest.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Platform/TBitmap.h"
#include "host/Log.h"

namespace
{
// Two frames of 4 x 2, pixel (x, y) A = FF, R = 10, G = 20 + x, B = 30 + y.
class VideoDrawAsset : public VideoAsset
{
  public:
    VideoDrawAsset() : m_pixels(4 * 2 * 4)
    {
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 4; ++x)
            {
                uint8_t* p = &m_pixels[static_cast<size_t>((y * 4 + x) * 4)];
                p[0] = 0xFF;
                p[1] = 0x10;
                p[2] = static_cast<uint8_t>(0x20 + x);
                p[3] = static_cast<uint8_t>(0x30 + y);
            }
    }
    int32_t Width() const override { return 4; }
    int32_t Height() const override { return 2; }
    double DurationSeconds() const override { return 0.2; }
    bool PictureAt(double, VideoPixelBuffer* out) override
    {
        *out = VideoPixelBuffer{4, 2, 16, m_pixels.data()};
        return true;
    }

  private:
    std::vector<uint8_t> m_pixels;
};

class VideoDrawBackend : public VideoBackend
{
  public:
    std::unique_ptr<VideoAsset> Open(const std::string&) override { return std::make_unique<VideoDrawAsset>(); }
};

class VideoDraw : public GLTest
{
  protected:
    void SetUp() override
    {
        GLTest::SetUp();
        InitKelquoFunctions();
        Video_SetBackend(&m_backend);
    }
    void TearDown() override
    {
        OS_FunctionsFree();
        Video_SetBackend(nullptr);
        GR_Surface_FreeAll();
        GR_Surface_ResetStack();
        GR_Texture_FreeAll();
        GLTest::TearDown();
    }
    // The three values of a video_draw result: status, then the two surface indices.
    static std::vector<double> Draw()
    {
        RValue result = Call("video_draw");
        std::vector<double> out;
        for (int32_t i = 0; i < 3; ++i)
        {
            RValue* e = Array_GetElementPtr(&result, i);
            out.push_back(e == nullptr ? -99.0 : e->Kind() == VALUE_REF ? static_cast<double>(static_cast<int32_t>(e->v64)) : e->val);
        }
        return out;
    }

    EngineReset m_reset;
    VideoDrawBackend m_backend;
    host::LogCollector m_log;
};

TEST_F(VideoDraw, TheFrameReachesASurfaceOfTheVideosSize)
{
    RValue path;
    RValue_SetString(&path, "clip.mp4");
    Call("video_open", {path});
    EXPECT_EQ(Draw(), (std::vector<double>{-1, -1, -1})) << "before ready nothing is copied";
    EXPECT_TRUE(m_log.Contains("PlayerItem status 0 not allowing us to render"));

    Video_Tick(0.0);
    const std::vector<double> drawn = Draw();
    ASSERT_EQ(drawn[0], 0);
    EXPECT_EQ(drawn[2], -1);
    const int32_t surface = static_cast<int32_t>(drawn[1]);
    ASSERT_TRUE(GR_Surface_Exists(surface));
    EXPECT_EQ(GR_Surface_GetWidth(surface), 4);
    EXPECT_EQ(GR_Surface_GetHeight(surface), 2);
    std::unique_ptr<TBitmap> shot(GR_Surface_Screenshot_Part(surface, 0, 0, 4, 2));
    ASSERT_NE(shot, nullptr);
    const uint8_t* row = shot->ScanLine(1);
    // Pixel (3, 1): source FF 10 23 31, on the surface 10 23 31 FF (in the bitmap's byte order).
    std::vector<uint8_t> pixel(row + 12, row + 16);
    std::sort(pixel.begin(), pixel.end());
    EXPECT_EQ(pixel, (std::vector<uint8_t>{0x10, 0x23, 0x31, 0xFF}));

    // Paused: the same surface; ended: no surface.
    Call("video_pause");
    EXPECT_EQ(Draw(), (std::vector<double>{0, static_cast<double>(surface), -1}));
    Call("video_resume");
    Video_Tick(0.3);
    EXPECT_EQ(Call("video_get_status").val, 0);
    EXPECT_EQ(Draw(), (std::vector<double>{-2, -1, -1}));
    EXPECT_FALSE(GR_Surface_Exists(surface)) << "freed with the video";
}
} // namespace
