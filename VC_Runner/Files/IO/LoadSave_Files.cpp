#include "IO/LoadSave_Files.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "App/OS_Paths.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Directory.h"

namespace
{
bool IsAbsolute(const char* name)
{
    return name[0] == '/' || name[0] == '\\';
}

std::string MapName(const char* root, const char* name)
{
    std::string path = IsAbsolute(name) ? std::string(name) : std::string(root ? root : "") + name;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool WriteMapped(char* out, size_t size, const char* root, const char* name)
{
    if (out == nullptr || size == 0) return false;
    out[0] = 0;
    if (name == nullptr || *name == 0) return false;
    std::string path = MapName(root, name);
    if (path.size() + 1 > size) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

bool CanOpen(const char* root, const char* name)
{
    if (name == nullptr || *name == 0) return false;
    std::string path = MapName(root, name);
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

bool LoadSave_SaveFileName(char* out, size_t size, const char* name)
{
    return WriteMapped(out, size, OS_GetSavePath(), name);
}

bool LoadSave_BundleFileName(char* out, size_t size, const char* name)
{
    return WriteMapped(out, size, OS_GetBundlePath(), name);
}

uint8_t* LoadSave_ReadFile(const char* path, int32_t* length)
{
    if (length != nullptr) *length = 0;
    if (path == nullptr || *path == 0) return nullptr;
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return nullptr;
    struct stat st
    {
    };
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || st.st_size > INT32_MAX - 1)
    {
        std::fclose(f);
        return nullptr;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(size + 1));
    if (block == nullptr)
    {
        std::fclose(f);
        return nullptr;
    }
    size_t got = size == 0 ? 0 : std::fread(block, 1, size, f);
    // A file that changed size while it was read is not the file that was measured.
    bool complete = got == size && std::fgetc(f) == EOF && !std::ferror(f);
    std::fclose(f);
    if (!complete)
    {
        MEM_FREE(block);
        return nullptr;
    }
    block[size] = 0;
    if (length != nullptr) *length = static_cast<int32_t>(size);
    return block;
}

bool File_CreateParentDirectories(const char* path)
{
    if (path == nullptr) return false;
    std::string folder(path);
    size_t cut = folder.rfind('\\');
    if (cut == std::string::npos) cut = folder.rfind('/');
    if (cut == std::string::npos || cut == 0) return true;
    folder.resize(cut);
    return Support_CreateDirectoryTree(folder.c_str());
}

bool LoadSave_WriteFile(const char* name, const uint8_t* bytes, int32_t length)
{
    char path[2048];
    if (!LoadSave_SaveFileName(path, sizeof path, name)) return false;
    File_CreateParentDirectories(path);
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    size_t written = 0;
    while (length > 0 && written < static_cast<size_t>(length))
    {
        const size_t n = std::fwrite(bytes + written, 1, static_cast<size_t>(length) - written, f);
        if (n == 0) break;
        written += n;
    }
    std::fclose(f);
    return true;
}

namespace
{
uint8_t* LoadSaveReadMapped(bool save, const char* name, int32_t* size)
{
    if (size != nullptr) *size = 0;
    char path[2048];
    const bool mapped =
        save ? LoadSave_SaveFileName(path, sizeof path, name) : LoadSave_BundleFileName(path, sizeof path, name);
    return mapped ? LoadSave_ReadFile(path, size) : nullptr;
}
} // namespace

uint8_t* LoadSave_ReadSaveFile(const char* name, int32_t* size, int)
{
    return LoadSaveReadMapped(true, name, size);
}

uint8_t* LoadSave_ReadBundleFile(const char* name, int32_t* size)
{
    return LoadSaveReadMapped(false, name, size);
}

bool LoadSave_LoadFileWithCallback(const char* name, LoadSaveFileCallback callback, void* userData)
{
    if (callback == nullptr) return false;
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadBundleFile(name, &size);
    if (bytes == nullptr) return false;
    callback(bytes, static_cast<uint32_t>(size), userData);
    return true;
}
