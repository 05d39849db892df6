// The game played through as a new user plays it: the main program runs the bundle the content
// generator writes, headless on the test clock with a raw input file made from a key script, from
// the splash screens over the menu through a classic round to the game-over screen, twice; and the
// bundle's own attract play, as the run command plays it, with its contact sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Game.h"
#include "GameContent.h"
#include "IO/IO_Main.h"
#include "PngRead.h"
#include "PlayRecording.h"
#include "RunnerProcess.h"
#include "TempDir.h"

namespace
{
// The run ends 20 s in, some 12 s after the round's fatal hit, with the game-over screen open.
constexpr int32_t kPlayThroughFrames = 1200;
constexpr int32_t kPlayThroughEvery = 30;
// Returning players may skip: the press at frame 45 skips the splash video, the one at 100 the
// logo, the one at 160 the title's intro, the one at 200 starts the title's closing band, and the
// one at 300 picks "start_game", the first option of the menu. The round starts about 50 frames
// later.
constexpr int32_t kPlayThroughMenuPress = 300;
const int32_t kPlayThroughPresses[] = {45, 100, 160, 200, kPlayThroughMenuPress};
constexpr int32_t kPlayThroughFirstHop = 378;
// The dump 2 s after the menu press, past the first landing: the round this script plays lasts
// under two seconds (its one scoring landing comes about frame 402, the fatal hit about frame 446).
constexpr int32_t kPlayThroughMidRound = kPlayThroughMenuPress + 120;

// The key script: the presses that pass the splash video, the logo and the title and pick
// "start_game", then hops (jump held 12 frames in every 45) to the end of the run.
std::vector<PlayHold> PlayThroughScript()
{
    std::vector<PlayHold> holds;
    for (const int32_t frame : kPlayThroughPresses)
        holds.push_back({frame, 2, PLAY_KEY_RETURN});
    for (int32_t frame = kPlayThroughFirstHop; frame < kPlayThroughFrames; frame += 45)
        holds.push_back({frame, 12, PLAY_KEY_UP});
    return holds;
}

struct PlayThroughRun
{
    RunnerProcessResult result;
    std::string save;      // save.dat afterwards
    std::string summary;   // the summary line
    std::string midRound;  // the mid-round dump's path
};

PlayThroughRun PlayThroughPlay(const TempDir& root, const std::string& name, const std::string& input)
{
    PlayThroughRun run;
    const std::string save = root.File(name + "/save"), frames = root.File(name + "/frames");
    std::filesystem::create_directories(save);
    std::ofstream(save + "/save.dat", std::ios::binary) << content::ReturningPlayerSave();
    run.result = RunnerProcess_Run("--bundle " + root.File("bundle") + " --save " + save +
                                       " --headless --test-clock --size 540x960 --frames " +
                                       std::to_string(kPlayThroughFrames) + " --dump-frames " + frames +
                                       " --every " + std::to_string(kPlayThroughEvery) +
                                       " --test-date 2024-03-12 -playback " + input,
                                   "env -u DISPLAY QF_AUDIO_DEVICE=manual");
    run.save = PlayRecording_Read(save + "/save.dat");
    run.summary = PlayRecording_Summary(run.result.output);
    char file[32];
    std::snprintf(file, sizeof file, "frame_%06d.png", kPlayThroughMidRound);
    run.midRound = frames + "/" + file;
    return run;
}

bool PlayThroughNear(uint32_t rgba, uint32_t bgr, int tolerance = 2)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((rgba >> shift) & 0xFF) - static_cast<int>((bgr >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}
} // namespace

// The whole road, twice: the round is booked once, the score is what the landings earned and the
// tickets grow by its reward; the second run gives the same save fields, summary and frame.
TEST(GamePlayThrough, AClassicRoundFromTheMenuToGameOver)
{
    TempDir root;
    std::string error;
    ASSERT_TRUE(content::WriteBundle(root.File("bundle"), &error)) << error;
    const std::string input = root.File("input.raw");
    ASSERT_TRUE(PlayRecording_Write(input, PlayThroughScript(), kPlayThroughFrames));
    ASSERT_EQ(std::filesystem::file_size(input), static_cast<uintmax_t>(kPlayThroughFrames) * IO_RAW_FRAME_BYTES);

    const PlayThroughRun first = PlayThroughPlay(root, "first", input);
    const std::string& output = first.result.output;
    ASSERT_EQ(first.result.status, 0) << output;
    for (const char* report : {"ERROR in", "FATAL ERROR", "Unhandled exception", "uncaught", "AddressSanitizer"})
        EXPECT_EQ(output.find(report), std::string::npos) << report << "\n" << output;
    EXPECT_EQ(output.find("cut short"), std::string::npos) << output;

    // The game-over screen booked the round once. With the test clock's fixed start the seeded
    // round is the same every time: the player jumps one rotodisc and lands about frame 402, then
    // is hit about frame 446; one point per disc in classic.
    const std::string& save = first.save;
    ASSERT_FALSE(save.empty());
    EXPECT_EQ(PlayRecording_Number(save, "totalDeaths"), 1) << save;
    const double score = PlayRecording_Number(save, "highscore");
    EXPECT_GE(score, 1) << save;
    EXPECT_EQ(score, PlayRecording_Number(save, "totalRotos")) << save;
    // The reward is a tenth of a ticket per point in a classic round (no bonus event on that
    // day), kept to tenths: 10 tickets before.
    EXPECT_NEAR(PlayRecording_Number(save, "tickets"), (std::round(10.0 * 10) + std::round(score / 10 * 10)) / 10, 1e-9)
        << save;
    EXPECT_EQ(PlayRecording_Field(save, "playedTutorial"), "true") << save;
    // The game-over screen lies over the round: the room is still the play room.
    EXPECT_NE(first.summary.find("summary: frames " + std::to_string(kPlayThroughFrames) + ", room play,"),
              std::string::npos)
        << first.summary;

    // The mid-round frame, by the pixels it can predict: view 180 x 320 at 3 pixels per unit, the
    // panel at (90 - 70 s, 26) and 140 x 190 units at scale s = 1.225, its frame ring covering
    // (140 + 6) / 16 - 3 units of it at the sides and (190 + 6) / 16 - 3 at the top and bottom.
    const PngPixels frame = ReadPngPixels(first.midRound);
    ASSERT_EQ(frame.width, 540) << first.midRound;
    ASSERT_EQ(frame.height, 960);
    std::filesystem::create_directories(QF_TEST_OUTPUT_DIR);
    std::filesystem::copy_file(first.midRound, std::string(QF_TEST_OUTPUT_DIR) + "/GamePlayThrough-mid_round.png",
                               std::filesystem::copy_options::overwrite_existing);
    const auto pixel = [&](double x, double y)
    { return frame.pixels[static_cast<size_t>(std::lround(y * 3)) * 540 + static_cast<size_t>(std::lround(x * 3))]; };
    constexpr double kScale = 1.225, kPanelX = 90 - 70 * kScale, kPanelY = 26;
    // Background 0's plain quad in bgColor[0] (the background effects are off) over most of a grid
    // of field points clear of the score in the middle; rotodiscs cover a few.
    int points = 0, hits = 0;
    for (double v = 12; v <= 150; v += 12)
    {
        if (v > 60 && v < 115) continue;
        for (double u = 10; u <= 130; u += 12, ++points)
            hits += PlayThroughNear(pixel(kPanelX + u * kScale, kPanelY + v * kScale), 0xE3E3E3) ? 1 : 0;
    }
    EXPECT_GE(hits, points * 3 / 4) << hits << " of " << points;
    // The room's colour around the panel: above it and below the timer.
    for (const auto& [x, y] : {std::pair{60.0, 12.0}, std::pair{90.0, 12.0}, std::pair{90.0, 310.0}})
        EXPECT_TRUE(PlayThroughNear(pixel(x, y), 0x1A1A1A)) << x << "," << y << std::hex << " " << pixel(x, y);
    // The timer fill 10 units into the bar, at (90 - 69 s, 26 + 198 s): the fill sprite's colour
    // tinted 0x24CBDD, in the rows below its frame-number texel.
    const uint32_t texel = content::FrameColour(game::spr::spr_timer_fill.index, 0);
    uint32_t fill = 0;
    for (int shift = 0; shift < 24; shift += 8)
        fill |= static_cast<uint32_t>(std::lround(((texel >> shift) & 0xFF) * ((0x24CBDDu >> shift) & 0xFF) / 255.0))
                << shift;
    const double timerX = 90 - 69 * kScale, timerY = 26 + 198 * kScale;
    EXPECT_TRUE(PlayThroughNear(pixel(timerX + 10, timerY + 3 * kScale), fill, 3))
        << std::hex << pixel(timerX + 10, timerY + 3 * kScale) << " " << fill;

    // The same script again: the same booking, summary and mid-round bytes.
    const PlayThroughRun second = PlayThroughPlay(root, "second", input);
    ASSERT_EQ(second.result.status, 0) << second.result.output;
    for (const char* field : {"totalDeaths", "highscore", "totalRotos", "tickets", "playedTutorial", "suddenDeathCount"})
        EXPECT_EQ(PlayRecording_Field(second.save, field), PlayRecording_Field(save, field)) << field;
    EXPECT_EQ(second.summary, first.summary);
    EXPECT_TRUE(PlayRecording_Read(second.midRound) == PlayRecording_Read(first.midRound)) << "the mid-round frame";
}

// The attract play the run command shows without a display, run as the command runs it: the
// bundle's switches and input file, a save folder of its own holding the bundle's save, and a
// contact sheet, whose path follows the summary line. The bundle's input file is the one the
// generator's key script makes, one image for each frame the switches run. The sheet's tiles, one
// a second, show the title at second 3, the menu at 4 and 5 and the play field at 7, and no tile
// after the launch image is blank or the one before it.
TEST(GamePlayThrough, TheBundlesAttractPlayShowsTheTitleTheMenuAndThePlayField)
{
    TempDir root;
    std::string error;
    ASSERT_TRUE(content::WriteBundle(root.File("bundle"), &error)) << error;
    const std::string attract = root.File("bundle/games/attract/");
    const content::AttractPlay play = content::AttractScript();
    const std::vector<uint8_t> made = datafile::PlayRecording_Bytes(play.holds, play.frames);
    const std::string input = PlayRecording_Read(attract + "input.raw");
    EXPECT_TRUE(input == std::string(made.begin(), made.end())) << input.size() << " bytes";
    std::vector<std::string> switches;
    std::ifstream list(attract + "switches.txt");
    for (std::string line; std::getline(list, line);)
        switches.push_back(line);
    const auto frames = std::find(switches.begin(), switches.end(), "--frames");
    ASSERT_TRUE(frames != switches.end() && frames + 1 != switches.end());
    EXPECT_EQ(input.size(), std::stoul(*(frames + 1)) * IO_RAW_FRAME_BYTES);

    const std::string save = root.File("save"), sheet = root.File("attract/contact_sheet.png");
    std::filesystem::create_directories(save);
    std::filesystem::copy_file(attract + "save.dat", save + "/save.dat");
    std::string args;
    for (const std::string& word : switches)
        args += word + " ";
    const RunnerProcessResult result = RunnerProcess_Run(args + "--bundle " + root.File("bundle") + " --save " + save +
                                                             " -playback " + attract + "input.raw --contact-sheet " + sheet,
                                                         "env -u DISPLAY");
    const std::string& output = result.output;
    ASSERT_EQ(result.status, 0) << output;
    for (const char* report : {"ERROR in", "FATAL ERROR", "Unhandled exception", "uncaught", "AddressSanitizer",
                               "not part of this build", "Unable to find", "cut short"})
        EXPECT_EQ(output.find(report), std::string::npos) << report << "\n" << output;
    size_t at = 0;
    for (const char* state : {"TitleState", "MenuState", "GamePlayState", "GameOverState"})
    {
        at = output.find(std::string("GameState: ") + state + "\n", at);
        ASSERT_NE(at, std::string::npos) << state << "\n" << output;
    }
    const std::string summary = PlayRecording_Summary(output);
    EXPECT_NE(output.find(summary + "\ncontact sheet: " + sheet + " (11 frames, one a second)\n"), std::string::npos)
        << output;

    // Eleven tiles of 135 x 240, six to a row.
    const PngPixels tiles = ReadPngPixels(sheet);
    ASSERT_EQ(tiles.width, 6 * 135) << sheet;
    ASSERT_EQ(tiles.height, 2 * 240);
    std::filesystem::create_directories(QF_TEST_OUTPUT_DIR);
    std::filesystem::copy_file(sheet, std::string(QF_TEST_OUTPUT_DIR) + "/GamePlayThrough-attract_contact_sheet.png",
                               std::filesystem::copy_options::overwrite_existing);
    const auto tile = [&](int32_t second)
    {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 135; ++x)
                pixels.push_back(tiles.pixels[static_cast<size_t>(second / 6 * 240 + y) * tiles.width + second % 6 * 135 + x]);
        return pixels;
    };
    const auto count = [](const std::vector<uint32_t>& pixels, uint32_t bgr)
    { return std::count_if(pixels.begin(), pixels.end(), [bgr](uint32_t rgba) { return PlayThroughNear(rgba, bgr); }); };
    for (int32_t second = 1; second < 11; ++second)
    {
        const std::vector<uint32_t> pixels = tile(second);
        EXPECT_GT(std::set<uint32_t>(pixels.begin(), pixels.end()).size(), 1u) << "second " << second;
        EXPECT_NE(pixels, tile(second - 1)) << "second " << second;
    }
    // The title: the upper title sprite's colour over more than a few pixels.
    const uint32_t title = content::FrameColour(game::spr::spr_title_upper.index, 0) & 0xFFFFFFu;
    EXPECT_GE(count(tile(3), title), 100) << std::hex << title;
    // The menu, at seconds 4 and 5: the text of its options in their colour (the letters shake a
    // little, so the two tiles together), over a backdrop of one colour that covers nine tenths of
    // both and at most a tenth of the title's and the play field's.
    EXPECT_GE(count(tile(4), 0xABBEA3) + count(tile(5), 0xABBEA3), 20);
    const uint32_t backdrop = tile(4)[135 * 120] & 0xFFFFFFu;
    for (const int32_t second : {4, 5})
        EXPECT_GE(count(tile(second), backdrop), 135 * 240 * 9 / 10) << "second " << second << std::hex << " " << backdrop;
    for (const int32_t second : {3, 7})
        EXPECT_LE(count(tile(second), backdrop), 135 * 240 / 10) << "second " << second << std::hex << " " << backdrop;
    // The play field: background 0's plain quad (the background effects are off) over an eighth of
    // the tile, a colour neither the title nor the menu shows.
    EXPECT_GE(count(tile(7), 0xE3E3E3), 135 * 240 / 8);
    EXPECT_EQ(count(tile(3), 0xE3E3E3) + count(tile(5), 0xE3E3E3), 0);
}
