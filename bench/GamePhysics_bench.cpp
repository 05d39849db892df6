// The game's physics frame: `with (o_PhysicsEntity) Update()` and update_physics (with the pools'
// begin-step rewind) over (a) 23 bouncing discs inside the play room's three walls, the barrage
// pools' discs, and (b) 1,000 bouncing entities, the title pool's size, over 10 walls. Beside each,
// a plain C++ loop over doubles runs the same swept slab tests, sort and bounce on the same
// boxes. Prints µs per frame, candidate pairs and tracked allocations per frame, the pools' sizes
// and the ratio (aim for (a): at most 0.03 of the 16.67 ms frame; no allocation per frame once
// the pools have grown; the pools grow once). The game is the generated bundle started in this
// process, headless on EGL's surfaceless platform and on the test clock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "Game.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int32_t kBenchDisc = 110;
constexpr int32_t kBenchRoom = 20;
constexpr double kBenchDt = 1.0 / 60;

// A box of the scene: position, size, velocity.
struct BenchBox
{
    double x, y, w, h, vx, vy;
};

// The play room's floor and side walls.
const std::vector<BenchBox> kPlayWalls = {
    {0, 190, 140, 16, 0, 0}, {-16, -64, 16, 270, 0, 0}, {140, -64, 16, 270, 0, 0}};
// A closed box of 4 walls around 480 x 480 with 6 blocks inside.
std::vector<BenchBox> BenchCrowdWalls()
{
    std::vector<BenchBox> walls = {{-16, -16, 512, 16, 0, 0},
                                   {-16, 480, 512, 16, 0, 0},
                                   {-16, 0, 16, 480, 0, 0},
                                   {480, 0, 16, 480, 0, 0}};
    for (int i = 0; i < 6; ++i)
        walls.push_back({40.0 + 70 * i, 150.0 + 30 * (i % 3), 32, 32, 0, 0});
    return walls;
}

// Discs of 16 x 16 with velocities from a fixed sequence, in a grid of `columns` from (x0, y0).
std::vector<BenchBox> BenchDiscs(int count, int columns, double x0, double y0, double step)
{
    std::vector<BenchBox> discs;
    uint32_t seed = 12345;
    auto next = [&]()
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (int i = 0; i < count; ++i)
    {
        const double angle = next() * 2 * M_PI;
        const double speed = 60 + next() * 120;
        discs.push_back({x0 + step * (i % columns), y0 + step * (i / columns), 16, 16,
                         speed * std::cos(angle), speed * std::sin(angle)});
    }
    return discs;
}

content::TestAssets BenchPhysicsAssets()
{
    content::TestAssets assets;
    datafile::ObjectEntry disc;
    disc.name = "o_BenchDisc";
    disc.parent = game::obj::o_PhysicsEntity;
    disc.sprite = game::spr::spr_wall; // 16 x 16 from its top-left corner
    assets.objects.emplace_back(kBenchDisc, disc);
    assets.rooms.emplace_back(kBenchRoom, content::TestRoom("rm_bench_physics", 512, 512));
    return assets;
}

// The game, in the benchmark room.
class PhysicsGame : public BenchGame
{
  public:
    PhysicsGame() : BenchGame(5, BenchPhysicsAssets())
    {
        if (!Started()) return;
        EnterRoom(kBenchRoom);
    }
    bool Ready() const { return Started(); }
    qfl::EventFrame& Frame() { return *m_frame; }

    // Replaces the room's physics entities with the walls and the bouncing discs.
    void Scene(const std::vector<BenchBox>& walls, const std::vector<BenchBox>& discs)
    {
        auto& f = *m_frame;
        f.Call(game::fn::instance_destroy, game::obj::o_PhysicsEntity.Ref());
        m_discs.clear();
        for (const BenchBox& w : walls)
        {
            const RValue wall = Wall(w.x, w.y, w.w, w.h);
            f.Call(game::fn::variable_instance_set, wall, qfl::Text("image_xscale"), qfl::Real(w.w / 16));
            f.Call(game::fn::variable_instance_set, wall, qfl::Text("image_yscale"), qfl::Real(w.h / 16));
        }
        RValue target;
        QFLObject* t = RValue_NewStruct(&target);
        qfl::Set(t, game::var::objType, game::obj::o_Wall.Ref());
        for (const BenchBox& d : discs)
        {
            const RValue disc = Create(d.x, d.y, kBenchDisc);
            QFLObject* o = qfl::ToObject(disc);
            const RValue targets = f.Call(game::fn::array_create, qfl::Real(1), target);
            qfl::Set(o, game::var::mCollisionTargets, targets);
            qfl::Set(o, game::var::mBounce, qfl::Bool(true));
            f.CallMember(qfl::Get(o, game::var::mVel), game::var::Set, qfl::Real(d.vx), qfl::Real(d.vy));
            m_discs.push_back(o);
        }
        m_start = discs;
    }

    // One frame of the game states' physics: the pools' rewind (the game manager's begin step),
    // Update on every entity, then update_physics. A disc that has left the play field (the play
    // room has no ceiling) starts again where it began.
    void Step()
    {
        auto& f = *m_frame;
        f.CallMember(qfl::Global(game::glob::CollisionEventPool), game::var::Reset);
        f.CallMember(qfl::Global(game::glob::Vec2EventPool), game::var::Reset);
        EachPhysicsEntity(game::var::Update);
        f.Call(game::qfl_Script_update_physics);
        for (size_t i = 0; i < m_discs.size(); ++i)
        {
            const RValue y = qfl::GetBuiltin(m_discs[i], game::builtin::y);
            if (RValue_ToReal(&y) > -200) continue;
            qfl::SetBuiltin(m_discs[i], game::builtin::x, qfl::Real(m_start[i].x));
            qfl::SetBuiltin(m_discs[i], game::builtin::y, qfl::Real(m_start[i].y));
        }
    }
    // The records the frame took from each pool, and the pools' sizes.
    static double PoolValue(const qfl::GlobalName& pool, const qfl::MemberName& member)
    {
        RValue v = qfl::Get(qfl::Global(pool), member);
        return RValue_ToReal(&v);
    }

  private:
    std::vector<QFLObject*> m_discs;
    std::vector<BenchBox> m_start;
};

PhysicsGame* g_game = nullptr;

// What each scene's game run measured, for the summary.
struct BenchFigures
{
    double candidates = 0, allocations = 0, vecPool = 0, eventPool = 0, vecPoolAfter = 0, eventPoolAfter = 0;
};
BenchFigures g_figures[2];

const std::vector<BenchBox>& BenchWalls(int scene)
{
    static const std::vector<BenchBox> crowd = BenchCrowdWalls();
    return scene == 0 ? kPlayWalls : crowd;
}
std::vector<BenchBox> BenchSceneDiscs(int scene)
{
    return scene == 0 ? BenchDiscs(23, 6, 12, 40, 20) : BenchDiscs(1000, 25, 4, 4, 19);
}

void BM_GamePhysics(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    const int scene = static_cast<int>(state.range(0));
    g_game->Scene(BenchWalls(scene), BenchSceneDiscs(scene));
    // The first frames grow the pools to their peak.
    for (int i = 0; i < 3; ++i)
        g_game->Step();
    BenchFigures& figures = g_figures[scene];
    figures.vecPool = PhysicsGame::PoolValue(game::glob::Vec2EventPool, game::var::size);
    figures.eventPool = PhysicsGame::PoolValue(game::glob::CollisionEventPool, game::var::size);
    BenchGame::CallBuiltin("gc_enable", 0);
    int64_t allocations = 0;
    double candidates = 0;
    for (auto _ : state)
    {
        const int64_t before = MemoryManager::AllocationCount();
        g_game->Step();
        allocations += MemoryManager::AllocationCount() - before;
        candidates += PhysicsGame::PoolValue(game::glob::CollisionEventPool, game::var::index);
    }
    BenchGame::CallBuiltin("gc_enable", 1);
    const double frames = static_cast<double>(state.iterations());
    figures.allocations = static_cast<double>(allocations) / frames;
    figures.candidates = candidates / frames;
    figures.vecPoolAfter = PhysicsGame::PoolValue(game::glob::Vec2EventPool, game::var::size);
    figures.eventPoolAfter = PhysicsGame::PoolValue(game::glob::CollisionEventPool, game::var::size);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GamePhysics)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- the peer: the same frame in plain C++ over doubles ---------------------------------------------

struct PeerEvent
{
    double time, nx, ny;
};

// The swept slab test of a moving box against a still one grown by its half size; true with the
// entry time and normal when the boxes meet within the step (time 0 to 1).
bool PeerSwept(const BenchBox& a, const BenchBox& b, double dt, PeerEvent* out)
{
    const double dx = a.vx * dt, dy = a.vy * dt;
    if (dx == 0 && dy == 0) return false;
    const double cx = a.x + a.w / 2, cy = a.y + a.h / 2;
    const double minX = b.x - a.w / 2, minY = b.y - a.h / 2;
    const double maxX = b.x + b.w + a.w / 2, maxY = b.y + b.h + a.h / 2;
    double nearX = (minX - cx) / dx, nearY = (minY - cy) / dy;
    double farX = (maxX - cx) / dx, farY = (maxY - cy) / dy;
    if (std::isnan(nearX) || std::isnan(nearY) || std::isnan(farX) || std::isnan(farY)) return false;
    if (nearX > farX) std::swap(nearX, farX);
    if (nearY > farY) std::swap(nearY, farY);
    if (nearX > farY || nearY > farX) return false;
    const double t1 = std::max(nearX, nearY), t2 = std::min(farX, farY);
    if (t2 < 0) return false;
    out->time = t1;
    if (nearX > nearY)
    {
        out->nx = dx < 0 ? 1 : -1;
        out->ny = 0;
    }
    else
    {
        out->nx = 0;
        out->ny = dy < 0 ? 1 : -1;
    }
    return t1 >= 0 && t1 <= 1;
}

// Every disc against every wall: the events sorted by time, a bounce at the first, else the step.
void PeerFrame(std::vector<BenchBox>& discs, const std::vector<BenchBox>& walls,
               std::vector<PeerEvent>& events, const std::vector<BenchBox>& start)
{
    for (size_t k = 0; k < discs.size(); ++k)
    {
        BenchBox& d = discs[k];
        events.clear();
        PeerEvent ev;
        for (const BenchBox& w : walls)
            if (PeerSwept(d, w, kBenchDt, &ev)) events.push_back(ev);
        std::sort(events.begin(), events.end(),
                  [](const PeerEvent& a, const PeerEvent& b) { return a.time < b.time; });
        if (!events.empty())
        {
            const PeerEvent& first = events.front();
            d.x += d.vx * first.time * kBenchDt;
            d.y += d.vy * first.time * kBenchDt;
            const double dot = d.vx * first.nx + d.vy * first.ny;
            d.vx -= 2 * dot * first.nx;
            d.vy -= 2 * dot * first.ny;
        }
        else
        {
            d.x += d.vx * kBenchDt;
            d.y += d.vy * kBenchDt;
        }
        if (d.y < -200)
        {
            d.x = start[k].x;
            d.y = start[k].y;
        }
    }
}

void BM_PeerPhysics(benchmark::State& state)
{
    const int scene = static_cast<int>(state.range(0));
    const std::vector<BenchBox> start = BenchSceneDiscs(scene);
    std::vector<BenchBox> discs = start;
    std::vector<PeerEvent> events;
    events.reserve(16);
    for (auto _ : state)
    {
        PeerFrame(discs, BenchWalls(scene), events, start);
        benchmark::DoNotOptimize(discs.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerPhysics)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_game); status != 0) return status;
    const char* names[] = {"(a) 23 discs, the play room's 3 walls", "(b) 1,000 entities, 10 walls"};
    std::printf(
        "\nA physics frame (Update on every entity, update_physics, the pools' rewind) against the same "
        "slab tests in plain C++:\n");
    for (int scene = 0; scene < 2; ++scene)
    {
        const std::string arg = "/" + std::to_string(scene);
        const double gameUs = reporter.NsPerItem("BM_GamePhysics" + arg) / 1000;
        const double peerUs = reporter.NsPerItem("BM_PeerPhysics" + arg) / 1000;
        const BenchFigures& f = g_figures[scene];
        std::printf("  %s: %.1f us per frame (%.4f of the 16.67 ms frame), C++ %.2f us, ratio %.0f\n",
                    names[scene], gameUs, gameUs / 16667, peerUs, peerUs > 0 ? gameUs / peerUs : 0);
        std::printf(
            "    candidate pairs %.0f, tracked allocations %.2f per frame; pools after the first frames "
            "%.0f vectors, %.0f events; at the end %.0f, %.0f\n",
            f.candidates, f.allocations, f.vecPool, f.eventPool, f.vecPoolAfter, f.eventPoolAfter);
    }
    std::printf("Aim: (a) at most 0.03 of the frame; no allocation per frame after the first peak frame; the "
                "pools grow once.\n");
    return 0;
}
