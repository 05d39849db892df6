#include "IO/LoadSave_Files.h"

#include <sys/stat.h>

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
    // A folder opens for reading too, but it is not a file.
    struct stat st
    {
    };
    bool isFile = fstat(fileno(f), &st) == 0 && !S_ISDIR(st.st_mode);
    std::fclose(f);
    return isFile;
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
