/*
 * Unpacks zip archives held in memory and writes their entries out as files, either at once or
 * over several asynchronous steps. Both forms share one extraction loop, which checks each entry's
 * path and declared size and hands the bytes to callbacks; the synchronous form writes files from
 * its callback, the asynchronous one collects them in a job. That job is passed as user data from
 * load callback to worker to write step to save callbacks, with one stage owning it at a time. The
 * last stage posts the result and frees it. The size caps are the only state shared between
 * extractions.
 */
#include "Run/Run_Zip.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "Buffer/Buffer_Async.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "IO/LoadSave_Files.h"
#include "Networking/Networking.h"
#include "Platform/JobManager.h"
#include "Support/DS_EventMaps.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

namespace
{
// Atomic because the setter and an extraction on a worker thread may touch them at the same time.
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
    // A failure leaves m_archive null, so callers must test Archive() before use. The 0 passed to
    // zip_source_buffer_create tells libzip not to free the bytes, which stay the caller's.
    ZipArchiveReader(const uint8_t* bytes, int64_t length)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes, static_cast<zip_uint64_t>(length), 0, &error);
        if (source != nullptr)
        {
            m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
            // libzip takes over the source only when the open succeeds; after a failed open it
            // must be released here or it leaks.
            if (m_archive == nullptr) zip_source_free(source);
        }
        zip_error_fini(&error);
    }
    ~ZipArchiveReader()
    {
        // Discarding closes without writing anything back and also releases the source.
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
    // Only negative values select the default. A limit of 0 is kept as it is and turns away every
    // entry that has content.
    g_zipEntryLimit.store(entryBytes < 0 ? ZIP_DEFAULT_ENTRY_LIMIT : entryBytes);
    g_zipArchiveLimit.store(archiveBytes < 0 ? ZIP_DEFAULT_ARCHIVE_LIMIT : archiveBytes);
}

bool Zip_IsEntryPathSafe(const char* directory, const char* fullPath)
{
    if (directory == nullptr || fullPath == nullptr) return false;
    const size_t dirLength = std::strlen(directory);
    const size_t length = std::strlen(fullPath);
    // The length test comes first so that fullPath[dirLength] is a real character. It also stops a
    // sibling from matching by prefix: with "out", the path "outer/a" has 'e' where the separator
    // must be.
    if (length <= dirLength || !ZipIsSeparator(fullPath[dirLength])) return false;
    if (strncasecmp(fullPath, directory, dirLength) != 0) return false;
    const char* rest = fullPath + dirLength + 1;
    if (*rest == '\0' || ZipIsSeparator(*rest)) return false; // nothing, or an absolute name
    bool first = true;
    // Walks the name one component at a time. "out/a/../b" fails at its second component, while
    // "out/a..b" passes because only a component of exactly two dots is refused.
    for (const char* at = rest; *at != '\0';)
    {
        const char* end = at;
        while (*end != '\0' && !ZipIsSeparator(*end))
            ++end;
        const size_t n = static_cast<size_t>(end - at);
        if (n == 2 && at[0] == '.' && at[1] == '.') return false;
        // Tested on the first component alone: "out/C:x" is refused, "out/a/C:x" is not.
        if (first && n >= 2 && at[1] == ':') return false; // a drive prefix
        first = false;
        // Steps over one separator, or stays on the terminator so that the loop ends. A doubled
        // separator inside the name yields an empty component, which passes.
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
    // Allocates the full declared size up front, so the caller must have checked it against the
    // caps. The vector is reused between entries, and resize fits it whether the last receiver
    // emptied it or left it filled.
    bytes->resize(static_cast<size_t>(size));
    zip_uint64_t got = 0;
    // zip_fread may return less than asked for, so reading goes on until the declared size is
    // reached or a call gives 0 or an error.
    while (got < size)
    {
        const zip_int64_t n = zip_fread(file, bytes->data() + got, size - got);
        if (n <= 0) break;
        got += static_cast<zip_uint64_t>(n);
    }
    // One more read must find the end: it is where the entry's checksum is tested, and bytes beyond
    // the declared size mean the size lied.
    uint8_t beyond = 0;
    const bool ended = got == size && zip_fread(file, &beyond, 1) == 0;
    zip_fclose(file);
    if (got < size)
    {
        g_ConsoleOutput.Output("read underflow detected\n");
        return false;
    }
    return ended;
}

int32_t Zip_ExtractEntries(const uint8_t* data, int64_t length, const char* archiveName,
                           const char* directory, int32_t nameLimit, int32_t nameStride, char* names,
                           const ZipEntrySink& sink)
{
    ZipArchiveReader reader(data, length);
    zip_t* archive = reader.Archive();
    if (archive == nullptr)
    {
        g_ConsoleOutput.Output("Unable to open %s for decompression\n", archiveName);
        return -1;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // Read once per archive, so a change to the caps during an extraction applies from the next
    // one.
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
        // Slots are indexed by archive position, not by files extracted: a skipped unsafe entry
        // leaves its slot untouched. The name is stored before the size checks, so folders, empty
        // files and failed entries get theirs too.
        if (names != nullptr && nameStride > 0 && i < nameLimit)
        {
            char* slot = names + static_cast<int64_t>(i) * nameStride;
            // One byte of each slot is kept for the terminator: a stride of 8 holds at most 7
            // characters.
            const size_t keep = std::min(full.size(), static_cast<size_t>(nameStride - 1));
            std::memcpy(slot, full.data(), keep);
            slot[keep] = '\0';
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The size counts only if libzip marks it valid; without it neither the caps nor the
        // allocation could be worked out.
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0)
        {
            g_ConsoleOutput.Output("UNZIP: Unable to read zip entry %s\n", full.c_str());
            sink.failed(full);
            continue;
        }
        if (stat.size == 0) continue; // folders and empty files
        // The first test bounds the size by a non-negative int64_t, so the signed cast in the
        // second cannot turn negative. Comparing with what is left avoids overflowing a sum. With
        // the defaults, four entries of 256 MiB bring total to 1 GiB, and each later entry with
        // content is then refused.
        if (stat.size > static_cast<zip_uint64_t>(entryLimit) ||
            static_cast<int64_t>(stat.size) > archiveLimit - total)
        {
            g_ConsoleOutput.Output("UNZIP: Zip entry %s is too large (%llu bytes) and will be ignored\n",
                                   full.c_str(), static_cast<unsigned long long>(stat.size));
            sink.failed(full);
            continue;
        }
        // Charged before reading, so an entry that then fails to read still uses up part of the
        // archive's allowance.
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

int32_t Command_Unzip(const char* archive, const char* directory, int32_t nameLimit, int32_t nameStride,
                      char* names)
{
    if (archive == nullptr || directory == nullptr) return 0;
    int32_t length = 0;
    uint8_t* bytes = nullptr;
    // A file in the save area hides a bundle file of the same name.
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
    // Writes each file as soon as it is read. A failed write is only logged; it neither stops the
    // extraction nor changes the returned count.
    sink.extracted = [](const std::string& path, std::vector<uint8_t>* bytes)
    {
        if (!LoadSave_WriteFile(path.c_str(), bytes->data(), static_cast<int32_t>(bytes->size())))
            g_ConsoleOutput.Output("UNZIP: Failed to write compressed file entry :o\n");
    };
    // Does nothing but must be set, since calling an empty std::function throws.
    sink.failed = [](const std::string&) {};
    const int32_t count =
        Zip_ExtractEntries(bytes, length, archive, directory, nameLimit, nameStride, names, sink);
    // Freed only now because the archive reads straight from this memory until Zip_ExtractEntries
    // returns.
    MEM_FREE(bytes);
    // Turns the core's -1 for an archive that won't open into this command's 0.
    return std::max(count, 0);
}

// ---- The asynchronous form ------------------------------------------------------------------------
//
// Main thread: the archive load completes, a pointer to its bytes is taken and the buffer is held
// (a user) while a worker extracts. Worker: reads the entries into plain memory; it touches no
// buffer-table slot and posts nothing. Main thread again: lets go of the archive, wraps each file in
// a buffer, starts their saves, and posts the one completion event.

namespace
{
struct ZipJobItem
{
    std::string path;
    std::vector<uint8_t> bytes; // until wrapped in the buffer
    // -1 while there is no buffer; ZipFreeJob deletes whatever else is stored here.
    int32_t buffer = -1;
    // Set once the item's save has ended, so that a later callback cannot match it again by buffer
    // index.
    int32_t done = 0;
};

struct ZipJob
{
    int32_t requestId = -1;
    std::string archive;
    std::string directory;
    int32_t buffer = -1;
    const uint8_t* data = nullptr; // the archive's bytes, taken on the main thread
    int64_t length = 0;
    std::atomic<int32_t> pendingWrites{0};
    // Starts at 0 and is only ever changed to -1, so one failure at any stage decides the final
    // status.
    std::atomic<int32_t> status{0};
    std::vector<ZipJobItem> items;
};

void ZipPostStatus(int32_t requestId, int32_t status)
{
    const int32_t map = DsMap_CreateFromTriples(2, "id", static_cast<double>(requestId), nullptr, "status",
                                                static_cast<double>(status), nullptr);
    if (map >= 0) AsyncEvent_PostMap(map, ZIP_ASYNC_EVENT);
}

// Drops one user of the buffer (main thread); false when the buffer no longer exists.
bool ZipDropBufferUser(int32_t index)
{
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr) return false;
    if (buffer->m_users <= 0)
        g_ConsoleOutput.Output("Decrementing buffer ref count to less than zero\n");
    else
        --buffer->m_users;
    return true;
}

void ZipFreeJob(ZipJob* job)
{
    // Takes the archive buffer and all file buffers along with the job, so no save may still be
    // pending.
    for (ZipJobItem& item : job->items)
        if (item.buffer != -1) Buffer_Delete(item.buffer);
    if (job->buffer != -1) Buffer_Delete(job->buffer);
    delete job;
}

void ZipFinish(ZipJob* job)
{
    // Posted first because the id and status live in the job that the next call deletes.
    ZipPostStatus(job->requestId, job->status.load());
    ZipFreeJob(job);
}

void ZipSaveComplete(int32_t, int32_t bufferIndex, bool ok, void* userData)
{
    auto* job = static_cast<ZipJob*>(userData);
    ZipJobItem* item = nullptr;
    // The callback carries only a buffer index, so the item is found through it, to name the file
    // in messages and to mark it done.
    for (ZipJobItem& candidate : job->items)
        if (candidate.buffer == bufferIndex && candidate.done == 0) item = &candidate;
    const char* path = item != nullptr ? item->path.c_str() : "";
    const bool exists = ZipDropBufferUser(bufferIndex);
    if (!ok)
    {
        if (exists)
            g_ConsoleOutput.Output("Couldn't write file: %s\n", path);
        else
            g_ConsoleOutput.Output("Couldn't write file: %s - buffer %d no longer exists\n", path,
                                   bufferIndex);
        job->status.store(-1);
    }
    else if (!exists)
    {
        g_ConsoleOutput.Output("File %s written, but buffer %d no longer exists\n", path, bufferIndex);
        job->status.store(-1);
    }
    if (item != nullptr) item->done = 1;
    // fetch_sub returns the value before the subtraction, so 1 marks the last save. With three
    // files the calls see 3, 2 and 1, and the third finishes. The job may be gone after this line,
    // so nothing may use it below.
    if (job->pendingWrites.fetch_sub(1) == 1) ZipFinish(job);
}

// The write step (main thread).
void ZipWriteStep(void* userData)
{
    auto* job = static_cast<ZipJob*>(userData);
    // The worker is done with the archive by now, so its hold is dropped and the buffer deleted
    // before file buffers are allocated. Setting the index to -1 keeps ZipFreeJob from deleting it
    // again.
    ZipDropBufferUser(job->buffer);
    Buffer_Delete(job->buffer);
    job->buffer = -1;
    job->data = nullptr;
    std::vector<ZipJobItem*> saving;
    for (ZipJobItem& item : job->items)
    {
        const int32_t size = static_cast<int32_t>(item.bytes.size());
        void* memory = MEM_ALLOC(static_cast<size_t>(size));
        if (memory != nullptr) std::memcpy(memory, item.bytes.data(), static_cast<size_t>(size));
        item.buffer = memory != nullptr ? Buffer_CreateFromMemory(memory, size, true, buffer_fixed, 1) : -1;
        // Swapping with a temporary really releases the storage, which clear() would not, so only
        // one file at a time exists twice in memory.
        std::vector<uint8_t>().swap(item.bytes);
        if (item.buffer < 0)
        {
            if (memory != nullptr && item.buffer < 0) MEM_FREE(memory);
            item.buffer = -1;
            g_ConsoleOutput.Output("Couldn't allocate buffer for file %s in zip %s\n", item.path.c_str(),
                                   job->archive.c_str());
            job->status.store(-1);
            continue;
        }
        // Holds the buffer during its save; ZipSaveComplete drops this user.
        ++Buffer_Data(item.buffer)->m_users;
        // Pointers into job->items stay valid because nothing is added to it after the extraction.
        saving.push_back(&item);
    }
    // With no save to start, no callback would ever end the job, so it ends here.
    if (saving.empty())
    {
        ZipFinish(job);
        return;
    }
    // The full count must be set before the first save starts. A save that fails to start
    // completes inside the loop; counting up one by one could reach zero early and free the job
    // while items remain.
    job->pendingWrites.store(static_cast<int32_t>(saving.size()));
    for (ZipJobItem* item : saving)
        if (Buffer_SaveAsync(item->buffer, item->path.c_str(), 0, -1, ZipSaveComplete, job) < 0)
        {
            // Never started: counted as a failed save.
            ++Buffer_Data(item->buffer)->m_users;
            ZipSaveComplete(-1, item->buffer, false, job);
        }
}

// The extraction (worker thread).
void ZipExtractJob(void* userData)
{
    auto* job = static_cast<ZipJob*>(userData);
    ZipEntrySink sink;
    sink.extracted = [job](const std::string& path, std::vector<uint8_t>* bytes)
    {
        ZipJobItem item;
        item.path = path;
        // Takes the bytes without copying and leaves the extraction loop an empty vector to
        // refill.
        item.bytes.swap(*bytes);
        job->items.push_back(std::move(item));
    };
    sink.failed = [job](const std::string&) { job->status.store(-1); };
    if (Zip_ExtractEntries(job->data, job->length, job->archive.c_str(), job->directory.c_str(), 0, 0,
                           nullptr, sink) < 0)
        job->status.store(-1);
    // Once queued, the job belongs to the write step and must not be touched here. If it can't be
    // queued, the same step is handed to the async phase instead, so the job still reaches its
    // end.
    if (g_JobManager == nullptr || g_JobManager->AddJob(ZipWriteStep, job, -1, nullptr, 0, true) < 0)
    {
        g_ConsoleOutput.Output("Unable to start job to write files from zip %s\n", job->archive.c_str());
        Http_RunInAsyncPhase(ZipWriteStep, job);
    }
}

void ZipLoadComplete(int32_t requestId, int32_t bufferIndex, bool ok, void* userData)
{
    auto* job = static_cast<ZipJob*>(userData);
    job->requestId = requestId;
    IBuffer* buffer = Buffer_Data(bufferIndex);
    if (ok && buffer != nullptr)
    {
        job->buffer = bufferIndex;
        job->data = buffer->m_data;
        job->length = buffer->m_usedSize;
        ++buffer->m_users; // held while the worker reads it
        JobManager* jobs = g_JobManager != nullptr ? g_JobManager : JobManager_Start();
        // On success the worker owns the job and this callback must leave it alone. Otherwise
        // control falls through to the common failure ending below.
        if (jobs != nullptr && jobs->AddJob(ZipExtractJob, job) >= 0) return;
        --buffer->m_users;
    }
    else if (!ok)
        g_ConsoleOutput.Output("Couldn't load zip file: %s\n", job->archive.c_str());
    if (buffer == nullptr)
        g_ConsoleOutput.Output("Couldn't load zip file: %s, as buffer %d no longer exists\n",
                               job->archive.c_str(), bufferIndex);
    // Hands the buffer to the job even on failure, so that ZipFreeJob deletes it.
    job->buffer = buffer != nullptr ? bufferIndex : -1;
    job->status.store(-1);
    ZipFinish(job);
}
} // namespace

int32_t Command_UnzipAsync(const char* archive, const char* directory)
{
    // Checked before anything is allocated, so this exit has nothing to release.
    if (Buffer_AsyncGroupOpen())
    {
        KQError("zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() "
                "block");
        return -1;
    }
    if (archive == nullptr || directory == nullptr) return -1;
    auto* job = new ZipJob;
    job->archive = archive;
    job->directory = directory;
    const int32_t buffer = Buffer_Create(0, buffer_grow, 1);
    const int32_t id = buffer >= 0 ? Buffer_LoadAsync(buffer, archive, 0, -1, ZipLoadComplete, job) : -1;
    // The load did not start, so the buffer and job are released here and no event is posted; the
    // caller sees only the negative id.
    if (id < 0)
    {
        if (buffer >= 0) Buffer_Delete(buffer);
        delete job;
    }
    return id;
}
