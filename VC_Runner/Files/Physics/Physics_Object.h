// The body record of an instance with a physics body: the kit body in its room's physics world,
// the origin offset of bodies made from the object's own physics settings, the position before the
// last step, the collision category of the body's object and the fixtures bound to it by id. The
// operations behind the physics built-ins and the phy_ instance variables: positions in metres,
// angles as noted, forces, impulses, masses and torques unconverted. Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>

class b2Body;
class b2Fixture;
class PhysicsWorld;

struct PhysicsRayHit
{
    bool hit = false;
    float normalX = 0, normalY = 0;
    float fraction = 0;
};

class PhysicsObject
{
  public:
    PhysicsObject(PhysicsWorld* world, b2Body* body);
    // Destroys the joints on the body with their records, then the body in its world, and frees the
    // bound-fixture map.
    ~PhysicsObject();
    PhysicsObject(const PhysicsObject&) = delete;
    PhysicsObject& operator=(const PhysicsObject&) = delete;

    // Registers a kit fixture under the next bound id and returns the id.
    int32_t AddFixture(b2Fixture* fixture);
    // Forgets the fixture in the world's pending contacts, destroys it and removes the id; false when
    // the id is not bound.
    bool RemoveFixture(int32_t boundId);
    b2Fixture* FindFixture(int32_t boundId) const;

    void SetMassData(float mass, float centreX, float centreY, float inertia);
    // Moves the body keeping its angle (metres), then wakes it.
    void SetPosition(float x, float y);
    // Turns the body to degrees × π ÷ 180 radians (the kit's sign), keeping its position; wakes it.
    void SetRotation(float degrees);
    // A non-zero velocity makes a static body kinematic first; a static body keeps zero. Wakes it.
    void SetLinearVelocity(float vx, float vy);
    // Degrees per second, for bodies that are not static; wakes the body.
    void SetAngularVelocity(float degreesPerSecond);
    void ApplyForce(float px, float py, float fx, float fy);
    void ApplyImpulse(float px, float py, float ix, float iy);
    void ApplyLocalForce(float px, float py, float fx, float fy);
    void ApplyLocalImpulse(float px, float py, float ix, float iy);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);

    // Material values of a bound fixture: 0 (or nothing) for an id that is not bound. A new density
    // recomputes the body's mass.
    float GetFriction(int32_t boundId) const;
    float GetDensity(int32_t boundId) const;
    float GetRestitution(int32_t boundId) const;
    void SetFriction(int32_t boundId, float value);
    void SetDensity(int32_t boundId, float value);
    void SetRestitution(int32_t boundId, float value);

    // The ray (x1, y1)-(x2, y2) in pixels against every child of every fixture at the body's
    // transform; the nearest hit.
    PhysicsRayHit RayCast(float x1, float y1, float x2, float y2, float maxFraction) const;

    // The body's polygon and circle fixtures and its joints in the current draw colour, at
    // `inverseScale` pixels per metre (Physics_Debug.cpp); nothing without a body.
    static void DrawDebug(const PhysicsObject* record, float inverseScale);

    // What the phy_ variables read: position in metres, the kit angle in radians, velocities in
    // metres and radians per second.
    float GetX() const;
    float GetY() const;
    float GetAngle() const;
    float GetLinearVelocityX() const;
    float GetLinearVelocityY() const;
    float GetAngularVelocity() const;
    float GetLinearDamping() const;
    float GetAngularDamping() const;
    void SetLinearDamping(float value);
    void SetAngularDamping(float value);
    bool IsBullet() const;
    void SetBullet(bool value);
    bool IsFixedRotation() const;
    void SetFixedRotation(bool value);
    bool IsActive() const;
    void SetActive(bool value);
    float GetMass() const;
    // Mass × |local centre|² plus the rotational inertia about the centre.
    float GetInertia() const;
    float GetWorldCentreX() const;
    float GetWorldCentreY() const;
    // 0 static, 1 kinematic, 2 dynamic.
    int32_t GetType() const;
    bool IsAwake() const;
    int32_t FixtureCount() const;

    b2Body* body = nullptr;
    // The world the body lives in (it owns the body).
    PhysicsWorld* world = nullptr;
    float originOffsetX = 0, originOffsetY = 0; // pixels
    float previousX = 0, previousY = 0;         // metres
    int32_t categorySlot = -1;
    int32_t nextBoundId = 0;
    std::unordered_map<int32_t, b2Fixture*> boundFixtures;
};
