// The temporary-text nursery: storage for strings and values that built-ins and member reads hand
// out and that live until the start of the next frame (Nursery_Reset). Guarded by "NurseryMutex".
#pragma once

#include <cstdint>

struct RValue;

// n bytes valid until the next Nursery_Reset. Sizes are rounded up to 8 bytes, so every result is
// 8-byte aligned.
void* Nursery_Alloc(int32_t n);
// Gives back the most recent allocation when `p` is exactly it.
void Nursery_ReleaseLast(void* p);
// A temporary value (undefined); whatever it holds at the next reset is released then.
RValue* Nursery_AllocValue();
// Start of a frame: releases the temporary values, frees the overflow blocks and resizes the base
// block to the largest size a frame needed.
void Nursery_Reset();
// Bytes left in the current area (tests).
int32_t Nursery_BytesLeft();
