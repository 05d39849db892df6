#include "host/Png.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace host
{
namespace
{
struct PngFileCloser
{
    void operator()(FILE* f) const { std::fclose(f); }
};
using PngFile = std::unique_ptr<FILE, PngFileCloser>;

bool PngError(std::string* error, std::string text)
{
    if (error != nullptr) *error = std::move(text);
    return false;
}
} // namespace

bool Png_Write(const std::string& path, const FrameImage& frame, std::string* error)
{
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.rgba.size() != static_cast<size_t>(frame.width) * frame.height * 4)
        return PngError(error, "PNG write: empty or malformed frame for " + path);
    PngFile file(std::fopen(path.c_str(), "wb"));
    if (!file) return PngError(error, "PNG write: cannot open " + path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGBA;
    // Frames are written for a person or a test to read back, often hundreds a run: the fast
    // filter and compression write them in a quarter of the time (the files about three times as
    // large), the pixels the same.
    image.flags |= PNG_IMAGE_FLAG_FAST;
    if (!png_image_write_to_stdio(&image, file.get(), 0, frame.rgba.data(), 0, nullptr))
        return PngError(error, "PNG write: " + path + ": " + image.message);
    return true;
}

bool Png_Read(const std::string& path, FrameImage* frame, std::string* error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return PngError(error, "PNG read: " + path + ": " + image.message);
    image.format = PNG_FORMAT_RGBA;
    frame->Resize(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
    if (!png_image_finish_read(&image, nullptr, frame->rgba.data(), 0, nullptr))
    {
        png_image_free(&image);
        return PngError(error, "PNG read: " + path + ": " + image.message);
    }
    return true;
}
} // namespace host
