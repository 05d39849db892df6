/*
 * Builds a live skeleton from its data and turns the bones' local values into world matrices. Each
 * bone has three layers: the local pose, the applied pose (the a-prefixed values last used to
 * place it) and the world transform, where (a, c) is the X axis and (b, d) the Y axis. An update
 * places the bones parents first from the local pose, then runs the constraints in order, and
 * after each one places the bones below the moved ones again from their applied pose. Constraints
 * therefore have to leave both the world and the applied values up to date.
 */
#include "SkelSkeleton.h"

#include <cmath>

#include "SkelAttachment.h"
#include "SkelSkeletonData.h"

void SkelBone::SetToSetupPose()
{
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

namespace
{
// The frame a bone's local transform is given in: its parent's world transform, or for the root
// the skeleton's scale and position (y down flips the skeleton's y axis).
struct SkeletonFrame
{
    // As in a bone, (a, c) is the frame's X axis and (b, d) its Y axis, both in world units.
    float a, b, c, d, worldX, worldY;
};

inline SkeletonFrame SkeletonParentFrame(const SkelBone* bone)
{
    // The parent's world values are used as they stand, so the parent must have been placed before
    // its child.
    if (const SkelBone* p = bone->parent) return {p->a, p->b, p->c, p->d, p->worldX, p->worldY};
    const SkelSkeleton* s = bone->skeleton;
    return {s->scaleX, 0, 0, Skel_IsYDown() ? -s->scaleY : s->scaleY, s->x, s->y};
}

float SkeletonWrapDegrees(float degrees)
{
    // At most one turn is taken off or added, so the result is in range only for input between
    // -540 and 540: 270 becomes -90, but 600 becomes 240.
    if (degrees > 180) return degrees - 360;
    if (degrees < -180) return degrees + 360;
    return degrees;
}

// The world transform of a bone (one with a parent) whose mode takes only part of its parent's
// transform, from the parent's frame and the bone's local axes; the skeleton's scale applies at the
// end. The frame is read here again, so that the caller keeps nothing of it for this call.
void SkeletonPlaceInMode(SkelBone* bone, SkelTransformMode mode, float la, float lb, float lc, float ld,
                         float lrotation, float lscaleX, float lscaleY, float lshearX, float lshearY)
{
    const SkeletonFrame p = SkeletonParentFrame(bone);
    const SkelSkeleton* skeleton = bone->skeleton;
    float a, b, c, d;
    // These are the same signed scales the root's frame uses, needed below to take the skeleton's
    // own scale and flip out of the parent's axes.
    float sx = skeleton->scaleX, sy = Skel_IsYDown() ? -skeleton->scaleY : skeleton->scaleY;
    float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    switch (mode)
    {
        // The local axes are used as they are. The parent still affects the position, which the
        // caller has already worked out.
        case SKEL_TRANSFORM_ONLY_TRANSLATION:
            a = la, b = lb, c = lc, d = ld;
            break;
        case SKEL_TRANSFORM_NO_ROTATION_OR_REFLECTION:
        {
            // The parent's scale without its turn or reflection.
            float s = pa * pa + pc * pc, prx;
            if (s > 0.0001f)
            {
                // The determinant over the squared X length is the factor that turns the X axis,
                // rotated a quarter turn, into a Y axis of the parent's height. A parent scaled 2
                // by 3 gives 6 / 4 = 1.5, and pd becomes 2 * 1.5 = 3. The absolute value is what
                // drops the reflection.
                s = std::fabs(pa * pd - pb * pc) / s;
                pa /= sx != 0 ? sx : 1;
                pc /= sy != 0 ? sy : 1;
                pb = pc * s;
                pd = pa * s;
                // The parent's own turn, subtracted from the child's angles below so that it
                // cancels when the parent's axes are multiplied in. Under an evenly scaled parent
                // turned by 30, a child at rotation 50 is built at 20 and ends at 50.
                prx = std::atan2(pc, pa) * SKEL_RAD_DEG;
            }
            else
            {
                // The parent's X axis has collapsed and has no direction, so the angle is read
                // from its Y axis; an upright one (pb 0, pd 1) gives 90 - 90 = 0.
                pa = 0, pc = 0;
                prx = 90 - std::atan2(pd, pb) * SKEL_RAD_DEG;
            }
            float rxr = (lrotation + lshearX - prx) * SKEL_DEG_RAD, ryr = (lrotation + lshearY - prx + 90) * SKEL_DEG_RAD;
            float na = std::cos(rxr) * lscaleX, nb = std::cos(ryr) * lscaleY;
            float nc = std::sin(rxr) * lscaleX, nd = std::sin(ryr) * lscaleY;
            // The minus signs belong to the rebuilt Y axis, which is (-pb, pd): the X axis turned
            // a quarter turn and scaled.
            a = pa * na - pb * nc;
            b = pa * nb - pb * nd;
            c = pc * na + pd * nc;
            d = pc * nb + pd * nd;
            break;
        }
        default:
        {
            // No scale: the parent's turn (and, for no scale, its reflection) on unit axes.
            float r = lrotation * SKEL_DEG_RAD, cosine = std::cos(r), sine = std::sin(r);
            // (za, zc) is where the parent sends the bone's rotated X direction, with the
            // skeleton's scale divided out because the last line of this method multiplies it back
            // in. A zero scale divides by 1 instead.
            float za = (pa * cosine + pb * sine) / (sx != 0 ? sx : 1);
            float zc = (pc * cosine + pd * sine) / (sy != 0 ? sy : 1);
            float s = std::sqrt(za * za + zc * zc);
            // Normalises the direction. One too short to divide by is only shrunk further, so a
            // collapsed parent gives nearly zero axes instead of huge ones.
            if (s > 0.00001f) s = 1 / s;
            za *= s, zc *= s;
            s = std::sqrt(za * za + zc * zc);
            // A reflection counts only when it differs from the skeleton's own. With y down and
            // positive scales the skeleton already mirrors, so a parent with a negative
            // determinant is not reflected itself and s stays positive.
            if (mode == SKEL_TRANSFORM_NO_SCALE && (pa * pd - pb * pc < 0) != ((sx < 0) != (sy < 0))) s = -s;
            float zr = SKEL_PI / 2 + std::atan2(zc, za);
            float zb = std::cos(zr) * s, zd = std::sin(zr) * s;
            // The rotation is already in (za, zc), so the local matrix here holds shear and scale
            // alone.
            float shx = lshearX * SKEL_DEG_RAD, shy = (90 + lshearY) * SKEL_DEG_RAD;
            float na = std::cos(shx) * lscaleX, nb = std::cos(shy) * lscaleY;
            float nc = std::sin(shx) * lscaleX, nd = std::sin(shy) * lscaleY;
            a = za * na + zb * nc;
            b = za * nb + zb * nd;
            c = zc * na + zd * nc;
            d = zc * nb + zd * nd;
            break;
        }
    }
    // The skeleton's scale works along the world axes, so x scales the row a, b and y the row c,
    // d.
    bone->a = a * sx, bone->b = b * sx, bone->c = c * sy, bone->d = d * sy;
}

// The world transform from the given local values, which become the applied ones, with the cosine
// and sine of the local X axis's turn (rotation + shear x, in radians) already taken: the skeleton's
// loop takes them first, so that nothing of the bone is held in registers across the call.
[[gnu::always_inline]] inline void SkeletonPlaceTurned(SkelBone* bone, float lx, float ly, float lrotation,
                                                      float lscaleX, float lscaleY, float lshearX, float lshearY,
                                                      float cosX, float sinX)
{
    // Recorded on each placing, whatever the transform mode, because constraints and the repeat
    // placing in SkelSkeleton::UpdateWorldTransform start from these values and not from the local
    // pose.
    bone->ax = lx, bone->ay = ly, bone->arotation = lrotation, bone->ascaleX = lscaleX, bone->ascaleY = lscaleY;
    bone->ashearX = lshearX, bone->ashearY = lshearY;
    // The local Y axis a quarter turn on from the X axis (plus the shear y).
    float cosY = -sinX, sinY = cosX;
    // With equal shears the axes are exactly perpendicular and the sine and cosine already taken
    // serve for both: at rotation 30 the X axis is (0.87, 0.5) and the Y axis (-0.5, 0.87).
    // Unequal shears need a second angle.
    if (lshearY != lshearX)
    {
        float ry = (lrotation + 90 + lshearY) * SKEL_DEG_RAD;
        cosY = std::cos(ry), sinY = std::sin(ry);
    }
    float la = cosX * lscaleX, lb = cosY * lscaleY, lc = sinX * lscaleX, ld = sinY * lscaleY;
    SkeletonFrame p = SkeletonParentFrame(bone);
    // The position goes through the parent's full frame in each mode; the modes change just the
    // axes.
    bone->worldX = p.a * lx + p.b * ly + p.worldX;
    bone->worldY = p.c * lx + p.d * ly + p.worldY;
    // The root has no parent to take a part of, so its mode is ignored.
    SkelTransformMode mode = bone->parent != nullptr ? bone->data->transformMode : SKEL_TRANSFORM_NORMAL;
    if (mode == SKEL_TRANSFORM_NORMAL)
    {
        bone->a = p.a * la + p.b * lc;
        bone->b = p.a * lb + p.b * ld;
        bone->c = p.c * la + p.d * lc;
        bone->d = p.c * lb + p.d * ld;
        return;
    }
    SkeletonPlaceInMode(bone, mode, la, lb, lc, ld, lrotation, lscaleX, lscaleY, lshearX, lshearY);
}

// The world transform from the given local values, which become the applied ones (the body of
// SkelBone::UpdateWorldTransformWith).
[[gnu::always_inline]] inline void SkeletonPlace(SkelBone* bone, float lx, float ly, float lrotation, float lscaleX,
                                                float lscaleY, float lshearX, float lshearY)
{
    float rx = (lrotation + lshearX) * SKEL_DEG_RAD;
    SkeletonPlaceTurned(bone, lx, ly, lrotation, lscaleX, lscaleY, lshearX, lshearY, std::cos(rx), std::sin(rx));
}
} // namespace

void SkelBone::UpdateWorldTransform()
{
    // Starts from the local pose, so whatever a constraint did to this bone is overwritten, in the
    // applied values too.
    SkeletonPlace(this, x, y, rotation, scaleX, scaleY, shearX, shearY);
}

void SkelBone::UpdateWorldTransformWith(float lx, float ly, float lrotation, float lscaleX, float lscaleY,
                                        float lshearX, float lshearY)
{
    SkeletonPlace(this, lx, ly, lrotation, lscaleX, lscaleY, lshearX, lshearY);
}

// Works backwards from the world transform to the applied values. The world constraints change a,
// b, c, d and the position directly and call this at the end, since otherwise later constraints
// and the placing of children would read values that no longer match the matrix.
void SkelBone::UpdateAppliedTransform()
{
    SkeletonFrame p = SkeletonParentFrame(this);
    float det = p.a * p.d - p.b * p.c;
    // A parent squashed flat cannot be inverted. Zero in place of the inverse gives a zero
    // position and zero scales instead of infinities.
    float pid = std::fabs(det) > 1e-12f ? 1 / det : 0;
    float dx = worldX - p.worldX, dy = worldY - p.worldY;
    ax = dx * p.d * pid - dy * p.b * pid;
    ay = dy * p.a * pid - dx * p.c * pid;
    // The local matrix: the parent's inverse times the world matrix.
    float ia = pid * p.d, id = pid * p.a, ib = pid * p.b, ic = pid * p.c;
    float ra = ia * a - ib * c, rb = ia * b - ib * d, rc = id * c - ic * a, rd = id * d - ic * b;
    // The direction of the X axis goes wholly into the rotation: a bone with rotation 30 and shear
    // x 10 comes back with rotation 40 and shear x 0.
    ashearX = 0;
    ascaleX = std::sqrt(ra * ra + rc * rc);
    if (ascaleX > 0.0001f)
    {
        float localDet = ra * rd - rb * rc;
        ascaleY = localDet / ascaleX;
        ashearY = std::atan2(ra * rb + rc * rd, localDet) * SKEL_RAD_DEG;
        arotation = std::atan2(rc, ra) * SKEL_RAD_DEG;
    }
    else
    {
        // The X axis has no length and so no direction, which is why the angle and the remaining
        // scale are read from the Y axis.
        ascaleX = 0;
        ascaleY = std::sqrt(rb * rb + rd * rd);
        ashearY = 0;
        arotation = 90 - std::atan2(rd, rb) * SKEL_RAD_DEG;
    }
}

void SkelBone::WorldToLocal(float wx, float wy, float* localX, float* localY) const
{
    float det = a * d - b * c;
    // Without an inverse each point maps to the local origin. Otherwise the offset from the bone
    // is divided by its axes: for a bone at x 10 with both scales 2 and no turn, world x 14
    // becomes local 2.
    float inv = det != 0 ? 1 / det : 0;
    float px = wx - worldX, py = wy - worldY;
    *localX = (px * d - py * b) * inv;
    *localY = (py * a - px * c) * inv;
}

void SkelBone::LocalToWorld(float localX, float localY, float* wx, float* wy) const
{
    *wx = localX * a + localY * b + worldX;
    *wy = localX * c + localY * d + worldY;
}

float SkelBone::WorldRotationX() const
{
    return std::atan2(c, a) * SKEL_RAD_DEG;
}
float SkelBone::WorldRotationY() const
{
    return std::atan2(d, b) * SKEL_RAD_DEG;
}
float SkelBone::WorldScaleX() const
{
    // A length, so it is never negative and does not show a reflection.
    return std::sqrt(a * a + c * c);
}
float SkelBone::WorldScaleY() const
{
    return std::sqrt(b * b + d * d);
}

void SkelSlot::SetAttachment(SkelAttachment* a)
{
    // The deform stays with an attachment that takes the same deform timelines (a linked mesh and
    // its parent).
    if (a != attachment && (SkelAttachment_DeformOwner(a) == nullptr ||
                            SkelAttachment_DeformOwner(a) != SkelAttachment_DeformOwner(attachment)))
        deform.Clear();
    // Tested apart from the deform, so a switch to a linked mesh can keep the deform and still
    // reset the index. Setting the attachment the slot already has leaves both untouched.
    if (a != attachment) sequenceIndex = -1;
    // Assigned last, because both tests above compare against the old attachment.
    attachment = a;
}

void SkelSlot::SetToSetupPose()
{
    color = data->color;
    darkColor = data->darkColor;
    hasDarkColor = data->hasDarkColor;
    SkelSkeleton* skeleton = bone->skeleton;
    // The lookup goes through the current skin and then the default one, so the skin must be set
    // before the slots are reset for its attachments to appear. A name found in neither leaves the
    // slot empty.
    attachment = data->attachmentName != nullptr ? skeleton->GetAttachment(data->index, data->attachmentName)
                                                 : nullptr;
    deform.Clear();
    sequenceIndex = -1;
}

// The skeleton owns the bones, slots and constraints made here but only points at the data, which
// must outlive it. The data's links are followed by index, so each item's index has to equal its
// place in its list.
SkelSkeleton* SkelSkeleton::Create(SkelSkeletonData* data)
{
    if (data == nullptr) return nullptr;
    SkelSkeleton* skeleton = SkelNew<SkelSkeleton>();
    skeleton->data = data;
    skeleton->bones.Reserve(data->bones.Size());
    for (SkelBoneData* boneData : data->bones)
    {
        SkelBone* bone = SkelNew<SkelBone>();
        bone->data = boneData;
        bone->skeleton = skeleton;
        // Bone data lists a parent before its children.
        if (boneData->parent != nullptr)
        {
            // Valid because the parent was pushed in an earlier round; a child listed first would
            // read past the bones made so far.
            bone->parent = skeleton->bones[boneData->parent->index];
            bone->parent->children.Push(bone);
        }
        skeleton->bones.Push(bone);
    }
    skeleton->slots.Reserve(data->slots.Size());
    for (SkelSlotData* slotData : data->slots)
    {
        SkelSlot* slot = SkelNew<SkelSlot>();
        slot->data = slotData;
        slot->bone = skeleton->bones[slotData->boneData->index];
        skeleton->slots.Push(slot);
        skeleton->drawOrder.Push(slot);
    }
    // Constraints run by their order; of one order, IK first, then transform, then path, each kind
    // as the data lists them.
    auto orderOf = [](const SkelConstraintRef& c) {
        // Exactly one of the three pointers is set in each reference, and a null one means the
        // next kind is tried.
        return c.ik != nullptr ? c.ik->data->order : c.transform != nullptr ? c.transform->data->order : c.path->data->order;
    };
    auto insert = [&](SkelConstraintRef ref) {
        int at = skeleton->constraints.Size();
        skeleton->constraints.Push(ref);
        // Insertion sort from the back. With orders 0 and 2 in the list, a new 1 is pushed at
        // index 2, the 2 moves up and the 1 lands at index 1. The strict comparison stops at an
        // equal order, which keeps constraints of one order in the sequence they were inserted.
        while (at > 0 && orderOf(skeleton->constraints[at - 1]) > orderOf(ref))
        {
            skeleton->constraints[at] = skeleton->constraints[at - 1];
            skeleton->constraints[--at] = ref;
        }
    };
    for (SkelIkConstraintData* ikData : data->ikConstraints)
    {
        SkelIkConstraint* ik = SkelNew<SkelIkConstraint>();
        ik->data = ikData;
        for (SkelBoneData* boneData : ikData->bones) ik->bones.Push(skeleton->bones[boneData->index]);
        ik->target = skeleton->bones[ikData->target->index];
        skeleton->ikConstraints.Push(ik);
        insert({ik, nullptr, nullptr});
    }
    for (SkelTransformConstraintData* tData : data->transformConstraints)
    {
        SkelTransformConstraint* t = SkelNew<SkelTransformConstraint>();
        t->data = tData;
        for (SkelBoneData* boneData : tData->bones) t->bones.Push(skeleton->bones[boneData->index]);
        t->target = skeleton->bones[tData->target->index];
        skeleton->transformConstraints.Push(t);
        insert({nullptr, t, nullptr});
    }
    for (SkelPathConstraintData* pData : data->pathConstraints)
    {
        SkelPathConstraint* p = SkelNew<SkelPathConstraint>();
        p->data = pData;
        for (SkelBoneData* boneData : pData->bones) p->bones.Push(skeleton->bones[boneData->index]);
        p->target = skeleton->slots[pData->target->index];
        skeleton->pathConstraints.Push(p);
        insert({nullptr, nullptr, p});
    }
    // One flag per bone, sized here once so that an update can clear and use them without
    // allocating.
    skeleton->placed.Resize(skeleton->bones.Size());
    // Comes last, as it walks the finished lists of bones, slots and constraints.
    skeleton->SetToSetupPose();
    return skeleton;
}

// The arrays hold plain pointers and free just their own storage, so each object is deleted here
// first. The draw order, the children lists and the constraint references point at the same
// objects and must not delete them again. The skeleton's data is left alone.
void SkelSkeleton::Dispose(SkelSkeleton* skeleton)
{
    if (skeleton == nullptr) return;
    for (SkelBone* bone : skeleton->bones)
        SkelDelete(bone);
    for (SkelSlot* slot : skeleton->slots)
        SkelDelete(slot);
    for (SkelIkConstraint* ik : skeleton->ikConstraints)
        SkelDelete(ik);
    for (SkelTransformConstraint* t : skeleton->transformConstraints)
        SkelDelete(t);
    for (SkelPathConstraint* p : skeleton->pathConstraints)
        SkelDelete(p);
    SkelDelete(skeleton);
}

void SkelSkeleton::UpdateWorldTransform()
{
    for (SkelBone* bone : bones)
    {
        // Starting from the local pose discards the applied values of the previous update, so
        // constraint results do not pile up from frame to frame.
        float rx = (bone->rotation + bone->shearX) * SKEL_DEG_RAD;
        float cosX = std::cos(rx), sinX = std::sin(rx);
        SkeletonPlaceTurned(bone, bone->x, bone->y, bone->rotation, bone->scaleX, bone->scaleY, bone->shearX,
                            bone->shearY, cosX, sinX);
    }
    int n = bones.Size();
    for (const SkelConstraintRef& constraint : constraints)
    {
        // The bones the constraint lists, whether or not it changed them this time; they are the
        // starting points for the placing below.
        const SkelArray<SkelBone*>* moved;
        if (constraint.ik != nullptr)
        {
            constraint.ik->Apply();
            moved = &constraint.ik->bones;
        }
        else if (constraint.transform != nullptr)
        {
            constraint.transform->Apply();
            moved = &constraint.transform->bones;
        }
        else
        {
            constraint.path->Apply();
            moved = &constraint.path->bones;
        }
        // Place again every bone below the ones the constraint moved (bones list parents first),
        // from its applied transform, which keeps what earlier constraints did to it.
        std::memset(placed.Data(), 0, static_cast<size_t>(n));
        // Marking the constraint's own bones keeps the loop from placing them again and undoing
        // what it just did. This holds also for a listed bone whose parent is listed too.
        for (SkelBone* bone : *moved) placed[bone->data->index] = 1;
        for (int i = 0; i < n; ++i)
        {
            SkelBone* bone = bones[i];
            // The mark travels down in one pass, because a parent is visited before its children.
            // In a chain 0-1-2-3 with bone 1 moved, 0 is skipped, 2 is placed under 1 and marked,
            // and 3 follows under 2.
            if (placed[i] || bone->parent == nullptr || !placed[bone->parent->data->index]) continue;
            bone->UpdateWorldTransformWith(bone->ax, bone->ay, bone->arotation, bone->ascaleX, bone->ascaleY,
                                           bone->ashearX, bone->ashearY);
            placed[i] = 1;
        }
    }
}

void SkelSkeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void SkelSkeleton::SetBonesToSetupPose()
{
    // The constraints' mixes and settings are reset together with the bones, so resetting just the
    // slots leaves them as they are.
    for (SkelBone* bone : bones)
        bone->SetToSetupPose();
    for (SkelIkConstraint* ik : ikConstraints)
        ik->SetToSetupPose();
    for (SkelTransformConstraint* t : transformConstraints)
        t->SetToSetupPose();
    for (SkelPathConstraint* p : pathConstraints)
        p->SetToSetupPose();
}

void SkelSkeleton::SetSlotsToSetupPose()
{
    // Refilled in the order of the data, which undoes any change to the draw order.
    drawOrder.Clear();
    for (SkelSlot* slot : slots)
    {
        drawOrder.Push(slot);
        slot->SetToSetupPose();
    }
}

// A linear search that returns the first match, or null for a null or unknown name. The other Find
// methods work the same way, so a pointer kept by the caller is cheaper than a search on each
// frame.
SkelBone* SkelSkeleton::FindBone(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (SkelBone* bone : bones)
        if (std::strcmp(bone->data->name, name) == 0) return bone;
    return nullptr;
}

SkelIkConstraint* SkelSkeleton::FindIkConstraint(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (SkelIkConstraint* ik : ikConstraints)
        if (std::strcmp(ik->data->name, name) == 0) return ik;
    return nullptr;
}

SkelTransformConstraint* SkelSkeleton::FindTransformConstraint(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (SkelTransformConstraint* t : transformConstraints)
        if (std::strcmp(t->data->name, name) == 0) return t;
    return nullptr;
}

SkelPathConstraint* SkelSkeleton::FindPathConstraint(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (SkelPathConstraint* p : pathConstraints)
        if (std::strcmp(p->data->name, name) == 0) return p;
    return nullptr;
}

SkelSlot* SkelSkeleton::FindSlot(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (SkelSlot* slot : slots)
        if (std::strcmp(slot->data->name, name) == 0) return slot;
    return nullptr;
}

void SkelSkeleton::SetSkin(SkelSkin* newSkin)
{
    if (newSkin == skin) return;
    if (newSkin != nullptr)
    {
        if (skin != nullptr)
        {
            // Only slots still showing the old skin's attachment change over, so one that was
            // given something else keeps it. Where the new skin has no attachment of that name,
            // the old skin's one stays in the slot.
            for (const SkelSkinEntry& entry : skin->entries)
            {
                if (entry.slotIndex < 0 || entry.slotIndex >= slots.Size()) continue;
                SkelSlot* slot = slots[entry.slotIndex];
                if (slot->attachment != entry.attachment) continue;
                if (SkelAttachment* replacement = newSkin->GetAttachment(entry.slotIndex, entry.name))
                    slot->SetAttachment(replacement);
            }
        }
        else
        {
            // With no skin before, there is nothing to match against, so each slot's setup
            // attachment name is looked up in the new skin. This replaces whatever the slot shows
            // at the moment.
            for (int i = 0; i < slots.Size(); ++i)
            {
                const char* name = slots[i]->data->attachmentName;
                if (name == nullptr) continue;
                if (SkelAttachment* attachment = newSkin->GetAttachment(i, name)) slots[i]->SetAttachment(attachment);
            }
        }
    }
    // Stored after the loops, which still need the old skin. A null skin is just stored: the slots
    // keep the attachments they have.
    skin = newSkin;
}

bool SkelSkeleton::SetSkinByName(const char* name)
{
    SkelSkin* found = data->FindSkin(name);
    // An unknown name leaves the current skin in place.
    if (found == nullptr) return false;
    SetSkin(found);
    return true;
}

SkelAttachment* SkelSkeleton::GetAttachment(int slotIndex, const char* name) const
{
    if (name == nullptr) return nullptr;
    // The current skin hides the default one name by name: what it lacks is still found in the
    // default skin.
    if (skin != nullptr)
        if (SkelAttachment* attachment = skin->GetAttachment(slotIndex, name)) return attachment;
    return data->defaultSkin != nullptr ? data->defaultSkin->GetAttachment(slotIndex, name) : nullptr;
}

SkelAttachment* SkelSkeleton::GetAttachment(const char* slotName, const char* name) const
{
    SkelSlotData* slot = data->FindSlot(slotName);
    return slot != nullptr ? GetAttachment(slot->index, name) : nullptr;
}

bool SkelSkeleton::SetAttachment(const char* slotName, const char* attachmentName)
{
    SkelSlot* slot = FindSlot(slotName);
    if (slot == nullptr) return false;
    // A null name empties the slot and counts as success, whereas a name that is not found returns
    // false and leaves the slot as it was.
    if (attachmentName == nullptr)
    {
        slot->SetAttachment(nullptr);
        return true;
    }
    SkelAttachment* attachment = GetAttachment(slot->data->index, attachmentName);
    if (attachment == nullptr) return false;
    slot->SetAttachment(attachment);
    return true;
}

void SkelIkConstraint::SetToSetupPose()
{
    // Apply reads these copies, so they can change per skeleton; the uniform flag is read straight
    // from the shared data.
    mix = data->mix;
    softness = data->softness;
    bendDirection = data->bendDirection;
    compress = data->compress;
    stretch = data->stretch;
}

void SkelIkConstraint::Apply()
{
    // With two bones the first must be the parent of the second. Any other count does nothing. The
    // target's world position is read at this moment, so it includes what earlier constraints did
    // to the target.
    if (bones.Size() == 1)
        SkelIk_Apply1(bones[0], target->worldX, target->worldY, compress, stretch, data->uniform, mix);
    else if (bones.Size() == 2)
        SkelIk_Apply2(bones[0], bones[1], target->worldX, target->worldY, bendDirection, stretch, data->uniform,
                      softness, mix);
}

void SkelIk_Apply1(SkelBone* bone, float targetX, float targetY, bool compress, bool stretch, bool uniform,
                   float alpha)
{
    SkeletonFrame p = SkeletonParentFrame(bone);
    // Starts at minus the direction the X axis has now (rotation plus shear x), so that adding the
    // target's angle below gives the turn still to make. At rotation 30 with the target at 90 that
    // is 60, and an alpha of 0.5 leads to rotation 60.
    float rotationIK = -bone->ashearX - bone->arotation;
    // The target in the parent's space, from the bone's position.
    float tx = 0, ty = 0;
    float det = p.a * p.d - p.b * p.c;
    // Under a collapsed parent the target has no local place; tx and ty stay 0 and its angle
    // counts as 0.
    if (std::fabs(det) > 0.0001f)
    {
        float x = targetX - p.worldX, y = targetY - p.worldY;
        tx = (x * p.d - y * p.b) / det - bone->ax;
        ty = (y * p.a - x * p.c) / det - bone->ay;
    }
    rotationIK += std::atan2(ty, tx) * SKEL_RAD_DEG;
    // A negative scale makes the bone point against its X axis, so it needs half a turn more.
    if (bone->ascaleX < 0) rotationIK += 180;
    // Takes the short way round, which matters once alpha applies only part of the turn.
    rotationIK = SkeletonWrapDegrees(rotationIK);
    float sx = bone->ascaleX, sy = bone->ascaleY;
    if (compress || stretch)
    {
        float length = bone->data->length * sx, distance = std::sqrt(tx * tx + ty * ty);
        // The length and the distance are both in the parent's space. With length 100, distance
        // 150, stretch and alpha 0.5 the factor is (1.5 - 1) * 0.5 + 1 = 1.25. The last test
        // avoids dividing by zero and also rules out a negative scale x.
        if (((compress && distance < length) || (stretch && distance > length)) && length > 0.0001f)
        {
            float s = (distance / length - 1) * alpha + 1;
            sx *= s;
            if (uniform) sy *= s;
        }
    }
    bone->UpdateWorldTransformWith(bone->ax, bone->ay, bone->arotation + rotationIK * alpha, sx, sy, bone->ashearX,
                                   bone->ashearY);
}

void SkelIk_Apply2(SkelBone* parent, SkelBone* child, float targetX, float targetY, int bendDirection, bool stretch,
                   bool uniform, float softness, float alpha)
{
    if (alpha == 0)
    {
        child->UpdateWorldTransform();
        return;
    }
    // The applied values are copied first, because placing the parent at the end overwrites them
    // while the originals are still needed.
    float px = parent->ax, py = parent->ay, psx = parent->ascaleX, psy = parent->ascaleY, sx = psx, sy = psy;
    float csx = child->ascaleX;
    // Reflections of the two bones, undone at the end.
    float os1 = 0, os2 = 0, s2 = 1;
    // The solver works with positive scales. A mirrored X axis is made up for by half a turn in
    // os1, and s2 carries the sense in which the child turns: one mirrored axis reverses it, two
    // cancel out.
    if (psx < 0) psx = -psx, os1 = 180, s2 = -1;
    if (psy < 0) psy = -psy, s2 = -s2;
    if (csx < 0) csx = -csx, os2 = 180;
    float cx = child->ax, cy, cwx, cwy;
    float a = parent->a, b = parent->b, c = parent->c, d = parent->d;
    // A parent scaled the same along both axes keeps the child's y offset; otherwise it is dropped.
    bool u = std::fabs(psx - psy) <= 0.0001f;
    if (!u || stretch)
    {
        // This zero is also used in the final placing, so the child really moves onto the parent's
        // X axis. Stretching takes this path too.
        cy = 0;
        cwx = a * cx + parent->worldX;
        cwy = c * cx + parent->worldY;
    }
    else
    {
        cy = child->ay;
        cwx = a * cx + b * cy + parent->worldX;
        cwy = c * cx + d * cy + parent->worldY;
    }
    // From here the joint and the target are both measured in the space of the parent's own
    // parent, relative to the parent's position. The letters a to d are reused for that frame and
    // later for the solver.
    SkeletonFrame pp = SkeletonParentFrame(parent);
    a = pp.a, b = pp.b, c = pp.c, d = pp.d;
    float det = a * d - b * c;
    float id = std::fabs(det) > 0.0001f ? 1 / det : 0;
    float x = cwx - pp.worldX, y = cwy - pp.worldY;
    float dx = (x * d - y * b) * id - px, dy = (y * a - x * c) * id - py;
    // l1 runs from the parent's origin to the child's. l2 has the child's scale but not yet the
    // parent's, which each of the two solvers below brings in its own way.
    float l1 = std::sqrt(dx * dx + dy * dy), l2 = child->data->length * csx, a1, a2;
    if (l1 < 0.0001f)
    {
        // The child sits on the parent's origin: only the parent can turn.
        SkelIk_Apply1(parent, targetX, targetY, false, stretch, false, alpha);
        child->UpdateWorldTransformWith(cx, cy, 0, child->ascaleX, child->ascaleY, child->ashearX, child->ashearY);
        return;
    }
    if (l2 < 0.0001f)
    {
        // A child without length has no tip to bring: the parent turns toward the target alone.
        SkelIk_Apply1(parent, targetX, targetY, false, stretch, false, alpha);
        child->UpdateWorldTransformWith(child->ax, child->ay, child->arotation, child->ascaleX, child->ascaleY,
                                        child->ashearX, child->ashearY);
        return;
    }
    x = targetX - pp.worldX, y = targetY - pp.worldY;
    float tx = (x * d - y * b) * id - px, ty = (y * a - x * c) * id - py;
    float dd = tx * tx + ty * ty;
    if (softness != 0)
    {
        softness *= psx * (csx + 1) * 0.5f;
        // sd is how far the target has come into the soft zone, which starts one softness short of
        // full reach.
        float td = std::sqrt(dd), sd = td - l1 - l2 * psy + softness;
        if (sd > 0)
        {
            // Pulls the target back along its own line so that the limb straightens gradually.
            // With reach 100 and a scaled softness of 10, a target at 100 has sd 10, p becomes (10
            // - 10 * 0.75) / 100 = 0.025 and the target moves to 97.5. From 110 on it is held at
            // exactly 100.
            float p = std::fmin(1.0f, sd / (softness * 2)) - 1;
            p = (sd - softness * (1 - p * p)) / td;
            tx -= p * tx, ty -= p * ty;
            dd = tx * tx + ty * ty;
        }
    }
    if (u)
    {
        // Law of cosines for the joint angle, then the parent's turn.
        l2 *= psy;
        // For lengths 3 and 4 and a target at (5, 0) this is (25 - 9 - 16) / 24 = 0, a right angle
        // at the joint; the parent then turns by about -53 degrees and the child's tip lands on
        // the target.
        float cosine = (dd - l1 * l1 - l2 * l2) / (2 * l1 * l2);
        if (cosine < -1)
        {
            // The target is too near to reach, so the child folds straight back. The clamp also
            // keeps the cosine used for the parent's turn in range.
            cosine = -1;
            a2 = SKEL_PI * bendDirection;
        }
        else if (cosine > 1)
        {
            // The target is out of reach, so the limb is straight. Stretching scales the parent to
            // cover the gap: reach 100 and distance 120 give 1.2 at full alpha.
            cosine = 1;
            a2 = 0;
            if (stretch)
            {
                float s = (std::sqrt(dd) / (l1 + l2) - 1) * alpha + 1;
                sx *= s;
                if (uniform) sy *= s;
            }
        }
        else
            a2 = std::acos(cosine) * bendDirection;
        // (a, b) is the child's tip with the parent unturned, and the parent's turn is the angle
        // from that tip to the target.
        a = l1 + l2 * cosine;
        b = l2 * std::sin(a2);
        a1 = std::atan2(ty * a - tx * b, tx * a + ty * b);
    }
    else
    {
        // A parent scaled unevenly draws the child's reach as an ellipse: the nearest point of it
        // on the target's circle, else the ellipse's nearest or farthest point.
        a = psx * l2, b = psy * l2;
        float aa = a * a, bb = b * b, ta = std::atan2(ty, tx);
        // Around the parent the tip is at x = l1 + a cos t, y = b sin t. Requiring its distance to
        // equal the target's leaves the quadratic c2 x^2 + c1 x + c = 0 in the tip's x, and d is
        // its discriminant.
        c = bb * l1 * l1 + aa * dd - aa * bb;
        float c1 = -2 * bb * l1, c2 = bb - aa;
        d = c1 * c1 - 4 * c2 * c;
        bool solved = false;
        if (d >= 0 && c2 != 0)
        {
            float q = std::sqrt(d);
            // Giving the root the sign of c1 avoids subtracting nearly equal numbers; the two
            // solutions are then q / c2 and c / q.
            if (c1 < 0) q = -q;
            q = -(c1 + q) * 0.5f;
            float r0 = q / c2, r1 = q != 0 ? c / q : r0;
            float r = std::fabs(r0) < std::fabs(r1) ? r0 : r1;
            // The tip's x cannot exceed the target's distance, or the square root for y would have
            // no real value.
            if (r * r <= dd)
            {
                y = std::sqrt(dd - r * r) * bendDirection;
                a1 = ta - std::atan2(y, r);
                // Dividing by the parent's scales turns the point on the ellipse back into the
                // child's own angle.
                a2 = std::atan2(y / psy, (r - l1) / psx);
                solved = true;
            }
        }
        if (!solved)
        {
            // No exact solution, so the closest and farthest points of the ellipse are collected,
            // beginning with its two ends on the X axis at angles pi and 0.
            float minAngle = SKEL_PI, minX = l1 - a, minDist = minX * minX, minY = 0;
            float maxAngle = 0, maxX = l1 + a, maxDist = maxX * maxX, maxY = 0;
            // Between the ends the distance has a turning point where cos t = -a l1 / (aa - bb).
            // The 2 lies outside the range of a cosine, so equal axes skip the test.
            c = aa != bb ? -a * l1 / (aa - bb) : 2;
            if (c >= -1 && c <= 1)
            {
                c = std::acos(c);
                x = a * std::cos(c) + l1;
                y = b * std::sin(c);
                d = x * x + y * y;
                if (d < minDist) minAngle = c, minDist = d, minX = x, minY = y;
                if (d > maxDist) maxAngle = c, maxDist = d, maxX = x, maxY = y;
            }
            // Compares squared distances with their midpoint: with 4 and 100 as the extremes, a
            // squared target distance up to 52 takes the nearest point and a larger one the
            // farthest.
            if (dd <= (minDist + maxDist) * 0.5f)
            {
                a1 = ta - std::atan2(minY * bendDirection, minX);
                a2 = minAngle * bendDirection;
            }
            else
            {
                a1 = ta - std::atan2(maxY * bendDirection, maxX);
                a2 = maxAngle * bendDirection;
            }
        }
    }
    // The angle at which the child's origin sits off the parent's X axis. The parent turns that
    // much less and the child that much more, since the solver treated the line between the two
    // origins as the bone.
    float os = std::atan2(cy, cx) * s2;
    float rotation = parent->arotation;
    a1 = SkeletonWrapDegrees((a1 - os) * SKEL_RAD_DEG + os1 - rotation);
    // The angle is now a difference from the current rotation, so alpha blends it. The parent is
    // placed before the child, whose placing reads the parent's new matrix, and its shear is set
    // to zero to match the solved geometry.
    parent->UpdateWorldTransformWith(px, py, rotation + a1 * alpha, sx, sy, 0, 0);
    rotation = child->arotation;
    // The child's X axis lies at rotation plus shear x, so the shear is taken out of the solved
    // angle before the mirroring is undone.
    a2 = SkeletonWrapDegrees(((a2 + os) * SKEL_RAD_DEG - child->ashearX) * s2 + os2 - rotation);
    child->UpdateWorldTransformWith(cx, cy, rotation + a2 * alpha, child->ascaleX, child->ascaleY, child->ashearX,
                                    child->ashearY);
}

void SkelTransformConstraint::SetToSetupPose()
{
    mixRotate = data->mixRotate, mixX = data->mixX, mixY = data->mixY;
    mixScaleX = data->mixScaleX, mixScaleY = data->mixScaleY, mixShearY = data->mixShearY;
}

void SkelTransformConstraint::ApplyLocal()
{
    const SkelTransformConstraintData* d = data;
    // The shortest turn from one angle to another, in degrees.
    auto turn = [](float r) { return r - std::ceil(r / 360 - 0.5f) * 360; };
    for (SkelBone* bone : bones)
    {
        float rotation, x, y, scaleX, scaleY, shearY;
        // Relative adds the target's values on top of the bone's own; otherwise the bone moves
        // from its own values toward the target's.
        if (d->relative)
        {
            rotation = bone->arotation + (target->arotation + d->offsetRotation) * mixRotate;
            x = bone->ax + (target->ax + d->offsetX) * mixX;
            y = bone->ay + (target->ay + d->offsetY) * mixY;
            // Scale is added as a factor around 1, so a target at scale 1 with no offset changes
            // nothing. A target at 1.5 with mix 0.5 multiplies the bone's scale by 1.25.
            scaleX = bone->ascaleX * ((target->ascaleX - 1 + d->offsetScaleX) * mixScaleX + 1);
            scaleY = bone->ascaleY * ((target->ascaleY - 1 + d->offsetScaleY) * mixScaleY + 1);
            shearY = bone->ashearY + (target->ashearY + d->offsetShearY) * mixShearY;
        }
        else
        {
            // With the bone at -170 and the target at 170 the difference of 340 becomes -20, so
            // the bone turns 20 degrees back across the half turn and not 340 forward.
            rotation = bone->arotation + turn(target->arotation - bone->arotation + d->offsetRotation) * mixRotate;
            x = bone->ax + (target->ax - bone->ax + d->offsetX) * mixX;
            y = bone->ay + (target->ay - bone->ay + d->offsetY) * mixY;
            scaleX = bone->ascaleX + (target->ascaleX - bone->ascaleX + d->offsetScaleX) * mixScaleX;
            scaleY = bone->ascaleY + (target->ascaleY - bone->ascaleY + d->offsetScaleY) * mixScaleY;
            shearY = bone->ashearY + turn(target->ashearY - bone->ashearY + d->offsetShearY) * mixShearY;
        }
        // Shear x passes through without a mix. Placing inside the loop means that a listed child
        // is placed under the new transform of a parent listed before it.
        bone->UpdateWorldTransformWith(x, y, rotation, scaleX, scaleY, bone->ashearX, shearY);
    }
}

void SkelTransformConstraint::Apply()
{
    const SkelTransformConstraintData* d = data;
    if (d->local)
    {
        ApplyLocal();
        return;
    }
    float ta = target->a, tb = target->b, tc = target->c, td = target->d;
    // Offsets turn the other way under a reflecting target.
    float degRadReflect = ta * td - tb * tc > 0 ? SKEL_DEG_RAD : -SKEL_DEG_RAD;
    float offsetRotation = d->offsetRotation * degRadReflect, offsetShearY = d->offsetShearY * degRadReflect;
    // Corrects by one turn at most, which is enough for the difference of two atan2 results.
    auto wrap = [](float r) {
        if (r > SKEL_PI) return r - 2 * SKEL_PI;
        if (r < -SKEL_PI) return r + 2 * SKEL_PI;
        return r;
    };
    bool translate = mixX != 0 || mixY != 0;
    for (SkelBone* bone : bones)
    {
        // The parts build on one another in this order: the scale and shear steps below work on
        // the axes as already turned here. The turn leaves the bone's world position alone.
        if (mixRotate != 0)
        {
            float a = bone->a, b = bone->b, c = bone->c, dd = bone->d;
            float r = d->relative ? std::atan2(tc, ta) + offsetRotation
                                  : std::atan2(tc, ta) - std::atan2(c, a) + offsetRotation;
            r = wrap(r) * mixRotate;
            float cosine = std::cos(r), sine = std::sin(r);
            bone->a = cosine * a - sine * c;
            bone->b = cosine * b - sine * dd;
            bone->c = sine * a + cosine * c;
            bone->d = sine * b + cosine * dd;
        }
        if (translate)
        {
            float tx, ty;
            // The offset is a point in the target's local space, so it turns and scales with the
            // target.
            target->LocalToWorld(d->offsetX, d->offsetY, &tx, &ty);
            if (d->relative)
            {
                bone->worldX += tx * mixX;
                bone->worldY += ty * mixY;
            }
            else
            {
                bone->worldX += (tx - bone->worldX) * mixX;
                bone->worldY += (ty - bone->worldY) * mixY;
            }
        }
        if (mixScaleX != 0)
        {
            // s starts as the X axis's current length and becomes the factor to multiply it by.
            // From length 2 toward 3 with mix 0.5 it is 2.5 / 2 = 1.25. An axis of length zero has
            // no direction to scale along and stays zero.
            float s = std::sqrt(bone->a * bone->a + bone->c * bone->c), targetScale = std::sqrt(ta * ta + tc * tc);
            if (d->relative)
                s = (targetScale - 1 + d->offsetScaleX) * mixScaleX + 1;
            else if (s != 0)
                s = (s + (targetScale - s + d->offsetScaleX) * mixScaleX) / s;
            bone->a *= s;
            bone->c *= s;
        }
        if (mixScaleY != 0)
        {
            float s = std::sqrt(bone->b * bone->b + bone->d * bone->d), targetScale = std::sqrt(tb * tb + td * td);
            if (d->relative)
                s = (targetScale - 1 + d->offsetScaleY) * mixScaleY + 1;
            else if (s != 0)
                s = (s + (targetScale - s + d->offsetScaleY) * mixScaleY) / s;
            bone->b *= s;
            bone->d *= s;
        }
        if (mixShearY > 0)
        {
            // by is the direction of the Y axis; shearing turns this axis alone and leaves the X
            // axis in place.
            float b = bone->b, dd = bone->d, by = std::atan2(dd, b);
            float r;
            // Relative adds the target's departure from a right angle, hence the quarter turn
            // taken off. Otherwise the bone's own angle between its axes moves toward the
            // target's.
            if (d->relative)
                r = by + (wrap(std::atan2(td, tb) - std::atan2(tc, ta)) - SKEL_PI / 2 + offsetShearY) * mixShearY;
            else
            {
                r = wrap(std::atan2(td, tb) - std::atan2(tc, ta) - (by - std::atan2(bone->c, bone->a)));
                r = by + (r + offsetShearY) * mixShearY;
            }
            // The length is taken before the axis is rebuilt at its new angle, so shear does not
            // alter the scale set above.
            float s = std::sqrt(b * b + dd * dd);
            bone->b = std::cos(r) * s;
            bone->d = std::sin(r) * s;
        }
        // The steps above wrote only world values; this brings the applied ones into line for
        // later constraints and for the children placed after this one.
        bone->UpdateAppliedTransform();
    }
}
