// What the save record's scripts share about its 55 data members: the member a key names.
#pragma once

#include <string_view>

#include "../Game.h"

namespace savedata
{
// The data member of a record that `key` names; null when it names none of the 55.
const qfl::MemberName* Member(std::string_view key);
} // namespace savedata
