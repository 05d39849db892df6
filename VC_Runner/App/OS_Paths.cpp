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

namespace
{
// The length of an absolute path in its standard form when that is the path itself, but for one
// "/" at its end: "/" and components none of which is empty, "." or "..". 0 when the path must be
// taken apart. The paths the engine builds itself (a folder and a name, a folder with its "/") need
// no taking apart.
size_t OSPathStandardLength(const std::string& whole)
{
    size_t size = whole.size();
    if (size > 2 && whole[size - 1] == '/') --size;
    if (size < 2 || whole[0] != '/' || whole[size - 1] == '/') return 0;
    size_t start = 1;
    for (size_t i = 1; i <= size; ++i)
    {
        if (i < size && whole[i] != '/') continue;
        const size_t length = i - start;
        if (length == 0 || (whole[start] == '.' && (length == 1 || (length == 2 && whole[start + 1] == '.'))))
            return 0;
        start = i + 1;
    }
    return size;
}

// A result too long is cut to capacity - 1 bytes; the caller learns of it from the answer.
bool OSPathCopyOut(const std::string& result, char* out, size_t capacity)
{
    const size_t n = std::min(result.size(), capacity - 1);
    std::memcpy(out, result.data(), n);
    out[n] = 0;
    return n == result.size();
}
} // namespace

bool OS_StandardisePath(const char* path, char* out, size_t capacity)
{
    if (out == nullptr || capacity == 0) return false;
    out[0] = 0;
    if (path == nullptr) return false;
    std::string whole = path[0] == '/' ? std::string(path) : std::string(OS_GetBundlePath()) + "/" + path;
    if (const size_t standard = OSPathStandardLength(whole); standard > 0)
    {
        whole.resize(standard);
        return OSPathCopyOut(whole, out, capacity);
    }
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
    {
        result += '/';
        result += part;
    }
    if (result.empty()) result.push_back('/');
    return OSPathCopyOut(result, out, capacity);
}
