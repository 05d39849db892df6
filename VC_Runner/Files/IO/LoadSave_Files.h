// Existence tests for files of the save area and of the application bundle.
#pragma once

// True when the file (not a folder) can be opened for reading in the save area: a relative name lies under
// the save folder, an absolute name is used as it is. The flag is reserved (callers pass 0).
bool LoadSave_SaveFileExists(const char* name, int flag = 0);
// True when the file (not a folder) can be opened for reading in the bundle: a relative name lies under the
// bundle folder, an absolute name is used as it is.
bool LoadSave_BundleFileExists(const char* name);

#include <cstddef>
#include <cstdint>

// Maps a file name into the save area / the bundle: a relative name goes under the folder, an
// absolute name is used as it is; '\\' becomes '/'. Writes the path with its NUL into `out`. False,
// with an empty text in `out` (when it has room for one), when the path does not fit in `size`
// bytes or the name is null or empty.
bool LoadSave_SaveFileName(char* out, size_t size, const char* name);
bool LoadSave_BundleFileName(char* out, size_t size, const char* name);

// The whole file at the path in a new memory-manager block (writable, MEM_FREE), with one extra
// zero byte after its bytes; its length goes to *length. Null (and length 0) when it cannot be read
// or is not a regular file, or is larger than the 32-bit length can say.
uint8_t* LoadSave_ReadFile(const char* path, int32_t* length);

// Creates the folders of a real path's directory part (cut at its last '\\', else its last '/');
// nothing for a path without either. False when a folder cannot be made.
bool File_CreateParentDirectories(const char* path);
// Writes the bytes to the save-area mapping of `name` (missing folders made, an existing file
// truncated). True whenever the file could be opened, also when a write fell short.
bool LoadSave_WriteFile(const char* name, const uint8_t* bytes, int32_t length);

// The whole file `name` of the save area / of the bundle (mapped as above) in a new memory-manager
// block with one extra zero byte; its length goes to *size. Null (size 0) when it cannot be read.
// The flag is reserved (callers pass 0).
uint8_t* LoadSave_ReadSaveFile(const char* name, int32_t* size, int flag = 0);
uint8_t* LoadSave_ReadBundleFile(const char* name, int32_t* size);

// Reads the bundle file `name` whole and hands (bytes, size, user data) to the callback before
// returning; the callback owns the block. False, without a call, when the file cannot be read.
using LoadSaveFileCallback = void (*)(uint8_t* bytes, uint32_t size, void* userData);
bool LoadSave_LoadFileWithCallback(const char* name, LoadSaveFileCallback callback, void* userData);
