// The touch settings hub's update on llvmpipe: OnUpdate with its nine caption rebuilds (each option
// found by tag, its text looked up and joined to its value) beside the same update with the caption
// step left out, that is the calls of every other step issued from C++ in the script's order (aim:
// at most 1.5). The tracked allocations of one update are printed for both sides. The game is the
// generated bundle started in this process, headless on EGL's surfaceless platform.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchBuiltinRecording.h"
#include "BenchGame.h"
#include "Game.h"
#include "Code/Code_Function.h"
#include "Platform/MemoryManager.h"

namespace
{
BenchDrawGame* g_hub = nullptr;
RValue g_hubState;
double g_hubAllocations[2] = {0, 0};

void HubBenchPressed(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = qfl::Bool(false);
}

// Every step of OnUpdate but the caption rebuild: the buttons, the list's offset and update, the
// touch and blink behaviours, the input (nothing pressed), "quit", and the cloud-save colours.
void HubBenchWithoutCaptions(qfl::Frame& f)
{
    using namespace game;
    QFLObject* hub = qfl::ToObject(g_hubState);
    f.Call(qfl_Script_update_basic_buttons, qfl::Get(hub, var::mLeftButton), qfl::Get(hub, var::mRightButton),
           qfl::Get(hub, var::mJumpButton), qfl::Get(hub, var::mMovementZone));
    const RValue list = qfl::Get(hub, var::mOptions);
    f.Call(fn::array_set, qfl::Get(list, var::offset), qfl::Real(1), qfl::Get(hub, var::mStartY));
    f.CallMember(list, var::Update);
    f.CallMember(qfl::Get(hub, var::mUIContainerTouchBehavior), var::Update);
    f.CallMember(qfl::Get(hub, var::mUIFlickerBehavior), var::Update);
    const RValue input = qfl::Global(glob::inputManager);
    for (const char* button : {"up", "down", "select", "quit"})
        f.CallMember(input, var::CheckButtonPressed, qfl::Text(button));
    f.CallMember(g_hubState, var::UpdateCloudSaveButton);
}

void BM_HubUpdate(benchmark::State& state)
{
    if (!g_hub->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_hub->Frame();
    const int64_t before = MemoryManager::AllocationCount();
    int64_t n = 0;
    for (auto _ : state)
    {
        f.CallMember(g_hubState, game::var::OnUpdate, qfl::Real(1));
        ++n;
    }
    g_hubAllocations[0] = n > 0 ? static_cast<double>(MemoryManager::AllocationCount() - before) / n : 0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HubUpdate)->Unit(benchmark::kMicrosecond);

void BM_HubUpdateWithoutCaptions(benchmark::State& state)
{
    if (!g_hub->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_hub->Frame();
    const int64_t before = MemoryManager::AllocationCount();
    int64_t n = 0;
    for (auto _ : state)
    {
        HubBenchWithoutCaptions(f);
        ++n;
    }
    g_hubAllocations[1] = n > 0 ? static_cast<double>(MemoryManager::AllocationCount() - before) / n : 0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HubUpdateWithoutCaptions)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    int status = 0;
    {
        BenchDrawGame game;
        g_hub = &game;
        if (game.Ready())
        {
            auto& f = game.Frame();
            Code_Function_Add("bench_hub_pressed", HubBenchPressed, 1);
            int32_t pressed = -1;
            Code_Function_Find("bench_hub_pressed", &pressed);
            QFLObject* input = qfl::ToObject(qfl::Global(game::glob::inputManager));
            qfl::Set(input, game::var::CheckButtonPressed, qfl::Real(pressed));
            auto button = [&]
            {
                return game.Keep(f.New(game::cls::UIButton, game::spr::spr_btn_jump.Ref(),
                                       game::spr::spr_btn_jump_down.Ref()));
            };
            const RValue left = button(), right = button(), jump = button();
            const RValue zone =
                game.Keep(f.New(game::cls::MovementInputZone, qfl::Real(0), qfl::Real(0), left, right));
            g_hubState = game.Keep(f.New(game::cls::SettingsState, left, right, jump, zone));
            f.CallMember(g_hubState, game::var::OnEnter);
        }
        if (!Bench_RunAll(argc, argv, reporter)) status = 1;
        g_hubState = RValue();
        g_hub = nullptr;
    }
    if (status != 0) return status;
    const double a = reporter.NsPerItem("BM_HubUpdate"),
                 b = reporter.NsPerItem("BM_HubUpdateWithoutCaptions");
    std::printf(
        "\nSettingsState update %.2f us (%.1f allocations), without the captions %.2f us (%.1f allocations), "
        "ratio %.2f (aim: at most 1.5)\n",
        a / 1000, g_hubAllocations[0], b / 1000, g_hubAllocations[1], b > 0 ? a / b : 0);
    return 0;
}
