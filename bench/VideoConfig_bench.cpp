// The desktop video settings file in the running game (a desktop build, the window built-ins in
// their desktop mode): SaveConfig of the video settings manager (the record's JSON text and its
// write through the text-file built-ins) beside json-c printing the same six fields plus the same
// built-ins writing those bytes, in the same run (aim: at most 1.5x); and a burst of 60 handled
// window resizes, each with StoreCurrentWindowSize and SaveConfig, in milliseconds per resize. The
// game is the generated bundle started in this process, headless on EGL's surfaceless platform and
// on the test clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <json-c/json.h>
#include <string>

#include "BenchGame.h"
#include "BenchRatio.h"
#include "Game.h"
#include "Graphics/Graphics_Window.h"
#include "scripts/BuildAnswers.h"

namespace
{
// The engine built-in `name` called with the global object as self.
RValue VideoBenchBuiltin(const char* name, std::vector<RValue> args)
{
    int32_t id = -1;
    RValue result;
    if (!Code_Function_Find(name, &id)) return result;
    Code_Function_Call(id, &result, g_pGlobal, g_pGlobal, static_cast<int32_t>(args.size()), args.data());
    return result;
}

class VideoGame : public BenchGame
{
  public:
    VideoGame() : BenchGame(4)
    {
        if (!Started()) return;
        m_manager = qfl::Global(game::glob::videoConfigManager);
        m_ready = qfl::ToObject(m_manager) != nullptr;
        if (!m_ready) return;
        m_resizer = m_frame->Call(game::fn::instance_find, game::obj::o_ScreenResizer.Ref(), qfl::Real(0));
        QFLObject* config = qfl::ToObject(m_frame->CallMember(m_manager, game::var::GetConfig));
        const std::pair<const qfl::MemberName*, double> fields[] = {{&game::var::windowWidth, 1707},
                                                                    {&game::var::windowHeight, 960},
                                                                    {&game::var::monitorWidth, 1920},
                                                                    {&game::var::monitorHeight, 1080}};
        for (const auto& [field, value] : fields)
            qfl::Set(config, *field, qfl::Real(value));
    }

    bool Ready() const { return m_ready; }
    void SaveConfig() { m_frame->CallMember(m_manager, game::var::SaveConfig); }
    // json-c's text of the six fields, written through the same text-file built-ins.
    void PeerSave()
    {
        json_object* record = json_object_new_object();
        json_object_object_add(record, "version", json_object_new_int(1));
        json_object_object_add(record, "windowWidth", json_object_new_int(1707));
        json_object_object_add(record, "windowHeight", json_object_new_int(960));
        json_object_object_add(record, "monitorWidth", json_object_new_int(1920));
        json_object_object_add(record, "monitorHeight", json_object_new_int(1080));
        json_object_object_add(record, "displayFlags", json_object_new_int64(2));
        const char* text = json_object_to_json_string_ext(record, JSON_C_TO_STRING_PLAIN);
        const RValue file = VideoBenchBuiltin("file_text_open_write", {qfl::Text("video_config_peer.json")});
        VideoBenchBuiltin("file_text_write_string", {file, qfl::Text(text)});
        VideoBenchBuiltin("file_text_close", {file});
        json_object_put(record);
    }
    // One handled resize: the window takes the other of two shapes, and the resizer refits the view,
    // tells its listeners and the states, stores the window size and saves.
    void Resize(int i)
    {
        const double width = i % 2 == 0 ? 1280 : 1000;
        VideoBenchBuiltin("window_set_size", {qfl::Real(width), qfl::Real(720)});
        m_frame->CallMember(m_resizer, game::var::OnResize);
        const RValue config = m_frame->CallMember(m_manager, game::var::GetConfig);
        if (qfl::Equal(qfl::Get(config, game::var::windowWidth), qfl::Real(width))) ++m_saves;
    }

    // The resizes handled so far: those after which the stored window width is the new one.
    int Saves() const { return m_saves; }

  private:
    RValue m_manager, m_resizer;
    int m_saves = 0;
    bool m_ready = false;
};

VideoGame* g_game = nullptr;

void BM_SaveConfig(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    for (auto _ : state)
        g_game->SaveConfig();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveConfig)->Unit(benchmark::kMicrosecond);

void BM_JsonCAndTextFile(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    for (auto _ : state)
        g_game->PeerSave();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JsonCAndTextFile)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    // A desktop build on a 1920 x 1080 display.
    game::build::ForcedBuildAnswer desktop(game::build::Answer::is_targeting_desktop, true);
    game::build::ForcedBuildAnswer desktopKind(game::build::Answer::is_desktop, true);
    game::build::ForcedBuildAnswer notMobile(game::build::Answer::is_mobile, false);
    GR_Window_SetDesktopSwitch(1);
    GR_Window_SetDisplaySize(1920, 1080);
    int status = 0;
    double burstMs = -1;
    int saves = 0;
    {
        VideoGame game;
        g_game = &game;
        if (!Bench_RunAll(argc, argv, reporter)) status = 1;
        if (game.Ready())
        {
            const int before = game.Saves();
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 60; ++i)
                game.Resize(i);
            const auto elapsed = std::chrono::steady_clock::now() - start;
            burstMs = std::chrono::duration<double, std::milli>(elapsed).count() / 60;
            saves = game.Saves() - before;
        }
        g_game = nullptr;
    }
    GR_Window_SetDesktopSwitch(-1);
    GR_Window_SetDisplaySize(0, 0);
    if (status != 0) return status;
    const double save = reporter.NsPerItem("BM_SaveConfig");
    const double peer = reporter.NsPerItem("BM_JsonCAndTextFile");
    std::printf(
        "\nSaveConfig of the video settings against json-c printing the six fields plus the text-file "
        "built-ins writing the same bytes (aim: ratio at most 1.5):\n");
    std::printf("  SaveConfig %.2f us; json-c and the text file %.2f us; ratio %.2f\n", save / 1000,
                peer / 1000, peer > 0 ? save / peer : 0);
    std::printf("  a burst of 60 resizes (StoreCurrentWindowSize and SaveConfig each), %d of them handled: "
                "%.3f ms per "
                "resize\n",
                saves, burstMs);
    return 0;
}
