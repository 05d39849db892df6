// Image decodes as job-manager jobs: each delivers (pixels, width, height) or (null, -1, -1) to its
// callback on a worker, for every decoder, with the PNG job's global texture scale.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "DataFile/ImageEncoders.h"
#include "Graphics_API/Image_Decode.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"
#include "WaitUntil.h"

namespace
{
using Pixels = std::vector<uint8_t>;

// The meeting point of a worker and the test thread. All fields are guarded by lock, and done
// tells a delivered failure from a job that has not finished, as null is true from the start.
struct Delivery
{
    std::mutex lock;
    bool done = false;
    Pixels pixels;
    bool null = true;
    int32_t width = 0, height = 0;
};

void Deliver(uint8_t* pixels, int32_t width, int32_t height, void* userData)
{
    Delivery* d = static_cast<Delivery*>(userData);
    // Held to the end of the function, so a waiting test sees either nothing or the complete
    // result.
    std::lock_guard<std::mutex> hold(d->lock);
    d->null = pixels == nullptr;
    // The size product is used only when there are pixels; on failure the sizes are -1.
    if (pixels != nullptr) d->pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    // The callback owns the block it is given, so it frees it after copying. This is also reached
    // with null after a failed decode.
    MemoryManager::Free(pixels);
    d->width = width;
    d->height = height;
    d->done = true;
}

// The game's job manager is made at start-up; these tests make their own for the while.
class ImageJobs : public testing::Test
{
  protected:
    void SetUp() override
    {
        // A manager left over from elsewhere would be replaced by the next call. This also
        // requires that deleting the manager clears the global, or the second test would stop
        // here.
        ASSERT_EQ(g_JobManager, nullptr);
        JobManager_Start();
    }
    void TearDown() override
    {
        delete g_JobManager;
        // Reset after the manager is gone, so a leftover job cannot be given a changed scale.
        Texture_SetGlobalScale(1);
    }
};

using StartDecode = bool (*)(const uint8_t*, uint32_t, ImageDecodeCallback, void*, int32_t, bool);

TEST_F(ImageJobs, WorkersDeliverPixelsOrFailure)
{
    const Pixels image = datafile::GradientRGBA(16, 8);
    const Pixels png = datafile::EncodePNG(image, 16, 8);
    // The packed container is used, so the job goes through unpacking as well.
    const Pixels qoi = datafile::PackQOI(datafile::EncodeQOI(image, 16, 8));
    datafile::GifImage gif;
    gif.screenWidth = gif.width = 4;
    gif.screenHeight = gif.height = 2;
    gif.palette = {{0, 0, 0}, {255, 255, 255}};
    gif.indices = {0, 1, 0, 1, 1, 0, 1, 0};
    const Pixels gifBytes = datafile::EncodeGIF(gif);
    const Pixels jpeg = datafile::EncodeJPEG(image, 16, 8, 3);
    // Forty equal bytes that carry none of the four signatures.
    const Pixels junk(40, 0x33);
    struct Case
    {
        const char* what;
        StartDecode start;
        const Pixels* bytes;
        int32_t width, height;
        // Null where only the size and the success are checked: JPEG is lossy, and the GIF case
        // makes no pixel comparison.
        const Pixels* expected;
    } cases[] = {
        {"PNG", StartPNGDecode, &png, 16, 8, &image},
        {"QOI", StartQOIDecode, &qoi, 16, 8, &image},
        {"GIF", StartGIFDecode, &gifBytes, 4, 2, nullptr},
        {"JPEG", StartJPEGDecode, &jpeg, 16, 8, nullptr},
        {"bad PNG", StartPNGDecode, &junk, -1, -1, nullptr},
        {"bad QOI", StartQOIDecode, &junk, -1, -1, nullptr},
        {"bad GIF", StartGIFDecode, &junk, -1, -1, nullptr},
        {"bad JPEG", StartJPEGDecode, &junk, -1, -1, nullptr},
    };
    // Created at full size at once: a mutex cannot be moved, and the jobs keep pointers to the
    // elements until they deliver.
    std::vector<Delivery> deliveries(std::size(cases));
    // All jobs are started before the first wait, so several may run and deliver at the same time.
    for (size_t i = 0; i < std::size(cases); ++i)
        ASSERT_TRUE(cases[i].start(cases[i].bytes->data(), static_cast<uint32_t>(cases[i].bytes->size()), Deliver,
                                   &deliveries[i], -1, false))
            << cases[i].what;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        Delivery& d = deliveries[i];
        // The lock is taken anew for each look at done. Holding it across the wait would keep
        // Deliver from ever finishing.
        ASSERT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> hold(d.lock);
            return d.done;
        }));
        std::lock_guard<std::mutex> hold(d.lock);
        EXPECT_EQ(d.width, cases[i].width);
        EXPECT_EQ(d.height, cases[i].height);
        // A null block and a width of -1 have to come together.
        EXPECT_EQ(d.null, cases[i].width == -1);
        if (cases[i].expected != nullptr) { EXPECT_EQ(d.pixels, *cases[i].expected); }
    }
    // Null data or a null callback is refused at once by the return value, without a delivery to
    // wait for.
    EXPECT_FALSE(StartPNGDecode(nullptr, 10, Deliver, nullptr, -1, false));
    EXPECT_FALSE(StartPNGDecode(png.data(), static_cast<uint32_t>(png.size()), nullptr, nullptr, -1, false));
}

TEST_F(ImageJobs, PngJobAppliesTheGlobalScaleWhenAsked)
{
    // Set before the jobs start and left alone until both have delivered, as the workers depend on
    // the global value.
    Texture_SetGlobalScale(2);
    const Pixels png = datafile::EncodePNG(datafile::SolidRGBA(8, 4, 0xFF00FF00u), 8, 4);
    Delivery scaled, full;
    // The last argument asks for scaling. The same file is started twice and differs only in this
    // flag: 8 x 4 becomes 4 x 2, or stays as it is.
    ASSERT_TRUE(StartPNGDecode(png.data(), static_cast<uint32_t>(png.size()), Deliver, &scaled, -1, true));
    ASSERT_TRUE(StartPNGDecode(png.data(), static_cast<uint32_t>(png.size()), Deliver, &full, -1, false));
    for (Delivery* d : {&scaled, &full})
        ASSERT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> hold(d->lock);
            return d->done;
        }));
    // Read without the lock: done was seen under it, and the worker writes nothing after that.
    EXPECT_EQ(scaled.width, 4);
    EXPECT_EQ(scaled.height, 2);
    EXPECT_EQ(full.width, 8);
}
} // namespace
