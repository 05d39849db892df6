/*
 * Drives one room's physics: it makes bodies and fixtures for instances, steps Box2D once or more
 * per frame, and writes the resulting positions back to the instances. While the kit steps, the
 * listener stores touching pairs on the contact stack; when stepping is over and the instances
 * have moved, Update pops the pairs and raises their collision events. During such an event the
 * popped pair is the current contact, which the point and normal queries read. Collision
 * categories derived from the objects' collision events decide which fixtures may meet. Positions
 * here are in metres for the kit and pixels for instances, linked by scale, and the angle changes
 * sign between the two.
 */
#include "Physics/Physics_World.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Code/Code_Error.h"
#include "Collision/Collision_Tree.h"
#include "Debug/Debug_Profiler.h"
#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Debug.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Kit.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_Particles.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Room.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Support/Support_FrameRate.h"

// One pair of kit fixtures that touched during the frame: up to 8 manifolds, each with its world
// manifold (normal and two points, metres) worked out when it was stored.
struct PhysicsContactEntry
{
    // Manifolds 0 to count - 1 are filled; what lies beyond may be left over from an earlier pair
    // and must not be read.
    int32_t count = 0;
    // Either fixture may turn null while the entry waits, because ForgetFixture clears the
    // pointers of a destroyed fixture.
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;
    b2Manifold manifolds[PHYSICS_MANIFOLDS_PER_CONTACT];
    b2WorldManifold worldManifolds[PHYSICS_MANIFOLDS_PER_CONTACT];
};

// The kit's contact callbacks: sensors when their overlap begins, every solved contact after it is
// solved. Both only store; the events run after the step.
class PhysicsContactListener : public b2ContactListener
{
  public:
    explicit PhysicsContactListener(PhysicsWorld* world) : m_world(world) {}
    void BeginContact(b2Contact* contact) override
    {
        // Box2D does not solve sensor contacts, so PostSolve would not report them. A lasting
        // overlap is therefore stored in the frame it begins, not again while it goes on.
        if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
            m_world->Contacts().Push(contact);
    }
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override
    {
        // This runs for each sub-step in which the contact is solved, so one pair can arrive
        // several times a frame; PushManifold gathers these under one entry. The kit's world is
        // locked here, so bodies cannot be made or destroyed from this callback.
        m_world->Contacts().Push(contact);
    }

  private:
    PhysicsWorld* m_world;
};

namespace
{
constexpr float kPhysicsPi = 3.1415927f;
// Serves as both the first capacity and the growth step: 10, 20, 30 entries and so on.
constexpr int32_t kContactGrowth = 10;
constexpr uint32_t kPhysicsGoneFlags = INSTANCE_DEAD | INSTANCE_DEFERRED_DESTROY;

// The pointer is set by BindFixture and zeroed by DestroyBody; a body without an instance gives
// null.
Instance* BodyInstance(const b2Body* body)
{
    // The kit offers its user data only through a non-const accessor.
    return body != nullptr ? reinterpret_cast<Instance*>(const_cast<b2Body*>(body)->GetUserData().pointer)
                           : nullptr;
}
Instance* FixtureInstance(const b2Fixture* fixture)
{
    return fixture != nullptr ? BodyInstance(fixture->GetBody()) : nullptr;
}
// The instance must not be null. This also counts an instance waiting for its destroy, whereas
// Update removes bodies for the dead flag alone.
bool PhysicsInstanceGone(const Instance* instance)
{
    return (instance->m_instanceFlags & kPhysicsGoneFlags) != 0;
}

// Turns v by the angle in radians: (1, 0) turned by a quarter turn becomes (0, 1).
b2Vec2 Rotate(b2Vec2 v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return b2Vec2(c * v.x - s * v.y, s * v.x + c * v.y);
}

// The objects that have a collision event with the object or that it has one with.
std::vector<int32_t> CollisionPartners(int32_t objectIndex)
{
    std::vector<int32_t> partners;
    // With no collision pairs at all, the walk over every object is skipped.
    if (ObjectLists_ColPairCount() == 0) return partners;
    for (int32_t j = 0; j < Object_Count; ++j)
        if (ObjectLists_HasColPair(objectIndex, j)) partners.push_back(j);
    return partners;
}
} // namespace

// ---- The contact stack ---------------------------------------------------------------------------

PhysicsContactStack::PhysicsContactStack()
    : m_entries(new PhysicsContactEntry[kContactGrowth]), m_capacity(kContactGrowth)
{
}

PhysicsContactStack::~PhysicsContactStack()
{
    delete[] m_entries;
}

void PhysicsContactStack::Push(b2Contact* contact)
{
    b2WorldManifold world;
    // World points depend on where the bodies are now. Later sub-steps move them, so the points
    // are worked out here and not when an event asks for them.
    contact->GetWorldManifold(&world);
    PushManifold(contact->GetFixtureA(), contact->GetFixtureB(), *contact->GetManifold(), world);
}

void PhysicsContactStack::PushManifold(b2Fixture* fixtureA, b2Fixture* fixtureB, const b2Manifold& manifold,
                                       const b2WorldManifold& worldManifold)
{
    for (int32_t i = 0; i < m_count; ++i)
    {
        PhysicsContactEntry& e = m_entries[i];
        // The kit may name the same two fixtures in either order; matching both keeps one entry
        // per pair, and so at most one event for each side per frame.
        if (!((e.fixtureA == fixtureA && e.fixtureB == fixtureB) ||
              (e.fixtureA == fixtureB && e.fixtureB == fixtureA)))
            continue;
        // A full entry keeps its first manifolds and the new one is dropped; the pair's events
        // still run.
        if (e.count >= PHYSICS_MANIFOLDS_PER_CONTACT)
        {
            g_ConsoleOutput.Output("WARNING: Too many manifolds in collision\n");
            return;
        }
        e.manifolds[e.count] = manifold;
        e.worldManifolds[e.count] = worldManifold;
        ++e.count;
        return;
    }
    if (m_count == m_capacity)
    {
        auto* grown = new PhysicsContactEntry[m_capacity + kContactGrowth];
        // An entry holds only plain pointers and numbers, so copying its bytes is enough. Growing
        // moves the entries, so a pointer obtained from Entry or Pop does not outlive it.
        std::memcpy(static_cast<void*>(grown), m_entries,
                    sizeof(PhysicsContactEntry) * static_cast<size_t>(m_count));
        delete[] m_entries;
        m_entries = grown;
        m_capacity += kContactGrowth;
    }
    // The place may still hold a popped pair, so the count and both fixtures are written afresh.
    PhysicsContactEntry& e = m_entries[m_count++];
    e.count = 1;
    e.fixtureA = fixtureA;
    e.fixtureB = fixtureB;
    e.manifolds[0] = manifold;
    e.worldManifolds[0] = worldManifold;
}

// The index is not checked; callers must stay within 0 to Count() - 1.
PhysicsContactEntry* PhysicsContactStack::Entry(int32_t i)
{
    return &m_entries[i];
}

// The entry is not erased, only left out of the count. The pointer stays usable until a later push
// reuses the place, which lets ProcessContacts work on it while the events run.
PhysicsContactEntry* PhysicsContactStack::Pop()
{
    return m_count > 0 ? &m_entries[--m_count] : nullptr;
}

// ---- The world -----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(int32_t speed, float metresPerPixel) : updateSpeed(speed), scale(metresPerPixel)
{
    Construct(0, 10);
}

// Takes over the update speed, iterations, scale and gravity. The copy gets a kit world and
// particles of its own, and no bodies from the other.
PhysicsWorld::PhysicsWorld(const PhysicsWorld& other)
    : updateSpeed(other.updateSpeed), iterations(other.iterations), scale(other.scale)
{
    Construct(other.GetGravityX(), other.GetGravityY());
}

void PhysicsWorld::Construct(float gravityX, float gravityY)
{
    // The kit world comes first, since the listener and debug draw are registered with it and the
    // particles keep a pointer to its world.
    m_kit = new PhysicsKitWorld(b2Vec2(gravityX, gravityY));
    m_listener = new PhysicsContactListener(this);
    m_kit->SetContactListener(m_listener);
    m_debugDraw = new PhysicsDebugDraw(this);
    // With no flags set, a debug draw pass shows nothing until some are turned on.
    m_debugDraw->SetFlags(0);
    m_kit->World().SetDebugDraw(m_debugDraw);
    m_particles = new PhysicsParticles(&m_kit->World());
}

PhysicsWorld::~PhysicsWorld()
{
    // Destroying touching bodies makes Box2D report the end of their contacts; with the listener
    // detached, none of that reaches this half-destroyed world.
    m_kit->SetContactListener(nullptr);
    // Every body record of this world goes with it, wherever its instance is.
    b2World& world = m_kit->World();
    for (b2Body* body = world.GetBodyList(); body != nullptr;)
    {
        // Read before the deletion, which may take this body out of the list.
        b2Body* next = body->GetNext();
        Instance* instance = BodyInstance(body);
        // The record must name this very body; an instance whose record belongs to another body is
        // left alone.
        if (instance != nullptr && instance->physicsObject != nullptr &&
            instance->physicsObject->body == body)
            PhysicsWorld_DeleteBody(instance);
        body = next;
    }
    // Joints left between bodies without records go with their records too.
    PhysicsJoint::DestroyJointsOfWorld(this);
    m_currentContact = nullptr;
    // The particles point into the kit's world, so they go before it. The listener and debug draw
    // go after the kit, which was given pointers to both.
    delete m_particles;
    m_particles = nullptr;
    m_kit->World().SetDebugDraw(nullptr);
    delete m_kit;
    m_kit = nullptr;
    delete m_listener;
    m_listener = nullptr;
    delete m_debugDraw;
    m_debugDraw = nullptr;
}

void PhysicsWorld::SetGravity(float x, float y)
{
    if (!m_kit->SetGravity(b2Vec2(x, y))) return;
    // Zero gravity pulls on nothing, so sleeping bodies may sleep on. Otherwise they must be
    // woken, because Box2D does not move a sleeping body and it would hang where it is despite the
    // new gravity.
    if (x == 0 && y == 0) return;
    for (b2Body* body = m_kit->World().GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody) body->SetAwake(true);
}

float PhysicsWorld::GetGravityX() const
{
    return m_kit->World().GetGravity().x;
}

float PhysicsWorld::GetGravityY() const
{
    return m_kit->World().GetGravity().y;
}

// The frame's update: paths first (a static or kinematic body follows its instance along the path);
// then, unless paused, the removal of dead instances' bodies, the sub-steps (update speed ÷ frame
// rate of them, the last one shortened to the fraction left, each at most 1 ÷ update speed), the
// clearing of forces, the instances moved and turned to their bodies, and the collision events.
void PhysicsWorld::Update(int32_t framesPerSecond, bool pathsActive)
{
    // Guards the division by the frame rate below; the paths are skipped as well in this case.
    if (framesPerSecond < 1) return;
    CRoom* room = Run_Room;
    if (pathsActive && room != nullptr)
        for (Instance* i = room->m_activeInstances.first; i != nullptr;)
        {
            // Read before the end-of-path event, which may change the list.
            Instance* next = i->nextActive;
            if (i->pathState != nullptr)
            {
                if (i->FollowPath()) PerformEventOnInstance(i, i, EVENT_OTHER, EVENT_OTHER_END_OF_PATH);
                // Fetched after the event, which may have removed or replaced the record. A
                // dynamic body is left to the solver, and the others keep their angle. Moving a
                // body does not wake it in Box2D, hence the separate call.
                PhysicsObject* body = i->physicsObject;
                if (body != nullptr && body->GetType() != b2_dynamicBody &&
                    m_kit->SetTransform(body->body, b2Vec2(i->x * scale, i->y * scale),
                                        body->body->GetAngle()))
                    body->body->SetAwake(true);
            }
            i = next;
        }
    // The test stands after the paths, so instances go on following them while physics is paused.
    if (paused) return;

    b2World& world = m_kit->World();
    for (b2Body* body = world.GetBodyList(); body != nullptr;)
    {
        b2Body* next = body->GetNext();
        Instance* instance = BodyInstance(body);
        if (instance != nullptr && instance->physicsObject != nullptr)
        {
            if ((instance->m_instanceFlags & INSTANCE_DEAD) != 0)
                PhysicsWorld_DeleteBody(instance);
            else
            {
                // Taken before the first sub-step, so it is the position in metres from which this
                // frame's motion starts.
                instance->physicsObject->previousX = body->GetPosition().x;
                instance->physicsObject->previousY = body->GetPosition().y;
            }
        }
        body = next;
    }

    const float speed = static_cast<float>(updateSpeed);
    // The particles move after each kit step, against the fixtures where that step left them.
    for (float d = speed / static_cast<float>(framesPerSecond); d > 0; d -= 1)
    {
        const float dt = (d < 1 ? d : 1) / speed;
        m_kit->Step(dt, iterations, iterations);
        m_particles->Step(dt, world.GetGravity());
    }
    // Forces applied for this frame must not carry over into the next one.
    m_kit->ClearForces();

    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        Instance* instance = BodyInstance(body);
        if (instance == nullptr || instance->physicsObject == nullptr) continue;
        const float a = body->GetAngle();
        // The offset is in pixels in the body's own frame, so it is turned with the body before it
        // is added. This undoes the placing in BindFixture: at scale 0.1, a body at 8 m with
        // offset 20 gives x = 80 + 20 = 100.
        b2Vec2 origin(instance->physicsObject->originOffsetX, instance->physicsObject->originOffsetY);
        if (origin.x != 0 || origin.y != 0) origin = Rotate(origin, a);
        instance->x = body->GetPosition().x / scale + origin.x;
        instance->y = body->GetPosition().y / scale + origin.y;
        instance->SetImageAngle(-a * 180.0f / kPhysicsPi);
        // Position and angle were changed directly, so the bounding box no longer fits and the
        // instance's collision entry needs updating.
        instance->m_instanceFlags |= INSTANCE_BBOX_DIRTY;
        Instance_QueueCollisionUpdate(instance);
    }
    // Comes after the loop so that event code sees instances where the last sub-step left them.
    ProcessContacts();
}

void PhysicsWorldUpdate(int32_t framesPerSecond, bool pathsActive)
{
    CRoom* room = Run_Room;
    if (room == nullptr || room->m_physicsWorld == nullptr) return;
    // Read once, so that the begin and end of the scope stay paired even if an event switches the
    // profiler during the update.
    const bool profiling = Profiler_IsOn();
    if (profiling) Profiler_BeginScope(PROFILE_KIND_SECTION, PROFILE_PhysicsWorldUpdate, "PhysicsWorldUpdate");
    room->m_physicsWorld->Update(framesPerSecond, pathsActive);
    if (profiling) Profiler_EndScope();
}

// Entries are handled last in, first out. An entry whose fixture was destroyed meanwhile, or whose
// bodies are not both instances', raises nothing; otherwise A's event and then B's run, each only
// while neither instance is dead or waiting for its destroy (A's event may have destroyed B, or
// destroyed a fixture of the pair).
void PhysicsWorld::ProcessContacts()
{
    while (PhysicsContactEntry* entry = m_contacts.Pop())
    {
        Instance* a = FixtureInstance(entry->fixtureA);
        Instance* b = FixtureInstance(entry->fixtureB);
        if (entry->fixtureA == nullptr || entry->fixtureB == nullptr || a == nullptr || b == nullptr)
            continue;
        // The current contact is cleared however the events end.
        struct CurrentContactScope
        {
            PhysicsContactEntry*& current;
            ~CurrentContactScope() { current = nullptr; }
        } scope{m_currentContact};
        // From here until the scope ends, the collision point and normal queries answer for this
        // pair; outside it they find no contact.
        m_currentContact = entry;
        if (PhysicsInstanceGone(a) || PhysicsInstanceGone(b)) continue;
        PerformEventOnInstance(a, b, EVENT_COLLISION, b->m_objectIndex);
        if (entry->fixtureA != nullptr && entry->fixtureB != nullptr && !PhysicsInstanceGone(a) &&
            !PhysicsInstanceGone(b))
            PerformEventOnInstance(b, a, EVENT_COLLISION, a->m_objectIndex);
    }
}

// ---- Categories ----------------------------------------------------------------------------------

int32_t PhysicsWorld::GetCategoryForObject(int32_t objectIndex)
{
    const std::vector<int32_t> partners = CollisionPartners(objectIndex);
    // Without partners the object takes no slot, which leaves slots for objects that do collide.
    if (partners.empty()) return -1;
    // Children that only inherit their parent's collision events share the parent's category.
    int32_t key = objectIndex;
    for (;;)
    {
        const CObject* object = Object_Get(key);
        if (object == nullptr || object->m_parentIndex < 0 || !Object_Exists(object->m_parentIndex)) break;
        // The numbers of partners are compared, not the lists. If object 5 and its parent 4 both
        // have two partners, the key becomes 4 and the climb goes on from there; a child with an
        // additional partner stops it.
        if (CollisionPartners(object->m_parentIndex).size() != partners.size()) break;
        key = object->m_parentIndex;
    }
    const int32_t slot = AssignCategory(key);
    if (slot < 0) return -1;
    CollisionCategorySlot& own = m_categories[slot];
    // Box2D lets two fixtures meet only if each one's mask holds the other's category, so both
    // sides are set. With own bit 1 and partner bit 4, own mask gains 4 and the partner's gains 1.
    // A partner without a slot is passed over. An object that collides with itself finds its own
    // slot and gains its own bit.
    for (int32_t p : partners)
        for (CollisionCategorySlot& other : m_categories)
            if (other.objectIndex == p)
            {
                own.maskBits |= other.categoryBits;
                other.maskBits |= own.categoryBits;
            }
    return slot;
}

int32_t PhysicsWorld::AssignCategory(int32_t keyObject)
{
    // The whole table is searched for the object before an empty slot is taken, so one object
    // never holds two slots.
    for (int32_t s = 0; s < PHYSICS_CATEGORY_SLOTS; ++s)
        if (m_categories[s].objectIndex == keyObject) return s;
    for (int32_t s = 0; s < PHYSICS_CATEGORY_SLOTS; ++s)
        if (m_categories[s].objectIndex == -1)
        {
            m_categories[s].objectIndex = keyObject;
            // Each slot owns one bit: slot 3 has category bits 8.
            m_categories[s].categoryBits = uint64_t{1} << s;
            m_categories[s].maskBits = 0;
            return s;
        }
    KQError(
        "Unable to assign a collision category for object %s.\nConsider using parenting to reduce collision "
        "overheads where possible.",
        Object_GetName(keyObject));
    // The caller passes the -1 on, and BindFixture then still makes the fixture, with category and
    // mask bits of 0.
    return -1;
}

void PhysicsWorld::RefreshCategoryFilters()
{
    for (b2Body* body = m_kit->World().GetBodyList(); body != nullptr; body = body->GetNext())
    {
        const Instance* instance = BodyInstance(body);
        if (instance == nullptr || instance->physicsObject == nullptr ||
            instance->physicsObject->categorySlot < 0)
            continue;
        const CollisionCategorySlot& slot = m_categories[instance->physicsObject->categorySlot];
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            // The present filter is read first so that the fixture's group index survives; only
            // the two bit sets are replaced.
            PhysicsKitFilter filter = PhysicsKit_GetFilter(f);
            filter.categoryBits = static_cast<uint32_t>(slot.categoryBits);
            filter.maskBits = static_cast<uint32_t>(slot.maskBits);
            m_kit->SetFilter(f, filter);
        }
    }
}

// ---- Contacts of the collision being reported ----------------------------------------------------

void PhysicsWorld::ForgetFixture(b2Fixture* fixture)
{
    // Waiting entries are not removed, only marked by the null pointer, and ProcessContacts passes
    // over them.
    for (int32_t i = 0; i < m_contacts.Count(); ++i)
    {
        PhysicsContactEntry* e = m_contacts.Entry(i);
        if (e->fixtureA == fixture) e->fixtureA = nullptr;
        if (e->fixtureB == fixture) e->fixtureB = nullptr;
    }
    // The current contact has already been popped, so the loop above does not reach it. Clearing
    // it here is what keeps B's event from running after A's event destroyed a fixture of the
    // pair.
    if (m_currentContact != nullptr)
    {
        if (m_currentContact->fixtureA == fixture) m_currentContact->fixtureA = nullptr;
        if (m_currentContact->fixtureB == fixture) m_currentContact->fixtureB = nullptr;
    }
}

// Turns a running point index into a manifold and a point within it. With manifolds of 2 and 1
// points, i = 2 passes the first, becomes 0 and gives manifold 1, point 0. On false neither output
// is written, so callers must test the result.
bool PhysicsWorld::FindPoint(const Instance* instance, int32_t i, int32_t* manifold, int32_t* point) const
{
    const PhysicsContactEntry* e = m_currentContact;
    if (e == nullptr || i < 0) return false;
    if (FixtureInstance(e->fixtureA) != instance && FixtureInstance(e->fixtureB) != instance) return false;
    for (int32_t m = 0; m < e->count; ++m)
    {
        if (i < e->manifolds[m].pointCount)
        {
            *manifold = m;
            *point = i;
            return true;
        }
        i -= e->manifolds[m].pointCount;
    }
    return false;
}

// The sum covers the manifolds of all the frame's sub-steps: two steps with 2 points each give 4.
// Valid indices for the two queries below run from 0 to this count - 1.
int32_t PhysicsWorld::GetCollisionPointCount(const Instance* instance) const
{
    const PhysicsContactEntry* e = m_currentContact;
    if (e == nullptr) return 0;
    if (FixtureInstance(e->fixtureA) != instance && FixtureInstance(e->fixtureB) != instance) return 0;
    int32_t count = 0;
    for (int32_t m = 0; m < e->count; ++m)
        count += e->manifolds[m].pointCount;
    return count;
}

bool PhysicsWorld::GetCollisionPoint(const Instance* instance, int32_t i, float* x, float* y) const
{
    int32_t m, p;
    // The stored points are in metres; dividing by scale gives pixels, so 3.2 m at scale 0.1 is
    // 32.
    if (!FindPoint(instance, i, &m, &p)) return false;
    *x = m_currentContact->worldManifolds[m].points[p].x / scale;
    *y = m_currentContact->worldManifolds[m].points[p].y / scale;
    return true;
}

bool PhysicsWorld::GetCollisionNormal(const Instance* instance, int32_t i, float* nx, float* ny) const
{
    int32_t m, p;
    if (!FindPoint(instance, i, &m, &p)) return false;
    const b2Vec2 n = m_currentContact->worldManifolds[m].normal;
    // Box2D's normal points from fixture A to fixture B. It is negated for B's instance, so the
    // two sides read opposite directions.
    const bool ownsB =
        m_currentContact->fixtureB != nullptr && FixtureInstance(m_currentContact->fixtureB) == instance;
    *nx = ownsB ? -n.x : n.x;
    *ny = ownsB ? -n.y : n.y;
    return true;
}

// ---- Bodies --------------------------------------------------------------------------------------

int32_t PhysicsWorld::BindFixture(const PhysicsFixture* fixture, Instance* instance, bool fromObject,
                                  float offsetX, float offsetY)
{
    // Adds a fixture to the instance's body, making the body and its record first if there is
    // none. Gives the id from the record, or -1 when anything fails.
    if (fixture == nullptr || instance == nullptr) return -1;
    const char* objectName = Instance_ObjectName(instance);
    if (fixture->shape == PhysicsShapeKind::None)
    {
        KQError("No fixture shape data present for %s\n", objectName);
        return -1;
    }
    // Checked before a category is taken, so a refused call leaves the category table untouched.
    if (!m_kit->RequireUnlocked()) return -1;

    const int32_t slot = GetCategoryForObject(instance->m_objectIndex);
    PhysicsKitFilter filter;
    // Bits of 0 match no other fixture's mask, so without a slot the categories allow no
    // collision.
    filter.categoryBits = slot >= 0 ? static_cast<uint32_t>(m_categories[slot].categoryBits) : 0;
    filter.maskBits = slot >= 0 ? static_cast<uint32_t>(m_categories[slot].maskBits) : 0;
    filter.groupIndex = fixture->groupIndex;
    // Density decides first: a fixture with density above 0 makes a dynamic body even if it is
    // marked kinematic.
    const b2BodyType type = fixture->density > 0 ? b2_dynamicBody
                            : fixture->kinematic ? b2_kinematicBody
                                                 : b2_staticBody;
    // Instance angles are degrees turning the opposite way from the kit's radians: 90 becomes
    // about -1.571. Update makes the reverse conversion.
    const float theta = -instance->image_angle * kPhysicsPi / 180.0f;
    const b2Vec2 scaledOffset(offsetX * scale, offsetY * scale);
    const b2Vec2 turnedOffset =
        scaledOffset.x != 0 || scaledOffset.y != 0 ? Rotate(scaledOffset, theta) : b2Vec2(0, 0);

    PhysicsObject* record = instance->physicsObject;
    // The shape's points move by the turned offset, except for a new body made from the object's
    // settings, whose body itself is placed by the offset.
    const b2Vec2 shapeOffset = record == nullptr && fromObject ? b2Vec2(0, 0) : turnedOffset;
    // Must live until the fixture is made, since the definition only points at the shape; Box2D
    // clones it then.
    PhysicsKitShapes shapes;
    const b2Shape* shape = fixture->ApplyPoints(objectName, shapeOffset.x, shapeOffset.y, &shapes);
    if (shape == nullptr) return -1;
    b2FixtureDef def;
    def.shape = shape;
    def.friction = fixture->friction;
    def.restitution = fixture->restitution;
    def.density = fixture->density;
    def.isSensor = fixture->sensor;

    if (record != nullptr)
    {
        // The type can change only while the body has no fixtures; later fixtures leave it as it
        // is, whatever their density.
        if (record->FixtureCount() == 0 && !m_kit->SetType(record->body, type)) return -1;
        b2Fixture* made = m_kit->CreateFixture(record->body, def, filter);
        if (made == nullptr) return -1;
        // A fixture with density changes the body's mass, so this must follow its creation.
        PhysicsJoint::RefreshSoftJoints(record->body);
        return record->AddFixture(made);
    }

    b2BodyDef body;
    body.type = type;
    body.angle = theta;
    const b2Vec2 place = fromObject ? turnedOffset : b2Vec2(0, 0);
    // The body sits at its turned offset from the instance: x = 100, offset 20, scale 0.1 and
    // angle 0 place it at 10 - 2 = 8 m. For a fixture not from the object's settings the shape was
    // shifted instead, and the body sits at the instance itself.
    body.position.Set(instance->x * scale - place.x, instance->y * scale - place.y);
    body.linearDamping = fixture->linearDamping;
    body.angularDamping = fixture->angularDamping;
    body.allowSleep = true;
    body.awake = fixture->awake;
    body.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    b2Body* made = m_kit->CreateBody(body);
    if (made == nullptr) return -1;
    b2Fixture* kitFixture = m_kit->CreateFixture(made, def, filter);
    if (kitFixture == nullptr)
    {
        // No record exists yet to own the body, so it is destroyed here or it would stay in the
        // world without a fixture.
        m_kit->DestroyBody(made);
        return -1;
    }
    record = new PhysicsObject(this, made);
    if (fromObject)
    {
        record->originOffsetX = offsetX;
        record->originOffsetY = offsetY;
    }
    record->categorySlot = slot;
    instance->physicsObject = record;
    const int32_t id = record->AddFixture(kitFixture);
    // Taking a category may have widened the masks of other slots, whose existing fixtures still
    // carry the old bits. The record must be attached first, since the refresh finds slots through
    // it.
    RefreshCategoryFilters();
    return id;
}

void PhysicsWorld::DestroyBody(b2Body* body)
{
    // In a locked world nothing happens and the body stays.
    if (body == nullptr || !m_kit->RequireUnlocked()) return;
    // The kit would destroy the body's joints with it and leave their records behind.
    PhysicsJoint::DestroyJointsOfBody(body);
    // Box2D frees the fixtures with the body, so stored contacts must let go of them beforehand.
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        ForgetFixture(f);
    // Anything that looks at the body while it is being destroyed now finds no instance.
    body->GetUserData().pointer = 0;
    m_kit->DestroyBody(body);
}

// Asks whether a would touch b if a's body stood at x, y (metres) with the angle in radians; b is
// tested where it is and no body moves. Filters and sensor flags play no part, and the first
// overlapping pair of fixtures ends the search.
bool PhysicsWorld::TestOverlap(const Instance* a, const Instance* b, float x, float y, float angle) const
{
    if (a == nullptr || b == nullptr || a->physicsObject == nullptr || b->physicsObject == nullptr)
        return false;
    const b2Body* bodyA = a->physicsObject->body;
    const b2Body* bodyB = b->physicsObject->body;
    if (bodyA->GetFixtureList() == nullptr || !PhysicsKit_IsFinite(b2Vec2(x, y)) || !std::isfinite(angle))
        return false;
    const b2Transform placed(b2Vec2(x, y), b2Rot(angle));
    for (const b2Fixture* fa = bodyA->GetFixtureList(); fa != nullptr; fa = fa->GetNext())
        for (const b2Fixture* fb = bodyB->GetFixtureList(); fb != nullptr; fb = fb->GetNext())
            if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, placed, bodyB->GetTransform()))
                return true;
    return false;
}

// ---- The room's world ----------------------------------------------------------------------------

void PhysicsWorld_CreateForRoom(CRoom* room, float metresPerPixel)
{
    if (room == nullptr) return;
    const double fps = g_FrameRate.Get();
    // Converting a double too large for the integer is undefined, so it is capped; NaN fails the
    // comparison and takes the cap too. Fractions are cut off: 59.94 becomes 59.
    const int32_t speed = fps < 2147483647.0 ? static_cast<int32_t>(fps) : 2147483647;
    if (room->m_physicsWorld == nullptr)
    {
        room->m_physicsWorld = new PhysicsWorld(speed, metresPerPixel);
        return;
    }
    // An existing world keeps its bodies at their positions in metres, so a new scale changes the
    // pixel positions that the next update gives their instances.
    room->m_physicsWorld->scale = metresPerPixel;
    room->m_physicsWorld->updateSpeed = speed;
}

void PhysicsWorld_DeleteBody(Instance* instance)
{
    if (instance == nullptr || instance->physicsObject == nullptr) return;
    PhysicsObject* record = instance->physicsObject;
    // Cleared before the deletion, so whatever the deletion runs finds the instance without a
    // record, and a repeated call does nothing.
    instance->physicsObject = nullptr;
    delete record;
}
