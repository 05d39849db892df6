// A bundle folder for launch tests: files written into it by relative path (folders made on the
// way), the launch images as PNGs of one colour and "Info.json" from its text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DataFile/ImageEncoders.h"

inline void LaunchBundle_WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void LaunchBundle_WriteText(const std::string& path, const std::string& text)
{
    LaunchBundle_WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A `width` × `height` PNG whose every pixel is `rgba` (red in the low byte).
inline void LaunchBundle_WriteImage(const std::string& path, int32_t width, int32_t height, uint32_t rgba)
{
    std::vector<uint8_t> pixels;
    for (int32_t i = 0; i < width * height; ++i)
        for (int shift = 0; shift < 32; shift += 8)
            pixels.push_back(static_cast<uint8_t>(rgba >> shift));
    LaunchBundle_WriteBytes(path, datafile::EncodePNG(pixels, width, height));
}
