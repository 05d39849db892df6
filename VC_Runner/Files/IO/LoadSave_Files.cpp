#include "IO/LoadSave_Files.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "App/OS_Paths.h"
#include "Buffer/IBuffer.h"
#include "IO/LoadSave_Sandbox.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Directory.h"

namespace
{
struct LoadSaveState
{
    std::string workingDirectory; // '\\' already turned into '/'
};
LoadSaveState g_LoadSave;

enum class LoadSaveAccess
{
    Read,
    Write,
};

std::string LoadSaveSlashes(const char* name)
{
    std::string s(name);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

bool LoadSaveStartsWith(const std::string& s, const std::string& prefix)
{
    return !prefix.empty() && s.compare(0, prefix.size(), prefix) == 0;
}

// The standardised absolute form; false when it does not fit the path buffers.
bool LoadSaveStandardise(const std::string& path, std::string* out)
{
    char buffer[LOADSAVE_PATH_MAX];
    if (!OS_StandardisePath(path.c_str(), buffer, sizeof buffer)) return false;
    *out = buffer;
    return true;
}

std::string LoadSaveRoot(const char* root)
{
    std::string out;
    if (root == nullptr || *root == 0 || !LoadSaveStandardise(LoadSaveSlashes(root), &out)) return std::string();
    return out;
}

// The path with the symbolic links of its longest existing part resolved (the rest appended).
std::string LoadSaveResolveWhole(const std::string& path)
{
    std::string head = path;
    std::string tail;
    while (!head.empty())
    {
        char resolved[PATH_MAX];
        if (realpath(head.c_str(), resolved) != nullptr)
        {
            std::string out(resolved);
            if (!tail.empty()) out += (out == "/" ? "" : "/") + tail;
            return out;
        }
        const size_t cut = head.rfind('/');
        if (cut == std::string::npos) break;
        tail = tail.empty() ? head.substr(cut + 1) : head.substr(cut + 1) + "/" + tail;
        head.resize(cut);
        if (head.empty()) head = "/";
        if (head == "/" && tail.empty()) break;
    }
    return path;
}

// LoadSaveResolveLinks of an area's root folder. A root is resolved again only when the folder at its
// path is no longer the one resolved (another device and inode, or none): the roots stay put while
// every file operation checks against them, and one status query costs less than a resolution.
struct LoadSaveResolvedRoot
{
    std::string folder;
    std::string resolved;
    dev_t device;
    ino_t inode;
};
constexpr size_t kLoadSaveResolvedRoots = 16;

std::string LoadSaveResolveRootNow(const std::string& folder)
{
    static std::mutex mutex;
    static std::vector<LoadSaveResolvedRoot> known;
    struct stat st
    {
    };
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return LoadSaveResolveWhole(folder);
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const LoadSaveResolvedRoot& r : known)
            if (r.folder == folder && r.device == st.st_dev && r.inode == st.st_ino) return r.resolved;
    }
    std::string resolved = LoadSaveResolveWhole(folder);
    struct stat after
    {
    };
    // Kept only when the folder did not change while it was resolved.
    if (stat(resolved.c_str(), &after) != 0 || after.st_dev != st.st_dev || after.st_ino != st.st_ino) return resolved;
    std::lock_guard<std::mutex> lock(mutex);
    for (LoadSaveResolvedRoot& r : known)
        if (r.folder == folder)
        {
            r = {folder, resolved, st.st_dev, st.st_ino};
            return resolved;
        }
    if (known.size() >= kLoadSaveResolvedRoots) known.erase(known.begin());
    known.push_back({folder, resolved, st.st_dev, st.st_ino});
    return resolved;
}

// The folders one check of a path has resolved. The check meets one folder more than once (a file
// in the save root has it as its own folder too; a mapping may ask for reads and then writes): it is
// queried once per check, so the check still answers for the folders as they are at that moment.
struct LoadSaveRootMemo
{
    struct Entry
    {
        std::string folder;
        std::string resolved;
    };
    Entry entries[4];
    int32_t count = 0;
};

// LoadSaveResolveRootNow, once per folder and memo.
std::string LoadSaveResolveRoot(const std::string& folder, LoadSaveRootMemo* memo)
{
    for (int32_t i = 0; i < memo->count; ++i)
        if (memo->entries[i].folder == folder) return memo->entries[i].resolved;
    std::string resolved = LoadSaveResolveRootNow(folder);
    if (memo->count < static_cast<int32_t>(std::size(memo->entries))) memo->entries[memo->count++] = {folder, resolved};
    return resolved;
}

// LoadSaveResolveWhole of a standardised path, its folder taken from the resolved folders above: a
// last part that is no link (or does not exist) resolves to its folder's resolution with the part
// appended, so a file beside the others costs two status queries instead of one resolution per
// part. A last part that is a link, or one that cannot be queried, is resolved whole.
std::string LoadSaveResolveLinks(const std::string& path, LoadSaveRootMemo* memo)
{
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos || cut == 0 || cut + 1 >= path.size()) return LoadSaveResolveWhole(path);
    struct stat st
    {
    };
    if (lstat(path.c_str(), &st) == 0 ? S_ISLNK(st.st_mode) : errno != ENOENT) return LoadSaveResolveWhole(path);
    // A folder that is none resolves whole in the call below, which then is the whole path's answer.
    std::string resolved = LoadSaveResolveRoot(path.substr(0, cut), memo);
    if (resolved != "/") resolved += '/';
    return resolved + path.substr(cut + 1);
}

// The path is the folder or lies inside it (both standardised, without a trailing '/').
bool LoadSaveUnder(const std::string& path, const std::string& folder)
{
    if (folder.empty()) return false;
    if (folder == "/") return true;
    return path == folder || (LoadSaveStartsWith(path, folder) && path[folder.size()] == '/');
}

// Whether the path lies in one of the allowed locations: the save root, for reads also the bundle
// root, and the listed folders and files.
bool LoadSaveInLocations(const std::string& path, LoadSaveAccess access, LoadSaveRootMemo* resolveRoots)
{
    auto root = [&](const char* r)
    {
        const std::string folder = LoadSaveRoot(r);
        return resolveRoots != nullptr ? LoadSaveResolveRoot(folder, resolveRoots) : folder;
    };
    auto inList = [&](const AllowedPath* list)
    {
        for (const AllowedPath* entry = list; entry != nullptr; entry = entry->next)
        {
            if (entry->path == nullptr || (entry->path[0] != '/' && entry->path[0] != '\\')) continue;
            const std::string allowed = root(entry->path);
            if (entry->directory ? LoadSaveUnder(path, allowed) : path == allowed) return true;
        }
        return false;
    };
    if (LoadSaveUnder(path, root(OS_GetSavePath()))) return true;
    if (access == LoadSaveAccess::Write) return inList(g_WritablePaths);
    return LoadSaveUnder(path, root(OS_GetBundlePath())) || inList(g_ReadablePaths);
}

// Allowed both as written and with the links resolved, so that a link inside the areas that points
// out of them does not count as inside (a link from one area into another does). The folders are
// resolved through the check's memo.
bool LoadSaveAllowed(const std::string& path, LoadSaveAccess access, LoadSaveRootMemo* memo)
{
    return LoadSaveInLocations(path, access, nullptr) &&
           LoadSaveInLocations(LoadSaveResolveLinks(path, memo), access, memo);
}

bool LoadSaveAllowed(const std::string& path, LoadSaveAccess access)
{
    LoadSaveRootMemo memo;
    return LoadSaveAllowed(path, access, &memo);
}

// The standardised save-area path of a name, not yet checked against the allowed locations.
bool LoadSaveSavePath(const char* name, std::string* path)
{
    if (name == nullptr || *name == 0 || std::strlen(name) >= LOADSAVE_PATH_MAX) return false;
    const std::string s = LoadSaveSlashes(name);
    const std::string& wd = g_LoadSave.workingDirectory;
    const std::string saveRoot = OS_GetSavePath();
    std::string full;
    if (s[0] != '/')
        full = saveRoot + s;
    else if (LoadSaveStartsWith(s, wd))
        full = saveRoot + s.substr(wd.size());
    else
        full = s;
    return LoadSaveStandardise(full, path);
}

// The save-area mapping: refused for names outside every allowed location.
bool LoadSaveMapSave(const char* name, std::string* out)
{
    out->clear();
    std::string path;
    if (!LoadSaveSavePath(name, &path)) return false;
    LoadSaveRootMemo memo;
    if (!LoadSaveAllowed(path, LoadSaveAccess::Read, &memo) && !LoadSaveAllowed(path, LoadSaveAccess::Write, &memo))
        return false;
    *out = path;
    return true;
}

// LoadSaveMapSave for one access: the mapped path must allow it (which allows the mapping too), so
// the path is checked once.
bool LoadSaveMapSaveFor(const char* name, LoadSaveAccess access, std::string* out)
{
    out->clear();
    std::string path;
    if (!LoadSaveSavePath(name, &path) || !LoadSaveAllowed(path, access)) return false;
    *out = path;
    return true;
}

// The bundle's own spelling: lower case, blanks as '_'.
std::string LoadSaveBundleSpelling(const std::string& part)
{
    std::string out(part);
    for (char& c : out)
    {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == ' ') c = '_';
    }
    return out;
}

bool LoadSaveMapBundle(const char* name, std::string* out)
{
    out->clear();
    if (name == nullptr || *name == 0 || std::strlen(name) >= LOADSAVE_PATH_MAX) return false;
    const std::string s = LoadSaveSlashes(name);
    const std::string& wd = g_LoadSave.workingDirectory;
    std::string bundleRoot = OS_GetBundlePath();
    if (!bundleRoot.empty() && bundleRoot.back() != '/') bundleRoot += '/';
    const std::string base = wd.empty() ? bundleRoot : wd;
    std::string absolute;
    if (!LoadSaveStandardise(s[0] == '/' ? s : base + (base.back() == '/' ? "" : "/") + s, &absolute)) return false;
    std::string path;
    if (LoadSaveStartsWith(absolute, bundleRoot))
    {
        if (wd.empty())
            path = bundleRoot + LoadSaveBundleSpelling(absolute.substr(bundleRoot.size()));
        else if (LoadSaveStartsWith(absolute, wd))
            path = wd + LoadSaveBundleSpelling(absolute.substr(wd.size()));
        else
            path = wd + (wd.back() == '/' ? "" : "/") + LoadSaveBundleSpelling(absolute.substr(bundleRoot.size()));
    }
    else if (LoadSaveStartsWith(absolute, wd))
    {
        path = wd + LoadSaveBundleSpelling(absolute.substr(wd.size()));
    }
    else
    {
        return false; // no file of that name can be in the bundle
    }
    if (path.size() >= LOADSAVE_PATH_MAX || !LoadSaveAllowed(path, LoadSaveAccess::Read)) return false;
    *out = path;
    return true;
}

bool LoadSaveCopyOut(char* out, size_t size, bool mapped, const std::string& path)
{
    if (out == nullptr || size == 0) return false;
    out[0] = 0;
    if (!mapped || path.size() + 1 > size) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

bool LoadSaveIsFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A folder opens for reading too, but it is not a file.
    struct stat st
    {
    };
    const bool isFile = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
    return isFile;
}

// The buffers' file access: a whole file of the save area, else of the bundle.
uint8_t* LoadSaveBufferRead(const char* name, int32_t* length)
{
    if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, length);
    if (LoadSave_BundleFileExists(name)) return LoadSave_ReadBundleFile(name, length);
    return nullptr;
}

const bool kLoadSaveBufferAccessInstalled = (Buffer_SetFileAccess({LoadSaveBufferRead, LoadSave_WriteFile}), true);
} // namespace

void LoadSave_SetWorkingDirectory(const char* directory)
{
    g_LoadSave.workingDirectory = directory != nullptr ? LoadSaveSlashes(directory) : std::string();
}

const char* LoadSave_WorkingDirectory()
{
    return g_LoadSave.workingDirectory.c_str();
}

bool LoadSave_SaveFileExists(const char* name, int)
{
    std::string path;
    return LoadSaveMapSaveFor(name, LoadSaveAccess::Read, &path) && LoadSaveIsFile(path);
}

bool LoadSave_BundleFileExists(const char* name)
{
    std::string path;
    return LoadSaveMapBundle(name, &path) && LoadSaveIsFile(path);
}

bool LoadSave_SaveFileName(char* out, size_t size, const char* name)
{
    std::string path;
    const bool mapped = LoadSaveMapSave(name, &path);
    return LoadSaveCopyOut(out, size, mapped, path);
}

bool LoadSave_BundleFileName(char* out, size_t size, const char* name)
{
    std::string path;
    const bool mapped = LoadSaveMapBundle(name, &path);
    return LoadSaveCopyOut(out, size, mapped, path);
}

namespace
{
// Opens and measures a regular file at a real path for LoadSave_ReadOpened; -1 as LoadSave_ReadFile
// gives null.
int LoadSaveOpenPath(const char* path, int32_t* length)
{
    *length = 0;
    if (path == nullptr) return -1;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        g_ConsoleOutput.Output("Unable to open file %s (%s)\n", path, std::strerror(errno));
        return -1;
    }
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || st.st_size > INT32_MAX - 1)
    {
        close(fd);
        return -1;
    }
    *length = static_cast<int32_t>(st.st_size);
    return fd;
}
} // namespace

uint8_t* LoadSave_ReadOpened(int fd, int32_t length)
{
    if (fd < 0) return nullptr;
    const size_t size = static_cast<size_t>(std::max(length, 0));
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(size + 1));
    size_t got = 0;
    bool complete = block != nullptr;
    while (complete && got < size)
    {
        const ssize_t n = read(fd, block + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            complete = false;
        else
            got += static_cast<size_t>(n);
    }
    // A file that changed size since it was measured is not the file that was measured.
    uint8_t extra = 0;
    ssize_t more = 0;
    while (complete && (more = read(fd, &extra, 1)) < 0 && errno == EINTR)
    {
    }
    complete = complete && more == 0;
    close(fd);
    if (!complete)
    {
        MEM_FREE(block);
        return nullptr;
    }
    block[size] = 0;
    return block;
}

uint8_t* LoadSave_ReadFile(const char* path, int32_t* length)
{
    if (length != nullptr) *length = 0;
    int32_t size = 0;
    const int fd = LoadSaveOpenPath(path, &size);
    uint8_t* block = LoadSave_ReadOpened(fd, size);
    if (block != nullptr && length != nullptr) *length = size;
    return block;
}

namespace
{
// Opens a file at a mapped path as the existence test and the whole-file read see it.
int LoadSaveOpenMapped(const std::string& path, int32_t* length)
{
    *length = 0;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return LOADSAVE_NO_FILE;
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
    {
        close(fd);
        return LOADSAVE_NO_FILE;
    }
    if (!S_ISREG(st.st_mode) || st.st_size < 0 || st.st_size > INT32_MAX - 1)
    {
        close(fd);
        return LOADSAVE_UNREADABLE;
    }
    *length = static_cast<int32_t>(st.st_size);
    return fd;
}
} // namespace

int LoadSave_OpenSaveFile(const char* name, int32_t* length)
{
    *length = 0;
    std::string path;
    if (!LoadSaveMapSaveFor(name, LoadSaveAccess::Read, &path)) return LOADSAVE_NO_FILE;
    return LoadSaveOpenMapped(path, length);
}

int LoadSave_OpenBundleFile(const char* name, int32_t* length)
{
    *length = 0;
    std::string path;
    if (!LoadSaveMapBundle(name, &path)) return LOADSAVE_NO_FILE;
    return LoadSaveOpenMapped(path, length);
}

bool LoadSave_SaveFileExistsAt(const char* name, char* out, size_t size)
{
    std::string path;
    const bool exists = LoadSaveMapSaveFor(name, LoadSaveAccess::Read, &path) && LoadSaveIsFile(path);
    // A name that can be read maps to the same path when any access is asked for.
    if (!exists && !LoadSaveMapSave(name, &path)) path.clear();
    LoadSaveCopyOut(out, size, !path.empty(), path);
    return exists;
}

uint8_t* LoadSave_ReadSaveFile(const char* name, int32_t* length, int)
{
    if (length != nullptr) *length = 0;
    std::string path;
    if (!LoadSaveMapSaveFor(name, LoadSaveAccess::Read, &path)) return nullptr;
    return LoadSave_ReadFile(path.c_str(), length);
}

uint8_t* LoadSave_ReadBundleFile(const char* name, int32_t* length)
{
    if (length != nullptr) *length = 0;
    std::string path;
    if (!LoadSaveMapBundle(name, &path))
    {
        // No file of that name can be in the bundle.
        g_ConsoleOutput.Output("Unable to open file %s (%s)\n", "", std::strerror(ENOENT));
        return nullptr;
    }
    return LoadSave_ReadFile(path.c_str(), length);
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

namespace
{
std::atomic<int64_t> g_loadSaveWriteByteLimit{-1};
} // namespace

void LoadSave_SetWriteByteLimit(int64_t bytes)
{
    g_loadSaveWriteByteLimit.store(bytes < 0 ? -1 : bytes);
}

bool LoadSave_WriteFile(const char* name, const uint8_t* bytes, int32_t length)
{
    if (length < 0 || (bytes == nullptr && length > 0)) return false;
    std::string path;
    if (!LoadSaveMapSaveFor(name, LoadSaveAccess::Write, &path)) return false;
    if (!File_CreateParentDirectories(path.c_str())) return false;
    // The folders now exist: a link among them that leads out is refused before anything is written.
    if (!LoadSaveAllowed(path, LoadSaveAccess::Write)) return false;
    const size_t cut = path.rfind('/');
    std::string temporary = path.substr(0, cut + 1) + "." + path.substr(cut + 1) + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = true;
    size_t written = 0;
    const int64_t limit = g_loadSaveWriteByteLimit.load();
    while (ok && written < static_cast<size_t>(length))
    {
        size_t ask = static_cast<size_t>(length) - written;
        if (limit >= 0) ask = std::min(ask, static_cast<size_t>(std::max<int64_t>(limit - static_cast<int64_t>(written), 0)));
        const ssize_t n = ask == 0 ? 0 : write(fd, bytes + written, ask);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            written += static_cast<size_t>(n);
    }
    ok = ok && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

bool LoadSave_SaveFileHolds(const char* name, const uint8_t* bytes, int32_t length)
{
    if (length < 0 || (bytes == nullptr && length > 0)) return false;
    std::string path;
    if (!LoadSaveMapSaveFor(name, LoadSaveAccess::Read, &path)) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st
    {
    };
    bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == length;
    uint8_t chunk[16384];
    size_t at = 0;
    while (same && at < static_cast<size_t>(length))
    {
        const ssize_t n = read(fd, chunk, std::min(sizeof chunk, static_cast<size_t>(length) - at));
        if (n < 0 && errno == EINTR) continue;
        same = n > 0 && std::memcmp(chunk, bytes + at, static_cast<size_t>(n)) == 0;
        if (same) at += static_cast<size_t>(n);
    }
    // A file that grew while it was read is not the same.
    same = same && read(fd, chunk, 1) == 0;
    close(fd);
    return same;
}

bool LoadSave_SaveFilesMatch(const char* first, const char* second)
{
    std::string a, b;
    if (!LoadSaveMapSaveFor(first, LoadSaveAccess::Read, &a) || !LoadSaveMapSaveFor(second, LoadSaveAccess::Read, &b))
        return false;
    const int fa = open(a.c_str(), O_RDONLY | O_CLOEXEC);
    if (fa < 0) return false;
    const int fb = open(b.c_str(), O_RDONLY | O_CLOEXEC);
    if (fb < 0)
    {
        close(fa);
        return false;
    }
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    bool same = fstat(fa, &sa) == 0 && fstat(fb, &sb) == 0 && S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) &&
                sa.st_size == sb.st_size;
    // Large chunks keep the number of reads low; they are kept per thread rather than on the stack.
    constexpr size_t kChunk = 131072;
    thread_local std::vector<uint8_t> chunks(2 * kChunk);
    uint8_t* chunkA = chunks.data();
    uint8_t* chunkB = chunks.data() + kChunk;
    // Reads the next chunk of one file whole (a short read is followed by more reads); 0 at its end.
    auto fill = [](int fd, uint8_t* chunk) -> ssize_t
    {
        size_t got = 0;
        while (got < kChunk)
        {
            const ssize_t n = read(fd, chunk + got, kChunk - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -1;
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(got);
    };
    while (same)
    {
        const ssize_t na = fill(fa, chunkA);
        const ssize_t nb = fill(fb, chunkB);
        same = na >= 0 && na == nb && std::memcmp(chunkA, chunkB, static_cast<size_t>(na)) == 0;
        if (na <= 0) break;
    }
    close(fa);
    close(fb);
    return same;
}

bool LoadSave_DeleteFile(const char* name)
{
    std::string path;
    if (!LoadSaveMapSaveFor(name, LoadSaveAccess::Write, &path)) return false;
    return std::remove(path.c_str()) == 0;
}

void LoadSave_ApplyOptions(const IniFile*) {}

bool LoadSave_LoadFileWithCallback(const char* name, LoadSaveFileCallback callback, void* userData)
{
    if (callback == nullptr) return false;
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadBundleFile(name, &size);
    if (bytes == nullptr) return false;
    callback(bytes, static_cast<uint32_t>(size), userData);
    return true;
}
