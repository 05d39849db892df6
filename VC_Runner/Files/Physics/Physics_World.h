// The physics world of a room: the kit world with its scale in metres per pixel, the steps per
// second it is updated with, the iterations of each step and the pause switch; the 32 collision
// categories handed out per object; the contact stack that the kit's contacts of a frame are
// gathered on and that is then turned into the instances' collision events. Units: metres = pixels
// × scale; a body's kit angle is the negated image_angle in radians. Main thread only.
#pragma once

#include <cstdint>

class b2Body;
class b2Contact;
class b2Fixture;
class CRoom;
class Instance;
class PhysicsContactListener;
class PhysicsFixture;
class PhysicsKitWorld;
struct b2Manifold;
struct b2WorldManifold;

constexpr int32_t PHYSICS_CATEGORY_SLOTS = 32;
constexpr int32_t PHYSICS_MANIFOLDS_PER_CONTACT = 8;

struct CollisionCategorySlot
{
    int32_t objectIndex = -1; // -1: free
    uint64_t categoryBits = 0;
    uint64_t maskBits = 0;
};

struct PhysicsContactEntry;

// The pairs of kit fixtures that touched during a frame, each with up to 8 manifolds. The array is
// kept between frames and grows by 10 entries.
class PhysicsContactStack
{
  public:
    PhysicsContactStack();
    ~PhysicsContactStack();
    PhysicsContactStack(const PhysicsContactStack&) = delete;
    PhysicsContactStack& operator=(const PhysicsContactStack&) = delete;

    // Stores the contact's manifold and world manifold with the entry of its fixture pair (either
    // order), a new entry when there is none; a ninth manifold of a pair is dropped with the warning
    // "WARNING: Too many manifolds in collision\n".
    void Push(b2Contact* contact);
    void PushManifold(b2Fixture* fixtureA, b2Fixture* fixtureB, const b2Manifold& manifold,
                      const b2WorldManifold& worldManifold);
    // The last entry, removed; null when there is none. It stays valid until the next push.
    PhysicsContactEntry* Pop();
    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    PhysicsContactEntry* Entry(int32_t i);

  private:
    PhysicsContactEntry* m_entries = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

class PhysicsWorld
{
  public:
    // Gravity (0, 10), 10 iterations, all category slots free, not paused.
    PhysicsWorld(int32_t updateSpeed, float scale);
    // The same update speed, iterations, scale and gravity; nothing else (no bodies, categories or
    // pause).
    PhysicsWorld(const PhysicsWorld& other);
    // Deletes the body record of every body still in the world, then the kit world.
    ~PhysicsWorld();
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Unconverted; a non-zero component wakes every dynamic body.
    void SetGravity(float x, float y);
    float GetGravityX() const;
    float GetGravityY() const;

    // The per-frame update of the running room's world (see the .cpp).
    void Update(int32_t framesPerSecond, bool pathsActive);
    // Pops every contact entry and performs the collision events of each touching pair.
    void ProcessContacts();

    // The collision category of an object's fixtures: the slot index, or -1 when the object
    // collides with nothing (no partner, or no slot left: a script error).
    int32_t GetCategoryForObject(int32_t objectIndex);
    int32_t AssignCategory(int32_t keyObject);
    const CollisionCategorySlot& Category(int32_t slot) const { return m_categories[slot]; }

    // Clears a kit fixture from the pending contact entries (and the one whose events run), before
    // the fixture is destroyed.
    void ForgetFixture(b2Fixture* fixture);

    // The contact points of the collision being reported, for one of its two instances: the count,
    // point i in pixels, and the normal of the manifold holding point i, pointing from the asking
    // instance to the other.
    int32_t GetCollisionPointCount(const Instance* instance) const;
    bool GetCollisionPoint(const Instance* instance, int32_t i, float* x, float* y) const;
    bool GetCollisionNormal(const Instance* instance, int32_t i, float* nx, float* ny) const;

    // Makes a kit fixture from the record on the instance's body (the body first when it has none);
    // the bound fixture id, or -1.
    int32_t BindFixture(const PhysicsFixture* fixture, Instance* instance, bool fromObject, float offsetX,
                        float offsetY);
    // Forgets the body's fixtures in the contacts, then destroys the body in the kit.
    void DestroyBody(b2Body* body);
    // A's fixtures at (x, y) metres and angle radians against B's at B's transform.
    bool TestOverlap(const Instance* a, const Instance* b, float x, float y, float angle) const;

    PhysicsKitWorld& Kit() { return *m_kit; }
    PhysicsContactStack& Contacts() { return m_contacts; }
    const PhysicsContactEntry* CurrentContact() const { return m_currentContact; }

    int32_t updateSpeed = 0;
    int32_t iterations = 10;
    float scale = 0;
    bool paused = false;

  private:
    void Construct(float gravityX, float gravityY);
    // Gives every fixture of every body with a category its slot's current bits.
    void RefreshCategoryFilters();
    // The entry's point i: its manifold slot and the point within it; false when there is none.
    bool FindPoint(const Instance* instance, int32_t i, int32_t* manifold, int32_t* point) const;

    PhysicsContactStack m_contacts;
    PhysicsContactEntry* m_currentContact = nullptr;
    PhysicsKitWorld* m_kit = nullptr;
    PhysicsContactListener* m_listener = nullptr;
    CollisionCategorySlot m_categories[PHYSICS_CATEGORY_SLOTS];
};

// The per-frame step of the running room's world, when it has one (HandleInstanceMovement).
void PhysicsWorldUpdate(int32_t framesPerSecond, bool pathsActive);
// The core of physics_world_create: a new world for the room when it has none (update speed = the
// game clock's frames per second, gravity (0, 10)); otherwise only the scale and update speed of its
// world change.
void PhysicsWorld_CreateForRoom(CRoom* room, float scale);
// Makes kelquo_b2relassert (Physics_Kit.h) the function the physics kit's adapter reports failed
// preconditions to, as script errors, and empties the hook's context text. Called at start-up by the
// command-line parser.
void Physics_InstallAssertHook();
// Deletes the instance's body record, if any, and clears its link.
void PhysicsWorld_DeleteBody(Instance* instance);
