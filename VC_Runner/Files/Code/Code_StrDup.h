// Copies and lengths of C texts in memory-manager memory.
#pragma once

#include <cstdint>

// A new memory-manager copy of the text (strlen + 1 bytes), freed with VM_Free or MEM_FREE; null
// stays null.
char* VM_StrDup(const char* text);
// Frees memory-manager memory (null does nothing).
void VM_Free(void* p);
// The offset of the first NUL within the first n bytes of the buffer, or n when there is none
// (0 for a null buffer or n <= 0). Never reads beyond n bytes.
int32_t Str_BoundedLength(const char* buffer, int32_t n);
