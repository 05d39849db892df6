// The unlock tests of a whole content table at once, for the pickers that ask about every index:
// each gives what the kind's unlock test (is_character_unlocked, is_rotodisc_unlocked,
// is_background_unlocked) gives for each index 0 .. count - 1, in one walk of the save list instead
// of one per index. They are defined beside the test they stand for.
#pragma once

#include "../Game.h"

namespace unlockmarks
{
// unlocked[i] = the unlock test of index i, for i from 0 to count - 1.
using Marks = void (*)(bool* unlocked, int32_t count);
void Characters(bool* unlocked, int32_t count);
void Rotodiscs(bool* unlocked, int32_t count);
void Backgrounds(bool* unlocked, int32_t count);
} // namespace unlockmarks
