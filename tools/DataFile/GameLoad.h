// Loads a game data file through the engine's two passes with the load hooks a tool or test names,
// in place of the engine's start-up: the byte-code loader, the test games and the fuzz targets all
// install their hooks here.
#pragma once

#include <cstdint>
#include <vector>

struct GameHeader;

namespace datafile
{
// The load hooks a game is loaded with; each one left null does nothing (and succeeds).
struct LoadHooks
{
    void (*registerBuiltins)() = nullptr;
    bool (*beginChunkPass)() = nullptr;
    bool (*endChunkPass)() = nullptr;
    void (*applyHeader)(const GameHeader& header) = nullptr;
};

// Forgets the loaded game data and installs `hooks` (every other load hook cleared).
void InstallLoadHooks(const LoadHooks& hooks);
// Both passes over the file; true when the game loaded. The image must outlive the use of what was
// loaded.
bool LoadGameFile(const std::vector<uint8_t>& file);
// Takes back the hooks and the loaded game data.
void RemoveLoadHooks();
} // namespace datafile
