// The buffer table: the script buffers by index. Slots are reserved and freed under the lock
// "Buffer_Alloc"; lookups take no lock and may run on any thread, because the table never moves:
// it grows by adding chunks, and a chunk once made stays where it is.
#pragma once

#include <cstdint>

class IBuffer;
class Mutex;
struct RValue;

// The reference type of buffers ("buffer").
constexpr int32_t BUFFER_REF_TYPE = 0x08000001;
// The first capacity; each growth doubles it.
constexpr int32_t BUFFER_TABLE_FIRST_CAPACITY = 32;

// A new CBuffer (kinds 0, 1, 2, 4) or CFastBuffer (kind 3) in the first free slot; its index.
// Another kind raises "Unknown buffer type, should be one of buffer_fixed, buffer_grow,
// buffer_wrap, buffer_fast, buffer_vbuffer" and gives -1 (no slot taken); so does a negative size.
int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment);
// A buffer over `bytes`: kind 3 copies them into a new fast buffer (the caller keeps its memory);
// other kinds are built over the memory, owning it when `owns`. The used size is the size. -1 (no
// slot taken) for a negative size or null memory of a size.
int32_t Buffer_CreateFromMemory(void* bytes, int32_t size, bool owns, int32_t kind, int32_t alignment);
// Stores a buffer made elsewhere in the first free slot; the table owns it from then on.
int32_t Buffer_Adopt(IBuffer* buffer);
// The buffer of the slot; null for an index outside [0, capacity) or an empty slot. No lock.
IBuffer* Buffer_Data(int32_t index);
// Installs the check of buffer references (handle_parse, JSON read-back): a buffer of that index exists.
void Buffer_InstallRefValidator();
// Deletes the buffer of the slot (if any) and empties it, whatever its users count.
void Buffer_Free(int32_t index);
// Empties the slot as Buffer_Free does but hands its buffer to the caller instead of deleting it;
// null when the slot holds none.
IBuffer* Buffer_Detach(int32_t index);
// With no allocation: the slot's buffer leaves the table as Buffer_Detach takes it out, and is built
// anew in the same memory as the fixed buffer Buffer_CreateFromMemory(bytes, size, false,
// buffer_fixed, 1) makes, in the first free slot, which may be the one just left (then it stays
// there, with no lock taken; else under one lock). The slot must hold a CBuffer that nothing else
// uses. The new index; -1, nothing changed, when the slot is empty or the bytes are no block of the
// size.
int32_t Buffer_RebuildFixed(int32_t index, void* bytes, int32_t size);
// Buffer_RebuildFixed for the slot's buffer `buffer` when it stays in its slot (no free slot below
// it) and nothing else uses it (no users): true once built anew there. False, nothing changed, when
// the slot holds another buffer or none, the buffer has users, a free slot lies below it or the
// bytes are no block of the size.
bool Buffer_RebuildFixedInPlace(int32_t index, IBuffer* buffer, void* bytes, int32_t size);
// Deletes the buffer unless asynchronous jobs hold it: 0 when deleted (or the slot was empty),
// else the users count, and nothing changes.
int32_t Buffer_Delete(int32_t index);
// IBuffer::Write and WriteArray (type 1) on the slot; an empty slot raises "Illegal Buffer Index %d"
// and gives -1.
int32_t Buffer_Write(int32_t index, int32_t type, const RValue* value);
int32_t Buffer_WriteArray(int32_t index, const uint8_t* bytes, int32_t count);
// The number of live buffers, the highest live index (-1 for none) and the capacity.
int32_t Buffer_Count(int32_t* highest = nullptr, int32_t* capacity = nullptr);
int32_t Buffer_Capacity();
// Deletes every buffer and forgets the capacity (game end, restart). The chunks stay for reuse.
void Buffer_FreeAll();

// The lock the frame loop holds around each frame; made by InitBufferFunctions (null before).
extern Mutex* g_pBufferMutex;
void Buffer_CreateFrameMutex();
