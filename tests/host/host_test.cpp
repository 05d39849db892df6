#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/Clock.h"
#include "host/Folders.h"
#include "host/Frame.h"
#include "host/Log.h"
#include "host/Png.h"
#include "host/System.h"

TEST(HostClock, TestTimeIsSettableAndSleepIsVirtual)
{
    {
        host::TestClock clock(5'000);
        EXPECT_TRUE(host::Clock_IsTestTime());
        EXPECT_EQ(host::Clock_NowMicros(), 5'000);
        clock.Advance(1'500);
        EXPECT_EQ(host::Clock_NowMicros(), 6'500);
        host::Clock_SleepMicros(10'000'000); // returns at once, test time moves on
        EXPECT_EQ(host::Clock_NowMicros(), 10'006'500);
    }
    EXPECT_FALSE(host::Clock_IsTestTime());
    int64_t a = host::Clock_NowMicros();
    host::Clock_SleepMicros(2'000);
    EXPECT_GE(host::Clock_NowMicros() - a, 2'000);
}

// The nanosecond reading is the microsecond one's finer form, in test time and in real time.
TEST(HostClock, NanosecondsAgreeWithMicroseconds)
{
    {
        host::TestClock clock(5'000);
        EXPECT_EQ(host::Clock_NowNanos(), 5'000'000);
        clock.Advance(7);
        EXPECT_EQ(host::Clock_NowNanos(), host::Clock_NowMicros() * 1000);
    }
    const int64_t before = host::Clock_NowNanos();
    const int64_t micros = host::Clock_NowMicros();
    const int64_t after = host::Clock_NowNanos();
    EXPECT_LE(before / 1000, micros);
    EXPECT_LE(micros, after / 1000);
    EXPECT_LE(before, after);
}

// The counter clock is the monotonic clock read another way: test time passes through it, and a
// real reading, direct or through the fit, lies between monotonic readings taken around it (within
// the fit's error, microseconds at most).
TEST(HostClock, CounterClockReadsTheMonotonicClock)
{
    {
        host::TestClock clock(5'000);
        EXPECT_EQ(host::Clock_CounterNanos(), 5'000'000);
        host::ClockCounterFit fit;
        EXPECT_FALSE(host::Clock_GetCounterFit(&fit));
    }
    host::ClockCounterFit fit;
    const bool fitted = host::Clock_GetCounterFit(&fit);
    EXPECT_EQ(fitted, host::Clock_CounterInUse());
    constexpr int64_t kFitError = 50'000;
    for (int round = 0; round < 3; ++round)
    {
        const int64_t before = host::Clock_NowNanos();
        const int64_t direct = host::Clock_CounterNanos();
        const int64_t throughFit = fitted ? host::Clock_CounterNanosWith(fit) : direct;
        const int64_t after = host::Clock_NowNanos();
        for (const int64_t reading : {direct, throughFit})
        {
            EXPECT_GE(reading, before - kFitError) << round;
            EXPECT_LE(reading, after + kFitError) << round;
        }
        EXPECT_LE(direct, throughFit) << round;
        host::Clock_SleepRealMicros(3'000);
    }
}

TEST(HostLog, CollectorCapturesLines)
{
    host::LogCollector log;
    host::Log_Write("first");
    host::Log_Write("second line");
    EXPECT_EQ(log.Text(), "first\nsecond line\n");
    EXPECT_TRUE(log.Contains("second"));
}

TEST(HostFolders, SwitchesWinOverEnvironmentAndAreRemovedFromArgv)
{
    setenv("QF_SAVE_DIR", "/env/save", 1);
    host::Folders_Set(host::Folder::Save, "");
    EXPECT_EQ(host::Folders_Get(host::Folder::Save), "/env/save/");

    char a0[] = "prog", a1[] = "--save", a2[] = "/cli/save", a3[] = "-x", a4[] = "--temp=/cli/tmp";
    char* argv[] = {a0, a1, a2, a3, a4, nullptr};
    int argc = 5;
    std::string error;
    ASSERT_TRUE(host::Folders_ParseArgs(argc, argv, &error));
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(argv[1], "-x");
    EXPECT_EQ(host::Folders_Get(host::Folder::Save), "/cli/save/");
    EXPECT_EQ(host::Folders_Get(host::Folder::Temp), "/cli/tmp/");

    char b0[] = "prog", b1[] = "--cache";
    char* argv2[] = {b0, b1, nullptr};
    argc = 2;
    EXPECT_FALSE(host::Folders_ParseArgs(argc, argv2, &error));
    EXPECT_NE(error.find("--cache"), std::string::npos);

    host::Folders_Set(host::Folder::Save, "");
    host::Folders_Set(host::Folder::Temp, "");
    unsetenv("QF_SAVE_DIR");
}

TEST(HostSystem, HardwareConcurrencyOverride)
{
    host::System_SetHardwareConcurrency(3);
    EXPECT_EQ(host::System_HardwareConcurrency(), 3);
    host::System_SetHardwareConcurrency(0);
    EXPECT_GE(host::System_HardwareConcurrency(), 1);
}

namespace
{
// A frame whose pixel (x, y) tells the frame, x and y apart: red the frame, green x, blue y (both
// modulo 256), opaque.
host::FrameImage HostFrameNumbered(int32_t frame, int32_t width, int32_t height)
{
    host::FrameImage image;
    image.Resize(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(frame);
            p[1] = static_cast<uint8_t>(x);
            p[2] = static_cast<uint8_t>(y);
            p[3] = 0xFF;
        }
    return image;
}
uint32_t HostFramePixel(int32_t frame, int32_t x, int32_t y)
{
    return 0xFF000000u | static_cast<uint32_t>(y & 0xFF) << 16 | static_cast<uint32_t>(x & 0xFF) << 8 |
           static_cast<uint32_t>(frame & 0xFF);
}
} // namespace

// The frames are offered as the view offers them: a sink that takes the next frame is shown it,
// the others are told of it without its pixels. A writer of every third frame takes frames 0, 3
// and 6 and writes them under their own index, as when shown every frame; a contact sheet of a
// period of 30 (ticks of 10, once 75) takes only the frames it keeps.
TEST(HostFrame, SinksTakeOnlyTheFramesTheyUse)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qf_host_sinks_" + std::to_string(getpid()));
    host::FramePngWriter writer((root / "frames").string(), 3);
    host::FrameContactSheet sheet(30);
    std::string writerTook, sheetTook;
    for (int32_t i = 0; i < 8; ++i)
    {
        writerTook += writer.TakesNextFrame() ? 'T' : '.';
        sheetTook += sheet.TakesNextFrame() ? 'T' : '.';
        const host::FrameImage frame = HostFrameNumbered(i, 4, 2);
        for (host::FrameSink* sink :
             {static_cast<host::FrameSink*>(&writer), static_cast<host::FrameSink*>(&sheet)})
            if (sink->TakesNextFrame())
                sink->ShowFrame(frame);
            else
                sink->SkipFrame();
        sheet.Advance(i == 4 ? 75 : 10);
    }
    EXPECT_EQ(writerTook, "T..T..T.");
    EXPECT_EQ(sheetTook, "T..T.TT.");
    EXPECT_EQ(sheet.Count(), 4);
    EXPECT_TRUE(writer.Error().empty()) << writer.Error();
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(root / "frames"))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written,
              (std::vector<std::string>{"frame_000000.png", "frame_000003.png", "frame_000006.png"}));
    host::FrameImage read;
    std::string error;
    ASSERT_TRUE(host::Png_Read((root / "frames/frame_000003.png").string(), &read, &error)) << error;
    EXPECT_EQ(read.Pixel(3, 1), HostFramePixel(3, 3, 1));
    std::filesystem::remove_all(root);
}

// The contact sheet keeps the first frame and then the first at or after each further period (here
// three ticks of 10 and, once, a long tick of 75, after which the next is due a period later, not at
// once), each shrunk to at most 240 on its longer side by
// taking every n-th pixel, tiles them in reading order six to a row in cells
// of the largest tile (the rest opaque black) and writes that as a PNG, folders on the way made.
TEST(HostFrame, TheContactSheetKeepsEveryNthFrameShrunkAndTiled)
{
    host::FrameContactSheet sheet(30);
    for (int32_t i = 0; i < 20; ++i)
    {
        sheet.ShowFrame(HostFrameNumbered(i, i == 9 ? 300 : 480, i == 9 ? 100 : 200));
        sheet.Advance(i == 12 ? 75 : 10);
    }
    // Frames 0, 3, 6, 9, 12, then 13 after the long tick (at 195 of run time, 150 due), 15 (at 215,
    // 210 due) and 18.
    ASSERT_EQ(sheet.Count(), 8);
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qf_host_frame_" + std::to_string(getpid()));
    const std::string path = (root / "sheets/run.png").string();
    std::string error;
    ASSERT_TRUE(sheet.Write(path, &error)) << error;
    host::FrameImage read;
    ASSERT_TRUE(host::Png_Read(path, &read, &error)) << error;
    // 480 x 200 shrinks by 2 to 240 x 100 cells; two rows, the second with two tiles.
    ASSERT_EQ(read.width, 6 * 240);
    ASSERT_EQ(read.height, 2 * 100);
    struct
    {
        int32_t x, y;
        uint32_t pixel;
    } const cases[] = {
        {0, 0, HostFramePixel(0, 0, 0)},
        {239, 99, HostFramePixel(0, 478, 198)},
        {240 + 10, 20, HostFramePixel(3, 20, 40)},
        {5 * 240 + 7, 3, HostFramePixel(13, 14, 6)},
        {7, 100 + 3, HostFramePixel(15, 14, 6)},
        {240 + 7, 100 + 3, HostFramePixel(18, 14, 6)},
        // Frame 9 (300 x 100, shrunk by 2 to 150 x 50) at its cell's top left, black beside and
        // below it.
        {3 * 240 + 149, 49, HostFramePixel(9, 298, 98)},
        {3 * 240 + 150, 10, 0xFF000000u},
        {3 * 240 + 10, 50, 0xFF000000u},
        // No tile beyond the eighth.
        {2 * 240 + 5, 150, 0xFF000000u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read.Pixel(c.x, c.y), c.pixel) << c.x << "," << c.y;

    // A frame already small enough is kept whole; a sheet without frames writes nothing.
    EXPECT_EQ(host::Frame_Shrink(HostFrameNumbered(1, 240, 10), 1).rgba, HostFrameNumbered(1, 240, 10).rgba);
    host::FrameContactSheet empty(1000);
    EXPECT_FALSE(empty.Write((root / "empty.png").string(), &error));
    EXPECT_NE(error.find("no frame"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(root / "empty.png"));
    std::filesystem::remove_all(root);
}
