/*
 * Plays a script of key holds and touches into the engine's input module and collects the raw
 * image of each frame. Every frame posts its key events, sets the pointer, runs one input step and
 * then writes the image, in that order. The module's state belongs to the whole process, so it is
 * set up before the first frame and reset after the last.
 */
#include "DataFile/PlayRecordingWriter.h"

#include <cstdio>

#include "IO/IO_Main.h"

namespace datafile
{
std::vector<uint8_t> PlayRecording_Bytes(const std::vector<PlayHold>& holds, int32_t frames,
                                         const std::vector<PlayTouch>& touches)
{
    IO_Init();
    // The double-tap rule reads the clock of this process, which the writer outruns: it would turn
    // every finger after the first into a right press.
    IO_SetDbClickEnabled(false);
    // A negative frame count gives an empty recording.
    std::vector<uint8_t> bytes(static_cast<size_t>(frames > 0 ? frames : 0) * IO_RAW_FRAME_BYTES);
    for (int32_t frame = 0; frame < frames; ++frame)
    {
        for (const PlayHold& hold : holds)
        {
            if (frame == hold.first) IO_PostKeyEvent(0, hold.key, hold.key == PLAY_KEY_RETURN ? hold.key : 0);
            // A hold that lasts to the end of the recording or beyond gets no release event.
            if (frame == hold.first + hold.frames) IO_PostKeyEvent(1, hold.key, 0);
        }
        uint32_t word = 0;
        for (const PlayTouch& touch : touches)
        {
            if (frame < touch.first || frame >= touch.first + touch.frames) continue;
            // Dividing by frames - 1 puts the end point on the last frame: 5 frames from 0 to 8
            // give 0, 2, 4, 6, 8. A one-frame touch stays at its start.
            const int32_t step = frame - touch.first, steps = touch.frames > 1 ? touch.frames - 1 : 1;
            // When touches overlap, the later one in the list sets the position.
            Device_SetRawPosition(0, touch.x0 + (touch.x1 - touch.x0) * step / steps,
                                  touch.y0 + (touch.y1 - touch.y0) * step / steps);
            word = 1u | IO_BUTTON_TOUCH;
        }
        IO_SetDeviceButtonWord(0, word);
        IO_StartStep();
        IO_WriteRawFrame(&bytes[static_cast<size_t>(frame) * IO_RAW_FRAME_BYTES]);
    }
    // The process's input state goes back to a fresh engine's.
    IO_End();
    IO_Init();
    IO_SetDbClickEnabled(true);
    return bytes;
}

bool PlayRecording_Write(const std::string& path, const std::vector<PlayHold>& holds, int32_t frames,
                         const std::vector<PlayTouch>& touches)
{
    const std::vector<uint8_t> bytes = PlayRecording_Bytes(holds, frames, touches);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and a failing close counts as a failure too.
    return std::fclose(file) == 0 && written;
}
} // namespace datafile
