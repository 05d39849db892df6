// The settings screen frame and the six value screens in the running game: the stack's calls of a
// pushed and popped screen, covering, the hand-on of the bus, the store on exit, the audio sliders
// and meters, the camera shake preview, the score position and size mappings, and the audio
// screen's pixels read back from EGL (every screen also written as a PNG).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "SettingsRig.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Log;
using host::HostInputType;
using settingsrig::SettingsRig;

// The six screens, made over the rig's buttons and the given preview.
enum class SettingsScreen
{
    Audio,
    Camera,
    Score,
    DesktopAudio,
    DesktopCamera,
    DesktopScore
};
bool SettingsIsDesktop(SettingsScreen screen)
{
    return screen == SettingsScreen::DesktopAudio || screen == SettingsScreen::DesktopCamera ||
           screen == SettingsScreen::DesktopScore;
}
const char* SettingsNameOf(SettingsScreen screen)
{
    switch (screen)
    {
    case SettingsScreen::Audio: return "AudioVolumeState";
    case SettingsScreen::Camera: return "CameraSettingsState";
    case SettingsScreen::Score: return "ScoreDisplayConfigState";
    case SettingsScreen::DesktopAudio: return "DesktopAudioVolumeState";
    case SettingsScreen::DesktopCamera: return "DesktopCameraSettingsState";
    case SettingsScreen::DesktopScore: return "DesktopScoreDisplayConfigState";
    }
    return "?";
}
const SettingsScreen kSettingsAll[] = {SettingsScreen::Audio,        SettingsScreen::Camera,
                                       SettingsScreen::Score,        SettingsScreen::DesktopAudio,
                                       SettingsScreen::DesktopCamera, SettingsScreen::DesktopScore};

// A real preview of the score display settings screen.
RValue SettingsPreview(SettingsRig& r)
{
    return r.game.Keep(r.F().New(game::cls::BackgroundDisplay, qfl::Bool(true)));
}

RValue SettingsMake(SettingsRig& r, SettingsScreen screen, const RValue& extra = qfl::Undefined())
{
    using namespace game;
    auto& f = r.F();
    switch (screen)
    {
    case SettingsScreen::Audio: return r.game.Keep(f.New(cls::AudioVolumeState, r.left, r.right, r.jump));
    case SettingsScreen::Camera: return r.game.Keep(f.New(cls::CameraSettingsState, r.left, r.right, r.jump));
    case SettingsScreen::Score:
        return r.game.Keep(f.New(cls::ScoreDisplayConfigState, r.left, r.right, r.jump,
                                 qfl::IsUndefined(extra) ? SettingsPreview(r) : extra));
    case SettingsScreen::DesktopAudio: return r.game.Keep(f.New(cls::DesktopAudioVolumeState, extra));
    case SettingsScreen::DesktopCamera: return r.game.Keep(f.New(cls::DesktopCameraSettingsState));
    case SettingsScreen::DesktopScore:
        return r.game.Keep(
            f.New(cls::DesktopScoreDisplayConfigState, qfl::IsUndefined(extra) ? SettingsPreview(r) : extra));
    }
    return qfl::Undefined();
}

// The opener, then the screen pushed over it; the log cleared.
RValue SettingsOpen(SettingsRig& r, SettingsScreen screen, const RValue& extra = qfl::Undefined())
{
    r.Opener();
    const RValue s = SettingsMake(r, screen, extra);
    r.Push(s);
    Log().clear();
    return s;
}

bool SettingsVisible(const RValue& button)
{
    return qfl::Truth(qfl::Get(button, game::var::visible));
}

// The evt of each message the bus queued, logged as "queued:<evt>" in the order of the log.
struct SettingsQueueLog
{
    BuiltinRecorder recorder{{"ds_queue_enqueue"}};
    SettingsQueueLog()
    {
        recorder.Answer("ds_queue_enqueue",
                        [](const BuiltinRecorder::Call& call, RValue*)
                        {
                            if (call.args.size() > 1)
                                Log().push_back("queued:" + TextOf(qfl::Get(call.args[1], game::var::evt)));
                            return false;
                        });
    }
};

size_t SettingsIndexOf(const std::string& line)
{
    const auto at = std::find(Log().begin(), Log().end(), line);
    return at == Log().end() ? Log().size() : static_cast<size_t>(at - Log().begin());
}

// The knob of a touch slider.
double SettingsKnobX(const RValue& slider)
{
    return SettingsRig::At(slider, game::var::mKnobPos, 0);
}
double SettingsKnobY(const RValue& slider)
{
    return SettingsRig::At(slider, game::var::mKnobPos, 1);
}
// One finger pressed on the slider's knob, moved along the xs one frame each, then lifted (the
// lift taken in by the frame after the last move).
void SettingsDrag(SettingsRig& r, const RValue& slider, const std::vector<double>& xs,
                  const std::function<void()>& eachFrame = {})
{
    const double y = SettingsKnobY(slider);
    r.Finger(HostInputType::FingerDown, SettingsKnobX(slider), y);
    r.Frame();
    if (eachFrame) eachFrame();
    for (double x : xs)
    {
        r.Finger(HostInputType::FingerMove, x, y);
        r.Frame();
        if (eachFrame) eachFrame();
    }
    r.Finger(HostInputType::FingerUp, xs.empty() ? SettingsKnobX(slider) : xs.back(), y);
}

double SettingsGroupGain(int group)
{
    return gamefixture::Real(gamefixture::Builtin("audio_group_get_gain", {qfl::Real(group)}));
}
} // namespace

// A push pauses the opener before the screen's OnEnter runs; a pop runs the screen's OnExit (which
// stores) before the opener resumes; the screen's mName is "" and it blocks.
TEST(GameSettings, APushPausesTheOpenerFirstAndAPopExitsBeforeResuming)
{
    for (SettingsScreen screen : kSettingsAll)
    {
        SCOPED_TRACE(SettingsNameOf(screen));
        SettingsRig r;
        ASSERT_TRUE(r.Ready());
        r.Opener();
        const RValue s = SettingsMake(r, screen);
        const bool desktop = SettingsIsDesktop(screen);
        bool enteredAtPause = true;
        gamefixture::Hooks()["Opener:OnPause"] = [&](QFLObject*)
        {
            // Before OnEnter the touch screens' side buttons are still shown and the lists are empty.
            if (desktop)
                enteredAtPause = gamefixture::Number(r.F().Call(
                                     game::fn::ds_list_size, qfl::Get(qfl::Get(s, game::var::mOptions),
                                                                      game::var::elements))) > 0;
            else
                enteredAtPause = !SettingsVisible(r.left);
        };
        r.Push(s);
        EXPECT_FALSE(enteredAtPause);
        EXPECT_EQ(TextOf(qfl::Get(s, game::var::mName)), "");
        EXPECT_TRUE(qfl::Truth(qfl::Get(s, game::var::mBlocking)));
        EXPECT_EQ(r.Stack(), (std::vector<std::string>{"GameState", SettingsNameOf(screen)}));
        r.Frame();

        SettingsRig::SetSave(game::var::camShakeAmt, qfl::Real(0.375));
        double storedAtResume = -1;
        gamefixture::Hooks()["Opener:OnResume"] = [&](QFLObject*)
        { storedAtResume = SettingsRig::Num(r.SaveFile(), game::var::camShakeAmt); };
        r.Pop();
        EXPECT_EQ(storedAtResume, 0.375);
        EXPECT_EQ(SettingsRig::Logged("Opener:OnResume"), 1);
        EXPECT_EQ(r.Stack(), (std::vector<std::string>{"GameState"}));
    }
}

// Under a covering state a screen is neither updated nor told of bus messages, and it goes on from
// where it was after the cover pops: the camera screens' clocks stand and a beat does not shake.
TEST(GameSettings, ACoveredScreenStandsStillAndGoesOnAfterThePop)
{
    for (SettingsScreen screen : {SettingsScreen::Camera, SettingsScreen::DesktopCamera})
    {
        SCOPED_TRACE(SettingsNameOf(screen));
        SettingsRig r;
        ASSERT_TRUE(r.Ready());
        const RValue s = SettingsOpen(r, screen);
        r.Frames(3);
        EXPECT_EQ(SettingsRig::Num(s, game::var::mElapsed), 3 * settingsrig::kTick);
        r.Push(r.game.State("Cover"));
        r.Post(55);
        r.Hold({"left"});
        r.Frames(4);
        r.ReleaseAll();
        EXPECT_EQ(SettingsRig::Num(s, game::var::mElapsed), 3 * settingsrig::kTick);
        EXPECT_EQ(SettingsRig::Num(s, game::var::mShakeDuration), 0);
        EXPECT_EQ(SettingsRig::SaveNumber(game::var::camShakeAmt), 1);
        EXPECT_EQ(SettingsRig::Logged("Cover:OnEvent:55"), 1);
        EXPECT_EQ(SettingsRig::Logged("Opener:OnEvent:55"), 0);
        r.Pop();
        r.Frame();
        EXPECT_EQ(SettingsRig::Num(s, game::var::mElapsed), 4 * settingsrig::kTick);
        r.Post(55);
        r.Frame();
        EXPECT_EQ(SettingsRig::Num(s, game::var::mShakeDuration), 0.175);
    }
}

// Each screen hands a message to the sound-effect manager, then the title music manager, then its
// mascot or preview where it has one; nothing reaches the opener.
TEST(GameSettings, MessagesGoToTheManagersThenTheMascotOrPreview)
{
    struct Case
    {
        SettingsScreen screen;
        bool withExtra;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {SettingsScreen::Audio, false, {"sfx:33", "title:33"}},
        {SettingsScreen::Camera, false, {"sfx:33", "title:33"}},
        {SettingsScreen::Score, true, {"sfx:33", "title:33", "extra:33"}},
        {SettingsScreen::DesktopAudio, true, {"sfx:33", "title:33", "extra:33"}},
        {SettingsScreen::DesktopAudio, false, {"sfx:33", "title:33"}},
        {SettingsScreen::DesktopCamera, false, {"sfx:33", "title:33"}},
        {SettingsScreen::DesktopScore, true, {"sfx:33", "title:33", "extra:33"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(SettingsNameOf(c.screen)) + (c.withExtra ? " with" : " without"));
        SettingsRig r;
        ASSERT_TRUE(r.Ready());
        r.game.RecordManagers();
        RValue extra = qfl::Undefined();
        if (c.withExtra)
        {
            extra = c.screen == SettingsScreen::DesktopAudio ? r.game.State("mascot") : SettingsPreview(r);
            qfl::Set(qfl::ToObject(extra), game::var::mName, qfl::Text("extra"));
            qfl::Set(qfl::ToObject(extra), game::var::OnEvent, gamefixture::BuiltinId("test_bus_record"));
        }
        SettingsOpen(r, c.screen, extra);
        r.Post(33);
        r.Frame();
        std::vector<std::string> heard;
        for (const std::string& line : Log())
            if (line.find(":33") != std::string::npos && line.rfind("bus:", 0) != 0) heard.push_back(line);
        EXPECT_EQ(heard, c.heard);
    }
}

// Every way out leaves one screen, posts one 34 and stores once; slider screens show the side
// buttons again and post 34 before the pop on "select" and after it on "quit"; "back" and "quit" in
// one frame on the desktop screens pop only this screen, with one 34.
TEST(GameSettings, EveryWayOutStoresOnceAndPopsOnce)
{
    struct Case
    {
        SettingsScreen screen;
        std::vector<const char*> pressed;
        bool toBack; // move the cursor to "back" first
        int queuedBeforeResume; // -1: not a slider screen
    };
    const Case cases[] = {
        {SettingsScreen::Audio, {"select"}, false, 1},
        {SettingsScreen::Audio, {"quit"}, false, 0},
        {SettingsScreen::Camera, {"select"}, false, 1},
        {SettingsScreen::Camera, {"quit"}, false, 0},
        {SettingsScreen::Score, {"select"}, false, 1},
        {SettingsScreen::Score, {"quit"}, false, 0},
        {SettingsScreen::Score, {"select", "quit"}, false, 1},
        {SettingsScreen::DesktopAudio, {"quit"}, false, -1},
        {SettingsScreen::DesktopAudio, {"select"}, true, -1},
        {SettingsScreen::DesktopAudio, {"select", "quit"}, true, -1},
        {SettingsScreen::DesktopCamera, {"quit"}, false, -1},
        {SettingsScreen::DesktopCamera, {"select"}, true, -1},
        {SettingsScreen::DesktopCamera, {"select", "quit"}, true, -1},
        {SettingsScreen::DesktopCamera, {"select", "quit"}, false, -1},
        {SettingsScreen::DesktopScore, {"quit"}, false, -1},
        {SettingsScreen::DesktopScore, {"select", "quit"}, false, -1},
    };
    for (const Case& c : cases)
    {
        std::string what = SettingsNameOf(c.screen);
        for (const char* p : c.pressed)
            what += std::string(" ") + p;
        SCOPED_TRACE(what + (c.toBack ? " on back" : ""));
        SettingsRig r;
        ASSERT_TRUE(r.Ready());
        const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
        const RValue s = SettingsOpen(r, c.screen);
        const bool slider = c.queuedBeforeResume >= 0;
        if (slider)
        {
            EXPECT_FALSE(SettingsVisible(r.left));
            EXPECT_FALSE(SettingsVisible(r.right));
            EXPECT_TRUE(SettingsVisible(r.jump));
        }
        if (c.toBack) r.Frame({"up"});
        r.Frame();
        Log().clear();
        {
            SettingsQueueLog queue;
            settingsrig::PressedNames().clear();
            for (const char* p : c.pressed)
                settingsrig::PressedNames().insert(p);
            r.Frames(1);
            settingsrig::PressedNames().clear();
        }
        if (slider)
        {
            const bool before = SettingsIndexOf("queued:34") < SettingsIndexOf("Opener:OnResume");
            EXPECT_EQ(before, c.queuedBeforeResume == 1);
            EXPECT_TRUE(SettingsVisible(r.left));
            EXPECT_TRUE(SettingsVisible(r.right));
        }
        r.Frames(2);
        EXPECT_EQ(r.Stack(), (std::vector<std::string>{"GameState"}));
        EXPECT_EQ(SettingsRig::Heard(34), 1);
        EXPECT_EQ(SettingsRig::Heard(33), 0);
        EXPECT_EQ(SettingsRig::Saves(), 1);
        EXPECT_EQ(SettingsRig::Logged("Opener:OnResume"), 1);
    }
}

// A fresh save's volumes (the boolean true) put both knobs at the right end, the music knob at
// (138, 64): the track starts at x - 48 and the knob stands at its start + 96 p. Leaving untouched
// posts neither 57 nor 58, stores once and keeps the two fields as they were.
TEST(GameSettings, AFreshSaveOpensTheAudioKnobsFullAndLeavesThemUntouched)
{
    SettingsRig r;
    ASSERT_TRUE(r.Ready());
    ASSERT_EQ(SettingsRig::SaveField(game::var::playMusic).Kind(), VALUE_BOOL);
    const RValue s = SettingsOpen(r, SettingsScreen::Audio);
    const RValue music = qfl::Get(s, game::var::mMusicVolSlider);
    const RValue sfx = qfl::Get(s, game::var::mSfxVolSlider);
    EXPECT_EQ(SettingsKnobX(music), 138);
    EXPECT_EQ(SettingsKnobY(music), 64);
    EXPECT_EQ(SettingsKnobX(sfx), 138);
    EXPECT_EQ(SettingsKnobY(sfx), 129);
    r.Frames(3);
    r.Frame({"select"});
    r.Frames(2);
    EXPECT_EQ(SettingsRig::Heard(57), 0);
    EXPECT_EQ(SettingsRig::Heard(58), 0);
    EXPECT_EQ(SettingsRig::Saves(), 1);
    const RValue file = r.SaveFile();
    for (const qfl::MemberName* field : {&game::var::playMusic, &game::var::playSfx})
    {
        EXPECT_EQ(qfl::Get(file, *field).Kind(), VALUE_BOOL);
        EXPECT_TRUE(qfl::Truth(qfl::Get(file, *field)));
    }
}

// The music knob dragged from 138 to 90 stores 0.5; it posts 57 in every frame it is held (the
// grabbing frame too) and none after the release, and the music group's gain follows each frame.
TEST(GameSettings, TheMusicKnobPostsInEveryHeldFrameAndTheGainFollows)
{
    SettingsRig r;
    ASSERT_TRUE(r.Ready());
    const RValue s = SettingsOpen(r, SettingsScreen::Audio);
    const RValue music = qfl::Get(s, game::var::mMusicVolSlider);
    int frame = 0;
    SettingsDrag(r, music, {120, 100, 90},
                 [&]
                 {
                     ++frame;
                     EXPECT_EQ(SettingsRig::Heard(57), frame);
                     EXPECT_FLOAT_EQ(SettingsGroupGain(1), SettingsRig::SaveNumber(game::var::playMusic));
                 });
    r.Frames(3);
    EXPECT_EQ(SettingsRig::Heard(57), 4);
    EXPECT_EQ(SettingsRig::SaveNumber(game::var::playMusic), 0.5);
    EXPECT_EQ(SettingsGroupGain(1), 0.5);
    EXPECT_EQ(SettingsRig::Heard(58), 0);
}

// The sound-effect knob posts nothing while held and one 58 after the release, which plays the
// sample on a touch build; a drag that ends where it began posts nothing.
TEST(GameSettings, TheSfxKnobPostsOnceAfterTheReleaseOfAChange)
{
    struct Case
    {
        const char* what;
        std::vector<double> xs;
        int posted;
    };
    const Case cases[] = {{"to 90", {100, 90}, 1}, {"out and back", {100, 138}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SettingsRig r;
        ASSERT_TRUE(r.Ready());
        const RValue s = SettingsOpen(r, SettingsScreen::Audio);
        BuiltinRecorder sounds({"audio_play_sound"});
        SettingsDrag(r, qfl::Get(s, game::var::mSfxVolSlider), c.xs,
                     [&] { EXPECT_EQ(SettingsRig::Heard(58), 0); });
        r.Frames(3);
        EXPECT_EQ(SettingsRig::Heard(58), c.posted);
        int ticks = 0;
        for (const auto& call : sounds.CallsOf("audio_play_sound"))
            ticks += call.Real(0) == game::snd::snd_tick.index ? 1 : 0;
        EXPECT_EQ(ticks, c.posted);
        if (c.posted == 1)
        {
            EXPECT_EQ(SettingsRig::SaveNumber(game::var::playSfx), 0.5);
            EXPECT_EQ(SettingsGroupGain(0), 0.5);
        }
        else
            EXPECT_EQ(SettingsRig::SaveField(game::var::playSfx).Kind(), VALUE_BOOL);
    }
}

// A press 6 units from the knob grabs nothing; a knob dragged past either end stops at exactly 0
// or 1; two fingers drag both knobs in the same frames.
TEST(GameSettings, OnlyAGrabbedKnobMovesAndItStopsAtTheEnds)
{
    SettingsRig r;
    ASSERT_TRUE(r.Ready());
    const RValue s = SettingsOpen(r, SettingsScreen::Audio);
    const RValue music = qfl::Get(s, game::var::mMusicVolSlider);
    const RValue sfx = qfl::Get(s, game::var::mSfxVolSlider);
    r.Finger(HostInputType::FingerDown, 138, 70);
    r.Frame();
    r.Finger(HostInputType::FingerMove, 90, 70);
    r.Frame();
    r.Finger(HostInputType::FingerUp, 90, 70);
    r.Frame();
    EXPECT_EQ(SettingsRig::Num(music, game::var::mProgress), 1);
    EXPECT_EQ(SettingsRig::Heard(57), 0);

    SettingsDrag(r, music, {60, 3});
    r.Frame();
    EXPECT_EQ(SettingsRig::Num(music, game::var::mProgress), 0);
    EXPECT_EQ(SettingsRig::SaveNumber(game::var::playMusic), 0);
    SettingsDrag(r, music, {100, 177});
    r.Frame();
    EXPECT_EQ(SettingsRig::Num(music, game::var::mProgress), 1);
    EXPECT_EQ(SettingsRig::SaveNumber(game::var::playMusic), 1);

    const double musicY = SettingsKnobY(music), sfxY = SettingsKnobY(sfx);
    r.Finger(HostInputType::FingerDown, 138, musicY, 1);
    r.Finger(HostInputType::FingerDown, 138, sfxY, 2);
    r.Frame();
    r.Finger(HostInputType::FingerMove, 90, musicY, 1);
    r.Finger(HostInputType::FingerMove, 66, sfxY, 2);
    r.Frame();
    EXPECT_EQ(SettingsRig::Num(music, game::var::mProgress), 0.5);
    EXPECT_EQ(SettingsRig::Num(sfx, game::var::mProgress), 0.25);
    EXPECT_TRUE(qfl::Truth(r.F().CallMember(music, game::var::IsSliding)));
    EXPECT_TRUE(qfl::Truth(r.F().CallMember(sfx, game::var::IsSliding)));
    r.Finger(HostInputType::FingerUp, 90, musicY, 1);
    r.Finger(HostInputType::FingerUp, 66, sfxY, 2);
    r.Frames(2);
    EXPECT_EQ(SettingsRig::SaveNumber(game::var::playSfx), 0.25);
}

// Closing the audio screen while the sound-effect knob is held ("select" from another finger, or
// "quit") keeps the value the knob shows: the exit hands it over with its 58 before storing.
TEST(GameSettings, ClosingWhileTheSfxKnobIsHeldKeepsItsValue)
{
    for (const char* leave : {"select", "quit"})
    {
        SCOPED_TRACE(leave);
        SettingsRig r;
        ASSERT_TRUE(r.Ready());
        const RValue s = SettingsOpen(r, SettingsScreen::Audio);
        const RValue sfx = qfl::Get(s, game::var::mSfxVolSlider);
        const double y = SettingsKnobY(sfx);
        r.Finger(HostInputType::FingerDown, 138, y);
        r.Frame();
        r.Finger(HostInputType::FingerMove, 90, y);
        r.Frame();
        EXPECT_EQ(SettingsRig::Heard(58), 0);
        settingsrig::PressedNames().insert(leave);
        r.Frames(1);
        settingsrig::PressedNames().clear();
        r.Finger(HostInputType::FingerUp, 90, y);
        r.Frames(2);
        EXPECT_EQ(r.Stack(), (std::vector<std::string>{"GameState"}));
        EXPECT_EQ(SettingsRig::Heard(58), 1);
        EXPECT_EQ(SettingsRig::Saves(), 1);
        EXPECT_EQ(SettingsRig::Num(r.SaveFile(), game::var::playSfx), 0.5);
    }
}

// The desktop meters follow the held buttons by dt2 a frame: eight frames of "left" on the music
// meter give exactly 0.75 and eight 57s; "right" on a full meter and both held post nothing;
// "select" on a meter does nothing; 58 plays no sample; "up" on the first entry wraps to "back",
// where held buttons change nothing.
TEST(GameSettings, DesktopAudioMetersFollowTheHeldButtons)
{
    settingsrig::DesktopBuild desktop;
    SettingsRig r;
    ASSERT_TRUE(r.Ready());
    const RValue s = SettingsOpen(r, SettingsScreen::DesktopAudio);
    const RValue list = qfl::Get(s, game::var::mOptions);
    r.Hold({"right"});
    r.Frames(3);
    r.Hold({"left"});
    r.Frames(3);
    r.ReleaseAll();
    EXPECT_EQ(SettingsRig::Heard(57), 0);
    EXPECT_EQ(SettingsRig::SaveField(game::var::playMusic).Kind(), VALUE_BOOL);

    r.Hold({"left"});
    r.Frames(8);
    r.ReleaseAll();
    r.Frame();
    EXPECT_EQ(SettingsRig::SaveNumber(game::var::playMusic), 0.75);
    EXPECT_EQ(SettingsRig::Heard(57), 8);
    EXPECT_EQ(SettingsGroupGain(1), 0.75);

    r.Frame({"select"});
    r.Frame();
    EXPECT_EQ(r.Stack(), (std::vector<std::string>{"GameState", "DesktopAudioVolumeState"}));
    EXPECT_EQ(SettingsRig::Heard(33) + SettingsRig::Heard(34), 0);

    r.Frame({"down"});
    {
        BuiltinRecorder sounds({"audio_play_sound"});
        r.Hold({"left"});
        r.Frames(4);
        r.ReleaseAll();
        r.Frame();
        for (const auto& call : sounds.CallsOf("audio_play_sound"))
            EXPECT_NE(call.Real(0), game::snd::snd_tick.index);
    }
    EXPECT_EQ(SettingsRig::Heard(58), 4);
    EXPECT_EQ(SettingsRig::SaveNumber(game::var::playSfx), 0.875);
    EXPECT_EQ(SettingsGroupGain(0), 0.875);

    r.Frame({"up"});
    r.Frame({"up"});
    EXPECT_EQ(SettingsRig::Num(list, game::var::mIndex), 2);
    r.Hold({"left"});
    r.Frames(3);
    r.ReleaseAll();
    EXPECT_EQ(SettingsRig::SaveNumber(game::var::playMusic), 0.75);
    EXPECT_EQ(SettingsRig::SaveNumber(game::var::playSfx), 0.875);
}

// A beat (bus 55) starts a 0.175 s shake: five frames of 1/32 s shake, the sixth is exactly at
// rest; a beat during a shake starts its time again.
TEST(GameSettings, ABeatShakesThePreviewForItsTimeAndABeatRestartsIt)
{
    for (SettingsScreen screen : {SettingsScreen::Camera, SettingsScreen::DesktopCamera})
    {
        SCOPED_TRACE(SettingsNameOf(screen));
        SettingsRig r;
        ASSERT_TRUE(r.Ready());
        const RValue s = SettingsOpen(r, screen);
        r.Post(55);
        r.Frame();
        EXPECT_EQ(SettingsRig::Num(s, game::var::mShakeDuration), 0.175);
        EXPECT_EQ(SettingsRig::Num(s, game::var::mShakeOffsetX), 0);
        for (int frame = 1; frame <= 5; ++frame)
        {
            r.Frame();
            EXPECT_GT(SettingsRig::Num(s, game::var::mShakeDuration), 0) << frame;
        }
        r.Frame();
        EXPECT_EQ(SettingsRig::Num(s, game::var::mShakeOffsetX), 0);
        EXPECT_EQ(SettingsRig::Num(s, game::var::mShakeOffsetY), 0);
        EXPECT_LE(SettingsRig::Num(s, game::var::mShakeDuration), 0);

        r.Post(55);
        r.Frames(4);
        r.Post(55);
        r.Frame();
        EXPECT_EQ(SettingsRig::Num(s, game::var::mShakeDuration), 0.175);
    }
}

// Over 2,000 seeded frames of shaking at amount 1 the offsets stay within [-1.17, 1.17) across and
// [-2.08, 2.08) up and down, with both signs; at amount 0 they are exactly 0.
TEST(GameSettings, TheShakeOffsetsStayWithinTheAmountsSpread)
{
    for (SettingsScreen screen : {SettingsScreen::Camera, SettingsScreen::DesktopCamera})
    {
        SCOPED_TRACE(SettingsNameOf(screen));
        SettingsRig r;
        ASSERT_TRUE(r.Ready());
        const RValue s = SettingsOpen(r, screen);
        gamefixture::Builtin("random_set_seed", {qfl::Real(101)});
        for (double amount : {1.0, 0.0})
        {
            SCOPED_TRACE(amount);
            SettingsRig::SetSave(game::var::camShakeAmt, qfl::Real(amount));
            double minX = 10, maxX = -10, minY = 10, maxY = -10;
            for (int i = 0; i < 2000; ++i)
            {
                r.F().CallMember(s, game::var::ShakeCharacter);
                r.F().CallMember(s, game::var::OnUpdate, qfl::Real(1));
                const double x = SettingsRig::Num(s, game::var::mShakeOffsetX);
                const double y = SettingsRig::Num(s, game::var::mShakeOffsetY);
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
            if (amount == 0)
            {
                EXPECT_EQ(minX, 0);
                EXPECT_EQ(maxX, 0);
                EXPECT_EQ(minY, 0);
                EXPECT_EQ(maxY, 0);
                continue;
            }
            EXPECT_GE(minX, -1.17);
            EXPECT_LT(maxX, 1.17);
            EXPECT_GE(minY, -2.08);
            EXPECT_LT(maxY, 2.08);
            EXPECT_LT(minX, 0);
            EXPECT_GT(maxX, 0);
            EXPECT_LT(minY, 0);
            EXPECT_GT(maxY, 0);
        }
    }
}

// The preview is sprite 233 at frame floor(10 mElapsed) mod 4, scale 3, white and opaque, at the
// view centre + (0, 24) on touch builds and under the list's middle, 100 below its top, on desktop.
TEST(GameSettings, ThePreviewIsTheIdleFigureAtTenFramesASecond)
{
    for (SettingsScreen screen : {SettingsScreen::Camera, SettingsScreen::DesktopCamera})
    {
        SCOPED_TRACE(SettingsNameOf(screen));
        SettingsRig r;
        ASSERT_TRUE(r.Ready());
        const RValue s = SettingsOpen(r, screen);
        ASSERT_EQ(gamefixture::Number(gamefixture::Builtin("sprite_get_number",
                                                           {game::spr::s_DuzoredOvedezIdle.Ref()})),
                  4);
        for (int frame = 1; frame <= 20; ++frame)
        {
            BuiltinRecorder draws({"draw_sprite_ext"});
            r.Frame();
            std::vector<BuiltinRecorder::Call> figure;
            for (const auto& call : draws.CallsOf("draw_sprite_ext"))
                if (call.Real(0) == game::spr::s_DuzoredOvedezIdle.index) figure.push_back(call);
            ASSERT_EQ(figure.size(), 1u) << frame;
            const double elapsed = SettingsRig::Num(s, game::var::mElapsed);
            EXPECT_EQ(figure[0].Real(1), static_cast<int>(std::floor(10 * elapsed)) % 4) << frame;
            double x = 90, y = 160 + 24;
            if (screen == SettingsScreen::DesktopCamera)
            {
                const RValue list = qfl::Get(s, game::var::mOptions);
                x = SettingsRig::Num(list, game::var::x) + SettingsRig::Num(list, game::var::width) / 2;
                y = SettingsRig::Num(list, game::var::y) + 100;
            }
            EXPECT_EQ(figure[0].Real(2), x);
            EXPECT_EQ(figure[0].Real(3), y);
            EXPECT_EQ(figure[0].Real(4), 3);
            EXPECT_EQ(figure[0].Real(5), 3);
            EXPECT_EQ(figure[0].Real(7), 16777215);
            EXPECT_EQ(figure[0].Real(8), 1);
        }
    }
}

// The touch screen copies camShakeAmt only while its knob is held; the desktop meter copies it at
// every change and posts no event for it.
TEST(GameSettings, TheShakeAmountIsCopiedWhileSlidingOrAtEveryMeterChange)
{
    {
        SettingsRig r;
        ASSERT_TRUE(r.Ready());
        const RValue s = SettingsOpen(r, SettingsScreen::Camera);
        const RValue slider = qfl::Get(s, game::var::mCamShakeSlider);
        std::vector<double> amounts;
        SettingsDrag(r, slider, {114, 90}, [&] { amounts.push_back(SettingsRig::SaveNumber(game::var::camShakeAmt)); });
        EXPECT_EQ(amounts, (std::vector<double>{1, 0.75, 0.5}));
        r.Frame();
        qfl::Set(qfl::ToObject(slider), game::var::mProgress, qfl::Real(0.25));
        r.Frames(2);
        EXPECT_EQ(SettingsRig::SaveNumber(game::var::camShakeAmt), 0.5);
    }
    {
        settingsrig::DesktopBuild desktop;
        SettingsRig r;
        ASSERT_TRUE(r.Ready());
        SettingsOpen(r, SettingsScreen::DesktopCamera);
        r.Hold({"left"});
        for (int frame = 1; frame <= 4; ++frame)
        {
            r.Frame();
            EXPECT_EQ(SettingsRig::SaveNumber(game::var::camShakeAmt), 1 - frame * settingsrig::kTick);
        }
        r.ReleaseAll();
        r.Frame();
        for (int evt : SettingsRig::Bus())
            EXPECT_TRUE(evt == 55 || evt == 56) << evt;
    }
}

// The score position screens map progress onto the three ranges linearly: the defaults open at 0.5,
// 80/170 and 0.8/1.3; the ends store exactly -70/70, -80/90 and 0.2/1.5; progress 0.5 gives 0, 5 and
// 0.85. On touch the knob is dragged; on desktop the meter is held.
TEST(GameSettings, TheScorePositionScreensMapProgressOntoTheRanges)
{
    struct Field
    {
        const qfl::MemberName& slider;
        const qfl::MemberName& field;
        double low, high, opening, middle;
    };
    const Field fields[] = {
        {game::var::mPosXSlider, game::var::scoreDisplayOffsetX, -70, 70, 0.5, 0},
        {game::var::mPosYSlider, game::var::scoreDisplayOffsetY, -80, 90, 80.0 / 170, 5},
        {game::var::mSizeSlider, game::var::scoreDisplaySize, 0.2, 1.5, 0.8 / 1.3, 0.85},
    };
    for (SettingsScreen screen : {SettingsScreen::Score, SettingsScreen::DesktopScore})
    {
        for (int i = 0; i < 3; ++i)
        {
            const Field& f = fields[i];
            SCOPED_TRACE(std::string(SettingsNameOf(screen)) + " " + std::to_string(i));
            std::unique_ptr<settingsrig::DesktopBuild> desktop;
            if (SettingsIsDesktop(screen)) desktop = std::make_unique<settingsrig::DesktopBuild>();
            SettingsRig r;
            ASSERT_TRUE(r.Ready());
            const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
            const RValue s = SettingsOpen(r, screen);
            std::vector<double> stored;
            if (screen == SettingsScreen::Score)
            {
                const RValue slider = qfl::Get(s, f.slider);
                EXPECT_DOUBLE_EQ(SettingsRig::Num(slider, game::var::mProgress), f.opening);
                for (double x : {0.0, 179.0, 90.0})
                {
                    SettingsDrag(r, slider, {x});
                    r.Frame();
                    stored.push_back(SettingsRig::SaveNumber(f.field));
                }
            }
            else
            {
                const RValue meter =
                    r.F().Call(game::fn::ds_list_find_value,
                               qfl::Get(qfl::Get(s, game::var::mOptions), game::var::elements), qfl::Real(i));
                EXPECT_DOUBLE_EQ(SettingsRig::Num(meter, game::var::mProgress), f.opening);
                for (int down = 0; down < i; ++down)
                    r.Frame({"down"});
                for (const auto& [button, frames] :
                     {std::pair{"left", 40}, std::pair{"right", 40}, std::pair{"left", 16}})
                {
                    r.Hold({button});
                    r.Frames(frames);
                    r.ReleaseAll();
                    stored.push_back(SettingsRig::SaveNumber(f.field));
                }
            }
            ASSERT_EQ(stored.size(), 3u);
            EXPECT_EQ(stored[0], f.low);
            EXPECT_EQ(stored[1], f.high);
            EXPECT_DOUBLE_EQ(stored[2], f.middle);
            r.Frame({"quit"});
            r.Frames(2);
            EXPECT_EQ(SettingsRig::Saves(), 1);
            EXPECT_DOUBLE_EQ(SettingsRig::Num(r.SaveFile(), f.field), f.middle);
        }
    }
}

// A stored offset of 100 opens at progress 17/14; on touch it stays 100 until its knob is dragged,
// on desktop the first frame of "left" clamps the progress to 1 and stores 70.
TEST(GameSettings, AnOffsetOutsideItsRangeStaysUntilItsControlMoves)
{
    for (SettingsScreen screen : {SettingsScreen::Score, SettingsScreen::DesktopScore})
    {
        SCOPED_TRACE(SettingsNameOf(screen));
        std::unique_ptr<settingsrig::DesktopBuild> desktop;
        if (SettingsIsDesktop(screen)) desktop = std::make_unique<settingsrig::DesktopBuild>();
        SettingsRig r;
        ASSERT_TRUE(r.Ready());
        SettingsRig::SetSave(game::var::scoreDisplayOffsetX, qfl::Real(100));
        const RValue s = SettingsOpen(r, screen);
        const RValue control =
            screen == SettingsScreen::Score
                ? qfl::Get(s, game::var::mPosXSlider)
                : r.F().Call(game::fn::ds_list_find_value,
                             qfl::Get(qfl::Get(s, game::var::mOptions), game::var::elements), qfl::Real(0));
        EXPECT_DOUBLE_EQ(SettingsRig::Num(control, game::var::mProgress), 17.0 / 14);
        r.Frames(5);
        EXPECT_EQ(SettingsRig::SaveNumber(game::var::scoreDisplayOffsetX), 100);
        if (screen == SettingsScreen::DesktopScore)
        {
            r.Hold({"left"});
            r.Frame();
            r.ReleaseAll();
            EXPECT_EQ(SettingsRig::Num(control, game::var::mProgress), 1);
            EXPECT_EQ(SettingsRig::SaveNumber(game::var::scoreDisplayOffsetX), 70);
        }
        r.Frame({"quit"});
        r.Frames(2);
        EXPECT_EQ(SettingsRig::Saves(), 1);
        EXPECT_EQ(SettingsRig::Num(r.SaveFile(), game::var::scoreDisplayOffsetX),
                  screen == SettingsScreen::Score ? 100 : 70);
    }
}

// The score screens feed the preview every message and draw it after the sliders or the list; the
// desktop screen lowers its panel by 30 while open and puts it back when it closes.
TEST(GameSettings, ThePreviewHearsEverythingAndIsDrawnLast)
{
    for (SettingsScreen screen : {SettingsScreen::Score, SettingsScreen::DesktopScore})
    {
        SCOPED_TRACE(SettingsNameOf(screen));
        SettingsRig r;
        ASSERT_TRUE(r.Ready());
        const RValue preview = SettingsPreview(r);
        QFLObject* p = qfl::ToObject(preview);
        qfl::Set(p, game::var::mPanelOffsetY, qfl::Real(12));
        const RValue s = SettingsOpen(r, screen, preview);
        qfl::Set(p, game::var::mName, qfl::Text("preview"));
        qfl::Set(p, game::var::OnEvent, gamefixture::BuiltinId("test_bus_record"));
        qfl::Set(p, game::var::Draw, gamefixture::BuiltinId("test_state_OnDraw"));
        std::vector<std::string> drawnFirst;
        if (screen == SettingsScreen::Score)
            for (const auto& [member, name] : {std::pair{&game::var::mPosXSlider, "posx"},
                                               std::pair{&game::var::mPosYSlider, "posy"},
                                               std::pair{&game::var::mSizeSlider, "size"}})
            {
                QFLObject* slider = qfl::ToObject(qfl::Get(s, *member));
                qfl::Set(slider, game::var::mName, qfl::Text(name));
                qfl::Set(slider, game::var::Draw, gamefixture::BuiltinId("test_state_OnDraw"));
                drawnFirst.push_back(std::string(name) + ":OnDraw");
            }
        else
        {
            QFLObject* list = qfl::ToObject(qfl::Get(s, game::var::mOptions));
            qfl::Set(list, game::var::mName, qfl::Text("list"));
            qfl::Set(list, game::var::Draw, gamefixture::BuiltinId("test_state_OnDraw"));
            drawnFirst.push_back("list:OnDraw");
        }
        EXPECT_EQ(SettingsRig::Num(preview, game::var::mPanelOffsetY),
                  screen == SettingsScreen::DesktopScore ? 42 : 12);
        for (int evt : {27, 33, 55, 56})
            r.Post(evt);
        Log().clear();
        r.Frame();
        for (const char* heard : {"preview:27", "preview:33", "preview:55", "preview:56"})
            EXPECT_EQ(SettingsRig::Logged(heard), 1) << heard;
        std::vector<std::string> draws;
        for (const std::string& line : Log())
            if (line.find(":OnDraw") != std::string::npos && line.rfind("Opener", 0) != 0) draws.push_back(line);
        drawnFirst.push_back("preview:OnDraw");
        EXPECT_EQ(draws, drawnFirst);
        r.Frame({"quit"});
        r.Frames(2);
        EXPECT_EQ(SettingsRig::Num(preview, game::var::mPanelOffsetY), 12);
        EXPECT_EQ(SettingsRig::Saves(), 1);
    }
}

// The audio screen with the music at 0.5 on EGL: the fill colour 2599895 (215, 171, 39) inside the
// filled half of the music track, sprite 511's colour past it. Every screen is written as a PNG.
TEST(GameSettings, TheScreensOnEgl)
{
    for (SettingsScreen screen : kSettingsAll)
    {
        SCOPED_TRACE(SettingsNameOf(screen));
        std::unique_ptr<settingsrig::DesktopBuild> desktop;
        if (SettingsIsDesktop(screen)) desktop = std::make_unique<settingsrig::DesktopBuild>();
        SettingsRig r;
        ASSERT_TRUE(r.Ready());
        SettingsRig::SetSave(game::var::playMusic, qfl::Real(0.5));
        SettingsOpen(r, screen);
        r.Frames(2);
        host::FrameCapture capture;
        EAGLView_Get()->AddSink(&capture);
        r.Frame();
        EAGLView_Get()->RemoveSink(&capture);
        const host::FrameImage frame = capture.Last();
        GLTest_WritePng(frame, std::string("settings-") + SettingsNameOf(screen));
        if (screen != SettingsScreen::Audio) continue;
        ASSERT_EQ(frame.width, content::kWindowWidth);
        const int scale = static_cast<int>(content::kWindowWidth / 180);
        auto pixel = [&](int vx, int vy)
        {
            const uint8_t* c =
                &frame.rgba[(static_cast<size_t>(vy * scale + scale / 2) * frame.width + vx * scale + scale / 2) * 4];
            return std::array<int, 3>{c[0], c[1], c[2]};
        };
        const std::array<int, 3> fill = pixel(60, 63);
        EXPECT_NEAR(fill[0], 215, 2);
        EXPECT_NEAR(fill[1], 171, 2);
        EXPECT_NEAR(fill[2], 39, 2);
        const uint32_t base = content::FrameColour(game::spr::spr_meter_base.index, 0);
        const std::array<int, 3> track = pixel(120, 63);
        EXPECT_EQ(track, (std::array<int, 3>{static_cast<int>(base & 0xFF), static_cast<int>((base >> 8) & 0xFF),
                                              static_cast<int>((base >> 16) & 0xFF)}));
    }
}

// The option list's cursor wraps at both ends and posts one 27 a move; "up" and "down" in one frame
// move it up only.
TEST(GameSettings, TheCursorWrapsAndPostsOneEventAMove)
{
    settingsrig::DesktopBuild desktop;
    SettingsRig r;
    ASSERT_TRUE(r.Ready());
    const RValue s = SettingsOpen(r, SettingsScreen::DesktopAudio);
    const RValue list = qfl::Get(s, game::var::mOptions);
    struct Step
    {
        std::vector<const char*> pressed;
        int index;
    };
    const Step steps[] = {{{"up"}, 2}, {{"down"}, 0}, {{"down"}, 1}, {{"up", "down"}, 0}};
    int moves = 0;
    for (const Step& step : steps)
    {
        for (const char* p : step.pressed)
            settingsrig::PressedNames().insert(p);
        r.Frames(1);
        settingsrig::PressedNames().clear();
        ++moves;
        EXPECT_EQ(SettingsRig::Num(list, game::var::mIndex), step.index) << moves;
        EXPECT_EQ(SettingsRig::Heard(27), moves);
    }
}
