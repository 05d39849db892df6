// The main program's -playback switch on files that cannot be played: a missing file and a file
// that is no recording end the program with status 2 and a message naming the file; a recording cut
// short plays to its last whole frame and says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "IO/IO_Main.h"
#include "RunnerProcess.h"
#include "TempDir.h"

TEST(RunnerPlayback, AFileThatCannotBePlayedIsABadSwitch)
{
    TempDir root;
    const std::string folders = RunnerProcess_WriteSmallGame(root, 64, 48);
    const std::string text = root.File("notes.txt");
    std::ofstream(text) << "these are my notes, not a recording\n";
    const std::string shortText = root.File("short.txt");
    std::ofstream(shortText) << "hi!!";
    struct Case
    {
        const char* what;
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {"a missing file", root.File("missing.rec"), "No such file or directory"},
        {"a folder", root.File("bundle"), "Is a directory"},
        {"a text file", text, "not an input recording"},
        {"a text file shorter than one word's frame", shortText, "not an input recording"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RunnerProcessResult run = RunnerProcess_Run(
            folders + " --headless --test-clock --frames 2 -playback " + c.file, "env -u DISPLAY");
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("quillfire: -playback " + c.file + ": " + c.reason), std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("summary:"), std::string::npos) << run.output;
    }
    const RunnerProcessResult bare =
        RunnerProcess_Run(folders + " --headless --frames 2 -playback", "env -u DISPLAY");
    EXPECT_EQ(bare.status, 2) << bare.output;
    EXPECT_NE(bare.output.find("quillfire: -playback needs a file"), std::string::npos) << bare.output;
}

TEST(RunnerPlayback, ARecordingCutShortPlaysToItsLastWholeFrame)
{
    TempDir root;
    const std::string folders = RunnerProcess_WriteSmallGame(root, 64, 48);
    const std::string recording = root.File("input.rec");
    const RunnerProcessResult recorded = RunnerProcess_Run(
        folders + " --headless --test-clock --frames 3 -record " + recording, "env -u DISPLAY");
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    ASSERT_EQ(std::filesystem::file_size(recording), 3u * IO_RAW_FRAME_BYTES);

    // The whole recording plays without a word; cut inside its third frame it ends after two.
    const RunnerProcessResult whole = RunnerProcess_Run(
        folders + " --headless --test-clock --frames 3 -playback " + recording, "env -u DISPLAY");
    EXPECT_EQ(whole.status, 0) << whole.output;
    EXPECT_EQ(whole.output.find("cut short"), std::string::npos) << whole.output;
    std::filesystem::resize_file(recording, 2u * IO_RAW_FRAME_BYTES + 100);
    const RunnerProcessResult cut = RunnerProcess_Run(
        folders + " --headless --test-clock --frames 5 -playback " + recording, "env -u DISPLAY");
    EXPECT_EQ(cut.status, 0) << cut.output;
    EXPECT_NE(cut.output.find("Input playback " + recording +
                              " is cut short: playback ends at its last whole frame, 2"),
              std::string::npos)
        << cut.output;
    EXPECT_NE(cut.output.find("summary: frames 5"), std::string::npos) << cut.output;
}
