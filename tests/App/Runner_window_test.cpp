// The main program in a window (run under a virtual display): the window shows the frames the
// engine presented.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "RunnerProcess.h"
#include "TempDir.h"
#include "host/Png.h"

// Both tests write a game of 160 x 120 into a temporary folder, run the program on it with dump
// options, and read back the PNG files it wrote. The run has to end with status 0 before a file is
// opened, and its output is printed if it does not. The first test compares the window's pictures
// with the frames captured in the same run, the second compares two pixels with colours known in
// advance.
TEST(RunnerWindow, TheWindowShowsTheCapturedFrame)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests run under xvfb-run";
    TempDir root;
    const std::string folders = RunnerProcess_WriteSmallGame(root, 160, 120);
    const std::string frames = root.File("frames");
    const std::string window = root.File("window");
    const RunnerProcessResult r =
        RunnerProcess_Run(folders + " --dump-frames " + frames + " --dump-window " + window + " --frames 3");
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* index : {"000000", "000002"})
    {
        host::FrameImage captured, shown;
        std::string error;
        ASSERT_TRUE(host::Png_Read(frames + "/frame_" + index + ".png", &captured, &error)) << error;
        ASSERT_TRUE(host::Png_Read(window + "/window_" + index + ".png", &shown, &error)) << error;
        EXPECT_EQ(shown.width, captured.width);
        EXPECT_EQ(shown.height, captured.height);
        // The window has no alpha channel: colours only.
        int differing = 0;
        // Bytes go in fours with alpha last, so i = 3, 7, 11 are left out. The size checks above
        // do not stop the test, so both lengths bound the loop.
        for (size_t i = 0; i < shown.rgba.size() && i < captured.rgba.size(); ++i)
            if (i % 4 != 3 && shown.rgba[i] != captured.rgba[i]) ++differing;
        EXPECT_EQ(differing, 0) << "frame " << index;
    }
}

TEST(RunnerWindow, TheWindowShowsTheDrawnRoom)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests run under xvfb-run";
    TempDir root;
    const std::string folders = RunnerProcess_WriteDrawnGame(root, 160, 120);
    const std::string window = root.File("window");
    const RunnerProcessResult r = RunnerProcess_Run(folders + " --dump-window " + window + " --frames 3");
    ASSERT_EQ(r.status, 0) << r.output;
    host::FrameImage shown;
    std::string error;
    ASSERT_TRUE(host::Png_Read(window + "/window_000004.png", &shown, &error)) << error;
    // The window has no alpha channel: colours only.
    EXPECT_EQ(shown.Pixel(10, 10) & 0xFFFFFF, RUNNER_DRAWN_SPRITE_PIXEL & 0xFFFFFF);
    // Only the window's pixel is masked here, so the room colour constant must have nothing above
    // its low 24 bits.
    EXPECT_EQ(shown.Pixel(100, 100) & 0xFFFFFF, RUNNER_DRAWN_ROOM_COLOUR);
}
