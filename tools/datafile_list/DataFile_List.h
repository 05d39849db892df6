// Lists the chunks of a game data file: each chunk's tag, size and offset and, for the chunks whose
// layout the engine knows, the number of records, read through the engine's own container reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

// Lists the file at `path`. False (after an "error: ..." line) when the file cannot be read or its
// container or a listed chunk is malformed.
bool DataFile_List(const std::string& path, std::ostream& out);
// The same over an image in memory.
bool DataFile_ListImage(const uint8_t* data, size_t size, std::ostream& out);
