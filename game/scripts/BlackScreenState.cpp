// scripts/BlackScreenState: a blocking overlay that hides a change of the screen layout for five
// updates and then pops itself.
#include "../Game.h"

// function BlackScreenState() : GameState() constructor {
//     static OnUpdate = function(_dt) { ... };
//     mName = "BlackScreenState";
//     mFramesToWait = 5;
// }
RValue* game::qfl_Script_BlackScreenState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BlackScreenState, self, other, result, argc, args);
    cls::BlackScreenState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("BlackScreenState"));
    frame.Line();
    qfl::Set(self, var::mFramesToWait, qfl::Real(5));
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mFramesToWait -= 1;
//     if (mFramesToWait <= 0) gameStateManager.PopState();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_140_40_BlackScreenState_40_BlackScreenState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_140_40_BlackScreenState_40_BlackScreenState,
                           self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mFramesToWait, qfl::Get(self, var::mFramesToWait) - 1);
    frame.Line();
    if (qfl::LessEqual(qfl::Get(self, var::mFramesToWait), qfl::Real(0)))
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    return frame.Return();
}

// static OnEvent = function(message) {}
// (The state hears the bus below its overlays; what it forwards comes with the sound managers.)
RValue* game::qfl_Script_OnEvent_40_anon_40_220_40_BlackScreenState_40_BlackScreenState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_220_40_BlackScreenState_40_BlackScreenState, self, other, result, argc, args);
    return frame.Return();
}

// scripts/BlackScreenState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_BlackScreenState(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_BlackScreenState, self, other, result, argc, args);
    return frame.Return();
}
