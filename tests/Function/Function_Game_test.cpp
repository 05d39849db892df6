// The "Game.." family: instance existence, creation errors, destroying once, activation by region,
// by parent and of everything (with the snapshot that must see new instances), room requests at the
// end of the order and while the game ends, game_end's marker and its code, and the shape tests.
#include "FrameGame.h"

#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "Function/Function_Game.h"
#include "Instance/Instance_Snapshot.h"
#include "Runner/Runner_Load.h"

using namespace framegame;

namespace
{
// These are positions in the object list that SetUp fills, parent first and child second. The two
// have to change together.
constexpr int32_t kGameParent = 0;
constexpr int32_t kGameChild = 1;

// Starts a small game of two related objects and two rooms. The objects' events write to a log,
// which the tests read to see what ran and in which order.
class GameFunctions : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Added before the objects, which both refer to it as sprite 0.
        Sprite_Add(Square(1, 0));
        datafile::ObjectEntry parent =
            Object("o_parent", {{EVENT_DESTROY, 0, "destroy",
                                 // A Destroy that destroys its instance again.
                                 [](Instance* self, Instance*) { Call("instance_destroy", {}, self); }},
                                {EVENT_CLEANUP, 0, "cleanup"},
                                {EVENT_OTHER, 25, "user15"}});
        parent.sprite = 0;
        // The child has no events of its own and names the parent by its index, so the activation
        // tests can reach it through the parent.
        datafile::ObjectEntry child = Object("o_child", {}, kGameParent);
        child.sprite = 0;
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{parent, child};
        Rooms({RoomOf("rm_a", {}), RoomOf("rm_b", {})});
        ASSERT_TRUE(Start());
        // The function table is emptied after the start and filled again with InitGameFunctions,
        // so the tests call the built-ins registered by this family. The log is cleared last, so
        // that events from the start do not show up in a test.
        Code_Function_Free();
        InitGameFunctions();
        Log().clear();
    }
    void TearDown() override
    {
        Code_Function_Free();
        // The snapshots and the exit code outlive a single test, so they are reset before the base
        // class ends the game. The exit code kept by game_end(3) would otherwise reach the next
        // test.
        Instance_FreeSnapshots();
        Game_ResetExitCode();
        FrameTest::TearDown();
    }
    // A new instance of the object at (x, y) through instance_create_depth.
    Instance* Create(int32_t object, float x = 0, float y = 0)
    {
        RValue made = Call("instance_create_depth", {R(x), R(y), R(0), R(object)});
        // The built-in returns an instance reference, whose low 32 bits are the id that Find
        // takes.
        return Find(made.v32);
    }
    static bool Deactivated(const Instance* i) { return (i->m_instanceFlags & INSTANCE_DEACTIVATED) != 0; }
};

TEST_F(GameFunctions, InstanceExistsOfEachKindOfValue)
{
    Instance* live = Create(kGameParent);
    Instance* asleep = Create(kGameParent);
    Call("instance_deactivate_object", {R(asleep->m_id)});
    const struct
    {
        const char* what;
        RValue value;
        double exists;
    } cases[] = {
        {"an array", Arr({R(live->m_id)}), 0},
        {"undefined", RValue(), 0},
        {"a sprite reference", RValue::MakeRef(0x1000001, 0), 0},
        {"noone", R(-4), 0},
        {"a deactivated instance's id", R(asleep->m_id), 0},
        {"a live instance's id", R(live->m_id), 1},
        {"an instance reference", RValue::MakeRef(INSTANCE_REF_TYPE, live->m_id), 1},
        {"the parent object", R(kGameParent), 1},
        {"an object without instances", R(kGameChild), 0},
    };
    // The array holds the id of a live instance and still gives 0, as it is not unpacked. The
    // child object gives 0 although its parent has instances, because the relation counts only
    // from parent to child.
    for (const auto& c : cases)
        EXPECT_EQ(Call("instance_exists", {c.value}).val, c.exists) << c.what;
}

TEST_F(GameFunctions, CreatingAMissingObjectRaisesAndGivesItsFailureReference)
{
    // The game has just the objects 0 and 1, so 12 names none.
    EXPECT_EQ(ErrorOfCall("instance_create_depth", {R(0), R(0), R(0), R(12)}),
              "Creating instance for non-existing object: 12");
    EXPECT_EQ(ErrorOfCall("instance_create_depth", {R(0), R(0), R(0), R(kGameParent), R(3)}),
              "argument 5 needs to be a struct");
    // In this scope a raised error does not end the call, so the value that the built-in returns
    // on failure can be examined.
    ErrorQuietScope quiet;
    const struct
    {
        const char* name;
        int32_t index;
    } cases[] = {{"instance_create_depth", -1}, {"instance_create_layer", -4}};
    for (const auto& c : cases)
    {
        RValue made = Call(c.name, {R(0), R(0), R(0), R(12)});
        EXPECT_EQ(made.Kind(), static_cast<uint32_t>(VALUE_REF)) << c.name;
        // A reference keeps its type in the upper 32 bits and its index in the lower ones. Both
        // built-ins return an instance reference, but the index is -1 from one and -4 from the
        // other.
        EXPECT_EQ(made.v64 >> 32, INSTANCE_REF_TYPE) << c.name;
        EXPECT_EQ(made.v32, c.index) << c.name;
    }
    Error_ClearMarked();
}

TEST_F(GameFunctions, DestroyRunsTheEventsOnceAndWithoutTheEventOnlyCleanUp)
{
    Instance* a = Create(kGameParent);
    Instance* b = Create(kGameParent);
    // Drops what the two creations may have logged, so the comparisons below see only the
    // destroying.
    Log().clear();
    Call("instance_destroy", {}, a);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"destroy " + std::to_string(a->m_id),
                                                   "cleanup " + std::to_string(a->m_id)}))
        << "the Destroy event's own destroy runs nothing again";
    // The second argument 0 leaves the Destroy event out; the clean-up event still runs.
    Call("instance_destroy", {R(b->m_id), R(0)});
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"cleanup " + std::to_string(b->m_id)}));
    // The instance is marked dead but can still be read through the pointer, which is what makes
    // the second destroy below a fair test.
    EXPECT_NE(b->m_instanceFlags & INSTANCE_DEAD, 0u);
    Call("instance_destroy", {R(b->m_id)});
    EXPECT_TRUE(TakeLog().empty()) << "a dead instance is left alone";
}

TEST_F(GameFunctions, DeactivatingARegionInsideOrOutside)
{
    // The sprite is 16 x 16 with its origin at the top left: the box of the instance at x = 100
    // only touches the region's right edge.
    Instance* inner = Create(kGameParent, 40, 40);
    Instance* touching = Create(kGameParent, 100, 10);
    Instance* beside = Create(kGameParent, 101, 10);
    Instance* far = Create(kGameParent, 300, 300);
    const struct
    {
        bool inside;
        std::vector<bool> deactivated; // inner, touching, beside, far
    } cases[] = {{true, {true, true, false, false}}, {false, {false, false, true, true}}};
    for (const auto& c : cases)
    {
        // Each case starts with everything awake. The lists are updated before the region call, so
        // that it sees the instances woken from the case before.
        Call("instance_activate_all");
        UpdateActiveLists();
        Call("instance_deactivate_region", {R(0), R(0), R(100), R(100), R(c.inside), R(0)});
        // The instance at x = 100 only touches the edge and still counts as inside; the one at 101
        // does not. Asking for the outside puts exactly the other two to sleep.
        EXPECT_EQ((std::vector<bool>{Deactivated(inner), Deactivated(touching), Deactivated(beside), Deactivated(far)}),
                  c.deactivated)
            << "inside " << c.inside;
    }
}

TEST_F(GameFunctions, ActivationByParentNotmeAndTheSnapshotOfNewInstances)
{
    Instance* child = Create(kGameChild);
    Call("instance_deactivate_object", {R(child->m_id)});
    UpdateActiveLists();
    Call("instance_activate_object", {R(kGameParent)});
    EXPECT_FALSE(Deactivated(child)) << "a parent's index activates its children's instances";

    Instance* caller = Create(kGameParent);
    Call("instance_deactivate_all", {R(1)}, caller);
    // The argument 1 spares the caller. The child, woken just before, goes back to sleep.
    EXPECT_FALSE(Deactivated(caller));
    EXPECT_TRUE(Deactivated(child));

    // Everything asleep and the snapshot just rebuilt (with nothing live in it): an instance created
    // now is still caught.
    Call("instance_deactivate_all", {R(0)});
    UpdateActiveLists();
    Call("instance_deactivate_all", {R(0)});
    Instance* late = Create(kGameParent);
    Call("instance_deactivate_all", {R(0)});
    EXPECT_TRUE(Deactivated(late));
}

TEST_F(GameFunctions, RoomRequestsPastTheLastRoomAndWhileTheGameEnds)
{
    Call("room_goto_next");
    // room_goto_next only makes a request; the frame that follows carries it out and moves the
    // game to room 1, the last one.
    Frames(1);
    ASSERT_EQ(Run_RoomIndex, 1);
    EXPECT_EQ(ErrorOfCall("room_goto_next", {}), "Moving to next room after the last room.");
    // Clears the pending room, so the value seen below must come from the quiet call.
    Run_SetPendingRoom(ROOM_CODE_NONE);
    {
        ErrorQuietScope quiet;
        Call("room_goto_next");
        Error_ClearMarked();
    }
    // Once the error is passed over, the request past the last room ends the game.
    EXPECT_EQ(Run_PendingRoom, ROOM_CODE_ABORT);
    ConsoleCapture console;
    Call("room_goto", {R(0)});
    EXPECT_EQ(console.Output(), "Unable to change room when exiting the game\n");
    // Room 0 exists, yet the request is refused with a message: a pending end of the game is not
    // replaced by a room change.
    EXPECT_EQ(Run_PendingRoom, ROOM_CODE_ABORT);
    Run_SetPendingRoom(ROOM_CODE_NONE);
}

TEST_F(GameFunctions, GameEndPrintsItsMarkerRunsItsCodeOnceAndTheLoopGoesOn)
{
    int runs = 0;
    const int32_t code = Code("game end", [&runs](Instance*, Instance*) { ++runs; });
    // The list of codes to run at the end is read from file data, so one 32-bit word holding the
    // code's index stands for a file with a single entry.
    uint32_t words[1] = {static_cast<uint32_t>(code)};
    DataFile file(reinterpret_cast<const uint8_t*>(words), sizeof(words));
    DataList gameEnd;
    gameEnd.file = &file;
    gameEnd.count = 1;
    gameEnd.itemsOffset = 0;
    Runner_SetGameEndList(gameEnd);
    {
        ConsoleCapture console;
        Call("game_end", {R(3)});
        EXPECT_EQ(console.Output(), "###game_end###3\n");
        Call("game_end");
        // Without an argument the exit code stays at 3. The marker is printed at each call, while
        // the code runs only at the first.
        EXPECT_EQ(console.Output(), "###game_end###3\n###game_end###3\n") << "the kept exit code, printed again";
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Run_PendingRoom, ROOM_CODE_NONE);
    const int64_t frames = g_FrameCounter;
    Frames(2);
    EXPECT_EQ(g_FrameCounter, frames + 2) << "the loop goes on";
    // The list points to file, a local of this test, so it is replaced before that goes out of
    // scope.
    Runner_SetGameEndList(DataList{});
}

TEST_F(GameFunctions, ShapeTests)
{
    const struct
    {
        const char* name;
        std::vector<double> args;
        double result;
    } cases[] = {
        {"point_in_rectangle", {10, 5, 0, 0, 10, 10}, 1},
        {"point_in_rectangle", {5, 5, 10, 0, 0, 10}, 0},
        {"rectangle_in_rectangle", {0, 0, 10, 10, 0, 0, 10, 10}, 1},
        {"rectangle_in_rectangle", {0, 0, 10, 10, 10, 10, 20, 20}, 2},
        {"rectangle_in_rectangle", {0, 0, 100, 100, 40, 40, 60, 60}, 2},
        {"rectangle_in_rectangle", {0, 0, 10, 10, 20, 20, 30, 30}, 0},
        {"point_in_triangle", {5, 5, 0, 0, 10, 0, 0, 10}, 0},
        {"point_in_triangle", {5, 0, 0, 0, 10, 0, 0, 10}, 1},
        {"point_in_triangle", {1, 1, 0, 0, 1, 1, 2, 2}, 0},
        {"rectangle_in_triangle", {0, 0, 100, 100, 10, 10, 20, 10, 10, 20}, 2},
        {"rectangle_in_triangle", {5, 5, 10, 10, 0, 0, 10, 0, 0, 10}, 0},
        {"rectangle_in_triangle", {1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1},
        {"point_in_circle", {3, 4, 0, 0, 5}, 1},
        {"rectangle_in_circle", {0, 0, 100, 100, 50, 50, 10}, 2},
        {"rectangle_in_circle", {45, 45, 55, 55, 50, 50, 10}, 1},
        {"rectangle_in_circle", {0, 0, 10, 10, 50, 50, 10}, 0},
    };
    // The rectangle tests answer 0 for apart, 1 for wholly inside and 2 for a partial overlap. The
    // first shape is the one tested: a 100 x 100 rectangle around a smaller one gives 2, not 1.
    // Triangle edges differ: (5, 0) on one edge is inside, while (5, 5) on the slanted edge is
    // not, and a triangle with all corners on one line holds nothing.
    for (const auto& c : cases)
    {
        std::vector<RValue> args;
        for (double a : c.args)
            args.push_back(R(a));
        EXPECT_EQ(Call(c.name, args).val, c.result) << c.name << " " << testing::PrintToString(c.args);
    }
}
} // namespace
