// What the three locked-item pickers share: the pick among the locked entries of a content table,
// with the first dated special that applies taking precedence.
#pragma once

#include <vector>

#include "../Game.h"
#include "UnlockMarks.h"

namespace lockedpicker
{
// var list = [];
// for (var i = 0; i < bound; i++) if (!isUnlocked(i)) array_push(list, i);
// var result = -1;
// if (array_length(list) > 0) {
//     var found = false;
//     for (var k = 0; k < array_length(specials) && !found; k++)
//         if (specials[k].ShouldUnlock()) { result = specials[k].GetIndex(); found = true; }
//     if (!found) result = list[irandom(array_length(list) - 1)];
// }
// return result;
// The list never leaves the call, so it is kept on the native stack; its test asks about every
// index, so the save list is walked once for all of them (`unlockedMarks`, the kind's
// unlockmarks function), which answers as calling the kind's unlock test per index does.
inline RValue Pick(qfl::Frame& frame, const RValue& bound, unlockmarks::Marks unlockedMarks, const RValue& specials)
{
    frame.Line();
    const int32_t count = RValue_ToInt32(&bound);
    bool inlineUnlocked[64];
    std::vector<char> more;
    bool* unlocked = inlineUnlocked;
    if (count > 64)
    {
        more.resize(static_cast<size_t>(count));
        unlocked = reinterpret_cast<bool*>(more.data());
    }
    int32_t inlineList[64];
    std::vector<int32_t> longer;
    int32_t* list = inlineList;
    if (count > 64)
    {
        longer.resize(static_cast<size_t>(count));
        list = longer.data();
    }
    int32_t n = 0;
    if (count > 0) unlockedMarks(unlocked, count);
    for (int32_t i = 0; i < count; ++i)
        if (!unlocked[i]) list[n++] = i;
    frame.Line();
    RValue result = qfl::Real(-1);
    frame.Line();
    if (n > 0)
    {
        bool found = false;
        frame.Line();
        const int32_t records = qfl::ArrayLength(specials);
        for (int32_t k = 0; k < records && !found; ++k)
        {
            const RValue special = qfl::At(specials, k);
            if (qfl::Truth(frame.CallMember(special, game::var::ShouldUnlock)))
            {
                result = frame.CallMember(special, game::var::GetIndex);
                found = true;
            }
        }
        frame.Line();
        if (!found)
        {
            const RValue r = frame.Call(game::fn::irandom, qfl::Real(n - 1));
            const int32_t at = RValue_ToInt32(&r);
            result = at >= 0 && at < n ? qfl::Real(list[at]) : qfl::Undefined();
        }
    }
    return result;
}

// One dated special: new SpecialUnlock(index, isUnlocked, dayFrom, dayTo, month, year), with -1 for
// a part of the date rule that holds every date.
struct Special
{
    double index, dayFrom, dayTo, month, year;
};
inline RValue Specials(qfl::Frame& frame, CompiledScriptFunction isUnlocked, const Special (&table)[6])
{
    auto part = [](double v) { return v < 0 ? qfl::Undefined() : qfl::Real(v); };
    RValue test;
    qfl::MakeMethod(&test, isUnlocked, nullptr);
    const RValue specials = frame.Call(game::fn::array_create, qfl::Real(6));
    for (int32_t k = 0; k < 6; ++k)
    {
        const Special& s = table[k];
        frame.Call(game::fn::array_set, specials, qfl::Real(k),
                   frame.New(game::cls::SpecialUnlock, qfl::Real(s.index), test, part(s.dayFrom), part(s.dayTo),
                             part(s.month), part(s.year)));
    }
    return specials;
}
} // namespace lockedpicker
