/*
 * Turns pixel arrays and ready-made block data into complete image files held in byte vectors.
 * PNG, GIF, JPEG and ASTC go through their libraries, whose output is gathered by a callback or
 * copied from a library buffer; the QOI stream and the DDS, PVR and raw headers are laid out by
 * hand. Two functions work on the output of others: PackQOI compresses what EncodeQOI returns, and
 * ASTCBlocks strips the header that EncodeASTC writes. Nothing is shared between calls. Dimensions
 * are not checked against the length of the pixel data, so the caller must pass matching values.
 */
#include "DataFile/ImageEncoders.h"

#include <astcenc.h>
#include <bzlib.h>
#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace datafile
{
namespace
{
// Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Keeps the low 16 bits, so the QOI header can hold widths and heights up to 65535.
void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// libpng hands over the file in pieces, in file order; the io pointer is the vector given to
// png_set_write_fn.
void PngWriteToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Has to exist although it is empty: with a null flush callback libpng falls back to its stdio
// one, which would take the vector for a FILE.
void PngFlushNothing(png_structp) {}

// An error callback must not return to libpng, so this jumps back to the setjmp in PngEncodeInto,
// which then sees 1.
void PngEncoderError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Returns false on a libpng error, with the libpng structures released; `out` may by then hold
// part of a file. The height must be above zero, since the row size is found by dividing by it.
bool PngEncodeInto(const PngImage& image, std::vector<uint8_t>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngEncoderError, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        // Serves both failures, because libpng accepts a pointer to a null struct here.
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built ahead of setjmp, so that a jump back finds it alive and the return destroys it
    // normally.
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, PngWriteToVector, PngFlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 image.bitDepth, image.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const auto& c : image.palette)
        palette.push_back(png_color{c[0], c[1], c[2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // The last argument is null because it is the single transparent colour of grey and RGB
    // images; here there are only alpha values for palette entries.
    if (!image.transparency.empty())
        png_set_tRNS(png, info, image.transparency.data(), static_cast<int>(image.transparency.size()), nullptr);
    // Writes the chunks that come before the pixels, so the header, palette and transparency must
    // all be set by now.
    png_write_info(png, info);
    // The row size comes from the data and not from the width, which makes it right at low bit
    // depths too: a 10-pixel row at 1 bit takes 2 bytes, so 4 rows are 8 bytes and 8 / 4 gives 2.
    const size_t rowBytes = image.rows.size() / static_cast<size_t>(image.height);
    for (int32_t y = 0; y < image.height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.rows.data() + rowBytes * static_cast<size_t>(y));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Slot of a pixel in the 64-entry table of recent colours. A reader has to use the same formula,
// as the stream stores just the slot number.
uint32_t QoiHash(const uint8_t* p)
{
    return (p[0] ^ p[1] ^ p[2] ^ p[3]) & 63u;
}

// Writes the pending run and resets it. Lengths 1 to 32 take one byte (32 gives 0x5F); longer ones
// store length - 33 in 13 bits over two bytes, so 33 gives 60 00 and 8224 gives 7F FF.
void QoiFlushRun(std::vector<uint8_t>& out, uint32_t* run)
{
    if (*run == 0) return;
    if (*run <= 32)
        out.push_back(static_cast<uint8_t>(0x40 | (*run - 1)));
    else
    {
        const uint32_t n = *run - 33;
        out.push_back(static_cast<uint8_t>(0x60 | (n >> 8)));
        out.push_back(static_cast<uint8_t>(n & 255));
    }
    *run = 0;
}

bool Fits(int v, int low, int high)
{
    return v >= low && v <= high;
}

// Difference of two bytes modulo 256, read as signed, so a step across the end of the range stays
// small: 1 after 255 gives 2, not -254.
int Wrapped(int a, int b)
{
    return static_cast<int8_t>(static_cast<uint8_t>(a - b));
}

struct GifOutput
{
    std::vector<uint8_t> bytes;
};

int GifWriteToVector(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<GifOutput*>(gif->UserData);
    out->bytes.insert(out->bytes.end(), data, data + length);
    return length;
}
} // namespace

std::vector<uint8_t> EncodePNG(const PngImage& image)
{
    std::vector<uint8_t> out;
    if (!PngEncodeInto(image, &out)) throw std::runtime_error("EncodePNG: libpng failed");
    return out;
}

std::vector<uint8_t> EncodePNG(const std::vector<uint8_t>& rgba, int32_t width, int32_t height)
{
    PngImage image;
    image.width = width;
    image.height = height;
    image.rows = rgba;
    return EncodePNG(image);
}

// Walks the pixels once and picks for each the first form that fits: run, table slot, then
// differences of one, two or three bytes, and last the changed channels in full. The tag sits in
// the top bits of the first byte. The table and the previous pixel must change exactly as a
// reader's do, or slots and differences would decode to other colours.
std::vector<uint8_t> EncodeQOI(const std::vector<uint8_t>& rgba, int32_t width, int32_t height)
{
    std::vector<uint8_t> out = {'f', 'i', 'o', 'q'};
    PutU16(out, static_cast<uint32_t>(width));
    PutU16(out, static_cast<uint32_t>(height));
    // Holds the place of the data size, which is known only after the last pixel.
    PutU32(out, 0);
    uint8_t table[64][4] = {};
    // The first pixel is compared with opaque black, so an image that starts with it starts with a
    // run.
    uint8_t prev[4] = {0, 0, 0, 255};
    uint32_t run = 0;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* p = rgba.data() + i * 4;
        if (std::memcmp(p, prev, 4) == 0)
        {
            // 8224 is the longest run the two-byte form holds (8191 + 33); a longer one goes on as
            // a new run.
            if (++run == 8224) QoiFlushRun(out, &run);
            continue;
        }
        // The pending run covers earlier pixels, so it has to be written before this pixel's
        // bytes.
        QoiFlushRun(out, &run);
        const uint32_t index = QoiHash(p);
        // The table starts as zeros, so a fully transparent black pixel matches slot 0 before
        // anything was stored there.
        if (std::memcmp(table[index], p, 4) == 0)
            out.push_back(static_cast<uint8_t>(index));
        else
        {
            const int dr = Wrapped(p[0], prev[0]), dg = Wrapped(p[1], prev[1]), db = Wrapped(p[2], prev[2]),
                      da = Wrapped(p[3], prev[3]);
            // Two bits a channel in two's complement: differences -1, 0, 1 give 0x80 | 3 << 4 | 0
            // | 1 = 0xB1.
            if (da == 0 && Fits(dr, -2, 1) && Fits(dg, -2, 1) && Fits(db, -2, 1))
                out.push_back(static_cast<uint8_t>(0x80 | (dr & 3) << 4 | (dg & 3) << 2 | (db & 3)));
            else if (da == 0 && Fits(dr, -16, 15) && Fits(dg, -8, 7) && Fits(db, -8, 7))
            {
                // Five bits of red, then four each of green and blue: differences 5, -3, 2 give C5
                // D2.
                out.push_back(static_cast<uint8_t>(0xC0 | (dr & 31)));
                out.push_back(static_cast<uint8_t>((dg & 15) << 4 | (db & 15)));
            }
            else if (Fits(dr, -16, 15) && Fits(dg, -16, 15) && Fits(db, -16, 15) && Fits(da, -16, 15))
            {
                // Five bits for each of the four channels, packed across byte borders: red is
                // split 4 + 1 and blue 2 + 3. Differences -1, 0, 0, 1 give EF 80 01.
                out.push_back(static_cast<uint8_t>(0xE0 | (dr & 31) >> 1));
                out.push_back(static_cast<uint8_t>((dr & 1) << 7 | (dg & 31) << 2 | (db & 31) >> 3));
                out.push_back(static_cast<uint8_t>((db & 7) << 5 | (da & 31)));
            }
            else
            {
                // The low four bits tell which channels follow, red as 8 down to alpha as 1. Alpha
                // going from 255 to 128 with the colour unchanged gives F1 80.
                uint8_t flags = 0xF0;
                for (int c = 0; c < 4; ++c)
                    if (p[c] != prev[c]) flags |= static_cast<uint8_t>(8 >> c);
                out.push_back(flags);
                for (int c = 0; c < 4; ++c)
                    if (p[c] != prev[c]) out.push_back(p[c]);
            }
            std::memcpy(table[index], p, 4);
        }
        std::memcpy(prev, p, 4);
    }
    QoiFlushRun(out, &run);
    // The size leaves out the 12 header bytes: tag 4, width 2, height 2 and this field 4.
    const uint32_t dataBytes = static_cast<uint32_t>(out.size() - 12);
    std::memcpy(&out[8], &dataBytes, 4);
    return out;
}

std::vector<uint8_t> PackQOI(const std::vector<uint8_t>& fioq)
{
    // bzip2 asks for room of the input plus 1% plus 600 bytes, which is enough even for data that
    // does not shrink.
    std::vector<char> packed(fioq.size() + fioq.size() / 100 + 600);
    unsigned int packedBytes = static_cast<unsigned int>(packed.size());
    if (BZ2_bzBuffToBuffCompress(packed.data(), &packedBytes,
                                 const_cast<char*>(reinterpret_cast<const char*>(fioq.data())),
                                 static_cast<unsigned int>(fioq.size()), 9, 0, 0) != BZ_OK)
        throw std::runtime_error("PackQOI: bzip2 failed");
    std::vector<uint8_t> out = {'2', 'z', 'o', 'q'};
    // Copies width and height as they stand in the input's header, so the input must be at least 8
    // bytes long. The unpacked size follows, then the bzip2 stream of the whole input, header
    // included.
    out.insert(out.end(), fioq.begin() + 4, fioq.begin() + 8);
    PutU32(out, static_cast<uint32_t>(fioq.size()));
    out.insert(out.end(), packed.begin(), packed.begin() + packedBytes);
    return out;
}

std::vector<uint8_t> EncodeGIF(const GifImage& image)
{
    GifOutput output;
    // giflib takes a return value other than the requested length as a write error.
    int error = 0;
    GifFileType* gif = EGifOpen(&output, GifWriteToVector, &error);
    if (gif == nullptr) throw std::runtime_error("EncodeGIF: EGifOpen failed");
    std::vector<GifColorType> colours;
    for (const auto& c : image.palette)
        colours.push_back(GifColorType{c[0], c[1], c[2]});
    // Gives null unless the number of colours is a power of two, and the encode then fails.
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    bool ok = map != nullptr &&
              EGifPutScreenDesc(gif, image.screenWidth, image.screenHeight, 8, 0, map) == GIF_OK;
    if (ok && image.transparentIndex >= 0)
    {
        // Graphics control block: the 1 marks the transparent index as valid, the two zeros are
        // the frame delay, and the index comes last.
        const uint8_t control[4] = {1, 0, 0, static_cast<uint8_t>(image.transparentIndex)};
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    }
    // With no colour map of its own, the frame uses the global one.
    ok = ok && EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, false, nullptr) == GIF_OK;
    for (int32_t y = 0; ok && y < image.height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(image.indices.data() + static_cast<size_t>(y) * image.width),
                         image.width) == GIF_OK;
    // The close comes before `&& ok` so that it runs after a failure too; it writes the trailer
    // and releases the encoder.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (!ok) throw std::runtime_error("EncodeGIF: giflib failed");
    return output.bytes;
}

std::vector<uint8_t> EncodeJPEG(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, int components,
                                int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and leaves it to the caller to free,
    // which happens after the copy below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    // Must be set before jpeg_set_defaults, which chooses the file's colour space from it.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * static_cast<size_t>(components));
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (info.next_scanline < info.image_height)
    {
        // Source pixels are 4 bytes wide whatever `components` is. With 3 components a row of two
        // pixels takes bytes 0, 1, 2, 4, 5, 6 and skips the fourth byte of each.
        const uint8_t* in = rgba.data() + static_cast<size_t>(info.next_scanline) * width * 4;
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                row[static_cast<size_t>(x * components + c)] = in[x * 4 + c];
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffer and size are final only once jpeg_finish_compress has run.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> EncodeASTC(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, int blockWidth,
                                int blockHeight, std::vector<uint8_t>* decoded)
{
    astcenc_config config;
    if (astcenc_config_init(ASTCENC_PRF_LDR, static_cast<unsigned>(blockWidth), static_cast<unsigned>(blockHeight),
                            1, ASTCENC_PRE_FAST, 0, &config) != ASTCENC_SUCCESS)
        throw std::runtime_error("EncodeASTC: bad block size");
    astcenc_context* context = nullptr;
    if (astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        throw std::runtime_error("EncodeASTC: no context");
    // Partly filled blocks at the right and bottom edges count as whole ones: width 10 with 4-wide
    // blocks gives (10 + 3) / 4 = 3. A block takes 16 bytes whatever its footprint.
    const size_t blocks = static_cast<size_t>((width + blockWidth - 1) / blockWidth) *
                          static_cast<size_t>((height + blockHeight - 1) / blockHeight);
    std::vector<uint8_t> out(16 + blocks * 16);
    const uint32_t magic = 0x5CA1AB13u;
    std::memcpy(out.data(), &magic, 4);
    out[4] = static_cast<uint8_t>(blockWidth);
    out[5] = static_cast<uint8_t>(blockHeight);
    out[6] = 1;
    const uint32_t dims[3] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1};
    // The three dimensions take 3 bytes each, low byte first: a width of 300 is stored as 2C 01
    // 00.
    for (int d = 0; d < 3; ++d)
        for (int b = 0; b < 3; ++b)
            out[static_cast<size_t>(7 + d * 3 + b)] = static_cast<uint8_t>(dims[d] >> (8 * b));
    // astcenc's image struct takes non-const pointers, hence the copy.
    std::vector<uint8_t> source = rgba;
    void* slices[1] = {source.data()};
    astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const bool ok = astcenc_compress_image(context, &image, &swizzle, out.data() + 16, blocks * 16, 0) == ASTCENC_SUCCESS;
    if (ok && decoded != nullptr)
    {
        decoded->assign(rgba.size(), 0);
        void* outSlices[1] = {decoded->data()};
        astcenc_image result{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8,
                             outSlices};
        astcenc_decompress_image(context, out.data() + 16, blocks * 16, &result, &swizzle, 0);
    }
    // Freed ahead of the throw, so a failed compression does not leak the context.
    astcenc_context_free(context);
    if (!ok) throw std::runtime_error("EncodeASTC: compression failed");
    return out;
}

// The input must hold at least the 16 header bytes.
std::vector<uint8_t> ASTCBlocks(const std::vector<uint8_t>& astcFile)
{
    return std::vector<uint8_t>(astcFile.begin() + 16, astcFile.end());
}

std::vector<uint8_t> MakeDDS(int32_t width, int32_t height, int32_t mipCount, uint32_t fourCC,
                             uint32_t pixelFormatFlags, int32_t blockWidth, int32_t blockHeight,
                             const std::vector<uint8_t>& data, int32_t dxgiFormat)
{
    // The extended header adds 20 bytes to the 128. Fields not set below stay zero.
    std::vector<uint8_t> out(dxgiFormat >= 0 ? 148 : 128, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    std::memcpy(out.data(), "DDS ", 4);
    // Structure sizes as the DDS layout wants them: 124 leaves out the 4-byte tag, and the 32 at
    // offset 76 is the pixel format's own size.
    put(4, 124);
    put(12, static_cast<uint32_t>(height));
    put(16, static_cast<uint32_t>(width));
    put(28, static_cast<uint32_t>(mipCount));
    // The block size goes into words that the DDS header keeps reserved.
    put(32, static_cast<uint32_t>(blockWidth));
    put(36, static_cast<uint32_t>(blockHeight));
    put(76, 32);
    put(80, pixelFormatFlags);
    // With a `dxgiFormat` the caller's `fourCC` is ignored, and the format goes into the extended
    // header.
    put(84, dxgiFormat >= 0 ? 0x30315844u : fourCC);
    if (dxgiFormat >= 0) put(128, static_cast<uint32_t>(dxgiFormat));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The header is 16 bytes: the tag, then three words with the low byte first.
std::vector<uint8_t> MakeRawImage(int32_t width, int32_t height, uint32_t kind, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> out = {'R', 'A', 'W', ' '};
    PutU32(out, static_cast<uint32_t>(width));
    PutU32(out, static_cast<uint32_t>(height));
    PutU32(out, kind);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::vector<uint8_t> MakePVR(int32_t width, int32_t height, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out(52, 0);
    // Height comes before width in this header.
    const uint32_t h = static_cast<uint32_t>(height), w = static_cast<uint32_t>(width);
    out[0] = 52;
    std::memcpy(&out[4], &h, 4);
    std::memcpy(&out[8], &w, 4);
    std::memcpy(&out[44], "PVR!", 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> SolidRGBA(int32_t width, int32_t height, uint32_t colour)
{
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < out.size(); i += 4)
        std::memcpy(&out[i], &colour, 4);
    return out;
}

// Channel values wrap at 256 while alpha stays between 240 and 255. Pixel x = 2, y = 1 gets 15,
// 11, 33, 252.
std::vector<uint8_t> GradientRGBA(int32_t width, int32_t height)
{
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &out[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 7 + y);
            p[1] = static_cast<uint8_t>(y * 5 + x * 3);
            p[2] = static_cast<uint8_t>((x ^ y) * 11);
            p[3] = static_cast<uint8_t>(255 - ((x + y) & 15));
        }
    return out;
}
} // namespace datafile
