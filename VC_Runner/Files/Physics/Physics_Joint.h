// Joints between the bodies of a room's physics world: the records of the joint table (by id, from
// a counter that starts at 1 and is never reused), each holding its world, its kit joint and its
// kind, and the joint values scripts read and write by value id (units: positions ÷ scale, angles
// as noted, forces and torques at the world's step rate). The engine's kind numbers: 1 revolute,
// 2 prismatic, 3 distance, 4 pulley, 6 gear, 7 wheel, 8 weld, 9 friction, 10 rope. The kit has no
// rope joint: a rope is a kit distance joint with minimum 0, maximum the rope length and no spring,
// kept under kind 10. Soft joints (distance, wheel, weld) keep a frequency and a damping ratio and
// give the kit the stiffness and damping those make with the two bodies' masses, again whenever
// either body's mass changes. Main thread only.
#pragma once

#include <cstdint>

class b2Body;
class b2Joint;
class PhysicsWorld;

enum PhysicsJointKind : int32_t
{
    PHYSICS_JOINT_REVOLUTE = 1,
    PHYSICS_JOINT_PRISMATIC = 2,
    PHYSICS_JOINT_DISTANCE = 3,
    PHYSICS_JOINT_PULLEY = 4,
    PHYSICS_JOINT_GEAR = 6,
    PHYSICS_JOINT_WHEEL = 7,
    PHYSICS_JOINT_WELD = 8,
    PHYSICS_JOINT_FRICTION = 9,
    PHYSICS_JOINT_ROPE = 10,
};

// The highest joint value id; higher ids read 0.
constexpr int32_t PHYSICS_JOINT_LAST_VALUE = 24;

class PhysicsJoint
{
  public:
    // Enters a record for a kit joint the world has just made under the next id.
    static PhysicsJoint* Register(PhysicsWorld* world, b2Joint* joint, int32_t kind);
    static PhysicsJoint* Find(int32_t id);
    // The record that holds the kit joint (a scan of the whole table); null when none does.
    static PhysicsJoint* FindByKitJoint(const b2Joint* joint);
    // Removes the record, destroys its kit joint (gear joints over it first, which the kit would
    // leave pointing at a freed joint) and frees the record; false when there is no such id or the
    // world is stepping.
    static bool Destroy(int32_t id);
    // Destroys the records (and kit joints) of every joint attached to the body, before the body goes.
    static void DestroyJointsOfBody(b2Body* body);
    // Destroys every record of the world and its kit joint (the world's destructor).
    static void DestroyJointsOfWorld(PhysicsWorld* world);
    // Frees every record without touching kit joints (program exit); ids keep counting.
    static void FreeAll();
    static int32_t Count();
    // Revolute, prismatic and wheel joints: wakes both bodies and switches the motor.
    static void EnableMotor(int32_t id, bool on);
    // Gives every soft joint on the body the stiffness and damping of its frequency and damping
    // ratio with the bodies' current masses.
    static void RefreshSoftJoints(b2Body* body);

    // The value `valueId` (0 for ids that do not apply to the kind and ids above 24).
    float GetValue(int32_t valueId) const;
    // Writes the value when the id is writable for the kind; ignored otherwise.
    void SetValue(int32_t valueId, float value);
    // Recomputes the kit stiffness and damping of a soft joint.
    void ApplySoftness();

    PhysicsWorld* world = nullptr;
    b2Joint* joint = nullptr;
    int32_t id = 0;
    int32_t kind = 0;
    // Soft joints: the spring's frequency (Hz) and damping ratio.
    float frequency = 0;
    float dampingRatio = 0;
};
