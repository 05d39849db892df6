// A maximal save record for the save benchmarks: a new GameSaveData whose every list holds its whole
// table (the entries 0 to the table's size less one) and whose counters and selection stamp are off
// the defaults. Header-only: the game benchmarks include it.
#pragma once

#include <cstdint>

#include "Game.h"

// A list member and its highest entry (its table's size less one).
struct BenchSaveRecordList
{
    const char* member;
    int32_t last;
};
inline constexpr BenchSaveRecordList BENCH_SAVE_RECORD_LISTS[] = {
    {"unlockedCharacters", 45},       {"unlockedRotodiscs", 46},         {"unlockedBackgrounds", 24},
    {"excludedCharacters", 45},       {"excludedPremiumCharacters", 45}, {"excludedRotodiscs", 46},
    {"excludedPremiumRotodiscs", 46}, {"excludedBackgrounds", 24},       {"excludedPremiumBackgrounds", 24},
};

// The record made through the game's frame, every list full and the counters and the stamp set to
// `counters`. The caller keeps it alive.
template <typename Frame> RValue BenchSaveRecord_Maximal(Frame& frame, double counters)
{
    RValue record = frame.New(game::cls::GameSaveData);
    for (const BenchSaveRecordList& list : BENCH_SAVE_RECORD_LISTS)
    {
        RValue entries = frame.Call(game::fn::array_create, qfl::Real(0));
        for (int32_t i = 0; i <= list.last; ++i)
            frame.Call(game::fn::array_push, entries, RValue::MakeInt64(i));
        frame.Call(game::fn::variable_struct_set, record, qfl::Text(list.member), entries);
    }
    for (const char* counter : {"totalRotos", "highscore", "tickets", "unlockCount", "sessionCount"})
        frame.Call(game::fn::variable_struct_set, record, qfl::Text(counter), qfl::Real(counters));
    frame.Call(game::fn::variable_struct_set, record, qfl::Text("characterTimeStamp"), qfl::Real(counters));
    return record;
}
