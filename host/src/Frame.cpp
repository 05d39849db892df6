#include "host/Frame.h"

#include <cstdio>
#include <filesystem>

#include "host/Png.h"

namespace host
{
uint32_t FrameImage::Pixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void FrameImage::Resize(int32_t w, int32_t h)
{
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
}

void FrameCapture::ShowFrame(const FrameImage& frame)
{
    m_last = frame;
    ++m_count;
}

FramePngWriter::FramePngWriter(std::string folder, int32_t every, std::string prefix)
    : m_folder(std::move(folder)), m_prefix(std::move(prefix)), m_every(every > 0 ? every : 1)
{
}

void FramePngWriter::ShowFrame(const FrameImage& frame)
{
    const int64_t index = m_index++;
    if (index % m_every != 0) return;
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    char name[64];
    std::snprintf(name, sizeof name, "%s%06lld.png", m_prefix.c_str(), static_cast<long long>(index));
    std::string error;
    if (!Png_Write((std::filesystem::path(m_folder) / name).string(), frame, &error) && m_error.empty())
        m_error = error;
}
} // namespace host
