// scripts/TitleDisplay: a screen's title line, outlined in the locale's font, swaying within ±2
// pixels across and ±1.8 down on two slightly different periods, with a soft drop shadow in English.
#include "../Game.h"

#include <cmath>

#include "UIKit.h"

// function TitleDisplay() : UIElement() constructor {
//     static PostUpdate = ...; static Draw = ...;
//     mText = "DEFAULT"; mElapsed = 0; mSway = [0, 0]; mHAlign = fa_left; mVAlign = fa_top;
//     mScale = 1; mDrawShadow = true; mColor = 0x24CBDD;
// }
RValue* game::qfl_Script_TitleDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TitleDisplay, self, other, result, argc, args);
    cls::TitleDisplay.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mText, qfl::Text("DEFAULT"));
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::mSway, frame.Call(fn::array_create, qfl::Real(2), qfl::Real(0)));
    qfl::Set(self, var::mHAlign, qfl::Real(0));
    qfl::Set(self, var::mVAlign, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mScale, qfl::Real(1));
    qfl::Set(self, var::mDrawShadow, qfl::Bool(true));
    qfl::Set(self, var::mColor, qfl::Real(0x24CBDD));
    return frame.Return();
}

// static PostUpdate = function(_arg) {
//     mElapsed += dt2 * 2;
//     mSway[0] = sin(mElapsed) * 2; mSway[1] = sin(mElapsed * 1.12) * 1.8;
// }
RValue* game::qfl_Script_PostUpdate_40_anon_40_100_40_TitleDisplay_40_TitleDisplay(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PostUpdate_40_anon_40_100_40_TitleDisplay_40_TitleDisplay, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2) * 2.0);
    frame.Line();
    const double elapsed = gametext::Num(qfl::Get(self, var::mElapsed));
    const RValue sway = qfl::Get(self, var::mSway);
    frame.Call(fn::array_set, sway, qfl::Real(0), qfl::Real(std::sin(elapsed) * 2));
    frame.Call(fn::array_set, sway, qfl::Real(1), qfl::Real(std::sin(elapsed * 1.12) * 1.8));
    return frame.Return();
}

// static Draw = function() {
//     if (!visible) return;
//     draw_set_font_localized(); draw_set_halign(mHAlign); draw_set_valign(mVAlign);
//     if (textManager.mLocale == 0 && mDrawShadow)
//         draw_text_transformed_color(x + 6 + mSway[0], y + 4 + mSway[1], mText, mScale, mScale, 0,
//                                     0x1A1A1A, 0x1A1A1A, 0x1A1A1A, 0x1A1A1A, 0.25);
//     draw_outline_text_localized(x + mSway[0], y + mSway[1], mText, mScale, mColor);
// }
RValue* game::qfl_Script_Draw_40_anon_40_200_40_TitleDisplay_40_TitleDisplay(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_200_40_TitleDisplay_40_TitleDisplay, self, other,
                           result, argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::visible))) return frame.Return();
    frame.Line();
    frame.Call(qfl_Script_draw_set_font_localized);
    frame.Call(fn::draw_set_halign, qfl::Get(self, var::mHAlign));
    frame.Call(fn::draw_set_valign, qfl::Get(self, var::mVAlign));
    const RValue sway = qfl::Get(self, var::mSway);
    const RValue sx = frame.Call(fn::array_get, sway, qfl::Real(0));
    const RValue sy = frame.Call(fn::array_get, sway, qfl::Real(1));
    const RValue& scale = qfl::Get(self, var::mScale);
    const RValue text = qfl::Get(self, var::mText);
    frame.Line();
    if (qfl::Equal(qfl::Get(qfl::Global(glob::textManager), var::mLocale), qfl::Real(0)) &&
        qfl::Truth(qfl::Get(self, var::mDrawShadow)))
    {
        const RValue dark = qfl::Real(0x1A1A1A);
        frame.Call(fn::draw_text_transformed_color, qfl::Get(self, var::x) + 6 + sx,
                   qfl::Get(self, var::y) + 4 + sy, text, scale, scale, qfl::Real(0), dark, dark, dark, dark,
                   qfl::Real(0.25));
    }
    frame.Line();
    frame.Call(qfl_Script_draw_outline_text_localized, qfl::Get(self, var::x) + sx,
               qfl::Get(self, var::y) + sy, text, scale, qfl::Get(self, var::mColor));
    return frame.Return();
}

// scripts/TitleDisplay (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_TitleDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_TitleDisplay, self, other, result, argc, args);
    return frame.Return();
}
