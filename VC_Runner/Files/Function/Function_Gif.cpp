/*
 * Builds animated GIFs in memory with giflib and hands them out as a file or a buffer. F_GifOpen
 * creates a growing buffer and an encoder that writes to it, and stores the encoder in g_Gifs,
 * whose index is the script's handle. F_GifAddSurface only collects frames in the encoder; nothing
 * is encoded until F_GifSave or F_GifSaveBuffer calls GifSpew, which writes everything, closes the
 * encoder and ends the handle. Gif_FreeAll discards whatever is still open. The script functions
 * set result to -1 first, so every early return reports failure.
 */
#include "Function/Function_Gif.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Function/Function_GifQuantiser.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int32_t kGifSurfaceRefType = 0x08000004;
constexpr int32_t kGifSurfaceFormatRGBA8 = 6;
constexpr int32_t kGifBufferSize = 16384;
// The GIF format stores width and height as 16-bit numbers.
constexpr int32_t kGifMaxSide = 65535;
constexpr int32_t kGifSampleFactor = 30;

// Open GIFs by handle; a null entry is free.
std::vector<GifFileType*> g_Gifs;

// UserData holds the buffer's index cast to a pointer, as F_GifOpen passed it to EGifOpen; it must
// never be dereferenced.
int32_t GifBufferOf(const GifFileType* gif)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(gif->UserData));
}

// giflib's output: the bytes go to the GIF's buffer. A short count tells giflib the write failed.
int GifWriteToBuffer(GifFileType* gif, const GifByteType* bytes, int length)
{
    IBuffer* buffer = Buffer_Data(GifBufferOf(gif));
    if (buffer == nullptr || length < 0) return 0;
    // A negative result from WriteArray becomes 0, which giflib sees as a short write and reports
    // as an error.
    return buffer->WriteArray(eBuffer_U8, bytes, length) >= 0 ? length : 0;
}

// Fills a palette with 3 bits of red, 3 of green and 2 of blue, each level placed at the middle of
// its band. Red level 0 gives 1 * 255 / 16 = 15 and level 7 gives 15 * 255 / 16 = 239; the four
// blue levels are 31, 95, 159 and 223.
void GifFixedPalette(GifColorType* colours)
{
    for (int32_t i = 0; i < 256; ++i)
    {
        colours[i].Red = static_cast<GifByteType>((((i >> 5) & 7) * 2 + 1) * 255 / 16);
        colours[i].Green = static_cast<GifByteType>((((i >> 2) & 7) * 2 + 1) * 255 / 16);
        colours[i].Blue = static_cast<GifByteType>(((i & 3) * 2 + 1) * 255 / 8);
    }
}

// The open GIF of argument 0, or null for a bad handle.
GifFileType* GifArg(const RValue* args, int32_t* handle)
{
    *handle = KQGetInt32(args, 0);
    // The index is checked against the table before use; a freed entry within the table also
    // yields null. The handle is filled in either way, so callers must test the returned pointer.
    if (*handle < 0 || *handle >= static_cast<int32_t>(g_Gifs.size())) return nullptr;
    return g_Gifs[static_cast<size_t>(*handle)];
}

// Frees the frames the GIF holds and detaches them from it.
void GifFreeFrames(GifFileType* gif)
{
    for (int32_t f = 0; gif->SavedImages != nullptr && f < gif->ImageCount; ++f)
    {
        SavedImage& frame = gif->SavedImages[f];
        GifFreeMapObject(frame.ImageDesc.ColorMap);
        std::free(frame.RasterBits);
        GifFreeExtensions(&frame.ExtensionBlockCount, &frame.ExtensionBlocks);
    }
    std::free(gif->SavedImages);
    // Clearing the pointer and the count keeps a later close from freeing the same frames again.
    gif->SavedImages = nullptr;
    gif->ImageCount = 0;
}

// Writes the whole GIF (screen, then each frame's blocks and image), as giflib's EGifSpew does, into
// its buffer and frees the encoder and the frames. Written here so that the frames are freed
// whatever the giflib release does with them at close. False when giflib reports an error.
bool GifWriteAll(GifFileType* gif)
{
    // The version is part of the header that EGifPutScreenDesc writes, so it has to be chosen
    // first; extension blocks such as the frame delay need GIF89.
    EGifSetGifVersion(gif, true);
    // The encoder keeps a copy of the screen's map; ours is freed here.
    ColorMapObject* screenMap = gif->SColorMap;
    gif->SColorMap = nullptr;
    bool ok = EGifPutScreenDesc(gif, gif->SWidth, gif->SHeight, gif->SColorResolution, gif->SBackGroundColor,
                                screenMap) == GIF_OK;
    GifFreeMapObject(screenMap);
    for (int32_t f = 0; ok && f < gif->ImageCount; ++f)
    {
        const SavedImage& frame = gif->SavedImages[f];
        for (int32_t e = 0; ok && e < frame.ExtensionBlockCount; ++e)
        {
            const ExtensionBlock& block = frame.ExtensionBlocks[e];
            // A continuation is a further sub-block of the extension already open, so it gets no
            // leader of its own.
            if (block.Function != CONTINUE_EXT_FUNC_CODE) ok = EGifPutExtensionLeader(gif, block.Function) == GIF_OK;
            ok = ok && EGifPutExtensionBlock(gif, block.ByteCount, block.Bytes) == GIF_OK;
            // The trailer closes an extension only when no continuation follows. For the blocks of
            // GifAddFrameBlocks, the application block is left open, its loop sub-block closes it,
            // and the graphics control block opens and closes its own.
            const bool last = e + 1 == frame.ExtensionBlockCount ||
                              frame.ExtensionBlocks[e + 1].Function != CONTINUE_EXT_FUNC_CODE;
            if (ok && last) ok = EGifPutExtensionTrailer(gif) == GIF_OK;
        }
        const GifImageDesc& desc = frame.ImageDesc;
        ok = ok && EGifPutImageDesc(gif, desc.Left, desc.Top, desc.Width, desc.Height, desc.Interlace,
                                    desc.ColorMap) == GIF_OK;
        for (int32_t row = 0; ok && row < desc.Height; ++row)
            ok = EGifPutLine(gif, frame.RasterBits + static_cast<int64_t>(row) * desc.Width, desc.Width) == GIF_OK;
    }
    GifFreeFrames(gif);
    int error = 0;
    // The close stands first in the condition so that it runs even after an earlier error; with ok
    // in front, a failed GIF would stay open.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// Writes the GIF of the handle and frees its table entry.
bool GifSpew(int32_t handle)
{
    GifFileType* gif = g_Gifs[static_cast<size_t>(handle)];
    // The entry is cleared before writing, so the handle is free for reuse whether or not the
    // write succeeds.
    g_Gifs[static_cast<size_t>(handle)] = nullptr;
    return GifWriteAll(gif);
}

// The three blocks of every frame: the looping application block, its loop-forever sub-block and
// the graphics control block with the delay and no transparent colour.
bool GifAddFrameBlocks(SavedImage* frame, int32_t delay)
{
    static const unsigned char kLoopApp[11] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const unsigned char kLoopForever[3] = {1, 0, 0};
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    // GIF counts the delay in hundredths of a second, so 10 shows the frame for 0.1 s.
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType controlBytes[4];
    const size_t controlLength = EGifGCBToExtension(&control, controlBytes);
    return GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, APPLICATION_EXT_FUNC_CODE, 11,
                                const_cast<unsigned char*>(kLoopApp)) == GIF_OK &&
           GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE, 3,
                                const_cast<unsigned char*>(kLoopForever)) == GIF_OK &&
           GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, GRAPHICS_EXT_FUNC_CODE,
                                static_cast<unsigned int>(controlLength), controlBytes) == GIF_OK;
}

// Frees the surface's pixels on every way out of F_GifAddSurface, including its early returns.
struct GifPixelsFree
{
    uint8_t* p;
    ~GifPixelsFree() { MEM_FREE(p); }
};
} // namespace

void F_GifOpen(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1.0);
    if (argc < 2)
    {
        KQError("gif_open: must specify dimensions for gif");
        return;
    }
    const int32_t width = KQGetInt32(args, 0);
    const int32_t height = KQGetInt32(args, 1);
    if (width < 1 || width > kGifMaxSide || height < 1 || height > kGifMaxSide)
    {
        KQError("gif_open: width and height must be 1 to %d", kGifMaxSide);
        return;
    }
    size_t handle = 0;
    // The lowest free slot is taken, so handles of finished GIFs are used again.
    while (handle < g_Gifs.size() && g_Gifs[handle] != nullptr)
        ++handle;
    // A full table doubles, from 0 to 1, 2, 4 and so on; handle then points at the first new null
    // entry.
    if (handle == g_Gifs.size()) g_Gifs.resize(g_Gifs.empty() ? 1 : g_Gifs.size() * 2, nullptr);

    const int32_t buffer = Buffer_Create(kGifBufferSize, buffer_grow, 1);
    if (buffer < 0) return;
    int error = 0;
    GifFileType* gif = EGifOpen(reinterpret_cast<void*>(static_cast<intptr_t>(buffer)), GifWriteToBuffer, &error);
    if (gif == nullptr)
    {
        // Without an encoder nothing else would refer to the buffer, so it is freed here; the
        // table slot is still null and stays free.
        Buffer_Free(buffer);
        return;
    }
    gif->SWidth = width;
    gif->SHeight = height;
    gif->SColorResolution = 8;
    gif->SBackGroundColor = 0;
    gif->ExtensionBlockCount = 0;
    gif->ExtensionBlocks = nullptr;
    GifColorType palette[256];
    GifFixedPalette(palette);
    gif->SColorMap = GifMakeMapObject(256, palette);
    if (argc >= 3)
    {
        const uint32_t colour = KQGetUint32(args, 2);
        // Red is the low byte of the colour: 0x0000FF is split into 255, 0, 0. The index refers to
        // the fixed palette, which is why the screen gets that palette.
        gif->SBackGroundColor = Gif_FixedIndex(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
    }
    // The GIF enters the table only once it is fully set up.
    g_Gifs[handle] = gif;
    result->SetReal(static_cast<double>(handle));
}

void F_GifAddSurface(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1.0);
    int32_t handle = -1;
    GifFileType* gif = GifArg(args, &handle);
    const int32_t surface = KQGetRefValidated(args, 1, kGifSurfaceRefType, nullptr, true, true);
    const int32_t delay = KQGetInt32(args, 2);
    const int32_t x = argc >= 5 ? KQGetInt32(args, 3) : 0;
    const int32_t y = argc >= 5 ? KQGetInt32(args, 4) : 0;
    // Only an explicit 0 in the sixth argument selects the fixed palette; if it is left out, the
    // frame gets a palette learnt from its own pixels.
    const bool fixed = argc >= 6 && KQGetInt32(args, 5) == 0;
    if (gif == nullptr || !GR_Surface_Exists(surface)) return;
    const int32_t format = GR_Surface_GetFormat(surface);
    if (format != kGifSurfaceFormatRGBA8)
    {
        g_ConsoleOutput.Output("gif_add_surface - can't add surface with format %s, must be %s\n",
                               GR_Surface_FormatName(format), GR_Surface_FormatName(kGifSurfaceFormatRGBA8));
        return;
    }
    const int32_t width = gif->SWidth;
    const int32_t height = gif->SHeight;
    // Computed in 64 bits, since 65535 by 65535 is 4294836225 pixels, more than an int32_t holds.
    const int64_t count = static_cast<int64_t>(width) * height;
    // The minimum size concerns only the quantiser, so a tiny GIF can still be made with the fixed
    // palette.
    if (!fixed && count < GIFQUANT_MIN_PIXELS)
    {
        KQError("Gif too small");
        return;
    }
    const int32_t surfaceWidth = GR_Surface_GetWidth(surface);
    const int32_t surfaceHeight = GR_Surface_GetHeight(surface);
    GifPixelsFree pixels{GR_Surface_ReadPixels(GR_Texture_GetGLTexture(GR_Surface_GetTexture(surface)), 0, 0,
                                               surfaceWidth, surfaceHeight)};
    // No pixels, no frame: the failure is reported as one.
    if (pixels.p == nullptr) return;

    // Must come from malloc, because GifFreeFrames releases the raster with std::free once the
    // frame owns it.
    auto* raster = static_cast<GifByteType*>(std::malloc(static_cast<size_t>(count)));
    if (raster == nullptr) return;
    // Fixed-palette pixels that the surface does not cover keep this background index.
    std::memset(raster, gif->SBackGroundColor, static_cast<size_t>(count));
    GifColorType palette[256];
    // Maps a GIF pixel to the surface pixel shifted by the offset, or null outside the surface.
    // With x = 10, GIF column 0 shows surface column 10; with x = -10, the first ten GIF columns
    // are uncovered.
    auto surfacePixel = [&](int32_t j, int32_t i) -> const uint8_t* {
        const int64_t sx = static_cast<int64_t>(j) + x;
        const int64_t sy = static_cast<int64_t>(i) + y;
        if (sx < 0 || sy < 0 || sx >= surfaceWidth || sy >= surfaceHeight) return nullptr;
        return pixels.p + (sy * surfaceWidth + sx) * 4;
    };
    if (fixed)
    {
        GifFixedPalette(palette);
        for (int32_t i = 0; i < height; ++i)
            for (int32_t j = 0; j < width; ++j)
                if (const uint8_t* p = surfacePixel(j, i))
                    raster[static_cast<int64_t>(i) * width + j] =
                        static_cast<GifByteType>(Gif_FixedIndex(p[0], p[1], p[2]));
    }
    else
    {
        // The quantiser is given one unbroken run of pixels, so the surface is first copied into a
        // block with the GIF's own row width, four bytes per pixel. Uncovered pixels stay zero.
        std::vector<uint8_t> frame(static_cast<size_t>(count) * 4, 0);
        for (int32_t i = 0; i < height; ++i)
            for (int32_t j = 0; j < width; ++j)
                if (const uint8_t* p = surfacePixel(j, i))
                    std::memcpy(&frame[static_cast<size_t>(static_cast<int64_t>(i) * width + j) * 4], p, 4);
        auto quantiser = std::make_unique<CGifQuantiser>();
        quantiser->Learn(frame.data(), static_cast<int32_t>(count), kGifSampleFactor);
        // The palette can be read only after Learn, and MapAll then fills the raster with indices
        // into these same 256 colours.
        for (int32_t i = 0; i < 256; ++i)
            quantiser->Colour(i, &palette[i].Red, &palette[i].Green, &palette[i].Blue);
        quantiser->MapAll(frame.data(), count, raster);
    }

    // giflib owns what the saved image holds from here on (freed when the GIF is written).
    SavedImage* saved = GifMakeSavedImage(gif, nullptr);
    if (saved == nullptr)
    {
        // The frame was not created, so the raster still belongs to this function.
        std::free(raster);
        return;
    }
    saved->ImageDesc.Left = 0;
    saved->ImageDesc.Top = 0;
    saved->ImageDesc.Width = width;
    saved->ImageDesc.Height = height;
    saved->ImageDesc.Interlace = false;
    saved->ImageDesc.ColorMap = GifMakeMapObject(256, palette);
    saved->RasterBits = raster;
    if (saved->ImageDesc.ColorMap == nullptr || !GifAddFrameBlocks(saved, delay)) return;
    result->SetReal(0.0);
}

void F_GifSave(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(-1.0);
    int32_t handle = -1;
    GifFileType* gif = GifArg(args, &handle);
    if (gif == nullptr) return;
    const char* name = KQGetString(args, 1);
    // The buffer index is read before GifSpew, because closing the encoder frees the structure
    // that holds it.
    const int32_t buffer = GifBufferOf(gif);
    const bool written = GifSpew(handle);
    IBuffer* data = Buffer_Data(buffer);
    const bool saved = written && data != nullptr && name != nullptr && data->Save(name, 0, -1);
    // The buffer was only a staging area for the file and is deleted whether or not the save
    // worked; the handle is gone as well.
    Buffer_Delete(buffer);
    if (saved) result->SetReal(0.0);
}

// On success the encoded buffer passes to the script, which must delete it; here it is deleted
// only when writing failed.
void F_GifSaveBuffer(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(-1.0);
    int32_t handle = -1;
    GifFileType* gif = GifArg(args, &handle);
    if (gif == nullptr) return;
    const int32_t buffer = GifBufferOf(gif);
    if (!GifSpew(handle))
    {
        Buffer_Delete(buffer);
        return;
    }
    result->SetReal(static_cast<double>(buffer));
}

void Gif_FreeAll()
{
    for (GifFileType*& gif : g_Gifs)
    {
        if (gif == nullptr) continue;
        const int32_t buffer = GifBufferOf(gif);
        GifFreeFrames(gif);
        int error = 0;
        // Closing still writes the GIF's end marker through GifWriteToBuffer, so the buffer may be
        // freed only afterwards.
        EGifCloseFile(gif, &error);
        Buffer_Free(buffer);
        gif = nullptr;
    }
    g_Gifs.clear();
}
