// The content generator: the game's data file, made by the data-file writer from the game's own
// lists until the game's assets are generated too.
#pragma once

#include <cstdint>
#include <vector>

namespace content
{
// A header at the game's speed, the first room, and the script lists of the game's functions.
std::vector<uint8_t> GameDataFile();
} // namespace content
