// What the debugger reads of the graphics: the pixels of a surface or texture page, and the lists
// of loaded texture pages and surfaces of the paused-state reply.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct DebugPixels
{
    int32_t page = -1;
    int32_t surface = -1; // -1 for a texture page
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes; // width * height * 4 RGBA bytes
};

// The whole page of a surface (isTexture false) or of a texture page: false when the graphics are
// not ready, the id names nothing, the page has no GL texture or its format is not RGBA8 (6), or GL
// refused the read.
bool Debug_ReadPixelsOf(int32_t id, bool isTexture, DebugPixels* out);
// The texture pages in use that have their own texture, in index order, and every surface as
// {surface id, texture page id}.
void Debug_ListTextures(std::vector<int32_t>* pages, std::vector<std::pair<int32_t, int32_t>>* surfaces);
