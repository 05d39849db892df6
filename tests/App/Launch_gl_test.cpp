// The main program's launch, headless: the launch image from the bundle drawn over the background
// colour its Info.json gives, the engine started on the third tick, and a fresh engine after the
// game ended, without the image.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LaunchBundle.h"
#include "RunnerProcess.h"
#include "TempDir.h"
#include "GLTest.h"
#include "host/Png.h"

namespace
{
// No display; and the sanitizer's slow unwinding, which can deadlock against the GL driver's code
// generator registering its frames, is left off (the GL tests check no leaks).
const char* const kLaunchEnvironment = "env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0";

} // namespace

TEST(Launch, TheLaunchImageIsDrawnOverTheInfoListBackgroundAndShownUntilTheEngineStartsOnTheThirdTick)
{
    TempDir root;
    const std::string folders = RunnerProcess_WriteSmallGame(root, 32, 64);
    LaunchBundle_WriteImage(root.File("bundle/launchscreen.png"), 4, 4, 0xFF00FF00u);
    LaunchBundle_WriteText(root.File("bundle/Info.json"),
                           R"({"KQLaunchScreenBackgroundRed": 1.0, "KQLaunchScreenBackgroundGreen": 0,
                               "KQLaunchScreenBackgroundBlue": "0.5", "KQLaunchScreenBackgroundFill": 1,
                               "UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait"]})");
    const std::string dump = root.File("frames");
    const RunnerProcessResult r =
        RunnerProcess_Run(folders + " --size 32x64 --virtual-clock --frames 1 --dump-frames " + dump, kLaunchEnvironment);
    ASSERT_EQ(r.status, 0) << r.output;

    // Ticks 1 and 2 show the image fitted into the portrait screen over the background; tick 3
    // starts the engine and finishes no frame, so the image stays; tick 4 is the first engine frame.
    for (const char* name : {"frame_000000.png", "frame_000001.png"})
    {
        host::FrameImage frame;
        std::string error;
        ASSERT_TRUE(host::Png_Read(dump + "/" + name, &frame, &error)) << error;
        ASSERT_EQ(frame.width, 32);
        EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, 32, 14, 0xFF8000FFu)) << name << ": background above";
        EXPECT_TRUE(GLTest_RegionIs(frame, 0, 18, 32, 28, 0xFF00FF00u)) << name << ": the image";
        EXPECT_TRUE(GLTest_RegionIs(frame, 0, 50, 32, 14, 0xFF8000FFu)) << name << ": background below";
    }
    host::FrameImage engine;
    std::string error;
    ASSERT_TRUE(host::Png_Read(dump + "/frame_000002.png", &engine, &error)) << error;
    EXPECT_NE(engine.Pixel(16, 32), 0xFF00FF00u) << "the engine's frame replaces the image";
    EXPECT_FALSE(std::filesystem::exists(dump + "/frame_000003.png"));

    const size_t drawn = r.output.find("ES2 rendering " + root.File("bundle/launchscreen.png"));
    const size_t freed = r.output.find("InitRunner\nFreeSplash\nFreePNGFile()\nFreeSplash - finished\n");
    const size_t banner = r.output.find("Kelquo Games iPad Runner");
    const size_t notShown = r.output.find("Process state called with no flip so not presenting");
    const size_t loop = r.output.find("Entering main loop.");
    ASSERT_NE(drawn, std::string::npos) << r.output;
    EXPECT_LT(drawn, freed) << r.output;
    EXPECT_LT(freed, banner) << r.output;
    EXPECT_LT(loop, notShown) << r.output;
}
