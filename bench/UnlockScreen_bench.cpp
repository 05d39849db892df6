// The gachapon unlock screens on llvmpipe, each side by side with its peer in the same run: a
// revealed frame (the veil, the sun rays through their third-size surface, the character) beside
// the same veil, rays drawn straight at the view's full size and character (aim: at most 1.0); a
// charge frame (the update with its rumble and ticks, then the veil and the machine) beside the
// machine's Draw alone (aim: at most 1.2); and the background screen's OnEnter with its 200 cloud
// steps against one 1/60 s frame. Each frame is drawn into a view-sized target, flushed, and one
// pixel read back, so that llvmpipe has drawn it. The game is the generated bundle started in this
// process, headless on EGL's surfaceless platform and on the test clock.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchGame.h"
#include "Code/Code_Function.h"
#include "Game.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"

namespace
{
class UnlockBenchGame : public BenchGame
{
  public:
    UnlockBenchGame() : BenchGame(5)
    {
        if (!Started()) return;
        auto& f = *m_frame;
        const RValue camera = qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0);
        m_vw = f.Call(game::fn::camera_get_view_width, camera);
        m_vh = f.Call(game::fn::camera_get_view_height, camera);
        m_target = f.Call(game::fn::surface_create, m_vw, m_vh);
        m_machine = KeepValue(f.New(game::cls::GachaponMachine));
        qfl::Set(qfl::ToObject(m_machine), game::var::x, qfl::Real(90));
        qfl::Set(qfl::ToObject(m_machine), game::var::y, qfl::Real(150));
        m_rays = KeepValue(f.New(game::cls::SunnyRays, qfl::Real(28), qfl::Real(9092596), m_vw, m_vh));
        m_revealed = Screen(5);
        m_charge = Screen(1);
    }
    bool Ready() const { return Started(); }
    qfl::EventFrame& F() { return *m_frame; }

    // A character screen held in phase `phase`, its reveal a capsule sprite at full scale.
    RValue Screen(double phase)
    {
        auto& f = *m_frame;
        const RValue screen = KeepValue(f.New(game::cls::CharacterUnlockState, m_machine, qfl::Undefined(),
                                              qfl::Undefined(), qfl::Undefined(), qfl::Undefined(), qfl::Undefined()));
        QFLObject* s = qfl::ToObject(screen);
        qfl::Set(s, game::var::mState, qfl::Real(phase));
        qfl::Set(s, game::var::mBGAlpha, qfl::Real(1));
        qfl::Set(s, game::var::mCapsuleY, qfl::Real(160));
        qfl::Set(s, game::var::mCharScale, qfl::Real(5));
        qfl::Set(s, game::var::mCharSprite, game::spr::spr_capsule.Ref());
        return screen;
    }
    // Draws `draw` into the target, then flushes and reads a pixel back.
    template <typename Draw> void Drawn(const Draw& draw)
    {
        auto& f = *m_frame;
        f.Call(game::fn::surface_set_target, m_target);
        draw();
        f.Call(game::fn::surface_reset_target);
        GR_Batch_Flush();
        static int32_t id = -1;
        if (id < 0) Code_Function_Find("surface_getpixel", &id);
        RValue args[3] = {m_target, qfl::Real(90), qfl::Real(160)};
        RValue result;
        if (id >= 0) Code_Function_Call(id, &result, g_pGlobal, g_pGlobal, 3, args);
    }
    // The bus messages the screens post are never delivered here: dropped now and then.
    void DropMessages()
    {
        auto& f = *m_frame;
        const RValue manager = f.Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0));
        const RValue bus = qfl::Get(manager, game::var::mMessageBus);
        static int32_t id = -1;
        if (id < 0) Code_Function_Find("ds_queue_clear", &id);
        RValue args[1] = {qfl::Get(bus, game::var::mEventQueue)};
        RValue result;
        if (id >= 0 && !qfl::IsUndefined(bus)) Code_Function_Call(id, &result, g_pGlobal, g_pGlobal, 1, args);
    }
    RValue KeepValue(const RValue& value)
    {
        RValue copy = value;
        if (QFLObject* object = RValue_ToObject(&copy)) Keep(object);
        return value;
    }

    RValue m_vw, m_vh, m_target, m_machine, m_rays, m_revealed, m_charge;
};
UnlockBenchGame* g_unlock = nullptr;

void BM_UnlockRevealedFrame(benchmark::State& state)
{
    if (!g_unlock->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_unlock->F();
    for (auto _ : state)
        g_unlock->Drawn([&] { f.CallMember(g_unlock->m_revealed, game::var::OnDraw); });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnlockRevealedFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The peer: the same veil, the rays straight onto the target at the view's size, the same sprite.
void BM_UnlockRevealedStraight(benchmark::State& state)
{
    if (!g_unlock->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_unlock->F();
    for (auto _ : state)
        g_unlock->Drawn(
            [&]
            {
                f.Call(game::qfl_Script_draw_fullscreen_quad, qfl::Real(14935011), qfl::Real(1));
                f.CallMember(g_unlock->m_rays, game::var::Draw);
                f.Call(game::fn::draw_sprite_ext, game::spr::spr_capsule.Ref(), qfl::Real(0),
                       f.Call(game::qfl_Script_get_screen_center_x), qfl::Real(194), qfl::Real(5), qfl::Real(5),
                       qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
            });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnlockRevealedStraight)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_UnlockChargeFrame(benchmark::State& state)
{
    if (!g_unlock->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_unlock->F();
    QFLObject* screen = qfl::ToObject(g_unlock->m_charge);
    int64_t n = 0;
    for (auto _ : state)
    {
        // The tick sequence as it stands early in the charge (a tick every twelfth frame or so).
        if (++n % 240 == 0)
        {
            qfl::Set(screen, game::var::mDootInterval, qfl::Real(0.2));
            g_unlock->DropMessages();
        }
        f.CallMember(g_unlock->m_charge, game::var::OnUpdate, qfl::Real(1.0 / 60));
        g_unlock->Drawn([&] { f.CallMember(g_unlock->m_charge, game::var::OnDraw); });
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnlockChargeFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_UnlockMachineDraw(benchmark::State& state)
{
    if (!g_unlock->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_unlock->F();
    for (auto _ : state)
        g_unlock->Drawn([&] { f.CallMember(g_unlock->m_machine, game::var::Draw); });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnlockMachineDraw)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The background screen's OnEnter: the spin-up and 200 cloud steps (the screen made untimed).
void BM_UnlockBackgroundEnter(benchmark::State& state)
{
    if (!g_unlock->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_unlock->F();
    for (auto _ : state)
    {
        state.PauseTiming();
        const RValue screen = f.New(game::cls::BackgroundUnlockState, g_unlock->m_machine, qfl::Undefined(),
                                    qfl::Undefined(), qfl::Undefined(), qfl::Undefined(), qfl::Undefined());
        g_unlock->DropMessages();
        state.ResumeTiming();
        f.CallMember(screen, game::var::OnEnter);
        state.PauseTiming();
        QFLObject* s = qfl::ToObject(screen);
        f.CallMember(qfl::Get(s, game::var::mCloudRenderer), game::var::Cleanup);
        f.CallMember(qfl::Get(s, game::var::mGamePanel), game::var::Cleanup);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnlockBackgroundEnter)->UseRealTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_unlock); status != 0) return status;
    const double revealed = reporter.NsPerItem("BM_UnlockRevealedFrame/real_time") / 1000;
    const double straight = reporter.NsPerItem("BM_UnlockRevealedStraight/real_time") / 1000;
    const double charge = reporter.NsPerItem("BM_UnlockChargeFrame/real_time") / 1000;
    const double machine = reporter.NsPerItem("BM_UnlockMachineDraw/real_time") / 1000;
    const double enter = reporter.NsPerItem("BM_UnlockBackgroundEnter/iterations:200/real_time") / 1000;
    std::printf("\nRevealed frame %.1f us, the rays straight at full size %.1f us, ratio %.2f (aim: at most 1.0)\n",
                revealed, straight, straight > 0 ? revealed / straight : 0);
    std::printf("Charge frame %.1f us, the machine's Draw alone %.1f us, ratio %.2f (aim: at most 1.2)\n", charge,
                machine, machine > 0 ? charge / machine : 0);
    std::printf("Background screen OnEnter %.1f us, one frame 16667 us, ratio %.3f (aim: under 1)\n", enter,
                enter / 16666.7);
    return 0;
}
