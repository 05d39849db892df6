// Shared start-up of the image decoder fuzz targets: a quiet log, a small size limit (so that a
// header cannot make an input allocate a gigabyte), and seeds written into an empty corpus folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Graphics_API/Image_Decode.h"
#include "host/Log.h"

inline void ImageFuzz_Init(int* argc, char*** argv, const std::vector<std::vector<uint8_t>>& seeds)
{
    host::Log_SetCapture([](std::string_view) {});
    Image_SetFallbackMaxDimension(1024);
    for (int i = 1; i < *argc; ++i)
    {
        if ((*argv)[i][0] == '-') continue;
        const std::filesystem::path dir((*argv)[i]);
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_empty(dir, ec)) continue;
        for (size_t s = 0; s < seeds.size(); ++s)
        {
            std::ofstream f(dir / ("seed" + std::to_string(s)), std::ios::binary);
            f.write(reinterpret_cast<const char*>(seeds[s].data()), static_cast<std::streamsize>(seeds[s].size()));
        }
    }
}

// The decoder's pixels must be width x height x 4 readable bytes.
inline void ImageFuzz_Touch(const uint8_t* pixels, int32_t width, int32_t height)
{
    if (pixels == nullptr)
    {
        if (width != -1 || height != -1) __builtin_trap();
        return;
    }
    if (width <= 0 || height <= 0) __builtin_trap();
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height) * 4; i += 61)
        sum = static_cast<uint8_t>(sum + pixels[i]);
    (void)sum;
}
