// PNG files of RGBA8 frames (libpng).
#pragma once

#include <string>

#include "host/Frame.h"

namespace host
{
// Writes `frame` as an 8-bit RGBA PNG. False with a message in `error`.
bool Png_Write(const std::string& path, const FrameImage& frame, std::string* error);
// Reads a PNG of any layout as RGBA8. False with a message in `error`.
bool Png_Read(const std::string& path, FrameImage* frame, std::string* error);
} // namespace host
