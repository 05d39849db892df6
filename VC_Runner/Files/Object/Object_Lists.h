// Per-event object lists (for each event type 0..14 and subtype 0..255 the objects that define the
// event, in ascending index order) and the collision pair set.
#pragma once

#include <cstdint>

constexpr int32_t OBJECT_LIST_TYPES = 15;
constexpr int32_t OBJECT_LIST_SUBTYPES = 256;

struct ObjectEventList
{
    int32_t* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0; // grows by 5 entries
};

// Builds the per-event lists, then the collision pairs (CreateColPairs). Called by StartGame.
void ObjectLists();
// The lists by type and subtype, built by ObjectLists; read inline by ObjectLists_Get, which every
// event walk (each asynchronous event's among them) asks.
extern ObjectEventList g_objectEventLists[OBJECT_LIST_TYPES][OBJECT_LIST_SUBTYPES];
// The list of (type, subtype); an empty list outside the table.
inline const ObjectEventList& ObjectLists_Get(int32_t type, int32_t subtype)
{
    static const ObjectEventList s_empty;
    if (static_cast<uint32_t>(type) >= static_cast<uint32_t>(OBJECT_LIST_TYPES) ||
        static_cast<uint32_t>(subtype) >= static_cast<uint32_t>(OBJECT_LIST_SUBTYPES))
        return s_empty;
    return g_objectEventLists[type][subtype];
}
// Marks the objects of collision events (flag 0x08) and, when the game needs them (a managed
// object, an object with physics, or bit 57 of the header's feature word), collects the pairs.
void CreateColPairs();
// True when objects a and b have a collision event with each other (in either direction).
bool ObjectLists_HasColPair(int32_t a, int32_t b);
int32_t ObjectLists_ColPairCount();
// Frees the lists and empties the pair set.
void ObjectLists_Free();
