// Frames handed from the renderer to its sinks: RGBA8 pixels, rows top-down without gaps. Sinks
// here: a capture buffer for tests, a PNG writer for dumping frames to a folder and a contact
// sheet that tiles chosen frames into one picture (the window sink is in host/Window.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host
{
struct FrameImage
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba; // width × height × 4 bytes, row 0 at the top

    // The pixel at (x, y) as a colour word: red in the low byte, alpha in the top byte.
    uint32_t Pixel(int32_t x, int32_t y) const;
    void Resize(int32_t w, int32_t h);
};

class FrameSink
{
  public:
    virtual ~FrameSink() = default;
    virtual void ShowFrame(const FrameImage& frame) = 0;
    // Whether the sink uses the next frame presented. One that does not is told of the frame by
    // SkipFrame instead of ShowFrame, and a frame that no sink uses is not read back at all.
    virtual bool TakesNextFrame() const { return true; }
    virtual void SkipFrame() {}
};

// Keeps a copy of the last frame shown and counts the frames.
class FrameCapture : public FrameSink
{
  public:
    void ShowFrame(const FrameImage& frame) override;
    const FrameImage& Last() const { return m_last; }
    int64_t Count() const { return m_count; }

  private:
    FrameImage m_last;
    int64_t m_count = 0;
};

// Writes every `every`-th frame shown (the first, then every `every` later one) as
// "<folder>/frame_NNNNNN.png", NNNNNN the index of the frame among those shown.
class FramePngWriter : public FrameSink
{
  public:
    FramePngWriter(std::string folder, int32_t every, std::string prefix = "frame_");
    void ShowFrame(const FrameImage& frame) override;
    // Only the frames it writes; a skipped frame still counts for the index.
    bool TakesNextFrame() const override { return m_index % m_every == 0; }
    void SkipFrame() override { ++m_index; }
    // The first write error (empty when none).
    const std::string& Error() const { return m_error; }

  private:
    std::string m_folder;
    std::string m_prefix;
    int32_t m_every;
    int64_t m_index = 0;
    std::string m_error;
};

// `frame` shrunk by a whole factor: every `shrink`-th pixel of every `shrink`-th row (at least 1 x 1
// of a frame that has pixels).
FrameImage Frame_Shrink(const FrameImage& frame, int32_t shrink);
// The frames tiled in reading order, `columns` to a row, each in a cell as large as the largest
// frame (a smaller one at the cell's top left); what no frame covers is opaque black.
FrameImage Frame_Tile(const std::vector<FrameImage>& frames, int32_t columns);

// A contact sheet of a run: keeps the first frame shown and then the first one shown at or after
// each further `periodMicros` of run time (which Advance counts), each shrunk so that its longer
// side is at most FRAME_SHEET_TILE_SIDE, and writes them tiled FRAME_SHEET_COLUMNS to a row as
// one PNG.
constexpr int32_t FRAME_SHEET_TILE_SIDE = 240;
constexpr int32_t FRAME_SHEET_COLUMNS = 6;
class FrameContactSheet : public FrameSink
{
  public:
    explicit FrameContactSheet(int64_t periodMicros);
    void ShowFrame(const FrameImage& frame) override;
    // Only the frames it keeps.
    bool TakesNextFrame() const override { return m_elapsed >= m_due; }
    // The run moved on by `micros` (a tick's period).
    void Advance(int64_t micros) { m_elapsed += micros; }
    // The frames kept so far.
    int32_t Count() const { return static_cast<int32_t>(m_tiles.size()); }
    // Writes the sheet, making the folders on the way; false with a message in `error` (also when
    // no frame was kept).
    bool Write(const std::string& path, std::string* error) const;

  private:
    int64_t m_period;
    int64_t m_elapsed = 0;
    int64_t m_due = 0;
    std::vector<FrameImage> m_tiles;
};
} // namespace host
