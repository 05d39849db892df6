// The mode panels and the mode selection screen in the running game: the phantom fade, the beat
// pulse, the frame wrap and the barrage discs' bounces; the screen's pages, turns, arrows, name
// colours, background, confirm, quit and return, the bus messages it hands on, the dated bonus
// note, the leaving latch, the lists it gives back on exit, and the picture. The screen is pushed
// over a plain state standing for the menu, and the named buttons are scripted frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameContent.h"
#include "GameDevice.h"
#include "GameFixture.h"
#include "HeldButtons.h"
#include "SteadyFrameTime.h"
#include "host/Clock.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Log;
using gamefixture::Number;
using gamefixture::Real;

// One frame is 1/60 s rounded to whole microseconds, a third of a microsecond longer than kModeDt.
// Checks after a real frame therefore need a looser tolerance (1e-4 for the arrow progress) than
// those that set the clock to kModeDt by hand and compare to 1e-9.
constexpr int64_t kModeTick = 16'667;
constexpr double kModeDt = 1.0 / 60;

// A game in the menu room with a plain state "menu" on the stack, the sound managers recording
// what they hear, a listener on the bus and the input manager's pressed check scripted.
struct ModeGame
{
    // Declared before the game, so the steady frame time is in place while the game is built and
    // is taken down after it.
    SteadyFrameTime steady{kModeTick};
    gamefixture::Game game;
    RValue listener;
    RValue menu;

    // The order matters: the menu room is entered first, then the buttons are scripted and the
    // managers recorded, and only then are the listener subscribed and the menu state set, so that
    // the log starts from a known scene.
    ModeGame()
    {
        // A game that could not start leaves the listener and the menu undefined, which is why
        // each test asserts game.Ready() before it touches anything else.
        if (!game.Ready()) return;
        game.LeaveSplash();
        game.Call().frame.Call(game::fn::room_goto, game::rm::menu.Ref());
        // The room change needs frames to take effect before anything is set up in the new room.
        game.Frames(2);
        heldbuttons::Install();
        game.RecordManagers();
        listener = game.Listener();
        game.Call().frame.Call(game::qfl_Script_message_bus_subscribe, listener);
        menu = game.State("menu");
        // ChangeState makes the menu the bottom of the stack, so "[GameState]" later means that
        // the selection screen has gone and the menu is still there.
        game.Call().frame.CallMember(Manager(), game::var::ChangeState, menu);
        game.Frames(1);
        // What the set-up itself sent must not count as heard by a test.
        Log().clear();
    }
    // The held buttons live outside the fixture and would otherwise carry over into the next
    // ModeGame.
    ~ModeGame() { heldbuttons::Held().clear(); }

    static RValue Manager() { return qfl::Global(game::glob::gameStateManager); }
    qfl::Frame& F() { return game.Call().frame; }
    // Pushes a new mode selection state (no touch controls, the mascot when given) and returns it.
    QFLObject* Push(const RValue& mascot = qfl::Undefined())
    {
        // The state goes through Keep because tests go on reading the returned raw pointer after
        // the state has left the stack, as the confirm test does with its page index.
        const RValue state =
            game.Keep(F().New(game::cls::ModeSelectionState, qfl::Undefined(), qfl::Undefined(), qfl::Undefined(),
                              qfl::Undefined(), mascot));
        F().CallMember(Manager(), game::var::PushState, state);
        return qfl::ToObject(state);
    }
    // One frame with `buttons` pressed.
    void Press(std::set<std::string> buttons)
    {
        // The buttons are held for exactly one frame and then let go, so two calls in a row count
        // as two presses. A set of two names puts both presses into the same frame.
        heldbuttons::Held() = std::move(buttons);
        game.Frames(1);
        heldbuttons::Held().clear();
    }
    // Frames until the closing half of the transition has left the stack (a second at most).
    void FramesWhileClosing()
    {
        // The limit of 60 frames lets a transition that never ends fail the caller's stack check
        // instead of hanging the run. When no TransitOutState is on the stack yet, not a single
        // frame runs, so the transition must have been pushed before the call.
        for (int i = 0; i < 60 && Stack().find("TransitOutState") != std::string::npos; ++i)
            game.Frames(1);
    }
    std::string Stack()
    {
        // The names run from the bottom of the stack to the top, as in
        // "[GameState,ModeSelectionState,TransitOutState]"; an empty stack gives "[]".
        std::string text;
        for (const std::string& name : game.Stack(Manager()))
            text += (text.empty() ? "" : ",") + name;
        return "[" + text + "]";
    }
    // The bus events the listener heard, in order.
    std::vector<int> Heard()
    {
        std::vector<int> events;
        // A bus line in the log reads name, colon, event number, such as "sfx:55". Only lines that
        // begin with the listener's own name are parsed, so entries like "menu:OnResume" never
        // reach stoi, which would throw on them.
        const std::string prefix = gamefixture::TextOfValue(listener) + ":";
        for (const std::string& line : Log())
            if (line.rfind(prefix, 0) == 0) events.push_back(std::stoi(line.substr(prefix.size())));
        return events;
    }
    long HeardCount(int evt)
    {
        // Heard builds a new vector on each call, so it is held in one local to make both
        // iterators belong to the same vector.
        const std::vector<int> heard = Heard();
        return std::count(heard.begin(), heard.end(), evt);
    }
    // The names that heard event `evt`, in order.
    std::vector<std::string> HeardBy(int evt)
    {
        std::vector<std::string> names;
        // The colon is part of the suffix, so asking for 55 does not match a line ending in 155.
        // From "sfx:55" the name "sfx" is left; a line with nothing before the colon is skipped by
        // the size check.
        const std::string suffix = ":" + std::to_string(evt);
        for (const std::string& line : Log())
            if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(line.substr(0, line.size() - suffix.size()));
        return names;
    }
    int LastSelected() { return Number(qfl::Global(game::glob::lastSelectedMode)); }
    // The sprite the room's background layer shows.
    int32_t BackgroundSprite()
    {
        // The sprite hangs two steps below the layer's name: the name gives the layer, the layer
        // gives its background element, and that element holds the sprite.
        const RValue layer = F().Call(game::fn::layer_get_id, qfl::Text("Background"));
        return Number(Builtin("layer_background_get_sprite", {F().Call(game::fn::layer_background_get_id, layer)}));
    }
};

RValue ModeGet(const RValue& object, const qfl::MemberName& name)
{
    return qfl::Get(object, name);
}
double ModeAt(const RValue& array, int32_t i)
{
    return Real(Builtin("array_get", {array, qfl::Real(i)}));
}
RValue ModePages(QFLObject* state)
{
    // The member name mPages is used at two levels: on the state it is the pager object, and on
    // that pager it is the ds_list of pages. The helpers below go through both.
    return qfl::Get(state, game::var::mPages);
}
int ModePageIndex(QFLObject* state)
{
    return Number(qfl::Get(ModePages(state), game::var::mPageIndex));
}
int ModePageCount(QFLObject* state)
{
    return Number(Builtin("ds_list_size", {qfl::Get(ModePages(state), game::var::mPages)}));
}
RValue ModePage(QFLObject* state, int i)
{
    return Builtin("ds_list_find_value", {qfl::Get(ModePages(state), game::var::mPages), qfl::Real(i)});
}
std::vector<std::string> ModePageTags(QFLObject* state)
{
    // The tags sit in a list parallel to the pages. A tag is the mode's number as text, or "exit",
    // and need not equal the page's index: with phantom locked, page 1 has the tag "2".
    std::vector<std::string> tags;
    for (int i = 0; i < ModePageCount(state); ++i)
        tags.push_back(TextOf(Builtin("ds_list_find_value", {qfl::Get(ModePages(state), game::var::mPageTags),
                                                             qfl::Real(i)})));
    return tags;
}
// A page's horizontal offset, and where it rests.
double ModeGap(QFLObject* state, int page)
{
    return ModeAt(qfl::Get(ModePage(state, page), game::var::offset), 0);
}
double ModeRestX(qfl::Frame& frame)
{
    // The resting place is read from the layout settings, so the tests measure a page's distance
    // from it and hold no screen coordinate of their own.
    return Real(frame.CallMember(qfl::Global(game::glob::uiLayoutConfigManager), game::var::GetValue,
                                 qfl::Text("ModeSelectionStateOffsetX")));
}
// The live lists: every list index up to a fresh one's that still exists.
int ModeLiveLists()
{
    // The probe is only made to learn how far to look. It is destroyed before the count, so it
    // neither counts itself nor leaves a list behind.
    const RValue probe = Builtin("ds_list_create");
    const int top = Number(probe);
    Builtin("ds_list_destroy", {probe});
    int live = 0;
    for (int i = 0; i <= top; ++i)
        live += qfl::Truth(Builtin("ds_exists", {qfl::Real(i), qfl::Real(2)})) ? 1 : 0;
    return live;
}
// A bus message {evt, parameters -4}.
RValue ModeMessage(qfl::Frame& frame, int evt)
{
    return frame.New(game::cls::Message, qfl::Real(evt), qfl::Real(-4));
}
// The draw_sprite_ext calls of sprite `sprite` that a recorder saw.
std::vector<BuiltinRecorder::Call> ModeDrawsOf(const BuiltinRecorder& recorder, int32_t sprite)
{
    // The tests read the arguments by position: 0 is the sprite, 4 the horizontal scale, 6 the
    // angle in degrees and 8 the alpha. The calls keep the order they were drawn in, which is how
    // a test tells disc 0 from disc 1.
    std::vector<BuiltinRecorder::Call> calls;
    for (const BuiltinRecorder::Call& call : recorder.CallsOf("draw_sprite_ext"))
        if (static_cast<int32_t>(call.Real(0)) == sprite) calls.push_back(call);
    return calls;
}
// Noon UTC of a day, in microseconds since the epoch.
int64_t ModeDay(int year, int month, int day)
{
    // A tm counts years from 1900 and months from 0. timegm reads it as UTC whatever the machine's
    // zone, and noon keeps the same calendar day in zones less than twelve hours away.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    return static_cast<int64_t>(timegm(&t)) * 1'000'000;
}
void ModeSetUnlocked(double bits)
{
    // The value is a bit mask in which bit n opens mode n: 3 gives the pages 0 and 1, 7 gives 0, 1
    // and 2, and 4 gives mode 2 alone. The tests set it before they push the state whose pages
    // depend on it.
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::unlockedModes, qfl::Real(bits));
}
} // namespace

TEST(GameModePanels, ThePhantomFigureFadesOutAndAResetBringsItBack)
{
    ModeGame m;
    ASSERT_TRUE(m.game.Ready());
    const RValue fallback = m.game.Keep(m.F().New(game::cls::PhantomModePanel));
    const RValue ten = m.game.Keep(m.F().New(game::cls::PhantomModePanel, qfl::Real(10)));
    EXPECT_EQ(Real(ModeGet(fallback, game::var::mFadeDuration)), 2);
    // With a fade duration D the expected alphas follow (D - t) / (D - 0.5), capped at 1: the
    // figure stands full for half a second and then fades evenly. For D = 2 at 1.25 that is 0.75 /
    // 1.5 = 0.5, and for D = 10 at 5.25 it is 4.75 / 9.5 = 0.5. At exactly D it is still drawn,
    // with alpha 0; just past D it is not drawn. The last row goes back to 0 after the figure had
    // vanished.
    struct Case
    {
        const RValue* panel;
        double elapsed;
        bool drawn;
        double alpha;
    } const cases[] = {
        {&fallback, 0, true, 1},    {&fallback, 0.5, true, 1},  {&fallback, 1.25, true, 0.5},
        {&fallback, 2, true, 0},    {&fallback, 2.001, false, 0}, {&ten, 5.25, true, 0.5},
        {&fallback, 0, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.elapsed);
        // The scene clock is written directly, since whole frames could not land on both sides of
        // the end as closely as 2 and 2.001.
        qfl::Set(qfl::ToObject(*c.panel), game::var::mElapsed, qfl::Real(c.elapsed));
        BuiltinRecorder recorder({"draw_sprite_ext"});
        recorder.Script("draw_sprite_ext", qfl::Undefined());
        m.F().CallMember(*c.panel, game::var::Draw);
        const auto figure = ModeDrawsOf(recorder, game::spr::spr_figure_phantom.index);
        ASSERT_EQ(figure.size(), c.drawn ? 1u : 0u);
        if (c.drawn) { EXPECT_NEAR(figure[0].Real(8), c.alpha, 1e-9); }
        // The discs spin with the scene clock: at 0 they stand at angle 0 again.
        const auto discs = ModeDrawsOf(recorder, game::spr::spr_phantom_disc.index);
        ASSERT_EQ(discs.size(), 2u);
        // One turn a second, and the angle is not wrapped: at 1.25 s it is -450, not -90.
        EXPECT_NEAR(discs[0].Real(6), -360 * c.elapsed, 1e-9);
        EXPECT_EQ(ModeDrawsOf(recorder, game::spr::spr_modepanel_base_b.index).size(), 1u);
    }
}

TEST(GameModePanels, ABeatSwellsThePanelThatThenRelaxesAndOtherEventsDoNothing)
{
    ModeGame m;
    ASSERT_TRUE(m.game.Ready());
    const RValue panel = m.game.Keep(m.F().New(game::cls::ClassicModePanel));
    QFLObject* p = qfl::ToObject(panel);
    // Draws the panel once and returns the scale of its base. A lambda that returns a value cannot
    // use ASSERT, so a missing draw is reported by EXPECT and gives 0 instead of reading an empty
    // vector.
    auto baseScale = [&] {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        recorder.Script("draw_sprite_ext", qfl::Undefined());
        m.F().CallMember(panel, game::var::Draw);
        const auto base = ModeDrawsOf(recorder, game::spr::spr_modepanel_base_a.index);
        EXPECT_EQ(base.size(), 1u);
        return base.empty() ? 0.0 : base[0].Real(4);
    };
    // Events other than the beat must leave the panel at rest, which is checked before the beat
    // itself is sent.
    for (int evt : {56, 35, 0})
        m.F().CallMember(panel, game::var::OnEvent, ModeMessage(m.F(), evt));
    EXPECT_EQ(Real(qfl::Get(p, game::var::mScaleOffset)), 0);
    EXPECT_EQ(baseScale(), 1);
    m.F().CallMember(panel, game::var::OnEvent, ModeMessage(m.F(), 55));
    EXPECT_NEAR(baseScale(), 1.025, 1e-12);
    // PostUpdate is called directly, with no frame in between, so the step stays exactly the one
    // set here.
    qfl::SetGlobal(game::glob::dt2, qfl::Real(kModeDt));
    for (int i = 0; i < 10; ++i)
        m.F().CallMember(panel, game::var::PostUpdate);
    // The beat sets the offset to 1 and each step takes away 8 * dt2 of what is left, so ten steps
    // leave (1 - 8/60)^10, about 0.239. The drawn scale is 1 + 0.025 * offset, hence 1.025 on the
    // beat and about 1.006 here.
    EXPECT_NEAR(Real(qfl::Get(p, game::var::mScaleOffset)), std::pow(1 - 8.0 / 60, 10), 1e-12);
    EXPECT_NEAR(Real(qfl::Get(p, game::var::mScaleOffset)), 0.24, 0.005);
    EXPECT_NEAR(baseScale(), 1.006, 0.0005);

    // The backdrop's frame wraps once it reaches the frame count exactly.
    EXPECT_EQ(Real(qfl::Get(p, game::var::mImageCount)), 4);
    // A step of 0.05 s moves the frame on by 0.5, so 3.5 lands exactly on 4. The valid frames are
    // 0 to 3, so a wrap that waited until the count was passed would leave an index with no frame.
    qfl::Set(p, game::var::mImageIndex, qfl::Real(3.5));
    qfl::SetGlobal(game::glob::dt2, qfl::Real(0.05));
    m.F().CallMember(panel, game::var::PostUpdate);
    EXPECT_EQ(Real(qfl::Get(p, game::var::mImageIndex)), 0);
}

TEST(GameModePanels, BarrageDiscsBounceOffTheBoxAndFlipOnABoundWhileTimeStands)
{
    ModeGame m;
    ASSERT_TRUE(m.game.Ready());
    const RValue panel = m.game.Keep(m.F().New(game::cls::BarrageModePanel));
    QFLObject* p = qfl::ToObject(panel);
    // These refer to the panel's own arrays, not to copies: the reads below see the moves that
    // Draw makes, and writing an element of posX later moves the disc in the panel itself.
    const RValue posX = qfl::Get(p, game::var::mRotoPosX), posY = qfl::Get(p, game::var::mRotoPosY);
    const RValue velX = qfl::Get(p, game::var::mRotoVelX), velY = qfl::Get(p, game::var::mRotoVelY);
    const double v = 160 * std::cos(M_PI / 4);
    EXPECT_NEAR(ModeAt(velX, 0), 113.13708498984761, 1e-12);
    EXPECT_NEAR(ModeAt(velY, 0), -v, 1e-12);
    qfl::SetGlobal(game::glob::dt, qfl::Real(kModeDt));
    // Drawing is also what moves the discs, by dt on each call, so every call of this lambda is
    // one step of their motion.
    auto draw = [&] {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        recorder.Script("draw_sprite_ext", qfl::Undefined());
        m.F().CallMember(panel, game::var::Draw);
        return ModeDrawsOf(recorder, game::spr::spr_rototype_rotodisc.index);
    };
    // Disc 0 starts at (5, -40), going right and up by about 1.886 a frame on each axis. It stands
    // at -41.89 and then -43.77, still inside the upper bound of -45.
    for (int frame = 1; frame <= 2; ++frame)
    {
        draw();
        EXPECT_LT(ModeAt(velY, 0), 0) << frame;
        EXPECT_NEAR(ModeAt(posY, 0), -40 - v * frame / 60, 1e-9) << frame;
    }
    draw();
    // The third step would reach -45.66, so the height is held at -45 and the vertical speed turns
    // downwards. The horizontal motion goes on undisturbed, to 5 + 5.657.
    EXPECT_GT(ModeAt(velY, 0), 0);
    EXPECT_EQ(ModeAt(posY, 0), -45);
    EXPECT_NEAR(ModeAt(posX, 0), 5 + v * 3 / 60, 1e-9);
    EXPECT_NEAR(ModeAt(posX, 0), 10.657, 0.001);
    EXPECT_GT(ModeAt(velX, 0), 0);

    // Time stands: the discs stay, the spin follows the scene clock, and a disc on a bound turns
    // on every drawn frame.
    qfl::SetGlobal(game::glob::dt, qfl::Real(0));
    qfl::Set(p, game::var::mElapsed, qfl::Real(0.25));
    // This puts disc 1 exactly on a side bound. The bound itself counts as touched, and with dt at
    // 0 nothing carries the disc away, so it turns again on each draw.
    Builtin("array_set", {posX, qfl::Real(1), qfl::Real(-39)});
    const double x2 = ModeAt(posX, 2), y2 = ModeAt(posY, 2);
    double before = ModeAt(velX, 1);
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        const auto discs = draw();
        ASSERT_EQ(discs.size(), 3u);
        // Only the sign may change, so the comparison is exact.
        EXPECT_EQ(ModeAt(velX, 1), -before);
        before = ModeAt(velX, 1);
        const double dir = before > 0 ? 1 : -1;
        // The disc is mirrored by a negative horizontal scale when it heads left, and its spin
        // turns with it: a quarter of a second gives -360 * 0.25 = -90 degrees, times the
        // direction.
        EXPECT_EQ(discs[1].Real(4), 2 * dir);
        EXPECT_NEAR(discs[1].Real(6), -90 * dir, 1e-9);
        EXPECT_EQ(ModeAt(posX, 1), -39);
        // Disc 2 touches no bound, so neither its place nor its angle may change between the
        // draws.
        EXPECT_EQ(ModeAt(posX, 2), x2);
        EXPECT_EQ(ModeAt(posY, 2), y2);
        EXPECT_NEAR(discs[2].Real(6), -90, 1e-9);
    }
}

TEST(GameModeSelect, PagesWrapAroundAndTheExitPageOffersOnlyTheWayBack)
{
    ModeGame m;
    ASSERT_TRUE(m.game.Ready());
    ModeSetUnlocked(3);
    QFLObject* s = m.Push();
    m.game.Frames(1);
    EXPECT_EQ(ModePageTags(s), (std::vector<std::string>{"0", "1", "exit"}));
    EXPECT_EQ(ModePageIndex(s), 0);
    // Right from 1 reaches the exit page, then 0; left on 0 reaches the exit page.
    m.Press({"right"});
    EXPECT_EQ(ModePageIndex(s), 1);
    m.Press({"right"});
    EXPECT_EQ(ModePageIndex(s), 2);
    m.Press({"right"});
    EXPECT_EQ(ModePageIndex(s), 0);
    m.Press({"left"});
    EXPECT_EQ(ModePageIndex(s), 2);
    // The button and the arrows are looked at one frame after the turn, once the state has updated
    // on its new page.
    m.game.Frames(1);
    const RValue confirm = qfl::Get(s, game::var::mConfirmButton);
    EXPECT_FALSE(qfl::Truth(ModeGet(confirm, game::var::visible)));
    EXPECT_FALSE(qfl::Truth(ModeGet(confirm, game::var::active)));
    EXPECT_FALSE(qfl::Truth(ModeGet(qfl::Get(s, game::var::mArrowContainer), game::var::visible)));
    // Nothing of the confirm option or the arrows is drawn on the exit page.
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        m.game.Frames(1);
        EXPECT_TRUE(ModeDrawsOf(recorder, game::spr::spr_nav_arrow.index).empty());
    }
    // The last choice is set to 1 first, so that the 0 found after the return can only have been
    // written by it.
    qfl::SetGlobal(game::glob::lastSelectedMode, qfl::Real(1));
    Log().clear();
    m.Press({"select"});
    EXPECT_EQ(m.LastSelected(), 0);
    EXPECT_EQ(m.Stack(), "[GameState]");
    m.game.Frames(1);
    // Messages arrive on the frame after they are sent. Going back sends 34 alone, without the 29
    // and 3 that confirming a mode sends.
    EXPECT_EQ(m.Heard(), std::vector<int>{34});
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "menu:OnResume"), 1);

    // Barrage open: four pages, the exit page is 3.
    ModeSetUnlocked(7);
    QFLObject* four = m.Push();
    m.game.Frames(1);
    EXPECT_EQ(ModePageTags(four), (std::vector<std::string>{"0", "1", "2", "exit"}));
    m.Press({"left"});
    EXPECT_EQ(ModePageIndex(four), 3);
    m.Press({"quit"});
}

TEST(GameModeSelect, EnteringOnThePhantomPageFlashesOnceAndShowsTheSuddenDeathPicture)
{
    ModeGame m;
    ASSERT_TRUE(m.game.Ready());
    ModeSetUnlocked(3);
    const RValue camera = m.F().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
                                     game::obj::o_CameraMan.Ref());
    qfl::SetGlobal(game::glob::lastSelectedMode, qfl::Real(1));
    // With dt2 at 0 neither the flash nor the page's slide moves during the push, so their
    // starting values can be read exactly.
    qfl::SetGlobal(game::glob::dt2, qfl::Real(0));
    QFLObject* s = m.Push();
    // The flash during entry.
    EXPECT_NEAR(Real(ModeGet(camera, game::var::mAlpha)), 0.45, 1e-12);
    // The fade speed is the starting alpha divided by 0.35, so the flash takes 0.35 s to vanish.
    EXPECT_NEAR(Real(ModeGet(camera, game::var::mFadeSpeed)), 0.45 / 0.35, 1e-12);
    EXPECT_EQ(Number(ModeGet(camera, game::var::mColor)), 0xE3E3E3);
    EXPECT_EQ(ModePageIndex(s), 1);
    EXPECT_EQ(m.BackgroundSprite(), game::spr::spr_sudden_death_bg.index);
    const double rest = ModeRestX(m.F());
    // The page enters 8 units to the left of its rest. One update takes away 10 * dt2 of the
    // distance, so 1/60 s leaves 8 * 5/6, about 6.67.
    EXPECT_DOUBLE_EQ(rest - ModeGap(s, 1), 8);
    qfl::SetGlobal(game::glob::dt2, qfl::Real(kModeDt));
    m.F().CallMember(qfl::Get(s, game::var::mPages), game::var::Update);
    EXPECT_NEAR(rest - ModeGap(s, 1), 8 * (1 - 10 * kModeDt), 1e-9);
    EXPECT_NEAR(rest - ModeGap(s, 1), 6.67, 0.01);
    m.game.Frames(1);
    EXPECT_EQ(m.HeardCount(38), 1);

    // Away and back: the tile, then the picture again, with no second flash.
    Log().clear();
    // The flash is cleared by hand, so that a second one on the way back to this page would show
    // in the alpha.
    qfl::Set(qfl::ToObject(camera), game::var::mAlpha, qfl::Real(0));
    m.Press({"left"});
    EXPECT_EQ(m.BackgroundSprite(), Number(qfl::Global(game::glob::backgroundTile)));
    m.Press({"right"});
    EXPECT_EQ(m.BackgroundSprite(), game::spr::spr_sudden_death_bg.index);
    m.game.Frames(1);
    EXPECT_EQ(m.HeardCount(38), 0);
    // One message 35 for each of the two turns, while the entry message 38 stays away.
    EXPECT_EQ(m.HeardCount(35), 2);
    EXPECT_LT(Real(ModeGet(camera, game::var::mAlpha)), 0.01);
}

TEST(GameModeSelect, ATurnNudgesTheArrowsLeftWinsAndTheNamesFlicker)
{
    ModeGame m;
    ASSERT_TRUE(m.game.Ready());
    ModeSetUnlocked(7);
    QFLObject* s = m.Push();
    m.game.Frames(1);
    const RValue arrows = qfl::Get(s, game::var::mArrows);
    auto arrowOffset = [&](int i) { return ModeAt(ModeGet(Builtin("array_get", {arrows, qfl::Real(i)}), game::var::offset), 0); };
    EXPECT_NEAR(arrowOffset(0), 0, 1e-9);
    // There are four pages, so a left turn from page 0 wraps to 3, while a right turn would have
    // given 1.
    m.Press({"left", "right"});
    EXPECT_EQ(ModePageIndex(s), 3) << "left wins";
    EXPECT_NEAR(arrowOffset(0), 6, 1e-9);
    EXPECT_NEAR(arrowOffset(1), 6, 1e-9);
    m.game.Frames(1);
    const double progress = Real(qfl::Get(s, game::var::mMulAnimProgress));
    // A turn sets the progress to 0.95, and it then closes 5 * dt of the remaining 0.05 per frame,
    // giving about 0.95417. The arrows stand off by 6 * (1 - progress) / 0.05: 6 right after the
    // turn and 5.5 one frame later.
    EXPECT_NEAR(progress, 0.95 + 0.05 * 5 * kModeDt, 1e-4);
    EXPECT_NEAR(arrowOffset(0), 5.5, 0.001);
    EXPECT_NEAR(arrowOffset(1), 5.5, 0.001);

    // The names take a new light colour every frame.
    const RValue names = qfl::Get(s, game::var::mNameDisplay);
    std::set<int> colours;
    for (int frame = 0; frame < 20; ++frame)
    {
        m.game.Frames(1);
        for (int i = 0; i < 3; ++i)
        {
            const int colour = Number(ModeGet(Builtin("array_get", {names, qfl::Real(i)}), game::var::mColor));
            colours.insert(colour);
            // Each of the three colour channels is checked by itself, so their order in the number
            // does not matter.
            for (int shift : {0, 8, 16})
            {
                EXPECT_GE((colour >> shift) & 0xFF, 150);
                EXPECT_LE((colour >> shift) & 0xFF, 210);
            }
        }
    }
    // Twenty frames of three names give 60 readings. If the names shared one colour per frame
    // there could be at most 20 different ones, so more than 40 shows that each name draws its
    // own.
    EXPECT_GT(colours.size(), 40u);
    m.Press({"quit"});
}

TEST(GameModeSelect, ConfirmStartsThePagesModeAndQuitKeepsTheLastChoice)
{
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        ModeGame m;
        ASSERT_TRUE(m.game.Ready());
        ModeSetUnlocked(7);
        qfl::SetGlobal(game::glob::lastSelectedMode, qfl::Real(0));
        QFLObject* s = m.Push();
        m.game.Frames(1);
        // With all three modes open a page's index equals its mode, so that many right turns from
        // page 0 reach it.
        for (int i = 0; i < mode; ++i)
            m.Press({"right"});
        Log().clear();
        m.Press({"select"});
        EXPECT_EQ(m.LastSelected(), mode);
        m.game.Frames(1);
        EXPECT_EQ(m.Heard(), (std::vector<int>{29, 3}));
        // The closing transition lies over the screen, and the menu and the selection stay below
        // it until it is done. Then the play state replaces them all.
        EXPECT_EQ(m.Stack(), "[GameState,ModeSelectionState,TransitOutState]");
        m.FramesWhileClosing();
        EXPECT_EQ(m.Stack(), "[GamePlayState,TransitInState]");
        // The play state is at the bottom of the list, under the opening transition.
        const RValue play = Builtin("ds_list_find_value", {qfl::Get(ModeGame::Manager(), game::var::mStates),
                                                          qfl::Real(0)});
        EXPECT_EQ(Number(ModeGet(play, game::var::mMode)), mode);
        EXPECT_EQ(ModePageIndex(s), mode) << "the state kept its page";
        // The next visit opens on the chosen page.
        QFLObject* next = m.Push();
        EXPECT_EQ(ModePageIndex(next), mode);
    }

    ModeGame m;
    ASSERT_TRUE(m.game.Ready());
    ModeSetUnlocked(3);
    qfl::SetGlobal(game::glob::lastSelectedMode, qfl::Real(1));
    m.Push();
    m.game.Frames(1);
    Log().clear();
    // Quitting leaves the stored choice at 1, unlike the return option on the exit page, which
    // sets it to 0.
    m.Press({"quit"});
    EXPECT_EQ(m.Stack(), "[GameState]");
    m.game.Frames(1);
    EXPECT_EQ(m.Heard(), std::vector<int>{34});
    EXPECT_EQ(m.LastSelected(), 1);
}

TEST(GameModeSelect, TheBarrageTileDiffersFromTheShownTile)
{
    ModeGame m;
    ASSERT_TRUE(m.game.Ready());
    const RValue tiles = qfl::Get(Builtin("array_get", {qfl::Global(game::glob::backgrounds), qfl::Real(0)}),
                                  game::var::checkeredSprites);
    const int n = Number(Builtin("array_length", {tiles}));
    // With a single tile there would be no different one to pick.
    ASSERT_GE(n, 2);
    std::set<int> picked;
    // The pick is random, so it is repeated 40 times, while round % n takes each tile in turn as
    // the one being shown.
    for (int round = 0; round < 40; ++round)
    {
        const RValue shown = Builtin("array_get", {tiles, qfl::Real(round % n)});
        qfl::SetGlobal(game::glob::backgroundTile, shown);
        const RValue state = m.game.Keep(m.F().New(game::cls::ModeSelectionState));
        const int index = Number(qfl::Get(state, game::var::mBarrageModeBgIndex));
        ASSERT_GE(index, 0);
        ASSERT_LT(index, n);
        EXPECT_NE(Number(Builtin("array_get", {tiles, qfl::Real(index)})), Number(shown));
        picked.insert(index);
        // What the constructor made goes with the state that never entered.
        m.F().CallMember(qfl::Get(state, game::var::mConfirmButton), game::var::Cleanup);
        m.F().CallMember(qfl::Get(state, game::var::mPages), game::var::Cleanup);
    }
    EXPECT_GT(picked.size(), 2u);

    // Pushed on the barrage page: the picked tile on the background.
    ModeSetUnlocked(7);
    qfl::SetGlobal(game::glob::lastSelectedMode, qfl::Real(2));
    QFLObject* s = m.Push();
    EXPECT_EQ(m.BackgroundSprite(),
              Number(Builtin("array_get", {tiles, qfl::Get(s, game::var::mBarrageModeBgIndex)})));
    m.game.Frames(1);
    // Opening on the barrage page sends 39 once, as opening on the phantom page sends 38.
    EXPECT_EQ(m.HeardCount(39), 1);
}

TEST(GameModeSelect, MessagesReachTheManagersTheMascotAndTwoPanelsButNotTheBarragePanel)
{
    for (const bool withMascot : {true, false})
    {
        SCOPED_TRACE(withMascot);
        ModeGame m;
        ASSERT_TRUE(m.game.Ready());
        ModeSetUnlocked(7);
        RValue mascot = qfl::Undefined();
        if (withMascot)
        {
            // Any state with a name and a recording OnEvent can stand for the mascot; the name is
            // what appears in the log.
            mascot = m.game.Keep(m.F().New(game::cls::GameState));
            qfl::Set(qfl::ToObject(mascot), game::var::mName, qfl::Text("mascot"));
            qfl::Set(qfl::ToObject(mascot), game::var::OnEvent, gamefixture::BuiltinId("test_bus_record"));
        }
        QFLObject* s = m.Push(mascot);
        const std::pair<const qfl::MemberName*, const char*> panels[] = {
            {&game::var::mClassicPanel, "classic"},
            {&game::var::mPhantomPanel, "phantom"},
            {&game::var::mBarragePanel, "barrage"}};
        for (const auto& [member, name] : panels)
        {
            QFLObject* panel = qfl::ToObject(qfl::Get(s, *member));
            ASSERT_NE(panel, nullptr) << name;
            // The panels get names and recording handlers of their own after the push, so the log
            // shows which of them the state passes the message to.
            qfl::Set(panel, game::var::mName, qfl::Text(name));
            qfl::Set(panel, game::var::OnEvent, gamefixture::BuiltinId("test_bus_record"));
        }
        m.game.Frames(1);
        // Entering the screen sends messages too; a frame is run and the log is cleared so that
        // only the 55 below counts.
        Log().clear();
        m.F().Call(game::qfl_Script_trigger_event, qfl::Real(55), qfl::Real(-4));
        m.game.Frames(1);
        // The order is checked as well as the names: managers first, then the mascot if there is
        // one, then the classic and phantom panels. The barrage panel must not appear.
        std::vector<std::string> expected = {"sfx", "title"};
        if (withMascot) expected.push_back("mascot");
        expected.insert(expected.end(), {"classic", "phantom"});
        std::vector<std::string> heard;
        // The test's own listener hears the bus directly and is left out of the comparison.
        for (const std::string& name : m.HeardBy(55))
            if (name != gamefixture::TextOfValue(m.listener)) heard.push_back(name);
        EXPECT_EQ(heard, expected);
        m.Press({"quit"});
    }
}

TEST(GameModeSelect, TheBonusNoteShowsOnThePhantomPageOnTheBonusDaysOnly)
{
    // Both ends of the span, 27 and 31 October, belong to it; the other two cases are the days
    // just outside.
    struct Case
    {
        int month, day;
        bool shown;
    } const cases[] = {{10, 27, true}, {10, 31, true}, {10, 26, false}, {11, 1, false}};
    ModeGame m;
    ASSERT_TRUE(m.game.Ready());
    ModeSetUnlocked(7);
    const std::string halloween = TextOf(m.F().Call(game::qfl_Script_get_text, qfl::Text("event_halloween")));
    // An empty text would make the days with the note look the same as those without it.
    ASSERT_FALSE(halloween.empty());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.month) + "-" + std::to_string(c.day));
        // The wall clock must be set before the push, as the new screen takes the date from it; it
        // holds until the end of this round.
        host::TestWallClock wall(ModeDay(2024, c.month, c.day));
        QFLObject* s = m.Push();
        // Only the phantom page holds a note: its fourth element.
        for (int page : {0, 2})
            EXPECT_EQ(Number(Builtin("ds_list_size", {qfl::Get(ModePage(s, page), game::var::elements)})), 3);
        const RValue elements = qfl::Get(ModePage(s, 1), game::var::elements);
        ASSERT_EQ(Number(Builtin("ds_list_size", {elements})), 4);
        const RValue note = Builtin("ds_list_find_value", {elements, qfl::Real(3)});
        EXPECT_EQ(std::string(qfl::ToObject(note)->m_className), "EventBonusDescription");
        EXPECT_EQ(TextOf(ModeGet(note, game::var::mText)), c.shown ? halloween : "");
        qfl::SetGlobal(game::glob::dt2, qfl::Real(kModeDt));
        // Setting the vertical alignment serves as the sign that the note draws its text. The
        // note's own clock also moves on inside Draw, by dt2, and only when there is something to
        // show.
        BuiltinRecorder recorder({"draw_set_valign"});
        m.F().CallMember(note, game::var::Draw);
        EXPECT_EQ(recorder.CallsOf("draw_set_valign").size(), c.shown ? 1u : 0u);
        EXPECT_NEAR(Real(ModeGet(note, game::var::mElapsed)), c.shown ? kModeDt : 0, 1e-12);
        m.Press({"quit"});
    }
}

// A save of barrage alone (corrupt, merged or edited) offers no phantom page, and each mode page
// confirms the mode it shows.
TEST(GameModeSelect, ASaveOfBarrageAloneGetsNoPhantomPage)
{
    {
        ModeGame m;
        ASSERT_TRUE(m.game.Ready());
        ModeSetUnlocked(4);
        qfl::SetGlobal(game::glob::lastSelectedMode, qfl::Real(2));
        QFLObject* s = m.Push();
        EXPECT_EQ(ModePageTags(s), (std::vector<std::string>{"0", "2", "exit"}));
        EXPECT_TRUE(qfl::IsUndefined(qfl::Get(s, game::var::mPhantomPanel)));
        // The barrage page moves up to index 1 because phantom has no page. The confirm below must
        // store 2, which shows that the mode comes from the page and not from its index.
        EXPECT_EQ(ModePageIndex(s), 1) << "the barrage page";
        m.game.Frames(1);
        m.Press({"select"});
        EXPECT_EQ(m.LastSelected(), 2);
        m.FramesWhileClosing();
        EXPECT_EQ(m.Stack(), "[GamePlayState,TransitInState]");
        const RValue play = Builtin("ds_list_find_value", {qfl::Get(ModeGame::Manager(), game::var::mStates), qfl::Real(0)});
        EXPECT_EQ(Number(ModeGet(play, game::var::mMode)), 2);
    }
    // A last choice of phantom while phantom is locked opens on the exit page.
    ModeGame again;
    ASSERT_TRUE(again.game.Ready());
    ModeSetUnlocked(4);
    qfl::SetGlobal(game::glob::lastSelectedMode, qfl::Real(1));
    QFLObject* exit = again.Push();
    // Mode 1 has no page here, so the screen falls to the last of the three pages, "exit" at index
    // 2.
    EXPECT_EQ(ModePageIndex(exit), 2);
    again.game.Frames(1);
    again.Press({"quit"});
}

// "quit" with "select" in one frame: the state leaves once, by the first of the two that acts.
TEST(GameModeSelect, QuitAndSelectInOneFrameLeaveOnce)
{
    // The two cases are told apart by the stored choice, which starts at 1 in both. Quitting a
    // mode page leaves the 1, while on the exit page the return option acts first and writes 0.
    struct Case
    {
        const char* what;
        int page;
        std::vector<int> heard;
        int lastSelected;
    } const cases[] = {
        {"on a mode page: quit pops, nothing is confirmed", 1, {34}, 1},
        {"on the exit page: return to menu pops, quit does not pop the menu", 2, {34}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ModeGame m;
        ASSERT_TRUE(m.game.Ready());
        ModeSetUnlocked(3);
        qfl::SetGlobal(game::glob::lastSelectedMode, qfl::Real(c.page == 2 ? 1 : c.page));
        QFLObject* s = m.Push();
        m.game.Frames(1);
        while (ModePageIndex(s) != c.page)
            m.Press({"right"});
        m.game.Frames(1);
        Log().clear();
        m.Press({"quit", "select"});
        // Thirty frames give a second pop or a wrongly started transition time to show on the
        // stack.
        m.game.Frames(30);
        EXPECT_EQ(m.Stack(), "[GameState]");
        EXPECT_EQ(m.Heard(), c.heard);
        EXPECT_EQ(m.LastSelected(), c.lastSelected);
        // Had the screen been left twice, the second pop would have taken the menu with it and
        // logged its OnExit.
        EXPECT_EQ(std::count(Log().begin(), Log().end(), "menu:OnExit"), 0);
        // A late option callback of the state that left does nothing.
        Log().clear();
        for (CompiledScriptFunction action :
             {game::qfl_Script_ModeSelectionState_Confirm, game::qfl_Script_ModeSelectionState_ReturnToMenu})
        {
            // The callback is bound to the state that has already left and is called as its option
            // would call it. The leaving latch must swallow it: no message, and the stack as it
            // was.
            RValue bound;
            qfl::MakeMethod(&bound, action, s);
            m.F().CallMethod(bound);
        }
        m.game.Frames(1);
        EXPECT_TRUE(m.Heard().empty());
        EXPECT_EQ(m.Stack(), "[GameState]");
    }
}

TEST(GameModeSelect, EveryVisitGivesItsListsBack)
{
    ModeGame m;
    ASSERT_TRUE(m.game.Ready());
    ModeSetUnlocked(7);
    // A first visit makes what the managers keep from then on.
    m.Push();
    m.game.Frames(1);
    m.Press({"quit"});
    const int before = ModeLiveLists();
    for (int visit = 0; visit < 20; ++visit)
    {
        m.Push();
        m.game.Frames(1);
        // The visits alternate between the two ways back to the menu: quit, or a left turn from
        // page 0 to the exit page and its return option. The stack check fails if that turn did
        // not land on the exit page.
        if (visit % 2 == 0)
            m.Press({"quit"});
        else
        {
            m.Press({"left"});
            m.Press({"select"});
        }
        ASSERT_EQ(m.Stack(), "[GameState]") << visit;
    }
    EXPECT_EQ(ModeLiveLists(), before);
}

TEST(GameModeSelect, ThePictureShowsTheBackgroundOfThePageAndTheClassicPanel)
{
    ModeGame m;
    ASSERT_TRUE(m.game.Ready());
    ModeSetUnlocked(3);
    const RValue camera = qfl::GetBuiltin(gamefixture::GameDevice::Resizer(m.game), game::builtin::view_camera, 0);
    const double viewW = Real(Builtin("camera_get_view_width", {camera}));
    const double viewH = Real(Builtin("camera_get_view_height", {camera}));
    const double viewX = Real(Builtin("camera_get_view_x", {camera}));
    const double viewY = Real(Builtin("camera_get_view_y", {camera}));
    auto shot = [&](const char* tag) {
        // The sink is attached for one frame only and removed before the capture it points to goes
        // out of scope.
        host::FrameCapture capture;
        EAGLView_Get()->AddSink(&capture);
        m.game.Frames(1);
        EAGLView_Get()->RemoveSink(&capture);
        const host::FrameImage frame = capture.Last();
        GLTest_WritePng(frame, tag);
        return frame;
    };
    auto pixel = [&](const host::FrameImage& frame, double x, double y) {
        // Turns room coordinates into a pixel of the captured image, scaled by image size over
        // view size. The point must lie inside the view, since the index is not checked. The mask
        // drops the alpha byte, so only the colour is compared.
        const int32_t px = static_cast<int32_t>((x - viewX) * frame.width / viewW);
        const int32_t py = static_cast<int32_t>((y - viewY) * frame.height / viewH);
        uint32_t rgba = 0;
        std::memcpy(&rgba, &frame.rgba[(static_cast<size_t>(py) * frame.width + px) * 4], 4);
        return rgba & 0xFFFFFFu;
    };
    auto corners = [&](const host::FrameImage& frame) {
        std::vector<uint32_t> colours;
        // The points lie slightly inside the view: its right or bottom edge itself would map to a
        // column or row one past the image.
        for (double y : {viewY + 1, viewY + viewH - 2})
            for (double x : {viewX + 1, viewX + viewW - 2})
                colours.push_back(pixel(frame, x, y));
        return colours;
    };
    // The art is shown untinted.
    Builtin("layer_background_blend",
            {m.F().Call(game::fn::layer_background_get_id, m.F().Call(game::fn::layer_get_id, qfl::Text("Background"))),
             qfl::Real(0xFFFFFF)});
    qfl::SetGlobal(game::glob::lastSelectedMode, qfl::Real(1));
    QFLObject* s = m.Push();
    // By now the page's slide from 8 units away has shrunk to 8 * (5/6)^30, about 0.03, so the
    // picture is taken at rest.
    m.game.Frames(30);
    const host::FrameImage phantom = shot("mode_phantom");
    EXPECT_EQ(corners(phantom),
              std::vector<uint32_t>(4, content::FrameColour(game::spr::spr_sudden_death_bg.index, 0) & 0xFFFFFFu));

    m.Press({"left"});
    m.game.Frames(30);
    ASSERT_EQ(ModePageIndex(s), 0);
    const host::FrameImage classic = shot("mode_classic");
    const int32_t tile = Number(qfl::Global(game::glob::backgroundTile));
    EXPECT_EQ(corners(classic), std::vector<uint32_t>(4, content::FrameColour(tile, 0) & 0xFFFFFFu));
    const RValue panel = qfl::Get(s, game::var::mClassicPanel);
    // The frame index grows in fractions; its whole part is the frame that is drawn.
    const int32_t image = static_cast<int32_t>(std::floor(Real(ModeGet(panel, game::var::mImageIndex))));
    EXPECT_EQ(pixel(classic, Real(ModeGet(panel, game::var::x)), Real(ModeGet(panel, game::var::y)) - 5),
              content::FrameColour(game::spr::spr_modepanel_base_a.index, image) & 0xFFFFFFu);
    m.Press({"quit"});
}
