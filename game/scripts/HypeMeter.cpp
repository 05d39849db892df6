// scripts/HypeMeter: the hype bar of the barrage rounds. Pickups fill it to 20; full while the
// player stands or runs, it announces itself on the bus every update until its owner switches
// hype mode on, which keeps it full (flashing fast) and turns the player's hype flag and effect on
// until the owner switches it off again, emptying it. A shake jolts it.
#include "../Game.h"

namespace
{
// The first player instance, or null when there is none.
QFLObject* HypeMeterPlayer(const qfl::Frame& frame)
{
    if (!qfl::Truth(frame.Call(game::fn::instance_exists, game::obj::o_Player.Ref()))) return nullptr;
    return qfl::ToObject(frame.Call(game::fn::instance_find, game::obj::o_Player.Ref(), qfl::Real(0)));
}
} // namespace

// function HypeMeter(_x, _y) constructor {
//     static IsHypeMode = ...; static AddHype = ...; static Shake = ...; static GetHeadPosition = ...;
//     static ActivateHype = ...; static Update = ...; static Draw = ...;
//     x = _x;
//     y = _y;
//     isHypeMode = false;
//     mAmt = 0;
//     mOffsetY = 0;
//     _innerWidth = sprite_get_width(spr_hype_bar_fill) - 4;
//     _maxAmt = 20;
//     _elapsed = 0;
// }
RValue* game::qfl_Script_HypeMeter(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_HypeMeter, self, other, result, argc, args);
    cls::HypeMeter.Prologue(self);
    frame.Line();
    qfl::Set(self, var::x, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::y, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::isHypeMode, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mAmt, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mOffsetY, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::_innerWidth, frame.Call(fn::sprite_get_width, spr::spr_hype_bar_fill.Ref()) - 4);
    frame.Line();
    qfl::Set(self, var::_maxAmt, qfl::Real(20));
    frame.Line();
    qfl::Set(self, var::_elapsed, qfl::Real(0));
    return frame.Return();
}

// static IsHypeMode = function() {
//     return isHypeMode;
// }
RValue* game::qfl_Script_IsHypeMode_40_anon_40_100_40_HypeMeter_40_HypeMeter(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_IsHypeMode_40_anon_40_100_40_HypeMeter_40_HypeMeter, self, other,
                           result, argc, args);
    frame.Line();
    return frame.Return(qfl::Get(self, var::isHypeMode));
}

// static AddHype = function(amount) {
//     if (isHypeMode) return;
//     mAmt = min(mAmt + amount, _maxAmt);
// }
RValue* game::qfl_Script_AddHype_40_anon_40_200_40_HypeMeter_40_HypeMeter(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddHype_40_anon_40_200_40_HypeMeter_40_HypeMeter, self, other,
                           result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::isHypeMode))) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mAmt,
             frame.Call(fn::min, qfl::Get(self, var::mAmt) + frame.Arg(0), qfl::Get(self, var::_maxAmt)));
    return frame.Return();
}

// static Shake = function() {
//     mOffsetY = 2;
// }
RValue* game::qfl_Script_Shake_40_anon_40_300_40_HypeMeter_40_HypeMeter(QFLObject* self, QFLObject* other,
                                                                        RValue* result, int32_t argc,
                                                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Shake_40_anon_40_300_40_HypeMeter_40_HypeMeter, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mOffsetY, qfl::Real(2));
    return frame.Return();
}

// static GetHeadPosition = function(scale) {
//     if (scale == undefined) scale = 1;
//     return x + (mAmt / _maxAmt) * _innerWidth * scale;
// }
RValue* game::qfl_Script_GetHeadPosition_40_anon_40_400_40_HypeMeter_40_HypeMeter(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetHeadPosition_40_anon_40_400_40_HypeMeter_40_HypeMeter, self,
                           other, result, argc, args);
    frame.Line();
    const RValue scale = qfl::IsUndefined(frame.Arg(0)) ? qfl::Real(1) : frame.Arg(0);
    frame.Line();
    return frame.Return(qfl::Get(self, var::x) + (qfl::Get(self, var::mAmt) / qfl::Get(self, var::_maxAmt)) *
                                                     qfl::Get(self, var::_innerWidth) * scale);
}

// static ActivateHype = function(on) {
//     isHypeMode = on;
//     if (isHypeMode) {
//         with (o_Player) mIsHypeMode = true;
//         mAmt = _maxAmt;
//         o_Player.mHyperEmitter.SetActive(true);
//         o_Player.mHyperEmitter.SetVisible(true);
//     } else {
//         with (o_Player) mIsHypeMode = false;
//         o_Player.mHyperEmitter.SetActive(false);
//         o_Player.mHyperEmitter.SetVisible(false);
//         mAmt = 0;
//     }
// }
// Without a player the level is still set and the effect calls are left out.
RValue* game::qfl_Script_ActivateHype_40_anon_40_500_40_HypeMeter_40_HypeMeter(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ActivateHype_40_anon_40_500_40_HypeMeter_40_HypeMeter, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::isHypeMode, frame.Arg(0));
    const bool on = qfl::Truth(qfl::Get(self, var::isHypeMode));
    frame.Line();
    for (qfl::With with(frame, obj::o_Player.Ref()); with.Next();)
        qfl::Set(frame.Self(), var::mIsHypeMode, qfl::Bool(on));
    frame.Line();
    if (on) qfl::Set(self, var::mAmt, qfl::Get(self, var::_maxAmt));
    frame.Line();
    if (QFLObject* player = HypeMeterPlayer(frame))
    {
        const RValue emitter = qfl::Get(player, var::mHyperEmitter);
        frame.CallMember(emitter, var::SetActive, qfl::Bool(on));
        frame.Line();
        frame.CallMember(emitter, var::SetVisible, qfl::Bool(on));
    }
    frame.Line();
    if (!on) qfl::Set(self, var::mAmt, qfl::Real(0));
    return frame.Return();
}

// static Update = function() {
//     mOffsetY = mOffsetY - dt * 8 * mOffsetY;
//     mOffsetY = max(0, mOffsetY);
//     if (mAmt >= _maxAmt && !isHypeMode) {
//         var s = o_Player.mFSM.mState;
//         if (s == "IDLE" || s == "RUN") trigger_event(23, {});
//     }
//     _elapsed += dt2;
// }
// Without a player nothing is announced.
RValue* game::qfl_Script_Update_40_anon_40_600_40_HypeMeter_40_HypeMeter(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_600_40_HypeMeter_40_HypeMeter, self, other,
                           result, argc, args);
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    qfl::Set(self, var::mOffsetY, qfl::Get(self, var::mOffsetY) - dt * 8 * qfl::Get(self, var::mOffsetY));
    frame.Line();
    qfl::Set(self, var::mOffsetY, frame.Call(fn::max, qfl::Real(0), qfl::Get(self, var::mOffsetY)));
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mAmt), qfl::Get(self, var::_maxAmt)) &&
        !qfl::Truth(qfl::Get(self, var::isHypeMode)))
    {
        frame.Line();
        if (QFLObject* player = HypeMeterPlayer(frame))
        {
            const RValue state = qfl::Get(qfl::Get(player, var::mFSM), var::mState);
            frame.Line();
            if (qfl::Equal(state, qfl::Text("IDLE")) || qfl::Equal(state, qfl::Text("RUN")))
            {
                RValue empty;
                RValue_NewStruct(&empty);
                frame.Call(qfl_Script_trigger_event, qfl::Real(23), empty);
            }
        }
    }
    frame.Line();
    qfl::Set(self, var::_elapsed, qfl::Get(self, var::_elapsed) + qfl::Global(glob::dt2));
    return frame.Return();
}

// static Draw = function(scale) {
//     if (scale == undefined) scale = 1;
//     var pulse = 1 + (mOffsetY / 2) * 0.05;
//     var shift = _innerWidth * (pulse - 1) / 2;
//     draw_sprite_ext(spr_hype_bar_frame, 0, x - shift + 4, y + mOffsetY + 5, pulse * scale, pulse * scale,
//     0,
//                     c_black, 0.15);
//     var f = 0;
//     if (isHypeMode) f = sin(_elapsed * 25) < 0 ? 0 : 1;
//     else if (mAmt >= 15) f = sin(_elapsed * 12) < 0 ? 0 : 1;
//     draw_sprite_ext(spr_hype_bar_frame, f, x - shift, y + mOffsetY, pulse * scale, pulse * scale, 0,
//     c_white, 1); draw_sprite_ext(spr_hype_bar_fill, mAmt, x - shift, y + mOffsetY, pulse * scale, pulse *
//     scale, 0, c_white, 1);
// }
RValue* game::qfl_Script_Draw_40_anon_40_700_40_HypeMeter_40_HypeMeter(QFLObject* self, QFLObject* other,
                                                                       RValue* result, int32_t argc,
                                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_700_40_HypeMeter_40_HypeMeter, self, other,
                           result, argc, args);
    frame.Line();
    const RValue scale = qfl::IsUndefined(frame.Arg(0)) ? qfl::Real(1) : frame.Arg(0);
    frame.Line();
    const RValue pulse = qfl::Real(1) + (qfl::Get(self, var::mOffsetY) / 2) * 0.05;
    frame.Line();
    const RValue shift = qfl::Get(self, var::_innerWidth) * (pulse - 1) / 2;
    const RValue x = qfl::Get(self, var::x) - shift;
    const RValue y = qfl::Get(self, var::y) + qfl::Get(self, var::mOffsetY);
    const RValue size = pulse * scale;
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_hype_bar_frame.Ref(), qfl::Real(0), x + 4, y + 5, size, size,
               qfl::Real(0), qfl::Real(0), qfl::Real(0.15));
    frame.Line();
    RValue f = qfl::Real(0);
    frame.Line();
    const RValue elapsed = qfl::Get(self, var::_elapsed);
    if (qfl::Truth(qfl::Get(self, var::isHypeMode)))
        f = qfl::Real(qfl::Less(frame.Call(fn::sin, elapsed * 25), qfl::Real(0)) ? 0 : 1);
    else if (qfl::GreaterEqual(qfl::Get(self, var::mAmt), qfl::Real(15)))
        f = qfl::Real(qfl::Less(frame.Call(fn::sin, elapsed * 12), qfl::Real(0)) ? 0 : 1);
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_hype_bar_frame.Ref(), f, x, y, size, size, qfl::Real(0),
               qfl::Real(0xFFFFFF), qfl::Real(1));
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_hype_bar_fill.Ref(), qfl::Get(self, var::mAmt), x, y, size, size,
               qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
    return frame.Return();
}

// scripts/HypeMeter (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_HypeMeter(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_HypeMeter, self, other, result, argc, args);
    return frame.Return();
}
