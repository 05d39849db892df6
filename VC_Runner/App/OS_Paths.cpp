#include "App/OS_Paths.h"

#include <sys/stat.h>

#include "host/Folders.h"

const char* OS_GetBundlePath()
{
    return host::Folders_Get(host::Folder::Bundle).c_str();
}
const char* OS_GetSavePath()
{
    return host::Folders_Get(host::Folder::Save).c_str();
}
const char* OS_GetTempPath()
{
    return host::Folders_Get(host::Folder::Temp).c_str();
}

const char* OS_GetCachesSavePath()
{
    const std::string& p = host::Folders_Get(host::Folder::Cache);
    return p.empty() ? nullptr : p.c_str();
}

bool OS_DirectoryExists(const char* path)
{
    if (path == nullptr || *path == 0) return false;
    struct stat st
    {
    };
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
