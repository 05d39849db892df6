// scripts/UIButtonPrompt: a label pairing a button glyph (a frame of a sprite, or none) with a
// localised outlined text, right-aligned (hAnchor 2) or centred (hAnchor 1) on its own x and y.
#include "../Game.h"

#include "UIKit.h"

namespace
{
// The text's lift: none in English (0) and Vietnamese (11), else 8 × mTextScale.
double Prompt_Lift(QFLObject* self)
{
    using namespace game;
    const RValue& locale = qfl::Get(qfl::Global(glob::textManager), var::mLocale);
    if (qfl::Equal(locale, qfl::Real(0)) || qfl::Equal(locale, qfl::Real(11))) return 0;
    return 8 * gametext::Num(qfl::Get(self, var::mTextScale));
}

// The glyph at (gx, y), frame mSpriteImgIndex, scale mSpriteScale.
void Prompt_Glyph(const qfl::Frame& frame, QFLObject* self, const RValue& gx)
{
    using namespace game;
    const RValue& scale = qfl::Get(self, var::mSpriteScale);
    frame.Call(fn::draw_sprite_ext, qfl::Get(self, var::mSprite), qfl::Get(self, var::mSpriteImgIndex), gx,
               qfl::Get(self, var::y), scale, scale, qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
}

void Prompt_Text(const qfl::Frame& frame, QFLObject* self, const RValue& tx, double lift)
{
    using namespace game;
    frame.Call(qfl_Script_draw_outline_text_localized, tx, qfl::Get(self, var::y) + lift,
               qfl::Get(self, var::mText), qfl::Get(self, var::mTextScale), qfl::Get(self, var::mTextColor),
               qfl::Get(self, var::mOutlineOffset));
}
} // namespace

// function UIButtonPrompt(_sprite, _text) : UIElement() constructor {
//     static Draw = ...;
//     mSprite = _sprite; mSpriteScale = 1; mSpriteImgIndex = 0; mTextScale = 1; mTextColor = c_white;
//     mText = _text; mOutlineOffset = 2; hAnchor = 2;
// }
RValue* game::qfl_Script_UIButtonPrompt(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UIButtonPrompt, self, other, result, argc, args);
    cls::UIButtonPrompt.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mSprite, frame.Arg(0));
    qfl::Set(self, var::mSpriteScale, qfl::Real(1));
    qfl::Set(self, var::mSpriteImgIndex, qfl::Real(0));
    qfl::Set(self, var::mTextScale, qfl::Real(1));
    qfl::Set(self, var::mTextColor, qfl::Real(0xFFFFFF));
    frame.Line();
    qfl::Set(self, var::mText, frame.Arg(1));
    qfl::Set(self, var::mOutlineOffset, qfl::Real(2));
    qfl::Set(self, var::hAnchor, qfl::Real(2));
    return frame.Return();
}

// static Draw = function() {
//     var lift = (textManager.mLocale == 0 || textManager.mLocale == 11) ? 0 : 8 * mTextScale;
//     draw_set_font_localized();
//     if (hAnchor == 2) {
//         var gw = 0;
//         if (mSprite != undefined) {
//             gw = sprite_get_width(mSprite) * mSpriteScale;
//             draw_sprite_ext(mSprite, mSpriteImgIndex, x, y, mSpriteScale, mSpriteScale, 0, c_white, 1);
//         }
//         draw_set_halign(fa_right); draw_set_valign(fa_middle);
//         draw_outline_text_localized(x - gw - 4, y + lift, mText, mTextScale, mTextColor, mOutlineOffset);
//     } else if (hAnchor == 1) {
//         draw_set_halign(fa_center); draw_set_valign(fa_middle);
//         var tw = string_width(mText) * mTextScale;
//         if (textManager.mLocale == 7 || textManager.mLocale == 8 || textManager.mLocale == 9) tw *= 0.65;
//         if (mSprite != undefined) {
//             var gw = sprite_get_width(mSprite) * mSpriteScale;
//             draw_sprite_ext(mSprite, mSpriteImgIndex, x + (tw + gw) * 0.5 + 8, y, mSpriteScale,
//             mSpriteScale, 0, c_white, 1); draw_outline_text_localized(x, y + lift, mText, mTextScale,
//             mTextColor, mOutlineOffset);
//         } else draw_outline_text_localized(x + 6, y + lift, mText, mTextScale, mTextColor, mOutlineOffset);
//     }
// }
// (No prompt is made with hAnchor 0; such a prompt draws nothing.)
RValue* game::qfl_Script_Draw_40_anon_40_100_40_UIButtonPrompt_40_UIButtonPrompt(QFLObject* self,
                                                                                 QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_100_40_UIButtonPrompt_40_UIButtonPrompt, self,
                           other, result, argc, args);
    frame.Line();
    const double lift = Prompt_Lift(self);
    frame.Line();
    frame.Call(qfl_Script_draw_set_font_localized);
    const RValue& anchor = qfl::Get(self, var::hAnchor);
    const RValue sprite = qfl::Get(self, var::mSprite);
    const RValue& x = qfl::Get(self, var::x);
    frame.Line();
    if (qfl::Equal(anchor, qfl::Real(2)))
    {
        frame.Line();
        RValue gw = qfl::Real(0);
        if (!qfl::IsUndefined(sprite))
        {
            gw = frame.Call(fn::sprite_get_width, sprite) * qfl::Get(self, var::mSpriteScale);
            Prompt_Glyph(frame, self, x);
        }
        frame.Line();
        frame.Call(fn::draw_set_halign, qfl::Real(2));
        frame.Call(fn::draw_set_valign, qfl::Real(1));
        frame.Line();
        Prompt_Text(frame, self, x - gw - 4, lift);
        return frame.Return();
    }
    frame.Line();
    if (!qfl::Equal(anchor, qfl::Real(1))) return frame.Return();
    frame.Line();
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Call(fn::draw_set_valign, qfl::Real(1));
    frame.Line();
    double tw = gametext::Num(frame.Call(fn::string_width, qfl::Get(self, var::mText))) *
                gametext::Num(qfl::Get(self, var::mTextScale));
    const RValue& locale = qfl::Get(qfl::Global(glob::textManager), var::mLocale);
    if (qfl::Equal(locale, qfl::Real(7)) || qfl::Equal(locale, qfl::Real(8)) ||
        qfl::Equal(locale, qfl::Real(9)))
        tw *= 0.65;
    frame.Line();
    if (!qfl::IsUndefined(sprite))
    {
        const double gw =
            gametext::Num(frame.Call(fn::sprite_get_width, sprite) * qfl::Get(self, var::mSpriteScale));
        Prompt_Glyph(frame, self, x + (tw + gw) * 0.5 + 8);
        Prompt_Text(frame, self, x, lift);
        return frame.Return();
    }
    frame.Line();
    Prompt_Text(frame, self, x + 6, lift);
    return frame.Return();
}

// scripts/UIButtonPrompt (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_UIButtonPrompt(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_UIButtonPrompt, self, other, result, argc, args);
    return frame.Return();
}
