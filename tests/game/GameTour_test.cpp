// The game toured as a player tours it: the main program runs the bundle the content generator
// writes, headless on the test clock with a raw input file made from a key script, from the splash
// screens over every screen the menu opens, three rounds (classic, phantom, barrage with a pause)
// and the customisation hub's unlocks and choices, back to the menu; twice, for the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "GameContent.h"
#include "PlayRecording.h"
#include "PngRead.h"
#include "RunnerProcess.h"
#include "TempDir.h"
#include "host/Frame.h"
#include "host/Png.h"

namespace
{
constexpr int32_t kTourEvery = 20;

// One screen of the tour: the state the log names as it becomes the top, and the frame of the
// press that leaves it (its picture is the dump just before that press).
struct TourScreen
{
    std::string state;
    int32_t leave;
};

// The key script of the tour, written as a player's presses one after another: each press is held
// two frames and followed by a wait.
class TourScript
{
  public:
    void Press(int32_t key, int32_t wait)
    {
        m_holds.push_back({m_at, 2, key});
        m_at += wait;
    }
    void Wait(int32_t frames) { m_at += frames; }
    // The menu's cursor moved to option `option` (the menu keeps it while a screen lies over it).
    void MenuTo(int32_t option)
    {
        for (; m_menu < option; ++m_menu)
            Press(PLAY_KEY_DOWN, 12);
        for (; m_menu > option; --m_menu)
            Press(PLAY_KEY_UP, 12);
    }
    void MenuNew() { m_menu = 0; }
    // The screen now on top is left by the next press.
    void Screen(const std::string& state) { m_screens.push_back({state, m_at}); }

    int32_t Frames() const { return m_at + 60; }
    const std::vector<PlayHold>& Holds() const { return m_holds; }
    const std::vector<TourScreen>& Screens() const { return m_screens; }

  private:
    std::vector<PlayHold> m_holds;
    std::vector<TourScreen> m_screens;
    int32_t m_at = 0;
    int32_t m_menu = 0;
};

// The menu's options on the touch build, in order.
enum TourMenuOption
{
    kTourStart,
    kTourCustomisation,
    kTourGameServices,
    kTourStats,
    kTourSettings,
    kTourCredits,
};

// A round from the menu: "start_game" opens the mode selection on the mode played last, `page`
// presses of "right" go on from it to the mode wanted, "select" confirms; the player stands still (a jump key is also "up", which would move
// the game-over screen's cursor) until a rotodisc ends the round (once paused and resumed, when
// `pause`); the game-over screen's "quit" (two options down) leads to the menu.
void TourRound(TourScript& script, int32_t page, bool pause)
{
    script.MenuTo(kTourStart);
    script.Press(PLAY_KEY_RETURN, 90);
    script.Screen("ModeSelectionState");
    for (int32_t i = 0; i < page; ++i)
        script.Press(PLAY_KEY_RIGHT, 40);
    script.Press(PLAY_KEY_RETURN, 120);
    script.Screen("GamePlayState");
    if (pause)
    {
        script.Press(PLAY_KEY_BACK, 60);
        script.Screen("PauseState");
        script.Press(PLAY_KEY_BACK, 20);
    }
    script.Wait(400);
    script.Screen("GameOverState");
    script.Press(PLAY_KEY_DOWN, 12);
    script.Press(PLAY_KEY_DOWN, 12);
    script.Press(PLAY_KEY_RETURN, 120);
    script.MenuNew();
}

TourScript TourWrite()
{
    TourScript script;
    // The splash video, the logo, the title's intro and its closing band, as a returning player
    // skips them.
    script.Wait(45);
    script.Screen("SplashVideoState");
    script.Press(PLAY_KEY_RETURN, 55);
    script.Screen("SplashArcadeState");
    script.Press(PLAY_KEY_RETURN, 60);
    script.Screen("TitleState");
    script.Press(PLAY_KEY_RETURN, 40);
    script.Press(PLAY_KEY_RETURN, 100);
    script.Screen("MenuState");

    // The three rounds (classic, phantom, barrage), the last one paused and resumed.
    TourRound(script, 0, false);
    TourRound(script, 1, false);
    TourRound(script, 1, true);

    script.MenuTo(kTourStats);
    script.Press(PLAY_KEY_RETURN, 60);
    script.Screen("StatsState");
    script.Press(PLAY_KEY_BACK, 40);

    script.MenuTo(kTourCredits);
    script.Press(PLAY_KEY_RETURN, 60);
    script.Screen("CreditsState");
    script.Press(PLAY_KEY_BACK, 40);

    script.MenuTo(kTourSettings);
    script.Press(PLAY_KEY_RETURN, 60);
    script.Screen("SettingsState");
    script.Press(PLAY_KEY_BACK, 40);

    // The customisation hub: each kind's unlock page opens its gachapon screen (tapped through to
    // the prize), each select page its selection screen, where "left" steps from the chosen item
    // to the last entry, a random pick, and "select" confirms it.
    script.MenuTo(kTourCustomisation);
    script.Press(PLAY_KEY_RETURN, 60);
    script.Screen("CharactersState");
    const char* kinds[][2] = {{"CharacterUnlockState", "CharacterSelectState"},
                              {"RotodiscUnlockState", "RotodiscSelectState"},
                              {"BackgroundUnlockState", "BackgroundSelectState"}};
    for (const auto& [unlock, select] : kinds)
    {
        script.Press(PLAY_KEY_RETURN, 60);
        script.Screen(unlock);
        for (int i = 0; i < 4; ++i)
            script.Press(PLAY_KEY_RETURN, 60);
        script.Press(PLAY_KEY_RIGHT, 40);
        script.Press(PLAY_KEY_RETURN, 60);
        script.Screen(select);
        script.Press(PLAY_KEY_LEFT, 30);
        script.Press(PLAY_KEY_RETURN, 60);
        script.Press(PLAY_KEY_RIGHT, 40);
    }
    script.Press(PLAY_KEY_BACK, 60);
    return script;
}

// save.dat of a player with every mode open and tickets for the three unlocks.
std::string TourSaveLine()
{
    return content::ReturningPlayerSave({{"unlockedModes", "7.0"}, {"tickets", "100.0"}});
}

struct TourRun
{
    RunnerProcessResult result;
    std::string save;
    std::string summary;
    std::string frames;
    std::vector<std::string> states; // the states the log names, in order
};

TourRun TourPlay(const TempDir& root, const std::string& name, const std::string& input, int32_t frames)
{
    TourRun run;
    const std::string save = root.File(name + "/save");
    run.frames = root.File(name + "/frames");
    std::filesystem::create_directories(save);
    std::ofstream(save + "/save.dat", std::ios::binary) << TourSaveLine();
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
    ASSERT_TRUE(PlayRecording_Write(input, script.Holds(), script.Frames()));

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
        if (pictures.size() > 1) EXPECT_NE(picture.pixels, pictures[pictures.size() - 2].pixels) << screen.state;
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

    // A tour that went astray is not played again.
    ASSERT_FALSE(HasFailure()) << output;
    const TourRun second = TourPlay(root, "second", input, script.Frames());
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
}
