// The object table loaded from OBJT chunks made by the writer: inheritance and collision merging,
// the per-event lists and collision pairs, the physics block by format, and malformed chunks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Script.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "ObjectGame.h"
#include "host/Log.h"

using namespace objectgame;

namespace
{
void Nothing(QFLObject*, QFLObject*) {}

CompiledFunctionEntry g_table[] = {
    {"qfl_Object_code_0", reinterpret_cast<CompiledFunctionPointer>(Nothing), nullptr},
    {"qfl_Object_code_1", reinterpret_cast<CompiledFunctionPointer>(Nothing), nullptr},
    {"qfl_Object_code_2", reinterpret_cast<CompiledFunctionPointer>(Nothing), nullptr},
    {"qfl_Object_code_3", reinterpret_cast<CompiledFunctionPointer>(Nothing), nullptr},
};

class ObjectTable : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Code_ClearLoad();
        Code_SetCompiledTable(g_table, 4);
    }
    void TearDown() override
    {
        ObjectLists_Free();
        Object_FreeAll();
        Code_ClearLoad();
    }
    static CEvent* Find(int32_t object, int32_t type, int32_t subtype)
    {
        CObject* o = Object_Get(object);
        return o != nullptr ? o->FindEvent(type, subtype) : nullptr;
    }
    static std::vector<int32_t> List(int32_t type, int32_t subtype)
    {
        const ObjectEventList& l = ObjectLists_Get(type, subtype);
        return std::vector<int32_t>(l.items, l.items + l.count);
    }
};

// 0 o_base: Create, Step, Alarm 3 without code. 1 o_mid (parent 0): its own Step. 2 o_leaf (parent 1).
// 3 o_wall, 4 o_brick (parent 3), 5 o_stone (parent 4). 6 o_ball: collision with o_wall, and its own
// with o_stone. 7 o_ball2 (parent 6). 8 empty. 9 o_ghost: collision with object 8 (no record).
std::vector<std::optional<datafile::ObjectEntry>> Family()
{
    return {Object("o_base", -1, {{0, 0, 0}, {3, 0, 1}, {2, 3, -1}}),
            Object("o_mid", 0, {{3, 0, 2}}),
            Object("o_leaf", 1),
            Object("o_wall", -1),
            Object("o_brick", 3),
            Object("o_stone", 4),
            Object("o_ball", -1, {{4, 3, 3}, {4, 5, 0}}),
            Object("o_ball2", 6),
            std::nullopt,
            Object("o_ghost", 200000, {{4, 8, 1}})};
}
} // namespace

// Own events win, a nearer ancestor wins over a farther one, inherited events are the defining
// ancestor's shared record; collision events answer for the other object's descendants unless a
// more specific one exists; the queries answer for empty slots and the internal object.
TEST_F(ObjectTable, InheritanceAndCollisionMerging)
{
    const std::vector<uint8_t> file = Build(Family());
    host::LogCollector log;
    ASSERT_TRUE(Load(file)) << log.Text();
    EXPECT_TRUE(log.Contains("Collision Event time(microsecs)=")) << log.Text();

    // Step: o_mid's own; o_leaf takes o_mid's (nearer), Create from o_base (grandparent).
    ASSERT_NE(Find(1, 3, 0), nullptr);
    EXPECT_EQ(Find(1, 3, 0)->owner, 1);
    EXPECT_EQ(Find(0, 3, 0)->owner, 0);
    EXPECT_EQ(Find(2, 3, 0), Find(1, 3, 0));
    EXPECT_EQ(Find(2, 0, 0), Find(0, 0, 0));
    EXPECT_EQ(Find(2, 0, 0)->owner, 0);
    EXPECT_TRUE(Object_Get(2)->HasAncestor(0));
    EXPECT_FALSE(Object_Get(2)->HasAncestor(2));
    EXPECT_EQ(Object_Get(1)->m_pParent, Object_Get(0));
    EXPECT_EQ(Object_Get(1)->m_children.Count(), 1);

    // Collision with o_wall answers for o_brick; o_stone keeps o_ball's own event; o_ball2 inherits.
    CEvent* wall = Find(6, 4, 3);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(Find(6, 4, 4), wall);
    EXPECT_NE(Find(6, 4, 5), wall);
    EXPECT_EQ(Find(6, 4, 5)->owner, 6);
    EXPECT_EQ(Find(7, 4, 3), wall);
    EXPECT_EQ(Find(7, 4, 4), wall);
    EXPECT_EQ(Find(7, 4, 5), Find(6, 4, 5));
    // The ghost's parent index is ignored; its collision names no record and is not inherited anywhere.
    EXPECT_EQ(Object_Get(9)->m_pParent, nullptr);
    EXPECT_NE(Find(9, 4, 8), nullptr);

    // Queries.
    EXPECT_EQ(Object_Count, 11);
    EXPECT_EQ(Object_InternalIndex, 10);
    EXPECT_STREQ(Object_GetName(10), "__KQInternalObject__10");
    EXPECT_STREQ(Object_GetName(3), "o_wall");
    for (int32_t missing : {8, -1, 11})
        EXPECT_STREQ(Object_GetName(missing), "<undefined>");
    EXPECT_FALSE(Object_Exists(8));
    EXPECT_EQ(Object_Find("o_brick"), 4);
    EXPECT_EQ(Object_Find("o_bric"), -1);
    std::vector<int32_t> indices;
    Object_GetIndices(indices);
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 9}));

    // Per-event lists: ascending indices; an alarm without code is listed; events without code are not.
    ObjectLists();
    EXPECT_EQ(List(3, 0), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(List(0, 0), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(List(2, 3), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(List(4, 3).empty());
    // No managed or physics object and the feature bit clear: no pairs, but the marks are set.
    EXPECT_EQ(ObjectLists_ColPairCount(), 0);
    for (int32_t i : {3, 4, 5, 6, 7, 9})
        EXPECT_NE(Object_Get(i)->m_flags & OBJECT_COLLISION, 0) << i;
    EXPECT_EQ(Object_Get(0)->m_flags & OBJECT_COLLISION, 0);

    // Instance lists: an instance of o_leaf is listed for itself and its ancestors.
    Instance* fake = reinterpret_cast<Instance*>(0x1000);
    Object_Get(2)->AddInstance(fake);
    EXPECT_EQ(Object_Get(2)->m_instances.count, 1);
    EXPECT_EQ(Object_Get(0)->m_instancesAndDescendants.count, 1);
    EXPECT_EQ(Object_Get(0)->m_instances.count, 0);
    Object_Get(2)->RemoveInstance(fake);
    EXPECT_EQ(Object_Get(0)->m_instancesAndDescendants.count, 0);
}

// Pairs are built when some object is managed or the header's feature bit 57 is set.
TEST_F(ObjectTable, CollisionPairsByMode)
{
    struct Case
    {
        const char* name;
        bool managed;
        uint64_t features;
        int32_t pairs;
    } cases[] = {{"plain", false, 0, 0}, {"managed", true, 0, 4}, {"feature bit", false, 1ull << 57, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto objects = Family();
        objects[0]->managed = c.managed ? 1 : 0;
        const std::vector<uint8_t> file = Build(objects, 17, c.features);
        ASSERT_TRUE(Load(file));
        ObjectLists();
        // o_ball with 3, 4, 5 and o_ball2 with 3, 4, 5 give {6,3} {6,4} {6,5} {7,3} {7,4} {7,5};
        // o_ghost's other object does not exist.
        EXPECT_EQ(ObjectLists_ColPairCount(), c.pairs == 0 ? 0 : 6);
        EXPECT_EQ(ObjectLists_HasColPair(3, 6), c.pairs != 0);
        EXPECT_EQ(ObjectLists_HasColPair(7, 5), c.pairs != 0);
        EXPECT_FALSE(ObjectLists_HasColPair(9, 8));
        EXPECT_EQ((Object_Get(0)->m_flags & OBJECT_MANAGED) != 0, c.managed);
        ObjectLists_Free();
    }
}

// The physics block by format: none before 6, without friction, awake and kinematic before 9; the
// event table follows the vertices. Flags and the sprite index's bit 31 rule.
TEST_F(ObjectTable, EntryFieldsByFormat)
{
    for (uint8_t version : {5, 6, 9, 17})
    {
        SCOPED_TRACE(static_cast<int>(version));
        datafile::ObjectEntry o = Object("o_body", -1, {{3, 2, 1}});
        o.sprite = static_cast<int32_t>(0x80000007u); // bit 31 alone: cleared
        o.mask = 4;
        o.depth = -20;
        o.solid = 1;
        o.visible = 0;
        o.persistent = 1;
        o.usesPhysics = 1;
        o.friction = 0.75f;
        o.kinematic = 1;
        o.vertices = {{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 6.0f}};
        const std::vector<uint8_t> file = Build({o}, version);
        ASSERT_TRUE(Load(file));
        const CObject* r = Object_Get(0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->m_spriteIndex, 7);
        EXPECT_EQ(r->m_maskIndex, 4);
        EXPECT_EQ(r->m_depth, -20);
        // Merged once linked (0x40); 0x10 on every record.
        EXPECT_EQ(r->m_flags, 0x10 | OBJECT_COLLISIONS_MERGED | OBJECT_SOLID | OBJECT_PERSISTENT);
        ASSERT_NE(r->FindEvent(3, 2), nullptr);
        EXPECT_NE(r->FindEvent(3, 2)->code, nullptr);
        EXPECT_EQ(r->m_usesPhysics, version >= 6);
        EXPECT_EQ(r->m_vertexCount, version >= 6 ? 3 : 0);
        if (version >= 6)
        {
            EXPECT_EQ(r->m_pPhysicsVertices[5], 6.0f);
        }
        EXPECT_EQ(r->m_friction, version >= 9 ? 0.75f : 0.2f);
        EXPECT_EQ(r->m_kinematic, version >= 9);
        EXPECT_TRUE(r->m_awake);
    }
}

// A parent cycle is cut when the objects are linked: loading ends and every walk is bounded.
TEST_F(ObjectTable, ParentCycleIsCut)
{
    const std::vector<uint8_t> file =
        Build({Object("o_a", 2, {{3, 0, 0}}), Object("o_b", 0, {{4, 0, 1}}), Object("o_c", 1)});
    host::LogCollector log;
    ASSERT_TRUE(Load(file));
    EXPECT_TRUE(log.Contains("Warning: object o_a is its own ancestor; its parent link to o_c is cut"))
        << log.Text();
    EXPECT_EQ(Object_Get(0)->m_pParent, nullptr);
    EXPECT_EQ(Object_Get(2)->m_pParent, Object_Get(1));
    EXPECT_TRUE(Object_Get(2)->HasAncestor(0));
    EXPECT_FALSE(Object_Get(0)->HasAncestor(2));
    // o_c inherits along the remaining chain.
    EXPECT_EQ(Object_Get(2)->FindEvent(3, 0), Object_Get(0)->FindEvent(3, 0));
    EXPECT_EQ(Object_Get(2)->FindEvent(4, 0), Object_Get(1)->FindEvent(4, 0));
}

// The event types an object has (own and inherited) answer before its table is searched: a type
// it lacks has no event, and an event added to the table later, or the object loaded again with
// events of other types, is seen at the next query.
TEST_F(ObjectTable, EventTypesFollowTheTable)
{
    const std::vector<uint8_t> file = Build(Family());
    ASSERT_TRUE(Load(file));
    struct Case
    {
        int32_t object, type;
        bool has;
    };
    const Case cases[] = {{0, 0, true}, {0, 1, false}, {0, 2, true}, {0, 3, true}, {0, 12, false},
                          {2, 3, true}, {2, 2, true},  {3, 1, false}, {3, 4, false}, {7, 4, true},
                          {3, 40, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("object " + std::to_string(c.object) + " type " + std::to_string(c.type));
        EXPECT_EQ(Object_Get(c.object)->MayHaveEventOfType(c.type), c.has);
        if (!c.has)
        {
            EXPECT_EQ(Find(c.object, c.type, 0), nullptr);
        }
    }

    // o_wall had no Destroy when asked; one added to its table is found, and so is its replacement.
    CEvent destroy{nullptr, 3}, replacement{nullptr, 3};
    CObject* wall = Object_Get(3);
    wall->m_events.Insert(Event_Key(EVENT_DESTROY, 0), &destroy);
    EXPECT_EQ(Find(3, EVENT_DESTROY, 0), &destroy);
    wall->m_events.Insert(Event_Key(EVENT_DESTROY, 0), &replacement);
    EXPECT_EQ(Find(3, EVENT_DESTROY, 0), &replacement);
    EXPECT_EQ(Find(3, EVENT_CLEANUP, 0), nullptr);
    wall->m_events.Clear();

    // The same object loaded again with one event of another type.
    EXPECT_TRUE(Object_Get(6)->MayHaveEventOfType(4));
    std::vector<std::optional<datafile::ObjectEntry>> objects = Family();
    objects[6] = Object("o_ball", -1, {{1, 0, 0}, {12, 0, 1}});
    const std::vector<uint8_t> again = Build(objects);
    ASSERT_TRUE(Load(again));
    EXPECT_FALSE(Object_Get(6)->MayHaveEventOfType(4));
    EXPECT_EQ(Find(6, 4, 3), nullptr);
    EXPECT_NE(Find(6, EVENT_DESTROY, 0), nullptr);
    EXPECT_NE(Find(6, EVENT_CLEANUP, 0), nullptr);
}

// Counts and offsets from the chunk must stay inside its body, code indices inside the game's code.
TEST_F(ObjectTable, MalformedChunksFailTheLoad)
{
    // Format 17: entry +68 vertex count, +84 vertices (none), then the event table.
    struct Case
    {
        const char* name;
        void (*patch)(std::vector<uint8_t>& file, uint32_t body, uint32_t entry);
        const char* error;
    } cases[] = {
        {"object count", [](auto& f, uint32_t body, uint32_t) { SetWord(f, body, 0x40000000u); },
         "count 1073741824 does not fit"},
        {"entry outside the body", [](auto& f, uint32_t body, uint32_t) { SetWord(f, body + 4, 12); },
         "object entry at 12 lies outside the chunk body"},
        {"vertex count", [](auto& f, uint32_t, uint32_t entry) { SetWord(f, entry + 68, 0x10000000u); },
         "has 268435456 vertices"},
        {"event type count", [](auto& f, uint32_t, uint32_t entry) { SetWord(f, entry + 84, 0x20000000u); },
         "count 536870912 does not fit"},
        {"event count",
         [](auto& f, uint32_t, uint32_t entry)
         {
             const uint32_t list = WordAt(f, entry + 88 + 3 * 4);
             SetWord(f, list, 0x7FFFFFFFu);
         },
         "count 2147483647 does not fit"},
        {"code index", [](auto&, uint32_t, uint32_t) {}, "names code index 9 of 4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto objects = Family();
        objects[0] = Object("o_first", -1, {{3, 0, std::string(c.name) == "code index" ? 9 : 0}});
        std::vector<uint8_t> file = Build(objects);
        const uint32_t body = ObjtBody(file);
        c.patch(file, body, WordAt(file, body + 4));
        host::LogCollector log;
        EXPECT_FALSE(Load(file));
        EXPECT_TRUE(log.Contains(c.error)) << log.Text();
    }
}
