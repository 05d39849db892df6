// The desktop leaderboard table on llvmpipe: one whole frame of the game with the table screen on
// top (ten full rows of 90 texts, the title, the label, the arrows, the mascot and the tiled
// background), and the ten rows' draws beside the same 90 draw_text_color calls, recorded from the
// rows once and issued from a plain C++ loop in the same run (aim: at most 1.3). The game is the
// generated bundle started in this process as a desktop-store build, headless on EGL's surfaceless
// platform and on the test clock. Prints the milliseconds per frame, the screen's draw calls and the
// ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "App/VideoPlayback.h"
#include "BenchBuiltinRecording.h"
#include "BenchGame.h"
#include "Code/Code_Function.h"
#include "Game.h"
#include "scripts/BuildAnswers.h"

namespace
{
const std::vector<const char*> kSteamTableDrawBuiltins = {"draw_sprite_ext",
                                                          "draw_sprite_tiled_ext",
                                                          "draw_text_color",
                                                          "draw_text_transformed_color",
                                                          "draw_text_ext_transformed_color",
                                                          "draw_text_transformed",
                                                          "draw_text",
                                                          "draw_sprite",
                                                          "draw_rectangle",
                                                          "draw_rectangle_color",
                                                          "draw_line_width_color"};

// The game as a desktop-store build, with the table screen of one board on an emptied stack, its
// global list 100 entries long and the window on the player's entry.
class SteamTableGame : public BenchDrawGame
{
  public:
    SteamTableGame()
    {
        if (!Ready()) return;
        auto& f = Frame();
        const RValue manager = qfl::Global(game::glob::gameStateManager);
        const RValue states = qfl::Get(manager, game::var::mStates);
        while (qfl::Truth(f.Call(game::fn::ds_list_size, states)))
            f.CallMember(manager, game::var::PopState);
        f.Call(game::fn::instance_destroy, game::obj::o_SplashVideo.Ref());
        Video_Free();
        std::string text = "{\"entries\":[";
        for (int i = 0; i < 100; ++i)
            text += (i > 0 ? "," : "") + std::string("{\"rank\":") + std::to_string(i + 1) +
                    ",\"name\":\"Player number " + std::to_string(i + 1) +
                    "\",\"score\":" + std::to_string(900000 - i * 37) +
                    ",\"userID\":" + std::to_string(i == 40 ? 0 : 1000 + i) + "}";
        text += "]}";
        const RValue parsed = Keep(f.Call(game::fn::json_parse, qfl::Text(text.c_str())));
        auto one = [&](const char* value)
        {
            const RValue array = f.Call(game::fn::array_create, qfl::Real(0));
            f.Call(game::fn::array_push, array, qfl::Text(value));
            return array;
        };
        screen = Keep(f.New(game::cls::SteamLeaderboardState, one("board"), one("CLASSIC")));
        f.CallMember(manager, game::var::PushState, screen);
        QFLObject* board = qfl::ToObject(qfl::Global(game::glob::leaderboard));
        if (board == nullptr) return;
        qfl::Set(board, game::var::mScoreGlobalEntries, qfl::Get(parsed, game::var::entries));
        qfl::Set(qfl::ToObject(screen), game::var::mLeaderboardIndex, qfl::Real(1));
        f.CallMember(screen, game::var::PopulateTable);
        Frames(3);
        ready = true;
    }
    void DrawRows()
    {
        const RValue rows = qfl::Get(screen, game::var::mEntries);
        for (int i = 0; i < 10; ++i)
            Frame().CallMember(Frame().Call(game::fn::array_get, rows, qfl::Real(i)), game::var::Draw);
    }
    bool ready = false;
    RValue screen;
};

// The build is forced before the game starts, for as long as the benchmark runs.
struct SteamTableBuild
{
    game::build::ForcedBuildAnswer desktop{game::build::Answer::is_targeting_desktop, true};
    game::build::ForcedBuildAnswer steam{game::build::Answer::is_targeting_steam, true};
    game::build::ForcedBuildAnswer device{game::build::Answer::is_desktop, true};
};

SteamTableGame* g_steamTable = nullptr;
int g_steamTableDrawCalls = 0, g_steamTableTexts = 0;

void BM_SteamTableFrame(benchmark::State& state)
{
    if (!g_steamTable->ready) return state.SkipWithError("the table did not open");
    for (auto _ : state)
        g_steamTable->Frames(1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SteamTableFrame)->Unit(benchmark::kMicrosecond);

void BM_SteamTableRows(benchmark::State& state)
{
    if (!g_steamTable->ready) return state.SkipWithError("the table did not open");
    for (auto _ : state)
        g_steamTable->DrawRows();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SteamTableRows)->Unit(benchmark::kMicrosecond);

// The rows' 90 draw_text_color calls, recorded once, made again by a plain C++ loop.
void BM_SteamTableRowsCpp(benchmark::State& state)
{
    if (!g_steamTable->ready) return state.SkipWithError("the table did not open");
    std::vector<BenchBuiltinCall> calls;
    {
        BenchBuiltinRecording recording({"draw_text_color"});
        g_steamTable->DrawRows();
        calls = recording.calls;
    }
    for (auto _ : state)
        for (BenchBuiltinCall& call : calls)
        {
            RValue result;
            Code_Function_Call(call.id, &result, g_pGlobal, g_pGlobal, static_cast<int32_t>(call.args.size()),
                               call.args.data());
        }
    state.counters["calls"] = static_cast<double>(calls.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SteamTableRowsCpp)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    int status = 0;
    {
        SteamTableBuild build;
        SteamTableGame game;
        g_steamTable = &game;
        if (game.ready)
        {
            BenchBuiltinRecording recording(kSteamTableDrawBuiltins);
            game.Frame().CallMember(game.screen, game::var::OnDraw);
            g_steamTableDrawCalls = static_cast<int>(recording.calls.size());
            int32_t text = -1;
            Code_Function_Find("draw_text_color", &text);
            for (const BenchBuiltinCall& call : recording.calls)
                g_steamTableTexts += call.id == text ? 1 : 0;
        }
        else
            std::fprintf(stderr, "the table did not open\n");
        if (!Bench_RunAll(argc, argv, reporter)) status = 1;
        g_steamTable = nullptr;
    }
    if (status != 0) return status;
    const double frame = reporter.NsPerItem("BM_SteamTableFrame");
    const double rows = reporter.NsPerItem("BM_SteamTableRows");
    const double cpp = reporter.NsPerItem("BM_SteamTableRowsCpp");
    std::printf("\nOne frame with the table: %.3f ms; the screen's draw calls %d (%d texts)\n", frame / 1e6,
                g_steamTableDrawCalls, g_steamTableTexts);
    std::printf("The ten rows' draws %.3f ms, their 90 draw_text_color calls from C++ %.3f ms, ratio %.2f "
                "(aim: at most 1.3)\n",
                rows / 1e6, cpp / 1e6, cpp > 0 ? rows / cpp : 0);
    return 0;
}
