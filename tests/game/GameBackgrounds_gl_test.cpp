// The background table in the running game: its 25 records read back field by field, the
// display names and the random pick over the save data, draw_background's calls and pictures into
// a game panel, every effect function at fixed clocks, and the simplex noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameContent.h"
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
// The save record's fields of the random choice.
void BgSetLists(const std::vector<double>& unlocked, const std::vector<double>& excluded,
                const std::vector<double>& premium)
{
    QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
    qfl::Set(save, game::var::unlockedBackgrounds, BgList(unlocked));
    qfl::Set(save, game::var::excludedBackgrounds, BgList(excluded));
    qfl::Set(save, game::var::excludedPremiumBackgrounds, BgList(premium));
}
double BgPrevIndex()
{
    return Real(qfl::Global(game::glob::_backgroundPrevIndex));
}

// ---- stand-ins for the panel, bars, clouds and score display of draw_background ----------------

// The calls the stand-ins and the logged draw built-ins saw, as "name a b c" (the positions and
// scales of draw_sprite_ext in game units), and what the bars held when their Draw ran.
struct BgStageLog
{
    std::vector<std::string> calls;
    double barsHeightScale = 0, barsColour = 0;
};
BgStageLog& BgLog()
{
    static BgStageLog log;
    return log;
}
std::string BgNum(double v);
template <const char* Name>
void BgLogCall(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    result->Clear();
    std::string line = Name;
    for (int32_t k = 0; k < argc; ++k)
    {
        double v = Real(args[k]);
        if (std::string(Name) == "draw_sprite_ext" && k >= 2 && k <= 5) v /= 3;
        line += " " + BgNum(v);
    }
    BgLog().calls.push_back(line);
    if (std::string(Name) == "test_bg_bars")
    {
        BgLog().barsHeightScale = Real(qfl::Get(self, game::var::mHeightScale));
        BgLog().barsColour = Real(qfl::Get(self, game::var::mColor));
    }
}
inline constexpr char kBgBegin[] = "test_bg_begin", kBgEnd[] = "test_bg_end", kBgBars[] = "test_bg_bars",
                      kBgClouds[] = "test_bg_clouds", kBgScore[] = "test_bg_score", kBgFx1[] = "test_bg_fx1",
                      kBgFx3[] = "test_bg_fx3", kBgSpriteExt[] = "draw_sprite_ext",
                      kBgTiledExt[] = "draw_sprite_tiled_ext";
void BgAddStandIns()
{
    int32_t id = -1;
    if (Code_Function_Find(kBgBegin, &id)) return;
    Code_Function_Add(kBgBegin, BgLogCall<kBgBegin>, -1);
    Code_Function_Add(kBgEnd, BgLogCall<kBgEnd>, -1);
    Code_Function_Add(kBgBars, BgLogCall<kBgBars>, -1);
    Code_Function_Add(kBgClouds, BgLogCall<kBgClouds>, -1);
    Code_Function_Add(kBgScore, BgLogCall<kBgScore>, -1);
    Code_Function_Add(kBgFx1, BgLogCall<kBgFx1>, -1);
    Code_Function_Add(kBgFx3, BgLogCall<kBgFx3>, -1);
}
// For as long as it lives, the two sprite draws only log, into the stand-ins' log (cleared first).
class BgDrawLog
{
  public:
    BgDrawLog()
    {
        BgLog() = {};
        Swap(kBgSpriteExt, BgLogCall<kBgSpriteExt>, &m_sprite);
        Swap(kBgTiledExt, BgLogCall<kBgTiledExt>, &m_tiled);
    }
    ~BgDrawLog()
    {
        Code_Function_Replace(kBgSpriteExt, m_sprite);
        Code_Function_Replace(kBgTiledExt, m_tiled);
    }
    BgDrawLog(const BgDrawLog&) = delete;
    BgDrawLog& operator=(const BgDrawLog&) = delete;

  private:
    static void Swap(const char* name, BuiltinFunction shim, BuiltinFunction* original)
    {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(name, &id));
        const char* entryName = nullptr;
        Code_Function_GetEntry(id, &entryName, original, nullptr);
        Code_Function_Replace(name, shim);
    }
    BuiltinFunction m_sprite = nullptr, m_tiled = nullptr;
};
struct BgStage
{
    RValue panel, bars, clouds, score;
};
BgStage BgStandIns(gamefixture::Game& game)
{
    BgAddStandIns();
    auto make = [&](std::initializer_list<std::pair<const qfl::MemberName*, const char*>> methods)
    {
        RValue value;
        QFLObject* s = RValue_NewStruct(&value);
        for (const auto& [member, builtin] : methods)
            qfl::Set(s, *member, gamefixture::BuiltinId(builtin));
        return game.Keep(value);
    };
    BgStage stage;
    stage.panel = make({{&game::var::BeginDraw, kBgBegin}, {&game::var::EndDraw, kBgEnd}});
    qfl::Set(qfl::ToObject(stage.panel), game::var::width, qfl::Real(140));
    qfl::Set(qfl::ToObject(stage.panel), game::var::height, qfl::Real(190));
    stage.bars = make({{&game::var::Draw, kBgBars}});
    stage.clouds = make({{&game::var::Draw, kBgClouds}});
    stage.score = make({{&game::var::Draw, kBgScore}});
    return stage;
}

// A number as short text: four decimals at most.
std::string BgNum(double v)
{
    double r = std::round(v * 1e4) / 1e4;
    if (r == 0) r = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%.10g", r);
    return text;
}
// A recorded call as "name a b c"; the positions and scales of draw_sprite_ext are given back in
// game units (divided by the pixel scale 3).
std::string BgCallText(const BuiltinRecorder::Call& call)
{
    std::string line = call.name;
    for (size_t k = 0; k < call.args.size(); ++k)
    {
        double v = call.Real(k);
        if (call.name == "draw_sprite_ext" && k >= 2 && k <= 5) v /= 3;
        line += " " + BgNum(v);
    }
    return line;
}
std::vector<std::string> BgCallTexts(const BuiltinRecorder& recorder, const std::string& only = "")
{
    std::vector<std::string> lines;
    for (const BuiltinRecorder::Call& call : recorder.Calls())
        if (only.empty() || call.name == only) lines.push_back(BgCallText(call));
    return lines;
}
std::string BgSpr(const game::Asset<game::AssetKind::Sprite>& sprite)
{
    return std::to_string(sprite.index);
}
// record.slot(suddenDeath, value), as the drawers call it.
void BgRunEffect(gamefixture::Game& game, int32_t index, const qfl::MemberName& slot, bool suddenDeath,
                 double value)
{
    const RValue fx = qfl::Get(BgRecord(index), slot);
    ASSERT_FALSE(qfl::IsUndefined(fx));
    game.Call().frame.CallMethod(fx, qfl::Bool(suddenDeath), qfl::Real(value));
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
    // clang-format off
    const BgRow rows[] = {
        {"bg_classic", {"#C84630", "#1A1A1A"}, {"#E3E3E3", "#782A1D"},
         {"spr_bg_classic", "spr_bg_classic_sd"}, "",
         {"#C84630", "#C84630"}, {"#C4CFC7", "#6E271B"}, "#C84630", 0, 1, {"", "", ""}},
        {"bg_cityscape", {"#3C3744", "#1A1A1A"}, {"#B4C5E4", "#782A1D"},
         {"spr_bg_cityscape", "spr_bg_cityscape_sd"}, "",
         {"#AE4060", "#C84630"}, {"#89BFBA", "#6E271B"}, "#AE4060", -9, 1.1, {"", "", ""}},
        {"bg_beach", {"#8696B0", "#1A1A1A"}, {"#FCB5B5", "#782A1D"}, {"spr_bg_beach", "spr_bg_beach_sd"}, "",
         {"#627596", "#C84630"}, {"#F3A5A1", "#6E271B"}, "#627596", 0, 1, {"", "", ""}},
        {"bg_rocky", {"#D65D3C", "#1A1A1A"}, {"#EFD18D", "#782A1D"},
         {"spr_bg_rocky", "spr_bg_rocky_sd"}, "spr_tile_rocky",
         {"#D65D3C", "#C84630"}, {"#F1B897", "#6E271B"}, "#D65D3C", 0, 1, {"", "", ""}},
        {"bg_monogreen", {"#2D3930", "#1A1A1A"}, {"#3E5A47", "#782A1D"},
         {"spr_bg_mono", "spr_bg_mono_sd"}, "",
         {"#2D3930", "#C84630"}, {"#4E7D5C", "#6E271B"}, "#2D3930", 0, 1, {"", "", ""}},
        {"bg_desert", {"#FFE4CC", "#1A1A1A"}, {"#E8A16E", "#782A1D"},
         {"spr_bg_desert", "spr_bg_desert_sd"}, "",
         {"#FFE4CC", "#C84630"}, {"#E09766", "#6E271B"}, "#FFE4CC", -30, 1.2, {"", "", ""}},
        {"bg_lioncity", {"#E62936", "#1A1A1A"}, {"#F7F7F7", "#782A1D"},
         {"spr_bg_lioncity", "spr_bg_lioncity_sd"}, "",
         {"#DE4B53", "#C84630"}, {"#DCBDBF", "#6E271B"}, "#1A1A1A", 0, 1.5, {"", "", ""}},
        {"bg_monoblu", {"#1E363D", "#1A1A1A"}, {"#325B66", "#782A1D"}, {"spr_bg_mono", "spr_bg_mono_sd"}, "",
         {"#1E363D", "#C84630"}, {"#3E707E", "#6E271B"}, "#1E363D", 0, 1, {"", "", ""}},
        {"bg_forest", {"#ECDDBA", "#1A1A1A"}, {"#64988E", "#782A1D"},
         {"spr_bg_forest", "spr_bg_forest_sd"}, "",
         {"#ECDDBA", "#C84630"}, {"#569290", "#6E271B"}, "#ECDDBA", 0, 1.2, {"", "", ""}},
        {"bg_holidays", {"#F2E9E4", "#1A1A1A"}, {"#31324D", "#782A1D"},
         {"spr_bg_holidays", "spr_bg_holidays_sd"}, "",
         {"#D2BDC0", "#C84630"}, {"#41445F", "#6E271B"}, "#F2E9E4", 0, 1, {"bg_holidays_fx", "", ""}},
        {"bg_starfield", {"#4A5669", "#1A1A1A"}, {"#32383F", "#782A1D"},
         {"spr_bg_generic", "spr_bg_generic"}, "",
         {"#BCC7C9", "#C84630"}, {"#3B444F", "#6E271B"}, "#BCC7C9", 0, 1, {"bg_starfield_fx", "", ""}},
        {"bg_underwater", {"#BCC7C9", "#1A1A1A"}, {"#6281AD", "#782A1D"},
         {"spr_bg_generic", "spr_bg_generic"}, "",
         {"#BCC7C9", "#C84630"}, {"#4B71A9", "#6E271B"}, "#BCC7C9", 0, 1,
         {"bg_underwater_fx", "bg_underwater_fx2", ""}},
        {"bg_candyworld", {"#CA7FBC", "#1A1A1A"}, {"#F1DFC1", "#782A1D"},
         {"spr_bg_candyworld", "spr_bg_candyworld_sd"}, "",
         {"#D79DD9", "#C84630"}, {"#C3C380", "#6E271B"}, "#F1DFC1", 0, 1.45, {"", "", ""}},
        {"bg_doggopark", {"#E3E3E3", "#1A1A1A"}, {"#91C0EB", "#782A1D"},
         {"spr_bg_doggopark", "spr_bg_doggopark_sd"}, "",
         {"#E3E3E3", "#C84630"}, {"#5BAF34", "#6E271B"}, "#E3E3E3", 0, 1, {"", "", "bg_doggopark_fx3"}},
        {"bg_bleakwood", {"#713B3B", "#1A1A1A"}, {"#7C7C7C", "#782A1D"},
         {"spr_bg_bleakwood", "spr_bg_bleakwood_sd"}, "",
         {"#713B3B", "#C84630"}, {"#6F6F6F", "#6E271B"}, "#1A1A1A", 0, 1, {"", "", ""}},
        {"bg_trainingground", {"#1A1A1A", "#1A1A1A"}, {"#E3E3E3", "#782A1D"},
         {"spr_bg_trainingground", "spr_bg_trainingground_sd"}, "spr_tile_trainingground",
         {"#1A1A1A", "#C84630"}, {"#B4B4B4", "#652418"}, "#1A1A1A", 0, 1, {"", "", ""}},
        {"bg_rooftop", {"#C84630", "#1A1A1A"}, {"#D4F7F9", "#832F1E"},
         {"spr_bg_rooftop", "spr_bg_rooftop_sd"}, "",
         {"#C84630", "#C84630"}, {"#B4B4B4", "#652418"}, "#C84630", 0, 1, {"bg_rooftop_fx", "", ""}},
        {"bg_gingerbread", {"#FF927D", "#1A1A1A"}, {"#FFD47D", "#782A1D"},
         {"spr_bg_gingerbread", "spr_bg_gingerbread_sd"}, "",
         {"#FF927D", "#1A1A1A"}, {"#FFC97D", "#6E271B"}, "#1A1A1A", 0, 1, {"", "", ""}},
        {"bg_scoringgauge", {"#C84630", "#1A1A1A"}, {"#8EB79A", "#7B2B1D"},
         {"spr_bg_generic", "spr_bg_generic"}, "",
         {"#C84630", "#C84630"}, {"#ACC3B3", "#652418"}, "#C84630", 0, 0.35, {"bg_scoringgauge_fx", "", ""}},
        {"bg_dinoplace", {"#D34E24", "#1A1A1A"}, {"#C7CE87", "#7B2B1D"},
         {"spr_bg_dinoplace", "spr_bg_dinoplace_sd"}, "",
         {"#D34E24", "#1A1A1A"}, {"#E0B54E", "#652418"}, "#C7CE87", -30, 1, {"", "bg_dinoplace_fx2", ""}},
        {"bg_castle", {"#7A6263", "#1A1A1A"}, {"#DFF2D8", "#832F1E"},
         {"spr_bg_castle", "spr_bg_castle_sd"}, "",
         {"#B4887F", "#1A1A1A"}, {"#C1E1CD", "#7B2B1D"}, "#B4887F", 0, 1, {"bg_castle_fx", "", ""}},
        {"bg_terra", {"#86497A", "#1A1A1A"}, {"#E3E3E3", "#32202C"}, {"spr_bg_generic", "spr_bg_generic"}, "",
         {"#A93F35", "#1A1A1A"}, {"#595C7B", "#7B2B1D"}, "#C84630", 0, 1,
         {"bg_terra_fx", "bg_terra_fx2", ""}},
        {"bg_goldenfield", {"#F29739", "#1A1A1A"}, {"#FDF2BD", "#832F1E"},
         {"spr_bg_goldenfield", "spr_bg_goldenfield_sd"}, "",
         {"#F29739", "#1A1A1A"}, {"#F9DC5C", "#32202C"}, "#FDF2BD", -15, 1.2,
         {"bg_goldenfield_fx", "", "bg_goldenfield_fx3"}},
        {"bg_circus", {"#F46666", "#1A1A1A"}, {"#EDEC9A", "#832F1E"},
         {"spr_bg_circus", "spr_bg_circus_sd"}, "",
         {"#F46666", "#1A1A1A"}, {"#EDDE68", "#652418"}, "#1A1A1A", 0, 1, {"bg_circus_fx", "", ""}},
        {"bg_noiseblu", {"#2C3D58", "#1A1A1A"}, {"#EDEC9A", "#832F1E"},
         {"spr_bg_generic", "spr_bg_generic"}, "",
         {"#2C3D58", "#1A1A1A"}, {"#455F8A", "#652418"}, "#1A1A1A", 0, 0.25, {"bg_noiseblu_fx", "", ""}},
    };
    // clang-format on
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
                EXPECT_EQ(qfl::ToObject(Builtin("method_get_self", {fx})), qfl::ToObject(r))
                    << "slot " << k + 1;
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

// The random pick over the save lists, one row per case: the lists, the previous pick before each
// call (-2: leave it), the calls, the results allowed and whether the pick is remembered.
TEST(GameBackgrounds, TheRandomPickTakesAnUnlockedBackgroundThatIsNotExcluded)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    struct BgPickCase
    {
        const char* what;
        std::vector<double> unlocked, excluded, premium;
        double previous;
        int calls;
        std::vector<double> allowed;
        bool remembered;
    };
    const BgPickCase cases[] = {
        {"fresh save: background 0 on every call", {0}, {}, {}, -2, 20, {0}, true},
        {"[0, 5] with 0 excluded: 5 even twice in a row", {0, 5}, {0}, {}, -2, 2, {5}, true},
        {"[0, 5] with both excluded: 0, the pick not remembered", {0, 5}, {0, 5}, {}, 7, 3, {0}, false},
        {"[0, 3, 7] after 3: never 3", {0, 3, 7}, {}, {}, 3, 200, {0, 7}, true},
        {"an excluded locked background still counts", {0, 5}, {5, 9}, {}, 7, 3, {0}, false},
        {"premium exclusions count", {0, 5}, {}, {3, 4}, 7, 3, {0}, false},
        {"a repeated unlocked index leaves no candidate: 0", {0, 0}, {0}, {}, 7, 3, {0}, false},
    };
    for (const BgPickCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        BgSetLists(c.unlocked, c.excluded, c.premium);
        for (int call = 0; call < c.calls; ++call)
        {
            if (c.previous != -2) qfl::SetGlobal(game::glob::_backgroundPrevIndex, qfl::Real(c.previous));
            const double before = BgPrevIndex();
            const RValue picked = f.Call(game::qfl_Script_background_get_random_unlocked);
            const double pick = Real(picked);
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), pick), c.allowed.end()) << pick;
            EXPECT_EQ(BgPrevIndex(), c.remembered ? pick : before);
            if (testing::Test::HasFailure()) break;
        }
    }
    // A save field that holds no array counts as an empty list: nothing unlocked, so 0.
    QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
    qfl::Set(save, game::var::unlockedBackgrounds, qfl::Real(3));
    qfl::Set(save, game::var::excludedBackgrounds, qfl::Undefined());
    EXPECT_EQ(Real(f.Call(game::qfl_Script_background_get_random_unlocked)), 0);
    EXPECT_FALSE(qfl::Truth(f.Call(game::qfl_Script_is_random_background_excluded, qfl::Real(0))));
    EXPECT_FALSE(qfl::Truth(f.Call(game::qfl_Script_is_background_unlocked, qfl::Real(3))));

    // Every caller shares the previous pick: with two candidates, a caller never gets what the
    // other caller got just before.
    BgSetLists({0, 5}, {}, {});
    RValue holder;
    QFLObject* other = RValue_NewStruct(&holder);
    game.Keep(holder);
    double last = -1;
    for (int call = 0; call < 40; ++call)
    {
        RValue result;
        if (call % 2 == 0)
            result = f.Call(game::qfl_Script_background_get_random_unlocked);
        else
            qfl::CallScript(game::qfl_Script_background_get_random_unlocked, other, other, &result);
        if (call > 0)
        {
            ASSERT_NE(Real(result), last) << call;
        }
        last = Real(result);
    }
}

// The filter and the names: a locked background is no candidate whatever the exclusions say; the
// display names are the texts of "random" and of each key.
TEST(GameBackgrounds, TheNamesAreTheTextsOfTheKeys)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    BgSetLists({0, 4}, {4}, {});
    struct BgCandidateCase
    {
        double index;
        bool unlocked, excluded, candidate;
    };
    const BgCandidateCase cases[] = {
        {0, true, false, true}, {4, true, true, false}, {9, false, false, false}};
    for (const BgCandidateCase& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(qfl::Truth(f.Call(game::qfl_Script_is_background_unlocked, qfl::Real(c.index))),
                  c.unlocked);
        EXPECT_EQ(qfl::Truth(f.Call(game::qfl_Script_is_random_background_excluded, qfl::Real(c.index))),
                  c.excluded);
        EXPECT_EQ(qfl::Truth(f.Call(game::qfl_Script_is_random_background_candidate, qfl::Real(c.index))),
                  c.candidate);
    }
    EXPECT_FALSE(qfl::Truth(f.Call(game::qfl_Script_are_all_valid_backgrounds_excluded)));
    const std::string random =
        gamefixture::TextOfValue(f.Call(game::qfl_Script_get_text, qfl::Text("random")));
    EXPECT_FALSE(random.empty());
    EXPECT_EQ(gamefixture::TextOfValue(f.Call(game::qfl_Script_get_background_display_name, qfl::Real(-1))),
              random);
    EXPECT_EQ(gamefixture::TextOfValue(f.Call(game::qfl_Script_get_background_display_name, qfl::Real(10))),
              "bg_starfield@en");
    EXPECT_EQ(gamefixture::TextOfValue(f.Call(game::qfl_Script_get_background_display_name, qfl::Real(0))),
              "bg_classic@en");
}

// draw_background's calls, in order, for the golden field with its effect slots replaced by
// recorders: base, first effect, bars, second layer, third effect, first layer, clouds, inside the
// panel's bracket.
TEST(GameBackgrounds, TheDrawerLaysTheLayersInOrder)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    BgStage stage = BgStandIns(game);
    QFLObject* golden = qfl::ToObject(BgRecord(22));
    qfl::Set(golden, game::var::bgFxFunc, gamefixture::BuiltinId("test_bg_fx1"));
    qfl::Set(golden, game::var::bgFxFunc3, gamefixture::BuiltinId("test_bg_fx3"));
    {
        BgDrawLog log;
        f.Call(game::qfl_Script_draw_background, qfl::Real(22), stage.panel, stage.bars, qfl::Real(10),
               stage.clouds, qfl::Real(2));
        const std::string pixel = BgSpr(game::spr::spr_pixel), scenery = BgSpr(game::spr::spr_bg_goldenfield);
        const std::vector<std::string> expected = {"test_bg_begin 2",
                                                   "draw_sprite_ext " + pixel + " 0 0 0 140 190 0 " +
                                                       BgNum(BgHex("#FDF2BD")) + " 1",
                                                   "test_bg_fx1 0 25",
                                                   "test_bg_bars -15",
                                                   "draw_sprite_ext " + scenery + " 1 0 186 1 1 0 16777215 1",
                                                   "test_bg_fx3 0 190",
                                                   "draw_sprite_ext " + scenery + " 0 0 180 1 1 0 16777215 1",
                                                   "test_bg_clouds " + BgNum(BgHex("#F29739")),
                                                   "test_bg_end 2"};
        EXPECT_EQ(BgLog().calls, expected);
        EXPECT_EQ(BgLog().barsHeightScale, 1.2);
        EXPECT_EQ(BgLog().barsColour, BgHex("#F9DC5C"));
    }
    // The hidden background: one dark fill of the whole panel and nothing else.
    {
        BgDrawLog log;
        f.Call(game::qfl_Script_draw_background, qfl::Real(22), stage.panel, stage.bars, qfl::Real(10),
               stage.clouds, qfl::Real(1), qfl::Bool(true), stage.score);
        const std::vector<std::string> expected = {
            "test_bg_begin 1",
            "draw_sprite_ext " + BgSpr(game::spr::spr_pixel) + " 0 0 0 140 190 0 1710618 1", "test_bg_end 1"};
        EXPECT_EQ(BgLog().calls, expected);
    }
    // The rocky background: the tile at three times its size and no fill; the unlock screen's call
    // (the last three arguments undefined) acts as scale 1, shown, no score.
    {
        BgDrawLog log;
        f.Call(game::qfl_Script_draw_background, qfl::Real(3), stage.panel, stage.bars, qfl::Real(0),
               stage.clouds, qfl::Undefined(), qfl::Undefined(), qfl::Undefined());
        const std::string scenery = BgSpr(game::spr::spr_bg_rocky);
        const std::vector<std::string> expected = {
            "test_bg_begin 1",
            "draw_sprite_tiled_ext " + BgSpr(game::spr::spr_tile_rocky) + " 0 0 0 3 3 16777215 1",
            "test_bg_bars 0",
            "draw_sprite_ext " + scenery + " 1 0 190 1 1 0 16777215 1",
            "draw_sprite_ext " + scenery + " 0 0 190 1 1 0 16777215 1",
            "test_bg_clouds " + BgNum(BgHex("#D65D3C")),
            "test_bg_end 1"};
        EXPECT_EQ(BgLog().calls, expected);
    }
    // A score display takes the record's score colour and the saved size, drawn at the panel's
    // centre moved by the saved offsets, 6 units up, at scale 3.
    {
        QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
        qfl::Set(save, game::var::scoreDisplaySize, qfl::Real(1.5));
        qfl::Set(save, game::var::scoreDisplayOffsetX, qfl::Real(4));
        qfl::Set(save, game::var::scoreDisplayOffsetY, qfl::Real(-2));
        BgDrawLog log;
        f.Call(game::qfl_Script_draw_background, qfl::Real(1), stage.panel, stage.bars, qfl::Real(0),
               stage.clouds, qfl::Real(1), qfl::Bool(false), stage.score);
        const std::vector<std::string> calls = BgLog().calls;
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2], "test_bg_score 74 87 3");
        EXPECT_EQ(Real(qfl::Get(stage.score, game::var::mTextColor)), BgHex("#AE4060"));
        EXPECT_EQ(Real(qfl::Get(stage.score, game::var::mScale)), 1.5);
    }
}

// The sprite-layer effects at fixed clocks, one row per call: what each draws (in game units),
// in order. Sudden death draws frame 1 (the starfield its own sprite); the pulses reach 1.1 at
// sin = 1 (t = pi) and their natural size at sin = -1 (t = 3 pi).
TEST(GameBackgrounds, TheSpriteLayerEffectsMoveWithTheClock)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    const std::string holidays = BgSpr(game::spr::spr_bgfx_holidays),
                      stars = BgSpr(game::spr::spr_bgfx_starfield),
                      starsSd = BgSpr(game::spr::spr_bgfx_starfield_sd);
    const std::string tail = " 1 1 0 16777215 1";
    struct BgEffectCase
    {
        const char* what;
        int32_t index;
        const qfl::MemberName* slot;
        bool suddenDeath;
        int64_t ms;
        std::vector<std::string> draws;
    };
    const BgEffectCase cases[] = {
        {"holidays at t 0",
         9,
         &game::var::bgFxFunc,
         false,
         0,
         {holidays + " 0 0 0" + tail, holidays + " 0 0 -190" + tail}},
        {"holidays at 3.25 s: 65 units down",
         9,
         &game::var::bgFxFunc,
         false,
         3250,
         {holidays + " 0 0 65" + tail, holidays + " 0 0 -125" + tail}},
        {"holidays after h / 20 s: back in place",
         9,
         &game::var::bgFxFunc,
         false,
         9500,
         {holidays + " 0 0 0" + tail, holidays + " 0 0 -190" + tail}},
        {"holidays in sudden death",
         9,
         &game::var::bgFxFunc,
         true,
         3250,
         {holidays + " 1 0 65" + tail, holidays + " 1 0 -125" + tail}},
        {"starfield at 1 s: slow layer first",
         10,
         &game::var::bgFxFunc,
         false,
         1000,
         {stars + " 1 0 -50 1 1 0 16777215 0.9", stars + " 1 0 140 1 1 0 16777215 0.9",
          stars + " 0 0 -80 1 1 0 16777215 0.75", stars + " 0 0 110 1 1 0 16777215 0.75"}},
        {"starfield in sudden death",
         10,
         &game::var::bgFxFunc,
         true,
         1000,
         {starsSd + " 1 0 -50 1 1 0 16777215 0.9", starsSd + " 1 0 140 1 1 0 16777215 0.9",
          starsSd + " 0 0 -80 1 1 0 16777215 0.75", starsSd + " 0 0 110 1 1 0 16777215 0.75"}},
        {"underwater's first effect draws nothing", 11, &game::var::bgFxFunc, false, 1000, {}},
        {"rooftop",
         16,
         &game::var::bgFxFunc,
         false,
         1000,
         {BgSpr(game::spr::spr_bgfx_rooftop) + " 0 0 190" + tail}},
        {"rooftop in sudden death",
         16,
         &game::var::bgFxFunc,
         true,
         1000,
         {BgSpr(game::spr::spr_bgfx_rooftop) + " 1 0 190" + tail}},
        {"castle in sudden death",
         20,
         &game::var::bgFxFunc,
         true,
         1000,
         {BgSpr(game::spr::spr_bgfx_castle) + " 1 0 190" + tail}},
        {"dinoplace at t 0: both layers half-way",
         19,
         &game::var::bgFxFunc2,
         false,
         0,
         {BgSpr(game::spr::spr_bgfx_dinoplace_ground) + " 0 0 190 1 1.0075 0 16777215 1",
          BgSpr(game::spr::spr_bgfx_dinoplace_upper) + " 0 0 114.9925 1 1.025 0 16777215 1"}},
        {"dinoplace in sudden death",
         19,
         &game::var::bgFxFunc2,
         true,
         0,
         {BgSpr(game::spr::spr_bgfx_dinoplace_ground) + " 1 0 190 1 1.0075 0 16777215 1",
          BgSpr(game::spr::spr_bgfx_dinoplace_upper) + " 1 0 114.9925 1 1.025 0 16777215 1"}},
        {"terra's pulse at sin 1",
         21,
         &game::var::bgFxFunc,
         false,
         3142,
         {BgSpr(game::spr::spr_bgfx_terra_pulse) + " 0 70 95 1.1 1.1 0 16777215 1"}},
        {"terra's pulse at sin -1",
         21,
         &game::var::bgFxFunc,
         false,
         9425,
         {BgSpr(game::spr::spr_bgfx_terra_pulse) + " 0 70 95 1 1 0 16777215 1"}},
        {"golden field's pulse at sin 1, sudden death",
         22,
         &game::var::bgFxFunc,
         true,
         3142,
         {BgSpr(game::spr::spr_bgfx_goldenfield_pulse) + " 1 70 190 1.1 1.1 0 16777215 1"}},
    };
    for (const BgEffectCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        BgSetClock(c.ms);
        BuiltinRecorder recorder({"draw_sprite_ext"});
        recorder.Script("draw_sprite_ext", RValue());
        BgRunEffect(game, c.index, *c.slot, c.suddenDeath, 25);
        std::vector<std::string> expected;
        for (const std::string& draw : c.draws)
            expected.push_back("draw_sprite_ext " + draw);
        EXPECT_EQ(BgCallTexts(recorder), expected);
    }
    // The starfield wraps at the holiday overlay's height whatever its own sprite's height: with
    // the star sprite 100 high, 3 s still puts the fast layer at 240 mod 190.
    BgSetClock(3000);
    BuiltinRecorder recorder({"draw_sprite_ext", "sprite_get_height"});
    recorder.Script("draw_sprite_ext", RValue());
    recorder.Answer("sprite_get_height",
                    [](const BuiltinRecorder::Call& call, RValue* result)
                    {
                        if (call.Real(0) != game::spr::spr_bgfx_starfield.index) return false;
                        *result = qfl::Real(100);
                        return true;
                    });
    BgRunEffect(game, 10, game::var::bgFxFunc, false, 25);
    const std::vector<std::string> wrapped = {"draw_sprite_ext " + stars + " 1 0 -150 1 1 0 16777215 0.9",
                                              "draw_sprite_ext " + stars + " 1 0 40 1 1 0 16777215 0.9",
                                              "draw_sprite_ext " + stars + " 0 0 -50 1 1 0 16777215 0.75",
                                              "draw_sprite_ext " + stars + " 0 0 140 1 1 0 16777215 0.75"};
    EXPECT_EQ(BgCallTexts(recorder, "draw_sprite_ext"), wrapped);
}

// The wave shader's uniforms at t = 7 s, the two wave layers through it, then the bubbles without it.
TEST(GameBackgrounds, TheUnderwaterWavesGoThroughTheWaveShader)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    const RValue wave = game::spr::spr_bgfx_underwater_wave.Ref();
    const double texel =
        Real(Builtin("texture_get_texel_width", {Builtin("sprite_get_texture", {wave, qfl::Real(0)})}));
    ASSERT_GT(texel, 0);
    BgSetClock(7000);
    BuiltinRecorder recorder(
        {"draw_sprite_ext", "shader_set", "shader_reset", "shader_set_uniform_f", "shader_get_uniform"});
    recorder.Script("draw_sprite_ext", RValue());
    BgRunEffect(game, 11, game::var::bgFxFunc2, false, 190);
    std::vector<std::string> names = recorder.Names();
    const std::vector<std::string> expected = {
        "shader_get_uniform",   "shader_get_uniform",   "shader_get_uniform",   "shader_set",
        "shader_set_uniform_f", "shader_set_uniform_f", "shader_set_uniform_f", "draw_sprite_ext",
        "shader_set_uniform_f", "draw_sprite_ext",      "shader_reset",         "draw_sprite_ext",
        "draw_sprite_ext"};
    ASSERT_EQ(names, expected);
    const auto& calls = recorder.Calls();
    // Each uniform is set through the handle looked up under its name.
    std::map<double, std::string> handles;
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(calls[k].Real(0), game::sh::sh_BgWave.index);
        handles[Real(Builtin("shader_get_uniform", {game::sh::sh_BgWave.Ref(), calls[k].args[1]}))] =
            calls[k].Text(1);
    }
    EXPECT_EQ(handles.size(), 3u);
    EXPECT_EQ(handles[calls[4].Real(0)], "u_fElapsed");
    EXPECT_NEAR(calls[4].Real(1), 7 - 2 * M_PI, 1e-9);
    EXPECT_NEAR(calls[4].Real(1), 0.7168, 1e-4);
    EXPECT_EQ(handles[calls[5].Real(0)], "u_fUVOffset");
    EXPECT_NEAR(calls[5].Real(1), texel, 1e-12);
    EXPECT_EQ(handles[calls[6].Real(0)], "u_fWaveAmt");
    EXPECT_EQ(calls[6].Real(1), 0.25);
    EXPECT_EQ(handles[calls[8].Real(0)], "u_fWaveAmt");
    EXPECT_EQ(calls[8].Real(1), 0.65);
    const std::string w = BgSpr(game::spr::spr_bgfx_underwater_wave),
                      b = BgSpr(game::spr::spr_bgfx_underwater_bubbles);
    // The bubbles: 42 mod 16 = 10 units up, swaying sin(14) * 2 units.
    const std::string sway = BgNum(std::sin(14.0) * 2);
    const std::vector<std::string> draws = {"draw_sprite_ext " + w + " 1 0 190 1 1 0 16777215 1",
                                            "draw_sprite_ext " + w + " 0 0 190 1 1 0 16777215 1",
                                            "draw_sprite_ext " + b + " 0 " + sway + " -10 1 1 0 16777215 1",
                                            "draw_sprite_ext " + b + " 0 " + sway + " 6 1 1 0 16777215 1"};
    EXPECT_EQ(BgCallTexts(recorder, "draw_sprite_ext"), draws);
    recorder.Clear();
    BgRunEffect(game, 11, game::var::bgFxFunc2, true, 190);
    const std::vector<std::string> sudden = BgCallTexts(recorder, "draw_sprite_ext");
    ASSERT_EQ(sudden.size(), 4u);
    EXPECT_EQ(sudden[0].rfind("draw_sprite_ext " + BgSpr(game::spr::spr_bgfx_underwater_wave_sd) + " 1 ", 0),
              0u);
    EXPECT_EQ(
        sudden[2].rfind("draw_sprite_ext " + BgSpr(game::spr::spr_bgfx_underwater_bubbles_sd) + " 1 ", 0),
        0u);
}

namespace
{
// The angles of the fourteen stalks the golden field's third effect draws.
std::vector<double> BgStalkAngles(gamefixture::Game& game, bool suddenDeath = false)
{
    BuiltinRecorder recorder({"draw_sprite_ext"});
    recorder.Script("draw_sprite_ext", RValue());
    BgRunEffect(game, 22, game::var::bgFxFunc3, suddenDeath, 190);
    std::vector<double> angles;
    for (const BuiltinRecorder::Call& call : recorder.Calls())
    {
        EXPECT_EQ(call.Real(0), game::spr::spr_bgfx_goldenfield_stalk.index);
        EXPECT_EQ(call.Real(1), suddenDeath ? 1 : 0);
        EXPECT_EQ(call.Real(3), 190 * 3);
        const double angle = std::round(call.Real(6) * 1e4) / 1e4;
        angles.push_back(angle == 0 ? 0 : angle);
    }
    return angles;
}
QFLObject* BgPlayer(gamefixture::Game& game, double x, double y)
{
    auto& f = game.Call().frame;
    if (!qfl::Truth(f.Call(game::fn::instance_exists, game::obj::o_Player.Ref())))
        f.Call(game::qfl_Script_instance_create, qfl::Real(x), qfl::Real(y), game::obj::o_Player.Ref());
    QFLObject* player =
        qfl::ToObject(f.Call(game::fn::instance_find, game::obj::o_Player.Ref(), qfl::Real(0)));
    if (player == nullptr) return nullptr;
    qfl::SetBuiltin(player, game::builtin::x, qfl::Real(x));
    qfl::SetBuiltin(player, game::builtin::y, qfl::Real(y));
    qfl::Set(player, game::var::mVisible, qfl::Bool(true));
    return player;
}
} // namespace

// The stalks lean away from a visible player: 12 degrees at its foot falling to 0 at 20 units,
// turned by the side the player is on; a stalk right under the player, an invisible player or none
// leaves them upright.
TEST(GameBackgrounds, TheGoldenStalksLeanAwayFromThePlayer)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    const std::vector<double> upright(14, 0);
    EXPECT_EQ(BgStalkAngles(game), upright) << "no player";
    QFLObject* player = BgPlayer(game, 45, 190);
    ASSERT_NE(player, nullptr);
    // Stalks stand at x = 5, 15, .., 135; the player's foot at (45, 190): distances 40, 30, 20, 10,
    // 0, 10, 20, .. with the player right of the first four.
    std::vector<double> expected = upright;
    expected[3] = 6;  // 10 units left of the player
    expected[5] = -6; // 10 units right of it
    EXPECT_EQ(BgStalkAngles(game), expected);
    BgPlayer(game, 40, 190);
    expected = upright;
    expected[3] = 9, expected[4] = -9, expected[2] = 3, expected[5] = -3;
    EXPECT_EQ(BgStalkAngles(game), expected);
    BgPlayer(game, 35.5, 190);
    expected = upright;
    expected[3] = 11.7, expected[4] = -6.3, expected[2] = 5.7, expected[5] = -0.3;
    EXPECT_EQ(BgStalkAngles(game, true), expected) << "sudden death";
    qfl::Set(player, game::var::mVisible, qfl::Bool(false));
    EXPECT_EQ(BgStalkAngles(game), upright) << "invisible player";
}

// The dogs walk by the noise: x = 70 + 70 n, a bob of one unit, facing the way the noise moves;
// the circus rays turn 10 degrees a second.
TEST(GameBackgrounds, TheDogsAndTheRaysFollowTheClock)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    auto noise = [&](double x, double y)
    { return Real(f.Call(game::qfl_Script_SimplexNoise2D, qfl::Real(x), qfl::Real(y))); };
    for (bool suddenDeath : {false, true})
    {
        SCOPED_TRACE(suddenDeath ? "sudden death" : "normal");
        BgSetClock(5000); // u = 1
        BuiltinRecorder recorder({"draw_sprite_ext"});
        recorder.Script("draw_sprite_ext", RValue());
        BgRunEffect(game, 13, game::var::bgFxFunc3, suddenDeath, 190);
        const auto& calls = recorder.Calls();
        ASSERT_EQ(calls.size(), 3u);
        const int frames[3] = {0, 1, 0};
        for (int i = 0; i < 3; ++i)
        {
            const double n = noise(1, 2 * i);
            const double facing = n - noise(1 - 0.016, 2 * i);
            EXPECT_EQ(calls[i].Real(0), game::spr::spr_bgfx_dog.index);
            EXPECT_EQ(calls[i].Real(1), suddenDeath ? 2 : frames[i]);
            EXPECT_NEAR(calls[i].Real(2) / 3, 70 + 70 * n, 1e-9);
            EXPECT_NEAR(calls[i].Real(3) / 3, 175 + 4 * i + std::sin((1 + 3 * i) * 100.0), 1e-9);
            EXPECT_EQ(calls[i].Real(4) / 3, facing > 0 ? 1 : -1);
            EXPECT_EQ(calls[i].Real(5) / 3, 1);
        }
    }
    BgSetClock(3600);
    BuiltinRecorder recorder({"draw_sprite_ext"});
    recorder.Script("draw_sprite_ext", RValue());
    BgRunEffect(game, 23, game::var::bgFxFunc, false, 25);
    BgRunEffect(game, 23, game::var::bgFxFunc, true, 25);
    const auto& rays = recorder.Calls();
    ASSERT_EQ(rays.size(), 32u);
    for (size_t i = 0; i < rays.size(); ++i)
    {
        EXPECT_EQ(BgCallText(rays[i]), "draw_sprite_ext " + BgSpr(game::spr::spr_bgfx_circus_ray) +
                                           " 0 70 190 237.5 1 " + BgNum(36 + 22.5 * (i % 16)) + " " +
                                           (i < 16 ? "13169133" : "2241939") + " 0.5");
    }
    EXPECT_EQ(rays[15].Real(6), 373.5);
}

// The noise cells: 266 pixel draws in row order, the same picture within a half second and for the
// same seed, another one in the next half second, brighter up to 1.25 times near the player.
TEST(GameBackgrounds, TheNoiseCellsFlickerTwiceASecond)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto cells = [&](int64_t ms, bool suddenDeath = false)
    {
        BgSetClock(ms);
        BuiltinRecorder recorder({"draw_sprite_ext"});
        recorder.Script("draw_sprite_ext", RValue());
        BgRunEffect(game, 24, game::var::bgFxFunc, suddenDeath, 25);
        std::vector<uint32_t> colours;
        for (size_t k = 0; k < recorder.Calls().size(); ++k)
        {
            const BuiltinRecorder::Call& call = recorder.Calls()[k];
            const int32_t i = static_cast<int32_t>(k % 14), j = static_cast<int32_t>(k / 14);
            EXPECT_EQ(call.Real(0), game::spr::spr_pixel.index);
            EXPECT_EQ(call.Real(1), 0);
            EXPECT_EQ(call.Real(2), 30 * i);
            EXPECT_EQ(call.Real(3), 30 * j);
            EXPECT_EQ(call.Real(4), 30);
            EXPECT_EQ(call.Real(5), 30);
            colours.push_back(static_cast<uint32_t>(call.Real(7)));
        }
        return colours;
    };
    const std::vector<uint32_t> first = cells(100);
    ASSERT_EQ(first.size(), 266u);
    // Seed 0: state 1, so the first cell takes 48271 / (2^31 - 1) of the generator.
    const double v = (0.65 + 0.05 * 48271.0 / 2147483647.0) * 255;
    EXPECT_EQ(first[0], static_cast<uint32_t>(std::floor(0.5 * v)) +
                            static_cast<uint32_t>(std::floor(0.7 * v)) * 256 +
                            static_cast<uint32_t>(std::floor(v)) * 65536);
    EXPECT_EQ(cells(1000), cells(1499));
    EXPECT_NE(cells(1000), cells(1500));
    EXPECT_EQ(cells(499), first);
    const std::vector<uint32_t> plain = cells(2000), red = cells(2000, true);
    for (size_t k = 0; k < 266; ++k)
    {
        // Sudden death takes the same values into a dark red: r 0.6 v, g 0.28 v, b 0.22 v, where the
        // normal blue channel is v itself.
        const double value = (plain[k] >> 16) & 0xFF;
        EXPECT_NEAR(red[k] & 0xFF, 0.6 * value, 1.01);
        EXPECT_NEAR((red[k] >> 16) & 0xFF, 0.22 * value, 1.01);
    }
    // A visible player at (70, 114): the cells around (70, 100) brighten by 1.25 - d / 240.
    ASSERT_NE(BgPlayer(game, 70, 114), nullptr);
    const std::vector<uint32_t> lit = cells(2000);
    for (size_t k = 0; k < 266; ++k)
    {
        const double cx = (k % 14 + 0.5) * 10, cy = (k / 14 + 0.5) * 10;
        const double d = std::min(60.0, std::hypot(70 - cx, 100 - cy));
        const double bright = 1.25 - d / 240;
        const double before = (plain[k] >> 16) & 0xFF, after = (lit[k] >> 16) & 0xFF;
        if (d >= 60)
            EXPECT_EQ(lit[k], plain[k]) << k;
        else
            EXPECT_NEAR(after, std::min(255.0, std::floor(before * bright)), 1.01) << k;
    }
}

// The score gauge: phase, level and fills by the score, and the colours it writes into its own record.
TEST(GameBackgrounds, TheScoreGaugeFillsEveryHundredPoints)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    BgSetClock(0); // sin(5 t) = 0: the wave's y-scale is 0.65
    const std::string pixel = BgSpr(game::spr::spr_pixel),
                      wave = BgSpr(game::spr::spr_bgfx_scoringgauge_wave);
    struct BgGaugeCase
    {
        double value;
        std::vector<std::string> draws;
        double bgColour, bars[2];
    };
    const BgGaugeCase cases[] = {
        {25,
         {wave + " 0 0 145 1 0.65 0 16777215 1", pixel + " 0 0 145 140 175 0 14935011 1"},
         10139534,
         {13357768, 1779827}},
        {100,
         {pixel + " 0 0 0 140 320 0 14935011 1", wave + " 1 0 190 1 0.65 0 16777215 1",
          pixel + " 0 0 190 140 130 0 10139534 1"},
         14935011,
         {11781036, 1648236}},
        {150,
         {wave + " 1 0 100 1 0.65 0 16777215 1", pixel + " 0 0 100 140 220 0 10139534 1"},
         14935011,
         {11781036, 1648236}},
        {200,
         {pixel + " 0 0 0 140 320 0 10139534 1", wave + " 0 0 190 1 0.65 0 16777215 1",
          pixel + " 0 0 190 140 130 0 14935011 1"},
         10139534,
         {13357768, 1779827}},
    };
    const RValue gauge = BgRecord(18);
    for (const BgGaugeCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        BuiltinRecorder recorder({"draw_sprite_ext"});
        recorder.Script("draw_sprite_ext", RValue());
        BgRunEffect(game, 18, game::var::bgFxFunc, false, c.value);
        std::vector<std::string> expected;
        for (const std::string& draw : c.draws)
            expected.push_back("draw_sprite_ext " + draw);
        EXPECT_EQ(BgCallTexts(recorder), expected);
        EXPECT_EQ(Real(BgAt(qfl::Get(gauge, game::var::bgColor), 0)), c.bgColour);
        EXPECT_EQ(Real(BgAt(qfl::Get(gauge, game::var::barColor), 0)), c.bars[0]);
        EXPECT_EQ(Real(BgAt(qfl::Get(gauge, game::var::barColor), 1)), c.bars[1]);
    }
    // Sudden death writes the other element and draws in its own colours and wave.
    BuiltinRecorder recorder({"draw_sprite_ext"});
    recorder.Script("draw_sprite_ext", RValue());
    BgRunEffect(game, 18, game::var::bgFxFunc, true, 25);
    const std::vector<std::string> sudden = {
        "draw_sprite_ext " + BgSpr(game::spr::spr_bgfx_scoringgauge_wave_sd) + " 0 0 145 1 0.65 0 16777215 1",
        "draw_sprite_ext " + pixel + " 0 0 145 140 175 0 1582181 1"};
    EXPECT_EQ(BgCallTexts(recorder), sudden);
    EXPECT_EQ(Real(BgAt(qfl::Get(gauge, game::var::bgColor), 1)), 1911675);
    EXPECT_EQ(Real(BgAt(qfl::Get(gauge, game::var::bgColor), 0)), 10139534);
}

// The noise against values worked out by hand from the reference permutation.
TEST(GameBackgrounds, TheSimplexNoiseIsSmoothAndFixed)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    auto noise = [&](double x, double y)
    { return Real(f.Call(game::qfl_Script_SimplexNoise2D, qfl::Real(x), qfl::Real(y))); };
    struct BgNoiseCase
    {
        double x, y, value;
    };
    const BgNoiseCase cases[] = {{0, 0, 0},
                                 {0.3, 0.7, 0.2552206334},
                                 {1, 0, -0.0742919239},
                                 {-0.4, 0.2, 0.2230179993},
                                 {-3.3, -7.9, -0.4268149910},
                                 {-300.4, 12.7, 0.3670467533}};
    for (const BgNoiseCase& c : cases)
        EXPECT_NEAR(noise(c.x, c.y), c.value, 1e-9) << c.x << ", " << c.y;
    // Along x = 0.2 t in steps of 1/600 s there is no jump, also across the cells' borders (the
    // steepest slope of the noise moves it by about 0.0015 a step).
    double previous = noise(0, 5), largest = 0;
    for (int step = 1; step <= 600 * 60; ++step)
    {
        const double value = noise(0.2 * step / 600.0, 5);
        largest = std::max(largest, std::fabs(value - previous));
        previous = value;
    }
    EXPECT_LT(largest, 0.002);
    // x0 = y0 within the comparison epsilon takes (0, 1) as the second corner: its gradient is
    // looked up at perm[jj + 1], where (1, 0) looks at perm[jj].
    auto secondCornerRow = [&](double x, double y)
    {
        BuiltinRecorder recorder({"array_get"});
        noise(x, y);
        return recorder.Calls().size() > 2 ? recorder.Calls()[2].Real(1) : -1;
    };
    EXPECT_EQ(secondCornerRow(0.300005, 0.3), 1) << "within the epsilon";
    EXPECT_EQ(secondCornerRow(0.3, 0.3), 1) << "on the diagonal";
    EXPECT_EQ(secondCornerRow(0.30002, 0.3), 0) << "past the epsilon";
    const RValue tables = qfl::Global(game::glob::simplex);
    EXPECT_EQ(Number(Builtin("array_length", {qfl::Get(tables, game::var::perm)})), 512);
    EXPECT_EQ(Number(BgAt(qfl::Get(tables, game::var::perm), 256)), 151);
    EXPECT_EQ(Number(BgAt(qfl::Get(tables, game::var::perm), 511)), 180);
}

namespace
{
uint32_t BgPixel(const host::FrameImage& image, int32_t x, int32_t y)
{
    uint32_t rgba = 0;
    std::memcpy(&rgba, &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4], 4);
    return rgba;
}
// 0xBBGGRR of "#RRGGBB"
uint32_t BgTexel(const std::string& hex)
{
    return static_cast<uint32_t>(BgHex(hex));
}
// draw_background into a real 140 x 190 panel with real bars and clouds; the panel's own surface
// (three pixels per unit) read back and written as a PNG.
host::FrameImage BgPreview(gamefixture::Game& game, int32_t index, bool hide, const std::string& tag)
{
    auto& f = game.Call().frame;
    const RValue panel =
        game.Keep(f.New(game::cls::GamePanel, qfl::Real(0), qfl::Real(0), qfl::Real(140), qfl::Real(190)));
    const RValue bars = game.Keep(f.New(game::cls::BgMusicBars));
    const RValue clouds = game.Keep(f.New(game::cls::CloudRenderer));
    gamesurface::Draw(
        140, 190,
        [&]
        {
            f.Call(game::qfl_Script_draw_background, qfl::Real(index), panel, bars, qfl::Real(0), clouds,
                   qfl::Real(1), qfl::Bool(hide));
        },
        tag + "-composited");
    host::FrameImage image = gamesurface::Read(qfl::Get(panel, game::var::mSurface), 420, 570);
    GLTest_WritePng(image, tag);
    f.CallMember(panel, game::var::Cleanup);
    f.CallMember(clouds, game::var::Cleanup);
    return image;
}
} // namespace

// The previews' pixels: the flat base between the clouds and the scenery, the tile repeated every
// 48 pixels with no fill under it, and the hidden background dark all over.
TEST(GameBackgrounds, ThePreviewsShowTheirBase)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    // Between the cloud band (the top 10 units) and the scenery (the bottom 64 units).
    const int32_t top = 60, bottom = 360;
    const host::FrameImage classic = BgPreview(game, 0, false, "background-classic");
    EXPECT_TRUE(GLTest_RegionIs(classic, 0, top, 420, bottom - top, 0xFF000000u | BgTexel("#E3E3E3")));

    const host::FrameImage rocky = BgPreview(game, 3, false, "background-rocky");
    const uint32_t tile = content::FrameColour(game::spr::spr_tile_rocky.index, 0);
    const uint32_t marker = content::FrameMarker(0);
    for (int32_t m = 2; m * 48 + 48 <= bottom; ++m)
        for (int32_t k = 0; k * 48 + 48 <= 420; ++k)
        {
            SCOPED_TRACE(std::to_string(k) + ", " + std::to_string(m));
            EXPECT_EQ(BgPixel(rocky, 48 * k + 1, 48 * m + 1), marker);
            EXPECT_EQ(BgPixel(rocky, 48 * k + 20, 48 * m + 20), tile);
            if (testing::Test::HasFailure()) return;
        }
    const host::FrameImage hidden = BgPreview(game, 22, true, "background-hidden");
    EXPECT_TRUE(GLTest_RegionIs(hidden, 0, 0, 420, 570, 0xFF000000u | BgTexel("#1A1A1A")));
}

// The masked texture over a red panel: only the alpha channel of the panel is rewritten, the
// texture shows inside the disc only, the panel ends opaque all over, and the GPU state is what
// the rest of the frame expects.
TEST(GameBackgrounds, TheTerraTextureShowsOnlyInsideTheDisc)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    BgSetClock(3500); // the texture 35 units to the left: its first copy covers the disc
    const RValue surface = Builtin("surface_create", {qfl::Real(420), qfl::Real(570)});
    Builtin("surface_set_target", {surface});
    Builtin("draw_clear_alpha", {qfl::Real(0x0000FF), qfl::Real(1)});
    Builtin("gpu_set_blendmode_ext_sepalpha", {qfl::Real(5), qfl::Real(6), qfl::Real(5), qfl::Real(11)});
    BgRunEffect(game, 21, game::var::bgFxFunc2, false, 190);
    auto flags = [](const RValue& array)
    {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < Number(Builtin("array_length", {array})); ++i)
            values.push_back(Number(BgAt(array, i)));
        return values;
    };
    EXPECT_TRUE(qfl::Truth(Builtin("gpu_get_blendenable")));
    EXPECT_FALSE(qfl::Truth(Builtin("gpu_get_alphatestenable")));
    EXPECT_EQ(flags(Builtin("gpu_get_colorwriteenable")), (std::vector<int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(flags(Builtin("gpu_get_blendmode_ext_sepalpha")), (std::vector<int32_t>{5, 6, 5, 11}));
    EXPECT_EQ(Real(Builtin("draw_get_alpha")), 1);
    Builtin("surface_reset_target");
    const host::FrameImage image = gamesurface::Read(surface, 420, 570);
    Builtin("surface_free", {surface});
    GLTest_WritePng(image, "background-terra");
    const uint32_t red = 0xFF0000FFu;
    const uint32_t disc = content::FrameColour(game::spr::spr_bgfx_terra_disc.index, 0);
    const uint32_t texture = content::FrameColour(game::spr::spr_bgfx_terra_surface.index, 0);
    EXPECT_EQ(BgPixel(image, 90, 180), red) << "under the texture, outside the disc";
    EXPECT_EQ(BgPixel(image, 30, 450), red) << "away from both";
    EXPECT_EQ(BgPixel(image, 210, 255) | 0xFF000000u, texture | 0xFF000000u) << "the disc's upper half";
    EXPECT_EQ(BgPixel(image, 210, 315) | 0xFF000000u, disc | 0xFF000000u) << "the disc below the texture";
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 0xFF)
        {
            ADD_FAILURE() << "alpha " << int(image.rgba[i]) << " at pixel " << i / 4;
            break;
        }
    // The empty effect of the underwater background leaves what is there.
    const host::FrameImage before = gamesurface::Draw(
        60, 60, [] {}, "background-underwater-before");
    const host::FrameImage after = gamesurface::Draw(
        60, 60, [&] { BgRunEffect(game, 11, game::var::bgFxFunc, false, 25); }, "background-underwater-fx");
    EXPECT_EQ(after.rgba, before.rgba);
}
