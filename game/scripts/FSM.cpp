// scripts/FSM: a small state machine keyed by state names. Each state has an enter, an update and
// an exit function and guarded edges to other states; the owner calls Update once per step and the
// machine runs the phases that are due (mInnerState 0 entering, 1 running, 2 leaving).
#include "../Game.h"

namespace
{
// Calls the function stored under the current state's name in one of the function maps.
void FSM_CallPhase(const qfl::Frame& frame, QFLObject* self, const qfl::MemberName& map)
{
    const RValue function =
        frame.Call(game::fn::ds_map_find_value, qfl::Get(self, map), qfl::Get(self, game::var::mState));
    frame.CallMethod(function);
}
int32_t FSM_Phase(QFLObject* self)
{
    RValue phase = qfl::Get(self, game::var::mInnerState);
    return RValue_ToInt32(&phase);
}
} // namespace

// function FSM(_instance) constructor {
//     mState = undefined;
//     mNextState = undefined;
//     mInnerState = 0;
//     mEnterFunc = ds_map_create();
//     mUpdateFunc = ds_map_create();
//     mExitFunc = ds_map_create();
//     mEdgeFunc = ds_map_create();
//     mInstance = _instance;
//     static AddState = ...; static ChangeState = ...; static AddEdge = ...; static Update = ...;
//     static Destroy = ...;
// }
RValue* game::qfl_Script_FSM(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_FSM, self, other, result, argc, args);
    cls::FSM.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mState, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mNextState, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mInnerState, RValue::MakeInt64(0));
    frame.Line();
    qfl::Set(self, var::mEnterFunc, frame.Call(fn::ds_map_create));
    frame.Line();
    qfl::Set(self, var::mUpdateFunc, frame.Call(fn::ds_map_create));
    frame.Line();
    qfl::Set(self, var::mExitFunc, frame.Call(fn::ds_map_create));
    frame.Line();
    qfl::Set(self, var::mEdgeFunc, frame.Call(fn::ds_map_create));
    frame.Line();
    qfl::Set(self, var::mInstance, frame.Arg(0));
    return frame.Return();
}

// static AddState = function(name, enterFunc, updateFunc, exitFunc) {
//     if (ds_map_empty(mEnterFunc)) {
//         mState = name;
//         mInnerState = 0;
//     }
//     mEnterFunc[? name] = enterFunc;
//     mUpdateFunc[? name] = updateFunc;
//     mExitFunc[? name] = exitFunc;
// }
RValue* game::qfl_Script_AddState_40_anon_40_310_40_FSM_40_FSM(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddState_40_anon_40_310_40_FSM_40_FSM, self, other, result, argc,
                           args);
    const RValue& name = frame.Arg(0);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::ds_map_empty, qfl::Get(self, var::mEnterFunc))))
    {
        frame.Line();
        qfl::Set(self, var::mState, name);
        frame.Line();
        qfl::Set(self, var::mInnerState, RValue::MakeInt64(0));
    }
    frame.Line();
    frame.Call(fn::ds_map_set, qfl::Get(self, var::mEnterFunc), name, frame.Arg(1));
    frame.Line();
    frame.Call(fn::ds_map_set, qfl::Get(self, var::mUpdateFunc), name, frame.Arg(2));
    frame.Line();
    frame.Call(fn::ds_map_set, qfl::Get(self, var::mExitFunc), name, frame.Arg(3));
    return frame.Return();
}

// static ChangeState = function(name) {
//     mNextState = name;
//     mInnerState = 2;
// }
RValue* game::qfl_Script_ChangeState_40_anon_40_560_40_FSM_40_FSM(QFLObject* self, QFLObject* other,
                                                                  RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ChangeState_40_anon_40_560_40_FSM_40_FSM, self, other, result,
                           argc, args);
    frame.Line();
    qfl::Set(self, var::mNextState, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::mInnerState, RValue::MakeInt64(2));
    return frame.Return();
}

// static AddEdge = function(from, to, condition) {
//     if (is_undefined(mEdgeFunc[? from])) mEdgeFunc[? from] = ds_map_create();
//     mEdgeFunc[? from][? to] = condition;
// }
RValue* game::qfl_Script_AddEdge_40_anon_40_700_40_FSM_40_FSM(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddEdge_40_anon_40_700_40_FSM_40_FSM, self, other, result, argc,
                           args);
    const RValue edges = qfl::Get(self, var::mEdgeFunc);
    frame.Line();
    if (qfl::IsUndefined(frame.Call(fn::ds_map_find_value, edges, frame.Arg(0))))
        frame.Call(fn::ds_map_set, edges, frame.Arg(0), frame.Call(fn::ds_map_create));
    frame.Line();
    frame.Call(fn::ds_map_set, frame.Call(fn::ds_map_find_value, edges, frame.Arg(0)), frame.Arg(1),
               frame.Arg(2));
    return frame.Return();
}

// static Update = function() {
//     if (mInnerState == 0) {
//         mInnerState = 1;
//         mEnterFunc[? mState]();
//     }
//     if (mInnerState == 1) {
//         mUpdateFunc[? mState]();
//         var edges = mEdgeFunc[? mState];
//         if (is_undefined(edges)) return;
//         var key = ds_map_find_first(edges);
//         repeat (ds_map_size(edges)) {
//             if (edges[? key]()) {
//                 ChangeState(key);
//                 break;
//             }
//             key = ds_map_find_next(edges, key);
//         }
//     }
//     if (mInnerState == 2) {
//         mExitFunc[? mState]();
//         mInnerState = 0;
//         mState = mNextState;
//     }
// }
RValue* game::qfl_Script_Update_40_anon_40_900_40_FSM_40_FSM(QFLObject* self, QFLObject* other,
                                                             RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_900_40_FSM_40_FSM, self, other, result, argc,
                           args);
    frame.Line();
    if (FSM_Phase(self) == 0)
    {
        frame.Line();
        qfl::Set(self, var::mInnerState, RValue::MakeInt64(1));
        frame.Line();
        FSM_CallPhase(frame, self, var::mEnterFunc);
    }
    frame.Line();
    if (FSM_Phase(self) == 1)
    {
        frame.Line();
        FSM_CallPhase(frame, self, var::mUpdateFunc);
        frame.Line();
        const RValue edges =
            frame.Call(fn::ds_map_find_value, qfl::Get(self, var::mEdgeFunc), qfl::Get(self, var::mState));
        frame.Line();
        if (qfl::IsUndefined(edges)) return frame.Return();
        frame.Line();
        RValue key = frame.Call(fn::ds_map_find_first, edges);
        frame.Line();
        for (qfl::Repeat r(frame.Call(fn::ds_map_size, edges)); r.Next();)
        {
            frame.Line();
            if (qfl::Truth(frame.CallMethod(frame.Call(fn::ds_map_find_value, edges, key))))
            {
                frame.Line();
                frame.CallMember(self, var::ChangeState, key);
                break;
            }
            frame.Line();
            key = frame.Call(fn::ds_map_find_next, edges, key);
        }
    }
    frame.Line();
    if (FSM_Phase(self) == 2)
    {
        frame.Line();
        FSM_CallPhase(frame, self, var::mExitFunc);
        frame.Line();
        qfl::Set(self, var::mInnerState, RValue::MakeInt64(0));
        frame.Line();
        qfl::Set(self, var::mState, qfl::Get(self, var::mNextState));
    }
    return frame.Return();
}

// static Destroy = function() {
//     ds_map_destroy(mEnterFunc);
//     ds_map_destroy(mUpdateFunc);
//     ds_map_destroy(mExitFunc);
//     var key = ds_map_find_first(mEdgeFunc);
//     repeat (ds_map_size(mEdgeFunc)) {
//         ds_map_destroy(mEdgeFunc[? key]);
//         key = ds_map_find_next(mEdgeFunc, key);
//     }
//     ds_map_destroy(mEdgeFunc);
// }
RValue* game::qfl_Script_Destroy_40_anon_40_1500_40_FSM_40_FSM(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Destroy_40_anon_40_1500_40_FSM_40_FSM, self, other, result, argc,
                           args);
    frame.Line();
    frame.Call(fn::ds_map_destroy, qfl::Get(self, var::mEnterFunc));
    frame.Line();
    frame.Call(fn::ds_map_destroy, qfl::Get(self, var::mUpdateFunc));
    frame.Line();
    frame.Call(fn::ds_map_destroy, qfl::Get(self, var::mExitFunc));
    const RValue edges = qfl::Get(self, var::mEdgeFunc);
    frame.Line();
    RValue key = frame.Call(fn::ds_map_find_first, edges);
    frame.Line();
    for (qfl::Repeat r(frame.Call(fn::ds_map_size, edges)); r.Next();)
    {
        frame.Line();
        frame.Call(fn::ds_map_destroy, frame.Call(fn::ds_map_find_value, edges, key));
        frame.Line();
        key = frame.Call(fn::ds_map_find_next, edges, key);
    }
    frame.Line();
    frame.Call(fn::ds_map_destroy, edges);
    return frame.Return();
}

// scripts/FSM (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_FSM(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_FSM, self, other, result, argc, args);
    return frame.Return();
}
