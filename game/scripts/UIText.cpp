// scripts/UIText: the single-line (UIText) and wrapped (UITextExt) text elements, drawn in the
// game's outlined lettering at the element's anchored position, with the default font or, when
// marked for localisation, the current language's font and drawing adjustments.
#include "../Game.h"

#include "UIKit.h"

namespace
{
// Argument n, or `fallback` when it is missing or undefined.
RValue UIText_ArgOr(const qfl::ScriptFrame& frame, int32_t n, const RValue& fallback)
{
    const RValue& value = frame.Arg(n);
    return qfl::IsUndefined(value) ? fallback : value;
}

// Steps 1 to 3 of both Draws: false for an invisible element, which sets nothing; else the font and
// the alignment are set.
bool UIText_Prepare(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::visible))) return false;
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mToLocalize)))
        frame.Call(qfl_Script_draw_set_font_localized);
    else
        frame.Call(fn::draw_set_font, fnt::fnt_main.Ref());
    frame.Line();
    frame.Call(fn::draw_set_halign, qfl::Get(self, var::mTextHAlign));
    frame.Call(fn::draw_set_valign, qfl::Get(self, var::mTextVAlign));
    return true;
}
} // namespace

// function UIText(_text, _scale, _hAlign = fa_center, _vAlign = fa_middle, _toLocalize = false)
//     : UIElement() constructor {
//     static Draw = ...;
//     mTextHAlign = _hAlign; mTextVAlign = _vAlign; mText = _text; mColor = c_white;
//     mScale = _scale; mOutlineOffset = 2; mToLocalize = _toLocalize;
// }
RValue* game::qfl_Script_UIText(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UIText, self, other, result, argc, args);
    cls::UIText.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mTextHAlign, UIText_ArgOr(frame, 2, qfl::Real(1)));
    qfl::Set(self, var::mTextVAlign, UIText_ArgOr(frame, 3, qfl::Real(1)));
    qfl::Set(self, var::mText, frame.Arg(0));
    qfl::Set(self, var::mColor, qfl::Real(0xFFFFFF));
    frame.Line();
    qfl::Set(self, var::mScale, frame.Arg(1));
    qfl::Set(self, var::mOutlineOffset, qfl::Real(2));
    qfl::Set(self, var::mToLocalize, UIText_ArgOr(frame, 4, qfl::Bool(false)));
    return frame.Return();
}

// static Draw = function() {
//     if (!visible) return;
//     if (mToLocalize) draw_set_font_localized(); else draw_set_font(fnt_main);
//     draw_set_halign(mTextHAlign); draw_set_valign(mTextVAlign);
//     if (mToLocalize) draw_outline_text_localized(x, y, mText, mScale, mColor, mOutlineOffset);
//     else draw_outline_text(x, y, mText, mScale, mColor, mOutlineOffset);
// }
RValue* game::qfl_Script_Draw_40_anon_40_100_40_UIText_40_UIText(QFLObject* self, QFLObject* other,
                                                                 RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_100_40_UIText_40_UIText, self, other, result,
                           argc, args);
    if (!UIText_Prepare(frame, self)) return frame.Return();
    frame.Line();
    const CompiledScriptFunction draw = qfl::Truth(qfl::Get(self, var::mToLocalize))
                                            ? qfl_Script_draw_outline_text_localized
                                            : qfl_Script_draw_outline_text;
    frame.Call(draw, qfl::Get(self, var::x), qfl::Get(self, var::y), qfl::Get(self, var::mText),
               qfl::Get(self, var::mScale), qfl::Get(self, var::mColor), qfl::Get(self, var::mOutlineOffset));
    return frame.Return();
}

// function UITextExt(_text, _scale, _sep, _width, _hAlign = fa_center, _vAlign = fa_middle,
//                    _toLocalize = false) : UIElement() constructor {
//     static Draw = ...;
//     mTextHAlign = _hAlign; mTextVAlign = _vAlign; mText = _text; mColor = c_white; mScale = _scale;
//     mSep = _sep; mWidth = _width / mScale; mOutlineOffset = 2; mToLocalize = _toLocalize;
// }
RValue* game::qfl_Script_UITextExt(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UITextExt, self, other, result, argc, args);
    cls::UITextExt.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mTextHAlign, UIText_ArgOr(frame, 4, qfl::Real(1)));
    qfl::Set(self, var::mTextVAlign, UIText_ArgOr(frame, 5, qfl::Real(1)));
    qfl::Set(self, var::mText, frame.Arg(0));
    qfl::Set(self, var::mColor, qfl::Real(0xFFFFFF));
    qfl::Set(self, var::mScale, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::mSep, frame.Arg(2));
    qfl::Set(self, var::mWidth, frame.Arg(3) / qfl::Get(self, var::mScale));
    qfl::Set(self, var::mOutlineOffset, qfl::Real(2));
    qfl::Set(self, var::mToLocalize, UIText_ArgOr(frame, 6, qfl::Bool(false)));
    return frame.Return();
}

// static Draw = function() {
//     if (!visible) return;
//     if (mToLocalize) draw_set_font_localized(); else draw_set_font(fnt_main);
//     draw_set_halign(mTextHAlign); draw_set_valign(mTextVAlign);
//     if (mToLocalize)
//         draw_outline_text_ext_localized(x, y, mText, mSep, mWidth, mScale, mColor, mOutlineOffset);
//     else draw_outline_text_ext(x, y, mText, mSep, mWidth, mScale, mColor, mOutlineOffset);
// }
RValue* game::qfl_Script_Draw_40_anon_40_200_40_UITextExt_40_UIText(QFLObject* self, QFLObject* other,
                                                                    RValue* result, int32_t argc,
                                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_200_40_UITextExt_40_UIText, self, other, result,
                           argc, args);
    if (!UIText_Prepare(frame, self)) return frame.Return();
    frame.Line();
    const CompiledScriptFunction draw = qfl::Truth(qfl::Get(self, var::mToLocalize))
                                            ? qfl_Script_draw_outline_text_ext_localized
                                            : qfl_Script_draw_outline_text_ext;
    frame.Call(draw, qfl::Get(self, var::x), qfl::Get(self, var::y), qfl::Get(self, var::mText),
               qfl::Get(self, var::mSep), qfl::Get(self, var::mWidth), qfl::Get(self, var::mScale),
               qfl::Get(self, var::mColor), qfl::Get(self, var::mOutlineOffset));
    return frame.Return();
}

// scripts/UIText (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_UIText(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_UIText, self, other, result, argc, args);
    return frame.Return();
}
