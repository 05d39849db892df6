// The frame: its budget, the room codes SwitchRoom acts on, and game and room start.
#include <gtest/gtest.h>

#include "EngineReset.h"
#include "FakeControllerSource.h"
#include "PostedEvents.h"
#include "TestGame.h"

#include <vector>

#include "DataFile/DataFileWriter.h"
#include "Graphics/Graphics_Window.h"
#include "Option/Option.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Game.h"
#include "Run/Run_State.h"
#include "Runner/Runner_Load.h"

TEST(FrameBudget, FollowsTheTargetAndStaysWithinOneSecond)
{
    struct Case
    {
        double target;
        int64_t sinceWait;
        int64_t budget;
    };
    const Case cases[] = {
        {0, 0, 0},         // no target: frames run back to back
        {-5, 0, 0},        // a negative target is no target
        {60, 0, 16666},    // 1,000,000 / 60 in single precision, truncated
        {60, 6666, 10000}, // what already passed since the last wait is taken off
        {60, 20000, 0},    // a late frame does not wait
        {60.9, 0, 16666},  // the speed is the target truncated
        {0.5, 0, 1000000}, // held at one second
        {1e12, 0, 0},      // a huge target gives no wait, not a wrapped speed
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.target << " fps, " << c.sinceWait << " us since the wait");
        EXPECT_EQ(Run_FrameBudget(c.target, c.sinceWait), c.budget);
    }
}

namespace
{

class GameStart : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(testgame::Install(testgame::Rooms));
    }
    void TearDown() override
    {
        EndGame();
        testgame::Remove();
    }
    void Load(std::vector<uint32_t> order, int rooms, int persistentRoom = -1)
    {
        datafile::GameFile game;
        game.header = datafile::Gen8Header{};
        game.header->roomOrder = std::move(order);
        std::vector<std::optional<datafile::RoomEntry>> entries;
        for (int i = 0; i < rooms; ++i)
        {
            datafile::RoomEntry r;
            r.name = "rm" + std::to_string(i);
            r.persistent = i == persistentRoom;
            entries.push_back(r);
        }
        game.rooms = entries;
        m_file = datafile::Build(game);
        ASSERT_TRUE(datafile::LoadGameFile(m_file));
    }
    std::vector<uint8_t> m_file;
    EngineReset m_reset;
};
} // namespace

TEST_F(GameStart, TheFirstRoomOfTheOrderIsEnteredAndRoomsSwitch)
{
    Load({1, 0}, 2, /*persistentRoom=*/1);
    Run_Start();
    EXPECT_TRUE(g_Running);
    ASSERT_NE(Run_Room, nullptr);
    EXPECT_EQ(Run_RoomIndex, 1);
    EXPECT_EQ(Run_Room->m_name, "rm1");
    EXPECT_NE(Run_Room, Room_Data(1)) << "the running room is a copy of its template";
    CRoom* persistentCopy = Run_Room;

    Run_SetPendingRoom(0);
    EXPECT_FALSE(SwitchRoom());
    EXPECT_EQ(Run_PendingRoom, ROOM_CODE_NONE);
    EXPECT_EQ(Run_RoomIndex, 0);
    EXPECT_EQ(Run_GetRunningRoom(1), persistentCopy) << "a persistent room keeps its running copy";

    Run_SetPendingRoom(1);
    EXPECT_FALSE(SwitchRoom());
    EXPECT_EQ(Run_Room, persistentCopy);
    EXPECT_EQ(Run_GetRunningRoom(0), nullptr) << "a room that is not persistent is freed on leaving";
}

// A run starts with the counters of a fresh game and the options' cursor; its end resets the cursor.
TEST_F(GameStart, PreparingAndEndingAGameResetItsCountersAndTheWindowCursor)
{
    for (bool cursor : {true, false})
    {
        SCOPED_TRACE(cursor);
        g_RunState.score = 5;
        g_RunState.lives = 3;
        g_RunState.cursorSprite = 2;
        g_RunCounters.drawnFrames = 9;
        g_RunTransitionKind = 4;
        GR_Window_SetCursor(7);
        Load({0}, 1);
        g_GameOptions.cursor = cursor;
        ASSERT_TRUE(Game_Prepare());
        EXPECT_EQ(g_RunState.score, 0);
        EXPECT_EQ(g_RunState.lives, -1);
        EXPECT_EQ(g_RunState.cursorSprite, -1);
        EXPECT_EQ(g_RunCounters.drawnFrames, 0);
        EXPECT_EQ(g_RunTransitionKind, 0);
        EXPECT_EQ(GR_Window_GetCursor(), cursor ? 0 : -1);
        Run_Start();
        GR_Window_SetCursor(7);
        EndGame();
        EXPECT_EQ(GR_Window_GetCursor(), 0);
    }
}

TEST_F(GameStart, EndingCodesDropTheRunningFlag)
{
    for (int32_t code : {ROOM_CODE_END, ROOM_CODE_ABORT})
    {
        SCOPED_TRACE(code);
        Load({0}, 1);
        Code_SetRunning(false);
        Run_SetPendingRoom(ROOM_CODE_NONE);
        Run_Start();
        ASSERT_TRUE(g_Running);
        Run_SetPendingRoom(code);
        EXPECT_TRUE(SwitchRoom());
        EXPECT_FALSE(g_Running);
        EXPECT_EQ(Run_PendingRoom, code) << "the code stays for the end of the run";
        EndGame();
    }
}

TEST_F(GameStart, ARestartEntersTheFirstRoomAgain)
{
    Load({0, 1}, 2);
    Run_Start();
    Run_SetPendingRoom(1);
    SwitchRoom();
    ASSERT_EQ(Run_RoomIndex, 1);
    Run_SetPendingRoom(ROOM_CODE_RESTART);
    EXPECT_FALSE(SwitchRoom());
    EXPECT_TRUE(g_Running);
    EXPECT_EQ(Run_RoomIndex, 0);
}

TEST_F(GameStart, ARestartReannouncesTheConnectedGamepads)
{
    Load({0}, 1);
    Run_Start();
    Gamepad_Init();
    FakeControllerSource source;
    source.Connect(7);
    source.Connect(8);
    Gamepad_Update();
    PostedEvents events;
    Run_SetPendingRoom(ROOM_CODE_RESTART);
    EXPECT_FALSE(SwitchRoom());
    EXPECT_EQ(PostedEvents::Strings("event_type"), std::vector<std::string>(2, "gamepad discovered"));
    ASSERT_EQ(PostedEvents::List().size(), 2u);
    EXPECT_EQ(PostedEvents::List()[0].reals.at("pad_index"), 1);
    EXPECT_EQ(PostedEvents::List()[1].reals.at("pad_index"), 2);
    EXPECT_TRUE(Gamepad_Get(1)->IsConnected()) << "a restart keeps the slots";
}

TEST_F(GameStart, WithoutARoomToStartInTheGameEndsAtTheFirstFrame)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> order;
    };
    const Case cases[] = {{"an empty room order", {}}, {"an order naming a missing room", {5}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Load(c.order, 1);
        Code_SetRunning(false);
        Run_SetPendingRoom(ROOM_CODE_NONE);
        Run_Start();
        EXPECT_EQ(Run_Room, nullptr);
        EXPECT_EQ(Run_PendingRoom, ROOM_CODE_ABORT);
        EXPECT_TRUE(SwitchRoom());
        EXPECT_FALSE(g_Running);
        EndGame();
    }
}
