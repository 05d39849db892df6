// scripts/SplashFadeOutState: the black overlay above the title after the arcade logo: it covers
// the view and clears in 0.225 s of real time, then pops itself. It does not block, so the title
// beneath keeps its updates and bus messages.
#include "../Game.h"

// function SplashFadeOutState() : GameState() constructor {
//     static OnRoomStart = function() {};  static OnEnter = function() {};
//     static OnUpdate = function(_dt) { ... };
//     static OnExit = function() {};  static OnPause = function() {};  static OnResume = function() {};
//     static OnEvent = function(message) {};
//     static OnDraw = function() { ... };
//     mDuration = 0.225;
//     mElapsed = 0;
//     mBlocking = false;
// }
RValue* game::qfl_Script_SplashFadeOutState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SplashFadeOutState, self, other, result, argc, args);
    cls::SplashFadeOutState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mDuration, qfl::Real(0.225));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mBlocking, qfl::Bool(false));
    return frame.Return();
}

// static OnRoomStart = function() {}
RValue* game::qfl_Script_OnRoomStart_40_anon_40_100_40_SplashFadeOutState_40_SplashFadeOutState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_100_40_SplashFadeOutState_40_SplashFadeOutState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnEnter = function() {}
RValue* game::qfl_Script_OnEnter_40_anon_40_200_40_SplashFadeOutState_40_SplashFadeOutState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_200_40_SplashFadeOutState_40_SplashFadeOutState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mElapsed += dt2;
//     mElapsed = min(mDuration, mElapsed);
//     if (mElapsed >= mDuration) gameStateManager.PopState();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_SplashFadeOutState_40_SplashFadeOutState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_300_40_SplashFadeOutState_40_SplashFadeOutState,
                           self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    qfl::Set(self, var::mElapsed, frame.Call(fn::min, qfl::Get(self, var::mDuration), qfl::Get(self, var::mElapsed)));
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Get(self, var::mDuration)))
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    return frame.Return();
}

// static OnExit = function() {}
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_SplashFadeOutState_40_SplashFadeOutState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_SplashFadeOutState_40_SplashFadeOutState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_500_40_SplashFadeOutState_40_SplashFadeOutState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_500_40_SplashFadeOutState_40_SplashFadeOutState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_600_40_SplashFadeOutState_40_SplashFadeOutState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_600_40_SplashFadeOutState_40_SplashFadeOutState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {}
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_SplashFadeOutState_40_SplashFadeOutState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_700_40_SplashFadeOutState_40_SplashFadeOutState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnDraw = function() {
//     var alpha = 1 - mElapsed / mDuration;
//     draw_sprite_ext(spr_pixel, 0, get_screen_left(), get_screen_top(),
//                     get_screen_right() - get_screen_left() + 1, get_screen_bottom() - get_screen_top() + 1,
//                     0, c_black, alpha);
// }
// The rectangle stands at the view's corner, so that it covers the view wherever the camera is
// (at the room's origin it would miss a view moved away from it).
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_SplashFadeOutState_40_SplashFadeOutState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_800_40_SplashFadeOutState_40_SplashFadeOutState,
                           self, other, result, argc, args);
    frame.Line();
    const RValue alpha = qfl::Real(1) - qfl::Get(self, var::mElapsed) / qfl::Get(self, var::mDuration);
    frame.Line();
    const RValue left = frame.Call(qfl_Script_get_screen_left);
    const RValue top = frame.Call(qfl_Script_get_screen_top);
    frame.Call(fn::draw_sprite_ext, spr::spr_pixel.Ref(), qfl::Real(0), left, top,
               frame.Call(qfl_Script_get_screen_right) - left + 1, frame.Call(qfl_Script_get_screen_bottom) - top + 1,
               qfl::Real(0), qfl::Real(0), alpha);
    return frame.Return();
}

// scripts/SplashFadeOutState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SplashFadeOutState(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SplashFadeOutState, self, other, result, argc, args);
    return frame.Return();
}
