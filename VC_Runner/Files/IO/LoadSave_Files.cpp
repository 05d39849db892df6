#include "IO/LoadSave_Files.h"

#include <cstdio>
#include <string>

#include "App/OS_Paths.h"

namespace
{
bool IsAbsolute(const char* name)
{
    return name[0] == '/' || name[0] == '\\';
}

bool CanOpen(const char* root, const char* name)
{
    if (name == nullptr || *name == 0) return false;
    std::string path = IsAbsolute(name) ? std::string(name) : std::string(root ? root : "") + name;
    for (char& c : path)
        if (c == '\\') c = '/';
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}
} // namespace

bool LoadSave_SaveFileExists(const char* name, int)
{
    return CanOpen(OS_GetSavePath(), name);
}

bool LoadSave_BundleFileExists(const char* name)
{
    return CanOpen(OS_GetBundlePath(), name);
}
