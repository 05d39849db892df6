/*
 * Simulates a layer of round particles beside the Box2D world, and provides the world operations
 * that create, group, change, read back and draw them. A particle is one index into five parallel
 * buffers (flags, positions, velocities, colours, user data), and a group is a contiguous range of
 * those indices. Step applies gravity and damping, resolves contacts between particles, moves
 * them, pushes them out of fixtures and then lets the groups follow. Destroying only marks a
 * particle; Compact removes the marked ones at the end of Step and renumbers the rest, so indices
 * hold only between steps. The PhysicsWorld methods convert between pixels and metres and reach
 * groups through slots. A group is built by BeginParticleGroup, a shape call and then
 * EndParticleGroup.
 */
#include "Physics/Physics_Particles.h"

#include <algorithm>
#include <cmath>

#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Physics/Physics_Kit.h"
#include "Physics/Physics_World.h"
#include "Sprite/Sprite_Main.h"

namespace
{
constexpr float kParticlePi = 3.1415927f;
constexpr int32_t kTriangleList = 4;
// The largest piece of vertices asked of the batch: its maximum, a whole number of quads.
constexpr int32_t kParticleChunkVertices = BATCH_MAX_VERTS / 6 * 6;

bool ParticleFinite(float v)
{
    return std::isfinite(v);
}

// The script colour (red in the low byte) and alpha 0..1 as a particle colour word.
uint32_t ParticleColour(int32_t colour, float alpha)
{
    const uint32_t rgb = static_cast<uint32_t>(colour) & 0xFFFFFFu;
    // Alpha is not limited to 0..1: the product is cut to a whole number and its low byte kept.
    // 0.5 gives 127.5 and so 127, while 2 gives 510 and so 254.
    const double a = static_cast<double>(alpha) * 255.0;
    // The clamp keeps the conversion to an integer defined for huge values. NaN and infinity give
    // alpha 0.
    const uint32_t alphaByte =
        std::isfinite(a)
            ? static_cast<uint32_t>(static_cast<int64_t>(std::clamp(a, -2147483648.0, 2147483647.0))) & 0xFFu
            : 0u;
    return rgb | alphaByte << 24;
}
} // namespace

// ---- The layer -----------------------------------------------------------------------------------

int32_t PhysicsParticles::Create(uint32_t particleFlags, b2Vec2 position, b2Vec2 velocity, uint32_t colour,
                                 int64_t user)
{
    // A maxCount of 0 means no limit. Destroyed particles still take up room until Compact has
    // run.
    if (maxCount > 0 && Count() >= maxCount) return -1;
    if (!PhysicsKit_Require(PhysicsKit_IsFinite(position) && PhysicsKit_IsFinite(velocity),
                            L"def.position.IsValid() && def.velocity.IsValid()"))
        return -1;
    // The zombie bit is stripped because only Destroy may set it: Destroy also sets m_hasZombies,
    // without which Compact would not look for the particle. The five buffers must grow together,
    // since one index serves them all.
    flags.push_back(particleFlags & ~PHYSICS_PARTICLE_ZOMBIE);
    positions.push_back(position);
    velocities.push_back(velocity);
    colours.push_back(colour);
    userData.push_back(user);
    return Count() - 1;
}

void PhysicsParticles::Destroy(int32_t index)
{
    if (index < 0 || index >= Count()) return;
    // Only marks the particle. Its index, and the ranges of the groups, stay valid until Compact,
    // so callers may destroy particles while looping over indices.
    flags[static_cast<size_t>(index)] |= PHYSICS_PARTICLE_ZOMBIE;
    m_hasZombies = true;
}

int32_t PhysicsParticles::DestroyInShape(const b2Shape& shape, const b2Transform& transform)
{
    // Counts only particles newly destroyed by this call; those already marked are passed over.
    int32_t n = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if ((flags[static_cast<size_t>(i)] & PHYSICS_PARTICLE_ZOMBIE) == 0 &&
            shape.TestPoint(transform, positions[static_cast<size_t>(i)]))
        {
            Destroy(i);
            ++n;
        }
    return n;
}

PhysicsParticleGroup* PhysicsParticles::CreateGroup(const PhysicsParticleGroupDef& def, const b2Shape& shape)
{
    auto group = std::make_unique<PhysicsParticleGroup>();
    // The group's particles are appended one after another from here, which makes its range
    // contiguous.
    group->first = group->end = Count();
    group->groupFlags = def.groupFlags;
    group->position = def.position;
    group->angle = def.angle;
    group->strength = def.strength;
    group->userData = def.userData;
    // The shape is sampled in its own frame and each accepted point is then placed by the group's
    // position and angle, so the lattice turns with the group.
    const b2Transform identity(b2Vec2(0, 0), b2Rot(0));
    const b2Transform placed(def.position, b2Rot(def.angle));
    b2AABB box;
    shape.ComputeAABB(&box, identity, 0);
    const float stride = 2 * radius;
    // Points lie one particle diameter apart, on multiples of the diameter and not at the edge of
    // the box. With a radius of 0.5 and a lower bound of -1.2 the first row tried is -2; TestPoint
    // drops the points outside the shape.
    for (float y = std::floor(box.lowerBound.y / stride) * stride; y < box.upperBound.y; y += stride)
        for (float x = std::floor(box.lowerBound.x / stride) * stride; x < box.upperBound.x; x += stride)
        {
            const b2Vec2 local(x, y);
            if (!shape.TestPoint(identity, local)) continue;
            const b2Vec2 p = b2Mul(placed, local);
            // A point of a rigid body: the group's linear velocity plus the part its spin adds at
            // this distance from the position.
            const b2Vec2 v = def.linearVelocity + b2Cross(def.angularVelocity, p - def.position);
            // The break ends the current row only. When the layer is full, a later row stops at
            // its first point inside the shape.
            if (Create(def.flags, p, v, def.colour, def.userData) < 0) break;
        }
    group->end = Count();
    m_groups.push_back(std::move(group));
    // The record is held through a smart pointer, so this address stays good while m_groups grows.
    // It ends when JoinGroups or Compact erases the group.
    return m_groups.back().get();
}

void PhysicsParticles::RotateRange(int32_t first, int32_t middle, int32_t last)
{
    // Swaps the neighbouring blocks [first, middle) and [middle, last). With an empty block there
    // is nothing to swap, as when two groups being joined already touch.
    if (first >= middle || middle >= last) return;
    auto rotate = [&](auto& buffer)
    { std::rotate(buffer.begin() + first, buffer.begin() + middle, buffer.begin() + last); };
    rotate(flags);
    rotate(positions);
    rotate(velocities);
    rotate(colours);
    rotate(userData);
    // Groups inside [first, middle) move up by last - middle; those inside [middle, last) down.
    for (auto& g : m_groups)
    {
        // Only groups lying wholly in one block are shifted. JoinGroups sets the range of the
        // joined group itself afterwards.
        if (g->first >= first && g->end <= middle && g->end > g->first)
        {
            g->first += last - middle;
            g->end += last - middle;
        }
        else if (g->first >= middle && g->end <= last && g->end > g->first)
        {
            g->first -= middle - first;
            g->end -= middle - first;
        }
    }
}

void PhysicsParticles::JoinGroups(PhysicsParticleGroup* a, PhysicsParticleGroup* b)
{
    if (a == nullptr || b == nullptr || a == b) return;
    const int32_t countB = b->end - b->first;
    if (b->first >= a->end)
    {
        // B after A: bring B down to just after A.
        const int32_t aEnd = a->end;
        // The particles between A and B move up by B's count. For A [0, 3), a gap [3, 5) and B [5,
        // 9), B lands on [3, 7), the gap on [7, 9), and A becomes [0, 7).
        RotateRange(aEnd, b->first, b->end);
        a->end = aEnd + countB;
    }
    else
    {
        // B before A: move A down over B, B's particles then follow A.
        const int32_t bFirst = b->first, bEnd = b->first + countB, aEnd = a->end;
        const int32_t countA = a->end - a->first;
        RotateRange(bFirst, bEnd, aEnd);
        // The gap between B and A comes to lie before A. For B [2, 5), a gap [5, 6) and A [6, 10),
        // the gap lands on [2, 3), A on [3, 7) and B on [7, 10), so A becomes [2 + 1, 10).
        a->first = bFirst + (aEnd - bEnd - countA);
        a->end = aEnd;
    }
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it)
        if (it->get() == b)
        {
            // Erasing frees B's record. JoinParticleGroups therefore has to empty B's slot, which
            // still holds the pointer.
            m_groups.erase(it);
            break;
        }
}

void PhysicsParticles::DestroyGroup(PhysicsParticleGroup* group)
{
    if (group == nullptr) return;
    for (int32_t i = group->first; i < group->end; ++i)
        Destroy(i);
    // The record outlives this call: Compact still has to remap its range and then erases it. The
    // flag also lets FollowGroups skip the group until then.
    group->destroyed = true;
    m_hasZombies = true;
}

bool PhysicsParticles::GroupMotion(const PhysicsParticleGroup& group, b2Vec2* centre, b2Vec2* velocity,
                                   float* angular, float* inertia) const
{
    const int32_t n = group.end - group.first;
    // An empty range has no centre; the outputs are then left unset, so callers must test the
    // result.
    if (n <= 0) return false;
    const float m = ParticleMass();
    b2Vec2 c(0, 0), v(0, 0);
    for (int32_t i = group.first; i < group.end; ++i)
    {
        c += positions[static_cast<size_t>(i)];
        v += velocities[static_cast<size_t>(i)];
    }
    // All particles have the same mass, so the centre of mass and its velocity are plain means.
    c *= 1.0f / static_cast<float>(n);
    v *= 1.0f / static_cast<float>(n);
    float moment = 0, spin = 0;
    for (int32_t i = group.first; i < group.end; ++i)
    {
        const b2Vec2 r = positions[static_cast<size_t>(i)] - c;
        // Sums the inertia and the spin about the centre. With mass 1, particles at (-1, 0) and
        // (1, 0) moving at (0, -2) and (0, 2) have inertia 2 and spin 4, so the group turns at 2
        // radians per second.
        moment += m * b2Dot(r, r);
        spin += m * b2Cross(r, velocities[static_cast<size_t>(i)] - v);
    }
    *centre = c;
    *velocity = v;
    *angular = moment > 0 ? spin / moment : 0;
    *inertia = moment;
    return true;
}

float PhysicsParticles::GroupQuery(const PhysicsParticleGroup& group, PhysicsGroupQuery query) const
{
    const int32_t n = group.end - group.first;
    const float m = ParticleMass();
    b2Vec2 centre, velocity;
    float angular, inertia;
    // An empty group answers 0 to every query, even for its stored position and angle. Each query
    // goes through the group's whole range again.
    if (!GroupMotion(group, &centre, &velocity, &angular, &inertia)) return 0;
    switch (query)
    {
        case PhysicsGroupQuery::Mass:
            return m * static_cast<float>(n);
        case PhysicsGroupQuery::Inertia:
            return inertia;
        case PhysicsGroupQuery::CentreX:
            return centre.x;
        case PhysicsGroupQuery::CentreY:
            return centre.y;
        case PhysicsGroupQuery::VelocityX:
            return velocity.x;
        case PhysicsGroupQuery::VelocityY:
            return velocity.y;
        case PhysicsGroupQuery::AngularVelocity:
            return angular;
        case PhysicsGroupQuery::X:
            return group.position.x;
        case PhysicsGroupQuery::Y:
            return group.position.y;
        case PhysicsGroupQuery::Angle:
            return group.angle;
    }
    return 0;
}

namespace
{
constexpr int32_t kParticleGridMaxCells = 1 << 16;

bool ParticleMoving(uint32_t f)
{
    // Walls stay where they are and zombies are about to be removed, so neither is moved or tested
    // against fixtures. Walls still take part in particle contacts.
    return (f & (PHYSICS_PARTICLE_ZOMBIE | PHYSICS_PARTICLE_WALL)) == 0;
}
} // namespace

void PhysicsParticles::GatherCandidates()
{
    m_candidates.clear();
    // Zero columns tell Collide that there is no grid; each early return below relies on that.
    m_columns = m_rows = 0;
    b2AABB all;
    bool any = false;
    for (size_t i = 0; i < flags.size(); ++i)
    {
        if (!ParticleMoving(flags[i])) continue;
        const b2Vec2 p = positions[i];
        // The first moving particle starts the box, which has no set bounds before that.
        if (!any) all.lowerBound = all.upperBound = p;
        all.lowerBound = b2Min(all.lowerBound, p);
        all.upperBound = b2Max(all.upperBound, p);
        any = true;
    }
    if (!any || !PhysicsKit_IsFinite(all.lowerBound) || !PhysicsKit_IsFinite(all.upperBound)) return;
    const b2Vec2 r(radius, radius);
    // Widened by a radius, so that a fixture touched only by the rim of an outermost particle is
    // found too.
    all.lowerBound -= r;
    all.upperBound += r;
    struct Query : b2QueryCallback
    {
        std::vector<Candidate>* out;
        const b2AABB* area;
        bool ReportFixture(b2Fixture* fixture) override
        {
            // Sensors do not push particles. Returning true keeps the kit's query going.
            if (fixture->IsSensor()) return true;
            for (int32_t child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
            {
                // The kit's query works on enlarged boxes and reports a whole fixture, so the box
                // of each child is tested again here.
                const b2AABB& box = fixture->GetAABB(child);
                if (b2TestOverlap(box, *area)) out->push_back({fixture, child, box});
            }
            return true;
        }
    } query;
    query.out = &m_candidates;
    query.area = &all;
    m_world->QueryAABB(&query, all);
    if (m_candidates.empty()) return;

    // Cells of a few particle diameters, fewer and larger when the area is wide.
    const b2Vec2 extent = all.upperBound - all.lowerBound;
    if (!PhysicsKit_IsFinite(extent))
    {
        m_candidates.clear();
        return;
    }
    // A radius of 0.1 gives cells of 0.8, and a radius of 0.02 gives the minimum of 0.25.
    m_cellSize = std::max(8 * radius, 0.25f);
    // Doubles the cell until the grid has at most 65536 cells, which bounds the memory and keeps
    // the cell products inside 32 bits. An area of 1000 by 1000 with 0.25 cells grows to cells of
    // 4, as 251 × 251 is 63001.
    while ((extent.x / m_cellSize + 1) * (extent.y / m_cellSize + 1) > kParticleGridMaxCells)
        m_cellSize *= 2;
    m_gridOrigin = all.lowerBound;
    m_columns = static_cast<int32_t>(extent.x / m_cellSize) + 1;
    m_rows = static_cast<int32_t>(extent.y / m_cellSize) + 1;
    auto cellRange = [&](const b2AABB& box, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1)
    {
        // Boxes can reach beyond the particles' area, so their cells are clamped to the grid. The
        // box is widened by the radius below, which is why Collide needs to look only in the cell
        // that holds the particle's centre.
        auto cell = [&](float v, float origin, int32_t count)
        {
            const float c = std::floor((v - origin) / m_cellSize);
            return static_cast<int32_t>(std::clamp(c, 0.0f, static_cast<float>(count - 1)));
        };
        *x0 = cell(box.lowerBound.x - radius, m_gridOrigin.x, m_columns);
        *x1 = cell(box.upperBound.x + radius, m_gridOrigin.x, m_columns);
        *y0 = cell(box.lowerBound.y - radius, m_gridOrigin.y, m_rows);
        *y1 = cell(box.upperBound.y + radius, m_gridOrigin.y, m_rows);
    };
    // A counting sort into one flat array: count per cell, shifted by one; sum up; then place the
    // candidates. Counts of 2, 0 and 1 give starts of 0, 2, 2 and 3, so cell k owns the items from
    // m_cellStart[k] up to m_cellStart[k + 1].
    m_cellStart.assign(static_cast<size_t>(m_columns * m_rows) + 1, 0);
    for (const Candidate& c : m_candidates)
    {
        int32_t x0, y0, x1, y1;
        cellRange(c.box, &x0, &y0, &x1, &y1);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                ++m_cellStart[static_cast<size_t>(y * m_columns + x) + 1];
    }
    for (size_t k = 1; k < m_cellStart.size(); ++k)
        m_cellStart[k] += m_cellStart[k - 1];
    m_cellItems.assign(static_cast<size_t>(m_cellStart.back()), 0);
    // A copy of the starts serves as the write cursors, because m_cellStart itself must stay
    // intact for Collide.
    std::vector<int32_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (size_t n = 0; n < m_candidates.size(); ++n)
    {
        int32_t x0, y0, x1, y1;
        cellRange(m_candidates[n].box, &x0, &y0, &x1, &y1);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                m_cellItems[static_cast<size_t>(fill[static_cast<size_t>(y * m_columns + x)]++)] =
                    static_cast<int32_t>(n);
    }
}

// The particle as a circle against every candidate child whose box it touches: a touching particle
// moves out along the contact normal and loses the velocity that points into the surface.
void PhysicsParticles::Collide(int32_t index)
{
    // No fixture was near any moving particle, or the area was not finite.
    if (m_columns == 0) return;
    b2Vec2& p = positions[static_cast<size_t>(index)];
    b2Vec2& v = velocities[static_cast<size_t>(index)];
    const float inverse = 1.0f / m_cellSize;
    const float cx = std::floor((p.x - m_gridOrigin.x) * inverse);
    const float cy = std::floor((p.y - m_gridOrigin.y) * inverse);
    // Written as a negated test so that NaN coordinates are turned away as well, before they are
    // converted to an index.
    if (!(cx >= 0 && cy >= 0 && cx < static_cast<float>(m_columns) && cy < static_cast<float>(m_rows)))
        return;
    const size_t cell = static_cast<size_t>(static_cast<int32_t>(cy) * m_columns + static_cast<int32_t>(cx));
    b2CircleShape particle;
    particle.m_radius = radius;
    particle.m_p.SetZero();
    for (int32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k)
    {
        const Candidate& c = m_candidates[static_cast<size_t>(m_cellItems[static_cast<size_t>(k)])];
        // A cell can be much larger than a particle, so most of the cost of the shape tests is
        // avoided by this box test. It uses p as already moved by earlier candidates.
        if (p.x + radius < c.box.lowerBound.x || p.x - radius > c.box.upperBound.x ||
            p.y + radius < c.box.lowerBound.y || p.y - radius > c.box.upperBound.y)
            continue;
        const b2Shape* shape = c.fixture->GetShape();
        const b2Transform& xf = c.fixture->GetBody()->GetTransform();
        // The fixture is shape A and the particle shape B in the calls below, so the normal points
        // from the fixture towards the particle.
        const b2Transform at(p, b2Rot(0));
        b2Manifold manifold;
        manifold.pointCount = 0;
        switch (shape->GetType())
        {
            case b2Shape::e_circle:
                b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(shape), xf, &particle, at);
                break;
            case b2Shape::e_polygon:
                b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(shape), xf, &particle,
                                          at);
                break;
            case b2Shape::e_edge:
                b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(shape), xf, &particle, at);
                break;
            case b2Shape::e_chain:
            {
                b2EdgeShape edge;
                // The kit has no chain against circle test; a chain child is collided as the edge
                // it stands for.
                static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, c.child);
                b2CollideEdgeAndCircle(&manifold, &edge, xf, &particle, at);
                break;
            }
            default:
                break;
        }
        if (manifold.pointCount == 0) continue;
        b2Vec2 normal;
        float separation;
        if (manifold.type == b2Manifold::e_faceA)
        {
            // The world manifold's normal and separation of a face against the particle's centre,
            // without its contact points.
            normal = b2Mul(xf.q, manifold.localNormal);
            // The distance of the centre from the face, less both radii. It is negative when the
            // two overlap.
            separation = b2Dot(p - b2Mul(xf, manifold.localPoint), normal) - shape->m_radius - radius;
        }
        else
        {
            b2WorldManifold world;
            world.Initialize(&manifold, xf, shape->m_radius, at, particle.m_radius);
            normal = world.normal;
            separation = world.separations[0];
        }
        if (!(separation < 0) || !PhysicsKit_IsFinite(normal)) continue;
        // The separation is negative here, so this moves the particle outwards: -0.02 with normal
        // (0, 1) raises it by 0.02.
        p -= separation * normal;
        b2Body* body = c.fixture->GetBody();
        // The test for mass also protects the division by the body's mass further down.
        if (body->GetType() != b2_dynamicBody || !(body->GetMass() > 0))
        {
            const float into = b2Dot(v, normal);
            // Only the part that points into the surface is removed, so sliding goes on: velocity
            // (3, -2) against normal (0, 1) becomes (3, 0).
            if (into < 0) v -= into * normal;
            continue;
        }
        // Against a dynamic body the closing speed at the contact point goes by an impulse shared
        // between the particle's mass and the body's mass and turning inertia there.
        const b2Vec2 point = p - radius * normal;
        const float into = b2Dot(v - body->GetLinearVelocityFromWorldPoint(point), normal);
        // Already parting at the contact point, so no impulse is due.
        if (!(into < 0)) continue;
        b2MassData mass;
        body->GetMassData(&mass);
        // The kit reports inertia about the body's origin; the mass times the squared distance of
        // the centre is taken off to get it about the centre of mass, which the lever arm below
        // refers to.
        const float centreInertia = mass.I - mass.mass * b2Dot(mass.center, mass.center);
        const float rn = b2Cross(point - body->GetWorldCenter(), normal);
        const float particleMass = ParticleMass();
        // A body that cannot turn has no inertia about its centre, and the turning term is then
        // left out rather than divided by 0.
        const float effective =
            1.0f / particleMass + 1.0f / mass.mass + (centreInertia > 0 ? rn * rn / centreInertia : 0.0f);
        // Chosen to bring the closing speed to 0. A particle of mass 1 meeting a resting body of
        // mass 3 at speed 4, in line with its centre, gives 4 ÷ (1 + 1/3) = 3, and both then move
        // at 1.
        const float impulse = -into / effective;
        if (!std::isfinite(impulse)) continue;
        v += (impulse / particleMass) * normal;
        body->ApplyLinearImpulse(-impulse * normal, point, true);
    }
}

namespace
{
// The most a particle's summed contact weight counts in its pressure.
constexpr float kParticleMaxWeight = 5.0f;
// Cell coordinates are kept well inside 32 bits.
constexpr float kParticleCellLimit = 1073741824.0f;

uint64_t ParticleCellKey(int64_t cx, int64_t cy)
{
    // The row goes in the high half and the column in the low half, so sorted keys run row by row.
    // The offset keeps negative cells in order: the key of (-1, 0) plus 1 is the key of (0, 0).
    return static_cast<uint64_t>(cy + 0x80000000LL) << 32 | static_cast<uint64_t>(cx + 0x80000000LL);
}

// The shares of a change of velocity between two particles: half each, all of it for the one that
// moves when the other is a wall.
void ParticleShares(uint32_t fa, uint32_t fb, float* sa, float* sb)
{
    // The shares add up to 1 unless both are walls, a pair that FindContacts never records.
    const bool wa = (fa & PHYSICS_PARTICLE_WALL) != 0, wb = (fb & PHYSICS_PARTICLE_WALL) != 0;
    *sa = wa ? 0.0f : (wb ? 1.0f : 0.5f);
    *sb = wb ? 0.0f : (wa ? 1.0f : 0.5f);
}
} // namespace

void PhysicsParticles::FindContacts()
{
    m_contacts.clear();
    m_proxies.clear();
    // Cells are one diameter wide, so touching particles are in the same cell or in neighbouring
    // ones.
    const float d = 2 * radius;
    if (!(d > 0)) return;
    const float inverse = 1.0f / d;
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i)
    {
        if ((flags[static_cast<size_t>(i)] & PHYSICS_PARTICLE_ZOMBIE) != 0) continue;
        const b2Vec2 p = positions[static_cast<size_t>(i)];
        const float cx = std::floor(p.x * inverse), cy = std::floor(p.y * inverse);
        // Leaves out NaN and far positions. The limit also leaves room for the key arithmetic
        // below, where a step of one column must not carry into the row.
        if (!(std::fabs(cx) < kParticleCellLimit && std::fabs(cy) < kParticleCellLimit)) continue;
        m_proxies.emplace_back(ParticleCellKey(static_cast<int64_t>(cx), static_cast<int64_t>(cy)), i);
    }
    // Equal cells come together, and within a cell the particles stand in index order, so the
    // contact list comes out in the same order for the same state.
    std::sort(m_proxies.begin(), m_proxies.end());
    const float d2 = d * d;
    const size_t count = m_proxies.size();
    auto test = [&](int32_t a, int32_t b)
    {
        // The lower index is put first, so the normal runs from the lower index to the higher one
        // however the pair was found.
        if (a > b) std::swap(a, b);
        const uint32_t fa = flags[static_cast<size_t>(a)], fb = flags[static_cast<size_t>(b)];
        if ((fa & fb & PHYSICS_PARTICLE_WALL) != 0) return; // two walls never move
        const b2Vec2 delta = positions[static_cast<size_t>(b)] - positions[static_cast<size_t>(a)];
        const float dist2 = b2Dot(delta, delta);
        if (!(dist2 < d2)) return;
        const float dist = std::sqrt(dist2);
        // Two particles at one place are parted along x.
        const b2Vec2 normal = dist > 1e-6f * d ? (1.0f / dist) * delta : b2Vec2(1, 0);
        // The weight is 0 at a distance of one diameter and 1 at the same place: with a diameter
        // of 1, a distance of 0.25 gives 0.75.
        m_contacts.push_back({a, b, 1.0f - dist * inverse, normal});
    };
    // It only moves forward, because the keys rise from one particle to the next, so the next-row
    // search does not start again for each particle.
    size_t below = 0; // the first proxy at or past the cell below-left of the current one
    for (size_t k = 0; k < count; ++k)
    {
        const uint64_t key = m_proxies[k].first;
        const int32_t a = m_proxies[k].second;
        // The rest of its own cell and the cell to the right (contiguous in the sorted order).
        const uint64_t right = key + 1;
        // Searching only to the right and in the next row finds each pair once; the neighbours to
        // the left and in the row before have already tested this particle.
        for (size_t j = k + 1; j < count && m_proxies[j].first <= right; ++j)
            test(a, m_proxies[j].second);
        // The three cells of the next row.
        const uint64_t first = key + (1ull << 32) - 1, last = key + (1ull << 32) + 1;
        while (below < count && m_proxies[below].first < first)
            ++below;
        for (size_t j = below; j < count && m_proxies[j].first <= last; ++j)
            test(a, m_proxies[j].second);
    }
}

void PhysicsParticles::ApplyContactForces(float dt)
{
    if (m_contacts.empty()) return;
    // Contact damping and viscosity on the velocities as they come.
    for (const Contact& c : m_contacts)
    {
        const uint32_t fa = flags[static_cast<size_t>(c.a)], fb = flags[static_cast<size_t>(c.b)];
        float sa, sb;
        ParticleShares(fa, fb, &sa, &sb);
        b2Vec2& va = velocities[static_cast<size_t>(c.a)];
        b2Vec2& vb = velocities[static_cast<size_t>(c.b)];
        const float vn = b2Dot(vb - va, c.normal);
        if (vn < 0)
        {
            // Takes the share dampingStrength × weight off the approach speed. With strength 1,
            // weight 0.5 and an approach of -2 the change is -1 along the normal, and the approach
            // becomes -1.
            const b2Vec2 change = (dampingStrength * c.weight * vn) * c.normal;
            va += sa * change;
            vb -= sb * change;
        }
        if (((fa | fb) & PHYSICS_PARTICLE_VISCOUS) != 0)
        {
            // Viscosity acts on the whole relative velocity, sideways motion included, and one
            // viscous particle in the pair is enough. It reads the velocities already changed by
            // the damping above.
            const b2Vec2 change = (viscousStrength * c.weight) * (vb - va);
            va += sa * change;
            vb -= sb * change;
        }
    }
    // Pressure from the summed weights.
    m_pressure.assign(flags.size(), 0.0f);
    // A separate pass, because a particle's pressure depends on all its contacts and must be
    // complete before any pair is pushed.
    for (const Contact& c : m_contacts)
    {
        m_pressure[static_cast<size_t>(c.a)] += c.weight;
        m_pressure[static_cast<size_t>(c.b)] += c.weight;
    }
    for (float& h : m_pressure)
        h = pressureStrength * std::min(h, kParticleMaxWeight);
    // The speed that covers one diameter in one step, so a push stands for the same part of a
    // diameter at any step length. Step calls this only with dt above 0.
    const float push = 2 * radius / dt;
    for (const Contact& c : m_contacts)
    {
        float sa, sb;
        ParticleShares(flags[static_cast<size_t>(c.a)], flags[static_cast<size_t>(c.b)], &sa, &sb);
        const float h = m_pressure[static_cast<size_t>(c.a)] + m_pressure[static_cast<size_t>(c.b)];
        // The normal points from a to b, so a is pushed back and b forward. With a pressure
        // strength of 0.05 and a single contact of weight 0.5, h is 0.05 and the change 0.025
        // diameters per step, shared between the two.
        const b2Vec2 change = (h * c.weight * push) * c.normal;
        velocities[static_cast<size_t>(c.a)] -= sa * change;
        velocities[static_cast<size_t>(c.b)] += sb * change;
    }
}

void PhysicsParticles::FollowGroups(float dt)
{
    for (auto& g : m_groups)
    {
        if (g->destroyed) continue;
        b2Vec2 centre, velocity;
        float angular, inertia;
        if (!GroupMotion(*g, &centre, &velocity, &angular, &inertia)) continue;
        // The group's position is carried round the centre as a point of the moving body. With the
        // centre at rest at (0, 0), position (1, 0), a turning rate of 2 and dt 0.1, it moves by
        // (0, 0.2).
        const b2Vec2 moved = g->position + dt * (velocity + b2Cross(angular, g->position - centre));
        const float turned = g->angle + dt * angular;
        // A result that is not finite is dropped, so the group keeps its last good position and
        // angle.
        if (!PhysicsKit_IsFinite(moved) || !std::isfinite(turned)) continue;
        g->position = moved;
        g->angle = turned;
    }
}

void PhysicsParticles::Step(float dt, b2Vec2 gravity)
{
    // A step of 0, or one that is not finite, moves nothing, but destroyed particles are still
    // removed below.
    if (dt > 0 && ParticleFinite(dt))
    {
        const b2Vec2 g = dt * gravityScale * gravity;
        // This form keeps the factor between 0 and 1 however large the damping is, so a velocity
        // shrinks but never turns round: dt 0.1 with damping 5 gives about 0.67. Negative damping
        // counts as 0.
        const float keep = 1.0f / (1.0f + dt * std::max(damping, 0.0f));
        const int32_t n = Count();
        for (int32_t i = 0; i < n; ++i)
        {
            if (!ParticleMoving(flags[static_cast<size_t>(i)])) continue;
            b2Vec2& v = velocities[static_cast<size_t>(i)];
            v = keep * (v + g);
        }
        // The order matters: contacts are found at the positions before the move and change the
        // velocities used for it, while fixtures are gathered after it, so that the grid covers
        // where the particles have arrived.
        FindContacts();
        ApplyContactForces(dt);
        for (int32_t i = 0; i < n; ++i)
            if (ParticleMoving(flags[static_cast<size_t>(i)]))
                positions[static_cast<size_t>(i)] += dt * velocities[static_cast<size_t>(i)];
        GatherCandidates();
        for (int32_t i = 0; i < n; ++i)
            if (ParticleMoving(flags[static_cast<size_t>(i)])) Collide(i);
        FollowGroups(dt);
    }
    // Last, because the loops above and the contact list refer to particles by index.
    Compact();
}

void PhysicsParticles::Compact()
{
    if (!m_hasZombies) return;
    m_hasZombies = false;
    const int32_t n = Count();
    // before[i]: the survivors below index i.
    std::vector<int32_t> before(static_cast<size_t>(n) + 1, 0);
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        // Maps old indices to new ones and has one entry more than there are particles, so that a
        // group's end can be mapped too. With 1 and 3 destroyed out of 5 it holds 0, 1, 1, 2, 2,
        // 3, and the range [1, 4) becomes [1, 2).
        before[static_cast<size_t>(i)] = kept;
        if ((flags[static_cast<size_t>(i)] & PHYSICS_PARTICLE_ZOMBIE) == 0)
        {
            // Survivors move down in place and in order. The target is never above the source, so
            // nothing still unread is overwritten.
            const size_t from = static_cast<size_t>(i), to = static_cast<size_t>(kept);
            flags[to] = flags[from];
            positions[to] = positions[from];
            velocities[to] = velocities[from];
            colours[to] = colours[from];
            userData[to] = userData[from];
            ++kept;
        }
    }
    before[static_cast<size_t>(n)] = kept;
    const size_t size = static_cast<size_t>(kept);
    flags.resize(size);
    positions.resize(size);
    velocities.resize(size);
    colours.resize(size);
    userData.resize(size);
    for (auto it = m_groups.begin(); it != m_groups.end();)
    {
        // The ranges can be remapped on their own because the survivors keep their order, which
        // leaves each group contiguous.
        PhysicsParticleGroup* g = it->get();
        g->first = before[static_cast<size_t>(g->first)];
        g->end = before[static_cast<size_t>(g->end)];
        if (g->destroyed || g->end <= g->first)
        {
            // A group without particles is gone: its slot (if it still has one) is emptied.
            for (auto& slot : slots)
                if (slot == g) slot = nullptr;
            it = m_groups.erase(it);
        }
        else
            ++it;
    }
}

int32_t PhysicsParticles::TakeSlot(PhysicsParticleGroup* group)
{
    // The lowest empty slot is used first, so the number of a destroyed group can be given to a
    // new one.
    for (size_t s = 0; s < slots.size(); ++s)
        if (slots[s] == nullptr)
        {
            slots[s] = group;
            return static_cast<int32_t>(s);
        }
    const size_t length = slots.size();
    // Grows by about half: lengths go 0, 1, 3, 6, 10. The new slots are null, and the group takes
    // the first of them.
    slots.resize((length * 3 + 3) / 2, nullptr);
    slots[length] = group;
    return static_cast<int32_t>(length);
}

PhysicsParticleGroup* PhysicsParticles::Slot(int32_t slot) const
{
    // Null stands for a number out of range as well as for an empty slot; the group operations
    // below do nothing or give 0 on it.
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) return nullptr;
    return slots[static_cast<size_t>(slot)];
}

// ---- The world's particle operations -------------------------------------------------------------

int32_t PhysicsWorld::CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour,
                                     float alpha, int32_t category)
{
    // Script coordinates and speeds are in pixels. The category is stored as the particle's user
    // data, which the filters by category compare.
    return m_particles->Create(flags, b2Vec2(x * scale, y * scale), b2Vec2(vx * scale, vy * scale),
                               ParticleColour(colour, alpha), category);
}

void PhysicsWorld::DestroyParticle(int32_t index)
{
    m_particles->Destroy(index);
}

void PhysicsWorld::DestroyParticlesInCircle(float x, float y, float r)
{
    b2CircleShape circle;
    if (!PhysicsKit_SetCircle(&circle, r * scale, b2Vec2(0, 0))) return;
    // The circle is built round the origin and the transform carries it to its place, as the box
    // below is too.
    m_particles->DestroyInShape(circle, b2Transform(b2Vec2(x * scale, y * scale), b2Rot(0)));
}

void PhysicsWorld::DestroyParticlesInBox(float x, float y, float halfWidth, float halfHeight)
{
    b2PolygonShape box;
    if (!PhysicsKit_SetBox(&box, halfWidth * scale, halfHeight * scale, b2Vec2(0, 0))) return;
    m_particles->DestroyInShape(box, b2Transform(b2Vec2(x * scale, y * scale), b2Rot(0)));
}

void PhysicsWorld::DestroyParticlesInPolygon(const float* points, int32_t count)
{
    b2Vec2 scaled[PHYSICS_PARTICLE_POLYGON_POINTS];
    // The points are x, y pairs in room pixels, so the transform below moves nothing. Points
    // beyond the limit are ignored, and fewer than 3 are refused by PhysicsKit_SetPolygon.
    const int32_t n = std::min(count, PHYSICS_PARTICLE_POLYGON_POINTS);
    for (int32_t i = 0; i < n; ++i)
        scaled[i].Set(points[2 * i] * scale, points[2 * i + 1] * scale);
    b2PolygonShape polygon;
    if (!PhysicsKit_SetPolygon(&polygon, scaled, n)) return;
    m_particles->DestroyInShape(polygon, b2Transform(b2Vec2(0, 0), b2Rot(0)));
}

void PhysicsWorld::SetParticleFlags(int32_t index, uint32_t flags)
{
    if (index < 0 || index >= m_particles->Count()) return;
    // A destroyed particle stays destroyed until it is removed.
    uint32_t& word = m_particles->flags[static_cast<size_t>(index)];
    word = flags | (word & PHYSICS_PARTICLE_ZOMBIE);
}

void PhysicsWorld::SetParticleCategoryFlags(int32_t category, uint32_t flags)
{
    // Category 0 selects the whole layer.
    for (int32_t i = 0; i < m_particles->Count(); ++i)
        if (category == 0 || static_cast<int32_t>(m_particles->userData[static_cast<size_t>(i)]) == category)
            SetParticleFlags(i, flags);
}

void PhysicsWorld::BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle,
                                      float vx, float vy, float angularVelocity, int32_t colour, float alpha,
                                      float strength, int32_t category)
{
    // Fills in only the definition. The pending shape is left as it was, and no particle is made
    // before EndParticleGroup.
    PhysicsParticleGroupDef& def = m_particles->pending;
    def.flags = flags;
    def.groupFlags = groupFlags;
    def.position.Set(x * scale, y * scale);
    // Degrees become radians with the sign turned round: 90 gives about -1.5708.
    def.angle = -angle * kParticlePi / 180.0f;
    def.linearVelocity.Set(vx * scale, vy * scale);
    def.angularVelocity = angularVelocity * kParticlePi / 180.0f;
    def.colour = ParticleColour(colour, alpha);
    def.strength = strength;
    def.destroyAutomatically = true;
    def.userData = category;
}

void PhysicsWorld::SetGroupCircle(float radius)
{
    PhysicsParticleShape& shape = m_particles->pendingShape;
    // The kind is set only once the kit shape has been accepted. After a refusal it stays None,
    // and EndParticleGroup reports an error instead of using an earlier shape.
    shape.kind = PhysicsParticleShapeKind::None;
    shape.points.clear();
    if (PhysicsKit_SetCircle(&shape.circle, std::fabs(radius * scale), b2Vec2(0, 0)))
        shape.kind = PhysicsParticleShapeKind::Circle;
}

void PhysicsWorld::SetGroupBox(float halfWidth, float halfHeight)
{
    PhysicsParticleShape& shape = m_particles->pendingShape;
    shape.kind = PhysicsParticleShapeKind::None;
    shape.points.clear();
    // A half size of 0 counts as 1 before scaling.
    shape.halfWidth = (halfWidth == 0 ? 1.0f : halfWidth) * scale;
    shape.halfHeight = (halfHeight == 0 ? 1.0f : halfHeight) * scale;
    if (PhysicsKit_SetBox(&shape.polygon, shape.halfWidth, shape.halfHeight, b2Vec2(0, 0)))
        shape.kind = PhysicsParticleShapeKind::Box;
}

void PhysicsWorld::SetGroupPolygon()
{
    PhysicsParticleShape& shape = m_particles->pendingShape;
    // The kind is set at once, with no points yet; the outline as a whole is checked in
    // EndParticleGroup.
    shape.kind = PhysicsParticleShapeKind::Polygon;
    shape.points.clear();
}

void PhysicsWorld::AddGroupPoint(float x, float y)
{
    PhysicsParticleShape& shape = m_particles->pendingShape;
    // Ignored unless SetGroupPolygon was the last shape call, and once the limit of points is
    // reached.
    if (shape.kind != PhysicsParticleShapeKind::Polygon ||
        static_cast<int32_t>(shape.points.size()) >= PHYSICS_PARTICLE_POLYGON_POINTS)
        return;
    shape.points.emplace_back(x * scale, y * scale);
}

int32_t PhysicsWorld::EndParticleGroup()
{
    PhysicsParticleShape& shape = m_particles->pendingShape;
    const b2Shape* made = nullptr;
    switch (shape.kind)
    {
        case PhysicsParticleShapeKind::None:
            KQErrorText("physics_particle_group_end: no particle group shape has been set");
            return -1;
        case PhysicsParticleShapeKind::Circle:
            made = &shape.circle;
            break;
        case PhysicsParticleShapeKind::Box:
            made = &shape.polygon;
            break;
        case PhysicsParticleShapeKind::Polygon:
            // The kit polygon can be made only now that the points are complete. A refused outline
            // takes no slot.
            if (!PhysicsKit_SetPolygon(&shape.polygon, shape.points.data(),
                                       static_cast<int32_t>(shape.points.size())))
                return -1;
            made = &shape.polygon;
            break;
    }
    // Tested before CreateGroup, which would otherwise refuse the particles one by one and still
    // leave a group in a slot.
    if (!PhysicsKit_Require(PhysicsKit_IsFinite(m_particles->pending.position) &&
                                std::isfinite(m_particles->pending.angle) &&
                                PhysicsKit_IsFinite(m_particles->pending.linearVelocity) &&
                                std::isfinite(m_particles->pending.angularVelocity),
                            L"groupDef.position.IsValid() && b2IsValid(groupDef.angle)"))
        return -1;
    // The definition and the shape are not reset, so a further call can make another group from
    // the same settings.
    return m_particles->TakeSlot(m_particles->CreateGroup(m_particles->pending, *made));
}

void PhysicsWorld::JoinParticleGroups(int32_t slotA, int32_t slotB)
{
    PhysicsParticleGroup* a = m_particles->Slot(slotA);
    PhysicsParticleGroup* b = m_particles->Slot(slotB);
    if (a == nullptr || b == nullptr || a == b) return;
    m_particles->JoinGroups(a, b);
    // JoinGroups has freed b's record, so its slot must not keep the pointer. Group a keeps its
    // own slot, with the particles of both.
    m_particles->ClearSlot(slotB);
}

void PhysicsWorld::DestroyParticleGroup(int32_t slot)
{
    PhysicsParticleGroup* group = m_particles->Slot(slot);
    if (group == nullptr) return;
    m_particles->DestroyGroup(group);
    // The slot is free at once, while the group's record and its marked particles stay until
    // Compact.
    m_particles->ClearSlot(slot);
}

void PhysicsWorld::SetGroupFlags(int32_t slot, uint32_t flags)
{
    if (PhysicsParticleGroup* group = m_particles->Slot(slot)) group->groupFlags = flags;
}

uint32_t PhysicsWorld::GetGroupFlags(int32_t slot) const
{
    const PhysicsParticleGroup* group = m_particles->Slot(slot);
    return group != nullptr ? group->groupFlags : 0;
}

int32_t PhysicsWorld::GetGroupCount(int32_t slot) const
{
    const PhysicsParticleGroup* group = m_particles->Slot(slot);
    // Takes in particles that are marked destroyed but not yet removed.
    return group != nullptr ? group->end - group->first : 0;
}

float PhysicsWorld::GetGroupValue(int32_t slot, PhysicsGroupQuery query) const
{
    const PhysicsParticleGroup* group = m_particles->Slot(slot);
    if (group == nullptr) return 0;
    const float value = m_particles->GroupQuery(*group, query);
    // Mass and inertia stay in the kit's units, angles become degrees, and the rest are lengths or
    // speeds turned back into pixels: 2 metres at a scale of 0.1 gives 20.
    switch (query)
    {
        case PhysicsGroupQuery::Mass:
        case PhysicsGroupQuery::Inertia:
            return value;
        case PhysicsGroupQuery::AngularVelocity:
        case PhysicsGroupQuery::Angle:
            return value * 180.0f / kParticlePi;
        default:
            return value / scale;
    }
}

int32_t PhysicsWorld::GetParticleCount() const
{
    return m_particles->Count();
}

void PhysicsWorld::SetParticleMaxCount(int32_t count)
{
    // 0 lifts the limit; a limit below the particles that exist would leave them beyond it.
    if (!PhysicsKit_Require(count == 0 || count >= m_particles->Count(), L"m_count <= count") ||
        !PhysicsKit_Require(count >= 0, L"count >= 0"))
        return;
    m_particles->maxCount = count;
}

void PhysicsWorld::SetParticleRadius(float radius)
{
    // The radius comes in pixels and is stored in metres. It belongs to the whole layer, so
    // particles that already exist change size as well.
    if (PhysicsKit_Require(std::isfinite(radius * scale) && radius * scale > 0, L"radius > 0.0f"))
        m_particles->radius = radius * scale;
}

void PhysicsWorld::SetParticleDensity(float density)
{
    if (PhysicsKit_Require(std::isfinite(density) && density > 0, L"b2IsValid(density) && density > 0.0f"))
        m_particles->density = density;
}

void PhysicsWorld::SetParticleDamping(float damping)
{
    if (PhysicsKit_Require(std::isfinite(damping) && damping >= 0, L"b2IsValid(damping) && damping >= 0.0f"))
        m_particles->damping = damping;
}

void PhysicsWorld::SetParticleGravityScale(float gravityScale)
{
    if (PhysicsKit_Require(std::isfinite(gravityScale), L"b2IsValid(gravityScale)"))
        m_particles->gravityScale = gravityScale;
}

// ---- Data readback -------------------------------------------------------------------------------

void PhysicsWorld::WriteParticleData(IBuffer* buffer, uint32_t fields, int32_t first, int32_t end)
{
    const PhysicsParticles& p = *m_particles;
    const int32_t count = p.Count();
    // A range that runs past the particles is refused as a whole, not shortened. An empty range
    // within them writes nothing.
    if (buffer == nullptr || !(0 <= first && first <= end && end <= count && first < count)) return;
    const int32_t position = buffer->m_position;
    auto write = [buffer](int32_t type, double value)
    {
        const RValue v = RValue::MakeReal(value);
        buffer->Write(type, &v);
    };
    for (int32_t i = first; i < end; ++i)
    {
        const size_t k = static_cast<size_t>(i);
        // The bits of the mask choose the fields: 1 flags, 2 position, 4 velocity, 8 colour, 16
        // category. The fields of one particle stand together in this order, so a reader must step
        // by the size of those chosen.
        if ((fields & 1u) != 0) write(5, p.flags[k]);
        if ((fields & 2u) != 0)
        {
            write(8, p.positions[k].x / scale);
            write(8, p.positions[k].y / scale);
        }
        if ((fields & 4u) != 0)
        {
            write(8, p.velocities[k].x / scale);
            write(8, p.velocities[k].y / scale);
        }
        if ((fields & 8u) != 0)
        {
            const uint32_t c = p.colours[k];
            const uint32_t r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF, a = c >> 24;
            // Red and blue change places: the stored word has red in its low byte, the written one
            // blue. 0x80112233 is written as 0x80332211.
            write(5, a << 24 | r << 16 | g << 8 | b);
        }
        if ((fields & 16u) != 0) write(6, static_cast<int32_t>(p.userData[k]));
    }
    // Uses the position taken before the first write, so that writing the data does not leave the
    // buffer at its end.
    buffer->Seek(0, position);
}

void PhysicsWorld::WriteGroupParticleData(IBuffer* buffer, uint32_t fields, int32_t slot)
{
    const PhysicsParticleGroup* group = m_particles->Slot(slot);
    if (group == nullptr) return;
    WriteParticleData(buffer, fields, group->first, group->end);
}

// ---- Drawing -------------------------------------------------------------------------------------

namespace
{
struct ParticleFrame
{
    TPageEntry* item = nullptr;
    CTexturePage* page = nullptr;
    const CSprite* sprite = nullptr;
};

// The sprite's frame (wrapping, negative indices upwards) and its page; false when there is none.
bool ParticleFrameOf(int32_t spriteIndex, int32_t frame, ParticleFrame* out)
{
    const CSprite* sprite = Sprite_Exists(spriteIndex) ? Sprite_Data(spriteIndex) : nullptr;
    if (sprite == nullptr || sprite->frameCount <= 0) return false;
    const int32_t count = sprite->frameCount;
    int32_t f = frame % count;
    // The remainder keeps the sign of the frame: with 4 frames, -1 gives -1 and then 3.
    if (f < 0) f += count;
    if (static_cast<size_t>(f) >= sprite->frameItems.size() ||
        sprite->frameItems[static_cast<size_t>(f)] == nullptr)
        return false;
    out->item = sprite->frameItems[static_cast<size_t>(f)];
    out->page = GR_Texture_GetPage(out->item->texturePage, 0, 0, 0, 1);
    out->sprite = sprite;
    if (out->page == nullptr) return false;
    // Changes the shared page entry itself, so a size of 0 is also 1 for later users of it.
    if (out->item->targetWidth == 0) out->item->targetWidth = 1;
    if (out->item->targetHeight == 0) out->item->targetHeight = 1;
    return true;
}

bool ParticleSelected(const PhysicsParticles& p, size_t i, uint32_t typeMask, int32_t category)
{
    const uint32_t f = p.flags[i];
    // A particle with no flags passes whatever the type mask is; others need a bit in common with
    // it. Category 0 lets all categories through.
    return (f == 0 || (f & typeMask) != 0) &&
           (category == 0 || static_cast<int32_t>(p.userData[i]) == category);
}

int32_t CountSelected(const PhysicsParticles& p, uint32_t typeMask, int32_t category)
{
    int32_t n = 0;
    const size_t count = p.flags.size();
    // The count must use the same test as WriteQuads, which relies on it to know when to stop.
    for (size_t i = 0; i < count; ++i)
        n += ParticleSelected(p, i, typeMask, category) ? 1 : 0;
    return n;
}

// Writes the selected particles' quads, `perQuad` making the four corners and their colours,
// in pieces of at most the batch's largest size.
template <typename Quad>
void WriteQuads(const PhysicsParticles& p, uint32_t typeMask, int32_t category, int32_t selected,
                const ParticleFrame& frame, Quad&& quad)
{
    const TPageEntry* item = frame.item;
    const float u0 = item->sourceX * frame.page->inverseTextureWidth;
    const float v0 = item->sourceY * frame.page->inverseTextureHeight;
    const float u1 = (item->sourceX + item->sourceWidth) * frame.page->inverseTextureWidth;
    const float v1 = (item->sourceY + item->sourceHeight) * frame.page->inverseTextureHeight;
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    // Two triangles, 0-1-2 and 2-3-0, over the corners top left, top right, bottom right and
    // bottom left.
    constexpr int32_t order[6] = {0, 1, 2, 2, 3, 0};
    const float z = GR_GetDepth();
    size_t i = 0;
    int32_t left = selected * 6;
    while (left > 0)
    {
        // Both values are multiples of 6, so no quad is split between two pieces.
        const int32_t piece = std::min(left, kParticleChunkVertices);
        auto* v =
            static_cast<GRVertex24*>(GR_Batch_AllocVerts(kTriangleList, frame.page->texture, 24, piece));
        // Without room in the batch the remaining particles are not drawn.
        if (v == nullptr) return;
        // The loop ends when the piece is full, not at the end of the particles, so `selected`
        // must not exceed the number that pass the test. The index i is kept from piece to piece.
        for (int32_t written = 0; written < piece; ++i)
        {
            if (!ParticleSelected(p, i, typeMask, category)) continue;
            float x[4], y[4];
            uint32_t c[4];
            quad(i, x, y, c);
            for (int32_t k = 0; k < 6; ++k)
            {
                const int32_t corner = order[k];
                v[written + k] = GRVertex24{x[corner], y[corner], z, c[corner], us[corner], vs[corner]};
            }
            written += 6;
        }
        left -= piece;
    }
}
} // namespace

void PhysicsWorld::DrawParticles(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frameIndex)
{
    ParticleFrame frame;
    if (!ParticleFrameOf(sprite, frameIndex, &frame)) return;
    const PhysicsParticles& p = *m_particles;
    const int32_t selected = CountSelected(p, typeMask, category);
    if (selected == 0) return;
    const TPageEntry* item = frame.item;
    // The offset from the particle to the top left corner of the frame, in pixels, taking in the
    // border trimmed off the frame and the sprite's origin.
    const float dx = static_cast<float>(item->targetX - frame.sprite->xOrigin);
    const float dy = static_cast<float>(item->targetY - frame.sprite->yOrigin);
    const float w = item->targetWidth, h = item->targetHeight;
    const bool cornerIds = GR_GetCornerIdOption();
    const float inverse = 1.0f / scale;
    WriteQuads(p, typeMask, category, selected, frame,
               [&](size_t i, float* x, float* y, uint32_t* c)
               {
                   const float l = p.positions[i].x * inverse + dx, t = p.positions[i].y * inverse + dy;
                   x[0] = x[3] = l;
                   x[1] = x[2] = l + w;
                   y[0] = y[1] = t;
                   y[2] = y[3] = t + h;
                   const uint32_t word = p.colours[i];
                   for (uint32_t k = 0; k < 4; ++k)
                       c[k] = cornerIds ? (word & ~0x010001u) | (k & 1u) | (k >> 1 & 1u) << 16 : word;
               });
}

void PhysicsWorld::DrawParticlesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frameIndex,
                                    float xScale, float yScale, float angle, uint32_t colour, float alpha)
{
    ParticleFrame frame;
    if (!ParticleFrameOf(sprite, frameIndex, &frame)) return;
    const PhysicsParticles& p = *m_particles;
    const int32_t selected = CountSelected(p, typeMask, category);
    if (selected == 0) return;
    const TPageEntry* item = frame.item;
    // The corner offsets are the same for each particle, so they are scaled and turned once here
    // and only added to the positions later.
    const float left = -xScale * static_cast<float>(frame.sprite->xOrigin - item->targetX);
    const float right = left + xScale * item->targetWidth;
    const float top = -yScale * static_cast<float>(frame.sprite->yOrigin - item->targetY);
    const float bottom = top + yScale * item->targetHeight;
    float cx[4] = {left, right, right, left}, cy[4] = {top, top, bottom, bottom};
    // Angles below the threshold skip the rotation. The angle is in radians, and a quarter turn
    // takes (1, 0) to (0, -1), which is upwards where y grows downwards.
    if (std::fabs(angle) >= 0.001f)
    {
        const float c = std::cos(angle), s = std::sin(angle);
        for (int32_t k = 0; k < 4; ++k)
        {
            const float x = cx[k], y = cy[k];
            cx[k] = x * c + y * s;
            cy[k] = -x * s + y * c;
        }
    }
    const uint32_t* quadColours = GR_QuadColours(colour, alpha);
    // Copied before the batch is first asked for vertices. These four corner colours serve all the
    // quads; the particles' own colours are not used here.
    const uint32_t colours[4] = {quadColours[0], quadColours[1], quadColours[2], quadColours[3]};
    const float inverse = 1.0f / scale;
    WriteQuads(p, typeMask, category, selected, frame,
               [&](size_t i, float* x, float* y, uint32_t* c)
               {
                   const float px = p.positions[i].x * inverse, py = p.positions[i].y * inverse;
                   for (int32_t k = 0; k < 4; ++k)
                   {
                       x[k] = px + cx[k];
                       y[k] = py + cy[k];
                       c[k] = colours[k];
                   }
               });
}
