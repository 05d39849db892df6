// The renderer of the game view: owns the GL context and its drawable (the GL host's pbuffer) and
// keeps the engine's display, window and client sizes equal to the drawable's.
#pragma once

#include <cstdint>
#include <string>

// A display size given on the command line (--size WxH) wins over what the game asks for; 0 × 0
// removes it.
void ES2Renderer_SetDisplaySizeOverride(int32_t width, int32_t height);
// The "Create Window" step: starts the GL context with a drawable of the override size, else of
// `width` × `height`, and sets the sizes. False with the failed step in `error`.
bool ES2Renderer_CreateSurface(int32_t width, int32_t height, std::string* error);
// A new drawable size: the drawable is recreated, the sizes set and the view laid out again.
bool ES2Renderer_Resize(int32_t width, int32_t height, std::string* error);
// Releases the context.
void ES2Renderer_Shutdown();
