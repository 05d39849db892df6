// Event dispatch over objects loaded from a writer-made OBJT chunk and compiled event functions:
// precedence and the event context, the filter while a room change is pending, the nesting limit
// with the state restored when the error leaves the events, and the event and key names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Script.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "ObjectCleanup.h"
#include "ObjectGame.h"
#include "Room/Room.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "ScriptTest.h"

using namespace objectgame;

namespace
{
struct Call
{
    std::string code;
    int32_t type, number, object, self;
    bool argumentRelative;
    bool operator==(const Call&) const = default;
};
std::vector<Call> g_calls;
int32_t g_recursions = 0;

void Record(const char* code, QFLObject* self)
{
    const Instance* i = Instance_From(self);
    g_calls.push_back({code, g_RunningEvent.type, g_RunningEvent.number, g_RunningEvent.object,
                       i != nullptr ? i->m_id : -1, g_ArgumentRelative});
}
void ParentEvent(QFLObject* self, QFLObject*)
{
    Record("parent", self);
}
void ChildStep(QFLObject* self, QFLObject*)
{
    Record("child step", self);
}
// Performs itself again on the same instance.
void Recurse(QFLObject* self, QFLObject* other)
{
    ++g_recursions;
    PerformEvent(self, other, Instance_From(self)->m_objectIndex, 7, 11);
}

CompiledFunctionEntry g_table[] = {
    {"qfl_Object_o_parent_Any_0", reinterpret_cast<CompiledFunctionPointer>(ParentEvent), nullptr},
    {"qfl_Object_o_child_Step_0", reinterpret_cast<CompiledFunctionPointer>(ChildStep), nullptr},
    {"qfl_Object_o_parent_Other_11", reinterpret_cast<CompiledFunctionPointer>(Recurse), nullptr},
};

// Every type the filter tells apart, all running code 0.
const int32_t kTypes[] = {0, 1, 2, 3, 7, 8, 12, 14};

class EventDispatch : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Code_ClearLoad();
        Code_SetCompiledTable(g_table, 3);
        std::vector<EventDef> events;
        for (int32_t t : kTypes)
            events.push_back({t, 0, 0});
        events.push_back({7, 11, 2});
        m_file = Build({Object("o_parent", -1, events), Object("o_child", 0, {{3, 0, 1}})});
        ASSERT_TRUE(Load(m_file));
        Event_InstallNameHooks();
        InstanceIdMap_Init();
        m_parent = new Instance(100001, 0);
        m_child = new Instance(100002, 1);
        Run_SetRoom(&m_room);
        Run_SetPendingRoom(ROOM_CODE_NONE);
        Code_SetRunning(true);
        g_calls.clear();
        g_recursions = 0;
    }
    void TearDown() override
    {
        QFLObject::Free(m_parent, false);
        QFLObject::Free(m_child, false);
        Run_SetRoom(nullptr);
        Run_SetPendingRoom(ROOM_CODE_NONE);
        Code_SetRunning(false);
        Error_ClearMarked();
        ObjectLists_Free();
        Object_FreeAll();
        Code_ClearLoad();
    }
    std::vector<uint8_t> m_file;
    CRoom m_room;
    Instance* m_parent = nullptr;
    Instance* m_child = nullptr;
};
} // namespace

// Own events win, inherited ones run with the defining object as event_object; the context and
// argument_relative are set while the code runs and restored afterwards.
TEST_F(EventDispatch, PrecedenceAndEventContext)
{
    EXPECT_EQ(InstanceIdMap_Find(100002), m_child);
    Error_SetRunningEvent(RunningEvent{.type = 42, .number = 43, .object = 44});
    Event_SetArgumentRelative(true);
    PerformEventOnInstance(m_child, m_child, 3, 0);
    PerformEventOnInstance(m_child, m_child, 7, 0);
    PerformEventOnInstance(m_parent, m_parent, 3, 0);
    PerformEventOnInstance(m_child, m_child, 5, 65); // no such event
    PerformEvent(m_child, m_child, 9, 3, 0);         // no such object
    PerformEventOnInstance(nullptr, m_child, 3, 0);
    EXPECT_EQ(g_calls, (std::vector<Call>{{"child step", 3, 0, 1, 100002, false},
                                          {"parent", 7, 0, 0, 100002, false},
                                          {"parent", 3, 0, 0, 100001, false}}));
    EXPECT_EQ(g_RunningEvent.type, 42);
    EXPECT_EQ(g_RunningEvent.number, 43);
    EXPECT_EQ(g_RunningEvent.object, 44);
    EXPECT_TRUE(g_ArgumentRelative);
    Error_SetRunningEvent(RunningEvent{});
    Event_SetArgumentRelative(false);
}

// Which events run: everything with no room change pending; during one only Clean Up, unless the
// instance or the room is persistent, which lets Create, Destroy, Alarm, Other and PreCreate through
// as well; Clean Up never after a marked error; nothing without a room.
TEST_F(EventDispatch, FilterDuringPendingRoomChange)
{
    struct Case
    {
        const char* name;
        int32_t pending;
        bool instancePersistent, roomPersistent, marked, noRoom;
        std::vector<int32_t> runs;
    } cases[] = {
        {"nothing pending", ROOM_CODE_NONE, false, false, false, false, {0, 1, 2, 3, 7, 8, 12, 14}},
        {"pending room", 3, false, false, false, false, {12}},
        {"pending end", ROOM_CODE_END, false, false, false, false, {12}},
        {"persistent instance", 3, true, false, false, false, {0, 1, 2, 7, 12, 14}},
        {"persistent room", ROOM_CODE_RESTART, false, true, false, false, {0, 1, 2, 7, 12, 14}},
        {"marked error", ROOM_CODE_NONE, false, false, true, false, {0, 1, 2, 3, 7, 8, 14}},
        {"no room", ROOM_CODE_NONE, false, false, false, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Run_SetPendingRoom(c.pending);
        m_room.m_persistent = c.roomPersistent;
        m_parent->m_instanceFlags = c.instancePersistent ? INSTANCE_PERSISTENT : 0;
        Run_SetRoom(c.noRoom ? nullptr : &m_room);
        std::vector<int32_t> ran;
        for (int32_t type : kTypes)
        {
            if (c.marked)
            {
                ErrorQuietScope quiet;
                KQError("marked");
            }
            g_calls.clear();
            PerformEventOnInstance(m_parent, m_parent, type, 0);
            if (!g_calls.empty()) ran.push_back(type);
        }
        EXPECT_EQ(ran, c.runs);
        Error_ClearMarked();
    }
    Run_SetRoom(&m_room);
    Run_SetPendingRoom(ROOM_CODE_NONE);

    // A non-instance self is refused with a script error; quietly, only the mark is set.
    QFLObject* plain = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    EXPECT_EQ(ErrorOf([&] { PerformEventForObject(plain, plain, 0, 3, 0); }),
              "Attempt to dispatch event on non-instance object");
    {
        ErrorQuietScope quiet;
        PerformEventForObject(plain, plain, 0, 3, 0);
        EXPECT_TRUE(Error_IsMarked());
    }
    Error_ClearMarked();
    EXPECT_TRUE(g_calls.empty());
    PerformEventForObject(m_child, m_child, 0, 3, 0); // the ancestor's Step on the child
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].object, 0);
}

// An event that performs itself: 32 nested dispatches run, the 33rd raises the error, and the
// nesting counter, the event context and argument_relative are back as they were once the error
// has left all of them.
TEST_F(EventDispatch, RecursionLimitRestoresState)
{
    Error_SetRunningEvent(RunningEvent{.type = 5, .number = 6, .object = 7});
    Event_SetArgumentRelative(true);
    EXPECT_EQ(ErrorOf([&] { PerformEvent(m_parent, m_parent, 0, 7, 11); }),
              "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
    EXPECT_EQ(g_recursions, 32);
    EXPECT_EQ(g_PerformEventDepth, 0);
    EXPECT_EQ(g_RunningEvent.type, 5);
    EXPECT_EQ(g_RunningEvent.number, 6);
    EXPECT_EQ(g_RunningEvent.object, 7);
    EXPECT_TRUE(g_ArgumentRelative);

    // In quiet mode the refused dispatch only marks the error and the nested ones return normally.
    g_recursions = 0;
    {
        ErrorQuietScope quiet;
        PerformEvent(m_parent, m_parent, 0, 7, 11);
    }
    EXPECT_EQ(g_recursions, 32);
    EXPECT_EQ(g_PerformEventDepth, 0);
    Error_SetRunningEvent(RunningEvent{});
    Event_SetArgumentRelative(false);
}

TEST_F(EventDispatch, EventAndKeyNames)
{
    struct Name
    {
        int32_t type, subtype;
        const char* text;
    } names[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 1, " Step Event1"},
        {4, 1, "Collision Event with o_child"},
        {4, 99, "Collision Event with <undefined>"},
        {5, 37, "Keyboard Event for <Left> Key"},
        {9, 65, "Key Press Event for A-key Key"},
        {10, 200, "Key Release Event for <unknown> Key"},
        {6, 10, "Mouse Event for Mouse Enter"},
        {6, 28, "Mouse Event for Joystick 1 Button 8"},
        {6, 12, "Mouse Event for <unknown>"},
        {6, 62, "Mouse Event for <unknown>"},
        {7, 62, "Async Event: HTTP"},
        {7, 80, "Async Event: Audio Playback Ended"},
        {7, 64, "Async Event: <unknown>"},
        {7, 59, "Other Event: <unknown>"},
        {7, 25, "Other Event: User Defined 15"},
        {7, 58, "Other Event: Animation Update"},
        {8, 64, "Draw Event"},
        {14, 0, "PreCreate Event"},
        {11, 0, "<Unknown Event>"},
        {12, 0, "<Unknown Event>"},
        {13, 0, "<Unknown Event>"},
        {15, 0, "<Unknown Event>"},
    };
    for (const Name& n : names)
        EXPECT_STREQ(Event_GetName(n.type, n.subtype), n.text) << n.type << "/" << n.subtype;

    struct Key
    {
        int32_t code;
        const char* text;
    } keys[] = {{112, "F1"},      {123, "F12"},       {96, "Keypad-0"},  {105, "Keypad-9"},
                {65, "A-key"},    {48, "0-key"},      {107, "Keypad +"}, {0, "<no key>"},
                {46, "<Delete>"}, {200, "<unknown>"}, {-1, "<unknown>"}, {124, "<unknown>"}};
    for (const Key& k : keys)
        EXPECT_STREQ(Event_KeyName(k.code), k.text) << k.code;
}
