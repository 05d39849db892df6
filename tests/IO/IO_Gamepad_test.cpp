// Gamepad slots over a scripted controller list: connections and their events, the value functions
// behind the built-ins (dead zone, threshold, code tables, the arcade controller), and the mapping
// strings with their start-up reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "FakeControllerSource.h"
#include "Function/Function_Gamepad.h"
#include "IO/IO_Gamepad.h"
#include "IO/IO_GamepadMapping.h"
#include "PostedEvents.h"
#include "SaveArea.h"

namespace
{
// The members are built before SetUp runs, so the reset, the scripted controllers and the event
// capture are in place when the built-ins and the slots are initialised.
class GamepadTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitGamepadFunctions();
        Gamepad_Init();
    }
    static std::string Text(const RValue& v) { return RValue_StringText(&v); }

    EngineReset m_reset;
    FakeControllerSource m_source;
    PostedEvents m_events;
};

// The slot named by each captured event, in posting order. at() throws for an event without a
// pad_index, so a missing field fails the test instead of reading as 0.
std::vector<double> GamepadPadIndices()
{
    std::vector<double> out;
    for (const PostedEvent& e : PostedEvents::List()) out.push_back(e.reals.at("pad_index"));
    return out;
}
} // namespace

TEST_F(GamepadTest, ConnectionsPostTheirEventsAndFillFreeSlots)
{
    // 10 is the controller's own id, not a slot number. It is bound to slot 1, the first one given
    // to controllers, and the built-ins address it by that slot.
    m_source.Connect(10, "Pad Ten");
    Gamepad_Update();
    ASSERT_EQ(PostedEvents::List().size(), 1u);
    EXPECT_EQ(PostedEvents::List()[0].kind, GAMEPAD_SYSTEM_EVENT);
    EXPECT_EQ(PostedEvents::Strings("event_type")[0], "gamepad discovered");
    EXPECT_EQ(GamepadPadIndices(), std::vector<double>{1});
    EXPECT_EQ(Text(Call("gamepad_get_description", {R(1)})), "Pad Ten");
    EXPECT_EQ(Call("gamepad_is_connected", {R(1)}).val, 1);
    EXPECT_EQ(Call("gamepad_button_count", {R(1)}).val, GAMEPAD_BUTTON_COUNT);
    EXPECT_EQ(Call("gamepad_axis_count", {R(1)}).val, GAMEPAD_AXIS_COUNT);

    // A steady controller posts nothing more; its unplugging posts "gamepad lost" once.
    Gamepad_Update();
    PostedEvents::Clear();
    // The button is down when the controller goes away, so the value 0 read afterwards shows that
    // the slot was cleared, not that it had been 0 throughout.
    m_source.Find(10)->buttons[0] = 1.0f;
    Gamepad_Update();
    m_source.Disconnect(10);
    Gamepad_Update();
    // A second pass over the same empty list, to show that the loss is not posted again.
    Gamepad_Update();
    EXPECT_EQ(PostedEvents::Strings("event_type"), std::vector<std::string>{"gamepad lost"});
    EXPECT_EQ(GamepadPadIndices(), std::vector<double>{1});
    EXPECT_EQ(Call("gamepad_is_connected", {R(1)}).val, 0);
    EXPECT_EQ(Call("gamepad_button_value", {R(1), R(0)}).val, 0); // values zeroed
    EXPECT_EQ(Text(Call("gamepad_get_description", {R(1)})), "");

    // Four bound: a fifth waits until a slot frees, then takes that slot.
    PostedEvents::Clear();
    // Ids 1 to 4 take slots 1 to 4 in order. Id 5 finds no free slot and posts no event.
    for (int64_t id = 1; id <= 5; ++id) m_source.Connect(id);
    Gamepad_Update();
    EXPECT_EQ(GamepadPadIndices(), (std::vector<double>{1, 2, 3, 4}));
    PostedEvents::Clear();
    // Frees slot 2 while id 5 is still waiting. Over the two updates slot 2 is first reported lost
    // and then discovered, both with pad_index 2.
    m_source.Disconnect(2);
    Gamepad_Update();
    Gamepad_Update();
    EXPECT_EQ(PostedEvents::Strings("event_type"), (std::vector<std::string>{"gamepad lost", "gamepad discovered"}));
    EXPECT_EQ(GamepadPadIndices(), (std::vector<double>{2, 2}));
    // Slot 2 now holds controller 5: a slot number says nothing about the id bound to it.
    EXPECT_EQ(Gamepad_Get(2)->controller, 5);

    // A restart re-announces every connected slot in slot order (slot 0 is never connected).
    PostedEvents::Clear();
    Gamepad_AnnounceConnected();
    EXPECT_EQ(GamepadPadIndices(), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(PostedEvents::Strings("event_type"), std::vector<std::string>(4, "gamepad discovered"));
}

TEST_F(GamepadTest, DeadZoneScalesAxesOutsideIt)
{
    m_source.Connect(1);
    // Outside the dead zone the size is rescaled to run from 0 to 1 with its sign kept: (0.625 -
    // 0.25) / (1 - 0.25) = 0.5. A value equal to the zone gives 0. A zone of 1 would make that
    // divisor 0; there a full deflection still reads as 1 or -1 and 0.99 as 0.
    struct Case
    {
        double deadZone;
        float value;
        double expected;
    } cases[] = {
        {0.25, 0.625f, 0.5}, {0.25, -0.625f, -0.5}, {0.25, 0.2f, 0.0}, {0.25, 0.25f, 0.0},
        {1.0, 1.0f, 1.0},    {1.0, -1.0f, -1.0},    {1.0, 0.99f, 0.0}, {0.0, 0.2f, 0.2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "dead zone " << c.deadZone << " value " << c.value);
        m_source.Find(1)->axes[0] = c.value;
        Gamepad_Update();
        // Set after the update, so the zone must apply to a reading already taken. In the last
        // case 0.2 arrives while the zone is still 1.0, yet it reads as 0.2 once the zone is 0.
        Call("gamepad_set_axis_deadzone", {R(1), R(c.deadZone)});
        EXPECT_NEAR(Call("gamepad_axis_value", {R(1), R(32785)}).val, c.expected, 1e-6);
        EXPECT_NEAR(Call("gamepad_axis_value", {R(1), R(0)}).val, c.expected, 1e-6); // a raw index
    }
    // A refused value leaves the zone as it was, here the 0.0 of the last case.
    EXPECT_EQ(ErrorOfCall("gamepad_set_axis_deadzone", {R(1), R(-0.1)}), "Axis dead zone is outside the accepted range");
    EXPECT_NEAR(Call("gamepad_get_axis_deadzone", {R(1)}).val, 0.0, 1e-9);
}

TEST_F(GamepadTest, ThresholdDecidesHeldPressedAndReleased)
{
    // 1.5 raises the error and is not stored, so the threshold still reads as its default, 0.5.
    EXPECT_EQ(ErrorOfCall("gamepad_set_button_threshold", {R(1), R(1.5)}),
              "Button threshold is outside the accepted range");
    EXPECT_NEAR(Call("gamepad_get_button_threshold", {R(1)}).val, 0.5, 1e-9);

    // Threshold 0: a disconnected pad's in-range buttons read as held (0 >= 0), out of range not.
    Call("gamepad_set_button_threshold", {R(3), R(0)});
    EXPECT_EQ(Call("gamepad_is_connected", {R(3)}).val, 0);
    EXPECT_EQ(Call("gamepad_button_check", {R(3), R(0)}).val, 1);
    // GAMEPAD_BUTTON_COUNT is one past the last index. The range test has to come before the
    // comparison, or a threshold of 0 would make this button held too.
    EXPECT_EQ(Call("gamepad_button_check", {R(3), R(GAMEPAD_BUTTON_COUNT)}).val, 0);
    EXPECT_EQ(Call("gamepad_button_check", {R(9), R(0)}).val, 0); // no such device

    // A press goes down, is held, then released, through the face-button code (A pressed: 11).
    m_source.Connect(1);
    // Binds the controller with its button up, so the first step below is a change from up to
    // down.
    Gamepad_Update();
    // Held means at or above the threshold of 0.5, and pressed and released compare with the
    // update before. The second 1 is held but no longer pressed, 0.4 falls below 0.5 and is a
    // release, and 0 after it is no second release.
    struct Step
    {
        float a;
        bool down, pressed, released;
    } steps[] = {{1, true, true, false}, {1, true, false, false}, {0.4f, false, false, true}, {0, false, false, false}};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.a);
        m_source.Find(1)->buttons[11] = s.a;
        Gamepad_Update();
        EXPECT_EQ(Call("gamepad_button_check", {R(1), R(32769)}).val, s.down);
        EXPECT_EQ(Call("gamepad_button_check_pressed", {R(1), R(32769)}).val, s.pressed);
        EXPECT_EQ(Call("gamepad_button_check_released", {R(1), R(32769)}).val, s.released);
    }
}

TEST_F(GamepadTest, CodeTablesFollowTheKindAndTheArcadeController)
{
    ControllerReading& extended = m_source.Connect(1);
    extended.buttons[21] = 0.75f; // left trigger
    ControllerReading& standard = m_source.Connect(2, "Old Pad", GAMEPAD_KIND_STANDARD);
    standard.buttons[11] = 1.0f;
    Gamepad_Update();

    // The index a code maps to, with -1 for no such button. Device 1 is extended, 2 standard and
    // without triggers, 0 the arcade controller with a table of its own, 3 not connected and 7 out
    // of range. A small number such as 5 is taken as a raw index and passes through.
    struct Case
    {
        int32_t device, code, index;
    } cases[] = {
        {1, 32775, 21}, {2, 32775, -1}, {2, 32776, -1}, {2, 32769, 11}, {1, 32777, 25}, {1, 32778, 6},
        {1, 32784, 20}, {1, 32785, -1}, {0, 32769, 0},  {0, 32776, 7},  {0, 32777, -1}, {3, 32769, -1},
        {7, 32769, -1}, {1, 5, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Gamepad_MapButton(c.device, c.code), c.index) << c.device << " " << c.code;
    EXPECT_EQ(Gamepad_MapAxis(2, 32785), -1); // a standard pad has no sticks
    EXPECT_EQ(Gamepad_MapAxis(1, 32788), 3);
    // The result packs a flag with the index: axis 1, to be negated when read. A caller has to
    // mask the flag off before using the value as an index.
    EXPECT_EQ(Gamepad_MapAxis(0, 32786), GAMEPAD_AXIS_NEGATE | 1);

    EXPECT_EQ(Text(Call("gamepad_get_description", {R(2)})), "Old Pad");
    EXPECT_EQ(Call("gamepad_button_count", {R(2)}).val, GAMEPAD_STANDARD_BUTTON_COUNT);
    EXPECT_EQ(Call("gamepad_axis_count", {R(2)}).val, 0);
    // Code 32775 maps to -1 on this pad, and both the check and the value read it as 0 instead of
    // using it as an index.
    EXPECT_EQ(Call("gamepad_button_check", {R(2), R(32775)}).val, 0);
    EXPECT_EQ(Call("gamepad_button_value", {R(2), R(32775)}).val, 0);
    EXPECT_EQ(Call("gamepad_button_check", {R(2), R(32769)}).val, 1);
    EXPECT_NEAR(Call("gamepad_button_value", {R(1), R(32775)}).val, 0.75, 1e-6);

    // The arcade controller: bit 1 down steps axis 1 up, which code 32786 reads negated.
    Gamepad_ICadeEvent(1, true);
    Gamepad_ICadeEvent(32, true); // button 0
    Gamepad_Update();
    EXPECT_EQ(Call("gamepad_axis_value", {R(0), R(32786)}).val, -1);
    EXPECT_EQ(Call("gamepad_button_check_pressed", {R(0), R(32769)}).val, 1);
    // Slot 0 gives axis and button values although it reports itself as not connected, so a caller
    // can't use the connection check to decide whether to read it.
    EXPECT_EQ(Call("gamepad_is_connected", {R(0)}).val, 0);
    Gamepad_ICadeEvent(1, false);
    Gamepad_Update();
    EXPECT_EQ(Call("gamepad_axis_value", {R(0), R(32786)}).val, 0);
}

TEST_F(GamepadTest, AnAxisReadAsAButton)
{
    // With the default threshold of 0.5, -0.8 counts as down when the negative half is asked for,
    // and its value is the size, 0.8. Without GAMEPAD_AXIS_NEGATIVE the same axis is not down.
    m_source.Connect(1).axes[2] = -0.8f;
    Gamepad_Update();
    Gamepad* pad = Gamepad_Get(1);
    EXPECT_TRUE(pad->ButtonDown(GAMEPAD_AXIS_AS_BUTTON | GAMEPAD_AXIS_NEGATIVE | 2));
    EXPECT_FALSE(pad->ButtonDown(GAMEPAD_AXIS_AS_BUTTON | 2));
    EXPECT_NEAR(pad->ButtonValue(GAMEPAD_AXIS_AS_BUTTON | GAMEPAD_AXIS_NEGATIVE | 2), 0.8, 1e-6);
    EXPECT_EQ(pad->ButtonValue(GAMEPAD_AXIS_AS_BUTTON | 9), 0.0f); // beyond the axes
    // -1 has the flag bits set as well, since it has every bit set, yet it must read as no button
    // and not as an axis.
    EXPECT_FALSE(pad->ButtonDown(-1));
}

TEST_F(GamepadTest, MappingStringsParseAndPrint)
{
    ConsoleCapture console;
    // The text needs a field after the name, or it does not parse. A field without a colon, as
    // "oops", ends the parse but keeps what came before. Unknown names and empty values are
    // skipped, and names match in any case. Printing uses the fixed element order, so dpup comes
    // before leftx, and drops "~" and "+": a0~ prints as a0.
    struct Case
    {
        const char* text;
        const char* printed; // null: does not parse
    } cases[] = {
        {"03000000abcd,Pad,a:b0,b:b1,leftx:a0~,dpup:h0.1", "03000000abcd,Pad,platform:Windows,a:b0,b:b1,dpup:h0.1,leftx:a0,"},
        {"abc,name", nullptr},
        {"g,n,a:b2,oops,b:b3", "g,n,platform:Windows,a:b2,"},
        {"g,n,platform:Mac OS X", "g,n,platform:Mac OS X,"},
        {"g,n,platform:LINUX,A:b4,nosuch:b1,a:", "g,n,platform:linux,a:b4,"},
        {"g,n,-lefty:+a3,x:x5", "g,n,platform:Windows,-lefty:a3,"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ControllerMapping* m = ControllerMapping_Parse(c.text);
        // Compares null with null first, so a wrong result stops the test here and the pointer is
        // not used below.
        ASSERT_EQ(m != nullptr, c.printed != nullptr);
        if (m == nullptr) continue;
        EXPECT_EQ(ControllerMapping_ToString(*m), c.printed);
        // The parser hands over a mapping that the caller owns; these are not put in the shared
        // list.
        delete m;
    }
    // From the last case: "x" is no known kind of input, so the value is reported and the element
    // stays unmapped, while the rest of the string is kept.
    EXPECT_NE(console.Text().find("Unable to parse gamepad mapping value - x5"), std::string::npos);

    ControllerMapping* pad = ControllerMapping_Parse("03000000abcd,Pad,a:b0,b:b1,leftx:a0~,dpup:h0.1");
    // Elements have fixed places: 16 is leftx, 12 dpup and 2 x. The inversion that printing leaves
    // out is kept here as a modifier, and the mask of h0.1 is the number after the dot.
    const MappingElement& leftx = pad->elements[16];
    EXPECT_EQ(leftx.kind, MAPPING_AXIS);
    EXPECT_EQ(leftx.modifiers, MAPPING_INVERT);
    EXPECT_EQ(pad->elements[12].hatMask, 1);
    EXPECT_EQ(pad->platform, MAPPING_PLATFORM_RUNNER);
    // A name that the string does not mention gets the unmapped kind and index -1, so it can't be
    // mistaken for button 0.
    EXPECT_EQ(pad->elements[2].kind, MAPPING_UNMAPPED);
    EXPECT_EQ(pad->elements[2].index, -1);
    delete pad;
}

TEST_F(GamepadTest, MappingsAttachToSlotsAndFillTheList)
{
    // A missing mapping, a bad slot and a missing guid come back as ordinary text, not as errors,
    // so a caller has to compare strings.
    EXPECT_EQ(Text(Call("gamepad_get_mapping", {R(1)})), "no mapping");
    EXPECT_EQ(Text(Call("gamepad_get_mapping", {R(5)})), "device index out of range");
    EXPECT_EQ(Text(Call("gamepad_get_guid", {R(1)})), "none");
    Call("gamepad_test_mapping", {R(1), Str("g,n,a:b1")});
    EXPECT_EQ(Text(Call("gamepad_get_mapping", {R(1)})), "g,n,platform:Windows,a:b1,");
    // A string that does not parse still replaces the mapping: the slot ends with none, not with
    // the one set before.
    Call("gamepad_test_mapping", {R(1), Str("bad")});
    EXPECT_EQ(Text(Call("gamepad_get_mapping", {R(1)})), "no mapping");
    Call("gamepad_test_mapping", {R(1), Str("g,n,b:b2")});
    Call("gamepad_remove_mapping", {R(1)});
    EXPECT_EQ(Text(Call("gamepad_get_mapping", {R(1)})), "no mapping");

    ConsoleCapture console;
    // A string that can't be parsed is reported on the console and adds nothing to the list, which
    // is why the list below is still empty.
    Call("gamepad_add_hardware_mapping_from_string", {Str("nocomma")});
    EXPECT_NE(console.Text().find("Unable to parse mapping string - nocomma\n"), std::string::npos);
    EXPECT_EQ(Text(Call("gamepad_get_hardware_mappings")), "");

    SaveArea area;
    // Mixes a comment, a CRLF ending, an empty line, a lone carriage return and a last line
    // without an ending. Two lines hold mappings, so the call returns 2.
    SaveArea::Put(area.SavePath("pads.txt"), "# comment line\r\nguid1,First,a:b0\n\n\rguid2,Second,b:b1");
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_file", {Str("pads.txt")}).val, 2);
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_file", {Str("missing.txt")}).val, 0);
    // New mappings go in at the head of the list, so the later line, guid2, prints first. The
    // missing file added none.
    EXPECT_EQ(Text(Call("gamepad_get_hardware_mappings")),
              "guid2,Second,platform:Windows,b:b1,\nguid1,First,platform:Windows,a:b0,\n");
}

TEST_F(GamepadTest, StartUpReadsTheSaveAreaFileAndTheEnvironment)
{
    SaveArea area;
    SaveArea::Put(area.SavePath("gamecontrollerdb.txt"), "# db\nfile1,FromFile,a:b3\n");
    ASSERT_EQ(setenv("SDL_GAMECONTROLLERCONFIG", "env1,FromEnv,b:b4", 1), 0);
    // SetUp has already run this once, before the file and the variable existed, so it is run
    // again to read them.
    InitGamepadFunctions();
    // The environment belongs to the whole process, so the variable is removed at once and later
    // tests do not read it.
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    // With new entries put at the head, env1 before file1 means that the file was read first and
    // the environment after it.
    EXPECT_EQ(Text(Call("gamepad_get_hardware_mappings")),
              "env1,FromEnv,platform:Windows,b:b4,\nfile1,FromFile,platform:Windows,a:b3,\n");
    const ControllerMapping* head = ControllerMapping_ListHead();
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->inList);
}

// A controller's d-pad is its hat 0, as bits (up 1, right 2, down 4, left 8); a diagonal sets two.
TEST_F(GamepadTest, TheDpadReadsAsHatZero)
{
    ControllerReading& pad = m_source.Connect(1);
    Gamepad_Update();
    EXPECT_EQ(Call("gamepad_hat_count", {R(1)}).val, 1);
    // The values for the four buttons and the bits they should give: up and left is 1 + 8 = 9. 0.4
    // is under the default threshold of 0.5, so it sets no bit.
    struct HatCase
    {
        const char* what;
        float up, down, left, right;
        double hat0;
    } const cases[] = {
        {"at rest", 0, 0, 0, 0, 0},
        {"up", 1, 0, 0, 0, 1},
        {"right", 0, 0, 0, 1, 2},
        {"down", 0, 1, 0, 0, 4},
        {"left", 0, 0, 1, 0, 8},
        {"up and left", 1, 0, 1, 0, 9},
        {"below the threshold", 0.4f, 0, 0, 0, 0},
    };
    for (const HatCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The buttons run up, down, left, right while the hat bits run up, right, down, left, so
        // button 18 gives 4 and button 20 gives 2.
        m_source.Find(1)->buttons[17] = c.up;
        m_source.Find(1)->buttons[18] = c.down;
        m_source.Find(1)->buttons[19] = c.left;
        m_source.Find(1)->buttons[20] = c.right;
        Gamepad_Update();
        EXPECT_EQ(Call("gamepad_hat_value", {R(1), R(0)}).val, c.hat0);
        EXPECT_EQ(Call("gamepad_hat_value", {R(1), R(1)}).val, 0) << "only hat 0";
    }
    (void)pad;
    // The arcade controller has no d-pad buttons, so no hat.
    EXPECT_EQ(Call("gamepad_hat_count", {R(0)}).val, 0);
    EXPECT_EQ(Call("gamepad_hat_value", {R(0), R(0)}).val, 0);
}
