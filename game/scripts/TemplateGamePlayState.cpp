// scripts/TemplateGamePlayState: a minimal play state, made only from the debug console. It enters
// the play room with a camera and the classic pools, steps and moves the physics entities and
// hands every bus message to its effect manager; it has no spawner, score, panel or controls.
#include "../Game.h"

// function TemplateGamePlayState() : GameState() constructor {
//     static OnRoomStart = ...; static OnEnter = ...; static OnUpdate = ...; static OnExit = ...;
//     static OnPause = ...; static OnResume = ...; static OnEvent = ...; static OnDraw = ...;
//     mFXManager = new FXManager();
// }
RValue* game::qfl_Script_TemplateGamePlayState(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TemplateGamePlayState, self, other, result, argc, args);
    cls::TemplateGamePlayState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mFXManager, frame.New(cls::FXManager));
    return frame.Return();
}

// static OnRoomStart = function() {
//     instance_create(0, 0, o_CameraMan);
//     init_pools(undefined);
// }
RValue* game::qfl_Script_OnRoomStart_40_anon_40_100_40_TemplateGamePlayState_40_TemplateGamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnRoomStart_40_anon_40_100_40_TemplateGamePlayState_40_TemplateGamePlayState, self,
        other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_CameraMan.Ref());
    frame.Line();
    frame.Call(qfl_Script_init_pools, qfl::Undefined());
    return frame.Return();
}

// static OnEnter = function() { room_goto(play); }
RValue* game::qfl_Script_OnEnter_40_anon_40_200_40_TemplateGamePlayState_40_TemplateGamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEnter_40_anon_40_200_40_TemplateGamePlayState_40_TemplateGamePlayState, self,
        other, result, argc, args);
    frame.Line();
    frame.Call(fn::room_goto, rm::play.Ref());
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     with (o_PhysicsEntity) Update();
//     update_physics();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_TemplateGamePlayState_40_TemplateGamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnUpdate_40_anon_40_300_40_TemplateGamePlayState_40_TemplateGamePlayState, self,
        other, result, argc, args);
    frame.Line();
    for (qfl::With with(frame, obj::o_PhysicsEntity.Ref()); with.Next();)
        frame.CallMember(frame.Self(), var::Update);
    frame.Line();
    frame.Call(qfl_Script_update_physics);
    return frame.Return();
}

// static OnExit = function() { destroy_pools(); }
// The pools are destroyed only while they live: a state changed away before its room started made none.
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_TemplateGamePlayState_40_TemplateGamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnExit_40_anon_40_400_40_TemplateGamePlayState_40_TemplateGamePlayState, self, other,
        result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Global(glob::_poolsLive))) frame.Call(qfl_Script_destroy_pools);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_500_40_TemplateGamePlayState_40_TemplateGamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnPause_40_anon_40_500_40_TemplateGamePlayState_40_TemplateGamePlayState, self,
        other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_600_40_TemplateGamePlayState_40_TemplateGamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResume_40_anon_40_600_40_TemplateGamePlayState_40_TemplateGamePlayState, self,
        other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) { mFXManager.OnEvent(message); }
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_TemplateGamePlayState_40_TemplateGamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_700_40_TemplateGamePlayState_40_TemplateGamePlayState, self,
        other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mFXManager), var::OnEvent, frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() {}
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_TemplateGamePlayState_40_TemplateGamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnDraw_40_anon_40_800_40_TemplateGamePlayState_40_TemplateGamePlayState, self, other,
        result, argc, args);
    return frame.Return();
}

// scripts/TemplateGamePlayState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_TemplateGamePlayState(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_TemplateGamePlayState, self, other, result, argc, args);
    return frame.Return();
}
