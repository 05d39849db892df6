// The sandbox lists: locations that file operations may read (g_ReadablePaths) or write
// (g_WritablePaths). The lists only record locations; LoadSave_IsPathAllowed answers queries.
#pragma once

struct AllowedPath
{
    AllowedPath* next;
    char* path;     // owned memory-manager copy
    bool directory; // the entry allows everything inside the folder
};

extern AllowedPath* g_ReadablePaths;
extern AllowedPath* g_WritablePaths;

// Puts a node with a copy of the path at the front of the list. Null list or path does nothing.
void LoadSave_AddAllowedPath(AllowedPath** list, const char* path, bool directory);

// True when the path equals a listed file or lies inside (or is) a listed directory. Both sides are
// compared after normalising: '\\' counts as '/', empty and "." components are dropped and ".."
// removes the component before it. Symbolic links are not resolved.
bool LoadSave_IsPathAllowed(const AllowedPath* list, const char* path);

// Empties both lists.
void LoadSave_ClearAllowedPaths();
