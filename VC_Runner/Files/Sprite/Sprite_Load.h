// The SPRT chunk: the sprites of the game data file, read into the sprite table.
#pragma once

#include <cstddef>
#include <cstdint>

struct DataChunk;

// The chunk body: u32 count N, N u32 entry offsets (0: an empty slot). An entry that does not fit
// the file, or points outside it, is reported on the console and leaves its slot empty.
bool SPRT_Load(const DataChunk& chunk);
bool Sprite_InstallChunkReader();

// The words of an SPRT entry and its extended part.
constexpr uint32_t SPRT_ENTRY_HEADER_BYTES = 60;
constexpr int32_t SPRT_EXTENDED_FORM = -1;
