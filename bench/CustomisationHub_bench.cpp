// The customisation hub on llvmpipe, each side by side with its peer in the same run: a hub frame
// on page 1 (the hub's update with all six pages, then its draw of the page with the machine,
// labels and balance) beside the page's machine's Draw alone (aim: at most 1.3); and a hub frame on
// page 6 beside the background display's Draw alone (aim: at most 1.2). Each frame is drawn into a
// view-sized target, flushed, and one pixel read back, so that llvmpipe has drawn it. The game is
// the generated bundle started in this process, headless on EGL's surfaceless platform.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchGame.h"
#include "Code/Code_Function.h"
#include "Game.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"

namespace
{
class HubBenchGame : public BenchGame
{
  public:
    HubBenchGame() : BenchGame(5)
    {
        if (!Started()) return;
        auto& f = *m_frame;
        const RValue camera = qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0);
        m_target = f.Call(game::fn::surface_create, f.Call(game::fn::camera_get_view_width, camera),
                          f.Call(game::fn::camera_get_view_height, camera));
        m_hub = KeepValue(f.New(game::cls::CharactersState, qfl::Undefined(), qfl::Undefined(),
                                qfl::Undefined(), qfl::Undefined()));
        f.CallMember(m_hub, game::var::OnEnter);
        m_machine = qfl::Get(qfl::Get(m_hub, game::var::mCharacterUnlockPage), game::var::mGachapon);
        m_background = qfl::Get(qfl::Get(m_hub, game::var::mBackgroundSelectPage), game::var::mItemDisplay);
    }
    bool Ready() const { return Started(); }
    qfl::EventFrame& F() { return *m_frame; }

    void ShowPage(int index)
    {
        qfl::Set(qfl::ToObject(qfl::Get(m_hub, game::var::mPages)), game::var::mPageIndex, qfl::Real(index));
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
    // One hub frame: its update, then its draw.
    void Frame()
    {
        auto& f = *m_frame;
        f.CallMember(m_hub, game::var::OnUpdate, qfl::Real(1.0 / 60));
        Drawn([&] { f.CallMember(m_hub, game::var::OnDraw); });
    }
    RValue KeepValue(const RValue& value)
    {
        RValue copy = value;
        if (QFLObject* object = RValue_ToObject(&copy)) Keep(object);
        return value;
    }

    RValue m_target, m_hub, m_machine, m_background;
};
HubBenchGame* g_hub = nullptr;

void BM_HubPage1Frame(benchmark::State& state)
{
    if (!g_hub->Ready()) return state.SkipWithError("the game did not start");
    g_hub->ShowPage(0);
    for (auto _ : state)
        g_hub->Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HubPage1Frame)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_HubMachineDraw(benchmark::State& state)
{
    if (!g_hub->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_hub->F();
    for (auto _ : state)
        g_hub->Drawn([&] { f.CallMember(g_hub->m_machine, game::var::Draw); });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HubMachineDraw)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_HubPage6Frame(benchmark::State& state)
{
    if (!g_hub->Ready()) return state.SkipWithError("the game did not start");
    g_hub->ShowPage(5);
    for (auto _ : state)
        g_hub->Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HubPage6Frame)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_HubBackgroundDraw(benchmark::State& state)
{
    if (!g_hub->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_hub->F();
    for (auto _ : state)
        g_hub->Drawn([&] { f.CallMember(g_hub->m_background, game::var::Draw); });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HubBackgroundDraw)->UseRealTime()->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_hub); status != 0) return status;
    const double page1 = reporter.NsPerItem("BM_HubPage1Frame/real_time") / 1000;
    const double machine = reporter.NsPerItem("BM_HubMachineDraw/real_time") / 1000;
    const double page6 = reporter.NsPerItem("BM_HubPage6Frame/real_time") / 1000;
    const double background = reporter.NsPerItem("BM_HubBackgroundDraw/real_time") / 1000;
    std::printf(
        "\nHub frame on page 1 %.1f us, the machine's Draw alone %.1f us, ratio %.2f (aim: at most 1.3)\n",
        page1, machine, machine > 0 ? page1 / machine : 0);
    std::printf(
        "Hub frame on page 6 %.1f us, the background display's Draw alone %.1f us, ratio %.2f (aim: at most "
        "1.2)\n",
        page6, background, background > 0 ? page6 / background : 0);
    return 0;
}
