// The engine's own embedded image block: images compiled into the engine (the built-in particle
// shapes are images 1 to 14, the debug font image 15), each alpha values over white.
#pragma once

#include <cstdint>

// Image 15: the debug font, 256 x 128, with a glyph table of 105 entries for the characters 32 to
// 136 (x, y, width and height in the image).
constexpr int32_t EMBEDDED_DEBUG_FONT_IMAGE = 15;
constexpr int32_t EMBEDDED_DEBUG_FONT_WIDTH = 256;
constexpr int32_t EMBEDDED_DEBUG_FONT_HEIGHT = 128;
constexpr int32_t EMBEDDED_DEBUG_FONT_GLYPHS = 105;
const uint8_t (*Embedded_DebugFontGlyphs())[4];

// The number of images in the block (they are numbered 1 to the count).
int32_t Embedded_ImageCount();
// Image n decoded into a new texture page; an image number outside the block gives an empty
// (1 x 1, transparent) page. -1 when no page can be made (no graphics device).
int32_t Embedded_LoadImage(int32_t n);
// The alpha values of image n (width x height bytes, row by row) and its size; null outside the
// block.
const uint8_t* Embedded_ImageAlpha(int32_t n, int32_t* width, int32_t* height);
