// Reading back a PNG file a test made: its size and its pixels as RGBA words, through libpng.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct PngPixels
{
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Empty (0 x 0) when the file cannot be read as a PNG.
inline PngPixels ReadPngPixels(const std::string& path)
{
    PngPixels out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return out;
    image.format = PNG_FORMAT_RGBA;
    out.pixels.resize(static_cast<size_t>(image.width) * image.height);
    if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) return {};
    out.width = static_cast<int32_t>(image.width);
    out.height = static_cast<int32_t>(image.height);
    return out;
}
