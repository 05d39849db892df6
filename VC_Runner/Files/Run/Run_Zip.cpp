#include "Run/Run_Zip.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "IO/LoadSave_Files.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

namespace
{
std::atomic<int64_t> g_zipEntryLimit{ZIP_DEFAULT_ENTRY_LIMIT};
std::atomic<int64_t> g_zipArchiveLimit{ZIP_DEFAULT_ARCHIVE_LIMIT};

inline bool ZipIsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// An open archive over memory the caller keeps alive; closed with the object.
class ZipArchiveReader
{
  public:
    ZipArchiveReader(const uint8_t* bytes, int64_t length)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes, static_cast<zip_uint64_t>(length), 0, &error);
        if (source != nullptr)
        {
            m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (m_archive == nullptr) zip_source_free(source);
        }
        zip_error_fini(&error);
    }
    ~ZipArchiveReader()
    {
        if (m_archive != nullptr) zip_discard(m_archive);
    }
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;
    zip_t* Archive() const { return m_archive; }

  private:
    zip_t* m_archive = nullptr;
};
} // namespace

void Zip_SetSizeLimits(int64_t entryBytes, int64_t archiveBytes)
{
    g_zipEntryLimit.store(entryBytes < 0 ? ZIP_DEFAULT_ENTRY_LIMIT : entryBytes);
    g_zipArchiveLimit.store(archiveBytes < 0 ? ZIP_DEFAULT_ARCHIVE_LIMIT : archiveBytes);
}

bool Zip_IsEntryPathSafe(const char* directory, const char* fullPath)
{
    if (directory == nullptr || fullPath == nullptr) return false;
    const size_t dirLength = std::strlen(directory);
    const size_t length = std::strlen(fullPath);
    if (length <= dirLength || !ZipIsSeparator(fullPath[dirLength])) return false;
    if (strncasecmp(fullPath, directory, dirLength) != 0) return false;
    const char* rest = fullPath + dirLength + 1;
    if (*rest == '\0' || ZipIsSeparator(*rest)) return false; // nothing, or an absolute name
    bool first = true;
    for (const char* at = rest; *at != '\0';)
    {
        const char* end = at;
        while (*end != '\0' && !ZipIsSeparator(*end))
            ++end;
        const size_t n = static_cast<size_t>(end - at);
        if (n == 2 && at[0] == '.' && at[1] == '.') return false;
        if (first && n >= 2 && at[1] == ':') return false; // a drive prefix
        first = false;
        at = *end == '\0' ? end : end + 1;
    }
    return true;
}

// Reads entry i (declared `size` bytes) whole; false, with the reason on the console, when it cannot
// be opened or yields fewer bytes than declared.
static bool Zip_ReadEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t size, std::vector<uint8_t>* bytes)
{
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file == nullptr) return false;
    bytes->resize(static_cast<size_t>(size));
    zip_uint64_t got = 0;
    while (got < size)
    {
        const zip_int64_t n = zip_fread(file, bytes->data() + got, size - got);
        if (n <= 0) break;
        got += static_cast<zip_uint64_t>(n);
    }
    zip_fclose(file);
    if (got < size)
    {
        g_ConsoleOutput.Output("read underflow detected\n");
        return false;
    }
    return true;
}

int32_t Zip_ExtractEntries(const uint8_t* data, int64_t length, const char* archiveName, const char* directory,
                           int32_t nameLimit, int32_t nameStride, char* names, const ZipEntrySink& sink)
{
    ZipArchiveReader reader(data, length);
    zip_t* archive = reader.Archive();
    if (archive == nullptr)
    {
        g_ConsoleOutput.Output("Unable to open %s for decompression\n", archiveName);
        return -1;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    const int64_t entryLimit = g_zipEntryLimit.load();
    const int64_t archiveLimit = g_zipArchiveLimit.load();
    int64_t total = 0;
    std::vector<uint8_t> bytes;
    for (zip_int64_t i = 0; i < count; ++i)
    {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        std::string full = std::string(directory) + "/" + (name != nullptr ? name : "");
        if (name == nullptr || full.size() > static_cast<size_t>(ZIP_PATH_MAX) ||
            !Zip_IsEntryPathSafe(directory, full.c_str()))
        {
            g_ConsoleOutput.Output("UNZIP: Suspicious zip entry file will be ignored: %s\n", full.c_str());
            continue;
        }
        if (names != nullptr && nameStride > 0 && i < nameLimit)
        {
            char* slot = names + static_cast<int64_t>(i) * nameStride;
            const size_t keep = std::min(full.size(), static_cast<size_t>(nameStride - 1));
            std::memcpy(slot, full.data(), keep);
            slot[keep] = '\0';
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
        {
            g_ConsoleOutput.Output("UNZIP: Unable to read zip entry %s\n", full.c_str());
            sink.failed(full);
            continue;
        }
        if (stat.size == 0) continue; // folders and empty files
        if (stat.size > static_cast<zip_uint64_t>(entryLimit) ||
            static_cast<int64_t>(stat.size) > archiveLimit - total)
        {
            g_ConsoleOutput.Output("UNZIP: Zip entry %s is too large (%llu bytes) and will be ignored\n", full.c_str(),
                                   static_cast<unsigned long long>(stat.size));
            sink.failed(full);
            continue;
        }
        total += static_cast<int64_t>(stat.size);
        if (!Zip_ReadEntry(archive, static_cast<zip_uint64_t>(i), stat.size, &bytes))
        {
            g_ConsoleOutput.Output("UNZIP: Unable to read zip entry %s\n", full.c_str());
            sink.failed(full);
            continue;
        }
        sink.extracted(full, &bytes);
    }
    return static_cast<int32_t>(std::min<zip_int64_t>(count, INT32_MAX));
}

int32_t Command_Unzip(const char* archive, const char* directory, int32_t nameLimit, int32_t nameStride, char* names)
{
    if (archive == nullptr || directory == nullptr) return 0;
    int32_t length = 0;
    uint8_t* bytes = nullptr;
    if (LoadSave_SaveFileExists(archive))
        bytes = LoadSave_ReadSaveFile(archive, &length);
    else if (LoadSave_BundleFileExists(archive))
        bytes = LoadSave_ReadBundleFile(archive, &length);
    if (bytes == nullptr)
    {
        g_ConsoleOutput.Output("Unable to open %s for decompression\n", archive);
        return 0;
    }
    ZipEntrySink sink;
    sink.extracted = [](const std::string& path, std::vector<uint8_t>* bytes) {
        if (!LoadSave_WriteFile(path.c_str(), bytes->data(), static_cast<int32_t>(bytes->size())))
            g_ConsoleOutput.Output("UNZIP: Failed to write compressed file entry :o\n");
    };
    sink.failed = [](const std::string&) {};
    const int32_t count = Zip_ExtractEntries(bytes, length, archive, directory, nameLimit, nameStride, names, sink);
    MEM_FREE(bytes);
    return std::max(count, 0);
}
