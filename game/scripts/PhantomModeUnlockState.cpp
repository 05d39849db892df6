// scripts/PhantomModeUnlockState: the announcement that the phantom mode is unlocked. So far a state
// of the stack that does nothing of its own (it passes the bus messages by).
#include "../Game.h"

// function PhantomModeUnlockState() : GameState() constructor {
//     mName = "PhantomModeUnlockState";
// }
RValue* game::qfl_Script_PhantomModeUnlockState(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PhantomModeUnlockState, self, other, result, argc, args);
    cls::PhantomModeUnlockState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("PhantomModeUnlockState"));
    return frame.Return();
}

// static OnEvent = function(message) {}
// Every state of the stack hears the bus messages that reach it.
RValue* game::qfl_Script_OnEvent_40_anon_40_900_40_PhantomModeUnlockState_40_PhantomModeUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_900_40_PhantomModeUnlockState_40_PhantomModeUnlockState, self,
        other, result, argc, args);
    return frame.Return();
}

// scripts/PhantomModeUnlockState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_PhantomModeUnlockState(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_PhantomModeUnlockState, self, other, result, argc, args);
    return frame.Return();
}
