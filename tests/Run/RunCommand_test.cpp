// The run commands: creating instances at a depth and on layers with a create struct, changing and
// destroying them at a point, room requests and their errors, and the game-end code.
#include "FrameGame.h"

#include <gtest/gtest.h>

#include "Code/Code_Runtime.h"
#include "ConsoleCapture.h"
#include "Object/JS_Object.h"
#include "Room/Layer.h"
#include "ScriptTest.h"
#include "Variable/Variable_Access.h"

using namespace framegame;

namespace
{

// Builds a game of two objects and three rooms for each test. The event entries write their text
// and the instance id to the log, and tests read that log back with TakeLog() to check which
// events ran and in what order.
class RunCommand : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // o_made takes this sprite by index 0 below. The point commands need it to hit: an
        // instance at 10,10 is found at 12,12.
        Sprite_Add(Square(1, 0));
        datafile::ObjectEntry made = Object("o_made", {{EVENT_PRECREATE, 0, "precreate"},
                                                       {EVENT_CREATE, 0, "create",
                                                        [this](Instance* s, Instance*) {
                                                            // The lambda captures the fixture, so m_slot is read
                                                            // when Create runs. It is still -1 while the lambda
                                                            // is built and gets its slot after Start().
                                                            m_createdSawX = Variable_Get(s, m_slot);
                                                        }},
                                                       {EVENT_DESTROY, 0, "destroy"},
                                                       {EVENT_CLEANUP, 0, "cleanup"}});
        made.sprite = 0;
        datafile::ObjectEntry other = Object("o_other", {{EVENT_PRECREATE, 0, "other precreate"},
                                                         {EVENT_CREATE, 0, "other create"}});
        // The position in this list is the object index the commands take: 0 is o_made, 1 is
        // o_other, and 7 or 9 name no object.
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{made, other};
        datafile::RoomEntry a, b, c;
        a.name = "rm_a";
        // Only rm_a gets a layer. The layer test relies on its id 7 and depth 100, which an
        // instance created on it must take over.
        datafile::RoomLayer layer;
        layer.name = "Instances";
        layer.id = 7;
        layer.type = 2;
        layer.depth = 100;
        a.layers = {layer};
        b.name = "rm_b";
        c.name = "rm_c";
        m_game.rooms = std::vector<std::optional<datafile::RoomEntry>>{a, b, c};
        // Next and previous room follow this order, so the game starts with no room before it and
        // rm_c has none after it.
        m_game.header->roomOrder = {0, 1, 2};
        ASSERT_TRUE(Start());
        m_slot = Variable_SlotOf("made_x");
        // Drops whatever the start logged, so a test sees only the events it causes itself.
        Log().clear();
    }
    // The slot id of a user variable name.
    static int32_t Variable_SlotOf(const char* name) { return Code_Variable_FindOrAdd(name); }
    static RValue Variable_Get(Instance* instance, int32_t slot)
    {
        RValue v;
        Variable_GetValue(instance, slot, ARRAY_INDEX_NONE, &v);
        return v;
    }
    int32_t m_slot = -1;
    RValue m_createdSawX;
};

TEST_F(RunCommand, CreatingAnInstanceOfAMissingObjectRaisesAndGivesNull)
{
    // A marker address that is never dereferenced. If it is still there afterwards, the error left
    // the lambda before the assignment; a null would look like a returned result.
    Instance* made = reinterpret_cast<Instance*>(1);
    EXPECT_EQ(ErrorOf([&] { made = Command_InstanceCreateDepth(7, 0, nullptr, nullptr, 0, 0); }),
              "Creating instance for non-existing object: 7");
    EXPECT_EQ(made, reinterpret_cast<Instance*>(1)) << "the error leaves before a result";
    // Object 0 exists, so the null below can come only from there being no room.
    Run_SetRoom(nullptr);
    EXPECT_EQ(Command_InstanceCreateDepth(0, 0, nullptr, nullptr, 0, 0), nullptr) << "no room, no instance";
}

TEST_F(RunCommand, ACreateStructsValuesExistBeforeCreateAndItsMethodsRunOnTheNewInstance)
{
    QFLObject* values = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // Only a local variable holds the struct, so it is rooted to outlive a collection during the
    // create call. The root is removed at the end of the test.
    GC_AddRoot(values);
    RValue x = qfl::Real(42);
    Variable_SetValue(values, m_slot, ARRAY_INDEX_NONE, &x);
    RValue method;
    // The method starts out bound to the struct itself, so the checks below can see the binding
    // move to the new instance.
    RValue_NewMethod(&method, [](QFLObject* self, QFLObject*, RValue* result, int32_t, RValue**) {
        result->kind = VALUE_REAL;
        result->val = Instance_From(self) != nullptr ? Instance_From(self)->m_id : -1;
        return result;
    }, values);
    const int32_t methodSlot = Code_Variable_FindOrAdd("who");
    Variable_SetValue(values, methodSlot, ARRAY_INDEX_NONE, &method);

    Instance* made = Command_InstanceCreateDepth(0, 5, nullptr, values, 1, 2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(TextOf(m_createdSawX), "42") << "the value was there when Create ran";
    // The rooms place no instances, so the first one created gets id 200001.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"precreate 200001", "create 200001"}));
    RValue bound;
    Variable_GetValue(made, methodSlot, ARRAY_INDEX_NONE, &bound);
    ASSERT_EQ(bound.kind, VALUE_OBJECT);
    auto* copy = static_cast<QFLMethod*>(bound.pObj);
    EXPECT_EQ(copy->m_boundSelf.pObj, made);
    EXPECT_EQ(static_cast<QFLMethod*>(method.pObj)->m_boundSelf.pObj, made) << "the struct's method is rebound too";
    EXPECT_EQ(made->depth, 5);
    GC_RemoveRoot(values);
}

TEST_F(RunCommand, TheTwoLayerNotFoundTexts)
{
    // The two lookups fail differently: by id the command prints to the console and returns null,
    // by name it raises an error.
    ConsoleCapture console;
    EXPECT_EQ(Command_InstanceCreateLayer(0, 99, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(console.Text(), "Specified layer does not exist\n");
    EXPECT_EQ(ErrorOf([] { Command_InstanceCreateLayerByName(0, "Nowhere", nullptr, nullptr, 0, 0); }),
              "instance_create_layer :: specified layer \"Nowhere\" does not exist");
    Instance* onLayer = Command_InstanceCreateLayerByName(0, "instances", nullptr, nullptr, 0, 0);
    ASSERT_NE(onLayer, nullptr) << "names match ignoring case";
    EXPECT_EQ(onLayer->layer, 7);
    EXPECT_EQ(onLayer->depth, 100);
}

TEST_F(RunCommand, ChangingAnInstanceWithAndWithoutEvents)
{
    Instance* made = Command_InstanceCreateDepth(0, 0, nullptr, nullptr, 0, 0);
    Log().clear();
    // Without events only the object index changes; the log stays empty although both objects have
    // Create code.
    Command_InstanceChange(made, 1, false);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(made->m_objectIndex, 1);
    Command_InstanceChange(made, 0, true);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"precreate 200001", "create 200001"}))
        << "o_other has no Destroy or Clean Up; o_made's PreCreate and Create follow the change";
    Command_InstanceChange(made, 0, true);
    EXPECT_TRUE(TakeLog().empty()) << "into its own object: nothing";
    // With events the old object's Destroy and Clean Up run first, then the new object's PreCreate
    // and Create. The id stays 200001 throughout, so it is the same instance and not a
    // replacement.
    Command_InstanceChange(made, 1, true);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"destroy 200001", "cleanup 200001", "other precreate 200001",
                                                   "other create 200001"}));
    EXPECT_EQ(ErrorOf([&] { Command_InstanceChange(made, 9, true); }),
              "Asking to change into non-existing object: 9");
}

TEST_F(RunCommand, DestroyingAtAPointTakesTheInstancesThere)
{
    Instance* hit = Command_InstanceCreateDepth(0, 0, nullptr, nullptr, 10, 10);
    Instance* missed = Command_InstanceCreateDepth(0, 0, nullptr, nullptr, 100, 100);
    Log().clear();
    Command_PositionDestroy(12, 12);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"destroy 200001", "cleanup 200001"}));
    // Destroying marks the instance with a flag. It is read here at once, before another frame
    // runs.
    EXPECT_NE(hit->m_instanceFlags & INSTANCE_DEAD, 0u);
    EXPECT_EQ(missed->m_instanceFlags & INSTANCE_DEAD, 0u);
    // The dead instance must not be found again, or its Destroy and Clean Up would run twice.
    Command_PositionDestroy(12, 12);
    EXPECT_TRUE(TakeLog().empty()) << "destroyed once";
    // The point 101,101 lies on the instance at 100,100, which the destroy at 12,12 left alone.
    Command_PositionChange(1, false, 101, 101);
    EXPECT_EQ(missed->m_objectIndex, 1);
}

TEST_F(RunCommand, RoomRequestsAndTheirErrors)
{
    // A missing room inside a try leaves -400.
    EXPECT_EQ(ErrorOf([] { Command_RoomGoto(9); }), "Unexisting room number: 9");
    EXPECT_EQ(Run_PendingRoom, ROOM_CODE_ABORT);

    // While the game ends, a request is refused and the code kept.
    for (int32_t ending : {ROOM_CODE_END, ROOM_CODE_ABORT})
    {
        SCOPED_TRACE(ending);
        Run_SetPendingRoom(ending);
        ConsoleCapture console;
        Command_RoomGoto(1);
        EXPECT_EQ(console.Text(), "Unable to change room when exiting the game\n");
        EXPECT_EQ(Run_PendingRoom, ending);
    }

    // The loop ends with the abort code set. Unless it is cleared, the next request would be
    // refused like those in the loop.
    Run_SetPendingRoom(ROOM_CODE_NONE);
    EXPECT_EQ(ErrorOf([] { Command_RoomGotoPrevious(); }), "Moving to previous room before the first room.");
    EXPECT_EQ(Run_PendingRoom, ROOM_CODE_ABORT);

    Run_SetPendingRoom(ROOM_CODE_NONE);
    Command_RoomGotoNext();
    EXPECT_EQ(Run_PendingRoom, 1);
    // A request only sets the pending code; the frame carries it out. From here the current room
    // is 1, so the previous one is 0.
    Frames(1);
    Command_RoomGotoPrevious();
    EXPECT_EQ(Run_PendingRoom, 0);
    // No frame has run since the request for room 0, so the current room is still 1 and the
    // restart puts 1 in its place.
    Command_RoomRestart();
    EXPECT_EQ(Run_PendingRoom, 1) << "the last request of a frame wins";
    Frames(1);
    // Moves on to room 2, the last in the order, so that the following request has nowhere to go.
    Command_RoomGotoNext();
    Frames(1);
    EXPECT_EQ(ErrorOf([] { Command_RoomGotoNext(); }), "Moving to next room after the last room.");
    Command_GameRestart();
    EXPECT_EQ(Run_PendingRoom, ROOM_CODE_RESTART) << "a restart overwrites any code";
    // Leaves no restart pending when the fixture is torn down.
    Run_SetPendingRoom(ROOM_CODE_NONE);
}

TEST_F(RunCommand, TheGameEndCodeRunsOnceAndNeverFromItself)
{
    // The list holds one entry; its code calls the game end again.
    int runs = 0;
    // The nested call must return without running the list, or the code would call itself without
    // end. With the nested call and the second outer one there are three calls in all, and one
    // run.
    const int32_t code = Code("game end", [&runs](Instance*, Instance*) {
        ++runs;
        Command_RunGameEndScripts();
    });
    (void)code;
    // The list is read from file memory as 32-bit code ids, so a one-word array stands for a whole
    // data file with its single item at offset 0.
    uint32_t words[1] = {static_cast<uint32_t>(code)};
    DataFile file(reinterpret_cast<const uint8_t*>(words), sizeof(words));
    DataList gameEnd;
    gameEnd.file = &file;
    gameEnd.count = 1;
    gameEnd.itemsOffset = 0;
    Runner_SetGameEndList(gameEnd);
    Command_RunGameEndScripts();
    Command_RunGameEndScripts();
    EXPECT_EQ(runs, 1);
    // The list points at the local file, so it is emptied before that file goes out of scope.
    Runner_SetGameEndList(DataList{});
}
} // namespace
