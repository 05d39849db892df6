// The main program on sizes the graphics device cannot hold: a data file asking for an absurd window
// runs its first frames headless in a back buffer clamped to the device's limit, and says so. The
// device answers a limit of 256 (QF_GL_MAX_SIZE), so the clamped frames stay small.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "RunnerProcess.h"
#include "TempDir.h"

namespace
{
const char* const kSmallDevice = "env -u DISPLAY QF_GL_MAX_SIZE=256";
} // namespace

TEST(RunnerSizes, AnOversizedWindowRunsInABackBufferClampedToTheDevice)
{
    struct Case
    {
        const char* what;
        int64_t width, height;
        const char* clamped;
    };
    const Case cases[] = {
        {"2^16 square", 1 << 16, 1 << 16, "clamped to 256 x 256"},
        {"2^24 square", 1 << 24, 1 << 24, "clamped to 256 x 256"},
        {"the largest signed size", INT32_MAX, INT32_MAX, "clamped to 256 x 256"},
        {"width x height past 32 bits", 100000, 50000, "clamped to 256 x 128"},
        {"a word past the signed sizes", UINT32_MAX, 64, "clamped to 256 x 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir root;
        const std::string folders =
            RunnerProcess_WriteSmallGame(root, static_cast<int>(c.width), static_cast<int>(c.height));
        const RunnerProcessResult run =
            RunnerProcess_Run(folders + " --headless --test-clock --frames 2", kSmallDevice);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("is more than the graphics device holds: ") + c.clamped),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("summary: frames 2, room rm_start"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("stack smashing"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("surface_set_target failing"), std::string::npos) << run.output;
    }
}

TEST(RunnerSizes, AnOversizedSizeSwitchIsClampedToo)
{
    TempDir root;
    const std::string folders = RunnerProcess_WriteSmallGame(root, 64, 48);
    const RunnerProcessResult run =
        RunnerProcess_Run(folders + " --size 100000x100000 --headless --test-clock --frames 2", kSmallDevice);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(
        run.output.find(
            "Display size 100000 x 100000 is more than the graphics device holds: clamped to 256 x 256"),
        std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("surface_set_target failing"), std::string::npos) << run.output;
}
