// Frames handed from the renderer to its sinks: RGBA8 pixels, rows top-down without gaps. Sinks
// here: a capture buffer for tests and a PNG writer for dumping frames to a folder (the window
// sink is in host/Window.h).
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
    // The first write error (empty when none).
    const std::string& Error() const { return m_error; }

  private:
    std::string m_folder;
    std::string m_prefix;
    int32_t m_every;
    int64_t m_index = 0;
    std::string m_error;
};
} // namespace host
