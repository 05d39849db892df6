// An instance's sprite, image state and bounding box, and its physics body built from the sprite.
#include <algorithm>
#include <cmath>

#include "Code/Code_Error.h"
#include "Collision/Collision_Tree.h"
#include "Debug/Debug_Profiler.h"
#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Option/Option.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_World.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"
#include "Animation/SkeletonAnimation_Class.h"

namespace
{
constexpr float kImagePi = 3.1415927f;

// Only flags and queues the instance; the box keeps its old values until Compute_BoundingBox runs,
// so a reader that needs current edges goes through RefreshCollisionBox first.
void MarkInstanceBoxDirty(Instance* instance)
{
    instance->m_instanceFlags |= INSTANCE_BBOX_DIRTY;
    Instance_QueueCollisionUpdate(instance);
}

// The box may have come from this skeleton's pose, so freeing one marks it dirty; with none held
// nothing is queued.
void FreeMaskSkeleton(Instance* instance)
{
    if (instance->maskSkeleton == nullptr) return;
    CSkeletonInstance::Destroy(instance->maskSkeleton);
    instance->maskSkeleton = nullptr;
    MarkInstanceBoxDirty(instance);
}

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
float RoundBoxEdge(float v)
{
    return std::nearbyint(v);
}

// Used when there is no sprite or the pose yields no box: a box of zero size at the position, with
// the precise flag cleared.
void SetPointBox(Instance* instance)
{
    instance->bbox[0] = instance->bbox[2] = instance->x;
    instance->bbox[1] = instance->bbox[3] = instance->y;
    instance->m_instanceFlags &= ~INSTANCE_PRECISE;
}

// Takes the rotated path for any nonzero angle and a cheaper one otherwise. Either way the result
// is ordered left, top, right, bottom, even for negative scales.
void ComputeSpriteBox(Instance* instance, const CSprite* s, bool wholePixel)
{
    const float xs = instance->image_xscale, ys = instance->image_yscale;
    const float ox = static_cast<float>(s->xOrigin), oy = static_cast<float>(s->yOrigin);
    float* box = instance->bbox;
    if (instance->image_angle != 0)
    {
        float L, T, R, B;
        if (s->GetScaledBoundingBox(xs, ys, &L, &T, &R, &B))
        {
            // The pixel added to the right and bottom here is taken off again after the rotation
            // and rounding below.
            if (wholePixel)
            {
                R += 1;
                B += 1;
            }
        }
        else
        {
            // The + 1 takes in the whole last pixel: left 0, right 31, origin 16 and scale 1 give
            // L = -16 and R = 16. A scale of -1 gives L = 16 and R = -16, which the min and max
            // below put in order.
            L = xs * (std::min(s->bboxLeft, s->bboxRight) - ox);
            R = xs * (std::max(s->bboxLeft, s->bboxRight) - ox + 1);
            T = ys * (std::min(s->bboxTop, s->bboxBottom) - oy);
            B = ys * (std::max(s->bboxTop, s->bboxBottom) - oy + 1);
        }
        const float a = instance->image_angle * kImagePi / 180.0f;
        const float sn = std::sin(a), c = std::cos(a);
        // A corner (X, Y) turns to (X * c + Y * sn, Y * c - X * sn). The X and Y terms vary
        // independently, so the smallest sum is the sum of the smallest terms and no corner list
        // is needed. At 90 degrees a box of -16..16 by -8..8 becomes about -8..8 by -16..16.
        box[0] = instance->x + std::min(R * c, L * c) + std::min(B * sn, T * sn);
        box[2] = instance->x + std::max(R * c, L * c) + std::max(B * sn, T * sn);
        box[1] = instance->y + std::min(B * c, T * c) - std::max(R * sn, L * sn);
        box[3] = instance->y + std::max(B * c, T * c) - std::min(R * sn, L * sn);
        if (wholePixel)
        {
            // Whole-pixel boxes name their last pixel inclusively: edges 84 and 116 become
            // 84..115, still 32 pixels.
            box[0] = RoundBoxEdge(box[0]);
            box[1] = RoundBoxEdge(box[1]);
            box[2] = RoundBoxEdge(box[2]) - 1;
            box[3] = RoundBoxEdge(box[3]) - 1;
        }
        return;
    }
    float L, T, R, B;
    // These edges are already scaled and only need moving to the position; the whole-pixel option
    // does not alter them on this path.
    if (s->GetScaledBoundingBox(xs, ys, &L, &T, &R, &B))
    {
        box[0] = instance->x + L;
        box[1] = instance->y + T;
        box[2] = instance->x + R;
        box[3] = instance->y + B;
        return;
    }
    // With x 100, origin 16, left 0, right 31 and scale -1, the first edge is 116 and the second
    // 116 - 32 = 84, which the swap below turns into 84..116.
    box[0] = instance->x + xs * (s->bboxLeft - ox);
    box[2] = box[0] + xs * (s->bboxRight - s->bboxLeft + 1);
    box[1] = instance->y + ys * (s->bboxTop - oy);
    box[3] = box[1] + ys * (s->bboxBottom - s->bboxTop + 1);
    if (wholePixel)
        for (int32_t i = 0; i < 4; ++i)
            box[i] = RoundBoxEdge(box[i]);
    if (box[0] > box[2]) std::swap(box[0], box[2]);
    if (box[1] > box[3]) std::swap(box[1], box[3]);
    // Comes after the swap so that the larger edge loses the pixel; taken off before it, a
    // mirrored box would come out too wide.
    if (wholePixel)
    {
        box[2] -= 1;
        box[3] -= 1;
    }
}
} // namespace

// Replaces the sprite together with the state that belongs to the old one: its skeleton, its
// remembered frame count and its pending frame advance. Setting the same index again keeps all of
// it.
void Instance::SetSpriteIndex(int32_t index)
{
    if (index == sprite_index) return;
    // -1 stops GetImageIndex from rescaling the frame by the ratio between two unrelated sprites.
    skeletonFrameCount = -1;
    sprite_index = index;
    CSkeletonInstance::Destroy(skeleton);
    skeleton = nullptr;
    const CSprite* s = Sprite_Data(index);
    bool reset;
    if (s == nullptr)
        reset = std::trunc(image_index) >= 0;
    else
    {
        if (s->type == SPRITE_TYPE_SKELETON) skeleton = CSkeletonInstance::Create(s);
        // The whole part decides: on an 8-frame sprite 7.9 is kept and 8.0 goes back to 0.
        reset = std::trunc(image_index) >= static_cast<float>(s->frameCount);
    }
    if (reset) image_index = 0;
    pendingFrameAdvance = 0;
    MarkInstanceBoxDirty(this);
}

// The mask skeleton is not touched here; GetMaskSkeleton replaces or frees it at the next refresh.
void Instance::SetMaskIndex(int32_t index)
{
    if (index == mask_index) return;
    mask_index = index;
    MarkInstanceBoxDirty(this);
}

// Reading can change the state: when the frame count differs from the one seen at the last read,
// the frame is scaled to keep its relative place. Frame 5 of 10 becomes frame 10 when the count
// grows to 20.
float Instance::GetImageIndex()
{
    const CSprite* s = Sprite_Data(sprite_index);
    if (s == nullptr) return image_index;
    const float count =
        skeleton != nullptr ? skeleton->GetAnimationFrameCount(s, 0) : static_cast<float>(s->frameCount);
    // The first read after a sprite change finds -1 here and only records the count.
    if (count > 0 && skeletonFrameCount > 0 && count != skeletonFrameCount)
    {
        const float ratio = count / skeletonFrameCount;
        image_index *= ratio;
        if (skeleton != nullptr) skeleton->frame *= ratio;
    }
    skeletonFrameCount = count;
    return image_index;
}

// Asks the skeleton for its current animation's count, cut to a whole number, and the sprite for
// its own otherwise; 0 without a sprite.
int32_t Instance::GetImageNumber() const
{
    const CSprite* s = Sprite_Data(sprite_index);
    if (s == nullptr) return 0;
    if (s->type == SPRITE_TYPE_SKELETON && skeleton != nullptr)
        return static_cast<int32_t>(skeleton->GetAnimationFrameCount(s, 0));
    return s->frameCount;
}

// The flag caches whether scale, angle, blend and alpha are all at their defaults, so each setter
// of one of them must call this after storing its value.
void Instance::UpdateUntransformed()
{
    if (image_xscale == 1 && image_yscale == 1 && image_angle == 0 && image_blend == 0xFFFFFF && image_alpha == 1)
        m_instanceFlags |= INSTANCE_UNTRANSFORMED;
    else
        m_instanceFlags &= ~INSTANCE_UNTRANSFORMED;
}

void Instance::SetImageXScale(float value)
{
    if (value == image_xscale) return;
    image_xscale = value;
    UpdateUntransformed();
    MarkInstanceBoxDirty(this);
}

void Instance::SetImageYScale(float value)
{
    if (value == image_yscale) return;
    image_yscale = value;
    UpdateUntransformed();
    MarkInstanceBoxDirty(this);
}

void Instance::SetImageAngle(float value)
{
    if (value == image_angle) return;
    // NaN equals nothing, itself included, so it gets past the equality test above and must be
    // caught here.
    if (std::isnan(value)) KQError("Attempting to set image angle to NaN");
    image_angle = value;
    UpdateUntransformed();
    MarkInstanceBoxDirty(this);
}

// Alpha and blend do not enter the box, so neither setter marks it dirty.
void Instance::SetImageAlpha(float value)
{
    image_alpha = value;
    UpdateUntransformed();
}

void Instance::SetImageBlend(uint32_t value)
{
    image_blend = value;
    UpdateUntransformed();
}

void Instance::SetPosition(float px, float py)
{
    // With a skeleton even an unchanged position marks the box dirty, since that box depends on
    // the pose and not on the position alone.
    if (px == x && py == y && skeleton == nullptr) return;
    x = px;
    y = py;
    MarkInstanceBoxDirty(this);
}

// A mask overrides the sprite for collisions; a negative index means no mask.
int32_t Instance::CollisionSpriteIndex() const
{
    return mask_index >= 0 ? mask_index : sprite_index;
}

// Brings the skeleton in line with the current sprite, freeing one that no longer fits and making
// a missing one. The instance owns the result, and a sprite change destroys it, so callers should
// not keep the pointer.
CSkeletonInstance* Instance::GetSkeletonInstance()
{
    const CSprite* s = Sprite_Data(sprite_index);
    if (skeleton != nullptr && (s == nullptr || s->type != SPRITE_TYPE_SKELETON))
    {
        CSkeletonInstance::Destroy(skeleton);
        skeleton = nullptr;
    }
    if (skeleton == nullptr && s != nullptr && s->type == SPRITE_TYPE_SKELETON)
        skeleton = CSkeletonInstance::Create(s);
    return skeleton;
}

CSkeletonInstance* Instance::GetMaskSkeleton()
{
    if (mask_index < 0)
    {
        FreeMaskSkeleton(this);
        return nullptr;
    }
    const CSprite* mask = Sprite_Data(mask_index);
    const bool skeletal = mask != nullptr && mask->collisionKind == SPRITE_COLLISION_SKELETON;
    // Comparing the skeleton data, not the index, also catches a mask sprite whose data was
    // replaced under the same index.
    if (maskSkeleton != nullptr && skeletal && maskSkeleton->data == mask->skeleton) return maskSkeleton;
    FreeMaskSkeleton(this);
    if (skeletal)
    {
        maskSkeleton = CSkeletonInstance::Create(mask);
        // Needed even after the free above, which marks nothing when no skeleton was held.
        MarkInstanceBoxDirty(this);
    }
    return maskSkeleton;
}

// Null means the box comes from the sprite's rectangle or, without a sprite, from the position.
// The call may make or free a skeleton and so mark the box dirty.
CSkeletonInstance* Instance::GetCollisionSkeleton()
{
    if (mask_index >= 0) return GetMaskSkeleton();
    const CSprite* s = Sprite_Data(sprite_index);
    if (s != nullptr && s->collisionKind == SPRITE_COLLISION_SKELETON) return GetSkeletonInstance();
    return nullptr;
}

// With `consume` the pending advance is added once and cleared: image_index 3 and an advance of
// 0.5 give 3.5, then 3 on the next call. A skeleton mask has its own pose at frame 0 and leaves
// the advance pending.
float Instance::GetCollisionFrame(bool consume)
{
    if (mask_index >= 0)
    {
        const CSprite* mask = Sprite_Data(mask_index);
        if (mask != nullptr && mask->collisionKind == SPRITE_COLLISION_SKELETON) return 0;
    }
    float frame = image_index;
    if (consume)
    {
        frame += pendingFrameAdvance;
        pendingFrameAdvance = 0;
    }
    return frame;
}

// Looks only at the sprite's kind and, unlike GetCollisionSkeleton, makes or frees nothing.
bool Instance::IsSkeletonCollision() const
{
    const CSprite* s = Sprite_Data(CollisionSpriteIndex());
    return s != nullptr && s->collisionKind == SPRITE_COLLISION_SKELETON;
}

void Instance::RefreshCollisionBox(bool updateTree)
{
    // Must come before the flag test, because a changed mask skeleton sets the flag that the test
    // reads.
    GetMaskSkeleton();
    // A skeleton without data has no pose of its own, so only an out-of-date box is recomputed.
    if ((m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) Compute_BoundingBox(this, updateTree);
}

void Compute_BoundingBox(Instance* instance, bool updateTree)
{
    ProfilerScope profile(PROFILE_KIND_SECTION, PROFILE_Compute_BoundingBox);
    // Saved before anything overwrites the box, as the tree update at the end needs the previous
    // edges.
    const float oldBox[4] = {instance->bbox[0], instance->bbox[1], instance->bbox[2], instance->bbox[3]};
    const CSprite* s = Sprite_Data(instance->CollisionSpriteIndex());
    float skeletonBox[4];
    if (CSkeletonInstance* skeleton = instance->GetCollisionSkeleton())
    {
        // The box of the pose's bounding-box attachments; a point without any.
        if (skeleton->GetBoundingBox(instance->GetCollisionFrame(false), instance->x, instance->y,
                                     instance->image_xscale, instance->image_yscale, instance->image_angle,
                                     skeletonBox))
        {
            std::copy(skeletonBox, skeletonBox + 4, instance->bbox);
            instance->m_instanceFlags |= INSTANCE_PRECISE;
        }
        else
            SetPointBox(instance);
    }
    else if (s == nullptr)
        SetPointBox(instance);
    else
    {
        ComputeSpriteBox(instance, s, g_GameOptions.wholePixelCollisions);
        if (s->collisionKind == SPRITE_COLLISION_PRECISE)
            instance->m_instanceFlags |= INSTANCE_PRECISE;
        else
            instance->m_instanceFlags &= ~INSTANCE_PRECISE;
    }
    // Cleared only after GetCollisionSkeleton, which may set the flag while this box is being
    // computed.
    instance->m_instanceFlags &= ~INSTANCE_BBOX_DIRTY;
    const float* b = instance->bbox;
    // A NaN or infinite edge, from a bad position or scale for instance, returns before the
    // collision tree is given the box.
    if (!std::isfinite(b[0]) || !std::isfinite(b[1]) || !std::isfinite(b[2]) || !std::isfinite(b[3]))
    {
        if (instance->objectRecord != nullptr)
            KQError("Attempting to set Instance id %d with Object Index %d (%s) with invalid bound top %f "
                    "bottom %f left %f right %f\n",
                    instance->m_id, instance->m_objectIndex, Instance_ObjectName(instance), b[1], b[3], b[0],
                    b[2]);
        else
            KQError("Attempting to set Instance id %d with Object Index %d with invalid bound top %f bottom %f "
                    "left %f right %f\n",
                    instance->m_id, instance->m_objectIndex, b[1], b[3], b[0], b[2]);
        return;
    }
    if (updateTree) CollisionTree_UpdateInstance(instance, oldBox);
}

// The object's shape: 0 a circle (first vertex its centre, the second's x its radius), 1 and 2 a
// polygon of the vertices, scaled by the image scales and the world scale (in reverse order when
// the scales mirror it, so that it stays clockwise); bound from the object's settings, with the body
// placed at the circle's centre.
void Instance::CreatePhysicsShapeFromSprite(CRoom* room)
{
    const CObject* object = objectRecord;
    if (object == nullptr || !object->m_usesPhysics || !Sprite_Exists(sprite_index)) return;
    if (room == nullptr || room->m_physicsWorld == nullptr) return;
    if (object->m_vertexCount < 1 || object->m_pPhysicsVertices == nullptr)
    {
        g_ConsoleOutput.Output("Physics data with no vertices found, ignoring\n");
        return;
    }
    PhysicsWorld* world = room->m_physicsWorld;
    const float k = world->scale;
    const float xs = image_xscale, ys = image_yscale;
    const float* v = object->m_pPhysicsVertices;
    const int32_t count = object->m_vertexCount;
    PhysicsFixture* fixture = PhysicsFixture::Create();
    // The temporary record goes however the set-up ends (a script error throws).
    struct TemporaryFixture
    {
        int32_t id;
        ~TemporaryFixture() { PhysicsFixture::Delete(id); }
    } temporary{fixture->id};
    float offsetX = 0, offsetY = 0;
    bool shaped = true;
    if (object->m_collisionShape == 1 || object->m_collisionShape == 2)
    {
        fixture->SetPolygonShape();
        for (int32_t n = 0; n < count && shaped; ++n)
        {
            // A single negative scale mirrors the polygon, so four vertices are added as 3, 2, 1,
            // 0. Two negative scales amount to a half turn, which keeps the winding, and their
            // product is positive.
            const int32_t i = xs * ys < 0 ? count - 1 - n : n;
            // A refused point ends the loop and leaves `shaped` false, so no body is bound.
            shaped = fixture->AddPoint(k * v[2 * i] * xs, k * v[2 * i + 1] * ys);
        }
    }
    else if (object->m_collisionShape == 0)
    {
        if (count < 2)
        {
            KQError("Corrupt shape data for %s\n", Instance_ObjectName(this));
            shaped = false;
        }
        else if (std::fabs(xs - ys) < 0.0001f)
        {
            // With a stored radius of 16, an image scale of 2 and a world scale of 0.1, the radius
            // is 3.2.
            fixture->SetCircleShape(xs * k * v[2]);
            offsetX = -v[0] * xs;
            offsetY = -v[1] * xs;
        }
        else
        {
            KQError("Image scale for physics object using circle collision should not vary across axes: %s\n",
                    Instance_ObjectName(this));
            shaped = false;
        }
    }
    if (shaped)
    {
        fixture->SetLinearDamping(object->m_linearDamping);
        fixture->SetAngularDamping(object->m_angularDamping);
        fixture->SetSensor(object->m_isSensor);
        fixture->SetCollisionGroup(object->m_physicsGroup);
        fixture->SetDensity(object->m_density);
        fixture->SetRestitution(object->m_restitution);
        fixture->SetFriction(object->m_friction);
        fixture->SetAwake(object->m_awake);
        if (object->m_kinematic) fixture->SetKinematic();
        world->BindFixture(fixture, this, true, offsetX, offsetY);
    }
}

// The old body goes first, so an object without physics ends up with none. Image scales are built
// into the shape and the scale setters leave the body alone, so a new scale reaches it only
// through a rebuild.
void Instance::RebuildPhysicsBody(CRoom* room)
{
    PhysicsWorld_DeleteBody(this);
    if (objectRecord != nullptr && objectRecord->m_usesPhysics) CreatePhysicsShapeFromSprite(room);
}
