// Zip extraction into the save area: every file entry of an archive is written under a destination
// folder, each entry's path passing a rule that keeps it inside that folder. The archive is read
// from memory with libzip; entries are opened by index and their declared sizes are capped before
// anything is allocated.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The asynchronous event kind of saves and loads.
constexpr int32_t ZIP_ASYNC_EVENT = 72;
// The longest full path an entry may have ("folder/name"); longer ones are skipped, never cut.
constexpr int32_t ZIP_PATH_MAX = 1023;
// The default caps on the uncompressed bytes of one entry and of one whole archive.
constexpr int64_t ZIP_DEFAULT_ENTRY_LIMIT = int64_t{256} << 20;
constexpr int64_t ZIP_DEFAULT_ARCHIVE_LIMIT = int64_t{1} << 30;

// The caps on declared uncompressed sizes (a value below 0 restores the default).
void Zip_SetSizeLimits(int64_t entryBytes, int64_t archiveBytes);

// The path rule: `fullPath` is `directory`, a separator ('/' or '\\') and a relative name whose
// components (split at both separators) are none of "..", whose first is no drive prefix ("C:") and
// which neither is empty nor starts with a separator. The directory part compares ignoring case.
bool Zip_IsEntryPathSafe(const char* directory, const char* fullPath);

// Extracts the archive (a save-area, else bundle, file name) into the save-area folder `directory`.
// Returns the archive's entry count (skipped, empty and failed entries count too); 0 after "Unable to
// open %s for decompression\n" when it cannot be read or opened. When `names` is given, the full path
// of entry i (i < nameLimit) is written at i * nameStride, cut to nameStride - 1 characters.
int32_t Command_Unzip(const char* archive, const char* directory, int32_t nameLimit, int32_t nameStride, char* names);

// What the extraction hands on per entry: a file entry's bytes (the receiver may take them), or an
// entry that could not be read or was above the caps.
struct ZipEntrySink
{
    std::function<void(const std::string& path, std::vector<uint8_t>* bytes)> extracted;
    std::function<void(const std::string& path)> failed;
};
// The extraction core over an archive in memory: skips unsafe names (with "UNZIP: Suspicious zip
// entry file will be ignored: %s\n"), empty entries and entries above the caps, and reads the others
// by index. The entry count, or -1 after "Unable to open %s for decompression\n" (`archiveName`).
// Touches nothing of the engine but the console, so it may run on any thread.
int32_t Zip_ExtractEntries(const uint8_t* data, int64_t length, const char* archiveName, const char* directory,
                           int32_t nameLimit, int32_t nameStride, char* names, const ZipEntrySink& sink);

// Starts extracting the archive asynchronously: the archive is loaded by an asynchronous buffer load,
// extracted on a job-manager worker, and its files written by asynchronous buffer saves. Exactly one
// asynchronous event 72 ends it, with the map {"id": the request id, "status": 0, or -1 when anything
// failed}. The request id, or -1 after a script error inside an asynchronous buffer group.
int32_t Command_UnzipAsync(const char* archive, const char* directory);
