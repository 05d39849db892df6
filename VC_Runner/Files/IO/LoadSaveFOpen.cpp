#include "IO/LoadSaveFOpen.h"

#include <cstring>
#include <string>
#include <vector>

#include "IO/LoadSave_Files.h"
#include "Platform/MemoryManager.h"

struct LoadSaveFile
{
    std::vector<uint8_t> buffer;
    size_t position = 0;
    std::string fileName;
    bool writable = false;
    bool textMode = false;
};

namespace
{
bool LoadSaveModeHas(const char* mode, char letter)
{
    return mode != nullptr && std::strchr(mode, letter) != nullptr;
}

// The existing content: the bundle's copy first, then the save area's.
bool LoadSaveReadExisting(const char* name, std::vector<uint8_t>* out)
{
    char path[2048];
    int32_t length = 0;
    uint8_t* block = nullptr;
    if (LoadSave_BundleFileName(path, sizeof path, name)) block = LoadSave_ReadFile(path, &length);
    if (block == nullptr && LoadSave_SaveFileName(path, sizeof path, name)) block = LoadSave_ReadFile(path, &length);
    if (block == nullptr) return false;
    out->assign(block, block + length);
    MemoryManager::Free(block);
    return true;
}
} // namespace

LoadSaveFile* LoadSave_fopen(const char* name, const char* mode)
{
    if (name == nullptr || *name == 0) return nullptr;
    const bool read = LoadSaveModeHas(mode, 'r'), append = LoadSaveModeHas(mode, 'a');
    const bool writes = append || LoadSaveModeHas(mode, 'w') || LoadSaveModeHas(mode, '+');
    LoadSaveFile* file = new LoadSaveFile;
    file->textMode = LoadSaveModeHas(mode, 't');
    const bool found = (read || append) && LoadSaveReadExisting(name, &file->buffer);
    if (found && file->textMode && file->buffer.size() > 2 && file->buffer[0] == 0xEF && file->buffer[1] == 0xBB &&
        file->buffer[2] == 0xBF)
        file->position = 3;
    if (!writes)
    {
        if (found) return file;
        delete file;
        return nullptr;
    }
    if (append) file->position = file->buffer.size();
    file->fileName = name;
    file->writable = true;
    return file;
}

size_t LoadSave_fwrite(const void* source, size_t size, size_t count, LoadSaveFile* file)
{
    if (file == nullptr || source == nullptr) return 0;
    const size_t bytes = size * count;
    if (file->position + bytes > file->buffer.size()) file->buffer.resize(file->position + bytes);
    std::memcpy(file->buffer.data() + file->position, source, bytes);
    file->position += bytes;
    return bytes;
}

bool LoadSave_fclose(LoadSaveFile* file)
{
    if (file == nullptr) return false;
    bool ok = false;
    if (file->writable && !file->fileName.empty())
        ok = LoadSave_WriteFile(file->fileName.c_str(), file->buffer.data(), static_cast<int32_t>(file->buffer.size()));
    delete file;
    return ok;
}
