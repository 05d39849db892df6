// The debug-symbol file (".kqdebug" beside a game data file) made the way the engine reads it: the
// data file's container with DBGI (per code entry its line table: pairs {code offset, source
// position}), INST (the room instances' names, in the order the room-code export counts them) and
// SCPT (per code entry its source text).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datafile
{
struct DebugSymbols
{
    // Code entry i's line table (empty: none).
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> lines;
    std::vector<std::string> instances;
    // Code entry i's source text.
    std::vector<std::string> sources;
};

std::vector<uint8_t> DebugSymbolFile(const DebugSymbols& symbols);
} // namespace datafile
