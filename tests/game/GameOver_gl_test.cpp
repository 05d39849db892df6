// The game over and pause screens in the running game: the booking of a round into the save data and
// save.dat (per mode, best score and confetti, sudden deaths, tickets in tenths, cheats, score 0),
// the score report, the release of both option lists on exit, the named buttons' wait, the touch on
// the options that flickers the touch buttons at once, the ways out (restart with its tile rule,
// quit, the sponsor screens, the leaving latch), the recorded drawing (rank colours, captions,
// tickets, margins), the confetti's batches; the pause screen's entry, resume, restart and return,
// its pause button, its latch and the frozen sprites; and the pictures of both. The screens are
// pushed over a stand-in play state that fills the view with one colour; the named buttons are
// scripted; bus messages are drained from the game manager's queue as posted or heard by a listener.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "HeldButtons.h"
#include "PlayerField.h"
#include "SteadyFrameTime.h"
#include "WidgetTouch.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Tables.h"
#include "host/Folders.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;

QFLObject* OverSave()
{
    return qfl::ToObject(qfl::Global(game::glob::saveData));
}
void OverSet(const qfl::MemberName& field, double value)
{
    qfl::Set(OverSave(), field, qfl::Real(value));
}
double OverField(const qfl::MemberName& field)
{
    return Real(qfl::Get(OverSave(), field));
}
std::vector<std::string>& OverConsumed()
{
    static std::vector<std::string> consumed;
    return consumed;
}
void OverConsume(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->Clear();
    if (argc > 0) OverConsumed().push_back(TextOf(args[0]));
}
bool& OverDue()
{
    static bool due = false;
    return due;
}
void OverDueCheck(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = qfl::Bool(OverDue());
}
bool& OverSignedIn()
{
    static bool signedIn = false;
    return signedIn;
}
void OverSignedInCheck(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = qfl::Bool(OverSignedIn());
}
// The stand-in play state's drawing: the whole view in one colour.
constexpr double kOverFill = 0x4080C0;
void OverFill(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->Clear();
    Builtin("draw_sprite_ext", {game::spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(-1000), qfl::Real(-1000),
                                qfl::Real(4000), qfl::Real(4000), qfl::Real(0), qfl::Real(kOverFill), qfl::Real(1)});
}

std::string OverSavePath()
{
    return host::Folders_Get(host::Folder::Save) + "/save.dat";
}
// The save file's record, parsed (undefined when there is no file).
RValue OverSavedRecord()
{
    std::ifstream in(OverSavePath(), std::ios::binary);
    if (!in) return qfl::Undefined();
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Builtin("json_parse", {qfl::Text(text.c_str())});
}

// A game left in the play room with an empty stack but for a stand-in play state that does not
// block, and the sound managers recording.
struct OverGame
{
    SteadyFrameTime steady{16'667};
    gamefixture::Game game;
    RValue play;

    RValue listener;
    // Set by a test whose frames are read for their states, saves and draw calls only.
    std::optional<gamefixture::UndrawnFrames> undrawn;

    OverGame()
    {
        heldbuttons::Held().clear();
        OverConsumed().clear();
        OverDue() = false;
        if (!game.Ready()) return;
        game.LeaveSplash();
        int32_t id = -1;
        if (!Code_Function_Find("test_over_consume", &id))
        {
            Code_Function_Add("test_over_consume", OverConsume, 1);
            Code_Function_Add("test_over_due", OverDueCheck, 0);
            Code_Function_Add("test_over_fill", OverFill, 0);
            Code_Function_Add("test_over_signed_in", OverSignedInCheck, 0);
        }
        QFLObject* input = qfl::ToObject(qfl::Global(game::glob::inputManager));
        heldbuttons::Install(input);
        qfl::Set(input, game::var::ConsumeInput, gamefixture::BuiltinId("test_over_consume"));
        game.RecordManagers();
        listener = game.Listener();
        F().Call(game::qfl_Script_message_bus_subscribe, listener);
        play = game.State("Play", false);
        qfl::Set(qfl::ToObject(play), game::var::OnDraw, gamefixture::BuiltinId("test_over_fill"));
        F().CallMember(Manager(), game::var::ChangeState, play);
        Drain();
        gamefixture::Log().clear();
    }
    ~OverGame()
    {
        heldbuttons::Held().clear();
        OverDue() = false;
    }
    // One frame with the named buttons `buttons` pressed.
    void Press(std::set<std::string> buttons)
    {
        heldbuttons::Held() = std::move(buttons);
        game.Frames(1);
        heldbuttons::Held().clear();
    }
    // The frames of the closing transition, until it has left the stack.
    void FramesWhileClosing()
    {
        for (int i = 0; i < 60 && Stack().find("TransitOutState") != std::string::npos; ++i)
            game.Frames(1);
    }
    // The events the listener heard since the log was cleared.
    std::vector<int> Heard()
    {
        std::vector<int> events;
        const std::string prefix = gamefixture::TextOfValue(listener) + ":";
        for (const std::string& line : gamefixture::Log())
            if (line.rfind(prefix, 0) == 0) events.push_back(std::stoi(line.substr(prefix.size())));
        return events;
    }
    // An ad controller whose pacing answers OverDue().
    QFLObject* AdController()
    {
        QFLObject* ads = qfl::ToObject(
            F().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), game::obj::o_AdController.Ref()));
        qfl::Set(ads, game::var::ShouldShowInterstitial, gamefixture::BuiltinId("test_over_due"));
        return ads;
    }
    RValue Top()
    {
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        return F().Call(game::fn::ds_list_find_value, states,
                        qfl::Real(Number(F().Call(game::fn::ds_list_size, states)) - 1));
    }
    // Pushes a pause screen for a round of `mode` with `score`, without touch controls.
    RValue Pause(double score, const RValue& mode, const RValue& button = qfl::Undefined())
    {
        const RValue pause = game.Keep(F().New(game::cls::PauseState, qfl::Real(score), button,
                                               qfl::Undefined(), qfl::Undefined(), qfl::Undefined(),
                                               qfl::Undefined(), mode));
        F().CallMember(Manager(), game::var::PushState, pause);
        return pause;
    }
    bool Ready() const { return game.Ready(); }
    static RValue Manager() { return qfl::Global(game::glob::gameStateManager); }
    qfl::Frame& F() { return game.Call().frame; }
    // Pushes a new game over screen for a round of `mode` with `score`, `jumps` and `sudden`.
    RValue Push(double score, double jumps, bool sudden, const RValue& mode)
    {
        const RValue over = game.Keep(F().New(game::cls::GameOverState, qfl::Real(score), qfl::Real(jumps),
                                              qfl::Bool(sudden), qfl::Undefined(), qfl::Undefined(),
                                              qfl::Undefined(), mode));
        F().CallMember(Manager(), game::var::PushState, over);
        return over;
    }
    // The messages posted since the last drain, as "evt" or "evt{name=value ...}", members sorted by name.
    std::vector<std::string> Drain()
    {
        std::vector<std::string> out;
        const RValue manager = F().Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0));
        const RValue queue = qfl::Get(qfl::Get(manager, game::var::mMessageBus), game::var::mEventQueue);
        while (!qfl::Truth(F().Call(game::fn::ds_queue_empty, queue)))
        {
            const RValue message = F().Call(game::fn::ds_queue_dequeue, queue);
            std::string line = std::to_string(Number(qfl::Get(message, game::var::evt)));
            const RValue parameters = qfl::Get(message, game::var::parameters);
            if (qfl::Truth(Builtin("is_struct", {parameters})))
            {
                const RValue names = Builtin("variable_struct_get_names", {parameters});
                std::vector<std::string> members;
                for (int32_t i = 0; i < Number(Builtin("array_length", {names})); ++i)
                {
                    const std::string name = gamefixture::TextOfValue(Builtin("array_get", {names, qfl::Real(i)}));
                    members.push_back(name + "=" + gamefixture::TextOfValue(gamefixture::Member(parameters, name.c_str())));
                }
                std::sort(members.begin(), members.end());
                for (const std::string& m : members)
                    line += (&m == &members.front() ? "{" : " ") + m;
                line += "}";
            }
            out.push_back(line);
        }
        return out;
    }
    std::string Stack()
    {
        std::string text;
        for (const std::string& name : game.Stack(Manager()))
            text += (text.empty() ? "" : ",") + name;
        return "[" + text + "]";
    }
};

std::vector<std::string> OverWithEvent(const std::vector<std::string>& lines, const std::string& evt)
{
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.rfind(evt, 0) == 0 && (line.size() == evt.size() || line[evt.size()] == '{')) out.push_back(line);
    return out;
}
} // namespace

// The booking of a round, one case per row: the mode's rotodiscs, rounds, best score and sudden
// deaths, the confetti of a new best of 5 or more, the tickets kept to tenths, the score report
// (none for 0 or with cheats on) and the save file (rewritten unless cheats are on).
TEST(GameOver, BooksTheRoundIntoTheSaveData)
{
    struct Case
    {
        const char* what;
        int mode;
        double score, jumps;
        bool sudden, cheats;
        double best, tickets;
        // Expected: the best afterwards, confetti, the tickets (-1: the reward of the day, which
        // a dated event may scale), the report, a file written.
        double bestAfter;
        bool confetti;
        double ticketsAfter;
        const char* report;
        bool written;
    };
    const Case cases[] = {
        {"classic 12 over 10", 0, 12, 7, false, false, 10, 0, 12, true, 1.2, "62{gameScore=12 mode=0}", true},
        {"equal score", 0, 10, 3, false, false, 10, 0, 10, false, 1, "62{gameScore=10 mode=0}", true},
        {"new best 3", 0, 3, 1, false, false, 0, 0, 3, false, 0.3, "62{gameScore=3 mode=0}", true},
        {"classic sudden death", 0, 8, 2, true, false, 20, 0, 20, false, 0.8, "62{gameScore=8 mode=0}", true},
        {"phantom new best", 1, 30, 9, true, false, 29, 0, 30, true, -1, "62{gameScore=30 mode=1}", true},
        {"barrage sudden death", 2, 7, 4, true, false, 10, 0, 10, false, 0.7, "62{gameScore=7 mode=2}", true},
        {"tickets 10.3 + 2.4", 0, 24, 5, false, false, 100, 10.3, 100, false, 12.7, "62{gameScore=24 mode=0}", true},
        {"reward 0", 0, 0, 0, false, false, 100, 10.3, 100, false, 10.3, "", true},
        {"cheats on", 0, 15, 5, false, true, 10, 0, 15, true, 1.5, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OverGame g;
        ASSERT_TRUE(g.Ready());
        g.undrawn.emplace();
        struct Fields
        {
            const qfl::MemberName *rotos, *deaths, *best;
        };
        const Fields modes[] = {{&game::var::totalRotos, &game::var::totalDeaths, &game::var::highscore},
                                {&game::var::phantomTotalRotos, &game::var::phantomTotalDeaths, &game::var::phantomHighscore},
                                {&game::var::barrageTotalRotos, &game::var::barrageTotalDeaths, &game::var::barrageHighscore}};
        const Fields& f = modes[c.mode];
        OverSet(*f.rotos, 100);
        OverSet(*f.deaths, 4);
        OverSet(*f.best, c.best);
        OverSet(game::var::tickets, c.tickets);
        OverSet(game::var::suddenDeathCount, 2);
        OverSet(game::var::phantomSuddenDeathCount, 3);
        if (c.cheats) g.F().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), game::obj::o_ArcadeCheats.Ref());
        std::filesystem::remove(OverSavePath());

        const RValue over = g.Push(c.score, c.jumps, c.sudden, qfl::Real(c.mode));
        const std::vector<std::string> posted = g.Drain();

        EXPECT_EQ(OverField(*f.rotos), 100 + c.jumps);
        EXPECT_EQ(OverField(*f.deaths), 5);
        EXPECT_EQ(OverField(*f.best), c.bestAfter);
        const double reward = Real(g.F().Call(game::qfl_Script_get_rewarded_tickets, qfl::Real(c.score), qfl::Real(c.mode)));
        EXPECT_NEAR(OverField(game::var::tickets), c.ticketsAfter >= 0 ? c.ticketsAfter : std::round(reward * 10) / 10, 1e-9);
        EXPECT_EQ(OverField(game::var::suddenDeathCount), c.sudden && c.mode == 0 ? 3 : 2);
        EXPECT_EQ(OverField(game::var::phantomSuddenDeathCount), c.sudden && c.mode == 1 ? 4 : 3);
        EXPECT_EQ(!qfl::IsUndefined(qfl::Get(over, game::var::mConfettiRenderer)), c.confetti);
        const std::vector<std::string> reports = OverWithEvent(posted, "62");
        EXPECT_EQ(reports, c.report[0] != 0 ? std::vector<std::string>{c.report} : std::vector<std::string>{});

        const RValue saved = OverSavedRecord();
        ASSERT_EQ(!qfl::IsUndefined(saved), c.written);
        if (!c.written) continue;
        for (const qfl::MemberName* field : {f.rotos, f.deaths, f.best, static_cast<const qfl::MemberName*>(&game::var::tickets)})
            EXPECT_NEAR(Real(qfl::Get(saved, *field)), OverField(*field), 1e-9) << "save.dat as booked";
    }
}

// A mode outside 0..2 books no statistics but still earns its tickets and saves.
TEST(GameOver, AnUnknownModeBooksOnlyTheTickets)
{
    OverGame g;
    ASSERT_TRUE(g.Ready());
    OverSet(game::var::totalDeaths, 4);
    OverSet(game::var::tickets, 1);
    std::filesystem::remove(OverSavePath());
    g.Push(20, 3, false, qfl::Real(5));
    EXPECT_EQ(OverField(game::var::totalDeaths), 4);
    EXPECT_NEAR(OverField(game::var::tickets), 3, 1e-9);
    EXPECT_TRUE(std::filesystem::exists(OverSavePath()));
}

// Exit releases both option lists: after 100 game overs the count of lists is back where it was.
TEST(GameOver, ExitReleasesBothOptionLists)
{
    OverGame g;
    ASSERT_TRUE(g.Ready());
    auto lists = []
    {
        int32_t highest = 0, count = 0;
        return DS_ListStats(&highest, &count);
    };
    g.Push(1, 0, false, qfl::Real(0));
    g.F().CallMember(OverGame::Manager(), game::var::PopState);
    const int before = lists();
    for (int i = 0; i < 100; ++i)
    {
        g.Push(1, 0, false, qfl::Real(0));
        g.F().CallMember(OverGame::Manager(), game::var::PopState);
    }
    EXPECT_EQ(lists(), before);
    EXPECT_EQ(g.Stack(), "[GameState]");
}

// The named buttons wait for the options to arrive (1.85 s); after that "down" and "select" run the
// leaderboard option, which, signed out, asks the listener for the board (64) at once.
TEST(GameOver, NamedButtonsWaitForTheOptionsToArrive)
{
    OverGame g;
    ASSERT_TRUE(g.Ready());
    const RValue over = g.Push(12, 1, false, qfl::Real(0));
    g.game.Frames(1);
    gamefixture::Log().clear();
    for (int i = 0; i < 100; ++i)
        g.Press({"up", "down", "select"});
    EXPECT_EQ(g.Stack(), "[GameState,GameOverState]");
    for (int e : g.Heard())
        EXPECT_TRUE(e != 27 && e != 29 && e != 30 && e != 33 && e != 64) << e << ": no option ran or moved before 1.7 s";
    g.game.Frames(15);
    ASSERT_TRUE(qfl::Truth(qfl::Get(over, game::var::mIsElementsTweenedIn)));
    g.Press({"down"});
    g.Press({"select"});
    g.game.Frames(1);
    // Signed in, the leaderboard option opens its page (33); its first option asks for the
    // all-time board (64) and returns to the main page.
    std::vector<int> heard = g.Heard();
    EXPECT_NE(std::find(heard.begin(), heard.end(), 27), heard.end()) << "the highlight moved";
    EXPECT_NE(std::find(heard.begin(), heard.end(), 33), heard.end()) << ::testing::PrintToString(heard);
    EXPECT_EQ(Real(qfl::Get(over, game::var::mPageIndex)), 1);
    gamefixture::Log().clear();
    g.Press({"select"});
    g.game.Frames(1);
    heard = g.Heard();
    EXPECT_NE(std::find(heard.begin(), heard.end(), 64), heard.end()) << ::testing::PrintToString(heard);
    EXPECT_EQ(Real(qfl::Get(over, game::var::mPageIndex)), 0);
    EXPECT_EQ(g.Stack(), "[GameState,GameOverState,LeaderboardState]") << "the listener shows the board";
}

// A touch on the option list counts at once, before the options arrive (1.85 s): it posts 31 in the
// frame it lands and the screen's touch buttons flicker, while "up", "down" and "select" still
// wait. The list only reports the touch; no option runs from it. A touch beside the list reports
// nothing.
TEST(GameOver, ATouchOnTheOptionsFlickersTheTouchButtonsAtOnce)
{
    for (const bool inside : {true, false})
    {
        SCOPED_TRACE(inside ? "on the list" : "beside the list");
        OverGame g;
        ASSERT_TRUE(g.Ready());
        auto button = [&g]
        {
            return g.game.Keep(
                g.F().New(game::cls::UIButton, game::spr::spr_btn_pause.Ref(), game::spr::spr_btn_pause_down.Ref()));
        };
        const RValue left = button(), right = button(), jump = button();
        const RValue over = g.game.Keep(g.F().New(game::cls::GameOverState, qfl::Real(12), qfl::Real(1),
                                                  qfl::Bool(false), left, right, jump, qfl::Real(0)));
        g.F().CallMember(OverGame::Manager(), game::var::PushState, over);
        // 1.7 s: the list is on screen and still rising.
        g.game.Frames(102);
        ASSERT_FALSE(qfl::Truth(qfl::Get(over, game::var::mIsElementsTweenedIn)));
        const RValue list = qfl::Get(over, game::var::mUIContainer);
        const RValue flicker = qfl::Get(over, game::var::mUIFlickerBehavior);
        ASSERT_FALSE(qfl::Truth(g.F().CallMember(flicker, game::var::IsFlickering)));
        const double top = Real(g.F().CallMember(list, game::var::GetGlobalTop));
        const double x = Real(g.F().CallMember(list, game::var::GetGlobalLeft)) +
                         (inside ? Real(qfl::Get(list, game::var::width)) / 2 : -20);
        const auto [wx, wy] = widgettouch::WindowPoint(x, top + Real(qfl::Get(list, game::var::height)) / 2);
        gamefixture::Log().clear();
        g.game.PressFrame(wx, wy);
        g.game.Frames(1);
        const std::vector<int> heard = g.Heard();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), 31), inside ? 1 : 0) << ::testing::PrintToString(heard);
        EXPECT_EQ(qfl::Truth(g.F().CallMember(flicker, game::var::IsFlickering)), inside);
        g.game.Frames(2);
        for (int e : g.Heard())
            EXPECT_TRUE(e != 29 && e != 30 && e != 33 && e != 64) << e << ": the touch ran no option";
        EXPECT_EQ(g.Stack(), "[GameState,GameOverState]");
        EXPECT_FALSE(qfl::Truth(qfl::Get(over, game::var::mIsElementsTweenedIn))) << "still before 1.85 s";
    }
}

// Restart and quit leave through the transition: the tile rule, the interstitial (saved first, a
// sponsor screen by the ad setting) or the new round or menu; one way out only when two handlers
// run in one frame.
TEST(GameOver, RestartAndQuitLeaveThroughTheTransition)
{
    struct Case
    {
        const char* what;
        bool restart;
        double backgroundIndex;
        bool due;
        double adMode;
        const char* stack;
        std::vector<int> posted;
    };
    const Case cases[] = {
        {"restart, random tile", true, -1, false, 0, "[GamePlayState,TransitInState]", {29}},
        {"restart, tile 3", true, 3, false, 0, "[GamePlayState,TransitInState]", {29}},
        {"restart, interstitial", true, 3, true, 0, "[SponsorState,TransitInState]", {29}},
        {"restart, interstitial, other ads", true, 3, true, 1, "[SponsorAutoState,TransitInState]", {29}},
        // The menu applies a configured tile itself at its room start; a random one it keeps.
        {"quit", false, -1, false, 0, "[MenuState,TransitInState]", {29, 30}},
        {"quit, interstitial", false, -1, true, 1, "[SponsorAutoState,TransitInState]", {29, 30}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OverGame g;
        ASSERT_TRUE(g.Ready());
        g.undrawn.emplace();
        if (c.due) g.AdController();
        OverDue() = c.due;
        OverSet(game::var::backgroundIndex, c.backgroundIndex);
        OverSet(game::var::adMode, c.adMode);
        const RValue over = g.Push(12, 1, false, qfl::Real(2));
        g.game.Frames(1);
        const int32_t tileBefore = Number(qfl::Global(game::glob::backgroundTile));
        std::filesystem::remove(OverSavePath());
        gamefixture::Log().clear();
        // Both handlers in one frame: the second finds the screen leaving.
        g.F().CallMember(over, c.restart ? game::var::OnRestartSelected : game::var::OnQuitSelected);
        g.F().CallMember(over, c.restart ? game::var::OnQuitSelected : game::var::OnRestartSelected);
        g.F().CallMember(over, game::var::OnUpdate, qfl::Real(1.0 / 60));
        EXPECT_EQ(g.Stack(), "[GameState,GameOverState,TransitOutState]");
        g.FramesWhileClosing();
        EXPECT_EQ(g.Stack(), c.stack);
        std::vector<int> heard = g.Heard();
        heard.erase(std::remove_if(heard.begin(), heard.end(), [](int e) { return e != 29 && e != 30; }), heard.end());
        EXPECT_EQ(heard, c.posted);
        EXPECT_EQ(std::filesystem::exists(OverSavePath()), c.due) << "saved before the sponsor screen";
        const RValue tiles = qfl::Get(qfl::At(qfl::Global(game::glob::backgrounds), 0), game::var::checkeredSprites);
        const int32_t tile = Number(qfl::Global(game::glob::backgroundTile));
        if (!c.restart)
            EXPECT_EQ(tile, tileBefore) << "quitting keeps the tile";
        else if (c.backgroundIndex == -1)
            EXPECT_NE(tile, tileBefore) << "a different random tile";
        else
            EXPECT_EQ(tile, Number(qfl::At(tiles, 3)));
        if (c.restart && !c.due)
        {
            EXPECT_EQ(Real(qfl::Get(g.F().Call(game::fn::ds_list_find_value, qfl::Get(OverGame::Manager(), game::var::mStates),
                                               qfl::Real(0)),
                                    game::var::mMode)),
                      2)
                << "the same mode";
        }
    }
}

// The beat pulses the score to 1.1; a touch on the options makes the touch buttons flicker; the
// caption's tween fades every screen border out at 1.0 s.
TEST(GameOver, TheBeatPulsesTheScoreAndTheBorderFadesAtOneSecond)
{
    OverGame g;
    ASSERT_TRUE(g.Ready());
    g.undrawn.emplace();
    const RValue border =
        g.F().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), game::obj::o_ScreenBorder.Ref());
    qfl::Set(qfl::ToObject(border), game::var::mTweenDir, qfl::Real(1));
    const RValue over = g.Push(12, 1, false, qfl::Real(0));
    g.F().CallMember(over, game::var::OnEvent, g.F().New(game::cls::Message, qfl::Real(55), qfl::Real(-4)));
    EXPECT_DOUBLE_EQ(Real(qfl::Get(over, game::var::mScoreScaleAdditional)), 1.1);
    g.game.Frames(55);
    EXPECT_EQ(Real(qfl::Get(border, game::var::mTweenDir)), 1) << "before 1.0 s";
    g.game.Frames(10);
    EXPECT_EQ(Real(qfl::Get(border, game::var::mTweenDir)), -1) << "after 1.0 s";
    EXPECT_LT(Real(qfl::Get(over, game::var::mScoreScaleAdditional)), 1.1) << "the pulse relaxes";
}

// The drawing, recorded: the rank title's colour (69 "nice.", grey below 5), "HIGHSCORE" and "NEW"
// over a new best with the icon gap and no best-score lines, the ticket numbers in tenths, the
// margin, and nothing visible before 1.0 s.
TEST(GameOver, DrawsTheResultReadOut)
{
    struct Case
    {
        const char* what;
        double score, best, tickets;
        int mode;
        bool tate;
        const char* rank;
        double rankColour;
        bool highscore;
        const char* total;
    };
    const Case cases[] = {
        {"nice", 69, 100, 10, 0, false, "nice.", 0x27ABD7, false, "10"},
        {"low score", 3, 100, 10.3, 1, true, nullptr, 0xAAAAAA, false, "10.3"},
        {"new best", 12, 10, 10.5, 2, false, nullptr, 0x27ABD7, true, "10.5"},
        // Counted in tenths: not "4.10".
        {"tenths round up", 0, 100, 4.95, 0, false, nullptr, 0xAAAAAA, false, "5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OverGame g;
        ASSERT_TRUE(g.Ready());
        g.undrawn.emplace();
        const qfl::MemberName* bests[] = {&game::var::highscore, &game::var::phantomHighscore, &game::var::barrageHighscore};
        OverSet(*bests[c.mode], c.best);
        Builtin("variable_instance_set", {game::obj::o_ScreenResizer.Ref(), qfl::Text("mTateMode"), qfl::Bool(c.tate)});
        const RValue over = g.Push(c.score, 1, false, qfl::Real(c.mode));
        // The balance the read-out shows, set after the booking.
        OverSet(game::var::tickets, c.tickets);
        {
            BuiltinRecorder early({"draw_text_transformed_color", "draw_sprite_ext"});
            g.game.Frames(1);
            // The read-out's texts (not the options, which are still below the view).
            int readOut = 0;
            for (const auto& call : early.CallsOf("draw_text_transformed_color"))
                if (call.Text(2) == "SCORE" || call.Text(2) == "RANK" || call.Text(2) == std::to_string(static_cast<int>(c.score)))
                {
                    ++readOut;
                    EXPECT_EQ(call.Real(3), 0) << call.Text(2) << " is drawn at scale 0 before 1.0 s";
                }
            EXPECT_GT(readOut, 0);
        }
        g.game.Frames(150);
        BuiltinRecorder recorder({"draw_text_transformed_color", "draw_sprite_ext"});
        g.game.Frames(1);
        // The front of an outlined text: its colour is not the outline's.
        auto front = [&](const std::string& text) -> const BuiltinRecorder::Call*
        {
            static BuiltinRecorder::Call found;
            for (const auto& call : recorder.CallsOf("draw_text_transformed_color"))
                if (call.Text(2) == text && call.Real(6) != 0x1A1A1A) return &(found = call);
            return nullptr;
        };
        const std::string rank =
            c.rank != nullptr ? c.rank : TextOf(g.F().Call(game::qfl_Script_get_rank, qfl::Real(c.score)));
        ASSERT_NE(front(rank), nullptr);
        EXPECT_EQ(front(rank)->Real(6), c.rankColour);
        EXPECT_EQ(front("HIGHSCORE") != nullptr, c.highscore);
        EXPECT_EQ(front("NEW") != nullptr, c.highscore);
        EXPECT_EQ(front("SCORE") != nullptr, !c.highscore);
        ASSERT_NE(front(c.total), nullptr) << "the ticket total";
        const double left = Real(g.F().Call(game::qfl_Script_get_screen_left));
        EXPECT_NEAR(front(c.total)->Real(0), left + (c.tate ? 16 : 4), 1e-6);
        const std::string best = std::to_string(static_cast<int>(std::max(c.best, c.score)));
        EXPECT_EQ(front(best) != nullptr, !c.highscore || best == std::to_string(static_cast<int>(c.score)))
            << "the best-score line only without confetti";
        if (c.mode == 2)
        {
            // Two barrage icons spinning in opposite directions, 14 further out with confetti on.
            std::vector<BuiltinRecorder::Call> icons;
            for (const auto& call : recorder.CallsOf("draw_sprite_ext"))
                if (call.Real(0) == Real(qfl::At(qfl::At(qfl::Global(game::glob::rotodiscs), 0), 1))) icons.push_back(call);
            ASSERT_EQ(icons.size(), 2u);
            EXPECT_NEAR(icons[0].Real(6), -icons[1].Real(6), 1e-6);
            EXPECT_NEAR(icons[0].Real(2) - icons[1].Real(2), 63 + 28, 1e-6);
            EXPECT_LT(icons[0].Real(4), 0) << "the right icon is mirrored";
        }
        Builtin("variable_instance_set", {game::obj::o_ScreenResizer.Ref(), qfl::Text("mTateMode"), qfl::Bool(false)});
    }
}

// The confetti's batches: 20 or 21 pieces a batch by the view's width, one batch every 0.4 s with the
// remainder kept (the k-th in the 24k-th update at 1/60), none after the eighth; at dt 0 the pieces
// keep their place; the update and drawing allocate nothing.
TEST(GameOver, ConfettiComesInEightBatches)
{
    OverGame g;
    ASSERT_TRUE(g.Ready());
    g.undrawn.emplace();
    const double width = Real(g.F().Call(game::qfl_Script_get_screen_right)) - Real(g.F().Call(game::qfl_Script_get_screen_left));
    const RValue confetti = g.game.Keep(g.F().New(game::cls::GameOverConfettiRenderer));
    g.F().CallMember(confetti, game::var::Init);
    const int per = static_cast<int>(std::ceil(width / 30));
    EXPECT_EQ(Real(qfl::Get(confetti, game::var::mCountPerSpawn)), per);
    EXPECT_EQ(qfl::ArrayLength(qfl::Get(confetti, game::var::mPosX)), per * 8);
    const RValue dt2 = qfl::Global(game::glob::dt2), dt = qfl::Global(game::glob::dt);
    qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 60));
    qfl::SetGlobal(game::glob::dt, qfl::Real(1.0 / 60));
    std::vector<int> batchUpdates;
    int64_t allocated = 0;
    for (int update = 1; update <= 24 * 10; ++update)
    {
        const double before = Real(qfl::Get(confetti, game::var::mSpawnIndex));
        const int64_t count = MemoryManager::ThreadAllocationCount();
        g.F().CallMember(confetti, game::var::Update);
        if (update > 1) allocated += MemoryManager::ThreadAllocationCount() - count;
        if (Real(qfl::Get(confetti, game::var::mSpawnIndex)) != before) batchUpdates.push_back(update);
    }
    EXPECT_EQ(batchUpdates, (std::vector<int>{24, 48, 72, 96, 120, 144, 168, 192}));
    EXPECT_EQ(Real(qfl::Get(confetti, game::var::mSpawnIndex)), per * 8);
    EXPECT_EQ(allocated, 0) << "Update allocates nothing";
    // Drawing all 8 batches, once a frame (the frame's end takes the queued sprites).
    g.F().CallMember(confetti, game::var::Draw);
    for (int frame = 0; frame < 10; ++frame)
    {
        g.game.Frames(1);
        const int64_t count = MemoryManager::ThreadAllocationCount();
        g.F().CallMember(confetti, game::var::Draw);
        if (frame > 1) allocated += MemoryManager::ThreadAllocationCount() - count;
    }
    EXPECT_EQ(allocated, 0) << "Draw allocates nothing";
    qfl::SetGlobal(game::glob::dt, qfl::Real(0));
    const double y = Real(qfl::At(qfl::Get(confetti, game::var::mPosY), 0));
    g.F().CallMember(confetti, game::var::Update);
    EXPECT_EQ(Real(qfl::At(qfl::Get(confetti, game::var::mPosY), 0)), y) << "dt 0 keeps the pieces in place";
    qfl::SetGlobal(game::glob::dt2, dt2);
    qfl::SetGlobal(game::glob::dt, dt);
}

// The pause screen: 34 on entry; "pause" resumes (33, one pop) without consuming "jump", the resume
// option consumes it; a resume in the frame of "select" only resumes; "up" with "down" moves up and
// "select" then runs that option; restart hands the score to the ad controller and starts the same
// mode (classic when none was given); return posts 34 then 30; the latch keeps the "pause" key from
// popping the transition; physics sprites stand still while paused.
TEST(PauseState, ResumesRestartsAndReturns)
{
    struct Case
    {
        const char* what;
        std::set<std::string> press;
        const char* stack;
        std::vector<int> heard;
        bool consumedJump;
    };
    const Case cases[] = {
        {"pause key", {"pause"}, "[GameState]", {34, 33}, false},
        {"pause key with select", {"pause", "select"}, "[GameState]", {34, 33}, false},
        {"resume option", {"select"}, "[GameState]", {34, 33}, true},
        {"up and down, then select", {"up", "down", "select"}, "[GameState,PauseState,TransitOutState]", {34, 34, 30},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OverGame g;
        ASSERT_TRUE(g.Ready());
        g.Pause(5, qfl::Real(1));
        g.game.Frames(1);
        g.Press(c.press);
        EXPECT_EQ(g.Stack(), c.stack);
        std::vector<int> heard = g.Heard();
        heard.erase(std::remove_if(heard.begin(), heard.end(), [](int e) { return e != 29 && e != 30 && e != 33 && e != 34; }),
                    heard.end());
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(std::count(OverConsumed().begin(), OverConsumed().end(), "jump") > 0, c.consumedJump);
    }
}

TEST(PauseState, RestartStartsTheSameModeAndTheLatchHoldsTheTransition)
{
    for (const RValue& mode : {qfl::Real(2), qfl::Undefined()})
    {
        SCOPED_TRACE(qfl::IsUndefined(mode) ? "no mode" : "barrage");
        OverGame g;
        ASSERT_TRUE(g.Ready());
        QFLObject* ads = g.AdController();
        OverSet(game::var::backgroundIndex, 3);
        // The play room's player, a physics entity.
        Builtin("room_goto", {qfl::Real(game::rm::play.index)});
        g.game.Frames(2);
        const RValue entity = g.F().Call(game::fn::instance_find, game::obj::o_Player.Ref(), qfl::Real(0));
        ASSERT_FALSE(qfl::IsUndefined(entity));
        const RValue pause = g.Pause(17, mode);
        qfl::SetBuiltin(qfl::ToObject(entity), game::builtin::image_speed, qfl::Real(1));
        g.game.Frames(1);
        EXPECT_EQ(Real(qfl::GetBuiltin(qfl::ToObject(entity), game::builtin::image_speed)), 0) << "frozen sprites";
        gamefixture::Log().clear();
        const RValue options = qfl::Get(pause, game::var::mUIContainer);
        g.F().CallMember(options, game::var::SetOption, qfl::Real(1));
        g.F().CallMember(options, game::var::SelectCurrentOption);
        // The restart's push, then the "pause" key in the same frame: the transition stays.
        heldbuttons::Held() = {"pause"};
        g.F().CallMember(pause, game::var::OnUpdate, qfl::Real(0));
        heldbuttons::Held().clear();
        EXPECT_EQ(g.Stack(), "[GameState,PauseState,TransitOutState]");
        EXPECT_EQ(Real(qfl::Get(ads, game::var::mScore)), 17);
        g.FramesWhileClosing();
        EXPECT_EQ(g.Stack(), "[GamePlayState,TransitInState]");
        EXPECT_EQ(g.Heard(), std::vector<int>{29});
        EXPECT_EQ(Number(qfl::Global(game::glob::backgroundTile)),
                  Number(qfl::At(qfl::Get(qfl::At(qfl::Global(game::glob::backgrounds), 0), game::var::checkeredSprites), 3)));
        const RValue play = g.F().Call(game::fn::ds_list_find_value, qfl::Get(OverGame::Manager(), game::var::mStates),
                                       qfl::Real(0));
        EXPECT_EQ(Real(qfl::Get(play, game::var::mMode)), qfl::IsUndefined(mode) ? 0 : 2);
    }
}

// The pictures: the veil over the stand-in's colour leaves 0.35 of it and the title reads 0xE3E3E3;
// the game over screen at 2.5 s shows its caption and rank title in their colours.
TEST(GameOver, PicturesOfThePauseAndGameOverScreens)
{
    auto has = [](const host::FrameImage& frame, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int r, int g, int b)
    {
        for (int32_t y = std::max(0, y0); y < std::min(frame.height, y1); ++y)
            for (int32_t x = std::max(0, x0); x < std::min(frame.width, x1); ++x)
            {
                const uint32_t p = frame.Pixel(x, y);
                if (std::abs(static_cast<int>(p & 0xFF) - r) <= 2 && std::abs(static_cast<int>((p >> 8) & 0xFF) - g) <= 2 &&
                    std::abs(static_cast<int>((p >> 16) & 0xFF) - b) <= 2)
                    return true;
            }
        return false;
    };
    {
        OverGame g;
        ASSERT_TRUE(g.Ready());
        g.Pause(5, qfl::Real(0));
        g.game.Frames(2);
        host::FrameCapture capture;
        EAGLView_Get()->AddSink(&capture);
        g.game.Frames(1);
        EAGLView_Get()->RemoveSink(&capture);
        const host::FrameImage frame = capture.Last();
        GLTest_WritePng(frame, "pause");
        const uint32_t corner = frame.Pixel(2, 2);
        const int c[] = {0xC0, 0x80, 0x40};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(static_cast<int>((corner >> (8 * i)) & 0xFF), 0.35 * c[i], 2) << "channel " << i;
        EXPECT_TRUE(has(frame, frame.width / 4, 0, frame.width * 3 / 4, frame.height / 3, 0xE3, 0xE3, 0xE3))
            << "the title";
    }
    {
        OverGame g;
        ASSERT_TRUE(g.Ready());
        OverSet(game::var::highscore, 100);
        g.Push(12, 1, false, qfl::Real(0));
        g.game.Frames(149);
        host::FrameCapture capture;
        EAGLView_Get()->AddSink(&capture);
        g.game.Frames(1);
        EAGLView_Get()->RemoveSink(&capture);
        const host::FrameImage frame = capture.Last();
        GLTest_WritePng(frame, "game_over");
        const int32_t w = frame.width, h = frame.height;
        EXPECT_TRUE(has(frame, w / 4, 0, w * 3 / 4, h / 2, 217, 227, 34)) << "the caption";
        EXPECT_TRUE(has(frame, w / 4, 0, w * 3 / 4, h * 2 / 3, 215, 171, 39)) << "the rank title";
    }
}

// The pause button: the finger that opened the screen does not resume when lifted; "select" while a
// finger holds the button selects nothing; a second tap resumes on its release (33, one pop).
TEST(PauseState, ThePauseButtonResumesOnASecondTapsRelease)
{
    OverGame g;
    ASSERT_TRUE(g.Ready());
    const RValue button = g.game.Keep(
        g.F().New(game::cls::UIButton, game::spr::spr_btn_pause.Ref(), game::spr::spr_btn_pause_down.Ref()));
    qfl::Set(qfl::ToObject(button), game::var::offset, Builtin("array_create", {qfl::Real(2), qfl::Real(40)}));
    g.F().CallMember(button, game::var::Update);
    widgettouch::Finger(g.game, host::HostInputType::FingerDown, button, 1);
    g.game.Frames(1);
    g.F().CallMember(button, game::var::Update);
    ASSERT_TRUE(qfl::Truth(qfl::Get(button, game::var::isDown))) << "the opening finger holds the button";
    g.Pause(5, qfl::Real(0), button);
    g.game.Frames(3);
    widgettouch::Finger(g.game, host::HostInputType::FingerUp, button, 1);
    g.game.Frames(3);
    EXPECT_EQ(g.Stack(), "[GameState,PauseState]") << "lifting the opening finger does not resume";
    gamefixture::Log().clear();
    widgettouch::Finger(g.game, host::HostInputType::FingerDown, button, 2);
    g.Press({"select"});
    EXPECT_EQ(g.Stack(), "[GameState,PauseState]") << "select while the button is held";
    EXPECT_TRUE(qfl::Truth(qfl::Get(button, game::var::isDown)));
    widgettouch::Finger(g.game, host::HostInputType::FingerUp, button, 2);
    g.game.Frames(2);
    EXPECT_EQ(g.Stack(), "[GameState]");
    const std::vector<int> heard = g.Heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 33), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 34), 0) << "no option ran";
}

// The leaderboard option's colours follow the sign-in every frame.
TEST(GameOver, TheLeaderboardOptionFollowsTheSignInEveryFrame)
{
    OverGame g;
    ASSERT_TRUE(g.Ready());
    QFLObject* board = qfl::ToObject(qfl::Global(game::glob::leaderboard));
    ASSERT_NE(board, nullptr);
    qfl::Set(board, game::var::IsUserAutheticated, gamefixture::BuiltinId("test_over_signed_in"));
    OverSignedIn() = false;
    const RValue over = g.Push(3, 0, false, qfl::Real(0));
    const RValue option = Builtin("ds_list_find_value", {qfl::Get(qfl::Get(over, game::var::mUIContainer), game::var::elements), qfl::Real(1)});
    for (const bool signedIn : {false, true, false})
    {
        OverSignedIn() = signedIn;
        g.game.Frames(1);
        EXPECT_EQ(Real(qfl::Get(option, game::var::mDefaultColor)), signedIn ? 0xABBEA3 : 0x696970);
        EXPECT_EQ(Real(qfl::Get(option, game::var::mHighlightColor)), signedIn ? 0x24CBDD : 0x3D319B);
    }
    OverSignedIn() = false;
}
