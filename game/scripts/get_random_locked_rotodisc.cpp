// scripts/get_random_locked_rotodisc: the rotodisc the next unlock gives: a dated special while it is
// locked on its dates, else a random locked one; -1 when none is locked. The unit's top-level code
// builds `specialRotodiscsUnlocks`.
#include "../Game.h"

#include "LockedPicker.h"

namespace
{
// The dated specials in the order they are tried (-1: any day, month or year).
const lockedpicker::Special kLockedRotodiscSpecials[6] = {{24, -1, -1, 6, -1}, {37, 17, 24, 10, 2024}, {38, 17, 24, 10, 2024}, {39, 17, 24, 10, 2024}, {40, 17, 24, 10, 2024}, {42, -1, -1, 3, 2025}};
} // namespace

// function get_random_locked_rotodisc() {
//     <the locked-item pick over the indices below array_length(rotodiscs), with is_rotodisc_unlocked and specialRotodiscsUnlocks>
// }
RValue* game::qfl_Script_get_random_locked_rotodisc(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_random_locked_rotodisc, self, other, result, argc, args);
    frame.Line();
    const RValue bound = frame.Call(fn::array_length, qfl::Global(glob::rotodiscs));
    return frame.Return(lockedpicker::Pick(frame, bound, unlockmarks::Rotodiscs, qfl::Global(glob::specialRotodiscsUnlocks)));
}

// scripts/get_random_locked_rotodisc (top-level code):
// specialRotodiscsUnlocks = [
//     new SpecialUnlock(24, is_rotodisc_unlocked, undefined, undefined, 6),     (swirly candy, June)
//     new SpecialUnlock(37, is_rotodisc_unlocked, 17, 24, 10, 2024),            (curry puff, 17 to 24 October 2024)
//     new SpecialUnlock(38, is_rotodisc_unlocked, 17, 24, 10, 2024),            (ketupat)
//     new SpecialUnlock(39, is_rotodisc_unlocked, 17, 24, 10, 2024),            (yi bua)
//     new SpecialUnlock(40, is_rotodisc_unlocked, 17, 24, 10, 2024),            (kue lapis)
//     new SpecialUnlock(42, is_rotodisc_unlocked, undefined, undefined, 3, 2025), (shield, March 2025)
// ];
RValue* game::qfl_GlobalScript_get_random_locked_rotodisc(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_get_random_locked_rotodisc, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::specialRotodiscsUnlocks, lockedpicker::Specials(frame, qfl_Script_is_rotodisc_unlocked, kLockedRotodiscSpecials));
    return frame.Return();
}
