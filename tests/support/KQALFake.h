// A recording stand-in for the audio library. The unit test programs of the folders that
// tests/CMakeLists.txt lists in QF_KQAL_FAKE_FOLDERS link KQALFake*.cpp; their KQAL_ functions then
// take the place of the real library's for every call the engine makes (the engine library calls
// them through its symbol table). Other programs, and the threads programs of those folders, run
// the real library. Each call is logged with
// its arguments; its result code, error text and output values come from a script the test writes;
// the notification lists (ended sounds, queue blocks, finished groups, released group blocks,
// captured input) are queues the test fills.
//
// Without a script a call returns 0 and leaves its outputs as the caller preset them, but for the
// notification pops (8 when their queue is empty).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AudioPlayParams;

namespace KQALFake
{
// Matches any first argument.
constexpr int64_t kAnyKey = INT64_MIN;

struct Call
{
    std::string name; // "KQAL_GroupLoadData"
    std::string args; // the arguments as text, e.g. "3" or "name=unused path=null kind=102 ..."
};

// Forgets every script, log entry and queue, and frees the group blocks the engine handed over.
void Reset();

// The result of every call of `function` whose first argument is `key` (any when kAnyKey), and the
// error text it leaves (KQAL_GetLastError).
void SetResult(const std::string& function, int code, const std::string& error = "", int64_t key = kAnyKey);
// One-shot results for the next calls of `function`, in order; they come before SetResult's.
void QueueResult(const std::string& function, int code, const std::string& error = "");
// The value a query writes to its output on success (numbers; flags are non-zero numbers).
void SetOutput(const std::string& function, double value, int64_t key = kAnyKey);
// The text a text query writes (null allowed).
void SetTextOutput(const std::string& function, const char* text, int64_t key = kAnyKey);

const std::vector<Call>& Calls();
int CallCount(const std::string& function);
// The arguments of every call of `function`, in order.
std::vector<std::string> ArgsOf(const std::string& function);

// Notification queues, popped in the order pushed.
void PushEndOfPlayback(int32_t instance, int32_t asset, bool wasStopped);
void PushQueueEvent(int32_t queue, int32_t buffer, bool shutdown);
void PushGroupFinished(int32_t group);
// Hands back a block given to KQAL_GroupLoadData (the library is done with it).
void PushGroupRequest(const void* block);
// The blocks KQAL_GroupLoadData was given and not handed back.
std::vector<const void*> HeldGroupBlocks();
// Captured bytes waiting on an input handle; KQAL_InputRead fills with (handle + 1) bytes.
void SetInputAvailable(int32_t handle, int32_t bytes);

// The play record as KQAL_AudioPlay logs it: "type=%d sound=%d priority=%g loop=%d gain=%g
// offset=%g pitch=%g mask=%u x=%g y=%g z=%g ref=%g max=%g fac=%g emitter=%d" (KQALFake_Play.cpp).
std::string PlayRecordText(const AudioPlayParams& params);

// The effects the fake's bus slots hold ("bus slot" -> effect), as KQAL_BusSetEffect and
// KQAL_BusClearEffect left them (KQALFake_Bus.cpp); Reset empties them.
int32_t BusSlotEffect(int32_t bus, int32_t slot);
void ResetBusSlots();

// ---- For the fake's own entry points (KQALFake.cpp, KQALFake_Play.cpp).

// Logs the call and returns its scripted code (the error text is stored for KQAL_GetLastError).
int Enter(const char* function, int64_t key, const std::string& args);
// The scripted output of the call; false when none.
bool Output(const char* function, int64_t key, double* value);
bool TextOutput(const char* function, int64_t key, const char** text);
// printf-style text for the args.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the scripted output (if any) through `out` when the code is 0.
template <typename T> void Write(const char* function, int64_t key, int code, T* out)
{
    double value = 0;
    if (code == 0 && out != nullptr && Output(function, key, &value)) *out = static_cast<T>(value);
}
} // namespace KQALFake
