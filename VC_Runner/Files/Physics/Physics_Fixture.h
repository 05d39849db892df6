// Fixture records: the collision shapes and material values scripts describe, kept in a global
// table by id and used as templates. Binding one to an instance (PhysicsWorld::BindFixture) makes a
// kit fixture from it on the instance's body; the record itself stays as it is. Sizes and points are
// in metres. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class b2Shape;
struct PhysicsKitShapes;

enum class PhysicsShapeKind : int32_t
{
    None,
    Circle,
    Box,
    Edge,
    Polygon,
    Chain,
};

struct PhysicsPoint
{
    float x, y;
};

class PhysicsFixture
{
  public:
    // A new record with the defaults, in the table under the next id (from 1, never reused).
    static PhysicsFixture* Create();
    // Removes the record from the table and frees it; false when there is none. Kit fixtures already
    // made from it stay.
    static bool Delete(int32_t id);
    static PhysicsFixture* Find(int32_t id);
    // Frees every record (engine shutdown); ids keep counting.
    static void FreeAll();
    static int32_t Count();

    // Each shape setter drops the previous shape and points first.
    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    // An empty polygon taking up to 8 points.
    void SetPolygonShape();
    // An empty chain taking any number of points; a loop closes back to its first point.
    void SetChainShape(bool loop);
    // Adds a point to a polygon or chain (see the .cpp); false when it is refused.
    bool AddPoint(float x, float y);

    void SetDensity(float value);
    void SetRestitution(float value);
    void SetFriction(float value);
    void SetCollisionGroup(int32_t group);
    void SetSensor(bool value) { sensor = value; }
    void SetLinearDamping(float value) { linearDamping = value; }
    void SetAngularDamping(float value) { angularDamping = value; }
    void SetAwake(bool value) { awake = value; }
    // Only ever set: a fixture once kinematic stays so.
    void SetKinematic() { kinematic = true; }

    // The kit shape of the record with every point moved by (offsetX, offsetY) metres, built in
    // `shapes`; null (after the script error) when the points do not make a shape: a polygon of fewer
    // than 3 points ("Too few vertices in polygon shape fixture for <objectName>") or points the kit
    // refuses. Null without an error when the record has no shape.
    const b2Shape* ApplyPoints(const char* objectName, float offsetX, float offsetY,
                               PhysicsKitShapes* shapes) const;

    int32_t id = 0;
    float linearDamping = 0;
    float angularDamping = 0;
    bool awake = true;
    bool kinematic = false;
    bool chainLoop = false;
    // Points of an edge, polygon or chain; pointCapacity is the room the record keeps for them.
    std::vector<PhysicsPoint> points;
    int32_t pointCapacity = 0;

    // The fixture definition.
    PhysicsShapeKind shape = PhysicsShapeKind::None;
    float radius = 0;
    float halfWidth = 0, halfHeight = 0;
    float friction = 0.2f;
    float restitution = 0;
    float density = 0;
    bool sensor = false;
    uint32_t categoryBits = 1;
    uint32_t maskBits = 0xFFFF;
    int16_t groupIndex = 0;

  private:
    void ClearShape();
};
