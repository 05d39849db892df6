// The game's outlined and localised text drawing in the running game, seen through the built-in call
// recorder: the nine passes of the outline and their offsets, the per-locale scale, spread and
// thickness of the localised forms, the draw colour they leave, the correction factors, and the
// arguments the localised transformed forms pass to their one built-in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameFixture.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Real;

// The recorder is given these three names, and the cases compare its whole call list as well as
// the calls of one name. With draw_set_colour listed, a total of exactly nine calls also proves
// that no pass changed the draw colour.
const std::vector<std::string> kTextBuiltins = {"draw_text_transformed_color", "draw_text_ext_transformed",
                                                "draw_set_colour"};

// Calls a compiled script directly, with the global object as both instance arguments. The
// arguments come in by value, so a script that wrote to one would change this call's copy and not
// the caller's vector.
RValue TextCall(CompiledScriptFunction function, std::vector<RValue> args)
{
    // The script takes an array of pointers to values. They point into args, so args must not grow
    // or be reassigned between here and the call. With no arguments the array pointer is null and
    // the count is 0.
    std::vector<RValue*> pointers;
    for (RValue& arg : args)
        pointers.push_back(&arg);
    QFLObject* self = g_pGlobal;
    RValue result;
    function(self, self, &result, static_cast<int32_t>(pointers.size()), pointers.empty() ? nullptr : pointers.data());
    return result;
}

void SetLocale(double locale)
{
    // The locale is a member of the shared text manager and stays in force until the next write,
    // so a case sets it before each call that depends on it. It is a double, which lets the tables
    // try -1 and 2.5 as well.
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), game::var::mLocale, qfl::Real(locale));
}

constexpr auto R = qfl::Real;
// The outline colour the scripts use when none is passed. Its three channels are equal, so a swap
// of red and blue would not show in checks against it; the cases with 0x0000FF and 0x123456 would
// show one.
constexpr double kDark = 0x1A1A1A;
} // namespace

TEST(GameText, OutlinedTextDrawsEightOffsetCopiesThenTheTextOpaqueAndLeavesTheDrawColour)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    // Set before the recorder exists, so it is not among the counted calls. Green is neither the
    // text's nor the outline's colour here, so a script that left either of them behind would fail
    // the last check.
    Builtin("draw_set_colour", {R(0x00FF00)});
    BuiltinRecorder recorder(kTextBuiltins);

    // The arguments in order: x, y, text, scale, text colour, thickness, outline colour, angle.
    // One scale serves both axes, which is why two recorded arguments are compared with 0.5.
    TextCall(game::qfl_Script_draw_outline_text,
             {R(100), R(50), qfl::Text("Hi"), R(0.5), R(0xFFFFFF), R(3), R(0x0000FF), R(15)});
    // The order is part of the check: four straight offsets, four diagonal ones, then the text
    // itself, which must come last to lie on top. A diagonal copy moves the full thickness on both
    // axes, so (3, 3) is about 4.24 away and not 3.
    const double offsets[9][2] = {{0, -3}, {0, 3}, {-3, 0}, {3, 0}, {-3, -3}, {3, 3}, {-3, 3}, {3, -3}, {0, 0}};
    auto calls = recorder.CallsOf("draw_text_transformed_color");
    ASSERT_EQ(recorder.Calls().size(), 9u);
    ASSERT_EQ(calls.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(calls[i].Real(0), 100 + offsets[i][0]);
        EXPECT_DOUBLE_EQ(calls[i].Real(1), 50 + offsets[i][1]);
        EXPECT_EQ(calls[i].Text(2), "Hi");
        EXPECT_DOUBLE_EQ(calls[i].Real(3), 0.5);
        EXPECT_DOUBLE_EQ(calls[i].Real(4), 0.5);
        EXPECT_DOUBLE_EQ(calls[i].Real(5), 15);
        // Arguments 6 to 9 are the four corner colours, all equal for a flat colour: the outline's
        // in passes 0 to 7, the text's in pass 8. Argument 10 is the alpha.
        for (size_t c = 6; c < 10; ++c)
            EXPECT_DOUBLE_EQ(calls[i].Real(c), i < 8 ? 0x0000FF : 0xFFFFFF);
        EXPECT_DOUBLE_EQ(calls[i].Real(10), 1);
    }
    EXPECT_DOUBLE_EQ(Real(Builtin("draw_get_colour")), 0x00FF00);

    // Thickness 0 puts every pass on the text's own place.
    recorder.Clear();
    TextCall(game::qfl_Script_draw_outline_text, {R(7), R(8), qfl::Text("x"), R(1), R(0xFFFFFF), R(0)});
    for (const auto& call : recorder.Calls())
    {
        EXPECT_DOUBLE_EQ(call.Real(0), 7);
        EXPECT_DOUBLE_EQ(call.Real(1), 8);
    }

    // Five arguments (and undefined ones): copies 2 away in dark grey at angle 0.
    for (bool undefinedTail : {false, true})
    {
        recorder.Clear();
        // The short form stops after the text colour. The second round passes all eight arguments
        // with the last three undefined, so a default has to be chosen by the value being
        // undefined and not by the argument count alone.
        std::vector<RValue> args = {R(0), R(0), qfl::Text("x"), R(1), R(0xFFFFFF)};
        if (undefinedTail) args.insert(args.end(), {qfl::Undefined(), qfl::Undefined(), qfl::Undefined()});
        TextCall(game::qfl_Script_draw_outline_text, args);
        calls = recorder.Calls();
        ASSERT_EQ(calls.size(), 9u);
        // Pass 0 is the copy above and pass 3 the copy to the right, so with the text at (0, 0)
        // the default thickness of 2 can be read straight from y = -2 and x = 2.
        EXPECT_DOUBLE_EQ(calls[0].Real(1), -2);
        EXPECT_DOUBLE_EQ(calls[3].Real(0), 2);
        EXPECT_DOUBLE_EQ(calls[0].Real(6), kDark);
        EXPECT_DOUBLE_EQ(calls[0].Real(5), 0);
    }
}

TEST(GameText, WrappedOutlinedTextSetsTheColoursAroundItsPassesAndEndsWhite)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    Builtin("draw_set_colour", {R(0x00FF00)});
    BuiltinRecorder recorder(kTextBuiltins);
    TextCall(game::qfl_Script_draw_outline_text_ext,
             {R(10), R(20), qfl::Text("wrap me"), R(30), R(200), R(0.5), R(0x123456)});
    const std::vector<std::string> names = recorder.Names();
    // Three colour changes and nine draws. Entry 0 sets the outline colour, 1 to 8 are the copies,
    // 9 sets the text colour, 10 is the text and 11 sets white. The wrapped built-in takes no
    // colour argument, so the draw colour has to be right before each group.
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names.front(), "draw_set_colour");
    EXPECT_EQ(names[9], "draw_set_colour");
    EXPECT_EQ(names.back(), "draw_set_colour");
    const auto colours = recorder.CallsOf("draw_set_colour");
    EXPECT_DOUBLE_EQ(colours[0].Real(0), kDark);
    EXPECT_DOUBLE_EQ(colours[1].Real(0), 0x123456);
    EXPECT_DOUBLE_EQ(colours[2].Real(0), 0xFFFFFF);
    const auto passes = recorder.CallsOf("draw_text_ext_transformed");
    ASSERT_EQ(passes.size(), 9u);
    // No thickness was passed, so the first copy lies the default 2 above the text: 20 - 2 = 18.
    // Pass 8 is the text at its own x of 10.
    EXPECT_DOUBLE_EQ(passes[0].Real(1), 18);
    EXPECT_DOUBLE_EQ(passes[8].Real(0), 10);
    EXPECT_DOUBLE_EQ(passes[8].Real(3), 30);
    EXPECT_DOUBLE_EQ(passes[8].Real(4), 200);
    EXPECT_DOUBLE_EQ(passes[8].Real(5), 0.5);
    EXPECT_DOUBLE_EQ(passes[8].Real(6), 0.5);
    // The green from before the call is not restored. A caller of the wrapped form has to set its
    // own colour again, unlike a caller of the unwrapped form.
    EXPECT_DOUBLE_EQ(Real(Builtin("draw_get_colour")), 0xFFFFFF);
}

TEST(GameText, LocalisedOutlinesDrawNineTimesInEnglishAndEightyOneElsewhere)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    BuiltinRecorder recorder(kTextBuiltins);
    struct Case
    {
        double locale;
        size_t draws;        // text draws of either function
        bool extUnwrapped;   // the _ext form draws through draw_text_transformed_color
    };
    // 81 is nine outlined texts of nine passes each: eight copies spread around the place, then
    // the text. Locales 1 to 11 draw that way; 0, 12, -1 and the fraction 2.5 match no such branch
    // and get the plain nine.
    const Case cases[] = {{0, 9, false},  {1, 81, false}, {2, 81, false}, {3, 81, false}, {4, 81, false},
                          {5, 81, false}, {6, 81, false}, {7, 81, true},  {8, 81, true},  {9, 81, true},
                          {10, 81, true}, {11, 81, false}, {12, 9, false}, {-1, 9, false}, {2.5, 9, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.locale);
        SetLocale(c.locale);
        recorder.Clear();
        TextCall(game::qfl_Script_draw_outline_text_localized, {R(0), R(0), qfl::Text("t"), R(1), R(0xFFFFFF)});
        EXPECT_EQ(recorder.CallsOf("draw_text_transformed_color").size(), c.draws);
        EXPECT_TRUE(recorder.CallsOf("draw_set_colour").empty());

        recorder.Clear();
        // Green tells the two ways of drawing apart at the end. The unwrapped built-in takes its
        // colours as arguments and leaves green alone, while the wrapped one goes through
        // draw_set_colour and ends white.
        Builtin("draw_set_colour", {R(0x00FF00)});
        recorder.Clear();
        TextCall(game::qfl_Script_draw_outline_text_ext_localized,
                 {R(0), R(0), qfl::Text("a long text"), R(20), R(10), R(1), R(0xFFFFFF)});
        const auto plain = recorder.CallsOf("draw_text_transformed_color");
        const auto wrapped = recorder.CallsOf("draw_text_ext_transformed");
        // The draws must all be in one list and the other must be empty, so a locale that mixed
        // the two built-ins would fail even if the total were right.
        EXPECT_EQ((c.extUnwrapped ? plain : wrapped).size(), c.draws);
        EXPECT_TRUE((c.extUnwrapped ? wrapped : plain).empty());
        EXPECT_DOUBLE_EQ(Real(Builtin("draw_get_colour")), c.extUnwrapped ? 0x00FF00 : 0xFFFFFF);
    }
}

TEST(GameText, LocalisedOutlinesUseTheBranchScaleSpreadAndThickness)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    BuiltinRecorder recorder(kTextBuiltins);

    // Japanese, scale 1, thickness 2: scale 0.65, spread 1.053, copies 1.3 thick, the text 1.053.
    SetLocale(9);
    TextCall(game::qfl_Script_draw_outline_text_localized,
             {R(100), R(100), qfl::Text("t"), R(1), R(0xFFFFFF), R(2), R(kDark), R(0)});
    auto calls = recorder.Calls();
    // Call number = 9 x copy + pass. Calls 0 to 71 are the eight copies, 72 to 80 the text with
    // its own outline; the indices below follow from that.
    ASSERT_EQ(calls.size(), 81u);
    for (const auto& call : calls)
        EXPECT_NEAR(call.Real(3), 0.65, 1e-12);
    // Traced: the copy sits at 100 - 1.053 = 98.947 on both axes, and its first pass goes up by
    // the thickness 0.65 x 2 = 1.3, to y = 97.647.
    EXPECT_NEAR(calls[0].Real(0), 100 - 1.053, 1e-9);       // first copy (-s, -s), first pass (0, -1.3)
    EXPECT_NEAR(calls[0].Real(1), 100 - 1.053 - 1.3, 1e-9);
    EXPECT_NEAR(calls[9].Real(0), 100, 1e-9);               // second copy (0, -s)
    EXPECT_NEAR(calls[9].Real(1), 100 - 1.053 - 1.3, 1e-9);
    EXPECT_NEAR(calls[72].Real(1), 100 - 1.053, 1e-9);      // the text, first pass (0, -1.053)
    EXPECT_DOUBLE_EQ(calls[72].Real(6), kDark);
    EXPECT_DOUBLE_EQ(calls[80].Real(0), 100);
    EXPECT_DOUBLE_EQ(calls[80].Real(6), 0xFFFFFF);
    EXPECT_DOUBLE_EQ(calls[8].Real(6), kDark);              // a copy's own text is in the outline colour

    // German, scale 0.1: 0.3, spread 0.5 (the minimum), copies and text 0.6 thick.
    SetLocale(2);
    recorder.Clear();
    // The thickness is left out and so is 2. The scale of 0.1 is raised to 0.3 and the thickness
    // follows the raised scale, 0.3 x 2 = 0.6, so the first draw lies at (-0.5, -1.1).
    TextCall(game::qfl_Script_draw_outline_text_localized, {R(0), R(0), qfl::Text("t"), R(0.1), R(0xFFFFFF)});
    calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 81u);
    EXPECT_NEAR(calls[0].Real(3), 0.3, 1e-12);
    EXPECT_NEAR(calls[0].Real(0), -0.5, 1e-12);
    EXPECT_NEAR(calls[0].Real(1), -0.5 - 0.6, 1e-12);
    EXPECT_NEAR(calls[72].Real(1), -0.6, 1e-12);

    // Chinese, scale 0.2: 0.13 after the factor, raised to 0.2.
    SetLocale(7);
    recorder.Clear();
    TextCall(game::qfl_Script_draw_outline_text_localized, {R(0), R(0), qfl::Text("t"), R(0.2), R(0xFFFFFF)});
    EXPECT_NEAR(recorder.Calls().at(0).Real(3), 0.2, 1e-12);

    // Korean: the text's thickness is the spread; Vietnamese and the _ext forms: scale x thickness.
    SetLocale(10);
    recorder.Clear();
    TextCall(game::qfl_Script_draw_outline_text_localized, {R(0), R(0), qfl::Text("t"), R(2), R(0xFFFFFF)});
    EXPECT_NEAR(recorder.Calls().at(72).Real(1), -1.8, 1e-12); // spread max(2 x 0.9 x 2 / 2, 0.5)
    SetLocale(11);
    recorder.Clear();
    TextCall(game::qfl_Script_draw_outline_text_localized, {R(0), R(0), qfl::Text("t"), R(2), R(0xFFFFFF)});
    // Here the text's own outline ignores the spread: scale 2 x thickness 2 = 4 above the text.
    EXPECT_NEAR(recorder.Calls().at(72).Real(1), -4, 1e-12);
    SetLocale(9);
    recorder.Clear();
    TextCall(game::qfl_Script_draw_outline_text_ext_localized,
             {R(0), R(0), qfl::Text("t"), R(20), R(10), R(1), R(0xFFFFFF)});
    // The same locale, scale and default thickness give 1.053 in the plain form but 0.65 x 2 = 1.3
    // here, so the two forms cannot share one thickness rule for the text.
    EXPECT_NEAR(recorder.Calls().at(72).Real(1), -1.3, 1e-12);
    EXPECT_DOUBLE_EQ(recorder.Calls().at(80).Real(6), 0xFFFFFF);
}

TEST(GameText, CorrectionFactorsFollowTheLocaleBranch)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    struct Row
    {
        double locale, inner, offsetY, height;
    };
    // The three answers do not move together. Locale 8 alone shrinks the inner scale, locale 11
    // alone moves the text down (+2) and keeps the full height, and numbers outside the branches
    // answer like locale 0.
    const Row rows[] = {{0, 1.0, 0, 1.0},   {2, 1.0, -3, 0.5},  {10, 1.0, -3, 0.5}, {8, 0.65, -3, 0.5},
                        {11, 1.0, 2, 1.0},  {12, 1.0, 0, 1.0},  {-1, 1.0, 0, 1.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.locale);
        SetLocale(row.locale);
        EXPECT_DOUBLE_EQ(Real(TextCall(game::qfl_Script_get_outline_text_localized_inner_scale, {})), row.inner);
        EXPECT_DOUBLE_EQ(Real(TextCall(game::qfl_Script_get_outline_text_localized_offset_y, {})), row.offsetY);
        EXPECT_DOUBLE_EQ(Real(TextCall(game::qfl_Script_get_outline_text_localized_height_offset, {})), row.height);
    }
}

TEST(GameText, LocalisedTransformedTextPassesTheBranchArgumentsToItsOneBuiltin)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    BuiltinRecorder recorder(kTextBuiltins);
    struct Case
    {
        double locale, separation, width, xscale, yscale;
        double wantSeparation, wantWidth, wantX, wantY;
    };
    // Locale 7 turns separation 20 into 36 (x 1.8) and scale 1 into 0.65, and divides the width by
    // the final scale so the lines break at the same drawn width. Locale 9 at scale 0.2 would
    // reach 0.13, is held at 0.2, and so gets 1000 / 0.2 = 5000. Locale 2 raises each axis to 0.3
    // by itself and leaves the width alone.
    const Case cases[] = {
        {0, 20, 500, 0.1, 0.1, 20, 500, 0.1, 0.1},     {10, 20, 500, 0.5, 1, 24, 500, 0.5, 1},
        {7, 20, 500, 1, 1, 36, 500 / 0.65, 0.65, 0.65}, {9, 0, 1000, 0.35, 0.35, 0, 1000 / 0.2275, 0.2275, 0.2275},
        {9, 10, 1000, 0.2, 0.2, 18, 5000, 0.2, 0.2},   {2, 20, 500, 0.2, 1, 20, 500, 0.3, 1},
        {11, 20, 500, 0.2, 0.2, 20, 500, 0.3, 0.3},    {12, 20, 500, 0.1, 0.1, 20, 500, 0.1, 0.1},
        {-1, 20, 500, 0.1, 0.1, 20, 500, 0.1, 0.1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.locale);
        SetLocale(c.locale);
        recorder.Clear();
        TextCall(game::qfl_Script_draw_text_ext_transformed_localized,
                 {R(5), R(6), qfl::Text("t"), R(c.separation), R(c.width), R(c.xscale), R(c.yscale), R(30)});
        ASSERT_EQ(recorder.Calls().size(), 1u);
        const auto& call = recorder.Calls()[0];
        EXPECT_EQ(call.name, "draw_text_ext_transformed");
        EXPECT_DOUBLE_EQ(call.Real(0), 5);
        EXPECT_EQ(call.Text(2), "t");
        EXPECT_NEAR(call.Real(3), c.wantSeparation, 1e-9);
        EXPECT_NEAR(call.Real(4), c.wantWidth, 1e-9);
        EXPECT_NEAR(call.Real(5), c.wantX, 1e-12);
        EXPECT_NEAR(call.Real(6), c.wantY, 1e-12);
        EXPECT_DOUBLE_EQ(call.Real(7), 30);

        // The coloured form: the same scales, the colour four times, the alpha.
        recorder.Clear();
        // This form has no separation or width, so just the two wanted scales of the row apply to
        // it.
        TextCall(game::qfl_Script_draw_text_transformed_color_localized,
                 {R(5), R(6), qfl::Text("t"), R(c.xscale), R(c.yscale), R(30), R(0x00FFFF), R(0.5)});
        ASSERT_EQ(recorder.Calls().size(), 1u);
        const auto& coloured = recorder.Calls()[0];
        EXPECT_EQ(coloured.name, "draw_text_transformed_color");
        EXPECT_NEAR(coloured.Real(3), c.wantX, 1e-12);
        EXPECT_NEAR(coloured.Real(4), c.wantY, 1e-12);
        for (size_t i = 6; i < 10; ++i)
            EXPECT_DOUBLE_EQ(coloured.Real(i), 0x00FFFF);
        EXPECT_DOUBLE_EQ(coloured.Real(10), 0.5);
    }
}

TEST(GameText, ArcsAreChainsOfLinesAndSpecialSpritesAreTripled)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    BuiltinRecorder recorder({"draw_line", "draw_sprite_ext"});
    recorder.Script("draw_sprite_ext", qfl::Undefined());

    struct Case
    {
        double start, end, segments;
        std::vector<double> angles; // the ends of the lines, first point first
    };
    // 90 degrees in 4 segments gives steps of 22.5 and five points. Zero segments must draw
    // nothing, and an end below the start walks backwards, in steps of -45.
    const Case cases[] = {{0, 90, 4, {0, 22.5, 45, 67.5, 90}}, {0, 90, 0, {}}, {90, 0, 2, {90, 45, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.segments);
        recorder.Clear();
        TextCall(game::qfl_Script_draw_arc, {R(100), R(200), R(10), R(c.start), R(c.end), R(c.segments)});
        const auto lines = recorder.CallsOf("draw_line");
        // n points make n - 1 lines. The empty list is treated apart because 0 - 1 in an unsigned
        // size would wrap to a huge number.
        ASSERT_EQ(lines.size(), c.angles.empty() ? 0 : c.angles.size() - 1);
        // Line i is checked from angle i to angle i + 1, so the end of one line has to be the
        // start of the next. At 90 degrees the point is (100, 190), above the centre.
        for (size_t i = 0; i < lines.size(); ++i)
            for (size_t end = 0; end < 2; ++end)
            {
                const double degrees = c.angles[i + end] * 3.14159265358979323846 / 180;
                EXPECT_NEAR(lines[i].Real(end * 2), 100 + 10 * std::cos(degrees), 1e-5);
                EXPECT_NEAR(lines[i].Real(end * 2 + 1), 200 - 10 * std::sin(degrees), 1e-5); // y grows down
            }
    }

    recorder.Clear();
    TextCall(game::qfl_Script_draw_sprite_special,
             {R(443), R(0), R(10), R(20), R(1), R(1), R(45), R(0x3046C8), R(0.5)});
    ASSERT_EQ(recorder.Calls().size(), 1u);
    const auto& sprite = recorder.Calls()[0];
    // Both the place and the scale are tripled, (10, 20) to (30, 60) and 1 to 3; sprite, frame,
    // angle, colour and alpha pass through unchanged.
    const double want[] = {443, 0, 30, 60, 3, 3, 45, 0x3046C8, 0.5};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(sprite.Real(i), want[i]) << i;
}
