#include "App/OS_Paths.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/Folders.h"

const char* OS_GetExecutablePath()
{
    static char path[2048] = {};
    if (path[0] == 0)
    {
        const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
        path[n > 0 ? n : 0] = 0;
    }
    return path;
}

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

bool OS_StandardisePath(const char* path, char* out, size_t capacity)
{
    if (out == nullptr || capacity == 0) return false;
    out[0] = 0;
    if (path == nullptr) return false;
    std::string whole = path[0] == '/' ? std::string(path) : std::string(OS_GetBundlePath()) + "/" + path;
    // Components, with "." dropped and ".." taking the one before it back (at the root it stays).
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= whole.size())
    {
        size_t end = whole.find('/', at);
        if (end == std::string::npos) end = whole.size();
        std::string part = whole.substr(at, end - at);
        if (part == "..")
        {
            if (!parts.empty()) parts.pop_back();
        }
        else if (!part.empty() && part != ".")
        {
            parts.push_back(std::move(part));
        }
        at = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    if (result.empty()) result = "/";
    // A result too long is cut to capacity - 1 bytes; the caller learns of it from the answer.
    const size_t n = std::min(result.size(), capacity - 1);
    std::memcpy(out, result.data(), n);
    out[n] = 0;
    return n == result.size();
}
