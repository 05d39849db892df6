/*
 * Encodes a block of RGBA pixels as a PNG by driving libpng over the engine's own file calls.
 * write_png_file owns the file, the libpng structures and the row table, and WritePngStages runs
 * the encoding under a setjmp. A failure inside libpng or in the write callback jumps back there,
 * is logged with the stage reached, and returns false, after which the caller still releases
 * everything.
 */
#include "Graphics/Graphics_WritePng.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "IO/LoadSaveFOpen.h"
#include "IO/LoadSave_Files.h"
#include "Platform/ConsoleOutput.h"

namespace
{
void WritePngToFile(png_structp png, png_bytep data, png_size_t length)
{
    LoadSaveFile* file = static_cast<LoadSaveFile*>(png_get_io_ptr(png));
    // With an element size of 1 the result counts bytes, so a short write shows as a smaller
    // number. png_error doesn't return; it ends in WritePngError.
    if (LoadSave_fwrite(data, 1, length, file) != length) png_error(png, "write failed");
}

// Given explicitly because libpng replaces a null flush callback with its default, which would
// treat the LoadSaveFile as a C FILE.
void WritePngFlush(png_structp) {}

void WritePngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// The libpng stages, each reporting its own failure; nothing with a destructor lives across the
// library's long jump.
bool WritePngStages(png_structp png, png_infop info, LoadSaveFile* file, const uint8_t* pixels, int32_t width,
                    int32_t height, png_bytep* rows)
{
    // The pointer itself is volatile: it changes after setjmp, and an ordinary local would have an
    // indeterminate value after the jump.
    const char* volatile stage = "[write_png_file] Error during init_io\n";
    if (setjmp(png_jmpbuf(png)))
    {
        g_ConsoleOutput.Output("%s", stage);
        return false;
    }
    png_set_write_fn(png, file, WritePngToFile, WritePngFlush);
    stage = "[write_png_file] Error during writing header\n";
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    stage = "[write_png_file] Error during writing bytes";
    // The rows point into the caller's pixels, top row first, without a copy. At width 3, row 2
    // starts at byte 2 * 3 * 4 = 24.
    for (int32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels + static_cast<size_t>(y) * width * 4);
    png_write_image(png, rows);
    stage = "[write_png_file] Error during end of write";
    png_write_end(png, nullptr);
    return true;
}
} // namespace

bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height)
{
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    char path[2048];
    if (!LoadSave_SaveFileName(path, sizeof path, name)) return false;
    File_CreateParentDirectories(path);
    LoadSaveFile* file = LoadSave_fopen(path, "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, WritePngError, nullptr);
    if (png == nullptr)
    {
        g_ConsoleOutput.Output("[write_png_file] png_create_write_struct failed\n");
        LoadSave_fclose(file);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        g_ConsoleOutput.Output("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        LoadSave_fclose(file);
        return false;
    }
    // Allocated in this frame, outside the one the jump returns to, so its destructor still runs
    // after a failed stage.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const bool ok = WritePngStages(png, info, file, pixels, width, height, rows.data());
    png_destroy_write_struct(&png, &info);
    // Closed before the results are combined, so a failed encoding can't skip the close, and a
    // failed close also makes the result false.
    const bool written = LoadSave_fclose(file);
    return ok && written;
}
