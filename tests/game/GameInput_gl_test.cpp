// The game's input in the running game: the input manager's consumption, sticks, hat and
// controller list through the real asynchronous events, the phone and desktop binding tables over
// injected keys, fingers and controllers (read frame by frame from a test state's update, between
// the manager's Update and PostUpdate), the touch movement zone, the basic buttons update, the
// turned-display pointers and the controller display mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "FakeControllerSource.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "Platform/MemoryManager.h"
#include "scripts/BuildAnswers.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Real;
using host::HostInputType;
// `Real` is taken from gamefixture and reads a script value back as a number, so this second name
// is needed for the opposite direction, making a script value from a number.
constexpr auto InReal = qfl::Real;

// USB HID usages of the keys the tables use.
constexpr int32_t kHidA = 0x04, kHidW = 0x1A, kHidEnter = 0x28, kHidEscape = 0x29, kHidBackspace = 0x2A,
                  kHidTab = 0x2B, kHidSpace = 0x2C;

// The order matters: Firing walks this array, so expected lists are written in this order. For W
// that is {"up", "jump"}; {"jump", "up"} would fail the comparison.
const char* const kInputNames[] = {"left", "right",           "up", "down", "jump", "select", "pause",
                                   "quit", "includeinrandom", "any"};

// What the test built-ins answer: the scripted hat, the counting binding's calls, the clicks.
struct InputScript
{
    // A sum of direction bits: the tests see 1 as up and 8 as left, so 9 holds both at once.
    double hat = 0;
    int32_t counted = 0;
    // One [x, y] pair per stick built-in. The built-ins read it with `at`, so the list must be
    // filled before a manager asks a defined stick, or the lookup throws.
    std::vector<std::array<double, 2>> sticks;
};
// The built-ins are lambdas without captures, so they can reach the test's values only through
// shared state such as this single instance. InputGame resets it on construction and destruction,
// so one test's hat or count does not leak into the next.
InputScript& InScript()
{
    static InputScript script;
    return script;
}

// test_input_hat: the scripted hat; test_input_true: true; test_input_count: counts its calls
// and gives false; test_input_stickN: scripted stick N; test_input_click(arg): logs "click:<arg>".
void InputAddBuiltins()
{
    int32_t id = -1;
    // Registered functions outlast one test, and each InputGame comes through here. The seven
    // names are added together, so finding the first one means the rest are there as well.
    if (Code_Function_Find("test_input_hat", &id)) return;
    Code_Function_Add(
        "test_input_hat",
        [](RValue* result, QFLObject*, QFLObject*, int32_t, RValue*) { *result = qfl::Real(InScript().hat); },
        0);
    Code_Function_Add(
        "test_input_true",
        [](RValue* result, QFLObject*, QFLObject*, int32_t, RValue*) { *result = qfl::Bool(true); }, 0);
    Code_Function_Add(
        "test_input_count",
        [](RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
        {
            // The call is counted before false is returned, so a test can tell "asked and said no"
            // apart from "not asked at all".
            ++InScript().counted;
            *result = qfl::Bool(false);
        },
        0);
    Code_Function_Add(
        "test_input_click",
        [](RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
        {
            // The click gives no result; its effect is the log line. The argument count is checked
            // first, so a click without an argument logs "click:none" instead of reading past the
            // arguments.
            result->Clear();
            gamefixture::Log().push_back("click:" + (argc > 0 ? gamefixture::TextOfValue(args[0]) : "none"));
        },
        -1);
    Code_Function_Add(
        "test_input_stick0",
        [](RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
        {
            // The stick number is fixed in each of the three built-ins, because a binding is
            // called without arguments and could not say which stick it means.
            const auto& v = InScript().sticks.at(0);
            *result = Builtin("array_create", {qfl::Real(2), qfl::Real(0)});
            Builtin("array_set", {*result, qfl::Real(0), qfl::Real(v[0])});
            Builtin("array_set", {*result, qfl::Real(1), qfl::Real(v[1])});
        },
        0);
    Code_Function_Add(
        "test_input_stick1",
        [](RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
        {
            const auto& v = InScript().sticks.at(1);
            *result = Builtin("array_create", {qfl::Real(2), qfl::Real(0)});
            Builtin("array_set", {*result, qfl::Real(0), qfl::Real(v[0])});
            Builtin("array_set", {*result, qfl::Real(1), qfl::Real(v[1])});
        },
        0);
    Code_Function_Add(
        "test_input_stick2",
        [](RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
        {
            const auto& v = InScript().sticks.at(2);
            *result = Builtin("array_create", {qfl::Real(2), qfl::Real(0)});
            Builtin("array_set", {*result, qfl::Real(0), qfl::Real(v[0])});
            Builtin("array_set", {*result, qfl::Real(1), qfl::Real(v[1])});
        },
        0);
}

// The three answers of every name in one frame.
struct InputAnswers
{
    // These are independent answers, not one state: the first frame of a press has held and
    // pressed set, and the frame of letting go has released set and held clear.
    bool held = false, pressed = false, released = false;
    bool operator==(const InputAnswers&) const = default;
};
using InputFrameAnswers = std::map<std::string, InputAnswers>;

// The running game with a probe state on top that asks every name in each frame's update.
class InputGame
{
  public:
    // Sets up in a fixed order: the built-ins must exist before a test binds them, and the script
    // is cleared before any frame can read it. If the game is not ready the probe state is not
    // pushed, so each test asserts Ready() before going on.
    InputGame()
    {
        InputAddBuiltins();
        InScript() = {};
        if (!game.Ready()) return;
        game.Frames(2);
        F().CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState,
                       game.State("probe", true));
        // The hook keeps `this`, so an InputGame has to stay where it was built while frames run;
        // the tests hold it as a local and pass it by reference.
        gamefixture::Hooks()["probe:OnUpdate"] = [this](QFLObject*)
        {
            // Without this, answers of the last frame would survive. With probeAll off the map
            // stays empty, and a lookup then gives three false answers.
            answers.clear();
            if (beforeAsking) beforeAsking();
            if (!probeAll)
            {
                if (onUpdate) onUpdate();
                return;
            }
            for (const char* name : kInputNames)
            {
                InputAnswers& a = answers[name];
                // Held and pressed are asked before released because asking for the release lifts
                // a consumption; the other order could change the held answer within the same
                // frame.
                a.held = Ask(game::var::CheckButton, name);
                a.pressed = Ask(game::var::CheckButtonPressed, name);
                a.released = Ask(game::var::CheckButtonReleased, name);
            }
            // Runs after the answers are stored, so whatever a test does here cannot change what
            // the probe recorded for this frame.
            if (onUpdate) onUpdate();
        };
    }
    ~InputGame() { InScript() = {}; }

    qfl::Frame& F() { return game.Call().frame; }
    // Read from the global at each use, not stored, because the desktop test swaps in managers of
    // its own and the probe must then ask those.
    RValue Manager() { return qfl::Global(game::glob::inputManager); }
    bool Ask(const qfl::MemberName& check, const char* name)
    {
        return qfl::Truth(F().CallMember(Manager(), check, qfl::Text(name)));
    }
    // The names that gave `which` in the last frame.
    std::vector<std::string> Firing(bool InputAnswers::*which)
    {
        // Looking a name up with [] adds an all-false entry if it was not asked, so an unasked
        // name counts as not firing.
        std::vector<std::string> names;
        for (const char* name : kInputNames)
            if (answers[name].*which) names.push_back(name);
        return names;
    }
    void Frame() { game.Frames(1); }
    // The bus events posted since the last drain.
    std::vector<int32_t> DrainBus()
    {
        // Goes from the first o_GameManager instance to its message bus and that bus's queue.
        // Draining removes what it returns, so a test that cares about one action drains once
        // before it to drop older events and once after it to read the result.
        const RValue gm = Builtin("instance_find", {game::obj::o_GameManager.Ref(), InReal(0)});
        const RValue queue = qfl::Get(qfl::Get(gm, game::var::mMessageBus), game::var::mEventQueue);
        std::vector<int32_t> events;
        while (gamefixture::Number(Builtin("ds_queue_size", {queue})) > 0)
            events.push_back(
                gamefixture::Number(qfl::Get(Builtin("ds_queue_dequeue", {queue}), game::var::evt)));
        return events;
    }

    gamefixture::Game game;
    InputFrameAnswers answers;
    std::function<void()> onUpdate;
    // Run in the probe's update before it asks (after the frame start's input update).
    std::function<void()> beforeAsking;
    // Asking every name's release ends any consumption: a consumption test asks only its own.
    bool probeAll = true;
};

int32_t InputCount(const std::vector<int32_t>& events, int32_t evt)
{
    return static_cast<int32_t>(std::count(events.begin(), events.end(), evt));
}
} // namespace

// The lambda below runs inside the frame and the booleans steer it from outside: set a flag, run a
// frame, then read what the lambda stored.
TEST(GameInput, AConsumedButtonStaysUpUntilLetGo)
{
    InputGame in;
    ASSERT_TRUE(in.game.Ready());
    in.probeAll = false;
    // Asking for the release ends a consumption, so the held frames do not ask for it.
    bool consume = false, releaseFirst = false, askRelease = false;
    bool held = false, pressed = false, released = false, heldAfterRelease = false;
    in.onUpdate = [&]
    {
        // Consuming comes before the questions, so a press is already swallowed in the very frame
        // in which it arrives.
        if (consume) in.F().CallMember(in.Manager(), game::var::ConsumeInput, qfl::Text("jump"));
        // Here the release is asked first on purpose. The key is still down, so the answer is
        // false, but the question itself lifts the consumption and the held check right after it
        // becomes true.
        if (releaseFirst)
        {
            released = in.Ask(game::var::CheckButtonReleased, "jump");
            heldAfterRelease = in.Ask(game::var::CheckButton, "jump");
        }
        held = in.Ask(game::var::CheckButton, "jump");
        pressed = in.Ask(game::var::CheckButtonPressed, "jump");
        // Asked last, so that lifting the consumption cannot alter the held and pressed answers
        // taken just above.
        if (askRelease) released = in.Ask(game::var::CheckButtonReleased, "jump");
    };
    // Space goes down and is consumed in its first frame; it stays swallowed while held.
    in.game.Key(true, kHidSpace, ' ');
    consume = true;
    in.Frame();
    EXPECT_FALSE(held);
    EXPECT_FALSE(pressed);
    consume = false;
    // Several frames, since a consumption that lasted for one frame only would pass the first
    // check and let the held key through in the next one.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE("held frame " + std::to_string(i));
        in.Frame();
        EXPECT_FALSE(held);
        EXPECT_FALSE(pressed);
    }
    // Let go: the frame start frees it and the release is seen.
    in.game.Key(false, kHidSpace);
    askRelease = true;
    in.Frame();
    EXPECT_TRUE(released);
    EXPECT_FALSE(held);
    askRelease = false;

    // Consumed and held: asking for the release frees it at once.
    in.game.Key(true, kHidSpace, ' ');
    // A plain frame passes before consuming, so this time the consumption meets a key that is
    // already held and not a fresh press.
    in.Frame();
    consume = true;
    releaseFirst = true;
    in.Frame();
    EXPECT_FALSE(released);
    EXPECT_TRUE(heldAfterRelease);
    consume = false;
    releaseFirst = false;
    in.game.Key(false, kHidSpace);
    in.Frame();

    // Consumed while up: free from the next frame's start.
    const RValue consumed = qfl::Get(in.Manager(), game::var::mConsumed);
    // This runs between frames, with the key up. The name stays in the mConsumed map until the
    // next frame starts, which is why the map is checked on both sides of one Frame().
    in.F().CallMember(in.Manager(), game::var::ConsumeInput, qfl::Text("pause"));
    EXPECT_TRUE(qfl::Truth(Builtin("ds_map_exists", {consumed, qfl::Text("pause")})));
    in.Frame();
    EXPECT_FALSE(qfl::Truth(Builtin("ds_map_exists", {consumed, qfl::Text("pause")})));
}

// Works on a second manager that is not installed as the global one. It starts without buttons,
// sticks or hat, and its methods are called directly, so no frame of the game changes its stored
// values between two checks.
TEST(GameInput, TheFirstTrueBindingEndsTheCheckAndTheStrongestStickWins)
{
    InputGame in;
    ASSERT_TRUE(in.game.Ready());
    const RValue manager = in.game.Keep(in.F().New(game::cls::InputManager));
    // The same built-in serves as all three checks of the binding, so held, pressed and released
    // go through the same counter or the same constant answer.
    auto binding = [&](const char* check)
    {
        return in.F().New(game::cls::ButtonObject, gamefixture::BuiltinId(check),
                          gamefixture::BuiltinId(check), gamefixture::BuiltinId(check));
    };
    in.F().CallMember(manager, game::var::DefineButton, qfl::Text("probe"), binding("test_input_true"));
    // Defining a name again appends a binding and does not replace the first. "probe" is [true,
    // count] and "counted" is [count, true], the same two bindings in opposite order.
    in.F().CallMember(manager, game::var::DefineButton, qfl::Text("probe"), binding("test_input_count"));
    in.F().CallMember(manager, game::var::DefineButton, qfl::Text("counted"), binding("test_input_count"));
    in.F().CallMember(manager, game::var::DefineButton, qfl::Text("counted"), binding("test_input_true"));
    EXPECT_TRUE(qfl::Truth(in.F().CallMember(manager, game::var::CheckButton, qfl::Text("probe"))));
    EXPECT_TRUE(qfl::Truth(in.F().CallMember(manager, game::var::CheckButtonPressed, qfl::Text("probe"))));
    // The true binding comes first in "probe", so two checks leave the counter at 0: the second
    // binding was not reached.
    EXPECT_EQ(InScript().counted, 0);
    EXPECT_TRUE(qfl::Truth(in.F().CallMember(manager, game::var::CheckButtonReleased, qfl::Text("counted"))));
    // In "counted" the false binding is asked once, giving 1, and the check then goes on to the
    // true one.
    EXPECT_EQ(InScript().counted, 1);

    auto value = [&]
    {
        const RValue v = in.F().CallMember(manager, game::var::GetJoystickValue);
        return std::array<double, 2>{Real(Builtin("array_get", {v, InReal(0)})),
                                     Real(Builtin("array_get", {v, InReal(1)}))};
    };
    // No stick, no hat: [0, 0] and 0, and PostUpdate stores them.
    EXPECT_EQ(value(), (std::array<double, 2>{0, 0}));
    EXPECT_EQ(Real(in.F().CallMember(manager, game::var::GetHatValue)), 0);
    in.F().CallMember(manager, game::var::PostUpdate);
    EXPECT_EQ(Real(Builtin("array_get", {qfl::Get(manager, game::var::mJoystickPrevValues), InReal(0)})), 0);
    EXPECT_EQ(Real(qfl::Get(manager, game::var::mHatPrevValue)), 0);
    // At rest the value is the class's one still stick: a frame's PostUpdate makes no new array.
    const int64_t allocationsBefore = MemoryManager::ThreadAllocationCount();
    in.F().CallMember(manager, game::var::PostUpdate);
    EXPECT_EQ(MemoryManager::ThreadAllocationCount() - allocationsBefore, 0);
    EXPECT_EQ(value(), (std::array<double, 2>{0, 0}));

    // The lengths are 0.5, 0.5 and 0.6. With the first two defined the result stays [0.5, 0], so a
    // later stick has to be strictly longer to win; the third is, and takes over.
    InScript().sticks = {{0.5, 0}, {0, -0.5}, {0.6, 0}};
    in.F().CallMember(manager, game::var::DefineJoyStick, gamefixture::BuiltinId("test_input_stick0"));
    in.F().CallMember(manager, game::var::DefineJoyStick, gamefixture::BuiltinId("test_input_stick1"));
    EXPECT_EQ(value(), (std::array<double, 2>{0.5, 0})) << "equal lengths: the earlier stick";
    in.F().CallMember(manager, game::var::DefineJoyStick, gamefixture::BuiltinId("test_input_stick2"));
    EXPECT_EQ(value(), (std::array<double, 2>{0.6, 0}));
    InScript().hat = 9;
    in.F().CallMember(manager, game::var::DefineHat, gamefixture::BuiltinId("test_input_hat"));
    in.F().CallMember(manager, game::var::PostUpdate);
    // The stored previous values must now match the stick that won and the scripted hat. They are
    // what the next frame's edges are measured against.
    EXPECT_EQ(Real(Builtin("array_get", {qfl::Get(manager, game::var::mJoystickPrevValues), InReal(0)})),
              0.6);
    EXPECT_EQ(Real(qfl::Get(manager, game::var::mHatPrevValue)), 9);

    // Destroy frees every map and list.
    const RValue lists[] = {qfl::Get(manager, game::var::mJoysticks),
                            qfl::Get(manager, game::var::mGamepadIDs),
                            qfl::Get(manager, game::var::_toRemove)};
    // The handles are read before Destroy, because afterwards the check needs the old ids to ask
    // whether the structures behind them are gone.
    const RValue maps[] = {qfl::Get(manager, game::var::mButtons), qfl::Get(manager, game::var::mConsumed),
                           qfl::Get(manager, game::var::mKeybind)};
    // mButtons is a map whose values are lists, one per button name. Freeing the map alone would
    // leave those lists behind, so one of them is checked too.
    const RValue probeList = Builtin("ds_map_find_value", {maps[0], qfl::Text("probe")});
    in.F().CallMember(manager, game::var::Destroy);
    // The second argument of ds_exists selects the kind of structure: 2 for the lists here, 1 for
    // the maps below.
    for (const RValue& list : lists)
        EXPECT_FALSE(qfl::Truth(Builtin("ds_exists", {list, InReal(2)})));
    EXPECT_FALSE(qfl::Truth(Builtin("ds_exists", {probeList, InReal(2)})));
    for (const RValue& map : maps)
        EXPECT_FALSE(qfl::Truth(Builtin("ds_exists", {map, InReal(1)})));
}

TEST(GameInput, BadNamesAndBindingsStopWithTheEnginesErrors)
{
    InputGame in;
    ASSERT_TRUE(in.game.Ready());
    const RValue manager = in.game.Keep(in.F().New(game::cls::InputManager));
    // "hollow" is a defined name whose binding was built without any check functions. It gets past
    // the lookup of the name and fails one step later, when the check is called.
    in.F().CallMember(manager, game::var::DefineButton, qfl::Text("hollow"),
                      in.F().New(game::cls::ButtonObject));
    // Returns the error text instead of letting it escape. "<no error>" and "<no message>" are
    // kept apart, so a failed expectation shows whether nothing was thrown or the thrown value had
    // no message.
    auto message = [&](const qfl::MemberName& method, const char* name)
    {
        try
        {
            in.F().CallMember(manager, method, qfl::Text(name));
        }
        catch (const KQQFLException& e)
        {
            const RValue* member = e.Value().pObj->FindMember("message");
            return member != nullptr ? gamefixture::TextOfValue(*member) : std::string("<no message>");
        }
        return std::string("<no error>");
    };
    // An unknown name has no list of bindings, and each of the four methods passes that missing
    // value to ds_list_size, so one expected text serves them all.
    for (const qfl::MemberName* method : {&game::var::CheckButton, &game::var::CheckButtonPressed,
                                          &game::var::CheckButtonReleased, &game::var::ConsumeInput})
    {
        const std::string text = message(*method, "nothing");
        EXPECT_NE(text.find("ds_list_size argument 1 incorrect type"), std::string::npos) << text;
    }
    EXPECT_NE(message(game::var::CheckButton, "hollow").find("argument is not a method, unable to call"),
              std::string::npos);
    // Maps and lists are released by hand in this engine; dropping the manager object does not
    // free them.
    in.F().CallMember(manager, game::var::Destroy);
}

// Controllers through the platform's events: the list in discovery order, the MFi flag and its
// events, a second announcement of a listed pad.
TEST(GameInput, ControllersComeAndGoThroughTheSystemEvents)
{
    // Declared before the game, so it is destroyed after it and the game does not outlive its
    // source of controllers. The other controller tests keep this order.
    FakeControllerSource controllers;
    InputGame in;
    ASSERT_TRUE(in.game.Ready());
    const RValue manager = in.Manager();
    auto id = [&](double slot) { return in.F().CallMember(manager, game::var::GetGamepadID, InReal(slot)); };
    auto connected = [&] { return qfl::Truth(in.F().CallMember(manager, game::var::IsGamepadConnected)); };
    auto attached = [&]
    { return qfl::Truth(in.F().CallMember(manager, game::var::IsMFiControllerAttached)); };
    // With nothing listed, slot 0 answers -1. That differs from a slot past the end of a filled
    // list, which answers undefined, as slot 5 does below.
    EXPECT_EQ(Real(id(0)), -1);
    EXPECT_FALSE(connected());

    controllers.Connect(11, "Generic");
    in.game.Frames(2);
    controllers.Connect(12, "Generic");
    in.game.Frames(2);
    // The list holds the game's own pad numbers, not the host ids 11 and 12.
    EXPECT_EQ(Real(id(0)), 1);
    EXPECT_EQ(Real(id(1)), 2);
    EXPECT_TRUE(qfl::IsUndefined(id(5))) << "past the end";
    controllers.Disconnect(11);
    in.game.Frames(2);
    // Losing the first pad moves the second one up: slot 0 now answers 2, so a slot is a place in
    // the list and not a lasting name for a pad.
    EXPECT_EQ(Real(id(0)), 2);
    // A restart's announcement of the connected slots lists none twice: one loss empties the list.
    Gamepad_AnnounceConnected();
    in.game.Frames(2);
    EXPECT_EQ(gamefixture::Number(Builtin("ds_list_size", {qfl::Get(manager, game::var::mGamepadIDs)})), 1);
    controllers.Disconnect(12);
    in.game.Frames(2);
    EXPECT_FALSE(connected());
    EXPECT_EQ(Real(id(0)), -1);

    // An unlisted loss changes nothing.
    const RValue lost = in.game.Keep(Builtin("ds_map_create"));
    Builtin("ds_map_add", {lost, qfl::Text("event_type"), qfl::Text("gamepad lost")});
    Builtin("ds_map_add", {lost, qfl::Text("pad_index"), InReal(4)});
    // Emptied first, so that the empty queue checked below speaks for this one call.
    in.DrainBus();
    in.F().CallMember(manager, game::var::DetectGamepads, lost);
    EXPECT_FALSE(connected());
    EXPECT_TRUE(in.DrainBus().empty());
    Builtin("ds_map_destroy", {lost});

    // The pad's whole name is compared without regard to case: "MFI" and "mfi" match, while "MFi
    // Pro" does not, although it starts with the same letters.
    struct MfiCase
    {
        const char* name;
        bool matches;
    } const names[] = {{"MFi", true}, {"MFI", true}, {"mfi", true}, {"MFi Pro", false}, {"Generic", false}};
    // Each case uses a fresh host id, 20 to 24; the increment happens at the disconnect, once the
    // id is no longer needed.
    int64_t next = 20;
    for (const MfiCase& c : names)
    {
        SCOPED_TRACE(c.name);
        in.DrainBus();
        controllers.Connect(next, c.name);
        in.game.Frames(1);
        EXPECT_EQ(attached(), c.matches);
        // Event 90 is posted when a matching pad arrives and 91 when it goes. Other pads must post
        // neither.
        EXPECT_EQ(InputCount(in.DrainBus(), 90), c.matches ? 1 : 0);
        controllers.Disconnect(next++);
        in.game.Frames(1);
        EXPECT_EQ(InputCount(in.DrainBus(), 91), c.matches ? 1 : 0);
    }

    // Discovered twice: one 90. Then a pad of another kind: the flag drops silently, and losing the
    // MFi pad afterwards posts no 91.
    controllers.Connect(30, "MFi");
    in.game.Frames(1);
    int32_t discovered = InputCount(in.DrainBus(), 90);
    Gamepad_AnnounceConnected();
    in.game.Frames(1);
    // Draining empties the queue, so the two frames are added up: 1 from the arrival plus 0 from
    // the repeated announcement.
    discovered += InputCount(in.DrainBus(), 90);
    EXPECT_EQ(discovered, 1);
    EXPECT_TRUE(attached());
    controllers.Connect(31, "Generic");
    in.game.Frames(1);
    // The flag follows the pad discovered last. The MFi pad is still connected here, and yet the
    // flag is down.
    EXPECT_FALSE(attached());
    controllers.Disconnect(30);
    in.game.Frames(1);
    // Nothing has been drained since the repeated announcement, so this covers both the arrival of
    // the plain pad and the loss of the MFi one.
    const std::vector<int32_t> events = in.DrainBus();
    EXPECT_EQ(InputCount(events, 90) + InputCount(events, 91), 0);
    controllers.Disconnect(31);
    in.game.Frames(1);
}

namespace
{
// A plain struct with the given members, kept alive across frames.
RValue InputStruct(InputGame& in, std::vector<std::pair<const qfl::MemberName*, RValue>> members)
{
    // Members are passed as pointers to the game's member names. The finished struct goes through
    // Keep because, until a test stores it in a global, only C++ code refers to it.
    RValue value;
    QFLObject* s = RValue_NewStruct(&value);
    Struct_InitPlain(s);
    for (const auto& [member, v] : members)
        qfl::Set(s, *member, v);
    return in.game.Keep(value);
}

// One frame of a binding case: what is pushed before it and the names expected to fire in it.
struct InputStep
{
    // Key changes, not key states: a key stays down over the following steps until one of them
    // lists it with false.
    std::vector<std::pair<int32_t, bool>> keys; // HID usage, down
    float axis0 = 0;                            // the pad's left stick, horizontal
    // Each list holds the complete set of names for that answer, in the order of kInputNames. An
    // empty list means that nothing may fire.
    std::vector<std::string> held, pressed, released;
};

// Plays the steps and checks every name's three answers in each frame.
void InputPlay(InputGame& in, const std::vector<InputStep>& steps, FakeControllerSource* pads = nullptr,
               int64_t pad = 0)
{
    // Unlike the keys, the stick is written in every step, so a step that leaves axis0 at 0 puts
    // it back to rest. When `pads` is given, `pad` must be connected, because the found controller
    // is used without a check.
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(i));
        const InputStep& s = steps[i];
        // Only Space going down carries a character; the other keys and every release pass 0.
        for (const auto& [key, down] : s.keys)
            in.game.Key(down, key, down && key == kHidSpace ? ' ' : 0);
        if (pads != nullptr) pads->Find(pad)->axes[0] = s.axis0;
        in.Frame();
        EXPECT_EQ(in.Firing(&InputAnswers::held), s.held);
        EXPECT_EQ(in.Firing(&InputAnswers::pressed), s.pressed);
        EXPECT_EQ(in.Firing(&InputAnswers::released), s.released);
    }
}
} // namespace

TEST(GameInput, PhoneKeysFireTheirRowsOnly)
{
    InputGame in;
    ASSERT_TRUE(in.game.Ready());
    struct KeyCase
    {
        const char* what;
        int32_t key;
        std::vector<std::string> names;
    } const cases[] = {
        {"Backspace", kHidBackspace, {"pause", "quit"}},
        {"Space", kHidSpace, {"jump", "select", "any"}},
        {"W", kHidW, {"up", "jump"}},
        {"Enter", kHidEnter, {"select", "any"}},
        {"A", kHidA, {"left"}},
        {"Tab: includeinrandom has no source", kHidTab, {}},
        {"Escape is not bound on phones", kHidEscape, {}},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Down, held, up. The names are held and pressed in the first frame, only held in the
        // second and only released in the third. Each case ends with its key up, so the next one
        // starts from rest.
        InputPlay(in, {{{{c.key, true}}, 0, c.names, c.names, {}},
                       {{}, 0, c.names, {}, {}},
                       {{{c.key, false}}, 0, {}, {}, c.names}});
    }
    // The touch globals undefined: no error, and the keys still fire.
    for (const qfl::GlobalName* g :
         {&game::glob::leftButton, &game::glob::rightButton, &game::glob::jumpButton})
        qfl::SetGlobal(*g, qfl::Undefined());
    // The same three names as in the Space row above: the missing touch buttons add nothing and
    // take nothing away.
    InputPlay(in, {{{{kHidSpace, true}}, 0, {"jump", "select", "any"}, {"jump", "select", "any"}, {}},
                   {{{kHidSpace, false}}, 0, {}, {}, {"jump", "select", "any"}}});
}

TEST(GameInput, PhoneTouchButtonsRepeatFlagsAndTaps)
{
    InputGame in;
    ASSERT_TRUE(in.game.Ready());
    // Plain structs stand in for the on-screen buttons, since the bindings read just their flags.
    // `idle` serves as both the right and the jump button, which works because nothing sets its
    // flags.
    const RValue left = InputStruct(in, {{&game::var::isDown, qfl::Bool(false)},
                                         {&game::var::isPressed, qfl::Bool(false)},
                                         {&game::var::isReleased, qfl::Bool(false)}});
    const RValue idle = InputStruct(in, {{&game::var::isDown, qfl::Bool(false)},
                                         {&game::var::isPressed, qfl::Bool(false)},
                                         {&game::var::isReleased, qfl::Bool(false)}});
    qfl::SetGlobal(game::glob::leftButton, left);
    qfl::SetGlobal(game::glob::rightButton, idle);
    qfl::SetGlobal(game::glob::jumpButton, idle);
    auto flags = [&](bool down, bool pressed, bool released)
    {
        qfl::Set(qfl::ToObject(left), game::var::isDown, qfl::Bool(down));
        qfl::Set(qfl::ToObject(left), game::var::isPressed, qfl::Bool(pressed));
        qfl::Set(qfl::ToObject(left), game::var::isReleased, qfl::Bool(released));
    };
    flags(true, true, false);
    in.Frame();
    // The left touch button feeds "up" as well as "left", so both names must fire together.
    EXPECT_EQ(in.Firing(&InputAnswers::held), (std::vector<std::string>{"left", "up"}));
    EXPECT_EQ(in.Firing(&InputAnswers::pressed), (std::vector<std::string>{"left", "up"}));
    // The key repeater raises its flag within the frame (the frame's start clears it).
    flags(true, false, false);
    // Set from inside the probe's update, because a value set before the frame would be wiped by
    // the frame's start before anything asked for it.
    in.beforeAsking = [] { qfl::SetGlobal(game::glob::leftRepeatPress, qfl::Bool(true)); };
    in.Frame();
    // Removed after one frame; otherwise the repeat would be raised again in the frames that
    // follow.
    in.beforeAsking = nullptr;
    EXPECT_EQ(in.Firing(&InputAnswers::held), (std::vector<std::string>{"left", "up"}));
    EXPECT_EQ(in.Firing(&InputAnswers::pressed), std::vector<std::string>{"left"})
        << "the repeat is left's only";
    EXPECT_TRUE(in.Firing(&InputAnswers::released).empty());
    qfl::SetGlobal(game::glob::leftRepeatPress, qfl::Bool(false));
    flags(false, false, true);
    in.Frame();
    EXPECT_EQ(in.Firing(&InputAnswers::released), (std::vector<std::string>{"left", "up"}));
    flags(false, false, false);

    // A tap on empty space is "any" alone.
    in.game.Touch(HostInputType::FingerDown, 30, 30);
    in.Frame();
    // The three button structs have all flags down at this point, so only the touch itself can
    // fire a name.
    EXPECT_EQ(in.Firing(&InputAnswers::pressed), std::vector<std::string>{"any"});
    EXPECT_EQ(in.Firing(&InputAnswers::held), std::vector<std::string>{"any"});
    in.game.Touch(HostInputType::FingerUp, 30, 30);
    in.Frame();
    EXPECT_EQ(in.Firing(&InputAnswers::released), std::vector<std::string>{"any"});
    EXPECT_TRUE(in.Firing(&InputAnswers::held).empty());
}

TEST(GameInput, TheStickAndTheHatGiveEdgesFrameByFrame)
{
    FakeControllerSource pads;
    InputGame in;
    ASSERT_TRUE(in.game.Ready());
    pads.Connect(5, "Generic");
    in.game.Frames(2);
    using V = std::vector<std::string>;
    // Edges come from comparing this frame's stick with the value PostUpdate stored in the frame
    // before. From -0.5 to -0.2, "left" was beyond the threshold and no longer is: released. From
    // -0.5 to 0.5 both sides change, so a release and a press fall into one frame.
    InputPlay(in,
              {
                  {{}, -0.3f, {}, {}, {}},                    // exactly on the threshold: not beyond it
                  {{}, -0.31f, {"left"}, {"left"}, {}},       // beyond: held, pressed in its first frame
                  {{}, -0.5f, {"left"}, {}, {}},              // still beyond: no second press
                  {{}, -0.2f, {}, {}, {"left"}},              // back inside: released, not held
                  {{}, -0.5f, {"left"}, {"left"}, {}},        //
                  {{}, 0.5f, {"right"}, {"right"}, {"left"}}, // across: left released, right pressed at once
                  {{}, 0, V{}, V{}, {"right"}},
              },
              &pads, 5);

    // The d-pad is hat 0: held left, then the only pad is lost. The d-pad button and the hat are
    // let go together in the loss frame, and no further release follows.
    pads.Find(5)->buttons[19] = 1.0f;
    in.Frame();
    EXPECT_TRUE(in.answers["left"].held);
    // The button also shows up in the hat value, as 8. "left" therefore has two sources here, and
    // both must let go in the same frame or the release would be seen twice.
    EXPECT_EQ(Real(in.F().CallMember(in.Manager(), game::var::GetHatValue)), 8);
    int32_t releases = 0;
    pads.Disconnect(5);
    // The releases are summed over four frames, so a missing, late or repeated one changes the
    // total; checking the loss frame alone would not notice a second release.
    for (int i = 0; i < 4; ++i)
    {
        in.Frame();
        EXPECT_FALSE(in.answers["left"].held);
        releases += in.answers["left"].released ? 1 : 0;
    }
    EXPECT_EQ(releases, 1);

    // Lost with the stick held left: "left" is let go once, in the loss frame, where the pad is
    // still listed and reads at rest; the stored stick gives no release after it.
    pads.Connect(6, "Generic");
    in.game.Frames(2);
    // The other source of "left": the stick is held here while the d-pad is at rest, so the
    // previous stick value is what could cause a stray release.
    pads.Find(6)->axes[0] = -0.5f;
    in.Frame();
    EXPECT_TRUE(in.answers["left"].held);
    releases = 0;
    pads.Disconnect(6);
    for (int i = 0; i < 4; ++i)
    {
        in.Frame();
        EXPECT_FALSE(in.answers["left"].held);
        releases += in.answers["left"].released ? 1 : 0;
    }
    EXPECT_EQ(releases, 1);

    // A scripted hat: 9 holds left and up, without any pad.
    in.F().CallMember(in.Manager(), game::var::DefineHat, gamefixture::BuiltinId("test_input_hat"));
    // 9 is 8 + 1, left and up. Going to 1 drops the 8 and releases "left" alone; going to 0 drops
    // the remaining bit and releases "up". Each direction has an edge of its own.
    InScript().hat = 9;
    in.Frame();
    EXPECT_EQ(in.Firing(&InputAnswers::held), (V{"left", "up"}));
    EXPECT_EQ(in.Firing(&InputAnswers::pressed), (V{"left", "up"}));
    InScript().hat = 1;
    in.Frame();
    EXPECT_EQ(in.Firing(&InputAnswers::released), V{"left"});
    InScript().hat = 0;
    in.Frame();
    EXPECT_EQ(in.Firing(&InputAnswers::released), V{"up"});
}

TEST(GameInput, DesktopBindingsAndDefaultCodes)
{
    using game::build::Answer;
    FakeControllerSource pads;
    InputGame in;
    ASSERT_TRUE(in.game.Ready());
    // Kept so that the game's own manager can be put back once the test's managers have been
    // destroyed.
    const RValue phone = qfl::Global(game::glob::inputManager);
    using V = std::vector<std::string>;
    for (bool desktop : {true, false})
    {
        SCOPED_TRACE(desktop ? "is_desktop" : "not is_desktop");
        // A named local, so it lives through the whole pass: building the manager, the set-up
        // script and the played frames all run under the same answer.
        game::build::ForcedBuildAnswer forced(Answer::is_desktop, desktop);
        const RValue manager = in.game.Keep(in.F().New(game::cls::InputManager));
        // Must come before the set-up script, which takes no manager as argument and fills the
        // global one. The probe asks through the same global.
        qfl::SetGlobal(game::glob::inputManager, manager);
        in.F().Call(game::qfl_Script_set_up_input_desktop);
        // Escape is let go in the frame in which Tab goes down, so one frame carries the release
        // of one row and the press of another. Backspace, which fires on phones, fires nothing
        // with this table.
        InputPlay(in, {{{{kHidEscape, true}}, 0, {"pause", "quit"}, {"pause", "quit"}, {}},
                       {{{kHidEscape, false}, {kHidTab, true}},
                        0,
                        {"includeinrandom"},
                        {"includeinrandom"},
                        {"pause", "quit"}},
                       {{{kHidTab, false}, {kHidBackspace, true}}, 0, {}, {}, {"includeinrandom"}},
                       {{{kHidBackspace, false}}, 0, {}, {}, {}}});
        pads.Connect(7, "Generic");
        in.game.Frames(2);
        pads.Find(7)->buttons[14] = 1.0f; // face button 4
        in.Frame();
        EXPECT_EQ(in.Firing(&InputAnswers::pressed), (V{"jump", "includeinrandom", "any"}));
        // One button goes up as the other goes down, and the next check looks at presses alone, so
        // the releases of the first button do not matter.
        pads.Find(7)->buttons[14] = 0;
        pads.Find(7)->buttons[6] = 1.0f; // start
        in.Frame();
        // The start button reaches "any" only where is_desktop holds; "pause" fires in both
        // passes.
        EXPECT_EQ(in.Firing(&InputAnswers::pressed), (desktop ? V{"pause", "any"} : V{"pause"}));
        pads.Disconnect(7);
        in.game.Frames(2);
        // The global still refers to the destroyed manager after this, so no frame may run before
        // the next pass or the line after the loop replaces it.
        in.F().CallMember(manager, game::var::Destroy);
    }
    qfl::SetGlobal(game::glob::inputManager, phone);

    // reset_bindings twice holds every code once.
    const RValue manager = in.game.Keep(in.F().New(game::cls::InputManager));
    qfl::SetGlobal(game::glob::inputManager, manager);
    in.F().Call(game::qfl_Script_reset_bindings);
    in.F().Call(game::qfl_Script_reset_bindings);
    // Put back before any frame runs; the codes are then read from the local manager directly.
    qfl::SetGlobal(game::glob::inputManager, phone);
    // Copies one code array of a binding into a vector, so that order and length are compared as
    // well. A second reset that appended would give "left" six codes and not three.
    auto codes = [&](const char* name, const qfl::MemberName& list)
    {
        const RValue array =
            qfl::Get(in.F().CallMember(manager, game::var::GetBinding, qfl::Text(name)), list);
        std::vector<int32_t> out;
        for (int32_t i = 0; i < gamefixture::Number(Builtin("array_length", {array})); ++i)
            out.push_back(gamefixture::Number(Builtin("array_get", {array, InReal(i)})));
        return out;
    };
    EXPECT_EQ(codes("left", game::var::keyboardCodes), (std::vector<int32_t>{65, 81, 37}));
    EXPECT_EQ(codes("jump", game::var::keyboardCodes), (std::vector<int32_t>{87, 90, 38, 32}));
    EXPECT_EQ(codes("jump", game::var::gamepadCodes), (std::vector<int32_t>{32769, 32770, 32771, 32772}));
    EXPECT_EQ(codes("select", game::var::keyboardCodes), (std::vector<int32_t>{13, 32}));
    EXPECT_EQ(codes("quit", game::var::gamepadCodes), std::vector<int32_t>{32770});
    // A name that reset_bindings gives no binding answers undefined and not an error.
    EXPECT_TRUE(qfl::IsUndefined(in.F().CallMember(manager, game::var::GetBinding, qfl::Text("pause"))));
    in.F().CallMember(manager, game::var::Destroy);
}

namespace
{
// The two arrows and a zone centred on (200, 200): 153 to 247 across, 125 to 275 down; the
// decision centres at 176.5 and 223.5.
struct InputZone
{
    // Builds two arrows that differ only in their argument, "L" or "R", so the click log tells
    // which one was clicked. The flags start down and are written by the zone alone.
    explicit InputZone(InputGame& in) : in(in)
    {
        for (RValue* arrow : {&left, &right})
            *arrow = InputStruct(in, {{&game::var::state, InReal(0)},
                                      {&game::var::isDown, qfl::Bool(false)},
                                      {&game::var::isPressed, qfl::Bool(false)},
                                      {&game::var::isReleased, qfl::Bool(false)},
                                      {&game::var::OnClick, gamefixture::BuiltinId("test_input_click")},
                                      {&game::var::arg, qfl::Text(arrow == &left ? "L" : "R")}});
        zone = in.game.Keep(in.F().New(game::cls::MovementInputZone, InReal(200), InReal(200), left, right));
    }
    // A finger at a view point (3 window points per unit), taken in by the next frame, then the
    // zone's update.
    void Step(HostInputType type, double vx, double vy, int64_t finger = 1)
    {
        // The order is needed: the touch is queued, the frame turns it into pointer state, and
        // only then can the zone's Update see it. The zone is not part of the running state, so it
        // gets exactly one update per step.
        in.game.Touch(type, vx * 3, vy * 3, finger);
        in.Frame();
        in.F().CallMember(zone, game::var::Update);
    }
    bool Flag(const RValue& arrow, const qfl::MemberName& member)
    {
        return qfl::Truth(qfl::Get(arrow, member));
    }
    // Writes both arrows as text, left first: the state digit, then d, p and r for down, pressed
    // and released, with a dash for a clear flag and a space after each arrow. "1dp- 0--- " means
    // left just pressed, right idle.
    std::string State()
    {
        std::string s;
        for (const RValue* arrow : {&left, &right})
        {
            s += Real(qfl::Get(*arrow, game::var::state)) == 1 ? "1" : "0";
            s += Flag(*arrow, game::var::isDown) ? "d" : "-";
            s += Flag(*arrow, game::var::isPressed) ? "p" : "-";
            s += Flag(*arrow, game::var::isReleased) ? "r" : "-";
            s += " ";
        }
        return s;
    }
    // Returns the click lines and clears the whole log, other lines included, so each call reports
    // what happened since the call before.
    std::vector<std::string> Clicks()
    {
        std::vector<std::string> clicks;
        for (const std::string& line : gamefixture::Log())
            if (line.rfind("click:", 0) == 0) clicks.push_back(line);
        gamefixture::Log().clear();
        return clicks;
    }

    InputGame& in;
    RValue left, right, zone;
};
} // namespace

TEST(GameInput, TheMovementZoneDrivesTheArrowOfItsHalf)
{
    InputGame in;
    ASSERT_TRUE(in.game.Ready());
    InputZone z(in);
    using T = HostInputType;
    using V = std::vector<std::string>;
    // Checks the scale first: window point 540 must read as room x 180. If it did not, all
    // positions below would miss their targets and fail in confusing ways.
    in.game.Touch(T::FingerDown, 180 * 3, 200 * 3);
    in.Frame();
    ASSERT_EQ(Real(Builtin("device_mouse_x", {InReal(0)})), 180) << "view units are room units";
    gamefixture::Log().clear();
    in.DrainBus();
    in.game.Touch(T::FingerUp, 180 * 3, 200 * 3);
    in.Frame();

    z.Step(T::FingerDown, 180, 200);
    // At 180 the left centre, 176.5, is 3.5 away and the right one, 223.5, is 43.5 away, so the
    // left arrow takes the press.
    EXPECT_EQ(z.State(), "1dp- 0--- ");
    EXPECT_EQ(z.Clicks(), V{"click:L"});
    // Event 52 goes with a press: one for landing, and one more when the finger slides over to the
    // other arrow.
    EXPECT_EQ(InputCount(in.DrainBus(), 52), 1);
    z.Step(T::FingerMove, 181, 200);
    // Still nearer to the left centre, so the arrow stays down without a second press.
    EXPECT_EQ(z.State(), "1d-- 0--- ");
    z.Step(T::FingerMove, 220, 200);
    EXPECT_EQ(z.State(), "0--r 1dp- ") << "sliding across hands the press over";
    EXPECT_EQ(z.Clicks(), V{"click:R"});
    EXPECT_EQ(InputCount(in.DrainBus(), 52), 1);
    z.Step(T::FingerUp, 220, 200);
    EXPECT_EQ(z.State(), "0--- 0--r ");

    struct Landing
    {
        const char* what;
        double x, y;
        const char* state;
    } const landings[] = {
        {"exactly on x: right", 200, 200, "0--- 1dp- "},
        {"the outer quarter: left", 155, 200, "1dp- 0--- "},
        {"below the zone", 180, 280, "0--- 0--- "},
    };
    // At x = 200 both centres are 23.5 away and the tie goes to the right arrow. 155 lies inside
    // the edge at 153. 280 lies below the bottom edge at 275, so neither arrow reacts.
    for (const Landing& l : landings)
    {
        SCOPED_TRACE(l.what);
        z.Step(T::FingerDown, l.x, l.y);
        EXPECT_EQ(z.State(), l.state);
        z.Step(T::FingerUp, l.x, l.y);
    }
    z.Clicks();
    in.DrainBus();

    // Sliding in while both are up presses nothing; a second finger landing then is ignored too,
    // since the first held pointer decides alone.
    z.Step(T::FingerDown, 100, 200);
    // The finger went down at 100, outside the edge at 153, and only moves into the zone, so it is
    // held there without having landed there.
    z.Step(T::FingerMove, 180, 200);
    EXPECT_EQ(z.State(), "0--- 0--- ");
    z.Step(T::FingerDown, 220, 200, 2);
    EXPECT_EQ(z.State(), "0--- 0--- ");
    // The second finger is lifted first, so the first one remains the deciding pointer until the
    // end and no press slips in between.
    z.Step(T::FingerUp, 220, 200, 2);
    z.Step(T::FingerUp, 180, 200);
    // With activateOnDrag the slide presses.
    qfl::Set(qfl::ToObject(z.zone), game::var::activateOnDrag, qfl::Bool(true));
    z.Step(T::FingerDown, 100, 200);
    z.Step(T::FingerMove, 180, 200);
    // The same path as before, 100 to 180, now counts as a press and gives the single click
    // checked below.
    EXPECT_EQ(z.State(), "1dp- 0--- ");
    z.Step(T::FingerUp, 180, 200);
    EXPECT_TRUE(z.Clicks().size() == 1);

    // The debug outline draws without touching the arrows.
    const std::string before = z.State();
    in.F().CallMember(z.zone, game::var::DebugDraw);
    EXPECT_EQ(z.State(), before);

    // [1, 2] doubles the height around the centre; the margins come after the scaling.
    auto corner = [&](const qfl::MemberName& which)
    {
        const RValue p = in.F().CallMember(z.zone, which);
        return std::array<double, 2>{Real(Builtin("array_get", {p, InReal(0)})),
                                     Real(Builtin("array_get", {p, InReal(1)}))};
    };
    // Index 1 is the vertical scale. The half height of 75 becomes 150, so the zone runs from 50
    // to 350, while 153 to 247 across stays as it was.
    Builtin("array_set", {qfl::Get(z.zone, game::var::mHitboxScale), InReal(1), InReal(2)});
    EXPECT_EQ(corner(game::var::GetMinPt), (std::array<double, 2>{153, 50}));
    EXPECT_EQ(corner(game::var::GetMaxPt), (std::array<double, 2>{247, 350}));
    const RValue margin = qfl::Get(z.zone, game::var::hitboxMargin);
    // The margins become 1, 2, 3, 4 for left, right, top and bottom, and each is added to its
    // edge: 153 + 1, 247 + 2, 50 + 3, 350 + 4. Were the margin scaled too, the top would be 200 -
    // 2 * 72 = 56 and not 53.
    for (int i = 0; i < 4; ++i)
        Builtin("array_set", {margin, InReal(i), InReal(i + 1)});
    EXPECT_EQ(corner(game::var::GetMinPt), (std::array<double, 2>{154, 53}));
    EXPECT_EQ(corner(game::var::GetMaxPt), (std::array<double, 2>{249, 354}));
}

namespace
{
// test_input_update(dt): logs "update:<mName>:<argument count>"; the left arrow's moves its y
// to the next row.
double& InputRow()
{
    // Kept outside the structs, so the left part's y differs from call to call: 10, then 20.
    static double row = 0;
    return row;
}
void InputAddUpdateBuiltin()
{
    int32_t id = -1;
    if (Code_Function_Find("test_input_update", &id)) return;
    Code_Function_Add(
        "test_input_update",
        [](RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue*)
        {
            result->Clear();
            const std::string name = gamefixture::NameOf(self);
            // The argument count is logged because the script hands the parts different arguments:
            // one for left, right and jump, none for the zone.
            gamefixture::Log().push_back("update:" + name + ":" + std::to_string(argc));
            if (name == "left") qfl::Set(self, game::var::y, qfl::Real(InputRow() += 10));
            // Logged at the moment of the zone's own update, which shows whether y was set before
            // that update or after it.
            if (name == "zone")
                gamefixture::Log().push_back("zone y " +
                                             gamefixture::TextOfValue(qfl::Get(self, game::var::y)));
        },
        -1);
}
} // namespace

TEST(GameInput, TheBasicButtonsUpdateRunsLeftRightZoneJump)
{
    InputGame in;
    ASSERT_TRUE(in.game.Ready());
    InputAddUpdateBuiltin();
    auto part = [&](const char* name)
    {
        return InputStruct(in, {{&game::var::mName, qfl::Text(name)},
                                {&game::var::y, InReal(0)},
                                {&game::var::Update, gamefixture::BuiltinId("test_input_update")}});
    };
    const RValue left = part("left"), right = part("right"), jump = part("jump"), zone = part("zone");
    gamefixture::Log().clear();
    // Without a left button the script does nothing at all, although the other three parts are
    // valid. The row counter does not move either, so the first real call below starts at 10.
    in.F().Call(game::qfl_Script_update_basic_buttons, qfl::Undefined(), right, jump, zone);
    EXPECT_TRUE(gamefixture::Log().empty());
    for (double row : {10.0, 20.0})
    {
        gamefixture::Log().clear();
        in.F().Call(game::qfl_Script_update_basic_buttons, left, right, jump, zone);
        // The zone reports the y that the left button has just moved to. This holds only if the
        // script copies it after left's update and before the zone's; copied earlier, it would be
        // one row behind.
        EXPECT_EQ(
            gamefixture::Log(),
            (std::vector<std::string>{"update:left:1", "update:right:1", "update:zone:0",
                                      "zone y " + std::to_string(static_cast<int>(row)), "update:jump:1"}));
    }
}

TEST(GameInput, TurnedPointersAndTheControllerDisplayMode)
{
    FakeControllerSource pads;
    InputGame in;
    ASSERT_TRUE(in.game.Ready());
    in.game.Touch(HostInputType::FingerDown, 30, 60);
    in.Frame();
    // The upright position is measured here and the turned cases are worked out from it. The touch
    // is at 30 across and 60 down, so swapped axes give different numbers.
    const double px = Real(Builtin("device_mouse_x", {InReal(0)}));
    const double py = Real(Builtin("device_mouse_y", {InReal(0)}));
    const double roomW = Real(qfl::GetBuiltin(g_pGlobal, game::builtin::room_width));
    const double roomH = Real(qfl::GetBuiltin(g_pGlobal, game::builtin::room_height));
    QFLObject* resizer =
        qfl::ToObject(Builtin("instance_find", {game::obj::o_ScreenResizer.Ref(), InReal(0)}));
    // Stops the test here, since the members of this object are read and written below.
    ASSERT_NE(resizer, nullptr);
    const RValue tateBefore = qfl::Get(resizer, game::var::mTateMode);
    const RValue osInfo = qfl::Global(game::glob::osInfo);
    struct PointerCase
    {
        const char* what;
        double idiom, tate;
        double x, y;
    } const cases[] = {
        {"phone turned", 0, 1, py, roomW - px},
        {"tablet turned", 1, 0, roomH - py, px},
        {"phone upright", 0, 0, px, py},
        {"tablet upright", 1, 1, px, py},
    };
    // Which tate mode counts as turned depends on the device: 1 on a phone (idiom 0), 0 on a
    // tablet (idiom 1). A turned phone gives x = py and y = roomW - px, a turned tablet x = roomH
    // - py and y = px, which are quarter turns in opposite directions.
    for (const PointerCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Builtin("ds_map_set", {osInfo, qfl::Text("uiIdiom"), InReal(c.idiom)});
        qfl::Set(resizer, game::var::mTateMode, InReal(c.tate));
        EXPECT_EQ(Real(in.F().Call(game::qfl_Script_device_mouse_x_ext, InReal(0))), c.x);
        EXPECT_EQ(Real(in.F().Call(game::qfl_Script_device_mouse_y_ext, InReal(0))), c.y);
    }
    in.game.Touch(HostInputType::FingerUp, 30, 60);

    // The display modes with an MFi pad attached.
    const RValue save = qfl::Global(game::glob::saveData);
    qfl::Set(qfl::ToObject(save), game::var::backboneControllerScreenDisplay, InReal(1));
    qfl::Set(qfl::ToObject(save), game::var::display, InReal(0));
    pads.Connect(3, "MFi");
    in.Frame();
    // Three digits, in order: should switch to the controller mode, should undo it, is rendering
    // in it. "100" asks for the switch and nothing else.
    auto modes = [&]
    {
        std::string s;
        for (auto fn : {game::qfl_Script_should_switch_to_mfi_controller_mode,
                        game::qfl_Script_should_undo_mfi_controller_mode,
                        game::qfl_Script_is_rendering_in_mfi_controller_mode})
            s += qfl::Truth(in.F().Call(fn)) ? "1" : "0";
        return s;
    };
    EXPECT_TRUE(qfl::Truth(in.F().Call(game::qfl_Script_is_mfi_supported_platform)));
    Builtin("ds_map_set", {osInfo, qfl::Text("uiIdiom"), InReal(1)});
    EXPECT_EQ(modes(), "000") << "a tablet never";
    Builtin("ds_map_set", {osInfo, qfl::Text("uiIdiom"), InReal(0)});
    qfl::Set(resizer, game::var::mTateMode, InReal(0));
    // A phone with the pad attached and tate mode 0 is still in the touch layout, so the switch is
    // due. With tate mode 1 the switch has happened, and the answer becomes "001".
    EXPECT_EQ(modes(), "100");
    qfl::Set(resizer, game::var::mTateMode, InReal(1));
    EXPECT_EQ(modes(), "001");
    EXPECT_EQ(Real(in.F().Call(game::qfl_Script_get_mfi_controller_screen_display_mode)), 1);
    // Without the pad: undone only while the tate mode differs from the touch layout.
    pads.Disconnect(3);
    // The pad has to leave the manager's list before the modes are asked again, and its loss
    // arrives through events handled in frames.
    in.game.Frames(2);
    in.game.Frames(1);
    qfl::Set(resizer, game::var::mTateMode, InReal(0));
    EXPECT_EQ(modes(), "000");
    qfl::Set(resizer, game::var::mTateMode, InReal(1));
    // Tate mode 1 is left over from the controller mode and no pad justifies it any more, so
    // undoing is due; at 0 there was nothing to undo.
    EXPECT_EQ(modes(), "010");
    qfl::Set(resizer, game::var::mTateMode, tateBefore);
}
