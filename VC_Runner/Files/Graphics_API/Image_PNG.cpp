// PNG decoding over libpng with memory input, the global texture scale and the box resampler.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/Image_Decode.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

namespace
{
// Kept at 1 or more by Texture_SetGlobalScale; 1 means no scaling.
int32_t g_textureGlobalScale = 1;
// Used by Image_GetMaxDimension while the graphics device reports no positive texture size.
int32_t g_imageFallbackMaxDimension = 16384;

// A read cursor over the caller's bytes. The rule is at <= count, which keeps the subtraction in
// PngReadFromMemory from wrapping.
struct PngMemoryInput
{
    const uint8_t* bytes;
    uint32_t count;
    uint32_t at;
};

void PngReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    PngMemoryInput* input = static_cast<PngMemoryInput*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs only when the whole length is available.
    // With count 100 and at 90, a request for 11 bytes fails.
    if (length > input->count - input->at) png_error(png, "read past the end of the data");
    std::memcpy(out, input->bytes + input->at, length);
    input->at += static_cast<uint32_t>(length);
}

// libpng's own handler prints to stderr; the engine reports failures itself.
void PngError(png_structp png, png_const_charp)
{
    // libpng requires that an error handler never returns. The jump lands at the setjmp of
    // PngDecode or GetPNGSize, whichever is running.
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// The length test comes before the comparison, which reads 8 bytes. It also guarantees that
// starting the cursor at 8 stays within the data.
bool PngHasSignature(const uint8_t* bytes, uint32_t count)
{
    return bytes != nullptr && count >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

// Reads the header and sets the transformations to 8-bit RGBA. False when the output would not be
// 4 bytes per pixel or the size is out of range.
bool PngPrepare(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height)
{
    png_read_info(png, info);
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, width, height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    png_bytep trans = nullptr;
    int transCount = 0;
    png_color_16p transColour = nullptr;
    // A palette image whose transparency chunk has no entries counts as having no transparency, so
    // it gets the filler byte below.
    const bool hasTrans = png_get_valid(png, info, PNG_INFO_tRNS) != 0 &&
                          png_get_tRNS(png, info, &trans, &transCount, &transColour) != 0 &&
                          (colourType != PNG_COLOR_TYPE_PALETTE || transCount > 0);
    // Expansion turns palettes into RGB, low-depth grey into 8 bits and a transparency chunk into
    // an alpha channel. The two calls after it cut 16-bit samples to 8 and spread grey over three
    // channels.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Opaque alpha is added only where neither the colour type nor a transparency chunk supplies
    // one; otherwise the pixel already has its fourth channel.
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTrans) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow all the transformations, since the row size tested below is the transformed one.
    // A 100-pixel RGB row has 300 bytes in the file and must report 400 here.
    png_read_update_info(png, info);
    const int32_t largest = Image_GetMaxDimension();
    return *width > 0 && *height > 0 && *width <= static_cast<png_uint_32>(largest) &&
           *height <= static_cast<png_uint_32>(largest) &&
           png_get_rowbytes(png, info) == static_cast<png_size_t>(*width) * 4;
}

// libpng keeps a pointer to the input member, so the state must stay at one address from PngOpen
// until the read struct is destroyed.
struct PngDecodeState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngMemoryInput input{};
};

// On false nothing is left to release. On true the caller must destroy both png and info.
bool PngOpen(PngDecodeState* state, const uint8_t* bytes, uint32_t count)
{
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (state->png == nullptr) return false;
    state->info = png_create_info_struct(state->png);
    if (state->info == nullptr)
    {
        png_destroy_read_struct(&state->png, nullptr, nullptr);
        return false;
    }
    // The cursor starts at 8 because the signature was checked beforehand. It must match the count
    // given to png_set_sig_bytes, or libpng would look for the header at the wrong place.
    state->input = PngMemoryInput{bytes, count, 8};
    png_set_read_fn(state->png, &state->input, PngReadFromMemory);
    png_set_sig_bytes(state->png, 8);
    const png_uint_32 largest = static_cast<png_uint_32>(Image_GetMaxDimension());
    // An image wider or taller than this raises an error while the header is read, before any
    // pixel memory is allocated.
    png_set_user_limits(state->png, largest, largest);
    return true;
}

// The decode proper; kept apart from the caller so that nothing with a destructor lives across
// the library's long jump.
uint8_t* PngDecode(PngDecodeState* state, int32_t* width, int32_t* height, uint8_t* given)
{
    // Both pointers change after setjmp and are read after the jump. Without volatile their values
    // would be indeterminate there.
    uint8_t* volatile block = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(state->png)))
    {
        // Only a block allocated here is released; one passed in as given stays with the caller.
        if (block != given) MemoryManager::Free(block);
        MemoryManager::Free(rows);
        return nullptr;
    }
    png_uint_32 w = 0, h = 0;
    // Raised as a libpng error so that this failure uses the same cleanup branch as a damaged
    // file.
    if (!PngPrepare(state->png, state->info, &w, &h)) png_error(state->png, "unsupported layout");
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    // A given buffer must already hold width * height * 4 bytes; its size cannot be checked here.
    block = given != nullptr ? given
                             : static_cast<uint8_t*>(MemoryManager::Allocate(rowBytes * h, __FILE__, __LINE__, false));
    rows = static_cast<png_bytep*>(MemoryManager::Allocate(sizeof(png_bytep) * h, __FILE__, __LINE__, false));
    // The rows follow each other without padding, so the image can be handled as one tightly
    // packed block.
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = block + y * rowBytes;
    png_read_image(state->png, rows);
    // Reads on to the end chunk, so a file cut off after its pixel data still fails as a whole.
    png_read_end(state->png, nullptr);
    MemoryManager::Free(rows);
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return block;
}
} // namespace

void Texture_SetGlobalScale(int32_t scale)
{
    g_textureGlobalScale = scale > 0 ? scale : 1;
}

int32_t Texture_GetGlobalScale()
{
    return g_textureGlobalScale;
}

int32_t Image_GetMaxDimension()
{
    const int32_t largest = GR_GetCapabilities().maxTextureSize;
    return largest > 0 ? largest : g_imageFallbackMaxDimension;
}

void Image_SetFallbackMaxDimension(int32_t largest)
{
    g_imageFallbackMaxDimension = largest > 0 ? largest : 16384;
}

// With pixels null the result is a new block that the caller frees; otherwise the result is pixels
// itself. On failure the result is null and both sizes are -1.
uint8_t* ReadPNG(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height, uint8_t* pixels)
{
    *width = *height = -1;
    if (!PngHasSignature(bytes, byteCount))
    {
        g_ConsoleOutput.Output("Not a PNG\n");
        return nullptr;
    }
    PngDecodeState state;
    uint8_t* result = nullptr;
    if (PngOpen(&state, bytes, byteCount))
    {
        result = PngDecode(&state, width, height, pixels);
        // Needed after success and failure alike, since the error branch of PngDecode frees only
        // its own buffers.
        png_destroy_read_struct(&state.png, &state.info, nullptr);
    }
    if (result == nullptr)
    {
        *width = *height = -1;
        g_ConsoleOutput.Output("ReadPNG :: a PNG error occured\n");
    }
    return result;
}

// Runs the same header checks as a decode, so a layout or size that PngDecode would refuse is
// refused here too. No pixels are read or allocated.
bool GetPNGSize(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height)
{
    *width = *height = -1;
    if (!PngHasSignature(bytes, byteCount)) return false;
    PngDecodeState state;
    if (!PngOpen(&state, bytes, byteCount)) return false;
    bool ok = false;
    // ok is set only after the last libpng call that can jump, so it is still false when an error
    // lands here.
    if (setjmp(png_jmpbuf(state.png)) == 0)
    {
        png_uint_32 w = 0, h = 0;
        if (PngPrepare(state.png, state.info, &w, &h))
        {
            *width = static_cast<int32_t>(w);
            *height = static_cast<int32_t>(h);
            ok = true;
        }
    }
    png_destroy_read_struct(&state.png, &state.info, nullptr);
    return ok;
}

uint8_t* LoadPNGFile(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height, bool scalable)
{
    uint8_t* pixels = ReadPNG(bytes, byteCount, width, height, nullptr);
    if (pixels != nullptr && scalable) Image_ApplyGlobalScale(pixels, width, height);
    return pixels;
}

void FreePNGFile(uint8_t* pixels)
{
    MemoryManager::Free(pixels);
}

// Halves the image once for each power of two in the scale: 2 and 3 give one halving, 4 to 7 give
// two. At scale 4 a 100 x 60 image becomes 50 x 30, then 25 x 15. It stops early when a side
// reaches 1.
void Image_ApplyGlobalScale(uint8_t* pixels, int32_t* width, int32_t* height)
{
    int32_t scale = g_textureGlobalScale;
    if (scale <= 1) return;
    while (*width > 1 && *height >= 2)
    {
        // Source and destination are the same block. This works because, when shrinking, a pixel
        // is never written ahead of the source pixels still to be read.
        ScaleImageBox(*width / 2, *height / 2, pixels, *width, *height, pixels);
        *width /= 2;
        *height /= 2;
        if (scale <= 3) break;
        scale /= 2;
    }
}

// Averages a 2 x 2 group of source pixels for each output pixel, whatever the ratio. Stronger
// reductions therefore skip pixels, which is why the global scale goes in halvings.
void ScaleImageBox(int32_t newWidth, int32_t newHeight, uint8_t* destination, int32_t width, int32_t height,
                   const uint8_t* source)
{
    if (newWidth <= 0 || newHeight <= 0 || width <= 0 || height <= 0) return;
    // Steps are 16.16 fixed point, in 64 bits because a width of 32768 times 65536 no longer fits
    // a signed 32-bit integer. Going from 5 to 2 columns gives a step of 2.5, so the groups start
    // at columns 0 and 2.
    const int64_t stepX = static_cast<int64_t>(width) * 65536 / newWidth;
    const int64_t stepY = static_cast<int64_t>(height) * 65536 / newHeight;
    int64_t posY = 0;
    for (int32_t y = 0; y < newHeight; ++y, posY += stepY)
    {
        const int32_t r0 = static_cast<int32_t>(posY >> 16);
        // On the last row or column the neighbour is the pixel itself, which keeps the reads
        // inside the image.
        const int32_t r1 = r0 + 1 < height ? r0 + 1 : r0;
        int64_t posX = 0;
        for (int32_t x = 0; x < newWidth; ++x, posX += stepX)
        {
            const int32_t c0 = static_cast<int32_t>(posX >> 16);
            const int32_t c1 = c0 + 1 < width ? c0 + 1 : c0;
            const uint8_t* p00 = source + (static_cast<size_t>(r0) * width + c0) * 4;
            const uint8_t* p01 = source + (static_cast<size_t>(r0) * width + c1) * 4;
            const uint8_t* p10 = source + (static_cast<size_t>(r1) * width + c0) * 4;
            const uint8_t* p11 = source + (static_cast<size_t>(r1) * width + c1) * 4;
            uint8_t* out = destination + (static_cast<size_t>(y) * newWidth + x) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<uint8_t>((p00[c] + p01[c] + p10[c] + p11[c]) / 4);
        }
    }
}
