// The library frame: host tables with their defaults, the last-error text, the device-call error
// log, the steady clock and the library state that the device layer reads.
#include "Audio_Main.h"

#include "AudioMixer.h"
#include "KQOpenAL/KQOpenAL.h"
#include "host/Clock.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{
void* DefaultAudioAllocate(size_t size)
{
    // calloc supplies the zero fill that Audio_Allocate promises. A request for 0 bytes becomes 1,
    // because calloc may return null for an empty size and that would look like a failed
    // allocation.
    return calloc(1, size == 0 ? 1 : size);
}
void* DefaultAudioAllocateAligned(size_t, size_t size)
{
    return DefaultAudioAllocate(size);
}
void DefaultAudioFree(void* memory)
{
    free(memory);
}

int DefaultAudioOpen(const char* path, void* user, int (*onOpened)(void*, void*), int (*onFailed)(void*))
{
    FILE* file = fopen(path, "r");
    // The file is not returned directly: the result is whatever the chosen callback returns, and
    // onOpened receives the handle to use with the close, read, seek and tell functions below.
    if (file == nullptr) return onFailed(user);
    return onOpened(file, user);
}
int DefaultAudioClose(void* file)
{
    return fclose(static_cast<FILE*>(file));
}
size_t DefaultAudioRead(void* buffer, size_t itemSize, size_t itemCount, void* file)
{
    return fread(buffer, itemSize, itemCount, static_cast<FILE*>(file));
}
int DefaultAudioSeek(void* file, long offset, int whence)
{
    return fseek(static_cast<FILE*>(file), offset, whence);
}
long DefaultAudioTell(void* file)
{
    return ftell(static_cast<FILE*>(file));
}

void DefaultAudioLog(int, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

void* DefaultAudioMutexCreate()
{
    // Recursive, so a thread that already holds the mutex can lock it again without deadlock, for
    // instance through nested AudioLock scopes; each lock needs its own unlock.
    return new std::recursive_mutex();
}
void DefaultAudioMutexDestroy(void* mutex)
{
    delete static_cast<std::recursive_mutex*>(mutex);
}
void DefaultAudioMutexLock(void* mutex)
{
    static_cast<std::recursive_mutex*>(mutex)->lock();
}
void DefaultAudioMutexUnlock(void* mutex)
{
    static_cast<std::recursive_mutex*>(mutex)->unlock();
}

// The default thread functions (default_thread): a standard thread with an atomic stop flag.
struct DefaultAudioThread
{
    std::thread thread;
    std::atomic<int> stop{0};
};
void DefaultAudioThreadCreate(void** outHandle, void (*entry)(void*), void* user)
{
    auto* handle = new DefaultAudioThread();
    *outHandle = handle;
    // The handle is already stored in *outHandle when the thread starts, so the entry function can
    // look it up there and poll its stop flag.
    handle->thread = std::thread(entry, user);
}
void DefaultAudioThreadJoin(void* handle)
{
    auto* t = static_cast<DefaultAudioThread*>(handle);
    if (t == nullptr) return;
    if (t->thread.joinable())
    {
        // The flag is raised before the wait, so an entry function that polls ShouldStop can leave
        // its loop. One that doesn't poll, such as the audio group loader, simply runs to its end
        // and the join waits for it. The handle is deleted afterwards and must not be used again.
        t->stop.store(1);
        t->thread.join();
    }
    delete t;
}
void DefaultAudioThreadSleep(int milliseconds)
{
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
bool DefaultAudioThreadShouldStop(void* handle)
{
    return static_cast<DefaultAudioThread*>(handle)->stop.load() != 0;
}

constexpr KQAL_Allocator kDefaultAudioAllocator = {DefaultAudioAllocate, DefaultAudioAllocateAligned, DefaultAudioFree};
constexpr KQAL_Filesystem kDefaultAudioFilesystem = {DefaultAudioOpen, DefaultAudioClose, DefaultAudioRead,
                                                     DefaultAudioSeek, DefaultAudioTell};
constexpr KQAL_Logger kDefaultAudioLogger = {DefaultAudioLog};
constexpr KQAL_MutexFunctions kDefaultAudioMutexes = {DefaultAudioMutexCreate, DefaultAudioMutexDestroy,
                                                      DefaultAudioMutexLock, DefaultAudioMutexUnlock};
constexpr KQAL_ThreadFunctions kDefaultAudioThreads = {DefaultAudioThreadCreate, DefaultAudioThreadJoin,
                                                       DefaultAudioThreadSleep, DefaultAudioThreadShouldStop};

// Every slot starts with its default table, so the accessors work before any setter has been
// called. Setters copy whole tables into these slots, and the accessors return references to them,
// so a later installation shows through a reference obtained earlier.
struct AudioHostTables
{
    KQAL_Allocator allocator = kDefaultAudioAllocator;
    KQAL_Filesystem filesystem = kDefaultAudioFilesystem;
    KQAL_Logger logger = kDefaultAudioLogger;
    KQAL_MutexFunctions mutexes = kDefaultAudioMutexes;
    KQAL_ThreadFunctions threads = kDefaultAudioThreads;
};
AudioHostTables g_audioHost;
char g_audioLastError[KQAL_LAST_ERROR_SIZE];
AudioLibraryState g_audioState;

// Installs `table` (or the defaults) into `slot` unless one of its entries is null.
template <typename Table, typename... Entries>
int InstallAudioTable(Table& slot, const Table* table, const Table& defaults, const char* missingText,
                      Entries Table::*... entries)
{
    // A null table is a request to restore the defaults, not an error.
    if (table == nullptr)
    {
        slot = defaults;
        return KQAL_OK;
    }
    // The fold tests each listed entry and stops at the first null one. A mutex table with a null
    // Unlock, for example, yields KQAL_ERROR_NULL_ARGUMENT and leaves the previously installed
    // table in place, so a slot never ends up half replaced. An entry is checked only if the
    // setter passes its member pointer, so a new table member must be added to that list as well.
    if (((table->*entries == nullptr) || ...)) return KQAL_SetError(KQAL_ERROR_NULL_ARGUMENT, "%s", missingText);
    slot = *table;
    return KQAL_OK;
}
} // namespace

int KQAL_SetAllocator(const KQAL_Allocator* table)
{
    return InstallAudioTable(g_audioHost.allocator, table, kDefaultAudioAllocator,
                             "Required allocator function was not supplied\n", &KQAL_Allocator::Allocate,
                             &KQAL_Allocator::AllocateAligned, &KQAL_Allocator::Free);
}

int KQAL_SetFilesystem(const KQAL_Filesystem* table)
{
    return InstallAudioTable(g_audioHost.filesystem, table, kDefaultAudioFilesystem,
                             "Required filesystem function was not supplied\n", &KQAL_Filesystem::Open,
                             &KQAL_Filesystem::Close, &KQAL_Filesystem::Read, &KQAL_Filesystem::Seek,
                             &KQAL_Filesystem::Tell);
}

int KQAL_SetLogger(const KQAL_Logger* table)
{
    return InstallAudioTable(g_audioHost.logger, table, kDefaultAudioLogger,
                             "Required logging function was not supplied\n", &KQAL_Logger::Log);
}

int KQAL_SetMutexFunctions(const KQAL_MutexFunctions* table)
{
    return InstallAudioTable(g_audioHost.mutexes, table, kDefaultAudioMutexes,
                             "Required mutex function was not supplied\n", &KQAL_MutexFunctions::Create,
                             &KQAL_MutexFunctions::Destroy, &KQAL_MutexFunctions::Lock,
                             &KQAL_MutexFunctions::Unlock);
}

int KQAL_SetThreadFunctions(const KQAL_ThreadFunctions* table)
{
    return InstallAudioTable(g_audioHost.threads, table, kDefaultAudioThreads,
                             "Required thread function was not supplied\n", &KQAL_ThreadFunctions::Create,
                             &KQAL_ThreadFunctions::Join, &KQAL_ThreadFunctions::SleepMs,
                             &KQAL_ThreadFunctions::ShouldStop);
}

int KQAL_SetError(int code, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // vsnprintf cuts text that is too long and still terminates it. The buffer is shared: the next
    // error overwrites it, and a successful call doesn't clear it, so the text only means
    // something after a call has failed.
    vsnprintf(g_audioLastError, sizeof(g_audioLastError), format, args);
    va_end(args);
    // Handing the code back lets a caller record the text and fail in a single return statement.
    return code;
}

const char* KQAL_GetLastError()
{
    return g_audioLastError;
}

int Audio_NullArgument()
{
    return KQAL_SetError(KQAL_ERROR_NULL_ARGUMENT, "A given parameter was nullptr\n");
}

int Audio_NoMixer()
{
    return KQAL_SetError(KQAL_ERROR_NOT_INITIALISED, "Audio mixer has not been initialised\n");
}

int Audio_BusMissing()
{
    return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Handle did not map to an existing audio bus\n");
}

int KQAL_LinToDb(double* out, double linear)
{
    // Amplitude ratios use a factor of 20: linear 1.0 gives 0 dB, 0.5 about -6.02 dB, and 0 gives
    // negative infinity, which KQAL_DbToLin turns back into 0.
    if (out == nullptr) return Audio_NullArgument();
    *out = 20.0 * std::log10(linear);
    return KQAL_OK;
}

int KQAL_DbToLin(double* out, double decibels)
{
    if (out == nullptr) return Audio_NullArgument();
    *out = std::pow(10.0, decibels / 20.0);
    return KQAL_OK;
}

const KQAL_Allocator& Audio_Allocator()
{
    return g_audioHost.allocator;
}
const KQAL_Filesystem& Audio_Filesystem()
{
    return g_audioHost.filesystem;
}
const KQAL_Logger& Audio_Logger()
{
    return g_audioHost.logger;
}
const KQAL_MutexFunctions& Audio_Mutexes()
{
    return g_audioHost.mutexes;
}
const KQAL_ThreadFunctions& Audio_Threads()
{
    return g_audioHost.threads;
}

void* Audio_Allocate(size_t size)
{
    return g_audioHost.allocator.Allocate(size);
}

void Audio_Free(void* memory)
{
    // Null is filtered out here, so a host's Free function is not called with it from this path. A
    // block has to go back through the allocator table it came from, which matters if tables are
    // changed while memory is in use.
    if (memory != nullptr) g_audioHost.allocator.Free(memory);
}

void* Audio_MutexCreate()
{
    return g_audioHost.mutexes.Create();
}

void Audio_MutexDestroy(void* mutex)
{
    g_audioHost.mutexes.Destroy(mutex);
}

int64_t Audio_NowNs()
{
    // The clock counts microseconds, so results are multiples of 1000: 25 µs becomes 25000 ns.
    return host::Clock_NowMicros() * 1000;
}

int Audio_CheckALError(const char* step, const char* file, const char* function, int line)
{
    const ALenum code = kqalGetError();
    // A pending error is only logged, so callers that ignore the result carry on with their next
    // step.
    if (code != AL_NO_ERROR)
    {
        Audio_Log(2, "OpenAL Error: %d (%s)\n    After: %s\n    In file: %s\n    In function: %s\n    On line: %d\n",
                  code, kqalGetErrorString(code), step, file, function, line);
    }
    return code;
}

AudioLibraryState& Audio_State()
{
    return g_audioState;
}

void Audio_ClearState()
{
    // Runs while the name list is still filled, since the names are what the device needs to
    // delete the sources.
    Audio_DeleteSources();
    Audio_DestroyMixer();
    g_audioState.mixer = nullptr;
    g_audioState.sourceNames.clear();
    g_audioState.firstTickNs = 0;
    g_audioState.latestTickNs = 0;
}

void Audio_RecordTickTime()
{
    const int64_t now = Audio_NowNs();
    // Zero stands for "not ticked yet", which is what Audio_HasTicked tests. Once set, the first
    // time stays until Audio_ClearState resets it, while the latest time moves with every tick.
    if (g_audioState.firstTickNs == 0) g_audioState.firstTickNs = now;
    g_audioState.latestTickNs = now;
}

int64_t Audio_LatestTickTime()
{
    return g_audioState.latestTickNs;
}

bool Audio_HasTicked()
{
    return g_audioState.firstTickNs != 0;
}

AudioMixer* Audio_GetMixer()
{
    return g_audioState.mixer;
}

AudioMixer* Audio_CreateMixer()
{
    // Repeated calls return the existing mixer; a new one is built only at the start or after
    // Audio_DestroyMixer has reset the pointer.
    if (g_audioState.mixer == nullptr) g_audioState.mixer = new AudioMixer();
    return g_audioState.mixer;
}

void Audio_DestroyMixer()
{
    delete g_audioState.mixer;
    g_audioState.mixer = nullptr;
}

void Audio_CreateSources(int count)
{
    // Old sources go first, because assign overwrites their names and they could no longer be
    // deleted. A count of 0 or less therefore just removes what was there.
    Audio_DeleteSources();
    if (count <= 0) return;
    // The list needs its full size before the call, as kqalGenSources writes count names straight
    // into it.
    g_audioState.sourceNames.assign(static_cast<size_t>(count), 0);
    kqalGenSources(count, g_audioState.sourceNames.data());
    AUDIO_CHECK_AL("Generating sources");
}

void Audio_DeleteSources()
{
    if (g_audioState.sourceNames.empty()) return;
    kqalDeleteSources(static_cast<ALsizei>(g_audioState.sourceNames.size()), g_audioState.sourceNames.data());
    AUDIO_CHECK_AL("Deleting sources");
    g_audioState.sourceNames.clear();
}

uint32_t Audio_SourceName(int index)
{
    // With 4 sources, indices 0 to 3 are valid; -1 and 4 give 0, the same answer as when none have
    // been generated.
    if (index < 0 || static_cast<size_t>(index) >= g_audioState.sourceNames.size()) return 0;
    return g_audioState.sourceNames[static_cast<size_t>(index)];
}
