// scripts/GameState: the game states and the state stack. Every screen and overlay is a struct
// made by a constructor that derives from GameState; the one GameStateManager (the global
// gameStateManager) keeps them on a stack whose top is the active screen.
#include "../Game.h"

namespace
{
// The stack's current number of states.
RValue GameState_Count(const qfl::Frame& frame, QFLObject* manager)
{
    return frame.Call(game::fn::ds_list_size, qfl::Get(manager, game::var::mStates));
}
// The state at index `at` of the stack.
RValue GameState_At(const qfl::Frame& frame, QFLObject* manager, const RValue& at)
{
    return frame.Call(game::fn::ds_list_find_value, qfl::Get(manager, game::var::mStates), at);
}
// show_debug_message("GameState: " + instanceof(state));
// Every state that becomes the top is named once in the log, as it is pushed or changed to: a
// recorded play can tell from the log which screens it reached.
void GameState_Announce(const qfl::Frame& frame, const RValue& state)
{
    const RValue name = frame.Call(game::fn::instanceof, state);
    frame.Call(game::fn::show_debug_message, qfl::Text("GameState: ") + name);
}
} // namespace

// function GameState() constructor {
//     static OnRoomStart = function() {};   ... every callback does nothing in the base,
//     static OnEvent = function(message) {}; among them
//     mBlocking = true;
//     mName = "";
// }
RValue* game::qfl_Script_GameState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameState, self, other, result, argc, args);
    cls::GameState.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mBlocking, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text(""));
    return frame.Return();
}

// static OnRoomStart = function() {}
RValue* game::qfl_Script_OnRoomStart_40_anon_40_90_40_GameState_40_GameState(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_90_40_GameState_40_GameState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnEnter = function() {}
RValue* game::qfl_Script_OnEnter_40_anon_40_130_40_GameState_40_GameState(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_130_40_GameState_40_GameState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnPreUpdate = function() {}
RValue* game::qfl_Script_OnPreUpdate_40_anon_40_170_40_GameState_40_GameState(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPreUpdate_40_anon_40_170_40_GameState_40_GameState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnUpdate = function(dt) {}
RValue* game::qfl_Script_OnUpdate_40_anon_40_210_40_GameState_40_GameState(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_210_40_GameState_40_GameState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnPostUpdate = function() {}
RValue* game::qfl_Script_OnPostUpdate_40_anon_40_250_40_GameState_40_GameState(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPostUpdate_40_anon_40_250_40_GameState_40_GameState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnExit = function() {}
RValue* game::qfl_Script_OnExit_40_anon_40_290_40_GameState_40_GameState(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_290_40_GameState_40_GameState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_330_40_GameState_40_GameState(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_330_40_GameState_40_GameState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_370_40_GameState_40_GameState(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_370_40_GameState_40_GameState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnDrawGUI = function() {}
RValue* game::qfl_Script_OnDrawGUI_40_anon_40_410_40_GameState_40_GameState(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDrawGUI_40_anon_40_410_40_GameState_40_GameState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnDraw = function() {}
RValue* game::qfl_Script_OnDraw_40_anon_40_450_40_GameState_40_GameState(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_450_40_GameState_40_GameState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnResize = function() {}
RValue* game::qfl_Script_OnResize_40_anon_40_490_40_GameState_40_GameState(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_490_40_GameState_40_GameState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {}
// Every state hears the bus through the game manager, so the base answers it too: a state that
// defines no OnEvent of its own ignores the messages instead of failing on the call.
RValue* game::qfl_Script_OnEvent_40_anon_40_530_40_GameState_40_GameState(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_530_40_GameState_40_GameState, self, other,
                           result, argc, args);
    return frame.Return();
}

// function GameStateManager() constructor {
//     mStates = ds_list_create();
//     ... (the methods below)
// }
RValue* game::qfl_Script_GameStateManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameStateManager, self, other, result, argc, args);
    cls::GameStateManager.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mStates, frame.Call(fn::ds_list_create));
    return frame.Return();
}

// static OnRoomStart = function() {
//     var count = ds_list_size(mStates);
//     for (var i = 0; i < count && i < ds_list_size(mStates); i++) mStates[| i].OnRoomStart();
// }
RValue* game::qfl_Script_OnRoomStart_40_anon_40_620_40_GameStateManager_40_GameState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_620_40_GameStateManager_40_GameState, self,
                           other, result, argc, args);
    frame.Line();
    const RValue count = GameState_Count(frame, self);
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, count) && qfl::Less(i, GameState_Count(frame, self)); i += 1)
        frame.CallMember(GameState_At(frame, self, i), var::OnRoomStart);
    return frame.Return();
}

// static ChangeState = function(state) {
//     var top = ds_list_size(mStates) - 1;
//     if (top < 0) {
//         ds_list_add(mStates, state);
//         top = 0;
//     } else {
//         mStates[| top].OnExit();
//         mStates[| top] = undefined;
//     }
//     if (top < ds_list_size(mStates)) mStates[| top] = state; else ds_list_add(mStates, state);
//     show_debug_message("GameState: " + instanceof(state));
//     state.OnEnter();
// }
// The old top's index is taken before its OnExit: an OnExit that pushes or pops states leaves the
// new state in the old top's place (or on top when that place is gone), never an empty slot.
RValue* game::qfl_Script_ChangeState_40_anon_40_820_40_GameStateManager_40_GameState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ChangeState_40_anon_40_820_40_GameStateManager_40_GameState, self,
                           other, result, argc, args);
    const RValue& state = frame.Arg(0);
    frame.Line();
    RValue top = GameState_Count(frame, self) - 1;
    frame.Line();
    if (qfl::Less(top, qfl::Real(0)))
    {
        frame.Line();
        frame.Call(fn::ds_list_add, qfl::Get(self, var::mStates), state);
        frame.Line();
        top = qfl::Real(0);
    }
    else
    {
        frame.Line();
        frame.CallMember(GameState_At(frame, self, top), var::OnExit);
        frame.Line();
        if (qfl::Less(top, GameState_Count(frame, self)))
            frame.Call(fn::ds_list_set, qfl::Get(self, var::mStates), top, qfl::Undefined());
    }
    frame.Line();
    if (qfl::Less(top, GameState_Count(frame, self)))
        frame.Call(fn::ds_list_set, qfl::Get(self, var::mStates), top, state);
    else
        frame.Call(fn::ds_list_add, qfl::Get(self, var::mStates), state);
    frame.Line();
    GameState_Announce(frame, state);
    frame.Line();
    frame.CallMember(state, var::OnEnter);
    return frame.Return();
}

// static PushState = function(state) {
//     if (ds_list_size(mStates) > 0) mStates[| ds_list_size(mStates) - 1].OnPause();
//     ds_list_add(mStates, state);
//     show_debug_message("GameState: " + instanceof(state));
//     state.OnEnter();
// }
RValue* game::qfl_Script_PushState_40_anon_40_1180_40_GameStateManager_40_GameState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PushState_40_anon_40_1180_40_GameStateManager_40_GameState, self,
                           other, result, argc, args);
    const RValue& state = frame.Arg(0);
    frame.Line();
    const RValue count = GameState_Count(frame, self);
    if (qfl::Greater(count, qfl::Real(0)))
        frame.CallMember(GameState_At(frame, self, count - 1), var::OnPause);
    frame.Line();
    frame.Call(fn::ds_list_add, qfl::Get(self, var::mStates), state);
    frame.Line();
    GameState_Announce(frame, state);
    frame.Line();
    frame.CallMember(state, var::OnEnter);
    return frame.Return();
}

// static PopState = function() {
//     var top = ds_list_size(mStates) - 1;
//     if (top >= 0) {
//         mStates[| top].OnExit();
//         if (top < ds_list_size(mStates)) {
//             mStates[| top] = undefined;
//             ds_list_delete(mStates, top);
//         }
//         if (ds_list_size(mStates) > 0) mStates[| ds_list_size(mStates) - 1].OnResume();
//     }
// }
// As in ChangeState, the slot removed is the one the popped state held before its OnExit.
RValue* game::qfl_Script_PopState_40_anon_40_1400_40_GameStateManager_40_GameState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PopState_40_anon_40_1400_40_GameStateManager_40_GameState, self,
                           other, result, argc, args);
    frame.Line();
    const RValue top = GameState_Count(frame, self) - 1;
    frame.Line();
    if (qfl::GreaterEqual(top, qfl::Real(0)))
    {
        frame.Line();
        frame.CallMember(GameState_At(frame, self, top), var::OnExit);
        frame.Line();
        if (qfl::Less(top, GameState_Count(frame, self)))
        {
            frame.Line();
            frame.Call(fn::ds_list_set, qfl::Get(self, var::mStates), top, qfl::Undefined());
            frame.Line();
            frame.Call(fn::ds_list_delete, qfl::Get(self, var::mStates), top);
        }
        frame.Line();
        const RValue count = GameState_Count(frame, self);
        if (qfl::Greater(count, qfl::Real(0)))
            frame.CallMember(GameState_At(frame, self, count - 1), var::OnResume);
    }
    return frame.Return();
}

// static Update = function(dt) {
//     for (var i = ds_list_size(mStates) - 1; i >= 0; i--) {
//         if (i >= ds_list_size(mStates)) break;
//         var state = mStates[| i];
//         var blocking = state.mBlocking;
//         state.OnUpdate(dt);
//         if (blocking) break;
//     }
// }
// The walk continues with the next lower index of the list as it then stands; an index that a
// callback's pops have put past the end ends the walk.
RValue* game::qfl_Script_Update_40_anon_40_1700_40_GameStateManager_40_GameState(QFLObject* self,
                                                                                 QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_1700_40_GameStateManager_40_GameState, self,
                           other, result, argc, args);
    frame.Line();
    for (RValue i = GameState_Count(frame, self) - 1; qfl::GreaterEqual(i, qfl::Real(0)); i = i - 1)
    {
        frame.Line();
        if (qfl::GreaterEqual(i, GameState_Count(frame, self))) break;
        frame.Line();
        const RValue state = GameState_At(frame, self, i);
        frame.Line();
        const bool blocking = qfl::Truth(qfl::Get(state, var::mBlocking));
        frame.Line();
        frame.CallMember(state, var::OnUpdate, frame.Arg(0));
        frame.Line();
        if (blocking) break;
    }
    return frame.Return();
}

// static Cleanup = function() {
//     ds_list_destroy(mStates);
// }
RValue* game::qfl_Script_Cleanup_40_anon_40_2050_40_GameStateManager_40_GameState(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Cleanup_40_anon_40_2050_40_GameStateManager_40_GameState, self,
                           other, result, argc, args);
    frame.Line();
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mStates));
    return frame.Return();
}

// scripts/GameState (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_GameState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GameState, self, other, result, argc, args);
    return frame.Return();
}
