/*
 * Puts a checking layer between the engine and Box2D ("the kit"): arguments that would trip one of
 * the kit's assertions are tested first, reported through PhysicsKit_Require and refused, so the
 * kit call is not made. The shape helpers fill kit shapes, and PhysicsKitWorld owns the b2World
 * and makes or changes its bodies and fixtures. Collision filtering bypasses the kit's own bits:
 * CreateFixture hangs a heap-allocated PhysicsKitFilter on the fixture's user data, and the
 * world's contact filter decides from those records. Fixtures therefore have to be made and
 * destroyed through PhysicsKitWorld, which also frees the records.
 */
#include "Physics/Physics_Kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Code/Code_Error.h"
#include "Physics/Physics_World.h"
#include "Platform/ConsoleOutput.h"

namespace
{
using PhysicsAssertFn = void (*)(bool condition, const wchar_t* message);
// Null until Physics_InstallAssertHook runs; until then failed checks go to the console instead.
PhysicsAssertFn g_physicsAssertHook = nullptr;
std::string g_physicsAssertContext;
// Borrowed from the caller of PhysicsKit_RecordSteps, so the vector must outlive the recording;
// null means steps are not recorded.
std::vector<PhysicsKitStep>* g_physicsKitSteps = nullptr;

bool Finite(float v)
{
    return std::isfinite(v);
}

// The filter record CreateFixture attached, or null when the fixture has none or it has already
// been freed.
PhysicsKitFilter* SideRecord(const b2Fixture* fixture)
{
    // The kit offers its user data only through a non-const accessor.
    return reinterpret_cast<PhysicsKitFilter*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

// The kit's own filter data: every bit set and no group, so that it passes every pair.
b2Filter PassEverything()
{
    b2Filter filter;
    filter.categoryBits = 0xFFFF;
    filter.maskBits = 0xFFFF;
    filter.groupIndex = 0;
    return filter;
}

// The mass of a dynamic body's fixtures (plus one more, the fixture about to be made, first: the kit
// puts new fixtures at the head of its list) summed as the kit sums them; false when the kit's
// rotational-inertia assertion would fail.
bool MassWouldHold(const b2Body* body, const b2Shape* extraShape, float extraDensity, bool asDynamic = false,
                   bool asRotating = false)
{
    // Only dynamic bodies take mass from their fixtures, so others pass at once. SetType passes
    // asDynamic to ask about a body that has not changed type yet; SetFixedRotation passes
    // asRotating in the same way for a body that still reports fixed rotation.
    if (body->GetType() != b2_dynamicBody && !asDynamic) return true;
    float mass = 0, inertia = 0;
    b2Vec2 centre(0, 0);
    auto add = [&](const b2Shape* shape, float density)
    {
        if (density == 0) return;
        b2MassData data;
        shape->ComputeMass(&data, density);
        mass += data.mass;
        centre += data.mass * data.center;
        inertia += data.I;
    };
    // Float sums depend on their order, so the shapes must be added in the kit's order for this
    // test to reach the kit's own verdict.
    if (extraShape != nullptr) add(extraShape, extraDensity);
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        add(f->GetShape(), f->GetDensity());
    if (mass > 0)
        centre *= 1.0f / mass;
    else
        mass = 1;
    // The kit shifts the inertia to the centre of mass only when it is positive and the body may
    // turn. Without that shift its assertion is not reached, and finite mass and centre are
    // enough.
    if (!(inertia > 0) || (body->IsFixedRotation() && !asRotating))
        return Finite(mass) && PhysicsKit_IsFinite(centre);
    // The shapes' inertia is about the body's origin; this moves it to the centre of mass. Mass 2
    // at (3, 0) with inertia 18.5 leaves 18.5 - 2 * 9 = 0.5 and holds. Far from the origin
    // rounding eats the remainder: mass 1 at (10000, 0) with own inertia 0.17 sums to 100000000 as
    // a float, leaves 0 and is refused.
    inertia -= mass * b2Dot(centre, centre);
    return inertia > 0 && Finite(inertia);
}
} // namespace

// ---- The assertion hook --------------------------------------------------------------------------

void Physics_InstallAssertHook()
{
    g_physicsAssertHook = kelquo_b2relassert;
    g_physicsAssertContext.clear();
}

void kelquo_b2relassert(bool condition, const wchar_t* message)
{
    // The hook may be called with a condition that holds, which must stay silent. A null message
    // becomes empty text, and anything beyond 1023 characters is cut off.
    if (condition) return;
    char text[1024];
    std::snprintf(text, sizeof(text), "%ls %s", message != nullptr ? message : L"",
                  g_physicsAssertContext.c_str());
    KQErrorText(text);
}

// Hands the condition back so that callers can test, report and leave in one expression. Chained
// with ||, the first failing check stops the rest, so a refused call reports one message.
bool PhysicsKit_Require(bool condition, const wchar_t* message)
{
    if (condition) return true;
    if (g_physicsAssertHook != nullptr)
        g_physicsAssertHook(false, message);
    else
        g_ConsoleOutput.Output("%ls\n", message);
    return false;
}

// ---- Filters -------------------------------------------------------------------------------------

bool PhysicsKit_ShouldCollide(const PhysicsKitFilter& a, const PhysicsKitFilter& b)
{
    // A shared non-zero group settles the pair before any bits are read: positive collides,
    // negative does not.
    if (a.groupIndex == b.groupIndex && a.groupIndex != 0) return a.groupIndex > 0;
    // Both sides must accept each other. With a at category 2, mask 4 and b at category 4, mask 1,
    // a accepts b (4 & 4) but b does not accept a (2 & 1 = 0), so they pass through.
    return (a.maskBits & b.categoryBits) != 0 && (a.categoryBits & b.maskBits) != 0;
}

const PhysicsKitFilter& PhysicsKit_GetFilter(const b2Fixture* fixture)
{
    // Stands in for a fixture without a record: group 0 and empty masks, so it collides with
    // nothing. Being static, it keeps the returned reference valid.
    static const PhysicsKitFilter s_none{0, 0, 0};
    const PhysicsKitFilter* record = SideRecord(fixture);
    return record != nullptr ? *record : s_none;
}

// The kit asks this for pairs whose bounding boxes overlap. The fixtures' own b2Filter is not
// consulted, so changing that alone has no effect on collisions.
bool PhysicsKitContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    return PhysicsKit_ShouldCollide(PhysicsKit_GetFilter(fixtureA), PhysicsKit_GetFilter(fixtureB));
}

// ---- Shapes --------------------------------------------------------------------------------------

bool PhysicsKit_IsFinite(b2Vec2 v)
{
    return Finite(v.x) && Finite(v.y);
}

bool PhysicsKit_SetCircle(b2CircleShape* shape, float radius, b2Vec2 centre)
{
    // Finiteness is tested apart from the sign because an infinite radius would pass radius > 0.
    if (!PhysicsKit_Require(Finite(radius) && PhysicsKit_IsFinite(centre),
                            L"b2IsValid(radius) && center.IsValid()") ||
        !PhysicsKit_Require(radius > 0, L"radius > 0.0f"))
        return false;
    shape->m_radius = radius;
    shape->m_p = centre;
    return true;
}

bool PhysicsKit_SetBox(b2PolygonShape* shape, float halfWidth, float halfHeight, b2Vec2 centre)
{
    if (!PhysicsKit_Require(Finite(halfWidth) && Finite(halfHeight) && PhysicsKit_IsFinite(centre),
                            L"b2IsValid(hx) && b2IsValid(hy) && center.IsValid()") ||
        !PhysicsKit_Require(halfWidth > 0 && halfHeight > 0, L"hx > 0.0f && hy > 0.0f"))
        return false;
    shape->SetAsBox(halfWidth, halfHeight, centre, 0);
    return true;
}

bool PhysicsKit_SetEdge(b2EdgeShape* shape, b2Vec2 a, b2Vec2 b)
{
    // Compares squared lengths to spare a square root: at a slop of 0.005 the ends must lie more
    // than 0.005 apart.
    if (!PhysicsKit_Require(PhysicsKit_IsFinite(a) && PhysicsKit_IsFinite(b),
                            L"v1.IsValid() && v2.IsValid()") ||
        !PhysicsKit_Require(b2DistanceSquared(a, b) > b2_linearSlop * b2_linearSlop,
                            L"b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop"))
        return false;
    shape->SetTwoSided(a, b);
    return true;
}

bool PhysicsKit_SetPolygon(b2PolygonShape* shape, const b2Vec2* points, int32_t count)
{
    // Must come first: the arrays below are sized by b2_maxPolygonVertices, and a larger count
    // would overrun them.
    if (!PhysicsKit_Require(3 <= count && count <= b2_maxPolygonVertices,
                            L"3 <= count && count <= b2_maxPolygonVertices"))
        return false;
    // The kit welds points closer than half its slop and asserts when the hull of the rest has fewer
    // than 3 points or no area: the same test, before the kit sees the points.
    b2Vec2 unique[b2_maxPolygonVertices];
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!PhysicsKit_Require(PhysicsKit_IsFinite(points[i]), L"points[i].IsValid()")) return false;
        bool keep = true;
        // Compares with kept points only, in input order. Points at 0, 0.4 and 0.8 of the welding
        // distance along a line keep the first and the third, since the second is gone when the
        // third is tested.
        for (int32_t j = 0; j < n && keep; ++j)
            keep = b2DistanceSquared(points[i], unique[j]) >= (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
        if (keep) unique[n++] = points[i];
    }
    // Twice the area of the convex hull (monotone chain).
    // By x, then y: an insertion sort of at most 8 points (the library sort's 16-element step
    // over an 8-point array reads as out of bounds to the optimiser's array checks).
    for (int32_t i = 1; i < n; ++i)
    {
        const b2Vec2 p = unique[i];
        int32_t j = i;
        for (; j > 0 && (p.x < unique[j - 1].x || (p.x == unique[j - 1].x && p.y < unique[j - 1].y)); --j)
            unique[j] = unique[j - 1];
        unique[j] = p;
    }
    b2Vec2 hull[2 * b2_maxPolygonVertices];
    int32_t k = 0;
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        // Pass 0 walks the sorted points forwards for the lower half of the hull, pass 1 backwards
        // for the upper half. Popping stops at start, so the second pass cannot eat into the first
        // half.
        const int32_t start = k;
        for (int32_t m = 0; m < n; ++m)
        {
            const b2Vec2 p = pass == 0 ? unique[m] : unique[n - 1 - m];
            // Drops the last point while it makes a right turn or lies on a straight line, so
            // collinear points leave the hull too.
            while (k >= start + 2 && b2Cross(hull[k - 1] - hull[k - 2], p - hull[k - 2]) <= 0)
                --k;
            hull[k++] = p;
        }
        // A half's last point is also the first of the other half, so it is dropped to avoid a
        // duplicate. The corners of a unit square leave k at 2 after pass 0 and at 4 after pass 1.
        --k;
    }
    float area = 0;
    // Shoelace sum: for the unit square the terms are 0, 1, 1, 0, giving 2, which the check below
    // halves to area 1. Points that all weld into one leave k at 0, so the loop and its modulo do
    // not run.
    for (int32_t i = 0; i < k; ++i)
        area += b2Cross(hull[i], hull[(i + 1) % k]);
    if (!PhysicsKit_Require(n >= 3 && k >= 3 && 0.5f * std::fabs(area) > 16 * b2_epsilon,
                            L"area > b2_epsilon (the polygon's points are collinear or too close together)"))
        return false;
    // The kit gets the caller's original points, not the hull found here, and does its own welding
    // and hull building.
    shape->Set(points, count);
    return true;
}

bool PhysicsKit_SetChain(b2ChainShape* shape, const b2Vec2* points, int32_t count, bool loop)
{
    // Also guards the indexing further down: an open chain reads points[1] and points[count - 2].
    if (!PhysicsKit_Require(count >= (loop ? 3 : 2), loop ? L"count >= 3" : L"count >= 2")) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!PhysicsKit_Require(PhysicsKit_IsFinite(points[i]), L"vertices[i].IsValid()")) return false;
    for (int32_t i = 1; i < count; ++i)
        if (!PhysicsKit_Require(b2DistanceSquared(points[i - 1], points[i]) > b2_linearSlop * b2_linearSlop,
                                L"b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop"))
            return false;
    // A loop also closes from its last point back to its first.
    if (loop &&
        !PhysicsKit_Require(b2DistanceSquared(points[count - 1], points[0]) > b2_linearSlop * b2_linearSlop,
                            L"b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop"))
        return false;
    // The kit's create calls assert that the shape holds no vertices yet, so a reused shape must
    // be emptied first.
    shape->Clear();
    if (loop)
        shape->CreateLoop(points, count);
    else
        shape->CreateChain(points, count, points[0] + (points[0] - points[1]),
                           points[count - 1] + (points[count - 1] - points[count - 2]));
    return true;
}

// ---- Steps ---------------------------------------------------------------------------------------

void PhysicsKit_RecordSteps(std::vector<PhysicsKitStep>* steps)
{
    // Passing null ends the recording. The setting is global, so steps of all PhysicsKitWorld
    // objects go to the same vector.
    g_physicsKitSteps = steps;
}

// ---- The world -----------------------------------------------------------------------------------

PhysicsKitWorld::PhysicsKitWorld(b2Vec2 gravity) : m_world(gravity)
{
    // The kit stores only the pointer, so the filter lives beside the world as a member of the
    // same object.
    m_world.SetContactFilter(&m_filter);
    // Forces then stay on the bodies after a step and act again in the next one until ClearForces
    // is called on the world.
    m_world.SetAutoClearForces(false);
}

PhysicsKitWorld::~PhysicsKitWorld()
{
    // The kit frees its bodies and fixtures but knows nothing of the records behind their user
    // data, so those go first, while the lists can still be walked. m_world itself is destroyed
    // after this body has run.
    for (b2Body* body = m_world.GetBodyList(); body != nullptr; body = body->GetNext())
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            delete SideRecord(f);
            f->GetUserData().pointer = 0;
        }
    m_world.SetContactListener(nullptr);
}

bool PhysicsKitWorld::RequireUnlocked()
{
    // The kit is locked during a step, including its contact callbacks, when its lists and
    // contacts must not be changed. Calls made then are reported and refused, not queued.
    return PhysicsKit_Require(!m_world.IsLocked(), L"IsLocked() == false");
}

void PhysicsKitWorld::Step(float timeStep, int32_t velocityIterations, int32_t positionIterations)
{
    if (!RequireUnlocked()) return;
    // Recorded after the lock test, so a refused step leaves no entry.
    if (g_physicsKitSteps != nullptr)
        g_physicsKitSteps->push_back({timeStep, velocityIterations, positionIterations});
    m_world.Step(timeStep, velocityIterations, positionIterations);
}

bool PhysicsKitWorld::SetGravity(b2Vec2 gravity)
{
    if (!PhysicsKit_Require(PhysicsKit_IsFinite(gravity), L"gravity.IsValid()")) return false;
    m_world.SetGravity(gravity);
    return true;
}

b2Body* PhysicsKitWorld::CreateBody(const b2BodyDef& def)
{
    // Callers must expect null, both during a step and for a non-finite value or negative damping.
    if (!RequireUnlocked()) return nullptr;
    if (!PhysicsKit_Require(
            PhysicsKit_IsFinite(def.position) && Finite(def.angle) &&
                PhysicsKit_IsFinite(def.linearVelocity) && Finite(def.angularVelocity) &&
                Finite(def.gravityScale),
            L"def->position.IsValid() && b2IsValid(def->angle) && def->linearVelocity.IsValid()") ||
        !PhysicsKit_Require(Finite(def.linearDamping) && def.linearDamping >= 0 &&
                                Finite(def.angularDamping) && def.angularDamping >= 0,
                            L"b2IsValid(def->angularDamping) && def->angularDamping >= 0.0f"))
        return nullptr;
    return m_world.CreateBody(&def);
}

void PhysicsKitWorld::DestroyBody(b2Body* body)
{
    if (body == nullptr || !RequireUnlocked()) return;
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        delete SideRecord(f);
        // Destroying the body ends its contacts, which can call back with these fixtures; a zero
        // pointer makes the filter lookup see no record instead of freed memory.
        f->GetUserData().pointer = 0;
    }
    m_world.DestroyBody(body);
}

b2Fixture* PhysicsKitWorld::CreateFixture(b2Body* body, const b2FixtureDef& def,
                                          const PhysicsKitFilter& filter)
{
    // A null body or shape is refused silently; the other refusals report a message.
    if (body == nullptr || def.shape == nullptr || !RequireUnlocked()) return nullptr;
    if (!PhysicsKit_Require(Finite(def.density) && def.density >= 0 && Finite(def.friction) &&
                                def.friction >= 0 && Finite(def.restitution) && def.restitution >= 0,
                            L"def->density >= 0.0f && def->friction >= 0.0f && def->restitution >= 0.0f") ||
        !PhysicsKit_Require(def.density <= 0 || MassWouldHold(body, def.shape, def.density), L"m_I > 0.0f"))
        return nullptr;
    // A copy, because the caller's definition is const. Its filter and user data are replaced, so
    // whatever the caller put in those two fields is ignored.
    b2FixtureDef own = def;
    own.filter = PassEverything();
    // The fixture owns this record from here on; it is freed by DestroyFixture, DestroyBody or the
    // world's destructor.
    own.userData.pointer = reinterpret_cast<uintptr_t>(new PhysicsKitFilter(filter));
    return body->CreateFixture(&own);
}

void PhysicsKitWorld::DestroyFixture(b2Fixture* fixture)
{
    if (fixture == nullptr || !RequireUnlocked()) return;
    b2Body* body = fixture->GetBody();
    // The kit recomputes the mass without the fixture: refuse when that would fail its assertion.
    if (body->GetType() == b2_dynamicBody)
    {
        const float density = fixture->GetDensity();
        // Density 0 makes MassWouldHold skip this fixture, as if it were already gone. SetDensity
        // does not recompute the body's mass, and the old value is back before a refusal is
        // reported, so a refused call changes nothing.
        fixture->SetDensity(0);
        const bool holds = MassWouldHold(body, nullptr, 0);
        fixture->SetDensity(density);
        if (!PhysicsKit_Require(holds, L"m_I > 0.0f")) return;
    }
    delete SideRecord(fixture);
    fixture->GetUserData().pointer = 0;
    body->DestroyFixture(fixture);
}

void PhysicsKitWorld::SetFilter(b2Fixture* fixture, const PhysicsKitFilter& filter)
{
    PhysicsKitFilter* record = SideRecord(fixture);
    if (record == nullptr) return;
    *record = filter;
    // Contacts that already exist keep their earlier verdict until they are flagged for filtering
    // again, which this does.
    fixture->Refilter();
}

bool PhysicsKitWorld::SetTransform(b2Body* body, b2Vec2 position, float angle)
{
    if (!RequireUnlocked() || !PhysicsKit_Require(PhysicsKit_IsFinite(position) && Finite(angle),
                                                  L"position.IsValid() && b2IsValid(angle)"))
        return false;
    body->SetTransform(position, angle);
    return true;
}

bool PhysicsKitWorld::SetType(b2Body* body, b2BodyType type)
{
    if (!RequireUnlocked()) return false;
    // The kit recomputes the mass of a body that becomes dynamic.
    if (type == b2_dynamicBody && !PhysicsKit_Require(MassWouldHold(body, nullptr, 0, true), L"m_I > 0.0f"))
        return false;
    // Reached only after the mass test, which needs asDynamic because the body still reports its
    // old type.
    body->SetType(type);
    return true;
}

bool PhysicsKitWorld::SetEnabled(b2Body* body, bool enabled)
{
    // Switching a body on or off adds or removes its broad-phase proxies and contacts, hence the
    // lock test.
    if (!RequireUnlocked()) return false;
    body->SetEnabled(enabled);
    return true;
}

bool PhysicsKitWorld::SetFixedRotation(b2Body* body, bool fixed)
{
    // Letting a body turn again recomputes its rotational inertia.
    if (!fixed && body->IsFixedRotation() &&
        !PhysicsKit_Require(MassWouldHold(body, nullptr, 0, false, true), L"m_I > 0.0f"))
        return false;
    body->SetFixedRotation(fixed);
    return true;
}

bool PhysicsKitWorld::SetMassData(b2Body* body, const b2MassData& data)
{
    if (!RequireUnlocked() ||
        !PhysicsKit_Require(
            Finite(data.mass) && PhysicsKit_IsFinite(data.center) && Finite(data.I),
            L"b2IsValid(massData->mass) && massData->center.IsValid() && b2IsValid(massData->I)"))
        return false;
    // The kit ignores mass data on bodies that are not dynamic, so this counts as success with
    // nothing changed.
    if (body->GetType() != b2_dynamicBody) return true;
    // The kit turns a mass of zero or less into 1, and the inertia test must use that same mass.
    const float mass = data.mass > 0 ? data.mass : 1.0f;
    // data.I is about the body's origin and must exceed the share due to the centre's offset. Mass
    // 2 with centre (1, 0) takes away 2: inertia 3 leaves 1 and passes, 1.5 leaves -0.5 and is
    // refused. Zero inertia or fixed rotation skips the test, as the kit does.
    if (data.I > 0 && !body->IsFixedRotation() &&
        !PhysicsKit_Require(data.I - mass * b2Dot(data.center, data.center) > 0, L"m_I > 0.0f"))
        return false;
    body->SetMassData(&data);
    return true;
}

bool PhysicsKitWorld::ResetMassData(b2Body* body)
{
    // The fixtures' densities may have changed since the last computation, so the sum is tested
    // afresh before the kit repeats it.
    if (!RequireUnlocked() || !PhysicsKit_Require(MassWouldHold(body, nullptr, 0), L"m_I > 0.0f"))
        return false;
    body->ResetMassData();
    return true;
}

bool PhysicsKitWorld::SetLinearVelocity(b2Body* body, b2Vec2 velocity)
{
    if (!PhysicsKit_Require(PhysicsKit_IsFinite(velocity), L"v.IsValid()")) return false;
    // The kit ignores this for static bodies, yet the call still returns true; a non-zero velocity
    // also wakes the body.
    body->SetLinearVelocity(velocity);
    return true;
}

bool PhysicsKitWorld::SetAngularVelocity(b2Body* body, float omega)
{
    // A NaN or infinite spin would spread to the body's angle and position in the next step, so
    // the old velocity is kept instead.
    if (!PhysicsKit_Require(Finite(omega), L"b2IsValid(omega)")) return false;
    body->SetAngularVelocity(omega);
    return true;
}
