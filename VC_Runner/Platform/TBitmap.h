// The platform bitmap: a memory-manager block of a 52-byte header (the layout of a BMP file header
// without its signature, then the info header) followed by the pixel rows, with a pixel format
// (1..7: 1, 4, 8, 15, 16, 24 and 32 bits per pixel), a size and a row stride. TBitmapImage is a
// one-frame image over such a block, made from RGBA pixels.
#pragma once

#include <cstdint>

constexpr int32_t TBITMAP_HEADER_BYTES = 52;

class TBitmap
{
  public:
    TBitmap() = default;
    virtual ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // Store the value and recompute the stride; an existing block is not touched.
    virtual void SetWidth(int32_t width);
    virtual int32_t GetWidth() const { return m_width; }
    virtual void SetHeight(int32_t height);
    virtual int32_t GetHeight() const { return m_height; }
    virtual void SetPixelFormat(int32_t format);
    virtual int32_t GetPixelFormat() const { return m_format; }
    // Row `row` (the block, zeroed, is made on first use); the stride goes to *stride when asked.
    virtual uint8_t* ScanLine(int32_t row, int32_t* stride = nullptr);
    virtual void Unlock() {}
    // A copy of the source's size and block; width, format and stride from the copied header.
    virtual void Assign(const TBitmap& source);
    virtual void FreeImage();
    virtual uint64_t GetHandle() const { return 0; }
    // Takes over a header-plus-pixels block of `size` bytes: 32 bits per pixel.
    virtual void Attach(uint8_t* block, int32_t size);

    int32_t GetStride() const { return m_stride; }
    int32_t GetChangeCounter() const { return m_changes; }
    const uint8_t* GetBlock() const { return m_block; }
    int32_t GetDataSize() const { return m_dataSize; }

  private:
    void RecomputeStride();

    uint8_t* m_block = nullptr;
    uint8_t* m_pixels = nullptr;
    int32_t m_dataSize = 0;
    int32_t m_format = 7;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
    int32_t m_changes = -1;
};

// Bytes per row of a format (integer division: no rounding up to whole words).
int32_t TBitmap_Stride(int32_t format, int32_t width);

class TBitmapImage
{
  public:
    virtual ~TBitmapImage();
    virtual bool IsAnimated() const { return false; }
    virtual int32_t GetFrameCount() const { return m_frameCount; }
    // A new 32-bit bitmap owning a copy of the block; null past the last frame.
    virtual TBitmap* GetFrame(int32_t n) const;

    static TBitmapImage* FromPixels(const uint8_t* rgba, int32_t width, int32_t height);

  private:
    TBitmapImage() = default;
    uint8_t* m_block = nullptr;
    int32_t m_blockSize = 0;
    int32_t m_frameCount = 1;
};
