// The platform's folders.
#pragma once

#include <cstddef>

// The running executable's path (/proc/self/exe resolved), empty when it cannot be read.
const char* OS_GetExecutablePath();
// The bundle resource path, with a trailing '/'.
const char* OS_GetBundlePath();
// The save area (the documents folder), with a trailing '/'.
const char* OS_GetSavePath();
// The system temporary directory.
const char* OS_GetTempPath();
// The caches save folder, or null when there is none.
const char* OS_GetCachesSavePath();
// True when a directory exists at the path.
bool OS_DirectoryExists(const char* path);
// The absolute, standardised form of a path: a path not starting with '/' is appended to the
// bundle path as a component; "." and ".." components and repeated separators are resolved (".." at
// the root stays there). Symbolic links are not followed. A result that does not fit in `capacity`
// bytes with its terminator is cut to capacity - 1 bytes and the answer is false (callers that need
// the whole path refuse it).
bool OS_StandardisePath(const char* path, char* out, size_t capacity);
