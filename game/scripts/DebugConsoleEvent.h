// The event numbers of the debug console's own message bus: a submitted command line and a line
// for the console's history, each with a struct whose `text` holds the line.
#pragma once

#include <cstdint>

namespace game::console
{
inline constexpr int64_t kCommand = 0;
inline constexpr int64_t kMessage = 1;
} // namespace game::console
