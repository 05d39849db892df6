// The tileset table: tileset index -> the animation of its tiles (the frame length and the number
// of animation frames) that running tilemaps read.
#pragma once

#include <cstdint>

struct CTileset
{
    int64_t frameLengthMicros = 0; // 0: the tiles do not animate
    int32_t animationFrameCount = 0; // 0: the tiles do not animate
};

// Appends a copy and returns its index.
int32_t Tileset_Add(const CTileset& tileset);
// The tileset at the index, or null.
const CTileset* Tileset_Data(int32_t index);
void Tileset_FreeAll();
