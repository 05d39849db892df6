// A game for instance tests: objects loaded from a writer-made OBJT chunk (o_parent 0 with a
// Destroy and a Clean Up event, o_child 1 whose parent is o_parent, o_solid 2: solid, sprite 0,
// depth 7, mask -1, o_other 3: invisible, persistent, managed), sprite 0 (16 x 16, origin (8, 8), box
// (0, 0, 15, 15), 4 frames), a current room that the test's instances join, and a clean slate after
// each test.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Code/Code_Code.h"
#include "Code/Code_Script.h"
#include "Code/Code_Error.h"
#include "Collision/Collision_Tree.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Main.h"
#include "ObjectCleanup.h"
#include "ObjectGame.h"
#include "Path/Path_Main.h"
#include "Room/Room.h"
#include "Run/Run_Command.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "ScriptTest.h"
#include "Sprite/Sprite_Main.h"

namespace instancegame
{
enum ObjectIndex : int32_t
{
    kParent = 0,
    kChild = 1,
    kSolid = 2,
    kOther = 3,
};

// What the events of o_parent saw: "destroy <id>" and "cleanup <id>".
inline std::vector<std::string>& EventLog()
{
    static std::vector<std::string> log;
    return log;
}
// When set, the Destroy event destroys its instance again.
inline bool& DestroyAgainInDestroy()
{
    static bool again = false;
    return again;
}

// When set, called by the Destroy event with its instance.
inline void (*&DestroyHook())(Instance*)
{
    static void (*hook)(Instance*) = nullptr;
    return hook;
}

inline void OnDestroy(QFLObject* self, QFLObject*)
{
    EventLog().push_back("destroy " + std::to_string(Instance_From(self)->m_id));
    if (DestroyHook() != nullptr) DestroyHook()(Instance_From(self));
    if (DestroyAgainInDestroy()) Command_InstanceDestroy(self);
}
inline void OnCleanUp(QFLObject* self, QFLObject*)
{
    EventLog().push_back("cleanup " + std::to_string(Instance_From(self)->m_id));
}

inline CompiledFunctionEntry* EventTable()
{
    static CompiledFunctionEntry table[] = {
        {"qfl_Object_o_parent_Destroy_0", reinterpret_cast<CompiledFunctionPointer>(OnDestroy), nullptr},
        {"qfl_Object_o_parent_CleanUp_0", reinterpret_cast<CompiledFunctionPointer>(OnCleanUp), nullptr},
    };
    return table;
}

// The 16 x 16 sprite with origin (8, 8) and box (0, 0, 15, 15).
inline CSprite SquareSprite()
{
    CSprite s;
    s.width = s.height = 16;
    s.xOrigin = s.yOrigin = 8;
    s.bboxLeft = s.bboxTop = 0;
    s.bboxRight = s.bboxBottom = 15;
    s.frameCount = 4;
    return s;
}

// The clean slate after a test of an object game: every instance and its lists, the collision tree,
// the current room, the running flag, marked errors, the sprites, paths and objects, and the loaded
// code are gone.
inline void FreeInstanceGame()
{
    Instances_FreeAll();
    InstanceLists_Free();
    CollisionTree_Reset();
    Run_SetRoom(nullptr);
    Code_SetRunning(false);
    Error_ClearMarked();
    Sprite_FreeAll();
    Path_FreeAll();
    Object_FreeAll();
    Code_ClearLoad();
}

class InstanceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Code_ClearLoad();
        Code_SetCompiledTable(EventTable(), 2);
        datafile::ObjectEntry parent = objectgame::Object("o_parent", -1, {{1, 0, 0}, {12, 0, 1}});
        datafile::ObjectEntry child = objectgame::Object("o_child", 0);
        datafile::ObjectEntry solid = objectgame::Object("o_solid", -1);
        solid.solid = 1;
        solid.sprite = 0;
        solid.depth = 7;
        datafile::ObjectEntry other = objectgame::Object("o_other", -1);
        other.visible = 0;
        other.persistent = 1;
        other.managed = 1;
        m_file = objectgame::Build({parent, child, solid, other});
        ASSERT_TRUE(objectgame::Load(m_file));
        Event_InstallNameHooks();
        InstanceIdMap_Init();
        Sprite_Add(SquareSprite());
        Run_SetRoom(&m_room);
        Run_SetPendingRoom(ROOM_CODE_NONE);
        Code_SetRunning(true);
        EventLog().clear();
        DestroyAgainInDestroy() = false;
        DestroyHook() = nullptr;
    }
    void TearDown() override { FreeInstanceGame(); }

    // A new instance of the object at (x, y) in the current room, in its object's lists.
    Instance* Make(int32_t id, int32_t object, float x = 0, float y = 0)
    {
        Instance* instance = new Instance(id, object, true, x, y);
        m_room.AddInstance(instance);
        return instance;
    }

    std::vector<uint8_t> m_file;
    CRoom m_room;
};
} // namespace instancegame
