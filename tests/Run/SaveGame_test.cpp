// Saved games: a running game of two rooms written into a buffer and loaded back at the start of
// the next step, the queue of loads and their file lookups, and damaged saves that must leave the
// running game as it was.
#include "FrameGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Array.h"
#include "ConsoleCapture.h"
#include "Graphics/Graphics_Camera.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKey.h"
#include "Object/JS_Object.h"
#include "Platform/MemoryManager.h"
#include "Room/Layer.h"
#include "Run/Run_SaveGame.h"
#include "Run/Run_State.h"
#include "ScriptTest.h"
#include "TempDir.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_BuiltIn.h"
#include "host/Folders.h"

namespace
{
// Ids of the two placed instances. Tests look the instances up by id because a load builds new
// objects and old pointers no longer count.
constexpr int32_t kKeeper = framegame::kFirst;
constexpr int32_t kMover = framegame::kFirst + 1;

// What a load must restore, or leave alone when it refuses the save.
struct SaveFingerprint
{
    int32_t room = 0, score = 0, lives = 0;
    double health = 0;
    std::string caption;
    std::vector<int32_t> ids;
    std::vector<float> xs;
    // A successful load gives elements fresh ids, so unchanged ids also show that no load took
    // place.
    std::vector<int32_t> elementIds;
    int32_t idMapCount = 0, runningRooms = 0, buffers = 0;
    // The defaulted comparison covers each field, so a field added to the struct joins the check
    // once Fingerprint() fills it. Reals are compared exactly, which fits a game that must not
    // have been touched.
    bool operator==(const SaveFingerprint&) const = default;
};

// Saving and loading reach state shared by the whole process: the global object, run state,
// buffers and host folders. SetUp gives each test its own, and TearDown puts back or clears it so
// that nothing leaks into the next test.
class SaveGame : public framegame::FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Variable_BuiltIn_Init();
        Run_InitState();
        IO_Clear();
        // The previous global object is kept for TearDown, while the test writes its global
        // variables into a fresh struct.
        m_savedGlobal = g_pGlobal;
        JS_SetGlobal(QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
        // Both folders lie in the test's temporary directory, apart from each other, so a test can
        // tell which one a file was loaded from.
        host::Folders_Set(host::Folder::Save, m_dir.File("save"));
        host::Folders_Set(host::Folder::Bundle, m_dir.File("bundle"));
        m_realSlot = Code_Variable_FindOrAdd("save_real");
        m_textSlot = Code_Variable_FindOrAdd("save_text");
        m_arraySlot = Code_Variable_FindOrAdd("save_array");
        m_globalSlot = Code_Variable_FindOrAdd("save_global");
        m_int64Slot = Code_Variable_FindOrAdd("save_int64");
        m_boolSlot = Code_Variable_FindOrAdd("save_bool");
    }
    void TearDown() override
    {
        // The queue can refer to a buffer, so it is cleared before the buffers are freed. Some
        // tests end with a load still queued.
        Run_ClearQueuedLoad();
        Buffer_FreeAll();
        FrameTest::TearDown();
        // The test's global object stays in place until the base fixture has taken the game down.
        JS_SetGlobal(m_savedGlobal);
        Run_ResetGlobals();
        Variable_BuiltIn_Free();
        host::Folders_Set(host::Folder::Save, "");
        host::Folders_Set(host::Folder::Bundle, "");
    }

    // Two rooms: "rm_kept" (persistent) holds the keeper; "rm_play" a background, a tilemap, a sprite,
    // a legacy tile and the mover. The game starts in rm_kept, sets the keeper's variables and moves
    // on to rm_play, leaving rm_kept stored.
    void StartTwoRoomGame()
    {
        // Object 0 is the keeper and object 1 the mover; Placed() below refers to them by these
        // indices.
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{framegame::Object("o_keeper", {}),
                                                                           framegame::Object("o_mover", {})};
        datafile::RoomEntry play = RoomOf("rm_play", {framegame::Placed(1, kMover, 40, 50)});
        play.caption = "Playing";
        datafile::RoomLayer back;
        back.name = "Backdrop";
        back.id = 11;
        back.type = 1;
        back.depth = 300;
        datafile::RoomLayer tiles;
        tiles.name = "Ground";
        tiles.id = 12;
        tiles.type = 4;
        tiles.depth = 200;
        // Six tiles fill the map of 3 by 2 cells.
        tiles.tilemap = {0, 3, 2, datafile::PackTiles({1, 2, 3, 4, 5, 6})};
        datafile::RoomLayer assets;
        assets.name = "Things";
        assets.id = 13;
        assets.type = 3;
        assets.depth = 100;
        datafile::RoomSprite sprite;
        sprite.name = "spr";
        sprite.spriteIndex = 0;
        sprite.x = 64;
        // Any frame but 0 will do: a load must bring the sprite back at frame 0, and that would
        // not show if it began there.
        sprite.imageIndex = 2;
        assets.assets.sprites = std::vector<datafile::RoomSprite>{sprite};
        datafile::RoomLegacyTile tile;
        tile.x = 8;
        tile.sourceX = 16;
        assets.assets.tiles = std::vector<datafile::RoomLegacyTile>{tile};
        datafile::RoomLayer instances;
        instances.name = "Instances";
        instances.id = 14;
        instances.type = 2;
        instances.depth = 0;
        // Ties the placed mover to this layer by its id; the load test checks that the restored
        // mover is on a layer again.
        instances.instances = {kMover};
        play.layers = {back, tiles, assets, instances};
        // The order gives rm_kept index 0 and rm_play index 1. The true makes rm_kept persistent,
        // so it is stored on leaving.
        Rooms({RoomOf("rm_kept", {framegame::Placed(0, kKeeper, 5, 6)}, true), play});
        ASSERT_TRUE(Start());
        // Differs from the placed x of 5, so a later 77 can come only from the stored room and not
        // from the room's data.
        Find(kKeeper)->x = 77;
        *Find(kKeeper)->GetOrCreateMember(m_realSlot) = RValue::MakeReal(1.5);
        Command_RoomGoto(1);
        Frames(1);
        ASSERT_EQ(Run_RoomIndex, 1);
        // Instances of a stored room are out of the id map, so the keeper cannot be found although
        // it still exists. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(Find(kKeeper), nullptr);
    }

    bool SetBuiltIn(const char* name, const RValue& value)
    {
        return Variable_BuiltIn_Set(nullptr, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, &value);
    }
    // Converts whatever kind the variable holds to a real, so one comparison serves score, lives
    // and health.
    double BuiltIn(const char* name)
    {
        RValue out;
        Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, &out);
        return RValue_ToReal(&out);
    }

    // Collects the state a refused load could disturb. Instances and elements are taken in list
    // order, so a changed order counts as a difference too.
    SaveFingerprint Fingerprint()
    {
        SaveFingerprint f;
        f.room = Run_RoomIndex;
        f.score = g_RunState.score;
        f.lives = g_RunState.lives;
        f.health = g_RunState.health;
        f.caption = Run_CaptionText(&g_RunState.captionScore);
        // Without a room the lists stay empty and the counts below are still taken.
        if (Run_Room != nullptr)
        {
            for (Instance* i = Run_Room->m_activeInstances.first; i != nullptr; i = i->nextActive)
            {
                f.ids.push_back(i->m_id);
                f.xs.push_back(i->x);
            }
            for (CLayer* l = Run_Room->m_firstLayer; l != nullptr; l = l->next)
                for (CLayerElement* e = l->firstElement; e != nullptr; e = e->next)
                    f.elementIds.push_back(e->id);
        }
        // The three counts catch what the lists cannot show: instances left in the id map, rooms
        // still stored, and temporary buffers that were not freed.
        f.idMapCount = InstanceIdMap_Count();
        f.runningRooms = Run_RunningRoomCount();
        f.buffers = Buffer_Count();
        return f;
    }

    // The saved game of the running game, as bytes.
    std::vector<uint8_t> SavedBytes()
    {
        const int32_t index = Buffer_Create(1024, buffer_grow, 1);
        EXPECT_TRUE(Run_SaveGame(index));
        const IBuffer* b = Buffer_Data(index);
        // Copies the used bytes only; the buffer's block may be larger than the save written into
        // it.
        std::vector<uint8_t> bytes(b->m_data, b->m_data + b->m_usedSize);
        // Freed at once, so taking a save does not change the buffer count in a fingerprint.
        Buffer_Free(index);
        return bytes;
    }
    int32_t BufferOf(const std::vector<uint8_t>& bytes)
    {
        // The table's buffer owns a copy: a buffer over outside memory would outlive the vector.
        uint8_t* block = nullptr;
        // An empty save keeps a null block with size 0. The damaged-save test uses this for its
        // cut at 0.
        if (!bytes.empty())
        {
            block = static_cast<uint8_t*>(MEM_ALLOC(bytes.size()));
            std::memcpy(block, bytes.data(), bytes.size());
        }
        return Buffer_CreateFromMemory(block, static_cast<int32_t>(bytes.size()), true, buffer_grow, 1);
    }
    void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        // The save and bundle folders need not exist yet, and opening a file stream does not
        // create them.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Named instance and global variable slots, as saved records need.
    int32_t m_realSlot = 0, m_textSlot = 0, m_arraySlot = 0, m_globalSlot = 0, m_int64Slot = 0,
            m_boolSlot = 0;
    QFLObject* m_savedGlobal = nullptr;
    TempDir m_dir;
};

// Fills the game with one value of each kind that must survive, saves, changes those values, and
// loads. What the checks find must then come from the save and not from state that was simply left
// alone.
TEST_F(SaveGame, ASavedGameLoadsBackTheRunningGame)
{
    StartTwoRoomGame();
    Instance* mover = Find(kMover);
    mover->x = 90;
    *mover->GetOrCreateMember(m_realSlot) = RValue::MakeReal(2.25);
    *mover->GetOrCreateMember(m_textSlot) = Str("words");
    *mover->GetOrCreateMember(m_int64Slot) = RValue::MakeInt64(int64_t{1} << 40);
    *mover->GetOrCreateMember(m_boolSlot) = RValue::MakeBool(true);
    // The array lives only in the instance: the collector may free it once the instance goes.
    RValue* list = mover->GetOrCreateMember(m_arraySlot);
    RValue_SetArray(list, Array_Create());
    const RValue seven = RValue::MakeReal(7);
    Array_SetElement(list, &seven, mover, 1);
    // The path state is made on demand, so a restored instance has one only if the load makes it.
    mover->EnsurePathState()->path_position = 0.25f;
    const RValue global = Str("kept");
    Variable_Global_Set(m_globalSlot, ARRAY_INDEX_NONE, &global);
    SetBuiltIn("score", RValue::MakeReal(120));
    SetBuiltIn("lives", RValue::MakeReal(3));
    SetBuiltIn("health", RValue::MakeReal(42.5));
    SetBuiltIn("caption_score", Str("Points: "));
    SetBuiltIn("keyboard_string", Str("typed"));
    // Kept to show later that the loaded elements have new ids.
    std::vector<int32_t> oldElements = Fingerprint().elementIds;

    const int32_t save = Buffer_Create(1024, buffer_grow, 1);
    ASSERT_TRUE(Run_SaveGame(save));
    SetBuiltIn("score", RValue::MakeReal(1));
    SetBuiltIn("caption_score", Str("changed"));
    const RValue other = Str("changed");
    Variable_Global_Set(m_globalSlot, ARRAY_INDEX_NONE, &other);
    mover->x = 1;
    // A second mover made after the save. The load must remove it, which is why one active
    // instance is expected afterwards.
    Command_InstanceCreateDepth(1, 0, nullptr, nullptr, 3, 3);
    // Clears the input state, so that the typed text can come back only through the save.
    IO_Clear();
    ASSERT_TRUE(Run_QueueLoadGame(save));
    Frames(1);

    EXPECT_EQ(Run_RoomIndex, 1);
    EXPECT_EQ(BuiltIn("score"), 120);
    EXPECT_EQ(BuiltIn("lives"), 3);
    EXPECT_EQ(BuiltIn("health"), 42.5);
    EXPECT_STREQ(Run_CaptionText(&g_RunState.captionScore), "Points: ");
    EXPECT_STREQ(IO_GetKeyboardString(), "typed");
    RValue g;
    Variable_Global_Get(m_globalSlot, ARRAY_INDEX_NONE, &g);
    EXPECT_STREQ(RValue_StringText(&g), "kept");

    ASSERT_EQ(Run_Room->m_activeInstances.count, 1);
    Instance* restored = Find(kMover);
    ASSERT_NE(restored, nullptr);
    // The old mover was replaced by the load, so its pointer is compared as an address and no
    // longer read.
    EXPECT_NE(restored, mover);
    EXPECT_EQ(Run_Room->m_activeInstances.first, restored);
    EXPECT_EQ(restored->x, 90);
    EXPECT_EQ(RValue_ToReal(restored->GetOrCreateMember(m_realSlot)), 2.25);
    EXPECT_STREQ(RValue_StringText(restored->GetOrCreateMember(m_textSlot)), "words");
    // The kind is checked as well as the number: a value that came back as a real could compare
    // equal and still have lost its type.
    const RValue* big = restored->GetOrCreateMember(m_int64Slot);
    EXPECT_EQ(big->Kind(), VALUE_INT64);
    EXPECT_EQ(big->v64, int64_t{1} << 40);
    EXPECT_EQ(restored->GetOrCreateMember(m_boolSlot)->Kind(), VALUE_BOOL);
    RValue element;
    Array_GetElement(&element, restored->GetOrCreateMember(m_arraySlot), nullptr, 1, false, false);
    EXPECT_EQ(RValue_ToReal(&element), 7);
    ASSERT_NE(restored->pathState, nullptr);
    EXPECT_EQ(restored->pathState->path_position, 0.25f);
    EXPECT_NE(restored->m_instanceFlags & INSTANCE_ON_LAYER, 0u);

    // Every element of the current room comes back with a fresh id, set up; the sprite at frame 0.
    const SaveFingerprint after = Fingerprint();
    ASSERT_EQ(after.elementIds.size(), oldElements.size());
    // Counts elements by kind; rm_play holds one of each of the five kinds checked below.
    int32_t kinds[LAYER_ELEMENT_KIND_COUNT] = {};
    for (CLayer* l = Run_Room->m_firstLayer; l != nullptr; l = l->next)
        for (CLayerElement* e = l->firstElement; e != nullptr; e = e->next)
        {
            ++kinds[e->type];
            for (int32_t old : oldElements)
                EXPECT_NE(e->id, old);
            EXPECT_TRUE(e->setUp);
            if (e->type == LAYER_ELEMENT_SPRITE)
            {
                EXPECT_EQ(static_cast<CLayerSpriteElement*>(e)->image_index, 0);
            }
        }
    EXPECT_EQ(kinds[LAYER_ELEMENT_BACKGROUND], 1);
    EXPECT_EQ(kinds[LAYER_ELEMENT_TILEMAP], 1);
    EXPECT_EQ(kinds[LAYER_ELEMENT_SPRITE], 1);
    EXPECT_EQ(kinds[LAYER_ELEMENT_TILE], 1);
    EXPECT_EQ(kinds[LAYER_ELEMENT_INSTANCE], 1);

    // The stored persistent room kept its instance, out of the id map until it is entered again.
    EXPECT_EQ(Find(kKeeper), nullptr);
    // The stored room is still kept by its index after the load, before anyone enters it.
    ASSERT_NE(Run_GetRunningRoom(0), nullptr);
    Command_RoomGoto(0);
    Frames(1);
    ASSERT_NE(Find(kKeeper), nullptr);
    // 77 is the value set before leaving rm_kept; 5 would mean the room had been built anew from
    // its data.
    EXPECT_EQ(Find(kKeeper)->x, 77);
    EXPECT_EQ(RValue_ToReal(Find(kKeeper)->GetOrCreateMember(m_realSlot)), 1.5);
}

TEST_F(SaveGame, TheLoadWaitsForTheNextStepAndTheLastQueuedBufferWins)
{
    // Three scores tell the outcomes apart: 10 from the first buffer, 20 from the second, 30 from
    // the running game. It stays 30 until the frame runs and then becomes 20.
    StartTwoRoomGame();
    SetBuiltIn("score", RValue::MakeReal(10));
    const int32_t first = BufferOf(SavedBytes());
    SetBuiltIn("score", RValue::MakeReal(20));
    const int32_t second = BufferOf(SavedBytes());
    SetBuiltIn("score", RValue::MakeReal(30));
    ASSERT_TRUE(Run_QueueLoadGame(first));
    ASSERT_TRUE(Run_QueueLoadGame(second));
    EXPECT_EQ(BuiltIn("score"), 30);
    Frames(1);
    EXPECT_EQ(BuiltIn("score"), 20);
    // A queued buffer is the caller's: it stays.
    EXPECT_NE(Buffer_Data(first), nullptr);
    EXPECT_NE(Buffer_Data(second), nullptr);

    ConsoleCapture console;
    // An index without a buffer is refused when queued, not at the next step.
    EXPECT_FALSE(Run_QueueLoadGame(99));
    EXPECT_EQ(console.Text(), "WARNING: No buffer available for 99\n");
}

TEST_F(SaveGame, FileLoadsLookInTheSaveAreaThenTheBundle)
{
    StartTwoRoomGame();
    SetBuiltIn("score", RValue::MakeReal(1));
    const std::vector<uint8_t> inBundle = SavedBytes();
    SetBuiltIn("score", RValue::MakeReal(2));
    const std::vector<uint8_t> inSaveArea = SavedBytes();
    // slot.sav exists in both folders with different scores, so the score shows which one was
    // read: 2 for the save area, 1 for the bundle.
    WriteFile(m_dir.File("bundle/slot.sav"), inBundle);
    WriteFile(m_dir.File("bundle/bundle_only.sav"), inBundle);
    WriteFile(m_dir.File("save/slot.sav"), inSaveArea);
    struct Case
    {
        const char* name;
        int32_t score;
    };
    const Case cases[] = {{"slot.sav", 2}, {"bundle_only.sav", 1}};
    for (const Case& c : cases)
    {
        // 0 is in neither file, so a load that did nothing would show.
        SetBuiltIn("score", RValue::MakeReal(0));
        // Counted before the file is read. The buffer made for it must be gone again once the
        // frame has loaded it.
        const int32_t buffers = Buffer_Count();
        ASSERT_TRUE(Run_LoadGameFile(c.name)) << c.name;
        Frames(1);
        EXPECT_EQ(BuiltIn("score"), c.score) << c.name;
        EXPECT_EQ(Buffer_Count(), buffers) << "the temporary buffer goes";
    }
}

TEST_F(SaveGame, FileLoadsThatCannotBeQueuedWarn)
{
    StartTwoRoomGame();
    WriteFile(m_dir.File("save/a.sav"), SavedBytes());
    ConsoleCapture console;
    EXPECT_FALSE(Run_LoadGameFile(nullptr));
    EXPECT_EQ(console.Text(), "WARNING: Game load failed, null filename passed\n");
    // Text() hands out the captured text itself; clearing it lets each check see one message.
    console.Text().clear();
    EXPECT_FALSE(Run_LoadGameFile("missing.sav"));
    EXPECT_EQ(console.Text(), "WARNING: Game load failed, missing.sav not found\n");
    console.Text().clear();
    // A queued file load blocks any further request until it is done, be it a file or a buffer.
    // Queued buffers behave differently: a later one replaces an earlier one. No frame runs here,
    // so TearDown drops the queued load.
    ASSERT_TRUE(Run_LoadGameFile("a.sav"));
    EXPECT_FALSE(Run_LoadGameFile("a.sav"));
    const int32_t other = BufferOf(SavedBytes());
    EXPECT_FALSE(Run_QueueLoadGame(other));
    EXPECT_EQ(console.Text(),
              std::string("WARNING: Load game being ignored due to load game already queued\n") +
                  "WARNING: Load game being ignored due to load game already queued\n");
}

TEST_F(SaveGame, GameLoadGoesThroughThePendingRoomCode)
{
    StartTwoRoomGame();
    SetBuiltIn("score", RValue::MakeReal(5));
    ASSERT_TRUE(Run_SaveGameFile("code.sav"));
    SetBuiltIn("score", RValue::MakeReal(6));
    Run_SetPendingLoadFile("code.sav");
    // The room code is handled at the end of the first frame, which only queues the file; the
    // second frame loads it at its start. That is why the score is still 6 after one frame and 5
    // after two.
    Run_SetPendingRoom(ROOM_CODE_LOAD);
    Frames(1);
    EXPECT_EQ(BuiltIn("score"), 6) << "the file is queued after the frame";
    Frames(1);
    EXPECT_EQ(BuiltIn("score"), 5);
}

TEST_F(SaveGame, TheVirtualKeysTravelWithTheSavedGame)
{
    StartTwoRoomGame();
    IO_Init(); // the engine's start makes the slots
    // The returned handle is one above the slot index: handle 1 is slot 0.
    ASSERT_EQ(VirtualKey_Add(10, 20, 30, 40, 65), 1);
    VirtualKey_SetShown(0, true);
    const std::vector<uint8_t> bytes = SavedBytes();
    // Size of the key block at the end of a save: 8 bytes plus 44 for each slot. Cutting off this
    // many bytes leaves a save without the block, so the sum must follow any change to the layout.
    const size_t block = 8 + VK_SLOT_COUNT * 44;
    // Guards the subtraction from the end iterator below.
    ASSERT_GT(bytes.size(), block);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> save;
        int32_t keyAfter; // slot 0's key code after the load
    };
    const Case cases[] = {
        {"whole save", bytes, 65},
        // A save of before the block: the game loads, the current keys stay.
        {"save without the block", std::vector<uint8_t>(bytes.begin(), bytes.end() - static_cast<long>(block)), 90},
    };
    for (const Case& c : cases)
    {
        VirtualKey_ClearAll();
        // Slot 0 holds key 90 before each load, so 65 afterwards means the saved keys came in and
        // 90 means the current ones stayed.
        ASSERT_EQ(VirtualKey_Add(0, 0, 5, 5, 90), 1) << c.name;
        ASSERT_TRUE(Run_QueueLoadGame(BufferOf(c.save))) << c.name;
        Frames(1);
        EXPECT_EQ(Run_RoomIndex, 1) << c.name;
        EXPECT_EQ(VirtualKey_Slot(0)->keyCode, c.keyAfter) << c.name;
        // Key 65 was shown when saved, while key 90 never is, so the flag must travel together
        // with the key code.
        EXPECT_EQ(VirtualKey_Slot(0)->flags & VK_FLAG_SHOWN, c.keyAfter == 65 ? VK_FLAG_SHOWN : 0) << c.name;
    }
}

TEST_F(SaveGame, Marker852LoadsNothingAndFreesOnlyTheTemporaryBuffer)
{
    StartTwoRoomGame();
    std::vector<uint8_t> bytes = SavedBytes();
    const int32_t marker = 852;
    // The format marker is the first four bytes of a save; the rest stays valid, so only the
    // marker can cause the refusal.
    std::memcpy(bytes.data(), &marker, 4);
    WriteFile(m_dir.File("save/old.sav"), bytes);
    // This buffer has the same bytes but was never queued. It is made before the fingerprint, so
    // an equal count afterwards means the file's temporary buffer was freed and this one was not.
    const int32_t kept = BufferOf(bytes);
    const SaveFingerprint before = Fingerprint();
    // Queuing succeeds because the marker is looked at only when the load runs.
    ASSERT_TRUE(Run_LoadGameFile("old.sav"));
    Frames(1);
    EXPECT_EQ(Fingerprint(), before);
    EXPECT_NE(Buffer_Data(kept), nullptr);
}

TEST_F(SaveGame, DamagedSavesLeaveTheRunningGameUntouched)
{
    StartTwoRoomGame();
    SetBuiltIn("score", RValue::MakeReal(77));
    const std::vector<uint8_t> good = SavedBytes();
    // The running game now differs from the save in score and position, so even a partly applied
    // load changes the fingerprint.
    SetBuiltIn("score", RValue::MakeReal(78));
    Find(kMover)->x = 5;
    // The first drawn frame makes the frame's default camera; it is made here so the count holds it.
    CCameraManager::GetDefaultCamera();
    const int32_t cameras = CCameraManager::Count();

    // Offsets of the fields the patches below change.
    size_t mover = 0;
    // Searches byte by byte for the mover's id and stops at the first match. The bound of 12
    // leaves room for the word at offset 8 that the patches overwrite.
    for (size_t at = 0; at + 12 <= good.size(); ++at)
    {
        int32_t id = 0;
        std::memcpy(&id, &good[at], 4);
        if (id == kMover)
        {
            mover = at;
            break;
        }
    }
    ASSERT_NE(mover, 0u);
    struct Patch
    {
        const char* name;
        size_t at;
        int32_t value;
    };
    // Each patch replaces one 32-bit word of a good save: the marker at 0, the current room at 8,
    // and the object index 8 bytes after the mover's id. The game has two rooms and two objects,
    // so 5 and 9 are out of range.
    const Patch patches[] = {
        {"another format marker", 0, 852},
        {"a current room that is no room", 8, 5},
        {"a negative current room", 8, -1},
        {"an instance of an object the game does not have", mover + 8, 9},
        {"an instance of a negative object", mover + 8, -7},
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged;
    for (const Patch& p : patches)
    {
        std::vector<uint8_t> bytes = good;
        // Copied with memcpy because the mover's record may start at an unaligned offset.
        std::memcpy(&bytes[p.at], &p.value, 4);
        damaged.emplace_back(p.name, bytes);
    }
    // A step of 7 shares no factor with the word size of 4, so the cuts 0, 7, 14, 21 leave 0, 3, 2
    // and 1 bytes of a word and fields are cut in the middle as well as between.
    for (size_t keep = 0; keep < good.size(); keep += 7)
        damaged.emplace_back(
            "cut at " + std::to_string(keep),
            std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(keep)));

    for (const auto& [name, bytes] : damaged)
    {
        SCOPED_TRACE(name);
        const int32_t index = BufferOf(bytes);
        // Taken after the buffer is made, so the count includes it and only buffers left behind by
        // the load would show.
        const SaveFingerprint before = Fingerprint();
        ASSERT_TRUE(Run_QueueLoadGame(index));
        Frames(1);
        EXPECT_EQ(Fingerprint(), before);
        // Cameras are not part of the fingerprint, so a refused load that leaves some behind is
        // caught here.
        EXPECT_EQ(CCameraManager::Count(), cameras);
        Buffer_Free(index);
    }
    EXPECT_EQ(BuiltIn("score"), 78);
    // Shows that the refusals came from the damage, and that after all of them the game can still
    // load.
    const int32_t index = BufferOf(good);
    ASSERT_TRUE(Run_QueueLoadGame(index));
    Frames(1);
    EXPECT_EQ(BuiltIn("score"), 77) << "the undamaged save still loads";
}

TEST_F(SaveGame, OnlyARoomChangeAskedForBeforeTheSaveFollowsTheLoad)
{
    struct Case
    {
        int32_t pendingAtSave;
        int32_t roomAfterLoad;
    };
    // Of these codes only 0 names a room, so only that request is carried out after the load. The
    // game ending, the load code and the missing room 7 are dropped, and room 1 stays.
    const Case cases[] = {{0, 0}, {ROOM_CODE_END, 1}, {ROOM_CODE_LOAD, 1}, {7, 1}};
    StartTwoRoomGame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pendingAtSave);
        // The first case ends in room 0, so each case returns to room 1 before it saves.
        Command_RoomGoto(1);
        Frames(1);
        ASSERT_EQ(Run_RoomIndex, 1);
        Run_SetPendingRoom(c.pendingAtSave);
        const int32_t save = BufferOf(SavedBytes());
        // Cleared after the save, so that a room change after the load can come only from the
        // saved code.
        Run_SetPendingRoom(ROOM_CODE_NONE);
        ASSERT_TRUE(Run_QueueLoadGame(save));
        Frames(1);
        EXPECT_EQ(Run_RoomIndex, c.roomAfterLoad);
        // A saved game-end code must not stop the game that loads it.
        EXPECT_TRUE(g_Running);
    }
}
} // namespace
