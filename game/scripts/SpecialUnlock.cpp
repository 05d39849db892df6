// scripts/SpecialUnlock: a dated special of the locked-item pickers: one item and the dates on which
// the next unlock gives it, while it is still locked.
#include "../Game.h"

// function SpecialUnlock(_index, _isUnlocked, _dayFrom, _dayTo, _month, _year) constructor {
//     static ShouldUnlock = ...; static GetIndex = ...;
//     mIndex = _index; mIsUnlocked = _isUnlocked;
//     mDayFrom = _dayFrom; mDayTo = _dayTo; mMonth = _month; mYear = _year;
// }
// The date rule: current_day from mDayFrom to mDayTo, current_month mMonth and current_year mYear,
// each bound inclusive; an undefined part of the rule holds every date.
RValue* game::qfl_Script_SpecialUnlock(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SpecialUnlock, self, other, result, argc, args);
    cls::SpecialUnlock.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mIndex, frame.Arg(0));
    qfl::Set(self, var::mIsUnlocked, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::mDayFrom, frame.Arg(2));
    qfl::Set(self, var::mDayTo, frame.Arg(3));
    qfl::Set(self, var::mMonth, frame.Arg(4));
    qfl::Set(self, var::mYear, frame.Arg(5));
    return frame.Return();
}

// static ShouldUnlock = function() {
//     if (mIsUnlocked(mIndex)) return false;
//     if (!is_undefined(mDayFrom) && (current_day < mDayFrom || current_day > mDayTo)) return false;
//     if (!is_undefined(mMonth) && current_month != mMonth) return false;
//     if (!is_undefined(mYear) && current_year != mYear) return false;
//     return true;
// }
RValue* game::qfl_Script_ShouldUnlock_40_anon_40_100_40_SpecialUnlock_40_SpecialUnlock(QFLObject* self,
                                                                                       QFLObject* other,
                                                                                       RValue* result, int32_t argc,
                                                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ShouldUnlock_40_anon_40_100_40_SpecialUnlock_40_SpecialUnlock, self,
                           other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.CallMethod(qfl::Get(self, var::mIsUnlocked), qfl::Get(self, var::mIndex))))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    if (!qfl::IsUndefined(qfl::Get(self, var::mDayFrom)))
    {
        const RValue day = qfl::GetBuiltin(self, builtin::current_day);
        if (qfl::Less(day, qfl::Get(self, var::mDayFrom)) || qfl::Greater(day, qfl::Get(self, var::mDayTo)))
            return frame.Return(qfl::Bool(false));
    }
    frame.Line();
    if (!qfl::IsUndefined(qfl::Get(self, var::mMonth)) &&
        qfl::NotEqual(qfl::GetBuiltin(self, builtin::current_month), qfl::Get(self, var::mMonth)))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    if (!qfl::IsUndefined(qfl::Get(self, var::mYear)) &&
        qfl::NotEqual(qfl::GetBuiltin(self, builtin::current_year), qfl::Get(self, var::mYear)))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    return frame.Return(qfl::Bool(true));
}

// static GetIndex = function() { return mIndex; }
RValue* game::qfl_Script_GetIndex_40_anon_40_200_40_SpecialUnlock_40_SpecialUnlock(QFLObject* self, QFLObject* other,
                                                                                   RValue* result, int32_t argc,
                                                                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetIndex_40_anon_40_200_40_SpecialUnlock_40_SpecialUnlock, self, other,
                           result, argc, args);
    frame.Line();
    return frame.Return(qfl::Get(self, var::mIndex));
}

// scripts/SpecialUnlock (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SpecialUnlock(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SpecialUnlock, self, other, result, argc, args);
    return frame.Return();
}
