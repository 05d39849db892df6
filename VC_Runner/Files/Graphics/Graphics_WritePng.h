// PNG files written from RGBA pixels, through the engine's file layer.
#pragma once

#include <cstdint>

// Writes width x height RGBA pixels as an 8-bit RGBA PNG under `name` in the save area; false when
// the file cannot be opened (no message) or a libpng stage fails (logged).
bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height);
