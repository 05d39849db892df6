// The instance built-in variables read and written through the built-in table, under the slot ids
// that a compiled game's link records get for their names.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "InstanceGame.h"
#include "Physics/Physics_World.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_BuiltIn.h"

using namespace instancegame;

namespace
{
const char* const kNames[] = {
    "x",          "alarm",         "visible",         "timeline_running", "image_single", "image_index",
    "image_speed", "path_speed",   "path_scale",      "path_position",    "path_orientation",
    "timeline_position", "timeline_speed", "depth",   "object_index",     "id",           "sprite_index",
    "bbox_left",  "bbox_right",    "bbox_top",        "bbox_bottom",      "phy_position_x", "phy_rotation",
    "phy_collision_x", "phy_col_normal_y", "path_index", "solid",        "image_alpha",   "layer",
    "delta_time",
};
constexpr int32_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);

VariableNameRecord g_records[kNameCount];
VariableNameRecord* g_recordList[kNameCount + 1];
FunctionNameRecord* g_noFunctions[] = {nullptr};

bool RegisterVariables(CompiledGameInfo* info)
{
    for (int32_t i = 0; i < kNameCount; ++i)
    {
        g_records[i] = {kNames[i], -1};
        g_recordList[i] = &g_records[i];
    }
    g_recordList[kNameCount] = nullptr;
    info->variables = g_recordList;
    info->functions = g_noFunctions;
    info->functionTable = EventTable();
    info->functionCount = 2;
    info->stackTrace = &g_pStackTrace;
    return false;
}

class InstanceBuiltIn : public InstanceTest
{
  protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        Variable_BuiltIn_Init();
        CompiledGame_Register(RegisterVariables);
        ASSERT_TRUE(CompiledGame_LinkNames());
        for (const VariableNameRecord& r : g_records)
            m_slots[r.name] = r.slot;
        m_self = Make(100001, kSolid, 100, 50);
    }
    void TearDown() override
    {
        CompiledGame_Free();
        Variable_BuiltIn_Free();
        InstanceTest::TearDown();
    }

    RValue Get(const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue out;
        EXPECT_TRUE(Variable_BuiltIn_Get(m_self, m_slots.at(name), index, &out)) << name;
        return out;
    }
    double Real(const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue v = Get(name, index);
        return RValue_ToReal(&v);
    }
    bool Set(const char* name, double value, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue v = RValue::MakeReal(value);
        return Variable_BuiltIn_Set(m_self, m_slots.at(name), index, &v);
    }

    std::map<std::string, int32_t> m_slots;
    Instance* m_self = nullptr;
};
} // namespace

TEST_F(InstanceBuiltIn, TheGroupComesFirstInItsOrder)
{
    EXPECT_EQ(m_slots.at("x"), 0);
    EXPECT_EQ(m_slots.at("alarm"), 16);
    EXPECT_EQ(m_slots.at("delta_time"), 84);
    EXPECT_EQ(m_slots.at("layer"), 86);
    EXPECT_EQ(g_InstanceVariableCount, 90);
    EXPECT_STREQ(Variable_BuiltIn_GetName(g_InstanceVariableCount - 1), "drawn_by_sequence");
}

// delta_time stands in the instance group but needs no instance: an instance, a struct (a
// struct's methods run with one as self) and no self at all read the engine's frame time.
TEST_F(InstanceBuiltIn, DeltaTimeReadsTheFrameTimeWithAnySelf)
{
    const int64_t saved = g_DeltaTime;
    g_DeltaTime = 16'667;
    RValue holder;
    QFLObject* strukt = RValue_NewStruct(&holder);
    for (QFLObject* self : {static_cast<QFLObject*>(m_self), strukt, static_cast<QFLObject*>(nullptr)})
    {
        SCOPED_TRACE(self == nullptr ? "no self" : self == strukt ? "a struct" : "an instance");
        RValue out;
        ASSERT_TRUE(Variable_BuiltIn_Get(self, m_slots.at("delta_time"), ARRAY_INDEX_NONE, &out));
        EXPECT_EQ(RValue_ToReal(&out), 16'667);
    }
    // Like every read-only variable of the group, it takes no writes.
    RValue v = RValue::MakeReal(1);
    EXPECT_FALSE(Variable_BuiltIn_Set(strukt, m_slots.at("delta_time"), ARRAY_INDEX_NONE, &v));
    g_DeltaTime = saved;
}

// Writes and the reads that follow them, in order on one instance.
TEST_F(InstanceBuiltIn, WritesAndReads)
{
    struct Step
    {
        const char* note;
        const char* write; // null: read only
        int32_t writeIndex;
        double value;
        const char* read;
        int32_t readIndex;
        double expected;
    } steps[] = {
        {"alarm without index is alarm 0", "alarm", 0, 7, "alarm", ARRAY_INDEX_NONE, 7},
        {"an index out of range is alarm 0", "alarm", 12, 5, "alarm", 0, 5},
        {"alarm 3", "alarm", 3, 2.9, "alarm", 3, 2},
        {"visible -1 sets it", "visible", ARRAY_INDEX_NONE, -1, "visible", ARRAY_INDEX_NONE, 1},
        {"visible 0 clears it", "visible", ARRAY_INDEX_NONE, 0, "visible", ARRAY_INDEX_NONE, 0},
        {"timeline_running 1 sets it", "timeline_running", ARRAY_INDEX_NONE, 1, "timeline_running", ARRAY_INDEX_NONE, 1},
        {"timeline_running -1 clears it", "timeline_running", ARRAY_INDEX_NONE, -1, "timeline_running",
         ARRAY_INDEX_NONE, 0},
        {"image_single -1: speed 1", "image_single", ARRAY_INDEX_NONE, -1, "image_speed", ARRAY_INDEX_NONE, 1},
        {"image_single while animating reads -1", nullptr, 0, 0, "image_single", ARRAY_INDEX_NONE, -1},
        {"image_single 3: index 3", "image_single", ARRAY_INDEX_NONE, 3, "image_index", ARRAY_INDEX_NONE, 3},
        {"image_single 3: speed 0", nullptr, 0, 0, "image_speed", ARRAY_INDEX_NONE, 0},
        {"image_single reads the index when still", nullptr, 0, 0, "image_single", ARRAY_INDEX_NONE, 3},
        {"no path state: path_speed", nullptr, 0, 0, "path_speed", ARRAY_INDEX_NONE, 0},
        {"no path state: path_scale", nullptr, 0, 0, "path_scale", ARRAY_INDEX_NONE, 1},
        {"no path state: path_orientation", nullptr, 0, 0, "path_orientation", ARRAY_INDEX_NONE, 0},
        {"no path state: timeline_position", nullptr, 0, 0, "timeline_position", ARRAY_INDEX_NONE, -1},
        {"no path state: timeline_speed", nullptr, 0, 0, "timeline_speed", ARRAY_INDEX_NONE, -1},
        {"path_speed makes the state", "path_speed", ARRAY_INDEX_NONE, 2, "path_speed", ARRAY_INDEX_NONE, 2},
        {"a made state: path_scale", nullptr, 0, 0, "path_scale", ARRAY_INDEX_NONE, 0},
        {"a made state: timeline_speed", nullptr, 0, 0, "timeline_speed", ARRAY_INDEX_NONE, 1},
        {"path_position is clamped", "path_position", ARRAY_INDEX_NONE, 3, "path_position", ARRAY_INDEX_NONE, 1},
        {"x moves the instance", "x", ARRAY_INDEX_NONE, 120, "bbox_left", ARRAY_INDEX_NONE, 112},
        {"bbox_right", nullptr, 0, 0, "bbox_right", ARRAY_INDEX_NONE, 128},
        {"bbox_top", nullptr, 0, 0, "bbox_top", ARRAY_INDEX_NONE, 42},
        {"bbox_bottom", nullptr, 0, 0, "bbox_bottom", ARRAY_INDEX_NONE, 58},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.note);
        if (s.write != nullptr) { EXPECT_TRUE(Set(s.write, s.value, s.writeIndex)); }
        EXPECT_EQ(Real(s.read, s.readIndex), s.expected);
    }
    EXPECT_EQ(m_self->GetAlarm(0), 5);
}

TEST_F(InstanceBuiltIn, DepthChangesQueueTheInstanceOnce)
{
    InstancePendingList& changes = g_InstanceLists.layerChanges;
    EXPECT_TRUE(Set("depth", 7)); // the object's depth: nothing changes
    EXPECT_EQ(changes.count, 0);
    EXPECT_TRUE(Set("depth", 3));
    EXPECT_TRUE(Set("depth", -2));
    ASSERT_EQ(changes.count, 1);
    EXPECT_EQ(changes.items[0], m_self);
    EXPECT_EQ(Real("depth"), -2);
}

TEST_F(InstanceBuiltIn, IdentityAndAssetsReadAsReferences)
{
    struct Case
    {
        const char* name;
        int32_t type, index;
    } cases[] = {
        {"object_index", 0x1000000, kSolid},
        {"id", 0x4000001, 100001},
        {"sprite_index", 0x1000001, 0},
        {"path_index", 0x1000004, -1},
    };
    for (const Case& c : cases)
    {
        RValue v = Get(c.name);
        EXPECT_EQ(v.Kind(), static_cast<uint32_t>(VALUE_REF)) << c.name;
        EXPECT_EQ(v.v64, RValue::MakeRef(c.type, c.index).v64) << c.name;
    }
    // A sprite reference that names no sprite is refused; the index stays.
    RValue bad = RValue::MakeRef(0x1000001, 5);
    EXPECT_NE(ErrorOf([&] { Variable_BuiltIn_Set(m_self, m_slots.at("sprite_index"), ARRAY_INDEX_NONE, &bad); }),
              "");
    EXPECT_EQ(m_self->sprite_index, 0);
}

TEST_F(InstanceBuiltIn, PhysicsVariablesWithoutABody)
{
    // No current room: the write changes nothing and succeeds.
    Run_SetRoom(nullptr);
    EXPECT_TRUE(Set("phy_position_x", 10));
    EXPECT_EQ(m_self->x, 100);
    Run_SetRoom(&m_room);
    EXPECT_EQ(ErrorOf([&] { Set("phy_position_x", 10); }),
              "Can not set any physics properties as physics has not been in this room.");
    PhysicsWorld world(30, 0.1f);
    m_room.m_physicsWorld = &world;
    const std::string noBody =
        "Can not set the physics property for object \"o_solid\", as physics have not been enabled for this object.";
    EXPECT_EQ(ErrorOf([&] { Set("phy_position_x", 10); }), noBody);
    EXPECT_EQ(ErrorOf([&] { Set("phy_rotation", 10); }), noBody);
    {
        ErrorQuietScope quiet;
        EXPECT_FALSE(Set("phy_rotation", 10));
    }
    m_room.m_physicsWorld = nullptr;
    Error_ClearMarked();

    EXPECT_EQ(Get("phy_rotation").Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(ErrorOf([&] { Get("phy_collision_x", -1); }), "Invalid index passed to phy_collision_x -1");
    EXPECT_EQ(ErrorOf([&] { Get("phy_col_normal_y", -3); }), "Invalid index passed to phy_col_normal_y -3");
}

TEST_F(InstanceBuiltIn, SolidAndTheUntransformedFlag)
{
    Compute_BoundingBox(m_self, true);
    EXPECT_TRUE(Set("solid", 0));
    EXPECT_EQ(m_self->m_instanceFlags & INSTANCE_SOLID, 0u);
    EXPECT_FALSE(CollisionTree_IsPending(m_self));
    EXPECT_TRUE(Set("solid", 1));
    EXPECT_NE(m_self->m_instanceFlags & (INSTANCE_SOLID | INSTANCE_BBOX_DIRTY), 0u);
    EXPECT_TRUE(CollisionTree_IsPending(m_self));

    m_self->UpdateUntransformed();
    EXPECT_TRUE(Set("image_alpha", 0.5));
    EXPECT_EQ(m_self->m_instanceFlags & INSTANCE_UNTRANSFORMED, 0u);
    EXPECT_TRUE(Set("image_alpha", 1));
    EXPECT_NE(m_self->m_instanceFlags & INSTANCE_UNTRANSFORMED, 0u);
}
