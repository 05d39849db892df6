/*
 * Keeps fixture descriptions in one table by id and turns a description into a kit shape on
 * request. Create gives a record with defaults, a shape setter chooses the kind and empties the
 * earlier geometry, and AddPoint then fills a polygon or chain, so the setter has to come first.
 * ApplyPoints builds the kit shape in the caller's storage and leaves the record unchanged. The
 * table owns the records: a pointer from Create or Find is valid until Delete or FreeAll removes
 * its record.
 */
#include "Physics/Physics_Fixture.h"

#include <memory>
#include <unordered_map>

#include "Code/Code_Error.h"
#include "Physics/Physics_Kit.h"

namespace
{
struct PhysicsFixtureTable
{
    // Records are held by pointer, so their addresses stay the same when the map grows.
    std::unordered_map<int32_t, std::unique_ptr<PhysicsFixture>> records;
    int32_t nextId = 1;
};
PhysicsFixtureTable& FixtureTable()
{
    static PhysicsFixtureTable table;
    return table;
}

// Box2D's own default limit for the vertices of a polygon is also 8.
constexpr int32_t kPolygonPoints = 8;
constexpr int32_t kChainStartCapacity = 8;
// A point at or below this cross product lies on the wrong side of a polygon edge.
constexpr float kConvexTolerance = -0.00001f;
} // namespace

PhysicsFixture* PhysicsFixture::Create()
{
    PhysicsFixtureTable& table = FixtureTable();
    auto record = std::make_unique<PhysicsFixture>();
    record->id = table.nextId++;
    // The plain pointer is taken before the move, which leaves `record` null.
    PhysicsFixture* fixture = record.get();
    table.records[fixture->id] = std::move(record);
    return fixture;
}

bool PhysicsFixture::Delete(int32_t id)
{
    return FixtureTable().records.erase(id) != 0;
}

PhysicsFixture* PhysicsFixture::Find(int32_t id)
{
    auto& records = FixtureTable().records;
    auto it = records.find(id);
    return it != records.end() ? it->second.get() : nullptr;
}

void PhysicsFixture::FreeAll()
{
    FixtureTable().records.clear();
}

int32_t PhysicsFixture::Count()
{
    return static_cast<int32_t>(FixtureTable().records.size());
}

// Resets the geometry only; density, friction, damping, sensor and collision settings survive a
// change of shape.
void PhysicsFixture::ClearShape()
{
    shape = PhysicsShapeKind::None;
    radius = halfWidth = halfHeight = 0;
    points.clear();
    // Clearing alone would keep the old storage; this asks the vector to give it up.
    points.shrink_to_fit();
    pointCapacity = 0;
    chainLoop = false;
}

void PhysicsFixture::SetCircleShape(float r)
{
    ClearShape();
    shape = PhysicsShapeKind::Circle;
    radius = r;
}

void PhysicsFixture::SetBoxShape(float hw, float hh)
{
    ClearShape();
    shape = PhysicsShapeKind::Box;
    halfWidth = hw;
    halfHeight = hh;
}

void PhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2)
{
    ClearShape();
    shape = PhysicsShapeKind::Edge;
    points = {{x1, y1}, {x2, y2}};
    pointCapacity = 2;
}

void PhysicsFixture::SetPolygonShape()
{
    ClearShape();
    shape = PhysicsShapeKind::Polygon;
    pointCapacity = kPolygonPoints;
    points.reserve(kPolygonPoints);
}

void PhysicsFixture::SetChainShape(bool loop)
{
    ClearShape();
    shape = PhysicsShapeKind::Chain;
    chainLoop = loop;
    pointCapacity = kChainStartCapacity;
    points.reserve(kChainStartCapacity);
}

// A chain takes every point, growing its room by half when full (8, 12, 18, ...). A polygon takes up
// to 8 points that must stay convex and clockwise on the y-down screen: from the third point on,
// every point must lie on the right of (or within a small tolerance of) every edge it is not an end
// of, the last point closing back to the first. A point that fails is not kept, so that the next
// bind builds the polygon of the points that passed.
bool PhysicsFixture::AddPoint(float x, float y)
{
    if (shape == PhysicsShapeKind::None)
    {
        KQError("physics_fixture_add_point called without shape having been set");
        return false;
    }
    if (shape == PhysicsShapeKind::Chain)
    {
        if (static_cast<int32_t>(points.size()) == pointCapacity)
        {
            // Whole-number division: 18 grows to 27 and 27 to 40. The start value of 8 matters,
            // since a room of 0 or 1 would never grow by this rule.
            pointCapacity = pointCapacity * 3 / 2;
            points.reserve(static_cast<size_t>(pointCapacity));
        }
        points.push_back({x, y});
        return true;
    }
    // Circles, boxes, edges and a ninth polygon point are refused without an error message.
    if (shape != PhysicsShapeKind::Polygon || static_cast<int32_t>(points.size()) >= kPolygonPoints)
        return false;
    // The point goes in before the test so that the loop also sees the new closing edge from it to
    // the first point.
    points.push_back({x, y});
    const size_t n = points.size();
    if (n < 3) return true;
    for (size_t i = 0; i < n; ++i)
    {
        const PhysicsPoint a = points[i];
        const PhysicsPoint b = points[(i + 1) % n];
        for (size_t j = 0; j < n; ++j)
        {
            if (j == i || j == (i + 1) % n) continue;
            // Positive means the point is to the right of edge a-b. With (0,0), (1,0), (1,1), the
            // first edge gives 1*1 - 0*1 = 1 and passes; a third point (1,-1) gives -1 and is
            // refused. Points in a straight line give 0 and pass.
            const float cross = (b.x - a.x) * (points[j].y - a.y) - (b.y - a.y) * (points[j].x - a.x);
            if (cross <= kConvexTolerance)
            {
                // Removing the newest point restores the list as it was before the call.
                points.pop_back();
                KQError("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", id);
                return false;
            }
        }
    }
    return true;
}

void PhysicsFixture::SetDensity(float value)
{
    // NaN fails the comparison, so it is stored as 0, just like a negative value; the two setters
    // below work the same way.
    density = value > 0 ? value : 0;
}

void PhysicsFixture::SetRestitution(float value)
{
    restitution = value > 0 ? value : 0;
}

void PhysicsFixture::SetFriction(float value)
{
    friction = value > 0 ? value : 0;
}

void PhysicsFixture::SetCollisionGroup(int32_t group)
{
    // Only the low 16 bits are kept: 65537 is stored as 1.
    groupIndex = static_cast<int16_t>(group);
}

const b2Shape* PhysicsFixture::ApplyPoints(const char* objectName, float offsetX, float offsetY,
                                           PhysicsKitShapes* shapes) const
{
    const b2Vec2 offset(offsetX, offsetY);
    // The offset goes into a copy, so one record can be bound many times with different offsets.
    std::vector<b2Vec2> moved;
    moved.reserve(points.size());
    for (const PhysicsPoint& p : points)
        moved.emplace_back(p.x + offsetX, p.y + offsetY);
    const int32_t count = static_cast<int32_t>(moved.size());
    switch (shape)
    {
        case PhysicsShapeKind::None:
            return nullptr;
        case PhysicsShapeKind::Circle:
            return PhysicsKit_SetCircle(&shapes->circle, radius, offset) ? &shapes->circle : nullptr;
        case PhysicsShapeKind::Box:
            return PhysicsKit_SetBox(&shapes->polygon, halfWidth, halfHeight, offset) ? &shapes->polygon
                                                                                      : nullptr;
        case PhysicsShapeKind::Edge:
            // The count is tested first, so both elements exist when they are read.
            return count == 2 && PhysicsKit_SetEdge(&shapes->edge, moved[0], moved[1]) ? &shapes->edge
                                                                                       : nullptr;
        case PhysicsShapeKind::Polygon:
            if (count <= 2)
            {
                KQError("Too few vertices in polygon shape fixture for %s", objectName);
                return nullptr;
            }
            // The result points into `shapes`: it lasts as long as that storage, and until the
            // next box or polygon is built there, as both use the same member.
            return PhysicsKit_SetPolygon(&shapes->polygon, moved.data(), count) ? &shapes->polygon : nullptr;
        case PhysicsShapeKind::Chain:
            return PhysicsKit_SetChain(&shapes->chain, moved.data(), count, chainLoop) ? &shapes->chain
                                                                                       : nullptr;
    }
    return nullptr;
}
