// The main program with the graphics device: headless runs, a failing EGL start, frame dumps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "RunnerProcess.h"
#include "TempDir.h"
#include "host/Png.h"

namespace
{
const char* const kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY";

int CountPngs(const std::string& folder)
{
    int n = 0;
    if (!std::filesystem::exists(folder)) return 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".png") ++n;
    return n;
}
} // namespace

TEST(RunnerGL, AGeneratedGameRunsHeadlessWithoutADisplay)
{
    TempDir root;
    const std::string folders = RunnerProcess_WriteSmallGame(root, 320, 200);
    const RunnerProcessResult r = RunnerProcess_Run(folders + " --frames 3", kNoDisplay);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("OpenGL version - detected"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Entering main loop."), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("memory: "), std::string::npos) << r.output;

    // --memory-every N: the figures after every N engine frames (the room of this game places no
    // instance).
    const RunnerProcessResult figures = RunnerProcess_Run(folders + " --frames 4 --memory-every 2", kNoDisplay);
    EXPECT_EQ(figures.status, 0) << figures.output;
    for (const char* frame : {"memory: frame 2, live bytes ", "memory: frame 4, live bytes "})
    {
        const size_t at = figures.output.find(frame);
        ASSERT_NE(at, std::string::npos) << frame << "\n" << figures.output;
        const std::string line = figures.output.substr(at, figures.output.find('\n', at) - at);
        EXPECT_NE(line.find(", instances 0, data structures 0, "), std::string::npos) << line;
        EXPECT_NE(line.find(", frame ms "), std::string::npos) << line;
    }
    EXPECT_EQ(figures.output.find("memory: frame 3"), std::string::npos) << figures.output;
}

TEST(RunnerGL, AFailedEGLStepEndsTheStartWithStatus1NamingTheStep)
{
    TempDir root;
    const std::string folders = RunnerProcess_WriteSmallGame(root, 320, 200);
    for (const char* step : {"eglInitialize", "eglCreateContext", "eglCreatePbufferSurface"})
    {
        const RunnerProcessResult r =
            RunnerProcess_Run(folders + " --frames 3", std::string(kNoDisplay) + " QF_GL_FAIL_STEP=" + step);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(std::string(step) + " failed"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Entering main loop."), std::string::npos) << r.output;
    }
}

TEST(RunnerGL, DumpedFramesHaveTheWindowSize)
{
    TempDir root;
    const std::string folders = RunnerProcess_WriteSmallGame(root, 320, 200);
    const std::string dump = root.File("frames");
    const std::string sheet = root.File("sheets/run.png");
    const RunnerProcessResult r = RunnerProcess_Run(
        folders + " --dump-frames " + dump + " --every 2 --frames 4 --contact-sheet " + sheet, kNoDisplay);
    ASSERT_EQ(r.status, 0) << r.output;
    // Presented: the two launch ticks (the view's first drawable), then the four engine frames;
    // the engine's start tick finishes no frame.
    EXPECT_EQ(CountPngs(dump), 3);
    host::FrameImage frame;
    std::string error;
    ASSERT_TRUE(host::Png_Read(dump + "/frame_000000.png", &frame, &error)) << error;
    EXPECT_EQ(frame.width, 1024);
    EXPECT_EQ(frame.height, 768);
    for (const char* name : {"/frame_000002.png", "/frame_000004.png"})
    {
        ASSERT_TRUE(host::Png_Read(dump + name, &frame, &error)) << error;
        EXPECT_EQ(frame.width, 320) << name;
        EXPECT_EQ(frame.height, 200) << name;
    }
    // The contact sheet holds the first frame shown (the launch tick's, shrunk by 5 to at most 240
    // on its longer side); its path follows the summary line. One that cannot be written fails
    // the run.
    EXPECT_NE(r.output.find("\ncontact sheet: " + sheet + " (1 frame, one a second)\n"), std::string::npos)
        << r.output;
    ASSERT_TRUE(host::Png_Read(sheet, &frame, &error)) << error;
    EXPECT_EQ(frame.width, 205);
    EXPECT_EQ(frame.height, 154);
    const RunnerProcessResult unwritable =
        RunnerProcess_Run(folders + " --frames 2 --contact-sheet /dev/null/run.png", kNoDisplay);
    EXPECT_EQ(unwritable.status, 1) << unwritable.output;
    EXPECT_NE(unwritable.output.find("quillfire: PNG write: cannot open /dev/null/run.png"), std::string::npos)
        << unwritable.output;

    // --size overrides the game's window size.
    const std::string sized = root.File("sized");
    ASSERT_EQ(RunnerProcess_Run(folders + " --size 64x48 --dump-frames " + sized + " --frames 1", kNoDisplay)
                  .status,
              0);
    ASSERT_TRUE(host::Png_Read(sized + "/frame_000000.png", &frame, &error)) << error;
    EXPECT_EQ(frame.width, 64);
    EXPECT_EQ(frame.height, 48);
}

TEST(RunnerGL, BadDisplaySwitchesAreRejected)
{
    for (const char* args :
         {"--size 10", "--size 0x5", "--every 0", "--dump-frames", "--device", "--device ''", "--contact-sheet",
          "--contact-sheet ''", "--memory-every 0", "--memory-every x", "--memory-every"})
    {
        const RunnerProcessResult r = RunnerProcess_Run(args, kNoDisplay);
        EXPECT_EQ(r.status, 2) << args << ": " << r.output;
    }
}

TEST(RunnerGL, AGeneratedRoomIsDrawnIntoTheDumpedFrames)
{
    TempDir root;
    const std::string folders = RunnerProcess_WriteDrawnGame(root, 160, 120);
    const std::string dump = root.File("frames");
    const RunnerProcessResult r = RunnerProcess_Run(folders + " --dump-frames " + dump + " --frames 3", kNoDisplay);
    ASSERT_EQ(r.status, 0) << r.output;
    host::FrameImage frame;
    std::string error;
    ASSERT_TRUE(host::Png_Read(dump + "/frame_000004.png", &frame, &error)) << error;
    ASSERT_EQ(frame.width, 160);
    EXPECT_EQ(frame.Pixel(8, 8), RUNNER_DRAWN_SPRITE_PIXEL);
    EXPECT_EQ(frame.Pixel(23, 23), RUNNER_DRAWN_SPRITE_PIXEL);
    // Read back with red in the low byte, as the script colour has it.
    EXPECT_EQ(frame.Pixel(100, 100), 0xFF000000u | RUNNER_DRAWN_ROOM_COLOUR);
    EXPECT_EQ(frame.Pixel(24, 8), 0xFF000000u | RUNNER_DRAWN_ROOM_COLOUR);
}

// "-profiledump prof.txt 1": the report goes into the save area every second and again at game end.
// The small game runs at 1000 frames a second, so 2,500 frames on the test clock span 2.5 seconds.
TEST(RunnerGL, ProfileDumpWritesTheReportIntoTheSaveArea)
{
    TempDir root;
    const std::string folders = RunnerProcess_WriteDrawnGame(root, 64, 48);
    const RunnerProcessResult r =
        RunnerProcess_Run(folders + " --test-clock --frames 2500 -profiledump prof.txt 1", kNoDisplay);
    ASSERT_EQ(r.status, 0) << r.output;
    size_t dumps = 0;
    for (size_t at = r.output.find("Dumping profile data to "); at != std::string::npos;
         at = r.output.find("Dumping profile data to ", at + 1))
        ++dumps;
    EXPECT_GE(dumps, 2u) << r.output;
    EXPECT_EQ(r.output.find("FAILED"), std::string::npos) << r.output;
    std::ifstream in(root.File("save/prof.txt"));
    ASSERT_TRUE(in.good()) << r.output;
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(report.find("\n[DoAStep] "), std::string::npos) << report;
    EXPECT_NE(report.find("\n[DrawTheRoom] "), std::string::npos) << report;
    EXPECT_NE(report.find("Frame Count:"), std::string::npos) << report;
}
