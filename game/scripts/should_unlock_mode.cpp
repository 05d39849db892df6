// scripts/should_unlock_mode: whether a locked mode's unlock is due by the player's records
// (phantom: classic best 40 and 1,000 discs; barrage: a best of 55 and discs plus the phantom best
// 2,000), and whether every mode is open.
#include "../Game.h"

namespace
{
// The save field's value when it is a number, else undefined (which passes no threshold).
RValue ShouldUnlockNumber(const qfl::Frame& frame, const qfl::MemberName& field)
{
    const RValue value = qfl::Get(qfl::Global(game::glob::saveData), field);
    return qfl::Truth(frame.Call(game::fn::is_numeric, value)) ? value : qfl::Undefined();
}
} // namespace

// function should_unlock_mode(mode) {
//     if (mode == 1) {
//         if (is_mode_unlocked(1)) return false;
//         return saveData.highscore >= 40 && saveData.totalRotos >= 1000;
//     }
//     if (mode == 2) {
//         if (is_mode_unlocked(2)) return false;
//         return (saveData.highscore >= 55 || saveData.phantomHighscore >= 55) &&
//                saveData.totalRotos + saveData.phantomHighscore >= 2000;
//     }
//     return false;
// }
// (A field that is not a number passes no threshold.)
RValue* game::qfl_Script_should_unlock_mode(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_should_unlock_mode, self, other, result, argc, args);
    const RValue& mode = frame.Arg(0);
    const RValue highscore = ShouldUnlockNumber(frame, var::highscore);
    const RValue phantom = ShouldUnlockNumber(frame, var::phantomHighscore);
    const RValue rotos = ShouldUnlockNumber(frame, var::totalRotos);
    frame.Line();
    if (qfl::Equal(mode, qfl::Real(1)))
    {
        frame.Line();
        if (qfl::Truth(frame.Call(qfl_Script_is_mode_unlocked, qfl::Real(1)))) return frame.Return(qfl::Bool(false));
        frame.Line();
        return frame.Return(qfl::Bool(qfl::GreaterEqual(highscore, qfl::Real(40)) &&
                                      qfl::GreaterEqual(rotos, qfl::Real(1000))));
    }
    frame.Line();
    if (qfl::Equal(mode, qfl::Real(2)))
    {
        frame.Line();
        if (qfl::Truth(frame.Call(qfl_Script_is_mode_unlocked, qfl::Real(2)))) return frame.Return(qfl::Bool(false));
        frame.Line();
        const bool best = qfl::GreaterEqual(highscore, qfl::Real(55)) || qfl::GreaterEqual(phantom, qfl::Real(55));
        const bool sum = !qfl::IsUndefined(rotos) && !qfl::IsUndefined(phantom) &&
                         qfl::GreaterEqual(rotos + phantom, qfl::Real(2000));
        return frame.Return(qfl::Bool(best && sum));
    }
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// function has_unlocked_all_modes() {
//     if (!is_mode_unlocked(1)) return false;
//     if (!is_mode_unlocked(2)) return false;
//     return true;
// }
RValue* game::qfl_Script_has_unlocked_all_modes(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_has_unlocked_all_modes, self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_mode_unlocked, qfl::Real(1)))) return frame.Return(qfl::Bool(false));
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_mode_unlocked, qfl::Real(2)))) return frame.Return(qfl::Bool(false));
    frame.Line();
    return frame.Return(qfl::Bool(true));
}

// scripts/should_unlock_mode (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_should_unlock_mode(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                  RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_should_unlock_mode, self, other, result, argc, args);
    return frame.Return();
}
