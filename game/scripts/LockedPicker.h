// What the three locked-item pickers share: the pick among the locked entries of a content table,
// with the first dated special that applies taking precedence.
#pragma once

#include "../Game.h"

namespace lockedpicker
{
// var list = ds_list_create();
// for (var i = 0; i < bound; i++) if (!isUnlocked(i)) ds_list_add(list, i);
// var result = -1;
// if (ds_list_size(list) > 0) {
//     var found = false;
//     for (var k = 0; k < array_length(specials) && !found; k++)
//         if (specials[k].ShouldUnlock()) { result = specials[k].GetIndex(); found = true; }
//     if (!found) result = ds_list_find_value(list, irandom(ds_list_size(list) - 1));
// }
// ds_list_destroy(list);
// return result;
inline RValue Pick(qfl::Frame& frame, const RValue& bound, CompiledScriptFunction isUnlocked,
                   const RValue& specials)
{
    frame.Line();
    const RValue list = frame.Call(game::fn::ds_list_create);
    frame.Line();
    const int32_t count = RValue_ToInt32(&bound);
    for (int32_t i = 0; i < count; ++i)
        if (!qfl::Truth(frame.Call(isUnlocked, qfl::Real(i)))) frame.Call(game::fn::ds_list_add, list, qfl::Real(i));
    frame.Line();
    RValue result = qfl::Real(-1);
    const RValue n = frame.Call(game::fn::ds_list_size, list);
    frame.Line();
    if (qfl::Greater(n, qfl::Real(0)))
    {
        bool found = false;
        frame.Line();
        const int32_t records = RValue_ToInt32(&static_cast<const RValue&>(frame.Call(game::fn::array_length, specials)));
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
        if (!found) result = frame.Call(game::fn::ds_list_find_value, list, frame.Call(game::fn::irandom, n - 1));
    }
    frame.Line();
    frame.Call(game::fn::ds_list_destroy, list);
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
