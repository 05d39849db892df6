// Image decoding and page drawing. Decoding: 1024 x 1024 PNG, QOI and JPEG images decoded as job-
// manager jobs on 1 and 4 workers, beside libpng (its simplified reader) and libjpeg-turbo called
// directly on one thread in the same run; images per second and the ratio jobs / library. Drawing:
// frames of 10,000 GR_Texture_DrawItem calls beside the same quads written straight into the
// vertex batch, microseconds per item and the ratio.
#include <png.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "App/ES2Renderer.h"
#include "DataFile/ImageEncoders.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/Image_Decode.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"
#include "host/GLTable.h"
#include "host/System.h"

namespace
{
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
// Width and height of the test image, so one decoded RGBA image takes 1024 x 1024 x 4 = 4,194,304
// bytes.
constexpr int32_t kSide = 1024;
constexpr int32_t kImagesPerRun = 8;

// A photo-like image: smooth gradients with a little noise (PNG and QOI would flatter a clean one).
Bytes BenchImage()
{
    Bytes pixels = datafile::GradientRGBA(kSide, kSide);
    // The fixed seed gives the same noise, and so the same encoded files, in every run.
    uint32_t seed = 12345;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // Each fourth byte is alpha and stays as it was, though the seed still advances for it.
        // The colour bytes gain 0 to 7, taken from the seed's top byte because the low bits of
        // such a generator repeat after short periods. A sum past 255 wraps: 253 + 5 is stored as
        // 2.
        if ((i & 3) != 3) pixels[i] = static_cast<uint8_t>(pixels[i] + ((seed >> 24) & 7));
    }
    return pixels;
}

// Images delivered in the current run. It is atomic because the waiting loop in JobImagesPerSecond
// only reads and yields, while deliveries can come from other threads.
std::atomic<int32_t> g_decoded{0};

// Owns the pixels it is given and releases them through MemoryManager. Null pixels abort the
// program, so a failed decode can't count as a fast one. The count goes up last, which keeps the
// release inside the timed span.
void BenchDelivered(uint8_t* pixels, int32_t, int32_t, void*)
{
    if (pixels == nullptr) std::abort();
    MemoryManager::Free(pixels);
    g_decoded.fetch_add(1);
}

using StartDecode = bool (*)(const uint8_t*, uint32_t, ImageDecodeCallback, void*, int32_t, bool);

// Starts 8 decodes of the same bytes at once, waits for all of them and returns the rate of the
// fastest of three runs. A run of 0.1 s gives 8 / 0.1 = 80 images per second.
double JobImagesPerSecond(StartDecode start, const Bytes& bytes)
{
    double best = 0;
    for (int run = 0; run < 3; ++run)
    {
        // Nothing from the run before can still arrive here, since that run waited for its full
        // count.
        g_decoded = 0;
        const auto begin = Clock::now();
        for (int32_t i = 0; i < kImagesPerRun; ++i)
            if (!start(bytes.data(), static_cast<uint32_t>(bytes.size()), BenchDelivered, nullptr, -1, false))
                std::abort();
        // Yielding leaves the core to the workers when there are fewer cores than threads.
        while (g_decoded.load() < kImagesPerRun)
            std::this_thread::yield();
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        best = std::max(best, kImagesPerRun / seconds);
    }
    return best;
}

// Decodes through libpng's simplified API into a buffer that the caller keeps between calls.
void LibpngDecode(const Bytes& bytes, Bytes* out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) std::abort();
    // The format has to be set between the two read calls: it selects the conversion to four bytes
    // per pixel, and PNG_IMAGE_SIZE on the next line depends on it.
    image.format = PNG_FORMAT_RGBA;
    out->resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. The finishing call also releases what the first
    // call allocated, so no png_image_free follows.
    if (!png_image_finish_read(&image, nullptr, out->data(), 0, nullptr)) std::abort();
}

// Decodes one JPEG to RGBA rows. Failures need no check here, because the standard error manager
// ends the process on a fatal error.
void LibjpegDecode(const Bytes& bytes, Bytes* out)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The error manager is attached before the decompressor is created, as creation itself may
    // report through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Reading the header sets a default output colour space, so this override must come after it
    // and before the start of decompression. The RGBA layout is a libjpeg-turbo extension.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out->resize(static_cast<size_t>(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height)
    {
        // jpeg_read_scanlines advances output_scanline, which both selects the next row and ends
        // the loop. Row 2 starts at byte 2 x 1024 x 4 = 8192.
        JSAMPROW row = out->data() + static_cast<size_t>(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

template <typename Decode> double DirectImagesPerSecond(Decode decode, const Bytes& bytes)
{
    // Shared by all the decodes, so only the first one has to grow it; later resizes to the same
    // size allocate nothing.
    Bytes out;
    double best = 0;
    for (int run = 0; run < 3; ++run)
    {
        const auto begin = Clock::now();
        for (int32_t i = 0; i < kImagesPerRun; ++i)
            decode(bytes, &out);
        best = std::max(best, kImagesPerRun / std::chrono::duration<double>(Clock::now() - begin).count());
    }
    return best;
}

void DecodeBenchmarks()
{
    const Bytes pixels = BenchImage();
    const Bytes png = datafile::EncodePNG(pixels, kSide, kSide);
    const Bytes qoi = datafile::EncodeQOI(pixels, kSide, kSide);
    const Bytes jpeg = datafile::EncodeJPEG(pixels, kSide, kSide, 3, 90);
    // The libraries are timed before the loop below creates a job manager, so its workers don't
    // compete with them.
    const double libpng = DirectImagesPerSecond(LibpngDecode, png);
    const double libjpeg = DirectImagesPerSecond(LibjpegDecode, jpeg);
    std::printf("decoding 1024 x 1024 (PNG %zu bytes, QOI %zu, JPEG %zu)\n", png.size(), qoi.size(), jpeg.size());
    std::printf("  libpng direct, 1 thread:        %7.2f images/s\n", libpng);
    std::printf("  libjpeg-turbo direct, 1 thread: %7.2f images/s\n", libjpeg);
    // 3 hardware threads give the job manager 1 worker, 6 give it 4.
    for (int32_t threads : {3, 6})
    {
        // Must precede the construction of the manager, which sizes its worker pool from this
        // number.
        host::System_SetHardwareConcurrency(threads);
        g_JobManager = new JobManager();
        const int32_t workers = g_JobManager->WorkerCount();
        const double p = JobImagesPerSecond(StartPNGDecode, png);
        const double q = JobImagesPerSecond(StartQOIDecode, qoi);
        const double j = JobImagesPerSecond(StartJPEGDecode, jpeg);
        std::printf("  jobs on %d worker(s): PNG %7.2f images/s (ratio to libpng %.2f), QOI %7.2f images/s, "
                    "JPEG %7.2f images/s (ratio to libjpeg-turbo %.2f)\n",
                    workers, p, p / libpng, q, j, j / libjpeg);
        // Each JobImagesPerSecond call has waited for its deliveries, so no decode is pending when
        // the manager goes.
        delete g_JobManager;
        g_JobManager = nullptr;
    }
    // Replaces the 6 left by the loop before the drawing part runs.
    host::System_SetHardwareConcurrency(0);
}

// Runs one untimed frame first, so that first-use costs stay out of the average. The Finish before
// the clock starts keeps that frame's GPU work out, and the one at the end brings the timed
// frames' GPU work in.
template <typename Frame> double SecondsPerFrame(Frame frame, int32_t frames)
{
    frame();
    host::g_GL.Finish();
    const auto begin = Clock::now();
    for (int32_t i = 0; i < frames; ++i)
        frame();
    host::g_GL.Finish();
    return std::chrono::duration<double>(Clock::now() - begin).count() / frames;
}

int DrawBenchmarks()
{
    std::string error;
    // The surface comes first because the device set-up below needs a current GL context.
    if (!ES2Renderer_CreateSurface(320, 180, &error))
    {
        std::fprintf(stderr, "bench_Image: %s\n", error.c_str());
        return 1;
    }
    if (!GR_D3D_Init(nullptr, 320, 180, 0)) return 1;
    const Bytes pixels = datafile::SolidRGBA(64, 64, 0xFFFFFFFFu);
    const int32_t page = GR_Texture_Create(64, 64, pixels.data(), static_cast<uint32_t>(pixels.size()), 6, 0);
    // The raw quads use the same texture as the items, so both loops feed the batch alike.
    CGLTexture* texture = GR_Texture_Find(page)->texture;
    TPageEntry item{0, 0, 8, 8, 1, 1, 8, 8, 10, 10, static_cast<int16_t>(page)};
    constexpr int32_t kItems = 10000;
    auto items = [&]
    {
        // The remainders keep the positions within the 320 x 180 surface: item 300 is back at x =
        // 0, with y = 130.
        for (int32_t i = 0; i < kItems; ++i)
            GR_Texture_DrawItem(&item, 0xFFFFFF, 5, 5, static_cast<float>(i % 300), static_cast<float>(i % 170), 1, 1, 0,
                                1.0);
        GR_Batch_Flush();
    };
    auto raw = [&]
    {
        for (int32_t i = 0; i < kItems; ++i)
        {
            // The item is drawn with origin 5 and its entry has an offset of 1, so its left edge
            // lies at x - 5 + 1 = x - 4. Item 10 covers 6 to 14 on both axes.
            const float x = static_cast<float>(i % 300) - 4, y = static_cast<float>(i % 170) - 4;
            GRVertex24* v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(4, texture, 24, 6));
            v[0] = {x, y, 0, 0xFFFFFFFFu, 0, 0};
            // 8 texels of a 64 texel page are 8 / 64 = 0.125 in texture coordinates.
            v[1] = {x + 8, y, 0, 0xFFFFFFFFu, 0.125f, 0};
            v[2] = {x + 8, y + 8, 0, 0xFFFFFFFFu, 0.125f, 0.125f};
            // The quad is two triangles of three vertices each, which share the corners v[0] and
            // v[2].
            v[3] = v[2];
            v[4] = {x, y + 8, 0, 0xFFFFFFFFu, 0, 0.125f};
            v[5] = v[0];
        }
        GR_Batch_Flush();
    };
    double itemSeconds = 1e9, rawSeconds = 1e9;
    // The two loops take turns, so a slow spell of the machine touches both, and the fastest of
    // five runs is kept for each.
    for (int run = 0; run < 5; ++run)
    {
        itemSeconds = std::min(itemSeconds, SecondsPerFrame(items, 10));
        rawSeconds = std::min(rawSeconds, SecondsPerFrame(raw, 10));
    }
    std::printf("page drawing, 10,000 items per frame\n");
    std::printf("  GR_Texture_DrawItem: %.4f us per item\n", itemSeconds * 1e6 / kItems);
    std::printf("  raw batch quads:     %.4f us per item\n", rawSeconds * 1e6 / kItems);
    std::printf("  ratio items / raw: %.2f\n", itemSeconds / rawSeconds);
    // The textures are freed while the device that holds them is still up.
    GR_Texture_FreeAll();
    GR_D3D_Shutdown();
    return 0;
}
} // namespace

int main()
{
    // Comes before the decoding, whose delivered pixels are released through this manager.
    MemoryManager_Init();
    DecodeBenchmarks();
    return DrawBenchmarks();
}
