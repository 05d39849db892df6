/*
 * Implements the script built-ins for physics and registers them from one table. A typical handler
 * converts its script arguments, fetches what it works on through a Need... helper, and passes the
 * work to the world, body, fixture or joint classes. Those helpers raise the script error
 * themselves and return null, so a handler just leaves quietly on null. Nothing is kept here
 * between calls: the state lives in the running room's world, in the instances' body records and
 * in fixtures and joints looked up by id. Script lengths are in pixels and are multiplied by the
 * world's scale here for shapes, points and force positions, so a world must exist before those
 * calls.
 */
#include "Function/Function_Physics.h"

#include <climits>
#include <cmath>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Iterator.h"
#include "Object/QFLObject.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_Particles.h"
#include "Physics/Physics_World.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"
#include "Support/DS_List.h"
#include "Support/DS_Tables.h"

// Expands to the signature that a BuiltinFunction table entry needs, so handler bodies can use
// result, self, other, argc and args without declaring them. The maybe_unused marks keep handlers
// that ignore some of these free of warnings. It also works after a template header, as the group
// queries use it.
#define PHYSICS_BUILTIN(name)                                                                                \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] QFLObject* self,                             \
              [[maybe_unused]] QFLObject* other, [[maybe_unused]] int32_t argc,                              \
              [[maybe_unused]] RValue* args)

namespace
{
// Float pi for the degree-to-radian conversions of the overlap test and the extended particle
// drawing: 90 degrees becomes 90 * 3.1415927 / 180, about 1.5708.
constexpr float kPhysicsBuiltinPi = 3.1415927f;
// Type tag that a sprite argument must carry when it is a typed reference; ParticleSprite passes
// it to the reference check.
constexpr int32_t kPhysicsSpriteRefType = 0x1000001;
constexpr int32_t kPhysicsObjectIndexLimit = 100000;
// Default text of NeedWorld. Many handlers pass their own text with the built-in's name in it, so
// changing this one changes only part of the messages.
constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kNoBody = "The instance does not have an associated physics representation";
constexpr const char* kNoFixture = "The physics fixture does not exist";
constexpr const char* kNoJoint = "A joint does not exist";

// Quiet lookup: null stands both for no running room and for a room without a world, and no error
// is raised. JointPair relies on this to choose its message.
PhysicsWorld* RoomWorld()
{
    return Run_Room != nullptr ? Run_Room->m_physicsWorld : nullptr;
}

// The running room's world; the error `text` and null when there is none.
PhysicsWorld* NeedWorld(const char* text = kNoWorld)
{
    PhysicsWorld* world = RoomWorld();
    if (world == nullptr) KQErrorText(text);
    return world;
}

// The world settings rows: the room first ("no room"), then its world.
PhysicsWorld* NeedRoomWorld()
{
    // RoomWorld folds both failures into one null, so the room has to be tested first; otherwise a
    // missing room would be reported with the missing-world text.
    if (Run_Room == nullptr)
    {
        KQErrorText(kNoRoom);
        return nullptr;
    }
    return NeedWorld();
}

// The calling instance's body record; "no body" and null when it has none.
PhysicsObject* NeedBody(QFLObject* self)
{
    // Two steps can come out empty: the caller may not be an instance at all, such as a struct, or
    // it may be an instance without a body record.
    Instance* instance = Instance_From(self);
    PhysicsObject* body = instance != nullptr ? instance->physicsObject : nullptr;
    // A record can exist while its inner body pointer is null. Both count as having no body, so
    // callers may use the returned record's body without testing it again.
    if (body == nullptr || body->body == nullptr)
    {
        KQErrorText(kNoBody);
        return nullptr;
    }
    return body;
}

// Resolves argument i, a fixture id as returned by physics_fixture_create, to its fixture. An
// unknown id raises the missing-fixture error and gives null, and the caller must then stop
// without raising a second error.
PhysicsFixture* NeedFixture(const RValue* args, int32_t i)
{
    PhysicsFixture* fixture = PhysicsFixture::Find(KQGetInt32(args, i));
    if (fixture == nullptr) KQErrorText(kNoFixture);
    return fixture;
}

// The same contract as NeedFixture, for joint ids: an unknown id raises the missing-joint error
// and gives null.
PhysicsJoint* NeedJoint(const RValue* args, int32_t i)
{
    PhysicsJoint* joint = PhysicsJoint::Find(KQGetInt32(args, i));
    if (joint == nullptr) KQErrorText(kNoJoint);
    return joint;
}

// True when any one of the mask's flag bits is set; the bits are not required together.
// ForEachTarget passes over such instances.
bool Skipped(const Instance* instance)
{
    return (instance->m_instanceFlags & INSTANCE_SKIP_MASK) != 0;
}

// Calls `f` with each live instance of the target, as `with` resolves it; `f` returns false to stop.
template <typename F> void ForEachTarget(int32_t target, QFLObject* self, QFLObject* other, F&& f)
{
    InstanceIterator it;
    InstanceIterator::Position at = it.Start(target, self, other, false);
    // The position is advanced first and then read again, in that order. A null from Current ends
    // the walk, so a target that matches nothing simply never calls the callback.
    for (QFLObject* o = it.Current(at); o != nullptr; it.Next(&at), o = it.Current(at))
    {
        Instance* instance = Instance_From(o);
        // The walk yields plain objects, so the conversion to Instance can fail; such entries are
        // passed over without ending the loop.
        if (instance == nullptr || Skipped(instance)) continue;
        // A false from the callback ends the whole walk, not just this step. Searches for a first
        // match use this, while handlers acting on every target return true.
        if (!f(instance)) return;
    }
}

// A joint creator's instance argument: -1 the caller, -2 the other instance, below 100000 an
// object's first instance, else an instance id; "Unable to find instance: %d" and null otherwise.
Instance* JointInstance(const RValue* args, int32_t i, QFLObject* self, QFLObject* other)
{
    const int32_t value = KQGetInt32(args, i);
    Instance* found = nullptr;
    // Negative values other than -1 and -2 are never searched, so a target that would mean several
    // instances or none falls through to the error below. For example, -3 leaves found null and
    // reports "Unable to find instance: -3".
    if (value == -1 || value == -2 || value >= 0)
        ForEachTarget(value, self, other,
                      [&](Instance* instance)
                      {
                          // Returning false straight after the first match means that an object
                          // index gives its first live instance, even when many exist.
                          found = instance;
                          return false;
                      });
    // Also reached for a well-formed value that matches no live instance, such as an object with
    // no instances in the room.
    if (found == nullptr) KQError("Unable to find instance: %d", value);
    return found;
}

// Both joint instances (first, then second), their bodies and the world, in the order of the
// checks: the missing-body error `noBody` when the world exists, the no-world error otherwise.
bool JointPair(const RValue* args, QFLObject* self, QFLObject* other, const char* noBody, PhysicsObject** a,
               PhysicsObject** b)
{
    // The second argument is resolved only after the first has succeeded, so a call with two bad
    // instances raises one error, about the first.
    Instance* first = JointInstance(args, 0, self, other);
    if (first == nullptr) return false;
    Instance* second = JointInstance(args, 1, self, other);
    if (second == nullptr) return false;
    *a = first->physicsObject;
    *b = second->physicsObject;
    // The out pointers are already written at this point, possibly with null, so callers may use
    // them only after a true result.
    if (*a == nullptr || *b == nullptr)
    {
        // In a room without a world the missing body is only a consequence, so the message names
        // the world instead. With a world present, the text with the built-in's own name is used.
        KQErrorText(RoomWorld() != nullptr ? noBody : kNoWorld);
        return false;
    }
    return true;
}

// Shorthand for the float conversion. The physics classes take floats, so script reals lose their
// double precision here; the ray cast reads its end points as doubles instead.
float Arg(const RValue* args, int32_t i)
{
    return KQGetFloat(args, i);
}

// Resolves argument i to a buffer in two stages, the reference check against the table's capacity
// and then the lookup of the slot. Null means that the caller must stop.
IBuffer* NeedBuffer(const RValue* args, int32_t i)
{
    // A negative index means that the reference check rejected the argument, so this returns
    // without adding the error text below.
    const int32_t index = KQGetRef(args, i, BUFFER_REF_TYPE, Buffer_Capacity(), nullptr, false, false);
    if (index < 0) return nullptr;
    IBuffer* buffer = Buffer_Data(index);
    // An index within the capacity can still point at an empty slot, for example after the buffer
    // was deleted; that case gets its own error.
    if (buffer == nullptr) KQErrorText("Illegal Buffer Index");
    return buffer;
}

// ---- World ---------------------------------------------------------------------------------------

PHYSICS_BUILTIN(F_PhysicsWorldCreate)
{
    // The number of metres per pixel: with a scale of 0.1, a length of 32 pixels becomes 3.2 in
    // the world.
    const float scale = Arg(args, 0);
    // Tested before the scale, so a call without a room reports the room even when the scale is
    // bad too.
    if (Run_Room == nullptr)
    {
        KQErrorText(kNoRoom);
        return;
    }
    // Every conversion divides by the scale.
    if (!(scale > 0) || !std::isfinite(scale))
    {
        KQErrorText("physics_world_create: the pixels-to-metres scale must be a positive number");
        return;
    }
    // The world is attached to the running room, which is where RoomWorld finds it for the other
    // built-ins. They fail with the missing-world error until this has run.
    PhysicsWorld_CreateForRoom(Run_Room, scale);
}

PHYSICS_BUILTIN(F_PhysicsWorldGravity)
{
    // The arguments are converted before the world is looked up, so a conversion error comes ahead
    // of a missing-room or missing-world error. Gravity is passed on without applying the scale.
    const float x = Arg(args, 0), y = Arg(args, 1);
    if (PhysicsWorld* world = NeedRoomWorld()) world->SetGravity(x, y);
}

PHYSICS_BUILTIN(F_PhysicsWorldUpdateSpeed)
{
    // The value is stored directly in the world's field; nothing is stepped or recalculated by
    // this call.
    const int32_t speed = KQGetInt32(args, 0);
    if (PhysicsWorld* world = NeedRoomWorld()) world->updateSpeed = speed;
}

PHYSICS_BUILTIN(F_PhysicsWorldUpdateIterations)
{
    const int32_t iterations = KQGetInt32(args, 0);
    if (PhysicsWorld* world = NeedRoomWorld()) world->iterations = iterations;
}

PHYSICS_BUILTIN(F_PhysicsWorldDrawDebug)
{
    // Unlike the settings above, this uses NeedWorld, so a missing room is reported with the
    // missing-world text.
    const uint32_t flags = KQGetUint32(args, 0);
    if (PhysicsWorld* world = NeedWorld()) world->DrawDebug(flags);
}

PHYSICS_BUILTIN(F_PhysicsPauseEnable)
{
    // Only the world's paused flag changes, in either direction: false resumes a world that was
    // paused by an earlier call.
    const bool pause = KQGetBool(args, 0);
    if (PhysicsWorld* world =
            NeedWorld("physics_pause_enable() The current room does not have a physics world representation"))
        world->paused = pause;
}

// ---- Fixtures ------------------------------------------------------------------------------------

PHYSICS_BUILTIN(F_PhysicsFixtureCreate)
{
    // Scripts get the id, never a pointer. The other fixture built-ins turn it back into the
    // fixture through NeedFixture, and no world is needed yet.
    result->SetReal(PhysicsFixture::Create()->id);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetKinematic)
{
    // The fixture setters share this shape: an unknown id raises the error inside NeedFixture and
    // the call ends there, before the remaining arguments are read.
    if (PhysicsFixture* f = NeedFixture(args, 0)) f->SetKinematic();
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetAwake)
{
    if (PhysicsFixture* f = NeedFixture(args, 0)) f->SetAwake(KQGetBool(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetDensity)
{
    if (PhysicsFixture* f = NeedFixture(args, 0)) f->SetDensity(Arg(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetRestitution)
{
    if (PhysicsFixture* f = NeedFixture(args, 0)) f->SetRestitution(Arg(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetFriction)
{
    if (PhysicsFixture* f = NeedFixture(args, 0)) f->SetFriction(Arg(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetCollisionGroup)
{
    // The group is a signed integer, so it is read as int32 rather than through Arg; a negative
    // group keeps its sign.
    if (PhysicsFixture* f = NeedFixture(args, 0)) f->SetCollisionGroup(KQGetInt32(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetSensor)
{
    if (PhysicsFixture* f = NeedFixture(args, 0)) f->SetSensor(KQGetBool(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetLinearDamping)
{
    if (PhysicsFixture* f = NeedFixture(args, 0)) f->SetLinearDamping(Arg(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetAngularDamping)
{
    if (PhysicsFixture* f = NeedFixture(args, 0)) f->SetAngularDamping(Arg(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetCircleShape)
{
    PhysicsFixture* f = NeedFixture(args, 0);
    if (f == nullptr) return;
    // The radius is stored already scaled: 16 pixels at a scale of 0.1 become 1.6. The world must
    // therefore exist when the shape is set, not only when the fixture is bound.
    if (PhysicsWorld* world = NeedWorld()) f->SetCircleShape(Arg(args, 1) * world->scale);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetBoxShape)
{
    PhysicsFixture* f = NeedFixture(args, 0);
    // The fixture is checked before the world, so a bad id in a room without a world reports the
    // fixture only.
    if (f == nullptr) return;
    if (PhysicsWorld* world = NeedWorld())
        f->SetBoxShape(Arg(args, 1) * world->scale, Arg(args, 2) * world->scale);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetEdgeShape)
{
    PhysicsFixture* f = NeedFixture(args, 0);
    if (f == nullptr) return;
    if (PhysicsWorld* world = NeedWorld())
    {
        // Both end points are scaled by the same factor, x and y alike, so the edge keeps its
        // direction.
        const float s = world->scale;
        f->SetEdgeShape(Arg(args, 1) * s, Arg(args, 2) * s, Arg(args, 3) * s, Arg(args, 4) * s);
    }
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetPolygonShape)
{
    // Takes no lengths and so needs no world; the corners follow through
    // physics_fixture_add_point, which does the scaling.
    if (PhysicsFixture* f = NeedFixture(args, 0)) f->SetPolygonShape();
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetChainShape)
{
    // The second argument is a yes-or-no value passed on to the chain. Its points come afterwards,
    // as with the polygon.
    if (PhysicsFixture* f = NeedFixture(args, 0)) f->SetChainShape(KQGetBool(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsFixtureAddPoint)
{
    PhysicsFixture* f = NeedFixture(args, 0);
    if (f == nullptr) return;
    PhysicsWorld* world = NeedWorld();
    if (world == nullptr) return;
    // The point is scaled to world units first. AddPoint returning false is what triggers the
    // error, so the shape rules named in the text are enforced by the fixture and not here.
    if (!f->AddPoint(Arg(args, 1) * world->scale, Arg(args, 2) * world->scale))
        KQErrorText(
            "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
}

// Common body of both bind built-ins. It binds one fixture to each live instance that the target
// resolves to. Since self is passed for other as well, a target of -2 also means the caller here,
// unlike in the joint creators.
void FixtureBind(RValue* result, QFLObject* self, const RValue* args, float offsetX, float offsetY)
{
    // Set before the checks, so a missing fixture or world leaves -1 as the script's result.
    result->SetReal(-1);
    PhysicsFixture* f = NeedFixture(args, 0);
    if (f == nullptr) return;
    PhysicsWorld* world = NeedWorld("Cannot bind a fixture if no physics world exists for the current room");
    if (world == nullptr) return;
    // Overwritten for each instance in turn: if a target matches three instances, all three are
    // bound and the script receives only the third id. With no match it stays -1.
    int32_t bound = -1;
    // The caller stands for both self and other.
    ForEachTarget(KQGetInt32(args, 1), self, self,
                  [&](Instance* instance)
                  {
                      bound = world->BindFixture(f, instance, false, offsetX, offsetY);
                      return true;
                  });
    result->SetReal(bound);
}

PHYSICS_BUILTIN(F_PhysicsFixtureBind)
{
    // The plain form is the extended one with both offsets at zero.
    FixtureBind(result, self, args, 0, 0);
}

PHYSICS_BUILTIN(F_PhysicsFixtureBindExt)
{
    // The offsets are converted before the fixture id is checked, and no scale is applied to them
    // here, unlike the lengths given to the shape setters.
    FixtureBind(result, self, args, Arg(args, 2), Arg(args, 3));
}

PHYSICS_BUILTIN(F_PhysicsFixtureDelete)
{
    // The id goes straight to the fixture class without NeedFixture, so this handler raises no
    // missing-fixture error of its own. No world is needed either.
    PhysicsFixture::Delete(KQGetInt32(args, 0));
}

// ---- Bodies --------------------------------------------------------------------------------------

// The caller's body, then the world ("no body; no world").
bool BodyAndWorld(QFLObject* self, PhysicsObject** body, PhysicsWorld** world)
{
    *body = NeedBody(self);
    // Stops here so that a caller with neither a body nor a world gets a single error. The world
    // pointer is then left unset, and callers may use it only after a true result.
    if (*body == nullptr) return false;
    *world = NeedWorld();
    return *world != nullptr;
}

PHYSICS_BUILTIN(F_PhysicsApplyForce)
{
    PhysicsObject* body;
    PhysicsWorld* world;
    if (!BodyAndWorld(self, &body, &world)) return;
    // Only the first two arguments, the point of application, are lengths and get scaled. The
    // force components go in unchanged: at a scale of 0.1, (100, 50, 8, 0) becomes (10, 5, 8, 0).
    body->ApplyForce(Arg(args, 0) * world->scale, Arg(args, 1) * world->scale, Arg(args, 2), Arg(args, 3));
}

PHYSICS_BUILTIN(F_PhysicsApplyImpulse)
{
    PhysicsObject* body;
    PhysicsWorld* world;
    if (!BodyAndWorld(self, &body, &world)) return;
    // Same split as for the force: the position is scaled and the impulse vector is not.
    body->ApplyImpulse(Arg(args, 0) * world->scale, Arg(args, 1) * world->scale, Arg(args, 2), Arg(args, 3));
}

PHYSICS_BUILTIN(F_PhysicsApplyAngularImpulse)
{
    PhysicsObject* body;
    PhysicsWorld* world;
    // The world is not used for the value itself, but the check is kept, so a missing world is
    // still reported.
    if (!BodyAndWorld(self, &body, &world)) return;
    body->ApplyAngularImpulse(Arg(args, 0));
}

PHYSICS_BUILTIN(F_PhysicsApplyLocalForce)
{
    PhysicsObject* body;
    PhysicsWorld* world;
    if (!BodyAndWorld(self, &body, &world)) return;
    // The point is scaled as for the plain force; the local variant differs in the body method
    // that receives it.
    body->ApplyLocalForce(Arg(args, 0) * world->scale, Arg(args, 1) * world->scale, Arg(args, 2),
                          Arg(args, 3));
}

PHYSICS_BUILTIN(F_PhysicsApplyLocalImpulse)
{
    PhysicsObject* body;
    PhysicsWorld* world;
    if (!BodyAndWorld(self, &body, &world)) return;
    body->ApplyLocalImpulse(Arg(args, 0) * world->scale, Arg(args, 1) * world->scale, Arg(args, 2),
                            Arg(args, 3));
}

PHYSICS_BUILTIN(F_PhysicsApplyTorque)
{
    // Asks for the body only, so unlike the angular impulse this raises no missing-world error.
    if (PhysicsObject* body = NeedBody(self)) body->ApplyTorque(Arg(args, 0));
}

PHYSICS_BUILTIN(F_PhysicsMassProperties)
{
    PhysicsObject* body;
    PhysicsWorld* world;
    if (!BodyAndWorld(self, &body, &world)) return;
    // The two middle arguments are lengths and are scaled; the first and last are passed as given.
    body->SetMassData(Arg(args, 0), Arg(args, 1) * world->scale, Arg(args, 2) * world->scale, Arg(args, 3));
}

PHYSICS_BUILTIN(F_PhysicsDrawDebug)
{
    PhysicsWorld* world = NeedWorld();
    if (world == nullptr) return;
    Instance* instance = Instance_From(self);
    // Passes the inverse scale, which turns world units back into pixels for drawing: a scale of
    // 0.1 gives a factor of 10.
    if (instance != nullptr) PhysicsObject::DrawDebug(instance->physicsObject, 1.0f / world->scale);
}

PHYSICS_BUILTIN(F_PhysicsTestOverlap)
{
    // All four arguments are converted before the body and world checks, because the callback
    // below needs them as plain values.
    const float x = Arg(args, 0), y = Arg(args, 1), angle = Arg(args, 2);
    int32_t target = KQGetInt32(args, 3);
    PhysicsObject* body;
    PhysicsWorld* world;
    if (!BodyAndWorld(self, &body, &world)) return;
    // Cannot be null here: BodyAndWorld has already succeeded, and that requires the caller to be
    // an instance.
    Instance* caller = Instance_From(self);
    // Self is replaced by the caller's own instance id, so from here on it is resolved as any
    // other instance id would be.
    if (target == -1) target = caller->m_id;
    bool overlap = false;
    ForEachTarget(target, self, other,
                  [&](Instance* instance)
                  {
                      // The position is scaled and the angle changes from degrees to radians, so a
                      // script value of 90 arrives as about 1.5708.
                      overlap = world->TestOverlap(caller, instance, x * world->scale, y * world->scale,
                                                   angle * kPhysicsBuiltinPi / 180.0f);
                      // Stops at the first overlapping instance. This also keeps a later instance
                      // that does not overlap from overwriting the true result.
                      return !overlap;
                  });
    // A target without live instances leaves the flag false, so the script gets 0.
    result->SetReal(overlap ? 1 : 0);
}

PHYSICS_BUILTIN(F_PhysicsRemoveFixture)
{
    const int32_t target = KQGetInt32(args, 0);
    const int32_t bound = KQGetInt32(args, 1);
    result->SetReal(-1);
    // The world itself is not used; the check only makes a call in a room without one raise the
    // error and return -1.
    if (NeedWorld() == nullptr) return;
    ForEachTarget(target, self, other,
                  [&](Instance* instance)
                  {
                      // Targets without a body record are passed over and leave the result as it
                      // was. The script receives 1 or 0 from the last target that had a record, or
                      // -1 if none had.
                      if (instance->physicsObject != nullptr)
                          result->SetReal(instance->physicsObject->RemoveFixture(bound) ? 1 : 0);
                      return true;
                  });
}

PHYSICS_BUILTIN(F_PhysicsGetFriction)
{
    // The -1 is what the script sees if the caller has no body; otherwise it is overwritten by the
    // value of the bound fixture whose id is the argument.
    result->SetReal(-1);
    if (PhysicsObject* body = NeedBody(self)) result->SetReal(body->GetFriction(KQGetInt32(args, 0)));
}

PHYSICS_BUILTIN(F_PhysicsGetDensity)
{
    result->SetReal(-1);
    if (PhysicsObject* body = NeedBody(self)) result->SetReal(body->GetDensity(KQGetInt32(args, 0)));
}

PHYSICS_BUILTIN(F_PhysicsGetRestitution)
{
    result->SetReal(-1);
    if (PhysicsObject* body = NeedBody(self)) result->SetReal(body->GetRestitution(KQGetInt32(args, 0)));
}

PHYSICS_BUILTIN(F_PhysicsSetFriction)
{
    // The setter returns 0 whether or not it found a body; a failure shows only through the error.
    result->SetReal(0);
    const float value = Arg(args, 1);
    // Negative friction is raised to zero before it reaches the body: -0.5 is stored as 0, while
    // 0.3 passes unchanged. The density and restitution setters below pass their values on as
    // given.
    if (PhysicsObject* body = NeedBody(self)) body->SetFriction(KQGetInt32(args, 0), value < 0 ? 0 : value);
}

PHYSICS_BUILTIN(F_PhysicsSetDensity)
{
    result->SetReal(0);
    if (PhysicsObject* body = NeedBody(self)) body->SetDensity(KQGetInt32(args, 0), Arg(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsSetRestitution)
{
    result->SetReal(0);
    if (PhysicsObject* body = NeedBody(self)) body->SetRestitution(KQGetInt32(args, 0), Arg(args, 1));
}

// ---- Joints --------------------------------------------------------------------------------------

PHYSICS_BUILTIN(F_PhysicsJointDistanceCreate)
{
    // The joint creators follow one pattern: start from -1, resolve both instances, then the
    // world, and return the new joint's id. Each failure on the way raises its error and leaves
    // -1.
    result->SetReal(-1);
    PhysicsObject *a, *b;
    // The text passed here is used only when a world exists but one of the two instances lacks a
    // body record.
    if (!JointPair(
            args, self, other,
            "physics_joint_distance_create: An instance does not have an associated physics representation",
            &a, &b))
        return;
    // Arguments 0 and 1 were consumed by JointPair, so the joint's own parameters start at 2. They
    // are handed to the world without being scaled here, and the same holds for the creators
    // below.
    if (PhysicsWorld* world = NeedWorld())
        result->SetReal(world->CreateDistanceJoint(a, b, Arg(args, 2), Arg(args, 3), Arg(args, 4),
                                                   Arg(args, 5), KQGetBool(args, 6)));
}

PHYSICS_BUILTIN(F_PhysicsJointRopeCreate)
{
    result->SetReal(-1);
    PhysicsObject *a, *b;
    if (!JointPair(
            args, self, other,
            "physics_rope_distance_create: An instance does not have an associated physics representation",
            &a, &b))
        return;
    if (PhysicsWorld* world = NeedWorld())
        result->SetReal(world->CreateRopeJoint(a, b, Arg(args, 2), Arg(args, 3), Arg(args, 4), Arg(args, 5),
                                               Arg(args, 6), KQGetBool(args, 7)));
}

PHYSICS_BUILTIN(F_PhysicsJointRevoluteCreate)
{
    result->SetReal(-1);
    PhysicsObject *a, *b;
    if (!JointPair(
            args, self, other,
            "physics_joint_revolute_create: An instance does not have an associated physics representation",
            &a, &b))
        return;
    // Argument positions matter, as numbers and yes-or-no values are mixed: 6, 9 and 10 are read
    // as bools and the others as floats. Reordering them would still compile.
    if (PhysicsWorld* world = NeedWorld())
        result->SetReal(world->CreateRevoluteJoint(a, b, Arg(args, 2), Arg(args, 3), Arg(args, 4),
                                                   Arg(args, 5), KQGetBool(args, 6), Arg(args, 7),
                                                   Arg(args, 8), KQGetBool(args, 9), KQGetBool(args, 10)));
}

PHYSICS_BUILTIN(F_PhysicsJointPrismaticCreate)
{
    result->SetReal(-1);
    PhysicsObject *a, *b;
    if (!JointPair(
            args, self, other,
            "physics_joint_prismatic_create: An instance does not have an associated physics representation",
            &a, &b))
        return;
    // Thirteen script arguments in all, 0 to 12, which must agree with the count in the table row;
    // 8, 11 and 12 are the bools.
    if (PhysicsWorld* world = NeedWorld())
        result->SetReal(world->CreatePrismaticJoint(
            a, b, Arg(args, 2), Arg(args, 3), Arg(args, 4), Arg(args, 5), Arg(args, 6), Arg(args, 7),
            KQGetBool(args, 8), Arg(args, 9), Arg(args, 10), KQGetBool(args, 11), KQGetBool(args, 12)));
}

PHYSICS_BUILTIN(F_PhysicsJointPulleyCreate)
{
    result->SetReal(-1);
    PhysicsObject *a, *b;
    if (!JointPair(
            args, self, other,
            "physics_joint_pulley_create: An instance does not have an associated physics representation", &a,
            &b))
        return;
    if (PhysicsWorld* world = NeedWorld())
        result->SetReal(world->CreatePulleyJoint(a, b, Arg(args, 2), Arg(args, 3), Arg(args, 4), Arg(args, 5),
                                                 Arg(args, 6), Arg(args, 7), Arg(args, 8), Arg(args, 9),
                                                 Arg(args, 10), KQGetBool(args, 11)));
}

PHYSICS_BUILTIN(F_PhysicsJointWheelCreate)
{
    result->SetReal(-1);
    PhysicsObject *a, *b;
    if (!JointPair(
            args, self, other,
            "physics_joint_wheel_create: An instance does not have an associated physics representation", &a,
            &b))
        return;
    if (PhysicsWorld* world = NeedWorld())
        result->SetReal(world->CreateWheelJoint(a, b, Arg(args, 2), Arg(args, 3), Arg(args, 4), Arg(args, 5),
                                                KQGetBool(args, 6), Arg(args, 7), Arg(args, 8), Arg(args, 9),
                                                Arg(args, 10), KQGetBool(args, 11)));
}

PHYSICS_BUILTIN(F_PhysicsJointGearCreate)
{
    result->SetReal(-1);
    PhysicsObject *a, *b;
    if (!JointPair(
            args, self, other,
            "physics_joint_gear_create: An instance does not have an associated physics representation", &a,
            &b))
        return;
    // A gear ties together two existing joints, so both ids must resolve before it can be made.
    // They are checked after the instances and before the world, which fixes which error appears
    // first.
    PhysicsJoint* joint1 = NeedJoint(args, 2);
    if (joint1 == nullptr) return;
    PhysicsJoint* joint2 = NeedJoint(args, 3);
    if (joint2 == nullptr) return;
    if (PhysicsWorld* world = NeedWorld())
        result->SetReal(world->CreateGearJoint(a, b, joint1, joint2, Arg(args, 4)));
}

PHYSICS_BUILTIN(F_PhysicsJointWeldCreate)
{
    result->SetReal(-1);
    PhysicsObject *a, *b;
    if (!JointPair(
            args, self, other,
            "physics_joint_weld_create: An instance does not have an associated physics representation", &a,
            &b))
        return;
    if (PhysicsWorld* world = NeedWorld())
        result->SetReal(world->CreateWeldJoint(a, b, Arg(args, 2), Arg(args, 3), Arg(args, 4), Arg(args, 5),
                                               Arg(args, 6), KQGetBool(args, 7)));
}

PHYSICS_BUILTIN(F_PhysicsJointFrictionCreate)
{
    result->SetReal(-1);
    PhysicsObject *a, *b;
    if (!JointPair(
            args, self, other,
            "physics_joint_friction_create: An instance does not have an associated physics representation",
            &a, &b))
        return;
    if (PhysicsWorld* world = NeedWorld())
        result->SetReal(world->CreateFrictionJoint(a, b, Arg(args, 2), Arg(args, 3), Arg(args, 4),
                                                   Arg(args, 5), KQGetBool(args, 6)));
}

PHYSICS_BUILTIN(F_PhysicsJointEnableMotor)
{
    // The lookup serves to raise the missing-joint error; the change itself goes through the
    // static method by id.
    if (PhysicsJoint* joint = NeedJoint(args, 0)) PhysicsJoint::EnableMotor(joint->id, KQGetBool(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsJointGetValue)
{
    // No default is written: with an unknown joint the result keeps whatever it held on entry. The
    // second argument selects which of the joint's values is read.
    if (PhysicsJoint* joint = NeedJoint(args, 0)) result->SetReal(joint->GetValue(KQGetInt32(args, 1)));
}

PHYSICS_BUILTIN(F_PhysicsJointSetValue)
{
    // Uses the same kind of value selector as the getter, followed by the new number.
    if (PhysicsJoint* joint = NeedJoint(args, 0)) joint->SetValue(KQGetInt32(args, 1), Arg(args, 2));
}

PHYSICS_BUILTIN(F_PhysicsJointDelete)
{
    const int32_t id = KQGetInt32(args, 0);
    // The id is passed on without a joint lookup, so this handler raises no missing-joint error of
    // its own; only a missing world is reported here.
    if (NeedWorld() != nullptr) PhysicsJoint::Destroy(id);
}

// ---- Particles -----------------------------------------------------------------------------------

PHYSICS_BUILTIN(F_PhysicsParticleCreate)
{
    result->SetReal(-1);
    PhysicsWorld* world =
        NeedWorld("physics_particle_create() The current room does not have a physics world representation");
    if (world == nullptr) return;
    // Coordinates are passed unscaled, in contrast to the fixture shapes. Flags are read as
    // unsigned so that the top bit can be used.
    result->SetReal(world->CreateParticle(KQGetUint32(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3),
                                          Arg(args, 4), KQGetInt32(args, 5), Arg(args, 6),
                                          KQGetInt32(args, 7)));
}

PHYSICS_BUILTIN(F_PhysicsParticleDelete)
{
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_delete() The current room does not have a physics world representation"))
        world->DestroyParticle(KQGetInt32(args, 0));
}

PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionCircle)
{
    if (PhysicsWorld* world = NeedWorld("physics_particle_delete_region_circle() The current room does not "
                                        "have a physics world representation"))
        world->DestroyParticlesInCircle(Arg(args, 0), Arg(args, 1), Arg(args, 2));
}

PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionBox)
{
    if (PhysicsWorld* world = NeedWorld("physics_particle_delete_region_box() The current room does not have "
                                        "a physics world representation"))
        world->DestroyParticlesInBox(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3));
}

PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionPoly)
{
    PhysicsWorld* world = NeedWorld("physics_particle_delete_region_poly() The current room does not have a "
                                    "physics world representation");
    if (world == nullptr) return;
    // The polygon comes as a script list of alternating x and y values, not as separate arguments.
    CDsList* list = DS_GetList(KQGetInt32(args, 0));
    if (list == nullptr)
    {
        KQErrorText("Data structure with index does not exist.");
        return;
    }
    // Integer division drops an unpaired last entry: a list of 7 numbers gives 3 points, and the
    // seventh is ignored.
    const int32_t pairs = list->Size() / 2;
    // An empty list, or one with a single entry, deletes nothing and raises no error.
    if (pairs == 0) return;
    // Flat x, y storage that lives only until this handler returns. The call below receives the
    // number of points, not of floats: 3 points mean 6 floats.
    std::vector<float> points(static_cast<size_t>(pairs) * 2);
    for (int32_t i = 0; i < pairs * 2; ++i)
        points[static_cast<size_t>(i)] = static_cast<float>(KQGetReal(list->GetItem(i), 0));
    world->DestroyParticlesInPolygon(points.data(), pairs);
}

PHYSICS_BUILTIN(F_PhysicsParticleSetFlags)
{
    // The particle index is signed, the flag word unsigned.
    if (PhysicsWorld* world = NeedWorld()) world->SetParticleFlags(KQGetInt32(args, 0), KQGetUint32(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsParticleSetCategoryFlags)
{
    if (PhysicsWorld* world = NeedWorld())
        world->SetParticleCategoryFlags(KQGetInt32(args, 0), KQGetUint32(args, 1));
}

// The sprite argument i through the sprite reference check; -1 after its error.
int32_t ParticleSprite(const RValue* args, int32_t i)
{
    // Accepts a plain number or a typed sprite reference and checks it against the loaded sprites.
    // The cast is there because the check takes a generic pointer table.
    return KQGetRef(args, i, kPhysicsSpriteRefType, g_NumberOfSprites,
                    reinterpret_cast<void* const*>(g_Sprites), false, false);
}

PHYSICS_BUILTIN(F_PhysicsParticleDraw)
{
    PhysicsWorld* world =
        NeedWorld("physics_particles_draw() The current room does not have a physics world representation");
    if (world == nullptr) return;
    // The sprite is resolved before the remaining arguments are read, and a negative index means
    // that its error was already raised, so nothing is drawn.
    const int32_t sprite = ParticleSprite(args, 2);
    if (sprite < 0) return;
    world->DrawParticles(KQGetUint32(args, 0), KQGetInt32(args, 1), sprite, KQGetInt32(args, 3));
}

PHYSICS_BUILTIN(F_PhysicsParticleDrawExt)
{
    PhysicsWorld* world =
        NeedWorld("physics_particles_draw() The current room does not have a physics world representation");
    if (world == nullptr) return;
    const int32_t sprite = ParticleSprite(args, 2);
    if (sprite < 0) return;
    // The angle is given in degrees and passed in radians. The colour is cast to unsigned and cut
    // to its low 24 bits, which discards anything in the top byte: -1 becomes 0xFFFFFF.
    world->DrawParticlesExt(KQGetUint32(args, 0), KQGetInt32(args, 1), sprite, KQGetInt32(args, 3),
                            Arg(args, 4), Arg(args, 5), Arg(args, 6) * kPhysicsBuiltinPi / 180.0f,
                            static_cast<uint32_t>(KQGetInt32(args, 7)) & 0xFFFFFFu, Arg(args, 8));
}

PHYSICS_BUILTIN(F_PhysicsParticleCount)
{
    result->SetReal(-1);
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_count() The current room does not have a physics world representation"))
        result->SetReal(world->GetParticleCount());
}

PHYSICS_BUILTIN(F_PhysicsParticleGetData)
{
    // The script's return value stays -1 even after a successful write, as the data itself goes
    // into the buffer.
    result->SetReal(-1);
    PhysicsWorld* world =
        NeedWorld("physics_particle_data() The current room does not have a physics world representation");
    if (world == nullptr) return;
    IBuffer* buffer = NeedBuffer(args, 0);
    if (buffer == nullptr) return;
    // The last two arguments form a range whose end is excluded, so 0 and the current count cover
    // all particles. The flags choose what is written for them.
    world->WriteParticleData(buffer, KQGetUint32(args, 1), 0, world->GetParticleCount());
}

PHYSICS_BUILTIN(F_PhysicsParticleGetDataParticle)
{
    result->SetReal(-1);
    PhysicsWorld* world = NeedWorld(
        "physics_particle_get_data_particle() The current room does not have a physics world representation");
    if (world == nullptr) return;
    const int32_t index = KQGetInt32(args, 0);
    IBuffer* buffer = NeedBuffer(args, 1);
    if (buffer == nullptr) return;
    // Negative indices write nothing and raise no error. The largest int32 is refused too, because
    // index + 1 below would overflow.
    if (index < 0 || index == INT32_MAX) return;
    // A range of one particle: index 5 is passed as 5 to 6, with 6 excluded.
    world->WriteParticleData(buffer, KQGetUint32(args, 2), index, index + 1);
}

// ---- Particle groups -----------------------------------------------------------------------------

PHYSICS_BUILTIN(F_PhysicsParticleGroupBegin)
{
    // Opens a group definition held by the world. The shape and point built-ins below add to it,
    // and physics_particle_group_end finishes it, so a script has to call them in that order.
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_group_begin() The current room does not have a physics world representation"))
        world->BeginParticleGroup(KQGetUint32(args, 0), KQGetUint32(args, 1), Arg(args, 2), Arg(args, 3),
                                  Arg(args, 4), Arg(args, 5), Arg(args, 6), Arg(args, 7), KQGetInt32(args, 8),
                                  Arg(args, 9), Arg(args, 10), KQGetInt32(args, 11));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupCircle)
{
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_group_circle() The current room does not have a physics world representation"))
        world->SetGroupCircle(Arg(args, 0));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupBox)
{
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_group_box() The current room does not have a physics world representation"))
        world->SetGroupBox(Arg(args, 0), Arg(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupPolygon)
{
    // Takes no arguments; the outline is given point by point through
    // physics_particle_group_add_point.
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_group_polygon() The current room does not have a physics world representation"))
        world->SetGroupPolygon();
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupAddPoint)
{
    // The point goes to the world as given, without the scaling that physics_fixture_add_point
    // does.
    if (PhysicsWorld* world = NeedWorld("physics_particle_group_add_point() The current room does not have a "
                                        "physics world representation"))
        world->AddGroupPoint(Arg(args, 0), Arg(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupEnd)
{
    result->SetReal(-1);
    // Closes the definition begun earlier and returns what the world gives for the new group. The
    // other group built-ins take such a number as their argument.
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_group_end() The current room does not have a physics world representation"))
        result->SetReal(world->EndParticleGroup());
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupJoin)
{
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_group_join() The current room does not have a physics world representation"))
        world->JoinParticleGroups(KQGetInt32(args, 0), KQGetInt32(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupDelete)
{
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_group_delete() The current room does not have a physics world representation"))
        world->DestroyParticleGroup(KQGetInt32(args, 0));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupCount)
{
    result->SetReal(-1);
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_group_count() The current room does not have a physics world representation"))
        result->SetReal(world->GetGroupCount(KQGetInt32(args, 0)));
}

PHYSICS_BUILTIN(F_PhysicsParticleGroupGetData)
{
    result->SetReal(-1);
    PhysicsWorld* world = NeedWorld(
        "physics_particle_group_get_data() The current room does not have a physics world representation");
    if (world == nullptr) return;
    // Selects the group; the particle range is not computed here, unlike in the particle data
    // built-ins. As there, the script's return value stays -1.
    const int32_t slot = KQGetInt32(args, 0);
    IBuffer* buffer = NeedBuffer(args, 1);
    if (buffer == nullptr) return;
    world->WriteGroupParticleData(buffer, KQGetUint32(args, 2), slot);
}

// Pairs one group property with the error text for a missing world, so that one template can serve
// all the single-value group getters.
struct GroupQueryRow
{
    // Tells GetGroupValue which property to return.
    PhysicsGroupQuery query;
    // Full error text with the built-in's name, handed to NeedWorld when the room has no world.
    const char* noWorld;
};
// The position in this array is the template argument used in the registration table: row 0 is the
// mass, row 9 the angle. Inserting or moving a row here silently changes what the registered
// getters return unless the numbers there change as well.
const GroupQueryRow kGroupQueries[] = {
    {PhysicsGroupQuery::Mass,
     "physics_particle_group_get_mass() The current room does not have a physics world representation"},
    {PhysicsGroupQuery::Inertia,
     "physics_particle_group_get_inertia() The current room does not have a physics world representation"},
    {PhysicsGroupQuery::CentreX,
     "physics_particle_group_get_centre_x() The current room does not have a physics world representation"},
    {PhysicsGroupQuery::CentreY,
     "physics_particle_group_get_centre_y() The current room does not have a physics world representation"},
    {PhysicsGroupQuery::VelocityX,
     "physics_particle_group_get_vel_x() The current room does not have a physics world representation"},
    {PhysicsGroupQuery::VelocityY,
     "physics_particle_group_get_vel_y() The current room does not have a physics world representation"},
    {PhysicsGroupQuery::AngularVelocity, kNoWorld},
    {PhysicsGroupQuery::X,
     "physics_particle_group_get_x() The current room does not have a physics world representation"},
    {PhysicsGroupQuery::Y,
     "physics_particle_group_get_y() The current room does not have a physics world representation"},
    {PhysicsGroupQuery::Angle,
     "physics_particle_group_get_angle() The current room does not have a physics world representation"},
};

// Each row number makes a separate plain function, which is what the table needs, since a built-in
// is not told under which name it was called. For example, row 2 reads the centre's x.
template <int Row> PHYSICS_BUILTIN(F_PhysicsParticleGroupQuery)
{
    result->SetReal(-1);
    // The argument is the group; the row supplies both the property and the message.
    if (PhysicsWorld* world = NeedWorld(kGroupQueries[Row].noWorld))
        result->SetReal(world->GetGroupValue(KQGetInt32(args, 0), kGroupQueries[Row].query));
}

PHYSICS_BUILTIN(F_PhysicsParticleSetGroupFlags)
{
    if (PhysicsWorld* world = NeedWorld()) world->SetGroupFlags(KQGetInt32(args, 0), KQGetUint32(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsParticleGetGroupFlags)
{
    result->SetReal(-1);
    if (PhysicsWorld* world = NeedWorld()) result->SetReal(world->GetGroupFlags(KQGetInt32(args, 0)));
}

// ---- System parameters ---------------------------------------------------------------------------

PHYSICS_BUILTIN(F_PhysicsParticleGetMaxCount)
{
    result->SetReal(-1);
    // The system getters read the fields of the world's particle settings directly; -1 is returned
    // only when there is no world.
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_max_count() The current room does not have a physics world representation"))
        result->SetReal(world->Particles().maxCount);
}

PHYSICS_BUILTIN(F_PhysicsParticleGetRadius)
{
    result->SetReal(-1);
    // The one system getter that converts: the stored radius is in world units, so dividing by the
    // scale gives pixels again. A stored 0.2 at a scale of 0.1 returns 2.
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_radius() The current room does not have a physics world representation"))
        result->SetReal(world->Particles().radius / world->scale);
}

PHYSICS_BUILTIN(F_PhysicsParticleGetDensity)
{
    result->SetReal(-1);
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_density() The current room does not have a physics world representation"))
        result->SetReal(world->Particles().density);
}

PHYSICS_BUILTIN(F_PhysicsParticleGetDamping)
{
    result->SetReal(-1);
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_damping() The current room does not have a physics world representation"))
        result->SetReal(world->Particles().damping);
}

PHYSICS_BUILTIN(F_PhysicsParticleGetGravityScale)
{
    result->SetReal(-1);
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_gravity_scale() The current room does not have a physics world representation"))
        result->SetReal(world->Particles().gravityScale);
}

PHYSICS_BUILTIN(F_PhysicsParticleSetMaxCount)
{
    // The setters go through world methods instead of writing the settings fields directly, so a
    // change passes through the world.
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_set_max_count() The current room does not have a physics world representation"))
        world->SetParticleMaxCount(KQGetInt32(args, 0));
}

PHYSICS_BUILTIN(F_PhysicsParticleSetRadius)
{
    // The radius is passed as the script gave it, with no scaling here, although the getter above
    // divides by the scale.
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_set_radius() The current room does not have a physics world representation"))
        world->SetParticleRadius(Arg(args, 0));
}

PHYSICS_BUILTIN(F_PhysicsParticleSetDensity)
{
    if (PhysicsWorld* world = NeedWorld()) world->SetParticleDensity(Arg(args, 0));
}

PHYSICS_BUILTIN(F_PhysicsParticleSetDamping)
{
    if (PhysicsWorld* world = NeedWorld(
            "physics_particle_set_damping() The current room does not have a physics world representation"))
        world->SetParticleDamping(Arg(args, 0));
}

PHYSICS_BUILTIN(F_PhysicsParticleSetGravityScale)
{
    if (PhysicsWorld* world = NeedWorld("physics_particle_set_gravity_scale() The current room does not have "
                                        "a physics world representation"))
        world->SetParticleGravityScale(Arg(args, 0));
}

// ---- Ray cast ------------------------------------------------------------------------------------

struct RayResult
{
    // Borrowed pointer, not owned; it is used only within the ray cast that found the instance.
    Instance* instance;
    // Holds the surface normal and the fraction along the ray; the hit point is worked out from
    // the fraction when the result is built.
    PhysicsRayHit hit;
};

// Builds the struct describing one hit and appends it to the script's result array. It is used for
// each hit when all are wanted, and once at the end when only the nearest is.
void AppendRayResult(RValue* result, QFLObject* self, double x1, double y1, double x2, double y2,
                     const RayResult& r)
{
    RValue value;
    QFLObject* s = RValue_NewStruct(&value);
    Struct_InitPlain(s);
    s->SetMemberReal("normalX", r.hit.normalX, 0);
    s->SetMemberReal("normalY", r.hit.normalY, 0);
    // Interpolates between the ray's ends in the script's own coordinates, so no scale is needed:
    // from x1 = 100 to x2 = 300, a fraction of 0.25 gives 150. The ends are kept as doubles for
    // this.
    s->SetMemberReal("hitpointX", x1 + r.hit.fraction * (x2 - x1), 0);
    s->SetMemberReal("hitpointY", y1 + r.hit.fraction * (y2 - y1), 0);
    s->SetMemberReal("fraction", r.hit.fraction, 0);
    // The instance is handed out as a typed reference, not as a bare number or pointer.
    const RValue id = RValue::MakeRef(INSTANCE_REF_TYPE, r.instance->m_id);
    s->SetMemberValue("instance", &id, 0);
    // The next free index: the current length if the result is already an array, or 0 for the
    // first hit, when it is not one yet.
    const int32_t at =
        result->Kind() == VALUE_ARRAY && result->pArray != nullptr ? result->pArray->GetLength() : 0;
    Array_SetOrAssign(result, &value, self, at);
    // Gives up the local hold on the struct once it has been stored; leaving this out would keep
    // one extra reference per hit.
    value.Release();
}

PHYSICS_BUILTIN(F_PhysicsRaycast)
{
    PhysicsWorld* world =
        NeedWorld("physics_raycast() The current room does not have a physics world representation");
    if (world == nullptr) return;
    const double x1 = KQGetReal(args, 0), y1 = KQGetReal(args, 1), x2 = KQGetReal(args, 2),
                 y2 = KQGetReal(args, 3);
    if (argc < 5)
    {
        KQErrorText("physics_raycast() :: must have at least 5 parameters");
        return;
    }
    // The count is tested before args[5] is touched, since optional arguments may not be there. An
    // explicit undefined counts as left out, so a script can skip this one and still give the
    // next.
    const bool all = argc > 5 && args[5].Kind() != VALUE_UNDEFINED ? KQGetBool(args, 5) : false;
    // By default the whole ray is used; 0.5 would limit hits to its first half.
    const float maxFraction =
        argc > 6 && args[6].Kind() != VALUE_UNDEFINED ? static_cast<float>(KQGetReal(args, 6)) : 1.0f;
    std::vector<int32_t> targets;
    // The targets may be one value or an array of values; both forms end up in the same list, so
    // the loop below needs no special case.
    if (args[4].Kind() == VALUE_ARRAY)
    {
        const QFLArray* array = KQGetArray(args, 4, false);
        if (array == nullptr) return;
        // Each element is read as if it were argument 0 of its own argument list, which is why the
        // index passed is 0.
        for (int32_t i = 0; i < array->GetLength(); ++i)
            targets.push_back(KQGetInt32(array->GetElement(i), 0));
        // An empty array is not an error; the call ends with the result untouched.
        if (targets.empty()) return;
    }
    else
        targets.push_back(KQGetInt32(args, 4));
    bool found = false;
    RayResult best{};
    // The targets are walked in the order given. Where two of them cover the same instance, such
    // as an object and one of its instances, that instance is tested once for each and can appear
    // twice when all hits are collected.
    for (int32_t target : targets)
        ForEachTarget(target, self, other,
                      [&](Instance* instance)
                      {
                          // Targets need not have physics; those without a body are passed over,
                          // and returning true keeps the walk going.
                          if (instance->physicsObject == nullptr || instance->physicsObject->body == nullptr)
                              return true;
                          const PhysicsRayHit hit = instance->physicsObject->RayCast(
                              static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                              static_cast<float>(y2), maxFraction);
                          // A miss carries no usable fraction or normal, so it must be dropped
                          // before the comparison below.
                          if (!hit.hit) return true;
                          // With all hits wanted, results are appended in the order instances are
                          // visited, not by distance; a script that needs the nearest first has to
                          // sort by fraction.
                          if (all)
                              AppendRayResult(result, self, x1, y1, x2, y2, RayResult{instance, hit});
                          else if (!found || hit.fraction < best.hit.fraction)
                          {
                              // Only a strictly smaller fraction replaces the best: after 0.6, a
                              // hit at 0.4 takes over, and a second one at 0.4 does not, so ties
                              // keep the instance met first.
                              best = RayResult{instance, hit};
                              found = true;
                          }
                          return true;
                      });
    // The nearest hit is also returned as an array, of length 1, so scripts handle both modes
    // alike. When nothing was hit, the result is never written.
    if (!all && found) AppendRayResult(result, self, x1, y1, x2, y2, best);
}

// ---- Registration --------------------------------------------------------------------------------

struct PhysicsRow
{
    // The name by which scripts call the built-in.
    const char* name;
    BuiltinFunction function;
    // The number of arguments given at registration. It must cover what the handler reads by fixed
    // index; physics_raycast gives 5 and reads its two further arguments only after checking argc.
    int32_t argc;
};

// Each row ties a script name to its handler and argument count, and the rows are registered in
// this order. The numbers in the group query entries are row indices into kGroupQueries.
const PhysicsRow kPhysicsRows[] = {
    {"physics_world_create", F_PhysicsWorldCreate, 1},
    {"physics_world_gravity", F_PhysicsWorldGravity, 2},
    {"physics_world_update_speed", F_PhysicsWorldUpdateSpeed, 1},
    {"physics_world_update_iterations", F_PhysicsWorldUpdateIterations, 1},
    {"physics_world_draw_debug", F_PhysicsWorldDrawDebug, 1},
    {"physics_pause_enable", F_PhysicsPauseEnable, 1},
    {"physics_fixture_create", F_PhysicsFixtureCreate, 0},
    {"physics_fixture_set_kinematic", F_PhysicsFixtureSetKinematic, 1},
    {"physics_fixture_set_awake", F_PhysicsFixtureSetAwake, 2},
    {"physics_fixture_set_density", F_PhysicsFixtureSetDensity, 2},
    {"physics_fixture_set_restitution", F_PhysicsFixtureSetRestitution, 2},
    {"physics_fixture_set_friction", F_PhysicsFixtureSetFriction, 2},
    {"physics_fixture_set_collision_group", F_PhysicsFixtureSetCollisionGroup, 2},
    {"physics_fixture_set_sensor", F_PhysicsFixtureSetSensor, 2},
    {"physics_fixture_set_linear_damping", F_PhysicsFixtureSetLinearDamping, 2},
    {"physics_fixture_set_angular_damping", F_PhysicsFixtureSetAngularDamping, 2},
    {"physics_fixture_set_circle_shape", F_PhysicsFixtureSetCircleShape, 2},
    {"physics_fixture_set_box_shape", F_PhysicsFixtureSetBoxShape, 3},
    {"physics_fixture_set_edge_shape", F_PhysicsFixtureSetEdgeShape, 5},
    {"physics_fixture_set_polygon_shape", F_PhysicsFixtureSetPolygonShape, 1},
    {"physics_fixture_set_chain_shape", F_PhysicsFixtureSetChainShape, 2},
    {"physics_fixture_add_point", F_PhysicsFixtureAddPoint, 3},
    {"physics_fixture_bind", F_PhysicsFixtureBind, 2},
    {"physics_fixture_bind_ext", F_PhysicsFixtureBindExt, 4},
    {"physics_fixture_delete", F_PhysicsFixtureDelete, 1},
    {"physics_apply_force", F_PhysicsApplyForce, 4},
    {"physics_apply_impulse", F_PhysicsApplyImpulse, 4},
    {"physics_apply_angular_impulse", F_PhysicsApplyAngularImpulse, 1},
    {"physics_apply_local_force", F_PhysicsApplyLocalForce, 4},
    {"physics_apply_local_impulse", F_PhysicsApplyLocalImpulse, 4},
    {"physics_apply_torque", F_PhysicsApplyTorque, 1},
    {"physics_mass_properties", F_PhysicsMassProperties, 4},
    {"physics_draw_debug", F_PhysicsDrawDebug, 0},
    {"physics_test_overlap", F_PhysicsTestOverlap, 4},
    {"physics_remove_fixture", F_PhysicsRemoveFixture, 2},
    {"physics_get_friction", F_PhysicsGetFriction, 1},
    {"physics_get_density", F_PhysicsGetDensity, 1},
    {"physics_get_restitution", F_PhysicsGetRestitution, 1},
    {"physics_set_friction", F_PhysicsSetFriction, 2},
    {"physics_set_density", F_PhysicsSetDensity, 2},
    {"physics_set_restitution", F_PhysicsSetRestitution, 2},
    {"physics_joint_distance_create", F_PhysicsJointDistanceCreate, 7},
    {"physics_joint_rope_create", F_PhysicsJointRopeCreate, 8},
    {"physics_joint_revolute_create", F_PhysicsJointRevoluteCreate, 11},
    {"physics_joint_prismatic_create", F_PhysicsJointPrismaticCreate, 13},
    {"physics_joint_pulley_create", F_PhysicsJointPulleyCreate, 12},
    {"physics_joint_wheel_create", F_PhysicsJointWheelCreate, 12},
    {"physics_joint_gear_create", F_PhysicsJointGearCreate, 5},
    {"physics_joint_weld_create", F_PhysicsJointWeldCreate, 8},
    {"physics_joint_friction_create", F_PhysicsJointFrictionCreate, 7},
    {"physics_joint_enable_motor", F_PhysicsJointEnableMotor, 2},
    {"physics_joint_get_value", F_PhysicsJointGetValue, 2},
    {"physics_joint_set_value", F_PhysicsJointSetValue, 3},
    {"physics_joint_delete", F_PhysicsJointDelete, 1},
    {"physics_particle_create", F_PhysicsParticleCreate, 8},
    {"physics_particle_delete", F_PhysicsParticleDelete, 1},
    {"physics_particle_delete_region_circle", F_PhysicsParticleDeleteRegionCircle, 3},
    {"physics_particle_delete_region_box", F_PhysicsParticleDeleteRegionBox, 4},
    {"physics_particle_delete_region_poly", F_PhysicsParticleDeleteRegionPoly, 1},
    {"physics_particle_set_flags", F_PhysicsParticleSetFlags, 2},
    {"physics_particle_set_category_flags", F_PhysicsParticleSetCategoryFlags, 2},
    {"physics_particle_draw", F_PhysicsParticleDraw, 4},
    {"physics_particle_draw_ext", F_PhysicsParticleDrawExt, 9},
    {"physics_particle_count", F_PhysicsParticleCount, 0},
    {"physics_particle_get_data", F_PhysicsParticleGetData, 2},
    {"physics_particle_get_data_particle", F_PhysicsParticleGetDataParticle, 3},
    {"physics_particle_group_begin", F_PhysicsParticleGroupBegin, 12},
    {"physics_particle_group_circle", F_PhysicsParticleGroupCircle, 1},
    {"physics_particle_group_box", F_PhysicsParticleGroupBox, 2},
    {"physics_particle_group_polygon", F_PhysicsParticleGroupPolygon, 0},
    {"physics_particle_group_add_point", F_PhysicsParticleGroupAddPoint, 2},
    {"physics_particle_group_end", F_PhysicsParticleGroupEnd, 0},
    {"physics_particle_group_join", F_PhysicsParticleGroupJoin, 2},
    {"physics_particle_group_delete", F_PhysicsParticleGroupDelete, 1},
    {"physics_particle_group_count", F_PhysicsParticleGroupCount, 1},
    {"physics_particle_group_get_data", F_PhysicsParticleGroupGetData, 3},
    {"physics_particle_group_get_mass", F_PhysicsParticleGroupQuery<0>, 1},
    {"physics_particle_group_get_inertia", F_PhysicsParticleGroupQuery<1>, 1},
    {"physics_particle_group_get_centre_x", F_PhysicsParticleGroupQuery<2>, 1},
    {"physics_particle_group_get_centre_y", F_PhysicsParticleGroupQuery<3>, 1},
    {"physics_particle_group_get_vel_x", F_PhysicsParticleGroupQuery<4>, 1},
    {"physics_particle_group_get_vel_y", F_PhysicsParticleGroupQuery<5>, 1},
    {"physics_particle_group_get_ang_vel", F_PhysicsParticleGroupQuery<6>, 1},
    {"physics_particle_group_get_x", F_PhysicsParticleGroupQuery<7>, 1},
    {"physics_particle_group_get_y", F_PhysicsParticleGroupQuery<8>, 1},
    {"physics_particle_group_get_angle", F_PhysicsParticleGroupQuery<9>, 1},
    {"physics_particle_set_group_flags", F_PhysicsParticleSetGroupFlags, 2},
    {"physics_particle_get_group_flags", F_PhysicsParticleGetGroupFlags, 1},
    {"physics_particle_get_max_count", F_PhysicsParticleGetMaxCount, 0},
    {"physics_particle_get_radius", F_PhysicsParticleGetRadius, 0},
    {"physics_particle_get_density", F_PhysicsParticleGetDensity, 0},
    {"physics_particle_get_damping", F_PhysicsParticleGetDamping, 0},
    {"physics_particle_get_gravity_scale", F_PhysicsParticleGetGravityScale, 0},
    {"physics_particle_set_max_count", F_PhysicsParticleSetMaxCount, 1},
    {"physics_particle_set_radius", F_PhysicsParticleSetRadius, 1},
    {"physics_particle_set_density", F_PhysicsParticleSetDensity, 1},
    {"physics_particle_set_damping", F_PhysicsParticleSetDamping, 1},
    {"physics_particle_set_gravity_scale", F_PhysicsParticleSetGravityScale, 1},
    {"physics_raycast", F_PhysicsRaycast, 5},
};
// Stops the build when a row is added or lost by accident; a deliberate change to the table must
// update this number too.
static_assert(sizeof(kPhysicsRows) / sizeof(kPhysicsRows[0]) == 99);
} // namespace

// The only function here visible to other code. It must run before scripts that use these names
// can call them. The names passed on are string literals, so their pointers stay valid for the
// whole run.
void InitPhysicsFunctions()
{
    for (const PhysicsRow& row : kPhysicsRows)
        Code_Function_Add(row.name, row.function, row.argc);
}
