/*
 * Decides whether a call may reach the audio library and what becomes of the code it returns.
 * Wrappers ask Audio_CallAllowed first, then hand the code to Audio_CheckResult, which passes,
 * logs or raises it. Raising needs the throw flag on and no log-only scope alive; scopes nest
 * through one shared depth counter.
 */
#include "Sound/Audio_Interface.h"

#include "Code/Code_Error.h"
#include "KQAL/src/KQAL.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

bool g_AudioDisabled = false;
bool g_AudioInitialised = false;
bool g_AudioThrowOnError = true;

namespace
{
int32_t g_audioLogOnlyDepth = 0;

constexpr const char* kAudioUnknownErrorText = "Unknown kqal error - please report this as a bug!\n";
} // namespace

AudioResultLogOnlyScope::AudioResultLogOnlyScope()
{
    ++g_audioLogOnlyDepth;
}

AudioResultLogOnlyScope::~AudioResultLogOnlyScope()
{
    --g_audioLogOnlyDepth;
}

void Audio_SetDisabled(bool disabled)
{
    g_AudioDisabled = disabled;
}

void Audio_SetThrowOnError(bool flag)
{
    g_AudioThrowOnError = flag;
}

bool Audio_CallAllowed(const char* wrapperName)
{
    if (g_AudioDisabled) return false;
    if (!g_AudioInitialised)
    {
        g_ConsoleOutput.Output("Warning: Prevented call into an uninitialised kqal from %s\n", wrapperName);
        return false;
    }
    return true;
}

int32_t Audio_CheckResult(int32_t code)
{
    // Clearing bit 8 leaves 0 for codes 0 and 8 alone, so both return silently; 1 or 9 goes on.
    if ((code & ~8) == 0) return code;
    // Outside 0 to 8, as with 9 or -1, the library's text is not asked for.
    const bool known = code >= 0 && code <= 8;
    const char* text = known ? KQAL_GetLastError() : kAudioUnknownErrorText;
    if (text == nullptr) text = "";
    const bool raises = !known || code == KQAL_ERROR_INVALID_OPERATION || code == KQAL_ERROR_INVALID_HANDLE ||
                        code == KQAL_ERROR_INVALID_VALUE;
    if (raises && g_AudioThrowOnError && g_audioLogOnlyDepth == 0)
        KQErrorText(text);
    else
        g_ConsoleOutput.Output("Error: %s", text);
    return code;
}

std::vector<int32_t> Audio_ListIds(int32_t key, AudioCountCall count, AudioIdsCall ids)
{
    std::vector<int32_t> result;
    // Stays 0, giving an empty list, if the count call fails without writing it.
    int32_t n = 0;
    Audio_CheckResult(count(key, &n));
    if (n <= 0) return result;
    int32_t* scratch = static_cast<int32_t*>(MemoryManager::AllocateBlock(sizeof(int32_t) * static_cast<size_t>(n), true));
    if (scratch == nullptr) return result;
    if (Audio_CheckResult(ids(key, scratch)) == KQAL_OK) result.assign(scratch, scratch + n);
    MemoryManager::Free(scratch);
    return result;
}
