// The save-area file layer: maps the names that scripts and engine modules give into real paths in
// the save area or the bundle, and reads, writes, tests and deletes whole files there. Every name
// is confined: '\\' counts as '/', "." and ".." are resolved, and a result (with the symbolic links
// of its folders resolved) must lie under the save root or a listed writable location to be
// written or deleted, and under the save root, the bundle or a listed readable location to be read.
// Writes are atomic: a temporary file in the same folder is renamed over the target.
#pragma once

#include <cstddef>
#include <cstdint>

class IniFile;

// The longest mapped path, with its terminator.
constexpr size_t LOADSAVE_PATH_MAX = 2048;

// The working directory: the game data file's folder with its trailing '/' (empty: none). Absolute
// names under it belong to the save area (save mapping) or are looked for there (bundle mapping).
void LoadSave_SetWorkingDirectory(const char* directory);
const char* LoadSave_WorkingDirectory();

// True when the file (not a folder) can be opened for reading in the save area / the bundle
// mapping of the name. The flag is reserved (callers pass 0).
bool LoadSave_SaveFileExists(const char* name, int flag = 0);
bool LoadSave_BundleFileExists(const char* name);

// Maps a name into the save area: a relative name goes under the save root, an absolute name under
// the working directory is re-rooted there, another absolute name stays as it is. Writes the path
// with its NUL into `out`. False, with an empty text in `out` (when it has room for one), for a
// null name, a path that does not fit in `size` bytes, or one that lies outside every allowed
// location.
bool LoadSave_SaveFileName(char* out, size_t size, const char* name);
// Maps a name into the bundle: made absolute against the working directory (the bundle root
// without one) and standardised; a result under the bundle is looked for in the working directory,
// the part after it lower-cased with blanks as '_'. Names outside the bundle (and the working
// directory) give false and an empty text.
bool LoadSave_BundleFileName(char* out, size_t size, const char* name);

// The whole file at the real path in a new memory-manager block (writable, MEM_FREE), with one extra
// zero byte after its bytes; its length goes to *length. Null (and length 0) when it cannot be read
// or is not a regular file, or is larger than the 32-bit length can say; a file that cannot be
// opened prints "Unable to open file %s (%s)\n".
uint8_t* LoadSave_ReadFile(const char* path, int32_t* length);
// LoadSave_ReadFile of the save-area / bundle mapping of the name (null for a refused name). The
// flag is reserved (callers pass 0).
uint8_t* LoadSave_ReadSaveFile(const char* name, int32_t* length, int flag = 0);
uint8_t* LoadSave_ReadBundleFile(const char* name, int32_t* length);
// LoadSave_SaveFileExists and LoadSave_SaveFileName in one mapping: whether the file exists there,
// its mapped path in `out` as LoadSave_SaveFileName writes it.
bool LoadSave_SaveFileExistsAt(const char* name, char* out, size_t size);

// LoadSave_SaveFileExists / LoadSave_BundleFileExists and the first half of the whole-file read in
// one mapping: the file opened (close on exec) and measured, its length in *length. Without a
// message: LOADSAVE_NO_FILE (-1) where the test gives false, LOADSAVE_UNREADABLE (-2) for a file
// that the read would refuse (not a regular file, or too long for a 32-bit length). The descriptor
// keeps the file as it was opened, also when a write later renames another file over its name.
constexpr int LOADSAVE_NO_FILE = -1;
constexpr int LOADSAVE_UNREADABLE = -2;
int LoadSave_OpenSaveFile(const char* name, int32_t* length);
int LoadSave_OpenBundleFile(const char* name, int32_t* length);
// The second half: the `length` bytes of an opened file in a new memory-manager block with one extra
// zero byte, as LoadSave_ReadFile gives them; the descriptor is closed. Null when the file no longer
// holds exactly that many bytes or cannot be read.
uint8_t* LoadSave_ReadOpened(int fd, int32_t length);

// Creates the folders of a real path's directory part (cut at its last '\\', else its last '/')
// with mode 0755; nothing for a path without either. False when a folder cannot be made.
bool File_CreateParentDirectories(const char* path);
// Writes the bytes to the save-area mapping of `name` (missing folders made). The old file stays
// whole until the new one is complete: false, with the old file kept, when any write, flush or
// close fails or the name is refused.
bool LoadSave_WriteFile(const char* name, const uint8_t* bytes, int32_t length);
// True when the save-area file of the name is a regular file holding exactly these bytes (read only
// when its size matches): a copy onto it would change nothing.
bool LoadSave_SaveFileHolds(const char* name, const uint8_t* bytes, int32_t length);
// True when both names are regular files of the save area with the same bytes, compared a chunk at
// a time (neither is read into memory whole).
bool LoadSave_SaveFilesMatch(const char* first, const char* second);
// A stand-in for a full disk: while set (>= 0), LoadSave_WriteFile writes at most this many bytes
// of a file and then fails as a short write does. -1 (the default) lifts it.
void LoadSave_SetWriteByteLimit(int64_t bytes);
// Removes the save-area mapping of `name`; true when it was removed.
bool LoadSave_DeleteFile(const char* name);
// The options file's settings for this layer: none on this platform.
void LoadSave_ApplyOptions(const IniFile* options);

// Reads the bundle file `name` whole and hands (bytes, size, user data) to the callback before
// returning; the callback owns the block. False, without a call, when the file cannot be read.
using LoadSaveFileCallback = void (*)(uint8_t* bytes, uint32_t size, void* userData);
bool LoadSave_LoadFileWithCallback(const char* name, LoadSaveFileCallback callback, void* userData);
