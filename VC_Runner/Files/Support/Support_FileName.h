// File-name splitting: folder, name, extension and drive of a path.
//
// Every returned text is a new memory-manager copy that the caller frees with MEM_FREE.
#pragma once

// The first (index of the last '/' or '\\' + extra) bytes of the path: extra 1 keeps the separator,
// 0 drops it. The empty text when there is no separator or that length is not positive.
char* Support_GetDirectory(const char* path, int extra);
// What follows the last '/' or '\\', or a copy of the whole path.
char* Support_GetFileName(const char* path);
// From the last '.' of the file-name part (included) to the end, or the empty text.
char* Support_GetExtension(const char* name);
// A copy of the whole name: there are no drive letters on this platform.
char* Support_GetDrive(const char* name);
