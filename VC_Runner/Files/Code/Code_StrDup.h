// Copies of C texts in memory-manager memory.
#pragma once

// A new memory-manager copy of the text (strlen + 1 bytes), freed with MEM_FREE; null stays null.
char* VM_StrDup(const char* text);
