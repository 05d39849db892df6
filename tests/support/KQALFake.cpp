/*
 * Stands in for the KQAL audio library in tests: calls are logged, and their results come from
 * what the test scripted instead of from an audio engine. A test resets the state, scripts
 * results, outputs and events, runs the engine code, then reads the log. Apart from
 * KQAL_GetLastError, the KQAL_ functions pass through Enter, which logs the call and picks its
 * return code; output values and queued events are handed out only when that code is 0. All of it
 * shares one locked state, so whatever a test leaves there lasts until Reset.
 */
#include "KQALFake.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "KQAL/src/KQAL.h"
#include "Platform/MemoryManager.h"

namespace KQALFake
{
namespace
{
// The default code 0 means success; the error text reaches KQAL_GetLastError only when the code is
// not 0.
struct ScriptedResult
{
    int code = 0;
    std::string error;
};

struct FakeState
{
    // Recursive because the pop functions hold it while Pop and Enter take it again on the same
    // thread; a plain mutex would deadlock there.
    std::recursive_mutex lock;
    std::vector<Call> calls;
    // Standing results by function name and key: they answer every matching call until replaced or
    // reset, unless a queued result comes first.
    std::map<std::pair<std::string, int64_t>, ScriptedResult> results;
    // One-shot results, used up in the order queued. They have no key, so the next call of the
    // function takes the front one whatever its arguments.
    std::map<std::string, std::deque<ScriptedResult>> queuedResults;
    // Numbers are held as double whatever type the query returns.
    std::map<std::pair<std::string, int64_t>, double> outputs;
    // Only the pointer is kept, so the text must outlive its use by the code under test.
    std::map<std::pair<std::string, int64_t>, const char*> textOutputs;
    std::string lastError;
    std::deque<KQAL_EndOfPlaybackEvent> endOfPlayback;
    std::deque<KQAL_QueueEvent> queueEvents;
    std::deque<int32_t> finishedGroups;
    std::deque<const void*> groupRequests;
    // Blocks taken by successful KQAL_GroupLoadData calls and not yet asked back; Reset frees
    // those still here.
    std::vector<const void*> heldBlocks;
    // Bytes waiting per input handle. A handle without an entry counts as not open, which differs
    // from an entry of 0.
    std::map<int32_t, int32_t> inputAvailable;
};

// Built on first use, so it is ready even if a call comes while other files' statics are still
// being initialised.
FakeState& State()
{
    static FakeState state;
    return state;
}

// An entry for the exact key wins over one under kAnyKey. With values scripted for key 3 and for
// kAnyKey, key 3 gets its own and key 4 the general one. When neither exists, `out` is left
// untouched.
template <typename M, typename V> bool LookUp(const M& map, const char* function, int64_t key, V* out)
{
    auto at = map.find({function, key});
    if (at == map.end() && key != kAnyKey) at = map.find({function, kAnyKey});
    if (at == map.end()) return false;
    *out = at->second;
    return true;
}

// Logs the call and chooses the code of a pop function; the caller removes the item itself. The
// caller must hold the lock from before it computes `empty`, or the queue could change in between.
// A scripted failure comes before the empty check and leaves the queue as it was.
int Pop(const char* function, bool empty)
{
    const int code = Enter(function, kAnyKey, "");
    if (code != 0) return code;
    return empty ? KQAL_NO_MORE_ITEMS : 0;
}
} // namespace

void Reset()
{
    FakeState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.calls.clear();
    s.results.clear();
    s.queuedResults.clear();
    s.outputs.clear();
    s.textOutputs.clear();
    s.lastError.clear();
    s.endOfPlayback.clear();
    s.queueEvents.clear();
    s.finishedGroups.clear();
    s.groupRequests.clear();
    // These blocks belong to the fake since their load succeeded, so they must have come from
    // MemoryManager. They are freed before the list is cleared, as the list holds the only record
    // of them here.
    for (const void* block : s.heldBlocks)
        MemoryManager::Free(const_cast<void*>(block));
    s.heldBlocks.clear();
    s.inputAvailable.clear();
    ResetBusSlots();
}

void SetResult(const std::string& function, int code, const std::string& error, int64_t key)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    // A second result for the same function and key replaces the first. Code 0 under a specific
    // key exempts that key from a failure set under kAnyKey.
    State().results[{function, key}] = {code, error};
}

void QueueResult(const std::string& function, int code, const std::string& error)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    // Queuing code 0 and then a failure lets the first call succeed and the second fail, after
    // which the standing result applies again.
    State().queuedResults[function].push_back({code, error});
}

void SetOutput(const std::string& function, double value, int64_t key)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().outputs[{function, key}] = value;
}

void SetTextOutput(const std::string& function, const char* text, int64_t key)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().textOutputs[{function, key}] = text;
}

const std::vector<Call>& Calls()
{
    // This is the live log, not a copy: further calls may move its elements and Reset empties it,
    // so copy whatever must outlast them.
    return State().calls;
}

// Counts calls that were scripted to fail as well, since Enter logs before it chooses a result.
// The create functions derive their ids from this count.
int CallCount(const std::string& function)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    int n = 0;
    for (const Call& c : State().calls)
        n += c.name == function ? 1 : 0;
    return n;
}

std::vector<std::string> ArgsOf(const std::string& function)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    std::vector<std::string> args;
    for (const Call& c : State().calls)
        if (c.name == function) args.push_back(c.args);
    return args;
}

void PushEndOfPlayback(int32_t instance, int32_t asset, bool wasStopped)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().endOfPlayback.push_back({instance, asset, wasStopped});
}

void PushQueueEvent(int32_t queue, int32_t buffer, bool shutdown)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().queueEvents.push_back({queue, buffer, shutdown});
}

void PushGroupFinished(int32_t group)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().finishedGroups.push_back(group);
}

// Hands a block back through KQAL_GroupPopRequest. It leaves the held list first, so Reset will
// not free a block that the popping code now has to release. A block that was not held is queued
// all the same.
void PushGroupRequest(const void* block)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    std::vector<const void*>& held = State().heldBlocks;
    for (auto at = held.begin(); at != held.end(); ++at)
        if (*at == block)
        {
            // Erasing invalidates the iterator, so the loop has to stop here. If the same block
            // was loaded twice, one entry stays held.
            held.erase(at);
            break;
        }
    State().groupRequests.push_back(block);
}

std::vector<const void*> HeldGroupBlocks()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().heldBlocks;
}

void SetInputAvailable(int32_t handle, int32_t bytes)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().inputAvailable[handle] = bytes;
}

// The order is: log, then queued result, then standing result, then 0. With code 5 set for
// KQAL_BusDestroy under key 3, destroying bus 3 returns 5 and destroying bus 4 returns 0.
int Enter(const char* function, int64_t key, const std::string& args)
{
    FakeState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.calls.push_back({function, args});
    ScriptedResult result;
    auto queued = s.queuedResults.find(function);
    if (queued != s.queuedResults.end() && !queued->second.empty())
    {
        result = queued->second.front();
        // Popped even when its code is 0, so a queued success hides a standing failure for exactly
        // one call.
        queued->second.pop_front();
    }
    else if (!LookUp(s.results, function, key, &result))
        return 0;
    // A success leaves the earlier error text in place; only another failure or Reset changes it.
    if (result.code != 0) s.lastError = result.error;
    return result.code;
}

bool Output(const char* function, int64_t key, double* value)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return LookUp(State().outputs, function, key, value);
}

bool TextOutput(const char* function, int64_t key, const char** text)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return LookUp(State().textOutputs, function, key, text);
}

std::string Format(const char* format, ...)
{
    // Longer text is cut to 511 characters plus the terminator, so a test comparing a logged call
    // with a very long path sees it shortened.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}
} // namespace KQALFake

using KQALFake::Enter;
using KQALFake::Format;
using KQALFake::kAnyKey;
using KQALFake::Write;

namespace
{
// A call with no arguments and no output.
int FakePlainCall(const char* function)
{
    return Enter(function, kAnyKey, "");
}

// A call keyed and logged by one integer.
int FakeKeyedCall(const char* function, int32_t key)
{
    return Enter(function, key, Format("%d", key));
}

// A keyed query of one number.
template <typename T> int FakeKeyedQuery(const char* function, int32_t key, T* out)
{
    const int code = FakeKeyedCall(function, key);
    Write(function, key, code, out);
    return code;
}

// A query of one number without a key.
template <typename T> int FakeQuery(const char* function, T* out)
{
    const int code = FakePlainCall(function);
    Write(function, kAnyKey, code, out);
    return code;
}

int FakeKeyedTextQuery(const char* function, int32_t key, const char** out)
{
    const int code = FakeKeyedCall(function, key);
    // With no text scripted, the call still succeeds and `*out` keeps the caller's value.
    if (code == 0 && out != nullptr) KQALFake::TextOutput(function, key, out);
    return code;
}
} // namespace

const char* KQAL_GetLastError()
{
    std::lock_guard<std::recursive_mutex> guard(KQALFake::State().lock);
    // The pointer goes into the shared string, so it holds only until the next failing call or
    // Reset changes that text.
    return KQALFake::State().lastError.c_str();
}

// The function tables given to this and the next four setters are ignored: only the call is
// logged, and nothing is ever called through them.
int KQAL_SetAllocator(const KQAL_Allocator*)
{
    return FakePlainCall("KQAL_SetAllocator");
}
int KQAL_SetFilesystem(const KQAL_Filesystem*)
{
    return FakePlainCall("KQAL_SetFilesystem");
}
int KQAL_SetLogger(const KQAL_Logger*)
{
    return FakePlainCall("KQAL_SetLogger");
}
int KQAL_SetMutexFunctions(const KQAL_MutexFunctions*)
{
    return FakePlainCall("KQAL_SetMutexFunctions");
}
int KQAL_SetThreadFunctions(const KQAL_ThreadFunctions*)
{
    return FakePlainCall("KQAL_SetThreadFunctions");
}

// Computes the real conversion instead of a scripted value: 0.5 gives about -6.02 dB, 1 gives 0,
// and 0 gives minus infinity.
int KQAL_LinToDb(double* out, double linear)
{
    const int code = Enter("KQAL_LinToDb", kAnyKey, Format("%g", linear));
    if (code == 0 && out != nullptr) *out = 20.0 * std::log10(linear);
    return code;
}
int KQAL_DbToLin(double* out, double decibels)
{
    const int code = Enter("KQAL_DbToLin", kAnyKey, Format("%g", decibels));
    // The inverse of KQAL_LinToDb: -20 dB gives 0.1.
    if (code == 0 && out != nullptr) *out = std::pow(10.0, decibels / 20.0);
    return code;
}

// ---- Frame
int KQAL_Init()
{
    return FakePlainCall("KQAL_Init");
}
int KQAL_Quit()
{
    return FakePlainCall("KQAL_Quit");
}
int KQAL_Tick()
{
    return FakePlainCall("KQAL_Tick");
}
int KQAL_SubTick()
{
    return FakePlainCall("KQAL_SubTick");
}
int KQAL_Suspend()
{
    return FakePlainCall("KQAL_Suspend");
}
int KQAL_Unsuspend()
{
    return FakePlainCall("KQAL_Unsuspend");
}
int KQAL_DevicePause()
{
    return FakePlainCall("KQAL_DevicePause");
}
int KQAL_DeviceResume()
{
    return FakePlainCall("KQAL_DeviceResume");
}
int KQAL_EngineIsAvailable(bool* out)
{
    return FakeQuery("KQAL_EngineIsAvailable", out);
}
// The count doubles as the key, so a test can make one particular count fail.
int KQAL_EngineSetNumVoices(int32_t count)
{
    return FakeKeyedCall("KQAL_EngineSetNumVoices", count);
}
int KQAL_EngineSetFalloffModel(int32_t model)
{
    return FakeKeyedCall("KQAL_EngineSetFalloffModel", model);
}
// One call with three outputs, so two of them are scripted under names with a suffix; the active
// count uses the plain function name.
int KQAL_EngineGetNumEmitters(int32_t* outHighest, int32_t* outSize, int32_t* outActive)
{
    const int code = FakePlainCall("KQAL_EngineGetNumEmitters");
    Write("KQAL_EngineGetNumEmitters.highest", kAnyKey, code, outHighest);
    Write("KQAL_EngineGetNumEmitters.size", kAnyKey, code, outSize);
    Write("KQAL_EngineGetNumEmitters", kAnyKey, code, outActive);
    return code;
}
int KQAL_EngineGetDebugInfoCount(int32_t* out)
{
    return FakeQuery("KQAL_EngineGetDebugInfoCount", out);
}
int KQAL_EngineGetDebugInfo(KQAL_DebugInfo* out)
{
    const int code = FakePlainCall("KQAL_EngineGetDebugInfo");
    // The number of entries is the output scripted for KQAL_EngineGetDebugInfoCount, read without
    // logging a call to it. With 3 scripted, sources 0, 1 and 2 are written; with none, the array
    // is untouched. The caller's array must have room for them.
    double count = 0;
    if (code == 0 && out != nullptr && KQALFake::Output("KQAL_EngineGetDebugInfoCount", kAnyKey, &count))
        for (int32_t i = 0; i < static_cast<int32_t>(count); ++i)
            out[i].source = i;
    return code;
}

int KQAL_PopEndOfPlaybackEvent(KQAL_EndOfPlaybackEvent* out)
{
    std::lock_guard<std::recursive_mutex> guard(KQALFake::State().lock);
    std::deque<KQAL_EndOfPlaybackEvent>& queue = KQALFake::State().endOfPlayback;
    const int code = KQALFake::Pop("KQAL_PopEndOfPlaybackEvent", queue.empty());
    if (code != 0) return code;
    // Checked before the pop, so a null argument does not lose the event. On an empty queue the
    // no-more-items code has already been returned.
    if (out == nullptr) return KQAL_ERROR_NULL_ARGUMENT;
    *out = queue.front();
    queue.pop_front();
    return 0;
}

int KQAL_GetQueueEventCount(int32_t* out)
{
    std::lock_guard<std::recursive_mutex> guard(KQALFake::State().lock);
    const int code = FakePlainCall("KQAL_GetQueueEventCount");
    // Reports the real length of the queue, so an output scripted for this function has no effect.
    if (code == 0 && out != nullptr) *out = static_cast<int32_t>(KQALFake::State().queueEvents.size());
    return code;
}
int KQAL_GetQueueEvents(KQAL_QueueEvent* out)
{
    std::lock_guard<std::recursive_mutex> guard(KQALFake::State().lock);
    const int code = FakePlainCall("KQAL_GetQueueEvents");
    if (code != 0) return code;
    std::deque<KQAL_QueueEvent>& queue = KQALFake::State().queueEvents;
    // Copies out every event, with no size passed in: `out` must hold as many as
    // KQAL_GetQueueEventCount reported. A scripted failure returns earlier and keeps the events
    // for the next call.
    for (size_t i = 0; i < queue.size(); ++i)
        out[i] = queue[i];
    queue.clear();
    return 0;
}

// ---- Assets and groups
int KQAL_AssetCreate(const AudioAssetDesc* desc, int32_t* outSlot)
{
    if (desc == nullptr) return Enter("KQAL_AssetCreate", kAnyKey, "null");
    // The whole description goes into the log as one line, so a test can compare it as text. Null
    // strings are spelled out because passing null to %s is undefined.
    const int code = Enter("KQAL_AssetCreate", kAnyKey,
                           Format("name=%s path=%s kind=%d gain=%g group=%d index=%d duration=%g",
                                  desc->name != nullptr ? desc->name : "null", desc->path != nullptr ? desc->path : "null",
                                  desc->kind, static_cast<double>(desc->gain), desc->groupId, desc->groupIndex,
                                  static_cast<double>(desc->duration)));
    // The call just logged is already counted, so the first create yields slot 0. A failed create
    // uses up a number too: if the first fails, the second yields 1.
    if (code == 0 && outSlot != nullptr) *outSlot = KQALFake::CallCount("KQAL_AssetCreate") - 1;
    return code;
}
int KQAL_AssetSetData(int32_t groupId, int32_t groupIndex, const void* data)
{
    uint32_t length = 0;
    // Logs the block's first four bytes as a length in the machine's byte order, so non-null data
    // must have at least four. The copy avoids an unaligned read.
    if (data != nullptr) std::memcpy(&length, data, sizeof(length));
    return Enter("KQAL_AssetSetData", groupId,
                 data == nullptr ? Format("%d %d null", groupId, groupIndex)
                                 : Format("%d %d length=%u", groupId, groupIndex, length));
}
int KQAL_GroupCreate(const char* name, int32_t* outId)
{
    const int code = Enter("KQAL_GroupCreate", kAnyKey, name != nullptr ? name : "null");
    // Numbered like the asset slots: 0 for the first call after Reset, with failed calls counted.
    if (code == 0 && outId != nullptr) *outId = KQALFake::CallCount("KQAL_GroupCreate") - 1;
    return code;
}
int KQAL_GroupLoadData(int32_t id, const void* data)
{
    const int code = FakeKeyedCall("KQAL_GroupLoadData", id);
    // Success makes the fake the holder of the block until PushGroupRequest hands it back or Reset
    // frees it. On a failure it is not recorded and stays the caller's.
    if (code == 0 && data != nullptr)
    {
        std::lock_guard<std::recursive_mutex> guard(KQALFake::State().lock);
        KQALFake::State().heldBlocks.push_back(data);
    }
    return code;
}
int KQAL_GroupUnload(int32_t id)
{
    return FakeKeyedCall("KQAL_GroupUnload", id);
}
int KQAL_GroupGetLoadState(int32_t id, int32_t* out)
{
    return FakeKeyedQuery("KQAL_GroupGetLoadState", id, out);
}
int KQAL_GroupGetLoadProgress(int32_t id, double* out)
{
    return FakeKeyedQuery("KQAL_GroupGetLoadProgress", id, out);
}
int KQAL_GroupGetName(int32_t id, const char** out)
{
    return FakeKeyedTextQuery("KQAL_GroupGetName", id, out);
}
int KQAL_GroupGetCount(int32_t* out)
{
    return FakeQuery("KQAL_GroupGetCount", out);
}
int KQAL_GroupGetAssetCount(int32_t id, int32_t* out)
{
    return FakeKeyedQuery("KQAL_GroupGetAssetCount", id, out);
}
int KQAL_GroupGetAssetIds(int32_t id, int32_t* outIds)
{
    // Makes up ids that show their group: group 2 with an asset count of 3 gives 200, 201 and 202.
    // The count is the output scripted for KQAL_GroupGetAssetCount; without one, nothing is
    // written.
    const int code = FakeKeyedCall("KQAL_GroupGetAssetIds", id);
    double count = 0;
    if (code == 0 && KQALFake::Output("KQAL_GroupGetAssetCount", id, &count))
        for (int32_t i = 0; i < static_cast<int32_t>(count); ++i)
            outIds[i] = id * 100 + i;
    return code;
}
int KQAL_GroupSetGain(int32_t id, int32_t durationMs, float gain)
{
    return Enter("KQAL_GroupSetGain", id, Format("%d %d %g", id, durationMs, static_cast<double>(gain)));
}
int KQAL_GroupGetGain(int32_t id, float* out)
{
    return FakeKeyedQuery("KQAL_GroupGetGain", id, out);
}
int KQAL_GroupStopAll(int32_t id)
{
    return FakeKeyedCall("KQAL_GroupStopAll", id);
}
int KQAL_GroupPopFinished(int32_t* out)
{
    std::lock_guard<std::recursive_mutex> guard(KQALFake::State().lock);
    std::deque<int32_t>& queue = KQALFake::State().finishedGroups;
    const int code = KQALFake::Pop("KQAL_GroupPopFinished", queue.empty());
    if (code != 0) return code;
    *out = queue.front();
    queue.pop_front();
    return 0;
}
// Gives back blocks in the order they were pushed. Once popped, a block is no longer known to the
// fake, so releasing it is up to the caller.
int KQAL_GroupPopRequest(const void** out)
{
    std::lock_guard<std::recursive_mutex> guard(KQALFake::State().lock);
    std::deque<const void*>& queue = KQALFake::State().groupRequests;
    const int code = KQALFake::Pop("KQAL_GroupPopRequest", queue.empty());
    if (code != 0) return code;
    *out = queue.front();
    queue.pop_front();
    return 0;
}

// ---- Buses (by handle)
int KQAL_BusDestroy(int32_t handle)
{
    return FakeKeyedCall("KQAL_BusDestroy", handle);
}
int KQAL_BusGetParameter(int32_t handle, int32_t parameter, double* out)
{
    // Keyed by the bus alone, so a scripted value answers for every parameter of that bus; the
    // parameter shows only in the log.
    const int code = Enter("KQAL_BusGetParameter", handle, Format("%d %d", handle, parameter));
    Write("KQAL_BusGetParameter", handle, code, out);
    return code;
}
int KQAL_BusSetParameter(int32_t handle, int32_t parameter, double value)
{
    return Enter("KQAL_BusSetParameter", handle, Format("%d %d %g", handle, parameter, value));
}
int KQAL_BusGetEmitterCount(int32_t handle, int32_t* out)
{
    return FakeKeyedQuery("KQAL_BusGetEmitterCount", handle, out);
}
int KQAL_BusGetEmitterIds(int32_t handle, int32_t* outIds)
{
    // Emitter ids are simply 0 up to the scripted KQAL_BusGetEmitterCount for the same bus, less
    // one.
    const int code = FakeKeyedCall("KQAL_BusGetEmitterIds", handle);
    double count = 0;
    if (code == 0 && KQALFake::Output("KQAL_BusGetEmitterCount", handle, &count))
        for (int32_t i = 0; i < static_cast<int32_t>(count); ++i)
            outIds[i] = i;
    return code;
}
int KQAL_BusClearEmitters(int32_t handle)
{
    return FakeKeyedCall("KQAL_BusClearEmitters", handle);
}

// ---- Sync groups
int KQAL_SyncGroupCreate(bool looping, int32_t* outIndex)
{
    // The looping flag serves as the key, so looping and one-shot groups can be given different
    // indices or results.
    return FakeKeyedQuery("KQAL_SyncGroupCreate", looping ? 1 : 0, outIndex);
}
int KQAL_SyncGroupFree(int32_t index)
{
    return FakeKeyedCall("KQAL_SyncGroupFree", index);
}
int KQAL_SyncGroupAddSound(int32_t index, int32_t assetId, int32_t* outTrack)
{
    // Both the result and the track number depend on the sync group, not on the asset added.
    const int code = Enter("KQAL_SyncGroupAddSound", index, Format("%d %d", index, assetId));
    Write("KQAL_SyncGroupAddSound", index, code, outTrack);
    return code;
}
int KQAL_SyncGroupPlay(int32_t index)
{
    return FakeKeyedCall("KQAL_SyncGroupPlay", index);
}
int KQAL_SyncGroupStop(int32_t index)
{
    return FakeKeyedCall("KQAL_SyncGroupStop", index);
}
int KQAL_SyncGroupPause(int32_t index)
{
    return FakeKeyedCall("KQAL_SyncGroupPause", index);
}
int KQAL_SyncGroupResume(int32_t index)
{
    return FakeKeyedCall("KQAL_SyncGroupResume", index);
}
int KQAL_SyncGroupGetPlaybackPosition(int32_t index, float* out)
{
    return FakeKeyedQuery("KQAL_SyncGroupGetPlaybackPosition", index, out);
}
int KQAL_SyncGroupIsPlaying(int32_t index, bool* out)
{
    return FakeKeyedQuery("KQAL_SyncGroupIsPlaying", index, out);
}
int KQAL_SyncGroupIsPaused(int32_t index, bool* out)
{
    return FakeKeyedQuery("KQAL_SyncGroupIsPaused", index, out);
}

// ---- Audio input (the tick's side)
int KQAL_InputGetOpenCount(int32_t* out)
{
    return FakeQuery("KQAL_InputGetOpenCount", out);
}
int KQAL_InputGetAvailable(int32_t handle, int32_t* outBytes)
{
    std::lock_guard<std::recursive_mutex> guard(KQALFake::State().lock);
    const int code = FakeKeyedCall("KQAL_InputGetAvailable", handle);
    if (code != 0) return code;
    auto at = KQALFake::State().inputAvailable.find(handle);
    if (at == KQALFake::State().inputAvailable.end())
    {
        // This failure does not come from a scripted result, so Enter has not stored its text and
        // it must be set here.
        KQALFake::State().lastError = "Handle did not map to an active audio input\n";
        return KQAL_ERROR_INVALID_HANDLE;
    }
    *outBytes = at->second;
    return 0;
}
int KQAL_InputRead(int32_t handle, void* destination, int32_t bytes)
{
    std::lock_guard<std::recursive_mutex> guard(KQALFake::State().lock);
    const int code = Enter("KQAL_InputRead", handle, Format("%d %d", handle, bytes));
    if (code != 0) return code;
    // Negative and odd byte counts are refused: 4 passes, 3 does not. The call is already in the
    // log by then, and the waiting bytes stay as they were.
    if (bytes < 0 || (bytes & 1) != 0) return KQAL_ERROR_INVALID_VALUE;
    // The fill byte tells the inputs apart: handle 0 fills with 1, handle 1 with 2. Only the low
    // eight bits count, so handle 255 fills with 0.
    std::memset(destination, handle + 1, static_cast<size_t>(bytes));
    // One read empties the input however few bytes it asked for, so a test must call
    // SetInputAvailable again before more data shows up.
    KQALFake::State().inputAvailable[handle] = 0;
    return 0;
}
