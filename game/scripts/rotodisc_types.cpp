// scripts/rotodisc_types: the rotodisc table, one record per disc type, which the spawners and the
// disc object read: [display name, own sprite, sudden-death sprite, rotation speed, sudden-death
// rotation speed, flip, custom update, on spawn]. The unit's top-level code makes the global
// `rotodiscs` with 47 entries; init_rotodiscs fills them once the texts are loaded. Beside the
// table: the launch speeds by sprite and the random pick among the unlocked types.
#include "../Game.h"

#include <string>

namespace
{
constexpr int32_t kRotodiscTypes = 47;

// Rotation speed of the normal disc (degrees per second) and whether its sprite is mirrored to
// face its direction of travel, by type.
struct RotodiscMotion
{
    double speed;
    bool flip;
};
const RotodiscMotion kRotodiscMotion[kRotodiscTypes] = {
    {800, true},  {500, true},  {300, true},  {800, true},  {300, true},  {400, true},  {300, true},
    {700, true},  {800, true},  {600, true},  {600, true},  {400, true},  {300, true},  {300, false},
    {300, true},  {500, true},  {200, true},  {200, true},  {800, false}, {600, true},  {300, false},
    {300, false}, {400, false}, {500, false}, {200, false}, {200, false}, {300, false}, {300, false},
    {400, false}, {400, false}, {200, false}, {250, false}, {300, false}, {200, false}, {300, false},
    {300, false}, {200, false}, {300, false}, {300, false}, {400, false}, {300, false}, {300, false},
    {300, false}, {300, false}, {300, false}, {300, false}, {300, false}};

// The own sprite and the name key ("rotoname_" and the sprite's key) of each type, from the
// sprite list.
struct RotodiscSprite
{
    int32_t sprite;
    const char* key;
};
const RotodiscSprite kRotodiscSprites[] = {
#define QF_SPRITE(index, name, frames, width, height, xorigin, yorigin, speed, speedType)
#define QF_CHARACTER(character, stem, first)
#define QF_SCENERY(i, name)
#define QF_ROTODISC(type, index, key, frames) {index, #key},
#include "../content/Sprites.inc"
#undef QF_SPRITE
#undef QF_CHARACTER
#undef QF_SCENERY
#undef QF_ROTODISC
};
static_assert(sizeof(kRotodiscSprites) / sizeof(kRotodiscSprites[0]) >= kRotodiscTypes);

// The sprite every disc shows in sudden death, and its rotation speed then.
constexpr int32_t kSuddenDeathSprite = 526;
constexpr double kSuddenDeathSpeed = 800;

// Whether `list` (a save field; anything but an array counts as empty) holds `value`, scanned from
// the front with the value comparison.
bool RotodiscListHolds(const qfl::Frame& frame, const RValue& list, const RValue& value)
{
    if (!qfl::Truth(frame.Call(game::fn::is_array, list))) return false;
    const RValue n = frame.Call(game::fn::array_length, list);
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
        if (qfl::Equal(frame.Call(game::fn::array_get, list, i), value)) return true;
    return false;
}

// The length of a save field, 0 for anything but an array.
RValue RotodiscListLength(const qfl::Frame& frame, const RValue& list)
{
    if (!qfl::Truth(frame.Call(game::fn::is_array, list))) return qfl::Real(0);
    return frame.Call(game::fn::array_length, list);
}
} // namespace

// function init_rotodiscs() {
//     if (!is_array(rotodiscs)) rotodiscs = array_create(47, 0);
//     for (var i = 0; i < 47; i++)
//         rotodiscs[i] = [get_text(<name key of i>), <sprite of i>, 526, <speed of i>, 800,
//                         <flip of i>, undefined, undefined];
// }
// The behaviour functions of types 18 (custom update), 25 and 32 (on spawn) come with the disc
// object; their positions stay undefined until then.
RValue* game::qfl_Script_init_rotodiscs(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_init_rotodiscs, self, other, result, argc, args);
    // The table is the unit's top-level code's; a game whose top-level code has not run gets it
    // here.
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::is_array, qfl::Global(glob::rotodiscs))))
        qfl::SetGlobal(glob::rotodiscs,
                       frame.Call(fn::array_create, qfl::Real(kRotodiscTypes), qfl::Real(0)));
    const RValue table = qfl::Global(glob::rotodiscs);
    for (int32_t type = 0; type < kRotodiscTypes; ++type)
    {
        frame.Line();
        const std::string key = std::string("rotoname_") + kRotodiscSprites[type].key;
        const RValue record = frame.Call(fn::array_create, qfl::Real(8));
        const RValue sprite = RValue::MakeRef(0x1000000 | static_cast<int32_t>(AssetKind::Sprite),
                                              kRotodiscSprites[type].sprite);
        const RValue suddenDeath =
            RValue::MakeRef(0x1000000 | static_cast<int32_t>(AssetKind::Sprite), kSuddenDeathSprite);
        const RValue values[] = {frame.Call(qfl_Script_get_text, qfl::Text(key.c_str())),
                                 sprite,
                                 suddenDeath,
                                 qfl::Real(kRotodiscMotion[type].speed),
                                 qfl::Real(kSuddenDeathSpeed),
                                 qfl::Bool(kRotodiscMotion[type].flip),
                                 qfl::Undefined(),
                                 qfl::Undefined()};
        for (int32_t i = 0; i < 8; ++i)
            frame.Call(fn::array_set, record, qfl::Real(i), values[i]);
        frame.Call(fn::array_set, table, qfl::Real(type), record);
    }
    return frame.Return();
}

// function populate_raveduvar_speed(map) {
//     for (var i = 0; i < 47; i++) {
//         ds_map_add(map, rotodiscs[i][1], 100);
//         ds_map_add(map, rotodiscs[i][2], 125);
//     }
// }
RValue* game::qfl_Script_populate_raveduvar_speed(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_populate_raveduvar_speed, self, other, result, argc, args);
    const RValue table = qfl::Global(glob::rotodiscs);
    for (int32_t type = 0; type < kRotodiscTypes; ++type)
    {
        frame.Line();
        const RValue record = frame.Call(fn::array_get, table, qfl::Real(type));
        frame.Call(fn::ds_map_add, frame.Arg(0), frame.Call(fn::array_get, record, qfl::Real(1)),
                   qfl::Real(100));
        frame.Line();
        frame.Call(fn::ds_map_add, frame.Arg(0), frame.Call(fn::array_get, record, qfl::Real(2)),
                   qfl::Real(125));
    }
    return frame.Return();
}

// function rotodisc_get_random_unlocked() {
//     static prevIndex = -1;   (the unit's global _rotodiscPrevIndex)
//     if (array_length(saveData.excludedRotodiscs) + array_length(saveData.excludedPremiumRotodiscs) >=
//         array_length(saveData.unlockedRotodiscs)) return 0;
//     var list = [];
//     for (var i = 0; i < 47; i++)
//         if (is_rotodisc_unlocked(i) && !is_random_rotodisc_excluded(i)) array_push(list, i);
//     var n = array_length(list);
//     var r = irandom(n - 1);
//     while (n > 1 && list[r] == prevIndex) r = irandom(n - 1);
//     prevIndex = list[r];
//     return prevIndex;
// }
// A type counts as unlocked when the save record's unlockedRotodiscs holds it. A record whose
// unlocked list holds no valid type gives type 0, as when all are excluded.
RValue* game::qfl_Script_rotodisc_get_random_unlocked(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_rotodisc_get_random_unlocked, self, other, result, argc, args);
    const RValue save = qfl::Global(glob::saveData);
    const RValue unlocked = qfl::Get(save, var::unlockedRotodiscs);
    const RValue excluded = qfl::Get(save, var::excludedRotodiscs);
    frame.Line();
    if (qfl::GreaterEqual(RotodiscListLength(frame, excluded) +
                              RotodiscListLength(frame, qfl::Get(save, var::excludedPremiumRotodiscs)),
                          RotodiscListLength(frame, unlocked)))
        return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue list = frame.Call(fn::array_create, qfl::Real(0));
    for (int32_t type = 0; type < kRotodiscTypes; ++type)
        if (RotodiscListHolds(frame, unlocked, qfl::Real(type)) &&
            !RotodiscListHolds(frame, excluded, qfl::Real(type)))
            frame.Call(fn::array_set, list, frame.Call(fn::array_length, list), qfl::Real(type));
    frame.Line();
    const RValue n = frame.Call(fn::array_length, list);
    if (qfl::Equal(n, qfl::Real(0))) return frame.Return(qfl::Real(0));
    frame.Line();
    RValue r = frame.Call(fn::irandom, n - 1);
    frame.Line();
    while (qfl::Greater(n, qfl::Real(1)) &&
           qfl::Equal(frame.Call(fn::array_get, list, r), qfl::Global(glob::_rotodiscPrevIndex)))
        r = frame.Call(fn::irandom, n - 1);
    frame.Line();
    qfl::SetGlobal(glob::_rotodiscPrevIndex, frame.Call(fn::array_get, list, r));
    frame.Line();
    return frame.Return(qfl::Global(glob::_rotodiscPrevIndex));
}

// scripts/rotodisc_types (top-level code):
// rotodiscs = array_create(47, 0);
// _rotodiscPrevIndex = -1;
RValue* game::qfl_GlobalScript_rotodisc_types(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_rotodisc_types, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::rotodiscs, frame.Call(fn::array_create, qfl::Real(kRotodiscTypes), qfl::Real(0)));
    frame.Line();
    qfl::SetGlobal(glob::_rotodiscPrevIndex, qfl::Real(-1));
    return frame.Return();
}
