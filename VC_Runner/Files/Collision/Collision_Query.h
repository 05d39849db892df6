// The collision queries: which instance is at a point or inside a shape, or would touch the caller at
// another place, and the counting and nearest queries. One numeric target each: -3 every active
// instance, 0..99999 an object with its descendants, 100000 and above one instance id; any other
// negative value finds nothing. Dead, deactivated and deferred-destroy instances are never found.
// Rectangle, line and placement queries search the collision tree of the class when the target takes
// part in collisions, else they walk the instances; every hit is confirmed by the exact shape test.
// The list forms append each hit to the list (a pointer value) and return null. Main thread only.
#pragma once

#include <cstdint>

class CDsList;
class Instance;
class QFLObject;

// What a query on a target walks.
enum class CollisionPath
{
    Nothing,
    Linear,
    Tree,
};
// Chooses the path for rectangle, line and placement queries, making the target's instances enter
// the trees the first time a query needs them there.
CollisionPath CollisionTree_PrepareTarget(int32_t target);
// The collision class of a caller: its own for an instance, 0 otherwise.
int32_t CollisionTree_ClassOfCaller(QFLObject* caller);

Instance* Command_CollisionPoint(QFLObject* caller, int32_t target, bool precise, bool notme, CDsList* list, float x,
                                 float y);
Instance* Command_CollisionEllipse(QFLObject* caller, int32_t target, bool precise, bool notme, CDsList* list,
                                   float x1, float y1, float x2, float y2);
Instance* Command_CollisionRectangle(QFLObject* caller, int32_t collisionClass, int32_t target, bool precise,
                                     bool notme, CDsList* list, float x1, float y1, float x2, float y2);
Instance* Command_CollisionLine(QFLObject* caller, int32_t collisionClass, int32_t target, bool precise, bool notme,
                                CDsList* list, float x1, float y1, float x2, float y2);
Instance* Command_InstancePosition(int32_t collisionClass, int32_t target, CDsList* list, float x, float y);
bool Command_PositionEmpty(int32_t collisionClass, int32_t target, float x, float y);

// Placement queries: the caller, which must be an instance ("current self is not an instance"
// otherwise), is moved to (x, y) for the test and put back.
Instance* Command_InstancePlace(QFLObject* caller, int32_t target, CDsList* list, float x, float y);
bool Command_PlaceEmpty(QFLObject* caller, int32_t target, float x, float y);
// True when no solid instance of the caller's class would touch it.
bool Command_PlaceFree(QFLObject* caller, float x, float y);
bool Command_PlaceMeeting(QFLObject* caller, int32_t target, float x, float y);

// The number of matching instances, counting pending object changes and activations.
int32_t Command_InstanceNumber(int32_t target);
// The instance nearest to or furthest from (x, y) among every instance or an object's; ties keep the
// earlier instance in walk order; the caller is not excluded.
Instance* Command_InstanceNearest(int32_t target, float x, float y);
Instance* Command_InstanceFurthest(int32_t target, float x, float y);

// The linear walk alone, for the rectangle, line and placement queries (the tree's answers must match
// it).
Instance* Collision_LinearRectangle(QFLObject* caller, int32_t collisionClass, int32_t target, bool precise,
                                    bool notme, CDsList* list, float x1, float y1, float x2, float y2);
Instance* Collision_LinearLine(QFLObject* caller, int32_t collisionClass, int32_t target, bool precise, bool notme,
                               CDsList* list, float x1, float y1, float x2, float y2);
Instance* Collision_LinearPlace(Instance* caller, int32_t target, CDsList* list, float x, float y);
