// scripts/ScoreDisplay: the big score number of the play panel. It keeps the score as text, pops
// from 1.5 times its size back to 1 whenever the score is set, pulses with the beat (a factor the
// owner sets and Update relaxes back to 1 on real time) and sways in a slow loop on game time.
#include "../Game.h"

// function ScoreDisplay() constructor {
//     static SetDisplay = ...; static Update = ...; static Draw = ...;
//     mScoreText = "0";
//     mTextColor = 3163848;
//     mScale = 1;
//     _elapsed = 0;
//     _scale = 1;
//     _additionalScale = 1;
// }
RValue* game::qfl_Script_ScoreDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ScoreDisplay, self, other, result, argc, args);
    cls::ScoreDisplay.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mScoreText, qfl::Text("0"));
    frame.Line();
    qfl::Set(self, var::mTextColor, qfl::Real(3163848));
    frame.Line();
    qfl::Set(self, var::mScale, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::_elapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::_scale, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::_additionalScale, qfl::Real(1));
    return frame.Return();
}

// static SetDisplay = function(score) {
//     mScoreText = string(score);
//     DoTween(self, EaseOutBack, 0, 0.4, "_scale", 1.5, 1);
// }
RValue* game::qfl_Script_SetDisplay_40_anon_40_100_40_ScoreDisplay_40_ScoreDisplay(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetDisplay_40_anon_40_100_40_ScoreDisplay_40_ScoreDisplay, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mScoreText, frame.Call(fn::string, frame.Arg(0)));
    frame.Line();
    RValue ease;
    qfl::MakeMethod(&ease, qfl_Script_EaseOutBack, nullptr);
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0), qfl::Real(0.4), qfl::Text("_scale"),
               qfl::Real(1.5), qfl::Real(1));
    return frame.Return();
}

// static Update = function() {
//     _additionalScale += (1 - _additionalScale) * dt2 * 5;
// }
RValue* game::qfl_Script_Update_40_anon_40_200_40_ScoreDisplay_40_ScoreDisplay(QFLObject* self, QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_200_40_ScoreDisplay_40_ScoreDisplay, self, other,
                           result, argc, args);
    frame.Line();
    const RValue pulse = qfl::Get(self, var::_additionalScale);
    qfl::Set(self, var::_additionalScale, pulse + (qfl::Real(1) - pulse) * qfl::Global(glob::dt2) * 5);
    return frame.Return();
}

// static Draw = function(x, y, scale) {
//     if (scale == undefined) scale = 3;
//     _elapsed += dt * 2;
//     var ox = sin(_elapsed) * scale;
//     var oy = sin((_elapsed + 0.55) * 1.12) * scale;
//     draw_set_font(fnt_main);
//     draw_set_valign(fa_middle);
//     draw_set_halign(fa_center);
//     draw_set_colour(mTextColor);
//     var s = scale * 2.25 * _scale * _additionalScale * mScale;
//     draw_text_transformed((x + 3) * scale + ox, y * scale + oy, mScoreText, s, s, 0);
//     draw_set_colour(c_white);
//     draw_set_valign(fa_top);
// }
RValue* game::qfl_Script_Draw_40_anon_40_300_40_ScoreDisplay_40_ScoreDisplay(QFLObject* self, QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_300_40_ScoreDisplay_40_ScoreDisplay, self, other,
                           result, argc, args);
    RValue scale = frame.Arg(2);
    frame.Line();
    if (qfl::IsUndefined(scale)) scale = qfl::Real(3);
    frame.Line();
    qfl::Set(self, var::_elapsed, qfl::Get(self, var::_elapsed) + qfl::Global(glob::dt) * 2);
    const RValue elapsed = qfl::Get(self, var::_elapsed);
    frame.Line();
    const RValue ox = frame.Call(fn::sin, elapsed) * scale;
    frame.Line();
    const RValue oy = frame.Call(fn::sin, (elapsed + 0.55) * 1.12) * scale;
    frame.Line();
    frame.Call(fn::draw_set_font, fnt::fnt_main.Ref());
    frame.Call(fn::draw_set_valign, qfl::Real(1));
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Call(fn::draw_set_colour, qfl::Get(self, var::mTextColor));
    frame.Line();
    const RValue s = scale * 2.25 * qfl::Get(self, var::_scale) * qfl::Get(self, var::_additionalScale) *
                     qfl::Get(self, var::mScale);
    frame.Line();
    frame.Call(fn::draw_text_transformed, (frame.Arg(0) + 3) * scale + ox, frame.Arg(1) * scale + oy,
               qfl::Get(self, var::mScoreText), s, s, qfl::Real(0));
    frame.Line();
    frame.Call(fn::draw_set_colour, qfl::Real(0xFFFFFF));
    frame.Call(fn::draw_set_valign, qfl::Real(0));
    return frame.Return();
}

// scripts/ScoreDisplay (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_ScoreDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ScoreDisplay, self, other, result, argc, args);
    return frame.Return();
}
