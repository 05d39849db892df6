// A play frame with the player: the input manager's Update, the pools' rewind, Update on every
// physics entity (the player's movement, state machine and jumped-over test included),
// update_physics, the play-field clamp of the living player, PostUpdate and the bus drained, over
// the player standing on the floor of the play room's three walls and 23 bouncing harmless discs,
// the barrage pools' count, each posting its border hit at a bounce. Beside it the frame's budget:
// prints µs and tracked allocations per frame (counted apart for frames that post bus events) and
// the share of the 16.67 ms frame (aim: at most 0.05; no allocation in frames without events once
// warm).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "BenchGame.h"
#include "Game.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int32_t kPlayerBenchRoom = 20;
constexpr double kPlayerBenchFrameUs = 16667;

content::TestAssets BenchPlayerAssets()
{
    content::TestAssets assets;
    assets.rooms.emplace_back(kPlayerBenchRoom, content::TestRoom("rm_bench_player", 256, 256));
    return assets;
}

class PlayerGame : public BenchGame
{
  public:
    PlayerGame() : BenchGame(5, BenchPlayerAssets())
    {
        if (!Started()) return;
        EnterRoom(kPlayerBenchRoom);
    }
    bool Ready() const { return Started(); }

    // Replaces the room's physics entities with the play room's floor and side walls, the player on
    // the floor and 23 discs bouncing above it.
    void Scene()
    {
        auto& f = *m_frame;
        f.Call(game::fn::instance_destroy, game::obj::o_PhysicsEntity.Ref());
        m_discs.clear();
        const double walls[][4] = {{0, 190, 140, 16}, {-16, -64, 16, 270}, {140, -64, 16, 270}};
        for (const auto& w : walls)
            Wall(w[0], w[1], w[2], w[3]);
        m_player = qfl::ToObject(Create(70, 190, game::obj::o_Player));
        uint32_t seed = 12345;
        auto next = [&]()
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<double>(seed >> 8) / 16777216.0;
        };
        for (int i = 0; i < 23; ++i)
        {
            const RValue disc = Create(12 + 20 * (i % 6), 40 + 20 * (i / 6), game::obj::o_Roto);
            QFLObject* d = qfl::ToObject(disc);
            qfl::Set(d, game::var::mCollideWithPlayer, qfl::Bool(false));
            const double angle = next() * 2 * M_PI, speed = 60 + next() * 120;
            f.CallMember(qfl::Get(d, game::var::mVel), game::var::Set, qfl::Real(speed * std::cos(angle)),
                         qfl::Real(speed * std::sin(angle)));
            m_discs.push_back(d);
        }
    }

    // One play frame; returns the number of bus messages it posted.
    int Step()
    {
        auto& f = *m_frame;
        f.CallMember(qfl::Global(game::glob::inputManager), game::var::Update);
        f.CallMember(qfl::Global(game::glob::CollisionEventPool), game::var::Reset);
        f.CallMember(qfl::Global(game::glob::Vec2EventPool), game::var::Reset);
        qfl::SetGlobal(game::glob::dt, qfl::Real(1.0 / 60));
        qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 60));
        EachPhysicsEntity(game::var::Update);
        f.Call(game::qfl_Script_update_physics);
        if (qfl::Greater(qfl::Get(m_player, game::var::mHealth), qfl::Real(0)))
        {
            const RValue x = qfl::GetBuiltin(m_player, game::builtin::x);
            const RValue y = qfl::GetBuiltin(m_player, game::builtin::y);
            qfl::SetBuiltin(m_player, game::builtin::x, qfl::Real(std::clamp(RValue_ToReal(&x), 0.0, 140.0)));
            qfl::SetBuiltin(m_player, game::builtin::y, qfl::Real(std::clamp(RValue_ToReal(&y), 0.0, 190.0)));
        }
        EachPhysicsEntity(game::var::PostUpdate);
        // A disc that has left the field through the top (and parked itself) starts again at 40;
        // one jumped over is counted again.
        for (QFLObject* d : m_discs)
        {
            const RValue id = qfl::GetBuiltin(d, game::builtin::id);
            if (qfl::Truth(f.Call(game::fn::instance_exists, id))) continue;
            f.Call(game::fn::instance_activate_object, id);
            qfl::SetBuiltin(d, game::builtin::y, qfl::Real(40));
            qfl::Set(d, game::var::mJumpedOver, qfl::Bool(false));
        }
        const RValue manager = f.Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0));
        const RValue queue = qfl::Get(qfl::Get(manager, game::var::mMessageBus), game::var::mEventQueue);
        int posted = 0;
        while (!qfl::Truth(f.Call(game::fn::ds_queue_empty, queue)))
        {
            f.Call(game::fn::ds_queue_dequeue, queue);
            ++posted;
        }
        return posted;
    }

  private:
    QFLObject* m_player = nullptr;
    std::vector<QFLObject*> m_discs;
};

PlayerGame* g_playerGame = nullptr;

struct PlayerBenchFigures
{
    double quietFrames = 0, quietAllocations = 0, eventFrames = 0, eventAllocations = 0;
} g_playerFigures;

void BM_GamePlayerFrame(benchmark::State& state)
{
    if (!g_playerGame->Ready()) return state.SkipWithError("the game did not start");
    g_playerGame->Scene();
    for (int i = 0; i < 5; ++i)
        g_playerGame->Step();
    BenchGame::CallBuiltin("gc_enable", 0);
    PlayerBenchFigures figures;
    for (auto _ : state)
    {
        const int64_t before = MemoryManager::AllocationCount();
        const int posted = g_playerGame->Step();
        const double allocations = static_cast<double>(MemoryManager::AllocationCount() - before);
        (posted > 0 ? figures.eventFrames : figures.quietFrames) += 1;
        (posted > 0 ? figures.eventAllocations : figures.quietAllocations) += allocations;
    }
    BenchGame::CallBuiltin("gc_enable", 1);
    g_playerFigures = figures;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GamePlayerFrame)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_playerGame); status != 0) return status;
    const double us = reporter.NsPerItem("BM_GamePlayerFrame") / 1000;
    const PlayerBenchFigures& f = g_playerFigures;
    std::printf("\nA play frame with the player, 23 discs and the play room's 3 walls against the frame's "
                "budget:\n");
    std::printf("  %.1f us per frame, budget %.0f us, ratio %.4f (aim at most 0.05)\n", us,
                kPlayerBenchFrameUs, us / kPlayerBenchFrameUs);
    std::printf(
        "  tracked allocations per frame: %.2f in %.0f frames without events, %.2f in %.0f frames with "
        "events (aim 0 without events)\n",
        f.quietFrames > 0 ? f.quietAllocations / f.quietFrames : 0, f.quietFrames,
        f.eventFrames > 0 ? f.eventAllocations / f.eventFrames : 0, f.eventFrames);
    return 0;
}
