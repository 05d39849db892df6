// The particle built-ins through the built-in table: their registration in the "Particle.." group,
// the reference and layer arguments with their messages, systems made by script and the info
// structs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Error.h"
#include "ConsoleCapture.h"
#include "DataFile/DataFileWriter.h"
#include "EngineReset.h"
#include "Function/Function_Particle.h"
#include "Object/QFLObject.h"
#include "Particle/Particle_Main.h"
#include "Platform/Random.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Runner/Runner_Builtins.h"
#include "TestGame.h"

namespace
{
// The kinds of reference these tests meet. A reference value holds its kind in the upper 32 bits
// of v64 and its index in the lower 32, so particle type 2 is 0x0400001000000002.
constexpr int32_t kRefParticleType = 0x4000010;
constexpr int32_t kRefParticleSystem = 0x4000004;
constexpr int32_t kRefParticleEmitter = 0x4000008;
constexpr int32_t kRefParticleAsset = 0x100000B;
constexpr int32_t kRefLayer = 0x8000006;

// Keeps the lower half of the reference. The mask removes the kind, which would otherwise be part
// of the number being narrowed.
int32_t RefIndex(const RValue& v)
{
    return static_cast<int32_t>(static_cast<uint64_t>(v.v64) & 0xFFFFFFFFu);
}
int32_t RefType(const RValue& v)
{
    return static_cast<int32_t>(static_cast<uint64_t>(v.v64) >> 32);
}
bool Truth(const RValue& v)
{
    return RValue_ToBool(&v);
}
double Num(const RValue& v)
{
    return RValue_ToReal(&v);
}
// Returns a copy of the named member, or a default RValue when the object pointer is null or the
// name is not found, so lookups can be nested without a check at each level. It tests only the
// pointer and not the kind, so s has to be a struct value.
RValue Member(const RValue& s, const char* name)
{
    RValue* m = s.pObj != nullptr ? s.pObj->FindMember(name) : nullptr;
    return m != nullptr ? *m : RValue{};
}

// Gives each test a current room and a function table that holds just the particle functions.
// Tests reach the code through Call by name, as a script would, and use the C++ functions mainly
// to look at the resulting state.
class ParticleBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fixed seed makes everything that draws random numbers repeat from run to run.
        Random_SetSeed(99);
        m_room.m_width = 320;
        m_room.m_height = 480;
        Run_SetRoom(&m_room);
        // The table is emptied first so that the particle rows are registered into a fresh one and
        // not added behind rows left by an earlier test.
        Code_Function_Free();
        Particle_RegisterFunctions();
    }
    void TearDown() override
    {
        testgame::Remove();
        // Particle systems are freed while the room and its layers still exist. The room is then
        // taken out of use before m_room, a member of the fixture, is destroyed.
        Particle_FreeAll();
        m_room.ClearLayers();
        Run_SetRoom(nullptr);
        Code_Function_Free();
    }
    RValue System() { return Call("part_system_create"); }

    // Members are destroyed in reverse order, so the room goes first and m_reset after it.
    // Swapping the two declarations would change that.
    EngineReset m_reset;
    CRoom m_room;
};
} // namespace

// After start-up the table holds the particle rows where the "Particle.." group puts them: after
// the last row of "3D..", before the first of "Misc..", in this order with these argument counts.
TEST(ParticleRegistration, TheGroupHoldsTheRowsInOrderWithTheirCounts)
{
    EngineReset reset;
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"part_type_create", 0},
        {"part_type_destroy", 1},
        {"part_type_exists", 1},
        {"part_type_clear", 1},
        {"part_type_shape", 2},
        {"part_type_sprite", 5},
        {"part_type_subimage", 2},
        {"part_type_size", 5},
        {"part_type_size_x", 5},
        {"part_type_size_y", 5},
        {"part_type_scale", 3},
        {"part_type_life", 3},
        {"part_type_step", 3},
        {"part_type_death", 3},
        {"part_type_speed", 5},
        {"part_type_direction", 5},
        {"part_type_orientation", 6},
        {"part_type_gravity", 3},
        {"part_type_colour_mix", 3},
        {"part_type_color_mix", 3},
        {"part_type_colour_rgb", 7},
        {"part_type_color_rgb", 7},
        {"part_type_colour_hsv", 7},
        {"part_type_color_hsv", 7},
        {"part_type_colour1", 2},
        {"part_type_color1", 2},
        {"part_type_colour2", 3},
        {"part_type_color2", 3},
        {"part_type_colour3", 4},
        {"part_type_color3", 4},
        {"part_type_alpha1", 2},
        {"part_type_alpha2", 3},
        {"part_type_alpha3", 4},
        {"part_type_blend", 2},
        {"part_system_create", -1},
        {"part_system_create_layer", -1},
        {"part_system_get_layer", 1},
        {"part_system_layer", 2},
        {"part_system_global_space", 2},
        {"part_system_get_info", 1},
        {"part_system_destroy", 1},
        {"part_system_exists", 1},
        {"part_system_clear", 1},
        {"part_system_draw_order", 2},
        {"part_system_depth", 2},
        {"part_system_colour", 3},
        {"part_system_color", 3},
        {"part_system_position", 3},
        {"part_system_angle", 2},
        {"part_system_automatic_update", 2},
        {"part_system_automatic_draw", 2},
        {"part_system_update", 1},
        {"part_system_drawit", 1},
        {"part_particles_create", 5},
        {"part_particles_create_colour", 6},
        {"part_particles_create_color", 6},
        {"part_particles_burst", 4},
        {"part_particles_clear", 1},
        {"part_particles_count", 1},
        {"part_emitter_create", 1},
        {"part_emitter_destroy", 2},
        {"part_emitter_destroy_all", 1},
        {"part_emitter_enable", 3},
        {"part_emitter_exists", 2},
        {"part_emitter_clear", 2},
        {"part_emitter_region", 8},
        {"part_emitter_burst", 4},
        {"part_emitter_stream", 4},
        {"part_emitter_delay", 5},
        {"part_emitter_interval", 5},
        {"part_emitter_relative", 3},
        {"particle_get_info", 1},
        {"particle_exists", 1},
        {"effect_create_below", 5},
        {"effect_create_above", 5},
        {"effect_create_layer", 6},
        {"effect_create_depth", 6},
        {"effect_clear", 0},
    };
    // Pins the length of the list, because the position of the next group is worked out from the
    // same number below. Adding a function means changing the list and both uses of 78.
    ASSERT_EQ(expected.size(), 78u);
    // This test does not use the fixture, so it empties the table itself and then runs the full
    // registration. The position of the group can only be checked with the groups around it
    // present.
    Code_Function_Free();
    InitQFLFunctions();
    int32_t first = -1, misc = -1;
    ASSERT_TRUE(Code_Function_Find("part_type_create", &first));
    ASSERT_TRUE(Code_Function_Find("flexpanel_create_node", &misc));
    // The first row of the next group must come right behind the 78 particle rows. An extra or
    // missing row in between shifts it, even when every expected name is there.
    EXPECT_EQ(misc, first + 78) << "\"Misc..\" follows the particle rows";
    const char* before = nullptr;
    Code_Function_GetEntry(first - 1, &before, nullptr, nullptr);
    ASSERT_NE(before, nullptr);
    // Searching backwards from position 0 can match only at the very start, so npos means that the
    // row before the group does not begin with "part". This catches a particle row that was
    // registered ahead of part_type_create.
    EXPECT_EQ(std::string(before).rfind("part", 0), std::string::npos) << before;
    for (size_t k = 0; k < expected.size(); ++k)
    {
        const char* name = nullptr;
        // Starts at -2 because -1 is a real entry in the table, used by part_system_create and
        // part_system_create_layer. A count that was never filled in would otherwise pass for
        // those.
        int32_t argc = -2;
        Code_Function_GetEntry(first + static_cast<int32_t>(k), &name, nullptr, &argc);
        ASSERT_NE(name, nullptr) << k;
        EXPECT_EQ(name, expected[k].first) << k;
        EXPECT_EQ(argc, expected[k].second) << name;
    }
    // The two spellings of each colour row share one implementation.
    BuiltinFunction colour = nullptr, color = nullptr;
    // Offsets 18 and 19 from the first row are part_type_colour_mix and part_type_color_mix in the
    // list above. Inserting a row before them means moving these numbers too.
    Code_Function_GetEntry(first + 18, nullptr, &colour, nullptr);
    Code_Function_GetEntry(first + 19, nullptr, &color, nullptr);
    EXPECT_EQ(colour, color);
    Code_Function_Free();
}

// One table of calls: what each gives and the error text it raises.
TEST_F(ParticleBuiltins, ArgumentsAreCheckedWithTheGettersMessages)
{
    const RValue type = Call("part_type_create");
    ASSERT_EQ(RefType(type), kRefParticleType);
    const RValue system = System();
    ASSERT_EQ(RefType(system), kRefParticleSystem);
    const RValue other = System();
    const RValue emitter = Call("part_emitter_create", {system});
    ASSERT_EQ(RefType(emitter), kRefParticleEmitter);
    // The second system gets three emitters, indexes 0 to 2, while the first has only index 0.
    // Index 2 is therefore good in one system and out of range in the other.
    for (int32_t n = 0; n < 3; ++n)
        Call("part_emitter_create", {other});
    // Built by hand because an emitter reference carries only its kind and its index within a
    // system, not which system it belongs to. The built-ins have to judge it against the system
    // passed beside it.
    const RValue thirdOfOther = RValue::MakeRef(kRefParticleEmitter, 2);
    // A reference of the right kind whose type has been destroyed. It lets the table tell a dead
    // index from a wrong kind: part_type_exists quietly gives 0 for it, while part_type_life
    // raises the invalid reference message.
    const RValue gone = Call("part_type_create");
    Call("part_type_destroy", {gone});
    const RValue layer = RValue::MakeRef(kRefLayer, Layer_Create(&m_room, 10, "Effects")->id);

    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        std::optional<double> result; // none: the result is not compared (a second call gives it)
        std::string error;
    };
    // The rows share their objects and run in order. Moving the system to "effects" has to come
    // before the row that asks for its layer, and it also shows that layer names match regardless
    // of case. The "exists" rows answer 0 without an error where other built-ins raise one. A
    // plain number such as R(40) is taken as an index, and the "max is" figure in the messages is
    // a table size: 2 for the two systems, 1 for the first system's emitters.
    const Case cases[] = {
        {"part_type_exists", {system}, 0, ""},
        {"part_type_exists", {type}, 1, ""},
        {"part_type_exists", {gone}, 0, ""},
        {"part_system_exists", {type}, 0, ""},
        {"part_emitter_exists", {system, emitter}, 1, ""},
        {"part_emitter_exists", {other, R(7)}, 0, ""},
        {"part_type_shape",
         {system, R(1)},
         std::nullopt,
         "part_type_shape argument 1 incorrect type (particle_system_instance) expecting a particle_type"},
        {"part_system_clear",
         {type},
         std::nullopt,
         "part_system_clear argument 1 incorrect type (particle_type) expecting a particle_system_instance"},
        {"part_type_life",
         {gone, R(1), R(2)},
         std::nullopt,
         "part_type_life argument 1 invalid reference to (particle_type) - requested " +
             std::to_string(RefIndex(gone)) + " max is " + std::to_string(ParticleType_TableSize())},
        {"part_type_life",
         {R(40), R(1), R(2)},
         std::nullopt,
         "part_type_life argument 1 invalid reference to (particle_type) - requested 40 max is " +
             std::to_string(ParticleType_TableSize())},
        {"part_particles_count",
         {R(-1)},
         std::nullopt,
         "part_particles_count argument 1 invalid reference to (particle_system_instance) - requested -1 max "
         "is 2"},
        {"part_system_create_layer",
         {Str("Missing")},
         -1,
         "part_system_create_layer invalid argument 1 layer name (Missing) does not exist"},
        {"part_system_layer",
         {system, R(999)},
         std::nullopt,
         "part_system_layer invalid argument 2 layer ID (999) does not exist"},
        {"part_system_layer", {system, Str("effects")}, std::nullopt, ""},
        {"part_system_get_layer", {system}, Layer_FindByName(&m_room, "Effects")->id, ""},
        {"part_system_create",
         {RValue::MakeRef(kRefParticleAsset, 3)},
         std::nullopt,
         "part_system_create particle system resource 3 does not exist"},
        {"part_particles_burst",
         {system, R(0), R(0), RValue::MakeRef(kRefParticleAsset, 0)},
         std::nullopt,
         "part_particles_burst argument 4 invalid reference to (particle_system_resource) - requested 0"},
        // An emitter is checked against the system it is given with: the third emitter of the other
        // system is no emitter of the first.
        {"part_emitter_enable", {other, thirdOfOther, R(0)}, std::nullopt, ""},
        {"part_emitter_enable",
         {system, thirdOfOther, R(0)},
         std::nullopt,
         "part_emitter_enable argument 2 invalid reference to (particle_emitter) - requested 2 max is 1"},
        {"part_emitter_destroy", {system, thirdOfOther}, std::nullopt, ""},
        {"part_emitter_delay",
         {system, emitter, R(1), R(2), R(2)},
         std::nullopt,
         "part_emitter_delay invalid argument 5 expecting a time source unit"},
        {"part_emitter_interval",
         {system, emitter, R(1), R(2), R(-1)},
         std::nullopt,
         "part_emitter_interval invalid argument 5 expecting a time source unit"},
        {"part_emitter_interval", {system, emitter, R(1), R(2), R(0)}, std::nullopt, ""},
        {"effect_create_layer",
         {Str("nowhere"), R(0), R(0), R(0), R(0), R(0)},
         std::nullopt,
         "effect_create_layer invalid argument 1 layer name (nowhere) does not exist"},
        {"part_type_sprite",
         {type, R(5), R(0), R(0), R(0)},
         std::nullopt,
         "part_type_sprite argument 2 invalid reference to (sprite) - requested 5 max is 0"},
    };
    for (const Case& c : cases)
    {
        // ErrorOf gives the text of the error raised by the call. Rows with an empty text
        // therefore require that no error is raised at all.
        EXPECT_EQ(ErrorOf([&] { Call(c.name, c.args); }), c.error) << c.name;
        if (!c.result) continue;
        // The result when the script goes on after the error.
        ErrorQuietScope quiet;
        // Rows with a result are called a second time, now with the error kept quiet so that the
        // call runs on and returns. For the layer "Missing" that return value is -1. A call added
        // with a result must therefore stand being made twice.
        EXPECT_EQ(Num(Call(c.name, c.args)), *c.result) << c.name;
    }
    (void)layer;
}

// Inside a try the built-ins go on after the error as the table says.
TEST_F(ParticleBuiltins, AfterAnErrorTheBuiltinsGoOnAsDescribed)
{
    const RValue system = System();
    const RValue emitter = Call("part_emitter_create", {system});
    const RValue type = Call("part_type_create");
    // The count is given as a fraction to show that it is cut and not rounded: 2.9 becomes 2,
    // where rounding would give 3.
    Call("part_emitter_stream", {system, emitter, type, R(2.9)});
    // A reference to the live emitter and not a copy, so the checks after the later calls read
    // what those calls stored.
    const ParticleEmitter& e = *ParticleEmitter_Get(RefIndex(system), RefIndex(emitter));
    EXPECT_EQ(e.number, 2) << "2.9 streams 2 a time";
    ParticleEmitter_SetRegion(RefIndex(system), RefIndex(emitter), 0, 10, 0, 10, 0, 0);
    // One update makes the emitter stream once, so the particle count equals the stream number of
    // 2.
    Call("part_system_update", {system});
    EXPECT_EQ(Num(Call("part_particles_count", {system})), 2);

    // The unit is stored as given; the delay is still set.
    {
        ErrorQuietScope quiet;
        // Unit 2 is the value that the table of calls above expects to be refused with an error.
        // Here the error is quieted, and the checks below show that it only reports: both the unit
        // and the delay are stored.
        Call("part_emitter_delay", {system, emitter, R(3), R(3), R(2)});
    }
    EXPECT_EQ(e.delayUnit, 2);
    EXPECT_EQ(e.delayMin, 3);

    // A missing asset still makes an empty system.
    RValue made;
    {
        ErrorQuietScope quiet;
        // No asset is loaded in this test, so index 4 names nothing. Unlike a missing layer, which
        // gives -1, this still returns a usable system reference that the script would have to
        // destroy.
        made = Call("part_system_create", {RValue::MakeRef(kRefParticleAsset, 4)});
    }
    ASSERT_EQ(RefType(made), kRefParticleSystem);
    EXPECT_TRUE(ParticleSystem_Get(RefIndex(made))->emitters.empty());
}

// Without arguments a persistent system at depth 0 of the current room; on a layer, one that the
// room end destroys unless asked to persist.
TEST_F(ParticleBuiltins, SystemsMadeByScriptTakeTheirLayerAndPersistence)
{
    // Two layers at different depths, so that a system put at depth 0 can be told from one put on
    // the layer at depth 30.
    Layer_Create(&m_room, 0, "Ground");
    const int32_t fx = Layer_Create(&m_room, 30, "Fx")->id;
    const RValue plain = System();
    const ParticleSystem& p = *ParticleSystem_Get(RefIndex(plain));
    EXPECT_FALSE(p.destroyAtRoomEnd);
    const int32_t plainLayer = static_cast<int32_t>(Num(Call("part_system_get_layer", {plain})));
    // The layer is looked up again by its ID because the built-in returns only a number. The
    // ASSERT protects the dereference in the next check.
    ASSERT_NE(Layer_GetFromID(&m_room, plainLayer), nullptr);
    EXPECT_EQ(Layer_GetFromID(&m_room, plainLayer)->depth, 0);

    // The layer was made as "Fx", so this also covers the lookup ignoring case.
    const RValue onLayer = Call("part_system_create_layer", {Str("FX")});
    EXPECT_TRUE(ParticleSystem_Get(RefIndex(onLayer))->destroyAtRoomEnd);
    EXPECT_EQ(Num(Call("part_system_get_layer", {onLayer})), fx);
    // The optional second argument asks for persistence. The layer is given as a reference here,
    // so both ways of naming one are covered.
    const RValue kept = Call("part_system_create_layer", {RValue::MakeRef(kRefLayer, fx), R(1)});
    EXPECT_FALSE(ParticleSystem_Get(RefIndex(kept))->destroyAtRoomEnd);

    // Ends the room for the particle code alone. Of the three systems only onLayer has
    // destroyAtRoomEnd set, so it alone is gone afterwards. The reference p is not used past this
    // point; the checks go through the built-ins.
    ParticleSystem_RoomEnd();
    EXPECT_EQ(Num(Call("part_system_exists", {onLayer})), 0);
    EXPECT_EQ(Num(Call("part_system_exists", {kept})), 1);
    EXPECT_EQ(Num(Call("part_system_exists", {plain})), 1);
}

// particle_get_info of an asset-made system: its emitters in the asset's order, its own position
// as the origin; of the asset itself, the asset's origin.
TEST_F(ParticleBuiltins, TheInfoStructOfASystemFollowsItsAsset)
{
    datafile::ParticleEmitterEntry first;
    first.name = "em_first";
    // Both ends of the life range are 7, and this figure is looked for in the info struct below to
    // show that the type made from this emitter's data is the one reported.
    first.lifeMin = first.lifeMax = 7;
    datafile::ParticleEmitterEntry second;
    second.name = "em_second";
    second.mode = 1;
    second.number = 3;
    datafile::ParticleSystemEntry asset;
    asset.name = "ps_pair";
    asset.xOrigin = 11;
    asset.yOrigin = 12;
    // The asset lists its emitters in reverse of their order in the PSEM table. If the two orders
    // were the same, the checks below could not tell which one the info struct follows.
    asset.emitters = {1, 0};
    datafile::Writer w(17);
    w.GEN8(datafile::Gen8Header{});
    w.PSEM({first, second});
    w.PSYS({asset});
    const std::vector<uint8_t> file = w.Finish();
    ASSERT_TRUE(testgame::Load(file, testgame::Particles));

    const RValue assetRef = RValue::MakeRef(kRefParticleAsset, 0);
    EXPECT_TRUE(Truth(Call("particle_exists", {assetRef})));
    const RValue system = Call("part_system_create", {assetRef});
    // Moves the system away from the asset's origin of 11 and 12, so that 40 and 50 in the info
    // can only be the system's own position.
    Call("part_system_position", {system, R(40), R(50)});
    // Both built-ins are put through the same checks, since for a system they have to describe the
    // same thing.
    for (const RValue& info : {Call("particle_get_info", {system}), Call("part_system_get_info", {system})})
    {
        ASSERT_EQ(info.Kind(), VALUE_OBJECT);
        EXPECT_EQ(std::string(TextOf(Member(info, "name"))), "ps_pair");
        EXPECT_EQ(Num(Member(info, "xorigin")), 40);
        EXPECT_EQ(Num(Member(info, "yorigin")), 50);
        const RValue emitters = Member(info, "emitters");
        ASSERT_EQ(emitters.Kind(), VALUE_ARRAY);
        // An ASSERT, because the lines below index items 0 and 1 directly.
        ASSERT_EQ(emitters.pArray->length, 2);
        EXPECT_EQ(std::string(TextOf(Member(emitters.pArray->items[0], "name"))), "em_second");
        EXPECT_EQ(std::string(TextOf(Member(emitters.pArray->items[1], "name"))), "em_first");
        // em_first is entry 0 of the PSEM table but the second emitter of this system, so a value
        // of 1 shows that "ind" is the place within the system and not the table index.
        EXPECT_EQ(Num(Member(emitters.pArray->items[1], "ind")), 1);
        EXPECT_EQ(Num(Member(Member(emitters.pArray->items[1], "parttype"), "life_max")), 7);
    }
    const RValue ofAsset = Call("particle_get_info", {assetRef});
    // Asked about the asset itself, the same built-in reports the stored origin, unaffected by the
    // system that was moved.
    EXPECT_EQ(Num(Member(ofAsset, "xorigin")), 11);
    EXPECT_EQ(Member(ofAsset, "emitters").pArray->length, 2);
    EXPECT_EQ(Call("particle_get_info", {R(9)}).Kind(), VALUE_UNDEFINED) << "naming nothing gives nothing";
}
