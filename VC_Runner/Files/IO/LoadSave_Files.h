// Existence tests for files of the save area and of the application bundle.
#pragma once

// True when the file (not a folder) can be opened for reading in the save area: a relative name lies under
// the save folder, an absolute name is used as it is. The flag is reserved (callers pass 0).
bool LoadSave_SaveFileExists(const char* name, int flag = 0);
// True when the file (not a folder) can be opened for reading in the bundle: a relative name lies under the
// bundle folder, an absolute name is used as it is.
bool LoadSave_BundleFileExists(const char* name);
