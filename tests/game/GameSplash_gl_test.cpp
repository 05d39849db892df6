// The splash sequence in the running game on 1/64 s frames: the splash video (its choice, its
// drawing, its skip and its give-up), the arcade logo's phases, the fading overlay over the title,
// the waits for the music, the sign-in request, the other builds' splash states, and the frames.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "ConsoleCapture.h"
#include "GLTest.h"
#include "GameContent.h"
#include "GameDevice.h"
#include "GameFixture.h"
#include "PostedEvents.h"
#include "SteadyFrameTime.h"
#include "Run/Run_Frame.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Log;
using gamefixture::Number;
using gamefixture::Real;

constexpr int64_t kSplashTick = 15'625; // 1/64 s: every sum of frame times is exact

RValue SplashManager()
{
    return qfl::Global(game::glob::gameStateManager);
}
QFLObject* SplashTop(gamefixture::Game& game)
{
    const RValue states = qfl::Get(SplashManager(), game::var::mStates);
    const RValue n = game.Call().frame.Call(game::fn::ds_list_size, states);
    if (Number(n) == 0) return nullptr;
    return qfl::ToObject(game.Call().frame.Call(game::fn::ds_list_find_value, states, n - 1));
}
std::string SplashStack(gamefixture::Game& game)
{
    std::string text;
    for (const std::string& name : game.Stack(SplashManager()))
        text += (text.empty() ? "" : ",") + name;
    return "[" + text + "]";
}
QFLObject* SplashVideo(gamefixture::Game& game)
{
    if (!qfl::Truth(game.Call().frame.Call(game::fn::instance_exists, game::obj::o_SplashVideo.Ref())))
        return nullptr;
    return qfl::ToObject(
        game.Call().frame.Call(game::fn::instance_find, game::obj::o_SplashVideo.Ref(), qfl::Real(0)));
}
// A game on 1/64 s frames whose stack holds only `state` (a new state of that class), entered now.
void SplashStart(gamefixture::Game& game, qfl::StructClass& state)
{
    game.SetTickMicros(kSplashTick);
    game.LeaveSplash();
    game.Call().frame.CallMember(SplashManager(), game::var::ChangeState, game.Call().frame.New(state));
}
void SplashSetSession(int32_t sessionCount, bool playedTutorial = false)
{
    QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
    qfl::Set(save, game::var::sessionCount, qfl::Real(sessionCount));
    qfl::Set(save, game::var::playedTutorial, qfl::Bool(playedTutorial));
}
double SplashMember(QFLObject* object, const qfl::MemberName& name)
{
    return object != nullptr ? Real(qfl::Get(object, name)) : -1;
}
// The background blend of the current room's layer "Background".
int32_t SplashBackgroundBlend()
{
    const RValue layer = Builtin("layer_get_id", {qfl::Text("Background")});
    return Number(Builtin("layer_background_get_blend", {Builtin("layer_background_get_id", {layer})}));
}
uint32_t SplashPixel(const host::FrameImage& frame, int32_t x, int32_t y)
{
    uint32_t rgba = 0;
    std::memcpy(&rgba, &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4], 4);
    return rgba & 0xFFFFFFu;
}
// The bundle without its splash clips: a video that cannot be reached.
void SplashWithoutClips(const std::string& bundle, const std::string&)
{
    for (const auto& folder : {std::filesystem::path(bundle), std::filesystem::path(bundle) / "games"})
    {
        std::vector<std::filesystem::path> clips;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            std::string name = entry.path().filename().string();
            for (char& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (name == "spashvideos") clips.push_back(entry.path());
        }
        for (const auto& clip : clips)
            std::filesystem::remove_all(clip);
    }
}
} // namespace

TEST(GameSplash, TheArcadeSequenceRunsTheVideoTheLogoAndTheFadeIntoTheTitle)
{
    SteadyFrameTime steady(kSplashTick);
    PostedEvents posted;
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready()) << game.BootText();
    game.SetTickMicros(kSplashTick);
    // The title's OnPause and OnResume log (its mName is "").
    QFLObject* titleClass = game::cls::TitleState.Static();
    qfl::Set(titleClass, game::var::OnPause, gamefixture::BuiltinId("test_state_OnPause"));
    qfl::Set(titleClass, game::var::OnResume, gamefixture::BuiltinId("test_state_OnResume"));
    ASSERT_EQ(SplashStack(game), "[SplashVideoState]");

    // The video: started, then ended after its 30 frames at 30 a second (64 frames of 1/64 s).
    int start = -1, end = -1, arcade = -1;
    QFLObject* marker = nullptr;
    for (int f = 0; f < 200 && arcade < 0; ++f)
    {
        const size_t before = posted.List().size();
        game.Frames(1);
        for (size_t i = before; i < posted.List().size(); ++i)
        {
            const std::string type = posted.List()[i].strings["type"];
            if (type == "video_start" && start < 0) start = f;
            if (type == "video_end" && end < 0) end = f;
        }
        if (start >= 0 && marker == nullptr)
            marker = qfl::ToObject(game.Call().frame.Call(game::qfl_Script_instance_create, qfl::Real(0),
                                                          qfl::Real(0), game::obj::o_CameraMan.Ref()));
        if (SplashStack(game) == "[SplashArcadeState]") arcade = f;
        else ASSERT_EQ(SplashStack(game), "[SplashVideoState]") << f;
    }
    ASSERT_GE(start, 0);
    EXPECT_EQ(end - start, 64) << "the clip's second";
    // The player's tick after frame `end` posts the end; the next frame's asynchronous phase
    // delivers it, after that frame's updates; the state sees it in the update after.
    EXPECT_EQ(arcade, end + 2);
    QFLObject* logo = SplashTop(game);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(SplashMember(logo, game::var::mState), 0);
    EXPECT_EQ(SplashMember(logo, game::var::mLogoAlpha), 0);

    // The splash room starts anew (the marker instance went with the old one), its background black.
    game.Frames(1);
    EXPECT_EQ(Run_RoomIndex, game::rm::splash.index);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(Number(Builtin("instance_number", {game::obj::o_CameraMan.Ref()})), 0) << "the room started anew";
    EXPECT_EQ(SplashBackgroundBlend(), 0);

    // Fade-in: 23 updates (0.35 s), the logo at 1.8t² - 0.8t³; the first of them ran above.
    std::vector<double> states, alphas;
    states.push_back(SplashMember(logo, game::var::mState));
    alphas.push_back(SplashMember(logo, game::var::mLogoAlpha));
    for (int u = 2; u <= 135; ++u)
    {
        game.Frames(1);
        if (SplashStack(game) != "[SplashArcadeState]")
        {
            states.push_back(-1);
            break;
        }
        states.push_back(SplashMember(logo, game::var::mState));
        alphas.push_back(SplashMember(logo, game::var::mLogoAlpha));
    }
    ASSERT_EQ(states.size(), 135u);
    EXPECT_NEAR(alphas[15], 0.626822, 1e-6) << "after 16 fade-in updates";
    EXPECT_EQ(states[21], 0) << "the 22nd update is still fading in";
    EXPECT_EQ(states[22], 1) << "the 23rd ends the fade-in";
    EXPECT_EQ(alphas[30], 1) << "held";
    EXPECT_EQ(states[117], 1) << "96 updates of hold";
    EXPECT_EQ(states[118], 2);
    EXPECT_NEAR(alphas[126], 0.5, 1e-12) << "after 8 fade-out updates";
    EXPECT_EQ(states[134], -1) << "the 16th fade-out update hands over";

    // The title with the overlay above it, both in the update that ended the fade-out.
    EXPECT_EQ(SplashStack(game), "[TitleState,SplashFadeOutState]");
    EXPECT_EQ(Log(), std::vector<std::string>{":OnPause"});
    Log().clear();
    for (int u = 1; u <= 14; ++u)
    {
        game.Frames(1);
        ASSERT_EQ(SplashStack(game), "[TitleState,SplashFadeOutState]") << u;
    }
    EXPECT_TRUE(Log().empty());
    game.Frames(1);
    EXPECT_EQ(SplashStack(game), "[TitleState]") << "popped in the overlay's 15th update";
    EXPECT_EQ(Log(), std::vector<std::string>{":OnResume"});
    EXPECT_EQ(Run_RoomIndex, game::rm::title.index);
}

TEST(GameSplash, APressSkipsOnlyForAReturningPlayerAndOnlyBeforeTheFadeOut)
{
    SteadyFrameTime steady(kSplashTick);
    struct PressCase
    {
        const char* what;
        int32_t sessionCount;
        bool reachable;     // the clip can be played
        int framesBefore;   // frames of the video state before the press
    };
    const PressCase videoCases[] = {
        {"a first run's press changes nothing", 1, true, 3},
        {"a returning player's press fades the playing video", 2, true, 3},
        {"a returning player's press before the video started", 2, false, 3},
    };
    for (const PressCase& c : videoCases)
    {
        SCOPED_TRACE(c.what);
        gamefixture::Game game({}, c.reachable ? gamefixture::Game::Prepare{} : SplashWithoutClips);
        ASSERT_TRUE(game.Ready());
        const gamefixture::UndrawnFrames undrawn; // the video player, states and alphas are read
        SplashSetSession(c.sessionCount);
        SplashStart(game, game::cls::SplashVideoState);
        game.Frames(c.framesBefore);
        QFLObject* video = SplashVideo(game);
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(Number(Builtin("video_get_status")), c.reachable ? 2 : 1);
        EXPECT_EQ(qfl::Truth(qfl::Get(video, game::var::mIsPlaying)), c.reachable);
        BuiltinRecorder recorder({"video_close"});
        game.PressFrame();
        if (c.sessionCount == 1)
        {
            EXPECT_FALSE(qfl::Truth(qfl::Get(video, game::var::mEarlyExit)));
            game.Frames(20);
            EXPECT_EQ(SplashStack(game), "[SplashVideoState]");
            EXPECT_EQ(Real(qfl::GetBuiltin(video, game::builtin::image_alpha)), 1);
            continue;
        }
        EXPECT_TRUE(qfl::Truth(qfl::Get(video, game::var::mEarlyExit)));
        EXPECT_DOUBLE_EQ(Real(qfl::GetBuiltin(video, game::builtin::image_alpha)), 1 - 5.0 / 64);
        game.Frames(11);
        EXPECT_FALSE(qfl::Truth(qfl::Get(video, game::var::mHasStopped))) << "12 updates of fading";
        EXPECT_TRUE(recorder.CallsOf("video_close").empty());
        game.Frames(1);
        EXPECT_TRUE(qfl::Truth(qfl::Get(video, game::var::mHasStopped))) << "stopped in the 13th";
        EXPECT_EQ(Real(qfl::GetBuiltin(video, game::builtin::image_alpha)), 0);
        // The close posts "video_end", whose handler closes again in the same frame's asynchronous
        // phase, where the engine only notes that no player is open.
        EXPECT_EQ(recorder.CallsOf("video_close").size(), 2u);
        EXPECT_EQ(Number(Builtin("video_get_status")), 0);
        game.Frames(1);
        EXPECT_EQ(SplashStack(game), "[SplashArcadeState]");
    }

    // The logo: a press in the fade-in or the hold jumps to the fade-out (its first update at once),
    // one in the fade-out is ignored, and a first run's press does nothing.
    struct LogoCase
    {
        const char* what;
        int32_t sessionCount;
        int updatesBefore;
        double state, alpha;
    };
    const double jumped = 1 - (3 * 0.0625 * 0.0625 - 2 * 0.0625 * 0.0625 * 0.0625); // 0.98877
    const LogoCase logoCases[] = {
        {"a press in the fade-in", 2, 5, 2, jumped},
        {"a press in the hold", 2, 60, 2, jumped},
        {"a first run's press in the hold", 1, 60, 1, 1},
    };
    for (const LogoCase& c : logoCases)
    {
        SCOPED_TRACE(c.what);
        gamefixture::Game game;
        ASSERT_TRUE(game.Ready());
        const gamefixture::UndrawnFrames undrawn; // the video player, states and alphas are read
        SplashSetSession(c.sessionCount);
        SplashStart(game, game::cls::SplashArcadeState);
        game.Frames(1); // the splash room starts again
        QFLObject* logo = SplashTop(game);
        game.Frames(c.updatesBefore);
        game.PressFrame();
        EXPECT_EQ(SplashMember(logo, game::var::mState), c.state);
        EXPECT_NEAR(SplashMember(logo, game::var::mLogoAlpha), c.alpha, 1e-9);
        if (c.state == 2)
        {
            EXPECT_NEAR(c.alpha, 0.98877, 1e-5);
            // A press in the fade-out does not restart it: the 16 updates still hand over.
            game.Frames(7);
            game.PressFrame();
            EXPECT_NEAR(SplashMember(logo, game::var::mElapsed), 9.0 / 64, 1e-12);
            game.Frames(7);
            EXPECT_EQ(SplashStack(game), "[TitleState,SplashFadeOutState]");
        }
    }
}

TEST(GameSplash, TheHandOverWaitsForTheMusicAndGoesAheadWithoutItAfterFiveSeconds)
{
    SteadyFrameTime steady(kSplashTick);
    struct MusicCase
    {
        const char* what;
        qfl::StructClass& state;
        int updatesToReady; // updates until the state's own time is over
        const char* title;  // the stack once it hands over
    };
    const MusicCase cases[] = {
        {"the arcade logo", game::cls::SplashArcadeState, 23 + 96 + 16, "[TitleState,SplashFadeOutState]"},
        {"the plain splash", game::cls::SplashState, 64, "[TitleState]"},
    };
    for (const MusicCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            SCOPED_TRACE("the group loads later");
            gamefixture::Game game;
            ASSERT_TRUE(game.Ready());
            const gamefixture::UndrawnFrames undrawn; // the states and the log are read
            BuiltinRecorder recorder({"audio_group_is_loaded"});
            recorder.Script("audio_group_is_loaded", qfl::Bool(false));
            SplashStart(game, c.state);
            game.Frames(1);
            QFLObject* state = SplashTop(game);
            game.Frames(c.updatesToReady + 30);
            EXPECT_EQ(SplashTop(game), state) << "held back";
            if (&c.state == &game::cls::SplashArcadeState)
            {
                EXPECT_EQ(SplashMember(state, game::var::mState), 2);
                EXPECT_EQ(SplashMember(state, game::var::mLogoAlpha), 0);
            }
            recorder.Script("audio_group_is_loaded", qfl::Bool(true));
            game.Frames(1);
            EXPECT_EQ(SplashStack(game), c.title) << "the first update that the group answers loaded";
        }
        {
            SCOPED_TRACE("the group never loads");
            gamefixture::Game game;
            ASSERT_TRUE(game.Ready());
            const gamefixture::UndrawnFrames undrawn; // the states and the log are read
            BuiltinRecorder recorder({"audio_group_is_loaded"});
            recorder.Script("audio_group_is_loaded", qfl::Bool(false));
            SplashStart(game, c.state);
            game.Frames(1 + c.updatesToReady - 1);
            ConsoleCapture console;
            game.Frames(5 * 64 - 1);
            EXPECT_NE(SplashStack(game), c.title) << "4.98 s of waiting";
            game.Frames(1);
            EXPECT_EQ(SplashStack(game), c.title) << "5 s of waiting";
            const std::string text = console.Text();
            const std::string note = "The music has not loaded after 5 s of waiting: the title starts without it";
            ASSERT_NE(text.find(note), std::string::npos) << text;
            EXPECT_EQ(text.find(note, text.find(note) + 1), std::string::npos) << "logged once";
        }
    }
}

TEST(GameSplash, TheSignInRequestIsPostedAtEachRoomStartOnlyForAPlayerWhoPlayedTheTutorial)
{
    SteadyFrameTime steady(kSplashTick);
    for (const bool played : {false, true})
        for (qfl::StructClass* state : {&game::cls::SplashArcadeState, &game::cls::SplashState})
        {
            SCOPED_TRACE(std::string(played ? "played" : "not played") + " " + state->Name());
            gamefixture::Game game;
            ASSERT_TRUE(game.Ready());
            SplashSetSession(2, played);
            const RValue listener = game.Listener();
            game.Call().frame.Call(game::qfl_Script_message_bus_subscribe, listener);
            SplashStart(game, *state);
            game.Frames(3);
            Builtin("room_restart");
            game.Frames(2);
            int signIns = 0;
            for (const std::string& line : Log())
                signIns += line == gamefixture::TextOfValue(listener) + ":60" ? 1 : 0;
            EXPECT_EQ(signIns, played ? 2 : 0);
        }
}

TEST(GameSplash, ThePreSplashChangesToTheSplashInItsTenthUpdateWithoutAWindowCall)
{
    SteadyFrameTime steady(kSplashTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    BuiltinRecorder recorder({"window_get_fullscreen", "window_enable_borderless_fullscreen",
                              "window_set_fullscreen", "window_set_cursor"});
    SplashStart(game, game::cls::PreSplashState);
    for (int u = 1; u <= 9; ++u)
    {
        game.Frames(1);
        ASSERT_EQ(SplashStack(game), "[PreSplashState]") << u;
    }
    game.Frames(1);
    EXPECT_EQ(SplashStack(game), "[SplashState]");
    EXPECT_TRUE(recorder.Calls().empty()) << recorder.Calls()[0].name;
}

TEST(GameSplash, TheVideoIsTheEntryNearestTheDisplaysShape)
{
    SteadyFrameTime steady(kSplashTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    gamefixture::GameDevice device(game, "iPhone10,3");
    struct ChoiceCase
    {
        int32_t w, h;
        int32_t entry;
        bool tate;
        const char* opened;
    };
    const ChoiceCase cases[] = {
        {1170, 2532, 5, false, "SpashVideos/19.5x9/19.5x9_Portrait.mp4"},
        {750, 1334, 3, false, "SpashVideos/16x9/1920_1366_1334_1136/16x9_Portrait_1920.mp4"},
        {640, 960, 1, false, "SpashVideos/4.5x3/4.5x3_Portrait.mp4"},
        {1640, 2360, 0, false, "SpashVideos/4.3x3/4.3x3_Portrait.mp4"},
        {2048, 2732, 2, false, "SpashVideos/4x3/4x3_Portrait.mp4"},
        {1600, 2560, 4, false, "SpashVideos/16x10/1440_1280/16x10_Portrait_1440.mp4"},
        // 0.59375 lies halfway between 9:16 (0.5625) and 10:16 (0.625): the one listed first.
        {950, 1600, 3, false, "SpashVideos/16x9/1920_1366_1334_1136/16x9_Portrait_1920.mp4"},
        {2532, 1170, 5, true, "SpashVideos/19.5x9/19.5x9_Landscape.mp4"},
    };
    for (const ChoiceCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        gamefixture::GameDevice::SetDisplay(c.w, c.h);
        qfl::Set(gamefixture::GameDevice::Resizer(game), game::var::mTateMode, qfl::Bool(c.tate));
        BuiltinRecorder recorder({"video_open"});
        recorder.Script("video_open", qfl::Undefined());
        const RValue made = game.Call().frame.Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
                                                   game::obj::o_SplashVideo.Ref());
        QFLObject* video = qfl::ToObject(made);
        ASSERT_NE(video, nullptr);
        game.Call().frame.CallMember(video, game::var::Init);
        const RValue chosen = qfl::Get(video, game::var::mVideo);
        const RValue entry = Builtin("array_get", {qfl::Get(video, game::var::mVideos), qfl::Real(c.entry)});
        EXPECT_EQ(chosen.pObj, entry.pObj) << "entry " << c.entry;
        ASSERT_EQ(recorder.CallsOf("video_open").size(), 1u);
        EXPECT_EQ(recorder.CallsOf("video_open")[0].Text(0), c.opened);
        EXPECT_EQ(Number(Builtin("display_get_gui_width")), c.w);
        EXPECT_EQ(Number(Builtin("display_get_gui_height")), c.h);
        Builtin("instance_destroy", {made});
    }
}

TEST(GameSplash, TheFrameCoversTheGuiAndTurnsWithTheRotatedDisplay)
{
    SteadyFrameTime steady(kSplashTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    struct DrawCase
    {
        const char* what;
        const char* model;
        int32_t w, h;
        bool tate;
        int32_t clipW, clipH;
        double scale, x, y, angle;
    };
    const DrawCase cases[] = {
        {"a phone upright", "iPhone10,3", 390, 844, false, 90, 195, 390.0 / 90, 0, -0.5, 0},
        {"a phone in tate mode", "iPhone10,3", 390, 844, true, 195, 90, 390.0 / 90, 390, -0.5, -90},
        {"an iPad upright (its display turned)", "iPad8,1", 384, 512, false, 90, 120, 512.0 / 90,
         192 - 512.0 / 90 * 60, 512, 90},
    };
    for (const DrawCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        gamefixture::GameDevice device(game, c.model);
        gamefixture::GameDevice::SetDisplay(c.w, c.h);
        qfl::Set(gamefixture::GameDevice::Resizer(game), game::var::mTateMode, qfl::Bool(c.tate));
        BuiltinRecorder recorder({"video_open", "video_draw", "draw_surface_ext"});
        recorder.Script("video_open", qfl::Undefined());
        const RValue made = game.Call().frame.Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
                                                   game::obj::o_SplashVideo.Ref());
        QFLObject* video = qfl::ToObject(made);
        game.Call().frame.CallMember(video, game::var::Init);
        const RValue surface = Builtin("surface_create", {qfl::Real(c.clipW), qfl::Real(c.clipH)});
        auto answer = [&](double status, const RValue& s)
        {
            const RValue result = Builtin("array_create", {qfl::Real(2)});
            Builtin("array_set", {result, qfl::Real(0), qfl::Real(status)});
            Builtin("array_set", {result, qfl::Real(1), s});
            recorder.Script("video_draw", result);
        };
        answer(0, surface);
        game.Call().frame.CallMember(video, game::var::Draw);
        EXPECT_TRUE(recorder.CallsOf("video_draw").empty()) << "nothing before \"video_start\"";
        qfl::Set(video, game::var::mIsPlaying, qfl::Bool(true));
        answer(-1, qfl::Real(-1));
        game.Call().frame.CallMember(video, game::var::Draw);
        EXPECT_TRUE(recorder.CallsOf("draw_surface_ext").empty()) << "no frame yet";
        answer(0, surface);
        game.Call().frame.CallMember(video, game::var::Draw);
        const auto draws = recorder.CallsOf("draw_surface_ext");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(Number(draws[0].args[0]), Number(surface));
        EXPECT_NEAR(draws[0].Real(1), c.x, 1e-9);
        EXPECT_NEAR(draws[0].Real(2), c.y, 1e-9);
        EXPECT_NEAR(draws[0].Real(3), c.scale, 1e-9);
        EXPECT_NEAR(draws[0].Real(4), c.scale, 1e-9);
        EXPECT_EQ(draws[0].Real(5), c.angle);
        EXPECT_EQ(draws[0].Real(6), 0xFFFFFF);
        EXPECT_EQ(draws[0].Real(7), 1);
        Builtin("surface_free", {surface});
        Builtin("instance_destroy", {made});
    }
}

TEST(GameSplash, TheVideosRedQuarterLandsWhereTheTurnPutsIt)
{
    SteadyFrameTime steady(kSplashTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    struct PixelCase
    {
        const char* what;
        const char* model;
        int32_t w, h;
        bool tate;
        int32_t redX, redY; // the quarter of the frame (0 or 1 each) that shows the red
    };
    const PixelCase cases[] = {
        {"phone-upright", "iPhone10,3", 390, 844, false, 0, 0},
        {"phone-tate", "iPhone10,3", 390, 844, true, 1, 0},
        {"ipad-upright", "iPad8,1", 384, 512, false, 0, 1},
    };
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    for (const PixelCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        gamefixture::GameDevice device(game, c.model);
        gamefixture::GameDevice::SetDisplay(c.w, c.h);
        SplashStart(game, game::cls::SplashVideoState);
        qfl::Set(gamefixture::GameDevice::Resizer(game), game::var::mTateMode, qfl::Bool(c.tate));
        qfl::Set(gamefixture::GameDevice::Resizer(game), game::var::mAspect, qfl::Real(0));
        game.Frames(8);
        QFLObject* video = SplashVideo(game);
        ASSERT_NE(video, nullptr);
        ASSERT_TRUE(qfl::Truth(qfl::Get(video, game::var::mIsPlaying)));
        const host::FrameImage frame = capture.Last();
        GLTest_WritePng(frame, c.what);
        ASSERT_EQ(frame.width, c.w);
        ASSERT_EQ(frame.height, c.h);
        auto quarter = [&](int32_t qx, int32_t qy)
        { return SplashPixel(frame, (2 * qx + 1) * c.w / 4, (2 * qy + 1) * c.h / 4); };
        EXPECT_EQ(quarter(c.redX, c.redY), 0x0000FFu) << "red";
        EXPECT_EQ(quarter(1 - c.redX, 1 - c.redY), 0x404040u) << "the opposite quarter grey 64";
        game.LeaveSplash();
    }
    EAGLView_Get()->RemoveSink(&capture);
}

TEST(GameSplash, TheLogoHoldsAtTheViewsCentreOverBlack)
{
    SteadyFrameTime steady(kSplashTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    SplashStart(game, game::cls::SplashArcadeState);
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    game.Frames(1 + 23 + 40);
    ASSERT_EQ(SplashMember(SplashTop(game), game::var::mState), 1);
    const host::FrameImage frame = capture.Last();
    EAGLView_Get()->RemoveSink(&capture);
    GLTest_WritePng(frame, "hold");
    EXPECT_EQ(SplashPixel(frame, frame.width / 2, frame.height / 2), content::FrameColour(327, 0) & 0xFFFFFFu);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{frame.width - 1, 0}, std::pair{0, frame.height - 1},
                               std::pair{frame.width - 1, frame.height - 1}})
        EXPECT_EQ(SplashPixel(frame, x, y), 0u) << x << "," << y;
}

TEST(GameSplash, AnUnreachableClipIsGivenUpAfterFiveSecondsOfPreparing)
{
    SteadyFrameTime steady(kSplashTick);
    gamefixture::Game game({}, SplashWithoutClips);
    ASSERT_TRUE(game.Ready());
    const gamefixture::UndrawnFrames undrawn; // the video player, states and posted events are read
    SplashSetSession(1);
    PostedEvents posted;
    SplashStart(game, game::cls::SplashVideoState);
    game.Frames(2);
    QFLObject* video = SplashVideo(game);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(Number(Builtin("video_get_status")), 1) << "preparing";
    game.PressFrame(); // a first run's press is no skip
    game.Frames(5 * 64 - 5);
    EXPECT_FALSE(qfl::Truth(qfl::Get(video, game::var::mHasStopped)));
    EXPECT_EQ(Number(Builtin("video_get_status")), 1);
    game.Frames(5);
    EXPECT_TRUE(qfl::Truth(qfl::Get(video, game::var::mHasStopped))) << "5 s of preparing";
    EXPECT_FALSE(qfl::Truth(qfl::Get(video, game::var::mIsPlaying)));
    EXPECT_EQ(Number(Builtin("video_get_status")), 0) << "the player closed";
    game.Frames(2);
    EXPECT_EQ(SplashStack(game), "[SplashArcadeState]");
    for (const std::string& type : posted.Strings("type"))
        EXPECT_NE(type, "video_start");
}

TEST(GameSplash, TheOverlayCoversTheViewWhereverTheCameraStands)
{
    SteadyFrameTime steady(kSplashTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    game.SetTickMicros(kSplashTick);
    const RValue overlay = game.Keep(game.Call().frame.New(game::cls::SplashFadeOutState));
    QFLObject* camera = gamefixture::GameDevice::Resizer(game);
    const RValue view = qfl::GetBuiltin(camera, game::builtin::view_camera, 0);
    Builtin("camera_set_view_pos", {view, qfl::Real(30), qfl::Real(50)});
    BuiltinRecorder recorder({"draw_sprite_ext"});
    game.Call().frame.CallMember(overlay, game::var::OnDraw);
    const auto draws = recorder.CallsOf("draw_sprite_ext");
    ASSERT_EQ(draws.size(), 1u);
    const double w = Real(Builtin("camera_get_view_width", {view})), h = Real(Builtin("camera_get_view_height", {view}));
    EXPECT_EQ(draws[0].Real(2), 30) << "the view's left";
    EXPECT_EQ(draws[0].Real(3), 50) << "the view's top";
    EXPECT_EQ(draws[0].Real(4), w + 1);
    EXPECT_EQ(draws[0].Real(5), h + 1);
    EXPECT_EQ(draws[0].Real(7), 0);
    EXPECT_EQ(draws[0].Real(8), 1) << "opaque before its first update";
}
