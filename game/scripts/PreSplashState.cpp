// scripts/PreSplashState: the first state of the desktop builds, in the first room: after 10
// updates it sets the window up from the video configuration (desktop builds only, and only while
// the window is not fullscreen yet), then hands over to the splash.
#include "../Game.h"

// function PreSplashState() : GameState() constructor {
//     static OnRoomStart = function() {};  static OnEnter = function() {};
//     static OnUpdate = function(_dt) { ... };
//     static OnExit = function() {};  static OnPause = function() {};  static OnResume = function() {};
//     static OnEvent = function(message) {};  static OnDraw = function() {};
//     mFramesToWait = 10;
// }
RValue* game::qfl_Script_PreSplashState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PreSplashState, self, other, result, argc, args);
    cls::PreSplashState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mFramesToWait, qfl::Real(10));
    return frame.Return();
}

// static OnRoomStart = function() {}
RValue* game::qfl_Script_OnRoomStart_40_anon_40_100_40_PreSplashState_40_PreSplashState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_100_40_PreSplashState_40_PreSplashState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnEnter = function() {}
RValue* game::qfl_Script_OnEnter_40_anon_40_200_40_PreSplashState_40_PreSplashState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_200_40_PreSplashState_40_PreSplashState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mFramesToWait -= 1;
//     if (mFramesToWait <= 0) {
//         if (is_targeting_desktop() && !window_get_fullscreen()) {
//             var config = videoConfigManager.GetConfig();
//             if (config.IsFlagSet(4)) window_enable_borderless_fullscreen(true);
//             if (config.IsFlagSet(1)) { window_set_fullscreen(true); window_set_cursor(cr_none); }
//         }
//         gameStateManager.ChangeState(new SplashState());
//     }
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_PreSplashState_40_PreSplashState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_300_40_PreSplashState_40_PreSplashState, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mFramesToWait, qfl::Get(self, var::mFramesToWait) - 1);
    frame.Line();
    if (!qfl::LessEqual(qfl::Get(self, var::mFramesToWait), qfl::Real(0))) return frame.Return();
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)) && !qfl::Truth(frame.Call(fn::window_get_fullscreen)))
    {
        frame.Line();
        const RValue config = frame.CallMember(qfl::Global(glob::videoConfigManager), var::GetConfig);
        frame.Line();
        if (qfl::Truth(frame.CallMember(config, var::IsFlagSet, qfl::Real(4))))
            frame.Call(fn::window_enable_borderless_fullscreen, qfl::Bool(true));
        frame.Line();
        if (qfl::Truth(frame.CallMember(config, var::IsFlagSet, qfl::Real(1))))
        {
            frame.Call(fn::window_set_fullscreen, qfl::Bool(true));
            frame.Call(fn::window_set_cursor, qfl::Real(-1));
        }
    }
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::ChangeState, frame.New(cls::SplashState));
    return frame.Return();
}

// static OnExit = function() {}
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_PreSplashState_40_PreSplashState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_PreSplashState_40_PreSplashState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_500_40_PreSplashState_40_PreSplashState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_500_40_PreSplashState_40_PreSplashState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_600_40_PreSplashState_40_PreSplashState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_600_40_PreSplashState_40_PreSplashState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {}
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_PreSplashState_40_PreSplashState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_700_40_PreSplashState_40_PreSplashState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnDraw = function() {}
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_PreSplashState_40_PreSplashState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_800_40_PreSplashState_40_PreSplashState, self, other,
                           result, argc, args);
    return frame.Return();
}

// scripts/PreSplashState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_PreSplashState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_PreSplashState, self, other, result, argc, args);
    return frame.Return();
}
