// The audio library's frame: result codes, the last-error text and the five host callback tables
// through which the library allocates sample memory, opens files, logs, locks and starts threads.
// Every KQAL_ function but KQAL_GetLastError returns a result code; errors leave their text behind.
#pragma once

#include <cstddef>
#include <cstdint>

enum KQAL_Result : int
{
    KQAL_OK = 0,
    KQAL_ERROR_FAILED = 1,
    KQAL_ERROR_NOT_INITIALISED = 2,
    KQAL_ERROR_NULL_ARGUMENT = 3,
    KQAL_ERROR_INVALID_OPERATION = 4,
    KQAL_ERROR_INVALID_HANDLE = 5,
    KQAL_ERROR_INVALID_SOUND_INSTANCE = 6,
    KQAL_ERROR_INVALID_VALUE = 7,
    KQAL_NO_MORE_ITEMS = 8,
};

// Size of the last-error buffer, terminator included.
constexpr int KQAL_LAST_ERROR_SIZE = 1024;

struct KQAL_Allocator
{
    void* (*Allocate)(size_t size);
    void* (*AllocateAligned)(size_t alignment, size_t size);
    void (*Free)(void* memory);
};

struct KQAL_Filesystem
{
    int (*Open)(const char* path, void* user, int (*onOpened)(void* file, void* user), int (*onFailed)(void* user));
    int (*Close)(void* file);
    size_t (*Read)(void* buffer, size_t itemSize, size_t itemCount, void* file);
    int (*Seek)(void* file, long offset, int whence);
    long (*Tell)(void* file);
};

// Levels: 1 device-layer notices, 2 errors, 3 warnings, 4 information, 5 traces.
struct KQAL_Logger
{
    void (*Log)(int level, const char* format, ...);
};

struct KQAL_MutexFunctions
{
    void* (*Create)();
    void (*Destroy)(void* mutex);
    void (*Lock)(void* mutex);
    void (*Unlock)(void* mutex);
};

// `Create` stores the handle before the entry can run, so the entry may ask ShouldStop at once.
struct KQAL_ThreadFunctions
{
    void (*Create)(void** outHandle, void (*entry)(void* user), void* user);
    void (*Join)(void* handle);
    void (*SleepMs)(int milliseconds);
    bool (*ShouldStop)(void* handle);
};

// Each setter copies the table; null installs the library's defaults. A table with a null entry
// is refused with KQAL_ERROR_NULL_ARGUMENT and the table in force stays.
int KQAL_SetAllocator(const KQAL_Allocator* table);
int KQAL_SetFilesystem(const KQAL_Filesystem* table);
int KQAL_SetLogger(const KQAL_Logger* table);
int KQAL_SetMutexFunctions(const KQAL_MutexFunctions* table);
int KQAL_SetThreadFunctions(const KQAL_ThreadFunctions* table);

// Formats the text (cut to 1023 characters) into the last-error buffer and returns `code`.
int KQAL_SetError(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The last-error text; successful calls leave it as it was.
const char* KQAL_GetLastError();

int KQAL_LinToDb(double* out, double linear);
int KQAL_DbToLin(double* out, double decibels);
