// GIF decoding over giflib: the first frame placed on the logical screen, with bleeding of the
// transparent pixels' colours.
#include <gif_lib.h>

#include <cstring>

#include "Graphics_API/Image_Decode.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

namespace
{
// Decodes the first frame of a GIF held in memory into RGBA pixels covering the whole logical
// screen. giflib pulls its input through a read callback that advances a cursor over the caller's
// bytes. ReadGIF lets giflib decode the stream, paints the frame through its colour map and may
// then bleed colours into the transparent pixels, while GetGIFSize stops once the stream is open.
// The cursor is a local of the calling function, so the giflib handle that points at it has to be
// closed before that function returns.
struct GifMemoryInput
{
    const uint8_t* bytes;
    uint32_t count;
    uint32_t at;
};

// A read asking for more than remains delivers nothing, which giflib takes as an error.
int GifReadFromMemory(GifFileType* gif, GifByteType* out, int length)
{
    GifMemoryInput* input = static_cast<GifMemoryInput*>(gif->UserData);
    // The cursor never passes count, so the subtraction cannot wrap. With count 10 and at 8, a
    // request for 4 bytes returns 0 and leaves the cursor at 8.
    if (length < 0 || static_cast<uint32_t>(length) > input->count - input->at) return 0;
    std::memcpy(out, input->bytes + input->at, static_cast<size_t>(length));
    input->at += static_cast<uint32_t>(length);
    return length;
}

// giflib keeps the pointer as UserData and reads the signature and screen descriptor while
// opening, so SWidth and SHeight are already filled in on success.
GifFileType* GifOpen(GifMemoryInput* input)
{
    int error = 0;
    return DGifOpen(input, GifReadFromMemory, &error);
}

int32_t GifTransparentIndex(const SavedImage& frame)
{
    for (int i = 0; i < frame.ExtensionBlockCount; ++i)
    {
        const ExtensionBlock& block = frame.ExtensionBlocks[i];
        // The block holds a flag byte, two delay bytes and the index; bit 0 of the flags says
        // whether the index counts. The -1 returned otherwise matches no raster byte.
        if (block.Function == GRAPHICS_EXT_FUNC_CODE && block.ByteCount == 4 && (block.Bytes[0] & 1) != 0)
            return block.Bytes[3];
    }
    return -1;
}

// Every transparent pixel takes the average colour of the opaque pixels around it.
void GifBleed(uint8_t* pixels, int32_t width, int32_t height)
{
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
            // Alpha stays 0 on a filled pixel, so it is never taken as a source for its neighbours
            // and the scan order does not affect the result.
            if (p[3] != 0) continue;
            uint32_t sum[3] = {0, 0, 0}, count = 0;
            for (int32_t ny = y - 1; ny <= y + 1; ++ny)
                for (int32_t nx = x - 1; nx <= x + 1; ++nx)
                {
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const uint8_t* q = pixels + (static_cast<size_t>(ny) * width + nx) * 4;
                    if (q[3] == 0) continue;
                    sum[0] += q[0];
                    sum[1] += q[1];
                    sum[2] += q[2];
                    ++count;
                }
            // Without an opaque neighbour the pixel keeps its colour, and the division by zero is
            // avoided. Two neighbours with red 255 and 100 give 177.
            if (count == 0) continue;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(sum[c] / count);
        }
}
} // namespace

uint8_t* ReadGIF(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height, bool bleed)
{
    *width = *height = -1;
    if (bytes == nullptr) return nullptr;
    GifMemoryInput input{bytes, byteCount, 0};
    GifFileType* gif = GifOpen(&input);
    const int32_t largest = Image_GetMaxDimension();
    // The null test must come first. DGifSlurp reads the whole stream, so damage in a later frame
    // also fails the decode.
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1 || gif->SWidth <= 0 || gif->SHeight <= 0 ||
        gif->SWidth > largest || gif->SHeight > largest)
    {
        g_ConsoleOutput.Output("ReadGIF :: a GIF error occured\n");
        int error = 0;
        if (gif != nullptr) DGifCloseFile(gif, &error);
        return nullptr;
    }
    const int32_t w = gif->SWidth, h = gif->SHeight;
    uint8_t* pixels =
        static_cast<uint8_t*>(MemoryManager::Allocate(static_cast<size_t>(w) * h * 4, __FILE__, __LINE__, true));
    const SavedImage& frame = gif->SavedImages[0];
    // A frame's own colour map takes precedence over the one shared by the screen.
    const ColorMapObject* map = frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : gif->SColorMap;
    if (map != nullptr && frame.RasterBits != nullptr)
    {
        const int32_t transparent = GifTransparentIndex(frame);
        const GifImageDesc& d = frame.ImageDesc;
        // The frame sits at its offset on the screen; what lies outside the screen is cut.
        for (int32_t fy = 0; fy < d.Height; ++fy)
        {
            // With a screen 10 rows high, Top 8 and a frame height of 4, rows 8 and 9 are drawn
            // and the last two are skipped.
            const int32_t y = d.Top + fy;
            if (y < 0 || y >= h) continue;
            for (int32_t fx = 0; fx < d.Width; ++fx)
            {
                const int32_t x = d.Left + fx;
                if (x < 0 || x >= w) continue;
                // Raster rows are as wide as the frame, not the screen, so the two offsets use
                // different strides.
                const int32_t index = frame.RasterBits[static_cast<size_t>(fy) * d.Width + fx];
                uint8_t* p = pixels + (static_cast<size_t>(y) * w + x) * 4;
                // An index beyond the map must not reach Colors; such a pixel only has its alpha
                // set.
                if (index < map->ColorCount)
                {
                    p[0] = map->Colors[index].Red;
                    p[1] = map->Colors[index].Green;
                    p[2] = map->Colors[index].Blue;
                }
                p[3] = index == transparent ? 0 : 255;
            }
        }
        if (bleed) GifBleed(pixels, w, h);
    }
    int error = 0;
    // The frame and its map belong to the handle, so it is closed only after painting.
    DGifCloseFile(gif, &error);
    *width = w;
    *height = h;
    return pixels;
}

// No frame is decoded, so a size can be reported for a file whose image data ReadGIF rejects. The
// range check is made in ReadGIF only.
bool GetGIFSize(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height)
{
    *width = *height = -1;
    if (bytes == nullptr) return false;
    GifMemoryInput input{bytes, byteCount, 0};
    GifFileType* gif = GifOpen(&input);
    if (gif == nullptr) return false;
    *width = gif->SWidth;
    *height = gif->SHeight;
    int error = 0;
    DGifCloseFile(gif, &error);
    return true;
}

void FreeGIF(uint8_t* pixels)
{
    MemoryManager::Free(pixels);
}
