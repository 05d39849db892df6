// The game toured as a player tours it: the main program runs the bundle the content generator
// writes, headless on the test clock with a raw input file made from a key script, from the splash
// screens over every screen the menu opens, three rounds (classic, phantom, barrage with a pause)
// and the customisation hub's unlocks and choices, back to the menu; twice, for the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DataFile/ImageEncoders.h"
#include "Game.h"
#include "GameContent.h"
#include "GameTourScript.h"
#include "PlayRecording.h"
#include "PngRead.h"
#include "RunnerProcess.h"
#include "TempDir.h"
#include "host/Frame.h"
#include "host/Png.h"

namespace
{
using namespace gametour;

constexpr int32_t kTourEvery = 20;

struct TourRun
{
    RunnerProcessResult result;
    std::string save;
    std::string summary;
    std::string frames;
    std::vector<std::string> states; // the states the log names, in order
};

// A run of the main program over `input` with the save folder `saveFolder` under the root, which
// gets the tour's starting save.dat unless it keeps what an earlier run left (`keepSave`).
TourRun TourPlay(const TempDir& root, const std::string& name, const std::string& input, int32_t frames,
                 const std::string& saveFolder = "", bool keepSave = false)
{
    TourRun run;
    const std::string save = root.File((saveFolder.empty() ? name : saveFolder) + "/save");
    run.frames = root.File(name + "/frames");
    std::filesystem::create_directories(save);
    if (!keepSave) std::ofstream(save + "/save.dat", std::ios::binary) << TourSaveLine();
    run.result = RunnerProcess_Run("--bundle " + root.File("bundle") + " --save " + save +
                                       " --headless --test-clock --size 540x960 --frames " + std::to_string(frames) +
                                       " --dump-frames " + run.frames + " --every " + std::to_string(kTourEvery) +
                                       " --test-date 2024-03-12 -playback " + input,
                                   "env -u DISPLAY QF_AUDIO_DEVICE=manual");
    run.save = PlayRecording_Read(save + "/save.dat");
    run.summary = PlayRecording_Summary(run.result.output);
    const std::string tag = "GameState: ";
    for (size_t at = run.result.output.find(tag); at != std::string::npos; at = run.result.output.find(tag, at + 1))
    {
        const size_t start = at + tag.size();
        run.states.push_back(run.result.output.substr(start, run.result.output.find('\n', start) - start));
    }
    return run;
}

// The fresh run over the tour's save: the splash screens skipped to the menu, then the
// customisation hub turned to its character, rotodisc and background select pages.
TourScript TourReloadWrite()
{
    TourScript script;
    script.Wait(45);
    script.Press(PLAY_KEY_RETURN, 55);
    script.Press(PLAY_KEY_RETURN, 60);
    script.Press(PLAY_KEY_RETURN, 40);
    script.Press(PLAY_KEY_RETURN, 100);
    script.Screen("MenuState");
    script.MenuTo(kTourCustomisation);
    script.Press(PLAY_KEY_RETURN, 60);
    script.Press(PLAY_KEY_RIGHT, 40);
    script.Screen("CharacterSelectPage");
    script.Press(PLAY_KEY_RIGHT, 40);
    script.Press(PLAY_KEY_RIGHT, 40);
    script.Screen("RotodiscSelectPage");
    return script;
}

// Pixels of a picture within 2 of one of the sprite's frame colours.
int32_t TourCountSpritePixels(const PngPixels& picture, int32_t sprite)
{
    std::vector<uint32_t> colours;
    for (int32_t f = 0; f < content::Sprites()[static_cast<size_t>(sprite)].frames; ++f)
        colours.push_back(content::FrameColour(sprite, f));
    int32_t count = 0;
    for (const uint32_t pixel : picture.pixels)
        for (const uint32_t colour : colours)
        {
            bool near = true;
            for (int shift = 0; shift < 24 && near; shift += 8)
                near = std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) <= 2;
            if (near)
            {
                ++count;
                break;
            }
        }
    return count;
}

// The own sprite of a rotodisc type in the content lists, -1 when they give none.
int32_t TourRotodiscSprite(int32_t type)
{
#define QF_SPRITE(...)
#define QF_SCENERY(...)
#define QF_CHARACTER(...)
#define QF_ROTODISC(kind, index, key, frames) \
    if (type == (kind)) return (index);
#include "content/Sprites.inc"
#undef QF_SPRITE
#undef QF_ROTODISC
#undef QF_SCENERY
#undef QF_CHARACTER
    return -1;
}

// The colour most pixels of the picture have.
uint32_t TourMostFrequentColour(const PngPixels& picture)
{
    std::map<uint32_t, int32_t> counts;
    for (const uint32_t pixel : picture.pixels)
        ++counts[pixel];
    uint32_t best = 0;
    int32_t most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most) best = colour, most = count;
    return best;
}

// A picture written as a PNG into the build folder, for viewing.
void TourWritePicture(const PngPixels& picture, const std::string& name)
{
    std::vector<uint8_t> bytes(picture.pixels.size() * 4);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        for (int c = 0; c < 4; ++c)
            bytes[i * 4 + c] = static_cast<uint8_t>(picture.pixels[i] >> (8 * c));
    std::filesystem::create_directories(QF_TEST_OUTPUT_DIR);
    const std::vector<uint8_t> png = datafile::EncodePNG(bytes, picture.width, picture.height);
    std::ofstream(std::string(QF_TEST_OUTPUT_DIR) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

std::string TourDump(const std::string& folder, int32_t frame)
{
    char file[32];
    std::snprintf(file, sizeof file, "frame_%06d.png", frame - frame % kTourEvery);
    return folder + "/" + file;
}

// The screens' pictures tiled at a quarter of their size, six to a row, with the states' names in
// a text file beside it.
void TourWriteSheet(const std::vector<TourScreen>& screens, const std::vector<PngPixels>& pictures)
{
    std::vector<host::FrameImage> tiles;
    std::string names;
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const PngPixels& picture = pictures[i];
        names += std::to_string(i + 1) + " " + screens[i].state + " (frame " + std::to_string(screens[i].leave) + ")\n";
        host::FrameImage frame;
        frame.Resize(picture.width, picture.height);
        std::memcpy(frame.rgba.data(), picture.pixels.data(), frame.rgba.size());
        tiles.push_back(host::Frame_Shrink(frame, 4));
    }
    std::filesystem::create_directories(QF_TEST_OUTPUT_DIR);
    std::string error;
    EXPECT_TRUE(host::Png_Write(std::string(QF_TEST_OUTPUT_DIR) + "/GameTour-contact_sheet.png",
                                host::Frame_Tile(tiles, host::FRAME_SHEET_COLUMNS), &error))
        << error;
    std::ofstream(std::string(QF_TEST_OUTPUT_DIR) + "/GameTour-contact_sheet.txt") << names;
}
} // namespace

// The tour, twice: every screen the script means to reach is named in the log, drawn (more than
// one colour) and not frozen (not the picture before it); the save holds the three rounds, the
// unlocks and the choices; the second run gives the same summary and the same bytes in every
// dumped frame.
TEST(GameTour, EveryScreenFromTheSplashBackToTheMenu)
{
    TempDir root;
    std::string error;
    ASSERT_TRUE(content::WriteBundle(root.File("bundle"), &error)) << error;
    const TourScript script = TourWrite();
    const std::string input = root.File("input.raw");
    ASSERT_TRUE(PlayRecording_Write(input, script.Holds(), script.Frames(), script.Touches()));

    // The second run, for the same bytes, plays beside the first: each is a process of its own.
    std::future<TourRun> secondRun =
        std::async(std::launch::async, [&] { return TourPlay(root, "second", input, script.Frames()); });
    const TourRun first = TourPlay(root, "first", input, script.Frames());
    const std::string& output = first.result.output;
    ASSERT_EQ(first.result.status, 0) << output;
    for (const char* report : {"ERROR in", "FATAL ERROR", "Unhandled exception", "uncaught", "AddressSanitizer",
                               "not part of this build", "Unable to find", "cut short"})
        EXPECT_EQ(output.find(report), std::string::npos) << report << "\n" << output;

    // Each screen is named in the log, in the script's order.
    size_t next = 0;
    for (const TourScreen& screen : script.Screens())
    {
        size_t at = next;
        while (at < first.states.size() && first.states[at] != screen.state)
            ++at;
        EXPECT_LT(at, first.states.size()) << screen.state << " after state " << next;
        if (at < first.states.size()) next = at + 1;
    }

    // Each screen's picture is drawn and differs from the one before it.
    std::vector<PngPixels> pictures;
    for (const TourScreen& screen : script.Screens())
    {
        pictures.push_back(ReadPngPixels(TourDump(first.frames, screen.leave - 1)));
        const PngPixels& picture = pictures.back();
        ASSERT_EQ(picture.width, 540) << screen.state;
        std::set<uint32_t> colours(picture.pixels.begin(), picture.pixels.end());
        EXPECT_GT(colours.size(), 1u) << screen.state;
        if (pictures.size() > 1)
        {
            EXPECT_NE(picture.pixels, pictures[pictures.size() - 2].pixels) << screen.state;
        }
    }
    TourWriteSheet(script.Screens(), pictures);
    std::printf("tour: %d frames, contact sheet %s/GameTour-contact_sheet.png\n", script.Frames(), QF_TEST_OUTPUT_DIR);

    // The save: three rounds booked (one a mode), three unlocks and the choices made.
    const std::string& save = first.save;
    for (const char* deaths : {"totalDeaths", "phantomTotalDeaths", "barrageTotalDeaths"})
        EXPECT_EQ(PlayRecording_Number(save, deaths), 1) << deaths << "\n" << save;
    EXPECT_EQ(PlayRecording_Number(save, "unlockedModes"), 7) << save;
    for (const char* unlocked : {"unlockedCharacters", "unlockedRotodiscs", "unlockedBackgrounds"})
        EXPECT_NE(PlayRecording_Field(save, unlocked), "[0]") << unlocked << "\n" << save;
    EXPECT_LT(PlayRecording_Number(save, "tickets"), 100) << save;
    // The choices: each a change from the record's item 0.
    const int32_t character = static_cast<int32_t>(PlayRecording_Number(save, "characterIndex"));
    const int32_t rotodisc = static_cast<int32_t>(PlayRecording_Number(save, "rotodiscIndex"));
    std::printf("tour: chose character %d, rotodisc %d, background %s\n", character, rotodisc,
                PlayRecording_Field(save, "gameBackgroundIndex").c_str());
    EXPECT_NE(character, 0) << save;
    EXPECT_NE(rotodisc, 0) << save;
    EXPECT_NE(PlayRecording_Number(save, "gameBackgroundIndex"), 0) << save;
    // Each choice is the item its unlock won, found again on the selection screen after a step away.
    for (const auto& [unlocked, chosen] : {std::pair{"unlockedCharacters", "characterIndex"},
                                           std::pair{"unlockedRotodiscs", "rotodiscIndex"},
                                           std::pair{"unlockedBackgrounds", "gameBackgroundIndex"}})
        EXPECT_EQ(PlayRecording_Field(save, unlocked), "[0.0," + PlayRecording_Field(save, chosen) + "]")
            << chosen << "\n" << save;
    // The settings: each screen's change, stored as it closed or as the hub closed.
    const struct
    {
        const char* field;
        const char* value;
    } settings[] = {{"playMusic", "0.25"},        {"camShakeAmt", "0.5"}, {"scoreDisplay", "false"},
                    {"scoreDisplayOffsetX", "70.0"}, {"timeupDisplay", "false"}, {"controls", "1.0"},
                    {"backgroundIndex", "1.0"}};
    for (const auto& [field, value] : settings)
        EXPECT_EQ(PlayRecording_Field(save, field), value) << field << "\n" << save;
    // The layout of the tate screen mode, which the game keeps in the second file.
    const std::string layout = PlayRecording_Read(root.File("first/save/btn_landscape_config.json"));
    EXPECT_NE(layout.find("\"buttonYOffset\":40"), std::string::npos) << layout;

    // A tour that went astray is not compared.
    ASSERT_FALSE(HasFailure()) << output;
    const TourRun second = secondRun.get();
    ASSERT_EQ(second.result.status, 0) << second.result.output;
    EXPECT_FALSE(first.summary.empty());
    EXPECT_EQ(second.summary, first.summary);
    EXPECT_EQ(second.save, first.save);
    int32_t compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(first.frames))
    {
        const std::string other = second.frames + "/" + entry.path().filename().string();
        EXPECT_TRUE(PlayRecording_Read(entry.path().string()) == PlayRecording_Read(other)) << other;
        ++compared;
    }
    EXPECT_EQ(compared, script.Frames() / kTourEvery + (script.Frames() % kTourEvery != 0 ? 1 : 0));

    // A fresh run over the tour's save shows its choices: the menu on the "LIME" tile, the
    // customisation hub's select pages with the chosen character and the chosen rotodisc.
    const TourScript reload = TourReloadWrite();
    const std::string reloadInput = root.File("reload.raw");
    ASSERT_TRUE(PlayRecording_Write(reloadInput, reload.Holds(), reload.Frames()));
    const TourRun fresh = TourPlay(root, "reload", reloadInput, reload.Frames(), "first", true);
    ASSERT_EQ(fresh.result.status, 0) << fresh.result.output;
    const PngPixels menu = ReadPngPixels(TourDump(fresh.frames, reload.Screens()[0].leave - 1));
    const PngPixels characterPage = ReadPngPixels(TourDump(fresh.frames, reload.Screens()[1].leave - 1));
    const PngPixels rotodiscPage = ReadPngPixels(TourDump(fresh.frames, reload.Screens()[2].leave - 1));
    ASSERT_EQ(menu.width, 540);
    for (const auto& [picture, name] : {std::pair{&menu, "menu"}, std::pair{&characterPage, "character_page"},
                                        std::pair{&rotodiscPage, "rotodisc_page"}})
        TourWritePicture(*picture, std::string("GameTour-reload_") + name + ".png");
    // The menu's background, its most frequent colour, is the tile the settings chose, as the tour
    // left it on its last frame, and not the random tile the tour began with.
    const PngPixels tourEnd = ReadPngPixels(TourDump(first.frames, script.Frames() - 1));
    EXPECT_EQ(TourMostFrequentColour(menu), TourMostFrequentColour(tourEnd));
    EXPECT_NE(TourMostFrequentColour(menu), TourMostFrequentColour(pictures[3])) << "the first menu";
    // The chosen rotodisc of its own is drawn in its sprite's colours, and disc 0 not (a random or
    // mixed entry, a negative index, shows no one sprite: then only disc 0 is gone). The character
    // page is written for viewing only: the generated sprites give every character's display the
    // same square.
    const int32_t shownDisc = rotodisc >= 0 ? TourCountSpritePixels(rotodiscPage, TourRotodiscSprite(rotodisc)) : 0;
    if (rotodisc >= 0)
    {
        EXPECT_GT(shownDisc, 1000) << "rotodisc " << rotodisc;
    }
    EXPECT_LT(TourCountSpritePixels(rotodiscPage, TourRotodiscSprite(0)), rotodisc >= 0 ? shownDisc / 10 : 1000)
        << "rotodisc " << rotodisc;
}
