// CBitmap32: the engine's plain 32-bit RGBA image (bytes red, green, blue, alpha; rows top-down),
// made from a TBitmap with optional background removal and edge smoothing, cropped, resized, masked,
// measured and turned back into a TBitmap.
#pragma once

#include <cstdint>

class TBitmap;

class CBitmap32
{
  public:
    CBitmap32() = default;
    virtual ~CBitmap32();
    CBitmap32(const CBitmap32& other);
    CBitmap32& operator=(const CBitmap32&) = delete;
    // The rectangle of `source`; invalid unless the source is valid and the rectangle inside it.
    CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t w, int32_t h);
    // w x h (at least 1 x 1) of colour | 0xFF000000.
    CBitmap32(int32_t w, int32_t h, uint32_t colour);

    // From a TBitmap: format 6 and 7 directly (alpha 255), others through a copy; with keepAlpha
    // only format 7, alpha kept. Background removal keys on the bottom-left pixel's colour and bleeds
    // colours into the cleared pixels; edge smoothing (with removal only) softens opaque edges.
    static CBitmap32* CreateFromBitmap(TBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha);
    void InitFromBitmap(TBitmap* bitmap, bool removeBackground, bool smoothEdges);
    void InitFromBitmapAlpha(TBitmap* bitmap, bool removeBackground, bool smoothEdges);

    // Each pixel's alpha becomes min(alpha, the mask pixel's grey) over the area both cover.
    void ApplyAlphaMask(const CBitmap32& mask);
    // Nearest-neighbour resampling.
    void Resize(int32_t w, int32_t h);
    // The bounds of the pixels with non-zero alpha; all 0 when there are none.
    void GetAlphaBounds(float* left, float* top, float* right, float* bottom) const;
    // A new 32-bit TBitmap of the rows; null when invalid.
    TBitmap* ToBitmap() const;

    bool IsValid() const { return m_valid; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    uint32_t* GetPixelBuffer(int32_t* byteSize = nullptr) const;

  private:
    void Reset(int32_t w, int32_t h);
    void Free();
    void RemoveBackground();
    void BleedColours();
    void SmoothEdges();
    void BackgroundSteps(bool removeBackground, bool smoothEdges);

    bool m_valid = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_byteSize = 0;
    uint32_t* m_pixels = nullptr;
};
