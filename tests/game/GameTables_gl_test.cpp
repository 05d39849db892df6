// The character and rotodisc tables: their records, getters, post-draw effects (the shimmer and the
// glitch overlay, with their pixels on EGL), the random picks among the unlocked characters and
// types, the rotodisc behaviours, and the checkered tile's two changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameSurface.h"
#include "PlayerField.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;
using gamefixture::TextOfValue;

// A script array of numbers.
RValue TablesArray(const std::vector<double>& values)
{
    // The array is created at its full length first, so the loop only overwrites existing slots.
    // An empty vector skips the loop and yields an array of length 0, which the pick tests use for
    // their empty save lists.
    const RValue array = Builtin("array_create", {qfl::Real(static_cast<double>(values.size()))});
    for (size_t i = 0; i < values.size(); ++i)
        Builtin("array_set", {array, qfl::Real(static_cast<double>(i)), qfl::Real(values[i])});
    return array;
}
RValue TablesAt(const RValue& array, double i)
{
    return Builtin("array_get", {array, qfl::Real(i)});
}
RValue TablesRecord(const qfl::GlobalName& table, double i)
{
    // The value returned shares storage with the table. The effect tests rely on this: they reset
    // a timer with array_set on the record, and the script sees the change and leaves its own
    // update to be read back here.
    return TablesAt(qfl::Global(table), i);
}
void TablesSetSave(const qfl::MemberName& field, const RValue& value)
{
    // The whole field is replaced, so a list from an earlier step does not leak into the next one.
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), field, value);
}
std::string TablesText(const char* key)
{
    // The text is looked up at the moment of the call and so follows the current locale, unlike
    // the names stored in the records.
    gamefixture::Game::Caller caller;
    return TextOfValue(caller.frame.Call(game::qfl_Script_get_text, qfl::Text(key)));
}

// The character table as it is meant to be: the stems in index order.
const char* const kTablesStems[46] = {
    "DuzoredOvedez", "Sakana",     "Revozor",   "SheetMan",   "King",           "Nerd",        "SelfInsert",
    "NinNin",        "Wily",       "BotBot",    "BlockOfWood", "Bakon",         "Monstar",     "Kong",
    "CoderDog",      "MaxDog",     "CheeseLord", "Speedy",    "Skelly",         "Noct",        "Potatoman",
    "Biker",         "Dave",       "ABottleOfWater", "BigMork", "Dribbler",     "FreddyFrog",  "Jerboa",
    "MisterCottons", "MoAye",      "Merlion",   "Pineapple",  "LeFluff",        "Lebooski",    "Santa",
    "Clowny",        "TrunksGuy",  "GoodBoi",   "ChilliCrab", "Sunny",          "Deeno",       "McArmor",
    "Tree",          "FuzzBuzz",   "DoriziRazaz", "DeVuziro"};

// The rotodisc table as it is meant to be.
struct TablesRoto
{
    // Joined to "rotoname_" to form the text key, so "donut" is expected as "rotoname_donut@en" in
    // entry 0 of its record.
    const char* key;
    // The plain asset index. It is compared with entry 1 of the record and has to be wrapped as a
    // sprite reference before it can serve as a key of the speed map.
    int32_t sprite;
    // Expected in entry 3, which is also what the rotation speed getter returns.
    double speed;
    bool flip;
};
// The position of a row is the rotodisc type. Inserting a row shifts the types after it, and the
// tests address several directly: 2 is the donut, 12 the smiley, 18 the giant eyeball, and 25 and
// 32 the two with spawn functions.
const TablesRoto kTablesRotos[47] = {
    {"rotodisc", 476, 800, true},        {"flower", 207, 500, true},       {"donut", 190, 300, true},
    {"tennisball", 539, 800, true},      {"basketball", 27, 300, true},    {"orange", 430, 400, true},
    {"fancydonut", 204, 300, true},      {"ninjastar", 403, 700, true},    {"ogring", 429, 800, true},
    {"8ball", 200, 600, true},           {"cd", 163, 600, true},           {"daisy", 169, 400, true},
    {"smiley", 513, 300, true},          {"checkerboardcookie", 118, 300, false},
    {"cherrycookie", 127, 300, true},    {"football", 208, 500, true},     {"pizza", 444, 200, true},
    {"toast", 549, 200, true},           {"gianteyeball", 238, 800, false}, {"wheel", 578, 600, true},
    {"riceball", 458, 300, false},       {"coin", 159, 300, true},         {"bowlingball", 105, 400, false},
    {"beachball", 28, 500, false},       {"swirlycandy", 537, 200, false}, {"mintydelight", 355, 200, false},
    {"jawbreaker", 272, 300, false},     {"toadstool", 548, 300, false},   {"volleyball", 576, 400, false},
    {"tomato", 550, 400, false},         {"targetboard", 538, 200, false}, {"fancybracelet", 203, 250, false},
    {"mochidonut", 372, 300, false},     {"stopsign", 525, 200, false},    {"nut", 428, 300, false},
    {"sunnysideup", 536, 300, false},    {"globe", 241, 200, false},       {"currypuff", 167, 300, false},
    {"ketupat", 286, 300, false},        {"yibua", 588, 400, false},       {"kuelapis", 303, 300, false},
    {"meteorite", 354, 300, false},      {"shield", 501, 300, false},      {"cloverleaf", 142, 300, false},
    {"judastreeleaf", 281, 300, false},  {"bulb", 106, 300, false},        {"croissant", 166, 300, false}};

bool TablesIsFunction(const RValue& value)
{
    return qfl::Truth(Builtin("is_method", {value}));
}
} // namespace

// Every record of both tables against the tables above; every character sprite name resolves.
TEST(GameTables, EveryRecordHoldsItsStemNameSpriteSpeedAndBehaviour)
{
    // The tables live in script globals, so a failed boot ends the test here with its boot text
    // instead of producing a long run of misleading mismatches.
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready()) << game.BootText();
    for (int i = 0; i < 46; ++i)
    {
        SCOPED_TRACE(kTablesStems[i]);
        const RValue record = TablesRecord(game::glob::characters, i);
        EXPECT_EQ(TextOfValue(TablesAt(record, 0)), kTablesStems[i]);
        std::string key = "name_";
        // The key is the stem in lower case, so "SheetMan" gives "name_sheetman". The cast to
        // unsigned char matters because tolower is undefined for a negative char value.
        for (const char* c = kTablesStems[i]; *c != 0; ++c)
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        EXPECT_EQ(TextOfValue(TablesAt(record, 1)), key + "@en");
        // Entry 2 is the post-draw function. Comparing both ways checks that 44 and 45 have one
        // and also that the 44 records before them do not.
        EXPECT_EQ(TablesIsFunction(TablesAt(record, 2)), i >= 44);
        // Sprites are found by name, as in "s_SakanaIdle", and asset_get_index answers −1 for an
        // unknown one. The glitch overlay depends on this naming, since it shows another character
        // in the same animation.
        for (const char* anim : {"Idle", "Run", "Jump", "Fall", "Land", "LandRun", "Dead", "DoubleJump"})
            EXPECT_NE(Number(Builtin("asset_get_index", {qfl::Text((std::string("s_") + kTablesStems[i] + anim).c_str())})),
                      -1)
                << anim;
    }
    for (int t = 0; t < 47; ++t)
    {
        const TablesRoto& row = kTablesRotos[t];
        SCOPED_TRACE(row.key);
        const RValue record = TablesRecord(game::glob::rotodiscs, t);
        // Length 8 pins the layout to entries 0 to 7. The two functions sit in the last two
        // places, so an extra entry before them would move them.
        EXPECT_EQ(Number(Builtin("array_length", {record})), 8);
        EXPECT_EQ(TextOfValue(TablesAt(record, 0)), std::string("rotoname_") + row.key + "@en");
        EXPECT_EQ(Number(TablesAt(record, 1)), row.sprite);
        EXPECT_EQ(Number(TablesAt(record, 2)), 526);
        EXPECT_EQ(Real(TablesAt(record, 3)), row.speed);
        EXPECT_EQ(Real(TablesAt(record, 4)), 800);
        EXPECT_EQ(qfl::Truth(TablesAt(record, 5)), row.flip);
        EXPECT_EQ(TablesIsFunction(TablesAt(record, 6)), t == 18);
        EXPECT_EQ(TablesIsFunction(TablesAt(record, 7)), t == 25 || t == 32);
        // A false is_method alone would also accept 0 or a string, so a type without a function
        // must hold exactly undefined. The same goes for entry 7 below.
        if (t != 18) { EXPECT_TRUE(qfl::IsUndefined(TablesAt(record, 6))); }
        if (t != 25 && t != 32) { EXPECT_TRUE(qfl::IsUndefined(TablesAt(record, 7))); }
    }
}

// The getters: the choices −1 and −2, the names fetched at the call for them and kept from the
// build for the records.
TEST(GameTables, TheGettersAnswerForTheChoicesAndKeepTheBuiltNames)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    for (double choice : {-1.0, -2.0})
    {
        const RValue name = f.Call(game::qfl_Script_get_character_asset_name, qfl::Real(choice));
        // A record answers with a string but a choice answers with a number, so the kind is
        // checked before the value is read.
        EXPECT_EQ(name.Kind(), VALUE_REAL);
        EXPECT_EQ(Real(name), -4);
    }
    EXPECT_EQ(TextOfValue(f.Call(game::qfl_Script_get_character_asset_name, qfl::Real(0))), "DuzoredOvedez");
    EXPECT_EQ(Real(f.Call(game::qfl_Script_get_rotodisc_sprite, qfl::Real(-2))), -4);
    EXPECT_EQ(Real(f.Call(game::qfl_Script_get_rotodisc_sprite, qfl::Real(-1))), -4);
    // Type 2 is the donut row, whose sprite is 190. Below, type 7 is the ninja star with speed
    // 700. These show that real types still reach their records next to the special answers for
    // negative ones.
    EXPECT_EQ(Number(f.Call(game::qfl_Script_get_rotodisc_sprite, qfl::Real(2))), 190);
    EXPECT_EQ(Real(f.Call(game::qfl_Script_get_rotodisc_rotation_speed, qfl::Real(-1))), 0);
    EXPECT_EQ(Real(f.Call(game::qfl_Script_get_rotodisc_rotation_speed, qfl::Real(7))), 700);

    // Another locale: the choices follow it, the records keep the text they were built with.
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), game::var::mLocale, qfl::Real(1));
    // If both locales gave the same text for "random", the comparisons below could not tell a
    // fresh lookup from a stored name, so the difference is required first.
    ASSERT_NE(TablesText("random"), "random@en");
    // Index 12 is Monstar in the character table and the smiley in the rotodisc table, so a single
    // index serves both getters. Both expected names keep "@en" although the locale has changed by
    // now.
    const std::pair<CompiledScriptFunction, const char*> names[] = {
        {game::qfl_Script_get_character_display_name, "name_monstar@en"},
        {game::qfl_Script_get_rotodisc_display_name, "rotoname_smiley@en"}};
    for (const auto& [getter, built] : names)
    {
        EXPECT_EQ(TextOfValue(f.Call(getter, qfl::Real(-1))), TablesText("random"));
        EXPECT_EQ(TextOfValue(f.Call(getter, qfl::Real(-2))), TablesText("everything"));
        EXPECT_EQ(TextOfValue(f.Call(getter, qfl::Real(12))), built);
    }
}

// The shimmer of character 44: its timer and event 25 every 0.1 s, its additive second draw at the
// scaled place, the caller's blending back afterwards; other characters draw and post nothing.
TEST(GameTables, TheShimmerPostsEvery10thOfASecondAndDrawsAdditively)
{
    playerfield::PlayerField field;
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue record = TablesRecord(game::glob::characters, 44);
    // Entry 3 is the shimmer's timer. It starts at 0 so that the remainders checked below can be
    // worked out exactly.
    Builtin("array_set", {record, qfl::Real(3), qfl::Real(0)});
    const RValue sprite = game::spr::s_DoriziRazazIdle.Ref();
    // The arguments after the sprite are the frame 1, the horizontal scale, the time 0.5, the
    // angle 15 and the overall scale 3. The frame time is not an argument: the script reads it
    // from the global, so it is set before the call.
    auto post = [&](double index, double dt, double xscale) {
        qfl::SetGlobal(game::glob::dt, qfl::Real(dt));
        f.Call(game::qfl_Script_character_post_draw, qfl::Real(index), qfl::Real(100), qfl::Real(50), sprite,
               qfl::Real(1), qfl::Real(xscale), qfl::Real(0.5), qfl::Real(15), qfl::Real(3));
    };
    // A known set of four factors is put in place so that the restore can be checked against it
    // after the recorded block.
    Builtin("gpu_set_blendmode_ext_sepalpha", {qfl::Real(5), qfl::Real(6), qfl::Real(5), qfl::Real(11)});
    // Events left from setting up the field are thrown away, so the counts below cover the shimmer
    // alone.
    field.DrainBus();
    {
        // The plain gpu_set_blendmode_ext is recorded as well, so a restore that took this form
        // would appear in the order check. The recorder's block ends before the final state
        // checks.
        BuiltinRecorder recorder({"draw_sprite_ext", "gpu_set_blendmode_ext_sepalpha", "gpu_set_blendmode_ext"});
        post(44, 0.25, 1);
        auto posted = field.DrainBus();
        // A step of 0.25 spans two intervals but posts one event and takes 0.1 off the timer once:
        // 0 + 0.25 − 0.1 leaves 0.15. The surplus is carried into the next call.
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].evt, 25);
        EXPECT_EQ(posted[0].text, "x=100 y=43");
        EXPECT_NEAR(Real(TablesAt(record, 3)), 0.15, 1e-9);
        const std::vector<std::string> order = {"gpu_set_blendmode_ext_sepalpha", "draw_sprite_ext",
                                                "gpu_set_blendmode_ext_sepalpha"};
        EXPECT_EQ(recorder.Names(), order);
        const auto blend = recorder.CallsOf("gpu_set_blendmode_ext_sepalpha");
        ASSERT_EQ(blend.size(), 2u);
        // Only the second factor changes, from 6 to 2, which makes the draw additive. The alpha
        // pair 5 and 11 stays as the caller had it.
        EXPECT_EQ(std::vector<double>({blend[0].Real(0), blend[0].Real(1), blend[0].Real(2), blend[0].Real(3)}),
                  std::vector<double>({5, 2, 5, 11}));
        const auto draw = recorder.CallsOf("draw_sprite_ext")[0];
        EXPECT_EQ(Number(draw.args[0]), game::spr::s_DoriziRazazIdle.index);
        const std::vector<double> drawn = {draw.Real(1), draw.Real(2), draw.Real(3), draw.Real(4),
                                           draw.Real(5), draw.Real(6), draw.Real(7)};
        // The overall scale multiplies the position as well as the size: 100 × 3 = 300 and 50 × 3
        // = 150. Frame and angle pass through unchanged.
        EXPECT_EQ(drawn, std::vector<double>({1, 300, 150, 3, 3, 15, 0xFFFFFF}));
        // The alpha follows 0.1 + 0.1 × sin(5 × time). With time 0.5 the sine is taken of 2.5, and
        // over time the value swings between 0 and 0.2.
        EXPECT_NEAR(draw.Real(8), 0.1 + 0.1 * std::sin(2.5), 1e-9);

        recorder.Clear();
        // No time passes, but the 0.15 carried over is still past the limit, so a second event is
        // posted and 0.05 remains. The third call then finds 0.05 and posts nothing.
        post(44, 0, -1);
        posted = field.DrainBus();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_NEAR(Real(TablesAt(record, 3)), 0.05, 1e-9);
        const auto mirrored = recorder.CallsOf("draw_sprite_ext")[0];
        // The horizontal scale −1 is multiplied by 3 and mirrors the drawing, while the vertical
        // scale stays at 3.
        EXPECT_EQ(mirrored.Real(4), -3);
        EXPECT_EQ(mirrored.Real(5), 3);
        post(44, 0, 1);
        EXPECT_TRUE(field.DrainBus().empty()) << "dt 0 below the limit posts nothing";

        recorder.Clear();
        // The range starts at −2 to include the two choices, which have no record. The call has to
        // return for them without drawing or posting.
        for (double index = -2; index < 44; ++index)
            post(index, 0.25, 1);
        EXPECT_TRUE(recorder.Calls().empty());
        EXPECT_TRUE(field.DrainBus().empty());
    }
    // The caller's factors and blend switch are back: separate alpha as play has it, then a plain
    // blend with blending off.
    const RValue factors = Builtin("gpu_get_blendmode_ext_sepalpha");
    EXPECT_EQ(std::vector<double>({Real(TablesAt(factors, 0)), Real(TablesAt(factors, 1)), Real(TablesAt(factors, 2)),
                                   Real(TablesAt(factors, 3))}),
              std::vector<double>({5, 6, 5, 11}));
    // The plain form leaves separate alpha off. Restoring four factors regardless would switch it
    // on for the caller, and the state map read below would show it.
    Builtin("gpu_set_blendmode_ext", {qfl::Real(5), qfl::Real(6)});
    Builtin("gpu_set_blendenable", {qfl::Bool(false)});
    post(44, 0, 1);
    EXPECT_FALSE(qfl::Truth(Builtin("gpu_get_blendenable")));
    const RValue state = Builtin("gpu_get_state");
    EXPECT_FALSE(qfl::Truth(Builtin("ds_map_find_value", {state, qfl::Text("sepalphaenable")})));
    // A ds_map is not garbage collected, so the state map has to be destroyed by hand.
    Builtin("ds_map_destroy", {state});
    Builtin("gpu_set_blendenable", {qfl::Bool(true)});
}

// The glitch overlay of character 45: the shown character's sprite of the same animation through
// the glitch shader, its two uniforms, the switch of the shown character, a missing animation, dt 0,
// and the caller's shader set again.
TEST(GameTables, TheGlitchOverlaysTheShownCharacterThroughItsShader)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    const RValue record = TablesRecord(game::glob::characters, 45);
    // The glitch record keeps its timer in entry 3, the switching interval in entry 4 and the
    // shown character in entry 5. All three are set, so the first switch comes at a known moment
    // and Revozor, index 2, is shown until then.
    Builtin("array_set", {record, qfl::Real(3), qfl::Real(0)});
    Builtin("array_set", {record, qfl::Real(4), qfl::Real(0.03)});
    Builtin("array_set", {record, qfl::Real(5), qfl::Real(2)});
    const RValue uvs = Builtin("sprite_get_uvs", {game::spr::s_DuzoredOvedezIdle.Ref(), qfl::Real(0)});
    // The width of one texel in texture coordinates: the span from left to right, divided by the
    // pixels it covers. Entry 6 is the share of the sprite's width kept on the texture page, so a
    // share of 1 spreads the span over 16 texels.
    const double texel = (Real(TablesAt(uvs, 2)) - Real(TablesAt(uvs, 0))) / (Real(TablesAt(uvs, 6)) * 16);
    auto post = [&](const RValue& sprite, double dt) {
        qfl::SetGlobal(game::glob::dt, qfl::Real(dt));
        f.Call(game::qfl_Script_character_post_draw, qfl::Real(45), qfl::Real(10), qfl::Real(20), sprite,
               qfl::Real(1), qfl::Real(-1), qfl::Real(0), qfl::Real(0), qfl::Real(3));
    };
    BuiltinRecorder recorder({"shader_set", "shader_get_uniform", "shader_set_uniform_f", "draw_sprite_ext",
                              "shader_reset"});
    post(game::spr::s_DeVuziroDoubleJump.Ref(), 0.01);
    const std::vector<std::string> order = {"shader_set",          "shader_get_uniform", "shader_set_uniform_f",
                                            "shader_get_uniform",  "shader_set_uniform_f", "draw_sprite_ext",
                                            "shader_reset"};
    // The shader must be current before its uniforms are set, and both uniforms must be set before
    // the draw. The reset comes last, so later drawing does not go through the glitch.
    EXPECT_EQ(recorder.Names(), order);
    EXPECT_EQ(Number(recorder.CallsOf("shader_set")[0].args[0]), game::sh::sh_Glitch.index);
    const auto names = recorder.CallsOf("shader_get_uniform");
    EXPECT_EQ(names[0].Text(1), "u_fElapsed");
    EXPECT_EQ(names[1].Text(1), "u_fUVOffset");
    auto values = recorder.CallsOf("shader_set_uniform_f");
    // The timer stands at 0.01, below the interval of 0.03, so no switch has happened and the
    // first uniform receives the timer as it is.
    EXPECT_NEAR(values[0].Real(1), 0.01, 1e-9);
    EXPECT_NEAR(values[1].Real(1), texel, 1e-12);
    const auto draw = recorder.CallsOf("draw_sprite_ext")[0];
    // The animation is taken from the sprite passed in: s_DeVuziroDoubleJump becomes
    // s_RevozorDoubleJump, with the stem swapped and the ending kept.
    EXPECT_EQ(Number(draw.args[0]), game::spr::s_RevozorDoubleJump.index);
    EXPECT_EQ(std::vector<double>({draw.Real(1), draw.Real(2), draw.Real(3), draw.Real(4), draw.Real(5),
                                   draw.Real(7), draw.Real(8)}),
              std::vector<double>({1, 30, 60, -3, 3, 0xFFFFFF, 1}));

    // dt 0 never switches; reaching the interval switches once, to one of 0 to 44, and passes the
    // timer after the switch.
    for (int i = 0; i < 200; ++i)
        post(game::spr::s_DeVuziroRun.Ref(), 0);
    // The timer is still at 0.01 after the 200 calls, so the shown character has to be the one set
    // at the start.
    EXPECT_EQ(Real(TablesAt(record, 5)), 2);
    recorder.Clear();
    post(game::spr::s_DeVuziroRun.Ref(), 0.025);
    // 0.01 + 0.025 = 0.035 passes the interval, and subtracting 0.03 leaves 0.005. The uniform
    // below must carry this remainder and not 0.035.
    EXPECT_NEAR(Real(TablesAt(record, 3)), 0.005, 1e-9);
    values = recorder.CallsOf("shader_set_uniform_f");
    EXPECT_NEAR(values[0].Real(1), 0.005, 1e-9);
    const double shown = Real(TablesAt(record, 5));
    // The shown character has to be a whole index below 45. Drawing 45 would lay the glitch
    // character over itself.
    EXPECT_TRUE(shown >= 0 && shown <= 44 && shown == std::floor(shown)) << shown;
    std::set<double> seen;
    // With 0.005 left over, each step of 0.03 reaches 0.035 and switches again, so the loop makes
    // 400 picks. Among 45 characters that leaves well under one unseen on average, so asking for
    // more than 30 leaves ample room for chance.
    for (int i = 0; i < 400; ++i)
    {
        post(game::spr::s_DeVuziroRun.Ref(), 0.03);
        seen.insert(Real(TablesAt(record, 5)));
    }
    EXPECT_EQ(seen.count(45), 0u);
    EXPECT_GT(seen.size(), 30u);

    // No sprite of that animation: nothing drawn, the shader still reset.
    recorder.Clear();
    post(game::spr::spr_rank_panel.Ref(), 0);
    EXPECT_TRUE(recorder.CallsOf("draw_sprite_ext").empty());
    EXPECT_EQ(recorder.CallsOf("shader_reset").size(), 1u);

    // A shader the caller set is set again afterwards.
    Builtin("shader_set", {game::sh::sh_Silhouette.Ref()});
    // Clearing comes after the caller's own shader_set, so the recorder holds just what the script
    // does. A shader_reset there would drop the caller's shader in favour of the default one.
    recorder.Clear();
    post(game::spr::s_DeVuziroRun.Ref(), 0);
    EXPECT_TRUE(recorder.CallsOf("shader_reset").empty());
    EXPECT_EQ(Number(Builtin("shader_current")), game::sh::sh_Silhouette.index);
    Builtin("shader_reset");
}

namespace
{
// One of the two random picks and its save fields.
struct TablesPick
{
    // Used as the suffix of the generated test name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    CompiledScriptFunction pick;
    // The global that remembers the last pick. The tests read it to see whether a call recorded
    // its result.
    const qfl::GlobalName* prevIndex;
    const qfl::MemberName* unlocked;
    const qfl::MemberName* excluded;
    const qfl::MemberName* premium;
    // Entries of the premium list that leave the two always-unlocked characters out (none for the
    // rotodiscs, which have no such entries).
    std::vector<double> premiumOff;
};
// The entries 0 and 1 stand for characters 44 and 45, which count as unlocked without being in the
// save list. Leaving them out lets the same lists and expected picks serve both scripts.
const TablesPick kTablesPicks[] = {
    {"characters", game::qfl_Script_character_get_random_unlocked, &game::glob::_characterPrevIndex,
     &game::var::unlockedCharacters, &game::var::excludedCharacters, &game::var::excludedPremiumCharacters, {0, 1}},
    {"rotodiscs", game::qfl_Script_rotodisc_get_random_unlocked, &game::glob::_rotodiscPrevIndex,
     &game::var::unlockedRotodiscs, &game::var::excludedRotodiscs, &game::var::excludedPremiumRotodiscs, {}},
};

// The fixture is built anew for each test and parameter, so each starts from a freshly booted game
// with no previous pick carried over from another test.
class GameTablesPick : public testing::TestWithParam<TablesPick>
{
  protected:
    void Lists(const std::vector<double>& unlocked, const std::vector<double>& excluded,
               std::vector<double> premium)
    {
        TablesSetSave(*GetParam().unlocked, TablesArray(unlocked));
        TablesSetSave(*GetParam().excluded, TablesArray(excluded));
        // The list is taken by value so that it can be extended here. For the characters, premium
        // entries {5, 6} are stored as {5, 6, 0, 1}; for the rotodiscs they stay as given.
        premium.insert(premium.end(), GetParam().premiumOff.begin(), GetParam().premiumOff.end());
        TablesSetSave(*GetParam().premium, TablesArray(premium));
    }
    double Pick() { return Real(game.Call().frame.Call(GetParam().pick)); }
    double Prev() { return Real(qfl::Global(*GetParam().prevIndex)); }

    gamefixture::Game game;
};
} // namespace

// Among 0 to 5: only those, never twice running, all of them; one candidate every time.
TEST_P(GameTablesPick, DrawsAmongTheCandidatesNeverTheSameTwiceRunning)
{
    ASSERT_TRUE(game.Ready());
    Lists({0, 1, 2, 3, 4, 5}, {}, {});
    std::map<double, int> counts;
    // No pick can be −1, so the first one passes the comparison with its predecessor.
    double previous = -1;
    for (int i = 0; i < 2000; ++i)
    {
        const double got = Pick();
        ASSERT_TRUE(got >= 0 && got <= 5) << got;
        ASSERT_NE(got, previous) << "pick " << i;
        // The stored value must match each pick, as it is what the next call has to avoid.
        EXPECT_EQ(Prev(), got);
        ++counts[got];
        previous = got;
    }
    EXPECT_EQ(counts.size(), 6u);
    // Each of the six is expected about 333 times, and a quarter either way accepts roughly 250 to
    // 417. The rule against repeats favours no candidate, so the shares stay equal.
    for (const auto& [index, n] : counts)
        EXPECT_NEAR(n, 2000 / 6.0, 2000 / 6.0 * 0.25) << index;

    // Taking 0 and 4 out leaves 3 alone. The rule against repeats has to give way here, as
    // otherwise the second call would have no answer.
    Lists({0, 3, 4}, {0, 4}, {});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Pick(), 3);
}

// Every unlocked entry excluded, by count: 0 whatever 0 is, the previous pick kept; and save lists
// that pass the count but leave no candidate give 0 the same way.
TEST_P(GameTablesPick, NoCandidateGivesZeroAndKeepsThePreviousPick)
{
    ASSERT_TRUE(game.Ready());
    Lists({2, 3}, {}, {});
    // This gives 2 or 3, never 0. A call that stored its fallback result 0 as the previous pick
    // would therefore be noticed below.
    const double before = Pick();
    struct NoneCase
    {
        const char* what;
        std::vector<double> unlocked, excluded, premium;
    };
    // The count is compared before the lists are searched. In the third case one exclusion plus
    // two premium entries equal three unlocks, so the answer is 0 although 1 and 3 are not
    // excluded. In the fourth, two unlocks exceed one exclusion, but both are the excluded 2, so
    // the search finds nothing. The characters' two extra unlocks and two extra premium entries
    // cancel out.
    const NoneCase cases[] = {
        {"all excluded, 0 among them", {0, 2, 3}, {0, 2, 3}, {}},
        {"more exclusions than unlocks", {2}, {2, 3, 4}, {}},
        {"one excluded, two premium entries", {1, 2, 3}, {2}, {5, 6}},
        {"a duplicate unlock, excluded", {2, 2}, {2}, {}},
        {"no unlocked field", {}, {}, {}},
    };
    for (const NoneCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Lists(c.unlocked, c.excluded, c.premium);
        // Repeating the call guards against a 0 that came up by chance.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Pick(), 0);
        EXPECT_EQ(Prev(), before);
    }
    // A number stands where the script expects a list. It has to be treated as holding no unlocks,
    // with the previous pick again untouched.
    TablesSetSave(*GetParam().unlocked, qfl::Real(3));
    EXPECT_EQ(Pick(), 0) << "a field that is not an array";
    EXPECT_EQ(Prev(), before);
}

INSTANTIATE_TEST_SUITE_P(Tables, GameTablesPick, testing::ValuesIn(kTablesPicks),
                         [](const testing::TestParamInfo<TablesPick>& info) { return std::string(info.param.name); });

// The premium two: left out as index − 44; an entry 45 leaves nobody out but still counts.
TEST(GameTables, PremiumCharacterExclusionsAreStoredAsIndexLess44)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    auto excluded = [&](double index) {
        return qfl::Truth(f.Call(game::qfl_Script_is_random_character_excluded, qfl::Real(index)));
    };
    TablesSetSave(game::var::unlockedCharacters, TablesArray({0}));
    TablesSetSave(game::var::excludedCharacters, TablesArray({1}));
    // Entry 1 means character 45, since 45 − 44 = 1. Character 1 is excluded as well, but through
    // the ordinary list set above.
    TablesSetSave(game::var::excludedPremiumCharacters, TablesArray({1}));
    EXPECT_TRUE(excluded(45));
    EXPECT_FALSE(excluded(44));
    EXPECT_TRUE(excluded(1));
    EXPECT_FALSE(excluded(0));
    // The raw index 45 would stand for character 89, so neither of the two premium characters
    // matches it.
    TablesSetSave(game::var::excludedPremiumCharacters, TablesArray({45}));
    EXPECT_FALSE(excluded(45));
    EXPECT_FALSE(excluded(44));
    // Unlocked: 0, 44, 45 (three); excluded entries: 1 and 45 (two), then 1, 45 and 0 (three).
    EXPECT_FALSE(qfl::Truth(f.Call(game::qfl_Script_are_all_valid_characters_excluded)));
    TablesSetSave(game::var::excludedPremiumCharacters, TablesArray({45, 0}));
    // The test compares numbers of entries, not members: 1, 45 and 0 make three against three
    // unlocks. Characters 0 and 45 are not individually excluded, yet the answer is true and the
    // pick below falls back to 0.
    EXPECT_TRUE(qfl::Truth(f.Call(game::qfl_Script_are_all_valid_characters_excluded)));
    EXPECT_EQ(Real(f.Call(game::qfl_Script_character_get_random_unlocked)), 0);
}

// The speed map: 48 keys, the own sprites at 100 and the sudden-death sprite at 125, a key already
// there kept.
TEST(GameTables, TheSpeedMapHoldsEverySpriteOnce)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    const RValue map = Builtin("ds_map_create");
    f.Call(game::qfl_Script_populate_raveduvar_speed, map);
    // 47 rotodisc types plus the sudden-death sprite make 48, which also shows that no two of them
    // share a sprite.
    EXPECT_EQ(Number(Builtin("ds_map_size", {map})), 48);
    // The keys are sprite references, so the plain index of the row is turned into one before the
    // lookup.
    for (const TablesRoto& row : kTablesRotos)
        EXPECT_EQ(Real(Builtin("ds_map_find_value", {map, game::Asset<game::AssetKind::Sprite>{row.sprite}.Ref()})), 100)
            << row.key;
    EXPECT_EQ(Real(Builtin("ds_map_find_value", {map, game::spr::spr_roto_suddendeath.Ref()})), 125);
    Builtin("ds_map_destroy", {map});

    const RValue kept = Builtin("ds_map_create");
    // The flower is one of the sprites the script adds. Its entry must survive with 7 instead of
    // 100, and the size stays at 48 because the key is not added twice.
    Builtin("ds_map_add", {kept, game::spr::spr_rototype_flower.Ref(), qfl::Real(7)});
    f.Call(game::qfl_Script_populate_raveduvar_speed, kept);
    EXPECT_EQ(Number(Builtin("ds_map_size", {kept})), 48);
    EXPECT_EQ(Real(Builtin("ds_map_find_value", {kept, game::spr::spr_rototype_flower.Ref()})), 7);
    Builtin("ds_map_destroy", {kept});
}

// The watching eye: within 70 of the point above a visible player (or with the phantom's fading
// image) it cancels the spin and turns towards the point at a rate falling from 25 to 5; beyond,
// or with the player hidden, it spins as any disc.
TEST(GameTables, TheWatchingEyeTurnsTowardsAVisiblePlayerWithin70)
{
    playerfield::PlayerField field;
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue player = field.Player(100, 100);
    // Entry 6 of type 18 is the function that runs for the disc. It is called directly here, so
    // the angle changes by its work alone.
    const RValue eye = TablesAt(TablesRecord(game::glob::rotodiscs, 18), 6);
    const RValue disc = field.Create(0, 0, game::obj::o_Roto);
    QFLObject* d = qfl::ToObject(disc);
    // Together with the time step of 0.1 this makes the ordinary spin 80 degrees per step, which
    // is the amount the eye has to cancel.
    qfl::Set(d, game::var::mRotationSpeed, qfl::Real(800));
    f.CallMember(qfl::Get(d, game::var::mVel), game::var::Set, qfl::Real(50), qfl::Real(0));
    qfl::SetGlobal(game::glob::dt, qfl::Real(0.1));
    // The disc on the level of the point (100, 90), `distance` to its left, angle 0: facing is 90,
    // the spin's cancel adds 80, and the turn adds angle_difference(90, 80) × 0.1 × rate = rate.
    auto step = [&](double distance) {
        qfl::SetBuiltin(d, game::builtin::x, qfl::Real(100 - distance));
        qfl::SetBuiltin(d, game::builtin::y, qfl::Real(90));
        qfl::SetBuiltin(d, game::builtin::image_angle, qfl::Real(0));
        // The function receives the disc's id and works on that instance. Resetting position and
        // angle before the call keeps the distances independent of one another.
        f.CallMethod(eye, qfl::GetBuiltin(d, game::builtin::id));
        return Real(qfl::GetBuiltin(d, game::builtin::image_angle));
    };
    struct EyeCase
    {
        double distance, angle;
    };
    // Up to 26 the rate is 25, giving 80 + 25 = 105. Beyond that it falls by 20 over the 54 units
    // to 80: at 48 it is about 16.85 and at 70 about 8.70. The limit of 70 is inclusive, and at
    // 70.01 the angle stays at 0.
    const EyeCase cases[] = {{10, 105}, {26, 105}, {48, 80 + (25 - 22 * 20 / 54.0)}, {70, 80 + (25 - 44 * 20 / 54.0)},
                             {70.01, 0}, {120, 0}};
    for (const EyeCase& c : cases)
        EXPECT_NEAR(step(c.distance), c.angle, 1e-3) << c.distance;
    EXPECT_NEAR(step(70) - 80, 8.7037, 1e-3);
    // The eye stops acting at 70, so it never gets down to the rate of 5. The far end is checked
    // on the mapping itself, where 200 is clamped to 80 first.
    for (double far : {80.0, 200.0})
        EXPECT_NEAR(Real(f.Call(game::qfl_Script_map_range, qfl::Real(26), qfl::Real(80), qfl::Real(25), qfl::Real(5),
                                Builtin("clamp", {qfl::Real(far), qfl::Real(26), qfl::Real(80)}))),
                    5, 1e-9);

    qfl::Set(qfl::ToObject(player), game::var::mVisible, qfl::Bool(false));
    EXPECT_EQ(step(30), 0) << "hidden player, no fading image";
    field.Create(0, 0, game::obj::o_PhantomPlayerFadeOut);
    EXPECT_NEAR(step(26), 105, 1e-3) << "the phantom's fading image";
    // The fading image still exists at this point, so the 0 below shows that it cannot replace the
    // player: the eye needs a player instance to find its point.
    f.Call(game::fn::instance_destroy, game::obj::o_Player.Ref());
    EXPECT_EQ(step(26), 0) << "no player";
}

// The on-spawn frames: type 25 shows 0, 2, 3 or 4, type 32 0, 2 or 3, each about equally often.
TEST(GameTables, TheOnSpawnFramesSkipFrameOne)
{
    playerfield::PlayerField field;
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue disc = field.Create(0, 0, game::obj::o_Roto);
    QFLObject* d = qfl::ToObject(disc);
    const std::pair<int, std::set<double>> types[] = {{25, {0, 2, 3, 4}}, {32, {0, 2, 3}}};
    for (const auto& [type, frames] : types)
    {
        SCOPED_TRACE(type);
        // Entry 7 is the function for a newly spawned disc. It writes image_index on the instance
        // it is given, so one disc can be reused for the 2000 calls.
        const RValue onSpawn = TablesAt(TablesRecord(game::glob::rotodiscs, type), 7);
        std::map<double, int> counts;
        for (int i = 0; i < 2000; ++i)
        {
            f.CallMethod(onSpawn, disc);
            ++counts[Real(qfl::GetBuiltin(d, game::builtin::image_index))];
        }
        std::set<double> seen;
        for (const auto& [frame, n] : counts)
        {
            seen.insert(frame);
            // Four frames are expected 500 times each and three about 667 times, with a fifth
            // either way allowed. A plain draw over the whole range with frame 1 moved onto a
            // neighbour would double that neighbour's share and fail.
            EXPECT_NEAR(n, 2000.0 / frames.size(), 2000.0 / frames.size() * 0.2) << frame;
        }
        EXPECT_EQ(seen, frames);
    }
}

// The checkered tile: GREEN after start-up; a random change never repeats the tile and gives each
// of the other four about equally; no argument, undefined and 0 alike; a given tile set every time;
// a list with no other tile leaves it and returns.
TEST(GameTables, TheTileChangesToAnotherTileOrToTheGivenOne)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    // The global holds a sprite reference, so its index is read out to make tiles comparable and
    // usable as map keys.
    auto tile = [] { return Number(qfl::Global(game::glob::backgroundTile)); };
    EXPECT_EQ(tile(), game::spr::spr_checkered_green.index);

    std::map<int, int> fromGreen;
    for (int i = 0; i < 2000; ++i)
    {
        // Going back to green before each call makes these 2000 separate changes from one tile.
        // The loop further down lets the tile run on from change to change instead.
        qfl::SetGlobal(game::glob::backgroundTile, game::spr::spr_checkered_green.Ref());
        f.Call(game::qfl_Script_change_background_tile);
        ++fromGreen[tile()];
    }
    EXPECT_EQ(fromGreen.count(game::spr::spr_checkered_green.index), 0u);
    EXPECT_EQ(fromGreen.size(), 4u);
    // Four targets share 2000 changes, so 500 each is expected, and 75 either way is allowed.
    for (const auto& [sprite, n] : fromGreen)
        EXPECT_NEAR(n, 500, 75) << sprite;
    int previous = tile();
    for (int i = 0; i < 2000; ++i)
    {
        f.Call(game::qfl_Script_change_background_tile);
        ASSERT_NE(tile(), previous) << "switch " << i;
        ASSERT_GE(tile(), game::spr::spr_checkered_purple.index);
        ASSERT_LE(tile(), game::spr::spr_checkered_green.index);
        previous = tile();
    }

    std::vector<int> forms[3];
    for (int form = 0; form < 3; ++form)
    {
        // Both the seed and the starting tile are the same for the three forms. The result depends
        // on the current tile as well as on the random numbers, so equal sequences need both to
        // match.
        Builtin("random_set_seed", {qfl::Real(77)});
        qfl::SetGlobal(game::glob::backgroundTile, game::spr::spr_checkered_blue.Ref());
        for (int i = 0; i < 20; ++i)
        {
            if (form == 0) f.Call(game::qfl_Script_change_background_tile);
            if (form == 1) f.Call(game::qfl_Script_change_background_tile, qfl::Undefined());
            if (form == 2) f.Call(game::qfl_Script_change_background_tile, qfl::Real(0));
            forms[form].push_back(tile());
        }
    }
    EXPECT_EQ(forms[0], forms[1]);
    EXPECT_EQ(forms[0], forms[2]);

    // Entry 4 of background 0 is the green tile. The second round sets it while it is already
    // current, which the random change would refuse to do.
    for (int i = 0; i < 2; ++i)
    {
        f.Call(game::qfl_Script_change_background_tile_specific, qfl::Real(0), qfl::Real(4));
        EXPECT_EQ(tile(), game::spr::spr_checkered_green.index);
    }

    // A background whose list holds only the current tile.
    RValue one;
    QFLObject* record = RValue_NewStruct(&one);
    Struct_InitPlain(record);
    // The list holds the green tile twice. A change that looked for another position would settle
    // on the same tile, and one that redrew until the tile differed would never end.
    qfl::Set(record, game::var::checkeredSprites,
             TablesArray({static_cast<double>(game::spr::spr_checkered_green.index),
                          static_cast<double>(game::spr::spr_checkered_green.index)}));
    const RValue backgrounds = qfl::Global(game::glob::backgrounds);
    const double last = Real(Builtin("array_length", {backgrounds}));
    // Writing at the index equal to the length extends the array by one. The global shares this
    // array, so the new background can be addressed by that index in the call below.
    Builtin("array_set", {backgrounds, qfl::Real(last), one});
    f.Call(game::qfl_Script_change_background_tile, qfl::Real(last));
    EXPECT_EQ(tile(), game::spr::spr_checkered_green.index);
}

// Pixels: the shimmer over black at sin(5t) = 1 adds a fifth of the texel (additive at alpha 0.2);
// the glitch overlay shows the shown character's sprite over the player's.
TEST(GameTables, TheShimmerAndTheGlitchOverlayShowTheirPixels)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    // With no time passing, the timers stand still: the glitch does not switch away from the
    // chosen character between the setup and the drawing.
    qfl::SetGlobal(game::glob::dt, qfl::Real(0));
    // 5 × π / 10 is π / 2, where the sine is 1, so the shimmer's alpha reaches its maximum of 0.1
    // + 0.1 = 0.2.
    const double peak = M_PI / 10; // sin(5t) = 1
    auto channel = [](uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); };
    auto pixel = [](const host::FrameImage& image, int x, int y) {
        // Pixels are four bytes each, row after row. Red goes into the lowest byte, then green and
        // blue, and alpha is dropped, which matches the shifts 0, 8 and 16 used to compare
        // channels.
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    };
    auto drawCharacter = [&](int index, const game::Asset<game::AssetKind::Sprite>& sprite) {
        return gamesurface::Draw(
            40, 40,
            [&] {
                // The character itself is drawn first at full alpha, and the post-draw effect then
                // goes over the same place. The order matters, since the shimmer adds to what is
                // already there and the glitch covers it.
                Builtin("gpu_set_blendmode_ext_sepalpha", {qfl::Real(5), qfl::Real(6), qfl::Real(5), qfl::Real(11)});
                Builtin("draw_sprite_ext", {sprite.Ref(), qfl::Real(0), qfl::Real(20), qfl::Real(30), qfl::Real(1),
                                            qfl::Real(1), qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1)});
                f.Call(game::qfl_Script_character_post_draw, qfl::Real(index), qfl::Real(20), qfl::Real(30),
                       sprite.Ref(), qfl::Real(0), qfl::Real(1), qfl::Real(peak), qfl::Real(0), qfl::Real(1));
                // Normal blending is restored before the surface is finished, so the factors set
                // above do not affect later drawing.
                Builtin("gpu_set_blendmode", {qfl::Real(0)});
            },
            index == 44 ? "shimmer" : "glitch");
    };
    const host::FrameImage shimmer = drawCharacter(44, game::spr::s_DoriziRazazIdle);
    const uint32_t c = content::FrameColour(game::spr::s_DoriziRazazIdle.index, 0);
    const uint32_t got = pixel(shimmer, 20, 22);
    // The full texel plus a fifth of it gives 1.2 times the channel, capped at 255: a channel of
    // 100 becomes 120, while 230 would reach 276 and stops at 255. The tolerance of 2 absorbs
    // rounding.
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(channel(got, shift), std::min(255.0, 1.2 * channel(c, shift)), 2) << shift;

    const RValue glitch = TablesRecord(game::glob::characters, 45);
    Builtin("array_set", {glitch, qfl::Real(5), qfl::Real(2)});
    const host::FrameImage overlay = drawCharacter(45, game::spr::s_DeVuziroDoubleJump);
    const uint32_t shown = content::FrameColour(game::spr::s_RevozorDoubleJump.index, 0);
    const uint32_t under = content::FrameColour(game::spr::s_DeVuziroDoubleJump.index, 0);
    // With equal colours the check below would pass even if the overlay were never drawn.
    ASSERT_NE(shown, under);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(channel(pixel(overlay, 20, 22), shift), channel(shown, shift), 2) << shift;
}
