// The physics particles of a room's physics world: the engine's own particle layer beside the kit
// (which has no particle part). Particles live in parallel buffers (flags, position, velocity,
// colour, user data) in index order; groups are contiguous index ranges with their flags and the
// transform they were made with, addressed by scripts through the world's group slots. Destroyed
// particles get the zombie flag and leave the buffers at the end of the next step, which keeps the
// survivors in order and every group contiguous; a group left without particles then empties its
// slot. The step, run after each kit step of dt seconds, does in this order:
//  1. gravity × gravity scale and damping: v = (v + dt × g) ÷ (1 + dt × damping);
//  2. the contacts: every two live particles whose centres are closer than the diameter d, with the
//     weight w = 1 − distance ÷ d and the normal n from the first to the second;
//  3. contact damping: a pair closing along n at vn < 0 loses dampingStrength × w × vn of it;
//  4. viscosity: a pair of which one is viscous shares viscousStrength × w of its velocity difference;
//  5. pressure: each particle's pressure is pressureStrength × min(W, 5) with W the sum of its
//     contacts' weights; each pair is driven apart by (pressure A + pressure B) × w × d ÷ dt;
//  6. motion: x += dt × v;
//  7. the fixtures: a particle touching one is pushed out along the surface normal; the velocity
//     into the surface goes, and against a dynamic body it is shared with the body by an impulse at
//     the contact point, as between two masses (so particles push bodies);
//  8. the groups' transforms follow their particles: the origin moves with the group's motion at
//     that point (mean velocity plus angular velocity about the centre), the angle with its angular
//     velocity;
//  9. the compaction of destroyed particles.
// A change of velocity between two moving particles is split equally (they have the same mass); a
// wall particle never moves, so the other one takes the whole change. A particle's mass is
// density × d². Units are the kit's: metres, seconds, radians. Main thread only.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The flag a destroyed particle carries until the next step removes it.
constexpr uint32_t PHYSICS_PARTICLE_ZOMBIE = 1u << 1;
// A wall particle does not move.
constexpr uint32_t PHYSICS_PARTICLE_WALL = 1u << 2;
// A viscous particle shares its velocity with the particles it touches.
constexpr uint32_t PHYSICS_PARTICLE_VISCOUS = 1u << 5;
// The most points a group or region polygon takes.
constexpr int32_t PHYSICS_PARTICLE_POLYGON_POINTS = 8;

struct PhysicsParticleGroup
{
    int32_t first = 0, end = 0; // the index range [first, end)
    uint32_t groupFlags = 0;
    b2Vec2 position{0, 0}; // the group's transform: made with the definition's, moved by each step
    float angle = 0;
    float strength = 1;
    int64_t userData = 0;
    bool destroyed = false; // slot emptied; the range waits for the next step's compaction
};

enum class PhysicsParticleShapeKind : int32_t
{
    None,
    Circle,
    Box,
    Polygon,
};

// The pending group shape: a circle or box set up at once, a polygon's points gathered (at most 8)
// and set up when the group is made.
struct PhysicsParticleShape
{
    PhysicsParticleShapeKind kind = PhysicsParticleShapeKind::None;
    b2CircleShape circle;
    b2PolygonShape polygon;
    float halfWidth = 0, halfHeight = 0;
    std::vector<b2Vec2> points;
};

// The pending group definition; it stays for the next group.
struct PhysicsParticleGroupDef
{
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0, 0};
    float angle = 0;
    b2Vec2 linearVelocity{0, 0};
    float angularVelocity = 0;
    uint32_t colour = 0; // red | green << 8 | blue << 16 | alpha << 24
    float strength = 1;
    bool destroyAutomatically = true;
    int64_t userData = 0;
};

// What a group query reads.
enum class PhysicsGroupQuery : int32_t
{
    Mass,
    Inertia,
    CentreX,
    CentreY,
    VelocityX,
    VelocityY,
    AngularVelocity,
    X,
    Y,
    Angle,
};

class PhysicsParticles
{
  public:
    explicit PhysicsParticles(b2World* world) : m_world(world) {}
    PhysicsParticles(const PhysicsParticles&) = delete;
    PhysicsParticles& operator=(const PhysicsParticles&) = delete;

    int32_t Count() const { return static_cast<int32_t>(flags.size()); }
    // Appends a particle; -1 when the maximum count is reached or a value is not finite.
    int32_t Create(uint32_t particleFlags, b2Vec2 position, b2Vec2 velocity, uint32_t colour, int64_t user);
    // Marks the particle destroyed (nothing for an index out of range).
    void Destroy(int32_t index);
    // Marks every particle inside the shape placed at the transform; the count marked.
    int32_t DestroyInShape(const b2Shape& shape, const b2Transform& transform);
    // Fills the shape placed by the definition on a grid of the particle diameter (up to the
    // maximum count); the new group, which may hold no particle.
    PhysicsParticleGroup* CreateGroup(const PhysicsParticleGroupDef& def, const b2Shape& shape);
    // Puts B's particles right after A's (moving other particles along) and drops B.
    void JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b);
    void DestroyGroup(PhysicsParticleGroup* group);
    float GroupQuery(const PhysicsParticleGroup& group, PhysicsGroupQuery query) const;
    float ParticleMass() const { return density * 4 * radius * radius; }

    // One step of dt seconds, then the compaction of destroyed particles.
    void Step(float dt, b2Vec2 gravity);
    // The contacts between particles (step 2): rebuilt from the positions by FindContacts.
    struct Contact
    {
        int32_t a, b; // a < b
        float weight;
        b2Vec2 normal; // from a to b
    };
    void FindContacts();
    const std::vector<Contact>& Contacts() const { return m_contacts; }
    // Removes the destroyed particles, keeping the order; empties the slots of groups left empty.
    void Compact();

    // The slot of a group (lowest empty slot; the array grows to (length × 3 + 3) ÷ 2 when full).
    int32_t TakeSlot(PhysicsParticleGroup* group);
    // The group in a slot; null for a slot out of range or empty.
    PhysicsParticleGroup* Slot(int32_t slot) const;
    void ClearSlot(int32_t slot) { slots[static_cast<size_t>(slot)] = nullptr; }

    // System parameters: the maximum count (0: no limit), radius (metres), density, damping and
    // gravity scale.
    int32_t maxCount = 0;
    float radius = 1.0f;
    float density = 1.0f;
    float damping = 1.0f;
    float gravityScale = 1.0f;
    // The strengths of the forces between particles (steps 3 to 5).
    float pressureStrength = 0.05f;
    float dampingStrength = 1.0f;
    float viscousStrength = 0.25f;

    // The parallel buffers, read straight by the drawing and the data readback.
    std::vector<uint32_t> flags;
    std::vector<b2Vec2> positions;
    std::vector<b2Vec2> velocities;
    std::vector<uint32_t> colours; // red | green << 8 | blue << 16 | alpha << 24
    std::vector<int64_t> userData;

    std::vector<PhysicsParticleGroup*> slots;
    PhysicsParticleGroupDef pending;
    PhysicsParticleShape pendingShape;

  private:
    // The fixture children near the moving particles, in a grid of cells each listing the children
    // whose box (grown by the radius) reaches into it: built once per step.
    struct Candidate
    {
        b2Fixture* fixture;
        int32_t child;
        b2AABB box;
    };
    void GatherCandidates();
    void Collide(int32_t index);
    // Steps 3 to 5 over the contacts.
    void ApplyContactForces(float dt);
    // Step 8.
    void FollowGroups(float dt);
    // The centre, mean velocity and angular velocity (about the centre) of a group's particles;
    // false for a group without particles.
    bool GroupMotion(const PhysicsParticleGroup& group, b2Vec2* centre, b2Vec2* velocity, float* angular,
                     float* inertia) const;
    // Rotates [first, last) of every buffer so that `middle` comes first; groups move with it.
    void RotateRange(int32_t first, int32_t middle, int32_t last);

    b2World* m_world;
    std::vector<std::unique_ptr<PhysicsParticleGroup>> m_groups;
    bool m_hasZombies = false;
    std::vector<Candidate> m_candidates;
    std::vector<Contact> m_contacts;
    std::vector<float> m_pressure;
    std::vector<std::pair<uint64_t, int32_t>> m_proxies; // cell key, particle index; sorted by key
    std::vector<int32_t> m_cellStart, m_cellItems;
    b2Vec2 m_gridOrigin{0, 0};
    float m_cellSize = 1;
    int32_t m_columns = 0, m_rows = 0;
};
