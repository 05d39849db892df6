#include "Support/Support_Directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "App/OS_Paths.h"
#include "IO/LoadSave_Sandbox.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_FileName.h"

namespace
{
constexpr size_t kTempPathSize = 1024;
// Room for the name in one file-name component (255 bytes) beside the ".XXXXXX" suffix.
constexpr size_t kLongestName = 255 - 7;
// Longer paths are refused before any directory is made.
constexpr size_t kLongestPath = 4095;
constexpr mode_t kDirectoryMode = 0755;

std::string g_projectName;
char g_tempPath[kTempPathSize];
bool g_tempCreated = false;
// The process that made the temporary folder: a forked child neither removes nor replaces it.
pid_t g_tempOwner = 0;
bool g_tempExitHook = false;
std::string g_cachePath;
bool g_cacheCreated = false;

// The project name as one harmless file-name component: separators and control characters become
// '_', runs of dots shrink to one dot, leading and trailing dots go, and the length fits a
// component. Nothing is left -> "Quillfire".
std::string SafeComponent(const std::string& name)
{
    std::string out;
    for (unsigned char c : name)
    {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) c = '_';
        if (c == '.' && !out.empty() && out.back() == '.') continue;
        out += static_cast<char>(c);
    }
    size_t first = out.find_first_not_of('.');
    out = first == std::string::npos ? std::string() : out.substr(first);
    while (!out.empty() && out.back() == '.')
        out.pop_back();
    if (out.size() > kLongestName)
    {
        // Cut at a character boundary.
        size_t cut = kLongestName;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out.empty() ? std::string("Quillfire") : out;
}

void RegisterDirectory(const char* path)
{
    LoadSave_AddAllowedPath(&g_ReadablePaths, path, true);
    LoadSave_AddAllowedPath(&g_WritablePaths, path, true);
}
} // namespace

void Support_SetProjectName(const char* name)
{
    g_projectName = name == nullptr ? "" : name;
}

const char* Support_GetProjectName()
{
    return g_projectName.c_str();
}

bool Support_CreateTempDirectory()
{
    // A run owns one temporary folder: one made earlier in this process goes first, so a second
    // start-up does not leave it behind in the system's temporary directory.
    Support_DeleteTempDirectory();
    std::string base = OS_GetTempPath() ? OS_GetTempPath() : "";
    bool hadBase = !base.empty();
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    char path[kTempPathSize];
    int length = -1;
    if (hadBase)
        length = std::snprintf(path, sizeof path, "%s/%s.XXXXXX", base.c_str(),
                               SafeComponent(g_projectName).c_str());
    // The trailing '/' must fit as well.
    if (length < 0 || static_cast<size_t>(length) + 1 >= sizeof path)
    {
        g_ConsoleOutput.Output("Unable to create temporary directory - %s\n",
                               std::strerror(hadBase ? ENAMETOOLONG : ENOENT));
        return false;
    }
    if (mkdtemp(path) == nullptr)
    {
        g_ConsoleOutput.Output("Unable to create temporary directory - %s\n", std::strerror(errno));
        return false;
    }
    path[length] = '/';
    path[length + 1] = 0;
    std::memcpy(g_tempPath, path, static_cast<size_t>(length) + 2);
    g_tempCreated = true;
    g_tempOwner = getpid();
    // A run that ends without the engine's shutdown (a plain exit) still removes its folder.
    if (!g_tempExitHook)
    {
        g_tempExitHook = true;
        std::atexit(Support_DeleteTempDirectory);
    }
    RegisterDirectory(g_tempPath);
    return true;
}

void Support_DeleteTempDirectory()
{
    if (!g_tempCreated) return;
    std::error_code error;
    if (g_tempOwner == getpid()) std::filesystem::remove_all(g_tempPath, error);
    if (error)
        g_ConsoleOutput.Output("Unable to remove temporary directory %s - %s\n", g_tempPath,
                               error.message().c_str());
    g_tempCreated = false;
    g_tempPath[0] = 0;
}

void Support_InitTempDirectory()
{
    Support_CreateTempDirectory();
}

const char* Support_GetTempDirectory()
{
    return g_tempCreated ? g_tempPath : nullptr;
}

const char* Support_GetCacheDirectory()
{
    if (g_cacheCreated) return g_cachePath.c_str();
    const char* platform = OS_GetCachesSavePath();
    if (platform == nullptr) return nullptr;
    // Only a folder that was really made is remembered, so a failure is retried next time.
    if (!Support_CreateDirectoryTree(platform)) return nullptr;
    g_cachePath = platform;
    g_cacheCreated = true;
    RegisterDirectory(g_cachePath.c_str());
    return g_cachePath.c_str();
}

bool Support_CreateDirectoryTree(const char* path)
{
    if (path == nullptr || *path == 0) return false;
    if (OS_DirectoryExists(path)) return true;
    if (std::strlen(path) > kLongestPath)
    {
        g_ConsoleOutput.Output("Error creating directory %s: %s\n", path, std::strerror(ENAMETOOLONG));
        return false;
    }
    char* parent = Support_GetDirectory(path, 0);
    bool parentReady = parent[0] == 0 || Support_CreateDirectoryTree(parent);
    MEM_FREE(parent);
    if (!parentReady) return false;
    if (mkdir(path, kDirectoryMode) == 0) return true;
    int error = errno;
    // "Already exists" only counts when what exists is a directory.
    if (error == EEXIST && OS_DirectoryExists(path)) return true;
    g_ConsoleOutput.Output("Error creating directory %s: %s\n", path, std::strerror(error));
    return false;
}

void Support_RemoveDirectory(const char*) {}

void Support_ForgetDirectories()
{
    g_tempCreated = false;
    g_tempPath[0] = 0;
    g_cacheCreated = false;
    g_cachePath.clear();
}
