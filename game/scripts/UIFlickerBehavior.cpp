// scripts/UIFlickerBehavior: makes a set of UI elements blink for a second by toggling their
// `visible` every 0.1 s of unscaled time (dt2, so it goes on while gameplay is paused), then shows
// them again. Undefined entries of the element array are skipped.
#include "../Game.h"

#include "UIKit.h"

namespace
{
constexpr double kFlicker_Interval = 0.1;

// visible = value (or, with `invert`, !visible) on every entry that is not undefined.
void Flicker_SetAll(const qfl::Frame& frame, QFLObject* self, bool value, bool invert)
{
    using namespace game;
    const RValue elements = qfl::Get(self, var::mElements);
    const double n = gametext::Num(frame.Call(fn::array_length, elements));
    for (double i = 0; i < n; ++i)
    {
        const RValue element = frame.Call(fn::array_get, elements, qfl::Real(i));
        if (qfl::IsUndefined(element)) continue;
        QFLObject* object = qfl::ToObject(element);
        if (object == nullptr) continue;
        qfl::Set(object, var::visible,
                 qfl::Bool(invert ? !qfl::Truth(qfl::Get(object, var::visible)) : value));
    }
}
} // namespace

// function UIFlickerBehavior(_elements) constructor {
//     static Flicker = ...; static StopFlickering = ...; static IsFlickering = ...; static Update = ...;
//     mElements = _elements; mFlickerDuration = 0; mElapsed = 0;
// }
RValue* game::qfl_Script_UIFlickerBehavior(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UIFlickerBehavior, self, other, result, argc, args);
    cls::UIFlickerBehavior.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mElements, frame.Arg(0));
    qfl::Set(self, var::mFlickerDuration, qfl::Real(0));
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    return frame.Return();
}

// static Flicker = function() {
//     mFlickerDuration = 1; mElapsed = 0;
//     for (var i = 0; i < array_length(mElements); i++)
//         if (mElements[i] != undefined) mElements[i].visible = true;
// }
RValue* game::qfl_Script_Flicker_40_anon_40_100_40_UIFlickerBehavior_40_UIFlickerBehavior(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Flicker_40_anon_40_100_40_UIFlickerBehavior_40_UIFlickerBehavior,
                           self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mFlickerDuration, qfl::Real(1));
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    Flicker_SetAll(frame, self, true, false);
    return frame.Return();
}

// static StopFlickering = function() {
//     mFlickerDuration = 0;
//     for (var i = 0; i < array_length(mElements); i++)
//         if (mElements[i] != undefined) mElements[i].visible = true;
// }
RValue* game::qfl_Script_StopFlickering_40_anon_40_200_40_UIFlickerBehavior_40_UIFlickerBehavior(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_StopFlickering_40_anon_40_200_40_UIFlickerBehavior_40_UIFlickerBehavior, self, other,
        result, argc, args);
    frame.Line();
    qfl::Set(self, var::mFlickerDuration, qfl::Real(0));
    frame.Line();
    Flicker_SetAll(frame, self, true, false);
    return frame.Return();
}

// static IsFlickering = function() { return mFlickerDuration > 0; }
RValue* game::qfl_Script_IsFlickering_40_anon_40_300_40_UIFlickerBehavior_40_UIFlickerBehavior(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_IsFlickering_40_anon_40_300_40_UIFlickerBehavior_40_UIFlickerBehavior, self, other,
        result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::Greater(qfl::Get(self, var::mFlickerDuration), qfl::Real(0))));
}

// static Update = function() {
//     if (mFlickerDuration > 0) {
//         mFlickerDuration -= dt2; mElapsed += dt2;
//         if (mElapsed >= 0.1) {
//             mElapsed -= 0.1;
//             for (var i = 0; i < array_length(mElements); i++)
//                 if (mElements[i] != undefined) mElements[i].visible = !mElements[i].visible;
//         }
//         if (mFlickerDuration <= 0) StopFlickering();
//     } else if (mFlickerDuration < 0) StopFlickering();
// }
// The blink ends in the step whose countdown reaches 0 or less: a countdown that lands within the
// math epsilon of 0 is neither above nor below 0 on the next step, and after an odd number of
// toggles (uneven frame times) the elements would otherwise stay hidden for good.
RValue* game::qfl_Script_Update_40_anon_40_400_40_UIFlickerBehavior_40_UIFlickerBehavior(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_400_40_UIFlickerBehavior_40_UIFlickerBehavior,
                           self, other, result, argc, args);
    frame.Line();
    if (qfl::Greater(qfl::Get(self, var::mFlickerDuration), qfl::Real(0)))
    {
        frame.Line();
        const RValue& step = qfl::Global(glob::dt2);
        qfl::Set(self, var::mFlickerDuration, qfl::Get(self, var::mFlickerDuration) - step);
        qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + step);
        frame.Line();
        if (qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Real(kFlicker_Interval)))
        {
            frame.Line();
            qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) - kFlicker_Interval);
            frame.Line();
            Flicker_SetAll(frame, self, true, true);
        }
        frame.Line();
        if (qfl::LessEqual(qfl::Get(self, var::mFlickerDuration), qfl::Real(0)))
            frame.CallMember(self, var::StopFlickering);
        return frame.Return();
    }
    frame.Line();
    if (qfl::Less(qfl::Get(self, var::mFlickerDuration), qfl::Real(0)))
        frame.CallMember(self, var::StopFlickering);
    return frame.Return();
}

// scripts/UIFlickerBehavior (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_UIFlickerBehavior(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_UIFlickerBehavior, self, other, result, argc, args);
    return frame.Return();
}
