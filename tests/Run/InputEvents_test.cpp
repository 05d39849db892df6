// The keyboard phase (Keyboard, Key Press, Key Release) and the mouse phase (button events on the
// instances under the mouse and their global forms, enter and leave, the wheel), driven by host
// input frame by frame.
#include "InputFrame.h"

#include <gtest/gtest.h>

#include <functional>

#include "Graphics/Graphics_View.h"
#include "Option/Option.h"
#include "Room/Layer.h"
#include "Run/Run_Command.h"

using namespace framegame;

namespace
{
// Each test here fills m_game with objects whose handlers log a label, places instances, calls
// Start, posts host input and then runs frames. Posted input has no visible effect until Frames
// runs, so each check is the sequence post, Frames, TakeLog. A log line is the handler's label, a
// space and the instance id, for example "enter 100001".
class InputEvents : public inputframe::InputFrameTest
{
  protected:
    // One 16 x 16 sprite for the objects that need a shape.
    void SquareSprite() { Sprite_Add(Square(1, 0)); }
};

// Checks one frame per case, because the order of the lines matters as much as their presence: the
// events of the key itself come before the any-key events, and the no-key release event still runs
// when nothing was released.
TEST_F(InputEvents, KeyboardDispatchOrder)
{
    struct KeyPress
    {
        bool down;
        int32_t key;
        int32_t character;
    };
    struct Case
    {
        const char* what;
        // Posted together before the case's single frame; an empty list leaves the frame without
        // key activity.
        std::vector<KeyPress> keys;
        // Labels only; the loop below appends the id of the one placed instance before comparing.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no key activity runs the no-key events", {}, {"keyboard none", "press none", "release none"}},
        {"a key pressed this frame is held and pressed, then any key",
         {{true, 65, 'A'}},
         {"keyboard A", "press A", "keyboard any", "press any", "release none"}},
        {"codes below 8 get no events of their own", {{true, 5, 0}}, {"keyboard none", "press none", "release none"}},
        {"a code above 255 only marks any key", {{true, 300, 0}}, {"keyboard any", "press any", "release none"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases post key downs without a matching up, so a key from one case could still count
        // as held in the next. The framework has already run SetUp once for the test, hence
        // TearDown comes first.
        TearDown();
        SetUp();
        // Subtype 0 is the no-key event and 1 the any-key event. The handlers for key 5 and for
        // the release of 65 appear in no expected list: they are registered so that a wrong
        // dispatch shows up as an extra line.
        datafile::ObjectEntry o = Object("o_keys", {{EVENT_KEYBOARD, 0, "keyboard none"},
                                                    {EVENT_KEYBOARD, 1, "keyboard any"},
                                                    {EVENT_KEYBOARD, 5, "keyboard 5"},
                                                    {EVENT_KEYBOARD, 65, "keyboard A"},
                                                    {EVENT_KEYPRESS, 0, "press none"},
                                                    {EVENT_KEYPRESS, 1, "press any"},
                                                    {EVENT_KEYPRESS, 65, "press A"},
                                                    {EVENT_KEYRELEASE, 0, "release none"},
                                                    {EVENT_KEYRELEASE, 65, "release A"}});
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
        OneRoom({Placed(0, kFirst)});
        ASSERT_TRUE(Start());
        // The first argument of IO_PostKeyEvent is 0 for a key going down and 1 for a key going
        // up.
        for (const KeyPress& k : c.keys)
            IO_PostKeyEvent(k.down ? 0 : 1, k.key, k.character);
        Frames(1);
        std::vector<std::string> expected;
        // "press A" becomes "press A 100001", since the room holds a single instance with id
        // kFirst.
        for (const std::string& line : c.expected)
            expected.push_back(line + " 100001");
        EXPECT_EQ(TakeLog(), expected);
    }
}

// Covers two delays: a release posted in the same frame as its press is reported one frame later,
// and an instance created during a key's press event misses that event but is reached by the
// any-key press that follows it.
TEST_F(InputEvents, AKeyReleasedRunsKeyReleaseAndAnInstanceMadeByKeyPressWaits)
{
    datafile::ObjectEntry maker = Object("o_maker", {{EVENT_KEYPRESS, 65, "maker press",
                                                      [](Instance*, Instance*) {
                                                          // Creates object 1, o_made, in the middle of the
                                                          // press event for key 65. The new instance gets id
                                                          // 200001, apart from the placed ids that start at
                                                          // 100001.
                                                          Command_InstanceCreateDepth(1, 0, nullptr, nullptr, 0, 0);
                                                      }},
                                                     {EVENT_KEYRELEASE, 65, "maker release"}});
    // "made press" must stay out of the log, because the walk for key 65 was already running when
    // the instance was made. "made any" must appear, because that walk starts afterwards.
    datafile::ObjectEntry made = Object("o_made", {{EVENT_KEYPRESS, 65, "made press"}, {EVENT_KEYPRESS, 1, "made any"}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{maker, made};
    OneRoom({Placed(0, kFirst)});
    ASSERT_TRUE(Start());
    // Down and up both arrive before the frame runs, as with a very quick tap. The press must not
    // be lost, so the frame sees the key go down first.
    IO_PostKeyEvent(0, 65, 'A');
    IO_PostKeyEvent(1, 65, 'A');
    Frames(1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"maker press 100001", "made any 200001"}));
    // Nothing new is posted; the release comes from the key up that the first frame left for this
    // one. o_made logs nothing, so its press events do not run late either.
    Frames(1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"maker release 100001"}));
}

TEST_F(InputEvents, ButtonEventsRunOnTheInstancesUnderTheMouseThenGlobally)
{
    SquareSprite();
    std::vector<LoggedEvent> events;
    // Subtypes 50, 53 and 56 are the global forms of 0, 4 and 7. There is no handler for a right
    // press or a global right button, which is why the right button frame below expects a single
    // line.
    const std::pair<int32_t, const char*> subtypes[] = {{4, "left pressed"},   {53, "global left pressed"},
                                                        {0, "left"},           {50, "global left"},
                                                        {1, "right"},          {3, "no button"},
                                                        {7, "left released"},  {56, "global left released"},
                                                        {60, "wheel up"},      {61, "wheel down"}};
    for (const auto& [subtype, label] : subtypes)
        events.push_back({EVENT_MOUSE, subtype, label});
    datafile::ObjectEntry o = Object("o_mouse", events);
    // Without a shape the instance could not be under the mouse, and only the global events could
    // be told apart.
    o.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    // One instance under the mouse at (105, 105), one away from it.
    OneRoom({Placed(0, kFirst, 100, 100), Placed(0, kFirst + 1, 300, 300)});
    ASSERT_TRUE(Start());

    struct Frame
    {
        const char* what;
        // A bit set: 1 is the left button, 2 the right, and 0 means none is down.
        uint32_t buttons;
        // Zero means that no wheel movement is posted for the frame; the sign selects the wheel up
        // or wheel down event.
        float wheel;
        std::vector<std::string> expected;
    };
    // The frames form one sequence and cannot be reordered: "left released" needs the left button
    // down in the frame before it. In each frame the lines of instance 100001 alone are those that
    // need a hit, while global and wheel events also list 100002, which is at (300, 300). The
    // no-button event still runs in the frame of a release or a wheel turn.
    const Frame frames[] = {
        {"no button", 0, 0, {"no button 100001"}},
        {"left press",
         1,
         0,
         {"left pressed 100001", "global left pressed 100001", "global left pressed 100002", "left 100001",
          "global left 100001", "global left 100002"}},
        {"left held", 1, 0, {"left 100001", "global left 100001", "global left 100002"}},
        {"left released", 0, 0,
         {"no button 100001", "left released 100001", "global left released 100001", "global left released 100002"}},
        {"right held and left not", 2, 0, {"right 100001"}},
        {"wheel", 0, 1, {"no button 100001", "wheel up 100001", "wheel up 100002"}},
        {"wheel down", 0, -1, {"no button 100001", "wheel down 100001", "wheel down 100002"}},
    };
    for (const Frame& f : frames)
    {
        SCOPED_TRACE(f.what);
        Pointer(0, 105, 105, f.buttons);
        if (f.wheel != 0) IO_AddWheelDelta(f.wheel);
        Frames(1);
        EXPECT_EQ(TakeLog(), f.expected);
    }
    // The left button was up in the last frame, so the press posted next is a new one on an
    // instance under the mouse. With the window visible it logged six lines above; hidden, it must
    // log none, the global events included.
    Window_SetVisible(0);
    Pointer(0, 105, 105, 1);
    Frames(1);
    EXPECT_TRUE(TakeLog().empty()) << "nothing while the window is not visible";
    Window_SetVisible(1);
}

// The same window position is tested against two kinds of GUI layer. Each kind is given one
// instance at the GUI position and one at the room position, so using the wrong coordinates would
// turn a miss into a hit and a hit into a miss.
TEST_F(InputEvents, GuiGuiLayerInstancesAreHitInGuiCoordinates)
{
    SquareSprite();
    datafile::ObjectEntry o = Object("o_hud", {{EVENT_MOUSE, 4, "pressed"}});
    o.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    // The room is twice the window: window (105, 105) is room (210, 210) and GUI (105, 105).
    OneRoom({}, 1280, 960);
    ASSERT_TRUE(Start());
    struct Case
    {
        const char* layer;
        float x, y;
        bool hit;
    };
    // The pointer is (105, 105) in GUI coordinates and (210, 210) in room coordinates. A box at
    // 100 covers 100 to 115 and holds only the first; a box at 200 covers 200 to 215 and holds
    // only the second.
    const Case cases[] = {
        {"gui_gui_layer", 100, 100, true},
        {"gui_gui_layer", 200, 200, false},
        {"gui_layer", 100, 100, false},
        {"gui_layer", 200, 200, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.layer) + " at " + std::to_string(c.x));
        CLayer* layer = Layer_Create(Run_Room, 0, c.layer);
        // The pass mask is written directly and before the frame runs, so the hit test already
        // finds the layer in the pass that the case is about.
        layer->passMask = std::string(c.layer) == "gui_gui_layer" ? LAYER_PASS_GUI_GUI : LAYER_PASS_GUI;
        // The layer is given by id because two cases create layers of the same name and the
        // earlier ones are not removed.
        Instance* i = Command_InstanceCreateLayer(0, layer->id, nullptr, nullptr, c.x, c.y);
        // An instance that was not created would also log nothing, and the cases that expect a
        // miss would pass without testing anything.
        ASSERT_NE(i, nullptr);
        Pointer(0, 105, 105, 1);
        Frames(1);
        const std::vector<std::string> log = TakeLog();
        EXPECT_EQ(log.size(), c.hit ? 1u : 0u);
        Command_InstanceDestroy(i);
        // Subtype 4 runs only when the button goes down, so a frame with it up is needed before
        // the next case can press again. The instance is destroyed first to keep it out of later
        // cases.
        Pointer(0, 105, 105, 0);
        Frames(1);
    }
}

TEST_F(InputEvents, EnterAndLeaveRunOncePerCrossing)
{
    SquareSprite();
    datafile::ObjectEntry o = Object("o_hover", {{EVENT_MOUSE, 10, "enter"}, {EVENT_MOUSE, 11, "leave"}});
    o.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    OneRoom({Placed(0, kFirst, 100, 100)});
    ASSERT_TRUE(Start());
    struct Frame
    {
        int32_t x, y;
        std::vector<std::string> expected;
    };
    // Crossings are judged against the frame before. (108, 110) is still inside the box of 100 to
    // 115, so the third frame has no second enter, and the fifth has no second leave because the
    // pointer was already outside.
    const Frame frames[] = {
        {500, 400, {}},
        {105, 105, {"enter 100001"}},
        {108, 110, {}},
        {500, 400, {"leave 100001"}},
        {500, 400, {}},
    };
    for (size_t n = 0; n < std::size(frames); ++n)
    {
        Pointer(0, frames[n].x, frames[n].y, 0);
        Frames(1);
        EXPECT_EQ(TakeLog(), frames[n].expected) << "frame " << n + 1;
    }
    // A new instance away from the mouse gets no leave at its first check.
    Command_InstanceCreateDepth(0, 0, nullptr, nullptr, 300, 300);
    // The pointer is still at (500, 400), outside the new box. The second frame shows that the
    // first check recorded the instance as outside and left no leave pending.
    Frames(2);
    EXPECT_TRUE(TakeLog().empty());
}

// Checks that the walk goes by object index and not by instance id, that enters run before leaves,
// and that an instance destroyed by an enter handler loses the leave it was due.
TEST_F(InputEvents, EnterAndLeaveGoByObjectOrderAcrossObjectsWithOneOrBothEvents)
{
    SquareSprite();
    datafile::ObjectEntry leaveOnly = Object("o_leave", {{EVENT_MOUSE, 11, "leave"}});
    datafile::ObjectEntry both = Object("o_both", {{EVENT_MOUSE, 10, "enter"}, {EVENT_MOUSE, 11, "leave"}});
    datafile::ObjectEntry enterOnly = Object("o_enter", {{EVENT_MOUSE, 10, "enter",
                                                          [](Instance*, Instance*) {
                                                              // Destroying a leaving instance in an enter
                                                              // event keeps it from its leave.
                                                              if (Instance* i = Instance_From(InstanceIdMap_Find(kFirst + 3)))
                                                                  Command_InstanceDestroy(i);
                                                          }}});
    leaveOnly.sprite = both.sprite = enterOnly.sprite = 0;
    // The indexes are o_leave 0, o_both 1 and o_enter 2; the expected orders below follow them.
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{leaveOnly, both, enterOnly};
    // The ids run against the object order on purpose: 100001 is o_enter, 100002 is o_both and
    // 100003 is o_leave. A walk by id would log 100001 before 100002 and fail. 100004 is a second
    // o_leave, set apart to be the one that is destroyed.
    OneRoom({Placed(2, kFirst, 100, 100), Placed(1, kFirst + 1, 100, 100), Placed(0, kFirst + 2, 100, 100),
             Placed(0, kFirst + 3, 300, 300)});
    ASSERT_TRUE(Start());
    // Puts the pointer inside 100004 first. Its object has no enter event, so nothing is logged,
    // but the next move makes a leave due. "leave 100004" is then missing from the log because the
    // enter event of 100001 destroyed the instance.
    Pointer(0, 305, 305, 0);
    Frames(1);
    Pointer(0, 105, 105, 0);
    Frames(1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"enter 100002", "enter 100001"}))
        << "enters by object: o_both, then o_enter";
    // 100001 is also left here but logs nothing, as o_enter has no leave event.
    Pointer(0, 500, 400, 0);
    Frames(1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"leave 100003", "leave 100002"}))
        << "leaves by object: o_leave, then o_both";
}

// The enter and leave check reaches every instance of an object whose list lost one since its last
// walk (the first, a middle or the last one), in the list's order.
TEST_F(InputEvents, EnterAndLeaveReachEveryInstanceLeftInTheList)
{
    SquareSprite();
    datafile::ObjectEntry o = Object("o_hover", {{EVENT_MOUSE, 10, "enter"}, {EVENT_MOUSE, 11, "leave"}});
    o.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    std::vector<datafile::RoomInstance> placed;
    std::vector<int32_t> left;
    // The boxes start at x = 100 to 106 and are 16 wide, so the pointer at x = 107 used below is
    // inside all seven, and each crossing concerns every remaining instance.
    for (int32_t n = 0; n < 7; ++n)
    {
        placed.push_back(Placed(0, kFirst + n, 100 + n, 100));
        left.push_back(kFirst + n);
    }
    OneRoom(placed);
    ASSERT_TRUE(Start());
    // A first frame with the pointer outside gives each instance its first check, so the enters
    // below are real crossings.
    Pointer(0, 500, 400, 0);
    Frames(1);
    // The first, the middle and the last of the seven. The removals add up, so the three rounds
    // expect six, five and four instances.
    for (int32_t gone : {kFirst, kFirst + 3, kFirst + 6})
    {
        SCOPED_TRACE("destroyed " + std::to_string(gone));
        Command_InstanceDestroy(Find(gone));
        // Erasing keeps the order of the remaining ids, which is the order in which the events are
        // expected.
        std::erase(left, gone);
        // The pointer is still outside, so this frame logs nothing and the destroy and the next
        // crossing fall in different frames.
        Frames(1);
        std::vector<std::string> enters, leaves;
        for (int32_t id : left)
        {
            enters.push_back("enter " + std::to_string(id));
            leaves.push_back("leave " + std::to_string(id));
        }
        Pointer(0, 107, 105, 0);
        Frames(1);
        EXPECT_EQ(TakeLog(), enters);
        Pointer(0, 500, 400, 0);
        Frames(1);
        EXPECT_EQ(TakeLog(), leaves);
    }
}

// The held walk passes over the instances whose box lies away from the point and hands over to its
// own steps at the others; what the first hit's event does to the list decides the rest of the walk.
TEST_F(InputEvents, HeldWalkMeetsTheInstancesAnEarlierHeldEventLeftUnderThePoint)
{
    SquareSprite();
    // Eight instances; 1, 3 and 6 under the pointer at (105, 105), the rest away from it.
    const int32_t xs[] = {0, 100, 300, 100, 300, 300, 100, 500};
    struct Case
    {
        const char* what;
        // Run from the held event of place 1, the first instance under the point, while the held
        // walk is still under way. It gets all eight instances by place.
        std::function<void(const std::vector<Instance*>&)> firstHit;
        std::vector<int32_t> held; // by place
        // A place the first press destroys: the held walk after it starts with the list's array cut there.
        int32_t destroyedOnPress = -1;
    };
    // The expected places follow the state of the list at the moment the walk reaches them. Moving
    // place 5 onto the point puts it between 3 and 6, moving place 6 away drops it, and an
    // instance created during the walk is not met in the same frame. With destroyedOnPress 1, the
    // first hit is gone before the held walk starts, so its held event does not run and only 3 and
    // 6 remain.
    const Case cases[] = {
        {"nothing", [](const std::vector<Instance*>&) {}, {1, 3, 6}},
        {"destroys a later one under the point", [](auto& at) { Command_InstanceDestroy(at[3]); }, {1, 6}},
        {"destroys a later one away", [](auto& at) { Command_InstanceDestroy(at[4]); }, {1, 3, 6}},
        {"destroys an earlier one", [](auto& at) { Command_InstanceDestroy(at[0]); }, {1, 3, 6}},
        {"destroys itself", [](auto& at) { Command_InstanceDestroy(at[1]); }, {1, 3, 6}},
        {"destroys every later one",
         [](auto& at)
         {
             for (size_t n = 2; n < at.size(); ++n)
                 Command_InstanceDestroy(at[n]);
         },
         {1}},
        {"moves a later one onto the point", [](auto& at) { at[5]->SetPosition(100, 100); }, {1, 3, 5, 6}},
        {"moves a later one off the point", [](auto& at) { at[6]->SetPosition(400, 100); }, {1, 3}},
        {"creates one on the point",
         [](auto&) { Command_InstanceCreateDepth(0, 0, nullptr, nullptr, 100, 100); },
         {1, 3, 6}},
        {"walks past the array by the links", [](auto&) {}, {3, 6}, 1},
        {"the array cut after the first hit", [](auto&) {}, {1, 3, 6}, 2},
    };
    std::vector<Instance*> at;
    // Null outside the frame being measured. The handlers test it before they read at[1], because
    // the list can be empty or name instances that the clean-up has destroyed.
    const Case* current = nullptr;
    // Press events run before held events in a frame, so a destroy made here changes the list
    // before the held walk begins. It acts only from place 1, to happen once per case.
    auto pressed = [&](Instance* self, Instance*)
    {
        if (current != nullptr && current->destroyedOnPress >= 0 && self == at[1])
            Command_InstanceDestroy(at[static_cast<size_t>(current->destroyedOnPress)]);
    };
    auto held = [&](Instance* self, Instance*)
    {
        if (current != nullptr && self == at[1]) current->firstHit(at);
    };
    datafile::ObjectEntry o =
        Object("o_box", {{EVENT_MOUSE, 4, "pressed", pressed}, {EVENT_MOUSE, 0, "held", held}});
    o.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    OneRoom({});
    ASSERT_TRUE(Start());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        at.clear();
        for (int32_t x : xs)
            at.push_back(Command_InstanceCreateDepth(0, 0, nullptr, nullptr, static_cast<float>(x), 100));
        // The ids are read before the frame, because a handler may destroy the instances that
        // these pointers name.
        std::vector<std::string> expected;
        for (int32_t place : c.held)
            expected.push_back("held " + std::to_string(at[static_cast<size_t>(place)]->m_id));
        current = &c;
        Pointer(0, 105, 105, 1);
        Frames(1);
        std::vector<std::string> log = TakeLog();
        // Each instance under the point also logs a press line, which is not what the cases
        // compare.
        std::erase_if(log, [](const std::string& line) { return !line.starts_with("held"); });
        EXPECT_EQ(log, expected);
        current = nullptr;
        Pointer(0, 105, 105, 0);
        // Taken from the room's list and not from the case's own, since a handler may have
        // destroyed some instances and created another. The pointers are collected first because
        // destroying an instance while following nextActive would change the list under the loop.
        std::vector<Instance*> left;
        for (Instance* i = Run_Room->m_activeInstances.first; i != nullptr; i = i->nextActive)
            left.push_back(i);
        for (Instance* i : left)
            Command_InstanceDestroy(i);
        // Runs with the button up so that the next case's press is a new one; whatever it logs is
        // thrown away.
        Frames(1);
        TakeLog();
    }
}

TEST_F(InputEvents, APressThatDestroysTheOtherInstancesUnderTheMouse)
{
    SquareSprite();
    datafile::ObjectEntry o = Object("o_bomb", {{EVENT_MOUSE, 4, "pressed",
                                                 [](Instance* self, Instance*)
                                                 {
                                                     // The ids are looked up again each time because an
                                                     // instance may already be gone. The test against
                                                     // self keeps the instance whose event is running.
                                                     for (int32_t id = kFirst; id < kFirst + 3; ++id)
                                                     {
                                                         Instance* i = Instance_From(InstanceIdMap_Find(id));
                                                         if (i != nullptr && i != self)
                                                             Command_InstanceDestroy(i);
                                                     }
                                                 }},
                                                {EVENT_MOUSE, 0, "held"}});
    o.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    // The boxes start at 100, 102 and 98 and all contain (105, 105). The first instance pressed
    // destroys the other two, which must then get neither their press nor their held event in that
    // same frame.
    OneRoom({Placed(0, kFirst, 100, 100), Placed(0, kFirst + 1, 102, 102), Placed(0, kFirst + 2, 98, 98)});
    ASSERT_TRUE(Start());
    Pointer(0, 105, 105, 1);
    Frames(1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"pressed 100001", "held 100001"}));
    // The button is still down, so only the held event repeats, and only for the survivor.
    Frames(1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"held 100001"}));
    EXPECT_EQ(Find(kFirst + 1), nullptr);
    EXPECT_EQ(Find(kFirst + 2), nullptr);
}
TEST_F(InputEvents, HeldAndEnterSeeTheBoxesThatEarlierEventsOfTheFrameChanged)
{
    SquareSprite();
    // Gets sprite index 1, which SetMaskIndex uses below. Its box runs from 0 to 31 and not from 0
    // to 15.
    CSprite big = Square(1, 0);
    big.width = big.height = 32;
    big.bboxRight = big.bboxBottom = 31;
    Sprite_Add(big);
    // The global press of o_mover changes the targets before the held and enter walks test them.
    datafile::ObjectEntry target = Object("o_target", {{EVENT_MOUSE, 0, "held"}, {EVENT_MOUSE, 10, "enter"}});
    // Subtype 53 is a global press, so it runs although o_mover has no sprite and cannot be hit.
    // It comes before the held and enter walks of the same frame.
    datafile::ObjectEntry mover = Object("o_mover", {{EVENT_MOUSE, 53, "press", [](Instance*, Instance*) {
                                                          auto at = [](int32_t id) {
                                                              return Instance_From(InstanceIdMap_Find(id));
                                                          };
                                                          at(kFirst)->SetPosition(100, 100);
                                                          at(kFirst + 1)->SetPosition(300, 300);
                                                          // At (80, 80) the small box ends at 95 and misses
                                                          // the pointer at 105; with the larger mask it ends
                                                          // at 111 and holds it.
                                                          at(kFirst + 2)->SetMaskIndex(1);
                                                          // Doubling the scale widens the box in the same way,
                                                          // from 80 to 95 up to 80 to 111.
                                                          at(kFirst + 3)->SetImageXScale(2);
                                                          at(kFirst + 3)->SetImageYScale(2);
                                                      }}});
    target.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{target, mover};
    OneRoom({Placed(0, kFirst, 300, 300), Placed(0, kFirst + 1, 100, 100), Placed(0, kFirst + 2, 80, 80),
             Placed(0, kFirst + 3, 80, 80), Placed(0, kFirst + 4, 100, 100), Placed(0, kFirst + 5, 200, 200),
             Placed(1, kFirst + 6)});
    ASSERT_TRUE(Start());
    // All targets are first checked with the pointer outside, so an enter in the next frame means
    // a crossing that the changed boxes caused or confirmed.
    Pointer(0, 500, 400, 0);
    Frames(1);
    TakeLog();
    // Moved onto the pointer, moved off it, masked by a larger sprite, scaled up, left alone under
    // it, left alone away from it.
    Pointer(0, 105, 105, 1);
    Frames(1);
    // 100002 was under the pointer when the frame began and is missing here because the press
    // moved it away. 100006 was neither touched nor hit. The held lines all come before the enter
    // lines.
    const std::vector<std::string> pressFrame = {"press 100007", "held 100001", "held 100003", "held 100004",
                                                 "held 100005", "enter 100001", "enter 100003", "enter 100004",
                                                 "enter 100005"};
    EXPECT_EQ(TakeLog(), pressFrame);
    // The next frame tests the boxes the press left, now current.
    Frames(1);
    // The held events repeat with the button, while the enters do not, since the pointer stayed
    // inside.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"held 100001", "held 100003", "held 100004", "held 100005"}));
}

// The same edges are expected with the option off and on: 100 and 115 are inside, 99 and 116 are
// outside.
TEST_F(InputEvents, TheWholePixelOptionCountsTheBoxsLastColumnAndRowAsInside)
{
    SquareSprite();
    datafile::ObjectEntry o = Object("o_pixel", {{EVENT_MOUSE, 0, "held"}});
    o.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    OneRoom({});
    ASSERT_TRUE(Start());
    struct Case
    {
        bool wholePixel;
        int32_t x, y;
        bool hit;
    };
    // A 16 x 16 sprite at (100, 100) covers the pixels 100 to 115 either way.
    const Case cases[] = {
        {false, 100, 100, true}, {false, 115, 115, true}, {false, 116, 105, false}, {false, 105, 116, false},
        {false, 99, 105, false}, {true, 100, 100, true},  {true, 115, 115, true},   {true, 116, 105, false},
        {true, 105, 116, false}, {true, 105, 99, false},
    };
    // The option is global to the program, so the value found here is put back after the loop.
    const bool saved = g_GameOptions.wholePixelCollisions;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + (c.wholePixel ? " whole pixel" : ""));
        // Set before the instance is created, so nothing worked out for its box comes from the
        // previous case's setting.
        g_GameOptions.wholePixelCollisions = c.wholePixel;
        Instance* i = Command_InstanceCreateDepth(0, 0, nullptr, nullptr, 100, 100);
        ASSERT_NE(i, nullptr);
        Pointer(0, c.x, c.y, 1);
        // A hit gives one held line per frame, hence two lines for a hit and none for a miss. The
        // second frame also covers an instance that has already been through one.
        Frames(2);
        EXPECT_EQ(TakeLog().size(), c.hit ? 2u : 0u);
        Command_InstanceDestroy(i);
        Pointer(0, c.x, c.y, 0);
        Frames(1);
    }
    g_GameOptions.wholePixelCollisions = saved;
}
} // namespace
