// scripts/UISlider: a horizontal touch slider. The base sprite is centred on the element's x, a bar
// fills its track up to mProgress (0 to 1), and a knob grabbed by a pointer that goes down within
// its radius follows that pointer's x along the track until the pointer lifts.
#include "../Game.h"

#include "UIKit.h"

namespace
{
constexpr int32_t kUISlider_Pointers = 10;
constexpr double kUISlider_MouseLeft = 1;

// trackLeft = x + mSlideOffset[0] + mBaseOffsetX
RValue UISlider_TrackLeft(const qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    return qfl::Get(self, var::x) +
           frame.Call(fn::array_get, qfl::Get(self, var::mSlideOffset), qfl::Real(0)) +
           qfl::Get(self, var::mBaseOffsetX);
}
} // namespace

// function UISlider() : UIElement() constructor {
//     static IsSliding = ...; static PostUpdate = ...; static Draw = ...;
//     mProgress = 1; mProgressColor = 2599895; mBaseSprite = spr_meter_base;
//     mBaseOffsetX = -sprite_get_width(mBaseSprite) * 0.5; mSlideOffset = [2, 2];
//     mSlideWidth = sprite_get_width(mBaseSprite) - 2 * mSlideOffset[0]; mKnobSprite = spr_meter_knob;
//     mKnobOffsetY = 4; mKnobPos = [0, 0]; mKnobRadius = ceil(sprite_get_width(mKnobSprite) * 0.5);
//     mInputIndex = -1;
// }
RValue* game::qfl_Script_UISlider(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                  RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UISlider, self, other, result, argc, args);
    cls::UISlider.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mProgress, qfl::Real(1));
    qfl::Set(self, var::mProgressColor, qfl::Real(2599895));
    qfl::Set(self, var::mBaseSprite, spr::spr_meter_base.Ref());
    frame.Line();
    const RValue baseWidth = frame.Call(fn::sprite_get_width, qfl::Get(self, var::mBaseSprite));
    qfl::Set(self, var::mBaseOffsetX, qfl::Real(0) - baseWidth * 0.5);
    qfl::Set(self, var::mSlideOffset, frame.Call(fn::array_create, qfl::Real(2), qfl::Real(2)));
    frame.Line();
    qfl::Set(self, var::mSlideWidth,
             baseWidth - frame.Call(fn::array_get, qfl::Get(self, var::mSlideOffset), qfl::Real(0)) * 2);
    qfl::Set(self, var::mKnobSprite, spr::spr_meter_knob.Ref());
    frame.Line();
    qfl::Set(self, var::mKnobOffsetY, qfl::Real(4));
    qfl::Set(self, var::mKnobPos, frame.Call(fn::array_create, qfl::Real(2), qfl::Real(0)));
    qfl::Set(self, var::mKnobRadius,
             frame.Call(fn::ceil, frame.Call(fn::sprite_get_width, qfl::Get(self, var::mKnobSprite)) * 0.5));
    frame.Line();
    qfl::Set(self, var::mInputIndex, qfl::Real(-1));
    return frame.Return();
}

// static IsSliding = function() { return mInputIndex != -1; }
RValue* game::qfl_Script_IsSliding_40_anon_40_100_40_UISlider_40_UISlider(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_IsSliding_40_anon_40_100_40_UISlider_40_UISlider, self, other,
                           result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::NotEqual(qfl::Get(self, var::mInputIndex), qfl::Real(-1))));
}

// static PostUpdate = function() {
//     var trackLeft = x + mSlideOffset[0] + mBaseOffsetX, trackRight = trackLeft + mSlideWidth;
//     mKnobPos[0] = trackLeft + mProgress * mSlideWidth; mKnobPos[1] = y + mKnobOffsetY;
//     if (mInputIndex == -1) {
//         for (var i = 0; i < 10; i++) {
//             if (device_mouse_check_button_pressed(i, mb_left)) {
//                 var px = ui_pointer_x(i), py = ui_pointer_y(i);
//                 if (point_distance_sq(px, py, mKnobPos[0], mKnobPos[1]) < mKnobRadius * mKnobRadius) {
//                     mInputIndex = i; break;
//                 }
//             }
//         }
//     } else if (device_mouse_check_button(mInputIndex, mb_left)) {
//         mKnobPos[0] = clamp(ui_pointer_x(mInputIndex), trackLeft, trackRight);
//         mProgress = (mKnobPos[0] - trackLeft) / mSlideWidth;
//     } else mInputIndex = -1;
// }
RValue* game::qfl_Script_PostUpdate_40_anon_40_200_40_UISlider_40_UISlider(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PostUpdate_40_anon_40_200_40_UISlider_40_UISlider, self, other,
                           result, argc, args);
    frame.Line();
    const RValue trackLeft = UISlider_TrackLeft(frame, self);
    const RValue trackRight = trackLeft + qfl::Get(self, var::mSlideWidth);
    const RValue knobPos = qfl::Get(self, var::mKnobPos);
    frame.Line();
    frame.Call(fn::array_set, knobPos, qfl::Real(0),
               trackLeft + qfl::Get(self, var::mProgress) * qfl::Get(self, var::mSlideWidth));
    frame.Call(fn::array_set, knobPos, qfl::Real(1),
               qfl::Get(self, var::y) + qfl::Get(self, var::mKnobOffsetY));
    const RValue mouseLeft = qfl::Real(kUISlider_MouseLeft);
    frame.Line();
    if (qfl::Equal(qfl::Get(self, var::mInputIndex), qfl::Real(-1)))
    {
        const RValue radius = qfl::Get(self, var::mKnobRadius);
        for (int32_t i = 0; i < kUISlider_Pointers; ++i)
        {
            const RValue device = qfl::Real(i);
            frame.Line();
            if (!qfl::Truth(frame.Call(fn::device_mouse_check_button_pressed, device, mouseLeft))) continue;
            frame.Line();
            const RValue px = frame.Call(qfl_Script_ui_pointer_x, device);
            const RValue py = frame.Call(qfl_Script_ui_pointer_y, device);
            frame.Line();
            const RValue distanceSq = frame.Call(qfl_Script_point_distance_sq, px, py,
                                                 frame.Call(fn::array_get, knobPos, qfl::Real(0)),
                                                 frame.Call(fn::array_get, knobPos, qfl::Real(1)));
            if (qfl::Less(distanceSq, radius * radius))
            {
                qfl::Set(self, var::mInputIndex, device);
                break;
            }
        }
        return frame.Return();
    }
    const RValue input = qfl::Get(self, var::mInputIndex);
    if (qfl::Truth(frame.Call(fn::device_mouse_check_button, input, mouseLeft)))
    {
        frame.Line();
        frame.Call(fn::array_set, knobPos, qfl::Real(0),
                   frame.Call(fn::clamp, frame.Call(qfl_Script_ui_pointer_x, input), trackLeft, trackRight));
        frame.Line();
        qfl::Set(self, var::mProgress,
                 (frame.Call(fn::array_get, knobPos, qfl::Real(0)) - trackLeft) /
                     qfl::Get(self, var::mSlideWidth));
        return frame.Return();
    }
    frame.Line();
    qfl::Set(self, var::mInputIndex, qfl::Real(-1));
    return frame.Return();
}

// static Draw = function() {
//     var trackLeft = x + mSlideOffset[0] + mBaseOffsetX;
//     draw_sprite(mBaseSprite, 0, x + mBaseOffsetX, y);
//     draw_sprite_ext(spr_pixel, 0, trackLeft, y + mSlideOffset[1], mProgress * mSlideWidth, 4, 0,
//                     mProgressColor, 1);
//     draw_sprite(mKnobSprite, 0, mKnobPos[0], mKnobPos[1]);
// }
RValue* game::qfl_Script_Draw_40_anon_40_300_40_UISlider_40_UISlider(QFLObject* self, QFLObject* other,
                                                                     RValue* result, int32_t argc,
                                                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_300_40_UISlider_40_UISlider, self, other, result,
                           argc, args);
    frame.Line();
    const RValue trackLeft = UISlider_TrackLeft(frame, self);
    const RValue& y = qfl::Get(self, var::y);
    frame.Line();
    frame.Call(fn::draw_sprite, qfl::Get(self, var::mBaseSprite), qfl::Real(0),
               qfl::Get(self, var::x) + qfl::Get(self, var::mBaseOffsetX), y);
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_pixel.Ref(), qfl::Real(0), trackLeft,
               y + frame.Call(fn::array_get, qfl::Get(self, var::mSlideOffset), qfl::Real(1)),
               qfl::Get(self, var::mProgress) * qfl::Get(self, var::mSlideWidth), qfl::Real(4), qfl::Real(0),
               qfl::Get(self, var::mProgressColor), qfl::Real(1));
    frame.Line();
    const RValue knobPos = qfl::Get(self, var::mKnobPos);
    frame.Call(fn::draw_sprite, qfl::Get(self, var::mKnobSprite), qfl::Real(0),
               frame.Call(fn::array_get, knobPos, qfl::Real(0)),
               frame.Call(fn::array_get, knobPos, qfl::Real(1)));
    return frame.Return();
}

// scripts/UISlider (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_UISlider(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_UISlider, self, other, result, argc, args);
    return frame.Return();
}
