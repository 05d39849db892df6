/*
 * Turns a channel count and sample width into an OpenAL buffer format and records it, with the
 * sample rate, on a block of decoded audio.
 */
#include "DecodeBlock.h"

#include "Audio_Main.h"
#include "KQOpenAL/KQOpenAL.h"

#include <map>
#include <utility>

int32_t LookupBufferFormat(int32_t channels, int32_t bytesPerSample)
{
    // Built once, on the first call; C++ makes that initialisation thread safe.
    static const std::map<std::pair<int32_t, int32_t>, int32_t> kFormats = {
        {{1, 1}, AL_FORMAT_MONO8},
        {{1, 2}, AL_FORMAT_MONO16},
        {{1, 4}, AL_FORMAT_MONO_FLOAT32},
        {{1, 8}, AL_FORMAT_MONO_DOUBLE_EXT},
        {{2, 1}, AL_FORMAT_STEREO8},
        {{2, 2}, AL_FORMAT_STEREO16},
        {{2, 4}, AL_FORMAT_STEREO_FLOAT32},
        {{2, 8}, AL_FORMAT_STEREO_DOUBLE_EXT},
        {{4, 1}, AL_FORMAT_QUAD8},
        {{4, 2}, AL_FORMAT_QUAD16},
        {{4, 4}, AL_FORMAT_QUAD32},
        {{6, 1}, AL_FORMAT_51CHN8},
        {{6, 2}, AL_FORMAT_51CHN16},
        {{6, 4}, AL_FORMAT_51CHN32},
        {{7, 1}, AL_FORMAT_61CHN8},
        {{7, 2}, AL_FORMAT_61CHN16},
        {{7, 4}, AL_FORMAT_61CHN32},
        {{8, 1}, AL_FORMAT_71CHN8},
        {{8, 2}, AL_FORMAT_71CHN16},
        {{8, 4}, AL_FORMAT_71CHN32},
    };
    const auto it = kFormats.find({channels, bytesPerSample});
    return it != kFormats.end() ? it->second : -1;
}

void DecodeBlock::SetFormat(int32_t sampleRate, int32_t channels, int32_t bytesPerSample)
{
    rate = sampleRate;
    // Two channels of 2 bytes give AL_FORMAT_STEREO16, while 6 channels of 8 bytes have no entry
    // and give -1. The rate stays stored even then.
    format = LookupBufferFormat(channels, bytesPerSample);
    if (format == -1) Audio_Log(2, "Error: Failed to set buffer format\n");
}
