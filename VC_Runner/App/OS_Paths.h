// The platform's folders.
#pragma once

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
