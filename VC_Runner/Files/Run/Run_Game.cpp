#include "Run/Run_Game.h"

#include <memory>
#include <vector>

#include "Object/Object_Lists.h"
#include "Option/Option.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Runner/Runner_Load.h"
#include "Support/Support_FrameRate.h"

namespace
{
std::vector<std::unique_ptr<CRoom>> g_runningRooms;

// What a room needs that this build cannot build; the game ends at the end of the frame.
bool CannotEnter(int32_t index, const CRoom& room)
{
    if (room.m_instanceEntryCount != 0)
    {
        g_ConsoleOutput.Output(
            "StartRoom: room %s lists %u instances; room instances are not part of this build\n",
            room.m_name.c_str(), room.m_instanceEntryCount);
        return true;
    }
    if (room.m_codeTableIndex >= 0)
    {
        g_ConsoleOutput.Output(
            "StartRoom: room %s has creation code; running room creation code is not part of this "
            "build\n",
            room.m_name.c_str());
        return true;
    }
    (void)index;
    return false;
}
} // namespace

CRoom* Run_GetRunningRoom(int32_t index)
{
    return index >= 0 && index < Run_RunningRoomCount() ? g_runningRooms[index].get() : nullptr;
}

int32_t Run_RunningRoomCount()
{
    return static_cast<int32_t>(g_runningRooms.size());
}

bool Game_Prepare()
{
    g_GameOptions.currentDrawColour = g_GameOptions.drawColour;
    g_FrameRate.Init(g_GameHeader.hasGameSpeed ? g_GameHeader.gameSpeed : 0.0);
    return true;
}

void StartRoom(int32_t index, bool starting)
{
    Run_PendingRoom = ROOM_CODE_NONE;
    const CRoom* source = Room_Data(index);
    if (source == nullptr)
    {
        g_ConsoleOutput.Output("StartRoom: there is no room %d\n", index);
        Run_PendingRoom = ROOM_CODE_ABORT;
        return;
    }
    if (index >= Run_RunningRoomCount()) g_runningRooms.resize(static_cast<size_t>(index) + 1);
    Run_RoomIndex = index;
    std::unique_ptr<CRoom>& slot = g_runningRooms[index];
    if (slot == nullptr)
    {
        if (CannotEnter(index, *source))
        {
            Run_Room = nullptr;
            Run_RoomIndex = -1;
            Run_PendingRoom = ROOM_CODE_ABORT;
            return;
        }
        slot = std::make_unique<CRoom>();
        slot->CreateFromTemplate(*source);
    }
    Run_Room = slot.get();
    (void)starting; // Game Start and Room Start have no instances to run on
}

void EndRoom(bool endingGame)
{
    (void)endingGame;
    if (Run_Room == nullptr) return;
    if (!Run_Room->m_persistent && Run_RoomIndex >= 0 && Run_RoomIndex < Run_RunningRoomCount())
        g_runningRooms[Run_RoomIndex].reset();
    Run_Room = nullptr;
}

void StartGame()
{
    ObjectLists();
    g_ConsoleOutput.Output("Done ObjectLists\n");
    g_runningRooms.clear();
    g_runningRooms.resize(static_cast<size_t>(Room_GetCount()));

    if (Run_PendingRoom == ROOM_CODE_END || Run_PendingRoom == ROOM_CODE_ABORT)
    {
        g_ConsoleOutput.Output("Game ended before loading first room\n");
        g_Running = false;
        return;
    }
    if (Run_PendingRoom == ROOM_CODE_RESTART || Run_PendingRoom == ROOM_CODE_NONE)
        Run_PendingRoom = Room_First();
    if (!Room_Exists(Run_PendingRoom))
    {
        // An empty room order, or one that names no room, leaves nothing to play.
        g_ConsoleOutput.Output("StartGame: the room order names no room to start in (%d)\n", Run_PendingRoom);
        Run_PendingRoom = ROOM_CODE_ABORT;
        return;
    }
    g_ConsoleOutput.Output("About to startroom\n");
    StartRoom(Run_PendingRoom, true);
    if (Run_PendingRoom >= 0)
    {
        const int32_t next = Run_PendingRoom;
        EndRoom(false);
        StartRoom(next, false);
    }
}

void EndGame()
{
    EndRoom(true);
    g_runningRooms.clear();
    Run_Room = nullptr;
    Run_RoomIndex = -1;
}

void Run_Start()
{
    if (!g_Running)
    {
        g_Running = true;
        g_RunGameStarted = true;
        StartGame();
    }
    Run_ResetFrameTiming();
    g_ConsoleOutput.Output("**********************************.\n");
    g_ConsoleOutput.Output("Entering main loop.\n");
    g_ConsoleOutput.Output("**********************************.\n");
}
