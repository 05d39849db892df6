// The buffer table: scripts and engine code hold a buffer as an index into it. Slots are handed out
// lowest free first; "Buffer_Alloc" guards reserving and freeing a slot, lookups take no lock.
#pragma once

#include <cstdint>

class IBuffer;

// A new zeroed buffer of `size` bytes (kinds of BufferKind); -1, with the script error "Unknown
// buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast,
// buffer_vbuffer", for any other kind.
int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment);
// A buffer over `bytes` (freed by the buffer when `owns`), its used size `size`; -1 as above.
int32_t Buffer_CreateFromMemory(void* bytes, int32_t size, bool owns, int32_t kind, int32_t alignment);
// The buffer at the index, null for an index outside the table or an empty slot.
IBuffer* Buffer_Data(int32_t index);
// Deletes the buffer in the slot (if any) and empties the slot.
void Buffer_Free(int32_t index);
// Every buffer freed and the table emptied.
void Buffer_FreeAll();
