#include "Function/Function_File.h"

#include <glob.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "App/OS_Paths.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_StrDup.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Function/Function_JSON.h"
#include "Function/Function_Zip.h"
#include "IO/LoadSaveFOpen.h"
#include "IO/LoadSave_Files.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Runner/Runner_CommandLine.h"
#include "Support/Support_Directory.h"
#include "Support/Support_FileName.h"
#include "Support/Support_UTF8.h"

namespace
{
#define FILE_BUILTIN(name)                                                                             \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] QFLObject* self,                       \
              [[maybe_unused]] QFLObject* other, [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue* args)

// Slots 1 to 31 of each table; slot 0 is never used.
constexpr int32_t kFileSlots = 32;
// Mapped names are built in buffers of this size; longer ones are refused.
constexpr size_t kFilePathMax = 1024;

enum FileTextState : int32_t
{
    eFileText_Closed = 0,
    eFileText_Read = 1,
    eFileText_Write = 2,
};

struct FileBinarySlot
{
    bool inUse = false;
    std::string name; // the path the handle was opened with
    int32_t mode = 0;
    LoadSaveFile* handle = nullptr;
};

struct FileTextSlot
{
    int32_t state = eFileText_Closed;
    std::string name;
    LoadSaveFile* handle = nullptr;
};

struct FileSearch
{
    int32_t index = 0;
    std::vector<std::string> names;
    bool active = false;
};

// The family's state: both file tables and the search.
struct FileState
{
    FileBinarySlot binary[kFileSlots];
    FileTextSlot text[kFileSlots];
    FileSearch search;
};
FileState g_Files;

// The save-area / bundle mapping of a name; empty when it is refused or too long.
std::string FileSavePath(const char* name)
{
    char path[kFilePathMax];
    return LoadSave_SaveFileName(path, sizeof path, name) ? std::string(path) : std::string();
}

std::string FileBundlePath(const char* name)
{
    char path[kFilePathMax];
    return LoadSave_BundleFileName(path, sizeof path, name) ? std::string(path) : std::string();
}

// What a handle is opened with for a file looked up save area first, then bundle: the save
// area's path (which the handle layer finds only there), else the name itself (which it finds in
// the bundle first and writes back into the save area), else the save area's path. Empty for a
// refused name.
std::string FileOpenPath(const char* name, bool* found)
{
    *found = true;
    char path[kFilePathMax];
    if (LoadSave_SaveFileExistsAt(name, path, sizeof path)) return path;
    if (LoadSave_BundleFileExists(name)) return name;
    *found = false;
    return FileSavePath(name);
}

int32_t FileFreeSlot(bool binary)
{
    for (int32_t i = 1; i < kFileSlots; ++i)
        if (binary ? !g_Files.binary[i].inUse : g_Files.text[i].state == eFileText_Closed) return i;
    return -1;
}

// The slot argument, or -1 when it is outside 1 to 31.
int32_t FileSlotArg(const RValue* args)
{
    const int32_t slot = KQGetInt32(args, 0);
    return slot >= 1 && slot < kFileSlots ? slot : -1;
}

FileBinarySlot* FileBinaryArg(const RValue* args)
{
    const int32_t slot = FileSlotArg(args);
    if (slot < 0 || !g_Files.binary[slot].inUse || g_Files.binary[slot].handle == nullptr)
    {
        KQError("File is not opened.");
        return nullptr;
    }
    return &g_Files.binary[slot];
}

LoadSaveFile* FileTextArg(const RValue* args, int32_t state)
{
    const int32_t slot = FileSlotArg(args);
    if (slot < 0 || g_Files.text[slot].state != state || g_Files.text[slot].handle == nullptr)
    {
        KQError(state == eFileText_Read ? "File is not opened for reading." : "File not opened for writing.");
        return nullptr;
    }
    return g_Files.text[slot].handle;
}

bool FileCloseBinary(FileBinarySlot& s)
{
    const bool written = s.handle != nullptr && LoadSave_fclose(s.handle);
    s = FileBinarySlot();
    return written;
}

bool FileCloseText(FileTextSlot& s)
{
    const bool written = s.handle != nullptr && LoadSave_fclose(s.handle);
    s = FileTextSlot();
    return written;
}

// The string argument's bytes (its own length, so zero bytes inside are kept); null when it is
// not a string.
const char* FileStringBytes(const RValue* args, int32_t i, size_t* length)
{
    const RValue& v = args[i];
    if ((v.kind & KIND_MASK) != VALUE_STRING) return nullptr;
    const char* text = RValue_StringText(&v);
    *length = v.pString != nullptr ? static_cast<size_t>(v.pString->length & 0x7FFFFFFFu) : 0;
    if (text == nullptr) *length = 0;
    return text == nullptr ? "" : text;
}

void FileResultText(RValue* result, const std::string& text)
{
    RValue_SetStringLength(result, text.data(), static_cast<int64_t>(text.size()));
}

// ---- binary files

FILE_BUILTIN(F_FileBinOpen)
{
    result->SetReal(-1.0);
    const int32_t slot = FileFreeSlot(true);
    if (slot < 0)
    {
        KQError("Cannot open another file (maximum exceeded).");
        return;
    }
    const char* name = KQGetString(args, 0);
    const int32_t mode = KQGetInt32(args, 1);
    bool found = false;
    const std::string path = FileOpenPath(name, &found);
    if (path.empty())
    {
        g_ConsoleOutput.Output("Error opening binary file %s\n", name);
        return;
    }
    if (mode != 0) File_CreateParentDirectories(FileSavePath(path.c_str()).c_str());
    LoadSaveFile* handle = LoadSave_fopen(path.c_str(), mode == 0 ? "rb" : mode == 1 ? "wb" : "rw");
    if (handle == nullptr)
    {
        g_ConsoleOutput.Output("Error opening binary file %s\n", name);
        return;
    }
    FileBinarySlot& s = g_Files.binary[slot];
    s.inUse = true;
    s.name = path;
    s.mode = mode;
    s.handle = handle;
    result->SetReal(slot);
}

FILE_BUILTIN(F_FileBinRewrite)
{
    const int32_t slot = FileSlotArg(args);
    if (slot < 0 || !g_Files.binary[slot].inUse)
    {
        KQError("Trying to rewrite unopened file.");
        return;
    }
    FileBinarySlot& s = g_Files.binary[slot];
    if (s.handle != nullptr) LoadSave_fclose(s.handle);
    s.handle = LoadSave_fopen(s.name.c_str(), "wb+");
    LoadSave_fseek(s.handle, 0, 0);
    s.mode = 1;
}

FILE_BUILTIN(F_FileBinClose)
{
    result->SetReal(0.0);
    const int32_t slot = FileSlotArg(args);
    if (slot < 0 || !g_Files.binary[slot].inUse)
    {
        KQError("Trying to close unopened file.");
        return;
    }
    result->SetReal(FileCloseBinary(g_Files.binary[slot]) ? 1.0 : 0.0);
}

FILE_BUILTIN(F_FileBinPosition)
{
    if (FileBinarySlot* s = FileBinaryArg(args)) result->SetReal(LoadSave_ftell(s->handle));
}

FILE_BUILTIN(F_FileBinSize)
{
    if (FileBinarySlot* s = FileBinaryArg(args)) result->SetReal(LoadSave_fsize(s->handle));
}

FILE_BUILTIN(F_FileBinSeek)
{
    FileBinarySlot* s = FileBinaryArg(args);
    if (s != nullptr) LoadSave_fseek(s->handle, KQGetInt32(args, 1), 0);
}

FILE_BUILTIN(F_FileBinReadByte)
{
    FileBinarySlot* s = FileBinaryArg(args);
    if (s == nullptr) return;
    result->SetReal(0.0);
    if ((s->mode != 0 && s->mode != 2) || LoadSave_feof(s->handle))
    {
        KQError("Error reading byte.");
        return;
    }
    result->SetReal(LoadSave_fgetc(s->handle) & 0xFF);
}

FILE_BUILTIN(F_FileBinWriteByte)
{
    FileBinarySlot* s = FileBinaryArg(args);
    if (s == nullptr || (s->mode != 1 && s->mode != 2)) return;
    const uint8_t byte = static_cast<uint8_t>(KQGetInt32(args, 1));
    LoadSave_fwrite(&byte, 1, 1, s->handle);
}

// ---- text files

// Takes the lowest free text slot for the handle; -1 (after the error) when none is free.
int32_t FileTextTakeSlot()
{
    const int32_t slot = FileFreeSlot(false);
    if (slot < 0) KQError("Cannot open another file (maximum exceeded).");
    return slot;
}

void FileTextSetSlot(RValue* result, int32_t slot, const std::string& name, LoadSaveFile* handle, int32_t state)
{
    FileTextSlot& s = g_Files.text[slot];
    s.name = name;
    s.handle = handle;
    s.state = state;
    result->SetReal(slot);
}

FILE_BUILTIN(F_FileTextOpenFromString)
{
    result->SetReal(-1.0);
    const int32_t slot = FileTextTakeSlot();
    if (slot < 0) return;
    size_t length = 0;
    const char* text = FileStringBytes(args, 0, &length);
    if (text == nullptr)
    {
        g_ConsoleOutput.Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    FileTextSetSlot(result, slot, "FileFromString",
                    LoadSave_fopenBytes(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(length)),
                    eFileText_Read);
}

FILE_BUILTIN(F_FileTextOpenRead)
{
    result->SetReal(-1.0);
    const int32_t slot = FileTextTakeSlot();
    if (slot < 0) return;
    const char* name = KQGetString(args, 0);
    bool found = false;
    const std::string path = FileOpenPath(name, &found);
    if (!found)
    {
        g_ConsoleOutput.Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    LoadSaveFile* handle = LoadSave_fopen(path.c_str(), "rt");
    if (handle == nullptr)
    {
        g_ConsoleOutput.Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    FileTextSetSlot(result, slot, path, handle, eFileText_Read);
}

// Opens the save-area file for writing ("w") or appending ("a+").
void FileTextOpenWritable(RValue* result, const RValue* args, bool append)
{
    result->SetReal(-1.0);
    const int32_t slot = FileTextTakeSlot();
    if (slot < 0) return;
    const char* name = KQGetString(args, 0);
    const std::string path = FileSavePath(name);
    if (path.empty())
    {
        g_ConsoleOutput.Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    if (append && !LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name))
    {
        int32_t length = 0;
        uint8_t* bytes = LoadSave_ReadBundleFile(name, &length);
        if (bytes != nullptr) LoadSave_WriteFile(path.c_str(), bytes, length);
        MEM_FREE(bytes);
    }
    File_CreateParentDirectories(path.c_str());
    LoadSaveFile* handle = LoadSave_fopen(path.c_str(), append ? "a+" : "w");
    if (handle == nullptr)
    {
        g_ConsoleOutput.Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    FileTextSetSlot(result, slot, path, handle, eFileText_Write);
}

FILE_BUILTIN(F_FileTextOpenWrite)
{
    FileTextOpenWritable(result, args, false);
}

FILE_BUILTIN(F_FileTextOpenAppend)
{
    FileTextOpenWritable(result, args, true);
}

FILE_BUILTIN(F_FileTextClose)
{
    result->SetReal(0.0);
    const int32_t slot = FileSlotArg(args);
    if (slot < 0)
    {
        KQError("Trying to close text file that has not been opened.");
        return;
    }
    result->SetReal(FileCloseText(g_Files.text[slot]) ? 1.0 : 0.0);
}

// The bytes from the position up to the next CR or LF, which is left unread. The end of the data is
// told by the position alone, so every byte value (0xFF included) is kept.
FILE_BUILTIN(F_FileTextReadString)
{
    LoadSaveFile* file = FileTextArg(args, eFileText_Read);
    if (file == nullptr) return;
    std::string text;
    LoadSave_freadline(file, &text);
    FileResultText(result, text);
}

FILE_BUILTIN(F_FileTextReadReal)
{
    LoadSaveFile* file = FileTextArg(args, eFileText_Read);
    if (file == nullptr) return;
    double value = 0.0;
    LoadSave_freadreal(file, &value);
    result->SetReal(value);
}

// The rest of the line with its line end; the empty string at the end of the data.
FILE_BUILTIN(F_FileTextReadln)
{
    LoadSaveFile* file = FileTextArg(args, eFileText_Read);
    if (file == nullptr) return;
    std::string text;
    while (!LoadSave_feof(file))
    {
        const char c = static_cast<char>(LoadSave_fgetc(file));
        text.push_back(c);
        if (c == '\n') break;
    }
    FileResultText(result, text);
}

FILE_BUILTIN(F_FileTextEof)
{
    LoadSaveFile* file = FileTextArg(args, eFileText_Read);
    if (file != nullptr) result->SetReal(LoadSave_feof(file) ? 1.0 : 0.0);
}

FILE_BUILTIN(F_FileTextEoln)
{
    LoadSaveFile* file = FileTextArg(args, eFileText_Read);
    if (file != nullptr) result->SetReal(LoadSave_feoln(file) ? 1.0 : 0.0);
}

FILE_BUILTIN(F_FileTextWriteString)
{
    LoadSaveFile* file = FileTextArg(args, eFileText_Write);
    if (file == nullptr) return;
    size_t length = 0;
    const char* text = FileStringBytes(args, 1, &length);
    if (text == nullptr)
    {
        // Another kind of value is written as its text.
        text = KQGetString(args, 1);
        length = text != nullptr ? std::strlen(text) : 0;
    }
    LoadSave_fputsLength(file, text, length);
}

FILE_BUILTIN(F_FileTextWriteReal)
{
    LoadSaveFile* file = FileTextArg(args, eFileText_Write);
    if (file == nullptr) return;
    char text[64];
    std::snprintf(text, sizeof text, "%g ", KQGetReal(args, 1));
    LoadSave_fputs(file, text);
}

FILE_BUILTIN(F_FileTextWriteln)
{
    LoadSaveFile* file = FileTextArg(args, eFileText_Write);
    if (file != nullptr) LoadSave_fputs(file, "\n");
}

// ---- whole files and directories

FILE_BUILTIN(F_FileExists)
{
    const char* name = KQGetString(args, 0);
    // The save area first: it is where a file of the game's own is, and the answer is the same.
    result->SetReal(LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name) ? 1.0 : 0.0);
}

FILE_BUILTIN(F_FileDelete)
{
    result->SetReal(0.0);
    const char* name = KQGetString(args, 0);
    if (LoadSave_SaveFileExists(name)) result->SetReal(LoadSave_DeleteFile(name) ? 1.0 : 0.0);
}

FILE_BUILTIN(F_FileRename)
{
    result->SetReal(0.0);
    const char* from = KQGetString(args, 0);
    const std::string fromPath = LoadSave_SaveFileExists(from) ? FileSavePath(from) : std::string();
    const std::string toPath = FileSavePath(KQGetString(args, 1));
    if (fromPath.empty() || toPath.empty()) return;
    result->SetReal(std::rename(fromPath.c_str(), toPath.c_str()) == 0 ? 1.0 : 0.0);
}

// The source is read whole (save area first, then the bundle) and written in one piece, so the
// destination is either the whole copy or left as it was.
FILE_BUILTIN(F_FileCopy)
{
    result->SetReal(-1.0);
    const char* source = KQGetString(args, 0);
    std::string sourceName = source;
    const char* destination = KQGetString(args, 1);
    int32_t length = 0;
    uint8_t* bytes = nullptr;
    const bool inSaveArea = LoadSave_SaveFileExists(sourceName.c_str());
    // A destination that already holds the bytes is left as it is: no rewrite and no flush to disk.
    if (inSaveArea && LoadSave_SaveFilesMatch(sourceName.c_str(), destination))
    {
        result->SetReal(0.0);
        return;
    }
    if (inSaveArea)
        bytes = LoadSave_ReadSaveFile(sourceName.c_str(), &length);
    else if (LoadSave_BundleFileExists(sourceName.c_str()))
        bytes = LoadSave_ReadBundleFile(sourceName.c_str(), &length);
    if (bytes == nullptr)
    {
        g_ConsoleOutput.Output("Unable to open source file %s\n", sourceName.c_str());
        return;
    }
    const bool written =
        LoadSave_SaveFileHolds(destination, bytes, length) || LoadSave_WriteFile(destination, bytes, length);
    MEM_FREE(bytes);
    if (!written)
    {
        g_ConsoleOutput.Output("Unable to open destination file %s\n", destination);
        return;
    }
    result->SetReal(0.0);
}

FILE_BUILTIN(F_DirectoryExists)
{
    const char* name = KQGetString(args, 0);
    const std::string save = FileSavePath(name);
    const std::string bundle = FileBundlePath(name);
    result->SetReal((!save.empty() && OS_DirectoryExists(save.c_str())) ||
                            (!bundle.empty() && OS_DirectoryExists(bundle.c_str()))
                        ? 1.0
                        : 0.0);
}

FILE_BUILTIN(F_DirectoryCreate)
{
    result->SetReal(0.0);
    const std::string save = FileSavePath(KQGetString(args, 0));
    if (!save.empty() && Support_CreateDirectoryTree(save.c_str())) result->SetReal(1.0);
}

FILE_BUILTIN(F_DirectoryDestroy)
{
    const std::string save = FileSavePath(KQGetString(args, 0));
    if (!save.empty()) Support_RemoveDirectory(save.c_str());
}

FILE_BUILTIN(F_FileAttributes)
{
    KQGetString(args, 0);
    result->SetReal(0.0);
}

// ---- file search

void FileSearchClear()
{
    g_Files.search = FileSearch();
}

// Appends the file-name parts of the pattern's matches that are not "." or ".." or already listed.
// Names are taken as the file system gives them: it stores them composed already.
void FileSearchCollect(const std::string& pattern)
{
    if (pattern.empty()) return;
    glob_t matches{};
    if (glob(pattern.c_str(), 0, nullptr, &matches) == 0)
        for (size_t i = 0; i < matches.gl_pathc; ++i)
        {
            const char* path = matches.gl_pathv[i];
            const char* slash = std::strrchr(path, '/');
            const std::string name = slash != nullptr ? slash + 1 : path;
            if (name == "." || name == "..") continue;
            if (std::find(g_Files.search.names.begin(), g_Files.search.names.end(), name) != g_Files.search.names.end())
                continue;
            g_Files.search.names.push_back(name);
        }
    globfree(&matches);
}

FILE_BUILTIN(F_FileFindFirst)
{
    const char* mask = KQGetString(args, 0);
    KQGetInt32(args, 1);
    FileSearchClear();
    FileSearchCollect(FileSavePath(mask));
    FileSearchCollect(FileBundlePath(mask));
    g_Files.search.active = !g_Files.search.names.empty();
    FileResultText(result, g_Files.search.active ? g_Files.search.names[0] : std::string());
}

FILE_BUILTIN(F_FileFindNext)
{
    if (g_Files.search.active) ++g_Files.search.index;
    const bool left = g_Files.search.active && g_Files.search.index < static_cast<int32_t>(g_Files.search.names.size());
    FileResultText(result, left ? g_Files.search.names[static_cast<size_t>(g_Files.search.index)] : std::string());
}

FILE_BUILTIN(F_FileFindClose)
{
    if (g_Files.search.active) FileSearchClear();
}

// ---- file names

// The name argument; null for a string value without text.
const char* FileNameArg(const RValue* args)
{
    const RValue& v = args[0];
    if ((v.kind & KIND_MASK) == VALUE_STRING) return RValue_StringTextOrNull(&v);
    return KQGetString(args, 0);
}

// The position just after the last '\\' or '/', or null when there is none.
const char* FileAfterSeparator(const char* name)
{
    const char* last = UTF8_FindLastOf(name, '\\', '/');
    return last == nullptr ? nullptr : last + 1;
}

void FileResultOwned(RValue* result, char* text)
{
    RValue_SetString(result, text != nullptr ? text : "");
    MEM_FREE(text);
}

// The folder of the file found save area first, then bundle (with its separator); empty when the
// name is found in neither.
std::string FileLookupFolder(const char* name)
{
    std::string path;
    if (LoadSave_SaveFileExists(name))
        path = FileSavePath(name);
    else if (LoadSave_BundleFileExists(name))
        path = FileBundlePath(name);
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

FILE_BUILTIN(F_FilenameName)
{
    const char* name = FileNameArg(args);
    if (name == nullptr) return RValue_SetString(result, "");
    const char* after = FileAfterSeparator(name);
    RValue_SetString(result, after != nullptr ? after : name);
}

FILE_BUILTIN(F_FilenamePath)
{
    const char* name = FileNameArg(args);
    if (name == nullptr)
    {
        KQError("null string passed to filename_path");
        return;
    }
    std::string path;
    if (const char* after = FileAfterSeparator(name))
        path.assign(name, static_cast<size_t>(after - name));
    else if (*name != 0)
        path = FileLookupFolder(name);
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    RValue_SetString(result, path.c_str());
}

FILE_BUILTIN(F_FilenameDir)
{
    const char* name = FileNameArg(args);
    if (name == nullptr)
    {
        KQError("null string passed to filename_dir");
        return;
    }
    std::string dir;
    if (const char* after = FileAfterSeparator(name)) dir.assign(name, static_cast<size_t>(after - 1 - name));
    if (dir.empty() && *name != 0)
    {
        dir = FileLookupFolder(name);
        if (!dir.empty()) dir.pop_back();
    }
    if (dir.size() >= 2 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    RValue_SetString(result, dir.c_str());
}

FILE_BUILTIN(F_FilenameDrive)
{
    const char* name = FileNameArg(args);
    RValue_SetString(result, name != nullptr ? name : "");
}

// The extension of the last component only: "dir.d/file" has none.
FILE_BUILTIN(F_FilenameExt)
{
    const char* name = FileNameArg(args);
    if (name == nullptr) return RValue_SetString(result, "");
    FileResultOwned(result, Support_GetExtension(name));
}

FILE_BUILTIN(F_FilenameChangeExt)
{
    const char* name = FileNameArg(args);
    const char* ext = KQGetString(args, 1);
    if (name == nullptr) return RValue_SetString(result, "");
    if (ext == nullptr) ext = "";
    // The dot is looked for in the last component only, so a dotted folder keeps its name.
    const char* after = FileAfterSeparator(name);
    std::string changed;
    if (const char* dot = std::strrchr(after != nullptr ? after : name, '.'))
        changed = std::string(name, static_cast<size_t>(dot - name)) + ext;
    else
        changed = std::string(name) + (*ext != 0 && *ext != '.' ? "." : "") + ext;
    RValue_SetString(result, changed.c_str());
}

// ---- parameters and environment

FILE_BUILTIN(F_ParameterCount)
{
    result->SetReal(GetParameterCount());
}

// The argument's text goes straight into the result: one string made, and no copy made and freed
// on the way (the debug console asks every frame).
// The string values of the command line's arguments, made once and shared by every
// parameter_string call (a game may read its switches every frame); an entry is made anew when
// the command line has changed under it. Never freed: values may outlive the built-ins.
struct ParameterStringEntry
{
    std::string text;
    RValue value;
};
std::vector<ParameterStringEntry>& ParameterStrings()
{
    static auto* strings = new std::vector<ParameterStringEntry>();
    return *strings;
}

FILE_BUILTIN(F_ParameterString)
{
    const std::vector<std::string>& arguments = CommandLine_Arguments();
    const int32_t index = KQGetInt32(args, 0);
    if (index < 0 || index >= static_cast<int32_t>(arguments.size()))
    {
        RValue_SetString(result, "");
        return;
    }
    std::vector<ParameterStringEntry>& strings = ParameterStrings();
    if (strings.size() < arguments.size()) strings.resize(arguments.size());
    ParameterStringEntry& entry = strings[static_cast<size_t>(index)];
    const std::string& text = arguments[static_cast<size_t>(index)];
    if ((entry.value.kind & KIND_MASK) != VALUE_STRING || entry.text != text)
    {
        entry.text = text;
        entry.value.Clear();
        RValue_SetString(&entry.value, text.c_str());
    }
    *result = entry.value;
}

FILE_BUILTIN(F_EnvironmentGetVariable)
{
    const char* name = FileNameArg(args);
    const char* value = name != nullptr ? std::getenv(name) : nullptr;
    RValue_SetString(result, value != nullptr ? value : "");
}
} // namespace

int32_t GetParameterCount()
{
    return static_cast<int32_t>(CommandLine_Arguments().size());
}

char* GetParameterString(int32_t index)
{
    const std::vector<std::string>& arguments = CommandLine_Arguments();
    if (index < 0 || index >= static_cast<int32_t>(arguments.size())) return nullptr;
    return VM_StrDup(arguments[static_cast<size_t>(index)].c_str());
}

void File_CloseAll()
{
    for (FileBinarySlot& s : g_Files.binary)
        if (s.inUse || s.handle != nullptr) FileCloseBinary(s);
    for (FileTextSlot& s : g_Files.text)
        if (s.state != eFileText_Closed || s.handle != nullptr) FileCloseText(s);
    FileSearchClear();
    File_FreeScriptIni();
}

void InitFileFunctions()
{
    // Handles left from an earlier registration are closed rather than dropped.
    File_CloseAll();
    Code_Function_Add("file_bin_open", F_FileBinOpen, 2);
    Code_Function_Add("file_bin_rewrite", F_FileBinRewrite, 1);
    Code_Function_Add("file_bin_close", F_FileBinClose, 1);
    Code_Function_Add("file_bin_position", F_FileBinPosition, 1);
    Code_Function_Add("file_bin_size", F_FileBinSize, 1);
    Code_Function_Add("file_bin_seek", F_FileBinSeek, 2);
    Code_Function_Add("file_bin_read_byte", F_FileBinReadByte, 1);
    Code_Function_Add("file_bin_write_byte", F_FileBinWriteByte, 2);
    Code_Function_Add("file_text_open_from_string", F_FileTextOpenFromString, 1);
    Code_Function_Add("file_text_open_read", F_FileTextOpenRead, 1);
    Code_Function_Add("file_text_open_write", F_FileTextOpenWrite, 1);
    Code_Function_Add("file_text_open_append", F_FileTextOpenAppend, 1);
    Code_Function_Add("file_text_close", F_FileTextClose, 1);
    Code_Function_Add("file_text_read_string", F_FileTextReadString, 1);
    Code_Function_Add("file_text_read_real", F_FileTextReadReal, 1);
    Code_Function_Add("file_text_readln", F_FileTextReadln, 1);
    Code_Function_Add("file_text_eof", F_FileTextEof, 1);
    Code_Function_Add("file_text_eoln", F_FileTextEoln, 1);
    Code_Function_Add("file_text_write_string", F_FileTextWriteString, 2);
    Code_Function_Add("file_text_write_real", F_FileTextWriteReal, 2);
    Code_Function_Add("file_text_writeln", F_FileTextWriteln, 1);
    Code_Function_Add("file_exists", F_FileExists, 1);
    Code_Function_Add("file_delete", F_FileDelete, 1);
    Code_Function_Add("file_rename", F_FileRename, 2);
    Code_Function_Add("file_copy", F_FileCopy, 2);
    Code_Function_Add("directory_exists", F_DirectoryExists, 1);
    Code_Function_Add("directory_create", F_DirectoryCreate, 1);
    Code_Function_Add("directory_destroy", F_DirectoryDestroy, 1);
    Code_Function_Add("file_find_first", F_FileFindFirst, 2);
    Code_Function_Add("file_find_next", F_FileFindNext, 0);
    Code_Function_Add("file_find_close", F_FileFindClose, 0);
    Code_Function_Add("file_attributes", F_FileAttributes, 2);
    Code_Function_Add("filename_name", F_FilenameName, 1);
    Code_Function_Add("filename_path", F_FilenamePath, 1);
    Code_Function_Add("filename_dir", F_FilenameDir, 1);
    Code_Function_Add("filename_drive", F_FilenameDrive, 1);
    Code_Function_Add("filename_ext", F_FilenameExt, 1);
    Code_Function_Add("filename_change_ext", F_FilenameChangeExt, 2);
    Code_Function_Add("parameter_count", F_ParameterCount, 0);
    Code_Function_Add("parameter_string", F_ParameterString, 1);
    Code_Function_Add("environment_get_variable", F_EnvironmentGetVariable, 1);
    File_RegisterIniFunctions();
    // HTTP requests.
    File_RegisterHttpFunctions();
    // JSON.
    InitJSONFunctions();
    // Zip archives and CSV.
    Code_Function_Add("zip_unzip", F_ZipUnzip, 2);
    Code_Function_Add("zip_unzip_async", F_ZipUnzipAsync, 2);
    Code_Function_Add("zip_create", F_ZipCreate, -1);
    Code_Function_Add("zip_add_file", F_ZipAddFile, 3);
    Code_Function_Add("zip_save", F_ZipSave, 2);
    Code_Function_Add("load_csv", F_LoadCsv, 1);
}
