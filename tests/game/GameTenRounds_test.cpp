// Ten classic rounds in one run of the main program: a raw input file made from a key script that
// loops menu, round and game over ten times, and the engine's memory figures printed after every
// round (--memory-every, one round's frames): nothing a round makes may stay behind it. No picture
// of the run is read: the software rasteriser is told to leave the pixels unfilled (Mesa's
// LP_NO_RAST; the engine makes every GL call as before), which were nine tenths of the run's
// processor time.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameContent.h"
#include "PlayRecording.h"
#include "RunnerProcess.h"
#include "TempDir.h"

namespace
{
// The frames of one loop: the press of "start_game" on the menu at its start (only the classic mode
// is open, so the round starts at once), the round lost standing still, the game-over screen's
// "quit" (two options down) back to the menu. A round stood through lasts up to about 340 frames
// (the third of this script), and the game-over screen takes its keys some 90
// frames after it opens: the quit comes at 440. The splash screens and the title take the first
// loop's frames, so the figures of round k are printed at frame (k + 1) * kTenRoundsLoop.
constexpr int32_t kTenRoundsLoop = 520;
constexpr int32_t kTenRoundsCount = 10;
constexpr int32_t kTenRoundsQuit = 440;

std::vector<PlayHold> TenRoundsScript()
{
    std::vector<PlayHold> holds;
    // The splash video, the logo, the title's intro and its closing band, skipped.
    for (const int32_t frame : {45, 100, 160, 200})
        holds.push_back({frame, 2, PLAY_KEY_RETURN});
    for (int32_t round = 1; round <= kTenRoundsCount; ++round)
    {
        const int32_t start = round * kTenRoundsLoop;
        holds.push_back({start, 2, PLAY_KEY_RETURN});
        holds.push_back({start + kTenRoundsQuit, 2, PLAY_KEY_DOWN});
        holds.push_back({start + kTenRoundsQuit + 12, 2, PLAY_KEY_DOWN});
        holds.push_back({start + kTenRoundsQuit + 24, 2, PLAY_KEY_RETURN});
    }
    return holds;
}

// One "memory:" line of the run, by its numbers.
struct TenRoundsFigures
{
    long long frame = -1, bytes = 0, blocks = 0;
    int instances = 0, structures = 0, surfaces = 0, textures = 0, sounds = 0;
    double frameMs = 0;
    std::string line;
};

std::vector<TenRoundsFigures> TenRoundsRead(const std::string& output)
{
    std::vector<TenRoundsFigures> lines;
    for (size_t at = output.find("memory: "); at != std::string::npos; at = output.find("memory: ", at + 1))
    {
        TenRoundsFigures f;
        const std::string line = output.substr(at, output.find('\n', at) - at);
        f.line = line;
        const size_t time = line.find("frame ms ");
        if (std::sscanf(line.c_str(),
                        "memory: frame %lld, live bytes %lld, blocks %lld, instances %d, data structures %d, "
                        "surfaces %d, textures %d, sounds playing %d",
                        &f.frame, &f.bytes, &f.blocks, &f.instances, &f.structures, &f.surfaces, &f.textures,
                        &f.sounds) == 8 &&
            time != std::string::npos && std::sscanf(line.c_str() + time, "frame ms %lf", &f.frameMs) == 1)
            lines.push_back(f);
    }
    return lines;
}
} // namespace

// After round 10 the live bytes and blocks are within 2% of round 5's, and no instance, data
// structure, surface, texture or sound is left beyond round 1's count; the frame time of round 10
// is printed beside round 1's with its ratio, which should stay within 10% (the mean main-thread
// processor time of the round's frames, in this one run). Other programs sharing the cores move
// that time by more than 10% between rounds (a 2-core machine running the other whole-game tests
// beside this one), so the test fails only on growth no load explains: half as much again.
TEST(GameTenRounds, TenClassicRoundsLeaveNothingBehind)
{
    TempDir root;
    std::string error;
    ASSERT_TRUE(content::WriteBundle(root.File("bundle"), &error)) << error;
    const std::string input = root.File("input.raw");
    const int32_t frames = (kTenRoundsCount + 1) * kTenRoundsLoop;
    ASSERT_TRUE(PlayRecording_Write(input, TenRoundsScript(), frames));
    const std::string save = root.File("save");
    std::filesystem::create_directories(save);
    std::ofstream(save + "/save.dat", std::ios::binary) << content::ReturningPlayerSave();
    const RunnerProcessResult result = RunnerProcess_Run(
        "--bundle " + root.File("bundle") + " --save " + save + " --headless --test-clock --size 540x960 --frames " +
            std::to_string(frames) + " --memory-every " + std::to_string(kTenRoundsLoop) +
            " --test-date 2024-03-12 -playback " + input,
        "env -u DISPLAY QF_AUDIO_DEVICE=manual LP_NO_RAST=1");
    ASSERT_EQ(result.status, 0) << result.output;
    for (const char* report : {"ERROR in", "FATAL ERROR", "Unhandled exception", "uncaught", "Unable to find"})
        EXPECT_EQ(result.output.find(report), std::string::npos) << report << "\n" << result.output;

    // Every round was played to its game-over screen and booked.
    EXPECT_EQ(PlayRecording_Number(PlayRecording_Read(save + "/save.dat"), "totalDeaths"), kTenRoundsCount)
        << PlayRecording_Read(save + "/save.dat");
    const std::vector<TenRoundsFigures> lines = TenRoundsRead(result.output);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kTenRoundsCount + 1)) << result.output;
    const TenRoundsFigures &first = lines[1], &fifth = lines[5], &tenth = lines[10];
    for (int round : {1, 5, 10})
        std::printf("round %d: %s\n", round, lines[round].line.c_str());
    EXPECT_EQ(first.frame, 2 * kTenRoundsLoop);
    EXPECT_NEAR(static_cast<double>(tenth.bytes), static_cast<double>(fifth.bytes), 0.02 * fifth.bytes);
    EXPECT_NEAR(static_cast<double>(tenth.blocks), static_cast<double>(fifth.blocks), 0.02 * fifth.blocks);
    EXPECT_LE(tenth.instances, first.instances);
    EXPECT_LE(tenth.structures, first.structures);
    EXPECT_LE(tenth.surfaces, first.surfaces);
    EXPECT_LE(tenth.textures, first.textures);
    EXPECT_LE(tenth.sounds, first.sounds);
    std::printf("frame time: round 1 %.3f ms, round 10 %.3f ms, ratio %.3f\n", first.frameMs, tenth.frameMs,
                tenth.frameMs / first.frameMs);
    if (tenth.frameMs > 1.1 * first.frameMs)
        std::printf("frame time: round 10 is more than 10%% over round 1 (the machine's load, or growth)\n");
    EXPECT_LE(tenth.frameMs, 1.5 * first.frameMs);
    EXPECT_GT(first.frameMs, 0);
}
