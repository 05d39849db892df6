// Game and room start and end: the order of the creation events, switches asked for while a room
// starts, the end of the game before its first room, and persistent instances and rooms.
#include "FrameGame.h"

#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "Room/Layer.h"

using namespace framegame;

namespace
{

// Adds nothing to FrameTest but a suite name of its own. Start already enters the first room and
// runs its events, so tests interested in a later switch clear the log after it.
class RoomStart : public FrameTest
{
};

// The instance's own steps come first: pre-create event, pre-creation code, create event, creation
// code. Game start, the room's creation code and room start follow.
TEST_F(RoomStart, TheCreationEventsRunInTheirOrder)
{
    datafile::ObjectEntry o = Object("o_order", {{EVENT_PRECREATE, 0, "precreate"},
                                                 {EVENT_CREATE, 0, "create"},
                                                 {EVENT_OTHER, EVENT_OTHER_GAME_START, "game start"},
                                                 {EVENT_OTHER, EVENT_OTHER_ROOM_START, "room start"}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    datafile::RoomInstance placed = Placed(0, kFirst);
    placed.preCreationCode = Code("instance pre-creation code");
    placed.creationCode = Code("instance creation code");
    datafile::RoomEntry room = RoomOf("rm_order", {placed});
    RunningEvent seen;
    // Copies g_RunningEvent while the room's code runs, because its value then can no longer be
    // read once Start has returned. The room code is logged without an id, as it runs for no
    // instance.
    room.creationCode = Code("room creation code", [&seen](Instance*, Instance*) { seen = g_RunningEvent; });
    Rooms({room});
    ASSERT_TRUE(Start());
    const std::vector<std::string> expected = {
        "precreate 100001", "instance pre-creation code 100001", "create 100001", "instance creation code 100001",
        "game start 100001", "room creation code", "room start 100001"};
    EXPECT_EQ(TakeLog(), expected);
    // The room's creation code belongs to no object event, and these are the values that such code
    // sees.
    EXPECT_EQ(seen.object, -1);
    EXPECT_EQ(seen.type, -2);
    EXPECT_EQ(seen.number, -1);
}

TEST_F(RoomStart, ARequestInTheFirstRoomsCreateSwitchesOnceItsStartCompletes)
{
    // The switch is asked for in the middle of the room's start. It must wait until that start is
    // complete, and the room left this way still gets its room end event.
    datafile::ObjectEntry leaver = Object("o_leaver", {{EVENT_CREATE, 0, "create", [](Instance*, Instance*) { Command_RoomGoto(1); }},
                                                       {EVENT_OTHER, EVENT_OTHER_ROOM_END, "room end"}});
    datafile::ObjectEntry arriving = Object("o_arriving", {{EVENT_CREATE, 0, "create"},
                                                           {EVENT_OTHER, EVENT_OTHER_ROOM_START, "room start"}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{leaver, arriving};
    Rooms({RoomOf("rm_a", {Placed(0, kFirst)}), RoomOf("rm_b", {Placed(1, kFirst + 1)})});
    // Kept to show that the switch happens inside Start: the counter must be unchanged although
    // the second room is already running.
    const int64_t frames = g_FrameCounter;
    ASSERT_TRUE(Start());
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"create 100001", "room end 100001", "create 100002",
                                                   "room start 100002"}));
    EXPECT_EQ(Run_RoomIndex, 1) << "before the first frame";
    EXPECT_EQ(g_FrameCounter, frames);
}

TEST_F(RoomStart, TheGameEndsBeforeItsFirstRoomOnlyWhenTheEndWasPendingAsItStarted)
{
    // The end is asked for from a Create event, when Start has already passed the point where a
    // pending end would keep it from entering a room.
    datafile::ObjectEntry quitter = Object("o_quitter", {{EVENT_CREATE, 0, "create", [](Instance*, Instance*) { Run_SetPendingRoom(ROOM_CODE_END); }},
                                                         {EVENT_STEP, EVENT_STEP_BEGIN, "begin step"}});
    quitter.persistent = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{quitter};
    Rooms({RoomOf("rm_a", {Placed(0, kFirst)})});
    {
        // The inner block ends this capture before the fixture is rebuilt and the second capture
        // begins.
        ConsoleCapture console;
        ASSERT_TRUE(Start());
        EXPECT_EQ(console.Text().find("Game ended before loading first room"), std::string::npos);
        EXPECT_TRUE(g_Running) << "the room's start is not stopped";
        // The pending end takes effect in this first frame: g_Running is true before the call and
        // false after it.
        EXPECT_EQ(Run_Tick(), 60);
        EXPECT_FALSE(g_Running) << "the loop ends at the end of the first frame";
    }
    TearDown();
    SetUp();
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{Object("o_idle", {{EVENT_CREATE, 0, "create"}})};
    Rooms({RoomOf("rm_a", {Placed(0, kFirst)})});
    ConsoleCapture console;
    // Here the end is pending before Start is called. Start still returns true, but no instance is
    // created and the message is printed.
    Run_SetPendingRoom(ROOM_CODE_END);
    ASSERT_TRUE(Start());
    EXPECT_NE(console.Text().find("Game ended before loading first room\n"), std::string::npos);
    EXPECT_FALSE(g_Running);
    EXPECT_TRUE(TakeLog().empty()) << "no room was entered";
}

TEST_F(RoomStart, APersistentInstanceTravelsWithoutCreate)
{
    datafile::ObjectEntry traveller = Object("o_traveller", {{EVENT_CREATE, 0, "create"},
                                                             {EVENT_OTHER, EVENT_OTHER_ROOM_START, "room start"}});
    traveller.persistent = 1;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{traveller};
    Rooms({RoomOf("rm_a", {Placed(0, kFirst)}), RoomOf("rm_b", {})});
    ASSERT_TRUE(Start());
    // A mark that a newly created instance would not carry, so finding 77 in the second room shows
    // that the same state travelled.
    Find(kFirst)->x = 77;
    Log().clear();
    // Only asks for the switch; the frame that follows carries it out.
    Command_RoomGoto(1);
    Frames(1);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"room start 100001"});
    ASSERT_NE(Find(kFirst), nullptr);
    EXPECT_EQ(Find(kFirst)->x, 77);
    // Being in the id map is not enough: the instance must also be in the active list of the new
    // room, and once only.
    EXPECT_TRUE(Run_Room->m_activeInstances.Contains(Find(kFirst)));
    EXPECT_EQ(Run_Room->m_activeInstances.count, 1);
}

TEST_F(RoomStart, ALeftPersistentRoomKeepsItsInstancesOutOfTheIdMapUntilEnteredAgain)
{
    datafile::ObjectEntry stayer = Object("o_stayer", {{EVENT_CREATE, 0, "create"}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{stayer};
    Rooms({RoomOf("rm_kept", {Placed(0, kFirst)}, true), RoomOf("rm_other", {})});
    ASSERT_TRUE(Start());
    // Marks the instance, so a return to the room can be told from building it again.
    Find(kFirst)->x = 12;
    Command_RoomGoto(1);
    Frames(1);
    // The instance still exists inside the kept room, but a lookup by id must not reach it while
    // another room runs.
    EXPECT_EQ(Find(kFirst), nullptr);
    EXPECT_NE(Run_GetRunningRoom(0), nullptr);
    Log().clear();
    Command_RoomGoto(0);
    Frames(1);
    ASSERT_NE(Find(kFirst), nullptr);
    EXPECT_EQ(Find(kFirst)->x, 12);
    EXPECT_TRUE(TakeLog().empty()) << "no second Create";
}

// Sets up two instances with one id: the traveller in the running room and a copy inside the kept
// one. On entry the copy stays and takes over the traveller's state.
TEST_F(RoomStart, ReenteringAPersistentRoomWhoseCopyHasTheTravellersIdGivesTheCopyItsState)
{
    datafile::ObjectEntry traveller = Object("o_traveller", {{EVENT_CREATE, 0, "create"}});
    traveller.persistent = 1;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{traveller};
    Rooms({RoomOf("rm_kept", {}, true), RoomOf("rm_start", {Placed(0, kFirst)})});
    // The game starts in rm_start, index 1, so the traveller exists before rm_kept is first
    // visited.
    m_game.header->roomOrder = {1, 0};
    ASSERT_TRUE(Start());
    // rm_kept once visited holds a copy with the traveller's id, kept out of the id map.
    Command_RoomGoto(0);
    Frames(1);
    Command_RoomGoto(1);
    Frames(1);
    CRoom* kept = Run_GetRunningRoom(0);
    ASSERT_NE(kept, nullptr);
    // Created under a spare id, taken out of the id map and only then given the traveller's id. In
    // this order the map's entry for 100001 goes on naming the traveller. The copy starts at x =
    // 5, which differs from the 321 set below.
    auto* copy = new Instance(kFirst + 500, 0, false, 5, 5);
    copy->LeaveIdMap();
    copy->m_id = kFirst;
    kept->AddInstance(copy);

    Find(kFirst)->x = 321;
    Log().clear();
    Command_RoomGoto(0);
    Frames(1);
    EXPECT_TRUE(TakeLog().empty()) << "no Create";
    // The id now leads to the copy, the copy has the traveller's x, and the count of 1 shows that
    // the traveller was not added beside it.
    EXPECT_EQ(Find(kFirst), copy);
    EXPECT_EQ(copy->x, 321);
    EXPECT_EQ(Run_Room->m_activeInstances.count, 1);
}

// Leaving a persistent room undoes its layer elements' set-up, and entering it again sets them up
// once: the same elements, each instance bound once.
TEST_F(RoomStart, APersistentRoomEnteredAgainHasItsLayerElementsOnce)
{
    datafile::ObjectEntry stayer = Object("o_stayer", {{EVENT_CREATE, 0, "create"}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{stayer};
    datafile::RoomEntry kept = RoomOf("rm_kept", {Placed(0, kFirst), Placed(0, kFirst + 1)}, true);
    datafile::RoomLayer instances;
    instances.name = "Instances";
    instances.id = 1;
    instances.type = 2;
    // Names the instances by id, so these must match the ids placed in the room.
    instances.instances = {kFirst, kFirst + 1};
    datafile::RoomLayer background;
    background.name = "Background";
    background.id = 2;
    background.type = 1;
    background.depth = 100;
    kept.layers = {instances, background};
    Rooms({kept, RoomOf("rm_other", {})});
    ASSERT_TRUE(Start());
    // Turns each layer element of the running room into one line of text with its layer, kind,
    // bound instance and set-up state. Comparing two such lists catches a doubled element, a
    // changed order or an instance bound to another layer.
    auto elements = [] {
        std::vector<std::string> out;
        for (CLayer* layer = Run_Room->m_firstLayer; layer != nullptr; layer = layer->next)
            for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
            {
                std::string line = std::string(layer->name != nullptr ? layer->name : "?") + " kind " + std::to_string(e->type);
                if (e->type == LAYER_ELEMENT_INSTANCE)
                {
                    const Instance* i = static_cast<CLayerInstanceElement*>(e)->instance;
                    // An element without an instance gives id -1 and is not followed further.
                    line += " id " + std::to_string(i != nullptr ? i->m_id : -1);
                    if (i != nullptr) line += i->layer == layer->id ? " on its layer" : " elsewhere";
                }
                out.push_back(line + (e->setUp ? " set up" : ""));
            }
        return out;
    };
    const std::vector<std::string> first = elements();
    // Two elements for the placed instances and one for the background layer.
    ASSERT_EQ(first.size(), 3u);
    // The second round would show anything that piles up with each visit or that survives only the
    // first return.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        Command_RoomGoto(1);
        Frames(1);
        CRoom* left = Run_GetRunningRoom(0);
        ASSERT_NE(left, nullptr);
        // Walks the kept room through its own pointer, since Run_Room is the other room by now.
        for (CLayer* layer = left->m_firstLayer; layer != nullptr; layer = layer->next)
            for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
                EXPECT_FALSE(e->setUp) << "the left room's elements are torn down";
        Command_RoomGoto(0);
        Frames(1);
        EXPECT_EQ(elements(), first);
    }
}
} // namespace
