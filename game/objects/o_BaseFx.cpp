// objects/o_BaseFx: the root of the foreground effects, which the owning state draws after the player. An
// instance is handed out by its pool's Spawn, which calls Start; the state that owns the effects calls Draw;
// the end of the animation parks the instance in its pool.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// Start = function() { image_index = 0; };
// Draw = function() {
//     draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle,
//                         image_blend, image_alpha);
// };
void game::qfl_Object_o_BaseFx_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_BaseFx_Create_0, self, other);
    frame.Line();
    effectkit::Bind(self, var::Start, qfl_Script_o_BaseFx_Start);
    frame.Line();
    effectkit::Bind(self, var::Draw, qfl_Script_o_BaseFx_Draw);
}

// function() { image_index = 0; }
RValue* game::qfl_Script_o_BaseFx_Start(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_BaseFx_Start, self, other, result, argc, args);
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    return frame.Return();
}

// function() {
//     draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle,
//                         image_blend, image_alpha);
// }
RValue* game::qfl_Script_o_BaseFx_Draw(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_BaseFx_Draw, self, other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_draw_sprite_special, qfl::GetBuiltin(self, builtin::sprite_index),
               qfl::GetBuiltin(self, builtin::image_index), qfl::GetBuiltin(self, builtin::x),
               qfl::GetBuiltin(self, builtin::y), qfl::GetBuiltin(self, builtin::image_xscale),
               qfl::GetBuiltin(self, builtin::image_yscale), qfl::GetBuiltin(self, builtin::image_angle),
               qfl::GetBuiltin(self, builtin::image_blend), qfl::GetBuiltin(self, builtin::image_alpha));
    return frame.Return();
}

// Animation End
// instance_deactivate_object(id);
void game::qfl_Object_o_BaseFx_Other_7(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_BaseFx_Other_7, self, other);
    frame.Line();
    frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
}
