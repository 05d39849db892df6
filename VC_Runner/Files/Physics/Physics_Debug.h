// The debug views of a room's physics world, drawn with the engine's primitives in pixels (every kit
// coordinate and radius ÷ the world's scale) in the current draw state: the kit's own drawing of
// the whole world through PhysicsDebugDraw, and one body's fixtures and joints
// (PhysicsObject::DrawDebug). Main thread only.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class PhysicsWorld;

// The kit colour (channels 0..1) as a colour word: each channel × 256 truncated, low 8 bits (so a
// channel of exactly 1.0 becomes 0), red in the low byte.
uint32_t PhysicsDebug_ColourWord(const b2Color& colour);

// The kit's debug-draw callbacks as engine primitives; each keeps the current draw colour. Its kit
// flags are 0 except while PhysicsWorld::DrawDebug runs.
class PhysicsDebugDraw : public b2Draw
{
  public:
    explicit PhysicsDebugDraw(const PhysicsWorld* world) : m_world(world) {}

    // A closed outline of line segments.
    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    // A filled fan of triangles from the first vertex.
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis,
                         const b2Color& colour) override;
    // One ellipse outline per particle, each in its own colour (red | green << 8 | blue << 16).
    void DrawParticles(const b2Vec2* centres, float radius, const uint32_t* colours, int32_t count);
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    // 0.4 metres along the body's x axis in red, along its y axis in blue.
    void DrawTransform(const b2Transform& transform) override;
    // A small filled ellipse of `size` pixels across.
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

  private:
    float Inverse() const;
    const PhysicsWorld* m_world;
};

// The engine's debug flag bits as the kit's: 1 shapes, 2 joints, 4 centres of mass, 8 bounding
// boxes, 64 broad-phase pairs; other bits are dropped.
uint32_t PhysicsDebug_KitFlags(uint32_t flags);
