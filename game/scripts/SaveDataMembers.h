// What the save record's scripts share about its 55 data members: the member a key names.
#pragma once

#include <cstdint>
#include <string_view>

#include "../Game.h"

namespace savedata
{
// The data member of a record that `key` names; null when it names none of the 55.
const qfl::MemberName* Member(std::string_view key);

// The data members by the slots they are linked to: a record's own members are walked by slot, and
// each is found here without its name's text.
struct MemberSlots
{
    static constexpr uint32_t kSize = 128; // a power of two, over twice the 55 members
    struct Entry
    {
        int32_t slot = -1;
        int32_t index = -1; // the member's place among the 55, in the order a new record sets them
        const qfl::MemberName* member = nullptr;
    };
    Entry entries[kSize];

    static uint32_t Start(int32_t slot) { return (static_cast<uint32_t>(slot) * 0x9E3779B1u) >> 25; }
    // The data member linked to `slot`; null when it is none of the 55.
    const Entry* Of(int32_t slot) const
    {
        for (uint32_t at = Start(slot);; at = (at + 1) & (kSize - 1))
        {
            const Entry& entry = entries[at];
            if (entry.member == nullptr) return nullptr;
            if (entry.slot == slot) return &entry;
        }
    }
};
// The table for the slots the members hold now (made again when the game was linked anew).
const MemberSlots& LinkedMemberSlots();
// How many data members a record has.
constexpr int32_t kMemberCount = 55;
} // namespace savedata
