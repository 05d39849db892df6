// scripts/background_types: the table of the 25 play-field backgrounds and what draws them. Each
// record holds its key (also the text key of its name), its colours and scenery sprite as
// [normal, sudden death] pairs, an optional tile, the music bars' layout and up to three effect
// functions bound to the record, then the sprites every record shares. The unit's top-level code
// builds the table once and seeds `prng`, the generator of the noise cells; the global functions
// name a background, pick a random unlocked one without repeating the last pick, and draw one into
// a game panel as the previews show it.
//
// Every effect is called as fn(suddenDeath, value) inside the panel's draw bracket: value is the
// score for bgFxFunc, the panel's height for bgFxFunc2 and bgFxFunc3. It draws in game units through
// draw_sprite_special, on the engine clock t = current_time / 1000, so it moves in every pause; its
// frame f is 1 in sudden death, else 0.
#include "../Game.h"

namespace
{
constexpr int32_t kBackgroundCount = 25;
constexpr double kBackgroundNone = -4;
constexpr double kBackgroundWhite = 16777215;
constexpr double kBackgroundHidden = 1710618; // #1A1A1A

// #RRGGBB as the engine's colour number r + g * 256 + b * 65536.
constexpr double BackgroundRgb(uint32_t hex)
{
    return static_cast<double>(((hex >> 16) & 0xFF) | (hex & 0xFF00) | ((hex & 0xFF) << 16));
}

using game::spr::spr_bg_generic;

struct BackgroundRow
{
    const char* key;
    uint32_t cloud[2], bg[2];
    int32_t sprite[2];
    double tile; // a sprite index, or -4 for none
    uint32_t score[2], bar[2], warning;
    double barOffset, barScale;
    CompiledScriptFunction fx[3];
};

// clang-format off
#define QF_BG_SPRITES(name) {game::spr::spr_bg_##name.index, game::spr::spr_bg_##name##_sd.index}
#define QF_BG_GENERIC {spr_bg_generic.index, spr_bg_generic.index}
#define QF_BG_MONO {game::spr::spr_bg_mono.index, game::spr::spr_bg_mono_sd.index}
constexpr double kBackgroundTileRocky = game::spr::spr_tile_rocky.index;
constexpr double kBackgroundTileTrainingGround = game::spr::spr_tile_trainingground.index;

// The table in its order, which the save data's indices follow.
const BackgroundRow kBackgroundRows[kBackgroundCount] = {
    {"bg_classic", {0xC84630, 0x1A1A1A}, {0xE3E3E3, 0x782A1D}, QF_BG_SPRITES(classic), kBackgroundNone,
     {0xC84630, 0xC84630}, {0xC4CFC7, 0x6E271B}, 0xC84630, 0, 1, {nullptr, nullptr, nullptr}},
    {"bg_cityscape", {0x3C3744, 0x1A1A1A}, {0xB4C5E4, 0x782A1D}, QF_BG_SPRITES(cityscape), kBackgroundNone,
     {0xAE4060, 0xC84630}, {0x89BFBA, 0x6E271B}, 0xAE4060, -9, 1.1, {nullptr, nullptr, nullptr}},
    {"bg_beach", {0x8696B0, 0x1A1A1A}, {0xFCB5B5, 0x782A1D}, QF_BG_SPRITES(beach), kBackgroundNone,
     {0x627596, 0xC84630}, {0xF3A5A1, 0x6E271B}, 0x627596, 0, 1, {nullptr, nullptr, nullptr}},
    {"bg_rocky", {0xD65D3C, 0x1A1A1A}, {0xEFD18D, 0x782A1D}, QF_BG_SPRITES(rocky), kBackgroundTileRocky,
     {0xD65D3C, 0xC84630}, {0xF1B897, 0x6E271B}, 0xD65D3C, 0, 1, {nullptr, nullptr, nullptr}},
    {"bg_monogreen", {0x2D3930, 0x1A1A1A}, {0x3E5A47, 0x782A1D}, QF_BG_MONO, kBackgroundNone,
     {0x2D3930, 0xC84630}, {0x4E7D5C, 0x6E271B}, 0x2D3930, 0, 1, {nullptr, nullptr, nullptr}},
    {"bg_desert", {0xFFE4CC, 0x1A1A1A}, {0xE8A16E, 0x782A1D}, QF_BG_SPRITES(desert), kBackgroundNone,
     {0xFFE4CC, 0xC84630}, {0xE09766, 0x6E271B}, 0xFFE4CC, -30, 1.2, {nullptr, nullptr, nullptr}},
    {"bg_lioncity", {0xE62936, 0x1A1A1A}, {0xF7F7F7, 0x782A1D}, QF_BG_SPRITES(lioncity), kBackgroundNone,
     {0xDE4B53, 0xC84630}, {0xDCBDBF, 0x6E271B}, 0x1A1A1A, 0, 1.5, {nullptr, nullptr, nullptr}},
    {"bg_monoblu", {0x1E363D, 0x1A1A1A}, {0x325B66, 0x782A1D}, QF_BG_MONO, kBackgroundNone,
     {0x1E363D, 0xC84630}, {0x3E707E, 0x6E271B}, 0x1E363D, 0, 1, {nullptr, nullptr, nullptr}},
    {"bg_forest", {0xECDDBA, 0x1A1A1A}, {0x64988E, 0x782A1D}, QF_BG_SPRITES(forest), kBackgroundNone,
     {0xECDDBA, 0xC84630}, {0x569290, 0x6E271B}, 0xECDDBA, 0, 1.2, {nullptr, nullptr, nullptr}},
    {"bg_holidays", {0xF2E9E4, 0x1A1A1A}, {0x31324D, 0x782A1D}, QF_BG_SPRITES(holidays), kBackgroundNone,
     {0xD2BDC0, 0xC84630}, {0x41445F, 0x6E271B}, 0xF2E9E4, 0, 1,
     {game::qfl_Script_bg_holidays_fx, nullptr, nullptr}},
    {"bg_starfield", {0x4A5669, 0x1A1A1A}, {0x32383F, 0x782A1D}, QF_BG_GENERIC, kBackgroundNone,
     {0xBCC7C9, 0xC84630}, {0x3B444F, 0x6E271B}, 0xBCC7C9, 0, 1,
     {game::qfl_Script_bg_starfield_fx, nullptr, nullptr}},
    {"bg_underwater", {0xBCC7C9, 0x1A1A1A}, {0x6281AD, 0x782A1D}, QF_BG_GENERIC, kBackgroundNone,
     {0xBCC7C9, 0xC84630}, {0x4B71A9, 0x6E271B}, 0xBCC7C9, 0, 1,
     {game::qfl_Script_bg_underwater_fx, game::qfl_Script_bg_underwater_fx2, nullptr}},
    {"bg_candyworld", {0xCA7FBC, 0x1A1A1A}, {0xF1DFC1, 0x782A1D}, QF_BG_SPRITES(candyworld), kBackgroundNone,
     {0xD79DD9, 0xC84630}, {0xC3C380, 0x6E271B}, 0xF1DFC1, 0, 1.45, {nullptr, nullptr, nullptr}},
    {"bg_doggopark", {0xE3E3E3, 0x1A1A1A}, {0x91C0EB, 0x782A1D}, QF_BG_SPRITES(doggopark), kBackgroundNone,
     {0xE3E3E3, 0xC84630}, {0x5BAF34, 0x6E271B}, 0xE3E3E3, 0, 1,
     {nullptr, nullptr, game::qfl_Script_bg_doggopark_fx3}},
    {"bg_bleakwood", {0x713B3B, 0x1A1A1A}, {0x7C7C7C, 0x782A1D}, QF_BG_SPRITES(bleakwood), kBackgroundNone,
     {0x713B3B, 0xC84630}, {0x6F6F6F, 0x6E271B}, 0x1A1A1A, 0, 1, {nullptr, nullptr, nullptr}},
    {"bg_trainingground", {0x1A1A1A, 0x1A1A1A}, {0xE3E3E3, 0x782A1D}, QF_BG_SPRITES(trainingground),
     kBackgroundTileTrainingGround,
     {0x1A1A1A, 0xC84630}, {0xB4B4B4, 0x652418}, 0x1A1A1A, 0, 1, {nullptr, nullptr, nullptr}},
    {"bg_rooftop", {0xC84630, 0x1A1A1A}, {0xD4F7F9, 0x832F1E}, QF_BG_SPRITES(rooftop), kBackgroundNone,
     {0xC84630, 0xC84630}, {0xB4B4B4, 0x652418}, 0xC84630, 0, 1,
     {game::qfl_Script_bg_rooftop_fx, nullptr, nullptr}},
    {"bg_gingerbread", {0xFF927D, 0x1A1A1A}, {0xFFD47D, 0x782A1D}, QF_BG_SPRITES(gingerbread),
     kBackgroundNone,
     {0xFF927D, 0x1A1A1A}, {0xFFC97D, 0x6E271B}, 0x1A1A1A, 0, 1, {nullptr, nullptr, nullptr}},
    {"bg_scoringgauge", {0xC84630, 0x1A1A1A}, {0x8EB79A, 0x7B2B1D}, QF_BG_GENERIC, kBackgroundNone,
     {0xC84630, 0xC84630}, {0xACC3B3, 0x652418}, 0xC84630, 0, 0.35,
     {game::qfl_Script_bg_scoringgauge_fx, nullptr, nullptr}},
    {"bg_dinoplace", {0xD34E24, 0x1A1A1A}, {0xC7CE87, 0x7B2B1D}, QF_BG_SPRITES(dinoplace), kBackgroundNone,
     {0xD34E24, 0x1A1A1A}, {0xE0B54E, 0x652418}, 0xC7CE87, -30, 1,
     {nullptr, game::qfl_Script_bg_dinoplace_fx2, nullptr}},
    {"bg_castle", {0x7A6263, 0x1A1A1A}, {0xDFF2D8, 0x832F1E}, QF_BG_SPRITES(castle), kBackgroundNone,
     {0xB4887F, 0x1A1A1A}, {0xC1E1CD, 0x7B2B1D}, 0xB4887F, 0, 1,
     {game::qfl_Script_bg_castle_fx, nullptr, nullptr}},
    {"bg_terra", {0x86497A, 0x1A1A1A}, {0xE3E3E3, 0x32202C}, QF_BG_GENERIC, kBackgroundNone,
     {0xA93F35, 0x1A1A1A}, {0x595C7B, 0x7B2B1D}, 0xC84630, 0, 1,
     {game::qfl_Script_bg_terra_fx, game::qfl_Script_bg_terra_fx2, nullptr}},
    {"bg_goldenfield", {0xF29739, 0x1A1A1A}, {0xFDF2BD, 0x832F1E}, QF_BG_SPRITES(goldenfield),
     kBackgroundNone,
     {0xF29739, 0x1A1A1A}, {0xF9DC5C, 0x32202C}, 0xFDF2BD, -15, 1.2,
     {game::qfl_Script_bg_goldenfield_fx, nullptr, game::qfl_Script_bg_goldenfield_fx3}},
    {"bg_circus", {0xF46666, 0x1A1A1A}, {0xEDEC9A, 0x832F1E}, QF_BG_SPRITES(circus), kBackgroundNone,
     {0xF46666, 0x1A1A1A}, {0xEDDE68, 0x652418}, 0x1A1A1A, 0, 1,
     {game::qfl_Script_bg_circus_fx, nullptr, nullptr}},
    {"bg_noiseblu", {0x2C3D58, 0x1A1A1A}, {0xEDEC9A, 0x832F1E}, QF_BG_GENERIC, kBackgroundNone,
     {0x2C3D58, 0x1A1A1A}, {0x455F8A, 0x652418}, 0x1A1A1A, 0, 0.25,
     {game::qfl_Script_bg_noiseblu_fx, nullptr, nullptr}},
};

#undef QF_BG_SPRITES
#undef QF_BG_GENERIC
#undef QF_BG_MONO
// clang-format on

RValue BackgroundSprite(int32_t index)
{
    return game::Asset<game::AssetKind::Sprite>{index}.Ref();
}

// [a, b], a new array
RValue BackgroundPair(const qfl::Frame& frame, const RValue& a, const RValue& b)
{
    const RValue pair = frame.Call(game::fn::array_create, qfl::Real(2));
    frame.Call(game::fn::array_set, pair, qfl::Real(0), a);
    frame.Call(game::fn::array_set, pair, qfl::Real(1), b);
    return pair;
}
RValue BackgroundColours(const qfl::Frame& frame, const uint32_t (&hex)[2])
{
    return BackgroundPair(frame, qfl::Real(BackgroundRgb(hex[0])), qfl::Real(BackgroundRgb(hex[1])));
}

// record.member[i]
RValue BackgroundEntry(const qfl::Frame& frame, const RValue& record, const qfl::MemberName& member,
                       int32_t i)
{
    return frame.Call(game::fn::array_get, qfl::Get(record, member), qfl::Real(i));
}

// The length of a save list; a field that holds no array counts as empty.
RValue BackgroundListLength(const qfl::Frame& frame, const RValue& list)
{
    return qfl::Truth(frame.Call(game::fn::is_array, list)) ? frame.Call(game::fn::array_length, list)
                                                            : qfl::Real(0);
}

// The engine clock in seconds.
RValue BackgroundSeconds()
{
    return qfl::GetBuiltin(g_pGlobal, game::builtin::current_time) / 1000.0;
}

// The sudden-death frame: 1 in sudden death, else 0.
RValue BackgroundPhaseFrame(const RValue& suddenDeath)
{
    return qfl::Real(qfl::Truth(suddenDeath) ? 1 : 0);
}

// draw_sprite_special(sprite, image, x, y, xscale, yscale, angle, colour, alpha)
void BackgroundDraw(const qfl::Frame& frame, const RValue& sprite, const RValue& image, const RValue& x,
                    const RValue& y, const RValue& xscale = qfl::Real(1), const RValue& yscale = qfl::Real(1),
                    const RValue& angle = qfl::Real(0), const RValue& colour = qfl::Real(kBackgroundWhite),
                    const RValue& alpha = qfl::Real(1))
{
    frame.Call(game::qfl_Script_draw_sprite_special, sprite, image, x, y, xscale, yscale, angle, colour,
               alpha);
}

// The first player instance when there is one and it is visible, else null.
QFLObject* BackgroundVisiblePlayer(const qfl::Frame& frame)
{
    if (!qfl::Truth(frame.Call(game::fn::instance_exists, game::obj::o_Player.Ref()))) return nullptr;
    QFLObject* player =
        qfl::ToObject(frame.Call(game::fn::instance_find, game::obj::o_Player.Ref(), qfl::Real(0)));
    if (player == nullptr || !qfl::Truth(qfl::Get(player, game::var::mVisible))) return nullptr;
    return player;
}

// 1 + (sin(rate * t) * 0.5 + 0.5) * amount
RValue BackgroundSwing(const qfl::Frame& frame, const RValue& t, double rate, double amount)
{
    return (frame.Call(game::fn::sin, t * rate) * 0.5 + 0.5) * amount + 1;
}
} // namespace

// globalvar prng = new PRNG();
// prng.SetSeed(0);
// globalvar backgrounds = [
//     { key: "bg_classic", cloudColor: [#C84630, #1A1A1A], bgColor: [#E3E3E3, #782A1D],
//       bgSprite: [spr_bg_classic, spr_bg_classic_sd], bgTile: -4, scoreColor: [#C84630, #C84630],
//       barColor: [#C4CFC7, #6E271B], warningColor: #C84630, barOffset: 0, barScale: 1,
//       bgFxFunc: undefined, bgFxFunc2: undefined, bgFxFunc3: undefined },
//     ... one literal per row of the table above, in its order, each slot with an effect holding
//     function(suddenDeath, value) { ... }, a method of its own record
// ];
// init_background_shared_fields();
// The static prevIndex of background_get_random_unlocked is the unit's global _backgroundPrevIndex,
// -1 until the first pick.
RValue* game::qfl_GlobalScript_background_types(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_background_types, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::prng, frame.New(cls::PRNG));
    frame.Line();
    frame.CallMember(qfl::Global(glob::prng), var::SetSeed, qfl::Real(0));
    frame.Line();
    const RValue table = frame.Call(fn::array_create, qfl::Real(kBackgroundCount));
    const qfl::MemberName* slots[3] = {&var::bgFxFunc, &var::bgFxFunc2, &var::bgFxFunc3};
    for (int32_t i = 0; i < kBackgroundCount; ++i)
    {
        const BackgroundRow& row = kBackgroundRows[i];
        RValue record;
        QFLObject* r = RValue_NewStruct(&record);
        qfl::Set(r, var::key, qfl::Text(row.key));
        qfl::Set(r, var::cloudColor, BackgroundColours(frame, row.cloud));
        qfl::Set(r, var::bgColor, BackgroundColours(frame, row.bg));
        qfl::Set(r, var::bgSprite,
                 BackgroundPair(frame, BackgroundSprite(row.sprite[0]), BackgroundSprite(row.sprite[1])));
        qfl::Set(r, var::bgTile,
                 row.tile == kBackgroundNone ? qfl::Real(kBackgroundNone)
                                             : BackgroundSprite(static_cast<int32_t>(row.tile)));
        qfl::Set(r, var::scoreColor, BackgroundColours(frame, row.score));
        qfl::Set(r, var::barColor, BackgroundColours(frame, row.bar));
        qfl::Set(r, var::warningColor, qfl::Real(BackgroundRgb(row.warning)));
        qfl::Set(r, var::barOffset, qfl::Real(row.barOffset));
        qfl::Set(r, var::barScale, qfl::Real(row.barScale));
        for (int32_t k = 0; k < 3; ++k)
        {
            RValue method = qfl::Undefined();
            if (row.fx[k] != nullptr) qfl::MakeMethod(&method, row.fx[k], r);
            qfl::Set(r, *slots[k], method);
        }
        frame.Call(fn::array_set, table, qfl::Real(i), record);
    }
    qfl::SetGlobal(glob::backgrounds, table);
    frame.Line();
    frame.Call(qfl_Script_init_background_shared_fields);
    frame.Line();
    qfl::SetGlobal(glob::_backgroundPrevIndex, qfl::Real(-1));
    return frame.Return();
}

// function init_background_shared_fields() {
//     for (var i = 0; i < array_length(backgrounds); i++) {
//         var b = backgrounds[i];
//         b.suddenDeathSprite = spr_sudden_death_bg;
//         b.checkeredSprites = [spr_checkered_purple, spr_checkered_lime, spr_checkered_brown,
//                               spr_checkered_blue, spr_checkered_green];
//         b.checkeredSpriteNames = ["PURPLE", "LIME", "BROWN", "BLUE", "GREEN"];
//     }
// }
RValue* game::qfl_Script_init_background_shared_fields(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_init_background_shared_fields, self, other, result, argc, args);
    const RValue sprites[] = {spr::spr_checkered_purple.Ref(), spr::spr_checkered_lime.Ref(),
                              spr::spr_checkered_brown.Ref(), spr::spr_checkered_blue.Ref(),
                              spr::spr_checkered_green.Ref()};
    const char* const names[] = {"PURPLE", "LIME", "BROWN", "BLUE", "GREEN"};
    const RValue table = qfl::Global(glob::backgrounds);
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, frame.Call(fn::array_length, table)); i += 1)
    {
        frame.Line();
        QFLObject* b = qfl::ToObject(frame.Call(fn::array_get, table, i));
        if (b == nullptr) continue;
        frame.Line();
        qfl::Set(b, var::suddenDeathSprite, spr::spr_sudden_death_bg.Ref());
        frame.Line();
        const RValue tiles = frame.Call(fn::array_create, qfl::Real(5));
        for (int32_t k = 0; k < 5; ++k)
            frame.Call(fn::array_set, tiles, qfl::Real(k), sprites[k]);
        qfl::Set(b, var::checkeredSprites, tiles);
        frame.Line();
        const RValue labels = frame.Call(fn::array_create, qfl::Real(5));
        for (int32_t k = 0; k < 5; ++k)
            frame.Call(fn::array_set, labels, qfl::Real(k), qfl::Text(names[k]));
        qfl::Set(b, var::checkeredSpriteNames, labels);
    }
    return frame.Return();
}

// ---- names and random choice -----------------------------------------------------------------------

// function get_background_display_name(index) {
//     if (index == -1) return get_text("random");
//     return get_text(backgrounds[index].key);
// }
RValue* game::qfl_Script_get_background_display_name(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_background_display_name, self, other, result, argc, args);
    const RValue& index = frame.Arg(0);
    frame.Line();
    if (qfl::Equal(index, qfl::Real(-1)))
        return frame.Return(frame.Call(qfl_Script_get_text, qfl::Text("random")));
    frame.Line();
    const RValue record = frame.Call(fn::array_get, qfl::Global(glob::backgrounds), index);
    return frame.Return(frame.Call(qfl_Script_get_text, qfl::Get(record, var::key)));
}

// function is_random_background_excluded(index) {
//     var list = saveData.excludedBackgrounds;
//     var n = is_array(list) ? array_length(list) : 0;
//     for (var i = 0; i < n; i++) if (list[i] == index) return true;
//     return false;
// }
RValue* game::qfl_Script_is_random_background_excluded(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_random_background_excluded, self, other, result, argc, args);
    const RValue& index = frame.Arg(0);
    frame.Line();
    const RValue list = qfl::Get(qfl::Global(glob::saveData), var::excludedBackgrounds);
    frame.Line();
    const RValue n = BackgroundListLength(frame, list);
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
        if (qfl::Equal(frame.Call(fn::array_get, list, i), index)) return frame.Return(qfl::Bool(true));
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// function are_all_valid_backgrounds_excluded() {
//     return array_length(saveData.excludedBackgrounds) + array_length(saveData.excludedPremiumBackgrounds)
//            >= array_length(saveData.unlockedBackgrounds);
// }
// A field that holds no array counts as an empty list.
RValue* game::qfl_Script_are_all_valid_backgrounds_excluded(QFLObject* self, QFLObject* other, RValue* result,
                                                            int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_are_all_valid_backgrounds_excluded, self, other, result, argc,
                           args);
    const RValue save = qfl::Global(glob::saveData);
    frame.Line();
    return frame.Return(qfl::Bool(
        qfl::GreaterEqual(BackgroundListLength(frame, qfl::Get(save, var::excludedBackgrounds)) +
                              BackgroundListLength(frame, qfl::Get(save, var::excludedPremiumBackgrounds)),
                          BackgroundListLength(frame, qfl::Get(save, var::unlockedBackgrounds)))));
}

// function is_random_background_candidate(index) {
//     return is_background_unlocked(index) && !is_random_background_excluded(index);
// }
RValue* game::qfl_Script_is_random_background_candidate(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_random_background_candidate, self, other, result, argc, args);
    const RValue& index = frame.Arg(0);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_background_unlocked, index)))
        return frame.Return(qfl::Bool(false));
    return frame.Return(qfl::Bool(!qfl::Truth(frame.Call(qfl_Script_is_random_background_excluded, index))));
}

// function background_get_random_unlocked() {
//     static prevIndex = -1;   (the unit's global _backgroundPrevIndex)
//     if (are_all_valid_backgrounds_excluded()) return 0;
//     var candidates = [];
//     for (var i = 0; i < 25; i++) if (is_random_background_candidate(i)) array_push(candidates, i);
//     var n = array_length(candidates);
//     if (n == 0) return 0;
//     var choice = irandom(n - 1);
//     while (n > 1 && candidates[choice] == prevIndex) choice = irandom(n - 1);
//     prevIndex = candidates[choice];
//     return prevIndex;
// }
// The count test and the filter can disagree (an index listed twice among the unlocked ones): an
// empty candidate list gives background 0, as when all are excluded, and leaves prevIndex as it is.
RValue* game::qfl_Script_background_get_random_unlocked(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_background_get_random_unlocked, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_are_all_valid_backgrounds_excluded)))
        return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue candidates = frame.Call(fn::array_create, qfl::Real(0));
    for (int32_t i = 0; i < kBackgroundCount; ++i)
        if (qfl::Truth(frame.Call(qfl_Script_is_random_background_candidate, qfl::Real(i))))
            frame.Call(fn::array_set, candidates, frame.Call(fn::array_length, candidates), qfl::Real(i));
    frame.Line();
    const RValue n = frame.Call(fn::array_length, candidates);
    frame.Line();
    if (qfl::Equal(n, qfl::Real(0))) return frame.Return(qfl::Real(0));
    frame.Line();
    RValue choice = frame.Call(fn::irandom, n - 1);
    frame.Line();
    while (qfl::Greater(n, qfl::Real(1)) &&
           qfl::Equal(frame.Call(fn::array_get, candidates, choice), qfl::Global(glob::_backgroundPrevIndex)))
        choice = frame.Call(fn::irandom, n - 1);
    frame.Line();
    qfl::SetGlobal(glob::_backgroundPrevIndex, frame.Call(fn::array_get, candidates, choice));
    frame.Line();
    return frame.Return(qfl::Global(glob::_backgroundPrevIndex));
}

// ---- drawing -----------------------------------------------------------------------------------

// function draw_background(index, panel, bars, offset, clouds, scale = 1, hideBg = false,
//                          scoreDisplay = -4) {
//     panel.BeginDraw(scale);
//     if (hideBg) {
//         draw_sprite_special(spr_pixel, 0, 0, 0, panel.width, panel.height, 0, #1A1A1A, 1);
//     } else {
//         var b = backgrounds[index];
//         var bgColor = b.bgColor[0], bgSprite = b.bgSprite[0], bgTile = b.bgTile;
//         var cloudColor = b.cloudColor[0];
//         var fx1 = b.bgFxFunc, fx2 = b.bgFxFunc2, fx3 = b.bgFxFunc3;
//         if (bgTile == -4) draw_sprite_special(spr_pixel, 0, 0, 0, panel.width, panel.height, 0, bgColor,
//         1); else draw_sprite_tiled_ext(bgTile, 0, 0, 0, 3, 3, c_white, 1); if (!is_undefined(fx1))
//         fx1(false, 25); bars.mHeightScale = b.barScale; bars.mColor = b.barColor[0];
//         bars.Draw(b.barOffset);
//         if (!is_undefined(fx2)) fx2(false, panel.height);
//         draw_sprite_special(bgSprite, 1, 0, panel.height - offset * 0.4, 1, 1, 0, c_white, 1);
//         if (!is_undefined(fx3)) fx3(false, panel.height);
//         draw_sprite_special(bgSprite, 0, 0, panel.height - offset, 1, 1, 0, c_white, 1);
//         clouds.Draw(cloudColor);
//         if (scoreDisplay != -4) {
//             scoreDisplay.mTextColor = b.scoreColor[0];
//             scoreDisplay.mScale = saveData.scoreDisplaySize;
//             scoreDisplay.Draw(panel.width / 2 + saveData.scoreDisplayOffsetX,
//                               panel.height / 2 - 6 + saveData.scoreDisplayOffsetY, 3);
//         }
//     }
//     panel.EndDraw(scale);
// }
// The bar fields are read after the first effect, which may rewrite its own record's (the score
// gauge's colours): a new bar colour shows in the same call, a new panel colour from the next.
RValue* game::qfl_Script_draw_background(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_background, self, other, result, argc, args);
    const RValue& index = frame.Arg(0);
    const RValue& panel = frame.Arg(1);
    const RValue& bars = frame.Arg(2);
    const RValue& offset = frame.Arg(3);
    const RValue& clouds = frame.Arg(4);
    const RValue scale = qfl::IsUndefined(frame.Arg(5)) ? qfl::Real(1) : frame.Arg(5);
    const RValue hideBg = qfl::IsUndefined(frame.Arg(6)) ? qfl::Bool(false) : frame.Arg(6);
    const RValue scoreDisplay = qfl::IsUndefined(frame.Arg(7)) ? qfl::Real(kBackgroundNone) : frame.Arg(7);
    frame.Line();
    frame.CallMember(panel, var::BeginDraw, scale);
    frame.Line();
    const RValue width = qfl::Get(panel, var::width);
    const RValue height = qfl::Get(panel, var::height);
    if (qfl::Truth(hideBg))
    {
        frame.Line();
        BackgroundDraw(frame, spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(0), qfl::Real(0), width, height,
                       qfl::Real(0), qfl::Real(kBackgroundHidden), qfl::Real(1));
    }
    else
    {
        frame.Line();
        const RValue b = frame.Call(fn::array_get, qfl::Global(glob::backgrounds), index);
        frame.Line();
        const RValue bgColor = BackgroundEntry(frame, b, var::bgColor, 0);
        const RValue bgSprite = BackgroundEntry(frame, b, var::bgSprite, 0);
        const RValue bgTile = qfl::Get(b, var::bgTile);
        frame.Line();
        const RValue cloudColor = BackgroundEntry(frame, b, var::cloudColor, 0);
        frame.Line();
        const RValue fx1 = qfl::Get(b, var::bgFxFunc);
        const RValue fx2 = qfl::Get(b, var::bgFxFunc2);
        const RValue fx3 = qfl::Get(b, var::bgFxFunc3);
        frame.Line();
        if (qfl::Equal(bgTile, qfl::Real(kBackgroundNone)))
            BackgroundDraw(frame, spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(0), qfl::Real(0), width,
                           height, qfl::Real(0), bgColor, qfl::Real(1));
        else
            frame.Call(fn::draw_sprite_tiled_ext, bgTile, qfl::Real(0), qfl::Real(0), qfl::Real(0),
                       qfl::Real(3), qfl::Real(3), qfl::Real(kBackgroundWhite), qfl::Real(1));
        frame.Line();
        if (!qfl::IsUndefined(fx1)) frame.CallMethod(fx1, qfl::Bool(false), qfl::Real(25));
        frame.Line();
        QFLObject* visualiser = qfl::ToObject(bars);
        qfl::Set(visualiser, var::mHeightScale, qfl::Get(b, var::barScale));
        frame.Line();
        qfl::Set(visualiser, var::mColor, BackgroundEntry(frame, b, var::barColor, 0));
        frame.Line();
        frame.CallMember(visualiser, var::Draw, qfl::Get(b, var::barOffset));
        frame.Line();
        if (!qfl::IsUndefined(fx2)) frame.CallMethod(fx2, qfl::Bool(false), height);
        frame.Line();
        BackgroundDraw(frame, bgSprite, qfl::Real(1), qfl::Real(0), height - offset * 0.4);
        frame.Line();
        if (!qfl::IsUndefined(fx3)) frame.CallMethod(fx3, qfl::Bool(false), height);
        frame.Line();
        BackgroundDraw(frame, bgSprite, qfl::Real(0), qfl::Real(0), height - offset);
        frame.Line();
        frame.CallMember(clouds, var::Draw, cloudColor);
        frame.Line();
        if (qfl::NotEqual(scoreDisplay, qfl::Real(kBackgroundNone)))
        {
            QFLObject* display = qfl::ToObject(scoreDisplay);
            const RValue save = qfl::Global(glob::saveData);
            frame.Line();
            qfl::Set(display, var::mTextColor, BackgroundEntry(frame, b, var::scoreColor, 0));
            frame.Line();
            qfl::Set(display, var::mScale, qfl::Get(save, var::scoreDisplaySize));
            frame.Line();
            frame.CallMember(display, var::Draw, width / 2.0 + qfl::Get(save, var::scoreDisplayOffsetX),
                             height / 2.0 - 6 + qfl::Get(save, var::scoreDisplayOffsetY), qfl::Real(3));
        }
    }
    frame.Line();
    frame.CallMember(panel, var::EndDraw, scale);
    return frame.Return();
}

// ---- sprite-layer effects --------------------------------------------------------------------------

// bg_holidays_fx = function(suddenDeath, value) {
//     var h = sprite_get_height(spr_bgfx_holidays);
//     var y = (current_time / 1000 * 20) mod h;
//     draw_sprite_special(spr_bgfx_holidays, suddenDeath ? 1 : 0, 0, y, 1, 1, 0, c_white, 1);
//     draw_sprite_special(spr_bgfx_holidays, suddenDeath ? 1 : 0, 0, y - h, 1, 1, 0, c_white, 1);
// }
RValue* game::qfl_Script_bg_holidays_fx(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_holidays_fx, self, other, result, argc, args);
    const RValue f = BackgroundPhaseFrame(frame.Arg(0));
    frame.Line();
    const RValue h = frame.Call(fn::sprite_get_height, spr::spr_bgfx_holidays.Ref());
    frame.Line();
    const RValue y = (BackgroundSeconds() * 20) % h;
    frame.Line();
    BackgroundDraw(frame, spr::spr_bgfx_holidays.Ref(), f, qfl::Real(0), y);
    frame.Line();
    BackgroundDraw(frame, spr::spr_bgfx_holidays.Ref(), f, qfl::Real(0), y - h);
    return frame.Return();
}

// bg_starfield_fx = function(suddenDeath, value) {
//     var h = sprite_get_height(spr_bgfx_holidays);
//     var t = current_time / 1000;
//     var yFast = (t * 80) mod h, ySlow = (t * 50) mod h;
//     var s = suddenDeath ? spr_bgfx_starfield_sd : spr_bgfx_starfield;
//     draw_sprite_special(s, 1, 0, -ySlow, 1, 1, 0, c_white, 0.9);
//     draw_sprite_special(s, 1, 0, -ySlow + h, 1, 1, 0, c_white, 0.9);
//     draw_sprite_special(s, 0, 0, -yFast, 1, 1, 0, c_white, 0.75);
//     draw_sprite_special(s, 0, 0, -yFast + h, 1, 1, 0, c_white, 0.75);
// }
// Both layers wrap at the height of the holiday overlay, not of the star sprite.
RValue* game::qfl_Script_bg_starfield_fx(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_starfield_fx, self, other, result, argc, args);
    frame.Line();
    const RValue h = frame.Call(fn::sprite_get_height, spr::spr_bgfx_holidays.Ref());
    frame.Line();
    const RValue t = BackgroundSeconds();
    frame.Line();
    const RValue yFast = (t * 80) % h;
    const RValue ySlow = (t * 50) % h;
    frame.Line();
    const RValue s =
        qfl::Truth(frame.Arg(0)) ? spr::spr_bgfx_starfield_sd.Ref() : spr::spr_bgfx_starfield.Ref();
    const RValue white = qfl::Real(kBackgroundWhite);
    frame.Line();
    BackgroundDraw(frame, s, qfl::Real(1), qfl::Real(0), qfl::Real(0) - ySlow, qfl::Real(1), qfl::Real(1),
                   qfl::Real(0), white, qfl::Real(0.9));
    frame.Line();
    BackgroundDraw(frame, s, qfl::Real(1), qfl::Real(0), qfl::Real(0) - ySlow + h, qfl::Real(1), qfl::Real(1),
                   qfl::Real(0), white, qfl::Real(0.9));
    frame.Line();
    BackgroundDraw(frame, s, qfl::Real(0), qfl::Real(0), qfl::Real(0) - yFast, qfl::Real(1), qfl::Real(1),
                   qfl::Real(0), white, qfl::Real(0.75));
    frame.Line();
    BackgroundDraw(frame, s, qfl::Real(0), qfl::Real(0), qfl::Real(0) - yFast + h, qfl::Real(1), qfl::Real(1),
                   qfl::Real(0), white, qfl::Real(0.75));
    return frame.Return();
}

// bg_underwater_fx = function(suddenDeath, value) {}
RValue* game::qfl_Script_bg_underwater_fx(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_underwater_fx, self, other, result, argc, args);
    return frame.Return();
}

// bg_rooftop_fx = function(suddenDeath, value) {
//     draw_sprite_special(spr_bgfx_rooftop, suddenDeath ? 1 : 0, 0, 190, 1, 1, 0, c_white, 1);
// }
RValue* game::qfl_Script_bg_rooftop_fx(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_rooftop_fx, self, other, result, argc, args);
    frame.Line();
    BackgroundDraw(frame, spr::spr_bgfx_rooftop.Ref(), BackgroundPhaseFrame(frame.Arg(0)), qfl::Real(0),
                   qfl::Real(190));
    return frame.Return();
}

// bg_castle_fx = function(suddenDeath, value) {
//     draw_sprite_special(spr_bgfx_castle, suddenDeath ? 1 : 0, 0, 190, 1, 1, 0, c_white, 1);
// }
RValue* game::qfl_Script_bg_castle_fx(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_castle_fx, self, other, result, argc, args);
    frame.Line();
    BackgroundDraw(frame, spr::spr_bgfx_castle.Ref(), BackgroundPhaseFrame(frame.Arg(0)), qfl::Real(0),
                   qfl::Real(190));
    return frame.Return();
}

// bg_dinoplace_fx2 = function(suddenDeath, value) {
//     var t = current_time / 1000;
//     var s1 = 1 + (sin(4 * t) * 0.5 + 0.5) * 0.05;
//     var s2 = 1 + (sin(8 * t) * 0.5 + 0.5) * 0.015;
//     draw_sprite_special(spr_bgfx_dinoplace_ground, suddenDeath ? 1 : 0, 0, 190, 1, s2, 0, c_white, 1);
//     draw_sprite_special(spr_bgfx_dinoplace_upper, suddenDeath ? 1 : 0, 0, 116 - s2, 1, s1, 0, c_white, 1);
// }
RValue* game::qfl_Script_bg_dinoplace_fx2(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_dinoplace_fx2, self, other, result, argc, args);
    const RValue f = BackgroundPhaseFrame(frame.Arg(0));
    frame.Line();
    const RValue t = BackgroundSeconds();
    frame.Line();
    const RValue s1 = BackgroundSwing(frame, t, 4, 0.05);
    frame.Line();
    const RValue s2 = BackgroundSwing(frame, t, 8, 0.015);
    frame.Line();
    BackgroundDraw(frame, spr::spr_bgfx_dinoplace_ground.Ref(), f, qfl::Real(0), qfl::Real(190), qfl::Real(1),
                   s2);
    frame.Line();
    BackgroundDraw(frame, spr::spr_bgfx_dinoplace_upper.Ref(), f, qfl::Real(0), qfl::Real(116) - s2,
                   qfl::Real(1), s1);
    return frame.Return();
}

// bg_terra_fx = function(suddenDeath, value) {
//     var s = 1 + (sin(0.5 * current_time / 1000) * 0.5 + 0.5) * 0.1;
//     draw_sprite_special(spr_bgfx_terra_pulse, suddenDeath ? 1 : 0, 70, 95, s, s, 0, c_white, 1);
// }
RValue* game::qfl_Script_bg_terra_fx(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_terra_fx, self, other, result, argc, args);
    frame.Line();
    const RValue s = BackgroundSwing(frame, BackgroundSeconds(), 0.5, 0.1);
    frame.Line();
    BackgroundDraw(frame, spr::spr_bgfx_terra_pulse.Ref(), BackgroundPhaseFrame(frame.Arg(0)), qfl::Real(70),
                   qfl::Real(95), s, s);
    return frame.Return();
}

// bg_goldenfield_fx = function(suddenDeath, value) {
//     var s = 1 + (sin(0.5 * current_time / 1000) * 0.5 + 0.5) * 0.1;
//     draw_sprite_special(spr_bgfx_goldenfield_pulse, suddenDeath ? 1 : 0, 70, 190, s, s, 0, c_white, 1);
// }
RValue* game::qfl_Script_bg_goldenfield_fx(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_goldenfield_fx, self, other, result, argc, args);
    frame.Line();
    const RValue s = BackgroundSwing(frame, BackgroundSeconds(), 0.5, 0.1);
    frame.Line();
    BackgroundDraw(frame, spr::spr_bgfx_goldenfield_pulse.Ref(), BackgroundPhaseFrame(frame.Arg(0)),
                   qfl::Real(70), qfl::Real(190), s, s);
    return frame.Return();
}

// ---- shader and mask effects -----------------------------------------------------------------------

// bg_underwater_fx2 = function(suddenDeath, value) {
//     var t = current_time / 1000;
//     var w = suddenDeath ? spr_bgfx_underwater_wave_sd : spr_bgfx_underwater_wave;
//     var uvs = sprite_get_uvs(w, 0);
//     var texelU = (uvs[2] - uvs[0]) / (uvs[6] * sprite_get_width(w));
//     var uElapsed = shader_get_uniform(sh_BgWave, "u_fElapsed");
//     var uUVOffset = shader_get_uniform(sh_BgWave, "u_fUVOffset");
//     var uWaveAmt = shader_get_uniform(sh_BgWave, "u_fWaveAmt");
//     shader_set(sh_BgWave);
//     shader_set_uniform_f(uElapsed, t - floor(t / (2 * pi)) * 2 * pi);
//     shader_set_uniform_f(uUVOffset, texelU);
//     shader_set_uniform_f(uWaveAmt, 0.25);
//     draw_sprite_special(w, 1, 0, value, 1, 1, 0, c_white, 1);
//     shader_set_uniform_f(uWaveAmt, 0.65);
//     draw_sprite_special(w, 0, 0, value, 1, 1, 0, c_white, 1);
//     shader_reset();
//     var b = suddenDeath ? spr_bgfx_underwater_bubbles_sd : spr_bgfx_underwater_bubbles;
//     var h = sprite_get_height(b);
//     var y = (t * 6) mod h;
//     var sway = sin(2 * t) * 2;
//     draw_sprite_special(b, suddenDeath ? 1 : 0, sway, -y, 1, 1, 0, c_white, 1);
//     draw_sprite_special(b, suddenDeath ? 1 : 0, sway, -y + h, 1, 1, 0, c_white, 1);
// }
RValue* game::qfl_Script_bg_underwater_fx2(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_underwater_fx2, self, other, result, argc, args);
    const bool suddenDeath = qfl::Truth(frame.Arg(0));
    const RValue& value = frame.Arg(1);
    constexpr double kTwoPi = 6.283185307179586;
    frame.Line();
    const RValue t = BackgroundSeconds();
    frame.Line();
    const RValue w =
        suddenDeath ? spr::spr_bgfx_underwater_wave_sd.Ref() : spr::spr_bgfx_underwater_wave.Ref();
    frame.Line();
    const RValue uvs = frame.Call(fn::sprite_get_uvs, w, qfl::Real(0));
    frame.Line();
    const RValue texelU =
        (frame.Call(fn::array_get, uvs, qfl::Real(2)) - frame.Call(fn::array_get, uvs, qfl::Real(0))) /
        (frame.Call(fn::array_get, uvs, qfl::Real(6)) * frame.Call(fn::sprite_get_width, w));
    frame.Line();
    const RValue uElapsed = frame.Call(fn::shader_get_uniform, sh::sh_BgWave.Ref(), qfl::Text("u_fElapsed"));
    const RValue uUVOffset =
        frame.Call(fn::shader_get_uniform, sh::sh_BgWave.Ref(), qfl::Text("u_fUVOffset"));
    const RValue uWaveAmt = frame.Call(fn::shader_get_uniform, sh::sh_BgWave.Ref(), qfl::Text("u_fWaveAmt"));
    frame.Line();
    frame.Call(fn::shader_set, sh::sh_BgWave.Ref());
    frame.Line();
    frame.Call(fn::shader_set_uniform_f, uElapsed, t - frame.Call(fn::floor, t / kTwoPi) * kTwoPi);
    frame.Line();
    frame.Call(fn::shader_set_uniform_f, uUVOffset, texelU);
    frame.Line();
    frame.Call(fn::shader_set_uniform_f, uWaveAmt, qfl::Real(0.25));
    frame.Line();
    BackgroundDraw(frame, w, qfl::Real(1), qfl::Real(0), value);
    frame.Line();
    frame.Call(fn::shader_set_uniform_f, uWaveAmt, qfl::Real(0.65));
    frame.Line();
    BackgroundDraw(frame, w, qfl::Real(0), qfl::Real(0), value);
    frame.Line();
    frame.Call(fn::shader_reset);
    frame.Line();
    const RValue b =
        suddenDeath ? spr::spr_bgfx_underwater_bubbles_sd.Ref() : spr::spr_bgfx_underwater_bubbles.Ref();
    frame.Line();
    const RValue h = frame.Call(fn::sprite_get_height, b);
    frame.Line();
    const RValue y = (t * 6) % h;
    frame.Line();
    const RValue sway = frame.Call(fn::sin, t * 2) * 2;
    const RValue f = qfl::Real(suddenDeath ? 1 : 0);
    frame.Line();
    BackgroundDraw(frame, b, f, sway, qfl::Real(0) - y);
    frame.Line();
    BackgroundDraw(frame, b, f, sway, qfl::Real(0) - y + h);
    return frame.Return();
}

// bg_terra_fx2 = function(suddenDeath, value) {
//     draw_sprite_special(spr_bgfx_terra_disc, 0, 70, 95, 1, 1, 0, c_white, 1);
//     var sw = sprite_get_width(spr_bgfx_terra_surface);
//     var off = frac(current_time / 1000 * 10 / sw) * sw;
//     gpu_set_blendenable(false);
//     gpu_set_colorwriteenable(false, false, false, true);
//     draw_set_alpha(0);
//     draw_rectangle(0, 0, 420, 570, false);
//     draw_set_alpha(1);
//     draw_sprite_special(spr_bgfx_terra_disc, 1, 70, 95, 1, 1, 0, c_white, 1);
//     gpu_set_blendenable(true);
//     gpu_set_colorwriteenable(true, true, true, true);
//     gpu_set_blendmode_ext(bm_dest_alpha, bm_inv_dest_alpha);
//     gpu_set_alphatestenable(true);
//     draw_sprite_special(spr_bgfx_terra_surface, suddenDeath ? 1 : 0, 70 - off, 95, 1, 1, 0, c_white, 1);
//     draw_sprite_special(spr_bgfx_terra_surface, suddenDeath ? 1 : 0, 70 - off + sw, 95, 1, 1, 0, c_white,
//     1); gpu_set_alphatestenable(false); gpu_set_blendmode_ext_sepalpha(bm_src_alpha, bm_inv_src_alpha,
//     bm_src_alpha, bm_src_alpha_sat); gpu_set_blendenable(false); gpu_set_colorwriteenable(false, false,
//     false, true); draw_set_alpha(1); draw_rectangle(0, 0, 420, 570, false); gpu_set_blendenable(true);
//     gpu_set_colorwriteenable(true, true, true, true);
// }
// The mask lives in the panel's destination alpha: cleared over the panel's 420 x 570 pixels, set
// from the disc's mask frame, read by the surface texture's blend, and made opaque again at the end.
RValue* game::qfl_Script_bg_terra_fx2(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_terra_fx2, self, other, result, argc, args);
    const RValue f = BackgroundPhaseFrame(frame.Arg(0));
    const RValue disc = spr::spr_bgfx_terra_disc.Ref();
    const RValue surface = spr::spr_bgfx_terra_surface.Ref();
    // Only the alpha channel written, without blending: a rectangle of the panel at `alpha`.
    auto writeAlpha = [&](double alpha)
    {
        frame.Line();
        frame.Call(fn::gpu_set_blendenable, qfl::Bool(false));
        frame.Line();
        frame.Call(fn::gpu_set_colorwriteenable, qfl::Bool(false), qfl::Bool(false), qfl::Bool(false),
                   qfl::Bool(true));
        frame.Line();
        frame.Call(fn::draw_set_alpha, qfl::Real(alpha));
        frame.Line();
        frame.Call(fn::draw_rectangle, qfl::Real(0), qfl::Real(0), qfl::Real(420), qfl::Real(570),
                   qfl::Bool(false));
    };
    auto writeAll = [&]
    {
        frame.Line();
        frame.Call(fn::gpu_set_blendenable, qfl::Bool(true));
        frame.Line();
        frame.Call(fn::gpu_set_colorwriteenable, qfl::Bool(true), qfl::Bool(true), qfl::Bool(true),
                   qfl::Bool(true));
    };
    frame.Line();
    BackgroundDraw(frame, disc, qfl::Real(0), qfl::Real(70), qfl::Real(95));
    frame.Line();
    const RValue sw = frame.Call(fn::sprite_get_width, surface);
    frame.Line();
    const RValue off = frame.Call(fn::frac, BackgroundSeconds() * 10 / sw) * sw;
    writeAlpha(0);
    frame.Line();
    frame.Call(fn::draw_set_alpha, qfl::Real(1));
    frame.Line();
    BackgroundDraw(frame, disc, qfl::Real(1), qfl::Real(70), qfl::Real(95));
    writeAll();
    frame.Line();
    frame.Call(fn::gpu_set_blendmode_ext, qfl::Real(7), qfl::Real(8));
    frame.Line();
    frame.Call(fn::gpu_set_alphatestenable, qfl::Bool(true));
    frame.Line();
    BackgroundDraw(frame, surface, f, qfl::Real(70) - off, qfl::Real(95));
    frame.Line();
    BackgroundDraw(frame, surface, f, qfl::Real(70) - off + sw, qfl::Real(95));
    frame.Line();
    frame.Call(fn::gpu_set_alphatestenable, qfl::Bool(false));
    frame.Line();
    frame.Call(fn::gpu_set_blendmode_ext_sepalpha, qfl::Real(5), qfl::Real(6), qfl::Real(5), qfl::Real(11));
    writeAlpha(1);
    writeAll();
    return frame.Return();
}

// ---- procedural and reactive effects ---------------------------------------------------------------

// bg_doggopark_fx3 = function(suddenDeath, value) {
//     var u = current_time / 1000 * 0.2;
//     var frames = [0, 1, 0];
//     for (var i = 0; i < 3; i++) {
//         var x = map_range(-1, 1, 0, 140, SimplexNoise2D(u, 2 * i));
//         var y = 175 + 4 * i + sin((u + 3 * i) * 100);
//         var dx = SimplexNoise2D(u, 2 * i) - SimplexNoise2D(u - 0.016, 2 * i);
//         draw_sprite_special(spr_bgfx_dog, suddenDeath ? 2 : frames[i], x, y, sign(dx), 1, 0, c_white, 1);
//     }
// }
RValue* game::qfl_Script_bg_doggopark_fx3(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_doggopark_fx3, self, other, result, argc, args);
    const bool suddenDeath = qfl::Truth(frame.Arg(0));
    frame.Line();
    const RValue u = BackgroundSeconds() * 0.2;
    constexpr int32_t kDogFrames[3] = {0, 1, 0};
    for (int32_t i = 0; i < 3; ++i)
    {
        const RValue row = qfl::Real(2 * i);
        frame.Line();
        const RValue x = frame.Call(qfl_Script_map_range, qfl::Real(-1), qfl::Real(1), qfl::Real(0),
                                    qfl::Real(140), frame.Call(qfl_Script_SimplexNoise2D, u, row));
        frame.Line();
        const RValue y = frame.Call(fn::sin, (u + 3 * i) * 100) + (175 + 4 * i);
        frame.Line();
        const RValue dx = frame.Call(qfl_Script_SimplexNoise2D, u, row) -
                          frame.Call(qfl_Script_SimplexNoise2D, u - 0.016, row);
        frame.Line();
        BackgroundDraw(frame, spr::spr_bgfx_dog.Ref(), qfl::Real(suddenDeath ? 2 : kDogFrames[i]), x, y,
                       frame.Call(fn::sign, dx), qfl::Real(1));
    }
    return frame.Return();
}

// bg_goldenfield_fx3 = function(suddenDeath, value) {
//     for (var i = 0; i < 14; i++) {
//         var x = 5 + 10 * i, angle = 0;
//         if (instance_exists(o_Player) && o_Player.mVisible) {
//             var dir = sign(o_Player.x - x);
//             var d = clamp(point_distance(x, 190, o_Player.x, o_Player.y), 0, 20);
//             angle = dir * map_range(0, 20, 12, 0, d);
//         }
//         draw_sprite_special(spr_bgfx_goldenfield_stalk, suddenDeath ? 1 : 0, x, 190, 1, 1, angle, c_white,
//         1);
//     }
// }
RValue* game::qfl_Script_bg_goldenfield_fx3(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_goldenfield_fx3, self, other, result, argc, args);
    const RValue f = BackgroundPhaseFrame(frame.Arg(0));
    for (int32_t i = 0; i < 14; ++i)
    {
        frame.Line();
        const RValue x = qfl::Real(5 + 10 * i);
        RValue angle = qfl::Real(0);
        frame.Line();
        if (QFLObject* player = BackgroundVisiblePlayer(frame))
        {
            const RValue px = qfl::GetBuiltin(player, builtin::x);
            const RValue py = qfl::GetBuiltin(player, builtin::y);
            frame.Line();
            const RValue dir = frame.Call(fn::sign, px - x);
            frame.Line();
            const RValue d = frame.Call(fn::clamp, frame.Call(fn::point_distance, x, qfl::Real(190), px, py),
                                        qfl::Real(0), qfl::Real(20));
            frame.Line();
            angle = dir * frame.Call(qfl_Script_map_range, qfl::Real(0), qfl::Real(20), qfl::Real(12),
                                     qfl::Real(0), d);
        }
        frame.Line();
        BackgroundDraw(frame, spr::spr_bgfx_goldenfield_stalk.Ref(), f, x, qfl::Real(190), qfl::Real(1),
                       qfl::Real(1), angle);
    }
    return frame.Return();
}

// bg_noiseblu_fx = function(suddenDeath, value) {
//     var cell = 10, columns = 140 / cell, rows = 190 / cell;
//     prng.SetSeed(floor(current_time / 1000 * 2));
//     var near = instance_exists(o_Player) && o_Player.mVisible;
//     for (var j = 0; j < rows; j++) for (var i = 0; i < columns; i++) {
//         var bright = 1;
//         if (near) {
//             var d = min(60, point_distance(o_Player.x, o_Player.y - 14, (i + 0.5) * cell, (j + 0.5) *
//             cell)); bright = map_range(0, 60, 1.25, 1, d);
//         }
//         var v = min(255, map_range(0, 1, 0.65, 0.7, prng.Get()) * 255 * bright);
//         var colour = suddenDeath ? floor(0.6 * v) + floor(0.28 * v) * 256 + floor(0.22 * v) * 65536
//                                  : floor(0.5 * v) + floor(0.7 * v) * 256 + floor(v) * 65536;
//         draw_sprite_special(spr_pixel, 0, i * cell, j * cell, cell, cell, 0, colour, 1);
//     }
// }
RValue* game::qfl_Script_bg_noiseblu_fx(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_noiseblu_fx, self, other, result, argc, args);
    const bool suddenDeath = qfl::Truth(frame.Arg(0));
    constexpr int32_t kCell = 10, kColumns = 140 / kCell, kRows = 190 / kCell;
    const RValue generator = qfl::Global(glob::prng);
    frame.Line();
    frame.CallMember(generator, var::SetSeed, frame.Call(fn::floor, BackgroundSeconds() * 2));
    frame.Line();
    QFLObject* player = BackgroundVisiblePlayer(frame);
    const RValue px = player != nullptr ? qfl::GetBuiltin(player, builtin::x) : qfl::Real(0);
    const RValue py = player != nullptr ? qfl::GetBuiltin(player, builtin::y) - 14 : qfl::Real(0);
    const double shares[2][3] = {{0.5, 0.7, 1}, {0.6, 0.28, 0.22}};
    const double(&share)[3] = shares[suddenDeath ? 1 : 0];
    for (int32_t j = 0; j < kRows; ++j)
        for (int32_t i = 0; i < kColumns; ++i)
        {
            frame.Line();
            RValue bright = qfl::Real(1);
            if (player != nullptr)
            {
                frame.Line();
                const RValue d =
                    frame.Call(fn::min, qfl::Real(60),
                               frame.Call(fn::point_distance, px, py, qfl::Real((i + 0.5) * kCell),
                                          qfl::Real((j + 0.5) * kCell)));
                frame.Line();
                bright = frame.Call(qfl_Script_map_range, qfl::Real(0), qfl::Real(60), qfl::Real(1.25),
                                    qfl::Real(1), d);
            }
            frame.Line();
            const RValue v =
                frame.Call(fn::min, qfl::Real(255),
                           frame.Call(qfl_Script_map_range, qfl::Real(0), qfl::Real(1), qfl::Real(0.65),
                                      qfl::Real(0.7), frame.CallMember(generator, var::Get)) *
                               255.0 * bright);
            frame.Line();
            const RValue colour = frame.Call(fn::floor, v * share[0]) +
                                  frame.Call(fn::floor, v * share[1]) * 256 +
                                  frame.Call(fn::floor, v * share[2]) * 65536;
            frame.Line();
            BackgroundDraw(frame, spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(i * kCell),
                           qfl::Real(j * kCell), qfl::Real(kCell), qfl::Real(kCell), qfl::Real(0), colour);
        }
    return frame.Return();
}

// bg_circus_fx = function(suddenDeath, value) {
//     var rot = current_time / 100;
//     for (var i = 0; i < 16; i++)
//         draw_sprite_special(spr_bgfx_circus_ray, 0, 70, 190, 237.5, 1, rot + 22.5 * i,
//                             suddenDeath ? #933522 : #EDF1C8, 0.5);
// }
RValue* game::qfl_Script_bg_circus_fx(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_circus_fx, self, other, result, argc, args);
    const RValue colour = qfl::Real(qfl::Truth(frame.Arg(0)) ? 2241939 : 13169133);
    frame.Line();
    const RValue rot = qfl::GetBuiltin(g_pGlobal, builtin::current_time) / 100.0;
    for (int32_t i = 0; i < 16; ++i)
    {
        frame.Line();
        BackgroundDraw(frame, spr::spr_bgfx_circus_ray.Ref(), qfl::Real(0), qfl::Real(70), qfl::Real(190),
                       qfl::Real(237.5), qfl::Real(1), rot + 22.5 * i, colour, qfl::Real(0.5));
    }
    return frame.Return();
}

// bg_scoringgauge_fx = function(suddenDeath, value) {
//     var phase = floor(value / 100) mod 2;
//     var t = current_time / 1000;
//     var b = backgrounds[18];
//     if (suddenDeath) b.bgColor[1] = phase == 0 ? 1911675 : 1582181;
//     else b.bgColor[0] = phase == 0 ? 10139534 : 14935011;
//     b.barColor[0] = [13357768, 11781036][phase];
//     b.barColor[1] = [1779827, 1648236][phase];
//     var wave = suddenDeath ? spr_bgfx_scoringgauge_wave_sd : spr_bgfx_scoringgauge_wave;
//     var gauge = suddenDeath ? [1582181, 1911675] : [14935011, 10139534];
//     if (value mod 100 == 0)
//         draw_sprite_special(spr_pixel, 0, 0, 0, 140, 320, 0, gauge[(phase + 1) mod 2], 1);
//     var level = map_range(0, 100, 190, 10, value mod 100);
//     draw_sprite_special(wave, phase, 0, level, 1, 0.5 + 0.15 * sin(5 * t) + 0.15, 0, c_white, 1);
//     draw_sprite_special(spr_pixel, 0, 0, level, 140, 320 - level, 0, gauge[phase], 1);
// }
RValue* game::qfl_Script_bg_scoringgauge_fx(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bg_scoringgauge_fx, self, other, result, argc, args);
    const bool suddenDeath = qfl::Truth(frame.Arg(0));
    const RValue& value = frame.Arg(1);
    frame.Line();
    RValue phase = frame.Call(fn::floor, value / 100.0);
    phase %= qfl::Real(2);
    const int32_t p = qfl::Equal(phase, qfl::Real(0)) ? 0 : 1;
    frame.Line();
    const RValue t = BackgroundSeconds();
    frame.Line();
    const RValue b = frame.Call(fn::array_get, qfl::Global(glob::backgrounds), qfl::Real(18));
    QFLObject* record = qfl::ToObject(b);
    frame.Line();
    constexpr double kGaugeNormal[2] = {14935011, 10139534}, kGaugeSudden[2] = {1582181, 1911675};
    constexpr double kBarsNormal[2] = {13357768, 11781036}, kBarsSudden[2] = {1779827, 1648236};
    if (suddenDeath)
        frame.Call(fn::array_set, qfl::Get(record, var::bgColor), qfl::Real(1),
                   qfl::Real(kGaugeSudden[1 - p]));
    else
        frame.Call(fn::array_set, qfl::Get(record, var::bgColor), qfl::Real(0),
                   qfl::Real(kGaugeNormal[1 - p]));
    frame.Line();
    frame.Call(fn::array_set, qfl::Get(record, var::barColor), qfl::Real(0), qfl::Real(kBarsNormal[p]));
    frame.Line();
    frame.Call(fn::array_set, qfl::Get(record, var::barColor), qfl::Real(1), qfl::Real(kBarsSudden[p]));
    frame.Line();
    const RValue wave =
        suddenDeath ? spr::spr_bgfx_scoringgauge_wave_sd.Ref() : spr::spr_bgfx_scoringgauge_wave.Ref();
    const double(&gauge)[2] = suddenDeath ? kGaugeSudden : kGaugeNormal;
    frame.Line();
    RValue rest = value;
    rest %= qfl::Real(100);
    if (qfl::Equal(rest, qfl::Real(0)))
        BackgroundDraw(frame, spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(0), qfl::Real(0), qfl::Real(140),
                       qfl::Real(320), qfl::Real(0), qfl::Real(gauge[1 - p]));
    frame.Line();
    const RValue level =
        frame.Call(qfl_Script_map_range, qfl::Real(0), qfl::Real(100), qfl::Real(190), qfl::Real(10), rest);
    frame.Line();
    BackgroundDraw(frame, wave, qfl::Real(p), qfl::Real(0), level, qfl::Real(1),
                   frame.Call(fn::sin, t * 5) * 0.15 + 0.5 + 0.15);
    frame.Line();
    BackgroundDraw(frame, spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(0), level, qfl::Real(140),
                   qfl::Real(320) - level, qfl::Real(0), qfl::Real(gauge[p]));
    return frame.Return();
}
