// A game for rollback tests: objects loaded from a writer-made OBJT chunk (o_player 0: managed, with
// a Destroy and a Clean Up event that log "destroy <id>" / "cleanup <id>"; o_prop 1: not managed), an
// empty current room (index 0) the test's instances join, no rollback session, a seeded generator
// and no input definition; a clean slate after each test.
#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Code/Code_Array.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Running.h"
#include "Code/Code_Script.h"
#include "Code/GC_Bookkeeping.h"
#include "Collision/Collision_Tree.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Lists.h"
#include "InstanceGame.h"
#include "Object/Object_Main.h"
#include "Object/QFLArrayObject.h"
#include "ObjectGame.h"
#include "Path/Path_Main.h"
#include "Platform/Random.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "ScriptTest.h"
#include "Sprite/Sprite_Main.h"
#include "multiplayer/Rollback_Callbacks.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/rollback_deserialize.h"

namespace rollbackgame
{
enum ObjectIndex : int32_t
{
    kPlayer = 0,
    kProp = 1,
};

inline std::vector<std::string>& EventLog()
{
    static std::vector<std::string> log;
    return log;
}

inline void OnPlayerDestroy(QFLObject* self, QFLObject*)
{
    EventLog().push_back("destroy " + std::to_string(Instance_From(self)->m_id));
}
inline void OnPlayerCleanUp(QFLObject* self, QFLObject*)
{
    EventLog().push_back("cleanup " + std::to_string(Instance_From(self)->m_id));
}

inline CompiledFunctionEntry* EventTable()
{
    static CompiledFunctionEntry table[] = {
        {"qfl_Object_o_player_Destroy_0", reinterpret_cast<CompiledFunctionPointer>(OnPlayerDestroy), nullptr},
        {"qfl_Object_o_player_CleanUp_0", reinterpret_cast<CompiledFunctionPointer>(OnPlayerCleanUp), nullptr},
    };
    return table;
}

// A blob and its id list as the save callback hands them out.
struct SavedState
{
    std::vector<uint8_t> blob;
    std::vector<int32_t> ids;
};

class RollbackTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Code_ClearLoad();
        Code_SetCompiledTable(EventTable(), 2);
        datafile::ObjectEntry player = objectgame::Object("o_player", -1, {{1, 0, 0}, {12, 0, 1}});
        player.managed = 1;
        datafile::ObjectEntry prop = objectgame::Object("o_prop", -1);
        m_file = objectgame::Build({player, prop});
        ASSERT_TRUE(objectgame::Load(m_file));
        Event_InstallNameHooks();
        InstanceIdMap_Init();
        Run_SetRoom(&m_room);
        Run_RoomIndex = 0;
        Run_SetPendingRoom(ROOM_CODE_NONE);
        Room_SetNextInstanceId(100000);
        Code_SetRunning(true);
        Run_SetRollbackActive(false);
        Run_SetRollbackFrame(0);
        Run_SetRollbackConfirmedFrame(-1);
        Random_SetSeed(1);
        RollbackInput_Free();
        EventLog().clear();
    }
    void TearDown() override
    {
        Run_SetRollbackActive(false);
        RollbackInput_Free();
        instancegame::FreeInstanceGame();
        // The freed instances leave the collector's remembered sets too (a later frame's collection
        // would visit them).
        GC_ResetGenerations();
    }

    Instance* Make(int32_t object = kPlayer, float x = 0, float y = 0) { return m_room.CreateInstance(object, x, y); }

    static SavedState Save()
    {
        uint8_t* blob = nullptr;
        int32_t* ids = nullptr;
        int32_t blobLength = 0, idsLength = 0;
        EXPECT_TRUE(g_RollbackCallbacks.SaveGameState(&blob, &blobLength, &ids, &idsLength));
        SavedState s;
        s.blob.assign(blob, blob + blobLength);
        s.ids.assign(ids, ids + idsLength / 4);
        g_RollbackCallbacks.FreeBuffer(blob);
        g_RollbackCallbacks.FreeBuffer(ids);
        return s;
    }
    // Loads the blob (with its id list); the error it raised, "" when none.
    static std::string LoadError(const std::vector<uint8_t>& blob, const std::vector<int32_t>& ids)
    {
        return ErrorOf([&] {
            g_RollbackCallbacks.LoadGameState(blob.data(), static_cast<int32_t>(blob.size()), ids.data(),
                                              static_cast<int32_t>(ids.size() * 4));
        });
    }
    static std::string LoadError(const SavedState& s) { return LoadError(s.blob, s.ids); }

    // A new plain struct, as the blob reader makes them.
    static RValue Struct()
    {
        RValue v;
        Rollback_NewPlainStruct(&v);
        return v;
    }
    // A new array holding the items.
    static RValue Array(std::initializer_list<RValue> items)
    {
        QFLArray* array = Array_Create();
        Array_Resize(array, static_cast<int32_t>(items.size()));
        int32_t i = 0;
        for (const RValue& v : items) array->items[i++] = v;
        RValue value;
        RValue_SetArray(&value, array);
        return value;
    }

    static void Set(QFLObject* object, const char* name, const RValue& value) { object->SetMemberValue(name, &value, 0); }
    static RValue* Get(QFLObject* object, const char* name) { return object->FindMember(name); }

    std::vector<uint8_t> m_file;
    CRoom m_room;
};

// Little-endian bytes of values, for expected blob parts.
inline void AppendLE(std::vector<uint8_t>* out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void AppendText(std::vector<uint8_t>* out, const char* text)
{
    out->insert(out->end(), text, text + std::strlen(text) + 1);
}
inline void AppendF64(std::vector<uint8_t>* out, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    AppendLE(out, bits, 8);
}
// True when the bytes hold the part somewhere.
inline bool Holds(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& part)
{
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}
} // namespace rollbackgame
