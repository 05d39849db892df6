// The statistics, quit and credits screens pushed over a plain state standing for the main menu:
// the pages built from the save data, page turns and their kick, the touch flicker, the quit
// question's options, the credits files and scroll, the one pop per frame, the release of what the
// screens made, and the pixels of the credits box and the classic page read back from EGL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "ConsoleCapture.h"
#include "GLTest.h"
#include "GameSurface.h"
#include "HeldButtons.h"
#include "Graphics/Graphics_Surface.h"
#include "ServiceGame.h"
#include "Support/DS_Tables.h"
#include "host/Frame.h"
#include "scripts/BuildAnswers.h"

namespace
{
using gamefixture::Real;
using servicegame::ServiceGame;

// Opens the file in binary so that the "\n" and "\r" in a test's text reach the disk unchanged,
// and replaces what was there. The temporary stream closes at the end of the statement, so the
// content is on disk before the game starts. A missing directory is not created and gives no error
// here, so callers must create it first.
void MenuScreensWrite(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The game with the input manager's presses set by the test, and a plain state "S" for the menu.
struct MenuScreensGame : ServiceGame
{
    // The held buttons are shared by all tests of the process, so they are emptied before anything
    // runs. When the game does not come up the constructor returns early, leaving menuBus and the
    // hook unset; each test therefore asserts Ready() before it uses the helpers below.
    explicit MenuScreensGame(const gamefixture::Game::Prepare& prepare = {}) : ServiceGame(prepare)
    {
        heldbuttons::Held().clear();
        if (!game.Ready()) return;
        heldbuttons::Install();
        menuBus = qfl::Get(F().Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0)),
                           game::var::mMessageBus);
        // The messages waiting on the bus when the menu comes back on top: 1 when 34 came first.
        gamefixture::Hooks()["S:OnResume"] = [this](QFLObject*) {
            // Runs inside the menu's OnResume, at the moment the screen above has gone. A message
            // posted before the pop is still waiting in the queue then and counts as 1; one posted
            // after the pop is not there yet and gives 0. This is how the tests tell the two
            // orders apart.
            queuedAtResume =
                Real(F().Call(game::fn::ds_queue_size, qfl::Get(menuBus, game::var::mEventQueue)));
        };
    }
    // The set outlives this object, so a press left in it would reach the next test's game.
    ~MenuScreensGame() { heldbuttons::Held().clear(); }

    // A fresh stack of the menu and `screen` on it.
    RValue Open(const RValue& screen)
    {
        // Runs no frame: the screen has been pushed but not updated or drawn when this returns.
        // Clearing first makes the stack exactly two deep, which is why the tests read a size of 2
        // as "still open" and the single "GameState" as "closed, menu kept".
        ClearStack();
        Push(game.State("S"));
        const RValue kept = game.Keep(screen);
        Push(kept);
        return kept;
    }
    // The buttons are down for exactly one frame and are cleared straight after it, so a frame run
    // later by the test sees no press. A set of several names puts them all in the same frame,
    // which is how the tests check which one wins.
    void Press(std::set<std::string> buttons)
    {
        heldbuttons::Held() = std::move(buttons);
        game.Frames(1);
        heldbuttons::Held().clear();
    }
    RValue Button(const char* name)
    {
        const RValue button = game.Keep(
            F().New(game::cls::UIButton, game::spr::spr_btn_jump.Ref(), game::spr::spr_btn_jump_down.Ref()));
        qfl::Set(qfl::ToObject(button), game::var::mName, qfl::Text(name));
        return button;
    }
    // Indexes are zero based and go to the script function as reals, like all numbers the game's
    // code passes.
    RValue At(const RValue& list, double i)
    {
        return F().Call(game::fn::ds_list_find_value, list, qfl::Real(i));
    }
    int32_t Size(const RValue& list) { return gamefixture::Number(F().Call(game::fn::ds_list_size, list)); }
    double Item(const RValue& array, int32_t i)
    {
        return Real(F().Call(game::fn::array_get, array, qfl::Real(i)));
    }
    // The screen's mPages is an object that holds the list under the same name, hence the two
    // lookups. The index is zero based while the labels count from one: Page(stats, 1) is the page
    // labelled "PAGE 2/6".
    RValue Page(const RValue& stats, int32_t i)
    {
        return At(qfl::Get(qfl::Get(stats, game::var::mPages), game::var::mPages), i);
    }
    // The texts of a container's elements that have one, in order.
    std::vector<std::string> Texts(const RValue& container)
    {
        // Elements without an mText field are skipped, so a position in the result is not a
        // position in the list. The rank page shows the difference: its first element is a
        // RankDisplay, yet its first text is "rank@en".
        std::vector<std::string> texts;
        const RValue elements = qfl::Get(container, game::var::elements);
        for (int32_t i = 0; i < Size(elements); ++i)
        {
            const RValue element = At(elements, i);
            if (qfl::Truth(gamefixture::Builtin("variable_struct_exists", {element, qfl::Text("mText")})))
                texts.push_back(TextOf(qfl::Get(element, game::var::mText)));
        }
        return texts;
    }
    double Layout(const char* name)
    {
        return Real(F().CallMember(qfl::Global(game::glob::uiLayoutConfigManager), game::var::GetValue,
                                   qfl::Text(name)));
    }
    // Writes straight into the manager's map, where Layout reads through GetValue. Screens already
    // open do not take the new value from this call; the tests call OnResize to make them read it.
    void SetLayout(const char* name, double value)
    {
        gamefixture::Builtin("ds_map_replace",
                             {qfl::Get(qfl::Global(game::glob::uiLayoutConfigManager), game::var::mValues),
                              qfl::Text(name), qfl::Real(value)});
    }
    // Changes the save data in memory. The statistics pages take their texts when the screen is
    // created, so a test sets the fields first and then creates a new StatsState.
    void SetSave(const qfl::MemberName& field, double value)
    {
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), field, qfl::Real(value));
    }
    // Asks a camera builtin about the camera of view 0, in view units. The tests divide the
    // window's or the frame's size by it to turn view units into points or pixels.
    double ViewValue(const char* builtin)
    {
        return Real(
            gamefixture::Builtin(builtin, {qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0)}));
    }
    // The bus lines heard since the log was cleared, whose event is `evt`.
    static size_t Heard(const char* evt)
    {
        return ServiceGame::LogOf(std::string("bus:") + evt + " ").size();
    }

    RValue menuBus;
    // No queue has a negative size, so -1 means that the menu has not resumed yet.
    double queuedAtResume = -1;
};

host::FrameImage MenuScreensCapture(gamefixture::Game& game, int frames)
{
    // The capture is a local object, so it has to be taken off the view before it goes out of
    // scope, or the view would keep a dangling pointer. Frames before the last one are dropped;
    // callers check that the width is above 0 before they read pixels.
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    game.Frames(frames);
    EAGLView_Get()->RemoveSink(&capture);
    return capture.Last();
}

struct MenuScreensRgb
{
    int r, g, b;
};
MenuScreensRgb MenuScreensPixel(const host::FrameImage& frame, int32_t x, int32_t y)
{
    // Four bytes a pixel, row after row, with the alpha left out of the result. In a frame 100
    // wide, pixel (2, 1) starts at byte (1 * 100 + 2) * 4 = 408. There is no range check, so x and
    // y must lie inside the frame.
    const uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
    return {p[0], p[1], p[2]};
}
// The tolerance applies to each channel by itself and is inclusive: with 2, a red of 249 still
// matches 247 and 250 does not.
bool MenuScreensNear(const MenuScreensRgb& a, const MenuScreensRgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// An entry of the credits without the line end file_text_readln keeps.
std::string MenuScreensEntry(const RValue& value)
{
    std::string text = TextOf(value);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}
} // namespace

// A new save, the requirement keys of the locked modes, the rank page's best score and the totals.
TEST(GameMenuScreens, TheStatisticsPagesShowTheSaveData)
{
    MenuScreensGame s;
    ASSERT_TRUE(s.Ready());
    // Four undefined arguments stand for a screen opened without buttons; further down the same
    // class is created with no arguments at all, and both forms have to work.
    RValue stats = s.Open(s.F().New(game::cls::StatsState, qfl::Undefined(), qfl::Undefined(),
                                    qfl::Undefined(), qfl::Undefined()));
    EXPECT_EQ(s.Size(qfl::Get(qfl::Get(stats, game::var::mPages), game::var::mPages)), 6);
    // Captions and their numbers alternate, followed by the page's title and its label. The order
    // is that of the element list, so adding or moving an element on the page changes this
    // expectation.
    const std::vector<std::string> classic = s.Texts(s.Page(stats, 1));
    EXPECT_EQ(classic, (std::vector<std::string>{"highscore@en", "0", "total_rotos@en", "0",
                                                 "total_rounds@en", "0", "mode_classic@en", "PAGE 2/6"}));
    EXPECT_EQ(s.Texts(s.Page(stats, 2)),
              (std::vector<std::string>{"phantom_mode_requirement2@en", "mode_phantom@en", "PAGE 3/6"}));
    EXPECT_EQ(s.Texts(s.Page(stats, 3)),
              (std::vector<std::string>{"barrage_mode_requirement2@en", "mode_barrage@en", "PAGE 4/6"}));
    EXPECT_EQ(s.Texts(s.Page(stats, 0)), (std::vector<std::string>{"rank@en", "PAGE 1/6"}));
    EXPECT_EQ(s.Texts(s.Page(stats, 5)), (std::vector<std::string>{"return_to_menu@en"}))
        << "no label on page 6";

    struct Case
    {
        double highscore, totalRotos, phantomHighscore, phantomTotalRotos;
        const char* phantomKey;
        const char* barrageKey;
    };
    // The short key appears only while the rotos suffice and the score does not: for phantom 1000
    // rotos with a score below 40, for barrage 2000 with a score below 55. At 39 / 1000 phantom
    // gives the short key, and at 40 / 1000 or 39 / 999 it gives "requirement2". The fourth and
    // fifth rows differ only in the phantom fields and expect the same keys, so phantom results do
    // not count towards barrage.
    const Case cases[] = {
        {39, 1000, 0, 0, "phantom_mode_requirement@en", "barrage_mode_requirement2@en"},
        {40, 1000, 0, 0, "phantom_mode_requirement2@en", "barrage_mode_requirement2@en"},
        {39, 999, 0, 0, "phantom_mode_requirement2@en", "barrage_mode_requirement2@en"},
        {54, 2000, 90, 5000, "phantom_mode_requirement2@en", "barrage_mode_requirement@en"},
        {54, 2000, 0, 0, "phantom_mode_requirement2@en", "barrage_mode_requirement@en"},
        {55, 2000, 0, 0, "phantom_mode_requirement2@en", "barrage_mode_requirement2@en"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.highscore) + " / " + std::to_string(c.totalRotos));
        s.SetSave(game::var::highscore, c.highscore);
        s.SetSave(game::var::totalRotos, c.totalRotos);
        s.SetSave(game::var::phantomHighscore, c.phantomHighscore);
        s.SetSave(game::var::phantomTotalRotos, c.phantomTotalRotos);
        // A new screen for each row, because the texts of the previous one were made from the
        // previous row's values.
        stats = s.Open(s.F().New(game::cls::StatsState));
        EXPECT_EQ(s.Texts(s.Page(stats, 2)).front(), c.phantomKey);
        EXPECT_EQ(s.Texts(s.Page(stats, 3)).front(), c.barrageKey);
    }

    // Unlocked modes show their lines; the rank page's ladder gets the best of the three scores.
    s.SetSave(game::var::unlockedModes, 7);
    // One row per mode in the order classic, phantom, barrage, with the columns score, rotos,
    // deaths; names has the same shape and says where each number goes. The best score, 70, is in
    // the middle row, so code that took the first or the last mode would fail. The totals below
    // are 200 + 400 + 800 = 1400 and 30 + 50 + 70 = 150.
    const double fields[][3] = {{10, 200, 30}, {70, 400, 50}, {20, 800, 70}};
    const qfl::MemberName* names[][3] = {
        {&game::var::highscore, &game::var::totalRotos, &game::var::totalDeaths},
        {&game::var::phantomHighscore, &game::var::phantomTotalRotos, &game::var::phantomTotalDeaths},
        {&game::var::barrageHighscore, &game::var::barrageTotalRotos, &game::var::barrageTotalDeaths}};
    for (int mode = 0; mode < 3; ++mode)
        for (int f = 0; f < 3; ++f)
            s.SetSave(*names[mode][f], fields[mode][f]);
    stats = s.Open(s.F().New(game::cls::StatsState));
    EXPECT_EQ(s.Texts(s.Page(stats, 2)),
              (std::vector<std::string>{"highscore@en", "70", "total_rotos@en", "400", "total_rounds@en",
                                        "50", "mode_phantom@en", "PAGE 3/6"}));
    EXPECT_EQ(s.Texts(s.Page(stats, 3))[1], "20");
    // The totals page has no score line. Its rounds are the sum of the three deaths fields.
    EXPECT_EQ(s.Texts(s.Page(stats, 4)),
              (std::vector<std::string>{"total_rotos@en", "1400", "total_rounds@en", "150", "mode_all@en",
                                        "PAGE 5/6"}));
    // The ladder has no mText, so Texts cannot report it; it is taken from the page's element list
    // directly.
    const RValue rank = s.At(qfl::Get(s.Page(stats, 0), game::var::elements), 0);
    EXPECT_EQ(std::string(qfl::ToObject(rank)->m_className), "RankDisplay");
    EXPECT_EQ(Real(qfl::Get(rank, game::var::mHighScore)), 70);
}

// Turns wrap both ways with one 35 each, "left" wins over "right", a turn kicks the new page by 8
// units and the gap closes by 10 dt2 a frame; "select" acts only on the last page (34, then the
// pop) and "quit" pops first; with both in one frame the screen leaves once and the menu stays.
TEST(GameMenuScreens, TheStatisticsPagesTurnAndTheScreenLeavesOnce)
{
    MenuScreensGame s;
    ASSERT_TRUE(s.Ready());
    const RValue left = s.Button("L"), right = s.Button("R"), jump = s.Button("J");
    const RValue zone =
        s.game.Keep(s.F().New(game::cls::MovementInputZone, qfl::Real(0), qfl::Real(0), left, right));
    const RValue stats = s.Open(s.F().New(game::cls::StatsState, left, right, jump, zone));
    const RValue pages = qfl::Get(stats, game::var::mPages);
    // Reads the index anew on each call, through the same pages object the screen uses.
    auto index = [&] { return Real(qfl::Get(pages, game::var::mPageIndex)); };
    const double offsetX = s.Layout("ModeSelectionStateOffsetX");
    s.game.Frames(1);

    struct Turn
    {
        std::set<std::string> buttons;
        double index;
        double kick;
    };
    // The rows run on from one another, starting at page 0: left wraps to 5, right wraps back to
    // 0, right goes to 1. The last row holds both buttons; left takes it to 0, where right would
    // have given 2. A turn to the left kicks by +8, one to the right by -8.
    const Turn turns[] = {
        {{"left"}, 5, 8}, {{"right"}, 0, -8}, {{"right"}, 1, -8}, {{"left", "right"}, 0, 8}};
    for (const Turn& t : turns)
    {
        gamefixture::Log().clear();
        s.Press(t.buttons);
        EXPECT_EQ(index(), t.index);
        EXPECT_EQ(MenuScreensGame::Heard("35"), 1u);
        const RValue offset = qfl::Get(s.Page(stats, static_cast<int32_t>(t.index)), game::var::offset);
        // Exact equality, because the frame of the turn must leave the full 8 units; the easing
        // starts one frame later.
        EXPECT_DOUBLE_EQ(s.Item(offset, 0), offsetX + t.kick);
        s.game.Frames(1);
        const double dt2 = Real(qfl::Global(game::glob::dt2));
        // The gap shrinks by the share 10 * dt2. With a dt2 of 1/60, for example, a kick of 8
        // leaves 8 - 8 / 6 = 6.67 units. The array fetched before the frame is read again here, so
        // the screen has to change it in place and not put a new one on the page.
        EXPECT_NEAR(s.Item(offset, 0), offsetX + t.kick - t.kick * dt2 * 10, 1e-9);
        const double elapsed = Real(qfl::Get(stats, game::var::mElapsed));
        // Besides the sideways kick the page sways up and down, 2 units to either side of mPageY,
        // following the screen's elapsed time.
        EXPECT_NEAR(s.Item(offset, 1), Real(qfl::Get(stats, game::var::mPageY)) + 2 * std::sin(2 * elapsed),
                    1e-9);
    }

    gamefixture::Log().clear();
    for (int page = 0; page < 5; ++page)
    {
        // The index is set directly, without a turn, so that no 35 and no kick get mixed into the
        // check of "select".
        qfl::Set(qfl::ToObject(pages), game::var::mPageIndex, qfl::Real(page));
        s.Press({"select"});
        EXPECT_EQ(s.Stack().size(), 2u) << "page " << page;
    }
    EXPECT_EQ(MenuScreensGame::Heard("34"), 0u);
    qfl::Set(qfl::ToObject(pages), game::var::mPageIndex, qfl::Real(5));
    s.Press({"select"});
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState"}));
    EXPECT_EQ(MenuScreensGame::Heard("34"), 1u);
    EXPECT_EQ(s.queuedAtResume, 1) << "34 comes before the pop";

    s.Open(s.F().New(game::cls::StatsState, left, right, jump, zone));
    gamefixture::Log().clear();
    s.Press({"quit"});
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState"}));
    EXPECT_EQ(MenuScreensGame::Heard("34"), 1u);
    EXPECT_EQ(s.queuedAtResume, 0) << "the pop comes before 34";

    // Page 5 is needed here, since "select" does nothing on the others and the frame would then
    // test "quit" alone. If both buttons popped, the second pop would take the menu off the stack
    // as well.
    const RValue both = s.Open(s.F().New(game::cls::StatsState, left, right, jump, zone));
    qfl::Set(qfl::ToObject(qfl::Get(both, game::var::mPages)), game::var::mPageIndex, qfl::Real(5));
    gamefixture::Log().clear();
    s.Press({"select", "quit"});
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState"})) << "the menu stays";
    EXPECT_EQ(MenuScreensGame::Heard("34"), 1u);
}

// A press inside the totals page's box flickers the buttons whichever page is shown, one outside
// does not; a resize gives every page the new horizontal values and keeps mPageY.
TEST(GameMenuScreens, TheStatisticsTouchFlickerAndResize)
{
    MenuScreensGame s;
    ASSERT_TRUE(s.Ready());
    const RValue left = s.Button("L"), right = s.Button("R"), jump = s.Button("J");
    const RValue zone =
        s.game.Keep(s.F().New(game::cls::MovementInputZone, qfl::Real(0), qfl::Real(0), left, right));
    // PressFrame takes window points while the pages report their position in view units; the
    // window's width over the view's width converts between them.
    const double pointsPerUnit =
        Real(gamefixture::Builtin("window_get_width")) / s.ViewValue("camera_get_view_width");
    // Page 0 is the first one shown and page 4 the totals page itself. Equal results on both show
    // that the box of the totals page decides, whether or not it is the one in view.
    for (double page : {0.0, 4.0})
        for (bool inside : {true, false})
        {
            SCOPED_TRACE(std::to_string(page) + (inside ? " inside" : " outside"));
            const RValue stats = s.Open(s.F().New(game::cls::StatsState, left, right, jump, zone));
            qfl::Set(qfl::ToObject(qfl::Get(stats, game::var::mPages)), game::var::mPageIndex,
                     qfl::Real(page));
            s.game.Frames(30);
            const RValue totals = s.Page(stats, 4);
            // 80 units from the left edge and 80 below the top lies inside the box; 20 units to
            // the left of the edge lies outside at the same height.
            const double x = Real(s.F().CallMember(totals, game::var::GetGlobalLeft)) + (inside ? 80 : -20);
            const double y = Real(s.F().CallMember(totals, game::var::GetGlobalTop)) + 80;
            const RValue flicker = qfl::Get(stats, game::var::mUIFlickerBehavior);
            gamefixture::Log().clear();
            s.game.PressFrame(x * pointsPerUnit, y * pointsPerUnit);
            s.game.Frames(1);
            EXPECT_EQ(MenuScreensGame::Heard("31"), inside ? 1u : 0u);
            EXPECT_EQ(qfl::Truth(s.F().CallMember(flicker, game::var::IsFlickering)), inside);
        }

    const RValue stats = s.Open(s.F().New(game::cls::StatsState, left, right, jump, zone));
    const double pageY = Real(qfl::Get(stats, game::var::mPageY));
    // All three values differ from those the screen was built with, the vertical one too: had
    // OnResize taken the new StatsStateOffsetY, mPageY would no longer equal the pageY read above.
    s.SetLayout("ModeSelectionStateHAnchor", 2);
    s.SetLayout("ModeSelectionStateOffsetX", 30);
    s.SetLayout("StatsStateOffsetY", 50);
    s.F().CallMember(stats, game::var::OnResize);
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(Real(qfl::Get(s.Page(stats, i), game::var::hAnchor)), 2);
        EXPECT_EQ(s.Item(qfl::Get(s.Page(stats, i), game::var::offset), 0), 30);
    }
    // OnResize is followed by one frame because the vertical offset is written during the update,
    // from mPageY and the sway.
    s.game.Frames(1);
    EXPECT_EQ(Real(qfl::Get(stats, game::var::mPageY)), pageY);
    const double elapsed = Real(qfl::Get(stats, game::var::mElapsed));
    EXPECT_NEAR(s.Item(qfl::Get(s.Page(stats, 3), game::var::offset), 1), pageY + 2 * std::sin(2 * elapsed),
                1e-9);
}

// On a desktop target: the first draw, in the frame of the push, shows "YES"/"NO", later draws the
// keys' texts; "up" wins over "down" and "select" then runs the new option; "no" posts 34 then
// pops, "quit" pops then posts 34, both at once leave once; the question stays centred over the
// list after a resize.
TEST(GameMenuScreens, TheQuitQuestion)
{
    // Declared ahead of the game, so the answer is in force while the game starts and, as locals
    // are destroyed in reverse order, until the game is gone.
    game::build::ForcedBuildAnswer desktop(game::build::Answer::is_targeting_desktop, true);
    MenuScreensGame s;
    ASSERT_TRUE(s.Ready());
    s.ClearStack();
    s.Push(s.game.State("S"));
    RValue quit;
    gamefixture::Hooks()["S:OnUpdate"] = [&](QFLObject*)
    {
        // The push happens inside the menu's update, so the question gets its first draw in the
        // same frame. Once quit holds a value the hook does nothing; that keeps it quiet through
        // the later cases, where the menu updates again under or after other questions.
        if (!qfl::IsUndefined(quit)) return;
        quit = s.game.Keep(s.F().New(game::cls::QuitState));
        s.Push(quit);
    };
    auto captions = [&](int frames)
    {
        // The recorder lives for this call only, so each result covers just its own frames.
        // Argument 2 of the draw call is the text; a set is used because only which texts appear
        // matters, not how many times each is drawn.
        BuiltinRecorder recorder({"draw_text_transformed_color"});
        s.game.Frames(frames);
        std::set<std::string> texts;
        for (const BuiltinRecorder::Call& call : recorder.Calls())
            texts.insert(call.Text(2));
        return texts;
    };
    EXPECT_EQ(captions(1), (std::set<std::string>{"YES", "NO", "are_you_sure@en"}));
    EXPECT_EQ(captions(1), (std::set<std::string>{"yes@en", "no@en", "are_you_sure@en"}));
    const RValue options = qfl::Get(quit, game::var::mOptions);
    EXPECT_EQ(Real(qfl::Get(options, game::var::mIndex)), 0);

    s.Press({"down"});
    EXPECT_EQ(Real(qfl::Get(options, game::var::mIndex)), 1);
    gamefixture::Log().clear();
    // Option 0 is "yes" and option 1 is "no". The screen stands on "no" when the three buttons
    // come down together: "up" moves it to "yes" first and "select" runs that. Had "select" run
    // the old option, the question would have been popped and the stack would hold 1.
    s.Press({"up", "down", "select"});
    EXPECT_EQ(Real(qfl::Get(options, game::var::mIndex)), 0) << "up wins";
    EXPECT_EQ(s.Stack().size(), 2u);

    // The question's x follows the list's position and width after a resize.
    s.SetLayout("MenuStateContainerHAnchor", 2);
    s.SetLayout("MenuStateContainerX", 37);
    s.F().CallMember(quit, game::var::OnResize);
    BuiltinRecorder recorder({"draw_text_transformed_color"});
    s.game.Frames(1);
    // With the anchor at 2 the list is placed from the right edge of the view: 37 units of margin
    // and then half of its width, 80. In a view 320 units wide the centre would be 320 - 37 - 80 =
    // 203.
    const double centre =
        Real(qfl::Get(options, game::var::x)) + Real(qfl::Get(options, game::var::width)) / 2;
    EXPECT_NEAR(centre, s.ViewValue("camera_get_view_width") - 37 - 80, 1e-9);
    bool found = false;
    // One matching call is enough, as the same text may also be drawn at other positions in the
    // frame.
    for (const BuiltinRecorder::Call& call : recorder.Calls())
        if (call.Text(2) == "are_you_sure@en" && std::abs(call.Real(0) - centre) < 1e-9) found = true;
    EXPECT_TRUE(found) << "the question is drawn at the list's centre";

    struct Case
    {
        const char* what;
        std::set<std::string> buttons;
        double queuedAtResume;
    };
    // In "no and quit" both ways of closing come in one frame. An expected queue of 1 says that
    // the option acts first, posting 34 and then popping, and that "quit" adds nothing to it.
    const Case cases[] = {{"no", {"down"}, 1}, {"quit", {"quit"}, 0}, {"no and quit", {"down", "quit"}, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        quit = s.Open(s.F().New(game::cls::QuitState));
        s.game.Frames(1);
        // "down" gets a frame of its own to move onto "no", and is then replaced by "select" for
        // the frame under test. The case {"down", "quit"} thus becomes a press of "down" followed
        // by a press of "quit" and "select" together.
        if (c.buttons.count("down") != 0) s.Press({"down"});
        std::set<std::string> press = c.buttons;
        press.erase("down");
        if (c.buttons.count("down") != 0) press.insert("select");
        gamefixture::Log().clear();
        // Reset for each row, so that a row in which the menu never resumes cannot pass on the
        // value of the row before.
        s.queuedAtResume = -1;
        s.Press(press);
        EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState"}));
        EXPECT_EQ(MenuScreensGame::Heard("34"), 1u);
        EXPECT_EQ(s.queuedAtResume, c.queuedAtResume);
    }
}

// "yes" ends the game: game_end prints its line on the console.
TEST(GameMenuScreens, TheQuitQuestionsYesEndsTheGame)
{
    game::build::ForcedBuildAnswer desktop(game::build::Answer::is_targeting_desktop, true);
    MenuScreensGame s;
    ASSERT_TRUE(s.Ready());
    s.Open(s.F().New(game::cls::QuitState));
    s.game.Frames(1);
    // Created after the opening frame, so it holds just the output of the press. The first option,
    // "yes", is selected from the start, and no move is needed.
    ConsoleCapture console;
    s.Press({"select"});
    EXPECT_TRUE(console.Contains("###game_end###0")) << console.Text();
}

// The credits files: headings, plain lines, empty rows; the testers after the credits in a new
// order per seed; a file in the save area wins over the bundle's.
TEST(GameMenuScreens, TheCreditsReadTheirFiles)
{
    MenuScreensGame s(
        [](const std::string& bundle, const std::string& save)
        {
            // Only a star at the start of a line makes a heading: "a*b" stays a plain line with
            // its star, and a lone "*" is a heading without text. The empty row is kept as an
            // entry, and the line end after "End" adds none, which makes 5 entries.
            MenuScreensWrite(bundle + "/games/credits.txt", "*Team\na*b\n\n*\nEnd\n");
            MenuScreensWrite(bundle + "/games/testers.txt", "t1\nt2\nt3\nt4\nt5\nt6\nt7\nt8\n");
            // The directory has to exist before the write, which would otherwise fail without a
            // sign. The names differ by their letter, s here and t in the bundle, so the result
            // shows which file was read.
            std::filesystem::create_directories(save);
            MenuScreensWrite(save + "/testers.txt", "s1\ns2\ns3\ns4\ns5\ns6\ns7\ns8\n");
        });
    ASSERT_TRUE(s.Ready());
    auto open = [&](double seed)
    {
        // The seed must be set before the screen is created, because the order of the testers
        // depends on the state of the random generator at that point.
        gamefixture::Builtin("random_set_seed", {qfl::Real(seed)});
        return s.Open(s.F().New(game::cls::CreditsState, qfl::Undefined(), qfl::Undefined(), qfl::Undefined(),
                                qfl::Undefined()));
    };
    struct Entry
    {
        std::string text;
        double colour;
    };
    auto entries = [&](const RValue& credits)
    {
        std::vector<Entry> out;
        const RValue lines = qfl::Get(credits, game::var::mLines),
                     colours = qfl::Get(credits, game::var::mColor);
        for (int32_t i = 0; i < s.Size(lines); ++i)
            out.push_back({MenuScreensEntry(s.At(lines, i)), Real(s.At(colours, i))});
        return out;
    };
    const std::vector<Entry> first = entries(open(1));
    const std::vector<Entry> second = entries(open(2));
    // Colours are stored with blue in the high byte: 0x6BE2F7 is red 247, green 226, blue 107, and
    // 0xDCC9CC is red 204, green 201, blue 220. The test of the box on screen looks for the same
    // two as pixels.
    const double heading = 0x6BE2F7, body = 0xDCC9CC;
    const std::vector<Entry> credits = {
        {"Team", heading}, {"a*b", body}, {"", body}, {"", heading}, {"End", body}};
    for (const std::vector<Entry>* run : {&first, &second})
    {
        // Asserted, not just expected, because the loops below index both lists up to this size.
        ASSERT_EQ(run->size(), credits.size() + 8);
        for (size_t i = 0; i < credits.size(); ++i)
        {
            EXPECT_EQ((*run)[i].text, credits[i].text) << i;
            EXPECT_EQ((*run)[i].colour, credits[i].colour) << i;
        }
    }
    std::vector<std::string> a, b;
    for (size_t i = credits.size(); i < first.size(); ++i)
    {
        a.push_back(first[i].text);
        b.push_back(second[i].text);
        EXPECT_EQ(first[i].colour, body);
    }
    // The order is compared before sorting and the content after it: the two seeds must arrange
    // the names differently, yet neither may lose or repeat one.
    EXPECT_NE(a, b) << "another order";
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, (std::vector<std::string>{"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8"}))
        << "the save area's file";
}

// Without either file the screen opens empty, with no script error, and its scroll wraps below -12.
TEST(GameMenuScreens, TheCreditsWithoutTheirFilesOpenEmpty)
{
    MenuScreensGame s(
        [](const std::string& bundle, const std::string&)
        {
            // Removing a file that is not there is no error, so this works whether or not the
            // bundle brings the two files.
            std::filesystem::remove(bundle + "/games/credits.txt");
            std::filesystem::remove(bundle + "/games/testers.txt");
        });
    ASSERT_TRUE(s.Ready());
    ConsoleCapture console;
    const RValue credits = s.Open(s.F().New(game::cls::CreditsState));
    s.game.Frames(2);
    EXPECT_EQ(console.Text().find("File is not opened for reading."), std::string::npos) << console.Text();
    EXPECT_EQ(s.Stack().size(), 2u);
    EXPECT_EQ(s.Size(qfl::Get(credits, game::var::mLines)), 0);
    // With no entries the limit is -(0 + 1) * 12 = -12. From -11.9 a frame's fall of about 0.53
    // leads to -12.43, which is below it, so the scroll starts again at 205.
    qfl::Set(qfl::ToObject(credits), game::var::mCreditsOffset, qfl::Real(-11.9));
    s.game.Frames(1);
    EXPECT_EQ(Real(qfl::Get(credits, game::var::mCreditsOffset)), 205);
}

// The scroll falls 32 units per second of dt and wraps to 205 below -(n + 1) x 12; "select" is
// ignored until the entry tween ends, then closes (34, then the pop); "quit" works at once; both
// at once leave once.
TEST(GameMenuScreens, TheCreditsScrollAndClose)
{
    MenuScreensGame s(
        [](const std::string& bundle, const std::string&)
        {
            MenuScreensWrite(bundle + "/games/credits.txt", "*A\nb\nc\n");
            MenuScreensWrite(bundle + "/games/testers.txt", "t\n");
        });
    ASSERT_TRUE(s.Ready());
    RValue credits = s.Open(s.F().New(game::cls::CreditsState));
    const int32_t n = s.Size(qfl::Get(credits, game::var::mLines));
    // Three credits lines and one tester, so the limit used below is -(4 + 1) * 12 = -60.
    ASSERT_EQ(n, 4);
    double expected = 205;
    for (int i = 0; i < 5; ++i)
    {
        s.game.Frames(1);
        expected -= Real(qfl::Global(game::glob::dt)) * 32;
        EXPECT_NEAR(Real(qfl::Get(credits, game::var::mCreditsOffset)), expected, 1e-9);
    }
    const double limit = -(n + 1) * 12.0;
    // Starts at -59.4. The first frame brings it to about -59.93, still above -60, and the second
    // to about -60.47, where it wraps. Both sides of the limit are covered by two consecutive
    // frames.
    qfl::Set(qfl::ToObject(credits), game::var::mCreditsOffset, qfl::Real(limit + 0.6));
    s.game.Frames(1);
    EXPECT_NEAR(Real(qfl::Get(credits, game::var::mCreditsOffset)),
                limit + 0.6 - Real(qfl::Global(game::glob::dt)) * 32, 1e-9)
        << "not below yet: the fall of one frame is 0.53";
    s.game.Frames(1);
    EXPECT_EQ(Real(qfl::Get(credits, game::var::mCreditsOffset)), 205);

    credits = s.Open(s.F().New(game::cls::CreditsState));
    s.Press({"select"});
    EXPECT_EQ(s.Stack().size(), 2u) << "the entry tween has not ended";
    EXPECT_FALSE(qfl::Truth(qfl::Get(credits, game::var::mIsElementsTweenedIn)));
    // Together with the frame of the ignored press this makes 13 frames since opening, enough for
    // the entry tween to end and for mStartY to reach its final 12.
    s.game.Frames(12);
    EXPECT_TRUE(qfl::Truth(qfl::Get(credits, game::var::mIsElementsTweenedIn)));
    EXPECT_EQ(Real(qfl::Get(credits, game::var::mStartY)), 12);
    gamefixture::Log().clear();
    s.Press({"select"});
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState"}));
    EXPECT_EQ(MenuScreensGame::Heard("34"), 1u);
    EXPECT_EQ(s.queuedAtResume, 1);

    s.Open(s.F().New(game::cls::CreditsState));
    gamefixture::Log().clear();
    s.Press({"quit"});
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState"}));
    EXPECT_EQ(MenuScreensGame::Heard("34"), 1u);
    EXPECT_EQ(s.queuedAtResume, 0);

    s.Open(s.F().New(game::cls::CreditsState));
    // The tween has to be over before the press; otherwise "select" would be ignored and only
    // "quit" would be tested.
    s.game.Frames(13);
    gamefixture::Log().clear();
    s.Press({"select", "quit"});
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState"})) << "the menu stays";
    EXPECT_EQ(MenuScreensGame::Heard("34"), 1u);
}

// The 540 x 645 surface is made once and again after it was freed; shader 14 is set around one
// draw_surface_ext at a third of the size under the blend (5, 6, 5, 11), the box's top at
// get_offset_y and its centre on the option's container.
TEST(GameMenuScreens, TheCreditsDrawThroughTheirSurface)
{
    MenuScreensGame s;
    ASSERT_TRUE(s.Ready());
    // Counted before the screen exists. The checks below compare with this number plus 1, which
    // also shows that the surface made after the free replaces the old one and does not add to it.
    const int32_t before = GR_Surface_Count();
    const RValue credits = s.Open(s.F().New(game::cls::CreditsState));
    s.game.Frames(1);
    const RValue surface = qfl::Get(credits, game::var::mCreditSurface);
    ASSERT_TRUE(qfl::Truth(gamefixture::Builtin("surface_exists", {surface})));
    EXPECT_EQ(Real(gamefixture::Builtin("surface_get_width", {surface})), 540);
    EXPECT_EQ(Real(gamefixture::Builtin("surface_get_height", {surface})), 645);
    EXPECT_EQ(GR_Surface_Count(), before + 1);
    // Three more draws must reuse the surface: the same handle and the same count.
    s.game.Frames(3);
    EXPECT_EQ(Real(qfl::Get(credits, game::var::mCreditSurface)), Real(surface));
    EXPECT_EQ(GR_Surface_Count(), before + 1);
    gamefixture::Builtin("surface_free", {surface});
    s.game.Frames(1);
    EXPECT_TRUE(
        qfl::Truth(gamefixture::Builtin("surface_exists", {qfl::Get(credits, game::var::mCreditSurface)})));
    EXPECT_EQ(GR_Surface_Count(), before + 1);

    BuiltinRecorder recorder(
        {"gpu_set_blendmode_ext_sepalpha", "shader_set", "draw_surface_ext", "shader_reset"});
    s.game.Frames(1);
    const std::vector<std::string> names = recorder.Names();
    // The recorder notes only these four functions, so this pins both their order and that each
    // runs once in the frame. The blend mode is set and not set back among them, while the shader
    // is.
    EXPECT_EQ(names, (std::vector<std::string>{"gpu_set_blendmode_ext_sepalpha", "shader_set",
                                               "draw_surface_ext", "shader_reset"}));
    const BuiltinRecorder::Call blend = recorder.CallsOf("gpu_set_blendmode_ext_sepalpha").at(0);
    EXPECT_EQ((std::vector<double>{blend.Real(0), blend.Real(1), blend.Real(2), blend.Real(3)}),
              (std::vector<double>{5, 6, 5, 11}));
    EXPECT_EQ(recorder.CallsOf("shader_set").at(0).Real(0), 14);
    const BuiltinRecorder::Call draw = recorder.CallsOf("draw_surface_ext").at(0);
    const RValue container = qfl::Get(credits, game::var::mUIContainer);
    EXPECT_EQ(draw.Real(0), Real(qfl::Get(credits, game::var::mCreditSurface)));
    // The surface is 540 wide and drawn at a third, so the box is 180 units wide and its left edge
    // lies 90 to the left of the container's centre. Its height is 645 / 3 = 215.
    EXPECT_NEAR(draw.Real(1),
                Real(s.F().CallMember(container, game::var::GetGlobalLeft)) +
                    Real(qfl::Get(container, game::var::width)) / 2 - 90,
                1e-9);
    EXPECT_NEAR(draw.Real(2), Real(s.F().Call(game::qfl_Script_get_offset_y)), 1e-9);
    EXPECT_NEAR(draw.Real(3), 1.0 / 3, 1e-12);
    EXPECT_NEAR(draw.Real(4), 1.0 / 3, 1e-12);
    EXPECT_EQ(draw.Real(6), 0xFFFFFF);
    EXPECT_EQ(draw.Real(7), 1);
}

// After 100 visits of the statistics and the credits the lists and surfaces in use are as many as
// before the first.
TEST(GameMenuScreens, TheScreensReleaseWhatTheyMade)
{
    MenuScreensGame s;
    ASSERT_TRUE(s.Ready());
    s.ClearStack();
    s.Push(s.game.State("S"));
    // One visit first: what the tween library makes once for good is not the screens'.
    auto visit = [&]
    {
        // Each screen gets a frame before it is left, so that what it makes on its first draw,
        // such as the credits surface, exists and has to be released. The question is closed in
        // its very first frame.
        s.Push(s.F().New(game::cls::StatsState));
        s.game.Frames(1);
        s.Press({"quit"});
        s.Push(s.F().New(game::cls::CreditsState));
        s.game.Frames(1);
        s.Press({"quit"});
        s.Push(s.F().New(game::cls::QuitState));
        s.Press({"quit"});
    };
    visit();
    int32_t highest = 0, lists = 0;
    // The return value is the number compared; the two output arguments are required by the call
    // but not used. Both counts are taken after the first visit and have to be the same after 100
    // more.
    const int32_t listsBefore = DS_ListStats(&highest, &lists);
    const int32_t surfacesBefore = GR_Surface_Count();
    for (int i = 0; i < 100; ++i)
        visit();
    EXPECT_EQ(s.Stack().size(), 1u);
    EXPECT_EQ(DS_ListStats(&highest, &lists), listsBefore);
    EXPECT_EQ(GR_Surface_Count(), surfacesBefore);
}

// Drawing only the entries that meet the surface leaves the same pixels as drawing every entry:
// the scroll at several places, with entries of two lines among them.
TEST(GameMenuScreens, TheCreditsSurfaceEqualsTheOneWithEveryEntry)
{
    MenuScreensGame s(
        [](const std::string& bundle, const std::string&)
        {
            std::string credits;
            // Every seventh entry is a heading and every fifth has a second line after a "\r", so
            // entries 0 and 35 are both. Two-line entries matter because one whose first line is
            // already above the surface can still reach into it with its second.
            for (int i = 0; i < 60; ++i)
                credits += (i % 7 == 0 ? "*Heading " : "Name number ") + std::to_string(i) +
                           (i % 5 == 0 ? "\rsecond line" : "") + "\n";
            MenuScreensWrite(bundle + "/games/credits.txt", credits);
            MenuScreensWrite(bundle + "/games/testers.txt", "");
        });
    ASSERT_TRUE(s.Ready());
    const RValue credits = s.Open(s.F().New(game::cls::CreditsState));
    // Long enough for the entry tween to end, so mStartY does not change between the screen's
    // drawing and the one made here.
    s.game.Frames(15);
    const RValue lines = qfl::Get(credits, game::var::mLines), colours = qfl::Get(credits, game::var::mColor);
    // The surface shows 215 units. At 205 the first entry starts at 12 + 205 = 217, just below it;
    // at -730 the last, number 59, starts at 12 + 59 * 12 - 730 = -10, just above it. The values
    // between leave entries cut by an edge or well inside.
    for (double offset : {205.0, 100.0, 3.4, -1.1, -300.5, -700.0, -730.0})
    {
        SCOPED_TRACE(offset);
        qfl::Set(qfl::ToObject(credits), game::var::mCreditsOffset, qfl::Real(offset));
        // Twice, so that the second starts from the blend mode the draw leaves, as the check does.
        s.F().CallMember(credits, game::var::OnDraw);
        s.F().CallMember(credits, game::var::OnDraw);
        const RValue surface = qfl::Get(credits, game::var::mCreditSurface);
        // Read before the second drawing, which goes into the same surface and overwrites it.
        const host::FrameImage culled = gamesurface::Read(surface, 540, 645);
        // Every entry, drawn the same way into the same surface.
        gamefixture::Builtin("surface_set_target", {surface});
        gamefixture::Builtin("draw_clear_alpha", {qfl::Real(0), qfl::Real(0)});
        gamefixture::Builtin("draw_set_font", {game::fnt::fnt_main.Ref()});
        gamefixture::Builtin("draw_set_halign", {qfl::Real(1)});
        gamefixture::Builtin("draw_set_valign", {qfl::Real(0)});
        const double startY = Real(qfl::Get(credits, game::var::mStartY));
        // The same placement as the screen's, without leaving any entry out: x is the middle of
        // the 540 pixels, and y is in units times 3. Entry 2 at an offset of 3.4 goes to (12 + 24
        // + 3.4) * 3 = 118.2.
        for (int32_t i = 0; i < s.Size(lines); ++i)
            s.F().Call(game::qfl_Script_draw_outline_text, qfl::Real(270),
                       qfl::Real((startY + i * 12 + offset) * 3), s.At(lines, i), qfl::Real(1.05),
                       s.At(colours, i), qfl::Real(3), qfl::Undefined(), qfl::Undefined());
        gamefixture::Builtin("surface_reset_target");
        const host::FrameImage every = gamesurface::Read(surface, 540, 645);
        int32_t lit = 0;
        // Starts at byte 3 and steps by 4, so it looks at the alpha of each pixel. Without this
        // count two empty surfaces would be equal and prove nothing; the two end offsets are left
        // out because there the entries lie beyond the edges.
        for (size_t p = 3; p < every.rgba.size(); p += 4)
            if (every.rgba[p] != 0) ++lit;
        if (offset < 205 && offset > -730)
        {
            EXPECT_GT(lit, 0);
        }
        // Every byte has to match, with no tolerance.
        EXPECT_TRUE(culled.rgba == every.rgba);
    }
}

// Pixels over a black menu: the heading's glyphs in (247, 226, 107) and the body's in
// (204, 201, 220) inside the 180 x 215 box, outlines in 0x1A1A1A, and neither colour outside it.
TEST(GameMenuScreens, TheCreditsBoxOnScreen)
{
    MenuScreensGame s(
        [](const std::string& bundle, const std::string&)
        {
            std::string credits;
            for (int i = 0; i < 40; ++i)
                credits += i % 4 == 0 ? "*HEADING LINE\n" : "body line text\n";
            MenuScreensWrite(bundle + "/games/credits.txt", credits);
            MenuScreensWrite(bundle + "/games/testers.txt", "");
        });
    ASSERT_TRUE(s.Ready());
    s.ClearStack();
    gamefixture::Hooks()["S:OnDraw"] = [](QFLObject*)
    {
        // One pixel stretched over 4000 x 4000 units from (-1000, -1000) in black, so that nothing
        // behind the credits can have one of the colours counted below.
        gamefixture::Builtin("draw_sprite_ext",
                             {game::spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(-1000), qfl::Real(-1000),
                              qfl::Real(4000), qfl::Real(4000), qfl::Real(0), qfl::Real(0), qfl::Real(1)});
    };
    s.Push(s.game.State("S"));
    const RValue credits = s.game.Keep(s.F().New(game::cls::CreditsState));
    s.Push(credits);
    s.game.Frames(15);
    // At -100 entry 8 starts 8 units below the top of the box and entry 25 at 212 of its 215.
    // There are 40 entries, so the list runs on past both edges, and text that was not cut off
    // there would show up in the count of outside pixels.
    qfl::Set(qfl::ToObject(credits), game::var::mCreditsOffset, qfl::Real(-100));
    const host::FrameImage frame = MenuScreensCapture(s.game, 1);
    ASSERT_GT(frame.width, 0);
    GLTest_WritePng(frame, "credits-box");
    const double ppu = frame.height / s.ViewValue("camera_get_view_height");
    const RValue container = qfl::Get(credits, game::var::mUIContainer);
    // The same left edge as in the surface test, in pixels of the frame: the container's centre
    // minus half of the 180 units.
    const double left = (Real(s.F().CallMember(container, game::var::GetGlobalLeft)) +
                         Real(qfl::Get(container, game::var::width)) / 2 - 90) *
                        ppu;
    const double top = Real(s.F().Call(game::qfl_Script_get_offset_y)) * ppu;
    const double right = left + 180 * ppu, bottom = top + 215 * ppu;
    int32_t headingIn = 0, bodyIn = 0, outlineIn = 0, outside = 0;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x)
        {
            const MenuScreensRgb p = MenuScreensPixel(frame, x, y);
            const bool heading = MenuScreensNear(p, {247, 226, 107}, 2),
                       body = MenuScreensNear(p, {204, 201, 220}, 2);
            // One pixel of margin on each side, since the edges need not fall on whole pixels.
            const bool in = x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1;
            if (!in && (heading || body)) ++outside;
            if (!in) continue;
            headingIn += heading;
            bodyIn += body;
            outlineIn += MenuScreensNear(p, {0x1A, 0x1A, 0x1A}, 2);
        }
    EXPECT_GT(headingIn, 0);
    EXPECT_GT(bodyIn, 0);
    EXPECT_GT(outlineIn, 0);
    EXPECT_EQ(outside, 0);
}

// The classic page on screen: the captions' glyphs in 0x24CBDD only, the numbers' in 0xE3E3E3, the
// page label white.
TEST(GameMenuScreens, TheClassicPageOnScreen)
{
    MenuScreensGame s;
    ASSERT_TRUE(s.Ready());
    // Set before the screen is created. The three numbers differ in length, so each line has
    // glyphs of its own width to find.
    s.SetSave(game::var::highscore, 88);
    s.SetSave(game::var::totalRotos, 888);
    s.SetSave(game::var::totalDeaths, 8888);
    s.ClearStack();
    gamefixture::Hooks()["S:OnDraw"] = [](QFLObject*)
    {
        gamefixture::Builtin("draw_sprite_ext",
                             {game::spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(-1000), qfl::Real(-1000),
                              qfl::Real(4000), qfl::Real(4000), qfl::Real(0), qfl::Real(0), qfl::Real(1)});
    };
    s.Push(s.game.State("S"));
    const RValue stats = s.game.Keep(s.F().New(game::cls::StatsState));
    s.Push(stats);
    s.game.Frames(1);
    s.Press({"right"});
    // Lets the kick of the turn die away. With a dt2 of 1/60 each frame leaves 5/6 of the gap, and
    // after 60 frames the 8 units are down to about 0.0001.
    s.game.Frames(60);
    const host::FrameImage frame = MenuScreensCapture(s.game, 1);
    ASSERT_GT(frame.width, 0);
    GLTest_WritePng(frame, "stats-classic");
    const double ppu = frame.height / s.ViewValue("camera_get_view_height");
    const RValue page = s.Page(stats, 1);
    // Read after the captured frame with no other in between, so the position includes the sway
    // that frame was drawn with.
    const double pageX = Real(s.F().CallMember(page, game::var::GetGlobalLeft));
    const double pageY = Real(s.F().CallMember(page, game::var::GetGlobalTop));
    // The colours found in a band of the page, [from, to) units below its top, across its width.
    auto band = [&](double from, double to, const MenuScreensRgb& colour)
    {
        int32_t count = 0;
        // Starts at the pixel that holds the upper edge and stops before the lower one, over the
        // page's 160 units. Pixels beyond the frame are skipped, so a page partly out of view
        // reads nothing outside the image.
        for (int32_t y = static_cast<int32_t>((pageY + from) * ppu); y < (pageY + to) * ppu; ++y)
            for (int32_t x = static_cast<int32_t>(pageX * ppu); x < (pageX + 160) * ppu; ++x)
                if (x >= 0 && y >= 0 && x < frame.width && y < frame.height)
                    count += MenuScreensNear(MenuScreensPixel(frame, x, y), colour, 10);
        return count;
    };
    // Written as red, green, blue, while the game's 0x24CBDD has blue first. Number grey and white
    // are 255 - 227 = 28 apart in each channel, more than the tolerance of 10, so a pixel cannot
    // count as both.
    const MenuScreensRgb caption{0xDD, 0xCB, 0x24}, number{0xE3, 0xE3, 0xE3}, white{255, 255, 255};
    // The captions are 48 units apart and each number starts 18 below its caption. The bands of
    // the first pair, 19 to 27 and 37 to 47, do not touch, so a glyph in the wrong colour is found
    // in its own band.
    for (double caption_y : {20.0, 68.0, 116.0})
    {
        SCOPED_TRACE(caption_y);
        EXPECT_GT(band(caption_y - 1, caption_y + 7, caption), 0);
        EXPECT_EQ(band(caption_y - 1, caption_y + 7, number), 0);
        EXPECT_EQ(band(caption_y - 1, caption_y + 7, white), 0);
    }
    for (double number_y : {38.0, 86.0, 134.0})
    {
        SCOPED_TRACE(number_y);
        EXPECT_GT(band(number_y - 1, number_y + 9, number), 0);
        EXPECT_EQ(band(number_y - 1, number_y + 9, caption), 0);
    }
    EXPECT_GT(band(80 + 85, 80 + 90, white), 0) << "PAGE 2/6";
}
