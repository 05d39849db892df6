// scripts/gametimer: the countdown bar of the classic and phantom rounds. It runs down 1.8 units a
// second of game time from the time its owner sets, blinks at 20 units or less (announcing the
// warning once) until a pickup lifts it to 25, stops at 0 with the time-up event, and jolts and
// flashes when shaken. It draws its frame, its fill stretched to the remaining time and the time
// rounded up in bitmap digits.
#include "../Game.h"

// function GameTimer(_x, _y) constructor {
//     static SetTime = ...; static AddTime = ...; static Shake = ...;
//     static GetHeadPosition = ...; static Update = ...; static Draw = ...;
//     x = _x;
//     y = _y;
//     enabled = true;
//     mOffsetY = 0;
//     mFlashAmt = 0;
//     mTime = 0;
//     mDigits = new BitmapDigits();
//     mDigits.color = 14935011;
//     mTimeLimitAnim = false;
//     mWarningTriggered = false;
//     _maxTime = 60;
//     _innerWidth = sprite_get_width(spr_timer_frame) - 4;
//     _elapsed = 0;
// }
RValue* game::qfl_Script_GameTimer(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameTimer, self, other, result, argc, args);
    cls::GameTimer.Prologue(self);
    frame.Line();
    qfl::Set(self, var::x, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::y, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::enabled, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mOffsetY, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mFlashAmt, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mTime, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mDigits, frame.New(cls::BitmapDigits));
    frame.Line();
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mDigits)), var::color, qfl::Real(14935011));
    frame.Line();
    qfl::Set(self, var::mTimeLimitAnim, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mWarningTriggered, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::_maxTime, qfl::Real(60));
    frame.Line();
    qfl::Set(self, var::_innerWidth, frame.Call(fn::sprite_get_width, spr::spr_timer_frame.Ref()) - 4);
    frame.Line();
    qfl::Set(self, var::_elapsed, qfl::Real(0));
    return frame.Return();
}

// static SetTime = function(t) {
//     mTime = t;
// }
RValue* game::qfl_Script_SetTime_40_anon_40_100_40_GameTimer_40_gametimer(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetTime_40_anon_40_100_40_GameTimer_40_gametimer, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mTime, frame.Arg(0));
    return frame.Return();
}

// static AddTime = function(t) {
//     if (enabled) mTime += t;
// }
RValue* game::qfl_Script_AddTime_40_anon_40_200_40_GameTimer_40_gametimer(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddTime_40_anon_40_200_40_GameTimer_40_gametimer, self, other,
                           result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::enabled)))
        qfl::Set(self, var::mTime, qfl::Get(self, var::mTime) + frame.Arg(0));
    return frame.Return();
}

// static Shake = function() {
//     mOffsetY = 2;
//     mFlashAmt = 1;
// }
RValue* game::qfl_Script_Shake_40_anon_40_300_40_GameTimer_40_gametimer(QFLObject* self, QFLObject* other,
                                                                        RValue* result, int32_t argc,
                                                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Shake_40_anon_40_300_40_GameTimer_40_gametimer, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mOffsetY, qfl::Real(2));
    frame.Line();
    qfl::Set(self, var::mFlashAmt, qfl::Real(1));
    return frame.Return();
}

// static GetHeadPosition = function(scale) {
//     if (scale == undefined) scale = 1;
//     return x + (mTime / _maxTime) * _innerWidth * scale;
// }
RValue* game::qfl_Script_GetHeadPosition_40_anon_40_400_40_GameTimer_40_gametimer(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetHeadPosition_40_anon_40_400_40_GameTimer_40_gametimer, self,
                           other, result, argc, args);
    frame.Line();
    const RValue scale = qfl::IsUndefined(frame.Arg(0)) ? qfl::Real(1) : frame.Arg(0);
    frame.Line();
    return frame.Return(qfl::Get(self, var::x) +
                        (qfl::Get(self, var::mTime) / qfl::Get(self, var::_maxTime)) *
                            qfl::Get(self, var::_innerWidth) * scale);
}

// static Update = function() {
//     mOffsetY = mOffsetY - dt * 8 * mOffsetY;
//     mOffsetY = max(0, mOffsetY);
//     mFlashAmt = mFlashAmt - dt * 3;
//     mFlashAmt = max(0, mFlashAmt);
//     if (enabled) {
//         mTime = mTime - dt * 1.8;
//         mTime = clamp(mTime, 0, _maxTime);
//         if (mTime == 0) {
//             enabled = false;
//             trigger_event(22, -4);
//         }
//     }
//     if (!mTimeLimitAnim && mTime <= 20) {
//         mTimeLimitAnim = true;
//         if (!mWarningTriggered) {
//             mWarningTriggered = true;
//             trigger_event(21, -4);
//         }
//     } else if (mTimeLimitAnim && mTime >= 25) {
//         mTimeLimitAnim = false;
//     }
//     _elapsed += dt2;
// }
RValue* game::qfl_Script_Update_40_anon_40_500_40_GameTimer_40_gametimer(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_500_40_GameTimer_40_gametimer, self, other,
                           result, argc, args);
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    qfl::Set(self, var::mOffsetY, qfl::Get(self, var::mOffsetY) - dt * 8 * qfl::Get(self, var::mOffsetY));
    frame.Line();
    qfl::Set(self, var::mOffsetY, frame.Call(fn::max, qfl::Real(0), qfl::Get(self, var::mOffsetY)));
    frame.Line();
    qfl::Set(self, var::mFlashAmt, qfl::Get(self, var::mFlashAmt) - dt * 3);
    frame.Line();
    qfl::Set(self, var::mFlashAmt, frame.Call(fn::max, qfl::Real(0), qfl::Get(self, var::mFlashAmt)));
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::enabled)))
    {
        frame.Line();
        qfl::Set(self, var::mTime, qfl::Get(self, var::mTime) - dt * 1.8);
        frame.Line();
        qfl::Set(
            self, var::mTime,
            frame.Call(fn::clamp, qfl::Get(self, var::mTime), qfl::Real(0), qfl::Get(self, var::_maxTime)));
        frame.Line();
        if (qfl::Equal(qfl::Get(self, var::mTime), qfl::Real(0)))
        {
            frame.Line();
            qfl::Set(self, var::enabled, qfl::Bool(false));
            frame.Line();
            frame.Call(qfl_Script_trigger_event, qfl::Real(22), qfl::Real(-4));
        }
    }
    frame.Line();
    const bool blinking = qfl::Truth(qfl::Get(self, var::mTimeLimitAnim));
    if (!blinking && qfl::LessEqual(qfl::Get(self, var::mTime), qfl::Real(20)))
    {
        frame.Line();
        qfl::Set(self, var::mTimeLimitAnim, qfl::Bool(true));
        frame.Line();
        if (!qfl::Truth(qfl::Get(self, var::mWarningTriggered)))
        {
            frame.Line();
            qfl::Set(self, var::mWarningTriggered, qfl::Bool(true));
            frame.Line();
            frame.Call(qfl_Script_trigger_event, qfl::Real(21), qfl::Real(-4));
        }
    }
    else if (blinking && qfl::GreaterEqual(qfl::Get(self, var::mTime), qfl::Real(25)))
    {
        frame.Line();
        qfl::Set(self, var::mTimeLimitAnim, qfl::Bool(false));
    }
    frame.Line();
    qfl::Set(self, var::_elapsed, qfl::Get(self, var::_elapsed) + qfl::Global(glob::dt2));
    return frame.Return();
}

// static Draw = function(scale) {
//     if (scale == undefined) scale = 1;
//     var pulse = 1 + (mOffsetY / 2) * 0.05;
//     var shift = _innerWidth * (pulse - 1) / 2;
//     var blink = mTimeLimitAnim ? round(sin(_elapsed * 5) * 0.5 + 0.5) : 0;
//     var empty = mTime <= 0;
//     var f = empty ? 2 : blink;
//     draw_sprite_ext(spr_timer_frame, f, x - shift + 4, y + mOffsetY + 5, pulse * scale, pulse * scale, 0,
//                     c_black, 0.15);
//     draw_sprite_ext(spr_timer_frame, f, x - shift, y + mOffsetY, pulse * scale, pulse * scale, 0, c_white,
//     1); var w = (mTime / _maxTime) * _innerWidth * pulse * scale; draw_sprite_ext(spr_timer_fill, 0, x -
//     shift, y + mOffsetY, w, pulse * scale, 0, 2411485, 1); draw_sprite_ext(spr_timer_fill, 0, x - shift, y
//     + mOffsetY, w, pulse * scale, 0, c_white, mFlashAmt); mDigits.scale = scale; if (!empty)
//     mDigits.Draw(ceil(mTime), x + 11 - shift, y + 5 * scale + mOffsetY);
// }
RValue* game::qfl_Script_Draw_40_anon_40_600_40_GameTimer_40_gametimer(QFLObject* self, QFLObject* other,
                                                                       RValue* result, int32_t argc,
                                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_600_40_GameTimer_40_gametimer, self, other,
                           result, argc, args);
    frame.Line();
    const RValue scale = qfl::IsUndefined(frame.Arg(0)) ? qfl::Real(1) : frame.Arg(0);
    frame.Line();
    const RValue pulse = qfl::Real(1) + (qfl::Get(self, var::mOffsetY) / 2) * 0.05;
    frame.Line();
    const RValue shift = qfl::Get(self, var::_innerWidth) * (pulse - 1) / 2;
    frame.Line();
    RValue blink = qfl::Real(0);
    if (qfl::Truth(qfl::Get(self, var::mTimeLimitAnim)))
        blink = frame.Call(fn::round, frame.Call(fn::sin, qfl::Get(self, var::_elapsed) * 5) * 0.5 + 0.5);
    frame.Line();
    const RValue time = qfl::Get(self, var::mTime);
    const bool empty = qfl::LessEqual(time, qfl::Real(0));
    frame.Line();
    const RValue f = empty ? qfl::Real(2) : blink;
    const RValue x = qfl::Get(self, var::x) - shift;
    const RValue y = qfl::Get(self, var::y) + qfl::Get(self, var::mOffsetY);
    const RValue size = pulse * scale;
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_timer_frame.Ref(), f, x + 4, y + 5, size, size, qfl::Real(0),
               qfl::Real(0), qfl::Real(0.15));
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_timer_frame.Ref(), f, x, y, size, size, qfl::Real(0),
               qfl::Real(0xFFFFFF), qfl::Real(1));
    frame.Line();
    const RValue w = (time / qfl::Get(self, var::_maxTime)) * qfl::Get(self, var::_innerWidth) * size;
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_timer_fill.Ref(), qfl::Real(0), x, y, w, size, qfl::Real(0),
               qfl::Real(2411485), qfl::Real(1));
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_timer_fill.Ref(), qfl::Real(0), x, y, w, size, qfl::Real(0),
               qfl::Real(0xFFFFFF), qfl::Get(self, var::mFlashAmt));
    frame.Line();
    const RValue digits = qfl::Get(self, var::mDigits);
    qfl::Set(qfl::ToObject(digits), var::scale, scale);
    frame.Line();
    if (!empty)
        frame.CallMember(digits, var::Draw, frame.Call(fn::ceil, time), x + 11,
                         qfl::Get(self, var::y) + qfl::Real(5) * scale + qfl::Get(self, var::mOffsetY));
    return frame.Return();
}

// scripts/gametimer (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_gametimer(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_gametimer, self, other, result, argc, args);
    return frame.Return();
}
