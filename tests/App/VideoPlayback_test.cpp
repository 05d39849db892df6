// The video player over a fake back end of generated ARGB frames: readiness at the first tick,
// the start and end events, looping, the refusals, seeking, and the frame copy's conversion and
// bounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "App/VideoPlayback.h"
#include "App/VideoStandIn.h"
#include "EngineReset.h"
#include "PostedEvents.h"
#include "SaveArea.h"
#include "App/ES2Renderer.h"
#include "host/Clock.h"
#include "host/Log.h"

namespace
{
// `frames` pictures of width x height at 10 frames a second; pixel (x, y) of frame f is
// A = 0xFF, R = f, G = x, B = y. A row of the buffer may be longer than the picture's width.
class FakeVideoAsset : public VideoAsset
{
  public:
    // The size the asset reports and the size of the pictures it hands out are set apart, so that
    // a test can make them disagree.
    FakeVideoAsset(int32_t width, int32_t height, int32_t frames, int32_t bufferWidth, int32_t bufferHeight)
        : m_width(width), m_height(height), m_frames(frames), m_bufferWidth(bufferWidth), m_bufferHeight(bufferHeight)
    {
    }
    int32_t Width() const override { return m_width; }
    int32_t Height() const override { return m_height; }
    // The default 5 frames give 0.5 s, which the player reports as 500 ms.
    double DurationSeconds() const override { return m_frames / 10.0; }
    bool PictureAt(double seconds, VideoPixelBuffer* out) override
    {
        // Time 0.25 gives frame 2. Time 0.5 would give 5, one past the last, and is held at frame
        // 4.
        const int32_t f = std::min(m_frames - 1, static_cast<int32_t>(seconds * 10));
        // The buffer belongs to the asset: the pointer handed out below holds only until the next
        // call or the asset's end. It is sized by the picture, not by the video's reported size.
        m_pixels.assign(static_cast<size_t>(m_bufferWidth) * static_cast<size_t>(m_bufferHeight) * 4, 0);
        for (int32_t y = 0; y < m_bufferHeight; ++y)
            for (int32_t x = 0; x < m_bufferWidth; ++x)
            {
                uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_bufferWidth + x) * 4 + 0];
                p[0] = 0xFF;
                p[1] = static_cast<uint8_t>(f);
                p[2] = static_cast<uint8_t>(x);
                p[3] = static_cast<uint8_t>(y);
            }
        *out = VideoPixelBuffer{m_bufferWidth, m_bufferHeight, m_bufferWidth * 4, m_pixels.data()};
        return true;
    }
  private:
    int32_t m_width, m_height, m_frames, m_bufferWidth, m_bufferHeight;
    std::vector<uint8_t> m_pixels;
};

class FakeVideoBackend : public VideoBackend
{
  public:
    // The path is noted before it is judged, so refused attempts count too and tests can check the
    // order in which the player tries places.
    std::unique_ptr<VideoAsset> Open(const std::string& url) override
    {
        opened.push_back(url);
        // A match anywhere in the path is enough, because the player puts folders in front of the
        // name.
        if (url.find("movie.mp4") == std::string::npos) return nullptr;
        return std::make_unique<FakeVideoAsset>(width, height, frames, bufferWidth, bufferHeight);
    }
    std::vector<std::string> opened;
    // These are read at each Open, so a test has to change them before it calls Video_Open.
    int32_t width = 4, height = 3, frames = 5, bufferWidth = 4, bufferHeight = 3;
};

// The reset object is declared first, so it is built before the back end, the log and the event
// list and destroyed after them.
class VideoPlayback : public ::testing::Test
{
  protected:
    // The player gets a plain pointer to a member of the fixture, so TearDown has to take it back
    // before the fixture is destroyed.
    void SetUp() override { Video_SetBackend(&m_backend); }
    void TearDown() override { Video_SetBackend(nullptr); }
    std::vector<std::string> Types() { return PostedEvents::Strings("type"); }

    EngineReset m_reset;
    FakeVideoBackend m_backend;
    host::LogCollector m_log;
    PostedEvents m_posted;
};

TEST_F(VideoPlayback, ReadyAtTheFirstTickThenPlaysToItsEnd)
{
    // Set before a video exists; the check after the first tick shows that the value is kept for
    // the video opened later.
    Video_SetVolume(0.25);
    Video_Open("movie.mp4");
    EXPECT_EQ(Video_GetState(), 1);
    EXPECT_EQ(m_backend.opened.size(), 1u) << "the bundle's file is reached first";
    std::vector<uint8_t> frame(4 * 3 * 4, 0xEE);
    EXPECT_EQ(Video_WriteFrame(frame.data()), 0) << "not ready yet";
    EXPECT_TRUE(m_log.Contains("PlayerItem status 0 not allowing us to render"));
    EXPECT_EQ(frame[0], 0xEE) << "nothing copied";
    EXPECT_EQ(Video_GetWidth(), 0);
    EXPECT_TRUE(Types().empty());

    // A tick of no time at all is enough to make the video ready. Only then is the start event
    // posted and the size reported; the width was still 0 before.
    Video_Tick(0.0);
    EXPECT_EQ(Types(), std::vector<std::string>{"video_start"});
    EXPECT_EQ(PostedEvents::List()[0].kind, 70);
    EXPECT_EQ(Video_GetState(), 2);
    EXPECT_EQ(Video_GetWidth(), 4);
    EXPECT_EQ(Video_GetHeight(), 3);
    EXPECT_EQ(Video_GetVolume(), 0.25);
    EXPECT_EQ(Video_GetDuration(), 500);

    Video_Tick(0.25);
    ASSERT_EQ(Video_WriteFrame(frame.data()), 1);
    // Source A, R, G, B = FF, frame 2, x, y: written R, G, B, A.
    const size_t at = (2 * 4 + 3) * 4; // x 3, y 2
    // The offset is (2 * 4 + 3) * 4 = 44. At 0.25 s the frame is 2, so R = 2, G = x = 3, B = y =
    // 2, and alpha has moved from first to last.
    EXPECT_EQ((std::vector<uint8_t>(frame.begin() + at, frame.begin() + at + 4)), (std::vector<uint8_t>{2, 3, 2, 0xFF}));

    Video_SeekTo(150);
    EXPECT_EQ(Video_GetPosition(), 150);
    // Positions are in milliseconds and ticks in seconds: 150 + 400 = 550 passes the length of
    // 500, so the video ends.
    Video_Tick(0.4);
    EXPECT_EQ(Types(), (std::vector<std::string>{"video_start", "video_end"}));
    EXPECT_EQ(Video_GetState(), 0);
    EXPECT_EQ(Video_GetPlaybackStatus(), -2);
}

TEST_F(VideoPlayback, ALoopingVideoGoesBackToTheStart)
{
    // A fraction of 0.5 already counts as true, and Video_IsLooping gives it back as 1.
    Video_SetLoop(0.5);
    Video_Open("movie.mp4");
    Video_Tick(0.0);
    // Twenty ticks of 0.1 s make 2 s, about four times the clip's length, so the end is passed
    // repeatedly.
    for (int i = 0; i < 20; ++i) Video_Tick(0.1);
    EXPECT_EQ(Types(), std::vector<std::string>{"video_start"}) << "no video_end while looping";
    EXPECT_EQ(Video_GetState(), 2);
    EXPECT_LT(Video_GetPosition(), 500);
    EXPECT_EQ(Video_IsLooping(), 1);
}

TEST_F(VideoPlayback, RefusalsAndAnUnreachableFile)
{
    Video_Open("movie.mp4");
    // The first video is still waiting to become ready (state 1), and that is enough to refuse
    // another open.
    Video_Open("movie.mp4");
    EXPECT_TRUE(m_log.Contains("Please close video player before attempting to play a new one current status 1"));
    Video_Close();
    Video_Close();
    EXPECT_TRUE(m_log.Contains("Video Close called without mVideo being defined, aborting"));
    // The closed video had never been ticked, so there is a video_end without a video_start before
    // it.
    EXPECT_EQ(Types(), std::vector<std::string>{"video_end"}) << "only the real close posts";

    PostedEvents::Clear();
    Video_Open("missing.mp4");
    // One entry comes from movie.mp4, found at the first place, and four from missing.mp4. The
    // refused second open added none. Entries 1 to 4 are therefore the places tried for the
    // missing file, in order.
    ASSERT_EQ(m_backend.opened.size(), 5u) << "bundle, games/, working directory, the path itself";
    EXPECT_EQ(m_backend.opened[4], "missing.mp4");
    EXPECT_NE(m_backend.opened[2].find("games/missing.mp4"), std::string::npos);
    EXPECT_TRUE(m_log.Contains("Error reaching video resource missing.mp4"));
    // A failed open does not fall back to state 0: the player stays at 1 however often it is
    // ticked, and posts nothing.
    for (int i = 0; i < 3; ++i) Video_Tick(0.1);
    EXPECT_EQ(Video_GetState(), 1) << "never ready";
    EXPECT_TRUE(Types().empty()) << "no video_start";
    std::vector<uint8_t> frame(16, 0);
    EXPECT_EQ(Video_WriteFrame(frame.data()), 0);
}

TEST_F(VideoPlayback, PauseResumeAndTheApplicationsActivity)
{
    Video_Open("movie.mp4");
    Video_Tick(0.0);
    Video_Pause();
    EXPECT_EQ(Video_GetState(), 3);
    Video_Tick(0.2);
    EXPECT_EQ(Video_GetPosition(), 0) << "paused: time stands";
    Video_Resume();
    // Losing and regaining the application's activity must leave a playing video playing. The
    // position ends at 200 and not 400, because the tick during the pause did not count.
    Video_OnResignActive();
    Video_OnBecomeActive();
    Video_Tick(0.2);
    EXPECT_EQ(Video_GetPosition(), 200);
}

TEST_F(VideoPlayback, APictureOfAnotherSizeIsCopiedOnlyWithinTheVideosSize)
{
    const struct
    {
        // A picture larger than the video, one smaller, and one of equal size.
        int32_t bufferWidth, bufferHeight;
    } sizes[] = {{8, 6}, {2, 2}, {4, 3}};
    for (const auto& size : sizes)
    {
        m_backend.bufferWidth = size.bufferWidth;
        m_backend.bufferHeight = size.bufferHeight;
        Video_Open("movie.mp4");
        Video_Tick(0.0);
        // The destination is the video's 4 x 3 pixels, with a guard after it.
        std::vector<uint8_t> frame(4 * 3 * 4 + 16, 0xEE);
        ASSERT_EQ(Video_WriteFrame(frame.data()), 1);
        // The 16 bytes after the video's 48 must keep their fill. An 8 x 6 picture copied whole
        // would take 192 bytes and run over them.
        for (size_t i = 4 * 3 * 4; i < frame.size(); ++i) ASSERT_EQ(frame[i], 0xEE) << size.bufferWidth;
        // Pixel (1, 1) lies inside even the 2 x 2 picture. Its second byte is G, which holds x =
        // 1.
        EXPECT_EQ(frame[(1 * 4 + 1) * 4 + 1], 1) << "pixel (1, 1) copied";
        // Without the close the next round's open would be refused.
        Video_Close();
    }
}

TEST_F(VideoPlayback, ThePlaceholderPlaysAnyReadableFile)
{
    // With no back end set, the player shows its placeholder for a file that exists, whatever the
    // file contains.
    Video_SetBackend(nullptr);
    SaveArea area;
    SaveArea::Put(area.Bundle() + "/intro.mp4", "not really a movie");
    Video_SetPlaceholder(8, 4, 300);
    Video_Open("intro.mp4");
    Video_Tick(0.0);
    EXPECT_EQ(Video_GetWidth(), 8);
    EXPECT_EQ(Video_GetHeight(), 4);
    EXPECT_EQ(Video_GetDuration(), 300);
    std::vector<uint8_t> frame(8 * 4 * 4, 0);
    EXPECT_EQ(Video_WriteFrame(frame.data()), 1);
    EXPECT_EQ(frame[3], 0xFF);
}
TEST_F(VideoPlayback, AStandInClipPlaysItsHeadersSizeAndFramesWithTheTopLeftQuarterRed)
{
    Video_SetBackend(nullptr);
    SaveArea area;
    // Builds the bytes of a clip file; cut drops that many bytes from its end to make a damaged
    // header.
    auto bytes = [](const VideoStandInHeader& header, size_t cut = 0)
    {
        std::vector<uint8_t> data = VideoStandIn_Write(header);
        data.resize(data.size() - cut);
        return std::string(data.begin(), data.end());
    };
    // Clips run at 30 frames a second, so 45 frames last 1500 ms. Files that are not valid clips
    // still play, as the grey placeholder of 320 x 180 for 1000 ms; the 8 x 4 set in the test
    // before must not carry over.
    struct ClipCase
    {
        const char* what;
        std::string file;
        int32_t width, height;
        double durationMs;
        bool redQuarter;
    } cases[] = {
        {"a portrait clip", bytes({90, 195, 30}), 90, 195, 1000, true},
        {"a landscape clip of 45 frames", bytes({160, 90, 45}), 160, 90, 1500, true},
        {"a header cut short is another file", bytes({90, 160, 30}, 1), 320, 180, 1000, false},
        {"a width of 0 is no clip", bytes({0, 90, 30}), 320, 180, 1000, false},
        {"a negative frame count is no clip", bytes({90, 90, -1}), 320, 180, 1000, false},
        {"a side past the limit is no clip", bytes({VIDEO_STANDIN_MAX_SIDE + 1, 90, 30}), 320, 180, 1000, false},
        {"another magic is another file", "FAKEVID2" + bytes({90, 90, 30}).substr(8), 320, 180, 1000, false},
    };
    for (const ClipCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SaveArea::Put(area.Bundle() + "/clip.mp4", c.file);
        Video_Open("clip.mp4");
        Video_Tick(0.0);
        ASSERT_EQ(Video_GetWidth(), c.width);
        ASSERT_EQ(Video_GetHeight(), c.height);
        EXPECT_EQ(Video_GetDuration(), c.durationMs);
        std::vector<uint8_t> frame(static_cast<size_t>(c.width) * c.height * 4, 0);
        ASSERT_EQ(Video_WriteFrame(frame.data()), 1);
        auto rgba = [&](int32_t x, int32_t y)
        {
            const uint8_t* p = &frame[(static_cast<size_t>(y) * c.width + x) * 4];
            return std::vector<uint8_t>{p[0], p[1], p[2], p[3]};
        };
        const std::vector<uint8_t> grey = {0x40, 0x40, 0x40, 0xFF}, red = {0xFF, 0, 0, 0xFF};
        // Halves round down: in the 90 x 195 clip the red covers x 0 to 44 and y 0 to 96. Pixels
        // (22, 48) and (44, 96) are red, while (45, 48) and (22, 97) are already grey.
        EXPECT_EQ(rgba(c.width / 4, c.height / 4), c.redQuarter ? red : grey) << "the top-left quarter";
        EXPECT_EQ(rgba(c.width / 2 - 1, c.height / 2 - 1), c.redQuarter ? red : grey) << "its last pixel";
        EXPECT_EQ(rgba(c.width / 2, c.height / 4), grey) << "the top-right quarter";
        EXPECT_EQ(rgba(c.width / 4, c.height / 2), grey) << "the bottom-left quarter";
        EXPECT_EQ(rgba(c.width - 1, c.height - 1), grey);
        // Ticking the whole length ends the video, which also lets the next case open its file
        // without a close.
        Video_Tick(c.durationMs / 1000.0);
        EXPECT_EQ(Video_GetState(), 0) << "the clip ends after its frames";
    }
}

TEST_F(VideoPlayback, TheSplashPlaysForTheMoviesTimeWithoutEvents)
{
    host::TestClock clock(0);
    std::unique_ptr<SplashVideoPlayer> splash = Video_MakeSplashPlayer("movie.mp4");
    ASSERT_NE(splash, nullptr);
    // The splash follows the clock, which counts microseconds, and needs no Video_Tick: at 400000
    // it still plays, at 500000 the 0.5 s are over and it reports itself paused. It leaves the
    // video player's own state at 0.
    clock.Advance(400000);
    EXPECT_FALSE(splash->IsPaused());
    clock.Advance(100000);
    EXPECT_TRUE(splash->IsPaused()) << "the 0.5 s movie is over";
    EXPECT_EQ(Video_MakeSplashPlayer("other.mp4"), nullptr);
    EXPECT_TRUE(Types().empty());
    EXPECT_EQ(Video_GetState(), 0);
}
} // namespace
