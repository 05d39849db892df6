// scripts/get_random_locked_background: the background the next unlock gives: a dated special while it is
// locked on its dates, else a random locked one; -1 when none is locked. The unit's top-level code
// builds `specialBackgroundUnlocks`.
#include "../Game.h"

#include "LockedPicker.h"

namespace
{
// The dated specials in the order they are tried (-1: any day, month or year).
const lockedpicker::Special kLockedBackgroundSpecials[6] = {{6, 9, 9, 8, -1}, {12, -1, -1, 6, -1}, {13, 26, 31, 8, -1}, {14, 31, 31, 10, -1}, {17, -1, -1, 12, -1}, {23, -1, -1, 6, 2025}};
} // namespace

// function get_random_locked_background() {
//     <the locked-item pick over the indices below array_length(backgrounds), with is_background_unlocked and specialBackgroundUnlocks>
// }
RValue* game::qfl_Script_get_random_locked_background(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_random_locked_background, self, other, result, argc, args);
    frame.Line();
    const RValue bound = frame.Call(fn::array_length, qfl::Global(glob::backgrounds));
    return frame.Return(lockedpicker::Pick(frame, bound, unlockmarks::Backgrounds, qfl::Global(glob::specialBackgroundUnlocks)));
}

// scripts/get_random_locked_background (top-level code):
// specialBackgroundUnlocks = [
//     new SpecialUnlock(6, is_background_unlocked, 9, 9, 8),              (bg_lioncity, 9 August)
//     new SpecialUnlock(12, is_background_unlocked, undefined, undefined, 6), (bg_candyworld, June)
//     new SpecialUnlock(13, is_background_unlocked, 26, 31, 8),           (bg_doggopark, 26 to 31 August)
//     new SpecialUnlock(14, is_background_unlocked, 31, 31, 10),          (bg_bleakwood, 31 October)
//     new SpecialUnlock(17, is_background_unlocked, undefined, undefined, 12), (bg_gingerbread, December)
//     new SpecialUnlock(23, is_background_unlocked, undefined, undefined, 6, 2025), (bg_circus, June 2025)
// ];
RValue* game::qfl_GlobalScript_get_random_locked_background(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_get_random_locked_background, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::specialBackgroundUnlocks, lockedpicker::Specials(frame, qfl_Script_is_background_unlocked, kLockedBackgroundSpecials));
    return frame.Return();
}
