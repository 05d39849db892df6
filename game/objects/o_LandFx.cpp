// objects/o_LandFx: one of the two dust clouds of the player's landing, drawn dark over a warm glow
// that grows with the rotodiscs cleared in that jump. The spawner sets its side, the glow's switch
// and its scale.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// event_inherited();
// mDrawShadow = false;
// mShadowScale = 1.2;
// Start = function() { ... };
// Draw = function() { ... };
void game::qfl_Object_o_LandFx_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_LandFx_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    qfl::Set(self, var::mDrawShadow, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mShadowScale, qfl::Real(1.2));
    frame.Line();
    effectkit::Bind(self, var::Start, qfl_Script_o_LandFx_Start);
    frame.Line();
    effectkit::Bind(self, var::Draw, qfl_Script_o_LandFx_Draw);
}

// function() {
//     mDrawShadow = false;
//     mShadowScale = 1.2;
//     image_index = 0;
// }
RValue* game::qfl_Script_o_LandFx_Start(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_LandFx_Start, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mDrawShadow, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mShadowScale, qfl::Real(1.2));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    return frame.Return();
}

// function() {
//     if (mDrawShadow)
//         draw_sprite_special(spr_land_fx_glow, image_index, x + 3 * sign(image_xscale), y,
//                             image_xscale * mShadowScale, image_yscale * mShadowScale, image_angle,
//                             3175624, image_alpha);
//     draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle,
//                         1710618, image_alpha);
// }
RValue* game::qfl_Script_o_LandFx_Draw(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_LandFx_Draw, self, other, result, argc, args);
    constexpr double kGlow = 3175624; // #C87430
    constexpr double kDust = 1710618; // #1A1A1A
    const RValue frameIndex = qfl::GetBuiltin(self, builtin::image_index);
    const RValue x = qfl::GetBuiltin(self, builtin::x), y = qfl::GetBuiltin(self, builtin::y);
    const RValue xscale = qfl::GetBuiltin(self, builtin::image_xscale);
    const RValue yscale = qfl::GetBuiltin(self, builtin::image_yscale);
    const RValue angle = qfl::GetBuiltin(self, builtin::image_angle);
    const RValue alpha = qfl::GetBuiltin(self, builtin::image_alpha);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mDrawShadow)))
    {
        const RValue scale = qfl::Get(self, var::mShadowScale);
        frame.Call(qfl_Script_draw_sprite_special, spr::spr_land_fx_glow.Ref(), frameIndex,
                   x + qfl::Real(3) * frame.Call(fn::sign, xscale), y, xscale * scale, yscale * scale, angle,
                   qfl::Real(kGlow), alpha);
    }
    frame.Line();
    frame.Call(qfl_Script_draw_sprite_special, qfl::GetBuiltin(self, builtin::sprite_index), frameIndex, x, y,
               xscale, yscale, angle, qfl::Real(kDust), alpha);
    return frame.Return();
}
