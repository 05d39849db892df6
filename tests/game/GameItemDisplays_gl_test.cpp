// The item display elements in the running game: the navigation arrow's swing, the name label's
// glow and main text, the die's turn, draws and surface, the skin ring, the character and rotodisc
// displays with their shared random faces, and the background preview's placement, beat kicks and
// clean-up; their pixels on EGL. Time steps are exactly 1/64 s, so sums of them are exact.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "GameSurface.h"
#include "Graphics/Graphics_Surface.h"
#include "SteadyFrameTime.h"
#include "host/GLTable.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;

constexpr double kItemDt = 1.0 / 64;

// What the test post-draw function was handed, one line of nine numbers per call (the character
// it stands for first).
std::vector<std::vector<double>>& ItemPostDraws()
{
    static std::vector<std::vector<double>> calls;
    return calls;
}
template <int Character> void ItemPostDraw(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->Clear();
    std::vector<double> line = {Character};
    for (int32_t i = 0; i < argc; ++i)
        line.push_back(Real(args[i]));
    ItemPostDraws().push_back(line);
}

// A game out of its splash, with the UI time step at 1/64 s and the post-draw effects of
// characters 3, 44 and 45 replaced by functions that log their arguments.
struct ItemGame
{
    SteadyFrameTime steady{15'625};
    gamefixture::Game game;

    ItemGame()
    {
        if (!game.Ready()) return;
        game.LeaveSplash();
        Dt(kItemDt);
        int32_t id = -1;
        if (!Code_Function_Find("test_item_post_draw_3", &id))
        {
            Code_Function_Add("test_item_post_draw_3", ItemPostDraw<3>, -1);
            Code_Function_Add("test_item_post_draw_44", ItemPostDraw<44>, -1);
            Code_Function_Add("test_item_post_draw_45", ItemPostDraw<45>, -1);
        }
        const std::pair<int, const char*> effects[] = {
            {3, "test_item_post_draw_3"}, {44, "test_item_post_draw_44"}, {45, "test_item_post_draw_45"}};
        for (const auto& [character, name] : effects)
            Builtin("array_set", {Builtin("array_get", {qfl::Global(game::glob::characters), qfl::Real(character)}),
                                  qfl::Real(2), gamefixture::BuiltinId(name)});
        ItemPostDraws().clear();
    }
    static void Dt(double dt) { qfl::SetGlobal(game::glob::dt2, qfl::Real(dt)); }
    qfl::Frame& F() { return game.Call().frame; }
    RValue New(qfl::StructClass& cls, double x = 0, double y = 0)
    {
        const RValue made = game.Keep(F().New(cls));
        Place(made, x, y);
        return made;
    }
    static void Place(const RValue& element, double x, double y)
    {
        qfl::Set(qfl::ToObject(element), game::var::x, qfl::Real(x));
        qfl::Set(qfl::ToObject(element), game::var::y, qfl::Real(y));
    }
    void Draw(const RValue& element, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            F().CallMember(element, game::var::Draw);
    }
};

void ItemSetSave(const qfl::MemberName& name, double value)
{
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), name, qfl::Real(value));
}
double ItemField(const RValue& element, const qfl::MemberName& name)
{
    return Real(qfl::Get(element, name));
}
void ItemSet(const RValue& element, const qfl::MemberName& name, const RValue& value)
{
    qfl::Set(qfl::ToObject(element), name, value);
}
// The calls' arguments from `from` to `to` as numbers.
std::vector<double> ItemArgs(const BuiltinRecorder::Call& call, size_t from, size_t to)
{
    std::vector<double> values;
    for (size_t i = from; i <= to; ++i)
        values.push_back(call.Real(i));
    return values;
}
// The static struct of a compiled function (the home of its statics).
QFLObject* ItemStatics(CompiledScriptFunction function)
{
    CScript* record = Script_FindByFunction(reinterpret_cast<CompiledFunctionPointer>(function));
    return record != nullptr ? Script_GetStaticStruct(record) : nullptr;
}
} // namespace

// The arrow stands at its place at mElapsed 0 and swings 1.5 sin(5 e): at e = 0.1 the plain arrow is
// 0.719 to the right, the mirrored one as far to the left and flipped.
TEST(GameItemDisplays, TheArrowSwingsBothWays)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    const RValue plain = g.game.Keep(g.F().New(game::cls::CharNavigationArrow, qfl::Bool(false)));
    const RValue mirrored = g.game.Keep(g.F().New(game::cls::CharNavigationArrow, qfl::Bool(true)));
    struct Case
    {
        const RValue* arrow;
        double elapsed, x, xscale;
    };
    const double swing = 1.5 * std::sin(0.5);
    const Case cases[] = {{&plain, 0, 100, 1}, {&mirrored, 0, 100, -1}, {&plain, 0.1, 100 + swing, 1},
                          {&mirrored, 0.1, 100 - swing, -1}};
    for (const Case& c : cases)
    {
        ItemGame::Place(*c.arrow, 100, 50);
        ItemSet(*c.arrow, game::var::mElapsed, qfl::Real(c.elapsed));
        BuiltinRecorder recorder({"draw_sprite_ext"});
        g.Draw(*c.arrow);
        ASSERT_EQ(recorder.Calls().size(), 1u);
        const auto& call = recorder.Calls()[0];
        EXPECT_EQ(Number(call.args[0]), game::spr::spr_nav_arrow.index);
        EXPECT_NEAR(call.Real(2), c.x, 1e-12);
        EXPECT_EQ(std::vector<double>({call.Real(3), call.Real(4), call.Real(5), call.Real(6)}),
                  std::vector<double>({50, c.xscale, 1, 0}));
    }
    EXPECT_NEAR(swing, 0.719, 0.0005);
    ItemSet(plain, game::var::mElapsed, qfl::Real(0));
    for (int i = 0; i < 64; ++i)
        g.F().CallMember(plain, game::var::PostUpdate);
    EXPECT_EQ(ItemField(plain, game::var::mElapsed), 1);
}

// One Draw of the name label: font 1, centred, additive; four glow copies i = 4..1 in their hue,
// alpha and delay, turned 5 sin 5e; then ordinary alpha blending with saturate on the alpha, white at
// alpha 1, and the outlined text (eight dark copies two pixels out, then the text in mColor at the
// undelayed place and the last copy's delayed angle).
TEST(GameItemDisplays, TheNameLabelDrawsItsGlowThenItsText)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    const RValue name = g.New(game::cls::NameDisplay, 160, 90);
    struct Case
    {
        double elapsed, amplitude, scale, color;
    };
    const Case cases[] = {{0, 3, 0.65, 0xFFFFFF}, {0.7, 3, 1.5, 0x3366FF}, {1.3, 0, 0.65, 0x0000FF}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.elapsed);
        ItemSet(name, game::var::mElapsed, qfl::Real(c.elapsed));
        ItemSet(name, game::var::mScale, qfl::Real(c.scale));
        ItemSet(name, game::var::mColor, qfl::Real(c.color));
        ItemSet(name, game::var::mAmplitude,
                Builtin("array_create", {qfl::Real(2), qfl::Real(c.amplitude)}));
        BuiltinRecorder recorder({"draw_set_font", "draw_set_halign", "draw_set_valign", "gpu_set_blendmode",
                                  "make_color_hsv", "draw_set_colour", "draw_set_alpha", "draw_text_transformed",
                                  "gpu_set_blendmode_ext_sepalpha", "draw_text_transformed_color"});
        g.Draw(name);
        const auto& calls = recorder.Calls();
        ASSERT_EQ(calls.size(), 4u + 4 * 4 + 3 + 9);
        const std::vector<std::string> setUp = {"draw_set_font", "draw_set_halign", "draw_set_valign",
                                                "gpu_set_blendmode"};
        for (size_t i = 0; i < setUp.size(); ++i)
        {
            EXPECT_EQ(calls[i].name, setUp[i]);
            EXPECT_EQ(calls[i].Real(0), 1);
        }
        const double e = c.elapsed;
        size_t at = 4;
        for (int i = 4; i >= 1; --i)
        {
            SCOPED_TRACE(i);
            const double t = e - 0.3 * i;
            ASSERT_EQ(calls[at].name, "make_color_hsv");
            EXPECT_NEAR(calls[at].Real(0), (std::sin(5 * t) + 1) / 2 * 255, 1e-9);
            EXPECT_EQ(std::vector<double>({calls[at].Real(1), calls[at].Real(2)}), std::vector<double>({200, 100}));
            ASSERT_EQ(calls[at + 1].name, "draw_set_colour");
            ASSERT_EQ(calls[at + 2].name, "draw_set_alpha");
            EXPECT_NEAR(calls[at + 2].Real(0), 1 - 0.2 * i, 1e-12);
            const auto& glow = calls[at + 3];
            ASSERT_EQ(glow.name, "draw_text_transformed");
            EXPECT_NEAR(glow.Real(0), 160 + std::sin(2.2 * t + 0.1) * c.amplitude, 1e-9);
            EXPECT_NEAR(glow.Real(1), 90 + std::sin(2 * t) * c.amplitude, 1e-9);
            EXPECT_EQ(glow.Text(2), "DEFAULT");
            EXPECT_EQ(std::vector<double>({glow.Real(3), glow.Real(4)}), std::vector<double>({c.scale, c.scale}));
            EXPECT_NEAR(glow.Real(5), 5 * std::sin(5 * e), 1e-9);
            at += 4;
        }
        EXPECT_EQ(calls[at].name, "gpu_set_blendmode_ext_sepalpha");
        EXPECT_EQ(ItemArgs(calls[at], 0, 3), std::vector<double>({5, 6, 5, 11}));
        EXPECT_EQ(calls[at + 1].name, "draw_set_colour");
        EXPECT_EQ(calls[at + 1].Real(0), 0xFFFFFF);
        EXPECT_EQ(calls[at + 2].name, "draw_set_alpha");
        EXPECT_EQ(calls[at + 2].Real(0), 1);
        at += 3;
        const double px = 160 + std::sin(0.1 + 2.2 * e) * c.amplitude, py = 90 + std::sin(2 * e) * c.amplitude;
        const double angle = 5 * std::sin(5 * (e - 0.3));
        const double outline[8][2] = {{0, -2}, {0, 2}, {-2, 0}, {2, 0}, {-2, -2}, {2, 2}, {-2, 2}, {2, -2}};
        for (int k = 0; k < 9; ++k, ++at)
        {
            const auto& call = calls[at];
            ASSERT_EQ(call.name, "draw_text_transformed_color");
            const double dx = k < 8 ? outline[k][0] : 0, dy = k < 8 ? outline[k][1] : 0;
            EXPECT_NEAR(call.Real(0), px + dx, 1e-9) << k;
            EXPECT_NEAR(call.Real(1), py + dy, 1e-9) << k;
            EXPECT_EQ(call.Text(2), "DEFAULT");
            EXPECT_EQ(std::vector<double>({call.Real(3), call.Real(4)}), std::vector<double>({c.scale, c.scale}));
            EXPECT_NEAR(call.Real(5), angle, 1e-9);
            EXPECT_EQ(call.Real(6), k < 8 ? 0x1A1A1A : c.color) << k;
        }
        if (c.elapsed == 0)
        {
            EXPECT_NEAR(px - 160, 0.2995, 0.00005);
            EXPECT_NEAR(angle, -4.987, 0.0005);
        }
    }
}

// With the localised font and locale 8 the glow is drawn at 0.65 x mScale while the outlined text
// gets mScale itself (its own drawing is the localised routine's); without the localised font the
// locale changes no scale. A sway angle of 0 stops only the main text's rocking.
TEST(GameItemDisplays, TheLocalisedLabelShrinksOnlyItsGlow)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    const RValue name = g.New(game::cls::NameDisplay, 100, 60);
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), game::var::mLocale, qfl::Real(8));
    ItemSet(name, game::var::mScale, qfl::Real(2));
    ItemSet(name, game::var::mElapsed, qfl::Real(0.5));
    for (const bool localized : {true, false})
    {
        SCOPED_TRACE(localized);
        ItemSet(name, game::var::mUseLocalizedFont, qfl::Bool(localized));
        std::vector<BuiltinRecorder::Call> main, direct;
        std::vector<double> glowScales;
        {
            BuiltinRecorder recorder({"draw_text_transformed", "draw_text_transformed_color", "draw_set_font"});
            g.Draw(name);
            for (const auto& call : recorder.CallsOf("draw_text_transformed"))
                glowScales.push_back(call.Real(3));
            main = recorder.CallsOf("draw_text_transformed_color");
        }
        EXPECT_EQ(glowScales, std::vector<double>(4, localized ? 2 * 0.65 : 2));
        {
            BuiltinRecorder recorder({"draw_text_transformed_color"});
            const double px = 100 + std::sin(1.2) * 3, py = 60 + std::sin(1.0) * 3;
            const double angle = 5 * std::sin(1.0);
            if (localized)
                g.F().Call(game::qfl_Script_draw_outline_text_localized, qfl::Real(px), qfl::Real(py),
                           qfl::Text("DEFAULT"), qfl::Real(2), qfl::Real(0xFFFFFF), qfl::Real(2),
                           qfl::Real(0x1A1A1A), qfl::Real(angle));
            else
                g.F().Call(game::qfl_Script_draw_outline_text, qfl::Real(px), qfl::Real(py), qfl::Text("DEFAULT"),
                           qfl::Real(2), qfl::Real(0xFFFFFF), qfl::Real(2), qfl::Real(0x1A1A1A), qfl::Real(angle));
            direct = recorder.Calls();
        }
        ASSERT_EQ(main.size(), direct.size());
        for (size_t i = 0; i < main.size(); ++i)
        {
            EXPECT_EQ(main[i].Text(2), direct[i].Text(2));
            for (size_t k : {0, 1, 3, 4, 5, 6})
                EXPECT_NEAR(main[i].Real(k), direct[i].Real(k), 1e-9) << i << ", " << k;
        }
    }
    // [0, 0] keeps every copy at (x, y); sway 0 leaves the glow rocking and the text upright.
    ItemSet(name, game::var::mUseLocalizedFont, qfl::Bool(false));
    ItemSet(name, game::var::mAmplitude, Builtin("array_create", {qfl::Real(2), qfl::Real(0)}));
    ItemSet(name, game::var::mAngleSwayAmt, qfl::Real(0));
    BuiltinRecorder recorder({"draw_text_transformed", "draw_text_transformed_color"});
    g.Draw(name);
    for (const auto& call : recorder.CallsOf("draw_text_transformed"))
    {
        EXPECT_EQ(ItemArgs(call, 0, 1), std::vector<double>({100, 60}));
        EXPECT_NEAR(call.Real(5), 5 * std::sin(2.5), 1e-9);
    }
    const auto text = recorder.CallsOf("draw_text_transformed_color");
    ASSERT_EQ(text.size(), 9u);
    EXPECT_EQ(ItemArgs(text[8], 0, 1), std::vector<double>({100, 60}));
    EXPECT_EQ(text[8].Real(5), 0);
}

// The die turns 90 degrees a second and wraps once past 360: 64 steps give exactly 90, 264 steps
// (4.125 s) 11.25. One Draw: twelve slices into the surface at (80, 100 - 2.5 i), scale 3 and the
// die's angle; then the rim, eight copies through the silhouette shader in 0x1A1A1A at the listed
// offsets x 1.5 x mScale, squashed to 0.75; then the body in white.
TEST(GameItemDisplays, TheDieTurnsAndDrawsSlicesRimAndBody)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    const RValue die = g.New(game::cls::Dice, 90, 160);
    EXPECT_EQ(std::vector<double>({ItemField(die, game::var::mSurfaceW), ItemField(die, game::var::mSurfaceH),
                                   ItemField(die, game::var::mSurface), ItemField(die, game::var::mAngle),
                                   ItemField(die, game::var::mScale)}),
              std::vector<double>({160, 160, -4, 0, 0.8}));
    g.Draw(die, 64);
    EXPECT_EQ(ItemField(die, game::var::mAngle), 90);
    g.Draw(die, 200);
    EXPECT_EQ(ItemField(die, game::var::mAngle), 11.25);

    ItemSet(die, game::var::mScale, qfl::Real(1.25));
    BuiltinRecorder recorder({"draw_sprite_ext", "shader_set", "shader_reset", "draw_surface_ext",
                              "surface_set_target", "surface_reset_target"});
    g.Draw(die);
    const double angle = 11.25 + 90.0 / 64;
    const auto& calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 1u + 12 + 1 + 1 + 8 + 1 + 1);
    size_t at = 0;
    EXPECT_EQ(calls[at++].name, "surface_set_target");
    for (int i = 0; i < 12; ++i, ++at)
    {
        ASSERT_EQ(calls[at].name, "draw_sprite_ext");
        EXPECT_EQ(Number(calls[at].args[0]), game::spr::spr_dice.index);
        EXPECT_EQ(ItemArgs(calls[at], 1, 8), std::vector<double>({static_cast<double>(i), 80, 100 - 2.5 * i, 3, 3,
                                                                  angle, 0xFFFFFF, 1}));
    }
    EXPECT_EQ(calls[at++].name, "surface_reset_target");
    ASSERT_EQ(calls[at].name, "shader_set");
    EXPECT_EQ(Number(calls[at++].args[0]), game::sh::sh_Silhouette.index);
    const double offsets[8][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
    for (const auto& offset : offsets)
    {
        ASSERT_EQ(calls[at].name, "draw_surface_ext");
        EXPECT_EQ(ItemArgs(calls[at], 1, 7),
                  std::vector<double>({90 - (80 + offset[0] * 1.5) * 1.25, 160 - (80 + offset[1] * 1.5) * 1.25, 1.25,
                                       0.75 * 1.25, 0, 0x1A1A1A, 1}));
        ++at;
    }
    EXPECT_EQ(calls[at++].name, "shader_reset");
    ASSERT_EQ(calls[at].name, "draw_surface_ext");
    EXPECT_EQ(ItemArgs(calls[at], 1, 7), std::vector<double>({90 - 100, 160 - 100, 1.25, 0.75 * 1.25, 0, 0xFFFFFF, 1}));
    g.F().CallMember(die, game::var::Cleanup);
}

// The die's surface: made by the first Draw and kept, made again when freed behind its back; Cleanup
// of an undrawn die does nothing, that of a drawn one brings the live-surface count back, and a second
// Cleanup frees nothing more.
TEST(GameItemDisplays, TheDieKeepsAndFreesItsSurface)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    const int32_t live = GR_Surface_Count();
    const RValue undrawn = g.New(game::cls::Dice);
    g.F().CallMember(undrawn, game::var::Cleanup);
    EXPECT_EQ(GR_Surface_Count(), live);
    EXPECT_EQ(ItemField(undrawn, game::var::mSurface), -4);

    const RValue die = g.New(game::cls::Dice, 90, 160);
    BuiltinRecorder recorder({"surface_create"});
    g.Draw(die, 3);
    EXPECT_EQ(recorder.CallsOf("surface_create").size(), 1u);
    EXPECT_EQ(GR_Surface_Count(), live + 1);
    Builtin("surface_free", {qfl::Get(die, game::var::mSurface)});
    g.Draw(die, 2);
    EXPECT_EQ(recorder.CallsOf("surface_create").size(), 2u);
    EXPECT_TRUE(qfl::Truth(Builtin("surface_exists", {qfl::Get(die, game::var::mSurface)})));
    g.F().CallMember(die, game::var::Cleanup);
    EXPECT_EQ(GR_Surface_Count(), live);
    const RValue other = Builtin("surface_create", {qfl::Real(8), qfl::Real(8)});
    g.F().CallMember(die, game::var::Cleanup);
    EXPECT_TRUE(qfl::Truth(Builtin("surface_exists", {other}))) << "a second Cleanup frees nothing";
    Builtin("surface_free", {other});
}

// The ring: six copies of sprite 0 at interval 60 by default; skin i at 60 i - 100 t, 28 out, through
// lengthdir (the y axis down); 0.6 s later each skin stands where the one before it stood; with
// mAnimSpeed 10 a skin shows frame 10 after a second; the post-draw function gets each skin's place;
// an empty ring draws nothing.
TEST(GameItemDisplays, TheRingTurnsItsSkins)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    const RValue ring = g.New(game::cls::MultiSkinDisplay);
    g.F().CallMember(ring, game::var::UpdateSkins);
    const RValue skins = qfl::Get(ring, game::var::mSkins);
    ASSERT_EQ(Number(Builtin("array_length", {skins})), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Real(qfl::At(skins, i)), 0);
    EXPECT_EQ(ItemField(ring, game::var::mAngleInterval), 60);

    ItemGame::Place(ring, 100, 80);
    ItemSet(ring, game::var::mOffsetY, qfl::Real(-16));
    auto places = [&](int steps) {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        g.Draw(ring, steps);
        std::vector<std::pair<double, double>> at;
        const auto calls = recorder.CallsOf("draw_sprite_ext");
        for (size_t i = calls.size() - 6; i < calls.size(); ++i)
            at.emplace_back(calls[i].Real(2), calls[i].Real(3));
        return at;
    };
    const auto first = places(1);
    const double t = kItemDt;
    for (int i = 0; i < 6; ++i)
    {
        const double a = (60 * i - 100 * t) * M_PI / 180;
        // lengthdir works in single precision.
        EXPECT_NEAR(first[i].first, 100 + 28 * std::cos(a), 1e-5) << i;
        EXPECT_NEAR(first[i].second, 80 - 28 * std::sin(a) - 16, 1e-5) << i;
    }
    // 0.6 s is 38.4 steps: step 0.6 s in one go.
    ItemGame::Dt(0.6);
    const auto later = places(1);
    for (int i = 1; i < 6; ++i)
    {
        EXPECT_NEAR(later[i].first, first[i - 1].first, 1e-9) << i;
        EXPECT_NEAR(later[i].second, first[i - 1].second, 1e-9) << i;
    }
    ItemGame::Dt(kItemDt);

    // A ring asked for no skins has no interval (not a division by zero) and draws nothing.
    const RValue empty = g.New(game::cls::MultiSkinDisplay);
    ItemSet(empty, game::var::mSpriteCount, qfl::Real(0));
    g.F().CallMember(empty, game::var::UpdateSkins);
    EXPECT_EQ(ItemField(empty, game::var::mAngleInterval), 0);
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        g.Draw(empty);
        EXPECT_TRUE(recorder.Calls().empty());
    }

    const RValue animated = g.New(game::cls::MultiSkinDisplay);
    ItemSet(animated, game::var::mAnimSpeed, qfl::Real(10));
    ItemSet(animated, game::var::mPostDrawSpriteFunc, gamefixture::BuiltinId("test_item_post_draw_3"));
    g.F().CallMember(animated, game::var::UpdateSkins);
    g.Draw(animated, 63);
    ItemPostDraws().clear();
    BuiltinRecorder recorder({"draw_sprite_ext"});
    g.Draw(animated);
    ASSERT_EQ(recorder.Calls().size(), 6u);
    ASSERT_EQ(ItemPostDraws().size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(recorder.Calls()[i].Real(1), 10);
        EXPECT_EQ(ItemPostDraws()[i], std::vector<double>({3, recorder.Calls()[i].Real(2), recorder.Calls()[i].Real(3),
                                                           0, 10, 1}));
    }
}

// A display of the saved character 3 runs "s_SheetManRun" at 3.5 from frame 0 with the character's
// post-draw effect and the overlay in white over it, whatever mColor is; 64 steps of PostUpdate
// bring the animation exactly round (12 frames mod 6) and mGeneralElapsed to exactly 1.
TEST(GameItemDisplays, TheCharacterRunsUnderItsEffectAndOverlay)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    ItemSetSave(game::var::characterIndex, 3);
    const RValue display = g.New(game::cls::CharacterDisplay, 120, 100);
    EXPECT_EQ(Number(qfl::Get(display, game::var::mCharSprite)),
              Number(Builtin("asset_get_index", {qfl::Text("s_SheetManRun")})));
    EXPECT_EQ(Number(qfl::Get(display, game::var::mCharSprite)), game::spr::s_SheetManRun.index);
    for (const double colour : {double(0xFFFFFF), 0.0})
    {
        ItemSet(display, game::var::mColor, qfl::Real(colour));
        ItemPostDraws().clear();
        BuiltinRecorder recorder({"draw_sprite_ext"});
        g.Draw(display);
        const auto& calls = recorder.Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(Number(calls[0].args[0]), game::spr::s_SheetManRun.index);
        EXPECT_EQ(ItemArgs(calls[0], 1, 8), std::vector<double>({0, 120, 100, 3.5, 3.5, 0, colour, 1}));
        EXPECT_EQ(Number(calls[1].args[0]), game::spr::spr_char_overlay.index);
        EXPECT_EQ(ItemArgs(calls[1], 1, 8), std::vector<double>({0, 120, 100, 3.5, 3.5, 0, 0xFFFFFF, 1}));
        ASSERT_EQ(ItemPostDraws().size(), 1u);
        EXPECT_EQ(ItemPostDraws()[0], std::vector<double>({3, 120, 100, double(game::spr::s_SheetManRun.index), 0,
                                                           3.5, 0, 0, 1}));
    }
    for (int i = 0; i < 64; ++i)
        g.F().CallMember(display, game::var::PostUpdate);
    EXPECT_EQ(ItemField(display, game::var::mAnimElapsed), 0);
    EXPECT_EQ(ItemField(display, game::var::mGeneralElapsed), 1);
    for (int i = 0; i < 8; ++i)
        g.F().CallMember(display, game::var::PostUpdate);
    EXPECT_EQ(ItemField(display, game::var::mAnimElapsed), 1.5);

    // OnBeat: scale 3.5 again and six new ring skins.
    ItemSet(display, game::var::mScale, qfl::Real(5));
    const RValue before = Builtin("array_create", {qfl::Real(0)});
    Builtin("array_copy", {before, qfl::Real(0), qfl::Get(qfl::Get(display, game::var::mMultiChar), game::var::mSkins),
                           qfl::Real(0), qfl::Real(6)});
    BuiltinRecorder recorder({"asset_get_index"});
    g.F().CallMember(display, game::var::OnBeat);
    EXPECT_EQ(ItemField(display, game::var::mScale), 3.5);
    EXPECT_EQ(recorder.CallsOf("asset_get_index").size(), 6u);
    EXPECT_EQ(Number(Builtin("array_length", {qfl::Get(qfl::Get(display, game::var::mMultiChar), game::var::mSkins)})),
              6);
    g.F().CallMember(display, game::var::Cleanup);
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(display, game::var::mDice)));
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(display, game::var::mMultiChar)));
}

// The random choice: PostUpdate changes nothing; the first Draw shows the die 15 above and an idle
// face at (die x + 32, die y + 5) with its effect; the face is shared, so two displays drawn every
// step change it twice as often as one; the face's state outlives a collection.
TEST(GameItemDisplays, TheRandomCharacterSharesOneFace)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    ItemSetSave(game::var::characterIndex, -1);
    const RValue display = g.New(game::cls::CharacterDisplay, 120, 100);
    EXPECT_EQ(ItemField(display, game::var::mCharSprite), -4);
    g.F().CallMember(display, game::var::PostUpdate);
    EXPECT_EQ(ItemField(display, game::var::mAnimElapsed), 0);
    EXPECT_EQ(ItemField(display, game::var::mGeneralElapsed), 0);

    {
        BuiltinRecorder recorder({"draw_sprite", "draw_surface_ext"});
        g.Draw(display);
        const RValue dice = qfl::Get(display, game::var::mDice);
        EXPECT_EQ(std::vector<double>({ItemField(dice, game::var::x), ItemField(dice, game::var::y)}),
                  std::vector<double>({120, 85}));
        ASSERT_EQ(recorder.CallsOf("draw_sprite").size(), 1u);
        const auto face = recorder.CallsOf("draw_sprite")[0];
        const std::string name = gamefixture::TextOfValue(Builtin("sprite_get_name", {face.args[0]}));
        EXPECT_EQ(name.substr(name.size() - 4), "Idle") << name;
        EXPECT_EQ(ItemArgs(face, 1, 3), std::vector<double>({0, 152, 90}));
        EXPECT_EQ(recorder.CallsOf("draw_surface_ext").size(), 9u);
    }
    QFLObject* statics = ItemStatics(game::qfl_Script_Draw_40_anon_40_400_40_CharacterDisplay_40_CharacterDisplay);
    ASSERT_NE(statics, nullptr);
    g.game.Frames(2);
    EXPECT_EQ(Real(qfl::Get(statics, game::var::elapsed)), kItemDt) << "the face's state outlives a collection";

    auto changes = [&](const std::vector<RValue>& displays, int steps) {
        BuiltinRecorder recorder({"draw_sprite"});
        for (int s = 0; s < steps; ++s)
            for (const RValue& d : displays)
                g.Draw(d);
        int count = 0;
        const auto calls = recorder.CallsOf("draw_sprite");
        for (size_t i = 1; i < calls.size(); ++i)
            if (Number(calls[i].args[0]) != Number(calls[i - 1].args[0])) ++count;
        return count;
    };
    const RValue second = g.New(game::cls::CharacterDisplay, 200, 100);
    const int one = changes({display}, 128);
    const int two = changes({display, second}, 128);
    EXPECT_GE(one, 9);
    EXPECT_NEAR(two, 2 * one, 2) << one << " changes with one display";
    g.F().CallMember(display, game::var::Cleanup);
    g.F().CallMember(second, game::var::Cleanup);
}

// The everything choice: the ring at the display's place and scale 3.5 / 3.5 + 0.5, its skins run
// sprites; the ring's post-draw calls character 45's effect only for sprite 394, with the ring's time.
TEST(GameItemDisplays, TheEverythingCharacterIsARing)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    ItemSetSave(game::var::characterIndex, -2);
    const RValue display = g.New(game::cls::CharacterDisplay, 120, 100);
    const RValue ring = qfl::Get(display, game::var::mMultiChar);
    EXPECT_EQ(std::vector<double>({ItemField(ring, game::var::mOffsetY), ItemField(ring, game::var::mAnimSpeed)}),
              std::vector<double>({-16, 10}));
    BuiltinRecorder recorder({"draw_sprite_ext"});
    g.Draw(display);
    EXPECT_EQ(std::vector<double>({ItemField(ring, game::var::x), ItemField(ring, game::var::y),
                                   ItemField(ring, game::var::mScale)}),
              std::vector<double>({120, 100, 1.5}));
    ASSERT_EQ(recorder.Calls().size(), 6u);
    for (const auto& call : recorder.Calls())
    {
        const std::string name = gamefixture::TextOfValue(Builtin("sprite_get_name", {call.args[0]}));
        EXPECT_EQ(name.substr(name.size() - 3), "Run") << name;
        EXPECT_EQ(ItemArgs(call, 4, 5), std::vector<double>({1.5, 1.5}));
    }
    ItemPostDraws().clear();
    const RValue post = qfl::Get(ring, game::var::mPostDrawSpriteFunc);
    g.F().CallMethod(post, qfl::Real(10), qfl::Real(20), game::spr::s_DeVuziroRun.Ref(), qfl::Real(2), qfl::Real(1.5));
    g.F().CallMethod(post, qfl::Real(10), qfl::Real(20), game::spr::s_SheetManRun.Ref(), qfl::Real(2), qfl::Real(1.5));
    ASSERT_EQ(ItemPostDraws().size(), 1u);
    EXPECT_EQ(ItemPostDraws()[0], std::vector<double>({45, 10, 20, double(game::spr::s_DeVuziroRun.index), 2, 1.5,
                                                       kItemDt, 0, 1}));
    g.F().CallMember(display, game::var::Cleanup);
}

// The rotodisc display: the disc bobs at y + 3 + sin 5t (y + 4 at t = pi/10, y + 2 at 3 pi/10);
// the random choice puts the die 15 below and a small disc level with it at die x + 32 from the
// first Draw; -2 and -3 show the ring (and SetSprite of -3 reads no table row). Its random disc keeps its own state, apart from the
// character display's.
TEST(GameItemDisplays, TheRotodiscBobsAndItsRandomDiscIsItsOwn)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    ItemSetSave(game::var::rotodiscIndex, 0);
    const RValue display = g.New(game::cls::RotodiscDisplay, 120, 100);
    const RValue sprite = g.F().Call(game::qfl_Script_get_rotodisc_sprite, qfl::Real(0));
    EXPECT_EQ(Number(qfl::Get(display, game::var::mSprite)), Number(sprite));
    for (const auto& [t, y] : {std::pair{M_PI / 10, 104.0}, std::pair{3 * M_PI / 10, 102.0}})
    {
        ItemSet(display, game::var::mGeneralElapsed, qfl::Real(t - kItemDt));
        BuiltinRecorder recorder({"draw_sprite_ext"});
        g.Draw(display);
        ASSERT_EQ(recorder.Calls().size(), 1u);
        EXPECT_NEAR(recorder.Calls()[0].Real(3), y, 1e-9);
        EXPECT_EQ(ItemArgs(recorder.Calls()[0], 4, 8), std::vector<double>({3.5, 3.5, 0, 0xFFFFFF, 1}));
    }

    g.F().CallMember(display, game::var::SetSprite, qfl::Real(-1));
    EXPECT_EQ(ItemField(display, game::var::mSprite), -4);
    {
        BuiltinRecorder recorder({"draw_sprite"});
        g.Draw(display);
        const RValue dice = qfl::Get(display, game::var::mDice);
        EXPECT_EQ(std::vector<double>({ItemField(dice, game::var::x), ItemField(dice, game::var::y)}),
                  std::vector<double>({120, 115}));
        ASSERT_EQ(recorder.Calls().size(), 1u);
        EXPECT_EQ(ItemArgs(recorder.Calls()[0], 1, 3), std::vector<double>({0, 152, 115}));
        const std::string name = gamefixture::TextOfValue(Builtin("sprite_get_name", {recorder.Calls()[0].args[0]}));
        EXPECT_EQ(name.rfind("spr_rototype_", 0), 0u) << name;
    }
    for (const double index : {-2.0, -3.0})
    {
        g.F().CallMember(display, game::var::SetSprite, qfl::Real(index));
        BuiltinRecorder recorder({"draw_sprite_ext"});
        g.Draw(display);
        EXPECT_EQ(recorder.Calls().size(), 6u) << index;
        const RValue ring = qfl::Get(display, game::var::mMultiRoto);
        EXPECT_EQ(ItemField(ring, game::var::mScale), 1.5);
    }
    ItemSet(display, game::var::mScale, qfl::Real(4));
    g.F().CallMember(display, game::var::OnBeat);
    EXPECT_EQ(ItemField(display, game::var::mScale), 3.5);

    // The character display's random face and the rotodisc display's random disc: two states.
    ItemSetSave(game::var::characterIndex, -1);
    const RValue character = g.New(game::cls::CharacterDisplay, 60, 100);
    g.F().CallMember(display, game::var::SetSprite, qfl::Real(-1));
    g.Draw(character, 64);
    QFLObject* face = ItemStatics(game::qfl_Script_Draw_40_anon_40_400_40_CharacterDisplay_40_CharacterDisplay);
    QFLObject* disc = ItemStatics(game::qfl_Script_Draw_40_anon_40_300_40_RotodiscDisplay_40_RotodiscDisplay);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(disc, nullptr);
    EXPECT_NE(face, disc);
    EXPECT_EQ(Real(qfl::Get(face, game::var::elapsed)), 1);
    EXPECT_EQ(Real(qfl::Get(disc, game::var::elapsed)), kItemDt);
    EXPECT_EQ(Real(qfl::Get(disc, game::var::prevTick)), 0);
    g.Draw(display, 63);
    EXPECT_EQ(Real(qfl::Get(disc, game::var::elapsed)), 1);
    EXPECT_EQ(Real(qfl::Get(face, game::var::elapsed)), 1);
    g.F().CallMember(display, game::var::Cleanup);
    g.F().CallMember(character, game::var::Cleanup);
}

// The preview's panel placement over anchors 0, 1, 2 and scales 1 and 0.7: x, x - 70 s, x - 140 s;
// y = 26 + 70 (1 - s) + get_offset_y + mPanelOffsetY. Constructing a display makes its panel the
// global gamePanel.
TEST(GameItemDisplays, ThePreviewPlacesItsPanel)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    ItemSetSave(game::var::gameBackgroundIndex, 2);
    const RValue display = g.New(game::cls::BackgroundDisplay, 160, 0);
    EXPECT_EQ(ItemField(display, game::var::mBackgroundIndex), 2);
    EXPECT_FALSE(qfl::Truth(qfl::Get(display, game::var::mShowScore)));
    const RValue panel = qfl::Get(display, game::var::mGamePanel);
    EXPECT_EQ(qfl::ToObject(qfl::Global(game::glob::gamePanel)), qfl::ToObject(panel));
    const double offsetY = Real(g.F().Call(game::qfl_Script_get_offset_y));
    struct Case
    {
        double anchor, scale, panelOffset, x, y;
    };
    const Case cases[] = {
        {0, 1, 0, 160, 26},        {1, 1, 0, 90, 26},         {2, 1, 0, 20, 26},
        {0, 0.7, 0, 160, 26 + 21}, {1, 0.7, 0, 160 - 49, 47}, {2, 0.7, 5, 160 - 98, 52},
    };
    for (const Case& c : cases)
    {
        ItemSet(display, game::var::hAnchor, qfl::Real(c.anchor));
        ItemSet(display, game::var::mScale, qfl::Real(c.scale));
        ItemSet(display, game::var::mPanelOffsetY, qfl::Real(c.panelOffset));
        g.Draw(display);
        EXPECT_NEAR(ItemField(panel, game::var::x), c.x, 1e-9) << c.anchor << ", " << c.scale;
        EXPECT_NEAR(ItemField(panel, game::var::y), c.y + offsetY, 1e-9) << c.anchor << ", " << c.scale;
    }
    g.F().CallMember(display, game::var::Cleanup);
    const RValue later = g.New(game::cls::BackgroundDisplay);
    EXPECT_EQ(qfl::ToObject(qfl::Global(game::glob::gamePanel)), qfl::ToObject(qfl::Get(later, game::var::mGamePanel)));
    g.F().CallMember(later, game::var::Cleanup);
}

// Draw hands draw_background the shown index (the random pick for -1), the panel, the bars, the
// decayed pulse, the clouds, the scale, mHideBg as hide and the score display only when shown: what
// it draws is what draw_background draws with those arguments, called directly on the same state.
TEST(GameItemDisplays, ThePreviewHandsItsPartsToDrawBackground)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    ItemSetSave(game::var::gameBackgroundIndex, 0);
    for (const bool showScore : {false, true})
    {
        const RValue display = g.game.Keep(g.F().New(game::cls::BackgroundDisplay, qfl::Bool(showScore)));
        ItemGame::Place(display, 30, 0);
        struct Case
        {
            double index;
            bool hide;
            double scale;
        };
        for (const Case& c : {Case{3, false, 1}, Case{-1, false, 0.7}, Case{5, true, 1}})
        {
            SCOPED_TRACE(std::to_string(c.index) + (showScore ? " with score" : ""));
            g.F().CallMember(display, game::var::SetBackground, qfl::Real(c.index));
            ItemSet(display, game::var::mRndBackgroundIndex, qfl::Real(4));
            ItemSet(display, game::var::mHideBg, qfl::Bool(c.hide));
            ItemSet(display, game::var::mScale, qfl::Real(c.scale));
            ItemSet(display, game::var::mBgOffset, qfl::Real(2));
            const std::vector<std::string> draws = {"draw_sprite_ext", "draw_surface_ext", "draw_sprite_tiled_ext",
                                                    "draw_text_transformed", "draw_set_colour"};
            Builtin("random_set_seed", {qfl::Real(7)});
            std::vector<BuiltinRecorder::Call> viaDisplay, direct;
            {
                BuiltinRecorder recorder(draws);
                g.Draw(display);
                viaDisplay = recorder.Calls();
            }
            EXPECT_EQ(ItemField(display, game::var::mBgOffset), 2 - 2 * kItemDt * 5);
            Builtin("random_set_seed", {qfl::Real(7)});
            {
                BuiltinRecorder recorder(draws);
                g.F().Call(game::qfl_Script_draw_background, qfl::Real(c.index == -1 ? 4 : c.index),
                           qfl::Get(display, game::var::mGamePanel), qfl::Get(display, game::var::mBgMusicBars),
                           qfl::Get(display, game::var::mBgOffset), qfl::Get(display, game::var::mCloudRenderer),
                           qfl::Real(c.scale), qfl::Bool(c.hide),
                           showScore ? qfl::Get(display, game::var::mScoreDisplay) : qfl::Real(-4));
                direct = recorder.Calls();
            }
            ASSERT_FALSE(viaDisplay.empty());
            ASSERT_EQ(viaDisplay.size(), direct.size());
            for (size_t i = 0; i < direct.size(); ++i)
            {
                ASSERT_EQ(viaDisplay[i].name, direct[i].name) << i;
                for (size_t k = 0; k < direct[i].args.size(); ++k)
                    EXPECT_NEAR(viaDisplay[i].Real(k), direct[i].Real(k), 1e-9) << viaDisplay[i].name << " " << k;
            }
        }
        g.F().CallMember(display, game::var::Cleanup);
    }
}

// Beats: odd ones give clouds 6 and pulse 3.25, even ones 4 and 2.5, and every beat a new random
// pick; a half beat reaches only the bars; other events nothing. A display on -1 shows background 0
// until the first beat. The pulse decays only inside Draw.
TEST(GameItemDisplays, ThePreviewKicksOnBeats)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    for (int b = 1; b < 6; ++b)
        g.F().Call(game::qfl_Script_unlock_background, qfl::Real(b));
    ItemSetSave(game::var::gameBackgroundIndex, -1);
    const RValue display = g.New(game::cls::BackgroundDisplay, 30, 0);
    EXPECT_EQ(ItemField(display, game::var::mRndBackgroundIndex), 0);
    const RValue clouds = qfl::Get(display, game::var::mCloudRenderer);
    auto message = [&](double evt, const char* key, double value) {
        const RValue parameters = Builtin("json_parse", {qfl::Text("{}")});
        Builtin("variable_struct_set", {parameters, qfl::Text(key), qfl::Real(value)});
        const RValue made = Builtin("json_parse", {qfl::Text("{}")});
        Builtin("variable_struct_set", {made, qfl::Text("evt"), qfl::Real(evt)});
        Builtin("variable_struct_set", {made, qfl::Text("parameters"), parameters});
        return made;
    };
    std::vector<double> picks;
    for (int beat = 1; beat <= 8; ++beat)
    {
        g.F().CallMember(display, game::var::OnEvent, message(55, "beat", beat));
        const bool odd = beat % 2 == 1;
        EXPECT_EQ(ItemField(clouds, game::var::additionalOffset), odd ? 6 : 4) << beat;
        EXPECT_EQ(ItemField(display, game::var::mBgOffset), odd ? 3.25 : 2.5) << beat;
        picks.push_back(ItemField(display, game::var::mRndBackgroundIndex));
    }
    EXPECT_GT(std::set<double>(picks.begin(), picks.end()).size(), 1u) << "a new pick on every beat";
    for (double pick : picks)
        EXPECT_TRUE(pick >= 0 && pick <= 5) << pick;
    // A half beat and another event change neither the pulse, the clouds nor the pick.
    const double pick = ItemField(display, game::var::mRndBackgroundIndex);
    {
        BuiltinRecorder recorder({"irandom", "irandom_range", "random"});
        g.F().CallMember(display, game::var::OnEvent, message(56, "halfBeat", 3));
        g.F().CallMember(display, game::var::OnEvent, message(57, "beat", 3));
    }
    EXPECT_EQ(ItemField(display, game::var::mBgOffset), 2.5);
    EXPECT_EQ(ItemField(clouds, game::var::additionalOffset), 4);
    EXPECT_EQ(ItemField(display, game::var::mRndBackgroundIndex), pick);
    g.game.Frames(3);
    EXPECT_EQ(ItemField(display, game::var::mBgOffset), 2.5) << "no decay outside Draw";
    ItemGame::Dt(kItemDt);
    g.Draw(display);
    EXPECT_EQ(ItemField(display, game::var::mBgOffset), 2.5 - 2.5 * kItemDt * 5);
    g.F().CallMember(display, game::var::Cleanup);
}

// Cleanup of a drawn preview frees its panel's and its clouds' surfaces: the live-surface count is
// back where it was before the display was made.
TEST(GameItemDisplays, ThePreviewCleanupFreesItsSurfaces)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    const int32_t live = GR_Surface_Count();
    const RValue display = g.New(game::cls::BackgroundDisplay, 30, 0);
    g.Draw(display, 3);
    EXPECT_GT(GR_Surface_Count(), live);
    g.F().CallMember(display, game::var::Cleanup);
    EXPECT_EQ(GR_Surface_Count(), live);
}

// Pixels: the die at (90, 160) unturned shows the top slice's colour inside its body and the rim
// colour just left of it.
TEST(GameItemDisplays, TheDieShowsItsBodyAndRim)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    ItemGame::Dt(0);
    const RValue die = g.New(game::cls::Dice, 90, 160);
    const host::FrameImage image = gamesurface::Draw(200, 200, [&] { g.Draw(die); }, "die");
    auto at = [&](int x, int y) {
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        return std::vector<int>({p[0], p[1], p[2]});
    };
    // Surface (80, 90) lies in slice 11 (rows 48.5 to 96.5 at angle 0); on screen x 26 + 0.8 sx,
    // y 96 + 0.6 sy. The body's left edge is at 70.8, the rim copy 2.4 further out.
    const uint32_t top = content::FrameColour(game::spr::spr_dice.index, 11);
    const std::vector<int> want = {int(top & 0xFF), int((top >> 8) & 0xFF), int((top >> 16) & 0xFF)};
    const std::vector<int> body = at(90, 150), rim = at(69, 150);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(body[i], want[i], 3) << "body channel " << i;
        EXPECT_NEAR(rim[i], 0x1A, 2) << "rim channel " << i;
    }
    g.F().CallMember(die, game::var::Cleanup);
}

// Pixels: a hidden preview at scale 1 fills its panel with the dark 0x1A1A1A.
TEST(GameItemDisplays, AHiddenPreviewIsDark)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    const RValue display = g.New(game::cls::BackgroundDisplay, 20, 0);
    ItemSet(display, game::var::mHideBg, qfl::Bool(true));
    const host::FrameImage image = gamesurface::Draw(240, 320, [&] { g.Draw(display); }, "hidden-preview");
    const RValue panel = qfl::Get(display, game::var::mGamePanel);
    const int px = static_cast<int>(ItemField(panel, game::var::x)), py = static_cast<int>(ItemField(panel, game::var::y));
    ASSERT_LT(py + 190, 320);
    EXPECT_TRUE(GLTest_RegionIs(image, px + 10, py + 10, 120, 170, 0xFF1A1A1Au));
    g.F().CallMember(display, game::var::Cleanup);
}

// Pixels: the label with amplitude [0, 0], no sway and scale 3 in red: its main text's glyphs are
// red over the additive glow, with no GL error (also on a strict 2.0 context, where the saturate
// destination factor must not be refused) and destination alpha 1.
TEST(GameItemDisplays, TheNameLabelShowsRedTextOverItsGlow)
{
    ItemGame g;
    ASSERT_TRUE(g.game.Ready());
    const RValue name = g.New(game::cls::NameDisplay, 100, 40);
    ItemSet(name, game::var::mAmplitude, Builtin("array_create", {qfl::Real(2), qfl::Real(0)}));
    ItemSet(name, game::var::mAngleSwayAmt, qfl::Real(0));
    ItemSet(name, game::var::mScale, qfl::Real(3));
    ItemSet(name, game::var::mColor, qfl::Real(0x0000FF));
    ItemSet(name, game::var::mText, qfl::Text("HI"));
    while (host::g_GL.GetError() != GL_NO_ERROR)
    {
    }
    const RValue surface = Builtin("surface_create", {qfl::Real(200), qfl::Real(80)});
    Builtin("surface_set_target", {surface});
    Builtin("draw_clear_alpha", {qfl::Real(0), qfl::Real(0)});
    g.Draw(name);
    Builtin("surface_reset_target");
    EXPECT_EQ(host::g_GL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    const host::FrameImage image = gamesurface::Read(surface, 200, 80);
    Builtin("surface_free", {surface});
    Builtin("gpu_set_blendmode", {qfl::Real(0)});
    GLTest_WritePng(image, "name-red");
    int red = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        if (image.rgba[i] >= 250 && image.rgba[i + 1] <= 5 && image.rgba[i + 2] <= 5)
        {
            ++red;
            EXPECT_EQ(image.rgba[i + 3], 255) << "destination alpha";
        }
    EXPECT_GT(red, 20) << "red glyph pixels of the main text";
    g.F().CallMember(name, game::var::PostUpdate);
}
