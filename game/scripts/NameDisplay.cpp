// scripts/NameDisplay: a short title label (an item's or a mode's name) that sways on both axes and
// rocks gently, drawn outlined at its element position in its own colour.
#include "../Game.h"

// function NameDisplay() : UIElement() constructor {
//     static PostUpdate = ...; static Draw = ...;
//     mText = "DEFAULT"; mElapsed = 0; mScale = 0.65; mColor = c_white; mAmplitude = [3, 3];
//     mAngleSwayAmt = 5; mUseLocalizedFont = false;
// }
RValue* game::qfl_Script_NameDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_NameDisplay, self, other, result, argc, args);
    cls::NameDisplay.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mText, qfl::Text("DEFAULT"));
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::mScale, qfl::Real(0.65));
    qfl::Set(self, var::mColor, qfl::Real(0xFFFFFF));
    const RValue amplitude = frame.Call(fn::array_create, qfl::Real(2), qfl::Real(3));
    qfl::Set(self, var::mAmplitude, amplitude);
    frame.Line();
    qfl::Set(self, var::mAngleSwayAmt, qfl::Real(5));
    qfl::Set(self, var::mUseLocalizedFont, qfl::Bool(false));
    return frame.Return();
}

// static PostUpdate = function(_arg) { mElapsed += dt2; }
RValue* game::qfl_Script_PostUpdate_40_anon_40_100_40_NameDisplay_40_NameDisplay(QFLObject* self, QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PostUpdate_40_anon_40_100_40_NameDisplay_40_NameDisplay, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    return frame.Return();
}

// static Draw = function() {
//     if (mUseLocalizedFont) draw_set_font_localized(); else draw_set_font(fnt_main);
//     draw_set_halign(fa_center); draw_set_valign(fa_middle);
//     gpu_set_blendmode_ext_sepalpha(bm_src_alpha, bm_inv_src_alpha, bm_src_alpha, bm_one);
//     draw_set_colour(c_white); draw_set_alpha(1);
//     var e = mElapsed;
//     var px = x + sin(2.2 * e + 0.1) * mAmplitude[0], py = y + sin(2 * e) * mAmplitude[1];
//     var angle = mAngleSwayAmt * sin(5 * (e - 0.3));
//     if (mUseLocalizedFont) draw_outline_text_localized(px, py, mText, mScale, mColor, 2, 0x1A1A1A, angle);
//     else draw_outline_text(px, py, mText, mScale, mColor, 2, 0x1A1A1A, angle);
// }
RValue* game::qfl_Script_Draw_40_anon_40_200_40_NameDisplay_40_NameDisplay(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_200_40_NameDisplay_40_NameDisplay, self, other, result,
                           argc, args);
    const bool localized = qfl::Truth(qfl::Get(self, var::mUseLocalizedFont));
    frame.Line();
    if (localized)
        frame.Call(qfl_Script_draw_set_font_localized);
    else
        frame.Call(fn::draw_set_font, fnt::fnt_main.Ref());
    frame.Line();
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Call(fn::draw_set_valign, qfl::Real(1));
    frame.Line();
    frame.Call(fn::gpu_set_blendmode_ext_sepalpha, qfl::Real(5), qfl::Real(6), qfl::Real(5), qfl::Real(11));
    frame.Line();
    frame.Call(fn::draw_set_colour, qfl::Real(0xFFFFFF));
    frame.Call(fn::draw_set_alpha, qfl::Real(1));
    frame.Line();
    const RValue e = qfl::Get(self, var::mElapsed);
    const RValue amplitude = qfl::Get(self, var::mAmplitude);
    frame.Line();
    const RValue px = qfl::Get(self, var::x) + frame.Call(fn::sin, e * 2.2 + 0.1) *
                                                   frame.Call(fn::array_get, amplitude, qfl::Real(0));
    const RValue py =
        qfl::Get(self, var::y) + frame.Call(fn::sin, e * 2.0) * frame.Call(fn::array_get, amplitude, qfl::Real(1));
    frame.Line();
    const RValue angle = qfl::Get(self, var::mAngleSwayAmt) * frame.Call(fn::sin, (e - 0.3) * 5.0);
    frame.Line();
    if (localized)
        frame.Call(qfl_Script_draw_outline_text_localized, px, py, qfl::Get(self, var::mText),
                   qfl::Get(self, var::mScale), qfl::Get(self, var::mColor), qfl::Real(2), qfl::Real(0x1A1A1A), angle);
    else
        frame.Call(qfl_Script_draw_outline_text, px, py, qfl::Get(self, var::mText), qfl::Get(self, var::mScale),
                   qfl::Get(self, var::mColor), qfl::Real(2), qfl::Real(0x1A1A1A), angle);
    return frame.Return();
}

// scripts/NameDisplay (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_NameDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_NameDisplay, self, other, result, argc, args);
    return frame.Return();
}
