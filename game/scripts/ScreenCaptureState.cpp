// scripts/ScreenCaptureState: one run of the screen-capture tool. It waits a quarter second of
// real time, resizes the window to the tool's current target, lets the state beneath run one
// update at that shape, captures in that frame's GUI pass and moves to the next target; after the
// third capture the next interval restores the first shape and the state pops itself. The
// physics entities stop animating while it runs.
#include "../Game.h"

namespace
{
// with (o_PhysicsEntity) image_speed = speed;
void ScreenCaptureState_Animate(qfl::Frame& frame, double speed)
{
    for (qfl::With with(frame, game::obj::o_PhysicsEntity.Ref()); with.Next();)
        qfl::SetBuiltin(frame.Self(), game::builtin::image_speed, qfl::Real(speed));
}

RValue ScreenCaptureState_Tool(const qfl::Frame& frame)
{
    return frame.Call(game::fn::instance_find, game::obj::o_ScreenCapture.Ref(), qfl::Real(0));
}
} // namespace

// function ScreenCaptureState() : GameState() constructor {
//     ... (the methods below)
//     counter = 0;
//     elapsed = 0;
//     toUpdate = false;
//     toDraw = false;
//     filename = string(current_time);
// }
RValue* game::qfl_Script_ScreenCaptureState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ScreenCaptureState, self, other, result, argc, args);
    cls::ScreenCaptureState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::counter, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::elapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::toUpdate, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::toDraw, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::filename, frame.Call(fn::string, qfl::GetBuiltin(g_pGlobal, builtin::current_time)));
    return frame.Return();
}

// static OnUpdate = function() {
//     with (o_PhysicsEntity) image_speed = 0;
//     if (toUpdate) {
//         toUpdate = false;
//         toDraw = true;
//         var n = ds_list_size(gameStateManager.mStates);
//         gameStateManager.mStates[| n - 2].OnUpdate();
//     } else {
//         elapsed += global.dt2;
//         if (elapsed > 0.25) {
//             show_debug_message("SET SCREEN SIZE " + string(o_ScreenCapture.index));
//             o_ScreenCapture.SetupScreen(o_ScreenCapture.index);
//             toUpdate = true;
//             if (counter++ >= 3) gameStateManager.PopState();
//             else elapsed = 0;
//         }
//     }
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_60_40_ScreenCaptureState_40_ScreenCaptureState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnUpdate_40_anon_40_60_40_ScreenCaptureState_40_ScreenCaptureState, self, other,
        result, argc, args);
    frame.Line();
    ScreenCaptureState_Animate(frame, 0);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::toUpdate)))
    {
        frame.Line();
        qfl::Set(self, var::toUpdate, qfl::Bool(false));
        frame.Line();
        qfl::Set(self, var::toDraw, qfl::Bool(true));
        frame.Line();
        const RValue states = qfl::Get(qfl::Global(glob::gameStateManager), var::mStates);
        const RValue n = frame.Call(fn::ds_list_size, states);
        frame.Line();
        frame.CallMember(frame.Call(fn::ds_list_find_value, states, n - 2), var::OnUpdate);
        return frame.Return();
    }
    frame.Line();
    qfl::Set(self, var::elapsed, qfl::Get(self, var::elapsed) + qfl::Global(glob::dt2));
    frame.Line();
    if (!qfl::Greater(qfl::Get(self, var::elapsed), qfl::Real(0.25))) return frame.Return();
    const RValue tool = ScreenCaptureState_Tool(frame);
    frame.Line();
    frame.Call(fn::show_debug_message,
               qfl::Text("SET SCREEN SIZE ") + frame.Call(fn::string, qfl::Get(tool, var::index)));
    frame.Line();
    frame.CallMember(tool, var::SetupScreen, qfl::Get(tool, var::index));
    frame.Line();
    qfl::Set(self, var::toUpdate, qfl::Bool(true));
    frame.Line();
    const RValue counter = qfl::Get(self, var::counter);
    qfl::Set(self, var::counter, counter + 1);
    if (qfl::GreaterEqual(counter, qfl::Real(3)))
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    else
        qfl::Set(self, var::elapsed, qfl::Real(0));
    return frame.Return();
}

// static OnExit = function() { with (o_PhysicsEntity) image_speed = 1; }
RValue* game::qfl_Script_OnExit_40_anon_40_700_40_ScreenCaptureState_40_ScreenCaptureState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_700_40_ScreenCaptureState_40_ScreenCaptureState,
                           self, other, result, argc, args);
    frame.Line();
    ScreenCaptureState_Animate(frame, 1);
    return frame.Return();
}

// static OnDrawGUI = function() {
//     if (toDraw) {
//         o_ScreenCapture.Capture(filename);
//         o_ScreenCapture.index = (o_ScreenCapture.index + 1) mod array_length(o_ScreenCapture.aspects);
//         toDraw = false;
//     }
// }
RValue* game::qfl_Script_OnDrawGUI_40_anon_40_780_40_ScreenCaptureState_40_ScreenCaptureState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnDrawGUI_40_anon_40_780_40_ScreenCaptureState_40_ScreenCaptureState, self, other,
        result, argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::toDraw))) return frame.Return();
    const RValue tool = ScreenCaptureState_Tool(frame);
    frame.Line();
    frame.CallMember(tool, var::Capture, qfl::Get(self, var::filename));
    frame.Line();
    qfl::Set(qfl::ToObject(tool), var::index,
             (qfl::Get(tool, var::index) + 1) % frame.Call(fn::array_length, qfl::Get(tool, var::aspects)));
    frame.Line();
    qfl::Set(self, var::toDraw, qfl::Bool(false));
    return frame.Return();
}

#define QF_SCREEN_CAPTURE_STATE_EMPTY(method, position)                                                      \
    RValue* game::qfl_Script_##method##_40_anon_40_##position##_40_ScreenCaptureState_40_ScreenCaptureState( \
        QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)                      \
    {                                                                                                        \
        qfl::ScriptFrame frame(                                                                              \
            info::qfl_Script_##method##_40_anon_40_##position##_40_ScreenCaptureState_40_ScreenCaptureState, \
            self, other, result, argc, args);                                                                \
        return frame.Return();                                                                               \
    }

// function() {}
QF_SCREEN_CAPTURE_STATE_EMPTY(OnRoomStart, 900)
QF_SCREEN_CAPTURE_STATE_EMPTY(OnEnter, 940)
QF_SCREEN_CAPTURE_STATE_EMPTY(OnPause, 980)
QF_SCREEN_CAPTURE_STATE_EMPTY(OnResume, 1020)
QF_SCREEN_CAPTURE_STATE_EMPTY(OnEvent, 1060)
QF_SCREEN_CAPTURE_STATE_EMPTY(OnDraw, 1100)
#undef QF_SCREEN_CAPTURE_STATE_EMPTY

// scripts/ScreenCaptureState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_ScreenCaptureState(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ScreenCaptureState, self, other, result, argc, args);
    return frame.Return();
}
