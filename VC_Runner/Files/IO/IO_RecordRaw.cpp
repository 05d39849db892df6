/*
 * Streams raw input images of fixed size to or from one file, one image a call. IO_SetRawInputFile
 * only stores the choice and the path, so it has to come before IO_RawInputOpen, which acts on
 * them. The frame calls do nothing while no file is open, and the two queries report the stored
 * choice, not whether the open succeeded.
 */
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "IO/IO_Main.h"
#include "IO/IO_Record.h"
#include "Platform/ConsoleOutput.h"

namespace
{
struct RawInputFile
{
    bool record = false;
    bool playback = false;
    std::string path;
    std::FILE* file = nullptr;
    int32_t framesPlayed = 0;
    bool endReported = false;
};
RawInputFile g_rawInput;
} // namespace

void IO_SetRawInputFile(bool record, bool playback, const char* path)
{
    g_rawInput.record = record;
    g_rawInput.playback = playback;
    g_rawInput.path = path != nullptr ? path : "";
}

void IO_RawInputClose()
{
    if (g_rawInput.file != nullptr) std::fclose(g_rawInput.file);
    g_rawInput.file = nullptr;
}

void IO_RawInputOpen()
{
    // Runs ahead of the early returns, so opening with an empty path or with neither mode set
    // still closes the earlier file.
    IO_RawInputClose();
    if (g_rawInput.path.empty()) return;
    const char* mode = nullptr;
    if (g_rawInput.playback)
    {
        // Playback wins when both are set, and IO_RawInputRecording then answers false.
        g_rawInput.record = false;
        mode = "rb";
    }
    else if (g_rawInput.record)
        mode = "w+b";
    if (mode == nullptr) return;
    g_rawInput.framesPlayed = 0;
    g_rawInput.endReported = false;
    g_rawInput.file = std::fopen(g_rawInput.path.c_str(), mode);
    // The buffering mode has to be set before the first read or write on the stream.
    if (g_rawInput.file != nullptr)
        std::setvbuf(g_rawInput.file, nullptr, _IONBF, 0);
    else
        g_ConsoleOutput.Output("Input %s %s cannot be opened: %s\n", g_rawInput.playback ? "playback" : "recording",
                               g_rawInput.path.c_str(), std::strerror(errno));
}

bool IO_RawInputCheckFile(const char* path, std::string* reason)
{
    std::FILE* file = path != nullptr && *path != 0 ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr)
    {
        *reason = path == nullptr || *path == 0 ? "no file named" : std::strerror(errno);
        return false;
    }
    uint8_t image[IO_RAW_FRAME_BYTES];
    const size_t got = std::fread(image, 1, sizeof image, file);
    const bool failed = std::ferror(file) != 0;
    // Copied before fclose, which may change errno.
    const int readError = errno;
    std::fclose(file);
    if (failed)
    {
        *reason = std::strerror(readError);
        return false;
    }
    // A short read is no error by itself: the check is given the number of bytes that arrived.
    if (!IO_RawFrameIsPlausible(image, got))
    {
        *reason = "not an input recording";
        return false;
    }
    return true;
}

bool IO_RawInputRecording()
{
    return g_rawInput.record;
}

bool IO_RawInputPlaying()
{
    return g_rawInput.playback;
}

void IO_RawInputWriteFrame()
{
    if (g_rawInput.file == nullptr) return;
    uint8_t image[IO_RAW_FRAME_BYTES];
    IO_WriteRawFrame(image);
    std::fwrite(image, 1, sizeof image, g_rawInput.file);
    std::fflush(g_rawInput.file);
}

bool IO_RawInputReadFrame()
{
    if (g_rawInput.file == nullptr) return false;
    uint8_t image[IO_RAW_FRAME_BYTES];
    // Kept so that a partial image can be rewound to its start.
    const long start = std::ftell(g_rawInput.file);
    const size_t got = std::fread(image, 1, sizeof image, g_rawInput.file);
    if (got != sizeof image)
    {
        // A last partial image is no step: it is left unread, and every later step ends here too.
        if (start >= 0) std::fseek(g_rawInput.file, start, SEEK_SET);
        // At a clean end got is 0 and nothing is printed; a cut file is reported once.
        if (got > 0 && !g_rawInput.endReported)
            g_ConsoleOutput.Output("Input playback %s is cut short: playback ends at its last whole frame, %d\n",
                                   g_rawInput.path.c_str(), g_rawInput.framesPlayed);
        g_rawInput.endReported = true;
        return false;
    }
    IO_ReadRawFrame(image);
    ++g_rawInput.framesPlayed;
    return true;
}
