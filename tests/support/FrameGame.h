// A game for frame tests: objects, rooms and timelines made by the data-file writer whose event,
// moment and room code are numbered code slots of one compiled table. Each slot logs
// "<label> <instance id>" when it runs and then runs the test's action, so a test writes what its
// game does next to what it expects. The fixture loads the file, starts the game on the test clock
// and cleans up after.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Background/Background_Main.h"
#include "Code/Code_Code.h"
#include "Code/Code_CompiledGame.h"
#include "Code/Code_Error.h"
#include "Code/Code_Script.h"
#include "Collision/Collision_Tree.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Lists.h"
#include "Networking/Networking.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "ObjectGame.h"
#include "Path/Path_Main.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Async.h"
#include "Run/Run_Command.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Game.h"
#include "Run/Run_TimeSource.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_FrameRate.h"
#include "TestGame.h"
#include "TimeLine/TimeLine.h"
#include "host/Clock.h"

namespace framegame
{
constexpr int32_t kCodeSlots = 64;
// The id the first placed instance of a test room gets.
constexpr int32_t kFirst = 100001;

using Action = std::function<void(Instance* self, Instance* other)>;
struct CodeSlot
{
    std::string label;
    Action action;
};

inline std::vector<CodeSlot>& Slots()
{
    static std::vector<CodeSlot> slots;
    return slots;
}
inline std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

template <size_t N> void RunCodeSlot(QFLObject* self, QFLObject* other)
{
    const CodeSlot slot = Slots()[N];
    Instance* s = Instance_From(self);
    Log().push_back(s != nullptr ? slot.label + " " + std::to_string(s->m_id) : slot.label);
    if (slot.action) slot.action(s, Instance_From(other));
}

template <size_t... N> CompiledFunctionEntry* MakeCodeTable(std::index_sequence<N...>)
{
    static CompiledFunctionEntry table[] = {
        {"qfl_FrameGame_slot", reinterpret_cast<CompiledFunctionPointer>(RunCodeSlot<N>), nullptr}...};
    return table;
}
inline CompiledFunctionEntry* CodeTable()
{
    return MakeCodeTable(std::make_index_sequence<kCodeSlots>());
}

// A new code slot; returns its code index.
inline int32_t Code(std::string label, Action action = {})
{
    Slots().push_back({std::move(label), std::move(action)});
    return static_cast<int32_t>(Slots().size()) - 1;
}

// An object whose events log "<label>" with a code slot each: {type, subtype, label}.
struct LoggedEvent
{
    int32_t type;
    int32_t subtype;
    std::string label;
    Action action = {};
};
inline datafile::ObjectEntry Object(const char* name, std::vector<LoggedEvent> events, int32_t parent = -1)
{
    std::vector<objectgame::EventDef> defs;
    for (LoggedEvent& e : events)
        defs.push_back({e.type, e.subtype, Code(std::move(e.label), std::move(e.action))});
    return objectgame::Object(name, parent, defs);
}

inline datafile::RoomInstance Placed(int32_t object, int32_t id, int32_t x = 0, int32_t y = 0)
{
    datafile::RoomInstance i;
    i.objectIndex = object;
    i.id = id;
    i.x = x;
    i.y = y;
    return i;
}

// A 16 x 16 sprite with origin (0, 0) and `frames` frames, played `speed` frames per game frame.
inline CSprite Square(int32_t frames = 4, float speed = 1)
{
    CSprite s;
    s.width = s.height = 16;
    s.bboxRight = s.bboxBottom = 15;
    s.frameCount = frames;
    s.playbackSpeed = speed;
    s.playbackSpeedType = 1;
    return s;
}

class FrameTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Slots().clear();
        Log().clear();
        Slots().reserve(kCodeSlots);
        Code_ClearLoad();
        Code_SetCompiledTable(CodeTable(), kCodeSlots);
        InstanceIdMap_Init();
        Event_InstallNameHooks();
        Run_SetPendingRoom(ROOM_CODE_NONE);
        Code_SetRunning(false);
        m_game.header = datafile::Gen8Header{};
        m_game.header->roomOrder = {0};
    }
    void TearDown() override
    {
        EndGame();
        Run_FreePersistent();
        // Templates built by Room_Assign hold instances of their own: they go with their rooms.
        Room_Shutdown();
        Instances_FreeAll();
        InstanceLists_Free();
        CollisionTree_Reset();
        Run_SetRoom(nullptr);
        Run_SetPendingRoom(ROOM_CODE_NONE);
        Code_SetRunning(false);
        Error_ClearMarked();
        Sprite_FreeAll();
        Background_Free();
        Path_FreeAll();
        ObjectLists_Free();
        Object_FreeAll();
        TimeLine_FreeAll();
        TimeSource_FreeAll();
        Http_FreeAll();
        Run_ClearMethodCalls();
        Command_ResetGameEnd();
        testgame::Remove();
        Code_ClearLoad();
        g_FrameRate.Init(0);
        Slots().clear();
        Log().clear();
    }

    // Loads m_game and starts it (Run_Start); false when the file did not load.
    bool Start()
    {
        m_file = datafile::Build(m_game);
        if (!testgame::Load(m_file, testgame::Objects | testgame::Rooms | testgame::Timelines)) return false;
        Room_SetNextInstanceId(200000);
        g_FrameRate.Init(60);
        Run_Start();
        return true;
    }
    // n frames through Run_Tick; the log is emptied first.
    void Frames(int n = 1)
    {
        Log().clear();
        for (int i = 0; i < n; ++i)
            Run_Tick();
    }
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        log.swap(Log());
        return log;
    }
    Instance* Find(int32_t id) { return Instance_From(InstanceIdMap_Find(id)); }
    datafile::RoomEntry RoomOf(const char* name, std::vector<datafile::RoomInstance> instances, bool persistent = false)
    {
        datafile::RoomEntry r;
        r.name = name;
        r.persistent = persistent;
        r.instances = std::move(instances);
        return r;
    }
    // The game's rooms, in this order also the room order.
    void Rooms(std::vector<datafile::RoomEntry> rooms)
    {
        std::vector<std::optional<datafile::RoomEntry>> entries(rooms.begin(), rooms.end());
        m_game.rooms = entries;
        m_game.header->roomOrder.clear();
        for (uint32_t i = 0; i < rooms.size(); ++i)
            m_game.header->roomOrder.push_back(i);
    }

    host::TestClock m_clock;
    datafile::GameFile m_game;
    std::vector<uint8_t> m_file;
};
} // namespace framegame
