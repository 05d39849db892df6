/*
 * Keeps tilesets by value in one growing list, with each position serving as the index.
 */
#include "Sprite/Sprite_Tileset.h"

#include <cstddef>
#include <vector>

namespace
{
std::vector<CTileset> g_tilesets;
} // namespace

int32_t Tileset_Add(const CTileset& tileset)
{
    g_tilesets.push_back(tileset);
    return static_cast<int32_t>(g_tilesets.size()) - 1;
}

// The pointer holds only until the next add or free, as the list may move.
const CTileset* Tileset_Data(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(g_tilesets.size()) ? &g_tilesets[static_cast<size_t>(index)]
                                                                         : nullptr;
}

void Tileset_FreeAll()
{
    g_tilesets.clear();
}
