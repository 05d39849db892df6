// The "Game.." family's collision queries: where instances and tilemaps meet points, shapes and the
// caller placed elsewhere (place_*, position_*, instance_place*, instance_position*, collision_*),
// and the tilemap tests under them. A handle argument is an instance target, a tilemap reference or
// an array of either; tilemaps are tested cell by cell against the tiles of their tileset's
// collision sprite. Main thread only.
#pragma once

#include <cstdint>

class CDsList;
class Instance;
class QFLObject;
struct RValue;

// The reference type of a tilemap layer element (its index is the element id).
constexpr int32_t GAME_TILEMAP_REF_TYPE = 0x0100000C;

// The tilemap tests. `tilemap` is the element id in the room the layer functions act on. A hit
// with a list appends the tilemap's reference once and returns; the result is true on a hit. A
// tilemap whose tileset is missing raises "<test>() - could not find tileset for this map" and is
// false; a missing element, tile data, collision sprite or a tileset whose tiles cannot be laid
// out (tile size 0, a sprite narrower than a tile) is false without an error.
bool Tilemap_PointPlace(int32_t tilemap, CDsList* list, float x, float y);
bool Tilemap_CollisionRect(int32_t tilemap, CDsList* list, bool precise, float x1, float y1, float x2,
                           float y2);
// The ellipse inscribed in the rectangle.
bool Tilemap_CollisionEllipse(int32_t tilemap, CDsList* list, bool precise, float x1, float y1, float x2,
                              float y2);
bool Tilemap_CollisionLine(int32_t tilemap, CDsList* list, bool precise, float x1, float y1, float x2,
                           float y2);
// The instance placed at (x, y) against the tiles; its position and box are as before afterwards.
bool Tilemap_InstancePlace(int32_t tilemap, CDsList* list, Instance* instance, bool precise, float x,
                           float y);

// What the caller placed at (x, y) would touch first of the handle (read, never written): the
// instance's reference payload (id with the instance type in the high word), the tilemap handle's
// payload, or -1. A caller that is not an instance raises "current self is not an instance"; a
// reference of another type raises "Collision test being called with handle that isn't a tilemap,
// instance or object %d\n" and (inside a try) goes on as an instance target.
int64_t Collision_PlaceHandle(QFLObject* caller, const RValue* handle, float x, float y);

// The family's collision rows, in the family's order; InitGameFunctions adds them first.
void Game_RegisterCollisionFunctions();
