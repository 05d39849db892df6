// The "Graphic.." family of built-ins and what its files share with the other graphics families:
// the array of reals they hand back (matrices, light records, fog and colour-mask arrays, UVs),
// the pixel decoding of read-backs, and the direct-call forms compiled game code uses.
#pragma once

#include <cstdint>

class QFLObject;
struct RValue;
struct TPageEntry;

// Registers the 313 built-ins of the family in their fixed order.
void InitGraphicFunctions();

// result := a new array of `count` reals, element i the i-th variadic double.
void Array_CreateFromReals(RValue* result, int32_t count, ...);
// The same from `count` doubles in memory.
void Array_CreateFromRealList(RValue* result, int32_t count, const double* reals);

// Appends a copy of `value` to the array that `array` holds (the copy takes the references it
// needs); nothing when `array` holds no array.
void Array_PushValue(RValue* array, const RValue* value);

// The UVs of a texture item: {left, top, right, bottom} on its page's texture, the item's offset
// in its untrimmed image and its trimmed share of it; [0, 0, 1, 1, 0, 0, 1, 1] (and false) without
// an item or a page.
bool Graphic_ItemUVs(const TPageEntry* item, double uvs[8]);

// The frame skeleton_animation_set_position selects: the position's fraction (its whole part
// dropped, a negative one counted from the end) of `count` frames, truncated and kept within
// 0 .. count - 1; `count` above 0.
int32_t Skeleton_FrameOfPosition(float position, int32_t count);

// Decodes one pixel of a surface format into result (first set to the real 0): formats 6, 11, 12
// and 13 as an unsigned number (6 with alpha in bits 24-31), 9 and 10 as [value, 0, 0, 0], 14 and
// 15 as their four channels. 1 when decoded, -1 for another format, 0 for no bytes.
int32_t DecodePixelValue(RValue* result, const uint8_t* pixel, int32_t format);

// Direct-call forms.
int32_t QFL_make_colour_rgb(int32_t r, int32_t g, int32_t b);
int32_t QFL_colour_get_red(int32_t colour);
int32_t QFL_colour_get_green(int32_t colour);
int32_t QFL_colour_get_blue(int32_t colour);
void QFL_draw_set_font(int32_t font);
void QFL_draw_set_halign(int32_t alignment);
void QFL_draw_set_valign(int32_t alignment);
void QFL_draw_sprite(QFLObject* self, int32_t sprite, float subimg, float x, float y);
void QFL_draw_sprite_ext(QFLObject* self, int32_t sprite, float subimg, float x, float y, float xscale,
                         float yscale, float angle, int32_t colour, float alpha);
void QFL_draw_sprite_part(QFLObject* self, int32_t sprite, float subimg, float left, float top, float width,
                          float height, float x, float y);
// sprite_get_texture without the reference check: a missing sprite raises and leaves `result`.
void QFL_sprite_get_texture(RValue* result, int32_t sprite, int32_t subimg);
bool QFL_surface_set_target(int32_t surface, int32_t depthSurface);
