// scripts/character_types: the character table, one record per playable character:
// [asset stem, display name, post-draw operation, effect timer, switch interval, shown character].
// Every sprite of a character is "s_" + stem + the animation name. The unit's top-level code makes
// the global `characters` with 46 entries; init_character_names fills them once the texts are
// loaded. Beside the table: the getters, the post-draw effects of characters 44 (shimmer) and 45
// (glitch overlay), and the random pick among the unlocked characters the player has not excluded.
#include "../Game.h"
#include "../GameEvents.h"
#include "UnlockMarks.h"

#include <string>

namespace
{
constexpr int32_t kCharacters = 46;
// Characters from this index on are the premium two: their exclusions are kept as index - 44.
constexpr int32_t kFirstPremiumCharacter = 44;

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

// The length of a save field, 0 for anything but an array.
RValue CharacterListLength(const RValue& list)
{
    return qfl::Real(qfl::IsArray(list) ? qfl::ArrayLength(list) : 0);
}

// Whether `list` (a save field; anything but an array counts as empty) holds `value`, scanned from
// the front with the value comparison.
bool CharacterListHolds(const RValue& list, const RValue& value)
{
    return qfl::IsArray(list) && qfl::ArrayHolds(list, value);
}

// is_random_character_excluded of every character at once: excluded[i] for i from 0 to 45.
void CharacterExcludedMarks(bool (&excluded)[kCharacters])
{
    const RValue save = qfl::Global(game::glob::saveData);
    const RValue plain = qfl::Get(save, game::var::excludedCharacters);
    const RValue premium = qfl::Get(save, game::var::excludedPremiumCharacters);
    qfl::ArrayHeldNumbers(qfl::IsArray(plain) ? plain : qfl::Undefined(), 0, kFirstPremiumCharacter, excluded);
    qfl::ArrayHeldNumbers(qfl::IsArray(premium) ? premium : qfl::Undefined(), 0, kCharacters - kFirstPremiumCharacter,
                          excluded + kFirstPremiumCharacter);
}

// The random pick's candidate list: character indices in ascending order.
struct CharacterCandidates
{
    int32_t items[kCharacters];
    int32_t count = 0;

    void Push(int32_t index) { items[count++] = index; }
    // list[r] for a draw r of irandom(count - 1); undefined for an index outside the list.
    RValue At(const RValue& r) const
    {
        const int32_t k = RValue_ToInt32(&r);
        return k >= 0 && k < count ? qfl::Real(items[k]) : qfl::Undefined();
    }
};

// Puts back the blend factors and the blend switch a post-draw effect found. Factors whose alpha
// pair equals the colour pair go back without separate alpha, which blends the same and leaves
// the caller's separate-alpha switch off when it was off.
void CharacterRestoreBlend(const qfl::Frame& frame, const RValue& factors, const RValue& enabled)
{
    const RValue src = frame.Call(game::fn::array_get, factors, qfl::Real(0));
    const RValue dest = frame.Call(game::fn::array_get, factors, qfl::Real(1));
    if (qfl::Equal(src, frame.Call(game::fn::array_get, factors, qfl::Real(2))) &&
        qfl::Equal(dest, frame.Call(game::fn::array_get, factors, qfl::Real(3))))
        frame.Call(game::fn::gpu_set_blendmode_ext, src, dest);
    else
        frame.Call(game::fn::gpu_set_blendmode_ext_sepalpha, factors);
    frame.Call(game::fn::gpu_set_blendenable, enabled);
}
} // namespace

// function init_character_names() {
//     if (!is_array(characters)) characters = array_create(46, 0);
//     for (var i = 0; i < 46; i++) characters[i] = [<stem of i>, get_text(<name key of i>), undefined];
//     characters[44][3] = 0;
//     characters[44][2] = character_types_Shimmer;
//     characters[45][3] = 0;
//     characters[45][4] = random_range(0.025, 0.05);
//     characters[45][5] = irandom(44);
//     characters[45][2] = character_types_Glitch;
// }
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
    const RValue shimmer = frame.Call(fn::array_get, table, qfl::Real(44));
    frame.Call(fn::array_set, shimmer, qfl::Real(3), qfl::Real(0));
    frame.Line();
    RValue shimmerDraw;
    qfl::MakeMethod(&shimmerDraw, qfl_Script_character_types_Shimmer, nullptr);
    frame.Call(fn::array_set, shimmer, qfl::Real(2), shimmerDraw);
    frame.Line();
    const RValue glitch = frame.Call(fn::array_get, table, qfl::Real(45));
    frame.Call(fn::array_set, glitch, qfl::Real(3), qfl::Real(0));
    frame.Line();
    frame.Call(fn::array_set, glitch, qfl::Real(4),
               frame.Call(fn::random_range, qfl::Real(0.025), qfl::Real(0.05)));
    frame.Line();
    frame.Call(fn::array_set, glitch, qfl::Real(5), frame.Call(fn::irandom, qfl::Real(44)));
    frame.Line();
    RValue glitchDraw;
    qfl::MakeMethod(&glitchDraw, qfl_Script_character_types_Glitch, nullptr);
    frame.Call(fn::array_set, glitch, qfl::Real(2), glitchDraw);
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

// function get_character_display_name(index) {
//     if (index == -1) return get_text("random");
//     if (index == -2) return get_text("everything");
//     return characters[index][1];
// }
RValue* game::qfl_Script_get_character_display_name(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_character_display_name, self, other, result, argc, args);
    frame.Line();
    if (qfl::Equal(frame.Arg(0), qfl::Real(-1))) return frame.Return(frame.Call(qfl_Script_get_text, qfl::Text("random")));
    frame.Line();
    if (qfl::Equal(frame.Arg(0), qfl::Real(-2)))
        return frame.Return(frame.Call(qfl_Script_get_text, qfl::Text("everything")));
    frame.Line();
    const RValue record = frame.Call(fn::array_get, qfl::Global(glob::characters), frame.Arg(0));
    return frame.Return(frame.Call(fn::array_get, record, qfl::Real(1)));
}

// function character_get_random_unlocked() {
//     static prevIndex = -1;   (the unit's global _characterPrevIndex)
//     if (are_all_valid_characters_excluded()) return 0;
//     var list = [];
//     for (var i = 0; i < 46; i++)
//         if (is_character_unlocked(i) && !is_random_character_excluded(i)) array_push(list, i);
//     var n = array_length(list);
//     if (n == 0) return 0;
//     var r = irandom(n - 1);
//     while (n > 1 && list[r] == prevIndex) r = irandom(n - 1);
//     prevIndex = list[r];
//     return prevIndex;
// }
// Save lists that pass the count test but leave no candidate (an unlocked character listed twice)
// give character 0, as when all are excluded: irandom(-1) would index an empty list.
// The list never leaves the function, so it is kept on the native stack; its two tests ask about
// every index, so each save list is walked once for all of them (unlockmarks::Characters,
// CharacterExcludedMarks), which answers as the per-index calls do.
RValue* game::qfl_Script_character_get_random_unlocked(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_character_get_random_unlocked, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_are_all_valid_characters_excluded))) return frame.Return(qfl::Real(0));
    frame.Line();
    bool unlocked[kCharacters];
    bool excluded[kCharacters];
    unlockmarks::Characters(unlocked, kCharacters);
    CharacterExcludedMarks(excluded);
    CharacterCandidates list;
    for (int32_t i = 0; i < kCharacters; ++i)
        if (unlocked[i] && !excluded[i]) list.Push(i);
    frame.Line();
    const RValue n = qfl::Real(list.count);
    frame.Line();
    if (qfl::Equal(n, qfl::Real(0))) return frame.Return(qfl::Real(0));
    frame.Line();
    RValue r = frame.Call(fn::irandom, n - 1);
    frame.Line();
    while (qfl::Greater(n, qfl::Real(1)) && qfl::Equal(list.At(r), qfl::Global(glob::_characterPrevIndex)))
        r = frame.Call(fn::irandom, n - 1);
    frame.Line();
    qfl::SetGlobal(glob::_characterPrevIndex, list.At(r));
    frame.Line();
    return frame.Return(qfl::Global(glob::_characterPrevIndex));
}

// function is_random_character_excluded(index) {
//     if (index >= 44) return array_contains(saveData.excludedPremiumCharacters, index - 44);
//     return array_contains(saveData.excludedCharacters, index);
// }
// (array_contains: scanned from the front with the value comparison; a field that is not an array
// holds nothing.)
RValue* game::qfl_Script_is_random_character_excluded(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_random_character_excluded, self, other, result, argc, args);
    const RValue save = qfl::Global(glob::saveData);
    frame.Line();
    if (qfl::GreaterEqual(frame.Arg(0), qfl::Real(kFirstPremiumCharacter)))
        return frame.Return(qfl::Bool(CharacterListHolds(qfl::Get(save, var::excludedPremiumCharacters),
                                                         frame.Arg(0) - kFirstPremiumCharacter)));
    frame.Line();
    return frame.Return(qfl::Bool(CharacterListHolds(qfl::Get(save, var::excludedCharacters), frame.Arg(0))));
}

// function are_all_valid_characters_excluded() {
//     var unlocked = array_length(saveData.unlockedCharacters);
//     if (is_character_unlocked(44)) unlocked++;
//     if (is_character_unlocked(45)) unlocked++;
//     var excluded = array_length(saveData.excludedCharacters) + array_length(saveData.excludedPremiumCharacters);
//     return excluded >= unlocked;
// }
RValue* game::qfl_Script_are_all_valid_characters_excluded(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_are_all_valid_characters_excluded, self, other, result, argc, args);
    const RValue save = qfl::Global(glob::saveData);
    frame.Line();
    RValue unlocked = CharacterListLength(qfl::Get(save, var::unlockedCharacters));
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_character_unlocked, qfl::Real(44)))) unlocked += 1;
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_character_unlocked, qfl::Real(45)))) unlocked += 1;
    frame.Line();
    const RValue excluded = CharacterListLength(qfl::Get(save, var::excludedCharacters)) +
                            CharacterListLength(qfl::Get(save, var::excludedPremiumCharacters));
    frame.Line();
    return frame.Return(qfl::Bool(qfl::GreaterEqual(excluded, unlocked)));
}

// function character_post_draw(index, _x, _y, sprite, subimg, xscale, time, angle, scale) {
//     if (index < 0) return;
//     var f = characters[index][2];
//     if (!is_undefined(f)) f(_x, _y, sprite, subimg, xscale, time, angle, scale);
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

// characters[44][2] = function(_x, _y, sprite, subimg, xscale, time, angle, scale) {
//     var rec = characters[44];
//     rec[3] += dt;
//     if (rec[3] >= 0.1) {
//         rec[3] -= 0.1;
//         trigger_event(25, {x: _x, y: _y - 7});
//     }
//     var factors = gpu_get_blendmode_ext_sepalpha();
//     var blending = gpu_get_blendenable();
//     gpu_set_blendenable(true);
//     gpu_set_blendmode_ext_sepalpha(bm_src_alpha, bm_one, bm_src_alpha, bm_src_alpha_sat);
//     draw_sprite_ext(sprite, subimg, _x * scale, _y * scale, xscale * scale, abs(xscale) * scale,
//                     angle, c_white, 0.1 + 0.1 * sin(5 * time));
//     <the blend factors and the blend switch back as they were>
// }
// The shimmer is an additive second draw of the same frame. The caller's blending goes back
// afterwards (in play that is (5, 6, 5, 11)), so a screen that draws a character in a blend of its
// own keeps it.
RValue* game::qfl_Script_character_types_Shimmer(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_character_types_Shimmer, self, other, result, argc, args);
    const RValue& x = frame.Arg(0);
    const RValue& y = frame.Arg(1);
    const RValue& scale = frame.Arg(7);
    frame.Line();
    const RValue rec = frame.Call(fn::array_get, qfl::Global(glob::characters), qfl::Real(44));
    frame.Line();
    frame.Call(fn::array_set, rec, qfl::Real(3), frame.Call(fn::array_get, rec, qfl::Real(3)) + qfl::Global(glob::dt));
    frame.Line();
    if (qfl::GreaterEqual(frame.Call(fn::array_get, rec, qfl::Real(3)), qfl::Real(0.1)))
    {
        frame.Line();
        frame.Call(fn::array_set, rec, qfl::Real(3), frame.Call(fn::array_get, rec, qfl::Real(3)) - qfl::Real(0.1));
        frame.Line();
        RValue at;
        QFLObject* point = RValue_NewStruct(&at);
        Struct_InitPlain(point);
        qfl::Set(point, var::x, x);
        qfl::Set(point, var::y, y - 7);
        frame.Call(qfl_Script_trigger_event, qfl::Real(evt::kTrailEffectDue), at);
    }
    frame.Line();
    const RValue factors = frame.Call(fn::gpu_get_blendmode_ext_sepalpha);
    frame.Line();
    const RValue blending = frame.Call(fn::gpu_get_blendenable);
    frame.Line();
    frame.Call(fn::gpu_set_blendenable, qfl::Bool(true));
    frame.Line();
    frame.Call(fn::gpu_set_blendmode_ext_sepalpha, qfl::Real(5), qfl::Real(2), qfl::Real(5), qfl::Real(11));
    frame.Line();
    frame.Call(fn::draw_sprite_ext, frame.Arg(2), frame.Arg(3), x * scale, y * scale, frame.Arg(4) * scale,
               frame.Call(fn::abs, frame.Arg(4)) * scale, frame.Arg(6), qfl::Real(0xFFFFFF),
               qfl::Real(0.1) + qfl::Real(0.1) * frame.Call(fn::sin, qfl::Real(5) * frame.Arg(5)));
    frame.Line();
    CharacterRestoreBlend(frame, factors, blending);
    return frame.Return();
}

// characters[45][2] = function(_x, _y, sprite, subimg, xscale, time, angle, scale) {
//     var rec = characters[45];
//     rec[3] += dt;
//     if (rec[3] >= rec[4]) {
//         rec[3] -= rec[4];
//         rec[5] = irandom(44);
//     }
//     var name = sprite_get_name(sprite);
//     var anim = string_copy(name, 11, string_length(name) - 10);
//     var uvs = sprite_get_uvs(s_DuzoredOvedezIdle, 0);
//     var texel = (uvs[2] - uvs[0]) / (uvs[6] * sprite_get_width(s_DuzoredOvedezIdle));
//     var previous = shader_current();
//     shader_set(sh_Glitch);
//     shader_set_uniform_f(shader_get_uniform(sh_Glitch, "u_fElapsed"), rec[3]);
//     shader_set_uniform_f(shader_get_uniform(sh_Glitch, "u_fUVOffset"), texel);
//     var shown = asset_get_index("s_" + characters[rec[5]][0] + anim);
//     if (shown != -1)
//         draw_sprite_ext(shown, subimg, _x * scale, _y * scale, xscale * scale, abs(xscale) * scale,
//                         angle, c_white, 1);
//     if (previous == -1) shader_reset(); else shader_set(previous);
// }
// The overlay draws the shown character's sprite of the same animation through the glitch shader.
// The shader the caller had set (a selection screen's silhouette) is set again afterwards.
RValue* game::qfl_Script_character_types_Glitch(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_character_types_Glitch, self, other, result, argc, args);
    const RValue& x = frame.Arg(0);
    const RValue& y = frame.Arg(1);
    const RValue& scale = frame.Arg(7);
    frame.Line();
    const RValue table = qfl::Global(glob::characters);
    const RValue rec = frame.Call(fn::array_get, table, qfl::Real(45));
    frame.Line();
    frame.Call(fn::array_set, rec, qfl::Real(3), frame.Call(fn::array_get, rec, qfl::Real(3)) + qfl::Global(glob::dt));
    frame.Line();
    if (qfl::GreaterEqual(frame.Call(fn::array_get, rec, qfl::Real(3)), frame.Call(fn::array_get, rec, qfl::Real(4))))
    {
        frame.Line();
        frame.Call(fn::array_set, rec, qfl::Real(3),
                   frame.Call(fn::array_get, rec, qfl::Real(3)) - frame.Call(fn::array_get, rec, qfl::Real(4)));
        frame.Line();
        frame.Call(fn::array_set, rec, qfl::Real(5), frame.Call(fn::irandom, qfl::Real(44)));
    }
    frame.Line();
    const RValue name = frame.Call(fn::sprite_get_name, frame.Arg(2));
    frame.Line();
    const RValue anim = frame.Call(fn::string_copy, name, qfl::Real(11), frame.Call(fn::string_length, name) - 10);
    frame.Line();
    const RValue uvs = frame.Call(fn::sprite_get_uvs, spr::s_DuzoredOvedezIdle.Ref(), qfl::Real(0));
    frame.Line();
    const RValue texel = (frame.Call(fn::array_get, uvs, qfl::Real(2)) - frame.Call(fn::array_get, uvs, qfl::Real(0))) /
                         (frame.Call(fn::array_get, uvs, qfl::Real(6)) *
                          frame.Call(fn::sprite_get_width, spr::s_DuzoredOvedezIdle.Ref()));
    frame.Line();
    const RValue previous = frame.Call(fn::shader_current);
    frame.Line();
    frame.Call(fn::shader_set, sh::sh_Glitch.Ref());
    frame.Line();
    frame.Call(fn::shader_set_uniform_f, frame.Call(fn::shader_get_uniform, sh::sh_Glitch.Ref(), qfl::Text("u_fElapsed")),
               frame.Call(fn::array_get, rec, qfl::Real(3)));
    frame.Line();
    frame.Call(fn::shader_set_uniform_f, frame.Call(fn::shader_get_uniform, sh::sh_Glitch.Ref(), qfl::Text("u_fUVOffset")),
               texel);
    frame.Line();
    const RValue shownRecord = frame.Call(fn::array_get, table, frame.Call(fn::array_get, rec, qfl::Real(5)));
    const RValue shown = frame.Call(fn::asset_get_index,
                                    qfl::Text("s_") + frame.Call(fn::array_get, shownRecord, qfl::Real(0)) + anim);
    frame.Line();
    if (qfl::NotEqual(shown, qfl::Real(-1)))
        frame.Call(fn::draw_sprite_ext, shown, frame.Arg(3), x * scale, y * scale, frame.Arg(4) * scale,
                   frame.Call(fn::abs, frame.Arg(4)) * scale, frame.Arg(6), qfl::Real(0xFFFFFF), qfl::Real(1));
    frame.Line();
    if (qfl::Equal(previous, qfl::Real(-1)))
        frame.Call(fn::shader_reset);
    else
        frame.Call(fn::shader_set, previous);
    return frame.Return();
}

// scripts/character_types (top-level code):
// characters = array_create(46, 0);
// _characterPrevIndex = -1;
RValue* game::qfl_GlobalScript_character_types(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_character_types, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::characters, frame.Call(fn::array_create, qfl::Real(kCharacters), qfl::Real(0)));
    frame.Line();
    qfl::SetGlobal(glob::_characterPrevIndex, qfl::Real(-1));
    return frame.Return();
}
