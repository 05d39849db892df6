// objects/o_HypeModeActivateFx: the ring image of the hype-mode burst. It stands on the ground line
// under the player's x, shrinks from 1.5 towards 1 at rate 5 per second of game time while it plays
// its animation once, and then parks.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// event_inherited();
// Start = function() { image_index = 0; image_xscale = 1.5; image_yscale = 1.5; };
// Draw = function() { ... };
void game::qfl_Object_o_HypeModeActivateFx_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_HypeModeActivateFx_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    effectkit::Bind(self, var::Start, qfl_Script_o_HypeModeActivateFx_Start);
    frame.Line();
    effectkit::Bind(self, var::Draw, qfl_Script_o_HypeModeActivateFx_Draw);
}

// function() {
//     image_index = 0;
//     image_xscale = 1.5;
//     image_yscale = 1.5;
// }
RValue* game::qfl_Script_o_HypeModeActivateFx_Start(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_HypeModeActivateFx_Start, self, other, result, argc, args);
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_xscale, qfl::Real(1.5));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_yscale, qfl::Real(1.5));
    return frame.Return();
}

// Step
// image_xscale += (1 - image_xscale) * dt * 5;
// image_yscale += (1 - image_yscale) * dt * 5;
void game::qfl_Object_o_HypeModeActivateFx_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_HypeModeActivateFx_Step_0, self, other);
    const RValue rate = qfl::Global(glob::dt) * qfl::Real(5);
    for (const qfl::BuiltinVariableName* scale : {&builtin::image_xscale, &builtin::image_yscale})
    {
        frame.Line();
        const RValue s = qfl::GetBuiltin(self, *scale);
        qfl::SetBuiltin(self, *scale, s + (qfl::Real(1) - s) * rate);
    }
}

// function() {
//     if (!instance_exists(o_Player)) return;
//     draw_sprite_special(sprite_index, image_index, o_Player.x, 190, image_xscale, image_yscale,
//                         image_angle, image_blend, image_alpha);
// }
RValue* game::qfl_Script_o_HypeModeActivateFx_Draw(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_HypeModeActivateFx_Draw, self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref()))) return frame.Return();
    QFLObject* player = qfl::ToObject(frame.Call(fn::instance_find, obj::o_Player.Ref(), qfl::Real(0)));
    frame.Line();
    frame.Call(qfl_Script_draw_sprite_special, qfl::GetBuiltin(self, builtin::sprite_index),
               qfl::GetBuiltin(self, builtin::image_index), qfl::GetBuiltin(player, builtin::x),
               qfl::Real(190), qfl::GetBuiltin(self, builtin::image_xscale),
               qfl::GetBuiltin(self, builtin::image_yscale), qfl::GetBuiltin(self, builtin::image_angle),
               qfl::GetBuiltin(self, builtin::image_blend), qfl::GetBuiltin(self, builtin::image_alpha));
    return frame.Return();
}

// Animation End
// instance_deactivate_object(id);
void game::qfl_Object_o_HypeModeActivateFx_Other_7(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_HypeModeActivateFx_Other_7, self, other);
    frame.Line();
    frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
}
