// The main program on the sample game, tried as a new user would: headless on the test clock to its
// frame cap, a line per room start and the summary, the same on every run; and a game with room
// instances and creation code runs to its frame cap.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunnerProcess.h"
#include "TempDir.h"

namespace
{
// The sample's data file written by its generator, which the build puts beside the main program's
// folder.
std::string WriteSampleGame(const TempDir& root)
{
    const std::filesystem::path runner(QF_RUNNER_PATH);
    const std::string generator = (runner.parent_path().parent_path() / "tools" / "qf_sample_data").string();
    const std::string file = root.File("bundle/games/game.ios");
    if (std::system((generator + " " + file).c_str()) != 0) return "";
    return "--bundle " + root.File("bundle") + " --save " + root.File("save");
}

std::string LinesWith(const std::string& output, const std::string& prefix)
{
    std::string lines;
    size_t at = 0;
    while ((at = output.find(prefix, at)) != std::string::npos)
    {
        const size_t end = output.find('\n', at);
        lines += output.substr(at, end - at) + "\n";
        at = end;
    }
    return lines;
}
} // namespace

TEST(RunnerSample, PlaysToItsFrameCapPrintingRoomStartsAndTheSameSummaryEveryRun)
{
    TempDir root;
    const std::string folders = WriteSampleGame(root);
    ASSERT_FALSE(folders.empty());
    const RunnerProcessResult first = RunnerProcess_Run(folders + " --headless --test-clock --frames 600");
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string rooms = LinesWith(first.output, "room start ");
    // The director switches rooms every 150 frames: rm_field, rm_keep, rm_field, rm_keep.
    EXPECT_NE(rooms.find("room start 1: rm_field"), std::string::npos) << first.output;
    EXPECT_NE(rooms.find("room start 2: rm_keep"), std::string::npos) << first.output;
    EXPECT_NE(rooms.find("room start 4: rm_keep"), std::string::npos) << first.output;
    const std::string summary = LinesWith(first.output, "summary: ");
    EXPECT_NE(summary.find("summary: frames 600, room rm_"), std::string::npos) << first.output;
    EXPECT_EQ(first.output.find("ERROR"), std::string::npos) << first.output;

    const RunnerProcessResult second = RunnerProcess_Run(folders + " --headless --test-clock --frames 600");
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(LinesWith(second.output, "room start "), rooms);
    EXPECT_EQ(LinesWith(second.output, "summary: "), summary);
}

TEST(RunnerSample, AGameWithRoomInstancesAndCreationCodeRunsToItsFrameCap)
{
    TempDir root;
    datafile::GameFile game;
    game.header = datafile::Gen8Header{};
    game.header->roomOrder = {0};
    datafile::ObjectEntry thing;
    thing.name = "o_thing";
    game.objects = std::vector<std::optional<datafile::ObjectEntry>>{thing};
    datafile::RoomEntry room;
    room.name = "rm_full";
    datafile::RoomInstance placed;
    placed.objectIndex = 0;
    placed.id = 100001;
    placed.x = 10;
    room.instances = {placed, placed};
    room.instances[1].id = 100002;
    game.rooms = std::vector<std::optional<datafile::RoomEntry>>{room};
    const std::string path = root.File("bundle/games/game.ios");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::vector<uint8_t> bytes = datafile::Build(game);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const RunnerProcessResult run = RunnerProcess_Run("--bundle " + root.File("bundle") + " --save " +
                                                      root.File("save") + " --headless --test-clock --frames 30");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("summary: frames 30, room rm_full, instances 2"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not part of this build"), std::string::npos) << run.output;
}
