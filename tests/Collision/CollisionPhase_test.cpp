// The collision phase in headless frames: who gets collision events, when, and what event code may
// do to the instances of later pairs.
#include "FrameGame.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "Collision/Collision_Events.h"
#include "Collision/Collision_Tree.h"
#include "Run/Run_Command.h"
#include "multiplayer/Rollback_State.h"

using namespace framegame;

namespace
{
// Adds to the frame fixture a one-room setup, log counting and the cleanup of collision state that
// would otherwise reach the next test.
class CollisionPhase : public FrameTest
{
  protected:
    void TearDown() override
    {
        // Rollback mode is global, so a test that switched it on has it undone here, even when an
        // assertion ended that test early. This happens before the base fixture tears the game
        // down.
        if (g_RollbackGameOn)
        {
            Rollback_SetGameOn(false);
            Run_DisableRollbackCollisions();
        }
        FrameTest::TearDown();
        Collision_FreePairs();
    }
    // Replaces the whole room list with this single room, so it must be called before Start.
    void Room(std::vector<datafile::RoomInstance> instances)
    {
        datafile::RoomEntry r;
        r.name = "rm_collide";
        r.instances = std::move(instances);
        m_game.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
    }
    // Matches whole lines only. An event logs its label, a space and the id of the instance
    // running it, so the same label from another instance is not counted.
    static int32_t Count(const std::vector<std::string>& log, const std::string& line)
    {
        return static_cast<int32_t>(std::count(log.begin(), log.end(), line));
    }
};

CSprite PhaseSprite(int32_t frames, int32_t kind)
{
    CSprite s = Square(frames, 0);
    s.collisionKind = kind;
    return s;
}
} // namespace

// Both objects have an event for the other, so one overlapping pair must give exactly one line for
// each side in every frame, not one per search that finds it.
TEST_F(CollisionPhase, OverlappingInstancesGetOneEventEachPerPhase)
{
    Sprite_Add(PhaseSprite(1, 0));
    // The number after EVENT_COLLISION is the index of the other object in m_game.objects: o_a is
    // 0 and o_b is 1.
    datafile::ObjectEntry a = Object("o_a", {{EVENT_COLLISION, 1, "a hits b"}});
    datafile::ObjectEntry b = Object("o_b", {{EVENT_COLLISION, 0, "b hits a"},
                                             {EVENT_STEP, EVENT_STEP_END, "end step",
                                              [](Instance* s, Instance*) {
                                                  if (s->x > 100) return;
                                                  // Leave in the third frame.
                                                  static int frames = 0;
                                                  // The counter is static and so outlives the test; it
                                                  // goes back to 0 after the move so that a repeated
                                                  // run counts from the start. The x check above stops
                                                  // it from counting again at 500.
                                                  if (++frames == 3)
                                                  {
                                                      s->SetPosition(500, 0);
                                                      frames = 0;
                                                  }
                                              }}});
    a.sprite = b.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{a, b};
    Room({Placed(0, kFirst, 0, 0), Placed(1, kFirst + 1, 8, 0)});
    ASSERT_TRUE(Start());
    for (int frame = 1; frame <= 4; ++frame)
    {
        Frames(1);
        const std::vector<std::string> log = TakeLog();
        // The end step runs after the collision phase, so the third frame still reports the
        // overlap and the fourth is the first without it.
        const int32_t expected = frame <= 3 ? 1 : 0;
        EXPECT_EQ(Count(log, "a hits b " + std::to_string(kFirst)), expected) << "frame " << frame;
        EXPECT_EQ(Count(log, "b hits a " + std::to_string(kFirst + 1)), expected) << "frame " << frame;
    }
}

TEST_F(CollisionPhase, ASolidWallSendsTheMoverBackBeforeItsEvent)
{
    Sprite_Add(PhaseSprite(1, 0));
    // Static so that the event lambda can write it without a capture. The start value -1 differs
    // from the expected 0, so the test fails if the event never runs.
    static float seenX = -1;
    seenX = -1;
    datafile::ObjectEntry mover = Object(
        "o_mover", {{EVENT_CREATE, 0, "create", [](Instance* s, Instance*) { s->SetHSpeed(8); }},
                    {EVENT_COLLISION, 1, "hits wall", [](Instance* s, Instance*) { seenX = s->x; }}});
    datafile::ObjectEntry wall = Object("o_wall", {});
    mover.sprite = wall.sprite = 0;
    wall.solid = 1;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{mover, wall};
    Room({Placed(0, kFirst, 0, 0), Placed(1, kFirst + 1, 20, 0)});
    ASSERT_TRUE(Start());
    Frames(1);
    // The speed of 8 takes the mover from 0 into the wall at 20. The event must already see x back
    // at 0, the position before the move.
    EXPECT_EQ(seenX, 0);
    Instance* m = Find(kFirst);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->x, 0);
}

// Follows two reasons for being on the moved list: a precise sprite with several frames, whose
// shape may change without any movement, and a position change made after the phase has run.
TEST_F(CollisionPhase, AnimatedPreciseInstancesAreSearchedEveryPhaseAndTheMovedListCarriesOver)
{
    Sprite_Add(PhaseSprite(2, SPRITE_COLLISION_PRECISE)); // 0: two frames
    Sprite_Add(PhaseSprite(1, SPRITE_COLLISION_PRECISE)); // 1: one frame
    datafile::ObjectEntry two = Object("o_two", {{EVENT_COLLISION, 2, "two hits"}});
    static int steps = 0;
    // Reset because the static keeps its value between runs in one process.
    steps = 0;
    datafile::ObjectEntry one = Object("o_one", {{EVENT_COLLISION, 2, "one hits"},
                                                 {EVENT_STEP, EVENT_STEP_END, "end step", [](Instance* s, Instance*) {
                                                      // After the second frame's phase it reaches the target.
                                                      if (++steps == 2) s->SetPosition(300, 0);
                                                  }}});
    datafile::ObjectEntry target = Object("o_target", {});
    two.sprite = 0;
    one.sprite = 1;
    target.sprite = 1;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{two, one, target};
    Room({Placed(0, kFirst, 0, 0), Placed(1, kFirst + 1, 200, 0), Placed(2, kFirst + 2, 300, 0)});
    ASSERT_TRUE(Start());
    Instance* animated = Find(kFirst);
    Instance* still = Find(kFirst + 1);
    ASSERT_TRUE(animated != nullptr && still != nullptr);

    // Nothing has moved yet, so the difference between the two instances comes from their frame
    // counts alone.
    Frames(1);
    EXPECT_TRUE(CollisionTree_IsMoved(animated)) << "kept for the next phase";
    EXPECT_FALSE(CollisionTree_IsMoved(still));
    Frames(1);
    // The end step moved it after this frame's phase: it waits on the moved list.
    EXPECT_TRUE(CollisionTree_IsMoved(animated));
    EXPECT_TRUE(CollisionTree_IsMoved(still));
    // Covers the first two frames together, since the log was not taken before. The overlap exists
    // by now, but no phase has seen it.
    EXPECT_EQ(Count(TakeLog(), "one hits " + std::to_string(kFirst + 1)), 0);
    Frames(1);
    // The third frame's phase takes the waiting instance from the moved list and reports the
    // overlap made by the previous end step.
    EXPECT_EQ(Count(TakeLog(), "one hits " + std::to_string(kFirst + 1)), 1);
}

// Guards the phase against acting on stale pairs: instances found for later pairs may be gone,
// inactive, of another object or elsewhere by the time their turn comes.
TEST_F(CollisionPhase, EventCodeMayChangeTheInstancesOfLaterPairs)
{
    Sprite_Add(PhaseSprite(1, 0));
    // o_hub meets five o_spoke instances; its first event destroys one, deactivates one, changes one
    // into o_other, moves one away and creates a new spoke on top of itself.
    static std::vector<int32_t> spokes;
    spokes.clear();
    datafile::ObjectEntry hub = Object(
        "o_hub", {{EVENT_COLLISION, 1, "hub hits", [](Instance*, Instance*) {
                       // The hub gets an event for each spoke it meets, but only the first may
                       // make the changes. The list is emptied at the end, so later events return
                       // here.
                       if (spokes.empty()) return;
                       Command_InstanceDestroy(InstanceIdMap_Find(spokes[0]));
                       Instance_From(InstanceIdMap_Find(spokes[1]))->Deactivate();
                       // Index 2 is o_other, which has no collision events and for which the hub
                       // has none either.
                       Command_InstanceChange(InstanceIdMap_Find(spokes[2]), 2, true);
                       Instance_From(InstanceIdMap_Find(spokes[3]))->SetPosition(900, 900);
                       Command_InstanceCreateDepth(1, 0, nullptr, nullptr, 4, 4);
                       spokes.clear();
                   }}});
    datafile::ObjectEntry spoke = Object("o_spoke", {{EVENT_COLLISION, 0, "spoke hits"}});
    datafile::ObjectEntry other = Object("o_other", {});
    hub.sprite = spoke.sprite = other.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{hub, spoke, other};
    // The spokes stand at x 2 to 10, all on top of the hub, so their pairs fall into the same
    // phase as the event that alters them.
    Room({Placed(0, kFirst, 0, 0), Placed(1, kFirst + 1, 2, 0), Placed(1, kFirst + 2, 4, 0),
          Placed(1, kFirst + 3, 6, 0), Placed(1, kFirst + 4, 8, 0), Placed(1, kFirst + 5, 10, 0)});
    ASSERT_TRUE(Start());
    // Filled only after Start, which arms the hub's event. The fifth spoke, kFirst + 5, is left
    // out as the control.
    spokes = {kFirst + 1, kFirst + 2, kFirst + 3, kFirst + 4};
    Frames(3);
    const std::vector<std::string> log = TakeLog();
    // The untouched spoke keeps meeting the hub; the destroyed one's event never ran after its death.
    EXPECT_GE(Count(log, "spoke hits " + std::to_string(kFirst + 5)), 2);
    // One line is allowed because the spoke's own event may run before the hub's event destroys it
    // in that first phase.
    EXPECT_LE(Count(log, "spoke hits " + std::to_string(kFirst + 1)), 1);
    EXPECT_EQ(Find(kFirst + 1), nullptr);
    EXPECT_FALSE(CollisionTree_Holds(Find(kFirst + 2)));
}

// Under rollback, managed instances are kept out of the trees, so a tree search cannot find them
// and their collisions must come from walking the pairs.
TEST_F(CollisionPhase, RollbackPlayFindsManagedCollisionsByThePairWalk)
{
    Sprite_Add(PhaseSprite(1, 0));
    datafile::ObjectEntry managed = Object("o_managed", {{EVENT_COLLISION, 1, "managed hits"}});
    datafile::ObjectEntry plain = Object("o_plain", {{EVENT_COLLISION, 0, "plain hits"}});
    managed.sprite = plain.sprite = 0;
    managed.managed = 1;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{managed, plain};
    Room({Placed(0, kFirst, 0, 0), Placed(0, kFirst + 1, 4, 0), Placed(1, kFirst + 2, 8, 0)});
    ASSERT_TRUE(Start());
    Rollback_SetGameOn(true);
    Run_EnableRollbackCollisions();
    EXPECT_FALSE(CollisionTree_Holds(Find(kFirst)));
    EXPECT_FALSE(CollisionTree_Holds(Find(kFirst + 1)));
    for (int frame = 0; frame < 2; ++frame)
    {
        Frames(1);
        std::vector<std::string> events;
        for (const std::string& line : TakeLog())
            if (line.find("hits") != std::string::npos) events.push_back(line);
        // Order matters here: each managed instance in turn is paired with the plain one, and the
        // managed side's event runs first. The two managed instances overlap as well but add no
        // lines, because o_managed only has an event for object 1.
        const std::vector<std::string> expected = {
            "managed hits " + std::to_string(kFirst),     "plain hits " + std::to_string(kFirst + 2),
            "managed hits " + std::to_string(kFirst + 1), "plain hits " + std::to_string(kFirst + 2)};
        // The second frame must repeat the first exactly, though nothing has moved in between.
        EXPECT_EQ(events, expected) << "frame " << frame;
    }
}
