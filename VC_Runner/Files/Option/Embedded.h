// The engine's embedded resource block: a constant block of built-in images (particle shapes and
// overlay images). Layout: u32 count N, then N pairs {u32 size, u32 offset from the block start},
// then the data; all little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

// Registers the block (`size` bytes). A block whose table or images do not lie inside it is not
// registered (the message goes to the printing log) and false is returned; the previous
// registration is dropped either way.
bool Embedded_Init(const uint8_t* block, size_t size);

// The number of images of the registered block (0 when none is registered).
int32_t Embedded_GetCount();

// The encoded bytes of image `index`; false (nothing written) when the index is not below the
// count. The texture code makes the image's texture from them (an empty image's when false).
bool Embedded_GetImage(int32_t index, const uint8_t** data, uint32_t* size);

// True when the pointer lies in the registered block, from its start to the end of the furthest
// image: the texture code does not free image bytes that lie there.
bool Embedded_Contains(const void* pointer);
