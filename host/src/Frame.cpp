/*
 * Handles RGBA8 images and provides sinks that keep the latest frame, write numbered PNG files or
 * collect a contact sheet. For the sheet, frames that are due are shrunk to tiles as they are
 * shown, and writing lays the tiles out in a grid and saves it as one PNG. ShowFrame only compares
 * the elapsed time with the due time; it does not advance the elapsed time itself.
 */
#include "host/Frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/Png.h"

namespace host
{
// Red is in the lowest byte and alpha in the highest: bytes 11 22 33 44 (hex) read as 0x44332211.
// A position outside the image gives 0.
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
    // The old pixels are dropped, not rescaled: the image is transparent black afterwards.
    // Negative sizes have become 0, giving an empty image.
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
}

void FrameCapture::ShowFrame(const FrameImage& frame)
{
    m_last = frame;
    ++m_count;
}

// A step below 1 becomes 1, which also keeps the remainder in ShowFrame from dividing by zero.
FramePngWriter::FramePngWriter(std::string folder, int32_t every, std::string prefix)
    : m_folder(std::move(folder)), m_prefix(std::move(prefix)), m_every(every > 0 ? every : 1)
{
}

void FramePngWriter::ShowFrame(const FrameImage& frame)
{
    // Skipped frames are counted too, so the file number is the frame's own: with a step of 3 the
    // files are 000000, 000003, 000006.
    const int64_t index = m_index++;
    if (index % m_every != 0) return;
    std::error_code ec;
    // The error code keeps this from throwing; a folder that could not be made shows up as a
    // failed PNG write. Only the first such message is kept, and later frames are still tried.
    std::filesystem::create_directories(m_folder, ec);
    char name[64];
    std::snprintf(name, sizeof name, "%s%06lld.png", m_prefix.c_str(), static_cast<long long>(index));
    std::string error;
    if (!Png_Write((std::filesystem::path(m_folder) / name).string(), frame, &error) && m_error.empty())
        m_error = error;
}

FrameImage Frame_Shrink(const FrameImage& frame, int32_t shrink)
{
    if (shrink < 1) shrink = 1;
    FrameImage out;
    if (frame.width <= 0 || frame.height <= 0) return out;
    // Rounds up so the last partial block keeps a pixel: width 10 shrunk by 4 gives 3 columns,
    // taken from source columns 0, 4 and 8. Each block is represented by its top-left pixel,
    // without averaging.
    out.Resize((frame.width + shrink - 1) / shrink, (frame.height + shrink - 1) / shrink);
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x)
            std::memcpy(&out.rgba[(static_cast<size_t>(y) * out.width + x) * 4],
                        &frame.rgba[(static_cast<size_t>(y) * shrink * frame.width + static_cast<size_t>(x) * shrink) * 4],
                        4);
    return out;
}

FrameImage Frame_Tile(const std::vector<FrameImage>& frames, int32_t columns)
{
    if (columns < 1) columns = 1;
    int32_t cellWidth = 0, cellHeight = 0;
    for (const FrameImage& frame : frames)
    {
        cellWidth = std::max(cellWidth, frame.width);
        cellHeight = std::max(cellHeight, frame.height);
    }
    FrameImage sheet;
    const int32_t count = static_cast<int32_t>(frames.size());
    if (count == 0 || cellWidth == 0 || cellHeight == 0) return sheet;
    // Fewer frames than columns make a narrower sheet. Rows round up, so 5 frames in 3 columns
    // need 2 rows.
    const int32_t across = std::min(columns, count);
    sheet.Resize(across * cellWidth, (count + columns - 1) / columns * cellHeight);
    // Makes the background opaque black, so cells left empty or only partly covered do not show as
    // transparent.
    for (size_t i = 3; i < sheet.rgba.size(); i += 4)
        sheet.rgba[i] = 0xFF;
    for (int32_t i = 0; i < count; ++i)
    {
        const FrameImage& frame = frames[static_cast<size_t>(i)];
        // Cells fill left to right, then down: with 3 columns, frame 4 goes to column 1 of row 1.
        // Smaller frames sit at the top left of their cell.
        const int32_t left = i % columns * cellWidth, top = i / columns * cellHeight;
        for (int32_t y = 0; y < frame.height; ++y)
            std::memcpy(&sheet.rgba[(static_cast<size_t>(top + y) * sheet.width + left) * 4],
                        &frame.rgba[static_cast<size_t>(y) * frame.width * 4], static_cast<size_t>(frame.width) * 4);
    }
    return sheet;
}

FrameContactSheet::FrameContactSheet(int64_t periodMicros) : m_period(periodMicros > 0 ? periodMicros : 1) {}

void FrameContactSheet::ShowFrame(const FrameImage& frame)
{
    // With a period of 100, a due time of 100 and 350 elapsed, one frame is taken and the next is
    // due at 400.
    if (m_elapsed < m_due) return;
    // After a long tick the next frame is due a whole period later, not at once again.
    while (m_due <= m_elapsed)
        m_due += m_period;
    // The factor rounds up so the longer side fits the tile: for a tile side of 300, a side of
    // 1000 gives factor 4 and ends at 250.
    const int32_t side = std::max(frame.width, frame.height);
    m_tiles.push_back(Frame_Shrink(frame, (side + FRAME_SHEET_TILE_SIDE - 1) / FRAME_SHEET_TILE_SIDE));
}

bool FrameContactSheet::Write(const std::string& path, std::string* error) const
{
    const FrameImage sheet = Frame_Tile(m_tiles, FRAME_SHEET_COLUMNS);
    // A width of 0 covers both no tiles at all and tiles that are all empty.
    if (sheet.width == 0)
    {
        *error = "the contact sheet " + path + " has no frame to show";
        return false;
    }
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name has no parent folder to create.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return Png_Write(path, sheet, error);
}
} // namespace host
