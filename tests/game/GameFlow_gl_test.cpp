// The game's flow in the running game: start-up from room 0's code, the state stack's callback
// order, the message bus's delivery, and trigger_event through the game manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "GLTest.h"
#include "GameEvents.h"
#include "GameFixture.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"

namespace
{
using gamefixture::Log;

// Turns a script value into an int32 for comparison. The tests use it for counts, for the -4
// payload and for instance references, so two references to one instance compare equal by number.
int32_t GameFlowNumber(const RValue& value)
{
    // The conversion takes a pointer to a non-const RValue. Working on a copy lets callers pass
    // const values and temporaries, and leaves theirs untouched.
    RValue copy = value;
    return RValue_ToInt32(&copy);
}

// The mName of every state of a manager's stack, bottom first.
std::vector<std::string> GameFlowNames(gamefixture::Game& game, const RValue& manager)
{
    std::vector<std::string> names;
    const RValue states = qfl::Get(manager, game::var::mStates);
    // The length is read once, because nothing in the loop changes the list. An empty stack gives
    // 0 and therefore an empty vector, which is what the PopState cases compare with.
    const int32_t n = GameFlowNumber(game.Call().frame.Call(game::fn::ds_list_size, states));
    for (int32_t i = 0; i < n; ++i)
    {
        const RValue state = game.Call().frame.Call(game::fn::ds_list_find_value, states, qfl::Real(i));
        // An undefined slot is reported as "<empty>" instead of having mName read from it, so a
        // hole in the stack shows up as a readable mismatch in the expected names.
        names.push_back(qfl::IsUndefined(state)
                            ? "<empty>"
                            : gamefixture::TextOfValue(qfl::Get(state, game::var::mName)));
    }
    return names;
}
} // namespace

// The order of the checks matters: the stack and the globals are examined before the test runs a
// frame, then one frame performs the room change, and the message test that follows uses the
// already running splash room.
TEST(GameFlow, AHeadlessBootRunsRoomZeroAndPutsTheSplashVideoStateOnTheStack)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready()) << game.BootText();

    // Room 0's code made the stack, the frame times and the persistent game manager.
    const RValue manager =
        game.Call().frame.Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0));
    QFLObject* instance = qfl::ToObject(manager);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(game.Stack(qfl::Global(game::glob::gameStateManager)),
              std::vector<std::string>{"SplashVideoState"});
    EXPECT_EQ(GameFlowNumber(qfl::Global(game::glob::dtModifier)), 1);
    EXPECT_EQ(GameFlowNumber(qfl::Global(game::glob::dt2)), 0);
    EXPECT_FALSE(qfl::Truth(qfl::Global(game::glob::pause)));

    // The manager is the bus's subscriber of every number 0..91, once each.
    const RValue bus = qfl::Get(instance, game::var::mMessageBus);
    const RValue subscribers = qfl::Get(bus, game::var::mSubscribers);
    EXPECT_EQ(GameFlowNumber(game.Call().frame.Call(game::fn::ds_map_size, subscribers)), 92);
    // The bounds are inclusive. The map size of 92 above, together with one list found for each of
    // the 92 numbers here, also rules out a key outside the range.
    for (int32_t evt = game::evt::kFirst; evt <= game::evt::kLast; ++evt)
    {
        const RValue list = game.Call().frame.Call(game::fn::ds_map_find_value, subscribers, qfl::Real(evt));
        // An ASSERT, since the next check reads entry 0 and needs the list to hold one. The
        // failing number is streamed to tell the 92 rounds apart.
        ASSERT_EQ(GameFlowNumber(game.Call().frame.Call(game::fn::ds_list_size, list)), 1) << evt;
        EXPECT_EQ(GameFlowNumber(game.Call().frame.Call(game::fn::ds_list_find_value, list, qfl::Real(0))),
                  GameFlowNumber(manager))
            << evt;
    }

    // The state's OnEnter asked for the splash room: the first frame goes there.
    game.Frames(1);
    // Capturing starts after the first frame. What start-up printed is kept separately in
    // BootText, which is why the loop at the end searches two texts.
    ConsoleCapture console;
    EXPECT_STREQ(Room_GetName(Run_RoomIndex), "splash");
    EXPECT_EQ(Run_RoomIndex, game::rm::splash.index);
    // The handle was taken in room 0 and is resolved again after the room change, so an instance
    // that had been destroyed with its room would fail here.
    ASSERT_NE(qfl::ToObject(manager), nullptr) << "the game manager is persistent";

    // A message posted in a state's OnUpdate reaches a listener in that frame's Step.
    const RValue listener = game.Listener();
    game.Call().frame.Call(game::qfl_Script_message_bus_subscribe, listener);
    // The second argument makes the state non-blocking, so the splash state beneath it keeps
    // updating too. That state adds no line to the log compared below.
    const RValue poster = game.State("poster", false);
    // Hooks are keyed by state name and callback name. This one stays registered and would post
    // again in each later frame in which the poster updates, so the exact log below holds for a
    // single frame.
    gamefixture::Hooks()["poster:OnUpdate"] = [&](QFLObject*) {
        game.Call().frame.Call(game::qfl_Script_trigger_event, qfl::Real(game::evt::kGachaTick),
                               qfl::Real(-4));
    };
    game.Call().frame.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState, poster);
    // Pushing the poster has already run callbacks; clearing the log here leaves just the lines of
    // the one frame that follows.
    Log().clear();
    game.Frames(1);
    const std::string id = gamefixture::TextOfValue(listener);
    // The message posted during OnUpdate is delivered before the drawing of that same frame, first
    // to the subscribed listener and then to the state's OnEvent. 42 is the number of the posted
    // event as the log prints it.
    EXPECT_EQ(Log(), (std::vector<std::string>{"poster:OnUpdate", id + ":42", "poster:OnEvent:42",
                                               "poster:OnDraw", "poster:OnDrawGUI"}));

    for (const std::string& text : {game.BootText(), console.Text()})
    {
        EXPECT_EQ(text.find("Unable to find function"), std::string::npos) << text;
        EXPECT_EQ(text.find("has no compiled function"), std::string::npos) << text;
    }
}

// A table of scenarios, each run on a GameStateManager of its own and not on the one the running
// game uses. A case passes when both the exact callback sequence and the names left on the stack,
// bottom first, match.
TEST(GameFlow, TheStateStackCallsItsStatesInItsOrder)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    struct StackCase
    {
        const char* what;
        std::function<void(gamefixture::Game&, const RValue& m)> run;
        std::vector<std::string> log;
        std::vector<std::string> stack;
    };
    auto& f = game.Call().frame;
    auto change = [&](const RValue& m, const RValue& s) { f.CallMember(m, game::var::ChangeState, s); };
    auto push = [&](const RValue& m, const RValue& s) { f.CallMember(m, game::var::PushState, s); };
    auto pop = [&](const RValue& m) { f.CallMember(m, game::var::PopState); };
    auto update = [&](const RValue& m) { f.CallMember(m, game::var::Update, qfl::Real(0.5)); };
    // Wraps an action so that a hook performs it the first time and ignores later calls. The flag
    // is set before the action runs, so a callback that re-enters the same hook from inside the
    // action does nothing instead of recursing. The closure must be mutable to keep the flag
    // between calls.
    auto once = [](std::function<void()> action)
    {
        return [fired = false, action](QFLObject*) mutable
        {
            if (fired) return;
            fired = true;
            action();
        };
    };

    const std::vector<StackCase> cases = {
        {"ChangeState on an empty stack calls only OnEnter",
         [&](gamefixture::Game& g, const RValue& m) { change(m, g.State("A")); },
         {"A:OnEnter"},
         {"A"}},
        {"PushState on an empty stack calls no OnPause",
         [&](gamefixture::Game& g, const RValue& m) { push(m, g.State("A")); },
         {"A:OnEnter"},
         {"A"}},
        {"PopState on an empty stack does nothing",
         [&](gamefixture::Game&, const RValue& m) { pop(m); },
         {},
         {}},
        {"popping the last state calls its OnExit and no OnResume",
         [&](gamefixture::Game& g, const RValue& m)
         {
             push(m, g.State("A"));
             pop(m);
         },
         {"A:OnEnter", "A:OnExit"},
         {}},
        {"ChangeState: the old top's OnExit before the new OnEnter; the states beneath are not told",
         [&](gamefixture::Game& g, const RValue& m)
         {
             // Z is there to prove the negative. Its OnPause comes from pushing A; after that the
             // exchange of A for B adds no line for Z, although Z stays at the bottom of the
             // stack.
             push(m, g.State("Z"));
             push(m, g.State("A"));
             change(m, g.State("B"));
         },
         {"Z:OnEnter", "Z:OnPause", "A:OnEnter", "A:OnExit", "B:OnEnter"},
         {"Z", "B"}},
        {"PushState: OnPause before the push; PopState: OnExit before OnResume",
         [&](gamefixture::Game& g, const RValue& m)
         {
             push(m, g.State("A"));
             push(m, g.State("B"));
             pop(m);
         },
         {"A:OnEnter", "A:OnPause", "B:OnEnter", "B:OnExit", "A:OnResume"},
         {"A"}},
        {"an OnEnter may push",
         [&](gamefixture::Game& g, const RValue& m)
         {
             const RValue b = g.State("B");
             // A is already on the stack when its OnEnter runs: the nested push finds it as the
             // top, pauses it and puts B above, leaving A, B. The manager and state are captured
             // by value because the hook stays registered after this function returns.
             gamefixture::Hooks()["A:OnEnter"] = once([&, m, b] { push(m, b); });
             change(m, g.State("A"));
         },
         {"A:OnEnter", "A:OnPause", "B:OnEnter"},
         {"A", "B"}},
        {"an OnExit that pushes: the new state takes the old top's slot, the pushed one stays above",
         [&](gamefixture::Game& g, const RValue& m)
         {
             const RValue c = g.State("C");
             push(m, g.State("A"));
             // The exit hook runs while A still holds slot 0. The nested push therefore pauses A
             // and makes the stack A, C; ChangeState then writes B into slot 0, giving B, C. B
             // gets its OnEnter last even though C is on top.
             gamefixture::Hooks()["A:OnExit"] = once([&, m, c] { push(m, c); });
             change(m, g.State("B"));
         },
         {"A:OnEnter", "A:OnExit", "A:OnPause", "C:OnEnter", "B:OnEnter"},
         {"B", "C"}},
        {"Update with every state blocking reaches only the top",
         [&](gamefixture::Game& g, const RValue& m)
         {
             // States made without a second argument are blocking, so the walk from the top ends
             // at B and A gets no OnUpdate.
             push(m, g.State("A"));
             push(m, g.State("B"));
             Log().clear();
             update(m);
         },
         {"B:OnUpdate"},
         {"A", "B"}},
        {"a non-blocking top over a blocking state: both, the top first, not a third",
         [&](gamefixture::Game& g, const RValue& m)
         {
             push(m, g.State("Z"));
             push(m, g.State("A"));
             // The walk goes from the top down. B does not block, so A is next; A blocks, so Z is
             // not reached. Z is needed to show that the walk ends at the first blocking state and
             // not at the bottom.
             push(m, g.State("B", false));
             Log().clear();
             update(m);
         },
         {"B:OnUpdate", "A:OnUpdate"},
         {"Z", "A", "B"}},
        {"mBlocking is read before OnUpdate: a change counts from the next walk",
         [&](gamefixture::Game& g, const RValue& m)
         {
             push(m, g.State("A"));
             push(m, g.State("B", false));
             // In the first walk the flag was read as false before this hook set it, so A still
             // updates. The second walk reads true and ends at B, which gives B, A, B in the log.
             gamefixture::Hooks()["B:OnUpdate"] = [](QFLObject* b)
             { qfl::Set(b, game::var::mBlocking, qfl::Bool(true)); };
             Log().clear();
             update(m);
             update(m);
         },
         {"B:OnUpdate", "A:OnUpdate", "B:OnUpdate"},
         {"A", "B"}},
        {"a non-blocking state that pops itself lets the one beneath update in the same walk",
         [&](gamefixture::Game& g, const RValue& m)
         {
             push(m, g.State("A"));
             push(m, g.State("B", false));
             // B is at index 1 and was read as non-blocking before it popped itself. The walk
             // moves on to index 0, where A is still present and, having just been resumed, gets
             // its OnUpdate.
             gamefixture::Hooks()["B:OnUpdate"] = once([&, m] { pop(m); });
             Log().clear();
             update(m);
         },
         {"B:OnUpdate", "B:OnExit", "A:OnResume", "A:OnUpdate"},
         {"A"}},
        {"a state pushed in OnUpdate is first updated in the next walk",
         [&](gamefixture::Game& g, const RValue& m)
         {
             const RValue c = g.State("C");
             push(m, g.State("A"));
             // The walk starts at A, index 0, and goes downwards, so C arriving at index 1 is not
             // visited by it. The second walk starts at C and, C being blocking, does not return
             // to A.
             gamefixture::Hooks()["A:OnUpdate"] = once([&, m, c] { push(m, c); });
             Log().clear();
             update(m);
             update(m);
         },
         {"A:OnUpdate", "A:OnPause", "C:OnEnter", "C:OnUpdate"},
         {"A", "C"}},
        {"a walk whose next index the pops have put past the end stops there",
         [&](gamefixture::Game& g, const RValue& m)
         {
             push(m, g.State("A", false));
             push(m, g.State("B", false));
             push(m, g.State("C", false));
             // The walk is at index 2 when three pops empty the stack, so its next index, 1, is
             // beyond the new size of 0. C has to be non-blocking, as a blocking C would end the
             // walk by itself and the bounds check would go untested. B is resumed before it is
             // popped in turn.
             gamefixture::Hooks()["C:OnUpdate"] = once(
                 [&, m]
                 {
                     pop(m);
                     pop(m);
                     pop(m);
                 });
             Log().clear();
             update(m);
         },
         {"C:OnUpdate", "C:OnExit", "B:OnResume", "B:OnExit", "A:OnResume", "A:OnExit"},
         {}},
        {"OnRoomStart reaches every state, bottom first, blocked ones too",
         [&](gamefixture::Game& g, const RValue& m)
         {
             push(m, g.State("A"));
             push(m, g.State("B"));
             push(m, g.State("C"));
             Log().clear();
             // Three blocking states are used on purpose: blocking limits Update but has no effect
             // on this callback, which also runs in the opposite direction, from the bottom up.
             f.CallMember(m, game::var::OnRoomStart);
         },
         {"A:OnRoomStart", "B:OnRoomStart", "C:OnRoomStart"},
         {"A", "B", "C"}},
    };
    // The cases reuse the names A, B, C and Z, and hooks are found by name. Without clearing them
    // a hook left by one case would fire in the next, and the log would carry over in the same
    // way.
    for (const StackCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Log().clear();
        gamefixture::Hooks().clear();
        const RValue manager = game.Keep(f.New(game::cls::GameStateManager));
        c.run(game, manager);
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(GameFlowNames(game, manager), c.stack);
    }
}

// Each case fills a new bus and registers hooks; the loop below then calls Update once, so the
// expected log is what a single Update delivers.
TEST(GameFlow, TheMessageBusDeliversInPostingOrderToItsSubscribers)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    struct BusCase
    {
        const char* what;
        std::function<void(const RValue& bus, const RValue& l1, const RValue& l2)> run;
        std::vector<std::string> log; // "1" and "2" stand for the two listeners' ids
    };
    auto subscribe = [&](const RValue& bus, const RValue& who, int evt)
    { f.CallMember(bus, game::var::Subscribe, who, qfl::Real(evt)); };
    // Queues a message with the payload -4. Nothing reaches a listener here; delivery waits for
    // the bus's Update.
    auto notify = [&](const RValue& bus, int evt)
    { f.CallMember(bus, game::var::Notify, qfl::Real(evt), qfl::Real(-4)); };
    const std::vector<BusCase> cases = {
        {"messages are delivered in posting order",
         [&](const RValue& bus, const RValue& l1, const RValue&)
         {
             subscribe(bus, l1, 1);
             subscribe(bus, l1, 2);
             notify(bus, 1);
             notify(bus, 2);
             notify(bus, 1);
         },
         {"1:1", "1:2", "1:1"}},
        {"a message posted in OnEvent is delivered in the same Update, after those queued",
         [&](const RValue& bus, const RValue& l1, const RValue&)
         {
             for (int evt : {1, 2, 3})
                 subscribe(bus, l1, evt);
             // Posting from inside a delivery appends to the queue being drained: after 1 is
             // taken, 2 is waiting and 3 goes behind it. The flag is essential, because the hook
             // also runs for the delivery of 3, and posting again each time would keep the same
             // Update from ending.
             gamefixture::Hooks()[gamefixture::TextOfValue(l1) + ":bus"] =
                 [&, bus, fired = false](QFLObject*) mutable
             {
                 if (!fired) notify(bus, 3);
                 fired = true;
             };
             notify(bus, 1);
             notify(bus, 2);
         },
         {"1:1", "1:2", "1:3"}},
        {"a number nobody subscribed to is dropped; the next message is still delivered",
         [&](const RValue& bus, const RValue& l1, const RValue&)
         {
             subscribe(bus, l1, 1);
             notify(bus, 5);
             notify(bus, 1);
         },
         {"1:1"}},
        {"a double subscription delivers twice",
         [&](const RValue& bus, const RValue& l1, const RValue&)
         {
             subscribe(bus, l1, 1);
             subscribe(bus, l1, 1);
             notify(bus, 1);
         },
         {"1:1", "1:1"}},
        {"Unsubscribe of a non-member or of a number nobody subscribed to changes nothing; of a member it "
         "removes it",
         [&](const RValue& bus, const RValue& l1, const RValue& l2)
         {
             subscribe(bus, l1, 1);
             subscribe(bus, l2, 2);
             // Three removals in turn: listener 2 is not in the list of number 1, number 7 has no
             // list, and the last one is a real removal. Message 1 still reaches listener 1, while
             // message 2 finds nobody.
             f.CallMember(bus, game::var::Unsubscribe, l2, qfl::Real(1));
             f.CallMember(bus, game::var::Unsubscribe, l1, qfl::Real(7));
             f.CallMember(bus, game::var::Unsubscribe, l2, qfl::Real(2));
             notify(bus, 1);
             notify(bus, 2);
         },
         {"1:1"}},
        {"a subscriber destroyed while registered is skipped",
         [&](const RValue& bus, const RValue& l1, const RValue& l2)
         {
             subscribe(bus, l1, 1);
             subscribe(bus, l2, 1);
             // The first listener is destroyed without unsubscribing, so its entry stays in the
             // list ahead of the second. The bus has to pass over the dead entry and go on, not
             // stop at it.
             gamefixture::Builtin("instance_destroy", {l1});
             notify(bus, 1);
         },
         {"2:1"}},
        {"a list that shrinks during Update is walked to its current length",
         [&](const RValue& bus, const RValue& l1, const RValue& l2)
         {
             subscribe(bus, l1, 1);
             subscribe(bus, l2, 1);
             // Listener 1 is at index 0 and removes listener 2 from the list being walked. The
             // length is then 1, so the walk ends before index 1 and listener 2 hears nothing.
             gamefixture::Hooks()[gamefixture::TextOfValue(l1) + ":bus"] = [&, bus, l2](QFLObject*)
             { f.CallMember(bus, game::var::Unsubscribe, l2, qfl::Real(1)); };
             notify(bus, 1);
         },
         {"1:1"}},
    };
    for (const BusCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Log().clear();
        gamefixture::Hooks().clear();
        // A new bus and two new listeners per case keep subscriptions from leaking between cases.
        // Their ids are known only at run time, hence the placeholders in the table.
        const RValue bus = game.Keep(f.New(game::cls::MessageBus));
        const RValue l1 = game.Listener(), l2 = game.Listener();
        c.run(bus, l1, l2);
        f.CallMember(bus, game::var::Update);
        std::vector<std::string> expected;
        // The first character selects the listener and the rest is kept: "2:1" becomes the second
        // listener's id followed by ":1". The loop copies each line, leaving the const table
        // unchanged.
        for (std::string line : c.log)
            expected.push_back(gamefixture::TextOfValue(line[0] == '1' ? l1 : l2) + line.substr(1));
        EXPECT_EQ(Log(), expected);
        // Checked before Destroy, which frees the queue. It also shows that messages without a
        // subscriber are taken off the queue and not left waiting.
        EXPECT_TRUE(qfl::Truth(f.Call(game::fn::ds_queue_empty, qfl::Get(bus, game::var::mEventQueue))));
        f.CallMember(bus, game::var::Destroy);
    }

    // A message holds its number and payload; without a payload the parameters are undefined.
    const RValue message = f.New(game::cls::Message, qfl::Real(12), qfl::target::noone);
    EXPECT_STREQ(RValue_ToObject(&const_cast<RValue&>(message))->m_className, "Message");
    EXPECT_EQ(GameFlowNumber(qfl::Get(message, game::var::evt)), 12);
    EXPECT_EQ(GameFlowNumber(qfl::Get(message, game::var::parameters)), -4);
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(f.New(game::cls::Message, qfl::Real(3)), game::var::parameters)));

    // Subscribe without OnEvent throws and leaves the bus as it was.
    const RValue bus = game.Keep(f.New(game::cls::MessageBus));
    // Created directly and not through the fixture's Listener, so the instance has no OnEvent and
    // Subscribe must refuse it.
    const RValue mute = f.Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
                               qfl::Real(gamefixture::kListenerObject));
    std::string thrown;
    // If nothing is thrown the string stays empty, the search below finds no match and the test
    // fails, so a silent acceptance is caught too.
    qfl::TryCatch([&] { f.CallMember(bus, game::var::Subscribe, mute, qfl::Real(1)); },
                  [&](const RValue& e) { thrown = gamefixture::TextOfValue(e); });
    EXPECT_NE(thrown.find("Error: OnEvent callback function not implemented."), std::string::npos) << thrown;
    // Zero entries means the check for OnEvent comes before a list is made for the number; a
    // refused subscriber leaves no empty list behind.
    EXPECT_EQ(GameFlowNumber(f.Call(game::fn::ds_map_size, qfl::Get(bus, game::var::mSubscribers))), 0);

    // Destroy frees the subscriber lists, the map and the queue.
    const RValue listener = game.Listener();
    f.CallMember(bus, game::var::Subscribe, listener, qfl::Real(4));
    // The three handles are read while the bus still owns them, so that their existence can be
    // asked about after Destroy. The type is passed along because an index alone does not tell one
    // kind of data structure from another.
    const RValue list =
        f.Call(game::fn::ds_map_find_value, qfl::Get(bus, game::var::mSubscribers), qfl::Real(4));
    const RValue map = qfl::Get(bus, game::var::mSubscribers);
    const RValue queue = qfl::Get(bus, game::var::mEventQueue);
    f.CallMember(bus, game::var::Destroy);
    EXPECT_FALSE(qfl::Truth(gamefixture::Builtin("ds_exists", {list, qfl::Real(2)}))) << "ds_type_list";
    EXPECT_FALSE(qfl::Truth(gamefixture::Builtin("ds_exists", {map, qfl::Real(1)}))) << "ds_type_map";
    EXPECT_FALSE(qfl::Truth(gamefixture::Builtin("ds_exists", {queue, qfl::Real(4)}))) << "ds_type_queue";
}

TEST(GameFlow, TriggerEventPostsToTheGameManagersBusAndIsLostWithoutOne)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    const RValue manager = f.Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0));
    // The handle is fetched once and used throughout, which works because the bus keeps one queue
    // for its lifetime instead of making a new one per frame.
    const RValue queue = qfl::Get(qfl::Get(manager, game::var::mMessageBus), game::var::mEventQueue);
    // Start-up's own event (a fresh install's written save) goes in the first frame.
    game.Frames(1);
    // The queue must be empty first, or the count of 1 below would not prove that trigger_event
    // added the message, and the head could be a different one.
    ASSERT_EQ(GameFlowNumber(f.Call(game::fn::ds_queue_size, queue)), 0);

    // With one argument the message's parameters are undefined.
    f.Call(game::qfl_Script_trigger_event, qfl::Real(game::evt::kBack));
    ASSERT_EQ(GameFlowNumber(f.Call(game::fn::ds_queue_size, queue)), 1);
    // Looks at the head without removing it, so the same message is still there to be delivered in
    // the next frame.
    const RValue message = gamefixture::Builtin("ds_queue_head", {queue});
    EXPECT_EQ(GameFlowNumber(qfl::Get(message, game::var::evt)), game::evt::kBack);
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(message, game::var::parameters)));

    // Listeners hear it in the next Step, before the states.
    const RValue listener = game.Listener();
    f.Call(game::qfl_Script_message_bus_subscribe, listener);
    // Read while the manager exists; the last check of this test needs the handle after the
    // manager is gone.
    const RValue listeners = qfl::Get(qfl::ToObject(manager), game::var::mListeners);
    game.Frames(1);
    // Searches for one line instead of comparing the whole log, so other lines of that frame do
    // not matter. 34 is the number of kBack as the log prints it.
    EXPECT_NE(std::find(Log().begin(), Log().end(), gamefixture::TextOfValue(listener) + ":34"), Log().end());

    // Without a game manager the event and the subscription are lost silently.
    gamefixture::Builtin("instance_destroy", {manager});
    game.Frames(1);
    // The rest of the test has meaning only with no manager present, so it stops here if one is
    // still found.
    ASSERT_FALSE(qfl::Truth(f.Call(game::fn::instance_exists, game::obj::o_GameManager.Ref())));
    Log().clear();
    ConsoleCapture console;
    f.Call(game::qfl_Script_trigger_event, qfl::Real(game::evt::kConfirm), qfl::Real(-4));
    f.Call(game::qfl_Script_trigger_event, qfl::Real(game::evt::kBack));
    // A new listener is subscribed here, after both events. It would appear in the log if the
    // events or the subscription had been kept somewhere and served during the next two frames.
    f.Call(game::qfl_Script_message_bus_subscribe, game.Listener());
    game.Frames(2);
    EXPECT_EQ(console.Text().find("Error"), std::string::npos) << console.Text();
    EXPECT_EQ(console.Text().find("Unable to find"), std::string::npos) << console.Text();
    EXPECT_EQ(Log(), std::vector<std::string>{}) << "nobody hears anything";
    EXPECT_FALSE(qfl::Truth(gamefixture::Builtin("ds_exists", {listeners, qfl::Real(2)})))
        << "the manager's Destroy freed its listener list";
}

// The Game object goes out of scope at the end of each round with its game still running, so the
// second round begins in a process that has already hosted one.
TEST(GameFlow, AGameEndedWhileRunningLetsTheNextGameStartFromRoomZero)
{
    // Each game of one process runs room 0's code and makes its own game manager, and its first
    // frame goes to the splash room.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        gamefixture::Game game;
        ASSERT_TRUE(game.Ready()) << game.BootText();
        // Finding the line in the second round's text as well shows that it went through start-up
        // again and did not continue from the first game's room.
        EXPECT_NE(game.BootText().find("About to startroom"), std::string::npos) << game.BootText();
        EXPECT_TRUE(
            qfl::Truth(game.Call().frame.Call(game::fn::instance_exists, game::obj::o_GameManager.Ref())));
        // The whole stack is compared, so a state surviving from the first round would show up as
        // an extra name.
        EXPECT_EQ(game.Stack(qfl::Global(game::glob::gameStateManager)),
                  std::vector<std::string>{"SplashVideoState"});
        game.Frames(1);
        EXPECT_STREQ(Room_GetName(Run_RoomIndex), "splash");
    }
}

// The table is one continuous sequence, not a set of independent cases: each step starts from the
// input state the previous one left, so reordering or removing a step changes what the later ones
// should expect.
TEST(GameFlow, TouchesAndKeysPushedThroughTheHostStreamReachTheGameInTheNextFrame)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    using host::HostInputType;
    // The same key has two codes: it is pushed as 4 and read back through the keyboard functions
    // as 'A', which is 65. A finger is read back as the left mouse button.
    constexpr int32_t kHidA = 4, kVkA = 'A', kLeft = 1;
    auto truth = [](const char* builtin, int32_t argument)
    { return qfl::Truth(gamefixture::Builtin(builtin, {qfl::Real(argument)})); };
    struct InputStep
    {
        const char* what;
        std::function<void()> push;
        // The first three are the touch as seen through the mouse functions, the last three the
        // key, each expected after the step's frame.
        bool held, pressed, released, keyHeld, keyPressed, keyReleased;
    };
    // Pressed and released last a single frame while held persists: the finger gives held and
    // pressed, then held alone, then released alone. The third step puts a finger lift and a key
    // press in one frame to show that they do not disturb each other, and the final step shows
    // that released clears without new input.
    const InputStep steps[] = {
        {"a finger goes down", [&] { game.Touch(HostInputType::FingerDown, 270, 480); }, true, true, false,
         false, false, false},
        {"it stays down", [] {}, true, false, false, false, false, false},
        {"it lifts; a key goes down",
         [&]
         {
             game.Touch(HostInputType::FingerUp, 270, 480);
             game.Key(true, kHidA, 'a');
         },
         false, false, true, true, true, false},
        {"the key lifts", [&] { game.Key(false, kHidA); }, false, false, false, false, false, true},
        {"nothing pushed", [] {}, false, false, false, false, false, false},
    };
    for (const InputStep& s : steps)
    {
        SCOPED_TRACE(s.what);
        // Taken before the push, because the correct value differs per step: when the finger
        // lifts, the button must still read as held until the frame runs.
        const bool heldBefore = truth("mouse_check_button", kLeft), keyBefore = truth("keyboard_check", kVkA);
        s.push();
        EXPECT_EQ(truth("mouse_check_button", kLeft), heldBefore) << "a push waits for the next frame";
        EXPECT_EQ(truth("keyboard_check", kVkA), keyBefore) << "a push waits for the next frame";
        game.Frames(1);
        EXPECT_EQ(truth("mouse_check_button", kLeft), s.held);
        EXPECT_EQ(truth("mouse_check_button_pressed", kLeft), s.pressed);
        EXPECT_EQ(truth("mouse_check_button_released", kLeft), s.released);
        EXPECT_EQ(truth("keyboard_check", kVkA), s.keyHeld);
        EXPECT_EQ(truth("keyboard_check_pressed", kVkA), s.keyPressed);
        EXPECT_EQ(truth("keyboard_check_released", kVkA), s.keyReleased);
    }
}

// Each state is named in the log as it becomes the top, pushed or changed to; a state that defines
// no OnEvent of its own (the settings hub) hears the bus through the base state's, without an error.
TEST(GameFlow, AStateIsNamedAsItBecomesTheTopAndHearsTheBusWithoutAnOnEventOfItsOwn)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    game.Frames(1);
    // Capturing begins after the first frame and before the push, since a state may be named at
    // the moment it becomes the top. Lines printed at start-up stay out of the text.
    ConsoleCapture console;
    const RValue stack = qfl::Global(game::glob::gameStateManager);
    const RValue none = qfl::Undefined();
    const RValue settings = game.Keep(f.New(game::cls::SettingsState, none, none, none, none));
    f.CallMember(stack, game::var::PushState, settings);
    f.Call(game::qfl_Script_trigger_event, qfl::Real(game::evt::kBack), qfl::Real(-4));
    // More than one frame is run so that the posted event can be delivered and a state named again
    // on each frame would be caught by the named-once check.
    game.Frames(2);
    const RValue black = game.Keep(f.New(game::cls::BlackScreenState));
    f.CallMember(stack, game::var::ChangeState, black);
    game.Frames(1);
    const std::string text = console.Text();
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
    EXPECT_EQ(text.find("not a method"), std::string::npos) << text;
    // The newline is part of the search, so a longer state name that merely begins the same way
    // does not match.
    const size_t pushed = text.find("GameState: SettingsState\n");
    ASSERT_NE(pushed, std::string::npos) << text;
    EXPECT_EQ(text.find("GameState: SettingsState\n", pushed + 1), std::string::npos) << "named once\n" << text;
    // The search starts where the settings state was named, so it checks the order of the two
    // lines as well as the presence of the second.
    EXPECT_NE(text.find("GameState: BlackScreenState\n", pushed), std::string::npos) << text;
}
