/*
 * Builds zip archives from files without blocking the script, and holds the script entry points
 * for extraction and CSV loading. F_ZipSave starts one load per entry; ZipFileLoaded counts them
 * down, and the last one leads through ZipStartBuild to ZipBuildArchive, then ZipWriteArchive and
 * finally ZipArchiveWritten. The ZipFileObject carries the state between these steps: m_status
 * goes from 0 to -1 at the first failure and stays there, and m_saving bars changes meanwhile.
 * During a save the object is a collector root and its buffers have raised user counts, so each
 * way out must undo both.
 */
#include "Function/Function_Zip.h"

#include <zip.h>

#include <cstring>
#include <utility>

#include "Buffer/Buffer_Async.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_GCFreeBatch.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Networking/Networking.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/JobManager.h"
#include "Platform/MainThread.h"
#include "Platform/Mutex.h"
#include "Run/Run_Zip.h"
#include "Support/DS_EventMaps.h"
#include "Support/Support_CSV.h"

namespace
{
// Gives the built-ins their common signature; the attributes keep the compiler quiet about
// parameters that a given built-in does not use.
#define ZIP_BUILTIN_ARGS                                                                                     \
    [[maybe_unused]] RValue *result, [[maybe_unused]] QFLObject *self, [[maybe_unused]] QFLObject *other,    \
        [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue *args

// ---- buffers queued by destruction off the main thread

struct ZipQueuedDeletes
{
    // Guards indices, which destructors on other threads append to and Zip_DeleteQueuedBuffers
    // empties.
    Mutex lock{"ZipQueuedDeletes"};
    std::vector<int32_t> indices;
};

ZipQueuedDeletes& ZipDeleteQueue()
{
    // A function-local static is constructed on first use, and C++ makes that construction
    // thread-safe, so the first caller may be on any thread.
    static ZipQueuedDeletes queue;
    return queue;
}

void ZipDeleteQueuedJob(void*)
{
    Zip_DeleteQueuedBuffers();
}

// ---- the save pipeline

bool ZipIsString(const RValue& v)
{
    return (v.kind & KIND_MASK) == VALUE_STRING;
}

// Drops one user of the buffer; false when the buffer no longer exists.
bool ZipDropUser(int32_t index)
{
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr) return false;
    // The count is never taken below zero. A buffer already at 0 is logged but still gives true,
    // because the result tells whether the buffer exists and not whether a user was dropped.
    if (buffer->m_users <= 0)
        g_ConsoleOutput.Output("Decrementing buffer ref count to less than zero\n");
    else
        --buffer->m_users;
    return true;
}

void ZipPostSaveEvent(int32_t id, int32_t status)
{
    // Each triple is a key, a number and a string; the string slot is null because both values are
    // numbers.
    const int32_t map = DsMap_CreateFromTriples(2, "id", static_cast<double>(id), nullptr, "status",
                                                static_cast<double>(status), nullptr);
    if (map >= 0) AsyncEvent_PostMap(map, ZIP_ASYNC_EVENT);
}

// The end of a save: the one event, the save's users let go, no longer saving nor a root.
// `entries` / `archive`: whether the entry buffers / the two archive buffers are still held.
void ZipEndSave(ZipFileObject* zip, bool entries, bool archive)
{
    if (entries)
        for (ZipFileEntry& entry : zip->m_entries)
            if (entry.buffer != -1) ZipDropUser(entry.buffer);
    if (archive)
    {
        ZipDropUser(zip->m_archiveBuffer);
        ZipDropUser(zip->m_workBuffer);
    }
    // The order matters: the event reads m_saveId and m_status before m_saving is cleared, since a
    // new zip_save resets both. The root goes last, because after that nothing here keeps the
    // object alive.
    ZipPostSaveEvent(zip->m_saveId, zip->m_status.load());
    zip->m_saving.store(false);
    GC_RemoveRoot(zip);
}

// What the worker gets: the entries' bytes (held buffers, unchanged while held), and what it gives
// back: the finished archive.
struct ZipBuildJob
{
    // The bytes are borrowed from the entry's buffer, not copied. They stay valid because
    // F_ZipSave raised the user count, which ZipWriteArchive lowers only after the build.
    struct Part
    {
        std::string name;
        const uint8_t* bytes;
        zip_uint64_t length;
    };
    ZipFileObject* zip;
    std::vector<Part> parts;
    std::vector<uint8_t> archive;
    // Stays false until ZipBuildInMemory has succeeded, and ZipWriteArchive turns false into
    // status -1.
    bool ok = false;
};

// The finished archive out of libzip's kept source; false when it cannot be read back.
bool ZipReadBack(zip_source_t* source, std::vector<uint8_t>* out)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size can be used only if libzip marks it as valid in the stat.
    if (zip_source_stat(source, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) return false;
    out->resize(static_cast<size_t>(stat.size));
    if (zip_source_open(source) != 0) return false;
    zip_uint64_t got = 0;
    // A read may return fewer bytes than asked for, so reading goes on from the offset reached. An
    // error or an early end leaves got short of the size, and the final comparison turns that into
    // a failure.
    while (got < stat.size)
    {
        const zip_int64_t n = zip_source_read(source, out->data() + got, stat.size - got);
        if (n <= 0) break;
        got += static_cast<zip_uint64_t>(n);
    }
    zip_source_close(source);
    return got == stat.size;
}

// Builds the archive in memory: a buffer source the archive is opened over and written back into
// at close, kept past the close so its bytes can be read.
bool ZipBuildInMemory(ZipBuildJob* job)
{
    const char* path = job->zip->m_outputPath.c_str();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive =
        source != nullptr ? zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (archive == nullptr)
    {
        // A failed open leaves the source with the caller, so it is freed here; a successful one
        // hands it to the archive.
        if (source != nullptr) zip_source_free(source);
        g_ConsoleOutput.Output("Couldn't start creation of zip: %s\n", path);
        return false;
    }
    // The archive owns the source from here on and would free it when closed or discarded. The
    // extra reference keeps it readable for ZipReadBack and is given back by the zip_source_free
    // at the end.
    zip_source_keep(source);
    bool ok = true;
    for (const ZipBuildJob::Part& part : job->parts)
    {
        // The final 0 tells libzip not to free the bytes, which belong to the entry's buffer.
        // libzip reads them as late as zip_close, so they must outlive that call. Without an
        // overwrite flag, zip_file_add refuses a name already present, so two entries with the
        // same destination fail the save.
        zip_source_t* bytes = zip_source_buffer(archive, part.bytes, part.length, 0);
        if (bytes == nullptr || zip_file_add(archive, part.name.c_str(), bytes, ZIP_FL_ENC_UTF_8) < 0)
        {
            // A file left out would make a wrong archive: the save fails.
            g_ConsoleOutput.Output("Couldn't add %s to zip: %s\n", part.name.c_str(), path);
            // libzip takes over the source only when zip_file_add succeeds; after a failure it
            // still has to be freed here.
            if (bytes != nullptr) zip_source_free(bytes);
            ok = false;
            break;
        }
    }
    // A failed zip_close leaves the archive open, so that path needs zip_discard just as an
    // abandoned build does. After a successful close the handle is gone and only the kept source
    // may be used.
    if (!ok)
        zip_discard(archive);
    else if (zip_close(archive) != 0)
    {
        g_ConsoleOutput.Output("Couldn't finish creation of zip: %s\n", path);
        zip_discard(archive);
        ok = false;
    }
    else if (!ZipReadBack(source, &job->archive))
    {
        g_ConsoleOutput.Output("Couldn't finish creation of zip: %s\n", path);
        ok = false;
    }
    zip_source_free(source);
    return ok;
}

// Completion callback of the archive's buffer save. ZipWriteArchive has already released the
// entries and the work buffer, so only the archive buffer's user is dropped here, once, whatever
// the outcome. A buffer that vanished counts as a failure even if the write itself went well.
void ZipArchiveWritten(int32_t, int32_t bufferIndex, bool ok, void* userData)
{
    auto* zip = static_cast<ZipFileObject*>(userData);
    const bool exists = ZipDropUser(bufferIndex);
    if (!ok)
    {
        if (exists)
            g_ConsoleOutput.Output("Couldn't write file: %s\n", zip->m_outputPath.c_str());
        else
            g_ConsoleOutput.Output("Couldn't write file: %s - buffer %d no longer exists\n",
                                   zip->m_outputPath.c_str(), bufferIndex);
        zip->m_status.store(-1);
    }
    else if (!exists)
    {
        g_ConsoleOutput.Output("File %s written, but buffer %d no longer exists\n", zip->m_outputPath.c_str(),
                               bufferIndex);
        zip->m_status.store(-1);
    }
    ZipPostSaveEvent(zip->m_saveId, zip->m_status.load());
    zip->m_saving.store(false);
    GC_RemoveRoot(zip);
}

// Main thread, after the worker: the entries are let go, the archive goes into the archive buffer
// and its save starts.
void ZipWriteArchive(void* userData)
{
    auto* job = static_cast<ZipBuildJob*>(userData);
    ZipFileObject* zip = job->zip;
    if (!job->ok) zip->m_status.store(-1);
    // The build is over, so the borrowed bytes are no longer needed; the entries are released on
    // success and failure alike.
    for (ZipFileEntry& entry : zip->m_entries)
        if (entry.buffer != -1) ZipDropUser(entry.buffer);
    IBuffer* archive = Buffer_Data(zip->m_archiveBuffer);
    if (zip->m_status.load() == 0 && archive == nullptr)
    {
        g_ConsoleOutput.Output("Couldn't save buffers for zip: %s\n", zip->m_outputPath.c_str());
        zip->m_status.store(-1);
    }
    if (zip->m_status.load() == 0)
    {
        const int32_t length = static_cast<int32_t>(job->archive.size());
        // The size test comes first because a larger archive would not fit the int32_t length; the
        // short circuit then keeps CopyMemory from seeing the truncated value.
        if (job->archive.size() > static_cast<size_t>(INT32_MAX) ||
            IBuffer::CopyMemory(archive, job->archive.data(), length, 0, length, 0, true, false, false) < 0)
        {
            g_ConsoleOutput.Output("Couldn't save buffers for zip: %s\n", zip->m_outputPath.c_str());
            zip->m_status.store(-1);
        }
    }
    // The job ends here on every path. From this point on only zip may be used, not job.
    delete job;
    if (zip->m_status.load() != 0)
    {
        // The entries were released above, hence false; the two archive buffers are still held,
        // hence true.
        ZipEndSave(zip, false, true);
        return;
    }
    // The work buffer is let go before the write starts, while the archive buffer keeps its user
    // until ZipArchiveWritten drops it.
    ZipDropUser(zip->m_workBuffer);
    // If the save cannot start, the clean-up that ZipArchiveWritten would have done is carried out
    // here, so the script still gets its event with status -1.
    if (Buffer_SaveAsync(zip->m_archiveBuffer, zip->m_outputPath.c_str(), 0, -1, ZipArchiveWritten, zip) < 0)
    {
        g_ConsoleOutput.Output("Couldn't write file: %s\n", zip->m_outputPath.c_str());
        zip->m_status.store(-1);
        ZipDropUser(zip->m_archiveBuffer);
        ZipPostSaveEvent(zip->m_saveId, -1);
        zip->m_saving.store(false);
        GC_RemoveRoot(zip);
    }
}

// Worker thread.
void ZipBuildArchive(void* userData)
{
    auto* job = static_cast<ZipBuildJob*>(userData);
    job->ok = ZipBuildInMemory(job);
    // Ownership of the job passes on with this call. ZipWriteArchive may run and delete the job at
    // once, so nothing here touches it after a successful AddJob. On failure the job is still
    // intact and goes through the async phase instead.
    if (g_JobManager == nullptr || g_JobManager->AddJob(ZipWriteArchive, job, -1, nullptr, 0, true) < 0)
    {
        g_ConsoleOutput.Output("Unable to start job to write zip file %s\n", job->zip->m_outputPath.c_str());
        Http_RunInAsyncPhase(ZipWriteArchive, job);
    }
}

// Main thread, the last load in: the held entries' bytes go to a worker.
void ZipStartBuild(ZipFileObject* zip)
{
    auto* job = new ZipBuildJob;
    job->zip = zip;
    // The entry list cannot change underneath this, as zip_add_file refuses while m_saving is set.
    for (const ZipFileEntry& entry : zip->m_entries)
    {
        const IBuffer* buffer = Buffer_Data(entry.buffer);
        if (buffer == nullptr) continue;
        job->parts.push_back(
            {entry.destination, buffer->m_data, static_cast<zip_uint64_t>(buffer->m_usedSize)});
    }
    // Uses the running job manager, or starts one when there is none yet.
    JobManager* jobs = g_JobManager != nullptr ? g_JobManager : JobManager_Start();
    if (jobs == nullptr || jobs->AddJob(ZipBuildArchive, job) < 0)
    {
        // No worker: the archive is built here.
        ZipBuildArchive(job);
    }
}

// Runs once for each load that started, in whatever order they finish. A failed load only marks
// the status; the save goes on waiting, because the other loads still hold a pointer to this
// object.
void ZipFileLoaded(int32_t, int32_t bufferIndex, bool ok, void* userData)
{
    auto* zip = static_cast<ZipFileObject*>(userData);
    const ZipFileEntry* entry = nullptr;
    // The entry is looked up only to name the source file in the messages.
    for (const ZipFileEntry& candidate : zip->m_entries)
        if (candidate.buffer == bufferIndex) entry = &candidate;
    const char* file = entry != nullptr ? entry->source.c_str() : "<unknown>";
    const bool exists = Buffer_Data(bufferIndex) != nullptr;
    if (!ok)
        g_ConsoleOutput.Output("Couldn't load file: %s to add to zip: %s\n", file, zip->m_outputPath.c_str());
    if (!exists)
        g_ConsoleOutput.Output("Couldn't load file: %s, as buffer %d no longer exists\n", file, bufferIndex);
    if (!ok || !exists) zip->m_status.store(-1);
    // fetch_sub returns the value before the subtraction: with three loads pending the calls see
    // 3, 2 and 1, and just the one that sees 1 goes on.
    if (zip->m_pendingLoads.fetch_sub(1) != 1) return;
    if (zip->m_status.load() == 0)
        ZipStartBuild(zip);
    else
        ZipEndSave(zip, true, true);
}

// Deletes a buffer the object owned and forgets it.
void ZipForgetBuffer(int32_t* index)
{
    // -1 stands for no buffer, so a second call on the same index does nothing.
    if (*index != -1) Buffer_Delete(*index);
    *index = -1;
}
} // namespace

// ---- the object

ZipFileObject::ZipFileObject(int32_t level) : QFLObject(0, VALUE_UNSET), m_level(level)
{
    Register();
    // Zip_ObjectOf recognises zip objects by this kind, and its cast depends on it.
    m_objectKind = OBJECT_KIND_ZIP_FILE;
    Struct_InitPlain(this);
    m_className = "ZipFile";
}

ZipFileObject::~ZipFileObject()
{
    // The indices are gathered first, so both paths below work from one list without the -1
    // entries.
    std::vector<int32_t> owned;
    for (const ZipFileEntry& entry : m_entries)
        if (entry.buffer != -1) owned.push_back(entry.buffer);
    if (m_archiveBuffer != -1) owned.push_back(m_archiveBuffer);
    if (m_workBuffer != -1) owned.push_back(m_workBuffer);
    if (owned.empty()) return;
    if (Quillfire_IsMainThread())
    {
        for (int32_t index : owned)
            Buffer_Delete(index);
        return;
    }
    ZipQueuedDeletes& queue = ZipDeleteQueue();
    {
        // The lock covers only the append and is released before the job is added. The queue is
        // filled first, so the job finds the indices when it runs.
        MutexLock lock(queue.lock);
        queue.indices.insert(queue.indices.end(), owned.begin(), owned.end());
    }
    if (g_JobManager != nullptr) g_JobManager->AddJob(ZipDeleteQueuedJob, nullptr, -1, nullptr, 0, true);
}

void ZipFileObject::FreeMembers(bool keepHash)
{
    // The members are cleared while the object is whole; after the delete it must not be touched.
    ClearMembers(keepHash, nullptr);
    delete this;
}

void ZipFileObject::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    // Without a batch the object is destroyed at once, as in FreeMembers.
    if (batch == nullptr)
        delete this;
    else
        batch->AddDelete(this);
}

ZipFileObject* Zip_ObjectOf(const RValue* value)
{
    // The value kind, the null pointer and the object kind are tested in that order, each test
    // making the next one valid. Script arguments of any type can therefore be passed in.
    if ((value->kind & KIND_MASK) != VALUE_OBJECT || value->pObj == nullptr) return nullptr;
    if (value->pObj->m_objectKind != OBJECT_KIND_ZIP_FILE) return nullptr;
    return static_cast<ZipFileObject*>(value->pObj);
}

void Zip_DeleteQueuedBuffers()
{
    std::vector<int32_t> indices;
    {
        ZipQueuedDeletes& queue = ZipDeleteQueue();
        MutexLock lock(queue.lock);
        // Swapping takes the whole list and leaves the queue empty, so no index is deleted twice.
        // The deletions run outside the lock and do not hold up destructors on other threads.
        indices.swap(queue.indices);
    }
    for (int32_t index : indices)
        Buffer_Delete(index);
}

// ---- the built-ins

void F_ZipUnzip(ZIP_BUILTIN_ARGS)
{
    result->SetReal(Command_Unzip(KQGetString(args, 0), KQGetString(args, 1), 0, 0, nullptr));
}

void F_ZipUnzipAsync(ZIP_BUILTIN_ARGS)
{
    result->SetReal(Command_UnzipAsync(KQGetString(args, 0), KQGetString(args, 1)));
}

void F_ZipCreate(ZIP_BUILTIN_ARGS)
{
    int32_t level = 0;
    if (argc >= 1)
    {
        level = KQGetInt32(args, 0);
        // A level outside the range is not an error: 12 is logged and becomes 0.
        if (level < 0 || level > 9)
        {
            g_ConsoleOutput.Output(
                "zip_create() - compression level must be between 0 and 9 but specified value was "
                "%d - reverting to default\n",
                level);
            level = 0;
        }
    }
    ZipFileObject* zip = new ZipFileObject(level);
    result->pObj = zip;
    result->flags = 0;
    result->kind = VALUE_OBJECT;
}

void F_ZipAddFile(ZIP_BUILTIN_ARGS)
{
    // The failure value is set first, so each early return below leaves -1.
    result->SetReal(-1.0);
    if (argc < 3) return KQError("zip_add_file() - wrong number of arguments passed to function");
    ZipFileObject* zip = Zip_ObjectOf(&args[0]);
    if (zip == nullptr) return KQError("zip_add_file() - first argument should be zip file object");
    if (!ZipIsString(args[1]))
        return KQError("zip_add_file() - second argument should be path to destination location in zip file");
    if (!ZipIsString(args[2]))
        return KQError("zip_add_file() - third argument should be path to source file");
    // The save steps walk m_entries from their callbacks, and a push_back could move the entries
    // in memory.
    if (zip->m_saving.load())
        return KQError("zip_add_file() - can't add new file as specified zip file is currently being saved");
    ZipFileEntry entry;
    entry.destination = KQGetString(args, 1);
    entry.source = KQGetString(args, 2);
    entry.compression = argc >= 4 ? KQGetInt32(args, 3) : 0;
    // The source path is only recorded here; whether the file can be read shows up in zip_save.
    zip->m_entries.push_back(std::move(entry));
    result->SetReal(0.0);
}

void F_ZipSave(ZIP_BUILTIN_ARGS)
{
    result->SetReal(-1.0);
    if (Buffer_AsyncGroupOpen())
        return KQError(
            "zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
    if (argc != 2) return KQError("zip_save() - wrong number of arguments passed to function");
    ZipFileObject* zip = Zip_ObjectOf(&args[0]);
    if (zip == nullptr) return KQError("zip_save() - first argument should be zip file object");
    if (!ZipIsString(args[1])) return KQError("zip_save() - second argument should be output path");
    if (zip->m_saving.load())
        return KQError(
            "zip_save() - can't trigger save as a save of the specified zip file is currently in progress");
    // An archive without entries gives -1 with no error message and no event.
    if (zip->m_entries.empty()) return;

    // What an earlier save left goes first.
    for (ZipFileEntry& entry : zip->m_entries)
        ZipForgetBuffer(&entry.buffer);
    ZipForgetBuffer(&zip->m_archiveBuffer);
    ZipForgetBuffer(&zip->m_workBuffer);
    zip->m_archiveBuffer = Buffer_Create(0, buffer_grow, 1);
    zip->m_workBuffer = Buffer_Create(0, buffer_grow, 1);
    if (zip->m_archiveBuffer < 0 || zip->m_workBuffer < 0)
    {
        // One of the two may have been created, so both are given up before the error.
        ZipForgetBuffer(&zip->m_archiveBuffer);
        ZipForgetBuffer(&zip->m_workBuffer);
        return KQError("zip_save() - couldn't create buffer for output zip");
    }
    // The callbacks get the object as a raw pointer, which the collector cannot see. The root
    // keeps it alive even if the script drops its last reference during the save.
    GC_AddRoot(zip);
    zip->m_outputPath = KQGetString(args, 1);
    zip->m_saving.store(true);
    zip->m_status.store(0);
    zip->m_saveId = -1;
    ++Buffer_Data(zip->m_archiveBuffer)->m_users;
    ++Buffer_Data(zip->m_workBuffer)->m_users;
    // Set to the full count before the first load starts: with three entries, a load that ended
    // early would leave 2 and could not be taken for the last one.
    zip->m_pendingLoads.store(static_cast<int32_t>(zip->m_entries.size()));

    bool started = false;
    for (ZipFileEntry& entry : zip->m_entries)
    {
        entry.buffer = Buffer_Create(0, buffer_grow, 1);
        const int32_t id = entry.buffer >= 0 ? Buffer_LoadAsync(entry.buffer, entry.source.c_str(), 0, -1,
                                                                ZipFileLoaded, zip)
                                             : -1;
        if (id < 0)
        {
            // The archive would lack this file: the save fails, the other loads still end it.
            zip->m_pendingLoads.fetch_sub(1);
            // The index goes back to -1, so the later loops that release the entry buffers skip
            // this entry.
            ZipForgetBuffer(&entry.buffer);
            zip->m_status.store(-1);
            continue;
        }
        // Held for the archive build; the load holds it too while it is pending.
        ++Buffer_Data(entry.buffer)->m_users;
        // The id of the first load that started stands for the whole save: it is returned to the
        // script and sent again in the event.
        if (!started) zip->m_saveId = id;
        started = true;
    }
    // With no load started, no callback will ever end this save, so its holds are undone here. The
    // result stays -1 and no event is posted.
    if (!started)
    {
        ZipDropUser(zip->m_archiveBuffer);
        ZipDropUser(zip->m_workBuffer);
        zip->m_saving.store(false);
        GC_RemoveRoot(zip);
        return;
    }
    result->SetReal(zip->m_saveId);
}

void F_LoadCsv(ZIP_BUILTIN_ARGS)
{
    result->SetReal(-1.0);
    // Anything but a string raises an error and leaves -1; otherwise the result of Support_LoadCSV
    // replaces it.
    if (!ZipIsString(args[0])) return KQError("load_csv - parameter should be a filename");
    result->SetReal(Support_LoadCSV(KQGetString(args, 0)));
}
