// The tour of the game's screens as a key script: a player's presses from the splash screens over
// every screen the menu opens (three rounds, the statistics, the credits, the settings hub of the
// touch build with each of its screens, the customisation hub's unlocks and choices) back to the
// menu, with the frames at which each screen is left, and the save.dat it starts from.
// Header-only: the tour's test and its benchmark share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GameContent.h"
#include "PlayRecording.h"

namespace gametour
{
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
    // A finger dragged from (x0, y0) to (x1, y1), in units of the 180 x 320 view (3 pixels each),
    // over `frames` frames from now, then a wait after it is lifted.
    void Drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t frames, int32_t wait)
    {
        m_touches.push_back({m_at, frames, x0 * 3, y0 * 3, x1 * 3, y1 * 3});
        m_at += frames + wait;
    }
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
    const std::vector<PlayTouch>& Touches() const { return m_touches; }
    const std::vector<TourScreen>& Screens() const { return m_screens; }

  private:
    std::vector<PlayHold> m_holds;
    std::vector<PlayTouch> m_touches;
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
inline void TourRound(TourScript& script, int32_t page, bool pause)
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

// A slider of the settings screens: its track runs 96 units from x 42 (the 100-unit base sprite
// centred on the view starts at 40, the track is inset 2 units), its knob sits 4 units below the slider's y, at the point of
// the track its value gives. `Slide` drags the knob from `from` to `to` (values 0 to 1).
inline void TourSlide(TourScript& script, int32_t sliderY, double from, double to)
{
    const auto knobX = [](double value) { return static_cast<int32_t>(42 + 96 * value + 0.5); };
    script.Drag(knobX(from), sliderY + 4, knobX(to), sliderY + 4, 20, 30);
}

// The settings hub of the touch build and every screen it opens, each changing one setting: the
// music volume to a quarter, the camera shake to a half, the score hidden and moved to the right
// edge, the time-up display off, control mode B, the buttons raised by half the layout editor's
// range, the menu background two tiles on (from the random tile to "LIME"). Each screen closes with
// "select" or "quit" and the screens that store do so as they close.
inline void TourSettings(TourScript& script)
{
    script.MenuTo(kTourSettings);
    script.Press(PLAY_KEY_RETURN, 60);
    script.Screen("SettingsState");
    // "audio": the music slider at 100 units above the centre.
    script.Press(PLAY_KEY_RETURN, 50);
    TourSlide(script, 60, 1.0, 0.25);
    script.Screen("AudioVolumeState");
    script.Press(PLAY_KEY_RETURN, 40);
    // "gameplay": the camera shake screen, the score display screens, the time-up switch.
    script.Press(PLAY_KEY_DOWN, 12);
    script.Press(PLAY_KEY_RETURN, 50);
    script.Screen("GamePlaySettingsState");
    script.Press(PLAY_KEY_RETURN, 50);
    TourSlide(script, 60, 1.0, 0.5);
    script.Screen("CameraSettingsState");
    script.Press(PLAY_KEY_RETURN, 40);
    script.Press(PLAY_KEY_DOWN, 12);
    script.Press(PLAY_KEY_RETURN, 50);
    script.Screen("ScoreDisplayState");
    script.Press(PLAY_KEY_RETURN, 20); // visibility off
    script.Press(PLAY_KEY_DOWN, 12);
    script.Press(PLAY_KEY_RETURN, 50);
    // The horizontal position, 136 units above the centre: from the middle (offset 0) to the right.
    TourSlide(script, 24, 0.5, 1.0);
    script.Screen("ScoreDisplayConfigState");
    script.Press(PLAY_KEY_RETURN, 40);
    script.Press(PLAY_KEY_BACK, 40);
    script.Press(PLAY_KEY_DOWN, 12);
    script.Press(PLAY_KEY_RETURN, 20); // time-up display off
    script.Press(PLAY_KEY_BACK, 40);
    // "controls": mode B, then the layout editor's height slider (130 above the centre) from 0 to
    // the middle of its range.
    script.Press(PLAY_KEY_DOWN, 12);
    script.Press(PLAY_KEY_RETURN, 50);
    script.Screen("ButtonModeState");
    script.Press(PLAY_KEY_RETURN, 30);
    script.Press(PLAY_KEY_DOWN, 12);
    script.Press(PLAY_KEY_RETURN, 50);
    TourSlide(script, 30, 0.0, 0.5);
    script.Screen("ButtonConfigState");
    script.Press(PLAY_KEY_RETURN, 40);
    script.Press(PLAY_KEY_BACK, 40);
    // "background", two options further down, twice.
    script.Press(PLAY_KEY_DOWN, 12);
    script.Press(PLAY_KEY_DOWN, 12);
    script.Press(PLAY_KEY_RETURN, 20);
    script.Press(PLAY_KEY_RETURN, 40);
    script.Press(PLAY_KEY_BACK, 40);
}

inline TourScript TourWrite()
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

    // The customisation hub: each kind's unlock page opens its gachapon screen. The machine spins
    // (up to a second), charges (two seconds) and drops the capsule (half a second) before "select"
    // opens it, and only then; a second "select" closes the revealed prize, and the hub stands on
    // the kind's select page with the prize chosen. "select" opens the selection screen on it,
    // "right" steps to the first locked item, "left" back to the prize, which "select" confirms;
    // "right" turns the hub to the next kind's unlock page.
    script.MenuTo(kTourCustomisation);
    script.Press(PLAY_KEY_RETURN, 60);
    script.Screen("CharactersState");
    const char* kinds[][2] = {{"CharacterUnlockState", "CharacterSelectState"},
                              {"RotodiscUnlockState", "RotodiscSelectState"},
                              {"BackgroundUnlockState", "BackgroundSelectState"}};
    for (const auto& [unlock, select] : kinds)
    {
        script.Press(PLAY_KEY_RETURN, 250);
        script.Press(PLAY_KEY_RETURN, 60);
        script.Screen(unlock);
        script.Press(PLAY_KEY_RETURN, 60);
        script.Press(PLAY_KEY_RETURN, 60);
        script.Press(PLAY_KEY_RIGHT, 30);
        script.Press(PLAY_KEY_LEFT, 30);
        script.Screen(select);
        script.Press(PLAY_KEY_RETURN, 60);
        script.Press(PLAY_KEY_RIGHT, 40);
    }
    script.Press(PLAY_KEY_BACK, 60);

    // The settings last: their control mode and raised buttons then stay for the reloaded run.
    TourSettings(script);
    return script;
}

// save.dat of a player with every mode open and tickets for the three unlocks.
inline std::string TourSaveLine()
{
    return content::ReturningPlayerSave({{"unlockedModes", "7.0"}, {"tickets", "100.0"}});
}
} // namespace gametour
