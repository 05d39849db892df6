// scripts/rotodisc_types: the rotodisc table, one record per disc type, which the spawners and the
// disc object read: [display name, own sprite, sudden-death sprite, rotation speed, sudden-death
// rotation speed, flip, custom update, on spawn]. The unit's top-level code makes the global
// `rotodiscs` with 47 entries; init_rotodiscs fills them once the texts are loaded. Beside the
// table: the getters, the behaviours of types 18 (the watching eye), 25 and 32 (their frame at
// spawn), the launch speeds by sprite and the random pick among the unlocked types the player has
// not excluded.
#include "../Game.h"
#include "UnlockMarks.h"

#include <string>
#include <utility>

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
    {300, true},  {400, false}, {500, false}, {200, false}, {200, false}, {300, false}, {300, false},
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

// The length of a save field, 0 for anything but an array.
RValue RotodiscListLength(const RValue& list)
{
    return qfl::Real(qfl::IsArray(list) ? qfl::ArrayLength(list) : 0);
}

// Whether `list` (a save field; anything but an array counts as empty) holds `value`, scanned from
// the front with the value comparison.
bool RotodiscListHolds(const RValue& list, const RValue& value)
{
    return qfl::IsArray(list) && qfl::ArrayHolds(list, value);
}

// The random pick's candidate list: type indices in ascending order.
struct RotodiscCandidates
{
    int32_t items[kRotodiscTypes];
    int32_t count = 0;

    void Push(int32_t type) { items[count++] = type; }
    // list[r] for a draw r of irandom(count - 1); undefined for an index outside the list.
    RValue At(const RValue& r) const
    {
        const int32_t k = RValue_ToInt32(&r);
        return k >= 0 && k < count ? qfl::Real(items[k]) : qfl::Undefined();
    }
};

// The on-spawn frame pick of types 25 and 32: a frame drawn from 0 to `last`, frame 1 skipped.
void RotodiscSpawnFrame(const qfl::Frame& frame, const RValue& disc, double last)
{
    RValue image = frame.Call(game::fn::irandom, qfl::Real(last));
    if (qfl::Greater(image, qfl::Real(0))) image += 1;
    qfl::SetBuiltin(qfl::ToObject(disc), game::builtin::image_index, image);
}
} // namespace

// function init_rotodiscs() {
//     if (!is_array(rotodiscs)) rotodiscs = array_create(47, 0);
//     for (var i = 0; i < 47; i++)
//         rotodiscs[i] = [get_text(<name key of i>), <sprite of i>, 526, <speed of i>, 800,
//                         <flip of i>, undefined, undefined];
//     rotodiscs[18][6] = rotodisc_types_WatchingEye;
//     rotodiscs[25][7] = rotodisc_types_MintyDelightSpawn;
//     rotodiscs[32][7] = rotodisc_types_MochiDonutSpawn;
// }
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
    const std::pair<int32_t, int32_t> behaviours[] = {{18, 6}, {25, 7}, {32, 7}};
    const CompiledScriptFunction functions[] = {qfl_Script_rotodisc_types_WatchingEye,
                                                qfl_Script_rotodisc_types_MintyDelightSpawn,
                                                qfl_Script_rotodisc_types_MochiDonutSpawn};
    for (int32_t k = 0; k < 3; ++k)
    {
        frame.Line();
        RValue behaviour;
        qfl::MakeMethod(&behaviour, functions[k], nullptr);
        frame.Call(fn::array_set, frame.Call(fn::array_get, table, qfl::Real(behaviours[k].first)),
                   qfl::Real(behaviours[k].second), behaviour);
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

// function get_rotodisc_display_name(index) {
//     if (index == -1) return get_text("random");
//     if (index == -2) return get_text("everything");
//     return rotodiscs[index][0];
// }
RValue* game::qfl_Script_get_rotodisc_display_name(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_rotodisc_display_name, self, other, result, argc, args);
    frame.Line();
    if (qfl::Equal(frame.Arg(0), qfl::Real(-1))) return frame.Return(frame.Call(qfl_Script_get_text, qfl::Text("random")));
    frame.Line();
    if (qfl::Equal(frame.Arg(0), qfl::Real(-2)))
        return frame.Return(frame.Call(qfl_Script_get_text, qfl::Text("everything")));
    frame.Line();
    const RValue record = frame.Call(fn::array_get, qfl::Global(glob::rotodiscs), frame.Arg(0));
    return frame.Return(frame.Call(fn::array_get, record, qfl::Real(0)));
}

// function get_rotodisc_sprite(index) {
//     if (index == -1 || index == -2) return noone;
//     return rotodiscs[index][1];
// }
RValue* game::qfl_Script_get_rotodisc_sprite(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_rotodisc_sprite, self, other, result, argc, args);
    frame.Line();
    if (qfl::Equal(frame.Arg(0), qfl::Real(-1)) || qfl::Equal(frame.Arg(0), qfl::Real(-2)))
        return frame.Return(qfl::Real(-4));
    frame.Line();
    const RValue record = frame.Call(fn::array_get, qfl::Global(glob::rotodiscs), frame.Arg(0));
    return frame.Return(frame.Call(fn::array_get, record, qfl::Real(1)));
}

// function get_rotodisc_rotation_speed(index) {
//     if (index == -1 || index == -2) return 0;
//     return rotodiscs[index][3];
// }
RValue* game::qfl_Script_get_rotodisc_rotation_speed(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_rotodisc_rotation_speed, self, other, result, argc, args);
    frame.Line();
    if (qfl::Equal(frame.Arg(0), qfl::Real(-1)) || qfl::Equal(frame.Arg(0), qfl::Real(-2)))
        return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue record = frame.Call(fn::array_get, qfl::Global(glob::rotodiscs), frame.Arg(0));
    return frame.Return(frame.Call(fn::array_get, record, qfl::Real(3)));
}

// function is_random_rotodisc_excluded(index) {
//     return array_contains(saveData.excludedRotodiscs, index);
// }
// (array_contains: scanned from the front with the value comparison; a field that is not an array
// holds nothing.)
RValue* game::qfl_Script_is_random_rotodisc_excluded(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_random_rotodisc_excluded, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(
        RotodiscListHolds(qfl::Get(qfl::Global(glob::saveData), var::excludedRotodiscs), frame.Arg(0))));
}

// function are_all_valid_raveduvar_excluded() {
//     return array_length(saveData.excludedRotodiscs) + array_length(saveData.excludedPremiumRotodiscs) >=
//            array_length(saveData.unlockedRotodiscs);
// }
RValue* game::qfl_Script_are_all_valid_raveduvar_excluded(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_are_all_valid_raveduvar_excluded, self, other, result, argc, args);
    const RValue save = qfl::Global(glob::saveData);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::GreaterEqual(
        RotodiscListLength(qfl::Get(save, var::excludedRotodiscs)) +
            RotodiscListLength(qfl::Get(save, var::excludedPremiumRotodiscs)),
        RotodiscListLength(qfl::Get(save, var::unlockedRotodiscs)))));
}

// function rotodisc_get_random_unlocked() {
//     static prevIndex = -1;   (the unit's global _rotodiscPrevIndex)
//     if (are_all_valid_raveduvar_excluded()) return 0;
//     var list = [];
//     for (var i = 0; i < 47; i++)
//         if (is_rotodisc_unlocked(i) && !is_random_rotodisc_excluded(i)) array_push(list, i);
//     var n = array_length(list);
//     if (n == 0) return 0;
//     var r = irandom(n - 1);
//     while (n > 1 && list[r] == prevIndex) r = irandom(n - 1);
//     prevIndex = list[r];
//     return prevIndex;
// }
// Save lists that pass the count test but leave no candidate (a type listed twice, or values that
// are no type) give type 0, as when all are excluded: irandom(-1) would index an empty list.
// The list never leaves the function, so it is kept on the native stack; its two tests ask about
// every type, so each save list is walked once for all of them (unlockmarks::Rotodiscs and the
// exclusion list's ArrayHeldNumbers), which answers as the per-type calls do.
RValue* game::qfl_Script_rotodisc_get_random_unlocked(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_rotodisc_get_random_unlocked, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_are_all_valid_raveduvar_excluded))) return frame.Return(qfl::Real(0));
    frame.Line();
    bool unlocked[kRotodiscTypes];
    bool excluded[kRotodiscTypes];
    unlockmarks::Rotodiscs(unlocked, kRotodiscTypes);
    const RValue excludedList = qfl::Get(qfl::Global(glob::saveData), var::excludedRotodiscs);
    qfl::ArrayHeldNumbers(qfl::IsArray(excludedList) ? excludedList : qfl::Undefined(), 0, kRotodiscTypes, excluded);
    RotodiscCandidates list;
    for (int32_t type = 0; type < kRotodiscTypes; ++type)
        if (unlocked[type] && !excluded[type]) list.Push(type);
    frame.Line();
    const RValue n = qfl::Real(list.count);
    frame.Line();
    if (qfl::Equal(n, qfl::Real(0))) return frame.Return(qfl::Real(0));
    frame.Line();
    RValue r = frame.Call(fn::irandom, n - 1);
    frame.Line();
    while (qfl::Greater(n, qfl::Real(1)) && qfl::Equal(list.At(r), qfl::Global(glob::_rotodiscPrevIndex)))
        r = frame.Call(fn::irandom, n - 1);
    frame.Line();
    qfl::SetGlobal(glob::_rotodiscPrevIndex, list.At(r));
    frame.Line();
    return frame.Return(qfl::Global(glob::_rotodiscPrevIndex));
}

// rotodiscs[18][6] = function(disc) {
//     if (!instance_exists(o_Player)) return;
//     var px = o_Player.x, py = o_Player.y - 10;
//     var dist = point_distance(disc.x, disc.y, px, py);
//     if (dist <= 70 && (o_Player.mVisible || instance_exists(o_PhantomPlayerFadeOut))) {
//         disc.image_angle -= dt * disc.mRotationSpeed * -sign(disc.mVel.x);
//         var rate = map_range(26, 80, 25, 5, clamp(dist, 26, 80));
//         var facing = point_direction(disc.x, disc.y, px, py) + 90;
//         disc.image_angle += angle_difference(facing, disc.image_angle) * dt * rate;
//     }
// }
// The watching eye: near a visible player it stops spinning and turns its face towards the player,
// faster the nearer the player is.
RValue* game::qfl_Script_rotodisc_types_WatchingEye(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_rotodisc_types_WatchingEye, self, other, result, argc, args);
    QFLObject* disc = qfl::ToObject(frame.Arg(0));
    frame.Line();
    if (disc == nullptr || !qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref()))) return frame.Return();
    frame.Line();
    QFLObject* player = qfl::ToObject(frame.Call(fn::instance_find, obj::o_Player.Ref(), qfl::Real(0)));
    const RValue px = qfl::GetBuiltin(player, builtin::x);
    const RValue py = qfl::GetBuiltin(player, builtin::y) - 10;
    const RValue dx = qfl::GetBuiltin(disc, builtin::x);
    const RValue dy = qfl::GetBuiltin(disc, builtin::y);
    frame.Line();
    const RValue dist = frame.Call(fn::point_distance, dx, dy, px, py);
    frame.Line();
    if (qfl::LessEqual(dist, qfl::Real(70)) &&
        (qfl::Truth(qfl::Get(player, var::mVisible)) ||
         qfl::Truth(frame.Call(fn::instance_exists, obj::o_PhantomPlayerFadeOut.Ref()))))
    {
        const RValue dt = qfl::Global(glob::dt);
        frame.Line();
        const RValue turn = dt * qfl::Get(disc, var::mRotationSpeed) *
                            (qfl::Real(0) - frame.Call(fn::sign, qfl::Get(qfl::Get(disc, var::mVel), var::x)));
        qfl::SetBuiltin(disc, builtin::image_angle, qfl::GetBuiltin(disc, builtin::image_angle) - turn);
        frame.Line();
        const RValue rate = frame.Call(qfl_Script_map_range, qfl::Real(26), qfl::Real(80), qfl::Real(25), qfl::Real(5),
                                       frame.Call(fn::clamp, dist, qfl::Real(26), qfl::Real(80)));
        frame.Line();
        const RValue facing = frame.Call(fn::point_direction, dx, dy, px, py) + 90;
        frame.Line();
        const RValue angle = qfl::GetBuiltin(disc, builtin::image_angle);
        qfl::SetBuiltin(disc, builtin::image_angle,
                        angle + frame.Call(fn::angle_difference, facing, angle) * dt * rate);
    }
    return frame.Return();
}

// rotodiscs[25][7] = function(disc) {
//     disc.image_index = irandom(3);
//     if (disc.image_index > 0) disc.image_index += 1;
// }
// Frame 0, 2, 3 or 4, each a quarter of the time.
RValue* game::qfl_Script_rotodisc_types_MintyDelightSpawn(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_rotodisc_types_MintyDelightSpawn, self, other, result, argc, args);
    frame.Line();
    if (qfl::ToObject(frame.Arg(0)) != nullptr) RotodiscSpawnFrame(frame, frame.Arg(0), 3);
    return frame.Return();
}

// rotodiscs[32][7] = function(disc) {
//     disc.image_index = irandom(2);
//     if (disc.image_index > 0) disc.image_index += 1;
// }
// Frame 0, 2 or 3, each a third of the time.
RValue* game::qfl_Script_rotodisc_types_MochiDonutSpawn(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_rotodisc_types_MochiDonutSpawn, self, other, result, argc, args);
    frame.Line();
    if (qfl::ToObject(frame.Arg(0)) != nullptr) RotodiscSpawnFrame(frame, frame.Arg(0), 2);
    return frame.Return();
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
