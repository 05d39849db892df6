// Particle types, systems on room layers, emitters and their timing, motion and spawning, and the
// PSEM and PSYS chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "ConsoleCapture.h"
#include "DataFile/DataFileSamples.h"
#include "DataFile/DataFileWriter.h"
#include "EngineReset.h"
#include "Graphics/Graphics_Matrix.h"
#include "Particle/Particle_Main.h"
#include "Platform/Random.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "TestGame.h"

namespace
{
// Exercises the particle code without drawing: types, systems, emitters, updates, and loading from
// data files built in memory. The types and systems live in global tables, so a case starts from a
// fixed random seed with m_room as the current room, and TearDown empties the tables again. Most
// cases make a type and a system, run ParticleSystem_Update and read the particles back through
// the getters. The data-file cases write chunks with datafile::Writer, load them through
// testgame::Load and finish with testgame::Remove.
class ParticleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Random_SetSeed(1234);
        Run_SetRoom(&m_room);
    }
    void TearDown() override
    {
        // Systems sit on the room's layers, so they are freed before the layers are cleared and
        // before the room stops being current.
        Particle_FreeAll();
        m_room.ClearLayers();
        Run_SetRoom(nullptr);
    }

    // A type whose particles live `life` steps and otherwise keep the defaults.
    static int32_t TypeLiving(int32_t life)
    {
        const int32_t t = ParticleType_Create();
        // Equal bounds fix the life, so tests can count updates exactly.
        ParticleType_Life(t, life, life);
        return t;
    }
    // A system with one emitter over a 10 x 10 region at the origin.
    static int32_t SystemWithEmitter(int32_t* emitter)
    {
        const int32_t s = ParticleSystem_CreateOnLayer(-1, false);
        *emitter = ParticleEmitter_Create(s);
        // The bounds go in as left, right, top, bottom.
        ParticleEmitter_SetRegion(s, *emitter, 0, 10, 0, 10, 0, 0);
        return s;
    }
    static const Particle& First(int32_t system, int32_t emitter)
    {
        // This refers to the emitter's own storage, not a copy. Fetch it again after an update or
        // a spawn, and copy values that must outlive a change.
        return ParticleEmitter_Get(system, emitter)->particles[0];
    }

    EngineReset m_reset;
    CRoom m_room;
};

// ---- Types ----

TEST_F(ParticleTest, TypeSettingsDefaultsAndTheirDraws)
{
    const int32_t t = ParticleType_Create();
    ParticleType_Blend(t, true);
    ParticleType_Speed(t, 1, 2, 3, 4);
    ParticleType_ColourRGB(t, 1, 2, 3, 4, 5, 6);
    ParticleType_Alpha3(t, 0.1f, 0.2f, 0.3f);
    ParticleType_Clear(t);
    const ParticleType& cleared = *ParticleType_Get(t);
    // A default-constructed type serves as the baseline. It is then adjusted by what
    // ParticleType_Clear leaves alone: the blend flag and the last three colour slots. The first
    // three slots, set to 1, 2 and 3 above, must return to their defaults.
    ParticleType defaults;
    defaults.additive = true;
    defaults.colour[3] = 4, defaults.colour[4] = 5, defaults.colour[5] = 6;
    EXPECT_TRUE(cleared.additive) << "clear keeps the blend";
    EXPECT_EQ(cleared.speedMax, 0);
    EXPECT_EQ(cleared.colourMode, 0);
    EXPECT_EQ(std::vector<uint32_t>(cleared.colour, cleared.colour + 6),
              std::vector<uint32_t>(defaults.colour, defaults.colour + 6));
    EXPECT_EQ(cleared.alpha1, 1);
    EXPECT_EQ(cleared.lifeMin, 100);
    EXPECT_EQ(cleared.gravDir, 270);

    // Shape and sprite are not symmetrical: setting a shape resets the sprite to -1, while setting
    // a sprite leaves the shape in place. The order of the two calls therefore matters.
    ParticleType_Sprite(t, 3, true, false, false);
    ParticleType_Shape(t, 4);
    EXPECT_EQ(ParticleType_Get(t)->sprite, -1) << "a shape drops the sprite";
    ParticleType_Sprite(t, 5, false, true, true);
    EXPECT_EQ(ParticleType_Get(t)->shape, 4) << "a sprite keeps the shape as the fallback";
    EXPECT_EQ(ParticleType_Get(t)->sprite, 5);

    // The alpha runs in a straight line from the first value to the second over the life: at age 5
    // of 10 it is 1 + (0 - 1) * 0.5 = 0.5.
    ParticleType_Alpha2(t, 1, 0);
    const ParticleType& a = *ParticleType_Get(t);
    EXPECT_FLOAT_EQ(Particle_AlphaOverLife(a, 0, 10), 1);
    EXPECT_FLOAT_EQ(Particle_AlphaOverLife(a, 5, 10), 0.5f);
    EXPECT_FLOAT_EQ(Particle_AlphaOverLife(a, 10, 10), 0);

    // Draws: life 10..20 never 20 and 20..10 always 20; one size draw for both axes.
    const int32_t s = ParticleSystem_CreateOnLayer(-1, false);
    struct LifeCase
    {
        int32_t min, max;
    };
    // The upper bound is exclusive, so 10..20 yields 10 to 19. With the bounds reversed there is
    // no range to draw from and the first value, 20, is used as it stands.
    for (const LifeCase c : {LifeCase{10, 20}, LifeCase{20, 10}})
    {
        ParticleType_Life(t, c.min, c.max);
        ParticleType_Size(t, 0.5f, 1.5f, 0, 0);
        bool sawMin = false;
        // With ten possible lives, 2000 draws are plenty to see the lowest one, which shows that
        // the lower bound is inclusive.
        for (int32_t i = 0; i < 2000; ++i)
        {
            // Particle_Init fills a particle that belongs to no emitter, so the draws can be
            // checked without the system storing anything.
            Particle p;
            ASSERT_TRUE(Particle_Init(s, t, &p, 0, 0));
            if (c.min < c.max)
            {
                EXPECT_GE(p.life, 10);
                EXPECT_LT(p.life, 20);
                sawMin = sawMin || p.life == 10;
            }
            else
            {
                EXPECT_EQ(p.life, 20);
            }
            EXPECT_EQ(p.xSize, p.ySize);
        }
        if (c.min < c.max)
        {
            EXPECT_TRUE(sawMin);
        }
    }

    Particle p;
    // The six numbers are minimum and maximum pairs for red, green and blue. Equal pairs make the
    // colour certain.
    ParticleType_ColourRGB(t, 255, 255, 0, 0, 0, 0);
    Particle_Init(s, t, &p, 0, 0);
    EXPECT_EQ(p.colour, 0x0000FFu) << "pure red has red in the low byte";

    // 0xFE is even, so half of it is exactly 0x7F in each channel and the expected value involves
    // no rounding.
    ParticleType_Colour2(t, 0x000000, 0xFEFEFE);
    ParticleType_Life(t, 10, 10);
    Particle_Init(s, t, &p, 0, 0);
    EXPECT_EQ(p.colour, 0x000000u) << "at birth";
    // The age is set by hand because Particle_UpdateColour works from the particle's stored age
    // and life; no update pass is needed.
    p.age = 5;
    Particle_UpdateColour(&p);
    EXPECT_EQ(p.colour, 0x7F7F7Fu) << "the even merge at half life";

    // Destroying a type empties its slot without moving the others, so the indices held elsewhere
    // stay valid.
    ParticleType_Destroy(0);
    EXPECT_FALSE(ParticleType_Exists(0));
    EXPECT_EQ(ParticleType_Create(), 0) << "the first empty slot is reused";
    // Slot 7 was never filled. The false result is how a caller learns that no particle was made.
    EXPECT_FALSE(Particle_Init(s, 7, &p, 0, 0)) << "no type, no particle";
}

// ---- Systems, emitters and layers ----

TEST_F(ParticleTest, AssetEmittersReverseAndEmittersDrainBeforeReuse)
{
    // Three asset emitters A, B, C through the data file.
    std::vector<std::optional<datafile::ParticleEmitterEntry>> emitters(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        datafile::ParticleEmitterEntry e;
        e.name = std::string(1, static_cast<char>('A' + i));
        e.mode = 1; // a burst at creation
        // A, B and C emit 1, 2 and 3 particles, so a count alone tells which emitter is being
        // looked at.
        e.number = static_cast<float>(i + 1);
        e.lifeMin = e.lifeMax = 50;
        emitters[static_cast<size_t>(i)] = e;
    }
    datafile::ParticleSystemEntry system;
    system.name = "ps_abc";
    // The system lists its emitters by their index in the PSEM chunk.
    system.emitters = {0, 1, 2};
    datafile::Writer w;
    w.PSEM(emitters);
    w.PSYS({system});
    const std::vector<uint8_t> file = w.Finish();
    ASSERT_TRUE(testgame::Load(file, testgame::Particles));

    const int32_t s = ParticleSystem_CreateFromAsset(0, -1, false, nullptr);
    ASSERT_NE(s, -1);
    std::string names;
    for (int32_t e = 0; e < 3; ++e)
        names += ParticleEmitter_Get(s, e)->name;
    // Creation walks the asset's list backwards, so live index 0 is the last entry, C. The burst
    // has already run at this point without an update, which is why its 3 particles are there.
    EXPECT_EQ(names, "CBA");
    EXPECT_EQ(ParticleEmitter_Get(s, 0)->count, 3) << "C drew first: emitter 0 is drawn first";

    // Emitter 0 destroyed while it still has particles: a new emitter does not take it.
    ParticleEmitter_Destroy(s, 0);
    // The destroyed emitter is gone for callers at once, but its 3 particles still occupy the
    // slot. The new emitter therefore goes after slots 0 to 2 and gets index 3.
    EXPECT_FALSE(ParticleEmitter_Exists(s, 0));
    EXPECT_EQ(ParticleEmitter_Create(s), 3);
    // Once the particles are cleared and an update has run, slot 0 is handed out again.
    ParticleSystem_ClearParticles(s);
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleEmitter_Create(s), 0) << "drained, it is free again";
    testgame::Remove();
}

TEST_F(ParticleTest, SystemsMoveBetweenLayersAndRooms)
{
    // Clearing a system at depth 100 moves it to the layer of depth 0.
    CLayer* deep = Layer_Create(&m_room, 100, "deep");
    CLayer* top = Layer_Create(&m_room, 0, "top");
    const int32_t s = ParticleSystem_CreateOnLayer(deep->id, true);
    EXPECT_EQ(ParticleSystem_GetLayer(s), deep->id);
    EXPECT_EQ(ParticleSystem_Get(s)->depth, 100);
    // Clearing resets the depth to 0, and the system follows it to another layer instead of
    // staying on the one it was created on.
    ParticleSystem_Clear(s, true);
    EXPECT_EQ(ParticleSystem_GetLayer(s), top->id);
    // An unknown layer id gives -1 and no system.
    EXPECT_EQ(ParticleSystem_CreateOnLayer(999, false), -1);

    // A depth change takes effect after the step phase.
    ParticleSystem_SetDepth(s, 100);
    EXPECT_EQ(ParticleSystem_GetLayer(s), top->id);
    UpdateActiveLists();
    EXPECT_EQ(ParticleSystem_GetLayer(s), deep->id);

    // Persistent systems: on a named layer back on that name (made at its depth when missing), on
    // a run-time layer at the layer of its depth. A room element's system goes, its element stays.
    CLayer* named = Layer_Create(&m_room, 40, "effects");
    ParticleSystem_SetLayer(s, named->id);
    const int32_t runtime = ParticleSystem_CreateOnLayer(Layer_CreateDynamic(&m_room, 70)->id, true);
    ParticleSystem_SetDepth(runtime, 70);
    UpdateActiveLists();
    auto* element = Layer_NewParticleElement();
    Layer_AddElement(&m_room, top, element, false);
    // Passing an element binds the new system to it, and the element's systemID is filled in. The
    // system is not persistent, so it will go at the end of the room.
    const int32_t roomOwned = ParticleSystem_Create(top->id, false, element);
    EXPECT_EQ(element->systemID, roomOwned);

    // Ending the room destroys the systems that are not persistent and takes the others off their
    // layers, leaving their elementId at -1.
    ParticleSystem_RoomEnd();
    EXPECT_FALSE(ParticleSystem_Exists(roomOwned));
    EXPECT_EQ(Layer_FindElement(&m_room, element->id, nullptr), element) << "the room keeps its element";
    // The element outlives its system, so its systemID has to be reset or it would name a slot
    // that another system may take later.
    EXPECT_EQ(element->systemID, -1);
    EXPECT_EQ(ParticleSystem_Get(s)->elementId, -1);

    CRoom next;
    // The name is matched without regard to case, and it takes precedence over depth: this layer
    // is at 10, while the system came from a layer at 40.
    CLayer* again = Layer_Create(&next, 10, "EFFECTS");
    // The new room must be current before ParticleSystem_RoomStart, which looks for the layers
    // there.
    Run_SetRoom(&next);
    ParticleSystem_RoomStart();
    EXPECT_EQ(ParticleSystem_GetLayer(s), again->id);
    // The next room has no layer at depth 70, so one is made for the system that came from a
    // run-time layer.
    CLayer* at70 = Layer_GetFromID(&next, ParticleSystem_GetLayer(runtime));
    ASSERT_NE(at70, nullptr);
    EXPECT_EQ(at70->depth, 70);

    ParticleSystem_RoomEnd();
    CRoom third;
    Run_SetRoom(&third);
    ParticleSystem_RoomStart();
    CLayer* made = Layer_FindByName(&third, "effects");
    ASSERT_NE(made, nullptr) << "made with the name when the room has none";
    // The depth is that of the original named layer, 40, even though the system has meanwhile been
    // on a layer at depth 10.
    EXPECT_EQ(made->depth, 40);
    EXPECT_EQ(ParticleSystem_GetLayer(s), made->id);
    // The two rooms are locals and end with this function, before TearDown runs. The systems are
    // freed, the layers cleared and m_room made current again here so that no global is left
    // pointing into them.
    Particle_FreeAll();
    third.ClearLayers();
    next.ClearLayers();
    Run_SetRoom(&m_room);
}

// ---- Emission ----

TEST_F(ParticleTest, EmissionNumbersAndTiming)
{
    // A long life, and no updates in the burst loop, mean that particles only accumulate and the
    // differences in count are exact.
    const int32_t t = TypeLiving(1000);
    int32_t e = 0;
    const int32_t s = SystemWithEmitter(&e);
    struct Case
    {
        float number;
        bool relative;
        float width;
        double expected; // mean particles per emission
    };
    // A fraction is the chance of one more particle: 2.5 makes 2, or 3 half of the time. A
    // negative number is a one in n chance: -4 makes a single particle in a quarter of the bursts.
    // The relative case averages 0.3 on its 100 x 100 region.
    for (const Case c : {Case{2.5f, false, 10, 2.5}, Case{-4, false, 10, 0.25}, Case{1, true, 100, 0.3}})
    {
        ParticleSystem_ClearParticles(s);
        ParticleEmitter_SetRelative(s, e, c.relative);
        ParticleEmitter_SetRegion(s, e, 0, c.width, 0, c.width, 0, 0);
        int32_t two = 0, three = 0;
        constexpr int32_t kRuns = 4000;
        for (int32_t i = 0; i < kRuns; ++i)
        {
            const int32_t before = ParticleSystem_CountParticles(s);
            ParticleEmitter_Burst(s, e, t, c.number);
            const int32_t made = ParticleSystem_CountParticles(s) - before;
            if (c.number == 2.5f)
            {
                EXPECT_TRUE(made == 2 || made == 3) << made;
                (made == 2 ? two : three) += 1;
            }
            else
            {
                EXPECT_LE(made, 1);
            }
        }
        // Over 4000 bursts the mean has a standard deviation below 0.008, so the tolerance of 0.05
        // is wide enough for chance and still tells the cases apart.
        EXPECT_NEAR(ParticleSystem_CountParticles(s) / static_cast<double>(kRuns), c.expected, 0.05)
            << "number " << c.number;
        if (c.number == 2.5f)
        {
            EXPECT_NEAR(three / static_cast<double>(kRuns), 0.5, 0.05);
        }
    }
    // The emitter is shared with the timing cases below, which count on absolute numbers.
    ParticleEmitter_SetRelative(s, e, false);

    // Interval 0..0 emits every frame, 2..2 every second frame; a burst with delay 5..5 once, in
    // the fifth update.
    struct Timing
    {
        int32_t mode;
        double delay, interval;
        std::vector<int32_t> counts; // after updates 1..6
    };
    // With interval 2 the emitter fires in updates 2, 4 and 6, giving 0, 1, 1, 2, 2, 3. The
    // delayed burst fires in update 5 and not again, so its count stays at 1.
    for (const Timing& c : {Timing{0, 0, 0, {1, 2, 3, 4, 5, 6}}, Timing{0, 0, 2, {0, 1, 1, 2, 2, 3}},
                            Timing{1, 5, 0, {0, 0, 0, 0, 1, 1}}})
    {
        ParticleSystem_ClearParticles(s);
        ParticleEmitter_Stream(s, e, t, 1);
        // Stream sets the type and number. Overwriting the mode afterwards turns the same emitter
        // into a burst that waits for its delay, where ParticleEmitter_Burst with no delay set
        // would emit immediately.
        const_cast<ParticleEmitter*>(ParticleEmitter_Get(s, e))->mode = c.mode;
        ParticleEmitter_SetDelay(s, e, 1, c.delay, c.delay);
        ParticleEmitter_SetInterval(s, e, 1, c.interval, c.interval);
        std::vector<int32_t> counts;
        for (int32_t i = 0; i < 6; ++i)
        {
            ParticleSystem_Update(s);
            counts.push_back(ParticleSystem_CountParticles(s));
        }
        EXPECT_EQ(counts, c.counts) << "mode " << c.mode << " delay " << c.delay << " interval "
                                    << c.interval;
    }

    // A delay of 2..5 frames gives 2, 3 or 4.
    std::vector<int32_t> seen(6);
    for (int32_t i = 0; i < 600; ++i)
    {
        // Setting the range draws a fresh delay each time. The draw gives whole frames and leaves
        // out the upper bound, so 5 never comes up.
        ParticleEmitter_SetDelay(s, e, 1, 2, 5);
        const double d = ParticleEmitter_Get(s, e)->delay;
        ASSERT_TRUE(d == 2 || d == 3 || d == 4) << d;
        ++seen[static_cast<size_t>(d)];
    }
    // The product is above zero only if 2, 3 and 4 were each seen at least once.
    EXPECT_GT(seen[2] * seen[3] * seen[4], 0);
}

// ---- Motion, spawning, enabling, global space ----

TEST_F(ParticleTest, MotionSpawningAndSpace)
{
    const int32_t t = TypeLiving(100);
    ParticleType_Gravity(t, 0.5f, 270);
    int32_t e = 0;
    const int32_t s = SystemWithEmitter(&e);
    ParticleSystem_CreateParticles(s, t, 1, 50, 50);
    for (float expected : {0.5f, 1.0f, 1.5f})
    {
        ParticleSystem_Update(s);
        EXPECT_NEAR(First(s, e).speed, expected, 1e-5);
        EXPECT_NEAR(First(s, e).direction, 270, 1e-3);
    }
    // Gravity is added to the speed before the move, so the three steps are 0.5, 1 and 1.5 and y
    // goes from 50 to 53. Moving first would give 51.5.
    EXPECT_NEAR(First(s, e).y, 53, 1e-3) << "falls down the screen";

    // Life 1: gone in the first update.
    ParticleSystem_ClearParticles(s);
    ParticleSystem_CreateParticles(s, TypeLiving(1), 1, 0, 0);
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 0);

    // A type that steps itself raises the script error; one that dies into itself spawns.
    const int32_t selfStep = TypeLiving(10);
    // A particle that made its own type at every step would multiply without end, so the update
    // raises an error instead.
    ParticleType_Step(selfStep, 1, selfStep);
    ParticleSystem_ClearParticles(s);
    ParticleSystem_CreateParticles(s, selfStep, 3, 0, 0);
    try
    {
        ParticleSystem_Update(s);
        ADD_FAILURE() << "no error raised";
    }
    catch (const KQQFLException& error)
    {
        EXPECT_NE(error.Message().find("Error: a particle cannot spawn another of the same type"),
                  std::string::npos)
            << error.Message();
    }
    // The error comes before any spawning, so the three original particles are all there is.
    EXPECT_EQ(ParticleSystem_CountParticles(s), 3) << "nothing was made";
    const int32_t selfDeath = TypeLiving(1);
    ParticleType_Death(selfDeath, 2, selfDeath);
    ParticleSystem_ClearParticles(s);
    ParticleSystem_CreateParticles(s, selfDeath, 1, 0, 0);
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 0) << "the children were aged in the same pass and died too";
    // With life 2 the parent dies in the second update. Its two children are aged to 1 in that
    // same pass, one short of dying, so both remain.
    ParticleType_Life(selfDeath, 2, 2);
    ParticleSystem_CreateParticles(s, selfDeath, 1, 0, 0);
    ParticleSystem_Update(s);
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 2);

    // Disabled: frozen and hidden; enabled again: resumed where it was.
    const int32_t mover = TypeLiving(100);
    ParticleType_Speed(mover, 2, 2, 0, 0);
    ParticleSystem_ClearParticles(s);
    ParticleSystem_CreateParticles(s, mover, 1, 0, 0);
    ParticleSystem_Update(s);
    EXPECT_NEAR(First(s, e).x, 2, 1e-5);
    // A disabled emitter stops ageing its particles as well as moving them: x stays 2 and age
    // stays 1 through two updates. After enabling, one update gives x 4, so the missed steps are
    // not caught up.
    ParticleEmitter_Enable(s, e, false);
    ParticleSystem_Update(s);
    ParticleSystem_Update(s);
    EXPECT_NEAR(First(s, e).x, 2, 1e-5);
    EXPECT_EQ(First(s, e).age, 1);
    ParticleEmitter_Enable(s, e, true);
    ParticleSystem_Update(s);
    EXPECT_NEAR(First(s, e).x, 4, 1e-5);

    // Global space: a system rotated by 90 degrees turns new directions and spawns in room
    // coordinates; moving the system afterwards leaves the particles where they are.
    ParticleSystem_ClearParticles(s);
    ParticleSystem_SetGlobalSpace(s, true);
    Matrix rotation;
    Matrix_BuildRotationZ(&rotation, 90);
    Matrix world = rotation;
    // Elements 12 and 13 hold the translation, so the system is both rotated and moved to (100,
    // 200).
    world.m[12] = 100;
    world.m[13] = 200;
    ParticleSystem_SetMatrix(s, world.m);
    // The region is the single point (10, 0), which takes the random placement out. With y at 0,
    // the matrix terms for y drop out of the expected position.
    ParticleEmitter_SetRegion(s, e, 10, 10, 0, 0, 0, 0);
    ParticleEmitter_Burst(s, e, mover, 1);
    const Particle& p = First(s, e);
    // The angle is read from the matrix itself, so the test holds whichever way the rotation
    // turns. The factor converts radians to degrees.
    const float angle = std::atan2(world.m[4], world.m[0]) * 57.29578f;
    EXPECT_NEAR(p.direction, angle, 1e-3);
    EXPECT_NEAR(p.x, world.m[0] * 10 + world.m[12], 1e-3);
    EXPECT_NEAR(p.y, world.m[1] * 10 + world.m[13], 1e-3);
    // p refers to the live particle, so the values are copied; comparing through p after the move
    // would compare the particle with itself.
    const float x = p.x, y = p.y;
    ParticleSystem_SetPosition(s, 500, 500);
    EXPECT_EQ(First(s, e).x, x);
    EXPECT_EQ(First(s, e).y, y);
}

// ---- The data file ----

TEST_F(ParticleTest, PsemAndPsysChunks)
{
    ConsoleCapture console;
    datafile::ParticleEmitterEntry a;
    a.name = "em_a";
    a.colours[0] = 0x80123456u;
    a.regionX = 10, a.regionY = 20, a.regionWidth = 8, a.regionHeight = 4;
    // The file stores lives as floats, and loading cuts off the fraction: 3.9 becomes 3 and 7.2
    // becomes 7.
    a.lifeMin = 3.9f, a.lifeMax = 7.2f;
    a.deathType = 2;
    a.deathNumber = 1;
    datafile::ParticleEmitterEntry c = a;
    c.name = "em_c";
    datafile::ParticleSystemEntry asset;
    asset.name = "ps_one";
    // Entry 1 is empty and 9 lies beyond the chunk's three entries, so two of these four indices
    // can become emitters.
    asset.emitters = {0, 1, 2, 9};
    datafile::Writer w;
    const datafile::ChunkInfo psem = w.PSEM({a, std::nullopt, c});
    w.PSYS({asset});
    std::vector<uint8_t> file = w.Finish();
    ASSERT_TRUE(testgame::Load(file, testgame::Particles));
    // An empty entry costs its offset word and no body: 8 + 12 + 472 = 492 bytes.
    EXPECT_EQ(psem.size, 8u + 3 * 4 + 2 * 236) << "two entries of 236 bytes";

    EXPECT_EQ(ParticleAssetEmitter_Count(), 3);
    EXPECT_EQ(ParticleAssetEmitter_Get(1), nullptr);
    const ParticleEmitter* em = ParticleAssetEmitter_Get(2);
    ASSERT_NE(em, nullptr);
    EXPECT_STREQ(em->name, "em_c");
    // Emitter and type indices stay in step because the hole takes a type slot too. Closing it up
    // would make references between types, such as the death type 2 here, point at the wrong type.
    EXPECT_EQ(em->type, 2) << "the missing entry kept its type slot";
    EXPECT_TRUE(ParticleType_Exists(1));
    // The file gives a centre and a size, the emitter holds bounds: 10 - 8 / 2 = 6 and 20 + 4 / 2
    // = 22.
    EXPECT_EQ(em->xMin, 6);
    EXPECT_EQ(em->yMax, 22);
    const ParticleType& type = *ParticleType_Get(2);
    // The top byte of the first colour is the alpha, 0x80 = 128.
    EXPECT_FLOAT_EQ(type.alpha1, 128.0f / 255);
    EXPECT_EQ(type.colourMode, 2);
    EXPECT_EQ(type.lifeMin, 3);
    EXPECT_EQ(type.lifeMax, 7);
    EXPECT_EQ(type.deathType, 2);

    const int32_t s = ParticleSystem_CreateFromAsset(0, -1, false, nullptr);
    EXPECT_EQ(ParticleSystem_Get(s)->emitters.size(), 2u)
        << "the empty and the out-of-range index are skipped";
    EXPECT_NE(console.Output().find("emitter index 9"), std::string::npos) << console.Output();
    ParticleSystem_CreateParticles(s, 2, 1, 0, 0);
    const ParticleEmitter* live = ParticleEmitter_Get(s, 0);
    // New particles are added at the end, so the last one is the one just made, whatever the
    // emitter may have emitted before.
    const Particle& p = live->particles[static_cast<size_t>(live->count - 1)];
    EXPECT_EQ(p.colour, 0x123456u) << "only the low 24 bits are the colour";
    testgame::Remove();

    // Damaged chunks fail the load naming the chunk and the entry.
    struct Bad
    {
        const char* what;
        uint32_t at; // offset in the file of the word to patch, from the PSEM body
        uint32_t value;
        const char* message;
    };
    // The entry count is at byte 4 of the body and the offsets start at byte 8. The first case
    // sends entry 0 far outside the file; the second claims a million entries where the chunk has
    // room for one offset.
    for (const Bad& bad : {Bad{"entry offset", 8, 0xFFFFFF00u, "PSEM: entry 0"},
                           Bad{"entry count", 4, 1000000u, "PSEM: 1000000 entries"}})
    {
        datafile::Writer broken;
        const datafile::ChunkInfo chunk = broken.PSEM({a});
        broken.PatchU32(chunk.bodyOffset + bad.at, bad.value);
        std::vector<uint8_t> bytes = broken.Finish();
        ConsoleCapture log;
        EXPECT_FALSE(testgame::Load(bytes, testgame::Particles)) << bad.what;
        EXPECT_NE(log.Output().find(bad.message), std::string::npos) << log.Output();
        testgame::Remove();
    }
    datafile::ParticleSystemEntry tooMany;
    // The declared count is written in place of the real length of the list, so the entry promises
    // 1048576 indices and holds none.
    tooMany.declaredEmitterCount = 1 << 20;
    datafile::Writer broken;
    broken.PSYS({tooMany});
    std::vector<uint8_t> bytes = broken.Finish();
    ConsoleCapture log;
    EXPECT_FALSE(testgame::Load(bytes, testgame::Particles));
    EXPECT_NE(log.Output().find("PSYS: entry 0"), std::string::npos) << log.Output();
    // A failed load must not leave a half-read asset behind.
    EXPECT_EQ(ParticleSystemAsset_Count(), 0);
    testgame::Remove();
}

// The data-file sample the fuzz target starts from loads whole.
TEST_F(ParticleTest, TheParticleSampleLoadsWhole)
{
    std::vector<uint8_t> file;
    for (const datafile::SampleFile& sample : datafile::SampleFiles())
        if (sample.name == "particles") file = sample.bytes;
    // If no sample has that name the file stays empty, and the test stops here instead of trying
    // to load nothing.
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(testgame::Load(file, testgame::Particles));
    EXPECT_EQ(ParticleAssetEmitter_Count(), 3);
    EXPECT_EQ(ParticleAssetEmitter_Get(1), nullptr);
    EXPECT_EQ(ParticleType_TableSize(), 3);
    ASSERT_EQ(ParticleSystemAsset_Count(), 2);
    EXPECT_EQ(ParticleSystemAsset_Get(0)->name, "ps_sample");
    EXPECT_TRUE(ParticleSystemAsset_Get(0)->globalSpace);
    // Index 7 is out of range for three emitters but is kept in the asset. Such indices are
    // dropped when a system is created from it, not while loading.
    EXPECT_EQ(ParticleSystemAsset_Get(0)->emitters, (std::vector<int32_t>{0, 2, 7}));
    testgame::Remove();
}

// A room's particle element makes its system from the asset at room set-up.
TEST_F(ParticleTest, RoomElementsMakeTheirSystems)
{
    // The asset is added directly, without a data file, and has a name but no emitters; that is
    // enough to make a system from.
    const int32_t asset = ParticleSystemAsset_Add("ps_room");
    CLayer* layer = Layer_Create(&m_room, 5, "fx");
    auto* element = Layer_NewParticleElement();
    element->ps = asset;
    Layer_AddElement(&m_room, layer, element, false);
    Layer_SetupRoomElements(&m_room);
    // The lines below look the system up by this id, so the test stops if none was made.
    ASSERT_NE(element->systemID, -1);
    // The link has to hold in both directions: the element names its system, and the system names
    // the element that places it on the layer.
    EXPECT_EQ(ParticleSystem_Get(element->systemID)->elementId, element->id);
    EXPECT_TRUE(ParticleSystem_Get(element->systemID)->destroyAtRoomEnd);
    EXPECT_EQ(ParticleSystem_GetLayer(element->systemID), layer->id);
}
} // namespace
