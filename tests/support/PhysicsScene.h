// A game for physics tests: objects that use physics (a 16 x 16 box shape, sprite 0) and others,
// with logged collision events, in one room with a physics world of scale 0.1 metres per pixel,
// made by the data-file writer and started on the test clock; the physics assertion hook installed,
// the fixture records and the step record cleared after each test.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "FrameGame.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Kit.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "ScriptTest.h"

namespace physicsscene
{
constexpr float kScale = 0.1f;

// The 16 x 16 box of an object's physics shape, clockwise on the y-down screen.
inline std::vector<std::pair<float, float>> BoxShape()
{
    return {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
}

// An object that uses physics: the box shape, sprite 0, the density (0: static).
inline datafile::ObjectEntry Body(const char* name, std::vector<framegame::LoggedEvent> events, float density,
                                  int32_t parent = -1)
{
    datafile::ObjectEntry o = framegame::Object(name, std::move(events), parent);
    o.sprite = 0;
    o.usesPhysics = 1;
    o.collisionShape = 1;
    o.vertices = BoxShape();
    o.density = density;
    return o;
}

// A collision event with the object that logs `label`.
inline framegame::LoggedEvent Hits(int32_t other, std::string label, framegame::Action action = {})
{
    return {EVENT_COLLISION, other, std::move(label), std::move(action)};
}

class PhysicsScene : public framegame::FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Physics_InstallAssertHook();
    }
    void TearDown() override
    {
        PhysicsKit_RecordSteps(nullptr);
        FrameTest::TearDown();
        PhysicsFixture::FreeAll();
    }

    // Starts a game of the objects with one physics room of the placed instances; gravity (0, 10)
    // and the game speed (the world's update speed).
    bool StartPhysics(std::vector<datafile::ObjectEntry> objects,
                      std::vector<datafile::RoomInstance> placed = {}, float gameSpeed = 60)
    {
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>(objects.begin(), objects.end());
        m_game.header->gameSpeed = gameSpeed;
        datafile::RoomEntry room = RoomOf("r_physics", std::move(placed));
        room.physicsWorld = 1;
        room.gravityX = 0;
        room.gravityY = 10;
        room.pixelsToMetres = kScale;
        Rooms({room});
        Sprite_Add(framegame::Square(1, 0));
        return Start();
    }
    PhysicsWorld* World() { return Run_Room != nullptr ? Run_Room->m_physicsWorld : nullptr; }
    Instance* Create(int32_t object, float x, float y) { return Run_Room->CreateInstance(object, x, y); }
    static b2Body* BodyOf(const Instance* i)
    {
        return i->physicsObject != nullptr ? i->physicsObject->body : nullptr;
    }
    static b2Fixture* FixtureOf(const Instance* i) { return BodyOf(i)->GetFixtureList(); }
    // The number of log lines equal to `line`.
    static int Count(const std::vector<std::string>& log, const std::string& line)
    {
        int n = 0;
        for (const std::string& l : log)
            n += l == line ? 1 : 0;
        return n;
    }
};
} // namespace physicsscene
