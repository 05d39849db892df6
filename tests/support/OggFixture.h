// Ogg Vorbis fixtures for the audio tests, encoded from generated PCM by the qf_ogg_encode tool (the
// reference encoder runs in a process of its own, away from the engine's decoder).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempDir.h"

namespace ogg_fixture
{
// `frames` frames of a sine of `hz` in every channel (channel c at amplitude / (c + 1)).
inline std::vector<int16_t> Sine(int64_t frames, int channels, double hz, int rate = 44100, double amplitude = 0.5)
{
    std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
    for (int64_t f = 0; f < frames; ++f)
    {
        const double s = std::sin(2.0 * M_PI * hz * static_cast<double>(f) / rate);
        for (int c = 0; c < channels; ++c)
            pcm[static_cast<size_t>(f * channels + c)] = static_cast<int16_t>(std::lround(s * amplitude / (c + 1) * 32767.0));
    }
    return pcm;
}

// `frames` frames of white noise (a fixed seed), which fills many pages of the file.
inline std::vector<int16_t> Noise(int64_t frames, int channels)
{
    std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
    uint32_t state = 53;
    for (int16_t& sample : pcm)
    {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(static_cast<int32_t>(state >> 16) - 32768) / 4;
    }
    return pcm;
}

// Encodes the PCM into `path`; false when the encoder failed.
inline bool EncodeFile(const std::vector<int16_t>& pcm, int channels, int rate, const std::string& path)
{
    const std::string raw = path + ".raw";
    {
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
    }
    const std::string command = std::string("'") + QF_OGG_ENCODE_PATH + "' '" + raw + "' '" + path + "' " +
                                std::to_string(channels) + " " + std::to_string(rate);
    const int status = std::system(command.c_str());
    std::remove(raw.c_str());
    return status == 0;
}

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The encoded bytes of the PCM.
inline std::vector<uint8_t> Encode(const std::vector<int16_t>& pcm, int channels, int rate = 44100)
{
    TempDir dir;
    const std::string path = dir.File("fixture.ogg");
    EXPECT_TRUE(EncodeFile(pcm, channels, rate, path));
    return ReadFile(path);
}
} // namespace ogg_fixture
