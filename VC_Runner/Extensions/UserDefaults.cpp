/*
 * Reads and edits text values through an IniFile built afresh in each call, so no state is held
 * here between calls; changes pass through WriteUserDefaults before that object goes.
 */
#include "Extensions/UserDefaults.h"

#include <cstdlib>

#include "IO/IniFile.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr const char* kUserDefaultsFile = "userdefaults.ini";
constexpr const char* kUserDefaultsSection = "UserDefaults";

// Writes the INI into the save area when it changed.
bool WriteUserDefaults(IniFile& ini)
{
    // The returned text is not needed and is only freed, null or not; success is read from the
    // dirty flag instead.
    char* text = ini.Serialise(true);
    if (text != nullptr) MEM_FREE(text);
    return !ini.Dirty();
}
} // namespace

bool UserDefaults_GetString(const char* key, std::string* out)
{
    if (key == nullptr || out == nullptr) return false;
    const IniFile ini(kUserDefaultsFile, false);
    const IniKey* entry = ini.GetKey(kUserDefaultsSection, key);
    if (entry == nullptr) return false;
    *out = entry->value;
    return true;
}

bool UserDefaults_SetString(const char* key, const char* value)
{
    // An empty value passes this test, an empty key does not.
    if (key == nullptr || *key == 0 || value == nullptr) return false;
    IniFile ini(kUserDefaultsFile, false);
    if (!ini.SetKey(kUserDefaultsSection, key, value)) return false;
    return WriteUserDefaults(ini);
}

void UserDefaults_Remove(const char* key)
{
    if (key == nullptr) return;
    IniFile ini(kUserDefaultsFile, false);
    // A failed write goes unreported here, unlike in UserDefaults_SetString.
    if (ini.DeleteKey(kUserDefaultsSection, key)) WriteUserDefaults(ini);
}
