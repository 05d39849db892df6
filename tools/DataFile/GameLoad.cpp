/*
 * Puts a tool's own load hooks in place of the engine's, with do-nothing functions for those left
 * null, and runs the header pass and the chunk pass over a file held in memory.
 */
#include "DataFile/GameLoad.h"

#include "Runner/Runner_Load.h"

namespace datafile
{
namespace
{
void RegisterNothing() {}
bool SucceedAtOnce()
{
    return true;
}
void IgnoreHeader(const GameHeader&) {}
} // namespace

void InstallLoadHooks(const LoadHooks& hooks)
{
    Runner_ClearGameData();
    RunnerLoadHooks& h = Runner_LoadHooks();
    // Starting from a default-constructed set drops hooks left by an earlier install.
    h = RunnerLoadHooks{};
    h.registerBuiltins = hooks.registerBuiltins != nullptr ? hooks.registerBuiltins : RegisterNothing;
    h.beginChunkPass = hooks.beginChunkPass != nullptr ? hooks.beginChunkPass : SucceedAtOnce;
    h.endChunkPass = hooks.endChunkPass != nullptr ? hooks.endChunkPass : SucceedAtOnce;
    h.applyHeader = hooks.applyHeader != nullptr ? hooks.applyHeader : IgnoreHeader;
}

bool LoadGameFile(const std::vector<uint8_t>& file)
{
    // A failed header pass stops the load before the chunk pass.
    return Runner_ReadGameHeader(file.data(), file.size()) && Runner_LoadChunks(file.data(), file.size());
}

void RemoveLoadHooks()
{
    Runner_LoadHooks() = RunnerLoadHooks{};
    Runner_ClearGameData();
}
} // namespace datafile
