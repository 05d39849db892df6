/*
 * Turns the objects' event tables into arrays that an event walk can read directly, and into a
 * hash set of object pairs with a collision event. ObjectLists asks every object for each listed
 * type and subtype, then CreateColPairs reads the collision events straight from the objects'
 * tables. Objects must be loaded and linked beforehand. Both results are snapshots, so later
 * changes to an event table show only after another build.
 */
#include "Object/Object_Lists.h"

#include <algorithm>

#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/HashMap.h"
#include "Platform/MemoryManager.h"
#include "Runner/Runner_Load.h"
#include "Support/Support_Timing.h"

ObjectEventList g_objectEventLists[OBJECT_LIST_TYPES][OBJECT_LIST_SUBTYPES];

namespace
{

struct PairTraits
{
    static uint32_t Hash(uint64_t key) { return EventKeyTraits::Hash(key); }
    static bool Equal(uint64_t a, uint64_t b) { return a == b; }
};
// Null until the first CreateColPairs and again after ObjectLists_Free, so the query functions
// test it.
HashMap<uint64_t, uint8_t, PairTraits>* g_pairs = nullptr;

uint64_t PairKey(int32_t a, int32_t b)
{
    // The larger index goes into the high word, so direction is lost: (3, 7) and (7, 3) both give
    // 0x0000000700000003.
    const int32_t hi = std::max(a, b), lo = std::min(a, b);
    return (static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32) | static_cast<uint32_t>(lo);
}

void Append(ObjectEventList& list, int32_t index)
{
    if (list.count == list.capacity)
    {
        list.capacity += 5;
        list.items = static_cast<int32_t*>(
            MEM_REALLOC(list.items, sizeof(int32_t) * static_cast<size_t>(list.capacity)));
    }
    list.items[list.count++] = index;
}

void ClearType(int32_t type)
{
    // Only the counts drop to 0; arrays and capacities stay for the next build to reuse.
    for (ObjectEventList& list : g_objectEventLists[type])
        list.count = 0;
}

void BuildType(int32_t type, int32_t highest)
{
    ClearType(type);
    // `highest` is inclusive and must stay below OBJECT_LIST_SUBTYPES. With objects in the inner
    // loop, each list comes out in ascending index order.
    for (int32_t s = 0; s <= highest; ++s)
        for (int32_t i = 0; i < Object_Count; ++i)
        {
            const CObject* o = Object_Get(i);
            if (o == nullptr) continue;
            const CEvent* e = o->FindEvent(type, s);
            // An event without code is left out, except an alarm, which is listed even with
            // nothing to run.
            if (e != nullptr && (e->code != nullptr || type == EVENT_ALARM)) Append(g_objectEventLists[type][s], i);
        }
}
} // namespace

void ObjectLists()
{
    static const int32_t kTypes[][2] = {{0, 0},   {1, 0},  {2, 12},  {3, 16},   {5, 128},  {6, 128},
                                        {7, 128}, {8, 77}, {9, 128}, {10, 128}, {13, 128}, {14, 0}};
    for (const auto& t : kTypes)
    {
        BuildType(t[0], t[1]);
        if (t[0] == EVENT_STEP) ClearType(EVENT_COLLISION);
    }
    CreateColPairs();
}

void CreateColPairs()
{
    const int64_t start = Timing_GetTime();
    bool physics = false;
    for (int32_t i = 0; i < Object_Count && !physics; ++i)
        if (const CObject* o = Object_Get(i)) physics = o->m_usesPhysics;
    const bool pairs = g_ObjectAnyManaged || physics || (g_GameHeader.featureMask >> 57 & 1) != 0;
    if (g_pairs == nullptr) g_pairs = new HashMap<uint64_t, uint8_t, PairTraits>();
    g_pairs->Clear();

    int32_t counted = 0;
    for (int32_t j = 0; j < Object_Count; ++j)
    {
        CObject* o = Object_Get(j);
        if (o == nullptr) continue;
        bool any = false;
        for (const auto& entry : o->m_events)
        {
            if (Event_KeyType(entry.key) != EVENT_COLLISION) continue;
            any = true;
            // The flags are set on both sides even when `pairs` is false; only the set depends on
            // it.
            o->m_flags |= OBJECT_COLLISION;
            const int32_t e = Event_KeySubtype(entry.key);
            CObject* other = Object_Get(e);
            if (other == nullptr) continue;
            other->m_flags |= OBJECT_COLLISION;
            if (pairs) g_pairs->Insert(PairKey(j, e), 1);
        }
        if (any && pairs) ++counted;
    }
    const int64_t elapsed = Timing_GetTime() - start;
    g_ConsoleOutput.Output("CreateColPairs took %lfs %lld usecs for %d object types obj_col_numb=%d "
                           "physobjcount=%d resizes %d final size %d\n",
                           static_cast<double>(elapsed) / 1000000.0, static_cast<long long>(elapsed),
                           Object_Count, 0, counted, 0, g_pairs->Count());
}

bool ObjectLists_HasColPair(int32_t a, int32_t b)
{
    // Also false for every pair when CreateColPairs found that the game needs none, because the
    // set is then empty.
    return g_pairs != nullptr && g_pairs->Contains(PairKey(a, b));
}

int32_t ObjectLists_ColPairCount()
{
    return g_pairs != nullptr ? g_pairs->Count() : 0;
}

void ObjectLists_Free()
{
    for (auto& type : g_objectEventLists)
        for (ObjectEventList& list : type)
        {
            MEM_FREE(list.items);
            // Zero capacity makes the next Append allocate anew instead of writing through the
            // freed pointer.
            list = ObjectEventList{};
        }
    delete g_pairs;
    g_pairs = nullptr;
}
