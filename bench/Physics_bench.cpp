// The room physics world's frame update beside the physics kit's own step. 500 dynamic 16 x 16
// boxes in a 25 x 20 grid fall onto a static floor and come to rest in a pile (sleeping off, so
// that the pile is solved every frame); then each frame is one PhysicsWorldUpdate (the kit steps,
// the instances follow their bodies, the contacts become collision events of the boxes' objects)
// against b2World::Step on the same bodies in a world of the kit alone, with the same sub-steps and
// iterations. Prints µs per frame of both and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Kit.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"

namespace
{
constexpr float kPhysicsBenchScale = 0.1f;
constexpr int32_t kPhysicsBenchColumns = 25, kPhysicsBenchRows = 20;
constexpr int32_t kPhysicsBenchSettleFrames = 600;
constexpr int32_t kPhysicsBenchFps = 60;
constexpr float kPhysicsBenchHalf = 0.8f; // metres: 16 px at the scale

// Where box n starts, in pixels.
float PhysicsBenchX(int32_t n)
{
    return 20.0f * static_cast<float>(n % kPhysicsBenchColumns) + 10;
}
float PhysicsBenchY(int32_t n)
{
    return 20.0f * static_cast<float>(n / kPhysicsBenchColumns) + 10;
}
constexpr float kPhysicsBenchFloorY = 20.0f * kPhysicsBenchRows + 40;

// The engine's room: objects o_box (a collision event with o_floor and with itself) and o_floor,
// the world, the boxes and the floor bound from fixture records.
struct PhysicsBenchRoom
{
    CRoom room;
    std::vector<Instance*> boxes;

    PhysicsBenchRoom()
    {
        Quillfire_MarkMainThread();
        Object_Init();
        const int32_t box = Object_AddInternalObject();
        const int32_t floor = Object_AddInternalObject();
        Object_LinkAll();
        for (int32_t index : {box, floor})
            Object_Get(index)->m_usesPhysics = true;
        Object_Get(box)->m_events.Insert(Event_Key(EVENT_COLLISION, floor), new CEvent{nullptr, box});
        Object_Get(box)->m_events.Insert(Event_Key(EVENT_COLLISION, box), new CEvent{nullptr, box});
        CreateColPairs();
        InstanceIdMap_Init();
        Run_Room = &room;
        g_Running = true;
        room.m_physicsWorld = new PhysicsWorld(kPhysicsBenchFps, kPhysicsBenchScale);

        PhysicsFixture* boxFixture = PhysicsFixture::Create();
        boxFixture->SetBoxShape(kPhysicsBenchHalf, kPhysicsBenchHalf);
        boxFixture->SetDensity(1);
        PhysicsFixture* floorFixture = PhysicsFixture::Create();
        floorFixture->SetBoxShape(40, 1);
        int32_t id = 100001;
        for (int32_t n = 0; n < kPhysicsBenchColumns * kPhysicsBenchRows; ++n)
        {
            auto* instance = new Instance(id++, box, true, PhysicsBenchX(n), PhysicsBenchY(n));
            room.AddInstance(instance);
            room.m_physicsWorld->BindFixture(boxFixture, instance, false, 0, 0);
            instance->physicsObject->body->SetSleepingAllowed(false);
            boxes.push_back(instance);
        }
        auto* ground = new Instance(id++, floor, true, 250, kPhysicsBenchFloorY);
        room.AddInstance(ground);
        room.m_physicsWorld->BindFixture(floorFixture, ground, false, 0, 0);
        for (int32_t f = 0; f < kPhysicsBenchSettleFrames; ++f)
            PhysicsWorldUpdate(kPhysicsBenchFps, false);
    }
};

// The kit's world alone: the same bodies, shapes and iterations, stepped as often.
struct PhysicsBenchPeer
{
    b2World world{b2Vec2(0, 10)};

    PhysicsBenchPeer()
    {
        b2PolygonShape boxShape;
        boxShape.SetAsBox(kPhysicsBenchHalf, kPhysicsBenchHalf);
        for (int32_t n = 0; n < kPhysicsBenchColumns * kPhysicsBenchRows; ++n)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(PhysicsBenchX(n) * kPhysicsBenchScale, PhysicsBenchY(n) * kPhysicsBenchScale);
            def.allowSleep = false;
            b2FixtureDef fixture;
            fixture.shape = &boxShape;
            fixture.density = 1;
            fixture.friction = 0.2f;
            world.CreateBody(&def)->CreateFixture(&fixture);
        }
        b2BodyDef ground;
        ground.position.Set(250 * kPhysicsBenchScale, kPhysicsBenchFloorY * kPhysicsBenchScale);
        b2PolygonShape floorShape;
        floorShape.SetAsBox(40, 1);
        b2FixtureDef fixture;
        fixture.shape = &floorShape;
        fixture.friction = 0.2f;
        world.CreateBody(&ground)->CreateFixture(&fixture);
        for (int32_t f = 0; f < kPhysicsBenchSettleFrames; ++f)
            Step();
    }
    // One frame: update speed = frame rate, so one kit step of 1/60 s with 10 iterations.
    void Step() { world.Step(1.0f / kPhysicsBenchFps, 10, 10); }
};

float g_restingY = 0;

void BM_PhysicsWorldUpdate(benchmark::State& state)
{
    static PhysicsBenchRoom scene;
    for (auto _ : state)
        PhysicsWorldUpdate(kPhysicsBenchFps, false);
    g_restingY = scene.boxes.front()->y;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsWorldUpdate)->Unit(benchmark::kMicrosecond);

void BM_KitStep(benchmark::State& state)
{
    static PhysicsBenchPeer peer;
    for (auto _ : state)
        peer.Step();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KitStep)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    const double engine = reporter.NsPerItem("BM_PhysicsWorldUpdate") / 1000;
    const double kit = reporter.NsPerItem("BM_KitStep") / 1000;
    std::printf(
        "\n500 resting boxes, µs per frame (aim: at most 1.3x the kit's step):\n"
        "  PhysicsWorldUpdate %.1f µs, b2World::Step %.1f µs, ratio %.2fx (top-left box at y %.1f px)\n",
        engine, kit, kit > 0 ? engine / kit : 0, g_restingY);
    return 0;
}
