// Video playback: one video at a time, through the video built-ins. The player opens a movie file
// (from the bundle, the bundle's "games/" folder, the working directory or the path as given) and
// becomes ready at the next tick when its back end can reach the file; it then starts playing,
// posts {"type": "video_start"} (event 70), and each draw copies the current frame, converted from
// ARGB to RGBA, into the caller's buffer. At the end it loops or closes, closing posts
// {"type": "video_end"}. Time moves on with Video_Tick, once per frame. No video decoder is part of
// this build: the stand-in back end plays a stand-in clip (App/VideoStandIn.h) for its frame count
// at 30 frames a second, grey with the top-left quarter red, and a placeholder grey picture
// (320 x 180, 1 s unless set) for any other file it can read. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One decoded picture: 32-bit ARGB pixels (bytes A, R, G, B), rows `bytesPerRow` apart.
struct VideoPixelBuffer
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerRow = 0;
    const uint8_t* argb = nullptr;
};

// An opened movie: its first video track's natural size, its duration and its pictures.
class VideoAsset
{
  public:
    virtual ~VideoAsset() = default;
    // Without a video track the size is 0 x 0.
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual double DurationSeconds() const = 0;
    // The picture shown at `seconds`; false when none can be fetched.
    virtual bool PictureAt(double seconds, VideoPixelBuffer* out) = 0;
};

// Opens movies. `Open` answers null when the path or URL cannot be reached.
class VideoBackend
{
  public:
    virtual ~VideoBackend() = default;
    virtual std::unique_ptr<VideoAsset> Open(const std::string& url) = 0;
};

// The back end for players opened from now on; null: the stand-in.
void Video_SetBackend(VideoBackend* backend);
// The stand-in's picture size and duration (milliseconds) for files that are no stand-in clip;
// values below 1 restore 320, 180, 1000.
void Video_SetPlaceholder(int32_t width, int32_t height, int32_t durationMs);

// The operations of the video built-ins. Without a player each does nothing or answers 0, except
// where stated.
void Video_Open(const char* path);
void Video_Close();
// Copies the current frame into `destination` (width x height x 4 bytes of Video_GetWidth and
// Video_GetHeight): 1 when a frame was copied, else 0.
int32_t Video_WriteFrame(uint8_t* destination);
int32_t Video_GetWidth();
int32_t Video_GetHeight();
// 0 while a video is open and usable, else -2 (also without a player).
int32_t Video_GetPlaybackStatus();
void Video_SetVolume(double volume); // kept without a player too
double Video_GetVolume();
void Video_Pause();
void Video_Resume();
void Video_SetLoop(double value); // looping when at least 0.5, kept without a player too
int32_t Video_IsLooping();
void Video_SeekTo(double milliseconds);
double Video_GetDuration(); // milliseconds
double Video_GetPosition(); // milliseconds
// 0 closed, 1 opened (preparing), 2 playing, 3 paused.
int32_t Video_GetState();
int32_t Video_GetFormat();
// The application's activity: a player that was playing when the application resigned plays again
// when it becomes active.
void Video_OnResignActive();
void Video_OnBecomeActive();

// Moves the player on by `seconds`: a reachable item becomes ready at its first tick, a playing
// one advances and reaches its end.
void Video_Tick(double seconds);
// The splash video before the engine starts, over the same back end: it plays for the movie's
// duration on the host clock, posts no events and draws nothing of its own. Null when the back end
// cannot reach the file.
class SplashVideoPlayer;
std::unique_ptr<SplashVideoPlayer> Video_MakeSplashPlayer(const std::string& path);

// Closes without posting and forgets the settings (engine reset).
void Video_Free();
