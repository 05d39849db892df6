// Zip archives built from files (zip_create, zip_add_file, zip_save), the script front ends of the
// extraction (zip_unzip, zip_unzip_async) and of CSV loading (load_csv).
//
// A save chains three steps: every entry's source file is read by an asynchronous buffer load; when
// the last load is in, a job-manager worker builds the archive with libzip in memory from the
// entries' bytes; back on the main thread the archive is copied into the archive buffer and written
// by an asynchronous buffer save. Exactly one asynchronous event 72 {"id", "status"} ends a save
// that started, "status" -1 when any step failed (no archive is written then). The worker touches
// no buffer-table slot and no users count: the main thread hands it the entries' bytes and takes
// the archive back.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Object/QFLObject.h"

// One file of an archive: its name inside the archive, the file it is read from, the compression
// value given (kept, not used) and the buffer that holds its bytes during a save (-1 when none).
struct ZipFileEntry
{
    std::string destination;
    std::string source;
    int32_t compression = 0;
    int32_t buffer = -1;
};

class ZipFileObject final : public QFLObject
{
  public:
    // A registered struct of kind OBJECT_KIND_ZIP_FILE with the level (0 to 9, kept, not used).
    explicit ZipFileObject(int32_t level);
    // Deletes the entry buffers and the two archive buffers. Off the main thread (the collector's
    // thread) the deletes are queued to the main thread instead: the buffer table is main-thread
    // state.
    ~ZipFileObject() override;
    void FreeMembers(bool keepHash) override;
    // The collector thread's free: members into the batch and the object itself onto the batch's
    // delete list, so that the destructor runs when the main thread finishes the batch.
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;

    int32_t m_saveId = -1;
    int32_t m_level = 0;
    std::atomic<int32_t> m_pendingLoads{0};
    std::atomic<bool> m_saving{false};
    std::string m_outputPath;
    int32_t m_archiveBuffer = -1;
    int32_t m_workBuffer = -1;
    std::atomic<int32_t> m_status{0};
    std::vector<ZipFileEntry> m_entries;
};

// The zip object a value holds (a struct value of kind OBJECT_KIND_ZIP_FILE), else null.
ZipFileObject* Zip_ObjectOf(const RValue* value);

// Main thread: deletes the buffers queued by zip objects destroyed off the main thread. Runs as a
// main-thread job after each such destruction; callable at any time.
void Zip_DeleteQueuedBuffers();

// The built-ins, for InitFileFunctions (argument counts of the family table).
void F_ZipUnzip(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_ZipUnzipAsync(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_ZipCreate(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_ZipAddFile(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_ZipSave(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_LoadCsv(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
