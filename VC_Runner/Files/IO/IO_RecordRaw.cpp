#include <cstdio>
#include <string>

#include "IO/IO_Main.h"
#include "IO/IO_Record.h"

namespace
{
struct RawInputFile
{
    bool record = false;
    bool playback = false;
    std::string path;
    std::FILE* file = nullptr;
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
    IO_RawInputClose();
    if (g_rawInput.path.empty()) return;
    const char* mode = nullptr;
    if (g_rawInput.playback)
    {
        g_rawInput.record = false;
        mode = "rb";
    }
    else if (g_rawInput.record)
        mode = "w+b";
    if (mode == nullptr) return;
    g_rawInput.file = std::fopen(g_rawInput.path.c_str(), mode);
    if (g_rawInput.file != nullptr) std::setvbuf(g_rawInput.file, nullptr, _IONBF, 0);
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
    const long start = std::ftell(g_rawInput.file);
    const size_t got = std::fread(image, 1, sizeof image, g_rawInput.file);
    if (got != sizeof image)
    {
        // A last partial image is no step: it is left unread, and every later step ends here too.
        if (start >= 0) std::fseek(g_rawInput.file, start, SEEK_SET);
        return false;
    }
    IO_ReadRawFrame(image);
    return true;
}
