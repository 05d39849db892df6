// JPEG decoding over libjpeg with a memory source that ends truncated data with an end-of-image
// marker, and an error manager that leaves the library by a long jump.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "Graphics_API/Image_Decode.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/ErrorRaiser.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"

namespace
{
struct JpegErrorManager
{
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info)
{
    JpegErrorManager* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    longjmp(errors->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

const JOCTET kJpegEndOfImage[2] = {0xFF, JPEG_EOI};

// The memory source; `ranOut` is set once the decoder asked for more than the data holds.
struct JpegMemorySourceManager
{
    jpeg_source_mgr base;
    bool ranOut;
};

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

// Past the end of the data the decoder gets an end-of-image marker, so a truncated image ends.
boolean JpegFillInput(j_decompress_ptr info)
{
    reinterpret_cast<JpegMemorySourceManager*>(info->src)->ranOut = true;
    info->src->next_input_byte = kJpegEndOfImage;
    info->src->bytes_in_buffer = sizeof kJpegEndOfImage;
    return TRUE;
}

void JpegSkipInput(j_decompress_ptr info, long count)
{
    if (count <= 0) return;
    if (static_cast<size_t>(count) >= info->src->bytes_in_buffer)
        JpegFillInput(info);
    else
    {
        info->src->next_input_byte += count;
        info->src->bytes_in_buffer -= static_cast<size_t>(count);
    }
}

void JpegMemorySource(j_decompress_ptr info, JpegMemorySourceManager* manager, const uint8_t* bytes, uint32_t count)
{
    manager->ranOut = false;
    jpeg_source_mgr* source = &manager->base;
    source->init_source = JpegInitSource;
    source->fill_input_buffer = JpegFillInput;
    source->skip_input_data = JpegSkipInput;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = JpegTermSource;
    source->next_input_byte = bytes;
    source->bytes_in_buffer = count;
    info->src = source;
}

// Reads the header (past tables-only streams). False when it cannot be read.
bool JpegReadHeader(j_decompress_ptr info)
{
    int rc;
    do
        rc = jpeg_read_header(info, TRUE);
    while (rc == JPEG_HEADER_TABLES_ONLY);
    return rc == JPEG_HEADER_OK;
}

// The decode proper: nothing with a destructor lives across the long jump. `sizeOnly` stops after
// the output size is known.
uint8_t* JpegDecode(jpeg_decompress_struct* info, JpegErrorManager* errors, const uint8_t* bytes, uint32_t count,
                    int32_t* width, int32_t* height, bool sizeOnly, bool* failed, bool* truncated)
{
    uint8_t* volatile pixels = nullptr;
    uint8_t* volatile row = nullptr;
    JpegMemorySourceManager source;
    source.ranOut = false;
    if (setjmp(errors->jump))
    {
        MemoryManager::Free(pixels);
        MemoryManager::Free(row);
        *failed = true;
        *truncated = source.ranOut;
        return nullptr;
    }
    jpeg_create_decompress(info);
    JpegMemorySource(info, &source, bytes, count);
    if (!JpegReadHeader(info)) return nullptr;
    const int32_t largest = Image_GetMaxDimension();
    if (info->image_width == 0 || info->image_height == 0 || info->image_width > static_cast<JDIMENSION>(largest) ||
        info->image_height > static_cast<JDIMENSION>(largest))
        return nullptr;
    if (sizeOnly)
    {
        jpeg_calc_output_dimensions(info);
        *width = static_cast<int32_t>(info->output_width);
        *height = static_cast<int32_t>(info->output_height);
        return nullptr;
    }
    jpeg_start_decompress(info);
    const uint32_t w = info->output_width, h = info->output_height;
    const int components = info->output_components;
    if (components != 1 && components != 3 && components != 4) return nullptr;
    row = static_cast<uint8_t*>(MemoryManager::Allocate(static_cast<size_t>(w) * components, __FILE__, __LINE__, false));
    pixels = static_cast<uint8_t*>(MemoryManager::Allocate(static_cast<size_t>(w) * h * 4, __FILE__, __LINE__, false));
    while (info->output_scanline < h)
    {
        const uint32_t y = info->output_scanline;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(info, rows, 1) != 1) break;
        uint8_t* out = pixels + static_cast<size_t>(y) * w * 4;
        for (uint32_t x = 0; x < w; ++x, out += 4)
        {
            const uint8_t* in = row + static_cast<size_t>(x) * components;
            if (components == 1)
                out[0] = out[1] = out[2] = in[0], out[3] = 255;
            else if (components == 3)
                out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
            else
                std::memcpy(out, in, 4);
        }
    }
    jpeg_finish_decompress(info);
    MemoryManager::Free(row);
    row = nullptr;
    // Truncated data has ended the image early: what it gave is not the image.
    if (source.ranOut)
    {
        MemoryManager::Free(pixels);
        return nullptr;
    }
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    uint8_t* result = pixels;
    return result;
}

uint8_t* JpegRun(const uint8_t* bytes, uint32_t count, int32_t* width, int32_t* height, bool sizeOnly)
{
    *width = *height = -1;
    if (bytes == nullptr || count == 0) return nullptr;
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrorExit;
    errors.base.emit_message = JpegQuiet;
    errors.message[0] = 0;
    bool failed = false, truncated = false;
    uint8_t* pixels = JpegDecode(&info, &errors, bytes, count, width, height, sizeOnly, &failed, &truncated);
    jpeg_destroy_decompress(&info);
    if (failed)
    {
        *width = *height = -1;
        g_ConsoleOutput.Output("%s\n", errors.message);
        // A script error only where scripts run (a worker's decode just fails), and not for data that
        // merely ended early.
        if (!sizeOnly && !truncated && Quillfire_IsMainThread()) ErrorRaiser_Raise("%s", errors.message);
    }
    else if (pixels == nullptr && !sizeOnly)
        *width = *height = -1;
    return pixels;
}
} // namespace

uint8_t* ReadJPEG(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height)
{
    return JpegRun(bytes, byteCount, width, height, false);
}

bool GetJPEGSize(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height)
{
    JpegRun(bytes, byteCount, width, height, true);
    return *width > 0;
}

void FreeJPEG(uint8_t* pixels)
{
    MemoryManager::Free(pixels);
}
