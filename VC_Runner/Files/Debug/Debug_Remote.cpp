#include "Debug/Debug_Remote.h"

#include <deque>

namespace
{
constexpr size_t kDebugMessageLimit = 256;
std::deque<DebugMessage> g_debugMessages;
} // namespace

void Debug_AddMessage(const char* text, int32_t category)
{
    if (g_debugMessages.size() >= kDebugMessageLimit) g_debugMessages.pop_front();
    g_debugMessages.push_back({text != nullptr ? text : "", category});
}

std::vector<DebugMessage> Debug_TakeMessages()
{
    std::vector<DebugMessage> out(g_debugMessages.begin(), g_debugMessages.end());
    g_debugMessages.clear();
    return out;
}

void Debug_RestoreBreakpointsAfterRestart()
{
}
