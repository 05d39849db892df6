// The customisation hub on a real state stack above a stand-in menu state, with the real unlock
// and selection screens: its seven pages with their labels, arrows and wiring, the wrapping turns,
// slide and bob, what "select" does on each page and the one-state-per-frame rule with "quit", the
// balance text and the cost colour, the order of the bus hearers, resizing, the surfaces that go
// with the hub, a whole unlock-and-choose road written to the save file, and its pixels on EGL.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "GLTest.h"
#include "GameContent.h"
#include "GameFixture.h"
#include "HeldButtons.h"
#include "Graphics/Graphics_Surface.h"
#include "ServiceGame.h"
#include "host/Clock.h"
#include "host/Folders.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Log;
using gamefixture::Number;
using gamefixture::Real;
using servicegame::ServiceGame;

void HubLogBeat(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    result->Clear();
    Log().push_back(gamefixture::NameOf(self) + ":OnBeat");
}

// Microseconds since the epoch of a UTC date at noon.
int64_t HubDate(int year, int month, int day)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    return static_cast<int64_t>(timegm(&tm)) * 1'000'000;
}

// The game with a fresh save, a plain "Menu" state on the stack and the pressed check scripted.
struct HubGame : ServiceGame
{
    HubGame()
    {
        heldbuttons::Held().clear();
        if (!game.Ready()) return;
        int32_t id = -1;
        if (!Code_Function_Find("test_hub_beat", &id)) Code_Function_Add("test_hub_beat", HubLogBeat, 0);
        heldbuttons::Install();
        Builtin("random_set_seed", {qfl::Real(11)});
        qfl::SetGlobal(game::glob::saveData, game.Keep(F().New(game::cls::GameSaveData)));
        ClearStack();
        Push(game.State("Menu"));
        Log().clear();
    }
    ~HubGame() { heldbuttons::Held().clear(); }

    QFLObject* Save() { return qfl::ToObject(qfl::Global(game::glob::saveData)); }
    // A new hub pushed on the stack; with a mascot that records what it hears, or four arguments.
    RValue Open(bool mascot = false)
    {
        RValue state;
        if (mascot)
        {
            const RValue m = Struct({{"mName", qfl::Text("mascot")}});
            qfl::Set(qfl::ToObject(m), game::var::OnEvent, gamefixture::BuiltinId("test_state_OnEvent"));
            state = F().New(game::cls::CharactersState, qfl::Undefined(), qfl::Undefined(), qfl::Undefined(),
                            qfl::Undefined(), m);
        }
        else
            state = F().New(game::cls::CharactersState, qfl::Undefined(), qfl::Undefined(), qfl::Undefined(),
                            qfl::Undefined());
        hub = game.Keep(state);
        Push(hub);
        return hub;
    }
    // One frame with the buttons pressed; the bus lines it delivered.
    std::vector<std::string> Step(std::set<std::string> pressed = {})
    {
        Log().clear();
        heldbuttons::Held() = std::move(pressed);
        game.Tick();
        heldbuttons::Held().clear();
        return LogOf("bus:");
    }
    RValue Field(const qfl::MemberName& field) { return qfl::Get(hub, field); }
    RValue Turner() { return Field(game::var::mPages); }
    double PageIndex() { return Real(qfl::Get(Turner(), game::var::mPageIndex)); }
    void ShowPage(int index) { qfl::Set(qfl::ToObject(Turner()), game::var::mPageIndex, qfl::Real(index)); }
    RValue Page(int index)
    {
        return F().Call(game::fn::ds_list_find_value, qfl::Get(Turner(), game::var::mPages),
                        qfl::Real(index));
    }
    std::vector<RValue> Elements(const RValue& container)
    {
        std::vector<RValue> out;
        const RValue list = qfl::Get(container, game::var::elements);
        const int n = Number(F().Call(game::fn::ds_list_size, list));
        for (int i = 0; i < n; ++i)
            out.push_back(F().Call(game::fn::ds_list_find_value, list, qfl::Real(i)));
        return out;
    }
    double Layout(const char* name)
    {
        return Real(F().CallMember(qfl::Global(game::glob::uiLayoutConfigManager), game::var::GetValue,
                                   qfl::Text(name)));
    }
    RValue hub;
};

double HubOffset(const RValue& element, int i)
{
    return Real(qfl::At(qfl::Get(element, game::var::offset), i));
}
std::string HubText(const RValue& element)
{
    return TextOf(qfl::Get(element, game::var::mText));
}
bool HubVisible(const RValue& element)
{
    return qfl::Truth(qfl::Get(element, game::var::visible));
}
} // namespace

// Pages 1 to 6 end with "PAGE i/7" and two page arrows (sprite 431 at [+-20, 108.5], mirrored on
// the left); page 7 is the return option alone. The wiring of the pages: hue offsets, the rotodisc
// display's lift and the background page's placement.
TEST(GameHub, ThePagesCarryLabelsArrowsAndTheirWiring)
{
    HubGame g;
    ASSERT_TRUE(g.Ready());
    g.Open();
    ASSERT_EQ(Number(g.F().CallMember(g.Turner(), game::var::GetPageCount)), 7);
    EXPECT_EQ(g.PageIndex(), 0);
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<RValue> elements = g.Elements(g.Page(i));
        ASSERT_GE(elements.size(), 3u);
        const RValue label = elements[elements.size() - 3];
        EXPECT_EQ(HubText(label), "PAGE " + std::to_string(i + 1) + "/7");
        EXPECT_EQ(HubOffset(label, 0), 0);
        EXPECT_EQ(HubOffset(label, 1), 108);
        const double sides[] = {20, -20};
        for (int a = 0; a < 2; ++a)
        {
            const RValue arrow = elements[elements.size() - 2 + a];
            EXPECT_EQ(Real(qfl::Get(arrow, game::var::mSprite)), game::spr::spr_hub_arrow.index);
            EXPECT_EQ(HubOffset(arrow, 0), sides[a]);
            EXPECT_EQ(HubOffset(arrow, 1), 108.5);
            EXPECT_EQ(Real(qfl::Get(arrow, game::var::mScaleX)), sides[a] / 20);
        }
    }
    const std::vector<RValue> last = g.Elements(g.Page(6));
    ASSERT_EQ(last.size(), 1u) << "page 7 holds its option alone";
    EXPECT_EQ(TextOf(qfl::Get(last[0], game::var::mText)), "return_to_menu@en");

    auto machine = [&](const qfl::MemberName& field)
    { return qfl::Get(g.Field(field), game::var::mGachapon); };
    EXPECT_EQ(Real(qfl::Get(machine(game::var::mCharacterUnlockPage), game::var::mHueOffset)), 0);
    EXPECT_EQ(Real(qfl::Get(machine(game::var::mRotodiscUnlockPage), game::var::mHueOffset)), -0.45);
    EXPECT_EQ(Real(qfl::Get(machine(game::var::mBackgroundUnlockPage), game::var::mHueOffset)), -0.625);
    EXPECT_EQ(HubOffset(qfl::Get(g.Field(game::var::mRotodiscSelectPage), game::var::mItemDisplay), 1), -30);
    const RValue bg = g.Field(game::var::mBackgroundSelectPage);
    const RValue name = qfl::Get(bg, game::var::mItemName);
    EXPECT_EQ(HubOffset(name, 1), -12);
    EXPECT_EQ(Real(qfl::Get(name, game::var::mScale)), 0.9);
    const RValue change = qfl::Get(bg, game::var::mChangeButton);
    EXPECT_EQ(Real(qfl::Get(change, game::var::vAnchor)), 1);
    EXPECT_EQ(HubOffset(change, 1), 24);
    const RValue display = qfl::Get(bg, game::var::mItemDisplay);
    EXPECT_EQ(Real(qfl::Get(display, game::var::mScale)), 0.9);
    EXPECT_EQ(Real(qfl::Get(display, game::var::mPanelOffsetY)), g.Layout("CharacterStateOffsetY"));
    EXPECT_EQ(Real(g.Field(game::var::mPageY)), -42 + g.Layout("CharacterStateOffsetY"));
    const char* titles[] = {"characters@en", "rotodiscs@en", "background_full@en"};
    for (int i : {1, 3, 5})
    {
        const std::vector<RValue> elements = g.Elements(g.Page(i));
        ASSERT_EQ(elements.size(), 7u) << i;
        EXPECT_EQ(HubText(elements[3]), titles[i / 2]);
        EXPECT_EQ(HubText(g.Elements(elements[2])[0]), "change_character@en");
    }
}

// "left" on page 1 shows page 7 and "right" on page 7 page 1, each with one event 35; the page that
// came in starts 8 px off on the turn's side and eases back; every page bobs by 2 sin(2 t).
TEST(GameHub, TheTurnsWrapSlideAndBob)
{
    HubGame g;
    ASSERT_TRUE(g.Ready());
    g.Open();
    const double offX = g.Layout("ModeSelectionStateOffsetX");
    const double pageY = Real(g.Field(game::var::mPageY));
    struct TurnCase
    {
        const char* button;
        double from, to, dir;
    };
    for (const TurnCase& c :
         {TurnCase{"left", 0, 6, -1}, TurnCase{"right", 6, 0, 1}, TurnCase{"right", 0, 1, 1}})
    {
        SCOPED_TRACE(std::string(c.button) + std::to_string(c.from));
        ASSERT_EQ(g.PageIndex(), c.from);
        const std::vector<std::string> bus = g.Step({c.button});
        EXPECT_EQ(g.PageIndex(), c.to);
        EXPECT_NEAR(HubOffset(g.Page(static_cast<int>(c.to)), 0), offX - 8 * c.dir, 1e-9);
        const std::vector<std::string> next = g.Step();
        int turns = 0;
        for (const auto& lines : {bus, next})
            for (const std::string& line : lines)
                turns += line == "bus:35 -4.0";
        EXPECT_EQ(turns, 1);
        const double dt2 = Real(qfl::Global(game::glob::dt2));
        const double before = offX - 8 * c.dir;
        EXPECT_NEAR(HubOffset(g.Page(static_cast<int>(c.to)), 0), before + (offX - before) * dt2 * 10, 1e-9);
        const double t = Real(g.Field(game::var::mElapsed));
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(HubOffset(g.Page(i), 1), pageY + 2 * std::sin(2 * t), 1e-9) << i;
    }
}

// "select" on each kind of page, and the faults of "select" with "quit" in one frame.
TEST(GameHub, SelectActsOnThePageShown)
{
    // Nothing left to unlock: the label reads "out_of_order", cost and option hidden, capsules off,
    // and "select" does nothing.
    {
        HubGame g;
        ASSERT_TRUE(g.Ready());
        const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
        std::vector<RValue> all;
        for (int i = 0; i < 44; ++i)
            all.push_back(qfl::Real(i));
        qfl::Set(g.Save(), game::var::unlockedCharacters, g.Array(all));
        g.Open();
        const RValue page = g.Field(game::var::mCharacterUnlockPage);
        EXPECT_EQ(HubText(qfl::Get(page, game::var::mNewItemLabel)), "out_of_order@en");
        EXPECT_FALSE(HubVisible(qfl::Get(page, game::var::mTicketCost)));
        EXPECT_FALSE(HubVisible(qfl::Get(page, game::var::mUnlockButton)));
        EXPECT_FALSE(qfl::Truth(qfl::Get(qfl::Get(page, game::var::mGachapon), game::var::mDrawCapsule)));
        g.Step({"select"});
        EXPECT_EQ(g.Stack(), (std::vector<std::string>{"GameState", "CharactersState"}));
    }
    // With 10 tickets: page 1 (cost 10) opens the unlock screen, page 3 (cost 15) the popup; each
    // push hides the page's machine until the hub resumes.
    struct UnlockCase
    {
        int page;
        const qfl::MemberName* field;
        const char* pushed;
    };
    for (const UnlockCase& c : {UnlockCase{0, &game::var::mCharacterUnlockPage, "CharacterUnlockState"},
                                UnlockCase{2, &game::var::mRotodiscUnlockPage, "NotEnoughTicketsState"},
                                UnlockCase{4, &game::var::mBackgroundUnlockPage, "NotEnoughTicketsState"}})
    {
        SCOPED_TRACE(c.page);
        HubGame g;
        ASSERT_TRUE(g.Ready());
        const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
        ASSERT_NEAR(Real(qfl::Get(g.Save(), game::var::tickets)), 10, 1e-9);
        g.Open();
        g.ShowPage(c.page);
        g.Step({"select"});
        EXPECT_EQ(g.Stack(), (std::vector<std::string>{"GameState", "CharactersState", c.pushed}));
        const RValue machine = qfl::Get(g.Field(*c.field), game::var::mGachapon);
        EXPECT_EQ(qfl::ToObject(qfl::Get(g.Top(), game::var::mGachapon)), qfl::ToObject(machine));
        EXPECT_FALSE(HubVisible(machine));
        g.F().CallMember(g.Manager(), game::var::PopState);
        EXPECT_TRUE(HubVisible(machine));
    }
    // A select page pushes its kind's screen with its display and name, its option hidden until the pop.
    struct ChangeCase
    {
        int page;
        const qfl::MemberName* field;
        const char* pushed;
        const qfl::MemberName* display;
        const qfl::MemberName* name;
    };
    for (const ChangeCase& c : {ChangeCase{1, &game::var::mCharacterSelectPage, "CharacterSelectState",
                                           &game::var::mCharDisplay, &game::var::mCharName},
                                ChangeCase{3, &game::var::mRotodiscSelectPage, "RotodiscSelectState",
                                           &game::var::mRotoDisplay, &game::var::mRotoName},
                                ChangeCase{5, &game::var::mBackgroundSelectPage, "BackgroundSelectState",
                                           &game::var::mBackgroundDisplay, &game::var::mBackgroundName}})
    {
        SCOPED_TRACE(c.page);
        HubGame g;
        ASSERT_TRUE(g.Ready());
        const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
        g.Open();
        g.ShowPage(c.page);
        g.Step({"select"});
        EXPECT_EQ(g.Stack(), (std::vector<std::string>{"GameState", "CharactersState", c.pushed}));
        const RValue page = g.Field(*c.field);
        EXPECT_EQ(qfl::ToObject(qfl::Get(g.Top(), *c.display)),
                  qfl::ToObject(qfl::Get(page, game::var::mItemDisplay)));
        EXPECT_EQ(qfl::ToObject(qfl::Get(g.Top(), *c.name)),
                  qfl::ToObject(qfl::Get(page, game::var::mItemName)));
        EXPECT_FALSE(HubVisible(qfl::Get(page, game::var::mChangeButton)));
        qfl::Set(qfl::ToObject(qfl::Get(page, game::var::mPageTitle)), game::var::visible, qfl::Bool(false));
        g.F().CallMember(g.Manager(), game::var::PopState);
        EXPECT_TRUE(HubVisible(qfl::Get(page, game::var::mChangeButton)));
        EXPECT_TRUE(HubVisible(qfl::Get(page, game::var::mPageTitle))) << "the title comes back";
    }
    // "quit" pops the hub and posts 34; "select" on page 7 likewise. With both in one frame only
    // the hub goes: on page 7 the menu stays, and over a pushed unlock screen the screen stays
    // (its exit would save and post 70 for an unlock that never happened).
    struct LeaveCase
    {
        int page;
        std::set<std::string> pressed;
        std::vector<std::string> stack;
    };
    for (const LeaveCase& c :
         {LeaveCase{3, {"quit"}, {"GameState"}}, LeaveCase{6, {"select"}, {"GameState"}},
          LeaveCase{6, {"select", "quit"}, {"GameState"}},
          LeaveCase{0, {"select", "quit"}, {"GameState", "CharactersState", "CharacterUnlockState"}}})
    {
        SCOPED_TRACE(std::to_string(c.page) + std::to_string(c.pressed.size()));
        HubGame g;
        ASSERT_TRUE(g.Ready());
        const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
        g.Open();
        g.ShowPage(c.page);
        // When the menu resumes, whether event 34 is already waiting on the bus: "quit" posts it
        // after the pop, the return option before.
        std::string waiting = "none";
        gamefixture::Hooks()["Menu:OnResume"] = [&](QFLObject*)
        {
            const RValue bus =
                qfl::Get(Builtin("instance_find", {game::obj::o_GameManager.Ref(), qfl::Real(0)}),
                         game::var::mMessageBus);
            const RValue queue = qfl::Get(bus, game::var::mEventQueue);
            waiting = Number(Builtin("ds_queue_size", {queue})) > 0
                          ? TextOf(qfl::Get(Builtin("ds_queue_tail", {queue}), game::var::evt))
                          : "none";
        };
        std::vector<std::string> bus = g.Step(c.pressed);
        const std::vector<std::string> next = g.Step();
        bus.insert(bus.end(), next.begin(), next.end());
        EXPECT_EQ(g.Stack(), c.stack);
        const bool left = c.stack.size() == 1;
        EXPECT_EQ(std::count(bus.begin(), bus.end(), "bus:34 -4.0"), left ? 1 : 0);
        EXPECT_EQ(std::count(bus.begin(), bus.end(), "bus:70 {}"), 0);
        if (left) { EXPECT_EQ(waiting, c.page == 6 ? "34" : "none"); }
    }
}

// The balance text in tenths (12.96 shows 13), the cost line red below the cost and shimmering at or
// above it (a sum a hair below the price pays it), and the English heading and cost key in locale 3.
TEST(GameHub, TheBalanceAndCostLinesReadTheSave)
{
    HubGame g;
    ASSERT_TRUE(g.Ready());
    g.Open();
    const RValue page = g.Field(game::var::mCharacterUnlockPage);
    struct BalanceCase
    {
        double tickets;
        const char* text;
        bool red;
    };
    for (const BalanceCase& c :
         {BalanceCase{12, "12", false}, BalanceCase{12.5, "12.5", false}, BalanceCase{12.25, "12.2", false},
          BalanceCase{0, "0", true}, BalanceCase{12.96, "13", false}, BalanceCase{9.9, "9.9", true},
          BalanceCase{9.9999999, "10", false}})
    {
        SCOPED_TRACE(c.tickets);
        qfl::Set(g.Save(), game::var::tickets, qfl::Real(c.tickets));
        g.F().CallMember(g.hub, game::var::OnResume);
        EXPECT_EQ(HubText(qfl::Get(page, game::var::mTicketCount)), c.text);
        for (int frame = 0; frame < 3; ++frame)
        {
            g.Step();
            const double colour = Real(qfl::Get(qfl::Get(page, game::var::mTicketCost), game::var::mColor));
            if (c.red)
                EXPECT_EQ(colour, 3163848);
            else
                EXPECT_NE(colour, 3163848);
        }
    }
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), game::var::mLocale, qfl::Real(3));
    g.F().CallMember(g.hub, game::var::OnResume);
    EXPECT_EQ(HubText(qfl::Get(page, game::var::mTicketCost)), "ticket_cost@en: 10");
    const std::vector<RValue> elements = g.Elements(qfl::Get(page, game::var::mPage));
    ASSERT_GE(elements.size(), 6u);
    EXPECT_EQ(HubText(elements[4]), "TICKETS");
    EXPECT_EQ(Real(qfl::Get(elements[4], game::var::mColor)), 2286553);
    // The machine turns below one turn.
    const RValue machine = qfl::Get(page, game::var::mGachapon);
    qfl::Set(qfl::ToObject(machine), game::var::mAngle, qfl::Real(359.5));
    g.Step();
    EXPECT_NEAR(Real(qfl::Get(machine, game::var::mAngle)),
                std::fmod(359.5 + Real(qfl::Global(game::glob::dt)) * 90, 360), 1e-9);
}

// The hearers of a bus message in order; a hub of four arguments has no mascot to call. A resize
// moves every page to the layout's anchor and offset at once and keeps mPageY.
TEST(GameHub, EventsResizeAndResume)
{
    for (bool mascot : {true, false})
    {
        SCOPED_TRACE(mascot);
        HubGame g;
        ASSERT_TRUE(g.Ready());
        g.game.RecordManagers();
        g.Open(mascot);
        const std::pair<const qfl::MemberName*, const char*> displays[] = {
            {&game::var::mCharacterSelectPage, "char"},
            {&game::var::mRotodiscSelectPage, "roto"},
            {&game::var::mBackgroundSelectPage, "bg"}};
        for (const auto& [field, name] : displays)
        {
            QFLObject* d = qfl::ToObject(qfl::Get(g.Field(*field), game::var::mItemDisplay));
            qfl::Set(d, game::var::mName, qfl::Text(name));
            qfl::Set(d, game::var::OnBeat, gamefixture::BuiltinId("test_hub_beat"));
            qfl::Set(d, game::var::OnEvent, gamefixture::BuiltinId("test_state_OnEvent"));
        }
        for (double evt : {55.0, 12.0})
        {
            Log().clear();
            g.F().CallMember(g.hub, game::var::OnEvent, g.Message(evt, qfl::Real(-4)));
            const std::string e = std::to_string(static_cast<int>(evt));
            std::vector<std::string> want = {"sfx:" + e, "title:" + e};
            if (mascot) want.push_back("mascot:OnEvent:" + e);
            if (evt == 55)
            {
                want.push_back("roto:OnBeat");
                want.push_back("char:OnBeat");
            }
            want.push_back("bg:OnEvent:" + e);
            EXPECT_EQ(Log(), want);
        }
    }

    HubGame g;
    ASSERT_TRUE(g.Ready());
    g.Open();
    const double pageY = Real(g.Field(game::var::mPageY));
    for (int i = 0; i < 7; ++i)
    {
        QFLObject* page = qfl::ToObject(g.Page(i));
        qfl::Set(page, game::var::hAnchor, qfl::Real(7));
        Builtin("array_set", {qfl::Get(page, game::var::offset), qfl::Real(0), qfl::Real(999)});
        Builtin("array_set", {qfl::Get(page, game::var::offset), qfl::Real(1), qfl::Real(-77)});
    }
    g.F().CallMember(g.hub, game::var::OnResize);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(Real(qfl::Get(g.Page(i), game::var::hAnchor)), g.Layout("ModeSelectionStateHAnchor")) << i;
        EXPECT_EQ(HubOffset(g.Page(i), 0), g.Layout("ModeSelectionStateOffsetX")) << i;
        EXPECT_EQ(HubOffset(g.Page(i), 1), -77) << i;
    }
    EXPECT_EQ(Real(g.Field(game::var::mPageY)), pageY);
}

// Drawing every page and then leaving gives back every surface the hub made: the three machines,
// the dice, the preview panel and the clouds.
TEST(GameHub, LeavingFreesEverySurface)
{
    HubGame g;
    ASSERT_TRUE(g.Ready());
    g.Step();
    const int32_t live = GR_Surface_Count();
    g.Open();
    for (int i = 0; i < 7; ++i)
    {
        g.ShowPage(i);
        g.Step();
        g.Step();
    }
    EXPECT_GT(GR_Surface_Count(), live);
    std::vector<RValue> machines;
    for (const qfl::MemberName* field : {&game::var::mCharacterUnlockPage, &game::var::mRotodiscUnlockPage,
                                         &game::var::mBackgroundUnlockPage})
        machines.push_back(qfl::Get(g.Field(*field), game::var::mGachapon));
    g.Step({"quit"});
    EXPECT_EQ(g.Stack(), std::vector<std::string>{"GameState"});
    EXPECT_EQ(GR_Surface_Count(), live);
    for (const RValue& machine : machines)
        EXPECT_EQ(Real(qfl::Get(machine, game::var::mSurface)), -4);
    EXPECT_TRUE(qfl::IsUndefined(g.Field(game::var::mCharacterUnlockPage)));
    EXPECT_TRUE(qfl::IsUndefined(g.Field(game::var::mBackgroundSelectPage)));
}

namespace
{
std::string HubSaveBytes()
{
    std::ifstream in(host::Folders_Get(host::Folder::Save) + "save.dat", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
struct HubRgb
{
    int r, g, b;
};
HubRgb HubPixel(const host::FrameImage& frame, double x, double y)
{
    const uint32_t p =
        frame.Pixel(static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)));
    return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>((p >> 16) & 0xFF)};
}
testing::AssertionResult HubNear(const HubRgb& a, const HubRgb& b, int tolerance)
{
    if (std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
        std::abs(a.b - b.b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ") is not (" << b.r
                                       << ", " << b.g << ", " << b.b << ")";
}
host::FrameImage HubCapture(HubGame& g, const std::string& tag)
{
    const gamefixture::DrawnFrames drawn;
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    g.Step();
    EAGLView_Get()->RemoveSink(&capture);
    host::FrameImage frame = capture.Last();
    GLTest_WritePng(frame, tag);
    return frame;
}
} // namespace

// The whole road on a fresh save with 25 tickets: unlock a character on page 1, land on page 2 with
// it chosen and saved, change to the special character 45 through the selection screen, leave.
TEST(GameHub, TheUnlockAndChooseRoadEndToEnd)
{
    HubGame g;
    ASSERT_TRUE(g.Ready());
    const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
    host::TestWallClock wall(HubDate(2026, 5, 20));
    const double now = Real(Builtin("date_current_datetime"));
    qfl::Set(g.Save(), game::var::tickets, qfl::Real(25));
    g.Open();
    std::vector<std::string> bus;
    auto step = [&](std::set<std::string> pressed = {})
    {
        for (const std::string& line : g.Step(std::move(pressed)))
            if (line.rfind("bus:55 ", 0) != 0 && line.rfind("bus:56 ", 0) != 0) bus.push_back(line);
    };
    auto until = [&](auto done)
    {
        int n = 0;
        while (n < 600 && !done())
        {
            step();
            ++n;
        }
        return n;
    };
    step({"select"});
    ASSERT_EQ(g.Stack().back(), "CharacterUnlockState");
    const RValue screen = g.Top();
    ASSERT_LT(until([&] { return Real(qfl::Get(screen, game::var::mState)) == 3; }), 600);
    step({"select"});
    ASSERT_LT(until([&] { return Real(qfl::Get(screen, game::var::mState)) == 5; }), 600);
    const double k = Real(qfl::Get(screen, game::var::mUnlockedCharIndex));
    HubCapture(g, "hub-unlock-reveal");
    step({"select"});
    step();
    EXPECT_EQ(g.Stack().back(), "CharactersState");
    EXPECT_EQ(g.PageIndex(), 1);
    {
        const RValue saved = Builtin("json_parse", {qfl::Text(HubSaveBytes().c_str())});
        const RValue unlocked = qfl::Get(saved, game::var::unlockedCharacters);
        ASSERT_EQ(Number(Builtin("array_length", {unlocked})), 2);
        EXPECT_EQ(Real(qfl::At(unlocked, 0)), 0);
        EXPECT_EQ(Real(qfl::At(unlocked, 1)), k);
        EXPECT_NEAR(Real(qfl::Get(saved, game::var::tickets)), 15, 1e-9);
        EXPECT_EQ(Real(qfl::Get(saved, game::var::characterIndex)), k);
        EXPECT_NEAR(Real(qfl::Get(saved, game::var::characterTimeStamp)), now, 1e-6);
    }
    const RValue page = g.Field(game::var::mCharacterSelectPage);
    EXPECT_EQ(HubText(qfl::Get(page, game::var::mItemName)),
              TextOf(g.F().Call(game::qfl_Script_get_character_display_name, qfl::Real(k))));

    step({"select"});
    ASSERT_EQ(g.Stack().back(), "CharacterSelectState");
    step({"left"});
    EXPECT_EQ(Real(qfl::Get(g.Save(), game::var::characterIndex)), 45);
    for (int i = 0; i < 15; ++i)
        step();
    HubCapture(g, "hub-selection-screen");
    step({"select"});
    ASSERT_LT(until([&] { return g.Stack().back() == "CharactersState"; }), 600);
    {
        const RValue saved = Builtin("json_parse", {qfl::Text(HubSaveBytes().c_str())});
        EXPECT_EQ(Real(qfl::Get(saved, game::var::characterIndex)), 45);
        EXPECT_TRUE(qfl::Truth(qfl::Get(saved, game::var::isPlayingDeVuziro)));
    }
    step();
    EXPECT_EQ(HubText(qfl::Get(page, game::var::mItemName)),
              TextOf(g.F().Call(game::qfl_Script_get_character_display_name, qfl::Real(45))));
    step({"quit"});
    step();
    EXPECT_EQ(g.Stack(), std::vector<std::string>{"GameState"});

    std::vector<std::string> events;
    for (const std::string& line : bus)
        events.push_back(line.substr(4, line.find(' ') - 4));
    std::vector<std::string> want = {"41"};
    want.insert(want.end(), 17, "42");
    for (const char* e : {"43", "44", "71", "45", "85", "70", "36", "32", "37", "85", "34"})
        want.push_back(e);
    EXPECT_EQ(events, want);
}

// On EGL: pages 1, 3 and 6 written out; a point of page 1's machine base holds one of the machine
// sprite's slice colours, and on page 3 (the same machine at the same angle) the same point holds
// that colour turned by -0.45 turns about the grey axis.
TEST(GameHub, ThePixelsOfTheMachinesAndPages)
{
    HubGame g;
    ASSERT_TRUE(g.Ready());
    g.Open();
    g.Step();
    const RValue camera = qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0);
    const double vw = Real(Builtin("camera_get_view_width", {camera}));
    const RValue machine = qfl::Get(g.Field(game::var::mCharacterUnlockPage), game::var::mGachapon);
    const RValue roto = qfl::Get(g.Field(game::var::mRotodiscUnlockPage), game::var::mGachapon);
    for (const RValue& m : {machine, roto})
    {
        qfl::Set(qfl::ToObject(m), game::var::mDrawCapsule, qfl::Bool(false));
        qfl::Set(qfl::ToObject(m), game::var::mAngle, qfl::Real(0));
    }
    qfl::SetGlobal(game::glob::pause, qfl::Bool(true));  // the machines stand still
    const RValue elapsed = g.Field(game::var::mElapsed); // and the pages bob alike
    const host::FrameImage page1 = HubCapture(g, "hub-page1");
    const double k = page1.width / vw;
    const double x = Real(qfl::Get(machine, game::var::x)), y = Real(qfl::Get(machine, game::var::y));
    const HubRgb seen = HubPixel(page1, x * k, (y + 10) * k);
    bool slice = false;
    for (int f = 0; f < 80 && !slice; ++f)
    {
        const uint32_t colour = content::FrameColour(game::spr::spr_machine.index, f);
        slice = HubNear(seen,
                        {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                         static_cast<int>((colour >> 16) & 0xFF)},
                        2);
    }
    EXPECT_TRUE(slice) << seen.r << ", " << seen.g << ", " << seen.b;

    g.ShowPage(2);
    g.Step();
    qfl::Set(qfl::ToObject(g.hub), game::var::mElapsed, elapsed);
    const host::FrameImage page3 = HubCapture(g, "hub-page3");
    EXPECT_EQ(Real(qfl::Get(roto, game::var::x)), x);
    EXPECT_EQ(Real(qfl::Get(roto, game::var::y)), y);
    // A turn of -0.45 about the grey axis (Rodrigues' rotation of the colour vector).
    const double pi = std::acos(-1.0), a = -0.45 * 2 * pi, c = std::cos(a), s = std::sin(a);
    const double v[3] = {seen.r / 255.0, seen.g / 255.0, seen.b / 255.0};
    const double kk = 1 / std::sqrt(3.0), dot = (v[0] + v[1] + v[2]) * kk;
    const double cross[3] = {kk * (v[2] - v[1]), kk * (v[0] - v[2]), kk * (v[1] - v[0])};
    int turned[3];
    for (int i = 0; i < 3; ++i)
        turned[i] = static_cast<int>(
            std::lround(std::clamp(v[i] * c + cross[i] * s + kk * dot * (1 - c), 0.0, 1.0) * 255));
    EXPECT_TRUE(HubNear(HubPixel(page3, x * k, (y + 10) * k), {turned[0], turned[1], turned[2]}, 3));

    g.ShowPage(5);
    g.Step();
    HubCapture(g, "hub-page6");
    qfl::SetGlobal(game::glob::pause, qfl::Bool(false));
}
