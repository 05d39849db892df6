/*
 * Carries out the operations on one Box2D body and on the fixtures bound to it by id. Calls that
 * the kit would assert on go through the world's adapter (world->Kit()) or are first tested with
 * PhysicsKit_Require, so a refused call leaves the body as it was. Setters that move the body or
 * set its velocity also wake it. Operations that can alter the mass or the body type call
 * PhysicsJoint::RefreshSoftJoints once the kit has accepted the change. Values are in metres and
 * the kit's units, except for angles given in degrees and the ray of RayCast, which is given in
 * pixels.
 */
#include "Physics/Physics_Object.h"

#include <cmath>

#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Kit.h"
#include "Physics/Physics_World.h"

namespace
{
constexpr float kPhysicsObjectPi = 3.1415927f;
}

// The previous position starts at the body's present one, so a reader that compares the two before
// the first step sees no movement.
PhysicsObject::PhysicsObject(PhysicsWorld* owner, b2Body* kitBody) : body(kitBody), world(owner)
{
    previousX = kitBody->GetPosition().x;
    previousY = kitBody->GetPosition().y;
}

// The world is used here to destroy the body, so it must still exist when this record is
// destroyed.
PhysicsObject::~PhysicsObject()
{
    // The joints on the body go first with their records (PhysicsWorld::DestroyBody), the body's
    // fixtures leave the contacts, then the body goes.
    if (world != nullptr && body != nullptr) world->DestroyBody(body);
    body = nullptr;
    boundFixtures.clear();
}

int32_t PhysicsObject::AddFixture(b2Fixture* fixture)
{
    // Ids count up from 0 and are not used again: with 0 and 1 bound, removing 1 makes the next
    // fixture 2, so an old id cannot come to mean another fixture.
    const int32_t id = nextBoundId++;
    boundFixtures[id] = fixture;
    return id;
}

b2Fixture* PhysicsObject::FindFixture(int32_t boundId) const
{
    auto it = boundFixtures.find(boundId);
    return it != boundFixtures.end() ? it->second : nullptr;
}

bool PhysicsObject::RemoveFixture(int32_t boundId)
{
    b2Fixture* fixture = FindFixture(boundId);
    // The lock is tested before anything is forgotten. A refusal inside a step therefore leaves
    // the fixture, its id and its contacts as they were.
    if (fixture == nullptr || !world->Kit().RequireUnlocked()) return false;
    // The world must drop its references while the fixture still exists, because DestroyFixture
    // frees it. The joints come last, since the kit recomputes the body's mass when a fixture
    // goes.
    world->ForgetFixture(fixture);
    world->Kit().DestroyFixture(fixture);
    boundFixtures.erase(boundId);
    PhysicsJoint::RefreshSoftJoints(body);
    return true;
}

void PhysicsObject::SetMassData(float mass, float centreX, float centreY, float inertia)
{
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    // The kit takes this inertia about the body's own origin, not about the centre of mass.
    data.I = inertia;
    if (world->Kit().SetMassData(body, data)) PhysicsJoint::RefreshSoftJoints(body);
}

void PhysicsObject::SetPosition(float x, float y)
{
    if (world->Kit().SetTransform(body, b2Vec2(x, y), body->GetAngle())) body->SetAwake(true);
}

void PhysicsObject::SetRotation(float degrees)
{
    // The kit works in radians: 90 degrees becomes about 1.5708.
    if (world->Kit().SetTransform(body, body->GetPosition(), degrees * kPhysicsObjectPi / 180.0f))
        body->SetAwake(true);
}

void PhysicsObject::SetLinearVelocity(float vx, float vy)
{
    const b2Vec2 v(vx, vy);
    // Checked before the type is touched. A NaN component compares unequal to 0, so without this
    // test it would turn a static body kinematic before the velocity was refused.
    if (!PhysicsKit_Require(PhysicsKit_IsFinite(v), L"v.IsValid()")) return;
    if ((v.x != 0 || v.y != 0) && body->GetType() == b2_staticBody)
    {
        if (!world->Kit().SetType(body, b2_kinematicBody)) return;
        PhysicsJoint::RefreshSoftJoints(body);
    }
    // A body still static here was given a zero velocity and has nothing to store.
    if (body->GetType() != b2_staticBody) world->Kit().SetLinearVelocity(body, v);
    body->SetAwake(true);
}

void PhysicsObject::SetAngularVelocity(float degreesPerSecond)
{
    // Unlike SetLinearVelocity, this leaves a static body static and drops the value.
    if (body->GetType() != b2_staticBody)
        world->Kit().SetAngularVelocity(body, degreesPerSecond * kPhysicsObjectPi / 180.0f);
    body->SetAwake(true);
}

void PhysicsObject::ApplyForce(float px, float py, float fx, float fy)
{
    // The type is tested first, so on a static or kinematic body the call does nothing and values
    // that are not finite are not reported. The point and the force are in world coordinates.
    if (body->GetType() != b2_dynamicBody ||
        !PhysicsKit_Require(PhysicsKit_IsFinite(b2Vec2(px, py)) && PhysicsKit_IsFinite(b2Vec2(fx, fy)),
                            L"point.IsValid() && force.IsValid()"))
        return;
    // The kit adds the force to the body's total, which lasts until the engine calls ClearForces;
    // it is not cleared by the step itself.
    body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

void PhysicsObject::ApplyImpulse(float px, float py, float ix, float iy)
{
    if (body->GetType() != b2_dynamicBody ||
        !PhysicsKit_Require(PhysicsKit_IsFinite(b2Vec2(px, py)) && PhysicsKit_IsFinite(b2Vec2(ix, iy)),
                            L"point.IsValid() && impulse.IsValid()"))
        return;
    body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}

void PhysicsObject::ApplyLocalForce(float px, float py, float fx, float fy)
{
    // The point is turned and moved with the body, the force only turned. For a body at (5, 0)
    // turned by 90 degrees, local point (1, 0) becomes (5, 1) and local force (0, 2) becomes (-2,
    // 0). ApplyForce then makes its usual checks.
    const b2Vec2 point = body->GetWorldPoint(b2Vec2(px, py));
    const b2Vec2 force = body->GetWorldVector(b2Vec2(fx, fy));
    ApplyForce(point.x, point.y, force.x, force.y);
}

void PhysicsObject::ApplyLocalImpulse(float px, float py, float ix, float iy)
{
    const b2Vec2 point = body->GetWorldPoint(b2Vec2(px, py));
    const b2Vec2 impulse = body->GetWorldVector(b2Vec2(ix, iy));
    ApplyImpulse(point.x, point.y, impulse.x, impulse.y);
}

void PhysicsObject::ApplyTorque(float torque)
{
    if (body->GetType() != b2_dynamicBody || !PhysicsKit_Require(std::isfinite(torque), L"b2IsValid(torque)"))
        return;
    body->ApplyTorque(torque, true);
}

void PhysicsObject::ApplyAngularImpulse(float impulse)
{
    if (body->GetType() != b2_dynamicBody ||
        !PhysicsKit_Require(std::isfinite(impulse), L"b2IsValid(impulse)"))
        return;
    body->ApplyAngularImpulse(impulse, true);
}

float PhysicsObject::GetFriction(int32_t boundId) const
{
    const b2Fixture* f = FindFixture(boundId);
    // A result of 0 may be a real friction of 0 or an id that is not bound; FindFixture tells them
    // apart.
    return f != nullptr ? f->GetFriction() : 0;
}

float PhysicsObject::GetDensity(int32_t boundId) const
{
    const b2Fixture* f = FindFixture(boundId);
    return f != nullptr ? f->GetDensity() : 0;
}

float PhysicsObject::GetRestitution(int32_t boundId) const
{
    const b2Fixture* f = FindFixture(boundId);
    return f != nullptr ? f->GetRestitution() : 0;
}

void PhysicsObject::SetFriction(int32_t boundId, float value)
{
    // An id that is not bound is ignored without a report. Contacts that already exist keep the
    // friction the kit mixed for them when they were made.
    if (b2Fixture* f = FindFixture(boundId))
        if (PhysicsKit_Require(std::isfinite(value) && value >= 0, L"friction >= 0.0f"))
            f->SetFriction(value);
}

void PhysicsObject::SetDensity(int32_t boundId, float value)
{
    b2Fixture* f = FindFixture(boundId);
    if (f == nullptr ||
        !PhysicsKit_Require(std::isfinite(value) && value >= 0, L"b2IsValid(density) && density >= 0.0f"))
        return;
    // The kit stores a density without recomputing the mass, so ResetMassData has to follow. If
    // that is refused, the old density goes back so that density and mass still agree.
    const float was = f->GetDensity();
    f->SetDensity(value);
    if (!world->Kit().ResetMassData(body))
        f->SetDensity(was);
    else
        PhysicsJoint::RefreshSoftJoints(body);
}

void PhysicsObject::SetRestitution(int32_t boundId, float value)
{
    if (b2Fixture* f = FindFixture(boundId))
        if (PhysicsKit_Require(std::isfinite(value) && value >= 0, L"restitution >= 0.0f"))
            f->SetRestitution(value);
}

PhysicsRayHit PhysicsObject::RayCast(float x1, float y1, float x2, float y2, float maxFraction) const
{
    PhysicsRayHit best;
    b2RayCastInput input;
    // The ray arrives in pixels and the shapes are in metres, so both ends are scaled. The
    // fraction needs no conversion: on a ray from (0, 0) to (100, 0), 0.25 means x = 25.
    input.p1.Set(x1 * world->scale, y1 * world->scale);
    input.p2.Set(x2 * world->scale, y2 * world->scale);
    input.maxFraction = maxFraction;
    if (!PhysicsKit_Require(PhysicsKit_IsFinite(input.p1) && PhysicsKit_IsFinite(input.p2) &&
                                std::isfinite(maxFraction) && maxFraction >= 0,
                            L"input.p1.IsValid() && input.p2.IsValid() && input.maxFraction >= 0.0f"))
        return best;
    const b2Transform& transform = body->GetTransform();
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        const b2Shape* shape = f->GetShape();
        for (int32_t child = 0; child < shape->GetChildCount(); ++child)
        {
            b2RayCastOutput output;
            if (!shape->RayCast(&output, input, transform, child)) continue;
            // Keeps the smallest fraction. The comparison is strict, so of two equal hits the one
            // met first in the kit's fixture list stays.
            if (best.hit && !(output.fraction < best.fraction)) continue;
            best.hit = true;
            best.normalX = output.normal.x;
            best.normalY = output.normal.y;
            best.fraction = output.fraction;
        }
    }
    return best;
}

float PhysicsObject::GetX() const
{
    return body->GetPosition().x;
}
float PhysicsObject::GetY() const
{
    return body->GetPosition().y;
}
float PhysicsObject::GetAngle() const
{
    return body->GetAngle();
}
float PhysicsObject::GetLinearVelocityX() const
{
    return body->GetLinearVelocity().x;
}
float PhysicsObject::GetLinearVelocityY() const
{
    return body->GetLinearVelocity().y;
}
float PhysicsObject::GetAngularVelocity() const
{
    return body->GetAngularVelocity();
}
float PhysicsObject::GetLinearDamping() const
{
    return body->GetLinearDamping();
}
float PhysicsObject::GetAngularDamping() const
{
    return body->GetAngularDamping();
}
void PhysicsObject::SetLinearDamping(float value)
{
    // Tested here because the value goes straight to the body, not through a checked call of the
    // adapter.
    if (PhysicsKit_Require(std::isfinite(value) && value >= 0,
                           L"b2IsValid(linearDamping) && linearDamping >= 0.0f"))
        body->SetLinearDamping(value);
}
void PhysicsObject::SetAngularDamping(float value)
{
    if (PhysicsKit_Require(std::isfinite(value) && value >= 0,
                           L"b2IsValid(angularDamping) && angularDamping >= 0.0f"))
        body->SetAngularDamping(value);
}
bool PhysicsObject::IsBullet() const
{
    return body->IsBullet();
}
void PhysicsObject::SetBullet(bool value)
{
    body->SetBullet(value);
}
bool PhysicsObject::IsFixedRotation() const
{
    return body->IsFixedRotation();
}
void PhysicsObject::SetFixedRotation(bool value)
{
    world->Kit().SetFixedRotation(body, value);
}
bool PhysicsObject::IsActive() const
{
    // Active means enabled in the kit, which is separate from being awake: a sleeping body is
    // still active.
    return body->IsEnabled();
}
void PhysicsObject::SetActive(bool value)
{
    world->Kit().SetEnabled(body, value);
}
float PhysicsObject::GetMass() const
{
    return body->GetMass();
}
float PhysicsObject::GetInertia() const
{
    return body->GetInertia();
}
float PhysicsObject::GetWorldCentreX() const
{
    return body->GetWorldCenter().x;
}
float PhysicsObject::GetWorldCentreY() const
{
    return body->GetWorldCenter().y;
}
int32_t PhysicsObject::GetType() const
{
    return static_cast<int32_t>(body->GetType());
}
bool PhysicsObject::IsAwake() const
{
    return body->IsAwake();
}
int32_t PhysicsObject::FixtureCount() const
{
    int32_t n = 0;
    // Walks the kit's own list, not boundFixtures, so a fixture that was never given an id counts
    // too.
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        ++n;
    return n;
}
