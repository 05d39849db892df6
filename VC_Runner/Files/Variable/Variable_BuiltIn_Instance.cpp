// The instance built-in variables: position and motion, alarms, flags, sprite and image state, path
// and timeline state, physics state, layer and sequence membership, and a few engine values that
// are registered in this group. Their registration order fixes their slot ids. Each getter reads the
// instance given as self, each setter changes it through the instance operation that keeps derived
// state (motion components, bounding box, collision lists) consistent.
#include <cmath>
#include <string_view>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Collision/Collision_Tree.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Class.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_FrameRate.h"
#include "Variable/Variable_BuiltIn.h"

namespace
{
// Reference types of the values these variables read and take.
constexpr int32_t kRefObject = 0x1000000;
constexpr int32_t kRefSprite = 0x1000001;
constexpr int32_t kRefPath = 0x1000004;
constexpr int32_t kRefDsMap = 0x2000002;
constexpr int32_t kRefInstance = 0x4000001;
constexpr int32_t kRefLayer = 0x8000006;

using InstanceGetterFn = bool (*)(Instance* self, int32_t index, RValue* out);
using InstanceSetterFn = bool (*)(Instance* self, int32_t index, const RValue* value);

// Self is an instance for every variable of the group; anything else reads and writes nothing.
template <InstanceGetterFn G> bool InstanceGet(QFLObject* self, int32_t index, RValue* out)
{
    // Instance_From gives null for a self that is not an instance. The result is then false with
    // out untouched, which differs from reading undefined: that returns true and writes out.
    Instance* instance = Instance_From(self);
    return instance != nullptr && G(instance, index, out);
}
// The accessor is a template argument, so each variable gets its own function with the plain
// signature that the table stores. The instance test lives here and in InstanceGet, so the
// accessors passed to them can use self without a null check.
template <InstanceSetterFn S> bool InstanceSet(QFLObject* self, int32_t index, const RValue* value)
{
    Instance* instance = Instance_From(self);
    return instance != nullptr && S(instance, index, value);
}

// The Put helpers return true so that a getter can end with a single return statement that both
// stores the value and reports success.
bool PutReal(RValue* out, double v)
{
    *out = RValue::MakeReal(v);
    return true;
}
// Flags read as the numbers 1 and 0, not as booleans.
bool PutFlag(RValue* out, const Instance* self, uint32_t flag)
{
    return PutReal(out, (self->m_instanceFlags & flag) != 0 ? 1.0 : 0.0);
}
bool PutRef(RValue* out, int32_t type, int32_t index)
{
    *out = RValue::MakeRef(type, index);
    return true;
}
// Undefined is a successful read. The physics getters and sequence_instance use it for "there is
// nothing to report", and keep false for a read that failed.
bool PutUndefined(RValue* out)
{
    *out = RValue();
    return true;
}

// The value narrows from double to float, so whole numbers above 16777216 can change: 16777217
// arrives as 16777216.
float Number(const RValue* value)
{
    return static_cast<float>(RValue_ToReal(value));
}
// The number as a float, rounded to the nearest integer (ties to even).
int32_t Rounded(const RValue* value)
{
    // With the default rounding mode 0.5 gives 0, 0.6 gives 1, 1.5 gives 2 and 2.5 gives 2. The
    // flag setters depend on this, so writing 0.5 to visible clears it.
    return static_cast<int32_t>(std::nearbyint(Number(value)));
}

void SetFlag(Instance* self, uint32_t flag, bool on)
{
    if (on)
        self->m_instanceFlags |= flag;
    else
        self->m_instanceFlags &= ~flag;
}

// ---- Position, motion and alarms -----------------------------------------------------------------

template <float Instance::*F> bool GetField(Instance* self, int32_t, RValue* out)
{
    return PutReal(out, self->*F);
}
// A bare store that updates nothing else. It suits only fields such as friction or xstart; a field
// with state that follows from it needs SetThrough or a setter of its own.
template <float Instance::*F> bool SetField(Instance* self, int32_t, const RValue* value)
{
    self->*F = Number(value);
    return true;
}

bool SetX(Instance* self, int32_t, const RValue* value)
{
    // SetPosition takes both coordinates at once, so the one that is not written is passed back as
    // it stands.
    self->SetPosition(Number(value), self->y);
    return true;
}
bool SetY(Instance* self, int32_t, const RValue* value)
{
    self->SetPosition(self->x, Number(value));
    return true;
}
// F is a member function of Instance that takes one float. hspeed, direction, image_angle and
// similar variables share this template, each with its own operation.
template <void (Instance::*F)(float)> bool SetThrough(Instance* self, int32_t, const RValue* value)
{
    (self->*F)(Number(value));
    return true;
}

// An index outside 0 to INSTANCE_ALARM_COUNT - 1 selects alarm 0 and raises no error, so index -3
// reads and writes alarm 0. Getter and setter both pass through here and therefore agree on the
// slot.
int32_t AlarmNumber(int32_t index)
{
    return index >= 0 && index < INSTANCE_ALARM_COUNT ? index : 0;
}
bool GetAlarm(Instance* self, int32_t index, RValue* out)
{
    return PutReal(out, self->GetAlarm(AlarmNumber(index)));
}
bool SetAlarm(Instance* self, int32_t index, const RValue* value)
{
    // Alarms truncate toward zero and start from the double, unlike the variables that use
    // Rounded: 2.9 sets 2, and -0.5 sets 0.
    self->SetAlarm(AlarmNumber(index), static_cast<int32_t>(std::trunc(RValue_ToReal(value))));
    return true;
}

// ---- Identity and flags --------------------------------------------------------------------------

template <uint32_t Flag> bool GetFlag(Instance* self, int32_t, RValue* out)
{
    return PutFlag(out, self, Flag);
}
// Any value that rounds to something other than 0 sets the flag, negative ones included: -1 makes
// an instance visible.
template <uint32_t Flag> bool SetFlagNonZero(Instance* self, int32_t, const RValue* value)
{
    SetFlag(self, Flag, Rounded(value) != 0);
    return true;
}
// Here only values that round to 1 or more set the flag, so -1 clears timeline_running, whereas
// SetFlagNonZero would set its flag for the same value.
template <uint32_t Flag> bool SetFlagPositive(Instance* self, int32_t, const RValue* value)
{
    SetFlag(self, Flag, Rounded(value) > 0);
    return true;
}

bool GetObjectIndex(Instance* self, int32_t, RValue* out)
{
    return PutRef(out, kRefObject, self->m_objectIndex);
}
// This takes the raw self and goes into the table without InstanceGet, because it also has an
// answer for an object that is not handled as an instance.
bool GetId(QFLObject* self, int32_t, RValue* out)
{
    // The class name test comes before the conversion to an instance. A self of class "Object"
    // reads as the plain number -1, not as an instance reference.
    if (self != nullptr && self->m_className != nullptr && std::string_view(self->m_className) == "Object")
        return PutReal(out, -1);
    Instance* instance = Instance_From(self);
    return instance != nullptr && PutRef(out, kRefInstance, instance->m_id);
}

// Solidity affects membership of the collision tree, so the two directions are not mirror images:
// setting queues an update, while clearing may take the instance out at once.
bool SetSolid(Instance* self, int32_t, const RValue* value)
{
    if (Rounded(value) != 0)
    {
        // The bounding box is marked stale together with the flag, so the next bbox read
        // recomputes it.
        self->m_instanceFlags |= INSTANCE_SOLID | INSTANCE_BBOX_DIRTY;
        Instance_QueueCollisionUpdate(self);
        return true;
    }
    self->m_instanceFlags &= ~INSTANCE_SOLID;
    // An instance without an object record counts as having no object flags, which lets it leave
    // the tree below.
    const int32_t objectFlags = self->objectRecord != nullptr ? self->objectRecord->m_flags : 0;
    // Being solid is only one reason to be in the tree. The instance stays if all instances are
    // collision targets, or if its object has either collision flag; it is removed only when none
    // of these holds.
    if (!g_CollisionAllTargets && (objectFlags & (OBJECT_COLLISION | OBJECT_COLLISION_TARGET)) == 0)
        CollisionTree_Remove(self);
    return true;
}

bool SetDepth(Instance* self, int32_t, const RValue* value)
{
    const float d = Number(value);
    // Writing the depth it already has leaves the instance off the change list. The comparison is
    // made after narrowing to float, so a difference too small for a float counts as no change.
    if (d == self->depth) return true;
    self->depth = d;
    // The depth field changes immediately, but no layer is touched here: the instance is only put
    // on the layerChanges list.
    g_InstanceLists.layerChanges.Add(self);
    return true;
}

// Edge is the position in bbox: 0 is left, 1 top, 2 right and 3 bottom. The table lists right
// before top, so its rows use 0, 2, 1, 3.
template <int32_t Edge> bool GetBBox(Instance* self, int32_t, RValue* out)
{
    // The box is computed lazily. Without this test a read after a change that only set the dirty
    // flag, as SetSolid does, would return the old edges.
    if ((self->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) Compute_BoundingBox(self, true);
    return PutReal(out, self->bbox[Edge]);
}

// ---- Sprite and image ----------------------------------------------------------------------------

bool GetSpriteIndex(Instance* self, int32_t, RValue* out)
{
    return PutRef(out, kRefSprite, self->sprite_index);
}
// Shared by sprite_index and mask_index, so both resolve a value in the same way, against the
// sprite table and its count at the time of the write.
int32_t SpriteRef(const RValue* value)
{
    return KQGetRef(value, 0, kRefSprite, g_NumberOfSprites, reinterpret_cast<void* const*>(g_Sprites), false,
                    false);
}
bool SetSpriteIndex(Instance* self, int32_t, const RValue* value)
{
    self->SetSpriteIndex(SpriteRef(value));
    return true;
}
bool GetImageIndex(Instance* self, int32_t, RValue* out)
{
    // The read goes through the instance's method and not the raw field, while the setter writes
    // the field and clears pendingFrameAdvance beside it.
    return PutReal(out, self->GetImageIndex());
}
bool SetImageIndex(Instance* self, int32_t, const RValue* value)
{
    self->image_index = Number(value);
    // An advance still pending belongs to the old frame, so it is dropped when a new frame is set.
    self->pendingFrameAdvance = 0;
    return true;
}
// One variable stands for two fields: it reads -1 while image_speed is not 0, and the current
// frame once the animation is stopped.
bool GetImageSingle(Instance* self, int32_t, RValue* out)
{
    return PutReal(out, self->image_speed != 0 ? -1.0 : self->GetImageIndex());
}
bool SetImageSingle(Instance* self, int32_t, const RValue* value)
{
    const float v = Number(value);
    // A negative value restarts the animation at speed 1 and leaves the current frame alone.
    // Writing 3 instead selects frame 3 and stops there with speed 0.
    if (v < 0)
    {
        self->image_speed = 1;
        return true;
    }
    self->image_index = v;
    self->pendingFrameAdvance = 0;
    self->image_speed = 0;
    return true;
}
bool GetImageNumber(Instance* self, int32_t, RValue* out)
{
    return PutReal(out, self->GetImageNumber());
}
// Width and x origin of the sprite times the x scale, or the same for height and y; 0 without one.
template <bool Vertical, bool Origin> bool GetSpriteExtent(Instance* self, int32_t, RValue* out)
{
    const CSprite* s = Sprite_Data(self->sprite_index);
    // A sprite number with no sprite data reads as extent 0, which also keeps the pointer from
    // being used below.
    if (s == nullptr) return PutReal(out, 0);
    const int32_t pixels = Vertical ? (Origin ? s->yOrigin : s->height) : (Origin ? s->xOrigin : s->width);
    // The sign of the scale is kept: a sprite 32 wide at x scale -2 reads as sprite_width -64, and
    // an x origin of 8 at scale 1.5 reads as sprite_xoffset 12.
    return PutReal(out, (Vertical ? self->image_yscale : self->image_xscale) * static_cast<float>(pixels));
}
bool SetImageAlpha(Instance* self, int32_t, const RValue* value)
{
    self->SetImageAlpha(Number(value));
    return true;
}
bool GetImageBlend(Instance* self, int32_t, RValue* out)
{
    // The colour is read as a signed number, so a value with the top bit set comes back negative:
    // 0xFFFFFFFF reads as -1. The setter converts through an unsigned 32-bit value.
    return PutReal(out, static_cast<int32_t>(self->image_blend));
}
bool SetImageBlend(Instance* self, int32_t, const RValue* value)
{
    self->SetImageBlend(KQGetUint32(value, 0));
    return true;
}
bool GetMaskIndex(Instance* self, int32_t, RValue* out)
{
    return PutRef(out, kRefSprite, self->mask_index);
}
bool SetMaskIndex(Instance* self, int32_t, const RValue* value)
{
    self->SetMaskIndex(SpriteRef(value));
    return true;
}

// ---- Path and timeline ---------------------------------------------------------------------------

bool GetPathIndex(Instance* self, int32_t, RValue* out)
{
    // The path state is optional. Reading without one gives -1 as the path and does not create the
    // state.
    return PutRef(out, kRefPath, self->pathState != nullptr ? self->pathState->path_index : -1);
}
// A field of the path and timeline state, or `absent` without one.
template <float InstancePathState::*F, int Absent> bool GetPathField(Instance* self, int32_t, RValue* out)
{
    // Absent is an int template argument cast to float here. The table gives path_scale 1,
    // timeline_position and timeline_speed -1, and the other float path fields 0.
    return PutReal(out, self->pathState != nullptr ? self->pathState->*F : static_cast<float>(Absent));
}
template <float InstancePathState::*F> bool SetPathField(Instance* self, int32_t, const RValue* value)
{
    // Writes need a state where reads do not. The result of EnsurePathState is used without a null
    // test, so it must return a state even for an instance that had none.
    self->EnsurePathState()->*F = Number(value);
    return true;
}
template <int32_t InstancePathState::*F, int Absent> bool GetPathInt(Instance* self, int32_t, RValue* out)
{
    return PutReal(out, self->pathState != nullptr ? self->pathState->*F : Absent);
}
template <int32_t InstancePathState::*F> bool SetPathInt(Instance* self, int32_t, const RValue* value)
{
    // Whole-number fields round instead of truncating: writing 1.5 to path_endaction stores 2.
    self->EnsurePathState()->*F = Rounded(value);
    return true;
}
bool SetPathPosition(Instance* self, int32_t, const RValue* value)
{
    self->SetPathPosition(Number(value));
    return true;
}
bool SetPathPositionPrevious(Instance* self, int32_t, const RValue* value)
{
    self->SetPathPositionPrevious(Number(value));
    return true;
}

// ---- Asynchronous event maps ---------------------------------------------------------------------

bool GetAsyncLoad(Instance*, int32_t, RValue* out)
{
    // The map is global and self is not used, yet the InstanceGet wrapper still requires an
    // instance to read it. The same goes for event_data.
    return PutRef(out, kRefDsMap, g_EventMaps.asyncLoad);
}
bool GetEventData(Instance*, int32_t, RValue* out)
{
    return PutRef(out, kRefDsMap, g_EventMaps.eventData);
}

// ---- Physics -------------------------------------------------------------------------------------
// The instance's body record and the running room's world. Getters read undefined without a body,
// and those in world units (pixels) also without a room world; setters raise the errors below.

constexpr float kPhysicsVarPi = 3.1415927f;

// The running room's world, null without a room or world.
PhysicsWorld* RoomWorld()
{
    return Run_Room != nullptr ? Run_Room->m_physicsWorld : nullptr;
}
// The rate comes from g_FrameRate, not from the room. The speed variables use it to convert
// between movement per second and movement per step.
double RoomSpeed()
{
    return g_FrameRate.Get();
}

using PhysicsReadFn = double (*)(const PhysicsObject& body);
using PhysicsScaledReadFn = double (*)(const PhysicsObject& body, const PhysicsWorld& world);
// For values that need no pixel conversion, so the room's world plays no part and a body alone is
// enough.
template <PhysicsReadFn F> bool GetPhysics(Instance* self, int32_t, RValue* out)
{
    if (self->physicsObject == nullptr) return PutUndefined(out);
    return PutReal(out, F(*self->physicsObject));
}
template <PhysicsScaledReadFn F> bool GetPhysicsScaled(Instance* self, int32_t, RValue* out)
{
    // The world is looked up on each read because its scale is needed for the conversion. F gets
    // references, so both pointers must be tested first.
    const PhysicsWorld* world = RoomWorld();
    if (self->physicsObject == nullptr || world == nullptr) return PutUndefined(out);
    return PutReal(out, F(*self->physicsObject, *world));
}

// The body's angle is in radians and the variable in degrees: an angle of about 1.5708 reads as
// 90.
double PhyRotation(const PhysicsObject& b)
{
    return b.GetAngle() * 180.0f / kPhysicsVarPi;
}
double PhyAngularVelocity(const PhysicsObject& b)
{
    return b.GetAngularVelocity() * 180.0f / kPhysicsVarPi;
}
double PhyAngularDamping(const PhysicsObject& b)
{
    return b.GetAngularDamping();
}
double PhyLinearDamping(const PhysicsObject& b)
{
    return b.GetLinearDamping();
}
double PhyBullet(const PhysicsObject& b)
{
    return b.IsBullet() ? 1 : 0;
}
double PhyFixedRotation(const PhysicsObject& b)
{
    return b.IsFixedRotation() ? 1 : 0;
}
double PhyActive(const PhysicsObject& b)
{
    return b.IsActive() ? 1 : 0;
}
double PhyMass(const PhysicsObject& b)
{
    return b.GetMass();
}
double PhyInertia(const PhysicsObject& b)
{
    return b.GetInertia();
}
// Body type 2 reads as dynamic and 1 as kinematic. For any other type both variables read 0.
double PhyDynamic(const PhysicsObject& b)
{
    return b.GetType() == 2 ? 1 : 0;
}
double PhyKinematic(const PhysicsObject& b)
{
    return b.GetType() == 1 ? 1 : 0;
}
// The body reports being awake, so the answer is inverted here.
double PhySleeping(const PhysicsObject& b)
{
    return b.IsAwake() ? 0 : 1;
}
// Scale is the number of physics units per pixel, so reads divide by it and writes multiply. With
// scale 0.1 a body at 6.4 reads as pixel 64.
double PhyPositionX(const PhysicsObject& b, const PhysicsWorld& w)
{
    return b.GetX() / w.scale;
}
double PhyPositionY(const PhysicsObject& b, const PhysicsWorld& w)
{
    return b.GetY() / w.scale;
}
double PhyLinearVelocityX(const PhysicsObject& b, const PhysicsWorld& w)
{
    return b.GetLinearVelocityX() / w.scale;
}
double PhyLinearVelocityY(const PhysicsObject& b, const PhysicsWorld& w)
{
    return b.GetLinearVelocityY() / w.scale;
}
// The linear velocity is per second and this variable is in pixels per step. With scale 0.1 and a
// rate of 60, a velocity of 6 is 60 pixels per second, which reads as 1.
double PhySpeedX(const PhysicsObject& b, const PhysicsWorld& w)
{
    return b.GetLinearVelocityX() / w.scale / RoomSpeed();
}
double PhySpeedY(const PhysicsObject& b, const PhysicsWorld& w)
{
    return b.GetLinearVelocityY() / w.scale / RoomSpeed();
}
// The length of the per-step velocity, built from the two component getters so that it agrees with
// phy_speed_x and phy_speed_y: components 3 and 4 give 5.
double PhySpeed(const PhysicsObject& b, const PhysicsWorld& w)
{
    return std::sqrt(PhySpeedX(b, w) * PhySpeedX(b, w) + PhySpeedY(b, w) * PhySpeedY(b, w));
}
double PhyComX(const PhysicsObject& b, const PhysicsWorld& w)
{
    return b.GetWorldCentreX() / w.scale;
}
double PhyComY(const PhysicsObject& b, const PhysicsWorld& w)
{
    return b.GetWorldCentreY() / w.scale;
}
// The body keeps its previous position in physics units, so it takes the same division by scale as
// the current one.
double PhyPreviousX(const PhysicsObject& b, const PhysicsWorld& w)
{
    return b.previousX / w.scale;
}
double PhyPreviousY(const PhysicsObject& b, const PhysicsWorld& w)
{
    return b.previousY / w.scale;
}
// Returns false so that a setter can raise the error and fail in one return statement.
bool NoPhysicsBody(const Instance* self)
{
    KQError("Can not set the physics property for object \"%s\", as physics have not been enabled for this "
            "object.",
            Instance_ObjectName(self));
    return false;
}

using PhysicsWriteFn = void (*)(PhysicsObject& body, float number);
using PhysicsScaledWriteFn = void (*)(PhysicsObject& body, float scale, float number);
// The setters that need only a body.
template <PhysicsWriteFn F> bool SetPhysics(Instance* self, int32_t, const RValue* value)
{
    // The body is tested before the value is converted, so a write to an instance without physics
    // raises the error and changes nothing.
    if (self->physicsObject == nullptr) return NoPhysicsBody(self);
    F(*self->physicsObject, Number(value));
    return true;
}
// The setters that work in the room's physics world: nothing without a room, an error without a
// world, then the body's own error.
template <PhysicsScaledWriteFn F> bool SetPhysicsScaled(Instance* self, int32_t, const RValue* value)
{
    if (Run_Room == nullptr) return true;
    // The world is tested before the body. An instance without a body in a room without a world
    // therefore gets the message about the room, and just one error is raised.
    if (Run_Room->m_physicsWorld == nullptr)
    {
        KQError("Can not set any physics properties as physics has not been in this room.");
        return false;
    }
    if (self->physicsObject == nullptr) return NoPhysicsBody(self);
    F(*self->physicsObject, Run_Room->m_physicsWorld->scale, Number(value));
    return true;
}

// The number goes to the body as the script wrote it, whereas the getter converts radians to
// degrees. Any change of unit on writing is left to PhysicsObject.
void SetPhyRotation(PhysicsObject& b, float n)
{
    b.SetRotation(n);
}
void SetPhyAngularVelocity(PhysicsObject& b, float n)
{
    b.SetAngularVelocity(n);
}
void SetPhyAngularDamping(PhysicsObject& b, float n)
{
    b.SetAngularDamping(n);
}
void SetPhyLinearDamping(PhysicsObject& b, float n)
{
    b.SetLinearDamping(n);
}
void SetPhyBullet(PhysicsObject& b, float n)
{
    // On means strictly more than 0.5, with no rounding: 0.5 and negative numbers are off, 0.6 is
    // on. phy_fixed_rotation and phy_active use the same threshold.
    b.SetBullet(n > 0.5f);
}
void SetPhyFixedRotation(PhysicsObject& b, float n)
{
    b.SetFixedRotation(n > 0.5f);
}
void SetPhyActive(PhysicsObject& b, float n)
{
    b.SetActive(n > 0.5f);
}
// Only the written axis is multiplied by scale. The other comes straight from the body in physics
// units, and scaling it again would move the body on that axis too.
void SetPhyPositionX(PhysicsObject& b, float scale, float n)
{
    b.SetPosition(scale * n, b.GetY());
}
void SetPhyPositionY(PhysicsObject& b, float scale, float n)
{
    b.SetPosition(b.GetX(), scale * n);
}
void SetPhyLinearVelocityX(PhysicsObject& b, float scale, float n)
{
    // As with the position, the body takes both components together, so the other one is read back
    // and passed on unscaled.
    b.SetLinearVelocity(scale * n, b.GetLinearVelocityY());
}
void SetPhyLinearVelocityY(PhysicsObject& b, float scale, float n)
{
    b.SetLinearVelocity(b.GetLinearVelocityX(), scale * n);
}
// The inverse of PhySpeedX: 1 pixel per step at scale 0.1 and a rate of 60 becomes a velocity of
// 6. RoomSpeed is a double, so the product is formed in double and narrowed at the end.
void SetPhySpeedX(PhysicsObject& b, float scale, float n)
{
    b.SetLinearVelocity(static_cast<float>(scale * n * RoomSpeed()), b.GetLinearVelocityY());
}
void SetPhySpeedY(PhysicsObject& b, float scale, float n)
{
    b.SetLinearVelocity(b.GetLinearVelocityX(), static_cast<float>(scale * n * RoomSpeed()));
}

bool GetCollisionPointCount(Instance* self, int32_t, RValue* out)
{
    const PhysicsWorld* world = RoomWorld();
    // The count comes from the world, looked up by instance, but a body is still required: without
    // one the variable reads undefined, not 0.
    if (self->physicsObject == nullptr || world == nullptr) return PutUndefined(out);
    return PutReal(out, world->GetCollisionPointCount(self));
}
// A contact point (pixels) or normal of the collision being reported; a negative index is an error,
// and a point that does not exist leaves the result as it was.
template <const char* Name, bool Normal, int Axis>
bool GetCollisionPoint(Instance* self, int32_t index, RValue* out)
{
    // Reading the variable without an index means the first point. This has to come before the
    // negative test, so that the no-index marker is not reported as an invalid index.
    if (index == ARRAY_INDEX_NONE) index = 0;
    if (index < 0)
    {
        KQError("Invalid index passed to %s %d", Name, index);
        return false;
    }
    const PhysicsWorld* world = RoomWorld();
    // Without a world the read also succeeds and leaves out alone, so the caller sees whatever it
    // held before the call.
    if (world == nullptr) return true;
    // The world delivers both components in one call, and Axis picks the one this variable
    // reports: 0 for x, 1 for y.
    float v[2];
    const bool found = Normal ? world->GetCollisionNormal(self, index, &v[0], &v[1])
                              : world->GetCollisionPoint(self, index, &v[0], &v[1]);
    if (found) PutReal(out, v[Axis]);
    return true;
}
// The names are arrays because a string literal cannot be a template argument, while an array with
// static storage can. They serve only for the error text.
constexpr char kPhyCollisionX[] = "phy_collision_x";
constexpr char kPhyCollisionY[] = "phy_collision_y";
constexpr char kPhyColNormalX[] = "phy_col_normal_x";
constexpr char kPhyColNormalY[] = "phy_col_normal_y";

// ---- Other ---------------------------------------------------------------------------------------

template <int Value> bool GetConstant(Instance*, int32_t, RValue* out)
{
    // A fixed answer that depends on no state: display_aa reads 0 and webgl_enabled reads 1.
    return PutReal(out, Value);
}
// The time between the starts of the last two steps, in microseconds. It stands in the instance
// group but needs no instance: a struct's methods read it too.
bool GetDeltaTime(QFLObject*, int32_t, RValue* out)
{
    return PutReal(out, static_cast<double>(g_DeltaTime));
}
bool GetLayer(Instance* self, int32_t, RValue* out)
{
    // The stored id alone does not prove membership, since SetLayer keeps an id even when no layer
    // has it. The flag and the lookup must both succeed.
    const CLayer* layer = (self->m_instanceFlags & INSTANCE_ON_LAYER) != 0 ? Layer_GetFromID(Run_Room, self->layer) : nullptr;
    // A layer that is being destroyed already reads as -1, so scripts do not get a reference to
    // it.
    return PutRef(out, kRefLayer, layer != nullptr && !layer->destroying ? layer->id : -1);
}
bool SetLayer(Instance* self, int32_t, const RValue* value)
{
    const int32_t id = static_cast<int32_t>(KQGetRefRaw(value, 0, kRefLayer, false));
    // The order matters: the instance leaves its old layer while its layer field still holds the
    // old id, and only then is the field overwritten.
    Layer_RemoveInstance(Run_Room, self);
    self->layer = id;
    // If no layer has the new id, the instance has still been taken off its old layer and joins
    // none, with the unknown id left in its field.
    if (CLayer* layer = Layer_GetFromID(Run_Room, id)) Layer_AddInstance(Run_Room, layer, self);
    return true;
}
bool GetSequenceInstance(Instance* self, int32_t, RValue* out)
{
    if (self->sequence_instance == nullptr) return PutUndefined(out);
    // The value is put together by hand from the pointer and its kind, so it refers to the
    // instance's own sequence object and not to a copy.
    RValue v;
    v.pObj = self->sequence_instance;
    v.kind = VALUE_OBJECT;
    *out = v;
    return true;
}
bool SetDrawnBySequence(Instance* self, int32_t, const RValue* value)
{
    // This flag follows the boolean conversion, not Rounded, so it does not share the rounding
    // rule of visible and persistent.
    SetFlag(self, INSTANCE_DRAWN_BY_SEQUENCE, KQGetBool(value, 0));
    return true;
}

// One variable: its script name and the two accessors in the plain form that takes a raw self,
// either wrapped by InstanceGet and InstanceSet or used directly.
struct InstanceVariableRow
{
    const char* name;
    BuiltinVariableGetter getter;
    // Null for a variable that scripts can only read.
    BuiltinVariableSetter setter;
};

// An accessor with more than one template argument needs an extra pair of parentheses in the
// table, because the preprocessor would split the macro argument at the comma inside the angle
// brackets.
#define QF_GET(f) &InstanceGet<f>
#define QF_SET(f) &InstanceSet<f>

// A row inserted in the middle shifts the slot of every row after it, so the order here is part of
// the contract and not a matter of layout. The rows for id and delta_time skip the macros, since
// their getters take the raw self.
const InstanceVariableRow kInstanceVariables[] = {
    {"x", QF_GET(GetField<&Instance::x>), QF_SET(SetX)},
    {"y", QF_GET(GetField<&Instance::y>), QF_SET(SetY)},
    {"xprevious", QF_GET(GetField<&Instance::xprevious>), QF_SET(SetField<&Instance::xprevious>)},
    {"yprevious", QF_GET(GetField<&Instance::yprevious>), QF_SET(SetField<&Instance::yprevious>)},
    {"xstart", QF_GET(GetField<&Instance::xstart>), QF_SET(SetField<&Instance::xstart>)},
    {"ystart", QF_GET(GetField<&Instance::ystart>), QF_SET(SetField<&Instance::ystart>)},
    {"hspeed", QF_GET(GetField<&Instance::hspeed>), QF_SET(SetThrough<&Instance::SetHSpeed>)},
    {"vspeed", QF_GET(GetField<&Instance::vspeed>), QF_SET(SetThrough<&Instance::SetVSpeed>)},
    {"direction", QF_GET(GetField<&Instance::direction>), QF_SET(SetThrough<&Instance::SetDirection>)},
    {"speed", QF_GET(GetField<&Instance::speed>), QF_SET(SetThrough<&Instance::SetSpeed>)},
    {"friction", QF_GET(GetField<&Instance::friction>), QF_SET(SetField<&Instance::friction>)},
    {"gravity", QF_GET(GetField<&Instance::gravity>), QF_SET(SetField<&Instance::gravity>)},
    {"gravity_direction", QF_GET(GetField<&Instance::gravity_direction>),
     QF_SET(SetField<&Instance::gravity_direction>)},
    {"in_collision_tree", QF_GET(GetFlag<INSTANCE_IN_TREE>), nullptr},
    {"object_index", QF_GET(GetObjectIndex), nullptr},
    {"id", &GetId, nullptr},
    {"alarm", QF_GET(GetAlarm), QF_SET(SetAlarm)},
    {"solid", QF_GET(GetFlag<INSTANCE_SOLID>), QF_SET(SetSolid)},
    {"visible", QF_GET(GetFlag<INSTANCE_VISIBLE>), QF_SET(SetFlagNonZero<INSTANCE_VISIBLE>)},
    {"managed", QF_GET(GetFlag<INSTANCE_MANAGED>), nullptr},
    {"persistent", QF_GET(GetFlag<INSTANCE_PERSISTENT>), QF_SET(SetFlagNonZero<INSTANCE_PERSISTENT>)},
    {"depth", QF_GET(GetField<&Instance::depth>), QF_SET(SetDepth)},
    {"bbox_left", QF_GET(GetBBox<0>), nullptr},
    {"bbox_right", QF_GET(GetBBox<2>), nullptr},
    {"bbox_top", QF_GET(GetBBox<1>), nullptr},
    {"bbox_bottom", QF_GET(GetBBox<3>), nullptr},
    {"sprite_index", QF_GET(GetSpriteIndex), QF_SET(SetSpriteIndex)},
    {"image_index", QF_GET(GetImageIndex), QF_SET(SetImageIndex)},
    {"image_single", QF_GET(GetImageSingle), QF_SET(SetImageSingle)},
    {"image_number", QF_GET(GetImageNumber), nullptr},
    {"sprite_width", QF_GET((GetSpriteExtent<false, false>)), nullptr},
    {"sprite_height", QF_GET((GetSpriteExtent<true, false>)), nullptr},
    {"sprite_xoffset", QF_GET((GetSpriteExtent<false, true>)), nullptr},
    {"sprite_yoffset", QF_GET((GetSpriteExtent<true, true>)), nullptr},
    {"image_xscale", QF_GET(GetField<&Instance::image_xscale>), QF_SET(SetThrough<&Instance::SetImageXScale>)},
    {"image_yscale", QF_GET(GetField<&Instance::image_yscale>), QF_SET(SetThrough<&Instance::SetImageYScale>)},
    {"image_angle", QF_GET(GetField<&Instance::image_angle>), QF_SET(SetThrough<&Instance::SetImageAngle>)},
    {"image_alpha", QF_GET(GetField<&Instance::image_alpha>), QF_SET(SetImageAlpha)},
    {"image_blend", QF_GET(GetImageBlend), QF_SET(SetImageBlend)},
    {"image_speed", QF_GET(GetField<&Instance::image_speed>), QF_SET(SetField<&Instance::image_speed>)},
    {"mask_index", QF_GET(GetMaskIndex), QF_SET(SetMaskIndex)},
    {"path_index", QF_GET(GetPathIndex), nullptr},
    {"path_position", QF_GET((GetPathField<&InstancePathState::path_position, 0>)), QF_SET(SetPathPosition)},
    {"path_positionprevious", QF_GET((GetPathField<&InstancePathState::path_positionprevious, 0>)),
     QF_SET(SetPathPositionPrevious)},
    {"path_speed", QF_GET((GetPathField<&InstancePathState::path_speed, 0>)),
     QF_SET(SetPathField<&InstancePathState::path_speed>)},
    {"path_scale", QF_GET((GetPathField<&InstancePathState::path_scale, 1>)),
     QF_SET(SetPathField<&InstancePathState::path_scale>)},
    {"path_orientation", QF_GET((GetPathField<&InstancePathState::path_orientation, 0>)),
     QF_SET(SetPathField<&InstancePathState::path_orientation>)},
    {"path_endaction", QF_GET((GetPathInt<&InstancePathState::path_endaction, 0>)),
     QF_SET(SetPathInt<&InstancePathState::path_endaction>)},
    {"timeline_index", QF_GET((GetPathInt<&InstancePathState::timeline_index, -1>)),
     QF_SET(SetPathInt<&InstancePathState::timeline_index>)},
    {"timeline_position", QF_GET((GetPathField<&InstancePathState::timeline_position, -1>)),
     QF_SET(SetPathField<&InstancePathState::timeline_position>)},
    {"timeline_speed", QF_GET((GetPathField<&InstancePathState::timeline_speed, -1>)),
     QF_SET(SetPathField<&InstancePathState::timeline_speed>)},
    {"timeline_running", QF_GET(GetFlag<INSTANCE_TIMELINE_RUNNING>), QF_SET(SetFlagPositive<INSTANCE_TIMELINE_RUNNING>)},
    {"timeline_loop", QF_GET(GetFlag<INSTANCE_TIMELINE_LOOP>), QF_SET(SetFlagPositive<INSTANCE_TIMELINE_LOOP>)},
    {"async_load", QF_GET(GetAsyncLoad), nullptr},
    {"event_data", QF_GET(GetEventData), nullptr},
    {"phy_rotation", QF_GET(GetPhysics<PhyRotation>), QF_SET(SetPhysics<SetPhyRotation>)},
    {"phy_position_x", QF_GET(GetPhysicsScaled<PhyPositionX>), QF_SET(SetPhysicsScaled<SetPhyPositionX>)},
    {"phy_position_y", QF_GET(GetPhysicsScaled<PhyPositionY>), QF_SET(SetPhysicsScaled<SetPhyPositionY>)},
    {"phy_angular_velocity", QF_GET(GetPhysics<PhyAngularVelocity>),
     QF_SET(SetPhysics<SetPhyAngularVelocity>)},
    {"phy_linear_velocity_x", QF_GET(GetPhysicsScaled<PhyLinearVelocityX>),
     QF_SET(SetPhysicsScaled<SetPhyLinearVelocityX>)},
    {"phy_linear_velocity_y", QF_GET(GetPhysicsScaled<PhyLinearVelocityY>),
     QF_SET(SetPhysicsScaled<SetPhyLinearVelocityY>)},
    {"phy_speed_x", QF_GET(GetPhysicsScaled<PhySpeedX>), QF_SET(SetPhysicsScaled<SetPhySpeedX>)},
    {"phy_speed_y", QF_GET(GetPhysicsScaled<PhySpeedY>), QF_SET(SetPhysicsScaled<SetPhySpeedY>)},
    {"phy_angular_damping", QF_GET(GetPhysics<PhyAngularDamping>), QF_SET(SetPhysics<SetPhyAngularDamping>)},
    {"phy_linear_damping", QF_GET(GetPhysics<PhyLinearDamping>), QF_SET(SetPhysics<SetPhyLinearDamping>)},
    {"phy_bullet", QF_GET(GetPhysics<PhyBullet>), QF_SET(SetPhysics<SetPhyBullet>)},
    {"phy_fixed_rotation", QF_GET(GetPhysics<PhyFixedRotation>), QF_SET(SetPhysics<SetPhyFixedRotation>)},
    {"phy_active", QF_GET(GetPhysics<PhyActive>), QF_SET(SetPhysics<SetPhyActive>)},
    {"phy_mass", QF_GET(GetPhysics<PhyMass>), nullptr},
    {"phy_inertia", QF_GET(GetPhysics<PhyInertia>), nullptr},
    {"phy_com_x", QF_GET(GetPhysicsScaled<PhyComX>), nullptr},
    {"phy_com_y", QF_GET(GetPhysicsScaled<PhyComY>), nullptr},
    {"phy_speed", QF_GET(GetPhysicsScaled<PhySpeed>), nullptr},
    {"phy_dynamic", QF_GET(GetPhysics<PhyDynamic>), nullptr},
    {"phy_kinematic", QF_GET(GetPhysics<PhyKinematic>), nullptr},
    {"phy_sleeping", QF_GET(GetPhysics<PhySleeping>), nullptr},
    {"phy_position_xprevious", QF_GET(GetPhysicsScaled<PhyPreviousX>), nullptr},
    {"phy_position_yprevious", QF_GET(GetPhysicsScaled<PhyPreviousY>), nullptr},
    {"phy_collision_points", QF_GET(GetCollisionPointCount), nullptr},
    {"phy_collision_x", QF_GET((GetCollisionPoint<kPhyCollisionX, false, 0>)), nullptr},
    {"phy_collision_y", QF_GET((GetCollisionPoint<kPhyCollisionY, false, 1>)), nullptr},
    {"phy_col_normal_x", QF_GET((GetCollisionPoint<kPhyColNormalX, true, 0>)), nullptr},
    {"phy_col_normal_y", QF_GET((GetCollisionPoint<kPhyColNormalY, true, 1>)), nullptr},
    {"display_aa", QF_GET(GetConstant<0>), nullptr},
    {"delta_time", &GetDeltaTime, nullptr},
    {"webgl_enabled", QF_GET(GetConstant<1>), nullptr},
    {"layer", QF_GET(GetLayer), QF_SET(SetLayer)},
    {"in_sequence", QF_GET(GetFlag<INSTANCE_IN_SEQUENCE>), nullptr},
    {"sequence_instance", QF_GET(GetSequenceInstance), nullptr},
    {"drawn_by_sequence", QF_GET(GetFlag<INSTANCE_DRAWN_BY_SEQUENCE>), QF_SET(SetDrawnBySequence)},
};

#undef QF_GET
#undef QF_SET
} // namespace

void Variable_BuiltIn_InitInstance()
{
    // Rows are added strictly in table order. The last argument is derived from the setter, so a
    // row cannot claim to be writable without having one.
    for (const InstanceVariableRow& row : kInstanceVariables)
        Variable_BuiltIn_Add(row.name, row.getter, row.setter, row.setter != nullptr);
}
