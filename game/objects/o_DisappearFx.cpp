// objects/o_DisappearFx: the phantom character's vanish, made for each use and not pooled. It
// follows the player, shows the player's silhouette for its first two frames and sends eight copies
// of its own sprite outward, 45 degrees apart, at 32 units per second of game time.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// mSegments = 8;
// mAngleInterval = 360 / mSegments;
// mElapsed = 0;
// Draw = function() { ... };
void game::qfl_Object_o_DisappearFx_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DisappearFx_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mSegments, qfl::Real(8));
    frame.Line();
    qfl::Set(self, var::mAngleInterval, qfl::Real(360) / qfl::Get(self, var::mSegments));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    effectkit::Bind(self, var::Draw, qfl_Script_o_DisappearFx_Draw);
}

// function() {
//     if (!instance_exists(o_Player)) exit;
//     x = o_Player.x;
//     y = o_Player.y - 7;
//     mElapsed += dt;
//     if (image_index < 2) {
//         var sprite = o_Player.mCharIndex == 45 ? get_random_character_sprite() : o_Player.sprite_index;
//         draw_sprite_special(sprite, o_Player.image_index, round(o_Player.x), round(o_Player.y),
//                             o_Player.image_xscale, o_Player.image_yscale, o_Player.image_angle, 1710618,
//                             1);
//     }
//     for (var i = 0; i < mSegments; i++) {
//         var d = mElapsed * 32;
//         var a = 90 + i * mAngleInterval;
//         draw_sprite_special(sprite_index, image_index, x + lengthdir_x(d, a), y + lengthdir_y(d, a),
//                             image_xscale, image_yscale, image_angle, image_blend, image_alpha);
//     }
// }
RValue* game::qfl_Script_o_DisappearFx_Draw(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DisappearFx_Draw, self, other, result, argc, args);
    constexpr double kSilhouette = 1710618; // #1A1A1A
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref()))) return frame.Return();
    QFLObject* player = qfl::ToObject(obj::o_Player.Ref());
    frame.Line();
    qfl::SetBuiltin(self, builtin::x, qfl::GetBuiltin(player, builtin::x));
    frame.Line();
    qfl::SetBuiltin(self, builtin::y, qfl::GetBuiltin(player, builtin::y) - 7);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt));
    frame.Line();
    if (qfl::Less(qfl::GetBuiltin(self, builtin::image_index), qfl::Real(2)))
    {
        frame.Line();
        const RValue sprite = qfl::Equal(qfl::Get(player, var::mCharIndex), qfl::Real(45))
                                  ? frame.Call(qfl_Script_get_random_character_sprite)
                                  : qfl::GetBuiltin(player, builtin::sprite_index);
        frame.Line();
        frame.Call(qfl_Script_draw_sprite_special, sprite, qfl::GetBuiltin(player, builtin::image_index),
                   frame.Call(fn::round, qfl::GetBuiltin(player, builtin::x)),
                   frame.Call(fn::round, qfl::GetBuiltin(player, builtin::y)),
                   qfl::GetBuiltin(player, builtin::image_xscale),
                   qfl::GetBuiltin(player, builtin::image_yscale),
                   qfl::GetBuiltin(player, builtin::image_angle), qfl::Real(kSilhouette), qfl::Real(1));
    }
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Get(self, var::mSegments)); i += 1)
    {
        frame.Line();
        const RValue d = qfl::Get(self, var::mElapsed) * qfl::Real(32);
        frame.Line();
        const RValue a = qfl::Real(90) + i * qfl::Get(self, var::mAngleInterval);
        frame.Line();
        frame.Call(qfl_Script_draw_sprite_special, qfl::GetBuiltin(self, builtin::sprite_index),
                   qfl::GetBuiltin(self, builtin::image_index),
                   qfl::GetBuiltin(self, builtin::x) + frame.Call(fn::lengthdir_x, d, a),
                   qfl::GetBuiltin(self, builtin::y) + frame.Call(fn::lengthdir_y, d, a),
                   qfl::GetBuiltin(self, builtin::image_xscale), qfl::GetBuiltin(self, builtin::image_yscale),
                   qfl::GetBuiltin(self, builtin::image_angle), qfl::GetBuiltin(self, builtin::image_blend),
                   qfl::GetBuiltin(self, builtin::image_alpha));
    }
    return frame.Return();
}
