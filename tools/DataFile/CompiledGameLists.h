// The data-file side of a compiled game's function list (Code/Code_CompiledList.h): the SCPT, GLOB
// and CODE lists that the writer puts into a data file, made from the same list the game's code
// table is made from, so that every code index and script name in the file names the function the
// game links there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Code/Code_CompiledList.h"
#include "DataFileWriter.h"

namespace datafile
{
// SCPT: one slot per script, constructor, method and global script, in list order, each with the
// function's table name and code index (with bit 31 for a constructor). Events and room code have
// no script slot.
std::vector<std::optional<ScriptRecord>> CompiledScripts(std::span<const qfl::ListedFunction> functions);
// GLOB: the code indices of the global scripts, in list order.
std::vector<uint32_t> CompiledGlobalInit(std::span<const qfl::ListedFunction> functions);
// CODE: one entry per function in code-index order, named by its table name, without byte code.
std::vector<CodeEntry> CompiledCode(std::span<const qfl::ListedFunction> functions);
// Puts all three lists into the game file.
void AddCompiledGame(GameFile* game, std::span<const qfl::ListedFunction> functions);
} // namespace datafile
