// The animated GIF writer of the "Misc.." family: gif_open, gif_add_surface, gif_save and
// gif_save_buffer over giflib. A GIF is a table handle holding a giflib encoder whose output goes to
// an engine buffer; each frame is a surface read back and mapped to the fixed 3-3-2 palette or to a
// palette quantised for it (Function_GifQuantiser.h).
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;

// The fixed palette's index of a colour (3 bits red, 3 green, 2 blue).
inline int32_t Gif_FixedIndex(int32_t r, int32_t g, int32_t b)
{
    return (r >> 5) * 32 + (g >> 5) * 4 + (b >> 6);
}

void F_GifOpen(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_GifAddSurface(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_GifSave(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_GifSaveBuffer(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);

// Closes every open GIF with its buffer and forgets the table (game end, tests).
void Gif_FreeAll();
