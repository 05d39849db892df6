// The launch image, drawn by the platform renderer while the game loads: a PNG held as its file
// bytes, decoded and uploaded on first use, drawn over a background colour with an alpha the caller
// fades.
#pragma once

#include <cstdint>

// Draws the image of `bytes` over the whole window (g_WindowWidth[1] × g_WindowHeight[1]) after a
// clear to the background times `alpha`. Fill mode 2 stretches the image over the window, 1 fits it
// inside keeping its aspect ratio, any other covers the window keeping it (one axis overflows).
// Nothing happens without a GL context; an image that does not decode draws the clear only.
void Splash_Draw(const uint8_t* bytes, int32_t length, int32_t fillMode, float red, float green, float blue,
                 float alpha);
// Releases the image's texture and decoded pixels and frees the block `bytes` (a memory-manager
// block, as LoadSave_ReadFile gives); null frees only the texture and pixels.
void FreeSplash(uint8_t* bytes);
