// The buffer table: the buffers scripts and the engine name by index. A freed slot is reused by the
// next buffer made. Main thread only.
#pragma once

#include <cstdint>

class IBuffer;

// A new buffer of `size` bytes (kind and alignment as IBuffer takes them); returns its index, -1
// for a negative size.
int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment);
// A buffer over `size` bytes of memory: with `owns` the buffer takes the block (a MEM_ALLOC
// allocation) and frees it, else it copies the bytes into a block of its own. -1 for a negative
// size or null memory with a size.
int32_t Buffer_CreateFromMemory(void* bytes, int32_t size, bool owns, int32_t kind, int32_t alignment);
// The buffer at an index; null outside the table or for an empty slot.
IBuffer* Buffer_Data(int32_t index);
// Deletes the buffer at an index; false when there is none.
bool Buffer_Free(int32_t index);
// Deletes every buffer and empties the table.
void Buffer_FreeAll();
// The slots that hold a buffer.
int32_t Buffer_Count();
