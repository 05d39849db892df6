// The instance record: an instance of a game object, a collected script object of kind 1 with its
// id, its object index and its flags, entered in the instance id map for its life.
#pragma once

#include <cstdint>

#include "Object/QFLObject.h"

// Instance flags.
constexpr uint32_t INSTANCE_DEAD = 0x1;
constexpr uint32_t INSTANCE_DEACTIVATED = 0x2;
constexpr uint32_t INSTANCE_CREATED = 0x4;
constexpr uint32_t INSTANCE_BBOX_DIRTY = 0x8;
constexpr uint32_t INSTANCE_VISIBLE = 0x10;
constexpr uint32_t INSTANCE_SOLID = 0x20;
constexpr uint32_t INSTANCE_PERSISTENT = 0x40;
constexpr uint32_t INSTANCE_PRECISE = 0x200;
constexpr uint32_t INSTANCE_ON_LAYER = 0x400;
constexpr uint32_t INSTANCE_IN_INACTIVE_LIST = 0x80000;
constexpr uint32_t INSTANCE_DEFERRED_DESTROY = 0x100000;
constexpr uint32_t INSTANCE_MANAGED = 0x200000;
// Frame passes skip an instance with any of these.
constexpr uint32_t INSTANCE_SKIP_MASK = INSTANCE_DEAD | INSTANCE_DEACTIVATED | INSTANCE_DEFERRED_DESTROY;

class Instance : public QFLObject
{
  public:
    // A live instance of object `objectIndex`, registered with the collector and entered in the id
    // map under `id`.
    Instance(int32_t id, int32_t objectIndex);
    // Leaves the id map (when the map still holds this instance under its id).
    ~Instance() override;
    // Retirement by the collector: the members are released and the instance deleted (from the
    // collector thread, on the main thread when the batch is finished, as it leaves the id map).
    void FreeMembers(bool keepHash) override;
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;

    int32_t m_id = 0;
    int32_t m_objectIndex = -1;
    uint32_t m_instanceFlags = 0;
};

// The instance behind an object pointer: null unless it is one (object kind 1).
Instance* Instance_From(QFLObject* object);
