// Whether a game file exists, in the save area or in the bundle.
#pragma once

// True when the file can be opened in the save area, else whether it can be opened in the bundle.
bool Support_FileExists(const char* name);
