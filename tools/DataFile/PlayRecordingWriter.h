// The raw input file the main program's -playback switch plays, written from a key script: keys
// held over ranges of frames, posted frame by frame as the platform posts them and taken by the
// engine's own input step, so that each frame's image is the one a recording of those presses
// stores. The content generator writes the bundle's attract play with it, the tests their plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile
{
// Key codes as the platform posts them (Return with its character).
constexpr int32_t PLAY_KEY_RETURN = 13;
constexpr int32_t PLAY_KEY_UP = 38;
constexpr int32_t PLAY_KEY_DOWN = 40;
constexpr int32_t PLAY_KEY_LEFT = 37;
constexpr int32_t PLAY_KEY_RIGHT = 39;
constexpr int32_t PLAY_KEY_BACK = 8;

// One key held for `frames` frames from frame `first` (frames counted from 0, the first step).
struct PlayHold
{
    int32_t first;
    int32_t frames;
    int32_t key;
};

// One finger on the screen (pointer device 0, which is also the mouse) from frame `first` for
// `frames` frames, moving in a straight line from (x0, y0) to (x1, y1) in window pixels, reaching
// the end on its last frame held.
struct PlayTouch
{
    int32_t first;
    int32_t frames;
    int32_t x0, y0, x1, y1;
};

// The file's bytes: `frames` images of IO_RAW_FRAME_BYTES, one per step; a finger down in a frame
// sets device 0's button and position. The calling process's input state is left as a fresh
// engine's.
std::vector<uint8_t> PlayRecording_Bytes(const std::vector<PlayHold>& holds, int32_t frames,
                                         const std::vector<PlayTouch>& touches = {});
// The same bytes written to `path`; false when the file cannot be written.
bool PlayRecording_Write(const std::string& path, const std::vector<PlayHold>& holds, int32_t frames,
                         const std::vector<PlayTouch>& touches = {});
} // namespace datafile
