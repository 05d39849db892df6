// The ticket balance as the customisation hub and its unlock pages read it: in whole tenths,
// rounded, so that an edited or merged save with more digits shows and compares as the nearest
// tenth (12.96 shows "13", and a sum a hair below a price still pays it).
#pragma once

#include <cmath>

#include "../Game.h"

namespace ticketbalance
{
// round(saveData.tickets * 10); 0 when the save holds no number there.
inline double Tenths(const qfl::Frame& frame)
{
    RValue tickets = qfl::Get(qfl::Global(game::glob::saveData), game::var::tickets);
    if (!tickets.IsNumber()) return 0;
    RValue rounded = frame.Call(game::fn::round, tickets * 10.0);
    return RValue_ToReal(&rounded);
}

// Whether the balance covers a whole-number price: n >= 10 x cost.
inline bool Covers(const qfl::Frame& frame, const RValue& cost)
{
    RValue copy = cost;
    return Tenths(frame) >= 10 * RValue_ToReal(&copy);
}

// var n = round(saveData.tickets * 10);
// var s = string(abs(n) div 10);
// if (abs(n) mod 10 != 0) s += "." + string(abs(n) mod 10);
// return n < 0 ? "-" + s : s;
inline RValue Text(const qfl::Frame& frame)
{
    const double n = Tenths(frame);
    const double whole = std::floor(std::fabs(n) / 10), tenth = std::fabs(n) - whole * 10;
    RValue text = qfl::Text(n < 0 ? "-" : "");
    text += frame.Call(game::fn::string, qfl::Real(whole));
    if (tenth != 0)
    {
        text += qfl::Text(".");
        text += frame.Call(game::fn::string, qfl::Real(tenth));
    }
    return text;
}
} // namespace ticketbalance
