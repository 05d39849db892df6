/*
 * Hosts the KQAL library: gives it memory, file, log, mutex and thread functions, starts and stops
 * it, and turns what it reports into asynchronous events. Audio_Init installs the host tables,
 * starts the library and makes the main bus; Audio_Quit takes this down again. Audio_Tick runs
 * deferred bus releases and the library's tick, then posts finished sounds, queue events, group
 * loads and recordings in that order. The state shared between calls is the list of open input
 * handles, fed by the opened and closed notifications, and the flags g_AudioInitialised and
 * g_AudioDisabled.
 */
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "KQAL/src/KQAL.h"
#include "Networking/Networking.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"
#include "Sound/Audio_Bus.h"
#include "Sound/Audio_Interface.h"
#include "Support/DS_EventMaps.h"
#include "host/Clock.h"

namespace
{
// The asynchronous event numbers of the audio notifications.
constexpr int32_t kAudioTickEventGroupLoad = 72;
constexpr int32_t kAudioTickEventRecording = 73;
constexpr int32_t kAudioTickEventQueue = 74;
constexpr int32_t kAudioTickEventEnded = 80;

// The handles the input start handed out and the input stop has not taken back, in the order
// handed out.
std::vector<int32_t> g_audioTickInputHandles;

// ---- Host tables

// The library allocates on its mixing and decoding threads too, where a raised allocation error
// could not be caught: a refusal is a null block, which the library handles.
void* AudioTickHostAlloc(size_t size)
{
    return MemoryManager::AllocateBlock(size, true);
}

void* AudioTickHostAllocAligned(size_t alignment, size_t size)
{
    // Alignment and size change places here: the library passes the alignment first, the memory
    // manager takes the size first.
    return MemoryManager::AllocateAligned(size, alignment, __FILE__, __LINE__);
}

void AudioTickHostFree(void* block)
{
    MemoryManager::Free(block);
}

// The outcome is told through the callbacks, and the return value is whatever the chosen callback
// returned. A null path counts as a failed open. An opened stream belongs to the library until it
// comes back through AudioTickHostFileClose.
int AudioTickHostFileOpen(const char* path, void* context, int (*onOpened)(void* file, void* user),
                          int (*onFailed)(void* user))
{
    FILE* stream = path != nullptr ? std::fopen(path, "r") : nullptr;
    if (stream != nullptr) return onOpened(stream, context);
    return onFailed(context);
}

int AudioTickHostFileClose(void* file)
{
    return std::fclose(static_cast<FILE*>(file));
}

size_t AudioTickHostFileRead(void* buffer, size_t size, size_t count, void* file)
{
    return std::fread(buffer, size, count, static_cast<FILE*>(file));
}

int AudioTickHostFileSeek(void* file, long offset, int origin)
{
    return std::fseek(static_cast<FILE*>(file), offset, origin);
}

long AudioTickHostFileTell(void* file)
{
    return std::ftell(static_cast<FILE*>(file));
}

void* AudioTickHostMutexCreate()
{
    return new Mutex("");
}

void AudioTickHostMutexDestroy(void* mutex)
{
    delete static_cast<Mutex*>(mutex);
}

void AudioTickHostMutexLock(void* mutex)
{
    static_cast<Mutex*>(mutex)->Lock();
}

void AudioTickHostMutexUnlock(void* mutex)
{
    static_cast<Mutex*>(mutex)->Unlock();
}

// What a new audio thread runs: the library's entry and its argument. The thread frees it.
struct AudioThreadStart
{
    void (*entry)(void* user);
    void* argument;
};

void AudioTickHostThreadEntry(void* user)
{
    AudioThreadStart* start = static_cast<AudioThreadStart*>(user);
    void (*entry)(void*) = start->entry;
    void* argument = start->argument;
    // The record is copied out and freed before the entry runs, since the entry may last as long
    // as the thread does and nothing afterwards needs the record.
    delete start;
    entry(argument);
}

// The audio library sleeps only while its null device waits for the next mixing pass: it waits for
// time to pass and never makes it pass. Under the host's test time a virtual sleep would move the
// clock forward from the mixing thread, in a spin that takes a whole core and races the frames.
void AudioTickRealSleepMs(int milliseconds)
{
    // Widened to 64 bits before the multiplication: 3,000,000 ms are 3,000,000,000 microseconds,
    // more than 32 bits with a sign can hold. Zero and negative times return at once.
    if (milliseconds > 0) host::Clock_SleepRealMicros(static_cast<int64_t>(milliseconds) * 1000);
}

// These tables are at namespace scope, so the addresses given to the library in Audio_Init stay
// valid while it runs. The functions are matched to fields by position, so their order must follow
// the library's structs.
const KQAL_Allocator kAudioTickAllocator = {AudioTickHostAlloc, AudioTickHostAllocAligned, AudioTickHostFree};
const KQAL_Filesystem kAudioTickFiles = {AudioTickHostFileOpen, AudioTickHostFileClose, AudioTickHostFileRead,
                                         AudioTickHostFileSeek, AudioTickHostFileTell};
const KQAL_Logger kAudioTickLogger = {Audio_HostLog};
const KQAL_MutexFunctions kAudioTickMutexes = {AudioTickHostMutexCreate, AudioTickHostMutexDestroy,
                                               AudioTickHostMutexLock, AudioTickHostMutexUnlock};
const KQAL_ThreadFunctions kAudioTickThreads = {Audio_HostThreadCreate, Audio_HostThreadJoin, AudioTickRealSleepMs,
                                                Audio_HostThreadShouldStop};

// ---- Tick sections

void AudioTickEndOfPlayback()
{
    if (!Audio_CallAllowed("Audio_GenerateEndOfPlaybackEvents")) return;
    // Drains the queue in one tick. KQAL_NO_MORE_ITEMS is the normal end and is not reported;
    // another code is reported once and ends the loop too, so a lasting error cannot keep the
    // frame here.
    for (;;)
    {
        KQAL_EndOfPlaybackEvent event{};
        const int32_t code = KQAL_PopEndOfPlaybackEvent(&event);
        if (code == KQAL_NO_MORE_ITEMS) return;
        if (code != KQAL_OK)
        {
            Audio_CheckResult(code);
            return;
        }
        const int32_t map = DsMap_CreateFromTriples(3, "sound_id", static_cast<double>(event.soundInstanceId), nullptr,
                                                    "asset_id", static_cast<double>(event.assetId), nullptr,
                                                    "was_stopped", event.wasStopped ? 1.0 : 0.0, nullptr);
        AsyncEvent_PostMap(map, kAudioTickEventEnded);
    }
}

void AudioTickGroups()
{
    if (!Audio_CallAllowed("Audio_TickGroups")) return;
    Audio_LoadAudioChunk();
    for (;;)
    {
        int32_t group = -1;
        const int32_t code = KQAL_GroupPopFinished(&group);
        if (code != KQAL_OK)
        {
            if (code != KQAL_NO_MORE_ITEMS) Audio_CheckResult(code);
            break;
        }
        const int32_t map = DsMap_CreateFromTriples(2, "type", 0.0, "audiogroup_load", "group_id",
                                                    static_cast<double>(group), nullptr);
        AsyncEvent_PostMap(map, kAudioTickEventGroupLoad);
    }
    // Second queue of the section: blocks the library has finished with. They go back to
    // MemoryManager, and the const is cast away only to free them.
    for (;;)
    {
        const void* block = nullptr;
        const int32_t code = KQAL_GroupPopRequest(&block);
        if (code != KQAL_OK)
        {
            if (code != KQAL_NO_MORE_ITEMS) Audio_CheckResult(code);
            break;
        }
        MemoryManager::Free(const_cast<void*>(block));
    }
}

void AudioTickInputs()
{
    if (!Audio_CallAllowed("Audio_TickInputs")) return;
    // A copy: nothing in the loop changes the open handles, but an event must never see a stale walk.
    const std::vector<int32_t> handles = g_audioTickInputHandles;
    for (int32_t handle : handles)
    {
        int32_t bytes = 0;
        int32_t code = KQAL_InputGetAvailable(handle, &bytes);
        if (code != KQAL_OK && code != KQAL_NO_MORE_ITEMS) Audio_CheckResult(code);
        // A handle with an error or with no captured bytes is passed over, and the handles after
        // it still get their turn.
        if (code != KQAL_OK || bytes < 1) continue;
        // Each recording gets a new buffer of exactly the bytes available. Once read, its index
        // travels with the event map; when the read fails it is freed here, and the function
        // returns, leaving the remaining handles for the next tick.
        const int32_t index = Buffer_Create(bytes, 3, 0);
        IBuffer* buffer = Buffer_Data(index);
        code = buffer != nullptr ? KQAL_InputRead(handle, buffer->m_data, bytes) : KQAL_ERROR_FAILED;
        if (code != KQAL_OK)
        {
            if (code != KQAL_NO_MORE_ITEMS) Audio_CheckResult(code);
            g_ConsoleOutput.Output("Error: Failed to fetch data for audio input handle %d\n", handle);
            Buffer_Free(index);
            return;
        }
        // Limited to the buffer's own size, so that the used size never passes the allocated one.
        buffer->m_usedSize = std::min(bytes, buffer->m_size);
        const int32_t map = DsMap_CreateFromTriples(3, "buffer_id", static_cast<double>(index), nullptr,
                                                    "channel_index", static_cast<double>(handle), nullptr,
                                                    "data_len", static_cast<double>(bytes), nullptr);
        AsyncEvent_PostMapWithBuffer(map, kAudioTickEventRecording, index);
    }
}
} // namespace

// ---- Host functions

void Audio_HostLog(int, const char* format, ...)
{
    // Longer messages are cut: vsnprintf writes at most 1023 characters and the closing zero.
    char text[1024] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Printed as an argument of "%s", since a percent sign inside the finished text would
    // otherwise be read as a new format.
    g_ConsoleOutput.Output("%s", text);
}

void Audio_HostThreadCreate(void** outHandle, void (*entry)(void* user), void* user)
{
    // The record belongs to the new thread once it has started, and AudioTickHostThreadEntry
    // deletes it. If the start fails no thread will, so it is deleted here.
    AudioThreadStart* start = new AudioThreadStart{entry, user};
    // The handle is written out before the thread starts, so it is already in place if the new
    // thread looks for it at once.
    EngineThread* thread = new EngineThread();
    thread->stopLock = new Mutex("TermMutex");
    thread->passSelf = false;
    *outHandle = thread;
    if (!thread->Start(AudioTickHostThreadEntry, start, "")) delete start;
}

void Audio_HostThreadJoin(void* handle)
{
    EngineThread* thread = static_cast<EngineThread*>(handle);
    if (thread == nullptr) return;
    // The flag first, under its lock, then the wake: a thread that wakes sees it set.
    thread->RequestStop();
    thread->Wake();
    thread->Join();
    // The lock was allocated apart from the thread, so it needs its own delete. Its pointer is
    // read while the thread object still exists, and the lock goes last.
    Mutex* stopLock = thread->stopLock;
    delete thread;
    delete stopLock;
}

// Needs a live handle: unlike the join there is no null check.
bool Audio_HostThreadShouldStop(void* handle)
{
    return static_cast<EngineThread*>(handle)->IsStopRequested();
}

// ---- Start-up, tick and shutdown

void Audio_Init()
{
    if (g_AudioDisabled) return;
    // Lives to the end of the function, so it covers each result check below.
    AudioResultLogOnlyScope logOnly;
    // The tables go in before KQAL_Init, so that whatever the library allocates, opens or starts
    // while initialising already comes from the host.
    Audio_CheckResult(KQAL_SetAllocator(&kAudioTickAllocator));
    Audio_CheckResult(KQAL_SetFilesystem(&kAudioTickFiles));
    Audio_CheckResult(KQAL_SetLogger(&kAudioTickLogger));
    Audio_CheckResult(KQAL_SetMutexFunctions(&kAudioTickMutexes));
    Audio_CheckResult(KQAL_SetThreadFunctions(&kAudioTickThreads));
    Audio_CheckResult(KQAL_Init());
    g_AudioInitialised = true;
    AudioBus_CreateMain();
}

void Audio_Quit()
{
    if (!Audio_CallAllowed("Audio_Quit")) return;
    AudioResultLogOnlyScope logOnly;
    // Releases that were put off run while the library is still up; after KQAL_Quit there would be
    // nothing left to release them in.
    AudioBus_RunDeferredReleases();
    Audio_CheckResult(KQAL_Quit());
    // The data blocks of the groups still loaded, handed back by the library.
    for (const void* block = nullptr; KQAL_GroupPopRequest(&block) == KQAL_OK; block = nullptr)
        MemoryManager::Free(const_cast<void*>(block));
    // Cleared only after the last library call here. The main bus, the input handles and the
    // verified streams are host-side state and are dropped afterwards, so that a later Audio_Init
    // starts empty.
    g_AudioInitialised = false;
    AudioBus_ReleaseMain();
    g_audioTickInputHandles.clear();
    Audio_ClearVerifiedStreams();
}

void Audio_Tick()
{
    if (!Audio_CallAllowed("Audio_Tick")) return;
    AudioResultLogOnlyScope logOnly;
    AudioBus_RunDeferredReleases();
    Audio_CheckResult(KQAL_Tick());
    AudioTickEndOfPlayback();
    // The flag is read again after each section, so audio that is switched off during one section
    // does not run the later ones.
    if (g_AudioDisabled) return;
    Audio_GenerateQueueEvents();
    if (g_AudioDisabled) return;
    AudioTickGroups();
    if (g_AudioDisabled) return;
    AudioTickInputs();
}

void Audio_GenerateQueueEvents()
{
    if (!Audio_CallAllowed("Audio_GenerateQueueEvents")) return;
    int32_t count = 0;
    Audio_CheckResult(KQAL_GetQueueEventCount(&count));
    if (count <= 0) return;
    // The count sizes the array the library then fills, so nothing that could add queue events may
    // come between the two calls.
    KQAL_QueueEvent* events = static_cast<KQAL_QueueEvent*>(
        MemoryManager::AllocateBlock(sizeof(KQAL_QueueEvent) * static_cast<size_t>(count), true));
    if (events == nullptr) return;
    if (Audio_CheckResult(KQAL_GetQueueEvents(events)) == KQAL_OK)
        for (int32_t i = 0; i < count; ++i)
        {
            const KQAL_QueueEvent& event = events[i];
            // The queue's use of the host buffer ends before the event is posted, so code that
            // handles the event finds the buffer already released.
            Audio_BufferReleaseUser(event.hostBufferId);
            const int32_t map = DsMap_CreateFromTriples(3, "queue_id", static_cast<double>(event.queueId), nullptr,
                                                        "buffer_id", static_cast<double>(event.hostBufferId), nullptr,
                                                        "queue_shutdown", event.shutdown ? 1.0 : 0.0, nullptr);
            AsyncEvent_PostMap(map, kAudioTickEventQueue);
        }
    MemoryManager::Free(events);
}

void Audio_SubTick()
{
    if (!Audio_CallAllowed("Audio_SubTick")) return;
    Audio_CheckResult(KQAL_SubTick());
}

void Audio_Suspend()
{
    if (!Audio_CallAllowed("Audio_Suspend")) return;
    Audio_CheckResult(KQAL_Suspend());
}

void Audio_Unsuspend()
{
    if (!Audio_CallAllowed("Audio_Unsuspend")) return;
    Audio_CheckResult(KQAL_Unsuspend());
}

void Audio_DevicePause()
{
    if (!Audio_CallAllowed("Audio_DevicePause")) return;
    Audio_CheckResult(KQAL_DevicePause());
}

void Audio_DeviceResume()
{
    if (!Audio_CallAllowed("Audio_DeviceResume")) return;
    Audio_CheckResult(KQAL_DeviceResume());
}

void Audio_InputHandleOpened(int32_t handle)
{
    // A handle is listed once even if its opening is announced twice; a second entry would make
    // the tick read the same input twice. Closing a handle that is not listed removes nothing.
    if (std::find(g_audioTickInputHandles.begin(), g_audioTickInputHandles.end(), handle) ==
        g_audioTickInputHandles.end())
        g_audioTickInputHandles.push_back(handle);
}

void Audio_InputHandleClosed(int32_t handle)
{
    std::erase(g_audioTickInputHandles, handle);
}

