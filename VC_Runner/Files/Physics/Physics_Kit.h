// The adapter to the physics kit: the one place that includes the kit's headers. It gives the
// physics module what the kit lacks:
// - collision filters of 32-bit category and mask bits: each fixture carries a side record with its
//   category, mask and group; a contact filter installed on every world tests those records, and the
//   kit's own 16-bit filter data is left passing everything;
// - assertions that become script errors: the kit aborts on a failed assertion instead of calling a
//   hook, so every precondition the kit would assert is checked here first and reported through
//   kelquo_b2relassert (installed by Physics_InstallAssertHook), and the kit is then not called;
// - forces cleared by the engine (the world does not clear them after each step).
// The kit's broad phase grows its pair buffer through its own allocator and has no failure to
// report, so the pair-buffer error of other kits never arises here.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

// ---- The assertion hook --------------------------------------------------------------------------

// Physics_InstallAssertHook (Physics_World.h) makes kelquo_b2relassert the function the adapter
// reports failed preconditions to.
// Nothing when the condition holds; otherwise raises the script error "<message> <context>" (the
// kit's assertion text and the context text, empty).
void kelquo_b2relassert(bool condition, const wchar_t* message);
// True when the condition holds; otherwise reports the message through the installed hook (the
// console output when none is installed) and returns false, so that the caller leaves the kit alone.
bool PhysicsKit_Require(bool condition, const wchar_t* message);

// ---- 32-bit collision filters --------------------------------------------------------------------

// The side record of a kit fixture (its user data): the filter the engine's collision categories
// need, which the kit's 16-bit filter cannot hold.
struct PhysicsKitFilter
{
    uint32_t categoryBits = 1;
    uint32_t maskBits = 0xFFFF;
    int16_t groupIndex = 0;
};

// Two fixtures sharing a non-zero group collide when it is positive and never when it is negative;
// otherwise each one's category bits must meet the other's mask bits.
bool PhysicsKit_ShouldCollide(const PhysicsKitFilter& a, const PhysicsKitFilter& b);
// The side record of a fixture made by PhysicsKitWorld::CreateFixture.
const PhysicsKitFilter& PhysicsKit_GetFilter(const b2Fixture* fixture);

// ---- Checked shape set-up ------------------------------------------------------------------------

// Each refuses (reporting through the hook) what the kit would assert on or turn into a broken
// shape: values that are not finite, a radius or half size not above 0, an edge or chain link
// shorter than the kit's slop, a polygon of fewer than 3 or more than 8 points or one whose points
// have no area.
bool PhysicsKit_SetCircle(b2CircleShape* shape, float radius, b2Vec2 centre);
bool PhysicsKit_SetBox(b2PolygonShape* shape, float halfWidth, float halfHeight, b2Vec2 centre);
bool PhysicsKit_SetEdge(b2EdgeShape* shape, b2Vec2 a, b2Vec2 b);
bool PhysicsKit_SetPolygon(b2PolygonShape* shape, const b2Vec2* points, int32_t count);
bool PhysicsKit_SetChain(b2ChainShape* shape, const b2Vec2* points, int32_t count, bool loop);

// Room for the kit shape a fixture record builds when it is bound.
struct PhysicsKitShapes
{
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
    b2ChainShape chain;
};

// True when both components are finite.
bool PhysicsKit_IsFinite(b2Vec2 v);

// ---- Steps seen --------------------------------------------------------------------------------

// One kit step as the adapter made it.
struct PhysicsKitStep
{
    float timeStep;
    int32_t velocityIterations;
    int32_t positionIterations;
};
// Every later step of every world is appended to `steps` (null: steps are not recorded).
void PhysicsKit_RecordSteps(std::vector<PhysicsKitStep>* steps);

// ---- The world -----------------------------------------------------------------------------------

class PhysicsKitContactFilter : public b2ContactFilter
{
  public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// A kit world with the engine's contact filter, forces cleared by the engine, and checked creation
// and destruction of bodies and fixtures (each fixture with its side record).
class PhysicsKitWorld
{
  public:
    explicit PhysicsKitWorld(b2Vec2 gravity);
    ~PhysicsKitWorld();
    PhysicsKitWorld(const PhysicsKitWorld&) = delete;
    PhysicsKitWorld& operator=(const PhysicsKitWorld&) = delete;

    b2World& World() { return m_world; }
    const b2World& World() const { return m_world; }
    // False, reported with the kit's text, while the kit is inside a step (its callbacks run then).
    bool RequireUnlocked();

    void SetContactListener(b2ContactListener* listener) { m_world.SetContactListener(listener); }
    void Step(float timeStep, int32_t velocityIterations, int32_t positionIterations);
    void ClearForces() { m_world.ClearForces(); }
    bool SetGravity(b2Vec2 gravity);

    // Null when refused (locked world, values that are not finite, negative damping).
    b2Body* CreateBody(const b2BodyDef& def);
    // Frees the side records of the body's fixtures, then the body (and, in the kit, its joints).
    void DestroyBody(b2Body* body);
    // The definition's filter is ignored: the fixture gets `filter` as its side record and the
    // kit's pass-everything filter. Null when refused.
    b2Fixture* CreateFixture(b2Body* body, const b2FixtureDef& def, const PhysicsKitFilter& filter);
    void DestroyFixture(b2Fixture* fixture);
    // Changes a fixture's side record and has the kit look at its contacts again.
    void SetFilter(b2Fixture* fixture, const PhysicsKitFilter& filter);

    // Body changes the kit asserts on; false (nothing changed) when refused.
    bool SetTransform(b2Body* body, b2Vec2 position, float angle);
    bool SetType(b2Body* body, b2BodyType type);
    bool SetEnabled(b2Body* body, bool enabled);
    bool SetFixedRotation(b2Body* body, bool fixed);
    bool SetMassData(b2Body* body, const b2MassData& data);
    bool ResetMassData(b2Body* body);
    bool SetLinearVelocity(b2Body* body, b2Vec2 velocity);
    bool SetAngularVelocity(b2Body* body, float omega);

  private:
    b2World m_world;
    PhysicsKitContactFilter m_filter;
};
