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
class IBuffer;
class Instance;
class PhysicsContactListener;
class PhysicsDebugDraw;
class PhysicsFixture;
class PhysicsJoint;
class PhysicsKitWorld;
class PhysicsObject;
class PhysicsParticles;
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
enum class PhysicsGroupQuery : int32_t;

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

    // Joints (Physics_Joint.cpp): the new joint's id, or -1 with nothing made when the two records
    // are not two different bodies of this world, the world is stepping, or the kit would refuse
    // the values (a script error then). World points are pixels, angles degrees.
    int32_t CreateDistanceJoint(PhysicsObject* a, PhysicsObject* b, float ax, float ay, float bx, float by,
                                bool collide);
    int32_t CreateRopeJoint(PhysicsObject* a, PhysicsObject* b, float ax, float ay, float bx, float by,
                            float maxLength, bool collide);
    int32_t CreateRevoluteJoint(PhysicsObject* a, PhysicsObject* b, float x, float y, float lower,
                                float upper, bool limit, float maxTorque, float speed, bool motor,
                                bool collide);
    int32_t CreatePrismaticJoint(PhysicsObject* a, PhysicsObject* b, float x, float y, float axisX,
                                 float axisY, float lower, float upper, bool limit, float maxForce,
                                 float speed, bool motor, bool collide);
    // The local anchors are metres in each body's frame.
    int32_t CreatePulleyJoint(PhysicsObject* a, PhysicsObject* b, float groundAX, float groundAY,
                              float groundBX, float groundBY, float localAX, float localAY, float localBX,
                              float localBY, float ratio, bool collide);
    int32_t CreateWheelJoint(PhysicsObject* a, PhysicsObject* b, float x, float y, float axisX, float axisY,
                             bool motor, float maxTorque, float speed, float frequency, float dampingRatio,
                             bool collide);
    // -1 without an error when neither joint is revolute or prismatic; a script error when only one is.
    int32_t CreateGearJoint(PhysicsObject* a, PhysicsObject* b, PhysicsJoint* joint1, PhysicsJoint* joint2,
                            float ratio);
    int32_t CreateWeldJoint(PhysicsObject* a, PhysicsObject* b, float x, float y, float referenceAngle,
                            float frequency, float dampingRatio, bool collide);
    int32_t CreateFrictionJoint(PhysicsObject* a, PhysicsObject* b, float x, float y, float maxForce,
                                float maxTorque, bool collide);

    // Particles (Physics_Particles.cpp). Positions, velocities and sizes are pixels (× scale),
    // angles degrees; colours are script colours (red in the low byte) with alpha 0..1.
    int32_t CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour, float alpha,
                           int32_t category);
    void DestroyParticle(int32_t index);
    void DestroyParticlesInCircle(float x, float y, float r);
    void DestroyParticlesInBox(float x, float y, float halfWidth, float halfHeight);
    // The first min(count, 8) of the x, y pairs; fewer than 3 points is a script error.
    void DestroyParticlesInPolygon(const float* points, int32_t count);
    void SetParticleFlags(int32_t index, uint32_t flags);
    // Every particle of the category (0: every particle).
    void SetParticleCategoryFlags(int32_t category, uint32_t flags);
    void BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx,
                            float vy, float angularVelocity, int32_t colour, float alpha, float strength,
                            int32_t category);
    void SetGroupCircle(float radius);
    void SetGroupBox(float halfWidth, float halfHeight);
    void SetGroupPolygon();
    // Ignored past 8 points or while the pending shape is not a polygon.
    void AddGroupPoint(float x, float y);
    // The new group's slot; -1 with a script error when no shape was set or the polygon has fewer
    // than 3 points.
    int32_t EndParticleGroup();
    void JoinParticleGroups(int32_t slotA, int32_t slotB);
    void DestroyParticleGroup(int32_t slot);
    void SetGroupFlags(int32_t slot, uint32_t flags);
    // Group reads: 0 for a slot out of range or empty. Positions and velocities ÷ scale, angles in
    // degrees, mass and inertia unconverted.
    uint32_t GetGroupFlags(int32_t slot) const;
    int32_t GetGroupCount(int32_t slot) const;
    float GetGroupValue(int32_t slot, PhysicsGroupQuery query) const;
    int32_t GetParticleCount() const;
    void SetParticleMaxCount(int32_t count);
    void SetParticleRadius(float radius); // pixels
    void SetParticleDensity(float density);
    void SetParticleDamping(float damping);
    void SetParticleGravityScale(float gravityScale);
    // The chosen fields of particles [first, end) written at the buffer's seek position, which is
    // then put back; nothing unless 0 <= first <= end <= count and first < count.
    void WriteParticleData(IBuffer* buffer, uint32_t fields, int32_t first, int32_t end);
    void WriteGroupParticleData(IBuffer* buffer, uint32_t fields, int32_t slot);
    // The selected particles (flags 0 or sharing a bit with the mask; category 0 or equal) as quads
    // of the sprite frame in their own colours, or (Ext) scaled, turned by `angle` radians and in one
    // colour.
    void DrawParticles(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frameIndex);
    void DrawParticlesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frameIndex,
                          float xScale, float yScale, float angle, uint32_t colour, float alpha);

    // Debug drawing (Physics_Debug.cpp): the whole world through the kit, with the engine's flag
    // bits (1 shapes, 2 joints, 4 centres of mass, 8 bounding boxes, 64 broad-phase pairs).
    void DrawDebug(uint32_t flags);

    PhysicsKitWorld& Kit() { return *m_kit; }
    PhysicsParticles& Particles() { return *m_particles; }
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
    PhysicsDebugDraw* m_debugDraw = nullptr;
    PhysicsParticles* m_particles = nullptr;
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
