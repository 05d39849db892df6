// The black-screen and waiting overlays in the running game: how many updates each stays for (the
// black screen also with gameplay time stopped, the waiting state on capped slow frames), the dark
// cover's pixels, the waiting text's draw calls seen through the built-in call recorder, and who
// hears the bus while one is on top.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameEvents.h"
#include "GameFixture.h"
#include "SteadyFrameTime.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Log;
using gamefixture::Real;

RValue OverlayManager()
{
    return qfl::Global(game::glob::gameStateManager);
}
int32_t OverlayCount(gamefixture::Game& game)
{
    return gamefixture::Number(
        game.Call().frame.Call(game::fn::ds_list_size, qfl::Get(OverlayManager(), game::var::mStates)));
}
RValue OverlayTop(gamefixture::Game& game)
{
    auto& f = game.Call().frame;
    const RValue states = qfl::Get(OverlayManager(), game::var::mStates);
    return f.Call(game::fn::ds_list_find_value, states, f.Call(game::fn::ds_list_size, states) - 1);
}
// A game on its first frames with one test state S on an otherwise empty stack.
struct OverlayGame
{
    gamefixture::Game game;
    OverlayGame()
    {
        game.Frames(2);
        auto& f = game.Call().frame;
        while (OverlayCount(game) > 0)
            f.CallMember(OverlayManager(), game::var::PopState);
        f.CallMember(OverlayManager(), game::var::PushState, game.State("S"));
        Log().clear();
    }
    RValue Push(qfl::StructClass& cls, std::vector<RValue> args = {})
    {
        auto& f = game.Call().frame;
        const RValue state = game.Keep(args.empty() ? f.New(cls) : f.New(cls, args[0]));
        f.CallMember(OverlayManager(), game::var::PushState, state);
        return state;
    }
    // The number of frames after which the overlay pushed last is off the stack (-1: not within `limit`).
    int FramesUntilGone(const RValue& overlay, int limit)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            game.Tick();
            if (qfl::ToObject(OverlayTop(game)) != qfl::ToObject(overlay)) return frame;
        }
        return -1;
    }
};
} // namespace

// The black screen counts updates, not time: it goes in its fifth, with gameplay time running or
// stopped, called from the stack or directly with a dt of 0, and takes itself off by identity.
TEST(GameOverlay, TheBlackScreenGoesInItsFifthUpdateWhateverTheTimeStep)
{
    OverlayGame o;
    ASSERT_TRUE(o.game.Ready());
    SteadyFrameTime steady(16'667);
    for (const bool paused : {false, true})
    {
        SCOPED_TRACE(paused ? "paused" : "running");
        qfl::SetGlobal(game::glob::pause, qfl::Bool(paused));
        const RValue black = o.Push(game::cls::BlackScreenState);
        EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(black, game::var::mName)), "BlackScreenState");
        EXPECT_EQ(o.FramesUntilGone(black, 20), 5);
        if (paused) { EXPECT_EQ(Real(qfl::Global(game::glob::dt)), 0); }
    }
    qfl::SetGlobal(game::glob::pause, qfl::Bool(false));

    const RValue black = o.Push(game::cls::BlackScreenState);
    auto& f = o.game.Call().frame;
    for (int update = 1; update <= 5; ++update)
    {
        EXPECT_EQ(OverlayCount(o.game), 2) << "before update " << update;
        f.CallMember(black, game::var::OnUpdate, qfl::Real(0));
    }
    EXPECT_EQ(OverlayCount(o.game), 1);
    EXPECT_EQ(Log().back(), "S:OnResume");

    // Under a non-blocking state, which lets it be updated, it takes itself off and not that state.
    o.Push(game::cls::BlackScreenState);
    const RValue over = o.game.State("X", false);
    f.CallMember(OverlayManager(), game::var::PushState, over);
    o.game.Frames(5);
    ASSERT_EQ(OverlayCount(o.game), 2);
    EXPECT_EQ(qfl::ToObject(OverlayTop(o.game)), qfl::ToObject(over));
}

// Over a screen that fills the view with blue the black screen reads back as 0x1A1A1A everywhere,
// wherever the camera is.
TEST(GameOverlay, TheBlackScreenCoversTheWholeViewInTheDarkColour)
{
    OverlayGame o;
    ASSERT_TRUE(o.game.Ready());
    gamefixture::Hooks()["S:OnDraw"] = [&](QFLObject*)
    {
        gamefixture::Builtin("draw_sprite_ext", {game::spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(-1000),
                                                 qfl::Real(-1000), qfl::Real(4000), qfl::Real(4000),
                                                 qfl::Real(0), qfl::Real(0xFF0000), qfl::Real(1)});
    };
    const RValue camera = qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0);
    gamefixture::Builtin("camera_set_view_pos", {camera, qfl::Real(40), qfl::Real(25)});
    o.Push(game::cls::BlackScreenState);
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    o.game.Frames(2);
    EAGLView_Get()->RemoveSink(&capture);
    const host::FrameImage frame = capture.Last();
    ASSERT_GT(frame.width, 0);
    GLTest_WritePng(frame);
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, frame.width, frame.height, 0xFF1A1A1Au));
}

// The waiting state counts real time, capped at 1/30 s an update: a second on 50 ms frames lasts
// 30 updates, no time given means 3 s, none left goes in the first update.
TEST(GameOverlay, TheWaitingStateLastsItsSecondsOfCappedRealTime)
{
    OverlayGame o;
    ASSERT_TRUE(o.game.Ready());
    SteadyFrameTime steady(50'000);
    struct WaitCase
    {
        const char* what;
        std::vector<RValue> args;
        double duration;
        int frames;
    };
    const WaitCase cases[] = {
        {"1 s", {qfl::Real(1)}, 1, 30},           {"no argument", {}, 3, 90},
        {"undefined", {qfl::Undefined()}, 3, 90}, {"0 s", {qfl::Real(0)}, 0, 1},
        {"-2 s", {qfl::Real(-2)}, -2, 1},
    };
    for (const WaitCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        qfl::SetGlobal(game::glob::pause, qfl::Bool(true)); // gameplay time stopped: dt2 runs on
        const RValue waiting = o.Push(game::cls::WaitingState, c.args);
        EXPECT_DOUBLE_EQ(Real(qfl::Get(waiting, game::var::mDuration)), c.duration);
        EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(waiting, game::var::mName)), "");
        EXPECT_EQ(o.FramesUntilGone(waiting, 200), c.frames);
        EXPECT_EQ(OverlayCount(o.game), 1);
    }
    qfl::SetGlobal(game::glob::pause, qfl::Bool(false));
}

// Its draw, in order: the locale's font, the black quad at 0.9 over the view, centre and middle
// alignment, the outlined "processing" text at the wobble of the time left, then alpha 1.
TEST(GameOverlay, TheWaitingStateDimsTheScreenAndDrawsTheWobblingProcessingText)
{
    OverlayGame o;
    ASSERT_TRUE(o.game.Ready());
    auto& f = o.game.Call().frame;
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), game::var::mLocale, qfl::Real(0));
    const RValue waiting = o.Push(game::cls::WaitingState, {qfl::Real(1)});
    const double left = Real(f.Call(game::qfl_Script_get_screen_left));
    const double top = Real(f.Call(game::qfl_Script_get_screen_top));
    const double width = Real(f.Call(game::qfl_Script_get_screen_right)) - left;
    const double height = Real(f.Call(game::qfl_Script_get_screen_bottom)) - top;
    const double cx = Real(f.Call(game::qfl_Script_get_screen_center_x));
    const double cy = Real(f.Call(game::qfl_Script_get_screen_center_y));
    const std::string processing =
        gamefixture::TextOfValue(f.Call(game::qfl_Script_get_text, qfl::Text("processing")));
    ASSERT_FALSE(processing.empty());
    const double font = Real(f.CallMember(qfl::Global(game::glob::textManager), game::var::GetFont));

    const double t = 0.7;
    qfl::Set(qfl::ToObject(waiting), game::var::mDuration, qfl::Real(t));
    BuiltinRecorder recorder({"draw_set_font", "draw_sprite_ext", "draw_set_halign", "draw_set_valign",
                              "draw_text_transformed_color", "draw_set_colour", "draw_set_alpha"});
    recorder.Script("draw_sprite_ext", RValue());
    recorder.Script("draw_text_transformed_color", RValue());
    f.CallMember(waiting, game::var::OnDraw);
    const std::vector<std::string> names = recorder.Names();
    std::vector<std::string> expected = {"draw_set_font", "draw_sprite_ext", "draw_set_halign",
                                         "draw_set_valign"};
    expected.insert(expected.end(), 9, "draw_text_transformed_color");
    expected.push_back("draw_set_alpha");
    ASSERT_EQ(names, expected);

    const auto& calls = recorder.Calls();
    EXPECT_DOUBLE_EQ(calls[0].Real(0), font);
    const std::vector<double> quad = {443, 0, left, top, width, height, 0, 0, 0.9};
    for (size_t a = 0; a < quad.size(); ++a)
        EXPECT_DOUBLE_EQ(calls[1].Real(a), quad[a]) << "quad argument " << a;
    EXPECT_DOUBLE_EQ(calls[2].Real(0), 1); // fa_center
    EXPECT_DOUBLE_EQ(calls[3].Real(0), 1); // fa_middle
    const double x = cx + std::sin(t * 4.5) * 1.5;
    const double y = cy - 30 + std::sin(t * 5) * 2;
    const auto& text = calls[12];
    EXPECT_NEAR(text.Real(0), x, 1e-9);
    EXPECT_NEAR(text.Real(1), y, 1e-9);
    EXPECT_EQ(text.Text(2), processing);
    EXPECT_DOUBLE_EQ(text.Real(3), 0.5);
    EXPECT_DOUBLE_EQ(text.Real(4), 0.5);
    EXPECT_DOUBLE_EQ(text.Real(5), 0);
    EXPECT_DOUBLE_EQ(text.Real(6), 0x1A1A1A);
    // The outline: copies 2 away in the light grey.
    EXPECT_NEAR(calls[4].Real(0), x, 1e-9);
    EXPECT_NEAR(calls[4].Real(1), y - 2, 1e-9);
    EXPECT_DOUBLE_EQ(calls[4].Real(6), 0xE3E3E3);
    EXPECT_DOUBLE_EQ(calls[13].Real(0), 1);
}

// While an overlay is on top a message reaches the game manager's listeners, then the sound
// manager and the title music, and neither the in-game music nor the screen beneath.
TEST(GameOverlay, BusMessagesReachTheSoundManagerThenTheTitleMusicOnly)
{
    OverlayGame o;
    ASSERT_TRUE(o.game.Ready());
    auto& f = o.game.Call().frame;
    const RValue listener = o.game.Listener();
    f.Call(game::qfl_Script_message_bus_subscribe, listener);
    ASSERT_NO_FATAL_FAILURE(o.game.RecordManagers());
    const std::string id = gamefixture::TextOfValue(listener);
    for (qfl::StructClass* overlay : {&game::cls::BlackScreenState, &game::cls::WaitingState})
    {
        SCOPED_TRACE(overlay->Name());
        const RValue state = o.Push(*overlay, {qfl::Real(1)});
        Log().clear();
        f.Call(game::qfl_Script_trigger_event, qfl::Real(game::evt::kScreenLeft), qfl::Real(-4));
        o.game.Tick();
        std::vector<std::string> heard;
        for (const std::string& line : Log())
            if (line.find(":29") != std::string::npos) heard.push_back(line);
        EXPECT_EQ(heard, (std::vector<std::string>{id + ":29", "sfx:29", "title:29"}));
        o.FramesUntilGone(state, 200);
        EXPECT_EQ(OverlayCount(o.game), 1);
    }
}
