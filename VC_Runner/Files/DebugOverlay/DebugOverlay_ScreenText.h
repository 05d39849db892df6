// Debug displays drawn straight into the frame in screen pixels, outside the overlay's library:
// the pair that switches the GPU state to screen space and back, and a small text renderer over
// the built-in debug font (embedded image 15) through the vertex batch.
#pragma once

#include <cstdint>

// After a graphics start: the debug font's texture is made again at its next use; the line height.
void DebugText_Reset();
// The height of "@" plus 2 (15).
float DebugText_LineHeight();
// The debug font's texture page (made now when due; -1 without a device).
int32_t DebugText_FontPage();

// A strictly nested pair: between them (0, 0) is the top-left corner of the display, in pixels.
void DebugOverlay_BeginScreenDraw();
void DebugOverlay_EndScreenDraw();

// Draws up to maxChars characters of text at (x, y), scaled; returns the width drawn. Characters
// outside 32..136 (other than the tab) advance by the space's width and draw nothing.
int32_t DebugText_Draw(uint32_t colour, const char* text, int32_t maxChars, float x, float y, float xScale,
                       float yScale);
// The formatted text (cut at 2,047 characters) in the outline colour at the four diagonal
// neighbours, then in the colour at (x, y); returns the width + 2 (0 for a null format).
int32_t DebugText_DrawOutlined(uint32_t outlineColour, uint32_t colour, float x, float y, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// The width of up to maxChars characters at scale 1.
int32_t DebugText_Width(const char* text, int32_t maxChars);
