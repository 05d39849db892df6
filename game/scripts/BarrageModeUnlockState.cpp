// scripts/BarrageModeUnlockState: the announcement that the barrage mode is unlocked. So far a state
// of the stack that does nothing of its own (it passes the bus messages by).
#include "../Game.h"

// function BarrageModeUnlockState() : GameState() constructor {
//     mName = "BarrageModeUnlockState";
// }
RValue* game::qfl_Script_BarrageModeUnlockState(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BarrageModeUnlockState, self, other, result, argc, args);
    cls::BarrageModeUnlockState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("BarrageModeUnlockState"));
    return frame.Return();
}

// static OnEvent = function(message) {}
// Every state of the stack hears the bus messages that reach it.
RValue* game::qfl_Script_OnEvent_40_anon_40_900_40_BarrageModeUnlockState_40_BarrageModeUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_900_40_BarrageModeUnlockState_40_BarrageModeUnlockState, self,
        other, result, argc, args);
    return frame.Return();
}

// scripts/BarrageModeUnlockState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_BarrageModeUnlockState(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_BarrageModeUnlockState, self, other, result, argc, args);
    return frame.Return();
}
