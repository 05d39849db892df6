// The background table in the running game: its 25 records read back field by field, the
// display names and the random pick over the save data, draw_background's calls and pictures into
// a game panel, every effect function at fixed clocks, and the simplex noise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "GameSurface.h"
#include "Support/Support_Timing.h"
#include "host/Clock.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;

RValue BgAt(const RValue& array, int32_t i)
{
    return Builtin("array_get", {array, qfl::Real(i)});
}
RValue BgRecord(int32_t index)
{
    return BgAt(qfl::Global(game::glob::backgrounds), index);
}
// A new array of numbers.
RValue BgList(const std::vector<double>& values)
{
    const RValue array = Builtin("array_create", {qfl::Real(static_cast<double>(values.size()))});
    for (size_t i = 0; i < values.size(); ++i)
        Builtin("array_set", {array, qfl::Real(static_cast<double>(i)), qfl::Real(values[i])});
    return array;
}
// "#RRGGBB" as the engine's colour number.
double BgHex(const std::string& text)
{
    const unsigned long rgb = std::stoul(text.substr(1), nullptr, 16);
    return static_cast<double>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) * 256 + (rgb & 0xFF) * 65536);
}
std::string BgSpriteName(const RValue& sprite)
{
    return gamefixture::TextOfValue(Builtin("sprite_get_name", {sprite}));
}
// The name of the script a method value runs, "" for undefined, "?" for anything else.
std::string BgFunctionName(const RValue& value)
{
    if (qfl::IsUndefined(value)) return "";
    if (!qfl::Truth(Builtin("is_method", {value}))) return "?";
    return gamefixture::TextOfValue(Builtin("script_get_name", {Builtin("method_get_index", {value})}));
}
// Sets the engine clock so that current_time reads `ms`.
void BgSetClock(int64_t ms)
{
    host::Clock_SetTestTime(Timing_GetBase() + ms * 1000);
}
} // namespace

// Every field of every record against the table: the colours as numbers, each pair an array of two
// elements of its own, the scenery and tile sprites by name, the effect slots by the function they
// run (undefined where there is none), and the three shared fields.
TEST(GameBackgrounds, TheTableHoldsTheTwentyFiveRecordsFieldByField)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    struct BgRow
    {
        const char* key;
        const char* cloud[2];
        const char* bg[2];
        const char* sprite[2];
        const char* tile; // "" for -4
        const char* score[2];
        const char* bar[2];
        const char* warning;
        double barOffset, barScale;
        const char* fx[3];
    };
    const BgRow rows[] = {
        {"bg_classic", {"#C84630", "#1A1A1A"}, {"#E3E3E3", "#782A1D"}, {"spr_bg_classic", "spr_bg_classic_sd"}, "",
         {"#C84630", "#C84630"}, {"#C4CFC7", "#6E271B"}, "#C84630", 0, 1, {"", "", ""}},
        {"bg_cityscape", {"#3C3744", "#1A1A1A"}, {"#B4C5E4", "#782A1D"},
         {"spr_bg_cityscape", "spr_bg_cityscape_sd"}, "", {"#AE4060", "#C84630"}, {"#89BFBA", "#6E271B"},
         "#AE4060", -9, 1.1, {"", "", ""}},
        {"bg_beach", {"#8696B0", "#1A1A1A"}, {"#FCB5B5", "#782A1D"}, {"spr_bg_beach", "spr_bg_beach_sd"}, "",
         {"#627596", "#C84630"}, {"#F3A5A1", "#6E271B"}, "#627596", 0, 1, {"", "", ""}},
        {"bg_rocky", {"#D65D3C", "#1A1A1A"}, {"#EFD18D", "#782A1D"}, {"spr_bg_rocky", "spr_bg_rocky_sd"},
         "spr_tile_rocky", {"#D65D3C", "#C84630"}, {"#F1B897", "#6E271B"}, "#D65D3C", 0, 1, {"", "", ""}},
        {"bg_monogreen", {"#2D3930", "#1A1A1A"}, {"#3E5A47", "#782A1D"}, {"spr_bg_mono", "spr_bg_mono_sd"}, "",
         {"#2D3930", "#C84630"}, {"#4E7D5C", "#6E271B"}, "#2D3930", 0, 1, {"", "", ""}},
        {"bg_desert", {"#FFE4CC", "#1A1A1A"}, {"#E8A16E", "#782A1D"}, {"spr_bg_desert", "spr_bg_desert_sd"}, "",
         {"#FFE4CC", "#C84630"}, {"#E09766", "#6E271B"}, "#FFE4CC", -30, 1.2, {"", "", ""}},
        {"bg_lioncity", {"#E62936", "#1A1A1A"}, {"#F7F7F7", "#782A1D"}, {"spr_bg_lioncity", "spr_bg_lioncity_sd"},
         "", {"#DE4B53", "#C84630"}, {"#DCBDBF", "#6E271B"}, "#1A1A1A", 0, 1.5, {"", "", ""}},
        {"bg_monoblu", {"#1E363D", "#1A1A1A"}, {"#325B66", "#782A1D"}, {"spr_bg_mono", "spr_bg_mono_sd"}, "",
         {"#1E363D", "#C84630"}, {"#3E707E", "#6E271B"}, "#1E363D", 0, 1, {"", "", ""}},
        {"bg_forest", {"#ECDDBA", "#1A1A1A"}, {"#64988E", "#782A1D"}, {"spr_bg_forest", "spr_bg_forest_sd"}, "",
         {"#ECDDBA", "#C84630"}, {"#569290", "#6E271B"}, "#ECDDBA", 0, 1.2, {"", "", ""}},
        {"bg_holidays", {"#F2E9E4", "#1A1A1A"}, {"#31324D", "#782A1D"}, {"spr_bg_holidays", "spr_bg_holidays_sd"},
         "", {"#D2BDC0", "#C84630"}, {"#41445F", "#6E271B"}, "#F2E9E4", 0, 1, {"bg_holidays_fx", "", ""}},
        {"bg_starfield", {"#4A5669", "#1A1A1A"}, {"#32383F", "#782A1D"}, {"spr_bg_generic", "spr_bg_generic"}, "",
         {"#BCC7C9", "#C84630"}, {"#3B444F", "#6E271B"}, "#BCC7C9", 0, 1, {"bg_starfield_fx", "", ""}},
        {"bg_underwater", {"#BCC7C9", "#1A1A1A"}, {"#6281AD", "#782A1D"}, {"spr_bg_generic", "spr_bg_generic"},
         "", {"#BCC7C9", "#C84630"}, {"#4B71A9", "#6E271B"}, "#BCC7C9", 0, 1,
         {"bg_underwater_fx", "bg_underwater_fx2", ""}},
        {"bg_candyworld", {"#CA7FBC", "#1A1A1A"}, {"#F1DFC1", "#782A1D"},
         {"spr_bg_candyworld", "spr_bg_candyworld_sd"}, "", {"#D79DD9", "#C84630"}, {"#C3C380", "#6E271B"},
         "#F1DFC1", 0, 1.45, {"", "", ""}},
        {"bg_doggopark", {"#E3E3E3", "#1A1A1A"}, {"#91C0EB", "#782A1D"},
         {"spr_bg_doggopark", "spr_bg_doggopark_sd"}, "", {"#E3E3E3", "#C84630"}, {"#5BAF34", "#6E271B"},
         "#E3E3E3", 0, 1, {"", "", "bg_doggopark_fx3"}},
        {"bg_bleakwood", {"#713B3B", "#1A1A1A"}, {"#7C7C7C", "#782A1D"},
         {"spr_bg_bleakwood", "spr_bg_bleakwood_sd"}, "", {"#713B3B", "#C84630"}, {"#6F6F6F", "#6E271B"},
         "#1A1A1A", 0, 1, {"", "", ""}},
        {"bg_trainingground", {"#1A1A1A", "#1A1A1A"}, {"#E3E3E3", "#782A1D"},
         {"spr_bg_trainingground", "spr_bg_trainingground_sd"}, "spr_tile_trainingground", {"#1A1A1A", "#C84630"},
         {"#B4B4B4", "#652418"}, "#1A1A1A", 0, 1, {"", "", ""}},
        {"bg_rooftop", {"#C84630", "#1A1A1A"}, {"#D4F7F9", "#832F1E"}, {"spr_bg_rooftop", "spr_bg_rooftop_sd"}, "",
         {"#C84630", "#C84630"}, {"#B4B4B4", "#652418"}, "#C84630", 0, 1, {"bg_rooftop_fx", "", ""}},
        {"bg_gingerbread", {"#FF927D", "#1A1A1A"}, {"#FFD47D", "#782A1D"},
         {"spr_bg_gingerbread", "spr_bg_gingerbread_sd"}, "", {"#FF927D", "#1A1A1A"}, {"#FFC97D", "#6E271B"},
         "#1A1A1A", 0, 1, {"", "", ""}},
        {"bg_scoringgauge", {"#C84630", "#1A1A1A"}, {"#8EB79A", "#7B2B1D"}, {"spr_bg_generic", "spr_bg_generic"},
         "", {"#C84630", "#C84630"}, {"#ACC3B3", "#652418"}, "#C84630", 0, 0.35, {"bg_scoringgauge_fx", "", ""}},
        {"bg_dinoplace", {"#D34E24", "#1A1A1A"}, {"#C7CE87", "#7B2B1D"},
         {"spr_bg_dinoplace", "spr_bg_dinoplace_sd"}, "", {"#D34E24", "#1A1A1A"}, {"#E0B54E", "#652418"},
         "#C7CE87", -30, 1, {"", "bg_dinoplace_fx2", ""}},
        {"bg_castle", {"#7A6263", "#1A1A1A"}, {"#DFF2D8", "#832F1E"}, {"spr_bg_castle", "spr_bg_castle_sd"}, "",
         {"#B4887F", "#1A1A1A"}, {"#C1E1CD", "#7B2B1D"}, "#B4887F", 0, 1, {"bg_castle_fx", "", ""}},
        {"bg_terra", {"#86497A", "#1A1A1A"}, {"#E3E3E3", "#32202C"}, {"spr_bg_generic", "spr_bg_generic"}, "",
         {"#A93F35", "#1A1A1A"}, {"#595C7B", "#7B2B1D"}, "#C84630", 0, 1, {"bg_terra_fx", "bg_terra_fx2", ""}},
        {"bg_goldenfield", {"#F29739", "#1A1A1A"}, {"#FDF2BD", "#832F1E"},
         {"spr_bg_goldenfield", "spr_bg_goldenfield_sd"}, "", {"#F29739", "#1A1A1A"}, {"#F9DC5C", "#32202C"},
         "#FDF2BD", -15, 1.2, {"bg_goldenfield_fx", "", "bg_goldenfield_fx3"}},
        {"bg_circus", {"#F46666", "#1A1A1A"}, {"#EDEC9A", "#832F1E"}, {"spr_bg_circus", "spr_bg_circus_sd"}, "",
         {"#F46666", "#1A1A1A"}, {"#EDDE68", "#652418"}, "#1A1A1A", 0, 1, {"bg_circus_fx", "", ""}},
        {"bg_noiseblu", {"#2C3D58", "#1A1A1A"}, {"#EDEC9A", "#832F1E"}, {"spr_bg_generic", "spr_bg_generic"}, "",
         {"#2C3D58", "#1A1A1A"}, {"#455F8A", "#652418"}, "#1A1A1A", 0, 0.25, {"bg_noiseblu_fx", "", ""}},
    };
    const RValue table = qfl::Global(game::glob::backgrounds);
    ASSERT_EQ(Number(Builtin("array_length", {table})), 25);
    const char* checkered[] = {"spr_checkered_purple", "spr_checkered_lime", "spr_checkered_brown",
                               "spr_checkered_blue", "spr_checkered_green"};
    const char* checkeredNames[] = {"PURPLE", "LIME", "BROWN", "BLUE", "GREEN"};
    std::vector<const void*> pairs;
    for (int32_t i = 0; i < 25; ++i)
    {
        const BgRow& row = rows[i];
        SCOPED_TRACE(row.key);
        const RValue r = BgRecord(i);
        EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(r, game::var::key)), row.key);
        const std::pair<const qfl::MemberName*, const char* const*> colourPairs[] = {
            {&game::var::cloudColor, row.cloud},
            {&game::var::bgColor, row.bg},
            {&game::var::scoreColor, row.score},
            {&game::var::barColor, row.bar}};
        for (const auto& [member, hex] : colourPairs)
        {
            const RValue pair = qfl::Get(r, *member);
            ASSERT_TRUE(qfl::Truth(Builtin("is_array", {pair})));
            EXPECT_EQ(Number(Builtin("array_length", {pair})), 2);
            EXPECT_EQ(Real(BgAt(pair, 0)), BgHex(hex[0])) << hex[0];
            EXPECT_EQ(Real(BgAt(pair, 1)), BgHex(hex[1])) << hex[1];
            pairs.push_back(pair.pArray);
        }
        const RValue sprites = qfl::Get(r, game::var::bgSprite);
        EXPECT_EQ(Number(Builtin("array_length", {sprites})), 2);
        EXPECT_EQ(BgSpriteName(BgAt(sprites, 0)), row.sprite[0]);
        EXPECT_EQ(BgSpriteName(BgAt(sprites, 1)), row.sprite[1]);
        pairs.push_back(sprites.pArray);
        const RValue tile = qfl::Get(r, game::var::bgTile);
        if (std::string(row.tile).empty())
        {
            EXPECT_EQ(tile.Kind(), VALUE_REAL);
            EXPECT_EQ(Real(tile), -4);
        }
        else
            EXPECT_EQ(BgSpriteName(tile), row.tile);
        EXPECT_EQ(Real(qfl::Get(r, game::var::warningColor)), BgHex(row.warning));
        EXPECT_EQ(Real(qfl::Get(r, game::var::barOffset)), row.barOffset);
        EXPECT_EQ(Real(qfl::Get(r, game::var::barScale)), row.barScale);
        const qfl::MemberName* slots[] = {&game::var::bgFxFunc, &game::var::bgFxFunc2, &game::var::bgFxFunc3};
        for (int32_t k = 0; k < 3; ++k)
        {
            const RValue fx = qfl::Get(r, *slots[k]);
            EXPECT_EQ(BgFunctionName(fx), row.fx[k]) << "slot " << k + 1;
            // An effect's self is its own record.
            if (!qfl::IsUndefined(fx))
            {
                EXPECT_EQ(qfl::ToObject(Builtin("method_get_self", {fx})), qfl::ToObject(r)) << "slot " << k + 1;
            }
        }
        EXPECT_EQ(BgSpriteName(qfl::Get(r, game::var::suddenDeathSprite)), "spr_sudden_death_bg");
        EXPECT_EQ(Number(qfl::Get(r, game::var::suddenDeathSprite)), 1019);
        const RValue tiles = qfl::Get(r, game::var::checkeredSprites);
        const RValue names = qfl::Get(r, game::var::checkeredSpriteNames);
        ASSERT_EQ(Number(Builtin("array_length", {tiles})), 5);
        ASSERT_EQ(Number(Builtin("array_length", {names})), 5);
        for (int32_t k = 0; k < 5; ++k)
        {
            EXPECT_EQ(BgSpriteName(BgAt(tiles, k)), checkered[k]);
            EXPECT_EQ(gamefixture::TextOfValue(BgAt(names, k)), checkeredNames[k]);
        }
        pairs.push_back(tiles.pArray);
        pairs.push_back(names.pArray);
    }
    // Each record owns its arrays: no two fields of the table share one.
    for (size_t a = 0; a < pairs.size(); ++a)
        for (size_t b = a + 1; b < pairs.size(); ++b)
            ASSERT_NE(pairs[a], pairs[b]) << a << " " << b;
    // The effects' generator starts from seed 0: state 1, first value 48271 / (2^31 - 1).
    const RValue prng = qfl::Global(game::glob::prng);
    EXPECT_EQ(Real(qfl::Get(prng, game::var::state)), 1);
    EXPECT_DOUBLE_EQ(Real(game.Call().frame.CallMember(prng, game::var::Get)), 48271.0 / 2147483647.0);
}
