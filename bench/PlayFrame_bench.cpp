// Whole frames of a round, through the game view's ticks on the test clock (the state's update with
// the physics step, the bus delivery, the collision events, the draw and the present), headless on
// EGL's surfaceless platform: (a) a barrage round held in phase 8 at its cap of 13 discs, with the 3
// corner discs of its pool, 40 red trails, 15 pickups and hype mode on; (b) a classic round in sudden
// death held at 999 live discs, relaunching through OnSpawn before each frame the discs that left,
// the player kept alive by a large mHealth. The play state's OnUpdate and OnDraw and the bus's
// Update are timed inside each frame through stand-ins that call them. Prints ms per frame split
// into update, bus and draw, the ratio of the whole frame to the 16.7 ms budget of 60 frames a
// second (aim: (a) at most 0.25, (b) at most 1.0), the allocations per frame beside the bus messages
// posted per frame (aim: none beyond the messages' own structs) and the instances created after the
// warm-up (aim: none). Beside them: the rest of the frame split into the view's glFinish (the wait
// for llvmpipe's threads to finish the frame's pixels), the benchmark's own top-up and the engine's
// other work, with the main thread's CPU time of the frame and of the draw; then, from ten frames
// after the timed ones, what the draws ask of GL (draw calls, batch breaks, vertices, pixels filled
// by target, program and blend switch, clears, full-target quads, surfaces drawn into and sampled)
// and the fill floor of those pixels by plain GL calls, against the same budget. Under callgrind
// started with --collect-atstart=no (and LP_NUM_THREADS=0, so that llvmpipe rasterises on the
// calling thread), each round runs a short warm-up and two timed frames, and five whole frames
// after them are collected as the dump parts "barrage frames" and "classic frames".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "App/VideoPlayback.h"
#include "BenchCpuTime.h"
#include "BenchFrameCounts.h"
#include "BenchGame.h"
#include "BenchPixelCount.h"
#include "Game.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "host/GLHost.h"
#include "host/GLTable.h"

namespace
{
constexpr double kPlayFrameBudgetMs = 1000.0 / 60;

// The three parts timed inside a frame, and the bus messages counted as the bus delivers them.
struct PlayFrameParts
{
    RValue update, draw, bus; // the original methods the stand-ins call
    QFLObject* state = nullptr;
    QFLObject* messageBus = nullptr;
    double updateNs = 0, drawNs = 0, busNs = 0, finishNs = 0, topUpNs = 0;
    double drawCpuS = 0; // the main thread's CPU time in the draw
    int64_t messages = 0;
    void (*finish)() = nullptr; // the driver's glFinish
};
PlayFrameParts g_playParts;

double PlayFrameSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}
void PlayFrameTimedUpdate(RValue* result, QFLObject*, QFLObject* other, int32_t, RValue*)
{
    const auto start = std::chrono::steady_clock::now();
    qfl::CallMethod(g_playParts.update, g_playParts.state, other, result);
    g_playParts.updateNs += PlayFrameSince(start);
}
void PlayFrameTimedDraw(RValue* result, QFLObject*, QFLObject* other, int32_t, RValue*)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = Bench_ThreadSeconds();
    qfl::CallMethod(g_playParts.draw, g_playParts.state, other, result);
    g_playParts.drawCpuS += Bench_ThreadSeconds() - cpu;
    g_playParts.drawNs += PlayFrameSince(start);
}
void PlayFrameTimedBus(RValue* result, QFLObject*, QFLObject* other, int32_t, RValue*)
{
    const RValue queue = qfl::Get(g_playParts.messageBus, game::var::mEventQueue);
    RValue size;
    qfl::Call(game::fn::ds_queue_size, g_pGlobal, g_pGlobal, &size, queue);
    g_playParts.messages += RValue_ToInt32(&size);
    const auto start = std::chrono::steady_clock::now();
    qfl::CallMethod(g_playParts.bus, g_playParts.messageBus, other, result);
    g_playParts.busNs += PlayFrameSince(start);
}

// The view's glFinish at the frame's end, timed: the wait for the rasteriser to finish the frame.
void PlayFrameTimedFinish()
{
    const auto start = std::chrono::steady_clock::now();
    g_playParts.finish();
    g_playParts.finishNs += PlayFrameSince(start);
}

RValue PlayFrameBuiltin(const char* name, void (*function)(RValue*, QFLObject*, QFLObject*, int32_t, RValue*))
{
    int32_t id = -1;
    if (!Code_Function_Find(name, &id)) Code_Function_Add(name, function, 0);
    Code_Function_Find(name, &id);
    return RValue::MakeReal(id);
}

// The game in a round of `mode`, the splash left behind, the parts timed.
class PlayFrameGame : public BenchGame
{
  public:
    explicit PlayFrameGame(int mode) : BenchGame(5), m_mode(mode)
    {
        if (!Started()) return;
        auto& f = *m_frame;
        const RValue manager = qfl::Global(game::glob::gameStateManager);
        const RValue states = qfl::Get(manager, game::var::mStates);
        while (RValue_ToInt32(&static_cast<const RValue&>(f.Call(game::fn::ds_list_size, states))) > 0)
            f.CallMember(manager, game::var::PopState);
        f.Call(game::fn::instance_destroy, game::obj::o_SplashVideo.Ref());
        Video_Free();
        const RValue state = f.New(game::cls::GamePlayState, qfl::Real(mode));
        m_state = Keep(qfl::ToObject(state));
        f.CallMember(manager, game::var::ChangeState, state);
        Frames(3);
        if (Run_RoomIndex != game::rm::play.index) return;
        m_spawner = qfl::Get(m_state, game::var::mRotoSpawner);
        m_player = qfl::ToObject(f.Call(game::fn::instance_find, game::obj::o_Player.Ref(), qfl::Real(0)));
        if (m_player == nullptr || qfl::IsUndefined(m_spawner)) return;
        qfl::Set(m_player, game::var::mHealth, qfl::Real(1e9));
        QFLObject* spawner = qfl::ToObject(m_spawner);
        if (mode == 2)
        {
            qfl::Set(spawner, game::var::mSpawnStateIndex, qfl::Real(8));
            f.CallMember(qfl::Get(spawner, game::var::mHypeMeter), game::var::ActivateHype, qfl::Bool(true));
        }
        else
        {
            qfl::Set(spawner, game::var::mIsSuddenDeath, qfl::Bool(true));
            qfl::Set(spawner, game::var::mEnabled, qfl::Bool(false));
        }
        g_playParts = PlayFrameParts{};
        g_playParts.state = m_state;
        g_playParts.update = qfl::Get(m_state, game::var::OnUpdate);
        g_playParts.draw = qfl::Get(m_state, game::var::OnDraw);
        qfl::Set(m_state, game::var::OnUpdate, PlayFrameBuiltin("bench_play_update", PlayFrameTimedUpdate));
        qfl::Set(m_state, game::var::OnDraw, PlayFrameBuiltin("bench_play_draw", PlayFrameTimedDraw));
        g_playParts.messageBus = Keep(qfl::ToObject(qfl::Get(game::obj::o_GameManager.Ref(), game::var::mMessageBus)));
        g_playParts.bus = qfl::Get(g_playParts.messageBus, game::var::Update);
        qfl::Set(g_playParts.messageBus, game::var::Update, PlayFrameBuiltin("bench_play_bus", PlayFrameTimedBus));
        m_ready = true;
    }
    ~PlayFrameGame() { g_playParts = PlayFrameParts{}; }
    bool Ready() const { return m_ready; }

    // Tops the round up to its load, then one whole frame.
    void Frame()
    {
        auto& f = *m_frame;
        const auto start = std::chrono::steady_clock::now();
        qfl::Set(m_player, game::var::mHealth, qfl::Real(1e9));
        if (m_mode == 2)
        {
            while (Count(game::obj::o_BarrageRoto) < 13 && Spawned())
                f.CallMember(m_spawner, game::var::OnSpawn);
            for (int side = 0; Count(game::obj::o_CornerRoto) < 3 && side < 6; ++side)
                f.CallMember(m_spawner, game::var::SpawnCornerRotodisc, qfl::Real(side % 2 == 0 ? 1 : -1));
            for (int i = Count(game::obj::o_RotoRedTrail); i < 40; ++i)
                PlaceFromPool(game::obj::o_RotoRedTrail, 3 * i, 60);
            for (int i = Count(game::obj::o_BarrageCollectible); i < 15; ++i)
                PlaceFromPool(game::obj::o_BarrageCollectible, 10 + 8 * i, 120);
        }
        else
        {
            while (Count(game::obj::o_Roto) < 999 && Spawned())
                f.CallMember(m_spawner, game::var::OnSpawn);
        }
        g_playParts.topUpNs += PlayFrameSince(start);
        Frames(1);
    }
    int32_t Count(const game::Asset<game::AssetKind::Object>& object)
    {
        RValue n = m_frame->Call(game::fn::instance_number, object.Ref());
        return RValue_ToInt32(&n);
    }

  private:
    // False once a spawn makes no new live disc (a pool that cannot give one), so a top-up ends.
    bool Spawned()
    {
        const int32_t before = Count(m_mode == 2 ? game::obj::o_BarrageRoto : game::obj::o_Roto);
        if (before != m_lastCount) m_lastCount = before, m_stuck = 0;
        return ++m_stuck < 2000;
    }
    void PlaceFromPool(const game::Asset<game::AssetKind::Object>& object, double x, double y)
    {
        auto& f = *m_frame;
        const RValue made =
            f.CallMember(f.Call(game::fn::ds_map_find_value, qfl::Global(game::glob::pools), object.Ref()),
                         game::var::Spawn);
        QFLObject* i = qfl::ToObject(made);
        if (i == nullptr) return;
        qfl::SetBuiltin(i, game::builtin::x, qfl::Real(x));
        qfl::SetBuiltin(i, game::builtin::y, qfl::Real(y));
    }

    int m_mode;
    bool m_ready = false;
    QFLObject* m_state = nullptr;
    QFLObject* m_player = nullptr;
    RValue m_spawner;
    int32_t m_lastCount = -1, m_stuck = 0;
};

struct PlayFrameResult
{
    double updateMs = 0, busMs = 0, drawMs = 0, finishMs = 0, topUpMs = 0, allocations = 0, messages = 0;
    double floorMs = 0, drawCpuMs = 0, frameCpuMs = 0;
    int64_t created = 0;
    int32_t discs = 0, width = 0, height = 0;
    BenchPixelCounts pixels;
};
PlayFrameResult g_barrage, g_classic;

void RunPlayFrames(benchmark::State& state, int mode, PlayFrameResult* out)
{
    PlayFrameGame game(mode);
    if (!game.Ready()) return state.SkipWithError("the round did not start");
    // The warm-up covers several whole collector passes (each spread over many frames): the objects a
    // pass frees serve allocations only after it ends, so a shorter one still sees the heap grow.
    // Under callgrind a short warm-up does: the instructions of five frames after it are what it
    // collects, and the collector's passes do not change what a frame draws.
    for (int i = 0, n = BENCH_UNDER_VALGRIND() ? 30 : 360; i < n; ++i)
        game.Frame();
    g_playParts.updateNs = g_playParts.drawNs = g_playParts.busNs = g_playParts.finishNs =
        g_playParts.topUpNs = 0;
    g_playParts.messages = 0;
    g_playParts.drawCpuS = 0;
    const double cpu = Bench_ThreadSeconds();
    g_playParts.finish = host::g_GL.Finish;
    host::g_GL.Finish = PlayFrameTimedFinish;
    const uint32_t ids = Room_GetNextInstanceId();
    const int64_t allocations = MemoryManager::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state)
    {
        game.Frame();
        ++frames;
    }
    out->frameCpuMs = (Bench_ThreadSeconds() - cpu) / frames * 1e3;
    out->drawCpuMs = g_playParts.drawCpuS / frames * 1e3;
    host::g_GL.Finish = g_playParts.finish;
    out->allocations = static_cast<double>(MemoryManager::AllocationCount() - allocations) / frames;
    out->created = static_cast<int64_t>(Room_GetNextInstanceId() - ids);
    out->updateMs = g_playParts.updateNs / frames / 1e6;
    out->drawMs = g_playParts.drawNs / frames / 1e6;
    out->busMs = g_playParts.busNs / frames / 1e6;
    out->finishMs = g_playParts.finishNs / frames / 1e6;
    out->topUpMs = g_playParts.topUpNs / frames / 1e6;
    out->messages = static_cast<double>(g_playParts.messages) / frames;
    out->discs = game.Count(mode == 2 ? game::obj::o_BarrageRoto : game::obj::o_Roto);
    state.SetItemsProcessed(state.iterations());
    // Outside the timed frames: what the frames draw, counted, and the fill floor of those pixels.
    Bench_CountPixels(&out->pixels, BENCH_UNDER_VALGRIND() ? 2 : 10, [&] { game.Frame(); });
    out->floorMs = Bench_FillFloorMs(out->pixels, BENCH_UNDER_VALGRIND() ? 1 : 20);
    Bench_CollectInstructions(mode == 2 ? "barrage frames" : "classic frames", 5, [&] { game.Frame(); });
    out->width = host::GLHost_Width();
    out->height = host::GLHost_Height();
}

// The timed frames of a round: two under callgrind.
int64_t PlayFrameIterations(int64_t frames)
{
    return BENCH_UNDER_VALGRIND() ? 2 : frames;
}

void BM_PlayFrameBarrage(benchmark::State& state)
{
    RunPlayFrames(state, 2, &g_barrage);
}
BENCHMARK(BM_PlayFrameBarrage)->Unit(benchmark::kMillisecond)->Iterations(PlayFrameIterations(120))->UseRealTime();

void BM_PlayFrameClassicSuddenDeath(benchmark::State& state)
{
    RunPlayFrames(state, 0, &g_classic);
}
BENCHMARK(BM_PlayFrameClassicSuddenDeath)->Unit(benchmark::kMillisecond)->Iterations(PlayFrameIterations(60))->UseRealTime();

// The wall-clock ms per frame of the run whose name starts with `name` (its switches follow it).
double PlayFrameMs(const ItemsPerSecondReporter& reporter, const std::string& name)
{
    for (const auto& [run, rate] : reporter.itemsPerSecond)
        if (run.rfind(name, 0) == 0 && rate > 0) return 1e3 / rate;
    return 0;
}

void PlayFramePrint(const char* what, double frameMs, const PlayFrameResult& r, double aim)
{
    std::printf("  %s: %.3f ms per frame (update %.3f, bus %.3f, draw %.3f), %.3f of the 16.7 ms budget "
                "(aim: at most %.2f); %.1f allocations per frame beside %.1f bus messages; %lld instances "
                "created after the warm-up; %d discs live\n",
                what, frameMs, r.updateMs, r.busMs, r.drawMs, frameMs / kPlayFrameBudgetMs, aim, r.allocations,
                r.messages, static_cast<long long>(r.created), r.discs);
    std::printf(
        "    the rest: glFinish %.3f (the rasteriser finishing the frame's pixels), the benchmark's top-up "
        "%.3f, the engine's other work %.3f\n",
        r.finishMs, r.topUpMs, frameMs - r.updateMs - r.busMs - r.drawMs - r.finishMs - r.topUpMs);
    std::printf(
        "    the main thread's CPU: %.3f ms of the frame's %.3f, %.3f of the draw's %.3f (the rest of each "
        "waits for the rasteriser's threads)\n",
        r.frameCpuMs, frameMs, r.drawCpuMs, r.drawMs);
    Bench_PrintPixelCounts("    ", r.pixels, r.width, r.height);
    std::printf(
        "    fill floor %.3f ms = %.3f of the budget (aim: at most %.2f): the frame's pixels, clears and "
        "blend switches filled by plain GL at the targets' sizes\n",
        r.floorMs, r.floorMs / kPlayFrameBudgetMs, aim);
}
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    std::printf("\nWhole play frames, headless on EGL:\n");
    PlayFramePrint("(a) barrage, phase 8, 13 discs, 3 corner discs, 40 red trails, 15 pickups, hype",
                   PlayFrameMs(reporter, "BM_PlayFrameBarrage"), g_barrage, 0.25);
    PlayFramePrint("(b) classic, sudden death, 999 discs", PlayFrameMs(reporter, "BM_PlayFrameClassicSuddenDeath"),
                   g_classic, 1.0);
    return 0;
}
