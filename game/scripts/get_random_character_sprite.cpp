// scripts/get_random_character_sprite: the sprite of a random character for the pose that the
// bound instance's sprite shows.
#include "../Game.h"

// function get_random_character_sprite() {
//     var anim = string_delete(sprite_get_name(sprite_index), 1, 10);
//     return asset_get_index("s_" + get_character_asset_name(irandom(44)) + anim);
// }
RValue* game::qfl_Script_get_random_character_sprite(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_random_character_sprite, self, other, result, argc, args);
    frame.Line();
    const RValue anim = frame.Call(
        fn::string_delete, frame.Call(fn::sprite_get_name, qfl::GetBuiltin(self, builtin::sprite_index)),
        qfl::Real(1), qfl::Real(10));
    frame.Line();
    const RValue stem =
        frame.Call(qfl_Script_get_character_asset_name, frame.Call(fn::irandom, qfl::Real(44)));
    return frame.Return(frame.Call(fn::asset_get_index, qfl::Text("s_") + stem + anim));
}

// scripts/get_random_character_sprite (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_get_random_character_sprite(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_get_random_character_sprite, self, other, result, argc,
                           args);
    return frame.Return();
}
