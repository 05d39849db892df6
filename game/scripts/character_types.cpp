// scripts/character_types: the character table, one record per playable character:
// [asset stem, display name, post-draw operation, effect timer, switch interval, shown character].
// Every sprite of a character is "s_" + stem + the animation name. The unit's top-level code makes
// the global `characters` with 46 entries; init_character_names fills them once the texts are
// loaded.
#include "../Game.h"

#include <string>

namespace
{
constexpr int32_t kCharacters = 46;

// The stems of the characters in index order, from the sprite list.
const char* const kCharacterStems[] = {
#define QF_SPRITE(index, name, frames, width, height, xorigin, yorigin, speed, speedType)
#define QF_ROTODISC(type, index, key, frames)
#define QF_SCENERY(i, name)
#define QF_CHARACTER(character, stem, first) #stem,
#include "../content/Sprites.inc"
#undef QF_SPRITE
#undef QF_CHARACTER
#undef QF_SCENERY
#undef QF_ROTODISC
};
static_assert(sizeof(kCharacterStems) / sizeof(kCharacterStems[0]) >= kCharacters);

// "name_" and the stem in lower case.
std::string CharacterTypes_NameKey(const char* stem)
{
    std::string key = "name_";
    for (const char* c = stem; *c != 0; ++c)
        key += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    return key;
}
} // namespace

// function init_character_names() {
//     if (!is_array(characters)) characters = array_create(46, 0);
//     for (var i = 0; i < 46; i++) characters[i] = [<stem of i>, get_text(<name key of i>), undefined];
//     characters[44][3] = 0;
//     characters[45][3] = 0;
//     characters[45][4] = random_range(0.025, 0.05);
//     characters[45][5] = irandom(44);
// }
// The post-draw operations of characters 44 (shimmer) and 45 (glitch overlay) come with the
// player's drawing; position 2 stays undefined until then.
RValue* game::qfl_Script_init_character_names(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_init_character_names, self, other, result, argc, args);
    // The table is the unit's top-level code's; a game whose top-level code has not run gets it
    // here.
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::is_array, qfl::Global(glob::characters))))
        qfl::SetGlobal(glob::characters, frame.Call(fn::array_create, qfl::Real(kCharacters), qfl::Real(0)));
    const RValue table = qfl::Global(glob::characters);
    for (int32_t i = 0; i < kCharacters; ++i)
    {
        frame.Line();
        const std::string key = CharacterTypes_NameKey(kCharacterStems[i]);
        const RValue record = frame.Call(fn::array_create, qfl::Real(3));
        frame.Call(fn::array_set, record, qfl::Real(0), qfl::Text(kCharacterStems[i]));
        frame.Call(fn::array_set, record, qfl::Real(1),
                   frame.Call(qfl_Script_get_text, qfl::Text(key.c_str())));
        frame.Call(fn::array_set, record, qfl::Real(2), qfl::Undefined());
        frame.Call(fn::array_set, table, qfl::Real(i), record);
    }
    frame.Line();
    frame.Call(fn::array_set, frame.Call(fn::array_get, table, qfl::Real(44)), qfl::Real(3), qfl::Real(0));
    frame.Line();
    const RValue glitch = frame.Call(fn::array_get, table, qfl::Real(45));
    frame.Call(fn::array_set, glitch, qfl::Real(3), qfl::Real(0));
    frame.Call(fn::array_set, glitch, qfl::Real(4),
               frame.Call(fn::random_range, qfl::Real(0.025), qfl::Real(0.05)));
    frame.Call(fn::array_set, glitch, qfl::Real(5), frame.Call(fn::irandom, qfl::Real(44)));
    return frame.Return();
}

// function get_character_asset_name(index) {
//     if (index < 0) return noone;
//     return characters[index][0];
// }
RValue* game::qfl_Script_get_character_asset_name(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_character_asset_name, self, other, result, argc, args);
    frame.Line();
    if (qfl::Less(frame.Arg(0), qfl::Real(0))) return frame.Return(qfl::Real(-4));
    frame.Line();
    const RValue record = frame.Call(fn::array_get, qfl::Global(glob::characters), frame.Arg(0));
    return frame.Return(frame.Call(fn::array_get, record, qfl::Real(0)));
}

// function character_get_random_unlocked() {
//     return 0;
// }
// No character is unlocked beyond the first until the unlock records exist.
RValue* game::qfl_Script_character_get_random_unlocked(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_character_get_random_unlocked, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Real(0));
}

// function character_post_draw(index, _x, _y, sprite, image, xscale, elapsed, angle, extra) {
//     if (index < 0) return;
//     var f = characters[index][2];
//     if (!is_undefined(f)) f(_x, _y, sprite, image, xscale, elapsed, angle, extra);
// }
RValue* game::qfl_Script_character_post_draw(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_character_post_draw, self, other, result, argc, args);
    frame.Line();
    if (qfl::Less(frame.Arg(0), qfl::Real(0))) return frame.Return();
    frame.Line();
    const RValue record = frame.Call(fn::array_get, qfl::Global(glob::characters), frame.Arg(0));
    if (!qfl::Truth(frame.Call(fn::is_array, record))) return frame.Return();
    const RValue f = frame.Call(fn::array_get, record, qfl::Real(2));
    frame.Line();
    if (!qfl::IsUndefined(f))
        frame.CallMethod(f, frame.Arg(1), frame.Arg(2), frame.Arg(3), frame.Arg(4), frame.Arg(5),
                         frame.Arg(6), frame.Arg(7), frame.Arg(8));
    return frame.Return();
}

// scripts/character_types (top-level code):
// characters = array_create(46, 0);
RValue* game::qfl_GlobalScript_character_types(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_character_types, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::characters, frame.Call(fn::array_create, qfl::Real(kCharacters), qfl::Real(0)));
    return frame.Return();
}
