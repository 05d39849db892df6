/*
 * Plays one video at a time as a small state machine advanced by Video_Tick and copies its current
 * picture into a caller's buffer. Opening tries several places through a back end, either one that
 * was set or a built-in one that supplies plain coloured pictures. The first tick settles whether
 * the item is usable and starts it; later ticks move the time on until the end, which rewinds or
 * closes. Player, size and status share one global record, and start and end are announced as
 * async events. Splash movies use the same back end but follow the clock and leave that record
 * alone.
 */
#include "App/VideoPlayback.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "App/ES2Renderer.h"
#include "App/OS_Log.h"
#include "App/OS_Paths.h"
#include "App/VideoStandIn.h"
#include "Networking/Networking.h"
#include "Support/DS_EventMaps.h"
#include "Variable/Variable_BuiltIn.h"
#include "host/Clock.h"

namespace
{
constexpr int32_t kVideoItemUnknown = 0;
constexpr int32_t kVideoItemReady = 1;
constexpr int32_t kVideoItemFailed = 2;
constexpr int32_t kVideoTimePaused = 0;
constexpr int32_t kVideoTimePlaying = 2;

// The stand-in's picture: an opaque grey (0x404040) of the set size, for the set time; a stand-in
// clip's picture has its top-left quarter red, so that its placement and turn can be seen.
class PlaceholderVideoAsset final : public VideoAsset
{
  public:
    PlaceholderVideoAsset(int32_t width, int32_t height, double seconds, bool redQuarter)
        : m_width(width), m_height(height), m_seconds(seconds),
          m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                // Rows lie one after another without padding, 4 bytes a pixel; widening to size_t
                // before multiplying keeps large sizes from overflowing int32_t.
                uint8_t* p = &m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4];
                const bool red = redQuarter && x < width / 2 && y < height / 2;
                // The bytes go alpha, red, green, blue, the order Video_WriteFrame expects from a
                // picture.
                p[0] = 0xFF;
                p[1] = red ? 0xFF : 0x40;
                p[2] = p[3] = red ? 0x00 : 0x40;
            }
    }
    int32_t Width() const override { return m_width; }
    int32_t Height() const override { return m_height; }
    double DurationSeconds() const override { return m_seconds; }
    // The time is ignored because the picture never changes. The buffer points into m_pixels, so
    // it is valid only while this asset lives.
    bool PictureAt(double, VideoPixelBuffer* out) override
    {
        *out = VideoPixelBuffer{m_width, m_height, m_width * 4, m_pixels.data()};
        return true;
    }

  private:
    int32_t m_width, m_height;
    double m_seconds;
    std::vector<uint8_t> m_pixels;
};

struct VideoPlaceholderSettings
{
    int32_t width = 320;
    int32_t height = 180;
    int32_t durationMs = 1000;
};
VideoPlaceholderSettings g_videoPlaceholder;

// A local path of the text: "file://" URLs give their path, other URLs none.
bool VideoLocalPath(const std::string& url, std::string* path)
{
    if (url.rfind("file://", 0) == 0)
    {
        *path = url.substr(7);
        return true;
    }
    if (url.find("://") != std::string::npos) return false;
    *path = url;
    return true;
}

// The header of a stand-in clip at `path`; false for any other file.
bool VideoPlaceholderReadClip(const std::string& path, VideoStandInHeader* clip)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    uint8_t header[VIDEO_STANDIN_HEADER_SIZE];
    // A file shorter than the header gives a smaller count, which is passed on so the reader knows
    // how many bytes were really filled.
    const size_t got = std::fread(header, 1, sizeof(header), file);
    std::fclose(file);
    return VideoStandIn_Read(header, got, clip);
}

class PlaceholderVideoBackend final : public VideoBackend
{
  public:
    std::unique_ptr<VideoAsset> Open(const std::string& url) override
    {
        std::string path;
        // Null means not reachable, and the search in VideoPlayVideo then moves on to its next
        // candidate.
        if (!VideoLocalPath(url, &path) || path.empty() || access(path.c_str(), R_OK) != 0) return nullptr;
        VideoStandInHeader clip;
        if (VideoPlaceholderReadClip(path, &clip))
            return std::make_unique<PlaceholderVideoAsset>(clip.width, clip.height,
                                                           clip.frames / VIDEO_STANDIN_FRAMES_PER_SECOND, true);
        // Any other readable file plays as the configured placeholder, since its contents are not
        // decoded. A durationMs of 1000 becomes 1.0 second.
        return std::make_unique<PlaceholderVideoAsset>(g_videoPlaceholder.width, g_videoPlaceholder.height,
                                                       g_videoPlaceholder.durationMs / 1000.0, false);
    }
};
PlaceholderVideoBackend g_placeholderBackend;

// The player and its item: the asset (null when the file could not be reached), the item's status,
// the player's time and its time-control status.
struct VideoPlayer
{
    std::unique_ptr<VideoAsset> asset;
    std::string url;
    int32_t itemStatus = kVideoItemUnknown;
    bool hasOutput = false;
    bool observed = false; // the item's status is observed, the end notification registered
    int32_t timeControl = kVideoTimePaused;
    double time = 0;
    // Set by the first Video_Tick, which settles itemStatus instead of advancing the time.
    bool ticked = false;
};

struct VideoState
{
    std::unique_ptr<VideoPlayer> player; // the player object
    VideoBackend* backend = nullptr;
    // 0 when closed, 1 once opened, 2 when started or resumed, 3 when paused.
    int32_t state = 0;
    // 0 while a player is open, -2 otherwise.
    int32_t playbackStatus = -2;
    bool ready = false;
    int32_t width = -1, height = -1;
    bool loop = false;
    double volume = 1.0;
    // The player's timeControl when the application last resigned active, -1 if there was no
    // player.
    int32_t statusBeforeResign = -1;
};
VideoState g_video;

void VideoPostEvent(const char* type)
{
    AsyncEvent_PostMap(DsMap_CreateFromTriples(1, "type", 0.0, type), 70);
}

void VideoClose()
{
    VideoState& v = g_video;
    // Cleared before the player is looked at, so Video_Open accepts a new video even after a close
    // that found nothing to close.
    v.state = 0;
    if (v.player == nullptr)
    {
        OS_Log("Video Close called without mVideo being defined, aborting");
        return;
    }
    v.player.reset();
    VideoPostEvent("video_end");
}

// Finds the file: the bundle's resource, the bundle's "games/" folder, the working directory, the
// path itself; the first the back end reaches is taken.
void VideoPlayVideo(const char* path)
{
    VideoState& v = g_video;
    v.playbackStatus = -2;
    // Must be false for the new item, because VideoObserveStatus starts playback only on the
    // change from not ready to ready.
    v.ready = false;
    if (v.player != nullptr) VideoClose();
    VideoBackend* backend = v.backend != nullptr ? v.backend : &g_placeholderBackend;
    const std::string p = path != nullptr ? path : "";
    const std::string candidates[] = {std::string(OS_GetBundlePath()) + p, std::string(OS_GetBundlePath()) + "games/" + p,
                                      std::string(Variable_WorkingDirectory()) + p, p};
    auto player = std::make_unique<VideoPlayer>();
    for (const std::string& url : candidates)
    {
        // Written on every pass, so when nothing opens the player keeps the last candidate, the
        // path as given.
        player->url = url;
        player->asset = backend->Open(url);
        if (player->asset != nullptr) break;
    }
    // A failed search still leaves a player behind. Its first tick marks the item failed, no
    // video_start is posted, and it stays until Video_Close removes it.
    if (player->asset == nullptr) OS_LogFormat("Error reaching video resource %s error:%s", p.c_str(), "not reachable");
    OS_LogFormat("playing asset %s", player->url.c_str());
    player->observed = true;
    v.player = std::move(player);
    v.playbackStatus = 0;
}

// The item's status changed (the first tick after opening).
void VideoObserveStatus()
{
    VideoState& v = g_video;
    VideoPlayer& p = *v.player;
    if (!v.ready && p.itemStatus == kVideoItemReady)
    {
        v.ready = true;
        if (p.hasOutput) return;
        // The item then counts as ready, but playback does not start and no event is posted.
        if (p.asset->Width() <= 0 || p.asset->Height() <= 0) return; // no video track
        // Size, output, time control and state are all set before video_start is posted, so they
        // already describe the running video when the event is handled.
        v.width = p.asset->Width();
        v.height = p.asset->Height();
        OS_Log("Ready to play, adding output to item");
        p.hasOutput = true;
        p.timeControl = kVideoTimePlaying;
        v.playbackStatus = 0;
        v.state = 2;
        VideoPostEvent("video_start");
        return;
    }
    OS_LogFormat("Observer called with playeritem status %d", p.itemStatus);
}

class VideoSplashPlayer final : public SplashVideoPlayer
{
  public:
    explicit VideoSplashPlayer(std::unique_ptr<VideoAsset> asset)
        : m_asset(std::move(asset)), m_start(host::Clock_NowMicros())
    {
    }
    // Stopped once the movie's time has passed, as a player that reached its end.
    bool IsPaused() const override
    {
        // Playing time is the clock time since construction and needs no ticks: 2,500,000
        // microseconds are 2.5 seconds, which is past the end of a 2 second movie.
        return static_cast<double>(host::Clock_NowMicros() - m_start) / 1e6 >= m_asset->DurationSeconds();
    }

  private:
    std::unique_ptr<VideoAsset> m_asset;
    int64_t m_start;
};

void VideoReachedEnd()
{
    VideoState& v = g_video;
    if (v.loop)
    {
        // Restarts from exactly 0, dropping any overshoot, and posts neither an end nor a start
        // event.
        v.player->time = 0;
        return;
    }
    v.playbackStatus = -2;
    VideoClose();
}
} // namespace

void Video_SetBackend(VideoBackend* backend)
{
    // The pointer is kept without ownership, so the back end must outlive its use here. Null
    // returns to the built-in one.
    g_video.backend = backend;
}

void Video_SetPlaceholder(int32_t width, int32_t height, int32_t durationMs)
{
    // A size or duration of 0 or below selects the default. An asset copies these values when it
    // opens, so a change reaches only videos opened later.
    g_videoPlaceholder.width = width > 0 ? width : 320;
    g_videoPlaceholder.height = height > 0 ? height : 180;
    g_videoPlaceholder.durationMs = durationMs > 0 ? durationMs : 1000;
}

void Video_Open(const char* path)
{
    VideoState& v = g_video;
    // State 1 is refused too, so a video that was opened but has not started must also be closed
    // first.
    if (v.state != 0)
    {
        OS_LogFormat("Please close video player before attempting to play a new one current status %d", v.state);
        return;
    }
    VideoPlayVideo(path);
    // Set after the call, because closing a leftover player inside it would put the state back to
    // 0.
    v.state = 1;
}

void Video_Close()
{
    VideoClose();
}

// The destination must hold the video's width x height x 4 bytes. The answer is 1 when a picture
// was copied; each 0 is returned before anything is written.
int32_t Video_WriteFrame(uint8_t* destination)
{
    VideoState& v = g_video;
    if (v.player == nullptr || destination == nullptr) return 0;
    VideoPlayer& p = *v.player;
    // Holds off until the first tick has made the item ready, as the size that bounds the copy is
    // not set before then.
    if (!v.ready)
    {
        OS_LogFormat("PlayerItem status %d not allowing us to render", p.itemStatus);
        return 0;
    }
    VideoPixelBuffer picture;
    if (p.asset == nullptr || !p.asset->PictureAt(p.time, &picture) || picture.argb == nullptr)
    {
        OS_LogFormat("Failed to retrieve pixelBuffer at time %f with status %d", p.time, p.itemStatus);
        return 0;
    }
    if (picture.height < 1) return 0;
    // Only as far as the video's size reaches: a picture of another size is cut (or copied short),
    // never written past the destination's width x height x 4 bytes.
    const int32_t rows = std::min(picture.height, v.height);
    const int32_t columns = std::min(picture.width, v.width);
    for (int32_t y = 0; y < rows; ++y)
    {
        // Source rows are bytesPerRow apart, which may include padding, while destination rows are
        // the video's width x 4 apart, so each offset is computed on its own.
        const uint8_t* src = picture.argb + static_cast<size_t>(y) * static_cast<size_t>(picture.bytesPerRow);
        uint8_t* dst = destination + static_cast<size_t>(y) * static_cast<size_t>(v.width) * 4;
        for (int32_t x = 0; x < columns; ++x, src += 4, dst += 4)
        {
            // Turns ARGB into RGBA: bytes FF 40 50 60 are written as 40 50 60 FF.
            dst[0] = src[1];
            dst[1] = src[2];
            dst[2] = src[3];
            dst[3] = src[0];
        }
    }
    return 1;
}

int32_t Video_GetWidth()
{
    // The size and the ready flag outlive a closed player, hence the test for the player; max
    // turns the initial -1 into 0.
    return g_video.player != nullptr && g_video.ready ? std::max(g_video.width, 0) : 0;
}

int32_t Video_GetHeight()
{
    return g_video.player != nullptr && g_video.ready ? std::max(g_video.height, 0) : 0;
}

int32_t Video_GetPlaybackStatus()
{
    return g_video.player != nullptr ? g_video.playbackStatus : -2;
}

void Video_SetVolume(double volume)
{
    // Kept only for Video_GetVolume to hand back; playback here does not use it.
    g_video.volume = volume;
}

double Video_GetVolume()
{
    return g_video.volume;
}

void Video_Pause()
{
    VideoState& v = g_video;
    if (v.player == nullptr || v.state == 3) return;
    v.state = 3;
    v.player->timeControl = kVideoTimePaused;
}

void Video_Resume()
{
    VideoState& v = g_video;
    if (v.player == nullptr) return;
    // Resuming before the item is ready does not move the time, since Video_Tick also waits for
    // the ready flag.
    v.state = 2;
    v.player->timeControl = kVideoTimePlaying;
}

void Video_SetLoop(double value)
{
    // The script's number is read as a truth value: 0.4 is off, 0.5 and 1 are on.
    g_video.loop = value >= 0.5;
}

int32_t Video_IsLooping()
{
    return g_video.loop ? 1 : 0;
}

void Video_SeekTo(double milliseconds)
{
    // A seek to 1500.9 is cut to 1500 and gives 1.5 seconds, and a negative one goes to the start.
    // There is no upper limit: a time past the end is caught by the next playing tick.
    if (g_video.player == nullptr) return;
    // Time scale 1000: whole milliseconds.
    g_video.player->time = std::max(0.0, std::trunc(milliseconds)) / 1000.0;
}

double Video_GetDuration()
{
    const VideoPlayer* p = g_video.player.get();
    if (p == nullptr || p->asset == nullptr) return 0;
    // Passing through float rounds the milliseconds to single precision.
    return static_cast<float>(p->asset->DurationSeconds() * 1000.0);
}

double Video_GetPosition()
{
    const VideoPlayer* p = g_video.player.get();
    return p != nullptr ? static_cast<float>(p->time * 1000.0) : 0;
}

int32_t Video_GetState()
{
    return g_video.state;
}

int32_t Video_GetFormat()
{
    return 0;
}

void Video_OnResignActive()
{
    g_video.statusBeforeResign = g_video.player != nullptr ? g_video.player->timeControl : -1;
}

void Video_OnBecomeActive()
{
    // Only a video that was playing when the application resigned is set playing again, so one
    // already paused stays paused.
    if (g_video.statusBeforeResign == kVideoTimePlaying && g_video.player != nullptr)
        g_video.player->timeControl = kVideoTimePlaying;
}

void Video_Tick(double seconds)
{
    VideoState& v = g_video;
    if (v.player == nullptr) return;
    VideoPlayer& p = *v.player;
    if (!p.ticked)
    {
        // The item's status is known at the first tick: ready when the file was reached.
        p.ticked = true;
        p.itemStatus = p.asset != nullptr ? kVideoItemReady : kVideoItemFailed;
        VideoObserveStatus();
        // The seconds given to the first tick are not counted, so playback begins at time 0.
        return;
    }
    if (p.timeControl != kVideoTimePlaying || p.asset == nullptr || !v.ready) return;
    // A negative step counts as 0, so the time cannot run backwards.
    p.time += std::max(0.0, seconds);
    // This has to stay the last step, because closing destroys the player that p refers to. A 1
    // second video ticked by 0.4 settles on the first tick, reaches 0.4 and 0.8, and ends at 1.2
    // on the fourth.
    if (p.time >= p.asset->DurationSeconds()) VideoReachedEnd();
}

std::unique_ptr<SplashVideoPlayer> Video_MakeSplashPlayer(const std::string& path)
{
    VideoBackend* backend = g_video.backend != nullptr ? g_video.backend : &g_placeholderBackend;
    // The path goes to the back end as given, without the folder search Video_Open makes.
    std::unique_ptr<VideoAsset> asset = backend->Open(path);
    if (asset == nullptr) return nullptr;
    return std::make_unique<VideoSplashPlayer>(std::move(asset));
}

void Video_Free()
{
    // Drops the player directly, so no video_end is posted.
    g_video.player.reset();
    // Saved across the reset, which would otherwise clear it with the rest; loop, volume and the
    // placeholder settings do return to their defaults.
    VideoBackend* backend = g_video.backend;
    g_video = VideoState{};
    g_video.backend = backend;
    g_videoPlaceholder = VideoPlaceholderSettings{};
}
