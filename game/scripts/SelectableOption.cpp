// scripts/SelectableOption: the two kinds of entry of the options menu. A SelectableOption is one
// line of localised outlined text with an action; highlighted, it grows, rises, wobbles and is
// framed by two bobbing arrows. A MeterOption is a caption over a meter (frame, fill and knob)
// showing a value from 0 to 1. The wobble follows the highlight with a delay: it jumps to full
// strength and fades out over a third of a second of gameplay time.
#include "../Game.h"

#include <cmath>

#include "UIKit.h"

namespace
{
constexpr double kOption_Dark = 0x1A1A1A;
constexpr double kOption_White = 0xFFFFFF;

// mElapsed += dt; mActiveElapsed = 1 while highlighted, else it falls by 3 × dt to no less than 0.
void Option_Age(QFLObject* self)
{
    using namespace game;
    const RValue& dt = qfl::Global(glob::dt);
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt);
    if (qfl::Truth(qfl::Get(self, var::mIsHighlighted)))
    {
        qfl::Set(self, var::mActiveElapsed, qfl::Real(1));
        return;
    }
    RValue strength = qfl::Get(self, var::mActiveElapsed) - qfl::Real(3) * dt;
    if (qfl::Less(strength, qfl::Real(0))) strength = qfl::Real(0);
    qfl::Set(self, var::mActiveElapsed, strength);
}

// The text's place on screen with its wobble: the view position + (x, y), moved by
// (sin(mElapsed × 20), sin(mElapsed × 20 + 0.2)) × 0.5 × mActiveElapsed.
struct Option_Place
{
    double px, py, dx, dy;
};
Option_Place Option_Where(const qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Call(qfl_Script_draw_set_font_localized);
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Call(fn::draw_set_valign, qfl::Real(0));
    const double elapsed = gametext::Num(qfl::Get(self, var::mElapsed));
    const double strength = gametext::Num(qfl::Get(self, var::mActiveElapsed));
    const RValue camera = uikit::Camera(self);
    return {gametext::Num(frame.Call(fn::camera_get_view_x, camera)) + gametext::Num(qfl::Get(self, var::x)),
            gametext::Num(frame.Call(fn::camera_get_view_y, camera)) + gametext::Num(qfl::Get(self, var::y)),
            std::sin(elapsed * 20) * 0.5 * strength, std::sin(elapsed * 20 + 0.2) * 0.5 * strength};
}

// The shadow 3 below, then the text in its highlight or default colour.
void Option_DrawText(const qfl::Frame& frame, QFLObject* self, const Option_Place& at, const RValue& text,
                     const RValue& scale)
{
    using namespace game;
    const double lift = gametext::Num(qfl::Get(self, var::mTextOffsetY));
    frame.Call(qfl_Script_draw_outline_text_localized, qfl::Real(at.px + at.dx),
               qfl::Real(at.py + 3 + at.dy + lift), text, scale, qfl::Real(kOption_Dark), qfl::Real(2),
               qfl::Real(kOption_Dark));
    const RValue colour = qfl::Truth(qfl::Get(self, var::mIsHighlighted))
                              ? qfl::Get(self, var::mHighlightColor)
                              : qfl::Get(self, var::mDefaultColor);
    frame.Call(qfl_Script_draw_outline_text_localized, qfl::Real(at.px + at.dx),
               qfl::Real(at.py + at.dy + lift), text, scale, colour);
}

// The per-instance handlers and the no-op callables, bound to their option.
void Option_Bind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}
} // namespace

// function SelectableOption() : UIElement() constructor {
//     static PostUpdate = ...; static GetStringWidth = ...; static GetStringHeight = ...; static Draw = ...;
//     mScale = 1; mText = "DEFAULT"; mIsHighlighted = false; mDrawArrows = true; mTextOffsetY = 0;
//     mElapsed = 1; mActiveElapsed = 0; mInnerScale = 0.6; mDefaultColor = 0xABBEA3;
//     mHighlightColor = 0x24CBDD; mTag = ""; OnSelected = function() {};
//     OnHighlight = function() { mIsHighlighted = true; mScale = 1.2; mTextOffsetY = -3; };
//     OnUnhighlight = function() { mIsHighlighted = false; mScale = 1; mTextOffsetY = 0; };
// }
RValue* game::qfl_Script_SelectableOption(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SelectableOption, self, other, result, argc, args);
    cls::SelectableOption.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mScale, qfl::Real(1));
    qfl::Set(self, var::mText, qfl::Text("DEFAULT"));
    qfl::Set(self, var::mIsHighlighted, qfl::Bool(false));
    qfl::Set(self, var::mDrawArrows, qfl::Bool(true));
    qfl::Set(self, var::mTextOffsetY, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(1));
    qfl::Set(self, var::mActiveElapsed, qfl::Real(0));
    qfl::Set(self, var::mInnerScale, qfl::Real(0.6));
    qfl::Set(self, var::mDefaultColor, qfl::Real(0xABBEA3));
    frame.Line();
    qfl::Set(self, var::mHighlightColor, qfl::Real(0x24CBDD));
    qfl::Set(self, var::mTag, qfl::Text(""));
    Option_Bind(self, var::OnSelected, qfl_Script_ui_noop);
    frame.Line();
    Option_Bind(self, var::OnHighlight, qfl_Script_SelectableOption_OnHighlight);
    frame.Line();
    Option_Bind(self, var::OnUnhighlight, qfl_Script_SelectableOption_OnUnhighlight);
    return frame.Return();
}

// OnHighlight = function() { mIsHighlighted = true; mScale = 1.2; mTextOffsetY = -3; };
RValue* game::qfl_Script_SelectableOption_OnHighlight(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SelectableOption_OnHighlight, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mIsHighlighted, qfl::Bool(true));
    qfl::Set(self, var::mScale, qfl::Real(1.2));
    qfl::Set(self, var::mTextOffsetY, qfl::Real(-3));
    return frame.Return();
}

// OnUnhighlight = function() { mIsHighlighted = false; mScale = 1; mTextOffsetY = 0; };
RValue* game::qfl_Script_SelectableOption_OnUnhighlight(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SelectableOption_OnUnhighlight, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mIsHighlighted, qfl::Bool(false));
    qfl::Set(self, var::mScale, qfl::Real(1));
    qfl::Set(self, var::mTextOffsetY, qfl::Real(0));
    return frame.Return();
}

// static PostUpdate = function(_arg) {
//     mElapsed += dt;
//     if (mIsHighlighted) mActiveElapsed = 1; else mActiveElapsed = max(mActiveElapsed - 3 * dt, 0);
// }
RValue* game::qfl_Script_PostUpdate_40_anon_40_100_40_SelectableOption_40_SelectableOption(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PostUpdate_40_anon_40_100_40_SelectableOption_40_SelectableOption,
                           self, other, result, argc, args);
    frame.Line();
    Option_Age(self);
    return frame.Return();
}

// static GetStringWidth = function(_text) {
//     return string_width(_text) * mInnerScale * mScale * get_outline_text_localized_inner_scale();
// }
RValue* game::qfl_Script_GetStringWidth_40_anon_40_200_40_SelectableOption_40_SelectableOption(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_GetStringWidth_40_anon_40_200_40_SelectableOption_40_SelectableOption, self, other,
        result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::string_width, frame.Arg(0)) * qfl::Get(self, var::mInnerScale) *
                        qfl::Get(self, var::mScale) *
                        frame.Call(qfl_Script_get_outline_text_localized_inner_scale));
}

// static GetStringHeight = function(_text) {
//     return string_height_ext(_text, 0, 1000) * mInnerScale * mScale
//            * get_outline_text_localized_inner_scale() * get_outline_text_localized_height_offset();
// }
RValue* game::qfl_Script_GetStringHeight_40_anon_40_300_40_SelectableOption_40_SelectableOption(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_GetStringHeight_40_anon_40_300_40_SelectableOption_40_SelectableOption, self, other,
        result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::string_height_ext, frame.Arg(0), qfl::Real(0), qfl::Real(1000)) *
                        qfl::Get(self, var::mInnerScale) * qfl::Get(self, var::mScale) *
                        frame.Call(qfl_Script_get_outline_text_localized_inner_scale) *
                        frame.Call(qfl_Script_get_outline_text_localized_height_offset));
}

// static Draw = function() {
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_top);
//     var dx = sin(mElapsed * 20) * 0.5 * mActiveElapsed, dy = sin(mElapsed * 20 + 0.2) * 0.5 *
//     mActiveElapsed; var px = camera_get_view_x(view_camera[0]) + x, py = camera_get_view_y(view_camera[0])
//     + y; draw_outline_text_localized(px + dx, py + 3 + dy + mTextOffsetY, mText, mInnerScale * mScale,
//                                 0x1A1A1A, 2, 0x1A1A1A);
//     draw_outline_text_localized(px + dx, py + dy + mTextOffsetY, mText, mInnerScale * mScale,
//                                 mIsHighlighted ? mHighlightColor : mDefaultColor);
//     if (mIsHighlighted && mDrawArrows) {
//         var w = GetStringWidth(mText);
//         var h = get_outline_text_localized_offset_y() * mInnerScale * mScale *
//         get_outline_text_localized_inner_scale(); var ay = py + 7 + h, bob = sin(mElapsed * 10);
//         draw_sprite_ext(spr_option_arrow, 0, px - w / 2 + bob, ay, 1, 1, 0, c_white, 1);
//         draw_sprite_ext(spr_option_arrow, 0, px + w / 2 - 1 - bob, ay, -1, 1, 0, c_white, 1);
//     }
// }
RValue* game::qfl_Script_Draw_40_anon_40_400_40_SelectableOption_40_SelectableOption(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_400_40_SelectableOption_40_SelectableOption, self,
                           other, result, argc, args);
    frame.Line();
    const Option_Place at = Option_Where(frame, self);
    frame.Line();
    const RValue scale = qfl::Get(self, var::mInnerScale) * qfl::Get(self, var::mScale);
    const RValue text = qfl::Get(self, var::mText);
    Option_DrawText(frame, self, at, text, scale);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mIsHighlighted)) || !qfl::Truth(qfl::Get(self, var::mDrawArrows)))
        return frame.Return();
    frame.Line();
    const double w = gametext::Num(frame.CallMember(self, var::GetStringWidth, text));
    const double h = gametext::Num(frame.Call(qfl_Script_get_outline_text_localized_offset_y) * scale *
                                   frame.Call(qfl_Script_get_outline_text_localized_inner_scale));
    frame.Line();
    const double arrowY = at.py + 7 + h;
    const double bob = std::sin(gametext::Num(qfl::Get(self, var::mElapsed)) * 10);
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_option_arrow.Ref(), qfl::Real(0), qfl::Real(at.px - w / 2 + bob),
               qfl::Real(arrowY), qfl::Real(1), qfl::Real(1), qfl::Real(0), qfl::Real(kOption_White),
               qfl::Real(1));
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_option_arrow.Ref(), qfl::Real(0),
               qfl::Real(at.px + w / 2 - 1 - bob), qfl::Real(arrowY), qfl::Real(-1), qfl::Real(1),
               qfl::Real(0), qfl::Real(kOption_White), qfl::Real(1));
    return frame.Return();
}

// function MeterOption() : UIElement() constructor {
//     static PostUpdate = ...; static Draw = ...;
//     mCaption = "DEFAULT"; mIsHighlighted = false; mDefaultColor = 0xABBEA3; mHighlightColor = 0x24CBDD;
//     mTextOffsetY = 0; mElapsed = 1; mActiveElapsed = 0; mInnerScale = 0.5; mTag = "";
//     OnValueChanged = function() {}; mProgress = 1; mProgressColor = 0x27ABD7;
//     mBaseSprite = spr_meter_base; mBaseOffsetX = -sprite_get_width(mBaseSprite) / 2;
//     mSlideOffset = [2, 2]; mSlideWidth = sprite_get_width(mBaseSprite) - 2 * mSlideOffset[0];
//     mKnobSprite = spr_meter_knob; mKnobOffsetY = 4; mKnobPos = [0, 0];
//     OnHighlight = function() { mIsHighlighted = true; mTextOffsetY = -3; };
//     OnUnhighlight = function() { mIsHighlighted = false; mTextOffsetY = 0; };
// }
RValue* game::qfl_Script_MeterOption(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MeterOption, self, other, result, argc, args);
    cls::MeterOption.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mCaption, qfl::Text("DEFAULT"));
    qfl::Set(self, var::mIsHighlighted, qfl::Bool(false));
    qfl::Set(self, var::mDefaultColor, qfl::Real(0xABBEA3));
    qfl::Set(self, var::mHighlightColor, qfl::Real(0x24CBDD));
    frame.Line();
    qfl::Set(self, var::mTextOffsetY, qfl::Real(0));
    qfl::Set(self, var::mElapsed, qfl::Real(1));
    qfl::Set(self, var::mActiveElapsed, qfl::Real(0));
    qfl::Set(self, var::mInnerScale, qfl::Real(0.5));
    qfl::Set(self, var::mTag, qfl::Text(""));
    frame.Line();
    Option_Bind(self, var::OnValueChanged, qfl_Script_ui_noop);
    qfl::Set(self, var::mProgress, qfl::Real(1));
    qfl::Set(self, var::mProgressColor, qfl::Real(0x27ABD7));
    frame.Line();
    qfl::Set(self, var::mBaseSprite, spr::spr_meter_base.Ref());
    const RValue baseWidth = frame.Call(fn::sprite_get_width, qfl::Get(self, var::mBaseSprite));
    qfl::Set(self, var::mBaseOffsetX, qfl::Real(-gametext::Num(baseWidth) / 2));
    frame.Line();
    const RValue slide = frame.Call(fn::array_create, qfl::Real(2), qfl::Real(2));
    qfl::Set(self, var::mSlideOffset, slide);
    qfl::Set(self, var::mSlideWidth,
             baseWidth - qfl::Real(2) * frame.Call(fn::array_get, slide, qfl::Real(0)));
    frame.Line();
    qfl::Set(self, var::mKnobSprite, spr::spr_meter_knob.Ref());
    qfl::Set(self, var::mKnobOffsetY, qfl::Real(4));
    qfl::Set(self, var::mKnobPos, frame.Call(fn::array_create, qfl::Real(2), qfl::Real(0)));
    frame.Line();
    Option_Bind(self, var::OnHighlight, qfl_Script_MeterOption_OnHighlight);
    frame.Line();
    Option_Bind(self, var::OnUnhighlight, qfl_Script_MeterOption_OnUnhighlight);
    return frame.Return();
}

// OnHighlight = function() { mIsHighlighted = true; mTextOffsetY = -3; };
RValue* game::qfl_Script_MeterOption_OnHighlight(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MeterOption_OnHighlight, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mIsHighlighted, qfl::Bool(true));
    qfl::Set(self, var::mTextOffsetY, qfl::Real(-3));
    return frame.Return();
}

// OnUnhighlight = function() { mIsHighlighted = false; mTextOffsetY = 0; };
RValue* game::qfl_Script_MeterOption_OnUnhighlight(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MeterOption_OnUnhighlight, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mIsHighlighted, qfl::Bool(false));
    qfl::Set(self, var::mTextOffsetY, qfl::Real(0));
    return frame.Return();
}

// static PostUpdate = function(_arg) {
//     var fill = mProgress * mSlideWidth;
//     mKnobPos[0] = x + mSlideOffset[0] + mBaseOffsetX + fill; mKnobPos[1] = y + mKnobOffsetY;
//     <mElapsed and mActiveElapsed as SelectableOption>
// }
RValue* game::qfl_Script_PostUpdate_40_anon_40_700_40_MeterOption_40_SelectableOption(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PostUpdate_40_anon_40_700_40_MeterOption_40_SelectableOption,
                           self, other, result, argc, args);
    frame.Line();
    const RValue fill = qfl::Get(self, var::mProgress) * qfl::Get(self, var::mSlideWidth);
    frame.Line();
    const RValue knob = qfl::Get(self, var::mKnobPos);
    const RValue slideX = frame.Call(fn::array_get, qfl::Get(self, var::mSlideOffset), qfl::Real(0));
    frame.Call(fn::array_set, knob, qfl::Real(0),
               qfl::Get(self, var::x) + slideX + qfl::Get(self, var::mBaseOffsetX) + fill);
    frame.Call(fn::array_set, knob, qfl::Real(1), qfl::Get(self, var::y) + qfl::Get(self, var::mKnobOffsetY));
    frame.Line();
    Option_Age(self);
    return frame.Return();
}

// static Draw = function() {
//     <font, alignment, dx, dy, px, py as SelectableOption>
//     <shadow and caption as SelectableOption, with mCaption at scale mInnerScale>
//     draw_sprite(mBaseSprite, 0, px + mBaseOffsetX, py + 22);
//     draw_sprite_ext(spr_pixel, 0, px + mBaseOffsetX + mSlideOffset[0], py + 22 + mSlideOffset[1],
//                     mProgress * mSlideWidth, 4, 0, mProgressColor, 1);
//     draw_sprite(mKnobSprite, 0, camera_get_view_x(view_camera[0]) + mKnobPos[0],
//                 camera_get_view_y(view_camera[0]) + mKnobPos[1] + 22);
// }
RValue* game::qfl_Script_Draw_40_anon_40_800_40_MeterOption_40_SelectableOption(QFLObject* self,
                                                                                QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_800_40_MeterOption_40_SelectableOption, self,
                           other, result, argc, args);
    frame.Line();
    const Option_Place at = Option_Where(frame, self);
    frame.Line();
    Option_DrawText(frame, self, at, qfl::Get(self, var::mCaption), qfl::Get(self, var::mInnerScale));
    frame.Line();
    constexpr double kBarY = 22;
    const double baseX = at.px + gametext::Num(qfl::Get(self, var::mBaseOffsetX));
    frame.Line();
    frame.Call(fn::draw_sprite, qfl::Get(self, var::mBaseSprite), qfl::Real(0), qfl::Real(baseX),
               qfl::Real(at.py + kBarY));
    frame.Line();
    const RValue slide = qfl::Get(self, var::mSlideOffset);
    frame.Call(fn::draw_sprite_ext, spr::spr_pixel.Ref(), qfl::Real(0),
               qfl::Real(baseX + gametext::Num(frame.Call(fn::array_get, slide, qfl::Real(0)))),
               qfl::Real(at.py + kBarY + gametext::Num(frame.Call(fn::array_get, slide, qfl::Real(1)))),
               qfl::Get(self, var::mProgress) * qfl::Get(self, var::mSlideWidth), qfl::Real(4), qfl::Real(0),
               qfl::Get(self, var::mProgressColor), qfl::Real(1));
    frame.Line();
    const RValue camera = uikit::Camera(self);
    const RValue knob = qfl::Get(self, var::mKnobPos);
    frame.Call(fn::draw_sprite, qfl::Get(self, var::mKnobSprite), qfl::Real(0),
               frame.Call(fn::camera_get_view_x, camera) + frame.Call(fn::array_get, knob, qfl::Real(0)),
               frame.Call(fn::camera_get_view_y, camera) + frame.Call(fn::array_get, knob, qfl::Real(1)) +
                   kBarY);
    return frame.Return();
}

// scripts/SelectableOption (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_SelectableOption(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SelectableOption, self, other, result, argc, args);
    return frame.Return();
}
