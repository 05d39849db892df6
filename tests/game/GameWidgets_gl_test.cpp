// The second share of the game's UI widgets in the running game: text elements, the slider under
// pointer pushes, the page turner and its hooks, the scroll bar, image and flicker, the virtual
// joystick and the eight-direction entity, seen through their members and the built-in call
// recorder, and one frame per widget read back as pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
// The two directions need two names here: Real from gamefixture reads a script value as a number,
// while qfl::Real builds a script value from a number, so the latter goes by WReal throughout the
// file.
constexpr auto WReal = qfl::Real;

// The test sprites: a six-frame 8 x 8 head and a 20 x 20 body, both centred on their origin.
constexpr int32_t kWidgetHead = 2010, kWidgetBody = 2011;
// The head needs six frames because the entity picks one of the frames 0 to 5 from its angle. The
// body is larger than the head on each side of the shared origin (10 against 4), so a pixel 7
// units out from the origin shows the body alone; the flash check samples there.
content::TestAssets WidgetAssets()
{
    content::TestAssets assets;
    assets.sprites.push_back({{kWidgetHead, "spr_test_head", 6, 8, 8, 4, 4, 1.0f, 1}, 0, 0, 7, 7});
    assets.sprites.push_back({{kWidgetBody, "spr_test_body", 1, 20, 20, 10, 10, 1.0f, 1}, 0, 0, 19, 19});
    return assets;
}
// Turns a bare sprite number into the typed reference that script code receives for a sprite, so a
// test sprite can be passed or stored like one of the game's own.
RValue WidgetSprite(int32_t index)
{
    return game::Asset<game::AssetKind::Sprite>{index}.Ref();
}

// test_widget_log(arg): logs "<tag>:<arg>" with the tag in the caller's mName (the page of an
// OnPageUpdate call is logged by its own mName); test_widget_update logs "<mName>:Update".
void WidgetAddBuiltins()
{
    int32_t id = -1;
    // Each WidgetGame runs this in its constructor, so a later test in the same process can find
    // the names already registered. The three are added together, which is why finding the first
    // one is enough to return.
    if (Code_Function_Find("test_widget_turn", &id)) return;
    // Logs the argument the hook was called with. NextPage passes its direction, so a turn by -1
    // shows up as "turn:" followed by the text of -1; a call without arguments logs "turn:?"
    // instead of reading past the end of args.
    Code_Function_Add(
        "test_widget_turn",
        [](RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
        {
            result->Clear();
            gamefixture::Log().push_back("turn:" + (argc > 0 ? TextOf(args[0]) : std::string("?")));
        },
        -1);
    // The page arrives as the first argument, and its mName goes into the log. Names are given to
    // the pages by the test, so the log tells which page the turner handed over and in what order.
    Code_Function_Add(
        "test_widget_page",
        [](RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
        {
            result->Clear();
            gamefixture::Log().push_back(
                "hook:" + (argc > 0 ? TextOf(qfl::Get(args[0], game::var::mName)) : std::string("?")));
        },
        -1);
    // Takes the name from self, not from an argument. The entry is therefore right only if the
    // turner calls the page's Update bound to that page.
    Code_Function_Add(
        "test_widget_update",
        [](RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
        {
            result->Clear();
            gamefixture::Log().push_back(TextOf(qfl::Get(self, game::var::mName)) + ":Update");
        },
        -1);
}

// A running game with the test sprites loaded and the logging builtins registered. The base
// constructor runs first, so the builtins are added to a game that has already been set up; a test
// still has to assert game.Ready() before it uses anything else.
class WidgetGame : public gamefixture::ScriptCallGame
{
  public:
    WidgetGame() : ScriptCallGame(WidgetAssets()) { WidgetAddBuiltins(); }

    // Ends a block that may have left fingers down, so that the next block in the same test starts
    // without a held pointer. The two frames let the game take in the releases before new touches
    // arrive.
    void LiftAll()
    {
        for (int64_t finger = 1; finger <= 3; ++finger)
            Finger(HostInputType::FingerUp, finger, 0, 0);
        game.Frames(2);
    }
    // A state drawing through `draw` in its OnDraw, pushed for two frames; the last frame comes back.
    host::FrameImage DrawFrame(const std::string& name, const std::function<void()>& draw)
    {
        // The state's name is also the key of its draw hook, so the two strings must stay in step.
        // The same name is used for the PNG, which is why the callers pass distinct names.
        const RValue state = game.State(name, false);
        // The hook has to be in place before the push, or the first frame of the state would find
        // nothing to draw. It holds a copy of draw, but the callers' lambdas capture locals by
        // reference, so the hook must be erased before this method returns.
        gamefixture::Hooks()[name + ":OnDraw"] = [draw](QFLObject*) { draw(); };
        F().CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState, state);
        host::FrameCapture capture;
        // The view keeps a pointer to a local object here. It must be removed again before capture
        // goes out of scope, and the frame is copied out before that.
        EAGLView_Get()->AddSink(&capture);
        game.Frames(2);
        host::FrameImage frame = capture.Last();
        EAGLView_Get()->RemoveSink(&capture);
        // Popping the state before erasing its hook means that no frame runs with the state on top
        // and its hook gone.
        F().CallMember(qfl::Global(game::glob::gameStateManager), game::var::PopState);
        gamefixture::Hooks().erase(name + ":OnDraw");
        GLTest_WritePng(frame, name);
        return frame;
    }
    // The middle pixel of the view unit at (vx, vy).
    static uint32_t Unit(const host::FrameImage& frame, double vx, double vy)
    {
        // One view unit covers 3 x 3 pixels, as the 180-unit view is captured 540 wide. Unit 53
        // spans pixels 159 to 161 and is read at 160, away from the edges where a neighbouring
        // unit could bleed in. Fractions are cut off before the scaling, not after it.
        return frame.Pixel(static_cast<int32_t>(vx) * 3 + 1, static_cast<int32_t>(vy) * 3 + 1);
    }
};

// Channel c (0 red, 1 green, 2 blue) of a colour word.
int32_t WidgetChannel(uint32_t colour, int32_t c)
{
    // Red sits in the lowest byte: for 0xFF27ABD7, channel 0 is 0xD7, channel 1 is 0xAB and
    // channel 2 is 0x27. The mask also drops the alpha byte that the shift leaves above the
    // channel.
    return static_cast<int32_t>((colour >> (8 * c)) & 0xFFu);
}
} // namespace

// Goes from stored members to recorded draw calls. The members show how the constructors fill in
// their defaults, and the calls show which font and which text function those members lead to.
TEST(GameWidgets, TextElementsTakeTheirDefaultsAndDrawThroughTheOutlinedText)
{
    WidgetGame w;
    ASSERT_TRUE(w.game.Ready());
    // The locale selects the font of localised text: index 1 here is the same 1 that is used
    // further down to read the expected font from the text manager's mFont array.
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), game::var::mLocale, WReal(1));

    // Members: missing and undefined optional arguments take their defaults.
    const RValue plain = w.New(game::cls::UIText, qfl::Text("abc"), WReal(1));
    // Passing undefined explicitly must behave like leaving the argument out, so this object and
    // the one before it go through the same expectations.
    const RValue undef = w.New(game::cls::UIText, qfl::Text("abc"), WReal(2), qfl::Undefined(),
                               qfl::Undefined(), qfl::Undefined());
    for (const RValue& t : {plain, undef})
    {
        EXPECT_EQ(WidgetGame::Num(t, game::var::mTextHAlign), 1);
        EXPECT_EQ(WidgetGame::Num(t, game::var::mTextVAlign), 1);
        EXPECT_EQ(WidgetGame::Num(t, game::var::mColor), 0xFFFFFF);
        EXPECT_EQ(WidgetGame::Num(t, game::var::mOutlineOffset), 2);
        EXPECT_FALSE(WidgetGame::Flag(t, game::var::mToLocalize));
    }
    // The constructor divides the width by the scale: 100 / 0.5 gives an mWidth of 200. Text
    // wrapped at 200 and then drawn at half size fills the 100 units asked for.
    const RValue ext = w.New(game::cls::UITextExt, qfl::Text("a wrapped text"), WReal(0.5), WReal(10),
                             WReal(100), WReal(0), WReal(0), qfl::Bool(true));
    EXPECT_EQ(WidgetGame::Num(ext, game::var::mWidth), 200);
    EXPECT_EQ(WidgetGame::Num(ext, game::var::mTextHAlign), 0);
    EXPECT_TRUE(WidgetGame::Flag(ext, game::var::mToLocalize));
    // The division happens at construction, not on use. If it were repeated for the new scale,
    // mWidth would become 50.
    WidgetGame::Set(ext, game::var::mScale, WReal(2));
    EXPECT_EQ(WidgetGame::Num(ext, game::var::mWidth), 200) << "a later scale keeps the width";
    // Puts the scale back, because this same object is drawn later in the test.
    WidgetGame::Set(ext, game::var::mScale, WReal(0.5));
    // Mixes both ways of omitting an argument: the horizontal alignment is passed as undefined,
    // while the vertical alignment and the localisation flag are not passed at all.
    const RValue extDefaults =
        w.New(game::cls::UITextExt, qfl::Text("x"), WReal(2), WReal(10), WReal(100), qfl::Undefined());
    EXPECT_EQ(WidgetGame::Num(extDefaults, game::var::mTextHAlign), 1);
    EXPECT_EQ(WidgetGame::Num(extDefaults, game::var::mTextVAlign), 1);
    EXPECT_FALSE(WidgetGame::Flag(extDefaults, game::var::mToLocalize));

    // The recorder sees the calls of the listed functions alone, so an empty list of calls below
    // means that none of these five was reached, not that nothing ran.
    BuiltinRecorder recorder({"draw_set_font", "draw_set_halign", "draw_set_valign",
                              "draw_text_transformed_color", "draw_text_ext_transformed"});
    // The plain text: the default font, centred, eight outline passes in 0x1A1A1A then white.
    w.Call(plain, game::var::Draw);
    ASSERT_EQ(recorder.CallsOf("draw_set_font").size(), 1u);
    EXPECT_EQ(recorder.CallsOf("draw_set_font")[0].Real(0), game::fnt::fnt_main.index);
    EXPECT_EQ(recorder.CallsOf("draw_set_halign")[0].Real(0), 1);
    EXPECT_EQ(recorder.CallsOf("draw_set_valign")[0].Real(0), 1);
    // The text pass has to come last, since the eight offset outline passes would otherwise paint
    // over it. That is why index 8 is checked for white and index 0 for the outline colour.
    const auto passes = recorder.CallsOf("draw_text_transformed_color");
    ASSERT_EQ(passes.size(), 9u);
    // Argument 6 is the first of the four corner colours. The decimal value equals 0x1A1A1A: 26 *
    // 65536 + 26 * 256 + 26 = 1710618.
    EXPECT_EQ(passes[0].Real(6), 1710618) << "outline colour";
    EXPECT_EQ(passes[8].Real(6), 0xFFFFFF) << "the text itself";
    EXPECT_EQ(passes[8].Text(2), "abc");
    EXPECT_EQ(passes[8].Real(5), 0) << "angle";

    // Invisible: neither font nor alignment is set.
    recorder.Clear();
    // The visibility check must come before any draw state is touched. A hidden text that still
    // set its font or alignment would change how text drawn after it looks.
    WidgetGame::Set(plain, game::var::visible, qfl::Bool(false));
    w.Call(plain, game::var::Draw);
    EXPECT_TRUE(recorder.Calls().empty());

    // The wrapped, localised text: the language's font and the wrapped form.
    recorder.Clear();
    w.Call(ext, game::var::Draw);
    ASSERT_FALSE(recorder.CallsOf("draw_set_font").empty());
    const RValue font = w.F().Call(
        game::fn::array_get, qfl::Get(qfl::Global(game::glob::textManager), game::var::mFont), WReal(1));
    EXPECT_EQ(recorder.CallsOf("draw_set_font")[0].Real(0), Real(font));
    // Guards the comparison above. If the localised font and the default font were the same, that
    // comparison would also pass for a text that ignored the locale.
    EXPECT_NE(recorder.CallsOf("draw_set_font")[0].Real(0), game::fnt::fnt_main.index);
    EXPECT_EQ(recorder.CallsOf("draw_set_halign")[0].Real(0), 0);
    EXPECT_FALSE(recorder.CallsOf("draw_text_ext_transformed").empty());
    // Outline and text both have to use the wrapping call. A single pass through the plain form
    // would put an unwrapped line among the wrapped ones.
    EXPECT_TRUE(recorder.CallsOf("draw_text_transformed_color").empty());
}

// Drives sliders by hand, with a fresh one for each block so that no grab or value carries over.
// The geometry is the same throughout: an offset of (100, 50) puts the track at x 52 to 148 and
// the knob at y 54.
TEST(GameWidgets, TheSliderIsGrabbedInsideItsKnobAndFollowsOnlyThatPointer)
{
    WidgetGame w;
    ASSERT_TRUE(w.game.Ready());
    using T = HostInputType;
    auto make = [&]
    {
        const RValue s = w.New(game::cls::UISlider);
        w.SetAt(s, game::var::offset, 0, 100);
        w.SetAt(s, game::var::offset, 1, 50);
        return s;
    };
    // The order matters. The frame takes in the queued touches first, Update then works on that
    // input, and PostUpdate handles the pointer, as the grab test shows by calling it alone. A
    // touch sent before step is therefore seen within the same step.
    auto step = [&](const RValue& s)
    {
        w.game.Frames(1);
        w.Call(s, game::var::Update);
        w.Call(s, game::var::PostUpdate);
    };
    // A new slider: a full bar, the knob at the track's right end (track 52 to 148).
    {
        const RValue s = make();
        step(s);
        EXPECT_EQ(WidgetGame::Num(s, game::var::mProgress), 1);
        EXPECT_EQ(w.At(s, game::var::mKnobPos, 0), 148);
        EXPECT_EQ(w.At(s, game::var::mKnobPos, 1), 54);
        EXPECT_EQ(WidgetGame::Num(s, game::var::mKnobRadius), 5);
        EXPECT_FALSE(qfl::Truth(w.Call(s, game::var::IsSliding)));
    }
    // The grab radius: a pointer going down exactly 5 from the knob misses, 4.9 grabs (the pointer
    // is placed through the recorder: touches land on whole window points).
    for (const auto& [dy, grabs] : {std::pair{5.0, false}, std::pair{4.9, true}, std::pair{-4.9, true}})
    {
        // The pointer shares the knob's x of 148, so the distance to the knob is exactly |dy|.
        // With a radius of 5 the comparison is strict: 5.0 misses, while 4.9 grabs both above and
        // below.
        SCOPED_TRACE(dy);
        const RValue s = make();
        // Runs before the recorder takes over the pointer, so the knob already stands at (148, 54)
        // when the scripted press arrives.
        step(s);
        BuiltinRecorder recorder({"device_mouse_check_button_pressed", "device_mouse_x", "device_mouse_y"});
        recorder.Script("device_mouse_check_button_pressed", qfl::Bool(true));
        recorder.Script("device_mouse_x", WReal(148));
        recorder.Script("device_mouse_y", WReal(54 + dy));
        w.Call(s, game::var::PostUpdate);
        EXPECT_EQ(qfl::Truth(w.Call(s, game::var::IsSliding)), grabs);
    }
    // A finger slid onto the knob does not grab it.
    {
        const RValue s = make();
        // The press happens at x 20, far from the knob. When the finger reaches the knob it is
        // held but no longer newly pressed, and a grab needs the moment of pressing.
        w.Finger(T::FingerDown, 1, 20, 54);
        step(s);
        w.Finger(T::FingerMove, 1, 148, 54);
        step(s);
        step(s);
        EXPECT_FALSE(qfl::Truth(w.Call(s, game::var::IsSliding)));
        w.LiftAll();
    }
    // Dragging: left of the track 0 with the knob at 52, right of it 1, between in proportion; a
    // second finger moves nothing; lifting ends the slide and keeps the value.
    {
        const RValue s = make();
        step(s);
        w.Finger(T::FingerDown, 1, 148, 54);
        step(s);
        ASSERT_TRUE(qfl::Truth(w.Call(s, game::var::IsSliding)));
        struct Drag
        {
            double x, progress, knob;
        };
        // Progress is (x - 52) / 96, clamped to 0 and 1: x = 76 gives 24 / 96 = 0.25, x = 10 would
        // be negative and gives 0, x = 200 would exceed 1 and gives 1. The knob follows the
        // clamped value, so it stays on the track.
        for (const Drag& d : {Drag{10, 0, 52}, Drag{200, 1, 148}, Drag{76, 0.25, 76}})
        {
            SCOPED_TRACE(d.x);
            // The finger is at y 80, 26 below the knob and well outside its radius of 5. The
            // radius decides the grab alone; after that the slide follows x whatever the height.
            w.Finger(T::FingerMove, 1, d.x, 80);
            step(s);
            EXPECT_NEAR(WidgetGame::Num(s, game::var::mProgress), d.progress, 1e-6);
            EXPECT_NEAR(w.At(s, game::var::mKnobPos, 0), d.knob, 1e-6);
        }
        w.Finger(T::FingerDown, 2, 140, 54);
        step(s);
        // Had the slider followed this finger, x = 10 would have driven the progress to 0, so the
        // unchanged 0.25 shows that it kept to the pointer that grabbed it.
        w.Finger(T::FingerMove, 2, 10, 54);
        step(s);
        EXPECT_NEAR(WidgetGame::Num(s, game::var::mProgress), 0.25, 1e-6) << "the second finger";
        EXPECT_EQ(WidgetGame::Num(s, game::var::mInputIndex), 0);
        w.Finger(T::FingerUp, 1, 76, 80);
        step(s);
        EXPECT_FALSE(qfl::Truth(w.Call(s, game::var::IsSliding)));
        EXPECT_NEAR(WidgetGame::Num(s, game::var::mProgress), 0.25, 1e-6);
        // One more step after the release recomputes the knob from the stored progress: 52 + 0.25
        // * 96 = 76. It must not jump back to the end where it started.
        step(s);
        EXPECT_NEAR(w.At(s, game::var::mKnobPos, 0), 76, 1e-6);
        w.LiftAll();
    }
}

// Uses one turner through its whole life, from empty to cleaned up, with hooks that write to the
// shared log. The parts depend on each other: the page index left by one is the starting point of
// the next, and the log is cleared where only new entries should count.
TEST(GameWidgets, ThePageTurnerWrapsCallsItsHooksAndComparesTags)
{
    WidgetGame w;
    ASSERT_TRUE(w.game.Ready());
    const RValue turner = w.New(game::cls::UIPageTurner);
    // No page yet: Draw draws nothing, a turn keeps index 0 and calls no hook.
    WidgetGame::Set(turner, game::var::OnPageTurn, gamefixture::BuiltinId("test_widget_turn"));
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        w.Call(turner, game::var::Draw);
        w.Call(turner, game::var::NextPage, WReal(1));
        EXPECT_TRUE(recorder.Calls().empty());
    }
    EXPECT_EQ(WidgetGame::Num(turner, game::var::mPageIndex), 0);
    EXPECT_TRUE(gamefixture::Log().empty());

    const RValue offset = w.F().Call(game::fn::array_create, WReal(2), WReal(7));
    std::vector<RValue> pages;
    // The third page gets an undefined tag, which the turner treats as -1 when comparing.
    const RValue tags[] = {WReal(1), WReal(2), qfl::Undefined()};
    for (int32_t i = 0; i < 3; ++i)
    {
        pages.push_back(w.Call(turner, game::var::AddPage, WReal(100), WReal(50), WReal(1), WReal(2), offset,
                               qfl::Undefined(), tags[i]));
        // Names the page for the log and replaces its Update with the logging builtin, so the
        // order of updates can be read without any effect from the container's own Update.
        WidgetGame::Set(pages.back(), game::var::mName, qfl::Text(("p" + std::to_string(i)).c_str()));
        WidgetGame::Set(pages.back(), game::var::Update, gamefixture::BuiltinId("test_widget_update"));
    }
    EXPECT_EQ(Real(w.Call(turner, game::var::GetPageCount)), 3);
    EXPECT_EQ(std::string(qfl::ToObject(pages[0])->m_className), "UIContainer");
    EXPECT_EQ(WidgetGame::Num(pages[1], game::var::hAnchor), 1);
    EXPECT_EQ(WidgetGame::Num(pages[1], game::var::vAnchor), 2);
    EXPECT_EQ(w.At(pages[1], game::var::offset, 0), 7);

    // A constructor passed as a value builds the page.
    const RValue imageTurner = w.New(game::cls::UIPageTurner);
    RValue imageCtor;
    // Wraps the UIImage constructor as a method value without a bound self, the form in which
    // script code passes a constructor around. AddPage calls it in place of its default,
    // UIContainer.
    qfl::MakeMethod(&imageCtor, game::qfl_Script_UIImage, nullptr);
    const RValue imagePage =
        w.Call(imageTurner, game::var::AddPage, WReal(1), WReal(2), WReal(0), WReal(0), offset, imageCtor);
    EXPECT_EQ(std::string(qfl::ToObject(imagePage)->m_className), "UIImage");
    // AddPage was called here without a tag argument at all, and that too must compare equal to
    // -1.
    EXPECT_TRUE(qfl::Truth(w.Call(imageTurner, game::var::CompareCurrentPageTag, WReal(-1))));

    // Turns: the wrap is to the other end, not modular.
    struct Turn
    {
        double from, dir, to;
    };
    // A step past an end lands on the opposite end, however far it overshoots. From 0 by -2 the
    // result is 2 and from 2 by 2 it is 0, where modular arithmetic over three pages would give 1
    // in both cases.
    for (const Turn& t : {Turn{2, 1, 0}, Turn{0, -1, 2}, Turn{0, -2, 2}, Turn{2, 2, 0}, Turn{0, 1, 1}})
    {
        SCOPED_TRACE(std::to_string(t.from) + " by " + std::to_string(t.dir));
        gamefixture::Log().clear();
        // Writing the index directly moves the turner without calling the hook, so the log holds
        // the one entry made by NextPage.
        WidgetGame::Set(turner, game::var::mPageIndex, WReal(t.from));
        w.Call(turner, game::var::NextPage, WReal(t.dir));
        EXPECT_EQ(WidgetGame::Num(turner, game::var::mPageIndex), t.to);
        EXPECT_EQ(gamefixture::Log(), (std::vector<std::string>{"turn:" + TextOf(WReal(t.dir))}));
    }

    // Tags after one turn from page 0; an untagged page equals -1.
    WidgetGame::Set(turner, game::var::mPageIndex, WReal(0));
    // From page 0 this turn reaches page 1, whose tag is 2; the next one reaches the untagged page
    // 2. Tags and indices differ by one on purpose of the check: comparing with the index would
    // fail here.
    w.Call(turner, game::var::NextPage, WReal(1));
    EXPECT_TRUE(qfl::Truth(w.Call(turner, game::var::CompareCurrentPageTag, WReal(2))));
    EXPECT_FALSE(qfl::Truth(w.Call(turner, game::var::CompareCurrentPageTag, WReal(1))));
    w.Call(turner, game::var::NextPage, WReal(1));
    EXPECT_TRUE(qfl::Truth(w.Call(turner, game::var::CompareCurrentPageTag, WReal(-1))));

    // Update: the hook, then the page's own Update, for every page in order.
    gamefixture::Log().clear();
    // The hook is given the page and runs before that page's Update. Page 2 is current at this
    // point, yet pages 0 and 1 are updated as well, so updating does not depend on which page is
    // shown.
    WidgetGame::Set(turner, game::var::OnPageUpdate, gamefixture::BuiltinId("test_widget_page"));
    w.Call(turner, game::var::Update);
    EXPECT_EQ(gamefixture::Log(), (std::vector<std::string>{"hook:p0", "p0:Update", "hook:p1", "p1:Update",
                                                            "hook:p2", "p2:Update"}));

    // Draw: the current page only.
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        const RValue image = w.New(game::cls::UIImage, WidgetSprite(kWidgetHead));
        // The image goes onto page 1 while page 2 is current. The same Draw call therefore records
        // nothing at first and one sprite once the index is changed.
        w.Call(pages[1], game::var::AddElement, image);
        w.Call(turner, game::var::Draw);
        EXPECT_TRUE(recorder.Calls().empty()) << "page 2 is current";
        WidgetGame::Set(turner, game::var::mPageIndex, WReal(1));
        w.Call(turner, game::var::Draw);
        EXPECT_EQ(recorder.CallsOf("draw_sprite_ext").size(), 1u);
    }

    // Cleanup destroys the two lists and leaves the pages.
    const RValue list = qfl::Get(turner, game::var::mPages), tagList = qfl::Get(turner, game::var::mPageTags);
    w.Call(turner, game::var::Cleanup);
    // The 2 is the type code for a list. An existence check needs it because the different kinds
    // of data structure number their handles separately.
    EXPECT_FALSE(qfl::Truth(Builtin("ds_exists", {list, WReal(2)})));
    EXPECT_FALSE(qfl::Truth(Builtin("ds_exists", {tagList, WReal(2)})));
    // The turner owns its two lists but not the pages, so a page's own element list must survive.
    // Whoever still holds a page has to clean it up separately.
    EXPECT_TRUE(qfl::Truth(Builtin("ds_exists", {qfl::Get(pages[1], game::var::elements), WReal(2)})));
}

// Checks the geometry of the bar through the arguments of its draw calls. Three sprites are
// expected in a fixed order: the arrow at the top, the arrow at the bottom, and the knob last.
TEST(GameWidgets, TheScrollBarPlacesItsKnobByTheFractionAndDimsTheArrowAtAnEnd)
{
    WidgetGame w;
    ASSERT_TRUE(w.game.Ready());
    // The two constructor arguments are offsets from the bar's own y: with y at 20, 10 and 110
    // become the ends 30 and 130.
    const RValue bar = w.New(game::cls::UIScrollBar, WReal(10), WReal(110));
    w.SetAt(bar, game::var::offset, 0, 50);
    w.SetAt(bar, game::var::offset, 1, 20);
    w.Call(bar, game::var::Update);
    // top = 30, bottom = 130: the knob runs from 39 to 124.
    struct BarCase
    {
        const char* what;
        double start, end, curr;
        double knobY, upAlpha, downAlpha;
    };
    // The knob's y is 39 + fraction * 85, so halfway gives 39 + 42.5 = 81.5. In the empty range
    // the fraction would be 0 / 0; the knob goes to the start instead, and since the value equals
    // both ends, both arrows are dimmed.
    const BarCase cases[] = {
        {"at the start", 0, 10, 0, 39, 0.25, 1},
        {"at the end", 0, 10, 10, 124, 1, 0.25},
        {"halfway", 0, 10, 5, 81.5, 1, 1},
        {"an empty range", 4, 4, 4, 39, 0.25, 0.25},
    };
    BuiltinRecorder recorder({"draw_sprite_ext", "draw_sprite_stretched_ext"});
    for (const BarCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        recorder.Clear();
        // Draw reads the range and the current value itself, so changing them needs no new Update
        // as long as the bar has not moved.
        WidgetGame::Set(bar, game::var::mStart, WReal(c.start));
        WidgetGame::Set(bar, game::var::mEnd, WReal(c.end));
        WidgetGame::Set(bar, game::var::mCurr, WReal(c.curr));
        w.Call(bar, game::var::Draw);
        const auto sprites = recorder.CallsOf("draw_sprite_ext");
        ASSERT_EQ(sprites.size(), 3u);
        EXPECT_EQ(sprites[0].Real(1), 0);
        EXPECT_EQ(sprites[0].Real(3), 30);
        EXPECT_EQ(sprites[0].Real(8), c.upAlpha);
        EXPECT_EQ(sprites[1].Real(1), 1);
        EXPECT_EQ(sprites[1].Real(3), 130);
        EXPECT_EQ(sprites[1].Real(8), c.downAlpha);
        EXPECT_EQ(sprites[2].Real(2), 50);
        // A not-a-number result is tested by itself, so a division by the empty range is reported
        // as such and not just as a wrong position.
        EXPECT_FALSE(std::isnan(sprites[2].Real(3)));
        EXPECT_DOUBLE_EQ(sprites[2].Real(3), c.knobY);
        // The knob's tint is the light grey 0xE3E3E3, which is 14935011 in decimal.
        EXPECT_EQ(sprites[2].Real(7), 14935011);
        const auto track = recorder.CallsOf("draw_sprite_stretched_ext");
        ASSERT_EQ(track.size(), 1u);
        // The track is 4 wide and centred on x 50, hence 48. It starts 3 below the top arrow's
        // position and is 95 high, so it ends at 128, 2 short of the bottom arrow's position.
        EXPECT_EQ(track[0].Real(2), 48);
        EXPECT_EQ(track[0].Real(3), 33);
        EXPECT_EQ(track[0].Real(4), 4);
        EXPECT_EQ(track[0].Real(5), 95);
        EXPECT_EQ(track[0].Real(7), 0.15);
    }
}

// The flicker toggles its elements every 0.1 s of dt2 and runs for 1 s by default. The time steps
// are fed in by hand, so the moment of each toggle is known exactly.
TEST(GameWidgets, ImagesDrawPlainlyAndTheFlickerBlinksOnUnscaledTime)
{
    WidgetGame w;
    ASSERT_TRUE(w.game.Ready());
    const RValue image = w.New(game::cls::UIImage, WidgetSprite(kWidgetHead));
    w.SetAt(image, game::var::offset, 0, 30);
    w.Call(image, game::var::Update);
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        w.Call(image, game::var::Draw);
        const auto drawn = recorder.CallsOf("draw_sprite_ext");
        ASSERT_EQ(drawn.size(), 1u);
        // These are the arguments of draw_sprite_ext in order: sprite, frame, x, y, the two
        // scales, rotation, colour and alpha. Only the sprite and the x of 30 come from the test;
        // the others are an image's defaults.
        const double expected[] = {kWidgetHead, 0, 30, 0, 1, 1, 0, 0xFFFFFF, 1};
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(drawn[0].Real(i), expected[i]) << "argument " << i;
    }

    const RValue a = w.New(game::cls::UIElement), b = w.New(game::cls::UIElement);
    // The array has three places, and the middle one stays undefined. The flicker has to step over
    // such a gap and still reach the element behind it.
    const RValue elements = w.F().Call(game::fn::array_create, WReal(3), qfl::Undefined());
    w.F().Call(game::fn::array_set, elements, WReal(0), a);
    w.F().Call(game::fn::array_set, elements, WReal(2), b);
    const RValue flicker = w.New(game::cls::UIFlickerBehavior, elements);
    // Besides returning the visibility, this checks that both elements agree, so each use also
    // confirms that the element after the gap is switched together with the first.
    auto shown = [&]
    {
        const bool va = WidgetGame::Flag(a, game::var::visible), vb = WidgetGame::Flag(b, game::var::visible);
        EXPECT_EQ(va, vb);
        return va;
    };
    // Frames of unscaled time; dt stays 0 (paused) and does not matter.
    auto run = [&](double step, int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i)
        {
            // dt is held at 0 as in a paused game. If the flicker counted dt instead of dt2, none
            // of the toggles below would happen.
            qfl::SetGlobal(game::glob::dt, WReal(0));
            qfl::SetGlobal(game::glob::dt2, WReal(step));
            w.Call(flicker, game::var::Update);
        }
    };
    w.Call(flicker, game::var::Flicker);
    EXPECT_TRUE(qfl::Truth(w.Call(flicker, game::var::IsFlickering)));
    run(0.05, 2);
    EXPECT_FALSE(shown()) << "after 0.1 s";
    run(0.05, 2);
    EXPECT_TRUE(shown()) << "after 0.2 s";
    run(0.05, 2);
    EXPECT_FALSE(shown());
    // The elements are hidden at this moment. A restart has to show them first and reset the
    // elapsed time, or the new blink would begin in the wrong phase.
    w.Call(flicker, game::var::Flicker);
    EXPECT_TRUE(shown()) << "a restart shows at once";
    EXPECT_EQ(WidgetGame::Num(flicker, game::var::mFlickerDuration), 1);
    EXPECT_EQ(WidgetGame::Num(flicker, game::var::mElapsed), 0);
    run(0.05, 1);
    w.Call(flicker, game::var::StopFlickering);
    EXPECT_TRUE(shown());
    EXPECT_FALSE(qfl::Truth(w.Call(flicker, game::var::IsFlickering)));

    // A blink at a steady 60 fps: ten toggles, shown at the end, idle.
    w.Call(flicker, game::var::Flicker);
    int32_t toggles = 0;
    bool last = shown();
    // 70 frames make about 1.17 s, enough for the whole blink and some idle frames after it. One
    // toggle per 0.1 s gives ten in 1 s, an even number, so the elements end as they began.
    for (int32_t i = 0; i < 70; ++i)
    {
        run(1.0 / 60, 1);
        if (shown() != last) ++toggles;
        last = shown();
    }
    EXPECT_EQ(toggles, 10);
    EXPECT_TRUE(shown());
    EXPECT_FALSE(qfl::Truth(w.Call(flicker, game::var::IsFlickering)));

    // Uneven frames whose countdown lands on 0 after a hidden (odd) toggle: the blink still ends
    // with the elements shown. 0.05, then eight of 0.1 (a toggle each), then 0.15 (the ninth).
    w.Call(flicker, game::var::Flicker);
    run(0.05, 1);
    run(0.1, 8);
    run(0.15, 1);
    run(1.0 / 60, 5);
    EXPECT_TRUE(shown());
    EXPECT_FALSE(qfl::Truth(w.Call(flicker, game::var::IsFlickering)));
    // The remaining time stops at exactly 0 and does not run on below it during the idle frames.
    EXPECT_EQ(WidgetGame::Num(flicker, game::var::mFlickerDuration), 0);
}

namespace
{
// A joystick made in the running game while the display reports 960 pixels at `dpi` and a GUI 540
// wide.
RValue WidgetJoystick(WidgetGame&, double dpi)
{
    // The scripted display values last as long as this local recorder, that is, for the creation
    // of the instance. A joystick therefore has to take its sizes from the display when it is
    // created; later frames see the real functions again.
    BuiltinRecorder recorder(
        {"window_get_width", "display_get_width", "display_get_dpi_x", "display_get_gui_width"});
    recorder.Script("window_get_width", WReal(960));
    recorder.Script("display_get_width", WReal(960));
    recorder.Script("display_get_dpi_x", WReal(dpi));
    recorder.Script("display_get_gui_width", WReal(540));
    return Builtin("instance_create_depth",
                   {WReal(0), WReal(0), WReal(0), game::obj::o_VirtualJoystick.Ref()});
}
// The position is a built-in variable of the instance and not a script member, so it is read
// through GetBuiltin. For the joystick it is the pivot.
double WidgetX(const RValue& instance)
{
    return Real(qfl::GetBuiltin(qfl::ToObject(instance), game::builtin::x));
}
// As for x; y grows downwards, so a position higher on the screen has the smaller value.
double WidgetY(const RValue& instance)
{
    return Real(qfl::GetBuiltin(qfl::ToObject(instance), game::builtin::y));
}
} // namespace

// After the sizes are checked, one joystick lives through a single long touch. Each block starts
// from the knob position left by the one before, so blocks that disturb it end by moving the
// finger back to (145, 200).
TEST(GameWidgets, TheJoystickFollowsTheFirstFingerWithinItsTravelAndADeadZone)
{
    WidgetGame w;
    ASSERT_TRUE(w.game.Ready());
    using T = HostInputType;
    // A density of 0 or below cannot be used for sizes, and the results must then equal those at
    // 160.
    for (double dpi : {160.0, 0.0, -3.0})
    {
        SCOPED_TRACE(dpi);
        const RValue j = WidgetJoystick(w, dpi);
        // The ratio is 160 dots per inch scaled from 960 display pixels to a GUI 540 wide: 160 *
        // 540 / 960 = 90. The other sizes are fixed shares of it: 0.25 for the travel (22.5), 0.45
        // for the knob (40.5) and 0.7 for the ring (63).
        EXPECT_EQ(WidgetGame::Num(j, game::var::cRatio), 90);
        EXPECT_DOUBLE_EQ(WidgetGame::Num(j, game::var::cMaxDistFromPivot), 22.5);
        const RValue radii = w.Call(j, game::var::GetRadii);
        EXPECT_DOUBLE_EQ(Real(Builtin("array_get", {radii, WReal(0)})), 40.5);
        EXPECT_DOUBLE_EQ(Real(Builtin("array_get", {radii, WReal(1)})), 63);
        EXPECT_EQ(Real(w.Call(j, game::var::GetJoystickX)), 0);
        // A knob half the travel right and a whole travel up: the same outputs at every density.
        WidgetGame::Set(j, game::var::mButtonX, WReal(WidgetX(j) + 11.25));
        WidgetGame::Set(j, game::var::mButtonY, WReal(WidgetY(j) - 22.5));
        EXPECT_NEAR(Real(w.Call(j, game::var::GetJoystickX)), 0.5, 1e-9);
        EXPECT_NEAR(Real(w.Call(j, game::var::GetJoystickY)), -1, 1e-9);
        WidgetGame::Set(j, game::var::mButtonX, WReal(WidgetX(j)));
        WidgetGame::Set(j, game::var::mButtonY, WReal(WidgetY(j)));
        // The joystick made at 160 stays and the other two are destroyed. This leaves a single
        // instance for the lookup by index 0 after the loop, and no second one that would react to
        // the same finger.
        if (dpi != 160.0) Builtin("instance_destroy", {j});
    }
    const RValue j = Builtin("instance_find", {game::obj::o_VirtualJoystick.Ref(), WReal(0)});
    auto outputs = [&] {
        return std::pair{Real(w.Call(j, game::var::GetJoystickX)), Real(w.Call(j, game::var::GetJoystickY))};
    };
    auto knob = [&] {
        return std::pair{WidgetGame::Num(j, game::var::mButtonX), WidgetGame::Num(j, game::var::mButtonY)};
    };
    // Unlike the slider, the joystick is an instance that the game steps itself, so one frame
    // after the touch is all that is needed to make it react.
    auto finger = [&](T type, int64_t id, double x, double y)
    {
        w.game.Touch(type, x, y, id);
        w.game.Frames(1);
    };

    // A new touch moves the pivot to the finger, with the knob on top of it, so the outputs start
    // at zero wherever the finger lands.
    finger(T::FingerDown, 1, 100, 200);
    EXPECT_EQ(WidgetX(j), 100);
    EXPECT_EQ(WidgetY(j), 200);
    EXPECT_EQ(knob(), (std::pair{100.0, 200.0}));
    EXPECT_EQ(outputs(), (std::pair{0.0, 0.0}));

    auto outputsNear = [&](double x, double y)
    {
        const auto [ox, oy] = outputs();
        return std::abs(ox - x) < 1e-6 && std::abs(oy - y) < 1e-6;
    };
    finger(T::FingerMove, 1, 145, 200);
    EXPECT_EQ(WidgetX(j), 100) << "the pivot stays";
    EXPECT_NEAR(knob().first, 122.5, 1e-9);
    EXPECT_TRUE(outputsNear(1, 0)) << "twice the travel right";
    // The finger is 60 away on both axes. The offset is shortened to the travel along its own
    // direction; clamping each axis separately would give outputs of (1, 1), a length of about
    // 1.41.
    finger(T::FingerMove, 1, 160, 260);
    EXPECT_LE(std::hypot(outputs().first, outputs().second), 1 + 1e-9) << "a diagonal beyond the travel";
    EXPECT_NEAR(std::hypot(knob().first - 100, knob().second - 200), 22.5, 1e-6);

    // Fractions of the travel, placed through the recorder (touches land on whole points): the dead
    // zone includes its bound.
    {
        BuiltinRecorder recorder({"mouse_check_button", "device_mouse_x_to_gui", "device_mouse_y_to_gui"});
        recorder.Script("mouse_check_button", qfl::Bool(true));
        struct Move
        {
            const char* what;
            double x, y, outX, outY;
        };
        // With a travel of 22.5, the bound of 10 % is 2.25. The zone works per axis: 2.25 up and
        // 2.25 left is 14 % away in a straight line and still gives 0. Beyond the bound the output
        // is not rescaled: 2.475 to the left gives -0.11, not a value starting again from 0.
        const Move moves[] = {
            {"5 % of the travel", 101.125, 200, 0, 0},
            {"exactly 10 %", 102.25, 200, 0, 0},
            {"exactly 10 % up and left", 97.75, 197.75, 0, 0},
            {"20 % down", 100, 204.5, 0, 0.2},
            {"11 % left", 97.525, 200, -0.11, 0},
        };
        for (const Move& m : moves)
        {
            SCOPED_TRACE(m.what);
            recorder.Script("device_mouse_x_to_gui", WReal(m.x));
            recorder.Script("device_mouse_y_to_gui", WReal(m.y));
            w.game.Frames(1);
            EXPECT_EQ(WidgetX(j), 100);
            EXPECT_TRUE(outputsNear(m.outX, m.outY)) << outputs().first << ", " << outputs().second;
        }
    }
    // With the recorder gone the real finger counts again, and this move brings the knob back to
    // its full travel for the checks that follow.
    finger(T::FingerMove, 1, 145, 200);
    EXPECT_EQ(knob(), (std::pair{122.5, 200.0}));

    // A second finger moves neither pivot nor knob.
    finger(T::FingerDown, 2, 400, 700);
    finger(T::FingerMove, 2, 420, 720);
    EXPECT_EQ(WidgetX(j), 100);
    EXPECT_EQ(knob(), (std::pair{122.5, 200.0}));
    finger(T::FingerUp, 2, 420, 720);

    // Inactive: frozen while the finger moves.
    WidgetGame::Set(j, game::var::active, qfl::Bool(false));
    finger(T::FingerMove, 1, 100, 180);
    EXPECT_EQ(knob(), (std::pair{122.5, 200.0}));
    EXPECT_TRUE(outputsNear(1, 0));
    WidgetGame::Set(j, game::var::active, qfl::Bool(true));
    finger(T::FingerMove, 1, 145, 200);

    // Drawing while touched: the knob filled, the ring outlined, in red; nothing while invisible,
    // where the outputs still work.
    {
        // The first circle is the knob at its own position and the second the ring around the
        // pivot. Argument 2 is the radius and argument 3 tells whether the circle is drawn as an
        // outline.
        BuiltinRecorder recorder({"draw_circle", "draw_set_colour"});
        w.game.Frames(1);
        const auto circles = recorder.CallsOf("draw_circle");
        ASSERT_EQ(circles.size(), 2u);
        EXPECT_EQ(circles[0].Real(0), 122.5);
        EXPECT_DOUBLE_EQ(circles[0].Real(2), 40.5);
        EXPECT_EQ(circles[0].Real(3), 0);
        EXPECT_EQ(circles[1].Real(0), 100);
        EXPECT_DOUBLE_EQ(circles[1].Real(2), 63);
        EXPECT_EQ(circles[1].Real(3), 1);
        const auto colours = recorder.CallsOf("draw_set_colour");
        ASSERT_GE(colours.size(), 2u);
        recorder.Clear();
        // The built-in visible suppresses drawing, not stepping. The move to 77.5 is exactly one
        // travel to the left, so the output must still reach -1.
        qfl::SetBuiltin(qfl::ToObject(j), game::builtin::visible, qfl::Bool(false));
        finger(T::FingerMove, 1, 77.5, 200);
        EXPECT_TRUE(recorder.CallsOf("draw_circle").empty());
        EXPECT_TRUE(outputsNear(-1, 0));
        qfl::SetBuiltin(qfl::ToObject(j), game::builtin::visible, qfl::Bool(true));
    }

    // A lift: the knob stays for that step and returns to the pivot in the next.
    finger(T::FingerUp, 1, 77.5, 200);
    EXPECT_FALSE(WidgetGame::Flag(j, game::var::mTouchActive));
    EXPECT_EQ(knob(), (std::pair{77.5, 200.0}));
    w.game.Frames(1);
    EXPECT_EQ(knob(), (std::pair{100.0, 200.0}));
    EXPECT_EQ(outputs(), (std::pair{0.0, 0.0}));
}

namespace
{
// Creates the entity through the engine's own instance function, so its creation code runs and
// sets the members that the tests read.
RValue WidgetEntity(double x, double y)
{
    return Builtin("instance_create_depth",
                   {WReal(x), WReal(y), WReal(0), game::obj::o_8DirectionEntity.Ref()});
}
// Calls the end step handler directly instead of running frames. Time then advances by exactly dt
// per step, and nothing else in the game can move the entity or change dt in between; dt is
// written again before every call.
void WidgetEndStep(const RValue& e, double dt, int32_t steps)
{
    QFLObject* self = qfl::ToObject(e);
    for (int32_t i = 0; i < steps; ++i)
    {
        qfl::SetGlobal(game::glob::dt, WReal(dt));
        game::qfl_Object_o_8DirectionEntity_Step_2(self, self);
    }
}
} // namespace

// Uses one entity throughout and mostly calls its event handlers directly. Angles come first, then
// the two time-based effects, and the sorting depth last because it moves the entity.
TEST(GameWidgets, TheEightDirectionEntityPicksHeadFramesMirrorsFlashesBlinksAndSortsByHeight)
{
    WidgetGame w;
    ASSERT_TRUE(w.game.Ready());
    const RValue e = WidgetEntity(60, 100);
    QFLObject* self = qfl::ToObject(e);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(WidgetGame::Num(e, game::var::mHP), 3);
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(e, game::var::_spriteHead)));

    // Angles are first brought into 0 to 360: -90 counts as 270, and 765 as 45. The bounds at 22.5
    // and 67.5 both belong to frame 1, and 292.5 still belongs to frame 5, so the table probes the
    // edges as well as the middle of the sectors.
    for (const auto& [angle, frame] : std::vector<std::pair<double, double>>{{-90, 5},
                                                                             {270, 5},
                                                                             {360, 0},
                                                                             {67.5, 1},
                                                                             {247.5, 4},
                                                                             {300, 0},
                                                                             {22.5, 1},
                                                                             {22.4, 0},
                                                                             {90, 2},
                                                                             {135, 3},
                                                                             {180, 4},
                                                                             {292.5, 5},
                                                                             {-720, 0},
                                                                             {720 + 45, 1}})
    {
        SCOPED_TRACE(angle);
        EXPECT_EQ(Real(w.Call(e, game::var::GetImageIndex, WReal(angle))), frame);
    }

    // Without a head nothing is drawn and no shader is set.
    {
        BuiltinRecorder recorder({"draw_sprite_ext", "shader_set", "shader_reset"});
        game::qfl_Object_o_8DirectionEntity_Draw_0(self, self);
        EXPECT_TRUE(recorder.Calls().empty());
    }
    qfl::Set(self, game::var::_spriteHead, WidgetSprite(kWidgetHead));
    qfl::SetBuiltin(self, game::builtin::sprite_index, WidgetSprite(kWidgetBody));
    struct MirrorCase
    {
        double angle, xscale, stored;
    };
    // The body is mirrored strictly between 90 and 270, so straight up and straight down keep it
    // as it is. Draw also writes the angle back in its normal range: -180 is stored as 180 and 450
    // as 90.
    for (const MirrorCase& c : {MirrorCase{90, 1, 90}, MirrorCase{91, -1, 91}, MirrorCase{269, -1, 269},
                                MirrorCase{270, 1, 270}, MirrorCase{-180, -1, 180}, MirrorCase{450, 1, 90}})
    {
        SCOPED_TRACE(c.angle);
        BuiltinRecorder recorder({"draw_sprite_ext", "shader_set", "shader_reset"});
        qfl::Set(self, game::var::mAngle, WReal(c.angle));
        game::qfl_Object_o_8DirectionEntity_Draw_0(self, self);
        // The body is drawn before the head so that the head lies on top, and the shader is reset
        // after both. Without the reset, whatever is drawn next would go through the flash shader
        // too.
        EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"shader_set", "draw_sprite_ext",
                                                              "draw_sprite_ext", "shader_reset"}));
        const auto drawn = recorder.CallsOf("draw_sprite_ext");
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].Real(0), kWidgetBody);
        EXPECT_EQ(drawn[0].Real(4), c.xscale);
        EXPECT_EQ(drawn[1].Real(0), kWidgetHead);
        EXPECT_EQ(drawn[1].Real(4), 1) << "the head is never mirrored";
        EXPECT_EQ(drawn[1].Real(1), Real(w.Call(e, game::var::GetImageIndex, WReal(c.angle))));
        EXPECT_EQ(WidgetGame::Num(e, game::var::mAngle), c.stored);
    }

    // Flash: 1, half after 0.1 s, none after 0.2 s.
    w.Call(e, game::var::Flash);
    EXPECT_EQ(WidgetGame::Num(e, game::var::mFlashAlpha), 1);
    WidgetEndStep(e, 0.05, 2);
    EXPECT_NEAR(WidgetGame::Num(e, game::var::mFlashAlpha), 0.5, 1e-9);
    // The flash fades by 5 per second. These three steps would take it from 0.5 to -0.25, so the
    // exact 0 shows that it is clamped.
    WidgetEndStep(e, 0.05, 3);
    EXPECT_EQ(WidgetGame::Num(e, game::var::mFlashAlpha), 0);
    w.Call(e, game::var::Flash, qfl::Undefined());
    EXPECT_EQ(WidgetGame::Num(e, game::var::mFlashAlpha), 1);

    // Flicker(1): a toggle every 0.075 s (three steps of 0.025), fully shown at the end; a shorter
    // Flicker during it restarts the phase and keeps the longer time.
    auto alpha = [&] { return Real(qfl::GetBuiltin(self, game::builtin::image_alpha)); };
    w.Call(e, game::var::Flicker, WReal(1));
    std::vector<int32_t> toggledAt;
    double last = alpha();
    for (int32_t step = 1; step <= 12; ++step)
    {
        WidgetEndStep(e, 0.025, 1);
        if (alpha() != last) toggledAt.push_back(step);
        last = alpha();
    }
    EXPECT_EQ(toggledAt, (std::vector<int32_t>{3, 6, 9, 12}));
    // This thirteenth step puts the phase 0.025 s into its interval. Without a restart the next
    // two steps would complete 0.075 s and toggle; with the restart it takes three.
    WidgetEndStep(e, 0.025, 1);
    w.Call(e, game::var::Flicker, WReal(0.5));
    // 13 steps of 0.025 s have passed, so 1 - 0.325 = 0.675 s remain. That is longer than the 0.5
    // s asked for, and the larger of the two is kept.
    EXPECT_NEAR(WidgetGame::Num(e, game::var::mFlickerDuration), 1 - 13 * 0.025, 1e-9);
    EXPECT_EQ(WidgetGame::Num(e, game::var::mFlickerElapsed), 0);
    last = alpha();
    WidgetEndStep(e, 0.025, 2);
    EXPECT_EQ(alpha(), last) << "the phase restarted";
    WidgetEndStep(e, 0.025, 1);
    EXPECT_NE(alpha(), last);
    // 0.6 s are left at this point, and 30 steps make 0.75 s, so the flicker is certain to run
    // out. The alpha has to end at 1 whichever phase it was in.
    WidgetEndStep(e, 0.025, 30);
    EXPECT_EQ(alpha(), 1);
    EXPECT_FALSE(qfl::Truth(w.Call(e, game::var::IsFlickering)));

    // Taking 5 from 3 stops at 0 and does not go negative.
    w.Call(e, game::var::DecrementHP, WReal(5));
    EXPECT_EQ(WidgetGame::Num(e, game::var::mHP), 0);

    // Depth: d + 99 at the view's top, d at its last row.
    const double d = Real(Builtin("layer_get_depth", {qfl::GetBuiltin(self, game::builtin::layer)}));
    EXPECT_EQ(w.At(e, game::var::mDepthRange, 0), d);
    EXPECT_EQ(w.At(e, game::var::mDepthRange, 1), d + 99);
    const double top = Real(w.F().Call(game::qfl_Script_get_screen_top));
    const double bottom = Real(w.F().Call(game::qfl_Script_get_screen_bottom));
    // A lower place on the screen gives a smaller depth, and smaller depths are drawn in front, so
    // an entity nearer the bottom covers one behind it. The last row is bottom - 1, as bottom
    // itself lies just outside the view.
    for (const auto& [y, depth] : {std::pair{top, d + 99}, std::pair{bottom - 1, d}})
    {
        qfl::SetBuiltin(self, game::builtin::y, WReal(y));
        // A step with dt 0 recomputes the depth without advancing any timer.
        WidgetEndStep(e, 0, 1);
        EXPECT_NEAR(Real(qfl::GetBuiltin(self, game::builtin::depth)), depth, 1e-6);
    }
}

TEST(GameWidgets, WidgetsPaintTheirPredictedPixels)
{
    WidgetGame w;
    ASSERT_TRUE(w.game.Ready());
    w.game.LeaveSplash();
    const uint32_t grey = 0xFF808080u;
    auto background = [&]
    {
        // Stretches a one-pixel sprite over the whole 180 x 320 view. The opaque grey gives partly
        // transparent widgets a known colour to blend with.
        w.F().Call(game::fn::draw_sprite_ext, game::spr::spr_pixel.Ref(), WReal(0), WReal(0), WReal(0),
                   WReal(180), WReal(320), WReal(0), WReal(0x808080), WReal(1));
    };

    // The slider at 0.5: a 48 x 4 bar from the track's left (52), the knob at its end (100).
    {
        const RValue s = w.New(game::cls::UISlider);
        w.SetAt(s, game::var::offset, 0, 100);
        w.SetAt(s, game::var::offset, 1, 50);
        WidgetGame::Set(s, game::var::mProgress, WReal(0.5));
        const host::FrameImage frame = w.DrawFrame("slider",
                                                   [&]
                                                   {
                                                       background();
                                                       // The widget is updated inside the draw hook, so its
                                                       // positions are computed immediately before it is
                                                       // drawn and no other code has to drive it.
                                                       w.Call(s, game::var::Update);
                                                       w.Call(s, game::var::PostUpdate);
                                                       w.Call(s, game::var::Draw);
                                                   });
        ASSERT_EQ(frame.width, 540);
        // The samples end at 94 because the knob, centred on 100 with radius 5, begins at 95 and
        // would cover the bar there.
        for (double x : {52.0, 70.0, 94.0})
            EXPECT_EQ(WidgetGame::Unit(frame, x, 53), 0xFF27ABD7u) << x;
        EXPECT_EQ(WidgetGame::Unit(frame, 60, 51), content::FrameColour(game::spr::spr_meter_base.index, 0));
        EXPECT_EQ(WidgetGame::Unit(frame, 100, 54), content::FrameColour(game::spr::spr_meter_knob.index, 0));
        EXPECT_EQ(WidgetGame::Unit(frame, 120, 53), content::FrameColour(game::spr::spr_meter_base.index, 0))
            << "no bar past 0.5";
    }

    // The scroll bar at its start: the up arrow at alpha 0.25 over the background, the down arrow
    // opaque.
    {
        const RValue bar = w.New(game::cls::UIScrollBar, WReal(10), WReal(110));
        w.SetAt(bar, game::var::offset, 0, 50);
        w.SetAt(bar, game::var::offset, 1, 20);
        // Only the end is set. The bar's current value still equals its start, which is what dims
        // the upper arrow.
        WidgetGame::Set(bar, game::var::mEnd, WReal(10));
        const host::FrameImage frame = w.DrawFrame("scrollbar",
                                                   [&]
                                                   {
                                                       background();
                                                       w.Call(bar, game::var::Update);
                                                       w.Call(bar, game::var::Draw);
                                                   });
        const uint32_t up = content::FrameColour(game::spr::spr_scroll_arrows.index, 0);
        const uint32_t seen = WidgetGame::Unit(frame, 50, 30);
        // Ordinary alpha blending gives a quarter of the arrow's colour plus three quarters of the
        // grey, 128 per channel. The tolerance of 2 leaves room for rounding.
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(WidgetChannel(seen, c), 0.25 * WidgetChannel(up, c) + 0.75 * 128, 2)
                << "channel " << c;
        EXPECT_EQ(WidgetGame::Unit(frame, 50, 130),
                  content::FrameColour(game::spr::spr_scroll_arrows.index, 1));
    }

    // UIText "abc": white glyph pixels with outline pixels beside them.
    {
        const RValue text = w.New(game::cls::UIText, qfl::Text("abc"), WReal(1));
        WidgetGame::Set(text, game::var::hAnchor, WReal(1));
        w.SetAt(text, game::var::offset, 1, 160);
        const host::FrameImage frame = w.DrawFrame("text",
                                                   [&]
                                                   {
                                                       background();
                                                       w.Call(text, game::var::Update);
                                                       w.Call(text, game::var::Draw);
                                                   });
        // The counts are merely required to be above zero, because exact numbers would depend on
        // the shapes of the glyphs.
        int32_t white = 0, outline = 0, whiteBesideOutline = 0;
        for (int32_t y = 120 * 3; y < 200 * 3; ++y)
            for (int32_t x = 40 * 3; x < 140 * 3; ++x)
            {
                const uint32_t p = frame.Pixel(x, y);
                if (p == 0xFF1A1A1Au) ++outline;
                if (p != 0xFFFFFFFFu) continue;
                ++white;
                // Looks up to 8 pixels to either side in the same row. The break counts a white
                // pixel once, however many outline pixels are near it. The scanned columns stay
                // far enough from the frame's edges for x + dx to remain inside.
                for (int32_t dx = -8; dx <= 8; ++dx)
                    if (frame.Pixel(x + dx, y) == 0xFF1A1A1Au)
                    {
                        ++whiteBesideOutline;
                        break;
                    }
            }
        EXPECT_GT(white, 0);
        EXPECT_GT(outline, 0);
        EXPECT_GT(whiteBesideOutline, 0);
        EXPECT_EQ(frame.Pixel(20 * 3, 20 * 3), grey) << "the background elsewhere";
    }

    // The joystick with the knob on the pivot (270, 480): red inside radius 40.5, the ring at 63.
    {
        const RValue j = WidgetJoystick(w, 160);
        w.game.Touch(HostInputType::FingerDown, 270, 480, 1);
        // The state itself draws nothing here. The joystick is an instance in the room and paints
        // itself, which it does while it is being touched.
        const host::FrameImage frame = w.DrawFrame("joystick", [] {});
        ASSERT_TRUE(WidgetGame::Flag(j, game::var::mTouchActive));
        const uint32_t red = 0xFF0000FFu;
        // The GUI is 540 wide like the captured frame, so radii in GUI units can be used as pixels
        // without conversion. The rounding picks the nearest pixel centre.
        auto redAt = [&](double r, double dx, double dy)
        {
            return frame.Pixel(static_cast<int32_t>(std::lround(270 + r * dx)),
                               static_cast<int32_t>(std::lround(480 + r * dy))) == red;
        };
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
        {
            SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
            for (double r : {0.0, 20.0, 39.0})
                EXPECT_TRUE(redAt(r, dx, dy)) << r;
            // A radius of 50 lies in the gap between the knob's edge at 40.5 and the ring at 63.
            // The ring is a thin line, so the next check accepts it one pixel further in or out.
            EXPECT_FALSE(redAt(50, dx, dy));
            EXPECT_TRUE(redAt(62, dx, dy) || redAt(63, dx, dy) || redAt(64, dx, dy));
        }
        w.game.Touch(HostInputType::FingerUp, 270, 480, 1);
        // Lets the release be processed and then removes the joystick, so neither it nor a held
        // finger reaches the next picture.
        w.game.Frames(2);
        Builtin("instance_destroy", {j});
    }

    // The eight-direction flash through its shader: full, posterized to half, none.
    {
        const double alphas[] = {1, 0.2, 0};
        std::vector<RValue> entities;
        for (int32_t i = 0; i < 3; ++i)
        {
            const RValue e = WidgetEntity(30 + 60 * i, 250);
            QFLObject* self = qfl::ToObject(e);
            qfl::Set(self, game::var::_spriteHead, WidgetSprite(kWidgetHead));
            qfl::SetBuiltin(self, game::builtin::sprite_index, WidgetSprite(kWidgetBody));
            // Hides the entities from the engine's own drawing. They appear through the DrawSelf
            // calls in the hook alone, with the alpha chosen there.
            qfl::SetBuiltin(self, game::builtin::visible, qfl::Bool(false));
            entities.push_back(e);
        }
        const host::FrameImage frame =
            w.DrawFrame("flash",
                        [&]
                        {
                            for (int32_t i = 0; i < 3; ++i)
                            {
                                // The alpha is set inside the hook because the end step of each
                                // frame fades it. A value set once beforehand would already have
                                // dropped when the picture is drawn.
                                WidgetGame::Set(entities[i], game::var::mFlashAlpha, WReal(alphas[i]));
                                w.Call(entities[i], game::var::DrawSelf, WReal(1), WReal(1), qfl::Bool(true));
                            }
                        });
        const uint32_t body = content::FrameColour(kWidgetBody, 0);
        const uint32_t flash = 0xFFFEF6FEu;
        // The point 7 units right of and below the origin is on the body, which reaches 10, and
        // clear of the head, which reaches 4. So the colour seen is the body's, changed by the
        // flash and nothing else.
        EXPECT_EQ(WidgetGame::Unit(frame, 30 + 7, 250 + 7), flash);
        EXPECT_EQ(WidgetGame::Unit(frame, 150 + 7, 250 + 7), body);
        const uint32_t half = WidgetGame::Unit(frame, 90 + 7, 250 + 7);
        // An alpha of 0.2 is raised by the shader to its middle level, so the expected colour is
        // the plain average of body and flash and not a mix with one fifth of the flash.
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(WidgetChannel(half, c), (WidgetChannel(body, c) + WidgetChannel(flash, c)) / 2.0, 2)
                << "channel " << c;
    }
}
