// A frame's worth of input checks in the game: 60 checks (held, pressed and released of the ten
// named buttons, twice) through the input manager and the phone bindings, once with nothing held
// (every source asked, a controller connected) and once with each name's first source true (the
// touch buttons' flags, Backspace, the pointer; "includeinrandom" has no source), beside the same
// built-in calls made straight from C++. The game is the generated bundle started in this process,
// headless on EGL's surfaceless platform and on the test clock. Prints µs per check and per frame
// of each and the ratio of the idle frame to the direct calls (aim: the 60-check frame at most 0.01
// of a 16.67 ms frame).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "BenchGame.h"
#include "Code/Code_Function.h"
#include "FakeControllerSource.h"
#include "Game.h"

namespace
{
constexpr int kInputBenchChecks = 60;
const char* const kInputBenchNames[] = {"left", "right",           "up", "down", "jump", "select", "pause",
                                        "quit", "includeinrandom", "any"};

// One built-in call of the direct side: its id and arguments.
struct InputBenchCall
{
    int32_t id;
    std::vector<RValue> args;
};

int32_t InputBenchId(const char* name)
{
    int32_t id = -1;
    Code_Function_Find(name, &id);
    return id;
}

class InputGame : public BenchGame
{
  public:
    InputGame() : BenchGame(4)
    {
        if (!Started()) return;
        m_pads.Connect(3, "Generic");
        Frames(3);
        for (const char* name : kInputBenchNames)
            m_names.push_back(qfl::Text(name));
        BuildDirect();
        m_ready = qfl::Truth(
            m_frame->CallMember(qfl::Global(game::glob::inputManager), game::var::IsGamepadConnected));
    }
    bool Ready() const { return m_ready; }

    // The 60 checks; the number of true answers.
    int Checks()
    {
        const RValue manager = qfl::Global(game::glob::inputManager);
        int truths = 0;
        for (int round = 0; round < 2; ++round)
            for (const RValue& name : m_names)
                for (const qfl::MemberName* check : {&game::var::CheckButton, &game::var::CheckButtonPressed,
                                                     &game::var::CheckButtonReleased})
                    truths += qfl::Truth(m_frame->CallMember(manager, *check, name)) ? 1 : 0;
        return truths;
    }
    // The built-in calls the idle checks make, straight through the function table.
    int Direct()
    {
        int truths = 0;
        RValue result;
        for (int round = 0; round < 2; ++round)
            for (InputBenchCall& call : m_direct)
            {
                Code_Function_Call(call.id, &result, g_pGlobal, g_pGlobal,
                                   static_cast<int32_t>(call.args.size()), call.args.data());
                truths += RValue_ToBool(&result) ? 1 : 0;
            }
        return truths;
    }
    // Each name's first source true: the touch globals with every flag set, Backspace and a finger.
    void HoldFirstSources()
    {
        RValue button;
        QFLObject* b = RValue_NewStruct(&button);
        Struct_InitPlain(b);
        for (const qfl::MemberName* flag :
             {&game::var::isDown, &game::var::isPressed, &game::var::isReleased})
            qfl::Set(b, *flag, qfl::Bool(true));
        Keep(b);
        for (const qfl::GlobalName* g :
             {&game::glob::leftButton, &game::glob::rightButton, &game::glob::jumpButton})
            qfl::SetGlobal(*g, button);
        host::Input_InjectKey(true, 0x2A, 0);
        Touch(host::HostInputType::FingerDown, 30, 30);
        Frames(1);
    }

  private:
    // The idle checks' built-in calls in their order: per name and check the keys, the pointer, the
    // controller buttons, the stick's two axes and the hat, as the binding table lists them.
    void BuildDirect()
    {
        struct Row
        {
            bool mouse;
            std::vector<int32_t> keys, pads;
            bool stick, hat;
        } const rows[] = {
            {false, {65, 37}, {32783}, true, true},
            {false, {68, 39}, {32784}, true, true},
            {false, {87, 38}, {32781}, true, true},
            {false, {83, 40}, {32782}, true, true},
            {false, {87, 38, 32}, {32769, 32770, 32771, 32772}, false, false},
            {false, {32, 13}, {32769, 32770, 32771, 32772}, false, false},
            {false, {8}, {32778}, false, false},
            {false, {8}, {}, false, false},
            {false, {}, {}, false, false},
            {true, {32, 13}, {32769, 32770, 32771, 32772}, false, false},
        };
        const char* const suffixes[] = {"", "_pressed", "_released"};
        for (const Row& row : rows)
            for (const char* suffix : suffixes)
            {
                const std::string s = suffix;
                if (row.mouse)
                    m_direct.push_back({InputBenchId(("mouse_check_button" + s).c_str()), {qfl::Real(1)}});
                for (int32_t key : row.keys)
                    m_direct.push_back({InputBenchId(("keyboard_check" + s).c_str()), {qfl::Real(key)}});
                for (int32_t pad : row.pads)
                    m_direct.push_back(
                        {InputBenchId(("gamepad_button_check" + s).c_str()), {qfl::Real(1), qfl::Real(pad)}});
                if (row.stick)
                    for (int32_t axis : {32785, 32786})
                        m_direct.push_back(
                            {InputBenchId("gamepad_axis_value"), {qfl::Real(1), qfl::Real(axis)}});
                if (row.hat)
                    m_direct.push_back({InputBenchId("gamepad_hat_value"), {qfl::Real(1), qfl::Real(0)}});
            }
    }

    FakeControllerSource m_pads;
    std::vector<RValue> m_names;
    std::vector<InputBenchCall> m_direct;
    bool m_ready = false;
};

InputGame* g_game = nullptr;

void BM_InputChecksIdle(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game or its controller did not start");
    int truths = 0;
    for (auto _ : state)
        truths += g_game->Checks();
    if (truths != 0) state.SkipWithError("a check answered true with nothing held");
    state.SetItemsProcessed(state.iterations() * kInputBenchChecks);
}
BENCHMARK(BM_InputChecksIdle)->Unit(benchmark::kMicrosecond);

void BM_InputDirectCalls(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game or its controller did not start");
    int truths = 0;
    for (auto _ : state)
        truths += g_game->Direct();
    benchmark::DoNotOptimize(truths);
    state.SetItemsProcessed(state.iterations() * kInputBenchChecks);
}
BENCHMARK(BM_InputDirectCalls)->Unit(benchmark::kMicrosecond);

// Last: it leaves the sources held.
void BM_InputChecksFirstTrue(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game or its controller did not start");
    g_game->HoldFirstSources();
    int truths = 0;
    for (auto _ : state)
        truths += g_game->Checks();
    benchmark::DoNotOptimize(truths);
    state.SetItemsProcessed(state.iterations() * kInputBenchChecks);
}
BENCHMARK(BM_InputChecksFirstTrue)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_game); status != 0) return status;
    const double idle = reporter.NsPerItem("BM_InputChecksIdle");
    const double first = reporter.NsPerItem("BM_InputChecksFirstTrue");
    const double direct = reporter.NsPerItem("BM_InputDirectCalls");
    const double frameNs = 16'666'667;
    std::printf("\n%d checks over the ten names through the input manager, against the same built-in calls "
                "straight from C++ (aim: the 60-check frame at most 0.01 of a 16.67 ms frame):\n",
                kInputBenchChecks);
    std::printf("  nothing held: %.3f us per check, %.2f us per frame (%.4f of a frame)\n", idle / 1000,
                idle * kInputBenchChecks / 1000, idle * kInputBenchChecks / frameNs);
    std::printf("  first source true: %.3f us per check, %.2f us per frame (%.4f of a frame)\n", first / 1000,
                first * kInputBenchChecks / 1000, first * kInputBenchChecks / frameNs);
    std::printf(
        "  direct built-in calls: %.3f us per check's share, %.2f us per frame; ratio idle / direct %.2f\n",
        direct / 1000, direct * kInputBenchChecks / 1000, direct > 0 ? idle / direct : 0);
    return 0;
}
