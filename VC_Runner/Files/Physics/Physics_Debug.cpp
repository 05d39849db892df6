/*
 * Turns physics shapes, joints and markers into engine lines, triangles and ellipses, multiplying
 * kit coordinates by the inverse of the world's scale. PhysicsWorld::DrawDebug switches the kit's
 * flags on, lets the kit call back into PhysicsDebugDraw, draws the pair lines itself and switches
 * the flags off again. PhysicsObject::DrawDebug takes another route: it walks one body's fixture
 * and joint lists directly and gets the factor from its caller. The callbacks set the shared draw
 * colour for their own primitives and then restore it, while the one-body view draws in whatever
 * colour is current.
 */
#include "Physics/Physics_Debug.h"

#include "Graphics/Graphics_Primitives.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Kit.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"

namespace
{
// Red sits in the low byte of a colour word, so 0x0000FF is red and 0xFF0000 blue.
constexpr uint32_t kDebugRed = 0x0000FF;
constexpr uint32_t kDebugBlue = 0xFF0000;
constexpr float kTransformLength = 0.4f;
// The colour of a broad-phase pair's line.
const b2Color kDebugPairColour(0.3f, 0.9f, 0.9f);

// Draws in `word`, then puts the previous colour back.
class DebugColourScope
{
  public:
    // The member initialiser runs before the body, so m_saved holds the colour from before the
    // change.
    explicit DebugColourScope(uint32_t word) : m_saved(GR_GetColour()) { GR_SetColour(word); }
    ~DebugColourScope() { GR_SetColour(m_saved); }
    // A copy would restore the same colour a second time, perhaps over a later change.
    DebugColourScope(const DebugColourScope&) = delete;
    DebugColourScope& operator=(const DebugColourScope&) = delete;

  private:
    uint32_t m_saved;
};

// The ellipse primitive takes a bounding box: centre (10, 20) with r 5 becomes the corners (5, 15)
// and (15, 25).
void DebugEllipse(bool outline, float x, float y, float r)
{
    GR_Draw_Ellipse(outline, x - r, y - r, x + r, y + r);
}
} // namespace

uint32_t PhysicsDebug_ColourWord(const b2Color& colour)
{
    auto channel = [](float c) -> uint32_t
    {
        const float v = c * 256.0f;
        // The negated comparison also sends NaN to 0, and the upper bound keeps the conversion to
        // int32_t within its range. A channel of 0.9 gives 230.4 and so 230.
        if (!(v >= 0) || v >= 2147483647.0f) return 0;
        return static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFFu;
    };
    return channel(colour.r) | channel(colour.g) << 8 | channel(colour.b) << 16;
}

// For example 65 (64 + 1) gives the pair and shape bits, while 16 alone gives 0, on which
// DrawDebug returns at once.
uint32_t PhysicsDebug_KitFlags(uint32_t flags)
{
    uint32_t kit = 0;
    if ((flags & 1u) != 0) kit |= b2Draw::e_shapeBit;
    if ((flags & 2u) != 0) kit |= b2Draw::e_jointBit;
    if ((flags & 4u) != 0) kit |= b2Draw::e_centerOfMassBit;
    if ((flags & 8u) != 0) kit |= b2Draw::e_aabbBit;
    if ((flags & 64u) != 0) kit |= b2Draw::e_pairBit;
    return kit;
}

// Pixels per metre: a scale of 0.1 metres per pixel gives 10. It is worked out on each call, so a
// changed scale counts from the next callback; the scale must not be zero.
float PhysicsDebugDraw::Inverse() const
{
    return 1.0f / m_world->scale;
}

void PhysicsDebugDraw::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    DebugColourScope scope(PhysicsDebug_ColourWord(colour));
    const float k = Inverse();
    for (int32 i = 0; i < count; ++i)
    {
        const b2Vec2& a = vertices[i];
        // The remainder closes the outline: with 4 vertices the last edge runs from 3 back to 0.
        const b2Vec2& b = vertices[(i + 1) % count];
        GR_Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
    }
}

void PhysicsDebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    DebugColourScope scope(PhysicsDebug_ColourWord(colour));
    const float k = Inverse();
    // Five vertices give the triangles (0,1,2), (0,2,3) and (0,3,4); fewer than 3 draw nothing.
    // The fan fits only convex outlines, which is what kit polygons are.
    for (int32 i = 1; i + 1 < count; ++i)
        GR_Draw_Triangle(false, vertices[0].x * k, vertices[0].y * k, vertices[i].x * k, vertices[i].y * k,
                         vertices[i + 1].x * k, vertices[i + 1].y * k);
}

void PhysicsDebugDraw::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour)
{
    DebugColourScope scope(PhysicsDebug_ColourWord(colour));
    const float k = Inverse();
    DebugEllipse(true, centre.x * k, centre.y * k, radius * k);
}

// The axis is left unnamed and not drawn, so a disc does not show its rotation.
void PhysicsDebugDraw::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&,
                                       const b2Color& colour)
{
    DebugColourScope scope(PhysicsDebug_ColourWord(colour));
    const float k = Inverse();
    DebugEllipse(false, centre.x * k, centre.y * k, radius * k);
}

void PhysicsDebugDraw::DrawParticles(const b2Vec2* centres, float radius, const uint32_t* colours,
                                     int32_t count)
{
    // One save and restore around the loop is enough, since each particle sets its own colour. The
    // mask below drops the top byte of a particle's colour.
    const uint32_t saved = GR_GetColour();
    const float k = Inverse();
    for (int32_t i = 0; i < count; ++i)
    {
        GR_SetColour(colours[i] & 0xFFFFFFu);
        DebugEllipse(true, centres[i].x * k, centres[i].y * k, radius * k);
    }
    GR_SetColour(saved);
}

void PhysicsDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour)
{
    DebugColourScope scope(PhysicsDebug_ColourWord(colour));
    const float k = Inverse();
    GR_Draw_Line(p1.x * k, p1.y * k, p2.x * k, p2.y * k);
}

void PhysicsDebugDraw::DrawTransform(const b2Transform& transform)
{
    const float k = Inverse();
    const b2Vec2 p = transform.p;
    const b2Vec2 x = p + kTransformLength * transform.q.GetXAxis();
    const b2Vec2 y = p + kTransformLength * transform.q.GetYAxis();
    {
        // This block ends the red scope first, so the blue scope below saves the caller's colour
        // and not red.
        DebugColourScope scope(kDebugRed);
        GR_Draw_Line(p.x * k, p.y * k, x.x * k, x.y * k);
    }
    DebugColourScope scope(kDebugBlue);
    GR_Draw_Line(p.x * k, p.y * k, y.x * k, y.y * k);
}

void PhysicsDebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& colour)
{
    DebugColourScope scope(PhysicsDebug_ColourWord(colour));
    const float k = Inverse();
    // The size is already in pixels, so only the centre is scaled; size 4 gives a radius of 2 at
    // any world scale.
    DebugEllipse(false, p.x * k, p.y * k, 0.5f * size);
}

// ---- The world and one body ----------------------------------------------------------------------

void PhysicsWorld::DrawDebug(uint32_t flags)
{
    const uint32_t kitFlags = PhysicsDebug_KitFlags(flags);
    if (kitFlags == 0) return;
    // The kit reads these flags to decide which callbacks to make, so they must be set before
    // DebugDraw runs.
    m_debugDraw->SetFlags(kitFlags);
    m_kit->World().DebugDraw();
    // The kit's drawing leaves out the broad-phase pairs: each pair of fixture children whose boxes
    // met (a contact, touching or not) is a line between the centres of their boxes.
    if ((kitFlags & b2Draw::e_pairBit) != 0)
        for (const b2Contact* c = m_kit->World().GetContactList(); c != nullptr; c = c->GetNext())
        {
            // The child index matters for chains, which have one box per segment: the line ends at
            // the segment that met the other fixture.
            const b2Vec2 a = c->GetFixtureA()->GetAABB(c->GetChildIndexA()).GetCenter();
            const b2Vec2 b = c->GetFixtureB()->GetAABB(c->GetChildIndexB()).GetCenter();
            m_debugDraw->DrawSegment(a, b, kDebugPairColour);
        }
    m_debugDraw->SetFlags(0);
}

void PhysicsObject::DrawDebug(const PhysicsObject* record, float inverseScale)
{
    if (record == nullptr || record->body == nullptr) return;
    const b2Body* body = record->body;
    const b2Transform& xf = body->GetTransform();
    const float k = inverseScale;
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        const b2Shape* shape = f->GetShape();
        // Only polygons and circles are drawn; edge and chain fixtures match neither branch.
        // Vertices and circle centres are stored in the body's own frame, hence the b2Mul by its
        // transform.
        if (shape->GetType() == b2Shape::e_polygon)
        {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            for (int32 i = 0; i < polygon->m_count; ++i)
            {
                const b2Vec2 a = b2Mul(xf, polygon->m_vertices[i]);
                const b2Vec2 b = b2Mul(xf, polygon->m_vertices[(i + 1) % polygon->m_count]);
                GR_Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
            }
        }
        else if (shape->GetType() == b2Shape::e_circle)
        {
            const auto* circle = static_cast<const b2CircleShape*>(shape);
            const b2Vec2 c = b2Mul(xf, circle->m_p);
            DebugEllipse(true, c.x * k, c.y * k, circle->m_radius * k);
        }
    }
    for (const b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
    {
        b2Joint* joint = edge->joint;
        // From here `record` is the joint's record and hides the parameter of the same name.
        const PhysicsJoint* record = PhysicsJoint::FindByKitJoint(joint);
        const int32_t kind = record != nullptr ? record->kind : 0;
        const b2Vec2 a = joint->GetAnchorA();
        switch (kind)
        {
            case PHYSICS_JOINT_REVOLUTE:
                // The cross is sized in pixels, 2 to each side of the anchor, so it looks the same
                // at any scale.
                GR_Draw_Line(a.x * k - 2, a.y * k - 2, a.x * k + 2, a.y * k + 2);
                GR_Draw_Line(a.x * k + 2, a.y * k - 2, a.x * k - 2, a.y * k + 2);
                break;
            case PHYSICS_JOINT_PRISMATIC:
            {
                const b2Vec2 p = body->GetPosition();
                GR_Draw_Line(a.x * k, a.y * k, p.x * k, p.y * k);
                break;
            }
            case PHYSICS_JOINT_DISTANCE:
            {
                const b2Vec2 b = joint->GetAnchorB();
                GR_Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
                break;
            }
            case PHYSICS_JOINT_PULLEY:
            {
                auto* pulley = static_cast<b2PulleyJoint*>(joint);
                // This body may be either end of the pulley, so its own anchor and ground anchor
                // are picked to match. The line between the ground anchors is drawn for either
                // end, and so twice when both bodies are drawn.
                const bool isA = joint->GetBodyA() == body;
                const b2Vec2 own = isA ? pulley->GetAnchorA() : pulley->GetAnchorB();
                const b2Vec2 ground = isA ? pulley->GetGroundAnchorA() : pulley->GetGroundAnchorB();
                GR_Draw_Line(own.x * k, own.y * k, ground.x * k, ground.y * k);
                const b2Vec2 ga = pulley->GetGroundAnchorA(), gb = pulley->GetGroundAnchorB();
                GR_Draw_Line(ga.x * k, ga.y * k, gb.x * k, gb.y * k);
                break;
            }
            default:
                break;
        }
    }
}
