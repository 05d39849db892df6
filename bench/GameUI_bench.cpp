// One frame of a screen's UI tree in the game's UI kit: a root container holding a panel with a
// menu of 8 options, 3 touch buttons (one held by a finger) and a checkbox, updated and drawn in
// locale 0, beside replaying the same frame's draw calls (recorded once) straight through the
// built-ins. The game is the generated bundle started in this process, headless on EGL's
// surfaceless platform and on the test clock. Prints µs per frame of both and the ratio (aim: at
// most 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "Code/Code_Function.h"
#include "Game.h"

namespace
{
// The built-ins the tree draws with; the recording swaps their table entries for a logging shim.
const char* const kUIBenchDrawBuiltins[] = {
    "draw_sprite",   "draw_sprite_ext", "draw_text_transformed_color", "draw_set_halign", "draw_set_valign",
    "draw_set_font", "draw_set_colour"};

struct UIBenchCall
{
    int32_t id;
    std::vector<RValue> args;
};
struct UIBenchRecording
{
    std::vector<UIBenchCall> calls;
    std::vector<std::pair<std::string, BuiltinFunction>> originals;
};
UIBenchRecording* g_recording = nullptr;

void UIBenchShim(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    const char* name = Code_Function_GetName(g_pCurrentBuiltin);
    for (const auto& [original, function] : g_recording->originals)
        if (original == name)
        {
            int32_t id = -1;
            Code_Function_Find(name, &id);
            g_recording->calls.push_back({id, std::vector<RValue>(args, args + argc)});
            function(result, self, other, argc, args);
            return;
        }
}

class UIGame : public BenchGame
{
  public:
    UIGame() : BenchGame(4)
    {
        if (!Started()) return;
        auto& f = *m_frame;
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), game::var::mLocale, qfl::Real(0));
        const RValue up = game::spr::spr_btn_jump.Ref(), down = game::spr::spr_btn_jump_down.Ref();
        m_root = Kept(f.New(game::cls::UIContainer, qfl::Real(180), qfl::Real(320)));
        const RValue panel = Kept(f.New(game::cls::UIContainer, qfl::Real(160), qfl::Real(200)));
        qfl::Set(qfl::ToObject(panel), game::var::hAnchor, qfl::Real(1));
        f.CallMember(m_root, game::var::AddElement, panel);
        const RValue menu =
            Kept(f.New(game::cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(180)));
        for (int i = 0; i < 8; ++i)
            f.CallMember(menu, game::var::AddOption, qfl::Text(("OPTION " + std::to_string(i)).c_str()),
                         qfl::Undefined());
        f.CallMember(panel, game::var::AddElement, menu);
        for (int i = 0; i < 3; ++i)
        {
            const RValue button = Kept(f.New(game::cls::UIButton, up, down));
            f.Call(game::fn::array_set, qfl::Get(button, game::var::offset), qfl::Real(0),
                   qfl::Real(30 + 60 * i));
            f.Call(game::fn::array_set, qfl::Get(button, game::var::offset), qfl::Real(1), qfl::Real(280));
            f.CallMember(m_root, game::var::AddElement, button);
        }
        const RValue box = Kept(f.New(game::cls::UICheckbox, up, down));
        f.Call(game::fn::array_set, qfl::Get(box, game::var::offset), qfl::Real(0), qfl::Real(150));
        f.Call(game::fn::array_set, qfl::Get(box, game::var::offset), qfl::Real(1), qfl::Real(230));
        f.CallMember(m_root, game::var::AddElement, box);
        // A finger holds the first button (view (30, 280), 3 window points per view unit).
        Touch(host::HostInputType::FingerDown, 90, 840);
        Frames(1);
        UpdateAndDraw();
        Frames(1);
        Record();
        m_ready = true;
    }

    bool Ready() const { return m_ready && !m_replay.empty(); }
    bool Held() const { return m_held; }
    void UpdateAndDraw()
    {
        m_frame->CallMember(m_root, game::var::Update);
        m_frame->CallMember(m_root, game::var::Draw);
    }
    void Replay()
    {
        RValue result;
        for (UIBenchCall& call : m_replay)
        {
            Code_Function_Call(call.id, &result, g_pGlobal, g_pGlobal, static_cast<int32_t>(call.args.size()),
                               call.args.data());
            result.Clear();
        }
    }
    size_t Calls() const { return m_replay.size(); }

  private:
    RValue Kept(const RValue& value)
    {
        Keep(qfl::ToObject(value));
        return value;
    }
    // One frame's draw calls, through the shim.
    void Record()
    {
        UIBenchRecording recording;
        g_recording = &recording;
        for (const char* name : kUIBenchDrawBuiltins)
        {
            int32_t id = -1;
            if (!Code_Function_Find(name, &id)) continue;
            const char* entryName = nullptr;
            BuiltinFunction original = nullptr;
            Code_Function_GetEntry(id, &entryName, &original, nullptr);
            recording.originals.emplace_back(entryName, original);
            Code_Function_Replace(entryName, UIBenchShim);
        }
        UpdateAndDraw();
        for (const auto& [name, original] : recording.originals)
            Code_Function_Replace(name.c_str(), original);
        g_recording = nullptr;
        m_replay = std::move(recording.calls);
        // The held button stays down from frame to frame.
        const RValue first =
            m_frame->Call(game::fn::ds_list_find_value, qfl::Get(m_root, game::var::elements), qfl::Real(1));
        m_held = qfl::Truth(qfl::Get(first, game::var::isDown));
    }

    RValue m_root;
    std::vector<UIBenchCall> m_replay;
    bool m_ready = false;
    bool m_held = false;
};

UIGame* g_game = nullptr;
size_t g_calls = 0;

// The frames' drawing piles up in the batch; a tick every so often (outside the timing) flushes it.
void UIBenchFlush(benchmark::State& state, int64_t& count)
{
    if (++count % 64 != 0) return;
    state.PauseTiming();
    g_game->Frames(1);
    state.ResumeTiming();
}

void BM_UIFrame(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the tree was not built");
    if (!g_game->Held()) return state.SkipWithError("the held button is not down");
    int64_t count = 0;
    for (auto _ : state)
    {
        g_game->UpdateAndDraw();
        UIBenchFlush(state, count);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UIFrame)->Unit(benchmark::kMicrosecond);

void BM_UIReplay(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the tree was not built");
    g_calls = g_game->Calls();
    int64_t count = 0;
    for (auto _ : state)
    {
        g_game->Replay();
        UIBenchFlush(state, count);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UIReplay)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_game); status != 0) return status;
    const double frame = reporter.NsPerItem("BM_UIFrame");
    const double replay = reporter.NsPerItem("BM_UIReplay");
    std::printf(
        "\nA screen tree (root, panel, a menu of 8 options, 3 touch buttons with one held, a checkbox), "
        "Update and Draw in locale 0, against its draw calls replayed through the built-ins:\n");
    std::printf("  frame %.1f us, replay of its %zu draw calls %.1f us: ratio %.2f (aim: at most 1.5)\n",
                frame / 1000, g_calls, replay / 1000, replay > 0 ? frame / replay : 0);
    return 0;
}
