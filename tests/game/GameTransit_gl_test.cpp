// The cloud transitions in the running game: the closing and opening halves on a scripted stack
// (the order of the stack's changes, the callback's frame, the whole length), each half taking
// itself off by identity when other states were pushed over it or the stack was rebuilt, the bus
// messages a transition forwards, the sizes measured at construction, the band's draw calls seen
// through the built-in call recorder, and the band's pixels halfway through the closing half.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

RValue TransitManager()
{
    return qfl::Global(game::glob::gameStateManager);
}
RValue TransitStates()
{
    return qfl::Get(TransitManager(), game::var::mStates);
}
// The mName of every state, bottom first, as "S,TransitOutState".
std::string TransitStack(gamefixture::Game& game)
{
    auto& f = game.Call().frame;
    std::string names;
    const int32_t n = gamefixture::Number(f.Call(game::fn::ds_list_size, TransitStates()));
    for (int32_t i = 0; i < n; ++i)
    {
        if (i > 0) names += ",";
        names += gamefixture::TextOfValue(
            qfl::Get(f.Call(game::fn::ds_list_find_value, TransitStates(), qfl::Real(i)), game::var::mName));
    }
    return names;
}
// Pops every state, so that a case starts from an empty stack.
void TransitClear(gamefixture::Game& game)
{
    auto& f = game.Call().frame;
    while (gamefixture::Number(f.Call(game::fn::ds_list_size, TransitStates())) > 0)
        f.CallMember(TransitManager(), game::var::PopState);
}
RValue TransitTop(gamefixture::Game& game)
{
    auto& f = game.Call().frame;
    return f.Call(game::fn::ds_list_find_value, TransitStates(),
                  f.Call(game::fn::ds_list_size, TransitStates()) - 1);
}
RValue TransitCamera()
{
    return qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0);
}

// The transition callback for the tests: a built-in that runs the hook the case set.
std::function<void()>& TransitCallbackHook()
{
    static std::function<void()> hook;
    return hook;
}
void TransitCallbackBuiltin(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->Clear();
    Log().push_back("callback");
    if (TransitCallbackHook()) TransitCallbackHook()();
}
RValue TransitCallback()
{
    int32_t id = -1;
    if (!Code_Function_Find("test_transit_callback", &id))
        Code_Function_Add("test_transit_callback", TransitCallbackBuiltin, 0);
    return gamefixture::BuiltinId("test_transit_callback");
}

// A game on its first frames, with an empty stack, on frames of 1/60 s.
struct TransitGame
{
    gamefixture::Game game;
    std::unique_ptr<SteadyFrameTime> steady;
    TransitGame()
    {
        game.Frames(2);
        TransitClear(game);
        Log().clear();
        steady = std::make_unique<SteadyFrameTime>(16'667);
    }
    ~TransitGame() { TransitCallbackHook() = nullptr; }
    void Push(const RValue& state)
    {
        game.Call().frame.CallMember(TransitManager(), game::var::PushState, state);
    }
    RValue Out(const RValue& callback)
    {
        return game.Keep(game.Call().frame.New(game::cls::TransitOutState, callback));
    }
    RValue Out() { return game.Keep(game.Call().frame.New(game::cls::TransitOutState)); }
};

// The lines of the log that `keep` accepts.
std::vector<std::string> TransitLogWhere(bool (*keep)(const std::string&))
{
    std::vector<std::string> lines;
    std::copy_if(Log().begin(), Log().end(), std::back_inserter(lines), keep);
    return lines;
}
bool TransitIsStackCall(const std::string& line)
{
    return line.find(":OnUpdate") == std::string::npos && line.find(":OnDraw") == std::string::npos &&
           line.find(":OnEvent") == std::string::npos;
}

uint32_t TransitPixel(const host::FrameImage& frame, int32_t x, int32_t y)
{
    uint32_t rgba = 0;
    std::memcpy(&rgba, &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4], 4);
    return rgba & 0xFFFFFFu;
}
} // namespace

// [S] → [S, Out] → [S] → [] → [N] → [N, In] → [N]: the callback pops S and changes to N in the
// frame of the closing half's end, 21 frames of 1/60 s after the push; the opening half goes 21
// frames later.
TEST(GameTransit, AScreensTransitionClosesCallsBackOnceAndOpensOnTheNextScreen)
{
    TransitGame t;
    ASSERT_TRUE(t.game.Ready());
    const gamefixture::UndrawnFrames undrawn; // the stacks, callbacks and the bus are read
    auto& f = t.game.Call().frame;
    const RValue s = t.game.State("S");
    const RValue n = t.game.State("N");
    std::vector<std::string> stacks;
    auto note = [&]
    {
        const std::string now = "[" + TransitStack(t.game) + "]";
        if (stacks.empty() || stacks.back() != now) stacks.push_back(now);
    };
    int frame = 0, callbackFrame = -1;
    TransitCallbackHook() = [&]
    {
        callbackFrame = frame;
        note();
        f.CallMember(TransitManager(), game::var::PopState);
        note();
        f.CallMember(TransitManager(), game::var::ChangeState, n);
        note();
    };
    t.Push(s);
    note();
    t.Push(t.Out(TransitCallback()));
    note();
    int outGone = -1, inGone = -1;
    for (frame = 1; frame <= 60; ++frame)
    {
        t.game.Tick();
        note();
        const std::string now = TransitStack(t.game);
        if (outGone < 0 && now.find("TransitOutState") == std::string::npos) outGone = frame;
        if (outGone > 0 && inGone < 0 && now == "N") inGone = frame;
    }
    EXPECT_EQ(stacks, (std::vector<std::string>{"[S]", "[S,TransitOutState]", "[S]", "[]", "[N]",
                                                "[N,TransitInState]", "[N]"}));
    EXPECT_EQ(callbackFrame, 21);
    EXPECT_EQ(outGone, 21) << "the closing half goes in the callback's frame";
    EXPECT_EQ(inGone, 42) << "the whole takes 0.7 s";
    EXPECT_EQ(TransitLogWhere([](const std::string& l) { return l == "callback"; }).size(), 1u);
    EXPECT_EQ(TransitLogWhere(TransitIsStackCall),
              (std::vector<std::string>{"S:OnEnter", "S:OnPause", "S:OnResume", "callback", "S:OnExit",
                                        "N:OnEnter", "N:OnPause", "N:OnResume"}));
    // Frozen beneath the band: neither screen is updated while a transition is on top.
    EXPECT_EQ(TransitLogWhere([](const std::string& l) { return l.rfind("S:OnUpdate", 0) == 0; }).size(), 0u);
    EXPECT_EQ(TransitLogWhere([](const std::string& l) { return l.rfind("N:OnUpdate", 0) == 0; }).size(),
              60u - 42u);
}

TEST(GameTransit, WithoutACallbackTheClosingHalfOnlySwapsItselfForTheOpeningHalf)
{
    TransitGame t;
    ASSERT_TRUE(t.game.Ready());
    const gamefixture::UndrawnFrames undrawn; // the stacks, callbacks and the bus are read
    t.Push(t.game.State("S"));
    for (const bool undefinedArgument : {false, true})
    {
        SCOPED_TRACE(undefinedArgument ? "undefined" : "no argument");
        Log().clear();
        t.Push(undefinedArgument ? t.Out(qfl::Undefined()) : t.Out());
        EXPECT_TRUE(qfl::IsUndefined(qfl::Get(TransitTop(t.game), game::var::mTransitCallback)));
        t.game.Frames(21);
        EXPECT_EQ(TransitStack(t.game), "S,TransitInState");
        t.game.Frames(21);
        EXPECT_EQ(TransitStack(t.game), "S");
        EXPECT_EQ(TransitLogWhere(TransitIsStackCall),
                  (std::vector<std::string>{"S:OnPause", "S:OnResume", "S:OnPause", "S:OnResume"}));
    }
}

// Each half takes itself off by identity: a state pushed over it stays on top (popping the top
// would have removed that state instead and left a blocking half behind for ever), and a half the
// stack no longer holds neither calls back nor opens.
TEST(GameTransit, EachHalfRemovesItselfWhereverItStandsAndNotAStatePushedOverIt)
{
    TransitGame t;
    ASSERT_TRUE(t.game.Ready());
    const gamefixture::UndrawnFrames undrawn; // the stacks, callbacks and the bus are read
    auto& f = t.game.Call().frame;
    t.Push(t.game.State("S"));

    // A state X pushed over the closing half.
    t.Push(t.Out(TransitCallback()));
    t.game.Frames(5);
    t.Push(t.game.State("X"));
    Log().clear();
    t.game.Frames(16);
    EXPECT_EQ(TransitStack(t.game), "S,X,TransitInState");
    EXPECT_EQ(TransitLogWhere(TransitIsStackCall), (std::vector<std::string>{"callback", "X:OnPause"}))
        << "X is neither popped nor resumed when the half beneath it goes";

    // A state Y pushed over the opening half.
    t.game.Frames(5);
    t.Push(t.game.State("Y"));
    Log().clear();
    t.game.Frames(16);
    EXPECT_EQ(TransitStack(t.game), "S,X,Y");
    EXPECT_EQ(TransitLogWhere(TransitIsStackCall), std::vector<std::string>{});
    t.game.Frames(30);
    EXPECT_EQ(TransitStack(t.game), "S,X,Y") << "nothing is left to take anything off";

    // The whole stack rebuilt while the closing half runs.
    TransitClear(t.game);
    t.Push(t.game.State("S"));
    t.Push(t.Out(TransitCallback()));
    t.game.Frames(5);
    TransitClear(t.game);
    f.CallMember(TransitManager(), game::var::ChangeState, t.game.State("M"));
    Log().clear();
    t.game.Frames(40);
    EXPECT_EQ(TransitStack(t.game), "M");
    EXPECT_EQ(TransitLogWhere(TransitIsStackCall), std::vector<std::string>{})
        << "no callback, no opening half";
}

// A message posted while a transition is on top reaches the game manager's listeners, then the
// transition, which hands it to the title music, the in-game music and the sound manager in that
// order; the screen beneath hears nothing.
TEST(GameTransit, BusMessagesReachTheListenersAndThroughTheTransitionTheMusicAndSoundManagersOnly)
{
    TransitGame t;
    ASSERT_TRUE(t.game.Ready());
    const gamefixture::UndrawnFrames undrawn; // the stacks, callbacks and the bus are read
    auto& f = t.game.Call().frame;
    const RValue listener = t.game.Listener();
    f.Call(game::qfl_Script_message_bus_subscribe, listener);
    ASSERT_NO_FATAL_FAILURE(t.game.RecordManagers());
    t.Push(t.game.State("S"));
    for (const char* half : {"TransitOutState", "TransitInState"})
    {
        SCOPED_TRACE(half);
        if (std::string(half) == "TransitOutState")
            t.Push(t.Out());
        else
            t.Push(t.game.Keep(f.New(game::cls::TransitInState)));
        t.game.Frames(2);
        Log().clear();
        f.Call(game::qfl_Script_trigger_event, qfl::Real(game::evt::kScreenLeft), qfl::Real(-4));
        t.game.Tick();
        const std::string id = gamefixture::TextOfValue(listener);
        EXPECT_EQ(TransitLogWhere([](const std::string& l) { return l.find(":29") != std::string::npos; }),
                  (std::vector<std::string>{id + ":29", "title:29", "ingame:29", "sfx:29"}));
        EXPECT_EQ(TransitStack(t.game), "S," + std::string(half));
        t.game.Frames(45);
    }
}

// The band, through the recorder: its solid part is one stretched pixel (sprite 443) in the cloud
// colour, its edge a row of 64-wide tiles (sprite 554) centred on the view; the sizes are those
// measured when the state was made, the position the view's at the draw.
TEST(GameTransit, TheBandDrawsAStretchedPixelAndACentredRowOfCloudTiles)
{
    TransitGame t;
    ASSERT_TRUE(t.game.Ready());
    auto& f = t.game.Call().frame;
    const RValue camera = TransitCamera();
    const double viewHeight = Real(gamefixture::Builtin("camera_get_view_height", {camera}));
    gamefixture::Builtin("camera_set_view_pos", {camera, qfl::Real(10), qfl::Real(20)});
    struct BandCase
    {
        double viewWidth;
        int tiles;
        double firstTileX; // relative to the view's left edge
    };
    const BandCase cases[] = {{400, 7, -24}, {384, 6, 0}, {390, 7, -29}};
    const double cloudHeight = 50;
    for (const BandCase& c : cases)
    {
        SCOPED_TRACE(c.viewWidth);
        gamefixture::Builtin("camera_set_view_size", {camera, qfl::Real(c.viewWidth), qfl::Real(viewHeight)});
        const RValue out = t.Out();
        const RValue in = t.game.Keep(f.New(game::cls::TransitInState));
        EXPECT_DOUBLE_EQ(Real(qfl::Get(out, game::var::mScreenWidth)), c.viewWidth);
        EXPECT_DOUBLE_EQ(Real(qfl::Get(in, game::var::mScreenHeight)), viewHeight);
        EXPECT_DOUBLE_EQ(Real(qfl::Get(out, game::var::mCloudColor)), 0x3046C8);
        EXPECT_DOUBLE_EQ(Real(qfl::Get(in, game::var::mCloudHeight)), 0);
        // A later change of the view changes neither size; the position is read at the draw.
        gamefixture::Builtin("camera_set_view_size",
                             {camera, qfl::Real(c.viewWidth + 100), qfl::Real(viewHeight + 40)});
        gamefixture::Builtin("camera_set_view_pos", {camera, qfl::Real(12), qfl::Real(24)});
        const double left = 12, top = 24, bottom = 24 + viewHeight + 40;
        for (const bool closing : {true, false})
        {
            const RValue& state = closing ? out : in;
            SCOPED_TRACE(closing ? "closing" : "opening");
            qfl::Set(qfl::ToObject(state), game::var::mCloudHeight, qfl::Real(cloudHeight));
            BuiltinRecorder recorder({"draw_sprite", "draw_sprite_ext"});
            recorder.Script("draw_sprite", RValue());
            recorder.Script("draw_sprite_ext", RValue());
            f.CallMember(state, game::var::OnDraw);
            const auto& calls = recorder.Calls();
            ASSERT_EQ(calls.size(), 1u + c.tiles);
            const auto& band = calls[0];
            EXPECT_EQ(band.name, "draw_sprite_ext");
            const std::vector<double> bandArgs = {443,
                                                  0,
                                                  left,
                                                  closing ? top : top + cloudHeight,
                                                  c.viewWidth,
                                                  closing ? cloudHeight : bottom,
                                                  0,
                                                  0x3046C8,
                                                  1};
            for (size_t a = 0; a < bandArgs.size(); ++a)
                EXPECT_DOUBLE_EQ(band.Real(a), bandArgs[a]) << "band argument " << a;
            for (int i = 0; i < c.tiles; ++i)
            {
                SCOPED_TRACE(i);
                const auto& tile = calls[1 + i];
                EXPECT_EQ(tile.name, closing ? "draw_sprite" : "draw_sprite_ext");
                std::vector<double> tileArgs = {554, 0, left + c.firstTileX + 64 * i, top + cloudHeight};
                if (!closing) tileArgs.insert(tileArgs.end(), {1, -1, 0, 0xFFFFFF, 1});
                ASSERT_EQ(tile.args.size(), tileArgs.size());
                for (size_t a = 0; a < tileArgs.size(); ++a)
                    EXPECT_DOUBLE_EQ(tile.Real(a), tileArgs[a]) << "tile argument " << a;
            }
        }
        gamefixture::Builtin("camera_set_view_size", {camera, qfl::Real(c.viewWidth), qfl::Real(viewHeight)});
        gamefixture::Builtin("camera_set_view_pos", {camera, qfl::Real(10), qfl::Real(20)});
    }

    // Over a whole closing half the band ends at the height measured at the start.
    gamefixture::Builtin("camera_set_view_pos", {camera, qfl::Real(0), qfl::Real(0)});
    const RValue out = t.Out();
    t.Push(out);
    gamefixture::Builtin("camera_set_view_size", {camera, qfl::Real(200), qfl::Real(viewHeight / 2)});
    t.game.Frames(21);
    EXPECT_DOUBLE_EQ(Real(qfl::Get(out, game::var::mCloudHeight)), viewHeight);
}

// Halfway through the closing half a blue screen lies beneath: the rows above the band's moving
// edge read back in the cloud colour, the rows below the hanging tiles are still blue. The frames
// halfway through both halves go to the build folder as PNGs.
TEST(GameTransit, HalfwayThroughTheClosingHalfTheBandCoversTheTopOfTheScreenBeneath)
{
    TransitGame t;
    ASSERT_TRUE(t.game.Ready());
    constexpr uint32_t kBlue = 0xFF0000;
    constexpr uint32_t kCloud = 0x3046C8; // red 200, green 70, blue 48 in the read-back's byte order
    const RValue camera = TransitCamera();
    gamefixture::Hooks()["S:OnDraw"] = [&](QFLObject*)
    {
        gamefixture::Builtin("draw_sprite_ext", {game::spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(-1000),
                                                 qfl::Real(-1000), qfl::Real(4000), qfl::Real(4000),
                                                 qfl::Real(0), qfl::Real(kBlue), qfl::Real(1)});
    };
    t.Push(t.game.State("S"));
    const RValue out = t.Out(TransitCallback());
    t.Push(out);
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    t.game.Frames(10);
    const host::FrameImage closing = capture.Last();
    const double edge = Real(qfl::Get(out, game::var::mCloudHeight));
    const double viewTop = Real(gamefixture::Builtin("camera_get_view_y", {camera}));
    const double viewHeight = Real(gamefixture::Builtin("camera_get_view_height", {camera}));
    t.game.Frames(21);
    const host::FrameImage opening = capture.Last();
    EAGLView_Get()->RemoveSink(&capture);
    ASSERT_GT(closing.width, 0);
    GLTest_WritePng(closing, "closing");
    GLTest_WritePng(opening, "opening");
    EXPECT_EQ(TransitStack(t.game), "S,TransitInState");

    const double p = 10.0 / 21;
    EXPECT_NEAR(edge, viewHeight * (1 - std::pow(1 - p, 3)), 0.01);
    EXPECT_EQ(viewTop, 0);
    const double pixelsPerUnit = closing.height / viewHeight;
    const int32_t edgeRow = static_cast<int32_t>(edge * pixelsPerUnit);
    const int32_t tilesEnd = static_cast<int32_t>(std::ceil((edge + 16) * pixelsPerUnit));
    ASSERT_GT(edgeRow, 4);
    ASSERT_LT(tilesEnd + 4, closing.height);
    EXPECT_TRUE(GLTest_RegionIs(closing, 0, 0, closing.width, edgeRow - 1, 0xFF000000u | kCloud));
    EXPECT_TRUE(GLTest_RegionIs(closing, 0, tilesEnd + 1, closing.width, closing.height - tilesEnd - 1,
                                0xFF000000u | kBlue));
    // The opening half, as far in, has uncovered the top of the blue screen.
    EXPECT_EQ(TransitPixel(opening, opening.width / 2, 1), kBlue);
    EXPECT_EQ(TransitPixel(opening, opening.width / 2, opening.height - 2), kCloud);
}
