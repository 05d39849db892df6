// scripts/SplashVideoState: the first state of the arcade build: in the splash room it makes the
// splash video object in its first update, lets it draw in the GUI pass, and when the video has
// stopped (ended, skipped or given up) hands over to the arcade logo.
#include "../Game.h"

// function SplashVideoState() : GameState() constructor {
//     static OnRoomStart = function() { splash_set_background_black(); gpu_set_texfilter(true); };
//     static OnEnter = function() { room_goto(splash); };
//     static OnUpdate = function(_dt) { ... };
//     static OnExit = function() { gpu_set_texfilter(false); };
//     static OnPause = function() {};  static OnResume = function() {};
//     static OnEvent = function(message) {};
//     static OnDrawGUI = function() { with (o_SplashVideo) Draw(); };
//     mInit = false;
// }
RValue* game::qfl_Script_SplashVideoState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SplashVideoState, self, other, result, argc, args);
    cls::SplashVideoState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mInit, qfl::Bool(false));
    return frame.Return();
}

// static OnEnter = function() { room_goto(splash); }
RValue* game::qfl_Script_OnEnter_40_anon_40_150_40_SplashVideoState_40_SplashVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_150_40_SplashVideoState_40_SplashVideoState,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::room_goto, rm::splash.Ref());
    return frame.Return();
}

// static OnEvent = function(message) {}
RValue* game::qfl_Script_OnEvent_40_anon_40_230_40_SplashVideoState_40_SplashVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_230_40_SplashVideoState_40_SplashVideoState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnRoomStart = function() {
//     splash_set_background_black();
//     gpu_set_texfilter(true);
// }
RValue* game::qfl_Script_OnRoomStart_40_anon_40_300_40_SplashVideoState_40_SplashVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_300_40_SplashVideoState_40_SplashVideoState,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_splash_set_background_black);
    frame.Line();
    frame.Call(fn::gpu_set_texfilter, qfl::Bool(true));
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (!mInit) {
//         mInit = true;
//         var video = instance_create(0, 0, o_SplashVideo);
//         video.Init();
//     }
//     if (instance_exists(o_SplashVideo) && o_SplashVideo.mHasStopped)
//         gameStateManager.ChangeState(new SplashArcadeState());
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_400_40_SplashVideoState_40_SplashVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_400_40_SplashVideoState_40_SplashVideoState,
                           self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mInit)))
    {
        frame.Line();
        qfl::Set(self, var::mInit, qfl::Bool(true));
        frame.Line();
        const RValue video =
            frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_SplashVideo.Ref());
        frame.Line();
        frame.CallMember(video, var::Init);
    }
    frame.Line();
    if (qfl::Truth(frame.Call(fn::instance_exists, obj::o_SplashVideo.Ref())) &&
        qfl::Truth(qfl::Get(frame.Call(fn::instance_find, obj::o_SplashVideo.Ref(), qfl::Real(0)), var::mHasStopped)))
        frame.CallMember(qfl::Global(glob::gameStateManager), var::ChangeState, frame.New(cls::SplashArcadeState));
    return frame.Return();
}

// static OnExit = function() { gpu_set_texfilter(false); }
RValue* game::qfl_Script_OnExit_40_anon_40_500_40_SplashVideoState_40_SplashVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_500_40_SplashVideoState_40_SplashVideoState, self,
                           other, result, argc, args);
    frame.Line();
    frame.Call(fn::gpu_set_texfilter, qfl::Bool(false));
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_600_40_SplashVideoState_40_SplashVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_600_40_SplashVideoState_40_SplashVideoState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_700_40_SplashVideoState_40_SplashVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_700_40_SplashVideoState_40_SplashVideoState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnDrawGUI = function() { with (o_SplashVideo) Draw(); }
RValue* game::qfl_Script_OnDrawGUI_40_anon_40_800_40_SplashVideoState_40_SplashVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDrawGUI_40_anon_40_800_40_SplashVideoState_40_SplashVideoState,
                           self, other, result, argc, args);
    frame.Line();
    for (qfl::With with(frame, obj::o_SplashVideo.Ref()); with.Next();)
        frame.CallMember(frame.Self(), var::Draw);
    return frame.Return();
}

// scripts/SplashVideoState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SplashVideoState(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SplashVideoState, self, other, result, argc, args);
    return frame.Return();
}
