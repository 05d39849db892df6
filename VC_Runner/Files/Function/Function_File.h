// The "File.." family: numbered binary and text files, whole-file operations, directories, the file
// search, file-name dissection, the program's parameters and environment, the INI built-ins, and
// the registration of the whole family. Files live in memory as buffer-backed handles
// (IO/LoadSaveFOpen) and reach the save area when a writable one is closed. Main thread only.
#pragma once

#include <cstdint>

// Clears both file tables (closing what is still open) and registers the family's 70 built-ins in their fixed order.
void InitFileFunctions();

// At game end or restart: every open binary and text file is closed as its close built-in closes
// it (a writable one writes its data to the save area), the tables and the file search are
// cleared, and the script INI is freed (File_FreeScriptIni).
void File_CloseAll();

// The program's parameters for other subsystems: the count, and a new memory-manager copy of
// parameter `index` (freed with MEM_FREE), null when out of range.
int32_t GetParameterCount();
char* GetParameterString(int32_t index);

// The INI built-ins, registered by InitFileFunctions in their place (Function_FileIni.cpp).
void File_RegisterIniFunctions();
// The eight HTTP built-ins, registered by InitFileFunctions in their place (Function_Http.cpp).
void File_RegisterHttpFunctions();
// Frees the script INI at game end without writing it (an INI that is not closed is not written).
void File_FreeScriptIni();
