// File handles over engine buffers: a file opened here is read whole into memory, reads and writes
// work on that copy, and a handle opened for writing writes it back to the save area when closed.
#pragma once

#include <cstddef>
#include <cstdint>

struct LoadSaveFile;

// The mode letters that count are "r", "w", "a", "+" and "t", anywhere in the text. Null when a
// read-only open finds the file neither in the bundle nor in the save area.
LoadSaveFile* LoadSave_fopen(const char* name, const char* mode);
// Writes size x count bytes at the position, growing the buffer; the bytes written.
size_t LoadSave_fwrite(const void* source, size_t size, size_t count, LoadSaveFile* file);
// Writes a writable handle back and frees it; true when the write-back succeeded.
bool LoadSave_fclose(LoadSaveFile* file);
