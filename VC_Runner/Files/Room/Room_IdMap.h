// The id maps every room keeps: layers by layer id, elements by element id and instance elements by
// instance id. Each is the engine's Robin Hood map (Platform/HashMap.h) from a 32-bit id to a record
// pointer: capacity 8 at construction, doubled when an insert finds more than 0.6 of it in use,
// backward-shift removal. Keys are compared, so every 32-bit id (negative ones too) is its own key.
#pragma once

#include <cstdint>

#include "Platform/HashMap.h"

class RoomIdMap
{
  public:
    static constexpr int32_t ROOM_ID_MAP_CAPACITY = 8;

    RoomIdMap() : m_map(ROOM_ID_MAP_CAPACITY) {}

    // The record under `id`, or null.
    void* Find(int32_t id) const
    {
        void* const* value = m_map.Find(id);
        return value != nullptr ? *value : nullptr;
    }
    // Adds the record, or replaces the one already under `id`.
    void Insert(int32_t id, void* record) { m_map.Insert(id, record); }
    // True when `id` was there.
    bool Remove(int32_t id) { return m_map.Remove(id); }
    // Empties the map and gives it back its first capacity.
    void Reset() { m_map = HashMap<int32_t, void*>(ROOM_ID_MAP_CAPACITY); }

    int32_t Count() const { return m_map.Count(); }
    int32_t Capacity() const { return m_map.Capacity(); }

  private:
    HashMap<int32_t, void*> m_map;
};
