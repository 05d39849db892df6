// The character, rotodisc and background selection screens in the running game: their lists and
// labels, browsing over locked entries, the wait before a confirmation and the pop after it, the
// bus events and the messages they hand on, the special flags, the include-in-random checkbox and
// its lists, the exit save, the tweens and pulses, resizing and resuming, and the drawing. Each
// screen is pushed over a plain state standing for the hub, with the hub page's display and name
// display made by the test, and the named buttons are scripted frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameContent.h"
#include "GameFixture.h"
#include "HeldButtons.h"
#include "SteadyFrameTime.h"
#include "host/Clock.h"
#include "host/Folders.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Log;
using gamefixture::Number;
using gamefixture::Real;

// A sixtieth of a second in microseconds. Fifteen ticks make 250,005, so a wait of a quarter
// second has run out by the fifteenth frame, which the confirmation test counts on.
constexpr int64_t kSelectTick = 16'667;

// What the tests need to know of one selection screen.
struct SelectScreen
{
    // Used in the failure traces only. Code that treats one screen differently compares the
    // address of its SelectScreen instead.
    const char* tag;
    qfl::StructClass* state;
    qfl::StructClass* display;
    // This and the following fields are names of members, not values: a test hands them to
    // qfl::Get, qfl::Set or CallMember, so one test body serves three screens whose states name
    // the same things differently.
    const qfl::MemberName* array;
    const qfl::MemberName* index;
    const qfl::MemberName* number;
    const qfl::MemberName* displayField;
    const qfl::MemberName* nameField;
    // Names a method of the state, called with a position in the list, while its neighbours name
    // plain fields.
    const qfl::MemberName* numberString;
    // The last three fields are looked up on the save object, not on the state.
    const qfl::MemberName* saveIndex;
    const qfl::MemberName* unlocked;
    // For characters this covers only the ordinary ones. The choice 45 is excluded through
    // excludedPremiumCharacters, which the checkbox test names directly.
    const qfl::MemberName* excluded;
};

// The initialisers are matched to the fields by position, and nearly all share one pointer type,
// so two swapped lines would still compile and show up only as failing tests.
const SelectScreen kSelectCharacters{"character",
                                     &game::cls::CharacterSelectState,
                                     &game::cls::CharacterDisplay,
                                     &game::var::mCharSelectArray,
                                     &game::var::mCharSelectIndex,
                                     &game::var::mCharNumber,
                                     &game::var::mCharDisplay,
                                     &game::var::mCharName,
                                     &game::var::GetCharNumberString,
                                     &game::var::characterIndex,
                                     &game::var::unlockedCharacters,
                                     &game::var::excludedCharacters};

const SelectScreen kSelectRotodiscs{"rotodisc",
                                    &game::cls::RotodiscSelectState,
                                    &game::cls::RotodiscDisplay,
                                    &game::var::mRotoSelectArray,
                                    &game::var::mRotoSelectIndex,
                                    &game::var::mRotoNumber,
                                    &game::var::mRotoDisplay,
                                    &game::var::mRotoName,
                                    &game::var::GetRotoNumberString,
                                    &game::var::rotodiscIndex,
                                    &game::var::unlockedRotodiscs,
                                    &game::var::excludedRotodiscs};
const SelectScreen kSelectBackgrounds{"background",
                                      &game::cls::BackgroundSelectState,
                                      &game::cls::BackgroundDisplay,
                                      &game::var::mBackgroundSelectArray,
                                      &game::var::mBackgroundSelectIndex,
                                      &game::var::mBackgroundNumber,
                                      &game::var::mBackgroundDisplay,
                                      &game::var::mBackgroundName,
                                      &game::var::GetBgNumberString,
                                      &game::var::gameBackgroundIndex,
                                      &game::var::unlockedBackgrounds,
                                      &game::var::excludedBackgrounds};
// Holds pointers rather than copies because the tests tell the screens apart by address, as in &s
// == &kSelectBackgrounds. A copied entry would make those comparisons false.
const SelectScreen* const kSelectScreens[] = {&kSelectCharacters, &kSelectRotodiscs, &kSelectBackgrounds};

// Looks the object up in the global on each call, so a test reads whatever save the game holds at
// that moment.
QFLObject* SelectSave()
{
    return qfl::ToObject(qfl::Global(game::glob::saveData));
}
// Builds an array of the game's own kind. It starts with length 0 and array_push extends it in
// place, so an empty vector gives an empty array, which the save test uses to reset an exclusion
// list.
RValue SelectArray(qfl::Frame& frame, const std::vector<double>& values)
{
    const RValue array = frame.Call(game::fn::array_create, qfl::Real(0));
    for (double v : values)
        frame.Call(game::fn::array_push, array, qfl::Real(v));
    return array;
}
// The way back from SelectArray. Order is kept, so comparing the result with a vector also checks
// the order of the list.
std::vector<double> SelectValues(const RValue& array)
{
    std::vector<double> values;
    const int n = Number(Builtin("array_length", {array}));
    for (int i = 0; i < n; ++i)
        values.push_back(Real(Builtin("array_get", {array, qfl::Real(i)})));
    return values;
}
// first..last, ascending, without the values in `skip`.
std::vector<double> SelectRange(double first, double last, const std::set<double>& skip = {})
{
    std::vector<double> values;
    // Counting in doubles is exact for whole numbers of this size. SelectRange(1, 46, {5, 9})
    // gives 44 values, and a first above last gives none.
    for (double v = first; v <= last; ++v)
        if (skip.count(v) == 0) values.push_back(v);
    return values;
}
// Appends the parts in the order given, without sorting or removing duplicates, so the expected
// lists spell out the screen's order themselves.
std::vector<double> SelectJoin(std::initializer_list<std::vector<double>> parts)
{
    std::vector<double> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
// Reads the save file as raw bytes. If it can't be opened the text is empty, so a search for
// something that must be absent would pass by itself. The save test therefore also looks for a key
// that must be present.
std::string SelectSaveBytes()
{
    std::ifstream in(host::Folders_Get(host::Folder::Save) + "save.dat", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A game in the menu room with a plain state "hub" on the stack, the sound managers recording what
// they hear, a listener on the bus and the pressed check of the input manager scripted.
struct SelectGame
{
    // Declared before the game, so the fixed frame time is in force before the game is built and
    // lasts until after it is destroyed.
    SteadyFrameTime steady{kSelectTick};
    gamefixture::Game game;
    RValue listener;
    RValue hub;
    // The display and name display of the latest Push only; the next Push replaces both.
    RValue display;
    RValue name;
    // Run on each new display before the screen is made (the hub page's own settings).
    std::function<void(QFLObject* display)> prepareDisplay;

    SelectGame()
    {
        // A constructor can't fail a gtest assertion for its caller, so it just stops here and
        // leaves the values unset. That is why the tests assert Ready() before anything else.
        if (!game.Ready()) return;
        game.LeaveSplash();
        game.Call().frame.Call(game::fn::room_goto, game::rm::menu.Ref());
        game.Frames(2);
        heldbuttons::Install();
        game.RecordManagers();
        listener = game.Listener();
        // Subscribed once, ahead of all the screens, so the listener hears the opening event of
        // the first one too.
        game.Call().frame.Call(game::qfl_Script_message_bus_subscribe, listener);
        hub = game.State("hub");
        game.Call().frame.CallMember(Manager(), game::var::ChangeState, hub);
        game.Frames(1);
        // Drops what was recorded while the hub was entered; the first events Heard() returns then
        // belong to the pushed screen.
        Log().clear();
    }
    // The held buttons live outside this struct, so a button still set when a test ends early
    // would be pressed in the next one.
    ~SelectGame() { heldbuttons::Held().clear(); }

    static RValue Manager() { return qfl::Global(game::glob::gameStateManager); }
    qfl::Frame& F() { return game.Call().frame; }
    // Pushes a new screen of `screen` with a fresh display and name display, placed as the hub's
    // page places them, and returns it.
    QFLObject* Push(const SelectScreen& screen)
    {
        display = game.Keep(F().New(*screen.display));
        name = game.Keep(F().New(game::cls::NameDisplay));
        // Element 1 starts at -20 for the display and 40 for the name. The exit test expects both
        // moved by the enter animation and then back at exactly these values.
        Builtin("array_set", {qfl::Get(display, game::var::offset), qfl::Real(1), qfl::Real(-20)});
        Builtin("array_set", {qfl::Get(name, game::var::offset), qfl::Real(1), qfl::Real(40)});
        // An empty std::function throws when called, hence the check. Most tests never set it.
        if (prepareDisplay) prepareDisplay(qfl::ToObject(display));
        // The display and the name go in as the fifth and sixth arguments; the four before them
        // stay undefined.
        const RValue state = game.Keep(F().New(*screen.state, qfl::Undefined(), qfl::Undefined(), qfl::Undefined(),
                                               qfl::Undefined(), display, name));
        // Much of the opening is done inside this call: several tests read the index, the choice,
        // the name or the checkbox right after Push, before a frame has run.
        F().CallMember(Manager(), game::var::PushState, state);
        return qfl::ToObject(state);
    }
    // Holds the buttons for exactly one frame. Two calls in a row are therefore two separate
    // presses and move two steps, and each press also costs a frame, which matters where frames
    // are counted.
    void Press(std::set<std::string> buttons)
    {
        heldbuttons::Held() = std::move(buttons);
        game.Frames(1);
        heldbuttons::Held().clear();
    }
    // Frames until `state` has left the stack (a second at most); the number of frames it took.
    int FramesUntilGone(QFLObject* state)
    {
        // The frame runs before the check and i starts at 1, so the popping frame is counted and a
        // state that had already left gives 1, not 0. The result is -1 if it is still there after
        // 60 frames.
        for (int i = 1; i <= 60; ++i)
        {
            game.Frames(1);
            if (!OnStack(state)) return i;
        }
        return -1;
    }
    // Compares object identity, so another state of the same class on the stack doesn't count.
    bool OnStack(QFLObject* state)
    {
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        const int n = Number(Builtin("ds_list_size", {states}));
        for (int i = 0; i < n; ++i)
            if (qfl::ToObject(Builtin("ds_list_find_value", {states, qfl::Real(i)})) == state) return true;
        return false;
    }
    // Waits out the enter animation, confirms and waits for the pop.
    void ConfirmAndLeave(QFLObject* state)
    {
        // Twenty frames are a third of a second. The result of the wait is dropped, so a screen
        // that refuses the confirmation, as on a locked item, stays on the stack and the caller
        // has to check OnStack.
        game.Frames(20);
        Press({"select"});
        FramesUntilGone(state);
    }
    // Picks the listener's lines out of the shared log, oldest first, and turns the part after the
    // colon into a number. Lines of the managers such as "sfx:55" have another prefix and are left
    // out.
    std::vector<int> Heard()
    {
        std::vector<int> events;
        const std::string prefix = gamefixture::TextOfValue(listener) + ":";
        for (const std::string& line : Log())
            if (line.rfind(prefix, 0) == 0) events.push_back(std::stoi(line.substr(prefix.size())));
        return events;
    }
    // Counts since the log was last cleared, so a test clears it just before the step whose events
    // it wants to count.
    long HeardCount(int evt)
    {
        const std::vector<int> heard = Heard();
        return std::count(heard.begin(), heard.end(), evt);
    }
    // Replaces the whole list in the save. The tests call it before Push, since the screen puts
    // unlocked items ahead of locked ones in its own list.
    void SetUnlocked(const SelectScreen& screen, const std::vector<double>& items)
    {
        qfl::Set(SelectSave(), *screen.unlocked, SelectArray(F(), items));
    }
    // The value is an item, not a position. With 0 and 3 unlocked, character 3 is the choice 3 but
    // stands at position 3 only because 0, 44 and 45 come before it.
    void SetChoice(const SelectScreen& screen, double value)
    {
        qfl::Set(SelectSave(), *screen.saveIndex, qfl::Real(value));
    }
    // The saved choice follows the browsing at once, not only on confirmation, so it can be read
    // after each press.
    double Choice(const SelectScreen& screen) { return Real(qfl::Get(SelectSave(), *screen.saveIndex)); }
};

// The position in the screen's list, where Choice gives the item standing there.
int SelectIndex(QFLObject* state, const SelectScreen& screen)
{
    return Number(qfl::Get(state, *screen.index));
}
std::string SelectLabel(QFLObject* state, const SelectScreen& screen)
{
    return TextOf(qfl::Get(qfl::Get(state, *screen.number), game::var::mText));
}
// Reads the button's visible flag, not the drawn picture.
bool SelectConfirmShown(QFLObject* state)
{
    return qfl::Truth(qfl::Get(qfl::Get(state, game::var::mConfirmButton), game::var::visible));
}
// Only for a screen still on the stack: the exit sets mRandomChkBox to undefined.
bool SelectBoxShown(QFLObject* state)
{
    return qfl::Truth(qfl::Get(qfl::Get(state, game::var::mRandomChkBox), game::var::visible));
}
std::string SelectNameText(const RValue& name)
{
    return TextOf(qfl::Get(name, game::var::mText));
}
} // namespace

// The list holds the unlocked items, then the locked ones ascending, then the random entries.
// Characters have 44 and 45 right after 0 although only 0 is in the unlocked list. The label
// counts real items only: 48 character entries are 46 characters and two random entries, and the
// latter both read "0/46".
TEST(GameItemSelect, ListsLabelsAndWrapOnEveryScreen)
{
    SelectGame g;
    ASSERT_TRUE(g.game.Ready());
    struct Label
    {
        // A double because it is passed to the game's method as a script number.
        double position;
        const char* text;
    };
    struct Case
    {
        const SelectScreen* screen;
        std::vector<double> unlocked;
        std::vector<double> list;
        std::vector<Label> labels;
        // Pairs of a saved choice and the position it must open on. The rotodisc list has 3 + 44 +
        // 2 = 49 entries, so -2 is at 47 and -1 at 48. Backgrounds have no -2, and their -1 is at
        // 3 + 22 = 25.
        std::vector<std::pair<double, int>> savedRandom;
    } const cases[] = {
        {&kSelectCharacters,
         {0},
         SelectJoin({{0, 44, 45}, SelectRange(1, 43), {-2, -1}}),
         {{0, "1/46"}, {1, "2/46"}, {2, "3/46"}, {45, "46/46"}, {46, "0/46"}, {47, "0/46"}},
         {{-2, 46}, {-1, 47}}},
        {&kSelectRotodiscs,
         {0, 5, 9},
         SelectJoin({{0, 5, 9}, SelectRange(1, 46, {5, 9}), {-2, -1}}),
         {{0, "1/47"}, {46, "47/47"}, {47, "0/47"}, {48, "0/47"}},
         {{-2, 47}, {-1, 48}}},
        {&kSelectBackgrounds,
         {0, 3, 7},
         SelectJoin({{0, 3, 7}, SelectRange(1, 24, {3, 7}), {-1}}),
         {{0, "1/25"}, {24, "25/25"}, {25, "0/25"}},
         {{-1, 25}}},
    };
    // All three screens run in one game, so each must have left the stack before the next is
    // pushed.
    for (const Case& c : cases)
    {
        const SelectScreen& s = *c.screen;
        SCOPED_TRACE(s.tag);
        g.SetUnlocked(s, c.unlocked);
        g.SetChoice(s, 0);
        QFLObject* state = g.Push(s);
        g.game.Frames(1);
        const std::vector<double> list = SelectValues(qfl::Get(state, *s.array));
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(SelectIndex(state, s), 0);
        EXPECT_EQ(SelectLabel(state, s), c.labels[0].text);
        for (const Label& l : c.labels)
            EXPECT_EQ(TextOf(g.F().CallMember(qfl::Object(state), *s.numberString, qfl::Real(l.position))), l.text)
                << l.position;
        // Left on the first position wraps to the random entry, right on it back to entry 0.
        g.Press({"left"});
        // The last entry is -1 on each of the three screens, so the same expectation fits them
        // all.
        EXPECT_EQ(SelectIndex(state, s), static_cast<int>(list.size()) - 1);
        EXPECT_EQ(g.Choice(s), -1);
        EXPECT_EQ(SelectLabel(state, s), c.labels.back().text);
        g.Press({"right"});
        EXPECT_EQ(SelectIndex(state, s), 0);
        EXPECT_EQ(g.Choice(s), 0);
        g.ConfirmAndLeave(state);
        // Fatal on purpose: with the old screen still on top, the pushes below would tell nothing.
        ASSERT_FALSE(g.OnStack(state));

        // Saved random choices open on their entries.
        for (const auto& [saved, position] : c.savedRandom)
        {
            g.SetChoice(s, saved);
            QFLObject* again = g.Push(s);
            // Read without running a frame, so the position has to be found during the push.
            EXPECT_EQ(SelectIndex(again, s), position) << saved;
            g.ConfirmAndLeave(again);
        }
    }
}

// A saved choice that is no entry of the list (2.5 from an edited or merged save) opens the screen on
// position 0, which becomes the choice and is shown; the screen then browses as usual.
TEST(GameItemSelect, AChoiceOutsideTheListOpensOnTheFirstEntry)
{
    SelectGame g;
    ASSERT_TRUE(g.game.Ready());
    const SelectScreen& s = kSelectCharacters;
    // Gives the list 0, 44, 45, 3 and then the locked characters, so one step right of position 0
    // is 44.
    g.SetUnlocked(s, {0, 3});
    g.SetChoice(s, 2.5);
    QFLObject* state = g.Push(s);
    EXPECT_EQ(SelectIndex(state, s), 0);
    EXPECT_EQ(g.Choice(s), 0);
    // The name display must already follow the replaced choice, again before the first frame.
    EXPECT_EQ(SelectNameText(g.name), TextOf(g.F().Call(game::qfl_Script_get_character_display_name, qfl::Real(0))));
    g.game.Frames(3);
    g.Press({"right"});
    EXPECT_EQ(g.Choice(s), 44);
    g.ConfirmAndLeave(state);
    EXPECT_FALSE(g.OnStack(state));
    EXPECT_EQ(g.Choice(s), 44);
}

// With only 0 unlocked the list starts 0, 44, 45, 1, so three steps right reach the first locked
// character. A locked entry can be browsed to and even becomes the saved choice; it just can't be
// confirmed.
TEST(GameItemSelect, LockedCharactersAreDarkNamelessAndCannotBeConfirmed)
{
    SelectGame g;
    ASSERT_TRUE(g.game.Ready());
    const SelectScreen& s = kSelectCharacters;
    g.SetUnlocked(s, {0});
    g.SetChoice(s, 0);
    QFLObject* state = g.Push(s);
    g.game.Frames(20);
    for (int i = 0; i < 3; ++i)
        g.Press({"right"});
    ASSERT_EQ(g.Choice(s), 1);
    // Colour 0 turns the sprite into a black silhouette, and 0xFFFFFF leaves its colours as they
    // are.
    EXPECT_EQ(Number(qfl::Get(g.display, game::var::mColor)), 0);
    EXPECT_EQ(SelectNameText(g.name), "???");
    EXPECT_FALSE(SelectConfirmShown(state));
    Log().clear();
    g.Press({"select"});
    // Longer than the fifteen frames between a confirmation and its pop, so a confirmation
    // accepted by mistake would have removed the state by now.
    g.game.Frames(20);
    EXPECT_TRUE(g.OnStack(state));
    // 37 is the event heard on a confirmation.
    EXPECT_EQ(g.HeardCount(37), 0);
    // Back on 45 the character is white and named, and confirm is offered again.
    g.Press({"left"});
    EXPECT_EQ(g.Choice(s), 45);
    EXPECT_EQ(Number(qfl::Get(g.display, game::var::mColor)), 0xFFFFFF);
    EXPECT_EQ(SelectNameText(g.name), TextOf(g.F().Call(game::qfl_Script_get_character_display_name, qfl::Real(45))));
    EXPECT_TRUE(SelectConfirmShown(state));
    g.ConfirmAndLeave(state);
    EXPECT_FALSE(g.OnStack(state));
}

// The road after an unlock, on every screen: the item just won is unlocked and the saved choice, and
// the screen opens on it; a step right lands on the first locked item, where "select" does nothing,
// and a step left comes back to the won item, which "select" confirms.
TEST(GameItemSelect, TheItemJustWonIsFoundAgainAfterARightAndALeft)
{
    SelectGame g;
    ASSERT_TRUE(g.game.Ready());
    struct Case
    {
        const SelectScreen* screen;
        double won;
        // Where the won item stands in the list: character 32 follows 0, 44 and 45 and so is at 3,
        // while the other two screens have only 0 before it.
        int position;
    } const cases[] = {{&kSelectCharacters, 32, 3}, {&kSelectRotodiscs, 10, 1}, {&kSelectBackgrounds, 11, 1}};
    for (const Case& c : cases)
    {
        const SelectScreen& s = *c.screen;
        SCOPED_TRACE(s.tag);
        g.SetUnlocked(s, {0, c.won});
        g.SetChoice(s, c.won);
        QFLObject* state = g.Push(s);
        g.game.Frames(20);
        EXPECT_EQ(SelectIndex(state, s), c.position);
        g.Press({"right"});
        // The won item is the last unlocked one, so the next entry is 1, the lowest locked item.
        EXPECT_EQ(g.Choice(s), 1);
        EXPECT_FALSE(SelectConfirmShown(state));
        Log().clear();
        g.Press({"select"});
        g.game.Frames(20);
        EXPECT_TRUE(g.OnStack(state));
        g.Press({"left"});
        EXPECT_EQ(SelectIndex(state, s), c.position);
        EXPECT_EQ(g.Choice(s), c.won);
        EXPECT_TRUE(SelectConfirmShown(state));
        g.Press({"select"});
        // The log was cleared before the refused press, so this one event covers both presses:
        // none from the locked item, one from the won item.
        EXPECT_EQ(g.HeardCount(37), 1);
        // FramesUntilGone gives -1 if the state never leaves, which fails here.
        EXPECT_GT(g.FramesUntilGone(state), 0);
        EXPECT_EQ(g.Choice(s), c.won);
    }
}

// "select" waits for the enter animation; after the confirmation nothing moves, the events are
// those of an open, a change and a confirm, and the state pops a quarter second later.
TEST(GameItemSelect, ConfirmWaitsForTheEnterThenBlocksAndPopsAQuarterSecondLater)
{
    SelectGame g;
    ASSERT_TRUE(g.game.Ready());
    const SelectScreen& s = kSelectCharacters;
    g.SetUnlocked(s, {0, 3});
    g.SetChoice(s, 0);
    // The flash is written to a camera object, so one has to exist before the confirmation for its
    // fields to be read below.
    const RValue camera =
        g.F().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), game::obj::o_CameraMan.Ref());
    QFLObject* state = g.Push(s);
    g.Press({"select"});
    g.game.Frames(5);
    // Only seven frames have run by now, so both early presses fall inside the enter animation.
    // They must be ignored, not remembered and carried out later.
    g.Press({"select"});
    EXPECT_EQ(g.HeardCount(37), 0);
    // Browsing is already allowed while the enter animation runs; only the confirmation waits for
    // it.
    g.Press({"right"});
    g.game.Frames(15);
    g.Press({"select"});
    // In this order 36 is the opening, 32 the change to the next entry and 37 the confirmation.
    // The two early presses have left no trace.
    EXPECT_EQ(g.Heard(), (std::vector<int>{36, 32, 37}));
    EXPECT_FALSE(SelectConfirmShown(state));
    // The flash lasts half a second: its speed is its strength over that duration.
    EXPECT_EQ(Number(qfl::Get(camera, game::var::mColor)), 0xE3E3E3);
    // A speed of 1 over half a second means a strength of 0.5.
    EXPECT_DOUBLE_EQ(Real(qfl::Get(camera, game::var::mFadeSpeed)), 1);
    // Each press takes a frame, and these are the three frames added to the count below.
    for (const char* button : {"left", "right", "select"})
        g.Press({button});
    EXPECT_EQ(SelectIndex(state, s), 1);
    EXPECT_EQ(g.Choice(s), 44);
    EXPECT_EQ(g.HeardCount(32), 1);
    EXPECT_EQ(g.HeardCount(37), 1);
    // Three of the fifteen frames have run; the pop comes at the fifteenth, give or take one.
    const int more = g.FramesUntilGone(state);
    // With 12 more frames the total is the expected 15. One frame either way is allowed for
    // rounding when the frame times are summed.
    EXPECT_GE(more + 3, 14);
    EXPECT_LE(more + 3, 16);
}

// The character and rotodisc screens hand the display a beat only; the background screen hands its
// display every message.
TEST(GameItemSelect, MessagesGoToTheManagersThenToTheDisplay)
{
    SelectGame g;
    ASSERT_TRUE(g.game.Ready());
    for (const SelectScreen* screen : kSelectScreens)
    {
        const SelectScreen& s = *screen;
        SCOPED_TRACE(s.tag);
        g.SetChoice(s, 0);
        QFLObject* state = g.Push(s);
        g.game.Frames(1);
        QFLObject* d = qfl::ToObject(g.display);
        // The name becomes the prefix of the display's log lines.
        qfl::Set(d, game::var::mName, qfl::Text("display"));
        // Both handlers get the same recorder, and the text after the colon tells them apart: a
        // message is logged with its number, as "display:55", while the beat call is logged as
        // "display:?".
        qfl::Set(d, game::var::OnBeat, gamefixture::BuiltinId("test_bus_record"));
        qfl::Set(d, game::var::OnEvent, gamefixture::BuiltinId("test_bus_record"));
        for (int evt : {55, 56, 32})
        {
            Log().clear();
            // The message goes straight to the state and not over the bus, so the listener adds no
            // line and the log holds just what the state passed on.
            g.F().CallMember(qfl::Object(state), game::var::OnEvent,
                             g.F().New(game::cls::Message, qfl::Real(evt), qfl::Real(-4)));
            // The whole log is compared, so the order counts too: the sound manager, the title
            // manager, then the display. For 56 the character screen must stop after the first
            // two.
            std::vector<std::string> expected{"sfx:" + std::to_string(evt), "title:" + std::to_string(evt)};
            if (&s == &kSelectBackgrounds)
                expected.push_back("display:" + std::to_string(evt));
            else if (evt == 55)
                expected.push_back("display:?");
            EXPECT_EQ(Log(), expected) << evt;
        }
        g.ConfirmAndLeave(state);
    }
}

// The list is 0, 44, 45, 3, the locked characters, -2, -1. One step right gives 44, two 45 and
// three 3; one step left wraps to -1 and two reach -2. Only 44 and 45 have a flag.
TEST(GameItemSelect, ConfirmingSetsTheSpecialFlagsOfItsCharacterOnly)
{
    SelectGame g;
    ASSERT_TRUE(g.game.Ready());
    const SelectScreen& s = kSelectCharacters;
    g.SetUnlocked(s, {0, 3});
    struct Case
    {
        // The sign is the direction: positive steps go right, negative ones left.
        int steps;
        double choice;
        bool dorizi, devuziro;
    } const cases[] = {{1, 44, true, false}, {2, 45, false, true}, {3, 3, false, false},
                       {-1, -1, false, false}, {-2, -2, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.choice);
        g.SetChoice(s, 0);
        // Both flags start as the opposite of what is expected, so the confirmation has to write
        // each of them, the false ones included.
        qfl::Set(SelectSave(), game::var::isPlayingDoriziRazaz, qfl::Bool(!c.dorizi));
        qfl::Set(SelectSave(), game::var::isPlayingDeVuziro, qfl::Bool(!c.devuziro));
        QFLObject* state = g.Push(s);
        for (int i = 0; i < std::abs(c.steps); ++i)
            g.Press({c.steps > 0 ? "right" : "left"});
        ASSERT_EQ(g.Choice(s), c.choice);
        g.ConfirmAndLeave(state);
        ASSERT_FALSE(g.OnStack(state));
        EXPECT_EQ(qfl::Truth(qfl::Get(SelectSave(), game::var::isPlayingDoriziRazaz)), c.dorizi);
        EXPECT_EQ(qfl::Truth(qfl::Get(SelectSave(), game::var::isPlayingDeVuziro)), c.devuziro);
    }
}

// With 0 and 3 unlocked, 45 is at position 2, 3 at position 3 and the locked 1 at position 4. The
// presses below walk along these positions.
TEST(GameItemSelect, TheCheckboxEditsTheExclusionListsAndHidesWhereItHasNoMeaning)
{
    SelectGame g;
    ASSERT_TRUE(g.game.Ready());
    const SelectScreen& s = kSelectCharacters;
    g.SetUnlocked(s, {0, 3});
    g.SetChoice(s, 45);
    QFLObject* state = g.Push(s);
    g.game.Frames(1);
    ASSERT_TRUE(SelectBoxShown(state));
    Log().clear();
    g.Press({"includeinrandom"});
    // Character 45 is stored in this list as 1, not as 45.
    EXPECT_EQ(SelectValues(qfl::Get(SelectSave(), game::var::excludedPremiumCharacters)), std::vector<double>{1});
    g.Press({"includeinrandom"});
    EXPECT_TRUE(SelectValues(qfl::Get(SelectSave(), game::var::excludedPremiumCharacters)).empty());
    // 51 is heard when the entry is taken out of the random pick, 50 when it is put back.
    EXPECT_EQ(g.Heard(), (std::vector<int>{51, 50}));
    // Character 3 (position 3) uses the list of ordinary characters, and the box reads it.
    g.Press({"right"});
    g.Press({"includeinrandom"});
    EXPECT_EQ(SelectValues(qfl::Get(SelectSave(), game::var::excludedCharacters)), std::vector<double>{3});
    // Leaving the entry and coming back makes the box take its state from the saved list again
    // instead of keeping what the press left in it.
    g.Press({"left"});
    g.Press({"right"});
    EXPECT_FALSE(qfl::Truth(qfl::Get(qfl::Get(state, game::var::mRandomChkBox), game::var::isSelected)));
    // Locked character 1 (position 4), then the everything and the random entries.
    g.Press({"right"});
    EXPECT_FALSE(SelectBoxShown(state));
    // Five steps left from position 4 pass 3, 2, 1 and 0 and wrap to the last entry, -1.
    for (int i = 0; i < 5; ++i)
        g.Press({"left"});
    ASSERT_EQ(g.Choice(s), -1);
    EXPECT_FALSE(SelectBoxShown(state));
    // The button is pressed while the box is hidden, here and on -2 below. The list must still be
    // just {3} afterwards, so a hidden box takes no input.
    g.Press({"includeinrandom"});
    g.Press({"left"});
    ASSERT_EQ(g.Choice(s), -2);
    EXPECT_FALSE(SelectBoxShown(state));
    g.Press({"includeinrandom"});
    EXPECT_EQ(SelectValues(qfl::Get(SelectSave(), game::var::excludedCharacters)), std::vector<double>{3});
    g.ConfirmAndLeave(state);

    // In the push frame already: hidden on a saved -2, and with a single unlocked character.
    struct Case
    {
        // With a single unlocked character there is nothing to choose between, so the box is
        // hidden on 0 and also on 45, which is selectable without being in the list.
        std::vector<double> unlocked;
        double choice;
    } const hidden[] = {{{0, 3}, -2}, {{0, 3}, -1}, {{0}, 0}, {{0}, 45}};
    for (const Case& c : hidden)
    {
        g.SetUnlocked(s, c.unlocked);
        g.SetChoice(s, c.choice);
        QFLObject* pushed = g.Push(s);
        EXPECT_FALSE(SelectBoxShown(pushed)) << c.choice;
        g.ConfirmAndLeave(pushed);
    }
}

// On every screen: no save without a change, one after a change or after a toggle alone (the
// checkbox's list would otherwise wait in memory for some later save). The rotodisc and background
// screens leave the special flags alone.
TEST(GameItemSelect, TheExitSavesOnceAfterAChangeOrAToggleAndNeverWithout)
{
    SelectGame g;
    ASSERT_TRUE(g.game.Ready());
    // The tests compare the saved time stamp with `now` for equality, so the wall clock is set to
    // a fixed time, given in microseconds, before `now` is read.
    host::TestWallClock wall(int64_t{1'750'000'000} * 1'000'000);
    const double now = Real(Builtin("date_current_datetime"));
    struct Case
    {
        const char* what;
        std::vector<std::string> presses;
        // How many times the exit must save; one change and one toggle each lead to one save.
        int saves;
    } const cases[] = {{"nothing", {}, 0}, {"a change", {"right"}, 1}, {"a toggle", {"includeinrandom"}, 1}};
    for (const SelectScreen* screen : kSelectScreens)
        for (const Case& c : cases)
        {
            const SelectScreen& s = *screen;
            SCOPED_TRACE(std::string(s.tag) + ": " + c.what);
            g.SetUnlocked(s, {0, 3});
            g.SetChoice(s, 0);
            // Starts from an empty exclusion list, so toggling item 0 has to leave exactly {0}.
            // Without this, a toggle left by an earlier case would be undone instead.
            qfl::Set(SelectSave(), *s.excluded, SelectArray(g.F(), {}));
            // A recognisable old stamp: if it is still there after the exit, nothing was saved.
            qfl::Set(SelectSave(), game::var::characterTimeStamp, qfl::Real(12345));
            qfl::Set(SelectSave(), game::var::isPlayingDoriziRazaz, qfl::Bool(true));
            qfl::Set(SelectSave(), game::var::isPlayingDeVuziro, qfl::Bool(true));
            QFLObject* state = g.Push(s);
            g.game.Frames(1);
            for (const std::string& button : c.presses)
                g.Press({button});
            // Cleared after the presses, so the events counted below come from the confirmation
            // and the exit alone.
            Log().clear();
            g.ConfirmAndLeave(state);
            ASSERT_FALSE(g.OnStack(state));
            // Two more frames give a second, late save the chance to be counted.
            g.game.Frames(2);
            EXPECT_EQ(g.HeardCount(85), c.saves);
            const double stamp = Real(qfl::Get(SelectSave(), game::var::characterTimeStamp));
            EXPECT_EQ(stamp, c.saves > 0 ? now : 12345);
            // The save must have reached the file, not just memory: the key is there and the old
            // stamp is gone.
            if (c.saves > 0)
            {
                const std::string bytes = SelectSaveBytes();
                EXPECT_NE(bytes.find("\"characterTimeStamp\""), std::string::npos);
                EXPECT_EQ(bytes.find("12345"), std::string::npos);
            }
            if (c.presses == std::vector<std::string>{"includeinrandom"})
            {
                EXPECT_EQ(SelectValues(qfl::Get(SelectSave(), *s.excluded)), std::vector<double>{0});
            }
            // The character screen rewrites both flags when it confirms, so they are checked for
            // the other two only.
            if (&s == &kSelectCharacters) continue;
            EXPECT_TRUE(qfl::Truth(qfl::Get(SelectSave(), game::var::isPlayingDoriziRazaz)));
            EXPECT_TRUE(qfl::Truth(qfl::Get(SelectSave(), game::var::isPlayingDeVuziro)));
        }
}

TEST(GameItemSelect, TheExitRestoresTheOffsetsAndResizeAndResumeDoTheirPart)
{
    SelectGame g;
    ASSERT_TRUE(g.game.Ready());
    const SelectScreen& s = kSelectCharacters;
    g.SetUnlocked(s, {0, 3});
    g.SetChoice(s, 44);
    QFLObject* state = g.Push(s);
    g.game.Frames(20);
    // The distance of the enter animation comes from the layout settings, so the test reads it
    // there instead of repeating a number.
    const double anim = Real(g.F().CallMember(qfl::Global(game::glob::uiLayoutConfigManager), game::var::GetValue,
                                              qfl::Text("CharacterSelectStateAnimOffset")));
    EXPECT_NEAR(Real(Builtin("array_get", {qfl::Get(g.display, game::var::offset), qfl::Real(1)})), -20 + anim, 1e-9);
    EXPECT_NEAR(Real(Builtin("array_get", {qfl::Get(g.name, game::var::offset), qfl::Real(1)})), 40 + anim, 1e-9);

    // Resuming on a saved 44 shows it white, named and confirmable.
    qfl::Set(qfl::ToObject(g.display), game::var::mColor, qfl::Real(0));
    qfl::Set(qfl::ToObject(g.name), game::var::mText, qfl::Text("x"));
    qfl::Set(qfl::ToObject(qfl::Get(state, game::var::mConfirmButton)), game::var::visible, qfl::Bool(false));
    // The colour, the name and the button were spoiled just above, and no frame runs in between,
    // so only OnResume can have put them right.
    g.F().CallMember(qfl::Object(state), game::var::OnResume);
    EXPECT_EQ(Number(qfl::Get(g.display, game::var::mColor)), 0xFFFFFF);
    EXPECT_EQ(SelectNameText(g.name), TextOf(g.F().Call(game::qfl_Script_get_character_display_name, qfl::Real(44))));
    EXPECT_TRUE(SelectConfirmShown(state));

    // A resize reads the two anchors of the containers and nothing else.
    {
        const RValue manager = qfl::Global(game::glob::uiLayoutConfigManager);
        // The real method is kept so that it can be put back. The game goes on using this manager
        // after the resize.
        const RValue getValue = qfl::Get(manager, game::var::GetValue);
        std::vector<std::string> asked;
        int32_t id = -1;
        // The recorder is a captureless lambda, as a plain function pointer is needed, and can
        // reach `asked` only through a static. The static is initialised once per process, hence
        // the separate assignment, and it is set back to null before `asked` goes out of scope.
        static std::vector<std::string>* sink = nullptr;
        sink = &asked;
        // A registered function outlives the test, so a repeated run in the same process finds it
        // and doesn't add it twice.
        if (!Code_Function_Find("test_select_layout", &id))
            Code_Function_Add("test_select_layout",
                              [](RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args) {
                                  if (sink != nullptr && argc > 0) sink->push_back(TextOf(args[0]));
                                  *result = qfl::Real(1);
                              },
                              1);
        qfl::Set(qfl::ToObject(manager), game::var::GetValue, gamefixture::BuiltinId("test_select_layout"));
        g.F().CallMember(qfl::Object(state), game::var::OnResize);
        qfl::Set(qfl::ToObject(manager), game::var::GetValue, getValue);
        sink = nullptr;
        // A set drops repeats, so the test fixes which settings are read but not how often or in
        // what order.
        std::set<std::string> names(asked.begin(), asked.end());
        EXPECT_EQ(names, (std::set<std::string>{"SelectStateHAnchor", "ModeSelectionStateOffsetX"}));
        // The recorder answers 1 to every question, so an anchor of 1 shows that the value read
        // was also stored.
        EXPECT_EQ(Real(qfl::Get(qfl::Get(state, game::var::mUIContainer), game::var::hAnchor)), 1);
    }

    g.ConfirmAndLeave(state);
    ASSERT_FALSE(g.OnStack(state));
    // Exact equality, unlike the check after the enter: the offsets must return to the hub's own
    // values without a rounding remainder.
    EXPECT_EQ(Real(Builtin("array_get", {qfl::Get(g.display, game::var::offset), qfl::Real(1)})), -20);
    EXPECT_EQ(Real(Builtin("array_get", {qfl::Get(g.name, game::var::offset), qfl::Real(1)})), 40);
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(state, game::var::mRandomChkBox)));
}

// The strips, the bars and their heights as drawn, then the picture: the bars' colour above and
// below, the hub's colour between them, the spike row under the top bar.
TEST(GameItemSelect, TheBordersAreDrawnAsTheirHeightsSay)
{
    SelectGame g;
    ASSERT_TRUE(g.game.Ready());
    const SelectScreen& s = kSelectCharacters;
    g.SetUnlocked(s, {0, 3});
    g.SetChoice(s, 0);
    QFLObject* state = g.Push(s);
    g.game.Frames(20);
    qfl::Frame& f = g.F();
    const double left = Real(f.Call(game::qfl_Script_get_screen_left));
    const double right = Real(f.Call(game::qfl_Script_get_screen_right));
    const double top = Real(f.Call(game::qfl_Script_get_screen_top));
    const double bottom = Real(f.Call(game::qfl_Script_get_screen_bottom));
    // The heights and pixel positions below are written for a view of 180 by 320, so another size
    // ends the test here.
    ASSERT_EQ(right - left, 180);
    ASSERT_EQ(bottom - top, 320);
    const double offsetY = Real(f.Call(game::qfl_Script_get_offset_y));
    const double spike = Real(f.CallMember(qfl::Global(game::glob::uiLayoutConfigManager), game::var::GetValue,
                                           qfl::Text("CharacterSelectStateSpikeTopOffset")));
    ASSERT_EQ(Real(qfl::Get(state, game::var::mAnimProgress)), 1);
    struct Case
    {
        // The multiplier scales the bar together with the screen offset: 50 * 0.9 = 45 for the top
        // bar.
        double elapsed, mul, topHeight;
    } const cases[] = {{0, 1, 50}, {0.3, 1, 50}, {0.3, 0.9, 45}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mul);
        qfl::Set(state, game::var::mElapsed, qfl::Real(c.elapsed));
        qfl::Set(state, game::var::mMulAnimProgress, qfl::Real(c.mul));
        // The borders sway by up to 2 units. At 0.3 s this is sin(1.5) * 2, about 1.995, and at 0
        // s nothing.
        const double bob = std::sin(c.elapsed * 5) * 2;
        // Made anew for each case, so it holds the calls of a single draw.
        BuiltinRecorder recorder({"draw_sprite", "draw_sprite_ext"});
        f.CallMember(qfl::Object(state), game::var::OnDraw);
        std::vector<double> topX;
        // The top spikes are drawn with draw_sprite and the bottom ones with draw_sprite_ext,
        // which is how the two rows are told apart.
        for (const auto& call : recorder.CallsOf("draw_sprite"))
            if (Number(call.args[0]) == game::spr::spr_spike.index) topX.push_back(call.Real(2) - left);
        ASSERT_EQ(topX.size(), 12u);
        // Twelve spikes, 16 apart, from -6 to 170 relative to the left edge.
        for (size_t i = 0; i < topX.size(); ++i)
            EXPECT_EQ(topX[i], 16.0 * i - 6);
        std::vector<BuiltinRecorder::Call> bars;
        int bottomSpikes = 0;
        for (const auto& call : recorder.CallsOf("draw_sprite_ext"))
        {
            // A bar is the one-pixel sprite stretched, so its scale arguments are its size:
            // argument 3 is y, 5 the height and 7 the colour.
            if (Number(call.args[0]) == game::spr::spr_pixel.index) bars.push_back(call);
            if (Number(call.args[0]) == game::spr::spr_spike.index) ++bottomSpikes;
        }
        EXPECT_EQ(bottomSpikes, 12);
        ASSERT_EQ(bars.size(), 2u);
        EXPECT_NEAR(bars[0].Real(5), (c.topHeight + offsetY * c.mul) + spike + bob, 1e-9);
        // The bottom bar is checked by its upper edge. With a multiplier of 0.9 and no screen
        // offset that is 320 - 117 = 203, less the sway of about 1.995. The sway lengthens the top
        // bar and lifts the bottom one.
        EXPECT_NEAR(bars[1].Real(3) - top, 320 - (130 + offsetY) * c.mul - bob, 1e-9);
        EXPECT_EQ(Number(bars[0].args[7]), 0x1A1A1A);
    }

    // The hub beneath paints the view in another colour; bob is 0 at the drawn frame.
    gamefixture::Hooks()["hub:OnDraw"] = [left, top](QFLObject*) {
        Builtin("draw_sprite_ext", {game::spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(left), qfl::Real(top),
                                    qfl::Real(180), qfl::Real(320), qfl::Real(0), qfl::Real(0x3060C0), qfl::Real(1)});
    };
    qfl::Set(qfl::ToObject(g.hub), game::var::OnDraw, gamefixture::BuiltinId("test_state_OnDraw"));
    qfl::Set(state, game::var::mMulAnimProgress, qfl::Real(1));
    // The frame adds its own sixtieth of a second, which brings the time to pi / 5, where sin(5 *
    // pi / 5) is 0. The picture then shows the borders without sway.
    qfl::Set(state, game::var::mElapsed, qfl::Real(M_PI / 5 - 1.0 / 60));
    host::FrameCapture capture;
    // The capture is a local object, so it is attached for this one frame and removed again right
    // after it.
    EAGLView_Get()->AddSink(&capture);
    g.game.Frames(1);
    EAGLView_Get()->RemoveSink(&capture);
    const host::FrameImage frame = capture.Last();
    GLTest_WritePng(frame, "character_select");
    // Takes view coordinates and scales them to the size of the captured image, so the checks
    // don't depend on the window's resolution. The mask drops the alpha byte, leaving red in the
    // lowest byte as in the game's colours.
    auto pixel = [&](double x, double y) {
        const int32_t px = static_cast<int32_t>(x * frame.width / 180);
        const int32_t py = static_cast<int32_t>(y * frame.height / 320);
        uint32_t rgba = 0;
        std::memcpy(&rgba, &frame.rgba[(static_cast<size_t>(py) * frame.width + px) * 4], 4);
        return rgba & 0xFFFFFFu;
    };
    EXPECT_EQ(pixel(90, 25), 0x1A1A1Au);
    EXPECT_EQ(pixel(90, 200), 0x1A1A1Au);
    EXPECT_NE(pixel(4, 120), 0x1A1A1Au);
    const uint32_t spikeColour = content::FrameColour(game::spr::spr_spike.index, 0) & 0xFFFFFFu;
    // At x = 20 the spike still shows at 55.5 and no longer at 56.5, which pins the lower end of
    // the row to within a unit.
    for (double y : {50.5, 55.5})
        EXPECT_EQ(pixel(20, y + offsetY), spikeColour) << y;
    EXPECT_NE(pixel(20, 56.5 + offsetY), spikeColour);
    // The hook table outlives this test, so the entry is taken out before another hub state can
    // run it.
    gamefixture::Hooks().erase("hub:OnDraw");
    g.ConfirmAndLeave(state);
}

// A locked rotodisc is a black silhouette, a locked background a plain panel; neither is named or
// confirmable, and the screens' own motion: the rotodisc's beat swell, the background's shrink.
TEST(GameItemSelect, LockedRotodiscsAndBackgroundsAndTheirDisplaysMotion)
{
    SelectGame g;
    ASSERT_TRUE(g.game.Ready());
    for (const SelectScreen* screen : {&kSelectRotodiscs, &kSelectBackgrounds})
    {
        const SelectScreen& s = *screen;
        SCOPED_TRACE(s.tag);
        g.SetUnlocked(s, {0});
        g.SetChoice(s, 0);
        QFLObject* state = g.Push(s);
        EXPECT_FALSE(SelectBoxShown(state));
        g.game.Frames(20);
        g.Press({"right"});
        ASSERT_EQ(g.Choice(s), 1);
        // The two displays mark a locked item differently: the rotodisc through its colour, the
        // background through a flag that hides it.
        if (&s == &kSelectRotodiscs)
            EXPECT_EQ(Number(qfl::Get(g.display, game::var::mColor)), 0);
        else
            EXPECT_TRUE(qfl::Truth(qfl::Get(g.display, game::var::mHideBg)));
        EXPECT_EQ(SelectNameText(g.name), "???");
        EXPECT_FALSE(SelectConfirmShown(state));
        EXPECT_FALSE(SelectBoxShown(state));
        Log().clear();
        g.Press({"select"});
        EXPECT_EQ(g.HeardCount(37), 0);
        g.Press({"left"});
        EXPECT_TRUE(SelectConfirmShown(state));
        if (&s == &kSelectBackgrounds) { EXPECT_FALSE(qfl::Truth(qfl::Get(g.display, game::var::mHideBg))); }
        g.ConfirmAndLeave(state);
        ASSERT_FALSE(g.OnStack(state));
    }

    // The rotodisc swells to 3.5 on a beat and settles towards 3 at 1/60 s a frame.
    {
        QFLObject* state = g.Push(kSelectRotodiscs);
        g.game.Frames(20);
        // 55 is the beat. It is sent straight to the state, and the swell is checked before an
        // update can shrink it.
        g.F().CallMember(qfl::Object(state), game::var::OnEvent,
                         g.F().New(game::cls::Message, qfl::Real(55), qfl::Real(-4)));
        EXPECT_EQ(Real(qfl::Get(g.display, game::var::mScale)), 3.5);
        // The time step is set by hand and OnUpdate is called directly, so the three steps don't
        // depend on the frame loop.
        qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 60));
        // Each step removes a sixth of the distance to 3, that is ten times 1/60: 0.5 becomes
        // 0.4167, then 0.3472, then 0.2894.
        for (double expected : {3.4167, 3.3472, 3.2894})
        {
            g.F().CallMember(qfl::Object(state), game::var::OnUpdate);
            EXPECT_NEAR(Real(qfl::Get(g.display, game::var::mScale)), expected, 1e-4);
        }
        g.ConfirmAndLeave(state);
    }

    // The background preview eases from the hub's 0.9 to 0.7, which lowers its panel by 14 beside the
    // enter movement; the exit puts the panel offset back.
    {
        const double anim = Real(g.F().CallMember(qfl::Global(game::glob::uiLayoutConfigManager), game::var::GetValue,
                                                  qfl::Text("BackgroundSelectStateDisplayAnimOffset")));
        g.SetChoice(kSelectBackgrounds, 0);
        g.prepareDisplay = [](QFLObject* d) {
            qfl::Set(d, game::var::mScale, qfl::Real(0.9));
            // Any value other than 0 will show whether the exit restores the offset or merely
            // clears it.
            qfl::Set(d, game::var::mPanelOffsetY, qfl::Real(5));
        };
        auto panelY = [&] {
            // The panel gets its position while the display is drawn, so y is read only after a
            // Draw.
            g.F().CallMember(g.display, game::var::Draw);
            return Real(qfl::Get(qfl::Get(g.display, game::var::mGamePanel), game::var::y));
        };
        QFLObject* state = g.Push(kSelectBackgrounds);
        // The hook would otherwise run for each later Push as well.
        g.prepareDisplay = nullptr;
        // Measured before the first frame, with the hub's scale still in place, as the base for
        // the difference below.
        const double before = panelY();
        // A full second, since the easing takes longer to settle than the twenty frames used for
        // the enter animation elsewhere.
        g.game.Frames(60);
        EXPECT_NEAR(Real(qfl::Get(g.display, game::var::mScale)), 0.7, 1e-6);
        EXPECT_NEAR(panelY() - before, 14 + anim, 1e-6);
        g.ConfirmAndLeave(state);
        ASSERT_FALSE(g.OnStack(state));
        EXPECT_EQ(Real(qfl::Get(g.display, game::var::mPanelOffsetY)), 5);
    }
}

// The heights here are 30 above and 124 below, where the character screen has 50 and 130.
TEST(GameItemSelect, TheBackgroundScreensBordersUseItsOwnHeights)
{
    SelectGame g;
    ASSERT_TRUE(g.game.Ready());
    g.SetChoice(kSelectBackgrounds, 0);
    QFLObject* state = g.Push(kSelectBackgrounds);
    g.game.Frames(20);
    qfl::Frame& f = g.F();
    const double top = Real(f.Call(game::qfl_Script_get_screen_top));
    const double bottom = Real(f.Call(game::qfl_Script_get_screen_bottom));
    const double offsetY = Real(f.Call(game::qfl_Script_get_offset_y));
    const double spike = Real(f.CallMember(qfl::Global(game::glob::uiLayoutConfigManager), game::var::GetValue,
                                           qfl::Text("BackgroundSelectStateSpikeTopOffset")));
    // Time 0 takes the sway out, so the expected numbers hold only the heights and the layout
    // offsets.
    qfl::Set(state, game::var::mElapsed, qfl::Real(0));
    BuiltinRecorder recorder({"draw_sprite_ext"});
    f.CallMember(qfl::Object(state), game::var::OnDraw);
    std::vector<BuiltinRecorder::Call> bars;
    for (const auto& call : recorder.CallsOf("draw_sprite_ext"))
        if (Number(call.args[0]) == game::spr::spr_pixel.index) bars.push_back(call);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_NEAR(bars[0].Real(5), 30 + offsetY + spike, 1e-9);
    // The upper edge and the height are checked together: they add up to `bottom`, so the bar ends
    // exactly at the lower edge of the view.
    EXPECT_NEAR(bars[1].Real(3), bottom - 124 - offsetY, 1e-9);
    EXPECT_NEAR(bars[1].Real(5), 124 + offsetY, 1e-9);
    EXPECT_EQ(top, 0);
    g.ConfirmAndLeave(state);
}
