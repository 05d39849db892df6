// Byte code over a room of instances: objects o_parent (0), o_child (1, child of o_parent) and
// o_other (2) from a writer-made OBJT chunk, a current room the test's instances join, and a game of
// assembled byte code loaded after them (see ByteCodeGame.h for its test built-ins).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteCodeGame.h"
#include "Collision/Collision_Tree.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Lists.h"
#include "ObjectGame.h"
#include "Room/Room.h"
#include "Run/Run_Command.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"

namespace bytecodegame
{
// SetUp loads the objects and makes m_room current. A test then calls Load before Run or
// ErrorOfRun, since these find the script by name in the loaded game, and adds instances with
// Make.
class ByteCodeInstances : public ::testing::Test
{
  protected:
    enum : int32_t
    {
        // The values are the positions in the list SetUp builds, so the two must change together:
        // o_child names kParent, 0, as its parent, which is the first entry.
        kParent = 0,
        kChild = 1,
        kOther = 2,
    };

    void SetUp() override
    {
        Quillfire_MarkMainThread();
        datafile::FreeByteCodeGame();
        m_objects =
            objectgame::Build({objectgame::Object("o_parent", -1), objectgame::Object("o_child", kParent),
                               objectgame::Object("o_other", -1)});
        // A failure here leaves SetUp at once and skips the test body, but TearDown still runs.
        ASSERT_TRUE(objectgame::Load(m_objects));
        Event_InstallNameHooks();
        InstanceIdMap_Init();
        Run_SetRoom(&m_room);
        Run_SetPendingRoom(ROOM_CODE_NONE);
        RValue self;
        JS_NewObject(&self);
        m_self = self.pObj;
        // The counter is a static shared by all tests in the process, so it starts again from zero
        // here.
        TestCalls() = 0;
    }
    void TearDown() override
    {
        TestArgs().clear();
        // Instances go first, while their room is still current and their objects are loaded.
        Instances_FreeAll();
        InstanceLists_Free();
        CollisionTree_Reset();
        // m_room dies with the fixture, so the global pointer to it must not outlive the test.
        Run_SetRoom(nullptr);
        datafile::FreeByteCodeGame();
        Object_FreeAll();
        testgame::Remove();
        Code_SetRunning(false);
        Error_ClearMarked();
    }

    bool Load(const datafile::AssembledGame& game)
    {
        m_file = game.Build();
        const bool loaded = datafile::LoadByteCodeGame(m_file, RegisterTestBuiltins);
        Code_SetRunning(true);
        return loaded;
    }

    // A created instance of the object in the current room.
    Instance* Make(int32_t id, int32_t object)
    {
        Instance* instance = new Instance(id, object, true, 0, 0);
        instance->m_instanceFlags |= INSTANCE_CREATED;
        m_room.AddInstance(instance);
        return instance;
    }

    RValue Run(const std::string& name, QFLObject* self = nullptr)
    {
        RValue result;
        const int32_t id = Script_FindId(name.c_str());
        EXPECT_GE(id, 0) << name;
        // Without a self the script runs on the plain struct m_self; either way self and other are
        // the same object.
        QFLObject* s = self != nullptr ? self : m_self;
        Script_Perform(id, s, s, 0, &result, nullptr);
        return result;
    }
    // When the script throws, *result keeps its earlier value.
    std::string ErrorOfRun(const std::string& name, RValue* result = nullptr, QFLObject* self = nullptr)
    {
        try
        {
            RValue r = Run(name, self);
            if (result != nullptr) *result = r;
        }
        catch (const KQQFLException& e)
        {
            return e.Message();
        }
        return "";
    }

    std::vector<uint8_t> m_objects;
    std::vector<uint8_t> m_file;
    CRoom m_room;
    QFLObject* m_self = nullptr;
};
} // namespace bytecodegame
