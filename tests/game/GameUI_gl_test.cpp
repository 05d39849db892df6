// The game's UI kit in the running game: element and container layout, touch buttons pressed
// through the host's pointer pushes, the options menu with its meters, option and meter drawing
// seen through the built-in call recorder, checkboxes and prompts, the scroll box and the container
// touch behaviour, bars, titles and digits, the basic touch-button layout, and pixels read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "ScriptCallGame.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Real;
using host::HostInputType;
// In this namespace the plain name Real reads a double out of an RValue, so the opposite
// direction, making an RValue from a number, needs a name of its own. The tests lean on both in
// one expression, as in EXPECT_EQ(Real(Builtin("array_get", {mn, UIReal(0)})), ...).
constexpr auto UIReal = qfl::Real;

// The test sprites: two 64 x 64 buttons centred on their origin and a 100 x 8 frame at (4, 4).
constexpr int32_t kUIUp = 2000, kUIDown = 2001, kUIBar = 2002;
// The last four numbers of a sprite are its bounding box, whose right and bottom are the last
// pixel inside: 63 for a width of 64. With the origin at 32, a button at x 100 then reaches from
// 100 - 32 = 68 to 100 + 64 - 32 = 132, the numbers the touch cases below build on.
content::TestAssets UIAssets()
{
    content::TestAssets assets;
    assets.sprites.push_back({{kUIUp, "spr_test_up", 1, 64, 64, 32, 32, 1.0f, 1}, 0, 0, 63, 63});
    assets.sprites.push_back({{kUIDown, "spr_test_down", 1, 64, 64, 32, 32, 1.0f, 1}, 0, 0, 63, 63});
    assets.sprites.push_back({{kUIBar, "spr_test_bar", 1, 100, 8, 4, 4, 1.0f, 1}, 0, 0, 99, 7});
    return assets;
}
// Turns a raw sprite index into the typed asset reference that the widget constructors take. The
// recorded draw calls give the sprite back as a plain number, which is why the checks compare with
// kUIUp and its neighbours directly.
RValue UISprite(int32_t index)
{
    return game::Asset<game::AssetKind::Sprite>{index}.Ref();
}

// The names the test built-ins below hold as "pressed" (test_ui_held).
std::set<std::string>& UIHeld()
{
    // The built-ins below are lambdas without captures, so what a test wants them to see must sit
    // in static storage. As the set outlives a test, UIGame empties it both when it is built and
    // when it goes; otherwise a name held by one case would still be held in the next.
    static std::set<std::string> held;
    return held;
}
std::string UIName(QFLObject* self)
{
    // Anything that logs under a name needs mName set on its struct first. A call without a self
    // gives "?", so it still shows up in the log rather than reading through a null pointer.
    return self != nullptr ? TextOf(qfl::Get(self, game::var::mName)) : "?";
}
void UILog(std::string line)
{
    // The lines go into the log the fixture's state hooks use too, in the order of the calls.
    // Tests that compare the whole log therefore clear it first, and the others pick out their own
    // lines by prefix through UILogged.
    gamefixture::Log().push_back(std::move(line));
}
// test_ui_click(arg): logs "click:<arg>"; test_ui_select: "select:<isSelected>:<state>";
// test_ui_update / test_ui_postupdate: "<mName>:Update" / "<mName>:PostUpdate"; test_ui_shrink:
// "<mName>:shrink", and the element's parent loses its last two children; test_ui_held: true when
// the binding's mName is held.
void UIAddBuiltins()
{
    // Every UIGame constructor comes through here, and the six functions are registered together,
    // so finding the first one means an earlier test has added them all. A new built-in must be
    // added after this check along with the rest.
    int32_t id = -1;
    if (Code_Function_Find("test_ui_click", &id)) return;
    Code_Function_Add(
        "test_ui_click",
        [](RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
        {
            result->Clear();
            // argc is looked at before args[0] is read, so a call without arguments logs a bare
            // "click:". The same function serves as a button's OnClick, a menu option's action and
            // a meter's OnValueChanged, and the number of lines tells how often it ran.
            UILog("click:" + (argc > 0 ? TextOf(args[0]) : std::string()));
        },
        -1);
    Code_Function_Add(
        "test_ui_select",
        [](RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
        {
            result->Clear();
            // Logs both fields as they stand during the call, which shows how far the checkbox has
            // got when it calls OnSelect. "select:1:0" means that isSelected has already changed
            // while state still has the old look.
            UILog("select:" + std::to_string(qfl::Truth(qfl::Get(self, game::var::isSelected))) + ":" +
                  std::to_string(gamefixture::Number(qfl::Get(self, game::var::state))));
        },
        0);
    Code_Function_Add(
        "test_ui_update",
        [](RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
        {
            result->Clear();
            UILog(UIName(self) + ":Update");
        },
        -1);
    Code_Function_Add(
        "test_ui_postupdate",
        [](RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
        {
            result->Clear();
            UILog(UIName(self) + ":PostUpdate");
        },
        -1);
    Code_Function_Add(
        "test_ui_shrink",
        [](RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
        {
            result->Clear();
            UILog(UIName(self) + ":shrink");
            // The list is reached through the element's own parent field, so this works just for a
            // child that AddElement has put into a container.
            const RValue list = qfl::Get(qfl::Get(self, game::var::parent), game::var::elements);
            for (int i = 0; i < 2; ++i)
            {
                // The size is read again on each pass because the deletion before it has moved the
                // end. The last element stays: a list of three loses its indices 2 and 1, a list
                // of two loses one, and a list of one is left as it is.
                const int32_t n = gamefixture::Number(Builtin("ds_list_size", {list}));
                if (n > 1) Builtin("ds_list_delete", {list, UIReal(n - 1)});
            }
        },
        -1);
    // One function answers for any number of bindings: it runs with the binding struct as self and
    // looks that struct's mName up in the held set. A test changes what is pressed by assigning to
    // UIHeld(), without touching the input manager again.
    Code_Function_Add(
        "test_ui_held",
        [](RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
        { *result = qfl::Bool(UIHeld().count(UIName(self)) > 0); },
        0);
}

// rfind with position 0 can match at the start of the line alone, which makes it a "starts with"
// test. The default empty prefix matches each line, so UILogged() returns a copy of the whole log
// in order.
std::vector<std::string> UILogged(const std::string& prefix = "")
{
    std::vector<std::string> lines;
    for (const std::string& line : gamefixture::Log())
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

// The game with the test sprites and built-ins, and the calls the cases make.
class UIGame : public gamefixture::ScriptCallGame
{
  public:
    // The base class brings the game up with the test sprites before this body runs, so the
    // built-ins are registered against a game that exists. If the game isn't ready the body leaves
    // the views alone, and the test's own ASSERT_TRUE on Ready reports it.
    UIGame() : ScriptCallGame(UIAssets())
    {
        UIAddBuiltins();
        UIHeld().clear();
        // The cases map touches through view 0 drawing straight to the screen, as the room's
        // pointer coordinates follow the view only then: the post-processing object, which has the
        // view draw into its surface, goes.
        if (game.Ready())
        {
            Builtin("instance_destroy", {game::obj::o_PostProcessing.Ref()});
            Builtin("view_set_surface_id", {UIReal(0), UIReal(-1)});
        }
    }
    ~UIGame() { UIHeld().clear(); }

    // The camera of view 0, the view the pointer coordinates are mapped through. It is looked up
    // anew at each call, so a test may move or resize it between frames.
    RValue Camera() { return qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0); }

    // The bus events posted since the last drain, as their numbers, with the payloads kept.
    std::vector<int32_t> DrainBus(std::vector<RValue>* payloads = nullptr)
    {
        // Reads the game manager's message queue directly and takes messages until it is empty. A
        // test drains once before the action to drop what came earlier and once after it to see
        // what the action posted. Draining takes the messages away from the game as well.
        const RValue manager = Builtin("instance_find", {game::obj::o_GameManager.Ref(), UIReal(0)});
        const RValue queue = qfl::Get(qfl::Get(manager, game::var::mMessageBus), game::var::mEventQueue);
        std::vector<int32_t> events;
        while (gamefixture::Number(Builtin("ds_queue_size", {queue})) > 0)
        {
            const RValue message = Builtin("ds_queue_dequeue", {queue});
            events.push_back(gamefixture::Number(qfl::Get(message, game::var::evt)));
            // Payloads are appended in step with the events, so payloads[i] belongs to events[i]
            // as long as the caller passes an empty vector. The vector isn't cleared here.
            if (payloads != nullptr) payloads->push_back(qfl::Get(message, game::var::parameters));
        }
        return events;
    }
    int32_t Count(const std::vector<int32_t>& events, int32_t evt)
    {
        return static_cast<int32_t>(std::count(events.begin(), events.end(), evt));
    }
    void SetLocale(double locale)
    {
        // Writes the field on the running text manager and reloads nothing. The widgets are
        // expected to look at the locale while drawing, so a test sets it just before Draw and the
        // same widget can be drawn under several locales.
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), game::var::mLocale, UIReal(locale));
    }
};
} // namespace

TEST(GameUI, ElementsAndContainersPlaceByAnchorsAndWalkTheirChildrenInOrder)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    // A view of 640 x 320 makes the expected places round numbers: the centre line is at 320 and
    // the right edge at 640. The sums below are exact in a double, so EXPECT_EQ is enough.
    Builtin("camera_set_view_size", {ui.Camera(), UIReal(640), UIReal(320)});

    // A container with its top at 100, 200 high, for the vertical case.
    const RValue column = ui.New(game::cls::UIContainer, UIReal(100), UIReal(200));
    ui.SetAt(column, game::var::offset, 1, 100);
    struct LayoutCase
    {
        const char* what;
        bool container, inColumn;
        double width, hAnchor, vAnchor, ox, oy;
        double x, y;
    };
    // An offset counts inwards from the anchored edge: right with offset 10 is 640 - 10 = 630, and
    // the bottom of the column is 100 + 200, less 30 gives 270. A container also takes its own
    // width off: centred (640 - 200) / 2 = 220, right with offset 20 it is 640 - 20 - 200 = 420.
    const LayoutCase cases[] = {
        {"no parent, centred: half the view", false, false, 0, 1, 0, 0, 0, 320, 0},
        {"no parent, right, offset 10", false, false, 0, 2, 0, 10, 0, 630, 0},
        {"anchor 3 acts as right", false, false, 0, 3, 0, 10, 0, 630, 0},
        {"anchor -1 acts as right", false, false, 0, -1, 0, 10, 0, 630, 0},
        {"bottom, offset 30, in the column", false, true, 0, 0, 2, 0, 30, 0, 270},
        {"a 200-wide centred container", true, false, 200, 1, 0, 0, 0, 220, 0},
        {"the same container right, offset 20", true, false, 200, 2, 0, 20, 0, 420, 0},
        {"left, offset 7: the anchor line itself", true, false, 200, 0, 0, 7, 0, 7, 0},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue e = c.container ? ui.New(game::cls::UIContainer, UIReal(c.width), UIReal(50))
                                     : ui.New(game::cls::UIElement);
        UIGame::Set(e, game::var::hAnchor, UIReal(c.hAnchor));
        UIGame::Set(e, game::var::vAnchor, UIReal(c.vAnchor));
        ui.SetAt(e, game::var::offset, 0, c.ox);
        ui.SetAt(e, game::var::offset, 1, c.oy);
        // The parent has to be in place before the global position is asked for, since the anchors
        // then refer to the column's box instead of the view.
        if (c.inColumn) ui.Call(column, game::var::AddElement, e);
        EXPECT_EQ(Real(ui.Call(e, game::var::GetGlobalLeft)), c.x);
        EXPECT_EQ(Real(ui.Call(e, game::var::GetGlobalTop)), c.y);
        if (c.container) continue;
        // Until Update runs, x and y aren't derived from the anchors; this call copies the
        // computed place into the fields that drawing and hit tests read. Tests that set x and y
        // by hand therefore leave Update out.
        ui.Call(e, game::var::Update);
        EXPECT_EQ(UIGame::Num(e, game::var::x), c.x);
        EXPECT_EQ(UIGame::Num(e, game::var::y), c.y);
    }

    // Drawing: an invisible child is skipped, its later sibling drawn; an invisible container
    // draws none of its children.
    const RValue box = ui.New(game::cls::UIContainer, UIReal(180), UIReal(320));
    const int32_t looks[] = {kUIUp, kUIDown, kUIBar};
    std::vector<RValue> children;
    for (int32_t look : looks)
    {
        // Up and down look are the same sprite, so the sprite number in a draw call names the
        // child whatever its button state. The three different looks make the order and the gap
        // visible.
        children.push_back(ui.New(game::cls::UIButton, UISprite(look), UISprite(look)));
        ui.Call(box, game::var::AddElement, children.back());
    }
    // The middle child is the one hidden: if the walk stopped at the first invisible element
    // instead of skipping it, the third sprite would be missing from the calls.
    UIGame::Set(children[1], game::var::visible, qfl::Bool(false));
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        ui.Call(box, game::var::Draw);
        const auto drawn = recorder.CallsOf("draw_sprite_ext");
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].Real(0), kUIUp);
        EXPECT_EQ(drawn[1].Real(0), kUIBar);
        // Without this the two calls of the first Draw would still be in the recorder and the
        // check for an empty list would fail even though the hidden container draws nothing.
        recorder.Clear();
        UIGame::Set(box, game::var::visible, qfl::Bool(false));
        ui.Call(box, game::var::Draw);
        EXPECT_TRUE(recorder.Calls().empty());
    }

    // Every child's Update runs before any PostUpdate, with the container's argument handed on.
    const RValue logged = ui.New(game::cls::UIContainer, UIReal(10), UIReal(10));
    for (const char* name : {"a", "b"})
    {
        const RValue child = ui.New(game::cls::UIElement);
        UIGame::Set(child, game::var::mName, qfl::Text(name));
        // Replacing the members on the child's own struct works because the container calls its
        // children through their Update and PostUpdate members, so each child reports itself under
        // its mName.
        UIGame::Set(child, game::var::Update, gamefixture::BuiltinId("test_ui_update"));
        UIGame::Set(child, game::var::PostUpdate, gamefixture::BuiltinId("test_ui_postupdate"));
        ui.Call(logged, game::var::AddElement, child);
    }
    ui.Call(logged, game::var::Update);
    EXPECT_EQ(UILogged(), (std::vector<std::string>{"a:Update", "b:Update", "a:PostUpdate", "b:PostUpdate"}));

    // A list that shrinks while it is walked: the walk ends at its new end.
    gamefixture::Log().clear();
    const RValue shrinking = ui.New(game::cls::UIContainer, UIReal(10), UIReal(10));
    // Children added later join what is left of the list, so the second call does not start from
    // an empty container: s has survived the first walk and is still at index 0.
    auto addShrinking = [&](std::initializer_list<const char*> names)
    {
        for (const char* name : names)
        {
            const RValue child = ui.New(game::cls::UIElement);
            UIGame::Set(child, game::var::mName, qfl::Text(name));
            UIGame::Set(child, game::var::Update, gamefixture::BuiltinId("test_ui_shrink"));
            UIGame::Set(child, game::var::Draw, gamefixture::BuiltinId("test_ui_shrink"));
            UIGame::Set(child, game::var::PostUpdate, gamefixture::BuiltinId("test_ui_postupdate"));
            ui.Call(shrinking, game::var::AddElement, child);
        }
    };
    // Updating s removes u and t, so the walk finds one element left and ends; the PostUpdate pass
    // then meets s alone. A walk that had kept the starting size of 3 would read past the end of
    // the list.
    addShrinking({"s", "t", "u"});
    ui.Call(shrinking, game::var::Update);
    EXPECT_EQ(UILogged(), (std::vector<std::string>{"s:shrink", "s:PostUpdate"}));
    addShrinking({"v", "w"});
    gamefixture::Log().clear();
    // The list is now s, v, w. Drawing s removes w and v in the same way, so neither of them logs
    // a line and the drawing loop is shown to follow the current size too.
    ui.Call(shrinking, game::var::Draw);
    EXPECT_EQ(UILogged(), (std::vector<std::string>{"s:shrink"}));

    // Cleanup drops the list and leaves the children as they were.
    const RValue kept = children[0];
    // A value no layout above would give, so it shows that Cleanup neither resets nor places the
    // child again. The parent link and the hidden flag are checked for the same reason.
    UIGame::Set(kept, game::var::x, UIReal(12));
    ui.Call(box, game::var::Cleanup);
    EXPECT_EQ(UIGame::Num(kept, game::var::x), 12);
    EXPECT_TRUE(qfl::Equal(qfl::Get(kept, game::var::parent), box));
    EXPECT_FALSE(UIGame::Flag(children[1], game::var::visible));
    // The elements field still holds the list's id after Cleanup; what has to be gone is the list
    // behind that id. Nothing may walk the container after this point.
    EXPECT_FALSE(qfl::Truth(Builtin("ds_exists", {qfl::Get(box, game::var::elements), UIReal(2)})));
}

TEST(GameUI, AButtonsHitBoxIsItsSpritesBoundingBoxScaledAboutTheOriginAndMovedByItsMargins)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    struct BoxCase
    {
        double scale;
        double margin[4];
        double min[2], max[2];
    };
    // The margins are left, right, top and bottom, each added to its edge. In the third case the
    // left edge is 68 - 10 = 58, the right 132 + 10 = 142, the top stays at 168 and the bottom is
    // 232 - 20 = 212. Scale 2 doubles the reach from the origin: 100 - 64 = 36 and 100 + 64 = 164.
    const BoxCase cases[] = {
        {1, {0, 0, 0, 0}, {68, 168}, {132, 232}},
        {2, {0, 0, 0, 0}, {36, 136}, {164, 264}},
        {1, {-10, 10, 0, -20}, {58, 168}, {142, 212}},
    };
    for (const BoxCase& c : cases)
    {
        SCOPED_TRACE(c.scale);
        const RValue button = ui.New(game::cls::UIButton, UISprite(kUIUp), UISprite(kUIDown));
        // x and y are written directly and Update is left out, because Update would place the
        // button by its anchors and offset, here at 0, and overwrite them.
        UIGame::Set(button, game::var::x, UIReal(100));
        UIGame::Set(button, game::var::y, UIReal(200));
        UIGame::Set(button, game::var::scale, UIReal(c.scale));
        for (int32_t i = 0; i < 4; ++i)
            ui.SetAt(button, game::var::hitboxMargin, i, c.margin[i]);
        const RValue mn = ui.Call(button, game::var::GetMinPt), mx = ui.Call(button, game::var::GetMaxPt);
        EXPECT_EQ(Real(Builtin("array_get", {mn, UIReal(0)})), c.min[0]);
        EXPECT_EQ(Real(Builtin("array_get", {mn, UIReal(1)})), c.min[1]);
        EXPECT_EQ(Real(Builtin("array_get", {mx, UIReal(0)})), c.max[0]);
        EXPECT_EQ(Real(Builtin("array_get", {mx, UIReal(1)})), c.max[1]);
    }
}

// A button's update tests the box its GetMinPt and GetMaxPt members give: replaced by the corner
// methods of another button (bound to that one), a tap in the other button's box presses it, a tap
// in its own box does not.
TEST(GameUI, AButtonWithReplacedCornerMethodsTestsTheBoxTheyGive)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    using T = HostInputType;
    const RValue other = ui.New(game::cls::UIButton, UISprite(kUIUp), UISprite(kUIDown));
    // This button is given its place by hand and isn't updated, so its box stays at (268, 68) to
    // (332, 132), well away from the box of the button under test at (68, 168) to (132, 232).
    UIGame::Set(other, game::var::x, UIReal(300));
    UIGame::Set(other, game::var::y, UIReal(100));
    struct TapCase
    {
        const char* what;
        double x, y;
        bool pressed;
    };
    const TapCase cases[] = {
        {"a tap in the other button's box", 300, 100, true},
        {"a tap in the button's own box", 100, 200, false},
    };
    for (const TapCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue button = ui.New(game::cls::UIButton, UISprite(kUIUp), UISprite(kUIDown));
        ui.SetAt(button, game::var::offset, 0, 100);
        ui.SetAt(button, game::var::offset, 1, 200);
        RValue minPt, maxPt;
        // The method is bound to the other button, so when the tested button calls its own
        // GetMinPt member the function still runs with the other one as self and returns that
        // one's corner. Bound to nothing, or to the tested button, it would give the usual box.
        qfl::MakeMethod(&minPt, game::qfl_Script_GetMinPt_40_anon_40_100_40_UIButton_40_UIButton,
                        qfl::ToObject(other));
        qfl::MakeMethod(&maxPt, game::qfl_Script_GetMaxPt_40_anon_40_200_40_UIButton_40_UIButton,
                        qfl::ToObject(other));
        UIGame::Set(button, game::var::GetMinPt, minPt);
        UIGame::Set(button, game::var::GetMaxPt, maxPt);
        // The order used in all touch tests here: push the pointer event, run one frame so the
        // game takes it in, then call the widget's Update by hand. The widget isn't part of the
        // running game, so nothing else updates it.
        ui.Finger(T::FingerDown, 1, c.x, c.y);
        ui.game.Frames(1);
        ui.Call(button, game::var::Update);
        EXPECT_EQ(UIGame::Flag(button, game::var::isPressed), c.pressed);
        // The finger has to be up, and a frame run, before the next case: a finger still down
        // would make the next FingerDown no new press. The drain drops the event the press may
        // have posted.
        ui.Finger(T::FingerUp, 1, c.x, c.y);
        ui.game.Frames(1);
        ui.DrainBus();
    }
}

TEST(GameUI, ButtonsFollowThePointerScripts)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    using T = HostInputType;
    // The pushes of one step go in before a single frame runs, so the button sees them together in
    // one Update. That is how a move and a second finger's landing can fall into the same frame.
    struct Push
    {
        T type;
        int64_t finger;
        double x, y;
    };
    struct Step
    {
        std::vector<Push> pushes;
        bool pressed, down, released, touched;
        int32_t clicks, presses; // totals so far: OnClick calls, bus events 52
    };
    struct ScriptCase
    {
        const char* what;
        bool triggerOnRelease, activateOnDrag;
        std::vector<Step> steps;
    };
    // isPressed and isReleased last one update, isDown as long as a finger holds the button.
    // Fingers take pointer numbers in the order they land, so in the sixth case finger 4 is
    // pointer 3; the button stays down through it when finger 1 lifts, with no second press or
    // click. A finger that slides in counts as touching, and a press needs a landing inside unless
    // activateOnDrag is set. The far corner (132, 232) belongs to the box.
    const ScriptCase cases[] = {
        {"a press inside clicks at once",
         false,
         false,
         {{{{T::FingerDown, 1, 100, 200}}, true, true, false, true, 1, 1},
          {{}, false, true, false, true, 1, 1},
          {{{T::FingerUp, 1, 100, 200}}, false, false, true, false, 1, 1}}},
        {"triggerOnRelease clicks at the lift",
         true,
         false,
         {{{{T::FingerDown, 1, 100, 200}}, true, true, false, true, 0, 1},
          {{{T::FingerUp, 1, 100, 200}}, false, false, true, false, 1, 1}}},
        {"triggerOnRelease clicks when the finger slides off",
         true,
         false,
         {{{{T::FingerDown, 1, 100, 200}}, true, true, false, true, 0, 1},
          {{{T::FingerMove, 1, 10, 10}}, false, false, true, false, 1, 1}}},
        {"a touch sliding in only touches",
         false,
         false,
         {{{{T::FingerDown, 1, 10, 10}}, false, false, false, false, 0, 0},
          {{{T::FingerMove, 1, 100, 200}}, false, false, false, true, 0, 0}}},
        {"with activateOnDrag a touch sliding in presses",
         false,
         true,
         {{{{T::FingerDown, 1, 10, 10}}, false, false, false, false, 0, 0},
          {{{T::FingerMove, 1, 100, 200}}, true, true, false, true, 1, 1}}},
        {"pointer 0 lifts while pointer 3 is held inside",
         false,
         false,
         {{{{T::FingerDown, 1, 100, 200}}, true, true, false, true, 1, 1},
          {{{T::FingerDown, 2, 5, 5}, {T::FingerDown, 3, 6, 6}, {T::FingerDown, 4, 110, 210}},
           false,
           true,
           false,
           true,
           1,
           1},
          {{{T::FingerUp, 1, 100, 200}}, false, true, false, true, 1, 1},
          {{{T::FingerUp, 4, 110, 210}}, false, false, true, false, 1, 1}}},
        {"pointer 0 held inside blocks pointer 1's press of the same frame",
         false,
         false,
         {{{{T::FingerDown, 1, 10, 10}}, false, false, false, false, 0, 0},
          {{{T::FingerMove, 1, 100, 200}, {T::FingerDown, 2, 90, 190}}, false, false, false, true, 0, 0}}},
        {"the far corner is inside",
         false,
         false,
         {{{{T::FingerDown, 1, 132, 232}}, true, true, false, true, 1, 1}}},
        {"one unit past the far corner is outside",
         false,
         false,
         {{{{T::FingerDown, 1, 133, 200}}, false, false, false, false, 0, 0}}},
    };
    for (const ScriptCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue button = ui.New(game::cls::UIButton, UISprite(kUIUp), UISprite(kUIDown));
        // The offset is set rather than x and y, since each step calls Update and that places the
        // button at (100, 200) from it.
        ui.SetAt(button, game::var::offset, 0, 100);
        ui.SetAt(button, game::var::offset, 1, 200);
        UIGame::Set(button, game::var::triggerOnRelease, qfl::Bool(c.triggerOnRelease));
        UIGame::Set(button, game::var::activateOnDrag, qfl::Bool(c.activateOnDrag));
        UIGame::Set(button, game::var::OnClick, gamefixture::BuiltinId("test_ui_click"));
        UIGame::Set(button, game::var::arg, qfl::Text("go"));
        // The click log is left to grow during the steps of a case, so its size is already a
        // running total. The bus is emptied at each step, and that is why its count has to be
        // summed in presses.
        gamefixture::Log().clear();
        ui.DrainBus();
        int32_t presses = 0;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& s = c.steps[i];
            for (const Push& p : s.pushes)
                ui.Finger(p.type, p.finger, p.x, p.y);
            ui.game.Frames(1);
            ui.Call(button, game::var::Update);
            EXPECT_EQ(UIGame::Flag(button, game::var::isPressed), s.pressed);
            EXPECT_EQ(UIGame::Flag(button, game::var::isDown), s.down);
            // state picks the sprite and follows isDown rather than isPressed, so the down look
            // stays for as long as the button is held.
            EXPECT_EQ(UIGame::Num(button, game::var::state), s.down ? 1 : 0);
            EXPECT_EQ(UIGame::Flag(button, game::var::isReleased), s.released);
            EXPECT_EQ(UIGame::Flag(button, game::var::isTouched), s.touched);
            EXPECT_EQ(static_cast<int32_t>(UILogged("click:").size()), s.clicks);
            std::vector<RValue> payloads;
            const std::vector<int32_t> events = ui.DrainBus(&payloads);
            presses += ui.Count(events, 52);
            EXPECT_EQ(presses, s.presses);
            // A press posts an empty struct as its payload, not undefined: is_struct must hold and
            // the struct must have no names. A receiver can then read the parameters without
            // checking for a missing value first.
            for (size_t e = 0; e < events.size(); ++e)
                if (events[e] == 52)
                {
                    EXPECT_TRUE(qfl::Truth(Builtin("is_struct", {payloads[e]})));
                    EXPECT_EQ(gamefixture::Number(Builtin(
                                  "array_length", {Builtin("variable_struct_get_names", {payloads[e]})})),
                              0);
                }
        }
        for (const std::string& click : UILogged("click:"))
            EXPECT_EQ(click, "click:go");
        // Every finger lifts before the next case.
        for (int64_t finger = 1; finger <= 4; ++finger)
            ui.Finger(T::FingerUp, finger, 0, 0);
        // Several cases end with a finger still down, such as the one on the far corner. The lifts
        // at (0, 0) and the frames after them free the pointers, so that finger 1 is a fresh press
        // and pointer 0 again in the next case.
        ui.game.Frames(2);
    }
}

TEST(GameUI, InactiveButtonsShowTheirInactiveLookAndIgnoreTouchesWhileIgnoreInputOnlyIgnoresTouches)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    const RValue button = ui.New(game::cls::UIButton, UISprite(kUIUp), UISprite(kUIDown));
    ui.SetAt(button, game::var::offset, 0, 100);
    ui.SetAt(button, game::var::offset, 1, 200);
    BuiltinRecorder recorder({"draw_sprite_ext"});
    for (const bool inactive : {true, false})
    {
        SCOPED_TRACE(inactive ? "inactive" : "ignoring input");
        // The one expression serves both passes: the first sets active to false, the second sets
        // ignoreInput to true. The second pass also has to switch active back on, or the button
        // would still be inactive and the test would say nothing about ignoreInput.
        UIGame::Set(button, inactive ? game::var::active : game::var::ignoreInput, qfl::Bool(!inactive));
        if (!inactive) UIGame::Set(button, game::var::active, qfl::Bool(true));
        ui.Finger(HostInputType::FingerDown, 1, 100, 200);
        ui.game.Frames(1);
        ui.Call(button, game::var::Update);
        EXPECT_EQ(UIGame::Num(button, game::var::state), 0);
        EXPECT_FALSE(UIGame::Flag(button, game::var::isPressed));
        EXPECT_EQ(UIGame::Num(button, game::var::x), 100) << "the button is still placed";
        recorder.Clear();
        ui.Call(button, game::var::Draw);
        ASSERT_EQ(recorder.CallsOf("draw_sprite_ext").size(), 1u);
        // state is 0 in both passes, so the sprite can't come from it. An inactive button draws
        // the down sprite because it is inactive, while one that merely ignores input keeps its up
        // sprite.
        EXPECT_EQ(recorder.CallsOf("draw_sprite_ext")[0].Real(0), inactive ? kUIDown : kUIUp);
        ui.Finger(HostInputType::FingerUp, 1, 100, 200);
        ui.game.Frames(1);
    }
}

TEST(GameUI, TouchTestsTakeThePointerIntoViewSpaceOnceAlsoUnderACameraShake)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    // The pass without a shake is the control: there view and room coordinates are the same, so a
    // failure in the second pass alone points to the conversion.
    for (const double shake : {0.0, 7.0})
    {
        SCOPED_TRACE(shake);
        Builtin("camera_set_view_pos", {ui.Camera(), UIReal(shake), UIReal(shake)});
        const RValue button = ui.New(game::cls::UIButton, UISprite(kUIUp), UISprite(kUIDown));
        ui.SetAt(button, game::var::offset, 0, 100);
        ui.SetAt(button, game::var::offset, 1, 200);
        const RValue box = ui.New(game::cls::UICheckbox, UISprite(kUIUp), UISprite(kUIDown));
        ui.SetAt(box, game::var::offset, 0, 100);
        ui.SetAt(box, game::var::offset, 1, 200);
        // A container is placed by its top left corner and a button by its origin. The 64 x 64
        // panel at (68, 168) therefore covers the same area as the two widgets at (100, 200).
        const RValue panel = ui.New(game::cls::UIContainer, UIReal(64), UIReal(64));
        ui.SetAt(panel, game::var::offset, 0, 68);
        ui.SetAt(panel, game::var::offset, 1, 168);
        const RValue watcher = ui.New(game::cls::UIContainerTouchBehavior, panel);
        // Every box runs from (68, 168) to (132, 232) in the view. A touch at the view's (130, 230)
        // lies in the room at (137, 237) under the shake: outside the boxes unless the pointer is
        // taken into view space, and outside them again if the view position is added once more.
        ui.DrainBus();
        ui.Finger(HostInputType::FingerDown, 1, 130, 230);
        ui.game.Frames(1);
        // Makes sure that the built-in gives room coordinates, 137 for a touch at 130 under the
        // shake of 7. If it gave view coordinates already, the checks after it would pass without
        // testing the conversion.
        EXPECT_EQ(Real(Builtin("device_mouse_x", {UIReal(0)})), 130 + shake);
        ui.Call(button, game::var::Update);
        ui.Call(box, game::var::Update);
        ui.Call(watcher, game::var::Update);
        EXPECT_TRUE(UIGame::Flag(button, game::var::isPressed));
        EXPECT_TRUE(UIGame::Flag(box, game::var::isSelected));
        const std::vector<int32_t> events = ui.DrainBus();
        // The button's press posts an event of its own to the same queue, so the test counts
        // number 31 instead of comparing the whole list.
        EXPECT_EQ(ui.Count(events, 31), 1);
        // One unit past the panel's right edge posts nothing.
        ui.Finger(HostInputType::FingerUp, 1, 130, 230);
        ui.game.Frames(1);
        ui.Finger(HostInputType::FingerDown, 1, 133, 200);
        ui.game.Frames(1);
        ui.DrainBus();
        ui.Call(watcher, game::var::Update);
        EXPECT_EQ(ui.Count(ui.DrainBus(), 31), 0);
        ui.Finger(HostInputType::FingerUp, 1, 133, 200);
        ui.game.Frames(1);
    }
}

TEST(GameUI, TheMenuStacksHighlightsMovesSelectsAndFindsItsOptions)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    const RValue menu = ui.New(game::cls::SelectableOptionsContainer, UIReal(180), UIReal(200));
    // This option gets no tag, which the search for "" further down relies on. The meter carries
    // "music" and the last option "quit".
    ui.Call(menu, game::var::AddOption, qfl::Text("Play"), gamefixture::BuiltinId("test_ui_click"));
    const RValue meter =
        ui.Call(menu, game::var::AddMeterOption, qfl::Text("Music"), UIReal(0.5), qfl::Text("music"));
    ui.Call(menu, game::var::AddOption, qfl::Text("Quit"), gamefixture::BuiltinId("test_ui_click"),
            qfl::Text("quit"));
    const RValue elements = qfl::Get(menu, game::var::elements);
    auto option = [&](int32_t i) { return Builtin("ds_list_find_value", {elements, UIReal(i)}); };
    // Collects the flag of each option into one vector, so a comparison catches a second
    // highlighted option as well as a missing one. It reads the list's size at each call and so
    // also covers the option added later.
    auto highlighted = [&]
    {
        std::vector<bool> lit;
        for (int32_t i = 0; i < gamefixture::Number(Builtin("ds_list_size", {elements})); ++i)
            lit.push_back(UIGame::Flag(option(i), game::var::mIsHighlighted));
        return lit;
    };
    EXPECT_TRUE(qfl::Equal(option(1), meter));
    // Options are stacked by the height of those before them: a plain option takes 22 and a meter
    // 50, so the third one starts at 22 + 50 = 72.
    const double offsets[] = {0, 22, 72};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(ui.At(option(i), game::var::offset, 1), offsets[i]) << i;
    EXPECT_EQ(highlighted(), (std::vector<bool>{true, false, false}));
    ui.Call(menu, game::var::Update);
    EXPECT_EQ(UIGame::Num(option(2), game::var::y), 72);
    // Options are centred in the menu: half of its width of 180.
    EXPECT_EQ(UIGame::Num(option(2), game::var::x), 90);

    // NextOption wraps both ways and posts 27 each time.
    ui.DrainBus();
    struct Move
    {
        double step;
        int32_t index;
    };
    // Starting from index 0, one step back wraps to the last option, 2, one step on wraps to 0 and
    // another gives 1. The run ends on the meter, which the selection check below needs.
    for (const Move& m : {Move{-1, 2}, Move{1, 0}, Move{1, 1}})
    {
        ui.Call(menu, game::var::NextOption, UIReal(m.step));
        EXPECT_EQ(UIGame::Num(menu, game::var::mIndex), m.index);
        std::vector<bool> expected(3, false);
        expected[static_cast<size_t>(m.index)] = true;
        EXPECT_EQ(highlighted(), expected);
    }
    EXPECT_EQ(ui.DrainBus(), (std::vector<int32_t>{27, 27, 27}));

    // Selecting: the meter does nothing; a plain option runs its action once.
    gamefixture::Log().clear();
    ui.Call(menu, game::var::SelectCurrentOption);
    EXPECT_TRUE(UILogged("click:").empty());
    // Moves from the meter to "Quit", index 2. The later SetOption checks expect the index to be 2
    // as well, so a change here moves their starting point.
    ui.Call(menu, game::var::NextOption, UIReal(1));
    ui.Call(menu, game::var::SelectCurrentOption);
    EXPECT_EQ(UILogged("click:").size(), 1u);

    // Tags: "" gives the first untagged option; an unknown tag undefined.
    EXPECT_TRUE(qfl::Equal(ui.Call(menu, game::var::GetOptionByTag, qfl::Text("")), option(0)));
    EXPECT_TRUE(qfl::Equal(ui.Call(menu, game::var::GetOptionByTag, qfl::Text("quit")), option(2)));
    EXPECT_TRUE(qfl::IsUndefined(ui.Call(menu, game::var::GetOptionByTag, qfl::Text("nope"))));

    // SetOption on four options leaves only that one highlighted and posts nothing; an index
    // outside the list changes nothing.
    ui.Call(menu, game::var::AddOption, qfl::Text("Four"), qfl::Undefined());
    // Drops the 27 that the NextOption above posted; the check that SetOption is silent would
    // count it otherwise.
    ui.DrainBus();
    ui.Call(menu, game::var::SetOption, UIReal(2));
    EXPECT_EQ(highlighted(), (std::vector<bool>{false, false, true, false}));
    // With four options the valid indices are 0 to 3. The three values lie just below the range,
    // just past it and far beyond it, and each must leave both the highlight and mIndex alone
    // instead of wrapping as NextOption does.
    for (const double outside : {-1.0, 4.0, 9.0})
    {
        ui.Call(menu, game::var::SetOption, UIReal(outside));
        EXPECT_EQ(highlighted(), (std::vector<bool>{false, false, true, false}));
        EXPECT_EQ(UIGame::Num(menu, game::var::mIndex), 2);
    }
    EXPECT_TRUE(ui.DrainBus().empty());

    // One option: NextOption re-highlights it and still posts 27.
    const RValue single = ui.New(game::cls::SelectableOptionsContainer, UIReal(100), UIReal(100));
    ui.Call(single, game::var::AddOption, qfl::Text("Only"), qfl::Undefined());
    ui.Call(single, game::var::NextOption, UIReal(1));
    const RValue only = Builtin("ds_list_find_value", {qfl::Get(single, game::var::elements), UIReal(0)});
    EXPECT_TRUE(UIGame::Flag(only, game::var::mIsHighlighted));
    EXPECT_EQ(UIGame::Num(single, game::var::mIndex), 0);
    EXPECT_EQ(ui.DrainBus(), (std::vector<int32_t>{27}));

    // An empty menu: moving, selecting and setting do nothing (and post nothing).
    const RValue empty = ui.New(game::cls::SelectableOptionsContainer, UIReal(100), UIReal(100));
    ui.Call(empty, game::var::NextOption, UIReal(1));
    ui.Call(empty, game::var::SelectCurrentOption);
    ui.Call(empty, game::var::SetOption, UIReal(0));
    ui.Call(empty, game::var::Update);
    EXPECT_EQ(UIGame::Num(empty, game::var::mIndex), 0);
    EXPECT_TRUE(ui.DrainBus().empty());

    // The menu keeps a second list for its meters besides elements, and Cleanup has to free that
    // one too.
    ui.Call(menu, game::var::Cleanup);
    EXPECT_FALSE(qfl::Truth(Builtin("ds_exists", {qfl::Get(menu, game::var::_meterOptions), UIReal(2)})));
}

TEST(GameUI, TheHighlightedMeterFollowsTheHeldDirectionsOnRealTime)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    // "left" and "right" bound to the test's held set.
    for (const char* name : {"left", "right"})
    {
        RValue binding;
        // A binding here is a plain struct with a name and a CheckButton member. DefineButton
        // registers it under "left" or "right", the names the menu asks for, so these structs
        // answer in place of the real keys or buttons.
        QFLObject* b = RValue_NewStruct(&binding);
        Struct_InitPlain(b);
        qfl::Set(b, game::var::mName, qfl::Text(name));
        qfl::Set(b, game::var::CheckButton, gamefixture::BuiltinId("test_ui_held"));
        ui.F().CallMember(qfl::Global(game::glob::inputManager), game::var::DefineButton, qfl::Text(name),
                          binding);
    }

    const RValue menu = ui.New(game::cls::SelectableOptionsContainer, UIReal(180), UIReal(200));
    // The first option added is the highlighted one, so this meter reacts and the second should
    // not. It starts at the upper end, 1, so that pushing further right has nothing to change.
    const RValue meter = ui.Call(menu, game::var::AddMeterOption, qfl::Text("Sound"), UIReal(1));
    const RValue other = ui.Call(menu, game::var::AddMeterOption, qfl::Text("Music"), UIReal(0.25));
    for (const RValue& m : {meter, other})
        UIGame::Set(m, game::var::OnValueChanged, gamefixture::BuiltinId("test_ui_click"));
    struct Hold
    {
        const char* what;
        std::set<std::string> held;
        int32_t frames;
        double progress;
        int32_t changes;
    };
    // The rows run on the same meter, one after the other, so each starts from the progress the
    // last one left. At 1/64 s a frame, 32 frames make half a second, and a meter moving by 1 per
    // second goes from 1 to 0.5. A meter held at its limit or pulled both ways doesn't report a
    // change.
    const Hold holds[] = {
        {"right at 1: no change, no call", {"right"}, 4, 1, 0},
        {"both held: no change", {"left", "right"}, 4, 1, 0},
        {"left for 32 frames: 1 to 0.5, a call each frame", {"left"}, 32, 0.5, 32},
        {"nothing held", {}, 4, 0.5, 0},
    };
    for (const Hold& h : holds)
    {
        SCOPED_TRACE(h.what);
        UIHeld() = h.held;
        gamefixture::Log().clear();
        for (int32_t i = 0; i < h.frames; ++i)
        {
            // The frame has to come before dt2 is set: running it lets the game manager write dt2
            // anew, and the menu would then move by the frame's own time instead of 1/64 s.
            ui.game.Frames(1);
            // Frames of 1/64 s of real time (the menu reads dt2 as the game manager left it).
            qfl::SetGlobal(game::glob::dt2, UIReal(1.0 / 64));
            ui.Call(menu, game::var::Update);
        }
        EXPECT_NEAR(UIGame::Num(meter, game::var::mProgress), h.progress, 1e-12);
        EXPECT_EQ(static_cast<int32_t>(UILogged("click:").size()), h.changes);
        EXPECT_EQ(UIGame::Num(other, game::var::mProgress), 0.25) << "an unhighlighted meter ignores both";
    }
}

TEST(GameUI, OptionsWobbleOnGameplayTimeAndDrawShadowTextAndArrows)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    ui.SetLocale(0);
    const RValue option = ui.New(game::cls::SelectableOption);
    UIGame::Set(option, game::var::x, UIReal(90));
    UIGame::Set(option, game::var::y, UIReal(100));
    BuiltinRecorder recorder({"draw_text_transformed_color", "draw_sprite_ext", "draw_sprite"});
    // The final pass of each outlined text (its ninth call) is the text itself.
    auto texts = [&]
    {
        std::vector<BuiltinRecorder::Call> finals;
        const auto calls = recorder.CallsOf("draw_text_transformed_color");
        for (size_t i = 8; i < calls.size(); i += 9)
            finals.push_back(calls[i]);
        return finals;
    };
    auto arrows = [&] { return recorder.CallsOf("draw_sprite_ext"); };

    // A new option: no wobble, the shadow 3 below and first, no arrows.
    ui.Call(option, game::var::Draw);
    auto drawn = texts();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].Real(0), 90);
    EXPECT_EQ(drawn[0].Real(1), 103);
    EXPECT_EQ(drawn[0].Real(6), 0x1A1A1A);
    EXPECT_EQ(drawn[1].Real(0), 90);
    EXPECT_EQ(drawn[1].Real(1), 100);
    EXPECT_EQ(drawn[1].Real(6), 0xABBEA3);
    EXPECT_DOUBLE_EQ(drawn[1].Real(3), 0.6);
    EXPECT_TRUE(arrows().empty());

    // Highlighted: it grows and rises; the wobble holds while dt is 0, then fades in 1/3 s.
    ui.Call(option, game::var::OnHighlight);
    // dt, not dt2, drives the wobble, so the test controls its clock through this global. At 0 a
    // PostUpdate takes in the highlight without letting any time pass.
    qfl::SetGlobal(game::glob::dt, UIReal(0));
    ui.Call(option, game::var::PostUpdate);
    EXPECT_EQ(UIGame::Num(option, game::var::mActiveElapsed), 1);
    ui.Call(option, game::var::OnUnhighlight);
    struct Fade
    {
        double dt, elapsed, strength;
    };
    // The strength falls by 3 x dt: 1/6 s takes it from 1 to 0.5 and the next 1/6 s to 0, where it
    // stays instead of going negative. mElapsed runs on meanwhile, from 1 to 1.5. The first row,
    // with dt 0, shows that removing the highlight alone doesn't cut the wobble short.
    for (const Fade& f : {Fade{0, 1, 1}, Fade{1.0 / 6, 1 + 1.0 / 6, 0.5}, Fade{1.0 / 6, 1 + 2.0 / 6, 0},
                          Fade{1.0 / 6, 1.5, 0}})
    {
        qfl::SetGlobal(game::glob::dt, UIReal(f.dt));
        ui.Call(option, game::var::PostUpdate);
        EXPECT_NEAR(UIGame::Num(option, game::var::mElapsed), f.elapsed, 1e-12);
        EXPECT_NEAR(UIGame::Num(option, game::var::mActiveElapsed), f.strength, 1e-12);
    }
    recorder.Clear();
    ui.Call(option, game::var::Draw);
    EXPECT_EQ(texts()[1].Real(0), 90) << "the wobble is gone";

    // Arrows only while highlighted and mDrawArrows; an empty text puts them at px + bob and
    // px - 1 - bob, the right one mirrored.
    UIGame::Set(option, game::var::mText, qfl::Text(""));
    ui.Call(option, game::var::OnHighlight);
    qfl::SetGlobal(game::glob::dt, UIReal(0));
    ui.Call(option, game::var::PostUpdate);
    for (const bool withArrows : {false, true})
    {
        UIGame::Set(option, game::var::mDrawArrows, qfl::Bool(withArrows));
        recorder.Clear();
        ui.Call(option, game::var::Draw);
        drawn = texts();
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_DOUBLE_EQ(drawn[1].Real(3), 0.72) << "highlighted: 0.6 x 1.2";
        const double elapsed = UIGame::Num(option, game::var::mElapsed);
        // The same sine the option is expected to use, so the check follows mElapsed whatever it
        // is. At 1.5, for instance, the wobble is sin(30.2) x 0.5 = -0.469, which puts the text at
        // 97 - 0.469 = 96.531 and the arrows at 90.65 and 88.35.
        const double wobbleY = std::sin(elapsed * 20 + 0.2) * 0.5;
        EXPECT_NEAR(drawn[1].Real(1), 100 - 3 + wobbleY, 1e-9);
        // The shadow keeps its distance of 3 while the text rises and wobbles, so both must be
        // moved by the same amounts.
        EXPECT_NEAR(drawn[0].Real(1) - drawn[1].Real(1), 3, 1e-9);
        if (!withArrows)
        {
            EXPECT_TRUE(arrows().empty());
            continue;
        }
        ASSERT_EQ(arrows().size(), 2u);
        const double bob = std::sin(elapsed * 10);
        EXPECT_EQ(arrows()[0].Real(0), game::spr::spr_option_arrow);
        EXPECT_NEAR(arrows()[0].Real(2), 90 + bob, 1e-9);
        EXPECT_NEAR(arrows()[1].Real(2), 90 - 1 - bob, 1e-9);
        EXPECT_EQ(arrows()[0].Real(4), 1);
        // Argument 4 of draw_sprite_ext is the horizontal scale, and -1 flips the same arrow
        // sprite for the other side.
        EXPECT_EQ(arrows()[1].Real(4), -1);
    }

    // The highlighted meter's caption rises 3 but keeps its scale; the frame, fill and knob.
    const RValue meter = ui.New(game::cls::MeterOption);
    UIGame::Set(meter, game::var::x, UIReal(90));
    UIGame::Set(meter, game::var::y, UIReal(100));
    UIGame::Set(meter, game::var::mProgress, UIReal(0.5));
    for (const bool lit : {false, true})
    {
        SCOPED_TRACE(lit ? "highlighted" : "plain");
        ui.Call(meter, lit ? game::var::OnHighlight : game::var::OnUnhighlight);
        qfl::SetGlobal(game::glob::dt, UIReal(0));
        ui.Call(meter, game::var::PostUpdate);
        // Clearing inside the loop leaves just the calls of the last, highlighted Draw in the
        // recorder. The checks of the frame, fill and knob after the loop read those.
        recorder.Clear();
        ui.Call(meter, game::var::Draw);
        drawn = texts();
        ASSERT_EQ(drawn.size(), 2u);
        // The meter has let no time pass, so its mElapsed is still 1 and the caption sits at 97 +
        // sin(20.2) x 0.5 = 97.488 when highlighted.
        EXPECT_NEAR(drawn[1].Real(1), lit ? 100 - 3 + std::sin(20 + 0.2) * 0.5 : 100, 1e-9);
        EXPECT_DOUBLE_EQ(drawn[1].Real(3), 0.5);
        EXPECT_EQ(drawn[1].Real(6), lit ? 0x24CBDD : 0xABBEA3);
    }
    // The numbers hang together: the 100-wide frame is centred on x 90 and so starts at 40, 22
    // below the option's y. The fill starts 2 in and 2 down, at (42, 124), and is 0.5 x 96 = 48
    // long. The knob sits at the fill's end, 42 + 48 = 90, and 2 below its top.
    const auto frames = recorder.CallsOf("draw_sprite");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].Real(0), game::spr::spr_meter_base);
    EXPECT_EQ(frames[0].Real(2), 90 - 50);
    EXPECT_EQ(frames[0].Real(3), 122);
    const auto fill = recorder.CallsOf("draw_sprite_ext");
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(fill[0].Real(2), 42);
    EXPECT_EQ(fill[0].Real(3), 124);
    EXPECT_EQ(fill[0].Real(4), 48);
    EXPECT_EQ(fill[0].Real(7), 0x27ABD7);
    EXPECT_EQ(frames[1].Real(0), game::spr::spr_meter_knob);
    EXPECT_EQ(frames[1].Real(2), 90);
    EXPECT_EQ(frames[1].Real(3), 126);
}

TEST(GameUI, CheckboxesToggleOncePerTouchOnTheLandingFrame)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    const RValue box = ui.New(game::cls::UICheckbox, UISprite(kUIUp), UISprite(kUIDown));
    ui.SetAt(box, game::var::offset, 0, 100);
    ui.SetAt(box, game::var::offset, 1, 200);
    UIGame::Set(box, game::var::OnSelect, gamefixture::BuiltinId("test_ui_select"));
    using T = HostInputType;
    struct Step
    {
        const char* what;
        std::vector<std::pair<T, std::array<double, 3>>> pushes; // type, {finger, x, y}
        bool selected;
        std::vector<std::string> calls;
    };
    // The checkbox reacts to a new touch, not to a held one, and a second finger landing while the
    // first is still on it changes nothing. The logged pairs show that OnSelect runs with
    // isSelected already switched and state not yet; state has caught up by the end of Update.
    const Step steps[] = {
        {"a touch lands", {{T::FingerDown, {1, 100, 200}}}, true, {"select:1:0"}},
        {"it stays", {}, true, {}},
        {"a higher pointer lands beside the old touch", {{T::FingerDown, {2, 110, 210}}}, true, {}},
        {"both lift", {{T::FingerUp, {1, 100, 200}}, {T::FingerUp, {2, 110, 210}}}, true, {}},
        {"a touch on the far corner", {{T::FingerDown, {1, 132, 232}}}, false, {"select:0:1"}},
        {"it lifts", {{T::FingerUp, {1, 132, 232}}}, false, {}},
        {"a touch one past the corner", {{T::FingerDown, {1, 133, 232}}}, false, {}},
        {"it lifts", {{T::FingerUp, {1, 133, 232}}}, false, {}},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        gamefixture::Log().clear();
        // The finger number travels in the array of doubles with the coordinates, so it is cast
        // back to an integer for the push.
        for (const auto& [type, p] : s.pushes)
            ui.Finger(type, static_cast<int64_t>(p[0]), p[1], p[2]);
        ui.game.Frames(1);
        ui.Call(box, game::var::Update);
        EXPECT_EQ(UIGame::Flag(box, game::var::isSelected), s.selected);
        EXPECT_EQ(UIGame::Num(box, game::var::state), s.selected ? 1 : 0);
        EXPECT_EQ(UILogged("select:"), s.calls);
    }

    // SetSelected shows the selected sprite at once without OnSelect.
    gamefixture::Log().clear();
    // The steps above leave the box unselected, so this is a real change. Draw follows without an
    // Update in between, which means SetSelected itself must bring state up to date.
    ui.Call(box, game::var::SetSelected, qfl::Bool(true));
    EXPECT_TRUE(UILogged("select:").empty());
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        ui.Call(box, game::var::Draw);
        ASSERT_EQ(recorder.Calls().size(), 1u);
        EXPECT_EQ(recorder.Calls()[0].Real(0), kUIDown);
        EXPECT_EQ(recorder.Calls()[0].Real(2), 100);
        EXPECT_EQ(recorder.Calls()[0].Real(3), 200);
    }

    // Invisible or inactive: touches are ignored.
    for (const qfl::MemberName* off : {&game::var::visible, &game::var::active})
    {
        UIGame::Set(box, game::var::visible, qfl::Bool(true));
        UIGame::Set(box, game::var::active, qfl::Bool(true));
        UIGame::Set(box, *off, qfl::Bool(false));
        ui.Finger(T::FingerDown, 1, 100, 200);
        ui.game.Frames(1);
        ui.Call(box, game::var::Update);
        EXPECT_TRUE(UIGame::Flag(box, game::var::isSelected));
        EXPECT_TRUE(UILogged("select:").empty());
        // The lift makes the next pass's FingerDown a new press. With the finger still down, that
        // pass would see no toggle for the wrong reason.
        ui.Finger(T::FingerUp, 1, 100, 200);
        ui.game.Frames(1);
    }
}

TEST(GameUI, PromptsPlaceTheirTextAndGlyphByAnchorAndLocale)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    BuiltinRecorder recorder({"draw_text_transformed_color", "draw_sprite_ext"});
    struct PromptCase
    {
        const char* what;
        double anchor, locale, textScale;
        bool glyph;
    };
    // The glyph is the 100-wide bar sprite. Locales 0 and 11 draw the text at the prompt's y,
    // while 1 and 9 draw it lower by 8 x the text scale, so by 4 at 0.5.
    const PromptCase cases[] = {
        {"right, no glyph", 2, 0, 1, false},
        {"right, glyph", 2, 0, 1, true},
        {"centred, no glyph", 1, 0, 1, false},
        {"centred, glyph", 1, 0, 1, true},
        {"centred, glyph, Japanese", 1, 9, 0.5, true},
        {"right, no glyph, French", 2, 1, 0.5, false},
        {"right, no glyph, Vietnamese", 2, 11, 0.5, false},
    };
    for (const PromptCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ui.SetLocale(c.locale);
        const RValue prompt = ui.New(game::cls::UIButtonPrompt, c.glyph ? UISprite(kUIBar) : qfl::Undefined(),
                                     qfl::Text("Back"));
        UIGame::Set(prompt, game::var::hAnchor, UIReal(c.anchor));
        UIGame::Set(prompt, game::var::mTextScale, UIReal(c.textScale));
        UIGame::Set(prompt, game::var::x, UIReal(100));
        UIGame::Set(prompt, game::var::y, UIReal(50));
        recorder.Clear();
        ui.Call(prompt, game::var::Draw);
        // string_width measures in the font that is current at the moment, so the width is taken
        // after Draw has run. It is unscaled; the text scale, and in locale 9 a further 0.65, come
        // on top.
        const double tw =
            Real(Builtin("string_width", {qfl::Text("Back")})) * c.textScale * (c.locale == 9 ? 0.65 : 1);
        const double gw = c.glyph ? 100 : 0;
        const double lift = (c.locale == 0 || c.locale == 11) ? 0 : 8 * c.textScale;
        const auto texts = recorder.CallsOf("draw_text_transformed_color");
        ASSERT_FALSE(texts.empty());
        // A right-anchored text ends 4 short of the glyph: at 100 - 100 - 4 = -4 with the bar, and
        // at 96 without one. A centred text stays at x with a glyph and moves 6 to the right
        // without it.
        const double textX = c.anchor == 2 ? 100 - gw - 4 : (c.glyph ? 100 : 106);
        EXPECT_DOUBLE_EQ(texts.back().Real(0), textX);
        EXPECT_DOUBLE_EQ(texts.back().Real(1), 50 + lift);
        const auto glyphs = recorder.CallsOf("draw_sprite_ext");
        ASSERT_EQ(glyphs.size(), c.glyph ? 1u : 0u);
        if (c.glyph)
        {
            // The centred glyph stands half of the combined width plus 8 to the right of x. With a
            // text 40 wide that is 100 + (40 + 100) / 2 + 8 = 178.
            EXPECT_NEAR(glyphs[0].Real(2), c.anchor == 2 ? 100 : 100 + (tw + gw) * 0.5 + 8, 1e-9);
        }
    }
}

TEST(GameUI, TheScrollBoxDragsThrowsHoldsItsBandAndCancelsHeldButtons)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    // The throw and the scroll limits are worked out from the room's height, so it is fixed at 800
    // and read back to make sure that the write took effect. Another height would change the
    // expected numbers below.
    ASSERT_TRUE(qfl::SetBuiltin(g_pGlobal, game::builtin::room_height, UIReal(800)));
    ASSERT_EQ(Real(qfl::GetBuiltin(g_pGlobal, game::builtin::room_height)), 800);
    using T = HostInputType;

    // Dragging: 2 units a frame moves the target 2 and leaves a held button down; 3 cancels it
    // without a release or a click. dt 0 keeps the offset still, so only the target moves.
    const RValue box = ui.New(game::cls::UIVerticalScrollBox, UIReal(180), UIReal(300));
    const RValue button = ui.New(game::cls::UIButton, UISprite(kUIUp), UISprite(kUIDown));
    ui.SetAt(button, game::var::offset, 0, 90);
    ui.SetAt(button, game::var::offset, 1, 100);
    UIGame::Set(button, game::var::OnClick, gamefixture::BuiltinId("test_ui_click"));
    // With a click due at the release, a button that treated the cancelled touch as a lift would
    // log a click. The empty log after the drag shows that cancelling is a separate path.
    UIGame::Set(button, game::var::triggerOnRelease, qfl::Bool(true));
    ui.Call(box, game::var::AddElement, button);
    gamefixture::Log().clear();
    struct Drag
    {
        const char* what;
        T type;
        double y;
        double target, dragAmt;
        bool down;
    };
    // dragAmt is the movement of the last frame and the target adds them up: 2 + 2 + 3 = 7. The
    // button is cancelled by a single frame's movement of 3, not by the total, which has already
    // reached 4 with the button still down. At y 107 the finger is still inside the button, so
    // leaving the box isn't the cause.
    const Drag drags[] = {
        {"a touch lands", T::FingerDown, 100, 0, 0, true},
        {"2 down", T::FingerMove, 102, 2, 2, true},
        {"2 more", T::FingerMove, 104, 4, 2, true},
        {"3 more", T::FingerMove, 107, 7, 3, false},
    };
    for (const Drag& d : drags)
    {
        SCOPED_TRACE(d.what);
        ui.Finger(d.type, 1, 90, d.y);
        ui.game.Frames(1);
        // The box takes its time step as an argument, unlike the menu, which reads the global dt2.
        // With 0 the easing has no effect, so the button inside doesn't move away from the finger.
        ui.Call(box, game::var::Update, UIReal(0));
        EXPECT_EQ(UIGame::Num(box, game::var::targetOffsetY), d.target);
        EXPECT_EQ(UIGame::Num(box, game::var::dragAmt), d.dragAmt);
        EXPECT_EQ(UIGame::Flag(button, game::var::isDown), d.down);
        EXPECT_FALSE(UIGame::Flag(button, game::var::isReleased));
    }
    EXPECT_TRUE(UILogged("click:").empty());
    ui.Finger(T::FingerUp, 1, 90, 107);
    ui.game.Frames(2);

    // The release throws the target on by (2 |gap| / room height)^3 x gap.
    struct Throw
    {
        double offset, target, thrown;
    };
    // The gap is the target less the offset. For 100: (200 / 800)^3 = 0.015625, times 100 is
    // 1.5625, so the target goes to 101.5625. For 400 the factor is (800 / 800)^3 = 1, which adds
    // the whole gap: 100 + 400 = 500.
    for (const Throw& t : {Throw{0, 100, 101.5625}, Throw{-300, 100, 500}})
    {
        SCOPED_TRACE(t.target - t.offset);
        ui.Finger(T::FingerDown, 1, 90, 100);
        ui.game.Frames(1);
        // This call lets the box notice the touch, because a release throws just after a drag the
        // box has seen begin. The offset and target are set afterwards so that the landing doesn't
        // disturb them.
        ui.Call(box, game::var::DoDrag, UIReal(0));
        ui.SetAt(box, game::var::offset, 1, t.offset);
        UIGame::Set(box, game::var::targetOffsetY, UIReal(t.target));
        ui.Finger(T::FingerUp, 1, 90, 100);
        ui.game.Frames(1);
        ui.Call(box, game::var::DoDrag, UIReal(0));
        EXPECT_DOUBLE_EQ(UIGame::Num(box, game::var::targetOffsetY), t.thrown);
        // The extra frame lets the release pass before the next round puts the finger down again.
        ui.game.Frames(1);
    }

    // A 600-high box stops at target -400 (bottom at 200) and 600 (top at 600); the easing closes
    // dt x scrollSpeed of the gap.
    const RValue tall = ui.New(game::cls::UIVerticalScrollBox, UIReal(180), UIReal(600));
    // The target is held to its limits before the easing uses it. With dt 0.05 half of the gap is
    // closed, so the offsets are -200 and 300; easing towards the raw target first would give -500
    // and 500.
    for (const std::pair<double, double>& limit : {std::pair{-1000.0, -400.0}, std::pair{1000.0, 600.0}})
    {
        ui.SetAt(tall, game::var::offset, 1, 0);
        UIGame::Set(tall, game::var::targetOffsetY, UIReal(limit.first));
        ui.Call(tall, game::var::DoDrag, UIReal(0.05));
        EXPECT_EQ(UIGame::Num(tall, game::var::targetOffsetY), limit.second);
        EXPECT_DOUBLE_EQ(ui.At(tall, game::var::offset, 1), 0.5 * limit.second);
    }

    // Bottom-anchored: a finger moving down lowers the target.
    const RValue bottom = ui.New(game::cls::UIVerticalScrollBox, UIReal(180), UIReal(300));
    UIGame::Set(bottom, game::var::vAnchor, UIReal(2));
    // A bottom-anchored offset counts upwards from the bottom edge, so a finger moving 2 down on
    // the screen takes 2 off: 300 - 2 = 298.
    UIGame::Set(bottom, game::var::targetOffsetY, UIReal(300));
    ui.Finger(T::FingerDown, 1, 90, 100);
    ui.game.Frames(1);
    ui.Call(bottom, game::var::Update, UIReal(0));
    ui.Finger(T::FingerMove, 1, 90, 102);
    ui.game.Frames(1);
    ui.Call(bottom, game::var::Update, UIReal(0));
    EXPECT_EQ(UIGame::Num(bottom, game::var::targetOffsetY), 298);
    ui.Finger(T::FingerUp, 1, 90, 102);
    ui.game.Frames(1);

    // The touch behaviour: 31 once per new press inside, none while held or outside.
    const RValue panel = ui.New(game::cls::UIContainer, UIReal(100), UIReal(100));
    ui.SetAt(panel, game::var::offset, 0, 40);
    ui.SetAt(panel, game::var::offset, 1, 40);
    const RValue watcher = ui.New(game::cls::UIContainerTouchBehavior, panel);
    struct Watch
    {
        T type;
        double x, y;
        int32_t posts;
    };
    // The panel covers 40 to 140 both ways, with the far corner included, as the last entry shows.
    // A move inside while held posts nothing, and neither does a lift. The second landing, at x
    // 160, is outside.
    for (const Watch& w : {Watch{T::FingerDown, 50, 50, 1}, Watch{T::FingerMove, 60, 60, 0},
                           Watch{T::FingerUp, 60, 60, 0}, Watch{T::FingerDown, 160, 50, 0},
                           Watch{T::FingerUp, 160, 50, 0}, Watch{T::FingerDown, 140, 140, 1}})
    {
        ui.Finger(w.type, 1, w.x, w.y);
        ui.game.Frames(1);
        // The frame before this may have let the running game post messages of its own; draining
        // here leaves the watcher's Update as their only source for the count.
        ui.DrainBus();
        ui.Call(watcher, game::var::Update);
        EXPECT_EQ(ui.Count(ui.DrainBus(), 31), w.posts) << w.x << "," << w.y;
    }
}

TEST(GameUI, BarsTitlesAndDigitsDrawFromTheirFields)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    BuiltinRecorder recorder({"draw_sprite", "draw_sprite_ext", "draw_text_transformed_color"});

    const RValue bar = ui.New(game::cls::UIProgressBar, UISprite(kUIBar), game::spr::spr_pixel.Ref());
    // The bar takes the frame sprite's origin as its border: 100 wide less 4 on each side leaves
    // 92.
    EXPECT_EQ(UIGame::Num(bar, game::var::barLength), 92);
    UIGame::Set(bar, game::var::x, UIReal(90));
    UIGame::Set(bar, game::var::y, UIReal(20));
    for (const double progress : {0.0, 1.0})
    {
        UIGame::Set(bar, game::var::progress, UIReal(progress));
        recorder.Clear();
        ui.Call(bar, game::var::Draw);
        ASSERT_EQ(recorder.CallsOf("draw_sprite").size(), 1u);
        // The bar is centred on its x and y, and draw_sprite places a sprite by its origin. So the
        // origin of 4 is added and half the size taken off: 90 + 4 - 50 = 44 across and 20 + 4 - 4
        // = 20 down.
        EXPECT_EQ(recorder.CallsOf("draw_sprite")[0].Real(2), 90 + 4 - 50);
        EXPECT_EQ(recorder.CallsOf("draw_sprite")[0].Real(3), 20 + 4 - 4);
        ASSERT_EQ(recorder.CallsOf("draw_sprite_ext").size(), 1u);
        // The fill's horizontal scale is its length, 0 at no progress and 92 when full. An empty
        // bar still makes the call, with a scale of 0.
        EXPECT_EQ(recorder.CallsOf("draw_sprite_ext")[0].Real(4), 92 * progress);
    }

    const RValue title = ui.New(game::cls::TitleDisplay);
    qfl::SetGlobal(game::glob::dt2, UIReal(0.125));
    ui.Call(title, game::var::PostUpdate);
    ui.Call(title, game::var::PostUpdate);
    // Two updates of 0.125 s give 0.5, so the title's own clock runs at twice dt2.
    EXPECT_DOUBLE_EQ(UIGame::Num(title, game::var::mElapsed), 0.5);
    EXPECT_NEAR(ui.At(title, game::var::mSway, 0), 0.9589, 5e-5);
    EXPECT_NEAR(ui.At(title, game::var::mSway, 1), 0.9561, 5e-5);
    for (const double locale : {0.0, 1.0})
    {
        SCOPED_TRACE(locale);
        ui.SetLocale(locale);
        recorder.Clear();
        ui.Call(title, game::var::Draw);
        const auto calls = recorder.CallsOf("draw_text_transformed_color");
        ASSERT_FALSE(calls.empty());
        // The shadow is recognised by the alpha of the first recorded call, argument 10. It is
        // drawn before the text, offset by (6, 4) plus the sway, and in locale 0 but not in locale
        // 1.
        const bool shadow = calls[0].Real(10) == 0.25;
        EXPECT_EQ(shadow, locale == 0);
        if (shadow)
        {
            EXPECT_NEAR(calls[0].Real(0), 6 + ui.At(title, game::var::mSway, 0), 1e-12);
            EXPECT_NEAR(calls[0].Real(1), 4 + ui.At(title, game::var::mSway, 1), 1e-12);
            EXPECT_EQ(calls[0].Real(6), 0x1A1A1A);
        }
        EXPECT_EQ(calls.back().Text(2), "DEFAULT");
        EXPECT_EQ(calls.back().Real(6), 0x24CBDD);
    }

    // Digits: one unscaled width apart whatever the scale; a sign or a fraction is dropped.
    const RValue digits = ui.New(game::cls::BitmapDigits);
    struct DigitsCase
    {
        double value, scale;
        std::vector<double> frames;
        double end;
    };
    // Digits start at x 10 and are 16 apart, and Draw returns where the next one would go: 10 + 3
    // x 16 = 58 for 405. Zero still draws one digit. A fraction is cut off, not rounded, so 12.9
    // gives 1 and 2, and -3.5 draws a single 0.
    const DigitsCase cases[] = {
        {405, 1, {4, 0, 5}, 58}, {405, 2, {4, 0, 5}, 58}, {0, 1, {0}, 26},
        {-3.5, 1, {0}, 26},      {12.9, 1, {1, 2}, 42},
    };
    for (const DigitsCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        UIGame::Set(digits, game::var::scale, UIReal(c.scale));
        recorder.Clear();
        EXPECT_EQ(Real(ui.Call(digits, game::var::Draw, UIReal(c.value), UIReal(10), UIReal(7))), c.end);
        const auto drawn = recorder.CallsOf("draw_sprite_ext");
        ASSERT_EQ(drawn.size(), c.frames.size());
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            EXPECT_EQ(drawn[i].Real(0), game::spr::spr_digits);
            EXPECT_EQ(drawn[i].Real(1), c.frames[i]);
            EXPECT_EQ(drawn[i].Real(2), 10 + 16 * static_cast<double>(i));
            EXPECT_EQ(drawn[i].Real(3), 7);
            EXPECT_EQ(drawn[i].Real(4), c.scale);
        }
    }
}

TEST(GameUI, TheBasicTouchButtonsLayOutFromTheConfigurationAndKeepClearOfTheBottomStrip)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    auto make = [&]
    {
        // The order left, right, jump and movement zone is the order of init_basic_buttons'
        // parameters. The zone is built with the left and right buttons because it stands between
        // them.
        std::vector<RValue> set;
        for (int i = 0; i < 3; ++i)
            set.push_back(ui.New(game::cls::UIButton, game::spr::spr_btn_jump.Ref(),
                                 game::spr::spr_btn_jump_down.Ref()));
        set.push_back(ui.New(game::cls::MovementInputZone, UIReal(0), UIReal(0), set[0], set[1]));
        return set;
    };

    // With left undefined only the five globals change.
    const std::vector<RValue> idle = make();
    // Set to true beforehand so that the false expected below can come from nowhere but the call.
    qfl::SetGlobal(game::glob::leftRepeatPress, qfl::Bool(true));
    ui.F().Call(game::qfl_Script_init_basic_buttons, qfl::Undefined(), idle[1], idle[2], idle[3]);
    EXPECT_TRUE(qfl::IsUndefined(qfl::Global(game::glob::leftButton)));
    EXPECT_TRUE(qfl::Equal(qfl::Global(game::glob::rightButton), idle[1]));
    EXPECT_TRUE(qfl::Equal(qfl::Global(game::glob::jumpButton), idle[2]));
    EXPECT_FALSE(qfl::Truth(qfl::Global(game::glob::leftRepeatPress)));
    // The call returns before the layout when a control is missing: the right button still reads
    // touches itself and the zone keeps its initial width of 47.
    EXPECT_FALSE(UIGame::Flag(idle[1], game::var::ignoreInput));
    EXPECT_EQ(UIGame::Num(idle[3], game::var::mButtonWidth), 47);

    const RValue config =
        ui.F().CallMember(qfl::Global(game::glob::buttonConfigManager), game::var::GetConfig);
    const RValue resizer = Builtin("instance_find", {game::obj::o_ScreenResizer.Ref(), UIReal(0)});
    const double offsetY = Real(ui.F().Call(game::qfl_Script_get_offset_y));
    const double viewW = Real(Builtin("camera_get_view_width", {ui.Camera()}));
    struct LayoutCase
    {
        const char* what;
        double controls, size;
        bool tate;
        double hLeft, hRight, hJump, oLeft, oRight, oJump, base;
    };
    // The two movement buttons are 42 x size apart, so at 1.5 the outer one lies at 26 + 63 = 89.
    // Mirrored, they are anchored to the right edge and swap offsets, so the left button, 68 in
    // from that edge, is still to the left of the other at 26. In tate mode the height is a fixed
    // 80 without the screen's offset.
    const LayoutCase cases[] = {
        {"mode 0", 0, 1, false, 0, 0, 2, 26, 68, 40, 40 + offsetY},
        {"mirrored", 1, 1, false, 2, 2, 0, 68, 26, 40, 40 + offsetY},
        {"size 1.5", 0, 1.5, false, 0, 0, 2, 26, 26 + 63, 40, 40 + offsetY},
        {"tate", 0, 1, true, 0, 0, 2, 26, 68, 40, 80},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::controls, UIReal(c.controls));
        qfl::Set(qfl::ToObject(config), game::var::buttonSize, UIReal(c.size));
        qfl::Set(qfl::ToObject(resizer), game::var::mTateMode, qfl::Bool(c.tate));
        // The config is asked for again after controls and mTateMode have changed, as the manager
        // may then hand out a different one. Setting the size on both makes the case hold
        // whichever the layout reads.
        const RValue cfg =
            ui.F().CallMember(qfl::Global(game::glob::buttonConfigManager), game::var::GetConfig);
        qfl::Set(qfl::ToObject(cfg), game::var::buttonSize, UIReal(c.size));
        const std::vector<RValue> set = make();
        ui.F().Call(game::qfl_Script_init_basic_buttons, set[0], set[1], set[2], set[3]);
        EXPECT_TRUE(qfl::Equal(qfl::Global(game::glob::leftButton), set[0]));
        const double h[] = {c.hLeft, c.hRight, c.hJump}, o[] = {c.oLeft, c.oRight, c.oJump};
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(UIGame::Num(set[i], game::var::hAnchor), h[i]);
            EXPECT_EQ(UIGame::Num(set[i], game::var::vAnchor), 2);
            EXPECT_DOUBLE_EQ(ui.At(set[i], game::var::offset, 0), o[i]);
            EXPECT_DOUBLE_EQ(ui.At(set[i], game::var::offset, 1), c.base);
            EXPECT_EQ(UIGame::Num(set[i], game::var::scale), c.size);
            // The movement zone handles touches for left and right, so those two must ignore their
            // own; otherwise a touch would be counted twice.
            EXPECT_EQ(UIGame::Flag(set[i], game::var::ignoreInput), i < 2) << "the jump button reads touches";
            const double x = h[i] == 0 ? o[i] : viewW - o[i];
            EXPECT_DOUBLE_EQ(UIGame::Num(set[i], game::var::x), x);
        }
        EXPECT_DOUBLE_EQ(UIGame::Num(set[3], game::var::mButtonWidth), 47 * c.size);
        EXPECT_DOUBLE_EQ(UIGame::Num(set[3], game::var::mButtonHeight), 150 * c.size);
        // The zone is centred between the two buttons: at size 1 and unmirrored that is (26 + 68)
        // / 2 = 47.
        EXPECT_DOUBLE_EQ(UIGame::Num(set[3], game::var::x),
                         (UIGame::Num(set[0], game::var::x) + UIGame::Num(set[1], game::var::x)) / 2);
        EXPECT_DOUBLE_EQ(UIGame::Num(set[3], game::var::y), UIGame::Num(set[0], game::var::y));
    }
    // The last layout case leaves tate mode on. It is switched off before the screen's bottom is
    // read for the limit below.
    qfl::Set(qfl::ToObject(resizer), game::var::mTateMode, qfl::Bool(false));

    // The margins: the jump button's bottom edge 10 below the limit pulls both in by 10; above it
    // both go to 0; in tate mode and with one control missing nothing changes.
    const std::vector<RValue> set = make();
    const RValue jump = set[2], zone = set[3];
    // The strip to keep clear of is 30 high on a long screen and 16 on others, measured from the
    // bottom of the screen.
    const double limit = Real(ui.F().Call(game::qfl_Script_get_screen_bottom)) -
                         (qfl::Truth(ui.F().Call(game::qfl_Script_is_long_screen)) ? 30 : 16);
    // Index 3 is the bottom margin, and a negative value pulls the hit box's lower edge up.
    auto margins = [&] {
        return std::pair{ui.At(jump, game::var::hitboxMargin, 3), ui.At(zone, game::var::hitboxMargin, 3)};
    };
    struct MarginCase
    {
        const char* what;
        double below;
        bool tate, missing, reset;
        std::pair<double, double> result;
    };
    const MarginCase marginCases[] = {
        {"10 below the limit", 10, false, false, false, {-10, -10}},
        {"above the limit", -5, false, false, false, {0, 0}},
        {"tate", 10, true, false, false, {5, 5}},
        {"one missing", 10, false, true, false, {5, 5}},
        {"reset", 10, false, false, true, {0, 0}},
        {"reset, one missing", 10, false, true, true, {5, 5}},
    };
    for (const MarginCase& m : marginCases)
    {
        SCOPED_TRACE(m.what);
        qfl::Set(qfl::ToObject(resizer), game::var::mTateMode, qfl::Bool(m.tate));
        // Starting from 5 tells the outcomes apart: 5 means the call left the margin alone, 0 that
        // it was reset and -10 that it was pulled in. Starting from 0, an ignored call would look
        // like a reset.
        ui.SetAt(jump, game::var::hitboxMargin, 3, 5);
        ui.SetAt(zone, game::var::hitboxMargin, 3, 5);
        // spr_btn_jump is 32 high about its centre: its box's bottom lies 16 below y.
        UIGame::Set(jump, game::var::y, UIReal(limit + m.below - 16));
        const RValue second = m.missing ? qfl::Undefined() : zone;
        // Both functions take the same two controls and do nothing unless both are there, which is
        // why the jump button keeps its 5 when the zone is missing.
        ui.F().Call(m.reset ? game::qfl_Script_reset_button_margin : game::qfl_Script_adjust_button_margin,
                    jump, second);
        EXPECT_EQ(margins(), m.result);
    }
}

TEST(GameUI, WidgetsPaintTheirSpritesColoursAtPredictedPixels)
{
    UIGame ui;
    ASSERT_TRUE(ui.game.Ready());
    ui.game.LeaveSplash();
    ui.SetLocale(0);
    const RValue up = ui.New(game::cls::UIButton, UISprite(kUIUp), UISprite(kUIDown));
    ui.SetAt(up, game::var::offset, 0, 40);
    ui.SetAt(up, game::var::offset, 1, 40);
    const RValue down = ui.New(game::cls::UIButton, UISprite(kUIUp), UISprite(kUIDown));
    ui.SetAt(down, game::var::offset, 0, 130);
    ui.SetAt(down, game::var::offset, 1, 40);
    UIGame::Set(down, game::var::state, UIReal(1));
    // Without this, Update would find no finger on the button and put state back to 0, and the
    // down look would be gone before Draw.
    UIGame::Set(down, game::var::ignoreInput, qfl::Bool(true));
    const RValue box = ui.New(game::cls::UICheckbox, UISprite(kUIUp), UISprite(kUIDown));
    ui.SetAt(box, game::var::offset, 0, 40);
    ui.SetAt(box, game::var::offset, 1, 110);
    ui.Call(box, game::var::SetSelected, qfl::Bool(true));
    const RValue meter = ui.New(game::cls::MeterOption);
    UIGame::Set(meter, game::var::hAnchor, UIReal(1));
    ui.SetAt(meter, game::var::offset, 1, 150);
    UIGame::Set(meter, game::var::mProgress, UIReal(0.5));
    const RValue digits = ui.New(game::cls::BitmapDigits);
    // Three lines of 22 make the height of 66, with the first line at 240. The colour count at the
    // end relies on both numbers.
    const RValue menu = ui.New(game::cls::SelectableOptionsContainer, UIReal(180), UIReal(66));
    ui.SetAt(menu, game::var::offset, 1, 240);
    for (const char* text : {"AAAA", "BBBB", "CCCC"})
        ui.Call(menu, game::var::AddOption, qfl::Text(text), qfl::Undefined());
    ui.Call(menu, game::var::NextOption, UIReal(1));

    const RValue state = ui.game.State("widgets", false);
    // The widgets are drawn from a state's OnDraw because drawing has to happen inside the game's
    // own frame to reach the captured image. Each one is updated first, as its offset becomes a
    // position there.
    gamefixture::Hooks()["widgets:OnDraw"] = [&](QFLObject*)
    {
        for (const RValue& widget : {up, down, box, meter})
        {
            ui.Call(widget, game::var::Update);
            ui.Call(widget, game::var::PostUpdate);
            ui.Call(widget, game::var::Draw);
        }
        ui.Call(digits, game::var::Draw, UIReal(405), UIReal(100), UIReal(110));
        ui.Call(menu, game::var::Update);
        ui.Call(menu, game::var::Draw);
    };
    ui.F().CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState, state);
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    ui.game.Frames(2);
    const host::FrameImage frame = capture.Last();
    // The view holds a pointer to the local capture, so it must be removed before the capture goes
    // out of scope. The ASSERTs, which return early, come after it for that reason.
    EAGLView_Get()->RemoveSink(&capture);
    ASSERT_EQ(frame.width, 540);
    ASSERT_EQ(frame.height, 960);
    GLTest_WritePng(frame, "widgets");
    // A view unit is 3 x 3 pixels: read the middle pixel of the unit at (vx, vy).
    auto unit = [&](double vx, double vy, uint32_t colour)
    {
        return GLTest_RegionIs(frame, static_cast<int32_t>(vx) * 3 + 1, static_cast<int32_t>(vy) * 3 + 1, 1,
                               1, colour);
    };
    const uint32_t upColour = content::FrameColour(kUIUp, 0), downColour = content::FrameColour(kUIDown, 0);
    EXPECT_TRUE(unit(40, 40, upColour)) << "the up button";
    // A second point away from the centre: the button covers 8 to 71 in both directions, so (20,
    // 60) shows that the sprite is drawn at its full size and not just around its origin.
    EXPECT_TRUE(unit(20, 60, upColour));
    EXPECT_TRUE(unit(130, 40, downColour)) << "the button held down";
    EXPECT_TRUE(unit(40, 110, downColour)) << "the selected checkbox";
    // The meter under the caption: its frame at x 40..139, y 172..179, the fill 2 in and 2 down
    // (4 high, 48 long at 0.5), the knob 10 x 10 centred on the fill's end (90, 176).
    EXPECT_TRUE(unit(60, 174, 0xFF27ABD7u)) << "the fill left of the knob";
    // The point lies past the knob's right end at 95 and before the frame's at 139, so at a
    // progress of 0.5 the empty frame has to show there.
    EXPECT_TRUE(unit(110, 174, content::FrameColour(game::spr::spr_meter_base, 0)))
        << "the frame right of it";
    EXPECT_TRUE(unit(90, 176, content::FrameColour(game::spr::spr_meter_knob, 0))) << "the knob";
    // "405" from x 100: frames 4, 0 and 5 of the digit sheet, 16 apart.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(unit(100 + 16 * i + 8, 118,
                         content::FrameColour(game::spr::spr_digits, (i == 0) ? 4 : (i == 1 ? 0 : 5))))
            << "digit " << i;
    // The menu's highlight colour only in the line of option 1: line k's text and shadow lie
    // within 236 + 22k .. 258 + 22k (the highlighted line rises 3).
    int32_t lit[3] = {0, 0, 0};
    for (int32_t y = 236 * 3; y < (236 + 66) * 3; ++y)
        for (int32_t x = 0; x < frame.width; ++x)
        {
            // The mask drops the alpha byte. The index goes from pixel to view unit to line: row
            // 800 is unit 266, and (266 - 236) / 22 = 1. The last row, 905, is unit 301 and gives
            // 2, so the index stays within the three counters.
            if ((frame.Pixel(x, y) & 0xFFFFFFu) == 0x24CBDDu) ++lit[(y / 3 - 236) / 22];
        }
    EXPECT_EQ(lit[0], 0);
    EXPECT_GT(lit[1], 0);
    EXPECT_EQ(lit[2], 0);
    // The state is popped while the widgets still exist. Its OnDraw hook refers to them and to ui
    // by reference, so a frame run after they are gone must not call it.
    ui.F().CallMember(qfl::Global(game::glob::gameStateManager), game::var::PopState);
}
