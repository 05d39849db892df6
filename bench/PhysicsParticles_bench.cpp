// Physics particles: 2,000 particles that have fallen into a static box beside 100 dynamic boxes
// resting on the floor. Each frame is one PhysicsWorldUpdate (the kit step, then the particle step:
// gravity, damping, the contacts between particles with their damping and pressure, motion and the
// push out of the fixtures) beside the same bodies in a world of the kit alone stepped as often plus
// the particle step's arithmetic (gravity, damping, the same sorted-cell contact search, contact
// damping and pressure, motion and the box's floor and walls in closed form) as plain loops over
// flat arrays. The drawing is one
// DrawParticles of the 2,000 particles with a sprite frame beside one loop writing the same quads
// straight into the vertex batch. Both sides are timed in the same run (CPU time of the thread,
// the best of five interleaved runs) and the ratios printed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "BenchCpuTime.h"
#include "BenchGL.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics/Graphics_View.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Physics/Physics_Kit.h"
#include "Physics/Physics_Particles.h"
#include "Physics/Physics_World.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"
#include "host/GLTable.h"

namespace
{
using host::g_GL;

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;
constexpr float kScale = 0.1f;
constexpr int32_t kFps = 60;
constexpr int32_t kParticles = 2000;
constexpr int32_t kBoxes = 100;
constexpr int32_t kSettleFrames = 240;
// The container: a floor 20 m wide at y = 16 m and two walls, metres.
constexpr float kFloorTop = 16, kLeft = 1, kRight = 19;

// The container's three sides and the 100 boxes in rows to its right, in `world`.
template <typename MakeBody, typename MakeFixture> void BuildBodies(MakeBody&& body, MakeFixture&& fixture)
{
    const struct
    {
        float x, y, hw, hh;
    } sides[] = {{10, kFloorTop + 1, 10, 1},
                 {kLeft - 0.5f, 10, 0.5f, 7},
                 {kRight + 0.5f, 10, 0.5f, 7},
                 {35, kFloorTop + 1, 15, 1}};
    for (const auto& s : sides)
    {
        b2BodyDef def;
        def.position.Set(s.x, s.y);
        b2PolygonShape box;
        box.SetAsBox(s.hw, s.hh);
        fixture(body(def), box, 0.0f);
    }
    for (int32_t n = 0; n < kBoxes; ++n)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.allowSleep = false;
        def.position.Set(21.0f + 1.2f * static_cast<float>(n % 20),
                         kFloorTop - 0.6f - 1.2f * static_cast<float>(n / 20));
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        fixture(body(def), box, 1.0f);
    }
}

float ParticleX(int32_t i)
{
    return 20.0f + 2.5f * static_cast<float>(i % 60);
}
float ParticleY(int32_t i)
{
    return 10.0f + 2.5f * static_cast<float>(i / 60);
}

// The kit alone and the particle arithmetic on flat arrays.
struct Peer
{
    b2World world{b2Vec2(0, 10)};
    std::vector<float> x, y, vx, vy, weight;
    std::vector<std::pair<uint64_t, int32_t>> cells;
    struct Contact
    {
        int32_t a, b;
        float w, nx, ny;
    };
    std::vector<Contact> contacts;
    float radius = 0.1f;

    Peer()
    {
        BuildBodies([&](const b2BodyDef& def) { return world.CreateBody(&def); },
                    [](b2Body* b, const b2PolygonShape& shape, float density)
                    { b->CreateFixture(&shape, density); });
        for (int32_t i = 0; i < kParticles; ++i)
        {
            x.push_back(ParticleX(i) * kScale);
            y.push_back(ParticleY(i) * kScale);
            vx.push_back(0);
            vy.push_back(0);
        }
        for (int32_t f = 0; f < kSettleFrames; ++f)
            Frame();
    }
    void Frame()
    {
        const float dt = 1.0f / kFps;
        world.Step(dt, 10, 10);
        const float g = dt * 10, keep = 1.0f / (1.0f + dt);
        const size_t n = x.size();
        for (size_t i = 0; i < n; ++i)
        {
            vx[i] *= keep;
            vy[i] = keep * (vy[i] + g);
        }
        // Contacts: particles sorted by cell (a diameter wide), each against the rest of its cell,
        // the next cell and the three cells of the next row.
        const float d = 2 * radius, inverse = 1 / d, d2 = d * d;
        cells.clear();
        for (size_t i = 0; i < n; ++i)
        {
            const int64_t cx = static_cast<int64_t>(std::floor(x[i] * inverse));
            const int64_t cy = static_cast<int64_t>(std::floor(y[i] * inverse));
            cells.emplace_back(static_cast<uint64_t>(cy + 0x80000000LL) << 32 |
                                   static_cast<uint64_t>(cx + 0x80000000LL),
                               static_cast<int32_t>(i));
        }
        std::sort(cells.begin(), cells.end());
        contacts.clear();
        auto test = [&](int32_t a, int32_t b)
        {
            if (a > b) std::swap(a, b);
            const float dx = x[b] - x[a], dy = y[b] - y[a], dist2 = dx * dx + dy * dy;
            if (!(dist2 < d2)) return;
            const float dist = std::sqrt(dist2);
            if (dist > 1e-6f * d)
                contacts.push_back({a, b, 1 - dist * inverse, dx / dist, dy / dist});
            else
                contacts.push_back({a, b, 1 - dist * inverse, 1, 0});
        };
        size_t below = 0;
        for (size_t k = 0; k < n; ++k)
        {
            const uint64_t key = cells[k].first;
            for (size_t j = k + 1; j < n && cells[j].first <= key + 1; ++j)
                test(cells[k].second, cells[j].second);
            while (below < n && cells[below].first < key + (1ull << 32) - 1)
                ++below;
            for (size_t j = below; j < n && cells[j].first <= key + (1ull << 32) + 1; ++j)
                test(cells[k].second, cells[j].second);
        }
        // Contact damping, then pressure from the summed weights.
        weight.assign(n, 0);
        for (const Contact& c : contacts)
        {
            const float vn = (vx[c.b] - vx[c.a]) * c.nx + (vy[c.b] - vy[c.a]) * c.ny;
            if (vn < 0)
            {
                const float h = 0.5f * c.w * vn;
                vx[c.a] += h * c.nx;
                vy[c.a] += h * c.ny;
                vx[c.b] -= h * c.nx;
                vy[c.b] -= h * c.ny;
            }
            weight[c.a] += c.w;
            weight[c.b] += c.w;
        }
        for (float& w : weight)
            w = 0.05f * std::min(w, 5.0f);
        const float push = d / dt;
        for (const Contact& c : contacts)
        {
            const float h = 0.5f * (weight[c.a] + weight[c.b]) * c.w * push;
            vx[c.a] -= h * c.nx;
            vy[c.a] -= h * c.ny;
            vx[c.b] += h * c.nx;
            vy[c.b] += h * c.ny;
        }
        for (size_t i = 0; i < n; ++i)
        {
            x[i] += dt * vx[i];
            y[i] += dt * vy[i];
            if (y[i] > kFloorTop - radius)
            {
                y[i] = kFloorTop - radius;
                vy[i] = std::min(vy[i], 0.0f);
            }
            if (x[i] < kLeft + radius)
            {
                x[i] = kLeft + radius;
                vx[i] = std::max(vx[i], 0.0f);
            }
            if (x[i] > kRight - radius)
            {
                x[i] = kRight - radius;
                vx[i] = std::min(vx[i], 0.0f);
            }
        }
    }
};

CRoom g_room;
PhysicsWorld* g_world = nullptr;
int32_t g_sprite = -1;

// The same quads as DrawParticles, written straight into the batch.
void FlatDraw()
{
    const CSprite* sprite = Sprite_Data(g_sprite);
    const TPageEntry* item = sprite->frameItems[0];
    const CTexturePage* page = GR_Texture_GetPage(item->texturePage, 0, 0, 0, 1);
    const PhysicsParticles& p = g_world->Particles();
    const float z = GR_GetDepth();
    const float u0 = item->sourceX * page->inverseTextureWidth,
                v0 = item->sourceY * page->inverseTextureHeight;
    const float u1 = (item->sourceX + item->sourceWidth) * page->inverseTextureWidth;
    const float v1 = (item->sourceY + item->sourceHeight) * page->inverseTextureHeight;
    const float w = item->targetWidth, h = item->targetHeight;
    const float dx = static_cast<float>(item->targetX - sprite->xOrigin);
    const float dy = static_cast<float>(item->targetY - sprite->yOrigin);
    auto* v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(4, page->texture, 24, 6 * p.Count()));
    for (int32_t i = 0; i < p.Count(); ++i, v += 6)
    {
        const float l = p.positions[static_cast<size_t>(i)].x / kScale + dx;
        const float t = p.positions[static_cast<size_t>(i)].y / kScale + dy;
        const uint32_t c = p.colours[static_cast<size_t>(i)];
        v[0] = {l, t, z, c, u0, v0};
        v[1] = {l + w, t, z, c, u1, v0};
        v[2] = {l + w, t + h, z, c, u1, v1};
        v[3] = v[2];
        v[4] = {l, t + h, z, c, u0, v1};
        v[5] = v[0];
    }
    GR_Batch_Flush();
    g_GL.Finish();
}

void EngineDraw()
{
    g_world->DrawParticles(0xFFFFFFFFu, 0, g_sprite, 0);
    GR_Batch_Flush();
    g_GL.Finish();
}
} // namespace

int main()
{
    if (!Bench_StartGL("bench_PhysicsParticles", kWidth, kHeight)) return 1;
    GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
    std::vector<uint8_t> rgba(4 * 4 * 4, 0xFF);
    g_sprite = Sprite_CreateNew();
    Sprite_Data(g_sprite)->LoadFromPixels(rgba.data(), 4, 4, 1, 0, false, false, 2, 2, true);

    Run_Room = &g_room;
    g_world = new PhysicsWorld(kFps, kScale);
    g_room.m_physicsWorld = g_world;
    BuildBodies([](const b2BodyDef& def) { return g_world->Kit().CreateBody(def); },
                [](b2Body* b, const b2PolygonShape& shape, float density)
                {
                    b2FixtureDef fixture;
                    fixture.shape = &shape;
                    fixture.density = density;
                    g_world->Kit().CreateFixture(b, fixture, PhysicsKitFilter{});
                });
    g_world->SetParticleRadius(1); // 0.1 m
    for (int32_t i = 0; i < kParticles; ++i)
        g_world->CreateParticle(0, ParticleX(i), ParticleY(i), 0, 0, 0x40A0FF, 1, 0);
    for (int32_t f = 0; f < kSettleFrames; ++f)
        PhysicsWorldUpdate(kFps, false);
    Peer peer;

    double update = 1e9, flatUpdate = 1e9, draw = 1e9, flatDraw = 1e9;
    for (int32_t run = 0; run < 5; ++run)
    {
        update = std::min(update, Bench_CpuSecondsPerFrame([] { PhysicsWorldUpdate(kFps, false); }, 20));
        flatUpdate = std::min(flatUpdate, Bench_CpuSecondsPerFrame([&] { peer.Frame(); }, 20));
        draw = std::min(draw, Bench_CpuSecondsPerFrame(EngineDraw, 10));
        flatDraw = std::min(flatDraw, Bench_CpuSecondsPerFrame(FlatDraw, 10));
    }
    std::printf("%d particles, %d boxes, %zu contacts between particles (flat loop %zu)\n",
                g_world->GetParticleCount(), kBoxes, g_world->Particles().Contacts().size(), peer.contacts.size());
    std::printf(
        "PhysicsWorldUpdate: %.1f us, b2World::Step + flat particle loop: %.1f us, ratio %.2f (aim <= 1.5)\n",
        update * 1e6, flatUpdate * 1e6, update / flatUpdate);
    std::printf("DrawParticles: %.1f us, straight into the batch: %.1f us, ratio %.2f (aim <= 1.3)\n",
                draw * 1e6, flatDraw * 1e6, draw / flatDraw);
    g_room.m_physicsWorld = nullptr;
    delete g_world;
    Run_Room = nullptr;
    return 0;
}
