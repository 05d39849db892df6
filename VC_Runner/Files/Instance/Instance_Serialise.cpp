// An instance's record in a saved game: the engine fields in a fixed order of typed buffer
// elements, the path and timeline state when the instance has one, the layer, and the instance
// variables by slot id with their values. The record has no header or length of its own.
#include "Buffer/Buffer_Record.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Serialise.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Iterator.h"
#include "Object/Object_Main.h"

namespace
{
// Flags that say where the engine has filed the instance; a record never sets them.
constexpr uint32_t kFiledFlags = INSTANCE_ON_LAYER | INSTANCE_IN_TREE | INSTANCE_OBJECT_CHANGE_PENDING |
                                 INSTANCE_IN_INACTIVE_LIST | INSTANCE_DEFERRED_DESTROY;
// The fewest bytes one variable takes: its slot id and a value's kind word.
constexpr int32_t kSavedVariableMinBytes = 8;
} // namespace

bool Instance::Serialise(IBuffer* buffer)
{
    if ((m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) Compute_BoundingBox(this, true);
    BufferRecordWriter w(buffer);
    w.S32(m_id);
    w.U32(m_instanceFlags);
    w.S32(m_objectIndex);
    w.S32(sprite_index);
    for (float v : {image_index, image_speed, image_xscale, image_yscale, image_angle, image_alpha})
        w.F32(v);
    w.U32(image_blend);
    w.S32(mask_index);
    for (float v : {depth, x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction,
                    gravity_direction, gravity, hspeed, vspeed, bbox[0], bbox[2], bbox[1], bbox[3]})
        w.F32(v);
    w.S32((m_instanceFlags & INSTANCE_PERSISTENT) != 0 ? 1 : 0);
    w.S32((m_instanceFlags & INSTANCE_VISIBLE) != 0 ? 1 : 0);
    for (int32_t a : alarm)
        w.S32(a);
    w.S32(pathState != nullptr ? 1 : 0);
    if (const InstancePathState* p = pathState)
    {
        w.S32(p->path_index);
        for (float v :
             {p->path_position, p->path_positionprevious, p->path_speed, p->path_scale, p->path_orientation})
            w.F32(v);
        w.S32(p->path_endaction);
        w.F32(p->pathOriginX);
        w.F32(p->pathOriginY);
        w.S32(p->timeline_index);
        w.F32(p->timelinePrevious);
        w.F32(p->timeline_position);
        w.F32(p->timeline_speed);
    }
    w.S32(layer);
    int32_t count = 0;
    if (m_members != nullptr)
        for (int32_t i = 0; i < m_members->capacity; ++i)
            if (m_members->entries[i].hash != 0 && m_members->entries[i].cell != nullptr) ++count;
    w.S32(count);
    if (m_members != nullptr)
        for (int32_t i = 0; i < m_members->capacity && w.ok; ++i)
        {
            const QFLMemberEntry& e = m_members->entries[i];
            if (e.hash == 0 || e.cell == nullptr) continue;
            w.S32(static_cast<int32_t>(e.slot));
            if (!RValue_Serialise(e.cell, buffer)) w.ok = false;
        }
    return w.ok;
}

bool Instance::Deserialise(IBuffer* buffer, bool joinLists)
{
    BufferRecordReader r(buffer); // reads stop at the first failure: the record is refused
    m_id = r.S32();
    const uint32_t flags = r.U32();
    const int32_t objectIndex = r.S32();
    if (!r.ok || !Object_Exists(objectIndex)) return false;
    Instance_SettleWithWalks();
    m_instanceFlags = (flags & ~kFiledFlags) | (m_instanceFlags & kFiledFlags);
    SetObjectIndex(objectIndex, joinLists && (flags & INSTANCE_DEACTIVATED) == 0);
    skeletonFrameCount = -1;

    sprite_index = r.S32();
    for (float* f : {&image_index, &image_speed, &image_xscale, &image_yscale, &image_angle, &image_alpha})
        *f = r.F32();
    image_blend = r.U32();
    mask_index = r.S32();
    for (float* f : {&depth, &x, &y, &xstart, &ystart, &xprevious, &yprevious, &direction, &speed, &friction,
                     &gravity_direction, &gravity, &hspeed, &vspeed, &bbox[0], &bbox[2], &bbox[1], &bbox[3]})
        *f = r.F32();
    const bool persistent = r.S32() != 0;
    const bool visible = r.S32() != 0;
    m_instanceFlags =
        persistent ? m_instanceFlags | INSTANCE_PERSISTENT : m_instanceFlags & ~INSTANCE_PERSISTENT;
    m_instanceFlags = visible ? m_instanceFlags | INSTANCE_VISIBLE : m_instanceFlags & ~INSTANCE_VISIBLE;
    for (int32_t& a : alarm)
        a = r.S32();
    if (r.S32() != 0)
    {
        InstancePathState* p = EnsurePathState();
        p->path_index = r.S32();
        for (float* f : {&p->path_position, &p->path_positionprevious, &p->path_speed, &p->path_scale,
                         &p->path_orientation})
            *f = r.F32();
        p->path_endaction = r.S32();
        p->pathOriginX = r.F32();
        p->pathOriginY = r.F32();
        p->timeline_index = r.S32();
        p->timelinePrevious = r.F32();
        p->timeline_position = r.F32();
        p->timeline_speed = r.F32();
    }
    layer = r.S32();
    const int32_t count = r.S32();
    if (!r.ok || count < 0 || count > r.Remaining() / kSavedVariableMinBytes) return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t slot = r.S32();
        if (!r.ok || !Code_Variable_IsUserSlot(slot)) return false;
        // A value that cannot come back (a pointer) reads as undefined and the record goes on; one cut
        // short by the end of the data refuses the record.
        RValue value;
        if (!RValue_Deserialise(&value, buffer) && r.Remaining() <= 0) return false;
        *GetOrCreateMember(slot) = value;
    }
    return r.ok;
}
