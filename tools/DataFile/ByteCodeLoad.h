// Loads a game data file of byte code (made by the assembler, AssembledGame) through the engine's
// two passes with the code, variable, function and script readers, a global object and the
// built-ins the caller registers, then binds every script to its code. For tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

namespace datafile
{
// `registerBuiltins` runs when the header pass registers the built-ins (the engine's internal ones
// are registered after it). False when a pass or the binding failed. The image must outlive the run.
// With `debugSymbols`, that debug-symbol file is loaded first, as the game load reads the one
// beside a data file (a refused file leaves the game without).
bool LoadByteCodeGame(const std::vector<uint8_t>& file, void (*registerBuiltins)(),
                      const std::vector<uint8_t>* debugSymbols = nullptr);
// Forgets the game: scripts, code objects, built-ins, variables and the data.
void FreeByteCodeGame();
} // namespace datafile
