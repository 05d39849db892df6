// scripts/is_mode_unlocked: whether a game mode is open: its bit in the save's unlockedModes.
#include "../Game.h"

// function is_mode_unlocked(mode) {
//     return ((int64(saveData.unlockedModes) >> (mode mod 64)) & 1) == 1;
// }
RValue* game::qfl_Script_is_mode_unlocked(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_mode_unlocked, self, other, result, argc, args);
    frame.Line();
    const RValue bits = frame.Call(fn::int64, qfl::Get(qfl::Global(glob::saveData), var::unlockedModes));
    RValue shift = frame.Arg(0);
    shift %= qfl::Real(64);
    const int64_t word = RValue_ToInt64(&bits);
    const int64_t by = RValue_ToInt64(&shift);
    return frame.Return(qfl::Bool(by >= 0 && ((static_cast<uint64_t>(word) >> by) & 1) == 1));
}

// scripts/is_mode_unlocked (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_is_mode_unlocked(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_is_mode_unlocked, self, other, result, argc, args);
    return frame.Return();
}
