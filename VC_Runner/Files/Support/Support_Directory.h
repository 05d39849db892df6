// The game's temporary and cache folders, and directory trees.
#pragma once

// The game's project name, used to name the temporary folder. Empty (the default) means
// "Quillfire". The text is copied.
void Support_SetProjectName(const char* name);
const char* Support_GetProjectName();

// Creates a new unique temporary folder "<temp>/<name>.XXXXXX/" where <name> is the project name
// reduced to one safe file-name component, and registers it as a directory in both sandbox lists.
// A folder this run made before is removed first (Support_DeleteTempDirectory).
// Prints "Unable to create temporary directory - <reason>" and returns false on failure.
bool Support_CreateTempDirectory();
// Run once by the pre-start set-up.
void Support_InitTempDirectory();
// The temporary folder (with a trailing '/') once it was created, else null.
const char* Support_GetTempDirectory();
// Removes the temporary folder this run created, with whatever the game left in it, and forgets it,
// so no run leaves a folder behind in the system's temporary directory (also run at exit). Nothing
// else is touched: links inside are removed, not followed. A forked child only forgets the folder:
// it belongs to the process that made it.
void Support_DeleteTempDirectory();

// The platform's cache folder, created (and registered in both sandbox lists) on first use; null
// when the platform has none or it cannot be created (a later call tries again).
const char* Support_GetCacheDirectory();

// Creates the directory and every missing parent with mode 0755. True when the path is a directory
// afterwards; prints "Error creating directory <path>: <reason>" and returns false otherwise.
bool Support_CreateDirectoryTree(const char* path);

// Removing directories has no effect on this platform.
void Support_RemoveDirectory(const char* path);

// Forgets the temporary and cache folders (tests).
void Support_ForgetDirectories();
