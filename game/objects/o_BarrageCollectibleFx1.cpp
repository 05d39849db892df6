// objects/o_BarrageCollectibleFx1: the pop-up of the barrage pickup count. Its frame is the count
// minus one and does not animate; it eases up to its target height on game time while its width
// settles from 1.5 to 1 on real time, drawn over its outline, and parks after 0.4 s. From a count
// of 15 on it takes a new bright colour on every draw.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// event_inherited();
// mElapsed = 0;
// mIsFlashing = false;
// mScaleAmt = 1;
// mTargetY = 0;
// Start = function() { ... };
// Draw = function() { ... };
void game::qfl_Object_o_BarrageCollectibleFx1_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_BarrageCollectibleFx1_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mIsFlashing, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mScaleAmt, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mTargetY, qfl::Real(0));
    frame.Line();
    effectkit::Bind(self, var::Start, qfl_Script_o_BarrageCollectibleFx1_Start);
    frame.Line();
    effectkit::Bind(self, var::Draw, qfl_Script_o_BarrageCollectibleFx1_Draw);
}

// function() {
//     mElapsed = 0;
//     image_blend = 2411485; // #DDCB24
//     image_speed = 0;
//     image_xscale = 1.5;
//     image_alpha = 1;
//     mScaleAmt = 1;
//     mIsFlashing = false;
//     mTargetY = 0;
// }
RValue* game::qfl_Script_o_BarrageCollectibleFx1_Start(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_BarrageCollectibleFx1_Start, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_blend, qfl::Real(2411485));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_speed, qfl::Real(0));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_xscale, qfl::Real(1.5));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mScaleAmt, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mIsFlashing, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mTargetY, qfl::Real(0));
    return frame.Return();
}

// Step
// mElapsed += dt;
// y += (mTargetY - y) * dt * 12;
// image_xscale += (1 - image_xscale) * dt2 * 12;
// if (mElapsed > 0.4) instance_deactivate_object(id);
void game::qfl_Object_o_BarrageCollectibleFx1_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_BarrageCollectibleFx1_Step_0, self, other);
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt);
    frame.Line();
    const RValue y = qfl::GetBuiltin(self, builtin::y);
    qfl::SetBuiltin(self, builtin::y, y + (qfl::Get(self, var::mTargetY) - y) * dt * qfl::Real(12));
    frame.Line();
    const RValue xscale = qfl::GetBuiltin(self, builtin::image_xscale);
    qfl::SetBuiltin(self, builtin::image_xscale,
                    xscale + (qfl::Real(1) - xscale) * qfl::Global(glob::dt2) * qfl::Real(12));
    frame.Line();
    if (qfl::Greater(qfl::Get(self, var::mElapsed), qfl::Real(0.4)))
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
}

// function() {
//     if (mIsFlashing)
//         image_blend = make_colour_rgb(irandom_range(150, 255), irandom_range(150, 255),
//                                       irandom_range(150, 255));
//     var s = image_xscale * mScaleAmt;
//     draw_sprite_special(spr_barrage_count_outline, image_index, x, y, s, s, image_angle, c_white,
//                         image_alpha);
//     draw_sprite_special(sprite_index, image_index, x, y, s, s, image_angle, image_blend, image_alpha);
// }
RValue* game::qfl_Script_o_BarrageCollectibleFx1_Draw(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_BarrageCollectibleFx1_Draw, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mIsFlashing)))
    {
        const RValue r = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(255));
        const RValue g = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(255));
        const RValue b = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(255));
        qfl::SetBuiltin(self, builtin::image_blend, frame.Call(fn::make_colour_rgb, r, g, b));
    }
    frame.Line();
    const RValue s = qfl::GetBuiltin(self, builtin::image_xscale) * qfl::Get(self, var::mScaleAmt);
    const RValue index = qfl::GetBuiltin(self, builtin::image_index);
    const RValue x = qfl::GetBuiltin(self, builtin::x);
    const RValue y = qfl::GetBuiltin(self, builtin::y);
    const RValue angle = qfl::GetBuiltin(self, builtin::image_angle);
    const RValue alpha = qfl::GetBuiltin(self, builtin::image_alpha);
    frame.Line();
    frame.Call(qfl_Script_draw_sprite_special, spr::spr_barrage_count_outline.Ref(), index, x, y, s, s, angle,
               qfl::Real(16777215), alpha);
    frame.Line();
    frame.Call(qfl_Script_draw_sprite_special, qfl::GetBuiltin(self, builtin::sprite_index), index, x, y, s,
               s, angle, qfl::GetBuiltin(self, builtin::image_blend), alpha);
    return frame.Return();
}
