/*
 * Null names yield false; a save-area hit skips the bundle probe.
 */
#include "Support/Support_Files.h"

#include "IO/LoadSave_Files.h"

bool Support_FileExists(const char* name)
{
    if (name == nullptr) return false;
    return LoadSave_SaveFileExists(name, 0) || LoadSave_BundleFileExists(name);
}
