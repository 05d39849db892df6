// scripts/rotodisc_types: the rotodisc table, one record per disc type, which the spawners and the
// disc object read: [display name, own sprite, sudden-death sprite, rotation speed, sudden-death
// rotation speed, flip, custom update, on spawn]. The unit's top-level code makes the global
// `rotodiscs` with 47 entries; init_rotodiscs fills them once the texts are loaded.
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

// scripts/rotodisc_types (top-level code):
// rotodiscs = array_create(47, 0);
RValue* game::qfl_GlobalScript_rotodisc_types(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_rotodisc_types, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::rotodiscs, frame.Call(fn::array_create, qfl::Real(kRotodiscTypes), qfl::Real(0)));
    return frame.Return();
}
