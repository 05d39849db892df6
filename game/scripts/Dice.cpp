// scripts/Dice: the spinning die that stands for a random choice. Every draw stacks the die's
// horizontal slices, turned by the die's angle, into an off-screen surface, then puts the surface on
// screen squashed to three quarters of its height, over eight dark copies drawn through the
// silhouette shader that make its rim. The surface is made again whenever the graphics system has
// dropped it, and Cleanup frees it and forgets it, so a second Cleanup never frees a surface the
// engine has since given to someone else.
#include "../Game.h"

namespace
{
constexpr double kDiceRim = 0x1A1A1A, kDiceWhite = 0xFFFFFF;
// The rim copies' offsets in surface pixels: the four sides, then the four diagonals.
constexpr double kDiceRimOffsets[8][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
} // namespace

// function Dice() constructor {
//     static Cleanup = ...; static Draw = ...;
//     mSurfaceW = 160;
//     mSurfaceH = 160;
//     mSurface = -4;
//     mAngle = 0;
//     mScale = 0.8;
// }
RValue* game::qfl_Script_Dice(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Dice, self, other, result, argc, args);
    cls::Dice.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mSurfaceW, qfl::Real(160));
    frame.Line();
    qfl::Set(self, var::mSurfaceH, qfl::Real(160));
    frame.Line();
    qfl::Set(self, var::mSurface, qfl::Real(-4));
    frame.Line();
    qfl::Set(self, var::mAngle, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mScale, qfl::Real(0.8));
    return frame.Return();
}

// static Cleanup = function() {
//     if (surface_exists(mSurface)) surface_free(mSurface);
//     mSurface = -4;
// }
RValue* game::qfl_Script_Cleanup_40_anon_40_100_40_Dice_40_Dice(QFLObject* self, QFLObject* other, RValue* result,
                                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Cleanup_40_anon_40_100_40_Dice_40_Dice, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::mSurface))))
        frame.Call(fn::surface_free, qfl::Get(self, var::mSurface));
    frame.Line();
    qfl::Set(self, var::mSurface, qfl::Real(-4));
    return frame.Return();
}

// static Draw = function() {
//     mAngle += dt2 * 90;
//     if (mAngle >= 360) mAngle -= 360;
//     if (!surface_exists(mSurface)) mSurface = surface_create(mSurfaceW, mSurfaceH);
//     surface_set_target(mSurface);
//     draw_clear_alpha(c_black, 0);
//     var cx = mSurfaceW / 2, cy = mSurfaceH - 60;
//     for (var i = 0; i < sprite_get_number(spr_dice); i++)
//         draw_sprite_ext(spr_dice, i, cx, cy - 2.5 * i, 3, 3, mAngle, c_white, 1);
//     surface_reset_target();
//     shader_set(sh_Silhouette);
//     static offsets = [[-2, 0], [2, 0], [0, -2], [0, 2], [-1, -1], [1, 1], [1, -1], [-1, 1]];
//     for (var j = 0; j < 8; j++)
//         draw_surface_ext(mSurface, x - (mSurfaceW / 2 + offsets[j][0] * 1.5) * mScale,
//                          y - (mSurfaceH / 2 + offsets[j][1] * 1.5) * mScale, mScale, 0.75 * mScale, 0,
//                          0x1A1A1A, 1);
//     shader_reset();
//     draw_surface_ext(mSurface, x - mSurfaceW / 2 * mScale, y - mSurfaceH / 2 * mScale, mScale,
//                      0.75 * mScale, 0, c_white, 1);
// }
RValue* game::qfl_Script_Draw_40_anon_40_200_40_Dice_40_Dice(QFLObject* self, QFLObject* other, RValue* result,
                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_200_40_Dice_40_Dice, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mAngle, qfl::Get(self, var::mAngle) + qfl::Global(glob::dt2) * 90.0);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mAngle), qfl::Real(360)))
        qfl::Set(self, var::mAngle, qfl::Get(self, var::mAngle) - 360.0);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::mSurface))))
        qfl::Set(self, var::mSurface,
                 frame.Call(fn::surface_create, qfl::Get(self, var::mSurfaceW), qfl::Get(self, var::mSurfaceH)));
    frame.Line();
    const RValue surface = qfl::Get(self, var::mSurface);
    frame.Call(fn::surface_set_target, surface);
    frame.Line();
    frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(0));
    frame.Line();
    const RValue w = qfl::Get(self, var::mSurfaceW);
    const RValue h = qfl::Get(self, var::mSurfaceH);
    const RValue cx = w / 2.0;
    const RValue cy = h - 60.0;
    const RValue angle = qfl::Get(self, var::mAngle);
    frame.Line();
    for (int32_t i = 0; qfl::Less(qfl::Real(i), frame.Call(fn::sprite_get_number, spr::spr_dice.Ref())); ++i)
        frame.Call(fn::draw_sprite_ext, spr::spr_dice.Ref(), qfl::Real(i), cx, cy - 2.5 * i, qfl::Real(3),
                   qfl::Real(3), angle, qfl::Real(kDiceWhite), qfl::Real(1));
    frame.Line();
    frame.Call(fn::surface_reset_target);
    frame.Line();
    frame.Call(fn::shader_set, sh::sh_Silhouette.Ref());
    const RValue x = qfl::Get(self, var::x);
    const RValue y = qfl::Get(self, var::y);
    const RValue scale = qfl::Get(self, var::mScale);
    frame.Line();
    for (const auto& offset : kDiceRimOffsets)
        frame.Call(fn::draw_surface_ext, surface, x - (w / 2.0 + offset[0] * 1.5) * scale,
                   y - (h / 2.0 + offset[1] * 1.5) * scale, scale, scale * 0.75, qfl::Real(0), qfl::Real(kDiceRim),
                   qfl::Real(1));
    frame.Line();
    frame.Call(fn::shader_reset);
    frame.Line();
    frame.Call(fn::draw_surface_ext, surface, x - w / 2.0 * scale, y - h / 2.0 * scale, scale, scale * 0.75,
               qfl::Real(0), qfl::Real(kDiceWhite), qfl::Real(1));
    return frame.Return();
}

// scripts/Dice (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_Dice(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_Dice, self, other, result, argc, args);
    return frame.Return();
}
