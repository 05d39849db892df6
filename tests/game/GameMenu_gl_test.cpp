// The main menu in the running game: its first room start, the start decision by tutorial, due
// unlocks and open modes, the leaving latch, the choice event, a second room start, the review
// request, the achievement report, the game-service colours, the unlock indicator (visibility,
// clock, blend), the option texts on resume and the touch buttons' flicker on a touch of the list;
// the mascot's beat, easing and placement; and the picture. The named buttons are scripted frame by
// frame; bus events are heard by a listener.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "GLTest.h"
#include "GameContent.h"
#include "GameDevice.h"
#include "GameFixture.h"
#include "GameSurface.h"
#include "HeldButtons.h"
#include "SteadyFrameTime.h"
#include "WidgetTouch.h"
#include "host/Folders.h"
#include "host/Frame.h"
#include "host/Log.h"
#include "scripts/BuildAnswers.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Log;
using gamefixture::Number;
using gamefixture::Real;

// Read as microseconds this is a sixtieth of a second. The frame counts in the tests lean on it:
// 60 frames make about one second, 100 frames about 1.67 s.
constexpr int64_t kMenuTick = 16'667;

// The sign-in answer of the game-service manager.
bool& MenuSignedIn()
{
    static bool signedIn = false;
    return signedIn;
}
// Reads the flag at the moment of the call, so a test can sign the player in between two frames
// without installing anything again.
void MenuSignedInCheck(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = qfl::Bool(MenuSignedIn());
}

// Looked up through the global on every call, never cached, so after a second MenuGame is built it
// gives that game's save and not the previous one's.
QFLObject* MenuSave()
{
    return qfl::ToObject(qfl::Global(game::glob::saveData));
}
// Builds the array 0, 1, ..., n-1, which the tests use as a list of unlocked ids: MenuArray(1)
// holds only id 0, MenuArray(100) holds ids 0 to 99.
RValue MenuArray(int n)
{
    const RValue array = Builtin("array_create", {qfl::Real(n)});
    for (int i = 0; i < n; ++i)
        Builtin("array_set", {array, qfl::Real(i), qfl::Real(i)});
    return array;
}

// A game left in the title's room with an empty stack, the sound managers recording, a listener
// on the bus, the pressed check scripted and the game service answering MenuSignedIn().
struct MenuGame
{
    // Declared before the game, so it is constructed first and destroyed last: the fixed step is
    // in force for the game's whole life, start-up included.
    SteadyFrameTime steady{kMenuTick};
    gamefixture::Game game;
    RValue listener;

    // `prepare` goes to the game fixture, which lets a test put files in place for the start. When
    // the game is not ready the constructor stops early and nothing below is installed, so each
    // test asserts Ready() before it touches anything else.
    explicit MenuGame(const gamefixture::Game::Prepare& prepare = {}) : game({}, prepare)
    {
        if (!game.Ready()) return;
        game.LeaveSplash();
        int32_t id = -1;
        // Many MenuGames are built in one process, so the native function is added only when its
        // name is not found yet.
        if (!Code_Function_Find("test_menu_signed_in", &id))
            Code_Function_Add("test_menu_signed_in", MenuSignedInCheck, 0);
        MenuSignedIn() = false;
        heldbuttons::Install();
        QFLObject* board = qfl::ToObject(qfl::Global(game::glob::leaderboard));
        // The check is replaced on this one object: its field now holds the id of the native
        // function, so game code that calls it through the object gets the scripted answer.
        if (board != nullptr)
            qfl::Set(board, game::var::IsUserAutheticated, gamefixture::BuiltinId("test_menu_signed_in"));
        game.RecordManagers();
        listener = game.Listener();
        F().Call(game::qfl_Script_message_bus_subscribe, listener);
        // Cleared last, so that nothing logged during start-up or by the subscription is counted
        // by a test.
        Log().clear();
    }
    // The set of held buttons is shared by all games in the process; a button left in it would be
    // down in the next test's first frame.
    ~MenuGame() { heldbuttons::Held().clear(); }

    static RValue Manager() { return qfl::Global(game::glob::gameStateManager); }
    qfl::Frame& F() { return game.Call().frame; }
    // Changes to a new menu and runs the frames of the room change and the first menu frame.
    QFLObject* Enter()
    {
        const RValue menu = game.Keep(F().New(game::cls::MenuState));
        F().CallMember(Manager(), game::var::ChangeState, menu);
        game.Frames(2);
        return qfl::ToObject(menu);
    }
    // Holds the buttons for exactly one frame and then lets go. Two Press calls in a row are
    // therefore two separate presses, and the frames after it see no button.
    void Press(std::set<std::string> buttons)
    {
        heldbuttons::Held() = std::move(buttons);
        game.Frames(1);
        heldbuttons::Held().clear();
    }
    // Runs until the leaving transition is off the stack. The limit of 60 frames turns a
    // transition that never ends into a failed stack comparison instead of a hang. An opening
    // TransitInState does not hold the loop, so it is still there for the caller to see.
    void FramesWhileClosing()
    {
        for (int i = 0; i < 60 && Stack().find("TransitOutState") != std::string::npos; ++i)
            game.Frames(1);
    }
    // Joins the state names from the bottom of the stack to the top, as in
    // "[MenuState,StatsState]"; an empty stack gives "[]".
    std::string Stack()
    {
        std::string text;
        for (const std::string& name : game.Stack(Manager()))
            text += (text.empty() ? "" : ",") + name;
        return "[" + text + "]";
    }
    // Picks the listener's own lines out of the shared log. Such a line is the listener's text, a
    // colon and the event number, so with prefix "L:" the line "L:29" yields 29. The result is in
    // the order of hearing and covers only what was logged since the last Log().clear().
    std::vector<int> Heard()
    {
        std::vector<int> events;
        const std::string prefix = gamefixture::TextOfValue(listener) + ":";
        // rfind with position 0 can match only at the start of the line, so a line that merely
        // contains the prefix further on is not taken.
        for (const std::string& line : Log())
            if (line.rfind(prefix, 0) == 0) events.push_back(std::stoi(line.substr(prefix.size())));
        return events;
    }
    long HeardCount(int evt)
    {
        const std::vector<int> heard = Heard();
        return std::count(heard.begin(), heard.end(), evt);
    }
    // Asks the room's "Background" layer for the sprite it really shows, which is a separate thing
    // from the backgroundTile global that the tests compare it with.
    int32_t BackgroundSprite()
    {
        const RValue layer = F().Call(game::fn::layer_get_id, qfl::Text("Background"));
        return Number(Builtin("layer_background_get_sprite", {F().Call(game::fn::layer_background_get_id, layer)}));
    }
};

// Index i is the position in the container's element list and the same number as mIndex: 0 starts
// the game, 1 is customization, 2 the game service, 3 statistics, 4 settings and 5 credits.
RValue MenuOption(QFLObject* menu, int i)
{
    return Builtin("ds_list_find_value", {qfl::Get(qfl::Get(menu, game::var::mUIContainer), game::var::elements),
                                          qfl::Real(i)});
}
int MenuOptionCount(QFLObject* menu)
{
    return Number(Builtin("ds_list_size", {qfl::Get(qfl::Get(menu, game::var::mUIContainer), game::var::elements)}));
}
// Changes the save in memory. Call it before the step that reads the field: some fields are read
// when the menu opens, others only when an option is chosen.
void MenuSet(const qfl::MemberName& field, const RValue& value)
{
    qfl::Set(MenuSave(), field, value);
}

// The table pins the order of the checks. A due unlock card wins even when the tutorial was not
// played, then comes the tutorial, and only then do the open modes decide between going straight
// to play and the mode selection.
TEST(GameMenu, TheStartDecisionFollowsTheTutorialTheDueUnlocksAndTheOpenModes)
{
    struct Case
    {
        const char* what;
        bool tutorial;
        int modes;
        double highscore, rotos;
        // The expected stack after "select", and after the leaving transition where there is one.
        const char* stack;
        // True when the choice leaves the menu through a transition, which is also when event 3 is
        // expected.
        bool transition;
    };
    // The unlock rows combine the modes with both counters. With modes 1 the pair 40 and 1000
    // brings the phantom card; with modes 3 the pair 55 and 2000 brings the barrage card. The row
    // with 60 and 3000 exceeds both pairs, but with modes 1 the phantom card still comes first.
    const Case cases[] = {
        {"first start", false, 1, 0, 0, "[Tutorial1State,TransitInState]", true},
        {"tutorial played", true, 1, 0, 0, "[GamePlayState,TransitInState]", true},
        {"phantom due, no tutorial", false, 1, 40, 1000, "[PhantomModeUnlockState]", false},
        {"phantom due", true, 1, 40, 1000, "[PhantomModeUnlockState]", false},
        {"barrage due", true, 3, 55, 2000, "[BarrageModeUnlockState]", false},
        {"phantom before barrage", true, 1, 60, 3000, "[PhantomModeUnlockState]", false},
        {"two modes", true, 3, 0, 0, "[MenuState,ModeSelectionState]", false},
        // Only a bit beyond classic opens the mode selection.
        {"modes 0", true, 0, 0, 0, "[GamePlayState,TransitInState]", true},
        {"modes 4", true, 4, 0, 0, "[MenuState,ModeSelectionState]", false},
        {"modes 5", true, 5, 0, 0, "[MenuState,ModeSelectionState]", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MenuGame m;
        ASSERT_TRUE(m.game.Ready());
        const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
        // The save is filled before Enter() because the opening already depends on it: event 60 is
        // posted only when the tutorial has not been played.
        MenuSet(game::var::playedTutorial, qfl::Bool(c.tutorial));
        MenuSet(game::var::unlockedModes, qfl::Real(c.modes));
        MenuSet(game::var::highscore, qfl::Real(c.highscore));
        MenuSet(game::var::totalRotos, qfl::Real(c.rotos));
        QFLObject* menu = m.Enter();
        ASSERT_EQ(m.Stack(), "[MenuState]");
        const std::vector<int> start = m.Heard();
        EXPECT_EQ(std::count(start.begin(), start.end(), 60), c.tutorial ? 0 : 1);
        EXPECT_EQ(std::count(start.begin(), start.end(), 2), 1);
        // From here on only what the choice itself causes is counted, not the events of the
        // opening.
        Log().clear();
        m.Press({"select"});
        const std::vector<int> heard = m.Heard();
        if (c.transition)
        {
            EXPECT_EQ(std::count(heard.begin(), heard.end(), 29), 1);
            EXPECT_EQ(std::count(heard.begin(), heard.end(), 3), 1);
            // The leaving transition is still on the stack after the press, so the expected stack
            // can only be compared once it has closed.
            m.FramesWhileClosing();
        }
        else
            EXPECT_EQ(std::count(heard.begin(), heard.end(), 3), 0);
        // The bool on the right converts to 0 or 1: event 33 must be heard exactly once when the
        // mode selection opens and not at all for a direct start or an unlock card.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), 33), std::string(c.stack).find("ModeSelection") != std::string::npos);
        EXPECT_EQ(m.Stack(), c.stack);
        if (std::string(c.stack) == "[MenuState,ModeSelectionState]")
        {
            // The mode selection lies on top of the menu instead of replacing it, so the menu
            // below has to be paused.
            EXPECT_TRUE(qfl::Truth(qfl::Get(menu, game::var::mPaused)));
        }
    }
}

// Calling the option twice with no frame in between stands for a tap and a button press that meet
// in one frame. The second call must find the menu already leaving or covered and do nothing.
TEST(GameMenu, AChoiceAndATapInOneFrameRunOneHandler)
{
    {
        MenuGame m;
        ASSERT_TRUE(m.game.Ready());
        MenuSet(game::var::playedTutorial, qfl::Bool(true));
        MenuSet(game::var::unlockedModes, qfl::Real(1));
        QFLObject* menu = m.Enter();
        Log().clear();
        // A tap on "start" runs the option's handler from the container's update; "select" follows
        // in the same frame.
        const RValue container = qfl::Get(menu, game::var::mUIContainer);
        m.F().CallMember(container, game::var::SelectCurrentOption);
        m.F().CallMember(container, game::var::SelectCurrentOption);
        // A second handler run would show here as a second state on top of the menu.
        EXPECT_EQ(m.Stack(), "[MenuState,TransitOutState]");
        m.game.Frames(1);
        EXPECT_EQ(m.HeardCount(29), 1);
        m.FramesWhileClosing();
        EXPECT_EQ(m.Stack(), "[GamePlayState,TransitInState]");
    }
    // The same for a screen pushed over the menu: one statistics screen.
    MenuGame n;
    ASSERT_TRUE(n.game.Ready());
    QFLObject* other = n.Enter();
    const RValue list = qfl::Get(other, game::var::mUIContainer);
    // Selects the statistics option by setting the index directly, which spares three "down"
    // presses and their frames. This option pushes a screen and needs no transition, so the stack
    // can be compared at once.
    qfl::Set(qfl::ToObject(list), game::var::mIndex, qfl::Real(3));
    n.F().CallMember(list, game::var::SelectCurrentOption);
    n.F().CallMember(list, game::var::SelectCurrentOption);
    EXPECT_EQ(n.Stack(), "[MenuState,StatsState]");
}

// Covers the background index of -1, the order of the two events of a choice, and what OnRoomStart
// does when it is called again on a menu that is already built.
TEST(GameMenu, ChoicesPostTheirEventBeforeTheHandlerAndASecondRoomStartBuildsNothing)
{
    MenuGame m;
    ASSERT_TRUE(m.game.Ready());
    MenuSet(game::var::playedTutorial, qfl::Bool(true));
    MenuSet(game::var::backgroundIndex, qfl::Real(-1));
    // Read before the menu opens, since its room start is the step that could change the global.
    const int32_t tile = Number(qfl::Global(game::glob::backgroundTile));
    QFLObject* menu = m.Enter();
    EXPECT_EQ(Number(qfl::Global(game::glob::backgroundTile)), tile) << "-1 keeps the tile";
    EXPECT_EQ(m.BackgroundSprite(), tile);
    EXPECT_EQ(MenuOptionCount(menu), 6) << "no quit option on a phone build";

    // The game-service option: 33 first, then its own 72; the menu stays open.
    const RValue list = qfl::Get(menu, game::var::mUIContainer);
    // Each press moves the highlight by one, from 0 to 1 and then to 2.
    m.Press({"down"});
    m.Press({"down"});
    ASSERT_EQ(Number(qfl::Get(list, game::var::mIndex)), 2);
    Log().clear();
    m.Press({"select"});
    const std::vector<int> heard = m.Heard();
    // The iterators are checked against end() with ASSERT before their positions are compared; for
    // a missing event the comparison would say nothing about order.
    const auto at33 = std::find(heard.begin(), heard.end(), 33), at72 = std::find(heard.begin(), heard.end(), 72);
    ASSERT_NE(at33, heard.end());
    ASSERT_NE(at72, heard.end());
    EXPECT_LT(at33 - heard.begin(), at72 - heard.begin());
    EXPECT_FALSE(qfl::Truth(qfl::Get(menu, game::var::mPaused))) << "the service answers 72 over a visible list";
    // Only the beginning of the text is compared: the menu must still be the bottom state,
    // whatever may lie on top of it.
    EXPECT_EQ(m.Stack().rfind("[MenuState", 0), 0u);

    // A second room start: nothing posted, nothing added, only the camera made again.
    m.F().Call(game::fn::instance_destroy, game::obj::o_CameraMan.Ref());
    // Proves the camera is really gone. Otherwise the last check of this test would also pass with
    // the old camera.
    ASSERT_FALSE(qfl::Truth(m.F().Call(game::fn::instance_exists, game::obj::o_CameraMan.Ref())));
    Log().clear();
    // Called directly and with no frame afterwards, so whatever is heard or added comes from this
    // call alone.
    m.F().CallMember(menu, game::var::OnRoomStart);
    EXPECT_TRUE(m.Heard().empty());
    EXPECT_EQ(MenuOptionCount(menu), 6);
    EXPECT_TRUE(qfl::Truth(m.F().Call(game::fn::instance_exists, game::obj::o_CameraMan.Ref())));
}

TEST(GameMenu, TheReviewIsAskedOncePerSaveFile)
{
    // Lives outside the block because the first game is destroyed at the block's end, while its
    // save file has to reach the second game.
    std::string saved;
    {
        MenuGame m;
        ASSERT_TRUE(m.game.Ready());
        MenuSet(game::var::highscore, qfl::Real(35));
        MenuSet(game::var::askedForRating, qfl::Bool(false));
        // Collects from before the menu opens, so a request made during the room start is counted
        // as well as one made in the five frames after it.
        host::LogCollector log;
        m.Enter();
        m.game.Frames(5);
        const std::vector<std::string> lines = log.Lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("MobileReview:") != std::string::npos; }),
                  1);
        EXPECT_TRUE(qfl::Truth(qfl::Get(MenuSave(), game::var::askedForRating)));
        // Read while the first game still exists, as the second one starts on a save folder of its
        // own.
        std::ifstream in(host::Folders_Get(host::Folder::Save) + "/save.dat", std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(saved.empty()) << "save.dat was written";
    }
    // The program again, on the same save.
    MenuGame again([&](const std::string&, const std::string& save) {
        // Runs before the game loads its save. The folder may not exist yet, and the stream in the
        // next statement would not create it.
        std::filesystem::create_directories(save);
        // The stream is a temporary, so it is closed and its bytes are on disk at the end of this
        // statement, before the game reads them.
        std::ofstream(save + "/save.dat", std::ios::binary) << saved;
    });
    ASSERT_TRUE(again.game.Ready());
    // Shows that the file was really loaded. With a fresh save the missing request below would
    // prove nothing.
    ASSERT_TRUE(qfl::Truth(qfl::Get(MenuSave(), game::var::askedForRating)));
    host::LogCollector log;
    again.Enter();
    again.game.Frames(5);
    EXPECT_FALSE(log.Contains("MobileReview:"));
}

// The report needs a signed-in player and, when cloud saving is on, a finished cloud load. The
// first half holds back the sign-in, the second half the load.
TEST(GameMenu, AchievementsAreReportedOncePerMenuAfterSignInAndTheCloudLoad)
{
    MenuGame m;
    ASSERT_TRUE(m.game.Ready());
    QFLObject* board = qfl::ToObject(m.F().Call(game::fn::instance_find, game::obj::o_Leaderboard.Ref(), qfl::Real(0)));
    ASSERT_NE(board, nullptr);
    // alarm_get works on the instance it is called for, so the board is passed as self and other;
    // the index asks for alarm 0.
    auto alarm = [&] {
        RValue result, index = qfl::Real(0);
        int32_t id = -1;
        Code_Function_Find("alarm_get", &id);
        Code_Function_Call(id, &result, board, board, 1, &index);
        return Number(result);
    };
    // With cloud saving off, the sign-in is the only condition left to wait for.
    MenuSet(game::var::cloudSave, qfl::Bool(false));
    QFLObject* menu = m.Enter();
    // The option object is fetched once and read again after the sign-in, so both colours must
    // change on the existing option without a new menu.
    const RValue option = MenuOption(menu, 2);
    EXPECT_EQ(Number(qfl::Get(option, game::var::mDefaultColor)), 0x696970);
    EXPECT_EQ(Number(qfl::Get(option, game::var::mHighlightColor)), 0x3D319B);
    EXPECT_EQ(m.HeardCount(71), 0) << "not signed in: the report waits";

    MenuSignedIn() = true;
    // Exactly one frame follows. Alarms count down before the step in which this one is set, so it
    // still reads its full 10; one frame later it would read 9.
    Log().clear();
    m.game.Frames(1);
    EXPECT_EQ(m.HeardCount(71), 1);
    EXPECT_EQ(alarm(), 10) << "set in the menu's step, after the alarms counted down";
    EXPECT_EQ(Number(qfl::Get(option, game::var::mDefaultColor)), 0xABBEA3);
    EXPECT_EQ(Number(qfl::Get(option, game::var::mHighlightColor)), 0x24CBDD);
    // Twenty frames are more than the alarm's ten, so the count also covers the time after the
    // alarm has run out.
    m.game.Frames(20);
    EXPECT_EQ(m.HeardCount(71), 1) << "once per menu";

    // A new menu with cloud saving waits for the cloud save.
    MenuSet(game::var::cloudSave, qfl::Bool(true));
    QFLObject* controller =
        qfl::ToObject(m.F().Call(game::fn::instance_find, game::obj::o_CloudSaveController.Ref(), qfl::Real(0)));
    ASSERT_NE(controller, nullptr);
    // Set to false before the new menu opens, since the player is still signed in and the menu
    // could otherwise report in its first frame.
    qfl::Set(controller, game::var::mCloudSaveLoaded, qfl::Bool(false));
    Log().clear();
    m.Enter();
    m.game.Frames(3);
    EXPECT_EQ(m.HeardCount(71), 0);
    qfl::Set(controller, game::var::mCloudSaveLoaded, qfl::Bool(true));
    m.game.Frames(1);
    EXPECT_EQ(m.HeardCount(71), 1);
    MenuSignedIn() = false;
}

// The first half checks the visibility rule on indicators made for the purpose, the second half
// the clock of the menu's own indicator, and the end the blend state around its Draw.
TEST(GameMenu, TheIndicatorShowsAnAffordableUnlockAndKeepsItsClockWhileHidden)
{
    struct Case
    {
        const char* what;
        bool tutorial;
        // True means something of that kind is still locked.
        bool charactersLeft, rotodiscsLeft;
        double tickets;
        bool visible;
    };
    // The limits are met exactly and missed by one: 10 tickets are enough for a character and 9
    // are not, 15 are enough for a rotodisc and 14 are not. The last two rows have 10000 tickets,
    // so there the price cannot be what hides the indicator.
    const Case cases[] = {
        {"a character affordable", true, true, false, 10, true},
        {"a character too dear", true, true, false, 9, false},
        {"only a rotodisc", true, false, true, 15, true},
        {"a rotodisc too dear", true, false, true, 14, false},
        {"nothing locked", true, false, false, 10000, false},
        {"tutorial not played", false, true, true, 10000, false},
    };
    MenuGame m;
    ASSERT_TRUE(m.game.Ready());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MenuSet(game::var::playedTutorial, qfl::Bool(c.tutorial));
        // An array with ids 0 to 99 leaves nothing locked, while one with only id 0 leaves the
        // rest.
        MenuSet(game::var::unlockedCharacters, c.charactersLeft ? MenuArray(1) : MenuArray(100));
        MenuSet(game::var::unlockedRotodiscs, c.rotodiscsLeft ? MenuArray(1) : MenuArray(100));
        // Backgrounds are fully unlocked in every row, so they can never be the reason the
        // indicator shows.
        MenuSet(game::var::unlockedBackgrounds, MenuArray(100));
        MenuSet(game::var::tickets, qfl::Real(c.tickets));
        // A new indicator for each row, so a `visible` left by the row before cannot pass for this
        // row's answer.
        const RValue indicator = m.F().New(game::cls::UnlockIndicator);
        m.F().CallMember(indicator, game::var::UpdateVisibility);
        EXPECT_EQ(qfl::Truth(qfl::Get(indicator, game::var::visible)), c.visible);
    }

    MenuSet(game::var::playedTutorial, qfl::Bool(true));
    MenuSet(game::var::unlockedCharacters, MenuArray(1));
    MenuSet(game::var::tickets, qfl::Real(100));
    QFLObject* menu = m.Enter();
    const RValue indicator = qfl::Get(menu, game::var::mUnlockIndicator);
    ASSERT_TRUE(qfl::Truth(qfl::Get(indicator, game::var::visible)));
    auto clock = [&] { return Real(qfl::Get(indicator, game::var::mElapsed)); };
    const double before = clock();
    m.game.Frames(3);
    EXPECT_GT(clock(), before) << "drawn, it runs";
    // Press runs a frame of its own, so the value read below is taken with option 1 already
    // highlighted.
    m.Press({"down"});
    ASSERT_TRUE(qfl::Truth(qfl::Get(MenuOption(menu, 1), game::var::mIsHighlighted)));
    const double highlighted = clock();
    m.game.Frames(3);
    // Exact comparison on purpose: the clock has to stand still, not just run slowly.
    EXPECT_EQ(clock(), highlighted) << "option 1 highlighted";
    // Moves the highlight off option 1 first, so that in the next check the pause alone is what
    // stops the clock.
    m.Press({"up"});
    qfl::Set(menu, game::var::mPaused, qfl::Bool(true));
    m.game.Frames(1);
    const double paused = clock();
    m.game.Frames(3);
    EXPECT_EQ(clock(), paused) << "paused";
    qfl::Set(menu, game::var::mPaused, qfl::Bool(false));

    // The caller's custom blend comes back whole.
    gamesurface::Draw(
        64, 64,
        [&] {
            // Colour and alpha get different factors, which makes an incomplete restore visible:
            // putting back only the colour pair for both would give 5, 6, 5, 6 and not 5, 6, 5,
            // 11.
            Builtin("gpu_set_blendmode_ext_sepalpha", {qfl::Real(5), qfl::Real(6), qfl::Real(5), qfl::Real(11)});
            m.F().CallMember(indicator, game::var::Draw, qfl::Real(32), qfl::Real(32));
            const RValue factors = Builtin("gpu_get_blendmode_ext_sepalpha");
            std::vector<int> got;
            for (int i = 0; i < 4; ++i)
                got.push_back(Number(Builtin("array_get", {factors, qfl::Real(i)})));
            EXPECT_EQ(got, (std::vector<int>{5, 6, 5, 11}));
            EXPECT_TRUE(qfl::Truth(Builtin("gpu_get_blendenable")));
            // Back to the normal blend mode, so the custom factors do not carry over into later
            // drawing.
            Builtin("gpu_set_blendmode", {qfl::Real(0)});
        },
        "menu_indicator");
}

TEST(GameMenu, ResumingReadsTheTextsAgainAndAResizeMovesTheListOnlyAcross)
{
    MenuGame m;
    ASSERT_TRUE(m.game.Ready());
    QFLObject* menu = m.Enter();
    for (int i = 0; i < 6; ++i)
        qfl::Set(qfl::ToObject(MenuOption(menu, i)), game::var::mText, qfl::Text("stale"));
    // Sets the flag by hand instead of covering the menu with a screen; OnResume has to clear it
    // and load the texts in the same call.
    qfl::Set(menu, game::var::mPaused, qfl::Bool(true));
    m.F().CallMember(menu, game::var::OnResume);
    EXPECT_FALSE(qfl::Truth(qfl::Get(menu, game::var::mPaused)));
    // In the order of the options. The texts are compared with what get_text gives for each key,
    // so the test holds in any language.
    const char* keys[] = {"start_game", "customization", "game_center", "stats", "settings", "credits"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(TextOf(qfl::Get(MenuOption(menu, i), game::var::mText)),
                  TextOf(m.F().Call(game::qfl_Script_get_text, qfl::Text(keys[i]))))
            << keys[i];

    const RValue offset = qfl::Get(qfl::Get(menu, game::var::mUIContainer), game::var::offset);
    const double y = Real(Builtin("array_get", {offset, qfl::Real(1)}));
    // A value that cannot come from the layout, so the list ends up at the right place only if the
    // resize reads the layout's value again.
    qfl::Set(menu, game::var::CONTAINER_X, qfl::Real(-999));
    m.F().CallMember(menu, game::var::OnResize);
    const double layoutX = Real(m.F().CallMember(qfl::Global(game::glob::uiLayoutConfigManager), game::var::GetValue,
                                                 qfl::Text("MenuStateContainerX")));
    EXPECT_EQ(Real(Builtin("array_get", {offset, qfl::Real(0)})), layoutX);
    EXPECT_EQ(Real(Builtin("array_get", {offset, qfl::Real(1)})), y);
}

// A touch on the option list posts 31 and the menu's touch buttons flicker for a second; a touch
// beside the list does neither; a screen opened over the menu stops the flicker.
TEST(GameMenu, ATouchOnTheOptionsFlickersTheTouchButtons)
{
    // Both rounds touch at the same height and differ only in x, so the position across is what
    // decides.
    for (const bool inside : {true, false})
    {
        SCOPED_TRACE(inside ? "on the list" : "beside the list");
        MenuGame m;
        ASSERT_TRUE(m.game.Ready());
        QFLObject* menu = m.Enter();
        m.game.Frames(30);
        const RValue flicker = qfl::Get(menu, game::var::mUIFlickerBehavior);
        ASSERT_FALSE(qfl::IsUndefined(flicker)) << "a phone build has touch buttons";
        // The flicker must be off before the touch, or the check after it would prove nothing.
        ASSERT_FALSE(qfl::Truth(m.F().CallMember(flicker, game::var::IsFlickering)));
        const RValue list = qfl::Get(menu, game::var::mUIContainer);
        // The middle of the list, or 20 units to the left of its left edge.
        const double x = Real(m.F().CallMember(list, game::var::GetGlobalLeft)) +
                         (inside ? Real(qfl::Get(list, game::var::width)) / 2 : -20);
        const double y =
            Real(m.F().CallMember(list, game::var::GetGlobalTop)) + Real(qfl::Get(list, game::var::height)) / 2;
        // The widget's position is converted to window coordinates, which is what the press takes.
        const auto [wx, wy] = widgettouch::WindowPoint(x, y);
        Log().clear();
        m.game.PressFrame(wx, wy);
        m.game.Frames(1);
        EXPECT_EQ(m.HeardCount(31), inside ? 1 : 0);
        EXPECT_EQ(qfl::Truth(m.F().CallMember(flicker, game::var::IsFlickering)), inside);
        EXPECT_EQ(m.Stack(), "[MenuState]") << "the touch ran no option";
        if (!inside) continue;
        // Done only in the round where the buttons flicker, since otherwise there is nothing to
        // stop.
        m.F().CallMember(qfl::Object(menu), game::var::OnPause);
        EXPECT_FALSE(qfl::Truth(m.F().CallMember(flicker, game::var::IsFlickering)));
    }
}

TEST(GameMenu, TheMascotBeatsEasesBackAndFollowsItsPlacement)
{
    MenuGame m;
    ASSERT_TRUE(m.game.Ready());
    {
        // The desktop answer is forced only around the menu's own calls: the room's resize handling
        // of a desktop build needs a window this test does not make.
        game::build::ForcedBuildAnswer desktop(game::build::Answer::is_targeting_desktop, true);
        // The menu is built and started by hand, without ChangeState, so no room change runs while
        // the desktop answer is in force.
        QFLObject* menu = qfl::ToObject(m.game.Keep(m.F().New(game::cls::MenuState)));
        m.F().CallMember(menu, game::var::OnRoomStart);
        // The six options of a phone build plus quit.
        EXPECT_EQ(MenuOptionCount(menu), 7) << "desktop builds offer quit";
        EXPECT_TRUE(qfl::IsUndefined(qfl::Get(menu, game::var::mLeftButton)));
        EXPECT_FALSE(qfl::IsUndefined(qfl::Get(menu, game::var::mMenuRevozor)));
    }
    // A mascot of its own that no state draws, so its size and place change only through the calls
    // made here.
    const RValue mascot = m.game.Keep(m.F().New(game::cls::MenuRevozor));
    EXPECT_EQ(Number(qfl::Get(mascot, game::var::mSprite)), game::spr::spr_mascot.index);
    auto size = [&] { return Real(qfl::Get(mascot, game::var::_size)); };
    const RValue beat = m.F().New(game::cls::Message, qfl::Real(55), qfl::Real(-4));
    m.F().CallMember(mascot, game::var::OnEvent, beat);
    EXPECT_DOUBLE_EQ(size(), 0.305);
    // The second beat gives the same size again: a beat sets the size to 0.305 and does not add to
    // it, or this would be 0.31.
    m.F().CallMember(mascot, game::var::OnEvent, beat);
    EXPECT_DOUBLE_EQ(size(), 0.305);
    m.F().CallMember(mascot, game::var::OnEvent, m.F().New(game::cls::Message, qfl::Real(56), qfl::Real(-4)));
    EXPECT_DOUBLE_EQ(size(), 0.305) << "a half beat is ignored";
    m.game.Frames(30);
    EXPECT_DOUBLE_EQ(size(), 0.305) << "nothing moves without Draw";
    // Draw is called by hand with no frames between, so the step it uses has to be set here. The
    // 24 calls below then stand for 24/60 = 0.4 s.
    qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 60));
    for (int i = 0; i < 24; ++i)
        m.F().CallMember(mascot, game::var::Draw);
    // The surplus of 0.005 must have shrunk below 0.0001, a fiftieth of what the beat gave.
    EXPECT_NEAR(size(), 0.3, 1e-4);
    EXPECT_EQ(Real(qfl::Get(mascot, game::var::x)),
              Real(m.F().Call(game::qfl_Script_get_screen_center_x)) - 160);
    const double restY = Real(qfl::Get(mascot, game::var::POS_Y));
    // The sway follows a sine of the time drawn so far: after 0.4 s it is 2.5 * sin(0.4), about
    // 0.97 below the rest position.
    EXPECT_NEAR(Real(qfl::Get(mascot, game::var::y)), restY + 2.5 * std::sin(24.0 / 60), 1e-9);

    // A replaced UpdateX places it on every Draw.
    qfl::Set(qfl::ToObject(mascot), game::var::UpdateX, gamefixture::BuiltinId("test_menu_place"));
    int32_t id = -1;
    if (!Code_Function_Find("test_menu_place", &id))
        Code_Function_Add(
            "test_menu_place",
            [](RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*) {
                // Writes to self, so the check below also shows that Draw calls the replacement as
                // a member of the mascot.
                qfl::Set(self, game::var::x, qfl::Real(42));
                *result = qfl::Undefined();
            },
            0);
    qfl::Set(qfl::ToObject(mascot), game::var::UpdateX, gamefixture::BuiltinId("test_menu_place"));
    // Moved away first, so the 42 can only come from the next Draw.
    qfl::Set(qfl::ToObject(mascot), game::var::x, qfl::Real(0));
    m.F().CallMember(mascot, game::var::Draw);
    EXPECT_EQ(Real(qfl::Get(mascot, game::var::x)), 42);
}

TEST(GameMenu, ThePictureShowsTheTileAtTheCornersAndTheIndicatorBesideItsOption)
{
    MenuGame m;
    ASSERT_TRUE(m.game.Ready());
    MenuSet(game::var::playedTutorial, qfl::Bool(true));
    MenuSet(game::var::unlockedCharacters, MenuArray(1));
    MenuSet(game::var::tickets, qfl::Real(100));
    QFLObject* menu = m.Enter();
    // White as the blend colour leaves the picture's own colours unchanged, which the exact
    // comparison at the corners needs.
    Builtin("layer_background_blend",
            {m.F().Call(game::fn::layer_background_get_id, m.F().Call(game::fn::layer_get_id, qfl::Text("Background"))),
             qfl::Real(0xFFFFFF)});
    const RValue camera = qfl::GetBuiltin(gamefixture::GameDevice::Resizer(m.game), game::builtin::view_camera, 0);
    const double viewW = Real(Builtin("camera_get_view_width", {camera}));
    const double viewH = Real(Builtin("camera_get_view_height", {camera}));
    const double viewX = Real(Builtin("camera_get_view_x", {camera}));
    const double viewY = Real(Builtin("camera_get_view_y", {camera}));
    host::FrameCapture capture;
    // The capture is attached for a single frame and removed again before it goes out of scope,
    // because the view is given only its address.
    EAGLView_Get()->AddSink(&capture);
    m.game.Frames(1);
    EAGLView_Get()->RemoveSink(&capture);
    const host::FrameImage frame = capture.Last();
    GLTest_WritePng(frame, "menu");
    // Turns a room position into an image pixel: take off the view's origin, then scale. In a view
    // 300 units wide and an image 600 pixels wide, a point 10 units from the left edge is pixel
    // 20. The point must lie inside the view. The mask drops the alpha byte.
    auto pixel = [&](double x, double y) {
        const int32_t px = static_cast<int32_t>((x - viewX) * frame.width / viewW);
        const int32_t py = static_cast<int32_t>((y - viewY) * frame.height / viewH);
        uint32_t rgba = 0;
        std::memcpy(&rgba, &frame.rgba[(static_cast<size_t>(py) * frame.width + px) * 4], 4);
        return rgba & 0xFFFFFFu;
    };
    const uint32_t tile = content::FrameColour(Number(qfl::Global(game::glob::backgroundTile)), 0) & 0xFFFFFFu;
    // The far edges are taken two units in: a point at viewX + viewW itself would map to
    // frame.width, one past the last pixel of the row.
    for (double y : {viewY + 1, viewY + viewH - 2})
        for (double x : {viewX + 1, viewX + viewW - 2})
            EXPECT_EQ(pixel(x, y), tile) << x << "," << y;
    const RValue option = MenuOption(menu, 1);
    // A point beside the label: half the string's width plus 12 to the right of the option's x.
    // For a width of 100 that is 62 units.
    const double x = Real(qfl::Get(option, game::var::x)) +
                     0.5 * Real(m.F().CallMember(option, game::var::GetStringWidth, qfl::Text("customization"))) + 12;
    const double y = Real(qfl::Get(option, game::var::y)) +
                     0.5 * Real(m.F().CallMember(option, game::var::GetStringHeight, qfl::Text("x"))) + 1;
    // The jitter is a quarter unit at most; the additive copy brightens the sprite's own colour.
    const uint32_t seen = pixel(x, y);
    const uint32_t own = content::FrameColour(game::spr::spr_unlock_indicator.index, 0) & 0xFFFFFFu;
    // Each channel is compared by itself, since a higher value in one byte would hide a lower one
    // in the others if the whole numbers were compared.
    for (int shift : {0, 8, 16})
        EXPECT_GE((seen >> shift) & 0xFF, (own >> shift) & 0xFF) << std::hex << seen << " over " << own;
    // A bright tile could pass the channel checks without any indicator, so the pixel must also
    // differ from the tile.
    EXPECT_NE(seen, tile);
}
// Changes to a new announcement card of class `card` and runs the frames of its room start.
QFLObject* MenuCard(MenuGame& m, qfl::StructClass& card)
{
    const RValue state = m.game.Keep(m.F().New(card));
    m.F().CallMember(MenuGame::Manager(), game::var::ChangeState, state);
    m.game.Frames(2);
    return qfl::ToObject(state);
}
// Gives the first camera instance. The result can be null when there is none, so check it before
// use.
QFLObject* MenuCamera(MenuGame& m)
{
    return qfl::ToObject(m.F().Call(game::fn::instance_find, game::obj::o_CameraMan.Ref(), qfl::Real(0)));
}
int MenuCardElements(QFLObject* card)
{
    return Number(Builtin("ds_list_size", {qfl::Get(qfl::Get(card, game::var::mUIContainer), game::var::elements)}));
}

// Follows the card from its room start through the confirmation to the menu with the mode
// selection on top.
TEST(GameMenu, ConfirmingTheBarrageCardOpensTheModeSavesAndOpensTheModeSelection)
{
    MenuGame m;
    ASSERT_TRUE(m.game.Ready());
    // Confirming adds the bit 4 to these open modes: 3 | 4 = 7, the value expected after the
    // press.
    MenuSet(game::var::unlockedModes, qfl::Real(3));
    MenuSet(game::var::playedTutorial, qfl::Bool(true));
    // Starts away from 0, so the classic page at the end has to be chosen on the way and is not
    // just left over.
    qfl::SetGlobal(game::glob::lastSelectedMode, qfl::Real(2));
    QFLObject* card = MenuCard(m, game::cls::BarrageModeUnlockState);
    EXPECT_EQ(m.Stack(), "[BarrageModeUnlockState]");
    EXPECT_EQ(m.HeardCount(49), 1);
    const int elements = MenuCardElements(card);
    EXPECT_EQ(elements, 4) << "title, description, panel, name";

    // A second room start builds nothing again.
    Log().clear();
    m.F().CallMember(card, game::var::OnRoomStart);
    m.game.Frames(1);
    EXPECT_EQ(m.HeardCount(49), 0);
    EXPECT_EQ(MenuCardElements(card), elements);
    // The camera still exists at the second room start, so no second one may be made beside it.
    EXPECT_EQ(Number(m.F().Call(game::fn::instance_number, game::obj::o_CameraMan.Ref())), 1);

    const std::string dat = host::Folders_Get(host::Folder::Save) + "/save.dat";
    // The file is deleted so that finding it after the press proves a new write.
    std::filesystem::remove(dat);
    Log().clear();
    m.Press({"select"});
    EXPECT_EQ(Number(qfl::Get(MenuSave(), game::var::unlockedModes)), 7);
    EXPECT_TRUE(std::filesystem::exists(dat)) << "save.dat written again";
    EXPECT_EQ(m.HeardCount(29), 1);
    m.FramesWhileClosing();
    m.game.Frames(2);
    const std::vector<std::string> stack = m.game.Stack(MenuGame::Manager());
    // Stops the test before the entries below are indexed. The size is a lower bound because an
    // opening transition may still lie on top, and that is accepted.
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack[0], "MenuState");
    EXPECT_EQ(stack[1], "ModeSelectionState");
    if (stack.size() > 2) { EXPECT_EQ(stack[2], "TransitInState"); }
    // mStates keeps the states in the order Stack() shows them, with the menu at 0 and the mode
    // selection at 1.
    const RValue menu = Builtin("ds_list_find_value", {qfl::Get(MenuGame::Manager(), game::var::mStates), qfl::Real(0)});
    const RValue select = Builtin("ds_list_find_value", {qfl::Get(MenuGame::Manager(), game::var::mStates), qfl::Real(1)});
    EXPECT_TRUE(qfl::Truth(qfl::Get(menu, game::var::mPaused)));
    EXPECT_EQ(Number(qfl::Get(qfl::Get(select, game::var::mPages), game::var::mPageIndex)), 0) << "the classic page";
    EXPECT_EQ(m.BackgroundSprite(), Number(qfl::Global(game::glob::backgroundTile)))
        << "the classic page's tile, also after the room the menu asked for has started";
}

TEST(GameMenu, TheCardPlacesItsDescriptionByLocaleAndShowsTheSuddenDeathPicture)
{
    struct Case
    {
        double locale, backgroundIndex;
        double descriptionY;
        int record;
    };
    // Locales 8 and 9 sit on either side of the change in the description's height: 0 and 8 give
    // 7, while 9 and 10 give 3. A background index of -1 falls back to record 0.
    const Case cases[] = {{0, -1, 7, 0}, {9, 3, 3, 3}, {10, 0, 3, 0}, {8, 3, 7, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.locale);
        MenuGame m;
        ASSERT_TRUE(m.game.Ready());
        MenuSet(game::var::locale, qfl::Real(c.locale));
        MenuSet(game::var::backgroundIndex, qfl::Real(c.backgroundIndex));
        QFLObject* card = MenuCard(m, game::cls::PhantomModeUnlockState);
        const RValue description =
            Builtin("ds_list_find_value", {qfl::Get(qfl::Get(card, game::var::mUIContainer), game::var::elements),
                                           qfl::Real(1)});
        EXPECT_EQ(Real(Builtin("array_get", {qfl::Get(description, game::var::offset), qfl::Real(1)})), c.descriptionY);
        // The expected picture is read from the game's own table of backgrounds, so changed art
        // does not break the test.
        const RValue record = Builtin("array_get", {qfl::Global(game::glob::backgrounds), qfl::Real(c.record)});
        EXPECT_EQ(m.BackgroundSprite(), Number(qfl::Get(record, game::var::suddenDeathSprite)));
    }
}

TEST(GameMenu, TheCardFlashesShakesUntilTheTweenEndsAndItsPanelDoesNotPulse)
{
    MenuGame m;
    ASSERT_TRUE(m.game.Ready());
    MenuSet(game::var::unlockedModes, qfl::Real(1));
    const RValue state = m.game.Keep(m.F().New(game::cls::PhantomModeUnlockState));
    // Not done through MenuCard(), because that runs the first frames at once and the capture must
    // be attached before them.
    m.F().CallMember(MenuGame::Manager(), game::var::ChangeState, state);
    QFLObject* card = qfl::ToObject(state);
    EXPECT_EQ(Real(qfl::Get(qfl::Get(card, game::var::mModePanel), game::var::mFadeDuration)), 10);
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    m.game.Frames(2);
    EAGLView_Get()->RemoveSink(&capture);
    QFLObject* camera = MenuCamera(m);
    ASSERT_NE(camera, nullptr);
    // The flash covers the whole first frame in its colour (the camera fades it by a frame's step
    // before it draws it: a few units over the dark room).
    const host::FrameImage first = capture.Last();
    GLTest_WritePng(first, "menu_card_first");
    // Three corners and the centre are enough to tell a flash over the whole frame from one over a
    // part of it.
    for (auto [x, y] : {std::pair{1, 1}, {first.width - 2, 1}, {1, first.height - 2}, {first.width / 2, first.height / 2}})
    {
        uint32_t rgba = 0;
        std::memcpy(&rgba, &first.rgba[(static_cast<size_t>(y) * first.width + x) * 4], 4);
        // 0xE3 is 227, so each channel may lie between 223 and 231.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((rgba >> shift) & 0xFF), 0xE3, 4) << x << "," << y;
    }
    // The shake is forced every frame with the amount the tween has reached (the card's step comes
    // before the tween's) and ends with it at 1.5 s.
    for (int frame = 0; frame < 100; ++frame)
    {
        const double amount = Real(qfl::Get(card, game::var::mShakeAmt));
        m.game.Frames(1);
        EXPECT_EQ(Real(qfl::Get(camera, game::var::mShakeIntensity)), amount) << frame;
    }
    EXPECT_EQ(Real(qfl::Get(card, game::var::mShakeAmt)), 0);
    // A beat reaches the music, not the panel.
    const RValue panel = qfl::Get(card, game::var::mModePanel);
    // Set to zero first, so a pulse from the beat would stand out in the offset after the next
    // frame.
    qfl::Set(qfl::ToObject(panel), game::var::mScaleOffset, qfl::Real(0));
    m.F().Call(game::qfl_Script_trigger_event, qfl::Real(55), qfl::Real(-4));
    m.game.Frames(1);
    EXPECT_LT(Real(qfl::Get(panel, game::var::mScaleOffset)), 0.5);

    // After 2 s the flash is gone: the corners show the sudden-death picture.
    Builtin("layer_background_blend",
            {m.F().Call(game::fn::layer_background_get_id, m.F().Call(game::fn::layer_get_id, qfl::Text("Background"))),
             qfl::Real(0xFFFFFF)});
    // With the 2 + 100 + 1 frames already run this makes 133, about 2.2 s, which is past the
    // flash.
    m.game.Frames(30);
    EAGLView_Get()->AddSink(&capture);
    m.game.Frames(1);
    EAGLView_Get()->RemoveSink(&capture);
    const host::FrameImage later = capture.Last();
    GLTest_WritePng(later, "menu_card");
    const uint32_t picture = content::FrameColour(game::spr::spr_sudden_death_bg.index, 0) & 0xFFFFFFu;
    // (A corner's pixel a few units in: the cloud save's status marks the very top-left.)
    const int32_t inX = later.width / 30, inY = later.height / 30;
    // All four corners, a thirtieth of the size in: an image 600 pixels wide is read at x = 20 and
    // x = 579.
    for (auto [x, y] : {std::pair{inX, inY}, {later.width - 1 - inX, inY}, {inX, later.height - 1 - inY},
                        {later.width - 1 - inX, later.height - 1 - inY}})
    {
        uint32_t rgba = 0;
        std::memcpy(&rgba, &later.rgba[(static_cast<size_t>(y) * later.width + x) * 4], 4);
        // No tolerance here, unlike for the first frame: any remainder of the flash would shift
        // the colour.
        EXPECT_EQ(rgba & 0xFFFFFFu, picture) << x << "," << y;
    }
}
} // namespace
