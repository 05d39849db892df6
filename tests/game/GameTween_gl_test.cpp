// The game's tween wrapper and the tweening library under it in the running game: the callbacks
// registered and when they run, the curves per frame, staggered delays, tweens across a room
// change and a tween fired from a finish callback. Frames of 50 ms, so dt2 is capped to 1/30 s.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GLTest.h"
#include "GameFixture.h"
#include "Platform/MemoryManager.h"

namespace
{
using gamefixture::BuiltinId;
using gamefixture::Log;
using gamefixture::Real;

RValue TweenCall(CompiledScriptFunction function, std::vector<RValue> args)
{
    std::vector<RValue*> pointers;
    for (RValue& arg : args)
        pointers.push_back(&arg);
    QFLObject* self = g_pGlobal;
    RValue result;
    function(self, self, &result, static_cast<int32_t>(pointers.size()), pointers.empty() ? nullptr : pointers.data());
    return result;
}

// An easing curve as the game passes it: the script's function as an unbound method value.
RValue Ease(CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, nullptr);
    return method;
}

double MemberOf(const RValue& target, const qfl::MemberName& member)
{
    return Real(qfl::Get(target, member));
}

// The tweens the shared tweener keeps.
RValue Tweens(gamefixture::Game& game)
{
    const RValue tweener =
        game.Call().frame.Call(game::fn::instance_find, game::obj::o_SharedTweener.Ref(), qfl::Real(0));
    return qfl::Get(qfl::ToObject(tweener), game::var::mTweens);
}

// One step of the shared tweener's tweens by `seconds`, as its Step event runs it.
void StepTweens(gamefixture::Game& game, double seconds)
{
    const RValue tweener =
        game.Call().frame.Call(game::fn::instance_find, game::obj::o_SharedTweener.Ref(), qfl::Real(0));
    RValue arg = qfl::Real(seconds);
    RValue* args[] = {&arg};
    RValue result;
    game::qfl_Script_TweenStep(qfl::ToObject(tweener), qfl::ToObject(tweener), &result, 1, args);
}

constexpr double kStep = 1.0 / 30;
} // namespace

TEST(GameTween, CallbacksAreRegisteredAsGivenAndTheFinishRunsOnceWithTheMemberAtItsEnd)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.SetTickMicros(50'000);
    const RValue plain = game.State("plain");
    TweenCall(game::qfl_Script_DoTween, {plain, Ease(game::qfl_Script_EaseLinear), qfl::Real(0), qfl::Real(0.1),
                                         qfl::Text("mCloudHeight"), qfl::Real(0), qfl::Real(10)});
    const RValue list = Tweens(game);
    ASSERT_EQ(gamefixture::Number(game.Call().frame.Call(game::fn::ds_list_size, list)), 1);
    const RValue tween = game.Call().frame.Call(game::fn::ds_list_find_value, list, qfl::Real(0));
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(tween, game::var::mOnStart)));
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(tween, game::var::mOnFinish)));

    const RValue s = game.State("S");
    double atFinish = -1;
    gamefixture::Hooks()["S:OnEnter"] = [&](QFLObject* self) { atFinish = Real(qfl::Get(self, game::var::mCloudHeight)); };
    TweenCall(game::qfl_Script_DoTween, {s, Ease(game::qfl_Script_EaseOutCubic), qfl::Real(0), qfl::Real(0.1), qfl::Text("mCloudHeight"),
                                         qfl::Real(0), qfl::Real(64), BuiltinId("test_state_OnEnter")});
    game.Frames(2);
    EXPECT_TRUE(Log().empty()); // nothing at the start
    game.Frames(6);
    EXPECT_EQ(Log(), (std::vector<std::string>{"S:OnEnter"}));
    EXPECT_DOUBLE_EQ(atFinish, 64);
    EXPECT_DOUBLE_EQ(MemberOf(s, game::var::mCloudHeight), 64);
    EXPECT_DOUBLE_EQ(MemberOf(plain, game::var::mCloudHeight), 10);
    EXPECT_EQ(gamefixture::Number(game.Call().frame.Call(game::fn::ds_list_size, list)), 0);
}

TEST(GameTween, ClosingAndOpeningCurvesFollowTheCubicsFrameByFrame)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.SetTickMicros(50'000);
    game.Frames(2);
    const double h = 320;
    const RValue closing = game.State("closing");
    const RValue opening = game.State("opening");
    TweenCall(game::qfl_Script_DoTween, {closing, Ease(game::qfl_Script_EaseOutCubic), qfl::Real(0), qfl::Real(4 * kStep),
                                         qfl::Text("mCloudHeight"), qfl::Real(0), qfl::Real(h)});
    TweenCall(game::qfl_Script_DoTween, {opening, Ease(game::qfl_Script_EaseInCubic), qfl::Real(0), qfl::Real(4 * kStep),
                                         qfl::Text("mCloudHeight"), qfl::Real(0), qfl::Real(h)});
    for (int frame = 1; frame <= 4; ++frame)
    {
        SCOPED_TRACE(frame);
        game.Tick();
        const double p = frame / 4.0;
        EXPECT_NEAR(MemberOf(closing, game::var::mCloudHeight), h * (1 - std::pow(1 - p, 3)), 1e-6);
        EXPECT_NEAR(MemberOf(opening, game::var::mCloudHeight), h * p * p * p, 1e-6);
        if (frame == 1)
        {
            EXPECT_NEAR(MemberOf(closing, game::var::mCloudHeight), 0.578125 * h, 1e-6);
            EXPECT_NEAR(MemberOf(opening, game::var::mCloudHeight), 0.015625 * h, 1e-6);
        }
    }
}

TEST(GameTween, StaggeredDelaysStartInOrderAfterEachOwnDelayAndTweensOutliveRoomsAndCallbacks)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.SetTickMicros(50'000);
    game.Frames(2);
    const double delays[] = {1.0, 1.2, 1.4, 1.6};
    const char* names[] = {"a", "b", "c", "d"};
    std::vector<int> startFrame(4, -1);
    int frame = 0;
    for (int i = 0; i < 4; ++i)
    {
        const RValue state = game.State(names[i]);
        gamefixture::Hooks()[std::string(names[i]) + ":OnResume"] = [&, i](QFLObject*) { startFrame[i] = frame; };
        TweenCall(game::qfl_Script_DoTween,
                  {state, Ease(game::qfl_Script_EaseOutBack), qfl::Real(delays[i]), qfl::Real(0.2), qfl::Text("mCloudHeight"),
                   qfl::Real(0), qfl::Real(1), qfl::Undefined(), BuiltinId("test_state_OnResume")});
    }
    // A room change while they wait.
    game.Call().frame.Call(game::fn::room_goto, game::rm::title.Ref());
    for (frame = 1; frame <= 60; ++frame)
        game.Tick();
    EXPECT_EQ(Log(), (std::vector<std::string>{"a:OnResume", "b:OnResume", "c:OnResume", "d:OnResume"}));
    // Each starts in the frame whose stepped time reaches its delay (the room change's frame runs
    // no step): 30, 36, 42 and 48 steps of 1/30 s.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(startFrame[i] - 1, 30 + 6 * i) << i;

    // A tween fired from a finish callback is taken and runs.
    Log().clear();
    const RValue first = game.State("first");
    const RValue second = game.State("second");
    gamefixture::Hooks()["first:OnEnter"] = [&](QFLObject*) {
        TweenCall(game::qfl_Script_DoTween, {second, Ease(game::qfl_Script_EaseLinear), qfl::Real(0), qfl::Real(0.1),
                                             qfl::Text("mCloudHeight"), qfl::Real(0), qfl::Real(5),
                                             BuiltinId("test_state_OnExit")});
    };
    TweenCall(game::qfl_Script_DoTween, {first, Ease(game::qfl_Script_EaseInOutQuad), qfl::Real(0), qfl::Real(0.1),
                                         qfl::Text("mCloudHeight"), qfl::Real(0), qfl::Real(5),
                                         BuiltinId("test_state_OnEnter")});
    game.Frames(12);
    EXPECT_EQ(Log(), (std::vector<std::string>{"first:OnEnter", "second:OnExit"}));
    EXPECT_DOUBLE_EQ(MemberOf(second, game::var::mCloudHeight), 5);
}

// The steps take their tweens into an array the tweener keeps: steps of live tweens make nothing new.
// A step run from a callback inside a step finds that array taken, makes its own and steps the
// tweens still listed; the outer step then goes on with the tweens it took.
TEST(GameTween, StepsOfLiveTweensMakeNothingNewAndAStepInsideACallbackStepsWhatIsListed)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.SetTickMicros(50'000);
    game.Frames(2);
    const RValue a = game.State("a");
    const RValue b = game.State("b");
    for (const RValue& state : {a, b})
        TweenCall(game::qfl_Script_DoTween, {state, Ease(game::qfl_Script_EaseLinear), qfl::Real(0), qfl::Real(10),
                                             qfl::Text("mCloudHeight"), qfl::Real(0), qfl::Real(100)});
    StepTweens(game, kStep);
    StepTweens(game, kStep);
    const int64_t before = MemoryManager::AllocationCount();
    for (int step = 0; step < 10; ++step)
        StepTweens(game, kStep);
    EXPECT_EQ(MemoryManager::AllocationCount(), before) << "allocations in 10 steps of two tweens";
    EXPECT_NEAR(MemberOf(a, game::var::mCloudHeight), 12 * kStep * 10, 1e-9);
    EXPECT_NEAR(MemberOf(b, game::var::mCloudHeight), 12 * kStep * 10, 1e-9);

    // c ends in the next step; its finish callback steps the tweens again from inside that step.
    const RValue c = game.State("c");
    gamefixture::Hooks()["c:OnEnter"] = [&](QFLObject*) { StepTweens(game, kStep); };
    TweenCall(game::qfl_Script_DoTween, {c, Ease(game::qfl_Script_EaseLinear), qfl::Real(0), qfl::Real(kStep / 2),
                                         qfl::Text("mCloudHeight"), qfl::Real(0), qfl::Real(1),
                                         BuiltinId("test_state_OnEnter")});
    StepTweens(game, kStep);
    EXPECT_EQ(Log(), (std::vector<std::string>{"c:OnEnter"}));
    EXPECT_DOUBLE_EQ(MemberOf(c, game::var::mCloudHeight), 1);
    EXPECT_NEAR(MemberOf(a, game::var::mCloudHeight), 14 * kStep * 10, 1e-9) << "the outer and the inner step";
    EXPECT_NEAR(MemberOf(b, game::var::mCloudHeight), 14 * kStep * 10, 1e-9);
    StepTweens(game, kStep);
    EXPECT_NEAR(MemberOf(a, game::var::mCloudHeight), 15 * kStep * 10, 1e-9);
    EXPECT_EQ(gamefixture::Number(game.Call().frame.Call(game::fn::ds_list_size, Tweens(game))), 2);
}
