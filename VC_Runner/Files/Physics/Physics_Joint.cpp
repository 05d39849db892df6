/*
 * Makes, finds, tunes and destroys the joints between bodies, with one record per joint in a table
 * by id. The creation methods check their arguments, turn room pixels into metres and fill a kit
 * definition; MakeJoint then builds the joint, registers it and gives the soft kinds their spring.
 * GetValue and SetValue map numbered values to kit calls by joint kind. Table and kit have to stay
 * in step, so a single joint is removed through Destroy, which drops both sides and takes
 * dependent gears first.
 */
#include "Physics/Physics_Joint.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "Code/Code_Error.h"
#include "Physics/Physics_Kit.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"

namespace
{
constexpr float kJointPi = 3.1415927f;

struct PhysicsJointTable
{
    // The table owns these plain pointers; Destroy and FreeAll are where the records are deleted.
    std::unordered_map<int32_t, PhysicsJoint*> records;
    int32_t nextId = 1;
};
PhysicsJointTable& JointTable()
{
    static PhysicsJointTable table;
    return table;
}

bool JointFinite(float v)
{
    return std::isfinite(v);
}

bool JointAllFinite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!JointFinite(v)) return false;
    return true;
}

// These kinds keep a frequency and damping ratio in the record, from which ApplySoftness works out
// the kit's stiffness and damping. A rope is a kit distance joint too, but it has no spring and is
// not listed.
bool JointIsSoft(int32_t kind)
{
    return kind == PHYSICS_JOINT_DISTANCE || kind == PHYSICS_JOINT_WHEEL || kind == PHYSICS_JOINT_WELD;
}

// A rigid distance joint holds its length exactly; a soft one is a spring toward it with no limits.
void ShapeDistance(b2DistanceJoint* d, float length, bool soft)
{
    d->SetLength(length);
    // The kit holds the minimum at or below the maximum and the maximum at or above the minimum,
    // so the order matters. Going from 2 to 5, a minimum set first would stop at the old maximum
    // of 2; going from 5 to 2, a maximum set first would stop at the old minimum of 5. Opening the
    // maximum first avoids both.
    d->SetMaxLength(b2_maxFloat);
    // GetLength is read back instead of using `length`, because the kit raises very small lengths
    // to its own least value, and the limits must match what it stored.
    d->SetMinLength(soft ? 0.0f : d->GetLength());
    d->SetMaxLength(soft ? b2_maxFloat : d->GetLength());
}

// The solver skips sleeping bodies, so a motor switched on between two of them would have no
// effect until something else woke them.
void JointWakeBoth(b2Joint* joint)
{
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
}
} // namespace

// ---- The table -----------------------------------------------------------------------------------

PhysicsJoint* PhysicsJoint::Register(PhysicsWorld* world, b2Joint* joint, int32_t kind)
{
    PhysicsJointTable& table = JointTable();
    auto* record = new PhysicsJoint();
    record->world = world;
    record->joint = joint;
    record->kind = kind;
    // The counter only goes up, so the id of a destroyed joint does not come to mean another joint
    // later.
    record->id = table.nextId++;
    table.records[record->id] = record;
    return record;
}

PhysicsJoint* PhysicsJoint::Find(int32_t id)
{
    auto& records = JointTable().records;
    auto it = records.find(id);
    return it != records.end() ? it->second : nullptr;
}

// Searches the whole table, so the cost grows with the number of joints in every world, and
// callers that walk a body's joint list pay it once per joint. Null means a null argument or a kit
// joint without a record.
PhysicsJoint* PhysicsJoint::FindByKitJoint(const b2Joint* joint)
{
    if (joint == nullptr) return nullptr;
    for (auto& [id, record] : JointTable().records)
        if (record->joint == joint) return record;
    return nullptr;
}

bool PhysicsJoint::Destroy(int32_t id)
{
    PhysicsJoint* record = Find(id);
    // Joints cannot be destroyed while the kit's world is locked in a step; the call then gives
    // false and both the record and the joint remain.
    if (record == nullptr || !record->world->Kit().RequireUnlocked()) return false;
    if (record->kind == PHYSICS_JOINT_REVOLUTE || record->kind == PHYSICS_JOINT_PRISMATIC)
    {
        // A gear keeps pointers to its two joints: it goes before either of them.
        std::vector<int32_t> gears;
        // The ids are gathered first because Destroy erases from the map walked here. The nested
        // calls go one level deep: a gear is neither revolute nor prismatic, so it skips this
        // block.
        for (auto& [gearId, gear] : JointTable().records)
            if (gear->kind == PHYSICS_JOINT_GEAR)
            {
                auto* g = static_cast<b2GearJoint*>(gear->joint);
                if (g->GetJoint1() == record->joint || g->GetJoint2() == record->joint)
                    gears.push_back(gearId);
            }
        for (int32_t gearId : gears)
            Destroy(gearId);
    }
    // The erase drops only the map's pointer, so `record` can still be read. It is deleted last,
    // because the kit call needs its world and joint.
    JointTable().records.erase(id);
    record->world->Kit().World().DestroyJoint(record->joint);
    delete record;
    return true;
}

void PhysicsJoint::DestroyJointsOfBody(b2Body* body)
{
    if (body == nullptr) return;
    // Each round starts again from the head of the list, since one Destroy can remove several
    // joints (a revolute and its gears) and a remembered next edge might be gone. The loop ends
    // when no listed joint has a record or when Destroy refuses, which keeps a locked world from
    // looping forever.
    for (;;)
    {
        PhysicsJoint* found = nullptr;
        for (b2JointEdge* edge = body->GetJointList(); edge != nullptr && found == nullptr; edge = edge->next)
            found = FindByKitJoint(edge->joint);
        if (found == nullptr || !Destroy(found->id)) return;
    }
}

void PhysicsJoint::DestroyJointsOfWorld(PhysicsWorld* world)
{
    std::vector<int32_t> ids;
    // Ids are copied because Destroy changes the map. One may be gone by its turn: if joint 3 is a
    // hinge of gear 5, Destroy(3) takes 5 along, and the later Destroy(5) finds nothing and
    // returns false.
    for (auto& [id, record] : JointTable().records)
        if (record->world == world) ids.push_back(id);
    for (int32_t id : ids)
        Destroy(id);
}

// Frees the records only: no kit joint is destroyed here, and the id counter keeps its value.
void PhysicsJoint::FreeAll()
{
    for (auto& [id, record] : JointTable().records)
        delete record;
    JointTable().records.clear();
}

int32_t PhysicsJoint::Count()
{
    return static_cast<int32_t>(JointTable().records.size());
}

// An unknown id or a kind without a motor is ignored, and no body is woken for it.
void PhysicsJoint::EnableMotor(int32_t id, bool on)
{
    PhysicsJoint* record = Find(id);
    if (record == nullptr) return;
    b2Joint* j = record->joint;
    switch (record->kind)
    {
        case PHYSICS_JOINT_REVOLUTE:
            JointWakeBoth(j);
            static_cast<b2RevoluteJoint*>(j)->EnableMotor(on);
            break;
        case PHYSICS_JOINT_PRISMATIC:
            JointWakeBoth(j);
            static_cast<b2PrismaticJoint*>(j)->EnableMotor(on);
            break;
        case PHYSICS_JOINT_WHEEL:
            JointWakeBoth(j);
            static_cast<b2WheelJoint*>(j)->EnableMotor(on);
            break;
        default:
            break;
    }
}

// The kit's stiffness and damping depend on the masses and inertias of both bodies, so after these
// change the same frequency needs new numbers. They are worked out again from the frequency and
// damping ratio kept in the record.
void PhysicsJoint::RefreshSoftJoints(b2Body* body)
{
    if (body == nullptr) return;
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
        if (PhysicsJoint* record = FindByKitJoint(edge->joint))
            if (JointIsSoft(record->kind)) record->ApplySoftness();
}

// For a linear spring the kit takes the bodies' combined mass m and w = 2 * pi * frequency, then
// stiffness = m * w * w and damping = 2 * m * ratio * w. Two bodies of 2 kg give m = 1; with
// frequency 1 and ratio 0.5 the stiffness is about 39.5 and the damping about 6.28.
void PhysicsJoint::ApplySoftness()
{
    const b2Body* a = joint->GetBodyA();
    const b2Body* b = joint->GetBodyB();
    float stiffness = 0, damping = 0;
    switch (kind)
    {
        case PHYSICS_JOINT_DISTANCE:
        {
            auto* d = static_cast<b2DistanceJoint*>(joint);
            // At frequency 0 both numbers stay 0 and the joint is held rigid by equal length
            // limits instead of a spring.
            if (frequency > 0) b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
            d->SetStiffness(stiffness);
            d->SetDamping(damping);
            // The joint's own length is passed back in: the length stays and only the limits
            // change between rigid and free.
            ShapeDistance(d, d->GetLength(), frequency > 0);
            break;
        }
        case PHYSICS_JOINT_WHEEL:
            b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
            static_cast<b2WheelJoint*>(joint)->SetStiffness(stiffness);
            static_cast<b2WheelJoint*>(joint)->SetDamping(damping);
            break;
        case PHYSICS_JOINT_WELD:
            // A weld's spring resists turning, so it is worked out from rotational inertia and not
            // from mass. With frequency 0 the stiffness is 0, which the kit treats as a rigid
            // weld.
            b2AngularStiffness(stiffness, damping, frequency, dampingRatio, a, b);
            static_cast<b2WeldJoint*>(joint)->SetStiffness(stiffness);
            static_cast<b2WeldJoint*>(joint)->SetDamping(damping);
            break;
        default:
            break;
    }
}

// ---- Values --------------------------------------------------------------------------------------

float PhysicsJoint::GetValue(int32_t valueId) const
{
    // Ids 0 to 6 mean the same for every kind; higher ids depend on the kind, and an id the kind
    // does not have gives 0. Dividing by the scale turns metres into pixels: at 0.1 metres per
    // pixel an anchor at 5 reads as 50.
    const float scale = world->scale;
    // The kit stores impulses and wants the inverse time step to turn them into forces: an impulse
    // of 0.5 at 60 steps per second is a force of 30.
    const float rate = static_cast<float>(world->updateSpeed);
    b2Joint* j = joint;
    switch (valueId)
    {
        case 0:
            return j->GetAnchorA().x / scale;
        case 1:
            return j->GetAnchorA().y / scale;
        case 2:
            return j->GetAnchorB().x / scale;
        case 3:
            return j->GetAnchorB().y / scale;
        case 4:
            return j->GetReactionForce(rate).x;
        case 5:
            return j->GetReactionForce(rate).y;
        case 6:
            return j->GetReactionTorque(rate);
        default:
            break;
    }
    // A soft joint's spring.
    if (JointIsSoft(kind) && valueId == 17) return dampingRatio;
    // Both answers come from the record, as the kit joint holds only the stiffness and damping
    // derived from them.
    if (JointIsSoft(kind) && valueId == 18) return frequency;
    switch (kind)
    {
        case PHYSICS_JOINT_REVOLUTE:
        {
            auto* r = static_cast<b2RevoluteJoint*>(j);
            switch (valueId)
            {
                case 7:
                    return r->GetMotorSpeed();
                case 8:
                    // This angle is in radians, while the limits 19 and 20 are converted to
                    // degrees.
                    return r->GetJointAngle();
                case 9:
                    return r->GetMotorTorque(rate);
                case 10:
                    return r->GetMaxMotorTorque();
                case 19:
                    return r->GetLowerLimit() * 180.0f / kJointPi;
                case 20:
                    return r->GetUpperLimit() * 180.0f / kJointPi;
                case 21:
                    return r->IsLimitEnabled() ? 1.0f : 0.0f;
                default:
                    return 0;
            }
        }
        case PHYSICS_JOINT_PRISMATIC:
        {
            auto* p = static_cast<b2PrismaticJoint*>(j);
            switch (valueId)
            {
                case 7:
                    return p->GetMotorSpeed();
                case 11:
                    // Translation is converted to pixels; the speed under id 12 stays in the kit's
                    // metres per second.
                    return p->GetJointTranslation() / scale;
                case 12:
                    return p->GetJointSpeed();
                case 13:
                    return p->GetMotorForce(rate);
                case 14:
                    return p->GetMaxMotorForce();
                default:
                    return 0;
            }
        }
        case PHYSICS_JOINT_WHEEL:
        {
            auto* w = static_cast<b2WheelJoint*>(j);
            switch (valueId)
            {
                case 7:
                    return w->GetMotorSpeed();
                case 9:
                    return w->GetMotorTorque(rate);
                case 10:
                    return w->GetMaxMotorTorque();
                case 11:
                    return w->GetJointTranslation() / scale;
                case 12:
                    return w->GetJointLinearSpeed();
                default:
                    return 0;
            }
        }
        case PHYSICS_JOINT_DISTANCE:
            if (valueId == 15) return static_cast<b2DistanceJoint*>(j)->GetLength() / scale;
            return 0;
        case PHYSICS_JOINT_PULLEY:
            // These are the rope lengths stored when the pulley was made, not the current
            // distances to the ground anchors.
            if (valueId == 15) return static_cast<b2PulleyJoint*>(j)->GetLengthA() / scale;
            if (valueId == 16) return static_cast<b2PulleyJoint*>(j)->GetLengthB() / scale;
            return 0;
        case PHYSICS_JOINT_WELD:
            if (valueId == 8) return static_cast<b2WeldJoint*>(j)->GetReferenceAngle();
            return 0;
        // CreateRopeJoint makes a kit distance joint, hence this cast.
        case PHYSICS_JOINT_ROPE:
            if (valueId == 22) return static_cast<b2DistanceJoint*>(j)->GetMaxLength() / scale;
            return 0;
        case PHYSICS_JOINT_FRICTION:
            if (valueId == 23) return static_cast<b2FrictionJoint*>(j)->GetMaxTorque();
            if (valueId == 24) return static_cast<b2FrictionJoint*>(j)->GetMaxForce();
            return 0;
        default:
            return 0;
    }
}

// Ids that only report, such as the anchors and reactions 0 to 6, have no case here and are
// ignored, as are ids the kind does not have.
void PhysicsJoint::SetValue(int32_t valueId, float value)
{
    // Values that are not finite would spread through the solver into every body of the island.
    if (!PhysicsKit_Require(JointFinite(value), L"b2IsValid(value)")) return;
    // A soft joint's spring: the new damping ratio or frequency, applied at once.
    if (JointIsSoft(kind) && (valueId == 17 || valueId == 18))
    {
        (valueId == 17 ? dampingRatio : frequency) = value;
        // The record has to be changed first, because ApplySoftness reads both values from it.
        ApplySoftness();
        return;
    }
    b2Joint* j = joint;
    switch (kind)
    {
        case PHYSICS_JOINT_REVOLUTE:
        {
            auto* r = static_cast<b2RevoluteJoint*>(j);
            switch (valueId)
            {
                case 7:
                    JointWakeBoth(j);
                    r->SetMotorSpeed(value);
                    return;
                case 10:
                    r->SetMaxMotorTorque(value);
                    return;
                case 19:
                {
                    const float lower = value * kJointPi / 180.0f;
                    // Each limit is checked against the other one's present value, so when both
                    // move the order counts. To go from 0..45 to 90..120 degrees, set the upper
                    // limit first; setting the lower to 90 while the upper is 45 is refused and
                    // changes nothing.
                    if (PhysicsKit_Require(lower <= r->GetUpperLimit(), L"lower <= upper"))
                        r->SetLimits(lower, r->GetUpperLimit());
                    return;
                }
                case 20:
                {
                    const float upper = value * kJointPi / 180.0f;
                    if (PhysicsKit_Require(r->GetLowerLimit() <= upper, L"lower <= upper"))
                        r->SetLimits(r->GetLowerLimit(), upper);
                    return;
                }
                case 21:
                    // Values arrive as floats, so a half is the border: 1 switches the limit on, 0
                    // off, matching what GetValue returns.
                    r->EnableLimit(value > 0.5f);
                    return;
                default:
                    return;
            }
        }
        case PHYSICS_JOINT_PRISMATIC:
        {
            auto* p = static_cast<b2PrismaticJoint*>(j);
            if (valueId == 7)
            {
                JointWakeBoth(j);
                p->SetMotorSpeed(value);
            }
            else if (valueId == 14)
                p->SetMaxMotorForce(value);
            return;
        }
        case PHYSICS_JOINT_WHEEL:
        {
            auto* w = static_cast<b2WheelJoint*>(j);
            switch (valueId)
            {
                case 7:
                    JointWakeBoth(j);
                    w->SetMotorSpeed(value);
                    return;
                case 10:
                    w->SetMaxMotorTorque(value);
                    return;
                default:
                    return;
            }
        }
        case PHYSICS_JOINT_DISTANCE:
            // The record's frequency decides the limits: at 0 the minimum and maximum move along
            // with the length, otherwise only the spring's rest length changes.
            if (valueId == 15) ShapeDistance(static_cast<b2DistanceJoint*>(j), value, frequency > 0);
            return;
        case PHYSICS_JOINT_ROPE:
            if (valueId == 22)
            {
                auto* d = static_cast<b2DistanceJoint*>(j);
                d->SetMaxLength(value);
                // Reading the maximum back keeps the length equal to what the kit accepted, as
                // both are equal at creation too.
                d->SetLength(d->GetMaxLength());
            }
            return;
        case PHYSICS_JOINT_FRICTION:
            if (valueId == 23 || valueId == 24)
            {
                // A friction joint's limits are magnitudes, so a negative one is refused before
                // the kit sees it and the old limit stays.
                if (!PhysicsKit_Require(value >= 0, valueId == 23 ? L"b2IsValid(torque) && torque >= 0.0f"
                                                                  : L"b2IsValid(force) && force >= 0.0f"))
                    return;
                if (valueId == 23)
                    static_cast<b2FrictionJoint*>(j)->SetMaxTorque(value);
                else
                    static_cast<b2FrictionJoint*>(j)->SetMaxForce(value);
            }
            return;
        default:
            return;
    }
}

// ---- Creation ------------------------------------------------------------------------------------

namespace
{
// Both records have a body in this world and they differ, the world is not stepping, and every
// value is finite: what the kit would assert on, or break on, checked before it is called.
bool JointBodiesFit(PhysicsWorld* world, const PhysicsObject* a, const PhysicsObject* b,
                    std::initializer_list<float> values)
{
    // This test comes first because the later ones, and the creation methods after them, read
    // through both records and their bodies.
    if (a == nullptr || b == nullptr || a->body == nullptr || b->body == nullptr)
    {
        KQErrorText("A joint needs two instances with a physics representation");
        return false;
    }
    if (a->world != world || b->world != world)
    {
        KQErrorText("A joint needs two bodies of the current room's physics world");
        return false;
    }
    // Two different records can still share a body, so the bodies are compared and not the
    // records.
    if (!PhysicsKit_Require(a->body != b->body, L"def->bodyA != def->bodyB")) return false;
    if (!world->Kit().RequireUnlocked()) return false;
    return PhysicsKit_Require(JointAllFinite(values), L"b2IsValid(value)");
}

// Expects a definition that has passed its checks, with both bodies set. The frequency and damping
// ratio go into the record, not the definition; kinds that pass none get 0.
int32_t MakeJoint(PhysicsWorld* world, const b2JointDef& def, int32_t kind, float frequency = 0,
                  float dampingRatio = 0)
{
    // Resting bodies are woken so that the new joint starts to act on them in the next step.
    def.bodyA->SetAwake(true);
    def.bodyB->SetAwake(true);
    b2Joint* made = world->Kit().World().CreateJoint(&def);
    PhysicsJoint* record = PhysicsJoint::Register(world, made, kind);
    record->frequency = frequency;
    record->dampingRatio = dampingRatio;
    // This has to follow the two assignments above, which it reads. It also runs at frequency 0,
    // where it gives a new distance joint the equal limits that make it rigid.
    if (JointIsSoft(kind)) record->ApplySoftness();
    return record->id;
}

// The kit scales the axis to length 1, which is impossible for a vector of almost no length; (0,
// 0) is refused here.
bool JointAxisFits(float x, float y)
{
    return PhysicsKit_Require(b2Vec2(x, y).Length() > b2_epsilon, L"axis.Length() > b2_epsilon");
}
} // namespace

int32_t PhysicsWorld::CreateDistanceJoint(PhysicsObject* a, PhysicsObject* b, float ax, float ay, float bx,
                                          float by, bool collide)
{
    if (!JointBodiesFit(this, a, b, {ax, ay, bx, by})) return -1;
    b2DistanceJointDef def;
    // Anchors come in room pixels: at a scale of 0.1, x = 100 becomes 10 metres. Initialize stores
    // each anchor in its body's frame and takes the present distance between them as the joint's
    // length.
    def.Initialize(a->body, b->body, b2Vec2(ax * scale, ay * scale), b2Vec2(bx * scale, by * scale));
    def.collideConnected = collide;
    return MakeJoint(this, def, PHYSICS_JOINT_DISTANCE);
}

int32_t PhysicsWorld::CreateRopeJoint(PhysicsObject* a, PhysicsObject* b, float ax, float ay, float bx,
                                      float by, float maxLength, bool collide)
{
    if (!JointBodiesFit(this, a, b, {ax, ay, bx, by, maxLength})) return -1;
    b2DistanceJointDef def;
    def.bodyA = a->body;
    def.bodyB = b->body;
    // The anchors are converted by hand, because Initialize would also set the length from their
    // distance, and a rope's length comes from the caller.
    def.localAnchorA = a->body->GetLocalPoint(b2Vec2(ax * scale, ay * scale));
    def.localAnchorB = b->body->GetLocalPoint(b2Vec2(bx * scale, by * scale));
    def.maxLength = maxLength * scale;
    // A minimum of 0 without stiffness lets the bodies come together freely; only the maximum
    // acts, when the rope is taut.
    def.minLength = 0;
    def.length = def.maxLength;
    def.stiffness = 0;
    def.damping = 0;
    def.collideConnected = collide;
    return MakeJoint(this, def, PHYSICS_JOINT_ROPE);
}

int32_t PhysicsWorld::CreateRevoluteJoint(PhysicsObject* a, PhysicsObject* b, float x, float y, float lower,
                                          float upper, bool limit, float maxTorque, float speed, bool motor,
                                          bool collide)
{
    if (!JointBodiesFit(this, a, b, {x, y, lower, upper, maxTorque, speed})) return -1;
    b2RevoluteJointDef def;
    def.Initialize(a->body, b->body, b2Vec2(x * scale, y * scale));
    def.lowerAngle = lower * kJointPi / 180.0f;
    def.upperAngle = upper * kJointPi / 180.0f;
    // The order is required even when the limit is switched off, since EnableLimit may turn it on
    // later with these angles.
    if (!PhysicsKit_Require(def.lowerAngle <= def.upperAngle, L"lower <= upper")) return -1;
    def.enableLimit = limit;
    def.maxMotorTorque = maxTorque;
    def.motorSpeed = speed;
    def.enableMotor = motor;
    def.collideConnected = collide;
    return MakeJoint(this, def, PHYSICS_JOINT_REVOLUTE);
}

int32_t PhysicsWorld::CreatePrismaticJoint(PhysicsObject* a, PhysicsObject* b, float x, float y, float axisX,
                                           float axisY, float lower, float upper, bool limit, float maxForce,
                                           float speed, bool motor, bool collide)
{
    if (!JointBodiesFit(this, a, b, {x, y, axisX, axisY, lower, upper, maxForce, speed}) ||
        !JointAxisFits(axisX, axisY))
        return -1;
    b2PrismaticJointDef def;
    // Only the axis's direction counts, so it is not scaled: (2, 0) acts like (1, 0).
    def.Initialize(a->body, b->body, b2Vec2(x * scale, y * scale), b2Vec2(axisX, axisY));
    // Limits are distances along the axis in pixels: at a scale of 0.1, -50..50 becomes -5..5
    // metres.
    def.lowerTranslation = lower * scale;
    def.upperTranslation = upper * scale;
    if (!PhysicsKit_Require(def.lowerTranslation <= def.upperTranslation, L"lower <= upper")) return -1;
    def.enableLimit = limit;
    def.maxMotorForce = maxForce;
    def.motorSpeed = speed;
    def.enableMotor = motor;
    def.collideConnected = collide;
    return MakeJoint(this, def, PHYSICS_JOINT_PRISMATIC);
}

int32_t PhysicsWorld::CreatePulleyJoint(PhysicsObject* a, PhysicsObject* b, float groundAX, float groundAY,
                                        float groundBX, float groundBY, float localAX, float localAY,
                                        float localBX, float localBY, float ratio, bool collide)
{
    if (!JointBodiesFit(
            this, a, b,
            {groundAX, groundAY, groundBX, groundBY, localAX, localAY, localBX, localBY, ratio}) ||
        !PhysicsKit_Require(ratio > b2_epsilon, L"ratio > b2_epsilon"))
        return -1;
    b2PulleyJointDef def;
    // The ground anchors are room positions in pixels, but the local ones are taken as metres in
    // each body's own frame. GetWorldPoint turns those into the world points Initialize expects.
    // The kit then keeps length A + ratio * length B constant: with a ratio of 2, letting side B
    // out by 1 metre draws side A in by 2.
    def.Initialize(a->body, b->body, b2Vec2(groundAX * scale, groundAY * scale),
                   b2Vec2(groundBX * scale, groundBY * scale),
                   a->body->GetWorldPoint(b2Vec2(localAX, localAY)),
                   b->body->GetWorldPoint(b2Vec2(localBX, localBY)), ratio);
    def.collideConnected = collide;
    return MakeJoint(this, def, PHYSICS_JOINT_PULLEY);
}

int32_t PhysicsWorld::CreateWheelJoint(PhysicsObject* a, PhysicsObject* b, float x, float y, float axisX,
                                       float axisY, bool motor, float maxTorque, float speed, float frequency,
                                       float dampingRatio, bool collide)
{
    if (!JointBodiesFit(this, a, b, {x, y, axisX, axisY, maxTorque, speed, frequency, dampingRatio}) ||
        !JointAxisFits(axisX, axisY))
        return -1;
    b2WheelJointDef def;
    def.Initialize(a->body, b->body, b2Vec2(x * scale, y * scale), b2Vec2(axisX, axisY));
    def.enableMotor = motor;
    def.maxMotorTorque = maxTorque;
    def.motorSpeed = speed;
    def.collideConnected = collide;
    // The spring goes through MakeJoint, since its stiffness can only be worked out from the two
    // bodies' masses.
    return MakeJoint(this, def, PHYSICS_JOINT_WHEEL, frequency, dampingRatio);
}

int32_t PhysicsWorld::CreateGearJoint(PhysicsObject* a, PhysicsObject* b, PhysicsJoint* joint1,
                                      PhysicsJoint* joint2, float ratio)
{
    // Missing joints, or a pair where neither is revolute or prismatic, give -1 without a message.
    // When just one of them is of the wrong kind, the checks below report which.
    if (joint1 == nullptr || joint2 == nullptr) return -1;
    auto geared = [](const PhysicsJoint* j)
    { return j->kind == PHYSICS_JOINT_REVOLUTE || j->kind == PHYSICS_JOINT_PRISMATIC; };
    if (!geared(joint1) && !geared(joint2)) return -1;
    if (!JointBodiesFit(this, a, b, {ratio})) return -1;
    if (!PhysicsKit_Require(geared(joint1), L"m_typeA == e_revoluteJoint || m_typeA == e_prismaticJoint") ||
        !PhysicsKit_Require(geared(joint2), L"m_typeB == e_revoluteJoint || m_typeB == e_prismaticJoint") ||
        !PhysicsKit_Require(joint1->world == this && joint2->world == this && joint1 != joint2,
                            L"the gear's joints are two joints of this world"))
        return -1;
    b2GearJointDef def;
    def.bodyA = a->body;
    def.bodyB = b->body;
    // The kit's gear works on these two joints and their bodies, so both must already exist and
    // must outlive the gear.
    def.joint1 = joint1->joint;
    def.joint2 = joint2->joint;
    // The kit holds coordinate 1 + ratio * coordinate 2 constant, a coordinate being an angle or a
    // translation. Between two revolute joints with a ratio of 2, turning the second by 1 radian
    // turns the first by -2.
    def.ratio = ratio;
    def.collideConnected = false;
    return MakeJoint(this, def, PHYSICS_JOINT_GEAR);
}

int32_t PhysicsWorld::CreateWeldJoint(PhysicsObject* a, PhysicsObject* b, float x, float y,
                                      float referenceAngle, float frequency, float dampingRatio, bool collide)
{
    if (!JointBodiesFit(this, a, b, {x, y, referenceAngle, frequency, dampingRatio})) return -1;
    b2WeldJointDef def;
    def.Initialize(a->body, b->body, b2Vec2(x * scale, y * scale));
    // This replaces the angle Initialize took from the bodies' present rotation, so it has to come
    // after that call. The sign is turned around: 90 degrees is stored as about -1.5708 radians,
    // and GetValue's id 8 returns that stored number.
    def.referenceAngle = -referenceAngle * kJointPi / 180.0f;
    def.collideConnected = collide;
    return MakeJoint(this, def, PHYSICS_JOINT_WELD, frequency, dampingRatio);
}

int32_t PhysicsWorld::CreateFrictionJoint(PhysicsObject* a, PhysicsObject* b, float x, float y,
                                          float maxForce, float maxTorque, bool collide)
{
    // JointBodiesFit has already refused NaN and infinity, so only the sign is left to check. Zero
    // is allowed and means no resistance.
    if (!JointBodiesFit(this, a, b, {x, y, maxForce, maxTorque}) ||
        !PhysicsKit_Require(maxForce >= 0, L"b2IsValid(force) && force >= 0.0f") ||
        !PhysicsKit_Require(maxTorque >= 0, L"b2IsValid(torque) && torque >= 0.0f"))
        return -1;
    b2FrictionJointDef def;
    def.Initialize(a->body, b->body, b2Vec2(x * scale, y * scale));
    // Force and torque are passed on in the kit's own units; only the position is converted from
    // pixels.
    def.maxForce = maxForce;
    def.maxTorque = maxTorque;
    def.collideConnected = collide;
    return MakeJoint(this, def, PHYSICS_JOINT_FRICTION);
}
